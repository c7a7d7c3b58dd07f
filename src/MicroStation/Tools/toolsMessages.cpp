#include "toolsMessages.h"
#include <algorithm>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>
#include "disciplineFile.h"
#include "disciplines.h"
#include "errorMsg.h"
#include "login.h"
#include "mainSettings.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxFile.h"
#include "qxFileLock.h"
#include "qxList.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "qxSystem.h"
#include "qxTChar.h"
#include "mdlListModel.h"
#include "mdlOutput.h"
#include "userManager.h"

namespace {

const wchar_t* const kExtension = L"message";

/* a native text line keeps what the original reader's line buffer held; a user line all
   that its field holds once the doubled apostrophes are undone, so a recipient list of 255
   characters comes back whole */
constexpr size_t kUserLineChars = 2 * (sizeof TOOLS_MESSAGE::from - 1);
constexpr size_t kTextLineChars = 1022;
/* the database's Message column */
constexpr size_t kColumnChars = 255;

bool inDatabase() { return gSettings.login.Type == STORAGE_MODE_DATABASE; }

const wchar_t* userColumn(int mailbox) { return mailbox == TOOLS_MAILBOX_Inbox ? L"Message_From" : L"Message_To"; }

/* the field of the record that holds the stored user text, and the one the owner fills */
char* userField(TOOLS_MESSAGE& m) { return m.mailbox == TOOLS_MAILBOX_Inbox ? m.from : m.to; }
char* ownerField(TOOLS_MESSAGE& m) { return m.mailbox == TOOLS_MAILBOX_Inbox ? m.to : m.from; }

/* Both stores keep a message on one line: each line break becomes the pair \n, and a
   backslash the pair \\, so a backslash the user typed before an "n" stays text. */
std::string escapeLineBreaks(const char* text)
{
    std::string out;
    for (; *text; ++text)
        if (*text == '\n')
            out += "\\n";
        else if (*text == '\\')
            out += "\\\\";
        else
            out += *text;
    return out;
}

/* A backslash before anything but "n" or a backslash is text, as older stores wrote it. */
std::string unescapeLineBreaks(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\'))
        {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        }
        else
            out += text[i];
    return out;
}

/* The length of the escaped text's longest start that holds at most limit characters and
   splits no pair. */
size_t wholePairsWithin(const std::string& escaped, size_t limit)
{
    size_t keep = 0;
    while (keep < escaped.size())
    {
        const size_t step = escaped[keep] == '\\' && keep + 1 < escaped.size() ? 2 : 1;
        if (keep + step > limit)
            break;
        keep += step;
    }
    return keep;
}

/* the text as the database layer writes it inside quotes: line feeds dropped, apostrophes doubled */
std::string quotedTextA(const std::string& text)
{
    std::vector<char> out(2 * text.size() + 1);
    qxDBUtils_convertStringNA(out.data(), text.c_str(), 2 * text.size());
    return out.data();
}

std::wstring quotedText(const std::string& text)
{
    std::vector<WChar> wide(text.size() + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), text.c_str(), text.size() + 1);
    std::vector<WChar> out(2 * text.size() + 1);
    qxDBUtils_convertString(out.data(), wide.data());
    return out.data();
}

std::string undoubleApostrophes(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        out += text[i];
        if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'')
            ++i;
    }
    return out;
}

void copyField(char* field, size_t size, const std::string& text)
{
    size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

/* ---- the native file ---- */

/* the file's path; wide, when given, receives it too */
int nativePath(TChar* path, const wchar_t* name, wchar_t* wide = nullptr)
{
    /* the file stays in the discipline's folder whatever the login held */
    if (!disciplines_isSafeName(name))
        return QX_ERROR;
    wchar_t built[MAXFILELENGTH];
    int status = disciplineFile_buildFileName(built, name, kExtension);
    qxTChar_fromwcs(path, built, MAXFILELENGTH - 1);
    if (wide)
        std::wcscpy(wide, built);
    return status;
}

/* The file has the Windows text-mode form that clients of the same discipline share: the
   record stream is written with every byte 10 as the pair 13, 10 (integer bytes included)
   and read back with each pair 13, 10 as 10; byte 26 is data, not the end of the file. */
void appendInt(std::string* record, Int64 value)
{
    const UInt32 v = static_cast<UInt32>(value);
    for (int shift = 0; shift < 32; shift += 8)
        *record += static_cast<char>((v >> shift) & 0xFF);
}

std::string toTextMode(const std::string& stream)
{
    std::string out;
    out.reserve(stream.size() + stream.size() / 16);
    for (char c : stream)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string fromTextMode(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            out += bytes[i];
    return out;
}

/* A reader over the translated record stream. */
struct RecordReader
{
    const std::string& data;
    size_t             at = 0;

    /* false when the stream ends inside the integer */
    bool readInt(UInt32* value)
    {
        if (data.size() - at < 4)
            return false;
        *value = 0;
        for (int i = 0; i < 4; ++i)
            *value |= UInt32(static_cast<unsigned char>(data[at + i])) << (8 * i);
        at += 4;
        return true;
    }
    /* The whole line is consumed, so a longer one cannot shift the records after it; at
       most keep characters are kept. False when the stream ends before the line break. */
    bool readLine(size_t keep, std::string* line)
    {
        const size_t end = data.find('\n', at);
        if (end == std::string::npos)
        {
            at = data.size();
            return false;
        }
        line->assign(data, at, std::min(end - at, keep));
        at = end + 1;
        return true;
    }
};

/* One record of the file, in its text-mode form. */
std::string nativeRecord(const std::string& user, const std::string& text, const TOOLS_MESSAGE& m)
{
    std::string record;
    appendInt(&record, m.status);
    record += quotedTextA(user) + '\n' + quotedTextA(text) + '\n';
    appendInt(&record, m.sendDate);
    appendInt(&record, m.readDate);
    appendInt(&record, m.displayType);
    return toTextMode(record);
}

/* A native mailbox is locked as a table is, by a lock file beside it, for each delivery
   and each read-modify-write, so a message delivered meanwhile is not written over. A
   database mailbox needs none (an insert is one statement). */
class MailboxLock
{
public:
    explicit MailboxLock(const wchar_t* name)
    {
        if (inDatabase())
            return;
        m_needed = true;
        if (nativePath(m_path, name, m_shown) != QX_SUCCESS)
            return;
        m_stream = login_createLockFile(m_path, !gSettings.iNonGraphical);
        if (!m_stream)
            errorMsg_logMessageV(-97, 4, true,
                                 TEXT("ERROR: The mailbox:\n '%ls'\nis locked by another user, so it was not ")
                                 TEXT("changed.\n\nPlease try again later."),
                                 m_shown);
    }
    ~MailboxLock()
    {
        if (m_stream)
            qxFile_deleteLockFile(&m_stream, m_path);
    }
    MailboxLock(const MailboxLock&) = delete;
    MailboxLock& operator=(const MailboxLock&) = delete;
    bool held() const { return !m_needed || m_stream; }

private:
    bool    m_needed = false;
    TChar   m_path[MAXFILELENGTH] = {};
    wchar_t m_shown[MAXFILELENGTH] = {};
    FILE*   m_stream = nullptr;
};

void reportUnwritable(const wchar_t* shown)
{
    errorMsg_logMessageV(-97, 4, true,
                         TEXT("ERROR: Couldn't write to output file:\n '%ls'\n\nPlease check that you have the ")
                         TEXT("necessary privileges to write to this location."),
                         shown);
}

bool readWholeFile(const TChar* path, std::string* bytes);
int  exportNative(const wchar_t* name, const std::string& bytes);

/* Stores the records (each nativeRecord's bytes) in the native mailbox in one write. */
int storeNative(const wchar_t* name, const std::string& records)
{
    const MailboxLock lock(name);
    if (!lock.held())
        return QX_ERROR;
    TChar path[MAXFILELENGTH];
    wchar_t shown[MAXFILELENGTH];
    if (nativePath(path, name, shown) != QX_SUCCESS)
        return QX_ERROR;
    /* the mailbox with the message added goes beside it and is renamed over it, so a
       delivery that fails leaves no part of the message and no empty mailbox */
    std::string bytes;
    if (qxFile_exists(path) && !readWholeFile(path, &bytes))
    {
        reportUnwritable(shown);
        return QX_ERROR;
    }
    return exportNative(name, bytes + records);
}

bool readWholeFile(const TChar* path, std::string* bytes)
{
    FILE* file = qxFile_fopen(path, TEXT("rb"));
    if (!file)
        return false;
    char buffer[4096];
    for (size_t n; (n = qxFile_fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes->append(buffer, n);
    qxFile_fclose(file);
    return true;
}

int importNative(QXLIB_LINKEDLISTNODE* list, const wchar_t* name, const wchar_t* user, int mailbox)
{
    TChar path[MAXFILELENGTH];
    std::string bytes;
    if (nativePath(path, name) != QX_SUCCESS || !qxFile_exists(path) || !readWholeFile(path, &bytes))
        return QX_ERROR;
    const std::string stream = fromTextMode(bytes);
    RecordReader reader{stream};
    int status = QX_SUCCESS, count = 0;
    QXLIB_LINKEDLISTNODE* last = nullptr;
    for (UInt32 stored; status == QX_SUCCESS && reader.readInt(&stored); ++count)
    {
        TOOLS_MESSAGE m{};
        m.mailbox = mailbox;
        m.status = static_cast<Int32>(stored);
        std::string userText, text;
        UInt32 sendDate, readDate, displayType;
        if (!reader.readLine(kUserLineChars, &userText) || !reader.readLine(kTextLineChars, &text) ||
            !reader.readInt(&sendDate) || !reader.readInt(&readDate) || !reader.readInt(&displayType))
        {
            status = QX_ERROR;   // a cut record: those before it stay read
            break;
        }
        copyField(userField(m), sizeof m.from, undoubleApostrophes(userText));
        qxData_wideToCp1252Field(ownerField(m), sizeof m.from, user);
        copyField(m.text, sizeof m.text, unescapeLineBreaks(undoubleApostrophes(text)));
        m.sendDate = sendDate;
        m.readDate = readDate;
        m.displayType = static_cast<Int32>(displayType);
        status = qxList_appendMember(list, &last, &m);
    }
    return count == 0 ? QX_ERROR : status;
}

/* The whole mailbox is written to a new file beside the old and renamed over it, so a
   failed rewrite leaves the stored messages as they were. No messages: no file. */
int exportNative(const wchar_t* name, const std::string& bytes)
{
    TChar path[MAXFILELENGTH];
    wchar_t shown[MAXFILELENGTH];
    if (nativePath(path, name, shown) != QX_SUCCESS)
        return QX_ERROR;
    if (bytes.empty())
    {
        if (qxFile_exists(path))
            qxFile_remove(path, QXFILE_FIND_FILES, false, nullptr, nullptr);
        return qxFile_exists(path) ? QX_ERROR : QX_SUCCESS;
    }
    TChar fresh[MAXFILELENGTH] = TEXT("");
    FILE* file = qxFile_getTemporaryBeside(fresh, path) == QX_SUCCESS
                     ? qxFile_fopenWithRetry(fresh, TEXT("wb"))
                     : nullptr;
    if (!file)
    {
        if (fresh[0])
            qxFile_remove(fresh, QXFILE_FIND_FILES, false, nullptr, nullptr);
        reportUnwritable(shown);
        return QX_ERROR;
    }
    bool written = qxFile_fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = qxFile_fclose(file) == 0 && written;
    /* the mailbox is shared by the discipline's users: its permissions stay */
    WChar freshW[MAXFILELENGTH];
    qxTChar_towcs(freshW, fresh, MAXFILELENGTH - 1);
    freshW[MAXFILELENGTH - 1] = 0;
    if (!written || qxFile_replaceWithTemporaryW(shown, freshW, false) != QX_SUCCESS)
    {
        qxFile_remove(fresh, QXFILE_FIND_FILES, false, nullptr, nullptr);
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

/* ---- the database table ---- */

int quotedName(std::wstring* quoted, const wchar_t* name)
{
    std::vector<WChar> out(2 * std::wcslen(name) + 3);
    int status = qxDB_quoteIdentifier(out.data(), name);
    *quoted = out.data();
    return status;
}

int createTable(const wchar_t* name, const std::wstring& quoted, int mailbox)
{
    const std::wstring sql = L"CREATE TABLE " + quoted + L" ( Status INT, " + userColumn(mailbox) +
                             L" VARCHAR(255), Message VARCHAR(255), Send_Date INT, Read_Date INT, Display_Type INT );";
    int status = qxDB_processSQL(sql.c_str());
    if (status == QX_SUCCESS)
        return status;
    std::wstring text = L"ERROR: Couldn't create table '" + std::wstring(name) + L"' using SQL:\n'" + sql + L"'";
    WChar driver[1024];
    if (qxDB_getDriverErrorText(driver, 1024, status) == QX_SUCCESS && driver[0])
        text += L"\n\n" + std::wstring(driver);
    std::vector<TChar> shown(4 * text.size() + 1);
    qxTChar_fromwcs(shown.data(), text.c_str(), shown.size() - 1);
    errorMsg_logMessage(shown.data(), -119, 4, true);
    return status;
}

int storeDatabase(const wchar_t* name, const std::string& user, const std::string& text, const TOOLS_MESSAGE& m)
{
    std::wstring quoted;
    int status = quotedName(&quoted, name);
    if (status != QX_SUCCESS)
        return status;
    auto date = [](Int64 value) { return std::to_wstring(static_cast<Int32>(static_cast<UInt32>(value))); };
    const std::wstring sql = L"INSERT INTO " + quoted + L" (Status, " + userColumn(m.mailbox) +
                             L", Message, Send_Date, Read_Date, Display_Type) VALUES (" + std::to_wstring(m.status) +
                             L", '" + quotedText(user) + L"', '" + quotedText(text) + L"', " + date(m.sendDate) + L", " +
                             date(m.readDate) + L", " + std::to_wstring(m.displayType) + L");";
    status = qxDB_processSQL(sql.c_str());
    if (status != QX_SUCCESS)
        errorMsg_logDBError(
            (L"ERROR: Couldn't insert into table '" + std::wstring(name) + L"' using SQL statement:\n'" + sql + L"'.").c_str(),
            status);
    return status;
}

int importDatabase(QXLIB_LINKEDLISTNODE* list, const wchar_t* name, const wchar_t* user, int mailbox)
{
    std::wstring quoted;
    if (quotedName(&quoted, name) != QX_SUCCESS || !qxDB_findTable(quoted.c_str()))
        return QX_ERROR;
    const std::wstring sql = L"SELECT * FROM " + quoted;
    UInt16 id = 0;
    int status = qxDB_openCursorWithID(&id, sql.c_str());
    if (status != QX_SUCCESS)
    {
        errorMsg_logDBError((L"ERROR: Sql query failed:\n\n '" + sql + L"'").c_str(), status);
        return status;
    }
    MS_sqldaW row{};
    QXLIB_LINKEDLISTNODE* last = nullptr;
    while (status == QX_SUCCESS && qxDB_fetchRowByID(&row, id) == 0)
    {
        TOOLS_MESSAGE m{};
        m.mailbox = mailbox;
        m.readDate = static_cast<UInt32>(qxDBUtils_getSqlColumnInt(&row, L"Read_Date"));
        m.sendDate = static_cast<UInt32>(qxDBUtils_getSqlColumnInt(&row, L"Send_Date"));
        m.status = qxDBUtils_getSqlColumnInt(&row, L"Status");
        m.displayType = qxDBUtils_getSqlColumnInt(&row, L"Display_Type");
        const WChar* userText = qxDBUtils_getSqlColumnDataP(&row, userColumn(mailbox));
        qxData_wideToCp1252Field(userField(m), sizeof m.from, userText ? userText : L"");
        qxData_wideToCp1252Field(ownerField(m), sizeof m.from, user);
        if (const WChar* message = qxDBUtils_getSqlColumnDataP(&row, L"Message"))
        {
            std::vector<WChar> wide(std::wcslen(message) + 1);
            qxDBUtils_unconvertString(wide.data(), message);
            std::vector<char> narrow(wide.size());
            qxData_wideToCp1252Field(narrow.data(), narrow.size(), wide.data());
            copyField(m.text, sizeof m.text, unescapeLineBreaks(narrow.data()));
        }
        status = qxList_appendMember(list, &last, &m);
    }
    qxDB_freeSQLDADescriptor(&row);
    qxDB_closeCursorByID(id);
    return status;
}

int exportDatabase(const wchar_t* name, int mailbox)
{
    std::wstring quoted;
    int status = quotedName(&quoted, name);
    if (status != QX_SUCCESS)
        return status;
    if (!qxDB_findTable(quoted.c_str()))
        return createTable(name, quoted, mailbox);
    WChar error[512] = L"";
    return qxDB_deleteTable(quoted.c_str(), nullptr, error);
}

/* The Message column holds 255 characters: a longer stored text is cut there, never
   inside an escaped pair. */
std::string cutForColumn(std::string text)
{
    if (text.size() <= kColumnChars)
        return text;
    text.resize(wholePairsWithin(text, kColumnChars));
    return text;
}

/* A file's line keeps 1022 characters once apostrophes are doubled: a longer text is cut
   where it is written, never inside a pair, so the reader's own cut takes nothing. */
std::string cutForLine(std::string text)
{
    size_t keep = 0, used = 0;
    while (keep < text.size())
    {
        const size_t step = text[keep] == '\\' && keep + 1 < text.size() ? 2 : 1;
        const size_t width = text[keep] == '\'' ? 2 : step;
        if (used + width > kTextLineChars)
            break;
        keep += step;
        used += width;
    }
    text.resize(keep);
    return text;
}

/* The escaped text as the store keeps it. */
std::string storedForm(const std::string& escaped)
{
    return inDatabase() ? cutForColumn(escaped) : cutForLine(escaped);
}

/* Stores the messages in the mailbox together: all of them or none (a native mailbox is
   written once, a database's rows go in one transaction). The sender is the user text of
   an Inbox, the recipients that of the others. */
int storeMessages(const wchar_t* name, const std::vector<TOOLS_MESSAGE>& messages)
{
    const auto userOf = [](const TOOLS_MESSAGE& m) { return std::string(m.mailbox == TOOLS_MAILBOX_Inbox ? m.from : m.to); };
    const auto textOf = [](const TOOLS_MESSAGE& m) { return storedForm(escapeLineBreaks(m.text)); };
    if (!inDatabase())
    {
        std::string records;
        for (const TOOLS_MESSAGE& m : messages)
            records += nativeRecord(userOf(m), textOf(m), m);
        return storeNative(name, records);
    }
    if (messages.size() == 1)
        return storeDatabase(name, userOf(messages[0]), textOf(messages[0]), messages[0]);
    int status = qxDB_beginTransaction();
    for (size_t i = 0; i < messages.size() && status == QX_SUCCESS; ++i)
        status = storeDatabase(name, userOf(messages[i]), textOf(messages[i]), messages[i]);
    if (status == QX_SUCCESS)
        status = qxDB_commitTransaction();
    if (status != QX_SUCCESS)
        qxDB_rollbackTransaction();
    return status;
}

int storeMessage(const wchar_t* name, const TOOLS_MESSAGE& m)
{
    return storeMessages(name, {m});
}

/* A database mailbox is created before the first message goes in; a native file is made by
   appending. */
int ensureMailbox(const wchar_t* name, int mailbox)
{
    if (!inDatabase())
        return QX_SUCCESS;
    std::wstring quoted;
    int status = quotedName(&quoted, name);
    if (status != QX_SUCCESS || qxDB_findTable(quoted.c_str()))
        return status;
    return createTable(name, quoted, mailbox);
}

std::wstring wideLogin(const char* login)
{
    std::vector<WChar> wide(std::strlen(login) + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), login, wide.size());
    return wide.data();
}

/* A message longer than the store keeps is cut there for every recipient: the sender is
   told in the message centre. */
void noteCut(const TOOLS_MESSAGE& message)
{
    const std::string escaped = escapeLineBreaks(message.text), kept = storedForm(escaped);
    if (kept.size() == escaped.size())
        return;
    WChar text[512];
    std::swprintf(text, 512, L"The message to '%ls' was cut to its first %d characters, as much as a mailbox keeps.",
                  wideLogin(message.to).c_str(), int(unescapeLineBreaks(kept).size()));
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, text, nullptr, OUTPUTMESSAGE_ALERT_None);
}

} // namespace

std::vector<std::string> toolsMessages_splitLogins(const char* to)
{
    std::vector<std::string> logins;
    for (const char* c = to ? to : ""; *c;)
    {
        while (*c == ' ' || *c == '\t')
            ++c;
        std::string login;
        if (*c == '"')
        {
            for (++c; *c; ++c)
                if (*c == '"' && c[1] == '"')
                    login += *c++;
                else if (*c == '"')
                {
                    ++c;
                    break;
                }
                else
                    login += *c;
            while (*c && *c != ',')
                ++c;
        }
        else
        {
            while (*c && *c != ',')
                login += *c++;
            const size_t last = login.find_last_not_of(" \t");
            login.erase(last == std::string::npos ? 0 : last + 1);
        }
        if (!login.empty())
            logins.push_back(login);
        if (*c == ',')
            ++c;
    }
    return logins;
}

namespace {

std::vector<std::string> splitLogins(const char* to) { return toolsMessages_splitLogins(to); }

/* The sender's Sent copies, one per recipient, stored together in the sender's Sent
   mailbox: all of them or none. 0, or the status of what failed. */
int storeSentCopies(const TOOLS_MESSAGE& message, const std::vector<std::string>& logins)
{
    if (logins.empty())
        return QX_SUCCESS;
    std::vector<TOOLS_MESSAGE> copies;
    for (const std::string& login : logins)
    {
        TOOLS_MESSAGE copy = message;
        copy.mailbox = TOOLS_MAILBOX_Sent;
        copy.readDate = 0;
        copyField(copy.to, sizeof copy.to, login);
        copies.push_back(copy);
    }
    wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
    if (toolsMessages_getDBTableName(name, TOOLS_MAILBOX_Sent, wideLogin(message.from).c_str()) != QX_SUCCESS)
        return QX_ERROR;
    const int status = ensureMailbox(name, TOOLS_MAILBOX_Sent);
    return status != QX_SUCCESS ? status : storeMessages(name, copies);
}

/* Stores the message in the mailbox of each login (Inbox: the sender as user text, else
   that login as recipient). A store that fails does not stop the others; a mailbox that
   cannot be created stops the walk. The last failure, or 0. */
int storeForEach(const TOOLS_MESSAGE& message, const std::vector<std::string>& logins, int mailbox,
                 bool* stopped = nullptr)
{
    int result = QX_SUCCESS;
    for (const std::string& login : logins)
    {
        TOOLS_MESSAGE copy = message;
        copy.mailbox = mailbox;
        copy.readDate = 0;
        std::wstring owner;
        if (mailbox == TOOLS_MAILBOX_Inbox)
            owner = wideLogin(login.c_str());
        else
        {
            owner = wideLogin(message.from);
            copyField(copy.to, sizeof copy.to, login);
        }
        wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
        if (toolsMessages_getDBTableName(name, mailbox, owner.c_str()) != QX_SUCCESS)
            return QX_ERROR;
        int status = ensureMailbox(name, mailbox);
        if (status != QX_SUCCESS)
        {
            if (stopped)
                *stopped = true;
            return status;
        }
        status = storeMessage(name, copy);
        if (status != QX_SUCCESS)
            result = status;
    }
    return result;
}

/* ---- writing a mailbox back over what others stored meanwhile ---- */

/* A message as the store keeps it, so that one read back matches the one written: the
   user text and the text cut as the store cuts them. */
struct StoredKey
{
    std::string user, text;
    UInt32      sendDate;
    bool operator==(const StoredKey&) const = default;
};

StoredKey storedKey(const TOOLS_MESSAGE& m, int mailbox)
{
    const std::string user = mailbox == TOOLS_MAILBOX_Inbox ? m.from : m.to;
    const std::string text = unescapeLineBreaks(storedForm(escapeLineBreaks(m.text)));
    const UInt32 sendDate = static_cast<UInt32>(m.sendDate);
    if (inDatabase())
        return {user, text, sendDate};
    /* the file's lines are cut after the apostrophes were doubled */
    return {undoubleApostrophes(quotedTextA(user).substr(0, kUserLineChars)), text, sendDate};
}

std::vector<TOOLS_MESSAGE> membersOf(QXLIB_LINKEDLISTNODE* list)
{
    std::vector<TOOLS_MESSAGE> out;
    for (QXLIB_LINKEDLISTNODE* node = list ? list->next : nullptr; node; node = node->next)
        out.push_back(*static_cast<const TOOLS_MESSAGE*>(node->member));
    return out;
}

/* index of the first unused entry with that key, or -1 */
int findUnused(const std::vector<StoredKey>& keys, std::vector<bool>& used, const StoredKey& key)
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (!used[i] && keys[i] == key)
            return int(i);
    return -1;
}

/* ---- the recipient chooser ---- */

/* the login, full name and type a row of the chooser shows */
using UserRowCells = std::vector<std::wstring>;

std::vector<UserRowCells> rowCells(ListModel* model)
{
    std::vector<UserRowCells> rows;
    for (int r = 0; r < mdlListModel_getRowCount(model); ++r)
    {
        UserRowCells cells;
        for (int c = 0; c < 3; ++c)
        {
            const MSWChar* text = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), c));
            cells.push_back(text ? text : L"");
        }
        rows.push_back(cells);
    }
    return rows;
}

/* the fields of the box's ','-separated answer, '"' quoting */
std::vector<std::wstring> csvFields(const std::wstring& text)
{
    std::vector<std::wstring> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        if (c == L'"' && quoted && i + 1 < text.size() && text[i + 1] == L'"')
            fields.back() += c, ++i;
        else if (c == L'"')
            quoted = !quoted;
        else if (c == L',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (text.empty())
        fields.clear();
    return fields;
}

/* The box names a row the user picked by all its cells and a preselected one by its login:
   the logins of the users named. */
std::vector<std::wstring> chosenLogins(const std::vector<std::wstring>& fields, const std::vector<UserRowCells>& users)
{
    std::vector<std::wstring> logins;
    for (size_t i = 0; i < fields.size();)
    {
        size_t used = 1;
        for (const UserRowCells& user : users)
            if (user[0] == fields[i])
            {
                if (i + 2 < fields.size() && fields[i + 1] == user[1] && fields[i + 2] == user[2])
                    used = 3;
                logins.push_back(user[0]);
                break;
            }
        i += used;
    }
    return logins;
}

} // namespace

std::vector<std::wstring> toolsMessages_putLogins(char* to, size_t size, const std::vector<std::wstring>& logins)
{
    std::string text;
    std::vector<std::wstring> left;
    for (const std::wstring& login : logins)
    {
        std::vector<char> narrow(login.size() + 1);
        qxData_wideToCp1252Field(narrow.data(), narrow.size(), login.c_str());
        std::string one = narrow.data();
        /* a login the list would split or trim goes in quotes */
        const bool quote = !one.empty() && (one.find_first_of(",\"") != std::string::npos ||
                                            std::strchr(" \t", one.front()) || std::strchr(" \t", one.back()));
        if (quote)
        {
            std::string quoted = "\"";
            for (char c : one)
                quoted.append(c == '"' ? 2 : 1, c);
            one = quoted + "\"";
        }
        one = (text.empty() ? "" : ",") + one;
        if (!left.empty() || text.size() + one.size() + 1 > size)
            left.push_back(login);
        else
            text += one;
    }
    if (to && size > 0)
        copyField(to, size, text);
    return left;
}

namespace {

std::vector<std::wstring> putLogins(char* to, size_t size, const std::vector<std::wstring>& logins)
{
    return toolsMessages_putLogins(to, size, logins);
}

} // namespace

int toolsMessages_getDBTableName(wchar_t* out, int mailbox, const wchar_t* user)
{
    if (!out || !user)
        return QX_ERROR;
    const wchar_t* prefix = mailbox == TOOLS_MAILBOX_Inbox  ? L"Msg_Inbox_"
                            : mailbox == TOOLS_MAILBOX_Sent ? L"Msg_Sent_"
                                                            : L"Msg_Drafts_";
    std::wstring name = prefix + std::wstring(user);
    qxDBUtils_convertTableName(name.data());
    std::wcsncpy(out, name.c_str(), TOOLS_MESSAGES_NAME_CHARS - 1);
    out[TOOLS_MESSAGES_NAME_CHARS - 1] = 0;
    return QX_SUCCESS;
}

int toolsMessages_importAllMessages(QXLIB_LINKEDLISTNODE* list, const wchar_t* user, int mailbox)
{
    wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
    if (!list || toolsMessages_getDBTableName(name, mailbox, user) != QX_SUCCESS)
        return QX_ERROR;
    return inDatabase() ? importDatabase(list, name, user, mailbox) : importNative(list, name, user, mailbox);
}

int toolsMessages_exportAllMessages(QXLIB_LINKEDLISTNODE* list, int mailbox, const wchar_t* user)
{
    wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
    if (!list || toolsMessages_getDBTableName(name, mailbox, user) != QX_SUCCESS)
        return QX_SUCCESS;
    if (!inDatabase())
    {
        std::string bytes;
        for (QXLIB_LINKEDLISTNODE* node = list->next; node; node = node->next)
        {
            const TOOLS_MESSAGE& m = *static_cast<const TOOLS_MESSAGE*>(node->member);
            /* the user text is one line of the file: a line break in it would shift every
               record after it */
            const char* userText = mailbox == TOOLS_MAILBOX_Inbox ? m.from : m.to;
            if (std::strpbrk(userText, "\r\n"))
            {
                mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Error,
                                        L"The mailbox was not written: a sender or recipient holds a line break.",
                                        nullptr, OUTPUTMESSAGE_ALERT_None);
                return QX_ERROR;
            }
            bytes += nativeRecord(mailbox == TOOLS_MAILBOX_Inbox ? m.from : m.to, storedForm(escapeLineBreaks(m.text)), m);
        }
        return exportNative(name, bytes);
    }
    int status = exportDatabase(name, mailbox);
    for (QXLIB_LINKEDLISTNODE* node = list->next; node && status == QX_SUCCESS; node = node->next)
    {
        TOOLS_MESSAGE m = *static_cast<const TOOLS_MESSAGE*>(node->member);
        m.mailbox = mailbox;
        status = storeMessage(name, m);
    }
    return status;
}

int toolsMessages_getNumMsgsByStatus(const wchar_t* user, int status)
{
    if (!user)
        return 0;
    QXLIB_LINKEDLISTNODE* inbox = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
    if (!inbox)
        return 0;
    toolsMessages_importAllMessages(inbox, user, TOOLS_MAILBOX_Inbox);
    int count = 0;
    for (QXLIB_LINKEDLISTNODE* node = inbox->next; node; node = node->next)
        count += static_cast<const TOOLS_MESSAGE*>(node->member)->status == status;
    qxList_destroy(&inbox);
    return count;
}

int toolsMessages_mergeAllMessages(QXLIB_LINKEDLISTNODE* list, QXLIB_LINKEDLISTNODE* loaded, int mailbox,
                                   const wchar_t* user)
{
    if (!list || !user)
        return QX_SUCCESS;
    const std::vector<TOOLS_MESSAGE> edited = membersOf(list), original = membersOf(loaded);
    std::vector<StoredKey> editedKeys, originalKeys;
    for (const TOOLS_MESSAGE& m : edited)
        editedKeys.push_back(storedKey(m, mailbox));
    for (const TOOLS_MESSAGE& m : original)
        originalKeys.push_back(storedKey(m, mailbox));

    /* which edited messages were loaded, and which loaded ones the dialog deleted */
    std::vector<bool> loadedUsed(original.size()), editedWasLoaded(edited.size());
    for (size_t i = 0; i < edited.size(); ++i)
    {
        const int at = findUnused(originalKeys, loadedUsed, editedKeys[i]);
        if (at >= 0)
        {
            loadedUsed[at] = true;
            editedWasLoaded[i] = true;
        }
    }
    std::vector<StoredKey> deletedKeys;
    for (size_t i = 0; i < original.size(); ++i)
        if (!loadedUsed[i])
            deletedKeys.push_back(originalKeys[i]);

    /* held from the read to the rewrite */
    wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
    if (toolsMessages_getDBTableName(name, mailbox, user) != QX_SUCCESS)
        return QX_ERROR;
    const MailboxLock lock(name);
    if (!lock.held())
        return QX_ERROR;
    QXLIB_LINKEDLISTNODE* stored = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
    if (!stored)
        return QX_ERROR;
    const int read = toolsMessages_importAllMessages(stored, user, mailbox);
    std::vector<TOOLS_MESSAGE> current = membersOf(stored);
    qxList_destroy(&stored);
    /* a mailbox that is there but cannot be read whole is not written over */
    if (read != QX_SUCCESS && !current.empty())
        return read;

    std::vector<bool> deletedUsed(deletedKeys.size()), editedUsed(edited.size());
    QXLIB_LINKEDLISTNODE* merged = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
    if (!merged)
        return QX_ERROR;
    int status = QX_SUCCESS;
    QXLIB_LINKEDLISTNODE* last = nullptr;
    for (const TOOLS_MESSAGE& m : current)
    {
        const StoredKey key = storedKey(m, mailbox);
        const int deleted = findUnused(deletedKeys, deletedUsed, key);
        if (deleted >= 0)
        {
            deletedUsed[deleted] = true;
            continue;
        }
        const int at = findUnused(editedKeys, editedUsed, key);
        if (at >= 0)
            editedUsed[at] = true;
        /* the dialog's copy carries its read mark; one the dialog never had stays as stored */
        if (status == QX_SUCCESS)
            status = qxList_appendMember(merged, &last, at >= 0 ? &edited[at] : &m);
    }
    /* new in the dialog and not stored yet: drafts and sent copies */
    for (size_t i = 0; i < edited.size() && status == QX_SUCCESS; ++i)
        if (!editedUsed[i] && !editedWasLoaded[i])
            status = qxList_appendMember(merged, &last, &edited[i]);
    if (status == QX_SUCCESS)
        status = toolsMessages_exportAllMessages(merged, mailbox, user);
    qxList_destroy(&merged);
    return status;
}

int toolsMessages_sendMessage(TOOLS_MESSAGE* message, bool keepSentCopy)
{
    if (!message)
        return QX_ERROR;
    message->status = TOOLS_MESSAGE_STATUS_New;
    message->sendDate = static_cast<Int64>(std::time(nullptr));
    message->readDate = 0;
    message->displayType = 0;
    const std::vector<std::string> logins = splitLogins(message->to);
    bool stopped = false;
    int status = storeForEach(*message, logins, TOOLS_MAILBOX_Inbox, &stopped);
    if (!logins.empty())
        noteCut(*message);
    /* no sent copies of a message that did not go out */
    if (!keepSentCopy || stopped)
        return status;
    message->status = TOOLS_MESSAGE_STATUS_Sent;
    const int sent = storeSentCopies(*message, logins);
    if (sent != QX_SUCCESS)
        errorMsg_logInfoV(TEXT("ERROR: The sent copies of the message to '%ls' were not kept."),
                          wideLogin(message->to).c_str());
    return sent != QX_SUCCESS ? sent : status;
}

int toolsMessages_sendMessageFromDialog(TOOLS_MESSAGE* message, QXLIB_LINKEDLISTNODE* inbox,
                                        QXLIB_LINKEDLISTNODE* sent)
{
    if (!message || !inbox || !sent)
        return QX_ERROR;
    message->status = TOOLS_MESSAGE_STATUS_New;
    message->sendDate = static_cast<Int64>(std::time(nullptr));
    message->readDate = 0;
    message->displayType = 0;
    const std::vector<std::string> logins = splitLogins(message->to);
    storeForEach(*message, logins, TOOLS_MAILBOX_Inbox);
    if (!logins.empty())
        noteCut(*message);
    int status = QX_SUCCESS;
    if (std::find(logins.begin(), logins.end(), std::string(message->from)) != logins.end())
    {
        /* the sender's own copy is in the Inbox already: keep it when the Inbox is written back */
        TOOLS_MESSAGE own = *message;
        own.mailbox = TOOLS_MAILBOX_Inbox;
        status = qxList_insertAfterMemberIndex(inbox, -1, 1, &own);
        toolsMessages_setModifiedMailBox(TOOLS_MAILBOX_Inbox, true);
    }
    message->status = TOOLS_MESSAGE_STATUS_Sent;
    TOOLS_MESSAGE copy = *message;
    copy.mailbox = TOOLS_MAILBOX_Sent;
    status = qxList_insertAfterMemberIndex(sent, -1, 1, &copy);
    toolsMessages_setModifiedMailBox(TOOLS_MAILBOX_Sent, true);
    return status;
}

void toolsMessages_setModifiedMailBox(int mailbox, bool modified)
{
    DICTIONARY_SETTINGS_TOOLS_MESSAGES& values = gSettings.dialog.tools.messages;
    (mailbox == TOOLS_MAILBOX_Inbox  ? values.InboxModified
     : mailbox == TOOLS_MAILBOX_Sent ? values.SentModified
                                     : values.DraftModified) = modified;
}

int toolsMessages_browseForUsers(char* to, size_t size)
{
    if (!to || size == 0)
        return QX_ERROR;
    ListModel* model = mdlListModel_create(3);
    if (!model)
        return QX_ERROR;
    if (usersDialog_buildListModelFromUsers(model, gSettings.usersList, 3) != QX_SUCCESS)
    {
        mdlListModel_destroy(model, true);
        return QX_ERROR;
    }
    const std::vector<UserRowCells> users = rowCells(model);
    const std::wstring current = wideLogin(to);
    std::vector<TChar> start(4 * current.size() + 1);
    qxTChar_fromwcs(start.data(), current.c_str(), start.size() - 1);
    TChar* selection = nullptr;
    qxStringDynamic_add(&selection, start.data());
    static const Int32 widths[] = {102, 150, 60};
    const int answer = qxDialogMsgBox_listBoxSelectOKCancel(&selection, L",", L"\"", &model, nullptr, nullptr,
                                                            L"Select Message Recipients", L"To:",
                                                            L"Login,Full Name,Type", nullptr, true, false, widths, 0, 0);
    if (model)
        mdlListModel_destroy(model, true);
    int status = QX_ERROR;
    if (answer == ACTIONBUTTON_OK)
    {
        const size_t length = selection ? qxTChar_strlen(selection) : 0;
        std::vector<WChar> chosen(length + 1);
        if (selection)
            qxTChar_towcs(chosen.data(), selection, length);
        const std::vector<std::wstring> left = putLogins(to, size, chosenLogins(csvFields(chosen.data()), users));
        if (!left.empty())
        {
            std::wstring names;
            for (const std::wstring& login : left)
                names += L"\n " + login;
            errorMsg_logMessageV(-97, 3, true,
                                 TEXT("WARNING: The To list holds %d characters at most. These recipients did not ")
                                 TEXT("fit and were left out:%ls\n\nPlease send them a message of their own."),
                                 int(size - 1), names.c_str());
        }
        status = QX_SUCCESS;
    }
    qxStringDynamic_free(&selection);
    return status;
}
