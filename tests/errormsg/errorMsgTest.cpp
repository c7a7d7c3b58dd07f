// User messages: boxes in a graphical run, the message log and default answers in a
// non-graphical one, the fixed kinds, the formatted forms and error-number texts.
#include <string>
#include "../log/logFixture.h"
#include "errorMsg.h"
#include "host/testingWin.h"
#include "mdlDialog.h"

using namespace qmlog;

namespace {

// None stands for the time before the run is known to be graphical or batch, with both settings
// off.
enum class RunKind { None, Graphical, Batch };

// Starts every test with no recorded boxes, no queued answers and no run kind, so a test has to
// choose its run with setRun before a message can appear anywhere.
class MessageTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        // Dictionary storage keeps batch messages in the file alone, so these tests need no
        // database table.
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        setRun(RunKind::None);
    }

    void TearDown() override
    {
        // The allocation limit is lifted first, so that a test that ended early cannot make the
        // rest of the clean-up fail.
        hostTesting::failAllocationsAbove(0);
        hostTesting::clearAnswers();
        gSettings.iNonGraphical = 0;
        gSettings.graphicsMode = false;
        LogTest::TearDown();
    }

    // Sets both flags from one value, so they cannot both be on, and None clears the two.
    static void setRun(RunKind run)
    {
        gSettings.iNonGraphical = run == RunKind::Batch;
        gSettings.graphicsMode = run == RunKind::Graphical;
    }

    std::string messageLog() const
    {
        // The log is still open and its last lines may sit in the stream's buffer, so it is
        // flushed before the file is read. untimed() puts a T where the time stamps stand.
        if (gSettings.log.pMessageLog)
            std::fflush(gSettings.log.pMessageLog);
        return untimed(readFile(folder / "Error Messages.log"));
    }

    // Gives the text of the newest box and, if asked, its id and icon. With no box it returns a
    // marker text, which makes a comparison fail instead of calling back() on an empty list, and
    // leaves id and icon as they were.
    static std::wstring lastBox(int* id = nullptr, int* icon = nullptr)
    {
        const auto& boxes = hostTesting::messageBoxes();
        if (boxes.empty())
            return L"<none>";
        if (id)
            *id = boxes.back().id;
        if (icon)
            *icon = boxes.back().icon;
        return boxes.back().text;
    }
};

// The last argument picks the answer when nobody can be asked: true gives 3, false gives 4. Four
// calls leave three lines, since a null text is answered but not logged, and line breaks inside a
// text become blanks.
TEST_F(MessageTest, BatchRunLogsOneLinePerMessageAndGivesTheDefaultAnswer)
{
    setRun(RunKind::Batch);
    fs::remove_all(folder);   // made on the first message
    EXPECT_EQ(3, errorMsg_logMessage(TEXT("first"), -119, 1, true));
    EXPECT_EQ(4, errorMsg_logMessage(TEXT("Delete it?"), -121, 2, false));   // not 6 or 7 for a Yes/No box
    EXPECT_EQ(3, errorMsg_logMessage(TEXT("line one\nline two\nline three"), -120, 3, true));
    EXPECT_EQ(4, errorMsg_logMessage(nullptr, -120, 3, false));
    EXPECT_EQ("T> first\nT> Delete it?\nT> line one line two line three\n", messageLog());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// The default passed is true, so getting No back proves that the answer came from the box. A
// graphical run neither opens the message log nor creates its file.
TEST_F(MessageTest, GraphicalRunShowsTheBoxAndGivesItsAnswer)
{
    setRun(RunKind::Graphical);
    hostTesting::pushAnswer(ACTIONBUTTON_NO);
    EXPECT_EQ(ACTIONBUTTON_NO, errorMsg_logMessage(TEXT("Replace the table?"), -121, 2, true));
    int id = 0, icon = 0;
    EXPECT_EQ(L"Replace the table?", lastBox(&id, &icon));
    EXPECT_EQ(-121, id);
    EXPECT_EQ(2, icon);
    EXPECT_EQ(nullptr, gSettings.log.pMessageLog);
    EXPECT_FALSE(fs::exists(folder / "Error Messages.log"));
}

// With both flags off the caller still gets the default answer, 3 or 4, but there is no box and no
// log.
TEST_F(MessageTest, BeforeTheRunKindIsKnownNothingIsShown)
{
    EXPECT_EQ(3, errorMsg_logMessage(TEXT("early"), -119, 1, true));
    EXPECT_EQ(4, errorMsg_logMessage(TEXT("early"), -119, 1, false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(nullptr, gSettings.log.pMessageLog);
}

// The fixed kinds differ in box id, icon and wording and share one signature, so a table of
// function pointers covers them.
TEST_F(MessageTest, FixedKindsUseTheirBoxAndIcon)
{
    setRun(RunKind::Graphical);
    // For errorMsg_noPrivilege a null text is valid and selects the general warning, while a name
    // is quoted and adds the advice to contact the administrator.
    struct Case { int (*call)(const TChar*); const TChar* text; int id; int icon; const wchar_t* shown; } cases[] = {
        {errorMsg_logInfo, TEXT("Done."), -119, 1, L"Done."},
        {errorMsg_logInfoLarge, TEXT("Report ready."), -97, 1, L"Report ready."},
        {errorMsg_logInfoSmall, TEXT("Saved."), -97, 1, L"Saved."},
        {errorMsg_noPrivilege, nullptr, -119, 4, L"WARNING: You do not currently have the required privileges."},
        {errorMsg_noPrivilege, TEXT("Edit Standards"), -119, 4,
         L"WARNING: You do not currently have the required 'Edit Standards' privilege.\n\n"
         L"Contact your Quillmarsh Server Administrator to be granted this privilege."},
    };
    for (const Case& c : cases)
    {
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // the fixed kinds give 0 whatever the answer
        EXPECT_EQ(0, c.call(c.text));
        int id = 0, icon = 0;
        EXPECT_EQ(c.shown, lastBox(&id, &icon));
        EXPECT_EQ(c.id, id);
        EXPECT_EQ(c.icon, icon);
    }
    // Empties the list so that the check after the null calls sees only boxes they might have
    // shown. A null text gives 32768 and no box.
    hostTesting::clearMessageBoxes();
    EXPECT_EQ(32768, errorMsg_logInfo(nullptr));
    EXPECT_EQ(32768, errorMsg_logInfoLarge(nullptr));
    EXPECT_EQ(32768, errorMsg_logInfoSmall(nullptr));
    EXPECT_EQ(32768, errorMsg_logInfoV(nullptr));
    EXPECT_EQ(32768, errorMsg_logDBError(nullptr, -1));
    EXPECT_EQ(32768, errorMsg_logMessageV(-119, 1, true, nullptr));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    // Unlike the fixed kinds above, the formatted form passes on the answer of the box.
    EXPECT_EQ(ACTIONBUTTON_CANCEL, errorMsg_logInfoV(TEXT("%d rows in '%s'"), 12, TEXT("Roads")));
    EXPECT_EQ(L"12 rows in 'Roads'", lastBox());

    // an ODBC error (a negative status) adds no server text
    EXPECT_EQ(0, errorMsg_logDBError(L"SELECT * FROM Roads", -1));
    int id = 0, icon = 0;
    EXPECT_EQ(L"SELECT * FROM Roads", lastBox(&id, &icon));
    EXPECT_EQ(-120, id);
    EXPECT_EQ(3, icon);
}

// Two lengths around the local buffer: 600 letters and two brackets make 602 characters and need
// more room, while 511 characters and their terminator make 512 and still fit.
TEST_F(MessageTest, LongFormattedMessagePassesOnWhole)
{
    setRun(RunKind::Graphical);
    std::basic_string<TChar> word(600, TEXT('w'));
    EXPECT_EQ(ACTIONBUTTON_OK, errorMsg_logMessageV(-119, 1, true, TEXT("<%s>"), word.c_str()));
    EXPECT_EQ(L"<" + std::wstring(600, L'w') + L">", lastBox());
    std::basic_string<TChar> fits(509, TEXT('f'));   // 511 characters with the brackets: the local buffer
    errorMsg_logMessageV(-119, 1, true, TEXT("<%s>"), fits.c_str());
    EXPECT_EQ(L"<" + std::wstring(509, L'f') + L">", lastBox());
}

// The 600 letters do not fit the local buffer, so formatting must allocate, and the limit of 256
// makes that fail.
TEST_F(MessageTest, OutOfMemoryWhileFormattingGivesTheDefaultAndCarriesOn)
{
    std::basic_string<TChar> word(600, TEXT('w'));
    hostTesting::failAllocationsAbove(256);
    setRun(RunKind::Graphical);
    // OK is queued but the call passes false, so Cancel coming back shows that the default wins
    // over the answer to the memory warning. The warning still uses the caller's box id, -121.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_EQ(ACTIONBUTTON_CANCEL, errorMsg_logMessageV(-121, 2, false, TEXT("%s"), word.c_str()));
    int id = 0;
    EXPECT_EQ(L"FATAL ERROR: Insufficient memory to continue. Aborting.", lastBox(&id));
    EXPECT_EQ(-121, id);

    setRun(RunKind::Batch);
    EXPECT_EQ(ACTIONBUTTON_OK, errorMsg_logMessageV(-119, 1, true, TEXT("%s"), word.c_str()));
    // Lifted before the log is read back, so the limit applies to the message calls and not to the
    // checking.
    hostTesting::failAllocationsAbove(0);
    EXPECT_EQ("T> FATAL ERROR: Insufficient memory to continue. Aborting.\n", messageLog());
}

// An unknown number, 0 included, still writes a general text into the buffer but returns 32768
// instead of 0.
TEST(ErrNoText, KnownNumbersHaveTheirText)
{
    struct Case { int number; const TChar* text; int status; } cases[] = {
        {2, TEXT("File or path not found."), 0},
        {13, TEXT("The file either already exists or could not be created."), 0},
        {22, TEXT("The file name contains invalid characters."), 0},
        {5, TEXT("Unknown file error."), 32768},
        {0, TEXT("Unknown file error."), 32768},
    };
    for (const Case& c : cases)
    {
        // The function is given no size, so the buffer must be large enough. The longest text here
        // has 55 characters and fits in 64 with its terminator.
        TChar buffer[64] = {0};
        EXPECT_EQ(c.status, errorMsg_getFromErrNo(buffer, c.number));
        EXPECT_EQ(utf8(c.text), utf8(buffer)) << c.number;
    }
    // A null buffer gives 32768 even for number 2, which is a known one.
    EXPECT_EQ(32768, errorMsg_getFromErrNo(nullptr, 2));
}

} // namespace
