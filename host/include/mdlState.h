/* The host's command state: the default command, primitive and modify commands. */
#pragma once
#include "mdlTypes.h"

struct DPoint3d;

/* Ends the active command and starts the host's default command ("choose element").
   The stand-in records it as the host key-in "choose element" and ends the active tool. */
void mdlState_startDefaultCommand();
/* Starts the active command again from its first step; recorded as the host key-in
   "restart current command" (the stand-in's tools keep their own state). */
void mdlState_restartCurrentCommand();

/* A command's functions: a data point (design coordinates and view), a reset, and the
   dynamics, show and clean functions the stand-in keeps but never calls. */
typedef void (*StateFunc_DataPoint)(DPoint3d* point, int view);
typedef void (*StateFunc_Reset)(void);
typedef void (*StateFunc_Other)(void);

/* A primitive command: every data point goes to dataPoint, a reset to reset (null: the
   default command starts). The message numbers belong to the application's message list. */
void mdlState_startPrimitive(StateFunc_DataPoint dataPoint, StateFunc_Reset reset, int commandMessage,
                             int promptMessage);
/* A modify command: a data point first locates an element under the cursor (mdlLocate_*)
   and only a located element reaches accept; a reset goes to reset (null: the default
   command starts). */
void mdlState_startModifyCommand(StateFunc_Reset reset, StateFunc_DataPoint accept, StateFunc_Other dynamics,
                                 StateFunc_Other show, StateFunc_Other clean, int commandMessage,
                                 int promptMessage, bool modifyOriginal, int numPoints);
