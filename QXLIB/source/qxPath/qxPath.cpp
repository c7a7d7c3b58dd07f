/* Path lists: elements stroked into point arrays and point arrays made into elements. */
#include <memory>
#include "qxPath.h"
#include "qxTypes.h"
#include "mdl.h"

/* the most vertices one line string of a path takes */
#define QXPATH_RUN 101

// Needed before the first build: building reads numPaths and reallocates paths, so both must hold
// real values.
void qxPath_initPathList(QXPATH_LIST* list)
{
    if (list)
        list->numPaths = 0, list->paths = nullptr;
}

/* room for n paths; the new entries cleared */
static bool growPaths(QXPATH_LIST* list, int n, int had)
{
    // The result is held apart from list->paths until it is known to be good; after a failure the
    // list still owns its old, valid array. numPaths is left to the caller.
    auto* grown = static_cast<QXPATH*>(dlmSystem_mdlRealloc(list->paths, size_t(n) * sizeof(QXPATH)));
    if (!grown)
        return false;
    // Cleared entries have 0 points, which tells the clean-up that there is no point array to free
    // if the stroke fails.
    for (int i = had; i < n; ++i)
        grown[i] = {0, nullptr};
    list->paths = grown;
    return true;
}

/* strokes into the path; false (the path left empty) for a failure or fewer than 2 points */
static bool strokePath(QXPATH* path, const MSElementDescr* dscr, double tolerance)
{
    DPoint3d* points = nullptr;
    int count = 0;
    if (mdlElmdscr_stroke(&points, &count, dscr, tolerance) != SUCCESS || count < 2)
    {
        dlmSystem_mdlFree(points);
        return false;
    }
    path->numPoints = count;
    path->points = points;
    return true;
}

// Appends to what the list already holds, so several elements can be gathered by repeated calls.
// After a failure the earlier paths stay in the list and the caller still has to clean it up.
int qxPath_buildPathListFromElmDescr(MSElementDescr* dscr, QXPATH_LIST* list, double tolerance)
{
    if (!dscr || !list || list->numPaths < 0)
        return QX_ERROR;
    int had = list->numPaths;
    if (!growPaths(list, had + 1, had))
        return QX_ERROR;
    if (!mdlElmdscr_isGroupedHole(dscr))
    {
        if (!strokePath(&list->paths[had], dscr, tolerance))
            return QX_ERROR;
        // Counted only after a good stroke, so a failed element adds no path here.
        list->numPaths = had + 1;
        return QX_SUCCESS;
    }
    for (const MSElementDescr* c = dscr->h.firstElem; c; c = c->h.next)
    {
        int n = list->numPaths + 1;
        // The first component uses the entry made above. With had = 2, the array already has 3
        // entries for the first component and grows to 4 for the second.
        if (n > had + 1 && !growPaths(list, n, n - 1))
            return QX_ERROR;
        // Raised before the stroke, so a component that fails stays in the list as an empty path
        // with 0 points.
        list->numPaths = n;
        if (!strokePath(&list->paths[n - 1], c, tolerance))
            return QX_ERROR;
    }
    return QX_SUCCESS;
}

int qxPath_fullPathSize(const QXPATH_LIST* list)
{
    int n = 0;
    for (int i = 0; list && i < list->numPaths; ++i)
        n += list->paths[i].numPoints;
    return n;
}

void qxPath_cleanUpPathList(QXPATH_LIST* list)
{
    if (!list)
        return;
    for (int i = 0; i < list->numPaths; ++i)
        if (list->paths[i].numPoints > 0)
            dlmSystem_mdlFree(list->paths[i].points);
    /* a list whose only build failed holds an array and no path */
    dlmSystem_mdlFree(list->paths);
    // Back to the empty state, so the list can be built again and holds no freed pointers.
    qxPath_initPathList(list);
}

// Exact comparison without a tolerance: an end that differs in the last digit counts as open and
// gets a closing point.
static bool samePoint(const DPoint3d& a, const DPoint3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

static int pathToElements(MSElementDescr** out, const MSElement* templ, QXPATH* path, bool closed)
{
    if (!path->points || path->numPoints < 1)
        return QX_ERROR;
    // The closing point is added to the caller's path itself, not to a copy. A second call then
    // finds the path closed and adds nothing.
    if (closed && !samePoint(path->points[0], path->points[path->numPoints - 1]))
    {
        auto* grown = static_cast<DPoint3d*>(
            dlmSystem_mdlRealloc(path->points, size_t(path->numPoints + 1) * sizeof(DPoint3d)));
        if (!grown)
            return QX_ERROR;
        grown[path->numPoints++] = grown[0];
        path->points = grown;
    }
    int n = path->numPoints;
    // A closed path needs three corners and the repeated first point, hence 4; an open one needs
    // two ends.
    if (n < (closed ? 4 : 2))
        return QX_ERROR;
    std::unique_ptr<MSElement> el(new (std::nothrow) MSElement);
    if (!el)
        return QX_ERROR;
    const DPoint3d* pts = path->points;
    if (n <= QXPATH_RUN)
    {
        int status = closed ? mdlShape_create(el.get(), templ, pts, n, 0) : mdlLineString_create(el.get(), templ, pts, n);
        return status == SUCCESS ? mdlElmdscr_new(out, nullptr, el.get()) : status;
    }
    MSElementDescr* header = nullptr;
    int status = mdlComplexChain_createHeader(el.get(), closed, 0);
    if (status == SUCCESS)
        status = mdlElmdscr_new(&header, nullptr, el.get());
    /* each run starts on the last point of the one before, so the chain has no gaps */
    for (int start = 0; status == SUCCESS && start < n - 1; start += QXPATH_RUN - 1)
    {
        // With n = 250 the runs start at 0, 100 and 200 and take 101, 101 and 50 points. With n =
        // 201 the loop ends before start = 200, where a single point would be left.
        int len = n - start < QXPATH_RUN ? n - start : QXPATH_RUN;
        status = mdlLineString_create(el.get(), templ, pts + start, len);
        if (status == SUCCESS)
            status = mdlElmdscr_appendElement(header, el.get());
    }
    if (status != SUCCESS)
    {
        mdlElmdscr_freeAll(&header);
        return status;
    }
    mdlElmdscr_validate(header, nullptr);
    *out = header;
    return SUCCESS;
}

int qxPath_createElemFromPathList(MSElementDescr** out, const MSElement* templ, QXPATH_LIST* list, bool closed)
{
    if (!out || !list || list->numPaths < 1 || !list->paths)
        return QX_ERROR;
    // Only a single path uses templ and closed. With several, each is made closed and without a
    // template.
    if (list->numPaths == 1)
        return pathToElements(out, templ, &list->paths[0], closed);
    MSElementDescr* outer = nullptr;
    if (pathToElements(&outer, nullptr, &list->paths[0], true) != SUCCESS)
        return QX_ERROR;
    MSElementDescr* holes = nullptr;
    for (int i = 1; i < list->numPaths; ++i)
    {
        MSElementDescr* hole = nullptr;
        // A hole that cannot be made is left out and the rest go on; only a failing outer shape
        // ends the call.
        if (pathToElements(&hole, nullptr, &list->paths[i], true) != SUCCESS)
            continue;
        if (holes)
            mdlElmdscr_addToChain(holes, hole);
        else
            holes = hole;
    }
    // On success the outer shape and the holes belong to the result; on failure both are still
    // held here and are freed.
    int status = mdlElmdscr_createShapeWithHoles(out, outer, holes);
    if (status != SUCCESS)
    {
        mdlElmdscr_freeAll(&outer);
        mdlElmdscr_freeAll(&holes);
    }
    return status;
}
