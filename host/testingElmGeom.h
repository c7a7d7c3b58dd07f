/* Test hooks for element geometry: recorded element drawing and multi-line records. Only
   tests and the runner call these. */
#pragma once
#include <string>
#include <vector>
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlMline.h"
#include "mdlView.h"

namespace hostTesting {

/* one mdlElmdscr_display: the drawing mode, the elements drawn (the descriptor and its
   components), the first one's id and the model */
struct ElementDisplay
{
    int          drawMode;
    UInt32       elements;
    ElementId    id;
    DgnModelRefP model;
};
const std::vector<ElementDisplay>& elementDisplays();

/* one mdlElmdscr_displayToWindow, with everything it was given: each element's record (the
   descriptor first, then its components in order) and the strings of its texts */
struct WindowDrawing
{
    Int32     dialogId;
    BSIRect   rect;
    ViewFlags flags;
    RotMatrix rotation;
    DPoint3d  origin, extent;
    bool      threeD;
    int       colour;
    UInt32    elements;
    std::vector<std::vector<UInt8>> records;
    std::vector<std::wstring>       texts;
};
const std::vector<WindowDrawing>& windowDrawings();
/* forgets both records */
void clearElementDrawings();

/* A multi-line record (mdlMline.h's layout) of the lines, the three caps (origin, end,
   middle) and the vertices, ranged around its path widened by its farthest line, on the
   default level. MDLERR_BADARG for a null argument, no line or more than 16, fewer than two
   vertices; MDLERR_ELEMENTTOOLARGE when it does not fit. */
StatusInt makeMline(MSElement* out, const MlineProfile* lines, int lineCount, const MlineSymbology caps[3],
                    const DPoint3d* points, int count, bool closed, bool threeD);

} // namespace hostTesting
