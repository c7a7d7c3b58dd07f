/* The readers of the import commands that this version provides, and the entries of those
   it does not provide yet. */
#include "fileImportReaders.h"
#include <cwchar>
#include "featureListBox.h"
#include "featureTables.h"
#include "conformEngine.h"
#include "fDict.h"
#include "fileImport.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mainUtility.h"

int fDict_readFeatureDictionary(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    std::wcsncpy(settings->lastImportFile, path, 255);
    settings->lastImportFile[255] = 0;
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

/* ---- not available in this version ---- */

#define FILEIMPORT_NOT_AVAILABLE(name)          \
    do                                          \
    {                                           \
        mainUtility_logNotAvailable(TEXT(name)); \
        return QX_ERROR;                        \
    } while (0)

int fDCT_readOldDictionary(DICTIONARY_SETTINGS*, const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fDCT_readOldDictionary");
}

int fBarMenu_readMdfFile(DICTIONARY_SETTINGS*, const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fBarMenu_readMdfFile");
}

int fControl_readControlFile(DICTIONARY_SETTINGS*, const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fControl_readControlFile");
}

int fGDMAscii_readGDMAsciiFile(DICTIONARY_SETTINGS*, const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fGDMAscii_readGDMAsciiFile");
}

int fGeopak_readTextFile(DICTIONARY_SETTINGS*, const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fGeopak_readTextFile");
}

int fSiteMenu_readTextFile(DICTIONARY_SETTINGS*, const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fSiteMenu_readTextFile");
}

int fileJCheck_readRGLFile(DICTIONARY_SETTINGS*, const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fileJCheck_readRGLFile");
}

int fSideBar_readSbmFile(DICTIONARY_SETTINGS*, const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fSideBar_readSbmFile");
}

int fMainMenu_importMainMenu()
{
    FILEIMPORT_NOT_AVAILABLE("fMainMenu_importMainMenu");
}

int fODBC_importTable()
{
    FILEIMPORT_NOT_AVAILABLE("fODBC_importTable");
}

int fDgnLib_importLevels(const MSWChar*)
{
    FILEIMPORT_NOT_AVAILABLE("fDgnLib_importLevels");
}

/* 0: nothing imported */
int fElementTemplate_importDgnLib()
{
    mainUtility_logNotAvailable(TEXT("fElementTemplate_importDgnLib"));
    return 0;
}

void fGDM_browseHeaderFile()
{
    mainUtility_logNotAvailable(TEXT("fGDM_browseHeaderFile"));
}
