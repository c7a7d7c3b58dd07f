/* Loading applications: dlopen, then MdlMain with the application's path first. */
#include <dlfcn.h>
#include <memory>
#include <vector>
#include "app.h"
#include "host/testing.h"
#include "hostUtil.h"

namespace {

std::vector<std::unique_ptr<MdlDesc>>& applications()
{
    static std::vector<std::unique_ptr<MdlDesc>> apps;
    return apps;
}

} // namespace

namespace hostTesting {

LoadResult loadApplication(const std::string& path, const std::vector<std::wstring>& args)
{
    LoadResult result{MDLERR_NOTLOADED, 0, std::string(), nullptr};
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* why = dlerror();
        result.error = "cannot load application '" + path + "': " + (why ? why : "unknown error");
        return result;
    }
    auto main = reinterpret_cast<MdlMainFunc>(dlsym(handle, "MdlMain"));
    if (!main)
    {
        result.error = "application '" + path + "' has no MdlMain";
        dlclose(handle);
        return result;
    }
    auto app = std::make_unique<MdlDesc>();
    app->path = path;
    app->handle = handle;
    std::wstring wpath = hostUtil::fromUtf8(path);
    size_t slash = wpath.find_last_of(L"/\\");
    std::wstring file = slash == std::wstring::npos ? wpath : wpath.substr(slash + 1);
    size_t dot = file.find_last_of(L'.');
    app->taskId = dot == std::wstring::npos ? file : file.substr(0, dot);
    if (auto v = static_cast<const VersionNumber*>(dlsym(handle, "mdlAppVersion")))
        app->version = *v;
    result.app = app.get();
    applications().push_back(std::move(app));

    std::vector<const MSWChar*> argv;
    argv.push_back(wpath.c_str());
    for (const std::wstring& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    result.mainResult = main(static_cast<int>(argv.size() - 1), argv.data());
    result.status = SUCCESS;
    return result;
}

void unloadApplications()
{
    for (auto& app : applications())
        if (app->handle)
            dlclose(app->handle);
    applications().clear();
}

std::string toUtf8(const std::wstring& text)
{
    return hostUtil::toUtf8(text);
}

std::wstring fromUtf8(const std::string& text)
{
    return hostUtil::fromUtf8(text);
}

} // namespace hostTesting
