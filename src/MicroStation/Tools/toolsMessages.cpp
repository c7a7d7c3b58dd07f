#include "toolsMessages.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "disciplineFile.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxTChar.h"

namespace {

const wchar_t* const kExtension = L"message";

/* a native line keeps what the original reader's line buffers held */
constexpr size_t kUserLineChars = 254;
constexpr size_t kTextLineChars = 1022;

bool inDatabase() { return gSettings.login.Type == STORAGE_MODE_DATABASE; }

const wchar_t* userColumn(int mailbox) { return mailbox == TOOLS_MAILBOX_Inbox ? L"Message_From" : L"Message_To"; }

/* the field of the record that holds the stored user text, and the one the owner fills */
char* userField(TOOLS_MESSAGE& m) { return m.mailbox == TOOLS_MAILBOX_Inbox ? m.from : m.to; }
char* ownerField(TOOLS_MESSAGE& m) { return m.mailbox == TOOLS_MAILBOX_Inbox ? m.to : m.from; }

/* Both stores keep a message on one line: each line break becomes the pair \n. */
std::string escapeLineBreaks(const char* text)
{
    std::string out;
    for (; *text; ++text)
        if (*text == '\n')
            out += "\\n";
        else
            out += *text;
    return out;
}

std::string unescapeLineBreaks(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
        {
            out += '\n';
            ++i;
        }
        else
            out += text[i];
    return out;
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
    wchar_t built[MAXFILELENGTH];
    int status = disciplineFile_buildFileName(built, name, kExtension);
    qxTChar_fromwcs(path, built, MAXFILELENGTH - 1);
    if (wide)
        std::wcscpy(wide, built);
    return status;
}

/* The file is binary: lines end with LF alone and integer bytes are never translated, so
   a date holding the bytes 13, 10 reads back as written. */
bool writeInt(FILE* file, Int64 value)
{
    const UInt32 v = static_cast<UInt32>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return qxFile_fwrite(bytes, 1, 4, file) == 4;
}

bool writeLine(FILE* file, const std::string& line)
{
    return qxFile_fwrite(line.data(), 1, line.size(), file) == line.size() && qxFile_fwrite("\n", 1, 1, file) == 1;
}

/* false at the end of the file or inside an integer */
bool readInt(FILE* file, UInt32* value)
{
    unsigned char bytes[4];
    if (qxFile_fread(bytes, 1, 4, file) != 4)
        return false;
    *value = bytes[0] | (UInt32(bytes[1]) << 8) | (UInt32(bytes[2]) << 16) | (UInt32(bytes[3]) << 24);
    return true;
}

/* The whole line is consumed, so a longer one cannot shift the records after it; at most
   keep characters are kept. False when the file ends before the line break. */
bool readLine(FILE* file, size_t keep, std::string* line)
{
    line->clear();
    for (int c; (c = qxFile_fgetc(file)) != EOF;)
    {
        if (c == '\n')
            return true;
        if (line->size() < keep)
            *line += static_cast<char>(c);
    }
    return false;
}

int storeNative(const wchar_t* name, const std::string& user, const std::string& text, const TOOLS_MESSAGE& m)
{
    TChar path[MAXFILELENGTH];
    wchar_t shown[MAXFILELENGTH];
    if (nativePath(path, name, shown) != QX_SUCCESS)
        return QX_ERROR;
    FILE* file = qxFile_fopenWithRetry(path, TEXT("ab"));
    if (!file)
    {
        errorMsg_logMessageV(-97, 4, true,
                             TEXT("ERROR: Couldn't write to output file:\n '%ls'\n\nPlease check that you have the ")
                             TEXT("necessary privileges to write to this location."),
                             shown);
        return QX_ERROR;
    }
    bool written = writeInt(file, m.status) && writeLine(file, quotedTextA(user)) &&
                   writeLine(file, quotedTextA(text)) && writeInt(file, m.sendDate) && writeInt(file, m.readDate) &&
                   writeInt(file, m.displayType);
    return qxFile_fclose(file) == 0 && written ? QX_SUCCESS : QX_ERROR;
}

int importNative(QXLIB_LINKEDLISTNODE* list, const wchar_t* name, const wchar_t* user, int mailbox)
{
    TChar path[MAXFILELENGTH];
    if (nativePath(path, name) != QX_SUCCESS || !qxFile_exists(path))
        return QX_ERROR;
    FILE* file = qxFile_fopen(path, TEXT("rb"));
    if (!file)
        return QX_ERROR;
    int status = QX_SUCCESS, count = 0;
    for (UInt32 stored; status == QX_SUCCESS && readInt(file, &stored); ++count)
    {
        TOOLS_MESSAGE m{};
        m.mailbox = mailbox;
        m.status = static_cast<Int32>(stored);
        std::string userText, text;
        UInt32 sendDate, readDate, displayType;
        if (!readLine(file, kUserLineChars, &userText) || !readLine(file, kTextLineChars, &text) ||
            !readInt(file, &sendDate) || !readInt(file, &readDate) || !readInt(file, &displayType))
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
        status = qxList_insertAfterMemberIndex(list, -1, 1, &m);
    }
    qxFile_fclose(file);
    return count == 0 ? QX_ERROR : status;
}

int exportNative(const wchar_t* name)
{
    TChar path[MAXFILELENGTH];
    if (nativePath(path, name) != QX_SUCCESS)
        return QX_ERROR;
    if (qxFile_exists(path))
        qxFile_remove(path, QXFILE_FIND_FILES, false, nullptr, nullptr);
    /* messages appended to a file that stayed would come twice */
    return qxFile_exists(path) ? QX_ERROR : QX_SUCCESS;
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
        status = qxList_insertAfterMemberIndex(list, -1, 1, &m);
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

/* One message into the named mailbox: the sender is the user text of an Inbox, the
   recipients that of the others. */
int storeMessage(const wchar_t* name, const TOOLS_MESSAGE& m)
{
    const std::string user = m.mailbox == TOOLS_MAILBOX_Inbox ? m.from : m.to;
    const std::string text = escapeLineBreaks(m.text);
    return inDatabase() ? storeDatabase(name, user, text, m) : storeNative(name, user, text, m);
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
    int status = inDatabase() ? exportDatabase(name, mailbox) : exportNative(name);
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
