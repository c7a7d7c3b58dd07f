/* The global settings record. One instance, gSettings, for the life of the add-in;
   every subsystem reads and writes its fields directly. */
#pragma once
#include <cstdio>
#include <type_traits>
#include "mdlTypes.h"
#include "mdlCExpr.h"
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
    Int32 iPromptCellSettings;   /* the Choose Cell dialog also when the cell itself is right */
};

/* What the Choose Cell dialog may change and starts from (settings section "Presets"). */
struct DICTIONARY_SETTINGS_CHOOSECELL_PRESETS
{
    Int32    iAnnotationScaleMode;
    Int32    iDrawingScaleMode;   /* 0 always, 1 never, 2 optional drawing scale */
    Int32    iAllowAnyLib, iAllowAnyCell;
    Int32    iAllowXScale, iAllowYScale, iAllowZScale;
    char     cXScaleRangeA[256], cYScaleRangeA[256], cZScaleRangeA[256];   /* empty: any */
    DPoint3d defaultScaleS;       /* the required scale, restored when an entry is refused */
};

/* The Choose Cell dialog (resource dialog 49) is bound to these; 8-bit texts. */
struct DICTIONARY_SETTINGS_CHOOSECELL
{
    char     cCellNameA[255];
    char     cCellLibraryA[256];
    char     cCellDescrA[255];
    char     cFilterStringA[32];
    DPoint3d scaleS, angleS;
    Int32    iRelative, iTrueScale, iApplyDrawingScale;
    DICTIONARY_SETTINGS_CHOOSECELL_PRESETS presets;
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
    DICTIONARY_SETTINGS_CHOOSECELL      chooseCell;
    QXLIB_ELEMENTSYMBOLOGY              elementSymbology;   /* the element being examined */
    Int32                               iAutoFixTagValues;  /* tag values that can be, are set to the required ones */
    Int32                               iWindow;            /* the conform view (0 to 7) */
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

/* One Drafting dialog's layout and filters (settings section "draftDialog", slot i). */
struct DRAFT_DIALOG_SETTINGS
{
    Int32  iMenuBar, iToolsMenu, iListBox, iToolBox, iSymbology, iMenusAcross, iDockHeight,
           iWinWidth, iWinHeight, iMenuBarWidth, iShortToolBar;
    UInt32 ulFeatureTypeMask, ulFeatureFlagMask;
    Int32  iShowEmptyGroups, iLocateFilterTools, iInterfaceTools, iTearOffHideTools,
           iMenuSizeTools, iFeatureTypeFilterTools, iStringFilterTools, iMenuAppendToFeature,
           iMenuAppendToGroup;
    char   cStringFilterA[32];
    Int32  iActiveFilter, iNETDockable, iUseTabs, iUseTree;
    /* run-time values of the open dialog; never saved */
    UInt64 runDialog;
    Int32  runItem;
    UInt64 runData;
};

#define DRAFT_DIALOG_SLOTS 30

/* The Drafting menu's settings. */
struct DICTIONARY_SETTINGS_DRAFT
{
    DICTIONARY_SETTINGS_BYRANGES byRanges;
    DRAFT_DIALOG_SETTINGS        dialog[DRAFT_DIALOG_SLOTS];
    Int32                        iActiveMenuType;   /* 1 full menu, 0 short menu */
};

/* The feature table editor's filter (settings section "Fte/Filter"). */
struct DICTIONARY_SETTINGS_FTE_FILTER
{
    char  cStringFilterA[32];
    Int32 iMode, iFilterType;
};

struct DICTIONARY_SETTINGS_FTE
{
    DICTIONARY_SETTINGS_FTE_FILTER filter;
    Int32 iClipboardOperation;   /* 1 copy, 2 cut; process-wide, not saved */
};

/* The replacement text last entered for a text that did not meet its feature. */
struct DICTIONARY_SETTINGS_CHOOSETEXT
{
    char  cTextA[255];
    char  cPatternA[256];        /* the required pattern that text was entered for */
    char* cPreviousUserEntriesP;
};

/* The text prompt (dialog 66) is bound to these. */
struct DICTIONARY_SETTINGS_TEXTPROMPT
{
    MSWChar cText[256];
    MSWChar cPrompt[256];
    MSWChar cPatterns[512];    /* as shown: "; " between the patterns */
    MSWChar cHelp[512];
    MSWChar cLabels[5][32];
};

struct DICTIONARY_SETTINGS_DIALOG
{
    DICTIONARY_SETTINGS_CONFORM    conform;
    DICTIONARY_SETTINGS_TOOLS      tools;
    DICTIONARY_SETTINGS_DRAFT      draft;
    DICTIONARY_SETTINGS_FTE        fte;
    DICTIONARY_SETTINGS_CHOOSETEXT chooseText;
    struct MSDialog*               pLastToolDialog;   /* the dialog the last tool was started from; run time */
    DICTIONARY_SETTINGS_TEXTPROMPT textPrompt;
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
    UInt8  bCopyDataFields;          /* _QUILLMARSH_COPY_DATA_FIELDS */
    UInt8  bDraftByRanges;           /* _QUILLMARSH_DRAFT_BY_RANGES */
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
    VersionNumber             productVersion;  /* the host's version */
    MSWChar                   appTaskId[64];   /* the host's task id of the add-in */
    /* host element types whose symbology the product reads; a 0 slot names no type */
    Int32                     supportedElementTypes[QX_SUPPORTED_ELEMENT_TYPES];
    RgbColorDef               colourTable[256]; /* copy of the active colour table */
    DICTIONARY_SETTINGS_CONFIG config;
    QXLIB_LINKEDLISTNODE*     tableList;       /* loaded tables (FEATURE_TABLE_INFO members), or null */
    char                      cLoadedTablesA[512]; /* their names, comma list, for the editor's title */
    MSWChar                   standardsDir[256];   /* folder holding the disciplines' folders */
    MSColorPalette*           colourPalette;   /* the dialogs' colour palette, or null when the host made none */
    MSWChar                   workspaceName[256];  /* the host's workspace and workset at load */
    MSWChar                   worksetName[256];
};
/* the start-up's zero fill of the whole record must be defined */
static_assert(std::is_trivially_copyable_v<DICTIONARY_SETTINGS>);

/* The records' 8-bit texts are Windows-1252 also where dialogs reach them. */
CEXPR_RECORD_CODEPAGE(UserProfile, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DICTIONARY_SETTINGS_LOGIN, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DICTIONARY_SETTINGS_CHOOSECELL_PRESETS, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DICTIONARY_SETTINGS_CHOOSECELL, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DICTIONARY_SETTINGS_BYRANGES, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DICTIONARY_SETTINGS_CHOOSETEXT, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DICTIONARY_SETTINGS_DRAWINGSCALE, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DICTIONARY_SETTINGS_FTE_FILTER, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DRAFT_DIALOG_SETTINGS, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(DICTIONARY_SETTINGS, CEXPR_CODEPAGE_WINDOWS1252);

extern DICTIONARY_SETTINGS gSettings;

/* The supported element types a new record starts with, in slot order. */
extern const Int32 gDefaultSupportedElementTypes[QX_SUPPORTED_ELEMENT_TYPES];
