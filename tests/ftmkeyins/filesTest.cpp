// Importing dictionary files as new tables and exporting tables as dictionary files, in
// the native store.
#include <algorithm>
#include "ftmKeyinsFixture.h"

namespace ftmkeyinstest {

// Imports dictionary files into the native store as new tables and exports the store's tables as
// dictionary files. Files writes its sources to a folder outside the store, and its import()
// queues them as the file dialog's answer before running the key-in in a Manager session. Export
// builds on it with two stored tables and a target folder, whose regular files are what its tests
// compare. Queued answers are used up in order, so each is pushed before the key-in that asks for
// it.
class Files : public Keyins
{
protected:
    // Sources are kept apart from the store, so a file found in the discipline folder was put
    // there by writeTable or by an import, and emptying that folder leaves the sources alone.
    fs::path folder = disciplines / "Roads", outside = dir / "in";

    void SetUp() override
    {
        Keyins::SetUp();
        fs::create_directories(outside);
    }
    // a dictionary file of one feature outside the store
    fs::path dictionary(const char* name)
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        std::strcpy(info.cVersionA, "2.1");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");
        std::strcpy(info.cModifiedA, "Tue Jan 06 11:00:00 2026 by bo.");
        info.pRoot = written.table(name);
        foresttest::Forest::add(info.pRoot, "F0");
        const fs::path path = outside / (std::string(name) + ".dict");
        // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void.
        EXPECT_EQ(0, fDict_saveDictionary(&info, path.wstring().c_str(), "Acme", FDICT_FORMAT));
        return path;
    }
    void import(const std::vector<fs::path>& files)
    {
        std::vector<std::wstring> paths;
        for (const fs::path& file : files)
            paths.push_back(file.wstring());
        inManager([&] {
            hostTesting::pushFileListAnswer(paths);
            cmd_quillmarsh_ftm_importdicts(nullptr);
        });
    }
};

// The free name follows the numbering already in the store. Beside Roads_1 to Roads_3 the next are
// Roads_4 and Roads_5; beside a lone Roads they are Roads1 and Roads2, without the underscore. An
// unused name is taken as it is, and the second import then gets Roads1.
TEST_F(Files, AnImportedNameTakenInTheDisciplineIsNumbered)
{
    struct Case
    {
        const char*              name;
        std::vector<const char*> inStore;
        std::vector<std::string> created;   // by two imports of Roads.dict
    } cases[] = {
        {"numbered files", {"Roads", "Roads_1", "Roads_2", "Roads_3"}, {"Roads_4", "Roads_5"}},
        {"no numbered files", {"Roads"}, {"Roads1", "Roads2"}},
        {"a free name", {}, {"Roads", "Roads1"}},
    };
    const fs::path roads = dictionary("Roads");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* name : c.inStore)
            writeTable(name);
        // The same file is imported each time, so the second round meets the table made by the
        // first.
        for (const std::string& created : c.created)
        {
            import({roads});
            EXPECT_TRUE(fs::exists(folder / (created + ".dict"))) << created;
        }
        const auto texts = boxTexts(-97);
        ASSERT_FALSE(texts.empty());
        // Boxes of both imports have gathered here; the last still says 1, as each import counts
        // its own files.
        EXPECT_EQ(L"Successfully imported 1 Dictionary Files.", texts.back());
        hostTesting::clearMessageBoxes();
    }
    const hostTesting::FileChooserRecord& chooser = hostTesting::lastFileChooser();
    EXPECT_EQ(L"Import Quillmarsh Dictionary Files", chooser.title);
    EXPECT_EQ(L"Dictionary Files", chooser.filterName);
    EXPECT_EQ(L"*.dict", chooser.defaultFilter);
}

// A file name longer than a table name is cut before a free name is looked for: a second
// import of it makes a second table, never one over the first.
TEST_F(Files, ALongNameIsCutBeforeItIsFoundFree)
{
    const std::string longName(70, 'L');
    const fs::path    file = outside / (longName + ".dict");
    // The copy still holds a table saved as "Roads", yet the tables below are named after the
    // file: the file's name decides.
    fs::copy_file(dictionary("Roads"), file);
    const std::string cut(63, 'L');
    // The limit is 63 characters. The digit takes the place of the last L, 62 + 1, because adding
    // it to the cut name would make 64.
    const std::string numbered = std::string(62, 'L') + "1";
    import({file});
    ASSERT_TRUE(fs::exists(folder / (cut + ".dict")));
    // Time and size of the first table, compared again below, would give away a second import that
    // wrote over it.
    const auto first = fs::last_write_time(folder / (cut + ".dict"));
    const auto size = fs::file_size(folder / (cut + ".dict"));
    import({file});
    EXPECT_TRUE(fs::exists(folder / (numbered + ".dict")));
    EXPECT_EQ(first, fs::last_write_time(folder / (cut + ".dict")));
    EXPECT_EQ(size, fs::file_size(folder / (cut + ".dict")));
    EXPECT_EQ(L"Successfully imported 1 Dictionary Files.", boxTexts(-97).back());
}

// With nothing created there is no "imported 0" box. In the second import the bad file stands
// between two good ones, to show that it neither stops the rest nor enters the count.
TEST_F(Files, OnlyCreatedTablesAreCountedAndNoneShowsNothing)
{
    std::ofstream(outside / "bad.dict") << "not a dictionary";
    import({outside / "bad.dict"});
    EXPECT_EQ(1u, boxTexts().size());   // the invalid file only
    EXPECT_EQ(0u, boxTexts()[0].find(L"ERROR: Unable to load "));

    hostTesting::clearMessageBoxes();
    import({dictionary("RAIL"), outside / "bad.dict", dictionary("SIGNS")});
    EXPECT_EQ(L"Successfully imported 2 Dictionary Files.", boxTexts().back());
    inManager([] { EXPECT_EQ("RAIL,SIGNS", managerRows()); });
}

class Export : public Files
{
protected:
    // Neither level of this folder exists at first, so the export has to create the whole path
    // itself.
    fs::path out = dir / "out" / "sub";
    void SetUp() override
    {
        Files::SetUp();
        writeTable("BUILDINGS", 1);
        writeTable("ROADS", 2);
    }
    // A missing folder gives an empty list. The names are sorted because a directory is read in no
    // fixed order, and folders are passed over, which the last test relies on.
    std::vector<std::string> exported()
    {
        std::vector<std::string> names;
        if (fs::is_directory(out))
            for (const auto& entry : fs::directory_iterator(out))
                if (entry.is_regular_file())
                    names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Export, EveryTableIsWrittenIntoTheFolderGiven)
{
    inManager([&] { cmd_quillmarsh_ftm_exportall(out.wstring().c_str()); });
    EXPECT_EQ((std::vector<std::string>{"BUILDINGS.DICT", "ROADS.DICT"}), exported());
    int count = 0;
    fDict_getFileInfo((out / "ROADS.DICT").wstring().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &count, nullptr, nullptr, nullptr, nullptr);
    // ROADS was written with two features, so the exported file is read back and not merely found.
    EXPECT_EQ(2, count);

    // without a folder the user chooses one; the selected table only
    fs::remove_all(out);
    fs::create_directories(out);
    inManager([&] {
        selectRow(1);
        hostTesting::pushFileAnswer(out.wstring());
        cmd_quillmarsh_ftm_exportselected(nullptr);
    });
    EXPECT_EQ(-28012, hostTesting::lastFileChooser().dialogId);
    EXPECT_EQ(L"Export as Feature Dictionary", hostTesting::lastFileChooser().title);
    EXPECT_EQ((std::vector<std::string>{"ROADS.DICT"}), exported());
}

// BUILDINGS comes first in the list. Spoiling it inside the session keeps it listed, and ROADS,
// though intact, must not be exported after it fails to load.
TEST_F(Export, ATableThatCannotBeLoadedEndsTheExport)
{
    inManager([&] {
        std::ofstream(folder / "BUILDINGS.dict", std::ios::trunc) << "spoilt";   // listed, then spoilt
        cmd_quillmarsh_ftm_exportall(out.wstring().c_str());
    });
    EXPECT_TRUE(exported().empty());
}

TEST_F(Export, AFileThatCannotBeWrittenIsRetriedOrGivenUp)
{
    fs::create_directories(out / "BUILDINGS.DICT");   // a folder where the file should go
    inManager([&] {
        hostTesting::pushAnswer(ACTIONBUTTON_OK);       // retry: fails again
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // give the table up
        cmd_quillmarsh_ftm_exportall(out.wstring().c_str());
    });
    const auto questions = boxTexts(-112);
    // One question for the first attempt and one for the retry. Unlike a table that cannot be
    // loaded, one given up here does not end the export: ROADS is still written.
    ASSERT_EQ(2u, questions.size());
    EXPECT_EQ(0u, questions[0].find(L"WARNING: The dictionary file could not be saved:\n\n'"));
    EXPECT_EQ((std::vector<std::string>{"ROADS.DICT"}), exported());
}

} // namespace ftmkeyinstest
