/* The host's native main window: headless, one object stands for it. */
#include "mdlNativeWindow.h"

namespace {
struct MainWindow
{
    int unused;
} gMainWindow;
}

void* mdlNativeWindow_getMainHandle(int /*screen*/)
{
    return &gMainWindow;
}

StatusInt mdlNativeWindow_initialize(const MSWChar* applicationName)
{
    return applicationName && *applicationName ? SUCCESS : MDLERR_BADARG;
}
