// The shell's log duties: the start-up section around the load, and the message log
// closed when the host unloads the add-in.
#include <cstdio>
#include "logFixture.h"
#include "mainStartup.h"


using namespace qmlog;

namespace {

TEST_F(LogTest, LoadIsLoggedInItsOwnSectionAndUnloadClosesTheMessageLog)
{
    // a client tied to a server installation, which a batch run cannot start without
    const fs::path install = temp->path();
    for (const char* sub : {"client", "server/Config", "bin"})
        fs::create_directories(install / sub);
    writeFile(install / "server/Config/Global Configuration.cfg", "# the administrator's settings\n");
    define(L"QUILLMARSH_CLIENT_DIR", wide((install / "client").string() + "/"));
    define(L"QUILLMARSH_SERVER_DIR", wide((install / "server").string() + "/"));
    define(L"QUILLMARSH_CLIENT_BIN_PATH", wide((install / "bin").string() + "/"));
    define(L"_QUILLMARSH_LOG_FILE_DEBUGLEVEL", L"1");
    MdlDescP app = hostTesting::attachApplication(L"QUILLMARSH", &mdlAppResources);
    const MSWChar* argv[] = {L"/apps/Quillmarsh.so", L"MS_INITAPPS", L"-icertify", nullptr};
    ASSERT_EQ(0, hostTesting::runAsLoad(app, [&] { return MdlMain(3, argv); }));

    // the whole load in one section, its numbered lines inside it
    const std::string log = untimed(readFile(general()));
    const std::string begin = "T> ***** Begin log 'Quillmarsh Startup Log' *****\n"
                              "T> Compiled Version 8.0.1.69 loaded from location '/apps/Quillmarsh.so'\n"
                              "T> Quillmarsh configuration log level is set to: 1\n\n"
                              "T> 1) Resource open\n";
    const std::string end = ") Completed load sequence for Quillmarsh v8.0.1.69\n"
                            "\nT> ***** End log 'Quillmarsh Startup Log' *****\n\n";
    size_t at = log.find(begin);
    ASSERT_NE(std::string::npos, at) << log;
    EXPECT_EQ(log.size() - end.size(), log.find(end, at)) << log;
    EXPECT_EQ(32768, comLog_endLog(TEXT("S"), 0));   // closed at the end of the load
    EXPECT_EQ(1, gSettings.log.iDebugLevel);
    EXPECT_EQ(1, gSettings.iNonGraphical);

    // the batch run's banner opened the message log; it stays open until the unload
    fs::path messages = folder / "Error Messages.log";
    ASSERT_NE(nullptr, gSettings.log.pMessageLog);
    const std::string written = readFile(messages);
    EXPECT_NE(std::string::npos, written.find("Batch report log created automatically by"));
    std::fputs("pending line\n", gSettings.log.pMessageLog);
    EXPECT_EQ(written, readFile(messages));
    hostTesting::unloadApplication(app, 0);
    EXPECT_EQ(nullptr, gSettings.log.pMessageLog);
    EXPECT_EQ(written + "pending line\n", readFile(messages));
}

} // namespace
