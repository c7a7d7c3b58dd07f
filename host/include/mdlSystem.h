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
/* Rewrites the definition line of name in a configuration file (appends one when missing). */
StatusInt mdlSystem_rewriteCfgVarFile(const MSWChar* file, const MSWChar* name, const MSWChar* value);
/* Expands "${X}" always and "$(X)" when flag is non-zero; an undefined variable expands to
   nothing. MDLERR_BADMACRO for a macro without its closer or a definition that refers to itself. */
StatusInt msMacro_expandMacroExpression(WString* expanded, const MSWChar* expression, int flag);

/* Ticks are sixtieths of a second since the host started. */
UInt32 mdlSystem_getTicks();
void   mdlSystem_pauseTicks(UInt32 ticks);
void   mdlSystem_pumpMessages();
bool   mdlSystem_extendedAbortRequested();
void   mdlSystem_extendedAbortEnable(bool enable);

StatusInt mdlSystem_getMdlAppVersionNumber(MdlDescP app, VersionNumber* version);
void      mdlVersion_getVersionNumbers(VersionNumber* version);
