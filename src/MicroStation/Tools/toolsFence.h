/* The host's fence as the tools see it: the four fence modes over the host's fence locks,
   and the fence outline as a clip vector. */
#pragma once
#include "DgnPlatform.h"
#include "mdlFence.h"

#define TOOLSFENCE_MODE_INSIDE       0
#define TOOLSFENCE_MODE_OVERLAP      1
#define TOOLSFENCE_MODE_VOID         2   /* outside the fence */
#define TOOLSFENCE_MODE_VOID_OVERLAP 3

/* The mode the host's overlap and void locks give; 0 while the clip lock is on. */
int tools_getActiveFenceMode();
/* Writes the overlap and void locks for the mode (any other than 0, 1 and 2 is 3); the clip
   lock stays as it is. Always 0. */
int tools_setActiveFenceMode(int mode);

/* The fence outline as a new clip (its outside switch from the void lock); null without a
   fence or when the host cannot give it. */
ClipVectorPtr tools_getFenceClip();
/* tools_getFenceClip after setting the mode. */
ClipVectorPtr toolsFence_getClipByMode(int mode);
