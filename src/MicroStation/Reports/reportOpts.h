/* Report options and custom checks. */
#pragma once
#include "qxTypes.h"

struct ListModel;
struct REPORT_CUSTOM_Command;

/* Parses the custom checks of commandsText (_QUILLMARSH_REPORT_CUSTOM_COMMANDS) into
   commands (at most maxCount; *outCount the number read) and, with a list model, adds a
   row per check. QX_ERROR for a missing text, array or counter. */
int reportOpts_insertCustomCommands(ListModel* listModel, const TChar* commandsText, REPORT_CUSTOM_Command* commands,
                                    Int32* outCount, int maxCount);

/* Clears and disables the design-file columns whose defining configuration variable is
   empty or undefined. */
void reportOpts_disableUndefinedColumns();
