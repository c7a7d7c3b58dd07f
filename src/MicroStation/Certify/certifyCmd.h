/* The commands that drive certification: the Report dialog's certify command, signing the
   active drawing after the user's password is confirmed, and the quick check of the newest
   valid watermark that instant invalidation runs after edits. */
#pragma once
#include "mdlResource.h"
#include "qxTypes.h"

/* Commands the certify command queues. */
#define CERTIFYCMD_CMD_ReportGenerate 0x0316010000000000ULL
#define CERTIFYCMD_CMD_ScanArea       0x03180F0000000000ULL

/* The password dialog of signing (dialog 57, SIGNDIALOG_ID of loginDialog.h): the user's
   login (read only), the password (never echoed) and the reason that becomes the watermark's
   text; its dialog hook takes the reason on OK. */
#define SIGNDIALOG_ITEM_User     36211
#define SIGNDIALOG_ITEM_Password 36251
#define SIGNDIALOG_HOOK_Dialog   0xa0e5

/* Verifies the newest valid watermark of the active model with its own stored options
   (designFile: the active file's display name) under the log section "Check File Modified";
   the valid watermarks are read again afterwards. Nothing without a valid watermark or a
   design file. Always QX_ERROR (no caller reads it). */
int certify_checkFileModified(const WChar* designFile);

/* The certify command of the Report dialog: needs the Certify rights (0x80 and 0x800); asks
   to continue and warns about the settings certification overrides (silent or non-graphical:
   asks nothing), then turns certification on and queues the report start (with "SILENT"
   when silent). A warning cancelled queues the scan-area command instead. 0 when the report
   start was queued; QX_ERROR without the rights or when cancelled. */
int certify_cmd(bool silent);
/* Gives back the scan switches certify_cmd overrode (the element kinds, the selection set
   and the watermark report), as they were before it; nothing when it overrode none. The
   report run's end calls it. */
void certify_restoreScanSettings();

/* Signs the active drawing: logs in first when nobody is (the login's failure is returned),
   needs the Sign Drawing rights (0x10000 and 0x20000), the profile's signature marker and
   cells and the logged-in user's password (asked again until right or cancelled); then
   places digital-signature watermarks with the reason as their text. The placing run's
   status; QX_ERROR when a check failed or the password was cancelled. */
int certify_signDrawing();

/* The dialog hook of the password dialog. */
struct DialogMessage;
void certifyCmd_signDialogHook(DialogMessage* message);

/* The password dialog's resource, registered with the add-in's. */
extern const MdlResourceEntry certifyCmd_resources[];
extern const int              certifyCmd_resourceCount;
