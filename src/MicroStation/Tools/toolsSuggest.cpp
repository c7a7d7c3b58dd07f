/* The review of suggested features: the suggestions flattened into a list, each decision
   carried out on the loaded tables, and the suggestion table written back. */
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "conformChangeCriteria.h"
#include "conformCommands.h"
#include "conformEngine.h"
#include "draft.h"
#include "errorMsg.h"
#include "featureEdit.h"
#include "featureCreate.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featurePreview.h"
#include "featureText.h"
#include "featureTypes.h"
#include "fileDict.h"
#include "ftm.h"
#include "ftmIO.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "qxData.h"
#include "qxElmGeometry.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "server.h"
#include "toolsFeature.h"
#include "toolsMessages.h"
#include "toolsSuggestFeature.h"
#include "users.h"

namespace {

/* the review list while the review dialog is open */
QXLIB_LINKEDLISTNODE* s_suggestReviewList = nullptr;
/* the suggestion shown in the review's items */
SUGGESTED_FEATURE_INFO s_suggestEdited{};
/* set once the user typed a name; a confirmed symbology then keeps it */
bool s_suggestNameEdited = false;

// Both macros fix the hook to SUGGEST_HOOK_Items, so one handler serves the text items and buttons
// and tells them apart by item id. They are undefined again right after the table.
#define SUGGEST_TEXT(id, y, label) \
    {RTYPE_Text, id, {70, y, 250, 12}, label, nullptr, SUGGEST_HOOK_Items, 0, 0, nullptr, 0}
#define SUGGEST_BUTTON(id, x, y, w, label) \
    {RTYPE_PushButton, id, {x, y, w, 14}, label, nullptr, SUGGEST_HOOK_Items, 0, 0, nullptr, 0}

// The list box and the preview have their own hooks. OK and Cancel have none and carry only an
// action code, which toolsSuggestFeature_showDialog reads back as the last action to decide
// whether the decisions are carried out.
const DialogItemRsc kSuggestReviewItems[] = {
    {RTYPE_ListBox, SUGGEST_ITEM_List, {6, 6, 428, 110}, nullptr, nullptr, SUGGEST_HOOK_ListBox, 0, 0, nullptr, 0},
    SUGGEST_TEXT(CONFORMCOMMANDS_ITEM_SuggestName, 122, L"Name:"),
    SUGGEST_TEXT(CONFORMCOMMANDS_ITEM_SuggestDescription, 138, L"Description:"),
    SUGGEST_TEXT(CONFORMCOMMANDS_ITEM_SuggestLocation, 154, L"Location:"),
    SUGGEST_BUTTON(SUGGEST_ITEM_PickLocation, 324, 153, 20, L"..."),
    {RTYPE_MLText, CONFORMCOMMANDS_ITEM_SuggestSymbology, {70, 170, 250, 70}, L"Symbology:", nullptr,
     SUGGEST_HOOK_Items, 0, 0, nullptr, 0},
    SUGGEST_BUTTON(SUGGEST_ITEM_Symbology, 324, 170, 20, L"..."),
    {RTYPE_Generic, SUGGEST_ITEM_Preview, {350, 122, 84, 84}, nullptr, nullptr, SUGGEST_HOOK_Preview, 0, 0, nullptr,
     0},
    SUGGEST_BUTTON(SUGGEST_ITEM_Accept, 6, 248, 60, L"Accept"),
    SUGGEST_BUTTON(SUGGEST_ITEM_Reject, 72, 248, 60, L"Reject"),
    SUGGEST_BUTTON(SUGGEST_ITEM_Clear, 138, 248, 60, L"Clear"),
    {RTYPE_PushButton, 1, {300, 248, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, 2, {370, 248, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};
#undef SUGGEST_TEXT
#undef SUGGEST_BUTTON
const DialogBoxRsc kSuggestReview = {SUGGEST_DIALOGID_Review, L"Review Suggested Features", 0, 0, {0, 0, 440, 270},
                                     kSuggestReviewItems,
                                     int(sizeof kSuggestReviewItems / sizeof kSuggestReviewItems[0])};

// Copies into a fixed char array, cutting the text to Size - 1 bytes and terminating it; a null
// text gives an empty field. With a field of 4, "abcdef" becomes "abc". Size is deduced from the
// array, so a plain char pointer will not compile here.
template <size_t Size>
void suggestCopy(char (&field)[Size], const char* text)
{
    const size_t n = text ? strnlen(text, Size - 1) : 0;
    std::memcpy(field, text ? text : "", n);
    field[n] = 0;
}

std::wstring suggestWide(const char* text)
{
    // The text must not be null. A CP1252 byte becomes one wide character, so n + 1 zeroed places
    // hold the whole text and its terminator.
    const size_t         n = std::strlen(text);
    std::vector<wchar_t> out(n + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), text, n);
    return out.data();
}

std::string suggestNarrow(const wchar_t* text)
{
    // The buffer allows two bytes per wide character plus the terminator, so 10 characters get 21
    // bytes. It starts zeroed, and the returned string ends at the first zero.
    std::vector<char> out(std::wcslen(text) * 2 + 1, 0);
    qxData_wideToCp1252Field(out.data(), out.size(), text);
    return out.data();
}

/* the destination table's name: the location up to its first '.' */
std::string suggestTableName(const char* location)
{
    // "Roads.Kerbs.Edge" gives "Roads", and a location without a dot is taken whole. An empty
    // location gives an empty name, which suggestAccept reports as no table defined.
    const char* dot = std::strchr(location, '.');
    return dot ? std::string(location, dot) : std::string(location);
}

/* the full description, lines joined by separator, cut back to the last separator that
   leaves it within the field */
void suggestSymbologyText(char (&out)[512], const QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* separator)
{
    // The description text is allocated by the callee and has to be released with
    // qxStringDynamic_freeW once it has been narrowed.
    wchar_t* text = nullptr;
    featureText_getFullDescription(&text, dialog, separator, 0, false, false, 0, false, false, false);
    std::string all = text ? suggestNarrow(text) : std::string();
    qxStringDynamic_freeW(&text);
    const std::string sep = suggestNarrow(separator);
    if (all.size() > sizeof out - 1)
    {
        // The search starts where a separator would still end within the 511 usable bytes, which
        // is index 510 for a one-character separator. A 600-byte text with its last such separator
        // at 480 is cut to 480 bytes, so no half line remains; with no separator at all it is cut
        // at 511.
        const size_t cut = all.rfind(sep, sizeof out - 1 - sep.size());
        all.resize(cut == std::string::npos ? sizeof out - 1 : cut);
    }
    suggestCopy(out, all.c_str());
}

int suggestAsk(const std::string& text)
{
    // Returns the code of the button pressed; callers compare it with ACTIONBUTTON_OK, so closing
    // the box in another way counts as a refusal.
    return qxDialog_openMessageBox(-112, suggestWide(text.c_str()).c_str(), MSGBOX_ICON_WARNING);
}

/* the continue question after a warning: true for OK */
bool suggestContinue(const std::string& warning)
{
    return suggestAsk(warning + "\n\nDo you wish to continue with the current operation?") == ACTIONBUTTON_OK;
}

// The message goes from the logged-in reviewer to the login stored in the suggestion. It uses just
// the texts of the entry and not pFeature, so it can be sent before or after the suggested feature
// is deleted.
void suggestSendMessage(const SUGGESTED_FEATURE_INFO& s, const std::string& text)
{
    TOOLS_MESSAGE message{};
    suggestCopy(message.from, gSettings.currentUser.cLoginA);
    suggestCopy(message.to, s.cLoginA);
    suggestCopy(message.text, text.c_str());
    toolsMessages_sendMessage(&message, true);
}

/* the root of the loaded table of that name with a tree, read from the store when it is
   not; null when it cannot be read */
QXLIB_SYMBOLOGYFEATURE* suggestDestinationRoot(const std::string& table, QXLIB_SYMBOLOGYFEATURE** forest,
                                               QXLIB_LINKEDLISTNODE** tables)
{
    // A root without children counts as not loaded and leads to a read from the store. The lookup
    // is repeated after the import because the import is what puts the table into the list; that
    // second result is returned even when the table turns out to have no children.
    const std::wstring name = suggestWide(table.c_str());
    QXLIB_SYMBOLOGYFEATURE* root = ftm_findFeatureListByTableName(*tables, name.c_str());
    if (root && root->pFirstChild)
        return root;
    if (table.empty())
        return nullptr;
    const std::wstring dataSource = suggestWide(gSettings.login.cDatabaseNameA);
    const std::wstring folder = suggestWide(gSettings.login.Discipline);
    if (featureTable_importTableFromList(forest, tables, table.c_str(), dataSource.c_str(), folder.c_str(), 0,
                                         false) != QX_SUCCESS)
        return nullptr;
    return ftm_findFeatureListByTableName(*tables, name.c_str());
}

/* removes the suggested feature with the groups it leaves empty (three at most) */
void suggestRemove(SUGGESTED_FEATURE_INFO* s, QXLIB_LINKEDLISTNODE* tables)
{
    // Both outcomes of a decision end here: an accepted feature has by then been added to its
    // destination, a rejected one is simply dropped.
    QXLIB_SYMBOLOGYFEATURE* node = s->pFeature;
    // The table is marked while the node still exists, since the mark is found through the node
    // and the deletion below destroys it.
    featureTable_setModifiedByFeature(tables, node, true);
    // Climbs while the node is an only child and its parent is not the top of the tree. The levels
    // above a feature are location, design file and user, hence three steps. If the feature is the
    // sole one of its user, the user group is deleted; if the design file has a second location
    // group, the climb stops at the first location group.
    for (int up = 0; up < 3 && !node->pNext && !node->pPrevious && node->pParent && node->pParent->pParent; ++up)
        node = node->pParent;
    // The multiple-delete prompt is switched off for this one deletion and its earlier setting put
    // back, so a group can go without a question and later deletions behave as before.
    const int prompt = feature_promptMultiDeleteFlag(0, false);
    feature_promptMultiDeleteFlag(0, true);
    featureFunc_delete(node);
    feature_promptMultiDeleteFlag(prompt, true);
    // The node is gone, so the entry must not point to it any longer; a later pass over this entry
    // with a pending action takes the missing-feature branch of toolsSuggestFeature_processEntry.
    s->pFeature = nullptr;
}

/* after OK: every decision in order, the emptied table deleted, every table written */
int suggestProcessReview(QXLIB_LINKEDLISTNODE* list)
{
    // Works directly on the global forest and table list, so an entry may load further tables
    // while the loop runs and later entries find them there.
    QXLIB_SYMBOLOGYFEATURE** forest = &gSettings.featureForest;
    QXLIB_LINKEDLISTNODE**   tables = &gSettings.tableList;
    int status = QX_SUCCESS;
    for (int i = 1; list && i <= qxList_getSize(list); ++i)
    {
        auto* s = static_cast<SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(list, i));
        // A failure or a Cancel at a warning ends the loop. Entries already handled stay handled
        // and the remaining ones are left alone, but the tables are still written below.
        if (toolsSuggestFeature_processEntry(s, forest, tables) != QX_SUCCESS)
        {
            status = QX_ERROR;
            break;
        }
    }
    // The suggestion table is dropped only after a run without error that left it with no
    // children. It has to go from three places: the loaded forest, the store (dictionary or
    // server, by storage mode) and the list of tables.
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_getSuggestionTable(*forest);
    if (status == QX_SUCCESS && root && !root->pFirstChild)
    {
        featureTable_destroyChain(forest, root);
        if (gSettings.login.Type == STORAGE_MODE_DICTIONARY)
        {
            TChar message[512] = {};
            fileDict_deleteFeatureTable(FTM_SUGGESTED_FEATURES, message, sizeof message / sizeof message[0]);
        }
        else
        {
            wchar_t error[512] = L"";
            server_deleteFeatureTable(L"" FTM_SUGGESTED_FEATURES, error);
        }
        if (QXLIB_LINKEDLISTNODE* node = ftm_findTableNodeByName(*tables, L"" FTM_SUGGESTED_FEATURES))
            qxList_deleteNode(node, nullptr);
    }
    // Also reached after an aborted run, so that decisions carried out before the stop are
    // written.
    ftmIO_exportAllTables(*tables, *forest, true, true);
    return status;
}

} // namespace

namespace {

/* the suggestions list being filled by a walk, and its last node */
struct SuggestionList
{
    QXLIB_LINKEDLISTNODE* list;
    QXLIB_LINKEDLISTNODE* last;
};

// Callback for the table walk, with the SuggestionList passed as target. Groups are skipped
// because they serve just to hold the user, design file and location; it returns 0 whether or not
// something was added.
int appendSuggestion(QXLIB_SYMBOLOGYFEATURE* feature, void* target)
{
    auto* to = static_cast<SuggestionList*>(target);
    if (!feature || !to->list || feature_isGroup(feature))
        return 0;
    SUGGESTED_FEATURE_INFO s{};
    suggestCopy(s.cNameA, feature->dialog.cNameA);
    suggestCopy(s.cDescriptionA, feature->dialog.cDescrA);
    // The origin of a suggestion is read from its place in the tree: the parent is named after the
    // destination location, the grandparent after the design file and the great-grandparent after
    // the user.
    const QXLIB_SYMBOLOGYFEATURE* parent = feature->pParent;
    const QXLIB_SYMBOLOGYFEATURE* grand = parent ? parent->pParent : nullptr;
    const QXLIB_SYMBOLOGYFEATURE* great = grand ? grand->pParent : nullptr;
    // A feature directly under the table root has no location group, so its location stays empty
    // instead of becoming the name of the suggestion table.
    if (parent && std::strcmp(parent->dialog.cNameA, FTM_SUGGESTED_FEATURES) != 0)
        suggestCopy(s.cLocationA, parent->dialog.cNameA);
    suggestCopy(s.cDesignFileA, grand ? grand->dialog.cNameA : "Unknown Design File");
    if (great)
    {
        // Each buffer is as long as the complete display name with its terminator, so either part
        // fits however the name is split.
        std::vector<char> login(std::strlen(great->dialog.cNameA) + 1), full(login.size());
        users_splitDisplayName(login.data(), full.data(), great->dialog.cNameA);
        suggestCopy(s.cLoginA, login.data());
        suggestCopy(s.cFullNameA, full.data());
    }
    else
    {
        suggestCopy(s.cLoginA, "Unknown");
        suggestCopy(s.cFullNameA, "Unknown User");
    }
    suggestSymbologyText(s.cSymbologyA, &feature->dialog, L"\n");
    s.pFeature = feature;
    s.iAction = SUGGEST_ACTION_None;
    qxList_appendMember(to->list, &to->last, &s);
    return 0;
}

} // namespace

// Appends one feature to an existing list. The end of the list is not known here and is passed as
// null, unlike in the table import, which carries it from one append to the next.
int toolsSuggestFeature_addFeatureToLinkedList(QXLIB_SYMBOLOGYFEATURE* feature, void* list)
{
    SuggestionList to{static_cast<QXLIB_LINKEDLISTNODE*>(list), nullptr};
    return appendSuggestion(feature, &to);
}

int toolsSuggestFeature_importTableToLinkedList(QXLIB_LINKEDLISTNODE** list, QXLIB_SYMBOLOGYFEATURE* root)
{
    if (!list || !root)
        return QX_ERROR;
    *list = qxList_create(sizeof(SUGGESTED_FEATURE_INFO), 0, 0, 0);
    // For an empty table the list has already been created when the error is returned, so the
    // caller has to destroy *list after a failure as well.
    if (!*list || !root->pFirstChild)
        return QX_ERROR;
    SuggestionList to{*list, nullptr};   /* its end kept across the walk */
    featureTable_modifyFeatureList(root->pFirstChild, appendSuggestion, &to);
    return QX_SUCCESS;
}

// Carries out one decision. QX_ERROR means that the user chose to stop the whole run; QX_SUCCESS
// covers a finished decision, an undecided entry and one that was skipped.
int toolsSuggestFeature_processEntry(SUGGESTED_FEATURE_INFO* s, QXLIB_SYMBOLOGYFEATURE** forest,
                                     QXLIB_LINKEDLISTNODE** tables)
{
    if (!s || !forest || !tables)
        return QX_ERROR;
    if (s->iAction == SUGGEST_ACTION_None)
        return QX_SUCCESS;
    // The feature can be missing although a decision was made. The decision is cleared, and the
    // user chooses between going on with the next entry and stopping the run.
    if (!s->pFeature)
    {
        s->iAction = SUGGEST_ACTION_None;
        return suggestContinue(std::string("WARNING: Couldn't find suggested feature:\n '") + s->cNameA + "'.")
                   ? QX_SUCCESS
                   : QX_ERROR;
    }
    if (s->iAction == SUGGEST_ACTION_Accept)
    {
        const std::string       table = suggestTableName(s->cLocationA);
        QXLIB_SYMBOLOGYFEATURE* root = suggestDestinationRoot(table, forest, tables);
        // With OK the entry is passed over and keeps its Accept action; with Cancel the action is
        // cleared and the run stops. The suggested feature stays in its table either way.
        if (!root)
        {
            if (suggestContinue("WARNING: Couldn't open destination feature table '" + table + "'."))
                return QX_SUCCESS;
            s->iAction = SUGGEST_ACTION_None;
            return QX_ERROR;
        }
#if QX_WIDE_TEXT
        const std::wstring path = suggestWide(s->cLocationA);
#else
        const std::string path = s->cLocationA;
#endif
        // The path includes the table name, the same form that suggestPickLocation stores, for
        // example "Roads.Kerbs" looked up from the root of "Roads".
        QXLIB_SYMBOLOGYFEATURE* group = feature_getByFullName(root, path.c_str(), true, false);
        if (!group)
        {
            // Cancel here skips this entry alone and the run goes on, unlike the earlier warnings
            // where Cancel ends it.
            if (suggestAsk(std::string("WARNING: Couldn't find destination group:\n\n '") + s->cLocationA +
                           "'\n\nPress 'OK' to add the feature to the root of the destination table, or 'Cancel' to "
                           "skip processing of this feature altogether.") != ACTIONBUTTON_OK)
            {
                s->iAction = SUGGEST_ACTION_None;
                return QX_SUCCESS;
            }
            group = root;
        }
        // The reviewer's name and description live in the entry until now. They are written to the
        // suggested feature first because the new feature is made from that feature's dialog data.
        suggestCopy(s->pFeature->dialog.cNameA, s->cNameA);
        suggestCopy(s->pFeature->dialog.cDescrA, s->cDescriptionA);
        QXLIB_SYMBOLOGYFEATURE* added = feature_addNewUnderFeature(*forest, &s->pFeature->dialog, group, 0);
        // When nothing was added the function leaves before the message and the removal, so the
        // suggestion is not lost and its sender is not told of an approval.
        if (!added)
            return QX_SUCCESS;
        featureTable_setModifiedByFeature(*tables, added, true);
        suggestSendMessage(*s, std::string("The suggested feature named '") + s->cNameA + "' from the design file:\n '" +
                                   s->cDesignFileA +
                                   "'\nhas been approved by the administrator and added to the feature table path:\n '" +
                                   s->cLocationA + "'");
        suggestRemove(s, *tables);
        return QX_SUCCESS;
    }
    // None and Accept have returned above, so what arrives here is a rejection.
    suggestRemove(s, *tables);
    suggestSendMessage(*s, std::string("The suggested feature named '") + s->cNameA + "' from the design file:\n '" +
                               s->cDesignFileA + "'\nhas been rejected by the administrator.");
    return QX_SUCCESS;
}

// Having nothing to do is a success: without a login, without the right to suggest features or
// without a loaded suggestion table, nothing is written.
int toolsSuggestFeature_exportSuggestions(QXLIB_SYMBOLOGYFEATURE* forest)
{
    if (!loginDialog_loggedIn() || !(gSettings.currentUser.iRights & USERS_RIGHT_SuggestFeature) ||
        !featureTable_getSuggestionTable(forest))
        return QX_SUCCESS;
    return ftm_exportSuggestionsTable(forest);
}

int toolsSuggestFeature_setListModelRow(ListRow* row, const SUGGESTED_FEATURE_INFO* s)
{
    if (!row || !s)
        return QX_ERROR;
    const wchar_t* action = s->iAction == SUGGEST_ACTION_Accept   ? L"Accept"
                            : s->iAction == SUGGEST_ACTION_Reject ? L"Reject"
                                                                  : L"";
    // The icon follows the same three cases as the text, so an undecided row shows an empty text
    // with the None icon.
    const Int32 icon = s->iAction == SUGGEST_ACTION_Accept   ? SUGGEST_ICON_Accept
                       : s->iAction == SUGGEST_ACTION_Reject ? SUGGEST_ICON_Reject
                                                             : SUGGEST_ICON_None;
    // The four cells are the decision, the destination table, the feature name and the user's full
    // name. List models for these rows are therefore created with four columns, and selections
    // cover columns 0 to 3.
    ListCell* first = mdlListRow_getCellAtIndex(row, 0);
    mdlListCell_setStringValue(first, action, true);
    mdlListCell_setIcon(first, RTYPE_Icon, icon, nullptr);
    const std::wstring table = suggestWide(suggestTableName(s->cLocationA).c_str());
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), table.c_str(), true);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 2), suggestWide(s->cNameA).c_str(), true);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 3), suggestWide(s->cFullNameA).c_str(), true);
    return QX_SUCCESS;
}

int toolsSuggestFeature_addListModelRow(ListModel* model, const SUGGESTED_FEATURE_INFO* s)
{
    ListRow* row = model && s ? mdlListRow_create(model) : nullptr;
    if (!row)
        return QX_ERROR;
    toolsSuggestFeature_setListModelRow(row, s);
    return mdlListModel_addRow(model, row) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

// Rows are added in list order, so row r shows member r + 1. The functions that turn a selected
// row back into a list member depend on this, so sorting or filtering the rows here would make
// them edit the wrong entry.
int toolsSuggestFeature_fillListModel(ListModel* model, QXLIB_LINKEDLISTNODE* list)
{
    if (!model || !list)
        return QX_ERROR;
    for (int i = 1; i <= qxList_getSize(list); ++i)
        toolsSuggestFeature_addListModelRow(model,
                                            static_cast<const SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(list, i)));
    return QX_SUCCESS;
}

int toolsSuggestFeature_importTableToListModel(ListModel* model, QXLIB_SYMBOLOGYFEATURE** forest,
                                               QXLIB_LINKEDLISTNODE** list)
{
    if (!model || !forest || !list)
        return QX_ERROR;
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_getSuggestionTable(*forest);
    // The store is read just when the table is not loaded but can be found there. The result of
    // the import is not looked at; the lookup after it decides.
    if (!root && toolsSuggestFeature_findFeatureTable())
    {
        const std::wstring dataSource = suggestWide(gSettings.login.cDatabaseNameA);
        const std::wstring folder = suggestWide(gSettings.login.Discipline);
        featureTable_importTableFromList(forest, &gSettings.tableList, FTM_SUGGESTED_FEATURES, dataSource.c_str(),
                                         folder.c_str(), 0, false);
        root = featureTable_getSuggestionTable(*forest);
    }
    if (!root)
        return QX_ERROR;
    // An empty suggestion table gives an error status together with an empty list and no rows. The
    // list belongs to the caller in that case too.
    const int status = toolsSuggestFeature_importTableToLinkedList(list, root);
    toolsSuggestFeature_fillListModel(model, *list);
    return status;
}

// Reads the destination table ahead of the decision, because suggestAccept looks among the loaded
// tables alone. A table that cannot be read is no error at this point; it is reported when the
// user presses Accept.
int toolsSuggestFeature_loadTableForLinkedListNode(SUGGESTED_FEATURE_INFO* s, QXLIB_SYMBOLOGYFEATURE** forest)
{
    if (s && s->pFeature && forest)
        suggestDestinationRoot(suggestTableName(s->cLocationA), forest, &gSettings.tableList);
    return QX_SUCCESS;
}

QXLIB_LINKEDLISTNODE* toolsSuggestFeature_getReviewList()
{
    return s_suggestReviewList;
}

int toolsSuggestFeature_showDialog()
{
    QXLIB_SYMBOLOGYFEATURE* root =
        toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false);
    if (!root)
    {
        qxDialog_openMessageBox(-97, L"There are no outstanding suggested features to review.",
                                MSGBOX_ICON_INFORMATION);
        return QX_ERROR;
    }
    // Clears what an earlier review left behind, so the items start empty if the list box finds no
    // suggestion to show.
    s_suggestEdited = SUGGESTED_FEATURE_INFO{};
    // Starts as Cancel, so a dialog that fails to open or reports no button does not trigger any
    // processing.
    int lastAction = ACTIONBUTTON_CANCEL;
    int status = QX_ERROR;
    // The list is filled by the list box hook while the dialog is open and outlives the dialog, as
    // the hook's destroy message frees the row model and not the list. It can therefore be
    // processed here and must be destroyed afterwards.
    if (mdlDialog_openModal(&lastAction, 0, SUGGEST_DIALOGID_Review) == SUCCESS &&
        lastAction == ACTIONBUTTON_OK)
        status = suggestProcessReview(s_suggestReviewList);
    qxList_destroy(&s_suggestReviewList);
    // These run after Cancel too, since opening the review can already have loaded further tables.
    conform_initialise(nullptr);
    draft_initialise();
    featureTable_initialise();
    return status;
}

int toolsSuggestFeature_openReview()
{
    if (!loginDialog_loggedIn())
    {
        // A failed or abandoned connection is returned as it is. The rights are tested after this
        // step because they belong to the user who has just logged in.
        const int login = server_openConnectDialog();
        if (login != QX_SUCCESS)
            return login;
    }
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_EditStandard))
    {
        errorMsg_noPrivilege(TEXT("Edit Feature Table"));
        return QX_SUCCESS;
    }
    return toolsSuggestFeature_showDialog();
}

void cmd_quillmarsh_tools_match_review(const MSWChar*)
{
    toolsSuggestFeature_openReview();
}

// The size covers the dialog header alone; the items are reached through the pointer and the count
// held in kSuggestReview.
const MdlResourceEntry toolsSuggest_resources[] = {
    {RTYPE_DialogBox, SUGGEST_DIALOGID_Review, &kSuggestReview, sizeof(DialogBoxRsc)},
};
const int toolsSuggest_resourceCount = int(sizeof toolsSuggest_resources / sizeof toolsSuggest_resources[0]);

// Gives the live working copy, not a snapshot. Its content changes when another row is shown, and
// changes made to it reach the list through toolsSuggestFeature_storeEntry.
SUGGESTED_FEATURE_INFO* toolsSuggestFeature_getEditedEntry()
{
    return &s_suggestEdited;
}

// The row is 0-based and the list 1-based, so row 0 is member 1. The -1 that stands for no
// selection fails the range test and nothing is stored. The whole entry is overwritten, including
// the decision and the feature pointer.
int toolsSuggestFeature_storeEntry(int row)
{
    auto* s = s_suggestReviewList && row >= 0 && row < qxList_getSize(s_suggestReviewList)
                  ? static_cast<SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(s_suggestReviewList, row + 1))
                  : nullptr;
    if (!s)
        return QX_ERROR;
    *s = s_suggestEdited;
    return QX_SUCCESS;
}

namespace {

RawItemHdr* suggestListBox(MSDialog* db)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, SUGGEST_ITEM_List, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

int suggestSelectedRow(RawItemHdr* listBox)
{
    bool found = false;
    int  row = -1, col = -1;
    // The search starts from row and column -1 so that the first selected cell is found; -1 is
    // also the answer when there is no list box or no selection.
    if (!listBox || mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) != SUCCESS || !found)
        return -1;
    return row;
}

void suggestSelectRow(RawItemHdr* listBox, int row)
{
    ListModel* model = mdlDialog_listBoxGetListModelP(listBox);
    const int  rows = model ? mdlListModel_getRowCount(model) : 0;
    // The old selection is cleared over all rows first, because selecting the new row alone would
    // not take it away.
    if (rows > 0)
        mdlDialog_listBoxSelectCells(listBox, 0, rows - 1, 0, 3, false, false);
    mdlDialog_listBoxSelectCells(listBox, row, row, 0, 3, true, true);
}

/* the texts of the suggestion being edited, 8-bit field by item */
char* suggestEditedField(Int32 itemId, size_t* size)
{
    // Null means that the item has no text in the edited entry, and size is then left unset. The
    // items hook uses this to pass over buttons.
    switch (itemId)
    {
    case CONFORMCOMMANDS_ITEM_SuggestName: *size = sizeof s_suggestEdited.cNameA; return s_suggestEdited.cNameA;
    case CONFORMCOMMANDS_ITEM_SuggestDescription:
        *size = sizeof s_suggestEdited.cDescriptionA;
        return s_suggestEdited.cDescriptionA;
    case CONFORMCOMMANDS_ITEM_SuggestLocation:
        *size = sizeof s_suggestEdited.cLocationA;
        return s_suggestEdited.cLocationA;
    case CONFORMCOMMANDS_ITEM_SuggestSymbology:
        *size = sizeof s_suggestEdited.cSymbologyA;
        return s_suggestEdited.cSymbologyA;
    default: return nullptr;
    }
}

/* the review's text items and preview shown from the suggestion being edited */
void suggestShowEdited(MSDialog* db)
{
    static const Int32 ids[] = {CONFORMCOMMANDS_ITEM_SuggestName, CONFORMCOMMANDS_ITEM_SuggestDescription,
                                CONFORMCOMMANDS_ITEM_SuggestLocation};
    for (Int32 id : ids)
    {
        size_t size = 0;
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, id, 0))
            mdlDialog_itemSetValue(nullptr, 0, nullptr, suggestWide(suggestEditedField(id, &size)).c_str(), db,
                                   item->itemIndex);
    }
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMCOMMANDS_ITEM_SuggestSymbology, 0))
        mdlDialog_itemSetValue(nullptr, 0, nullptr, suggestWide(s_suggestEdited.cSymbologyA).c_str(), db,
                               item->itemIndex);
    // The preview has no value to set; it is redrawn and its hook reads the edited entry, so the
    // entry must be up to date before this point.
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, SUGGEST_ITEM_Preview, 0))
        mdlDialog_itemDrawEx(db, item->itemIndex, 0);
}

/* the member of the 0-based row becomes the suggestion being edited */
void suggestEditRow(MSDialog* db, int row)
{
    const auto* s = s_suggestReviewList && row >= 0 && row < qxList_getSize(s_suggestReviewList)
                        ? static_cast<const SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(s_suggestReviewList, row + 1))
                        : nullptr;
    if (!s)
        return;
    // From here the items work on a copy. Whatever was changed in the previous copy and not stored
    // is lost, so callers store before they move to another row.
    s_suggestEdited = *s;
    suggestShowEdited(db);
}

/* the edited suggestion written into the selected member and the list redrawn */
void suggestStoreSelected(MSDialog* db)
{
    if (toolsSuggestFeature_storeEntry(suggestSelectedRow(suggestListBox(db))) == QX_SUCCESS)
        toolsSuggestFeature_rebuildListModelFromLinkedList(db, s_suggestReviewList);
}

/* Accept only towards a destination table that is loaded */
void suggestAccept()
{
    // The decision is set first and taken back to None at the end if the location is unusable.
    // suggestDecide stores the entry in both cases, so a refused Accept also wipes an earlier
    // decision on that row.
    s_suggestEdited.iAction = SUGGEST_ACTION_Accept;
    const std::string table = suggestTableName(s_suggestEdited.cLocationA);
    std::string       problem;
    if (table.empty())
        problem = "No feature table group has been defined for the current feature.";
    else if (!ftm_findFeatureListByTableName(gSettings.tableList, suggestWide(table.c_str()).c_str()))
        problem = "WARNING: Couldn't open destination feature table '" + table + "'.";
    if (problem.empty())
        return;
    qxDialog_openMessageBox(-97,
                            suggestWide((problem + "\n\nMake sure that the 'Location' text field is set to a valid "
                                                   "feature group to add the new feature into.")
                                            .c_str())
                                .c_str(),
                            MSGBOX_ICON_WARNING);
    s_suggestEdited.iAction = SUGGEST_ACTION_None;
}

/* a decision stored, then the next row selected (the last row keeps it) and scrolled into view */
void suggestDecide(MSDialog* db, Int32 button)
{
    RawItemHdr* listBox = suggestListBox(db);
    const int   row = suggestSelectedRow(listBox);
    if (row < 0)
        return;
    if (button == SUGGEST_ITEM_Accept)
        suggestAccept();
    else
        s_suggestEdited.iAction = button == SUGGEST_ITEM_Reject ? SUGGEST_ACTION_Reject : SUGGEST_ACTION_None;
    // Must come before the move to the next row: it writes to the row still selected, and
    // suggestEditRow replaces the edited entry.
    suggestStoreSelected(db);
    if (row + 1 >= qxList_getSize(s_suggestReviewList))
        return;
    suggestSelectRow(listBox, row + 1);
    int top = 0, bottom = 0, left = 0, right = 0;
    // Scrolls by just as many rows as the next one lies below the view. With rows 3 to 7 shown and
    // row 8 next, top becomes 3 + (8 - 7) = 4; a row already in view leaves the list where it is.
    if (mdlDialog_listBoxGetDisplayRange(&top, &bottom, &left, &right, listBox) == SUCCESS && row + 1 > bottom)
        mdlDialog_listBoxSetTopRow(listBox, top + (row + 1 - bottom));
    suggestEditRow(db, row + 1);
}

/* the location picked from the forest's groups */
void suggestPickLocation(MSDialog* db)
{
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    if (!forest || toolsFeature_selectFeature(forest, L"Select Group to Insert Into", false, true, true, 3, nullptr,
                                              nullptr, nullptr, nullptr, false, false, false) != QX_SUCCESS)
        return;
    QXLIB_SYMBOLOGYFEATURE* group = toolsFeature_getNextSelected(nullptr, forest);
    char*                   path = nullptr;
    if (!group || feature_buildFullPathNameAExt(&path, group, true, false) != QX_SUCCESS || !path)
        return;
    // The path is allocated by the callee, so it is copied into the entry, cut to the field's size
    // if need be, and then freed.
    suggestCopy(s_suggestEdited.cLocationA, path);
    qxStringDynamic_freeA(&path);
    suggestStoreSelected(db);
    suggestShowEdited(db);
}

/* the suggested symbology confirmed on the suggestion's own feature */
void suggestConfirmSymbology(MSDialog* db)
{
    // The symbology dialog works on the suggested feature itself, not on the edited copy. The copy
    // holds the description text, which is therefore built anew afterwards.
    QXLIB_SYMBOLOGYFEATURE* feature = s_suggestEdited.pFeature;
    if (!feature || conformChangeCriteria_getSymbology(
                        &feature->dialog, L"Confirm the new feature symbology",
                        L"Confirm the symbology of the new feature to be suggested as an addition to the CAD standard.") !=
                        QX_SUCCESS)
        return;
    suggestSymbologyText(s_suggestEdited.cSymbologyA, &feature->dialog, L";");
    // The name follows the new symbology unless the user has typed one; if no default name can be
    // made, the present name stays.
    if (!s_suggestNameEdited)
    {
        char name[256] = "";
        if (featureDefaults_getNameA(feature, name, true) == QX_SUCCESS)
            suggestCopy(s_suggestEdited.cNameA, name);
    }
    suggestStoreSelected(db);
    suggestShowEdited(db);
}

} // namespace

int toolsSuggestFeature_rebuildListModelFromLinkedList(MSDialog* db, QXLIB_LINKEDLISTNODE* list)
{
    RawItemHdr* listBox = suggestListBox(db);
    if (!listBox || !list)
        return QX_ERROR;
    // The top row and the selection are read before the model is exchanged, since both are put
    // back on the new model below.
    int top = 0, bottom = 0, left = 0, right = 0;
    mdlDialog_listBoxGetDisplayRange(&top, &bottom, &left, &right, listBox);
    const int  row = suggestSelectedRow(listBox);
    ListModel* model = mdlListModel_create(4);
    toolsSuggestFeature_fillListModel(model, list);
    // The old model is fetched before the exchange and destroyed after it, so the list box never
    // points to a freed model.
    ListModel* old = mdlDialog_listBoxGetListModelP(listBox);
    mdlDialog_listBoxSetListModelP(listBox, model, 4);
    if (old)
        mdlListModel_destroy(old, true);
    if (row >= 0)
        suggestSelectRow(listBox, row);
    // Set after the selection, so that the user's scroll position has the last word.
    mdlDialog_listBoxSetTopRow(listBox, top);
    return QX_SUCCESS;
}

void toolsSuggestFeatureHooks_items(void* message)
{
    auto* im = static_cast<DialogItemMessage*>(message);
    // The same hook serves the suggestion items outside the review. Messages from another dialog,
    // or without one, are handed on whole, including the setting of msgUnderstood.
    if (!im->db || im->dialogId != SUGGEST_DIALOGID_Review)
    {
        conformCommands_suggestItemsHook(im);
        return;
    }
    im->msgUnderstood = true;
    const Int32 id = im->dialogItemP ? im->dialogItemP->id : 0;
    switch (im->messageType)
    {
    case DITEM_MESSAGE_INIT:
    {
        size_t size = 0;
        if (const char* field = suggestEditedField(id, &size))
            mdlDialog_itemSetValue(nullptr, 0, nullptr, suggestWide(field).c_str(), im->db, im->itemIndex);
        break;
    }
    case DITEM_MESSAGE_STATECHANGED:
    {
        size_t size = 0;
        // The symbology text is display only: it comes from the feature, so a change of that item
        // is not taken into the entry.
        char*  field = id == CONFORMCOMMANDS_ITEM_SuggestSymbology ? nullptr : suggestEditedField(id, &size);
        if (!field || !im->u.stateChanged.reallyChanged)
            break;
        MSWChar text[512] = L"";
        mdlDialog_itemGetValue(nullptr, nullptr, text, im->db, im->itemIndex, int(size) - 1);
        std::string narrow = suggestNarrow(text);
        // The narrowed text can come out longer than the field, so it is cut to size - 1 bytes;
        // the copy below then takes one byte more for the terminator and still fits.
        narrow.resize(std::min(narrow.size(), size - 1));
        std::memcpy(field, narrow.c_str(), narrow.size() + 1);
        if (id == CONFORMCOMMANDS_ITEM_SuggestName)
            s_suggestNameEdited = true;
        suggestStoreSelected(im->db);
        break;
    }
    case DITEM_MESSAGE_SYNCHRONIZE:
        // A synchronize of the name item means that its text no longer counts as typed, so a later
        // confirmed symbology may replace the name.
        if (id == CONFORMCOMMANDS_ITEM_SuggestName)
            s_suggestNameEdited = false;
        else if (id == CONFORMCOMMANDS_ITEM_SuggestSymbology)
            mdlDialog_itemSetValue(nullptr, 0, nullptr, suggestWide(s_suggestEdited.cSymbologyA).c_str(), im->db,
                                   im->itemIndex);
        break;
    case DITEM_MESSAGE_BUTTON:
        // Acts on the release alone, so one click gives one decision and does not advance the list
        // twice.
        if (im->u.button.buttonTrans != BUTTONTRANS_UP)
            break;
        if (id == SUGGEST_ITEM_Accept || id == SUGGEST_ITEM_Reject || id == SUGGEST_ITEM_Clear)
            suggestDecide(im->db, id);
        else if (id == SUGGEST_ITEM_PickLocation)
            suggestPickLocation(im->db);
        else if (id == SUGGEST_ITEM_Symbology)
            suggestConfirmSymbology(im->db);
        break;
    default: im->msgUnderstood = false; break;
    }
}

void toolsSuggestFeatureHooks_listBox(void* message)
{
    auto* im = static_cast<DialogItemMessage*>(message);
    im->msgUnderstood = true;
    RawItemHdr* listBox = im->dialogItemP ? im->dialogItemP->rawItemP : nullptr;
    switch (im->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        ListModel* model = mdlListModel_create(4);
        // A list left from an earlier creation of the item is destroyed before the import puts a
        // new one into the same pointer.
        qxList_destroy(&s_suggestReviewList);
        toolsSuggestFeature_importTableToListModel(model, &gSettings.featureForest, &s_suggestReviewList);
        for (int i = 1; s_suggestReviewList && i <= qxList_getSize(s_suggestReviewList); ++i)
            toolsSuggestFeature_loadTableForLinkedListNode(
                static_cast<SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(s_suggestReviewList, i)),
                &gSettings.featureForest);
        mdlDialog_listBoxSetListModelP(listBox, model, 4);
        if (mdlListModel_getRowCount(model) > 0)
        {
            suggestSelectRow(listBox, 0);
            // Member 1 belongs to the row 0 just selected. The text items' init message reads this
            // copy, so it is filled along with the selection.
            s_suggestEdited = *static_cast<SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(s_suggestReviewList, 1));
        }
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr)
        {
            // The model is detached before it is destroyed. The suggestion list stays, because the
            // decisions in it are processed after the dialog has closed.
            mdlDialog_listBoxSetListModelP(listBox, nullptr, 4);
            mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (im->u.stateChanged.reallyChanged)
            suggestEditRow(im->db, suggestSelectedRow(listBox));
        break;
    default: im->msgUnderstood = false; break;
    }
}

void toolsSuggestFeatureHooks_preview(void* message)
{
    auto* im = static_cast<DialogItemMessage*>(message);
    im->msgUnderstood = true;
    DialogItem* item = im->dialogItemP;
    switch (im->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (item)
            item->attributes &= ~UInt32(0x1);
        break;
    case DITEM_MESSAGE_DRAW:
    {
        if (!item)
            break;
        // The background is painted before any test for a feature, so an entry without one, or
        // without a drawable element, shows an empty box and not the previous picture.
        mdlWindow_rectFill(im->db, &item->rect, WINDOW_COLOR_BACKGROUND);
        if (!s_suggestEdited.pFeature)
            break;
        const std::wstring file = suggestWide(s_suggestEdited.cDesignFileA);
        const std::wstring name = suggestWide(s_suggestEdited.cNameA);
        // The element descriptor belongs to this function and is freed after drawing. It is built
        // anew on each draw from the feature's own symbology and the edited file and feature
        // names, so it shows the state of the working copy.
        MSElementDescr* dscr = feature_getPreviewElmDSP(&s_suggestEdited.pFeature->dialog, file.c_str(), name.c_str());
        if (!dscr)
            break;
        DgnModelRefP model = mdlModelRef_getActive();
        qxElm_drawToWindow(dscr, model, im->db, &item->rect, false, mdlModelRef_is3D(model), 0);
        mdlElmdscr_freeAll(&dscr);
        break;
    }
    default: im->msgUnderstood = false; break;
    }
}
