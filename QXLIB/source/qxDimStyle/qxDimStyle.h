/* Typed reads of dimension-style properties and of property masks. Each getter gives the
   host's status (0 when it read the value) and leaves its output alone otherwise; QX_ERROR
   for a missing style, and for the accuracy, boolean, distance, double and integer getters
   also for a missing output. The other getters need their output. */
#pragma once
#include "mdlDimStyle.h"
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
