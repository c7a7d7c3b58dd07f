// List models, list cells, list objects and the list-box text file.
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "mdl.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "qxFileSearch.h"
#include "qxListBox.h"
#include "qxListModel.h"
#include "qxListObject.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "common/hazardTexts.h"
#include "common/tempFolder.h"

namespace {


// Exercises list models with their rows and cells, the text files made from them, and the list
// boxes that show them. textModel builds a model from literals and cellText reads a cell back,
// with "(none)" for a missing display text, so most expectations are plain comparisons.
// ListsTextFiles sends models through files in a temporary folder, ListsBoxes stores the
// selections of one shown model as text and applies them again, and ListsFromFile adds named table
// entries to a design file before models are filled from it. Models are destroyed by the test that
// made them or, for the shown one, by its fixture.
ListModel* textModel(int columns, const std::vector<std::vector<const wchar_t*>>& rows)
{
    ListModel* m = mdlListModel_create(columns);
    for (const auto& cells : rows)
    {
        ListRow* row = mdlListRow_create(m);
        // A null entry is passed over, so that cell stays without text. A row may name fewer cells
        // than the model has columns, but not more.
        for (size_t c = 0; c < cells.size(); ++c)
            if (cells[c])
                mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, int(c)), cells[c], true);
        mdlListModel_addRow(m, row);
    }
    return m;
}

// Reads the display text, not the string value: a cell that was given a string value alone shows
// up as "(none)".
std::wstring cellText(ListModel* m, int row, int column)
{
    const wchar_t* t = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, row), column));
    return t ? t : L"(none)";
}

// Converts to the character type that the file functions take, whichever TChar is in this build.
std::basic_string<TChar> tpath(const std::filesystem::path& p)
{
    return p.string<TChar>();
}

// Binary mode preserves CR LF pairs for exact comparison. A file that cannot be opened also gives
// an empty string.
std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ListsJoin, AColumnJoinsWithQuotesOrReplacements)
{
    ListModel* m = textModel(1, {{L"A"}, {L"B,C"}, {L"D"}});
    // The middle cell "B,C" contains the separator. A quote character wraps that cell, a
    // replacement takes the place of the comma inside it, and with neither the comma passes
    // through, which makes three cells look like four.
    struct Case { const wchar_t* quote; const wchar_t* replacement; const wchar_t* expected; } cases[] = {
        {L"\"", nullptr, L"A,\"B,C\",D"},
        {nullptr, L";", L"A,B;C,D"},
        {nullptr, nullptr, L"A,B,C,D"},
    };
    for (const Case& c : cases)
    {
        wchar_t* out = nullptr;
        EXPECT_EQ(0, qxListModel_getColumnAsString(&out, m, 0, L",", c.quote, c.replacement));
        ASSERT_NE(nullptr, out);
        EXPECT_STREQ(c.expected, out);
        qxStringDynamic_freeW(&out);
    }
    // a cell without display text is skipped; a missing column ends the walk at once
    mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 1), 0), nullptr);
    wchar_t* out = nullptr;
    qxListModel_getColumnAsString(&out, m, 0, L",", L"\"", nullptr);
    // The skipped cell leaves no empty place behind: one comma stands between A and D, not two.
    EXPECT_STREQ(L"A,D", out);
    qxStringDynamic_freeW(&out);
    qxListModel_getColumnAsString(&out, m, 3, L",", nullptr, nullptr);
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(QX_ERROR, qxListModel_getColumnAsString(nullptr, m, 0, L",", nullptr, nullptr));
    mdlListModel_destroy(m, true);
}

TEST(ListsSort, ShortsSortBothWaysAndMissingTextsSortLast)
{
    ListModel* m = mdlListModel_create(2);
    // Column 0 gets values without texts and column 1 texts without values, so one comparison
    // function is tested on both of its paths.
    const Int16 values[] = {5, -2, 9, 0};
    const wchar_t* texts[] = {L"b", nullptr, L"a", L"c"};
    for (int i = 0; i < 4; ++i)
    {
        ListRow* row = mdlListRow_create(m);
        mdlListCell_setShortValue(mdlListRow_getCellAtIndex(row, 0), values[i]);
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 1), texts[i]);
        mdlListModel_addRow(m, row);
    }
    // Reads column 0 in the current row order, so calling it again after a sort shows the new
    // order. The sVal member may be read because the cells were filled with short values.
    auto shorts = [&] {
        std::vector<int> v;
        for (int r = 0; r < 4; ++r)
        {
            MSValueDescr d{};
            mdlListCell_getValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, r), 0), &d);
            v.push_back(d.value.sVal);
        }
        return v;
    };
    ASSERT_EQ(SUCCESS, mdlListModel_sortRows(m, qxListModel_sortByInternalValue, 0, true));
    EXPECT_EQ((std::vector<int>{-2, 0, 5, 9}), shorts());
    ASSERT_EQ(SUCCESS, mdlListModel_sortRows(m, qxListModel_sortByInternalValue, 0, false));
    EXPECT_EQ((std::vector<int>{9, 5, 0, -2}), shorts());
    // column 1 holds no values: display texts, the row without one last
    ASSERT_EQ(SUCCESS, mdlListModel_sortRows(m, qxListModel_sortByInternalValue, 1, true));
    // The texts were b, none, a and c; ascending they become a, b, c, and the row without a text
    // follows as row 3.
    EXPECT_EQ(L"a", cellText(m, 0, 1));
    EXPECT_EQ(L"c", cellText(m, 2, 1));
    EXPECT_EQ(L"(none)", cellText(m, 3, 1));

    // values of different formats are equal; doubles compare numerically
    ListModel* mixed = mdlListModel_create(1);
    // These two rows are made for the model but not added to it, so they are destroyed by
    // themselves further down.
    ListRow* a = mdlListRow_create(mixed);
    ListRow* b = mdlListRow_create(mixed);
    mdlListCell_setShortValue(mdlListRow_getCellAtIndex(a, 0), 1);
    mdlListCell_setDoubleValue(mdlListRow_getCellAtIndex(b, 0), 0.5);
    // The short 1 and the double 0.5 have different formats and compare as equal, whatever their
    // numbers are.
    EXPECT_EQ(0, qxListModel_sortByInternalValue(mixed, a, b, true, 0));
    // Now both cells are doubles and 0.25 < 0.5 gives -1; asking for descending order turns that
    // into 1.
    mdlListCell_setDoubleValue(mdlListRow_getCellAtIndex(a, 0), 0.25);
    EXPECT_EQ(-1, qxListModel_sortByInternalValue(mixed, a, b, true, 0));
    EXPECT_EQ(1, qxListModel_sortByInternalValue(mixed, a, b, false, 0));
    mdlListRow_destroy(a);
    mdlListRow_destroy(b);
    mdlListModel_destroy(mixed, true);
    mdlListModel_destroy(m, true);
}

// Both helpers use # as the comment mark and the double quote as the quote character, so what one
// writes the other can read.
class ListsTextFiles : public ::testing::Test
{
protected:
    // Exports a model and returns the raw bytes. A null separator selects the padded form when
    // widths are given and otherwise the form with a blank after each cell. The file is closed
    // before it is read back, so buffered output is on disk by then.
    std::string write(ListModel* m, const TChar* separator, int* widths)
    {
        QXTextFile f{};
        std::filesystem::path p = dir / "out.txt";
        EXPECT_EQ(0, qxTextFile_open(&f, tpath(p).c_str(), QXTEXTFILE_WRITE));
        EXPECT_EQ(0, qxListModel_exportToTextFileExt(&f, m, separator, widths, TEXT("#"), TEXT("\"")));
        qxTextFile_close(&f);
        return slurp(p);
    }
    // Puts the text into a file, imports it into a new model and hands that model to the caller,
    // who destroys it.
    ListModel* read(const std::string& text, int columns, const TChar* separator, int* widths, bool keepEmpty)
    {
        std::filesystem::path p = dir / "in.txt";
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before it is opened for reading.
        std::ofstream(p, std::ios::binary) << text;
        QXTextFile f{};
        EXPECT_EQ(0, qxTextFile_open(&f, tpath(p).c_str(), QXTEXTFILE_READ));
        ListModel* m = mdlListModel_create(columns);
        EXPECT_EQ(0, qxListModel_importFromTextFile(&f, m, columns, separator, TEXT("#"), widths, TEXT("\""), keepEmpty, true));
        qxTextFile_close(&f);
        return m;
    }
    qmtest::TempFolder    temp;   // one per test: ctest runs the tests of this program side by side
    // Initialised from temp, so it has to be declared after it.
    std::filesystem::path dir = temp.path();
};

TEST_F(ListsTextFiles, RowsAreWrittenSeparatedPaddedOrBlankEnded)
{
    ListModel* m = textModel(2, {{L"x", L"y"}, {L"p", L"q"}});
    EXPECT_EQ("x,y\r\np,q\r\n", write(m, TEXT(","), nullptr));
    // Cells are padded to their column width: x takes 4 characters and y takes 3, which gives "x
    // y  " with no separator between them.
    int widths[] = {4, 3};
    EXPECT_EQ("x   y  \r\np   q  \r\n", write(m, nullptr, widths));
    EXPECT_EQ("x y \r\np q \r\n", write(m, nullptr, nullptr));
    // One cell holds the comment mark and one the separator, so both need quotes. The null cell of
    // the second row is written as a single blank after the comma.
    ListModel* quoted = textModel(2, {{L"a#b", L"c,d"}, {L"e", nullptr}});
    EXPECT_EQ("\"a#b\",\"c,d\"\r\ne, \r\n", write(quoted, TEXT(","), nullptr));
    // width mode, written for people: a quoted cell is padded whole and a full column still
    // gets its blank
    EXPECT_EQ("\"a#b\" c,d \r\ne      \r\n", write(quoted, nullptr, widths));
    EXPECT_EQ(QX_ERROR, qxListModel_exportToTextFileExt(nullptr, m, TEXT(","), nullptr, TEXT("#"), nullptr));
    mdlListModel_destroy(quoted, true);
    mdlListModel_destroy(m, true);
}

TEST_F(ListsTextFiles, ReadingSkipsBlankAndCommentLinesAndKeepsEmptyRowsOnRequest)
{
    const std::string text = "  x , y \r\n\r\n# a comment\r\n,\r\n\"p,1\",q # tail\r\n";
    // The blank line and the comment line give no row in either case. The line with a lone comma
    // gives a row of empty cells, kept on request, which makes 3 rows instead of 2.
    struct Case { bool keepEmpty; int rows; } cases[] = {{false, 2}, {true, 3}};
    for (const Case& c : cases)
    {
        ListModel* m = read(text, 2, TEXT(","), nullptr, c.keepEmpty);
        ASSERT_EQ(c.rows, mdlListModel_getRowCount(m)) << c.keepEmpty;
        EXPECT_EQ(L"x", cellText(m, 0, 0));
        EXPECT_EQ(L"y", cellText(m, 0, 1));
        // The last row is counted from the end because the kept empty row moves it from 1 to 2.
        // Its quoted comma belongs to the cell, and the comment behind q is dropped.
        EXPECT_EQ(L"p,1", cellText(m, c.rows - 1, 0));
        EXPECT_EQ(L"q", cellText(m, c.rows - 1, 1));
        if (c.keepEmpty)
        {
            EXPECT_EQ(L"(none)", cellText(m, 1, 0));
        }
        mdlListModel_destroy(m, true);
    }
    // a column's width bounds its cell to width - 1 characters
    int widths[] = {3, 10};
    ListModel* m = read("abcdef,gh\r\n", 2, TEXT(","), widths, false);
    // A width of 3 leaves two characters of "abcdef"; the rest is cut and does not spill into the
    // next column, which still reads "gh".
    EXPECT_EQ(L"ab", cellText(m, 0, 0));
    EXPECT_EQ(L"gh", cellText(m, 0, 1));
    mdlListModel_destroy(m, true);
}

TEST_F(ListsTextFiles, WrittenRowsReadBack)
{
    ListModel* m = textModel(3, {{L"one", L"a,b", L"#3"}, {L"two", L"c", L"d"}});
    write(m, TEXT(","), nullptr);
    // One cell holds the separator and one begins with the comment mark, so the rows survive only
    // if both were quoted on the way out.
    ListModel* back = read(slurp(dir / "out.txt"), 3, TEXT(","), nullptr, false);
    ASSERT_EQ(2, mdlListModel_getRowCount(back));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cellText(m, r, c), cellText(back, r, c)) << r << "," << c;
    mdlListModel_destroy(back, true);
    mdlListModel_destroy(m, true);
}

/* Property: any cell without a line break comes back exactly from the separated and the
   blank-ended file (a long line too); a cell holding one is refused and nothing is
   written. The padded form is written for people and keeps blanks inside cells unquoted. */
TEST_F(ListsTextFiles, AnyCellComesBackInEveryFormOrIsRefused)
{
    qmtest::HazardTexts texts(117);
    // The rows below hold pointers into these strings, so the vector must stay alive and unchanged
    // until the model is built.
    const std::vector<std::wstring> cells = texts.batch(90, false);
    std::vector<std::vector<const wchar_t*>> rows;
    // Three texts make a row: 90 cells give 30 rows, and the long row added afterwards makes 31.
    for (size_t i = 0; i + 3 <= cells.size(); i += 3)
        rows.push_back({cells[i].c_str(), cells[i + 1].c_str(), cells[i + 2].c_str()});
    const std::wstring longCell(700, L'x');
    // Joins a 700-character cell with an empty one and one that has a non-ASCII letter, quotes and
    // a trailing blank.
    rows.push_back({longCell.c_str(), L"", L"\u00e9 \"x\" "});
    ListModel* m = textModel(3, rows);
    // The second form writes a blank after the comma but reads with the comma alone, so the reader
    // has to drop that blank without touching blanks that belong to a cell.
    struct Form { const TChar* written; const TChar* read; } forms[] = {
        {TEXT(","), TEXT(",")}, {TEXT(", "), TEXT(",")}, {nullptr, nullptr}};
    for (const Form& f : forms)
    {
        SCOPED_TRACE(f.written ? "separated" : "blank-ended");
        // Empty rows are kept, since a generated row without any text would otherwise vanish and
        // shift the rows after it.
        ListModel* back = read(write(m, f.written, nullptr), 3, f.read, nullptr, true);
        ASSERT_EQ(mdlListModel_getRowCount(m), mdlListModel_getRowCount(back));
        for (int r = 0; r < mdlListModel_getRowCount(m); ++r)
            for (int c = 0; c < 3; ++c)
            {
                std::wstring expected = cellText(m, r, c);
                // A file cannot tell an empty text from a missing one, so an empty cell is
                // expected back without a display text.
                EXPECT_EQ(expected == L"" ? L"(none)" : expected, cellText(back, r, c)) << r << "," << c;
            }
        mdlListModel_destroy(back, true);
    }
    mdlListModel_destroy(m, true);

    for (const wchar_t* broken : {L"a\nb", L"a\r\nb", L"\r"})
    {
        // The break sits in the second row, behind a row that could be written. The file must
        // still be empty, so the refusal has to come before any output.
        ListModel* withBreak = textModel(2, {{L"fine", L"x"}, {L"y", broken}});
        QXTextFile f{};
        std::filesystem::path p = dir / "break.txt";
        ASSERT_EQ(0, qxTextFile_open(&f, tpath(p).c_str(), QXTEXTFILE_WRITE));
        EXPECT_EQ(QX_ERROR, qxListModel_exportToTextFileExt(&f, withBreak, TEXT(","), nullptr, TEXT("#"), TEXT("\"")));
        qxTextFile_close(&f);
        EXPECT_EQ("", slurp(p));
        mdlListModel_destroy(withBreak, true);
    }
}

TEST(ListsFill, ItemsFillRowsColumnByColumn)
{
    // Writable arrays and not literals, because the function takes an array of non-const pointers.
    wchar_t a[] = L"a", b[] = L"b", empty[] = L"", c[] = L"c";
    wchar_t* items[] = {a, b, empty, c};
    ListModel* m = qxListModel_createFromStringArray(items, 4, 2, nullptr);
    ASSERT_EQ(2, mdlListModel_getRowCount(m));
    EXPECT_EQ(L"b", cellText(m, 0, 1));
    // The empty item takes up no cell: c follows b directly and starts row 1, whose second cell
    // stays without text.
    EXPECT_EQ(L"c", cellText(m, 1, 0));
    EXPECT_EQ(L"(none)", cellText(m, 1, 1));
    mdlListModel_destroy(m, true);

    // No items still give a model, one without rows, and not a null pointer.
    ListModel* none = qxListModel_createFromStringArray(items, 0, 1, nullptr);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, mdlListModel_getRowCount(none));
    mdlListModel_destroy(none, true);

    ListModel* fromList = qxListModel_createFromStringAsList(TEXT("x, \"y,z\", w"), TEXT(" "), TEXT(" "), nullptr,
                                                             TEXT(","), TEXT("\""), 1, nullptr);
    // The quotes keep "y,z" together, so the three items fill three rows of one column.
    ASSERT_EQ(3, mdlListModel_getRowCount(fromList));
    EXPECT_EQ(L"y,z", cellText(fromList, 1, 0));
    mdlListModel_destroy(fromList, true);

    // the list-object form sets string values only
    ListModel* objects = qxListObject_createFromStringAsList(TEXT("x,y"), TEXT(","), nullptr, nullptr, 1, nullptr);
    ASSERT_EQ(2, mdlListModel_getRowCount(objects));
    EXPECT_EQ(L"(none)", cellText(objects, 0, 0));
    EXPECT_STREQ(L"x", mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(objects, 0), 0)));
    mdlListModel_destroy(objects, true);
}

TEST(ListsSearch, TextCaseAndInfoFieldsWithinBounds)
{
    // The word occurs as "Key" at (1, 1) and as "key" at (2, 2), so the cases can show the effect
    // of letter case and of the search bounds.
    ListModel* m = textModel(3, {{L"a", L"b", L"c"}, {L"d", L"Key", L"f"}, {L"g", L"h", L"key"}});
    mdlListCell_setInfoFieldInt64(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 2), 0), 1, 77);
    // A last row or column of -1 means up to the end. The search goes row by row, so ignoring case
    // finds (1, 1) first, while starting at column 2 passes it by and finds (2, 2).
    struct Case { const wchar_t* text; long long info; bool useInfo; int firstRow, lastRow, firstCol, lastCol; bool caseSensitive;
                  int status, row, column; } cases[] = {
        {L"key", 0, false, 0, -1, 0, -1, true, 0, 2, 2},
        {L"key", 0, false, 0, -1, 0, -1, false, 0, 1, 1},
        {L"key", 0, false, 0, -1, 2, -1, false, 0, 2, 2},
        {L"key", 0, false, 0, 1, 0, 0, false, QX_ERROR, -1, -1},
        {nullptr, 77, true, 0, -1, 0, -1, true, 0, 2, 0},
        {nullptr, 78, true, 0, -1, 0, -1, true, QX_ERROR, -1, -1},
    };
    for (const Case& c : cases)
    {
        // Set to -1 before each search, the value the failing cases expect to find afterwards.
        int row = -1, column = -1;
        long long info = c.info;
        EXPECT_EQ(c.status, qxListModel_search(m, c.text, c.useInfo ? &info : nullptr, 1, c.firstRow, c.lastRow, c.firstCol,
                                               c.lastCol, c.caseSensitive, &row, &column));
        EXPECT_EQ(c.row, row);
        EXPECT_EQ(c.column, column);
    }
    // list-object search: column -1 reaches the last column; numbers match integer values
    EXPECT_EQ(0, qxListObject_searchForString(m, TEXT("c"), 0, -1, nullptr, false));
    // Only the last column is looked at, so "Key" in column 1 of row 1 does not count and row 2 is
    // the answer.
    EXPECT_EQ(2, qxListObject_searchForString(m, TEXT("key"), 0, -1, nullptr, false));
    // The search starts at row 1, behind the "c" in row 0, and a negative result means not found.
    EXPECT_LT(qxListObject_searchForString(m, TEXT("c"), 1, -1, nullptr, false), 0);
    // The display text of this cell stays "f", so finding "42" shows that its integer value was
    // compared.
    mdlListCell_setLongValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 1), 2), 42);
    EXPECT_EQ(1, qxListObject_searchForString(m, TEXT("42"), 0, -1, nullptr, true));
    mdlListModel_destroy(m, true);
}

TEST(ListsSearch, DoublesMatchWithinTheTolerance)
{
    ListModel* m = textModel(2, {{L"x", L"1.50"}, {L"2.004", L"3"}});
    EXPECT_EQ(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 0), 1), qxListModel_findDoubleAsString(m, 1.5, 0, 0, -1, -1, 0.001));
    // The text 2.004 lies 0.004 from 2.0: inside a tolerance of 0.01 but outside 0.001, which is
    // why the next search finds nothing.
    EXPECT_EQ(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 1), 0), qxListModel_findDoubleAsString(m, 2.0, 0, 0, -1, -1, 0.01));
    EXPECT_EQ(nullptr, qxListModel_findDoubleAsString(m, 2.0, 0, 0, -1, -1, 0.001));
    EXPECT_EQ(nullptr, qxListModel_findDoubleAsString(m, 1.5, 0, 0, -1, 0, 0.001));   // column 1 out of bounds
    mdlListModel_destroy(m, true);
}

// The rows kept are the list's members, read trimmed and with their quotes, as a locked list
// is written ("Roads, Rail").
TEST(ListsRows, DeletionKeepsTrimmedAndQuotedMembers)
{
    // The kept texts are in model order. With letter case respected, "roads" and "rail" match
    // nothing and all four rows go; an empty list likewise keeps no row.
    struct Case { const TChar* list; bool ignoreCase; std::vector<std::wstring> kept; } cases[] = {
        {TEXT("Roads, Rail"), true, {L"Roads", L"Rail"}},
        {TEXT(" Rail ,Water"), false, {L"Rail", L"Water"}},
        {TEXT("roads,  rail"), false, {}},
        {TEXT("roads,  rail"), true, {L"Roads", L"Rail"}},
        {TEXT("\"A, B\", Water"), true, {L"A, B", L"Water"}},
        {TEXT(""), true, {}},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, because the deletion changes the model.
        ListModel* m = textModel(1, {{L"Roads"}, {L"Rail"}, {L"A, B"}, {L"Water"}});
        int removed = qxListModel_deleteRowsByDisplayColumn(m, c.list, nullptr, TEXT(","), TEXT("\""), c.ignoreCase);
        std::vector<std::wstring> kept;
        for (int r = 0; r < mdlListModel_getRowCount(m); ++r)
            kept.push_back(cellText(m, r, 0));
        // The pointer difference is the index of the case, printed when the check fails.
        EXPECT_EQ(c.kept, kept) << &c - cases;
        EXPECT_EQ(4 - int(c.kept.size()), removed) << &c - cases;
        mdlListModel_destroy(m, true);
    }
}

TEST(ListsRows, CopiesDeletionsWalksAndDisplayTexts)
{
    ListModel* src = textModel(2, {{L"a", L"1"}, {L"b", L"2"}});
    ListModel* dst = textModel(2, {{L"x", L"0"}, {L"y", L"0"}});
    // The source rows go in before row 1 and keep their order: x, a, b, y.
    EXPECT_EQ(0, qxListModel_copyRows(dst, src, 1));
    ASSERT_EQ(4, mdlListModel_getRowCount(dst));
    EXPECT_EQ(L"x", cellText(dst, 0, 0));
    EXPECT_EQ(L"a", cellText(dst, 1, 0));
    EXPECT_EQ(L"b", cellText(dst, 2, 0));
    EXPECT_EQ(L"y", cellText(dst, 3, 0));
    ListModel* empty = mdlListModel_create(2);
    EXPECT_EQ(QX_ERROR, qxListModel_copyRows(dst, empty, 0));

    // The list names the rows to keep: "X" matches x because letter case is ignored, so a and y
    // are removed and the call returns 2.
    EXPECT_EQ(2, qxListModel_deleteRowsByDisplayColumn(dst, TEXT("X,b"), nullptr, TEXT(","), TEXT("\""), true));
    ASSERT_EQ(2, mdlListModel_getRowCount(dst));
    EXPECT_EQ(L"x", cellText(dst, 0, 0));
    EXPECT_EQ(L"b", cellText(dst, 1, 0));

    EXPECT_EQ(0, qxListModel_setDisplayStringByIndex(dst, L"new", 1, 1));
    EXPECT_EQ(L"new", cellText(dst, 1, 1));
    // Two rows are left, so index 2 is one past the end; the next check does the same with the
    // column.
    EXPECT_EQ(QX_ERROR, qxListModel_setDisplayStringByIndex(dst, L"new", 2, 0));
    EXPECT_EQ(QX_ERROR, qxListModel_setDisplayStringByRow(mdlListModel_getRowAtIndex(dst, 0), L"new", 2));

    // a non-zero callback result stops the walk and is passed on
    auto stopAtB = [](ListModel*, ListRow* row, void*, va_list args) -> int {
        // The type named here must match the extra argument given to the walk, which is the
        // address of an int.
        int* visited = va_arg(args, int*);
        ++*visited;
        const wchar_t* t = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(row, 0));
        return t && std::wcscmp(t, L"b") == 0 ? 99 : 0;
    };
    int visited = 0;
    EXPECT_EQ(99, qxListModel_processMembersByRow(stopAtB, src, 0, -1, &visited));
    // The walk stops at b, the second row, and that row has already been counted.
    EXPECT_EQ(2, visited);
    visited = 0;
    // The last row is included, so the range 0 to 0 visits one row and ends before the row that
    // would stop it.
    EXPECT_EQ(0, qxListModel_processMembersByRow(stopAtB, src, 0, 0, &visited));
    EXPECT_EQ(1, visited);
    EXPECT_EQ(QX_ERROR, qxListModel_processMembersByRow(nullptr, src, 0, -1, &visited));
    mdlListModel_destroy(empty, true);
    mdlListModel_destroy(src, true);
    mdlListModel_destroy(dst, true);
}

TEST(ListsObjects, CellsReadAsTextAndRowsInsert)
{
    ListModel* m = qxListObject_create(3, nullptr);
    int row = -1;
    // A request for zero rows is an error. With a count of 1, position -1 appends and row receives
    // the index of the new row.
    EXPECT_EQ(QX_ERROR, qxListObject_insertRow(m, &row, -1, 0));
    ASSERT_EQ(0, qxListObject_insertRow(m, &row, -1, 1));
    EXPECT_EQ(0, row);
    // Inserting at 0 pushes the earlier row down to index 1, so row is 0 once more.
    ASSERT_EQ(0, qxListObject_insertRow(m, &row, 0, 1));
    EXPECT_EQ(0, row);
    EXPECT_EQ(2, qxListObject_getNumRows(m, nullptr));

    ListRow* r = mdlListModel_getRowAtIndex(m, 0);
    mdlListCell_setLongValue(mdlListRow_getCellAtIndex(r, 0), 42);
    mdlListCell_setShortValue(mdlListRow_getCellAtIndex(r, 1), -7);
    // Too large for 32 bits, so reading it back as text shows that the 64-bit value is kept whole.
    mdlListCell_setInt64Value(mdlListRow_getCellAtIndex(r, 2), 5000000000LL);
    struct Case { int column; const wchar_t* expected; } cases[] = {{0, L"42"}, {1, L"-7"}, {2, L"5000000000"}};
    for (const Case& c : cases)
    {
        wchar_t* out = nullptr;
        EXPECT_EQ(0, qxListObject_getStringInCell(m, &out, 0, c.column, nullptr, false));
        ASSERT_NE(nullptr, out);
        EXPECT_STREQ(c.expected, out);
    }
    // This sets the string value and no display text: the plain read finds "text", while the read
    // that insists on a display text fails and leaves a null pointer.
    EXPECT_EQ(0, qxListObject_setStringInCell(m, TEXT("text"), 1, 0, nullptr));
    wchar_t* out = nullptr;
    EXPECT_EQ(0, qxListObject_getStringInCell(m, &out, 1, 0, nullptr, false));
    EXPECT_STREQ(L"text", out);
    EXPECT_NE(0, qxListObject_getStringInCell(m, &out, 1, 0, nullptr, true));   // no display text
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(QX_ERROR, qxListObject_getStringInCell(m, &out, 5, 0, nullptr, false));

    int column = 1;
    // The text is stored twice over, as the double 2.5 and as the display text "2.5".
    EXPECT_EQ(0, qxListObject_insertStringAsDouble(m, TEXT("2.5"), 1, &column));
    double d = 0;
    EXPECT_EQ(SUCCESS, mdlListCell_getDoubleValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 1), 1), &d));
    EXPECT_DOUBLE_EQ(2.5, d);
    EXPECT_EQ(L"2.5", cellText(m, 1, 1));

    long long info = 0;
    EXPECT_EQ(0, qxListObject_setInfoField(m, 2, 12345, 1, 2, nullptr));
    EXPECT_EQ(0, qxListObject_getInfoField(m, &info, 2, 1, 2, nullptr));
    EXPECT_EQ(12345, info);
    // The value 1 << 40 does not fit into 32 bits, so it comes back unchanged only if the field
    // holds 64.
    EXPECT_EQ(0, qxListCell_setInfoFieldInt64(mdlListRow_getCellAtIndex(r, 0), 3, 1LL << 40));
    EXPECT_EQ(0, qxListCell_getInfoField(mdlListRow_getCellAtIndex(r, 0), 3, &info));
    EXPECT_EQ(1LL << 40, info);
    EXPECT_EQ(QX_ERROR, qxListCell_getInfoField(nullptr, 3, &info));
    EXPECT_EQ(QX_ERROR, qxTreeCell_getInfoFieldInt64(mdlListRow_getCellAtIndex(r, 0), -1, &info));

    // Empties the model but leaves it usable; it still has to be destroyed. The row pointer taken
    // above must not be used after this.
    EXPECT_EQ(0, qxListObject_deleteAllRows(m));
    EXPECT_EQ(0, qxListObject_getNumRows(m, nullptr));
    // A null model counts as having no rows, whereas deleting from it or destroying it is an
    // error.
    EXPECT_EQ(0, qxListObject_getNumRows(nullptr, nullptr));
    EXPECT_EQ(QX_ERROR, qxListObject_deleteAllRows(nullptr));
    EXPECT_EQ(0, qxListObject_destroy(m));
    EXPECT_EQ(QX_ERROR, qxListObject_destroy(nullptr));
}

TEST(ListsTreeCells, AccessorsCheckForNull)
{
    TreeModel* t = mdlTreeModel_create(1);
    // The cell belongs to a child that is added under the root, not to the root itself.
    TreeNode* node = mdlTreeNode_addChild(mdlTreeModel_getRootNode(t), false);
    ListCell* cell = mdlTreeNode_getCellAtIndex(node, 0);
    mdlListCell_setStringValue(cell, L"leaf", true);
    wchar_t* out = nullptr;
    EXPECT_EQ(0, qxTreeCell_getDisplayText(cell, &out));
    EXPECT_STREQ(L"leaf", out);
    MSValueDescr v{};
    // The value of a node is asked for without naming a cell; in this tree of one column it has
    // the string format of its cell.
    EXPECT_EQ(0, qxTreeNode_getValue(node, &v));
    EXPECT_EQ(FMT_WSTRING, v.formatType);
    EXPECT_EQ(0, qxTreeCell_getValue(cell, &v));
    EXPECT_EQ(QX_ERROR, qxTreeNode_getValue(nullptr, &v));
    EXPECT_EQ(QX_ERROR, qxTreeCell_getDisplayText(nullptr, &out));
    mdlTreeModel_destroy(t);
}

/* ---- list boxes ---- */

const DialogItemRsc kItems[] = {{RTYPE_ListBox, 1, {5, 5, 120, 80}, L"Numbers", nullptr, 0, 0, 0, nullptr, 0}};
// The id 310 is used again in kEntries and in SetUp and has to be the same in all three places.
const DialogBoxRsc kDialog = {310, L"Numbers", 0, 0, {0, 0, 200, 200}, kItems, 1};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, 310, &kDialog, sizeof kDialog}};
const MdlResourceTable kResources = {kEntries, 1};

// Shows one model of ten rows in a single box; the tests select cells, store the selection as text
// and apply it again.
class ListsBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = hostTesting::attachApplication(L"LISTTEST", &kResources);
        db = mdlDialog_open(0, 310);
        ASSERT_NE(nullptr, db);
        box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 1, 0)->rawItemP;
        // 10 rows: column 0 the numbers 0..9, column 1 names; row 7 holds "seven" twice
        model = qxListObject_create(2, nullptr);
        // Column 0 holds the row number both as a long value and as display text. Column 1 holds
        // "odd" in rows 1, 3, 5, 7 and 9 and "even, too" in the others, whose comma collides with
        // the list separator.
        for (int i = 0; i < 10; ++i)
        {
            int row = 0;
            // Position -1 appends, and row receives the index of the new row, which the next line
            // uses to fetch it.
            qxListObject_insertRow(model, &row, -1, 1);
            ListRow* r = mdlListModel_getRowAtIndex(model, row);
            mdlListCell_setLongValue(mdlListRow_getCellAtIndex(r, 0), i);
            mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(r, 0), std::to_wstring(i).c_str());
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(r, 1), i % 2 ? L"odd" : L"even, too", true);
        }
        ASSERT_EQ(0, qxListObject_setForListBox(box, model, 2));
        // The box must hand back the very model it was given, since the tests change cells through
        // this pointer.
        ASSERT_EQ(model, qxListObject_getFromListBox(box));
    }
    // The dialog closes before the model is destroyed, because its box still shows the model until
    // then.
    void TearDown() override
    {
        mdlWindow_close(db, 0);
        qxListObject_destroy(model);
        hostTesting::unloadApplication(app, 0);
    }
    // With collapse the keywords stand for a full or an empty selection; with compact,
    // neighbouring numbers become ranges. The call has to succeed even when nothing is selected.
    std::wstring selection(bool collapse, bool compact, int column)
    {
        wchar_t* out = nullptr;
        EXPECT_EQ(0, qxListObject_getListBoxSelectionAsDynamicList(&out, box, collapse, compact, column, true));
        std::wstring s = out ? out : L"(null)";
        qxStringDynamic_freeW(&out);
        return s;
    }
    MdlDescP app = nullptr;
    MSDialog* db = nullptr;
    RawItemHdr* box = nullptr;
    ListModel* model = nullptr;
};

TEST_F(ListsBoxes, SelectionsRoundTripThroughDelimitedLists)
{
    // Gives a list to apply, how to read it, and the three forms in which the resulting selection
    // is expected. A collapsed form of "<NONE>" also marks a list that must match no row.
    struct Case { const TChar* list; bool keywords, ranges; int column; const wchar_t* collapsed; const wchar_t* plain;
                  const wchar_t* compact; } cases[] = {
        {TEXT("<ALL>"), true, false, 0, L"<ALL>", L"0, 1, 2, 3, 4, 5, 6, 7, 8, 9", L"0-9"},
        {TEXT("3-5"), false, true, 0, L"3, 4, 5", L"3, 4, 5", L"3-5"},
        {TEXT(" 1 , 8"), false, false, 0, L"1, 8", L"1, 8", L"1,8"},
        {TEXT("odd"), false, false, 1, L"odd, odd, odd, odd, odd", L"odd, odd, odd, odd, odd", L"odd, odd, odd, odd, odd"},
        {TEXT("even, too"), false, false, 1, L"<NONE>", L"", L""},   // split at the comma: neither half is a cell
        {TEXT("\"even, too\""), false, false, 1, L"\"even, too\", \"even, too\", \"even, too\", \"even, too\", \"even, too\"",
         L"\"even, too\", \"even, too\", \"even, too\", \"even, too\", \"even, too\"",
         L"\"even, too\", \"even, too\", \"even, too\", \"even, too\", \"even, too\""},   // quoted: one cell
    };
    for (const Case& c : cases)
    {
        qxListBox_selectNone(box);
        int st = qxListObject_setListBoxSelectionFromDynamicList(box, c.list, c.keywords, c.ranges, nullptr, c.column);
        // A list that matches no row has to return an error, the others 0.
        EXPECT_EQ(std::wcscmp(c.collapsed, L"<NONE>") ? 0 : QX_ERROR, st);
        // One "odd" selects all five rows that hold it, and the result names the text once per
        // row. In compact form numbers lose the blank after the comma, as in "1,8", while texts
        // keep it.
        EXPECT_EQ(c.collapsed, selection(true, false, c.column));
        if (std::wcscmp(c.collapsed, L"<NONE>"))
        {
            EXPECT_EQ(c.plain, selection(false, false, c.column));
            EXPECT_EQ(c.compact, selection(false, true, c.column));
        }
    }
    // a cell holding the separator comes back as a quoted CSV field
    qxListBox_selectNone(box);
    mdlDialog_listBoxSelectCells(box, 0, 0, 1, 1, true, false);
    EXPECT_EQ(L"\"even, too\"", selection(false, false, 1));
    // "<NONE>" clears with keywords; without them it is only a text that matches nothing
    EXPECT_EQ(0, qxListObject_setListBoxSelectionFromDynamicList(box, TEXT("<NONE>"), true, false, nullptr, 0));
    // The plain form of an empty selection is an empty text, so the keyword is asked for here to
    // make it visible.
    EXPECT_EQ(L"<NONE>", selection(true, false, 0));
    EXPECT_EQ(QX_ERROR, qxListObject_setListBoxSelectionFromDynamicList(box, TEXT("<ALL>"), false, false, nullptr, 0));
    // without ranges "3-5" is a text
    EXPECT_EQ(QX_ERROR, qxListObject_setListBoxSelectionFromDynamicList(box, TEXT("3-5"), false, false, nullptr, 0));

    // Starts as a made-up non-null value, so the null found afterwards must have been written by
    // the failing call.
    wchar_t* out = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(QX_ERROR, qxListObject_getListBoxSelectionAsDynamicList(&out, nullptr, true, false, 0, true));
    EXPECT_EQ(nullptr, out);
}

/* Property: a selection of cells holding any text but a line break is stored as a list
   and selects the same rows again. */
TEST_F(ListsBoxes, AnySelectionOfTextsSelectsTheSameRowsAgain)
{
    qmtest::HazardTexts texts(16);
    for (int round = 0; round < 8; ++round)
    {
        // The batch grows by one text a round and loses as many from its front, so 11 remain each
        // time: in round 7, 11 + 7 - 7. Ten of them go into the rows.
        std::vector<std::wstring> names = texts.batch(11 + size_t(round), false);
        names.erase(names.begin(), names.begin() + round);   // ten distinct mixes
        for (int r = 0; r < 10; ++r)
        {
            ListCell* c = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), 1);
            // Changes the cells of the model that is already shown, so no new model has to be
            // given to the box.
            mdlListCell_setStringValue(c, names[size_t(r)].c_str(), true);
        }
        qxListBox_selectNone(box);
        std::vector<bool> chosen(10);
        // The condition below stores the choice and tests it at once; about one row in three is
        // selected.
        for (int r = 0; r < 10; ++r)
            if ((chosen[size_t(r)] = (texts.random() % 3) == 0))
                mdlDialog_listBoxSelectCells(box, r, r, 1, 1, true, false);
        // An empty selection would be stored as an empty list, which names no row, so the round is
        // left out.
        if (std::none_of(chosen.begin(), chosen.end(), [](bool b) { return b; }))
            continue;
        const std::wstring stored = selection(false, false, 1);
        qxListBox_selectNone(box);
        // Leaves room for four TChars per character and a terminator. The conversion gets one less
        // than the size, so the last element stays zero.
        std::basic_string<TChar> list(stored.size() * 4 + 1, TChar(0));
        qxTChar_fromwcs(list.data(), stored.c_str(), list.size() - 1);
        // Keywords and ranges are switched off, so a generated text that looks like "<ALL>" or
        // "3-5" is still matched as a text.
        EXPECT_EQ(0, qxListObject_setListBoxSelectionFromDynamicList(box, list.c_str(), false, false, nullptr, 1));
        // Rows that were not chosen are checked too, so a stored text that selected too much would
        // fail here.
        for (int r = 0; r < 10; ++r)
            EXPECT_EQ(chosen[size_t(r)], mdlDialog_listBoxCellIsSelected(box, r, 1) != 0)
                << round << ": row " << r << " of " << testing::PrintToString(stored);
    }
}

/* ---- lists from the design file ---- */

class ListsFromFile : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the table entries below go into the file it
        // provides.
        DgnFixture::SetUp();
        // A single byte of extra data, stored with the Arial entry; the other entries carry none.
        const UInt8 trueType = 2;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TagSet, 1, L"Doors", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TagSet, 2, L"Windows", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"Notes", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 5, L"Titles", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 1030, L"Arial", &trueType, 1));
        // Zeta is added before Alpha, and with the higher id, so that a list sorted by name
        // differs from the order of insertion.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_DimStyle, 9, L"Zeta", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_DimStyle, 8, L"Alpha", nullptr, 0));
    }
};

TEST_F(ListsFromFile, TagSetsTextStylesFontsAndDimensionStyles)
{
    ListModel* m = mdlListModel_create(1);
    EXPECT_EQ(0, qxListModel_getTagSets(m, model3d, 1));   // from the second name on
    ASSERT_EQ(1, mdlListModel_getRowCount(m));
    EXPECT_EQ(L"Windows", cellText(m, 0, 0));

    // text styles are added once, after the rows already there
    mdlListModel_empty(m, true);
    // Titles is in the model before the styles are read, so of the two styles just Notes is added
    // and the count ends at 2.
    ListModel* seed = textModel(1, {{L"Titles"}});
    // Index -1 appends the seed row to the emptied model.
    qxListModel_copyRows(m, seed, -1);
    EXPECT_EQ(0, qxListModel_getTextStyles(m, model3d, false, nullptr));
    ASSERT_EQ(2, mdlListModel_getRowCount(m));
    EXPECT_EQ(L"Notes", cellText(m, 1, 0));
    Int32 icon = 0;
    mdlListCell_getIcon(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 1), 0), nullptr, &icon);
    EXPECT_EQ(0, icon);   // no dialog, no icon
    mdlListModel_empty(m, true);
    // The pointer merely has to be non-null to ask for icons; there is no dialog behind it.
    EXPECT_EQ(0, qxListModel_getTextStyles(m, model3d, true, reinterpret_cast<MSDialog*>(this)));
    ASSERT_EQ(2, mdlListModel_getRowCount(m));
    mdlListCell_getIcon(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 0), 0), nullptr, &icon);
    EXPECT_EQ(-6306, icon);
    mdlListModel_destroy(m, true);
    mdlListModel_destroy(seed, true);

    ListModel* fonts = mdlListModel_create(2);
    // With two columns the second one receives the font number, which for Arial is its table id
    // 1030.
    EXPECT_EQ(0, qxListModel_getFontNames(fonts, false, nullptr, 2));
    ASSERT_EQ(2, mdlListModel_getRowCount(fonts));
    EXPECT_EQ(L"Engineering", cellText(fonts, 0, 0));
    long number = 0;
    mdlListCell_getLongValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(fonts, 1), 1), &number);
    EXPECT_EQ(1030, number);
    mdlListModel_destroy(fonts, true);

    ListModel* dims = mdlListModel_create(1);
    // Takes the address of the model pointer, unlike the calls above, and so refuses a null
    // address at the end of this test.
    EXPECT_EQ(0, qxListModel_getDimStyles(&dims, model3d, false, nullptr));
    ASSERT_NE(nullptr, dims);
    ASSERT_EQ(2, mdlListModel_getRowCount(dims));
    EXPECT_EQ(L"Alpha", cellText(dims, 0, 0));   // sorted by name
    Int32 id = 0;
    mdlListCell_getInfoField(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(dims, 0), 0), 0, &id);
    // Info field 0 carries the id of the table entry, and 8 belongs to Alpha.
    EXPECT_EQ(8, id);
    mdlListModel_destroy(dims, true);
    EXPECT_EQ(QX_ERROR, qxListModel_getDimStyles(nullptr, model3d, false, nullptr));
}

TEST_F(ListsFromFile, StringListMembersBecomeRowsWithInfoFields)
{
    StringListP list = mdlStringList_create(0, 2);
    for (int i = 0; i < 5; ++i)
    {
        long at = 0;
        mdlStringList_insertMember(&at, list, -1, 1);
        // Member 2 gets 102 and 202, so a value read from a row tells both the member and the
        // field it came from.
        InfoField info[2] = {100 + i, 200 + i};
        mdlStringList_setMember(list, at, (L"m" + std::to_wstring(i)).c_str(), info);
    }
    ListModel* m = mdlListModel_create(2);
    EXPECT_EQ(0, qxListModel_fromStringList(m, list, 5, 2, 0, 1, 1));   // members 0, 2, 4 into column 1
    ASSERT_EQ(3, mdlListModel_getRowCount(m));
    // Of the five members every second one is taken, so row 1 comes from member 2.
    EXPECT_EQ(L"m2", cellText(m, 1, 1));
    Int32 value = 0;
    EXPECT_EQ(SUCCESS, mdlListCell_getInfoField(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 1), 1), 2, &value));
    EXPECT_EQ(202, value);   // field numbered by the member's position, from the member's field 1
    EXPECT_EQ(QX_ERROR, qxListModel_fromStringList(m, list, -1, 0, 0, 0, 0));
    mdlListModel_destroy(m, true);
    mdlStringList_destroy(list);
}

TEST_F(ListsFromFile, LevelSynchronisationFollowsTheFlags)
{
    LevelId level = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 12, &level));
    // Three different values, so that a mix-up among the info fields would show.
    UInt32 color = 5, weight = 3;
    Int32 style = 2;
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, level, &color, &style, &weight));
    MSDialog* dialog = reinterpret_cast<MSDialog*>(this);   // only checked for presence
    // the ByLevel row keeps its text and -1; the level's colour, style and weight go to its
    // info fields 0, 1 and 2 (fill 3), in a model of any column count
    struct Case { unsigned flags; bool validLevel; int status; std::vector<Int32> info; } cases[] = {
        {2 | 8 | 4, true, 0, {5, 2, 3, 0}},
        {2, false, 0, {0, 0, 0, 0}},
        {4 | 0x10, true, 0, {0, 0, 3, 0}},
        {4, true, 0, {0, 0, 3, 0}},
        {0, true, QX_ERROR, {}},
    };
    // Flag 4 alone brings over the weight and leaves the rest at 0. An id that names no level
    // still gives the row, with zeros throughout. Without flags the call fails and adds no row, so
    // the collected fields stay empty.
    for (const Case& c : cases)
    {
        ListModel* m = mdlListModel_create(1);
        unsigned id = c.validLevel ? level : 9999;
        int st = qxListModel_synchroniseByLevel(dialog, m, model3d, c.flags, &id);
        EXPECT_EQ(c.status == 0, st == 0) << c.flags;
        std::vector<Int32> info;
        if (mdlListModel_getRowCount(m))
        {
            EXPECT_EQ(L"ByLevel", cellText(m, 0, 0)) << c.flags;
            ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 0), 0);
            long value = 0;
            EXPECT_EQ(SUCCESS, mdlListCell_getLongValue(cell, &value));
            EXPECT_EQ(-1, value) << c.flags;
            for (int f = 0; f < 4; ++f)
            {
                // Starts at -99, which no case expects, so a field that could not be read would be
                // noticed.
                Int32 v = -99;
                mdlListCell_getInfoField(cell, f, &v);
                info.push_back(v);
            }
        }
        EXPECT_EQ(c.info, info) << c.flags;
        mdlListModel_destroy(m, true);
    }
    EXPECT_EQ(QX_ERROR, qxListModel_synchroniseByLevel(nullptr, nullptr, model3d, 2, nullptr));
}

TEST_F(ListsFromFile, ModelsOfADesignFileBecomeRows)
{
    // With three columns the name stands in column 1 and column 0 carries the icon; with two
    // columns the name moves to column 0 and no icon is set.
    struct Case { int columns; int nameColumn; bool icon; } cases[] = {{3, 1, true}, {2, 0, false}};
    for (const Case& c : cases)
    {
        ListModel* m = mdlListModel_create(c.columns);
        EXPECT_EQ(0, qxListModel_getModelsFromDgn(m, path.c_str()));
        ASSERT_EQ(2, mdlListModel_getRowCount(m)) << c.columns;
        EXPECT_EQ(L"Default", cellText(m, 0, c.nameColumn));
        EXPECT_EQ(L"Plan", cellText(m, 1, c.nameColumn));
        Int32 icon = 0;
        mdlListCell_getIcon(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 0), 0), nullptr, &icon);
        EXPECT_EQ(c.icon ? -78 : 0, icon);
        mdlListModel_destroy(m, true);
    }
    EXPECT_EQ(QX_ERROR, qxListModel_getModelsFromDgn(nullptr, path.c_str()));
}

TEST_F(ListsFromFile, FolderEntriesGiveOneRowEach)
{
    std::filesystem::create_directories(dir / "found" / "sub");
    for (const char* name : {"a.dgn", "b.dgn"})
        std::ofstream(dir / "found" / name) << "x";
    // Lies one folder deeper, so its name would appear in the results if the search went down into
    // folders.
    std::ofstream(dir / "found" / "sub" / "deep.dgn") << "x";
    std::basic_string<TChar> all = tpath(dir / "found" / "*");
    ListModel* m = nullptr;
    // The model pointer is null, so the call creates a model with two columns and puts the names
    // into column 1. The true flag shortens the text to the bare name, "a" for a.dgn.
    EXPECT_EQ(0, qxListModel_createFromPath(&m, all.c_str(), nullptr, 0, true, 2, 1));
    ASSERT_NE(nullptr, m);
    std::vector<std::wstring> names;
    for (int r = 0; r < mdlListModel_getRowCount(m); ++r)
        names.push_back(cellText(m, r, 1));
    // The order in which a file system returns entries is not fixed, so the names are sorted
    // before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), names);
    // The emptied model is passed in again, and the next call fills it instead of creating
    // another.
    mdlListModel_empty(m, true);
    // a folder entry gives one row, its contents are not listed
    EXPECT_EQ(0, qxListModel_createFromPath(&m, all.c_str(), nullptr, QXFILE_FIND_FOLDERS, true, 2, 1));
    ASSERT_EQ(1, mdlListModel_getRowCount(m));
    EXPECT_EQ(L"sub", cellText(m, 0, 1));
    mdlListModel_destroy(m, true);

    // full texts, and the no-match row
    m = nullptr;
    std::basic_string<TChar> one = tpath(dir / "found" / "a.dgn");
    // With the flag false the cell holds the full path, and since a file matches, the text "none"
    // is not used.
    EXPECT_EQ(0, qxListModel_createFromPath(&m, one.c_str(), L"none", 0, false, 1, 0));
    ASSERT_EQ(1, mdlListModel_getRowCount(m));
    EXPECT_EQ((dir / "found" / "a.dgn").wstring(), cellText(m, 0, 0));
    mdlListModel_empty(m, true);
    std::basic_string<TChar> missing = tpath(dir / "found" / "*.xyz");
    EXPECT_EQ(0, qxListModel_createFromPath(&m, missing.c_str(), L"none", 0, true, 1, 0));
    // A search without a match still returns 0 and leaves one row with the given text. An empty
    // path is different: it is an error even though such a text is supplied.
    ASSERT_EQ(1, mdlListModel_getRowCount(m));
    EXPECT_EQ(L"none", cellText(m, 0, 0));
    EXPECT_EQ(QX_ERROR, qxListModel_createFromPath(&m, TEXT(""), L"none", 0, true, 1, 0));
    mdlListModel_destroy(m, true);
}

} // namespace
