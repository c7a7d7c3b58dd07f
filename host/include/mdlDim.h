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
