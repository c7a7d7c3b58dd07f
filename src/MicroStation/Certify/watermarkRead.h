/* Watermark cells as drawing elements: which cells carry watermark or marker records. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* True when the element at filePos of the model carries a watermark info or marker record
   (a legacy watermark linkage counts). */
bool watermarkRead_isMarkerOrWatermark(unsigned filePosition, DgnModelRefP model);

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

/* Verifies the watermark shown in the watermark information dialog with its own stored
   options. Not available in this version: logs so and gives QX_ERROR. */
int watermarkRead_verifyWatermark();
