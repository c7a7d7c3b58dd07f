/* Hooks of the Report dialog: the dialog hook, the item hook of its design-file list and
   store combo boxes, and the handler of files dropped while it is open. */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "substDialog.h"
#include "conformDisplay.h"
#include "dialog.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "errorMsg.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxFile.h"
#include "qxFileList.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "reportDialog.h"
#include "reportFile.h"
#include "reportNames.h"
#include "users.h"
#include "winCrt.h"

// These two texts sit in the disciplines list as ordinary rows. Picking one puts its text into
// report.cDatabaseNameA like a real store name, so code that reads that field after a pick must
// test for both before using it as a store.
#define RH_PICKER_NEW   "[New...]"
#define RH_PICKER_EDIT  "[Edit...]"
#define RH_NO_DISCIPLINE "[No Discipline]"
#define RH_NATIVE_TEXT  L"Native"
#define RH_CMD_DISCIPLINES_MANAGE 0x0315010000000000ULL
#define RH_CMD_SETLEVELS          0x0316060400000000ULL
#define RH_CMD_SELECTDGNS         0x0316050d00000000ULL
// The four sizes are dialog units and go through mdlDialog_toPixels before use, while
// iLastDialogWidth and iLastDialogHeight are kept in pixels. The two must not be compared
// directly.
#define RH_DEFAULT_WIDTH   336
#define RH_DEFAULT_HEIGHT  360
#define RH_MIN_WIDTH       354
#define RH_MIN_HEIGHT      348
#define RH_NAME_MAX        127
#define RH_CORNER_NO_LAYOUT 4

namespace reporthooks {

/* the reporting store before the user picked another, restored by the special entries */
char sPreviousStore[256];

// Code page 1252 text to a wide string, sized for one wide character per byte plus the terminator;
// null gives an empty string.
std::wstring wideOfCp1252(const char* text)
{
    if (!text)
        return std::wstring();
    const size_t n = std::strlen(text);
    std::wstring out(n + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), n + 1, text, n + 1);
    // Cuts the string at its terminator. Otherwise the extra null would count as a character in
    // size() and in comparisons of whole strings.
    out.resize(std::wcslen(out.c_str()));
    return out;
}

std::wstring wideOfTChar(const TChar* text)
{
    if (!text)
        return std::wstring();
    // The vector starts zero-filled and the converter is given one element less than its size, so
    // the last element stays zero and the text ends there. Four characters of input give 17
    // elements, of which 16 are offered.
    std::vector<WChar> wide(4 * qxTChar_strlen(text) + 1);
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    return wide.data();
}

std::basic_string<TChar> tCharOf(const std::wstring& wide)
{
    std::vector<TChar> text(4 * wide.size() + 1);
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.data();
}

// N comes from the array itself, so a plain pointer does not compile here. Text that is too long
// is cut to N - 1 bytes and still terminated, and null empties the field. The text must not
// overlap the field, which snprintf does not allow.
template <size_t N> void setField(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text ? text : "");
}

template <size_t N> void setFieldWide(char (&field)[N], const WChar* text)
{
    qxData_wideToCp1252Field(field, N, text ? text : L"");
}

// Finds the raw item by type and id; null when there is no dialog or the dialog has no such combo
// box.
RawItemHdr* comboOf(MSDialog* db, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

// The rights are bit flags in one integer, so a right is tested by masking it; the same holds for
// storeLocked. The two are independent: a user can hold both.
bool isAdministrator()
{
    return (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) != 0;
}

bool storeLocked()
{
    return (gSettings.currentUser.iRights & USERS_RIGHT_LockReportDatabase) != 0;
}

/* ---- the store combo boxes' lists ---- */

/* The File DSN names (no folder, no extension) of the reporting search path. */
StringList* fileDsnList()
{
    StringList* names = mdlStringList_create(0, 1);
    StringListP files = nullptr;
    const TChar* path = gSettings.config.cReportFileDsnDirP;
    // Without a search path, or when it cannot be read, the still empty list is returned, so the
    // combo box gets a list without rows. Null comes back only when the list itself could not be
    // made.
    if (!names || !path || !path[0] || qxFileList_fromString(&files, path) < 0)
        return names;
    const long count = files ? mdlStringList_size(files) : 0;
    for (long i = 0; i < count; ++i)
    {
        MSWChar* file = nullptr;
        if (mdlStringList_getMember(&file, nullptr, files, i) != SUCCESS || !file)
            continue;
        WChar name[MAXNAMELENGTH] = L"", extension[MAXNAMELENGTH] = L"";
        qxFile_parseNameW(file, nullptr, nullptr, name, extension);
        // Only files with the extension dsn in any case count: plant.DSN adds "plant", plant.txt
        // adds nothing.
        if (!name[0] || _wcsicmp(extension, L"dsn") != 0)
            continue;
        // The insert reports the new member's position in index, and the text is then set at that
        // position.
        long index = 0;
        mdlStringList_insertMember(&index, names, -1, 1);
        mdlStringList_setMember(names, index, name, nullptr);
    }
    // Only the list of files is freed here. The list of names goes to the caller and lives until
    // destroyComboStrList.
    if (files)
        mdlStringList_destroy(files);
    return names;
}

/* The member of the list equal to the name (any case); -1 when none. */
int findMember(StringList* list, const char* name)
{
    // An empty name counts as not found, so a report without a store selects nothing.
    if (!list || !name || !name[0])
        return -1;
    const std::wstring wide = wideOfCp1252(name);
    for (long i = 0; i < mdlStringList_size(list); ++i)
    {
        MSWChar* text = nullptr;
        if (mdlStringList_getMember(&text, nullptr, list, i) == SUCCESS && text && _wcsicmp(text, wide.c_str()) == 0)
            return int(i);
    }
    return -1;
}

/* The row whose first cell holds the name (any case); -1 when none. */
int findRow(ListModel* model, const char* name)
{
    if (!model || !name || !name[0])
        return -1;
    const std::wstring wide = wideOfCp1252(name);
    for (int i = 0; i < mdlListModel_getRowCount(model); ++i)
    {
        const MSWChar* text =
            mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, i), 0));
        if (text && _wcsicmp(text, wide.c_str()) == 0)
            return i;
    }
    return -1;
}

// Puts the text in a new first row, so of several calls the last one ends up on top.
void insertPicker(ListModel* model, const char* text)
{
    ListRow* row = mdlListRow_create(model);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), wideOfCp1252(text).c_str(), true);
    mdlListModel_insertRow(model, row, 0);
}

void destroyComboModel(RawItemHdr* combo)
{
    // The model is fetched before the combo box lets go of it, and destroyed after. In another
    // order the pointer would be lost, or the combo box would for a moment hold a destroyed model.
    ListModel* model = combo ? mdlDialog_comboBoxGetListModelP(combo) : nullptr;
    if (combo)
        mdlDialog_comboBoxSetListModelP(combo, nullptr);
    if (model)
        mdlListModel_destroy(model, true);
}

// The string list counterpart of destroyComboModel, with the same order: fetch, detach, destroy.
void destroyComboStrList(RawItemHdr* combo)
{
    StringList* list = combo ? mdlDialog_comboBoxGetStrListP(combo) : nullptr;
    if (combo)
        mdlDialog_comboBoxSetStrListP(combo, nullptr, 1);
    if (list)
        mdlStringList_destroy(list);
}

/* The disciplines model of the report disciplines folder and the reporting File DSNs. */
ListModel* buildDisciplines()
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    char folder[MAXFILELENGTH];
    qxData_wideToCp1252Field(folder, sizeof folder, gSettings.config.cReportDisciplinesDirW);
    const std::wstring dsnPath = wideOfTChar(gSettings.config.cReportFileDsnDirP);
    ListModel* model = nullptr;
    /* the builder falls back on another row; whether the store is still offered is the
       reporting store selection's to decide */
    char active[sizeof report.cDatabaseNameA];
    // The builder gets copies of the name and type because it may change both. The remembered
    // store stays as it was until selectReportingStore has looked for it in both combo boxes.
    setField(active, report.cDatabaseNameA);
    int type = report.iType;
    if (disciplines_buildListModel(&model, folder, "", active, &type, RH_NO_DISCIPLINE, dsnPath.c_str()) != QX_SUCCESS)
    {
        // A failed build may still have left a model behind; it is destroyed here, so the caller
        // sees either a complete model or null.
        if (model)
            mdlListModel_destroy(model, true);
        return nullptr;
    }
    // The builder's type is taken over only when the remembered name is really a row. Otherwise it
    // would belong to the fallback row and be paired with the wrong name.
    if (findRow(model, report.cDatabaseNameA) >= 0)
        report.iType = type;
    return model;
}

/* One report output folder when there is none: the configured name, else asked for. */
bool createFirstOutputFolder()
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    const char* configured = gSettings.config.cReportOutputDefaultNameA;
    MSWChar     name[512] = L"Untitled";
    int         status = QX_ERROR;
    // With a configured name the user is not asked, even when the name cannot be expanded: status
    // then stays QX_ERROR and the function returns false. The prompt is for an empty setting.
    if (configured[0])
    {
        char expanded[RH_NAME_MAX + 1] = "";
        if (reportNames_getDefaultReportOutputName(expanded, configured, RH_NAME_MAX) == QX_SUCCESS && expanded[0])
        {
            qxData_wideFromCp1252Field(name, 512, expanded, sizeof expanded);
            status = disciplineFile_createNewEmpty(name, nullptr, nullptr, gSettings.config.cReportDisciplinesDirW);
        }
    }
    else
        status = reportFile_createNewDiscipline(name, nullptr, true);
    if (status != QX_SUCCESS)
        return false;
    // The new folder becomes the reporting store at once, so the second buildDisciplines in
    // disciplinesCreated looks for this name.
    setFieldWide(report.cDatabaseNameA, name);
    return true;
}

/* The default report name as the user report name (when the template gives one). */
void makeDefaultReportName()
{
    char name[RH_NAME_MAX + 1] = "";
    // When the template gives no name the field keeps its old content. A caller that wants the old
    // name gone must clear it first, as storeChanged does.
    if (reportNames_getDefaultReportName(name, gSettings.config.cReportNamingA, RH_NAME_MAX) == QX_SUCCESS && name[0])
        setField(gSettings.dialog.report.cUserReportNameA, name);
}

/* Another store: a new report name and the store's reports. */
void storeChanged(MSDialog* db)
{
    // Cleared first because the old report name belongs to the previous store and would survive
    // when the naming template yields nothing.
    gSettings.dialog.report.cUserReportNameA[0] = 0;
    makeDefaultReportName();
    reportNames_buildReportNames(db);
}

/* Where the name is among the data sources (type 0) or the disciplines (the row's type). */
bool findStore(MSDialog* db, const char* name, Int32* type)
{
    // Data sources are searched first, so a name found in both lists is taken as a database. *type
    // is written only when the name is found.
    if (findMember(mdlDialog_comboBoxGetStrListP(comboOf(db, REPORTDIALOG_ITEM_DataSources)), name) >= 0)
    {
        *type = STORAGE_MODE_DATABASE;
        return true;
    }
    ListModel* model = mdlDialog_comboBoxGetListModelP(comboOf(db, REPORTDIALOG_ITEM_Disciplines));
    const int row = findRow(model, name);
    // The two special rows are in the same model and would match by name, but they are no stores.
    if (row < 0 || std::strcmp(name, RH_PICKER_NEW) == 0 || std::strcmp(name, RH_PICKER_EDIT) == 0)
        return false;
    // A negative value means the row gives no storage type; it is then treated as a dictionary
    // store.
    const int rowType = disciplines_getStorageTypeFromListModelRow(model, row);
    *type = rowType < 0 ? STORAGE_MODE_DICTIONARY : rowType;
    return true;
}

// Keeps the current store name for disciplinePicked to put back. The special texts are left out,
// since restoring one of them would leave the report without a real store.
void rememberStore()
{
    const char* name = gSettings.dialog.report.cDatabaseNameA;
    if (std::strcmp(name, RH_PICKER_EDIT) != 0 && std::strcmp(name, RH_PICKER_NEW) != 0)
        setField(sPreviousStore, name);
}

/* ---- the item hook's parts ---- */

void dataSourcesCreated(RawItemHdr* combo)
{
    StringList* list = fileDsnList();
    mdlDialog_comboBoxSetStrListP(combo, list, 1);
    // When the current store is no File DSN, for instance a discipline, no row is selected here.
    const int index = findMember(list, gSettings.dialog.report.cDatabaseNameA);
    if (index >= 0)
        mdlDialog_comboBoxSetIndex(combo, index, false);
}

void disciplinesCreated(RawItemHdr* combo)
{
    ListModel* model = buildDisciplines();
    // No model or no rows means there is no output folder yet. One is made and the list built
    // again, since the first model knows nothing of the new folder. This has to come before the
    // special rows are added, which would make the row count non-zero.
    if ((!model || mdlListModel_getRowCount(model) == 0) && createFirstOutputFolder())
    {
        if (model)
            mdlListModel_destroy(model, true);
        model = buildDisciplines();
    }
    // Stands in when no model could be built or the user cancelled the folder prompt, so that the
    // special rows below still have a model to go into. The two columns are the store name and its
    // type text, as disciplinePicked fills them.
    if (!model)
        model = mdlListModel_create(2);
    if (!storeLocked())
    {
        // Each insert goes to row 0, so an administrator sees [Edit...] first, then [New...], then
        // the stores. Other users see [New...] on top, and under the store lock neither row is
        // added.
        insertPicker(model, RH_PICKER_NEW);
        if (isAdministrator())
            insertPicker(model, RH_PICKER_EDIT);
    }
    mdlDialog_comboBoxSetListModelP(combo, model);
    rememberStore();
}

// On entry report.cDatabaseNameA already holds the text of the picked row. A special row is
// replaced by the previous store before anything else happens, so a cancelled prompt leaves the
// report on the store it had. A real row sets the storage type and then the report names.
void disciplinePicked(MSDialog* db, RawItemHdr* combo)
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    ListModel* model = mdlDialog_comboBoxGetListModelP(combo);
    if (std::strcmp(report.cDatabaseNameA, RH_PICKER_EDIT) == 0)
    {
        setField(report.cDatabaseNameA, sPreviousStore);
        if (isAdministrator())
            mdlDialog_cmdNumberQueue(false, RH_CMD_DISCIPLINES_MANAGE, L"REPORT", nullptr);
        // Returns without storeChanged: the store is the same as before, so its report name must
        // not be reset.
        return;
    }
    if (std::strcmp(report.cDatabaseNameA, RH_PICKER_NEW) == 0)
    {
        setField(report.cDatabaseNameA, sPreviousStore);
        MSWChar name[512] = L"Untitled";
        if (reportFile_createNewDiscipline(name, nullptr, false) != QX_SUCCESS)
            return;
        // The new folder is added to the model in place instead of rebuilding it, which would also
        // drop the special rows. The row goes to the end with the type text in its second cell.
        ListRow* row = mdlListRow_create(model);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), name, true);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), RH_NATIVE_TEXT, true);
        mdlListModel_addRow(model, row);
        setFieldWide(report.cDatabaseNameA, name);
        report.iType = STORAGE_MODE_DICTIONARY;
        storeChanged(db);
        return;
    }
    // A name that matches no row leaves the type as it is, but the report names are still rebuilt.
    const int row = findRow(model, report.cDatabaseNameA);
    if (row >= 0)
    {
        const int type = disciplines_getStorageTypeFromListModelRow(model, row);
        report.iType = type < 0 ? STORAGE_MODE_DICTIONARY : type;
    }
    storeChanged(db);
}

/* The reporting store the dialog opens with: the user's own under the lock, else the
   remembered one when it is still offered. */
void selectReportingStore(MSDialog* db)
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    Int32 type = report.iType;
    if (storeLocked())
    {
        // Under the lock the user's own store replaces the remembered one when it is offered; if
        // it is empty or not offered, the remembered name goes on to the checks below. Both store
        // combo boxes are disabled either way.
        const char* own = gSettings.currentUser.cReportDatabaseA;
        if (own[0] && findStore(db, own, &type))
        {
            setField(report.cDatabaseNameA, own);
            report.iType = type;
        }
        storeChanged(db);
        for (Int32 id : {REPORTDIALOG_ITEM_DataSources, REPORTDIALOG_ITEM_Disciplines})
            if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, 0))
                mdlDialog_itemSetEnabledState(db, item->itemIndex, false, false);
    }
    if (!report.cDatabaseNameA[0])
        return;
    // A remembered store that is in neither list is dropped, and the dialog opens without a store.
    // The search reads the lists of the two store combo boxes, so their create messages must have
    // been handled before this runs.
    if (!findStore(db, report.cDatabaseNameA, &type))
    {
        report.cDatabaseNameA[0] = 0;
        return;
    }
    report.iType = type;
    reportNames_buildReportNames(db);
    // Unlike storeChanged, a report name remembered from the last session of the dialog is kept,
    // and a default is made only when there is none.
    if (!report.cUserReportNameA[0])
        makeDefaultReportName();
    // Comes last because it works on the report names model and the name, which the calls above
    // have just set up.
    reportNames_updateReportNumFromName(mdlDialog_comboBoxGetListModelP(comboOf(db, REPORTDIALOG_ITEM_ReportNames)));
}

/* The list box's column under a point of the item (pixels). */
int columnAt(RawItemHdr* listBox, int x)
{
    const int first = mdlDialog_listBoxGetColumnWidth(listBox, 0);
    // The column width is in dialog units and x in pixels, hence the conversion. If the first
    // column converts to 160 pixels, x = 159 is column 0 and x = 160 is column 1. A width of zero
    // gives column 0.
    return first > 0 && x >= mdlDialog_toPixels(listBox->ownerDialogP, first) ? 1 : 0;
}

void showMissingReferences(const std::wstring& missing)
{
    if (missing.empty())
        return;
    const std::wstring text = L"WARNING: The following reference files could not be found:\n\n" + missing;
    // The limit of 200 counts the heading too, which takes 60 characters: up to 140 characters of
    // missing names use box -119, more use -120.
    errorMsg_logMessage(tCharOf(text).c_str(), text.size() <= 200 ? -119 : -120, MSGBOX_ICON_WARNING, true);
}

void windowMoving(DialogMessage* message)
{
    // For this corner value the message is handed back to the host, and neither the layout nor the
    // remembered size changes.
    if (message->u.windowMoving.whichCorners == RH_CORNER_NO_LAYOUT)
    {
        message->msgUnderstood = false;
        return;
    }
    MSDialog* db = message->db;
    // Both are references into the message, so raising them to the minimum also changes the size
    // the host receives. The layout and the remembered size then use the same corrected values.
    int& width = message->u.windowMoving.newWidth;
    int& height = message->u.windowMoving.newHeight;
    width = std::max(width, mdlDialog_toPixels(db, RH_MIN_WIDTH));
    height = std::max(height, mdlDialog_toPixels(db, RH_MIN_HEIGHT));
    reportDialog_resize(db, width, height);
    gSettings.dialog.report.iLastDialogWidth = width;
    gSettings.dialog.report.iLastDialogHeight = height;
    message->u.windowMoving.handled = true;
}

void dialogCreated(DialogMessage* message)
{
    MSDialog* db = message->db;
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    mdlDialog_fileDropHandlerAdd(reportHooks_fileDragAndDrop);
    // A zero in either field means that no size is remembered, and both are then set to the
    // default in pixels.
    if (!report.iLastDialogWidth || !report.iLastDialogHeight)
    {
        report.iLastDialogWidth = mdlDialog_toPixels(db, RH_DEFAULT_WIDTH);
        report.iLastDialogHeight = mdlDialog_toPixels(db, RH_DEFAULT_HEIGHT);
    }
    mdlDialog_attributesSet(db, mdlDialog_attributesGet(db) | REPORTDIALOG_ATTRIBUTES);
    DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    // The report job starts from the standard, store and tables of the current login. The string
    // of table names is made for this call and released right after it has been passed on.
    setField(job.cStandardNameA, gSettings.login.cStandardA);
    setField(job.cStoreNameA, gSettings.login.Discipline);
    job.iStoreKind = gSettings.login.Type;
    char* loaded = featureTableInfo_buildNamesFromList(gSettings.tableList);
    reportDialog_setJobTables(loaded);
    qxStringDynamic_freeA(&loaded);
}

void dialogDestroyed()
{
    gSettings.reportJob.cFeatureTablesA[0] = 0;
    // Only a run started from this dialog is stopped; one that belongs to another dialog goes on.
    // The id is cleared before the stop, so during it the run no longer names a dialog that is
    // closing.
    if (gSettings.conformRun.runningDialogId == REPORTDIALOG_ID)
    {
        gSettings.conformRun.runningDialogId = 0;
        conform_stop(true);
    }
    dialog_forgetFocusDialog(REPORTDIALOG_ID);
    // Pairs with the add in dialogCreated; left registered, the handler would go on taking dropped
    // files after the dialog is gone.
    mdlDialog_fileDropHandlerRemove(reportHooks_fileDragAndDrop);
}

/* The right button released over the list box opens its pop-up menu. */
void buttonReleased(DialogMessage* message)
{
    const ButtonEvent& button = message->u.button;
    if (button.buttonNumber != RESET_BUTTON || !(button.buttonTrans & BUTTONTRANS_UP))
    {
        message->msgUnderstood = false;
        return;
    }
    MSDialog* db = message->db;
    // A negative index means the pointer is over no item. The menu is then not opened, but the
    // message still counts as handled.
    const int index = mdlDialog_findItemIndex(db, &button.pt);
    DialogItem* item = index >= 0 ? mdlDialog_itemGetByIndex(db, index) : nullptr;
    if (item && item->type == RTYPE_ListBox && item->id == REPORTDIALOG_ITEM_ListBox)
        mdlDialog_popupMenuOpen(db, REPORTDIALOG_POPUP_ListBox, &button.pt);
}

void listBoxMessage(DialogItemMessage* message)
{
    MSDialog*   db = message->db;
    RawItemHdr* raw = message->dialogItemP->rawItemP;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        reportHooks_initModelStringList(db, raw, qxDgnFile_getActiveModel());
        break;
    case DITEM_MESSAGE_DESTROY:
        // The list box must let go of the list before it is destroyed, or it would keep a pointer
        // to freed rows.
        mdlDialog_listBoxSetStrListP(raw, nullptr, REPORTFILE_MEMBERS_PER_ROW);
        reportFile_destroyList();
        break;
    case DITEM_MESSAGE_BUTTON:
        // A double click in the level column queues the level command, and one in the file name
        // column the file selection. Other button messages go back to the host.
        if (message->u.button.buttonTrans == BUTTONTRANS_UP && message->u.button.clicked == 2)
            mdlDialog_cmdNumberQueue(false, columnAt(raw, message->u.button.pt.x) == 1 ? RH_CMD_SETLEVELS
                                                                                        : RH_CMD_SELECTDGNS,
                                     nullptr, nullptr);
        else
            message->msgUnderstood = false;
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void reportNamesMessage(DialogItemMessage* message)
{
    RawItemHdr* raw = message->dialogItemP->rawItemP;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        mdlDialog_comboBoxSetListModelP(raw, reportNames_createModel());
        break;
    case DITEM_MESSAGE_DESTROY:
        destroyComboModel(raw);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged)
            reportNames_updateReportNumFromName(mdlDialog_comboBoxGetListModelP(raw));
        break;
    case DITEM_MESSAGE_INIT:
        // Done at initialisation rather than creation, because it needs the lists of the other
        // combo boxes and the names model set above.
        selectReportingStore(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void storeComboMessage(DialogItemMessage* message, bool disciplines)
{
    RawItemHdr* raw = message->dialogItemP->rawItemP;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (disciplines)
            disciplinesCreated(raw);
        else
            dataSourcesCreated(raw);
        break;
    case DITEM_MESSAGE_DESTROY:
        if (disciplines)
            destroyComboModel(raw);
        else
            destroyComboStrList(raw);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // A message without a real change must stop here, since storeChanged would throw away the
        // report name the user has typed.
        if (!message->u.stateChanged.reallyChanged)
            break;
        if (disciplines)
            disciplinePicked(message->db, raw);
        else
        {
            gSettings.dialog.report.iType = STORAGE_MODE_DATABASE;
            storeChanged(message->db);
        }
        // Shows the values set by the code above, among them the previous store's name in place of
        // a picked special row.
        mdlDialog_itemsSynch(message->db);
        break;
    case DITEM_MESSAGE_FOCUSIN:
    case DITEM_MESSAGE_FOCUSOUT:
        // Remembered on entering and on leaving the combo box, so sPreviousStore holds the latest
        // real store when a special row is picked.
        if (disciplines)
            rememberStore();
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_INIT:
        substDialog_updateRowSummary(nullptr);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

} // namespace reporthooks

void reportHooks_dialog(DialogMessage* message)
{
    using namespace reporthooks;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        dialogCreated(message);
        break;
    case DIALOG_MESSAGE_DESTROY:
        dialogDestroyed();
        break;
    case DIALOG_MESSAGE_FOCUSIN:
        dialog_trackFocusHook(message);
        message->msgUnderstood = true;
        break;
    case DIALOG_MESSAGE_BUTTON:
        buttonReleased(message);
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
        windowMoving(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void reportHooks_listBox(DialogItemMessage* message)
{
    using namespace reporthooks;
    // A message without an item is dispatched as id 0 instead of reading through a null pointer.
    switch (message->dialogItemP ? message->dialogItemP->id : 0)
    {
    case REPORTDIALOG_ITEM_ListBox:
        listBoxMessage(message);
        break;
    case REPORTDIALOG_ITEM_ReportNames:
        reportNamesMessage(message);
        break;
    case REPORTDIALOG_ITEM_DataSources:
        storeComboMessage(message, false);
        break;
    case REPORTDIALOG_ITEM_Disciplines:
        storeComboMessage(message, true);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void reportHooks_fileDragAndDrop(FileDropInfo* drop)
{
    using namespace reporthooks;
    // A drop that another handler has already taken is left alone, otherwise its files would be
    // added as well.
    if (!drop || drop->handled)
        return;
    StringListP list = reportFile_createList();
    if (!list)
        return;
    const std::wstring ignored = wideOfTChar(gSettings.config.cReportIgnoredRefFilesP);
    std::wstring missing;
    for (int i = 0; i < drop->numFiles; ++i)
        if (drop->files[i])
            reportFile_addFileOrDirToStringList(list, drop->files[i], nullptr, nullptr, -1, nullptr, ignored.c_str(),
                                                &missing);
    drop->handled = true;
    gSettings.dialog.report.biLockActiveFile = false;
    MSDialog*   db = nullptr;
    RawItemHdr* listBox = nullptr;
    if (MSDialog* open = mdlDialog_find(REPORTDIALOG_ID, nullptr))
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(open, RTYPE_ListBox, REPORTDIALOG_ITEM_ListBox, 0))
        {
            db = open;
            listBox = item->rawItemP;
        }
    if (listBox)
    {
        // The list may have just been made, so it is set on the list box again before the row
        // count is refreshed. Without an open dialog the rows are still added, and only the
        // display steps are skipped.
        mdlDialog_listBoxSetStrListP(listBox, list, REPORTFILE_MEMBERS_PER_ROW);
        mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
        mdlDialog_listBoxSetTopRow(listBox, 0);
        mdlDialog_itemsSynch(db);
    }
    showMissingReferences(missing);
    reportDialog_update();
}
