/* The standard key-ins: the CAD Standards list box with New, Rename and Delete, and the
   wizard that runs when the server holds no standard yet. */
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "admin.h"
#include "disciplineCmd.h"
#include "disciplineDialog.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlHeap.h"
#include "mdlSystem.h"
#include "winCrt.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxTChar.h"
#include "standard.h"
#include "standardPrivate.h"
#include "qxList.h"
#include "serverSetup.h"
#include "users.h"
#include "mdlStringList.h"
#include "winCrt.h"

// Runs the key-ins that list, create, rename and delete CAD standards, each standard being a
// folder on disk, and the wizard that fills a server holding none. New, Rename and Delete are
// pushed as queued commands from the list box that the edit key-in opens, so each looks that box
// up again and takes its row from there. The folder is changed first and the list row only after
// that succeeded. The active standard, discipline and storage type live in gSettings.login; code
// that changes them queues the database commands, which run later and read the new values.
#define CMD_STANDARD_NEW        0x0325010000000000ULL
#define CMD_STANDARD_DELETE     0x0325020000000000ULL
#define CMD_STANDARD_RENAME     0x0325050000000000ULL
#define CMD_DISCIPLINE_MANAGER  0x0315010000000000ULL
#define CMD_DATABASE_CONNECT    0x0314010000000000ULL
#define CMD_DATABASE_DISCONNECT 0x0314020000000000ULL

#define STANDARD_ICON        39177
#define ICON_NEW             39160
#define ICON_RENAME          39161
#define ICON_DELETE          38813
#define LOGIN_DIALOG_ID      20
#define STANDARDS_LIST_TITLE L"CAD Standards"

// Both names must match the shipped sample data: the first is activated as the standard after the
// copy, the second is the discipline and also the base name of the example drawing.
#define SAMPLE_STANDARD   L"Olvenna Software"
#define SAMPLE_DISCIPLINE L"Quillmarsh Demo"

// Shared by the edit key-in, which asks it when there is nothing to list, and by the wizard's
// first question.
static const wchar_t* const NO_STANDARDS_QUESTION =
    L"No CAD Standards have been defined.\n\nDo you wish to create a new standard now?";

// The command is only put in the queue and runs after the current one has returned, so settings
// changed after this call are already in place when it starts.
static void standardQueue(UInt64 command)
{
    mdlDialog_cmdNumberQueue(true, command, nullptr, nullptr);
}

// Widens an 8-bit settings field through a buffer of 256 characters. The text must be non-null and
// terminated, because its length is measured here. The result is a copy, so a c_str() taken from
// the temporary is good only within the same expression.
static std::wstring standardWide(const char* text)
{
    WChar wide[256] = L"";
    qxData_wideFromCp1252Field(wide, 256, text, std::strlen(text));
    return wide;
}

// The right is checked only once the login gate has passed. Every key-in that changes standards
// calls this before it touches anything.
static bool standardAdminGates()
{
    return admin_loginGate() && admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator"));
}

/* ---- the open CAD Standards box ---- */

static MSDialog* standardListBox(RawItemHdr** list)
{
    // The same dialog id serves any list shown by the modify box, so the title kept in the shared
    // box state must match as well. Without that test a key-in could edit the rows of an unrelated
    // list.
    MSDialog* db = qxDialog_find(QXLIB_DIALOGID_MsgBoxListModify);
    if (!db || std::wcscmp(QXLIB_DIALOG_msgBoxState.title, STANDARDS_LIST_TITLE) != 0)
        return nullptr;
    // The item is looked up anew on each call, so no pointer to it outlives the box.
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
    if (!item)
        return nullptr;
    if (list)
        *list = item->rawItemP;
    return db;
}

// A missing model, row or text gives an empty string instead of a null pointer, so callers can use
// the result directly.
static std::wstring standardRowName(RawItemHdr* list, int row)
{
    ListModel*     model = mdlDialog_listBoxGetListModelP(list);
    ListRow*       r = model ? mdlListModel_getRowAtIndex(model, row) : nullptr;
    const MSWChar* name = r ? mdlListCell_getStringValue(mdlListRow_getCellAtIndex(r, 0)) : nullptr;
    return name ? name : L"";
}

// The first call clears the selection over the whole range without a redraw, the second selects
// column 0 of the one row and draws. Left out, the clearing would let earlier rows stay selected
// beside the new one. The row is also scrolled to the top, so one appended at the end becomes
// visible.
static void standardSelectRow(RawItemHdr* list, int row)
{
    mdlDialog_listBoxSelectCells(list, 0, INT_MAX, 0, INT_MAX, false, false);
    mdlDialog_listBoxSelectCells(list, row, row, 0, 0, true, true);
    mdlDialog_listBoxSetTopRow(list, row);
}

/* The row selected in the open CAD Standards box and its name; -1 when the box is not open
   or no row is selected. */
static int standardSelected(RawItemHdr** list, std::wstring* name)
{
    // The list pointer is filled by this call, so list must not be null here, although
    // standardListBox itself accepts null. On -1 the name is left as it was.
    if (!standardListBox(list))
        return -1;
    const int row = standard_selectedRow(*list);
    if (row >= 0)
        *name = standardRowName(*list, row);
    return row;
}

/* Makes the standard active and reads the disciplines folder again. */
static void standardActivate(const wchar_t* name)
{
    // The rereading takes place inside standard_setActive, which does it because the disciplines
    // folder follows the standard.
    standard_setActive(name);
}

// The comparison ignores case, as the standards list does when it looks for the selected row. It
// reads the stored login name, so after a rename on disk it must still be given the old name until
// the new one is activated.
static bool standardIsActive(const std::wstring& name)
{
    return _wcsicmp(standardWide(gSettings.login.cStandardA).c_str(), name.c_str()) == 0;
}

/* ---- key-ins ---- */

void cmd_quillmarsh_standard_new(const MSWChar* unparsed)
{
    if (!standardAdminGates())
        return;
    // Sized for the 255 characters the prompt allows plus the terminator. Text typed after the
    // key-in becomes the prompt's first proposal.
    wchar_t name[256] = L"";
    // The folder is created only after the prompt was accepted; a cancelled prompt or a failed
    // creation leaves list and settings untouched.
    if (standard_promptForName(name, unparsed) != ACTIONBUTTON_OK || standard_createFolder(name) != QX_SUCCESS)
        return;
    RawItemHdr* list = nullptr;
    // The box need not be open: this command is also queued from the question asked when no
    // standard exists. Then only the folder is made and there is no row to add.
    if (standardListBox(&list))
    {
        ListModel* model = mdlDialog_listBoxGetListModelP(list);
        ListRow*   row = mdlListRow_create(model);
        ListCell*  cell = mdlListRow_getCellAtIndex(row, 0);
        // The cell gets the same text and icon as the rows made by standard_buildListModel, so the
        // new row looks like the others until the list is built again.
        mdlListCell_setStringValue(cell, name, true);
        mdlListCell_setIcon(cell, RTYPE_Icon, STANDARD_ICON, nullptr);
        mdlListModel_addRow(model, row);
        mdlDialog_listBoxNRowsChangedRedraw(list, true);
        // The row was appended, so it is the last one: with three rows before, the count is now
        // four and index 3 is selected.
        standardSelectRow(list, mdlListModel_getRowCount(model) - 1);
    }
    // The new standard becomes active only while the login dialog is open. Activation comes before
    // the combo is rebuilt, and the synchronise then makes the dialog's items show the new state.
    if (MSDialog* login = qxDialog_find(LOGIN_DIALOG_ID))
    {
        standardActivate(name);
        loginDialog_buildStandardsCombo(login, nullptr, false, false, nullptr);
        mdlDialog_itemsSynch(login);
    }
}

void cmd_quillmarsh_standard_edit(const MSWChar*)
{
    if (!standardAdminGates())
        return;
    const MSWChar* folder = gSettings.config.cStandardsDirW;
    ListModel*     model = nullptr;
    int            rows = 0;
    // With no folder known, or one that does not exist, the model stays null and rows stays 0,
    // which leads to the question at the end.
    if (folder[0] && qxFile_dirExists(standard_tchar(folder).text))
    {
        // A writable copy is needed because the builder writes the first row's name back when the
        // active standard is not in the list. Passing the copy keeps the login settings unchanged.
        wchar_t selected[256];
        // wcsncpy adds no terminator when it fills all 255 places, so the last character is set by
        // hand.
        std::wcsncpy(selected, standardWide(gSettings.login.cStandardA).c_str(), 255);
        selected[255] = 0;
        standard_buildListModel(&model, folder, nullptr, selected, 0, 0, &rows);
    }
    // No extra text was passed, so a folder without sub-folders gives no row at all instead of a
    // placeholder, and the count alone tells whether there is something to show.
    if (rows > 0)
    {
        QXLIB_DIALOG_PushButton buttons[3];
        qxDialogMsgBox_initPushButton(&buttons[0], L"New", CMD_STANDARD_NEW, nullptr, 0, RTYPE_Icon, ICON_NEW, nullptr);
        qxDialogMsgBox_initPushButton(&buttons[1], L"Rename", CMD_STANDARD_RENAME, nullptr, 0, RTYPE_Icon, ICON_RENAME,
                                      nullptr);
        qxDialogMsgBox_initPushButton(&buttons[2], L"Delete", CMD_STANDARD_DELETE, nullptr, 0, RTYPE_Icon, ICON_DELETE,
                                      nullptr);
        // the box owns the list from here and destroys it when it closes
        qxDialogMsgBox_listBoxModify(nullptr, nullptr, nullptr, model, nullptr, STANDARDS_LIST_TITLE, &buttons[0],
                                     &buttons[1], &buttons[2], nullptr, standardHooks_listBox, nullptr, nullptr, false,
                                     false, nullptr, 0, 0);
        return;
    }
    // A model without rows was never handed to the box, so it still belongs to this function and
    // must be destroyed here.
    if (model)
        mdlListModel_destroy(model, true);
    // an empty standards folder offers the same as a missing one: there is nothing to list
    if (qxDialog_openMessageBox(-112, NO_STANDARDS_QUESTION, MSGBOX_ICON_QUESTION) == ACTIONBUTTON_OK)
        standardQueue(CMD_STANDARD_NEW);
}

void cmd_quillmarsh_standard_dialog(const MSWChar*)
{
    // Opens nothing itself; the discipline manager's own command does the work, along with
    // whatever checks it makes.
    standardQueue(CMD_DISCIPLINE_MANAGER);
}

void cmd_quillmarsh_standard_rename(const MSWChar*)
{
    if (!standardAdminGates())
        return;
    RawItemHdr*  list = nullptr;
    std::wstring oldName;
    // The row index is kept until the cell is rewritten below, so it must stay that of the
    // standard named in oldName.
    const int    row = standardSelected(&list, &oldName);
    if (row < 0)
        return;
    wchar_t            newName[256] = L"";
    // The prompt starts with the present name, so that a small correction need not be typed from
    // scratch.
    if (standard_promptForName(newName, oldName.c_str()) != ACTIONBUTTON_OK)
        return;
    // Tested before the rename is tried, so that a name already taken gets its own message rather
    // than the retry question about file privileges. Accepting the unchanged name also ends here,
    // as its folder exists.
    if (standard_dirExists(newName))
    {
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING,
                                 L"WARNING: Couldn't rename Standard to:\n '%ls'\n\nA standard with this name already "
                                 L"exists.",
                                 newName);
        return;
    }
    // Both paths are built once, so every retry and the error text refer to the same pair.
    const std::wstring from = standard_folderOf(oldName.c_str()), to = standard_folderOf(newName);
    // Repeats until the rename returns 0 or the user declines to retry. Nothing else has been
    // changed yet, so leaving the loop by the return keeps the old name everywhere.
    while (qxFile_rename(standard_tchar(from).text, standard_tchar(to).text) != 0)
        if (qxDialog_openMessageBoxV(-112, MSGBOX_ICON_WARNING,
                                     L"ERROR: Couldn't rename Standards directory:\n '%ls'\nto:\n '%ls'\n\nYou may not "
                                     L"have the required file privileges, or the folder may be open in another "
                                     L"application (e.g. Windows Explorer).\nRetry?",
                                     from.c_str(), to.c_str()) != ACTIONBUTTON_OK)
            return;
    ListModel* model = mdlDialog_listBoxGetListModelP(list);
    // Only the text of the existing cell is replaced; the row keeps its place in the list, which
    // is not sorted again.
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), 0), newName, true);
    standardSelectRow(list, row);
    // Checked with the old name because the settings still hold it. Both database commands are
    // only queued, so they run in this order after the new name has been activated.
    if (standardIsActive(oldName))
    {
        standardQueue(CMD_DATABASE_DISCONNECT);
        standardActivate(newName);
        standardQueue(CMD_DATABASE_CONNECT);
    }
}

/* Every file below the folder, counted through the file search; a search that finds
   nothing counts 0. */
static int standardCountFiles(const std::wstring& folder)
{
    findfileinfo* records = nullptr;
    int           count = 0;
    // A failed search resets the count, so the sum below never starts from a leftover value.
    if (qxFile_findFiles(&records, &count, standard_tchar(folder + L"/*").text, QXFILE_FIND_FILES) != 0)
        count = 0;
    dlmSystem_mdlFree(records);
    findfileinfo* folders = nullptr;
    int           subFolders = 0;
    qxFile_findFiles(&folders, &subFolders, standard_tchar(folder + L"/*").text, QXFILE_FIND_FOLDERS);
    for (int i = 0; i < subFolders; ++i)
    {
        const MSWChar* name = folders[i].name;
        // These two entries point back to the folder itself and its parent; following them would
        // make the recursion endless.
        if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0)
            continue;
        // Adds the whole subtree: a folder with 2 files and one sub-folder holding 3 gives 2 + 3 =
        // 5. Folders themselves are not counted.
        count += standardCountFiles(folder + L"/" + name);
    }
    dlmSystem_mdlFree(folders);
    return count;
}

void cmd_quillmarsh_standard_delete(const MSWChar*)
{
    if (!standardAdminGates())
        return;
    RawItemHdr*  list = nullptr;
    std::wstring name;
    const int    row = standardSelected(&list, &name);
    if (row < 0)
        return;
    const std::wstring folder = standard_folderOf(name.c_str());
    // the search for the standard's folder itself decides whether there is anything to delete
    if (!qxFile_dirExists(standard_tchar(folder).text))
        return;
    // The number serves both as the decision whether to ask and as the total shown in the warning.
    const int files = standardCountFiles(folder);
    // The question is asked only when files would be lost. A standard whose folders hold no file
    // at all is removed without asking.
    if (files > 0 &&
        qxDialog_openMessageBoxV(-112, MSGBOX_ICON_WARNING,
                                 L"WARNING: This will delete the Standard named '%ls' and all Disciplines, Feature "
                                 L"Tables, Reports and Messages associated with this standard (a total of %d files)."
                                 L"\n\nDo you wish to continue?",
                                 name.c_str(), files) != ACTIONBUTTON_OK)
        return;
    // The folder is looked for again after the removal, so the row disappears only when the folder
    // is really gone. On a partial removal the standard stays listed.
    if (qxFile_remove(standard_tchar(folder).text, QXFILE_FIND_FOLDERS, false, nullptr, nullptr) != 0 ||
        qxFile_dirExists(standard_tchar(folder).text))
        return;
    ListModel* model = mdlDialog_listBoxGetListModelP(list);
    mdlListModel_removeRowAtIndex(model, row);
    mdlDialog_listBoxNRowsChangedRedraw(list, true);
    const int rows = mdlListModel_getRowCount(model);
    // Selects the row that moved up into the gap, or the new last one. Deleting row 2 of three
    // leaves 2 rows, so row 1 is selected; deleting row 0 keeps index 0. An emptied list gets no
    // selection.
    if (rows > 0)
        standardSelectRow(list, row < rows ? row : rows - 1);
    // The database of a deleted active standard is disconnected; unlike after a rename, there is
    // no successor to activate or connect to.
    if (standardIsActive(name))
        standardQueue(CMD_DATABASE_DISCONNECT);
}

/* ---- the wizard ---- */

/* Step 4: a new standard, named, created and made active; false when the prompt was
   cancelled or the folder could not be made. */
static bool wizardNewStandard(std::wstring* created)
{
    wchar_t name[256] = L"";
    // Returning early here means the active standard changes only when its folder was created.
    if (standard_promptForName(name, nullptr) != ACTIONBUTTON_OK || standard_createFolder(name) != QX_SUCCESS)
        return false;
    standardActivate(name);
    if (created)
        *created = name;
    return true;
}

static void wizardSetDiscipline(const wchar_t* name)
{
    // The login record keeps 8-bit text, so the name is converted to code page 1252 within the
    // size of the field.
    qxData_wideToCp1252Field(gSettings.login.Discipline, sizeof gSettings.login.Discipline, name);
}

/* Step 5: the first discipline; true when one was made. */
static bool wizardFirstDiscipline(bool* asked)
{
    *asked = qxDialog_openMessageBox(
                 -100,
                 L"Enter a name for the first new Discipline within the standard.\n\nA discipline is usually a "
                 L"sub-category within your standards, such as 'Plant', 'Roadways', 'Civil', 'P&ID', 'Transmission "
                 L"Lines', etc. You can have multiple Disciplines within a standard, or you may wish to just have "
                 L"one.\n\nIn previous versions of Quillmarsh, this might have been the name of the File DSN "
                 L"connection to your Standards database.\n\nHit 'Cancel' if you want to set this up later.",
                 MSGBOX_ICON_QUESTION) == ACTIONBUTTON_OK;
    // The flag lets a caller tell a declined question from a discipline that could not be made: in
    // both cases the result is false, but asked stays true in the second.
    if (!*asked)
        return false;
    char name[256] = "";
    char defaultConfig[MAXFILELENGTH] = "";
    // The path of the default server configuration is found as 8-bit text and widened, because the
    // prompt for the new discipline takes it as wide text.
    serverSetup_getDefaultServerConfigFile(defaultConfig, SERVERSETUP_SERVER_DIR_VAR, nullptr, "Global Configuration");
    WChar defaultConfigW[MAXFILELENGTH];
    mdlCnv_convertMultibyteToUnicode(defaultConfig, -1, defaultConfigW, MAXFILELENGTH);
    if (disciplineFile_promptForNew(name, nullptr, nullptr, defaultConfigW, gSettings.config.cDisciplinesDirW,
                                    DISCIPLINEFILE_MODE_Tables) != QX_SUCCESS)
        return false;
    // The login settings are changed only after the discipline was made; it is then opened as
    // dictionary storage.
    gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    std::memcpy(gSettings.login.Discipline, name, sizeof name);
    return true;
}

// Ties a file type to its chooser: the filter, the title and the folder, relative to the server
// directory, where browsing starts.
struct WizardPick
{
    const wchar_t* pattern;
    const wchar_t* title;
    const wchar_t* label;
    const wchar_t* folder;
};

// The order must follow the radio buttons of wizardImportOlder, whose answer is the index: 0 for
// DSN files, 1 for Access databases, 2 for dictionaries. The import switch there relies on the
// same numbers.
static const WizardPick WIZARD_PICKS[3] = {
    {L"*.dsn", L"Import existing File DSNs (*.dsn)", L"Existing File DSNs import:", L"File DSN/Feature Tables/"},
    {L"*.mdb;*.accdb", L"Import Existing Access Database", L"Microsoft Access databases to import:",
     L"Database/Feature Tables/"},
    {L"*.dict", L"Import Existing Dictionaries", L"Existing DICT Files:", L"Dictionary Files/"},
};

/* Step 6: files of an older version. */
static void wizardImportOlder()
{
    Int32 type = 0, upgrade = 1;
    if (qxDialogMsgBox_radioOKCancel(&type, &upgrade, L"Quillmarsh Standards",
                                     L"Select the type of files to import from Quillmarsh v8.0 or earlier.",
                                     L"Import existing File DSNs (*.dsn)",
                                     L"Import existing Microsoft Access database files (*.mdb / *.accdb)",
                                     L"Import existing Quillmarsh Dictionary files (*.dict)", nullptr,
                                     L"Automatically upgrade to Native File format", 0) != ACTIONBUTTON_OK)
        return;
    // Guards the table lookup below, which has exactly three entries.
    if (type < 0 || type > 2)
        return;
    // Dictionaries are imported into a discipline that must be set up first. The other two types
    // take the discipline's name from the chosen file afterwards.
    if (type == 2)
    {
        bool asked = false;
        wizardFirstDiscipline(&asked);
        if (!asked)
            return;
    }
    const WizardPick& pick = WIZARD_PICKS[type];
    TChar             server[MAXFILELENGTH] = TEXT("");
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getString(TEXT("QUILLMARSH_SERVER_DIR"), server, MAXFILELENGTH - 1) != QX_SUCCESS)
        server[0] = 0;
    WChar folder[MAXFILELENGTH];
    qxTChar_towcs(folder, server, MAXFILELENGTH - 1);
    // A separator is added only where one is missing: 'D:/srv' and pick 1 give
    // 'D:/srv/Database/Feature Tables/'. With no server directory the start stays a relative path.
    std::wstring start = folder;
    if (!start.empty() && start.back() != L'/' && start.back() != L'\\')
        start += L'/';
    start += pick.folder;

    // the host's file chooser gives one file a time
    WChar file[MAXFILELENGTH] = L"";
    if (qxDialog_requestSingleFileWithDir(file, nullptr, pick.pattern, start.c_str(), pick.title, false, 0) !=
        QX_SUCCESS)
        return;
    // The import functions take a string list, so the single chosen file is wrapped in a list of
    // one member.
    StringListP chosen = mdlStringList_create(0, 1);
    mdlStringList_insertMember(nullptr, chosen, -1, 1);
    mdlStringList_setMember(chosen, 0, file, nullptr);
    int status = QX_ERROR;
    switch (type)
    {
    case 0: status = disciplineFile_importDSNStringList(chosen, upgrade != 0); break;
    case 1: status = disciplineFile_importMDBStringList(chosen); break;
    default: status = disciplineFile_importDICTStringList(chosen); break;
    }
    // Type 2 is left out because wizardFirstDiscipline has already dealt with its discipline.
    if (type != 2 && mdlStringList_size(chosen) > 0)
    {
        MSWChar* first = nullptr;
        if (mdlStringList_getMember(&first, nullptr, chosen, 0) == SUCCESS && first)
        {
            WChar name[MAXFILELENGTH] = L"";
            qxFile_parseNameW(first, nullptr, nullptr, name, nullptr);
            wizardSetDiscipline(name);
            // An upgraded import is opened as a dictionary, so the database name is cleared;
            // otherwise the storage is a database carrying the same name as the discipline.
            if (upgrade)
            {
                gSettings.login.Type = STORAGE_MODE_DICTIONARY;
                gSettings.login.cDatabaseNameA[0] = 0;
            }
            else
            {
                gSettings.login.Type = STORAGE_MODE_DATABASE;
                qxData_wideToCp1252Field(gSettings.login.cDatabaseNameA, sizeof gSettings.login.cDatabaseNameA, name);
            }
        }
    }
    (void)status;
    mdlStringList_destroy(chosen);
}

/* Step 7: the sample dataset. False when it is missing (the wizard ends there). */
static bool wizardSampleDataset()
{
    std::wstring server = standardWide(gSettings.dialog.install.cServerDirA);
    if (!server.empty() && server.back() != L'/' && server.back() != L'\\')
        server += L'/';
    const std::wstring samples = server + L"Samples/Standards";
    if (!qxFile_dirExists(standard_tchar(samples).text))
    {
        qxDialog_openMessageBoxV(-97, MSGBOX_ICON_WARNING,
                                 L"Quillmarsh could not locate the sample dataset in location:\n '%ls'\n\nCheck that "
                                 L"Quillmarsh has been correctly installed.",
                                 samples.c_str());
        return false;
    }
    int files = 0, folders = 0, failures = 0;
    // The destination comes first and the source second, as in the other copy calls here.
    qxFile_copyExt(standard_tchar(server).text, standard_tchar(samples).text, QXFILE_FIND_FOLDERS, false, &files,
                   &folders, &failures);
    Int32 openDrawing = 1;
    // With no file copied there is no message, and the active standard stays as it was.
    if (files > 0)
    {
        // Cancel only gives up opening the drawing; the sample standard is activated all the same.
        if (qxDialogMsgBox_promptOKCancel(&openDrawing, L"Quillmarsh Example Dataset",
                                          L"The example dataset has been successfully imported.",
                                          L"Open the example design file", nullptr, nullptr, 0) != ACTIONBUTTON_OK)
            openDrawing = 0;
        // Standard and discipline are both set before the connection is queued, so that it finds
        // the complete pair.
        standardActivate(SAMPLE_STANDARD);
        wizardSetDiscipline(SAMPLE_DISCIPLINE);
        standardQueue(CMD_DATABASE_CONNECT);
    }
    const std::wstring drawing = server + L"Samples/" SAMPLE_DISCIPLINE L".dgn";
    TChar              def[MAXFILELENGTH] = TEXT("");
    // The drawing is copied only if it exists and MS_DEF names an existing folder. The tests run
    // in this order because the folder test needs the value read just before it.
    if (qxFile_exists(standard_tchar(drawing).text) && qxConfig_getString(TEXT("MS_DEF"), def, MAXFILELENGTH - 1) == 0 &&
        qxFile_dirExists(def))
    {
        WChar defW[MAXFILELENGTH];
        qxTChar_towcs(defW, def, MAXFILELENGTH - 1);
        std::wstring target = defW;
        if (!target.empty() && target.back() != L'/' && target.back() != L'\\')
            target += L'/';
        target += SAMPLE_DISCIPLINE L".dgn";
        int copied = 0;
        qxFile_copyExt(standard_tchar(target).text, standard_tchar(drawing).text, QXFILE_FIND_FILES, false, &copied,
                       nullptr, nullptr);
        // The drawing opens only if this call copied it, so a count of 0 leaves the current design
        // file open even when the user ticked the option.
        if (copied == 1 && openDrawing)
            mdlSystem_newDesignFile(target.c_str());
    }
    return true;
}

/* Step 8's refusal of a folder inside the standards folder; false when the user stops. */
static bool wizardInsideStandards(const std::wstring& chosen, const std::wstring& destination, bool* stop)
{
    std::wstring standards = gSettings.config.cStandardsDirW;
    while (!standards.empty() && (standards.back() == L'/' || standards.back() == L'\\'))
        standards.pop_back();
    // Brings both paths to one form, since Windows paths may differ in case and slashes:
    // 'D:\Std\Civil' becomes 'd:/std/civil', in which 'd:/std' is found.
    auto lower = [](std::wstring text) {
        for (wchar_t& c : text)
            c = c == L'\\' ? L'/' : towlower(c);
        return text;
    };
    // The test for an empty path has to come first: an empty text is found in every string, so
    // without it each chosen folder would be refused.
    if (standards.empty() || lower(chosen).find(lower(standards)) == std::wstring::npos)
        return false;
    *stop = qxDialog_openMessageBoxV(-112, MSGBOX_ICON_WARNING,
                                     L"ERROR: Cannot import Discipline from:\n '%ls'\ninto destination:\n '%ls'\n\nThe "
                                     L"source discipline cannot already be inside the destination path.",
                                     chosen.c_str(), destination.c_str()) != ACTIONBUTTON_OK;
    return true;
}

// Trailing separators are dropped first, otherwise the last part would be empty: 'D:/Std/Civil/'
// gives 'Civil'. A path without any separator is returned whole.
static std::wstring lastName(std::wstring folder)
{
    while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\'))
        folder.pop_back();
    const size_t slash = folder.find_last_of(L"/\\");
    return slash == std::wstring::npos ? folder : folder.substr(slash + 1);
}

// An empty path stays empty, because a lone slash would point to the root of the drive.
static std::wstring withSeparator(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    return folder;
}

/* Step 8: a standard of a later version, or its disciplines. */
static void wizardImportLater()
{
    Int32 type = 0;
    if (qxDialogMsgBox_radioOKCancel(&type, nullptr, L"Quillmarsh Standards", L"Select the type of standard to import:",
                                     L"Import one or more disciplines into a new standard",
                                     L"Import one or more standards directories", nullptr, nullptr, nullptr,
                                     0) != ACTIONBUTTON_OK)
        return;
    std::wstring title, label, destination;
    if (type == 1)
    {
        title = L"Import one or more standards directories";
        label = L"Existing standard to import:";
        destination = gSettings.config.cStandardsDirW;
    }
    else
    {
        std::wstring created;
        // The standard must exist and be active before the destination is read, since activating
        // it makes the disciplines folder follow it. The new standard remains if the user cancels
        // the folder chooser afterwards.
        if (!wizardNewStandard(&created))
            return;
        title = L"Import existing disciplines into standard '" + created + L"'";
        label = L"Existing disciplines to import:";
        destination = gSettings.config.cDisciplinesDirW;
    }
    // the host's folder chooser gives one folder a time
    WChar chosen[MAXFILELENGTH] = L"";
    if (qxDialog_requestSingleDir(chosen, nullptr, title.c_str(), 0) != QX_SUCCESS || !chosen[0])
        return;
    (void)label;
    bool stop = false;
    if (!wizardInsideStandards(chosen, destination, &stop))
    {
        const std::wstring name = lastName(chosen);
        if (type == 1)
        {
            // copied into the destination under its own name
            const std::wstring target = withSeparator(destination);
            int                files = 0, folders = 0, failures = 0;
            qxFile_copyExt(standard_tchar(target).text, standard_tchar(chosen).text, QXFILE_FIND_FOLDERS, false,
                           &files, &folders, &failures);
            qxDialog_openMessageBoxV(-119, MSGBOX_ICON_INFORMATION,
                                     L"Quillmarsh successfully imported standard:\n '%ls'.\n\nImported files: "
                                     L"%d\nCreated directories: %d\nFailed import files: %d.",
                                     name.c_str(), files, folders, failures);
        }
        else
            disciplineCmd_importFolder(chosen);
    }
    // Reached after a refused folder too, so the manager is refreshed and the connection queued
    // whether or not anything was imported.
    disciplineDialog_refreshManager();
    standardQueue(CMD_DATABASE_CONNECT);
}

void cmd_quillmarsh_standard_empty(const MSWChar*)
{
    TChar locked[256] = TEXT("");
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getString(TEXT("QUILLMARSH_LOCK_STANDARD_NAME"), locked, 255) != QX_SUCCESS)
        locked[0] = 0;
    // A locked name that led to this wizard is a matter of configuration, so no new standard is
    // offered and the wizard ends after the message.
    if (locked[0])
    {
        WChar lockedW[256];
        qxTChar_towcs(lockedW, locked, 255);
        qxDialog_openMessageBoxV(
            -120, MSGBOX_ICON_WARNING,
            L"WARNING: The current workspace has been locked into the Standard named '%ls'.\n\nThis Standard is not "
            L"defined in the current Standards path:\n '%ls'.\n\nMake sure you have opened the correct workspace for "
            L"Quillmarsh.\n\nIf you wish to define a new standard, then you will need to disable the locked Standard "
            L"name in the relevant configuration file before logging in to Quillmarsh.",
            lockedW, gSettings.config.cStandardsDirW);
        return;
    }
    // creating standards on a server that already has users and standards is an
    // administrator's task; the first set-up has neither
    if (gSettings.usersList && qxList_getSize(gSettings.usersList) > 0 && standard_countStandards(gSettings.config.cStandardsDirW) > 0 && !standardAdminGates())
        return;
    if (qxDialog_openMessageBox(-13, NO_STANDARDS_QUESTION, MSGBOX_ICON_QUESTION) != ACTIONBUTTON_OK)
        return;
    Int32 choice = 0;
    if (qxDialogMsgBox_radioOKCancel(
            &choice, nullptr, L"Quillmarsh Standards",
            L"No CAD Standards have been defined.\n\nDo you wish to create a new empty standard, trial the software "
            L"with the Quillmarsh example Standard, or import an existing Quillmarsh standard?",
            L"Create a new Quillmarsh Standard", L"Import the Quillmarsh Demo dataset",
            L"Import an existing Standard from Quillmarsh v8.0 or earlier",
            L"Import an existing Standard from Quillmarsh v8.1 or later", nullptr, 0) != ACTIONBUTTON_OK)
        return;
    // The cases follow the order of the radio buttons. Cancelled sub-steps in cases 0, 2 and 3
    // still reach the rereading below; only a missing sample dataset or an unknown choice skips
    // it.
    switch (choice)
    {
    case 0:
        if (wizardNewStandard(nullptr))
        {
            bool asked = false;
            wizardFirstDiscipline(&asked);
        }
        break;
    case 1:
        if (!wizardSampleDataset())
            return;
        break;
    case 2:
        // Older files always go into a standard made for them, so the import starts only when that
        // standard could be created.
        if (wizardNewStandard(nullptr))
            wizardImportOlder();
        break;
    case 3: wizardImportLater(); break;
    default: return;
    }
    // Standard and discipline may have changed in the steps above, so the variables that depend on
    // them are read once more at the end.
    discipline_rereadConfigVariables();
}
