// The add-in as the host loads it: in process through the host's loader, and through the runner.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <dlfcn.h>
#include <string>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdlModelRef.h"
#include "mdlParse.h"
#include "src/MicroStation/Shell/mainSettings.h"
#include "common/commandOutput.h"
#include "common/tempFolder.h"

namespace {

// A client tied to a server installation, as the start-up requires of a batch run; kept in
// the environment so that the runner's child process finds it too.
class InstalledClient
{
public:
    // The member folder already exists when this body runs. The directories and the configuration
    // file come first, then the variables that name them, so no variable points at a folder that
    // was not made.
    InstalledClient()
    {
        namespace fs = std::filesystem;
        // Making server/Config creates server on the way, and the stream below needs that
        // directory because it does not create one.
        for (const char* sub : {"client", "server/Config", "bin", "Log Files"})
            fs::create_directories(folder.path() / sub);
        std::ofstream(folder.path() / "server/Config/Global Configuration.cfg") << "# the administrator's settings\n";
        set("QUILLMARSH_CLIENT_DIR", "client/");
        set("QUILLMARSH_SERVER_DIR", "server/");
        set("QUILLMARSH_CLIENT_BIN_PATH", "bin/");
        set("QUILLMARSH_LOG_FILE_DIR", "Log Files");
    }
    // This body runs before the folder member is destroyed, so the variables are gone before the
    // path they hold loses its owner.
    ~InstalledClient()
    {
        for (const char* name : {"QUILLMARSH_CLIENT_DIR", "QUILLMARSH_SERVER_DIR", "QUILLMARSH_CLIENT_BIN_PATH",
                                 "QUILLMARSH_LOG_FILE_DIR"})
            unsetenv(name);
    }

private:
    qmtest::TempFolder folder{"client"};

    // The relative part is kept as written, so "client/" yields a value ending in a slash and "Log
    // Files" one without. The final 1 replaces a value already in the environment.
    void set(const char* name, const char* sub) { setenv(name, (folder.path().string() + "/" + sub).c_str(), 1); }
};

// Reads the settings out of the loaded library itself. The pointer is good only while the host
// keeps the add-in loaded, so use it before unloadApplications().
const DICTIONARY_SETTINGS* settingsOfAddin()
{
    // RTLD_NOLOAD yields a handle only if the library is already resident, so this lookup can
    // never load the add-in by itself and hide a failed load.
    void* handle = dlopen(QM_ADDIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto* s = static_cast<const DICTIONARY_SETTINGS*>(dlsym(handle, "gSettings"));
    // Gives back the reference that dlopen added; otherwise the later unload would leave the
    // library, and its old settings, in memory.
    dlclose(handle);
    return s;
}

TEST(AddinLoad, MdlMainGetsTheApplicationPathFirstAndReadsTheRunKind)
{
    InstalledClient client;
    // Only the exact upper-case word counts as non-graphical: "ms_initapps" must give
    // iNonGraphical 0 and graphicsMode 1.
    struct Case { const wchar_t* first; bool nonGraphical; } cases[] = {
        {L"MS_INITAPPS", true}, {L"ms_initapps", false}, {L"MS_DGNAPPS", false},
    };
    for (const Case& c : cases)
    {
        hostTesting::LoadResult r = hostTesting::loadApplication(QM_ADDIN_PATH, {c.first, L"-ijjob.repjob"});
        ASSERT_EQ(SUCCESS, r.status) << r.error;
        EXPECT_EQ(0, r.mainResult);
        const DICTIONARY_SETTINGS* s = settingsOfAddin();
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(hostTesting::fromUtf8(QM_ADDIN_PATH), std::wstring(s->appPath));
        EXPECT_EQ(c.nonGraphical ? 1 : 0, s->iNonGraphical) << hostTesting::toUtf8(c.first);
        EXPECT_EQ(c.nonGraphical ? 0 : 1, s->graphicsMode) << hostTesting::toUtf8(c.first);
        std::wstring dir = s->appDir;
        EXPECT_EQ(L'/', dir.back());
        // A position of 0 means the directory is a leading part of the path, as /a/b/ is of
        // /a/b/x.so.
        EXPECT_EQ(0u, hostTesting::fromUtf8(QM_ADDIN_PATH).find(dir));
        hostTesting::unloadApplications();   // each load is a start of its own
    }
}

TEST(AddinLoad, DesignFileArgumentIsOpenedByTheAddin)
{
    InstalledClient client;
    qmtest::TempFolder temp;
    const std::wstring path = (temp.path() / "site.dgn").wstring();
    DgnFileP file = nullptr;
    // The design is created, saved and freed first, so that the add-in finds a file on disk that
    // this test no longer holds.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.c_str(), true));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    mdlDgnFileObj_free(&file);

    hostTesting::LoadResult r = hostTesting::loadApplication(QM_ADDIN_PATH, {L"MS_INITAPPS", path});
    ASSERT_EQ(SUCCESS, r.status) << r.error;
    MSWChar opened[MAXFILELENGTH] = L"";
    ASSERT_NE(nullptr, mdlDgnFileObj_getMasterFile());
    mdlDgnFileObj_getFileName(opened, MAXFILELENGTH, mdlDgnFileObj_getMasterFile());
    EXPECT_EQ(path, std::wstring(opened));
    hostTesting::unloadApplications();
    // The design is closed separately after the unload, so it does not stay the master file for
    // the tests that follow.
    mdlSystem_closeDesignFile();
}

TEST(AddinLoad, ItsKeyinWordsAreLoaded)
{
    InstalledClient client;
    hostTesting::LoadResult r = hostTesting::loadApplication(QM_ADDIN_PATH, {L"MS_INITAPPS"});
    ASSERT_EQ(SUCCESS, r.status) << r.error;
    MSWChar keyin[128] = L"";
    // Goes from the number back to the words, which shows that the add-in's command table reached
    // the parser.
    EXPECT_EQ(SUCCESS, mdlParse_reconstructFullKeyin(keyin, 128, L"Quillmarsh", 0x03180C0000000000ULL, nullptr));
    EXPECT_STREQ(L"QUILLMARSH CONFORM NEXT", keyin);
    hostTesting::unloadApplications();
}

TEST(AddinLoad, MissingLibraryIsReported)
{
    // No InstalledClient is needed, since there is no library whose start-up could read the
    // environment.
    hostTesting::LoadResult r = hostTesting::loadApplication("/nonexistent/Quillmarsh.so", {});
    EXPECT_EQ(MDLERR_NOTLOADED, r.status);
    EXPECT_NE(std::string::npos, r.error.find("/nonexistent/Quillmarsh.so"));
}

// Standard error is merged into the output so that one search covers both streams. The arguments
// go into a command line, so a value with spaces must bring its own quotes.
std::string run(const std::string& args, int* status)
{
    return qmtest::commandOutput(std::string(QM_RUNNER_PATH) + " --verbose " + args + " 2>&1", status);
}

TEST(Runner, LoadsTheAddinAndPassesTheArgumentsAsTheHostDoes)
{
    InstalledClient client;
    int status = -1;
    std::string out = run("MS_INITAPPS -ij /tmp/a.repjob -il /tmp/a.log -icertify -k \"quillmarsh conform start\"", &status);
    // the job does not exist: the add-in logs an error, so the run did not do its work
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos, out.find("the add-in logged: ERROR: Couldn't open report job: '/tmp/a.repjob'")) << out;
    // The runner joins an option to its value, "-ij /tmp/a.repjob" becoming "-ij/tmp/a.repjob",
    // and keeps -k for itself, so the list ends at -icertify.
    EXPECT_NE(std::string::npos, out.find("\"MS_INITAPPS\", \"-ij/tmp/a.repjob\", \"-il/tmp/a.log\", \"-icertify\") returned 0")) << out;
    EXPECT_NE(std::string::npos, out.find("(non-graphical run)")) << out;
    EXPECT_NE(std::string::npos, out.find("key-in queued: \"quillmarsh conform start\"")) << out;

    // nothing to run: the usage, before any add-in starts
    out = qmtest::commandOutput(std::string(QM_RUNNER_PATH) + " 2>&1", &status);
    EXPECT_EQ(2, status) << out;
    EXPECT_EQ(0u, out.find("qmhost: nothing to run\nusage: qmhost")) << out;
    out = run("--app /nonexistent.so", &status);
    // Status 2 marks a run that could not start, as opposed to 1 above, where the add-in ran and
    // logged an error.
    EXPECT_EQ(2, status) << out;
    out = run("--answers", &status);
    EXPECT_EQ(2, status) << out;
}

} // namespace
