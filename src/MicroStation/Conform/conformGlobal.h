/* Model-wide checks of a conform run: model and file names, colour table, signature and
   title-block cells, border sheet, scan-border shapes and elements outside them. They run
   in a fixed order at the start of a run; the first that fails stops it with a message and
   fix choices in the Conform dialog. */
#pragma once
#include <cstdarg>
#include <string>
#include <vector>
#include "DgnPlatform.h"
#include "mainSettings.h"

struct ListModel;

/* The ten check flags of gSettings.conformRun.checkFlags, in order. */
enum
{
    CONFORMCHECK_Started,
    CONFORMCHECK_FixApplied,
    CONFORMCHECK_FileName,
    CONFORMCHECK_ModelName,
    CONFORMCHECK_ColourTable,
    CONFORMCHECK_SignatureCell,
    CONFORMCHECK_TitleBlock,
    CONFORMCHECK_BorderSheet,
    CONFORMCHECK_ScanBorder,
    CONFORMCHECK_OutsideElements,
};

/* Runs the checks not done yet on the active model. 0 when all are done, QX_ERROR when one
   failed (its message is shown and its fix choices offered). */
int conform_checkGlobalSettings(DICTIONARY_SETTINGS* settings);
/* Sets all ten flags to value; 0 (also for a null record). */
int conform_setGlobalSettings(DICTIONARY_SETTINGS* settings, int value);
int conform_clearGlobalSettings(DICTIONARY_SETTINGS* settings);
int conform_ignoreGlobalSettings(DICTIONARY_SETTINGS* settings);
/* The ignore command's step: marks the first check not done as done, in the order the checks
   run. The check marked (CONFORMCHECK_*), or QX_ERROR when all are done or for a null record. */
int conform_ignoreNextGlobalCheck(DICTIONARY_SETTINGS* settings);

/* Element-scan callbacks (ScanElementFunc); they always return 0. tally's arguments: inside
   counter (int*), outside counter (int*), log flag (int), report record, report name;
   select's and delete's: the counter (int*). */
int conform_tallyInsideElements(MSElementDescr** dscr, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                                bool inside, UInt32 headerPos, va_list args);
int conform_selectOutsideElements(MSElementDescr** dscr, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                                  bool inside, UInt32 headerPos, va_list args);
int conform_deleteOutsideElements(MSElementDescr** dscr, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                                  bool inside, UInt32 headerPos, va_list args);

/* The members of a configured ";" list, trimmed of blanks and tabs, double quotes as quotes,
   at most limit characters each; an empty member ends the list. */
std::vector<std::wstring> conform_listMembers(const TChar* list, int limit);
/* The first model-wide check not done, in the order the checks run (CONFORMCHECK_*), or -1
   when all are done. */
int conform_firstPendingGlobalCheck(void);
/* Whether the model-wide checks are under way and one is not done (its fix choices fill
   the matches list). */
bool conform_isGlobalCheckPending(void);
/* Appends the fix choices of the first check not done to the list model (nothing once a
   fix was applied). */
void conform_addGlobalCheckRows(ListModel* listModel);
