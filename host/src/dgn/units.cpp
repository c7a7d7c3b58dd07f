/* Distances in the active model's working units. */
#include <cmath>
#include <cwchar>
#include <cwctype>
#include "mdlTcb.h"
#include "dgn/dgnInternal.h"
#include "mdlCnv.h"
#include "mdlModelRef.h"

using namespace dgn;

namespace {

// Converts between uors and the active model's master and sub units, and reads and writes
// distances as text with up to three parts split by colons. The conversions and both text
// directions take their factors from activeUnits at each call, so results follow the active model.
// Text output also takes its form and decimals from the model's precision.
struct Units
{
    double uorPerSub = 1, subPerMaster = 1;
    int    precision = 104;
};

Units activeUnits()
{
    Units u;
    if (DgnModel* m = modelOf(nullptr))
        u.uorPerSub = m->uorPerSub, u.subPerMaster = m->subPerMaster, u.precision = m->linearPrecision;
    // The factors are used as divisors, so zero or negative ones become 1.
    if (u.uorPerSub <= 0)
        u.uorPerSub = 1;
    if (u.subPerMaster <= 0)
        u.subPerMaster = 1;
    return u;
}

/* one part of a working-unit text: a number without sign, or nothing */
bool readPart(const wchar_t*& p, double* value)
{
    *value = 0;
    // An empty part counts as 0 and leaves p in place, so ":5" means 5 sub units; the caller sees
    // from the unmoved p that nothing was read.
    if (*p == L':' || *p == 0 || std::iswspace(wint_t(*p)))
        return true;
    // wcstod would accept a sign itself; refusing it here makes "1:-2" an error.
    if (*p == L'+' || *p == L'-')
        return false;
    wchar_t* end;
    *value = std::wcstod(p, &end);
    if (end == p)
        return false;
    p = end;
    return true;
}

double roundTo(double v, int decimals)
{
    double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

} // namespace

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long mdlCnv_roundDoubleToLong(double value) { return std::lround(value); }

double mdlCnv_uorsToMasterUnits(double uors)
{
    Units u = activeUnits();
    return uors / (u.uorPerSub * u.subPerMaster);
}

double mdlCnv_uorsToSubUnits(double uors) { return uors / activeUnits().uorPerSub; }

double mdlCnv_masterUnitsToUors(double masterUnits)
{
    Units u = activeUnits();
    return masterUnits * u.uorPerSub * u.subPerMaster;
}

double mdlCnv_subUnitsToUors(double subUnits) { return subUnits * activeUnits().uorPerSub; }

StatusInt mdlString_toUors(double* uors, const MSWChar* text)
{
    if (!uors || !text)
        return MDLERR_BADARG;
    const wchar_t* p = text;
    while (std::iswspace(wint_t(*p)))
        ++p;
    double sign = 1;
    // The sign covers the whole distance: with 1000 subs per master, "-1:500" is -1.5 master
    // units.
    if (*p == L'-' || *p == L'+')
        sign = *p++ == L'-' ? -1 : 1;
    double parts[3] = {0, 0, 0};
    int n = 0;
    bool any = false;
    for (;;)
    {
        const wchar_t* before = p;
        if (!readPart(p, &parts[n]))
            return ERROR;
        any = any || p != before;
        if (*p != L':')
            break;
        // A third colon would start a fourth part, for which parts has no room.
        if (++n == 3)
            return ERROR;
        ++p;
    }
    while (std::iswspace(wint_t(*p)))
        ++p;
    // Refuses leftover characters, and also text without any number, such as "" or ":". With 1000
    // subs per master and 10 uors per sub, "1:2:3" gives (1 * 1000 + 2) * 10 + 3 = 10023.
    if (*p || !any)
        return ERROR;
    Units u = activeUnits();
    *uors = sign * ((parts[0] * u.subPerMaster + parts[1]) * u.uorPerSub + parts[2]);
    return SUCCESS;
}

// The caller's buffer must hold 200 characters; z is left out when the tcb has two dimensions.
StatusInt mdlString_fromPoint(MSWChar* out, const DPoint3d* point)
{
    if (!out || !point)
        return MDLERR_BADARG;
    MSWChar x[64], y[64], z[64];
    mdlString_fromUors(x, point->x);
    mdlString_fromUors(y, point->y);
    if (tcb->ndices == 2)
        std::swprintf(out, 200, L"  %ls,%ls", x, y);
    else
    {
        mdlString_fromUors(z, point->z);
        std::swprintf(out, 200, L"  %ls,%ls,%ls", x, y, z);
    }
    return SUCCESS;
}

StatusInt mdlString_fromUors(MSWChar* out, double uors)
{
    if (!out)
        return MDLERR_BADARG;
    Units u = activeUnits();
    // The hundreds choose the number of parts and the rest the decimals: 203 means master:sub with
    // 3 decimals. Values outside the handled range fall back to 104.
    int form = u.precision / 100, decimals = u.precision % 100;
    if (form < 1 || form > 3 || decimals > 8)
        form = 1, decimals = 4;
    const wchar_t* sign = uors < 0 && roundTo(std::fabs(uors), decimals) != 0 ? L"-" : L"";
    double a = std::fabs(uors);
    if (form == 1)
    {
        std::swprintf(out, 64, L"%ls%.*f", sign, decimals, roundTo(a / (u.uorPerSub * u.subPerMaster), decimals));
        return SUCCESS;
    }
    if (form == 2)
    {
        /* rounded in the last part first, so 0.9999 m never reads 0:1000 */
        double sub = roundTo(a / u.uorPerSub, decimals);
        // The tiny addition keeps a quotient just below a whole number from being floored one too
        // low; fmax then hides the slightly negative remainder this can leave.
        double master = std::floor(sub / u.subPerMaster + 1e-12);
        std::swprintf(out, 64, L"%ls%.0f:%.*f", sign, master, decimals, std::fmax(0.0, sub - master * u.subPerMaster));
        return SUCCESS;
    }
    // Rounds in uors, then peels off masters and subs: with the factors 1000 and 10, 10023 leaves
    // 23 after 1 master and 3 after 2 subs, giving 1:2:3 at no decimals.
    double pos = roundTo(a, decimals);
    double master = std::floor(pos / (u.uorPerSub * u.subPerMaster) + 1e-12);
    double rest = std::fmax(0.0, pos - master * u.uorPerSub * u.subPerMaster);
    double sub = std::floor(rest / u.uorPerSub + 1e-12);
    std::swprintf(out, 64, L"%ls%.0f:%.0f:%.*f", sign, master, sub, decimals, std::fmax(0.0, rest - sub * u.uorPerSub));
    return SUCCESS;
}
