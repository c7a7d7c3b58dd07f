/* Test hooks for the active tool (primitive or modify command) and what it locates. Only
   tests and the runner call these. */
#pragma once
#include <string>
#include <vector>
#include "DgnPlatform.h"

namespace hostTesting {

/* The active command as the application started it. */
struct ToolRecord
{
    enum Kind { None, Primitive, Modify } kind = None;
    int              commandMessage = 0;
    std::wstring     commandName;           /* its text in the application's command list, or empty */
    int              promptMessage = 0;
    std::vector<int> searchMask;            /* empty: every type may be located */
    bool             allowLocked = true;
    bool             hasPreLocate = false;
    int              restarts = 0;          /* mdlLocate_restart calls since the command started */
    bool             hasDynamics = false;   /* mdlState_setFunction gave it these */
    bool             hasCleanup = false;
};
ToolRecord tool();

/* The element under the cursor (filePos 0: none); the model null is the active model. */
void setCursor(UInt32 filePos, DgnModelRefP model = nullptr);
/* A data point: a primitive gets it at once; a modify command locates the cursor's element
   (readable, of a type in the search mask, unlocked unless locked ones are allowed, and
   accepted by the pre-locate filter) and only then calls its accept function. True when a
   command function ran. */
bool dataPoint(DPoint3d point = {}, int view = 0);
/* A data point while the selection set holds elements: a modify command's accept function
   runs without locating (it works on the selection set). False when no modify command is
   active or the set is empty. */
bool dataPointOnSelectionSet(DPoint3d point = {}, int view = 0);
/* A reset: the command's reset function, or the default command without one. False when
   no command is active. */
bool reset();

/* One element a command's dynamics drew: the drawing mode and the outermost element's
   record as it was drawn. */
struct DynamicsDrawing
{
    int                drawMode;
    std::vector<UInt8> record;
};
/* The cursor moves to the point in the view: the active command's dynamics function runs
   with DRAW_MODE_TempDraw. What it drew, in order; empty when no command with dynamics is
   active. */
std::vector<DynamicsDrawing> moveCursor(DPoint3d point, int view = 0);
/* The cursor enters the view at the point (moveCursor does this as well), or leaves every
   view (null). */
void setCursorInView(const DPoint3d* point, int view = 0);

} // namespace hostTesting
