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
   null. The cell's file name is its name with every character that could leave the
   folder, and the escape '_', written as '_' and two hex digits: one name, one file.
   QX_ERROR when the library has no index or the path would not fit. */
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

/* ---- dialog 100 ---- */
#include "mdlResource.h"
struct QXLIB_SYMBOLOGYFEATURE;

#define DRAFTCHOOSECELL_DIALOG_Render        95
#define DRAFTCHOOSECELL_ITEM_Library         38043
#define DRAFTCHOOSECELL_ITEM_Browse          34402
#define DRAFTCHOOSECELL_ITEM_ClearCacheBtn   34403
#define DRAFTCHOOSECELL_ITEM_FilterHistory   38056
#define DRAFTCHOOSECELL_ITEM_ClearFilter     39945
#define DRAFTCHOOSECELL_ITEM_FilterPopup     55001
#define DRAFTCHOOSECELL_ITEM_LibraryPopup    55002
#define DRAFTCHOOSECELL_ITEM_ApplyScale      59000
#define DRAFTCHOOSECELL_ITEM_List            36815
#define DRAFTCHOOSECELL_ITEM_Sash            54101
#define DRAFTCHOOSECELL_ITEM_PreviewFrame    40340
#define DRAFTCHOOSECELL_ITEM_Preview         40664
#define DRAFTCHOOSECELL_ITEM_Description     36384
#define DRAFTCHOOSECELL_ITEM_MoreText        36385
#define DRAFTCHOOSECELL_ITEM_GridCell        40672
#define DRAFTCHOOSECELL_ITEM_ScrollBar       58000
#define DRAFTCHOOSECELL_ITEM_CellSize        40552
#define DRAFTCHOOSECELL_ITEM_CellSizeChoice  33610
#define DRAFTCHOOSECELL_ITEM_ModeList        40160
#define DRAFTCHOOSECELL_ITEM_ModeGrid        40161
#define DRAFTCHOOSECELL_ITEM_ShowFilter      35580
#define DRAFTCHOOSECELL_ITEM_ShowLibrary     35581
#define DRAFTCHOOSECELL_ITEM_MatchNames      35582
#define DRAFTCHOOSECELL_ITEM_MatchDescr      35583
#define DRAFTCHOOSECELL_ITEM_PlaceOption     33542
#define DRAFTCHOOSECELL_POPUP_Menu           33636
#define DRAFTCHOOSECELL_ITEMLIST_Grid        56312
#define DRAFTCHOOSECELL_ITEMLIST_ScrollBar   56113

#define DRAFTCHOOSECELL_HOOK_Dialog   0xa06f
#define DRAFTCHOOSECELL_HOOK_ComboBox 0xa05a
#define DRAFTCHOOSECELL_HOOK_Generic  0xa05b
#define DRAFTCHOOSECELL_HOOK_Icon     0xa070
#define DRAFTCHOOSECELL_HOOK_Sash     0xa122

#define DRAFTCHOOSECELL_CMD_Relayout    0x031D0A0100000000ULL
#define DRAFTCHOOSECELL_CMD_Dialog      0x031D0A0200000000ULL
#define DRAFTCHOOSECELL_CMD_Focus       0x031D0A0300000000ULL
#define DRAFTCHOOSECELL_CMD_Browse      0x031D0A0400000000ULL
#define DRAFTCHOOSECELL_CMD_ShowLibrary 0x031D0A0600000000ULL
#define DRAFTCHOOSECELL_CMD_HideLibrary 0x031D0A0700000000ULL
#define DRAFTCHOOSECELL_CMD_HideFilter  0x031D0A0800000000ULL
#define DRAFTCHOOSECELL_CMD_ShowFilter  0x031D0A0900000000ULL

/* Key-ins of the placement start come from this input source. */
#define DRAFTCHOOSECELL_KEYIN_SOURCE 416
/* The box shown when the selector docks in list mode. */
#define DRAFTCHOOSECELL_DOCKED_MESSAGE                                                                                 \
    L"The cell library, string filter and display settings are hidden when the Quillmarsh Cell Selector window is "   \
    L"docked. To access these settings again, right-click on the cell preview button and use the pop-up menu."

/* Dialogs 100 and 95 and the item lists of the grid, for the application's resources. */
extern const MdlResourceEntry draftChooseCell_resources[];
extern const int draftChooseCell_resourceCount;

/* Sets the selection rules from the cell feature (null or another type: any library and
   cell), opens or refreshes dialog 100 and starts the placement. QX_ERROR when no library
   could be had (the browse command is queued) or the dialog cannot be opened. */
int draftChooseCell_openDialog(const QXLIB_SYMBOLOGYFEATURE* feature);
/* Dialog 100 when open (with its list box's string list in *list when list is given). */
MSDialog* draftChooseCellHooks_getDialog(StringListP* list);
/* Attaches the library and lists its cells; when any cell may be chosen the first becomes
   the chosen one; the chosen cell's row is selected. QX_ERROR for a library that cannot be
   attached or read. */
int draftChooseCellHooks_updateCellLib(MSDialog* db, const TChar* library);
/* Lists the chosen library's cells again (the active library when none is chosen) and
   scrolls to the chosen cell. */
void draftChooseCellHooks_updateListBox(MSDialog* db);
/* Synchronises the items and their enabled states with the selection rules. */
void draftChooseCellHooks_updateDialog(MSDialog* db);
/* Selects the chosen cell's row (cellName, 255 bytes) and scrolls it to the top; when it is
   not listed and anyCell, the first row becomes the chosen cell with its description
   (description, 255 bytes). */
void draftChooseCellHooks_getSelection(MSDialog* db, char* cellName, char* description, bool anyCell);
/* Sends the active-cell and place-cell key-ins of the feature (id, or -1 for none) from
   DRAFTCHOOSECELL_KEYIN_SOURCE and queues DRAFTCHOOSECELL_CMD_Focus; a feature requiring its
   X or Z cell scale sets the active scale first. A chosen name holding ';' or a control
   character sends nothing. */
void draftChooseCellHooks_startCellPlacement(int featureId);
/* Lays the items out for a window of width x height pixels. */
void draftChooseCellHooks_resize(MSDialog* db, int width, int height);
/* Shows the library row, the filter row and either the list with its preview (mode 0) or
   the grid (mode 1). */
void draftChooseCell_setDisplayedItems(MSDialog* db);
/* Draws the grid of previews over the list area (dialog units): grid items, scroll bar,
   images from the array, the cache or the render dialog. QX_ERROR without dialog or
   rectangle, or while a grid drawing runs. */
int draftChooseCell_drawMultipleCells(MSDialog* db, const BSIRect* listRect);
/* Draws one grid item from its image (colour, or grey for a cell that may not be chosen),
   the cell live when it has no image and may be chosen, else an empty rectangle.
   QX_ERROR for no window or an item that is no grid cell. */
int draftChooseCell_redrawSingleCellIcon(MSWindow* window, DialogItem* gridItem);
/* Draws the chosen library's cell into the rectangle: fitted in one view with a 2-pixel
   inset, or as standard views 1, 7, 5 and 4 in the four quarters with an edge around each;
   clearBackground fills the rectangle with the background first. */
void draftChooseCell_drawCellDetail(MSWindow* window, const BSIRect* rect, const WChar* cell, bool fourViews,
                                    bool clearBackground);
/* The preview render of draftChooseCell_makeImage through the hidden render dialog 95:
   filled with colour 0, the cell drawn into 128 x 128 pixels with view iViewNum's
   settings, captured. */
int draftChooseCell_renderCell(UInt8** rgb, Point2d* size, const WChar* library, const WChar* cell);

void draftChooseCellHooks_dialog(DialogMessage* message);
void draftChooseCellHooks_comboBox(DialogItemMessage* message);
void draftChooseCellHooks_generic(DialogItemMessage* message);
void draftChooseCellHooks_icon(DialogItemMessage* message);
void draftChooseCellHooks_sash(DialogItemMessage* message);

void cmd_quillmarsh_draftcmd_selectcell_relayout(const MSWChar* unparsed);
void cmd_quillmarsh_draftcmd_selectcell_dialog(const MSWChar* unparsed);
void cmd_quillmarsh_draftcmd_selectcell_focus(const MSWChar* unparsed);
void cmd_quillmarsh_draftcmd_selectcell_browse(const MSWChar* unparsed);
void cmd_quillmarsh_draftcmd_selectcell_showlibrary(const MSWChar* unparsed);
void cmd_quillmarsh_draftcmd_selectcell_hidelibrary(const MSWChar* unparsed);
void cmd_quillmarsh_draftcmd_selectcell_hidefilter(const MSWChar* unparsed);
void cmd_quillmarsh_draftcmd_selectcell_showfilter(const MSWChar* unparsed);

/* Within the module: the display half of a library change (shown items, layout, placement). */
void draftChooseCell_libraryChangedDialog(MSDialog* db);
