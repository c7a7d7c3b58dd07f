/* Test hooks of list boxes: the user's cell editing and the redraws asked for.
   Only tests and the runner call these; product code never does. */
#pragma once
#include "mdlDialog.h"

namespace hostTesting {

/* The user starts editing the cell (row or column -1: editing ends); MDLERR_BADARG for
   another item or a cell the list lacks. */
StatusInt listBoxEditCell(RawItemHdr* rawItem, int row, int col);
/* The redraws the list box was asked for since it was made; -1 for another item. */
int       listBoxRedraws(RawItemHdr* rawItem);
/* The attributes the product gave the list box (mdlDialog_listBoxSetInfo); 0 when none. */
UInt32    listBoxInfo(RawItemHdr* rawItem);

} // namespace hostTesting
