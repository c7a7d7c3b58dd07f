/* Dimension elements (type 33): their segment texts, named style and style application,
   and the associative lookup of an element by id. */
#pragma once
#include <string>
#include "mdlDimStyle.h"

/* The texts of one segment by part type (3 the edited value text, 4 the extra text, 5 the
   value); a part the segment keeps no text of gives "". */
class DimStrings
{
public:
    const MSWChar* GetString(int partType) const;
private:
    friend struct DimStringsAccess;
    std::wstring m_text[8];
};

/* The texts of the segment. MDLERR_BADARG for a missing output or an element that is no
   readable dimension, MDLERR_NOTFOUND for a segment the dimension does not have. */
StatusInt mdlDim_getStrings(DimStrings* strings, const MSElement* dim, int segment);

/* The name of the dimension's named style in the model's file (null: the active model), at
   most maxChars characters and a zero. MDLERR_BADARG for a missing argument or no readable
   dimension, MDLERR_NOTFOUND when it links no style or one the file lacks. */
StatusInt mdlDim_getDimStyleName(MSWChar* name, int maxChars, const MSElement* dim, DgnModelRefP model);

/* Applies the style record to the descriptor's dimension as ApplyDimensionStyle does with
   the final flag set. MDLERR_BADARG for a missing argument or no dimension. */
StatusInt mdlDim_applyDimStyle(MSElementDescr** dscr, const DimensionStyle* style, DgnModelRefP model);

/* The element of that id in the model (null: the active one): its record and, when asked,
   its file position. MDLERR_BADARG for a missing output, MDLERR_NOTFOUND for no live
   element of that id. */
StatusInt mdlAssoc_getElement(MSElement* el, UInt32* filePos, ElementId id, DgnModelRefP model);

/* The dimension's overrides: the properties in which it differs from its named style, kept
   with the element (linkage LINKAGEID_DimOverrides: u16 count, then u16 property numbers).
   setOverrides replaces them by the mask's set bits; a null or empty mask clears them. The
   descriptor may move. MDLERR_BADARG for a missing argument or no readable dimension,
   MDLERR_ELEMENTTOOLARGE when they do not fit. getOverrides sets the mask's bit of each
   property kept (the others stay as they are). */
#define LINKAGEID_DimOverrides   0x5715
StatusInt mdlDim_setOverrides(MSElementDescr** dscr, const DimStylePropMask* mask);
StatusInt mdlDim_getOverrides(DimStylePropMask* mask, const MSElement* dim);

/* The extension line of one point of the dimension switched on or off (point -1: every
   point), kept with the element (linkage LINKAGEID_DimExtensionLines: u16 count, then a byte
   a point: bit 0 kept, bit 1 on); a point without its own switch follows its style's
   ExtensionLine_ShowAny. The descriptor may move. MDLERR_BADARG for a missing argument, no
   readable dimension or a point it does not have. getExtensionLine: MDLERR_NOTFOUND when the
   point keeps no switch of its own. */
#define LINKAGEID_DimExtensionLines 0x5716
StatusInt mdlDim_setExtensionLine(MSElementDescr** dscr, int point, bool on);
StatusInt mdlDim_getExtensionLine(bool* on, const MSElement* dim, int point);

/* A new dimension descriptor of a kind as parameters number it (1 to 19 the DimensionType;
   50 to 53 AngleAxisX, AngleAxisY, LabelLine, Note) through the points, linking no named
   style, with its height (UORs) kept with the element (linkage LINKAGEID_DimHeight: a
   double); level and symbology from the template. MDLERR_BADARG for a missing output, no
   points or another kind. mdlDim_getHeight: MDLERR_NOTFOUND when the element keeps none. */
#define LINKAGEID_DimHeight 0x5718
StatusInt mdlDim_createByKind(MSElementDescr** out, const MSElement* templateEl, int kind, const DPoint3d* points,
                              int count, double height);
StatusInt mdlDim_getHeight(double* height, const MSElement* dim);

/* The points of a dimension as it was made: their number, and the point at index (0 first).
   MDLERR_BADARG for a missing argument or no dimension, MDLERR_NOTFOUND for an index the
   dimension does not have. */
StatusInt mdlDim_getNumberOfPoints(int* count, const MSElement* dim);
StatusInt mdlDim_extractPoint(DPoint3d* point, const MSElement* dim, int index);
