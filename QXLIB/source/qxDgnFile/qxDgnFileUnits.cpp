#include <cstdint>
#include "mdlElement.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "qxDgnFile.h"

double qxDgnFile_getUorsByModelRef(DgnModelRefP model)
{
    return model ? mdlModelRef_getUorPerMaster(model) : 0;
}

int qxDgnFile_getGlobalOrigin(DPoint3d* out, DgnModelRefP model, int)
{
    if (!out)
        return QX_ERROR;
    return mdlModelRef_getGlobalOrigin(model, out);
}

/* storage units per master unit and the global origin (0, 0, 0 when unreadable) */
static double unitsAndOrigin(DPoint3d* origin, DgnModelRefP model)
{
    *origin = {0, 0, 0};
    qxDgnFile_getGlobalOrigin(origin, model);
    return qxDgnFile_getUnitsByModel(model);
}

int qxDgnFile_UORToMasterByModel(DPoint3d* out, const DPoint3d* in, DgnModelRefP model)
{
    if (!out || !in)
        return QX_SUCCESS;
    DPoint3d origin;
    double uors = unitsAndOrigin(&origin, model);
    *out = {(in->x - origin.x) / uors, (in->y - origin.y) / uors, (in->z - origin.z) / uors};
    return QX_SUCCESS;
}

int qxDgnFile_masterToUORByModel(DPoint3d* out, const DPoint3d* in, DgnModelRefP model)
{
    if (!out || !in)
        return QX_SUCCESS;
    DPoint3d origin;
    double uors = unitsAndOrigin(&origin, model);
    *out = {in->x * uors + origin.x, in->y * uors + origin.y, in->z * uors + origin.z};
    return QX_SUCCESS;
}

int qxDgnFile_UORToMasterPoint(DPoint3d* out, const DPoint3d* in)
{
    return qxDgnFile_UORToMasterByModel(out, in, mdlModelRef_getActive());
}

int qxDgnFile_masterToUORPoint(DPoint3d* out, const DPoint3d* in)
{
    return qxDgnFile_masterToUORByModel(out, in, mdlModelRef_getActive());
}

int qxDgnFile_getGraphicElmPos(DgnModelRefP model, unsigned* start, unsigned* end)
{
    if (start)
        *start = mdlElement_getFilePos(FILEPOS_GRAPHICS_START, &model);
    if (end)
        *end = mdlElement_getFilePos(FILEPOS_GRAPHICS_END, &model);
    return QX_SUCCESS;
}

unsigned qxDgnFile_getFilePercProgress(unsigned position, unsigned start, unsigned end)
{
    if (position > end)
        return 100;
    if (position < start || start >= end)
        return 0;
    // in 64 bits: a large file would wrap (position - start) * 100
    return unsigned(std::uint64_t(position - start) * 100 / (end - start));
}

/* a <= t <= b; false when any is not a number */
static bool within(double t, double a, double b)
{
    return a <= t && t <= b;
}

bool qxDgnFile_isWithinScanPeriod(double t, double start1, double end1, double start2, double end2,
                                  bool secondActive, bool firstOnly, int op, int selector)
{
    if (firstOnly)
        return within(t, start1, end1);
    if (op == 0)
    {
        if (!secondActive)
            return within(t, start1, end1);
        bool useFirst;
        if (selector == 0)
            useFirst = start1 < start2 || (!(start2 < start1) && !(end1 > end2));
        else
            useFirst = start1 > start2 || (!(start2 > start1) && !(end1 < end2));
        return useFirst ? within(t, start1, end1) : within(t, start2, end2);
    }
    bool both = secondActive && within(t, start1, end1) && within(t, start2, end2);
    if (op == 2)
        return (secondActive ? within(t, start1, end2) : within(t, start1, end1)) || both;
    return both;
}

#define LOCK_ANNOTATIONSCALE 520
#define MODELFLAG_ANNOTATIONSCALE 38

double qxDgnFile_getAnnotationScale(DgnModelRefP model, bool keepLock)
{
    if (!model)
        return 0;
    bool restore = false;
    if (!keepLock && !mdlParams_getLock(LOCK_ANNOTATIONSCALE))
    {
        mdlParams_setLock(LOCK_ANNOTATIONSCALE, true);
        restore = true;
    }
    double scale = mdlModelRef_getModelFlag(model, MODELFLAG_ANNOTATIONSCALE) < 1
                       ? 1.0
                       : mdlModelRef_getEffectiveAnnotationScale(model);
    if (restore)
        mdlParams_setLock(LOCK_ANNOTATIONSCALE, false);
    return scale;
}

static void sendKeyin(const wchar_t* format, double scale)
{
    wchar_t keyin[128];
    std::swprintf(keyin, 128, format, scale);
    mdlInput_sendKeyin(keyin, 0, -1, nullptr);
}

int qxDgnFile_setAnnotationScale(DgnModelRefP, double scale)
{
    sendKeyin(L"annotationscale add %f", scale);
    sendKeyin(L"annotationscale change %f", scale);
    return QX_SUCCESS;
}

int qxDgnFile_removeAnnotationScale(DgnModelRefP)
{
    mdlInput_sendKeyin(L"annotationscale remove", 0, -1, nullptr);
    return QX_SUCCESS;
}
