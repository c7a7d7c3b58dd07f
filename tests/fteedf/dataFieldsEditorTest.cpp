// The data-field requirements of a cell feature over a library cell whose first text holds
// one field and whose second holds two: the rows it lists, what OK writes back, the limit,
// Cancel, the refusals of the cell choice and of a located cell of the wrong name.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "featureRecord.h"
#include "fteEDF.h"
#include "fteOptions.h"
#include "mdlListModel.h"
#include "symbwritecell/cellWriteFixture.h"

namespace {

// Takes the editor of data-field requirements through its three steps: a cell's fields become rows
// of a list model, a modal list dialog shows them, and OK turns the rows into a numbered string
// such as "1=Q,2=ABC". The tests enter either at those steps or at the two calls that find the
// cell first, by the feature's name or by a located element. Since the dialog is modal, the user's
// answer has to be queued before the call that opens it. The feature being edited is the global
// symbologyDialog, which the fixture clears around every test.
struct Row
{
    std::wstring label, match;
    Int32        length;
};

// Gives each test an attached library with the cells DOOR, WIN and BARE, a cleared feature of cell
// type and an empty list model. The helpers read rows back, queue the user's answer and collect
// message boxes.
class DataFields : public cellwrite::CellWrite
{
protected:
    void SetUp() override
    {
        CellWrite::SetUp();
        // DOOR: "ENG123" one field at 1; "No.     of 7  " fields at 5 (blank) and 12 ("7  ")
        writeLibrary(cells / "edf.cel", {{L"DOOR", nullptr,
                                          {{L"ENG123", {{1, 6, 0}}},
                                           {L"No.     of 7  ", {{5, 3, 0}, {12, 3, 0}}, {0, -2, 0}}}},
                                         {L"WIN", nullptr, {{L"AB", {{1, 2, 0}}}}},
                                         {L"BARE", nullptr, {}}});
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, (cells / "edf.cel").wstring().c_str(), nullptr, false, false));
        symbologyDialog = QXLIB_SYMBOLOGYDIALOG{};
        symbologyDialog.iType = QXFEATURE_TYPE_Cell;
        // The list needs the label and match columns that the helpers address by index. The
        // fixture owns it and destroys it in TearDown.
        list = mdlListModel_create(FTEEDF_COLUMNS);
    }

    void TearDown() override
    {
        mdlListModel_destroy(list, true);
        // Holds null when a test has not called door(), as in the over-limit test, which builds
        // its rows by hand.
        mdlElmdscr_freeAll(&doorCell);
        // The feature is global, so it is cleared here as well as in SetUp; otherwise a cell name
        // or check set by one test would still be there for whatever runs next.
        symbologyDialog = QXLIB_SYMBOLOGYDIALOG{};
        CellWrite::TearDown();
    }

    // Copies the rows into plain values so they can be compared after the dialog and its list are
    // gone. The field's length is info field 0 of the match cell, and -1 remains if nothing was
    // read there. A null model gives an empty vector.
    static std::vector<Row> rowsOf(ListModel* m)
    {
        std::vector<Row> out;
        for (int r = 0; m && r < mdlListModel_getRowCount(m); ++r)
        {
            ListRow* row = mdlListModel_getRowAtIndex(m, r);
            Int32    length = -1;
            mdlListCell_getInfoField(mdlListRow_getCellAtIndex(row, FTEEDF_COL_Match), 0, &length);
            out.push_back({mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, FTEEDF_COL_Label)),
                           mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, FTEEDF_COL_Match)), length});
        }
        return out;
    }

    // Finds the list through the open dialog, so it has a result only while that dialog is up; a
    // missing dialog or list box gives null.
    static ListModel* shownList()
    {
        MSDialog*   db = mdlDialog_find(QXLIB_DIALOGID_MsgBoxListSelect, nullptr);
        DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0) : nullptr;
        return item ? mdlDialog_listBoxGetListModelP(item->rawItemP) : nullptr;
    }

    // the user types the match strings (null: leaves the row) and presses OK or Cancel
    static void answerRows(std::vector<const wchar_t*> typed, bool ok, std::vector<Row>* shown = nullptr)
    {
        // The step runs later, when the dialog opens, and by then this function has returned. That
        // is why the typed strings are captured by value, while the vector behind shown must
        // outlive the call that opens the dialog.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [typed, ok, shown](MSDialog*) {
            ListModel* m = shownList();
            ASSERT_NE(nullptr, m);
            // Taken before the typing, so the caller sees what the editor proposed and not the
            // user's changes.
            if (shown)
                *shown = rowsOf(m);
            // The vector may be shorter than the list: {L"NEW"} changes row 0 alone, and {}
            // accepts the rows as shown.
            for (size_t r = 0; r < typed.size(); ++r)
                if (typed[r])
                    mdlListCell_setStringValue(
                        mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, int(r)), FTEEDF_COL_Match), typed[r],
                        true);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect,
                                     ok ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel);
        });
    }

    // Picks the message boxes of one id in the order they appeared, so a test can check both the
    // number and the wording. The tests look for -119, the warnings, and -97, the refused choice.
    static std::vector<std::wstring> boxes(int id)
    {
        std::vector<std::wstring> out;
        for (const hostTesting::MessageBoxRecord& b : hostTesting::messageBoxes())
            if (b.id == id)
                out.push_back(b.text);
        return out;
    }

    // Builds the cell at the first call and hands out the same descriptor afterwards. The fixture
    // keeps ownership, so tests must not free it.
    MSElementDescr* door()
    {
        if (!doorCell)
            doorCell = build(L"DOOR");
        return doorCell;
    }

    ListModel*      list = nullptr;
    MSElementDescr* doorCell = nullptr;
};

// A label is the number of the text, a dash and field number where the text has several fields,
// then the fixed text before the field with underscores for the field. In "No.     of 7  " the
// first field covers characters 5 to 7, which leaves "No. " in front of it; characters 8 to 11
// give " of " for the second, hence the two spaces in "2-2)  of ___".
TEST_F(DataFields, RowsLabelEachFieldByTextAndPlaceAndReadTheCellsContents)
{
    ASSERT_EQ(0, fteEDF_setListModelFromCellAndString(list, door(), nullptr));
    const std::vector<Row> rows = rowsOf(list);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(L"1) ", rows[0].label);
    EXPECT_EQ(L"2-1) No. ___", rows[1].label);
    EXPECT_EQ(L"2-2)  of ___", rows[2].label);
    // a blank field reads "*"; trailing spaces go
    EXPECT_EQ(L"ENG123", rows[0].match);
    EXPECT_EQ(L"*", rows[1].match);
    EXPECT_EQ(L"7", rows[2].match);
    EXPECT_EQ(6, rows[0].length);
    // The length is that of the field in the cell, 3 characters, although the trimmed match "7"
    // has one.
    EXPECT_EQ(3, rows[2].length);
}

TEST_F(DataFields, RowsTakeTheRequirementsByFieldNumber)
{
    struct Case
    {
        // Numbers count the fields through the whole cell, so 3 is the second field of the second
        // text. An empty string gives "*" in all rows, unlike the null of the test above, which
        // reads the cell's contents. Quotes keep the comma of "1=A,B" in the value, yet in "2=P
        // ,3=Q" the comma before a new number still separates two items.
        const wchar_t*            requirements;
        std::vector<std::wstring> matches;
    } cases[] = {
        {L"", {L"*", L"*", L"*"}},
        {L"\"1=A,B\",3=X*", {L"A,B", L"*", L"X*"}},
        {L"\"2=P  ,3=Q\"", {L"*", L"P", L"Q"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.requirements, c.requirements + std::wcslen(c.requirements)));
        // The cases share one list, so the rows of the case before have to go first.
        mdlListModel_empty(list, true);
        ASSERT_EQ(0, fteEDF_setListModelFromCellAndString(list, door(), c.requirements));
        std::vector<std::wstring> got;
        for (const Row& r : rowsOf(list))
            got.push_back(r.match);
        EXPECT_EQ(c.matches, got);
    }
}

TEST_F(DataFields, NoRowsWithoutFieldsOrArguments)
{
    // BARE has no texts and so no fields, which counts as an error and leaves the list without
    // rows. This descriptor is the test's own and is freed below, apart from the one the fixture
    // keeps.
    MSElementDescr* bare = build(L"BARE");
    EXPECT_EQ(QX_ERROR, fteEDF_setListModelFromCellAndString(list, bare, nullptr));
    EXPECT_EQ(0, mdlListModel_getRowCount(list));
    mdlElmdscr_freeAll(&bare);
    EXPECT_EQ(QX_ERROR, fteEDF_setListModelFromCellAndString(nullptr, door(), nullptr));
    EXPECT_EQ(QX_ERROR, fteEDF_setListModelFromCellAndString(list, nullptr, nullptr));
    // The 7 passed below is the capacity without the terminator, one less than the array. The old
    // text shows that a refused call does not touch the buffer.
    MSWChar out[8] = L"keep";
    EXPECT_EQ(QX_ERROR, fteEDF_showDataFieldsDialog(nullptr, out, 7));
    EXPECT_STREQ(L"keep", out);
}

TEST_F(DataFields, OkWritesOneItemPerRequiredRowQuotedWhereItMust)
{
    struct Case
    {
        // A row of "*", of nothing or of spaces asks for nothing and is left out, so {"*", "ABC*",
        // "  "} gives just 2=ABC*. Trailing spaces are dropped, and a comma inside a value forces
        // the quotes around its item.
        std::vector<const wchar_t*> typed;
        const wchar_t*              written;
    } cases[] = {
        {{L"A,B", L"*", L"*"}, L"\"1=A,B\""},
        {{L"*", L"ABC*", L"  "}, L"2=ABC*"},
        {{L"X  ", L"Y", L"Z"}, L"1=X,2=Y,3=Z"},
        {{L"*", L"", L"*"}, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.written, c.written + std::wcslen(c.written)));
        mdlListModel_empty(list, true);
        ASSERT_EQ(0, fteEDF_setListModelFromCellAndString(list, door(), L""));
        // Starts with a text so that the last case proves an empty result is really written over
        // it.
        MSWChar out[FTEEDF_REQUIREMENT_CHARS + 1] = L"old";
        answerRows(c.typed, true);
        ASSERT_EQ(0, fteEDF_showDataFieldsDialog(list, out, FTEEDF_REQUIREMENT_CHARS));
        EXPECT_STREQ(c.written, out);
    }
    // the box as the user sees it
    const QXLIB_DIALOG_MsgBoxState& box = QXLIB_DIALOG_msgBoxState;
    EXPECT_STREQ(L"Enter-Data-Field Requirements", box.title);
    EXPECT_STREQ(L"Data Field #,Match String", box.columnTitles);
    // Asserted, not expected, because the widths are read through this pointer next.
    ASSERT_NE(nullptr, box.columnWidths);
    EXPECT_EQ(150, box.columnWidths[0]);
    EXPECT_EQ(210, box.columnWidths[1]);
}

TEST_F(DataFields, CancelLeavesTheStringAsItWas)
{
    ASSERT_EQ(0, fteEDF_setListModelFromCellAndString(list, door(), L"1=OLD"));
    MSWChar out[FTEEDF_REQUIREMENT_CHARS + 1] = L"1=OLD";
    answerRows({L"NEW"}, false);
    EXPECT_EQ(QX_ERROR, fteEDF_showDataFieldsDialog(list, out, FTEEDF_REQUIREMENT_CHARS));
    EXPECT_STREQ(L"1=OLD", out);

    // through the working copy too
    std::strcpy(symbologyDialog.required.cCellNameA, "DOOR");
    std::strcpy(symbologyDialog.required.cCellDataFieldsA, "1=OLD");
    symbologyDialog.checks.iCellName = 1;
    symbologyDialog.checks.iDataFields = 1;
    answerRows({L"NEW"}, false);
    // The string passed in is the same buffer that OK would write to, so this shows that
    // cancelling does not alter it on the way through the working copy either.
    EXPECT_EQ(QX_ERROR, fteEDF_editDataFields(&symbologyDialog, symbologyDialog.required.cCellDataFieldsA));
    EXPECT_STREQ("1=OLD", symbologyDialog.required.cCellDataFieldsA);
}

TEST_F(DataFields, RequirementsOverTheLimitAreCutAfterSayingSo)
{
    // five rows of 255 characters: 5 * (2 + 255) + 4 separators = 1289
    for (int r = 0; r < 5; ++r)
    {
        ListRow* row = mdlListRow_create(list);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, FTEEDF_COL_Label), L"x) ", true);
        // Each row gets its own letter, a to e, and 300 characters, of which 255 count: this is
        // how the stored string shows both the cut of a value and the order of the rows.
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, FTEEDF_COL_Match), std::wstring(300, L'a' + r).c_str(),
                                   true);
        mdlListModel_addRow(list, row);
    }
    std::vector<MSWChar> out(FTEEDF_REQUIREMENT_CHARS + 1, 0);
    answerRows({}, true);
    ASSERT_EQ(0, fteEDF_showDataFieldsDialog(list, out.data(), FTEEDF_REQUIREMENT_CHARS));
    const std::vector<std::wstring> warnings = boxes(-119);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::wstring::npos, warnings[0].find(L"upper limit for Data Fields is 1023 characters, and the current "
                                                   L"length used is 1289."));
    const std::wstring stored = out.data();
    ASSERT_EQ(1023u, stored.size());
    // 515 is 257 for the first item plus 258 for the second with its comma. Three items end at 773
    // and a fourth would end at 1031, so the limit of 1023 falls inside the fourth.
    EXPECT_EQ(L"1=" + std::wstring(255, L'a') + L",2=" + std::wstring(255, L'b'), stored.substr(0, 515));
}

// The feature has no cell name here, so the cell chooser opens first and the step cancels it. No
// answer is queued for the field list, which must not appear.
TEST_F(DataFields, ChoosingNoCellIsRefused)
{
    std::strcpy(symbologyDialog.required.cCellDataFieldsA, "1=OLD");
    symbologyDialog.checks.iDataFields = 1;
    hostTesting::pushModalStep(DIALOGID_ChooseCell, [](MSDialog*) {
        hostTesting::pressButton(DIALOGID_ChooseCell, QXLIB_ITEMID_MsgBoxCancel);
    });
    EXPECT_EQ(QX_ERROR, fteEDF_editDataFields(&symbologyDialog, nullptr));
    const std::vector<std::wstring> refused = boxes(-97);
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(L"A cell must be selected before you can define the required Data Fields.", refused[0]);
    EXPECT_STREQ("1=OLD", symbologyDialog.required.cCellDataFieldsA);
    EXPECT_EQ(nullptr, mdlDialog_find(QXLIB_DIALOGID_MsgBoxListSelect, nullptr));
}

// The pattern DO*R leads to DOOR. Row 2 starts from the string passed in, the user types Q in row
// 1, and both end up in the feature in field order.
TEST_F(DataFields, TheFeaturesCellIsFoundByPatternAndItsFieldsEdited)
{
    std::strcpy(symbologyDialog.required.cCellNameA, "DO*R");
    symbologyDialog.checks.iCellName = 1;
    symbologyDialog.checks.iDataFields = 1;
    std::vector<Row> shown;
    answerRows({L"Q"}, true, &shown);
    ASSERT_EQ(0, fteEDF_editDataFields(&symbologyDialog, "2=ABC"));
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(L"ABC", shown[1].match);
    EXPECT_STREQ("1=Q,2=ABC", symbologyDialog.required.cCellDataFieldsA);

    // without the data-field check only the cell is chosen
    symbologyDialog.checks.iDataFields = 0;
    // No dialog answer is queued for this call; it succeeds with the stored string unchanged.
    EXPECT_EQ(0, fteEDF_editDataFields(&symbologyDialog, nullptr));
    EXPECT_EQ(nullptr, mdlDialog_find(QXLIB_DIALOGID_MsgBoxListSelect, nullptr));
    EXPECT_STREQ("1=Q,2=ABC", symbologyDialog.required.cCellDataFieldsA);
}

TEST_F(DataFields, ALocatedCellOfAnotherNameIsRefusedAndTheLocateQueuedAgain)
{
    placeOld(L"WIN", {0, 0, 0});
    std::strcpy(symbologyDialog.required.cCellNameA, "DOOR");
    std::strcpy(symbologyDialog.required.cCellDataFieldsA, "1=OLD");
    symbologyDialog.checks.iCellName = 1;
    symbologyDialog.checks.iDataFields = 1;
    // Drops the events of the placement, so a queued command found below comes from the call under
    // test.
    hostTesting::clearEvents();
    EXPECT_EQ(QX_ERROR, fteEDF_readDataFieldsFromCell(request.iFilePos, model));
    const std::vector<std::wstring> warnings = boxes(-119);
    ASSERT_EQ(1u, warnings.size());
    // Position 0 means the warning begins with this text; what follows it is not checked.
    EXPECT_EQ(0u, warnings[0].find(L"WARNING: The current feature is defined with the cell name 'DOOR', but you have "
                                   L"chosen a cell with name 'WIN'.\n\n"));
    bool queued = false;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        queued |= e.kind == hostTesting::HostEvent::CommandQueued && e.number == FTEOPTIONS_CMD_ReadDataFieldsFromCell;
    EXPECT_TRUE(queued);
    EXPECT_STREQ("1=OLD", symbologyDialog.required.cCellDataFieldsA);
}

TEST_F(DataFields, ALocatedCellOfTheFeaturesNameGivesItsCurrentContents)
{
    placeOld(L"DOOR", {0, 0, 0});
    // Lower case on purpose: the name is matched without regard to case.
    std::strcpy(symbologyDialog.required.cCellNameA, "door");
    symbologyDialog.checks.iCellName = 1;
    symbologyDialog.checks.iDataFields = 1;
    std::vector<Row> shown;
    answerRows({}, true, &shown);
    ASSERT_EQ(0, fteEDF_readDataFieldsFromCell(request.iFilePos, model));
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(L"ENG123", shown[0].match);
    // Field 2 is blank in the placed cell, reads as "*" and is therefore missing from the string,
    // while 7 keeps its field number 3.
    EXPECT_STREQ("1=ENG123,3=7", symbologyDialog.required.cCellDataFieldsA);
    EXPECT_TRUE(boxes(-119).empty());
}

}  // namespace
