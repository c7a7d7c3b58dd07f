/* Active parameters of the session, kept across design files as the host keeps them. */
#include <cmath>
#include <map>
#include "dgn/dgnInternal.h"
#include "host/testingDgn.h"
#include "host/testingScan.h"
#include "mdlLineStyle.h"
#include "mdlParams.h"
#include "mdlTcb.h"

namespace {

// Holds the session's active parameters in one map from parameter number to a Value tagged with
// its kind. The GetValue and SetValue overloads pick a kind from the C++ type of their argument
// and go through getAs or setAs, which reach the map by slot and reject a number of another kind.
// Hatch and pattern spacings and angles live apart in a shared Hatching, while the pattern scale
// is an ordinary map entry. The graphic group is held outside the map, and a table of refusals
// lets tests make setAs fail.
enum Kind { Text, Double, Signed, Unsigned, Point, Style };

// A tagged record rather than a union, since WString needs construction. Only the member that
// matches kind carries the value; the others stay at their defaults.
struct Value
{
    Kind            kind = Text;
    WString         text;
    double          d = 0;
    Int32           i = 0;
    UInt32          u = 0;
    DPoint3d        pt{0, 0, 0};
    LineStyleParams style{};
};

// Fixes which numbers exist and the kind of each. SetValue never adds a number, so a new map
// parameter needs a row here or its reads and writes give MDLERR_BADARG.
std::map<int, Value> initialValues()
{
    static const struct { int param; Kind kind; } table[] = {
        {ACTIVEPARAM_COLOR, Unsigned},        {ACTIVEPARAM_LINESTYLE, Signed},
        {ACTIVEPARAM_LINEWEIGHT, Unsigned},   {ACTIVEPARAM_LEVEL, Unsigned},
        {ACTIVEPARAM_ANGLE, Double},          {ACTIVEPARAM_FONT, Unsigned},
        {ACTIVEPARAM_TEXTHEIGHT, Double},     {ACTIVEPARAM_TEXTWIDTH, Double},
        {ACTIVEPARAM_TEXTJUST, Unsigned},     {ACTIVEPARAM_NODEJUST, Unsigned},
        {ACTIVEPARAM_CELLNAME, Text},         {ACTIVEPARAM_LINESPACING, Double},
        {ACTIVEPARAM_TERMINATOR, Text},       {ACTIVEPARAM_POINTCELL, Text},
        {ACTIVEPARAM_PATTERNANGLE, Point},    {ACTIVEPARAM_PATTERNSCALE, Double},
        {ACTIVEPARAM_PATTERNCELL, Text},      {ACTIVEPARAM_CLASS, Unsigned},
        {ACTIVEPARAM_FILLMODE, Unsigned},     {ACTIVEPARAM_SCALE, Point},
        {ACTIVEPARAM_TERMINATORSCALE, Double}, {ACTIVEPARAM_LINESTYLENAME, Text},
        {ACTIVEPARAM_LINESTYLEPARAMS, Style}, {ACTIVEPARAM_FILLCOLOR, Unsigned},
        {ACTIVEPARAM_TEXTSLANT, Double},      {ACTIVEPARAM_CELLLIB, Text},
        {ACTIVEPARAM_TEXTSTYLE, Text},
    };
    std::map<int, Value> values;
    for (const auto& row : table)
    {
        Value v;
        v.kind = row.kind;
        values.emplace(row.param, v);
    }
    // Scales start at 1 because the zero defaults would collapse geometry. These numbers must have
    // rows above: operator[] on a missing one would create a Value of kind Text.
    values[ACTIVEPARAM_SCALE].pt = {1, 1, 1};
    values[ACTIVEPARAM_PATTERNSCALE].d = 1;
    values[ACTIVEPARAM_TERMINATORSCALE].d = 1;
    return values;
}

// The table is built on the first call, so it does not depend on the initialisation order of other
// files.
std::map<int, Value>& store()
{
    static std::map<int, Value> values = initialValues();
    return values;
}

/* the value of a number holding that kind, else null */
Value* slot(int param, Kind kind)
{
    // Absent numbers and numbers of another kind both come back as null, so callers report the two
    // cases with the same status.
    auto it = store().find(param);
    return it != store().end() && it->second.kind == kind ? &it->second : nullptr;
}

/* Reads or writes the member holding a kind; MDLERR_BADARG for a number of another kind. */
template <typename T>
StatusInt getAs(T& out, int param, Kind kind, T Value::*member)
{
    Value* v = slot(param, kind);
    if (!v)
        return MDLERR_BADARG;
    // Reached only after the kind matched, so on failure the caller's variable keeps what it held.
    // mdlParams_getActivePatternScale relies on this for its default.
    out = v->*member;
    return SUCCESS;
}

/* parameters a test made the host refuse, with the status it gives */
std::map<int, StatusInt>& refused()
{
    static std::map<int, StatusInt> statuses;
    return statuses;
}

// The refusal is looked up before the kind, so a refused number returns its chosen status whatever
// type is passed, and the stored value does not change. getAs does not consult the refusals, so
// reading still works.
template <typename T>
StatusInt setAs(const T& in, int param, Kind kind, T Value::*member)
{
    auto no = refused().find(param);
    if (no != refused().end())
        return no->second;
    Value* v = slot(param, kind);
    if (!v)
        return MDLERR_BADARG;
    v->*member = in;
    return SUCCESS;
}

// One pair of spacings and one pair of angles serve hatching, cross hatching and area patterns
// alike, so the last setter called wins.
struct Hatching
{
    double delta[2] = {0, 0};
    double angle[2] = {0, 0};
};

Hatching& hatching()
{
    static Hatching h;
    return h;
}

// Zero passes; negative values, NaN and infinities do not.
bool goodSpacing(double v) { return std::isfinite(v) && v >= 0; }

// With both false the second spacing is neither checked nor changed: after a cross hatch of 2 and
// 3, a hatch spacing of 5 leaves 5 and 3.
StatusInt setDeltas(double first, double second, bool both)
{
    // Both values are checked before either is stored, so a bad second spacing cannot leave half a
    // pair behind.
    if (!goodSpacing(first) || (both && !goodSpacing(second)))
        return MDLERR_BADARG;
    hatching().delta[0] = first;
    if (both)
        hatching().delta[1] = second;
    return SUCCESS;
}

// Works as setDeltas does, except that negative angles are accepted; only NaN and infinities are
// turned away.
StatusInt setAngles(double first, double second, bool both)
{
    if (!std::isfinite(first) || (both && !std::isfinite(second)))
        return MDLERR_BADARG;
    hatching().angle[0] = first;
    if (both)
        hatching().angle[1] = second;
    return SUCCESS;
}

} // namespace

StatusInt mdlParams_setActiveHatchSpacing(double spacing) { return setDeltas(spacing, 0, false); }
StatusInt mdlParams_setActiveCrossHatchSpacing(double first, double second) { return setDeltas(first, second, true); }
StatusInt mdlParams_setActivePatternSpacing(double row, double column) { return setDeltas(row, column, true); }
StatusInt mdlParams_setActiveHatchAngle(double radians) { return setAngles(radians, 0, false); }
StatusInt mdlParams_setActiveCrossHatchAngle(double first, double second) { return setAngles(first, second, true); }
StatusInt mdlParams_setActivePatternAngle(double radians) { return setAngles(radians, 0, false); }

// Unlike a spacing, a scale of zero is refused here. The value then goes through SetValue, so a
// test's refusal of ACTIVEPARAM_PATTERNSCALE applies to this call too.
StatusInt mdlParams_setActivePatternScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return MDLERR_BADARG;
    return ActiveParams::SetValue(scale, ACTIVEPARAM_PATTERNSCALE);
}

// Either pointer may be null when the caller wants only the other spacing.
void mdlParams_getActivePatternDeltas(double* first, double* second)
{
    if (first)
        *first = hatching().delta[0];
    if (second)
        *second = hatching().delta[1];
}

void mdlParams_getActivePatternAngles(double* first, double* second)
{
    if (first)
        *first = hatching().angle[0];
    if (second)
        *second = hatching().angle[1];
}

double mdlParams_getActivePatternScale()
{
    // The status of GetValue is ignored, so this 1 is the answer if the lookup fails.
    double scale = 1;
    ActiveParams::GetValue(scale, ACTIVEPARAM_PATTERNSCALE);
    return scale;
}

StatusInt ActiveParams::GetValue(WString& value, int param) { return getAs(value, param, Text, &Value::text); }
StatusInt ActiveParams::GetValue(double& value, int param) { return getAs(value, param, Double, &Value::d); }
StatusInt ActiveParams::GetValue(Int32& value, int param) { return getAs(value, param, Signed, &Value::i); }
StatusInt ActiveParams::GetValue(UInt32& value, int param)
{
    // The graphic group has no row in the table. It is read from the counter that
    // mdlParams_advanceGraphicGroup increments, so both routes see the same number.
    if (param == ACTIVEPARAM_GRAPHICGROUP)
    {
        value = dgn::activeGraphicGroup();
        return SUCCESS;
    }
    return getAs(value, param, Unsigned, &Value::u);
}
StatusInt ActiveParams::GetValue(DPoint3d& value, int param) { return getAs(value, param, Point, &Value::pt); }
StatusInt ActiveParams::GetValue(LineStyleParams& value, int param)
{
    return getAs(value, param, Style, &Value::style);
}

StatusInt ActiveParams::SetValue(const WString& value, int param) { return setAs(value, param, Text, &Value::text); }
StatusInt ActiveParams::SetValue(const MSWChar* value, int param)
{
    // Null is stored as empty text, so passing null clears a text parameter.
    return SetValue(WString(value ? value : L""), param);
}
StatusInt ActiveParams::SetValue(double value, int param) { return setAs(value, param, Double, &Value::d); }
// The argument type must match the table: an Int32 passed for ACTIVEPARAM_COLOR, which is
// Unsigned, gives MDLERR_BADARG, not a conversion.
StatusInt ActiveParams::SetValue(Int32 value, int param) { return setAs(value, param, Signed, &Value::i); }
StatusInt ActiveParams::SetValue(UInt32 value, int param)
{
    if (param == ACTIVEPARAM_GRAPHICGROUP)
    {
        dgn::activeGraphicGroup() = value;
        return SUCCESS;
    }
    return setAs(value, param, Unsigned, &Value::u);
}
StatusInt ActiveParams::SetValue(const DPoint3d& value, int param) { return setAs(value, param, Point, &Value::pt); }
StatusInt ActiveParams::SetValue(const LineStyleParams& value, int param)
{
    return setAs(value, param, Style, &Value::style);
}

namespace hostTesting {

bool setActiveParam(int param, const std::wstring& value)
{
    return ActiveParams::SetValue(WString(value), param) == SUCCESS;
}

// A later call for the same number replaces its status. The refusal lasts until resetActiveParams.
void refuseActiveParam(int param, StatusInt status)
{
    refused()[param] = status;
}

void resetActiveParams()
{
    // Assigning to the map keeps references from store() valid but destroys the old entries, so a
    // pointer obtained from slot() must not be held across a reset.
    store() = initialValues();
    refused().clear();
    hatching() = Hatching{};
    tcb->lockFlags = 0;
    tcb->extLockFlags = 0;
}

} // namespace hostTesting
