// A database discipline converted into a native one, on every driver: its feature tables
// written as dictionary files that load back.
#include "disciplineFile.h"
#include "disciplines.h"
#include "qxConfig.h"
#include "qxTChar.h"
#include "servertables/serverFixture.h"

namespace disciplinefiletest {

using namespace servertest;

// Each test starts with two feature tables exported to the server of the driver under test and a
// File DSN that leads to it. The conversion then reads them back from the server into dictionary
// files under target.
class DisciplineConvert : public ServerTest
{
protected:
    fs::path                 target = folder / "Disciplines" / "Sea";
    fs::path                 dsnFile = folder / "dsn" / "Sea.dsn";
    std::wstring             kerbs, signs;
    // Holds the text that cDisallowedTableNamesP points into, so it has to live as long as the
    // setting refers to it.
    std::basic_string<TChar> excluded;
    TChar*                   savedExcluded = gSettings.config.cDisallowedTableNamesP;

    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the server is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        kerbs = shortName(L"Kerbs");
        signs = shortName(L"Signs");
        for (const std::wstring& name : {kerbs, signs})
        {
            Forest forest;
            FEATURE_TABLE_INFO info = record(name);
            ASSERT_EQ(0, server_exportTable(&info, roads(forest, name), "jo", L"Standards"));
        }
        fs::create_directories(dsnFile.parent_path());
        std::ofstream(dsnFile) << fileDsnText(GetParam(), folder / "test.db");
        onlyMine();
    }
    void TearDown() override
    {
        // Put back first, because the setting points into excluded, which is destroyed with the
        // fixture.
        gSettings.config.cDisallowedTableNamesP = savedExcluded;
        ServerTest::TearDown();
    }
    /* the server's database is shared with other tests: their tables are left out */
    void onlyMine()
    {
        // Builds a comma-separated list of every table on the server except kerbs and signs and
        // makes it the exclusion setting. The list members are counted from 1.
        QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        int count = 0;
        ASSERT_EQ(0, server_readFeatureTableList(list, &count, nullptr, nullptr, nullptr, nullptr));
        std::wstring others;
        for (int i = 1; i <= qxList_getSize(list); ++i)
        {
            const std::wstring name = hostTesting::fromUtf8(
                static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i))->cShortNameA);
            if (name != kerbs && name != signs)
                others += (others.empty() ? L"" : L",") + name;
        }
        qxList_destroy(&list);
        // Leaves room for four units per wide character, the most UTF-8 needs, plus the
        // terminator. Three characters give 13 elements, of which 12 are passed as the size, and
        // the last stays zero.
        std::vector<TChar> text(4 * others.size() + 1);
        qxTChar_fromwcs(text.data(), others.c_str(), text.size() - 1);
        excluded = text.data();
        // Taken anew after each assignment, since assigning the string can move its buffer. With
        // nothing to exclude, the setting is null instead of an empty text.
        gSettings.config.cDisallowedTableNamesP = excluded.empty() ? nullptr : excluded.data();
    }
    int convert()
    {
        onlyMine();   // other tests' tables come and go while this one runs
        return disciplineConvert_fromDatabase(L"Sea", dsnFile.wstring().c_str(), (target.wstring() + L"/").c_str());
    }
    /* the dictionary loads back with the table's features */
    void expectLoads(const std::wstring& name)
    {
        const fs::path file = target / (name + L".DICT");
        ASSERT_TRUE(fs::exists(file)) << file;
        Forest loaded;
        Feature* into = loaded.table(utf8(name).c_str());
        ASSERT_EQ(0, fDict_loadDictionary(into, 0, file.wstring().c_str(), nullptr, nullptr, nullptr));
        EXPECT_EQ(5u, walk(into).size());
    }
};

TEST_P(DisciplineConvert, EveryTableBecomesADictionary)
{
    wchar_t before[256] = L"", after[256] = L"";
    qxDBWin_getActiveDatabaseW(before, nullptr);
    // On failure the text of the last message box is printed, which usually says more than the
    // return code.
    ASSERT_EQ(0, convert()) << hostTesting::toUtf8(hostTesting::messageBoxes().empty()
                                                       ? L""
                                                       : hostTesting::messageBoxes().back().text);
    expectLoads(kerbs);
    expectLoads(signs);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    qxDBWin_getActiveDatabaseW(after, nullptr);
    EXPECT_STREQ(before, after) << "the session's database is connected again";

    // converting again asks before writing into the folder; Cancel leaves it
    fs::remove(target / (kerbs + L".DICT"));
    // Answers are queued before the call that shows the box, because convert() runs through to its
    // end without returning to the test.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, convert());
    EXPECT_TRUE(boxShown(L"WARNING: The Discipline 'Sea' already exists.\n\nDo you wish to overwrite any files"));
    EXPECT_FALSE(fs::exists(target / (kerbs + L".DICT")));
    // No answer is scripted for this run; it is expected to go through and write the removed
    // dictionary again.
    EXPECT_EQ(0, convert());
    expectLoads(kerbs);
}

// A table the user gives up saving fails the conversion, whichever table came last.
TEST_P(DisciplineConvert, AGivenUpSaveFailsTheConversion)
{
    // Blocking each table in turn makes the failing one come first in one round and last in the
    // other, whatever order the server lists them in. A result taken from the last table alone
    // would pass one round and fail the other.
    for (const std::wstring* blocked : {&kerbs, &signs})
    {
        SCOPED_TRACE(utf8(*blocked));
        fs::remove_all(target);
        // A file cannot be written where a folder of the same name stands. Creating it also makes
        // the target folder exist, so the overwrite question comes first and the answers must be
        // queued in that order.
        fs::create_directories(target / (*blocked + L".DICT"));   // a folder in the file's place
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(ACTIONBUTTON_OK);   // overwrite into the existing folder
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
        EXPECT_EQ(32768, convert());
        EXPECT_TRUE(boxShown(L"WARNING: The dictionary file could not be saved:"));
        // The other table must still be written: one failed save neither stops the conversion nor
        // removes what it wrote.
        expectLoads(blocked == &kerbs ? signs : kerbs);
    }
}

TEST_P(DisciplineConvert, ImportedFileDsnIsConverted)
{
    const fs::path disciplines = folder / "Disciplines";
    target = disciplines / "Sea";
    hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINES_DIR", (disciplines.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    std::strcpy(gSettings.login.cStandardA, "Main");
    StringList* files = mdlStringList_create(0, 1);
    // Inserting at -1 appends an empty member, which is then filled by its index.
    mdlStringList_insertMember(nullptr, files, -1, 1);
    mdlStringList_setMember(files, 0, dsnFile.wstring().c_str(), nullptr);
    // This goes through the import and not through convert(), so onlyMine is not run again just
    // before it.
    EXPECT_EQ(0, disciplineFile_importDSNStringList(files, true));
    mdlStringList_destroy(files);
    expectLoads(kerbs);
    expectLoads(signs);
    EXPECT_TRUE(boxShown(L"Quillmarsh successfully imported: 1 of 1 disciplines \ninto the Standard: 'Main'."));
    qxConfig_free(gSettings.config.cFileDsnDirP);
    qxConfig_free(gSettings.config.cReportFileDsnDirP);
    // Cleared together with the frees above, so that no later read or free meets the old pointers.
    gSettings.config.cFileDsnDirP = gSettings.config.cReportFileDsnDirP = nullptr;
    gSettings.config.cDisciplinesDirW[0] = 0;
}

INSTANTIATE_TEST_SUITE_P(Drivers, DisciplineConvert, QM_SERVER_DRIVERS, driverLabel);

} // namespace disciplinefiletest
