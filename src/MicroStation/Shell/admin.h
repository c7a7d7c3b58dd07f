/* Administration: the gates that the administration, standard and other management
   key-ins pass before they act. */
#pragma once
#include "qxTypes.h"

/* The login gate: true when a user is logged in or the login dialog logs one in. */
bool admin_loginGate();
/* The right gate: true when the logged-in user holds the right; else the missing
   privilege is reported by its name ("Administrator", "Configure", ...) and false. */
bool admin_rightGate(UInt32 right, const TChar* name);
