/* The batch loop over the rows of the batch design-file list. */
#pragma once
#include "DgnPlatform.h"
#include "mdlStringList.h"
#include "qxTypes.h"
#include "batchArgs.h"

/* Checks and normalises the report name in place and attaches the reporting database.
   3 to go on, 4 to stop, or the user's answer to the blank question. */
int batch_processPrepare(const WChar* features, WChar* reportName, const WChar* databaseName,
                         const WChar* fileDsnDirs, const WChar* reportFileDsnDirs);

/* The loop over the rows of list (null: the active model's list); the five totals (may be
   null) are added to. A row whose work fails is counted as not checked (SCAN_STAT_SKIPPED)
   and the loop goes on with the next; the user's abort ends it. QX_SUCCESS, or QX_ERROR
   (with an ERROR line) when a row failed or the output file could not be opened or
   written. The output file is written beside the earlier one and takes its place only
   whole; one that could not be written leaves the earlier one as it was and counts an
   error (SCAN_STAT_ERRORS). */
int batch_process(const WChar* reportName, const WChar* userReportName, StringListP list, const WChar* plotShapes,
                  int* errorsTotal, int* passedTotal, int* filesConformed, int* filesFailed, int* thirdTotal,
                  BATCH_ProcessModelFunc func, bool reportRun, bool searchRun, bool commandsRun, bool processRefs,
                  const WChar* inputFile, const WChar* outputFile, ScanStatisticsS* statistics);

/* One row of the list: QX_SUCCESS, QX_ERROR when its work failed, BATCH_ABORTED when the
   user stopped it. */
#define BATCH_ABORTED 3
int batch_processDesignFile(const WChar* databaseName, const WChar* fileDsnDirs, const WChar* reportFileDsnDirs,
                            const WChar* designFile, const WChar* levels, const WChar* featureTables,
                            const WChar* reportName, const WChar* userReportName, int* errors, int* passed,
                            int* third, const WChar* masterFile, const WChar* plotShapes, Int64 referenceId,
                            BATCH_ProcessModelFunc func, bool certify, bool reportRun, bool searchRun,
                            bool commandsRun, bool processRefs, QXTextFile* outputFile, ScanStatisticsS* statistics,
                            int rowNumber, int rowCount);

/* Unloads the custom VBA projects. Always 0. */
int batch_cleanup(void);

/* Loads or unloads each project of the _QUILLMARSH_REPORT_CUSTOM_MVBA list. */
int batch_loadVbaProjects(const WChar* list, bool load);

/* The Batch Process command of the Report dialog's Commands and Search/Replace pages:
   the Create Reports right, the page's checks and a confirmation, then the run over the
   design-file list as one undo group (or the bilingual import), its counts into the
   report's information row, the custom VBA projects unloaded. In database mode the run
   builds its report tables beside the stored report's and puts them in place with the
   information row (report_beginTableStaging); in native mode it saves its files (the
   information row, the index and the run's tables) beside the stored report's and puts
   them all in place at its end, where the files of tables it does not fill go, as their
   tables do in a database (reportXml_beginStaging). A drawing that failed is counted
   in the report of the run, which is stored; a report that cannot be stored whole, or a
   run that is ended, keeps the earlier report whole. 0 when refused, cancelled, after an
   import that succeeded, or when every drawing was done and the report stored; QX_ERROR
   when the import failed, the report could not be made or stored, or a drawing failed
   (the run goes on with the next). */
int batch_process_command(void);

/* Key-ins: the Batch Process command, and the browse button of its pages. */
void cmd_quillmarsh_batch_process(const MSWChar* unparsed);
void cmd_quillmarsh_batch_browsefile(const MSWChar* unparsed);
