/* The conform tracking table: its name, its creation and its rows. */
#include "conformTrack.h"
#include <cwchar>
#include <cwctype>
#include "errorMsg.h"
#include "featureCreate.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxDgnFile.h"
#include "qxMisc.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxTime.h"

/* characters a value keeps */
#define TRACK_DESIGNFILE_CHARS 511
#define TRACK_LOGIN_CHARS      255
#define TRACK_SYMBOLOGY_CHARS  511

/* the stored name, wide; and quoted, every character possibly doubled */
#define TRACK_NAME_CHARS   (sizeof gSettings.conformRun.cTrackingTableA)
// Room for each character of the name twice, two enclosing quotes and the terminator; a 64-byte
// name field would give 131.
#define TRACK_QUOTED_CHARS (2 * TRACK_NAME_CHARS + 3)

// The order must match the VALUES list in insertRow. Report_Number is created with the table but
// not named here, so inserted rows leave it null.
#define TRACK_COLUMNS L"Design_File, Login, Action_Date, Action, Original_Symbology, New_Symbology, Feature"

// Both public functions ask this first, but answer differently when it is false: creating the
// table returns success, tracking an event returns QX_ERROR.
static bool isDatabaseTracking()
{
    return gSettings.config.bReportTracking && gSettings.login.Type == STORAGE_MODE_DATABASE;
}

static bool isSeparator(WChar c)
{
    return c == L'/' || c == L'\\';
}

/* "Track_<folder>_<name>" cleaned; the folder is the last of the path's directory, empty
   when the directory has no separator left once its trailing one is dropped */
static int buildTableName(WChar* out, size_t size, const WChar* path)
{
    WChar directory[MAXDIRLENGTH], name[MAXNAMELENGTH];
    mdlFile_parseName(path, nullptr, directory, name, nullptr);
    // For a directory ending in "\jobs\bridge\" and the file deck.dgn, the trailing separator is
    // dropped, the search back from the end stops before "bridge", and the name becomes
    // "Track_bridge_deck" before cleaning. Directly under a root no separator is left, so the
    // folder is empty and the result is "Track__deck".
    size_t n = std::wcslen(directory);
    if (n && isSeparator(directory[n - 1]))
        directory[--n] = 0;
    const WChar* folder = L"";
    // The test comes before the decrement, so the unsigned index visits n-1 down to 0 and the body
    // is skipped for an empty directory.
    for (size_t i = n; i-- > 0;)
        if (isSeparator(directory[i]))
        {
            folder = directory + i + 1;
            break;
        }
    // swprintf returns a negative value when the text does not fit, so a name that is too long is
    // refused, not cut.
    if (std::swprintf(out, size, L"Track_%ls_%ls", folder, name) < 0)
        return QX_ERROR;
    return qxDBUtils_convertTableName(out);
}

/* the run's table name as it is kept */
static void storedTableName(WChar* out)
{
    mdlCnv_convertMultibyteToUnicode(gSettings.conformRun.cTrackingTableA, -1, out, TRACK_NAME_CHARS);
}

// The format must take exactly one wide string, the table name.
static void reportFailure(const WChar* format, const WChar* table, int status)
{
    WChar heading[2 * TRACK_NAME_CHARS];
    qxDBUtils_formatString(heading, sizeof heading / sizeof *heading - 1, format, table);
    errorMsg_logDBError(heading, status);
}

static int createTable(const WChar* table)
{
    WChar quoted[TRACK_QUOTED_CHARS];
    int status = qxDB_quoteIdentifier(quoted, table);
    // The quoting status comes first: if it failed, the database is not searched and the failure
    // is returned. If the table is already there, the status returned is QX_SUCCESS and nothing is
    // created.
    if (status != QX_SUCCESS || qxDB_findTable(table))
        return status;
    WChar* sql = nullptr;
    status = qxDBUtils_formatStringP(&sql, L"CREATE TABLE %s (%s INTEGER, %s TEXT, %s TEXT, %s TEXT, %s TEXT, %s TEXT, "
                                           L"%s TEXT, %s TEXT);",
                                     quoted, L"Report_Number", L"Design_File", L"Login", L"Action_Date", L"Action",
                                     L"Original_Symbology", L"New_Symbology", L"Feature");
    if (status == QX_SUCCESS)
        status = qxDB_processSQL(sql);
    qxStringDynamic_freeW(&sql);
    return status;
}

int conform_createTrackingTable(void)
{
    if (!isDatabaseTracking())
        return QX_SUCCESS;
    char* kept = gSettings.conformRun.cTrackingTableA;
    // Cleared first, so that a table name from an earlier run is not used again when the path or
    // the new name cannot be obtained.
    kept[0] = 0;
    WChar path[MAXFILELENGTH], name[MAXFILELENGTH];
    if (qxDgnFile_getActiveDgnName(path, true) == QX_SUCCESS &&
        buildTableName(name, MAXFILELENGTH, path) == QX_SUCCESS)
        mdlCnv_convertUnicodeToMultibyte(name, -1, kept, TRACK_NAME_CHARS);
    /* the kept form is the one every statement uses */
    WChar table[TRACK_NAME_CHARS];
    storedTableName(table);
    int status = createTable(table);
    if (status != QX_SUCCESS)
    {
        // With tracking off, conform_trackEvent returns at its first test, so one failed creation
        // is reported once and not again for each change.
        gSettings.config.bReportTracking = 0;
        reportFailure(L"ERROR: Couldn't create tracking table:\n '%s'", table, status);
    }
    return status;
}

/* The name of the feature the element's symbology makes; empty without memory. */
static void featureName(WChar* out, int size)
{
    out[0] = 0;
    // Taken from the MDL heap, so it must go back through dlmSystem_mdlFree. The name was emptied
    // beforehand, so a failed allocation still leaves the caller a valid string.
    auto* feature = static_cast<QXLIB_SYMBOLOGYFEATURE*>(dlmSystem_mdlMalloc(sizeof(QXLIB_SYMBOLOGYFEATURE)));
    if (!feature)
        return;
    featureDefine_featureFromSymbology(feature, &gSettings.dialog.conform.elementSymbology);
    mdlCnv_convertMultibyteToUnicode(feature->dialog.cNameA, -1, out, size);
    dlmSystem_mdlFree(feature);
}

static const WChar* orEmpty(const WChar* text)
{
    return text ? text : L"";
}

// Texts that vary go through the qxDBUtils converters before they are placed between single
// quotes, and a new column needs the same. The action is inserted as given, so it must be a fixed
// text without a single quote.
static int insertRow(const WChar* table, const WChar* action, const WChar* original, const WChar* changed)
{
    WChar quoted[TRACK_QUOTED_CHARS];
    int status = qxDB_quoteIdentifier(quoted, table);
    if (status != QX_SUCCESS)
        return status;

    // The status of the path call is not checked; the empty start value gives the conversion a
    // terminated string to read.
    WChar path[MAXFILELENGTH] = L"", designFile[TRACK_DESIGNFILE_CHARS + 1];
    qxDgnFile_getActiveDgnName(path, true);
    qxDBUtils_convertStringN(designFile, path, TRACK_DESIGNFILE_CHARS);

    WChar user[sizeof gSettings.login.User + 1], login[TRACK_LOGIN_CHARS + 1];
    mdlCnv_convertMultibyteToUnicode(gSettings.login.User, -1, user, sizeof gSettings.login.User + 1);
    qxDBUtils_convertStringN(login, user, TRACK_LOGIN_CHARS);

    WChar time[64];
    qxTChar_towcs(time, qxMisc_getAsciiTime(), 63);
    // Ends the string even when the time text fills all 63 characters.
    time[63] = 0;

    WChar before[TRACK_SYMBOLOGY_CHARS + 1], after[TRACK_SYMBOLOGY_CHARS + 1];
    // A null symbology is stored as an empty text.
    qxDBUtils_convertStringN(before, orEmpty(original), TRACK_SYMBOLOGY_CHARS);
    qxDBUtils_convertStringN(after, orEmpty(changed), TRACK_SYMBOLOGY_CHARS);

    const int nameChars = sizeof QXLIB_SYMBOLOGYDIALOG::cNameA;
    WChar name[nameChars], feature[2 * nameChars + 1];
    featureName(name, nameChars);
    qxDBUtils_convertString(feature, name);

    WChar* sql = nullptr;
    // Eight arguments: the quoted table, then seven values in the order of TRACK_COLUMNS. The time
    // comes before the action here, although the action is the function's earlier parameter.
    status = qxDBUtils_formatStringP(&sql, L"INSERT INTO %s (" TRACK_COLUMNS L") VALUES ('%s', '%s', '%s', '%s', '%s', "
                                           L"'%s', '%s');",
                                     quoted, designFile, login, time, orEmpty(action), before, after, feature);
    if (status == QX_SUCCESS)
        status = qxDB_processSQL(sql);
    qxStringDynamic_freeW(&sql);
    return status;
}

int conform_trackEvent(const WChar* action, const WChar* originalSymbology, const WChar* newSymbology)
{
    if (!isDatabaseTracking())
        return QX_ERROR;
    // Hidden only after the tracking test, and with no return before they are shown again, so each
    // path that hides the prompts also restores them.
    qxMisc_displayMSPrompts(false);
    WChar table[TRACK_NAME_CHARS];
    // Reads the name conform_createTrackingTable kept, so that must have run for the active design
    // file first.
    storedTableName(table);
    int status = insertRow(table, action, originalSymbology, newSymbology);
    if (status != QX_SUCCESS)
        reportFailure(L"ERROR: Couldn't update tracking table '%s'", table, status);
    qxMisc_displayMSPrompts(true);
    return status;
}
