/* The report tables of a batch run. */
#include "batchReportTables.h"
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include "conformOptions.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlXMLDom.h"
#include "qxDB.h"
#include "qxConfig.h"
#include "qxDBUtils.h"
#include "qxDialogMsgBox.h"
#include "qxMisc.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "qxXMLDomElement.h"
#include "reportTables.h"
#include "reportXml.h"
#include "users.h"
#include "winCrt.h"

namespace batchreport {

// The buffer is zero-filled and the conversion is offered one element less than it holds, so the
// last zero stays as the terminator. A null text gives an empty string.
std::wstring wide(const TChar* text)
{
    if (!text)
        return std::wstring();
    std::vector<WChar> out(4 * qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

// Prepares a value for the single-quoted places of the INSERT statements. The buffer has room for
// every character to become two plus the terminator: a text of 7 characters gets 15 elements.
std::wstring escaped(const std::wstring& text)
{
    std::vector<WChar> out(2 * text.size() + 1, 0);
    qxDBUtils_convertString(out.data(), text.c_str());
    return out.data();
}

/* A table's name as the statements write it (report_sqlTableName). */
std::wstring quoted(const wchar_t* name)
{
    return report_sqlTableName(name);
}

// Gives an empty string when the name can't be quoted. The buffer holds a name of
// REPORT_TABLE_NAME_SIZE characters all doubled, a quote at each end and the terminator, hence 2 *
// size + 3.
std::wstring quotedColumn(const wchar_t* name)
{
    WChar out[2 * REPORT_TABLE_NAME_SIZE + 3];
    return qxDB_quoteIdentifier(out, name) == QX_SUCCESS ? std::wstring(out) : std::wstring();
}

/* Host prompts stay off while the tables are made. */
struct PromptsOff
{
    PromptsOff() { qxMisc_displayMSPrompts(false); }
    // Runs on every way out of the creation, early failures included. It switches the prompts on
    // whatever their state was before.
    ~PromptsOff() { qxMisc_displayMSPrompts(true); }
};

std::wstring nodeName(XmlNodeRef node)
{
    MSWChar name[256];
    // One less than the buffer's size, so that writing the terminator at name[n] stays inside the
    // array for a name of full length.
    int     n = 255;
    if (mdlXMLDomNode_getName(name, &n, node) != SUCCESS)
        return std::wstring();
    name[n] = 0;
    return name;
}

// Counts the direct children named exactly 'Row', case included. A null node or an unreadable
// child list counts as 0, which nativeInfoRow takes as a file to be started anew.
int countRows(XmlNodeRef allRows)
{
    int            rows = 0;
    XmlNodeListRef children = nullptr;
    if (!allRows || mdlXMLDomNode_getChildNodes(&children, allRows) != SUCCESS)
        return 0;
    XmlNodeRef node = nullptr;
    while (mdlXMLDomNodeList_getNextNode(&node, children) == SUCCESS && node)
    {
        rows += nodeName(node) == L"Row";
        mdlXMLDomNode_free(node);
        // Cleared before the next call, so that a call which succeeds without giving a node ends
        // the loop and the freed node isn't used again.
        node = nullptr;
    }
    mdlXMLDomNodeList_free(children);
    return rows;
}

bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// One entry of the creation list in batch_createReportTables; both storage modes walk the same
// list and skip the entries not chosen.
struct Table
{
    int  kind;
    bool chosen;
    // Takes a place for the SQL statement and a name. With a null statement place it is called for
    // the document alone, which is how native storage uses it for each chosen table.
    int (*creator)(wchar_t**, const wchar_t*);
    // True when the statement comes from report_fixedTableSQL. The database path then calls the
    // creator a second time round for the document only; otherwise the creator builds the
    // statement itself.
    bool fixed;
};

/* Why the last creation failed; empty after a success or a cancelled overwrite. */
std::wstring sFailure;

// Records the reason and hands the status back, so a caller can return both in one expression. A
// return that bypasses it leaves sFailure as it was, which the cancelled overwrite relies on.
int failed(int status, std::wstring why)
{
    sFailure = std::move(why);
    return status;
}

/* A report job's built-in batch user, where the installation lets such a user log in
   (a non-graphical run with _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS set). */
bool builtinBatchUser()
{
    if (!gSettings.jobUserReport && !gSettings.jobUserCertify && !gSettings.jobUserSigning)
        return false;
    // Starts false and counts only when the setting was read with status 0, so an unreadable
    // setting refuses the built-in user. A graphical run isn't asked for the setting at all.
    bool allowed = false;
    return !gSettings.graphicsMode && qxConfig_getBoolean(TEXT("_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS"), &allowed) == 0 &&
           allowed;
}

std::wstring scanType()
{
    std::vector<TChar> text(4096, 0);
    conformDialog_describeScanTypes(text.data(), &gSettings);
    return wide(text.data());
}

/* Native: one Row appended to the information file (a new one when it has no rows). */
int nativeInfoRow(const wchar_t* report, const wchar_t* infoName, const std::wstring& date)
{
    std::wstring name(infoName);
    // False keeps the rows the information file already has, since they are the report's history
    // and give the next row number.
    int status = reportXml_initDomRefAndRootNode(REPORT_TABLE_Info, name.data(), false);
    if (status != QX_SUCCESS)
        return status;
    CXmlDom**  dom = nullptr;
    CXmlNode** root = nullptr;
    CXmlNode** allRows = nullptr;
    reportXml_getDomRefAndRootNode(REPORT_TABLE_Info, &dom, &root, &allRows);
    std::wstring action = L"Created";
    // A file with 2 rows gives action 'Rewritten' and, after the increment below, row number 3; a
    // file without rows gives 'Created' and number 1.
    int          number = countRows(*allRows);
    if (number > 0)
        action = L"Rewritten";
    else
    {
        // Nothing is worth keeping without rows, so the document is made again empty. The pointers
        // are then fetched again, because those from the first call belong to the document just
        // replaced.
        status = reportXml_initDomRefAndRootNode(REPORT_TABLE_Info, name.data(), true);
        if (status == QX_SUCCESS)
            reportXml_getDomRefAndRootNode(REPORT_TABLE_Info, &dom, &root, &allRows);
        XmlNodeRef columns = nullptr;
        if (status != QX_SUCCESS || mdlXMLDom_createElement(&columns, *dom, L"ColumnNames") != SUCCESS)
        {
            reportXMl_destroyDomRefAndRootNode(REPORT_TABLE_Info);
            return QX_ERROR;
        }
        // Names all seven columns, though the row added below fills only the first five; the two
        // counts aren't known until the batch loop has run.
        for (const wchar_t* column : {L"Report_Number", L"User_Name", L"Action_Date", L"Scan_Type", L"Action",
                                      L"Num_Errors", L"Num_Passed"})
        {
            XmlNodeRef element = nullptr;
            if (mdlXMLDom_createElement(&element, *dom, column) == SUCCESS)
            {
                mdlXMLDomElement_appendChild(columns, element);
                mdlXMLDomNode_free(element);
            }
        }
        mdlXMLDomElement_appendChild(*root, columns);
        mdlXMLDomNode_free(columns);
    }
    ++number;
    XmlNodeRef row = nullptr;
    if (mdlXMLDom_createElement(&row, *dom, L"Row") != SUCCESS)
    {
        reportXMl_destroyDomRefAndRootNode(REPORT_TABLE_Info);
        return QX_ERROR;
    }
    // Each helper returns a reference to the element it added. Freeing it releases only that
    // reference; the element stays part of the row.
    mdlXMLDomNode_free(qxXMLDomElement_addElementInt32("Report_Number", number, row, *dom));
    mdlXMLDomNode_free(qxXMLDomElement_addElementMSWCharP("User_Name", report_currentUserName().c_str(), row, *dom));
    mdlXMLDomNode_free(qxXMLDomElement_addElementMSWCharP("Action_Date", date.c_str(), row, *dom));
    mdlXMLDomNode_free(qxXMLDomElement_addElementMSWCharP("Scan_Type", scanType().c_str(), row, *dom));
    mdlXMLDomNode_free(qxXMLDomElement_addElementMSWCharP("Action", action.c_str(), row, *dom));
    mdlXMLDomElement_appendChild(*allRows, row);
    // On a file that already had rows this node is in the document before the call; by the DOM's
    // rules appending it again moves it to the end of the root instead of duplicating it. In a new
    // document it lands after ColumnNames.
    mdlXMLDomElement_appendChild(*root, *allRows);
    mdlXMLDomNode_free(row);
    // The file is written before the batch loop starts, and the document is released whether or
    // not the writing succeeds.
    status = reportXml_exportFile(infoName, *dom, false);
    reportXMl_destroyDomRefAndRootNode(REPORT_TABLE_Info);
    // The number is passed on only once the row is in the file, so a failed export leaves no
    // number pointing at a row that was not stored.
    if (status == QX_SUCCESS)
        report_setInfoRowNumber(report, number);
    return status;
}

/* Database: whether the report may be overwritten by this user; QX_ERROR otherwise.
   *dropFeatureTables tells whether the information table has that old column. */
int checkOwner(const std::wstring& info, const wchar_t* report, bool quiet, bool* rewritten, bool* dropFeatureTables)
{
    // Row 1 is the one written when the report was first created, so the report stays with its
    // first creator however many rewrites by an administrator have added rows after it.
    const std::wstring select = report_format(L"SELECT * FROM %ls WHERE %ls = 1", info.c_str(), L"Report_Number");
    UInt16 id = 0;
    int status = qxDB_openCursorWithID(&id, select.c_str());
    if (status != QX_SUCCESS)
    {
        errorMsg_logDBError(report_format(L"ERROR: Sql query failed:\n\n '%ls'", select.c_str()).c_str(), status);
        return failed(status, report_format(L"its owner could not be read from '%ls'", info.c_str()));
    }
    // Zeroed because it is freed below even when no row was fetched.
    MS_sqldaW row{};
    std::wstring owner;
    bool hasOwner = false;
    // Without a row 1 there is no owner: only an exempt user gets past the check, and the old
    // Feature_Tables column goes unnoticed because columns are seen only through a fetched row.
    if (qxDB_fetchRowByID(&row, id) == QX_SUCCESS)
    {
        std::wstring userName, user;
        bool byUserName = false, byUser = false;
        // Null names and values are read as empty text. When the table has both User_Name and
        // User, User_Name decides, whatever their order.
        for (int i = 0; i < row.numColumns; ++i)
        {
            std::wstring column = row.name[i] ? row.name[i] : L"";
            const wchar_t* value = row.value[i] ? row.value[i] : L"";
            if (sameNoCase(column, L"User_Name"))
                userName = value, byUserName = true;
            else if (sameNoCase(column, L"User"))
                user = value, byUser = true;
            else if (sameNoCase(column, L"Feature_Tables"))
                *dropFeatureTables = true;
        }
        hasOwner = byUserName || byUser;
        owner = byUserName ? userName : user;
    }
    qxDB_closeCursorByID(id);
    qxDB_freeSQLDADescriptor(&row);

    const std::wstring me = report_currentUserName();
    // Administrators and a permitted built-in batch user may overwrite anyone's report; others
    // need a recorded owner that equals their own name, case ignored.
    const bool exempt = (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) != 0 || builtinBatchUser();
    const bool graphical = gSettings.graphicsMode && !gSettings.iNonGraphical;
    if (!exempt && !(hasOwner && sameNoCase(owner, me)))
    {
        if (graphical)
            errorMsg_logMessageV(-119, MSGBOX_ICON_CRITICAL, true,
                                 TEXT("Error: this report already exists and belongs to user: '%ls'.\n\nEnter a unique "
                                      "Report Name to create a new report, or choose a report that belongs to you."),
                                 owner.c_str());
        else
            errorMsg_logMessageV(-119, MSGBOX_ICON_CRITICAL, true,
                                 TEXT("ERROR: Current user '%ls' can not overwrite existing report '%ls'. Only an "
                                      "administrator can overwrite a report that doesn't belong to them."),
                                 me.c_str(), report);
        return failed(QX_ERROR, report_format(L"it belongs to user '%ls'", owner.c_str()));
    }
    // A reference to the stored setting, so ticking 'Do not ask me again.' in the prompt carries
    // over to later runs.
    Int32& disabled = gSettings.dialog.prompts.disabled.iOverwriteExistReport;
    if (graphical)
    {
        // A quiet run, or one with the prompt disabled, goes on as if OK had been chosen. Cancel
        // returns an error without calling failed, so the reason stays empty and the caller shows
        // no second message.
        if (!quiet && !disabled &&
            qxDialogMsgBox_promptOKCancel(&disabled, L"Overwrite Existing Report?",
                                          L"Warning: this report already exists. Do you wish to overwrite it ?\n\n"
                                          L"Select 'OK' to overwrite the report or 'Cancel' to exit without "
                                          L"generating a report.",
                                          L"Do not ask me again.", nullptr, nullptr, 0) != ACTIONBUTTON_OK)
            return QX_ERROR;
    }
    else
        errorMsg_logMessageV(-119, MSGBOX_ICON_INFORMATION, true,
                             TEXT("Overwriting report: '%ls' belonging to user '%ls'"), report, owner.c_str());
    *rewritten = true;
    return QX_SUCCESS;
}

/* Which INSERT form of the information row the table takes: 0 with Report_Number,
   User_Name and Scan_Type, 1 without Scan_Type, 2 (User) without those. */
size_t infoRowForm(const std::wstring& infoQuoted)
{
    // The result is an index into the forms array of batch_createReportTables, so the two must
    // keep the same order. A table with Report_Number and User_Name but no Scan_Type gives 1; one
    // lacking either of the first two gives 2.
    MS_sqldaW columns{};
    qxDB_describeTable(&columns, infoQuoted.c_str());
    const bool numbered = qxDBUtils_findSqlColumnName(&columns, L"Report_Number") &&
                          qxDBUtils_findSqlColumnName(&columns, L"User_Name");
    const bool scanType = qxDBUtils_findSqlColumnName(&columns, L"Scan_Type");
    qxDB_freeSQLDADescriptor(&columns);
    return !numbered ? 2 : scanType ? 0 : 1;
}

// Puts the whole statement in the database log but keeps only the table's name in the reason,
// which the caller shows to the user.
int createFailed(const std::wstring& table, const std::wstring& sql, int status)
{
    errorMsg_logDBError(report_format(L"ERROR: Couldn't create table '%ls' using SQL:\n'%ls'", table.c_str(), sql.c_str())
                            .c_str(),
                        status);
    return failed(status, report_format(L"table '%ls' could not be created", table.c_str()));
}

} // namespace batchreport

using namespace batchreport;

// Native storage writes the information row first and then starts the chosen documents. Database
// storage checks the owner, clears old tables, creates the chosen ones and adds the information
// row last. The first failure that counts returns at once and leaves what was already made; the
// caller's staging deals with it.
int batch_createReportTables(const wchar_t* report, wchar_t* actionDate, bool errorSummary, bool featureSummary,
                             bool allErrors, bool watermarks, bool searchReplace, bool matchList, bool matchSummary,
                             bool quiet)
{
    PromptsOff prompts;
    // Cleared first, so that a reason left by an earlier run can't be shown for this one.
    sFailure.clear();
    if (!report)
        return failed(QX_ERROR, L"it has no name");
    // 1 is native storage, files written through the report documents; 0 is database storage.
    // Other values stop here, before anything is touched.
    const int mode = gSettings.dialog.report.iType;
    if (mode != 0 && mode != 1)
        return failed(QX_ERROR, report_format(L"the report storage %d is unknown", mode));
    wchar_t info[REPORT_TABLE_NAME_SIZE];
    report_getReportName(info, report, REPORT_TABLE_Info);
    const std::wstring date = wide(qxMisc_getAsciiTime());
    // Handed out before the tables are made; the caller passes the same text to
    // report_updateInfoTable when the totals are known. The caller's buffer must hold
    // BATCH_ACTION_DATE_SIZE characters.
    if (actionDate)
        std::swprintf(actionDate, BATCH_ACTION_DATE_SIZE, L"%ls", date.c_str());
    // The order here is the order of creation. The Design table is always made; the others follow
    // the caller's choices.
    const Table tables[] = {
        {REPORT_TABLE_Design, true, report_createDesignTable, false},
        {REPORT_TABLE_ErrorSummary, errorSummary, report_createErrorSummaryTable, false},
        {REPORT_TABLE_Watermarks, watermarks, report_createWatermarkTable, true},
        {REPORT_TABLE_AllErrors, allErrors, report_createDetailedErrorTable, false},
        {REPORT_TABLE_FeatureSummary, featureSummary, report_createFeatureSummaryTable, false},
        {REPORT_TABLE_SearchReplace, searchReplace, report_createSearchReplaceTable, true},
        {REPORT_TABLE_MatchList, matchList, report_createMatchListTable, true},
        {REPORT_TABLE_MatchSummary, matchSummary, report_createMatchSummaryTable, true},
    };

    if (mode == 1)
    {
        int status = nativeInfoRow(report, info, date);
        if (status != QX_SUCCESS)
            return failed(status, report_format(L"its information file '%ls' could not be written", info));
        for (const Table& t : tables)
        {
            if (!t.chosen)
                continue;
            wchar_t name[REPORT_TABLE_NAME_SIZE];
            report_getReportName(name, report, t.kind);
            status = reportXml_initDomRefAndRootNode(t.kind, name, true);
            if (status == QX_SUCCESS)
                status = t.creator(nullptr, name);
            if (status != QX_SUCCESS)
                return failed(status, report_format(L"its file '%ls' could not be started", name));
        }
        return QX_SUCCESS;
    }

    const std::wstring infoQuoted = quoted(info);
    if (infoQuoted.empty())
        return failed(QX_ERROR, report_format(L"'%ls' is not a table name", info));
    const bool exists = qxDB_findTable(infoQuoted.c_str());
    /* a staged run leaves the stored report as it is until its commit */
    const bool staged = report_tablesStaged(report);
    // Collects what the commit needs for the information table: the column to drop, the CREATE
    // statement, the row and its number. It is handed over in one piece at the end, so an earlier
    // failure stages nothing of it.
    ReportStagedInfo stagedInfo;
    bool rewritten = false, dropFeatureTables = false;
    if (exists)
    {
        int status = checkOwner(infoQuoted, report, quiet, &rewritten, &dropFeatureTables);
        if (status != QX_SUCCESS)
            return status;
    }
    if (exists && staged && dropFeatureTables)
        stagedInfo.tolerated = report_format(L"alter table %ls drop %ls;", infoQuoted.c_str(), L"Feature_Tables");
    else if (exists && !staged)
    {
        wchar_t design[REPORT_TABLE_NAME_SIZE];
        report_getReportName(design, report, REPORT_TABLE_Design);
        WChar error[1024] = L"";
        // The Design table of an existing report is dropped here, and the loop below leaves it out
        // for that reason. A failure is logged but doesn't stop the run.
        const int status = qxDB_dropTable(quoted(design).c_str(), error);
        if (status != QX_SUCCESS)
            errorMsg_logDBError(report_format(L"ERROR: Couldn't drop table '%ls'", design).c_str(), status);
        if (dropFeatureTables)
            qxDB_dropColumnFromTable(infoQuoted.c_str(), L"Feature_Tables", error);
    }
    for (const Table& t : tables)
    {
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, report, t.kind);
        WChar error[1024] = L"";
        /* a table of an earlier run that this run does not fill goes too, as its file
           does in native storage, and so does one an interrupted run left without its
           information table (it belongs to no report); a table that is not there is fine */
        if (!staged && (t.kind != REPORT_TABLE_Design || !exists))
            qxDB_dropTable(quoted(name).c_str(), error);
        if (!t.chosen)
            continue;
        /* named after the drop: the new table is the one plain statements make */
        const std::wstring table = quoted(name);
        // Database storage keeps a document for each table too, and it must be emptied before the
        // creator is called for it.
        int status = reportXml_initDomRefAndRootNode(t.kind, name, true);
        if (status != QX_SUCCESS)
            return failed(status, report_format(L"its document '%ls' could not be started", name));
        wchar_t* sql = nullptr;
        status = t.fixed ? report_fixedTableSQL(&sql, table.c_str(), t.kind) : t.creator(&sql, table.c_str());
        if (status == QX_SUCCESS && t.fixed)
            status = t.creator(nullptr, name);
        // The text is copied and the statement freed before the status is tested, so the failure
        // return doesn't leak it.
        const std::wstring text = sql ? sql : L"";
        qxStringDynamic_freeW(&sql);
        if (status != QX_SUCCESS)
            return failed(status, report_format(L"the statement of table '%ls' could not be built", name));
        status = qxDB_processSQL(text.c_str());
        if (status != QX_SUCCESS)
            return createFailed(name, text, status);
    }
    if (!exists)
    {
        // A table made here has all the columns the first INSERT form names, so a new report's row
        // carries number, user and scan type.
        const std::wstring sql =
            report_format(L"CREATE TABLE %ls (%ls INTEGER, %ls VARCHAR(255), %ls VARCHAR(255), %ls VARCHAR(255), %ls "
                   L"VARCHAR(255), %ls INTEGER, %ls INTEGER);",
                   infoQuoted.c_str(), L"Report_Number", L"User_Name", L"Action", L"Action_Date", L"Scan_Type",
                   L"Num_Passed", L"Num_Errors");
        // A staged run only keeps the statement for its commit. Until then the information table
        // doesn't exist, and the steps below must cope with that.
        int status = staged ? QX_SUCCESS : qxDB_processSQL(sql.c_str());
        if (status != QX_SUCCESS)
            return createFailed(info, sql, status);
        stagedInfo.create = sql;
    }

    /* the run's row, numbered after the rows the table has */
    long   count = 0;
    // When the count can't be read, as for a staged new report whose table isn't there yet, count
    // stays 0 and the row gets number 1. With 3 rows present it gets 4.
    UInt16 id = 0;
    if (qxDB_openCursorWithID(&id, report_format(L"SELECT COUNT(*) FROM %ls;", infoQuoted.c_str()).c_str()) == QX_SUCCESS)
    {
        MS_sqldaW row{};
        if (qxDB_fetchRowByID(&row, id) == QX_SUCCESS && row.numColumns > 0 && row.value[0])
            count = std::wcstol(row.value[0], nullptr, 10);
        qxDB_closeCursorByID(id);
        qxDB_freeSQLDADescriptor(&row);
    }
    const long number = count + 1;
    const std::wstring user = escaped(report_currentUserName()), when = escaped(date), scan = escaped(scanType());
    const wchar_t* action = rewritten ? L"Rewritten" : L"Created";
    // Ordered from the fullest row to the barest, for tables made with fewer columns. The last
    // form stores no number.
    const std::wstring forms[] = {
        report_format(L"INSERT INTO %ls (%ls, %ls, %ls, %ls, %ls) VALUES (%ld, '%ls', '%ls', '%ls', '%ls');",
               infoQuoted.c_str(), L"Report_Number", L"User_Name", L"Action_Date", L"Action", L"Scan_Type", number,
               user.c_str(), when.c_str(), action, scan.c_str()),
        report_format(L"INSERT INTO %ls (%ls, %ls, %ls, %ls) VALUES (%ld, '%ls', '%ls', '%ls');", infoQuoted.c_str(),
               L"Report_Number", L"User_Name", L"Action_Date", L"Action", number, user.c_str(), when.c_str(), action),
        /* User is a reserved word on some servers */
        report_format(L"INSERT INTO %ls (%ls, %ls, %ls) VALUES ('%ls', '%ls', '%ls');", infoQuoted.c_str(), quotedColumn(L"User").c_str(),
               L"Action_Date", L"Action", user.c_str(), when.c_str(), action),
    };
    if (staged)
    {
        /* one statement, chosen by the columns the table has: a form tried after a failed
           one would store a row short of what it could */
        const size_t form = exists ? infoRowForm(infoQuoted) : 0;
        stagedInfo.row = forms[form];
        // 0 says the row has no number, as the User form doesn't write one.
        stagedInfo.number = form == 2 ? 0 : number;
        report_stageInfoRow(stagedInfo);
        return QX_SUCCESS;
    }
    int status = QX_ERROR;
    // Without staging the statements are simply tried in turn and the first one the table accepts
    // wins. A refusal isn't logged on its own; only when all have failed is there a message, with
    // the last statement and its status.
    for (const std::wstring& sql : forms)
    {
        status = qxDB_processSQL(sql.c_str());
        if (status == QX_SUCCESS)
        {
            // The address comparison tells whether the User form was the one accepted. It works
            // because sql is a reference into forms; with a copy the test would never be true.
            report_setInfoRowNumber(report, &sql == &forms[2] ? 0 : number);
            return QX_SUCCESS;
        }
    }
    errorMsg_logDBError(
        report_format(L"ERROR: Couldn't insert info table for report '%ls' using SQL:\n'%ls'", report, forms[2].c_str()).c_str(),
        status);
    return failed(status, report_format(L"its information row could not be written to '%ls'", info));
}

// The pointer is into sFailure itself, so it holds only until the next creation run changes that
// string; copy the text to keep it longer.
const wchar_t* batch_reportTablesFailure()
{
    return sFailure.c_str();
}
