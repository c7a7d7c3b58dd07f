/* The ODBC installer as Windows offers it, over unixODBC's odbcinst: its administrator
   needs the window wrapped in the record that selects its user-interface plug-in (none
   named: the installer's own choice). */
#include <cstring>
#include <dlfcn.h>
#include <odbcinst.h>

namespace {

typedef BOOL (*ManageFunc)(HWND);
ManageFunc gManage = nullptr;

BOOL manageDataSources(HWND parent)
{
    if (!gManage)
        return 0;
    if (!parent)
        return gManage(nullptr);   /* the installer reports the missing window itself */
    ODBCINSTWND window;
    std::memset(&window, 0, sizeof window);
    window.hWnd = parent;
    return gManage(reinterpret_cast<HWND>(&window));
}

} // namespace

typedef void (*Proc)();

Proc hostWin_installerProc(void* library, const char* name)
{
    if (std::strcmp(name, "SQLManageDataSources") != 0)
        return nullptr;
    ManageFunc real = reinterpret_cast<ManageFunc>(::dlsym(library, name));
    if (!real)
        return nullptr;
    gManage = real;
    return reinterpret_cast<Proc>(&manageDataSources);
}
