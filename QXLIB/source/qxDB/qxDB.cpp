/* Database layer over OlvennaLib's connection: attach, thin wrappers, descriptions,
   connect-string parameters and error texts. */
#include "qxDB.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "ovWinAPI.h"
#include "qxConfig.h"
#include "qxDBWin.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxMSWChar.h"
#include "qxString.h"
#include "qxStringList.h"
#include "qxTChar.h"
#include "qxWChar.h"

// Keeps one active ODBC session, held by the qxDBWin layer, and gives its callers wide-text access
// to it. An attach turns a name into a connect string, either directly or through a File DSN found
// on a search path and checked for Access drivers, and brings the previous session back if the new
// one fails. The calls that read the active name, connect string, tables or rows depend on that
// session, so an attach comes before them. Most of the rest checks its arguments and turns the
// library's differing return values into QX_SUCCESS or QX_ERROR. The only state kept here is the
// set of failures already reported.
#define FILEDSN_VARIABLE L"_QUILLMARSH_FILEDSN_DIR"
// This text has three uses: it is compared with a File DSN's DRIVER value, it ends the registry
// key below, and it is written into a rewritten File DSN. A change here changes all three.
#define ACE_DRIVER       L"Microsoft Access Driver (*.mdb, *.accdb)"
#define JET_DRIVER       L"Microsoft Access Driver (*.mdb)"
#define ACE_INSTALL_KEY  L"SOFTWARE\\ODBC\\ODBCINST.INI\\" ACE_DRIVER

// The longest text built is "FileDSN=" (8), two braces, a path of MAXFILELENGTH - 1 characters and
// the terminator, which is MAXFILELENGTH + 10, so a full-length path still fits.
#define CONNECT_SIZE     (MAXFILELENGTH + 16)
#define MESSAGE_SIZE     4096

static const WChar* const kDriverTextJet =
    L"WARNING: This File DSN has been configured to use the older 32-bit only Access JET ODBC drivers, "
    L"however MicroStation Connect Edition requires use of the newer 64-bit ACE ODBC drivers.\n\n";
/* the maker's release-notes address that followed "see:" is not ours to give */
static const WChar* const kAceHelp =
    L"\n\nFor more information on ODBC driver requirements and where to find them, see:\n";

// Returns the box's answer unchanged, and its meaning depends on the box: for the warnings in
// checkAccessFileDSN 4 means do not go on, while the offer to create a new File DSN goes on only
// for 3.
static int showBox(int id, int icon, const WChar* format, ...)
{
    WChar text[MESSAGE_SIZE] = L"";
    va_list args;
    va_start(args, format);
    if (vswprintf(text, MESSAGE_SIZE, format, args) < 0)
        text[MESSAGE_SIZE - 1] = 0;   /* cut: keep what was written */
    va_end(args);
    return mdlDialog_openMessageBox(id, text, icon);
}

/* prefix and value into out; a value holding ';' is braced (ODBC's quoting); one
   holding a brace cannot be quoted and is refused */
static bool buildConnect(WChar* out, const WChar* prefix, const WChar* value)
{
    if (wcspbrk(value, L"{}"))
        return false;
    // With the prefix "DSN=", the value "Plant" gives "DSN=Plant" and "Plant;A" gives
    // "DSN={Plant;A}"; without the braces the connect string would end the value at the semicolon.
    const WChar* format = wcschr(value, L';') ? L"%ls{%ls}" : L"%ls%ls";
    // A text that does not fit makes swprintf return a negative number, so a cut connect string is
    // reported as false and is not used.
    return swprintf(out, CONNECT_SIZE, format, prefix, value) >= 0;
}

// Only the success of the read counts; the driver path it returns is not looked at.
static bool aceDriverInstalled()
{
    WChar value[256] = L"";
    return ovWinAPI_readRegistryValue(value, L"HKLM", ACE_INSTALL_KEY, L"Driver", 256, 2) == 0;
}

/* The Access checks of a File DSN; false when the user declined. dsnPath may become
   the rewritten File DSN. */
static bool checkAccessFileDSN(WChar* dsnPath, const WChar* searchPath)
{
    WChar driver[260];
    // A File DSN that cannot be read, has no DRIVER key or has a driver name over 259 characters
    // skips the checks, and the attach itself decides.
    if (qxDB_getKeyValueFromFileDSN(driver, L"DRIVER", dsnPath, 260, false) != QX_SUCCESS)
        return true;
    bool installed = aceDriverInstalled();
    if (qxWChar_cmpi(driver, ACE_DRIVER) == 0)
    {
        if (installed)
        {
            WChar database[256];
            // The warning needs a DBQ value that was read whole. A missing one, or one of 256
            // characters or more, goes on to the attach without a question.
            if (qxDB_getKeyValueFromFileDSN(database, L"DBQ", dsnPath, 256, false) == QX_SUCCESS &&
                !qxFile_existsW(database))
                return showBox(-100, 3,
                               L"WARNING: The active FileDSN located at:\n '%ls'\n\npoints to a database that "
                               L"could not be found:\n '%ls'\n\nTry to connect anyway?",
                               dsnPath, database) != 4;
            return true;
        }
        return showBox(-100, 3,
                       L"WARNING: This File DSN has been configured to use the new Access 2007+ ACE ODBC drivers, "
                       L"however the ACE drivers are not installed on this computer.\n\nTo attach an Access "
                       L"database in MicroStation Connect Edition, you or your IT administrator will need to "
                       L"download and install the lastest 64-bit ACE ODBC drivers.%ls",
                       kAceHelp) != 4;
    }
    if (qxWChar_cmpi(driver, JET_DRIVER) == 0)
    {
        // Without the ACE driver a rewritten File DSN could not connect either, so the user is
        // only warned and may still try the old driver.
        if (!installed)
            return showBox(-120, 3,
                           L"%lsTo attach an Access database in MicroStation Connect Edition, you or your IT "
                           L"administrator will need to download and install the lastest 64-bit ACE ODBC drivers, "
                           L"and then modify this File DSN to use the newer drivers.%ls",
                           kDriverTextJet, kAceHelp) != 4;
        if (showBox(-112, 2,
                    L"%lsDo you want Quillmarsh to automatically create a new File DSN to attach to this database?",
                    kDriverTextJet) != 3)
            return false;
        // The rewrite clears this when the user cancels the file dialog or when the copy or the
        // DRIVER change fails; the attach is then given up.
        bool proceed = true;
        WChar newPath[MAXFILELENGTH] = L"";
        WChar connect[CONNECT_SIZE];
        // Only newPath is used afterwards: the caller builds its own "FileDSN=" text from dsnPath,
        // and the connect text filled here is dropped.
        if (qxDB_rewriteFileDSNDriver(&proceed, newPath, dsnPath, connect, searchPath, ACE_DRIVER) == QX_SUCCESS)
            qxString_copyNW(dsnPath, newPath, MAXFILELENGTH - 1);
        return proceed;
    }
    // Drivers other than the two Access ones have no checks here.
    return true;
}

/* Whether the variable's expanded folder list is the search path. */
static bool searchPathOf(const TChar* variable, const WChar* searchPath)
{
    TChar* list = qxConfig_getExpandedCfgVarFileList(variable, true);
    if (!list)
        return false;
    WChar wide[MAXFILELENGTH];
    qxTChar_towcs(wide, list, MAXFILELENGTH - 1);
    // The list is released before the comparison, which works on the wide copy.
    qxConfig_free(list);
    return wcscmp(wide, searchPath) == 0;
}

/* The variable the caller searched: the report runs' own, else the one the rest read. */
static const WChar* fileDsnVariableOf(const WChar* searchPath)
{
    // When both variables expand to the same list, the search path cannot tell them apart and the
    // general variable is named.
    if (searchPathOf(TEXT("_QUILLMARSH_REPORT_FILEDSN_DIR"), searchPath) &&
        !searchPathOf(TEXT("_QUILLMARSH_FILEDSN_DIR"), searchPath))
        return L"_QUILLMARSH_REPORT_FILEDSN_DIR";
    return FILEDSN_VARIABLE;
}

/* A non-graphical run's stages each attach the database they need (the job's reading, the
   report names, each drawing), so a database that cannot be reached would be reported once
   a stage. Such a run says it once per name and search path; every attach is still tried and
   its failure returned, and a success forgets the name. A user at a screen is told each time. */
static std::set<std::pair<std::wstring, std::wstring>> gFailuresSaid;

static bool failureSaid(const WChar* name, const WChar* searchPath)
{
    // A null search path is stored and looked up as an empty one, so both forms of a plain
    // data-source attach share one entry. A null name is not recorded.
    return gSettings.iNonGraphical && name &&
           gFailuresSaid.count({name, searchPath ? searchPath : L""}) != 0;
}

static void rememberFailure(const WChar* name, const WChar* searchPath)
{
    if (gSettings.iNonGraphical && name)
        gFailuresSaid.insert({name, searchPath ? searchPath : L""});
}

static void forgetFailures(const WChar* name)
{
    // Every entry of the name goes, whatever its search path, so a later failure is reported
    // again. erase returns the next entry, which keeps the loop valid while it removes.
    for (auto it = gFailuresSaid.begin(); it != gFailuresSaid.end();)
        it = it->first == name ? gFailuresSaid.erase(it) : std::next(it);
}

// Closes the open session, builds "DSN=" or "FileDSN=" text, attaches, and on failure reopens the
// old session. The status returned is that of the requested attach, even when the old session came
// back, so a caller must not read "still connected" as success.
int qxDB_attachDatabase(const WChar* name, const WChar* searchPath)
{
    // Stays QX_ERROR on the paths that make no attach: a File DSN not found, a user who declined,
    // or a name that cannot be quoted.
    int status = QX_ERROR;
    bool proceed = true;
    // Read once before the attempt, so a failure recorded by this call cannot silence its own
    // message.
    const bool said = failureSaid(name, searchPath);
    if (name)
    {
        /* the open session is dropped first; an attach that fails takes it up again, so
           whoever holds it (a login, a loaded table) is still connected as it believes */
        wchar_t keptAttach[256] = L"", keptCompleted[1024] = L"";
        if (qxDBWin_isConnected())
        {
            // Must run before the disconnect, since it describes the session that is about to be
            // closed.
            qxDBWin_getActiveDatabaseW(keptAttach, keptCompleted);
            qxDBWin_disconnectDatabase();
        }
        auto restore = [&keptAttach, &keptCompleted]() {
            /* an attach text cut to its 255 characters would name another source */
            const bool whole = keptAttach[0] && std::wcslen(keptAttach) < 255;
            // The short attach text is preferred and the completed one is the fallback. With no
            // session open before, both are empty and nothing is reopened. A text of exactly 255
            // characters counts as cut, because it cannot be told from a longer one.
            if (whole || keptCompleted[0])
                qxDBWin_attachDatabaseW(whole ? keptAttach : keptCompleted);
            /* the completed text may hold a password */
            std::fill(std::begin(keptCompleted), std::end(keptCompleted), L'\0');
        };
        WChar connect[CONNECT_SIZE];
        // This is the final text when there is no search path. Otherwise it also tests the name,
        // so one holding a brace fails before any folder is searched.
        bool quoted = buildConnect(connect, L"DSN=", name);
        if (quoted && searchPath && *searchPath)
        {
            WChar dsnPath[MAXFILELENGTH];
            if (qxDB_findFileDSN(dsnPath, name, searchPath) != QX_SUCCESS)
            {
                // Skips both the attach and the general error box at the end, as this message
                // already gives the reason.
                proceed = false;
                if (!said)
                    showBox(-120, 3,
                            L"WARNING: The requested File DSN: \n '%ls'\ncould not be located in the defined search "
                            L"path:\n\n '%ls'.\n\nCheck your Quillmarsh configuration to ensure the variable '%ls' has "
                            L"been defined to the correct location.",
                            name, searchPath, fileDsnVariableOf(searchPath));
            }
            else
            {
                proceed = checkAccessFileDSN(dsnPath, searchPath);
                // Built only after the checks, since they may have replaced dsnPath with the
                // rewritten File DSN.
                quoted = buildConnect(connect, L"FileDSN=", dsnPath);
            }
        }
        if (!quoted)
            proceed = true;   /* an unquotable name fails like an attach */
        else if (proceed)
            status = qxDBWin_attachDatabaseW(connect);
        if (status != QX_SUCCESS)
            restore();
        else
            std::fill(std::begin(keptCompleted), std::end(keptCompleted), L'\0');
        if (status == QX_SUCCESS)
        {
            forgetFailures(name);
            return status;
        }
        // The user was already told or chose to stop, so no general message follows.
        if (!proceed)
        {
            rememberFailure(name, searchPath);
            return status;
        }
    }

    WChar message[512];
    if (name)
        swprintf(message, 512, L"ERROR: Couldn't attach to database:\n'%ls'.", name);
    else
        qxString_copyNW(message, L"ERROR: Couldn't attach to database - no database name has been defined.", 511);
    // message is both heading and output; this works because qxDB_getErrorText assembles the text
    // in its own buffer and copies it out last.
    qxDB_getErrorText(message, message, 511, status);
    if (!said)
        mdlDialog_openMessageBox(-119, message, 3);
    rememberFailure(name, searchPath);
    return status;
}

// Unlike the wide form, this one needs a search path argument; an empty one selects a plain
// data-source name.
int qxDB_attachDatabaseA(char* name, const char* searchPath)
{
    if (!name || !searchPath)
        return QX_ERROR;
    WChar wideName[256];
    WChar widePath[MAXFILELENGTH];
    qxMSWChar_fromMonoN(wideName, name, 256);
    qxMSWChar_fromMonoN(widePath, searchPath, MAXFILELENGTH);
    int status = qxDB_attachDatabase(wideName, widePath);
    if (status == QX_SUCCESS)
    {
        char active[256];
        // The active name differs from the requested one after a rewrite: "Plant" becomes "Plant
        // (ACE)" if the user keeps the proposed file name. The caller's buffer then holds the name
        // that will match later. Letter case counts here.
        if (qxDB_getActiveDatabaseA(active) == QX_SUCCESS && strcmp(active, name) != 0)
            qxString_copyNA(name, active, 255);
    }
    return status;
}

void qxDB_disconnectDatabase(void)
{
    qxDBWin_disconnectDatabase();
}

bool qxDB_isConnected(void)
{
    return qxDBWin_isConnected() != 0;
}

// Without a connection out is left untouched; with one it is cleared first, so an empty answer
// from the library becomes QX_ERROR.
int qxDB_getActiveFileDSNPath(WChar* out)
{
    if (!out || !qxDBWin_isConnected())
        return QX_ERROR;
    out[0] = 0;
    qxDBWin_getActiveDatabaseW(out, nullptr);
    return out[0] ? QX_SUCCESS : QX_ERROR;
}

int qxDB_getActiveDatabase(WChar* out)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    WChar attach[256];
    if (qxDB_getActiveFileDSNPath(attach) != QX_SUCCESS)
        return QX_ERROR;
    WChar base[MAXNAMELENGTH] = L"";
    // Keeps only the file's base name: "C:\dsn\Plant.dsn" gives "Plant".
    qxFile_parseNameW(attach, nullptr, nullptr, base, nullptr);
    qxString_copyNW(out, base, 255);
    return out[0] ? QX_SUCCESS : QX_ERROR;
}

int qxDB_getActiveDatabaseA(char* out)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    WChar active[256];
    int status = qxDB_getActiveDatabase(active);
    if (status == QX_SUCCESS)
        qxMSWChar_toMonoN(out, active, 256);
    return status;
}

bool qxDB_isDBActive(const WChar* name)
{
    if (!name || !*name)
        return false;
    WChar active[256];
    if (qxDB_getActiveDatabase(active) != QX_SUCCESS)
        return false;
    WChar base[MAXNAMELENGTH] = L"";
    qxFile_parseNameW(active, nullptr, nullptr, base, nullptr);
    // Case is ignored, and name is compared as given, so callers pass a bare name and not a path.
    return qxWChar_cmpi(name, base) == 0;
}

bool qxDB_isReadable(WChar* error)
{
    StringListP tables = nullptr;
    // Listing the tables proves that the database answers, which an open connection alone does
    // not; the list itself is thrown away.
    int status = qxDB_describeDatabase(&tables);
    if (status != QX_SUCCESS)
    {
        if (error)
            qxDB_getErrorText(error, L"ERROR: Could not read from the active database.\n", 511, status);
        return false;
    }
    mdlStringList_destroy(tables);
    return true;
}

int qxDB_getConnectString(WChar* out, int size)
{
    // A missing or empty buffer is passed over and not treated as an error.
    if (!out || size <= 0)
        return QX_SUCCESS;
    out[0] = 0;
    qxString_copyNW(out, qxDBWin_getConnectStringW(), size - 1);
    return QX_SUCCESS;
}

// Walks the completed connect string one ";" part at a time and returns the first whose key
// matches, ignoring case. Braces around a value are kept.
int qxDB_getDSNParameterA(WChar* out, const WChar* key, int size)
{
    if (!out || !key)
        return QX_ERROR;
    if (size > 0)
        out[0] = 0;
    if (!qxDBWin_isConnected())
        return QX_ERROR;
    WChar completed[1024] = L"";
    qxDBWin_getActiveDatabaseW(nullptr, completed);
    size_t keyLength = wcslen(key);
    for (const WChar* token = completed; *token;)
    {
        const WChar* end = wcschr(token, L';');
        if (!end)
            end = token + wcslen(token);
        const WChar* p = token;
        while (p < end && iswblank(*p))
            ++p;
        // The length is tested first so that the comparison cannot run past this part into the
        // next one.
        if ((size_t)(end - p) >= keyLength && qxWChar_ncmpi(p, key, keyLength) == 0)
        {
            /* the key must end here: "DRIVER" is not "DriverId" */
            const WChar* q = p + keyLength;
            while (q < end && iswblank(*q))
                ++q;
            if (q < end && *q == L'=')
            {
                ++q;
                while (q < end && iswblank(*q))
                    ++q;
                size_t n = (size_t)(end - q);
                // With a size of 0 or less nothing is written, and the result only tells whether
                // the key is there.
                if (size > 0)
                {
                    // A longer value is cut and still reported as success, whereas
                    // qxDB_getKeyValueFromFileDSN refuses one that does not fit.
                    if (n > (size_t)size - 1)
                        n = (size_t)size - 1;
                    wmemcpy(out, q, n);
                    out[n] = 0;
                }
                return QX_SUCCESS;
            }
        }
        // Steps over the ";", or stays on the terminator after the last part, which ends the loop.
        token = *end ? end + 1 : end;
    }
    return QX_ERROR;
}

int qxDB_getDatabaseDriverName(WChar* out, int size)
{
    if (!out)
        return QX_ERROR;
    // Gives QX_ERROR when the completed connect string carries no DRIVER part, even though a
    // connection is open.
    return qxDB_getDSNParameterA(out, L"DRIVER", size);
}

int qxDB_getDBMSName(WChar* out, int size)
{
    // The library's success values differ by call: 0 here and for the identifier quote, nonzero
    // for a closed cursor, 1 for a freed statement or a table list. Each wrapper has to test its
    // own.
    return out && size > 0 && qxDBWin_getDBMSNameW(out, size) == 0 ? QX_SUCCESS : QX_ERROR;
}

int qxDB_getIdentifierQuote(WChar* quote)
{
    return quote && qxDBWin_getIdentifierQuoteW(quote) == 0 ? QX_SUCCESS : QX_ERROR;
}

int qxDB_quoteIdentifier(WChar* out, const WChar* name)
{
    WChar quote = 0;
    if (!out || !name || !*name || qxDB_getIdentifierQuote(&quote) != QX_SUCCESS)
        return QX_ERROR;
    // Checked before anything is written, so a refused name leaves out untouched.
    for (const WChar* p = name; *p; ++p)
        if (iswcntrl(static_cast<wint_t>(*p)))
            return QX_ERROR;
    // With the quote character ", the name a"b becomes "a""b". The worst case is a name made only
    // of quotes: 2 of them take 4 characters, 2 outer quotes and the terminator, 7 in all, which
    // is 2 * 2 + 3.
    size_t w = 0;
    out[w++] = quote;
    for (; *name; ++name)
    {
        if (*name == quote)
            out[w++] = quote;
        out[w++] = *name;
    }
    out[w++] = quote;
    out[w] = 0;
    return QX_SUCCESS;
}

int qxDB_beginTransaction(void)
{
    return qxDBWin_beginTransaction();
}

int qxDB_commitTransaction(void)
{
    return qxDBWin_commitTransaction();
}

int qxDB_rollbackTransaction(void)
{
    return qxDBWin_rollbackTransaction();
}

bool qxDB_supportsDDLInTransaction(void)
{
    return qxDBWin_supportsDDLInTransaction() != 0;
}

int qxDB_openCursorWithID(UInt16* id, const WChar* select)
{
    if (!id || !select)
        return QX_ERROR;
    return qxDBWin_openCursorWithIDW(id, select);
}

int qxDB_fetchRowByID(MS_sqldaW* row, UInt16 id)
{
    if (!row)
        return 1;
    // The library's nonzero answer for a row is turned into 0, so a loop runs while the result is
    // 0. A null row gives the same 1 as the end of the rows.
    return qxDBWin_fetchRowByIDW(row, id) ? 0 : 1;
}

int qxDB_closeCursorByID(UInt16 id)
{
    return qxDBWin_closeCursorWithID(id) ? QX_SUCCESS : QX_ERROR;
}

int qxDB_freeSQLDADescriptor(MS_sqldaW* row)
{
    if (!row)
        return QX_ERROR;
    // Releases what the library put into the record; the record itself stays the caller's and may
    // be a local variable.
    qxDBWin_freeSQLDADescriptorW(row);
    return QX_SUCCESS;
}

int qxDB_processSQL(const WChar* sql)
{
    if (!sql || !*sql)
        return QX_ERROR;
    return qxDBWin_processSQLW(sql);
}

int qxDB_prepareStatement(UInt16* id, const WChar* sql)
{
    return qxDBWin_prepareStatementW(id, sql);
}

int qxDB_executeStatement(UInt16 id, const QXDB_VALUE* values, int count)
{
    return qxDBWin_executeStatement(id, values, count);
}

int qxDB_freeStatement(UInt16 id)
{
    return qxDBWin_freeStatement(id) == 1 ? QX_SUCCESS : QX_ERROR;
}

int qxDB_describeDatabase(StringListP* list)
{
    if (!list)
        return QX_ERROR;
    TChar** names = nullptr;
    int count = 0;
#if QX_WIDE_TEXT
    if (qxDBWin_describeDatabaseW(&names, &count) != 1)
        return QX_ERROR;
    *list = qxStringList_createFromStringsArray(names, count, 6);
    // The array belongs to the library and goes back through the free call of the same text width
    // as the describe call, even when no list could be made; that case is tested afterwards.
    qxDBWin_freeStringsArrayW(names, count);
#else
    if (qxDBWin_describeDatabaseA(&names, &count) != 1)
        return QX_ERROR;
    *list = qxStringList_createFromStringsArray(names, count, 6);
    qxDBWin_freeStringsArrayA(names, count);
#endif
    return *list ? QX_SUCCESS : QX_ERROR;
}

// A name without a space is passed as it stands. One with a space is tried in each quoting in
// turn, because drivers differ in which they accept. After success the caller releases columns
// with qxDB_freeSQLDADescriptor.
int qxDB_describeTable(MS_sqldaW* columns, const WChar* table)
{
    if (!columns || !table)
        return QX_ERROR;
    if (!wcschr(table, L' '))
        return qxDBWin_describeTableW(columns, table);
    /* each quoting doubles its own closing character inside the name */
    static const WChar quotes[3][2] = {{L'[', L']'}, {L'"', L'"'}, {L'\'', L'\''}};
    size_t length = wcslen(table);
    // Room for every character doubled, two outer quotes and the terminator: a name of 5
    // characters gets 13.
    WChar* quoted = (WChar*)dlmSystem_mdlMalloc((2 * length + 3) * sizeof(WChar));
    if (!quoted)
        return QX_ERROR;
    int status = QX_ERROR;
    // Brackets come first, then double and single quotes. Inside brackets only "]" is doubled, so
    // "Pipe ]1" is sent as "[Pipe ]]1]". If all three fail, the status returned is that of the
    // last try.
    for (const auto& q : quotes)
    {
        WChar* p = quoted;
        *p++ = q[0];
        for (const WChar* s = table; *s; ++s)
        {
            if (*s == q[1])
                *p++ = q[1];
            *p++ = *s;
        }
        *p++ = q[1];
        *p = 0;
        status = qxDBWin_describeTableW(columns, quoted);
        if (status == QX_SUCCESS)
            break;
    }
    dlmSystem_mdlFree(quoted);
    return status;
}

bool qxDB_findTable(const WChar* table)
{
    return table && qxDBWin_findTableW(table) == 1;
}

int qxDB_getErrorText(WChar* out, const WChar* heading, int size, int status)
{
    if (!out || size <= 0)
        return QX_SUCCESS;
    WChar text[MESSAGE_SIZE];
    // The text is put together apart from out, so heading may point to the same buffer.
    int used = swprintf(text, MESSAGE_SIZE, L"%ls", heading ? heading : L"");
    // A heading too long for the buffer counts as no text, and the server part then starts at the
    // front instead of at a negative offset.
    if (used < 0)
        used = 0;
    // Zero and negative statuses leave only the heading; qxDB_getDriverErrorText asks for the
    // driver's text whatever the sign.
    if (status > 0)
    {
        WChar server[MESSAGE_SIZE] = L"";
        qxDBWin_getErrorTextSizedW(server, MESSAGE_SIZE, status);
        // Without a recorded text the number is shown: status 32768 adds "The database server
        // returned the following error code: 32768."
        int more = server[0]
            ? swprintf(text + used, MESSAGE_SIZE - used, L"\n\n%ls message:\n\n%ls",
                       L"The database server returned the following error", server)
            : swprintf(text + used, MESSAGE_SIZE - used, L"\n\n%ls code: %d.",
                       L"The database server returned the following error", status);
        if (more < 0)
            text[MESSAGE_SIZE - 1] = 0;
    }
    qxString_copyNW(out, text, (size_t)size - 1);
    return QX_SUCCESS;
}

int qxDB_getDriverErrorText(WChar* out, int size, int status)
{
    if (!out || size <= 0)
        return QX_ERROR;
    out[0] = 0;
    // No heading is added and the status is not filtered; out was cleared, so it stays an empty
    // string if nothing is recorded.
    qxDBWin_getErrorTextSizedW(out, size, status);
    return QX_SUCCESS;
}

int qxDB_showError(const WChar* heading, int status)
{
    if (!heading)
        return QX_SUCCESS;
    WChar text[1024];
    // The box shows at most 1023 characters; a longer server message is cut at the end.
    qxDB_getErrorText(text, heading, 1024, status);
    mdlDialog_openMessageBox(-120, text, 3);
    return QX_SUCCESS;
}

int qxDB_initialiseDBDrivers(const WChar*)
{
    return QX_SUCCESS;
}

// Compares part at each position of text. An empty part is found in any text, including an empty
// one.
static bool containsIgnoringCase(const WChar* text, const WChar* part)
{
    size_t n = wcslen(part);
    for (; *text; ++text)
        if (qxWChar_ncmpi(text, part, n) == 0)
            return true;
    return n == 0;
}

int qxStringList_createFromDBTable(StringListP list, const WChar* filter, const WChar* table)
{
    if (!list || !table)
        return QX_ERROR;
    MS_sqldaW columns{};
    int status = qxDB_describeTable(&columns, table);
    if (status != QX_SUCCESS)
    {
        // The status is returned as well, so a caller that reports failures itself would show a
        // second box.
        showBox(-97, 4,
                L"ERROR: Retreiving data from table: '%ls' failed.\n A possible reason for this error may be "
                L"spaces with the table name.\nIf so, please remove spaces and try again.\n\n",
                table);
        return status;
    }
    for (int i = 0; i < columns.numColumns; ++i)
    {
        const WChar* name = columns.name[i];
        if (!name)
            continue;
        // The column name is looked for inside the filter, not the other way round, and as plain
        // text: with the filter "PipeSize,Tag" the columns "Tag", "PipeSize" and also "Size" are
        // added.
        if (filter && *filter && !containsIgnoringCase(filter, name))
            continue;
        long index = -1;
        // The insert stores the new entry's position in index, which setMember needs to give it
        // its text. A column whose insert fails is left out, and the result is still QX_SUCCESS.
        if (mdlStringList_insertMember(&index, list, -1, 1) == SUCCESS)
            mdlStringList_setMember(list, index, name, nullptr);
    }
    // Needed only after a successful describe, and done after the loop because the names read
    // there belong to this record.
    qxDB_freeSQLDADescriptor(&columns);
    return QX_SUCCESS;
}
