/* The host's macro language, reduced to the statements the product sends. */
#pragma once
#include "mdlTypes.h"

/* Runs one macro line: MKDIR "folder" or RmDir "folder" (a string literal, "" inside it a
   quote). 0 on success; MDLERR_BADARG for any other line, which is recorded and not run. */
StatusInt mdlVBA_executeLine(const MSWChar* line);

/* VBA projects by name. The stand-in has no VBA: each call is recorded
   (hostTesting::vbaProjectCalls), the reason goes to standard error and the call fails
   with MDLERR_NOTLOADED. project (may be null) is set null. */
StatusInt mdlVBA_loadProject(void** project, const MSWChar* projectName, const MSWChar* password);
StatusInt mdlVBA_unloadProject(const MSWChar* projectName);

/* ---- macro specifications (interim in batchcmdHostInterim.cpp) ---- */
/* Splits "[Project]Module.Macro Arguments" into its parts (each output may be null, 256
   characters); SUCCESS, or MDLERR_BADARG for a null or malformed specification. */
StatusInt mdlVBA_parseMacroSpecification(const MSWChar* specification, MSWChar* project, MSWChar* module,
                                         MSWChar* macro, MSWChar* arguments);
#if defined(QM_HOST_V8I)
/* The older hosts' BASIC macros: SUCCESS when name is a macro the host can find. */
StatusInt mdlBasic_getMacroInfo(const MSWChar* name, MSWChar* fullPath);
#endif
