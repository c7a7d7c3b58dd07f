// The batch's substitution list: its file in both forms, the summary, and the Substitutions
// dialog driven as a user drives it (insert, delete, the checks before closing, opening a
// file over edits, the smallest size).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/faultSweep.h"
#include "common/hazardTexts.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxDialog.h"
#include "substDialog.h"

// Drives the batch's substitution list through its list model, its file functions and its dialog
// commands, and compares what comes out. The fixture takes the kept list from
// substDialog_getListModel, empties it and lets a test fill it with add, whether or not a dialog
// is open. Answers to questions and file choices are queued before the command that will ask for
// them. Results are then read from the model, the recorded message boxes, the files in a temporary
// folder and the fields of gSettings. As gSettings and the list are shared between tests, SetUp
// resets them and TearDown empties the list and puts the settings back.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

namespace fs = std::filesystem;

// Texts of one row in the order in which add puts them into columns 0 to 4. Flags and the wildcard
// type are texts as well, such as L"3". The struct owns nothing, so the strings must stay alive
// until add has run.
struct Row
{
    const wchar_t* enabled;
    const wchar_t* search;
    const wchar_t* replace;
    const wchar_t* wildcards;
    const wchar_t* caseSensitive;
};

// Gives the lines of a file for comparison. A final line break adds no empty entry, and a file
// that cannot be opened gives an empty vector, which a size check in the test then reports.
std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream            in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string              line;
    while (std::getline(in, line))
    {
        // The binary stream keeps the carriage return of a CR LF line. One is taken off here, so
        // "a\r\n" and "a\n" both read as "a" and the comparisons do not depend on the line ending.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A missing cell and a cell without a text both read as an empty string, so a test cannot tell
// these from a text that is really empty.
std::wstring cell(ListModel* model, int row, int column)
{
    ListCell*      c = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), column);
    const wchar_t* text = c ? mdlListCell_getStringValue(c) : nullptr;
    return text ? text : L"";
}

// Copies the texts out of the model, so the result stays valid after the model is emptied or
// changed. That lets a test keep the rows from before a save and compare them with those loaded
// later.
std::vector<std::vector<std::wstring>> rowsOf(ListModel* model)
{
    std::vector<std::vector<std::wstring>> rows;
    for (int r = 0; r < mdlListModel_getRowCount(model); ++r)
    {
        rows.emplace_back();
        for (int c = 0; c < SUBSTDIALOG_COLUMNS; ++c)
            rows.back().push_back(cell(model, r, c));
    }
    return rows;
}

class SubstDialog : public ::testing::Test
{
protected:
    // Attached once and kept for the whole run, so it is static while the other members belong to
    // a single test.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder temp{"substdialog"};
    // Set by openDialog and null until then. A test that closes the dialog itself sets it back to
    // null.
    MSDialog*          db = nullptr;
    // The kept list, which is not the fixture's to destroy: it is only emptied between tests. The
    // models that tests create for loading are destroyed by those tests.
    ListModel*         model = nullptr;

    // These copies are made when the fixture object is constructed, before SetUp overwrites the
    // settings, so TearDown can put back what was there before the test.
    DICTIONARY_SETTINGS_BATCHPROCESS batch = gSettings.dialog.batchProcess;
    DICTIONARY_SETTINGS_REPORT       report = gSettings.dialog.report;
    bool                             graphics = gSettings.graphicsMode;
    Int32                            nonGraphical = gSettings.iNonGraphical;

    static void SetUpTestSuite()
    {
        // The static pointer outlives one pass through the suite, so a repeated run does not
        // attach the application or publish its variables a second time.
        if (!app)
        {
            app = hostTesting::attachApplication(L"SUBSTDIALOGTEST", &mdlAppResources);
            mainHooks_publishHooks();
            // Dialog items reach their fields through access strings looked up in a symbol set, so
            // gSettings has to be published here before a dialog opens.
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    void SetUp() override
    {
        // Attaching happens once, so each test makes the application current again before it
        // touches the list or a dialog.
        hostTesting::setCurrentApplication(app);
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        // Fresh structures for each test. A change flag left by an earlier test would decide
        // whether opening a file asks, and a kept window size would upset the 480 expected by the
        // resizing test.
        gSettings.dialog.batchProcess.commands.substitutions = DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS{};
        gSettings.dialog.report.substitutions = DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS{};
        // The list outlives the dialog and the test, so it can come back holding an earlier test's
        // rows. That is why it is emptied at once.
        model = substDialog_getListModel(true);
        mdlListModel_empty(model, true);
        hostTesting::clearMessageBoxes();
        // An answer nobody took would otherwise go to the first question of this test.
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        // A test may have closed the dialog already, so the handle is checked for validity as well
        // as for null.
        if (db && mdlWindow_isValid(db))
        {
            mdlListModel_empty(model, true);   // nothing left to check before closing
            mdlWindow_close(db, 0);
        }
        mdlListModel_empty(model, true);
        // Work still queued runs while the test's settings are in place. Whatever it writes to
        // them is overwritten by the restore below, so this has to come first.
        hostTesting::runQueue();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        gSettings.dialog.batchProcess = batch;
        gSettings.dialog.report = report;
        gSettings.graphicsMode = graphics;
        gSettings.iNonGraphical = nonGraphical;
    }

    // Appends straight to the model, past the dialog's commands. Tests with an open dialog
    // therefore call mdlDialog_listBoxNRowsChangedRedraw afterwards, before they select rows.
    void add(const Row& row)
    {
        ListRow* r = mdlListRow_create(model);
        for (int c = 0; c < SUBSTDIALOG_COLUMNS; ++c)
        {
            // This order is the column order of the list. The array has five entries, so
            // SUBSTDIALOG_COLUMNS must not exceed 5 or the index would run past its end.
            const wchar_t* texts[] = {row.enabled, row.search, row.replace, row.wildcards, row.caseSensitive};
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(r, c), texts[c], true);
        }
        mdlListModel_addRow(model, r);
    }
    // Opens the dialog with the command a user would run and then finds it by its id. ASSERT_NE
    // needs a function returning void, so the dialog is handed over in db.
    void openDialog()
    {
        cmd_quillmarsh_batch_definesubstitutions(nullptr);
        db = mdlDialog_find(SUBSTDIALOG_ID, nullptr);
        ASSERT_NE(nullptr, db);
    }
    // Dereferences the item it finds, so openDialog must have succeeded first.
    RawItemHdr* listBox() const
    {
        return mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, SUBSTDIALOG_ITEM_List, 0)->rawItemP;
    }
    // Selects the rows from first to last, both included and counted from 0, over all columns. It
    // sets the cells directly; the test of copying a row into the fields uses
    // hostTesting::selectRow instead.
    void select(int first, int last)
    {
        mdlDialog_listBoxSelectCells(listBox(), first, last, 0, SUBSTDIALOG_COLUMNS - 1, true, false);
    }
    // Gives the texts of the boxes shown since the last clearMessageBoxes, so a test must clear
    // them first if it wants to count just the next command's boxes.
    std::vector<std::wstring> boxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(SubstDialog, SavedFilesHaveTheirFormAndBothLoadBackIntoTheSameRows)
{
    add({L"1", L"ABC", L"XYZ", L"3", L"0"});
    // The blank and the comma separate the two forms: the .txt form quotes both texts, while the
    // .csv form quotes only the one with the comma.
    add({L"1", L"MAIN ROAD", L"A,B", L"0", L"1"});
    const auto saved = rowsOf(model);
    struct Case
    {
        // The extension chooses the form, and the capitals in "s.TXT" show that its case does not
        // matter.
        const char*              name;
        bool                     header;
        std::vector<std::string> rows;
    } cases[] = {
        {"s.TXT", true, {"1, ABC, XYZ, 3, 0", "1, \"MAIN ROAD\", \"A,B\", 0, 1"}},
        {"s.csv", false, {"1,ABC,XYZ,3,0", "1,MAIN ROAD,\"A,B\",0,1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = temp.path() / c.name;
        ASSERT_EQ(QX_SUCCESS, substDialog_saveToFile(model, path.wstring().c_str()));
        const auto lines = readLines(path);
        // For the .txt form this is 2 rows + 17 header lines = 19, for the .csv form just 2. It is
        // an ASSERT because the fixed indexes below, up to 16, need those lines to exist.
        ASSERT_EQ(c.rows.size() + (c.header ? 17 : 0), lines.size());
        if (c.header)
        {
            EXPECT_EQ(std::string(95, '#'), lines[0]);
            EXPECT_EQ("#", lines[1]);
            EXPECT_EQ("# Search / Replace Substitutions File", lines[2]);
            EXPECT_EQ("# Created automatically by Quillmarsh : Version 8.01.69 MicroStation   (English)", lines[3]);
            // A search from the back that starts at position 0 can match only at the start, so
            // this tests the beginning of the line and leaves the rest of it open.
            EXPECT_EQ(0u, lines[4].rfind("# on ", 0));
            EXPECT_EQ("#", lines[5]);
            EXPECT_EQ("# Note 1: Comments are preceded by the hash '#' symbol.", lines[6]);
            EXPECT_EQ("#         quotation marks.", lines[10]);
            EXPECT_EQ("#", lines[11]);
            EXPECT_EQ(std::string(95, '#'), lines[15]);
            EXPECT_EQ("", lines[16]);
        }
        // Counted from the end, so the same comparison works with and without the header.
        EXPECT_EQ(c.rows, std::vector<std::string>(lines.end() - c.rows.size(), lines.end()));

        // A separate model keeps the saved list intact. Equal rows also show that the 17 header
        // lines, the blank one included, add no row of their own.
        ListModel* loaded = mdlListModel_create(SUBSTDIALOG_COLUMNS);
        ASSERT_EQ(QX_SUCCESS, substDialog_loadFromFile(loaded, path.wstring().c_str()));
        EXPECT_EQ(saved, rowsOf(loaded));
        mdlListModel_destroy(loaded, true);
    }
}

/* Property: any search or replace text without a line break comes back from both forms
   of the file, and files written before still load as they did. */
TEST_F(SubstDialog, AnyTextComesBackFromBothFormsAndOldFilesLoadAsBefore)
{
    qmtest::HazardTexts texts(19);
    const std::vector<std::wstring> values = texts.batch(40, false);
    // Two texts make one row, so 40 texts give 20 rows. The bound i + 1 leaves out a last text
    // without a partner.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        add({L"1", values[i].c_str(), values[i + 1].c_str(), L"3", L"0"});
    // Blanks around an unquoted value are dropped on loading, so these leading blanks survive only
    // if the save protects them.
    add({L"1", L" ST", L" STREET", L"0", L"1"});
    const auto saved = rowsOf(model);
    for (const char* name : {"p.txt", "p.csv"})
    {
        SCOPED_TRACE(name);
        const fs::path path = temp.path() / name;
        ASSERT_EQ(QX_SUCCESS, substDialog_saveToFile(model, path.wstring().c_str()));
        ListModel* loaded = mdlListModel_create(SUBSTDIALOG_COLUMNS);
        ASSERT_EQ(QX_SUCCESS, substDialog_loadFromFile(loaded, path.wstring().c_str()));
        EXPECT_EQ(saved, rowsOf(loaded));
        mdlListModel_destroy(loaded, true);
    }

    // a text no line can carry is refused, and the file is not written
    mdlListModel_empty(model, true);
    add({L"1", L"TWO\nLINES", L"X", L"0", L"0"});
    const fs::path refused = temp.path() / "r.csv";
    EXPECT_EQ(QX_ERROR, substDialog_saveToFile(model, refused.wstring().c_str()));
    openDialog();
    // Queued beforehand, because the command asks for the file name while it runs and does not
    // return in between.
    hostTesting::pushFileAnswer(refused.wstring());
    cmd_quillmarsh_batch_substitutions_filesaveas(nullptr);
    // Boxes were last cleared in SetUp, so a count of one also shows that the direct save above
    // reported its error by status alone, without a box.
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_EQ(0u, boxTexts()[0].rfind(L"The substitutions could not be saved to", 0));

    const fs::path old = temp.path() / "old.txt";
    {
        std::ofstream out(old, std::ios::binary);
        // The first two rows have a blank after each comma and the third has none. Both spellings
        // have to load from one file.
        out << "# written before\r\n1, ABC, XYZ, 3, 0\r\n1, \"MAIN ROAD\", \"A,B\", 0, 1\r\n0,X,Y,2,0\r\n";
    }
    ListModel* loaded = mdlListModel_create(SUBSTDIALOG_COLUMNS);
    ASSERT_EQ(QX_SUCCESS, substDialog_loadFromFile(loaded, old.wstring().c_str()));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1", L"ABC", L"XYZ", L"3", L"0"},
                                                      {L"1", L"MAIN ROAD", L"A,B", L"0", L"1"},
                                                      {L"0", L"X", L"Y", L"2", L"0"}}),
              rowsOf(loaded));
    mdlListModel_destroy(loaded, true);
}

// The save swept over the stand-in's injected faults, in both forms, over an existing file
// and as a new one: the new file whole and success, or a failure with the old one byte for
// byte and nothing beside it; ended at each call, the next save finds old or new and
// leaves nothing beside.
TEST_F(SubstDialog, EveryWriteOfASaveSurvivesItsFailureAndItsInterruption)
{
    add({L"1", L"ABC", L"XYZ", L"3", L"0"});
    // A folder of its own, so that the snapshots hold nothing but what the save itself puts there.
    const fs::path folder = temp.path() / "swept";
    fs::create_directories(folder);
    const std::vector<fs::path> watched = {folder};
    for (const char* name : {"s.txt", "s.csv"})
    {
        SCOPED_TRACE(name);
        const fs::path path = folder / name;
        ASSERT_EQ(QX_SUCCESS, substDialog_saveToFile(model, path.wstring().c_str()));
        // Taken before the second row is added: the old file holds one row and the new one two, so
        // the two states can be told apart after a fault.
        const qmtest::Snapshot earlier = qmtest::snapshot(watched, false);
        add({L"1", L"MAIN ROAD", L"A,B", L"0", L"1"});
        const auto save = [&] { return substDialog_saveToFile(model, path.wstring().c_str()) == QX_SUCCESS; };
        // The second function of a job sets up its starting state, either the one-row file or an
        // empty folder; the last one runs the save. The lambdas refer to local variables, so the
        // jobs must not outlive this pass of the loop.
        qmtest::SweepJob jobs[] = {
            {"over the old file", watched, [&] { qmtest::restore(watched, earlier); }, save},
            {"a new file", watched, [&] { qmtest::restore(watched, {}); }, save},
        };
        for (qmtest::SweepJob& job : jobs)
            EXPECT_GT(qmtest::sweep(job), 1u);
        // Empties the folder and then takes off the second row, so that the .csv pass starts from
        // one row and no files, just as the .txt pass did.
        qmtest::restore(watched, {});
        mdlListModel_removeRowAtIndex(model, 1);
    }
}

// The wording has three cases to cover: zero takes the plural with a digit, one is written as a
// word, and larger counts take the digit again.
TEST_F(SubstDialog, SummaryCountsTheRows)
{
    struct Case
    {
        int         rows;
        const char* summary;
    } cases[] = {{0, "0 substitutions defined"}, {1, "One substitution defined"}, {3, "3 substitutions defined"}};
    for (const Case& c : cases)
    {
        mdlListModel_empty(model, true);
        for (int i = 0; i < c.rows; ++i)
            add({L"1", L"A", L"B", L"0", L"0"});
        substDialog_updateRowSummary(model);
        EXPECT_STREQ(c.summary, gSettings.dialog.batchProcess.commands.substitutions.cSummaryA);
    }
    // without a model the kept list counts, the dialog closed or open
    substDialog_updateRowSummary(nullptr);
    // The last pass of the loop left three rows in the kept list, and those are what is counted
    // here.
    EXPECT_STREQ("3 substitutions defined", gSettings.dialog.batchProcess.commands.substitutions.cSummaryA);
    openDialog();
    mdlListModel_empty(model, true);
    add({L"1", L"A", L"B", L"0", L"0"});
    substDialog_updateRowSummary(nullptr);
    EXPECT_STREQ("One substitution defined", gSettings.dialog.batchProcess.commands.substitutions.cSummaryA);
}

TEST_F(SubstDialog, DeletingSeveralRowsAsksOnceAndOneRowAsksNothing)
{
    openDialog();
    for (const wchar_t* text : {L"A", L"B", L"C", L"D", L"E"})
        add({L"1", text, L"", L"0", L"0"});
    mdlDialog_listBoxNRowsChangedRedraw(listBox(), false);

    // Rows 1 to 3 are B, C and D. Cancelling must leave all five rows in place.
    select(1, 3);
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_batch_substitutions_editdelete(nullptr);
    EXPECT_EQ(5, mdlListModel_getRowCount(model));

    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    // Nothing is selected anew: the cancelled command left the selection as it was, so this one
    // removes the same three rows and 5 - 3 = 2 remain, A and E.
    cmd_quillmarsh_batch_substitutions_editdelete(nullptr);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-13, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"Are you sure you wish to delete the 3 selected rows?", hostTesting::messageBoxes()[0].text);
    ASSERT_EQ(2, mdlListModel_getRowCount(model));
    EXPECT_EQ(L"A", cell(model, 0, 1));
    EXPECT_EQ(L"E", cell(model, 1, 1));
    EXPECT_TRUE(gSettings.dialog.batchProcess.commands.substitutions.biFileChanged);

    hostTesting::clearMessageBoxes();
    // Deselects more rows than are left, so nothing of the earlier selection stays. A second
    // selected row would bring the question back.
    mdlDialog_listBoxSelectCells(listBox(), 0, 10, 0, SUBSTDIALOG_COLUMNS - 1, false, false);
    select(0, 0);
    cmd_quillmarsh_batch_substitutions_editdelete(nullptr);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    ASSERT_EQ(1, mdlListModel_getRowCount(model));
    EXPECT_EQ(L"E", cell(model, 0, 1));
    // The test does not call substDialog_updateRowSummary here, so the delete command must have
    // renewed the summary itself.
    EXPECT_STREQ("One substitution defined", gSettings.dialog.batchProcess.commands.substitutions.cSummaryA);
}

TEST_F(SubstDialog, InsertPutsARowFromTheFieldsBeforeTheSelectionAndEditsWriteIntoIt)
{
    openDialog();
    add({L"1", L"A", L"", L"0", L"0"});
    add({L"1", L"B", L"", L"0", L"0"});
    mdlDialog_listBoxNRowsChangedRedraw(listBox(), false);
    auto& f = gSettings.dialog.batchProcess.commands.substitutions;
    // These three differ from both rows in the list, so finding them in the new row proves that
    // they came from the fields.
    f.iEnabled = 0;
    f.iWildcards = 2;
    f.iTextCaseSensitive = 1;
    std::strcpy(f.cSearchTextA, "B");   // what selecting row 1 left in the fields
    select(1, 1);
    cmd_quillmarsh_batch_substitutions_editinsert(nullptr);
    ASSERT_EQ(3, mdlListModel_getRowCount(model));
    // The flags and the wildcard type are taken from the fields, but both texts start empty,
    // although the search field held "B". The old row B has moved to index 2.
    EXPECT_EQ((std::vector<std::wstring>{L"0", L"", L"", L"2", L"1"}), rowsOf(model)[1]);
    // The selection must move to the new row. If it stayed with B, the next edit of the fields
    // would be written into B.
    EXPECT_TRUE(mdlDialog_listBoxCellIsSelected(listBox(), 1, 0));
    EXPECT_FALSE(mdlDialog_listBoxCellIsSelected(listBox(), 2, 0));
    EXPECT_TRUE(f.biFileChanged);

    // the fields go into the one selected row; a disabled row locks the texts
    std::strcpy(f.cSearchTextA, "OLD");
    std::strcpy(f.cReplaceTextA, "NEW");
    substDialog_update();
    EXPECT_EQ(L"OLD", cell(model, 1, 1));
    EXPECT_EQ(L"NEW", cell(model, 1, 2));
    auto enabled = [this](UInt32 type, Int32 id) {
        return mdlDialog_itemGetEnabledState(db, mdlDialog_itemGetByTypeAndId(db, type, id, 0)->itemIndex);
    };
    // The toggle stays usable on a disabled row, as otherwise the row could not be switched on
    // again.
    EXPECT_TRUE(enabled(RTYPE_ToggleButton, SUBSTDIALOG_ITEM_Enabled));
    EXPECT_FALSE(enabled(RTYPE_Text, SUBSTDIALOG_ITEM_Search));
    f.iEnabled = 1;
    substDialog_update();
    EXPECT_TRUE(enabled(RTYPE_Text, SUBSTDIALOG_ITEM_Search));
    EXPECT_TRUE(enabled(RTYPE_PushButton, SUBSTDIALOG_ITEM_Delete));
}

TEST_F(SubstDialog, SelectingARowCopiesItIntoTheFields)
{
    openDialog();
    add({L"1", L"A", L"B", L"0", L"0"});
    // Differs from row 0 in all five columns, so a field filled from the wrong row shows up.
    add({L"0", L"MAIN ROAD", L"A,B", L"4", L"1"});
    mdlDialog_listBoxNRowsChangedRedraw(listBox(), false);
    ASSERT_TRUE(hostTesting::selectRow(SUBSTDIALOG_ID, RTYPE_ListBox, SUBSTDIALOG_ITEM_List, 1));
    const auto& f = gSettings.dialog.batchProcess.commands.substitutions;
    EXPECT_EQ(0, f.iEnabled);
    EXPECT_STREQ("MAIN ROAD", f.cSearchTextA);
    EXPECT_STREQ("A,B", f.cReplaceTextA);
    EXPECT_EQ(4, f.iWildcards);
    EXPECT_EQ(1, f.iTextCaseSensitive);
    // Filling the fields must not write their former contents back into the row just selected.
    EXPECT_EQ((std::vector<std::wstring>{L"0", L"MAIN ROAD", L"A,B", L"4", L"1"}), rowsOf(model)[1]);
}

// Only enabled rows count. In the first case the empty text in row 1 is passed over because that
// row is disabled, and row 4 is reported; rows and columns are counted from 0. A repeat needs the
// same wildcard type and two enabled rows, and a case-sensitive second row does not match "ABC"
// with "abc".
TEST_F(SubstDialog, TheCheckBeforeClosingWarnsOfEmptyAndRepeatedTexts)
{
    struct Case
    {
        const char*       name;
        std::vector<Row>  rows;
        // CANCEL is queued even where no prompt is expected: a box that came up anyway would take
        // it and turn the expected true into false.
        int               answer;
        bool              result;
        std::wstring      prompt;   // empty: none
    } cases[] = {
        {"empty search text",
         {{L"1", L"A", L"", L"0", L"0"}, {L"0", L"", L"", L"0", L"0"}, {L"1", L"B", L"", L"0", L"0"},
          {L"1", L"C", L"", L"0", L"0"}, {L"1", L"", L"X", L"0", L"0"}},
         ACTIONBUTTON_CANCEL, false,
         L"WARNING: No text defined in column 1 of row 4.\n\nDo you wish to continue?"},
        {"empty text answered OK", {{L"1", L"", L"X", L"0", L"0"}}, ACTIONBUTTON_OK, true,
         L"WARNING: No text defined in column 1 of row 0.\n\nDo you wish to continue?"},
        {"same text in another case", {{L"1", L"ABC", L"", L"3", L"0"}, {L"1", L"abc", L"", L"3", L"0"}},
         ACTIONBUTTON_CANCEL, false,
         L"WARNING: The text 'ABC' is already defined on row 1.\n\nDo you wish to continue?"},
        {"case-sensitive second row", {{L"1", L"ABC", L"", L"3", L"0"}, {L"1", L"abc", L"", L"3", L"1"}},
         ACTIONBUTTON_CANCEL, true, L""},
        {"other wildcard type", {{L"1", L"ABC", L"", L"3", L"0"}, {L"1", L"ABC", L"", L"1", L"0"}},
         ACTIONBUTTON_CANCEL, true, L""},
        {"repeat disabled", {{L"1", L"ABC", L"", L"3", L"0"}, {L"0", L"ABC", L"", L"3", L"0"}}, ACTIONBUTTON_CANCEL,
         true, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mdlListModel_empty(model, true);
        for (const Row& r : c.rows)
            add(r);
        hostTesting::clearMessageBoxes();
        // A case without a prompt leaves its answer in the queue, where the next case would take
        // it.
        hostTesting::clearAnswers();
        hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(c.result, substDialog_checkStrings(model, 2));
        if (c.prompt.empty())
            EXPECT_TRUE(boxTexts().empty());
        else
        {
            ASSERT_EQ(1u, boxTexts().size());
            EXPECT_EQ(c.prompt, boxTexts()[0]);
            EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
        }
    }
    // A null model and a second argument of 0 give the same result as a refused warning.
    EXPECT_FALSE(substDialog_checkStrings(nullptr, 2));
    EXPECT_FALSE(substDialog_checkStrings(model, 0));
}

TEST_F(SubstDialog, ClosingWithARefusedWarningKeepsTheDialogOpen)
{
    openDialog();
    add({L"1", L"", L"X", L"0", L"0"});
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    // The call returns true although the dialog stays open, so only the search by id below tells
    // whether it closed.
    EXPECT_TRUE(hostTesting::closeDialog(SUBSTDIALOG_ID, ACTIONBUTTON_CANCEL));
    EXPECT_NE(nullptr, mdlDialog_find(SUBSTDIALOG_ID, nullptr));
    // The row is still empty, so the second attempt asks again and needs an answer of its own.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_TRUE(hostTesting::closeDialog(SUBSTDIALOG_ID, ACTIONBUTTON_CANCEL));
    EXPECT_EQ(nullptr, mdlDialog_find(SUBSTDIALOG_ID, nullptr));
    // The dialog is gone, so TearDown must not try to close it.
    db = nullptr;
    EXPECT_EQ(1, mdlListModel_getRowCount(model));   // the list outlives the dialog
}

TEST_F(SubstDialog, OpeningAFileAfterEditsAsksAndACancelledChoiceKeepsTheList)
{
    const fs::path file = temp.path() / "in.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "# comment\r\n1, \"MAIN ROAD\", \" A,B \", 0, 1\r\n0,X,Y,2,0\r\n";
    }
    openDialog();
    hostTesting::pushFileAnswer(file.wstring());
    cmd_quillmarsh_batch_substitutions_fileopen(nullptr);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());   // nothing edited yet
    // blanks around values go, those inside quotes stay
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1", L"MAIN ROAD", L" A,B ", L"0", L"1"},
                                                      {L"0", L"X", L"Y", L"2", L"0"}}),
              rowsOf(model));
    // Rows that come from opening a file do not count as edits. Inserting a file below does: it
    // adds its 2 rows to the 2 present and sets the flag.
    EXPECT_FALSE(gSettings.dialog.batchProcess.commands.substitutions.biFileChanged);

    hostTesting::pushFileAnswer(file.wstring());
    cmd_quillmarsh_batch_substitutions_fileinsert(nullptr);
    EXPECT_EQ(4, mdlListModel_getRowCount(model));
    EXPECT_TRUE(gSettings.dialog.batchProcess.commands.substitutions.biFileChanged);

    // No file answer is queued, because the question about discarding comes before the choice of a
    // file.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_batch_substitutions_fileopen(nullptr);
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_EQ(L"WARNING: This will discard all current entries in the List Box.\n\nDo you wish to continue?",
              boxTexts()[0]);
    EXPECT_EQ(4, mdlListModel_getRowCount(model));

    // a cancelled choice of file leaves the list and its edits as they were
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    hostTesting::pushFileAnswer(L"");
    cmd_quillmarsh_batch_substitutions_fileopen(nullptr);
    // The OK alone must not empty the list: the rows may go only once a file has really been
    // chosen.
    EXPECT_EQ(4, mdlListModel_getRowCount(model));
    EXPECT_TRUE(gSettings.dialog.batchProcess.commands.substitutions.biFileChanged);

    // an unedited list is not asked about, and a cancel keeps it too
    hostTesting::pushFileAnswer(file.wstring());
    cmd_quillmarsh_batch_substitutions_fileopen(nullptr);
    // Two rows show that opening replaces the four; inserting would have made six.
    EXPECT_EQ(2, mdlListModel_getRowCount(model));
    hostTesting::clearMessageBoxes();
    hostTesting::pushFileAnswer(L"");
    cmd_quillmarsh_batch_substitutions_fileopen(nullptr);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(2, mdlListModel_getRowCount(model));
    EXPECT_STREQ("2 substitutions defined", gSettings.dialog.batchProcess.commands.substitutions.cSummaryA);
}

TEST_F(SubstDialog, EditQueuesTheQuotedFileForItsProgram)
{
    openDialog();
    // Opening the dialog may record events of its own, so they are dropped before the command
    // runs.
    hostTesting::clearEvents();
    hostTesting::pushFileAnswer(L"/tmp/my subst.txt");
    cmd_quillmarsh_batch_substitutions_fileedit(nullptr);
    std::vector<std::pair<UInt64, std::wstring>> queued;
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued)
            queued.emplace_back(e.number, e.text);
    // Exactly one command is expected. The path holds a blank, so without quotes it would fall
    // into two arguments.
    EXPECT_EQ((std::vector<std::pair<UInt64, std::wstring>>{{0x0306000000000000ULL, L"\"/tmp/my subst.txt\""}}),
              queued);
}

TEST_F(SubstDialog, ResizingBelowTheSmallestSizeIsRaisedToIt)
{
    openDialog();
    EXPECT_EQ(480, gSettings.dialog.report.substitutions.iLastDialogWidth);
    // Both measures are below their minimum, so width and height are each tested.
    ASSERT_TRUE(hostTesting::moveWindow(SUBSTDIALOG_ID, 200, 250));
    EXPECT_EQ(SUBSTDIALOG_MIN_WIDTH, gSettings.dialog.report.substitutions.iLastDialogWidth);
    EXPECT_EQ(SUBSTDIALOG_MIN_HEIGHT, gSettings.dialog.report.substitutions.iLastDialogHeight);
    Sextent list{};
    ASSERT_NE(nullptr, qxDialog_itemGetExtent(db, SUBSTDIALOG_ITEM_List, RTYPE_ListBox, &list));
    // The list box must follow the raised width, not the 200 that was asked for, and stays 12
    // narrower than the dialog.
    EXPECT_EQ(SUBSTDIALOG_MIN_WIDTH - 12, list.width);
}

} // namespace
