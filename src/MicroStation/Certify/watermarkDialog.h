/* The watermark key-ins, the watermark toolbox (dialog 250) and the watermark information
   dialog (dialog 40): one watermark's kind, certifier, counts, status and an explanation of
   what it certifies, with its checking flags. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct DialogMessage;
struct DialogItemMessage;
struct ListModel;
struct ListRow;
struct MdlResourceEntry;
struct WATERMARK_INFO;

#define WATERMARK_DIALOGID_Info    40
#define WATERMARK_DIALOGID_Toolbox 250
#define WATERMARK_HOOKID_Toolbox   0xa06a
#define WATERMARK_HOOKID_Buttons   0xa0f9   /* the push buttons of both dialogs; an id no other hook takes */

/* dialog 40's items */
#define WATERMARK_ITEMID_Status        40400
#define WATERMARK_ITEMID_Model         40401
#define WATERMARK_ITEMID_Kind          40402
#define WATERMARK_ITEMID_User          40403
#define WATERMARK_ITEMID_Time          40404
#define WATERMARK_ITEMID_Tables        40405
#define WATERMARK_ITEMID_Information   40406
#define WATERMARK_ITEMID_Expiry        40407
#define WATERMARK_ITEMID_Computer      40409
#define WATERMARK_ITEMID_ExcludedCells 40410
#define WATERMARK_ITEMID_Elements      40411
#define WATERMARK_ITEMID_Models        40412
#define WATERMARK_ITEMID_RefElements   40413
#define WATERMARK_ITEMID_Verify        40414
#define WATERMARK_ITEMID_ShowChanges   40415
#define WATERMARK_ITEMID_Next          40416
#define WATERMARK_ITEMID_Flags         40417

/* the checking-flags list's icons (application icon resources) */
#define WATERMARK_ICON_FlagOn  39010
#define WATERMARK_ICON_FlagOff 39009

/* What dialog 40 shows. Texts are 8-bit (Windows-1252); a shown position of 0 means no
   watermark is shown. */
struct WATERMARK_DIALOG_STATE
{
    UInt32       filePos;
    DgnModelRefP model;
    UInt32       nextFilePos;
    DgnModelRefP nextModel;
    char         status[64];           /* room for a status with its "(UNVERIFIED)" */
    char         modelText[256];
    char         kind[256];
    char         user[128];
    char         certificationTime[64];
    char         tables[256];          /* feature tables, or a signature's reason */
    char         expiry[64];
    char         computer[64];
    char         excludedCells[256];
    char         information[1500];
    Int32        totalElements;        /* master count plus reference element total */
    Int32        modelCount;
    Int32        refElementTotal;
};
extern WATERMARK_DIALOG_STATE watermarkDialog_state;

/* Fills the dialog state from the record shown at filePos of model: kind, model text,
   certifier, times, counts, the information text (cut at 1499 characters) and the status
   by the record's state ("UNVERIFIED" added in brackets when model is not the active
   model). Does not open the dialog. 0; QX_ERROR for a null record. */
int watermarkInfo_copyToDialog(WATERMARK_INFO* info, UInt32 filePos, DgnModelRefP model);

/* The checking flags of the watermark shown in dialog 40 in a list box; nothing when the
   dialog is closed, no watermark is shown or it no longer reads. */
void watermarkDialog_showFlags();
/* Cell function of the flags list: column 0 the flag's icon (value "1" on, else off),
   column 1 the label. Always 0. */
int  watermarkDialog_flagCellFunc(ListModel* model, const wchar_t* item, ListRow* row, int* column);
/* The checking-flags list as built for the box: 26 rows "value,label" joined by commas. */
void watermarkDialog_buildFlagsList(TChar* out, size_t size, const WATERMARK_INFO* info);

/* Dialog hook 0xa06a of the toolbox; item hook of the dialogs' push buttons. */
void watermarkHooks_toolboxDialog(DialogMessage* message);
void watermarkHooks_buttons(DialogItemMessage* message);

/* The dialogs' resources, registered with the add-in's. */
extern const MdlResourceEntry* const watermarkDialog_resources;
extern const int                     watermarkDialog_resourceCount;

/* Key-ins. Removing watermarks or crosses and blocking invalidation need the Certify right
   (rights 0x80 and 0x800); without it the privilege text is shown and nothing changes. */
void cmd_quillmarsh_watermark_sign(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_findfirst(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_findnext(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_readwatermark(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_removeinvalidation(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_removeall(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_showchanges(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_blockinvalidation(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_viewflags(const MSWChar* unparsed);
/* Opens or closes the toolbox: no argument toggles it, a number turns it on (non-zero) or
   off. */
void cmd_quillmarsh_dialog_watermarking(const MSWChar* unparsed);
