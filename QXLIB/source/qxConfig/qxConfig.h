/* Configuration variables: reading (raw, expanded, typed), macro expansion, definition,
   and the active workspace names, over the host's configuration store.
   Sizes are length limits: the buffer holds one character more. Heap strings come from
   the host's heap and are freed with qxConfig_free. Status: 0, 32768 for a null required
   argument or an undefined variable, or the host's own status where it fails. */
#pragma once
#include <cstddef>
#include "qxTypes.h"

/* The variable is defined but its value (or the default standing in for it) is longer than
   the size given: the buffer holds its first size characters, which the caller must not
   take for the value where a path or a name is meant. Logged once a variable. */
#define QXCONFIG_VALUE_CUT 0x8001

/* ---- reading ---- */
/* A text holding a macro is expanded; any other text is a variable name whose value is
   read and expanded. Null when undefined or when the expansion fails. */
TChar* qxConfig_getExpandedCfgVar(const TChar* nameOrExpression);
TChar* qxSystem_getExpandedCfgVar(const TChar* name);          /* null for an empty name too */
/* The text's own macros expanded; a text without macros comes back as a copy. */
TChar* qxConfig_getSafeExpandedCfgVar(const TChar* text);

/* The expanded value, at most size characters; a null buffer only tests. 0, 32768, or
   QXCONFIG_VALUE_CUT for a longer value. */
int qxConfig_getString(const TChar* name, TChar* buffer, size_t size);
int qxConfig_getStringW(const WChar* name, WChar* buffer, size_t size);
int qxConfig_getStringA(const char* name, char* buffer, size_t size);
/* The same with surrounding blanks and tabs and every quote character removed; the value
   is cut (QXCONFIG_VALUE_CUT) only when what remains is longer than size. */
int qxConfig_getStringExt(const TChar* name, TChar* buffer, size_t size, const TChar* quotes);
/* The raw value appended to a growing string. */
int qxConfig_getStringDynamicP(TChar** growing, const TChar* name);
/* The raw value, expanded into the buffer. */
int qxConfig_getAndExpandN(TChar* buffer, const TChar* name, size_t size);
/* The raw value, at most size characters; the host's status. */
int qxConfig_getCfgVar(TChar* buffer, const TChar* name, size_t size);
int qxConfig_getEnv(TChar* buffer, const TChar* name, size_t size);
/* The process environment's value, or null; not to be freed. */
const TChar* qxConfig_getEnvP(const TChar* name);
bool qxConfig_exists(const TChar* name);

/* Typed reads of the expanded value; an undefined variable gives 32768 and leaves the
   target as it was (the double takes the default). A boolean is false only when its value
   starts with '0'. An integer in double quotes is read inside them; text reads 0. */
int qxConfig_getBoolean(const TChar* name, bool* value);
int qxConfig_getInteger(const TChar* name, int* value);
int qxConfig_getDoubleWithDefault(const TChar* name, double* value, double defaultValue);
/* A switch that opens something (a security relaxation): on only for "1", "true", "yes" or
   "on" in any case, surrounding blanks aside; off for any other value, the empty one
   included. Statuses as qxConfig_getBoolean. */
int qxConfig_getSwitch(const TChar* name, bool* value);

/* The level of the definition in effect, stored only on success; the host's status. */
int qxConfig_getCfgVarLevel(int* level, const TChar* name);
/* "Predefined", "System Environment", "System", ... "User", else "Unknown"; one static
   buffer that the next call overwrites. */
const TChar* qxConfig_getConfigLevelName(int level);

/* ---- expansion ---- */
/* "$(" with a later ")", or "${" with a later "}". */
bool   qxConfig_stringHasMacro(const TChar* text);
int    qxConfig_expand(TChar** expanded, const TChar* expression);
/* On failure the buffer becomes empty. */
int    qxConfig_expandN(TChar* buffer, const TChar* expression, size_t size);
int    qxConfig_expandNA(char* buffer, const char* expression, size_t size);
/* The host's expansion ("$(" macros only with the flag); when the host cannot expand the
   text, its "${" macros of defined variables (then, with the flag, its "$(" ones) are
   replaced by their values and the others left as they are. */
TChar* qxConfig_extExpandCfgVarNoFmt(const TChar* text, bool expandParentheses);
/* The path with its macros expanded into the buffer of size characters (it may be the
   path itself). 0; 32768 for a missing argument, a failed expansion or a result that does
   not fit (the buffer then empty). */
int    qxConfig_getSingleExpandedPath(TChar* buffer, size_t size, const TChar* path);

/* ---- definition and workspace ---- */
int qxConfig_defineCfgVar(const TChar* name, const TChar* value, int level);
int qxConfig_defineCfgVarW(const WChar* name, const WChar* value, int level);
int qxConfig_rewriteCfgVarFile(const TChar* file, const TChar* name, const TChar* value);
/* Puts "NAME=value" into the process environment. */
int qxConfig_setEnvDir(const TChar* name);
/* The active names (and, with fullPaths, root and name joined) into buffers of size
   characters each; any buffer but the first of the name functions may be null. 0; 32768
   when a name is missing or does not fit (that buffer then empty). */
int qxConfig_getWorkspaceName(TChar* buffer, size_t size);
int qxConfig_getWorkSetName(TChar* buffer, size_t size);
int qxConfig_getCurrentMSWorkspace(TChar* user, TChar* workset, TChar* userInterface, size_t size, bool fullPaths);
void qxConfig_free(TChar* text);

/* ---- values with defaults ---- */
/* The expanded value within size characters; else the default (defined as the variable at
   level when define is set, and then written into file when rewrite is set) with its
   macros expanded; else, with warn, a warning box naming the variable and 32768.
   QXCONFIG_VALUE_CUT when the value or the expanded default is longer than size (the
   default is still defined and written as asked). */
int qxConfig_getExpandedWithDefault(TChar* buffer, const TChar* name, const TChar* defaultValue, const TChar* file,
                                    int level, bool define, bool rewrite, bool warn, size_t size);
int qxConfig_getExpandedWithDefaultA(char* buffer, const char* name, const char* defaultValue, const char* file,
                                     int level, bool define, bool rewrite, bool warn, size_t size);
/* The same; then the folder of the value (its parent folder when isFile) must exist, or
   with create it is made. A cut value is neither looked for nor made. */
int qxConfig_getExpandedWithDefaultExt(TChar* buffer, const TChar* name, const TChar* defaultValue, const TChar* file,
                                       int level, bool define, bool rewrite, bool warn, size_t size,
                                       bool isFile, bool create);
/* The value as a ";"-list heap string; with findFiles each member is replaced by the paths
   of the files it matches. Null when there is no value. */
TChar* qxConfig_getExpandedCfgVarFileList(const TChar* nameOrExpression, bool findFiles);
#include "qxConfigFile.h"   /* configuration files and variable listings */
