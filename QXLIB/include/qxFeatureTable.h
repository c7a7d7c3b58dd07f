/* One loaded feature table: a member of the loaded-tables list and the record the table
   manager's dialog shows. Copied whole into and out of the list, so the layout is fixed. */
#pragma once
#include <cstddef>
#include <cstdio>
#include "qxTypes.h"

struct QXLIB_SYMBOLOGYFEATURE;

struct FEATURE_TABLE_INFO
{
    char   cShortNameA[64];         /* also the name of the table's root feature */
    char   cDescrA[256];
    char   cCreatedA[128];
    char   cModifiedA[128];         /* date and user, as the store wrote them */
    char   cCacheCreatedA[256];
    Int32  iNumFeatures;
    Int32  iMajorVersion;
    Int32  iMinorVersion;
    Int32  iIsVORNEL;
    char   cVersionA[64];           /* "%d.%d" */
    char   cIsVORNELA[64];          /* "VORNEL=True" or "VORNEL=False" */
    char   cCodePageA[64];
    char   cDecimalA[8];
    UInt8  biLocked;
    UInt8  biModified;              /* changed since loaded or saved */
    UInt8  biSelected;              /* asked for by the current load */
    FILE*  pLockFile;               /* held by the editor beside the dictionary, or null */
    QXLIB_SYMBOLOGYFEATURE* pRoot;  /* the table's root in the forest */
};

static_assert(sizeof(FEATURE_TABLE_INFO) == 1072, "FEATURE_TABLE_INFO size");
static_assert(offsetof(FEATURE_TABLE_INFO, biLocked) == 1048, "FEATURE_TABLE_INFO.biLocked moved");
static_assert(offsetof(FEATURE_TABLE_INFO, pLockFile) == 1056, "FEATURE_TABLE_INFO.pLockFile moved");
