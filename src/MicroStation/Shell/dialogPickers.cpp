/* Modal pickers: the value goes into the settings field the dialog is bound to and comes
   back only when the dialog ends with OK. */
#include <cstring>
#include <cwchar>
#include <iterator>
#include "dialog.h"
#include "mainSettings.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxLevel.h"
#include "qxStringDynamic.h"
#include "qxTypes.h"

// SUCCESS from the modal call tells only that the dialog ran; the button that ended it arrives in
// action. Both are tested, so a dialog that could not open and one left with Cancel give the same
// false, and the callers below turn either into QX_ERROR.
static bool dialogPick_endsWithOk(Int32 dialogId)
{
    int action = 0;
    return mdlDialog_openModal(&action, 0, dialogId) == SUCCESS && action == ACTIONBUTTON_OK;
}

// N is deduced from the array itself, so the copy limit follows the field's declaration and a
// plain pointer is refused at compile time. The text in ranges is both the default and the result;
// without OK it stays as it was, while the field and its mode keep what was put into them.
template <size_t N>
static int dialogPick_ranges(Int32 dialogId, char (&field)[N], Int32* fieldMode, char* ranges, size_t size, int mode)
{
    if (!ranges || size == 0)
        return QX_ERROR;
    // A text of N - 1 characters or more leaves strncpy without a terminator, so the last place is
    // set by hand. With N = 8, "1-5,7,9-12" would enter the dialog as "1-5,7,9".
    std::strncpy(field, ranges, N - 1);
    field[N - 1] = 0;
    *fieldMode = mode;
    if (!dialogPick_endsWithOk(dialogId))
        return QX_ERROR;
    // The size must be the true size of the caller's buffer: strncpy fills the unused rest with
    // zeros, and a longer choice is cut to size - 1 characters.
    std::strncpy(ranges, field, size - 1);
    ranges[size - 1] = 0;
    return QX_SUCCESS;
}

// The dialog id, the field and the mode belong together: the text item of this dialog is bound to
// cColourRangesA by name, so another field here would neither show the default nor bring back the
// choice. The weight and style pickers follow the same rule.
int dialog_getColourRanges(char* ranges, size_t size, int mode)
{
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    return dialogPick_ranges(DIALOGID_ColourRanges, p.cColourRangesA, &p.iColourMode, ranges, size, mode);
}

int dialog_getWeightRanges(char* ranges, size_t size, int mode)
{
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    return dialogPick_ranges(DIALOGID_WeightRanges, p.cWeightRangesA, &p.iWeightMode, ranges, size, mode);
}

int dialog_getStyleRanges(char* ranges, size_t size, int mode)
{
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    return dialogPick_ranges(DIALOGID_StyleRanges, p.cStyleRangesA, &p.iStyleMode, ranges, size, mode);
}

// No size is passed, so levels must have room for as many characters as cLevelMap holds, its
// terminator included.
int dialog_getLevelMap(MSWChar* levels, int mode)
{
    if (!levels)
        return QX_ERROR;
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    const size_t n = sizeof p.cLevelMap / sizeof p.cLevelMap[0];
    std::wcsncpy(p.cLevelMap, levels, n - 1);
    p.cLevelMap[n - 1] = 0;
    p.iLevelMapMode = mode;
    if (!dialogPick_endsWithOk(DIALOGID_LevelMap))
        return QX_ERROR;
    std::wcscpy(levels, p.cLevelMap);
    return QX_SUCCESS;
}

/* Replaces a growing text with a copy of another (null: empty). */
static void dialogPick_setGrowing(MSWChar** target, const MSWChar* text)
{
    // The old text is freed before the new one is read, so text must never point into the target's
    // own string.
    qxStringDynamic_freeW(target);
    qxStringDynamic_addW(target, text ? text : L"");
}

/* A list of level numbers as names: by codes when the model has levels of those codes,
   else by ids; any other text unchanged. */
static void dialogPick_numbersToNames(MSWChar** levels, DgnModelRefP model)
{
    if (!*levels || !**levels)
        return;
    int codes = 0, ids = 0, names = 0;
    // The three counts decide what happens. One name in the list, or no number that fits the
    // model, leaves the text untouched.
    if (qxLevel_checkLevelListString(*levels, model, &codes, &ids, &names, false, false, nullptr,
                                     QXLEVEL_CHECK_MAX_ITEMS) != QX_SUCCESS ||
        names > 0 || (codes == 0 && ids == 0))
        return;
    // Codes win when numbers fit both ways: with codes = 2 and ids = 3 the list is read as codes.
    const bool byCodes = codes > 0;
    BitMask* mask = byCodes ? qxLevel_createLevelCodeMask(model, false, false, false)
                            : qxLevel_createLevelIDMask(model, false, false, false);
    wchar_t* converted = nullptr;
    // The order of the tests matters: a mask that could not be made is never filled, and names are
    // built only from a mask filled without error. A failure at any step keeps the numbers as the
    // text.
    if (mask && qxLevel_buildMaskFromRangeString(*levels, mask, byCodes ? 0 : 1) == QX_SUCCESS &&
        (byCodes ? qxLevel_buildNamesFromCodeMask(&converted, mask, model, false)
                 : qxLevel_buildNamesFromIDMask(&converted, mask, model, false)) == QX_SUCCESS && converted)
        dialogPick_setGrowing(levels, converted);
    qxStringDynamic_freeW(&converted);
    qxLevel_destroyLevelMask(&mask);
}

// The dialog works on a copy in the settings record, so the caller's list and counts change only
// on OK. Both selected and total may be null.
int dialog_getLevelNames(MSWChar** levels, DgnModelRefP model, const UInt8 options[4], int* selected, int* total)
{
    if (!levels || !model)
        return QX_ERROR;
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    dialogPick_setGrowing(&p.pLevelNames, *levels);
    // Converting the record's copy rather than *levels means that Cancel leaves the caller with
    // the numbers it passed in.
    dialogPick_numbersToNames(&p.pLevelNames, model);
    for (int i = 0; i < 4; ++i)
        p.levelListOptions[i] = options ? options[i] : 0;
    // The model is held just for the length of the dialog and cleared below, so that no pointer to
    // it outlives the call.
    p.pLevelModel = model;
    p.iLevelsSelected = p.iLevelsTotal = 0;
    bool ok = dialogPick_endsWithOk(DIALOGID_LevelNames);
    if (ok)
    {
        // This copy has to come before the record's text is freed below, which happens after OK
        // and Cancel alike.
        dialogPick_setGrowing(levels, p.pLevelNames);
        if (selected)
            *selected = p.iLevelsSelected;
        if (total)
            *total = p.iLevelsTotal;
    }
    qxStringDynamic_freeW(&p.pLevelNames);
    p.pLevelModel = nullptr;
    return ok ? QX_SUCCESS : QX_ERROR;
}

static void dialogPick_copyWide(MSWChar* field, size_t n, const MSWChar* text)
{
    std::wcsncpy(field, text ? text : L"", n - 1);
    field[n - 1] = 0;
}

int dialog_browseForFeatureTables(MSWChar** tables, const MSWChar* store, int storeKind, const MSWChar* discipline,
                                  const MSWChar* title)
{
    if (!tables || (storeKind != 0 && storeKind != 1))
        return QX_ERROR;
    // A store of kind 0 is a database and is attached, if not yet active, before the dialog opens.
    // A failure hands back the code of the attach call, not QX_ERROR.
    if (storeKind == 0 && store && *store && !qxDB_isDBActive(store))
    {
        int st = qxDB_attachDatabase(store, nullptr);
        if (st != QX_SUCCESS)
            return st;
    }
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    dialogPick_setGrowing(&p.pFeatureTables, *tables);
    p.iTableStoreKind = storeKind;
    dialogPick_copyWide(p.cTableStore, std::size(p.cTableStore), store);
    dialogPick_copyWide(p.cTableDiscipline, std::size(p.cTableDiscipline), discipline);
    dialogPick_copyWide(p.cTableTitle, std::size(p.cTableTitle), title);
    bool ok = dialogPick_endsWithOk(DIALOGID_FeatureTables);
    if (ok)
        dialogPick_setGrowing(tables, p.pFeatureTables);
    qxStringDynamic_freeW(&p.pFeatureTables);
    return ok ? QX_SUCCESS : QX_ERROR;
}

int dialog_getCellFromSelector(DIALOG_CELLSELECTION* s)
{
    if (!s || !s->cellName || !s->library)
        return QX_ERROR;
    DICTIONARY_SETTINGS_CHOOSECELL& cc = gSettings.dialog.conform.chooseCell;
    qxData_wideToCp1252Field(cc.cCellNameA, sizeof cc.cCellNameA, s->cellName);
    qxData_wideToCp1252Field(cc.cCellLibraryA, sizeof cc.cCellLibraryA, s->library);
    cc.presets.iAllowAnyLib = s->allowAnyLibrary;
    cc.presets.iAllowAnyCell = s->allowAnyCell;
    cc.presets.iAllowXScale = s->allowXScale;
    cc.presets.iAllowYScale = s->allowYScale;
    cc.presets.iAllowZScale = s->allowZScale;
    cc.presets.iDrawingScaleMode = s->drawingScaleMode;
    // Mode 0 forces true scale on, mode 1 forces it off, and any other mode takes the caller's
    // wish: trueScale = true starts as 0 in mode 1 but as 1 in mode 2.
    cc.iTrueScale = s->drawingScaleMode == 0 ? 1 : s->drawingScaleMode == 1 ? 0 : s->trueScale;
    // Without a scale from the caller the dialog starts at 1, 1, 1, not at the scale of the last
    // cell chosen.
    cc.scaleS = s->scale ? *s->scale : DPoint3d{1, 1, 1};
    if (!dialogPick_endsWithOk(DIALOGID_ChooseCell))
        return QX_ERROR;
    // The limits are fixed here, so the caller's cellName needs room for 512 characters and its
    // library for 256.
    qxData_wideFromCp1252Field(s->cellName, 512, cc.cCellNameA, sizeof cc.cCellNameA);
    qxData_wideFromCp1252Field(s->library, 256, cc.cCellLibraryA, sizeof cc.cCellLibraryA);
    s->trueScale = cc.iTrueScale != 0;
    s->applyDrawingScale = cc.iApplyDrawingScale != 0;
    if (s->scale)
        *s->scale = cc.scaleS;
    return QX_SUCCESS;
}
