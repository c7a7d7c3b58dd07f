// The View Report dialog driven through its key-ins and the stand-in: opening on the
// information table, missing reports and kinds, the cells a native report file or a query
// gives, the row limit, the query that is refused, the layout and the list saved as text.
#include "db/dbFixture.h"
#include <cstring>
#include <fstream>
#include <map>
#include "common/tempFolder.h"
#include "disciplineFile.h"
#include "host/testing.h"
#include "host/testingLaunch.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlParse.h"
#include "mainUtility.h"
#include "mdlSystem.h"
#include "reportTables.h"
#include "users.h"
#include "viewRep.h"

// Runs the report viewer as a user would: a test prepares settings and a report, queues a key-in
// through Viewer::run, and then reads the dialog, its list, the message boxes and the recorded
// host events. Viewer copies the global settings it overwrites and puts them back when destroyed,
// since the tests share gSettings. The native tests write an XML report file with writeNative
// before opening the dialog; the database tests create a table and a DSN file instead. In both,
// the data must exist before the open key-in runs, because opening without its information table
// closes the dialog.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

namespace fs = std::filesystem;
using hostTesting::HostEvent;

// The report number put into the settings. writeNative builds its file name from the same number
// as a literal, so the two must stay equal or the viewer looks for another file.
const char* const kReport = "7";

/* Settings the viewer reads, kept and given back; the application attached once. */
class Viewer
{
public:
    // By the time this body runs, the members below have already copied the old settings, so it
    // may overwrite them freely. It leaves a dictionary-mode report named 7 in the folder, a user
    // with the report right, and empty host records.
    explicit Viewer(const fs::path& folder)
    {
        // Static, so the application, its command table and its published hooks are set up by the
        // first Viewer of the process and reused by later ones.
        static MdlDescP app = nullptr;
        if (!app)
        {
            app = hostTesting::attachApplication(L"VIEWREPORTTEST", &mdlAppResources);
            hostTesting::setCurrentApplication(app);
            mdlParse_loadCommandTable(L"QUILLMARSH");
            mainUtility_publishCommands();
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Publishes gSettings by name in the application's symbol set, which is how dialog
            // items can refer to its fields.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
        // Repeated for each Viewer because the block above runs once, while a test in between may
        // have made another application current.
        hostTesting::setCurrentApplication(app);
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        // Clears the whole group first, so no field from an earlier test survives next to the ones
        // set below.
        r = DICTIONARY_SETTINGS_REPORT{};
        r.iType = STORAGE_MODE_DICTIONARY;
        std::strcpy(r.cDatabaseNameA, "Rep");
        std::strcpy(r.cReportNameA, kReport);
        std::strcpy(r.cUserReportNameA, "Road check");
        // The text <TABLE> takes the place of the table name. The database tests create just the
        // table that report_getReportName gives, and their rows appear on opening without a typed
        // query.
        std::strcpy(r.sqlQuery.cInfoA, "SELECT * FROM <TABLE>");
        std::strcpy(r.sqlQuery.cAllErrorsA, "SELECT * FROM <TABLE>");
        gSettings.dialog.viewReport = DICTIONARY_SETTINGS_VIEWREPORT{};
        gSettings.dialog.viewReport.iViewSQLQuery = 1;
        std::swprintf(gSettings.config.cReportDisciplinesDirW, 256, L"%ls", folder.wstring().c_str());
        // Has the same name as cDatabaseNameA above. writeNative opens its file with
        // std::ofstream, which creates no folders, so this one has to be there first.
        fs::create_directories(folder / "Rep");
        // Exporting depends on this right: the text save test sets the rights to zero and expects
        // that no file is written.
        gSettings.currentUser.iRights = USERS_RIGHT_Report;
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        // Message boxes, events and queued answers belong to the host and outlive a test, so they
        // are emptied before anything is counted.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    ~Viewer()
    {
        // The dialog is closed while the test's settings are still in place. Restoring first would
        // let the closing code write into the settings already given back.
        if (MSDialog* db = mdlDialog_find(VIEWREP_DIALOG_ID, nullptr))
            mdlWindow_close(db, 0);
        // Drains commands that the test or the closing left queued, so they do not run inside the
        // next test.
        hostTesting::runQueue();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        // From here the copies go back. They cover whole groups, so a test may change any field of
        // these groups without saving it itself; other groups, such as dialog.feature, are the
        // test's own concern.
        gSettings.dialog.report = report;
        gSettings.dialog.viewReport = view;
        gSettings.dialog.batchProcess = batch;
        gSettings.dialog.prompts = prompts;
        gSettings.config = config;
        gSettings.currentUser = user;
        gSettings.login.bDisciplineLoggedIn = loggedIn;
        gSettings.graphicsMode = graphics;
        gSettings.iNonGraphical = nonGraphical;
    }

    static void run(UInt64 command)
    {
        // This call just queues the key-in. The runQueue below carries it out together with the
        // commands it queues in turn, so the caller sees the final state: a fallback selection has
        // already happened when run returns.
        mdlDialog_cmdNumberQueue(false, command, nullptr, nullptr);
        hostTesting::runQueue();
    }
    static MSDialog* dialog() { return mdlDialog_find(VIEWREP_DIALOG_ID, nullptr); }
    static RawItemHdr* listBox()
    {
        // Starts as null, so a call that fills in nothing gives null, which titles() treats as a
        // list without columns.
        RawItemHdr* raw = nullptr;
        viewRep_getDialogItems(nullptr, &raw, nullptr);
        return raw;
    }
    static ListCell* cell(int row, int column)
    {
        // The model is fetched again on each call, because a key-in may have rebuilt the list
        // since the last one. Row and column count from zero; a missing model or row gives null.
        ListModel* model = nullptr;
        viewRep_getDialogItems(nullptr, nullptr, &model);
        ListRow* r = model ? mdlListModel_getRowAtIndex(model, row) : nullptr;
        return r ? mdlListRow_getCellAtIndex(r, column) : nullptr;
    }
    static std::vector<std::wstring> titles()
    {
        std::vector<std::wstring> out;
        RawItemHdr* raw = listBox();
        for (int c = 0; raw && c < mdlDialog_listBoxGetNumColumns(raw); ++c)
        {
            const MSWChar* t = mdlDialog_listBoxGetColumnTitle(raw, c);
            out.push_back(t ? t : L"<none>");
        }
        return out;
    }
    static int rowCount()
    {
        ListModel* model = nullptr;
        // Gives -1 when the dialog items can't be had, so a closed dialog is not mistaken for an
        // empty list, whose count is 0.
        return viewRep_getDialogItems(nullptr, nullptr, &model) == 0 ? mdlListModel_getRowCount(model) : -1;
    }
    static std::wstring shown(int row, int column)
    {
        const MSWChar* text = mdlListCell_getDisplayText(cell(row, column));
        return text ? text : L"<none>";
    }
    static std::vector<std::wstring> boxes()
    {
        // Copies the texts in the order the boxes came up. Comparing the whole vector therefore
        // also catches an extra box or a wrong order, not just a missing text.
        std::vector<std::wstring> out;
        for (const auto& box : hostTesting::messageBoxes())
            out.push_back(box.text);
        return out;
    }
    static bool visible(Int32 id)
    {
        // Searches by id alone, whatever the item's type, because mdlDialog_itemIsVisible wants
        // the item's index. A closed dialog or an unknown id also gives false.
        MSDialog* db = dialog();
        for (int i = 0; db && i < mdlDialog_itemGetCount(db); ++i)
            if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
                return mdlDialog_itemIsVisible(db, i);
        return false;
    }
    static Sextent extent(UInt32 type, Int32 id)
    {
        // The extent is in dialog units, not pixels, so the layout test divides its pixel sizes by
        // the unit before comparing. An item that is not found gives an extent of zeros.
        DialogItem* item = mdlDialog_itemGetByTypeAndId(dialog(), type, id, 0);
        return item ? item->extent : Sextent{};
    }

private:
    // These initialisers run before the constructor's body, which is what makes them hold the
    // settings from before the test. Moving the copies into the body after the assignments would
    // save the test's own values.
    DICTIONARY_SETTINGS_REPORT       report = gSettings.dialog.report;
    DICTIONARY_SETTINGS_VIEWREPORT   view = gSettings.dialog.viewReport;
    DICTIONARY_SETTINGS_BATCHPROCESS batch = gSettings.dialog.batchProcess;
    DICTIONARY_SETTINGS_PROMPTS      prompts = gSettings.dialog.prompts;
    DICTIONARY_SETTINGS_CONFIG       config = gSettings.config;
    UserProfile                      user = gSettings.currentUser;
    bool                             loggedIn = gSettings.login.bDisciplineLoggedIn;
    bool                             graphics = gSettings.graphicsMode;
    Int32                            nonGraphical = gSettings.iNonGraphical;
};

struct Column
{
    // Used unescaped as an XML element name for the column and its cells, so it must be a valid
    // one: Line_Colour with an underscore, not a space.
    std::string name;
    int         type;   // the report file's ColumnType; 0: none
};

std::string xmlEscape(const std::string& text)
{
    // Each character is replaced on its own, so the ampersand of a replacement is not escaped
    // again: a<b becomes a&lt;b. Quotes stay as they are, which is enough for text between tags.
    std::string out;
    for (char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

/* The native report file of the kind for the viewed report. */
void writeNative(int kind, const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows)
{
    // The asserts below leave this function alone when they fail; the calling test goes on without
    // its report file.
    wchar_t table[REPORT_TABLE_NAME_SIZE], path[MAXFILELENGTH];
    // The path comes from the product's own naming functions, so the file lands where the viewer
    // looks for this kind of report.
    ASSERT_EQ(0, report_getReportName(table, L"7", kind));
    ASSERT_EQ(0, disciplineFile_buildReportFileName(path, table, L"xml", false));
    // Columns are declared once, before the rows. A type of 0 leaves the attribute out:
    // Report_Number with type 4 gives <Report_Number ColumnType="4"/>, User_Name gives
    // <User_Name/>.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ECSchema><ColumnNames>";
    for (const Column& c : columns)
        text += "<" + c.name + (c.type ? " ColumnType=\"" + std::to_string(c.type) + "\"" : "") + "/>";
    text += "</ColumnNames><AllRows>";
    for (const auto& row : rows)
    {
        text += "<Row>";
        // A cell takes its tag from the column at the same position, so a row must not have more
        // cells than there are columns. A shorter row leaves its last columns out.
        for (size_t i = 0; i < row.size(); ++i)
            text += "<" + columns[i].name + ">" + xmlEscape(row[i]) + "</" + columns[i].name + ">";
        text += "</Row>";
    }
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the dialog opens it.
    std::ofstream(fs::path(path), std::ios::binary) << text << "</AllRows></ECSchema>";
}

std::string readFile(const fs::path& path)
{
    // Binary mode keeps the carriage returns that the save tests compare. A file that can't be
    // opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One integer column and one untyped text column, enough where a test cares about the dialog and
// not about the kinds of cell.
const std::vector<Column> kInfoColumns = {{"Report_Number", 4}, {"User_Name", 0}};

// The order of the two members matters. The folder is made before the Viewer that points the
// settings at it, and is destroyed after it, so the dialog closes while its files still exist.
class ViewReportNative : public ::testing::Test
{
protected:
    qmtest::TempFolder temp{"viewreport"};
    Viewer             viewer{temp.path()};
};

// ---- opening ----

// Whatever kind was shown last, the dialog opens on the information table, titled with the
// report's user name, offering the kinds of the batch dialog's last page.
TEST_F(ViewReportNative, OpeningStartsWithTheInformationTable)
{
    // Both tables exist and have different columns, so a dialog that opened on the kind shown last
    // would succeed too, and the titles would give it away.
    writeNative(REPORT_TABLE_Info, kInfoColumns, {{"7", "jo"}, {"8", "al"}});
    writeNative(REPORT_TABLE_AllErrors, {{"Feature", 0}}, {{"Road"}});
    gSettings.dialog.report.iReportType = REPORT_TABLE_AllErrors;
    gSettings.dialog.viewReport.iLastReportType = REPORT_TABLE_AllErrors;
    gSettings.dialog.batchProcess.iLastTabPage = 42454;   // search and replace
    Viewer::run(VIEWREP_CMD_Open);

    ASSERT_NE(nullptr, Viewer::dialog());
    // The length passed is one less than the buffer's, which leaves room for the terminator.
    MSWChar title[128] = L"";
    mdlWindow_titleGet(title, 127, Viewer::dialog());
    EXPECT_STREQ(L"Viewing Report: 'Road check'", title);
    EXPECT_EQ(REPORT_TABLE_Info, gSettings.dialog.report.iReportType);
    EXPECT_EQ(REPORT_TABLE_Info, gSettings.dialog.viewReport.iLastReportType);
    EXPECT_EQ((std::vector<std::wstring>{L"Report_Number", L"User_Name"}), Viewer::titles());
    ASSERT_EQ(2, Viewer::rowCount());
    EXPECT_EQ(L"8", Viewer::shown(1, 0));
    EXPECT_EQ(L"al", Viewer::shown(1, 1));
    // Which of these items are hidden follows from the batch page set above. The id is added to
    // the message because the loop would otherwise not tell which item failed.
    for (Int32 id : {40111, 40112, 40114, 40118})
        EXPECT_FALSE(Viewer::visible(id)) << id;
    for (Int32 id : {40113, 40115, 40116, 40117})
        EXPECT_TRUE(Viewer::visible(id)) << id;
    EXPECT_TRUE(Viewer::boxes().empty());
}

TEST_F(ViewReportNative, MissingReportClosesTheDialog)
{
    // No report file was written, so even the information table is missing, and that closes the
    // dialog.
    Viewer::run(VIEWREP_CMD_Open);
    EXPECT_EQ(nullptr, Viewer::dialog());
    EXPECT_EQ((std::vector<std::wstring>{L"The report named 'Road check' was not found.\nPlease choose a report from the "
                                         L"drop-down list of available reports."}),
              Viewer::boxes());
}

// A kind without its table falls back once to the kind shown last; when that is the same
// kind nothing is queued again.
TEST_F(ViewReportNative, MissingKindFallsBackToTheLastKindShown)
{
    // Just the information table exists, so asking for the error table fails in both cases below.
    writeNative(REPORT_TABLE_Info, kInfoColumns, {{"7", "jo"}});
    struct Case
    {
        const char* what;
        int         last, asked, kindAfter;
        int         selects;   // select-report runs after the one asked for
    } cases[] = {
        {"another kind was shown", REPORT_TABLE_Info, REPORT_TABLE_AllErrors, REPORT_TABLE_Info, 1},
        {"the same kind", REPORT_TABLE_AllErrors, REPORT_TABLE_AllErrors, REPORT_TABLE_AllErrors, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Opening again in each round puts the viewer back on the information table, whatever the
        // round before left in the two kind fields.
        Viewer::run(VIEWREP_CMD_Open);
        ASSERT_NE(nullptr, Viewer::dialog());
        hostTesting::clearMessageBoxes();
        // Opening may select a report itself, so its events are dropped before the counting
        // starts.
        hostTesting::clearEvents();
        // Set after the opening, which resets both fields to the information table and would undo
        // them.
        gSettings.dialog.viewReport.iLastReportType = c.last;
        gSettings.dialog.report.iReportType = c.asked;
        Viewer::run(VIEWREP_CMD_SelectReport);
        EXPECT_EQ((std::vector<std::wstring>{L"The selected report type for the 'Road check' report was not found."}),
                  Viewer::boxes());
        // In the first case the kind returns to the information table; in the second there is
        // nothing else to return to, so it stays on the missing kind.
        EXPECT_EQ(c.kindAfter, gSettings.dialog.report.iReportType);
        int selects = 0;
        // The comparison adds 1 or 0. The first case expects 2 runs, the one asked for and the
        // fallback; the second expects 1, since a fallback to the same missing kind would repeat
        // without end.
        for (const HostEvent& e : hostTesting::events())
            selects += e.kind == HostEvent::CommandRun && e.number == VIEWREP_CMD_SelectReport;
        EXPECT_EQ(1 + c.selects, selects);
        EXPECT_NE(nullptr, Viewer::dialog()) << "only a missing information table closes the dialog";
    }
}

// ---- cells ----

// Each column kind gives its cell: typed values, flag icons, true colours and the
// symbology icons.
TEST_F(ViewReportNative, CellsFollowTheirColumnKinds)
{
    const fs::path site = temp.path() / "site.dgn";
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, site.wstring().c_str(), true));
    // The second row names this font. The entry has to be added before the save, because the file
    // is freed and then opened again from disk.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 1024, L"Engineering", nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    mdlDgnFileObj_free(&file);
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(site.wstring().c_str()));
    const RgbColorDef trueColour{10, 20, 30};
    // An element colour from 0 to 255 picks an entry of the colour table; a true colour gets a
    // larger number. Hence the check below, without which the colour cell would test a table
    // colour twice.
    const Int32 colour = mdlColor_elementColorFromRGB(&trueColour, mdlModelRef_getActive());
    ASSERT_GT(colour, 255) << "the fixture needs a true colour";
    // The two rows pair a fitting value with a contrasting one: 12 and x in the integer column, a
    // set and a cleared flag, a true colour and table colour 4, a font number and a font name.
    writeNative(REPORT_TABLE_Info,
                {{"Count", 4}, {"Size", 2}, {"Passed", 6}, {"Line_Colour", 0}, {"Text_Font", 0}, {"Note", 0}},
                {{"12", "2.50000", "1", std::to_string(colour), "300", "abc"}, {"x", "3.00000", "0", "4", "Engineering", ""}});
    gSettings.dialog.report.options.biDisplayIcons = true;
    Viewer::run(VIEWREP_CMD_Open);
    ASSERT_EQ(2, Viewer::rowCount());

    // A cell in a number column keeps a number beside its text. The x can't be converted, so that
    // cell has text and refuses to give a long.
    long whole = 0;
    EXPECT_EQ(SUCCESS, mdlListCell_getLongValue(Viewer::cell(0, 0), &whole));
    EXPECT_EQ(12, whole);
    EXPECT_EQ(L"x", Viewer::shown(1, 0)) << "not an integer: text";
    EXPECT_NE(SUCCESS, mdlListCell_getLongValue(Viewer::cell(1, 0), &whole));
    double real = 0;
    EXPECT_EQ(SUCCESS, mdlListCell_getDoubleValue(Viewer::cell(0, 1), &real));
    EXPECT_DOUBLE_EQ(2.5, real);
    // The file holds 2.50000 and 3.00000; the shown text drops the trailing zeros and, for a whole
    // number, the point as well.
    EXPECT_EQ(L"2.5", Viewer::shown(0, 1));
    EXPECT_EQ(L"3", Viewer::shown(1, 1));

    struct Icon
    {
        int   row, column;
        Int32 id;   // 0: none
    } icons[] = {
        {0, 2, VIEWREP_ICON_FlagOn}, {1, 2, VIEWREP_ICON_FlagOff}, {0, 3, -15301}, {1, 3, -76},
        {0, 4, -5402},  {1, 4, -5401},   // a font by number, and by its name in the file {0, 5, 0},     {1, 5, 0},
    };
    for (const Icon& i : icons)
    {
        SCOPED_TRACE(testing::Message() << "row " << i.row << " column " << i.column);
        // Both are set to zero in each round, so a cell without an icon reads as id 0 and not as
        // the icon of the cell before.
        UInt32 type = 0;
        Int32  id = 0;
        mdlListCell_getIcon(Viewer::cell(i.row, i.column), &type, &id);
        EXPECT_EQ(i.id, id);
    }
    // Drawing a cell differently does not change its stored string: the flag shows an icon but
    // still holds 1, and the true colour shows 10,20,30 but still holds its colour number.
    EXPECT_STREQ(L"1", mdlListCell_getStringValue(Viewer::cell(0, 2)));
    EXPECT_EQ(L"10,20,30", Viewer::shown(0, 3));
    EXPECT_EQ(std::to_wstring(colour), mdlListCell_getStringValue(Viewer::cell(0, 3)));
    EXPECT_EQ(L"4", Viewer::shown(1, 3));
    RgbColorDef drawn{};
    EXPECT_EQ(SUCCESS, mdlListCell_getIconColor(Viewer::cell(0, 3), &drawn));
    EXPECT_EQ(trueColour.red, drawn.red);

    // the column flags: numbers 32, flags 64, text none
    EXPECT_EQ(32u, mdlDialog_listBoxGetColumnFlags(Viewer::listBox(), 0));
    EXPECT_EQ(32u, mdlDialog_listBoxGetColumnFlags(Viewer::listBox(), 1));
    EXPECT_EQ(64u, mdlDialog_listBoxGetColumnFlags(Viewer::listBox(), 2));
    EXPECT_EQ(0u, mdlDialog_listBoxGetColumnFlags(Viewer::listBox(), 5));
    // title clicks sort through the shell's comparer
    EXPECT_NE(nullptr, mdlDialog_listBoxGetColumnSortFunction(Viewer::listBox(), 5));

    // icons off: the same values without symbology icons
    Viewer::run(VIEWREP_CMD_ToggleIcons);
    EXPECT_FALSE(gSettings.dialog.report.options.biDisplayIcons);
    UInt32 type = 0;
    Int32  id = 0;
    mdlListCell_getIcon(Viewer::cell(0, 4), &type, &id);
    EXPECT_EQ(0, id);
    // the shell's refresh after a colour-table or level change puts them back once icons are on
    gSettings.dialog.report.options.biDisplayIcons = true;
    // Works on the list as it stands, without a key-in. Setting the option alone changes nothing
    // on display until this runs.
    EXPECT_EQ(0, viewRep_updateAllIcons());
    mdlListCell_getIcon(Viewer::cell(0, 4), &type, &id);
    EXPECT_EQ(-5402, id);
    mdlListCell_getIcon(Viewer::cell(0, 2), &type, &id);
    EXPECT_EQ(VIEWREP_ICON_FlagOn, id) << "a flag keeps its check icon";
    // The design file lies in the temporary folder, so it is closed before the fixture removes
    // that folder.
    mdlSystem_closeDesignFile();
}

TEST_F(ViewReportNative, ReportWithoutRowsShowsOneEmptyColumn)
{
    // The columns are declared but there are no rows. The declared names are then not used as
    // titles; one placeholder column stands in their place.
    writeNative(REPORT_TABLE_Info, kInfoColumns, {});
    Viewer::run(VIEWREP_CMD_Open);
    EXPECT_EQ((std::vector<std::wstring>{L"Report is Empty"}), Viewer::titles());
    EXPECT_EQ(0, Viewer::rowCount());
}

// A double click hands the row to the find tools; closing the dialog forgets it again.
TEST_F(ViewReportNative, DoubleClickHandsTheRowToTheFindTools)
{
    writeNative(REPORT_TABLE_Info, kInfoColumns, {{"7", "jo"}, {"8", "al"}});
    Viewer::run(VIEWREP_CMD_Open);
    ASSERT_EQ(2, Viewer::rowCount());
    // Leaves just the commands queued by the double click for the comparison below.
    hostTesting::clearEvents();
    // Viewer does not keep this group of settings, so the test saves the locate mode and gives it
    // back at its end.
    const Int32 savedLocate = gSettings.dialog.feature.iLocateMode;
    // Row 1 is the second row; the last argument makes it a double click.
    ASSERT_TRUE(hostTesting::selectRow(VIEWREP_DIALOG_ID, RTYPE_ListBox, VIEWREP_ITEM_ListBox, 1, true));
    EXPECT_EQ(VIEWREP_DIALOG_ID, gSettings.conformRun.runningDialogId);
    EXPECT_EQ(3, gSettings.dialog.feature.iLocateMode);
    // The order counts as well: the vector must hold exactly these two commands in this sequence.
    std::vector<UInt64> queued;
    for (const HostEvent& e : hostTesting::events())
        if (e.kind == HostEvent::CommandQueued)
            queued.push_back(e.number);
    EXPECT_EQ((std::vector<UInt64>{0x0311050000000000ULL, 0x0311060000000000ULL}), queued);
    mdlWindow_close(Viewer::dialog(), 0);
    EXPECT_EQ(0, gSettings.conformRun.runningDialogId);
    gSettings.dialog.feature.iLocateMode = savedLocate;
}

// ---- layout ----

// The SQL row shows only for a query in database mode; the list box starts below it. A drag
// below the least size snaps back; heights fall to whole rows of 13 pixels.
TEST_F(ViewReportNative, LayoutSnapsToTheLeastSizeAndWholeRows)
{
    writeNative(REPORT_TABLE_Info, kInfoColumns, {{"7", "jo"}});
    Viewer::run(VIEWREP_CMD_Open);
    ASSERT_NE(nullptr, Viewer::dialog());
    // Pixels in one dialog unit. Drags and stored sizes are in pixels while item extents are in
    // units, so both appear in the expressions below.
    const int unit = mdlDialog_toPixels(Viewer::dialog(), 1);
    EXPECT_FALSE(Viewer::visible(VIEWREP_ITEM_SqlQuery)) << "native mode";
    // The list starts at 84 without the SQL row. With the row it starts at 114, as the database
    // test shows, so the row takes 30 units.
    EXPECT_EQ(84, Viewer::extent(RTYPE_ListBox, VIEWREP_ITEM_ListBox).y);
    // Masking lets the window have further attributes; the test asks that none of the viewer's own
    // is missing.
    EXPECT_EQ(VIEWREP_ATTRIBUTES, mdlDialog_attributesGet(Viewer::dialog()) & VIEWREP_ATTRIBUTES);

    // With a unit of 1 pixel, a height of 400 falls by 10 to 390, which is 30 rows, and 301 falls
    // by 2 to 299, which is 23. The least height of 144 is kept as it is, although it is no
    // multiple of 13.
    struct Case
    {
        const char* what;
        int         width, height;      // dragged to, pixels
        int         keptW, keptH;       // pixels
    } cases[] = {
        {"both too small", 100, 100, 540 * unit, 144 * unit},
        {"too narrow", 200 * unit, 400 * unit, 540 * unit, 400 * unit - (400 * unit) % 13},
        {"a height between rows", 600 * unit, 301 * unit, 600 * unit, 301 * unit - (301 * unit) % 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(hostTesting::moveWindow(VIEWREP_DIALOG_ID, c.width, c.height));
        EXPECT_EQ(c.keptW, gSettings.dialog.viewReport.iLastDialogWidth);
        EXPECT_EQ(c.keptH, gSettings.dialog.viewReport.iLastDialogHeight);
        const Sextent list = Viewer::extent(RTYPE_ListBox, VIEWREP_ITEM_ListBox);
        // The list follows the size that was kept, not the one dragged to. At the least size it is
        // 540 - 12 = 528 units wide and 144 - 90 = 54 high.
        EXPECT_EQ(c.keptW / unit - 12, list.width);
        EXPECT_EQ(c.keptH / unit - 90, list.height);
    }
}

// ---- saving ----

TEST_F(ViewReportNative, SavedListPadsTextAndSeparatesCsv)
{
    writeNative(REPORT_TABLE_Info, {{"Feature", 0}, {"N", 4}}, {{"Road", "12"}, {"Kerb line", "3"}});
    Viewer::run(VIEWREP_CMD_Open);
    ASSERT_EQ(2, Viewer::rowCount());
    // The extension selects the format, and capitals are accepted: .TXT gives padded columns, .csv
    // gives separated cells without a title row.
    const fs::path text = temp.path() / "out.TXT", csv = temp.path() / "out.csv";
    // An earlier file under the chosen name, whose content must be gone after the export.
    std::ofstream(text) << "old";
    // The answer is queued first because the file chooser opens while the key-in runs and takes it
    // from there.
    hostTesting::pushFileAnswer(text.wstring());
    Viewer::run(VIEWREP_CMD_ExportText);
    EXPECT_EQ(L"Export Report as Text File", hostTesting::lastFileChooser().title);
    // Feature: "Kerb line" 9 + 4; N: the title 1, cells 2, + 4
    EXPECT_EQ("Feature      N     \r\n"
              "-------------------\r\n"
              "Road         12    \r\n"
              "Kerb line    3     \r\n",
              readFile(text));
    // No neighbouring file with the added ending is left behind once the export has succeeded.
    EXPECT_FALSE(fs::exists(temp.path() / "out.TXT.new"));
    EXPECT_EQ(0, viewrep_saveReport(csv.wstring().data()));
    EXPECT_EQ("Road,12\r\nKerb line,3\r\n", readFile(csv));

    // editing hands the chosen file, quoted, to the shell's program key-in
    hostTesting::setLaunchRecordOnly(true);
    // Launching is set to record here, so no editor starts on the machine that runs the test.
    hostTesting::pushFileAnswer(csv.wstring());
    hostTesting::clearEvents();
    Viewer::run(VIEWREP_CMD_EditText);
    hostTesting::setLaunchRecordOnly(false);
    EXPECT_EQ(L"Edit Text File Report", hostTesting::lastFileChooser().title);
    std::vector<std::wstring> programs;
    // Other commands may be queued as well, so just the program key-in is picked out. Its quotes
    // keep a path with spaces together as one argument.
    for (const HostEvent& e : hostTesting::events())
        if (e.kind == HostEvent::CommandQueued && e.number == 0x0306000000000000ULL)
            programs.push_back(e.text);
    EXPECT_EQ((std::vector<std::wstring>{L"\"" + csv.wstring() + L"\""}), programs);

    // without the report right nothing is asked or written
    gSettings.currentUser.iRights = 0;
    // This answer would be used if a chooser did open, so a missing file shows that the command
    // stopped before asking.
    hostTesting::pushFileAnswer((temp.path() / "none.txt").wstring());
    Viewer::run(VIEWREP_CMD_ExportText);
    EXPECT_FALSE(fs::exists(temp.path() / "none.txt"));
    // The answer pushed above was not taken; left in the queue it would go to the next chooser.
    hostTesting::clearAnswers();
}

// The CSV save quotes a cell holding the separator, a quote or a line break, so each row
// reads back as one record of its cells.
TEST_F(ViewReportNative, SavedCsvQuotesCellsThatNeedIt)
{
    // A quote inside a cell is doubled, so say "x" is written as "say ""x""". The expected text
    // also has quotes around #3, while plain and end stay bare.
    writeNative(REPORT_TABLE_Info, {{"Feature", 0}, {"Note", 0}},
                {{"say \"x\"", "plain"}, {"two\nlines", "a,b"}, {"#3", "end"}});
    Viewer::run(VIEWREP_CMD_Open);
    ASSERT_EQ(3, Viewer::rowCount());
    const fs::path csv = temp.path() / "out.csv";
    EXPECT_EQ(0, viewrep_saveReport(csv.wstring().data()));
    // The line break inside the quoted cell stays a bare line feed; carriage return and line feed
    // together end a record.
    EXPECT_EQ("\"say \"\"x\"\"\",plain\r\n\"two\nlines\",\"a,b\"\r\n\"#3\",end\r\n", readFile(csv));
}

// ---- the reporting database ----

class ViewReportDb : public qmdb::DbTest
{
protected:
    // Held by pointer because it needs the folder that DbTest::SetUp prepares, so it can't be
    // built along with the fixture.
    std::unique_ptr<Viewer>  viewer;
    TChar*                   savedDsnDir = gSettings.config.cReportFileDsnDirP;
    // The settings hold a bare pointer into this string, so it lives in the fixture and must not
    // be changed while the pointer is set.
    std::basic_string<TChar> dsnDir;
    std::wstring             report, info;

    void SetUp() override
    {
        DbTest::SetUp();
        // When the base skipped or failed there is no database to use. The viewer stays null,
        // which the reset in TearDown accepts.
        if (IsSkipped() || HasFatalFailure())
            return;
        viewer = std::make_unique<Viewer>(folder);
        // These assignments must come after the Viewer is built, because its constructor sets
        // dictionary mode and the name Rep.
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        r.iType = STORAGE_MODE_DATABASE;
        std::strcpy(r.cDatabaseNameA, "RepDb");
        // A fresh name for each test, so tables left in a shared database by another run do not
        // collide with this one.
        report = qmdb::uniqueName(L"v");
        std::snprintf(r.cReportNameA, sizeof r.cReportNameA, "%ls", report.c_str());
        // The file name matches cDatabaseNameA, which is how the viewer gets from the report's
        // settings to the data source.
        std::ofstream(folder / "RepDb.dsn") << qmdb::fileDsnText(GetParam(), folder / "test.db");
        dsnDir = folder.string<TChar>();
        gSettings.config.cReportFileDsnDirP = dsnDir.data();
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, report.c_str(), REPORT_TABLE_Info);
        // Quoted as an SQL identifier, ready to be put into the statements of the tests.
        info = L"\"" + std::wstring(name) + L"\"";
        tables.push_back(info);
    }
    void TearDown() override
    {
        // The dialog closes first, while the data source folder and the base fixture's database
        // are still there.
        viewer.reset();
        gSettings.config.cReportFileDsnDirP = savedDsnDir;
        DbTest::TearDown();
    }
    void setQuery(const std::wstring& query)
    {
        // This just fills in the field; the query runs with the Submit key-in. A failed assert
        // leaves this helper and not the test.
        ASSERT_TRUE(hostTesting::setItemValue(VIEWREP_DIALOG_ID, RTYPE_Text, VIEWREP_ITEM_SqlQuery, query));
    }
};

// The query field runs one SELECT: an empty field warns, a second statement is refused
// before the driver sees it, an empty result shows one column.
TEST_P(ViewReportDb, QueriesShowTheirRowsAndOnlyOneSelectRuns)
{
    // Mark is one character wide and holds a letter in one row and a digit in the other, so its
    // width alone must not turn it into a flag column.
    exec(L"CREATE TABLE " + info + L" (Id INTEGER, Mark CHAR(1));");
    exec(L"INSERT INTO " + info + L" VALUES (12, 'x');");
    exec(L"INSERT INTO " + info + L" VALUES (13, '1');");
    // A second table, unrelated to the report, whose one row shows later whether a smuggled
    // statement was run.
    const std::wstring victim = table(L"victim", L"Id INTEGER");
    exec(L"INSERT INTO " + victim + L" VALUES (1);");
    Viewer::run(VIEWREP_CMD_Open);
    ASSERT_NE(nullptr, Viewer::dialog());
    EXPECT_TRUE(Viewer::visible(VIEWREP_ITEM_SqlQuery));
    EXPECT_EQ(114, Viewer::extent(RTYPE_ListBox, VIEWREP_ITEM_ListBox).y);
    // On failure the first message box usually says why the report did not load; the check for an
    // empty list keeps the index valid.
    ASSERT_EQ(2, Viewer::rowCount()) << hostTesting::toUtf8(Viewer::boxes().empty() ? L"" : Viewer::boxes()[0]);
    long whole = 0;
    EXPECT_EQ(SUCCESS, mdlListCell_getLongValue(Viewer::cell(0, 0), &whole));
    EXPECT_EQ(12, whole);
    // a one-character column holding a letter stays text
    UInt32 type = 0;
    Int32  icon = 0;
    mdlListCell_getIcon(Viewer::cell(0, 1), &type, &icon);
    EXPECT_EQ(0, icon);
    EXPECT_EQ(L"x", Viewer::shown(0, 1));

    // the SQL row hides and shows by its key-ins, and the list moves with it
    Viewer::run(VIEWREP_CMD_HideSql);
    EXPECT_FALSE(Viewer::visible(VIEWREP_ITEM_SqlQuery));
    EXPECT_FALSE(Viewer::visible(VIEWREP_ITEM_Submit));
    EXPECT_EQ(84, Viewer::extent(RTYPE_ListBox, VIEWREP_ITEM_ListBox).y);
    Viewer::run(VIEWREP_CMD_ShowSql);
    EXPECT_TRUE(Viewer::visible(VIEWREP_ITEM_Submit));
    EXPECT_EQ(114, Viewer::extent(RTYPE_ListBox, VIEWREP_ITEM_ListBox).y);

    // The first statement is a valid SELECT by itself, so it is the second one that gets the text
    // refused.
    const std::wstring refused = L"SELECT 1; DROP TABLE " + victim;
    // a driver would run this one; the field refuses it all the same
    const std::wstring doubled = L"SELECT Id FROM " + info + L";;";
    // Titles are compared just where a case lists some; the warning and the refused queries are
    // judged by their box.
    struct Case
    {
        std::wstring query;
        std::wstring box;       // empty: none
        std::vector<std::wstring> titles;
    } cases[] = {
        {L"SELECT Id FROM " + info + L" WHERE Id > 100", L"", {L"SQL Query returned no rows"}},
        {L"  ", L"WARNING: The SQL Query text field is empty.\n\nSelect a Report Type, or type in an SQL Query before "
                L"pressing the 'Submit' button.", {}},
        {refused, L"ERROR: Sql query failed:\n\n '" + refused + L"'", {}},
        {doubled, L"ERROR: Sql query failed:\n\n '" + doubled + L"'", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.query));
        hostTesting::clearMessageBoxes();
        setQuery(c.query);
        Viewer::run(VIEWREP_CMD_Submit);
        EXPECT_EQ(c.box.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.box}, Viewer::boxes());
        if (!c.titles.empty())
        {
            EXPECT_EQ(c.titles, Viewer::titles());
        }
        // Checked after each case: the table must still exist and still have its single row.
        EXPECT_EQ(1u, rows(L"SELECT * FROM " + victim).size()) << "a second statement never runs";
    }
}

// More rows than the list box holds: the first 65,535 and a warning in the message centre.
TEST_P(ViewReportDb, RowsStopAtTheListBoxLimit)
{
    // The recursive query makes 70,000 rows inside the database, 4,465 more than the list can
    // hold, without as many inserts.
    exec(L"CREATE TABLE " + info + L" (Id INTEGER);");
    exec(L"INSERT INTO " + info + L" WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 70000) "
         L"SELECT x FROM c;");
    Viewer::run(VIEWREP_CMD_Open);
    EXPECT_EQ(VIEWREP_MAX_ROWS, Viewer::rowCount());
    int warnings = 0;
    // The Viewer emptied the events when it was built, so the warnings counted here come from this
    // opening. One is expected, not one for each row left out.
    for (const HostEvent& e : hostTesting::events())
        if (e.kind == HostEvent::MessageCentre && e.text == L"Showing the first 65,535 report records")
        {
            ++warnings;
            EXPECT_EQ(11u, e.number);
            EXPECT_EQ(L"The Quillmarsh Report Viewer can only show the first 65,535 records of a report in the "
                      L"Listbox.",
                      e.detail);
        }
    EXPECT_EQ(1, warnings);
}

// Runs the database tests once for each driver in the list, with the driver's label in the test
// name.
INSTANTIATE_TEST_SUITE_P(Drivers, ViewReportDb, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace
