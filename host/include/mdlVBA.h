/* The host's macro language, reduced to the statements the product sends. */
#pragma once
#include "mdlTypes.h"

/* Runs one macro line: MKDIR "folder" or RmDir "folder" (a string literal, "" inside it a
   quote). 0 on success; MDLERR_BADARG for any other line, which is recorded and not run. */
StatusInt mdlVBA_executeLine(const MSWChar* line);
