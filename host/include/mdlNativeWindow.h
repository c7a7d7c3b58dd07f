/* The host's native windows. */
#pragma once

/* The host's main window on the screen (0 the first); never null. */
void* mdlNativeWindow_getMainHandle(int screen);
