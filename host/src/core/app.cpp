/* Loading and unloading applications: dlopen, the exported version and resource table,
   then MdlMain with the application's path first. The current application is the one
   whose code the host is running. */
#include <cstdlib>
#include <cwctype>
#include <dlfcn.h>
#include <memory>
#include <vector>
#include "app.h"
#include "host/testing.h"
#include "hostUtil.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "ui/ui.h"

namespace {

// Keeps the list of applications and which of them is current, and takes each from loading to
// unloading. Loading opens the library, finds its entry point, registers a descriptor and runs
// MdlMain with that descriptor as the current one; lookups by task ID or resource then search what
// was registered. Unloading runs the application's callback first, then drops what the host holds
// for it, and closes the library last. All of this shares one state object, in which an
// application's loaded flag and its place in the loaded list must change together.
struct Apps
{
    std::vector<std::unique_ptr<MdlDesc>> all;      /* unloaded ones stay so pointers held by callers remain valid */
    std::vector<MdlDesc*>                 loaded;
    MdlDesc*                              current = nullptr;
    std::function<void(int)>              exitHandler;
};

// A function-local static is built on first use, so code running during static initialization can
// call this too.
Apps& apps()
{
    static Apps a;
    return a;
}

MdlDesc* addApplication(std::unique_ptr<MdlDesc> app)
{
    // The raw pointer is taken before the move, which leaves app null; it stays valid because the
    // descriptor itself does not move when the vector grows.
    MdlDesc* p = app.get();
    apps().all.push_back(std::move(app));
    apps().loaded.push_back(p);
    return p;
}

} // namespace

namespace hostUi {

MdlDesc* current() { return apps().current; }
void setCurrent(MdlDesc* app) { apps().current = app; }
const std::vector<MdlDesc*>& applications() { return apps().loaded; }

bool sameText(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

// Ignores case, and the earliest loaded match wins when two share a task ID. An unloaded
// application is no longer found, though its descriptor still exists.
MdlDesc* findApplication(const std::wstring& taskId)
{
    for (MdlDesc* app : apps().loaded)
        if (sameText(app->taskId, taskId))
            return app;
    return nullptr;
}

const MdlResourceEntry* appResource(const MdlDesc* app, UInt32 type, Int32 id)
{
    if (!app || !app->resources)
        return nullptr;
    for (int i = 0; i < app->resources->count; ++i)
        if (app->resources->entries[i].type == type && app->resources->entries[i].id == id)
            return &app->resources->entries[i];
    return nullptr;
}

} // namespace hostUi

MdlDescP mdlSystem_findMdlDesc(const MSWChar* taskId)
{
    return taskId ? hostUi::findApplication(taskId) : nullptr;
}

MdlDescP mdlSystem_getCurrMdlDesc()
{
    return hostUi::current();
}

const MSWChar* mdlSystem_getMdlTaskID(MdlDescP app)
{
    if (!app)
        app = hostUi::current();
    return app ? app->taskId.c_str() : nullptr;
}

StatusInt mdlSystem_setMdlAppVersionNumber(MdlDescP app, const VersionNumber* version)
{
    if (!app)
        app = hostUi::current();
    if (!app || !version)
        return MDLERR_BADARG;
    app->version = *version;
    return SUCCESS;
}

namespace {
void unloadOne(MdlDesc* app, int reason, bool closeLibrary);
}

void mdlSystem_exit(int exitStatus, int unloadApps)
{
    hostUi::record(hostTesting::HostEvent::Exit, L"", L"", 0, exitStatus);
    /* the caller's code is still running: libraries stay mapped until the process ends */
    if (unloadApps)
        while (!apps().loaded.empty())
            unloadOne(apps().loaded.back(), 0, false);
    if (apps().exitHandler)
        apps().exitHandler(exitStatus);
    else
        std::exit(exitStatus);
}

namespace hostTesting {

LoadResult loadApplication(const std::string& path, const std::vector<std::wstring>& args)
{
    // Starts as a failure, so the early returns below need only fill in the error text.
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
    // The task ID is the file name without its folder and last extension: "/opt/x/tool.v2.so"
    // gives "tool.v2".
    size_t slash = wpath.find_last_of(L"/\\");
    std::wstring file = slash == std::wstring::npos ? wpath : wpath.substr(slash + 1);
    size_t dot = file.find_last_of(L'.');
    app->taskId = dot == std::wstring::npos ? file : file.substr(0, dot);
    if (auto v = static_cast<const VersionNumber*>(dlsym(handle, "mdlAppVersion")))
        app->version = *v;
    app->resources = static_cast<const MdlResourceTable*>(dlsym(handle, MDL_RESOURCE_TABLE_SYMBOL));
    MdlDesc* loaded = addApplication(std::move(app));
    result.app = loaded;

    // These pointers borrow from wpath and args, so they hold only while this call runs.
    std::vector<const MSWChar*> argv;
    argv.push_back(wpath.c_str());
    for (const std::wstring& a : args)
        argv.push_back(a.c_str());
    // The closing null is not counted: two args give an array of four and an argument count of 3.
    argv.push_back(nullptr);
    {
        /* what MdlMain queues runs once it has returned */
        hostUi::Dispatch dispatch;
        // Declared after dispatch, so it is destroyed before it.
        hostUi::AppScope scope(loaded);
        result.mainResult = main(static_cast<int>(argv.size() - 1), argv.data());
    }
    // Success means MdlMain was reached and returned. A non-zero mainResult leaves the application
    // loaded, and the caller has to look at it.
    result.status = SUCCESS;
    return result;
}

// Registers an application without opening a library or running an MdlMain, and leaves it current
// on return. The resource table is not copied, so it must outlive its use here.
MdlDescP attachApplication(const std::wstring& taskId, const MdlResourceTable* resources)
{
    auto app = std::make_unique<MdlDesc>();
    app->taskId = taskId;
    app->resources = resources;
    MdlDesc* p = addApplication(std::move(app));
    hostUi::setCurrent(p);
    return p;
}

int runAsLoad(MdlDescP app, const std::function<int()>& main)
{
    hostUi::Dispatch dispatch;
    hostUi::AppScope scope(app);
    return main();
}

void setCurrentApplication(MdlDescP app)
{
    hostUi::setCurrent(app);
}

void unloadApplication(MdlDescP app, int reason)
{
    unloadOne(app, reason, true);
}

void unloadApplications()
{
    while (!apps().loaded.empty())
        unloadApplication(apps().loaded.back(), 0);
    hostUi::freeClosedDialogs();
}

void setExitHandler(std::function<void(int status)> handler)
{
    apps().exitHandler = std::move(handler);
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

namespace {

void unloadOne(MdlDesc* app, int reason, bool closeLibrary)
{
    using hostTesting::HostEvent;
    // Makes a null or a repeated unload harmless: no second callback or event.
    if (!app || !app->loaded)
        return;
    {
        // The callback runs while the application is still listed and its resources and hooks are
        // in place; the scope ends before they are taken down.
        hostUi::AppScope scope(app);
        hostUi::callUnloadCallback(app, reason);
    }
    app->loaded = false;
    auto& loaded = apps().loaded;
    std::erase(loaded, app);
    hostUi::dialogsForget(app);
    hostUi::timersForget(app);
    hostUi::commandsForget(app);
    hostUi::cexprForget(app);
    hostUi::resourcesForget(app);
    hostUi::callbacksForget(app);
    hostUi::dropAndPopupForget(app);
    app->hooks.clear();
    // Otherwise later calls that default to the current application would reach an unloaded one.
    if (apps().current == app)
        apps().current = nullptr;
    hostUi::record(HostEvent::Unloaded, app->taskId, L"", 0, reason);
    // Comes last, since code and static data of the library are unmapped once its final reference
    // is closed. On the exit path closeLibrary is false and the handle is kept.
    if (app->handle && closeLibrary)
    {
        dlclose(app->handle);
        app->handle = nullptr;
    }
}

} // namespace
