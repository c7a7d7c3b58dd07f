#include "qxWindow.h"

#define QX_WINDOW_CLOSE_MODE 2

int qxWindow_close(MSWindow* window)
{
    return mdlWindow_close(window, QX_WINDOW_CLOSE_MODE);
}
