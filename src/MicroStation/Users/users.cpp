#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include "comLog.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlCnv.h"
#include "winCrt.h"
#include "mdlDialog.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxTChar.h"
#include "qxTextFile.h"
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

    std::string_view next()
    {
        if (ended)
            return {};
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
    if (!(user.iRights & USERS_RIGHT_LockFeatureTables))
        user.cLockedTablesA[0] = '\0';
    if (!(user.iRights & USERS_RIGHT_LockDisciplines))
        user.cDisciplinesA[0] = '\0';
    if (!(user.iRights & USERS_RIGHT_LockStandard))
        user.cStandardsA[0] = '\0';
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

int users_readPasswordFile(QXLIB_LINKEDLISTNODE* list, const WChar* path)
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

    char* line = nullptr;
    for (int lineNo = 0; qxTextFile_getAStringP(&file, &line) == 0; ++lineNo)
    {
        std::string text(line);
        qxTextFile_freeAString(&line);
        /* a blank line holds no user, though its empty texts would pass every check */
        if (text.empty())
            continue;
        UserProfile user{};
        bool tampered = false;
        if (!parseLine(user, text, tampered))
        {
            if (tampered)
                comLog_message(true, 0, TEXT("*** User '%") QX_PRI_A TEXT("' on line %d has been tampered, skipping user"),
                               user.cLoginA, lineNo);
            errorMsg_logMessageV(-119, 4, true,
                                 TEXT("WARNING: The file:\n '%") QX_PRI_W
                                 TEXT("'\nhas been tampered with or corrupted.\n\nThe user with login name '%") QX_PRI_A
                                 TEXT("' has not been imported."),
                                 path, user.cLoginA);
            continue;
        }
        applyRights(user);
        qxList_insertAfterMemberIndex(list, -1, 1, &user);
    }

    qxList_sort(list, usersFunc_sortUsersList, nullptr);
    qxTextFile_close(&file);
    return 0;
}

/* _QUILLMARSH_USERS_FILE, else the default file in the server folder (logged) */
static void usersFilePath(TChar (&path)[MAXFILELENGTH])
{
    path[0] = 0;
    if (qxConfig_getString(TEXT("_QUILLMARSH_USERS_FILE"), path, MAXFILELENGTH - 1) != 0)
    {
        TChar server[MAXFILELENGTH] = TEXT(""), folder[MAXFILELENGTH];
        qxConfig_getString(TEXT("QUILLMARSH_SERVER_DIR"), server, MAXFILELENGTH - 1);
        qxFile_appendPaths(folder, server, TEXT("Users"), true, MAXFILELENGTH);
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
    return users_readPasswordFile(settings->usersList, widePath);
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

int users_writePasswordFile(const WChar* path, QXLIB_LINKEDLISTNODE* list)
{
    if (!path || !list)
        return QX_ERROR;
    TChar tPath[MAXFILELENGTH];
    qxTChar_fromwcs(tPath, path, MAXFILELENGTH - 1);
    tPath[MAXFILELENGTH - 1] = 0;

    QXTextFile file;
    while (qxTextFile_open(&file, tPath, QXTEXTFILE_WRITE) != 0 || !file.stream)
    {
        if (file.stream || file.hostFile)
            qxTextFile_close(&file);
        int answer = errorMsg_logMessageV(-112, 2, false,
                                          TEXT("WARNING: Couldn't write to the user profile file:\n '%") QX_PRI_W
                                          TEXT("'\n\nThe file may be locked by another user, or you may not have ")
                                          TEXT("permissions to write to this directory. Retry ?"),
                                          path);
        if (answer != ACTIONBUTTON_OK)
            return QX_ERROR;
    }
    int count = qxList_getSize(list);
    for (int i = 1; i <= count; ++i)
    {
        const auto* user = static_cast<const UserProfile*>(qxList_getMemberByIndex(list, i));
        if (!user)
            continue;
        /* the file holds the profile's own bytes, so the check values hash what is read back */
        std::fputs(lineOf(*user).c_str(), file.stream);
        qxTextFile_putString(&file, TEXT(""), 0);
    }
    qxTextFile_close(&file);
    return 0;
}

int users_profile_applyChanges()
{
    TChar path[MAXFILELENGTH];
    usersFilePath(path);
    WChar widePath[MAXFILELENGTH];
    qxTChar_towcs(widePath, path, MAXFILELENGTH - 1);
    widePath[MAXFILELENGTH - 1] = 0;
    return users_writePasswordFile(widePath, gSettings.usersList);
}

UserProfile* users_getProfileFromLoginName(QXLIB_LINKEDLISTNODE* list, const wchar_t* login)
{
    if (!list || !login)
        return nullptr;
    char wanted[sizeof UserProfile{}.cLoginA] = "";
    mdlCnv_convertUnicodeToMultibyte(login, -1, wanted, int(sizeof wanted));
    wanted[sizeof wanted - 1] = 0;
    int count = qxList_getSize(list);
    for (int i = 1; i <= count; ++i)
    {
        auto* user = static_cast<UserProfile*>(qxList_getMemberByIndex(list, i));
        if (user && _stricmp(user->cLoginA, wanted) == 0)
            return user;
    }
    return nullptr;
}
