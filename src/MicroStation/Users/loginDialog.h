/* The login state as every command that needs a login tests it. */
#pragma once

/* True while a native discipline is logged in or a database is connected. */
bool loginDialog_loggedIn();
