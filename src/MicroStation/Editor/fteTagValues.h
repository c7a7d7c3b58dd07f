/* Tag lookups of the feature table editor that the matchers and writers share: where a
   required tag sits among an element's tags, and the names of tag value types. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* Position of the pair (setName, tagName) in a comma list of set and tag names taken in
   pairs (names up to 32 characters, double quotes allowed); -1 when absent or for a null
   argument. */
int fteDialog_findTagPairIndex(const wchar_t* setName, const wchar_t* tagName, const wchar_t* pairs);

/* The tag's position among the element's tags, or -1 (also for a null argument): by pair
   position when elementTags is a pair list, else the running count of the tags of the
   element's sets in each set's definition order in the model. */
int fteDialog_getAllowedTagIndex(const wchar_t* setName, const wchar_t* tagName, const wchar_t* elementTagSets,
                                 const wchar_t* elementTags, DgnModelRefP model);


/* ---- tag-value rules: "type`value`display;" items, one per tag ---- */
struct ListModel;
struct ListRow;

/* Columns of the rules list. */
#define FTE_TAGVALUES_COL_SET     0
#define FTE_TAGVALUES_COL_TAG     1
#define FTE_TAGVALUES_COL_TYPE    2
#define FTE_TAGVALUES_COL_VALUE   3
#define FTE_TAGVALUES_COL_DISPLAY 4
#define FTE_TAGVALUES_COLUMNS     5

/* Items that edit the rules list's cells in place. */
#define FTE_ITEMID_TagValueType          37195
#define FTE_ITEMID_TagValueText          36708
#define FTE_ITEMID_TagValueRequired      55202
#define FTE_ITEMID_TagValueDisplay       37196
#define FTE_ITEMID_TagValueDisplayRepair 37197

/* Background palette entries of repaired and failing cells. */
#define FTE_PALETTE_TagValueFixed         2
#define FTE_PALETTE_TagValueError         4
#define FTE_PALETTE_TagValueErrorSelected 5

/* 0 "Character", 1 "Integer", any other "Real"; 0x8000 without out (16 characters). */
int fteDialog_getTagValueFieldTypeName(wchar_t* out, int type);
/* "Character" 0, "Integer" 1, any other text 2, null 0. */
int fteDialog_getTagValueFieldTypeInt(const wchar_t* text);
/* 0 "Off", 1 "On", any other "Don't Check"; 0x8000 without out (16 characters). */
int fteDialog_getTagValueFieldDisplayName(wchar_t* out, int display);
/* "On" 1, "Off" 0, any other text 2, null 0. */
int fteDialog_getTagValueFieldDisplayInt(const wchar_t* text);

/* The tag-count operator's text (0 "<", 1 "<=", 2 "=", 3 ">=", 4 ">"; out 3 characters);
   nothing is written for another code. */
void fteDialog_getCompareOperatorString(wchar_t* out, int op);
/* A tag count text: its first character is the operator, the second too unless it is a
   digit, the rest (at most 31 characters) the count. An unknown operator gives code 0.
   op and count may be null to skip them. QX_ERROR for a null text. */
int fteDialog_parseCompareValue(int* op, double* count, const wchar_t* text);
/* The tag count text that fteDialog_parseCompareValue reads: the operator's text, then
   the count ("%g"); out holds 64 characters. QX_ERROR for a null out or an unknown
   operator (out then empty). */
int fteDialog_formatCompareValue(wchar_t* out, int op, double count);
/* The code of a whole operator text ("<", "<=", "=", ">=", ">") into *op; an unknown text
   leaves *op as it was and gives QX_ERROR, as do null arguments. */
int fteDialog_parseCompareOperator(int* op, const wchar_t* text);

/* Whether a tag value meets a required value of the type: 0 a pattern at the wildcard
   level, 1 a list of whole numbers and ranges, 2 a list of number ranges; any other type
   asks nothing. */
bool fteDialog_tagValueMeets(const wchar_t* required, int type, const wchar_t* value, int wildcardLevel,
                             DgnModelRefP model);

/* Fills the five-column rules list: one row per tag of each set of tagSets (or per pair of
   pairs when given), each taking the next item of rules, else the definition's values.
   With allowedSets, allowedTags and requiredRules (the conform repair) each row is judged
   against the required item at the tag's allowed index: failing cells turn red and count
   in *errorCount, or, with gSettings.dialog.conform.iAutoFixTagValues and a plain
   required value, take it, turn green and count in *fixedCount. A row with a required
   value carries it as row data. 0, or 32768 without a list. */
int fteDialog_buildTagValuesListModel(ListModel* list, const wchar_t* tagSets, const wchar_t* pairs,
                                      const wchar_t* rules, const wchar_t* allowedSets, const wchar_t* allowedTags,
                                      const wchar_t* requiredRules, int* fixedCount, int* errorCount,
                                      DgnModelRefP model, int wildcardLevel);

/* The rules list's rows as a rule string appended to *out. The status of the last append;
   32768 for a missing argument or an empty list. */
int fteDialog_buildTagValuesString(ListModel* list, wchar_t** out);

/* The row-destroy callback of rows carrying a required value. */
void fteDialog_freeTagValuesRowData(ListRow* row, void* data);
/* Destroys the list with its rows. */
void fteDialog_freeTagValuesListModel(ListModel* list);
