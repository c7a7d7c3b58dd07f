// Injected faults of the stand-in's writing calls: each kind fails as the platform fails
// it, is counted per arming, and can end a child process at the nth call.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "host/testingWin.h"
#include "mdlFile.h"
#include "mdlXMLDom.h"
#include "winBase.h"
#include "winCrt.h"
#include "winOdbc.h"
#include "common/tempFolder.h"

namespace fs = std::filesystem;

namespace {

struct FaultTest : ::testing::Test
{
    qmtest::TempFolder temp;
    // Initialised from temp, so it must stay declared after it.
    fs::path           dir = temp.path();
    void SetUp() override
    {
        hostTesting::mapDrive(L'Q', dir.string());
        std::ofstream(dir / "old.txt") << "old";
    }
    void TearDown() override
    {
        hostTesting::disarmFaults();
        hostTesting::mapDrive(L'Q', "");
    }
    // A missing file gives an empty string, which the comparisons with "old" and "new" catch as
    // well.
    std::string bytes(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

/* Writes "new" beside old.txt and renames it over: create, write (at the close), rename. */
bool saveBeside()
{
    FILE* f = _wfopen(L"Q:\\old.txt.new", L"wb");
    if (!f)
        return false;
    bool ok = std::fputs("new", f) >= 0;
    // fclose stands first so that the file is closed even when fputs failed. The buffered text is
    // written only here, so a full disk shows in this result and not in that of fputs.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || !MoveFileExW(L"Q:\\old.txt.new", L"Q:\\old.txt", MOVEFILE_REPLACE_EXISTING))
    {
        // Only the new file is removed; old.txt is still as it was, since the rename is the last
        // step.
        _wremove(L"Q:\\old.txt.new");
        return false;
    }
    return true;
}

TEST_F(FaultTest, EachKindOfCallFailsWithThePlatformsError)
{
    struct Row
    {
        const char*             name;
        unsigned                kind;
        hostTesting::Fault      fault;
        std::function<bool()>   call;      /* true when it succeeded */
        // 0 leaves the code unchecked, as in the statement row, which reports by its result alone.
        int                     error;     /* errno, or GetLastError when lastError */
        bool                    lastError;
    };
    const Row rows[] = {
        {"open for writing", hostTesting::FaultCreate, hostTesting::Fault::DiskFull,
         [] { FILE* f = _wfopen(L"Q:\\a.txt", L"w"); if (f) std::fclose(f); return f != nullptr; }, ENOSPC, false},
        {"open shared", hostTesting::FaultCreate, hostTesting::Fault::Sharing,
         [] { FILE* f = _wfopen(L"Q:\\a.txt", L"a"); if (f) std::fclose(f); return f != nullptr; }, ERROR_SHARING_VIOLATION, true},
        {"low-level open", hostTesting::FaultCreate, hostTesting::Fault::AccessDenied,
         [] { int fd = -1; int e = _wsopen_s(&fd, L"Q:\\a.txt", _O_CREAT | _O_WRONLY, _SH_DENYNO, _S_IWRITE);
              // _wsopen_s returns its error code; it is put into errno after the close, so that
              // the loop can check it like the other rows.
              if (fd >= 0) _close(fd); errno = e; return e == 0; }, EACCES, false},
        {"write at the close", hostTesting::FaultWrite, hostTesting::Fault::DiskFull,
         [] { FILE* f = _wfopen(L"Q:\\a.txt", L"wb"); std::fputs("x", f); return std::fclose(f) == 0; }, ENOSPC, false},
        {"flush", hostTesting::FaultWrite, hostTesting::Fault::DiskFull,
         [] { FILE* f = _wfopen(L"Q:\\a.txt", L"wb"); std::fputs("x", f); bool ok = std::fflush(f) == 0;
              // The error of the flush is kept across fclose, which may set errno itself.
              int e = errno; std::fclose(f); errno = e; return ok; }, ENOSPC, false},
        {"rename", hostTesting::FaultRename, hostTesting::Fault::AccessDenied,
         [] { return _wrename(L"Q:\\old.txt", L"Q:\\b.txt") == 0; }, EACCES, false},
        {"move", hostTesting::FaultRename, hostTesting::Fault::Sharing,
         [] { return MoveFileExW(L"Q:\\old.txt", L"Q:\\b.txt", 0) != FALSE; }, ERROR_SHARING_VIOLATION, true},
        {"remove", hostTesting::FaultRemove, hostTesting::Fault::AccessDenied,
         [] { return _wremove(L"Q:\\old.txt") == 0; }, EACCES, false},
        {"folder", hostTesting::FaultFolder, hostTesting::Fault::DiskFull,
         [] { return _wmkdir(L"Q:\\sub") == 0; }, ENOSPC, false},
        {"statement", hostTesting::FaultStatement, hostTesting::Fault::DiskFull,
         [] { return !winOdbc_failStatement(L"DELETE FROM T"); }, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The rename, move and remove rows use up old.txt when their second call succeeds, so each
        // row starts with a new one.
        std::ofstream(dir / "old.txt", std::ios::trunc) << "old";
        hostTesting::armFaults(1, row.fault, row.kind);
        // Cleared so that a code left by the previous row cannot pass for this one's.
        errno = 0;
        SetLastError(0);
        EXPECT_FALSE(row.call());
        if (row.error)
            EXPECT_EQ(row.lastError ? int(GetLastError()) : errno, row.error);
        EXPECT_FALSE(hostTesting::faultedCall().empty());
        EXPECT_EQ(bytes("old.txt"), "old");
        /* the second call of the kind goes ahead */
        hostTesting::armFaults(2, row.fault, row.kind);
        // The row makes one call of its kind, so with 2 armed nothing fails and no faulted call is
        // reported.
        EXPECT_TRUE(row.call());
        EXPECT_TRUE(hostTesting::faultedCall().empty());
        hostTesting::disarmFaults();
        // Removing a path that does not exist returns false and raises no error, so the same three
        // lines serve after each row.
        fs::remove(dir / "a.txt");
        fs::remove(dir / "b.txt");
        fs::remove(dir / "sub");
    }
}

TEST_F(FaultTest, HostSavesFailAtEachOfTheirCalls)
{
    /* XML saves and copies go through the same counting */
    XmlDomRef dom = nullptr;
    ASSERT_EQ(mdlXMLDom_create(&dom), SUCCESS);
    XmlNodeRef root = nullptr;
    ASSERT_EQ(mdlXMLDom_createElement(&root, dom, L"r"), SUCCESS);
    ASSERT_EQ(mdlXMLDom_setRootElement(dom, root), SUCCESS);
    mdlXMLDomNode_free(root);
    const std::function<bool()> saves[] = {
        [&] { return mdlXMLDom_save(dom, XMLDOM_SAVE_FILE, L"Q:\\a.xml", nullptr, nullptr, L"UTF-8", false, false, false) == SUCCESS; },
        [&] { return mdlFile_copy(L"Q:\\a.txt", L"Q:\\old.txt") == SUCCESS; },
    };
    for (const auto& save : saves)
    {
        // A run with 0 counts the calls of an undisturbed save, and each of them is then made to
        // fail in turn. This relies on the save making the same calls when the target already
        // exists from that first run.
        hostTesting::armFaults(0);
        ASSERT_TRUE(save());
        const unsigned long calls = hostTesting::faultCalls();
        EXPECT_GE(calls, 2u) << ::testing::PrintToString(hostTesting::faultLog());
        for (unsigned long n = 1; n <= calls; ++n)
        {
            hostTesting::armFaults(n);
            EXPECT_FALSE(save()) << hostTesting::faultedCall();
        }
    }
    hostTesting::disarmFaults();
    mdlXMLDom_free(dom);
}

TEST_F(FaultTest, CountingIsPerArmingAndAChildEndsAtTheNthCall)
{
    hostTesting::armFaults(0);
    ASSERT_TRUE(saveBeside());
    ASSERT_EQ(hostTesting::faultCalls(), 3u) << ::testing::PrintToString(hostTesting::faultLog());
    // rfind from position 0 can match only at the start, so this tests the prefix of the log
    // entry.
    EXPECT_EQ(hostTesting::faultLog()[0].rfind("create ", 0), 0u);
    EXPECT_EQ(hostTesting::faultLog()[1].rfind("write ", 0), 0u);
    EXPECT_EQ(hostTesting::faultLog()[2].rfind("rename ", 0), 0u);
    hostTesting::disarmFaults();
    EXPECT_EQ(bytes("old.txt"), "new");
    for (unsigned long n = 1; n <= 3; ++n)
    {
        std::ofstream(dir / "old.txt", std::ios::trunc) << "old";
        // 1 stops the create, 2 the write at the close and 3 the rename. In this process
        // saveBeside sees the failure and removes its new file.
        hostTesting::armFaults(n);
        EXPECT_FALSE(saveBeside());
        hostTesting::disarmFaults();
        EXPECT_EQ(bytes("old.txt"), "old");
        EXPECT_FALSE(fs::exists(dir / "old.txt.new"));
        /* ended at call n: what the child left is the old file, and at most the new one beside it */
        EXPECT_EQ(hostTesting::runUntilFault([] { return saveBeside() ? 0 : 1; }, n), hostTesting::kFaultExitStatus);
        EXPECT_EQ(bytes("old.txt"), "old");
    }
    // saveBeside makes three calls, so the fourth is not reached: the child runs to its end,
    // returns 0 and has replaced the file.
    EXPECT_EQ(hostTesting::runUntilFault([] { return saveBeside() ? 0 : 1; }, 4), 0);
    EXPECT_EQ(bytes("old.txt"), "new");
}

} // namespace
