/* Handing a file to the user's mail program, addressed to the support mailbox. */
#pragma once
#include "winBase.h"

/* The support mailbox every message goes to. */
#define OVMAPI_SUPPORT_NAME    "Quillmarsh Support"
#define OVMAPI_SUPPORT_ADDRESS "SMTP:support@quillmarsh.example"

/* Opens the mail program's send dialog on a new message to the support mailbox with the
   subject, the text as its body and the file attached (path and subject of any length).
   0 when the message was sent or the user cancelled; -1 for an empty path,
   a missing mail system, a failed log-on or any other failure. */
int ovMAPI_sendFileToMailRecipient(HWND parent, const char* path, const char* subject, const char* text);
