// The discipline download: the proxy text, the request the server and a proxy see, the
// answers as the caller is told of them, and the worker with its poll timer.
#include <gtest/gtest.h>
#include <chrono>
#include <cwchar>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include "common/httpTestServer.h"
#include "common/tempFolder.h"
#include "disciplineInstall.h"
#include "disciplinesUpdate.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "host/testing.h"
#include "host/testingHttp.h"
#include "host/testingWin.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "winThread.h"

// Runs the discipline download against HTTP servers and a proxy started by the tests, from parsing
// the proxy text to opening the offer dialog. The lower-level tests call the
// DisciplineUpdateManager singleton directly and compare the request, the saved file and the error
// text. The others start through disciplines_updateHttpStart, where a worker thread does the
// transfer and a timer polls it. Both report through the global disciplines_updateDownload, so the
// fixture cancels the timer and joins the worker before the next test. The worker runs in real
// time, while the timer follows the simulated host clock.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

// Widens byte by byte without decoding, which suits the ASCII URLs and host:port texts passed here
// but would garble UTF-8.
std::wstring wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// Searches the recorded host events, so it answers for the time since the last clearEvents, even
// when the dialog has been closed again. Call clearEvents before the step under test.
bool offerOpened()
{
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::DialogOpened && e.number == DISCIPLINEINSTALL_DIALOG_ID)
            return true;
    return false;
}

// Reads in binary so that the comparison is byte for byte. A missing file gives an empty string,
// so tests that care about the difference check existence separately.
std::string readFile(const std::filesystem::path& p)
{
    std::ifstream      in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The code under test keeps its state in globals: the manager singleton,
// disciplines_updateDownload, gSettings and the process environment. SetUp and TearDown therefore
// bracket every test with a reset of them.
class DisciplineUpdate : public ::testing::Test
{
protected:
    /* the product's boxes and dialogs need their resources; the application stays attached */
    static void SetUpTestSuite()
    {
        // The guard matters when the suite is repeated in one process: SetUpTestSuite then runs
        // again, but the application is still attached from the first round.
        if (!app)
        {
            app = hostTesting::attachApplication(L"UPDATETEST", &mdlAppResources);
            mainHooks_publishHooks();
        }
    }
    static inline MdlDescP app = nullptr;
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
        {
            const char* v = std::getenv(name);
            // The value is copied into a std::string before unsetenv, because the pointer from
            // getenv need not survive the removal. An unset variable is kept as nullopt, which
            // differs from one set to an empty text.
            savedEnv.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
        // The next instance() call then builds a new manager, so no proxy setting of an earlier
        // test is left in it.
        DisciplineUpdateManager::destroyInstance();
        hostTesting::clearWinMessageBoxes();
        hostTesting::setCurrentApplication(app);
        std::filesystem::create_directories(temp / "Disciplines");
        std::wcscpy(gSettings.config.cDisciplinesDirW, (temp / "Disciplines").wstring().c_str());
    }
    void TearDown() override
    {
        UpdateDownloadState& state = disciplines_updateDownload;
        // The timer goes first, so that no poll can fire while the worker and the manager are
        // being taken down.
        if (state.timerId)
            mdlSystem_cancelTimer(state.timerId);
        state.timerId = 0;
        if (state.worker)
        {
            // Waits without a limit, so a test with a server that never answers must destroy that
            // server before it returns, or TearDown hangs here.
            WaitForSingleObject(state.worker, INFINITE);
            CloseHandle(state.worker);
            state.worker = nullptr;
        }
        // Leaves the shared state looking like a finished download: no timer, no worker handle,
        // done set.
        state.done = true;
        DisciplineUpdateManager::destroyInstance();
        hostTesting::setHttpTestCa("");
        hostTesting::useRealClock();
        hostTesting::resetCfgVars();
        hostTesting::clearScript();
        std::wcscpy(gSettings.config.cDisciplinesDirW, savedDisciplinesDir.c_str());
        // Variables that were unset need no action, since SetUp removed them and the tests here
        // never set them.
        for (auto& [name, value] : savedEnv)
            if (value)
                ::setenv(name, value->c_str(), 1);
    }

    /* the client's temporary folder below the test's own */
    std::filesystem::path useCacheFolder()
    {
        std::wstring cache = (temp / "Client" / "Cache" / "MSConnect").wstring() + L"/";
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", cache.c_str(), 6);
        wchar_t folder[300];
        // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void.
        EXPECT_TRUE(disciplines_getTempDir(folder));
        return folder;
    }

    /* waits (real time) for the worker to have set done */
    static bool workerDone()
    {
        // At most 400 rounds of 25 ms, about 10 seconds. Advancing the host clock would not help,
        // since the worker is a real thread.
        for (int i = 0; i < 400 && !disciplines_updateDownload.done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return disciplines_updateDownload.done;
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> savedEnv;
    qmtest::TempFolder                                             temp;
    // Initialised when the fixture object is constructed, which is before SetUp overwrites the
    // setting; TearDown copies it back.
    std::wstring savedDisciplinesDir = gSettings.config.cDisciplinesDirW;
};

TEST_F(DisciplineUpdate, ProxyText)
{
    // The rows fix the grammar: host with an optional port, then an optional username, then an
    // optional password. Field names ignore case and blanks around names and values are dropped. A
    // password without a user name, an unknown field, a second '=' or a fourth field rejects the
    // whole text. For rejected rows the remaining columns are not compared.
    struct Case { const wchar_t* text; bool valid; const wchar_t* host; const wchar_t* port; bool credentials;
                  const wchar_t* user; const wchar_t* password; } cases[] = {
        {L"proxy:8080", true, L"proxy", L"8080", false, L"", L""},
        {L"proxy", true, L"proxy", L"", false, L"", L""},
        {L"proxy:8080;UserName = bob ;password= x", true, L"proxy", L"8080", true, L"bob", L"x"},
        {L"proxy:8080;USERNAME=bob", true, L"proxy", L"8080", true, L"bob", L""},
        {L"proxy:8080;username=bob;", true, L"proxy", L"8080", true, L"bob", L""},   // nothing after a final ';'
        {L"proxy:8080;password=x", false, L"", L"", false, L"", L""},
        {L"proxy:8080;username=bob;user=x", false, L"", L"", false, L"", L""},
        {L"proxy:8080;username=a=b", false, L"", L"", false, L"", L""},
        {L"a:b:c", false, L"", L"", false, L"", L""},
        {L";username=bob", false, L"", L"", false, L"", L""},   // an empty first field names no host
        {L"", false, L"", L"", false, L"", L""},
        {L"p:1;username=a;password=b;x", false, L"", L"", false, L"", L""},
    };
    for (const Case& c : cases)
    {
        // The same manager serves all rows, so values could leak from one to the next: the third
        // row stores the password x, and the fourth, which gives no password, must read back an
        // empty one.
        DisciplineUpdateManager* m = DisciplineUpdateManager::instance();
        m->proxy.proxySet = true;   // a failed parse leaves nothing of an earlier one
        EXPECT_EQ(c.valid, m->setProxy(c.text)) << c.text;
        EXPECT_EQ(c.valid, m->proxy.proxySet) << c.text;
        if (!c.valid)
            continue;
        EXPECT_EQ(c.host, m->proxy.host) << c.text;
        EXPECT_EQ(c.port, m->proxy.port) << c.text;
        EXPECT_EQ(c.credentials, m->proxy.credentialsSet) << c.text;
        EXPECT_EQ(c.user, m->proxy.user) << c.text;
        EXPECT_EQ(c.password, m->proxy.password) << c.text;
    }
}

TEST_F(DisciplineUpdate, AnInvalidProxyTextAsksAndDownloadsNothing)
{
    // The folder has to be valid here, because a missing one also refuses the start and would hide
    // what the proxy text does.
    useCacheFolder();
    qmtest::HttpTestServer server;
    for (const wchar_t* text : {L"a:b:c", L"proxy:8080;password=x", L" \"p:1;username=a;password=b;x\" "})
    {
        std::wstring message;
        Int32        icon = 0;
        // The step is queued before the call because the box is modal: the call does not return
        // until the box is answered. The lambda copies message and icon while the box is open,
        // then presses OK to let the call go on.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
            message = QXLIB_DIALOG_msgBoxState.message;
            icon = QXLIB_DIALOG_msgBoxState.iconId;
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
        EXPECT_FALSE(disciplines_updateHttpStart(wide(server.url("/available")).c_str(), text)) << text;
        EXPECT_EQ(L"Invalid proxy string", message) << text;
        EXPECT_EQ(-1302, icon);
        // A refused start must leave neither a timer nor a worker behind, otherwise later polls
        // would run for a download that never began.
        EXPECT_EQ(0u, hostTesting::runningTimers());
        EXPECT_EQ(nullptr, disciplines_updateDownload.worker);
    }
    EXPECT_EQ(0u, server.connections());
}

TEST_F(DisciplineUpdate, TheRequestTheServerAndTheProxySee)
{
    qmtest::HttpTestServer   origin;
    qmtest::TestCertificates certificates = qmtest::makeTestCertificates();
    certificates.writeCa((temp / "ca.pem").string());
    // The CA file is written first and then named to the HTTP layer, so that the HTTPS origin's
    // test certificate is accepted. TearDown resets this to an empty name.
    hostTesting::setHttpTestCa((temp / "ca.pem").string());
    // The server receives a pointer to the certificates, so they are declared before it and
    // outlive it.
    qmtest::HttpTestServer secureOrigin(qmtest::HttpTestServer::Role::origin, &certificates);

    struct Case { const char* name; qmtest::HttpTestServer* server; bool viaProxy; } cases[] = {
        {"direct", &origin, false},
        {"through the proxy", &origin, true},
        {"HTTPS through the proxy's tunnel", &secureOrigin, true},
    };
    for (const Case& c : cases)
    {
        // Created in the direct case too, so that the test can prove it was not contacted. A new
        // one per row keeps its request count at zero to start with.
        qmtest::HttpTestServer proxy(qmtest::HttpTestServer::Role::proxy);
        c.server->answer(qmtest::httpResponse(200, "<ECSchema/>"));
        DisciplineUpdateManager* m = DisciplineUpdateManager::instance();
        // The manager is shared by the rows, so an earlier proxy has to be cleared by hand.
        m->proxy = {};
        if (c.viaProxy)
        {
            ASSERT_TRUE(m->setProxy(wide(proxy.hostPort()) + L";username=bob;password=x"));
        }
        std::wstring error;
        auto         target = temp / "available.xml";
        EXPECT_TRUE(m->download(wide(c.server->url("/disciplines/list")), target.wstring(), error)) << c.name;
        EXPECT_EQ(L"", error);
        EXPECT_EQ("<ECSchema/>", readFile(target)) << c.name;

        ASSERT_FALSE(c.server->requests().empty()) << c.name;
        // The plain origin serves two rows and keeps its requests, so the last one belongs to this
        // row.
        const qmtest::HttpRequest seen = c.server->requests().back();
        EXPECT_EQ("GET", seen.method) << c.name;
        EXPECT_EQ("/disciplines/list", seen.target) << c.name;
        EXPECT_EQ("applicationname=quillmarsh", seen.body) << c.name;
        // The body "applicationname=quillmarsh" has 15 + 1 + 10 = 26 bytes. It travels with a GET,
        // which is unusual but is what the server is meant to see.
        EXPECT_EQ("26", seen.header("Content-Length")) << c.name;
        EXPECT_EQ("application/x-www-form-urlencoded", seen.header("Content-Type")) << c.name;
        EXPECT_EQ("WinHttpClient", seen.header("User-Agent")) << c.name;
        EXPECT_FALSE(seen.hasHeader("Proxy-Authorization")) << c.name << ": the credential is the proxy's only";
        if (c.viaProxy)
        {
            ASSERT_EQ(1u, proxy.requests().size()) << c.name;
            // Basic authentication sends user, colon and password in Base64, here from the bob and
            // x given to setProxy above.
            EXPECT_EQ("Basic Ym9iOng=", proxy.requests()[0].header("Proxy-Authorization")) << c.name;
            // Plain HTTP reaches the proxy as the GET itself. For HTTPS the proxy sees a CONNECT,
            // and the GET travels inside the tunnel to the origin.
            EXPECT_EQ(c.server == &secureOrigin ? "CONNECT" : "GET", proxy.requests()[0].method) << c.name;
        }
        else
        {
            EXPECT_EQ(0u, proxy.connections());
        }
    }
}

TEST_F(DisciplineUpdate, AnswersAsTheCallerIsToldOfThem)
{
    std::string big(50000, 'd');
    auto        target = temp / "available.xml";
    const std::wstring cannotSave = L"ERROR: Cannot save content to file. Please check that the destination path is "
                                    L"correct:\n '" + target.wstring() + L"'";
    const std::wstring status = L"WARNING: The Discipline Update Manager cannot complete the requested update.\n"
                                L"Status code : ";
    // An empty saved text means that no file may exist afterwards, not that an empty one is
    // written. So a 200 without a body counts as a failed save, while a 203 with a body succeeds.
    struct Case { const char* name; qmtest::HttpAnswer answer; bool ok; std::wstring error; std::string saved; } cases[] = {
        {"203 with a body", qmtest::httpResponse(203, "<x/>"), true, L"", "<x/>"},
        {"200 without a body", qmtest::httpResponse(200, ""), false, cannotSave, ""},
        {"302 is not followed", qmtest::httpResponse(302, "", "Location: /elsewhere\r\n"), false, status + L"'302'.", ""},
        {"404", qmtest::httpResponse(404, "missing"), false, status + L"'404'.", ""},
        {"206 is a part, not the file", qmtest::httpResponse(206, "<x/>", "Content-Range: bytes 0-3/10\r\n"), false,
         status + L"'206'.", ""},
        {"204 has no content", qmtest::httpResponse(204, ""), false, status + L"'204'.", ""},
        {"50000 bytes", qmtest::httpResponse(200, big), true, L"", big},
    };
    for (const Case& c : cases)
    {
        qmtest::HttpTestServer server;
        server.answer(c.answer);
        // The old text must be replaced or cleared by each call; on success an empty error is
        // expected.
        std::wstring error = L"left over";
        EXPECT_EQ(c.ok, DisciplineUpdateManager::instance()->download(wide(server.url("/a")), target.wstring(), error))
            << c.name;
        EXPECT_EQ(c.error, error) << c.name;
        EXPECT_EQ(!c.saved.empty(), std::filesystem::exists(target)) << c.name;
        if (!c.saved.empty())
        {
            EXPECT_EQ(c.saved, readFile(target)) << c.name;
        }
        EXPECT_EQ(1u, server.requests().size()) << c.name << ": a redirect is not followed";
        // Without this the file from the 203 row would still be there when the next row checks
        // that nothing was saved. Removing a missing file is not an error.
        std::filesystem::remove(target);
    }

    // no response at all: false without a text
    unsigned port;
    {
        // The server lives just long enough to learn a port; once it is destroyed nothing listens
        // there and the connection fails.
        qmtest::HttpTestServer closed;
        port = closed.port();
    }
    std::wstring error = L"left over";
    EXPECT_FALSE(DisciplineUpdateManager::instance()->download(L"http://127.0.0.1:" + std::to_wstring(port) + L"/a",
                                                               target.wstring(), error));
    EXPECT_EQ(L"", error);
}

TEST_F(DisciplineUpdate, ACredentialTooLongIsRefusedWithTheSystemBox)
{
    qmtest::HttpTestServer origin;
    qmtest::HttpTestServer proxy(qmtest::HttpTestServer::Role::proxy);
    origin.answer(qmtest::httpResponse(200, "x"));
    DisciplineUpdateManager* m = DisciplineUpdateManager::instance();
    // user, ':' and password: 256 characters
    ASSERT_TRUE(m->setProxy(wide(proxy.hostPort()) + L";username=" + std::wstring(200, L'u') + L";password=" +
                            std::wstring(55, L'p')));
    std::wstring error;
    // The oversized credential does not stop the transfer: the box is shown, the request still
    // goes out, and the proxy receives the scheme word with nothing after it.
    EXPECT_TRUE(m->download(wide(origin.url("/a")), (temp / "a.xml").wstring(), error));
    ASSERT_EQ(1u, hostTesting::winMessageBoxes().size());
    EXPECT_EQ(L"Input string too long for multi byte converion.", hostTesting::winMessageBoxes()[0].text);
    EXPECT_EQ(L"Error", hostTesting::winMessageBoxes()[0].title);
    ASSERT_EQ(1u, proxy.requests().size());
    EXPECT_EQ("Basic", proxy.requests()[0].header("Proxy-Authorization"));

    // 255 characters still go
    hostTesting::clearWinMessageBoxes();
    origin.answer(qmtest::httpResponse(200, "x"));
    ASSERT_TRUE(m->setProxy(wide(proxy.hostPort()) + L";username=" + std::wstring(200, L'u') + L";password=" +
                            std::wstring(54, L'p')));
    EXPECT_TRUE(m->download(wide(origin.url("/a")), (temp / "a.xml").wstring(), error));
    EXPECT_TRUE(hostTesting::winMessageBoxes().empty());
    // The same proxy is still in use, so its count goes on from the first download and the new
    // request is at index 1.
    ASSERT_EQ(2u, proxy.requests().size());
    // Base64 turns 3 bytes into 4 characters: 200 + 1 + 54 = 255 bytes give 85 * 4 = 340, and
    // "Basic " with its blank adds 6.
    EXPECT_EQ(6u + 340u, proxy.requests()[1].header("Proxy-Authorization").size()) << "255 bytes in Base64";
}

TEST_F(DisciplineUpdate, TheTemporaryFolderIsTheCacheFolderWithTempForCache)
{
    std::filesystem::path folder = useCacheFolder();
    std::wstring          expected = (temp / "Client" / "Temp" / "MSConnect").wstring() + L"/";
    // A find result of 0 means the folder starts with the expected path; it may go on with further
    // levels below it.
    EXPECT_EQ(0u, folder.wstring().find(expected)) << folder;
    EXPECT_EQ(L'/', folder.wstring().back());
    // The test never creates this folder itself, so disciplines_getTempDir has to.
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // The name contains the letters Cache but the path has no folder called exactly that, so there
    // is no Temp counterpart and the lookup must fail.
    hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (temp / "NoCacheHere").wstring().c_str(), 6);
    wchar_t out[300];
    EXPECT_FALSE(disciplines_getTempDir(out));
    EXPECT_FALSE(disciplines_updateHttpStart(L"http://127.0.0.1:1/x", L"")) << "no folder, no start";
    EXPECT_EQ(0u, hostTesting::runningTimers());
}

TEST_F(DisciplineUpdate, WorkerAndTimer)
{
    std::filesystem::path folder = useCacheFolder();
    hostTesting::setTicks(0);

    // success: the next poll stops the timer and opens the offer
    {
        const std::string available = "<ECSchema><Discipline><Name>Roads</Name><Version>1.0</Version>"
                                      "<URL>http://127.0.0.1:1/roads.zip</URL><CRC>0</CRC></Discipline></ECSchema>";
        qmtest::HttpTestServer server;
        qmtest::HttpTestServer proxy(qmtest::HttpTestServer::Role::proxy);
        server.answer(qmtest::httpResponse(200, available));
        std::wstring url = L"  \"" + wide(server.url("/available")) + L"\"  ";
        ASSERT_TRUE(disciplines_updateHttpStart(url.c_str(), wide(proxy.hostPort()).c_str()));
        EXPECT_EQ(1u, hostTesting::runningTimers());
        // The worker has to finish in real time before the simulated clock moves, otherwise the
        // poll would find the download still running.
        ASSERT_TRUE(workerDone());
        EXPECT_EQ(1, disciplines_updateDownload.succeeded);
        EXPECT_EQ(available, readFile(folder / "available.xml"));
        ASSERT_EQ(1u, server.requests().size());
        EXPECT_EQ("/available", server.requests()[0].target) << "blanks and quotes around the URL are dropped";
        bool offered = false;
        hostTesting::clearEvents();
        // The offer opens inside the poll that advanceClock triggers, so the answer to it must be
        // queued beforehand.
        hostTesting::pushModalStep(DISCIPLINEINSTALL_DIALOG_ID, [&](MSDialog*) {
            offered = offerOpened();
            hostTesting::pressButton(DISCIPLINEINSTALL_DIALOG_ID, DISCIPLINEINSTALL_ITEM_Cancel);
        });
        hostTesting::advanceClock(3);
        EXPECT_TRUE(offered);
        EXPECT_EQ(0u, hostTesting::runningTimers());
        // done is set by the worker itself, so the thread may still be finishing; it is joined
        // before the servers leave scope.
        WaitForSingleObject(disciplines_updateDownload.worker, INFINITE);
    }
    // Otherwise the file of the successful run would spoil the check below that a failed download
    // saves nothing.
    std::filesystem::remove(folder / "available.xml");

    // failure: no offer, and the manager goes
    hostTesting::clearEvents();
    {
        qmtest::HttpTestServer server;
        qmtest::HttpTestServer proxy(qmtest::HttpTestServer::Role::proxy);
        server.answer(qmtest::httpResponse(404, ""));
        ASSERT_TRUE(disciplines_updateHttpStart(wide(server.url("/available")).c_str(), wide(proxy.hostPort()).c_str()));
        ASSERT_TRUE(workerDone());
        EXPECT_EQ(0, disciplines_updateDownload.succeeded);
        hostTesting::advanceClock(3);
        EXPECT_EQ(0u, hostTesting::runningTimers());
        EXPECT_FALSE(DisciplineUpdateManager::instance()->proxy.proxySet) << "a fresh manager";
        EXPECT_FALSE(offerOpened());
        EXPECT_FALSE(std::filesystem::exists(folder / "available.xml"));
    }

    // never answered: fifty polls, then the timer gives up; the worker ends when the server goes
    hostTesting::clearEvents();
    {
        qmtest::HttpTestServer server;
        qmtest::HttpAnswer     never;
        never.never = true;
        server.answer(never);
        ASSERT_TRUE(disciplines_updateHttpStart(wide(server.url("/available")).c_str(), L""));
        // One poll falls every 3 units: 147 units make 49 polls with the timer still running, and
        // the next 3 bring the fiftieth and stop it.
        hostTesting::advanceClock(3 * 49);
        EXPECT_EQ(1u, hostTesting::runningTimers());
        hostTesting::advanceClock(3);
        EXPECT_EQ(0u, hostTesting::runningTimers());
        EXPECT_EQ(50, disciplines_updateDownload.polls);
        EXPECT_FALSE(disciplines_updateDownload.done);
        EXPECT_FALSE(offerOpened());
    }
    // This wait stands after the block on purpose: the worker is released when the server is
    // destroyed, so waiting inside would never end.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(disciplines_updateDownload.worker, INFINITE));
    EXPECT_EQ(0, disciplines_updateDownload.succeeded);
}

} // namespace
