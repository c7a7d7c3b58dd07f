/* Interim entries until the editor's layout and the multi-set dialog land. */
#include "fteDialog.h"
#include "fteSet.h"
#include "mainUtility.h"

int fteDialog_resize(MSDialog*, int, int)
{
    mainUtility_logNotAvailable(TEXT("fteDialog_resize"));
    return QX_ERROR;
}

int fteSet_updateItems(MSDialog*, QXLIB_SYMBOLOGYDIALOG*, FTE_MULTISET_FLAGS)
{
    mainUtility_logNotAvailable(TEXT("fteSet_updateItems"));
    return QX_ERROR;
}

MSDialog* fteDialog_getFeatureOptions(int*)
{
    mainUtility_logNotAvailable(TEXT("fteDialog_getFeatureOptions"));
    return nullptr;
}
