/* The cell selector of the Drafting menu: its preview images. */
#pragma once
#include "mdlDialog.h"

/* The preview image of one listed cell: three planes (red, green, blue) of size.x by size.y
   bytes on the host heap. */
struct DraftCellImage
{
    UInt8*  rgb;
    Point2d size;
};

/* Gives the image of the listed cell (0-based) to the selector, replacing one it held. The
   array is made at the first image of a list, one slot per listed cell
   (gSettings.dialog.draft.chooseCell.iNumCells). QX_ERROR, the buffer staying the caller's,
   for no buffer, a size not above zero or a cell outside the array. */
int draftChooseCell_setImage(int cell, UInt8* rgb, const Point2d* size);
/* The image of the listed cell; null when none was made. */
const DraftCellImage* draftChooseCell_getImage(int cell);
/* Frees every image and the array; the next image makes a new array. */
void draftChooseCell_freeAllImages();
