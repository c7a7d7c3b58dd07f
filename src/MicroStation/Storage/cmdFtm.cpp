/* The Feature Table Manager's key-ins. */
#include "cmdFtm.h"
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>
#include "command.h"
#include "conformEngine.h"
#include "dgnData.h"
#include "dialog.h"
#include "draftFeature.h"
#include "errorMsg.h"
#include "fDict.h"
#include "featureEdit.h"
#include "featureTables.h"
#include "fileDict.h"
#include "fileDictNames.h"
#include "ftm.h"
#include "ftmClean.h"
#include "ftmDialog.h"
#include "ftmHTML.h"
#include "login.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlStringList.h"
#include "qxConfig.h"
#include "qxDBUtils.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxList.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxTChar.h"
#include "winCrt.h"
#include "qxTime.h"
#include "reportDialog.h"
#include "server.h"
#include "toolsBranding.h"
#include "toolsServices.h"
#include "users.h"

namespace {

// Carries out the key-ins that load, create, rename, delete, brand, import, export, report on and
// synchronise feature tables. They share the loaded trees and table list in gSettings, the
// Manager's own list, and one working record whose texts travel to and from the dialog's selected
// record. Creating and renaming take several key-ins, and ftmEditMode decides what the same create
// command does next. Creating, renaming, deleting and importing reread the Manager's list before
// the dialog is refreshed. The login type decides whether a table lives in a dictionary folder or
// in a database.
std::wstring loginDatabase() { return fileDict_wideName(gSettings.login.cDatabaseNameA); }
std::wstring loginDiscipline() { return fileDict_wideName(gSettings.login.Discipline); }
std::wstring loginUser() { return fileDict_wideName(gSettings.login.User); }

std::string narrow(const std::wstring& wide)
{
    // Four bytes for each character and one for the terminator. Returning through c_str() ends the
    // string at the first zero, so the unused rest of the buffer is dropped: "ab" takes a buffer
    // of 9 and returns a string of length 2.
    std::string out(4 * wide.size() + 1, '\0');
    qxData_wideToCp1252Field(out.data(), out.size(), wide.c_str());
    return out.c_str();
}

/* the key-in's text argument as the stored 8-bit names hold it */
std::string argumentA(const MSWChar* unparsed)
{
    return unparsed ? narrow(unparsed) : std::string();
}

/* the members of a comma list, blanks around them dropped, empty ones left out */
std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    size_t                   start = 0;
    // The bound includes list.size(), so the last name is handled by the same path as the others,
    // and a trailing comma just gives an empty name that is left out. " A, ,B" gives "A" and "B".
    while (start <= list.size())
    {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        std::string name = list.substr(start, comma - start);
        start = comma + 1;
        // For a name of blanks alone find_first_not_of returns npos and the whole text is erased.
        // On the empty text find_last_not_of also returns npos, which plus one wraps to 0, so the
        // second erase is harmless.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

std::string narrowText(const TChar* text)
{
    if (!text)
        return {};
    // Sized as in narrow, with the same cut at the first zero; a null text gives an empty string,
    // so callers may pass on a pointer that was not filled.
    std::string out(4 * qxTChar_strlen(text) + 1, '\0');
    qxData_textToCp1252Field(out.data(), out.size(), text);
    return out.c_str();
}

std::wstring wideText(const TChar* text)
{
    // Goes through the 8-bit form, so the result holds what the stored names can hold, and a null
    // text becomes an empty string.
    return fileDict_wideName(narrowText(text).c_str());
}

int tell(int boxId, int iconType, const std::wstring& text)
{
    return errorMsg_logMessage(fileDict_tText(text).c_str(), boxId, iconType, false);
}

void putText(char* out, size_t size, const char* text)
{
    // Null is written as empty text. A text longer than the field is cut and still terminated, so
    // callers pass the field's full size, not its size less one.
    std::snprintf(out, size, "%s", text ? text : "");
}

FEATURE_TABLE_INFO* member(QXLIB_LINKEDLISTNODE* list, int index)
{
    // The index starts at 1: the loops in this code run from 1 up to and including memberCount.
    // They also test the result for null before using it.
    return static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, index));
}

int memberCount(QXLIB_LINKEDLISTNODE* list)
{
    return list ? qxList_getSize(list) : 0;
}

// Returns a reference to the settings' pointer, so each call sees the list as it is then. Do not
// hold the pointer across ftm_rereadManagerList; ask for it again.
QXLIB_LINKEDLISTNODE*& managerList() { return gSettings.dialog.ftm.pTableList; }

/* refreshes the open Manager, or only its texts while it is closed */
void refresh(bool rebuild)
{
    ftmDialog_updateDialog(ftmDialog_find(), rebuild);
}

/* the active model's brand table list as 8-bit text */
std::string brandedTables()
{
    WChar* tables = nullptr;
    dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), nullptr, nullptr, nullptr, &tables, nullptr, nullptr,
                                  nullptr, nullptr);
    std::string out = tables ? narrow(tables) : std::string();
    if (tables)
        dlmSystem_mdlFree(tables);
    // The text was copied into out before the host's buffer was released, so nothing returned here
    // points into freed memory. With no brand text the result is empty.
    return out;
}

char*        loadedNames() { return gSettings.dialog.feature.cLastShortNameListA; }
const size_t kLoadedNamesSize = sizeof gSettings.dialog.feature.cLastShortNameListA;

/* Puts the names of previous back after a failed choice, each once. */
void restoreLoadedNames(const std::string& previous)
{
    std::string names = loadedNames();
    // Keeps what the failed choice left and appends the missing names of before. With "RAIL" there
    // now and "ROAD, RAIL" before, the list becomes "RAIL, ROAD". The text is built apart and
    // written back at the end, cut to the settings' buffer if it is too long.
    for (const std::string& name : splitNames(previous))
        if (!qxStringAsList_isMemberA(names.c_str(), name.c_str(), ",", " \t", true))
            names += (names.empty() ? "" : ", ") + name;
    std::snprintf(loadedNames(), kLoadedNamesSize, "%s", names.c_str());
}

/* Loads by name, or through the gate; the load's status. */
int loadTables(const std::string& names)
{
    int status;
    if (!names.empty())
    {
        status = featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList, names.c_str(),
                                                  loginDatabase().c_str(), loginDiscipline().c_str(), 0, false);
        // The list of loaded names changes only after a successful load by name, so a failed one
        // leaves the earlier names for the calls at the end of this function.
        if (status == QX_SUCCESS)
            std::snprintf(loadedNames(), kLoadedNamesSize, "%s", names.c_str());
    }
    else
    {
        const bool        kept = gSettings.tableList != nullptr;
        // The names are copied before the gate runs, because the gate may change the buffer that
        // loadedNames points to. With no table loaded beforehand there is nothing to bring back.
        const std::string previous = kept ? loadedNames() : "";
        status = ftm_checkFeatureTable(nullptr, false, false, true, true, 0, 1, true, false);
        if (status != QX_SUCCESS && kept)
            restoreLoadedNames(previous);
    }
    // These run whatever the status, and after the name list has settled, because
    // conform_initialise is handed that list. Moving them above the load would set conformance up
    // with the earlier names.
    featureTable_initialise();
    conform_initialise(loadedNames());
    draft_initialise();
    reportDialog_initialise(true);
    return status;
}

} // namespace

void cmd_quillmarsh_ftm_load(const MSWChar* unparsed)
{
    /* a discipline opened by its lock alone is no login */
    if (!login_requireLogin())
        return;
    loadTables(argumentA(unparsed));
}

/* ==== the working record of a creation or rename ========================================= */

namespace {

/* The dialog binds the record's texts in the settings; its tree (from a dictionary file)
   and the fields the dialog does not show live here. */
FEATURE_TABLE_INFO s_working;

/* The fields the two records share, which carry the same names in both. */
template <typename To, typename From>
void copyShownFields(To& to, const From& from)
{
    // pRoot is not copied, so a tree read from a dictionary file stays in s_working while its
    // texts go to the dialog and come back. A field added to both records must be added here too,
    // or the user's change to it is lost on confirming.
    putText(to.cShortNameA, sizeof to.cShortNameA, from.cShortNameA);
    putText(to.cDescrA, sizeof to.cDescrA, from.cDescrA);
    putText(to.cCreatedA, sizeof to.cCreatedA, from.cCreatedA);
    putText(to.cModifiedA, sizeof to.cModifiedA, from.cModifiedA);
    putText(to.cCacheCreatedA, sizeof to.cCacheCreatedA, from.cCacheCreatedA);
    putText(to.cVersionA, sizeof to.cVersionA, from.cVersionA);
    putText(to.cIsVORNELA, sizeof to.cIsVORNELA, from.cIsVORNELA);
    to.iNumFeatures = from.iNumFeatures;
    to.iMajorVersion = from.iMajorVersion;
    to.iMinorVersion = from.iMinorVersion;
    to.iIsVORNEL = from.iIsVORNEL;
}

void workingToDialog() { copyShownFields(gSettings.dialog.ftm.selected, s_working); }
/* the record as the user left it in the dialog */
void workingFromDialog() { copyShownFields(s_working, gSettings.dialog.ftm.selected); }

// s_working owns its tree. Call this before the record is overwritten or filled again, and when an
// edit ends without the tree being needed any more; it does nothing when there is no tree.
void destroyWorkingTree()
{
    if (s_working.pRoot)
        featureTable_destroyList(&s_working.pRoot);
}

/* an empty record: no name, version "0.0" */
void emptyWorking()
{
    // The tree has to go first: the assignment below clears pRoot, and with it the last pointer
    // through which the tree could be freed.
    destroyWorkingTree();
    s_working = FEATURE_TABLE_INFO{};
    std::snprintf(s_working.cVersionA, sizeof s_working.cVersionA, "%d.%d", 0, 0);
}

void setVornel(bool on)
{
    // The number and the text say the same thing and are set together here; setting one of them
    // alone would let the dialog and the stored record disagree.
    s_working.iIsVORNEL = on ? 1 : 0;
    putText(s_working.cIsVORNELA, sizeof s_working.cIsVORNELA, on ? "VORNEL=True" : "VORNEL=False");
}

/* the row of the list box's strings that names the table (any case), or -1 */
long findRow(StringListP rows, const char* name)
{
    // A null row list ends the loop at once and gives -1. Rows that cannot be read are passed
    // over.
    const std::wstring sought = fileDict_wideName(name);
    for (long i = 0; rows && i < mdlStringList_size(rows); ++i)
    {
        MSWChar* text = nullptr;
        if (mdlStringList_getMember(&text, nullptr, rows, i) != SUCCESS || !text)
            continue;
        const wchar_t *a = text, *b = sought.c_str();
        // Stops at the first difference or at the end of the row's text. Both must have ended to
        // match: for the row "RAIL" and the name "RAILWAY" the row ends while the name stands at
        // "W", so this is no match, while "Rail" matches "RAIL".
        while (*a && std::towlower(static_cast<wint_t>(*a)) == std::towlower(static_cast<wint_t>(*b)))
            ++a, ++b;
        if (*a == 0 && *b == 0)
            return i;
    }
    return -1;
}

/* the single row selected and shown at the top */
void selectOnly(RawItemHdr* listBox, long row)
{
    // The list box is first told that its row count may have changed, then its old selection is
    // cleared, and then the new row is selected. A row of -1, as findRow gives for an unknown
    // name, leaves nothing selected.
    mdlDialog_listBoxNRowsChangedRedraw(listBox, false);
    mdlDialog_listBoxSelectCells(listBox, 0, -1, 0, -1, false, false);
    if (row >= 0)
    {
        mdlDialog_listBoxSelectCells(listBox, int(row), int(row), 0, 0, true, true);
        mdlDialog_listBoxSetTopRow(listBox, int(row));
    }
}

int firstSelectedRow(RawItemHdr* listBox)
{
    bool found = false;
    // Row and column of -1 start the search before the first cell, so the first hit is the topmost
    // selection.
    int  row = -1, col = -1;
    if (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) != SUCCESS || !found)
        return -1;
    return row;
}

/* state 0: what kind of table to create; false when the user declined */
bool askCreateKind()
{
    Int32 choice = 0, vornel = 0;
    const bool offerVornel = gSettings.config.bSupportVornel != 0;
    const int  answer = qxDialogMsgBox_radioOKCancel(
        &choice, offerVornel ? &vornel : nullptr, L"Create New Table",
        L"You can choose to either create a new empty table, or create a table based on an existing dictionary.\n\n"
        L"What would you like to do?",
        L"Create a blank table", L"Create a table from a Dictionary (*.DICT) file", nullptr, nullptr,
        offerVornel ? L"Create as VORNEL Dictionary" : nullptr, 2);
    if (answer != ACTIONBUTTON_OK)
        return false;
    int status = QX_SUCCESS;
    if (choice == 1)
    {
        // The old tree is freed before the file is read into the same record, which would
        // otherwise overwrite the pointer to it.
        destroyWorkingTree();
        status = ftm_createTableFromDict(&s_working, gSettings.featureForest);
    }
    else
        emptyWorking();
    // Has to follow the branches above, because emptyWorking resets the whole record and would
    // wipe the flag. The user's check box thereby also decides over whatever a dictionary file
    // brought along.
    setVornel(vornel != 0);
    workingToDialog();
    // When the dictionary file could not be read the mode stays as it was, so the next create
    // key-in asks again instead of trying to confirm.
    if (status == QX_SUCCESS)
        ftmEditMode = FTM_EDIT_Create;
    return true;
}

/* the created and modified texts of a new table: the record's own split, else now by the user */
void creationTexts(char* createdBy, char* createdDate, char* modifiedBy, char* modifiedDate)
{
    // The time is taken once, so the date handed to the export and the date inside the record's
    // text are the same when both texts are new.
    const std::string now = narrowText(qxMisc_getAsciiTime());
    const char*       user = gSettings.currentUser.cFullNameA;
    if (s_working.cCreatedA[0])
        ftm_splitCreateString(createdBy, createdDate, s_working.cCreatedA);
    else
    {
        std::snprintf(createdBy, 128, "%s", user);
        std::snprintf(createdDate, 128, "%s", now.c_str());
        // Without a text of its own the record gets the time, " by ", the user and a full stop,
        // matching the separate name and date written just above. The same is done for the
        // modification below.
        putText(s_working.cCreatedA, sizeof s_working.cCreatedA, (now + " by " + user + ".").c_str());
    }
    if (s_working.cModifiedA[0])
        ftm_splitModifyString(modifiedBy, modifiedDate, s_working.cModifiedA);
    else
    {
        std::snprintf(modifiedBy, 128, "%s", user);
        std::snprintf(modifiedDate, 128, "%s", now.c_str());
        putText(s_working.cModifiedA, sizeof s_working.cModifiedA, (now + " by " + user + ".").c_str());
    }
}

/* states 1 and 2: the typed name checked, the table created or renamed */
void confirmEdit()
{
    // The dialog's fields are fetched first; the checks and the store calls below work on
    // s_working, which until now held the texts from before the user typed.
    workingFromDialog();
    const bool creating = ftmEditMode == FTM_EDIT_Create;
    if (!s_working.cShortNameA[0])
    {
        tell(-97, 1, creating ? L"Please enter a name for the table you wish to create."
                              : L"Please enter a name for the table you wish to modify.");
        return;
    }
    const std::string reserved = narrowText(gSettings.config.cDisallowedTableNamesP);
    TChar reason[1024] = {};
    // An invalid name ends the attempt with the reason shown. The mode is left alone here, so the
    // user can correct the name and confirm again.
    if (!ftm_isValidTableName(s_working.cShortNameA, reserved.c_str(), reason, std::size(reason)))
    {
        tell(-119, 4, wideText(reason));
        return;
    }
    /* the name is stored converted ("RAIL-1" as "RAIL#1"): that is the name that must be free */
    qxDBUtils_convertTableNameA(s_working.cShortNameA);
    if (ftm_findTableByName(managerList(), fileDict_wideName(s_working.cShortNameA).c_str()))
    {
        errorMsg_logMessageV(-119, 4, false, TEXT("WARNING: Feature table '%ls' already exists."),
                             fileDict_wideName(s_working.cShortNameA).c_str());
        return;
    }
    // The list box is needed by both branches and by the steps after them, so it is looked up
    // before the store is touched: without its rows no table is created or renamed.
    RawItemHdr* listBox = ftmDialog_getListBox();
    StringListP rows = listBox ? mdlDialog_listBoxGetStrListP(listBox) : nullptr;
    if (!rows)
        return;

    int status;
    if (creating)
    {
        char createdBy[128] = "", createdDate[128] = "", modifiedBy[128] = "", modifiedDate[128] = "";
        creationTexts(createdBy, createdDate, modifiedBy, modifiedDate);
        status = ftm_createAndExportNewFeatureTable(&s_working, createdBy, createdDate, modifiedBy, modifiedDate,
                                                   gSettings.currentUser.cFullNameA, loginDatabase().c_str(),
                                                   loginDiscipline().c_str());
        // Once exported the tree is not needed. After a failure it is kept, so that confirming
        // again can still export the features read from the dictionary file.
        if (status == QX_SUCCESS)
            destroyWorkingTree();
    }
    else
    {
        // The old name comes from the selected row, because the dialog's record already holds the
        // new one. With no row selected there is nothing to rename.
        const int row = firstSelectedRow(listBox);
        MSWChar*  oldName = nullptr;
        if (row < 0 || mdlStringList_getMember(&oldName, nullptr, rows, row) != SUCCESS || !oldName)
            return;
        // Kept as a string of its own, since the row it was read from is deleted below.
        const std::wstring old = oldName;
        status = ftm_renameFeatureTable(s_working.cShortNameA, narrow(old).c_str(), s_working.cDescrA);
        if (status == QX_SUCCESS)
        {
            // Caches are removed under the old name and under the new one: a cache file left by an
            // earlier table of the new name would otherwise remain beside the renamed table.
            for (const std::wstring& name : {old, fileDict_wideName(s_working.cShortNameA)})
                fileDict_deleteCache(loginUser().c_str(), loginDatabase().c_str(), loginDiscipline().c_str(),
                                     gSettings.login.Type, name.c_str(), false);
            // Only the old row goes here; the new name is inserted further down, in the step
            // shared with creation. That is why a rename removes one row and adds one, while a
            // creation just adds one.
            mdlStringList_deleteMember(rows, row, 1);
        }
    }
    // A failure leaves the mode, the dialog's texts and the working record in place, so the user
    // can try again or cancel.
    if (status != QX_SUCCESS)
        return;

    ftmEditMode = FTM_EDIT_None;
    ftm_insertTableName(rows, fileDict_wideName(s_working.cShortNameA).c_str(), gSettings.currentUser.cLockedTablesA,
                        nullptr);
    ftm_rereadManagerList();
    // The row is searched by name after the insertion, as the place the new name received is not
    // known here.
    selectOnly(listBox, findRow(rows, s_working.cShortNameA));
    refresh(true);
}

} // namespace

void cmd_quillmarsh_ftm_create(const MSWChar* /*unparsed*/)
{
    if (!tools_allowFeatureEdit() || !ftmDialog_find())
        return;
    // One command serves three steps. With no edit under way it asks what to create; in the short
    // state set by the modify key-in it supplies a blank record; in the create and modify states
    // it confirms what the user typed.
    switch (ftmEditMode)
    {
    case FTM_EDIT_None:
        askCreateKind();
        refresh(true);
        break;
    case FTM_EDIT_StartModify:
        emptyWorking();
        setVornel(false);
        workingToDialog();
        // This leaves the mode at Create even though the modify key-in started it; that key-in
        // sets Modify itself once this returns.
        ftmEditMode = FTM_EDIT_Create;
        refresh(true);
        break;
    default:
        confirmEdit();
        break;
    }
}

void cmd_quillmarsh_ftm_modify(const MSWChar* /*unparsed*/)
{
    if (!tools_allowFeatureEdit() || !ftmDialog_find())
        return;
    // A full copy, not a reference: the create key-in called below blanks the selected record, and
    // the user's table must be shown again afterwards.
    const DICTIONARY_SETTINGS_FTM_SELECTED kept = gSettings.dialog.ftm.selected;
    ftmEditMode = FTM_EDIT_StartModify;
    cmd_quillmarsh_ftm_create(nullptr);
    // Set after the call, which ended in the Create mode. confirmEdit tells a rename from a
    // creation by this value, so without this line the next confirmation would create a second
    // table.
    ftmEditMode = FTM_EDIT_Modify;
    copyShownFields(gSettings.dialog.ftm.selected, kept);
    ftm_rereadManagerList();
    refresh(true);
}

void cmd_quillmarsh_ftm_cancel(const MSWChar* /*unparsed*/)
{
    if (!ftmDialog_find() || ftmEditMode == FTM_EDIT_None)
        return;
    // Frees a tree read for a creation that is now given up. The texts need no clearing here,
    // because the next blank creation resets the record.
    destroyWorkingTree();
    ftmEditMode = FTM_EDIT_None;
    refresh(false);
}

void cmd_quillmarsh_ftm_createfromdict(const MSWChar* /*unparsed*/)
{
    if (!tools_allowFeatureEdit() || !ftmDialog_find())
        return;
    // Goes straight to the file without asking for the kind of table. When no file is read the
    // mode and the dialog's texts are not touched, though the earlier working tree is already
    // gone.
    destroyWorkingTree();
    if (ftm_createTableFromDict(&s_working, gSettings.featureForest) != QX_SUCCESS)
        return;
    workingToDialog();
    ftmEditMode = FTM_EDIT_Create;
    refresh(true);
}

/* ==== delete ============================================================================= */

void cmd_quillmarsh_ftm_delete(const MSWChar* /*unparsed*/)
{
    if (!tools_allowFeatureEdit() || !ftmDialog_find())
        return;
    // The name is copied from the dialog's record, so the steps below do not depend on that record
    // staying unchanged while the list is reread and the dialog refreshed.
    const std::string  name = gSettings.dialog.ftm.selected.cShortNameA;
    const std::wstring wide = fileDict_wideName(name.c_str());
    if (errorMsg_logMessageV(-13, 2, false,
                             TEXT("Delete Feature Table '%ls' ?\n\nNote that this operation can not be undone."),
                             wide.c_str()) != ACTIONBUTTON_OK)
        return;

    int status;
    // The two stores report failures in different character types, hence a separate buffer and a
    // separate conversion in each branch.
    if (gSettings.login.Type == STORAGE_MODE_DICTIONARY)
    {
        TChar message[1024] = {};
        status = fileDict_deleteFeatureTable(name.c_str(), message, std::size(message));
        if (status != QX_SUCCESS && message[0])
            tell(-97, 3, wideText(message));
    }
    else
    {
        WChar message[512] = {};
        status = server_deleteFeatureTable(wide.c_str(), message);
        if (status != QX_SUCCESS && message[0])
            tell(-97, 3, message);
    }

    RawItemHdr* listBox = ftmDialog_getListBox();
    // Remembered now because the refresh further down rebuilds the dialog; the row is used
    // afterwards to place the selection near the deleted table.
    const int   row = listBox ? firstSelectedRow(listBox) : -1;
    // The features go before the list node, as they are looked up through the same table list:
    // with the node removed first, the tree could no longer be found by name.
    if (QXLIB_SYMBOLOGYFEATURE* root = ftm_findFeatureListByTableName(gSettings.tableList, wide.c_str()))
        featureTable_destroyChain(&gSettings.featureForest, root);
    if (QXLIB_LINKEDLISTNODE* node = ftm_findTableNodeByName(gSettings.tableList, wide.c_str()))
        qxList_deleteNode(node, nullptr);
    ftm_rereadManagerList();
    if (status != QX_SUCCESS)
        return;

    refresh(true);
    if (listBox = ftmDialog_getListBox(); listBox && row >= 0)
    {
        StringListP rows = mdlDialog_listBoxGetStrListP(listBox);
        const long  count = rows ? mdlStringList_size(rows) : 0;
        // The row below moves up into the deleted one's place and is selected. If the last was
        // deleted, the new last is taken: row 3 of four rows leaves a count of 3, so row 2 is
        // selected. An empty list gets no selection.
        if (count > 0)
            selectOnly(listBox, row < count ? row : count - 1);
    }
}

/* ==== cache files ======================================================================== */

void cmd_quillmarsh_ftm_deletecache(const MSWChar* /*unparsed*/)
{
    const char* name = gSettings.dialog.ftm.selected.cShortNameA;
    if (fileDict_deleteCache(loginUser().c_str(), loginDatabase().c_str(), loginDiscipline().c_str(),
                             gSettings.login.Type, fileDict_wideName(name).c_str(), true) != QX_SUCCESS)
        return;
    // The cache file is already deleted by this point; what follows only brings the Manager's
    // display into line, so it is skipped when the Manager is closed or its updates are blocked.
    if (!ftmDialog_find() || ftmDialog_isUpdateBlocked())
        return;
    // The text is changed in the list's own record, which makes rereading all tables from the
    // store unnecessary.
    if (FEATURE_TABLE_INFO* info = ftm_findTableByName(managerList(), fileDict_wideName(name).c_str()))
        putText(info->cCacheCreatedA, sizeof info->cCacheCreatedA, FILEDICT_NO_CACHE_FILE);
    refresh(false);
}

void cmd_quillmarsh_ftm_deleteallcaches(const MSWChar* /*unparsed*/)
{
    fileDict_deleteAllCacheFiles();
    if (!ftmDialog_find() || ftmDialog_isUpdateBlocked())
        return;
    // Same correction as for a single cache, for all members of the list; member numbers start at
    // 1.
    for (int i = 1; i <= memberCount(managerList()); ++i)
        if (FEATURE_TABLE_INFO* info = member(managerList(), i))
            putText(info->cCacheCreatedA, sizeof info->cCacheCreatedA, FILEDICT_NO_CACHE_FILE);
    refresh(false);
}

/* ==== explorer, download, match types, brand ============================================= */

void cmd_quillmarsh_ftm_explore(const MSWChar* /*unparsed*/)
{
    // The text begins with the Explorer switch and its comma, followed by the folder: "D:\Tables"
    // gives "/E,D:\Tables". queueExplorer further down passes a folder without the switch.
    const std::wstring text = L"/E," + fileDict_wideName(gSettings.dialog.ftm.cDatabaseStringA);
    mdlDialog_cmdNumberQueue(false, FTM_COMMAND_Explorer, text.c_str(), nullptr);
}

void cmd_quillmarsh_ftm_download(const MSWChar* /*unparsed*/)
{
    if (command_runFileFromConfig(TEXT("_QUILLMARSH_DOWNLOAD_DICT_FILE"), true, true) != QX_SUCCESS)
        return;
    errorMsg_logMessage(TEXT("Note: Quillmarsh will now download the latest dictionary files as a separate process.")
                            TEXT("\n\nPlease wait until this command has completed before selecting the desired ")
                            TEXT("feature tables."),
                        -119, 1, false);
    // Starts the loaded table list afresh, and an open Manager is then closed through its Cancel
    // button, so that the user chooses tables anew once the separate download has finished.
    featureTable_initList(&gSettings, L"Untitled");
    if (MSDialog* db = ftmDialog_find())
        mdlDialog_actionButtonPress(db, ACTIONBUTTON_CANCEL);
}

void cmd_quillmarsh_ftm_cleanmatchtypes(const MSWChar* /*unparsed*/)
{
    // rewrites every table of the store: the same right as the other table changes
    if (!tools_allowFeatureEdit())
        return;
    // A list of its own, read from the store, so the key-in works with the Manager closed and
    // leaves the Manager's list and selection alone. It is destroyed at the end.
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    if (!list)
        return;
    int count = 0;
    // The names reserved by the workspace are handed to the reader as exclusions, so those tables
    // are not cleaned.
    const std::string excluded = narrowText(gSettings.config.cDisallowedTableNamesP);
    ftm_readFeatureTableList(list, &count, nullptr, nullptr, nullptr, loginDiscipline().c_str(), excluded.c_str());
    for (int i = 1; i <= memberCount(list); ++i)
    {
        const FEATURE_TABLE_INFO* info = member(list, i);
        if (!info)
            continue;
        ftm_CleanType_Cells(info);
        ftm_CleanType_Lines(info);
        ftm_CleanType_Shapes(info);
        ftm_CleanType_Texts(info);
        ftm_CleanType_Dimensions(info);
    }
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary,
                            L"Quillmarsh: Cleaned 'Match_Types' for all tables in the current database.", nullptr,
                            OUTPUTMESSAGE_ALERT_None);
    qxList_destroy(&list);
}

void cmd_quillmarsh_ftm_brand(const MSWChar* unparsed)
{
    const std::wstring standard = fileDict_wideName(gSettings.login.cStandardA);
    const bool         folderStore = gSettings.login.Type == STORAGE_MODE_DICTIONARY;
    const std::wstring database = loginDatabase(), discipline = loginDiscipline();
    const std::string  tables = argumentA(unparsed);
    // Tables named in the key-in are branded directly, without the Manager's selection or the
    // check against the allowed names below. A folder store passes the discipline and a database
    // store the database, the other one being null.
    if (!tables.empty())
    {
        toolsBranding_brandDesign(standard.c_str(), folderStore ? discipline.c_str() : nullptr,
                                  folderStore ? nullptr : database.c_str(), tables.c_str());
        return;
    }
    const std::string allowed = narrowText(gSettings.config.cAllowedTableNamesP);
    // An empty list of allowed names means no restriction, not that nothing is allowed.
    if (!allowed.empty())
    {
        // The names are collected over the whole selection before anything is branded. One
        // disallowed table therefore stops the branding of all, and the message shows the full
        // set, one to a line.
        std::string disallowed;
        for (int i = 1; i <= memberCount(managerList()); ++i)
        {
            const FEATURE_TABLE_INFO* info = member(managerList(), i);
            if (info && info->biSelected &&
                !qxStringAsList_isMemberA(allowed.c_str(), info->cShortNameA, ", ", " ", true))
                disallowed += (disallowed.empty() ? "" : "\n") + std::string(info->cShortNameA);
        }
        if (!disallowed.empty())
        {
            errorMsg_logMessageV(-119, 4, false,
                                 TEXT("ERROR: Cannot brand due to the selection of tables not allowed in this ")
                                     TEXT("workspace. Disallowed tables include:\n\n%ls"),
                                 fileDict_wideName(disallowed.c_str()).c_str());
            return;
        }
    }
    ftm_brandSelected(managerList(), standard.c_str(), database.c_str(), discipline.c_str(), true);
}

void cmd_quillmarsh_ftm_unbrand(const MSWChar* /*unparsed*/)
{
    ftm_unbrandAll();
}

/* ==== switches and order ================================================================= */

namespace {

void toggle(Int32& value)
{
    // Any value other than 0 counts as on and becomes 0, so a stored value outside 0 and 1 is
    // brought back into range by the first toggle.
    value = value == 0 ? 1 : 0;
    refresh(false);
}

void orderBy(Int32 order)
{
    // Stored before the list box is recreated, since the order is not among the arguments of that
    // call. The brand names and the user's locked tables are passed along for the new rows.
    gSettings.dialog.ftm.orderBy = order;
    const std::string branded = brandedTables();
    ftmDialog_recreateListBox(ftmDialog_getListBox(), gSettings.currentUser.cLockedTablesA, branded.c_str());
}

} // namespace

void cmd_quillmarsh_ftm_togglesuggested(const MSWChar* /*unparsed*/)
{
    toggle(gSettings.dialog.tools.prompts.disabled.SuggestedFeatures);
}

void cmd_quillmarsh_ftm_togglemergecss(const MSWChar* /*unparsed*/)
{
    // The same field that ftm_askMergeCss reads: with 1 it no longer asks and uses the stored
    // choice.
    toggle(gSettings.dialog.tools.prompts.disabled.HTMLMergeCSS);
}

void cmd_quillmarsh_ftm_toggleconfirm(const MSWChar* /*unparsed*/)
{
    toggle(gSettings.dialog.tools.prompts.disabled.ConfirmFeatureTables);
}

void cmd_quillmarsh_ftm_orderby_name(const MSWChar* /*unparsed*/)
{
    orderBy(0);
}

void cmd_quillmarsh_ftm_orderby_description(const MSWChar* /*unparsed*/)
{
    orderBy(1);
}

/* ==== importing dictionary files ========================================================= */

namespace {

/* the name with its trailing number raised by one ("1" appended when it has none) */
std::wstring nextNumbered(const std::wstring& name)
{
    size_t digits = name.size();
    while (digits > 0 && std::iswdigit(static_cast<wint_t>(name[digits - 1])))
        --digits;
    if (digits == name.size())
        return name + L"1";
    // The number is converted and written anew, so it can grow by a digit and loses leading zeros:
    // "Rail_9" gives "Rail_10" and "Rail_007" gives "Rail_8".
    return name.substr(0, digits) + std::to_wstring(std::stoll(name.substr(digits)) + 1);
}

/* In the discipline folder: a name no dictionary file has, starting from base, of at
   most maxChars characters (the table name's field): cut before it is tested, so that a
   long name is not found free and then cut onto an existing table's. */
std::wstring freeDictionaryName(std::wstring base, size_t maxChars)
{
    if (base.size() > maxChars)
        base.resize(maxChars);
    /* a numbered name too long keeps its number and loses characters before it */
    auto fit = [maxChars](const std::wstring& name) {
        if (name.size() <= maxChars)
            return name;
        size_t digits = name.size();
        while (digits > 0 && std::iswdigit(static_cast<wint_t>(name[digits - 1])))
            --digits;
        const std::wstring number = name.substr(digits);
        // With maxChars 10, "Drainage_10" has 11 characters; the number "10" is kept and the first
        // 8 characters go before it, giving "Drainage10". The inner minimum keeps the subtraction
        // from wrapping when the number alone is longer than the limit.
        return name.substr(0, maxChars - std::min(number.size(), maxChars)) + number;
    };
    const std::wstring folder = fileDict_disciplineFolder(nullptr, nullptr) + L"/";
    auto taken = [&](const std::wstring& name) { return qxFile_existsW((folder + name + L".dict").c_str()); };
    if (!taken(base))
        return base;
    const std::basic_string<TChar> pattern = fileDict_tText(folder + base + L"_*.dict");
    findfileinfo* records = nullptr;
    int           count = 0;
    qxFile_findFiles(&records, &count, pattern.c_str(), QXFILE_FIND_FILES);
    std::wstring name;
    // Starting from the highest number in use avoids testing the lower ones: with "Rail.dict",
    // "Rail_1.dict" and "Rail_4.dict" present, the first candidate is "Rail_5".
    if (findfileinfo* highest = qxFile_findHighestNumberFileInfo(records, pattern.c_str(), count))
    {
        name = highest->name;
        // The extension is cut off at the last dot before counting, because nextNumbered looks for
        // digits at the very end of the name.
        name = fit(nextNumbered(name.substr(0, name.rfind(L'.'))));
    }
    if (records)
        dlmSystem_mdlFree(records);
    // No numbered file was found, so the number goes directly behind the base: "Rail" becomes
    // "Rail1".
    if (name.empty())
        name = fit(nextNumbered(base));
    // The candidate is tested again, because fit may have shortened it onto a name that exists,
    // and a name without the underscore was not covered by the search above.
    while (taken(name))
        name = fit(nextNumbered(name));
    return name;
}

/* In the database: "Table_" + base made unique, as its short name. */
std::wstring freeDatabaseName(const std::wstring& base)
{
    WChar table[64] = {}, unique[64] = {}, shortName[64] = {};
    // Three steps: a table name is formed from the base, made unique in the database, and turned
    // back into the short name, the form in which the Manager and the record hold it.
    server_getDBTableName(table, base.c_str(), 30);
    qxDBUtils_convertUniqueTableName(unique, table);
    server_getShortTableName(shortName, unique);
    return shortName;
}

/* Creates a table from one dictionary file; true when it became a table. */
bool importDictionary(const std::wstring& path, StringListP rows)
{
    const size_t slash = path.find_last_of(L"/\\");
    std::wstring base = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    base = base.substr(0, base.rfind(L'.'));
    const bool   database = gSettings.login.Type != STORAGE_MODE_DICTIONARY;
    FEATURE_TABLE_INFO info{};
    // The name is settled before the file is read. For a folder store the limit is the field's
    // size less its terminator, so putText cannot cut the name that was found free.
    putText(info.cShortNameA, sizeof info.cShortNameA,
            narrow(database ? freeDatabaseName(base) : freeDictionaryName(base, sizeof info.cShortNameA - 1)).c_str());
    if (ftm_readDictionaryIntoRecord(&info, path.c_str(), -97) != QX_SUCCESS)
        return false;
    // Without the Manager's rows nothing is created in the store; the tree just read belongs to
    // info and is freed, as on the other ways out after a successful read.
    if (!rows)
    {
        featureTable_destroyList(&info.pRoot);
        return false;
    }
    // Brings the flag read from the file to one of the two texts that setVornel also writes;
    // anything without "TRUE" in it, in any case, counts as False.
    putText(info.cIsVORNELA, sizeof info.cIsVORNELA,
            qxStringMatch_findAStringI(info.cIsVORNELA, "TRUE") ? "VORNEL=True" : "VORNEL=False");
    char createdBy[128] = "", createdDate[128] = "", modifiedBy[128] = "", modifiedDate[128] = "";
    ftm_splitCreateString(createdBy, createdDate, info.cCreatedA);
    ftm_splitModifyString(modifiedBy, modifiedDate, info.cModifiedA);

    // The table is created first and filled by the export further down. If creation fails there is
    // nothing to export into, and the tree is released.
    if (ftm_createNewFeatureTable(info.cShortNameA, info.cDescrA, info.cVersionA, createdBy, createdDate,
                                  info.iNumFeatures, info.cIsVORNELA) != QX_SUCCESS)
    {
        featureTable_destroyList(&info.pRoot);
        return false;
    }
    const std::wstring shortName = fileDict_wideName(info.cShortNameA);
    if (database)
    {
        WChar history[64] = {};
        server_getDBInfoName(history, shortName.c_str(), 31);
        const std::wstring version = fileDict_wideName(info.cVersionA), vornel = fileDict_wideName(info.cIsVORNELA);
        // The database history gets two entries in time order: first the last modification
        // recorded in the file, with its own user and date, then the import, with the current user
        // and the present time.
        server_updateInfoTable(history, L"Last modification before DICT export", version.c_str(),
                               fileDict_wideName(modifiedBy).c_str(), fileDict_wideName(modifiedDate).c_str(),
                               info.iNumFeatures, vornel.c_str());
        server_updateInfoTable(history, L"Import from external DICT", version.c_str(),
                               fileDict_wideName(gSettings.currentUser.cFullNameA).c_str(),
                               wideText(qxMisc_getAsciiTime()).c_str(), info.iNumFeatures, vornel.c_str());
    }
    ftm_exportTable(&info, info.pRoot, gSettings.currentUser.cFullNameA, loginDatabase().c_str(),
                    loginDiscipline().c_str());
    // The export was the last user of the tree. The row is inserted after it, so the table shows
    // up in the list once its features have been handed over.
    featureTable_destroyList(&info.pRoot);
    ftm_insertTableName(rows, shortName.c_str(), gSettings.currentUser.cLockedTablesA, nullptr);
    return true;
}

} // namespace

void cmd_quillmarsh_ftm_importdicts(const MSWChar* /*unparsed*/)
{
    if (!tools_allowFeatureEdit() || !ftmDialog_find())
        return;
    WChar folder[MAXDIRLENGTH] = {};
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringW(L"_QUILLMARSH_DICT_DIR", folder, MAXDIRLENGTH - 1) != QX_SUCCESS)
        folder[0] = 0;
    StringListP files = nullptr;
    if (mdlDialog_fileListOpen(&files, FTM_DIALOGID_ImportFiles, L"Import Quillmarsh Dictionary Files",
                               L"Dictionary Files", L"*.dict", folder) == ACTIONBUTTON_OK &&
        files)
    {
        int imported = 0;
        // A file that cannot be read or created is passed over and the others still follow; the
        // message at the end counts the successes alone.
        for (long i = 0; i < mdlStringList_size(files); ++i)
        {
            MSWChar* path = nullptr;
            if (mdlStringList_getMember(&path, nullptr, files, i) != SUCCESS || !path)
                continue;
            RawItemHdr* listBox = ftmDialog_getListBox();
            imported += importDictionary(path, listBox ? mdlDialog_listBoxGetStrListP(listBox) : nullptr) ? 1 : 0;
        }
        // The list boxes and the Manager's list are brought up to date once, after the last file,
        // not for each import.
        dialog_refreshAllFeatureListBoxes();
        ftm_rereadManagerList();
        if (RawItemHdr* listBox = ftmDialog_getListBox())
            selectOnly(listBox, 0);
        if (imported > 0)
            errorMsg_logMessageV(-97, 1, false, TEXT("Successfully imported %d Dictionary Files."), imported);
    }
    // Outside the branch above, because a file list may have been returned even when the user did
    // not press OK.
    if (files)
        mdlStringList_destroy(files);
    refresh(true);
}

/* ==== exporting dictionary files ========================================================= */

namespace {

/* The export folder: the argument when it exists or can be made, else the user's choice
   starting there (or at the dictionary folder); false when cancelled. */
bool exportFolder(std::wstring& folder, const MSWChar* unparsed)
{
    const bool given = unparsed && *unparsed;
    WChar      start[MAXDIRLENGTH] = {};
    /* a folder longer than the buffer is not taken (the reader logs a variable's) */
    if (given)
    {
        if (qxTChar_copyWholeW(start, std::size(start), unparsed) != QX_SUCCESS)
        {
            errorMsg_logMessageV(-119, 4, false, TEXT("ERROR: The export folder is longer than %d characters."),
                                 int(std::size(start)) - 1);
            return false;
        }
    }
    else if (qxConfig_getStringW(L"_QUILLMARSH_DICT_DIR", start, MAXDIRLENGTH - 1) != QX_SUCCESS)
        start[0] = 0;
    // A folder given in the key-in that exists or can be made is used without a dialog. If it
    // cannot be made, the same text becomes the starting folder of the choice below.
    if (given && qxFile_ensurePathExists(fileDict_tText(start).c_str(), true) == QX_SUCCESS)
    {
        folder = start;
        return true;
    }
    WChar chosen[MAXFILELENGTH] = {};
    if (mdlDialog_folderOpenExt(chosen, FTM_DIALOGID_ExportFolder, start, L"Export as Feature Dictionary") !=
        ACTIONBUTTON_OK)
        return false;
    folder = chosen;
    return true;
}

/* Writes one table as folder/name.DICT; false when it cannot be loaded. */
bool exportDictionary(const FEATURE_TABLE_INFO& record, const std::wstring& folder)
{
    FEATURE_TABLE_INFO info = record;
    // The work is done on a copy without a tree, so loading the features does not change the
    // Manager's record.
    info.pRoot = nullptr;
    TChar path[MAXFILELENGTH] = {};
    qxFile_buildName(path, nullptr, fileDict_tText(folder).c_str(),
                     fileDict_tText(fileDict_wideName(info.cShortNameA)).c_str(), TEXT("DICT"));
    QXLIB_SYMBOLOGYFEATURE* tree = nullptr;
    if (featureTable_importTable(&info, &tree, loginDatabase().c_str(), loginDiscipline().c_str(),
                                 gSettings.login.Type, 0, 0) != QX_SUCCESS)
    {
        // The tree is freed after a failed load too, as the load may have built part of it.
        featureTable_destroyList(&tree);
        return false;
    }
    const std::wstring wide = wideText(path);
    int                asked = 0;
    while (fDict_saveDictionary(&info, wide.c_str(), gSettings.companyName, FDICT_FORMAT) != QX_SUCCESS)
    {
        const std::wstring question =
            L"WARNING: The dictionary file could not be saved:\n\n'" + wide +
            L"'\n\nCheck that the file is write enabled and you have the appropriate file permissions in this "
            L"directory.\n\nClick 'OK' when you are ready to retry, or 'Cancel' to abort saving.";
        // asked lives outside the loop, so its value carries over from one retry to the next. Any
        // answer but Cancel tries again.
        if (errorMsg_askRetry(&asked, -112, 3, question.c_str()) == ACTIONBUTTON_CANCEL)
            break;
    }
    featureTable_destroyList(&tree);
    // Giving up on saving still returns true, so exportTables goes on with the next table; false
    // is kept for a table that cannot be loaded.
    return true;
}

void exportTables(const std::vector<std::string>& names, const MSWChar* unparsed)
{
    std::wstring folder;
    if (!exportFolder(folder, unparsed))
        return;
    for (const std::string& name : names)
    {
        // A name no longer in the Manager's list is skipped. A table that cannot be loaded ends
        // the whole export, leaving the files written before it in place.
        const FEATURE_TABLE_INFO* record = ftm_findTableByName(managerList(), fileDict_wideName(name.c_str()).c_str());
        if (record && !exportDictionary(*record, folder))
            return;
    }
}

/* the names of the Manager's selected rows; false when none is selected */
bool selectedNames(std::string& names)
{
    TChar* joined = nullptr;
    const bool any = ftmDialog_getSelectionsString(&joined, nullptr, managerList()) == QX_SUCCESS;
    // Copied before the joined text is freed, and narrowText accepts the null left when nothing
    // was selected.
    names = narrowText(joined);
    qxStringDynamic_free(&joined);
    return any && !names.empty();
}

std::vector<std::string> allNames()
{
    std::vector<std::string> names;
    // The names are copied into strings, so the result stays valid if the Manager's list is reread
    // while it is being worked through.
    for (int i = 1; i <= memberCount(managerList()); ++i)
        if (const FEATURE_TABLE_INFO* info = member(managerList(), i))
            names.push_back(info->cShortNameA);
    return names;
}

} // namespace

void cmd_quillmarsh_ftm_exportselected(const MSWChar* unparsed)
{
    std::string names;
    if (!ftmDialog_find() || !selectedNames(names))
        return;
    exportTables(splitNames(names), unparsed);
}

void cmd_quillmarsh_ftm_exportall(const MSWChar* unparsed)
{
    if (!ftmDialog_find())
        return;
    exportTables(allNames(), unparsed);
}

/* ==== HTML reports ======================================================================= */

namespace {

bool htmlOptionsAccepted()
{
    // Starts as Cancel, so a dialog that closes without reporting an action counts as declined. It
    // must both open and end with OK.
    int action = ACTIONBUTTON_CANCEL;
    return mdlDialog_openModal(&action, 0, FTMHTMLDIALOG_ID) == SUCCESS && action == ACTIONBUTTON_OK;
}

} // namespace

bool ftm_askMergeCss()
{
    Int32& dontAsk = gSettings.dialog.tools.prompts.disabled.HTMLMergeCSS;
    // With the prompt switched off the stored choice stands and the answer is yes, which lets
    // callers use this function as one more condition in their chain.
    if (dontAsk != 0)
        return true;
    // The stored setting is reduced to 0 or 1 to pick a radio button: 0 keeps the CSS separate and
    // 1 merges it, the same meaning mergeCss reads back.
    Int32 choice = gSettings.dialog.exportDialog.iHTMLMergeCSS ? 1 : 0, toggle = 0;
    const int answer = qxDialogMsgBox_radioOKCancel(
        &choice, &toggle, L"Merge CSS?",
        L"Do you wish to merge the Cascading Style Sheet (CSS) into the HTML File?\n\nThe advantage of merging the CSS "
        L"into the file is that it means the HTML file is standalone and transportable. The disadvantage is that the "
        L"style cannot easily be edited to customise company logos, fonts, etc.",
        L"Keep the CSS file separate from the output HTML File", L"Merge the CSS file into the output HTML File",
        nullptr, nullptr, L"Do not show me again.", 2);
    gSettings.dialog.exportDialog.iHTMLMergeCSS = choice;
    dontAsk = toggle;
    return answer == ACTIONBUTTON_OK;
}

namespace {

bool mergeCss() { return gSettings.dialog.exportDialog.iHTMLMergeCSS != 0; }

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    // Joined with a bare comma and no trailing one: "RAIL" and "ROAD" give "RAIL,ROAD". An empty
    // list gives empty text.
    for (const std::string& name : names)
        out += (out.empty() ? "" : ",") + name;
    return out;
}

bool htmlFolder(std::wstring& folder)
{
    WChar start[MAXDIRLENGTH] = {}, chosen[MAXFILELENGTH] = {};
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringW(L"_QUILLMARSH_HTMLEXPORT_OUTDIR", start, MAXDIRLENGTH - 1) != QX_SUCCESS)
        start[0] = 0;
    // folder is written only after OK, so a cancelled choice leaves the caller's value unchanged.
    if (mdlDialog_folderOpenExt(chosen, FTM_DIALOGID_HtmlFolder, start, L"HTML Export Directory") != ACTIONBUTTON_OK)
        return false;
    folder = chosen;
    return true;
}

void queueExplorer(const std::wstring& folder)
{
    mdlDialog_cmdNumberQueue(false, FTM_COMMAND_Explorer, folder.c_str(), nullptr);
}

} // namespace

void cmd_quillmarsh_ftm_htmlselected(const MSWChar* /*unparsed*/)
{
    std::string names;
    // The conditions are tried from left to right and the first refusal ends the command, so with
    // no table selected the CSS question does not appear.
    if (!htmlOptionsAccepted() || !selectedNames(names) || !ftm_askMergeCss())
        return;
    ftm_exportHTMLReport(names.c_str(), true, true, nullptr, mergeCss());
}

void cmd_quillmarsh_ftm_htmlall(const MSWChar* /*unparsed*/)
{
    if (!htmlOptionsAccepted() || !ftm_askMergeCss())
        return;
    ftm_exportHTMLReport(joined(allNames()).c_str(), true, true, nullptr, mergeCss());
}

void cmd_quillmarsh_ftm_htmlalleach(const MSWChar* /*unparsed*/)
{
    std::wstring folder;
    if (!htmlOptionsAccepted() || !htmlFolder(folder) || !ftm_askMergeCss())
        return;
    // Each table gets its own report in the chosen folder. The CSS question was answered once
    // beforehand, so it does not return for each table.
    for (const std::string& name : allNames())
        ftm_exportHTMLReport(name.c_str(), false, false, folder.c_str(), mergeCss());
    queueExplorer(folder);
}

void cmd_quillmarsh_ftm_htmlselectedeach(const MSWChar* /*unparsed*/)
{
    std::string  names;
    std::wstring folder;
    if (!htmlOptionsAccepted() || !selectedNames(names) || !htmlFolder(folder))
        return;
    if (ftm_askMergeCss())
        for (const std::string& name : splitNames(names))
            ftm_exportHTMLReport(name.c_str(), false, false, folder.c_str(), mergeCss());
    queueExplorer(folder);
}

/* ==== synchronising two databases ======================================================== */

void cmd_quillmarsh_ftm_synchronise(const MSWChar* /*unparsed*/)
{
    // Synchronising asks for the right to edit standards, a different check from the
    // tools_allowFeatureEdit used by the other changes to tables.
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_EditStandard))
    {
        errorMsg_noPrivilege(TEXT("Administrator"));
        return;
    }
    // With the Manager closed no dialog is shown, and the source and destination last held in the
    // settings are used as they are.
    if (ftmDialog_find())
    {
        int action = ACTIONBUTTON_CANCEL;
        if (mdlDialog_openModal(&action, 0, FTMSYNCDIALOG_ID) != SUCCESS || action != ACTIONBUTTON_OK)
            return;
    }
    const DICTIONARY_SETTINGS_FTM_SYNC& sync = gSettings.dialog.ftm.sync;
    // Compared without regard to case, so "Rail" and "RAIL" count as one database.
    if (_stricmp(sync.cSourceDatabaseA, sync.cDestDatabaseA) == 0)
    {
        tell(-97, 3,
             L"WARNING: The source and destination databases are the same.\nYou cannot synchronise a database with "
             L"itself.");
        return;
    }
    const std::wstring source = fileDict_wideName(sync.cSourceDatabaseA);
    MSWChar*           tables = nullptr;
    // The tables are offered from the source database. Without a successful choice nothing is
    // synchronised, and the name text is released below in either case.
    if (dialog_browseForFeatureTables(&tables, source.c_str(), gSettings.login.Type, loginDiscipline().c_str(),
                                      nullptr) == QX_SUCCESS)
        ftm_synchroniseDatabases(source.c_str(), fileDict_wideName(sync.cDestDatabaseA).c_str(), tables);
    qxStringDynamic_freeW(&tables);
}
