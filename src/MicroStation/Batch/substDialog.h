/* The batch substitutions dialog: search-and-replace text pairs applied by batch runs. */
#pragma once

struct ListModel;

/* Writes the summary of the substitutions ("One substitution defined", "%d substitutions
   defined") from the list model's rows, else the dialog's list box's, and refreshes the
   Report dialog. Not available in this version: logs so. */
void substDialog_updateRowSummary(ListModel* listModel);
