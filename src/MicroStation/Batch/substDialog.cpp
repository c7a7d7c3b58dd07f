/* The substitution list of the batch's Search/Replace page: the Substitutions dialog, its
   hooks and key-ins, and the substitutions file in its TXT and CSV forms. */
#include "substDialog.h"
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include "dialog.h"
#include "errorMsg.h"
#include "fDict.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxFileTemp.h"
#include "qxListModel.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "qxTime.h"
#include "reportDialog.h"
#include "winCrt.h"

namespace subst {

// setFlagCell takes these as pairs: the first of each pair shows a flag that is on, the second one
// that is off.
constexpr int ICON_Enabled = -71;
constexpr int ICON_Disabled = -70;
constexpr int ICON_CaseSensitive = 39010;
constexpr int ICON_CaseInsensitive = 39009;
// The column numbers are also the order of the values on a line of the substitutions file, as Note
// 3 of writeHeader tells the user. Moving a column changes the file format, so older files would
// be read into the wrong cells.
constexpr int COL_Enabled = 0, COL_Search = 1, COL_Replace = 2, COL_Wildcards = 3, COL_Case = 4;
constexpr int BOX_Delete = -13;
constexpr int BOX_Warning = -112;
constexpr int BOX_Info = -97, ICON_Critical = 4;
// ask counts this answer alone as consent; whatever else the message box returns is a refusal.
constexpr int ANSWER_OK = 3;
constexpr int FILE_DIALOG = -28031;
constexpr int FILE_OPEN = 0, FILE_SAVE = 1;
// Used for both width and height as soon as one of the two stored values is zero or negative.
constexpr int DEFAULT_SIZE = 480;
constexpr UInt32 DIALOG_ATTRIBUTES = 0x18248;
constexpr UInt64 CMD_OPEN_WITH_PROGRAM = 0x0306000000000000ULL;
// The number of characters that the quoted path of the file-edit key-in may take; its buffer has
// one more for the terminator.
constexpr int QUOTED_MAX = 258;
constexpr const WChar* FILE_TITLE = L"Substitution Strings";

// The dialog items are bound to these same settings through the SUBST_FIELDS strings. A value
// written here shows in the dialog after mdlDialog_itemsSynch, and what the user types arrives
// here without a copy step.
DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS& fields()
{
    return gSettings.dialog.batchProcess.commands.substitutions;
}

template <size_t Size>
std::wstring fromField(const char (&field)[Size])
{
    // Code page 1252 uses one byte for a character, so a field of Size bytes never needs more than
    // Size wide characters.
    WChar out[Size];
    qxData_wideFromCp1252Field(out, Size, field, Size);
    return out;
}

// A null text counts as an empty one. maxBytes can only lower the limit: a value above the field's
// own size falls back to Size, so the array is never overrun.
template <size_t Size>
void toField(char (&field)[Size], const WChar* text, size_t maxBytes = Size)
{
    const size_t       n = text ? std::wcslen(text) : 0;
    // Four units for each wide character leave room for multibyte text, and one more for the
    // terminator. The vector starts zeroed and the conversion gets the size less one, so the last
    // unit stays zero.
    std::vector<TChar> t(4 * n + 1, 0);
    if (n)
        qxTChar_fromwcs(t.data(), text, t.size() - 1);
    qxData_textToCp1252Field(field, maxBytes < Size ? maxBytes : Size, t.data());
}

// The vector owns the converted text. Passing toT(x).data() straight into a call works because the
// temporary lives until that full expression ends; a pointer kept beyond it would dangle.
std::vector<TChar> toT(const std::wstring& text)
{
    std::vector<TChar> t(4 * text.size() + 1, 0);
    qxTChar_fromwcs(t.data(), text.c_str(), t.size() - 1);
    return t;
}

// Never returns null: a missing row, a missing cell and a cell without text all give an empty
// string, so callers may look at character 0 at once. The display text is used only when there is
// no string value.
const WChar* cellText(const ListModel* model, int row, int column)
{
    ListRow*     r = mdlListModel_getRowAtIndex(model, row);
    ListCell*    cell = r ? mdlListRow_getCellAtIndex(r, column) : nullptr;
    const WChar* text = cell ? mdlListCell_getStringValue(cell) : nullptr;
    if (!text && cell)
        text = mdlListCell_getDisplayText(cell);
    return text ? text : L"";
}

void setFlagCell(ListRow* row, int column, bool on, Int32 onIcon, Int32 offIcon)
{
    ListCell* cell = mdlListRow_getCellAtIndex(row, column);
    // The state is kept as "1" or "0" in the string value, which cellText reads back. The display
    // text is blanked so that the icon alone shows in the column.
    mdlListCell_setStringValue(cell, on ? L"1" : L"0", false);
    mdlListCell_setDisplayText(cell, L"");
    mdlListCell_setIcon(cell, RTYPE_Icon, on ? onIcon : offIcon, mdlSystem_getCurrMdlDesc());
}

void setTextCell(ListRow* row, int column, const WChar* text)
{
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, column), text, true);
}

/* The stored strings of a read row, with the icons of its two flag columns. */
void dressRow(ListRow* row)
{
    for (int c : {COL_Search, COL_Replace, COL_Wildcards})
    {
        ListCell*    cell = mdlListRow_getCellAtIndex(row, c);
        const WChar* t = mdlListCell_getStringValue(cell);
        if (!t)
            t = mdlListCell_getDisplayText(cell);
        // The text is copied before it is set, because t may point into the very cell that the
        // next call writes to.
        const std::wstring text = t ? t : L"";
        mdlListCell_setStringValue(cell, text.c_str(), true);
    }
    for (int c : {COL_Enabled, COL_Case})
    {
        ListCell*    cell = mdlListRow_getCellAtIndex(row, c);
        const WChar* t = mdlListCell_getStringValue(cell);
        if (!t)
            t = mdlListCell_getDisplayText(cell);
        // A missing or empty value and one that begins with 0 are off; anything else, such as "1"
        // or "yes", is on. Rewriting the cell as "0" or "1" matters, since loadFields and
        // substDialog_checkStrings test only for a leading 0 and would take an empty flag as on.
        const bool on = t && *t && *t != L'0';
        if (c == COL_Enabled)
            setFlagCell(row, c, on, ICON_Enabled, ICON_Disabled);
        else
            setFlagCell(row, c, on, ICON_CaseSensitive, ICON_CaseInsensitive);
    }
}

bool isTxt(const WChar* path)
{
    const size_t n = std::wcslen(path);
    // The length test comes first so that n - 4 cannot wrap below zero. For "a.TXT" n is 5 and the
    // dot is looked for at index 1. Every other ending, .csv included, gets the plain form without
    // a header.
    return n >= 4 && path[n - 4] == L'.' && std::towupper(path[n - 3]) == L'T' &&
           std::towupper(path[n - 2]) == L'X' && std::towupper(path[n - 1]) == L'T';
}

std::wstring hashes()
{
    return std::wstring(95, L'#');
}

void writeHeader(QXTextFile* file)
{
    const TChar* now = qxTime_getAsString();
    std::vector<WChar> when(qxTChar_strlen(now) * 2 + 2, 0);
    qxTChar_towcs(when.data(), now, when.size() - 1);
    // Each entry is written with one more line break, so an entry that holds "\r\n#" gives two
    // comment lines. A line added here must start with a hash, also after an inner break, or the
    // reader would take it for a substitution.
    const std::wstring lines[] = {
        hashes() + L"\r\n#",
        L"# Search / Replace Substitutions File",
        L"# Created automatically by " FDICT_BANNER,
        L"# on " + std::wstring(when.data()),
        L"#\r\n# Note 1: Comments are preceded by the hash '#' symbol.",
        L"# Note 2: Values are separated by a comma ',' symbol.",
        L"# Note 3: The file format is: \"ENABLED (1 or 0), SEARCH TEXT, REPLACE TEXT, WILDCARD TYPE (0-5), "
        L"CASE-SENSITIVE (0 or 1)\".",
        L"# Note 4: If the text contains a comma or a hash, then the string must be surrounded by",
        L"#         quotation marks.\r\n#",
        L"# Note 5: Regular expressions '?' and '*' are supported as follows:",
        L"#         ?  - represents any single number or character.",
        L"#         *  - represents zero or more numbers or characters.",
        hashes() + L"\r\n",
    };
    for (const std::wstring& line : lines)
        qxTextFile_putString(file, toT(line + L"\r\n").data(), 1);
}

// Blocks until the user answers. Callers must stop their work on false.
bool ask(int box, const std::wstring& text)
{
    return errorMsg_logMessage(toT(text).data(), box, 3, true) == ANSWER_OK;
}

/* The selected rows of the list box, in order. */
std::vector<int> selectedRows(RawItemHdr* listBox)
{
    std::vector<int> rows;
    bool             found = true;
    int              row = -1, col = -1;
    // The search resumes behind the cell given by row and col. With rows 2 and 5 selected in full
    // it finds a cell of row 2, col is then set past that row's last column, and the next hit is
    // in row 5, which gives {2, 5}. A null list box gives an empty result.
    while (listBox && mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) == SUCCESS && found)
    {
        // Guards against listing a row twice should the search still report another cell of it.
        // Deleting relies on this, since a repeated index would remove a neighbour.
        if (rows.empty() || rows.back() != row)
            rows.push_back(row);
        col = mdlDialog_listBoxGetNumColumns(listBox);   /* on to the next row */
    }
    return rows;
}

/* Selects or deselects whole rows; last -1: to the end. */
void selectRows(RawItemHdr* listBox, int first, int last, bool select, bool redraw)
{
    mdlDialog_listBoxSelectCells(listBox, first, last < 0 ? 0x7fffffff : last, 0, SUBSTDIALOG_COLUMNS - 1, select,
                                 redraw);
}

void setEnabled(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    // An item that the dialog does not have is passed over, so callers need no check of their own.
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

// A negative width keeps the item's present width, and the height is always kept: both are then
// passed as null.
void move(MSDialog* db, Int32 id, UInt32 type, int x, int y, int width = -1)
{
    const Int16 nx = Int16(x), ny = Int16(y), nw = Int16(width);
    qxDialog_itemMoveAndResize(db, id, type, &nx, &ny, width >= 0 ? &nw : nullptr, nullptr);
}

int browse(WChar* path, int mode)
{
    // The path is emptied first, since callers pass uninitialized buffers. These must hold at
    // least MAXFILELENGTH characters.
    path[0] = 0;
    return dialog_browseForTextOrCSVFile(path, FILE_TITLE, FILE_DIALOG, mode);
}

/* The list model the commands work on, with the dialog's list box. */
bool openList(RawItemHdr** listBox, ListModel** model)
{
    // Fails when the dialog is closed, has no list box or the list was never created; the key-ins
    // then do nothing. The list is not created here, because that is left to the list box's create
    // message.
    if (substDialog_getItems(nullptr, listBox) != QX_SUCCESS || !*listBox)
        return false;
    *model = substDialog_getListModel(false);
    return *model != nullptr;
}

void hintsFor(MSDialog* db)
{
    TChar* hints = nullptr;
    // The hints are allocated by this call and freed below, once the wide copy exists. When none
    // come back, the vector's zeroes form an empty text, which clears the hints of the level
    // chosen before.
    qxStringMatch_buildWildcardHints(&hints, fields().iWildcards);
    std::vector<WChar> wide(hints ? 2 * qxTChar_strlen(hints) + 2 : 2, 0);
    if (hints)
        qxTChar_towcs(wide.data(), hints, wide.size() - 1);
    qxStringDynamic_free(&hints);
    dialog_displayMLText(db, SUBSTDIALOG_ITEM_Hints, wide.data());
}

/* The editing fields from a row, as selecting it does. */
void loadFields(ListModel* model, int r)
{
    // Call this after changing the selection and before substDialog_update, which copies the
    // fields the other way, into the selected row.
    auto& f = fields();
    f.iEnabled = cellText(model, r, COL_Enabled)[0] != L'0' ? 1 : 0;
    toField(f.cSearchTextA, cellText(model, r, COL_Search), 255);
    toField(f.cReplaceTextA, cellText(model, r, COL_Replace), 255);
    // An empty wildcard cell gives 0, the level "None".
    f.iWildcards = int(std::wcstol(cellText(model, r, COL_Wildcards), nullptr, 10));
    f.iTextCaseSensitive = cellText(model, r, COL_Case)[0] != L'0' ? 1 : 0;
}

MSDialog* s_dialog = nullptr;

} // namespace subst

using namespace subst;

/* ---- the list and its file ---- */

ListModel* substDialog_getListModel(bool create)
{
    // One list serves the whole session: it is made on the first call with create true and is not
    // freed here, so the substitutions outlast the dialog. Before that first call a request with
    // create false gives null, which callers must allow for.
    static ListModel* model = nullptr;
    if (!model && create)
        model = mdlListModel_create(5);
    return model;
}

// Counts the given list or, for null, the one in the open dialog. With no list at all the count is
// 0 and the text reads "0 substitutions defined".
void substDialog_updateRowSummary(ListModel* listModel)
{
    if (!listModel)
        if (RawItemHdr* listBox = nullptr; substDialog_getItems(nullptr, &listBox) == QX_SUCCESS && listBox)
            listModel = mdlDialog_listBoxGetListModelP(listBox);
    /* the Report dialog asks with the Substitutions dialog closed: the kept list still counts */
    if (!listModel)
        listModel = substDialog_getListModel(false);
    const int count = listModel ? mdlListModel_getRowCount(listModel) : 0;
    WChar text[64];
    if (count == 1)
        std::swprintf(text, 64, L"One substitution defined");
    else
        std::swprintf(text, 64, L"%d substitutions defined", count);
    toField(fields().cSummaryA, text, 256);
    // The summary is stored in the settings in either case; an open Report dialog is only told to
    // show it again.
    if (MSDialog* report = qxDialog_find(REPORTDIALOG_ID))
        mdlDialog_itemsSynch(report);
}

int substDialog_saveToFile(ListModel* listModel, const MSWChar* path)
{
    if (!listModel || !path || !*path)
        return QX_ERROR;
    /* the old file stays until the new one is whole */
    WChar temporary[MAXFILELENGTH] = L"";
    // The temporary file lies beside the target, so that replacing the target does not have to
    // move data from another folder or drive.
    if (qxFile_getTemporaryBesideW(temporary, path) != QX_SUCCESS || !temporary[0])
        return QX_ERROR;
    QXTextFile file{};
    int        status = qxTextFile_open(&file, toT(temporary).data(), QXTEXTFILE_WRITE);
    if (status == QX_SUCCESS)
    {
        const bool txt = isTxt(path);
        if (txt)
            writeHeader(&file);
        // A .txt file gets a blank after each comma for reading by eye, any other file the bare
        // comma.
        status = qxListModel_exportToTextFileExt(&file, listModel, txt ? TEXT(", ") : TEXT(","), nullptr, TEXT("#"),
                                                 TEXT("\""));
        // The file is closed even after a failed export, and the result is checked because
        // buffered text may only reach the disk here. It must be closed before it can take the
        // target's place.
        if (qxTextFile_close(&file) != QX_SUCCESS)
            status = QX_ERROR;
    }
    if (status == QX_SUCCESS && qxFile_replaceWithTemporaryW(path, temporary, false) != QX_SUCCESS)
        status = QX_ERROR;
    // Every failure after the name was made ends here, so no temporary file is left beside the
    // user's file and the target keeps its old content.
    if (status != QX_SUCCESS)
        _wremove(temporary);
    return status;
}

// Adds to the rows already present; a caller that wants to replace the list empties it first.
int substDialog_loadFromFile(ListModel* listModel, const MSWChar* path)
{
    if (!listModel || !path || !*path)
        return QX_ERROR;
    QXTextFile file{};
    if (qxTextFile_open(&file, toT(path).data(), QXTEXTFILE_READ) != QX_SUCCESS)
        return QX_ERROR;
    // Remembers where the new rows begin, so that only these are dressed. With 3 rows present and
    // 2 read, rows 3 and 4 get their icons.
    const int first = mdlListModel_getRowCount(listModel);
    /* the reader trims blanks around unquoted values, so ", " files read as "," ones */
    int status = qxListModel_importFromTextFile(&file, listModel, SUBSTDIALOG_COLUMNS, TEXT(","), TEXT("#"), nullptr,
                                                TEXT("\""), true, false);
    qxTextFile_close(&file);
    // Runs whatever the import returned, so rows read before a failure have proper flags and icons
    // too.
    for (int r = first; r < mdlListModel_getRowCount(listModel); ++r)
        dressRow(mdlListModel_getRowAtIndex(listModel, r));
    return status;
}

/* ---- the dialog ---- */

int substDialog_getItems(MSDialog** dialog, RawItemHdr** listBox)
{
    // Either pointer may be null when the caller does not want that result. Both outputs are set
    // even when the call fails, so they never keep an old value.
    MSDialog* db = qxDialog_find(SUBSTDIALOG_ID);
    if (dialog)
        *dialog = db;
    if (listBox)
        *listBox = nullptr;
    if (!db)
        return QX_ERROR;
    if (listBox)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, SUBSTDIALOG_ITEM_List, 0);
        *listBox = item ? item->rawItemP : nullptr;
        // A missing list box is an error only for a caller that did not ask for the dialog. One
        // that did gets success with a null list box and must test for it.
        if (!*listBox && !dialog)
            return QX_ERROR;
    }
    return QX_SUCCESS;
}

// The one place where edits reach the list: the fields are written into the selected row, then the
// items are enabled or greyed to suit the selection, and the summary is renewed. After any change
// of selection loadFields has to run first, or the former row's values overwrite the new one.
int substDialog_update()
{
    MSDialog*   db = nullptr;
    RawItemHdr* listBox = nullptr;
    if (substDialog_getItems(&db, &listBox) != QX_SUCCESS)
        return QX_ERROR;
    ListModel*             model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
    const std::vector<int> rows = selectedRows(listBox);
    const auto&            f = fields();
    // Only a single selected row is written to. With several selected, one set of fields would
    // otherwise overwrite them all.
    ListRow*               row = rows.size() == 1 && model ? mdlListModel_getRowAtIndex(model, rows[0]) : nullptr;
    if (row)
    {
        setFlagCell(row, COL_Enabled, f.iEnabled != 0, ICON_Enabled, ICON_Disabled);
        setTextCell(row, COL_Search, fromField(f.cSearchTextA).c_str());
        setTextCell(row, COL_Replace, fromField(f.cReplaceTextA).c_str());
        setTextCell(row, COL_Wildcards, std::to_wstring(f.iWildcards).c_str());
        setFlagCell(row, COL_Case, f.iTextCaseSensitive != 0, ICON_CaseSensitive, ICON_CaseInsensitive);
        mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
    }
    const bool one = row != nullptr;
    // A row that is switched off locks its texts, wildcards and case switch; the Enabled toggle
    // depends on "one" alone, so the row can be switched on again.
    const bool editable = one && f.iEnabled != 0;
    setEnabled(db, RTYPE_PushButton, SUBSTDIALOG_ITEM_Insert, true);
    // Unlike editing, deleting works on any number of selected rows.
    setEnabled(db, RTYPE_PushButton, SUBSTDIALOG_ITEM_Delete, !rows.empty());
    setEnabled(db, RTYPE_ToggleButton, SUBSTDIALOG_ITEM_Enabled, one);
    setEnabled(db, RTYPE_ToggleButton, SUBSTDIALOG_ITEM_CaseSens, editable);
    setEnabled(db, RTYPE_OptionButton, SUBSTDIALOG_ITEM_Wildcards, editable);
    setEnabled(db, RTYPE_Text, SUBSTDIALOG_ITEM_Search, editable);
    setEnabled(db, RTYPE_Text, SUBSTDIALOG_ITEM_Replace, editable);
    substDialog_updateRowSummary(model);
    mdlDialog_itemsSynch(db);
    return QX_SUCCESS;
}

// Returns true when nothing was found or the user accepted every warning; the first refusal ends
// the check with false. A null list or a mode of 0 or less also gives false, which the dialog hook
// takes as a reason to stay open.
bool substDialog_checkStrings(ListModel* listModel, int mode)
{
    if (!listModel || mode <= 0)
        return false;
    const int count = mdlListModel_getRowCount(listModel);
    for (int r = 0; r < count; ++r)
    {
        // Rows that are switched off are left out, both here and as partners in the comparison
        // below.
        if (cellText(listModel, r, COL_Enabled)[0] == L'0')
            continue;
        const std::wstring text = cellText(listModel, r, COL_Search);
        if (text.empty())
        {
            WChar prompt[160];
            std::swprintf(prompt, 160, L"WARNING: No text defined in column %d of row %d.\n\nDo you wish to continue?",
                          COL_Search, r);
            if (!ask(BOX_Warning, prompt))
                return false;
            // An accepted empty text is not compared further, so several empty rows do not also
            // count as duplicates of each other.
            continue;
        }
        /* another enabled row with the same search text, compared as that row's case switch says */
        struct Key
        {
            std::vector<TChar> text;
            int                self;
        } key{toT(text), r};
        // The lambda captures nothing, so it can be passed as a plain function; what it needs of
        // row r travels through the data pointer as a Key. Key lives on the stack, which is enough
        // because the search ends before the loop moves on.
        const ListModelSearchFunc sameText = [](const ListModel* model, int row, int, void* data) {
            const Key* k = static_cast<const Key*>(data);
            if (row == k->self || cellText(model, row, COL_Enabled)[0] == L'0')
                return false;
            const std::vector<TChar> o = toT(cellText(model, row, COL_Search));
            const bool caseSensitive = cellText(model, row, COL_Case)[0] != L'0';
            return (caseSensitive ? qxTChar_strcmp(k->text.data(), o.data()) : qxTChar_strcmpi(k->text.data(), o.data())) == 0;
        };
        int other = -1;
        // The search starts at r instead of the top, so that a pair is reported from its upper row
        // only. If rows 1 and 4 hold the same text, r = 1 finds row 4, and r = 4 has no later row
        // to find.
        for (int from = r; mdlListModel_searchUsingFunction(&other, nullptr, listModel, sameText, from, COL_Search, &key) == SUCCESS;
             from = other + 1)
        {
            // The same text at another wildcard level is a different search, so the loop goes on
            // behind it. The levels run from 0 to 5, which makes the first character enough to
            // compare.
            if (cellText(listModel, r, COL_Wildcards)[0] != cellText(listModel, other, COL_Wildcards)[0])
                continue;
            const std::wstring prompt = L"WARNING: The text '" + text + L"' is already defined on row " +
                                        std::to_wstring(other) + L".\n\nDo you wish to continue?";
            if (!ask(BOX_Warning, prompt))
                return false;
            // One accepted warning is enough for a row. Three equal rows 0, 1 and 2 thus ask
            // twice: row 0 against 1, then row 1 against 2.
            break;
        }
    }
    return true;
}

// Lays out the items for a dialog of w by h. The list takes the extra height while everything
// below it keeps its distance from the bottom edge. At 480 by 480 the results equal the positions
// in kItems, for example 480 - 264 = 216 for Insert, so change both together.
int substDialog_resize(MSDialog* db, int w, int h)
{
    if (!db)
        return 0;
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, SUBSTDIALOG_ITEM_List, 0))
    {
        const Int16 width = Int16(w - 12);
        qxDialog_itemResize(db, SUBSTDIALOG_ITEM_List, RTYPE_ListBox, &width, nullptr);
        // About 300 units of the height belong to the items around the list, and a row takes 13.8.
        // A height of 480 gives 180 / 13.8, cut to 13 whole rows.
        mdlDialog_listBoxSetRowsShown(item->rawItemP, int((h - 300) / 13.8));
        // The two text columns share what is left after the margins and 90 units for the three
        // narrow columns: for a width of 480, (480 - 12 - 90) / 2 = 189 each.
        const int half = (w - 12 - 90) / 2;
        mdlDialog_listBoxSetColumnWidth(item->rawItemP, COL_Search, half);
        mdlDialog_listBoxSetColumnWidth(item->rawItemP, COL_Replace, half);
    }
    move(db, SUBSTDIALOG_ITEM_Insert, RTYPE_PushButton, 12, h - 264);
    move(db, SUBSTDIALOG_ITEM_Delete, RTYPE_PushButton, w - 102, h - 264);
    Sextent extent{};
    // The toggles keep the x they have now and only follow the bottom edge, hence the present
    // extent is read first. When it cannot be read, the item stays where it is.
    if (qxDialog_itemGetExtent(db, SUBSTDIALOG_ITEM_Enabled, RTYPE_ToggleButton, &extent))
        move(db, SUBSTDIALOG_ITEM_Enabled, RTYPE_ToggleButton, extent.x, h - 228);
    if (qxDialog_itemGetExtent(db, SUBSTDIALOG_ITEM_CaseSens, RTYPE_ToggleButton, &extent))
        move(db, SUBSTDIALOG_ITEM_CaseSens, RTYPE_ToggleButton, extent.x, h - 228);
    move(db, SUBSTDIALOG_ITEM_Search, RTYPE_Text, 108, h - 204, w - 150);
    move(db, SUBSTDIALOG_ITEM_Replace, RTYPE_Text, 108, h - 180, w - 150);
    // The wildcard list grows with the dialog up to 270 units, reached at a width of 480; beyond
    // that the room stays free.
    move(db, SUBSTDIALOG_ITEM_Wildcards, RTYPE_OptionButton, 108, h - 156, w - 210 < 270 ? w - 210 : 270);
    move(db, SUBSTDIALOG_ITEM_File, RTYPE_PushButton, w - 84, h - 159);
    if (qxDialog_itemGetExtent(db, SUBSTDIALOG_ITEM_Hints, RTYPE_MLText, &extent))
        move(db, SUBSTDIALOG_ITEM_Hints, RTYPE_MLText, extent.x, h - 120, w - 24);
    return 0;
}

/* ---- key-ins ---- */

void cmd_quillmarsh_batch_definesubstitutions(const MSWChar*)
{
    MSDialog* db = qxDialog_open(SUBSTDIALOG_ID);
    if (!db)
        return;
    const auto& size = gSettings.dialog.report.substitutions;
    // Applies the size the user last gave the dialog. The items are then laid out for that same
    // size, and the update greys those that need a selected row.
    qxDialog_setSize(db, size.iLastDialogWidth, size.iLastDialogHeight);
    substDialog_resize(db, size.iLastDialogWidth, size.iLastDialogHeight);
    substDialog_update();
}

void cmd_quillmarsh_batch_substitutions_editinsert(const MSWChar*)
{
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (!openList(&listBox, &model))
        return;
    const auto& f = fields();
    ListRow*    row = mdlListRow_create(model);
    if (!row)
        return;
    // The new row takes its flags and wildcard level from the fields, so several similar
    // substitutions can be entered in turn, while both texts start empty.
    setFlagCell(row, COL_Enabled, f.iEnabled != 0, ICON_Enabled, ICON_Disabled);
    setTextCell(row, COL_Search, L"");
    setTextCell(row, COL_Replace, L"");
    setTextCell(row, COL_Wildcards, std::to_wstring(f.iWildcards).c_str());
    setFlagCell(row, COL_Case, f.iTextCaseSensitive != 0, ICON_CaseSensitive, ICON_CaseInsensitive);
    // The selection has to be read before the next line clears it.
    const std::vector<int> rows = selectedRows(listBox);
    selectRows(listBox, 0, -1, false, false);
    // The row goes in front of the first selected one, or at the end when none is selected. With
    // rows 2 and 4 selected it becomes row 2; in a list of 3 without a selection, row 3.
    const int at = rows.empty() ? mdlListModel_getRowCount(model) : rows.front();
    mdlListModel_insertRow(model, row, at);
    fields().biFileChanged = true;
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    mdlDialog_listBoxSetTopRow(listBox, at);
    // Leaves exactly one row selected, which is the condition for substDialog_update to enable the
    // text fields.
    selectRows(listBox, at, at, true, true);
    /* the fields still hold the row selected before: the update would copy its texts in */
    loadFields(model, at);
    substDialog_update();
}

void cmd_quillmarsh_batch_substitutions_editdelete(const MSWChar*)
{
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (!openList(&listBox, &model))
        return;
    const std::vector<int> rows = selectedRows(listBox);
    if (rows.empty())
        return;
    // A single row is removed without a question; only several at once need consent.
    if (rows.size() > 1)
    {
        WChar prompt[96];
        std::swprintf(prompt, 96, L"Are you sure you wish to delete the %d selected rows?", int(rows.size()));
        if (!ask(BOX_Delete, prompt))
            return;
    }
    // The selection is cleared while its row numbers still match the list.
    selectRows(listBox, 0, -1, false, false);
    // Goes from the last row to the first, because each removal moves the rows behind it up.
    // Removing row 1 before row 4 would turn the old row 4 into row 3 and delete the wrong one.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        mdlListModel_removeRowAtIndex(model, *it);
    fields().biFileChanged = true;
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    /* the place of the last removal, in the shortened list */
    int last = rows.back() - int(rows.size() - 1);
    // Deleting rows 4 and 5 of 6 gives 5 - 1 = 4, but the 4 rows left end at index 3, so 3 is
    // taken. An emptied list gives -1, and then nothing is selected.
    if (last > mdlListModel_getRowCount(model) - 1)
        last = mdlListModel_getRowCount(model) - 1;
    if (last >= 0)
    {
        selectRows(listBox, last, last, true, false);
        /* the fields hold a removed row: the update must not copy it over this one */
        loadFields(model, last);
    }
    mdlDialog_listBoxSetTopRow(listBox, 0);
    substDialog_update();
}

void cmd_quillmarsh_batch_substitutions_fileopen(const MSWChar*)
{
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (!openList(&listBox, &model))
        return;
    // The question is asked only when there is something to lose: a list changed since it was
    // opened, with at least one row in it.
    if (fields().biFileChanged && mdlListModel_getRowCount(model) > 0 &&
        !ask(BOX_Warning, L"WARNING: This will discard all current entries in the List Box.\n\nDo you wish to continue?"))
        return;
    /* a cancelled Open leaves the list as it was */
    WChar path[MAXFILELENGTH];
    if (browse(path, FILE_OPEN) != QX_SUCCESS)
        return;
    // Clears the selection while the old rows exist. It also keeps the update at the end from
    // writing the old fields into a row of the new file.
    selectRows(listBox, 0, -1, false, false);
    // Loading only appends, so the old rows have to go first.
    mdlListModel_empty(model, true);
    substDialog_loadFromFile(model, path);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    mdlDialog_listBoxSetTopRow(listBox, 0);
    // The list now comes from the file, so the next Open need not warn.
    fields().biFileChanged = false;
    substDialog_update();
}

void cmd_quillmarsh_batch_substitutions_fileinsert(const MSWChar*)
{
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (!openList(&listBox, &model))
        return;
    WChar path[MAXFILELENGTH];
    if (browse(path, FILE_OPEN) != QX_SUCCESS)
        return;
    // The rows are added at the end, and the ones already there keep their numbers and selection.
    substDialog_loadFromFile(model, path);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
    // The list is now a mix of its former rows and the file's, so a later Open has to ask before
    // discarding it.
    fields().biFileChanged = true;
    substDialog_update();
}

void cmd_quillmarsh_batch_substitutions_filesaveas(const MSWChar*)
{
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    if (!openList(&listBox, &model))
        return;
    WChar path[MAXFILELENGTH];
    // The extension of the chosen path decides the form of the file, through isTxt. A cancelled
    // dialog ends the command without a message.
    if (browse(path, FILE_SAVE) != QX_SUCCESS)
        return;
    if (substDialog_saveToFile(model, path) != QX_SUCCESS)
        errorMsg_logMessage(toT(L"The substitutions could not be saved to\n\n" + std::wstring(path) +
                                L"\n\nThe file cannot be written, or a text holds a line break, which it cannot store.")
                                .data(),
                            BOX_Info, ICON_Critical, true);
}

void cmd_quillmarsh_batch_substitutions_fileedit(const MSWChar*)
{
    RawItemHdr* listBox = nullptr;
    ListModel*  model = nullptr;
    // The open list is only a condition here. The command opens a file chosen by the user, and
    // changes made in it reach the list only when the file is opened or inserted again.
    if (!openList(&listBox, &model))
        return;
    WChar path[MAXFILELENGTH + 4];
    if (browse(path, FILE_OPEN) != QX_SUCCESS)
        return;
    WChar quoted[QUOTED_MAX + 1];
    std::wcsncpy(quoted, path, QUOTED_MAX);
    // std::wcsncpy adds no terminator when the path fills all QUOTED_MAX characters, so it is set
    // by hand.
    quoted[QUOTED_MAX] = 0;
    // The quotes keep a path with blanks together as one argument. When the quoted path does not
    // fit, nothing is queued.
    if (mdlFile_quoteString(quoted, QUOTED_MAX) != SUCCESS)
        return;
    mdlDialog_cmdNumberQueue(true, CMD_OPEN_WITH_PROGRAM, quoted, nullptr);
}

/* ---- hooks ---- */

void substDialogHooks_dialog(DialogMessage* message)
{
    auto& size = gSettings.dialog.report.substitutions;
    // Messages count as handled unless a case below takes it back.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        mdlDialog_attributesSet(message->db, mdlDialog_attributesGet(message->db) | DIALOG_ATTRIBUTES);
        // One unusable value resets both, so the dialog never opens with a stored width and a
        // default height.
        if (size.iLastDialogWidth <= 0 || size.iLastDialogHeight <= 0)
            size.iLastDialogWidth = size.iLastDialogHeight = DEFAULT_SIZE;
        break;
    case DIALOG_MESSAGE_INIT:
        substDialog_resize(message->db, size.iLastDialogWidth, size.iLastDialogHeight);
        break;
    case DIALOG_MESSAGE_DESTROY:
        if (s_dialog == message->db)
            s_dialog = nullptr;
        message->msgUnderstood = false;
        break;
    case DIALOG_MESSAGE_RESIZE:
        message->msgUnderstood = message->u.resize.whichCorners != 4;
        break;
    case DIALOG_MESSAGE_FOCUSIN:
        s_dialog = message->db;
        break;
    case DIALOG_MESSAGE_BEFOREDESTROY:
        // This runs before the dialog goes away, so a user who declines a warning returns to the
        // open dialog and can correct the row.
        if (!substDialog_checkStrings(substDialog_getListModel(false), 2))
            message->u.beforeDestroy.cancel = true;
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
    {
        auto& moving = message->u.windowMoving;
        if (moving.whichCorners == 4)
            break;
        // The size is raised to the minimum before the layout and before it is stored, so neither
        // the items nor the next opening see a smaller one.
        if (moving.newWidth < SUBSTDIALOG_MIN_WIDTH)
            moving.newWidth = SUBSTDIALOG_MIN_WIDTH;
        if (moving.newHeight < SUBSTDIALOG_MIN_HEIGHT)
            moving.newHeight = SUBSTDIALOG_MIN_HEIGHT;
        substDialog_resize(message->db, moving.newWidth, moving.newHeight);
        size.iLastDialogWidth = moving.newWidth;
        size.iLastDialogHeight = moving.newHeight;
        moving.handled = true;
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

void substDialogHooks_listBox(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    auto&       f = fields();
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        // The only call that may create the list. When the dialog is opened again, it returns the
        // same list with its rows.
        ListModel* model = substDialog_getListModel(true);
        // No row is selected yet, so the texts of the row edited last must not show up in the
        // fields.
        f.cSearchTextA[0] = 0;
        f.cReplaceTextA[0] = 0;
        if (listBox && model)
        {
            mdlDialog_listBoxSetListModelP(listBox, model, SUBSTDIALOG_COLUMNS);
            mdlDialog_listBoxSetTopRow(listBox, 0);
        }
        break;
    }
    // Nothing is freed on destroy: the list belongs to substDialog_getListModel and is attached
    // again by the next create message.
    case DITEM_MESSAGE_DESTROY:
    case DITEM_MESSAGE_SYNCHRONIZE:
        break;
    case DITEM_MESSAGE_BUTTON:
    {
        const ButtonEvent& b = message->u.button;
        int                row = -1, col = -1;
        ListModel*         model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
        // Acts on a single click on an existing row; clicks in the empty space below the last row
        // are ignored.
        if (b.buttonTrans == BUTTONTRANS_CLICK && b.clicked == 1 && model &&
            mdlDialog_listBoxGetCellAtPoint(&row, &col, listBox, &b.pt) == SUCCESS && row >= 0 &&
            row < mdlListModel_getRowCount(model))
        {
            // The click flips the field, not the cell. substDialog_update then carries it into the
            // selected row with its icon: iEnabled 1 becomes 0, and the cell gets "0" and the
            // disabled icon.
            if (col == COL_Enabled)
                f.iEnabled = f.iEnabled ? 0 : 1;
            else if (col == COL_Case)
                f.iTextCaseSensitive = f.iTextCaseSensitive ? 0 : 1;
            substDialog_update();
        }
        break;
    }
    case DITEM_MESSAGE_INIT:
        substDialog_update();
        break;
    case DITEM_MESSAGE_STATECHANGED:
    {
        if (!message->u.stateChanged.reallyChanged)
            break;
        const std::vector<int> rows = selectedRows(listBox);
        ListModel*             model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
        // With several rows selected the fields show the first one. Loading comes before the
        // update, so that a newly selected row is written back with its own values.
        if (!rows.empty() && model)
            loadFields(model, rows.front());
        substDialog_update();
        break;
    }
    default:
        message->msgUnderstood = false;
        // Leaves at once, so a message that is not handled does not refresh the items below.
        return;
    }
    if (message->db)
        mdlDialog_itemsSynch(message->db);
}

void substDialogHooks_items(DialogItemMessage* message)
{
    message->msgUnderstood = false;
    // A state message without a real change is ignored, so redrawing or synching the items does
    // not write the row again.
    const bool changed =
        message->messageType == DITEM_MESSAGE_STATECHANGED && message->u.stateChanged.reallyChanged;
    if (!changed && message->messageType != DITEM_MESSAGE_INIT)
        return;
    message->msgUnderstood = true;
    // The hints depend on the wildcard level alone. They are built when that item is initialized
    // and again after each change of it.
    if (message->dialogItemP && message->dialogItemP->id == SUBSTDIALOG_ITEM_Wildcards)
        hintsFor(message->db);
    // On init the user has edited nothing, so only a real change is carried into the list.
    if (changed)
        substDialog_update();
    if (message->db)
        mdlDialog_itemsSynch(message->db);
}

/* ---- resources ---- */

namespace subst {

// Joined with a member name it forms the string that binds an item to its setting, as in
// "iEnabled". The compiler does not check these strings, so a member renamed in the settings has
// to be renamed in kItems as well.
#define SUBST_FIELDS "gSettings.dialog.batchProcess.commands.substitutions."

// The position in this array is the value stored in iWildcards and in the file, 0 for "None" to 5
// for POSIX. Reordering it would change the meaning of saved substitutions. The null entry marks
// the end.
const MSWChar* const kWildcardLevels[] = {L"None", L"Simple (? and *)", L"Sets ([A-Z])", L"Extended (| and [A,B])",
                                          L"Perl regular expression", L"POSIX regular expression", nullptr};

const DialogItemRsc kItems[] = {
    {RTYPE_ListBox, SUBSTDIALOG_ITEM_List, {6, 6, 468, 170}, nullptr, nullptr, SUBSTDIALOG_HOOK_ListBox, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, SUBSTDIALOG_ITEM_Insert, {12, 216, 90, 14}, L"Insert", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, SUBSTDIALOG_ITEM_Delete, {378, 216, 90, 14}, L"Delete", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, SUBSTDIALOG_ITEM_Enabled, {12, 252, 120, 12}, L"Enabled", SUBST_FIELDS "iEnabled",
     SUBSTDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, SUBSTDIALOG_ITEM_CaseSens, {180, 252, 120, 12}, L"Case-Sensitive",
     SUBST_FIELDS "iTextCaseSensitive", SUBSTDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_Text, SUBSTDIALOG_ITEM_Search, {108, 276, 330, 12}, L"Search For:", SUBST_FIELDS "cSearchTextA",
     SUBSTDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_Text, SUBSTDIALOG_ITEM_Replace, {108, 300, 330, 12}, L"Replace With:", SUBST_FIELDS "cReplaceTextA",
     SUBSTDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, SUBSTDIALOG_ITEM_Wildcards, {108, 324, 270, 12}, L"Wildcards:", SUBST_FIELDS "iWildcards",
     SUBSTDIALOG_HOOK_Items, 0, 0, kWildcardLevels, 0},
    {RTYPE_PushButton, SUBSTDIALOG_ITEM_File, {396, 321, 72, 14}, L"File...", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, SUBSTDIALOG_ITEM_Hints, {12, 360, 456, 100}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};
// The starting size of 480 by 480 matches both DEFAULT_SIZE and the item positions above. The item
// count is computed, so a new item in kItems needs no change here.
const DialogBoxRsc kDialog = {SUBSTDIALOG_ID, L"Substitutions", SUBSTDIALOG_HOOK_Dialog, 0, {0, 0, 480, 480}, kItems,
                              int(sizeof kItems / sizeof kItems[0])};
// The entry holds the address of kDialog, which therefore has to be a static object that outlives
// any use of the table.
const MdlResourceEntry kEntries[] = {
    {RTYPE_DialogBox, SUBSTDIALOG_ID, &kDialog, sizeof(DialogBoxRsc)},
};

} // namespace subst

const MdlResourceEntry* const substDialog_resources = subst::kEntries;
// Follows the table's length by itself when an entry is added.
const int substDialog_resourceCount = int(sizeof subst::kEntries / sizeof subst::kEntries[0]);
