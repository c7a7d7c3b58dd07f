#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>
#include "comLog.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlCnv.h"
#include "winBase.h"
#include "winCrt.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "passwordVerifier.h"
#include "users.h"

/* one switch for the whole process; the host's thread alone reads and writes it */
static bool sSaveSettingsBlocked = false;

void users_blockSaveSettings(bool block)
{
    sSaveSettingsBlocked = block;
}

bool users_isSaveSettingsBlocked()
{
    return sSaveSettingsBlocked;
}

/* ---- the users file ---- */

namespace {

/* Fields of one line, taken in order; once the line has ended every further field is empty. */
struct FieldReader
{
    std::string_view rest;
    bool             ended = false;
    int              present = 0;   /* fields the line holds so far */

    std::string_view next()
    {
        if (ended)
            return {};
        ++present;
        size_t semi = rest.find(';');
        std::string_view field = rest.substr(0, semi);
        if (semi == std::string_view::npos)
        {
            ended = true;
            rest = {};
        }
        else
            rest.remove_prefix(semi + 1);
        return field;
    }
    /* where the next field starts, in the line */
    const char* position() const { return rest.data(); }
};

UInt32 hashOf(std::string_view text)
{
    return qxMath_encodeAString(std::string(text).c_str());
}

/* "%u" and "%d" of the same 32 bits read alike: digits as unsigned, a minus negates */
UInt32 numberOf(std::string_view text)
{
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    UInt32 value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10u + UInt32(c - '0');
    }
    return negative ? 0u - value : value;
}

template <size_t Size>
void copyField(char (&field)[Size], std::string_view text)
{
    size_t n = text.size() < Size - 1 ? text.size() : Size - 1;
    /* a field past the line's end has no text at all */
    if (n)
        std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

/* Fills the profile from one line; false when the line fails its checks. tampered tells
   whether the failure is one of the later pieces, which are logged. */
bool parseLine(UserProfile& user, std::string_view line, bool& tampered)
{
    tampered = false;
    FieldReader f{line};
    std::string_view login = f.next();
    UInt32 loginHash = numberOf(f.next());
    std::string_view fullName = f.next();
    UInt32 fullNameHash = numberOf(f.next());
    copyField(user.cLoginA, login);
    copyField(user.cFullNameA, fullName);
    /* the check values hash texts up to a NUL: what follows one would go unchecked */
    if (line.find('\0') != std::string_view::npos)
        return false;
    user.iPasswordHash = user.iConfirmHash = numberOf(f.next());
    user.ulPasswordLength = numberOf(f.next());
    user.iRights = numberOf(f.next());
    copyField(user.cDisciplinesA, f.next());
    copyField(user.cReportDatabaseA, f.next());
    copyField(user.cCertifyMarkerCellA, f.next());
    copyField(user.cWatermarkCellA, f.next());
    std::string_view tables = f.next();
    std::string_view library = f.next();
    copyField(user.cLockedTablesA, tables);
    copyField(user.cWatermarkCellLibA, library);
    /* a line cut inside the first piece could shed a lock and keep its check values; it
       fails the first piece, which is not logged as tampered */
    if (f.present < 13)
        return false;
    /* the first piece's text ends where field 13 ends */
    std::string_view firstPiece = f.ended ? line : line.substr(0, size_t(f.position() - line.data()) - 1);
    UInt32 check1 = numberOf(f.next());

    if (hashOf(login) != loginHash || hashOf(fullName) != fullNameHash)
        return false;
    /* an old short line has neither the check value nor the last two fields */
    bool shortForm = check1 == 0 && tables.empty() && library.empty();
    if (!shortForm && hashOf(firstPiece) != check1)
        return false;

    std::string_view sigMarker = f.next(), sigCell = f.next(), sigLibrary = f.next();
    UInt32 check2 = numberOf(f.next());
    copyField(user.cSignatureMarkerCellA, sigMarker);
    copyField(user.cSignatureCellA, sigCell);
    copyField(user.cSignatureCellLibA, sigLibrary);
    bool hasSecondPiece = check2 != 0 || !sigMarker.empty() || !sigCell.empty() || !sigLibrary.empty();
    if (!hasSecondPiece)
        return true;
    std::string secondPiece = std::string(sigMarker) + ';' + std::string(sigCell) + ';' + std::string(sigLibrary);
    if (hashOf(secondPiece) != check2)
    {
        tampered = true;
        return false;
    }
    if (f.ended)
        return true;

    f.next();   /* the native discipline repeats field 8 */
    std::string_view constant = f.next();
    UInt32 check3 = numberOf(f.next());
    if (check3 == 0 && !user.cDisciplinesA[0])
        return true;
    if (hashOf(constant) != check3)
    {
        tampered = true;
        return false;
    }
    copyField(user.cStandardsA, f.next());
    return true;
}

/* What the rights word implies, and lists that mean nothing without their lock. */
void applyRights(UserProfile& user)
{
    if (user.iRights & USERS_RIGHT_Administrator)
        user.iRights |= USERS_RIGHTS_AdministratorImplied;
    /* whole fields: nothing of the list stays behind in the record */
    if (!(user.iRights & USERS_RIGHT_LockFeatureTables))
        std::memset(user.cLockedTablesA, 0, sizeof user.cLockedTablesA);
    if (!(user.iRights & USERS_RIGHT_LockDisciplines))
        std::memset(user.cDisciplinesA, 0, sizeof user.cDisciplinesA);
    if (!(user.iRights & USERS_RIGHT_LockStandard))
        std::memset(user.cStandardsA, 0, sizeof user.cStandardsA);
}

} // namespace

int usersFunc_sortUsersList(bool* swap, QXLIB_LINKEDLISTNODE* a, QXLIB_LINKEDLISTNODE* b, void*)
{
    if (!swap || !a || !b)
        return QX_ERROR;
    /* the list's head carries no profile and stays first */
    if (!a->member || !b->member)
    {
        *swap = false;
        return 0;
    }
    const auto* first = static_cast<const UserProfile*>(a->member);
    const auto* second = static_cast<const UserProfile*>(b->member);
    *swap = std::strcmp(second->cLoginA, first->cLoginA) < 0;
    return 0;
}

/* what the last read of the configured users file found */
static UsersFileState sFileState = {USERS_FILE_Absent, 0, 0};

const UsersFileState* users_getFileState()
{
    return &sFileState;
}

/* the lines the last read of the configured users file dropped: the next save writes them
   back as they were, so a line this reader cannot take is not lost for good */
static std::vector<std::string> sDroppedLines;
/* the file they were read from */
static std::wstring sDroppedFrom;

/* users_readPasswordFile, counting the lines dropped (and keeping them when asked) */
static int readUsersFile(QXLIB_LINKEDLISTNODE* list, const WChar* path, int* dropped,
                         std::vector<std::string>* droppedLines = nullptr,
                         const std::vector<std::string>* reported = nullptr)
{
    if (!list || !path)
        return QX_ERROR;
    TChar tPath[MAXFILELENGTH];
    qxTChar_fromwcs(tPath, path, MAXFILELENGTH - 1);
    tPath[MAXFILELENGTH - 1] = 0;

    QXTextFile file;
    while (qxTextFile_open(&file, tPath, QXTEXTFILE_READ) != 0)
    {
        comLog_message(true, 0, TEXT("*** ERROR: User file could not be read"));
        /* a non-graphical run gets Cancel, the default, without waiting */
        int answer = errorMsg_logMessageV(-112, 2, false,
                                          TEXT("WARNING: Couldn't read the user profile file:\n '%") QX_PRI_W
                                          TEXT("'\n\nThe file may be being written to by another user. Retry ?"),
                                          path);
        if (answer != ACTIONBUTTON_OK)
            return QX_ERROR;
    }
    comLog_message(true, 2, TEXT("*** User file opened for reading"));

    /* the lines whole, NUL bytes and lone CRs too: a line dropped here is written back as
       it was read */
    std::vector<std::string> lines;
    if (file.stream)
    {
        std::string bytes;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.stream)) > 0;)
            bytes.append(buffer, n);
        for (size_t start = 0; start < bytes.size();)
        {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos)
                end = bytes.size();
            lines.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
    }
    else
        for (char* line = nullptr; qxTextFile_getAStringP(&file, &line) == 0;)
        {
            lines.emplace_back(line);
            qxTextFile_freeAString(&line);
        }

    QXLIB_LINKEDLISTNODE* last = nullptr;
    for (int lineNo = 0; lineNo < int(lines.size()); ++lineNo)
    {
        const std::string& text = lines[size_t(lineNo)];
        /* a blank line holds no user, though its empty texts would pass every check */
        if (text.empty())
            continue;
        UserProfile user{};
        bool tampered = false;
        if (!parseLine(user, text, tampered))
        {
            /* a line the previous read of the same file reported is dropped without a word:
               the file is read again at every logout */
            const bool known = reported && std::find(reported->begin(), reported->end(), text) != reported->end();
            if (tampered && !known)
                comLog_message(true, 0, TEXT("*** User '%") QX_PRI_A TEXT("' on line %d has been tampered, skipping user"),
                               user.cLoginA, lineNo);
            if (!known)
                errorMsg_logMessageV(-119, 4, true,
                                     TEXT("WARNING: The file:\n '%") QX_PRI_W
                                     TEXT("'\nhas been tampered with or corrupted.\n\nThe user with login name '%")
                                     QX_PRI_A TEXT("' has not been imported."),
                                     path, user.cLoginA);
            ++*dropped;
            if (droppedLines)
                droppedLines->push_back(text);
            continue;
        }
        applyRights(user);
        qxList_appendMember(list, &last, &user);
    }

    qxList_sort(list, usersFunc_sortUsersList, nullptr);
    qxTextFile_close(&file);
    return 0;
}

int users_readPasswordFile(QXLIB_LINKEDLISTNODE* list, const WChar* path)
{
    int dropped = 0;
    return readUsersFile(list, path, &dropped);
}

/* _QUILLMARSH_USERS_FILE, else the default file in the server folder (logged) */
static void usersFilePath(TChar (&path)[MAXFILELENGTH])
{
    path[0] = 0;
    /* a value longer than the buffer names no file (the reader logs it): neither its cut
       name nor the default stands in for the file meant */
    const int named = qxConfig_getString(TEXT("_QUILLMARSH_USERS_FILE"), path, MAXFILELENGTH - 1);
    if (named == QXCONFIG_VALUE_CUT)
        path[0] = 0;
    else if (named != 0)
    {
        TChar server[MAXFILELENGTH] = TEXT(""), folder[MAXFILELENGTH];
        const int found = qxConfig_getString(TEXT("QUILLMARSH_SERVER_DIR"), server, MAXFILELENGTH - 1);
        if (found == QXCONFIG_VALUE_CUT)
        {
            path[0] = 0;
            return;
        }
        if (found != QX_SUCCESS)
            server[0] = 0;
        /* the server folder is usually given with its last separator */
        for (size_t n = qxTChar_strlen(server); n > 1 && (server[n - 1] == TEXT('/') || server[n - 1] == TEXT('\\')); --n)
            server[n - 1] = 0;
        /* a server folder too long for the whole name names no file, never a cut one */
        static const TChar kName[] = TEXT("Quillmarsh.pwl");
        if (qxFile_appendPaths(folder, server, TEXT("Users"), true, MAXFILELENGTH) != 0 ||
            qxTChar_strlen(folder) + std::size(kName) > MAXFILELENGTH)
        {
            comLog_message(true, 2, TEXT("*** The server folder is too long to hold the user file: '%") QX_PRI_T TEXT("'"),
                           server);
            return;
        }
        qxFile_buildName(path, nullptr, folder, TEXT("Quillmarsh"), TEXT("pwl"));
        comLog_message(true, 2, TEXT("*** User file not found, looking in default location: '%") QX_PRI_T TEXT("'"),
                       path);
    }
}

int users_readConfigDefinedPasswordFile(void* settingsRecord)
{
    if (!settingsRecord)
        return QX_ERROR;
    auto* settings = static_cast<DICTIONARY_SETTINGS*>(settingsRecord);
    qxList_destroy(&settings->usersList);
    sFileState = {USERS_FILE_Absent, 0, 0};
    std::vector<std::string> reported;
    reported.swap(sDroppedLines);
    const std::wstring reportedFrom = std::move(sDroppedFrom);
    sDroppedFrom.clear();
    comLog_message(true, 2, TEXT("*** Reading user file"));

    TChar path[MAXFILELENGTH];
    usersFilePath(path);
    int found = 0;
    if (qxFile_findFiles(nullptr, &found, path, QXFILE_FIND_FILES) != 0)
    {
        comLog_message(true, 2, TEXT("*** No user file located"));
        return QX_ERROR;
    }
    if (found == 0)
        return QX_ERROR;

    settings->usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
    if (!settings->usersList)
        return QX_ERROR;
    WChar widePath[MAXFILELENGTH];
    qxTChar_towcs(widePath, path, MAXFILELENGTH - 1);
    widePath[MAXFILELENGTH - 1] = 0;
    int dropped = 0;
    int status = readUsersFile(settings->usersList, widePath, &dropped, &sDroppedLines,
                               reportedFrom == widePath ? &reported : nullptr);
    sDroppedFrom = widePath;
    if (status == 0)
        sFileState = {USERS_FILE_Read, qxList_getSize(settings->usersList), dropped};
    else
        sFileState = {USERS_FILE_Unreadable, 0, 0};
    return status;
}

int users_buildDisplayName(wchar_t* out, const wchar_t* name, const wchar_t* extra, size_t size)
{
    if (!out || size == 0)
        return QX_ERROR;
    const bool hasName = name && *name, hasExtra = extra && *extra;
    std::wstring text = hasName ? std::wstring(name).substr(0, size - 1) : std::wstring();
    if (hasExtra)
        text += L" (" + std::wstring(extra) + L")";
    text.resize(std::min(text.size(), size - 1));
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    return hasName || hasExtra ? QX_SUCCESS : QX_ERROR;
}

/* ---- writing the users file ---- */

namespace {

std::string formatted(const char* format, ...)
{
    char buffer[4312];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

/* One line of the file, without its line end; the reader's checks hold for it. */
std::string lineOf(const UserProfile& u)
{
    std::string first = formatted("%s;%u;%s;%u;%d;%d;%u;%s;%s;%s;%s;%s;%s", u.cLoginA, hashOf(u.cLoginA), u.cFullNameA,
                                  hashOf(u.cFullNameA), Int32(u.iPasswordHash), Int32(UInt32(u.ulPasswordLength)),
                                  u.iRights, u.cDisciplinesA, u.cReportDatabaseA, u.cCertifyMarkerCellA,
                                  u.cWatermarkCellA, u.cLockedTablesA, u.cWatermarkCellLibA);
    std::string second = formatted("%s;%s;%s", u.cSignatureMarkerCellA, u.cSignatureCellA, u.cSignatureCellLibA);
    const char* native = (u.iRights & USERS_RIGHT_NativeDiscipline) ? u.cDisciplinesA : "";
    const char* standards = (u.iRights & USERS_RIGHT_LockStandard) ? u.cStandardsA : "";
    return first + formatted(";%d;", Int32(hashOf(first))) + second + formatted(";%d", Int32(hashOf(second))) +
           formatted(";%s;%d;%d", native, 0, Int32(hashOf("0"))) + formatted(";%s", standards);
}

} // namespace

const char* users_fieldWithInvalidCharacter(const UserProfile* u, char* found)
{
    if (found)
        *found = 0;
    if (!u)
        return nullptr;
    const struct
    {
        const char* field;
        const char* name;
    } fields[] = {
        {u->cLoginA, "login"},
        {u->cFullNameA, "full name"},
        {u->cDisciplinesA, "disciplines"},
        {u->cReportDatabaseA, "reporting database"},
        {u->cCertifyMarkerCellA, "certification marker cell"},
        {u->cWatermarkCellA, "watermark cell"},
        {u->cLockedTablesA, "locked feature tables"},
        {u->cWatermarkCellLibA, "certification cell library"},
        {u->cSignatureMarkerCellA, "signature marker cell"},
        {u->cSignatureCellA, "signature cell"},
        {u->cSignatureCellLibA, "signature cell library"},
        {u->cStandardsA, "standards"},
    };
    /* a ';' splits its field on reading, a line break or another control character the line */
    for (const auto& f : fields)
        for (const char* c = f.field; *c; ++c)
            if (*c == ';' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            {
                if (found)
                    *found = *c;
                return f.name;
            }
    return nullptr;
}

std::wstring users_describeInvalidCharacter(char c)
{
    if (c == ';')
        return L"';'";
    wchar_t text[32];
    std::swprintf(text, 32, L"0x%02X", unsigned(static_cast<unsigned char>(c)));
    return text;
}

/* The whole text into a new file beside the old one, then renamed over it; false, with
   the old file as it was and no new file left, when any step fails. A first file is
   readable by everyone, or only by its owner when ownerOnly is set. */
static bool replaceUsersFile(const WChar* path, const std::string& text, bool ownerOnly = false)
{
    WChar temporary[MAXFILELENGTH];
    if (qxFile_getTemporaryBesideW(temporary, path) != 0)
        return false;
    const bool replacing = _waccess(path, 0) == 0;
    FILE* stream = nullptr;
    if (replacing)
        stream = _wfopen(temporary, L"wb");
    else
    {
        /* a first users file is readable by every client, as any new file of the folder;
           the claimed name is made again, exclusively, with those permissions */
        _wremove(temporary);
        int fd = -1;
        if (_wsopen_s(&fd, temporary, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, ownerOnly ? _SH_DENYNO : _SH_DENYWR,
                      _S_IREAD | _S_IWRITE) == 0)
        {
            stream = _wfdopen(fd, L"wb");
            if (!stream)
                _close(fd);
        }
    }
    bool written = stream && std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
                   std::fflush(stream) == 0 && !std::ferror(stream);
    if (stream && std::fclose(stream) != 0)
        written = false;
    /* the old file's permissions stay: the file is shared by every client of the server */
    if (written)
        written = replacing ? ReplaceFileW(path, temporary, nullptr, 0, nullptr, nullptr) != FALSE
                            : MoveFileExW(temporary, path, 0) != FALSE;
    if (!written)
        _wremove(temporary);
    return written;
}

/* users_writePasswordFile, with lines to write back after the profiles' */
static int writeUsersFile(const WChar* path, QXLIB_LINKEDLISTNODE* list, const std::vector<std::string>& kept)
{
    if (!path || !list)
        return QX_ERROR;
    std::string text;
    int count = qxList_getSize(list);
    for (int i = 1; i <= count; ++i)
    {
        const auto* user = static_cast<const UserProfile*>(qxList_getMemberByIndex(list, i));
        if (!user)
            continue;
        /* such a line would be dropped as tampered on reading */
        char found = 0;
        if (const char* field = users_fieldWithInvalidCharacter(user, &found))
        {
            errorMsg_logMessageV(-97, 4, true,
                                 TEXT("ERROR: The %") QX_PRI_A TEXT(" of user '%") QX_PRI_A
                                 TEXT("' contains the character %") QX_PRI_W
                                 TEXT(", which the user profile file cannot hold.\n\n")
                                 TEXT("The file '%") QX_PRI_W TEXT("' was not written."),
                                 field, user->cLoginA, users_describeInvalidCharacter(found).c_str(), path);
            return QX_ERROR;
        }
        /* the file holds the profile's own bytes, so the check values hash what is read back */
        text += lineOf(*user) + "\n";
    }
    /* a line that ends in a lone CR is ended by CR LF, which the reader takes as one end */
    for (const std::string& line : kept)
        text += line + (line.ends_with('\r') ? "\r\n" : "\n");
    while (!replaceUsersFile(path, text))
    {
        int answer = errorMsg_logMessageV(-112, 2, false,
                                          TEXT("WARNING: Couldn't write to the user profile file:\n '%") QX_PRI_W
                                          TEXT("'\n\nThe file may be locked by another user, or you may not have ")
                                          TEXT("permissions to write to this directory. Retry ?"),
                                          path);
        if (answer != ACTIONBUTTON_OK)
            return QX_ERROR;
    }
    return 0;
}

bool users_replaceFileWhole(const WChar* path, const char* bytes, size_t size)
{
    return path && replaceUsersFile(path, std::string(bytes ? bytes : "", bytes ? size : 0), true);
}

void users_getConfiguredFilePath(WChar* out, size_t size)
{
    if (!out || size == 0)
        return;
    TChar path[MAXFILELENGTH];
    usersFilePath(path);
    WChar widePath[MAXFILELENGTH];
    qxTChar_towcs(widePath, path, MAXFILELENGTH - 1);
    widePath[MAXFILELENGTH - 1] = 0;
    if (qxTChar_copyWholeW(out, size, widePath) != QX_SUCCESS)
        out[0] = 0;
}

int users_writePasswordFile(const WChar* path, QXLIB_LINKEDLISTNODE* list)
{
    return writeUsersFile(path, list, {});
}

int users_profile_applyChanges()
{
    WChar widePath[MAXFILELENGTH];
    users_getConfiguredFilePath(widePath, MAXFILELENGTH);
    int status = writeUsersFile(widePath, gSettings.usersList, sDroppedLines);
    /* the verifiers follow the file just written; one not written leaves the old, whose
       stale entries no longer hold */
    if (status == 0 && users_writeVerifiers(gSettings.usersList) != 0)
        errorMsg_logMessageV(-97, 3, true,
                             TEXT("WARNING: Couldn't write the password verifier file beside:\n '%") QX_PRI_W
                             TEXT("'\n\nThe passwords set now are checked by the users file's hash alone."),
                             widePath);
    return status;
}

/* ---- rights ---- */

UInt32 users_applyRightsDependencies(UInt32 rights)
{
    auto has = [&rights](UInt32 bit) { return (rights & bit) != 0; };
    if (has(USERS_RIGHT_EditStandard))
        rights |= USERS_RIGHT_ViewStandard;
    if (!has(USERS_RIGHT_Conform))
        rights &= ~UInt32(USERS_RIGHT_SuggestFeature);
    if (!has(USERS_RIGHT_LockDisciplines))
        rights &= ~UInt32(USERS_RIGHT_LockFeatureTables);
    if (!has(USERS_RIGHT_Drafting))
        rights &= ~UInt32(USERS_RIGHT_AutoStartDrafting);
    if (!has(USERS_RIGHT_LockFeatureTables))
        rights |= USERS_RIGHT_AddOtherTables;
    if (!has(USERS_RIGHT_Report) || !has(USERS_RIGHT_PlaceCertifyMarkers))
        rights &= ~UInt32(USERS_RIGHT_Certify);
    if (!has(USERS_RIGHT_Certify))
        rights &= ~UInt32(USERS_RIGHT_TransientWatermark);
    if (!has(USERS_RIGHT_PlaceSignatureMarkers))
        rights &= ~UInt32(USERS_RIGHT_Sign);
    if (!has(USERS_RIGHT_Sign))
        rights &= ~UInt32(USERS_RIGHT_TransientSignature);
    if (has(USERS_RIGHT_Administrator))
        rights |= USERS_RIGHTS_AdministratorImplied;
    if (!has(USERS_RIGHT_Brand))
        rights &= ~UInt32(USERS_RIGHT_ModifyBranding);
    return rights;
}

/* ---- lookups and names ---- */

namespace {

/* Windows-1252 lower case: ASCII, the accented capitals and the four letters of 0x80-0x9F */
unsigned char cp1252Lower(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    switch (c)
    {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

std::string lowerCp1252(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(cp1252Lower(static_cast<unsigned char>(c)));
    return out;
}

bool equalNoCaseCp1252(const char* a, const char* b)
{
    return lowerCp1252(a) == lowerCp1252(b);
}

/* a wide text as the users file holds it; empty when it does not fit the field */
template <size_t Size>
bool toField(char (&field)[Size], const wchar_t* text)
{
    return qxData_wideToCp1252Field(field, Size, text) > 0 || !text[0];
}

std::wstring wideOf(const char* text)
{
    const size_t bytes = std::strlen(text) + 1;
    std::wstring wide(bytes, L'\0');
    qxData_wideFromCp1252Field(wide.data(), bytes, text, bytes);
    wide.resize(std::wcslen(wide.c_str()));
    return wide;
}

template <size_t Size>
UserProfile* findProfile(QXLIB_LINKEDLISTNODE* list, const wchar_t* text, char (UserProfile::*field)[Size])
{
    if (!list || !text)
        return nullptr;
    int count = qxList_getSize(list);
    for (int i = 1; i <= count; ++i)
    {
        auto* user = static_cast<UserProfile*>(qxList_getMemberByIndex(list, i));
        char wanted[Size] = "";
        if (user && toField(wanted, text) && equalNoCaseCp1252(user->*field, wanted))
            return user;
    }
    return nullptr;
}

} // namespace

UserProfile* users_getProfileFromLoginName(QXLIB_LINKEDLISTNODE* list, const wchar_t* login)
{
    if (login && !login[0])
        return nullptr;
    return findProfile(list, login, &UserProfile::cLoginA);
}

UserProfile* users_getProfileFromFullName(QXLIB_LINKEDLISTNODE* list, const wchar_t* fullName)
{
    return findProfile(list, fullName, &UserProfile::cFullNameA);
}

int usersFunc_matchLoginName(UserProfile* profile, const wchar_t* login)
{
    char wanted[sizeof UserProfile{}.cLoginA] = "";
    return profile && login && toField(wanted, login) && equalNoCaseCp1252(profile->cLoginA, wanted) ? 1 : 0;
}

int usersFunc_matchFullName(UserProfile* profile, const wchar_t* fullName)
{
    char wanted[sizeof UserProfile{}.cFullNameA] = "";
    return profile && fullName && toField(wanted, fullName) && equalNoCaseCp1252(profile->cFullNameA, wanted) ? 1 : 0;
}

int usersFunc_countNumLoginMatches(UserProfile* profile, LoginCount* ctx)
{
    if (profile && ctx && ctx->login && std::strcmp(profile->cLoginA, ctx->login) == 0)
        ++ctx->count;
    return 0;
}

const wchar_t* users_getUserTypeName(UserProfile* profile)
{
    static wchar_t typeName[16] = L"";
    if (profile)
        std::wcscpy(typeName, (profile->iRights & USERS_RIGHT_Group) ? L"Group" : L"User");
    return typeName;
}

int users_buildGroupStringAsList(UserProfile* profile, wchar_t** list)
{
    if (!profile || !list || !(profile->iRights & USERS_RIGHT_Group))
        return 0;
    if (*list && **list)
        qxStringDynamic_addW(list, L";");
    qxStringDynamic_addW(list, wideOf(profile->cLoginA).c_str());
    return 0;
}

int users_splitDisplayName(char* name, char* extra, const char* text)
{
    if (!text || (!name && !extra))
        return QX_ERROR;
    auto trimmed = [](std::string_view part) {
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
            part.remove_suffix(1);
        return part;
    };
    const std::string_view whole(text);
    const size_t open = whole.find('(');
    const std::string_view before = trimmed(whole.substr(0, open));
    std::string_view inside;
    if (open != std::string_view::npos)
    {
        inside = whole.substr(open + 1);
        inside = trimmed(inside.substr(0, inside.find(')')));
    }
    if (name)
        name[before.copy(name, before.size())] = '\0';
    if (extra)
        extra[inside.copy(extra, inside.size())] = '\0';
    return QX_SUCCESS;
}

int usersFunc_getFirstName(wchar_t* out, const wchar_t* fullName)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (!fullName)
        return 0;
    std::wstring_view name(fullName);
    name.remove_prefix(std::min(name.find_first_not_of(L' '), name.size()));
    std::wstring_view word = name.substr(0, std::min<size_t>(name.find(L' '), 64));
    out[word.copy(out, word.size())] = 0;
    if (out[0])
        out[0] = wchar_t(std::towupper(out[0]));
    return 0;
}

int usersFunc_getInitials(wchar_t* out, const wchar_t* fullName)
{
    if (!out)
        return QX_ERROR;
    out[0] = out[1] = out[2] = 0;
    if (!fullName || !fullName[0])
        return 0;
    out[0] = wchar_t(std::towupper(fullName[0]));
    if (const wchar_t* blank = std::wcschr(fullName, L' '))
        out[1] = blank[1];
    return 0;
}

/* ---- CSV export and import ---- */

namespace {

const wchar_t* const kCsvLayouts[] = {
    L"Login Name, Password Hash, Num Hash Char's",
    L"Login Name, Full Name",
    L"Login Name, Full Name, Password Hash, Num Hash Char's",
};

/* Fields of a CSV line: blanks and tabs around each removed, at most 255 bytes each. A
   field that begins with '"' runs to its closing quote, "" standing for one quote, so it
   may hold ',' and end blanks; other fields are read as the files written before quoting. */
std::vector<std::string> csvFields(std::string_view line, size_t most)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::vector<std::string> fields;
    while (fields.size() < most)
    {
        while (!line.empty() && blank(line.front()))
            line.remove_prefix(1);
        std::string field;
        size_t comma;
        if (!line.empty() && line.front() == '"')
        {
            size_t i = 1;
            for (; i < line.size(); ++i)
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"')
                    field += '"', ++i;
                else if (line[i] == '"')
                    break;
                else
                    field += line[i];
            comma = line.find(',', std::min(i, line.size()));
        }
        else
        {
            comma = line.find(',');
            std::string_view plain = line.substr(0, comma);
            while (!plain.empty() && blank(plain.back()))
                plain.remove_suffix(1);
            field = plain;
        }
        fields.push_back(field.substr(0, 255));
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    fields.resize(most);
    return fields;
}

/* A text field as the import reads it back: quoted when it holds ',' or '"', or begins or
   ends with a blank; otherwise as it is, as files were written before. */
std::string csvText(const char* text)
{
    const std::string_view t(text);
    const bool needed = t.find_first_of(",\"") != std::string_view::npos ||
                        (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.back() == ' ' || t.back() == '\t'));
    if (!needed)
        return std::string(t);
    std::string out = "\"";
    for (char c : t)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

/* a password known in plain gets its verifier when the list is saved */
void setPassword(UserProfile& user, const std::string& password)
{
    user.iPasswordHash = user.iConfirmHash = hashOf(password);
    user.ulPasswordLength = password.size();
    users_notePasswordTyped(&user, password.c_str());
}

void setHashedPassword(UserProfile& user, const std::string& hash, const std::string& length)
{
    user.iPasswordHash = user.iConfirmHash = numberOf(hash);
    user.ulPasswordLength = numberOf(length);
}

void setCell(ListRow* row, int column, const std::wstring& text)
{
    if (ListCell* cell = mdlListRow_getCellAtIndex(row, column))
        mdlListCell_setStringValue(cell, text.c_str(), true);
}

} // namespace

int usersFunc_writeCSVLine(UserProfile* profile, CsvWriteCtx* ctx)
{
    if (!profile || !ctx || !ctx->file || !ctx->file->stream)
        return QX_ERROR;
    const Int32 hash = Int32(profile->iPasswordHash), length = Int32(UInt32(profile->ulPasswordLength));
    const std::string login = csvText(profile->cLoginA), fullName = csvText(profile->cFullNameA);
    std::string line;
    switch (ctx->layout)
    {
    case USERS_CSV_LoginPassword: line = formatted("%s, %d, %d", login.c_str(), hash, length); break;
    case USERS_CSV_LoginFullName: line = formatted("%s, %s", login.c_str(), fullName.c_str()); break;
    default:
        line = formatted("%s, %s, %d, %d", login.c_str(), fullName.c_str(), hash, length);
        break;
    }
    /* the profile's own Windows-1252 bytes */
    std::fputs(line.c_str(), ctx->file->stream);
    std::fputc('\n', ctx->file->stream);
    return 0;
}

int users_exportCSVFile(const wchar_t* path, QXLIB_LINKEDLISTNODE* list)
{
    if (!path || !list)
        return QX_ERROR;
    Int32 layout = 0;
    if (qxDialogMsgBox_radioOKCancel(&layout, nullptr, L"Export Users CSV File",
                                     L"Please choose the format of the CSV file to export:", kCsvLayouts[0],
                                     kCsvLayouts[1], kCsvLayouts[2], nullptr, nullptr, 0) != ACTIONBUTTON_OK)
        return QX_ERROR;
    TChar tPath[MAXFILELENGTH];
    qxTChar_fromwcs(tPath, path, MAXFILELENGTH - 1);
    tPath[MAXFILELENGTH - 1] = 0;
    QXTextFile file;
    if (qxTextFile_open(&file, tPath, QXTEXTFILE_WRITE) != 0 || !file.stream)
    {
        if (file.stream || file.hostFile)
            qxTextFile_close(&file);
        errorMsg_logMessageV(-97, 3, true, TEXT("WARNING: Couldn't open output file '%") QX_PRI_W TEXT("'"), path);
        return QX_ERROR;
    }
    CsvWriteCtx ctx{&file, std::clamp<int>(layout, USERS_CSV_LoginPassword, USERS_CSV_LoginFullNamePassword)};
    const int count = qxList_getSize(list);
    for (int i = 1; i <= count; ++i)
        if (auto* user = static_cast<UserProfile*>(qxList_getMemberByIndex(list, i)))
            usersFunc_writeCSVLine(user, &ctx);
    qxTextFile_close(&file);
    return 0;
}

int users_importCSVFile(const wchar_t* path, QXLIB_LINKEDLISTNODE* list, const UserProfile* selected, ListModel* model)
{
    if (!path || !list)
        return QX_ERROR;
    Int32 layout = 0, copySelected = 1;
    if (qxDialogMsgBox_radioOKCancel(&layout, &copySelected, L"Import Users CSV File",
                                     L"Please choose the format of the CSV file to import:", L"Login Name, Password",
                                     L"Login Name, Full Name", L"Login Name, Full Name, Password", nullptr,
                                     L"Copy all other settings from the currently selected user", 0) != ACTIONBUTTON_OK)
        return QX_ERROR;
    Int32 option = 0;
    const int answer =
        layout == USERS_CSV_LoginFullName
            ? qxDialogMsgBox_radioOKCancel(&option, nullptr, L"Default Password Options",
                                           L"Please choose the default password to set for each user:",
                                           L"The default password is their Login Name (lower case)",
                                           L"The default password is their First Name (lower case)",
                                           L"The default password is blank", nullptr, nullptr, 0)
            : qxDialogMsgBox_radioOKCancel(&option, nullptr, L"Password Format Options",
                                           L"Please choose the format of the password for each user:",
                                           L"The password is in plain text",
                                           L"The password is the hashed value, followed by the number of characters",
                                           nullptr, nullptr, nullptr, 0);
    if (copySelected && !selected)
    {
        errorMsg_logMessage(TEXT("WARNING: No user is currently selected in the List Box"), -97, 4, true);
        return QX_ERROR;
    }
    if (answer != ACTIONBUTTON_OK)
        return QX_ERROR;

    TChar tPath[MAXFILELENGTH];
    qxTChar_fromwcs(tPath, path, MAXFILELENGTH - 1);
    tPath[MAXFILELENGTH - 1] = 0;
    QXTextFile file;
    if (qxTextFile_open(&file, tPath, QXTEXTFILE_READ) != 0)
        return QX_ERROR;
    UserProfile base{};
    if (copySelected)
        base = *selected;
    base.cLoginA[0] = base.cFullNameA[0] = '\0';
    base.iPasswordHash = base.iConfirmHash = 0;

    const bool hashed = option == 1;
    char line[512];
    QXLIB_LINKEDLISTNODE* last = nullptr;
    while (qxTextFile_getAString(line, sizeof line, &file, 0) == 0)
    {
        if (!line[0])
            continue;
        const std::vector<std::string> f = csvFields(line, 4);
        UserProfile user = base;
        copyField(user.cLoginA, f[0]);
        if (layout == USERS_CSV_LoginPassword)
        {
            if (hashed)
                setHashedPassword(user, f[1], f[2]);
            else
                setPassword(user, f[1]);
        }
        else if (layout == USERS_CSV_LoginFullName)
        {
            copyField(user.cFullNameA, f[1]);
            if (option == 0)
                setPassword(user, lowerCp1252(user.cLoginA));
            else if (option == 1)
            {
                std::string_view name(user.cFullNameA);
                name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
                setPassword(user, lowerCp1252(name.substr(0, name.find(' '))));
            }
            else
            {
                user.iPasswordHash = user.iConfirmHash = 0;
                user.ulPasswordLength = 0;
            }
        }
        else
        {
            copyField(user.cFullNameA, f[1]);
            if (hashed)
                setHashedPassword(user, f[2], f[3]);
            else
                setPassword(user, lowerCp1252(f[2]));
        }
        if (model)
        {
            ListRow* row = mdlListRow_create(model);
            setCell(row, 0, wideOf(user.cLoginA));
            setCell(row, 1, wideOf(user.cFullNameA));
            setCell(row, 2, users_getUserTypeName(&user));
            mdlListModel_addRow(model, row);
        }
        qxList_appendMember(list, &last, &user);
    }
    qxTextFile_close(&file);
    return 0;
}
