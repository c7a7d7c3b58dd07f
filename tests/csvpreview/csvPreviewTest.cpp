// The CSV import preview (dialog 111) as a user drives it: cells cut by the settings, the
// field-type row and its editor, fixed widths, the column count, the dialog's minimum size;
// and the column list (dialog 110).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/itemMessage.h"
#include "csvpreview/csvPreviewFixture.h"
#include "fileCSV.h"
#include "fileCSVPreview.h"
#include "host/testing.h"
#include "host/testingListBox.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "users.h"

namespace csvpreviewtest {

namespace fs = std::filesystem;
using CsvPreview = csvpreviewfixture::CsvPreview;

// One line cut into cells by the settings; the header rows come first (two, three with
// fixed widths).
TEST_F(CsvPreview, CellsAreCutBySeparatorQualifierCommentAndWidths)
{
    struct Case
    {
        const char* what;
        const char* line;
        const char* separator;
        const char* skipChars;
        Int32 firstType;
        std::vector<std::wstring> cells;
    };
    const Case cases[] = {
        {"a quoted cell keeps its separator", "a,\"b,c\",d", "{Comma}", "", 3, {L"a", L"b,c", L"d"}},
        {"quotes inside a cell are dropped", "x\"y\"z,w", "{Comma}", "", 3, {L"xyz", L"w"}},
        {"semicolons", "a;b;c", "{Semi-colon}", "", 3, {L"a", L"b", L"c"}},
        {"the comment ends the line", "a,b#c,d", "{Comma}", "", 3, {L"a", L"b"}},
        {"skip characters are dropped", "a-1,b", "{Comma}", "-", 3, {L"a1", L"b"}},
        {"a name column is trimmed", "  Road \t,  x ", "{Comma}", "", 2, {L"Road", L"  x "}},
        {"fixed widths read one less than the width", "abcdefghijklm", "{Fixed Width}", "", 3,
         {L"abc", L"de", L"fghijklm"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DICTIONARY_SETTINGS_IMPORTDIALOG& s = settings();
        std::strcpy(s.cSeparatorA, c.separator);
        std::strcpy(s.cSkipCharsA, c.skipChars);
        s.iFieldTypesA[0] = c.firstType;
        s.iColWidthsA[0] = 4;
        s.iColWidthsA[1] = 3;
        MSDialog* db = openPreview(writeFile("line.csv", std::string(c.line) + "\r\n"));
        ASSERT_NE(nullptr, db);
        const bool fixed = std::strcmp(c.separator, "{Fixed Width}") == 0;
        const int header = fixed ? 3 : 2;
        ASSERT_EQ(header + 1, rowCount(db));
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(c.cells[i], cellText(db, header, int(i))) << "cell " << i;
        EXPECT_EQ(L"", cellText(db, header, int(c.cells.size())));
        if (fixed)
        {
            EXPECT_EQ(L"4", cellText(db, 1, 0));   // the width row under the type row
        }
        EXPECT_EQ(L"-", cellText(db, header - 1, 0));
        mdlWindow_close(db, 0);
    }
}

// The rows are the import's: a UTF-16 file decoded, a quoted cell over a line break one row
// (its first line shown), whatever the encoding setting says.
TEST_F(CsvPreview, RowsAreReadAsTheImportReadsThem)
{
    std::strcpy(settings().cCharEncodingA, "Windows-1252");
    std::string bytes = "\xFF\xFE";
    for (char16_t c : std::u16string(u"\"Road\",\"two\r\nlines\"\r\nCaf\u00e9,x\r\n"))
        bytes += {char(c & 0xFF), char(c >> 8)};
    MSDialog* db = openPreview(writeFile("utf16.csv", bytes));
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(4, rowCount(db));
    EXPECT_EQ(L"Road", cellText(db, 2, 0));
    EXPECT_EQ(L"two", cellText(db, 2, 1));
    EXPECT_EQ(L"Caf\u00e9", cellText(db, 3, 0));
    EXPECT_EQ(L"x", cellText(db, 3, 1));
}

// A file of three columns with eight wanted: eight titled columns, the types of the
// columns the file lacks are cleared; skipped and previewed lines follow the settings.
TEST_F(CsvPreview, ColumnsFollowTheSettingNotTheFile)
{
    settings().dSkipLines = 1;
    settings().dPreviewLines = 2;
    MSDialog* db = openPreview(writeFile("three.csv", "Name,Level,Colour\nRoad,1,3\nRail,2,4\nRiver,3,5\n"));
    ASSERT_NE(nullptr, db);
    RawItemHdr* box = previewList(db);
    ASSERT_EQ(8, mdlDialog_listBoxGetNumColumns(box));
    for (int c = 0; c < 8; ++c)
    {
        ASSERT_NE(nullptr, mdlDialog_listBoxGetColumnTitle(box, c));
        EXPECT_EQ(std::to_wstring(c + 1), mdlDialog_listBoxGetColumnTitle(box, c));
    }
    const Int32* types = settings().iFieldTypesA;
    EXPECT_EQ((std::vector<Int32>{2, 3, 4, 0, 0, 0, 0, 0}), std::vector<Int32>(types, types + 8));
    EXPECT_EQ(0, types[IMPORT_COLUMNS_MAX - 1]);
    // the type row names the types left, then the two lines after the skipped one
    EXPECT_EQ(L"Feature Name", cellText(db, 0, 0));
    EXPECT_EQ(L"", cellText(db, 0, 3));
    ASSERT_EQ(4, rowCount(db));
    EXPECT_EQ(L"Road", cellText(db, 2, 0));
    EXPECT_EQ(L"Rail", cellText(db, 3, 0));
}

// A file that does not open: the error line, and one column counts.
TEST_F(CsvPreview, FileThatDoesNotOpenShowsTheErrorLine)
{
    const fs::path missing = temp / "missing.csv";
    MSDialog* db = openPreview(missing);
    ASSERT_NE(nullptr, db);
    bool shown = false;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        shown = shown || (e.kind == hostTesting::HostEvent::Error &&
                          e.text == L"ERROR: Couldn't open Ascii Text/CSV file:\n '" + missing.wstring() + L"'");
    EXPECT_TRUE(shown);
    EXPECT_EQ(2, rowCount(db));   // the header rows only
    EXPECT_EQ(2, settings().iFieldTypesA[0]);
    EXPECT_EQ(0, settings().iFieldTypesA[1]);
}

// The user edits a cell of the type row: the editor starts from the cell's name, the
// pick sets the column's type, and a type already carried further left clears it again.
TEST_F(CsvPreview, ChosenFieldTypeIsKeptOnlyByTheLeftMostColumn)
{
    struct Case
    {
        const wchar_t* chosen;
        Int32 column4;
        const wchar_t* shown;
    };
    const Case cases[] = {{L"Weight", 6, L"Weight"}, {L"Level", 0, L""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.chosen));
        for (int i = 0; i < IMPORT_COLUMNS_MAX; ++i)
            settings().iFieldTypesA[i] = 0;
        settings().iFieldTypesA[1] = 4;   // Level
        settings().iFieldTypesA[4] = 5;   // Colour
        MSDialog* db = openPreview(writeFile("six.csv", "a,b,c,d,e,f\n"));
        ASSERT_NE(nullptr, db);
        ASSERT_EQ(SUCCESS, hostTesting::listBoxEditCell(previewList(db), 0, 4));
        DialogItemMessage created =
            qmtest::itemMessage(db, RTYPE_ComboBox, FILECSV_ITEM_FieldTypeEdit, DITEM_MESSAGE_CREATE);
        fileHooks_importCSVItems(&created);
        EXPECT_STREQ("Colour", settings().cActiveFieldTypeA);

        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(FILECSV_DIALOGID_Preview, RTYPE_ComboBox, FILECSV_ITEM_FieldTypeEdit,
                                              c.chosen, &error))
            << error;
        EXPECT_EQ(c.column4, settings().iFieldTypesA[4]);
        EXPECT_EQ(4, settings().iFieldTypesA[1]);
        EXPECT_EQ(c.shown, cellText(db, 0, 4));
        mdlWindow_close(db, 0);
    }
}

// Fixed width turns the qualifier off and shows a width spin box for each column in use.
TEST_F(CsvPreview, FixedWidthShowsWidthSpinBoxesForTheColumnsInUse)
{
    settings().dNumColumns = 3;
    settings().iColWidthsA[0] = 4;
    MSDialog* db = openPreview(writeFile("fixed.prn", "abcdefgh\n"));
    ASSERT_NE(nullptr, db);
    auto spinsShown = [db] {
        std::vector<bool> shown;
        for (DialogItem* spin = mdlDialog_itemGetByTypeAndId(db, RTYPE_SpinBox, FILECSV_ITEM_WidthSpin, 0); spin;
             spin = mdlDialog_itemGetByTypeAndId(db, RTYPE_SpinBox, FILECSV_ITEM_WidthSpin, spin->itemIndex + 1))
            shown.push_back(mdlDialog_itemIsVisible(db, spin->itemIndex));
        return shown;
    };
    auto qualifierEnabled = [db] {
        DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, FILECSV_ITEM_Qualifier, 0);
        return combo && mdlDialog_itemGetEnabledState(db, combo->itemIndex);
    };
    EXPECT_TRUE(qualifierEnabled());
    EXPECT_EQ(std::vector<bool>(IMPORT_COLUMNS_MAX, false), spinsShown());

    std::string error;
    ASSERT_TRUE(hostTesting::setItemValue(FILECSV_DIALOGID_Preview, RTYPE_ComboBox, FILECSV_ITEM_Separator,
                                          L"{Fixed Width}", &error))
        << error;
    EXPECT_STREQ("{none}", settings().cTextQualifierA);
    EXPECT_FALSE(qualifierEnabled());
    std::vector<bool> expected(IMPORT_COLUMNS_MAX, false);
    expected[0] = expected[1] = expected[2] = true;
    EXPECT_EQ(expected, spinsShown());
    EXPECT_EQ(4, rowCount(db));   // type and width rows, dashes, then the line
    EXPECT_EQ(L"abc", cellText(db, 3, 0));
    EXPECT_EQ(L"defgh", cellText(db, 3, 1));

    // the second spin box sets the second width, and the preview reads it at once
    DialogItem* second = mdlDialog_itemGetByTypeAndId(db, RTYPE_SpinBox, FILECSV_ITEM_WidthSpin, 0);
    second = mdlDialog_itemGetByTypeAndId(db, RTYPE_SpinBox, FILECSV_ITEM_WidthSpin, second->itemIndex + 1);
    ASSERT_EQ(SUCCESS, mdlDialog_itemSetStringValue(db, second->itemIndex, L"3"));
    int changed = 0;
    ASSERT_EQ(SUCCESS, mdlDialog_itemSetState(&changed, db, second->itemIndex));
    EXPECT_EQ(3, settings().iColWidthsA[1]);
    DialogItemMessage message = qmtest::itemMessage(db, RTYPE_SpinBox, FILECSV_ITEM_WidthSpin, DITEM_MESSAGE_STATECHANGED);
    message.dialogItemP = second;
    message.itemIndex = second->itemIndex;
    message.u.stateChanged.reallyChanged = 1;
    fileHooks_importCSVItems(&message);
    EXPECT_EQ(L"3", cellText(db, 1, 1));
    EXPECT_EQ(L"de", cellText(db, 3, 1));
    EXPECT_EQ(L"fgh", cellText(db, 3, 2));

    ASSERT_TRUE(hostTesting::setItemValue(FILECSV_DIALOGID_Preview, RTYPE_ComboBox, FILECSV_ITEM_Separator,
                                          L"{Comma}", &error))
        << error;
    EXPECT_TRUE(qualifierEnabled());
    EXPECT_EQ(std::vector<bool>(IMPORT_COLUMNS_MAX, false), spinsShown());
}

// Dragging the dialog: never below 762 x 288 units, the size kept for the next opening;
// the host's own corner code 4 is left alone.
TEST_F(CsvPreview, DraggedSizeIsKeptAtLeastTheMinimumAndStored)
{
    MSDialog* db = openPreview(writeFile("drag.csv", "a,b\n"));
    ASSERT_NE(nullptr, db);
    const int minWidth = mdlDialog_toPixels(db, FILECSV_PREVIEW_MIN_WIDTH);
    const int minHeight = mdlDialog_toPixels(db, FILECSV_PREVIEW_MIN_HEIGHT);
    // opened without a saved size: at the minimum, and that stored
    EXPECT_EQ(minWidth, settings().dialog.importCSV.iLastWinWidth);
    EXPECT_EQ(minHeight, settings().dialog.importCSV.iLastWinHeight);
    struct Case
    {
        int width, height, corners;
        int expectWidth, expectHeight;
        bool stored;
    };
    const Case cases[] = {
        {100, 100, 0, minWidth, minHeight, true},
        {minWidth + 300, 100, 0, minWidth + 300, minHeight, true},
        {2000, 900, 0, 2000, 900, true},
        {100, 100, 4, 100, 100, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " corners " +
                     std::to_string(c.corners));
        settings().dialog.importCSV = {1, 1};
        ASSERT_TRUE(hostTesting::moveWindow(FILECSV_DIALOGID_Preview, c.width, c.height, c.corners));
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        EXPECT_EQ(c.expectWidth, extent.corner.x - extent.origin.x + 1);
        EXPECT_EQ(c.expectHeight, extent.corner.y - extent.origin.y + 1);
        EXPECT_EQ(c.stored ? c.expectWidth : 1, settings().dialog.importCSV.iLastWinWidth);
        EXPECT_EQ(c.stored ? c.expectHeight : 1, settings().dialog.importCSV.iLastWinHeight);
    }
    // the buttons follow the bottom edge
    ASSERT_TRUE(hostTesting::moveWindow(FILECSV_DIALOGID_Preview, 2000, 900));
    DialogItem* import = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, FILECSV_ITEM_ImportButton, 0);
    EXPECT_EQ(mdlDialog_toDCoord(db, 900) - 36, import->extent.y);
}

// The column list (dialog 110): a row a column in use, and the pick sets that row's type.
TEST_F(CsvPreview, ColumnListEditsTheTypeOfTheRowsColumn)
{
    settings().dNumColumns = 3;
    MSDialog* db = mdlDialog_open(0, FILECSV_DIALOGID_ColumnList);
    ASSERT_NE(nullptr, db);
    DialogItem* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, FILECSV_ITEM_ColumnList, 0);
    ListModel* model = mdlDialog_listBoxGetListModelP(list->rawItemP);
    ASSERT_EQ(3, mdlListModel_getRowCount(model));
    ASSERT_EQ(SUCCESS, hostTesting::listBoxEditCell(list->rawItemP, 2, 0));
    std::string error;
    ASSERT_TRUE(hostTesting::setItemValue(FILECSV_DIALOGID_ColumnList, RTYPE_ComboBox, FILECSV_ITEM_FieldTypeEdit,
                                          L"Cell Name", &error))
        << error;
    EXPECT_EQ(15, settings().iFieldTypesA[2]);
    EXPECT_STREQ(L"Cell Name", mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, 2), 0)));
    settings().dNumColumns = 5;
    fileHooks_refreshFieldTypeList(db);
    EXPECT_EQ(5, mdlListModel_getRowCount(model));
}

// The item hook's rows for the GDM header and ODBC import dialogs.
TEST_F(CsvPreview, GdmAndOdbcItemsFollowTheirSettings)
{
    auto enabled = [](MSDialog* db, UInt32 type, Int32 id) {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        return item && mdlDialog_itemGetEnabledState(db, item->itemIndex);
    };
    settings().iHaveSisterFile = 0;
    MSDialog* gdm = mdlDialog_open(0, 113);
    ASSERT_NE(nullptr, gdm);
    EXPECT_FALSE(enabled(gdm, RTYPE_Text, 36313));
    EXPECT_FALSE(enabled(gdm, RTYPE_PushButton, 34080));
    ASSERT_TRUE(hostTesting::setItemValue(113, RTYPE_ToggleButton, 35690, L"on"));
    EXPECT_TRUE(enabled(gdm, RTYPE_Text, 36313));
    EXPECT_TRUE(enabled(gdm, RTYPE_PushButton, 34080));

    settings().dNumColumns = 1;
    MSDialog* odbc = mdlDialog_open(0, 112);
    ASSERT_NE(nullptr, odbc);
    auto pairsShown = [odbc] {
        std::vector<bool> shown;
        for (int i = 0; i < mdlDialog_itemGetCount(odbc); ++i)
        {
            const DialogItem* item = mdlDialog_itemGetByIndex(odbc, i);
            if (item->type == RTYPE_ComboBox && (item->id == 38036 || item->id == 38037))
                shown.push_back(mdlDialog_itemIsVisible(odbc, i));
        }
        shown.resize(6);   // the first three pairs
        return shown;
    };
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false}), pairsShown());
    ASSERT_TRUE(hostTesting::setItemValue(112, RTYPE_SpinBox, 38652, L"2"));
    EXPECT_EQ((std::vector<bool>{true, true, true, true, false, false}), pairsShown());
}

} // namespace csvpreviewtest
