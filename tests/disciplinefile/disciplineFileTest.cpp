// Creating, copying, renaming, deleting and importing disciplines on disk, and the
// configuration file of a new discipline.
#include "disciplineFileFixture.h"
#include "host/testingWin.h"

namespace disciplinefiletest {

// The new-discipline dialog: what is typed, what is made, what the user is told.
TEST_F(DisciplineFiles, NewDisciplineIsMadeFromTheChosenSource)
{
    // Each row is one run of the dialog on a freshly built tree. A result of 0 means the
    // discipline was made, and 32768 means the user ended with Cancel after a refusal.
    struct Case
    {
        const char*              label;
        std::vector<std::string> typed;   // one name a dialog; the last dialog is cancelled after them
        std::string              copyFrom;
        // Mode 1 makes a reporting discipline in the reports folder; mode 0 makes an ordinary one
        // in the disciplines folder.
        int                      mode;
        // False takes the default configuration file away before the dialog opens. The discipline
        // is then still made, but as a bare folder and with a warning.
        bool                     adminCfg;
        int                      result;
        // Both lists are relative to the disciplines folder, even in mode 1. The reporting row can
        // therefore list "Q1" as not made here, while its real folder is checked separately under
        // the reports folder.
        std::vector<fs::path>    made, notMade;
        int                      box;     // a box expected (0: none)
        std::wstring             boxText;
    } cases[] = {
        {"a '*' is refused and the dialog opens again", {"Ro*ds", "Canals"}, "Roads", 0, true, 0,
         {"Canals"}, {"Ro*ds"}, -97, L"WARNING: Discipline names cannot contain a '*' character."},
        {"an existing name is refused", {"Roads"}, "Rail", 0, true, 32768, {}, {},
         -119, L"WARNING: A discipline named '"},
        {"from the default configuration", {"Canals"}, "<Default Configuration>", 0, true, 0,
         {"Canals", "Canals.cfg"}, {}, 0, L""},
        {"without the default configuration only the folder", {"Canals"}, "<Default Configuration>", 0, false, 0,
         {"Canals"}, {"Canals.cfg"}, -112, L"WARNING: The Default Configuration which should be located in:"},
        {"as a copy of another discipline", {"Canals"}, "Roads", 0, true, 0,
         {"Canals/Kerbs.DICT", "Canals/Signs.DICT", "Canals/Backup", "Canals.cfg"}, {}, 0, L""},
        {"as a copy of a discipline without a configuration file, with the default one", {"Canals"}, "Rail", 0, true,
         0, {"Canals", "Canals.cfg"}, {}, 0, L""},
        {"a reporting discipline is an empty folder", {"Q1"}, "Roads", 1, true, 0, {}, {"Q1.cfg", "Q1"}, 0, L""},
        {"'..' names no folder", {".."}, "Rail", 0, true, 32768, {}, {}, -97,
         L"WARNING: Discipline names cannot contain a '.' character."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The framework has already run SetUp once, so each row first undoes that, empties the
        // temporary folder and builds it anew. Without this, the "Canals" made by the first row
        // would be refused as an existing name in the third.
        TearDown();
        fs::remove_all(temp.path());
        SetUp();
        // This must follow SetUp, because the rows that leave the flag true rely on the default
        // file being in place at this point.
        if (!c.adminCfg)
            fs::remove(adminCfg);
        // The names are queued before the call because the dialogs run inside it. With "Ro*ds" and
        // "Canals" the first dialog is refused and the second succeeds; with "Roads" alone the
        // refusal is followed by a cancelled dialog, hence 32768.
        for (const std::string& name : c.typed)
            typeNew(name, c.copyFrom);
        const fs::path folder = c.mode == 1 ? reports : disciplines;
        char name[256] = "", copyFrom[256] = "";
        EXPECT_EQ(c.result, disciplineFile_promptForNew(name, copyFrom, nullptr, adminCfg.wstring().c_str(),
                                                        folder.wstring().c_str(), c.mode))
            << boxList();
        // The two output buffers are compared only after success. The accepted name is the last
        // one typed, so "Canals" is expected and not the refused "Ro*ds".
        if (c.result == 0)
        {
            EXPECT_EQ(c.typed.back(), name);
            EXPECT_EQ(c.copyFrom, copyFrom);
        }
        for (const fs::path& path : c.made)
            EXPECT_TRUE(fs::exists(disciplines / path)) << path;
        for (const fs::path& path : c.notMade)
            EXPECT_FALSE(fs::exists(disciplines / path)) << path;
        if (c.mode == 1 && c.result == 0)
        {
            EXPECT_TRUE(fs::is_directory(reports / c.typed.back()));
        }
        // A row without an expected box insists on none at all, so an unexpected warning fails it
        // even when the files are right.
        if (c.box)
            EXPECT_TRUE(shown(c.box, c.boxText)) << boxList();
        else
            EXPECT_TRUE(boxes().empty()) << boxList();
    }
    // Every row wipes the tree, so this looks at what the last row left, the one that typed ".."
    // with Rail as its source.
    EXPECT_FALSE(fs::exists(disciplines.parent_path() / "Rail.cfg")) << "nothing is made beside the folder";
}

// The table above checks mostly that paths exist; this test compares contents, which tells a
// copied configuration from a default one. It also passes null for the source buffer, which a
// caller may do when it does not need the source name back.
TEST_F(DisciplineFiles, NewDisciplineCopiesTheDefaultConfigurationAndTheTree)
{
    typeNew("Canals", "<Default Configuration>");
    char name[256] = "";
    ASSERT_EQ(0, disciplineFile_promptForNew(name, nullptr, nullptr, adminCfg.wstring().c_str(),
                                             disciplines.wstring().c_str(), 0));
    EXPECT_EQ("ADMIN = 1\n", readFile(disciplines / "Canals.cfg"));
    // The default configuration brings a file but no dictionaries, so the new folder starts empty.
    EXPECT_TRUE(fs::is_empty(disciplines / "Canals"));

    typeNew("Lanes", "Roads");
    ASSERT_EQ(0, disciplineFile_promptForNew(name, nullptr, nullptr, adminCfg.wstring().c_str(),
                                             disciplines.wstring().c_str(), 0));
    // The source's own configuration file wins over the default one: the text is "ROADS = 1",
    // although the default file with "ADMIN = 1" was offered to the same call.
    EXPECT_EQ("ROADS = 1\n", readFile(disciplines / "Lanes.cfg"));
    EXPECT_EQ("kerbs", readFile(disciplines / "Lanes" / "Kerbs.DICT"));
    EXPECT_TRUE(fs::is_directory(disciplines / "Lanes" / "Backup")) << "an empty sub-folder is copied too";
}

// No copy may name a folder outside the disciplines folder.
TEST_F(DisciplineFiles, CopyRefusesNamesThatLeaveTheFolder)
{
    // The pairs are target, then source: a target that climbs out, a source that climbs out, the
    // parent folder itself, and an empty name. Only the first pair names its type, which fixes the
    // element type that the braced pairs after it convert to.
    for (auto [to, from] : {std::pair{L"../Escape", L"Roads"}, {L"Escape", L"../Disciplines/Roads"}, {L"..", L"Roads"},
                            {L"", L"Roads"}})
    {
        EXPECT_EQ(32768, disciplineFile_copy(to, from));
    }
    // These are the two places a wrongly accepted copy would land: "../Escape" resolves beside the
    // disciplines folder, and the plain "Escape" with the climbing source resolves inside it.
    EXPECT_FALSE(fs::exists(disciplines.parent_path() / "Escape"));
    EXPECT_FALSE(fs::exists(disciplines / "Escape"));

    // a copy over an existing configuration file asks first
    writeFile(disciplines / "Canals.cfg", "OLD\n");
    // The answer has to be waiting before the call, since the question is asked inside it.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, disciplineFile_copy(L"Canals", L"Roads"));
    EXPECT_EQ("OLD\n", readFile(disciplines / "Canals.cfg"));
    EXPECT_TRUE(shown(-13, L"WARNING: The discipline configuation file '")) << boxList();
    // The question comes before any copying, so a refusal leaves no half-made discipline folder
    // behind.
    EXPECT_FALSE(fs::exists(disciplines / "Canals"));
    // The same copy is repeated with no answer queued. It goes ahead and replaces the old file, so
    // the Cancel above was what stopped it.
    EXPECT_EQ(0, disciplineFile_copy(L"Canals", L"Roads"));
    EXPECT_EQ("ROADS = 1\n", readFile(disciplines / "Canals.cfg"));
}

TEST_F(DisciplineFiles, RenameAsksUntilANameWorks)
{
    writeFile(dsn / "Lake.dsn", "[ODBC]\n");
    writeFile(disciplines / "Taken.cfg", "TAKEN\n");
    // Each row scripts one whole rename conversation: the names typed, the answers to warning
    // boxes, and the files expected afterwards.
    struct Case
    {
        const char*                label;
        const wchar_t*             old;
        // Storage 1 is a native discipline, a folder with its configuration file. Storage 0 is a
        // database discipline, whose File DSN is renamed with its configuration file while the
        // database itself stays where it is.
        int                        storage;
        // The "never asked" entries are traps. After Cancel in the box for "Rail" no further
        // dialog may open; if one did, it would take "never asked" as a new name and the rename
        // would no longer end with 32768.
        std::vector<std::wstring>  typed;   // OK after each; Cancel after the last
        std::vector<int>           answers; // boxes' answers in order
        int                        result;
        // These are full paths, worked out once before the loop. They stay valid because each row
        // rebuilds its tree under the same temporary root.
        std::vector<fs::path>      present, absent;
        int                        box;
        std::wstring               boxText;
    } cases[] = {
        {"the same name", L"Roads", 1, {L"Roads"}, {}, 0, {disciplines / "Roads", disciplines / "Roads.cfg"}, {}, 0, L""},
        {"cancelled", L"Roads", 1, {}, {}, 32768, {disciplines / "Roads"}, {}, 0, L""},
        {"onto Rail, OK then Cancel", L"Roads", 1, {L"Rail"}, {ACTIONBUTTON_OK}, 32768,
         {disciplines / "Roads", disciplines / "Roads.cfg"}, {}, -112, L"WARNING: A discipline named 'Rail' already"},
        {"onto Rail, Cancel", L"Roads", 1, {L"Rail", L"never asked"}, {ACTIONBUTTON_CANCEL}, 32768,
         {disciplines / "Roads"}, {}, -112, L"WARNING: A discipline named 'Rail' already"},
        {"a native discipline", L"Roads", 1, {L"Canals", L"never asked"}, {}, 0,
         {disciplines / "Canals" / "Kerbs.DICT", disciplines / "Canals.cfg"}, {disciplines / "Roads", disciplines / "Roads.cfg"},
         0, L""},
        {"a database discipline", L"Sea", 0, {L"Ocean", L"never asked"}, {}, 0,
         {dsn / "Ocean.dsn", disciplines / "Ocean.cfg", temp / "sea.db"}, {dsn / "Sea.dsn", disciplines / "Sea.cfg"}, 0, L""},
        {"onto an existing File DSN", L"Sea", 0, {L"Lake"}, {}, 32768, {dsn / "Sea.dsn", disciplines / "Sea.cfg"}, {},
         -119, L"WARNING: File DSN '"},
        {"a '*' asks again", L"Roads", 1, {L"Ro*ds", L"Canals"}, {ACTIONBUTTON_OK}, 0, {disciplines / "Canals"}, {},
         -13, L"WARNING: Discipline names cannot contain a '*' character."},
        {"a name climbing out", L"Roads", 1, {L"../Roads"}, {ACTIONBUTTON_CANCEL}, 32768, {disciplines / "Roads"}, {},
         -13, L"WARNING: Discipline names cannot contain a '/' character."},
        // the folder is not renamed when its configuration file could not follow it
        {"onto a taken configuration file", L"Roads", 1, {L"Taken"}, {ACTIONBUTTON_CANCEL}, 32768,
         {disciplines / "Roads", disciplines / "Roads.cfg", disciplines / "Taken.cfg"}, {disciplines / "Taken"}, -112,
         L"WARNING: A discipline named '"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TearDown();
        fs::remove_all(temp.path());
        SetUp();
        // Both files are written after SetUp because the wipe removes them each time. "Lake" is a
        // File DSN to collide with; "Taken" has a configuration file but no folder, so only a
        // check of that file can refuse the name.
        writeFile(dsn / "Lake.dsn", "[ODBC]\n");
        writeFile(disciplines / "Taken.cfg", "TAKEN\n");
        readConfig();
        for (const std::wstring& text : c.typed)
            typeText(text);
        // A last cancelled dialog ends the rows whose names run out. For "onto Rail, OK then
        // Cancel" the box is answered OK, the name is asked again, and this Cancel gives 32768.
        typeText(L"", false);
        for (int answer : c.answers)
            hostTesting::pushAnswer(answer);
        // The call gets a writable buffer holding the current name, besides the old name as a
        // separate argument, so each row starts from a fresh copy.
        wchar_t name[256];
        std::wcscpy(name, c.old);
        EXPECT_EQ(c.result, disciplineFile_rename(name, c.old, 0, c.storage)) << boxList();
        for (const fs::path& path : c.present)
            EXPECT_TRUE(fs::exists(path)) << path;
        for (const fs::path& path : c.absent)
            EXPECT_FALSE(fs::exists(path)) << path;
        if (c.box)
            EXPECT_TRUE(shown(c.box, c.boxText)) << boxList();
        else
            EXPECT_TRUE(boxes().empty()) << boxList();
        // Steps left over, such as an unused "never asked", are dropped so that they cannot answer
        // a dialog of the next row.
        hostTesting::clearScript();
    }
}

TEST_F(DisciplineFiles, DeleteRemovesOnlyTheDiscipline)
{
    // Each row states what must go and also what must survive, since a deletion that reaches too
    // far is the costlier mistake.
    struct Case
    {
        const char*           label;
        const wchar_t*        name;
        // Mode 1 deletes from the reports folder and mode 0 from the disciplines folder. Storage 0
        // is a File DSN, which is kept under the name "Sea.renamed", and storage 1 is a folder;
        // storage 2 is refused without a box.
        int                   mode, storage;
        // Rows without answers still delete, so a box that finds no queued answer lets the
        // deletion proceed; cancelling has to be scripted.
        std::vector<int>      answers;
        int                   result;
        std::vector<fs::path> present, absent;
        std::vector<std::pair<int, std::wstring>> shownBoxes;   // id and start of each box
    } cases[] = {
        {"a database discipline keeps its database", L"Sea", 0, 0, {}, 0,
         {dsn / "Sea.renamed", temp / "sea.db"}, {dsn / "Sea.dsn", disciplines / "Sea.cfg"},
         {{-13, L"This will remove the File DSN: 'Sea' from the list of available disciplines for the Standard 'Main'."}}},
        {"a native discipline", L"Roads", 0, 1, {}, 0, {disciplines / "Rail"}, {disciplines / "Roads", disciplines / "Roads.cfg"},
         {{-13, L"This will remove the Discipline: 'Roads' from the list of available disciplines for the Standard 'Main'."},
          {-97, L"Removed 2 files in 2 folders in discipline 'Roads'."}}},
        {"a native discipline, cancelled", L"Roads", 0, 1, {ACTIONBUTTON_CANCEL}, 32768,
         {disciplines / "Roads" / "Kerbs.DICT", disciplines / "Roads.cfg"}, {}, {{-13, L"This will remove"}}},
        {"a missing folder still loses its configuration file", L"Ghost", 0, 1, {}, 0, {}, {disciplines / "Ghost.cfg"},
         {{-97, L"WARNING: The discipline named '"}}},
        {"a name climbing out", L"../Escape", 0, 1, {}, 32768, {temp / "Standards" / "Main" / "Escape" / "keep.txt"}, {},
         {{-97, L"WARNING: The discipline named '../Escape' could not be found."}}},
        {"a reporting discipline", L"Q1", 1, 1, {}, 0, {disciplines / "Roads"}, {reports / "Q1"},
         {{-13, L"This will remove the Discipline: 'Q1' from the list of available reporting disciplines"},
          {-97, L"Removed 1 files in 1 folders in discipline 'Q1'."}}},
        {"a File DSN that is not there", L"Lake", 0, 0, {}, 32768, {dsn / "Sea.dsn"}, {}, {}},
        {"another storage type", L"Roads", 0, 2, {}, 32768, {disciplines / "Roads"}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TearDown();
        fs::remove_all(temp.path());
        SetUp();
        // A configuration file without a folder: the user is warned that the discipline was not
        // found, yet the file is removed and the call returns 0.
        writeFile(disciplines / "Ghost.cfg", "GHOST\n");
        // This folder lies beside the disciplines folder, exactly where "../Escape" would lead, so
        // the kept file shows that the name was not followed.
        writeFile(temp / "Standards" / "Main" / "Escape" / "keep.txt", "keep");
        // One file in one folder gives the counts in the expected report. For Roads the counts are
        // 2 files in 2 folders, so its configuration file, which lies beside the folder, is
        // deleted but not counted.
        writeFile(reports / "Q1" / "Report_1.xml", "<r/>");
        for (int answer : c.answers)
            hostTesting::pushAnswer(answer);
        EXPECT_EQ(c.result, disciplineFile_delete(L"Main", c.name, c.mode, c.storage, true)) << boxList();
        for (const fs::path& path : c.present)
            EXPECT_TRUE(fs::exists(path)) << path;
        for (const fs::path& path : c.absent)
            EXPECT_FALSE(fs::exists(path)) << path;
        const auto seen = boxes();
        // The sizes must agree before the loop, which uses one index for both lists; a mismatch
        // ends the test here.
        ASSERT_EQ(c.shownBoxes.size(), seen.size()) << boxList();
        for (size_t i = 0; i < seen.size(); ++i)
        {
            EXPECT_EQ(c.shownBoxes[i].first, seen[i].first);
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for a prefix and lets the rest of a long message vary.
            EXPECT_EQ(0u, seen[i].second.rfind(c.shownBoxes[i].second, 0)) << hostTesting::toUtf8(seen[i].second);
        }
    }
}

TEST_F(DisciplineFiles, ImportedDictionariesAreCountedAndTold)
{
    const fs::path source = temp / "old";
    std::vector<fs::path> five;
    // Each file holds its own name, so a copy can be traced to its source. Five files are needed
    // because the report for five differs from the report for four.
    for (const char* name : {"A", "B", "C", "D", "E"})
    {
        writeFile(source / (std::string(name) + ".DICT"), name);
        five.push_back(source / (std::string(name) + ".DICT"));
    }
    struct Case
    {
        const char*           label;
        std::vector<fs::path> files;
        // The result is 0 as soon as one file is copied, so 1 of 2 still succeeds, and 32768 only
        // when none is. The box is -119 for four clean imports, -120 for five or when some failed,
        // and -97 when nothing came in.
        int                   result, box;
        std::wstring          text;
    } cases[] = {
        {"four", {five.begin(), five.begin() + 4}, 0, -119,
         L"Quillmarsh successfully imported: 4 of 4 files \ninto the Discipline: 'Roads'.\n\nImported files:\n'A.DICT'\n"
         L"'B.DICT'\n'C.DICT'\n'D.DICT'"},
        {"five", five, 0, -120, L"Quillmarsh successfully imported: 5 of 5 files \ninto the Discipline: 'Roads'."},
        {"one missing", {five[0], source / "Missing.DICT"}, 0, -120,
         L"Quillmarsh successfully imported: 1 of 2 files \ninto the Discipline: 'Roads'.\n\nImported files:\n'A.DICT'"
         L"\n\nQuillmarsh failed to import the following files:\n'Missing.DICT'."},
        {"none copied", {source / "Missing.DICT"}, 32768, -97, L"Quillmarsh did not import anything."},
    };
    // The tree is not rebuilt between these rows. The second row therefore imports A to D over the
    // copies from the first, and they still count, giving 5 of 5 without a second box.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Only the boxes of this row may be left, since exactly one is expected below.
        hostTesting::clearMessageBoxes();
        Paths list(c.files);
        EXPECT_EQ(c.result, disciplineFile_importDICTStringList(list.list));
        const auto seen = boxes();
        ASSERT_EQ(1u, seen.size()) << boxList();
        EXPECT_EQ(c.box, seen[0].first);
        EXPECT_EQ(0u, seen[0].second.rfind(c.text, 0)) << hostTesting::toUtf8(seen[0].second);
    }
    // E is imported by the second row alone, so this shows that its content arrived as well as its
    // name.
    EXPECT_EQ("E", readFile(disciplines / "Roads" / "E.DICT"));
    // An empty list and a null list are both refused with the same code as an import that copied
    // nothing.
    Paths empty({});
    EXPECT_EQ(32768, disciplineFile_importDICTStringList(empty.list));
    EXPECT_EQ(32768, disciplineFile_importDICTStringList(nullptr));
}

TEST_F(DisciplineFiles, ImportedFileDsnsAndAccessDatabases)
{
    writeFile(temp / "old" / "Lake.dsn", "[ODBC]\nDRIVER=SQLite3\n");
    Paths dsns({temp / "old" / "Lake.dsn"});
    EXPECT_EQ(0, disciplineFile_importDSNStringList(dsns.list, false));
    // The File DSN is copied byte for byte; the report below names it without its extension.
    EXPECT_EQ("[ODBC]\nDRIVER=SQLite3\n", readFile(dsn / "Lake.dsn"));
    EXPECT_TRUE(shown(-119, L"Quillmarsh successfully imported: 1 of 1 disciplines \ninto the Standard: 'Main'.\n\n"
                            L"Imported disciplines:\n'Lake'"))
        << boxList();

    // there is no Access driver: the database is passed over
    hostTesting::clearMessageBoxes();
    writeFile(temp / "old" / "Roads 2003.mdb", "not a database");
    Paths access({temp / "old" / "Roads 2003.mdb"});
    EXPECT_EQ(32768, disciplineFile_importMDBStringList(access.list));
    // Comparing the whole list demands this one box and no other.
    EXPECT_EQ((std::vector<std::pair<int, std::wstring>>{{-97, L"Quillmarsh did not import anything."}}), boxes());
    // A database that is passed over must not leave an empty discipline folder named after it.
    EXPECT_FALSE(fs::exists(disciplines / "Roads 2003"));
}

TEST_F(DisciplineFiles, NewConfigurationFileByTheChosenMethod)
{
    // These variables probe the filter: the first should be written, the next two are left out in
    // spite of their prefix, and the fourth lacks the prefix. The server folder is needed later
    // for the path of the preferences editor.
    define(L"_QUILLMARSH_COLOUR", L"red");
    define(L"_QUILLMARSH_TOOL_VERSION", L"8.1");
    define(L"_QUILLMARSH_WORKSPACE_SETTINGS_READ", L"1");
    define(L"OTHER_VARIABLE", L"x");
    define(L"QUILLMARSH_SERVER_DIR", (temp / "server").wstring() + L"/");
    const fs::path target = disciplines / "Rail.cfg";
    // The strings are kept in locals because the calls below take plain pointers into them.
    const std::wstring folder = disciplines.wstring(), path = target.wstring();

    // the active configuration: the product's variables, less versions and two more
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
        // OK is pressed without touching the radio buttons, so the dialog's own first proposal,
        // the active configuration, is what gets tested.
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
    });
    ASSERT_EQ(0, disciplineFile_promptForNewConfig(folder.c_str(), L"Rail", path.c_str(), false));
    const std::string text = readFile(target);
    EXPECT_NE(std::string::npos, text.find("_QUILLMARSH_COLOUR")) << text;
    EXPECT_NE(std::string::npos, text.find("_QUILLMARSH_CONFIG_FILE")) << text;
    for (const char* left : {"_QUILLMARSH_TOOL_VERSION", "_QUILLMARSH_WORKSPACE_SETTINGS_READ",
                             "_QUILLMARSH_DISCIPLINES_DIR", "OTHER_VARIABLE"})
        EXPECT_EQ(std::string::npos, text.find(left)) << left << " in\n" << text;
    // The review toggle was not set, so no editor may be waiting to start.
    EXPECT_TRUE(queued().empty());

    // the default file, reviewed: the preferences editor is queued with three quoted parts
    fs::remove(target);
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
        // The third radio button selects the default file, and the toggle in the next line asks to
        // review the result in the editor.
        hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + 2, L"1");
        hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1, L"1");
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
    });
    ASSERT_EQ(0, disciplineFile_promptForNewConfig(folder.c_str(), L"Rail", path.c_str(), false));
    EXPECT_EQ("ADMIN = 1\n", readFile(target));
    // This guards the accesses to the first entry below, which would be invalid on an empty queue.
    ASSERT_EQ(1u, queued().size());
    EXPECT_EQ(0x0306000000000000ULL, queued()[0].number);
    // Program, file and user are each quoted, and quotes inside a part are doubled: a name
    // containing "JB" in quotes arrives as ""JB"". The slash before "bin" comes from the end of
    // the server folder variable.
    EXPECT_EQ(L"\"" + (temp / "server").wstring() + L"/bin\\Preferences.exe\" \"CURRENT:" + path +
                  L"\" \"USER:Jo \"\"JB\"\" Bloggs\"",
              queued()[0].text);

    // sent at once when asked to be synchronous
    fs::remove(target);
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
        hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + 2, L"1");
        hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1, L"1");
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
    });
    ASSERT_EQ(0, disciplineFile_promptForNewConfig(folder.c_str(), L"Rail", path.c_str(), true));
    // The count is still 1 because the entry of the earlier call remains and the synchronous call
    // adds none. That entry also supplies the expected command text two checks further on.
    EXPECT_EQ(1u, queued().size());
    ASSERT_EQ(1u, hostTesting::keyins().size());
    EXPECT_EQ(hostTesting::KeyinRecord::Synchronized, hostTesting::keyins()[0].kind);
    EXPECT_EQ(L"QUILLMARSH RUNPROGRAM " + queued()[0].text, hostTesting::keyins()[0].keyin);

    // cancelled: nothing written
    fs::remove(target);
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxCancel);
    });
    // Cancel gives 32768 and leaves no file, not even an empty one.
    EXPECT_EQ(32768, disciplineFile_promptForNewConfig(folder.c_str(), L"Rail", path.c_str(), false));
    EXPECT_FALSE(fs::exists(target));
    // No dialog step is queued here: a null folder is expected to be refused outright.
    EXPECT_EQ(32768, disciplineFile_promptForNewConfig(nullptr, L"Rail", path.c_str(), false));
}

TEST_F(DisciplineFiles, SavingTheSettingsIsNotProvided)
{
    // The call is expected to report 32768, the value that stands for a refusal or a cancelled
    // action elsewhere in these tests.
    EXPECT_EQ(32768, disciplineFile_saveChanges());
}

} // namespace disciplinefiletest
