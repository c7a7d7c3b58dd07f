/* Active parameters of the session, kept across design files as the host keeps them. */
#include <map>
#include "host/testingDgn.h"
#include "mdlParams.h"

namespace {

std::map<int, WString>& textParams()
{
    static std::map<int, WString> values{{ACTIVEPARAM_CELLNAME, WString()}, {ACTIVEPARAM_CELLLIB, WString()}};
    return values;
}

} // namespace

StatusInt ActiveParams::GetValue(WString& value, int param)
{
    auto it = textParams().find(param);
    if (it == textParams().end())
        return MDLERR_BADARG;
    value = it->second;
    return SUCCESS;
}

namespace hostTesting {

bool setActiveParam(int param, const std::wstring& value)
{
    auto it = textParams().find(param);
    if (it == textParams().end())
        return false;
    it->second = value;
    return true;
}

} // namespace hostTesting
