/* The table of suggested features. */
#include "toolsSuggestFeature.h"
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "ftm.h"
#include "ftmIO.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "qxData.h"
#include "qxList.h"
#include "qxTime.h"
#include "users.h"

namespace {

/* Reads the suggestion table from the store: its root, and its record appended to tables.
   Null when it could not be read. */
QXLIB_SYMBOLOGYFEATURE* readFromStore(QXLIB_LINKEDLISTNODE** tables, const wchar_t* dataSource,
                                      const wchar_t* folder)
{
    // The import hands back the tree and a list with its record. The tree goes to the caller,
    // while the list is temporary and destroyed here on both paths.
    QXLIB_SYMBOLOGYFEATURE* root = nullptr;
    QXLIB_LINKEDLISTNODE* read = nullptr;
    const int status =
        featureTable_importTableFromList(&root, &read, FTM_SUGGESTED_FEATURES, dataSource, folder, 0, false);
    auto* info = read ? static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(read, 1)) : nullptr;
    // All three must hold. An import can fail with part of its result made, so the tree and the
    // list are both released before null is returned.
    if (status != QX_SUCCESS || !info || !root)
    {
        featureTable_destroyList(&root);
        qxList_destroy(&read);
        return nullptr;
    }
    // The caller's list may not exist yet. If it cannot be created the tree is still returned,
    // just without a record.
    if (!*tables)
        *tables = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    if (*tables)
        qxList_insertAfterMemberIndex(*tables, -1, 1, info);
    // info points into this list, so the record has to be appended to *tables before the list is
    // destroyed.
    qxList_destroy(&read);
    return root;
}

/* after the forest's last table, or as the forest */
void appendToForest(QXLIB_SYMBOLOGYFEATURE** forest, QXLIB_SYMBOLOGYFEATURE* root)
{
    // With no forest there is no sibling to link to, and the root itself becomes the forest.
    if (!*forest)
    {
        *forest = root;
        return;
    }
    QXLIB_SYMBOLOGYFEATURE* last = feature_getLastSibling(*forest);
    last->pNext = root;
    root->pPrevious = last;
}

/* the login part of a user group's name ("login (full name)") */
std::string loginOfGroup(const char* name)
{
    // The login is a part of the name, so the name's length plus the terminator is room enough.
    // The null argument drops the full name.
    std::vector<char> login(std::strlen(name) + 1);
    users_splitDisplayName(login.data(), nullptr, name);
    return login.data();
}

bool equalNoCase(const std::string& a, const char* b)
{
    // Equal lengths are settled first, so the loop can index b by a's length without running past
    // its end.
    if (a.size() != std::strlen(b))
        return false;
    // tolower is undefined for negative values, and a char above 127 may be negative: hence the
    // casts.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int deleteFeature(QXLIB_SYMBOLOGYFEATURE* feature, void*)
{
    featureFunc_delete(feature);
    return 0;
}

/* keeps only the user groups of the current user */
void keepOwnSuggestions(QXLIB_SYMBOLOGYFEATURE* root)
{
    // Two passes: foreign groups are flagged first, then the flagged features are deleted, so the
    // flagging walk does not run over nodes being freed. The delete prompt setting is fetched, set
    // to 0 for the deletion and put back afterwards.
    featureTable_modifyFeatureList(root->pFirstChild, toolsSuggestFeature_flagOtherUsers, root);
    const int prompt = feature_promptMultiDeleteFlag(0, false);
    feature_promptMultiDeleteFlag(0, true);
    featureTable_modifyFeaturesByFlag(root->pFirstChild, deleteFeature, nullptr, true, QXFEATURE_FLAG_Flagged);
    feature_promptMultiDeleteFlag(prompt, true);
}

template <size_t Size>
void setText(char (&field)[Size], const std::string& text)
{
    // strncpy writes no terminator when the text is cut, so the last byte is set by hand. A field
    // of 8 bytes keeps at most 7 characters.
    std::strncpy(field, text.c_str(), Size - 1);
    field[Size - 1] = 0;
}

template <size_t Size>
void wideField(WChar (&out)[Size], const char* field, size_t bytes)
{
    qxData_wideFromCp1252Field(out, Size, field, bytes);
}

} // namespace

// Example: with the current login "abc", a group named "ABC (full name)" stays, since case is
// ignored, and "abcd (full name)" is flagged. Nothing is deleted here; keepOwnSuggestions does
// that in its second pass.
int toolsSuggestFeature_flagOtherUsers(QXLIB_SYMBOLOGYFEATURE* feature, void* root)
{
    /* the suggesters' groups are the table root's children: deeper nodes go with their group */
    if (feature && feature->pParent == root &&
        !equalNoCase(loginOfGroup(feature->dialog.cNameA), gSettings.currentUser.cLoginA))
        featureFunc_setFlagged(feature, true);
    return 0;
}

bool toolsSuggestFeature_findFeatureTable()
{
    return ftmIO_findTable(FTM_SUGGESTED_FEATURES, true);
}

QXLIB_SYMBOLOGYFEATURE* toolsSuggestFeature_getOrCreateSuggestionTable(QXLIB_SYMBOLOGYFEATURE** forest,
                                                                      QXLIB_LINKEDLISTNODE** tables,
                                                                      const wchar_t* dataSource,
                                                                      const wchar_t* folder)
{
    // Only the pointers themselves must be given: *forest and *tables may still be null and are
    // then filled in below.
    if (!forest || !tables || !dataSource || !folder)
        return nullptr;
    /* another user may have added suggestions since the table was read */
    if (!gSettings.config.bFeaturesShowSuggested && !gSettings.conformRun.bFeaturesAdded)
        toolsSuggestFeature_unload(forest, tables);
    // A tree still found here was spared by one of the two settings above, and it is used as it
    // stands.
    if (QXLIB_SYMBOLOGYFEATURE* loaded = featureTable_getSuggestionTable(*forest))
        return loaded;

    QXLIB_SYMBOLOGYFEATURE* root = nullptr;
    // A table that exists but cannot be read leaves root null and ends in a null return. No new
    // table is created over it.
    if (toolsSuggestFeature_findFeatureTable())
        root = readFromStore(tables, dataSource, folder);
    else
    {
        // The empty wide literal in front makes the compiler join the narrow macro text into one
        // wide string.
        root = featureTable_createList(L"" FTM_SUGGESTED_FEATURES);
        if (!root)
            return nullptr;
        const char* fullName = gSettings.currentUser.cFullNameA;
        const char* now = qxMisc_getAsciiTimeA();
        FEATURE_TABLE_INFO info{};
        std::snprintf(info.cShortNameA, sizeof info.cShortNameA, "%s", FTM_SUGGESTED_FEATURES);
        const std::string stamp = std::string(now) + " by " + fullName + ".";
        setText(info.cCreatedA, stamp);
        setText(info.cModifiedA, stamp);
        std::snprintf(info.cIsVORNELA, sizeof info.cIsVORNELA, "VORNEL=False");
        // The starting version; toolsSuggestFeature_exportSuggestions raises the minor part when
        // it writes the table.
        std::snprintf(info.cVersionA, sizeof info.cVersionA, "0.0");
        info.biSelected = 1;
        // pRoot is set only after the store took the table; otherwise it keeps the null of the
        // initialisation.
        if (ftm_createAndExportNewFeatureTable(&info, fullName, now, "", "", fullName, dataSource, folder) ==
            QX_SUCCESS)
            info.pRoot = root;
        if (!*tables)
            *tables = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        if (*tables)
            qxList_insertAfterMemberIndex(*tables, -1, 1, &info);
    }
    if (!root)
        return nullptr;
    featureFunc_setFlag(root, QXFEATURE_FLAG_HiddenInDraftAndConform);
    appendToForest(forest, root);
    return root;
}

QXLIB_SYMBOLOGYFEATURE* toolsSuggestFeature_reloadIfRequired(QXLIB_SYMBOLOGYFEATURE** forest,
                                                            QXLIB_LINKEDLISTNODE** tables, bool ownOnly)
{
    if (!forest || !tables)
        return nullptr;
    // Unloading first keeps the tree and its record from being there twice. The result is ignored,
    // because QX_ERROR here can simply mean that nothing was loaded.
    toolsSuggestFeature_unload(forest, tables);
    if (!toolsSuggestFeature_findFeatureTable())
        return nullptr;
    WChar dataSource[sizeof gSettings.login.cDatabaseNameA], folder[sizeof gSettings.login.Discipline];
    wideField(dataSource, gSettings.login.cDatabaseNameA, sizeof gSettings.login.cDatabaseNameA);
    wideField(folder, gSettings.login.Discipline, sizeof gSettings.login.Discipline);
    QXLIB_SYMBOLOGYFEATURE* root = readFromStore(tables, dataSource, folder);
    if (!root)
        return nullptr;
    // The filter runs before the test for children, so a table holding only other users'
    // suggestions counts as empty.
    if (ownOnly)
        keepOwnSuggestions(root);
    featureFunc_setFlag(root, QXFEATURE_FLAG_HiddenInDraftAndConform);
    if (!root->pFirstChild)
    {
        /* nothing to show: the tree is not kept, nor its record */
        featureTable_destroyList(&root);
        // readFromStore has already appended the record, and this call takes it out again. No tree
        // is in the forest at this point.
        toolsSuggestFeature_unload(forest, tables);
        return nullptr;
    }
    if (!featureTable_isEmpty(*forest))
    {
        appendToForest(forest, root);
        return root;
    }
    /* the suggestions become the only loaded table */
    featureTable_destroyList(forest);
    *forest = root;
    // The record is copied to a local first, because read points into the list whose members are
    // deleted next. The other records go because the forest they described was just destroyed.
    FEATURE_TABLE_INFO* read = ftm_findTableByName(*tables, L"" FTM_SUGGESTED_FEATURES);
    assert(read);
    FEATURE_TABLE_INFO info = *read;
    qxList_deleteAllMembers(*tables);
    info.pRoot = root;
    qxList_insertAfterMemberIndex(*tables, -1, 1, &info);
    return root;
}

int toolsSuggestFeature_unload(QXLIB_SYMBOLOGYFEATURE** forest, QXLIB_LINKEDLISTNODE** tables)
{
    if (!forest || !tables)
        return QX_ERROR;
    // The record goes before the tree is looked for, so a record without a tree is removed as
    // well, even though the result is then QX_ERROR.
    if (QXLIB_LINKEDLISTNODE* node = ftm_findTableNodeByName(*tables, L"" FTM_SUGGESTED_FEATURES))
        qxList_deleteNode(node, nullptr);
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_getSuggestionTable(*forest);
    if (!root)
        return QX_ERROR;
    return featureTable_destroyChain(forest, root);
}

bool toolsSuggestFeature_isInSuggestedList(QXLIB_SYMBOLOGYFEATURE* feature)
{
    // Works for a node at any depth, as the name is compared at the top of its tree.
    const QXLIB_SYMBOLOGYFEATURE* top = feature_getTopParent(feature);
    return top && std::strcmp(top->dialog.cNameA, FTM_SUGGESTED_FEATURES) == 0;
}
