/* The table of suggested features ("Suggested_Features"): features users propose while
   conforming, kept in the current store like any other table and hidden from drafting
   and conform checking while loaded. */
#pragma once
#include "qxFeature.h"

struct QXLIB_LINKEDLISTNODE;

#define TOOLSSUGGEST_CMD_Review 0x03111B0400000000ULL

/* true when the current store holds the suggestion table */
bool toolsSuggestFeature_findFeatureTable();

/* The root of the suggestion table in the forest: the loaded one, else read from the
   store, else created in the store (dataSource: database name, folder: discipline) and
   appended after the forest's last table. Null when an argument is null. */
QXLIB_SYMBOLOGYFEATURE* toolsSuggestFeature_getOrCreateSuggestionTable(QXLIB_SYMBOLOGYFEATURE** forest,
                                                                      QXLIB_LINKEDLISTNODE** tables,
                                                                      const wchar_t* dataSource,
                                                                      const wchar_t* folder);

/* Reads the suggestion table again from the store into the forest; with ownOnly only the
   current user's suggestions are kept. An empty or missing forest becomes the suggestion
   tree alone, and the loaded-tables list then holds only its record. The root, or null
   when the store has no such table or it is empty (then it is not put into the forest). */
QXLIB_SYMBOLOGYFEATURE* toolsSuggestFeature_reloadIfRequired(QXLIB_SYMBOLOGYFEATURE** forest,
                                                            QXLIB_LINKEDLISTNODE** tables, bool ownOnly);

/* Removes the suggestion tree from the forest and its record from the list (also when no
   tree was loaded). 0 when a tree was removed, else QX_ERROR. */
int toolsSuggestFeature_unload(QXLIB_SYMBOLOGYFEATURE** forest, QXLIB_LINKEDLISTNODE** tables);

/* true when the feature's top parent is the suggestion table (its 8-bit name compared
   exactly); false for null. */
bool toolsSuggestFeature_isInSuggestedList(QXLIB_SYMBOLOGYFEATURE* feature);

/* The review of the suggestions: a login first (its failure returned), then without the
   right to edit the standard a refusal and 0, else toolsSuggestFeature_showDialog. */
int toolsSuggestFeature_openReview();

/* ---- the review ---- */

/* SUGGESTED_FEATURE_INFO.iAction */
#define SUGGEST_ACTION_None   0
#define SUGGEST_ACTION_Accept 1
#define SUGGEST_ACTION_Reject 2

/* One suggestion as the review works on it, flattened from the suggestion tree; texts are
   Windows-1252. */
struct SUGGESTED_FEATURE_INFO
{
    char                    cNameA[256];
    char                    cDescriptionA[256];
    char                    cLocationA[256];      /* the destination group's full path; "" below the root */
    char                    cSymbologyA[512];     /* the feature's full description */
    char                    cDesignFileA[256];
    char                    cLoginA[256];
    char                    cFullNameA[256];
    QXLIB_SYMBOLOGYFEATURE* pFeature;             /* in the loaded suggestion tree, not owned */
    Int32                   iAction;              /* SUGGEST_ACTION_* */
};

/* Walk callback: appends the feature (groups are skipped) to the list of
   SUGGESTED_FEATURE_INFO given as user data, its location, design file and suggester taken
   from its parent, grandparent and great-grandparent. Always 0. */
int toolsSuggestFeature_addFeatureToLinkedList(QXLIB_SYMBOLOGYFEATURE* feature, void* list);
/* Walk callback of the own-only reload: flags a suggester's group (a child of the table
   root given as user data) whose login is not the current user's. Always 0. */
int toolsSuggestFeature_flagOtherUsers(QXLIB_SYMBOLOGYFEATURE* feature, void* root);
/* A new list (*list) with one SUGGESTED_FEATURE_INFO per feature below root, in walk order.
   QX_ERROR for a missing argument or a root without children (the list is still made). */
int toolsSuggestFeature_importTableToLinkedList(QXLIB_LINKEDLISTNODE** list, QXLIB_SYMBOLOGYFEATURE* root);
/* Carries out one decision of the review over the loaded forest and tables: Accept adds the
   feature under its location (the destination table read when not loaded) and removes the
   suggestion, Reject removes it; the suggester is told. 0 to go on, QX_ERROR when the user
   chose to stop. */
int toolsSuggestFeature_processEntry(SUGGESTED_FEATURE_INFO* suggestion, QXLIB_SYMBOLOGYFEATURE** forest,
                                     QXLIB_LINKEDLISTNODE** tables);
/* Writes the loaded suggestion table to the current store with its minor version raised.
   0 without a login holding the suggest right or without a loaded suggestion tree. */
int toolsSuggestFeature_exportSuggestions(QXLIB_SYMBOLOGYFEATURE* forest);
/* The review dialog (80): 0 after OK with every decision carried out; QX_ERROR when there is
   nothing to review, the dialog could not open, it was cancelled or the user stopped. */
int toolsSuggestFeature_showDialog();
/* the review list's icons by decision */
#define SUGGEST_ICON_Accept 39969
#define SUGGEST_ICON_Reject 39970
#define SUGGEST_ICON_None   39971

struct ListModel;
struct ListRow;
/* The review list's row of a suggestion: the decision ("Accept", "Reject" or "" with its
   icon), the destination table, the name and the suggester's full name. QX_ERROR for null. */
int toolsSuggestFeature_setListModelRow(ListRow* row, const SUGGESTED_FEATURE_INFO* suggestion);
/* Appends the row of the suggestion to the model. QX_ERROR for null or without memory. */
int toolsSuggestFeature_addListModelRow(ListModel* model, const SUGGESTED_FEATURE_INFO* suggestion);
/* One row per member of the list of SUGGESTED_FEATURE_INFO. QX_ERROR for null. */
int toolsSuggestFeature_fillListModel(ListModel* model, QXLIB_LINKEDLISTNODE* list);
/* Builds the review list (*list) and its rows from the suggestion tree of the forest, read
   from the store and appended to the forest when it is not loaded. QX_ERROR when there is
   none or it is empty. */
int toolsSuggestFeature_importTableToListModel(ListModel* model, QXLIB_SYMBOLOGYFEATURE** forest,
                                               QXLIB_LINKEDLISTNODE** list);
/* Reads the suggestion's destination table from the store into the forest when it is not
   loaded with a tree. Always 0. */
int toolsSuggestFeature_loadTableForLinkedListNode(SUGGESTED_FEATURE_INFO* suggestion, QXLIB_SYMBOLOGYFEATURE** forest);
/* The suggestions under review while the review dialog is open, else null. */
QXLIB_LINKEDLISTNODE* toolsSuggestFeature_getReviewList();
/* Copies the suggestion being edited in the review into the list member of the 0-based
   row. QX_ERROR without a review list or for a row outside it. */
int toolsSuggestFeature_storeEntry(int row);
/* The suggestion being edited in the review dialog. */
SUGGESTED_FEATURE_INFO* toolsSuggestFeature_getEditedEntry();
struct MSDialog;
/* Rebuilds the review list box of the dialog from the list, its top row and selection kept.
   QX_ERROR without the dialog's list box or the list. */
int toolsSuggestFeature_rebuildListModelFromLinkedList(MSDialog* db, QXLIB_LINKEDLISTNODE* list);

/* review dialog 80 and its items */
#define SUGGEST_DIALOGID_Review    80
#define SUGGEST_ITEM_List          36823
#define SUGGEST_ITEM_Preview       40673
#define SUGGEST_ITEM_PickLocation  34155
#define SUGGEST_ITEM_Accept        34156
#define SUGGEST_ITEM_Reject        34157
#define SUGGEST_ITEM_Clear         34158
#define SUGGEST_ITEM_Symbology     34159
#define SUGGEST_HOOK_Items         0xa0f6
#define SUGGEST_HOOK_ListBox       0xa0f7
#define SUGGEST_HOOK_Preview       0xa0f8
struct MdlResourceEntry;
extern const MdlResourceEntry toolsSuggest_resources[];
extern const int              toolsSuggest_resourceCount;
/* Item hook of the suggest (79) and review (80) dialogs: text items, buttons. */
void toolsSuggestFeatureHooks_items(void* message);
/* Review list box hook: builds the list on creation, frees it on destruction, shows the
   selected suggestion. */
void toolsSuggestFeatureHooks_listBox(void* message);
/* Review preview item hook: the suggested feature drawn into the item. */
void toolsSuggestFeatureHooks_preview(void* message);

/* Key-in QUILLMARSH TOOLS MATCH REVIEW: toolsSuggestFeature_openReview. */
void cmd_quillmarsh_tools_match_review(const MSWChar* unparsed);
