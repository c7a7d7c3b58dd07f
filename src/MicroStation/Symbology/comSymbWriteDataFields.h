/* Enter-data field lists of cells: the fields of a cell's text elements collected into a
   list of records, their values written as one value list ("1=Smith,3=\"A,B\"") and single
   values looked up in such a list. */
#pragma once
#include "DgnPlatform.h"
#include "mdlText.h"
#include "qxList.h"
#include "qxTypes.h"

#define COMSYMB_MAX_DATAFIELDS 20   /* further fields of a text element are ignored */

/* One text element of a cell that holds enter-data fields. */
struct COMSYMB_DATAFIELD_RECORD
{
    WChar*      text;        /* the fields' texts one after another, host heap, owned */
    int         numFields;
    TextEDField fields[COMSYMB_MAX_DATAFIELDS];   /* start (1-based, in text), length, justification */
};

/* A new list (*out) with one record per text element of the descriptor that holds fields,
   in order; empty when there is none. 0, or QX_ERROR for a missing argument or when the
   list cannot be made (*out null). */
int comSymbWrite_collectDataFields(MSElementDescr* descr, DgnModelRefP model, QXLIB_LINKEDLISTNODE** out);
/* frees the records' texts and the list; *list becomes null. 0; QX_ERROR for null. */
int comSymbWrite_freeDataFieldList(QXLIB_LINKEDLISTNODE** list);
/* Appends the value list: "n=value" for every field that is not blank, n counting every
   field of the list from 1, items joined by "," and quoted where they hold one. Always
   QX_ERROR (callers use only the text). */
int comSymbWrite_formatDataFields(QXLIB_LINKEDLISTNODE* list, wchar_t** out);
/* The value of item n of a value list (may be enclosed in double quotes as a whole), at
   most maxLength characters (out holds maxLength + 1). 0, or QX_ERROR when no item has that
   number before an item without "=" or one with a larger number. */
int comSymbWrite_getDataFieldValue(wchar_t* out, const wchar_t* valueList, int n, int maxLength);
