/* The session's active parameters by number. */
#pragma once
#include "mdlTypes.h"

#define ACTIVEPARAM_CELLNAME 15   /* the active cell's name */
#define ACTIVEPARAM_CELLLIB  66   /* the attached cell library's file */

/* session locks by number (520: annotation scale), off until set */
bool mdlParams_getLock(int lock);
void mdlParams_setLock(int lock, bool on);

/* the active graphic group; advancing gives the next unused number */
UInt32 mdlParams_getActiveGraphicGroup();
void   mdlParams_advanceGraphicGroup();

class ActiveParams
{
public:
    /* A text parameter: SUCCESS and its value (empty while unset); MDLERR_BADARG for a
       number that is no text parameter. */
    static StatusInt GetValue(WString& value, int param);
};
