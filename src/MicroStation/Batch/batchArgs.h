/* The per-file record of a batch run: built and zeroed for each row of the design-file
   list and handed by address to every per-model call (report runs and command runs). */
#pragma once
#include "qxTypes.h"
#include "DgnPlatform.h"
#include "qxDgnFile.h"

struct ScanStatisticsS;
struct QXTextFile;

struct BATCH_PROCESS_Args
{
    WChar  cReportDatabase[256];   /* reporting database (database mode) */
    WChar  cReportDsnDir[1024];    /* File DSN folders of the reporting database */
    WChar  cDesignFile[1024];      /* display text of the list row, written to every row */
    WChar  cLevels[512];           /* level string of the row */
    TChar  cReport[64];            /* the report's internal name */
    TChar  cReportName[256];       /* the report's name as shown */
    int*   piFileErrors;           /* error total of the design file */
    int*   piModels;               /* models checked (the row's third counter) */
    WChar  cMasterFile[1024];
    UInt32 iNumErrors;
    UInt32 iNumPassed;
    WChar  cFileName[QXDGNFILE_FILENAME_SIZE + 1];        /* the row's file, whole as the display name holds it */
    WChar  cMasterFileName[QXDGNFILE_FILENAME_SIZE + 1];
    UInt32 iScaleStatus;
    UInt8  bCertify;
    int    iNumMissingRefs;
    UInt32 iNumDesignModels;
    UInt32 iNumSheetModels;
    UInt8  bValidFileName, bValidModelName, bValidBorder, bNoOutsideBorder, bValidColourTable;
    Int32  iListPosition;          /* row number */
    Int32  iListCount;             /* number of rows */

    /* what the batch loop hands on besides */
    WChar            cFileDsnDir[1024];     /* File DSN folders of branded databases */
    WChar            cFeatureTables[1024];  /* the loaded feature-table list */
    WChar            cPlotShapes[512];      /* plot-shape cell list */
    Int64            iReferenceId;          /* -1 for a master row */
    QXTextFile*      pOutputFile;           /* batch output file; null for none */
    bool             bReportRun, bCommandsRun, bSearchRun, bProcessRefs;
    ScanStatisticsS* pStatistics;           /* the run's counters */
    bool             bAbort;                /* set by the per-model function when the user aborts */
};

/* The same record as the batch loop names it. */
typedef BATCH_PROCESS_Args BATCH_MODEL_CONTEXT;

/* A per-model function of a batch run: the model and the address of the row's record.
   QX_ERROR ends the batch. */
typedef int (*BATCH_ProcessModelFunc)(DgnModelRefP model, BATCH_PROCESS_Args** args);
