/* Host windows. */
#pragma once
#include <cstddef>
#include "qxTypes.h"
#include "mdlDialog.h"

/* Closes the window through the host (the window is gone afterwards); the host's status. */
int  qxWindow_close(MSWindow* window);
/* The title copied with at most size characters (terminator included); the host's status,
   32768 for missing arguments. */
int  qxWindow_titleGet(WChar* out, size_t size, MSWindow* window);
int  qxWindow_titleSet(MSDialog* db, const WChar* title);
/* The window is among the host's open windows. */
bool qxWindow_isValid(MSDialog* db);
/* Undocks a docked window at its position and docks it again at the same place with the
   priority; the host's status, 32768 when it is not docked. */
int  qxWindow_redock(MSDialog* db, int dockPriority);
int  qxWindow_lineStyleSet(MSWindow* window, int colourIndex);
int  qxWindow_rectFill(MSWindow* window, const BSIRect* rect, int colour);
/* Draws planar RGB data (rows of size->x: red, green, blue) as grey through a 256-entry
   grey palette with the gamma, into the rectangle cut to clip; the drawing status, 32768
   for missing arguments or no buffer. */
int  qxWindow_drawRGBSeparateAsGreyScale(MSWindow* window, const BSIRect* rect, const UInt8* rgb,
                                         const Point2d* size, int unused1, int unused2, const BSIRect* clip,
                                         double gamma);
