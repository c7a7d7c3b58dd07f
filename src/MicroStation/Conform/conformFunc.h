/* Helpers of conform checking that other parts lean on: the callbacks that walk the
   instances of a cell, the rows of the Conform dialog's matches list and the scores behind
   the naming-convention rows. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxTypes.h"

struct ListModel;
struct QXLIB_FLATFEATURE;

/* Record handed through qxStringAsList_processMembers to the list-member row builders. */
struct ConformRowBuilderS
{
    Int32*       scores;      /* one per member, may be null */
    ListModel*   listModel;
    const TChar* filter;      /* may be null */
    const TChar* format;      /* formatted rows: the row format, e.g. "Add cell '%s'" */
};

/* Instance callbacks (ScanFeatureFunc) of conform_processCells; args: its flag byte (as int)
   and its pointer, the walk's Int32 counter. QX_ERROR stops the walk, 0 goes on. select and
   delete act on the first instance, or on the second with Next (counting every one visited).
   checkCellCountIsOne counts every instance with the flag off; with it on it counts distinct
   instances (an id seen just before counts once) and stops at two. */
int conformFunc_selectFirstElm(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                               DgnModelRefP model, int unused, va_list args);
int conformFunc_selectNextElm(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                              DgnModelRefP model, int unused, va_list args);
int conformFunc_deleteFirstElm(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                               DgnModelRefP model, int unused, va_list args);
int conformFunc_deleteNextElm(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                              DgnModelRefP model, int unused, va_list args);
int conformFunc_checkCellCountIsOne(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                                    DgnModelRefP model, int unused, va_list args);

/* Appends one row (text, score text) with the info id (may be null). 0, or -1 when the list
   model or the text is missing or the row cannot be made or inserted. */
int conformFunc_copyOneStringToListModel(ListModel* listModel, int unused, const TChar* text,
                                         const TChar* scoreText, const int* infoId);
/* List-member row builders (QXSTRINGASLIST_MemberFunc); args: the ConformRowBuilderS*. */
int conformFunc_copyStringToListModel(const TChar* list, const TChar* member, int index, va_list args);
int conformFunc_copyFormattedStringToListModel(const TChar* list, const TChar* member, int index, va_list args);
int conformFunc_copyRefFileToListModel(const TChar* list, const TChar* member, int index, va_list args);
/* One candidate row; 0 when no row is made, else the result of setting its info field. */
int conformFunc_copyMatchesToListModel(QXLIB_FLATFEATURE* candidate, ListModel* listModel);

/* One string score per member of the list against text. QX_ERROR when the list or the text
   is missing, else the list iteration's result. */
int conformFunc_getStringMatchScores(const TChar* list, const TChar* text, const TChar* separator, Int32* scores,
                                     bool caseSensitive);
/* One colour-table score per listed colour-table file against the active table. QX_ERROR
   when a required argument is missing. */
int conformFunc_getColourTableMatchScores(const TChar* list, const void* activeColourTable, const TChar* separator,
                                          Int32* scores);
