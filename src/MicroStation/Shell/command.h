/* The shell's own key-ins and the programs they start. */
#pragma once
#include "qxTypes.h"

#define COMMAND_NUMBER_RunProgram 0x0306000000000000ULL

/* Starts the program that the configuration variable names: when the file exists, the
   product's folder variables go into the process environment and the run-program key-in
   is queued with the quoted path; 0. Otherwise QX_ERROR, with report after telling which
   of the variable or its file is missing. nameFlag is accepted and has no effect. */
int command_runFileFromConfig(const TChar* variable, bool report, bool nameFlag);
