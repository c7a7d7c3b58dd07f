/*
 * Records, in the feature store in use, which product versions have worked with it, and warns or
 * asks when the running version differs from the last one recorded. ftm_updateTQVVersionTable is
 * the way in: it picks the database table or the discipline's XML file, makes it with a first row
 * when missing, reads the last row back, compares versions and may add a row. Both stores hold the
 * same five values, carried in one TqvRow. In file mode one XML document passes through all
 * helpers, so it must be loaded or built before a row is appended and the whole tree saved.
 */
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "featureTables.h"
#include "ftmIO.h"
#include "ftmTQV.h"
#include "mdlDialog.h"
#include "mdlOutput.h"
#include "mdlXMLDom.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBTable.h"
#include "qxDBUtils.h"
#include "qxDBWin.h"
#include "qxMisc.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "qxXMLDom.h"
#include "winCrt.h"

namespace {

// These names serve both as SQL columns and as XML attributes, so changing one cuts the code off
// from tables and files already written.
const wchar_t kReportNumber[] = L"Report_Number";
const wchar_t kUserName[] = L"User_Name";
const wchar_t kActionDate[] = L"Action_Date";
const wchar_t kInstalledVersion[] = L"Installed_Version";
const wchar_t kMsVersion[] = L"MS_Version";
const wchar_t kRoot[] = L"PlatformVersions";
const wchar_t kRow[] = L"Row";
#define TQV_TEXT_CHARS 255   /* a VARCHAR(255) column; a version read from the file */

/* One row's values as written. */
struct TqvRow
{
    // 1 for the row that starts a store, otherwise the last number read plus 1.
    int          number;
    std::wstring user, date, version, msVersion;
};

struct Version
{
    long major = 0, minor = 0, revision = 0;
};

/* "8.01.69": a missing part counts 0 */
Version parseVersion(const std::wstring& text)
{
    Version v;
    long* parts[] = {&v.major, &v.minor, &v.revision};
    const wchar_t* p = text.c_str();
    for (long* part : parts)
    {
        if (!*p)
            break;
        // Base 10 keeps a leading zero harmless: "8.01.69" gives 8, 1 and 69. The search for the
        // next dot starts from the number, so letters behind it are skipped: "8.1b.3" gives 8, 1
        // and 3.
        wchar_t* end = nullptr;
        *part = std::wcstol(p, &end, 10);
        p = std::wcschr(p, L'.');
        if (!p)
            break;
        ++p;
    }
    return v;
}

int tqvShow(const std::wstring& text, int boxId, int icon, bool defaultYes)
{
    // Four elements per wide character leave room for a multi-byte text. The vector starts zeroed
    // and the conversion is given one element less, which keeps the last one as terminator.
    std::vector<TChar> t(4 * text.size() + 1);
    qxTChar_fromwcs(t.data(), text.c_str(), t.size() - 1);
    return errorMsg_logMessage(t.data(), boxId, icon, defaultYes);
}

std::wstring tcharToWide(const TChar* text)
{
    std::vector<WChar> w(std::char_traits<TChar>::length(text) + 1);
    qxTChar_towcs(w.data(), text, w.size());
    return w.data();
}

std::wstring sqlText(const std::wstring& text)
{
    // Sized for the worst case, a text of nothing but apostrophes, each written twice, plus the
    // terminator.
    std::vector<WChar> out(2 * text.size() + 1);
    qxDBUtils_convertString(out.data(), text.c_str());
    return out.data();
}

/* ---- the database table ---- */

int insertRow(const std::wstring& table, const std::wstring& quoted, const TqvRow& row)
{
    // The columns are named, so the statement also fits an older table where the host version
    // column was added at the end. quoted must already be a quoted identifier; the four texts go
    // through sqlText, as a bare apostrophe would end the literal.
    const std::wstring sql = L"INSERT INTO " + quoted + L" (" + kReportNumber + L", " + kUserName + L", " + kActionDate +
                             L", " + kInstalledVersion + L", " + kMsVersion + L") VALUES (" +
                             std::to_wstring(row.number) + L", '" + sqlText(row.user) + L"', '" +
                             sqlText(row.date) + L"', '" + sqlText(row.version) + L"', '" +
                             sqlText(row.msVersion) + L"');";
    int status = qxDB_processSQL(sql.c_str());
    if (status != QX_SUCCESS)
        errorMsg_logDBError((L"ERROR: Couldn't insert into table '" + table + L"' using SQL statement:\n'" + sql + L"'.").c_str(),
                            status);
    return status;
}

/* Older tables lack the host version column. */
void addMsVersionColumn(const std::wstring& table, const std::wstring& quoted)
{
    MS_sqldaW columns{};
    /* the quoted name as it is: the utility layer's own quoting is for names with blanks */
    if (qxDBWin_describeTableW(&columns, quoted.c_str()) != 0)
        return;
    // Looked up before the descriptor is freed, since the search reads the names in it.
    bool present = qxDBUtils_findSqlColumnName(&columns, kMsVersion) != 0;
    qxDB_freeSQLDADescriptor(&columns);
    if (present)
        return;
    // Has to happen before any insertRow, whose column list names this column. A failure is logged
    // here and not passed to the caller.
    int status = qxDB_processSQL((L"ALTER TABLE " + quoted + L" ADD " + kMsVersion + L" VARCHAR(255)").c_str());
    if (status != QX_SUCCESS)
        errorMsg_logDBError((L"ERROR: Couldn't insert column " + std::wstring(kMsVersion) + L" into table '" + table + L"'").c_str(),
                            status);
}

int createTable(const std::wstring& table, const std::wstring& quoted, const TqvRow& first)
{
    const std::wstring sql = L"CREATE TABLE " + quoted + L" (" + kReportNumber + L" INTEGER, " + kUserName +
                             L" VARCHAR(255), " + kActionDate + L" VARCHAR(255), " + kInstalledVersion +
                             L" VARCHAR(255), " + kMsVersion + L" VARCHAR(255));";
    int status = qxDB_processSQL(sql.c_str());
    if (status != QX_SUCCESS)
    {
        std::wstring text = L"ERROR: Couldn't create table '" + table + L"' using SQL:\n'" + sql + L"'";
        WChar driver[1024] = L"";
        // The driver's text is added only when there is one, so the message never ends in an empty
        // paragraph.
        if (qxDBWin_getErrorTextSizedW(driver, 1024, status) && driver[0])
            text += L"\n\n" + std::wstring(driver);
        tqvShow(text, -119, 4, true);
        return QX_ERROR;
    }
    insertRow(table, quoted, first);
    return QX_SUCCESS;
}

/* The last row's version and number, in Report_Number order. */
int readLastRow(const std::wstring& quoted, std::wstring& version, int& number)
{
    // The ascending order makes the last row fetched the one with the highest number, and each
    // pass overwrites the one before. An empty table is a success that leaves version and number
    // as the caller set them.
    UInt16 id = 0;
    if (qxDB_openCursorWithID(&id, (L"SELECT * FROM " + quoted + L" ORDER BY " + kReportNumber + L" ASC;").c_str()) !=
        QX_SUCCESS)
        return QX_ERROR;
    MS_sqldaW row{};
    WChar text[TQV_TEXT_CHARS + 1];
    while (qxDB_fetchRowByID(&row, id) == 0)
    {
        number = qxDBUtils_getSqlColumnInt(&row, kReportNumber);
        const WChar* value = qxDBUtils_getSqlColumnDataP(&row, kInstalledVersion);
        // wcsncpy writes no terminator when the value has 255 characters or more, hence the
        // explicit one below. A null column value counts as an empty version.
        std::wcsncpy(text, value ? value : L"", TQV_TEXT_CHARS);
        text[TQV_TEXT_CHARS] = 0;
        version = text;
    }
    qxDB_freeSQLDADescriptor(&row);
    qxDB_closeCursorByID(id);
    return QX_SUCCESS;
}

/* ---- the discipline's file ---- */

void addRowElement(XmlDomRef dom, XmlNodeRef root, const TqvRow& row)
{
    XmlNodeRef element = nullptr;
    if (mdlXMLDom_createElement(&element, dom, kRow) != SUCCESS)
        return;
    // The attribute call takes the value by address and reads it as the type named, so the
    // variable must be exactly an Int32.
    Int32 number = row.number;
    mdlXMLDomElement_addAttribute(element, kReportNumber, XMLDATATYPE_INT32, &number);
    mdlXMLDomElement_addAttribute(element, kUserName, XMLDATATYPE_WIDESTRING, row.user.c_str());
    mdlXMLDomElement_addAttribute(element, kActionDate, XMLDATATYPE_WIDESTRING, row.date.c_str());
    mdlXMLDomElement_addAttribute(element, kInstalledVersion, XMLDATATYPE_WIDESTRING, row.version.c_str());
    mdlXMLDomElement_addAttribute(element, kMsVersion, XMLDATATYPE_WIDESTRING, row.msVersion.c_str());
    mdlXMLDomElement_appendChild(root, element);
    // Gives up this handle only; the element stays in the tree that the caller saves.
    mdlXMLDomNode_free(element);
}

int saveFile(XmlDomRef dom, const TChar* path)
{
    return qxXMLDom_save(dom, XMLDOM_SAVE_FILE, path, nullptr, nullptr, L"UTF-8", false, true, false, TEXT("discipline"));
}

/* Every Row's Report_Number and Installed_Version, keeping the last. */
int readFile(XmlDomRef dom, const TChar* path, std::wstring& version, int& number)
{
    // Leaves the document loaded in dom, which appendToFile relies on. The last row is the last in
    // document order, not by number; the two agree because new rows are appended at the end with a
    // higher number.
    XmlNodeRef root = nullptr;
    XmlNodeListRef rows = nullptr;
    if (mdlXMLDom_load(dom, tcharToWide(path).c_str()) != SUCCESS || mdlXMLDom_getRootElement(&root, dom) != SUCCESS)
        return QX_ERROR;
    if (mdlXMLDomNode_getChildNodes(&rows, root) == SUCCESS)
    {
        XmlNodeRef row = nullptr;
        while (mdlXMLDomNodeList_getNextNode(&row, rows) == SUCCESS)
        {
            Int32 n = 0;
            mdlXMLDomElement_getAttributeExt(&n, sizeof n, row, kReportNumber, XMLDATATYPE_INT32);
            WChar text[TQV_TEXT_CHARS + 1] = L"";
            // One less than the buffer, so that a text of full length still has room for the
            // terminator set at text[size]. Without the attribute the text stays empty.
            int size = TQV_TEXT_CHARS;
            if (mdlXMLDomElement_getAttribute(text, &size, row, kInstalledVersion, XMLDATATYPE_WIDESTRING) == SUCCESS)
                text[size] = 0;
            number = n;
            version = text;
            mdlXMLDomNode_free(row);
        }
        mdlXMLDomNodeList_free(rows);
    }
    mdlXMLDomNode_free(root);
    return QX_SUCCESS;
}

// Works on the tree readFile has loaded into dom; without that load there is no root to append to
// and the result is QX_ERROR.
int appendToFile(XmlDomRef dom, const TChar* path, const TqvRow& row)
{
    XmlNodeRef root = nullptr;
    if (mdlXMLDom_getRootElement(&root, dom) != SUCCESS)
        return QX_ERROR;
    addRowElement(dom, root, row);
    mdlXMLDomNode_free(root);
    return saveFile(dom, path);
}

int createFile(XmlDomRef dom, const TChar* path, const TqvRow& first)
{
    XmlNodeRef root = nullptr;
    if (mdlXMLDom_createElement(&root, dom, kRoot) != SUCCESS)
        return QX_ERROR;
    // The root is hung into the document first, so the save finds it after the handle is freed
    // below.
    mdlXMLDom_setRootElement(dom, root);
    addRowElement(dom, root, first);
    mdlXMLDomNode_free(root);
    return saveFile(dom, path);
}

/* ---- comparing versions ---- */

enum class Outcome { None, Revision, Upgrade, NewerMajorUsed, NewerMinorUsed };

// The first part that differs decides, so 8.2.0 against 8.1.69 is an Upgrade although its revision
// is smaller. An older revision within the same major and minor, 8.1.5 against 8.1.7, gives None
// and passes in silence.
Outcome compare(const Version& now, const Version& old)
{
    if (now.major != old.major)
        return now.major > old.major ? Outcome::Upgrade : Outcome::NewerMajorUsed;
    if (now.minor != old.minor)
        return now.minor > old.minor ? Outcome::Upgrade : Outcome::NewerMinorUsed;
    return now.revision > old.revision ? Outcome::Revision : Outcome::None;
}

} // namespace

// QX_ERROR for a missing argument or when neither store is logged in. Success does not mean that a
// row was added: equal versions, a user without the right and a declined upgrade return it too.
int ftm_updateTQVVersionTable(const char* tableName, const UserProfile* userProfile)
{
    if (!tableName || !userProfile)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    // At most one of the two is true, since Type has one value. Past the check below exactly one
    // is, which lets later choices test database alone.
    const bool database = login.Type == STORAGE_MODE_DATABASE && login.bDatabaseConnected;
    const bool discipline = login.Type == STORAGE_MODE_DICTIONARY && login.bDisciplineLoggedIn;
    if (!database && !discipline)
        return QX_ERROR;

    VersionNumber host{};
    qxMisc_getVersionNumbers(&host);
    // One longer than the field, so a name that fills it completely still gets its terminator.
    WChar fullName[sizeof userProfile->cFullNameA + 1];
    qxData_wideFromCp1252Field(fullName, sizeof fullName / sizeof *fullName, userProfile->cFullNameA,
                               sizeof userProfile->cFullNameA);
    WChar table[MAXNAMELENGTH];
    qxData_wideFromCp1252Field(table, MAXNAMELENGTH, tableName, std::strlen(tableName) + 1);
    TqvRow row{1, fullName, tcharToWide(qxMisc_getAsciiTime()), FTM_TQV_PRODUCT_VERSION,
               L"v" + std::to_wstring(host.release) + L"." + std::to_wstring(host.major) + L"." +
                   std::to_wstring(host.minor) + L"." + std::to_wstring(host.subMinor)};

    // Room for every character doubled, the two delimiters and the terminator: 23 for a name of
    // 10. It is filled in database mode only, as path is in file mode only.
    std::vector<WChar> quoted(2 * std::wcslen(table) + 3);
    TChar path[MAXFILELENGTH] = {};
    if (database && qxDB_quoteIdentifier(quoted.data(), table) != QX_SUCCESS)
        return QX_ERROR;
    if (discipline && featureTable_getDictionaryPath(path, tableName, L"xml", nullptr) != QX_SUCCESS)
        return QX_ERROR;

    // Stays null in database mode. Once it is created there must be no early return, because it is
    // freed only at the end.
    XmlDomRef dom = nullptr;
    if (discipline && mdlXMLDom_create(&dom) != SUCCESS)
        return QX_ERROR;
    int status = QX_SUCCESS;
    bool created = false;
    if (ftmIO_findTable(tableName, false))
    {
        if (database)
            addMsVersionColumn(table, quoted.data());
    }
    else
    {
        status = database ? createTable(table, quoted.data(), row) : createFile(dom, path, row);
        // Set for the file alone: a new database table is read back like an old one, while the new
        // document is still in memory.
        created = discipline && status == QX_SUCCESS;
    }

    std::wstring lastVersion;
    int lastNumber = 0;
    if (status == QX_SUCCESS)
    {
        if (database)
            status = readLastRow(quoted.data(), lastVersion, lastNumber);
        else if (created)
            lastVersion = row.version;   /* just written: nothing to compare */
        else
            status = readFile(dom, path, lastVersion, lastNumber);
    }

    // An empty version means no row was found, so there is nothing to compare. Texts that differ
    // only in form, such as "8.1.69" and "8.01.69", pass this test but then compare as None and
    // change nothing.
    if (status == QX_SUCCESS && !lastVersion.empty() && _wcsicmp(lastVersion.c_str(), FTM_TQV_PRODUCT_VERSION) != 0 &&
        (userProfile->iRights & 0x1))
    {
        const std::wstring now = FTM_TQV_PRODUCT_VERSION;
        Outcome outcome = compare(parseVersion(now), parseVersion(lastVersion));
        bool write = false;
        if (outcome == Outcome::Revision)
        {
            mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning,
                                    (L"Quillmarsh has updated the current database to version " + now).c_str(),
                                    (L"A new revision of Quillmarsh has been detected.\nNew version: v" + now +
                                     L"\nOld version: v" + lastVersion + L"\nNo changes to the database are required.")
                                        .c_str(),
                                    OUTPUTMESSAGE_ALERT_Balloon);
            write = true;
        }
        else if (outcome == Outcome::Upgrade)
        {
            /* a run nobody answers leaves the record for the next login */
            write = tqvShow(L"A new version of Quillmarsh has been detected.\n\nNew version: v" + now + L"\nOld version: v" +
                             lastVersion +
                             L"\n\nExisting tables will be upgraded to the new database format if necessary.\n"
                             L"Please backup the database before pressing 'OK'.\n\n"
                             L"Do you wish to proceed with the upgrade?",
                         -100, 1, false) == ACTIONBUTTON_OK;
        }
        else if ((outcome == Outcome::NewerMajorUsed && gSettings.config.bWarnMajorUpgrade) ||
                 (outcome == Outcome::NewerMinorUsed && gSettings.config.bWarnMinorUpgrade))
        {
            // Nothing is written here, so the newer version stays the last one recorded and the
            // warning returns on later runs of the older product while its switch is on.
            const wchar_t* which = outcome == Outcome::NewerMajorUsed ? L"major" : L"minor";
            tqvShow(L"WARNING: A newer " + std::wstring(which) + L" version of Quillmarsh (v" + lastVersion +
                     L") than the current one (v" + now +
                     L") has been used with this database. Some features may not work correctly.\n\n"
                     L"It is strongly recommended that all users upgrade to the same version of Quillmarsh.",
                 -97, 1, true);
        }
        if (write)
        {
            // Continues the numbering, 4 giving 5, so that this row is the last one when the store
            // is next read.
            row.number = lastNumber + 1;
            status = database ? insertRow(table, quoted.data(), row) : appendToFile(dom, path, row);
        }
    }
    if (dom)
        mdlXMLDom_free(dom);
    return status;
}
