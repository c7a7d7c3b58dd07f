/* What the modules of the application and user-interface share inside the host. */
#pragma once
#include <functional>
#include <string>
#include "core/app.h"
#include "host/testing.h"
#include "mdlDialog.h"
#include "mdlResource.h"
#include "mdlSystem.h"

namespace hostUi {

/* The application whose code runs; switched around every call into an application. */
MdlDesc* current();
void     setCurrent(MdlDesc* app);
class AppScope
{
public:
    explicit AppScope(MdlDesc* app) : saved_(current()) { if (app) setCurrent(app); }
    ~AppScope() { setCurrent(saved_); }
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;
private:
    MdlDesc* saved_;
};
/* Every call the host makes into applications runs inside a dispatch; when the outermost
   one ends the queues run and closed dialogs are freed. */
class Dispatch
{
public:
    Dispatch();
    ~Dispatch();
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
};
bool insideDispatch();
/* Ends the active primitive or modify command and runs its cleanup (tools.cpp). */
void endTool();
/* Keeps what a command's dynamics draws while the cursor moves (tools.cpp). */
void recordDynamicsDrawing(const MSElementDescr* dscr, int drawMode);
/* The command handler running now, innermost first (commands.cpp): what a tool started
   from it runs again on mdlState_restartCurrentCommand. */
struct RunningCommand
{
    MdlDesc*     app = nullptr;
    CmdHandler   func = nullptr;
    std::wstring text;
};
const RunningCommand* runningCommand();
void runCommandAgain(const RunningCommand& command);

/* The loaded applications. */
const std::vector<MdlDesc*>& applications();
MdlDesc* findApplication(const std::wstring& taskId);
bool     sameText(const std::wstring& a, const std::wstring& b);   /* ignoring case */

/* keeps a filled rectangle with its colour (hostTesting::rectFills) */
void recordFill(MSWindow* window, const BSIRect* rect, int colour);
/* the pen of later lines, circles and outlines (windowDrawing.cpp); a frame drawn with it */
void setPenColour(MSWindow* window, int colourIndex);
void recordFrame(MSWindow* window, const BSIRect* rect);
void record(hostTesting::HostEvent::Kind kind, const std::wstring& text, const std::wstring& detail = std::wstring(),
            UInt64 number = 0, long value = 0);

/* A resource of an application's table; null when missing. */
const MdlResourceEntry* appResource(const MdlDesc* app, UInt32 type, Int32 id);
/* A C-expression record type of an application by name. */
const struct CExprRecordType* appRecordType(const MdlDesc* app, const char* name);

/* Each module forgets what an unloaded application left with it. */
void commandsForget(MdlDesc* app);
void timersForget(MdlDesc* app);
void dialogsForget(MdlDesc* app);
void cexprForget(MdlDesc* app);
void resourcesForget(MdlDesc* app);
void callbacksForget(MdlDesc* app);
void dropAndPopupForget(MdlDesc* app);
/* Runs queued key-ins and numbers; true when anything ran. */
bool runQueueOnce();
void freeClosedDialogs();
/* Unload callback of the application, as the callback registry holds it. */
bool callUnloadCallback(MdlDesc* app, int reason);

/* Host key-ins (those no application's table knows): later issues register the ones
   whose effect the product reads back. The handler gets the statement. A statement whose
   first word begins with '@' goes to the handler registered as "@". */
typedef std::function<void(const std::wstring& statement)> HostKeyinHandler;
void registerHostKeyin(const std::wstring& firstWord, HostKeyinHandler handler);
/* Queues a key-in at the end of the host's queue, as the host's own (not an application's). */
void queueHostKeyin(const std::wstring& keyin);

/* Access strings compiled once and evaluated many times. */
struct CompiledExpr;
CompiledExpr* compileExpr(const char* expression, StatusInt* status);
void          freeExpr(CompiledExpr* expr);
StatusInt     evalExpr(const CompiledExpr* expr, struct CExprResult* result);

/* Converting between a variable and text, for items and scripts. */
StatusInt readVariableText(std::wstring* text, const struct CExprResult& var);
StatusInt writeVariableText(const struct CExprResult& var, const std::wstring& text, bool* changed);

std::wstring formatDouble(double value);

} // namespace hostUi

namespace hostUi {
/* The rasteriser of window pixels (windowRaster.cpp): fills, elements, and forgetting a
   window that closes. */
void rasterFill(MSWindow* window, const BSIRect* rect, int colour);
void rasterElements(MSWindow* window, const BSIRect* rect, const MSElementDescr* dscr, const RotMatrix* rotation,
                    const DPoint3d* origin, const DPoint3d* extent, int colour);
void rasterForget(MSWindow* window);
} // namespace hostUi
