/* Placed and transient watermarks, and the symbology of the cross that invalidates one. */
#pragma once
#include "mdlView.h"
#include "qxSymbology.h"
#include "qxTypes.h"

/* The host transient set that shows transient watermarks, or null. */
extern TransDescrP watermark_transient;

struct WATERMARK_INFO;
/* Places a watermark for the record: the cell (the transient cell when the record is
   transient) from the current user's certification or signature cell library (expanded and
   attached when set) or the cell lists, at origin with the scale (0: 1), trueScale and
   rotation (null: none); its placeholder texts replaced, its self-hash taken, the linkages
   13, 14, 15, 20 to 24 and 19 appended and the cell locked. The design file it was placed
   in goes to designFile (256, may be null). The product's own writes are blocked from
   watermark checks meanwhile. 0; QX_ERROR when a linkage cannot be built (nothing is
   placed), the cell is in no library, or it cannot be placed, read back or rewritten (the
   placed cell is deleted again: no cell stays without its complete linkages). */
int watermark_placeWaterMark(WChar* designFile, const TChar* cellName, const TChar* transientCellName,
                             const DPoint3d* origin, double scale, WATERMARK_INFO* info, bool trueScale,
                             const RotMatrix* rotation);

/* Adds the named cell of the library (expanded and attached) to the transient set (a new
   set when *transient is null) over the placed cell: its origin, rotation and scale, true
   scale when the record's option bit 5 is set, in all views. 0; QX_ERROR for a missing
   argument, a library that does not attach or a cell it does not hold. */
int watermark_createTransientElmDescr(TransDescrP* transient, const WATERMARK_INFO* info, const MSElement* placedCell,
                                      const TChar* library, const TChar* cellName);

/* Reads the watermark at filePos of the model into info; the cell's name (Windows-1252, cut
   at 255 bytes) goes to dialogBuffer (may be null, 256 bytes). QX_ERROR for position 0, an
   element that cannot be read or is no cell (type 2), or linkages that do not read. */
int watermark_readAtFilePos(WATERMARK_INFO* info, UInt32 filePos, DgnModelRefP model, char* dialogBuffer);

/* The update after edits (command 0x031E080000000000): in the log section "Watermark
   update", a refresh of the valid-watermark table when the watermark-blocking flag is set or
   instant invalidation is off, else Check File Modified; then the update-all block flag is
   cleared, and with valid watermarks and the host's state bit 0x400000 the host command
   0x643020000000000 is queued. */
void watermark_updateAll();
/* Redraws all 8 views. */
void watermark_updateAllViews();

/* The changes since the watermark shown in the watermark dialog was made: the active file
   verified against it (log section "Show Changes"); without changes the report in a message
   box, else in the box "Watermark Information" whose OK selects the changed elements and
   shows them by selection. The verification's status; QX_ERROR when no watermark is shown
   or it does not read. */
int watermark_showChanges();

/* Deletes (undoably) every watermark cell of the active model whose linkages read, with the
   watermark-blocking flag held; "Removed %d watermark cells from the active model" goes to
   the message centre and the update command is queued. The number removed. */
int watermark_removeAllWatermarks();
/* Takes the last component off every watermark of the active model in state 2 when it is a
   line (the invalidation cross), erases it from the views and rewrites the cell; the state
   stays, so the next refresh of the valid-watermark table crosses the cell again. The
   number of cells changed. */
int watermark_removeInvalidationCrosses();

/* Takes the transient watermarks off the screen, frees their set and clears *transient;
   nothing when there is none. */
void watermark_destroyTransientElmDescr(TransDescrP* transient);

/* The invalidation cross's level name, colour and weight, and the font and text size of
   its text, as _QUILLMARSH_WATERMARK_CROSS describes them. */
extern QXLIB_ELEMENTSYMBOLOGY watermark_crossSymbology;
/* Derives watermark_crossSymbology from the key-in text as a linear feature's (the first
   8191 characters); no text or an empty one leaves it zeroed. The key-in reader's status;
   QX_ERROR for no text. */
int watermark_setCrossSymbology(const TChar* keyin, bool shapesAsLinear);

/* While set, the host callbacks queue no update of all watermarks (the update clears it). */
void watermark_blockWatermarkUpdateAll();
void watermark_unblockWatermarkUpdateAll();
bool watermark_checkWatermarkUpdateAllBlocked();

/* Invalidates the watermark at *filePos of the active model with the new state (2: one
   diagonal, 4: both) on the cross level in the cross colour and weight, with the text (may
   be null) at textPosition's x below the top of the cell, scaled; the record gets the
   state, now as its invalidation time and a new digest, and the cell a new self-hash. 0 with
   the new position in *filePos (also for a cell that is no watermark: nothing changes);
   QX_ERROR when the cell cannot be read or rewritten. The product's own edits are blocked
   from watermark checks meanwhile. */
int watermark_rejectWaterMark(UInt32* filePos, const DPoint3d* textPosition, double scale, const TChar* text,
                              int newState);

struct QXLIB_CHECKSUMOPTIONS;
/* Clears the options' flags and sets each named flag's bit from the low bit of its
   argument (biMatchLevel to biDimHdrOnly, then biClearModTimeOnAllDepLinks); the other
   bits stay 0. Nothing for null options. */
void watermark_setChecksumFlags(QXLIB_CHECKSUMOPTIONS* options, int matchLevel, int matchUnique, int matchModifyDate,
                                int matchDependencies, int dontChecksumArchive, int fullTextLength, int matchLocked,
                                int matchBSplineLevel, int ignoreTags, int matchEDFCount, int matchFontNum,
                                int matchFontName, int clearSymbology, int clearCoords, int clearCustomLineStyle,
                                int clearCustomLineStyleName, int clearSolidHole, int dimHdrOnly,
                                int clearModTimeOnAllDepLinks);
/* Zeroes the options, copies count attribute ids (at most the options hold; null ids copy
   none), sets the count, then the flags as watermark_setChecksumFlags. 0; QX_ERROR for
   null options. */
int watermark_setChecksumOptions(QXLIB_CHECKSUMOPTIONS* options, const UInt32* ids, int count, int matchLevel,
                                 int matchUnique, int matchModifyDate, int matchDependencies, int dontChecksumArchive,
                                 int fullTextLength, int matchLocked, int matchBSplineLevel, int ignoreTags,
                                 int matchEDFCount, int matchFontNum, int matchFontName, int clearSymbology,
                                 int clearCoords, int clearCustomLineStyle, int clearCustomLineStyleName,
                                 int clearSolidHole, int dimHdrOnly, int clearModTimeOnAllDepLinks);
