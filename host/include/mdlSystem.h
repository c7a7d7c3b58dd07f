/* Configuration variables, macro expansion, ticks, message pumping, abort and versions. */
#pragma once
#include "mdlTypes.h"

/* Configuration levels, lowest first; a definition at a higher level wins. */
enum ConfigurationVariableLevel
{
    CFGVAR_LEVEL_Predefined   = -2,
    CFGVAR_LEVEL_SysEnv       = -1,   /* the process environment */
    CFGVAR_LEVEL_System       = 0,
    CFGVAR_LEVEL_Application  = 1,
    CFGVAR_LEVEL_Organization = 2,
    CFGVAR_LEVEL_WorkSpace    = 3,
    CFGVAR_LEVEL_WorkSet      = 4,
    CFGVAR_LEVEL_Role         = 5,
    CFGVAR_LEVEL_User         = 6,
};

/* The raw (unexpanded) value of the highest definition; MDLERR_NOSUCHVARIABLE when undefined. */
StatusInt mdlSystem_getCfgVar(WString* value, const MSWChar* name);
/* Defines the variable at a level; MDLERR_CFGVARLOCKED when it is locked. */
StatusInt mdlSystem_defineCfgVar(const MSWChar* name, const MSWChar* value, int level);
/* Removes every definition of the variable; MDLERR_CFGVARLOCKED when it is locked. */
StatusInt mdlSystem_deleteCfgVar(const MSWChar* name);
/* The level of the definition in effect. */
StatusInt mdlSystem_getCfgVarLevel(int* level, const MSWChar* name);
/* True when the variable is locked ("%lock" in a processed file), defined or not; false for
   no name. */
bool      mdlSystem_isCfgVarLocked(const MSWChar* name);
/* Rewrites the definition line of name in a configuration file (appends one when missing). */
StatusInt mdlSystem_rewriteCfgVarFile(const MSWChar* file, const MSWChar* name, const MSWChar* value);
/* Processes a configuration file at a level: "NAME = value" defines, "NAME > value" appends
   and "NAME < value" prepends with ';' between, "NAME : value" defines only an undefined
   name; '#' starts a comment; "%include file", "%undef NAME", "%lock NAME" and
   "%ifdef"/"%ifndef"/"%else"/"%endif" as the host knows them. Values are stored raw. Lines
   before a fault stay processed. MDLERR_NOSUCHFILE when missing, MDLERR_ACCESSVIOLATION when
   unreadable, MDLERR_BADARG for a line it cannot read, MDLERR_CFGVARLOCKED for a locked name. */
StatusInt mdlSystem_processCfgVarFile(const MSWChar* file, int level);
/* Expands "${X}" always and "$(X)" when flag is non-zero; an undefined variable expands to
   nothing and a macro without its closer is copied as written. MDLERR_BADMACRO for a
   definition that refers to itself. */
StatusInt msMacro_expandMacroExpression(WString* expanded, const MSWChar* expression, int flag);

/* Ticks are sixtieths of a second since the host started. */
UInt32 mdlSystem_getTicks();
void   mdlSystem_pauseTicks(UInt32 ticks);
void   mdlSystem_pumpMessages();
bool   mdlSystem_extendedAbortRequested();
void   mdlSystem_extendedAbortEnable(bool enable);

StatusInt mdlSystem_getMdlAppVersionNumber(MdlDescP app, VersionNumber* version);
void      mdlVersion_getVersionNumbers(VersionNumber* version);

/* ---- Applications ---------------------------------------------------------------- */

/* The loaded application with this task id (case-insensitive), or null. */
MdlDescP       mdlSystem_findMdlDesc(const MSWChar* taskId);
/* The application the host is running code of (loading, a command, a hook, a callback). */
MdlDescP       mdlSystem_getCurrMdlDesc();
/* The task id of an application (null: the current one); null when none. */
const MSWChar* mdlSystem_getMdlTaskID(MdlDescP app);
/* Sets the version the host reports for the application (null: the current one). */
StatusInt      mdlSystem_setMdlAppVersionNumber(MdlDescP app, const VersionNumber* version);
/* The error number of the last host call that failed without returning a status (a call
   that returns an object or null); calls that succeed leave it as it was. */
extern int mdlErrno;
/* Ends the host process with the status; with unloadApps the applications are unloaded first. */
void           mdlSystem_exit(int exitStatus, int unloadApps);

/* Host command number that unloads the application of the task it is queued to. */
#define CMD_MDL_UNLOAD 0x7902000000000000ULL

/* ---- Command numbers -------------------------------------------------------------- */

/* A command handler receives the rest of the key-in after the command's words. */
typedef void (*CmdHandler)(const MSWChar* unparsed);
struct MdlCommandNumber
{
    CmdHandler cmdFunc;
    UInt64     cmdNumber;
};
/* Registers pairs of handler and command number for the current application; the table
   ends with a pair of zeros. MDLERR_BADARG for a null table or a number registered twice. */
StatusInt mdlSystem_registerCommandNumbers(const MdlCommandNumber* table);

/* ---- Timers ----------------------------------------------------------------------- */

/* A timer function receives its argument and its timer handle. */
typedef void (*MdlTimerFunc)(void* arg, int timerHandle);
/* Calls func after interval ticks, once or (repeat) every interval ticks until cancelled.
   The handle (above 0) is written to timerHandle. MDLERR_BADARG for no function or an
   interval below 1. */
StatusInt mdlSystem_setTimerFunction(int* timerHandle, int interval, MdlTimerFunc func, void* arg, bool repeat);
/* MDLERR_NOTFOUND when no such timer is running. */
StatusInt mdlSystem_cancelTimer(int timerHandle);

/* ---- Capabilities ----------------------------------------------------------------- */

/* Numbered features an administrator may switch off (530: creating levels). Every
   capability is on unless a test switched it off. */
#define CAPABILITY_LEVEL_CREATE 530
bool mdlSystem_capabilityIsEnabled(int capability);

/* The work mode the session runs in: the native format (0) or DWG (1), where features the
   other format cannot store are switched off. Native unless a test set another. */
#define WORKMODE_NATIVE 0
#define WORKMODE_DWG    1
int  mdlSystem_getWorkMode();

/* ---- Batch processing ------------------------------------------------------------- */

/* While a batch process runs the host shows no prompts and no command messages: the
   state is the terminal control block's TCB_FLAGS_NOPROMPT and TCB_FLAGS_NOMESSAGE. */
#define BATCHPROCESSING_None       0
#define BATCHPROCESSING_Processing 1
/* Processing sets both flags, None clears them (processName may be null). MDLERR_BADARG
   for another state. */
StatusInt mdlSystem_setBatchProcessingState(int state, const MSWChar* processName);
/* Processing while both flags are set, else None. */
int       mdlSystem_getBatchProcessingState();
