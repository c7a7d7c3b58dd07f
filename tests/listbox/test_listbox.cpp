/* List boxes over string lists and list models: selections as lists, enabled rows,
   copies, display and text files. */
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingListBox.h"
#include "mdl.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "qxListBox.h"
#include "qxStringDynamic.h"
#include "qxTextFile.h"
#include "common/tempFolder.h"

namespace {

// Drives the list-box helpers on two boxes of one dialog and checks the selections, copies,
// enabled flags and files they produce. The fixture opens the dialog before a test; showStrings
// and showModel then fill a box and remember the list or model, which TearDown destroys once the
// dialog is closed. Cells carry info fields computed from their position, so a number alone tells
// which member or cell came back. Several tests loop over kind 0 and 1 to hold string lists and
// list models to the same expectations. The state is read back by selection as delimited text and
// by selectedRows as row numbers.
typedef std::basic_string<TChar> TString;

/* Item 1: 4 rows high; item 2: a second box for copies. */
const DialogItemRsc kItems[] = {
    {RTYPE_ListBox, 1, {5, 5, 120, 4 * HOST_LIST_ROW_HEIGHT}, L"Rows", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, 2, {5, 60, 120, 4 * HOST_LIST_ROW_HEIGHT}, L"Other", nullptr, 0, 0, 0, nullptr, 0}};
// The id 320 is repeated in kEntries and in the mdlDialog_open call of SetUp; the three must agree
// or the dialog is not found.
const DialogBoxRsc kDialog = {320, L"Boxes", 0, 0, {0, 0, 200, 200}, kItems, 2};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, 320, &kDialog, sizeof kDialog}};
const MdlResourceTable kResources = {kEntries, 1};

// Owns what the boxes show: a test may fill a box several times, and the earlier lists and models
// stay alive until TearDown.
class ListBox : public ::testing::Test
{
protected:
    // The application must be attached first, because its resource table holds the dialog that is
    // opened next. A null dialog ends SetUp at the assertion, before the item lookups use it.
    void SetUp() override
    {
        app = hostTesting::attachApplication(L"LISTBOXTEST", &kResources);
        db = mdlDialog_open(0, 320);
        ASSERT_NE(nullptr, db);
        // The lookup result is dereferenced unchecked, so the type and id given here have to exist
        // in kItems.
        box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 1, 0)->rawItemP;
        other = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 2, 0)->rawItemP;
    }
    // The order matters: the boxes were given pointers to the lists and models, so the window
    // closes before those are destroyed, and the application goes last.
    void TearDown() override
    {
        mdlWindow_close(db, 0);
        for (StringListP l : lists)
            mdlStringList_destroy(l);
        for (ListModel* m : models)
            mdlListModel_destroy(m, true);
        hostTesting::unloadApplication(app, 0);
    }
    /* A string list of rows of members, shown by the item; info field 0 = member index,
       field 1 = its negation. */
    StringListP showStrings(RawItemHdr* item, int columns, const std::vector<const wchar_t*>& members)
    {
        // Created empty with two info fields per member, matching the two-element array that is
        // stored with each text below.
        StringListP l = mdlStringList_create(0, 2);
        for (const wchar_t* m : members)
        {
            long at = 0;
            // Position -1 appends one member, and at receives its index, which then feeds the info
            // fields: the sixth member gets 5 and -5.
            mdlStringList_insertMember(&at, l, -1, 1);
            InfoField info[2] = {at, -at};
            mdlStringList_setMember(l, at, m, info);
        }
        // Remembered before it is shown, so TearDown destroys the list even if the box refuses it.
        lists.push_back(l);
        // Members fill the box row by row: with two columns, member 3 is row 1, column 1.
        EXPECT_EQ(SUCCESS, mdlDialog_listBoxSetStrListP(item, l, columns));
        return l;
    }
    /* A list model of string cells (display text too); info field 0 = row * 10 + column. */
    ListModel* showModel(RawItemHdr* item, int columns, const std::vector<const wchar_t*>& cells)
    {
        ListModel* m = mdlListModel_create(columns);
        // Takes one full row of cells per pass; cells left over at the end that do not fill a row
        // are dropped. Five cells in two columns would give two rows.
        for (size_t i = 0; i + columns <= cells.size(); i += columns)
        {
            ListRow* row = mdlListRow_create(m);
            for (int c = 0; c < columns; ++c)
            {
                ListCell* cell = mdlListRow_getCellAtIndex(row, c);
                mdlListCell_setStringValue(cell, cells[i + c], true);
                // The integer division turns the cell index into a row: with two columns, i = 6
                // and c = 1 give 6 / 2 * 10 + 1 = 31, the mark of row 3, column 1.
                mdlListCell_setInfoFieldInt64(cell, 0, Int64(i / columns * 10 + c));
            }
            mdlListModel_addRow(m, row);
        }
        models.push_back(m);
        EXPECT_EQ(SUCCESS, mdlDialog_listBoxSetListModelP(item, m, columns));
        return m;
    }
    // Reads the selection of box, not of other. The offset counts from a selected cell, 0 being
    // the cell itself, while -1 asks for whole rows. The call's result is handed out through
    // status when the caller wants it.
    TString selection(int columnOffset, bool collapse, int* status = nullptr)
    {
        TChar* out = nullptr;
        int st = qxListBox_getSelectionAsListExt(&out, box, columnOffset, nullptr, TEXT("\""), collapse);
        if (status)
            *status = st;
        // A null result becomes "(null)", which keeps it apart from an empty list. The text is
        // copied here because the dynamic string is freed on the next step.
        TString s = out ? out : TEXT("(null)");
        qxStringDynamic_free(&out);
        return s;
    }
    // Walks the selected cells and reports each run of cells in one row as a single entry, so a
    // row with two selected cells counts once. This relies on the cells arriving row by row.
    std::vector<int> selectedRows(RawItemHdr* item)
    {
        std::vector<int> rows;
        bool found = false;
        // These variables are both result and resume position: row -1 starts the walk, and the
        // loop passes them back as the call left them.
        int row = -1, col = 0;
        while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, item) == SUCCESS && found)
            if (rows.empty() || rows.back() != row)
                rows.push_back(row);
        return rows;
    }
    MdlDescP app = nullptr;
    MSDialog* db = nullptr;
    RawItemHdr* box = nullptr;
    RawItemHdr* other = nullptr;
    // Tests also add the lists that the copy functions return, so that TearDown destroys those
    // too.
    std::vector<StringListP> lists;
    std::vector<ListModel*> models;
};

// The pointers refer to string literals, so they stay valid after the vector itself is gone.
std::vector<const wchar_t*> tenNumbers()
{
    return {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
}

TEST_F(ListBox, CollapseAndKeywordsCoverEveryRowOfStringListsAndModels)
{
    // one column of a string list and two columns of a list model, 10 rows each
    std::vector<const wchar_t*> pairs;
    // Builds the rows (0, x) to (9, x): twenty cells, which showModel turns into ten rows of two.
    for (const wchar_t* n : tenNumbers())
    {
        pairs.push_back(n);
        pairs.push_back(L"x");
    }
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind ? "model" : "strings");
        if (kind)
            showModel(box, 2, pairs);
        else
            showStrings(box, 1, tenNumbers());
        EXPECT_EQ(10, qxListBox_getNumRows(box));
        EXPECT_EQ(TEXT("<NONE>"), selection(0, true));
        EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsListExt(TEXT("<ALL>"), box, -1, nullptr, nullptr, TEXT(","),
                                                           nullptr, true));
        // Counts rows and not cells, so the same 10 holds for the one-column string list and the
        // two-column model.
        EXPECT_EQ(10, int(selectedRows(box).size()));
        EXPECT_EQ(TEXT("<ALL>"), selection(0, true));
        EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsListExt(TEXT("<NONE>"), box, -1, nullptr, nullptr, TEXT(","),
                                                           nullptr, true));
        EXPECT_EQ(0, qxListBox_getNumSelections(box));
        // without keywords "<ALL>" is a text that names no row
        EXPECT_EQ(QX_ERROR, qxListBox_setSelectionAsList(TEXT("<ALL>"), box, 0, TEXT(",")));
        // as many selected cells as rows, but only half the rows: not "<ALL>"
        if (kind)
        {
            // Rows 0 to 4 in columns 0 and 1 make 5 * 2 = 10 selected cells, the same number as
            // the rows in the box. A collapse that compared cells with rows would wrongly answer
            // with the keyword.
            mdlDialog_listBoxSelectCells(box, 0, 4, 0, 1, true, false);
            EXPECT_EQ(10, qxListBox_getNumSelections(box));
            EXPECT_EQ(TEXT("0,x,1,x,2,x,3,x,4,x"), selection(-1, true));
            EXPECT_EQ(TEXT("0,x,1,x,2,x,3,x,4,x"), selection(0, true));
        }
    }
}

/* A stored selection selects the same rows again: cells are matched as whole texts, so "3"
   is not "03", a long name is not cut, and a repeated text names as many rows. */
TEST_F(ListBox, AStoredSelectionSelectsTheSameRows)
{
    // Kept in a named variable because the cases below hold pointers into it.
    const std::wstring longName = L"ROAD " + std::wstring(69, L'N');   // 74 characters
    // A column of -1 means whole rows. The rows listed are selected at first and expected again
    // once the stored text has been applied.
    struct Case
    {
        const char*                 name;
        int                         columns, column;
        std::vector<const wchar_t*> cells;
        std::vector<int>            rows;
    } cases[] = {
        {"numbers as texts", 1, 0, {L"3", L"03", L"4", L"3.0"}, {1, 2}},
        {"the number alone", 1, 0, {L"03", L"3", L"4"}, {1}},
        {"a long name, whole rows", 2, -1, {L"x", L"1", longName.c_str(), L"2", longName.c_str(), L"3"}, {2}},
        {"a repeated text", 1, 0, {L"A", L"B", L"A", L"A"}, {0, 2}},
    };
    for (const Case& c : cases)
        for (int kind = c.column < 0 ? 1 : 0; kind < 2; ++kind)   // whole rows are written for models
        {
            SCOPED_TRACE(std::string(c.name) + (kind ? ": model" : ": strings"));
            if (kind)
                showModel(box, c.columns, c.cells);
            else
                showStrings(box, c.columns, c.cells);
            qxListBox_selectNone(box);
            for (int row : c.rows)
                mdlDialog_listBoxSelectCells(box, row, row, 0, c.columns - 1, true, false);
            // The getter takes an offset and not a column: 0 reads the selected cell itself, which
            // here lies in column 0, and -1 reads whole rows.
            TString stored = selection(c.column < 0 ? -1 : 0, false);
            // Cleared so that the rows found afterwards can come from the stored text alone.
            qxListBox_selectNone(box);
            EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsListExt(stored.c_str(), box, c.column, TEXT(" "), TEXT(" "),
                                                               TEXT(","), TEXT("\""), false));
            // In the repeated case the stored text holds A twice and has to select rows 0 and 2,
            // leaving the third A in row 3 alone. In the long-name case rows 1 and 2 share the
            // name, and the second column decides for row 2.
            EXPECT_EQ(c.rows, selectedRows(box)) << testing::PrintToString(stored);
        }
}

// Items are taken in groups as wide as a row, and a group must match one row in both columns. Row
// 0 is (A, y) and row 1 is (B, x), so a search that settled for a partial match would stop there
// and miss rows 2 and 3.
TEST_F(ListBox, WholeRowsAreFoundColumnByColumn)
{
    // (A, x) and (B, y) each appear only after a row matching one of their columns
    const std::vector<const wchar_t*> cells = {L"A", L"y", L"B", L"x", L"A", L"x", L"B", L"y", L"C", L"x"};
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind ? "model" : "strings");
        if (kind)
            showModel(box, 2, cells);
        else
            showStrings(box, 2, cells);
        EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsList(TEXT("A,x,B,y"), box, -1, TEXT(",")));
        EXPECT_EQ((std::vector<int>{2, 3}), selectedRows(box));
        EXPECT_EQ(4, qxListBox_getNumSelections(box));   // both cells of each row
        EXPECT_EQ(TEXT("A,x,B,y"), selection(0, false));
        qxListBox_selectNone(box);
        // a group naming no row selects nothing; a short last group is ignored
        EXPECT_EQ(QX_ERROR, qxListBox_setSelectionAsList(TEXT("C,y,A"), box, -1, TEXT(",")));
        // Row 4 is (C, x), so the pair (C, y) names nothing, and the single A left over is half a
        // pair.
        EXPECT_TRUE(selectedRows(box).empty());
        // trimmed and quoted items, one column
        EXPECT_EQ(SUCCESS, qxListBox_setSelectionAsListExt(TEXT(" 'C' ; B"), box, 0, TEXT(" "), TEXT(" "), TEXT(";"),
                                                           TEXT("'"), false));
        // C is row 4 and the first B is row 1; the rows come back in box order, not in the order
        // of the list.
        EXPECT_EQ((std::vector<int>{1, 4}), selectedRows(box));
        // Naming a column selects the cell of that column and leaves the rest of the row
        // unselected.
        EXPECT_FALSE(mdlDialog_listBoxCellIsSelected(box, 1, 1));
        qxListBox_selectNone(box);
    }
    // Two rows of 17 columns: the list below has one item where a whole row needs 17, and the call
    // has to report an error.
    std::vector<const wchar_t*> wide(17 * 2, L"z");
    showStrings(box, 17, wide);
    EXPECT_EQ(QX_ERROR, qxListBox_setSelectionAsList(TEXT("z"), box, -1, TEXT(",")));
}

/* The fixed list never writes past its size, and a cut list ends after a whole member. */
TEST_F(ListBox, FixedSelectionListStaysInsideItsBuffer)
{
    showStrings(box, 1, {L"alpha", L"beta", L"gamma", L"delta"});
    TChar out[64];
    EXPECT_EQ(QX_ERROR, qxListBox_getSelectionAsList(out, 64, box));   // nothing selected
    qxListBox_selectAll(box);
    // The first letter of the list is expected in upper case although the member is "alpha"; the
    // later members keep theirs. The text is 25 characters long, so it needs a size of 26.
    const TString full = TEXT("Alpha, beta, gamma, delta");
    // A list that does not fit is cut back at its last comma, so the last member that did fit goes
    // as well. Size 25 has room for "Alpha, beta, gamma" but not for delta, and ends as "Alpha,
    // beta..."; size 18 stops before gamma and ends as "Alpha...".
    struct Case { size_t size; const TChar* expected; } cases[] = {
        {64, TEXT("Alpha, beta, gamma, delta")},
        {26, TEXT("Alpha, beta, gamma, delta")},   // exactly fits with its terminator
        {25, TEXT("Alpha, beta...")},              // "delta" would reach the size
        {19, TEXT("Alpha, beta...")},
        {18, TEXT("Alpha...")},                    // "gamma" would reach the size
        {7, TEXT("Alpha")},                        // no comma to cut at: the lone member stays
        {5, TEXT("")},                             // not even the first member fits
    };
    for (const Case& c : cases)
    {
        // The filler removes the text of the case before, so a result that was not written cannot
        // pass for a good one.
        std::fill(std::begin(out), std::end(out), TChar('#'));
        // A cut list still returns 0, even the empty one for size 5.
        EXPECT_EQ(0, qxListBox_getSelectionAsList(out, c.size, box)) << c.size;
        EXPECT_EQ(TString(c.expected), TString(out)) << c.size;
    }
    // every size: the text and its terminator inside the size, the characters after untouched
    for (size_t size = 1; size < 40; ++size)
    {
        std::fill(std::begin(out), std::end(out), TChar('#'));
        qxListBox_getSelectionAsList(out, size, box);
        size_t length = std::char_traits<TChar>::length(out);
        ASSERT_LT(length, size);
        for (size_t i = size; i < 64; ++i)
            ASSERT_EQ(TChar('#'), out[i]) << size;
        TString s(out);
        // The full text holds no "...", so this ending shows that the list was cut; it is removed
        // before the comparison.
        bool cut = s.size() >= 3 && s.compare(s.size() - 3, 3, TEXT("...")) == 0;
        TString kept = cut ? s.substr(0, s.size() - 3) : s;
        // Position 0 means that the kept text is a prefix of the full list. An empty text passes
        // too, as it should for the smallest sizes.
        EXPECT_EQ(0u, full.find(kept)) << size;
    }
    // list models are not read
    showModel(box, 1, {L"a"});
    // With the row selected, the error that follows cannot come from an empty selection. The
    // buffer must then hold an empty text, not the one left from the loop.
    qxListBox_selectAll(box);
    EXPECT_EQ(QX_ERROR, qxListBox_getSelectionAsList(out, 64, box));
    EXPECT_EQ(TString(), TString(out));
    EXPECT_EQ(QX_ERROR, qxListBox_getSelectionAsList(nullptr, 64, box));
    EXPECT_EQ(QX_ERROR, qxListBox_getSelectionAsList(out, 64, nullptr));
}

TEST_F(ListBox, DelimitedListsQuoteFieldsAndReadWholeModelRows)
{
    showModel(box, 2, {L"a,b", L"1", L"c", L"2", L"d", L"3"});
    mdlDialog_listBoxSelectCells(box, 0, 0, 0, 1, true, false);
    // Selects just the second cell of row 2. Whole-row reading still returns "d" from its first
    // column, whereas offset 0 returns the selected "3" alone.
    mdlDialog_listBoxSelectCells(box, 2, 2, 1, 1, true, false);
    EXPECT_EQ(TEXT("\"a,b\",1,d,3"), selection(-1, false));
    EXPECT_EQ(TEXT("\"a,b\",1,3"), selection(0, false));
    // an offset past the row's cells reads nothing
    int status = 0;
    // From cell (0, 0) one step right is "1". The other two selected cells lie in the last column,
    // so the step leaves the row: the text keeps what was read, and the status reports the error.
    EXPECT_EQ(TEXT("1"), selection(1, false, &status));
    EXPECT_EQ(QX_ERROR, status);
    TChar* out = reinterpret_cast<TChar*>(1);
    EXPECT_EQ(QX_ERROR, qxListBox_getSelectionAsListExt(&out, nullptr, 0, nullptr, nullptr, true));
}

TEST_F(ListBox, SelectionDisplayEditedCellAndColumnWidths)
{
    ListModel* m = showModel(box, 2, {L"one", L"first", L"two", L"second", L"three", L"3rd", L"four", L"4th",
                                      L"five", L"5th", L"six", L"6th"});
    // The false leaves the display text at "4th", so the string value and the display text of this
    // cell differ and the test can tell which one is read.
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 3), 1), L"value", false);
    wchar_t* text = nullptr;
    long long info[10];
    EXPECT_EQ(-1, qxListBox_getSelection(db, 1, &text, info, 10));
    long first = 0, last = 0, selected = 0;
    EXPECT_EQ(0, qxListBox_getDisplay(&first, &last, &selected, box));
    EXPECT_EQ(0, first);
    EXPECT_EQ(3, last);   // four rows high
    EXPECT_EQ(-1, selected);

    mdlDialog_listBoxSelectCells(box, 3, 4, 1, 1, true, false);
    // The -7 marks fields that the call did not write.
    std::fill(std::begin(info), std::end(info), -7);
    EXPECT_EQ(3, qxListBox_getSelection(db, 1, &text, info, 10));
    EXPECT_STREQ(L"value", text);   // the string value before the display text
    // The first selected cell is row 3, column 1, hence 3 * 10 + 1.
    EXPECT_EQ(31, info[0]);
    EXPECT_EQ(-7, info[LISTCELL_NUM_INFOFIELDS]);   // a cell has no more fields
    EXPECT_EQ(0, qxListBox_getDisplay(&first, &last, &selected, box));
    EXPECT_EQ(3, selected);
    EXPECT_EQ(2, qxListBox_getNumSelections(box));
    // Six rows with row 4 on top leave rows 4 and 5 in view, so the last row is bounded by the
    // data and not by the height of the box.
    mdlDialog_listBoxSetTopRow(box, 4);
    EXPECT_EQ(0, qxListBox_getDisplay(&first, &last, &selected, box));
    EXPECT_EQ(4, first);
    EXPECT_EQ(5, last);
    EXPECT_EQ(QX_ERROR, qxListBox_getDisplay(&first, nullptr, &selected, box));

    EXPECT_EQ(nullptr, qxListBox_getEditedCell(db, 1));
    ASSERT_EQ(SUCCESS, hostTesting::listBoxEditCell(box, 2, 1));
    EXPECT_EQ(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 2), 1), qxListBox_getEditedCell(db, 1));
    EXPECT_EQ(nullptr, qxListBox_getEditedCell(db, 9));

    EXPECT_EQ(6, qxListBox_getMaxColLength(box, 1));   // "second": display texts
    EXPECT_EQ(5, qxListBox_getMaxColLength(box, 0));
    EXPECT_EQ(0, qxListBox_getMaxColLength(box, 2));
    EXPECT_EQ(QX_ERROR, qxListBox_getMaxColLength(nullptr, 0));

    // a string list: the member and its info fields, as many as asked
    showStrings(box, 2, {L"k0", L"v0", L"k1", L"long value"});
    mdlDialog_listBoxSelectCells(box, 1, 1, 1, 1, true, false);
    std::fill(std::begin(info), std::end(info), -7);
    // One field is asked for: the member index 1 * 2 + 1 = 3 arrives in the first place, and the
    // second keeps its -7.
    EXPECT_EQ(1, qxListBox_getSelection(db, 1, &text, info, 1));
    EXPECT_STREQ(L"long value", text);
    EXPECT_EQ(3, info[0]);
    EXPECT_EQ(-7, info[1]);
    EXPECT_EQ(10, qxListBox_getMaxColLength(box, 1));
    EXPECT_EQ(2, qxListBox_getNumRows(box));
    EXPECT_EQ(0, qxListBox_getNumRows(nullptr));
    EXPECT_EQ(0, qxListBox_getNumSelections(nullptr));
}

TEST_F(ListBox, InvertFlipsRowsByTheirFirstCell)
{
    showStrings(box, 2, {L"a", L"1", L"b", L"2", L"c", L"3"});
    mdlDialog_listBoxSelectCells(box, 0, 0, 0, 0, true, false);
    mdlDialog_listBoxSelectCells(box, 1, 1, 1, 1, true, false);   // row 1: only its second cell
    // Row 0 has its first cell selected and is cleared. Rows 1 and 2 do not, so they become
    // selected in full, which makes 2 * 2 = 4 cells; the lone second cell of row 1 does not count.
    EXPECT_EQ(0, qxListBox_selectInvert(box));
    EXPECT_EQ((std::vector<int>{1, 2}), selectedRows(box));
    EXPECT_EQ(4, qxListBox_getNumSelections(box));
    showStrings(box, 1, {});
    EXPECT_EQ(QX_ERROR, qxListBox_selectInvert(box));
}

// Callback for the column copy: a non-zero return drops the member, and 0 keeps it with the
// changes made here. In a two-column list, column 0 has the indexes 0, 2, 4 and 6, so the
// remainder test drops rows 1 and 3. The counter also runs for dropped members.
int dropOddAndMark(TChar* text, InfoField* info, int numInfo, long index, void* userData)
{
    ++*static_cast<int*>(userData);
    if (index % 4 == 2)
        return 1;
    size_t n = std::char_traits<TChar>::length(text);
    // The mark replaces the terminator, so a new one has to follow, and the buffer needs room for
    // one more character.
    text[n] = TChar('!');
    text[n + 1] = 0;
    if (numInfo > 1)
        info[1] = 100 + index;
    return 0;
}

TEST_F(ListBox, ColumnsAndSelectionsCopyWithTheirInfoFields)
{
    showStrings(box, 2, {L"a", L"1", L"b", L"2", L"c", L"3", L"d", L"4"});
    StringListP column = qxListBox_copyColumn(db, 1, 1);
    ASSERT_NE(nullptr, column);
    // The returned list is the caller's to destroy, which is left to TearDown.
    lists.push_back(column);
    ASSERT_EQ(4, mdlStringList_size(column));
    ASSERT_EQ(2, mdlStringList_numInfoFields(column));
    MSWChar* text = nullptr;
    InfoField* info = nullptr;
    // Member 2 of the copy is row 2 of the box, whose column 1 was member 2 * 2 + 1 = 5 of the
    // source; the info fields still say so.
    mdlStringList_getMember(&text, &info, column, 2);
    EXPECT_STREQ(L"3", text);
    EXPECT_EQ(5, info[0]);
    EXPECT_EQ(-5, info[1]);

    int calls = 0;
    StringListP filtered = qxListBox_copyColumnExt(db, 1, 0, dropOddAndMark, &calls);
    ASSERT_NE(nullptr, filtered);
    lists.push_back(filtered);
    EXPECT_EQ(4, calls);
    ASSERT_EQ(2, mdlStringList_size(filtered));   // members 0 and 4 kept, 2 and 6 dropped
    mdlStringList_getMember(&text, &info, filtered, 1);
    EXPECT_STREQ(L"c!", text);
    // The first field is still the source index 4, while the second was -4 until the callback put
    // 100 + 4 there.
    EXPECT_EQ(4, info[0]);
    EXPECT_EQ(104, info[1]);
    EXPECT_EQ(nullptr, qxListBox_copyColumn(db, 2, 0));   // the other box shows nothing
    EXPECT_EQ(nullptr, qxListBox_copyColumn(nullptr, 1, 0));

    // selections replace what out held; fields beyond out's own count are left out
    StringListP out = mdlStringList_create(3, 1);
    // The target starts with three members and one info field; afterwards its size must be 2, not
    // 5.
    lists.push_back(out);
    mdlDialog_listBoxSelectCells(box, 1, 1, 1, 1, true, false);
    mdlDialog_listBoxSelectCells(box, 3, 3, 0, 0, true, false);
    EXPECT_EQ(0, qxListBox_copySelections(box, out));
    ASSERT_EQ(2, mdlStringList_size(out));
    mdlStringList_getMember(&text, &info, out, 0);
    EXPECT_STREQ(L"2", text);
    EXPECT_EQ(3, info[0]);
    mdlStringList_getMember(&text, &info, out, 1);
    EXPECT_STREQ(L"d", text);
    EXPECT_EQ(QX_ERROR, qxListBox_copySelections(box, nullptr));
    showModel(box, 1, {L"m"});
    EXPECT_EQ(QX_ERROR, qxListBox_copySelections(box, out));
}

TEST_F(ListBox, RowsNamedInAListAreEnabledWithoutRedrawing)
{
    ListModel* m = showModel(box, 2, {L"10", L"ten", L"20", L"twenty", L"30", L"thirty"});
    for (int r = 0; r < 3; ++r)   // numbers held as long values, matched as numbers
        mdlListCell_setLongValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, r), 0), (r + 1) * 10);
    int redraws = hostTesting::listBoxRedraws(box);
    // 30 is row 2 and 10 is row 0. The 99 matches nothing, but one match is enough for success; a
    // list with no match at all is an error.
    EXPECT_EQ(SUCCESS, qxListBox_setEnabledRowByList(box, TEXT("30;10;99"), TEXT(";"), 0, false));
    // The match was made in column 0, yet the cell in column 1 is disabled as well: the whole row
    // changes.
    EXPECT_FALSE(mdlDialog_listBoxCellIsEnabled(box, 0, 1));
    EXPECT_TRUE(mdlDialog_listBoxCellIsEnabled(box, 1, 0));
    EXPECT_FALSE(mdlDialog_listBoxCellIsEnabled(box, 2, 0));
    EXPECT_EQ(redraws, hostTesting::listBoxRedraws(box));
    EXPECT_EQ(QX_ERROR, qxListBox_setEnabledRowByList(box, TEXT("99"), TEXT(";"), 0, true));
    EXPECT_EQ(SUCCESS, qxListBox_setEnabledRowByList(box, TEXT("ten"), TEXT(";"), 1, true));
    EXPECT_TRUE(mdlDialog_listBoxCellIsEnabled(box, 0, 0));

    showStrings(box, 2, {L"a", L"x", L"b", L"y"});
    EXPECT_EQ(SUCCESS, qxListBox_setEnabledRowByList(box, TEXT("y,q"), TEXT(","), 1, false));
    EXPECT_TRUE(mdlDialog_listBoxCellIsEnabled(box, 0, 0));
    EXPECT_FALSE(mdlDialog_listBoxCellIsEnabled(box, 1, 0));
    EXPECT_FALSE(mdlDialog_listBoxCellIsEnabled(box, 1, 1));
    EXPECT_EQ(QX_ERROR, qxListBox_setEnabledRowByList(nullptr, TEXT("a"), TEXT(","), 0, false));
}

TEST_F(ListBox, TextFilesRoundTripAndShowTheTopRow)
{
    qmtest::TempFolder    dir;
    const TString path = (dir / "rows.txt").string<TChar>();
    showStrings(box, 2, {L"one", L"a,b", L"#two", L"c"});
    QXTextFile f{};
    ASSERT_EQ(0, qxTextFile_open(&f, path.c_str(), QXTEXTFILE_WRITE));
    EXPECT_EQ(0, qxListBox_exportStringListToTextFile(&f, box, TEXT(","), nullptr));
    qxTextFile_close(&f);
    // Binary mode keeps the line ends as they are on disk, so the CR LF pairs can be compared.
    std::ifstream in(dir / "rows.txt", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("one,\"a,b\"\r\n\"#two\",c\r\n", written);

    // into a list model and into a string list: the same rows, the box scrolled to row 0
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind ? "model" : "strings");
        if (kind)
            showModel(other, 2, {L"old", L"row", L"r1", L"", L"r2", L"", L"r3", L"", L"r4", L""});
        else
            showStrings(other, 2, {L"old", L"row", L"r1", L"", L"r2", L"", L"r3", L"", L"r4", L""});
        // Scrolled down first, so that ending at row 0 shows that the import moved the box.
        mdlDialog_listBoxSetTopRow(other, 4);
        int redraws = hostTesting::listBoxRedraws(other);
        ASSERT_EQ(0, qxTextFile_open(&f, path.c_str(), QXTEXTFILE_READ));
        EXPECT_EQ(0, qxListBox_importFromTextFile(&f, other, TEXT(","), nullptr, true));
        qxTextFile_close(&f);
        // The five old rows stay and the two read from the file follow them as rows 5 and 6.
        EXPECT_EQ(7, qxListBox_getNumRows(other));
        EXPECT_GT(hostTesting::listBoxRedraws(other), redraws);
        long first = -1, last = -1, selected = 0;
        EXPECT_EQ(0, qxListBox_getDisplay(&first, &last, &selected, other));
        EXPECT_EQ(0, first);
        mdlDialog_listBoxSelectCells(other, 5, 6, 0, 1, true, false);
        TChar* out = nullptr;
        EXPECT_EQ(0, qxListBox_getSelectionAsListExt(&out, other, 0, TEXT("|"), TEXT("\""), false));
        // With "|" as the separator, neither the comma nor the leading # calls for quotes.
        EXPECT_EQ(TString(TEXT("one|a,b|#two|c")), TString(out));
        qxStringDynamic_free(&out);
    }
    ASSERT_EQ(0, qxTextFile_open(&f, path.c_str(), QXTEXTFILE_WRITE));
    // The last pass of the loop left a list model in the box, so the model export works and the
    // string-list export is refused.
    EXPECT_EQ(0, qxListBox_exportListModelToTextFile(&f, other, TEXT(","), nullptr));
    EXPECT_EQ(QX_ERROR, qxListBox_exportStringListToTextFile(&f, other, TEXT(","), nullptr));
    qxTextFile_close(&f);
}

} // namespace
