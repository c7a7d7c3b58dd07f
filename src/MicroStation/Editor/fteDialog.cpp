#include "fteDialog.h"
#include "mainUtility.h"

/* set when a table's lock file could not be taken; a read-only editor edits nothing */
static UInt8 s_openedReadOnly = 0;

int fteDialog_showOptions()
{
    mainUtility_logNotAvailable(TEXT("fteDialog_showOptions"));
    return QX_ERROR;
}

void fteDialog_updateItems(MSDialog*, bool)
{
    mainUtility_logNotAvailable(TEXT("fteDialog_updateItems"));
}

bool fteDialog_openedReadOnly(const UInt8* value)
{
    if (value)
        s_openedReadOnly = *value;
    return s_openedReadOnly != 0;
}

bool fteDialog_anyRangesOn(const QXLIB_SYMBOLOGYDIALOG* settings)
{
    if (!settings)
        return false;
    const QXLIB_SYMBOLOGYCHECKS& c = settings->checks;
    if (c.iLevelRange || c.iColourRange || c.iWeightRange || c.iStyleRange)
        return true;
    switch (settings->iType)
    {
    case QXFEATURE_TYPE_Cell:
        return c.iCellXScaleRange || c.iCellYScaleRange || c.iCellZScaleRange;
    case QXFEATURE_TYPE_Text:
        return c.iFontRange || c.iTextWidthRange || c.iTextHeightRange || c.iTextStyleRange;
    case QXFEATURE_TYPE_Dimension:
    case QXFEATURE_TYPE_Note:
        return c.iTextWidthRange || c.iTextHeightRange || c.iTextStyleRange || c.iDimStyleRange;
    default:
        return false;
    }
}

int fteDialog_clearFilter()
{
    mainUtility_logNotAvailable(TEXT("fteDialog_clearFilter"));
    return QX_ERROR;
}

int fteDialog_saveChanges()
{
    mainUtility_logNotAvailable(TEXT("fteDialog_saveChanges"));
    return QX_ERROR;
}

int fteDialog_updateMenuBar(MSDialog*)
{
    mainUtility_logNotAvailable(TEXT("fteDialog_updateMenuBar"));
    return QX_ERROR;
}

int fteDialog_browseCell()
{
    mainUtility_logNotAvailable(TEXT("fteDialog_browseCell"));
    return QX_ERROR;
}

/* No feature options dialog of the editor exists yet, so none is open. */
MSDialog* fteDialog_getFeatureOptions()
{
    return nullptr;
}
