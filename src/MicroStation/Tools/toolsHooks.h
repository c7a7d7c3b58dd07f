/* The drawing-scale dialog (39): its resource, its item hook and the rows of its scale
   combo box. */
#pragma once
#include <cstdarg>
#include "mdlDialog.h"
#include "mdlResource.h"
#include "qxTypes.h"

#define TOOLSHOOKS_HOOK_DrawingScale 0xa0f0

/* Member callback (QXSTRINGASLIST_MemberFunc); args: the ListModel*. Appends the row
   "1 : <member>" (column 0) with the member as its value (column 1). 0, or QX_ERROR when no
   row can be made. */
int toolsHooks_insertDrawingScaleRow(const TChar* list, const TChar* member, int index, va_list args);

/* The item hook of dialog 39 and of the drawing-scale items other dialogs carry. */
void toolsHooks_drawingScale(DialogItemMessage* message);

extern const MdlResourceEntry toolsHooks_resources[];
extern const int              toolsHooks_resourceCount;
