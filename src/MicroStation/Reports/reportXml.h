/* Native XML report files and the report index: the per-kind report documents a run
   fills, writing them out, their column template, the counts of an information file,
   and the index of stored reports (Reports_Table) as a database table or an XML file.
   Statuses: 0 success, QX_ERROR failure unless said otherwise. Operations that
   branch on gSettings.dialog.report.iType fail for a mode other than 0 (database) and 1
   (native XML). */
#pragma once
#include <cwchar>
#include "mdlListModel.h"
#include "mdlSql.h"
#include "mdlXMLDom.h"

/* Opens the cache slot of a table kind for a run: a new document; over an existing file
   of the table, with overwrite the document starts empty and the file stays until the
   document is saved over it (an earlier run's report is whole until then),
   without it the file's root and first AllRows are kept (an AllRows is made when there is
   none, attached by the first row). An empty document gets the ECSchema root and a new
   AllRows. QX_ERROR for a null name or an unknown kind; the path builder's or the host's
   failure passes through. */
int reportXml_initDomRefAndRootNode(int kind, wchar_t* tableName, bool overwrite);
/* A native run's files put in place together. Begin: finishes a commit an interrupted run
   of the report left (its journal "<information file>.commit" lists the files) or removes
   the files it staged, then stages every save of a report file (its documents, its
   information file, the index) as "<file>.new", which the run's own reads see. Commit:
   writes the journal, puts each earlier file aside and the new one in place, then removes
   the journal and what was put aside; QX_ERROR with an ERROR naming the file when that
   fails, the earlier files back in place. Abandon: removes the staged files. The index's
   lock, taken by the run's change of the index, is held until its commit or abandon. */
void reportXml_beginStaging(const wchar_t* report);
int  reportXml_commitStaging();
void reportXml_abandonStaging();
/* While a run stages its files: the report file of a table the run does not fill goes at
   the commit, with the others put in place (the journal lists it too). QX_ERROR when no
   run stages or the path cannot be built. */
int  reportXml_removeAtCommit(const wchar_t* tableName);
/* The addresses of a kind's document, root and AllRows handles. QX_ERROR for an unknown
   kind or a null out-argument. */
int reportXml_getDomRefAndRootNode(int kind, CXmlDom*** dom, CXmlNode*** root, CXmlNode*** allRows);
/* Frees a kind's three handles and clears them. QX_ERROR for an unknown kind. */
int reportXMl_destroyDomRefAndRootNode(int kind);
/* Writes the document to the table's report file (the temporary report folder with the
   flag), UTF-8, beside the old and renamed over it. QX_ERROR for a null argument; the
   path builder's failure passes through; else the save's status. */
int reportXml_exportFile(const wchar_t* tableName, CXmlDom* dom, bool toTemporaryFolder);
/* The column template of a report file: one column per ColumnNames child (its name, its
   ColumnType as the type, else 0); arrays from qxXMLTools_allocateSQLDataT, freed with
   qxXMLTools_freeSQLDataT. No ColumnNames: 0 columns, success. QX_ERROR for a null
   argument or a file that is missing or does not load. */
int reportXml_buildTemplateSqlDataFromColumnNames(MS_sqlda* sqlda, const wchar_t* path);

/* The rows of a native report file, one at a time through its column template: the
   elements of its first AllRows (an element without a column of the template is passed
   over; a column a row lacks is null in it). Everything is freed with the record. */
struct ReportXmlRows
{
    XmlDomRef      dom = nullptr;
    XmlNodeListRef rows = nullptr;
    XmlNodeRef     current = nullptr;
    MS_sqlda       templ{};
    MS_sqlda       row{};

    ReportXmlRows() = default;
    ReportXmlRows(const ReportXmlRows&) = delete;
    ReportXmlRows& operator=(const ReportXmlRows&) = delete;
    ~ReportXmlRows();
    /* The next row (valid until the next call), or null after the last. */
    const MS_sqlda* next();
    void            freeRow();
};
/* Reads the template of the file and positions on its first row; false when the file is
   missing or does not load (the template may still have been read). */
bool reportXml_openRows(ReportXmlRows* rows, const wchar_t* path);
/* Sets Num_Errors and Num_Passed of the first row of the report's information file whose
   User_Name and Action_Date are the given ones (with reportNumber above 0: whose
   Report_Number is that number, which tells apart two runs of one second), and saves
   the file. No match or no
   AllRows: unchanged, success. QX_ERROR for a null name or date, or a missing file. */
int reportXml_updateInfo(const wchar_t* reportName, int numErrors, int numPassed, const wchar_t* actionDate,
                         const wchar_t* userName, long reportNumber = 0);

/* The report index. Each change of the native index file holds its lock file. */
/* Adds an entry. Native: the number given, or for one below 1 the next free number. */
int reportsTable_addEntry(wchar_t* reportName, wchar_t* userName, wchar_t* actionDate, int reportNumber);
/* Sets user and date of the entry with the name and number; none: unchanged, success. */
int reportsTable_updateEntry(wchar_t* reportName, wchar_t* userName, wchar_t* actionDate, int reportNumber);
/* The number of the first entry of the name; QX_ERROR when there is none or no index. */
int reportsTable_getReportNumber(long* reportNumber, wchar_t* reportName);
/* The highest number in the index plus one (1 for an empty index), raised while an
   information table or file of that number exists, or -1 when there is no index or it
   cannot be read. skipExistingTables is kept for callers; the raise always applies. */
long reportsTable_getNextReportNumber(bool skipExistingTables);
/* Removes the first entry of the name (the report's own tables and files stay). */
int reportTables_deleteEntry(wchar_t* reportName);
/* Database: attaches the named report database when it is not the active one (falling
   back, with a message, to the login's feature-table database), drops and creates
   Reports_Table; both modes then add the model's rows (name, user, date, number from the
   info field), stopping at the first failed addition. The attach's or creation's status. */
int reportsTable_createReportsTable(ListModel* names, wchar_t* database);
/* A new list of reports (reportNames.h) filled from the index, in *names. Native: the
   rows with a name, a date and a number of 0 or more; a missing or unreadable file gives
   QX_ERROR with the empty list. Database: attaches as above; QX_ERROR without
   Reports_Table. */
int reportsTable_getReportsTable(ListModel** names, wchar_t* database);
/* A new list of reports rebuilt from the information tables whose names begin with the
   prefix (case ignored): per table its last row's user and date, the number -1. Native:
   an empty list. Null for a missing database name or prefix, or a failed attach. */
ListModel* reportTables_getFromInfoFiles(wchar_t* database, wchar_t* prefix);

/* Saves a document as UTF-8 beside the file and renames it over the file, so a failed save
   leaves the old file whole. 0, or the failure. */
int reportXml_saveDocument(XmlDomRef dom, const wchar_t* path);
