/* Unit systems and the named scales of the host's scale collection (a fixed table). */
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>
#include "mdlModelRef.h"
#include "mdlScale.h"

namespace {

// Matches a model's master unit label to a unit system, and narrows a fixed scale table to the
// systems a caller allows. A collection keeps pointers into this static table, not copies, so its
// entries stay valid for the whole run and keep the table's order. Factor lookups search only what
// the constructor let through.
const ScaleDefinition kScales[] = {
    {L"1:1", 1, UNITSYSTEM_Undefined},
    {L"1:2", 2, UNITSYSTEM_Undefined},
    {L"1:5", 5, UNITSYSTEM_Undefined},
    {L"1:10", 10, UNITSYSTEM_Undefined},
    {L"1:20", 20, UNITSYSTEM_Undefined},
    {L"1:50", 50, UNITSYSTEM_Undefined},
    {L"1:100", 100, UNITSYSTEM_Undefined},
    {L"1:200", 200, UNITSYSTEM_Undefined},
    {L"1:500", 500, UNITSYSTEM_Undefined},
    {L"1:1000", 1000, UNITSYSTEM_Undefined},
    {L"1/8\" = 1'-0\"", 96, UNITSYSTEM_English},
    {L"1/4\" = 1'-0\"", 48, UNITSYSTEM_English},
    {L"1\" = 10'", 120, UNITSYSTEM_English},
    {L"1\" = 20'", 240, UNITSYSTEM_English},
    {L"1\" = 50'", 600, UNITSYSTEM_English},
    {L"1:1250", 1250, UNITSYSTEM_Metric},
    {L"1:2500", 2500, UNITSYSTEM_Metric},
};

std::wstring lowered(const MSWChar* text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        c = wchar_t(std::towlower(c));
    return out;
}

} // namespace

int mdlModelRef_getMasterUnitSystem(DgnModelRefP model)
{
    ModelInfo info;
    if (!model || mdlModelRef_getModelInfo(&info, model) != SUCCESS)
        return UNITSYSTEM_Undefined;
    // Both label lists are in lower case, so the label is lowered first: "MM" becomes "mm" and
    // counts as metric.
    const std::wstring label = lowered(info.masterLabel);
    for (const wchar_t* metric : {L"m", L"mm", L"cm", L"km", L"um", L"meters", L"millimeters", L"centimeters",
                                  L"kilometers", L"micrometers", L"metres"})
        if (label == metric)
            return UNITSYSTEM_Metric;
    for (const wchar_t* english : {L"ft", L"in", L"yd", L"mi", L"'", L"\"", L"feet", L"foot", L"inches", L"inch",
                                   L"yards", L"miles"})
        if (label == english)
            return UNITSYSTEM_English;
    return UNITSYSTEM_Undefined;
}

ScaleCollection::ScaleCollection(const MSWChar* allowedSystems)
{
    for (const ScaleDefinition& scale : kScales)
    {
        const int system = scale.GetUnitSystem();
        // Scales without a unit system pass every filter. The others need their system's number as
        // a digit in the string, which works only for values 0 to 9; a null or empty string lets
        // the whole table in.
        if (system == UNITSYSTEM_Undefined || !allowedSystems || !allowedSystems[0] ||
            std::wcschr(allowedSystems, wchar_t(L'0' + system)))
            m_scales.push_back(&scale);
    }
}

const ScaleDefinition* ScaleCollection::FindByFactor(double factor) const
{
    // The tolerance is relative: a factor of 100 matches within 1e-7. A factor of 0 finds nothing,
    // as the table has no zero scale.
    for (const ScaleDefinition* scale : m_scales)
        if (std::fabs(scale->GetScale() - factor) <= 1e-9 * std::fabs(factor))
            return scale;
    return nullptr;
}

void mdlUtil_sortDoubles(double* values, int count, bool ascending)
{
    if (!values || count < 2)
        return;
    if (ascending)
        std::sort(values, values + count);
    else
        std::sort(values, values + count, [](double a, double b) { return a > b; });
}
