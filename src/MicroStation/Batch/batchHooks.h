/* The hooks of the Batch Process pages of the Report dialog and their item actions. */
#pragma once
#include "DgnPlatform.h"
#include "mdlTypes.h"

#define BATCHHOOKS_HOOK_Generic 0xa060   /* the items of the Batch Process pages */
#define BATCHHOOKS_HOOK_TabPage 0xa05f   /* the Report dialog's tab pages */

/* Items of the pages whose changes act. */
#define BATCHHOOKS_ITEM_CommandText   36390   /* the Commands page's text field */
#define BATCHHOOKS_ITEM_SearchSource  37092   /* where the search symbology comes from */
#define BATCHHOOKS_ITEM_ReplaceSource 37093   /* where the replacement symbology comes from */
#define BATCHHOOKS_ITEM_SearchAction  38075   /* what is searched */

struct DialogItemMessage;
struct MSDialog;
struct QXLIB_ELEMENTSYMBOLOGY;

void batchHooks_generic(DialogItemMessage* message);
void batchHooks_tabPage(DialogItemMessage* message);

/* The action of a changed item of the pages (the command field's number or scales, the
   symbology sources), then the Report dialog refreshed. 0; QX_ERROR for a null dialog. */
int batchHooks_itemAction(MSDialog* db, Int32 itemId);

/* The pick of one element for a search or replacement record (settings): the record takes
   the element's symbology and a box shows its description. QX_ERROR for a null record or
   symbology, else 0. */
int batch_showPickedSymbology(void* settings, QXLIB_ELEMENTSYMBOLOGY* symbology, UInt32 filePos,
                              DgnModelRefP model);
