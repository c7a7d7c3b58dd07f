// The Manager's switches and order, cache files, branding, HTML reports, synchronising,
// the explorer and the dictionary download.
#include <cstdlib>
#include "ftmKeyinsFixture.h"
#include "command.h"
#include "fileDict.h"
#include "host/testingDgn.h"
#include "mdlModelRef.h"

namespace ftmkeyinstest {

using Options = Keyins;

/* the key-ins queued through the host, as "number text" */
inline std::vector<std::wstring> queued()
{
    std::vector<std::wstring> out;
    // Other kinds of host events are passed over. Events pile up until cleared, so a test calls
    // clearEvents before the key-ins it wants to count.
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued)
        {
            // The command number is written in upper-case hex without prefix or leading zeros, so
            // an entry reads "30F070000000000 " followed by the text of the key-in.
            wchar_t number[32];
            std::swprintf(number, 32, L"%llX", static_cast<unsigned long long>(e.number));
            out.push_back(std::wstring(number) + L" " + e.text);
        }
    return out;
}

TEST_F(Options, TogglesInvertTheirSwitchWithTheManagerClosed)
{
    // A reference into the live settings, so the pointers in the table below see what the key-ins
    // write.
    DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED& off = gSettings.dialog.tools.prompts.disabled;
    const struct
    {
        void (*keyin)(const MSWChar*);
        Int32* value;
    } cases[] = {
        {cmd_quillmarsh_ftm_togglesuggested, &off.SuggestedFeatures},
        {cmd_quillmarsh_ftm_togglemergecss, &off.HTMLMergeCSS},
        {cmd_quillmarsh_ftm_toggleconfirm, &off.ConfirmFeatureTables},
    };
    // Each switch goes 0 to 1 to 0, then from 5 to 0. The last step shows that the key-in tests
    // for zero and does not flip a bit, which would turn 5 into 4.
    for (const auto& c : cases)
    {
        *c.value = 0;
        c.keyin(nullptr);
        EXPECT_EQ(1, *c.value);
        c.keyin(nullptr);
        EXPECT_EQ(0, *c.value);
        *c.value = 5;   // anything but 0 turns off
        c.keyin(nullptr);
        EXPECT_EQ(0, *c.value);
    }
    // the status texts were rebuilt without the dialog
    EXPECT_STREQ("Active discipline: 'Roads'", gSettings.dialog.ftm.cDatabaseStringA);
}

TEST_F(Options, OrderRebuildsTheRowsByDescription)
{
    // The two orders are opposite on purpose: ALPHA comes first by name, but its "Zebra crossings"
    // comes after "Avenues", so either order can be told from the other.
    for (const auto& [name, description] : {std::pair{"ALPHA", "Zebra crossings"}, std::pair{"BETA", "Avenues"}})
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        std::strcpy(info.cDescrA, description);
        std::strcpy(info.cVersionA, "1.0");
        info.pRoot = written.table(name);
        const fs::path path = disciplines / "Roads" / (std::string(name) + ".dict");
        // Saved straight into the discipline's folder, so that inManager finds both files when it
        // rereads the store.
        ASSERT_EQ(0, fDict_saveDictionary(&info, path.wstring().c_str(), "Acme", FDICT_FORMAT));
    }
    inManager([] {
        EXPECT_EQ("ALPHA,BETA", managerRows());
        cmd_quillmarsh_ftm_orderby_description(nullptr);
        // 1 stands for the order by description. The rows are checked after it as well, because
        // the setting alone would not show that the open list was rebuilt.
        EXPECT_EQ(1, gSettings.dialog.ftm.orderBy);
        EXPECT_EQ("BETA,ALPHA", managerRows());
        cmd_quillmarsh_ftm_orderby_name(nullptr);
        EXPECT_EQ("ALPHA,BETA", managerRows());
    });
    cmd_quillmarsh_ftm_orderby_description(nullptr);   // closed: only the setting
    EXPECT_EQ(1, gSettings.dialog.ftm.orderBy);
}

TEST_F(Options, DeletedCachesShowAsNotFound)
{
    writeTable("BUILDINGS", 1);
    writeTable("ROADS", 1);
    // Asks the product for the path and puts a file there, so the test and the delete key-ins
    // agree on the place without the path being spelled out twice.
    auto cacheFile = [](const wchar_t* name) {
        wchar_t path[MAXFILELENGTH];
        fDict_getCachePath(path, L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, name, L"DICT", true);
        std::ofstream(fs::path(path)) << "cache";
        return fs::path(path);
    };
    // Reads the records behind the Manager's rows, so it is of use only while the Manager's list
    // exists. Any text but FILEDICT_NO_CACHE_FILE counts as cached.
    auto cacheTexts = [] {
        std::string texts;
        for (int i = 1; i <= qxList_getSize(gSettings.dialog.ftm.pTableList); ++i)
        {
            auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.dialog.ftm.pTableList, i));
            texts += std::string(info->cShortNameA) + "=" +
                     (std::strcmp(info->cCacheCreatedA, FILEDICT_NO_CACHE_FILE) ? "cached" : "none") + ";";
        }
        return texts;
    };
    const fs::path roads = cacheFile(L"ROADS"), buildings = cacheFile(L"BUILDINGS");
    inManager([&] {
        // Both records start with a date, so a "none" further down can only have been written by a
        // key-in.
        for (int i = 1; i <= qxList_getSize(gSettings.dialog.ftm.pTableList); ++i)   // as the store read them
            std::strcpy(static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.dialog.ftm.pTableList, i))
                            ->cCacheCreatedA,
                        "Mon Jan 05 10:00:00 2026");
        // The rows are BUILDINGS, ROADS by name, so row 1 is ROADS.
        selectRow(1);
        cmd_quillmarsh_ftm_deletecache(nullptr);
        EXPECT_FALSE(fs::exists(roads));
        // Only the selected table changes, on disk and in its record; BUILDINGS keeps both.
        EXPECT_EQ("BUILDINGS=cached;ROADS=none;", cacheTexts());

        // ROADS is still the selected row, yet the cache of BUILDINGS goes too: this key-in does
        // not follow the selection.
        cmd_quillmarsh_ftm_deleteallcaches(nullptr);
        EXPECT_FALSE(fs::exists(buildings));
        EXPECT_EQ("BUILDINGS=none;ROADS=none;", cacheTexts());
    });
}

TEST_F(Options, BrandByNameOrRefusedForDisallowedSelections)
{
    writeTable("BUILDINGS", 1);
    writeTable("ROADS", 1);
    // Reads the brand back from the active design file. The text is allocated by the read and
    // freed here; a null pointer, as without a brand, becomes an empty string.
    auto brandedTables = [] {
        WChar* tables = nullptr;
        dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), nullptr, nullptr, nullptr, &tables, nullptr, nullptr,
                                      nullptr, nullptr);
        std::wstring out = tables ? tables : L"";
        dlmSystem_mdlFree(tables);
        return out;
    };
    cmd_quillmarsh_ftm_brand(L"ROADS,BUILDINGS");
    // The names come back sorted and joined with ", ", not in the order they were given.
    EXPECT_EQ(L"BUILDINGS, ROADS", brandedTables());
    EXPECT_TRUE(boxTexts(-119).empty());

    // a brand the read-only file does not take is told, not passed over
    dgnData_deleteAllDisciplineDataInDGN();
    DgnFileP file = mdlModelRef_getDgnFile(mdlModelRef_getActive());
    // Read-only just for the one key-in: it is lifted again before the brand is read back and
    // before the later steps write to the file.
    hostTesting::setFileReadOnly(file, true);
    cmd_quillmarsh_ftm_brand(L"ROADS");
    hostTesting::setFileReadOnly(file, false);
    EXPECT_EQ(L"", brandedTables());
    EXPECT_EQ((std::vector<std::wstring>{L"ERROR: The active design file could not be branded. Please ensure that it "
                                         L"is not opened as read-only."}),
              boxTexts(-119));
    // The refusal below is counted, so the box of the read-only case must not be among the
    // messages.
    hostTesting::clearMessageBoxes();

    dgnData_deleteAllDisciplineDataInDGN();
    // The allowed names are separated by spaces. ROADS is among them and BUILDINGS is not.
    readConfig({{L"_QUILLMARSH_ALLOWED_TABLE_NAMES", L"ROADS RAIL"}});
    // Added to the rights the fixture set, so the administrator's right stays.
    gSettings.currentUser.iRights |= USERS_RIGHT_Brand;
    inManager([] {
        // Row 0 is BUILDINGS, the table that is not allowed. Without names the key-in goes by the
        // selection.
        selectRow(0);
        cmd_quillmarsh_ftm_brand(nullptr);
    });
    ASSERT_EQ(1u, boxTexts(-119).size());
    EXPECT_EQ(L"ERROR: Cannot brand due to the selection of tables not allowed in this workspace. Disallowed tables "
              L"include:\n\nBUILDINGS",
              boxTexts(-119)[0]);
    // The refusal comes before anything is written, so the file stays without a brand.
    EXPECT_EQ(L"", brandedTables());
}

TEST_F(Options, HtmlReportsAskAboutTheStyleSheetUntilToldNotTo)
{
    writeTable("ROADS", 1);
    // Queues one OK for the report options. A queued step is used up by one dialog, so it is
    // called before each key-in.
    auto acceptOptions = [] {
        hostTesting::pushModalStep(FTMHTMLDIALOG_ID,
                                   [](MSDialog*) { hostTesting::closeDialog(FTMHTMLDIALOG_ID, ACTIONBUTTON_OK); });
    };
    // Counts how often the radio box opened. A comparison adds 1 when it holds and 0 otherwise.
    auto radioBoxes = [] {
        int count = 0;
        for (const auto& e : hostTesting::events())
            count += e.kind == hostTesting::HostEvent::DialogOpened && e.number == QXLIB_DIALOGID_MsgBoxRadio;
        return count;
    };
    // The prompt starts enabled and the choice at 0, so both values of 1 below must come from the
    // answer to the box.
    gSettings.dialog.tools.prompts.disabled.HTMLMergeCSS = 0;
    gSettings.dialog.exportDialog.iHTMLMergeCSS = 0;
    hostTesting::clearEvents();
    const fs::path html = dir / "html";
    fs::create_directories(html);
    std::vector<std::wstring> shown;
    inManager([&] {
        acceptOptions();
        hostTesting::pushFileAnswer(html.wstring());
        // Choice 1 is stored as the merge setting and the ticked toggle as the disabled prompt.
        // The answers are queued first because the key-in runs its dialogs before it returns.
        answerRadio(1, true, true, &shown);
        cmd_quillmarsh_ftm_htmlalleach(nullptr);
        EXPECT_EQ(1, gSettings.dialog.exportDialog.iHTMLMergeCSS);
        EXPECT_EQ(1, gSettings.dialog.tools.prompts.disabled.HTMLMergeCSS);

        // told not to ask: the stored choice is used
        acceptOptions();
        // No radio answer is queued for this second run, since the box should not open again.
        hostTesting::pushFileAnswer(html.wstring());
        cmd_quillmarsh_ftm_htmlalleach(nullptr);
    });
    // Two reports but one question: the count covers both runs.
    EXPECT_EQ(1, radioBoxes());
    ASSERT_EQ(1u, shown.size());
    // find returning 0 means that title and message begin with this text; the rest of the message
    // is left open.
    EXPECT_EQ(0u, shown[0].find(L"Merge CSS?\nDo you wish to merge the Cascading Style Sheet (CSS)"));
    EXPECT_EQ(-28035, hostTesting::lastFileChooser().dialogId);
    EXPECT_EQ(L"HTML Export Directory", hostTesting::lastFileChooser().title);
    // Both runs queue the same command with the chosen folder, so skipping the question does not
    // lose the report.
    EXPECT_EQ((std::vector<std::wstring>{L"30F070000000000 " + html.wstring(), L"30F070000000000 " + html.wstring()}),
              queued());
}

TEST_F(Options, HtmlOptionsCancelledOrFolderCancelledEndsQuietly)
{
    hostTesting::clearEvents();
    hostTesting::pushModalStep(FTMHTMLDIALOG_ID,
                               [](MSDialog*) { hostTesting::closeDialog(FTMHTMLDIALOG_ID, ACTIONBUTTON_CANCEL); });
    // Cancelled at the options, so the key-in ends before it has a command to queue.
    cmd_quillmarsh_ftm_htmlall(nullptr);
    hostTesting::pushModalStep(FTMHTMLDIALOG_ID,
                               [](MSDialog*) { hostTesting::closeDialog(FTMHTMLDIALOG_ID, ACTIONBUTTON_OK); });
    cmd_quillmarsh_ftm_htmlalleach(nullptr);   // no folder chosen
    EXPECT_TRUE(queued().empty());
}

TEST_F(Options, SynchroniseNeedsTheAdministratorAndTwoDatabases)
{
    // Without rights the key-in stops at the privilege message, before it looks at the databases.
    gSettings.currentUser.iRights = 0;
    cmd_quillmarsh_ftm_synchronise(nullptr);
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_NE(std::wstring::npos, boxTexts()[0].find(L"'Administrator' privilege"))
        << hostTesting::toUtf8(boxTexts()[0]);

    hostTesting::clearMessageBoxes();
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    // The two names differ only in case and still count as the same database.
    std::strcpy(gSettings.dialog.ftm.sync.cSourceDatabaseA, "Standards");
    std::strcpy(gSettings.dialog.ftm.sync.cDestDatabaseA, "STANDARDS");
    cmd_quillmarsh_ftm_synchronise(nullptr);
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: The source and destination databases are the same.\nYou cannot "
                                        L"synchronise a database with itself."},
              boxTexts(-97));
}

TEST_F(Options, ExploreAndDownloadQueueTheirCommands)
{
    hostTesting::clearEvents();
    std::strcpy(gSettings.dialog.ftm.cDatabaseStringA, "Active discipline: 'Roads'");
    // The status text goes into the queued command after "/E,", which is why it is set to a known
    // value first.
    cmd_quillmarsh_ftm_explore(nullptr);

    // the download program: undefined, then missing, then there
    cmd_quillmarsh_ftm_download(nullptr);
    const fs::path program = dir / "download.sh";
    // The variable now names a file that has not been written yet, so the next call gets past the
    // first warning and stops at the second.
    hostTesting::defineCfgVar(L"_QUILLMARSH_DOWNLOAD_DICT_FILE", program.wstring().c_str(), CFGVAR_LEVEL_User);
    cmd_quillmarsh_ftm_download(nullptr);
    std::ofstream(program) << "true\n";
    hostTesting::defineCfgVar(L"_QUILLMARSH_DICT_DIR", L"/dictionaries/", CFGVAR_LEVEL_User);
    writeTable("ROADS", 1);
    // Gives the download a loaded table to unload, which the checks on the forest at the end rely
    // on.
    cmd_quillmarsh_ftm_load(L"ROADS");
    cmd_quillmarsh_ftm_download(nullptr);

    const auto texts = boxTexts(-119);
    // One box for each of the three download calls; the explorer shows none with this id.
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ(0u, texts[0].find(L"WARNING: The required configuration variable: '_QUILLMARSH_DOWNLOAD_DICT_FILE' has "
                                L"not been defined."));
    EXPECT_EQ(L"WARNING: Couldn't find file:\n '" + program.wstring() +
                  L"'\ndefined by configuration variable: '_QUILLMARSH_DOWNLOAD_DICT_FILE'.\n\nCheck that this path "
                  L"is correct and that the file has not been moved or deleted.",
              texts[1]);
    EXPECT_EQ(0u, texts[2].find(L"Note: Quillmarsh will now download the latest dictionary files"));
    // Only the last download queues its program, with the path in quotes. The two that warned
    // queued nothing.
    EXPECT_EQ((std::vector<std::wstring>{L"30F070000000000 /E,Active discipline: 'Roads'",
                                         L"306000000000000 \"" + program.wstring() + L"\""}),
              queued());
    // the program finds the product's folders in its environment
    ASSERT_NE(nullptr, std::getenv("_QUILLMARSH_DICT_DIR"));
    EXPECT_STREQ("/dictionaries/", std::getenv("_QUILLMARSH_DICT_DIR"));
    // The environment belongs to the process and would carry over into later tests, so the
    // variables are removed here.
    for (const char* name : {"QUILLMARSH_INSTALL_DIR", "_QUILLMARSH_DICT_DIR", "_QUILLMARSH_SCRIPTS_DIR",
                             "_QUILLMARSH_DOWNLOAD_DICT_FILE"})
        unsetenv(name);
    // every table unloaded, one empty one left
    EXPECT_STREQ("Untitled", gSettings.featureForest->dialog.cNameA);
    EXPECT_EQ(nullptr, gSettings.featureForest->pFirstChild);
}

} // namespace ftmkeyinstest

namespace ftmkeyinstest {

// A table's cache path is whole in MAXFILELENGTH - 1 characters or refused: a cut path named
// another file, which the cache delete then removed.
TEST_F(Options, ACachePathTooLongIsRefusedAndNoOtherFileIsDeleted)
{
    const std::wstring base = (dir / "c").wstring();
    hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", base.c_str(), CFGVAR_LEVEL_User);
    wchar_t probe[MAXFILELENGTH];
    // A first call with a short folder shows what the product appends to it. That tail is then
    // used to build paths of an exact length.
    fDict_getCachePath(probe, L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, L"ROADS", L"DICT", false);
    const std::wstring tail = std::wstring(probe).substr(base.size());   // "/<version>/Roads/ROADS.DICT"
    // The two sides of the limit: one place in the buffer is for the terminator, so MAXFILELENGTH
    // - 1 characters fit and MAXFILELENGTH do not.
    for (size_t length : {size_t(MAXFILELENGTH - 1), size_t(MAXFILELENGTH)})
    {
        SCOPED_TRACE(length);
        const bool fits = length < MAXFILELENGTH;
        // The length is part of the folder's name, so the two rounds don't share files.
        std::wstring cacheDir = base + L"/" + std::to_wstring(length);
        // Pads the folder until folder and tail have the wanted length. A slash at every 100
        // characters keeps the single folder names short enough for the file system.
        while (cacheDir.size() + tail.size() < length)
            cacheDir += cacheDir.size() % 100 == 0 ? L'/' : L'd';
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", cacheDir.c_str(), CFGVAR_LEVEL_User);
        const std::wstring whole = cacheDir + tail;
        ASSERT_EQ(length, whole.size());
        fs::create_directories(fs::path(whole).parent_path());
        std::ofstream(fs::path(whole)) << "cache";
        // What a plain cut at the end of the buffer would leave: one character less, so
        // "ROADS.DICT" becomes "ROADS.DIC".
        const fs::path cut = fs::path(whole.substr(0, MAXFILELENGTH - 1));
        // Only for the long path. When the path fits, the cut is the whole path, and this would
        // overwrite the cache file.
        if (!fits)
            std::ofstream(cut) << "another file";

        // Filled beforehand, so the empty string expected on refusal shows that the call cleared
        // the buffer.
        wchar_t path[MAXFILELENGTH] = L"x";
        EXPECT_EQ(fits ? QX_SUCCESS : QX_ERROR,
                  fDict_getCachePath(path, L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, L"ROADS", L"DICT", false));
        EXPECT_EQ(fits ? whole : std::wstring(), std::wstring(path));
        if (!fits)
        {
            // The delete passes the refusal on as an error and leaves the file with the shorter
            // name alone.
            EXPECT_EQ(QX_ERROR, fileDict_deleteCache(L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, L"ROADS", false));
            EXPECT_TRUE(fs::exists(cut)) << "the file a cut path names stays";
        }
    }
}

} // namespace ftmkeyinstest
