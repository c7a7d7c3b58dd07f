/* Watermark cells as drawing elements: which cells carry watermark or marker records. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* True when the element at filePos of the model carries a watermark info or marker record
   (a legacy watermark linkage counts). */
bool watermarkRead_isMarkerOrWatermark(unsigned filePosition, DgnModelRefP model);
/* The same of the element stored at filePos, in hand: read in place, not again. */
bool watermarkRead_isMarkerOrWatermarkElement(const MSElement* element, unsigned filePosition, DgnModelRefP model);

#include "watermarkUserData.h"

#define WATERMARK_ARRAY_MAX 8

/* Reads the watermark cells of the model, in file order, into a new array of at most 8
   records (*records null and *count 0 when there is none); each cell whose linkages read
   takes the next slot. searchFlag is not consulted. 0 when the last record read is valid,
   else QX_ERROR. Release with watermarkRead_freeArray. */
struct WATERMARK_INFO;
int  watermarkRead_array(WATERMARK_INFO** records, int* count, DgnModelRefP model, int searchFlag);
/* Releases the records' digests and the array. */
void watermarkRead_freeArray(WATERMARK_INFO* records, int count);

/* The valid watermarks of the active model that the element-written callback watches, at
   most WATERMARK_ARRAY_MAX; a rejected one keeps its slot with file position 0. */
struct WATERMARK_ACTIVE
{
    UInt32         filePos;
    WATERMARK_INFO info;   /* without its digest */
};
extern WATERMARK_ACTIVE watermark_active[WATERMARK_ARRAY_MAX];
extern int              watermark_numActive;

/* The options of the valid watermarks taken together: set when any watermark with option
   bit 0 has bit 1 (references), bit 2 (design settings) or bit 4 (transient). */
struct WATERMARK_ACTIVE_SETTINGS
{
    bool references, designSettings, transient;
};
extern WATERMARK_ACTIVE_SETTINGS watermark_activeSettings;
/* Recomputes watermark_activeSettings from the table. */
void watermarkRead_getActiveWMSettings();

/* Whether an element takes part in a watermark's checksums: not on an excluded or ignored
   level (range texts, may be null), and by type: cells unless they are the watermark or
   marker cell (names expanded, any case) or carry their records; references (type 5 on
   level 9, 100), design settings (other type 5, 10, and 96 except level values 2, 5 and 6),
   raster attachments (87, 88, 90, 91) and raster frames (92 to 94) only when checked; the
   host's own types (8, 9, 38, 39, 44, 66, 95, 97-99, 101-103, 105-108, 110, 111) never.
   A tag (37) is judged by the lowest level of its target and stays out when its target is
   a cell named in the exclusion-cell list (',' or ';' separated, '"' quotes, any case). */
bool watermarkRead_elmIsCertifiable(const MSElement* element, UInt32 filePos, DgnModelRefP model, bool designSettings,
                                    bool references, bool rasterFrames, bool rasterAttachments,
                                    const TChar* watermarkCell, const TChar* markerCell, const TChar* exclusionCells,
                                    const TChar* excludedLevels, const TChar* ignoredLevels);
/* The same of the element stored at filePos, in hand (as a scan hands it): a cell's records
   are read in place, not read again from the file. */
bool watermarkRead_storedElmIsCertifiable(const MSElement* element, UInt32 filePos, DgnModelRefP model,
                                          bool designSettings, bool references, bool rasterFrames,
                                          bool rasterAttachments, const TChar* watermarkCell, const TChar* markerCell,
                                          const TChar* exclusionCells, const TChar* excludedLevels,
                                          const TChar* ignoredLevels);

/* Whether a cell's name is the configured cell name (expanded, any case), as the two checks
   above ask it of the watermark and marker cells; false for a null or empty configured name.
   A scan that keeps the answer by cell name may pass null for a configured name it knows a
   cell does not have. */
bool watermarkRead_isConfiguredCellName(const TChar* name, const TChar* configured);

/* Rebuilds a table (records with their file positions, at most WATERMARK_ARRAY_MAX) from
   the valid watermarks of the active model in file order; the one that fills it stops the
   search with a warning in the message centre. An invalidated watermark whose self-hash
   fails (its cross was edited) is crossed again. refreshTransient takes the transient
   watermarks off the screen first; no transient cell is drawn again, as the users file
   names none. searchFlag is not consulted. The aggregated options follow when the table is
   watermark_active. 0 when one was found, else QX_ERROR (also for a missing argument). */
int watermarkRead_findValidWatermarks(WATERMARK_ACTIVE* table, int* count, bool refreshTransient, int searchFlag);
/* The same into watermark_active and watermark_numActive, with the transient refresh. */
int watermarkRead_findValidWatermarks();

/* Verifies the active file against the watermark shown in the watermark information
   dialog with the watermark's own options (log section "Verify Watermark"), after closing
   the dialog; with exactly one watermark found the find-first command is queued to show it
   again, with more a note says they can only be reviewed one by one. The valid-watermark
   table is rebuilt. The certification's status; QX_ERROR when no watermark is shown or it
   does not read. */
int watermarkRead_verifyWatermark();

/* Finds the next watermark after *filePos of *model (in references too with
   searchReferences), zooms the conform view to it, shows it in the watermark dialog and
   starts the locate. 0 with its position and model in *filePos and *model and the position
   to search on from in *nextPos (may be null); QX_ERROR when there is none (nothing
   changes). */
int  watermarkRead_findAndDisplay(UInt32* filePos, DgnModelRefP* model, bool searchReferences, UInt32* nextPos);
/* Shows the watermark at filePos of model in dialog 40 (opened or raised): the record is
   zeroed and read into info; one that does not read shows "NOT A WATERMARK" with the model
   text. The read status. */
int  watermarkRead_showDialog(WATERMARK_INFO* info, UInt32 filePos, DgnModelRefP model);
/* The modify command that reads a located cell into the watermark dialog: only unlocked
   cells; the filter takes cells that are no orphan cells and are selectable; accepting
   shows the cell and starts the command again. */
void watermarkRead_locate();
void watermarkRead_locateAccept(DPoint3d* point, int view);
int  watermarkRead_locateFilter(int action, MSElement* element, DgnModelRefP model, UInt32 filePos, DPoint3d* point,
                                int view);
