/*
 * Turns the report settings into column lists, and each list into a CREATE TABLE text and the
 * ColumnNames element of an open report document. It also ends a run: report_updateInfoTable
 * stores the counts and the index entry, through XML or the database. A database run can be
 * staged: report_beginTableStaging makes report_sqlTableName hand out "~" names,
 * report_stageInfoRow keeps the information row, and report_updateInfoTable swaps the tables in,
 * unless report_abandonTableStaging drops them first. gStaging, gRunReport and gRunNumber carry
 * the run between these calls. The cache functions keep a report.xml with the row masks held in
 * gSettings.
 */
#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>
#include "reportTables.h"
#include "reportXml.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlXMLDom.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxStringDynamic.h"
#include "qxXMLDomElement.h"
#include "qxDBUtils.h"
#include "errorMsg.h"
#include "fDict.h"
#include "mdlLevel.h"
#include "qxBitMask.h"
#include "qxFile.h"
#include "qxTChar.h"
#include "winCrt.h"

namespace {

// One column for both outputs: the SQL statement takes name and type, the ColumnNames element
// takes element and columnType. The order in the vector is the order of the columns in both.
struct ReportColumn
{
    // May be a quoted identifier, so it must not be used as an XML element name.
    std::wstring   name;      /* as the statement writes it */
    std::wstring   element;   /* the ColumnNames element's name */
    // Points at a string literal and is not owned; a type text built at run time would have to
    // outlive the column.
    const wchar_t* type;
    int            columnType; /* ColumnType attribute; 0: none */
};

typedef std::vector<ReportColumn> ReportColumns;

const wchar_t* const kReportTextType = L"VARCHAR(255)";
const wchar_t* const kInteger = L"INTEGER";
const wchar_t* const kFloat = L"FLOAT";

// False without a connection or when the driver's name cannot be read; the callers then use the
// types of the other servers.
bool driverIsPostgreSQL()
{
    WChar driver[256] = L"";
    return qxDB_isConnected() && qxDB_getDatabaseDriverName(driver, 256) == QX_SUCCESS &&
           std::wcsstr(driver, L"PostgreSQL") != nullptr;
}

/* PostgreSQL's BIT refuses the plain integers the rows send. */
const wchar_t* bitType(bool postgres) { return postgres ? L"SMALLINT" : L"BIT"; }

// Settings are passed straight in as on, so a nonzero value switches the column on. The name
// serves as SQL name and element name alike, which is why it has to be a plain identifier valid in
// both.
void add(ReportColumns& columns, bool on, const wchar_t* name, const wchar_t* type = kReportTextType)
{
    if (on)
        columns.push_back({name, name, type, 0});
}

/* Design_File and, unless the design-file text already carries them, the model and
   logical names. */
ReportColumns nameColumns()
{
    ReportColumns columns;
    add(columns, true, L"Design_File");
    // Options 0 and 4 leave Design_File as the only name column; with the others the list starts
    // with three columns. The rows have to be written by the same rule.
    int option = gSettings.dialog.report.iDesignFileNameOpt;
    add(columns, option != 0 && option != 4, L"Model_Name");
    add(columns, option != 0 && option != 4, L"Reference_Logical_Name");
    return columns;
}

/* A custom check's column: the name with each of " .*&%(){}!^-+=/\" made '_' and line
   breaks removed, sent to SQL as a quoted identifier. */
int addCustomColumn(ReportColumns& columns, const REPORT_CUSTOM_Command& check, bool quote, bool postgres)
{
    std::wstring element = report_customColumnName(check);
    // The text type with ColumnType 1 is the starting value, and it stays for an iColumnType other
    // than 0, 1 or 2.
    ReportColumn column{element, element, kReportTextType, 1};
    switch (check.iColumnType)
    {
    case 0: column.type = bitType(postgres); column.columnType = 6; break;
    case 1: column.type = kInteger; column.columnType = 4; break;
    case 2: column.type = L"REAL"; column.columnType = 2; break;
    default: break;
    }
    if (quote)
    {
        // Room for each character doubled, two quotes and the terminator: a name of 5 characters
        // gets 2 * 5 + 3 = 13.
        std::vector<WChar> quoted(2 * element.size() + 3);
        if (qxDB_quoteIdentifier(quoted.data(), element.c_str()) != QX_SUCCESS)
            return QX_ERROR;
        // Only the SQL name is quoted; element keeps the bare text for the XML document.
        column.name = quoted.data();
    }
    columns.push_back(column);
    return QX_SUCCESS;
}

// Adds one statement to the end of *sql, so several tables can share one text. tableName is
// written as it stands and must already be in the form SQL needs. A table T with two columns gives
// "CREATE TABLE T (Design_File VARCHAR(255), Num_Errors INTEGER);".
int appendStatement(wchar_t** sql, const wchar_t* tableName, const ReportColumns& columns)
{
    std::wstring text = L"CREATE TABLE ";
    text += tableName;
    text += L" (";
    for (size_t i = 0; i < columns.size(); ++i)
    {
        if (i)
            text += L", ";
        text += columns[i].name + L" " + columns[i].type;
    }
    text += L");";
    return qxStringDynamic_addW(sql, text.c_str()) < 0 ? QX_ERROR : QX_SUCCESS;
}

/* ColumnNames of the kind's open document, appended to its root; nothing without one. */
int addColumnNames(int kind, const ReportColumns& columns)
{
    XmlDomRef*  dom = nullptr;
    XmlNodeRef* root = nullptr;
    XmlNodeRef* allRows = nullptr;
    // A run without an open document is no error: a database run passes through here as well and
    // has nothing to add.
    if (reportXml_getDomRefAndRootNode(kind, &dom, &root, &allRows) != QX_SUCCESS || !*dom || !*root)
        return QX_SUCCESS;
    // The element is built whole before it is appended to the root, so a failure on the way leaves
    // no partial ColumnNames in the document.
    XmlNodeRef names = nullptr;
    if (mdlXMLDom_createElement(&names, *dom, L"ColumnNames") != SUCCESS)
        return QX_ERROR;
    int status = QX_SUCCESS;
    for (const ReportColumn& column : columns)
    {
        XmlNodeRef element = nullptr;
        if (mdlXMLDom_createElement(&element, *dom, column.element.c_str()) != SUCCESS)
        {
            status = QX_ERROR;
            // Leaves the loop instead of the function, so that names is still freed below.
            break;
        }
        // Columns of type 0 get no ColumnType attribute; in the lists built here only custom
        // checks have one.
        if (column.columnType)
            qxXMLDomElement_addAttribute(element, XMLDATATYPE_INT32, "ColumnType", &column.columnType);
        mdlXMLDomElement_appendChild(names, element);
        mdlXMLDomNode_free(element);
    }
    if (status == QX_SUCCESS && mdlXMLDomElement_appendChild(*root, names) != SUCCESS)
        status = QX_ERROR;
    mdlXMLDomNode_free(names);
    return status;
}

// The common end of the table functions. A null sql asks for the ColumnNames alone; with sql the
// statement comes first, and if it fails the document is left untouched.
int createTable(wchar_t** sql, const wchar_t* tableName, int kind, const ReportColumns& columns)
{
    if (sql && appendStatement(sql, tableName, columns) != QX_SUCCESS)
        return QX_ERROR;
    return addColumnNames(kind, columns);
}

/* The columns of the fixed kinds. */
ReportColumns fixedColumns(int kind)
{
    // One list serves both the XML names (createFixed) and the SQL statement
    // (report_fixedTableSQL), so the two cannot drift apart.
    ReportColumns columns = nameColumns();
    switch (kind)
    {
    case REPORT_TABLE_Watermarks:
        for (const wchar_t* name : {L"Action_Date", L"User_Name", L"Feature_Tables", L"WaterMark_Status"})
            add(columns, true, name);
        break;
    case REPORT_TABLE_SearchReplace:
        for (const wchar_t* name : {L"Original_Symbology", L"New_Symbology", L"Search_For", L"Replace_With"})
            add(columns, true, name);
        add(columns, true, L"Num_Features", kInteger);
        break;
    case REPORT_TABLE_MatchList:
        add(columns, true, L"Symbology");
        add(columns, true, L"XCoord", kFloat);
        add(columns, true, L"YCoord", kFloat);
        add(columns, true, L"Search_For");
        // Text here, unlike the INTEGER column of the same name in the detailed error table.
        add(columns, true, L"FilePos");
        break;
    default:
        // Without asserts an unknown kind would get the match summary's columns, so callers have
        // to pass one of the four fixed kinds; report_fixedTableSQL checks this itself.
        assert(kind == REPORT_TABLE_MatchSummary);
        add(columns, true, L"Feature");
        add(columns, true, L"Symbology");
        add(columns, true, L"Num_Features", kInteger);
        break;
    }
    return columns;
}

} // namespace

// The text addCustomColumn uses both as the element name and, quoted, as the SQL name; code that
// writes a check's value has to ask here for the same spelling. "Max. Size (m)" becomes
// "Max__Size__m_": each replaced character gives its own '_', and neighbours are not merged.
std::wstring report_customColumnName(const REPORT_CUSTOM_Command& check)
{
    // One more than the field's size, because a full field may have no terminator of its own.
    WChar raw[sizeof check.cColumnNameA + 1];
    qxData_wideFromCp1252Field(raw, sizeof check.cColumnNameA + 1, check.cColumnNameA, sizeof check.cColumnNameA);
    std::wstring element;
    for (const WChar* p = raw; *p; ++p)
    {
        if (*p == L'\r' || *p == L'\n')
            continue;
        // *p is not zero inside the loop, which matters because wcschr would also find the
        // terminator and turn it into '_'.
        element += std::wcschr(L" .*&%(){}!^-+=/\\", *p) ? L'_' : *p;
    }
    return element;
}

// Joins the kind's prefix and the report's internal name: "12" as individual errors gives
// "Report_All_12". out must hold REPORT_TABLE_NAME_SIZE characters and is left unwritten on
// QX_ERROR. A name that is too long is cut without an error.
int report_getReportName(wchar_t* out, const wchar_t* internalName, int kind)
{
    const wchar_t* prefix = nullptr;
    switch (kind)
    {
    case REPORT_TABLE_Info: prefix = L"Report_Inf_"; break;
    case REPORT_TABLE_AllErrors: prefix = L"Report_All_"; break;
    case REPORT_TABLE_ErrorSummary: prefix = L"Report_Sum_"; break;
    case REPORT_TABLE_FeatureSummary: prefix = L"Report_Fea_"; break;
    case REPORT_TABLE_Design: prefix = L"Report_Dgn_"; break;
    case REPORT_TABLE_Watermarks: prefix = L"Report_Wat_"; break;
    case REPORT_TABLE_SearchReplace: prefix = L"Report_Sch_"; break;
    case REPORT_TABLE_MatchList: prefix = L"Report_MtL_"; break;
    case REPORT_TABLE_MatchSummary: prefix = L"Report_MtS_"; break;
    default: return QX_ERROR;
    }
    if (!out || !internalName)
        return QX_ERROR;
    /* every row asks: the two texts are joined, cut to the size, without a formatter */
    const size_t head = std::min(std::wcslen(prefix), size_t(REPORT_TABLE_NAME_SIZE - 1));
    size_t       tail = 0;
    // The room is tested before the character is read, so internalName is not read past the part
    // that fits.
    while (head + tail < REPORT_TABLE_NAME_SIZE - 1 && internalName[tail])
        ++tail;
    std::wmemcpy(out, prefix, head);
    std::wmemcpy(out + head, internalName, tail);
    out[head + tail] = 0;
    return QX_SUCCESS;
}

// Columns follow the design settings, then the enabled custom checks in their order. With a null
// sql the server is not asked for its driver and nothing is quoted, as only the XML names are
// needed; tableName is required even so.
int report_createDesignTable(wchar_t** sql, const wchar_t* tableName)
{
    if (!tableName)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
    const bool postgres = sql && driverIsPostgreSQL();
    ReportColumns columns = nameColumns();
    add(columns, d.iMSLevel, L"MSLevel");
    add(columns, d.iMasterUnits, L"Master_Units", kInteger);
    add(columns, d.iSubUnits, L"Sub_Units", kInteger);
    add(columns, d.iMasterUnitsLabel, L"MU_Name");
    add(columns, d.iSubUnitsLabel, L"SU_Name");
    // One setting switches the three origin columns together.
    add(columns, d.iGlobalOrg, L"Origin_X", kFloat);
    add(columns, d.iGlobalOrg, L"Origin_Y", kFloat);
    add(columns, d.iGlobalOrg, L"Origin_Z", kFloat);
    add(columns, d.iRefScale, L"Ref_Scale");
    add(columns, d.iDgnScale, L"Drawing_Scale");
    add(columns, d.iActiveDiscipline, L"Feature_Discipline");
    add(columns, d.iActiveFeatureTables, L"Feature_Tables");
    add(columns, d.iBrandedDiscipline, L"Branded_Discipline");
    add(columns, d.iBrandedFeatureTables, L"Branded_Tables");
    add(columns, d.iNumElmsPassed, L"Num_Passed", kInteger);
    add(columns, d.iNumElmsFailed, L"Num_Errors", kInteger);
    add(columns, d.iMissingRefFiles, L"Num_Missing_Refs", kInteger);
    add(columns, d.iValidFileName, L"Valid_File_Name", bitType(postgres));
    add(columns, d.iValidModelName, L"Valid_Model_Name", bitType(postgres));
    add(columns, d.iCorrectBorder, L"Valid_Border", bitType(postgres));
    add(columns, d.iValidColourTable, L"Valid_Colour_Table", bitType(postgres));
    add(columns, d.iNothingOutsideBorder, L"No_Outside_Border", bitType(postgres));
    add(columns, d.iNumDesignModels, L"Num_Design_Models", kInteger);
    add(columns, d.iNumSheetModels, L"Num_Sheet_Models", kInteger);
    // Keeps the loop inside customCmds whatever the settings hold: -1 gives 0, and a number above
    // REPORT_CUSTOM_COMMANDS_MAX gives that maximum.
    const int count = d.iNumCustomCmds < 0 ? 0
                    : d.iNumCustomCmds > REPORT_CUSTOM_COMMANDS_MAX ? REPORT_CUSTOM_COMMANDS_MAX
                    : d.iNumCustomCmds;
    // A check whose name cannot be quoted fails the whole table, before a statement or a
    // ColumnNames element has been added.
    for (int i = 0; i < count; ++i)
        if (d.customCmds[i].iEnabled && addCustomColumn(columns, d.customCmds[i], sql != nullptr, postgres) != QX_SUCCESS)
            return QX_ERROR;
    return createTable(sql, tableName, REPORT_TABLE_Design, columns);
}

// One row is one failing element, so the columns include its place, file position and id, which
// the summaries lack. The columns follow the order of the add calls, not the order of the
// settings' members.
int report_createDetailedErrorTable(wchar_t** sql, const wchar_t* tableName)
{
    if (!tableName)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = gSettings.dialog.report.detail.error;
    ReportColumns columns = nameColumns();
    add(columns, e.iFeatureType, L"Feature_Type");
    add(columns, e.iElementType, L"Element_Type");
    add(columns, e.iElementLevel, L"MSLevel");
    add(columns, e.iLineColour, L"Line_Colour");
    add(columns, e.iLineStyle, L"Line_Style");
    add(columns, e.iLineWeight, L"Line_Weight");
    add(columns, e.iCellName, L"Cell_Name");
    add(columns, e.iComponentCount, L"Components", kInteger);
    add(columns, e.iTextSize, L"Text_Size");
    add(columns, e.iTextHeight, L"Text_Height");
    add(columns, e.iTextFont, L"Text_Font");
    add(columns, e.iTextStyle, L"Text_Style");
    add(columns, e.iDimStyle, L"Dim_Style");
    add(columns, e.iDimScale, L"Dim_Scale", kFloat);
    add(columns, e.iSymbologyDescription, L"Symbology");
    add(columns, e.iFullDescription, L"Full_Description");
    add(columns, e.iPartialDescription, L"Brief_Description");
    add(columns, e.iXCoord, L"XCoord", kFloat);
    add(columns, e.iYCoord, L"YCoord", kFloat);
    add(columns, e.iFilePos, L"FilePos", kInteger);
    /* element ids are 64-bit */
    add(columns, e.iElementID, L"Element_ID", sql && driverIsPostgreSQL() ? L"BIGINT" : kInteger);
    return createTable(sql, tableName, REPORT_TABLE_AllErrors, columns);
}

// Has no position or id columns, because a row stands for a group of alike errors.
int report_createErrorSummaryTable(wchar_t** sql, const wchar_t* tableName)
{
    if (!tableName)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR& e = gSettings.dialog.report.summary.error;
    ReportColumns columns = nameColumns();
    add(columns, e.iFeatureType, L"Feature_Type");
    add(columns, e.iElementType, L"Element_Type");
    add(columns, e.iElementLevel, L"MSLevel");
    add(columns, e.iLineColour, L"Line_Colour");
    add(columns, e.iLineStyle, L"Line_Style");
    add(columns, e.iLineWeight, L"Line_Weight");
    add(columns, e.iCellName, L"Cell_Name");
    add(columns, e.iTextSize, L"Text_Size");
    add(columns, e.iTextHeight, L"Text_Height");
    add(columns, e.iTextFont, L"Text_Font");
    add(columns, e.iTextStyle, L"Text_Style");
    add(columns, e.iDimStyle, L"Dim_Style");
    add(columns, e.iDimScale, L"Dim_Scale", kFloat);
    add(columns, e.iSymbologyDescription, L"Symbology");
    add(columns, e.iFullDescription, L"Full_Description");
    add(columns, e.iPartialDescription, L"Brief_Description");
    add(columns, e.iComponentCount, L"Components", kInteger);
    // Not tied to a setting: the size of the group is what a summary row is for.
    add(columns, true, L"Num_Errors", kInteger);
    return createTable(sql, tableName, REPORT_TABLE_ErrorSummary, columns);
}

// The error summary's descriptive columns, followed by those naming the feature found. Num_Found,
// the size of the group, is there whatever the settings say.
int report_createFeatureSummaryTable(wchar_t** sql, const wchar_t* tableName)
{
    if (!tableName)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE& f = gSettings.dialog.report.summary.feature;
    ReportColumns columns = nameColumns();
    add(columns, f.iFeatureType, L"Feature_Type");
    add(columns, f.iElementType, L"Element_Type");
    add(columns, f.iElementLevel, L"MSLevel");
    add(columns, f.iLineColour, L"Line_Colour");
    add(columns, f.iLineStyle, L"Line_Style");
    add(columns, f.iLineWeight, L"Line_Weight");
    add(columns, f.iCellName, L"Cell_Name");
    add(columns, f.iTextSize, L"Text_Size");
    add(columns, f.iTextHeight, L"Text_Height");
    add(columns, f.iTextFont, L"Text_Font");
    add(columns, f.iTextStyle, L"Text_Style");
    add(columns, f.iDimStyle, L"Dim_Style");
    add(columns, f.iDimScale, L"Dim_Scale", kFloat);
    add(columns, f.iSymbologyDescription, L"Symbology");
    add(columns, f.iFullDescription, L"Full_Description");
    add(columns, f.iPartialDescription, L"Brief_Description");
    add(columns, f.iComponentCount, L"Components", kInteger);
    add(columns, f.iFeatureName, L"Feature");
    add(columns, f.iFeatureDescr, L"Description");
    add(columns, f.iFullPath, L"Full_Name");
    add(columns, true, L"Num_Found", kInteger);
    return createTable(sql, tableName, REPORT_TABLE_FeatureSummary, columns);
}

// Adds only the XML names; tableName is checked but not otherwise used. The SQL text of these
// kinds comes from report_fixedTableSQL.
static int createFixed(const wchar_t* tableName, int kind)
{
    if (!tableName)
        return QX_ERROR;
    return addColumnNames(kind, fixedColumns(kind));
}

// Like the other three fixed kinds below, it takes the statement parameter but leaves it
// untouched, so a caller must not expect SQL in it.
int report_createWatermarkTable(wchar_t**, const wchar_t* tableName)
{
    return createFixed(tableName, REPORT_TABLE_Watermarks);
}

int report_createSearchReplaceTable(wchar_t**, const wchar_t* tableName)
{
    return createFixed(tableName, REPORT_TABLE_SearchReplace);
}

int report_createMatchListTable(wchar_t**, const wchar_t* tableName)
{
    return createFixed(tableName, REPORT_TABLE_MatchList);
}

int report_createMatchSummaryTable(wchar_t**, const wchar_t* tableName)
{
    return createFixed(tableName, REPORT_TABLE_MatchSummary);
}

// The kind is checked here because fixedColumns would take an unknown one for a match summary. As
// in appendStatement, tableName has to be ready for SQL, such as a result of report_sqlTableName.
int report_fixedTableSQL(wchar_t** sql, const wchar_t* tableName, int kind)
{
    if (!sql || !tableName || (kind != REPORT_TABLE_Watermarks && kind != REPORT_TABLE_SearchReplace &&
                               kind != REPORT_TABLE_MatchList && kind != REPORT_TABLE_MatchSummary))
        return QX_ERROR;
    return appendStatement(sql, tableName, fixedColumns(kind));
}

namespace {

// The report whose information row gRunNumber names. Both are set together by
// report_setInfoRowNumber, and the number counts only while this name equals the report being
// updated.
std::wstring gRunReport;
// 0 means not known; updateCounts then finds the row by date and user.
long         gRunNumber = 0;

// Text for use between single quotes in a statement. The buffer lets each character become two,
// plus the terminator; null is taken as an empty text.
std::wstring escaped(const wchar_t* text)
{
    std::wstring in(text ? text : L"");
    std::vector<WChar> out(2 * in.size() + 1, 0);
    qxDBUtils_convertString(out.data(), in.c_str());
    return out.data();
}

} // namespace

// To be called before report_updateInfoTable, which uses the number to find the row. A null name
// clears the report.
void report_setInfoRowNumber(const wchar_t* internalName, long number)
{
    gRunReport = internalName ? internalName : L"";
    gRunNumber = number;
}

namespace {

/* Whether the table has a row the condition selects. */
bool hasRow(const wchar_t* table, const std::wstring& condition)
{
    // Needed because an UPDATE that matches no row still succeeds in SQL. The condition goes in as
    // it is, so its values must be escaped beforehand. A query that cannot be opened or fetched
    // counts as no row.
    UInt16 id = 0;
    if (qxDB_openCursorWithID(&id, report_format(L"SELECT COUNT(*) FROM %ls WHERE %ls;", table, condition.c_str())
                                       .c_str()) != QX_SUCCESS)
        return false;
    MS_sqldaW row{};
    // The count arrives as text and is read as a decimal number; a null value counts as no row.
    const bool found = qxDB_fetchRowByID(&row, id) == QX_SUCCESS && row.numColumns > 0 && row.value[0] &&
                       std::wcstol(row.value[0], nullptr, 10) > 0;
    qxDB_closeCursorByID(id);
    qxDB_freeSQLDADescriptor(&row);
    return found;
}

} // namespace

namespace {

/* One statement; in the commit's transaction inside a savepoint, so that a statement
   the server refuses (an older information table's columns) leaves the transaction
   usable for the next one (PostgreSQL aborts it otherwise). */
int attempt(const std::wstring& sql, bool savepoint)
{
    // Outside a transaction a refused statement has nothing to spoil, so no savepoint is set.
    if (!savepoint)
        return qxDB_processSQL(sql.c_str());
    int status = qxDB_processSQL(L"SAVEPOINT report_commit;");
    if (status != QX_SUCCESS)
        return status;
    // The result is kept apart from status, because the savepoint has to be released or rolled
    // back in either case.
    const int tried = qxDB_processSQL(sql.c_str());
    status = qxDB_processSQL(tried == QX_SUCCESS ? L"RELEASE SAVEPOINT report_commit;"
                                                 : L"ROLLBACK TO SAVEPOINT report_commit;");
    // The refused statement's own status goes before that of the savepoint command, since callers
    // decide by it whether to try an older spelling.
    return tried != QX_SUCCESS ? tried : status;
}

/* The counts into the run's row of the information table (quoted); the older column
   names are tried after the current ones. */
int updateCounts(const wchar_t* internalName, const wchar_t* quoted, const wchar_t* actionDate,
                 const wchar_t* userName, int numErrors, int numPassed, bool savepoints)
{
    const std::wstring user = escaped(userName), date = escaped(actionDate);
    // The report number names exactly one run, so it is preferred: "Report_Number = 7". It holds
    // only if it was set for this same report; otherwise the run is found by its date and user,
    // both escaped.
    const std::wstring byRun = gRunNumber > 0 && gRunReport == internalName
                                   ? report_format(L"%ls = %ld", L"Report_Number", gRunNumber)
                                   : report_format(L"%ls = '%ls' AND %ls = '%ls'", L"Action_Date", date.c_str(),
                                                   L"User_Name", user.c_str());
    int status = attempt(report_format(L"UPDATE %ls SET %ls = %d, %ls = %d WHERE %ls;", quoted, L"Num_Errors",
                                       numErrors, L"Num_Passed", numPassed, byRun.c_str()),
                         savepoints);
    /* an update that found no row of the run stored nothing */
    if (status == QX_SUCCESS && !hasRow(quoted, byRun))
    {
        // The older column names are not tried here: the statement was accepted, so the table has
        // the current columns and only the row is lacking.
        errorMsg_logMessageV(-119, MSGBOX_ICON_CRITICAL, true,
                             TEXT("ERROR: Couldn't update Report Info table '%ls': it has no row of this run."),
                             internalName);
        return QX_ERROR;
    }
    /* older information tables */
    /* User is a reserved word on some servers */
    WChar userQuoted[16];
    // If quoting fails the bare word is used, and a server that reserves it will refuse the
    // statement.
    if (qxDB_quoteIdentifier(userQuoted, L"User") != QX_SUCCESS)
        std::wcscpy(userQuoted, L"User");
    // Two more spellings, each tried only while the one before failed: Number_Errors with
    // User_Name, then with the quoted User. These statements carry only the error count, so
    // numPassed is not stored in such a table.
    for (const wchar_t* userColumn : {L"User_Name", static_cast<const wchar_t*>(userQuoted)})
        if (status != QX_SUCCESS)
            status = attempt(report_format(L"UPDATE %ls SET %ls = %d WHERE %ls = '%ls' AND %ls = '%ls';", quoted,
                                           L"Number_Errors", numErrors, L"Action_Date", date.c_str(), userColumn,
                                           user.c_str()),
                             savepoints);
    // Logs the status of the last spelling tried, not of the first.
    if (status != QX_SUCCESS)
        errorMsg_logDBError(report_format(L"ERROR: Couldn't update Report Info table '%ls'", internalName).c_str(),
                            status);
    return status;
}

/* The report in the index: the entry of the name updated, else one added. */
int updateIndex(const wchar_t* internalName, wchar_t* reportName, wchar_t* actionDate, wchar_t* userName)
{
    // An entry already in the index keeps its number, so running a report again does not renumber
    // it.
    long number = 0;
    if (reportsTable_getReportNumber(&number, reportName) == QX_SUCCESS)
        return reportsTable_updateEntry(reportName, userName, actionDate, static_cast<int>(number));
    wchar_t* end = nullptr;
    number = std::wcstol(internalName, &end, 10);
    // The internal name is the number if the whole of it is a decimal of at least 1: "12" gives
    // 12, while "", "12a" and "0" take the next free number.
    if (!*internalName || *end || number < 1)
        number = reportsTable_getNextReportNumber(false);
    return reportsTable_addEntry(reportName, userName, actionDate, static_cast<int>(number));
}

int commitStaged(wchar_t* internalName, wchar_t* reportName, wchar_t* actionDate, wchar_t* userName, int numErrors,
                 int numPassed);

} // namespace

// Ends a run. iType 1 stores the counts in the XML report and iType 0 in the database; another
// value is refused. Without staging, the index is updated even after the counts failed, but its
// own failure is returned only for XML. A staged run goes to commitStaged, which does everything,
// the index included.
int report_updateInfoTable(wchar_t* internalName, wchar_t* reportName, wchar_t* actionDate, wchar_t* userName,
                           int numErrors, int numPassed)
{
    if (!internalName || !reportName || !actionDate || !userName)
        return QX_ERROR;
    wchar_t table[REPORT_TABLE_NAME_SIZE];
    report_getReportName(table, internalName, REPORT_TABLE_Info);
    const int mode = gSettings.dialog.report.iType;
    int status = QX_ERROR;
    if (mode == 1)
        status = reportXml_updateInfo(internalName, numErrors, numPassed, actionDate, userName,
                                      gRunReport == internalName ? gRunNumber : 0);
    else if (mode == 0)
    {
        // Returns at once because commitStaged updates the index itself, inside its transaction.
        if (report_tablesStaged(internalName))
            return commitStaged(internalName, reportName, actionDate, userName, numErrors, numPassed);
        const std::wstring sqlName = report_sqlTableName(table);
        if (sqlName.empty())
            return QX_ERROR;
        // No savepoints, as no transaction was begun here.
        status = updateCounts(internalName, sqlName.c_str(), actionDate, userName, numErrors, numPassed, false);
    }
    else
        return QX_ERROR;

    /* the report index; the report dialog's names list has no entry while it is closed */
    const int indexed = updateIndex(internalName, reportName, actionDate, userName);
    /* a native run's index is one of its files */
    return status != QX_SUCCESS || mode != 1 ? status : indexed;
}

/* Report cache -------------------------------------------------------------------------- */

namespace {

// The positions are the first index of cache.rowMasks, and those in kCacheMasks the second;
// reordering either would save masks under the wrong name.
const wchar_t* const kCacheChildren[3] = {L"ErrorList", L"ErrorSummary", L"FeatureSummary"};
/* the masks of a child in the order dropped, conformed, deleted */
const wchar_t* const kCacheMasks[3] = {L"RowsDropped", L"RowsConformed", L"RowsDeleted"};

/* "report.xml" in the report's own folder of the store's cache folder; with create the
   folders are made. QX_ERROR when a name is missing or cannot be a folder name. */
int reportCachePath(std::wstring& path, const wchar_t* reportName, const wchar_t* databaseName,
                    const wchar_t* userName, bool create)
{
    // The name becomes a folder, so separators, a colon, "." and ".." are refused: they would lead
    // out of the cache folder.
    if (!reportName || !*reportName || !std::wcscmp(reportName, L".") || !std::wcscmp(reportName, L"..") ||
        std::wcspbrk(reportName, L"/\\:"))
        return QX_ERROR;
    wchar_t folder[MAXFILELENGTH] = L"";
    wchar_t discipline[sizeof gSettings.dialog.report.cDatabaseNameA + 1] = L"";
    qxData_wideFromCp1252Field(discipline, std::size(discipline), gSettings.dialog.report.cDatabaseNameA,
                               sizeof gSettings.dialog.report.cDatabaseNameA);
    fDict_getCachePath(folder, userName, databaseName, discipline, gSettings.login.Type, nullptr, nullptr, create);
    // An empty folder text is how a failed path shows here.
    if (!folder[0])
        return QX_ERROR;
    // Nothing is put between the two parts, so the folder text has to end with a separator.
    path = std::wstring(folder) + reportName + L"/";
    if (create)
    {
        // Room for four TChars to a character and a terminator. The vector starts zeroed and the
        // conversion is given one less than its size, so the last place stays zero.
        std::vector<TChar> folderT(4 * path.size() + 1);
        qxTChar_fromwcs(folderT.data(), path.c_str(), folderT.size() - 1);
        if (qxFile_ensurePathExists(folderT.data(), true) != QX_SUCCESS)
            return QX_ERROR;
    }
    path += L"report.xml";
    return QX_SUCCESS;
}

} // namespace

// Starts an empty cache: a new report.xml, with times and row masks in gSettings reset to match.
// The masks are filled in memory and reach the file only in reportCache_destroy.
int reportCache_create(wchar_t* reportName, wchar_t* databaseName, wchar_t* userName)
{
    std::wstring path;
    if (reportCachePath(path, reportName, databaseName, userName, true) != QX_SUCCESS)
        return QX_ERROR;
    // Removed first, so that a failure further down leaves no file rather than one from an earlier
    // run. A missing file is no problem, as the result is not looked at.
    _wremove(path.c_str());

    XmlDomRef dom = nullptr;
    if (mdlXMLDom_create(&dom) != SUCCESS)
        return QX_ERROR;
    XmlNodeRef root = nullptr;
    if (mdlXMLDom_createElement(&root, dom, L"Report_Cache") != SUCCESS || mdlXMLDom_setRootElement(dom, root) != SUCCESS)
    {
        mdlXMLDomNode_free(root);
        mdlXMLDom_free(dom);
        return QX_ERROR;
    }
    // Int64 because the attribute is added as XMLDATATYPE_TIME64 and its value is read through the
    // address.
    const Int64 now = std::time(nullptr);
    mdlXMLDomElement_addAttribute(root, L"ReportName", XMLDATATYPE_WIDESTRING, reportName);
    mdlXMLDomElement_addAttribute(root, L"DatabaseName", XMLDATATYPE_WIDESTRING, databaseName ? databaseName : L"");
    mdlXMLDomElement_addAttribute(root, L"UserName", XMLDATATYPE_WIDESTRING, userName ? userName : L"");
    mdlXMLDomElement_addAttribute(root, L"ReportCreated", XMLDATATYPE_TIME64, &now);

    DICTIONARY_SETTINGS_REPORT_CACHE& cache = gSettings.dialog.report.cache;
    // The four times are made equal, so no model change counts as later than one of the reports.
    cache.time.lastModelChange = cache.time.lastErrorListReport = cache.time.lastErrorSummaryReport =
        cache.time.lastFeatureListReport = now;
    for (auto& child : cache.rowMasks)
        for (BitMaskP& mask : child)
        {
            // Masks left from an earlier report are freed before their slots are overwritten;
            // otherwise they would leak.
            if (mask)
                mdlBitMask_free(&mask);
            mdlBitMask_create(&mask, false);
        }
    cache.biModelModified = false;

    for (const wchar_t* name : kCacheChildren)
    {
        XmlNodeRef child = nullptr;
        // A child that cannot be made is skipped and the rest is still saved; reportCache_destroy
        // copes with a missing child.
        if (mdlXMLDom_createElement(&child, dom, name) != SUCCESS)
            continue;
        for (const wchar_t* mask : kCacheMasks)
            mdlXMLDomElement_addAttribute(child, mask, XMLDATATYPE_WIDESTRING, L"");
        mdlXMLDomElement_appendChild(root, child);
        mdlXMLDomNode_free(child);
    }
    // Releases only this reference: the document keeps its root, which the save needs.
    mdlXMLDomNode_free(root);
    int status = reportXml_saveDocument(dom, path.c_str());
    mdlXMLDom_free(dom);
    return status;
}

// Moves the row masks from memory into report.xml and frees them; the file itself stays. If the
// document cannot be loaded it returns before the masks are touched, and they remain until the
// next reportCache_create frees them.
int reportCache_destroy(wchar_t* reportName, wchar_t* databaseName, wchar_t* userName)
{
    std::wstring path;
    if (reportCachePath(path, reportName, databaseName, userName, false) != QX_SUCCESS)
        return QX_ERROR;
    XmlDomRef dom = nullptr;
    if (mdlXMLDom_create(&dom) != SUCCESS)
        return QX_ERROR;
    XmlNodeRef root = nullptr;
    int status = mdlXMLDom_load(dom, path.c_str());
    if (status == SUCCESS && mdlXMLDom_getRootElement(&root, dom) != SUCCESS)
        status = QX_ERROR;
    if (status != SUCCESS)
    {
        mdlXMLDom_free(dom);
        return status;
    }
    DICTIONARY_SETTINGS_REPORT_CACHE& cache = gSettings.dialog.report.cache;
    WString text;   /* a mask's text whole, however many rows it names */
    for (int c = 0; c < 3; ++c)
    {
        XmlNodeRef child = nullptr;
        qxXMLDomElement_getChildByName(&child, kCacheChildren[c], root);
        for (int m = 0; m < 3; ++m)
        {
            // A reference to the slot in gSettings, so the free below acts on the slot and not on
            // a copy.
            BitMaskP& mask = cache.rowMasks[c][m];
            if (!mask)
                continue;
            text.clear();
            // Without the child the mask's text has nowhere to go; the mask is freed all the same.
            if (child && mdlBitMask_getAsString(mask, &text, 1) == SUCCESS)
                mdlXMLDomElement_addAttribute(child, kCacheMasks[m], XMLDATATYPE_WIDESTRING, text.c_str());
            mdlBitMask_free(&mask);
        }
        mdlXMLDomNode_free(child);
    }
    mdlXMLDomNode_free(root);
    /* the masks were written into the document: keep them on disk too */
    status = reportXml_saveDocument(dom, path.c_str());
    mdlXMLDom_free(dom);
    return status;
}

// The profile's full name, or the login name when that is empty. The buffer is sized by both
// fields together, so it holds either one with its terminator.
std::wstring report_currentUserName()
{
    const UserProfile& user = gSettings.currentUser;
    WChar name[sizeof user.cFullNameA + sizeof gSettings.login.User + 1] = L"";
    qxData_wideFromCp1252Field(name, std::size(name), user.cFullNameA, sizeof user.cFullNameA);
    if (!name[0])
        qxData_wideFromCp1252Field(name, std::size(name), gSettings.login.User, sizeof gSettings.login.User);
    return name;
}

namespace {

// An empty result means the name could not be quoted; callers test for it before building a
// statement. The buffer allows for doubled characters, two quotes and the terminator.
std::wstring sqlQuoted(const std::wstring& name)
{
    std::vector<WChar> out(2 * name.size() + 3, 0);
    return qxDB_quoteIdentifier(out.data(), name.c_str()) == QX_SUCCESS ? std::wstring(out.data()) : std::wstring();
}

// Changes A to Z only, so the result does not depend on the locale; accented letters stay as they
// are.
std::wstring lowerAscii(std::wstring text)
{
    for (wchar_t& c : text)
        c = c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
    return text;
}

/* What an unquoted statement can write: a letter or '_', then letters, digits and '_'. */
bool plainIdentifier(const std::wstring& name)
{
    // "Report_All_5" passes and "5_All" does not, as an unquoted identifier cannot start with a
    // digit.
    if (name.empty() || (name[0] >= L'0' && name[0] <= L'9'))
        return false;
    for (wchar_t c : name)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'))
            return false;
    /* the keywords a table name could collide with */
    static const wchar_t* const kKeywords[] = {L"all", L"and", L"as", L"from", L"group", L"order", L"select",
                                               L"table", L"user", L"where"};
    // Compared in lower case because SQL keywords have no case: "Order" is refused like "order".
    const std::wstring lower = lowerAscii(name);
    return std::none_of(std::begin(kKeywords), std::end(kKeywords), [&](const wchar_t* k) { return lower == k; });
}

/* The table the server keeps under name in any case: the folded spelling first. */
bool storedTableName(const std::wstring& name, std::wstring* stored)
{
    // False when the tables cannot be listed, which sqlNameOf treats like a table that does not
    // exist yet.
    StringListP tables = nullptr;
    if (qxDB_describeDatabase(&tables) != QX_SUCCESS)
        return false;
    const std::wstring folded = lowerAscii(name);
    bool found = false;
    for (long i = 0; i < mdlStringList_size(tables); ++i)
    {
        MSWChar* table = nullptr;
        if (mdlStringList_getMember(&table, nullptr, tables, i) != SUCCESS || !table || lowerAscii(table) != folded)
            continue;
        // The first match is taken, and only the all-lower-case spelling may replace it. With
        // "Report_All_5" and "report_all_5" in the list the second wins, whichever comes first.
        if (!found || table == folded)
            *stored = table;
        found = true;
    }
    mdlStringList_destroy(tables);
    return found;
}

/* report_sqlTableName without the staged run's names. */
std::wstring sqlNameOf(const wchar_t* name)
{
    // Gives a name ready to be put into a statement, or an empty string on failure. Only
    // PostgreSQL needs the search below, because it folds unquoted names to lower case.
    if (!name || !*name)
        return std::wstring();
    WChar system[64] = L"";
    // Other servers, and one whose name cannot be read, get the name quoted just as it is.
    if (qxDB_getDBMSName(system, 64) != QX_SUCCESS || _wcsicmp(system, L"PostgreSQL") != 0)
        return sqlQuoted(name);
    std::wstring stored;
    // An existing table has to be met in its stored spelling: "report_all_5" can go unquoted, but
    // "Report_All_5" needs quotes or the server would look for the folded name.
    if (storedTableName(name, &stored))
        return stored == lowerAscii(stored) && plainIdentifier(stored) ? stored : sqlQuoted(stored);
    // For a table yet to be made, a plain name stays unquoted, so the server stores it folded and
    // later plain statements find it.
    return plainIdentifier(name) ? std::wstring(name) : sqlQuoted(name);
}

/* A database run's staged tables (report_beginTableStaging). */
struct TableStaging
{
    // While false, report_sqlTableName gives the tables their own names.
    bool                      active = false;
    std::wstring              report;
    std::vector<std::wstring> tables;   /* the report's tables but the information table */
    ReportStagedInfo          info;
    // Set by report_stageInfoRow; commitStaged refuses a run without it before an earlier table is
    // dropped.
    bool                      infoStaged = false;
};
// There is one staged run at a time: beginning another abandons this one.
TableStaging gStaging;

/* No report table's name begins so. */
std::wstring stagedName(const std::wstring& table)
{
    // "Report_All_5" becomes "~Report_All_5". The '~' is no plain identifier character, so
    // sqlNameOf quotes such a name on every server.
    return L"~" + table;
}

/* Drops every table of the name, in whatever case the server keeps it (a server that
   keeps case may hold the name twice); 0 when none is left, else the failed drop's
   status. */
int dropEvery(const std::wstring& name)
{
    int status = QX_SUCCESS;
    // Four passes at most, so the loop ends even if the table is still found after a drop that
    // reported success.
    for (int n = 0; status == QX_SUCCESS && n < 4 && qxDB_findTable(name.c_str()); ++n)
    {
        // Looked up again on each pass, since the next table may have another spelling: first
        // "report_all_5", then "Report_All_5".
        const std::wstring sql = sqlNameOf(name.c_str());
        status = sql.empty() ? QX_ERROR : qxDB_processSQL((L"DROP TABLE " + sql + L";").c_str());
    }
    return status;
}

// The statuses are ignored: this is clearing up, and one table that cannot be dropped should not
// keep the others.
void dropStaged(const TableStaging& run)
{
    for (const std::wstring& table : run.tables)
        dropEvery(stagedName(table));
}

/* The earlier run's tables dropped and the staged ones put in their place; *failed names
   the table that could not be. */
int putStagedInPlace(const TableStaging& run, std::wstring* failed)
{
    // Each table is dropped before its staged one is renamed, because the name has to be free. The
    // first failure stops the loop, and the caller undoes the earlier steps where it has a
    // transaction.
    for (const std::wstring& table : run.tables)
    {
        *failed = table;
        int status = dropEvery(table);
        if (status != QX_SUCCESS)
            return status;
        /* a kind this run does not fill only goes */
        const std::wstring staged = stagedName(table);
        if (!qxDB_findTable(staged.c_str()))
            continue;
        /* named after the drop: the table is the one plain statements find */
        const std::wstring from = sqlNameOf(staged.c_str()), to = sqlNameOf(table.c_str());
        status = from.empty() || to.empty()
                     ? QX_ERROR
                     : qxDB_processSQL((L"ALTER TABLE " + from + L" RENAME TO " + to + L";").c_str());
        if (status != QX_SUCCESS)
            return status;
    }
    return QX_SUCCESS;
}

/* The staged information row, with its report number in *number. */
int writeStagedInfo(const ReportStagedInfo& info, bool savepoints, long* number)
{
    // The order counts: the table must exist before its row is inserted, and the tolerated
    // statement comes between them.
    int status = QX_SUCCESS;
    if (!info.create.empty())
        status = qxDB_processSQL(info.create.c_str());
    // Its result is ignored on purpose. Within a transaction the savepoint keeps a refusal from
    // spoiling the insert that follows.
    if (status == QX_SUCCESS && !info.tolerated.empty())
        attempt(info.tolerated, savepoints);
    // A run without a row text fails, as updateCounts would have no row to put the counts into.
    if (status == QX_SUCCESS)
        status = info.row.empty() ? QX_ERROR : qxDB_processSQL(info.row.c_str());
    *number = info.number;
    return status;
}

// Puts a finished staged run in place of the earlier one: tables first, then the information row,
// its counts and the index. Each step runs only if those before it succeeded, and failed names the
// table at fault for the message.
int commitStaged(wchar_t* internalName, wchar_t* reportName, wchar_t* actionDate, wchar_t* userName, int numErrors,
                 int numPassed)
{
    /* from here the report's tables have their own names */
    const TableStaging run = std::move(gStaging);
    // A moved-from object has no certain contents, so it is set to the empty state. A later
    // report_abandonTableStaging then finds nothing to drop.
    gStaging = TableStaging{};
    wchar_t info[REPORT_TABLE_NAME_SIZE];
    report_getReportName(info, internalName, REPORT_TABLE_Info);
    /* both drivers in use undo table changes with a roll back; elsewhere the steps run in
       the same order without one */
    const bool transaction = qxDB_supportsDDLInTransaction() && qxDB_beginTransaction() == QX_SUCCESS;
    std::wstring failed = info;
    int status = run.infoStaged ? putStagedInPlace(run, &failed) : QX_ERROR;
    if (status == QX_SUCCESS)
    {
        failed = info;
        long number = 0;
        status = writeStagedInfo(run.info, transaction, &number);
        // Has to come before updateCounts, which then finds the new row by its number instead of
        // by date and user.
        report_setInfoRowNumber(internalName, number);
        const std::wstring sqlName = sqlNameOf(info);
        if (status == QX_SUCCESS)
            status = sqlName.empty() ? QX_ERROR
                                     : updateCounts(internalName, sqlName.c_str(), actionDate, userName, numErrors,
                                                    numPassed, transaction);
    }
    if (status == QX_SUCCESS)
    {
        failed = L"Reports_Table";
        /* the index of the report's first run may be the database's first */
        if (!qxDB_findTable(failed.c_str()))
            status = reportsTable_createReportsTable(nullptr, nullptr);
        if (status == QX_SUCCESS)
            status = updateIndex(internalName, reportName, actionDate, userName);
    }
    // One transaction spans the drops, the renames and the index, so a roll back brings the
    // earlier report back as a whole.
    if (transaction)
    {
        if (status == QX_SUCCESS)
            status = qxDB_commitTransaction();
        else
            qxDB_rollbackTransaction();
    }
    if (status != QX_SUCCESS)
    {
        // After the roll back, which gives the new tables their staged names again; dropped any
        // earlier, they would come back with it.
        dropStaged(run);
        errorMsg_logInfoV(TEXT("ERROR: The report '%ls' could not be stored: table '%ls' could not be written. The ")
                          TEXT("earlier report was kept."),
                          internalName, failed.c_str());
    }
    return status;
}

} // namespace

// To be called before a report table is created, since names asked for earlier are not staged. A
// null or empty name leaves staging off, so the tables are written directly under their own names.
void report_beginTableStaging(const wchar_t* internalName)
{
    report_abandonTableStaging();
    if (!internalName || !*internalName)
        return;
    gStaging.report = internalName;
    // The kinds are single bits, so the shift visits each in turn. The name's status is not
    // checked: a new kind in this range needs its prefix in report_getReportName, or table would
    // be used unset.
    for (int kind = REPORT_TABLE_AllErrors; kind <= REPORT_TABLE_MatchSummary; kind <<= 1)
    {
        wchar_t table[REPORT_TABLE_NAME_SIZE];
        report_getReportName(table, internalName, kind);
        gStaging.tables.push_back(table);
    }
    /* what an interrupted run left never became a report */
    dropStaged(gStaging);
    gStaging.active = true;
}

// For a run that ends without a report. It can be called again or after a commit: nothing is
// active then, and only the empty state is set anew.
void report_abandonTableStaging()
{
    if (gStaging.active)
        dropStaged(gStaging);
    gStaging = TableStaging{};
}

// False for another report's name, whose report_updateInfoTable then writes directly.
bool report_tablesStaged(const wchar_t* internalName)
{
    return gStaging.active && internalName && gStaging.report == internalName;
}

// Only keeps the texts; they are run in writeStagedInfo. It has to follow
// report_beginTableStaging, which clears them, and without an active run the row does not count as
// staged.
void report_stageInfoRow(const ReportStagedInfo& info)
{
    gStaging.info = info;
    gStaging.infoStaged = gStaging.active;
}

// Statements on report tables should take their names from here, so that a staged run does not
// touch the earlier report. The match is exact, case included; the information table is not in the
// list and keeps its own name.
std::wstring report_sqlTableName(const wchar_t* name)
{
    if (gStaging.active && name)
        for (const std::wstring& table : gStaging.tables)
            if (table == name)
                return sqlNameOf(stagedName(table).c_str());
    return sqlNameOf(name);
}

// Formats into a string of whatever length is needed; an empty result means failure. Wide
// arguments use %ls, as the meaning of %s in wide formats differs between platforms.
std::wstring report_format(const wchar_t* format, ...)
{
    std::vector<wchar_t> out(512);
    for (;;)
    {
        va_list args;
        // Started anew on each pass, because vswprintf uses up the argument list.
        va_start(args, format);
        // Unlike the narrow vsnprintf, it returns only a negative number when the buffer is short,
        // not the length needed. So the size is doubled from 512 up to 2^24, 16 tries in all.
        const int n = std::vswprintf(out.data(), out.size(), format, args);
        va_end(args);
        if (n >= 0)
            return std::wstring(out.data(), size_t(n));
        if (out.size() >= (size_t(1) << 24))   // a bad format, not a short buffer
            return std::wstring();
        out.resize(out.size() * 2);
    }
}
