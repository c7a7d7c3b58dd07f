/* The active tool: one primitive or modify command at a time, the locate settings of
   modify commands, and the element a data point located. */
#include "mdlElement.h"
#include "mdlLocate.h"
#include "mdlState.h"
#include "host/testingTool.h"
#include "ui.h"

namespace {

struct ActiveTool
{
    hostTesting::ToolRecord record;
    MdlDesc*                app = nullptr;
    StateFunc_DataPoint     dataPoint = nullptr;
    StateFunc_Reset         reset = nullptr;
    LocateFunc_PreLocate    preLocate = nullptr;
    UInt32                  cursorPos = 0;
    DgnModelRefP            cursorModel = nullptr;
    UInt32                  locatedPos = 0;
    DgnModelRefP            locatedModel = nullptr;
    hostUi::RunningCommand  startedBy;   /* func null: not started from a command */
};

ActiveTool& activeTool()
{
    static ActiveTool t;
    return t;
}

void startActiveTool(hostTesting::ToolRecord::Kind kind, StateFunc_DataPoint dataPoint, StateFunc_Reset reset,
               int commandMessage, int promptMessage)
{
    hostUi::endTool();
    ActiveTool& t = activeTool();
    t.record.kind = kind;
    t.record.commandMessage = commandMessage;
    t.record.promptMessage = promptMessage;
    t.app = hostUi::current();
    t.dataPoint = dataPoint;
    t.reset = reset;
    if (const hostUi::RunningCommand* running = hostUi::runningCommand())
        t.startedBy = *running;
}

/* Whether the cursor's element may be located by the active modify command. */
bool locateCursorElement(DPoint3d* point, int view)
{
    ActiveTool& t = activeTool();
    if (!t.cursorPos)
        return false;
    MSElement el;
    if (mdlElement_read(&el, t.cursorModel, t.cursorPos) != SUCCESS)
        return false;
    const auto& mask = t.record.searchMask;
    if (!mask.empty())
    {
        bool inMask = false;
        for (int type : mask)
            inMask = inMask || type == mdlElement_getType(&el);
        if (!inMask)
            return false;
    }
    int locked = 0;
    mdlElement_getProperties(nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr, &el);
    if (locked && !t.record.allowLocked)
        return false;
    if (t.preLocate)
    {
        hostUi::AppScope scope(t.app);
        if (t.preLocate(LOCATE_ACTION_Identify, &el, t.cursorModel, t.cursorPos, point, view) != LOCATE_ELEMENT_ACCEPT)
            return false;
    }
    t.locatedPos = t.cursorPos;
    t.locatedModel = t.cursorModel;
    return true;
}

} // namespace

/* The cursor stays where the user left it. */
void hostUi::endTool()
{
    const ActiveTool&  t = activeTool();
    const UInt32       cursorPos = t.cursorPos;
    const DgnModelRefP cursorModel = t.cursorModel;
    activeTool() = ActiveTool{};
    activeTool().cursorPos = cursorPos;
    activeTool().cursorModel = cursorModel;
}

void mdlState_startPrimitive(StateFunc_DataPoint dataPoint, StateFunc_Reset reset, int commandMessage,
                             int promptMessage)
{
    startActiveTool(hostTesting::ToolRecord::Primitive, dataPoint, reset, commandMessage, promptMessage);
}

void mdlState_startModifyCommand(StateFunc_Reset reset, StateFunc_DataPoint accept, StateFunc_Other, StateFunc_Other,
                                 StateFunc_Other, int commandMessage, int promptMessage, bool, int)
{
    startActiveTool(hostTesting::ToolRecord::Modify, accept, reset, commandMessage, promptMessage);
}

void mdlState_restartCurrentCommand()
{
    const ActiveTool& t = activeTool();
    if (t.record.kind == hostTesting::ToolRecord::None || !t.startedBy.func)
        return;
    const hostUi::RunningCommand again = t.startedBy;   /* the handler ends this tool */
    hostUi::runCommandAgain(again);
}

void mdlLocate_init(void)
{
    ActiveTool& t = activeTool();
    t.record.searchMask.clear();
    t.record.allowLocked = true;
    t.record.hasPreLocate = false;
    t.preLocate = nullptr;
    t.locatedPos = 0;
    t.locatedModel = nullptr;
}

StatusInt mdlLocate_setElemSearchMask(int numTypes, const int* types)
{
    if (numTypes < 0 || (numTypes > 0 && !types))
        return MDLERR_BADARG;
    auto& mask = activeTool().record.searchMask;
    mask.clear();
    for (int i = 0; i < numTypes; ++i)
        if (types[i] > 0)
            mask.push_back(types[i]);
    return SUCCESS;
}

void mdlLocate_noElemNoLocked(void)
{
    activeTool().record.allowLocked = false;
}

void mdlLocate_noElemAllowLocked(void)
{
    activeTool().record.allowLocked = true;
}

StatusInt mdlLocate_setFunction(int kind, void* function)
{
    if (kind != LOCATE_PRELOCATE)
        return MDLERR_BADARG;
    activeTool().preLocate = reinterpret_cast<LocateFunc_PreLocate>(function);
    activeTool().record.hasPreLocate = function != nullptr;
    return SUCCESS;
}

void mdlLocate_restart(bool)
{
    ActiveTool& t = activeTool();
    t.locatedPos = 0;
    t.locatedModel = nullptr;
    ++t.record.restarts;
}

StatusInt mdlLocate_getCurrElement(UInt32* filePos, DgnModelRefP* model)
{
    const ActiveTool& t = activeTool();
    if (!t.locatedPos)
        return MDLERR_NOTFOUND;
    if (filePos)
        *filePos = t.locatedPos;
    if (model)
        *model = t.locatedModel;
    return SUCCESS;
}

namespace hostTesting {

ToolRecord tool()
{
    return activeTool().record;
}

void setCursor(UInt32 filePos, DgnModelRefP model)
{
    activeTool().cursorPos = filePos;
    activeTool().cursorModel = model;
}

bool dataPoint(DPoint3d point, int view)
{
    ActiveTool& t = activeTool();
    if (t.record.kind == ToolRecord::None || !t.dataPoint)
        return false;
    hostUi::Dispatch dispatch;
    if (t.record.kind == ToolRecord::Modify && !locateCursorElement(&point, view))
        return false;
    hostUi::AppScope scope(t.app);
    t.dataPoint(&point, view);
    return true;
}

bool reset()
{
    ActiveTool& t = activeTool();
    if (t.record.kind == ToolRecord::None)
        return false;
    hostUi::Dispatch dispatch;
    if (!t.reset)
    {
        mdlState_startDefaultCommand();
        return true;
    }
    hostUi::AppScope scope(t.app);
    t.reset();
    return true;
}

} // namespace hostTesting
