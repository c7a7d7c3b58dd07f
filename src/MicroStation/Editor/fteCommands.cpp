/* The feature table editor's commands over the loaded forest, the loaded-tables list and
   the editor's feature list. */
#include "fteCommands.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "conformDialog.h"
#include "conformEngine.h"
#include "cmdFtm.h"
#include "dialog.h"
#include "dialogClose.h"
#include "draftDialog.h"
#include "draftFeature.h"
#include "errorMsg.h"
#include "fDict.h"
#include "fXmlDict.h"
#include "featureActiveSettings.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureListBox.h"
#include "featureMerge.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fileDict.h"
#include "fileDictNames.h"
#include "ftm.h"
#include "ftmDialog.h"
#include "ftmHTML.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteHooks.h"
#include "fteResources.h"
#include "loginDialog.h"
#include "mdlListModel.h"
#include "mainSettings.h"
#include "mdlState.h"
#include "qxConfig.h"
#include "qxDialog.h"
#include "qxList.h"
#include "qxStringArray.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "server.h"
#include "toolsDrawingScale.h"
#include "toolsServices.h"
#include "users.h"

namespace {

// Carries out the feature editor's key-in commands on the forest and tables list held in
// gSettings. A row command goes through fteCmdBegin, which checks the edit right and fills an
// FteCmdRun, then changes the tree by feature id, marks the affected tables modified and finishes
// in fteCmdEnd, which redraws the lists. Copy and cut only put the flagged mark on features and
// record the operation in gSettings; paste reads both later, so a command that needs the mark for
// itself wipes it first. Exports save from a copy of a table record whose root is set just before
// writing.
typedef QXLIB_SYMBOLOGYFEATURE Feature;

/* ---- texts ---- */

std::wstring fteCmdWide(const TChar* text)
{
    if (!text)
        return std::wstring();
    // The buffer starts zeroed and the conversion is told one character less than its size, so the
    // result stays terminated: a text of 5 characters gets 6 slots and a limit of 5.
    std::vector<WChar> out(std::char_traits<TChar>::length(text) + 1);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

/* the full name with the table, dots of names doubled, as chains name features */
std::wstring fteCmdFullName(const Feature* feature)
{
    // The builder allocates the name; it is copied into the result and then freed here. If it
    // stays null the result is an empty text.
    TChar* name = nullptr;
    feature_buildFullPathNameExt(&name, feature, true, true);
    std::wstring out = fteCmdWide(name);
    qxStringDynamic_free(&name);
    return out;
}

// Returns the button of the box, which callers compare with ACTIONBUTTON_OK. Only undo-all passes
// false for defaultYes, because a careless Yes there would drop all changes.
int fteCmdBox(int boxId, int icon, const std::wstring& text, bool defaultYes = true)
{
    return errorMsg_logMessage(fileDict_tText(text).c_str(), boxId, icon, defaultYes);
}

/* ---- the loaded tables ---- */

int fteCmdTableCount(QXLIB_LINKEDLISTNODE* list)
{
    return list ? qxList_getSize(list) : 0;
}

// The index counts from 1, as the loops and the calls for the first table in this code do. A null
// list gives null.
FEATURE_TABLE_INFO* fteCmdTable(QXLIB_LINKEDLISTNODE* list, int index)
{
    return list ? static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, index)) : nullptr;
}

// The folder ends in a separator whenever it is not empty, so callers can append a file name
// directly: "C:/dict" becomes "C:/dict/". If the variable cannot be read the result is empty and
// the file names built on it have no folder.
std::wstring fteCmdDictFolder()
{
    WChar folder[MAXDIRLENGTH] = {};
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringW(L"_QUILLMARSH_DICT_DIR", folder, MAXDIRLENGTH - 1) != QX_SUCCESS)
        folder[0] = 0;
    std::wstring out = folder;
    if (!out.empty() && out.back() != L'/' && out.back() != L'\\')
        out += L'/';
    return out;
}

// Keeps the last separator: "a/b/x.dict" gives "a/b/", and "a/b/" stays as it is. A name without a
// separator gives an empty text.
std::wstring fteCmdFolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

/* the file's name without folder and extension */
std::wstring fteCmdStem(const std::wstring& path)
{
    std::wstring name = path.substr(path.find_last_of(L"/\\") == std::wstring::npos ? 0 : path.find_last_of(L"/\\") + 1);
    // Only the last dot counts, so "roads.v2.dict" gives "roads.v2". A name whose only dot is its
    // first character, such as ".dict", is kept whole instead of becoming empty.
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// The connect dialog opens only when nobody is logged in yet; the command goes on when either the
// login exists or the dialog succeeds.
bool fteCmdLoggedIn()
{
    return loginDialog_loggedIn() || server_openConnectDialog() == QX_SUCCESS;
}

/* Writes the record's tree to path, asking to retry while it fails; true when written. */
bool fteCmdSaveWithRetry(const FEATURE_TABLE_INFO* record, const std::wstring& path)
{
    /* flagged features are counted but not written: the header's count must match */
    fDict_clearFlaggedMarks(record->pRoot);
    // Lives outside the loop so that each question of this save works on the same variable. The
    // loop ends with a successful save or with any answer other than OK; the number of retries has
    // no limit here.
    int asked = 0;
    while (fDict_saveDictionary(record, path.c_str(), gSettings.companyName, FDICT_FORMAT) != QX_SUCCESS)
        if (fileDict_askSaveRetry(&asked, path.c_str()) != ACTIONBUTTON_OK)
            return false;
    return true;
}

/* ---- flags ---- */

int fteCmdClearFlagged(Feature* feature, void*)
{
    return featureFunc_setFlagged(feature, false);
}

int fteCmdSetFlagged(Feature* feature, void*)
{
    return featureFunc_setFlagged(feature, true);
}

// Drops the mark that copy, cut and the duplicate search share. The clipboard operation in
// gSettings stays as it was, so a caller that wants a pending cut forgotten resets that too.
void fteCmdClearAllFlagged(Feature* forest)
{
    featureTable_modifyFeaturesByFlag(forest, fteCmdClearFlagged, nullptr, false, QXFEATURE_FLAG_Flagged);
}

/* ---- the editor's rows ---- */

struct FteCmdRow
{
    // Used only to address the list box; the feature itself is always looked up again by id, since
    // it may have been freed in the meantime.
    int row;
    int id;   /* -1: the row has no feature */
};

/* the selected rows in row order, read before anything changes the tree */
std::vector<FteCmdRow> fteCmdSelectedRows(RawItemHdr* listBox)
{
    std::vector<FteCmdRow> rows;
    // Starts before the first row, and each call moves it to the next selected one. With rows 2
    // and 5 selected it goes from -1 to 2, to 5, and then stays at 5.
    int row = -1;
    while (listBox)
    {
        const int before = row;
        const int id = featureListBox_getNextSelectedId(listBox, nullptr, nullptr, &row);
        // The end is told by the row standing still and not by the id, because a selected row
        // without a feature also reports -1.
        if (row == before)
            break;
        rows.push_back({row, id});
    }
    return rows;
}

void fteCmdDeselect(RawItemHdr* listBox, int row)
{
    // The span of columns from 0 to INT_MAX covers the whole row however many columns the list
    // has.
    mdlDialog_listBoxSelectCells(listBox, row, row, 0, INT_MAX, false, false);
}

/* What every row command shares: the filter cleared and the edit right, the list's place
   kept, and at the end the lists, the editor's items and the default command. */
struct FteCmdRun
{
    // May be null even after fteCmdBegin succeeded, since only the list box and the forest are
    // demanded there; test it before use.
    MSDialog*   editor = nullptr;
    RawItemHdr* listBox = nullptr;
    Feature*    forest = nullptr;
    // First visible row before the command. At -1 no position was read and fteCmdEnd leaves the
    // scrolling alone.
    int         topRow = -1;
};

// On false the caller returns at once without fteCmdEnd. With needRows the list box and the forest
// are certain to exist afterwards; without it either can be null and the caller has to check what
// it uses.
bool fteCmdBegin(FteCmdRun& run, bool needRows)
{
    // Comes before the right is checked, so even a refused command drops the filter, and before
    // any command reads its rows, so row numbers belong to the unfiltered list.
    fteDialog_clearFilter();
    if (!tools_allowFeatureEdit())
        return false;
    run.editor = fteDialog_getDBP();
    run.listBox = fteDialog_getListBoxP();
    run.forest = gSettings.featureForest;
    if (run.listBox)
        mdlDialog_listBoxGetDisplayRange(&run.topRow, nullptr, nullptr, nullptr, run.listBox);
    return !needRows || (run.listBox && run.forest);
}

void fteCmdEnd(const FteCmdRun& run, Feature* select = nullptr)
{
    dialog_refreshAllFeatureListBoxes();
    // The list box and the editor are looked up again instead of taken from run, and the forest
    // below is read from gSettings, because the command in between may have closed or replaced
    // them.
    RawItemHdr* listBox = fteDialog_getListBoxP();
    if (listBox && run.topRow >= 0)
        mdlDialog_listBoxSetTopRow(listBox, run.topRow);
    if (select)
        featureListBox_selectRowByFeature(gSettings.featureForest, select, false, true, 0, true);
    if (MSDialog* editor = fteDialog_getDBP())
        if (featureListBox_getSelectedId(listBox, nullptr, nullptr, nullptr) != -1)
            fteDialog_updateItems(editor, true);
    mdlState_startDefaultCommand();
}

/* ---- opening and closing the editor ---- */

void fteCmdCloseEditor(MSDialog* editor)
{
    /* the list model belongs to the list box's owner */
    if (RawItemHdr* listBox = fteDialog_getListBoxP())
        if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
        {
            // The model is taken off the list box before it is destroyed, and both happen before
            // the window closes; otherwise the list box would still hold a freed model while it is
            // being torn down.
            mdlDialog_listBoxSetListModelP(listBox, nullptr, 1);
            mdlListModel_destroy(model, true);
        }
    mdlWindow_close(editor, 0);
}

/* false when the editor is to stay closed */
bool fteCmdDecideReadOnly(bool requested, bool& readOnly)
{
    // The outcome has three forms: open as requested, open read-only although editing was
    // requested, or false and no editor. Loaded tables requested for viewing need no further check
    // and leave the other windows open.
    const bool editBit = (gSettings.currentUser.iRights & USERS_RIGHT_EditStandard) != 0;
    const bool loaded = gSettings.featureForest && fteCmdTableCount(gSettings.tableList) > 0;
    readOnly = requested;
    if (editBit && loaded && requested)
        return true;
    // Done before the tests below, so that draftDialog_firstOpen answers for what is still open
    // after the close.
    if (!requested)
        draftDialog_close(nullptr);
    // An edit request is turned into a read-only one here when tables are loaded and another
    // window is using them: requested false with a main window found ends in readOnly true.
    if (loaded && (requested || dialog_findMainWindows() || draftDialog_firstOpen()))
    {
        readOnly = true;
        return true;
    }
    dialog_closeAllWindows(true, true);
    // The mode is stored before the edit right is asked and the table check runs. The same
    // function is called with null elsewhere to read the mode back.
    UInt8 state = requested;
    fteDialog_openedReadOnly(&state);
    const bool canEdit = tools_allowFeatureEdit();
    if (ftm_checkFeatureTable(canEdit ? L"Feature Table Manager: Edit Table" : L"Feature Table Manager: View Tables",
                              canEdit, loaded, true, false, 0, 0, true, false) != QX_SUCCESS)
    {
        // The windows are already closed at this point, so drafting is set up again before the
        // caller gives up on opening the editor.
        draft_initialise();
        return false;
    }
    return true;
}

void fteCmdOpenEditor(bool requested)
{
    bool readOnly = requested;
    if (!fteCmdDecideReadOnly(requested, readOnly))
        return;
    // Stored again because the decision above may have turned an edit request into a read-only
    // one, and stored before the dialog opens so that its start-up finds the final mode.
    UInt8 state = readOnly;
    fteDialog_openedReadOnly(&state);
    MSDialog* editor = mdlDialog_open(0, FTEDIALOG_ID);
    if (!editor)
        return;
    // The menus go in complete, and the edit entries are then taken out again for a user without
    // the edit right.
    fteResources_insertMenus(editor);
    if (!tools_allowFeatureEdit())
        fteResources_removeEditMenus(editor);
    featureTable_initialise();
    toolsDrawingScale_checkForScalePrompt();
}

/* ---- inserting ---- */

void fteCmdInsert(bool group)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, true))
        return;
    const int id = featureListBox_getSelectedId(run.listBox, nullptr, nullptr, nullptr);
    Feature* at = feature_getById(run.forest, id);
    Feature* added = nullptr;
    // Opens the selected group so that the row of the new child is visible once the lists are
    // redrawn.
    if (at && feature_isGroup(at))
        featureFunc_setFolderOpen(at, true);
    // Three cases: a new group takes the values of symbologyDialog and is auto-named; a feature
    // added to a group, or with nothing selected, starts from defaults and the active settings; a
    // feature added beside another takes symbologyDialog and copies only the auto-named flag of
    // its neighbour.
    if (group)
        added = feature_addNew(run.forest, &symbologyDialog, id, QXFEATURE_FLAG_Group | QXFEATURE_FLAG_AutoNamed);
    else if (!at || feature_isGroup(at))
    {
        added = feature_addNew(run.forest, nullptr, id, QXFEATURE_FLAG_AutoNamed);   // the type's defaults
        if (added)
        {
            // The active settings are filled in first, because the key-in text on the next line is
            // built from the dialog values they set.
            feature_getActiveSettings(added, true, added->dialog.required.iElementType);
            featureKeyin_getKeyinFromDialog(&added->dialog, added->dialog.cKeyinA);
        }
    }
    else
        added = feature_addNew(run.forest, &symbologyDialog, id, at->iFlags & QXFEATURE_FLAG_AutoNamed);
    if (added)
    {
        // The ids are given out again with the new feature in the tree, before fteCmdEnd redraws
        // the lists and selects it.
        featureTable_addListIds(run.forest);
        featureTable_setModifiedByFeature(gSettings.tableList, added, true);
    }
    fteCmdEnd(run, added);
    // Comes after fteCmdEnd, whose refresh has by then loaded the new feature into the items, so
    // the user can type its name straight away.
    if (added && run.editor)
        qxDialog_itemSetFocus(run.editor, FTEDIALOG_ITEM_Name, RTYPE_Text, true);
}

/* ---- deleting ---- */

struct FteCmdDeleteCounts
{
    // Counts successful delete calls, so a group counts as one however many features go with it.
    int  deleted = 0;
    bool aborted = false;
};

/* Deletes the feature unless a chain to it keeps it; false when the user aborted. */
bool fteCmdDeleteOne(Feature* forest, Feature* feature, FEATURE_DELETECHAIN_ARGS& chain, FteCmdDeleteCounts& counts)
{
    TChar* name = nullptr;
    feature_buildFullPathNameExt(&name, feature, true, true);
    chain.deletedName = name ? name : TEXT("");
    // The count of kept chains runs on over all rows, so only its growth says something about this
    // feature: 2 before and 3 after means that a chain keeps it, and it is not deleted.
    const int keptBefore = chain.keptChains;
    // A result other than null means that the chain check stopped the walk, which is taken as the
    // user's abort.
    const bool aborted = featureTable_modifyFeatureList(forest, featureFunc_checkDeletedChain, &chain) != nullptr;
    // The list of callers belongs to this one feature and is emptied for the next. deletedName is
    // cleared before name is freed, because it points into that text.
    qxStringArray_free(&chain.callers, chain.callerCount);
    chain.callerCount = 0;
    chain.deletedName = nullptr;
    qxStringDynamic_free(&name);
    if (aborted)
        return false;
    if (chain.keptChains > keptBefore)
        return true;
    // The table is found before the deletion, since the feature's parents cannot be reached
    // through it once it is freed.
    Feature* table = feature_getTopParent(feature);
    if (feature_deleteById(forest, feature->iId) == QX_SUCCESS)
    {
        ++counts.deleted;
        featureTable_setModifiedByFeature(gSettings.tableList, table, true);
    }
    return true;
}

void fteCmdDeleteSummary(const FEATURE_DELETECHAIN_ARGS& chain, const FteCmdDeleteCounts& counts)
{
    // A run that met no chains ends without a box.
    if (chain.keptChains == 0 && chain.clearedChains == 0)
        return;
    std::wstring text = L"Features skipped due to dependency chains:" + std::wstring(L" ") +
                        std::to_wstring(chain.keptChains) + L"\n" + L"Features with dependency chains removed:" +
                        L" " + std::to_wstring(chain.clearedChains) + L"\n";
    // After an abort the count is shown even when it is 0, so that the user sees how far the run
    // got.
    if (counts.deleted > 0 || counts.aborted)
        text += L"Features deleted:" + std::wstring(L" ") + std::to_wstring(counts.deleted) + L"\n";
    fteCmdBox(-97, 1, text);
}

/* ---- copy, cut and paste ---- */

void fteCmdMark(bool cut)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, true))
        return;
    // A new copy or cut replaces the previous one, so marks left from that one must go before the
    // selected rows are marked.
    fteCmdClearAllFlagged(run.forest);
    // 2 stands for cut and 1 for copy. The features themselves stay where they are until a paste
    // acts on the marks.
    gSettings.dialog.fte.iClipboardOperation = cut ? 2 : 1;
    for (const FteCmdRow& r : fteCmdSelectedRows(run.listBox))
    {
        Feature* feature = feature_getById(run.forest, r.id);
        if (!feature)
            break;
        /* a table root cannot move: its record in the tables list would be left behind */
        if (cut && !feature->pParent)
            break;
        featureFunc_setFlagged(feature, true);
        // Everything below the group is marked as well. The paste takes only the outermost marked
        // features, so the children are not pasted a second time.
        if (feature_isGroup(feature))
            featureTable_modifyFeatureList(feature->pFirstChild, fteCmdSetFlagged, nullptr);
        fteCmdDeselect(run.listBox, r.row);
    }
    fteCmdEnd(run);
}

/* A target in a flagged subtree would go with the originals a cut deletes; a feature
   added to a cut group after the cut is not flagged itself. */
bool fteCmdInsideFlagged(const Feature* feature)
{
    // The walk starts at the feature itself, so a marked target counts too. For an unmarked
    // feature F inside a cut group G it goes from F to G and returns true.
    for (; feature; feature = feature->pParent)
        if (featureFunc_checkFlag(feature, QXFEATURE_FLAG_Flagged))
            return true;
    return false;
}

int fteCmdClearSelected(Feature* feature, void*)
{
    return featureFunc_setSelected(feature, false);
}

/* the flagged features whose parent is not flagged, in walk order */
void fteCmdOutermostFlagged(Feature* list, std::vector<Feature*>& out)
{
    // A marked group with marked children A and B yields the group alone, because its children are
    // not visited; an unmarked group with A marked yields A. An empty list adds nothing.
    for (Feature* node = list; node; node = node->pNext)
    {
        if (featureFunc_checkFlag(node, QXFEATURE_FLAG_Flagged))
            out.push_back(node);
        else
            fteCmdOutermostFlagged(node->pFirstChild, out);
    }
}

/* after a cut: every chain naming a moved feature follows it; the ones left unresolved
   are listed */
void fteCmdRemapChains(Feature* forest, FEATURE_MOVEDPATHS_ARGS& moved)
{
    // The path arrays are borrowed from moved and stay the caller's to free; only the list of
    // unresolved names is released here.
    FEATURE_REMAPCHAIN_ARGS remap{};
    remap.oldPaths = moved.oldPaths;
    remap.newPaths = moved.newPaths;
    // Old and new paths belong together by index, so only complete pairs are used: 4 old and 3 new
    // paths give 3.
    remap.count = std::min(moved.oldCount, moved.newCount);
    featureTable_modifyFeatureList(forest, featureFunc_remapChainedFeature, &remap);
    if (remap.unresolvedCount > 0)
    {
        std::wstring text = L"WARNING: " + std::to_wstring(remap.unresolvedCount) +
                            L" chained features cannot be located.\nEither you do not have all of the required "
                            L"feature tables loaded or these features reference other features that no longer "
                            L"exist.\n\nThe features with missing chains are listed below:\n\n";
        for (int i = 0; i < remap.unresolvedCount; ++i)
            text += fteCmdWide(remap.unresolved[i]) + L"\n";
        fteCmdBox(-120, 3, text);
    }
    qxStringArray_free(&remap.unresolved, remap.unresolvedCount);
}

/* ---- merging ---- */

std::wstring fteCmdJoined(const std::vector<std::wstring>& names)
{
    std::wstring out;
    // The separator goes before every name but the first, so "A" and "B" give "A, B" and an empty
    // list gives an empty text.
    for (const std::wstring& name : names)
        out += (out.empty() ? L"" : L", ") + name;
    return out;
}

void fteCmdMergeSummary(int merged, const std::vector<std::wstring>& skipped)
{
    // The text depends on both results: with anything merged the skipped names are appended to the
    // success message; with nothing merged, one skipped feature has its own sentence, several are
    // listed, and no candidates at all ends in the last message.
    const std::wstring count = std::to_wstring(skipped.size());
    if (merged > 0)
    {
        std::wstring text = L"Successfully merged " + std::to_wstring(merged) + L" features.";
        if (!skipped.empty())
            text += L"\nSkipped merge of the following " + count + L" features due to incompatible types:\n '" +
                    fteCmdJoined(skipped) + L"'";
        fteCmdBox(skipped.empty() ? -97 : -120, 1, text);
    }
    else if (skipped.size() == 1)
        fteCmdBox(-97, 1, L"No rows were merged, as the two selected features have incompatible feature types.");
    else if (!skipped.empty())
        fteCmdBox(-120, 1, L"No rows were merged, as the following " + count +
                               L" features do not match the first selected feature type:\n '" +
                               fteCmdJoined(skipped) + L"'");
    else
        fteCmdBox(-97, 1, L"Merge aborted: No list-box rows have been selected.");
}

bool fteCmdConfirmMerge(const Feature* target, size_t selectedRows)
{
    // selectedRows includes the target: 2 rows give the singular text, and 5 rows ask about
    // merging 4 features.
    const std::wstring name = fteCmdFullName(target);
    const std::wstring text =
        selectedRows == 2 ? L"Merge the selected feature into feature\n '" + name + L"'?"
                          : L"Merge the selected " + std::to_wstring(selectedRows - 1) + L" features into feature:\n '" +
                                name + L"'?";
    return fteCmdBox(-13, 2, text) == ACTIONBUTTON_OK;
}

/* ---- moving ---- */

void fteCmdMove(int direction)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, true))
        return;
    feature_moveSelections(run.editor, run.listBox, direction);
    // The direction returns to -1 before the lists are redrawn, so nothing in that refresh finds
    // the direction of a finished move.
    gSettings.dialog.feature.iMoveDirection = -1;
    fteCmdEnd(run);
}

} // namespace

/* ==== opening the editor ================================================================= */

void fte_openEditor(const MSWChar* unparsed)
{
    if (!fteCmdLoggedIn())
        return;
    // Either right lets the user in. The login has to come first, because the rights are read from
    // the current user.
    if (!(gSettings.currentUser.iRights & (USERS_RIGHT_EditStandard | USERS_RIGHT_ViewStandard)))
    {
        errorMsg_noPrivilege(TEXT("View Feature Tables"));
        return;
    }
    const MSWChar* text = unparsed ? unparsed : L"";
    while (*text == L' ' || *text == L'\t')
        ++text;
    // Only the first character after blanks and tabs decides: "1" and " 1" ask for viewing, while
    // an empty or null argument and any other text ask for editing.
    const bool readOnly = *text == L'1';
    if (MSDialog* editor = fteDialog_getDBP())
    {
        // An editor already open in the requested mode is brought to the front. In the other mode
        // it is closed, and this call does not open a new one.
        if (fteDialog_openedReadOnly(nullptr) == readOnly)
            mdlWindow_toFront(editor);
        else
            fteCmdCloseEditor(editor);
    }
    else
        fteCmdOpenEditor(readOnly);
    /* what undo-all goes back to; the copy renumbers the forest from 1 */
    file_keepForestCopy();
    // Has to follow the copy, which has just numbered the forest afresh; before it, the list ids
    // would be overwritten.
    featureTable_addListIds(gSettings.featureForest);
}

/* ==== rows ================================================================================ */

void fte_insertFeature(const MSWChar*)
{
    fteCmdInsert(false);
}

void fte_insertGroup(const MSWChar*)
{
    fteCmdInsert(true);
}

void fte_deleteRows(const MSWChar*)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, true))
        return;
    feature_promptMultiDeleteFlag(1, true);
    // One record serves all rows, so the answer and the counts carry over from one feature to the
    // next. The choice starts at -1 and not at the 0 that the braces would leave.
    FEATURE_DELETECHAIN_ARGS chain{};
    chain.choice = -1;
    FteCmdDeleteCounts counts;
    /* ids first: deleting a group frees the features that later rows still point at */
    for (const FteCmdRow& r : fteCmdSelectedRows(run.listBox))
    {
        if (r.id <= 0)
            break;
        Feature* feature = feature_getById(run.forest, r.id);
        // The row is deselected whether or not its feature still exists, so no handled row stays
        // selected.
        fteCmdDeselect(run.listBox, r.row);
        if (!feature)
            continue;   // gone with a group deleted before it
        if (!feature->pParent)
            continue;   // a table root stays with its record
        if (!fteCmdDeleteOne(run.forest, feature, chain, counts))
        {
            counts.aborted = true;
            break;
        }
        // The delete step also returns true for a feature that a chain keeps, so the tree is
        // asked. A feature that is gone has its row emptied, otherwise the list would point at
        // freed memory until the refresh.
        if (!feature_getById(run.forest, r.id))
            featureListBox_setRowFeature(run.listBox, r.row, nullptr);
    }
    fteCmdDeleteSummary(chain, counts);
    fteCmdEnd(run);
}

void fte_deleteAllRows(const MSWChar*)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, false))
        return;
    if (fteCmdTableCount(gSettings.tableList) > 1)
    {
        fteCmdBox(-119, 3,
                  L"The 'Delete All Rows' command is disabled when multiple tables are loaded.\n\nUse 'Delete Selected "
                  L"Rows' instead, or open each table for editing individually.");
        return;
    }
    // The name is read before the close, which takes the forest away; the new empty table gets the
    // same name, or "Untitled" when there was none.
    std::wstring name = run.forest ? fileDict_wideName(run.forest->dialog.cNameA) : std::wstring();
    if (name.empty())
        name = L"Untitled";
    // When the close does not go through the tables stay as they are and the command ends.
    if (!file_fileClose(false))
        return;
    // The order counts: the mark can only be set on the list created here, and it makes the
    // emptied table count as a change still to be saved.
    featureTable_initList(&gSettings, name.c_str());
    featureTable_initialise();
    featureTable_setModifiedAllTables(gSettings.tableList, true);
    conformDialog_updateDialog();
    fteCmdEnd(run);
}

void fte_copyRows(const MSWChar*)
{
    fteCmdMark(false);
}

void fte_cutRows(const MSWChar*)
{
    fteCmdMark(true);
}

void fte_pasteRows(const MSWChar*)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, true))
        return;
    Feature* target = feature_getById(run.forest, featureListBox_getSelectedId(run.listBox, nullptr, nullptr, nullptr));
    if (!target)
        return fteCmdEnd(run);
    const bool cut = gSettings.dialog.fte.iClipboardOperation == 2;
    // Only a cut is refused. After a copy the originals stay, so pasting into the copied group is
    // possible.
    if (cut && fteCmdInsideFlagged(target))
    {
        fteCmdBox(-97, 4, L"WARNING: You cannot cut and paste a selection into itself.");
        return fteCmdEnd(run);
    }
    // The sources are fixed before the first paste, so features that the pasting adds to the tree
    // are not picked up in turn.
    std::vector<Feature*> sources;
    fteCmdOutermostFlagged(run.forest, sources);
    if (sources.empty())
        return fteCmdEnd(run);

    FEATURE_MOVEDPATHS_ARGS moved{};
    moved.target = target;
    // The paths are taken while the originals are still in place. A copy needs none, because
    // chains can go on naming the originals.
    if (cut)
        for (Feature* source : sources)
            featureFunc_collectMovedPaths(source, &moved);
    Feature* anchor = target;   // moves on after each paste beside a feature
    // With A and B pasted behind the feature T, the moving anchor gives T, A, B; an anchor fixed
    // at T would give T, B, A.
    for (Feature* source : sources)
        featureFunc_pasteFeature(source, &anchor);
    if (cut)
    {
        // The originals go only after every paste, since the pastes read from them. The ids are
        // then renewed, and the chains are remapped last, against the tree in its final form.
        featureList_deleteAndClearByFlag(run.forest, QXFEATURE_FLAG_Flagged);
        featureTable_addListIds(run.forest);
        fteCmdRemapChains(run.forest, moved);
    }
    // After a copy both arrays are still null with a count of 0, as nothing was collected.
    qxStringArray_free(&moved.oldPaths, moved.oldCount);
    qxStringArray_free(&moved.newPaths, moved.newCount);
    // The marks go after a copy as well, so one copy can be pasted once; a second paste finds no
    // sources and just refreshes.
    fteCmdClearAllFlagged(run.forest);
    featureTable_setModifiedByFeature(gSettings.tableList, target, true);
    // The target still exists after a cut, because a target inside a marked subtree was refused
    // above. A group with children shows its first child selected, any other target itself.
    fteCmdEnd(run, target->pFirstChild ? target->pFirstChild : target);
}

void fte_mergeRows(const MSWChar*)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, true))
        return;
    fte_mergeSelectedFeatures(run.forest, gSettings.tableList, true);
    fteCmdEnd(run);
}

// The first selected feature that is not a group receives the others, and each one merged is
// deleted. QX_SUCCESS needs at least one such deletion; too few rows, a declined question or
// nothing but skipped features give QX_ERROR. Without prompt the question and the summary are left
// out, but the message about too few rows still appears.
int fte_mergeSelectedFeatures(Feature* forest, QXLIB_LINKEDLISTNODE* tableList, bool prompt)
{
    MSDialog*   editor = fteDialog_getDBP();
    RawItemHdr* listBox = fteDialog_getListBoxP();
    if (!tools_allowFeatureEdit() || !editor || !listBox || !forest)
        return QX_ERROR;
    const std::vector<FteCmdRow> rows = fteCmdSelectedRows(listBox);
    if (rows.size() < 2)
    {
        fteCmdBox(-97, 1, L"At least two rows need to be selected in the list-box.");
        return QX_ERROR;
    }
    const bool shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;
    Feature* target = nullptr;
    int merged = 0;
    std::vector<std::wstring> skipped;
    for (const FteCmdRow& r : rows)
    {
        if (r.id < 1)
            break;
        Feature* feature = feature_getById(forest, r.id);
        if (!feature)
            break;
        fteCmdDeselect(listBox, r.row);
        // Groups are passed over and are not listed among the skipped features.
        if (feature_isGroup(feature))
            continue;
        // With a group and the features A, B and C selected, A becomes the target and B and C are
        // merged into it. The question is asked as soon as the target is known, before any feature
        // changes.
        if (!target)
        {
            target = feature;
            if (prompt && !fteCmdConfirmMerge(target, rows.size()))
                return QX_ERROR;
            continue;
        }
        // The merge is tried only when the types fit. A feature that fails either test stays in
        // the tree and is named in the summary.
        if (!feature_typesAreCompatible(target->dialog.iType, feature->dialog.iType, shapesAsLinear) ||
            featureMerge_mergeTwoFeatures(&target->dialog, &feature->dialog, true) != QX_SUCCESS)
        {
            skipped.push_back(fteCmdFullName(feature));
            continue;
        }
        // Both tables change, one by the merged values and one by losing a feature. The second
        // mark needs the feature's pointer and so has to come before the deletion.
        featureTable_setModifiedByFeature(tableList, target, true);
        featureTable_setModifiedByFeature(tableList, feature, true);
        feature_promptMultiDeleteFlag(1, true);
        // The row lets go of the feature before the deletion frees it.
        featureListBox_setRowFeature(listBox, r.row, nullptr);
        if (feature_deleteById(forest, r.id) == QX_SUCCESS)
            ++merged;
    }
    if (prompt)
        fteCmdMergeSummary(merged, skipped);
    if (target)
    {
        dialog_refreshAllFeatureListBoxes();
        featureListBox_selectRowByFeature(forest, target, false, true, 0, true);
    }
    return merged > 0 ? QX_SUCCESS : QX_ERROR;
}

void fte_moveRowsUp(const MSWChar*)
{
    fteCmdMove(FEATURE_MOVE_UP);
}

void fte_moveRowsDown(const MSWChar*)
{
    fteCmdMove(FEATURE_MOVE_DOWN);
}

void fte_moveRowsTop(const MSWChar*)
{
    fteCmdMove(FEATURE_MOVE_TOP);
}

void fte_moveRowsBottom(const MSWChar*)
{
    fteCmdMove(FEATURE_MOVE_BOTTOM);
}

void fte_sortRows(const MSWChar*)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, false) || !run.forest)
        return;
    // Starts as cancel, so a dialog that closes without setting an action does not sort.
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, FTESORT_DIALOGID) != SUCCESS || action != ACTIONBUTTON_OK)
        return fteCmdEnd(run);
    const DICTIONARY_SETTINGS_FTE_SORT& sort = gSettings.dialog.fte.sort;
    bool all = true;
    if (sort.iSelectedOnly == 0)
        featureTable_setModifiedAllTables(gSettings.tableList, true);
    else
    {
        // The selected rows are first turned into the selected flag, by which the next steps find
        // the tables to mark as modified.
        featureListBox_getSelections(run.forest, run.listBox, true, false);
        FeatureTableModifiedArgs modified{gSettings.tableList, true};
        featureTable_modifyFeaturesByFlag(run.forest, featureFunc_setModifiedTable, &modified, false,
                                          QXFEATURE_FLAG_Selected);
        // When only the selection is to be sorted, this is true only if the first table's root is
        // itself selected.
        all = featureFunc_checkFlag(run.forest, QXFEATURE_FLAG_Selected);
    }
    featureTable_sortListInGroups(run.forest, sort.iSortMethod, all);
    fteCmdEnd(run);
}

void fte_undoAllChanges(const MSWChar*)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, false) || !run.forest || !featureTable_areAnyModified(gSettings.tableList))
        return;
    if (fteCmdBox(-13, 3,
                  L"WARNING: This will undo ALL changes made to the active feature tables since they were opened.\n\n"
                  L"Are you sure you wish to proceed?",
                  false) != ACTIONBUTTON_OK)
        return;
    fteCmdClearAllFlagged(run.forest);
    if (Feature* selected = featureListBox_getSelectedFeature(run.listBox, nullptr))
        featureTable_setModifiedByFeature(gSettings.tableList, selected, false);
    // A restored forest is copied again at once, so that a later undo also has something to go
    // back to; the copy renumbers it, hence the new ids. Without a kept copy the tables are
    // flushed instead.
    if (file_restoreForestCopy())
    {
        file_keepForestCopy();
        featureTable_addListIds(gSettings.featureForest);
    }
    else
        featureTable_flush(&gSettings, true);
    // The forest may be a different one by now, so the tables and drafting are set up again before
    // the lists are redrawn from it.
    featureTable_initialise();
    draft_initialise();
    fteCmdEnd(run);
}

void fte_removeDuplicateFeatures(const MSWChar*)
{
    FteCmdRun run;
    if (!fteCmdBegin(run, false) || !run.forest)
        return;
    /* the duplicates are told by the flagged mark: marks of an earlier copy or cut would
       be deleted with them */
    fteCmdClearAllFlagged(run.forest);
    // The marks of a pending copy or cut are gone, so the operation is forgotten with them.
    gSettings.dialog.fte.iClipboardOperation = 0;
    // The forest is also handed over as the argument, so each feature visited can be compared with
    // the rest. A result other than null means that the walk was stopped early.
    const bool stopped = featureTable_modifyFeatureList(run.forest, featureFunc_compareSymbology, run.forest) != nullptr;
    // The question appears only after a stop. Declining it removes the marks and nothing is
    // deleted; otherwise the duplicates marked so far are.
    if (stopped && fteCmdBox(-13, 2, L"Proceed with changes made so far ?") != ACTIONBUTTON_OK)
        fteCmdClearAllFlagged(run.forest);
    else
    {
        feature_promptMultiDeleteFlag(1, true);
        FeatureTableModifiedArgs modified{gSettings.tableList, true};
        // The tables are marked through the flagged features, so this has to happen before those
        // are deleted.
        featureTable_modifyFeaturesByFlag(run.forest, featureFunc_setModifiedTable, &modified, false,
                                          QXFEATURE_FLAG_Flagged);
        featureList_deleteAndClearByFlag(run.forest, QXFEATURE_FLAG_Flagged);
        featureTable_addListIds(run.forest);
    }
    fteCmdEnd(run);
}

/* ==== saving and exporting ================================================================ */

void fte_exportDictionaries(const MSWChar*)
{
    if (!fteCmdLoggedIn() || !tools_allowFeatureEdit() || !fteDialog_getDBP())
        return;
    QXLIB_LINKEDLISTNODE* list = gSettings.tableList;
    const int count = fteCmdTableCount(list);
    if (count == 0)
    {
        fteCmdBox(-97, 3, L"No feature tables are currently loaded");
        return;
    }
    const std::wstring folder = fteCmdDictFolder();
    MSWChar chosen[MAXFILELENGTH] = {};
    std::wstring path;
    // One table is saved under a file name the user chooses, suggested as the table's name with
    // ".dict"; for several tables the user chooses a folder and each file is named after its
    // table.
    if (count == 1)
    {
        const std::wstring file = folder + fileDict_wideName(fteCmdTable(list, 1)->cShortNameA) + L".dict";
        FileOpenParams params{};
        params.defaultFile = file.c_str();
        params.defaultFilter = L"*.dict";
        params.filterList = L"*.dict, Quillmarsh Dictionary [*.dict]";
        params.defaultDir = folder.c_str();
        params.title = L"Export as Feature Dictionary";
        if (mdlDialog_fileCreateExt(chosen, &params) != SUCCESS || !chosen[0])
            return;
        path = chosen;
    }
    else
    {
        if (mdlDialog_folderOpen(chosen, folder.c_str(), L"Quillmarsh Dictionary Output Directory") !=
                ACTIONBUTTON_OK ||
            !chosen[0])
            return;
        path = chosen;
        // The closing separator marks the path as a folder. Without it fteCmdFolderOf would cut
        // "D:/out" to "D:/" and the files would land one level too high.
        if (path.back() != L'/' && path.back() != L'\\')
            path += L'/';
    }
    fte_fileSaveActive(list, path.c_str(), false);
}

// Returns 0 on every path, so the result does not tell whether anything was written; the modified
// marks do, as they are removed only from tables that were saved.
int fte_fileSaveActive(QXLIB_LINKEDLISTNODE* tableList, const MSWChar* path, bool firstOnly)
{
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return 0;
    // A read-only editor writes nothing. The table of the selected feature is marked modified, so
    // that it still counts as unsaved.
    if (dialog_checkIfReadOnly())
    {
        featureTable_setModifiedByFeature(tableList, featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr),
                                          true);
        return 0;
    }
    const int count = fteCmdTableCount(tableList);
    std::wstring given = path ? path : L"";
    if (given.empty() && count > 0)
        given = fteCmdDictFolder() + fileDict_wideName(fteCmdTable(tableList, 1)->cShortNameA) + L".dict";
    for (int i = 1; i <= count; ++i)
    {
        FEATURE_TABLE_INFO* info = fteCmdTable(tableList, i);
        if (!info)
            continue;
        // With one table, or with firstOnly, the given path is the file itself. With several only
        // its folder counts: "D:/out/" and the table "roads" give "D:/out/roads.dict".
        std::wstring file = given;
        if (!firstOnly && count > 1)
        {
            /* the table's name becomes a file name */
            if (!featureTable_isSafeTableName(info->cShortNameA))
                continue;
            file = fteCmdFolderOf(given) + fileDict_wideName(info->cShortNameA) + L".dict";
        }
        // A copy, so that the root set for the save does not alter the loaded record. The root is
        // looked up by the table's name, and the modified mark is cleared on the original.
        FEATURE_TABLE_INFO record = *info;
        record.pRoot = ftm_findFeatureListByTableName(tableList, fileDict_wideName(info->cShortNameA).c_str());
        if (!record.pRoot)
            fteCmdBox(-97, 3, L"Couldn't save dictionary file: the current feature table is empty.");
        /* a table not written keeps its mark, so that its changes are offered again */
        else if (fteCmdSaveWithRetry(&record, file))
            featureTable_setModifiedByTable(info, false);
        if (firstOnly)
            break;
    }
    featureTable_initialise();
    conform_initialise(nullptr);
    return 0;
}

void fte_exportSelection(const MSWChar*)
{
    if (!fteCmdLoggedIn() || !tools_allowFeatureEdit())
        return;
    RawItemHdr* listBox = fteDialog_getListBoxP();
    FEATURE_TABLE_INFO* first = fteCmdTable(gSettings.tableList, 1);
    if (!listBox || !gSettings.featureForest || !first)
        return;
    const std::wstring folder = fteCmdDictFolder();
    // The suffix keeps the suggestion apart from the table's own file name: "roads" is offered as
    // "roads_001.dict".
    const std::wstring file = folder + fileDict_wideName(first->cShortNameA) + L"_001.dict";
    FileOpenParams params{};
    params.defaultFile = file.c_str();
    params.defaultFilter = L"*.dict";
    params.filterList = L"*.dict, Feature Dictionary [*.dict]";
    params.defaultDir = folder.c_str();
    params.title = L"Export Selection as Feature Dictionary";
    MSWChar chosen[MAXFILELENGTH] = {};
    if (mdlDialog_fileCreateExt(chosen, &params) != SUCCESS || !chosen[0])
        return;

    /* the header texts of the table the selection starts in */
    const FEATURE_TABLE_INFO* current = first;
    if (Feature* selected = featureListBox_getSelectedFeature(listBox, nullptr))
        if (Feature* table = feature_getTopParent(selected))
            if (FEATURE_TABLE_INFO* info = ftm_findTableByName(gSettings.tableList,
                                                               fileDict_wideName(table->dialog.cNameA).c_str()))
                current = info;
    // The exported table is named after the chosen file, not after its source: "D:/out/kerbs.dict"
    // gives the table "kerbs".
    const std::wstring name = fteCmdStem(chosen);
    // A temporary tree that belongs to this function; it is destroyed below whether or not the
    // selection could be copied into it.
    Feature* root = featureTable_createList(name.c_str());
    if (!root)
        return;
    if (featureTable_createFromSelections(root, gSettings.featureForest, listBox) == QX_SUCCESS)
    {
        featureTable_addListIds(root);
        // The selected marks are cleared on the temporary tree before it is written; the marks in
        // the loaded forest are not touched.
        featureTable_modifyFeatureList(root, fteCmdClearSelected, nullptr);
        // Borrows the header texts of the loaded table but points at the temporary tree, and the
        // loaded record keeps its own root.
        FEATURE_TABLE_INFO record = *current;
        record.pRoot = root;
        fteCmdSaveWithRetry(&record, chosen);
    }
    featureTable_destroyList(&root);
    dialog_refreshAllFeatureListBoxes();
}

void fte_exportXmlDictionaries(const MSWChar*)
{
    fXmlDict_exportTables();
}

void fte_exportAllTables(const MSWChar*)
{
    Feature* forest = gSettings.featureForest;
    // The setting says that the check is disabled, so 0 means that cell levels are checked. The
    // export runs only when the mapping check succeeds.
    const bool checkCells = gSettings.dialog.prompts.disabled.iCheckCellLevels == 0;
    if (featureTable_checkFeatureTableMapping(forest, true, checkCells, true, true, false, false, true, true) !=
        QX_SUCCESS)
        return;
    ftm_exportAllTables(gSettings.tableList, forest, false, true);
}

void fte_exportHTMLReport(const MSWChar*)
{
    QXLIB_LINKEDLISTNODE* list = gSettings.tableList;
    // The question comes up only when a table is modified. Declining it skips the export to the
    // database, and the report goes ahead either way.
    if (featureTable_areAnyModified(list) &&
        fteCmdBox(-112, 2,
                  L"One of the active Feature Tables has been modified. Do you wish to export the changes to the "
                  L"database prior to generating the report?") == ACTIONBUTTON_OK)
        ftm_exportAllTables(list, gSettings.featureForest, true, true);
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, FTMHTMLDIALOG_ID) != SUCCESS || action != ACTIONBUTTON_OK)
        return;
    if (!ftm_askMergeCss())
        return;
    // The names are allocated for this call and freed after the report. A null result is passed on
    // as an empty text.
    char* names = featureTableInfo_buildNamesFromList(list);
    ftm_exportHTMLReport(names ? names : "", true, true, nullptr, gSettings.dialog.exportDialog.iHTMLMergeCSS != 0);
    qxStringDynamic_freeA(&names);
}

/* ==== switches and forwards ============================================================== */

void fte_toggleMergeDictionariesPrompt(const MSWChar*)
{
    // A reference into the settings, so the change takes effect there. The value is stored as
    // disabled: 0 becomes 1 and switches the prompt off, and any other value becomes 0.
    Int32& disabled = gSettings.dialog.prompts.disabled.iExportMergeDictionaries;
    disabled = !disabled;
    fteDialog_updateMenuBar(fteDialog_getDBP());
}

void fte_toggleCellLevelCheck(const MSWChar*)
{
    // The same switch that fte_exportAllTables reads: turning it from 0 to 1 makes the next export
    // leave out the cell level check. The menu bar is updated afterwards so that it shows the new
    // state.
    Int32& disabled = gSettings.dialog.prompts.disabled.iCheckCellLevels;
    disabled = !disabled;
    fteDialog_updateMenuBar(fteDialog_getDBP());
}

void fte_forwardSaveChanges(const MSWChar*)
{
    fteDialog_saveChanges();
}

void fte_forwardShowOptions(const MSWChar*)
{
    fteDialog_showOptions();
}

void fte_forwardImportXmlDictionary(const MSWChar*)
{
    fXmlDict_importDictionary();
}

void fte_forwardVORNELMenu(const MSWChar*)
{
    fteHooks_processVORNELMenu();
}

void fte_doNothing(const MSWChar*) {}
