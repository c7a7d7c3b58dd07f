/* HTML reports of feature tables: each table as a CSV file and a job file naming them,
   handed to the separately installed HTML exporter (_QUILLMARSH_HTMLEXPORT_EXEFILE). */
#pragma once

/* Exports the tables of the list (short names separated by ";" or ","; loaded first when
   they are not) as one report named after the single table, or after the connected
   database for several. askFile asks for the output file; openWhenDone opens it once the
   exporter has written it; outputFolder (null: _QUILLMARSH_HTMLEXPORT_OUTDIR) is where it
   goes; mergeCss asks the exporter to embed the style sheet. The previous report is
   removed only when the exporter is started; the job file is replaced only once every
   table is written. QX_ERROR when the exporter is not installed, no table could be loaded
   or written, the job file could not be written, or the previous report could not be
   removed (the exporter is then not started); the file dialog's status when it was
   cancelled; else 0. */
int ftm_exportHTMLReport(const char* tables, bool askFile, bool openWhenDone, const wchar_t* outputFolder,
                         bool mergeCss);
