// The Update Disciplines dialog (its list, icons and selection buttons, the one-version
// rule) and the unpacking of a discipline's archive, whose entries must all stay inside
// the discipline's folder before anything is written.
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/httpTestServer.h"
#include "common/tempFolder.h"
#include "disciplineCatalogue.h"
#include "disciplineInstall.h"
#include "host/testing.h"
#include "host/testingListBox.h"
#include "host/testingTrackBar.h"
#include "host/testingZip.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "disciplines.h"
#include "disciplinesUpdate.h"
#include "zipFixture.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace disciplineinstalltest {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file and folder below root, relative, sorted.
std::vector<std::string> treeOf(const fs::path& root)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(fs::relative(it->path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every path below root with its bytes ("/" for a folder).
std::map<std::string, std::string> snapshotOf(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : treeOf(root))
        files[name] = fs::is_directory(root / name) ? "/" : readFile(root / name);
    return files;
}

class InstallBase : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    fs::path               disciplines = temp / "Disciplines";
    std::wstring           savedDir = gSettings.config.cDisciplinesDirW;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"DISCIPLINEINSTALLTEST", &mdlAppResources);
            mainHooks_publishHooks();
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        fs::create_directories(disciplines);
        std::wcscpy(gSettings.config.cDisciplinesDirW, disciplines.wstring().c_str());
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearTrackBarRecords();
    }
    void TearDown() override
    {
        std::wcscpy(gSettings.config.cDisciplinesDirW, savedDir.c_str());
        DisciplineUpdateManager::destroyInstance();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearTrackBarRecords();
        hostTesting::setZipUnpackLimit(0);
    }
};

// ---- unpacking ----------------------------------------------------------------------

using Unzip = InstallBase;

struct ArchiveCase
{
    const char*           what;
    std::vector<ZipEntry> entries;
    bool                  unpacked;
    std::vector<std::string> tree;   // what the target holds afterwards
};

TEST_F(Unzip, WritesOnlyArchivesWhoseEveryEntryStaysInside)
{
    const fs::path outside = temp / "outside";
    fs::create_directories(outside);
    const std::vector<ArchiveCase> cases = {
        {"a good archive",
         {{"readme.txt", "hello"}, {"Tables/", ""}, {"Tables/Kerbs.xml", "<ECSchema/>"}},
         true,
         {"Tables", "Tables/Kerbs.xml", "readme.txt"}},
        {"a folder made from a file's path", {{"a/b/c.txt", "x"}}, true, {"a", "a/b", "a/b/c.txt"}},
        {"a parent step beside the folder", {{"ok.txt", "x"}, {"../Roads.cfg", "_QUILLMARSH_X = 1"}}, false, {}},
        {"an absolute name", {{"ok.txt", "x"}, {"/etc/x", "x"}}, false, {}},
        {"a parent step inside a path", {{"a/../../x.txt", "x"}}, false, {}},
        {"backslashes are separators too", {{"a\\..\\..\\x.txt", "x"}}, false, {}},
        {"a drive name", {{"C:\\x.txt", "x"}}, false, {}},
        {"a drive-relative name", {{"C:x.txt", "x"}}, false, {}},
        {"a symbolic link", {{"ok.txt", "x"}, {"link", "/etc", true}}, false, {}},
        {"a file that is also a folder", {{"a", "x"}, {"a/b", "y"}}, false, {}},
        {"a folder that is also a file", {{"a/b", "y"}, {"a", "x"}}, false, {}},
        {"one name in two cases", {{"Kerbs.xml", "x"}, {"KERBS.XML", "y"}}, false, {}},
        {"a character Windows refuses", {{"a/b?.xml", "x"}}, false, {}},
        {"a link inside a folder", {{"a/ok.txt", "x"}, {"a/link", "/etc", true}}, false, {}},
        {"a name of dots", {{"a/./b.txt", "x"}}, false, {}},
    };
    for (const ArchiveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path archive = temp / "roads.zip";
        const fs::path target = disciplines / "Roads";
        fs::remove_all(disciplines);
        fs::create_directories(target);
        ASSERT_TRUE(writeZip(archive, c.entries));
        const long copies = hostTesting::copyHereCalls();
        EXPECT_EQ(c.unpacked, disciplines_unzipArchive(archive.wstring().c_str(), target.wstring().c_str()));
        // an unsafe name is refused by the product itself, before the platform's unzip
        EXPECT_EQ(c.unpacked ? copies + 1 : copies, hostTesting::copyHereCalls());
        EXPECT_EQ(c.tree, treeOf(target));
        if (c.unpacked)
        {
            EXPECT_EQ(c.entries.back().data, readFile(target / c.entries.back().name));
        }
        EXPECT_FALSE(fs::exists(disciplines / "Roads.cfg"));
        EXPECT_TRUE(treeOf(outside).empty());
    }
    EXPECT_EQ(DISCIPLINEINSTALL_COPY_OPTIONS, hostTesting::lastCopyHereOptions());
}

TEST_F(Unzip, RefusesEmptyDuplicateOversizedAndRedirectedArchives)
{
    const fs::path target = disciplines / "Roads";
    const fs::path archive = temp / "roads.zip";
    const fs::path outside = temp / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    auto unzip = [&]() { return disciplines_unzipArchive(archive.wstring().c_str(), target.wstring().c_str()); };

    // an archive without entries: the end record alone
    std::ofstream(archive, std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
    EXPECT_FALSE(unzip());

    long copies = hostTesting::copyHereCalls();
    ASSERT_TRUE(writeZipWithDuplicate(archive, "table.xml"));
    EXPECT_FALSE(unzip());
    EXPECT_EQ(copies, hostTesting::copyHereCalls());
    EXPECT_TRUE(treeOf(target).empty());

    std::ofstream(archive) << "not an archive";
    EXPECT_FALSE(unzip());

    // an entry whose data does not match its CRC-32, after a good one
    ASSERT_TRUE(writeZip(archive, {{"a.txt", "good"}, {"b.txt", "damaged on the way", false, true}}));
    EXPECT_FALSE(unzip());
    EXPECT_TRUE(treeOf(target).empty());

    ASSERT_TRUE(writeZip(archive, {{"a.txt", "12345"}, {"b.txt", "678901"}}));
    hostTesting::setZipUnpackLimit(10);
    EXPECT_FALSE(unzip());
    EXPECT_TRUE(treeOf(target).empty());
    hostTesting::setZipUnpackLimit(11);
    EXPECT_TRUE(unzip());
    EXPECT_EQ("678901", readFile(target / "b.txt"));
    hostTesting::setZipUnpackLimit(0);

    // a link already in the discipline's folder must not carry entries out of it
    fs::create_directory_symlink(outside, target / "Tables");
    ASSERT_TRUE(writeZip(archive, {{"Tables/Kerbs.xml", "<ECSchema/>"}}));
    EXPECT_FALSE(unzip());
    EXPECT_TRUE(treeOf(outside).empty());

    EXPECT_FALSE(disciplines_unzipArchive((temp / "missing.zip").wstring().c_str(), target.wstring().c_str()));
    EXPECT_FALSE(disciplines_unzipArchive(archive.wstring().c_str(), (temp / "no-folder").wstring().c_str()));
}

// Names as the platform's unzip takes them: folders whose names differ only by case are one
// folder (spelled as first met), a file meeting a file or a folder of its name in another
// case is a name twice, names Windows takes as another name or a device are refused before
// the copy, and names without the UTF-8 flag are code page 437.
TEST_F(Unzip, TakesNamesAsThePlatformDoes)
{
    const std::vector<ArchiveCase> cases = {
        {"one folder in three cases",
         {{"Tables/t.xml", "t"}, {"tables/new.xml", "new"}, {"TABLES/other.xml", "other"}},
         true,
         {"Tables", "Tables/new.xml", "Tables/other.xml", "Tables/t.xml"}},
        {"a folder entry, then its files in another case",
         {{"Tables/", ""}, {"TABLES/Sub/a.xml", "a"}, {"tables/sub/b.xml", "b"}},
         true,
         {"Tables", "Tables/Sub", "Tables/Sub/a.xml", "Tables/Sub/b.xml"}},
        {"one file in two folders' cases", {{"Tables/t.xml", "t"}, {"tables/T.XML", "T"}}, false, {}},
        {"a file and a folder of one name in two cases", {{"tables", "x"}, {"Tables/a.xml", "a"}}, false, {}},
        {"a folder and a file of one name in two cases", {{"Tables/a.xml", "a"}, {"TABLES", "x"}}, false, {}},
        {"a closing dot", {{"roadlines.xml", "x"}, {"roadlines.xml.", "y"}}, false, {}},
        {"a closing blank", {{"roadlines.xml", "x"}, {"roadlines.xml ", "y"}}, false, {}},
        {"a device", {{"NUL", "x"}}, false, {}},
        {"a device with an extension", {{"CON.txt", "x"}}, false, {}},
        {"a device in a folder", {{"tables/COM1.xml", "x"}}, false, {}},
        {"code page 437 names", {{"Stra\xe1" "e.xml", "s"}, {"caf\x82.txt", "c"}}, true,
         {"Stra\xc3\x9f" "e.xml", "caf\xc3\xa9.txt"}},
        {"names flagged UTF-8", {{"Stra\xc3\x9f" "e.xml", "s", false, false, true}}, true, {"Stra\xc3\x9f" "e.xml"}},
    };
    for (const ArchiveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path archive = temp / "roads.zip";
        const fs::path target = disciplines / "Roads";
        fs::remove_all(disciplines);
        fs::create_directories(target);
        ASSERT_TRUE(writeZip(archive, c.entries));
        const long copies = hostTesting::copyHereCalls();
        EXPECT_EQ(c.unpacked, disciplines_unzipArchive(archive.wstring().c_str(), target.wstring().c_str()));
        EXPECT_EQ(c.unpacked ? copies + 1 : copies, hostTesting::copyHereCalls());
        EXPECT_EQ(c.tree, treeOf(target));
    }
}

// The archive's entry list is read once, not once a folder: the names of an archive of
// 4,000 one-file folders are checked well within a second (reading the list a folder took
// about a minute). The archive's last name is refused, so every name is checked and
// nothing is written.
TEST_F(Unzip, ChecksManyFoldersInWellUnderASecond)
{
    const fs::path target = disciplines / "Roads";
    fs::create_directories(target);
    // the best of a few runs: a busy machine only ever adds time
    auto checkSeconds = [&](int folders) {
        std::vector<ZipEntry> entries;
        for (int i = 0; i < folders; ++i)
            entries.push_back({"f" + std::to_string(i) + "/t.xml", "x"});
        entries.push_back({"what?.xml", "x"});
        const fs::path archive = temp / ("many" + std::to_string(folders) + ".zip");
        EXPECT_TRUE(writeZip(archive, entries));
        double best = 1e9;
        for (int run = 0; run < 3; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(disciplines_unzipArchive(archive.wstring().c_str(), target.wstring().c_str()));
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    EXPECT_LT(checkSeconds(4000), 1.0);
    EXPECT_TRUE(treeOf(target).empty());
}

// An update over an installed discipline replaces its files; a file that cannot take its
// place leaves what was there, and no scratch file behind.
TEST_F(Unzip, ReplacesInstalledFilesWhole)
{
    const fs::path target = disciplines / "Roads";
    const fs::path archive = temp / "roads.zip";
    fs::create_directories(target / "Tables");
    std::ofstream(target / "Kerbs.xml") << "old kerbs";
    std::ofstream(target / "Tables" / "Signs.xml") << "old signs";

    ASSERT_TRUE(writeZip(archive, {{"Kerbs.xml", "new kerbs"}}));
    EXPECT_TRUE(disciplines_unzipArchive(archive.wstring().c_str(), target.wstring().c_str()));
    EXPECT_EQ("new kerbs", readFile(target / "Kerbs.xml"));

    // a file where a folder is
    ASSERT_TRUE(writeZip(archive, {{"Tables", "a file now"}}));
    EXPECT_FALSE(disciplines_unzipArchive(archive.wstring().c_str(), target.wstring().c_str()));
    EXPECT_EQ("old signs", readFile(target / "Tables" / "Signs.xml"));
    EXPECT_EQ((std::vector<std::string>{"Kerbs.xml", "Tables", "Tables/Signs.xml"}), treeOf(target));
}

// ---- the dialog ---------------------------------------------------------------------

// "available.xml" offers Rail 1.0 and Roads 2.0, 2.1 and 2.2; Roads 2.0 is installed with a
// table changed on the client. Rows: Rail 1.0, then Roads 2.0, 2.1 and 2.2, all marked "client".
class UpdateDialog : public InstallBase
{
protected:
    fs::path available = temp / "available.xml";

    void SetUp() override
    {
        InstallBase::SetUp();
        std::ofstream(available)
            << "<ECSchema>"
               "<Discipline><Name>Roads</Name><Version>2.0</Version><URL>http://127.0.0.1:1/20.zip</URL></Discipline>"
               "<Discipline><Name>Roads</Name><Version>2.1</Version><URL>http://127.0.0.1:1/21.zip</URL></Discipline>"
               "<Discipline><Name>Rail</Name><Description>Tracks</Description><Version>1.0</Version>"
               "<URL>http://127.0.0.1:1/rail.zip</URL></Discipline>"
               "<Discipline><Name>Roads</Name><Version>2.2</Version><URL>http://127.0.0.1:1/22.zip</URL></Discipline>"
               "</ECSchema>";
        fs::create_directories(disciplines / "Roads");
        std::ofstream(disciplines / "Roads" / "manifest.xml")
            << "<ECSchema><Name>Roads</Name><Version>2.0</Version><FeatureTables><Table><name>Kerbs</name>"
               "<crc>1</crc></Table></FeatureTables></ECSchema>";
        std::ofstream(disciplines / "Roads" / "Kerbs.xml") << "<ECSchema><CRCchecksum CRC=\"2\"/></ECSchema>";
    }

    static RawItemHdr* listBox(MSDialog* db)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DISCIPLINEINSTALL_ITEM_List, 0);
        return item ? item->rawItemP : nullptr;
    }
    static std::vector<Int32> icons(RawItemHdr* list)
    {
        std::vector<Int32> ids;
        ListModel* model = mdlDialog_listBoxGetListModelP(list);
        for (int r = 0; model && r < mdlListModel_getRowCount(model); ++r)
        {
            UInt32 type = 0;
            Int32 id = 0;
            mdlListCell_getIcon(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), 0), &type, &id);
            ids.push_back(id);
        }
        return ids;
    }
    static void select(RawItemHdr* list, const std::vector<int>& rows)
    {
        mdlDialog_listBoxSelectCells(list, 0, 3, 0, DISCIPLINEINSTALL_COLUMNS - 1, false, false);
        for (int r : rows)
            mdlDialog_listBoxSelectCells(list, r, r, 0, DISCIPLINEINSTALL_COLUMNS - 1, true, false);
    }
};

TEST_F(UpdateDialog, ListsTheOfferedRowsAndMarksTheSelection)
{
    constexpr Int32 off = DISCIPLINEINSTALL_ICON_Off, on = DISCIPLINEINSTALL_ICON_On;
    bool ran = false;
    hostTesting::pushModalStep(DISCIPLINEINSTALL_DIALOG_ID, [&](MSDialog* db) {
        ran = true;
        RawItemHdr* list = listBox(db);
        ASSERT_NE(nullptr, list);
        wchar_t title[64] = L"";
        mdlWindow_titleGet(title, 64, db);
        EXPECT_STREQ(L"Update Disciplines", title);
        EXPECT_EQ(UInt32(0x118810C), hostTesting::listBoxInfo(list));
        const std::vector<std::wstring> titles = {L"Discipline Name", L"Description", L"Version", L"Installed Version",
                                                  L"Modified"};
        for (int c = 1; c <= 5; ++c)
            EXPECT_STREQ(titles[size_t(c - 1)].c_str(), mdlDialog_listBoxGetColumnTitle(list, c));
        ListModel* model = mdlDialog_listBoxGetListModelP(list);
        ASSERT_EQ(4, mdlListModel_getRowCount(model));
        const std::vector<std::vector<std::wstring>> rows = {{L"Rail", L"Tracks", L"1.0", L"", L""},
                                                             {L"Roads", L"", L"2.0", L"2.0", L"client"},
                                                             {L"Roads", L"", L"2.1", L"2.0", L"client"},
                                                             {L"Roads", L"", L"2.2", L"2.0", L"client"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 1; c <= 5; ++c)
            {
                const MSWChar* text =
                    mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), c));
                EXPECT_EQ(rows[size_t(r)][size_t(c - 1)], std::wstring(text ? text : L"")) << r << "," << c;
            }
        EXPECT_EQ((std::vector<Int32>{off, off, off, off}), icons(list));

        struct Press
        {
            Int32              button;
            std::vector<int>   before;   // rows selected before the press
            std::vector<Int32> icons;
        };
        const std::vector<Press> presses = {
            {DISCIPLINEINSTALL_ITEM_SelectAll, {1}, {on, on, on, on}},
            {DISCIPLINEINSTALL_ITEM_SelectNone, {0, 2}, {off, off, off, off}},
            {DISCIPLINEINSTALL_ITEM_Invert, {0, 2}, {off, on, off, on}},
        };
        for (const Press& p : presses)
        {
            select(list, p.before);
            EXPECT_TRUE(hostTesting::pressButton(DISCIPLINEINSTALL_DIALOG_ID, p.button));
            EXPECT_EQ(p.icons, icons(list)) << p.button;
        }
        // a click in the list marks the row the user selected
        EXPECT_TRUE(hostTesting::selectRow(DISCIPLINEINSTALL_DIALOG_ID, RTYPE_ListBox, DISCIPLINEINSTALL_ITEM_List, 2));
        EXPECT_EQ((std::vector<Int32>{off, off, on, off}), icons(list));
        EXPECT_TRUE(hostTesting::pressButton(DISCIPLINEINSTALL_DIALOG_ID, DISCIPLINEINSTALL_ITEM_Cancel));
        EXPECT_EQ(nullptr, mdlDialog_find(DISCIPLINEINSTALL_DIALOG_ID, nullptr));
    });
    EXPECT_FALSE(disciplines_showUpdateDialog(available.wstring()));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(hostTesting::trackBarRecords().empty());
}

// Two versions of one discipline warn once, three twice, and the dialog stays open; a
// choice of distinct disciplines, or of nothing, closes it with OK.
TEST_F(UpdateDialog, TakesOneVersionOfEachDiscipline)
{
    const std::wstring warning = L"WARNING: Only one version of each discipline can be chosen.";
    struct Case
    {
        std::vector<int> rows;
        std::wstring     message;   // empty: no box, the dialog closes
    };
    const std::vector<Case> cases = {
        {{1, 2}, warning},
        {{1, 2, 3}, warning + warning},
        {{0, 1, 3}, warning},
    };
    std::vector<std::wstring> shown;
    std::vector<Int32>        iconIds;
    bool                      stayedOpen = true;
    std::vector<DisciplineChoice> chosen;
    hostTesting::pushModalStep(DISCIPLINEINSTALL_DIALOG_ID, [&](MSDialog* db) {
        RawItemHdr* list = listBox(db);
        for (const Case& c : cases)
        {
            hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
                shown.push_back(QXLIB_DIALOG_msgBoxState.message);
                iconIds.push_back(QXLIB_DIALOG_msgBoxState.iconId);
                hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
            });
            select(list, c.rows);
            hostTesting::pressButton(DISCIPLINEINSTALL_DIALOG_ID, DISCIPLINEINSTALL_ITEM_Install);
            stayedOpen = stayedOpen && mdlDialog_find(DISCIPLINEINSTALL_DIALOG_ID, nullptr) != nullptr;
        }
        select(list, {});
        hostTesting::pressButton(DISCIPLINEINSTALL_DIALOG_ID, DISCIPLINEINSTALL_ITEM_Install);
        chosen = DisciplineUpdateManager::instance()->chosen;
    });
    EXPECT_FALSE(disciplines_showUpdateDialog(available.wstring()));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(3u, shown.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(cases[i].message, shown[i]);
        EXPECT_EQ(-1304, iconIds[i]);
    }
    // OK with nothing selected closed the dialog and installed nothing
    EXPECT_EQ(nullptr, mdlDialog_find(DISCIPLINEINSTALL_DIALOG_ID, nullptr));
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(hostTesting::trackBarRecords().empty());
}

// A list that does not load opens no dialog.
TEST_F(UpdateDialog, OpensNothingWithoutAList)
{
    hostTesting::clearEvents();
    EXPECT_FALSE(disciplines_showUpdateDialog((temp / "missing.xml").wstring()));
    for (const hostTesting::HostEvent& e : hostTesting::events())
        EXPECT_NE(hostTesting::HostEvent::DialogOpened, e.kind);
}

// ---- installing through the loopback server -----------------------------------------

std::string zipBytes(const fs::path& scratch, const std::vector<ZipEntry>& entries)
{
    if (entries.empty())
        return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    EXPECT_TRUE(writeZip(scratch, entries));
    return readFile(scratch);
}

std::wstring replaced(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Every offer is chosen (one version each); the server answers in row order.
class Install : public InstallBase
{
protected:
    qmtest::HttpTestServer server;
    fs::path               available = temp / "available.xml";
    fs::path               cache = temp / "c" / "Cache" / "ws";
    std::wstring           tempDir;   // the client's temporary folder, with its '/'

    void SetUp() override
    {
        InstallBase::SetUp();
        ASSERT_EQ(SUCCESS, mdlSystem_defineCfgVar(L"QUILLMARSH_CACHE_DIR", cache.wstring().c_str(), CFGVAR_LEVEL_User));
        wchar_t folder[1024] = L"";
        ASSERT_TRUE(disciplines_getTempDir(folder));
        tempDir = folder;
    }
    void TearDown() override
    {
        mdlSystem_deleteCfgVar(L"QUILLMARSH_CACHE_DIR");
        InstallBase::TearDown();
    }

    struct Offer
    {
        std::string name, version, url;
    };
    // The report shown at the end (box -1301), or "(none)" when nothing was offered.
    std::wstring run(const std::vector<Offer>& offers, int cancelBefore = -1)
    {
        std::ofstream out(available);
        out << "<ECSchema>";
        for (const Offer& o : offers)
            out << "<Discipline><Name>" << o.name << "</Name><Version>" << o.version << "</Version><URL>" << o.url
                << "</URL></Discipline>";
        out << "</ECSchema>";
        out.close();
        std::wstring report = L"(none)";
        Int32 icon = 0;
        hostTesting::pushModalStep(DISCIPLINEINSTALL_DIALOG_ID, [](MSDialog*) {
            hostTesting::pressButton(DISCIPLINEINSTALL_DIALOG_ID, DISCIPLINEINSTALL_ITEM_SelectAll);
            hostTesting::pressButton(DISCIPLINEINSTALL_DIALOG_ID, DISCIPLINEINSTALL_ITEM_Install);
        });
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
            report = QXLIB_DIALOG_msgBoxState.message;
            icon = QXLIB_DIALOG_msgBoxState.iconId;
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
        hostTesting::cancelTrackBarBeforeStep(cancelBefore);
        if (cancelBefore >= 0)
            hostTesting::pushAnswer(ACTIONBUTTON_OK);
        EXPECT_FALSE(disciplines_showUpdateDialog(available.wstring()));
        if (report != L"(none)")   // nothing to offer: no dialog, no report
            EXPECT_EQ(-1301, icon);
        hostTesting::clearScript();
        return replaced(report, tempDir, L"<temp>/");
    }
};

TEST_F(Install, InstallsEachChosenRowAndReportsEveryFailure)
{
    const std::wstring warning404 =
        L"WARNING: The Discipline Update Manager cannot complete the requested update.\nStatus code : '404'.";
    const std::wstring ok = L"The following disciplines were successfully installed:\n";
    const std::wstring failed = L"\r\nThe following errors have occurred: \n";
    const std::vector<ZipEntry> good = {{"manifest.xml", "<ECSchema/>"}, {"Tables/Kerbs.xml", "<ECSchema/>"}};
    struct Case
    {
        const char*               what;
        std::vector<Offer>        offers;
        std::vector<qmtest::HttpAnswer> answers;
        std::wstring              report;
        std::vector<std::string>  tree;   // what the disciplines folder holds afterwards
    };
    const fs::path scratch = temp / "scratch.zip";
    const std::vector<Case> cases = {
        {"a good archive",
         {{"Roads", "1.0", server.url("/pkg/roads.zip")}},
         {qmtest::httpResponse(200, zipBytes(scratch, good))},
         ok + L"Roads 1.0\r\n",
         {"Roads", "Roads/Tables", "Roads/Tables/Kerbs.xml", "Roads/manifest.xml"}},
        {"an empty archive",
         {{"Roads", "1.0", server.url("/pkg/roads.zip")}},
         {qmtest::httpResponse(200, zipBytes(scratch, {}))},
         failed + L"Roads 1.0 : error unzipping file : <temp>/roads.zip\r\n",
         {}},
        {"an archive reaching beside the folder",
         {{"Roads", "1.0", server.url("/pkg/roads.zip")}},
         {qmtest::httpResponse(200, zipBytes(scratch, {{"ok.txt", "x"}, {"../Roads.cfg", "_QUILLMARSH_X = 1"}}))},
         failed + L"Roads 1.0 : error unzipping file : <temp>/roads.zip\r\n",
         {}},
        {"a catalogue name that is no folder name",
         {{"..", "1.0", server.url("/pkg/up.zip")}},
         {qmtest::httpResponse(200, zipBytes(scratch, good))},
         failed + L".. 1.0 : Missing directory\r\n",
         {}},
        {"an archive name that is no file name",
         {{"Roads", "1.0", server.url("/pkg/")}},
         {},
         failed + L"Roads 1.0 : ERROR: Cannot save content to file. Please check that the destination path is "
                  L"correct:\n '<temp>/'\r\n",
         {}},
        {"404",
         {{"Roads", "1.0", server.url("/pkg/roads.zip")}},
         {qmtest::httpResponse(404, "gone")},
         failed + L"Roads 1.0 : " + warning404 + L"\r\n",
         {}},
        {"two installed, one failed",
         {{"Rail", "2.0", server.url("/a/rail.zip")}, {"Roads", "1.0", server.url("/b/roads.zip")},
          {"Sea", "3.0", server.url("/c/sea.zip")}},
         {qmtest::httpResponse(200, zipBytes(scratch, {{"r.txt", "rail"}})), qmtest::httpResponse(404, ""),
          qmtest::httpResponse(200, zipBytes(scratch, {{"s.txt", "sea"}}))},
         ok + L"Rail 2.0\r\nSea 3.0\r\n" + failed + L"Roads 1.0 : " + warning404 + L"\r\n",
         {"Rail", "Rail/r.txt", "Sea", "Sea/s.txt"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(disciplines);
        fs::create_directories(disciplines);
        for (const qmtest::HttpAnswer& a : c.answers)
            server.answer(a);
        hostTesting::clearTrackBarRecords();
        EXPECT_EQ(c.report, run(c.offers));
        EXPECT_EQ(c.tree, treeOf(disciplines));
        // the end deleted the manager: a fresh one holds no list
        EXPECT_TRUE(DisciplineUpdateManager::instance()->available.empty());
    }
    EXPECT_TRUE(fs::exists(fs::path(tempDir) / "roads.zip"));
    EXPECT_TRUE(fs::exists(fs::path(tempDir) / "sea.zip"));
    // the last run's track bar: one update a row, then the stop
    std::vector<std::pair<int, std::wstring>> updates;
    for (const hostTesting::TrackBarRecord& r : hostTesting::trackBarRecords())
        if (r.kind == hostTesting::TrackBarRecord::Update && r.mask == 15)
            updates.push_back({r.percent, r.text});
    const std::vector<std::pair<int, std::wstring>> expected = {
        {0, L"Downloading " + hostTesting::fromUtf8(server.url("/a/rail.zip"))},
        {33, L"Downloading " + hostTesting::fromUtf8(server.url("/b/roads.zip"))},
        {66, L"Downloading " + hostTesting::fromUtf8(server.url("/c/sea.zip"))}};
    EXPECT_EQ(expected, updates);
    ASSERT_FALSE(hostTesting::trackBarRecords().empty());
    EXPECT_EQ(L"Updating Disciplines", hostTesting::trackBarRecords().front().text);
    EXPECT_EQ(hostTesting::TrackBarRecord::Stopped, hostTesting::trackBarRecords().back().kind);
}

// An archive is installed whole or not at all: one failing on a later entry leaves the
// installed discipline byte for byte as it was, and nothing beside it; a good one replaces
// the files it holds and keeps the others.
TEST_F(Install, InstallsAnArchiveWholeOrNotAtAll)
{
    const fs::path scratch = temp / "scratch.zip";
    const ZipEntry manifest = {"manifest.xml", "<ECSchema><Name>Roads</Name><Version>9.9</Version></ECSchema>"};
    struct Case
    {
        const char*           what;
        std::vector<ZipEntry> entries;
        bool                  installed;
    };
    const std::vector<Case> cases = {
        {"a file where a folder is", {manifest, {"Tables", "a file now"}}, false},
        {"a damaged second entry", {manifest, {"Kerbs.xml", "new kerbs, damaged", false, true}}, false},
        {"a good archive", {manifest, {"Tables/Kerbs.xml", "new kerbs"}, {"Tables/New/Walls.xml", "walls"}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(disciplines);
        fs::create_directories(disciplines / "Roads" / "Tables");
        std::ofstream(disciplines / "Roads" / "manifest.xml") << "<ECSchema><Version>1.0</Version></ECSchema>";
        std::ofstream(disciplines / "Roads" / "Tables" / "Kerbs.xml") << "old kerbs";
        std::ofstream(disciplines / "Roads" / "Tables" / "Signs.xml") << "old signs";
        const auto before = snapshotOf(disciplines);
        ASSERT_TRUE(writeZip(scratch, c.entries));
        server.answer(qmtest::httpResponse(200, readFile(scratch)));
        const std::wstring report = run({{"Roads", "9.9", server.url("/pkg/roads.zip")}});
        if (!c.installed)
        {
            EXPECT_EQ(L"\r\nThe following errors have occurred: \nRoads 9.9 : error unzipping file : <temp>/roads.zip\r\n",
                      report);
            EXPECT_EQ(before, snapshotOf(disciplines));
            continue;
        }
        EXPECT_EQ(L"The following disciplines were successfully installed:\nRoads 9.9\r\n", report);
        auto after = before;
        after["Roads/manifest.xml"] = manifest.data;
        after["Roads/Tables/Kerbs.xml"] = "new kerbs";
        after["Roads/Tables/New"] = "/";
        after["Roads/Tables/New/Walls.xml"] = "walls";
        EXPECT_EQ(after, snapshotOf(disciplines));
    }

    // a link in the installed discipline does not carry the archive's entries out of it
    const fs::path outside = temp / "outside";
    fs::create_directories(outside);
    fs::remove_all(disciplines / "Roads" / "Tables");
    fs::create_directory_symlink(outside, disciplines / "Roads" / "Tables");
    const auto before = snapshotOf(disciplines);
    ASSERT_TRUE(writeZip(scratch, {manifest, {"Tables/Kerbs.xml", "new kerbs"}}));
    server.answer(qmtest::httpResponse(200, readFile(scratch)));
    EXPECT_NE(std::wstring::npos, run({{"Roads", "9.9", server.url("/pkg/roads.zip")}}).find(L"error unzipping file"));
    EXPECT_EQ(before, snapshotOf(disciplines));
    EXPECT_TRUE(treeOf(outside).empty());
}

// What an install keeps beside the discipline Roads while it works: its stage, the installed
// folder set aside, and the path of its lock file ("~<h>.lock"), h a hash of the name
// without regard to case. A later install must find these names.
fs::path roadsScratch(const fs::path& disciplines, const char* kind)
{
    uint32_t hash = 2166136261u;
    for (char c : std::string("roads"))
    {
        hash ^= uint32_t(c);
        hash *= 16777619u;
    }
    char name[32];
    std::snprintf(name, sizeof name, "~%08x%s", unsigned(hash), kind);
    return disciplines / name;
}

// Roads 1.0 installed, and the archive of Roads 9.9 that the tests install over it.
class InstallOver : public Install
{
protected:
    const std::vector<ZipEntry> archive = {
        {"manifest.xml", manifestOf("9.9")}, {"Tables/Kerbs.xml", "new kerbs"}, {"Tables/New/Walls.xml", "walls"}};

    static std::string manifestOf(const char* version)
    {
        return std::string("<ECSchema><Name>Roads</Name><Version>") + version +
               "</Version><FeatureTables></FeatureTables></ECSchema>";
    }
    // the installed files under root
    static void writeOld(const fs::path& root)
    {
        fs::create_directories(root / "Tables");
        std::ofstream(root / "manifest.xml") << manifestOf("1.0");
        std::ofstream(root / "Tables" / "Kerbs.xml") << "old kerbs";
        std::ofstream(root / "Tables" / "Signs.xml") << "old signs";
    }
    // the archive over 1.0: its files, and the installed ones it does not hold; a cut
    // install was of 9.8, alike but for its version
    static void writeNew(const fs::path& root, const char* version = "9.9")
    {
        writeOld(root);
        std::ofstream(root / "manifest.xml") << manifestOf(version);
        std::ofstream(root / "Tables" / "Kerbs.xml") << "new kerbs";
        fs::create_directories(root / "Tables" / "New");
        std::ofstream(root / "Tables" / "New" / "Walls.xml") << "walls";
    }
    std::map<std::string, std::string> expectedNew() const
    {
        const fs::path scratch = temp / "expected";
        fs::remove_all(scratch);
        writeNew(scratch / "Roads");
        auto files = snapshotOf(scratch);
        fs::remove_all(scratch);
        return files;
    }
    std::wstring install()
    {
        EXPECT_TRUE(writeZip(temp / "scratch.zip", archive));
        server.answer(qmtest::httpResponse(200, readFile(temp / "scratch.zip")));
        return run({{"Roads", "9.9", server.url("/pkg/roads.zip")}});
    }
    // the versions the catalogue reads as installed, and the discipline list's names
    std::vector<std::wstring> installedVersions()
    {
        std::vector<std::wstring> versions;
        for (const DisciplinePackage& p : DisciplineUpdateManager::instance()->readInstalled())
            versions.push_back(p.name + L" " + p.version);
        DisciplineUpdateManager::destroyInstance();
        return versions;
    }
    std::vector<std::wstring> listed()
    {
        const auto enabled = gSettings.config.bDisciplinesEnabled;
        gSettings.config.bDisciplinesEnabled = 1;
        ListModel* model = nullptr;
        char active[256] = "";
        const std::string folder = disciplines.string() + "/";
        disciplines_buildListModel(&model, folder.c_str(), "", active, nullptr, nullptr, nullptr);
        std::vector<std::wstring> names;
        for (int r = 0; model && r < mdlListModel_getRowCount(model); ++r)
            names.push_back(
                mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), 0)));
        if (model)
            mdlListModel_destroy(model, true);
        gSettings.config.bDisciplinesEnabled = enabled;
        return names;
    }
};

const std::wstring kInstalled99 = L"The following disciplines were successfully installed:\nRoads 9.9\r\n";

// An install cut short at any point leaves the old discipline, the new one, or the old one
// set aside; meanwhile nothing beside a discipline is listed or read as one, and the next
// install finishes or takes back what the cut one left and installs whole, leaving
// nothing beside it. Earlier installs' scratch folders (a hundred of them) never block it.
TEST_F(InstallOver, FinishesWhatAnInterruptedInstallLeft)
{
    const fs::path roads = disciplines / "Roads", stage = roadsScratch(disciplines, ".new"),
                   aside = roadsScratch(disciplines, ".old");
    struct Case
    {
        const char*                what;
        std::function<void()>      cut;         // the folders as the cut install left them
        std::vector<std::wstring>  catalogue;   // what the catalogue reads as installed meanwhile
    };
    const std::vector<Case> cases = {
        {"cut while unpacking",
         [&] {
             writeOld(roads);
             fs::create_directories(stage / "Tables");
             std::ofstream(stage / "manifest.xml") << manifestOf("9.9");
         },
         {L"Roads 1.0"}},
        {"cut while completing the stage",
         [&] {
             writeOld(roads);
             writeNew(stage, "9.8");
             fs::remove(stage / "Tables" / "Signs.xml");
         },
         {L"Roads 1.0"}},
        {"cut between the renames, its lock file left",
         [&] {
             writeOld(aside);
             writeNew(stage, "9.8");
             std::ofstream(roadsScratch(disciplines, ".lock")) << "USER=bob\nCOMPUTER=PC1\nDATE=now\n";
         },
         {}},
        {"cut after the renames",
         [&] {
             writeNew(roads, "9.8");
             writeOld(aside);
         },
         {L"Roads 9.8"}},
        {"cut while removing the old one",
         [&] {
             writeNew(roads, "9.8");
             fs::create_directories(aside / "Tables");
             std::ofstream(aside / "Tables" / "Signs.xml") << "old signs";
         },
         {L"Roads 9.8"}},
        {"a hundred scratch folders of earlier installs",
         [&] {
             writeOld(roads);
             for (int n = 0; n < 100; ++n)
                 for (const char* kind : {".unpacking", ".replaced"})
                 {
                     const fs::path left = disciplines / ("~Roads" + std::string(kind) + (n ? "." + std::to_string(n) : ""));
                     fs::create_directories(left);
                     std::ofstream(left / "manifest.xml") << manifestOf("9.8");
                 }
         },
         {L"Roads 1.0"}},
    };
    const auto expected = expectedNew();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(disciplines);
        fs::create_directories(disciplines);
        c.cut();
        EXPECT_EQ(c.catalogue, installedVersions());
        EXPECT_EQ(c.catalogue.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"Roads"}, listed());
        EXPECT_EQ(kInstalled99, install());
        EXPECT_EQ(expected, snapshotOf(disciplines));
        EXPECT_EQ(std::vector<std::wstring>{L"Roads 9.9"}, installedVersions());
    }
}

// Every writing call of an install, fresh and over an installed discipline. Failing it
// leaves the disciplines folder byte for byte as it was and the install reports it (or,
// where the call is retried, installs whole). Ending the process there leaves nothing
// listed or read as installed but the old discipline or the new one, and the next install
// installs whole and leaves nothing beside it.
TEST_F(InstallOver, SurvivesAFailureOrAnEndAtEveryWrite)
{
    EXPECT_TRUE(writeZip(temp / "scratch.zip", archive));
    const std::string bytes = readFile(temp / "scratch.zip"), url = server.url("/pkg/roads.zip");
    auto installOnce = [&] {
        server.answer(qmtest::httpResponse(200, bytes));
        return run({{"Roads", "9.9", url}});
    };
    for (const bool over : {false, true})
    {
        SCOPED_TRACE(over ? "over Roads 1.0" : "fresh");
        auto reset = [&] {
            fs::remove_all(disciplines);
            fs::create_directories(disciplines);
            if (over)
                writeOld(disciplines / "Roads");
        };
        reset();
        const auto before = snapshotOf(disciplines);
        hostTesting::armFaults(0, hostTesting::Fault::DiskFull, hostTesting::FaultFiles);
        EXPECT_EQ(kInstalled99, installOnce());
        const unsigned long calls = hostTesting::faultCalls();
        hostTesting::disarmFaults();
        const auto after = snapshotOf(disciplines);
        EXPECT_GT(calls, 10u);
        const std::vector<std::wstring> versions[] = {{}, {L"Roads 1.0"}, {L"Roads 9.9"}};
        for (unsigned long n = 1; n <= calls; ++n)
        {
            SCOPED_TRACE("call " + std::to_string(n));
            reset();
            hostTesting::armFaults(n, hostTesting::Fault::DiskFull, hostTesting::FaultFiles);
            const std::wstring report = installOnce();
            const std::string failed = hostTesting::faultedCall();
            hostTesting::disarmFaults();
            SCOPED_TRACE(failed);
            if (report != kInstalled99)
            {
                EXPECT_EQ(0u, report.find(L"\r\nThe following errors have occurred: \nRoads 9.9 : "))
                    << hostTesting::toUtf8(report);
            }
            EXPECT_EQ(report == kInstalled99 ? after : before, snapshotOf(disciplines));

            reset();
            server.answer(qmtest::httpResponse(200, bytes));
            EXPECT_EQ(hostTesting::kFaultExitStatus,
                      hostTesting::runUntilFault([&] { return run({{"Roads", "9.9", url}}) == kInstalled99 ? 0 : 1; },
                                                 n, hostTesting::FaultFiles));
            for (const std::wstring& name : listed())
                EXPECT_EQ(L"Roads", name);
            const std::vector<std::wstring> installed = installedVersions();
            EXPECT_TRUE(installed == versions[0] || installed == versions[over ? 1 : 2] || installed == versions[2])
                << (installed.empty() ? "" : hostTesting::toUtf8(installed[0]));
            // the next start finishes what was left: installs, or finds 9.9 installed and offers nothing
            const std::wstring next = installOnce();
            EXPECT_EQ(installed == versions[2] ? L"(none)" : kInstalled99, next);
            EXPECT_EQ(after, snapshotOf(disciplines));
        }
    }
}

// Two installs of one discipline do not mix: while another holds the discipline's lock
// file an install is refused with a message and changes nothing, the other's stage
// included; then it installs.
TEST_F(InstallOver, OneInstallOfADisciplineAtATime)
{
    writeOld(disciplines / "Roads");
    // the other install's stage is its own while it holds the lock
    fs::create_directories(roadsScratch(disciplines, ".new"));
    std::ofstream(roadsScratch(disciplines, ".new") / "manifest.xml") << manifestOf("9.8");
    const auto before = snapshotOf(disciplines);
    const std::string lockPath = roadsScratch(disciplines, ".install").string();
    std::vector<TChar> path(lockPath.begin(), lockPath.end());
    path.push_back(0);
    FILE* held = qxFile_createLockFile(path.data(), TEXT("alice"), TEXT("PC2"), false);
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(L"\r\nThe following errors have occurred: \nRoads 9.9 : ERROR: Another installation of this discipline "
              L"is under way. Please try again later.\r\n",
              install());
    qxFile_deleteLockFile(&held, path.data());
    EXPECT_EQ(before, snapshotOf(disciplines));
    EXPECT_EQ(kInstalled99, install());
    EXPECT_EQ(expectedNew(), snapshotOf(disciplines));
}

// A name the archive spells in another case than the installed discipline is the installed
// file (the platform's names ignore case): its content is replaced under the installed
// spelling, and the catalogue reads the new version.
TEST_F(InstallOver, ReplacesFilesUnderTheirInstalledSpelling)
{
    writeOld(disciplines / "Roads");
    auto expected = snapshotOf(disciplines);
    expected["Roads/manifest.xml"] = manifestOf("9.9");
    expected["Roads/Tables/Kerbs.xml"] = "new kerbs";
    expected["Roads/Tables/new.xml"] = "new";
    EXPECT_TRUE(writeZip(temp / "scratch.zip", {{"MANIFEST.XML", manifestOf("9.9")},
                                                {"TABLES/KERBS.XML", "new kerbs"},
                                                {"tables/new.xml", "new"}}));
    server.answer(qmtest::httpResponse(200, readFile(temp / "scratch.zip")));
    EXPECT_EQ(kInstalled99, run({{"Roads", "9.9", server.url("/pkg/roads.zip")}}));
    EXPECT_EQ(expected, snapshotOf(disciplines));
    EXPECT_EQ(std::vector<std::wstring>{L"Roads 9.9"}, installedVersions());
}

// Fresh installs of names at the platform's edges install whole and leave nothing beside.
TEST_F(Install, InstallsNamesAtThePlatformsEdges)
{
    struct Case
    {
        const char*              what;
        std::string              name;
        std::vector<ZipEntry>    entries;
        std::vector<std::string> tree;
    };
    const std::string longName(255, 'R');
    const std::vector<Case> cases = {
        {"a discipline's name as long as a folder's may be", longName, {{"a.xml", "a"}}, {longName, longName + "/a.xml"}},
        {"code page 437 names",
         "Roads",
         {{"Stra\xe1" "e.xml", "s"}, {"Tables/caf\x82.txt", "c"}},
         {"Roads", "Roads/Stra\xc3\x9f" "e.xml", "Roads/Tables", "Roads/Tables/caf\xc3\xa9.txt"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(disciplines);
        fs::create_directories(disciplines);
        ASSERT_TRUE(writeZip(temp / "scratch.zip", c.entries));
        server.answer(qmtest::httpResponse(200, readFile(temp / "scratch.zip")));
        EXPECT_EQ(L"The following disciplines were successfully installed:\n" + hostTesting::fromUtf8(c.name) +
                      L" 1.0\r\n",
                  run({{c.name, "1.0", server.url("/pkg/roads.zip")}}));
        EXPECT_EQ(c.tree, treeOf(disciplines));
    }
}

// The archive is saved under the URL's last part, whichever separator ends the path.
TEST_F(Install, SavesTheArchiveUnderTheUrlsLastPart)
{
    server.answer(qmtest::httpResponse(200, zipBytes(temp / "scratch.zip", {{"r.txt", "rail"}})));
    EXPECT_EQ(L"The following disciplines were successfully installed:\nRail 1.0\r\n",
              run({{"Rail", "1.0", server.url("/pkg") + "\\rail.zip"}}));
    EXPECT_TRUE(fs::exists(fs::path(tempDir) / "rail.zip"));
}

// Cancelling the track bar (and confirming) stops before the next row.
TEST_F(Install, CancellingStopsBeforeTheNextRow)
{
    server.answer(qmtest::httpResponse(200, zipBytes(temp / "scratch.zip", {{"r.txt", "rail"}})));
    EXPECT_EQ(L"The following disciplines were successfully installed:\nRail 1.0\r\n\r\nThe following errors have "
              L"occurred: \nUser canceled.\r\n",
              run({{"Rail", "1.0", server.url("/a/rail.zip")}, {"Roads", "1.0", server.url("/b/roads.zip")}}, 1));
    EXPECT_EQ(1u, server.requests().size());
    EXPECT_TRUE(fs::exists(disciplines / "Rail" / "r.txt"));
    EXPECT_FALSE(fs::exists(disciplines / "Roads"));
    bool prompted = false;
    for (const hostTesting::TrackBarRecord& r : hostTesting::trackBarRecords())
        prompted = prompted || (r.kind == hostTesting::TrackBarRecord::CancelPrompt &&
                                r.text == L"Are you sure that you want to cancel processing ?");
    EXPECT_TRUE(prompted);
}

} // namespace disciplineinstalltest
