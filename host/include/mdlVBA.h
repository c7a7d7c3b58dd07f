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

/* Splits a macro text "[Project]Module.Macro Arguments" (project, module and
   arguments optional; names are letters, digits and '_', not starting with a digit).
   Each output (may be null) holds 256 characters and gets its part, empty when absent.
   SUCCESS, or MDLERR_BADARG for a null or malformed macro text or a part too long. */
StatusInt mdlVBA_parseMacroSpecification(const MSWChar* macroText, MSWChar* project, MSWChar* module,
                                         MSWChar* macro, MSWChar* arguments);
