/* Scroll bar items and the pixels drawn into a window (the stand-in's rasteriser). */
#pragma once
#include "mdlDialog.h"

/* A scroll bar's range, steps and position (its value, kept within minimum..maximum); a
   null argument leaves that setting as it is. A new scroll bar runs 0 to 0, steps of 1.
   MDLERR_BADARG for an item that is no scroll bar. */
StatusInt mdlDialog_scrollBarSetInfo(RawItemHdr* rawItem, const int* minimum, const int* maximum,
                                     const int* increment, const int* pageIncrement, const int* value, bool redraw);
StatusInt mdlDialog_scrollBarGetInfo(int* minimum, int* maximum, int* increment, int* pageIncrement, int* value,
                                     RawItemHdr* rawItem);

/* The stand-in rasterises what is drawn into a window, in its pixels: filled rectangles
   (mdlWindow_rectFill: a menu colour, WINDOW_COLOR_BACKGROUND black) and elements drawn
   by mdlElmdscr_displayToWindow (lines, line strings, shapes, arcs and ellipses as chords,
   texts as their range boxes, one pixel wide, in their model's colour-table colours or the
   colour given), cut to the rectangle drawn into. Nothing is antialiased: the same calls
   give the same pixels.
   Gives the pixels of the window's rectangle as a new host-heap buffer laid out as
   mdlImage_readFileToRGB gives it (rows, each all red, then green, then blue); pixels
   nothing was drawn on are black. MDLERR_BADARG for a closed window, a null argument or an
   empty rectangle. */
StatusInt mdlWindow_rgbDataGet(UInt8** rgb, Point2d* size, MSWindow* window, const BSIRect* rect);
