/* Predefined variables. MSDIR is the host's own folder (where its library lies), holding
   "config/mslocal.cfg" as an installation does; it ends with a separator so that
   "$(MSDIR)config/..." joins. */
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <dlfcn.h>
#include "configPredefined.h"
#include "hostUtil.h"
#include "../win/winInternal.h"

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

/* The workspace folders an installation names, below the stand-in's configuration
   folder; tests define their own over them. */
struct WorkspaceName
{
    const wchar_t* name;
    const char*    tail;
};
const WorkspaceName kWorkspaceNames[] = {
    {L"_USTN_APPL", "/workspace/appl/"},
    {L"_USTN_SITE", "/workspace/standards/"},
    {L"_USTN_PROJECTDATA", "/workspace/projects/untitled/"},
};

} // namespace

namespace hostConfig {

bool predefinedValue(const MSWChar* name, std::wstring* value)
{
    if (!name)
        return false;
    for (const WorkspaceName& entry : kWorkspaceNames)
        if (std::wcscmp(name, entry.name) == 0)
        {
            if (value)
                *value = hostUtil::fromUtf8(hostWin::configFolder() + entry.tail);
            return true;
        }
    if (std::wcscmp(name, L"MSDIR") != 0)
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
    for (const WorkspaceName& entry : kWorkspaceNames)
        names.insert(entry.name);
}

} // namespace hostConfig
