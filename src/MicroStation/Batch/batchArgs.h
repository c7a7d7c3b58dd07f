/* The per-file record of a batch run: built and zeroed for each row of the design-file
   list and handed by address to every per-model call. */
#pragma once
#include "qxTypes.h"

struct BATCH_PROCESS_Args
{
    WChar  cReportDatabase[256];   /* reporting database (database mode) */
    WChar  cReportDsnDir[1024];    /* File DSN folders of the reporting database */
    WChar  cDesignFile[1024];      /* display text of the list row, written to every row */
    WChar  cLevels[512];           /* level string of the row */
    TChar  cReport[64];            /* the report's internal name */
    TChar  cReportName[256];       /* the report's name as shown */
    int*   piFileErrors;           /* error total of the design file */
    int*   piModels;               /* models checked */
    WChar  cMasterFile[1024];
    UInt32 iNumErrors;
    UInt32 iNumPassed;
    WChar  cFileName[256];
    WChar  cMasterFileName[256];
    UInt32 iScaleStatus;
    UInt8  bCertify;
    int    iNumMissingRefs;
    UInt32 iNumDesignModels;
    UInt32 iNumSheetModels;
    UInt8  bValidFileName, bValidModelName, bValidBorder, bNoOutsideBorder, bValidColourTable;
    Int32  iListPosition;
    Int32  iListCount;
};
