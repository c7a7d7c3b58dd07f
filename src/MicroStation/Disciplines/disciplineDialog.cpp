/* The discipline manager's dialogs: their resources, the manager state and the helpers
   that rebuild and enable them. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "disciplineDialog.h"
#include "dialogResources.h"
#include "disciplines.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "mdlStringList.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFileCad.h"
#include "qxListModel.h"
#include "qxStringList.h"
#include "qxTChar.h"
#include "users.h"

/* ---- resources ---- */

#define DD "gSettings.dialog.disciplines."
// Works on true arrays alone; a pointer would give a wrong count. The int cast fits the count
// fields of the resource structures.
#define DD_COUNT(items) int(sizeof(items) / sizeof(items[0]))
// A push button 14 units high on the generic hook, without an access string, so it is tied to no
// settings field.
#define DD_BUTTON(id, x, y, w, label) \
    {RTYPE_PushButton, id, {x, y, w, 14}, label, nullptr, DISCIPLINEDIALOG_HOOK_Generic, 0, 0, nullptr, 0}

// The list box has no access string either: its rows come from the model that
// disciplineDialog_rebuildListModel sets.
static const DialogItemRsc managerItems[] = {
    {RTYPE_MenuBar, DISCIPLINEDIALOG_ITEM_MenuBar, {0, 0, 300, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List, {6, 16, 200, 160}, nullptr, nullptr, DISCIPLINEDIALOG_HOOK_Generic, 0,
     0, nullptr, 0},
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_New, 214, 16, 80, L"New..."),
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_Delete, 214, 34, 80, L"Delete"),
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_Rename, 214, 52, 80, L"Rename..."),
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_Settings, 214, 70, 80, L"Settings..."),
};

// The order matches the values 0, 1 and 2 that the storage radio buttons below write to
// iEditStorageType.
static const MSWChar* const kStorageLabels[] = {L"Database", L"Native", L"Native (read-only)"};

// Shares one column for the labelled fields: x 110, width 180, height 12. Only y varies, and the
// access string binds the item to its field in the dialog state.
#define DD_ITEM(type, id, y, label, access) \
    {type, id, {110, y, 180, 12}, label, access, DISCIPLINEDIALOG_HOOK_Generic, 0, 0, nullptr, 0}

// Radio buttons with the same access string form one choice and differ by their value: Database,
// Native and Native (read-only) give iEditStorageType 0, 1 and 2, and the two mode buttons give
// iMode 0 and 1. The three list boxes take consecutive ids counted from
// DISCIPLINEDIALOG_ITEM_Borders.
static const DialogItemRsc settingsItems[] = {
    DD_ITEM(RTYPE_Text, DISCIPLINEDIALOG_ITEM_Name, 6, L"Discipline:", DD "cEditNameA"),
    {RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_Database, {110, 22, 60, 12}, kStorageLabels[0], DD "iEditStorageType",
     DISCIPLINEDIALOG_HOOK_Generic, 0, 0, nullptr, 0},
    {RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_Native, {172, 22, 60, 12}, kStorageLabels[1], DD "iEditStorageType",
     DISCIPLINEDIALOG_HOOK_Generic, 0, 1, nullptr, 0},
    {RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_ReadOnly, {234, 22, 80, 12}, kStorageLabels[2], DD "iEditStorageType",
     DISCIPLINEDIALOG_HOOK_Generic, 0, 2, nullptr, 0},
    {RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_ModeTables, {110, 38, 80, 12}, L"Feature tables", DD "iMode",
     DISCIPLINEDIALOG_HOOK_Generic, 0, 0, nullptr, 0},
    {RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_ModeReports, {200, 38, 80, 12}, L"Reports", DD "iMode",
     DISCIPLINEDIALOG_HOOK_Generic, 0, 1, nullptr, 0},
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_ExploreDsn, 6, 56, 100, L"Explore File DSN"),
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_DataSources, 110, 56, 100, L"Data Sources"),
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_ExploreDir, 214, 56, 100, L"Explore Folder"),
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_EditCfgText, 6, 74, 100, L"Edit Configuration"),
    DD_BUTTON(DISCIPLINEDIALOG_ITEM_EditCfgPref, 110, 74, 100, L"Preferences"),
    DD_ITEM(RTYPE_Text, DISCIPLINEDIALOG_ITEM_BorderFile, 92, L"Border file:", DD "cEditBorderFileA"),
    DD_ITEM(RTYPE_ComboBox, DISCIPLINEDIALOG_ITEM_BorderModel, 108, L"Border model:", DD "cEditBorderModelA"),
    DD_ITEM(RTYPE_Text, DISCIPLINEDIALOG_ITEM_Scale, 124, L"Scale:", DD "dEditBorderScale"),
    DD_ITEM(RTYPE_ComboBox, DISCIPLINEDIALOG_ITEM_MasterUnit, 140, L"Master unit:", DD "cEditMasterUnitA"),
    DD_ITEM(RTYPE_ComboBox, DISCIPLINEDIALOG_ITEM_SubUnit, 156, L"Sub unit:", DD "cEditSubUnitA"),
    {RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_Borders, {6, 174, 100, 60}, nullptr, nullptr, DISCIPLINEDIALOG_HOOK_Generic,
     0, 0, nullptr, 0},
    {RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_Borders + 1, {110, 174, 100, 60}, nullptr, nullptr,
     DISCIPLINEDIALOG_HOOK_Generic, 0, 0, nullptr, 0},
    {RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_Borders + 2, {214, 174, 100, 60}, nullptr, nullptr,
     DISCIPLINEDIALOG_HOOK_Generic, 0, 0, nullptr, 0},
    {RTYPE_MLText, DISCIPLINEDIALOG_ITEM_Help, {6, 240, 308, 40}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_OK, {80, 286, 60, 14}, L"OK", nullptr, DISCIPLINEDIALOG_HOOK_Generic, 0,
     0, nullptr, 0},
    {RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_Cancel, {180, 286, 60, 14}, L"Cancel", nullptr,
     DISCIPLINEDIALOG_HOOK_Generic, 0, 0, nullptr, 0},
};

// OK and Cancel carry the ACTIONBUTTON values here, since disciplineFile_promptForNew compares the
// action of the modal dialog with ACTIONBUTTON_OK. Both fields edit the shared dialog state in
// place, where that function reads them afterwards.
static const DialogItemRsc newItems[] = {
    DD_ITEM(RTYPE_Text, DISCIPLINEDIALOG_ITEM_Name, 6, L"Discipline name:", DD "cEditNameA"),
    {RTYPE_ComboBox, DISCIPLINEDIALOG_ITEM_CopyFrom, {110, 22, 180, 12}, L"Copy from:", DD "cEditCopyFromA",
     DISCIPLINEDIALOG_HOOK_NewCombo, 0, 0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {60, 42, 60, 14}, L"OK", nullptr, DISCIPLINEDIALOG_HOOK_Generic, 0, ACTIONBUTTON_OK,
     nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {180, 42, 60, 14}, L"Cancel", nullptr, DISCIPLINEDIALOG_HOOK_Generic, 0,
     ACTIONBUTTON_CANCEL, nullptr, 0},
};

// disciplineDialog_resources points at these entries by index, so a change of order must be made
// in both tables.
static const DialogBoxRsc disciplineBoxes[] = {
    {DISCIPLINEDIALOG_ID_Manager, L"Manage Disciplines", 0, 0, {0, 0, 300, 182}, managerItems,
     DD_COUNT(managerItems)},
    {DISCIPLINEDIALOG_ID_Settings, L"Discipline Settings", DISCIPLINEDIALOG_HOOK_Settings, 0, {0, 0, 320, 306},
     settingsItems, DD_COUNT(settingsItems)},
    {DISCIPLINEDIALOG_ID_New, L"New Discipline", 0, 0, {0, 0, 300, 62}, newItems, DD_COUNT(newItems)},
};

const MdlResourceEntry disciplineDialog_resources[] = {
    {RTYPE_DialogBox, DISCIPLINEDIALOG_ID_Manager, &disciplineBoxes[0], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DISCIPLINEDIALOG_ID_Settings, &disciplineBoxes[1], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DISCIPLINEDIALOG_ID_New, &disciplineBoxes[2], sizeof(DialogBoxRsc)},
};
const int disciplineDialog_resourceCount = DD_COUNT(disciplineDialog_resources);

/* the manager's menu: imports and the create-configuration prompt */
static const MenuItemRsc kOptionItems[] = {
    {33801, L"Import Discipline Folders...", 0x03150F0100000000ULL},
    {33802, L"Import File DSNs...", 0x03150F0200000000ULL},
    {33803, L"Import Access Databases...", 0x03150F0300000000ULL},
    {DISCIPLINEDIALOG_MENU_CreateCfg, L"Disable Create Configuration Prompt", 0x0321050100000000ULL},
};
static const PulldownMenuRsc kOptionsMenu = {DISCIPLINEDIALOG_MENU_Options, L"Options", kOptionItems,
                                             DD_COUNT(kOptionItems)};

/* ---- helpers ---- */

namespace {

// One wide character for each TChar is enough, because a conversion never yields more characters
// than it reads units. The last element is set to 0 even when the text fills the buffer; null
// gives an empty text.
std::wstring wideOfTChars(const TChar* text)
{
    if (!text)
        return std::wstring();
    std::vector<WChar> wide(qxTChar_strlen(text) + 1);
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    wide.back() = 0;
    return wide.data();
}

// wcsncpy writes no terminator when the text fills its count, hence the explicit one. N is deduced
// from the array: a field of 256 keeps at most 255 characters.
template <size_t N> void copyWide(MSWChar (&out)[N], const std::wstring& text)
{
    std::wcsncpy(out, text.c_str(), N - 1);
    out[N - 1] = 0;
}

// snprintf cuts a long text and still terminates it. A null text empties the field.
template <size_t N> void copyField(char (&out)[N], const char* text)
{
    std::snprintf(out, N, "%s", text ? text : "");
}

// Null for a null dialog as well as for an absent item, so callers need a single test.
RawItemHdr* rawItemOf(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

// Does nothing for a null dialog or an item the dialog lacks.
void enableItem(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    if (DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr)
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

// The rights are a bit set, so other rights may be present beside this one.
bool isAdministrator()
{
    return (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) != 0;
}

} // namespace

/* ---- the state ---- */

MSDialog* disciplineDialog_getManagerDialogP()
{
    return mdlDialog_find(DISCIPLINEDIALOG_ID_Manager, nullptr);
}

MSDialog* disciplineDialog_getDialogP()
{
    return mdlDialog_find(DISCIPLINEDIALOG_ID_Settings, nullptr);
}

void disciplineDialog_initManager(int mode)
{
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    // Any mode other than 1 counts as feature tables, and iMode is stored as 0 or 1 so that later
    // tests against 1 hold.
    const bool reporting = mode == 1;
    state.iMode = reporting ? 1 : 0;
    state.bSettingsAllowed = !reporting;
    copyWide(state.cListDirW, reporting ? config.cReportDisciplinesDirW : config.cDisciplinesDirW);
    // An empty locked list goes to the model builder until someone fills it.
    state.cLockedListW[0] = 0;
    copyField(state.cActiveNameA, reporting ? gSettings.dialog.report.cDatabaseNameA : gSettings.login.Discipline);
    copyWide(state.cFileDsnPathW, wideOfTChars(reporting ? config.cReportFileDsnDirP : config.cFileDsnDirP));
}

// The fields here are the ones the dialog items edit through their access strings. Storage type 0
// selects the Database button, and the cleared modified flag makes disciplineDialog_update disable
// OK.
void disciplineDialog_setDefaults()
{
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    state.iEditStorageType = 0;
    state.cEditTitleW[0] = 0;
    state.cEditNameA[0] = 0;
    state.bEditModified = 0;
    state.cEditCfgFileA[0] = 0;
    state.cEditCopyFromA[0] = 0;
    state.cEditBorderFileA[0] = 0;
    state.cEditBorderModelA[0] = 0;
    state.iEditBorderKind = 0;
    state.cEditMasterUnitA[0] = 0;
    state.cEditSubUnitA[0] = 0;
    state.iEditMasterUnit = 0;
    state.iEditSubUnit = 0;
    state.dEditBorderScale = 0;
}

/* ---- the list ---- */

int disciplineDialog_rebuildListModel(RawItemHdr* listBox, const wchar_t* folder, const wchar_t* lockedList,
                                      char* activeName, int* activeType, const char* noDisciplineName,
                                      const wchar_t* fileDsnPath)
{
    // The old model is needed to release it later; a list box without one is refused before
    // anything changes.
    ListModel* old = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
    if (!old)
        return QX_ERROR;
    bool found = false;
    int  row = -1, column = -1;
    // Read before the models are exchanged, because the row is selected again in the new model
    // further down.
    mdlDialog_listBoxGetNextSelection(&found, &row, &column, listBox);

    char folderA[MAXFILELENGTH] = "", lockedA[256] = "";
    qxData_wideToCp1252Field(folderA, sizeof folderA, folder ? folder : L"");
    qxData_wideToCp1252Field(lockedA, sizeof lockedA, lockedList ? lockedList : L"");
    /* built aside: the list box keeps showing the old model until the new one is whole */
    ListModel* model = nullptr;
    if (disciplines_buildListModel(&model, folderA, lockedA, activeName, activeType, noDisciplineName, fileDsnPath) !=
        QX_SUCCESS)
    {
        // A failed build may still have handed back a model, which belongs to nobody else at this
        // point.
        if (model)
            mdlListModel_destroy(model, true);
        return QX_ERROR;
    }
    // The new model is installed before the old one is destroyed, so the list box never refers to
    // a freed model.
    mdlDialog_listBoxSetListModelP(listBox, model, 2);
    mdlListModel_destroy(old, true);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);

    const int rows = mdlListModel_getRowCount(model);
    if (found && rows > 0)
    {
        // With row 5 selected and four rows left, the selection goes to row 0. With no rows at
        // all, nothing is selected.
        if (row >= rows)
            row = 0;
        mdlDialog_listBoxSelectCells(listBox, row, row, 0, 1, true, false);
        mdlDialog_listBoxSetTopRow(listBox, row);
    }
    return QX_SUCCESS;
}

int disciplineDialog_refreshManager()
{
    // A closed manager gives a null dialog, which rawItemOf turns into a null list and so into
    // QX_ERROR.
    MSDialog*   manager = disciplineDialog_getManagerDialogP();
    RawItemHdr* list = rawItemOf(manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List);
    if (!list)
        return QX_ERROR;
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    DICTIONARY_SETTINGS_CONFIG&      config = gSettings.config;
    /* the reporting manager lists the reporting File DSNs */
    TChar*& path = state.iMode == 1 ? config.cReportFileDsnDirP : config.cFileDsnDirP;
    // path is a reference to the settings pointer, so freeing and assigning here replace the
    // setting itself. The old value has to be freed first, as the next statement overwrites the
    // pointer.
    qxConfig_free(path);
    path = qxConfig_getExpandedCfgVarFileList(
        state.iMode == 1 ? TEXT("_QUILLMARSH_REPORT_FILEDSN_DIR") : TEXT("_QUILLMARSH_FILEDSN_DIR"), true);
    // The rebuild reads the state's copy and not the settings pointer, so the copy must be renewed
    // before it.
    copyWide(state.cFileDsnPathW, wideOfTChars(path));
    const int status = disciplineDialog_rebuildListModel(list, state.cListDirW, state.cLockedListW, state.cActiveNameA,
                                                         nullptr, nullptr, state.cFileDsnPathW);
    // Runs after a failed rebuild too, so that the buttons agree with whatever the list box shows
    // now.
    disciplineDialog_updateMgr(manager);
    return status;
}

void disciplineDialog_updateMgr(MSDialog* manager)
{
    if (!manager)
        return;
    if (RawItemHdr* bar = rawItemOf(manager, RTYPE_MenuBar, DISCIPLINEDIALOG_ITEM_MenuBar))
    {
        // Inserted when missing, so repeated updates do not add a second Options menu. The lookup
        // is repeated afterwards to get the menu that is now in the bar.
        if (!mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, DISCIPLINEDIALOG_MENU_Options))
            mdlDialog_menuBarInsertMenu(bar, &kOptionsMenu, -1);
        MenuRef* menu = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, DISCIPLINEDIALOG_MENU_Options);
        const bool disabled = gSettings.dialog.prompts.disabled.iCreateNewDisciplineConfig != 0;
        // The item is worded as disabling the prompt, so the mark 2 goes with a disabled prompt
        // and 1 with an active one.
        mdlDialog_textPDMItemSetMark(menu, mdlDialog_menuBarFindItem(menu, DISCIPLINEDIALOG_MENU_CreateCfg),
                                     disabled ? 2 : 1);
    }
    const bool administrator = isAdministrator();
    // Stays false when the list box is absent, which keeps Delete, Rename and Settings disabled.
    bool       selected = false;
    if (RawItemHdr* list = rawItemOf(manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List))
    {
        int row = -1, column = -1;
        mdlDialog_listBoxGetNextSelection(&selected, &row, &column, list);
    }
    enableItem(manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List, administrator);
    enableItem(manager, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_New, administrator);
    // These three act on the selected discipline, so administrator rights alone are not enough for
    // them.
    for (Int32 id : {DISCIPLINEDIALOG_ITEM_Delete, DISCIPLINEDIALOG_ITEM_Rename, DISCIPLINEDIALOG_ITEM_Settings})
        enableItem(manager, RTYPE_PushButton, id, administrator && selected);
    mdlDialog_itemsSynch(manager);
}

int disciplineDialog_update(MSDialog* settings)
{
    if (!settings)
        return QX_ERROR;
    // bEditModified decides here, so code that changes an edited field has to set it before
    // calling this.
    enableItem(settings, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_OK, gSettings.dialog.disciplines.bEditModified != 0);
    mdlDialog_itemsSynch(settings);
    return QX_SUCCESS;
}

/* ---- the border-model combo ---- */

static int notRecognised(const std::wstring& path)
{
    qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING, L"WARNING: CAD File not in a recognised format:\n'%ls'.",
                             path.c_str());
    return QX_ERROR;
}

// Works in three steps: it drops the combo's old list, finds the kind of the border file, then
// builds and installs a new list. The old list goes first, so after a refused file the combo has
// no list.
int disciplineDialog_updateCells(RawItemHdr* modelCombo)
{
    if (!modelCombo)
        return QX_ERROR;
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    if (StringList* old = mdlDialog_comboBoxGetStrListP(modelCombo))
    {
        // Detached from the combo before it is destroyed, so the combo never holds a freed list.
        mdlDialog_comboBoxSetStrListP(modelCombo, nullptr, 1);
        mdlStringList_destroy(old);
    }
    WChar wide[MAXFILELENGTH] = L"";
    qxData_wideFromCp1252Field(wide, MAXFILELENGTH, state.cEditBorderFileA, sizeof state.cEditBorderFileA);
    const std::wstring path = wide;
    std::vector<TChar> pathT(4 * path.size() + 1);
    qxTChar_fromwcs(pathT.data(), path.c_str(), pathT.size() - 1);
    // Guarantees an end to the text even if the conversion fills the whole buffer.
    pathT.back() = 0;

    int kind = 0, format = 0;
    if (qxFile_getCADFileType(pathT.data(), &kind, &format, nullptr) != 0)
        return notRecognised(path);
    StringList* names = mdlStringList_create(0, 1);
    if (state.iEditBorderKind == 0)
    {
        // A range test: it relies on the accepted kinds lying between QXFILE_CAD_DESIGNFILE and
        // QXFILE_CAD_DXF in the numbering of the constants.
        if (kind < QXFILE_CAD_DESIGNFILE || kind > QXFILE_CAD_DXF)
        {
            mdlStringList_destroy(names);
            return notRecognised(path);
        }
        // A recognised file of another format has no models to list, so its one model is named
        // without a message. The unused name list must be destroyed here, as on each early return
        // after its creation.
        if (format != 8)
        {
            mdlStringList_destroy(names);
            copyField(state.cEditBorderModelA, "Default");
            return QX_ERROR;
        }
        ListModel* models = mdlListModel_create(1);
        qxListModel_getModelsFromDgn(models, path.c_str());
        for (int row = 0; row < mdlListModel_getRowCount(models); ++row)
        {
            const MSWChar* name =
                mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(models, row), 0));
            long index = 0;
            // Position -1 appends, and index receives the place of the new member for the next
            // call. A cell without text becomes an empty name, which keeps the members in the
            // order of the rows.
            mdlStringList_insertMember(&index, names, -1, 1);
            mdlStringList_setMember(names, index, name ? name : L"", nullptr);
        }
        mdlListModel_destroy(models, true);
    }
    else
    {
        if (kind != QXFILE_CAD_DESIGNFILE && kind != QXFILE_CAD_CELLLIBRARY)
        {
            mdlStringList_destroy(names);
            qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING, L"This file is not a valid %ls cell library:\n\n '%ls'",
                                     gSettings.productName, path.c_str());
            return QX_ERROR;
        }
        qxStringList_getCells(names, pathT.data(), 1, false, true);
    }
    // From here on the combo holds the list; the next call fetches it from there and destroys it.
    mdlDialog_comboBoxSetStrListP(modelCombo, names, 1);
    MSWChar* first = nullptr;
    // An empty list leaves the model name as it was. Otherwise the first name passes through a
    // 512-byte CP1252 buffer and is cut to the field.
    if (mdlStringList_size(names) > 0 && mdlStringList_getMember(&first, nullptr, names, 0) == SUCCESS && first)
    {
        char firstA[512] = "";
        qxData_wideToCp1252Field(firstA, sizeof firstA, first);
        copyField(state.cEditBorderModelA, firstA);
    }
    return QX_SUCCESS;
}
