/* The discipline manager's hooks: the items of the Manage Disciplines and Discipline
   Settings dialogs, the new-discipline dialog's copy-from combo and the settings dialog. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include "disciplineDialog.h"
#include "dialog.h"
#include "dialogResources.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"

#define DH_MESSAGE_NEWDISCIPLINE_KEY 58   /* claimed without action by the copy-from combo */

namespace {

// The id alone is the key: the item's type is not recorded, so items of different types that share
// an id would also share the text.
struct DisciplineHelp
{
    Int32          item;
    const wchar_t* text;
};

// Searched from the top by disciplineHooks_helpText, which stops at the first match. A second
// entry for an id already listed would never be shown. The order has no other effect.
const DisciplineHelp kHelp[] = {
    {34081, L"Opens a dialog box allowing the Feature Tables to be chosen from a list."},
    {34083, L"This button allows the administrator to view and edit the configuration for the current discipline, "
            L"using a Text Editor such as Notepad. This configuration file is loaded every time the user logs into "
            L"this discipline."},
    {34137, L"This button allows the administrator to edit the current list of feature and reporting databases used "
            L"by Quillmarsh."},
    {34193, L"This button allows the administrator to view and edit the configuration for the current discipline, "
            L"using the Preferences Editor. This configuration is file loaded every time the user logs into this "
            L"discipline."},
    {34454, L"Saves any changes made to the Discipline and closes this window."},
    {34455, L"Discards any changes made to the Discipline and closes this window."},
    {34456, L"Opens Windows Explorer in the loction of the databases File DSNs."},
    {34457, L"This button allows the administrator to view the feature table files used by the current Discipline."},
    {34491, L"Opens a File Selector dialog to choose the border sheet file or cell."},
    {34493, L"Inserts a row into the list box at the currently selected position."},
    {34494, L"Deletes a row from the list box at the currently selected position."},
    {34495, L"Opens a File Selector dialog to choose the DGNLIB files."},
    {35053, L"If ON, then the specified database will always be used for reporting in this discipline."},
    {35280, L"If ON, then the specified Feature Tables will always be used for this discipline."},
    {35291, L"If ON, then only one specified Global Origin is allowed for this discipline."},
    {35292, L"If ON, then the specified Workspace User must be active when in this discipline."},
    {35293, L"If ON, then the specified Workspace Project must be active when in this discipline."},
    {35294, L"If ON, then the specified Workspace Interface must be active when in this discipline."},
    {35352, L"If ON, then the user is allowed to choose Feature Tables in addition to the one locked for this "
            L"discipline."},
    {35355, L"If ON, then the specified database will always be used for this discipline."},
    {35360, L"If ON, then the user will only be allowed to log in to the specified standard."},
    {36366, L"Represents the path to either the cell library or the reference file used for this border."},
    {36369, L"This field represents the Master Unit (MU) label."},
    {36370, L"This field represents the number of Sub Units per Master Unit."},
    {36371, L"This field represents the Sub Unit (SU) label."},
    {36372, L"This field represents the number of positional Units of Resolution (UORs) per Sub Unit."},
    {36373, L"This field represents the X coordinate of the Global Origin"},
    {36374, L"This field represents the Y coordinate of the Global Origin"},
    {36375, L"Specifies the name of the Workspace User which is associated with this discipline."},
    {36376, L"Specifies the name of the Workspace Project which is associated with this discipline."},
    {36377, L"Specifies the name of the Workspace Interface which is associated with this discipline."},
    {36722, L"Specifies the Feature Tables that will be locked in for this discipline."},
    {36756, L"Displays the full path to the current Discipline configuration file."},
    {36812, L"Displays the list of allowed border sheet reference files and cells."},
    {36813, L"Displays the list of allowed working units in this discipline."},
    {37079, L"Differentiates between border sheets placed as reference files or cells."},
    {37081, L"Specifies the way the scale is interpreted for this border. 'Fixed' means the scale is always set to a "
            L"defined value. 'User defined' means the scale will be set by the user when the design is opened. 'From "
            L"Attachment' means the scale will be calculated from the attachment scale of the cell or model."},
    {38029, L"Specifies the database that will be locked in for this discipline."},
    {38030, L"Specifies the database that will be used for reporting in for this discipline."},
    {38031, L"Specifies the name of the standard that the user is locked into using."},
    {38038, L"Represents the model name of the border sheet. This may be a cell name or a model within the reference "
            L"file."},
    {38654, L"Specifies the scale represented by this border sheet."},
    {40155, L"Defines the Discipline storage as a database. This means that all CAD standards and user messages will "
            L"be stored as tables in a database, and an ODBC datasource will be used to connect to the database."},
    {40156, L"Defines the Discipline storage as a Native datastore. This is typically much faster than a database, "
            L"and means CAD standards and user messages will be stored within a folder based on the discipline."},
    {40157, L"Read-only Quillmarsh Native DataStore."},
    {42432, L"Controls what Quillmarsh Database and Feature Tables must be used for this discipline."},
    {42433, L"Controls what border sheets can be used for this discipline."},
    {42434, L"Controls what coordinate system is allowed for this discipline."},
    {42435, L"Controls what Workspace User, Project and Interface is required for this discipline."},
};

/* the key-ins the buttons send */
struct DisciplineButton
{
    Int32  item;
    // Handed unchanged to mdlDialog_pushButtonSetInfo when the button is created, so pressing the
    // button is handled by the host's command dispatch and not by the BUTTON branch of
    // disciplineHooks_generic.
    UInt64 command;
};
// Push buttons missing from this table keep whatever their resource gives them. The number for
// Settings is also queued by a double-click in the discipline list (disciplineHooks_generic), so
// the two must be changed together.
const DisciplineButton kButtons[] = {
    {DISCIPLINEDIALOG_ITEM_New, 0x0315030000000000ULL},         {DISCIPLINEDIALOG_ITEM_Delete, 0x0315040000000000ULL},
    {DISCIPLINEDIALOG_ITEM_Rename, 0x0315050000000000ULL},      {DISCIPLINEDIALOG_ITEM_Settings, 0x03150A0000000000ULL},
    {DISCIPLINEDIALOG_ITEM_EditCfgText, 0x03150A0200000000ULL}, {DISCIPLINEDIALOG_ITEM_EditCfgPref, 0x0313140000000000ULL},
    {DISCIPLINEDIALOG_ITEM_ExploreDsn, 0x03150A0400000000ULL},  {DISCIPLINEDIALOG_ITEM_ExploreDir, 0x03150A0300000000ULL},
    {DISCIPLINEDIALOG_ITEM_DataSources, 0x0314080000000000ULL},
};

// Null for a null dialog or when the dialog has no item of this type and id. The mode change in
// stateChanged relies on that to skip the rebuild when there is no list to fill.
RawItemHdr* rawOf(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

// Does nothing when the dialog lacks the item. Callers can therefore run it while a dialog is
// still being set up, or for a button that a dialog does not have.
void enable(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    if (DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr)
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

// Releases the model attached to a list box or combo box. The combo flag must match the real type
// of the raw item, because it picks which family of accessors is used. An item without a model is
// left alone.
void destroyListModel(RawItemHdr* raw, bool combo)
{
    ListModel* model = combo ? mdlDialog_comboBoxGetListModelP(raw) : mdlDialog_listBoxGetListModelP(raw);
    if (!model)
        return;
    // Detached before it is destroyed, so that the item never holds a pointer to freed memory.
    if (combo)
        mdlDialog_comboBoxSetListModelP(raw, nullptr);
    else
        mdlDialog_listBoxSetListModelP(raw, nullptr, 2);
    mdlListModel_destroy(model, true);
}

// The counterpart of destroyListModel for items filled from a string list. An item carries one or
// the other, and the DESTROY branch of disciplineHooks_generic has to choose the function that
// fits.
void destroyStrList(RawItemHdr* raw, bool combo)
{
    StringList* list = combo ? mdlDialog_comboBoxGetStrListP(raw) : mdlDialog_listBoxGetStrListP(raw);
    if (!list)
        return;
    if (combo)
        mdlDialog_comboBoxSetStrListP(raw, nullptr, 1);
    else
        mdlDialog_listBoxSetStrListP(raw, nullptr, 1);
    mdlStringList_destroy(list);
}

/* The discipline list of the manager state; null when it cannot be built. activeType may
   be null; activeName (the state's, or a copy where the state must stay) follows the build. */
ListModel* buildStateList(char* activeName, int* activeType)
{
    // The state holds the folder and the locked names as wide text but the builder takes them as
    // 8-bit text, so both are converted to Windows-1252 first. The File DSN path is passed on
    // wide, as it is.
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    char folder[MAXFILELENGTH] = "", locked[256] = "";
    qxData_wideToCp1252Field(folder, sizeof folder, state.cListDirW);
    qxData_wideToCp1252Field(locked, sizeof locked, state.cLockedListW);
    ListModel* model = nullptr;
    if (disciplines_buildListModel(&model, folder, locked, activeName, activeType, nullptr,
                                   state.cFileDsnPathW) != QX_SUCCESS)
    {
        // A failed build may still have produced a model. It is released here, so the caller gets
        // either a complete model, which it then owns, or null.
        if (model)
            mdlListModel_destroy(model, true);
        return nullptr;
    }
    return model;
}

// Returns the first matching row from startRow on, or -1. Passing the last hit plus one continues
// the search, which is how createManagerList reaches a second entry of the same name.
int findName(ListModel* model, const char* nameA, int startRow)
{
    WChar name[256] = L"";
    qxData_wideFromCp1252Field(name, 256, nameA, std::strlen(nameA));
    // The key only points at the local buffer, so it is valid no longer than this call. The name
    // is widened first because the search compares wide strings.
    MSValueDescr key{};
    key.formatType = FMT_WSTRING;
    key.value.wStr = name;
    int row = -1, column = -1;
    if (mdlListModel_search(&row, &column, model, &key, startRow, 0) != SUCCESS)
        return -1;
    return row;
}

/* Storage buttons of the settings dialog by the chosen storage type, then OK. */
void enableStorageButtons(MSDialog* db)
{
    // Every storage type other than the database one counts as native here: for the database the
    // File DSN and data source buttons are on and the folder button off, otherwise the reverse. It
    // runs both when the buttons are initialised and after each change of storage.
    const bool database = gSettings.dialog.disciplines.iEditStorageType == STORAGE_MODE_DATABASE;
    enable(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_ExploreDsn, database);
    enable(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_DataSources, database);
    enable(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_ExploreDir, !database);
    disciplineDialog_update(db);
}

void createManagerList(DialogItemMessage* m)
{
    // Builds the model, attaches it, then selects the active discipline. The order matters, since
    // the selection calls need the model in place and disciplineDialog_updateMgr comes last, when
    // the selection is settled.
    RawItemHdr* list = m->dialogItemP->rawItemP;
    // Stays -1 when the build gives no type, and the comparison of types below is then skipped.
    int         foundType = -1;
    ListModel*  model = buildStateList(gSettings.dialog.disciplines.cActiveNameA, &foundType);
    // A list that cannot be built becomes an empty two-column model, so the search and selection
    // below still have a model to work on.
    if (!model)
        model = mdlListModel_create(2);
    mdlDialog_listBoxSetListModelP(list, model, 2);
    mdlDialog_listBoxSelectCells(list, 0, -1, 0, 1, false, false);
    // Read after the build, which was given this very field and may have changed it.
    const char* active = gSettings.dialog.disciplines.cActiveNameA;
    int         row = findName(model, active, 0);
    /* a File DSN and a folder may share the name: the one of the type the build found */
    if (row >= 0 && foundType >= 0 && disciplines_getStorageTypeFromListModelRow(model, row) != foundType)
    {
        // Example: the build found type 1, and the name stands in row 2 as type 0 and in row 5 as
        // type 1. The first search gives 2, the types differ, the search resumes at row 3 and
        // gives 5. Without a second entry the first row is kept.
        const int next = findName(model, active, row + 1);
        if (next >= 0)
            row = next;
    }
    if (row >= 0)
        mdlDialog_listBoxSelectCells(list, row, row, 0, 1, true, false);
    mdlDialog_listBoxSetTopRow(list, 0);
    disciplineDialog_updateMgr(m->db);
}

/* Cancel of the settings dialog: a modified discipline is offered for saving first. */
void cancelSettings(MSDialog* db)
{
    int action = ACTIONBUTTON_CANCEL;
    // An unmodified discipline skips the question and ends the dialog with the cancel action.
    if (gSettings.dialog.disciplines.bEditModified)
    {
        action = qxDialog_openMessageBox(-113, L"Do you wish to save the changes before closing the window?",
                                         MSGBOX_ICON_QUESTION);
        // Cancel in the question box means staying in the settings dialog, so no action button is
        // pressed. Yes and No both go on to close it, and the dialog ends with that answer as its
        // action.
        if (action == ACTIONBUTTON_CANCEL)
            return;
        if (action == ACTIONBUTTON_YES)
            disciplineFile_saveChanges();
    }
    mdlDialog_actionButtonPress(db, action);
}

void stateChanged(DialogItemMessage* m)
{
    const DialogItem* item = m->dialogItemP;
    MSDialog*         db = m->db;
    // Filters by type before any id is looked at: a toggle, tab or option button never reaches the
    // cases below, even if its id equals one of them.
    switch (item->type)
    {
    case RTYPE_ToggleButton:
    case RTYPE_TabPageList:
    case RTYPE_TabPage:
    case RTYPE_OptionButton:
        return;
    default:
        break;
    }
    switch (item->id)
    {
    case DISCIPLINEDIALOG_ITEM_List:
        if (item->type == RTYPE_ListBox)
            disciplineDialog_updateMgr(db);
        break;
    case DISCIPLINEDIALOG_ITEM_Database:
    case DISCIPLINEDIALOG_ITEM_Native:
    case DISCIPLINEDIALOG_ITEM_ReadOnly:
        // Set on any of the three changes, even when the user returns to the former choice. From
        // then on cancelSettings asks before closing.
        gSettings.dialog.disciplines.bEditModified = 1;
        enableStorageButtons(db);
        break;
    case DISCIPLINEDIALOG_ITEM_ModeTables:
    case DISCIPLINEDIALOG_ITEM_ModeReports:
    {
        DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
        // Comes first because the rebuild below reads the folder, the locked names and the File
        // DSN path from the manager state, which has to belong to the new mode by then.
        disciplineDialog_initManager(state.iMode);
        MSDialog* manager = disciplineDialog_getManagerDialogP();
        if (RawItemHdr* list = rawOf(manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List))
        {
            disciplineDialog_rebuildListModel(list, state.cListDirW, state.cLockedListW, state.cActiveNameA, nullptr,
                                              nullptr, state.cFileDsnPathW);
            disciplineDialog_updateMgr(manager);
        }
        break;
    }
    case DISCIPLINEDIALOG_ITEM_BorderFile:
        // The choices in the model combo depend on the border file, so they are refreshed before
        // the items are synchronised with their values.
        disciplineDialog_updateCells(rawOf(db, RTYPE_ComboBox, DISCIPLINEDIALOG_ITEM_BorderModel));
        mdlDialog_itemsSynch(db);
        break;
    case DISCIPLINEDIALOG_ITEM_Scale:
        // The help for the scale is shown on a change of value too, not just when the item gets
        // the focus.
        dialog_displayMLText(db, DISCIPLINEDIALOG_ITEM_Help, disciplineHooks_helpText(item->id));
        break;
    default:
        break;
    }
}

} // namespace

// Never returns null: an id without an entry gives the fallback text, so callers can display the
// result directly. The texts are string literals and must not be freed.
const wchar_t* disciplineHooks_helpText(Int32 itemId)
{
    for (const DisciplineHelp& help : kHelp)
        if (help.item == itemId)
            return help.text;
    return L"Unknown dialog item.";
}

void disciplineHooks_generic(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    DialogItem* item = m->dialogItemP;
    // Every branch below reads the item's type or id, so a message without an item is handed back
    // as not understood.
    if (!item)
    {
        m->msgUnderstood = false;
        return;
    }
    // No branch sets msgUnderstood to true. A handled message keeps the value the flag had on
    // entry, and only refused messages clear it.
    switch (m->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (item->type == RTYPE_ListBox && item->id == DISCIPLINEDIALOG_ITEM_List)
            createManagerList(m);
        else if (item->type == RTYPE_PushButton)
            for (const DisciplineButton& button : kButtons)
                if (button.item == item->id)
                    mdlDialog_pushButtonSetInfo(item->rawItemP, button.command, 0, false);
        break;
    case DITEM_MESSAGE_DESTROY:
        // Both type and id are tested, since each kind of item needs its own release. The border
        // lists are matched as a range of three consecutive ids starting at
        // DISCIPLINEDIALOG_ITEM_Borders, so those ids have to stay adjacent.
        if (item->type == RTYPE_ListBox && item->id == DISCIPLINEDIALOG_ITEM_List)
            destroyListModel(item->rawItemP, false);
        else if (item->type == RTYPE_ComboBox &&
                 (item->id == DISCIPLINEDIALOG_ITEM_MasterUnit || item->id == DISCIPLINEDIALOG_ITEM_SubUnit))
            destroyListModel(item->rawItemP, true);
        else if (item->type == RTYPE_ListBox && item->id >= DISCIPLINEDIALOG_ITEM_Borders &&
                 item->id <= DISCIPLINEDIALOG_ITEM_Borders + 2)
            destroyStrList(item->rawItemP, false);
        else if (item->type == RTYPE_ComboBox && item->id == DISCIPLINEDIALOG_ITEM_BorderModel)
            destroyStrList(item->rawItemP, true);
        break;
    case DITEM_MESSAGE_BUTTON:
        if (item->type == RTYPE_ListBox && item->id == DISCIPLINEDIALOG_ITEM_List)
        {
            // Waits for the release of the second click, so one double-click queues the command
            // once. The settings command is queued, not run inside the list box's own message.
            if (m->u.button.buttonTrans == BUTTONTRANS_UP && m->u.button.clicked == 2)
                mdlDialog_cmdNumberQueue(true, 0x03150A0000000000ULL, L"", nullptr);
        }
        else if (item->type == RTYPE_PushButton && item->id == DISCIPLINEDIALOG_ITEM_OK)
            mdlDialog_actionButtonPress(m->db, DISCIPLINEDIALOG_ITEM_OK);
        else if (item->type == RTYPE_PushButton && item->id == DISCIPLINEDIALOG_ITEM_Cancel)
            cancelSettings(m->db);
        break;
    case DITEM_MESSAGE_KEYSTROKE:
        if (item->id == DISCIPLINEDIALOG_ITEM_Name && item->type == RTYPE_Text)
        {
            // Brings the typed text into the state at each key. Without it the next line would
            // test the name as it was before the key, and OK would lag one character behind.
            mdlDialog_itemSetState(nullptr, m->db, item->itemIndex);
            enable(m->db, RTYPE_PushButton, ITEMID_OK, gSettings.dialog.disciplines.cEditNameA[0] != 0);
        }
        else
            m->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_FOCUSIN:
        // The same hook serves dialogs without a help field, so the field is looked up before
        // anything is written to it.
        if (mdlDialog_itemGetByTypeAndId(m->db, RTYPE_MLText, DISCIPLINEDIALOG_ITEM_Help, 0))
            dialog_displayMLText(m->db, DISCIPLINEDIALOG_ITEM_Help, disciplineHooks_helpText(item->id));
        break;
    case DITEM_MESSAGE_STATECHANGED:
        stateChanged(m);
        break;
    case DITEM_MESSAGE_INIT:
        // Runs for each push button as it is initialised. The final state therefore does not
        // depend on the order in which the buttons come up.
        if (item->type == RTYPE_PushButton && m->dialogId == DISCIPLINEDIALOG_ID_Settings)
            enableStorageButtons(m->db);
        break;
    default:
        m->msgUnderstood = false;
        break;
    }
}

void disciplineHooks_listBox(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    // Claims the initialisation message alone; everything else goes back to the host as not
    // understood.
    m->msgUnderstood = m->messageType == DITEM_MESSAGE_INIT;
}

void disciplineHooks_newDiscipline(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    DialogItem* item = m->dialogItemP;
    switch (m->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        if (!item)
            break;
        // A new reporting discipline is just an empty folder with nothing to copy from, so the
        // combo is hidden and gets no model. The DESTROY branch then finds nothing to release.
        if (gSettings.dialog.disciplines.iMode == 1)
        {
            mdlDialog_itemHide(m->db, item->itemIndex, false);
            break;
        }
        // The build may write to the name it is given. Working on a copy keeps the active
        // discipline of the manager unchanged while this dialog is open.
        char active[sizeof gSettings.dialog.disciplines.cActiveNameA];
        std::memcpy(active, gSettings.dialog.disciplines.cActiveNameA, sizeof active);
        ListModel* model = buildStateList(active, nullptr);
        // Even without a list of disciplines the combo needs a model, so that the default
        // configuration can still be offered.
        if (!model)
            model = mdlListModel_create(2);
        ListRow* row = mdlListRow_create(model);
        ListCell* cell = mdlListRow_getCellAtIndex(row, 0);
        mdlListCell_setStringValue(cell, DISCIPLINEDIALOG_DEFAULT_CONFIG, true);
        mdlListCell_setIcon(cell, RTYPE_IconCmd, DISCIPLINEDIALOG_ICON_Default, mdlSystem_getCurrMdlDesc());
        // Inserted at index 0, ahead of all disciplines, so the default configuration is the first
        // choice; in an empty model it is the only one.
        mdlListModel_insertRow(model, row, 0);
        // The combo holds the model from here on, and the DESTROY branch below is what frees it.
        mdlDialog_comboBoxSetListModelP(item->rawItemP, model);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        if (item)
            destroyListModel(item->rawItemP, true);
        break;
    // Claimed on purpose with nothing to do: leaving msgUnderstood alone is what separates these
    // messages from the default branch.
    case DH_MESSAGE_NEWDISCIPLINE_KEY:
    case DITEM_MESSAGE_KEYSTROKE:
    case DITEM_MESSAGE_STATECHANGED:
    case DITEM_MESSAGE_INIT:
        break;
    default:
        m->msgUnderstood = false;
        break;
    }
}

void disciplineHooks_editDialog(void* message)
{
    auto* m = static_cast<DialogMessage*>(message);
    switch (m->messageType)
    {
    case DIALOG_MESSAGE_INIT:
        // An empty title in the state leaves the window with the title it already has.
        if (gSettings.dialog.disciplines.cEditTitleW[0])
            mdlWindow_titleSet(m->db, gSettings.dialog.disciplines.cEditTitleW);
        break;
    case DIALOG_MESSAGE_CREATE:
    case DIALOG_MESSAGE_DESTROY:
        break;
    default:
        m->msgUnderstood = false;
        break;
    }
}
