/* Dimensions made by kind through points, with their height. */
#include <cstring>
#include "mdlDim.h"
#include "mdlDimStyle.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlTypes.h"

// Makes dimension elements from a caller's kind number and reads back their height and points. The
// create call maps the kind to a dimension type, has mdlDim_create build the record, then appends
// the height as a linkage; the height reader finds it there by linkage id. The point readers work
// on the record's fixed bytes and need no linkage.
static int typeOfKind(int kind)
{
    if (kind >= 1 && kind <= 19)
        return kind;
    if (kind >= 50 && kind <= 53)
        return kind - 50 + int(DimensionType::AngleAxisX);
    return 0;
}

StatusInt mdlDim_createByKind(MSElementDescr** out, const MSElement* templateEl, int kind, const DPoint3d* points,
                              int count, double height)
{
    const int type = typeOfKind(kind);
    if (!out || !points || count < 1 || !type)
        return MDLERR_BADARG;
    MSElement el;
    StatusInt st = mdlDim_create(&el, templateEl, type, 0, 0, points, count);
    if (st != SUCCESS)
        return st;
    // Six 16-bit words: the 4-byte header with its id at byte 2, then the 8 bytes of the double.
    // mdlDim_getHeight reads the same layout.
    UInt8 linkage[12] = {};
    mdlLinkage_setWords(reinterpret_cast<LinkageHeader*>(linkage), 6);
    const UInt16 id = LINKAGEID_DimHeight;
    std::memcpy(linkage + 2, &id, 2);
    std::memcpy(linkage + 4, &height, 8);
    if ((st = mdlElement_appendAttributes(&el, sizeof linkage, linkage)) != SUCCESS)
        return st;
    return mdlElmdscr_new(out, nullptr, &el);
}

StatusInt mdlDim_getHeight(double* height, const MSElement* dim)
{
    if (!height || !dim || mdlElement_getType(dim) != DIMENSION_ELM)
        return MDLERR_BADARG;
    const LinkageHeader* linkage = mdlLinkage_find(dim, LINKAGEID_DimHeight);
    // A shorter linkage cannot hold the height, so it counts as absent.
    if (!linkage || mdlLinkage_getWords(linkage) < 6)
        return MDLERR_NOTFOUND;
    std::memcpy(height, reinterpret_cast<const UInt8*>(linkage) + 4, 8);
    return SUCCESS;
}

/* a dimension's record: the point count at byte 110, the points from byte 112 (x, y and, in
   3-D, z as doubles) */
StatusInt mdlDim_getNumberOfPoints(int* count, const MSElement* dim)
{
    if (!count || !dim || mdlElement_getType(dim) != DIMENSION_ELM)
        return MDLERR_BADARG;
    const UInt8* p = reinterpret_cast<const UInt8*>(dim);
    *count = p[110] | p[111] << 8;
    return SUCCESS;
}

StatusInt mdlDim_extractPoint(DPoint3d* point, const MSElement* dim, int index)
{
    int count = 0;
    if (!point || mdlDim_getNumberOfPoints(&count, dim) != SUCCESS)
        return MDLERR_BADARG;
    if (index < 0 || index >= count)
        return MDLERR_NOTFOUND;
    const bool threeD = mdlElement_is3D(dim);
    // Index 2 starts at byte 112 + 2 * 24 = 160 in 3-D and at 112 + 2 * 16 = 144 in 2-D, where z
    // stays 0.
    const UInt8* p = reinterpret_cast<const UInt8*>(dim) + 112 + index * (threeD ? 24 : 16);
    DPoint3d out{};
    std::memcpy(&out.x, p, 8);
    std::memcpy(&out.y, p + 8, 8);
    if (threeD)
        std::memcpy(&out.z, p + 16, 8);
    *point = out;
    return SUCCESS;
}
