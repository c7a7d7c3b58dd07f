/* The batch substitutions dialog: search-and-replace text pairs applied by batch runs. */
#pragma once

struct ListModel;

/* Writes the summary of the substitutions ("One substitution defined", "%d substitutions
   defined") from the list model's rows, else the dialog's list box's, and refreshes the
   Report dialog. Not available in this version: logs so. */
void substDialog_updateRowSummary(ListModel* listModel);

/* The substitution list (5 columns: enabled, search text, replace text, wildcard type,
   case-sensitive), kept for the life of the add-in; made on first use when create is set,
   else null until then. */
ListModel* substDialog_getListModel(bool create);
