/* Text elements and text nodes: reading and creating them, their enter-data fields, the
   justification names and the offsets that indentation, tabs and line breaks add. */
#pragma once
#include "mdlText.h"
#include "qxTypes.h"

/* ---- records ---- */

/* The indentation linkage of a text (attribute linkage 22544), as stored: the linkage
   header and 4 more bytes, the first-line and paragraph indents, the number of tab stops,
   then (from byte 32) that many doubles, the tab stops in ascending positions along the
   line. Records inside elements need not be aligned: read the members with memcpy. */
#define QXLIB_TEXT_INDENTATION_LINKAGE_ID 22544
struct QXLIB_MS_TEXT_INDENTATION_LINKAGE
{
    LinkageHeader header;
    UInt32        reserved;
    double        firstLineIndent;
    double        paragraphIndent;
    UInt32        numTabs;
    UInt32        reserved2;
};
static_assert(sizeof(QXLIB_MS_TEXT_INDENTATION_LINKAGE) == 32, "the tab stops follow at byte 32");

/* the mask id of the bit-mask linkage that keeps the white space a text dropped: two bits
   a character, 0 tab, 1 carriage return, 2 and 3 line feed */
#define QXLIB_TEXT_WHITESPACE_MASKID 6

/* ---- reading text elements ---- */

/* Reads a text element (every output may be null): the text, at most 255 characters
   (text holds 256), and with edParams its enter-data fields, whose array the caller frees
   with dlmSystem_mdlFree. 0, the host's status, or QX_ERROR for a missing element. */
int qxText_extractWide(MSWChar* text, DPoint3d* origin, DPoint3d* userOrigin, RotMatrix* rotation,
                       TextSizeParam* size, TextParamWide* params, TextEDParam* edParams, const MSElement* el);

/* Reads a text element through its first text block (every output may be null): the user
   origin into both origins, the text (text holds qxText_getStringMinBufLenFromElm
   characters), the orientation, the justification, the last run's character size, the
   nominal width and height, and one field per enter-data-field run (its length and
   justification, its start recorded as 1; fields holds one per field of the text, at most
   255). styleInfo is not filled. 0, or QX_ERROR when the element has no text block. */
int qxText_extract(DPoint3d* userOrigin, DPoint3d* origin, int* numFields, TextEDField* fields, MSWChar* text,
                   RotMatrix* rotation, void* styleInfo, int* just, TextSizeParam* runSize,
                   TextSizeParam* nominalSize, const MSElement* el);
/* The element's string, at most 255 characters (text holds 256; emptied first). The
   host's status; QX_ERROR for a missing argument. */
int qxText_extractString(MSWChar* text, const MSElement* el, DgnModelRefP model);
/* The first text block's whole string (a node's lines joined by line feeds), at most max
   characters (text holds max + 1): the copied length. With a null text, the host's
   mdlText_extractStringsFromDscr result (the whole length); for a descriptor without a
   text block, the host's result too. */
int qxText_extractStringsFromDscr(MSWChar* text, int max, const MSElementDescr* dscr);
/* The same into an 8-bit buffer of max + 1 bytes (emptied first); the host's result. */
int qxText_extractStringsFromDscrA(char* text, int max, const MSElementDescr* dscr);
/* The four corners of a text's box in a view (mdlText_extractShape); second receives the
   text's origin. The host's status. */
int qxText_extractShape(DPoint3d* corners, DPoint3d* second, const MSElement* el, DgnModelRefP model, int view);
/* for a text element 2 x the larger of 64 and its character count, plus 2; else 0 */
int qxText_getStringMinBufLenFromElm(const MSElement* el);
/* The white space the text dropped (its bit-mask linkage), one character a bit pair while
   the bit index is below the smaller of the mask's bits and maxBits - 1, then a zero (text
   holds maxBits / 2 + 1). The host's status; QX_ERROR for a missing argument. */
int qxText_extractWhiteSpaceLinkage(MSWChar* text, const MSElement* el, int maxBits);
/* Adds the first-line (or paragraph) indent to the point's x when it is above 0: 0;
   otherwise (or for a missing argument) QX_ERROR. */
int qxText_getIndentOffset(DPoint3d* point, const QXLIB_MS_TEXT_INDENTATION_LINKAGE* linkage, bool firstLine);
/* the angle (degrees) turned by half a turn */
double qxText_getOppositeAngle(double angle);

/* ---- creating text ---- */

/* mdlText_create; with a template, its colour, weight and style go onto the new text.
   The host's status; QX_ERROR for a missing output. */
int qxText_create(MSElement* out, const MSElement* tmpl, const MSWChar* text, const DPoint3d* origin,
                  const RotMatrix* rotation, const TextSizeParam* size, const TextParamWide* params,
                  const TextEDParam* edParams, DgnModelRefP model);
/* A text node of the lines up to the first null or empty one (mdlTextNode_createWithStrings).
   The host's status; QX_ERROR for a missing output. */
int qxTextNode_createWithStringsWide(MSElementDescr** out, const MSElement* tmpl, MSWideChar** lines, int count,
                                     const DPoint3d* origin, const RotMatrix* rotation, const TextSizeParam* size,
                                     const TextParamWide* params, const TextEDParam* edParams);
/* A text node of the lines of text (split at line feeds, empty lines kept as "\n"),
   validated for the active model; *lineCount (may be null) the number of lines. 0, the
   host's status, or QX_ERROR when no line could be made. */
int qxTextNode_buildFromBuffer(MSElementDescr** out, const MSElement* tmpl, const MSWChar* text, int* lineCount,
                               const DPoint3d* origin, const RotMatrix* rotation, const TextSizeParam* size,
                               const TextParamWide* params, const TextEDParam* edParams);
/* Splits text at line feeds into a host-heap array of host-heap copies (*count of them;
   an empty line becomes "\n", nothing follows a last line feed).
   Free with qxText_freeStringArray and then dlmSystem_mdlFree. 0 when a line was made. */
int qxText_splitLinesToArray(MSWChar*** out, const MSWChar* text, int* count);
/* A host-heap array of count entries, each non-null line copied in the host's wide form
   (null entries stay null). 0 when a line was copied; QX_ERROR for a missing argument or
   a negative count. */
int qxText_createWideStringArray(MSWChar** lines, MSWideChar*** out, int count);
/* frees the entries and the array; QX_ERROR for a null array or a count of 0 or less */
int qxText_destroyWideStringArray(MSWideChar** array, int count);
/* frees the entries, not the array; QX_ERROR for a null array */
int qxText_freeStringArray(MSWChar** array, int count);
/* line feeds + 1; 0 for null */
int qxText_countBufferStrings(const MSWChar* text);
/* The font of a text node and of the text elements that follow (the node's components,
   or the descriptors after it), or of a text and those after it. Always 0. */
int qxText_setFont(MSElementDescr* dscr, UInt32 font);

/* ---- enter-data fields of text nodes ---- */

/* every character inside every field is a space, a zero or the host's fill character
   (tcb->edFillChar); true for no fields */
bool qxTextNode_areEDFieldsBlank(const MSWChar* text, const TextEDField* fields, int count);
/* the fields of the parameters that have field data */
int  qxTextNode_countEDFields(const TextEDParam* params, int count);
/* A host-heap array of capacity parameters, one per text element of the descriptor (the
   node header is not one) with its field count and a copy of its fields; free with
   qxTextNode_freeEDFields. When more texts follow a full array the walk stops there: the
   array keeps the first capacity texts and the result is QX_ERROR. Otherwise the walk's
   status; QX_ERROR for a missing argument or a capacity below 1. */
int  qxTextNode_extractEDFields(MSElementDescr* dscr, TextEDParam** out, int capacity);
/* frees each field array and the array, *params becomes null; always QX_ERROR */
int  qxTextNode_freeEDFields(TextEDParam** params, int count);

/* ---- justification names ("LT" 0 .. "RMD" 22) ---- */

/* the value of the name (upper case, compared exactly); 0 for null, empty or unknown */
int qxText_getJustFromString(const TChar* name);
/* the name of the value (name holds 4); QX_ERROR for a null buffer or a value without a
   name, the buffer unchanged */
int qxText_setStringByJust(TChar* name, int value);

/* ---- offsets ---- */

/* The distance between two lines: 0 without a size; with h the text's height (1 for 0):
   type 3 5h/3 x factor, every other type h + spacing x h. */
double qxText_getLineSpacingOffset(int type, double factor, double spacing, const TextSizeParam* size);
/* Moves the point by the line breaks and tabs of text that the host does not show: y down
   by (line breaks - 1) line spacings, x by the tabs of the last line (from x, the position
   in the line) to the linkage's tab stops or default tabs every 4 character widths. 0;
   the line counter (may be null) grows by line breaks - 1. QX_ERROR without text or size. */
int qxText_getWhitespaceOffset(DPoint3d* point, double x, const MSWChar* text,
                               const QXLIB_MS_TEXT_INDENTATION_LINKAGE* linkage, int lineSpacingType,
                               double factor, double spacing, const TextSizeParam* size, int* lineCounter);

#include "qxTextFont.h"
