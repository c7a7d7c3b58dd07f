/* A crash report for the support mailbox, for other applications and macros of the host. */
#pragma once
#include <string>
#include "qxTypes.h"

/* Lists the QUILLMARSH_* and _QUILLMARSH_* variables into a temporary file (leaving out
   those whose names hold a password, key, token, secret or credential part, and the
   user and password of URLs), shows the report body in box -120 and mails it with the
   listing attached to the support mailbox. The reason may be null. A failed mail is not
   reported: the body was shown for sending by hand. The listing is deleted afterwards. */
void tools_generateCrashReportEmail(const WChar* reason);

/* Whether a variable of that name is left out of the report: one of its '_'-separated
   parts is PASSWORD, PASSWD, PWD, PASS, SECRET, TOKEN, KEY, APIKEY, CREDENTIAL or
   CREDENTIALS in any case. */
bool toolsCrash_isSecretName(const MSWChar* name);
/* The value with the user and password of every scheme://user:password@host removed. */
std::wstring toolsCrash_withoutUrlCredentials(const MSWChar* value);
