/* Report exports: the text, CSV and XML files of a run's report tables. */
#pragma once

struct DICTIONARY_SETTINGS;

/* Exports the nine tables of the report with the output switches and folders of the
   settings record (the global one). QX_ERROR when none of the three outputs is on. */
int reportFile_exportReports(DICTIONARY_SETTINGS* settings);
