/* Placed and transient watermarks, and the symbology of the cross that invalidates one. */
#pragma once
#include "mdlView.h"
#include "qxSymbology.h"
#include "qxTypes.h"

/* The host transient set that shows transient watermarks, or null. */
extern TransDescrP watermark_transient;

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

/* ---- placing (certification engine's block) ---- */
struct WATERMARK_INFO;
/* Places the watermark cell (the transient cell name for a transient record) at origin
   with the scale, true-scale flag and rotation, carrying the record's linkages; the design
   file it was placed in goes to designFile (256, may be null). 0 when placed. */
int watermark_placeWaterMark(WChar* designFile, const TChar* cellName, const TChar* transientCellName,
                             const DPoint3d* origin, double scale, WATERMARK_INFO* info, bool trueScale,
                             const RotMatrix* rotation);
