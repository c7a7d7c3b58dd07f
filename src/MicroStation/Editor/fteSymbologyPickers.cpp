/* Symbology pickers built against a level. */
#include "fteSymbologyPickers.h"
#include <string>
#include "featureRecord.h"
#include "featureSymbText.h"
#include "fteDialogAccess.h"
#include "mdlModelRef.h"
#include "qxComboBox.h"
#include "qxData.h"
#include "qxTypes.h"

#define FTE_ITEM_Level  38007
#define FTE_ITEM_Colour 38008
#define FTE_ITEM_Weight 38009
#define FTE_ITEM_Style  38010

int fteHooks_buildV8SymbologyPickers(MSDialog* db, Int32 comboId, RawItemHdr* combo, DgnModelRefP model,
                                     unsigned kind, bool build, int columns, unsigned* levelId)
{
    if (!db)
        return QX_ERROR;
    if (!combo)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, comboId, 0);
        combo = item ? item->rawItemP : nullptr;
    }
    if (!combo)
        return QX_ERROR;
    return qxComboBox_setListModel(db, combo, model, kind, build, columns, levelId);
}

int fteHooks_syncV8SymbologyByLevel(DgnModelRefP model, unsigned* levelId, bool rebuild)
{
    MSDialog* db = fteDialog_getDBP();
    if (!db)
        return QX_ERROR;
    const QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    wchar_t style[sizeof r.cLineStyleA + 1];
    qxData_wideFromCp1252Field(style, sizeof r.cLineStyleA + 1, r.cLineStyleA, sizeof r.cLineStyleA);
    int status = fteHooks_buildV8SymbologyPickers(db, FTE_ITEM_Level, nullptr, mdlModelRef_getActive(),
                                                  QXCOMBOBOX_LEVELNAMES, rebuild, 1, nullptr);
    if (Int32(r.iColour) == -1)
        status = fteHooks_buildV8SymbologyPickers(db, FTE_ITEM_Colour, nullptr, model, QXCOMBOBOX_COLOURS, rebuild, 1,
                                                  levelId);
    if (comSymb_isByLevel(style))
        status = fteHooks_buildV8SymbologyPickers(db, FTE_ITEM_Style, nullptr, model, QXCOMBOBOX_LINESTYLES, rebuild,
                                                  1, levelId);
    if (Int32(r.iWeight) == -1)
        status = fteHooks_buildV8SymbologyPickers(db, FTE_ITEM_Weight, nullptr, model, QXCOMBOBOX_WEIGHTS, rebuild, 1,
                                                  levelId);
    return status;
}
