/* The batch report run and the batch services the Report dialog calls. */
#pragma once

struct ListModel;
/* Refreshes the batch substitutions' row summary (model: the substitutions' list, or null)
   and synchronises the Report dialog. */
void substDialog_updateRowSummary(ListModel* model);
