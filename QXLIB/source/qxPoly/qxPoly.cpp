/* Point in polygon by a horizontal ray; vertices on the ray's line are taken as runs. */
#include "qxPoly.h"
#include "qxVec.h"

bool qxPoly_pointInPolygon(const DPoint3d* t, int count, const DPoint3d* v)
{
    if (!t || !v || count < 1)
        return false;
    int k = 0;
    // Starts from a vertex off the ray's line, so no run of vertices on it is cut in two. If all
    // lie on the line, the point is outside.
    while (k < count && v[k].y == t->y)
        ++k;
    if (k == count)
        return false;
    const DRange3d ray{*t, {1e100, t->y, t->z}};
    const DPoint3d* previous = &v[k];
    bool inRun = false, firstRight = false, lastRight = false;
    int crossings = 0;
    // With k = 0 the pass ends on the repeated first vertex; otherwise it wraps round and ends on
    // v[k].
    int start = k == 0 ? 0 : k + 1;
    for (int i = 0; i < count; ++i)
    {
        const DPoint3d& p = v[(start + i) % count];
        if (p.y == t->y)
        {
            lastRight = p.x > t->x;
            if (!inRun)
                firstRight = lastRight, inRun = true;
            continue;
        }
        if (inRun && firstRight != lastRight)
            return false;   /* the point lies on a horizontal edge */
        // A run whose neighbours lie on the same side only touches the line and is not counted;
        // one passing through counts once, if it lies to the right.
        if ((previous->y > t->y) != (p.y > t->y))
        {
            if (inRun)
                crossings += firstRight && lastRight;
            else
            {
                const DRange3d edge{*previous, p};
                crossings += qxVec_linesIntersect(nullptr, &edge, &ray);
            }
        }
        previous = &p;
        inRun = false;
    }
    return crossings % 2 == 1;
}
