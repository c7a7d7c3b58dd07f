/* The active tool: one primitive or modify command at a time, the locate settings of
   modify commands, and the element a data point located. */
#include "mdlElement.h"
#include "mdlLocate.h"
#include "mdlOutput.h"
#include "mdlResource.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "host/testingTool.h"
#include "ui.h"

namespace {

// Holds the one active tool and plays the user's part in driving it. Starting a primitive or
// modify command ends the previous tool, then stores the callbacks, the application and the
// command that started it. The locate settings live in the same object, so they go when the tool
// ends and have to be set after the start. A data point on a modify command first has to locate
// the element under the cursor; mdlLocate_getCurrElement then hands that element to the callback.
// Callbacks run in the scope of the application that started the tool.
struct ActiveTool
{
    hostTesting::ToolRecord record;
    MdlDesc*                app = nullptr;
    StateFunc_DataPoint     dataPoint = nullptr;
    StateFunc_Reset         reset = nullptr;
    LocateFunc_PreLocate    preLocate = nullptr;
    StateFunc_Dynamics      dynamics = nullptr;
    StateFunc_Other         cleanup = nullptr;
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

/* what the dynamics function drew during hostTesting::moveCursor; null outside it */
std::vector<hostTesting::DynamicsDrawing>*& dynamicsCapture()
{
    static std::vector<hostTesting::DynamicsDrawing>* capture = nullptr;
    return capture;
}

/* the cursor's last point in a view; view -1: in none */
struct CursorInView
{
    DPoint3d point{};
    int      view = -1;
};
CursorInView& cursorInView()
{
    static CursorInView c;
    return c;
}

void startActiveTool(hostTesting::ToolRecord::Kind kind, StateFunc_DataPoint dataPoint, StateFunc_Reset reset,
               int commandMessage, int promptMessage)
{
    // The previous tool's cleanup runs here, before the new callbacks are stored.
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
    // The command's name comes from the application's own message list. Without a list or a
    // matching number the tool still starts, but no name is recorded or shown.
    const MdlResourceEntry* entry = hostUi::appResource(t.app, RTYPE_MessageList, MESSAGELISTID_Commands);
    const MessageListRsc*   list = entry ? static_cast<const MessageListRsc*>(entry->data) : nullptr;
    for (int i = 0; list && i < list->count; ++i)
        if (list->entries[i].number == commandMessage && list->entries[i].text)
        {
            t.record.commandName = list->entries[i].text;
            mdlOutput_command(list->entries[i].text);
            break;
        }
}

/* Whether the cursor's element may be located by the active modify command. */
bool locateCursorElement(DPoint3d* point, int view)
{
    ActiveTool& t = activeTool();
    // File position 0 means that there is no element under the cursor.
    if (!t.cursorPos)
        return false;
    MSElement el;
    if (mdlElement_read(&el, t.cursorModel, t.cursorPos) != SUCCESS)
        return false;
    const auto& mask = t.record.searchMask;
    // An empty mask puts no limit on the element type.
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
    // The application's own check comes last, so it sees only elements that passed the type and
    // lock tests.
    if (t.preLocate)
    {
        hostUi::AppScope scope(t.app);
        if (t.preLocate(LOCATE_ACTION_Identify, &el, t.cursorModel, t.cursorPos, point, view) != LOCATE_ELEMENT_ACCEPT)
            return false;
    }
    // Set only after acceptance; a refused element leaves the previously located one in place.
    t.locatedPos = t.cursorPos;
    t.locatedModel = t.cursorModel;
    return true;
}

} // namespace

/* The cursor stays where the user left it. The ended command's cleanup runs once the tool
   is gone, so a cleanup that starts the default command finds nothing to end. */
void hostUi::endTool()
{
    // t refers to the object that is cleared below, so everything still needed is copied first.
    const ActiveTool&     t = activeTool();
    const UInt32          cursorPos = t.cursorPos;
    const DgnModelRefP    cursorModel = t.cursorModel;
    const StateFunc_Other cleanup = t.cleanup;
    MdlDesc* const        app = t.app;
    activeTool() = ActiveTool{};
    activeTool().cursorPos = cursorPos;
    activeTool().cursorModel = cursorModel;
    if (cleanup)
    {
        hostUi::Dispatch dispatch;
        hostUi::AppScope scope(app);
        cleanup();
    }
}

// Drawings are kept only while moveCursor has set the capture list; otherwise the call does
// nothing.
void hostUi::recordDynamicsDrawing(const MSElementDescr* dscr, int drawMode)
{
    if (!dynamicsCapture() || !dscr)
        return;
    // The element's bytes are copied, so the record does not depend on how long the descriptor
    // lives.
    const UInt8* bytes = reinterpret_cast<const UInt8*>(&dscr->el);
    dynamicsCapture()->push_back({drawMode, std::vector<UInt8>(bytes, bytes + mdlElement_size(&dscr->el))});
}

StatusInt mdlState_setFunction(int kind, void* function)
{
    ActiveTool& t = activeTool();
    // Functions belong to a running tool, so this must follow the start call. A null function
    // removes the one set before.
    if (t.record.kind == hostTesting::ToolRecord::None)
        return MDLERR_BADARG;
    switch (kind)
    {
    case STATE_COMPLEX_DYNAMICS:
        t.dynamics = reinterpret_cast<StateFunc_Dynamics>(function);
        t.record.hasDynamics = function != nullptr;
        return SUCCESS;
    case STATE_COMMAND_CLEANUP:
        t.cleanup = reinterpret_cast<StateFunc_Other>(function);
        t.record.hasCleanup = function != nullptr;
        return SUCCESS;
    default:
        return MDLERR_BADARG;
    }
}

void mdlState_startPrimitive(StateFunc_DataPoint dataPoint, StateFunc_Reset reset, int commandMessage,
                             int promptMessage)
{
    startActiveTool(hostTesting::ToolRecord::Primitive, dataPoint, reset, commandMessage, promptMessage);
}

// The data point function arrives as accept, and the order of the two callbacks is swapped for
// startActiveTool. The unnamed parameters have no effect here.
void mdlState_startModifyCommand(StateFunc_Reset reset, StateFunc_DataPoint accept, StateFunc_Other, StateFunc_Other,
                                 StateFunc_Other, int commandMessage, int promptMessage, bool, int)
{
    startActiveTool(hostTesting::ToolRecord::Modify, accept, reset, commandMessage, promptMessage);
}

void mdlState_restartCurrentCommand()
{
    const ActiveTool& t = activeTool();
    // A tool that was not started from a command has nothing to run again.
    if (t.record.kind == hostTesting::ToolRecord::None || !t.startedBy.func)
        return;
    const hostUi::RunningCommand again = t.startedBy;   /* the handler ends this tool */
    hostUi::runCommandAgain(again);
}

// Puts the locate settings back to their widest: no type mask, locked elements allowed and no
// pre-locate function. The located element is dropped as well.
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
    // Types of 0 or below are left out. If none remain, the mask is empty and accepts every type.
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

// Forgets the located element, so mdlLocate_getCurrElement fails until a data point locates one
// again. The settings and the cursor stay.
void mdlLocate_restart(bool)
{
    ActiveTool& t = activeTool();
    t.locatedPos = 0;
    t.locatedModel = nullptr;
    ++t.record.restarts;
}

// Either output may be null when the caller does not want it.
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
    // If the cursor's element is refused, the command does not see the data point and the caller
    // gets false.
    if (t.record.kind == ToolRecord::Modify && !locateCursorElement(&point, view))
        return false;
    hostUi::AppScope scope(t.app);
    t.dataPoint(&point, view);
    return true;
}

// The active selection set stands in for a located element, so the cursor, mask and pre-locate
// function are not consulted.
bool dataPointOnSelectionSet(DPoint3d point, int view)
{
    ActiveTool& t = activeTool();
    if (t.record.kind != ToolRecord::Modify || !t.dataPoint || !SelectionSetManager::GetManager().IsActive())
        return false;
    hostUi::Dispatch dispatch;
    hostUi::AppScope scope(t.app);
    t.dataPoint(&point, view);
    return true;
}

void setCursorInView(const DPoint3d* point, int view)
{
    cursorInView() = point ? CursorInView{*point, view} : CursorInView{};
}

std::vector<DynamicsDrawing> moveCursor(DPoint3d point, int view)
{
    std::vector<DynamicsDrawing> drawn;
    // The cursor's point is stored even when there is no tool or no dynamics function to call.
    cursorInView() = {point, view};
    ActiveTool& t = activeTool();
    if (t.record.kind == ToolRecord::None || !t.dynamics)
        return drawn;
    hostUi::Dispatch dispatch;
    hostUi::AppScope scope(t.app);
    // The list is local to this call, so the pointer must be null again before returning; a later
    // drawing would otherwise write to a dead object.
    dynamicsCapture() = &drawn;
    t.dynamics(&point, view, DRAW_MODE_TempDraw);
    dynamicsCapture() = nullptr;
    return drawn;
}

bool reset()
{
    ActiveTool& t = activeTool();
    if (t.record.kind == ToolRecord::None)
        return false;
    hostUi::Dispatch dispatch;
    // A tool without a reset function gives way to the default command, which still counts as
    // handled.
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

StatusInt mdlState_getCursorPoint(DPoint3d* point, int* view)
{
    if (!point || !view)
        return MDLERR_BADARG;
    const CursorInView& c = cursorInView();
    // The outputs are left untouched when the cursor is in no view.
    if (c.view < 0)
        return MDLERR_NOTFOUND;
    *point = c.point;
    *view = c.view;
    return SUCCESS;
}
