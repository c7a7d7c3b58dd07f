// The CSV/ASCII import over the ROADS and BUILDINGS tables: the format guess, the reader
// (what each line becomes and where it lands) and the import and import-run commands.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorTables.h"
#include "common/roadsAndBuildings.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fileCSV.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxList.h"
#include "users.h"

// Runs the CSV import against two small feature tables in an open editor dialog and compares the
// resulting tree, written as text, with the expected one. The fixture saves the global settings,
// loads the tables and opens the editor; its teardown closes the windows and puts the settings
// back. The tests go from the format guess through direct calls of the reader to the two commands,
// of which the first opens a preview with guessed settings and the second imports from it.
// Settings, message boxes and events are global, so looped reader cases reload the tables first.
extern "C" const MdlResourceTable mdlAppResources;

namespace csvimporttest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// The editor's dialog and the preview, for as long as the add-in's resources have none.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 160}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1};
const DialogBoxRsc kPreview = {FILECSV_DIALOGID_Preview, L"Import", 0, 0, {0, 0, 300, 200}, nullptr, 0};

const std::vector<MdlResourceEntry>& resources()
{
    // Built once and kept for the life of the process: SetUpTestSuite stores a pointer to the
    // vector's data in the resource table, so it must not be destroyed or grow afterwards.
    static const std::vector<MdlResourceEntry> all = [] {
        std::vector<MdlResourceEntry> v(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        auto has = [&v](Int32 id) {
            for (const MdlResourceEntry& e : v)
                if (e.type == RTYPE_DialogBox && e.id == id)
                    return true;
            return false;
        };
        // Each of the two plain dialogs is added only where the add-in has none of that id, so an
        // id is not listed twice and the add-in's own dialog is the one tested.
        if (!has(FTEDIALOG_ID))
            v.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor});
        if (!has(FILECSV_DIALOGID_Preview))
            v.push_back({RTYPE_DialogBox, FILECSV_DIALOGID_Preview, &kPreview, sizeof kPreview});
        return v;
    }();
    return all;
}

// The tree before an import, as shape() writes it: a group is followed by its children in
// brackets, and siblings are parted by commas.
const char* const kTables = "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)";

// Logged in with the edit right, both tables loaded, the editor open with nothing selected.
class CsvImport : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    static inline MdlDescP app = nullptr;
    // Static because its address goes to attachApplication, so it must outlive the fixture object,
    // of which each test gets a new one.
    static inline MdlResourceTable table{};

    static void SetUpTestSuite()
    {
        // The application stays attached once made, so a second run of the suite in the same
        // process must not attach it again.
        if (!app)
        {
            table = {resources().data(), int(resources().size())};
            app = hostTesting::attachApplication(L"CSVIMPORTTEST", &table);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
        }
    }
    void SetUp() override
    {
        openLogFolder();
        hostTesting::setCurrentApplication(app);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        // Taken before loadTables puts the test's own forest and table list in the settings;
        // afterwards the earlier pointers could not be put back.
        savedForest = gSettings.featureForest;
        savedList = gSettings.tableList;
        savedImport = gSettings.dialog.importDialog;
        savedShapesAsLinear = gSettings.config.bCheckShapesAsLinear;
        gSettings.config.bCheckShapesAsLinear = 0;
        loadTables();
        // The run command refuses to import unless a discipline is logged in, so the tests start
        // from a state in which it is allowed.
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.lastImportFile[0] = 0;
        std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "ROADS,BUILDINGS");
        ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));
        featureTable_initialise();
    }
    void loadTables() { editortables::load(forest); }
    /* the example tables loaded afresh into the editor, for the next case of a table */
    void reloadTables()
    {
        // One fixture serves a whole case table, so the features an earlier case imported are
        // freed here, and the head is cleared before new tables are loaded into it.
        Forest::freeList(forest.head);
        forest.head = nullptr;
        qxList_destroy(&gSettings.tableList);
        loadTables();
        featureTable_initialise();
    }
    void TearDown() override
    {
        editortables::freeEditorRows();
        // closing asks to export changed tables, and a refused export keeps the editor open
        featureTable_setModifiedAllTables(gSettings.tableList, false);
        // The preview is closed before the editor; a dialog the test never opened, or that has
        // already gone, is not found and is passed over.
        for (Int32 id : {FILECSV_DIALOGID_Preview, FTEDIALOG_ID})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlWindow_close(db, 0);
        hostTesting::clearScript();
        // A test that stops at a failed ASSERT skips its own release, so files still marked as
        // held are let go here.
        for (const fs::path& p : held)
            hostTesting::setFileHeld(p.wstring(), false);
        gSettings.dialog.importDialog = savedImport;
        gSettings.config.bCheckShapesAsLinear = savedShapesAsLinear;
        gSettings.dialog.feature.cLastShortNameListA[0] = 0;
        gSettings.lastImportFile[0] = 0;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        gSettings.graphicsMode = false;
        // The read-only state is set through a call and not through gSettings, so it needs its own
        // reset in case a test stopped while the editor was read-only.
        UInt8 writable = 0;
        fteDialog_openedReadOnly(&writable);
        editortables::unload(forest);
        // Put back after the unload, so the settings end with the pointers SetUp found, whatever
        // the unload leaves in them.
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        closeLogFolder();
    }

public:
    // Public because the checks in the case tables reach the fixture through a CsvImport&, and a
    // derived test class has no access to protected members through a reference to its base.
    Feature* find(const char* name) const { return editortables::find(forest.head, name); }
    Forest forest;

protected:
    fs::path write(const char* name, const std::string& text)
    {
        const fs::path path = temp->path() / name;
        // Binary, so that CR LF pairs, NUL characters and byte order marks reach the reader
        // exactly as given. The temporary stream is closed at the end of the statement, before the
        // caller opens the file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void select(const char* name) { editortables::select(forest.head, name); }
    bool modified(const char* name) const { return editortables::modified(name); }
    bool chooserOpened() const
    {
        // The events are cleared in SetUp and not again later, so this covers the whole test up to
        // the call and cannot tell which command opened the chooser.
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::FileChooser)
                return true;
        return false;
    }
    std::string shape() const { return foresttest::chainShape(forest.head); }

    Feature* savedForest = nullptr;
    QXLIB_LINKEDLISTNODE* savedList = nullptr;
    DICTIONARY_SETTINGS_IMPORTDIALOG savedImport{};
    UInt8 savedShapesAsLinear = 0;
    std::vector<fs::path> held;
};

/* ---- format guess ---- */

TEST_F(CsvImport, TheGuessFindsSeparatorQualifierAndHeaderTypes)
{
    constexpr int kUnset = 99;   // a column the header leaves alone keeps it
    struct Case
    {
        const char*      label;
        std::string      text;
        // Empty to let the guess choose; a separator passed in is kept in these cases, as the Tab
        // is for a header that holds a comma.
        const char*      separatorIn;
        const char*      qualifierIn;
        // Success depends on the header giving field types, not on finding a separator: the case
        // with all four characters finds the comma and still fails.
        int              status;
        const char*      separator;
        // The last line decides the qualifier: 'A','1' there turns the double quote passed in into
        // an apostrophe, while an empty last line keeps the apostrophe passed in, though the line
        // before it uses double quotes.
        const char*      qualifier;
        std::vector<int> types;   // the first columns after the guess
    };
    // In the case with all four characters the lines hold 3, 4 and 3 commas but 2 tabs each, so
    // the smallest count is 3 for the comma and 2 for the tab, and the comma wins though its count
    // varies. What a header cell gives also depends on the others: the first Type gives 22 and the
    // second 18, and Feature Name gives nothing in a header that starts with Name.
    const Case cases[] = {
        {"the usual header", "Feature,Level,Colour,Weight\nRoad,1,3,2\n", "", "\"", QX_SUCCESS, ",", "\"",
         {2, 4, 5, 6, kUnset}},
        {"a header scoring 1 sets no types", "Name,Other\na,b\n", "\t", "'", QX_ERROR, "\t", "'",
         {kUnset, kUnset}},
        {"nothing repeats: the comma", "Name Level Colour\nx y z\n", "", "\"", QX_SUCCESS, ",", "\"", {5, kUnset}},
        // the tab repeats on every line, but the comma's per-line minimum is the largest
        {"all four characters on every line", "a,b,c,d\te\tf;g:h\n1,2,3,4,5\t6\t7;8:9\n1,2,3,4\t5\t6;7:8\n", "",
         "\"", QX_ERROR, ",", "\"", {kUnset}},
        {"a repeating semicolon", "Feature;Level;Weight\nA;1;2\nB;3;4\n", "", "\"", QX_SUCCESS, ";", "\"",
         {2, 4, 6}},
        {"apostrophes on the last line", "Feature,Level\n'A','1'\n", "", "\"", QX_SUCCESS, ",", "'", {2, 4}},
        {"an empty last line keeps the qualifier", "Feature,Level\n\"A\",1\n\n", "", "'", QX_SUCCESS, ",", "'",
         {2, 4}},
        {"fill, by-level and other header rules",
         "Name,Fill Colour,By Level Colour,Level,Colour (RGB),RGB,Feature ID,Parent ID,Type,Type,Key-in,Cell "
         "Library,Description,Feature Name\n",
         ",", "\"", QX_SUCCESS, ",", "\"", {2, 21, kUnset, 4, 5, 33, 24, 25, 22, 18, 27, 17, 3, kUnset}},
        {"the first of two name cells", "Feature Name,Feature,Level\n", ",", "\"", QX_SUCCESS, ",", "\"",
         {2, 2, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const fs::path path = write("guess.csv", c.text);
        char separator[8], qualifier[8];
        std::strcpy(separator, c.separatorIn);
        std::strcpy(qualifier, c.qualifierIn);
        int types[IMPORT_COLUMNS_MAX];
        std::fill(std::begin(types), std::end(types), kUnset);
        EXPECT_EQ(c.status, fileCSV_guessFormat(path.wstring().c_str(), separator, qualifier, "", "#", types, nullptr));
        EXPECT_STREQ(c.separator, separator);
        EXPECT_STREQ(c.qualifier, qualifier);
        EXPECT_EQ(c.types, std::vector<int>(types, types + c.types.size()));
    }
    char separator[8] = "x", qualifier[8] = "y";
    EXPECT_EQ(QX_ERROR, fileCSV_guessFormat((temp->path() / "none.csv").wstring().c_str(), separator, qualifier,
                                            nullptr, nullptr, nullptr, nullptr));
    // A file that cannot be opened leaves the separator as it was and shows no message, so a
    // caller has to go by the status.
    EXPECT_STREQ("x", separator);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

/* ---- the reader ---- */

struct ReadCase
{
    const char*                       label;
    std::string                       text;
    // One field type number for each column, in file order; 2 is the feature name and 4 the level.
    std::vector<int>                  types;
    // Null leaves out the comparison, for a case whose feature gets a generated name that cannot
    // be written down beforehand.
    const char*                       shape;   // of the whole forest after the import
    std::function<void(CsvImport&)>   expect = nullptr;
    // The reader takes the setting text, such as {Comma} or {Tab}, whereas the guess works with
    // the character itself.
    const char*                       separator = "{Comma}";
    std::vector<int>                  widths = {};
    const char*                       comment = "#";
    int                               skipLines = 0;
    const char*                       encoding = "";
    // The row selected before the import; null selects none, and the new features then go to the
    // end of ROADS.
    const char*                       selected = nullptr;
    const char*                       skipChars = "";
};

TEST_F(CsvImport, EachLineBecomesAFeatureAGroupOrNothing)
{
    using C = CsvImport&;
    // Returns null after reporting a missing feature, so callers test the result before they read
    // it. A gtest ASSERT cannot be used here, as it returns without a value.
    auto feature = [](C t, const char* name) {
        Feature* f = t.find(name);
        EXPECT_NE(nullptr, f) << name;
        return f;
    };
    const std::string longKeyin = "mytool " + std::string(3000, 'k');
    // The position of a lone value decides what its line makes. In a column before the name
    // column, Roads names a group that takes the next line's Edge; in a column after it, the same
    // word becomes the level of an auto-named feature. In the cascade case a number that ends in a
    // dot opens a group: 0.3. makes Sub, 0.3.1 puts Deep inside it, and 0.4 goes back to Top.
    const ReadCase cases[] = {
        {"a feature line", "Feature,Level,Colour,Weight\nRoad,1,3,2\n", {2, 4, 5, 6},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Road),BUILDINGS(Door,Label)",
         [feature](C t) {
             const Feature* road = feature(t, "Road");
             if (!road)
                 return;
             EXPECT_EQ(QXFEATURE_TYPE_Linear, road->dialog.iType);
             EXPECT_STREQ("1", road->dialog.required.cLevelNameA);
             EXPECT_EQ(3u, road->dialog.required.iColour);
             EXPECT_EQ(2u, road->dialog.required.iWeight);
             EXPECT_FALSE(featureFunc_checkFlag(road, QXFEATURE_FLAG_AutoNamed));
         },
         "{Comma}", {}, "#", 1},
        {"name-only lines make sibling groups", "Group A\nF1,1\nF2,2\nGroup B\nF3,3\n", {2, 4},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Group A(F1,F2),Group B(F3)),BUILDINGS(Door,Label)"},
        {"a lone value beside the name column names a group", "Roads,\n5,Edge\n", {4, 2},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Roads(Edge)),BUILDINGS(Door,Label)",
         [feature](C t) {
             if (const Feature* roads = feature(t, "Roads")) {
                 EXPECT_FALSE(featureFunc_checkFlag(roads, QXFEATURE_FLAG_AutoNamed));
             }
         }},
        {"a value in the name column's line after it is an auto-named feature", ",Roads\n", {2, 4}, nullptr,
         [](C t) {
             // Goes from ROADS to its first child Kerbs, on to Centre Line and then to the new
             // feature, which has to be reached by position because its name is generated.
             Feature* added = t.forest.head->pFirstChild->pNext->pNext;   // after Centre Line
             ASSERT_NE(nullptr, added);
             EXPECT_FALSE(feature_isGroup(added));
             EXPECT_TRUE(featureFunc_checkFlag(added, QXFEATURE_FLAG_AutoNamed));
             EXPECT_STRNE("", added->dialog.cNameA);
             EXPECT_STREQ("Roads", added->dialog.required.cLevelNameA);
         }},
        {"a comment ends the line, a leading one empties it", "a,b # c\n# d,e\n", {2, 4},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,a),BUILDINGS(Door,Label)",
         [feature](C t) {
             if (const Feature* a = feature(t, "a")) {
                 // The blank before the comment symbol goes too: "b # c" leaves "b".
                 EXPECT_STREQ("b", a->dialog.required.cLevelNameA);
             }
         }},
        {"a quoted cell keeps its separator", "\"Kerb, left\",\"KERB\"\"L\"\n", {2, 4},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb, left),BUILDINGS(Door,Label)",
         [feature](C t) {
             if (const Feature* f = feature(t, "Kerb, left")) {
                 EXPECT_STREQ("KERB\"L", f->dialog.required.cLevelNameA);
             }
         }},
        {"fixed widths 10 and 8 read 9 and 7 characters", "ABCDEFGHIJKLMNOPQRSTU\n", {2, 4},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,ABCDEFGHI),BUILDINGS(Door,Label)",
         [feature](C t) {
             // The second cell starts at J, straight after the ninth character, so a width counts
             // one more than is read: 10 takes A to I, 8 takes J to P, and Q to U are left out.
             if (const Feature* f = feature(t, "ABCDEFGHI")) {
                 EXPECT_STREQ("JKLMNOP", f->dialog.required.cLevelNameA);
             }
         },
         "{Fixed Width}", {10, 8}},
        {"a long key-in cell is read whole", "Long," + longKeyin + "\n", {2, 27},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Long),BUILDINGS(Door,Label)",
         [feature, longKeyin](C t) {
             if (const Feature* f = feature(t, "Long")) {
                 // Looks for the text inside the field instead of comparing the whole, so other
                 // text may stand around the 3007 characters.
                 EXPECT_NE(nullptr, std::strstr(f->dialog.cKeyinA, longKeyin.c_str()));
             }
         }},
        {"UTF-8 text read as such", "Caf\xc3\xa9,\xe2\x82\xac\xe4\xb8\x80\n", {2, 4},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Caf\xe9),BUILDINGS(Door,Label)",
         [feature](C t) {
             if (const Feature* f = feature(t, "Caf\xe9")) {
                 // Names and levels are kept as 8-bit text. The euro sign has a place there, 0x80,
                 // but the Chinese character has none and becomes a question mark.
                 EXPECT_STREQ("\x80?", f->dialog.required.cLevelNameA);
             }
         },
         "{Comma}", {}, "#", 0, "UTF-8"},
        {"8-bit text kept as it is", "Caf\xe9,1\n", {2, 4},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Caf\xe9),BUILDINGS(Door,Label)", nullptr, "{Comma}", {}, "#", 0,
         "Windows-1252"},
        {"skip characters are dropped from cells", "R$oad$,K$ERB\n", {2, 4},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Road),BUILDINGS(Door,Label)",
         [feature](C t) {
             if (const Feature* f = feature(t, "Road")) {
                 EXPECT_STREQ("KERB", f->dialog.required.cLevelNameA);
             }
         },
         "{Comma}", {}, "#", 0, "", nullptr, "$"},
        // cascade numbers nest groups; a name-only line inside a cascade makes nothing
        {"cascade numbers", "0.,Top\n0.1,Item\n0.3.,Sub\n0.3.1,Deep\n,Loose\n0.4,Back\n", {34, 2},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Top(Item,Sub(Deep),Back)),BUILDINGS(Door,Label)"},
        {"the features land after the selected feature", "New A,1\nNew B,2\n", {2, 4},
         "ROADS(Kerbs(Kerb,New A,New B,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)", nullptr, "{Comma}", {},
         "#", 0, "", "Kerb"},
        {"and into a selected group", "New A,1\n", {2, 4},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,Label,New A)", nullptr, "{Comma}", {}, "#", 0,
         "", "BUILDINGS"},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        reloadTables();
        if (c.selected)
            select(c.selected);
        else
            ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1));
        const fs::path path = write("read.csv", c.text);
        std::vector<int> widths = c.widths;
        // The reader gets one width for each column; a case without widths passes tens, which play
        // no part where a separator splits the line, as the long key-in cell shows.
        widths.resize(c.types.size(), 10);
        EXPECT_EQ(QX_SUCCESS,
                  fileCSV_importReadCSVFile(forest.head, path.wstring().c_str(), int(c.types.size()), c.separator,
                                            "\"", c.skipChars, c.comment, c.skipLines, c.types.data(),
                                            widths.data(), 0, 3, c.encoding));
        if (c.shape) {
            EXPECT_EQ(c.shape, shape());
        }
        if (c.expect)
            c.expect(*this);
    }
}

// Ids and parents from the file: a parent must be a feature read earlier, a taken id is
// replaced, and the group with id 0 stands for the root.
TEST_F(CsvImport, IdsAndParentsFromTheFileMakeNoCycleOrDuplicate)
{
    const fs::path path = write("ids.csv",
                                "Feature ID,Parent ID,Feature Name,Level\n"
                                "0,0,Imported\n"
                                "1,0,Group A\n"
                                "2,1,Line A,5\n"
                                "3,99,Orphan,6\n"
                                "2,1,Dup,7\n"
                                "4,2,After,8\n"
                                "6,5,Loop A,9\n"
                                "5,6,Loop B,9\n");
    // The reader takes the column types from here and not from the header line, which the skip
    // count of 1 in the call passes over.
    const int types[] = {24, 25, 2, 4};
    const int widths[] = {10, 10, 10, 10};
    ASSERT_EQ(QX_SUCCESS, fileCSV_importReadCSVFile(forest.head, path.wstring().c_str(), 4, "{Comma}", "\"", "", "",
                                                    1, types, widths, 0, 3, ""));
    // Dup's id 2 was taken: it gets a fresh one, so "After" follows Line A, the real 2;
    // Loop A's parent 5 is not read yet, so it goes to the root, and Loop B follows it
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Group A(Line A,After,Dup),Orphan,Loop A,Loop B),"
              "BUILDINGS(Door,Label)",
              shape());
    // The row with id 0 makes no feature: Group A, whose parent is 0, goes straight in after
    // Centre Line. Orphan, whose parent 99 never appears, lands on that same level.
    EXPECT_EQ(nullptr, find("Imported"));
    const std::string log = qmlog::readFile(general());
    // A taken id is no reason to refuse the row; the change is noted in the log instead.
    EXPECT_NE(std::string::npos, log.find("feature id 2 is taken")) << log;

    // every id of the forest is used once
    std::vector<int> ids;
    // The lambda captures nothing and gets the vector through the data pointer, which has to be
    // cast back to the very type passed in.
    featureTable_modifyFeatureList(forest.head, [](Feature* node, void* data) {
        static_cast<std::vector<int>*>(data)->push_back(node->iId);
        return 0;
    }, &ids);
    // Sorted first because adjacent_find compares neighbours: 2, 5, 2 would hide the repeat, 2, 2,
    // 5 shows it.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
}

// A quoted cell may hold line breaks; a row the reader cannot take (a quote that never
// closes, a NUL character) is refused by its line number and the rest of the file read.
TEST_F(CsvImport, QuotedLineBreaksEncodingsAndRefusedRows)
{
    auto utf16 = [](const std::u16string& text, bool bigEndian) {
        // The byte order mark comes first. The UTF-16 cases leave the encoding at Windows-1252, so
        // it is the mark that makes the reader take the text as UTF-16.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text)
        {
            // Each unit is split into its high and low byte, so the euro sign, 20AC, is written as
            // 20 AC in big-endian order and as AC 20 in little-endian.
            const char hi = char(c >> 8), lo = char(c & 0xFF);
            bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        return bytes;
    };
    using C = CsvImport&;
    // The tree up to the place where new features land; the cases add their names and the closing
    // bracket.
    const std::string base = "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,";
    struct Case
    {
        const char*                     label;
        std::string                     text;
        std::string                     shape;    // of ROADS
        // Empty means that no message box may appear, which also holds where the import fails
        // because the file has no row.
        std::vector<std::string>        refused;  // the message's lines after the path
        std::function<void(C)>          expect = nullptr;
        std::vector<int>                types = {2, 3};
        int                             status = QX_SUCCESS;
        const char*                     separator = "{Comma}";
        const char*                     comment = "";
        const char*                     encoding = "Windows-1252";
    };
    // Says nothing when the feature is missing, as the comparison of the shape, made before it,
    // reports that already. The captures are by value because the check runs after descr has
    // returned.
    auto descr = [](const char* name, const char* expected) {
        return [=](C t) {
            if (const Feature* f = t.find(name)) {
                EXPECT_STREQ(expected, f->dialog.cDescrA);
            }
        };
    };
    // A quote that does not close costs just the line it opens on: reading goes on with the next
    // line, so the quoted Way two lines below an unclosed Kerb is still a cell of its own. The
    // colour limit looks at the number before the range, so 1000 [1-5] is refused as 300 is.
    const Case cases[] = {
        {"a quoted line break stays in its cell", "\"Road\",\"two\r\nlines, \"\"quoted\"\"\"\r\nLane,x\r\n",
         base + "Road,Lane)", {},
         [](C t) {
             if (const Feature* road = t.find("Road")) {
                 // The CR LF inside the quotes is stored as a single line feed.
                 EXPECT_STREQ("two\nlines, \"quoted\"", road->dialog.cDescrA);
             }
         }},
        {"a quoted cell may start with a quote", "\"\"\"Main\"\" road\",\"\"\"\"\n", base + "\"Main\" road)", {},
         [](C t) {
             if (const Feature* f = t.find("\"Main\" road")) {
                 // Four quotes are an opening one, a doubled one that stands for a single quote,
                 // and a closing one.
                 EXPECT_STREQ("\"", f->dialog.cDescrA);
             }
         }},
        {"an unclosed quote refuses its line only", "Road,a\n\"Kerb,b\nLane,c\nWay,d\n", base + "Road,Lane,Way)",
         {"line 2: unclosed quote"}},
        {"also on the last line", "Road,a\n\"Kerb,b\n", base + "Road)", {"line 2: unclosed quote"}},
        {"and does not join up with a later quoted cell", "\"Kerb,b\nLane,c\n\"Way\",d\n", base + "Lane,Way)",
         {"line 1: unclosed quote"}},
        {"a NUL character refuses its line", std::string("Road,a\nKe\0rb,b\nLane,c\n", 20), base + "Road,Lane)",
         {"line 2: NUL character"}},
        {"the first five refusals are named", std::string("\0\n\0\n\0\nRoad,a\n\0\n\0\n\0\n\0\n", 21),
         base + "Road)",
         {"line 1: NUL character", "line 2: NUL character", "line 3: NUL character", "line 5: NUL character",
          "line 6: NUL character", "... and 2 more (see the log)"}},
        {"UTF-16, little-endian", utf16(u"Caf\u00e9,\u20ac\u4e00\r\n\"A\r\nB\",x\r\n", false),
         base + "Caf\xe9,A\nB)", {},
         [](C t) {
             if (const Feature* f = t.find("Caf\xe9")) {
                 EXPECT_STREQ("\x80?", f->dialog.cDescrA);
             }
         }},
        {"UTF-16, big-endian", utf16(u"Caf\u00e9,x\n", true), base + "Caf\xe9)", {}},
        {"a UTF-8 mark reads UTF-8 whatever the setting", "\xEF\xBB\xBF" "Caf\xc3\xa9,x\n", base + "Caf\xe9)", {}},
        {"a line that is not UTF-8 is 8-bit text", "Caf\xe9,x\nCaf\xc3\xa9 2,y\n", base + "Caf\xe9,Caf\xe9 2)", {},
         nullptr, {2, 3}, QX_SUCCESS, "{Comma}", "", "UTF-8"},
        {"a comment symbol in a quoted cell is its text", "\"Manhole #3\",\"a#b\" # note\n# c,d\n",
         base + "Manhole #3)", {}, descr("Manhole #3", "a#b"), {2, 3}, QX_SUCCESS, "{Comma}", "#"},
        {"a quoted cell is taken as written", "\"'Main'\",\" d \"\n'Side',' e '\n", base + "'Main',Side)", {},
         [descr](C t) {
             // Inside double quotes the apostrophes and the outer blanks are text and stay in the
             // cell.
             descr("'Main'", " d ")(t);
             descr("Side", " e ")(t);   // apostrophes quote an unquoted cell
         }},
        {"a Tab separator keeps empty cells", "Road\t\t3\n", base + "Road)", {},
         [](C t) {
             if (const Feature* f = t.find("Road")) {
                 // The empty cell still counts as the Level column. If the two tabs were taken as
                 // one, the 3 would be read as the level and the colour would be missing.
                 EXPECT_EQ(0, f->dialog.checks.iLevel);
                 EXPECT_EQ(3u, f->dialog.required.iColour);
             }
         },
         {2, 4, 5}, QX_SUCCESS, "{Tab}"},
        {"a colour number above 255 refuses its line", "Road,300\nLane,3\nWay,1000 [1-5]\n", base + "Lane)",
         {"line 1: colour number above 255", "line 3: colour number above 255"}, nullptr, {2, 5}},
        {"a file of which nothing was imported fails", "\"Kerb,b\n", base.substr(0, base.size() - 1) + ")",
         {"line 1: unclosed quote"}, nullptr, {2, 3}, QX_ERROR},
        {"so does one of no row", "", base.substr(0, base.size() - 1) + ")", {}, nullptr, {2, 3}, QX_ERROR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        reloadTables();
        ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1));
        hostTesting::clearMessageBoxes();
        const fs::path path = write("lines.csv", c.text);
        // No widths are passed, as each case uses a separator. The status is an error when the
        // file gives no feature, whether its rows were refused or it has none.
        EXPECT_EQ(c.status, fileCSV_importReadCSVFile(forest.head, path.wstring().c_str(), int(c.types.size()),
                                                      c.separator, "\"", "", c.comment, 0, c.types.data(), nullptr,
                                                      0, 3, c.encoding));
        EXPECT_EQ(c.shape + ",BUILDINGS(Door,Label)", shape());
        if (c.expect)
            c.expect(*this);
        if (c.refused.empty())
        {
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
            continue;
        }
        EXPECT_EQ(1u, hostTesting::messageBoxes().size());
        // The wrong number of boxes is reported without stopping the test: the case is left before
        // a missing box is read, and the remaining cases still run.
        if (hostTesting::messageBoxes().size() != 1)
            continue;
        const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
        EXPECT_EQ(-97, box.id);
        EXPECT_EQ(3, box.icon);
        // The message counts all refusals but names five at most. The case with seven NUL lines
        // names 1, 2, 3, 5 and 6 and then has a line that starts with dots, so its list of six
        // entries stands for 7 rows.
        const int count = c.refused.back().rfind("...", 0) == 0 ? 7 : int(c.refused.size());
        std::wstring text = std::to_wstring(count) + L" row(s) of the CSV file were not imported:\n '" +
                            path.wstring() + L"'\n";
        // Widening character by character is enough because the expected reasons are plain ASCII.
        for (const std::string& line : c.refused)
            text += L"\n" + std::wstring(line.begin(), line.end());
        EXPECT_EQ(text, box.text);
    }
    // every refused row is in the log
    const std::string log = qmlog::readFile(general());
    EXPECT_NE(std::string::npos, log.find("line 8 refused: NUL character")) << log;
}

// A cell fits its feature field exactly or its line is refused, naming the column; nothing
// of a refused line is kept cut.
TEST_F(CsvImport, ACellLongerThanItsFieldRefusesItsLineNamingTheColumn)
{
    using Field = std::function<std::string(const Feature&)>;
    struct Case
    {
        const char*      label;
        int              type;
        // The limits differ by field: 254 characters for a description, 255 for a cell library,
        // 511 for tag values and 63 for a line style.
        std::string      atLimit;    // the cell that fits exactly
        std::string      oneOver;    // one character more
        Field            field;      // what the fitting cell became
        std::string      expected;   // the field's text; the cell when empty
        const char*      column;     // the message's column text
        bool             quoted = false;
    };
    // Used for ranges, which are measured apart from the value before them: "Edge [" with 255
    // digits and the closing bracket is 262 characters long, yet its line is taken, since the
    // range has 255 and the name four.
    const std::string r255 = std::string(255, '1'), r256 = std::string(256, '1');
    const Case cases[] = {
        {"a description", 3, std::string(254, 'd'), std::string(255, 'd'),
         [](const Feature& f) { return std::string(f.dialog.cDescrA); }, "", "column 2 (Description)"},
        {"a quoted description", 3, std::string(254, 'd'), std::string(255, 'd'),
         [](const Feature& f) { return std::string(f.dialog.cDescrA); }, "", "column 2 (Description)", true},
        {"a cell library", 17, std::string(255, 'c'), std::string(256, 'c'),
         [](const Feature& f) { return std::string(f.dialog.required.cCellLibraryA); }, "",
         "column 2 (Cell Library)"},
        {"tag values", 30, std::string(511, 'v'), std::string(512, 'v'),
         [](const Feature& f) { return std::string(f.dialog.required.cTagValuesA); }, "", "column 2 (Tag Values)"},
        {"a line style", 7, std::string(63, 's'), std::string(64, 's'),
         [](const Feature& f) { return std::string(f.dialog.required.cLineStyleA); }, "", "column 2 (Line Style)"},
        {"a level range", 35, r255, r256, [](const Feature& f) { return std::string(f.dialog.cLevelRangeA); }, "",
         "column 2 (Level Range)"},
        // a long range is not a long name: the name is the value before it
        {"a level's value and range", 4, "Edge [" + r255 + "]", "Edge [" + r256 + "]",
         [](const Feature& f) { return std::string(f.dialog.required.cLevelNameA) + "|" + f.dialog.cLevelRangeA; },
         "Edge|" + r255, "column 2 (Level)"},
        {"a style's value and range", 7, "0 [" + r255 + "]", "0 [" + r256 + "]",
         [](const Feature& f) { return std::string(f.dialog.cStyleRangeA); }, r255, "column 2 (Line Style)"},
        {"a text style's range", 8, "Notes [" + r255 + "]", "Notes [" + r256 + "]",
         [](const Feature& f) { return std::string(f.dialog.required.cTextStyleA) + "|" + f.dialog.cTextStyleRangeA; },
         "Notes|" + r255, "column 2 (Text Style)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        reloadTables();
        ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1));
        hostTesting::clearMessageBoxes();
        // The texts hold no quotes themselves, so a pair around them is enough to make a valid
        // quoted cell.
        auto cell = [&c](const std::string& text) { return c.quoted ? "\"" + text + "\"" : text; };
        const fs::path path = write("long.csv", "Fits," + cell(c.atLimit) + "\nOver," + cell(c.oneOver) + "\n");
        const int      types[] = {2, c.type};
        EXPECT_EQ(QX_SUCCESS, fileCSV_importReadCSVFile(forest.head, path.wstring().c_str(), 2, "{Comma}", "\"", "",
                                                        "", 0, types, nullptr, 0, 0, "Windows-1252"));
        EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Fits),BUILDINGS(Door,Label)", shape());
        if (const Feature* fits = find("Fits")) {
            EXPECT_EQ(c.expected.empty() ? c.atLimit : c.expected, c.field(*fits));
        }
        EXPECT_EQ(1u, hostTesting::messageBoxes().size());
        if (hostTesting::messageBoxes().size() != 1)
            continue;
        const std::string why = std::string("line 2: ") + c.column + " longer than its field holds";
        EXPECT_EQ(L"1 row(s) of the CSV file were not imported:\n '" + path.wstring() + L"'\n\n" +
                      std::wstring(why.begin(), why.end()),
                  hostTesting::messageBoxes()[0].text);
    }
}

// A missing file and an empty path both end in an error with the tables as they were; the missing
// file is also named in a message box.
TEST_F(CsvImport, AFileThatCannotBeOpenedReadsNothing)
{
    const int types[] = {2, 4};
    const fs::path missing = temp->path() / "missing.csv";
    EXPECT_EQ(QX_ERROR, fileCSV_importReadCSVFile(forest.head, missing.wstring().c_str(), 2, "{Comma}", "\"", "", "",
                                                  0, types, nullptr, 0, 3, ""));
    // An ASSERT, because the lines that follow read the first box and it has to exist.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"Couldn't find CSV file:\n '" + missing.wstring() + L"'", hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(QX_ERROR, fileCSV_importReadCSVFile(forest.head, L"", 2, "{Comma}", "\"", "", "", 0, types, nullptr, 0,
                                                  3, ""));
    EXPECT_EQ(kTables, shape());
}

/* ---- the commands ---- */

TEST_F(CsvImport, TheCommandPresetsByExtensionThenGuesses)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* separator;
        const char* qualifier;
        const char* skipChars;
    };
    // The extension is matched without regard to case: roads.TXT holds no tab to guess from and
    // still gets {Tab}.
    const Case cases[] = {
        {"roads.txt", "Feature\tLevel\tColour\nRoad\t1\t3\n", "{Tab}", "\"", ""},
        {"roads.TXT", "Road\n", "{Tab}", "\"", ""},
        // a fixed-width preset still opens with a character separator
        {"roads.prn", "Road      1\n", "{Comma}", "{none}", "\t"},
        {"roads.csv", "Road\n", "{Comma}", "\"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
        // Starting values that no case expects, so a separator or qualifier the command fails to
        // set is noticed.
        std::strcpy(s.cSeparatorA, "{Colon}");
        std::strcpy(s.cTextQualifierA, "'");
        s.cSkipCharsA[0] = 0;
        const fs::path path = write(c.name, c.text);

        fileCSV_importCommand(path.wstring().c_str());
        EXPECT_FALSE(chooserOpened());
        EXPECT_STREQ(c.separator, s.cSeparatorA);
        EXPECT_STREQ(c.qualifier, s.cTextQualifierA);
        EXPECT_STREQ(c.skipChars, s.cSkipCharsA);
        EXPECT_EQ(path, fs::path(gSettings.lastImportFile));
        EXPECT_NE(nullptr, mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr));
        // The command stops at the preview: the tables stay as they are until the run command
        // reads the file.
        EXPECT_EQ(kTables, shape());
    }
}

// Three obstacles are tried in turn, and after each the preview must still be closed. They share
// one test, so the lock and the read-only state are undone before the next part begins.
TEST_F(CsvImport, ALockedFileAReadOnlyEditorOrACancelImportNothing)
{
    const fs::path path = write("roads.csv", "Road,1\n");
    // Noted before the file is locked, so TearDown lets it go even if the ASSERT below stops the
    // test.
    held.push_back(path);
    hostTesting::setFileHeld(path.wstring(), true);
    EXPECT_EQ(QX_ERROR, fileCSV_importCommand(path.wstring().c_str()));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
    EXPECT_EQ(-119, box.id);
    EXPECT_EQ(4, box.icon);
    EXPECT_EQ(L"ERROR: Couldn't open Ascii Text/CSV file:\n '" + path.wstring() +
                  L"'\n\nPlease make sure this file is not currently open in Microsoft Excel or any other program "
                  L"that may put an exclusive lock on the file.",
              box.text);
    EXPECT_EQ(nullptr, mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr));
    // Released first, so the refusals that follow come from the read-only editor and not from the
    // lock.
    hostTesting::setFileHeld(path.wstring(), false);

    // a read-only editor: no chooser, no preview, nothing marked
    hostTesting::clearMessageBoxes();
    UInt8 readOnly = 1;
    fteDialog_openedReadOnly(&readOnly);
    // Emptied so that the check below can show that a refused command does not remember the path
    // it was given.
    gSettings.lastImportFile[0] = 0;
    EXPECT_EQ(QX_ERROR, fileCSV_importCommand(path.wstring().c_str()));
    EXPECT_EQ(QX_ERROR, fileCSV_importCommand(nullptr));
    EXPECT_FALSE(chooserOpened());
    EXPECT_EQ(nullptr, mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr));
    EXPECT_EQ(L"", std::wstring(gSettings.lastImportFile));
    EXPECT_FALSE(modified("ROADS"));
    EXPECT_FALSE(modified("BUILDINGS"));
    UInt8 writable = 0;
    fteDialog_openedReadOnly(&writable);

    // no argument: the chooser asks; a cancel leaves everything as it was
    EXPECT_EQ(QX_ERROR, fileCSV_importCommand(L""));
    // No chooser had been opened before, as checked above, so the event belongs to the call with
    // the empty path. The test scripts no answer for the chooser, which counts as a cancel.
    ASSERT_TRUE(chooserOpened());
    EXPECT_EQ(L"Import Ascii File", hostTesting::lastFileChooser().title);
    EXPECT_EQ(L"*.csv", hostTesting::lastFileChooser().defaultFilter);
    EXPECT_EQ(nullptr, mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr));
    EXPECT_EQ(kTables, shape());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// The run command depends on an open preview and closes it afterwards, whether the import went
// through or was refused for want of a login.
TEST_F(CsvImport, TheRunImportsThePreviewedFileAndClosesThePreview)
{
    ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1));
    const fs::path path = write("roads.csv", "Feature,Level,Colour,Weight\nRoad,1,3,2\n");
    // without the preview open nothing is read
    std::wcscpy(gSettings.lastImportFile, path.wstring().c_str());
    // The path is already in the settings and the login is in place, so the missing preview is
    // what makes the run fail.
    EXPECT_EQ(QX_ERROR, fileCSV_importRun(nullptr));
    EXPECT_EQ(kTables, shape());

    fileCSV_importCommand(path.wstring().c_str());
    ASSERT_NE(nullptr, mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr));
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
    // The header line has served the guess and would otherwise be read as a feature line.
    s.dSkipLines = 1;
    s.dNumColumns = 500;   // more columns than the arrays hold read 40
    // Columns from the fifth on get type 0, so the raised column count cannot bring in field types
    // left in the settings.
    std::fill(s.iFieldTypesA + 4, s.iFieldTypesA + IMPORT_COLUMNS_MAX, 0);
    EXPECT_EQ(2, s.iFieldTypesA[0]);

    // The command is merely queued here; it is carried out, and the file read, in runQueue.
    mdlDialog_cmdNumberQueue(1, 0x030F080400000000ULL, L"", nullptr);
    hostTesting::runQueue();
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Road),BUILDINGS(Door,Label)", shape());
    // The new feature lands in ROADS, so that table is marked as changed and BUILDINGS is not.
    EXPECT_TRUE(modified("ROADS"));
    EXPECT_FALSE(modified("BUILDINGS"));
    EXPECT_EQ(nullptr, mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr));

    // not logged in: nothing read, the preview closed all the same
    fileCSV_importCommand(path.wstring().c_str());
    // Logged out after the preview has opened, so it is the run itself that refuses. The single
    // Road in the tree below shows that the file was not read a second time.
    gSettings.login.bDisciplineLoggedIn = false;
    EXPECT_EQ(QX_ERROR, fileCSV_importRun(nullptr));
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Road),BUILDINGS(Door,Label)", shape());
    EXPECT_EQ(nullptr, mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr));
}

} // namespace csvimporttest
