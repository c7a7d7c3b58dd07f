/* The report dialog. */
#pragma once

/* Refreshes the report dialog after the loaded tables changed (copyTables: the report's
   table list becomes a copy of the loaded tables). Not available in this version: logs
   so and gives QX_ERROR. */
int reportDialog_initialise(bool copyTables);
