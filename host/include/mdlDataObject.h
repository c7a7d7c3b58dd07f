/* Data objects that travel with a drag: application data under a clipboard format, and
   the item messages of dragging and dropping. */
#pragma once
#include <cstddef>
#include "mdlTypes.h"

struct MSDataObject;

/* A data object holding the caller's data under a format (mdlClipboard_registerClipboardFormat);
   the data stays the caller's and must outlive the object. Null for format 0. */
MSDataObject* mdlDataObject_create(UInt32 format, void* appData, size_t size);
/* Frees the object (not its data); null does nothing. */
void          mdlDataObject_free(MSDataObject* dataObject);
bool          mdlDataObject_hasFormat(const MSDataObject* dataObject, UInt32 format);
/* The data under the format and its size; null when the object lacks the format. */
void*         mdlDataObject_getAppData(size_t* size, const MSDataObject* dataObject, UInt32 format);

/* Drop effects a drag allows and a drop takes. */
#define DROPEFFECT_NONE   0x0u
#define DROPEFFECT_COPY   0x1u
#define DROPEFFECT_MOVE   0x2u
#define DROPEFFECT_SCROLL (1u << 31)

/* Item messages: DITEM_MESSAGE_DRAG goes to the item a drag starts from (phase START: the
   hook hands the host a data object and the effects it allows, none cancels the drag;
   phase END: the drag is over, the hook frees what it made), DITEM_MESSAGE_DROP to the
   item under the mouse (phase OVER: the hook accepts the data object or not; phase DROP:
   the data lands before the row dropIndex, -1 past the last row). Their fields are the
   message's u.drag and u.drop. */
enum { DITEM_MESSAGE_DRAG = 129, DITEM_MESSAGE_DROP = 130 };
enum { DRAG_PHASE_START = 1, DRAG_PHASE_END = 2 };
enum { DROP_PHASE_OVER = 1, DROP_PHASE_DROP = 2 };
