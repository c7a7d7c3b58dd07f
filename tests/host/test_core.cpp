// Heap, code pages, ticks, abort, versions, key-ins and message boxes.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <sys/mman.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdl.h"
#include "winThread.h"
#include "common/tempFolder.h"

/* gcc and clang say differently that the address sanitizer is on */
#if defined(__SANITIZE_ADDRESS__)
#define QM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_TEST_ASAN 1
#endif
#endif
#ifndef QM_TEST_ASAN
#define QM_TEST_ASAN 0
#endif

namespace {

TEST(Heap, CallocZeroFillsAndReallocKeepsTheBlockOnFailure)
{
    auto* p = static_cast<unsigned char*>(dlmSystem_mdlCalloc(64, 4));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(0, p[i]);
    p[0] = 7;
    void* huge = dlmSystem_mdlRealloc(p, static_cast<size_t>(-1) / 2);
    EXPECT_EQ(nullptr, huge);
    EXPECT_EQ(7, p[0]);   // still ours
    dlmSystem_mdlFree(p);

    MSWChar* copy = dlmSystem_wcsdup(L"level 7");
    EXPECT_STREQ(L"level 7", copy);
    dlmSystem_mdlFree(copy);
    EXPECT_EQ(nullptr, dlmSystem_wcsdup(nullptr));
}

// Zeroed blocks of record size come from untouched pages and go back to a pool on free: a
// block handed out again, kept as it was, waiting or with its pages given back, is zero
// again; a block still in use keeps its bytes while its freed neighbours' pages are given
// back; a reallocated one keeps its bytes.
TEST(Heap, ZeroedBlocksAreZeroAgainWhenReused)
{
    const size_t sizes[] = {16 * 1024, 25944, 100 * 1024};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        /* more than the pool keeps as it is or lets wait, so every kind of reuse comes round */
        const size_t count = size_t(40 << 20) / size;
        const std::vector<unsigned char> zero(size), used(size, 0xA5);
        std::vector<unsigned char*> blocks;
        for (int round = 0; round < 2; ++round)
        {
            for (size_t i = 0; i < count; ++i)
                blocks.push_back(static_cast<unsigned char*>(dlmSystem_mdlCalloc(1, size)));
            size_t nonZero = 0;
            for (unsigned char* p : blocks)
            {
                ASSERT_NE(nullptr, p);
                nonZero += std::memcmp(p, zero.data(), size) != 0;
                std::memset(p, 0xA5, size);
            }
            EXPECT_EQ(0u, nonZero) << "round " << round;
            for (size_t i = 1; i < count; i += 2)
                dlmSystem_mdlFree(blocks[i]);
            size_t changed = 0;
            for (size_t i = 0; i < count; i += 2)
                changed += std::memcmp(blocks[i], used.data(), size) != 0;
            EXPECT_EQ(0u, changed) << "round " << round;
            for (size_t i = 0; i < count; i += 2)
                dlmSystem_mdlFree(blocks[i]);
            blocks.clear();
        }
    }
    auto* p = static_cast<unsigned char*>(dlmSystem_mdlCalloc(2, 10000));
    ASSERT_NE(nullptr, p);
    p[0] = 1;
    p[19999] = 2;
    auto* grown = static_cast<unsigned char*>(dlmSystem_mdlRealloc(p, 30000));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(1, grown[0]);
    EXPECT_EQ(2, grown[19999]);
    auto* shrunk = static_cast<unsigned char*>(dlmSystem_mdlRealloc(grown, 10));
    ASSERT_NE(nullptr, shrunk);
    EXPECT_EQ(1, shrunk[0]);
    dlmSystem_mdlFree(shrunk);
}

// A job that builds and frees a hundred megabytes of small blocks leaves them to the next
// one: taken again, they are not fresh pages (each would cost a page fault).
TEST(Heap, FreedMemoryIsKeptForTheNextJob)
{
#if QM_TEST_ASAN
    GTEST_SKIP() << "the sanitizer's heap keeps its own blocks";
#endif
    /* larger than the thread cache keeps, so that freed blocks join the heap's top */
    constexpr size_t kBlock = 2000, kCount = 50000;   /* 25,000 pages */
    std::vector<void*> blocks(kCount);
    const auto job = [&] {
        for (void*& b : blocks)
        {
            b = std::malloc(kBlock);
            std::memset(b, 0x5A, kBlock);
        }
        for (size_t i = kCount; i-- > 0;)
            std::free(blocks[i]);
    };
    const auto faults = [] {
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        return use.ru_minflt;
    };
    job();
    const long before = faults();
    job();
    EXPECT_LT(faults() - before, 2500);
}

// The write hint makes present the pages under the given ranges of a fresh zeroed block and
// none beside them, and leaves the bytes of a block of either heap as they were.
TEST(Heap, WillWriteMakesPresentOnlyTheHintedPagesAndKeepsTheBytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t size = 99999;   /* asked for by no other test: from pages nobody wrote */
    auto* fresh = static_cast<unsigned char*>(dlmSystem_mdlCalloc(1, size));
    ASSERT_NE(nullptr, fresh);
    const uintptr_t firstPage = (uintptr_t(fresh) + page - 1) & ~(page - 1);   /* whole pages only */
    const uintptr_t lastPage = (uintptr_t(fresh) + size) & ~(page - 1);
    const size_t base = firstPage - uintptr_t(fresh);
    const DlmHeapRange hinted[] = {
        {base + 10, 100},                 /* inside the first whole page */
        {base + 3 * page - 8, 16},        /* across the third and fourth */
        {base + 3 * page + 100, 8},       /* the fourth again */
        {base + 6 * page, 0},             /* empty: nothing */
        {base + 9 * page + 5, page},      /* across the tenth and eleventh */
        {size - 1, 50},                   /* past the end: as far as the block goes */
        {size + page, 8},                 /* beyond the block: nothing */
    };
    dlmSystem_mdlWillWrite(fresh, hinted, sizeof hinted / sizeof hinted[0]);
#if !QM_TEST_ASAN   /* the sanitizer's heap has no zeroed blocks of its own */
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, probe);
    const bool kernelCan = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    if (kernelCan)
    {
        std::vector<unsigned char> present((lastPage - firstPage) / page);
        ASSERT_EQ(0, mincore(reinterpret_cast<void*>(firstPage), lastPage - firstPage, present.data()));
        std::string expected(present.size(), '.'), seen;
        for (size_t at : {0, 2, 3, 9, 10})
            expected[at] = 'p';
        for (unsigned char state : present)
            seen += state & 1 ? 'p' : '.';
        EXPECT_EQ(expected, seen);
    }
#endif
    const std::vector<unsigned char> zero(size);
    EXPECT_EQ(0, std::memcmp(fresh, zero.data(), size));
    dlmSystem_mdlFree(fresh);

    /* blocks holding bytes: a zeroed block, a small one and one above the zeroed sizes */
    for (size_t bytes : {size_t(25944), size_t(200), size_t(300000)})
    {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(dlmSystem_mdlCalloc(1, bytes));
        ASSERT_NE(nullptr, block);
        std::vector<unsigned char> pattern(bytes);
        for (size_t i = 0; i < bytes; ++i)
            pattern[i] = static_cast<unsigned char>(i * 7 + 1);
        std::memcpy(block, pattern.data(), bytes);
        const DlmHeapRange all[] = {{0, bytes / 3}, {bytes / 2, bytes}};
        dlmSystem_mdlWillWrite(block, all, 2);
        EXPECT_EQ(0, std::memcmp(block, pattern.data(), bytes));
        dlmSystem_mdlFree(block);
    }
    dlmSystem_mdlWillWrite(nullptr, nullptr, 0);
}

TEST(CodePage, ConversionsCountTheTerminatorAndNeverSplitACharacter)
{
    MSWChar w[8];
    EXPECT_EQ(4, mdlCnv_convertMultibyteToUnicode("R\xC3\xA9s", -1, w, 8));   // "Rés"
    EXPECT_STREQ(L"R\u00e9s", w);
    EXPECT_EQ(3, mdlCnv_convertMultibyteToUnicode("abcdef", -1, w, 3));
    EXPECT_STREQ(L"ab", w);
    EXPECT_EQ(3, mdlCnv_convertMultibyteToUnicode("abcdef", 2, w, 8));
    EXPECT_STREQ(L"ab", w);
    // bytes that are not UTF-8 read as Windows-1252
    EXPECT_EQ(4, mdlCnv_convertMultibyteToUnicode("\xE9\x80z", -1, w, 8));
    EXPECT_STREQ(L"\u00e9\u20acz", w);

    char a[8];
    EXPECT_EQ(4, mdlCnv_convertUnicodeToMultibyte(L"R\u00e9", -1, a, 8));
    EXPECT_STREQ("R\xC3\xA9", a);
    EXPECT_EQ(2, mdlCnv_convertUnicodeToMultibyte(L"R\u00e9", -1, a, 3));   // é needs two bytes
    EXPECT_STREQ("R", a);
    EXPECT_LT(mdlCnv_convertUnicodeToMultibyte(nullptr, -1, a, 8), 0);
}

TEST(Time, ManualClockPauseAndAbort)
{
    hostTesting::setTicks(1000);
    EXPECT_EQ(1000u, mdlSystem_getTicks());
    mdlSystem_pauseTicks(12);
    EXPECT_EQ(1012u, mdlSystem_getTicks());
    hostTesting::useRealClock();
    UInt32 t0 = mdlSystem_getTicks();
    mdlSystem_pauseTicks(3);   // 50 ms
    EXPECT_GE(mdlSystem_getTicks() - t0, 2u);

    UInt32 pumps = hostTesting::pumpCount();
    mdlSystem_pumpMessages();
    EXPECT_EQ(pumps + 1, hostTesting::pumpCount());

    EXPECT_FALSE(mdlSystem_extendedAbortRequested());
    hostTesting::raiseAbort();
    mdlSystem_extendedAbortEnable(false);
    EXPECT_FALSE(mdlSystem_extendedAbortRequested());
    mdlSystem_extendedAbortEnable(true);
    EXPECT_TRUE(mdlSystem_extendedAbortRequested());
    EXPECT_FALSE(mdlSystem_extendedAbortRequested());   // reported once

    VersionNumber v{};
    mdlVersion_getVersionNumbers(&v);
    EXPECT_GT(v.release, 0);
}

DWORD spinUntilSet(void* flag)
{
    while (!static_cast<std::atomic<bool>*>(flag)->load())
        std::this_thread::yield();
    return 0;
}

TEST(Threads, WaitEndsWithTheThreadOrMovesTheManualClockByTheTimeOut)
{
    std::atomic<bool> stop{false};
    HANDLE thread = CreateThread(nullptr, 0, spinUntilSet, &stop, 0, nullptr);
    ASSERT_NE(nullptr, thread);

    hostTesting::setTicks(100);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 2000));   // no sleep: the clock moves on
    EXPECT_EQ(100u + 120u, mdlSystem_getTicks());
    hostTesting::useRealClock();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 20));

    stop = true;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
    hostTesting::setTicks(0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 2000));   // ended: the clock stays
    EXPECT_EQ(0u, mdlSystem_getTicks());
    hostTesting::useRealClock();
    EXPECT_TRUE(CloseHandle(thread));

    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(nullptr, 0));
    EXPECT_EQ(nullptr, CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr));
}

TEST(Input, KeyinsAreRecordedInOrder)
{
    hostTesting::clearKeyins();
    mdlInput_sendKeyin(L"active level \"Roads\"", 0, 0, nullptr);
    mdlInput_sendSynchronizedKeyin(L"DOS run.bat", 1, -1, L"QM");
    mdlInput_sendResume(-1);
    const auto& k = hostTesting::keyins();
    ASSERT_EQ(3u, k.size());
    EXPECT_EQ(hostTesting::KeyinRecord::Queued, k[0].kind);
    EXPECT_EQ(L"active level \"Roads\"", k[0].keyin);
    EXPECT_EQ(hostTesting::KeyinRecord::Synchronized, k[1].kind);
    EXPECT_EQ(L"QM", k[1].taskId);
    EXPECT_EQ(hostTesting::KeyinRecord::Resume, k[2].kind);
    EXPECT_EQ(-1, k[2].position);
    hostTesting::clearKeyins();
}

TEST(MessageBoxes, ScriptedAnswersThenDefaultsAllRecorded)
{
    hostTesting::clearMessageBoxes();
    hostTesting::clearAnswers();
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(ACTIONBUTTON_CANCEL, mdlDialog_openMessageBox(MSGBOX_OKCANCEL_112, L"Retry?", MSGBOX_ICON_WARNING));

    struct Case { int id; int expected; } defaults[] = {
        {MSGBOX_OK_97, ACTIONBUTTON_OK}, {MSGBOX_OKCANCEL_100, ACTIONBUTTON_OK}, {MSGBOX_YESNOCANCEL_113, ACTIONBUTTON_YES},
        {MSGBOX_YESNO_121, ACTIONBUTTON_YES}, {MSGBOX_OKCANCEL_13, ACTIONBUTTON_OK}, {MSGBOX_OK_120, ACTIONBUTTON_OK},
    };
    for (const Case& c : defaults)
        EXPECT_EQ(c.expected, mdlDialog_openMessageBox(c.id, L"default", MSGBOX_ICON_QUESTION)) << c.id;

    const auto& shown = hostTesting::messageBoxes();
    ASSERT_EQ(7u, shown.size());
    EXPECT_EQ(MSGBOX_OKCANCEL_112, shown[0].id);
    EXPECT_EQ(L"Retry?", shown[0].text);
    EXPECT_EQ(MSGBOX_ICON_WARNING, shown[0].icon);
    EXPECT_EQ(ACTIONBUTTON_CANCEL, shown[0].answer);
    EXPECT_TRUE(shown[0].scripted);
    EXPECT_FALSE(shown[1].scripted);
    hostTesting::clearMessageBoxes();
}

// A retry question nobody answers is a loop that would never end on its default ("retry"):
// asked again at once, it is cancelled. Other repeated questions keep their default, and a
// scripted answer or another box in between starts afresh.
TEST(MessageBoxes, AnUnansweredRetryAskedAgainIsCancelled)
{
    hostTesting::clearMessageBoxes();
    hostTesting::clearAnswers();
    const struct
    {
        int            id;
        const wchar_t* text;
        int            first, again;
    } cases[] = {
        {MSGBOX_OKCANCEL_112, L"The file is in use.\n\nRetry?", ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL},
        {MSGBOX_YESNOCANCEL_113, L"Press 'Yes' to retry", ACTIONBUTTON_YES, ACTIONBUTTON_CANCEL},
        {MSGBOX_OKCANCEL_100, L"Replace the file?", ACTIONBUTTON_OK, ACTIONBUTTON_OK},
        {MSGBOX_OK_97, L"Retry later", ACTIONBUTTON_OK, ACTIONBUTTON_OK},   // no Cancel to give
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.first, mdlDialog_openMessageBox(c.id, c.text, MSGBOX_ICON_QUESTION)) << c.id;
        EXPECT_EQ(c.again, mdlDialog_openMessageBox(c.id, c.text, MSGBOX_ICON_QUESTION)) << c.id;
        EXPECT_EQ(c.again, mdlDialog_openMessageBox(c.id, c.text, MSGBOX_ICON_QUESTION)) << c.id;
    }
    const wchar_t* retry = L"Retry?";
    EXPECT_EQ(ACTIONBUTTON_OK, mdlDialog_openMessageBox(MSGBOX_OKCANCEL_112, retry, MSGBOX_ICON_QUESTION));
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_EQ(ACTIONBUTTON_OK, mdlDialog_openMessageBox(MSGBOX_OKCANCEL_112, retry, MSGBOX_ICON_QUESTION));
    EXPECT_EQ(ACTIONBUTTON_OK, mdlDialog_openMessageBox(MSGBOX_OKCANCEL_112, retry, MSGBOX_ICON_QUESTION));
    EXPECT_EQ(ACTIONBUTTON_CANCEL, mdlDialog_openMessageBox(MSGBOX_OKCANCEL_112, retry, MSGBOX_ICON_QUESTION));
    hostTesting::clearMessageBoxes();
    EXPECT_EQ(ACTIONBUTTON_OK, mdlDialog_openMessageBox(MSGBOX_OKCANCEL_112, retry, MSGBOX_ICON_QUESTION));
    hostTesting::clearMessageBoxes();
}

TEST(MessageBoxes, AnswersFile)
{
    qmtest::TempFolder temp;
    auto               path = temp / "answers";
    std::ofstream(path) << "# script\nyes\n  No \n4  # cancel\n";
    hostTesting::clearAnswers();
    std::string error;
    ASSERT_EQ(3, hostTesting::loadAnswersFile(path.c_str(), &error)) << error;
    EXPECT_EQ(ACTIONBUTTON_YES, mdlDialog_openMessageBox(-121, L"a", 2));
    EXPECT_EQ(ACTIONBUTTON_NO, mdlDialog_openMessageBox(-121, L"b", 2));
    EXPECT_EQ(ACTIONBUTTON_CANCEL, mdlDialog_openMessageBox(-112, L"c", 2));

    std::ofstream(path) << "ok\nmaybe\n";
    EXPECT_EQ(-1, hostTesting::loadAnswersFile(path.c_str(), &error));
    EXPECT_NE(std::string::npos, error.find(":2: unknown answer 'maybe'"));
    EXPECT_EQ(0u, hostTesting::pendingAnswers());   // a bad file queues nothing
    hostTesting::clearMessageBoxes();
}

} // namespace
