/* The report commands: thin entries into the report run, job files, exports, the
   design-file list, report names and the report index. */
#include <cstring>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "reportCmd.h"
#include "certify.h"
#include "conformDisplay.h"
#include "conformOptions.h"
#include "dialog.h"
#include "dialogClose.h"
#include "errorMsg.h"
#include "ftm.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlState.h"
#include "mdlStringList.h"
#include "mdlTcb.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBTable.h"
#include "qxDBUtils.h"
#include "qxDgnFile.h"
#include "qxListBox.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "featureSymbText.h"
#include "repFile.h"
#include "reportDialog.h"
#include "reportExport.h"
#include "reportFile.h"
#include "reportNames.h"
#include "reportRun.h"
#include "reportTables.h"
#include "reportXml.h"
#include "server.h"
#include "toolsDrawingScale.h"
#include "users.h"
#include "watermarkRead.h"
#include "winCrt.h"

#define REPORTCMD_CMD_EXPLORER 0x030F070000000000ULL
#define REPORTCMD_FILTER       L"*.dgn;*.dwg;*.dxf;*.cel"
#define REPORTCMD_NONE_SELECTED TEXT("No design files selected.")
#define REPORTCMD_LEVEL_CHARS  511   /* a row's level text after the level chooser: what a job file keeps */

namespace {

/* ---- small helpers ---- */

typedef std::basic_string<TChar> TString;

// Converts through a buffer of four elements per wide character plus one, so 10 characters get 41
// elements. The buffer starts zeroed and the conversion is given one element less than it holds,
// which keeps the last one as the terminator.
TString reportCmdT(const std::wstring& wide)
{
    std::vector<TChar> text(4 * wide.size() + 1);
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.data();
}

// Null text gives an empty string, so callers can pass an unset configuration value straight in.
// One wide element is allotted per TChar, and the zeroed extra element ends the text.
std::wstring reportCmdWideT(const TChar* text)
{
    if (!text)
        return L"";
    std::vector<WChar> wide(qxTChar_strlen(text) + 1);
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    return wide.data();
}

// Settings fields have a fixed size and need not end in a zero. The length is therefore taken with
// strnlen, which stops at the field's size, and the wide buffer has one element more for the
// terminator.
std::wstring reportCmdWideField(const char* field, size_t size)
{
    std::vector<WChar> wide(size + 1, 0);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), field, strnlen(field, size));
    return wide.data();
}

bool reportCmdEmpty(const MSWChar* text) { return !text || !*text; }

// Both settings must agree before a question is put to the user; report deletion goes ahead
// unasked when this is false.
bool reportCmdGraphical() { return gSettings.graphicsMode && !gSettings.iNonGraphical; }

void reportCmdNoneSelected() { errorMsg_logMessage(REPORTCMD_NONE_SELECTED, MSGBOX_OK_97, MSGBOX_ICON_INFORMATION, true); }

/* The open Report dialog's items; each null when missing. */
struct ReportItems
{
    MSDialog*   dialog = nullptr;
    RawItemHdr* listBox = nullptr;
    StringList* list = nullptr;
    ReportItems()
    {
        // A failed lookup may have filled some of the pointers, so all three are cleared again.
        // Callers can then test just the pointer they use.
        if (reportDialog_getItems(&dialog, &listBox, &list) != QX_SUCCESS)
        {
            dialog = nullptr;
            listBox = nullptr;
            list = nullptr;
        }
    }
};

// A row is a run of REPORTFILE_MEMBERS_PER_ROW consecutive list members, and its information
// fields are read from the first of them. The multiplication is done in long. A field that cannot
// be read gives -1.
Int64 rowField(StringListP list, int row, int which)
{
    Int64 value = 0;
    if (mdlStringList_getInfoFieldInt64(&value, list, long(row) * REPORTFILE_MEMBERS_PER_ROW, which) != SUCCESS)
        return -1;
    return value;
}

bool rowIsDesign(StringListP list, int row) { return rowField(list, row, REPORTFILE_FIELD_KIND) == REPORTFILE_ROW_DESIGN; }

// Returns a copy of the text, not the list's pointer, so the name stays usable after rows are
// removed or inserted. A row without a name gives an empty string.
std::wstring rowName(StringListP list, int row)
{
    const MSWChar* name = nullptr;
    reportFile_getRow(list, row, &name, nullptr, nullptr, nullptr, nullptr);
    return name ? name : L"";
}

/* the rows with a selected cell, in order */
std::vector<int> selectedRows(RawItemHdr* listBox, StringListP list)
{
    // The rows come out in ascending order, each once even if both of its cells are selected. The
    // callers that change the list rely on this order when they work through the result backwards.
    // A missing list box or list counts as nothing selected.
    std::vector<int> rows;
    if (!listBox || !list)
        return rows;
    const int count = reportFile_numRows(list);
    for (int row = 0; row < count; ++row)
        if (mdlDialog_listBoxCellIsSelected(listBox, row, 0) || mdlDialog_listBoxCellIsSelected(listBox, row, 1))
            rows.push_back(row);
    return rows;
}

void deleteRow(StringListP list, int row)
{
    // Takes out the whole run of members, never a part of it, because every row position is
    // computed as a multiple of the run length. The rows below move up by one, so several rows
    // must be deleted from the highest number down.
    mdlStringList_deleteMember(list, long(row) * REPORTFILE_MEMBERS_PER_ROW, REPORTFILE_MEMBERS_PER_ROW);
}

/* the list box shows the list again from its first row, nothing selected */
void refreshListBox(RawItemHdr* listBox, StringListP list)
{
    if (!listBox)
        return;
    qxListBox_selectNone(listBox);
    // The list is handed over only when the box shows a different one; in either case the redraw
    // below makes it take up the changed number of rows.
    if (mdlDialog_listBoxGetStrListP(listBox) != list)
        mdlDialog_listBoxSetStrListP(listBox, list, REPORTFILE_MEMBERS_PER_ROW);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
}

void showMissingRefs(const std::wstring& missing)
{
    if (missing.empty())
        return;
    const std::wstring text = L"WARNING: The following reference files could not be found:\n\n" + missing;
    // The heading counts towards the limit. It is 60 characters long, so up to 140 characters of
    // file names use the first message box and 141 or more use the second.
    errorMsg_logMessage(reportCmdT(text).c_str(), text.size() <= 200 ? MSGBOX_OK_119 : MSGBOX_OK_120,
                        MSGBOX_ICON_WARNING, true);
}

/* Holds back the host's prompts and sets the report's file-walk flag while it lives, unless
   prompts were held back already; both restored afterwards. */
struct FileWalkScope
{
    // Argument 2 asks whether prompts are already held back, 1 holds them back and 0 releases
    // them. The member is true when this scope is the one that does the blocking, and only then
    // does the destructor undo anything.
    bool blockedHere = !report_blockMSPrompts(2);
    // Member initialisers run before the constructor body, so this saves the flag as it was before
    // the scope sets it.
    bool walking = gSettings.dialog.report.bGenerating;
    explicit FileWalkScope(bool setWalking = true)
    {
        if (!blockedHere)
            return;
        report_blockMSPrompts(1);
        if (setWalking)
            gSettings.dialog.report.bGenerating = true;
    }
    ~FileWalkScope()
    {
        // A scope nested in another one leaves prompts and flag alone, so the outer scope's
        // protection lasts until the outer one ends.
        if (!blockedHere)
            return;
        report_blockMSPrompts(0);
        gSettings.dialog.report.bGenerating = walking;
    }
};

/* The design file and model active when a command started, opened again at its end. */
struct ActiveModelKeeper
{
    wchar_t file[MAXFILELENGTH] = L"";
    wchar_t model[QXDGNFILE_MODELNAME_SIZE] = L"";
    ActiveModelKeeper()
    {
        DgnModelRefP active = qxDgnFile_getActiveModel();
        wchar_t      name[QXDGNFILE_FILENAME_SIZE];
        // With no active model or no file name, file stays empty and reopen does nothing. If just
        // the model name cannot be read, model is emptied and reopen passes null for it. The local
        // name buffer is filled only because the call returns both names.
        if (!active || qxDgnFile_getActiveDgnName(file, true) != QX_SUCCESS)
            file[0] = 0;
        else if (qxDgnFile_getFileNameAndModelName(name, model, active) != QX_SUCCESS)
            model[0] = 0;
    }
    void reopen() const
    {
        // Nothing is opened when the remembered file and model are still active, which spares a
        // needless reload.
        if (file[0] && !qxDgnFile_isActive(file, model[0] ? model : nullptr))
            qxDgnFile_openDesignAndModel(file, model[0] ? model : nullptr);
    }
};

/* the design-file row of the display name (case ignored), -1 when none */
int designRowOf(StringListP list, const MSWChar* displayName)
{
    // Reference rows are passed over even if they carry the same name, and the first matching
    // design-file row wins.
    const int count = reportFile_numRows(list);
    for (int row = 0; row < count; ++row)
        if (rowIsDesign(list, row) && _wcsicmp(rowName(list, row).c_str(), displayName) == 0)
            return row;
    return -1;
}

void toggleSwitch(Int32& value)
{
    // Any non-zero value becomes 0 and 0 becomes 1, so a stored 3 goes to 0 and then to 1. All the
    // prompt commands at the end go through here, and the dialog is updated after each change.
    value = value ? 0 : 1;
    reportDialog_update();
}

void silentArgumentTrim(std::wstring& text)
{
    // For "  SILENT " the first kept character is at 2 and the last at 7, giving a length of 7 - 2
    // + 1 = 6. Text made up of blanks and tabs alone has no such position and is tested for
    // separately, before substr could be given npos.
    const size_t from = text.find_first_not_of(L" \t"), to = text.find_last_not_of(L" \t");
    text = from == std::wstring::npos ? std::wstring() : text.substr(from, to - from + 1);
}

/* ---- deleting a report ---- */

const int kReportKinds[] = {REPORT_TABLE_Info,           REPORT_TABLE_Design,       REPORT_TABLE_AllErrors,
                            REPORT_TABLE_ErrorSummary,   REPORT_TABLE_FeatureSummary, REPORT_TABLE_Watermarks,
                            REPORT_TABLE_SearchReplace,  REPORT_TABLE_MatchList,    REPORT_TABLE_MatchSummary};

std::wstring quotedTable(const std::wstring& internalName, int kind)
{
    // An empty result means that no table name could be built for this kind, and callers must test
    // for it before using the name. Otherwise the result serves both inside SQL text and as the
    // argument for finding and dropping the table.
    wchar_t name[REPORT_TABLE_NAME_SIZE];
    if (report_getReportName(name, internalName.c_str(), kind) != QX_SUCCESS)
        return L"";
    return report_sqlTableName(name);
}

/* The owner of the report: the information table's first row's user. QX_ERROR (logged) when
   the query fails or gives no row. */
int readReportOwner(const std::wstring& infoTable, std::wstring& owner)
{
    const std::wstring sql = report_format(L"SELECT * FROM %ls WHERE %ls = 1", infoTable.c_str(), L"Report_Number");
    UInt16 cursor = 0;
    int    status = qxDB_openCursorWithID(&cursor, sql.c_str());
    if (status == QX_SUCCESS)
    {
        MS_sqldaW row{};
        if (qxDB_fetchRowByID(&row, cursor) == QX_SUCCESS)
        {
            // The user column is looked up under two names, the second only if the first is not in
            // the row. With neither present the owner is empty and the call still succeeds; the
            // deletion then goes on only for an administrator or a user whose own name is empty.
            const WChar* user = qxDBUtils_getSqlColumnDataP(&row, L"User_Name");
            if (!user)
                user = qxDBUtils_getSqlColumnDataP(&row, L"User");
            owner = user ? user : L"";
        }
        else
            status = QX_ERROR;
        // Reached whether or not a row was fetched, so the descriptor and the cursor are released
        // on each path that opened the cursor.
        qxDB_freeSQLDADescriptor(&row);
        qxDB_closeCursorByID(cursor);
    }
    // A query that could not be opened and a query without a row both end here, so the caller
    // needs no message of its own.
    if (status != QX_SUCCESS)
        errorMsg_logDBError(report_format(L"ERROR: Sql query failed:\n\n '%ls'", sql.c_str()).c_str(), status);
    return status;
}

/* the report database of the dialog's store, attached when another one is active */
int attachReportingStore()
{
    const std::wstring store =
        reportCmdWideField(gSettings.dialog.report.cDatabaseNameA, sizeof gSettings.dialog.report.cDatabaseNameA);
    // With no store named, or the named one already active, nothing is attached and the result
    // just tells whether there is a connection at all.
    if (store.empty() || qxDB_isDBActive(store.c_str()))
        return qxDB_isConnected() ? QX_SUCCESS : QX_ERROR;
    return qxDB_attachDatabase(store.c_str(), reportCmdWideT(gSettings.config.cReportFileDsnDirP).c_str());
}

/* the index entry goes, the default report name becomes the user's and the names are rebuilt */
int forgetReport(const std::wstring& userName, MSDialog* dialog)
{
    // The deletion call is given a writable, zero-terminated copy, since c_str() yields constant
    // text.
    std::vector<wchar_t> name(userName.begin(), userName.end());
    name.push_back(0);
    // The status is kept for the return value, but the name is reset and the dialog refreshed even
    // when the entry could not be deleted.
    const int status = reportTables_deleteEntry(name.data());
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    char                        fresh[128] = "";
    reportNames_getDefaultReportName(fresh, gSettings.config.cReportNamingA, 127);
    // The whole field is cleared first because the new name is copied without its terminator; the
    // zeros left behind it end the text and wipe out the rest of a longer old name. The internal
    // names are built afterwards, from the new user name.
    std::memset(report.cUserReportNameA, 0, sizeof report.cUserReportNameA);
    std::memcpy(report.cUserReportNameA, fresh, std::strlen(fresh));
    reportNames_buildReportNames(dialog);
    if (dialog)
        mdlDialog_itemsSynch(dialog);
    return status;
}

} // namespace

/* ==== the Report dialog, the run, certification and deletion ============================ */

bool reportCmd_isSilent(const MSWChar* argument)
{
    if (reportCmdEmpty(argument))
        return false;
    std::wstring text = argument;
    // The argument must consist of the one word: " silent " is accepted, while "SILENT now" is
    // not. Case does not matter.
    silentArgumentTrim(text);
    return _wcsicmp(text.c_str(), L"SILENT") == 0;
}

// Prepares the session and shows the Report dialog. The steps run from login through the rights
// check to the feature tables, and each of these can end the command before a window is opened.
// The argument is not used.
void cmd_quillmarsh_report(const MSWChar*)
{
    // The connect dialog is opened only when nobody is logged in. If it fails, the command ends
    // before any setting has been touched.
    if (!loginDialog_loggedIn() && server_openConnectDialog() != QX_SUCCESS)
        return;
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    conform_stop(false);
    report.iCertify = 0;
    DICTIONARY_SETTINGS_FEATURE_FIND& find = gSettings.dialog.feature.find;
    find.iCurrentFeatureCount = 0;
    find.iTotalFeatureCount = 0;
    std::memset(find.cFeatureNameA, 0, sizeof find.cFeatureNameA);
    // Rights are read after the login step, because the connect dialog may only just have set the
    // current user. The certify switch and the current feature have been reset by then, also for a
    // user who is refused here.
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_Report))
    {
        errorMsg_noPrivilege(TEXT("Create Reports"));
        return;
    }
    dialog_closeAllWindows(true, false);
    if (ftm_checkFeatureTable(L"Feature Table Manager: Report Tables", false, true, true, false, 0, 0, true, false) !=
        QX_SUCCESS)
        return;

    std::memset(report.cWindowTitleA, 0, sizeof report.cWindowTitleA);
    std::strcpy(report.cWindowTitleA, "Design Files: Report");
    reportDialog_initialise(false);   // the loaded-tables display text
    reportOpts_setWatermarkSettings(nullptr);
    MSDialog* dialog = mdlDialog_find(REPORTCMD_DIALOGID_Report, nullptr);
    // A dialog that is already open is used again, so there are never two; in both cases it is
    // sized, brought to the front and updated below.
    if (!dialog)
        dialog = mdlDialog_open(0, REPORTCMD_DIALOGID_Report);
    if (dialog)
    {
        // The remembered size is applied only when both measures are positive, which leaves the
        // dialog's own size in place until one has been stored.
        if (report.iLastDialogWidth > 0 && report.iLastDialogHeight > 0)
        {
            BSIRect extent{};
            mdlWindow_extentGet(&extent, dialog);
            // The corner is the last point inside the window, hence the -1: an origin of 100 and a
            // width of 640 give a corner of 739.
            extent.corner = {extent.origin.x + report.iLastDialogWidth - 1,
                             extent.origin.y + report.iLastDialogHeight - 1};
            mdlWindow_extentSet(dialog, &extent);
        }
        mdlWindow_toFront(dialog);
        reportDialog_update();
        if (DialogItem* pages = mdlDialog_itemGetByTypeAndId(dialog, RTYPE_TabPageList, REPORTCMD_TABPAGESID, 0))
        {
            MSValueDescr value{};
            value.formatType = FMT_LONG;
            // The page to show is taken from the batch process settings, not from the report's, so
            // that setting decides which tab comes up here.
            value.value.lVal = gSettings.dialog.batchProcess.iLastTabPage;
            mdlDialog_itemSetValue(nullptr, FMT_LONG, &value, nullptr, dialog, pages->itemIndex);
            mdlDialog_itemDrawEx(dialog, pages->itemIndex, 0);
        }
    }
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    // The scale check is made only if no drawing scale could be obtained for the active model.
    if (toolsDrawingScale_get(&scale.ActiveScale, scale.MultiScales, gSettings.config.cBorderSheetsP, false,
                              mdlModelRef_getActive()) != QX_SUCCESS)
        toolsDrawingScale_checkForScalePrompt();
    mdlState_startDefaultCommand();
}

void cmd_quillmarsh_report_generate(const MSWChar* unparsed)
{
    report_generate(reportCmd_isSilent(unparsed) ? 1 : 0);
}

void cmd_quillmarsh_report_certify(const MSWChar* unparsed)
{
    certify_cmd(reportCmd_isSilent(unparsed));
}

// Deletes the report whose name is in the settings: rights, name, type, store, information table,
// owner and the user's consent are checked in that order, and no table is dropped until all have
// passed. The result of a completed deletion is that of removing the index entry.
int reportCmd_deleteReport()
{
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_Report))
    {
        errorMsg_noPrivilege(TEXT("Delete Reports"));
        return QX_ERROR;
    }
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    const std::wstring userName = reportCmdWideField(report.cUserReportNameA, sizeof report.cUserReportNameA);
    if (userName.empty())
    {
        errorMsg_logMessage(TEXT("ERROR: No Report has been chosen to delete."), MSGBOX_OK_97, MSGBOX_ICON_WARNING,
                            true);
        return QX_ERROR;
    }
    // native report files are not deleted here
    if (report.iType != 0)
        return QX_ERROR;
    int status = attachReportingStore();
    if (status != QX_SUCCESS)
    {
        errorMsg_logMessageV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, true, TEXT("ERROR: Couldn't find report '%ls'."),
                             userName.c_str());
        return status;
    }
    MSDialog*          dialog = mdlDialog_find(REPORTCMD_DIALOGID_Report, nullptr);
    // The user name serves for messages and the index entry, the internal name for building table
    // names. Both are copied before forgetReport changes the settings they come from.
    const std::wstring internalName = reportCmdWideField(report.cReportNameA, sizeof report.cReportNameA);
    const std::wstring infoTable = quotedTable(internalName, REPORT_TABLE_Info);
    // Without its information table the report counts as gone. The user is told so, yet the index
    // entry is still removed and the names are reset, so an entry left behind by vanished tables
    // can be cleared this way.
    if (internalName.empty() || infoTable.empty() || !qxDB_findTable(infoTable.c_str()))
    {
        errorMsg_logMessageV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, true, TEXT("ERROR: Couldn't find report '%ls'."),
                             userName.c_str());
        return forgetReport(userName, dialog);
    }

    std::wstring owner;
    if (readReportOwner(infoTable, owner) != QX_SUCCESS)
        return QX_ERROR;
    const UserProfile& user = gSettings.currentUser;
    /* the run stored the owner by this name (the login when there is no full name) */
    const std::wstring me = report_currentUserName();
    // An administrator may delete any report; others only one whose stored owner equals their own
    // name, case ignored. The comparison must use the same name that the run stores, or users
    // could not delete their own reports.
    if (!(user.iRights & USERS_RIGHT_Administrator) && _wcsicmp(owner.c_str(), me.c_str()) != 0)
    {
        errorMsg_logMessageV(MSGBOX_OK_119, MSGBOX_ICON_WARNING, true,
                             TEXT("Error: this report belongs to user: '%ls'.\n\nYou need administrative privilegs ")
                             TEXT("to delete reports that were not created by you."),
                             owner.c_str());
        return QX_ERROR;
    }
    // In a session without graphics there is nobody to answer, so the first condition fails, the
    // question is skipped and the deletion proceeds.
    if (reportCmdGraphical() &&
        errorMsg_logMessageV(MSGBOX_YESNO_121, MSGBOX_ICON_QUESTION, true,
                             TEXT("This will delete all tables for the report named '%ls'.\n\nDo you wish to ")
                             TEXT("continue?"),
                             userName.c_str()) != ACTIONBUTTON_YES)
        return QX_ERROR;
    for (int kind : kReportKinds)
    {
        const std::wstring table = quotedTable(internalName, kind);
        WChar              error[512] = L"";
        // Not every report has all these tables, so a missing kind is passed over. The outcome of
        // a drop is not examined, and the remaining kinds are tried in any case.
        if (!table.empty() && qxDB_findTable(table.c_str()))
            qxDB_dropTable(table.c_str(), error);
    }
    return forgetReport(userName, dialog);
}

void cmd_quillmarsh_report_delete(const MSWChar*)
{
    reportCmd_deleteReport();
}

/* ==== the File menu ====================================================================== */

void cmd_quillmarsh_report_file_open(const MSWChar* unparsed)
{
    repFile_readReportJobFile(unparsed);
}

// A given display name takes precedence over the selection, and list box and list may then be
// null, which is how the level command calls this. Without a name the first selected row is opened
// and further selected rows are ignored.
int reportCmd_openSelected(RawItemHdr* listBox, StringListP list, const MSWChar* displayName)
{
    std::wstring name = reportCmdEmpty(displayName) ? L"" : displayName;
    if (name.empty())
    {
        const std::vector<int> rows = selectedRows(listBox, list);
        if (!rows.empty())
            name = rowName(list, rows.front());
    }
    if (name.empty())
        return QX_ERROR;
    wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
    qxDgnFile_splitFileNameModelName(name.c_str(), file, model);
    // A display name without a model part leaves model empty, and null is passed in place of an
    // empty name.
    return qxDgnFile_openDesignAndModel(file, model[0] ? model : nullptr);
}

void cmd_quillmarsh_report_file_openselecteddgn(const MSWChar* unparsed)
{
    ReportItems items;
    reportCmd_openSelected(items.listBox, items.list, unparsed);
}

void cmd_quillmarsh_report_file_saveas(const MSWChar* unparsed)
{
    repFile_saveReportJobFileAs(unparsed);
}

// Renews the references of one named design file or of the selected ones. The work is done on a
// copy of the list, which replaces the report's list at the end, so the early returns leave the
// old list as it was.
int reportCmd_findRefs(StringListP list, RawItemHdr* listBox, const MSWChar* displayName)
{
    if (!list)
    {
        reportCmdNoneSelected();
        return QX_ERROR;
    }
    // Prompts are held back for the whole search, but the false argument leaves the file-walk flag
    // as it is.
    FileWalkScope      prompts(false);
    const bool         named = !reportCmdEmpty(displayName);
    std::vector<int>   rows;
    if (named)
    {
        const int row = designRowOf(list, displayName);
        if (row < 0)
        {
            reportCmdNoneSelected();
            return QX_ERROR;
        }
        rows.push_back(row);
    }
    else
        for (int row : selectedRows(listBox, list))
            if (rowIsDesign(list, row))
                rows.push_back(row);
    if (rows.empty())
    {
        reportCmdNoneSelected();
        return QX_ERROR;
    }

    // The active model is remembered only when working from a selection. It must be captured
    // before the search, and the pointer allows the keeper to be created on that condition.
    std::unique_ptr<ActiveModelKeeper> keeper;
    if (!named)
        keeper = std::make_unique<ActiveModelKeeper>();
    StringListP  copy = mdlStringList_copy(list);
    std::wstring ignored = reportCmdWideT(gSettings.config.cReportIgnoredRefFilesP), missing;
    // from the last row up: rows found for one file do not move the rows above it
    for (auto at = rows.rbegin(); at != rows.rend(); ++at)
    {
        const std::wstring name = rowName(copy, *at);
        // The old references go first, so that those found again are not listed twice. With rows 0
        // and 3 selected, row 3 is done first; whatever is added or removed beneath it leaves row
        // 0 where it was. The name was copied beforehand and is not affected.
        reportFile_removeRefsByMasterRow(copy, *at);
        int found = 0;
        reportFile_getRefsByDisplayName(copy, name.c_str(), *at, gSettings.config.iReportRefsNestLevel, &found,
                                        ignored.c_str(), &missing);
    }
    if (keeper)
        keeper->reopen();
    showMissingRefs(missing);
    // Run once after all files are done, because removing and inserting rows has changed the
    // list's layout.
    reportFile_fixStringListRows(copy);
    // the list box lets go of the old list before the report's list is replaced
    if (listBox)
        mdlDialog_listBoxSetStrListP(listBox, copy, REPORTFILE_MEMBERS_PER_ROW);
    reportFile_setList(copy);
    refreshListBox(listBox, copy);
    return QX_SUCCESS;
}

void cmd_quillmarsh_report_file_findrefs(const MSWChar* unparsed)
{
    ReportItems items;
    // With the dialog closed the report's own list is used, so a named file can still be handled;
    // there is just no selection to work from.
    StringListP list = items.list ? items.list : reportFile_getList();
    if (reportCmd_findRefs(list, items.listBox, unparsed) == QX_SUCCESS)
        reportDialog_update();
}

int reportCmd_explore(RawItemHdr* listBox, StringListP list, const MSWChar* path)
{
    std::wstring target = reportCmdEmpty(path) ? L"" : path;
    // A given path is passed on unchecked and unchanged; the search below serves only the call
    // without one.
    if (target.empty())
    {
        wchar_t activeFile[MAXFILELENGTH] = L"";
        qxDgnFile_getActiveDgnName(activeFile, true);
        MSWChar device[MAXFILELENGTH] = L"", folder[MAXFILELENGTH] = L"", activeFolder[MAXFILELENGTH] = L"";
        mdlFile_parseName(activeFile, device, folder, nullptr, nullptr);
        mdlFile_buildName(activeFolder, device, folder, nullptr, nullptr);

        const std::vector<int> rows = selectedRows(listBox, list);
        if (!rows.empty())
        {
            wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
            qxDgnFile_splitFileNameModelName(rowName(list, rows.front()).c_str(), file, model);
            MSWChar name[MAXFILELENGTH] = L"", extension[MAXFILELENGTH] = L"", beside[MAXFILELENGTH] = L"";
            mdlFile_parseName(file, nullptr, nullptr, name, extension);
            // Joins the selected file's name and extension to the folder of the active file, as
            // the last place to look.
            mdlFile_buildName(beside, device, folder, name, extension);
            UInt32  attributes = 0;
            WString found;
            // Three places are tried in order: the path as the row gives it, the search path
            // MS_RFDIR, and the active file's folder. The first that exists wins, so a row's full
            // path is preferred to a file of the same name elsewhere.
            if (file[0] && mdlFile_getFileAttributes(file, &attributes) == SUCCESS)
                target = file;
            else if (file[0] && mdlFile_find(&found, file, L"MS_RFDIR", nullptr) == SUCCESS)
                target = found;
            else if (name[0] && activeFile[0] && mdlFile_getFileAttributes(beside, &attributes) == SUCCESS)
                target = beside;
        }
        // Covers both an empty selection and a selected file found nowhere: the active file's
        // folder is shown instead. The target can remain empty only if that folder is unknown too.
        if (target.empty())
            target = activeFolder;
    }
    if (target.empty())
        return QX_ERROR;
    // the explorer command picks the folder or the selecting form and quotes the path itself
    mdlDialog_cmdNumberQueue(true, REPORTCMD_CMD_EXPLORER, target.c_str(), nullptr);
    return QX_SUCCESS;
}

void cmd_quillmarsh_report_file_explore(const MSWChar* unparsed)
{
    ReportItems items;
    reportCmd_explore(items.listBox, items.list, unparsed);
}

void cmd_quillmarsh_report_file_exporttoxls(const MSWChar* unparsed)
{
    reportFile_exportToXLS(unparsed);
}

void cmd_quillmarsh_report_file_addactivemodel(const MSWChar*)
{
    // Replaces the list only while it is locked to the active file; otherwise the command does
    // nothing, which protects a list the user has chosen.
    if (gSettings.dialog.report.biLockActiveFile)
        report_replaceWithModel(mdlModelRef_getActive());
}

void cmd_quillmarsh_report_file_selectdgns(const MSWChar*)
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    // The lock is released before the file chooser opens, and stays released if the user cancels.
    report.biLockActiveFile = false;
    wchar_t activeFile[MAXFILELENGTH] = L"";
    qxDgnFile_getActiveDgnName(activeFile, true);
    MSWChar device[MAXFILELENGTH] = L"", folder[MAXFILELENGTH] = L"", startFolder[MAXFILELENGTH] = L"";
    mdlFile_parseName(activeFile, device, folder, nullptr, nullptr);
    mdlFile_buildName(startFolder, device, folder, nullptr, nullptr);
    StringList* files = nullptr;
    if (mdlDialog_fileListOpen(&files, 0, L"Design Files to Process", L"Current List", REPORTCMD_FILTER,
                               startFolder) != ACTIONBUTTON_OK ||
        !files)
    {
        // The chooser may return a list without the user having confirmed it, and that list must
        // be destroyed here as well.
        if (files)
            mdlStringList_destroy(files);
        return;
    }

    ReportItems items;
    StringListP list = items.list ? items.list : reportFile_createList();
    if (!list)
    {
        mdlStringList_destroy(files);
        return;
    }
    // The chosen files replace the previous rows instead of being added to them. This happens only
    // after a confirmed choice, so cancelling keeps the old rows.
    mdlStringList_deleteMember(list, 0, mdlStringList_size(list));
    const long count = mdlStringList_size(files);
    // many files, or an override of the brands: the shell's per-file work waits for the end
    const bool walk = count > 2 || (gSettings.config.bBrandingOverride && report.biBrandingOverride);
    {
        FileWalkScope prompts(walk);
        const std::wstring ignored = reportCmdWideT(gSettings.config.cReportIgnoredRefFilesP);
        std::wstring       missing;
        for (long i = 0; i < count; ++i)
        {
            MSWChar* path = nullptr;
            // An entry that cannot be read or is empty is skipped, and the others are still added.
            if (mdlStringList_getMember(&path, nullptr, files, i) != SUCCESS || reportCmdEmpty(path))
                continue;
            int row = -1;
            // The text of missing references grows from file to file, so the user gets one warning
            // after the loop, not one per file.
            reportFile_insertDgnFile(list, path, nullptr, nullptr, report.iAddAllModels,
                                     gSettings.config.bReportAutoGetRefs != 0, &row, ignored.c_str(), &missing);
        }
        showMissingRefs(missing);
    }
    // The paths in the loop are taken from this list, so it may be destroyed only once the last
    // file has been inserted.
    mdlStringList_destroy(files);
    reportFile_fixStringListRows(list);
    refreshListBox(items.listBox, list);
    reportDialog_update();
}

void cmd_quillmarsh_report_file_sqlqueries(const MSWChar*)
{
    if (MSDialog* open = mdlDialog_find(REPORTCMD_DIALOGID_SqlQueries, nullptr))
        mdlWindow_toFront(open);
    else
        mdlDialog_open(0, REPORTCMD_DIALOGID_SqlQueries);
}

/* ==== the Edit menu ====================================================================== */

void cmd_quillmarsh_report_edit_selectall(const MSWChar*)
{
    ReportItems items;
    // The list box is null when the dialog is not open, and the selection commands then do
    // nothing.
    if (items.listBox)
        qxListBox_selectAll(items.listBox);
}

void cmd_quillmarsh_report_edit_selectnone(const MSWChar*)
{
    ReportItems items;
    if (items.listBox)
        qxListBox_selectNone(items.listBox);
}

void cmd_quillmarsh_report_edit_selectinvert(const MSWChar*)
{
    ReportItems items;
    if (items.listBox)
        qxListBox_selectInvert(items.listBox);
}

void cmd_quillmarsh_report_edit_setlevels(const MSWChar*)
{
    ReportItems            items;
    const std::vector<int> rows = selectedRows(items.listBox, items.list);
    if (rows.empty())
    {
        reportCmdNoneSelected();
        return;
    }
    // Each selected file is opened in turn, so the starting model is remembered here, outside the
    // inner block. It is opened again after that block has ended and the prompts have been
    // restored.
    ActiveModelKeeper keeper;
    {
        FileWalkScope prompts;
        DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
        for (int row : rows)
        {
            // The level chooser works on the active model, so the row's file has to be opened
            // first. A file that does not open is skipped and keeps its levels.
            if (reportCmd_openSelected(nullptr, nullptr, rowName(items.list, row).c_str()) != QX_SUCCESS)
                continue;
            const MSWChar* current = nullptr;
            reportFile_getRow(items.list, row, nullptr, &current, nullptr, nullptr, nullptr);
            MSWChar* levels = nullptr;
            // The chooser gets the address of this string and may replace it, so it starts as an
            // allocated copy of the row's levels, and the pointer as it then stands is freed at
            // the end of each pass, also after a cancel.
            qxStringDynamic_addW(&levels, current ? current : L"");
            if (dialog_getLevelNames(&levels, mdlModelRef_getActive(), nullptr, nullptr, nullptr) == QX_SUCCESS &&
                levels)
            {
                // Clipped before it is stored, so that the row never holds more level text than a
                // job file can carry.
                comSymb_levelStringClipToSize(levels, mdlModelRef_getActive(), REPORTCMD_LEVEL_CHARS, false, true,
                                              false);
                // The level text is the second member of a row, hence the + 1 after the row's
                // first member.
                mdlStringList_setMember(items.list, long(row) * REPORTFILE_MEMBERS_PER_ROW + 1, levels, nullptr);
                // The same field is written for each row, so it ends up with the levels chosen
                // last.
                qxData_wideToCp1252Field(conform.cLevelDescrA, sizeof conform.cLevelDescrA, levels);
            }
            qxStringDynamic_freeW(&levels);
        }
    }
    keeper.reopen();
    if (items.listBox)
        mdlDialog_listBoxNRowsChangedRedraw(items.listBox, true);
}

void cmd_quillmarsh_report_edit_options(const MSWChar*)
{
    MSDialog* open = mdlDialog_find(REPORTCMD_DIALOGID_Options, nullptr);
    if (open)
        mdlWindow_toFront(open);
    else
        open = mdlDialog_open(0, REPORTCMD_DIALOGID_Options);
    // The scan area items are refreshed for a newly opened dialog and for one that was already
    // open; the test covers an opening that failed.
    if (open)
        conformDialog_updateScanAreaItems(open);
}

// Removes the selected rows along with what belongs to them. The rows are first collected and then
// deleted, because the search below a row needs the original order and indents.
int reportCmd_removeRows(StringListP list, RawItemHdr* listBox)
{
    const std::vector<int> selected = selectedRows(listBox, list);
    if (selected.empty())
    {
        reportCmdNoneSelected();
        return QX_ERROR;
    }
    // A set keeps each row once and in order. If a file and one of its references are both
    // selected, the reference is found twice but deleted once.
    std::set<int> doomed;
    const int     count = reportFile_numRows(list);
    for (int row : selected)
    {
        doomed.insert(row);
        const bool  design = rowIsDesign(list, row);
        const Int64 indent = rowField(list, row, REPORTFILE_FIELD_INDENT);
        // a file takes its references; a reference the deeper ones nested under it
        for (int next = row + 1; next < count && !rowIsDesign(list, next); ++next)
        {
            // Take file 0 with references 1, 2 and 3 at indents 1, 2 and 1. Selecting row 1 also
            // removes row 2, which is deeper, and stops at row 3, whose indent is not greater.
            // Selecting row 0 removes all four.
            if (!design && rowField(list, next, REPORTFILE_FIELD_INDENT) <= indent)
                break;
            doomed.insert(next);
        }
    }
    // The selection is cleared while its rows still exist.
    qxListBox_selectNone(listBox);
    // Deleting from the highest number down keeps the remaining collected numbers valid.
    for (auto at = doomed.rbegin(); at != doomed.rend(); ++at)
        deleteRow(list, *at);
    reportFile_fixStringListRows(list);
    refreshListBox(listBox, list);
    return QX_SUCCESS;
}

void cmd_quillmarsh_report_edit_remove(const MSWChar*)
{
    ReportItems items;
    if (!items.list)
    {
        reportCmdNoneSelected();
        return;
    }
    reportCmd_removeRows(items.list, items.listBox);
    // The dialog is updated even if nothing was selected and no row was removed.
    reportDialog_update();
}

// Unlike reportCmd_removeRows, this keeps a selected design file and takes only its references. A
// selected reference goes alone; those nested under it stay unless selected too.
int reportCmd_removeRefs(StringListP list, RawItemHdr* listBox)
{
    if (!list || !listBox)
        return QX_ERROR;
    const std::vector<int> selected = selectedRows(listBox, list);
    qxListBox_selectNone(listBox);
    // from the last row up: a removal never moves a row still to be handled
    for (auto at = selected.rbegin(); at != selected.rend(); ++at)
    {
        if (*at >= reportFile_numRows(list))
            continue;
        if (rowIsDesign(list, *at))
            reportFile_removeRefsByMasterRow(list, *at);
        else
            deleteRow(list, *at);
    }
    reportFile_fixStringListRows(list);
    refreshListBox(listBox, list);
    return QX_SUCCESS;
}

void cmd_quillmarsh_report_edit_removerefs(const MSWChar*)
{
    ReportItems items;
    if (reportCmd_removeRefs(items.list, items.listBox) == QX_SUCCESS)
        reportDialog_update();
}

/* ==== the prompt switches ================================================================ */

void cmd_quillmarsh_report_prompt_continue(const MSWChar*)
{
    // These commands differ only in the field of prompts.disabled they flip; the argument is
    // ignored, so a caller cannot ask for a particular state.
    toggleSwitch(gSettings.dialog.prompts.disabled.iBatchCommandPrompt);
}

void cmd_quillmarsh_report_prompt_overwritewms(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iOverwriteWatermarks);
}

void cmd_quillmarsh_report_prompt_overwritereport(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iOverwriteExistReport);
}

void cmd_quillmarsh_report_prompt_multimarkers(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iMultipleMarkers);
}

void cmd_quillmarsh_report_prompt_multiwms(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iMultipleWatermarks);
}

void cmd_quillmarsh_report_prompt_differingwmsettings(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iDifferingWMSettings);
}

void cmd_quillmarsh_report_prompt_differingfeaturetables(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iDifferingFeatureTables);
}

void cmd_quillmarsh_report_prompt_georeferences(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iGeoreferencedModels);
}

void cmd_quillmarsh_report_prompt_differingrefnestlevel(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iDifferingNestingLevel);
}

void cmd_quillmarsh_report_prompt_maxloggable(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iMaxLoggableErrors);
}

void cmd_quillmarsh_report_prompt_reflimitexceeded(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iExceeded255Refs);
}

void cmd_quillmarsh_report_prompt_scanperioddefined(const MSWChar*)
{
    toggleSwitch(gSettings.dialog.prompts.disabled.iScanPeriodDefined);
}

void reportDialog_toggleCrossingElements(const MSWChar*)
{
    // The exclusive or flips this one bit of the host's settings and leaves the other flags as
    // they are. The change comes before the update, so that the dialog can show the new state.
    tcb->flags ^= TCB_FLAGS_FENCE_OVERLAP;
    reportDialog_update();
}

void cmd_quillmarsh_tools_verifywatermark(const MSWChar*)
{
    watermarkRead_verifyWatermark();
}
