/* Feature types from host element types and elements, and their compatibility. */
#include "featureTypes.h"
#include <cstring>
#include <cwchar>
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlPattern.h"
#include "qxCell.h"
#include "qxElm.h"

/* attribute linkage ids that mark kinds of cells */
#define ATTRIBUTE_NOTE_CELL  22062
#define ATTRIBUTE_HATCH_CELL 22232

static int featureTypeOf(int elementType, bool open, bool shapesAsLinear)
{
    switch (elementType)
    {
    case 1: case 2: case 34: case 35:
        return QXFEATURE_TYPE_Cell;
    case 3: case 4: case 11: case 12: case 13: case 16:
        return QXFEATURE_TYPE_Linear;
    case 27:
        if (open)
            return QXFEATURE_TYPE_Linear;
        [[fallthrough]];
    case 6: case 14: case 15:
        return shapesAsLinear ? QXFEATURE_TYPE_Linear : QXFEATURE_TYPE_Shape;
    case 7: case 17: case 37:
        return QXFEATURE_TYPE_Text;
    case 18: case 19: case 23: case 24: case 105: case 106:
        return QXFEATURE_TYPE_3DObject;
    case 33:
        return QXFEATURE_TYPE_Dimension;
    default:
        return QXFEATURE_TYPE_Command;
    }
}

int feature_getFeatureType(int elementType, bool open)
{
    return featureTypeOf(elementType, open, gSettings.config.bCheckShapesAsLinear != 0);
}

static bool hasPattern(const MSElement* el, DgnModelRefP model)
{
    return mdlPattern_extractAssociative(nullptr, el, model, 0) == SUCCESS;
}

/* a named cell: 3D object, hatch or the type it has */
static int namedCellType(MSElementDescr* element, const WChar* name, DgnModelRefP model, int type)
{
    const MSElement* el = &element->el;
    if (qxElm_isSolidElement(element, model) || qxElm_isSmartSheetElement(element, model) ||
        !std::wcscmp(name, L"Smart Solid") || !std::wcscmp(name, L"Smart Surface"))
        return QXFEATURE_TYPE_3DObject;
    if (!gSettings.config.bCheckPatterns)
        return type;
    if (!std::wcscmp(name, L"DWG Hatch"))
        return qxElm_hasAttributeId(el, ATTRIBUTE_HATCH_CELL) ? QXFEATURE_TYPE_Hatch : type;
    return hasPattern(el, model) ? QXFEATURE_TYPE_Hatch : type;
}

static bool isClosedShape(int elementType, bool open)
{
    return elementType == 6 || elementType == 14 || elementType == 15 || (elementType == 27 && !open);
}

int feature_getFeatureTypeByElm(MSElementDescr* element, UInt32 filePosition, DgnModelRefP model)
{
    (void)filePosition;   /* the descriptor holds all that is read */
    if (!element)
        return QXFEATURE_TYPE_Command;
    const MSElement* el = &element->el;
    int elementType = mdlElement_getType(el);
    bool open = qxElm_isOpen(el);
    int type = feature_getFeatureType(elementType, open);

    if (elementType == CELL_HEADER_ELM)
    {
        WChar name[512];
        if (qxCell_extractName(name, el) != QX_SUCCESS || !name[0])
            return qxElm_hasAttributeId(el, ATTRIBUTE_NOTE_CELL) ? QXFEATURE_TYPE_Note : type;
        return namedCellType(element, name, model, type);
    }
    if (isClosedShape(elementType, open) && gSettings.config.bCheckPatterns && hasPattern(el, model))
        return QXFEATURE_TYPE_Hatch;
    return type;
}

static bool oneOf(int type, int a, int b, int c, int d)
{
    return type == a || type == b || type == c || type == d;
}

/* one of the record's first linkage ids, up to the first 0 */
static bool hasLinkageId(const QXLIB_ELEMENTSYMBOLOGY& e, Int32 id)
{
    for (Int32 linkage : e.iLinkageIds)
    {
        if (!linkage)
            return false;
        if (linkage == id)
            return true;
    }
    return false;
}

int feature_getFeatureTypeBySym(const QXLIB_ELEMENTSYMBOLOGY* element)
{
    if (!element)
        return QXFEATURE_TYPE_Command;
    const QXLIB_ELEMENTSYMBOLOGY& e = *element;
    const int elementType = e.iElementType;
    int       type = feature_getFeatureType(elementType, e.bOpen != 0);
    const bool cell = elementType == CELL_HEADER_ELM;
    if (cell)
    {
        const bool named = e.cCellNameA[0] && !(e.iCellFlags & QXSYMB_CELL_UNNAMED);
        if (!named)
        {
            if ((e.iCellFlags & QXSYMB_CELL_NOTE) || hasLinkageId(e, ATTRIBUTE_NOTE_CELL))
                type = QXFEATURE_TYPE_Note;
        }
        else if ((e.iCellFlags & QXSYMB_CELL_3D) || !std::strcmp(e.cCellNameA, "Smart Solid") ||
                 !std::strcmp(e.cCellNameA, "Smart Surface"))
            type = QXFEATURE_TYPE_3DObject;
        else if (gSettings.config.bCheckPatterns &&
                 (!std::strcmp(e.cCellNameA, "DWG Hatch") || (e.iCellFlags & QXSYMB_CELL_ASSOCREGION)) &&
                 hasLinkageId(e, ATTRIBUTE_HATCH_CELL))
            type = QXFEATURE_TYPE_Hatch;
    }
    if (cell || isClosedShape(elementType, e.bOpen != 0))
    {
        if (e.iFilled == 1)
            type = QXFEATURE_TYPE_Shape;
        if (gSettings.config.bCheckPatterns && e.bHatched)
            type = QXFEATURE_TYPE_Hatch;
    }
    return type;
}

bool feature_typesAreCompatible(int a, int b, bool shapesAsLinear)
{
    if (a == b || a == QXFEATURE_TYPE_AnyElement || b == QXFEATURE_TYPE_AnyElement)
        return true;
    const int linear = QXFEATURE_TYPE_Linear, shape = QXFEATURE_TYPE_Shape;
    if ((a == QXFEATURE_TYPE_Note && oneOf(b, linear, shape, QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Dimension)) ||
        (b == QXFEATURE_TYPE_Note && oneOf(a, linear, shape, QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Dimension)))
        return true;
    if (shapesAsLinear && ((a == linear && b == shape) || (a == shape && b == linear)))
        return true;
    /* a hatch may lie on linear and shape elements, not the reverse */
    return a == QXFEATURE_TYPE_Hatch && (b == linear || b == shape);
}

bool feature_allowElmTypeByFeatureType(int elementType, int featureType, bool open, bool shapesAsLinear)
{
    int elementFeatureType = featureTypeOf(elementType, open, shapesAsLinear);
    if (featureType == elementFeatureType || featureType == QXFEATURE_TYPE_AnyElement)
        return true;
    if (elementType == CELL_HEADER_ELM &&
        (featureType == QXFEATURE_TYPE_Note || featureType == QXFEATURE_TYPE_Hatch || featureType == QXFEATURE_TYPE_3DObject))
        return true;
    return feature_typesAreCompatible(featureType, elementFeatureType, shapesAsLinear);
}

bool feature_isGfxCell(const QXLIB_ELEMENTSYMBOLOGY* element)
{
    return element && oneOf(element->iElementType, 1, CELL_HEADER_ELM, 34, 35) && element->iGraphicCell == 1;
}
