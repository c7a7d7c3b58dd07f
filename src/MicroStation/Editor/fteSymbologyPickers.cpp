/* Symbology pickers built against a level. */
#include "fteSymbologyPickers.h"
#include <string>
#include "featureRecord.h"
#include "featureSymbText.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "mdlModelRef.h"
#include "qxComboBox.h"
#include "qxData.h"
#include "qxTypes.h"

// The same numbers appear in the option dialogs' table below, so an id identifies a picker only
// together with its dialog.
#define FTE_ITEM_Level  38007
#define FTE_ITEM_Colour 38008
#define FTE_ITEM_Weight 38009
#define FTE_ITEM_Style  38010

int fteHooks_buildV8SymbologyPickers(MSDialog* db, Int32 comboId, RawItemHdr* combo, DgnModelRefP model,
                                     unsigned kind, bool build, int columns, unsigned* levelId)
{
    // A dialog is required even when the combo box is passed in, because both the list build and
    // the ByLevel step take it.
    if (!db)
        return QX_ERROR;
    if (!combo)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, comboId, 0);
        combo = item ? item->rawItemP : nullptr;
    }
    if (!combo)
        return QX_ERROR;
    int status = qxComboBox_setListModel(db, combo, model, kind, build, columns, levelId);
    // the list is filled without the level: its ByLevel row takes the level's values here
    constexpr unsigned byLevelKinds = QXCOMBOBOX_COLOURS | QXCOMBOBOX_WEIGHTS | QXCOMBOBOX_LINESTYLES | QXCOMBOBOX_FILLS;
    // Skipped after a failed build, with build off since there is no new list, without a level,
    // and for kinds such as level names that are not in the mask.
    if (status == SUCCESS && build && levelId && (kind & byLevelKinds))
        qxComboBox_synchroniseByLevel(db, combo, model, kind, levelId);
    return status;
}

/* the option dialogs' pickers in the order they are rebuilt */
static const struct
{
    // The order also decides the returned status: it comes from the last entry the dialog really
    // contains.
    Int32    id;
    unsigned kind;
} kFteOptionPickers[] = {
    {38008, QXCOMBOBOX_COLOURS},    {38019, QXCOMBOBOX_COLOURS},    {38014, QXCOMBOBOX_COLOURS},
    {38022, QXCOMBOBOX_COLOURS},    {38025, QXCOMBOBOX_COLOURS},    {38011, QXCOMBOBOX_FILLS},
    {38010, QXCOMBOBOX_LINESTYLES}, {38024, QXCOMBOBOX_LINESTYLES}, {38021, QXCOMBOBOX_LINESTYLES},
    {38009, QXCOMBOBOX_WEIGHTS},    {38023, QXCOMBOBOX_WEIGHTS},    {38026, QXCOMBOBOX_WEIGHTS},
    {38020, QXCOMBOBOX_WEIGHTS},
};

/* every picker the open option dialog has, whatever the working copy holds */
static int fteSyncOptionPickers(MSDialog* options, DgnModelRefP model, unsigned* levelId, bool rebuild, int status)
{
    // Ids the dialog lacks are passed over, so one table serves option dialogs with different sets
    // of pickers. With none present, the status handed in comes back unchanged.
    for (const auto& picker : kFteOptionPickers)
        if (mdlDialog_itemGetByTypeAndId(options, RTYPE_ComboBox, picker.id, 0))
            status = fteHooks_buildV8SymbologyPickers(options, picker.id, nullptr, model, picker.kind, rebuild, 1,
                                                      levelId);
    return status;
}

int fteHooks_syncV8SymbologyByLevel(DgnModelRefP model, unsigned* levelId, bool rebuild)
{
    MSDialog* db = fteDialog_getDBP();
    MSDialog* options = fteDialog_getFeatureOptions(nullptr);
    // Without the editor only the option dialog is served. QX_ERROR goes in as the starting status
    // and stays if that dialog has no picker from the table.
    if (!db)
        return options ? fteSyncOptionPickers(options, model, levelId, rebuild, QX_ERROR) : QX_ERROR;
    const QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    // One element more than the field has bytes, since a full field carries no terminator.
    wchar_t style[sizeof r.cLineStyleA + 1];
    qxData_wideFromCp1252Field(style, sizeof r.cLineStyleA + 1, r.cLineStyleA, sizeof r.cLineStyleA);
    // Level names do not depend on a level, so this picker is handled whatever the working copy
    // holds, from the active model and with no level.
    int status = fteHooks_buildV8SymbologyPickers(db, FTE_ITEM_Level, nullptr, mdlModelRef_getActive(),
                                                  QXCOMBOBOX_LEVELNAMES, rebuild, 1, nullptr);
    // A colour of -1 means ByLevel, and the cast makes that test work whatever the field's
    // signedness. A fixed colour such as 3 does not depend on the level, so its picker is left
    // alone; the weight below follows the same rule.
    if (Int32(r.iColour) == -1)
        status = fteHooks_buildV8SymbologyPickers(db, FTE_ITEM_Colour, nullptr, model, QXCOMBOBOX_COLOURS, rebuild, 1,
                                                  levelId);
    if (comSymb_isByLevel(style))
        status = fteHooks_buildV8SymbologyPickers(db, FTE_ITEM_Style, nullptr, model, QXCOMBOBOX_LINESTYLES, rebuild,
                                                  1, levelId);
    if (Int32(r.iWeight) == -1)
        status = fteHooks_buildV8SymbologyPickers(db, FTE_ITEM_Weight, nullptr, model, QXCOMBOBOX_WEIGHTS, rebuild, 1,
                                                  levelId);
    return options ? fteSyncOptionPickers(options, model, levelId, rebuild, status) : status;
}
