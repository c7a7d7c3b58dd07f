#include "fteEDF.h"
#include "featureRecord.h"
#include "fteDialog.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "qxDialog.h"
#include "qxTChar.h"

int fteEDF_editDataFields(QXLIB_SYMBOLOGYDIALOG*, const char*)
{
    mainUtility_logNotAvailable(TEXT("fteEDF_editDataFields"));
    return QX_ERROR;
}

int fteEDF_readDataFieldsFromCell(UInt32, DgnModelRefP)
{
    mainUtility_logNotAvailable(TEXT("fteEDF_readDataFieldsFromCell"));
    return QX_ERROR;
}

int fteEDF_countRequirements(const char* requirements)
{
    if (!requirements)
        return 0;
    int  count = 0;
    bool quoted = false, item = false;
    for (const char* p = requirements;; ++p)
    {
        if (*p == '\0' || (*p == ',' && !quoted))
        {
            count += item;
            item = false;
            if (*p == '\0')
                break;
            continue;
        }
        if (*p == '"')
            quoted = !quoted;
        if (*p != ' ' && *p != '\t')
            item = true;
    }
    return count;
}

void fteEDF_updateLabel()
{
    MSDialog* cell = mdlDialog_find(FTEDIALOG_OPTS_Cell, nullptr);
    if (!cell || !mdlDialog_itemGetByTypeAndId(cell, RTYPE_Label, FTEEDF_ITEM_Label, 0))
        return;
    const int count = fteEDF_countRequirements(symbologyDialog.required.cCellDataFieldsA);
    TChar     label[64];
    if (count == 0)
        qxTChar_sprintf(label, TEXT("%s"), TEXT("<No Data Fields Defined>"));
    else if (count == 1)
        qxTChar_sprintf(label, TEXT("%s"), TEXT("One Mandatory Data Field"));
    else
        qxTChar_sprintf(label, TEXT("%d Mandatory Data Fields"), count);
    qxDialog_itemSetLabel(cell, RTYPE_Label, FTEEDF_ITEM_Label, label);
}
