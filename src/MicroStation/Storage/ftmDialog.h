/* The Feature Table Manager dialog (dialog 22): choosing the tables to load, without the
   dialog when the brand, the user's locks, a single table or the loaded tables decide. */
#pragma once
#include "mdlDialog.h"

#include "mdlResource.h"

#define FTMDIALOG_ID              22
#define FTMDIALOG_HOOK_ListBox    0xa033

/* items of dialog 22 */
#define FTMDIALOG_ITEM_TableList    36802   /* list box of the store's tables */
#define FTMDIALOG_ITEM_Create       34009
#define FTMDIALOG_ITEM_Rename       34010
#define FTMDIALOG_ITEM_Select       34011   /* ends the dialog with OK */
#define FTMDIALOG_ITEM_Delete       34071
#define FTMDIALOG_ITEM_Properties   34105
#define FTMDIALOG_ITEM_Brand        34142
#define FTMDIALOG_ITEM_Unbrand      34143
#define FTMDIALOG_ITEM_Cancel       (-4)
#define FTMDIALOG_ITEM_AutoBrand    35284
#define FTMDIALOG_ITEM_OrderBy      35282
#define FTMDIALOG_ITEM_DatabaseText 36220
#define FTMDIALOG_ITEM_BrandedText  36221
#define FTMDIALOG_ITEM_Versions     36249
#define FTMDIALOG_ITEM_Vornel       36386

/* answers of ftmDialog_open */
#define FTMDIALOG_Chosen    3
#define FTMDIALOG_NotChosen 4

/* The dialog's resource table, for the application's resources. */
extern const MdlResourceEntry ftmDialog_resources[];
extern const int              ftmDialog_resourceCount;

/* Hook of the table list: fills the rows on create (the last loaded tables selected, and
   with the locked-tables right the locked and branded ones) and reads the chosen rows
   into the records' biSelected when it goes. */
void ftmHooks_listBox(DialogItemMessage* message);

/* Chooses the tables of gSettings.dialog.ftm.pTableList (biSelected set on the chosen
   records): without the dialog when manageMode is off, autoSelect on and the brand, the
   locks, a store of one table or the loaded tables decide; else dialog 22, modal, titled
   title (null keeps the previous title). After OK the model may be branded automatically
   unless noAutoBrand. FTMDIALOG_Chosen when tables were chosen, else FTMDIALOG_NotChosen.
   reserved1 and reserved2 have no effect. */
int ftmDialog_open(const wchar_t* title, bool manageMode, bool autoSelect, int reserved1, int reserved2,
                   bool noAutoBrand);

/* the open dialog 22, or null */
MSDialog* ftmDialog_find();
/* the list box of the open dialog 22, or null */
RawItemHdr* ftmDialog_getListBox();

/* While set, the list box's own change messages do not start another refresh. */
void ftmDialog_blockUpdate(bool flag);
bool ftmDialog_isUpdateBlocked();

/* Whether the dialog was opened for managing tables (the last ftmDialog_open's manageMode). */
bool ftmDialog_isManageMode();
