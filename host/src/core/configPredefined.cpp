/* Predefined variables. MSDIR is the host's own folder (where its library lies), holding
   "config/mslocal.cfg" as an installation does; it ends with a separator so that
   "$(MSDIR)config/..." joins. */
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <dlfcn.h>
#include "configPredefined.h"
#include "hostUtil.h"

namespace {

std::wstring hostFolder()
{
    static const std::wstring folder = [] {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&hostConfig::predefinedValue), &info) || !info.dli_fname)
            return std::wstring();
        char resolved[PATH_MAX];
        std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
        size_t slash = path.rfind('/');
        return hostUtil::fromUtf8(slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1));
    }();
    return folder;
}

} // namespace

namespace hostConfig {

bool predefinedValue(const MSWChar* name, std::wstring* value)
{
    if (!name || std::wcscmp(name, L"MSDIR") != 0)
        return false;
    std::wstring folder = hostFolder();
    if (folder.empty())
        return false;
    if (value)
        *value = folder;
    return true;
}

void addPredefinedNames(std::set<std::wstring>& names)
{
    if (predefinedValue(L"MSDIR", nullptr))
        names.insert(L"MSDIR");
}

} // namespace hostConfig
