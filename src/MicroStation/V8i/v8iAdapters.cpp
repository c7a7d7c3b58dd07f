/* The 32-bit builds' dimension-style names, clip lists as shapes and projection names. */
#include <cstring>
#include <memory>
#include <new>
#include "v8iAdapters.h"
#include "mdlElement.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxMSWChar.h"

namespace {
// Hands dimension-style names, clip lists and projection names from the host to callers that
// expect 8-bit text or an element descriptor. The name functions let the host write into a local
// buffer first, so the caller's buffer is written only after the host has answered. The clip
// function walks the host's linked list and appends shape after shape to one descriptor. Both
// constants count characters without the terminator, hence the + 1 at each use.
const int kV8iDimStyleNameChars = 511;
const int kV8iProjectionNameChars = 255;
}

int qxDimStyle_getName(char* name, const DimensionStyle* style)
{
    if (!name || !style)
        return QX_ERROR;
    MSWChar wide[kV8iDimStyleNameChars + 1] = L"";
    int status = mdlDimStyle_getName(wide, kV8iDimStyleNameChars + 1, style);
    if (status != SUCCESS)
        return status;
    qxMSWChar_toMonoN(name, wide, kV8iDimStyleNameChars + 1);
    return QX_SUCCESS;
}

int qxClip_toElement(MSElementDescr** out, const ClipListEntry* clips)
{
    if (!out)
        return QX_ERROR;
    *out = nullptr;
    bool made = false;
    int status = QX_ERROR;
    for (const ClipListEntry* c = clips; c; c = c->next)
    {
        DPoint3d box[5];
        std::unique_ptr<DPoint3d[]> polygon;
        const DPoint3d* points = box;
        int count = 0;
        if (c->kind == CLIPLIST_RANGE)
        {
            const DPoint3d& lo = c->range.low;
            const DPoint3d& hi = c->range.high;
            box[0] = {lo.x, lo.y, 0};
            box[1] = {hi.x, lo.y, 0};
            box[2] = {hi.x, hi.y, 0};
            box[3] = {lo.x, hi.y, 0};
            // The fifth point repeats the first to close the outline: a range from (1, 2) to (4,
            // 6) gives (1, 2), (4, 2), (4, 6), (1, 6), (1, 2).
            box[4] = box[0];
            count = 5;
        }
        else if (c->kind == CLIPLIST_POLYGON && c->points && c->numPoints > 0)
        {
            /* a polygon whose points cannot be held is left out, not the whole list */
            polygon.reset(new (std::nothrow) DPoint3d[size_t(c->numPoints)]);
            if (!polygon)
                continue;
            for (int i = 0; i < c->numPoints; ++i)
                polygon[size_t(i)] = {c->points[i].x, c->points[i].y, 0};
            points = polygon.get();
            count = c->numPoints;
        }
        else
            continue;
        MSElement shape;
        if (mdlShape_create(&shape, nullptr, points, count, 0) != SUCCESS)
            continue;
        status = qxElm_addElementToElmDescr(out, &shape);
        // An entry that is skipped, or whose shape the host refuses, leaves both made and status
        // alone, so made tells a list without any shape from one whose last append gave status.
        made = true;
    }
    return made ? status : QX_ERROR;
}

int msapiDgnFile_getProjectionName(char* name, DgnModelRefP model, bool flag)
{
    if (!name)
        return QX_ERROR;
    std::unique_ptr<MstnGCS> gcs = MstnGCS::FromModel(model, flag);
    if (!gcs)
        return QX_ERROR;
    char found[kV8iProjectionNameChars + 1] = "";
    if (!gcs->GetDisplayName(found, kV8iProjectionNameChars + 1))
        return QX_ERROR;
    strcpy(name, found);
    return QX_SUCCESS;
}

int qxDgnFile_getProjectionName(char* name, DgnModelRefP model, bool flag)
{
    return name ? msapiDgnFile_getProjectionName(name, model, flag) : QX_ERROR;
}
