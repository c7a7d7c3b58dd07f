/* The cell-settings prompt: dialog 49's cell list, library list, scale checks and preview. */
#include "cellSettingsDialog.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "comSymbMatchScore.h"
#include "dialogResources.h"
#include "featureElmTypes.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxElmGeometry.h"
#include "qxFileSearch.h"
#include "qxStringList.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "toolsServices.h"

/* The allowed-cells pattern; no opener limits the cells by a pattern yet. */
static const TChar* const kNoPattern = TEXT("");

// Returns a reference into the global settings, so what the helpers and hooks write through it is
// at once visible to the others; there is no separate copy to save.
static DICTIONARY_SETTINGS_CHOOSECELL& cellSettings_record()
{
    return gSettings.dialog.conform.chooseCell;
}

// The zero-filled buffer has one element more than the field, so a completely filled field still
// ends in a terminator. Returning through the pointer cuts the string at the first zero.
static std::wstring cellSettings_field(const char* field, size_t bytes)
{
    std::vector<WChar> out(bytes + 1);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    return out.data();
}

// N is deduced from the array, so this takes real array fields, not pointers. The shorter of
// maxChars and N - 1 wins, which lets a caller pass a limit larger than the field.
template <size_t N>
static void cellSettings_setField(char (&field)[N], const std::wstring& text, size_t maxChars)
{
    std::wstring cut = text.substr(0, std::min(maxChars, N - 1));
    qxData_wideToCp1252Field(field, N, cut.c_str());
}

// The buffer is returned by value, so a pointer taken from an unnamed result lasts only until the
// end of that statement. Keep the vector in a variable when the pointer is needed longer, as
// cellSettings_fillList does.
static std::vector<TChar> cellSettings_toT(const std::wstring& text)
{
    /* an 8-bit character may take several bytes */
    std::vector<TChar> out(text.size() * 4 + 1);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

static std::wstring cellSettings_fromT(const TChar* text)
{
    if (!text)
        return std::wstring();
    std::vector<WChar> out(qxTChar_strlen(text) + 1);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

static std::wstring cellSettings_lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

static bool cellSettings_containsNoCase(const std::wstring& text, const std::wstring& sought)
{
    return cellSettings_lower(text).find(cellSettings_lower(sought)) != std::wstring::npos;
}

// An empty pattern and a failed comparison both count as no match, so callers need not tell an
// error from a miss.
static bool cellSettings_matchesPattern(const std::wstring& name, const std::wstring& pattern, int level)
{
    bool matched = false;
    return !pattern.empty() &&
           qxStringMatch_withWildcards(&matched, cellSettings_toT(pattern).data(), cellSettings_toT(name).data(),
                                       level, false) == QX_SUCCESS &&
           matched;
}

// Gives a copy of the text, which stays usable after the row is deleted from the list. A missing
// member reads as an empty string.
static std::wstring cellSettings_member(StringListP list, long index)
{
    MSWChar* text = nullptr;
    InfoField* info = nullptr;
    if (mdlStringList_getMember(&text, &info, list, index) != SUCCESS || !text)
        return std::wstring();
    return text;
}

MSDialog* cellSettingsDialog_find(void)
{
    return mdlDialog_find(DIALOGID_ChooseCell, nullptr);
}

// Refills the list from the library and then removes rows. Each row takes two members, the name at
// 2 * row and the description at 2 * row + 1. Bit 1 of columns lets the filter look at names and
// bit 2 at descriptions, so 3 searches both. Without a library the list is left as it was.
int cellSettingsDialog_filterCells(StringListP list, const TChar* library, const TChar* filter, int columns,
                                   const TChar* pattern, int wildcardLevel)
{
    if (!list || !library || !*library)
        return QX_ERROR;
    mdlStringList_deleteMember(list, 0, mdlStringList_size(list));
    int st = qxStringList_getCells(list, library, 2, false, true);
    const bool hasPattern = pattern && *pattern, hasFilter = filter && *filter;
    if (st != QX_SUCCESS || (!hasPattern && !hasFilter))
        return st;
    const std::wstring patternText = cellSettings_fromT(pattern), filterText = cellSettings_fromT(filter);
    enum { Undecided, Matched, Rejected };
    // Runs from the last row to the first, because deleting a row moves the later ones down. With
    // 8 members the rows go 3, 2, 1, 0, and removing row 2 leaves the places of 1 and 0 untouched.
    for (long row = mdlStringList_size(list) / 2 - 1; row >= 0; --row)
    {
        const std::wstring name = cellSettings_member(list, 2 * row), description = cellSettings_member(list, 2 * row + 1);
        int state = Undecided;
        // The tests are alternatives: the first match settles the row, and a later test can still
        // save one rejected before. With columns 3, a name without the filter text but a
        // description containing it keeps the row.
        if (hasPattern)
            state = cellSettings_matchesPattern(name, patternText, wildcardLevel) ? Matched : Rejected;
        if (hasFilter && state != Matched && (columns & 1))
            state = cellSettings_containsNoCase(name, filterText) ? Matched : Rejected;
        if (hasFilter && state != Matched && (columns & 2))
            state = cellSettings_containsNoCase(description, filterText) ? Matched : Rejected;
        if (state == Rejected)
            mdlStringList_deleteMember(list, 2 * row, 2);
    }
    return st;
}

/* ---- the cell list ---- */

static RawItemHdr* cellSettings_rawItem(MSDialog* db, UInt32 type, Int32 id)
{
    // A null dialog and an absent item both give null, so callers have one result to test.
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

static int cellSettings_indexOf(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? item->itemIndex : -1;
}

/* the list's filtered cells of the library (the active one when null) */
static void cellSettings_fillList(StringListP list, const TChar* library)
{
    // Declared outside the block because library points into this buffer until the list has been
    // filled.
    std::vector<TChar> active;
    if (!library)
    {
        WChar path[MAXFILELENGTH] = L"";   /* whole: the list is read from it, not stored */
        // Without an active library the list is emptied, so that it does not go on showing cells
        // of an earlier one.
        if (qxCell_getActiveLibraryN(path, MAXFILELENGTH) != QX_SUCCESS)
        {
            mdlStringList_deleteMember(list, 0, mdlStringList_size(list));
            return;
        }
        active = cellSettings_toT(path);
        library = active.data();
    }
    DICTIONARY_SETTINGS_CHOOSECELL& cc = cellSettings_record();
    const std::wstring filter = cellSettings_field(cc.cFilterStringA, sizeof cc.cFilterStringA);
    // The filter text comes from this dialog's own record, but the columns it searches come from
    // the draft dialog's settings.
    cellSettingsDialog_filterCells(list, library, cellSettings_toT(filter).data(),
                                   gSettings.dialog.draft.chooseCell.iActiveFilter, kNoPattern,
                                   gSettings.config.iWildcardType);
}

/* The row of the name: exact (any case), then as a pattern; with prefix also the first
   row whose name begins with it. -1 when none. */
static long cellSettings_findRow(StringListP list, const std::wstring& name, bool prefix)
{
    // Each kind of match gets its own pass over the rows, so a better match further down beats a
    // weaker one above. For the name "A*" and the rows "AB" and "A*", the exact match gives row 1,
    // although row 0 fits the pattern.
    const long rows = mdlStringList_size(list) / 2;
    const std::wstring lowered = cellSettings_lower(name);
    for (long row = 0; row < rows; ++row)
        if (cellSettings_lower(cellSettings_member(list, 2 * row)) == lowered)
            return row;
    for (long row = 0; row < rows; ++row)
        if (cellSettings_matchesPattern(cellSettings_member(list, 2 * row), name, gSettings.config.iWildcardType))
            return row;
    if (prefix)
        for (long row = 0; row < rows; ++row)
            if (cellSettings_lower(cellSettings_member(list, 2 * row)).compare(0, lowered.size(), lowered) == 0)
                return row;
    return -1;
}

static void cellSettings_selectRow(RawItemHdr* raw, long row)
{
    mdlDialog_listBoxSelectCells(raw, int(row), int(row), 0, 1, true, false);
    mdlDialog_listBoxSetTopRow(raw, int(row));
}

static void cellSettings_deselectAll(RawItemHdr* raw, StringListP list)
{
    // The count guards the call: an empty list would otherwise ask for the range 0 to -1.
    const long rows = mdlStringList_size(list) / 2;
    if (rows > 0)
        mdlDialog_listBoxSelectCells(raw, 0, int(rows - 1), 0, 1, false, false);
}

/* Selects the chosen cell's row as the refresh and the list's creation do. */
static void cellSettings_selectChosen(RawItemHdr* raw)
{
    StringListP list = raw ? mdlDialog_listBoxGetStrListP(raw) : nullptr;
    if (!list)
        return;
    cellSettings_deselectAll(raw, list);
    DICTIONARY_SETTINGS_CHOOSECELL& cc = cellSettings_record();
    std::wstring name = cellSettings_field(cc.cCellNameA, sizeof cc.cCellNameA);
    if (name.empty())
        return;
    const bool anyCell = cc.presets.iAllowAnyCell != 0;
    /* the whole name is tried twice before the first cut */
    for (int attempt = 0; !name.empty(); ++attempt)
    {
        long row = cellSettings_findRow(list, name, attempt > 1);
        if (row >= 0)
        {
            cellSettings_selectRow(raw, row);
            return;
        }
        // When the presets fix the cell, no similar row may stand in for it, so nothing is
        // selected and the list only scrolls to its top.
        if (!anyCell)
        {
            mdlDialog_listBoxSetTopRow(raw, 0);
            return;
        }
        if (attempt > 0)
            name.pop_back();
    }
    // Reached when even the first letter matched no row; the first cell is then selected, if there
    // is one.
    if (mdlStringList_size(list) >= 2)
        cellSettings_selectRow(raw, 0);
}

int cellSettingsDialog_loadLibrary(MSDialog* db, const TChar* library)
{
    RawItemHdr* raw = cellSettings_rawItem(db, RTYPE_ListBox, CHOOSECELL_ITEM_Cells);
    StringListP list = raw ? mdlDialog_listBoxGetStrListP(raw) : nullptr;
    if (!list || !library)
        return QX_ERROR;
    const std::wstring path = cellSettings_fromT(library);
    // Attaching comes first, so a library that cannot be attached leaves the list and the chosen
    // name as they were.
    if (qxCell_attachLibrary(nullptr, path.c_str(), nullptr, false, false) != QX_SUCCESS)
        return QX_ERROR;
    cellSettings_fillList(list, library);
    DICTIONARY_SETTINGS_CHOOSECELL& cc = cellSettings_record();
    // A free choice starts with the first cell of the new library. Under a fixed cell the name is
    // kept, and the search below finds it only if this library has it. The setter cuts the name to
    // the field, whatever the 511 allows.
    if (cc.presets.iAllowAnyCell && mdlStringList_size(list) >= 2)
        cellSettings_setField(cc.cCellNameA, cellSettings_member(list, 0), 511);
    mdlDialog_listBoxNRowsChangedRedraw(raw, true);
    mdlDialog_listBoxSetTopRow(raw, 0);
    cellSettings_deselectAll(raw, list);
    const long row = cellSettings_findRow(list, cellSettings_field(cc.cCellNameA, sizeof cc.cCellNameA), false);
    if (row >= 0)
        cellSettings_selectRow(raw, row);
    return QX_SUCCESS;
}

void cellSettingsDialog_refreshCellList(MSDialog* db)
{
    RawItemHdr* raw = cellSettings_rawItem(db, RTYPE_ListBox, CHOOSECELL_ITEM_Cells);
    StringListP list = raw ? mdlDialog_listBoxGetStrListP(raw) : nullptr;
    if (!list)
        return;
    // The null library means the active one, so a refresh attaches nothing and applies the current
    // filter to whatever is active.
    cellSettings_fillList(list, nullptr);
    mdlDialog_listBoxNRowsChangedRedraw(raw, true);
    cellSettings_selectChosen(raw);
}

/* ---- the library list ---- */

/* The libraries of MS_CELLLIST, each found along MS_CELL, without duplicates (any case). */
StringListP cellSettingsDialog_libraryList(void)
{
    // The list goes to the caller, who has to destroy it; in this dialog the combo box holds it
    // until the destroy message. The expanded variable is a separate allocation, which p only
    // walks through and which is freed at the end.
    StringListP libraries = mdlStringList_create(0, 1);
    TChar* value = qxConfig_getExpandedCfgVarFileList(TEXT("MS_CELLLIST"), true);
    std::vector<std::wstring> seen;
    for (const TChar* p = value; libraries && p && *p;)
    {
        TChar member[MAXFILELENGTH] = {};
        int used = qxStringToken_getTTokenExtN(member, p, TEXT(" \t"), TEXT(" \t"), nullptr, TEXT(";"), nullptr,
                                               TEXT("\""), MAXFILELENGTH - 1);
        // Without this exit a token that uses no characters would leave p in place and the loop
        // would not end.
        if (used <= 0)
            break;
        p += used;
        TChar found[MAXFILELENGTH] = {};
        if (!member[0] || qxFile_find(found, member, TEXT("MS_CELL"), TEXT(".CEL")) != QX_SUCCESS)
            continue;
        const std::wstring path = cellSettings_fromT(found);
        bool duplicate = false;
        // The comparison is made on the found paths, not on the entries, so two spellings that
        // lead to the same path give one row, the first.
        for (const std::wstring& s : seen)
            duplicate |= cellSettings_lower(s) == cellSettings_lower(path);
        if (duplicate)
            continue;
        seen.push_back(path);
        long index = 0;
        // Index -1 appends a member, and its real place comes back in index for the call that sets
        // the text.
        mdlStringList_insertMember(&index, libraries, -1, 1);
        mdlStringList_setMember(libraries, index, path.c_str(), nullptr);
    }
    qxConfig_free(value);
    return libraries;
}

/* ---- scales ---- */

static double& cellSettings_axis(int axis)
{
    // The reference points into the settings, so assigning to the result changes the stored scale.
    // Axis 0 is x, 1 is y and any other value z.
    DPoint3d& s = cellSettings_record().scaleS;
    return axis == 0 ? s.x : axis == 1 ? s.y : s.z;
}

static double cellSettings_required(int axis)
{
    const DPoint3d& s = cellSettings_record().presets.defaultScaleS;
    return axis == 0 ? s.x : axis == 1 ? s.y : s.z;
}

static const char* cellSettings_range(int axis)
{
    const DICTIONARY_SETTINGS_CHOOSECELL_PRESETS& p = cellSettings_record().presets;
    return axis == 0 ? p.cXScaleRangeA : axis == 1 ? p.cYScaleRangeA : p.cZScaleRangeA;
}

/* Whether the entered scale of the axis may stay: no range, or it matches. */
static bool cellSettings_scaleAllowed(int axis)
{
    const char* range = cellSettings_range(axis);
    if (!range[0])
        return true;
    double scale = 1.0;
    const wchar_t* multi = nullptr;
    comSymb_getActiveScale(&scale, &multi);
    // cellSettings_range returns a plain pointer, so sizeof cannot give the field's size; the 256
    // here and in cellSettings_refuseScale has to agree with the three range fields.
    const std::wstring wideRange = cellSettings_field(range, 256);
    DgnModelRefP model = mdlModelRef_getActive();
    return comSymb_matchTwoDoublesInRangeWithMultiScale(cellSettings_axis(axis), cellSettings_required(axis),
                                                        wideRange.c_str(), scale, multi && *multi ? multi : nullptr,
                                                        comSymb_getGlobalErrorUors(), tools_getErrorScale(model),
                                                        nullptr, false, nullptr, model);
}

static void cellSettings_refuseScale(int axis)
{
    DICTIONARY_SETTINGS_CHOOSECELL& cc = cellSettings_record();
    const std::wstring range = cellSettings_field(cellSettings_range(axis), 256);
    const double value = cellSettings_axis(axis), active = toolsDrawingScale_getEffective();
    // With the drawing scale applied, the stored value already contains it, so the message divides
    // it out: 3 at an active scale of 2 is shown as 1.500, entered as 3.000.
    if (active != 1.0 && cc.iApplyDrawingScale)
        qxDialog_openMessageBoxV(MSGBOX_OK_97, MSGBOX_ICON_WARNING,
                                 L"The cell scale '%.3lf' (entered as '%.3lf' at active scale %.3lf) is not within the "
                                 L"allowed range of '%ls'.",
                                 value / active, value, active, range.c_str());
    else
        qxDialog_openMessageBoxV(MSGBOX_OK_97, MSGBOX_ICON_WARNING,
                                 L"The cell scale '%lf' is not within the allowed range of '%ls'.", value,
                                 range.c_str());
    // Comes after the message, which has to show the refused value. Only this axis goes back to
    // its preset; the others keep theirs even when the scales are locked.
    cellSettings_axis(axis) = cellSettings_required(axis);
}

static void cellSettings_lockScales(int from)
{
    if (!gSettings.dialog.feature.iCellScaleLock)
        return;
    // The source axis is assigned to itself in passing, which leaves it unchanged, so the order of
    // the axes does not matter.
    for (int axis = 0; axis < 3; ++axis)
        cellSettings_axis(axis) = cellSettings_axis(from);
}

static int cellSettings_axisOfItem(Int32 id)
{
    return id == CHOOSECELL_ITEM_XScale ? 0 : id == CHOOSECELL_ITEM_YScale ? 1 : id == CHOOSECELL_ITEM_ZScale ? 2 : -1;
}

/* ---- hooks ---- */

/* enabled states by the presets; true for an item without a rule */
static bool cellSettings_enabled(Int32 id)
{
    // Asked at the init and synchronize messages, so the mdlDialog_itemsSynch that ends each state
    // change also brings the enabled states up to date with the presets.
    const DICTIONARY_SETTINGS_CHOOSECELL_PRESETS& p = cellSettings_record().presets;
    switch (id)
    {
    case CHOOSECELL_ITEM_Browse:
    case CHOOSECELL_ITEM_Libraries:
        return p.iAllowAnyLib != 0;
    case CHOOSECELL_ITEM_Filter:
    case CHOOSECELL_ITEM_CellName:
    case CHOOSECELL_ITEM_ClearFilter:
    case CHOOSECELL_ITEM_Cells:
        return p.iAllowAnyCell != 0;
    case CHOOSECELL_ITEM_DrawingScale:
        return p.iDrawingScaleMode == 2;
    case CHOOSECELL_ITEM_XScale:
        return p.iAllowXScale != 0;
    case CHOOSECELL_ITEM_YScale:
        return p.iAllowYScale != 0;
    case CHOOSECELL_ITEM_ZScale:
        return p.iAllowZScale != 0;
    default:
        return true;
    }
}

static void cellSettings_create(DialogItemMessage* m)
{
    DICTIONARY_SETTINGS_CHOOSECELL& cc = cellSettings_record();
    RawItemHdr* raw = m->dialogItemP->rawItemP;
    switch (m->dialogItemP->id)
    {
    case CHOOSECELL_ITEM_Cells:
    {
        // The filter and the default name have to be settled before the list is filled: the fill
        // reads the filter, and the selection looks for the name. An old filter would hide cells
        // when the dialog opens.
        cc.cFilterStringA[0] = 0;
        if (!cc.cCellNameA[0])
        {
            WString active;
            ActiveParams::GetValue(active, ACTIVEPARAM_CELLNAME);
            cellSettings_setField(cc.cCellNameA, active.c_str(), 254);
        }
        StringListP list = mdlStringList_create(0, 1);
        if (!list)
            break;
        cellSettings_fillList(list, nullptr);
        // The list is handed to the item before the selection, because cellSettings_selectChosen
        // gets it back from the item.
        mdlDialog_listBoxSetStrListP(raw, list, 2);
        cellSettings_selectChosen(raw);
        break;
    }
    case CHOOSECELL_ITEM_Libraries:
    {
        if (cc.cCellLibraryA[0])
        {
            WChar attached[MAXFILELENGTH] = L"";
            const std::wstring library = cellSettings_field(cc.cCellLibraryA, sizeof cc.cCellLibraryA);
            // The path reported by the attach replaces the stored one, so the record names the
            // library really attached. On failure the stored name stays.
            if (mdlCell_attachLibrary(attached, library.c_str(), nullptr, true) == SUCCESS && attached[0])
                cellSettings_setField(cc.cCellLibraryA, attached, 255);
        }
        if (StringListP libraries = cellSettingsDialog_libraryList())
            mdlDialog_comboBoxSetStrListP(raw, libraries, 1);
        break;
    }
    case CHOOSECELL_ITEM_XScale:
        if (gSettings.dialog.feature.iCellScaleLock)
        {
            // A locked x scale is copied to y and z only when it is within its range. Otherwise x
            // alone takes its preset, without the message that a later change by the user would
            // bring.
            if (!cellSettings_scaleAllowed(0))
                cc.scaleS.x = cc.presets.defaultScaleS.x;
            else
                cellSettings_lockScales(0);
        }
        break;
    default:
        break;
    }
}

static void cellSettings_destroy(DialogItemMessage* m)
{
    RawItemHdr* raw = m->dialogItemP->rawItemP;
    if (m->dialogItemP->id == CHOOSECELL_ITEM_Cells)
    {
        // The item lets go of the list before it is destroyed, so it does not hold a pointer to
        // freed memory. The library combo box below follows the same order.
        StringListP list = mdlDialog_listBoxGetStrListP(raw);
        mdlDialog_listBoxSetStrListP(raw, nullptr, 2);
        mdlStringList_destroy(list);
    }
    else if (m->dialogItemP->id == CHOOSECELL_ITEM_Libraries)
    {
        StringListP list = mdlDialog_comboBoxGetStrListP(raw);
        mdlDialog_comboBoxSetStrListP(raw, nullptr, 1);
        mdlStringList_destroy(list);
    }
}

static void cellSettings_stateChanged(DialogItemMessage* m)
{
    DICTIONARY_SETTINGS_CHOOSECELL& cc = cellSettings_record();
    MSDialog*   db = m->db;
    const Int32 id = m->dialogItemP->id;
    const bool  changed = m->u.stateChanged.reallyChanged != 0;
    const int   axis = cellSettings_axisOfItem(id);
    if ((id == CHOOSECELL_ITEM_DrawingScale || id == CHOOSECELL_ITEM_TrueScale) && changed &&
        gSettings.dialog.tools.drawingScale.UseScale)
    {
        const double scale = gSettings.dialog.tools.drawingScale.ActiveScale;
        // Switching the drawing scale on multiplies the stored scales and switching it off divides
        // them, so 1.5 at scale 2 becomes 3 and then 1.5 again. A scale of 0 is skipped, as it
        // would wipe out the values or divide by zero.
        for (int a = 0; a < 3 && scale != 0; ++a)
            cellSettings_axis(a) = cc.iApplyDrawingScale ? cellSettings_axis(a) * scale : cellSettings_axis(a) / scale;
    }
    else if (id == CHOOSECELL_ITEM_Cells && changed)
    {
        bool found = false;
        int  row = -1, column = 0;
        StringListP list = mdlDialog_listBoxGetStrListP(m->dialogItemP->rawItemP);
        if (list && mdlDialog_listBoxGetNextSelection(&found, &row, &column, m->dialogItemP->rawItemP) == SUCCESS &&
            found && cc.presets.iAllowAnyCell)
            cellSettings_setField(cc.cCellNameA, cellSettings_member(list, 2L * row), 254);
        // The description follows the name even when no row was taken over. The copy is limited to
        // the smaller field, and the last byte is set to zero because a longer name would arrive
        // without its terminator.
        std::memcpy(cc.cCellDescrA, cc.cCellNameA, std::min(sizeof cc.cCellDescrA, sizeof cc.cCellNameA));
        cc.cCellDescrA[sizeof cc.cCellDescrA - 1] = 0;
    }
    else if (id == CHOOSECELL_ITEM_Libraries && changed)
    {
        const std::wstring library = cellSettings_field(cc.cCellLibraryA, sizeof cc.cCellLibraryA);
        cellSettingsDialog_loadLibrary(db, cellSettings_toT(library).data());
    }
    else if (id == CHOOSECELL_ITEM_Filter)
        cellSettingsDialog_refreshCellList(db);
    else if (axis >= 0 && changed)
    {
        // A refused scale is not passed on to the locked axes; only one that stays is copied.
        if (!cellSettings_scaleAllowed(axis))
            cellSettings_refuseScale(axis);
        else
            cellSettings_lockScales(axis);
    }
    // Runs after each of the branches above, since any of them may have changed the cell or its
    // scales. The synchronization then makes the items show values written straight into the
    // settings.
    const int preview = cellSettings_indexOf(db, RTYPE_Generic, CHOOSECELL_ITEM_Preview);
    if (preview >= 0)
        mdlDialog_itemDrawEx(db, preview, 0);
    mdlDialog_itemsSynch(db);
}

void cellSettingsHooks_items(DialogItemMessage* message)
{
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        cellSettings_create(message);
        break;
    case DITEM_MESSAGE_DESTROY:
        cellSettings_destroy(message);
        break;
    case DITEM_MESSAGE_BUTTON:
        // A double click on a cell acts as OK. Waiting for the button to come up makes the press
        // happen once, not at both the down and the up transition.
        if (message->dialogItemP->id == CHOOSECELL_ITEM_Cells && message->u.button.clicked >= 2 &&
            message->u.button.buttonTrans == BUTTONTRANS_UP)
        {
            const int ok = cellSettings_indexOf(message->db, RTYPE_PushButton, ITEMID_OK);
            if (ok >= 0)
                mdlDialog_pushButtonPress(message->db, ok);
        }
        break;
    case DITEM_MESSAGE_KEYSTROKE:
        if (message->dialogItemP->id != CHOOSECELL_ITEM_Filter)
        {
            message->msgUnderstood = false;
            break;
        }
        // Stores the typed text in the settings first, because the refresh takes its filter from
        // there and not from the item.
        mdlDialog_itemSetState(nullptr, message->db, message->itemIndex);
        cellSettingsDialog_refreshCellList(message->db);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        cellSettings_stateChanged(message);
        break;
    case DITEM_MESSAGE_INIT:
    case DITEM_MESSAGE_SYNCHRONIZE:
        mdlDialog_itemSetEnabledState(message->db, message->itemIndex, cellSettings_enabled(message->dialogItemP->id),
                                      false);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void cellSettingsHooks_preview(DialogItemMessage* message)
{
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        message->dialogItemP->attributes &= ~1u;
        break;
    case DITEM_MESSAGE_DRAW:
    {
        DICTIONARY_SETTINGS_CHOOSECELL& cc = cellSettings_record();
        const std::wstring chosen = cellSettings_field(cc.cCellNameA, sizeof cc.cCellNameA);
        WChar name[QXCELL_NAME_SIZE] = L"";
        if (chosen.empty())
            break;
        // A name that exists is taken literally, and only a missing one is tried as a pattern.
        // When neither gives a cell, nothing is drawn and the description stays. The copy stops
        // one short of the zeroed buffer, which keeps the terminator.
        if (qxCell_existsInLibrary(chosen.c_str()))
            std::wcsncpy(name, chosen.c_str(), QXCELL_NAME_SIZE - 1);
        else if (qxCell_findCellWithWildcards(name, chosen.c_str(), nullptr, nullptr, false, false,
                                              gSettings.config.iWildcardType) != QX_SUCCESS)
            break;
        const DgnModelRefP model = mdlModelRef_getActive();
        // The description receives the resolved name, and only after a successful drawing: for a
        // chosen "DOOR*" that resolves to "DOOR1", it becomes "DOOR1" while the chosen name stays
        // "DOOR*".
        if (qxElm_drawCellToWindow(nullptr, message->db, &message->dialogItemP->rect, name, nullptr, nullptr, nullptr,
                                   false, model && mdlModelRef_is3D(model), 0) == QX_SUCCESS)
            cellSettings_setField(cc.cCellDescrA, name, sizeof cc.cCellDescrA - 1);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

void cellSettingsHooks_dialog(DialogMessage* message)
{
    // The bits are added to the attributes already set, so those from the dialog's definition are
    // kept.
    if (message->messageType == DIALOG_MESSAGE_CREATE)
        mdlDialog_attributesSet(message->db, mdlDialog_attributesGet(message->db) | 0x8208);
    else
        message->msgUnderstood = false;
}
