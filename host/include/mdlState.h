/* The host's command state: the default command, primitive and modify commands. */
#pragma once
#include "mdlTypes.h"

struct DPoint3d;

/* Ends the active command and starts the host's default command ("choose element").
   The stand-in records it as the host key-in "choose element" and ends the active tool. */
void mdlState_startDefaultCommand();
/* Runs again the command whose handler started the active primitive or modify command,
   with the same key-in text, so that it starts afresh. Nothing when no command is active
   or it was not started from a command handler. */
void mdlState_restartCurrentCommand();

/* A command's functions: a data point (design coordinates and view), a reset, and the
   dynamics, show and clean functions a modify command is given, which the stand-in keeps
   but never calls. */
typedef void (*StateFunc_DataPoint)(DPoint3d* point, int view);
typedef void (*StateFunc_Reset)(void);
typedef void (*StateFunc_Other)(void);
/* The cursor moved to the point in the view: draw what follows it (drawMode 3,
   DRAW_MODE_TempDraw). */
typedef void (*StateFunc_Dynamics)(DPoint3d* point, int view, int drawMode);

/* The application's message list (an RTYPE_MessageList resource of this id) that names its
   commands: starting a primitive or modify command shows the text of its command message
   from there in the command field; a number the list lacks shows nothing. */
#define MESSAGELISTID_Commands 1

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

/* Further functions of the active primitive or modify command (null removes one):
   STATE_COMPLEX_DYNAMICS (a StateFunc_Dynamics) runs each time the cursor moves;
   STATE_COMMAND_CLEANUP (a StateFunc_Other) runs once when another command (a primitive,
   a modify command or the default command) ends this one, after it has ended. MDLERR_BADARG
   for another kind or without an active command. */
#define STATE_COMPLEX_DYNAMICS 1
#define STATE_COMMAND_CLEANUP  2
StatusInt mdlState_setFunction(int kind, void* function);

/* Where the cursor last was in a view: the point (design coordinates) and the view.
   MDLERR_NOTFOUND while the cursor is in no view; MDLERR_BADARG for a missing output. */
StatusInt mdlState_getCursorPoint(DPoint3d* point, int* view);
