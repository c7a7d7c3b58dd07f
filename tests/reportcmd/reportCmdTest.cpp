// The report key-ins: typed through the add-in's command table to their handlers (the silent
// argument, the prompt switches), deleting a report on each driver, and the design-file list's
// rows removed from a list box's selection.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "db/dbFixture.h"
#include "host/testing.h"
#include "host/testingListBox.h"
#include "log/logFixture.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlParse.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxDB.h"
#include "qxDialogMsgBox.h"
#include "qxListBox.h"
#include "reportCmd.h"
#include "reportFile.h"
#include "reportTables.h"
#include "reportXml.h"
#include "users.h"

namespace {

using hostTesting::MessageBoxRecord;

// The id shares one resource table with the add-in's own dialogs, so it has to differ from theirs.
const Int32 kTestDialog = 9116;
// The list box carries the id under which the row tests look it up. Eight rows of height are
// enough to show the six rows those tests build.
const DialogItemRsc kItems[] = {{RTYPE_ListBox, REPORTCMD_LISTBOXID_Files, {5, 5, 200, 8 * HOST_LIST_ROW_HEIGHT},
                                 L"Files", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc  kDialog = {kTestDialog, L"Files", 0, 0, {0, 0, 220, 200}, kItems, 1};

/* The add-in's own resources (command table, message boxes) and a dialog with the list box. */
const MdlResourceTable* cmdResources()
{
    // Both objects are static because the returned table points into the vector's storage, and the
    // application attached with it goes on using it after this call.
    static std::vector<MdlResourceEntry> entries;
    static MdlResourceTable              table{};
    // The table is built once. Adding entries again on a later call could move the vector's
    // storage under an application that is already attached.
    if (entries.empty())
    {
        entries.assign(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        entries.push_back({RTYPE_DialogBox, kTestDialog, &kDialog, sizeof kDialog});
        // The pointer is taken after the last push_back, since growing the vector may move its
        // elements.
        table = {entries.data(), int(entries.size())};
    }
    return &table;
}

// Holds the set-up shared by the plain and the database fixtures. It does not derive from a test
// class itself, so that it can be combined with ::testing::Test in one and with DbTest in the
// other. The saved settings are copied when the fixture is constructed, before a set-up changes
// them.
class ReportCmdBase : protected qmlog::LogFolder
{
protected:
    // Attached by the first test that needs it and shared by both fixtures for the rest of the
    // process.
    static inline MdlDescP app = nullptr;
    DICTIONARY_SETTINGS_REPORT  savedReport = gSettings.dialog.report;
    DICTIONARY_SETTINGS_PROMPTS savedPrompts = gSettings.dialog.prompts;
    UserProfile                 savedUser = gSettings.currentUser;
    bool                        savedGraphics = gSettings.graphicsMode;
    Int32                       savedNonGraphical = gSettings.iNonGraphical;
    UInt32                      savedTcbFlags = tcb->flags;
    // An array cannot be initialised from another array, so setUpCommands fills this one.
    // tearDownCommands copies it back and may therefore run only after setUpCommands.
    char                        savedNaming[sizeof gSettings.config.cReportNamingA];

    void setUpCommands()
    {
        // Attaching the application, loading its command table and publishing the commands happen
        // once per process. Without these steps typed key-ins would not reach their handlers.
        if (!app)
        {
            app = hostTesting::attachApplication(L"REPORTCMDTEST", cmdResources());
            hostTesting::setCurrentApplication(app);
            ASSERT_EQ(SUCCESS, mdlParse_loadCommandTable(L"QUILLMARSH"));
            ASSERT_EQ(SUCCESS, mainUtility_publishCommands());
        }
        // Set again for each test, because another suite in the same process may have made its own
        // application current.
        hostTesting::setCurrentApplication(app);
        openLogFolder();
        std::memcpy(savedNaming, gSettings.config.cReportNamingA, sizeof savedNaming);
        // Message boxes are part of what is tested, so the run starts in graphics mode. Tests of
        // the silent path switch it off themselves.
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        // Boxes, events and answers are recorded globally. Leftovers of an earlier test would be
        // counted here or would answer the wrong prompt.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }

    void tearDownCommands()
    {
        // Commands still queued run first, while the test's settings are in place, and the boxes
        // they may open are closed next. Restoring the settings before this would let those
        // commands work on the user's values.
        hostTesting::runQueue();
        qxDialogMsgBox_closeAll();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        reportFile_destroyList();
        gSettings.dialog.report = savedReport;
        gSettings.dialog.prompts = savedPrompts;
        gSettings.currentUser = savedUser;
        gSettings.graphicsMode = savedGraphics;
        gSettings.iNonGraphical = savedNonGraphical;
        tcb->flags = savedTcbFlags;
        std::memcpy(gSettings.config.cReportNamingA, savedNaming, sizeof savedNaming);
        closeLogFolder();
    }

    // Returns the texts in the order the boxes appeared. Comparing the whole vector also catches a
    // box that was not expected.
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> texts;
        for (const MessageBoxRecord& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

class ReportCmd : public ::testing::Test, protected ReportCmdBase
{
protected:
    void SetUp() override { setUpCommands(); }
    void TearDown() override { tearDownCommands(); }
};

/* ---- the silent argument ---- */

TEST_F(ReportCmd, OnlySilentInAnyCaseAsksForASilentRun)
{
    // Case and surrounding blanks do not matter, but the word has to stand alone: " silent " asks
    // for a silent run, while "silently" and "silent now" do not.
    struct Case { const MSWChar* argument; bool silent; } cases[] = {
        {L"SILENT", true}, {L"silent", true}, {L"SiLeNt", true}, {L" silent ", true},
        {nullptr, false},  {L"", false},      {L"1", false},     {L"silently", false},
        {L"silent now", false}, {L"QUIET", false},
    };
    // The null argument gets a placeholder for the failure message, so that toUtf8 is not handed a
    // null pointer.
    for (const Case& c : cases)
        EXPECT_EQ(c.silent, reportCmd_isSilent(c.argument)) << hostTesting::toUtf8(c.argument ? c.argument : L"<null>");
}

/* ---- the Report dialog ---- */

TEST_F(ReportCmd, WithoutTheReportingRightTheDialogStaysClosed)
{
    // The base fixture does not save the login settings, so this flag is put back by hand right
    // after the key-in.
    const bool logged = gSettings.login.bDisciplineLoggedIn;
    gSettings.login.bDisciplineLoggedIn = true;
    // The user has some right, but not the one for reports, so the refusal must depend on that
    // particular right.
    gSettings.currentUser.iRights = USERS_RIGHT_Conform;
    // A value other than 0 makes the reset visible in the check below.
    gSettings.dialog.report.iCertify = 1;
    hostTesting::typeKeyin(L"QUILLMARSH REPORT");
    gSettings.login.bDisciplineLoggedIn = logged;
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: You do not currently have the required 'Create Reports' privilege."
                                        L"\n\nContact your Quillmarsh Server Administrator to be granted this privilege."},
              boxTexts());
    EXPECT_EQ(0, gSettings.dialog.report.iCertify);   // reset before the right is tested
    // The box alone does not prove that the dialog stayed closed, so the host's events are
    // searched for its opening as well.
    for (const hostTesting::HostEvent& e : hostTesting::events())
        EXPECT_FALSE(e.kind == hostTesting::HostEvent::DialogOpened && e.number == REPORTCMD_DIALOGID_Report);
}

/* ---- the prompt switches, typed ---- */

TEST_F(ReportCmd, EachPromptKeyinTypedTwiceLeavesItsSwitchAsItWas)
{
    // The table below keeps pointers into this structure. They stay valid because the loop assigns
    // to it in place.
    DICTIONARY_SETTINGS_PROMPTS_DISABLED& d = gSettings.dialog.prompts.disabled;
    // Pairs the last word of each key-in with the switch it must flip. A new prompt switch needs a
    // row here, or neither its key-in nor its independence from the others is tested.
    struct Case { const wchar_t* word; Int32* value; } cases[] = {
        {L"CONTINUE", &d.iBatchCommandPrompt},
        {L"OVERWRITEWMS", &d.iOverwriteWatermarks},
        {L"OVERWRITEREPORT", &d.iOverwriteExistReport},
        {L"MULTIMARKERS", &d.iMultipleMarkers},
        {L"MULTIWMS", &d.iMultipleWatermarks},
        {L"DIFFERINGWMSETTINGS", &d.iDifferingWMSettings},
        {L"DIFFERINGFEATURETABLES", &d.iDifferingFeatureTables},
        {L"GEOREFERENCES", &d.iGeoreferencedModels},
        {L"DIFFERINGREFNESTLEVEL", &d.iDifferingNestingLevel},
        {L"MAXLOGGABLE", &d.iMaxLoggableErrors},
        {L"REFLIMITEXCEEDED", &d.iExceeded255Refs},
        {L"SCANPERIODDEFINED", &d.iScanPeriodDefined},
    };
    for (const Case& c : cases)
        for (Int32 start : {0, 1})
        {
            // Everything is set to 0 before the one switch gets its start value, so the sum taken
            // further down shows whether another switch was changed.
            d = DICTIONARY_SETTINGS_PROMPTS_DISABLED{};
            *c.value = start;
            const std::wstring keyin = std::wstring(L"QUILLMARSH REPORT PROMPT ") + c.word;
            hostTesting::typeKeyin(keyin);
            // The key-in flips between 0 and 1: a start of 0 gives 1 after the first typing and 0
            // after the second, a start of 1 gives 0 and then 1.
            EXPECT_EQ(1 - start, *c.value) << hostTesting::toUtf8(keyin) << " once";
            hostTesting::typeKeyin(keyin);
            EXPECT_EQ(start, *c.value) << hostTesting::toUtf8(keyin) << " twice";
            // no other switch moved with it
            Int32 others = 0;
            for (const Case& o : cases)
                if (o.value != c.value)
                    others += *o.value;
            EXPECT_EQ(0, others) << hostTesting::toUtf8(keyin);
        }
    // A word missing from the command table would leave an event of this kind.
    for (const hostTesting::HostEvent& e : hostTesting::events())
        EXPECT_NE(hostTesting::HostEvent::KeyinUnknown, e.kind) << hostTesting::toUtf8(e.text);
}

// The switch is one bit in the host's flags, so the test also checks that the other bits survive
// the change.
TEST_F(ReportCmd, TheCrossingElementsKeyinFlipsTheOverlapModeOfScans)
{
    for (UInt32 start : {0u, UInt32(TCB_FLAGS_FENCE_OVERLAP)})
    {
        // Sets the bit to the start value and takes the remaining bits from the saved flags.
        tcb->flags = (savedTcbFlags & ~TCB_FLAGS_FENCE_OVERLAP) | start;
        hostTesting::typeKeyin(L"QUILLMARSH REPORT OPTIONS CROSSINGELEMENTS");
        // The exclusive or gives the opposite state: a start of 0 expects the bit set, a start
        // with the bit set expects 0.
        EXPECT_EQ(start ^ TCB_FLAGS_FENCE_OVERLAP, tcb->flags & TCB_FLAGS_FENCE_OVERLAP);
        EXPECT_EQ(savedTcbFlags & ~TCB_FLAGS_FENCE_OVERLAP, tcb->flags & ~TCB_FLAGS_FENCE_OVERLAP);
        // Calling the handler directly must flip the same bit as the typed key-in, which brings it
        // back to the start value.
        reportDialog_toggleCrossingElements(nullptr);
        EXPECT_EQ(start, tcb->flags & TCB_FLAGS_FENCE_OVERLAP);
    }
}

/* ---- the design-file list's rows ---- */

struct Row
{
    std::wstring name;
    // The master is the row index of the design file a reference belongs to, or -1 for a design
    // file. A nested reference also names the file's row, not the row of the reference above it.
    Int64        kind, master;
    bool operator==(const Row& o) const { return name == o.name && kind == o.kind && master == o.master; }
};

// Lets a failed comparison print readable rows. A kind other than a design file is printed as a
// reference.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << hostTesting::toUtf8(r.name) << " " << (r.kind == REPORTFILE_ROW_DESIGN ? "file" : "ref")
               << " master " << r.master << "}";
}

Row file(const wchar_t* name) { return {name, REPORTFILE_ROW_DESIGN, -1}; }
Row ref(const wchar_t* name, Int64 master) { return {name, REPORTFILE_ROW_REFERENCE, master}; }

// Adds an open dialog with a list box, so the commands can read their rows from a real selection.
// A test calls build() or fills the list itself before it selects rows.
class ReportCmdRows : public ReportCmd
{
protected:
    MSDialog*   db = nullptr;
    RawItemHdr* box = nullptr;
    // Set by the test and not freed by this fixture; the base's tear-down destroys the report's
    // list.
    StringListP list = nullptr;

    void SetUp() override
    {
        ReportCmd::SetUp();
        // The dialog's resource comes from the application's table, so the base set-up has to make
        // that application current first.
        db = mdlDialog_open(0, kTestDialog);
        ASSERT_NE(nullptr, db);
        box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, REPORTCMD_LISTBOXID_Files, 0)->rawItemP;
    }
    void TearDown() override
    {
        // The window goes before the base destroys the list, since the list box still shows it.
        if (db)
            mdlWindow_close(db, 0);
        ReportCmd::TearDown();
    }

    /* a.dgn with r1 (and r1's own n1 below it) and r2; b.dgn with r3: rows 0 to 5 */
    void build()
    {
        list = reportFile_createList();
        // Makes sure the list is empty whatever creating it left behind. The fixed row numbers in
        // the tests depend on that, and the tests build the list repeatedly.
        mdlStringList_deleteMember(list, 0, mdlStringList_size(list));
        // The count runs through the references of one file, so that they line up below it in the
        // order of the calls.
        int row = -1, count = 0;
        ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(list, L"/d/a.dgn", nullptr, L"<ALL>", false, -1, nullptr, 2,
                                                            nullptr, &row, nullptr, nullptr));
        ASSERT_EQ(0, reportFile_insertRefFile(list, 0, &count, false, L"/d/r1.dgn", nullptr, L"<ALL>", 1, 0, L"r1"));
        // The 1 before the name puts n1 one level below r1, which stands at level 0. This depth
        // and its place right after r1 tie the two together, while the master is row 0 for both.
        ASSERT_EQ(0, reportFile_insertRefFile(list, 0, &count, false, L"/d/n1.dgn", nullptr, L"<ALL>", 2, 1, L"n1"));
        ASSERT_EQ(0, reportFile_insertRefFile(list, 0, &count, false, L"/d/r2.dgn", nullptr, L"<ALL>", 3, 0, L"r2"));
        ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(list, L"/d/b.dgn", nullptr, L"<ALL>", false, -1, nullptr, 2,
                                                            nullptr, &row, nullptr, nullptr));
        // The next file counts its references from 0 again, so r3 lands directly below b.dgn in
        // row 5.
        count = 0;
        ASSERT_EQ(0, reportFile_insertRefFile(list, 4, &count, false, L"/d/r3.dgn", nullptr, L"<ALL>", 4, 0, L"r3"));
        // Checks the starting point, so that a failure in building the list is not mistaken for
        // one in removing rows.
        ASSERT_EQ((std::vector<Row>{file(L"/d/a.dgn"), ref(L"r1", 0), ref(L"n1", 0), ref(L"r2", 0), file(L"/d/b.dgn"),
                                    ref(L"r3", 4)}),
                  rows());
        // A row of the list box covers several members of the string list. Without this number the
        // box's rows and the list's rows would not match.
        ASSERT_EQ(SUCCESS, mdlDialog_listBoxSetStrListP(box, list, REPORTFILE_MEMBERS_PER_ROW));
    }

    // Selects the rows one at a time, adding to the selection, so that separate rows such as 1 and
    // 4 can be chosen without those between them.
    void select(const std::vector<int>& selected)
    {
        for (int r : selected)
            mdlDialog_listBoxSelectCells(box, r, r, 0, 1, true, false);
    }

    // Reads the list itself and not the list box, so the result shows what a report would work on.
    // The name is copied into a string, which keeps the snapshot usable after the list changes.
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (int r = 0; r < reportFile_numRows(list); ++r)
        {
            const MSWChar* name = nullptr;
            Int64          kind = 0, master = 0;
            reportFile_getRow(list, r, &name, nullptr, &kind, &master, nullptr);
            out.push_back({name, kind, master});
        }
        return out;
    }
};

// Masters are row indexes, so removing a row above a file must also renumber the references below
// that file.
TEST_F(ReportCmdRows, RemovingRowsTakesTheirReferencesAndKeepsOthersOnTheirMasters)
{
    // With row 1 selected, r1 goes and takes n1 along. r2 moves up to row 1 and b.dgn from row 4
    // to row 2, so r3's master changes from 4 to 2. With row 0 selected, rows 0 to 3 go and b.dgn
    // becomes row 0.
    struct Case { std::vector<int> selected; std::vector<Row> left; } cases[] = {
        // a file takes every reference under it; b's reference points at b's new row
        {{0}, {file(L"/d/b.dgn"), ref(L"r3", 0)}},
        // a reference takes the one nested under it, not its sibling
        {{1}, {file(L"/d/a.dgn"), ref(L"r2", 0), file(L"/d/b.dgn"), ref(L"r3", 2)}},
        {{2}, {file(L"/d/a.dgn"), ref(L"r1", 0), ref(L"r2", 0), file(L"/d/b.dgn"), ref(L"r3", 3)}},
        {{3}, {file(L"/d/a.dgn"), ref(L"r1", 0), ref(L"n1", 0), file(L"/d/b.dgn"), ref(L"r3", 3)}},
        {{1, 4}, {file(L"/d/a.dgn"), ref(L"r2", 0)}},
        {{0, 1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases)
    {
        // Every case starts from the same six rows, since the case before it has removed some.
        build();
        select(c.selected);
        EXPECT_EQ(0, reportCmd_removeRows(list, box));
        EXPECT_EQ(c.left, rows()) << "selected " << ::testing::PrintToString(c.selected);
        // The rows that were selected are gone, and the selection must not pass to the rows that
        // moved into their places.
        EXPECT_EQ(0, qxListBox_getNumSelections(box));
    }
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(ReportCmdRows, RemovingReferencesKeepsTheFiles)
{
    // Selecting a file clears the references below it but keeps the file: with row 0 selected,
    // three rows go and b.dgn moves from row 4 to row 1. In the last case n1 stays although r1
    // above it goes, which is where this command differs from removing rows.
    struct Case { std::vector<int> selected; std::vector<Row> left; } cases[] = {
        {{0}, {file(L"/d/a.dgn"), file(L"/d/b.dgn"), ref(L"r3", 1)}},
        {{2}, {file(L"/d/a.dgn"), ref(L"r1", 0), ref(L"r2", 0), file(L"/d/b.dgn"), ref(L"r3", 3)}},
        {{0, 5}, {file(L"/d/a.dgn"), file(L"/d/b.dgn")}},
        // a reference row goes alone
        {{1, 3}, {file(L"/d/a.dgn"), ref(L"n1", 0), file(L"/d/b.dgn"), ref(L"r3", 2)}},
    };
    for (const Case& c : cases)
    {
        build();
        select(c.selected);
        EXPECT_EQ(0, reportCmd_removeRefs(list, box));
        EXPECT_EQ(c.left, rows()) << "selected " << ::testing::PrintToString(c.selected);
    }
}

TEST_F(ReportCmdRows, NothingSelectedRemovesNothingAndSaysSo)
{
    build();
    const std::vector<Row> before = rows();
    // The list is filled but no row is selected, so the error comes from the missing selection and
    // not from an empty list.
    EXPECT_EQ(QX_ERROR, reportCmd_removeRows(list, box));
    EXPECT_EQ(before, rows());
    EXPECT_EQ(std::vector<std::wstring>{L"No design files selected."}, boxTexts());
}

TEST_F(ReportCmdRows, ExploringQueuesTheBarePath)
{
    qmtest::TempFolder temp;
    // This test uses a file that exists on disk, unlike the names in build().
    const std::wstring  found = (temp.path() / "a.dgn").wstring();
    {
        std::FILE* f = std::fopen((temp.path() / "a.dgn").string().c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
    }
    list = reportFile_createList();
    int row = -1;
    ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(list, found.c_str(), nullptr, L"<ALL>", false, -1, nullptr, 2,
                                                        nullptr, &row, nullptr, nullptr));
    ASSERT_EQ(SUCCESS, mdlDialog_listBoxSetStrListP(box, list, REPORTFILE_MEMBERS_PER_ROW));
    select({0});
    // Without a path the command takes the selected row. With one, as in the next call, it uses
    // the path given and the selection does not matter.
    EXPECT_EQ(0, reportCmd_explore(box, list, nullptr));
    EXPECT_EQ(0, reportCmd_explore(box, list, L"/some where/x.dgn"));
    std::vector<std::wstring> queued;
    // Other commands may be queued as well, so the events are filtered by the number of this one.
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == 0x030F070000000000ULL)
            queued.push_back(e.text);
    // The blank in the second path must arrive as it was given, without quotes around it.
    EXPECT_EQ((std::vector<std::wstring>{found, L"/some where/x.dgn"}), queued);
}

/* ---- deleting a report ---- */

class ReportCmdDelete : public qmdb::DbTest, protected ReportCmdBase
{
protected:
    // Reports_Table has a fixed name, so on a shared server two runs would disturb each other
    // without this lock. As a member it is released after TearDown, once the tables have been
    // dealt with.
    std::unique_ptr<qmdb::ServerTableLock> lock;
    // Made from the process id: process 12345 gives 912345, and the result lies between 900000 and
    // 989999. It forms part of the names of the nine report tables.
    std::wstring                           number;

    void SetUp() override
    {
        // Taken before the base set-up touches the database. SQLite needs no lock here.
        if (GetParam() != qmdb::Driver::SQLite)
            lock = std::make_unique<qmdb::ServerTableLock>("Reports_Table");
        DbTest::SetUp();
        // The base may skip a driver or fail to connect. The tables and the command set-up are
        // left out then.
        if (IsSkipped() || HasFatalFailure())
            return;
        setUpCommands();
        // a number of this process, so runs on a shared server keep apart
        number = std::to_wstring(900000 + getpid() % 90000);
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        r = DICTIONARY_SETTINGS_REPORT{};
        r.iType = 0;
        // The report has two names: the one the user sees, and the number from which its table
        // names are made. Deleting needs both, the first for the index and messages, the second
        // for the tables.
        std::strcpy(r.cUserReportNameA, "Roads");
        std::strcpy(r.cReportNameA, hostTesting::toUtf8(number).c_str());
        // The name expected in the settings once the report has been deleted.
        std::strcpy(gSettings.config.cReportNamingA, "Untitled");
        tables.push_back(L"\"Reports_Table\"");
        // A kind is a single bit, from 1 to 256, which gives nine tables per report.
        for (int kind : {1, 2, 4, 8, 16, 32, 64, 128, 256})
            tables.push_back(quoted(kind));
        // An interrupted earlier run may have left tables of the same names, and creating them
        // again would fail.
        for (const std::wstring& t : tables)
            qmdb::dropEitherSpelling(t);
        exec(L"CREATE TABLE \"Reports_Table\" (Report_Number INTEGER, Report_Name VARCHAR(255), "
             L"User_Name VARCHAR(255), Action_Date VARCHAR(255));");
        exec(L"INSERT INTO \"Reports_Table\" VALUES (" + number + L", 'Roads', 'Ann Owner', 'd1');");
        // A second report in the index shows that deleting removes one entry and not the whole
        // index.
        exec(L"INSERT INTO \"Reports_Table\" VALUES (3, 'Rail', 'Ann Owner', 'd2');");
        // The table of kind 1 records who created the report. The tests on ownership depend on its
        // User_Name column.
        exec(L"CREATE TABLE " + quoted(1) + L" (Report_Number INTEGER, User_Name VARCHAR(255), "
             L"Action VARCHAR(255), Action_Date VARCHAR(255));");
        exec(L"INSERT INTO " + quoted(1) + L" VALUES (1, 'Ann Owner', 'Created', 'd1');");
        // The remaining eight tables only have to exist so that their removal can be seen, and one
        // column is enough for that.
        for (int kind : {2, 4, 8, 16, 32, 64, 128, 256})
            exec(L"CREATE TABLE " + quoted(kind) + L" (Design_File VARCHAR(255));");
    }
    void TearDown() override
    {
        // An empty connection means the set-up ended early, before there were saved settings to
        // put back.
        if (!connect.empty())
            tearDownCommands();
        DbTest::TearDown();
    }

    // The name comes from the function the program itself uses, so the tests follow a change in
    // the naming. The quotes keep a server from folding its case.
    std::wstring quoted(int kind) const
    {
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, number.c_str(), kind);
        return L"\"" + std::wstring(name) + L"\"";
    }
    // The result is 9 while the report is untouched and 0 once it is fully deleted; a value in
    // between shows a partial deletion.
    int tablesLeft() const
    {
        int left = 0;
        for (int kind : {1, 2, 4, 8, 16, 32, 64, 128, 256})
            left += qxDB_findTable(quoted(kind).c_str()) ? 1 : 0;
        return left;
    }
    // Sorted by name, because a database promises no order of rows without it.
    std::vector<std::wstring> indexNames()
    {
        std::vector<std::wstring> names;
        for (const auto& row : rows(L"SELECT Report_Name FROM \"Reports_Table\" ORDER BY Report_Name"))
            names.push_back(row.at(0));
        return names;
    }
    // Clears the whole profile first, so that no name or right of the previous case remains.
    void user(const char* fullName, UInt32 rights)
    {
        std::memset(&gSettings.currentUser, 0, sizeof gSettings.currentUser);
        std::strcpy(gSettings.currentUser.cFullNameA, fullName);
        gSettings.currentUser.iRights = rights;
    }
};

TEST_P(ReportCmdDelete, AnotherUsersReportStaysUnlessAnAdministratorDeletesIt)
{
    const std::wstring refused = L"Error: this report belongs to user: 'Ann Owner'.\n\nYou need administrative "
                                 L"privilegs to delete reports that were not created by you.";
    // The order matters: the refused attempt leaves the nine tables in place, and the
    // administrator's attempt then deletes the same ones.
    struct Case { const char* user; UInt32 rights; bool deleted; const wchar_t* box; } cases[] = {
        {"Bob Other", USERS_RIGHT_Report, false, refused.c_str()},
        {"Bob Other", USERS_RIGHT_Report | USERS_RIGHT_Administrator, true, nullptr},
    };
    for (const Case& c : cases)
    {
        user(c.user, c.rights);
        hostTesting::clearMessageBoxes();
        // The answer is ready in both cases. A refusal does not use it, so it is cleared after the
        // key-in and cannot reach a later prompt.
        hostTesting::pushAnswer(ACTIONBUTTON_YES);
        hostTesting::typeKeyin(L"QUILLMARSH REPORT DELETE");
        hostTesting::clearAnswers();
        EXPECT_EQ(c.deleted ? 0 : 9, tablesLeft()) << c.user;
        const std::vector<std::wstring> index =
            c.deleted ? std::vector<std::wstring>{L"Rail"} : std::vector<std::wstring>{L"Rail", L"Roads"};
        EXPECT_EQ(index, indexNames());
        if (c.box)
        {
            // A single box means that the refusal replaces the question whether to continue.
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(c.box, hostTesting::messageBoxes()[0].text);
            EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
            // After a refusal the report stays chosen in the settings.
            EXPECT_STREQ("Roads", gSettings.dialog.report.cUserReportNameA);
        }
    }
}

TEST_P(ReportCmdDelete, TheOwnerDropsTheNineTablesAndTheIndexEntry)
{
    user("ann OWNER", USERS_RIGHT_Report);   // the owner's name in another case
    gSettings.graphicsMode = false;          // nothing asked
    gSettings.iNonGraphical = 1;
    // No answer is prepared, as outside graphics mode the command must finish without a question.
    // The owner still matches, because the names are compared without regard to case.
    EXPECT_EQ(0, reportCmd_deleteReport());
    EXPECT_EQ(0, tablesLeft());
    EXPECT_EQ(std::vector<std::wstring>{L"Rail"}, indexNames());
    // The deleted report may not stay chosen, so its name gives way to the configured naming.
    EXPECT_STREQ("Untitled", gSettings.dialog.report.cUserReportNameA);
}

// A user without a full name owns his reports by his login, as the run stored them.
TEST_P(ReportCmdDelete, AUserWithoutAFullNameOwnsHisReportsByHisLogin)
{
    exec(L"UPDATE " + quoted(1) + L" SET User_Name = 'ann';");
    // Saved here because the base fixture does not cover the login settings.
    const DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;
    // The wrong login comes first and must leave all nine tables for the owner's attempt. If two
    // empty full names counted as equal, bob would already have deleted the report.
    struct Case { const char* login; int status; int left; } const cases[] = {
        {"bob", QX_ERROR, 9},   // another login without a full name
        {"ann", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.login);
        // With the full name empty, the login set on the next line has to decide who owns the
        // report.
        user("", USERS_RIGHT_Report);
        std::snprintf(gSettings.login.User, sizeof gSettings.login.User, "%s", c.login);
        EXPECT_EQ(c.status, reportCmd_deleteReport());
        EXPECT_EQ(c.left, tablesLeft());
    }
    gSettings.login = savedLogin;
}

TEST_P(ReportCmdDelete, DeclinedMissingRightOrNoNameDropsNothing)
{
    // None of the three cases may drop a table, so they can share one set. The last shows that
    // administrative rights do not replace the right to create reports; its box is required, but
    // the text is left open.
    struct Case { UInt32 rights; const char* reportName; int answer; const wchar_t* firstBox; } cases[] = {
        {USERS_RIGHT_Report, "Roads", ACTIONBUTTON_NO,
         L"This will delete all tables for the report named 'Roads'.\n\nDo you wish to continue?"},
        {USERS_RIGHT_Report, "", ACTIONBUTTON_YES, L"ERROR: No Report has been chosen to delete."},
        {USERS_RIGHT_Administrator, "Roads", ACTIONBUTTON_YES, nullptr},
    };
    for (const Case& c : cases)
    {
        user("Ann Owner", c.rights);
        // Set for each case, because the second one empties the name and the third needs it again.
        std::strcpy(gSettings.dialog.report.cUserReportNameA, c.reportName);
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(QX_ERROR, reportCmd_deleteReport());
        hostTesting::clearAnswers();
        EXPECT_EQ(9, tablesLeft());
        EXPECT_EQ((std::vector<std::wstring>{L"Rail", L"Roads"}), indexNames());
        ASSERT_FALSE(hostTesting::messageBoxes().empty());
        if (c.firstBox)
        {
            EXPECT_EQ(c.firstBox, hostTesting::messageBoxes()[0].text);
        }
    }
}

TEST_P(ReportCmdDelete, AMissingInformationTableStillLeavesTheIndex)
{
    user("Ann Owner", USERS_RIGHT_Report);
    // Without this table the report's owner cannot be looked up, while the entry in the index is
    // still there.
    exec(L"DROP TABLE " + quoted(1) + L";");
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    // The command succeeds although the report is not found. The error box tells the user, and the
    // entry is cleared from the index so that it no longer offers a report that cannot be opened.
    EXPECT_EQ(0, reportCmd_deleteReport());
    EXPECT_EQ(std::vector<std::wstring>{L"Rail"}, indexNames());
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(L"ERROR: Couldn't find report 'Roads'.", hostTesting::messageBoxes()[0].text);
}

// Runs the deletion tests once per database driver and adds the driver's label to the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, ReportCmdDelete, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace
