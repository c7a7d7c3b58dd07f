/* The dictionary reader of the import commands. */
#include "fileImportReaders.h"
#include <cwchar>
#include "featureListBox.h"
#include "featureTables.h"
#include "conformEngine.h"
#include "fDict.h"
#include "fileImport.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"

int fDict_readFeatureDictionary(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    if (fileImport_rememberFile(settings, path) != QX_SUCCESS)
        return QX_ERROR;
    /* the loader pastes at the id with mode 12: after a feature, into a group, or at the
       end of the first table for 0 */
    const int status = settings->featureForest
                           ? fDict_loadDictionary(settings->featureForest, fileImport_getTargetId(), path, nullptr,
                                                  nullptr, nullptr)
                           : QX_ERROR;
    if (status == QX_SUCCESS)
    {
        featureTable_initialise();
        conform_initialise(nullptr);
    }
    else if (RawItemHdr* listBox = fteDialog_getListBoxP())
        featureListBox_update(settings->featureForest, listBox, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                              FEATURELIST_MASK_ALL, nullptr, 0, true, true, false, true);
    return status;
}
