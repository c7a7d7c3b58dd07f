/* Dimension elements: the font of their text. */
#pragma once
#include "mdlDimStyle.h"
#include "qxTypes.h"

/* The name (into name, which must hold it) and, when type is given, the kind of the
   dimension's text font: the font of its text parameters, else of the text of its first
   segment. QX_SUCCESS when a font was found, QX_ERROR otherwise. */
int qxDim_getFontNameAndType(const MSElement* dim, DgnModelRefP model, WChar* name, int* type);

/* Gives the dimension's text the font through its own style (font and font switch set, the
   style applied to the record in place). 0 when the record took the font; QX_ERROR for an
   element that is no dimension, a style that cannot be read or applied (the record kept). */
int qxDim_setFont(MSElement* dim, DgnModelRefP model, UInt32 font);

/* ---- the active dimension style ----
   Values with an override flag: the getter writes the value (when the output is given) and
   returns the flag; without an active style it leaves the output and returns false. The
   setter writes value and flag; without an active style it does nothing. */
bool qxDim_getActiveDimColour(UInt32* colour);
void qxDim_setActiveDimColour(UInt32 colour, bool override);
bool qxDim_getActiveDimLevel(LevelId* level);
void qxDim_setActiveDimLevel(LevelId level, bool override);
bool qxDim_getActiveDimLineStyle(Int32* style);
void qxDim_setActiveDimLineStyle(Int32 style, bool override);
bool qxDim_getActiveDimWeight(UInt32* weight);
void qxDim_setActiveDimWeight(UInt32 weight, bool override);
bool qxDim_getActiveExtColour(UInt32* colour);
void qxDim_setActiveExtColour(UInt32 colour, bool override);
bool qxDim_getActiveExtStyle(Int32* style);
void qxDim_setActiveExtStyle(Int32 style, bool override);
bool qxDim_getActiveExtWeight(UInt32* weight);
void qxDim_setActiveExtWeight(UInt32 weight, bool override);
bool qxDim_getActiveTermColour(UInt32* colour);
void qxDim_setActiveTermColour(UInt32 colour, bool override);
bool qxDim_getActiveTermStyle(Int32* style);
void qxDim_setActiveTermStyle(Int32 style, bool override);
bool qxDim_getActiveTermWeight(UInt32* weight);
void qxDim_setActiveTermWeight(UInt32 weight, bool override);
bool qxDim_getActiveTextColour(UInt32* colour);
void qxDim_setActiveTextColour(UInt32 colour, bool override);
bool qxDim_getActiveTextFont(UInt32* font);
void qxDim_setActiveTextFont(UInt32 font, bool override);
bool qxDim_getActiveTextWeight(UInt32* weight);
void qxDim_setActiveTextWeight(UInt32 weight, bool override);
/* in master units unless inUors; the getter reads nothing without an output */
bool qxDim_getActiveTextHeight(double* height, bool inUors);
void qxDim_setActiveTextHeight(double height, bool override, bool inUors);
bool qxDim_getActiveTextWidth(double* width, bool inUors);
void qxDim_setActiveTextWidth(double width, bool override, bool inUors);

/* Values without override: the value, or the default (-1.0, -1, 0, false) without an
   active style; setters do nothing without one. */
double qxDim_getActiveExtExtent();
void   qxDim_setActiveExtExtent(double value);
double qxDim_getActiveExtOffset();
void   qxDim_setActiveExtOffset(double value);
bool   qxDim_getActiveExtLines();
int    qxDim_setActiveExtLines(bool shown);   /* 0 */
int    qxDim_getActiveNotesTextFrame();
void   qxDim_setActiveNotesTextFrame(int frame);
/* master units; without a style -1 divided by the units of resolution */
double qxDim_getActiveStackOffset();
void   qxDim_setActiveStackOffset(double offset);
int    qxDim_getActiveTermFitOptions();
void   qxDim_setActiveTermTerm(int fitOption);
int    qxDim_getActiveTermHead();
void   qxDim_setActiveTermHead(int arrowhead);
double qxDim_getActiveTermHeight();
void   qxDim_setActiveTermHeight(double value);
double qxDim_getActiveTermMinLeader();
void   qxDim_setActiveTermMinLeader(double value);
double qxDim_getActiveTermWidth();
void   qxDim_setActiveTermWidth(double value);
double qxDim_getActiveTextHorizontalMargin();
void   qxDim_setActiveTextHorizontalMargin(double value);
double qxDim_getActiveTextVerticalMargin();
void   qxDim_setActiveTextVerticalMargin(double value);
int    qxDim_getActiveTextJust();
void   qxDim_setActiveTextJust(int just);
int    qxDim_getActiveTextLocation();
void   qxDim_setActiveTextLocation(int location);
/* the output stays untouched without an active style */
void   qxDim_getActiveTerminatorSymbolUniformScale(bool* uniform);
void   qxDim_setActiveTerminatorSymbolUniformScale(bool uniform);
/* both always QX_ERROR; outputs untouched without an active style */
int    qxDim_getActiveAnnotationScale(double* scale, bool* useStyleScale);
int    qxDim_setActiveAnnotationScale(double scale, bool useStyleScale);

/* Text frame: 0 none, 1 box, 2 capsule. Orientation: 0 aligned, 1 aligned at location 1,
   2 horizontal (1 read without an active style). */
int  qxDim_getActiveTextFrame();
void qxDim_setActiveTextFrame(int frame);
int  qxDim_getActiveTextOrient();
void qxDim_setActiveTextOrient(int orientation);

/* Terminator symbols: type 1 a symbol (one character of a font), 2 a cell. Each output and
   input may be null. The result says nothing (always QX_ERROR). The symbol text holds two
   characters, the cell name the style's name. */
int qxDim_getActiveTerminatorSymbolArrow(int* type, MSWChar* symbol, UInt32* font, MSWChar* cellName);
int qxDim_setActiveTerminatorSymbolArrow(int type, const MSWChar* symbol, const UInt32* font, const MSWChar* cellName);
int qxDim_getActiveTerminatorSymbolDot(int* type, MSWChar* symbol, UInt32* font, MSWChar* cellName);
int qxDim_setActiveTerminatorSymbolDot(int type, const MSWChar* symbol, const UInt32* font, const MSWChar* cellName);
int qxDim_getActiveTerminatorSymbolNote(int* type, MSWChar* symbol, UInt32* font, MSWChar* cellName);
int qxDim_setActiveTerminatorSymbolNote(int type, const MSWChar* symbol, const UInt32* font, const MSWChar* cellName);
int qxDim_getActiveTerminatorSymbolOrigin(int* type, MSWChar* symbol, UInt32* font, MSWChar* cellName);
int qxDim_setActiveTerminatorSymbolOrigin(int type, const MSWChar* symbol, const UInt32* font, const MSWChar* cellName);
int qxDim_getActiveTerminatorSymbolStroke(int* type, MSWChar* symbol, UInt32* font, MSWChar* cellName);
int qxDim_setActiveTerminatorSymbolStroke(int type, const MSWChar* symbol, const UInt32* font, const MSWChar* cellName);

/* The name of the active style's text style (name holds 512 characters; emptied when there
   is none). Always QX_ERROR. */
int qxDim_getActiveTextStyle(MSWChar* name);
/* Sends the host's key-in giving the active style the named text style (null: none). A
   name holding a double quote, ";" or a line break would break out of the key-in: it is
   refused and logged, nothing is sent. Always QX_ERROR. */
int qxDim_setActiveTextStyle(const MSWChar* name);

/* Makes the style of that name (file, then DGN libraries) active: the host's status;
   QX_ERROR for a null name or no such style. */
int qxDim_setDimStyleByName(const MSWChar* name);

/* ---- dimension elements ---- */
/* Applies the style record: the host's status; QX_ERROR for null arguments. */
int  qxDim_applyDimStyle(MSElementDescr** dscr, const DimensionStyle* style, DgnModelRefP model);
/* Applies the style to a dimension (final); 0 in every case. */
int  qxDim_applyDimensionStyle(MSElementDescr** dscr, const DimensionStyle* style, DgnModelRefP model);
/* The same, telling what the host answered: its status; QX_ERROR for a missing style or a
   descriptor that holds no dimension. A mask given becomes the dimension's overrides once
   the style is applied. */
int  qxDim_applyDimensionStyleStatus(MSElementDescr** dscr, const DimensionStyle* style, const DimStylePropMask* mask,
                                     DgnModelRefP model);
/* Applies the dimension's named style again, final when a mask is given. Always QX_ERROR. */
int  qxDim_setOverrides(MSElementDescr** dscr, const DimStylePropMask* mask);
/* Deletes the style's bit-mask linkages (mask ids 100 to 133). Always QX_ERROR. */
int  qxDim_removeAllStyleData(MSElement* el);
/* The name of the dimension's style (name emptied first, 512 characters); 0, QX_ERROR
   for no dimension or no style. */
int  qxDim_getDimStyleName(MSWChar* name, const MSElement* el, DgnModelRefP model);
int  qxDim_getNumberSegments(const MSElement* el);   /* 0 for null */
/* some segment's edited text (part 3) is neither empty nor "*" */
bool qxDim_isStringEdited(const MSElement* el);
/* no segment has a text of part 3 or 4; false for null */
bool qxDim_hasNoTextOverrides(const MSElement* el);
/* both of the above in one pass over the segments' texts; either output may be null */
void qxDim_getStringEdits(const MSElement* el, bool* edited, bool* noOverrides);

/* Note settings of a style; nothing for a null style. */
void qxDim_setNoteLeaderType(DimensionStyle* style, bool curved);
void qxDim_setNoteTextFrame(DimensionStyle* style, int frame);
void qxDim_setNoteTextRotation(DimensionStyle* style, int rotation);
