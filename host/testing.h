/* Test hooks of the stand-in host: scripted answers, recorders, a manual clock and the
   application loader. Only tests and the runner call these; product code never does. */
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "mdlTypes.h"

struct MdlResourceTable;
struct MSDialog;

namespace hostTesting {

/* Configuration variables. */
StatusInt defineCfgVar(const MSWChar* name, const MSWChar* value, int level, bool locked = false);
void      lockCfgVar(const MSWChar* name, bool locked = true);
void      resetCfgVars();   /* forgets every definition made in this process; the environment stays */

/* Clock and abort flag. */
void   setTicks(UInt32 ticks);   /* switches to a manual clock that only pauseTicks and setTicks move */
void   useRealClock();
void   raiseAbort(bool raised = true);
UInt32 pumpCount();
/* Called after every pause of the manual clock with the new tick count: what the rest of
   the world does meanwhile (another program making a file). Null removes it. */
void   setPauseObserver(std::function<void(UInt32 ticks)> observer);
/* Called at every message pump with the pumps counted so far: what the user does while
   the host looks at its messages (the abort key). Null removes it. */
void   setPumpObserver(std::function<void(UInt32 pumps)> observer);

/* Message boxes: answers are taken from the queue, else the box's default. */
struct MessageBoxRecord
{
    int          id;
    std::wstring text;
    int          icon;
    int          answer;
    bool         scripted;
    std::wstring title = {};   /* titled boxes: */
    int          choice = -1;  /* the radio choice after the box */
    bool         toggle = false;
};
void pushAnswer(int action);
/* Titled boxes: the next radio choice and toggle state; without one the preset stays. */
void pushChoiceAnswer(int choice);
void pushToggleAnswer(bool on);
void clearAnswers();
size_t pendingAnswers();
/* One answer a line (OK, Cancel, Yes, No or the action number); '#' starts a comment.
   Returns the number read, or -1 with a message when the file cannot be read or a line is bad. */
int  loadAnswersFile(const char* path, std::string* error);
int  defaultAnswer(int dialogId);
const std::vector<MessageBoxRecord>& messageBoxes();
void clearMessageBoxes();
void setMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer);

/* Key-ins sent by the application, in order. */
struct KeyinRecord
{
    enum Kind { Queued, Synchronized, Resume } kind;
    std::wstring keyin;
    int          literal;
    int          position;
    std::wstring taskId;
    int          source = 0;   /* the input source named (mdlInput_send...From), else FROM_APPLICATION */
};
const std::vector<KeyinRecord>& keyins();
void clearKeyins();

/* Applications. Loads the shared library at path, calls its MdlMain with the path as the
   first argument and args after it, and keeps it loaded. */
struct LoadResult
{
    StatusInt   status;       /* 0, or MDLERR_NOTLOADED when the library or MdlMain is missing */
    int         mainResult;   /* what MdlMain returned */
    std::string error;
    MdlDescP    app;
};
LoadResult loadApplication(const std::string& path, const std::vector<std::wstring>& args);
void       unloadApplications();

/* UTF-8 <-> wide, for tests and the runner. */
std::string  toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

/* ==== Applications, commands and the user interface ================================= */

/* Makes an application known without loading a library (tests that link the product
   directly): it becomes the current application; its resources are the table given. */
MdlDescP attachApplication(const std::wstring& taskId, const MdlResourceTable* resources);
/* Failures of the host that a test asks for; each holds until it is taken back.
   The current application's own resources cannot be opened read-write (MDLERR_ACCESSVIOLATION)
   and/or read-only (MDLERR_NOSUCHFILE); */
void     failOwnResourceOpen(bool readWrite, bool readOnly);
/* new symbol sets are refused with this error number in mdlErrno (0: made again); */
void     failSymbolSets(int errorNumber);
/* dialog hook publications return this status (SUCCESS: published again). */
void     failHookPublish(StatusInt status);
/* Runs main as the host runs an application's MdlMain, for tests that link the product:
   app is current, and what main queues runs once it has returned. main's result. */
int      runAsLoad(MdlDescP app, const std::function<int()>& main);
/* Makes app current (null: none). */
void     setCurrentApplication(MdlDescP app);
/* Unloads one application as the host does: its unload callback, then its commands,
   hooks, callbacks, symbol sets, timers and dialogs go. */
void     unloadApplication(MdlDescP app, int reason);

/* Runs the queued key-ins and command numbers, first in first out, until both queues are
   empty. The host does this itself after a command, hook or load it started returns. */
void     runQueue();
size_t   pendingQueue();
/* Runs a key-in as if typed. */
void     typeKeyin(const std::wstring& keyin);
/* Process exit: without a handler, mdlSystem_exit ends the process. */
void     setExitHandler(std::function<void(int status)> handler);

/* Everything the host showed or was asked to do, in order. */
struct HostEvent
{
    enum Kind
    {
        MessageBox,         /* number: dialog id, value: answer, text */
        Prompt, Command, Status, Error, Message,   /* text of a message field */
        MessageCentre,      /* number: priority, value: alert flag, text: brief, detail */
        KeyinSent,          /* text, value: 1 synchronized */
        KeyinRun,           /* text, number: command number, detail: task */
        KeyinHost,          /* a host key-in: recorded, interpreted only where later issues add it */
        KeyinUnknown,       /* text, detail: "ambiguous" or "unknown" */
        CommandQueued,      /* number, text, detail: task */
        CommandRun,         /* number, text, detail: task */
        DialogOpened, DialogClosed,   /* number: dialog id, value: last action */
        CompletionBar,      /* value: percent (-1 opened, -2 closed), text */
        FileChooser,        /* text: title, detail: answer */
        Drawing,            /* text: what, number: dialog id, value: item id */
        TimerFired,         /* number: handle */
        Unloaded,           /* text: task */
        Exit,               /* value: status */
        UserMessage,        /* number: dialog id, value: message type, text: the status bar's text (-10603) */
        AreaOrganized,      /* the application area was reorganised */
        ItemText,           /* a script's "print": number: dialog id, value: item id, detail: item type, text */
        PopupMenu,          /* number: dialog id, value: menu id */
    } kind;
    std::wstring text;
    std::wstring detail;
    UInt64       number = 0;
    long         value = 0;
};
const std::vector<HostEvent>& events();
void clearEvents();
void setEventObserver(std::function<void(const HostEvent&)> observer);
/* One line of text for an event, as the runner prints it. */
std::string describe(const HostEvent& event);

/* Moves the manual clock forward, firing every timer that falls due on the way at its
   own tick, in order. */
void advanceClock(UInt32 ticks);
size_t runningTimers();

/* Dialogs, as a user would drive them. Items are named by type and id. All return false
   (with a reason in *error when given) when the dialog or item is missing. */
bool setItemValue(Int32 dialogId, UInt32 itemType, Int32 itemId, const std::wstring& value, std::string* error = nullptr);
bool getItemValue(std::wstring* value, Int32 dialogId, UInt32 itemType, Int32 itemId);
bool pressButton(Int32 dialogId, Int32 itemId, std::string* error = nullptr);
/* Selects one row (-1: none) of a list box or combo box; a double click presses as the host does. */
bool selectRow(Int32 dialogId, UInt32 itemType, Int32 itemId, int row, bool doubleClick = false, std::string* error = nullptr);
bool chooseMenuItem(Int32 menuId, Int32 searchId, std::string* error = nullptr);
/* mdlDialog_textPDMItemIns refuses every insertion after this many more (-1: none refused). */
void failMenuItemInserts(int afterInserts);
/* The user drags the window to a size in pixels: WINDOWMOVING (a hook may hand back an
   adjusted size), then the size is set and RESIZE sent, both with the corner value. */
bool moveWindow(Int32 dialogId, int width, int height, int corners = 0, std::string* error = nullptr);
/* The user drags a sash (a generic item) to a new top in dialog units and releases it:
   BUTTON with the top before and after (u.sash). */
bool dragSash(Int32 dialogId, Int32 itemId, int newTop, std::string* error = nullptr);
/* The user turns the mouse wheel over the dialog: MOUSEWHEEL with the delta (-120 a notch
   towards the user) and the scroll increment. */
bool turnMouseWheel(Int32 dialogId, int wheelDelta, int scrollIncrement = 1, std::string* error = nullptr);
/* Closes the dialog with an action (3 OK, 4 Cancel). */
bool closeDialog(Int32 dialogId, int action, std::string* error = nullptr);

/* Modal dialogs: what a modal run does while it is open. Without a scripted step the
   dialog closes with its hooks' last action, else with Cancel. */
void pushModalStep(Int32 dialogId, std::function<void(MSDialog* db)> step);
/* File and folder choosers: the next answers; an empty path cancels. Without one a
   chooser cancels. */
void pushFileAnswer(const std::wstring& path);
/* File-list choosers: the next chosen paths; an empty list cancels. */
void pushFileListAnswer(const std::vector<std::wstring>& paths);
/* The parameters the last file chooser was opened with. */
struct FileChooserRecord
{
    int          flags = 0;
    std::wstring defaultFile, defaultFilter, defaultDir, title;
    Int32        dialogId = 0;
    std::wstring filterName = {};   /* file-list choosers */
};
const FileChooserRecord& lastFileChooser();
/* Window states a user makes: docking (WINDOW_DOCKSTATE_*) and screen sizes in pixels
   (every screen is 1920 x 1080 until set). */
void setDockState(MSDialog* db, int state);
void setScreenSize(int screen, int width, int height);
void clearScript();

/* Access strings, for tests: the value as text, and set from text. */
StatusInt readAccessString(std::wstring* value, const char* expression);
StatusInt writeAccessString(const char* expression, const std::wstring& value);

/* The scripting format of tests and the runner (host/README.md, "Scripts"). Steps run
   in order: "open", "set", "press", "select", "choose", "close", "answer", "file",
   "modal", "keyin", "clock", "expect", "assign", "print", "repeat", "say", "logged".
   Returns false with "file:line: reason".
   The runner runs the leading answers (Preamble) before it loads the add-in and the
   rest after it. */
enum class ScriptPhase { All, Preamble, Rest };
bool runScript(const std::string& path, std::string* error, ScriptPhase phase = ScriptPhase::All);
bool runScriptText(const std::string& text, const std::string& name, std::string* error, ScriptPhase phase = ScriptPhase::All);
/* The message-log lines a script's "logged" steps expect (each step the head of a line). */
bool isExpectedLogLine(const std::string& line);
void clearExpectedLogLines();

/* ==== Injected faults (host/README.md, "Faults") ======================================
   The stand-in's calls that write are counted while armed: creating or opening a file
   for writing, a transfer of a written stream to its file (a full buffer, a flush, the
   close), a rename or move, a removal of a file or folder, a folder made, and an ODBC
   statement that changes data (run, prepared run, commit). The nth call of the kinds
   asked for fails as the platform fails it (errno and GetLastError), or ends the process
   at once with kFaultExitStatus, before it acts. Arming again starts counting afresh, so
   a test runs a job once with nth 0 to count its calls, then once for each call.
   DiskFilled: the disk stays full from the nth call on, so that call and every later
   create, write, flush or folder of the kinds fail (renames and removals go ahead). */
enum class Fault { DiskFull, AccessDenied, Sharing, Exit, DiskFilled };
enum FaultKinds : unsigned
{
    FaultCreate = 1, FaultWrite = 2, FaultFlush = 4, FaultRename = 8, FaultRemove = 16, FaultFolder = 32,
    FaultStatement = 64,
    FaultFiles = 63, FaultAll = 127
};
constexpr int kFaultExitStatus = 86;
void armFaults(unsigned long nth, Fault fault = Fault::DiskFull, unsigned kinds = FaultAll);
void disarmFaults();
/* Calls counted since armed; the call that failed ("rename <from> -> <to>"), empty while
   none has; every call counted, in order ("<kind> <file or statement>"). */
unsigned long                   faultCalls();
const std::string&              faultedCall();
const std::vector<std::string>& faultLog();
/* Runs job in a forked child whose nth call of the kinds ends it, as a power cut would,
   and waits for it: kFaultExitStatus when the call was reached, else job's result (its
   low 8 bits); -1 when the child could not be made or did not exit. */
int runUntilFault(const std::function<int()>& job, unsigned long nth, unsigned kinds = FaultAll);

} // namespace hostTesting
