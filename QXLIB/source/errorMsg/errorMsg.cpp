/* User messages: message boxes in a graphical run; the message log and the batch log
   table in a non-graphical one. */
#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <string>
#include "comLog.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "errorMsg.h"
// The answers this code gives when no box is shown. A box's own answer is passed on unchanged, so
// a caller compares both kinds with the same numbers.
static const int kAnswerOK = 3;
static const int kAnswerCancel = 4;

// A macro rather than a constant, because the CREATE TABLE text is joined from adjacent literals
// at compile time.
#define BATCH_TABLE L"Log_BatchReport"
/* VARCHAR(255) columns: longer texts are cut before their quotes are doubled */
static const size_t kColumnLength = 255;
// Size of the stack buffer for formatted messages, terminator included; a text that does not fit
// is formatted on the heap instead.
static const size_t kLocalFormat = 512;

#if QX_WIDE_TEXT
static const WChar* wideOf(const TChar* text, std::wstring&) { return text; }
#else
// In the 8-bit build the wide text lives in keep, so the returned pointer is good only while the
// caller's keep exists and is unchanged. In the wide build the text itself comes back and keep
// stays unused, so callers must not read keep directly.
static const WChar* wideOf(const TChar* text, std::wstring& keep)
{
    size_t n = qxTChar_strlen(text);
    keep.assign(n + 1, L'\0');
    // The string is first sized for one wide character per byte, then shortened to the count the
    // conversion returned.
    keep.resize(qxTChar_towcs(keep.data(), text, n));
    return keep.c_str();
}
#endif

static int defaultAnswer(bool defaultYes)
{
    return defaultYes ? kAnswerOK : kAnswerCancel;
}

/* Opens "Error Messages.log" in the log folder for appending, on the first message; the
   folder itself is made when missing. */
static void openMessageLog()
{
    // The limit of 511 passed below leaves room for the terminator.
    TChar folder[512];
    if (qxConfig_getExpandedWithDefaultExt(folder, COMLOG_VAR_LOG_FOLDER, COMLOG_DEFAULT_LOG_FOLDER, nullptr, 1, false,
                                           false, true, 511, false, true) != 0)
        return;
    TChar path[MAXFILELENGTH];
    qxFile_buildName(path, nullptr, folder, TEXT("Error Messages"), TEXT("log"));
    // The stream is kept in gSettings and reused by later messages. After a failure here or above
    // it stays null, so the next message tries to open the log again.
    gSettings.log.pMessageLog = qxFile_fopen(path, TEXT("a+"));
}

/* One line of the message log: the time and the text on one line. */
static void writeLogLine(const TChar* time, const TChar* text)
{
    if (!gSettings.log.pMessageLog)
        return;
    // Line feeds are replaced in a copy, as the caller's text is const and may still go to the
    // batch table with its line breaks. "A\nB" is logged as "A B".
    std::basic_string<TChar> line(text);
    std::replace(line.begin(), line.end(), TEXT('\n'), TEXT(' '));
    qxFile_fprintf(gSettings.log.pMessageLog, TEXT("%s> %s\n"), time, line.c_str());
    qxFile_fflush(gSettings.log.pMessageLog);   /* a batch that dies later keeps its messages */
}

/* The database layer's text for a failed statement of the batch log, in the message log. */
static void logTableFailure(const TChar* time, int status)
{
    // The failure is only noted in the message log; without that log it is dropped, and the
    // caller's answer is not affected.
    if (!gSettings.log.pMessageLog)
        return;
    WChar heading[128];
    std::swprintf(heading, 128, L"BSIERROR: Couldn't create batch report log table '%ls'", BATCH_TABLE);
    WChar text[512];
    text[0] = 0;
    qxDB_getErrorText(text, heading, 511, status);
    qxFile_fprintf(gSettings.log.pMessageLog, TEXT("%s> %ls\n"), time, text);
    qxFile_fflush(gSettings.log.pMessageLog);
}

/* The text made safe for a quoted literal of a VARCHAR(255) column. */
static void sqlValue(WChar (&out)[2 * kColumnLength + 1], const WChar* text)
{
    // wcsncpy writes no terminator when the text has 255 characters or more, hence the explicit
    // one. Cutting first bounds the result: 255 quotes double to 510 characters, which just fit
    // out with its terminator, and no doubled pair is split.
    WChar cut[kColumnLength + 1];
    std::wcsncpy(cut, text, kColumnLength);
    cut[kColumnLength] = 0;
    out[0] = 0;
    qxDBUtils_convertStringN(out, cut, 2 * kColumnLength);
}

/* Adds the message to the batch log table, which is made on first use. */
static void insertIntoBatchTable(const TChar* time, const TChar* text)
{
    // The table is looked up for each message, so one that is dropped during the run is made
    // again. When it cannot be made, the insert is not tried.
    if (!qxDB_findTable(BATCH_TABLE))
    {
        int status = qxDB_processSQL(L"CREATE TABLE " BATCH_TABLE
                                     L" (Report_Number INTEGER, User_Name VARCHAR(255), Action_Date VARCHAR(255),"
                                     L" Description VARCHAR(255));");
        if (status != 0)
        {
            logTableFailure(time, status);
            return;
        }
    }
    std::wstring keep;
    WChar description[2 * kColumnLength + 1];
    sqlValue(description, wideOf(text, keep));
    WChar userName[kColumnLength + 1];
    // The login name is an 8-bit field in both builds, so it is widened here and not through
    // wideOf, which takes TChar text.
    qxData_wideFromCp1252Field(userName, kColumnLength + 1, gSettings.currentUser.cLoginA,
                               sizeof gSettings.currentUser.cLoginA);
    WChar user[2 * kColumnLength + 1];
    sqlValue(user, userName);
    // Reports are numbered from the row count: an empty table gives 1, one with 7 rows gives 8.
    int rows = qxDB_getNumTableRows(BATCH_TABLE);
    std::wstring timeKeep;
    const WChar* wideTime = wideOf(time, timeKeep);
    // Room for three values of 510 characters and 256 more for the statement's fixed text: 1789
    // characters. Keep this in step when a column is added.
    WChar sql[3 * (2 * kColumnLength + 1) + 256];
    std::swprintf(sql, sizeof sql / sizeof sql[0],
                  L"INSERT INTO %ls (Report_Number, User_Name, Action_Date, Description) VALUES (%d, '%ls', '%ls', '%ls');",
                  BATCH_TABLE, rows + 1, user, wideTime, description);
    int status = qxDB_processSQL(sql);
    if (status != 0)
        logTableFailure(time, status);
}

// The non-graphical test comes first, so it wins even when graphicsMode is set as well. With
// neither set, nothing is shown or logged and the default answer comes back, as it does for a null
// text.
int errorMsg_logMessage(const TChar* text, int boxId, int iconType, bool defaultYes)
{
    if (!text)
        return defaultAnswer(defaultYes);
    if (gSettings.iNonGraphical)
    {
        if (!gSettings.log.pMessageLog)
            openMessageLog();
        /* the time text is a static buffer: keep one copy for the file and the table */
        TChar time[64];
        qxTChar_copyN(time, qxMisc_getAsciiTime(), 63);
        writeLogLine(time, text);
        // The file line is already written at this point, so a failing database does not lose the
        // message when the message log is open.
        if (gSettings.login.Type == STORAGE_MODE_DATABASE && qxDB_isConnected())
            insertIntoBatchTable(time, text);
        return defaultAnswer(defaultYes);
    }
    if (gSettings.graphicsMode)
    {
        std::wstring keep;
        return qxDialog_openMessageBox(boxId, wideOf(text, keep), iconType);
    }
    return defaultAnswer(defaultYes);
}

int errorMsg_logMessageVAList(int boxId, int iconType, bool defaultYes, const TChar* format, va_list args)
{
    if (!format)
        return QX_ERROR;
    TChar local[kLocalFormat];
    local[0] = 0;
    // The first formatting uses up args, so a copy is taken beforehand for the second pass over a
    // long text.
    va_list again;
    va_copy(again, args);
    int length = qxTChar_vsnprintf(local, kLocalFormat - 1, format, args);
    int answer;
    // The length counts the whole text, not the part stored. 511 characters still fit local with
    // the terminator; 512 go to the heap, with 513 characters allocated. A negative length also
    // takes this branch and passes on what local holds.
    if (length < static_cast<int>(kLocalFormat))
        answer = errorMsg_logMessage(local, boxId, iconType, defaultYes);
    else if (TChar* text = static_cast<TChar*>(dlmSystem_mdlMalloc((static_cast<size_t>(length) + 1) * sizeof(TChar))))
    {
        qxTChar_vsnprintf(text, static_cast<size_t>(length), format, again);
        answer = errorMsg_logMessage(text, boxId, iconType, defaultYes);
        dlmSystem_mdlFree(text);
    }
    else
    {
        /* the session goes on: the caller takes its default */
        errorMsg_logMessage(TEXT("FATAL ERROR: Insufficient memory to continue. Aborting."), boxId, iconType,
                            defaultYes);
        answer = defaultAnswer(defaultYes);
    }
    va_end(again);
    return answer;
}

int errorMsg_logMessageV(int boxId, int iconType, bool defaultYes, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = errorMsg_logMessageVAList(boxId, iconType, defaultYes, format, args);
    va_end(args);
    return answer;
}

int errorMsg_askRetry(int* asked, int boxId, int iconType, const WChar* text)
{
    if (!asked || !text)
        return kAnswerCancel;
    // Tests the count before raising it. In a batch run that starts at 0, the first call shows the
    // box and leaves 1; the second finds 1, logs the text and returns 4. A graphical run shows the
    // box each time.
    const bool again = (*asked)++ > 0;
    if (gSettings.iNonGraphical && again)
    {
        /* the host answers a batch run's box at once: asking again would loop for ever */
        std::wstring line = std::wstring(L"No answer in a non-graphical run, given up: ") + text;
#if QX_WIDE_TEXT
        errorMsg_logMessage(line.c_str(), boxId, iconType, false);
#else
        // Up to four bytes per wide character, plus the terminator.
        std::string narrow(4 * line.size() + 1, '\0');
        qxTChar_fromwcs(narrow.data(), line.c_str(), narrow.size() - 1);
        errorMsg_logMessage(narrow.c_str(), boxId, iconType, false);
#endif
        return kAnswerCancel;
    }
    return qxDialog_openMessageBox(boxId, text, iconType);
}

// Drops the message's answer, so callers get a status only: 0 means the text was handed on, not
// that it was shown or written.
static int logFixed(const TChar* text, int boxId, int iconType)
{
    if (!text)
        return QX_ERROR;
    errorMsg_logMessage(text, boxId, iconType, true);
    return 0;
}

int errorMsg_logInfo(const TChar* text)
{
    return logFixed(text, -119, 1);
}

int errorMsg_logInfoV(const TChar* format, ...)
{
    if (!format)
        return QX_ERROR;
    va_list args;
    va_start(args, format);
    int answer = errorMsg_logMessageVAList(-119, 1, true, format, args);
    va_end(args);
    return answer;
}

int errorMsg_logInfoLarge(const TChar* text)
{
    return logFixed(text, -97, 1);
}

int errorMsg_logInfoSmall(const TChar* text)
{
    return logFixed(text, -97, 1);
}

int errorMsg_logDBError(const WChar* sql, int status)
{
    if (!sql)
        return QX_ERROR;
    // Starts empty and is filled up to 1023 characters, so it can be passed on even if the
    // database layer writes nothing.
    WChar text[1024];
    text[0] = 0;
    qxDB_getErrorText(text, sql, 1023, status);
#if QX_WIDE_TEXT
    return logFixed(text, -120, 3);
#else
    std::string narrow(4 * 1024, '\0');
    qxTChar_fromwcs(narrow.data(), text, narrow.size() - 1);
    return logFixed(narrow.c_str(), -120, 3);
#endif
}

int errorMsg_noPrivilege(const TChar* privilege)
{
    if (!privilege)
        return logFixed(TEXT("WARNING: You do not currently have the required privileges."), -119, 4);
    errorMsg_logMessageV(-119, 4, true,
                         TEXT("WARNING: You do not currently have the required '%s' privilege.\n\n")
                         TEXT("Contact your Quillmarsh Server Administrator to be granted this privilege."),
                         privilege);
    return 0;
}

// The copy is given no buffer size. The longest text here has 55 characters, so a new one must
// stay below 64 to fit the caller's buffer.
int errorMsg_getFromErrNo(TChar* buffer, int errNo)
{
    if (!buffer)
        return QX_ERROR;
    const TChar* text;
    switch (errNo)
    {
    case 2: text = TEXT("File or path not found."); break;
    case 13: text = TEXT("The file either already exists or could not be created."); break;
    case 22: text = TEXT("The file name contains invalid characters."); break;
    default:
        qxTChar_strcpy(buffer, TEXT("Unknown file error."));
        return QX_ERROR;
    }
    qxTChar_strcpy(buffer, text);
    return 0;
}
