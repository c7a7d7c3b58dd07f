/* The cell selector of the Drafting menu: its preview images. */
#pragma once
#include "mdlDialog.h"
#include "mdlStringList.h"
#include "qxTypes.h"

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

/* Previews are drawn into a window of this size and kept at it in the cache. */
#define DRAFTCHOOSECELL_RENDER_PIXELS 128

/* Draws the cell of the library into a new host-heap RGB buffer (layout of
   draftChooseCell_setImage) and gives its size; 0 on success. */
typedef int (*DraftChooseCellRenderFunc)(UInt8** rgb, Point2d* size, const WChar* library, const WChar* cell);

/* The library's preview folder (the name of its cell index without the extension, beside
   it) and, for a cell, its PNG there; either output (MAXFILELENGTH) and inIndex may be
   null. The cell's file name has every character that could leave the folder replaced.
   QX_ERROR when the library has no index. */
int draftChooseCell_getPreviewPaths(WChar* folder, WChar* png, int* inIndex, const WChar* library, const WChar* cell);
/* Fills image slot `cell` with the preview of cellName, scaled to cellPixSizeS: the cached
   PNG while it is newer than the library, else drawn by render and, with cell caching on
   and the cell in the library's index, written to the cache. QX_ERROR when no image could
   be had. */
int draftChooseCell_makeImage(int cell, const WChar* library, const WChar* cellName, DraftChooseCellRenderFunc render);
/* Deletes the library's cell index and its preview folder, and nothing else of the cache. */
int draftChooseCell_clearCache(const WChar* library);

/* The selector's display settings of the library, in "settings.xml" of its preview folder.
   QX_ERROR when the library has no index or the file cannot be read or written; a failed
   load changes nothing. */
int draftChooseCell_loadSettings(const WChar* library, const WChar* cell);
int draftChooseCell_saveSettings(const WChar* library, const WChar* cell);

/* Refills the list with (name, description) rows of the library's cells; with a filter
   text, filter mode 1 keeps names holding it, 2 descriptions, 3 either (any case), 0 all.
   QX_ERROR, the list left empty, when the library is missing or cannot be read. */
int draftChooseCellHooks_buildCells(StringListP list, const TChar* library, const TChar* filter, int filterMode);

/* The chosen library (cCellLibraryA) changed: frees the images and, with
   iSaveSettingsUnique, saves the previous library's settings (with the chosen cell) and
   loads the new one's; remembers the library. db: dialog 100 or null. */
void draftChooseCell_libraryChanged(MSDialog* db);

#define DRAFTCHOOSECELL_CMD_ClearCache 0x031D0A0A00000000ULL

/* Key-in DRAFTCHOOSECELL_CMD_ClearCache: the chosen library's preview cache is cleared and the library
   handled as changed. */
void cmd_quillmarsh_draftcmd_selectcell_clearcache(const MSWChar* unparsed);

#define DRAFTCHOOSECELL_DIALOG_ID        100
#define DRAFTCHOOSECELL_ITEM_FilterText  36383
#define DRAFTCHOOSECELL_CMD_ClearFilter  0x031D0A0500000000ULL

/* Key-in DRAFTCHOOSECELL_CMD_ClearFilter: empties the filter of the dialog whose
   clear-filter icon was used last (iLastFilterDialogId): the conform cell chooser's (49)
   or this selector's, whose images are freed with it. */
void cmd_quillmarsh_draftcmd_selectcell_clearfilter(const MSWChar* unparsed);
