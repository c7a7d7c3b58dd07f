/* The table of suggested features ("Suggested_Features"): features users propose while
   conforming, kept in the current store like any other table and hidden from drafting
   and conform checking while loaded. */
#pragma once
#include "qxFeature.h"

struct QXLIB_LINKEDLISTNODE;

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

/* The review of the suggestions. Not available in this version: logs so and gives
   QX_ERROR. */
int toolsSuggestFeature_openReview();
