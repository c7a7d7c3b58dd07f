/* Plane geometry over the host's points and ranges. */
#include <cmath>
#include "qxVec.h"
#include "mdl.h"

bool qxVec_DpointIsNull(const DPoint3d* p)
{
    return p && p->x == 0 && p->y == 0 && p->z == 0;
}

// Vertical and level lines are settled before the slope is taken, which also keeps the division
// below away from zero.
double qxVec_angleOfLine(const DPoint3d* s, const DPoint3d* e)
{
    if (!s || !e)
        return 0;
    if (s->x == e->x)
        return s->y > e->y ? 3 * msGeomConst_piOver2 : msGeomConst_piOver2;
    if (s->y == e->y)
        return s->x > e->x ? msGeomConst_pi : 0;
    // The slope without its sign gives an acute angle t, and the two comparisons put it in its
    // quadrant. From (0, 0) to (-1, 1), t is pi / 4 and the line runs left and up, so the result
    // is pi - t = 3 pi / 4.
    double t = std::fabs(std::atan((s->y - e->y) / (s->x - e->x)));
    if (s->y > e->y)
        return s->x > e->x ? msGeomConst_pi + t : msGeomConst_2pi - t;
    return s->x > e->x ? msGeomConst_pi - t : t;
}

double qxVec_calcAngleBetweenPoints(const DPoint3d* first, const DPoint3d* vertex, const DPoint3d* third,
                                    double* bisector)
{
    if (!first || !vertex || !third)
        return 0;
    double a = qxVec_angleOfLine(vertex, third);
    double b = qxVec_angleOfLine(vertex, first);
    // The full turn added here keeps the value from going negative. With third at pi / 2 and first
    // at 0 it is 5 pi / 2, brought back to pi / 2 below.
    double angle = a + msGeomConst_2pi - b;
    if (angle > msGeomConst_2pi)
        angle -= msGeomConst_2pi;
    // The bisector is not brought back under a full turn: b = 3 pi / 2 with an angle of 3 pi / 2
    // gives 9 pi / 4.
    if (bisector)
        *bisector = b + angle / 2;
    return angle;
}

int qxVec_convertTo3D(DPoint3d* out, const DPoint2d* in, int count, double z)
{
    if (!out || !in || count < 1)
        return QX_ERROR;
    for (int i = 0; i < count; ++i)
        out[i] = {in[i].x, in[i].y, z};
    return QX_SUCCESS;
}

int qxVec_getMidPoint(DPoint3d* out, const DPoint3d* a, const DPoint3d* b)
{
    if (!out || !a || !b)
        return QX_ERROR;
    *out = {(a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2};
    return QX_SUCCESS;
}

int qxVec_getOuterLimits(DRange3d* range, const DRange3d* other, bool reset)
{
    if (!range)
        return QX_ERROR;
    // A reset range has low above high, so the first range merged into it replaces all six values
    // through fmin and fmax.
    if (reset)
    {
        range->low = {QXVEC_OUTER_LIMIT, QXVEC_OUTER_LIMIT, QXVEC_OUTER_LIMIT};
        range->high = {-QXVEC_OUTER_LIMIT, -QXVEC_OUTER_LIMIT, -QXVEC_OUTER_LIMIT};
        return QX_SUCCESS;
    }
    if (!other)
        return QX_ERROR;
    range->low.x = std::fmin(range->low.x, other->low.x);
    range->low.y = std::fmin(range->low.y, other->low.y);
    range->low.z = std::fmin(range->low.z, other->low.z);
    range->high.x = std::fmax(range->high.x, other->high.x);
    range->high.y = std::fmax(range->high.y, other->high.y);
    range->high.z = std::fmax(range->high.z, other->high.z);
    return QX_SUCCESS;
}

int qxVec_isOuterLimits(const DRange3d* r)
{
    if (!r)
        return 0;
    const double lows[3] = {r->low.x, r->low.y, r->low.z};
    const double highs[3] = {r->high.x, r->high.y, r->high.z};
    // Doubles near 2^56 are at least 8 apart, so the tolerance of 0.0001 amounts to an exact
    // match.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(lows[i] - QXVEC_OUTER_LIMIT) < 0.0001 || std::fabs(highs[i] + QXVEC_OUTER_LIMIT) < 0.0001)
            return 1;
    return 0;
}

int qxVec_isCCW(const DPoint3d* a, const DPoint3d* b, const DPoint3d* c)
{
    if (!a || !b || !c)
        return 0;
    // The sign of the cross product gives the turn, compared here as two products. With a (0, 0),
    // b (2, 0) and c (1, 1), 2 > 0 gives 1.
    double d1x = b->x - a->x, d1y = b->y - a->y;
    double d2x = c->x - a->x, d2y = c->y - a->y;
    if (d1x * d2y > d1y * d2x)
        return 1;
    if (d1x * d2y < d1y * d2x)
        return -1;
    // The points are collinear from here on. With a (0, 0) and b (2, 0), c (-1, 0) gives -1, c (3,
    // 0) gives 1 because 4 < 9, and c (1, 0) gives 0.
    if (d1x * d2x < 0 || d1y * d2y < 0)
        return -1;
    return d1x * d1x + d1y * d1y < d2x * d2x + d2y * d2y ? 1 : 0;
}

bool qxVec_linesIntersect(DPoint3d* intersection, const DRange3d* s1, const DRange3d* s2)
{
    if (!s1 || !s2)
        return false;
    // A positive product means that both ends of one segment lie on the same side of the other. An
    // end that touches the other segment gives a factor of 0 and so counts as meeting.
    if (qxVec_isCCW(&s1->low, &s1->high, &s2->low) * qxVec_isCCW(&s1->low, &s1->high, &s2->high) > 0 ||
        qxVec_isCCW(&s2->low, &s2->high, &s1->low) * qxVec_isCCW(&s2->low, &s2->high, &s1->high) > 0)
        return false;
    // Without an output point the side test alone decides; with one, the host's intersection must
    // succeed as well.
    if (intersection)
    {
        DSegment3d a{{s1->low, s1->high}}, b{{s2->low, s2->high}};
        if (mdlVec_intersect(intersection, &a, &b) != SUCCESS)
            return false;
    }
    return true;
}

static bool between(double v, double a, double b)
{
    return v >= std::fmin(a, b) && v <= std::fmax(a, b);
}

bool qxVec_pointOnVec(const DPoint3d* p, const DRange3d* s)
{
    return p && s && qxVec_isCCW(&s->low, &s->high, p) == 0 && between(p->x, s->low.x, s->high.x) &&
           between(p->y, s->low.y, s->high.y) && between(p->z, s->low.z, s->high.z);
}

bool qxVec_rangeInsideRange(const DRange3d* inner, const DRange3d* outer, bool)
{
    if (!inner || !outer)
        return false;
    // The corners go round the outline in order; swapping two neighbours would make the polygon
    // cross itself.
    const DPoint3d box[4] = {outer->low,
                             {outer->high.x, outer->low.y, outer->low.z},
                             outer->high,
                             {outer->low.x, outer->high.y, outer->high.z}};
    return mdlPolygon_pointInsideXY(&inner->low, box, 4, 0) == 1 && mdlPolygon_pointInsideXY(&inner->high, box, 4, 0) == 1;
}

int qxVec_roundAngleToSeconds(Int32* angle)
{
    // Adding 30 before the truncating division does the rounding: 89 gives 119 / 60 = 1 and so 60,
    // while 90 gives 120 / 60 = 2 and so 120.
    if (angle)
        *angle = (*angle + 30) / 60 * 60;
    return QX_SUCCESS;
}

int qxVec_roundDpointToUOR(DPoint3d* p)
{
    if (p)
    {
        p->x = double(mdlCnv_roundDoubleToLong(p->x));
        p->y = double(mdlCnv_roundDoubleToLong(p->y));
        p->z = double(mdlCnv_roundDoubleToLong(p->z));
    }
    return QX_SUCCESS;
}

void qxVec_scalePt(DPoint3d* p, double factor)
{
    if (p)
        p->x *= factor, p->y *= factor, p->z *= factor;
}
