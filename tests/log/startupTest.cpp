// The shell's log duties: the start-up section around the load, and the message log
// closed when the host unloads the add-in.
#include <cstdio>
#include "logFixture.h"

extern "C" int MdlMain(int argc, const MSWChar* argv[]);

using namespace qmlog;

namespace {

TEST_F(LogTest, LoadIsLoggedInItsOwnSectionAndUnloadClosesTheMessageLog)
{
    define(L"_QUILLMARSH_LOG_FILE_DEBUGLEVEL", L"1");
    MdlDescP app = hostTesting::attachApplication(L"QUILLMARSH", nullptr);
    const MSWChar* argv[] = {L"/apps/Quillmarsh.so", L"MS_INITAPPS", L"-icertify", nullptr};
    ASSERT_EQ(0, MdlMain(3, argv));

    EXPECT_EQ("T> ***** Begin log 'Quillmarsh Startup Log' *****\n"
              "T> 1) Setting default values\n"
              "T> 2) Current workspace: '', workset: ''\n"
              "T> 3) Error loading existing settings file, using default values\n"
              "\nT> ***** End log 'Quillmarsh Startup Log' *****\n\n",
              untimed(readFile(general())));
    EXPECT_EQ(32768, comLog_endLog(TEXT("S"), 0));   // closed at the end of the load
    EXPECT_EQ(1, gSettings.log.iDebugLevel);
    EXPECT_EQ(1, gSettings.iNonGraphical);

    fs::path messages = folder / "Error Messages.log";
    gSettings.log.pMessageLog = std::fopen(messages.c_str(), "a+");
    ASSERT_NE(nullptr, gSettings.log.pMessageLog);
    std::fputs("pending line\n", gSettings.log.pMessageLog);
    EXPECT_EQ("", readFile(messages));
    hostTesting::unloadApplication(app, 0);
    EXPECT_EQ(nullptr, gSettings.log.pMessageLog);
    EXPECT_EQ("pending line\n", readFile(messages));
}

} // namespace
