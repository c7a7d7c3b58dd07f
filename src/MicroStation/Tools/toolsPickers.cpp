/* The list hooks of the feature-table picker, the level pickers and the colour, weight and
   style range pickers. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>
#include "dialogResources.h"
#include "fDict.h"
#include "ftm.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "qxLevel.h"
#include "mdlStringList.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "server.h"
#include "toolsToolbox.h"
#if QM_HOST_V8I
#include "v8iAdapters.h"
#endif
#include "users.h"

namespace {

/* The pickers store their list's selection only once the user changed it, so a value
   typed into a picker's text or set by its caller is not overwritten by the rows shown. */
bool sTablesChanged = false, sColoursChanged = false, sWeightsChanged = false, sStylesChanged = false;

// Strips spaces and tabs from both ends only; " Wall 2 " becomes "Wall 2". Text of blanks alone
// gives an empty string, which the callers take as "no name".
std::wstring trimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    // A non-blank character is known to exist here, so find_last_not_of cannot fail. For " Wall "
    // first is 1 and the last is 4, giving a length of 4.
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// Compares character by character after lower-casing both sides. b must not be null.
bool sameNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    // Both texts must end at the same index, so "Wall" does not match "Wall2" although the loop
    // finds no difference.
    return i == a.size() && !b[i];
}

/* Whether name is a member of the comma list, ignoring case. */
bool inCommaList(const std::wstring& list, const wchar_t* name)
{
    // An empty list runs the loop once with an empty member, which is skipped, and returns false.
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(L',', start);
        if (end == std::wstring::npos)
            end = list.size();
        const std::wstring member = trimmed(list.substr(start, end - start));
        if (!member.empty() && sameNoCase(member, name))
            return true;
        // Steps over the comma. For "A, B" the members start at 0 and 2; the last one ends at 4,
        // so start becomes 5, beyond the size of 4, and the loop stops.
        start = end + 1;
    }
    return false;
}

// Widens byte by byte, without any code page conversion. Reading the bytes as unsigned keeps codes
// above 127 in the range 128 to 255 instead of turning them negative. A null text gives an empty
// string.
std::wstring wideOf(const char* text)
{
    std::wstring out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        out += wchar_t(*p);
    return out;
}

// Gives null for a missing list or a failed lookup, so callers test the result instead of an error
// code. They use the text while the list still exists and do not free it.
const MSWChar* rowText(StringListP rows, long row)
{
    MSWChar* text = nullptr;
    return rows && mdlStringList_getMember(&text, nullptr, rows, row) == SUCCESS ? text : nullptr;
}

// Attaches an empty string list to the list box, fills it from one of two sources, then restores
// the chosen rows and limits which rows the user can pick. The list stays with the list box until
// storeTables or dropRows destroys it.
void fillTables(RawItemHdr* listBox)
{
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    StringListP                  rows = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
    if (!rows)
        return;
    mdlDialog_listBoxSetStrListP(listBox, rows, 1);
    // Store kind 1 lists the tables from the picker's own store and discipline; any other kind
    // asks the server module.
    if (picker.iTableStoreKind == 1)
        fDict_copyFilesToSLP(rows, nullptr, nullptr, nullptr, false, picker.cTableStore, picker.cTableDiscipline);
    else
        server_copyTablesToSLP(rows, nullptr, nullptr, nullptr, false);
    // The rows were added after the list was attached, so the list box has to be told of the new
    // row count before cells are selected or enabled.
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    const int count = int(mdlStringList_size(rows));
    if (count == 0)
        return;
    // Starts from no selection, so that only names found in the stored list end up selected.
    mdlDialog_listBoxSelectCells(listBox, 0, count - 1, 0, 0, false, false);

    const UserProfile& user = gSettings.currentUser;
    const bool         restricted = !(user.iRights & USERS_RIGHT_EditStandard);
    const std::wstring locked = wideOf(user.cLockedTablesA);
    // Rows are restricted only when the user lacks the EditStandard right and the list of names is
    // not blank. A blank list leaves all rows enabled.
    const bool         lockRows = restricted && !trimmed(locked).empty();
    // Everything is disabled first; the loop below then enables the rows named in the user's list.
    // Those names are therefore the ones the user may pick, not the ones withheld.
    if (lockRows)
        mdlDialog_listBoxEnableCells(listBox, 0, count - 1, 0, 0, false, false);
    const std::wstring chosen = picker.pFeatureTables ? picker.pFeatureTables : L"";
    bool               scrolled = false;
    for (int row = 0; row < count; ++row)
    {
        const MSWChar* name = rowText(rows, row);
        if (!name)
            continue;
        if (inCommaList(chosen, name))
        {
            mdlDialog_listBoxSelectCells(listBox, row, row, 0, 0, true, false);
            // Only the first chosen row is scrolled to the top; later matches are selected without
            // moving the list again.
            if (!scrolled)
                mdlDialog_listBoxSetTopRow(listBox, row);
            scrolled = true;
        }
        if (lockRows && inCommaList(locked, name))
            mdlDialog_listBoxEnableCells(listBox, row, row, 0, 0, true, false);
    }
}

// Rebuilds the comma list of table names from the selected rows, then takes the rows from the list
// box and destroys them. The names must be appended before that, because they are read from those
// rows.
void storeTables(RawItemHdr* listBox)
{
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    StringListP                  rows = mdlDialog_listBoxGetStrListP(listBox);
    // The old list is dropped before the loop, so the new choice replaces it instead of extending
    // it. With no row selected nothing is appended afterwards.
    qxStringDynamic_freeW(&picker.pFeatureTables);
    const long count = rows ? mdlStringList_size(rows) : 0;
    bool       first = true;
    for (long row = 0; row < count; ++row)
        if (mdlDialog_listBoxCellIsSelected(listBox, int(row), 0))
            if (const MSWChar* name = rowText(rows, row))
            {
                if (!first)
                    qxStringDynamic_addW(&picker.pFeatureTables, L",");
                qxStringDynamic_addW(&picker.pFeatureTables, name);
                first = false;
            }
    // The list box lets go of the rows before they are destroyed, so that it does not refer to a
    // list that no longer exists.
    mdlDialog_listBoxSetStrListP(listBox, nullptr, 1);
    if (rows)
        mdlStringList_destroy(rows);
}

// Releases the rows without touching the stored choice; the path taken when the user changed
// nothing.
void dropRows(RawItemHdr* listBox)
{
    StringListP rows = mdlDialog_listBoxGetStrListP(listBox);
    mdlDialog_listBoxSetStrListP(listBox, nullptr, 1);
    if (rows)
        mdlStringList_destroy(rows);
}

/* Whether number lies in the ranges text ("1-3,5"). */
bool inRanges(const char* ranges, int number)
{
    // Reads one comma-separated part at a time. For "1-3,5" and number 4, the first part gives 1
    // to 3 and the second 5 to 5, so the result is false. Null or empty text holds no number.
    const char* p = ranges;
    while (p && *p)
    {
        char* end = nullptr;
        const long low = std::strtol(p, &end, 10);
        // A part that does not begin with a number is skipped up to the next comma, and the search
        // ends if there is none.
        if (end == p)
        {
            p = std::strchr(p, ',');
            p = p ? p + 1 : nullptr;
            continue;
        }
        long high = low;
        if (*end == '-')
        {
            const char* next = end + 1;
            high = std::strtol(next, &end, 10);
            // A dash with no number after it, as in "5-", counts as the single number 5.
            if (end == next)
                high = low;
        }
        if (number >= low && number <= high)
            return true;
        p = std::strchr(end, ',');
        p = p ? p + 1 : nullptr;
    }
    return false;
}

// Makes one row for each number from 0 to high inclusive, in order, so the row index equals the
// number. The selection below and storeNumbers both rely on this; inserting a heading or sorting
// the rows would break them.
void fillNumbers(RawItemHdr* listBox, int high, const char* ranges)
{
    StringListP rows = mdlStringList_create(0, 1);
    if (!rows)
        return;
    for (int n = 0; n <= high; ++n)
    {
        long index = 0;
        wchar_t text[16];
        std::swprintf(text, 16, L"%d", n);
        if (mdlStringList_insertMember(&index, rows, -1, 1) == SUCCESS)
            mdlStringList_setMember(rows, index, text, nullptr);
    }
    mdlDialog_listBoxSetStrListP(listBox, rows, 1);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    // Selection belongs to the list box, so the stored ranges are applied only after the rows are
    // attached and counted.
    for (int n = 0; n <= high; ++n)
        if (inRanges(ranges, n))
            mdlDialog_listBoxSelectCells(listBox, n, n, 0, 0, true, false);
}

// Collects the selected row indexes as a comma list, compacts it and writes it back. Selecting
// rows 1, 2, 3 and 7 gives "1,2,3,7", which becomes "1-3,7". N is deduced from the caller's array,
// so the limit follows the field's real size.
template <size_t N>
void storeNumbers(RawItemHdr* listBox, int high, char (&ranges)[N])
{
    StringListP rows = mdlDialog_listBoxGetStrListP(listBox);
    std::string list;
    for (int n = 0; rows && n < int(mdlStringList_size(rows)); ++n)
        if (mdlDialog_listBoxCellIsSelected(listBox, n, 0))
            list += (list.empty() ? "" : ",") + std::to_string(n);
    // compacted whole first: a long choice cut before it becomes ranges loses numbers
    std::vector<char> compact(list.begin(), list.end());
    // The extra N + 1 zero bytes keep the text terminated and leave the formatter room beyond the
    // list itself.
    compact.resize(list.size() + N + 1, 0);
    qxStringFixed_listFormatAlphaNumericRangeA(compact.data(), 0, high, true, false, int(compact.size()));
    // The result is stored only if it fits with its terminator; otherwise the previous ranges stay
    // as they were, rather than being cut in the middle of a number.
    if (std::strlen(compact.data()) < N)
        std::memcpy(ranges, compact.data(), std::strlen(compact.data()) + 1);
    mdlDialog_listBoxSetStrListP(listBox, nullptr, 1);
    if (rows)
        mdlStringList_destroy(rows);
}

// Shared life cycle of the colour and weight lists: creation fills the rows and clears the flag, a
// state change sets it, and destruction stores or discards. Messages it does not handle are
// reported as not understood.
template <size_t N>
void numbersHook(DialogItemMessage* message, int high, char (&ranges)[N], bool* changed)
{
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    message->msgUnderstood = true;
    if (message->messageType == DITEM_MESSAGE_CREATE)
    {
        *changed = false;
        fillNumbers(listBox, high, ranges);
    }
    else if (message->messageType == DITEM_MESSAGE_STATECHANGED)
        *changed = true;
    else if (message->messageType == DITEM_MESSAGE_DESTROY)
    {
        // Both branches detach and destroy the rows, so exactly one of them must run.
        if (*changed)
            storeNumbers(listBox, high, ranges);
        else
            dropRows(listBox);
    }
    else
        message->msgUnderstood = false;
}

/* ---- level lists ----
   Both level lists store their choice back only when the rows selected differ from those
   shown at first (or at the last synchronisation), so names no row holds (patterns such as
   "Wall*") survive a dialog the user did not change. */

std::vector<bool> sLevelRowsShown, sLevelMapRowsShown;

// Reads the name from the first column. The text is used only while the list model exists, so
// callers must finish with it before dropLevelRows.
const MSWChar* levelRowName(ListModel* rows, int row)
{
    return mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(rows, row), 0));
}

// Takes a snapshot with one flag per row, empty when there is no list model. Comparing two
// snapshots is how the level hooks find out whether the user changed anything.
std::vector<bool> selectedRows(RawItemHdr* listBox)
{
    ListModel*        rows = mdlDialog_listBoxGetListModelP(listBox);
    std::vector<bool> out(rows ? size_t(mdlListModel_getRowCount(rows)) : 0);
    for (size_t row = 0; row < out.size(); ++row)
        out[row] = mdlDialog_listBoxCellIsSelected(listBox, int(row), 0);
    return out;
}

// Detaches the list model before destroying it and does nothing when none is attached. The style
// list uses it too, since its rows are also a list model.
void dropLevelRows(RawItemHdr* listBox)
{
    if (ListModel* rows = mdlDialog_listBoxGetListModelP(listBox))
    {
        mdlDialog_listBoxSetListModelP(listBox, nullptr, 1);
        mdlListModel_destroy(rows, true);
    }
}

/* the counts the caller of the level picker gets back */
void countLevels(const std::vector<bool>& selected)
{
    // Rows 1 and 2 selected out of 3 give a total of 3, 2 selected and a first of 1. The first is
    // a row index counted from 0, not a level id, and stays -1 when nothing is selected.
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    picker.iLevelsTotal = Int32(selected.size());
    picker.iLevelsSelected = 0;
    picker.iLevelFirstSelected = -1;
    for (size_t row = 0; row < selected.size(); ++row)
        if (selected[row])
        {
            if (picker.iLevelFirstSelected < 0)
                picker.iLevelFirstSelected = Int32(row);
            ++picker.iLevelsSelected;
        }
}

// The caller may name a model in the picker settings; without one the active model is used.
DgnModelRefP levelPickerModel()
{
    DgnModelRefP model = gSettings.dialog.pickers.pLevelModel;
    return model ? model : mdlModelRef_getActive();
}

// Lists the levels in four columns and selects those whose names are in the stored comma list.
// Options 1 to 3 shape the list here; option 0 is used only by the level map.
void fillLevelNames(RawItemHdr* listBox)
{
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    const UInt8* options = picker.levelListOptions;
    int          count = 0;
    ListModel*   rows = qxLevel_createLevelList(levelPickerModel(), 4, options[1] != 0, options[2] != 0,
                                                options[3] != 0, &count);
    if (!rows)
        return;
    mdlDialog_listBoxSetListModelP(listBox, rows, 4);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    const std::wstring chosen = picker.pLevelNames ? picker.pLevelNames : L"";
    bool               scrolled = false;
    for (int row = 0; row < mdlListModel_getRowCount(rows); ++row)
    {
        const MSWChar* name = levelRowName(rows, row);
        // Names are compared literally, ignoring case, so a stored pattern such as "Wall*" selects
        // no row unless a level has exactly that name.
        if (!name || !inCommaList(chosen, name))
            continue;
        mdlDialog_listBoxSelectCells(listBox, row, row, 0, 0, true, false);
        if (!scrolled)
            mdlDialog_listBoxSetTopRow(listBox, row);
        scrolled = true;
    }
    // Taken after the stored names have been selected, so that an untouched dialog compares equal
    // when it closes.
    sLevelRowsShown = selectedRows(listBox);
    countLevels(sLevelRowsShown);
}

// Refreshes the counts on each close, but rewrites the names only if the selection differs from
// the snapshot. The rows are dropped last because the names are read from them.
void storeLevelNames(RawItemHdr* listBox)
{
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    const std::vector<bool>      selected = selectedRows(listBox);
    countLevels(selected);
    if (selected != sLevelRowsShown)
    {
        ListModel* rows = mdlDialog_listBoxGetListModelP(listBox);
        qxStringDynamic_freeW(&picker.pLevelNames);
        // Unlike storeTables, this appends an empty text before any name, so an append takes place
        // even when no row is selected.
        qxStringDynamic_addW(&picker.pLevelNames, L"");
        bool first = true;
        for (size_t row = 0; row < selected.size(); ++row)
            if (const MSWChar* name = selected[row] ? levelRowName(rows, int(row)) : nullptr)
            {
                if (!first)
                    qxStringDynamic_addW(&picker.pLevelNames, L",");
                qxStringDynamic_addW(&picker.pLevelNames, name);
                first = false;
            }
    }
    dropLevelRows(listBox);
}

/* The level map's rows: one per level of the active model, each selected by the mask bit of
   its id (bit id - 1). */
void showLevelMask(RawItemHdr* listBox, DgnModelRefP model, BitMask* mask)
{
    // Each row is set either on or off, so rows selected earlier are cleared when their bit is not
    // set. A level with id 5 is looked up at bit 4; the test for id > 0 keeps id - 1 from wrapping
    // around.
    ListModel* rows = mdlDialog_listBoxGetListModelP(listBox);
    for (int row = 0; rows && row < mdlListModel_getRowCount(rows); ++row)
    {
        unsigned id = 0;
        const MSWChar* name = levelRowName(rows, row);
        const bool on = name && qxLevel_getIdFromNameExt(&id, name, model, nullptr, false, false) == QX_SUCCESS &&
                        id > 0 && mdlBitMask_testBit(mask, id - 1);
        mdlDialog_listBoxSelectCells(listBox, row, row, 0, 0, on, false);
    }
    // Renewing the snapshot here makes a synchronisation count as the new starting point, not as a
    // change by the user.
    sLevelMapRowsShown = selectedRows(listBox);
}

/* The model whose level table the level map shows: the 32-bit builds take the level
   table's model of the active model, the others the active model itself. */
DgnModelRefP levelMapModel()
{
    DgnModelRefP model = mdlModelRef_getActive();
#if QM_HOST_V8I
    if (model)
        model = qxLevel_getLevelTableModelRef(model);
#endif
    return model;
}

/* The stored names applied to the mask (a name list replaces its bits). */
void applyLevelMap(RawItemHdr* listBox)
{
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    DgnModelRefP                 model = levelMapModel();
    // Needs the mask made by createLevelMap; without it or a model, the rows stay as they are.
    if (!picker.pLevelMask || !model)
        return;
    // The names are resolved with wildcards into the mask first, and the rows are then selected
    // from the mask. This is how a stored pattern can select several levels.
    qxLevel_buildIDMaskFromNames(picker.cLevelMap, picker.pLevelMask, model, QXSTRING_WILDCARD_Extended);
    showLevelMask(listBox, model, picker.pLevelMask);
}

// Prepares the mask, then the rows, then the selection. The rows must be attached before
// applyLevelMap, which reads them back from the list box. The mask lasts until storeLevelMap frees
// it.
void createLevelMap(RawItemHdr* listBox)
{
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    DgnModelRefP                 model = levelMapModel();
    // Frees a mask still held in the settings, since the pointer is about to be overwritten.
    if (picker.pLevelMask)
        mdlBitMask_free(&picker.pLevelMask);
    if (!model)
        return;
    // Works on a clone of the model's display mask, so changes to the selection do not alter the
    // model's own mask. Without a display mask it starts with all bits off.
    BitMaskCP display = mdlLevelTable_getDisplayMask(model);
    if ((display ? mdlBitMask_clone(&picker.pLevelMask, display) : mdlBitMask_create(&picker.pLevelMask, false)) !=
            SUCCESS ||
        !picker.pLevelMask)
        return;
    LevelId highest = 0;
    // Makes room for the bit of the highest level. With a highest id of 100 the last bit used is
    // 99, within the 101 requested.
    if (mdlLevel_getHighestLevelId(&highest, model) == SUCCESS)
        mdlBitMask_ensureCapacity(picker.pLevelMask, UInt32(highest) + 1);
    int        count = 0;
    ListModel* rows = qxLevel_createLevelList(model, 1, false, false, false, &count);
    if (!rows)
        return;
    mdlDialog_listBoxSetListModelP(listBox, rows, 1);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    applyLevelMap(listBox);
}

// Carries the user's selection into the mask, turns the mask into names and stores these in the
// level map text. An unchanged selection skips all of this and leaves the text alone. The mask and
// rows are released in either case.
void storeLevelMap(RawItemHdr* listBox)
{
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    DgnModelRefP                 model = levelMapModel();
    const std::vector<bool>      selected = selectedRows(listBox);
    if (picker.pLevelMask && model && selected != sLevelMapRowsShown)
    {
        ListModel* rows = mdlDialog_listBoxGetListModelP(listBox);
        for (size_t row = 0; row < selected.size(); ++row)
        {
            unsigned id = 0;
            const MSWChar* name = levelRowName(rows, int(row));
            // Sets or clears the bit of each listed level; bits that belong to no row keep their
            // value.
            if (name && qxLevel_getIdFromNameExt(&id, name, model, nullptr, false, false) == QX_SUCCESS && id > 0)
                mdlBitMask_setBit(picker.pLevelMask, id - 1, selected[row]);
        }
        wchar_t* names = nullptr;
        qxLevel_buildNamesFromIDMask(&names, picker.pLevelMask, model, picker.levelListOptions[0] != 0);
        std::swprintf(picker.cLevelMap, std::size(picker.cLevelMap), L"%ls", names ? names : L"");
        qxStringDynamic_freeW(&names);
    }
    // The mask serves only while the list exists; what remains after closing is the text in
    // cLevelMap.
    if (picker.pLevelMask)
        mdlBitMask_free(&picker.pLevelMask);
    dropLevelRows(listBox);
}

/* ---- the style list ---- */

constexpr int kHighestStandardStyle = 7;

/* The model whose file holds the stored level, else the active one. */
DgnModelRefP styleListModel()
{
    DgnModelRefP active = mdlModelRef_getActive();
    DgnModelRefP holder = nullptr;
    /* the caller's mode is the level's id */
    const Int32 level = gSettings.dialog.pickers.iStyleMode;
    // A level id of 0 or less, no active model or a failed lookup all lead to the active model.
    if (level > 0 && active &&
        qxLevel_getModelRefFromLevelId(unsigned(level), active, &holder, true, true) == QX_SUCCESS && holder)
        return holder;
    return active;
}

// The number starts at -1, which both callers reject as outside the standard styles.
long styleRowNumber(ListModel* rows, int row)
{
    long number = -1;
    mdlListCell_getLongValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(rows, row), 0), &number);
    return number;
}

/* The host's style rows of that model: the standard styles, then the file's named ones;
   the stored ranges select standard rows. */
void fillStyles(RawItemHdr* listBox)
{
    ListModel* rows = mdlListModel_create(1);
    if (!rows)
        return;
    if (mdlLevelList_populateListModel(rows, styleListModel(), LEVELLIST_LINESTYLES, 0, 0) != SUCCESS)
    {
        // The model is not attached to the list box yet, so it has to be destroyed here.
        mdlListModel_destroy(rows, true);
        return;
    }
    mdlDialog_listBoxSetListModelP(listBox, rows, 1);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    const char* ranges = gSettings.dialog.pickers.cStyleRangesA;
    for (int row = 0; row < mdlListModel_getRowCount(rows); ++row)
    {
        // The style number comes from the cell and not from the row index, because the rows also
        // include named styles.
        const long number = styleRowNumber(rows, row);
        if (number >= 0 && number <= kHighestStandardStyle && inRanges(ranges, int(number)))
            mdlDialog_listBoxSelectCells(listBox, row, row, 0, 0, true, false);
    }
}

/* The selected standard styles as merged ranges over 0 to 7. */
void storeStyles(RawItemHdr* listBox)
{
    // A reference to the array, not a pointer, so that sizeof below gives the size of the field.
    char(&ranges)[sizeof gSettings.dialog.pickers.cStyleRangesA] = gSettings.dialog.pickers.cStyleRangesA;
    ListModel*  rows = mdlDialog_listBoxGetListModelP(listBox);
    std::string list;
    for (int row = 0; rows && row < mdlListModel_getRowCount(rows); ++row)
    {
        const long number = styleRowNumber(rows, row);
        if (number >= 0 && number <= kHighestStandardStyle && mdlDialog_listBoxCellIsSelected(listBox, row, 0))
            list += (list.empty() ? "" : ",") + std::to_string(number);
    }
    std::snprintf(ranges, sizeof ranges, "%s", list.c_str());
    // Compacts the list in place: "0,1,2,5" becomes "0-2,5". The rows stay attached; the hook
    // drops them afterwards.
    qxStringFixed_listFormatAlphaNumericRangeA(ranges, 0, kHighestStandardStyle, true, false, int(sizeof ranges));
}

} // namespace

// Keeps the table list from creation to destruction and lets a double click act as the OK button.
void toolsToolbox_featureTablesHook(DialogItemMessage* message)
{
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        sTablesChanged = false;
        fillTables(listBox);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        sTablesChanged = true;
        break;
    case DITEM_MESSAGE_DESTROY:
        if (sTablesChanged)
            storeTables(listBox);
        else
            dropRows(listBox);
        break;
    case DITEM_MESSAGE_BUTTON:
        // Waits for the release of the second click, then presses OK. The dialog using this hook
        // must have a push button with the id ITEMID_OK, whose index is read here.
        if (message->u.button.clicked == 2 && message->u.button.buttonTrans == BUTTONTRANS_UP)
            mdlDialog_pushButtonPress(message->db, mdlDialog_itemGetByTypeAndId(message->db, RTYPE_PushButton,
                                                                                ITEMID_OK, 0)->itemIndex);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void toolsToolbox_colourRangesHook(DialogItemMessage* message)
{
    // The upper bound is inclusive, so this list has 257 rows, 0 to 256. The flag is the colour
    // picker's own, so changes in another picker do not affect it.
    numbersHook(message, 256, gSettings.dialog.pickers.cColourRangesA, &sColoursChanged);
}

void toolsToolbox_weightRangesHook(DialogItemMessage* message)
{
    // Gives 32 rows, 0 to 31.
    numbersHook(message, 31, gSettings.dialog.pickers.cWeightRangesA, &sWeightsChanged);
}

void toolsToolbox_styleRangesHook(DialogItemMessage* message)
{
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        sStylesChanged = false;
        fillStyles(listBox);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        sStylesChanged = true;
        break;
    case DITEM_MESSAGE_DESTROY:
        if (sStylesChanged)
            storeStyles(listBox);
        // Runs whether or not the styles were stored, because storeStyles, unlike storeNumbers,
        // does not release the rows itself.
        dropLevelRows(listBox);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

// Needs no changed flag: storeLevelNames compares the rows with the snapshot, so selecting a level
// and clearing it again counts as no change.
void toolsToolbox_levelNamesHook(DialogItemMessage* message)
{
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    message->msgUnderstood = true;
    if (message->messageType == DITEM_MESSAGE_CREATE)
        fillLevelNames(listBox);
    else if (message->messageType == DITEM_MESSAGE_DESTROY)
        storeLevelNames(listBox);
    else
        message->msgUnderstood = false;
}

// Creation builds the mask and rows, synchronisation applies the stored names again to the same
// rows, and destruction stores the result and frees both.
void toolsToolbox_levelMaskHook(DialogItemMessage* message)
{
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        createLevelMap(listBox);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        /* the stored names were set from outside (the view's levels) */
        applyLevelMap(listBox);
        break;
    case DITEM_MESSAGE_DESTROY:
        storeLevelMap(listBox);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
