/* The global settings record. One instance, gSettings, for the life of the add-in;
   every subsystem reads and writes its fields directly. */
#pragma once
#include <cstdio>
#include "mdlTypes.h"
#include "mdlColor.h"
#include "qxSymbology.h"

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

/* The kinds of element the current check covers (settings section "ScanType"). */
struct DICTIONARY_SETTINGS_SCANTYPE
{
    Int32 iLinear, iShape, iText, iCells, iDim, iTags, iHatch, iLeader, iSolid;
    Int32 iAllowRanges, iFixRangesMode, iToggleAll;
};

/* How the Conform dialog shows candidate scores (settings section "Display"). */
struct DICTIONARY_SETTINGS_CONFORM_DISPLAY
{
    Int32 iScoreMethod;   /* 0 match count, 1 share of matches, 2 weighted score (default) */
};

/* Values picked in a by-ranges dialog (settings element "ByRanges"); 8-bit texts. The
   Drafting menu's section keeps no level and saves the three cell scales as one point. */
struct DICTIONARY_SETTINGS_BYRANGES
{
    char   cLevelNameA[512];
    char   cDisplayLevelNameA[512];         /* as the level list shows it */
    Int32  iColour;
    Int32  iWeight;
    char   cLineStyleNameA[256];
    double dTextWidth, dTextHeight;         /* units of resolution */
    double dTextWidthUORs, dTextHeightUORs; /* as handed to the symbology conversion */
    double dCellScaleX, dCellScaleY, dCellScaleZ;
    char   cTextWidthHintA[256], cTextHeightHintA[256];   /* "(%s)": the allowed ranges */
    char   cCellScaleXHintA[256], cCellScaleYHintA[256], cCellScaleZHintA[256];
    char   cDimStyleNameA[512];
    char   cTextStyleNameA[512];
    char   cTextFontNameA[256];
    Int32  iShowActualSize;
    double dCurrentScale;
    Int32  iScaleLock;                      /* width and height (and the cell scales) stay equal */
};

struct DICTIONARY_SETTINGS_CONFORM
{
    DICTIONARY_SETTINGS_SCANTYPE        scanType;
    DICTIONARY_SETTINGS_CONFORM_DISPLAY display;
    DICTIONARY_SETTINGS_BYRANGES        byRanges;
    QXLIB_ELEMENTSYMBOLOGY              elementSymbology;   /* the element being examined */
};

/* The drawing scale (settings section "ToolsDrawingScale"). */
struct DICTIONARY_SETTINGS_DRAWINGSCALE
{
    bool   UseScale;
    double ActiveScale;
    bool   ExpandedMenu;
    Int32  MultiScale;
    char   MultiScales[256];        /* comma list of further drawing scales */
    Int32  DrawingScaleSource, MultiScaleSource;
    double ScaleFromDgn, ScaleFromAnnS, ScaleFromRef, ScaleFromCell;
    char   MultiScalesFromDgn[256], MultiScalesFromRef[256], MultiScalesFromCell[256];
    char   cActiveScale[64], cCurrentScale[64];
};

struct DICTIONARY_SETTINGS_TOOLS
{
    DICTIONARY_SETTINGS_DRAWINGSCALE drawingScale;
};

/* The Drafting menu's settings. */
struct DICTIONARY_SETTINGS_DRAFT
{
    DICTIONARY_SETTINGS_BYRANGES byRanges;
};

struct DICTIONARY_SETTINGS_DIALOG
{
    DICTIONARY_SETTINGS_CONFORM conform;
    DICTIONARY_SETTINGS_TOOLS   tools;
    DICTIONARY_SETTINGS_DRAFT   draft;
};

/* Attribute weightings, in this order; each the low byte of its configuration variable. */
enum
{
    QXWEIGHTING_LEVEL_NAME,      /* _QUILLMARSH_WEIGHTING_LEVEL_NAME */
    QXWEIGHTING_COLOUR,          /* _QUILLMARSH_WEIGHTING_COLOUR */
    QXWEIGHTING_WEIGHT,          /* _QUILLMARSH_WEIGHTING_WEIGHT */
    QXWEIGHTING_STYLE,           /* _QUILLMARSH_WEIGHTING_STYLE */
    QXWEIGHTING_CELL_NAME,       /* _QUILLMARSH_WEIGHTING_CELL_NAME */
    QXWEIGHTING_TEXTSTYLE,       /* _QUILLMARSH_WEIGHTING_TEXTSTYLE */
    QXWEIGHTING_TEXTHEIGHT,      /* _QUILLMARSH_WEIGHTING_TEXTHEIGHT */
    QXWEIGHTING_DIMENSIONSTYLE,  /* _QUILLMARSH_WEIGHTING_DIMENSIONSTYLE */
    QXWEIGHTING_COUNT
};

#define QX_CLEAR_BYATTRIB_MAX 64

/* Values of the product's configuration variables; each field is named after its variable. */
struct DICTIONARY_SETTINGS_CONFIG
{
    UInt8  bCheckShapesAsLinear;     /* _QUILLMARSH_CHECK_SHAPESASLINEAR */
    UInt8  bCheckPatterns;           /* _QUILLMARSH_CHECK_PATTERNS */
    UInt8  bCheckUserAttributes;     /* _QUILLMARSH_CHECK_USERATTRIBUTES */
    UInt8  bCheckRgbColourMatch;     /* _QUILLMARSH_CHECK_RGB_COLOUR_MATCH */
    UInt8  bCheckAttachedTags;       /* _QUILLMARSH_CHECK_ATTACHED_TAGS */
    UInt8  bCheckGeopak;             /* _QUILLMARSH_CHECK_GEOPAK */
    UInt8  bCheckInroads;            /* _QUILLMARSH_CHECK_INROADS */
    UInt8  bCheckTriforma;           /* _QUILLMARSH_CHECK_TRIFORMA */
    UInt8  bWatermarksConform;       /* _QUILLMARSH_WATERMARKS_CONFORM */
    UInt8  bCellCaching;             /* _QUILLMARSH_CELL_CACHING */
    UInt8  bAllowNegativeTextSize;   /* _QUILLMARSH_ALLOW_NEGATIVE_TEXTSIZE */
    UInt8  bFeaturesShowHidden;      /* _QUILLMARSH_FEATURES_SHOWHIDDEN */
    UInt8  bCheckHiddenCells;        /* _QUILLMARSH_CHECK_HIDDEN_CELLS */
    UInt8  bWatermarksCheckFontNums; /* _QUILLMARSH_WATERMARKS_CHECK_FONTNUMS */
    UInt8  bWatermarksCheckFontNames;/* _QUILLMARSH_WATERMARKS_CHECK_FONTNAMES */
    Int32  iWildcardType;            /* _QUILLMARSH_WILDCARD_TYPE, a QXSTRING_WILDCARD_Level */
    /* _QUILLMARSH_WATERMARKS_CLEAR_BYATTRIB: linkage ids left out of checksums */
    UInt32 clearByAttribIds[QX_CLEAR_BYATTRIB_MAX];
    Int32  iClearByAttribCount;
    signed char weighting[QXWEIGHTING_COUNT];
    double dMaxErrorUors;            /* _QUILLMARSH_MAX_ERROR_UORS */
    double dMaxErrorScale;           /* _QUILLMARSH_MAX_ERRORSCALE, percent; 0 when not set */
    double dMinMuErrorScale;         /* _QUILLMARSH_MIN_MU_ERRORSCALE */
    UInt8  bReportRefUnscaleDims;    /* _QUILLMARSH_REPORT_REF_UNSCALE_DIMS */
    Int32  iTableBackupMax;          /* _QUILLMARSH_TABLE_BACKUP_MAX; 0 or less: no numbered backups */
};

#define QX_SUPPORTED_ELEMENT_TYPES 22

struct QXLIB_SYMBOLOGYFEATURE;
struct QXLIB_LINKEDLISTNODE;

struct DICTIONARY_SETTINGS
{
    QXLIB_SYMBOLOGYFEATURE*   featureForest;   /* the first loaded table's root, or null */
    DICTIONARY_SETTINGS_LOGIN login;
    DICTIONARY_SETTINGS_LOG   log;
    DICTIONARY_SETTINGS_DIALOG dialog;
    MSWChar                   productName[64];
    bool                      graphicsMode;    /* 1 in a graphical run */
    Int32                     iNonGraphical;   /* non-zero when loaded as an initial application */
    UserProfile               currentUser;
    MSWChar                   appPath[1024];   /* the add-in's path as the host passed it */
    MSWChar                   appDir[1024];    /* its device and folder */
    VersionNumber             appVersion;      /* the add-in's version as the host reports it */
    /* host element types whose symbology the product reads; a 0 slot names no type */
    Int32                     supportedElementTypes[QX_SUPPORTED_ELEMENT_TYPES];
    RgbColorDef               colourTable[256]; /* copy of the active colour table */
    DICTIONARY_SETTINGS_CONFIG config;
    QXLIB_LINKEDLISTNODE*     tableList;       /* loaded tables (FEATURE_TABLE_INFO members), or null */
    char                      cLoadedTablesA[512]; /* their names, comma list, for the editor's title */
    MSWChar                   standardsDir[256];   /* folder holding the disciplines' folders */
};

extern DICTIONARY_SETTINGS gSettings;

/* The supported element types a new record starts with, in slot order. */
extern const Int32 gDefaultSupportedElementTypes[QX_SUPPORTED_ELEMENT_TYPES];
