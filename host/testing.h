/* Test hooks of the stand-in host: scripted answers, recorders, a manual clock and the
   application loader. Only tests and the runner call these; product code never does. */
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "mdlTypes.h"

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

/* Message boxes: answers are taken from the queue, else the box's default. */
struct MessageBoxRecord
{
    int          id;
    std::wstring text;
    int          icon;
    int          answer;
    bool         scripted;
};
void pushAnswer(int action);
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

} // namespace hostTesting
