// The shell's load arguments, its small utilities, its published tables and the unload.
#include <cstring>
#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "comLog.h"
#include "disciplinesUpdate.h"
#include "draftChooseCell.h"
#include "draftCmd.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "host/testingDlg.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdlCExpr.h"
#include "mdlResource.h"
#include "mainStartup.h"
#include "mainUtility.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxDB.h"
#include "qxMSWChar.h"
#include "settingsXml.h"
#include "watermark.h"
#include "winThread.h"
#include "common/tempFolder.h"

namespace {

namespace fs = std::filesystem;

/* the drafting dialogs' slot variable that the record's access strings name */
Int32 iDialogNum = 0;

// Reads in binary so that line ends are compared as written. A file that can't be opened gives an
// empty string, so a check that some text is absent from a log also holds when no log was written.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the marker text for an undefined variable, which keeps it apart from one defined as
// empty. In that case the level isn't written, so callers preset it.
std::wstring cfgVar(const wchar_t* name, int* level = nullptr)
{
    WString value;
    if (mdlSystem_getCfgVar(&value, name) != SUCCESS)
        return L"<undefined>";
    if (level)
        mdlSystem_getCfgVarLevel(level, name);
    return value.c_str();
}

// Gives each test its own folder and a reset host, because the settings record, the configuration
// variables and the host's event lists are global and outlive a single test.
class Startup : public ::testing::Test
{
protected:
    qmtest::TempFolder temp{"startup"};
    // Members are initialised in the order of declaration, so temp has to stay above dir.
    fs::path           dir = temp.path();

    void SetUp() override
    {
        hostTesting::resetCfgVars();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        // the record published as the start-up publishes it, so the unload can write it
        hostTesting::attachApplication(L"STARTUPTEST", &mdlAppResources);
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
        ASSERT_EQ(SUCCESS, mdlDialog_publishBasicVariable(set, CEXPR_TYPE_INT, "iDialogNum", &iDialogNum));
        // Sends the logs into the test's own folder; generalLog reads General.log from the same
        // place, so the two paths must change together.
        define(L"QUILLMARSH_LOG_FILE_DIR", (dir / "Log Files").wstring());
        // The settings record is global, so the log part is put back to its default value; a file
        // pointer left by an earlier test would otherwise still be there.
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
    }

    void TearDown() override
    {
        // Repeats as long as the call reports 0, so that several logs left open by a test that
        // stopped early are all ended.
        while (comLog_endLog(TEXT("left open"), 0) == 0)
        {
        }
        mdlSystem_closeDesignFile();
        // The handler set by the critical error test holds a reference to a local vector of that
        // test, so it must not stay installed once the test has returned.
        hostTesting::setExitHandler(nullptr);
        hostTesting::raiseAbort(false);
        hostTesting::unloadApplications();
        hostTesting::resetCfgVars();
    }

    static void define(const wchar_t* name, const std::wstring& value)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on
        // without the variable.
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), 6));
    }

    std::string generalLog() const { return slurp(dir / "Log Files" / "General.log"); }

    // a design file of one empty model
    std::wstring drawing(const std::string& name)
    {
        std::wstring path = (dir / name).wstring();
        DgnFileP file = nullptr;
        // EXPECT is used because ASSERT needs a function returning void. The path is returned even
        // if the creation failed, with the failure already recorded.
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.c_str(), true));
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_save(file));
        mdlDgnFileObj_free(&file);
        return path;
    }

    // Gives an empty string when no design file is open, which is how the callers' tables express
    // that nothing was opened.
    static std::wstring activeFile()
    {
        DgnFileP file = mdlDgnFileObj_getMasterFile();
        MSWChar name[MAXFILELENGTH] = L"";
        if (file)
            mdlDgnFileObj_getFileName(name, MAXFILELENGTH, file);
        return name;
    }

    static void parse(std::vector<std::wstring> args)
    {
        std::vector<const MSWChar*> argv{L"/apps/Quillmarsh.so"};
        // The loop takes references, so the pointers lead into args itself, which lives until the
        // call below has finished. A loop over copies would leave them dangling.
        for (const std::wstring& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        // The count leaves out the closing null pointer: with one argument the vector holds three
        // entries and the count passed is 2.
        ASSERT_EQ(0, mainStartup_parseCommandLine(int(argv.size()) - 1, argv.data()));
    }
};

TEST_F(Startup, RunKindAndCertificationComeFromArgumentsAfterTheLoadContext)
{
    struct Case
    {
        // The first entry is the load context and the later ones are the real arguments. The
        // context is matched by case, since the lower-case ms_initapps row stays graphical, while
        // the certify switch is accepted in upper case too.
        std::vector<std::wstring> args;
        bool                      graphical;
        Int32                     certify;   // before: 5
    } cases[] = {
        {{L"MS_INITAPPS"}, true, 5},                      // the load context alone changes nothing
        {{L"MS_INITAPPS", L"-ijx.repjob"}, false, 0},
        {{L"ms_initapps", L"-ijx.repjob"}, true, 0},
        {{L"MS_DGNAPPS", L"-icertifyZ"}, true, 1},
        {{L"MS_INITAPPS", L"-ICERTIFY"}, false, 1},
        {{L"MS_INITAPPS", L"-icert"}, false, 0},          // too short: a file name, and none exists
    };
    for (const Case& c : cases)
    {
        // 5 is neither of the values the parser sets, so a result of 5 proves that the field was
        // left alone, while 0 proves that it was reset.
        gSettings.dialog.report.iCertify = 5;
        parse(c.args);
        std::string shown = hostTesting::toUtf8(c.args.back());
        EXPECT_EQ(c.graphical, gSettings.graphicsMode) << shown;
        // The two fields say the same thing in opposite senses and have to change together.
        EXPECT_EQ(c.graphical ? 0 : 1, gSettings.iNonGraphical) << shown;
        EXPECT_EQ(c.certify, gSettings.dialog.report.iCertify) << shown;
    }
}

TEST_F(Startup, JobAndLogArgumentsInAnyCase)
{
    // Only the switch letters ignore case. The rest of the argument is kept as typed, so
    // -IJx.repjob gives x.repjob and -iLlogs/a.log gives logs/a.log.
    parse({L"MS_INITAPPS", L"-IJx.repjob", L"-iLlogs/a.log"});
    EXPECT_STREQ(L"x.repjob", mainStartup_getStartupJob());
    // Preset to 0, so the 6 expected below can only come from the variable that the parser
    // defined.
    int level = 0;
    EXPECT_EQ(L"logs/a.log", cfgVar(L"QUILLMARSH_LOG_FILE", &level));
    EXPECT_EQ(6, level);

    parse({L"MS_INITAPPS", L"-icertify"});   // each load starts without a job
    EXPECT_STREQ(L"", mainStartup_getStartupJob());
}

TEST_F(Startup, NamedDesignFileIsOpenedButNeverTheHostProgram)
{
    const std::wstring plain = drawing("site.dgn");
    // This is a valid design file, made the same way as site.dgn, so only its name can be the
    // reason for not opening it.
    const std::wstring host = drawing("MicroStation.exe");
    std::ofstream(dir / "notes.txt") << "not a drawing\n";

    struct Case
    {
        std::wstring argument;
        std::wstring opened;   // empty: nothing is open
    } cases[] = {
        {plain, plain},
        {host, L""},
        {(dir / "notes.txt").wstring(), L""},
        {(dir / "missing.dgn").wstring(), L""},
    };
    for (const Case& c : cases)
    {
        // Closes the file of the row before; without this a refused argument would still find the
        // earlier drawing active.
        mdlSystem_closeDesignFile();
        parse({L"MS_DGNAPPS", c.argument});
        EXPECT_EQ(c.opened, activeFile()) << hostTesting::toUtf8(c.argument);
    }
}

TEST_F(Startup, UserAbortAsksOnlyWhenTold)
{
    struct Case
    {
        const char* name;
        bool        raised, ask;
        // The answer handed to the scripted message box: 6 stands for Yes and 7 for No, as the row
        // names show.
        int         answer;   // 0: none scripted
        bool        aborts;
        size_t      boxes;
    } cases[] = {
        {"no request", false, true, 0, false, 0},
        {"ask off", true, false, 0, true, 0},
        {"yes", true, true, 6, true, 1},
        {"no", true, true, 7, false, 1},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        hostTesting::raiseAbort(c.raised);
        // An answer is queued only for rows that expect a box, so none is left over for a later
        // row.
        if (c.answer)
            hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(c.aborts, mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), c.ask)) << c.name;
        // ASSERT, because the lines below index the first box and must not run on an empty list.
        ASSERT_EQ(c.boxes, hostTesting::messageBoxes().size()) << c.name;
        if (c.boxes)
        {
            EXPECT_EQ(-121, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(2, hostTesting::messageBoxes()[0].icon);
            EXPECT_EQ(L"Abort Scanning Design file ?", hostTesting::messageBoxes()[0].text);
        }
    }
    // after a "No" the next request is still seen
    hostTesting::raiseAbort(true);
    // With asking switched off, a raised request is enough for true and no answer needs to be
    // scripted.
    EXPECT_TRUE(mainUtility_handleUserAbort(TEXT("again"), false));
}

TEST_F(Startup, CriticalErrorReportsAndEndsTheProcessWithOne)
{
    std::vector<int> exits;
    // Records the status in place of ending the process, so the test carries on after each
    // critical error and can count the stops.
    hostTesting::setExitHandler([&](int status) { exits.push_back(status); });
    gSettings.graphicsMode = true;
    // Set together with graphicsMode so that the run counts as graphical in both fields; the
    // report is then expected in a message box.
    gSettings.iNonGraphical = 0;
    mainUtility_criticalError(TEXT("Out of memory"));
    ASSERT_EQ(std::vector<int>{1}, exits);
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes().back().text.find(L"Out of memory"));

    hostTesting::clearMessageBoxes();
    mainUtility_criticalError(nullptr);   // nothing to report, the stop all the same
    // The extra parentheses are needed: the preprocessor would take the comma inside the braces as
    // a separator between macro arguments.
    EXPECT_EQ((std::vector<int>{1, 1}), exits);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(Startup, SettingsResourceFileStatuses)
{
    WChar path[256];
    // Three results are told apart here: QX_ERROR when no folder can be had, 1 when the folder
    // exists but the file doesn't, and 0 when both are there.
    EXPECT_EQ(QX_ERROR, main_locateSettingsRscFile(path));   // no client folder

    define(L"QUILLMARSH_CLIENT_DIR", (dir / "client").wstring());
    define(L"QUILLMARSH_CURRENT_PLATFORM", L"x64");
    fs::path expected = dir / "client" / "Settings Files" / "x64" / "Quillmarsh.rsc";
    EXPECT_EQ(1, main_locateSettingsRscFile(path));   // the folder is made, the file is missing
    // Normalised before comparing, so doubled separators or dot parts in the returned path don't
    // matter.
    EXPECT_EQ(expected, fs::path(path).lexically_normal());
    EXPECT_TRUE(fs::is_directory(expected.parent_path()));

    // An empty file is enough for status 0, so the function checks that the file exists and not
    // what it holds.
    std::ofstream(expected) << "";
    EXPECT_EQ(0, main_locateSettingsRscFile(path));

    // a settings folder below a file cannot be made
    std::ofstream(dir / "plain") << "";
    // The client folder set above is still usable, so the error shows that QUILLMARSH_SETTINGS_DIR
    // takes precedence over the default folder.
    define(L"QUILLMARSH_SETTINGS_DIR", (dir / "plain" / "sub").wstring());
    EXPECT_EQ(QX_ERROR, main_locateSettingsRscFile(path));
}

// The default folder takes the platform's name whole (a name over 61 characters was cut,
// its copy one past a buffer) or is refused when the folder would pass 255 characters.
TEST_F(Startup, ASettingsResourceFolderIsWholeOrRefused)
{
    define(L"QUILLMARSH_CLIENT_DIR", (dir / "client").wstring());
    // The length counts the variable's name unexpanded: the pattern has 41 characters, which
    // leaves 214 for the platform. The row with 100 fits, while 214, which reaches 255 exactly,
    // and 215 are both expected to be refused.
    const size_t room = 255 - std::wcslen(L"$(QUILLMARSH_CLIENT_DIR)/Settings Files//");
    struct Case
    {
        size_t platform;
        int    status;
    } cases[] = {{100, 1}, {room, QX_ERROR}, {room + 1, QX_ERROR}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.platform);
        // Removes what the row before created, so the last check of the loop tells whether this
        // call made the folder.
        fs::remove_all(dir / "client");
        const std::wstring platform(c.platform, L'p');
        define(L"QUILLMARSH_CURRENT_PLATFORM", platform);
        // Starts as a non-empty text, so the empty path expected after a refusal must have been
        // written by the call.
        WChar path[256] = L"x";
        EXPECT_EQ(c.status, main_locateSettingsRscFile(path));
        const fs::path whole = dir / "client" / "Settings Files" / platform / "Quillmarsh.rsc";
        EXPECT_EQ(c.status == 1 ? whole.wstring() : std::wstring(), fs::path(path).lexically_normal().wstring());
        EXPECT_EQ(c.status == 1, fs::exists(dir / "client")) << "a refused folder is not made";
    }
}

TEST_F(Startup, PublishedCommandRunsAndASecondPublicationIsWarned)
{
    define(L"_QUILLMARSH_LOG_FILE_DEBUGLEVEL", L"0");
    // The log must be open before the commands are published, because the warning about the second
    // publication is looked up in it.
    comLog_beginLog(TEXT("Startup"), 0);
    ASSERT_EQ(SUCCESS, mainUtility_publishCommands());
    EXPECT_NE(SUCCESS, mainUtility_publishCommands());
    comLog_endLog(TEXT("Startup"), 0);
    EXPECT_NE(std::string::npos, generalLog().find("2) WARNING: Command table could not be published."));

    // the queued unblock at the end of the start-up lets the callbacks start watermark work again
    mainHooks_setBlockUpdateWatermarksFromHooks(true);
    ASSERT_EQ(SUCCESS, mdlDialog_cmdNumberQueue(true, 0x031E0D0000000000ULL, nullptr, nullptr));
    // Runs the command queued above; the block is checked only after this.
    hostTesting::runQueue();
    EXPECT_FALSE(mainHooks_checkBlockUpdateWatermarksFromHooks());
}

TEST_F(Startup, UnloadUndoesTheLoadInOrderAndSavesTheSettings)
{
    define(L"QUILLMARSH_CLIENT_DIR", (dir / "client").wstring());
    define(L"QUILLMARSH_DRAWING_SCALE", L"1:500");
    mainStartup_setDefaults(nullptr, nullptr);
    gSettings.dialog.feature.pStringList = mdlStringList_create(2, 1);
    // Six bytes hold the five characters copied next and the terminator. The memory comes from the
    // host's allocator because the unload takes it over and clears the pointer.
    gSettings.dialog.chooseText.cPreviousUserEntriesP = static_cast<char*>(dlmSystem_mdlMalloc(6));
    std::strcpy(gSettings.dialog.chooseText.cPreviousUserEntriesP, "a\nb\nc");
    fs::path messages = dir / "Error Messages.log";
    gSettings.log.pMessageLog = std::fopen(messages.c_str(), "a+");
    // The line may still sit in the stream's buffer. Finding it in the file after the unload shows
    // that the log was closed properly and not just forgotten.
    std::fputs("pending line\n", gSettings.log.pMessageLog);
    tcb->flags |= TCB_FLAGS_NOPROMPT | TCB_FLAGS_NOMESSAGE;
    // run-time state outside the record: a transient watermark, a preview image, street lights
    watermark_transient = hostTesting::makeTransient();
    // The real count is kept aside and put back after the image check, since index 0 needs a list
    // of at least one cell both when the image is set and when it is read.
    Int32 listed = gSettings.dialog.draft.chooseCell.iNumCells;
    gSettings.dialog.draft.chooseCell.iNumCells = 1;
    Point2d pixels{2, 2};
    // Two by two pixels at three bytes each make the 12 bytes. The unload is expected to drop the
    // image along with the list's other run-time state.
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_setImage(0, static_cast<UInt8*>(dlmSystem_mdlCalloc(12, 1)), &pixels));
    ZRT_DECSL_Defs* streetLights = draftCmd_getURDSLDec();
    streetLights->pPBL = static_cast<ZRT_DECSL_PBL*>(dlmSystem_mdlCalloc(1, sizeof(ZRT_DECSL_PBL)));
    streetLights->iNumPBL = 1;
    // Drops the events caused by the preparation, so the exact list compared at the end holds
    // those of the unload alone.
    hostTesting::clearEvents();

    EXPECT_FALSE(mainHooks_unload(0));

    EXPECT_EQ(0u, tcb->flags & (TCB_FLAGS_NOPROMPT | TCB_FLAGS_NOMESSAGE));
    EXPECT_EQ(nullptr, gSettings.dialog.feature.pStringList);
    EXPECT_EQ(nullptr, gSettings.dialog.chooseText.cPreviousUserEntriesP);
    EXPECT_EQ(nullptr, watermark_transient);
    EXPECT_EQ(nullptr, draftChooseCell_getImage(0));
    EXPECT_EQ(nullptr, streetLights->pPBL);
    EXPECT_EQ(0, streetLights->iNumPBL);
    gSettings.dialog.draft.chooseCell.iNumCells = listed;
    EXPECT_EQ(nullptr, gSettings.colourPalette);
    EXPECT_EQ(nullptr, gSettings.log.pMessageLog);
    // The whole content is compared, so the unload must add nothing of its own to this log.
    EXPECT_EQ("pending line\n", slurp(messages));
    EXPECT_EQ(L"<undefined>", cfgVar(L"QUILLMARSH_DRAWING_SCALE"));
    MSWChar settings[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(settings));
    EXPECT_TRUE(fs::exists(settings));

    // every step of the unload is provided now: none logs itself as missing
    std::string log = generalLog();
    EXPECT_EQ(std::string::npos, log.find("not available in this version")) << log;
    // then the host gets its default command back and lays out its windows
    std::vector<std::string> hostSide;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        hostSide.push_back(hostTesting::describe(e));
    // Compares contents and order: the default command comes first, then the window layout, and
    // any further host event fails the test.
    EXPECT_EQ((std::vector<std::string>{"host key-in \"choose element\"", "application area organised"}), hostSide);
}

TEST_F(Startup, UnloadClosesADatabaseAJobAttachedWithoutALogin)
{
    // a report job attaches its database on the one connection without logging in to it
    std::ofstream(dir / "Jobs.dsn") << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (dir / "jobs.db").string() << "\n";
    const std::wstring search = L"\"" + dir.wstring() + L"/*.dsn\"";
    ASSERT_EQ(0, qxDB_attachDatabase(L"Jobs", search.c_str()));
    ASSERT_TRUE(qxDB_isConnected());
    // The flag says no while a connection is open, so an unload that trusted the flag would leave
    // the database connected.
    gSettings.login.bDatabaseConnected = false;

    EXPECT_FALSE(mainHooks_unload(0));
    // closed with the add-in, not by the library's teardown at process exit
    EXPECT_FALSE(qxDB_isConnected());
}

// Keeps the thread alive until the test fulfils the promise. It gets a pointer to the test's local
// future, so the test must wait for the thread before it returns.
DWORD waitForRelease(void* release)
{
    static_cast<std::shared_future<void>*>(release)->wait();
    return 0;
}

TEST_F(Startup, UnloadWaitsForAHangingUpdateWorkerOnlyUpToTheBound)
{
    std::promise<void>       release;
    std::shared_future<void> released = release.get_future().share();
    HANDLE worker = CreateThread(nullptr, 0, waitForRelease, &released, 0, nullptr);
    ASSERT_NE(nullptr, worker);
    disciplines_updateDownload.worker = worker;
    disciplines_updateDownload.done = false;
    // Puts the host's clock at a known 0, so that the time spent waiting can be read off as an
    // exact number of ticks.
    hostTesting::setTicks(0);

    EXPECT_FALSE(mainHooks_unload(0));
    // The clock runs at 60 ticks a second, so the bound of 30 seconds is 1800 ticks. The unload
    // still returns normally and leaves a line in the log.
    EXPECT_EQ(30u * 60, mdlSystem_getTicks());
    EXPECT_NE(std::string::npos, generalLog().find("Discipline update still running after 30 seconds"));

    // a finished download is not waited for
    disciplines_updateDownload.done = true;
    EXPECT_FALSE(mainHooks_unload(0));
    EXPECT_EQ(30u * 60, mdlSystem_getTicks());

    release.set_value();
    // The order matters: release the thread, wait for it, then close the handle and clear the
    // global, so that no later unload finds a dead handle.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, INFINITE));
    CloseHandle(worker);
    disciplines_updateDownload.worker = nullptr;
    hostTesting::useRealClock();
}

} // namespace
