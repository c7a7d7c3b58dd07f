/* The review of suggested features: the suggestions flattened into a list, each decision
   carried out on the loaded tables, and the suggestion table written back. */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "conformEngine.h"
#include "draft.h"
#include "errorMsg.h"
#include "featureEdit.h"
#include "featureCreate.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureText.h"
#include "fileDict.h"
#include "ftm.h"
#include "ftmIO.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "server.h"
#include "toolsMessages.h"
#include "toolsSuggestFeature.h"
#include "users.h"

#define SUGGEST_DIALOGID_Review 80

namespace {

/* the review list while the review dialog is open */
QXLIB_LINKEDLISTNODE* s_suggestReviewList = nullptr;

template <size_t Size>
void suggestCopy(char (&field)[Size], const char* text)
{
    const size_t n = text ? strnlen(text, Size - 1) : 0;
    std::memcpy(field, text ? text : "", n);
    field[n] = 0;
}

std::wstring suggestWide(const char* text)
{
    const size_t         n = std::strlen(text);
    std::vector<wchar_t> out(n + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), text, n);
    return out.data();
}

std::string suggestNarrow(const wchar_t* text)
{
    std::vector<char> out(std::wcslen(text) * 2 + 1, 0);
    qxData_wideToCp1252Field(out.data(), out.size(), text);
    return out.data();
}

/* the destination table's name: the location up to its first '.' */
std::string suggestTableName(const char* location)
{
    const char* dot = std::strchr(location, '.');
    return dot ? std::string(location, dot) : std::string(location);
}

/* the full description, lines joined by separator, cut back to the last separator that
   leaves it within the field */
void suggestSymbologyText(char (&out)[512], const QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* separator)
{
    wchar_t* text = nullptr;
    featureText_getFullDescription(&text, dialog, separator, 0, false, false, 0, false, false, false);
    std::string all = text ? suggestNarrow(text) : std::string();
    qxStringDynamic_freeW(&text);
    const std::string sep = suggestNarrow(separator);
    if (all.size() > sizeof out - 1)
    {
        const size_t cut = all.rfind(sep, sizeof out - 1 - sep.size());
        all.resize(cut == std::string::npos ? sizeof out - 1 : cut);
    }
    suggestCopy(out, all.c_str());
}

int suggestAsk(const std::string& text)
{
    return qxDialog_openMessageBox(-112, suggestWide(text.c_str()).c_str(), MSGBOX_ICON_WARNING);
}

/* the continue question after a warning: true for OK */
bool suggestContinue(const std::string& warning)
{
    return suggestAsk(warning + "\n\nDo you wish to continue with the current operation?") == ACTIONBUTTON_OK;
}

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
    QXLIB_SYMBOLOGYFEATURE* node = s->pFeature;
    featureTable_setModifiedByFeature(tables, node, true);
    for (int up = 0; up < 3 && !node->pNext && !node->pPrevious && node->pParent && node->pParent->pParent; ++up)
        node = node->pParent;
    const int prompt = feature_promptMultiDeleteFlag(0, false);
    feature_promptMultiDeleteFlag(0, true);
    featureFunc_delete(node);
    feature_promptMultiDeleteFlag(prompt, true);
    s->pFeature = nullptr;
}

/* after OK: every decision in order, the emptied table deleted, every table written */
int suggestProcessReview(QXLIB_LINKEDLISTNODE* list)
{
    QXLIB_SYMBOLOGYFEATURE** forest = &gSettings.featureForest;
    QXLIB_LINKEDLISTNODE**   tables = &gSettings.tableList;
    int status = QX_SUCCESS;
    for (int i = 1; list && i <= qxList_getSize(list); ++i)
    {
        auto* s = static_cast<SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(list, i));
        if (toolsSuggestFeature_processEntry(s, forest, tables) != QX_SUCCESS)
        {
            status = QX_ERROR;
            break;
        }
    }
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
    ftmIO_exportAllTables(*tables, *forest, true, true);
    return status;
}

} // namespace

int toolsSuggestFeature_addFeatureToLinkedList(QXLIB_SYMBOLOGYFEATURE* feature, void* list)
{
    if (!feature || !list || feature_isGroup(feature))
        return 0;
    SUGGESTED_FEATURE_INFO s{};
    suggestCopy(s.cNameA, feature->dialog.cNameA);
    suggestCopy(s.cDescriptionA, feature->dialog.cDescrA);
    const QXLIB_SYMBOLOGYFEATURE* parent = feature->pParent;
    const QXLIB_SYMBOLOGYFEATURE* grand = parent ? parent->pParent : nullptr;
    const QXLIB_SYMBOLOGYFEATURE* great = grand ? grand->pParent : nullptr;
    if (parent && std::strcmp(parent->dialog.cNameA, FTM_SUGGESTED_FEATURES) != 0)
        suggestCopy(s.cLocationA, parent->dialog.cNameA);
    suggestCopy(s.cDesignFileA, grand ? grand->dialog.cNameA : "Unknown Design File");
    if (great)
    {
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
    qxList_insertAfterMemberIndex(static_cast<QXLIB_LINKEDLISTNODE*>(list), -1, 1, &s);
    return 0;
}

int toolsSuggestFeature_importTableToLinkedList(QXLIB_LINKEDLISTNODE** list, QXLIB_SYMBOLOGYFEATURE* root)
{
    if (!list || !root)
        return QX_ERROR;
    *list = qxList_create(sizeof(SUGGESTED_FEATURE_INFO), 0, 0, 0);
    if (!*list || !root->pFirstChild)
        return QX_ERROR;
    featureTable_modifyFeatureList(root->pFirstChild, toolsSuggestFeature_addFeatureToLinkedList, *list);
    return QX_SUCCESS;
}

int toolsSuggestFeature_processEntry(SUGGESTED_FEATURE_INFO* s, QXLIB_SYMBOLOGYFEATURE** forest,
                                     QXLIB_LINKEDLISTNODE** tables)
{
    if (!s || !forest || !tables)
        return QX_ERROR;
    if (s->iAction == SUGGEST_ACTION_None)
        return QX_SUCCESS;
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
        QXLIB_SYMBOLOGYFEATURE* group = feature_getByFullName(root, path.c_str(), true, false);
        if (!group)
        {
            if (suggestAsk(std::string("WARNING: Couldn't find destination group:\n\n '") + s->cLocationA +
                           "'\n\nPress 'OK' to add the feature to the root of the destination table, or 'Cancel' to "
                           "skip processing of this feature altogether.") != ACTIONBUTTON_OK)
            {
                s->iAction = SUGGEST_ACTION_None;
                return QX_SUCCESS;
            }
            group = root;
        }
        suggestCopy(s->pFeature->dialog.cNameA, s->cNameA);
        suggestCopy(s->pFeature->dialog.cDescrA, s->cDescriptionA);
        QXLIB_SYMBOLOGYFEATURE* added = feature_addNewUnderFeature(*forest, &s->pFeature->dialog, group, 0);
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
    suggestRemove(s, *tables);
    suggestSendMessage(*s, std::string("The suggested feature named '") + s->cNameA + "' from the design file:\n '" +
                               s->cDesignFileA + "'\nhas been rejected by the administrator.");
    return QX_SUCCESS;
}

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
    const Int32 icon = s->iAction == SUGGEST_ACTION_Accept   ? SUGGEST_ICON_Accept
                       : s->iAction == SUGGEST_ACTION_Reject ? SUGGEST_ICON_Reject
                                                             : SUGGEST_ICON_None;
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
    const int status = toolsSuggestFeature_importTableToLinkedList(list, root);
    toolsSuggestFeature_fillListModel(model, *list);
    return status;
}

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
    toolsSuggestFeature_importTableToLinkedList(&s_suggestReviewList, root);
    int lastAction = ACTIONBUTTON_CANCEL;
    int status = QX_ERROR;
    if (mdlDialog_openModal(&lastAction, 0, SUGGEST_DIALOGID_Review) == SUCCESS &&
        lastAction == ACTIONBUTTON_OK)
        status = suggestProcessReview(s_suggestReviewList);
    qxList_destroy(&s_suggestReviewList);
    conform_initialise(nullptr);
    draft_initialise();
    featureTable_initialise();
    return status;
}

int toolsSuggestFeature_openReview()
{
    if (!loginDialog_loggedIn())
    {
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
