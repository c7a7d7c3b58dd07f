/* Readable text of host records for trace logs, and the diagnostic entry points that
   hooks and callbacks call at fixed places (they have no effect in this build). */
#pragma once
#include <cstdio>
#include "qxTypes.h"
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "mdlDimStyle.h"
#include "mdlText.h"

class ClipVector;        /* host records only passed through here */
struct inputq_element;
struct StringList;

/* One line naming the dialog message, cut to size characters with the terminator.
   0; 32768 for a missing buffer or message or a size of 0 ("No dialog message ptr" is
   written for a missing message when there is a buffer). */
int qxDebug_buildDialogHookMessage(TChar* buffer, UInt64 size, const DialogMessage* message);
/* The four characters of a type code, top byte first, in one static buffer that the
   next call overwrites; a zero byte ends the text. */
const char* qxDebug_fourCharCodeToString(UInt32 value);
/* Every property of the style, one line each, in a fixed order; the values whose bit the
   mask (may be null) sets are put in parentheses, never the level's. A property the style
   cannot give is left out. 0; 32768 for a missing stream or style, with nothing written. */
int qxDebug_dimensionStyle(FILE* stream, const DimensionStyle* style, DimensionType type, DgnModelP model,
                           const DimStylePropMask* mask);

/* Diagnostic entry points without effect. */
int  qxDebug_activeDialogs();
int  qxDebug_clipBoundary(const ClipVector* clip);
int  qxDebug_elm(MSElement* element, void* userData, DgnModelRefP model, MSElementDescr* descr);
int  qxDebug_elmDSP(MSElementDescr** descr, DgnModelRefP model);
int  qxDebug_elmDump(MSElement* element);
int  qxDebug_getItemTypeName(TChar* buffer, int itemType);
void qxDebug_inputQueueElementFL(const inputq_element* element, const char* file, int line);
void qxDebug_mdlUnloaded(int reason);
void qxDebug_memCmp(const void* a, const void* b, size_t count);
void qxDebug_showAttributeById(int attributeId, bool flag);
void qxDebug_showBitMask(const BitMask* mask, unsigned value);
int  qxDebug_showDialogItemMessageFL(const char* file, int line, const DialogItemMessage* message);
int  qxDebug_showDialogMessageFL(const char* file, int line, const DialogMessage* message);
int  qxDebug_showStringList(StringList* list, bool flag);
void qxDebug_txtParamWide(const TextParamWide* params);
