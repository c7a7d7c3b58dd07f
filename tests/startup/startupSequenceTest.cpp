// The numbered start-up as the host runs it: the log, what it queues, and how it stops when
// the resources, the symbol set, the client configuration, the users file or another loaded
// version of the product say so.
#include <algorithm>
#include <cctype>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "host/testingCallbacks.h"
#include "host/testingWin.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "featureRecord.h"
#include "mdlClipboard.h"
#include "mdlColorTable.h"
#include "comSymbMatchScore.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxList.h"
#include "users.h"
#include "common/commaLocale.h"
#include "common/tempFolder.h"
#include "users/usersFileLines.h"

// POSIX leaves the declaration of environ to the program. runQmhost copies the child's environment
// from it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// These numbers are compared with the number of a CommandQueued event, so they have to match the
// command numbers bit for bit.
constexpr UInt64 kUserManager = 0x0314050000000000ULL;
constexpr UInt64 kUnblockWatermarks = 0x031E0D0000000000ULL;
constexpr UInt64 kUpdateWatermarks = 0x031E080000000000ULL;
constexpr UInt64 kReorderWindows = 0x03111A0000000000ULL;
constexpr UInt64 kQuietAutostart = 0x0309000000000000ULL;

// A file that cannot be opened gives an empty string and no failure, so callers look for expected
// text or check that there is some.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& path, const std::string& text)
{
    // An output stream creates no folders, so the parents are made first. Existing contents are
    // replaced, which lets a test rewrite a configuration file between runs.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The texts of the numbered lines of a log, in order; the numbers must run from 1 without a gap.
std::vector<std::string> numberedLines(const std::string& log)
{
    std::vector<std::string> texts;
    std::istringstream in(log);
    std::string line;
    int expected = 1;
    while (std::getline(in, line))
    {
        // A numbered line has "> ", digits and ") " in this order: "> 12) Resource open" gives
        // number 12 and the text "Resource open". Other lines are skipped and do not disturb the
        // count.
        size_t mark = line.find("> ");
        if (mark == std::string::npos)
            continue;
        size_t digits = mark + 2, end = digits;
        // The cast matters because isdigit is undefined for negative values, which bytes above 127
        // can be as plain char.
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
            ++end;
        // When the digits end the line, end equals its size. compare accepts that position and
        // finds an empty rest, so such a line is skipped too.
        if (end == digits || line.compare(end, 2, ") ") != 0)
            continue;
        EXPECT_EQ(expected, std::stoi(line.substr(digits, end - digits))) << line;
        // Counting goes on from the number just read, so a gap is reported once: 1, 2, 4, 5 fails
        // at 4 and not again at 5.
        expected = std::stoi(line.substr(digits, end - digits)) + 1;
        texts.push_back(line.substr(end + 2));
    }
    return texts;
}

// Each wanted text appears in order: a line's beginning, "..." and a part of the line, or a
// beginning and an end around "*".
void expectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    // This position only moves forward and steps past each match. Lines between two wanted texts
    // are allowed, but one line cannot satisfy two wanted texts.
    size_t at = 0;
    for (const std::string& w : wanted)
    {
        auto matches = [&w](const std::string& line) {
            if (w.rfind("...", 0) == 0)
                return line.find(w.substr(3)) != std::string::npos;
            // Only the first star is a wildcard. "*** No reconfiguration required" therefore has
            // an empty head and the tail "** No reconfiguration required", and matches a line with
            // that ending.
            size_t star = w.find('*');
            if (star == std::string::npos)
                return line.rfind(w, 0) == 0;
            std::string head = w.substr(0, star), tail = w.substr(star + 1);
            // The size check keeps head and tail from sharing characters: "ab*ba" must not match
            // "aba", which has three characters where four are needed.
            return line.size() >= head.size() + tail.size() && line.rfind(head, 0) == 0 &&
                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        };
        while (at < lines.size() && !matches(lines[at]))
            ++at;
        // A failed assertion returns from this function but not from the test that called it, so
        // the test's later checks still run.
        ASSERT_LT(at, lines.size()) << "missing, or out of order: " << w;
        ++at;
    }
}

// With no task given, the numbers of all queued commands are returned in queue order. With one,
// only those whose detail is that task.
std::vector<UInt64> queuedCommands(const std::wstring& task = L"")
{
    std::vector<UInt64> numbers;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued && (task.empty() || e.detail == task))
            numbers.push_back(e.number);
    return numbers;
}

bool hasEvent(hostTesting::HostEvent::Kind kind, const std::wstring& text)
{
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == kind && e.text == text)
            return true;
    return false;
}

// A client, a server with its administration and version files and a program folder; no
// settings file and no users file.
class StartupSequence : public ::testing::Test
{
protected:
    // Declared first because the paths below are initialised from it in turn.
    qmtest::TempFolder temp{"sequence"};
    fs::path           dir = temp.path();
    fs::path           server = dir / "server";
    fs::path           settingsFile = dir / "client" / "Settings Files" / "Quillmarsh.xml";
    std::wstring       drawingPath;
    MdlDescP           self = nullptr;

    // Tests that start the product several times call this after each unloadApplications, since
    // start() needs the descriptor of an application that is attached.
    void attachSelf() { self = hostTesting::attachApplication(L"Quillmarsh", &mdlAppResources); }

    void SetUp() override
    {
        // The simulated host keeps its state for the whole process, so variables, answers, boxes
        // and events of an earlier test are dropped before anything is arranged.
        hostTesting::resetCfgVars();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        fs::create_directories(dir / "client");
        fs::create_directories(dir / "bin");
        writeText(server / "Config" / "Global Configuration.cfg", "# the administrator's settings\n");
        // The same version stands in the completion line that the tests expect at the end of the
        // log.
        writeText(server / "Config" / "Version.cfg", "_QUILLMARSH_SERVER_VERSION = 8.0.1.69\n");
        freshRun();
        drawingPath = (dir / "site.dgn").wstring();
        DgnFileP file = nullptr;
        // The drawing is saved to disk and its handle freed, so that start() can name an existing
        // file which nothing here still holds.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, drawingPath.c_str(), true));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
        mdlDgnFileObj_free(&file);
        attachSelf();
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
    }

    void TearDown() override
    {
        // The failure switches outlast a test that stopped at a failed assertion, so they are
        // cleared here as well and before the unload.
        hostTesting::failOwnResourceOpen(false, false);
        hostTesting::failSymbolSets(0);
        hostTesting::failHookPublish(SUCCESS);
        // The unload goes first because a registered unload function does its own clean-up. The
        // steps after it deal with what is still left.
        hostTesting::unloadApplications();
        // a start-up that gave way registered no unload to free its defaults and close the
        // message log
        mainStartup_freeDefaults();
        if (gSettings.log.pMessageLog)
        {
            std::fclose(gSettings.log.pMessageLog);
            gSettings.log.pMessageLog = nullptr;
        }
        // Tests read the users list after the start-up, so one that has survived the unload is
        // destroyed here.
        if (gSettings.usersList)
            qxList_destroy(&gSettings.usersList);
        mdlSystem_closeDesignFile();
        hostTesting::resetCfgVars();
    }

    static void define(const wchar_t* name, const std::wstring& value)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), 6));
    }

    // MdlMain as the host calls it for a graphical or a non-graphical run on the drawing; what
    // it queues has run when this returns.
    int start(bool graphical)
    {
        // The closing null is not part of the count: four elements give an argument count of 3, as
        // main would receive it.
        std::vector<const MSWChar*> argv{L"/apps/Quillmarsh.so", graphical ? L"MS_DGNAPPS" : L"MS_INITAPPS",
                                         drawingPath.c_str(), nullptr};
        return hostTesting::runAsLoad(self, [&] { return MdlMain(int(argv.size()) - 1, argv.data()); });
    }

    // Only the fixture's folders defined (a start-up defines variables of its own), the log
    // folder emptied and found again by the next start-up.
    void freshRun()
    {
        // The reset comes before the definitions, as it would remove them too. For the same reason
        // tests define variables of their own after freshRun().
        hostTesting::resetCfgVars();
        define(L"QUILLMARSH_CLIENT_DIR", (dir / "client").wstring() + L"/");
        define(L"QUILLMARSH_SERVER_DIR", server.wstring() + L"/");
        define(L"QUILLMARSH_CLIENT_BIN_PATH", (dir / "bin").wstring() + L"/");
        define(L"QUILLMARSH_LOG_FILE_DIR", (dir / "Log Files").wstring());
        fs::remove_all(dir / "Log Files");
        // The whole settings folder goes, so the next start-up finds no XML file and falls back on
        // default settings. The server folder is left alone, and configuration or users files
        // written there survive.
        fs::remove_all(settingsFile.parent_path());
        // This empties the record so that the next start-up sets up its log anew. The assignment
        // closes no file by itself.
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
    }

    std::string generalLog() const { return fileText(dir / "Log Files" / "General.log"); }
    std::string messageLog() const { return fileText(dir / "Log Files" / "Error Messages.log"); }
    // Each call also checks the numbering, because numberedLines reports gaps as test failures.
    std::vector<std::string> lines() const { return numberedLines(generalLog()); }

    void writeUsers(const std::vector<std::string>& users)
    {
        std::string text;
        for (const std::string& u : users)
            text += u + "\n";
        writeText(server / "Users" / "Quillmarsh.pwl", text);
    }
};

TEST_F(StartupSequence, NonGraphicalRunLogsEveryStepInOrderAndQueuesTheWatermarkWorkLast)
{
    struct Case
    {
        const char* name;
        const char* adminConfig;
        std::vector<UInt64> lastQueued;
    } cases[] = {
        {"windows left as they are", "# the administrator's settings\n", {kUnblockWatermarks, kUpdateWatermarks}},
        {"windows reordered", "_QUILLMARSH_TOOLS_REORDERALLWINDOWS = 1\n",
         {kUnblockWatermarks, kUpdateWatermarks, kReorderWindows}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written before the run because the start-up reads it. The variable in it decides whether
        // a third command joins the end of the queue.
        writeText(server / "Config" / "Global Configuration.cfg", c.adminConfig);
        freshRun();
        hostTesting::clearEvents();

        EXPECT_EQ(0, start(false));

        std::vector<std::string> log = lines();
        // Only the order of these lines is checked and others may stand between them. That the
        // completion line is really the last one is tested separately below.
        expectInOrder(log, {"Resource open", "Command table loaded", "Commands and dialog hooks published",
                            "Setting default values", "XML settings file not found at '*'. Using default settings.",
                            "Error loading existing settings file, using default values",
                            "Default settings applied", "*** No reconfiguration required",
                            "Update check complete, returned 0", "Starting Quillmarsh in non-graphical mode",
                            "Config file read successfully", "Found 0 Standards defined in '", "No users defined yet",
                            "Completed load sequence for Quillmarsh v8.0.1.69"});
        ASSERT_FALSE(log.empty());
        EXPECT_EQ("Completed load sequence for Quillmarsh v8.0.1.69", log.back());
        EXPECT_NE(std::string::npos, log.front().find("Resource open"));

        // A batch run without auto-login writes this error to the message log, yet the start-up
        // itself completes and returns 0.
        std::string messages = messageLog();
        EXPECT_NE(std::string::npos,
                  messages.find("Batch report log created automatically by Quillmarsh : Version 8.01.69 MicroStation   "
                                "(English)"));
        EXPECT_NE(std::string::npos, messages.find("ERROR: Auto-Login must be activated to run in batch mode."));

        std::vector<UInt64> queued = queuedCommands();
        // Without this check the subtraction below could step in front of the first element when
        // fewer commands were queued than expected.
        ASSERT_GE(queued.size(), c.lastQueued.size());
        // Only the end of the queue is compared, so earlier commands do not matter here while the
        // order of the last ones does.
        EXPECT_EQ(c.lastQueued, std::vector<UInt64>(queued.end() - c.lastQueued.size(), queued.end()));
        EXPECT_FALSE(mainHooks_checkBlockUpdateWatermarksFromHooks());   // the queued unblock has run
        // The second case has to start as a newly loaded application, so the first run is unloaded
        // and the product attached again.
        hostTesting::unloadApplications();
        attachSelf();
    }
}

// The host's icon list holds other applications' files: a long one is kept whole, and a
// second start-up adds nothing.
TEST_F(StartupSequence, TheIconListIsExtendedWhole)
{
    std::wstring others;
    // Entries are separated but the list has no leading semicolon. Ten names of 32 characters,
    // fifty of 33 and 59 separators make 2029 characters, well above the limit asserted below.
    for (int i = 0; i < 60; ++i)
        others += (i ? L";" : L"") + std::wstring(L"$(APP_PATH)Application") + std::to_wstring(i) + L"Icons.rsc";
    ASSERT_GT(others.size(), 1100u);
    freshRun();
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"MS_ICONRSCLIST", others.c_str(), CFGVAR_LEVEL_System));
    ASSERT_EQ(0, start(false));
    WString value;
    ASSERT_EQ(SUCCESS, mdlSystem_getCfgVar(&value, L"MS_ICONRSCLIST"));
    const std::wstring ours = L";$(QUILLMARSH_CLIENT_BIN_PATH)QuillmarshIcons.rsc";
    // Full equality shows that no entry was cut or moved and that the product's own file was added
    // once, at the end.
    EXPECT_EQ(others + ours, std::wstring(value.c_str()));
    hostTesting::unloadApplications();
    attachSelf();
}

// The drawing of a non-graphical run opens before the host knows the product's open-file
// callback: its colour table still reaches the scores.
TEST_F(StartupSequence, TheNonGraphicalRunScoresColoursAgainstItsDrawingsTable)
{
    RgbColorDef table[256];
    // The odd factors run through all 256 values, so no two entries share a red, and likewise for
    // green and blue. Entry 3 is (201, 206, 168) and entry 4 is (12, 101, 139).
    for (unsigned i = 0; i < 256; ++i)
        table[i] = {UInt8(i * 67 % 256), UInt8((i * 151 + 9) % 256), UInt8(255 - i * 29 % 256)};
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, drawingPath.c_str(), true));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(table, L"site"));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    // The drawing is saved and closed before the start, so the run has to take the table from the
    // opened file and not from a drawing that is still active.
    mdlSystem_closeDesignFile();

    ASSERT_EQ(0, start(false));
    const unsigned pairs[][2] = {{3, 4}, {0, 1}, {7, 255}};
    // Each pair is scored twice: by its colours taken straight from the table, and by its indices,
    // which depends on the table the product holds. The two scores must agree.
    for (const auto& pair : pairs)
        EXPECT_EQ(comSymbMatch_getRGBColourScore(&table[pair[0]].red, &table[pair[1]].red),
                  comSymbMatch_getColourScore(pair[0], pair[1], 0, 0, true))
            << pair[0] << " / " << pair[1];
}

TEST_F(StartupSequence, DialogsReachThePublishedVariablesAndTheEditorsClipboardFormat)
{
    ASSERT_EQ(0, start(true));
    EXPECT_NE(0u, gSettings.clipboardFormatFte);
    // Registering the same name again must return the same format. That is how the test learns the
    // expected number without fixing it.
    EXPECT_EQ(mdlClipboard_registerClipboardFormat(L"Quillmarsh FTE Listbox"), gSettings.clipboardFormatFte);
    // Both variables are changed after the start-up, so the expressions must read the variables
    // themselves and not values copied when they were published.
    symbologyDialog.iType = 7;
    main_markerScale = 2.5;
    struct Case
    {
        const char*  expression;
        std::wstring value;
    } cases[] = {
        {"symbologyDialog.iType", L"7"},
        {"gSettings.graphicsMode", L"1"},
        {"main_markerScale", L"2.5"},
    };
    for (const Case& c : cases)
    {
        std::wstring value;
        EXPECT_EQ(SUCCESS, hostTesting::readAccessString(&value, c.expression)) << c.expression;
        EXPECT_EQ(c.value, value) << c.expression;
    }
}

TEST_F(StartupSequence, EveryHostCallbackIsRegisteredOnceInTheHostsOrder)
{
    // Registrations made before this start are dropped, because the list below is compared as a
    // whole.
    hostTesting::clearCallbackRegistrations();
    ASSERT_EQ(0, start(true));
    // Names, order and number of entries must all agree. A callback added to the start-up needs
    // its entry here at the same position, and a double registration fails.
    const std::vector<std::string> expected = {
        "SystemCallback::SetUnloadProgramFunction",        "SystemCallback::SetReloadProgramFunction",
        "SystemCallback::SetNewDesignFileFunction",        "SystemCallback::SetFenceChangedFunction",
        "SystemCallback::SetElmDscrToFileFunction",        "SystemCallback::SetColorMapChangeFunction",
        "InputCallback::SetPreprocessKeyinFunction",       "InputCallback::SetMonitorFunction",
        "SystemCallback::SetReferenceAttachedFunction",    "SystemCallback::SetReferenceDetachedFunction",
        "SystemCallback::SetReferenceModifiedFunction",    "SystemCallback::SetModelChangeFunction",
        "SystemCallback::SetLevelChangeFunction",          "SystemCallback::SetWorkspaceChangedFunction",
        "SystemCallback::SetDgnCacheFillFunction",         "SystemCallback::SetDgnCacheFilledFunction",
        "ChangeTrackCallback::AddUndoRedoFinishedFunction", "ChangeTrackCallback::AddChangedFunction",
        "SystemCallback::SetCompressDgnFileFunction",
    };
    std::vector<std::string> names;
    for (const hostTesting::CallbackRegistration& r : hostTesting::callbackRegistrations())
    {
        names.push_back(r.name);
        EXPECT_TRUE(r.set) << r.name;
        // The monitor function is the one registration expected with a filter, of value 3; the
        // others must have 0.
        EXPECT_EQ(r.name == "InputCallback::SetMonitorFunction" ? 3 : 0, r.filter) << r.name;
    }
    EXPECT_EQ(expected, names);
}

TEST_F(StartupSequence, TheUnloadRegisteredByTheStartupSavesTheSettings)
{
    ASSERT_EQ(0, start(true));
    // The start-up alone writes no settings file. Its appearance after the unload shows that the
    // registered function ran.
    EXPECT_FALSE(fs::exists(settingsFile));
    hostTesting::unloadApplications();
    EXPECT_TRUE(fs::exists(settingsFile));
}

// The user's locale writes numbers with a comma: the start-up takes it for text only, so
// the settings file keeps points.
TEST_F(StartupSequence, NumbersKeepTheirPointUnderTheUsersCommaLocale)
{
    qmtest::TempFolder locales{"locales"};
    if (!qmtest::makeCommaLocale(locales.path()))
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    // The destructor puts the environment and the process locale back on every way out of the
    // test, including the early return of a failed assertion.
    struct Restore
    {
        // getenv returns null for an unset variable, which cannot initialise a std::string. An
        // empty text here stands for "was not set".
        std::string lcAll = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
        ~Restore()
        {
            unsetenv("LC_NUMERIC");
            if (!lcAll.empty())
                setenv("LC_ALL", lcAll.c_str(), 1);
            std::setlocale(LC_ALL, "C");
            // setlocale returns null for a name the system does not know, so the other spelling of
            // the same locale is then tried.
            if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
                std::setlocale(LC_CTYPE, "C.utf8");
        }
    } restore;
    // LC_ALL overrides the single categories, so LC_NUMERIC would have no effect while it is set.
    // Its value has already been kept by the object above.
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "xx_COMMA.UTF-8", 1);
    setenv("LOCPATH", locales.path().c_str(), 1);
    // The result is kept and checked later, so that LOCPATH is removed even when the start-up
    // fails.
    const int started = start(true);
    unsetenv("LOCPATH");   // loaded now
    ASSERT_EQ(0, started);

    char own[16];
    // This formats with the process's current locale: had the start-up taken over the numeric
    // category, the text would be "1,5".
    std::snprintf(own, sizeof own, "%.1f", 1.5);
    EXPECT_STREQ("1.5", own);
    // A value with a fraction is needed to see the separator. It is set after the start-up, and
    // the unload below writes it to the file.
    gSettings.dialog.conform.dZoomFactor = 2.5;
    hostTesting::unloadApplications();
    const std::string saved = fileText(settingsFile);
    // The closing quote is left out of the search, so further digits such as "2.500000" are
    // accepted while "2,5" is not.
    EXPECT_NE(std::string::npos, saved.find("dZoomFactor=\"2.5")) << saved.substr(0, 400);
    attachSelf();
}

TEST_F(StartupSequence, FailuresStopTheStartupOnlyWhereTheyMust)
{
    struct Case
    {
        const char*           name;
        std::function<void()> arrange;
        bool                  graphical;
        // The return value alone does not tell whether the sequence completed: declining the
        // client configuration gives 0 in a graphical run and QX_ERROR in a non-graphical one.
        int                   result;
        bool                  completes;        // the sequence reaches its last line
        bool                  ownUnloadQueued;
        bool                  settingsWritten;  // once the queue has run and the host has unloaded
        std::vector<std::string> logged;        // in order, numbered or not
        const wchar_t*        errorOutput;      // the host's error output, or null
    } cases[] = {
        {"no resource file", [] { hostTesting::failOwnResourceOpen(true, true); }, true, QX_ERROR, false, true, false,
         {"Warning: Unable to open Quillmarsh resource file for saving. Trying read-only access.",
          "Error: Unable to open app resource file for reading, unloading Quillmarsh."},
         L"Unable to load Quillmarsh resources"},
        {"resource file read-only", [] { hostTesting::failOwnResourceOpen(true, false); }, true, 0, true, false, true,
         {"Warning: Unable to open Quillmarsh resource file for saving. Trying read-only access.", "1) Resource open"},
         nullptr},
        {"no symbol set", [] { hostTesting::failSymbolSets(MDLERR_INSFMEMORY); }, true, 0, true, true, false,
         {"3) Cexpression failed -730", "4) Commands and dialog hooks published"}, nullptr},
        {"hooks not published", [] { hostTesting::failHookPublish(MDLERR_BADARG); }, true, 0, true, false, true,
         {"3) Commands and dialog hooks published"}, nullptr},
        {"client configuration declined in a graphical run",
         [] {
             // freshRun() has just defined this folder, so the case takes it away again. The
             // prepared answer then cancels what the start-up asks about it.
             mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
             hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
         },
         true, 0, false, true, false, {"8) Update check complete, returned 32768", "9) Error checking for client install, unloading...."},
         nullptr},
        {"client configuration declined in a non-graphical run",
         [] {
             // The arrangement and the logged lines equal those of the graphical case. The result
             // differs, and here the reason also goes to the host's error output.
             mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
             hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
         },
         false, QX_ERROR, false, true, false,
         {"8) Update check complete, returned 32768", "9) Error checking for client install, unloading...."},
         L"Error checking for client install, unloading.... Not defined: QUILLMARSH_CLIENT_DIR."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshRun();
        fs::remove_all(dir / "client" / "Settings Files");
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
        std::vector<int> exits;
        // The handler refers to exits, which lives for one pass of the loop, so it is removed at
        // the end of the pass before the vector goes.
        hostTesting::setExitHandler([&](int status) { exits.push_back(status); });
        // Arranged after the resets above, which would otherwise undo deleted variables and
        // prepared answers.
        c.arrange();

        EXPECT_EQ(c.result, start(c.graphical));

        std::string log = generalLog();
        // Warnings carry no number, so lines are collected here with whatever follows "> ". A
        // numbered line keeps its number, which is why the table holds "1) Resource open".
        std::vector<std::string> all;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("> ") != std::string::npos)
                all.push_back(line.substr(line.find("> ") + 2));
        expectInOrder(all, c.logged);
        // Called for the expectations inside it; the returned texts are not needed.
        numberedLines(log);   // consecutive whatever stopped the start-up
        EXPECT_EQ(c.completes, log.find("Completed load sequence") != std::string::npos);
        std::vector<UInt64> ownQueue = queuedCommands(L"Quillmarsh");
        // A queued unload does not mean that the sequence was cut short: without a symbol set the
        // start-up reaches its last line and still queues its own unload.
        EXPECT_EQ(c.ownUnloadQueued, std::find(ownQueue.begin(), ownQueue.end(), CMD_MDL_UNLOAD) != ownQueue.end());
        if (c.errorOutput)
        {
            EXPECT_TRUE(hasEvent(hostTesting::HostEvent::Error, c.errorOutput));
        }
        EXPECT_TRUE(exits.empty());   // none of these ends the host

        // An unload the product queued for itself runs first and then the host unloads what
        // remains. Only after both is it settled whether a settings file has been written.
        hostTesting::runQueue();
        hostTesting::unloadApplications();
        EXPECT_EQ(c.settingsWritten, fs::exists(settingsFile));

        hostTesting::setExitHandler(nullptr);
        hostTesting::failOwnResourceOpen(false, false);
        hostTesting::failSymbolSets(0);
        hostTesting::failHookPublish(SUCCESS);
        attachSelf();
    }
}

TEST_F(StartupSequence, UsersFileDecidesWhoAdministersTheFirstUsers)
{
    using usersfile::lineOf;
    using usersfile::Row;
    const std::string ann = lineOf(Row{"ann", "Ann Lee"});
    std::string bob = lineOf(Row{"bob", "Bob Hale"});
    // replace changes bob itself as well as giving the new line, which is why the two-user case
    // builds an unaltered line again. Both names have 8 characters, so the rest of the line stays
    // as it was made for the old name.
    const std::string tamperedBob = bob.replace(bob.find("Bob Hale"), 8, "Rob Hale");
    const std::wstring noUsers = L"No users have been created for this installation of Quillmarsh. The User Manager "
                                 L"dialog box will now open.\n\n* Use the 'New' button to add users. You can add new "
                                 L"users at any time provided you are logged in as a Quillmarsh Administrator.\n\n* You "
                                 L"should have at least one Administrator who has full control privileges.";
    struct Case
    {
        const char*           name;
        bool                  graphical;
        std::function<void()> arrange;
        bool                  administrator;
        bool                  managerQueued;
        // The ids must match in number and order, so an empty list means that no box may appear.
        std::vector<int>      boxes;
        std::string           logged;
        // Counts the users the list holds after the start-up: the altered line is dropped while
        // the good one beside it is kept, giving 1.
        int                   users;
    } cases[] = {
        {"no file, graphical", true, [] {}, true, true, {-120}, "Password file could not be read, creating new user list",
         0},
        {"no file, non-graphical", false, [] {}, false, false, {}, "Password file could not be read, creating new user list",
         0},
        {"a file nobody can read", true,
         [&] {
             // The file has to exist before it is held. An unreadable file must not be treated
             // like a missing one: here nobody becomes administrator and the user manager is not
             // queued.
             writeUsers({ann});
             hostTesting::setFileHeld((server / "Users" / "Quillmarsh.pwl").wstring(), true);
             hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // no retry
         },
         false, false, {-112}, "ERROR: The password file exists but could not be read", 0},
        {"two users", true, [&] { writeUsers({ann, lineOf(Row{"bob", "Bob Hale"})}); }, false, false, {},
         "Password file read successfully. 2 users defined.", 2},
        {"a tampered line", true, [&] { writeUsers({ann, tamperedBob}); }, false, false, {-119},
         "Password file read successfully. 1 users defined.", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // freshRun() leaves the server folder alone, so the users file of the previous case is
        // removed here.
        fs::remove_all(server / "Users");
        freshRun();
        // a standard exists, so the start-up does not offer the first-standard wizard
        fs::create_directories(server / "Standards" / "Roads");
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        // Runs after the clearing above, because a case may prepare an answer for the box it
        // expects.
        c.arrange();

        ASSERT_EQ(0, start(c.graphical));

        // The rights are a set of bits, so the administrator's bit is tested alone and other
        // rights do not matter.
        EXPECT_EQ(c.administrator, (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) != 0);
        std::vector<UInt64> queued = queuedCommands();
        EXPECT_EQ(c.managerQueued, std::find(queued.begin(), queued.end(), kUserManager) != queued.end());
        std::vector<int> boxes;
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            boxes.push_back(box.id);
        EXPECT_EQ(c.boxes, boxes);
        if (c.managerQueued)
        {
            // The comparison of ids above does not stop the test, so at() is used: with no box
            // recorded it throws where an index would read past the end.
            EXPECT_EQ(noUsers, hostTesting::messageBoxes().at(0).text);
        }
        expectInOrder(lines(), {"Reading password file", c.logged});
        // The list must exist even when the file is missing or unreadable. The assertion also
        // keeps a null list from reaching the size call.
        ASSERT_NE(nullptr, gSettings.usersList);
        EXPECT_EQ(c.users, qxList_getSize(gSettings.usersList));

        // The hold belongs to the path and not to the case, so it is released before the next one
        // deletes and rewrites the file.
        hostTesting::setFileHeld((server / "Users" / "Quillmarsh.pwl").wstring(), false);
        hostTesting::unloadApplications();
        attachSelf();
    }
}

// Saves cut short by an ended run leave names beside the product's files: the next start-up
// clears them in every folder the product saves into, and touches nothing else.
TEST_F(StartupSequence, TheStartupClearsWhatSavesOfEndedRunsLeftInItsFolders)
{
    // this computer's part of a name beside, as a save of this process claims it
    fs::create_directories(dir / "probe");
    WChar claimed[MAXFILELENGTH];
    // A real claim supplies the computer's part of the name, so the test does not depend on how
    // that part is formed.
    ASSERT_EQ(0, qxFile_getTemporaryBesideW(claimed, (dir / "probe" / "x").wstring().c_str()));
    const std::wstring own = claimed;
    const std::wstring mark = L"x.~qx" + std::to_wstring(getpid()) + L"-0.";
    const size_t at = own.find(mark);
    ASSERT_NE(std::wstring::npos, at);
    // What lies between the mark and the final ".tmp" is kept, the 4 being the length of that
    // ending: a rest of "host.tmp" has 8 characters and gives "host".
    const std::string computer = fs::path(own.substr(at + mark.size(), own.size() - at - mark.size() - 4)).string();
    // The child supplies the number of a process that has certainly ended. _exit leaves at once,
    // without running exit handlers or flushing buffers copied from the test.
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Until it is waited for, an ended child keeps its process number and could still look alive.
    waitpid(child, &status, 0);
    // The parent of this process serves as a run that is still going on, so a name carrying its
    // number must be left alone.
    const std::string ended = std::to_string(child), running = std::to_string(getppid());

    // Two folders below Disciplines show that the clearing reaches each discipline's folder and
    // not just one of them.
    const fs::path folders[] = {settingsFile.parent_path(), server / "Users", dir / "Disciplines" / "Roads",
                                dir / "Disciplines" / "Water"};
    struct Case
    {
        std::string name;
        bool        cleared;
    } cases[] = {
        {"Quillmarsh.xml.~qx" + ended + "-0." + computer + ".tmp", true},
        {"ROADS.dict.~qx" + ended + "-2." + computer + ".tmp", true},
        {"ROADS.dict.~qx" + running + "-0." + computer + ".tmp", false},   // a save still going on
        {"ROADS.dict.~qx" + ended + "-0.elsewhere.tmp", false},              // a shared folder's other computer
        {"ROADS.dict", false},
        {"_QX_001.tmp", false},
    };
    freshRun();
    // The leftovers are written after freshRun(), which deletes the settings folder, and this
    // variable is defined after it because it resets them all.
    define(L"_QUILLMARSH_DISCIPLINES_DIR", (dir / "Disciplines").wstring() + L"/");
    for (const fs::path& folder : folders)
        for (const Case& c : cases)
            writeText(folder / c.name, "left");

    EXPECT_EQ(0, start(false));

    for (const fs::path& folder : folders)
        for (const Case& c : cases)
            EXPECT_EQ(!c.cleared, fs::exists(folder / c.name)) << folder << " " << c.name;
    // This name was claimed by the test's own process, which is still running, in a folder outside
    // the four above.
    EXPECT_TRUE(fs::exists(own));
}

TEST_F(StartupSequence, LoginIsQueuedOnlyForAStandardAndDisciplineThatExist)
{
    constexpr UInt64 kStandardEmpty = 0x0325060000000000ULL;
    constexpr UInt64 kAutoLogin = 0x0314090000000000ULL;
    const fs::path roads = server / "Standards" / "Roads";
    struct Case
    {
        const char*                                        name;
        bool                                               graphical;
        // The batch case also covers quoting: from "\"Roads\" ignored" the part in quotes is taken
        // and the rest dropped, so the standard becomes Roads.
        std::vector<std::pair<const wchar_t*, const wchar_t*>> variables;
        bool                                               drainageExists;
        // With both auto-login variables at 0, the batch case still expects the login to be queued
        // while the graphical case expects nothing.
        std::vector<UInt64>                                queued;   // of the two
        // Filled as soon as a lock names a standard, whether or not its folder exists: the missing
        // Rail is expected here too. Without an accepted name it is "(Unnamed)".
        const char*                                        standard;
        std::vector<std::string>                           logged;
    } cases[] = {
        {"no standard at all", true, {}, false, {kStandardEmpty}, "(Unnamed)",
         {"No standards were found in the path: '"}},
        {"a batch run logs in from the locks, auto-login off", false,
         {{L"QUILLMARSH_LOCK_STANDARD_NAME", L"\"Roads\" ignored"}, {L"QUILLMARSH_LOCK_DISCIPLINE_NAME", L"Drainage"},
          {L"_QUILLMARSH_AUTOLOGIN_USERDEFINED", L"0"}, {L"_QUILLMARSH_AUTOLOGIN_DEFAULTVALUE", L"0"}},
         true, {kAutoLogin}, "Roads",
         {"Found 1 Standards defined in '", "Standard 'Roads' locked by configuration. Discipline path is now: '*Roads\\Disciplines\\'",
          "Discipline 'Drainage' locked by configuration.", "Standard 'Roads' has been located",
          "Discipline 'Drainage' has been located, queueing auto-login"}},
        {"graphical with auto-login off waits for the user", true,
         {{L"QUILLMARSH_LOCK_STANDARD_NAME", L"Roads"}, {L"_QUILLMARSH_AUTOLOGIN_USERDEFINED", L"0"},
          {L"_QUILLMARSH_AUTOLOGIN_DEFAULTVALUE", L"0"}},
         true, {}, "(Unnamed)", {"User-defined Auto-login has been disabled. The default autologin value is locked to False."}},
        {"a locked discipline that is missing", true,
         {{L"QUILLMARSH_LOCK_STANDARD_NAME", L"Roads"}, {L"QUILLMARSH_LOCK_DISCIPLINE_NAME", L"Drainage"},
          {L"_QUILLMARSH_AUTOLOGIN_USERDEFINED", L"0"}, {L"_QUILLMARSH_AUTOLOGIN_DEFAULTVALUE", L"1"}},
         false, {}, "Roads",
         {"Standard 'Roads' has been located", "Discipline 'Drainage' could not be located, disabling auto-login."}},
        {"a locked standard that is missing", false, {{L"QUILLMARSH_LOCK_STANDARD_NAME", L"Rail"}}, true, {}, "Rail",
         {"Standard 'Rail' locked by configuration.*", "Discipline is user-definable.",
          "Standard 'Rail' could not be located, disabling auto-login."}},
    };
    // One write serves all the cases, since the loop removes only the Standards folder from the
    // server. With a user present, none of them takes the path for a missing users file.
    writeUsers({usersfile::lineOf(usersfile::Row{"ann", "Ann Lee"})});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshRun();
        fs::remove_all(server / "Standards");
        // The case is recognised by its name, so renaming it in the table would give it a
        // standard. In the other cases Roads exists, which leaves Rail missing without leaving the
        // server empty.
        if (std::string(c.name) != "no standard at all")
            fs::create_directories(c.drainageExists ? roads / "Disciplines" / "Drainage" : roads / "Disciplines");
        for (const auto& [name, value] : c.variables)
            define(name, value);
        hostTesting::clearEvents();

        ASSERT_EQ(0, start(c.graphical));

        std::vector<UInt64> queued;
        // Other commands are queued as well. Only these two are kept, so an empty expectation
        // means that neither of them was queued.
        for (UInt64 number : queuedCommands())
            if (number == kStandardEmpty || number == kAutoLogin)
                queued.push_back(number);
        EXPECT_EQ(c.queued, queued);
        EXPECT_STREQ(c.standard, gSettings.login.cStandardA);
        expectInOrder(lines(), c.logged);

        hostTesting::unloadApplications();
        attachSelf();
    }
}

// Another version of the product already loaded: which of the two stays.
class OtherCopy : public StartupSequence
{
protected:
    void SetUp() override
    {
        StartupSequence::SetUp();
        // TheUserKeepsOneOfTheTwoVersions calls the check directly and not through MdlMain, so the
        // mode and the product name are set here by hand.
        gSettings.graphicsMode = true;
        wcscpy(gSettings.productName, L"Quillmarsh");
    }

    // the product's radio box answered: radio 0 keeps this version, 1 the other one
    static void answerBox(int button, int radio, bool doNotShow)
    {
        // The step runs when the box opens, after this function has returned, so the lambda copies
        // its arguments. It must be pushed before the check that opens the box.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [=](MSDialog*) {
            // The radio items are addressed by adding to the first one's id, so the two ids have
            // to be consecutive. The button is pressed last, once both items are set.
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + radio, L"1");
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1,
                                      doNotShow ? L"1" : L"0");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, button);
        });
    }
};

TEST_F(OtherCopy, TheUserKeepsOneOfTheTwoVersions)
{
    const fs::path hostDir = dir / "host";
    const fs::path startupFile = hostDir / "config" / "appl" / "Quillmarsh Startup.cfg";
    const fs::path otherFile = hostDir / "config" / "appl" / "Kestrand Startup.cfg";
    struct Case
    {
        const char*               name;
        std::vector<std::wstring> loaded;
        bool                      graphical;
        std::function<void()>     answer;
        int                       result;
        // At most one unload is expected: the other version's when this one stays, or "Quillmarsh"
        // when this one gives way.
        std::wstring              unloaded;      // the task whose unload is queued, or empty
        bool                      quietSent;     // "QUIET" to the other version
        bool                      startupFileGone;
    } cases[] = {
        {"none loaded", {}, true, [] {}, 0, L"", false, false},
        {"non-graphical: the other one goes without a question", {L"Kestrand_PE"}, false, [] {}, 0, L"Kestrand_PE",
         false, false},
        {"cancel: this one goes", {L"Kestrand_PE"}, true, [] { answerBox(QXLIB_ITEMID_MsgBoxCancel, 0, false); },
         QX_ERROR, L"Quillmarsh", false, false},
        {"keep this one", {L"Kestrand_PE"}, true, [] { answerBox(QXLIB_ITEMID_MsgBoxOK, 0, false); }, 0,
         L"Kestrand_PE", false, false},
        {"keep this one, and never ask again", {L"Kestrand_PE"}, true,
         [] { answerBox(QXLIB_ITEMID_MsgBoxOK, 0, true); }, 0, L"Kestrand_PE", true, false},
        {"keep the other one, and never ask again", {L"Kestrand_PE"}, true,
         [] { answerBox(QXLIB_ITEMID_MsgBoxOK, 1, true); }, QX_ERROR, L"Quillmarsh", false, true},
        {"keep the other one", {L"Kestrand_PE"}, true, [] { answerBox(QXLIB_ITEMID_MsgBoxOK, 1, false); }, QX_ERROR,
         L"Quillmarsh", false, false},
        {"several loaded: the last found is the one", {L"Kestrand", L"Kestrand_CE"}, false, [] {}, 0, L"Kestrand",
         false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, because an earlier one may have removed the
        // product's own.
        writeText(startupFile, "# starts the product\n");
        writeText(otherFile, "# starts the other product\n");
        define(L"MSDIR", hostDir.wstring() + L"/");
        // The others are attached before the product, as versions that were already loaded when it
        // starts.
        hostTesting::unloadApplications();
        std::vector<MdlDescP> others;
        for (const std::wstring& task : c.loaded)
            others.push_back(hostTesting::attachApplication(task, nullptr));
        attachSelf();
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());   // the box's hooks, as the start-up publishes them
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearKeyins();
        // Replaces the graphical mode set in SetUp; a non-graphical check must decide without
        // opening a box.
        gSettings.graphicsMode = c.graphical;
        c.answer();

        EXPECT_EQ(c.result, mainStartup_checkOtherCopyLoaded());

        std::vector<std::wstring> unloads, quiet;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == CMD_MDL_UNLOAD)
                unloads.push_back(e.detail);
            else if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == kQuietAutostart)
                quiet.push_back(e.detail + L" " + e.text);
        // Whole lists are compared, so an unload sent to a second task or sent twice would fail as
        // well.
        EXPECT_EQ(c.unloaded.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.unloaded}, unloads);
        // "Never ask again" works differently in the two directions: keeping this version sends
        // QUIET to the other one, while keeping the other removes this product's start-up file.
        EXPECT_EQ(c.quietSent ? std::vector<std::wstring>{L"Kestrand_PE QUIET"} : std::vector<std::wstring>{}, quiet);
        EXPECT_EQ(c.startupFileGone, !fs::exists(startupFile));
        EXPECT_TRUE(fs::exists(otherFile));   // only the product's own start-up file is ever removed
    }
}

TEST_F(OtherCopy, AStartupThatGivesWayRegistersNoCallbacks)
{
    // SetUp has already attached the product. It is unloaded so that the other version can be
    // attached first.
    hostTesting::unloadApplications();
    hostTesting::attachApplication(L"Kestrand_PE", nullptr);
    attachSelf();
    answerBox(QXLIB_ITEMID_MsgBoxCancel, 0, false);

    // Giving way is not a failed load: the check returns QX_ERROR for this answer, but MdlMain
    // returns 0 and the log still ends with the completion line.
    EXPECT_EQ(0, start(true));

    std::vector<std::string> log = lines();
    for (const std::string& line : log)
        EXPECT_EQ(std::string::npos, line.find("Setting function hooks"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("Completed load sequence for Quillmarsh v8.0.1.69", log.back());
    // its queued unload finds no unload callback, so nothing is saved
    hostTesting::runQueue();
    EXPECT_FALSE(fs::exists(settingsFile));
}

// The runner as a child process, with the folders in its environment.
struct RunResult
{
    // Stays at -1 when the runner could not be started or was ended by a signal, which keeps it
    // apart from every normal exit status.
    int         status = -1;
    std::string out, err;
};

RunResult runQmhost(const fs::path& work, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    // The strings are all in place before their addresses are taken, as a growing vector could
    // move them. They must also outlive the spawn call.
    std::vector<std::string> argStore{QM_RUNNER_PATH};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore(env);
    // The product's variables inherited from the test's own environment are left out, so a folder
    // missing from env is really missing for the runner.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUILLMARSH_", 0) != 0)
            envStore.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Output goes to files and not to pipes, so the runner cannot block on a full pipe while this
    // process waits for it.
    const std::string outPath = (work / "runner.out").string(), errPath = (work / "runner.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating matters because a test may run the runner twice in one folder, and the second
    // result must not contain text of the first.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunResult r;
    pid_t pid = 0;
    // posix_spawn returns 0 or an error number and does not search PATH, so the runner's path has
    // to be usable as it stands.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // The exit code has a meaning only after a normal exit, hence the check before it is
        // taken.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after waitpid, when the runner has finished writing both files.
    r.out = fileText(outPath);
    r.err = fileText(errPath);
    return r;
}

TEST_F(StartupSequence, RunnerStartsTheAddinNonGraphicallyAndFailsOnWhatItCouldNotDo)
{
    // "-il" names the log of what follows the start-up; the start-up's own section is already open
    const std::string log = (dir / "Log Files" / "run.log").string();
    // The client folder must stay first: the second run leaves it out by starting one entry later.
    const std::vector<std::string> folders = {
        "QUILLMARSH_CLIENT_DIR=" + (dir / "client").string() + "/",
        "QUILLMARSH_SERVER_DIR=" + server.string() + "/",
        "QUILLMARSH_CLIENT_BIN_PATH=" + (dir / "bin").string() + "/",
        "QUILLMARSH_LOG_FILE_DIR=" + (dir / "Log Files").string(),
    };
    const std::string drawing = hostTesting::toUtf8(drawingPath);

    // the start-up completes; the batch run without its auto-login has nothing to run and says so
    RunResult ok = runQmhost(dir, {"MS_INITAPPS", "-il", log, drawing}, folders);
    // A start-up that completes does not make the run succeed: an error logged by the add-in turns
    // into exit status 1 and is repeated on the error output.
    EXPECT_EQ(1, ok.status) << ok.out << ok.err;
    EXPECT_NE(std::string::npos, ok.err.find("the add-in logged: ERROR: Auto-Login must be activated")) << ok.err;
    // The child wrote this log into the fixture's folder. It is read before the second run starts,
    // so it holds the first run alone.
    std::vector<std::string> logged = lines();
    expectInOrder(logged, {"Resource open", "Default settings applied", "Update check complete, returned 0",
                           "Starting Quillmarsh in non-graphical mode", "No users defined yet",
                           "Completed load sequence for Quillmarsh v8.0.1.69"});

    // without a client folder the batch run cannot be configured, and says why
    RunResult declined = runQmhost(dir, {"MS_INITAPPS", "-il", log, drawing},
                                   std::vector<std::string>(folders.begin() + 1, folders.end()));
    // Only a status other than zero is required here; the reason is checked through the text on
    // the error output.
    EXPECT_NE(0, declined.status) << declined.out;
    EXPECT_NE(std::string::npos,
              declined.err.find("Error checking for client install, unloading.... Not defined: QUILLMARSH_CLIENT_DIR."))
        << declined.err;
}

} // namespace
