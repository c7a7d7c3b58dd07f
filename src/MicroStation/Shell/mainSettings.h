/* The global settings record. One instance, gSettings, for the life of the add-in;
   every subsystem reads and writes its fields directly. */
#pragma once
#include <cstdio>
#include "mdlTypes.h"

/* One user or group of the users file. */
struct UserProfile
{
    char   cLoginA[64];
    char   cFullNameA[128];
    UInt64 ulPasswordLength;
    UInt32 iPasswordHash;
    UInt32 iConfirmHash;
    char   cDisciplinesA[128];
    char   cReportDatabaseA[128];
    char   cCertifyMarkerCellA[512];
    char   cWatermarkCellA[512];
    char   cSignatureMarkerCellA[512];
    char   cSignatureCellA[512];
    char   cLockedTablesA[512];
    char   cWatermarkCellLibA[256];
    char   cSignatureCellLibA[256];
    char   cStandardsA[256];
    UInt32 iRights;
};

/* Storage modes of gSettings.login.Type. */
#define STORAGE_MODE_DATABASE   0
#define STORAGE_MODE_DICTIONARY 1

struct DICTIONARY_SETTINGS_LOGIN
{
    char  User[32];
    char  Password[32];
    char  DummyPassword[32];
    char  cDatabaseNameA[256];
    char  Discipline[256];
    char  cStandardA[256];
    Int32 Type;                  /* STORAGE_MODE_* */
    bool  bDatabaseConnected;
    bool  bDisciplineLoggedIn;
    Int32 StorePassword;
    Int32 AutoLogin;
    Int32 AutoStart;
    Int32 WatermarkToolbox;
};

/* The general log and the message log of the utility library. */
struct DICTIONARY_SETTINGS_LOG
{
    MSWChar cLogFileW[256];      /* full path of the general log; empty until its first section */
    MSWChar cLogDirW[256];       /* folder of the log files */
    Int32   iDebugLevel;         /* 0 to 2 */
    UInt64  ulMaxSize;           /* bytes; 0 until read */
    FILE*   pMessageLog;         /* "Error Messages.log" of a non-graphical run, or null */
};

struct DICTIONARY_SETTINGS
{
    DICTIONARY_SETTINGS_LOGIN login;
    DICTIONARY_SETTINGS_LOG   log;
    MSWChar                   productName[64];
    bool                      graphicsMode;    /* 1 in a graphical run */
    Int32                     iNonGraphical;   /* non-zero when loaded as an initial application */
    UserProfile               currentUser;
    MSWChar                   appPath[1024];   /* the add-in's path as the host passed it */
    MSWChar                   appDir[1024];    /* its device and folder */
};

extern DICTIONARY_SETTINGS gSettings;
