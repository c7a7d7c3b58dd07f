/* Typed reads of dimension-style properties and of property masks. Each getter gives the
   host's status (0 when it read the value) and leaves its output alone otherwise; QX_ERROR
   for a missing style, and for the accuracy, boolean, distance, double and integer getters
   also for a missing output. The other getters need their output. */
#pragma once
#include "mdlDimStyle.h"
#include "mdlText.h"
#include "qxTypes.h"

int qxDimStyle_getAccuracyProp(const DimensionStyle* style, UInt8* value, DimStyleProp prop);
int qxDimStyle_getBoolIntProp(const DimensionStyle* style, bool* value, DimStyleProp prop);
int qxDimStyle_getCharProp(const DimensionStyle* style, UInt16* value, DimStyleProp prop);
int qxDimStyle_getColorProp(const DimensionStyle* style, UInt32* value, DimStyleProp prop);
/* in the units of resolution of the model */
int qxDimStyle_getDistanceProp(const DimensionStyle* style, double* value, DgnModelP model, DimStyleProp prop);
int qxDimStyle_getDoubleProp(const DimensionStyle* style, double* value, DimStyleProp prop);
int qxDimStyle_getFontProp(const DimensionStyle* style, UInt32* value, DimStyleProp prop);
int qxDimStyle_getIntegerProp(const DimensionStyle* style, Int32* value, DimStyleProp prop);
int qxDimStyle_getLevelProp(const DimensionStyle* style, LevelId* value, DimStyleProp prop);
int qxDimStyle_getLineStyleProp(const DimensionStyle* style, Int32* value, DimStyleProp prop);
/* At most maxChars characters and a zero into buffer, which holds maxChars + 1. */
int qxDimStyle_getMSWCharProp(const DimensionStyle* style, MSWChar* buffer, int maxChars, DimStyleProp prop);
/* the flag kept for that dimension type */
int qxDimStyle_getTemplateFlagProp(const DimensionStyle* style, UInt16* value, DimensionType type, DimStyleProp prop);
int qxDimStyle_getWeightProp(const DimensionStyle* style, UInt32* value, DimStyleProp prop);

/* Stores the mask's bit for the property when both the mask and value are given; the
   result says nothing (always QX_ERROR). */
int qxDimStylePropMask_getPropertyBit(const DimStylePropMask* mask, DimStyleProp prop, bool* value);
/* the text style's id (property 828) */
int qxDimStyle_getTextStyleProp(const DimensionStyle* style, UInt32* styleId, DimStyleProp prop);

/* Typed writes: the host's status; QX_ERROR for a missing style. */
int qxDimStyle_setAccuracyProp(DimensionStyle* style, UInt8 value, DimStyleProp prop);
int qxDimStyle_setBoolIntProp(DimensionStyle* style, bool value, DimStyleProp prop);
int qxDimStyle_setCharProp(DimensionStyle* style, UInt16 value, DimStyleProp prop);
int qxDimStyle_setColorProp(DimensionStyle* style, UInt32 value, DimStyleProp prop);
/* in the units of resolution of the model */
int qxDimStyle_setDistanceProp(DimensionStyle* style, double value, DgnModelP model, DimStyleProp prop);
int qxDimStyle_setDoubleProp(DimensionStyle* style, double value, DimStyleProp prop);
int qxDimStyle_setFontProp(DimensionStyle* style, UInt32 value, DimStyleProp prop);
int qxDimStyle_setIntegerProp(DimensionStyle* style, Int32 value, DimStyleProp prop);
int qxDimStyle_setLevelProp(DimensionStyle* style, LevelId value, DimStyleProp prop);
int qxDimStyle_setLineStyleProp(DimensionStyle* style, Int32 value, DimStyleProp prop);
int qxDimStyle_setMSWCharProp(DimensionStyle* style, const MSWChar* value, DimStyleProp prop);
int qxDimStyle_setTemplateFlagProp(DimensionStyle* style, UInt16 value, DimensionType type, DimStyleProp prop);
int qxDimStyle_setWeightProp(DimensionStyle* style, UInt32 value, DimStyleProp prop);

/* Sets or clears the property's bit: the host's status; QX_ERROR for a null mask. */
int qxDimStylePropMask_setPropertyBit(DimStylePropMask* mask, DimStyleProp prop, bool value);

/* the host's active dimension style, or null */
DimensionStylePtr qxDimStyle_getActive();
/* Copies the named style's values into style: the file's table and the DGN libraries with
   both flags, the file alone with only the first, the libraries otherwise. 0 when found;
   QX_ERROR for a null name or style, or no such style. The model is not used. */
int qxDimStyle_getByName(DimensionStyle* style, const MSWChar* name, DgnModelRefP model, bool inFile, bool inLibraries);
/* The active file's current dimension settings become the active style, without a name:
   the host's status. */
int mdlDimStyle_setActiveNone();
/* Writes the id of the named text style (found as qxTextStyle_getIdByName finds it) into
   the active style: the host's status; -QX_ERROR for a null name, an unknown style or no
   active style. */
int qxDimStyle_setActiveTextStyle(const MSWChar* name, DgnModelRefP model, bool searchLibraries);
/* Copies the dimension's own style into style: 0; QX_ERROR for a null style or an element
   that has no style. */
int qxDimStyle_setFromDimension(DimensionStyle* style, const MSElement* dim, DgnModelRefP model);
/* Selects the element alone and sends the host's "change dimension" key-in for the current
   view, then empties the selection set: 0; QX_ERROR for position 0, a null model or an
   element that cannot be selected. */
int qxDimStyle_addActiveToExistingElm(UInt32 filePos, DgnModelRefP model);
/* Unlinks a dimension (type 33) from its named style: 0; QX_ERROR for other elements. */
int qxDimStyle_removeStyleFromElm(MSElement* el);
/* The same for the element of that id in the active model, rewritten in place: the
   host's status. */
int qxDimStyle_removeStyleFromElmByID(ElementId id);

/* The text height that a dimension shows: 1.0 without a style or a readable height
   override; the element's value when the override is off; else the height of textSize, or
   the style's height in the model; a result of 0 becomes the active text height. */
double qxDimStyle_getEffectiveTextHeight(const DimensionStyle* style, double elementValue, const TextSizeParam* textSize,
                                         const MSElement* el, DgnModelRefP model);
/* the same for the width (override 819, property 826, active parameter 11) */
double qxDimStyle_getEffectiveTextWidth(const DimensionStyle* style, double elementValue, const TextSizeParam* textSize,
                                        const MSElement* el, DgnModelRefP model);
