/* The global settings record. One instance, gSettings, for the life of the add-in;
   every subsystem reads and writes its fields directly. */
#pragma once
#include <cstdio>
#include <type_traits>
#include "mdlTypes.h"
#include "mdlCExpr.h"
#include "mdlColor.h"
#include "qxFeature.h"
#include "qxSymbology.h"

struct QXLIB_SYMBOLOGYFEATURE;
struct QXLIB_LINKEDLISTNODE;
struct StringList;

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
    char  Password[32];          /* as typed at login; never saved */
    char  DummyPassword[32];     /* one asterisk a character of the password */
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
    UserProfile editUser;        /* the users dialog's working copy; never saved */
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

/* ---- feature ------------------------------------------------------------------------ */
struct DICTIONARY_SETTINGS_FEATURE_FIND
{
    char  cFeatureNameA[256], cFeatureDescriptionA[256], cFeatureGroupsA[256], cDisplayStringA[256];
    Int32 iCurrentFeatureCount, iTotalFeatureCount;
    bool  biExpanded;
    /* run time: the dialog the find tool was started from and the one before it */
    struct MSDialog* pStartDialog;
    struct MSDialog* pPreviousStartDialog;
};

struct DICTIONARY_SETTINGS_FEATURE_KEYIN
{
    bool   bGetCoords;
    Int32  iKeyinTools, iPlacement;
    double dAtLine;
};

struct DICTIONARY_SETTINGS_FEATURE_SCANTYPE
{
    Int32 iAllowRanges;
};

struct DICTIONARY_SETTINGS_FEATURE
{
    Int32  iLocateMode, iSettingsMode, iFenceMode;
    double dDefaultScale;
    Int32  iMoveDirection;
    char   cLastShortNameListA[512];   /* the loaded tables' names as the last load wrote them */
    Int32  iTextSizeLock, iCellScaleLock, iLevel;
    DICTIONARY_SETTINGS_FEATURE_FIND     find;
    DICTIONARY_SETTINGS_FEATURE_KEYIN    keyin;
    DICTIONARY_SETTINGS_FEATURE_SCANTYPE scanType;
    /* run time, never saved */
    StringList*           pStringList;
    QXLIB_LINKEDLISTNODE* pWorkingList;
    void*                 pUnlockedIcon;   /* the lock icons the editor draws */
    void*                 pLockedIcon;
};

/* ---- Feature Table Manager ------------------------------------------------------------ */
struct DICTIONARY_SETTINGS_FTM_SELECTED
{
    char  cShortNameA[64];
    char  cDescrA[256];
    char  cCreatedA[128], cModifiedA[128];
    char  cCacheCreatedA[256];
    Int32 iNumFeatures, iMajorVersion, iMinorVersion, iIsVORNEL;
    char  cVersionA[64], cIsVORNELA[64];
    bool  biLocked, biModified, biSelected;
};

struct DICTIONARY_SETTINGS_FTM_SYNC
{
    char cSourceDatabaseA[256], cDestDatabaseA[256];
};

struct DICTIONARY_SETTINGS_FTM
{
    DICTIONARY_SETTINGS_FTM_SELECTED selected;
    Int32 iNumTables, iNumSelected;
    char  cSelectedDictsA[1024];
    char  cDatabaseStringA[256], cBrandedTablesStringA[256];
    bool  biAutoBrand;
    Int32 iAutoIncrementRevision, orderBy;
    DICTIONARY_SETTINGS_FTM_SYNC sync;
    QXLIB_LINKEDLISTNODE* pTableList;   /* run time */
    UInt8 biOpenReadOnly;               /* the editor opens read-only; no code sets it, a dialog item may */
};

/* ---- tools ------------------------------------------------------------------------- */
#define SCAN_STATISTICS_COUNT 22
/* Counters of one scan run, by index. */
struct ScanStatisticsS
{
    Int32 counts[SCAN_STATISTICS_COUNT];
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

struct DICTIONARY_SETTINGS_TOOLS_DISPLAY
{
    Int32 FlashTimes, MaxFlashTimes, HideUnusedFeatures, FilterRefFiles;
};

struct DICTIONARY_SETTINGS_TOOLS_SCAN
{
    Int32 SearchRefFiles;
    bool  biInMultiFind;
};

struct DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE
{
    bool  OnlyOneSelection, AllowGroups, AllowFeatures;
    Int32 HideOption;
    char  WindowTitle[256];
    char  NameFilter[32];
    Int32 FilterType;
    bool  ShowTearOffs, ShowEmptyGroup;
};

struct DICTIONARY_SETTINGS_TOOLS_MESSAGES
{
    Int32 NoPromptOnLogin;
    bool  InboxModified, SentModified, DraftModified;
    Int32 Mailbox;
    bool  Compose;
};

struct DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS
{
    Int32    LastWindowWidthInPixels, LastWindowHeightInPixels, GraphicGroup, DimToggle, LeaderToggle,
             FrameOpt, PlaceOpt;
    double   Angle;
    char     String1[1024], String2[1024];
    DPoint3d pointsSA1, pointsSA2, pointsSA3;
    Int32    NumPoints, ulFilePos;
    /* run time, never saved: where the text read back lies, and the two languages' settings */
    struct DgnModelRef*   modelRef;
    QXLIB_SYMBOLOGYDIALOG featureSettings1, featureSettings2;
    /* run time, never saved: the text entry dialog's mode (1 multi-line, otherwise single-line) */
    Int32 TextMode;
};

struct DICTIONARY_SETTINGS_TOOLS_DRAFTTEXT
{
    Int32 LastDialogWidth, LastDialogHeight;
};

struct DICTIONARY_SETTINGS_TOOLS_LEVELS
{
    bool    SummariseLevels, KeepUnmappedLevelCodes, ShowRefLevels, ShowDGNLIBLevels, BoldActive;
    MSWChar cLevelDescrA[512];
};

struct DICTIONARY_SETTINGS_TOOLS_COLOURS { char ColourRange[512]; };
struct DICTIONARY_SETTINGS_TOOLS_WEIGHTS { char WeightsRange[512]; };
struct DICTIONARY_SETTINGS_TOOLS_STYLES { char StylesRange[512]; };
struct DICTIONARY_SETTINGS_TOOLS_TEXT { char StyleRange[512], FontRange[512]; };

struct DICTIONARY_SETTINGS_TOOLS_REGEX
{
    Int32 WildcardMode;
    char  Result[256];
};

struct DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED
{
    Int32 SuggestedFeatures, LockedTables, HTMLMergeCSS, BetaWarning, ConfirmFeatureTables;
};

struct DICTIONARY_SETTINGS_TOOLS_PROMPTS
{
    DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED disabled;
};

struct DICTIONARY_SETTINGS_TOOLS
{
    Int32 iDraftOnIdentify, iQuillmarshToolbox;
    ScanStatisticsS scanStats;   /* the conform run's counters; never saved */
    DICTIONARY_SETTINGS_DRAWINGSCALE           drawingScale;
    DICTIONARY_SETTINGS_TOOLS_DISPLAY          display;
    DICTIONARY_SETTINGS_TOOLS_SCAN             scan;
    DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE    selectFeature;
    DICTIONARY_SETTINGS_TOOLS_MESSAGES         messages;
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS draftTextSettings;
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXT        draftText;
    DICTIONARY_SETTINGS_TOOLS_LEVELS           levels;
    DICTIONARY_SETTINGS_TOOLS_COLOURS          colours;
    DICTIONARY_SETTINGS_TOOLS_WEIGHTS          weights;
    DICTIONARY_SETTINGS_TOOLS_STYLES           styles;
    DICTIONARY_SETTINGS_TOOLS_TEXT             text;
    DICTIONARY_SETTINGS_TOOLS_REGEX            regex;
    DICTIONARY_SETTINGS_TOOLS_PROMPTS          prompts;
    /* run time, never saved: scratch features of search and replace and of the conform add */
    QXLIB_SYMBOLOGYDIALOG searchFeature, replaceFeature, addFeature;
    struct MSDialog*      pToolsDialog;
    /* the display tool: its action (0 show only, 1 and 3 select, 2 hide, 4 add to and 5
       remove from the selection), references included, and whether it runs */
    Int32                 iDisplayAction, iDisplayIncludeReferences, iFindFilterToolActive;
};

/* ---- feature table editor --------------------------------------------------------------- */
struct DICTIONARY_SETTINGS_FTE_COMBOS { Int32 iFontModel; };
struct DICTIONARY_SETTINGS_FTE_DRAFT { Int32 iHide, iHiddenMode, iSeparateMenu; };
struct DICTIONARY_SETTINGS_FTE_SORT { Int32 iSortMethod, iSelectedOnly; };

struct DICTIONARY_SETTINGS_FTE_CELLS
{
    char cModifyDateA[128];
    char cDataFieldA[256];
};

struct DICTIONARY_SETTINGS_FTE_PROPS
{
    Int32 iUserDataEntryType;
    char  cUserDataAsciiA[256], cUserDataHexA[256];
    /* run time, never saved: the word view's 16-byte row, its eight words and the byte count */
    Int32 iUserDataRow, iUserDataWords[8], iUserDataByteCount;
};

/* text sizes of the editor's text and dimension pages */
struct DICTIONARY_SETTINGS_FTE_TEXT
{
    double dHeightUORs, dWidthUORs;
};

struct DICTIONARY_SETTINGS_FTE_DIM
{
    DICTIONARY_SETTINGS_FTE_TEXT text;
};

/* The feature table editor's filter (settings section "Fte/Filter"). */
struct DICTIONARY_SETTINGS_FTE_FILTER
{
    char  cStringFilterA[32];
    Int32 iMode, iFilterType;
};

struct DICTIONARY_SETTINGS_FTE_TAGS
{
    char  cMatchValueSummaryA[256], cSetMatchValueA[256], cTemplateValueA[256];
    Int32 iDisplayed, iFormatType;
};

struct DICTIONARY_SETTINGS_FTE_BALLOON
{
    Int16 sListRowMode;
};

struct DICTIONARY_SETTINGS_FTE
{
    DICTIONARY_SETTINGS_FTE_COMBOS combos;
    DICTIONARY_SETTINGS_FTE_DRAFT  draft;
    DICTIONARY_SETTINGS_FTE_SORT   sort;
    DICTIONARY_SETTINGS_FTE_CELLS  cells;
    DICTIONARY_SETTINGS_FTE_PROPS  props;
    DICTIONARY_SETTINGS_FTE_TEXT   text;
    DICTIONARY_SETTINGS_FTE_DIM    dim;
    Int32 iLastWinWidth, iLastWinHeight, iLastCellTabPage, iLastLinearTabPage, iLastShapeTabPage,
          iLastHatchTabPage, iLastTextTabPage, iLastDimTabPage, iLastLeaderTabPage, iLastSolidTabPage,
          iLastAllTypesTabPage;
    DICTIONARY_SETTINGS_FTE_FILTER  filter;
    DICTIONARY_SETTINGS_FTE_TAGS    tags;
    DICTIONARY_SETTINGS_FTE_BALLOON balloon;
    /* run time, never saved */
    bool  bSuppressLockWarning;  /* the table-locked warning is not shown again */
    bool  bLockReadOnly;         /* a table's lock was held by somebody else */
    bool  bTabPagesLoaded;       /* an option dialog's tab pages are initialised */
    bool  bSelectedElements;     /* the editor selected the model's elements */
    UInt8 multiSetFlags[36];     /* the multi-set dialog's flags while it is open */
    Int32 iClipboardOperation;   /* 1 copy, 2 cut; process-wide */
    struct MSDialog* pRunDialog;
    void*            pRunData;
    Int32            iDropdown;   /* the selected feature's drop-down flag */
};

/* ---- conform -------------------------------------------------------------------------- */
struct DICTIONARY_SETTINGS_DATE
{
    Int32 iSec, iMin, iHour, iDay, iMonth, iYear;
};

/* The scan period (settings section "Period"). */
struct DICTIONARY_SETTINGS_PERIOD
{
    bool  bAllow, bActiveDate1, bActiveDate2;
    Int32 iMode1, iMode2, iSegment1, iSegment2, iOperator, iOrSelector;
    DICTIONARY_SETTINGS_DATE date1, date2;
};

struct DICTIONARY_SETTINGS_CONFORM_CHANGE
{
    Int32 iDefaultDropCellAction;
};

/* How the Conform dialog shows candidate scores (settings section "Display"). */
struct DICTIONARY_SETTINGS_CONFORM_DISPLAY
{
    Int32 iScoreMethod;   /* 0 match count, 1 share of matches, 2 weighted score (default) */
    Int32 iPromptCellSettings;   /* the Choose Cell dialog also when the cell itself is right */
    bool  iDisplayPreview, biPromptDuplicateCellLibs;
    Int32 iLastTabPage, iTabOptions;
};

struct DICTIONARY_SETTINGS_CONFORM_FILTER
{
    Int32 iShowFeatures, iFeatureMatch;
    char  cFeatureStringA[32];
    bool  biOn;
};

/* The kinds of element the current check covers (settings section "ScanType"). */
struct DICTIONARY_SETTINGS_SCANTYPE
{
    Int32 iLinear, iShape, iText, iCells, iDim, iTags, iHatch, iLeader, iSolid;
    Int32 iAllowRanges, iFixRangesMode, iToggleAll;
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

struct DICTIONARY_SETTINGS_CONFORM_DIFFS
{
    Int32 iLastWinWidth, iLastWinHeight;
};

struct DICTIONARY_SETTINGS_CONFORM_BALLOON
{
    Int16 sListRowMode, sPreviewMode;
    Int64 lastShowTime;
    Int16 sRunWidth, sRunHeight;   /* run time: 300 and 500 each start */
};

/* Values picked in the Conform dialog's by-ranges prompt (settings element "ByRanges");
   8-bit texts. */
struct DICTIONARY_SETTINGS_BYRANGES
{
    char     cLevelNameA[512];
    char     cDisplayLevelNameA[512];         /* as the level list shows it */
    Int32    iColour;
    Int32    iWeight;
    char     cLineStyleNameA[256];
    double   dTextWidth, dTextHeight;         /* units of resolution */
    double   dTextWidthUORs, dTextHeightUORs; /* as handed to the symbology conversion */
    DPoint3d cellScalePtS;                    /* never saved here; the prompt's cell scales */
    char     cTextWidthHintA[256], cTextHeightHintA[256];   /* "(%s)": the allowed ranges */
    char     cCellScaleXHintA[256], cCellScaleYHintA[256], cCellScaleZHintA[256];
    char     cDimStyleNameA[512];
    char     cTextStyleNameA[512];
    char     cTextFontNameA[256];
    Int32    iShowActualSize;
    double   dCurrentScale;
    Int32    iScaleLock;                      /* width and height (and the cell scales) stay equal */
};

struct DICTIONARY_SETTINGS_CONFORM
{
    bool   bHighlight, bSelect, bZoom, bFlash;
    Int32  iDisplayMode;
    Int32  iWindow;                 /* the conform view (0 to 7) */
    double dZoomFactor, dMinimumRange;
    char   cGroupNameA[255], cDescrNameA[255];
    char   cFullFeatureNameA[1024];
    char   cDifferenceA[255];
    Int32  iTimerHandle;
    char   cLevelDescrA[512];
    Int32  iClipFence;
    bool   biClipFenceCleared;
    Int32  iSelectionSet, iSelectionSetInvert, iRestrictSort, iSortMatches, iLastWinWidth, iLastWinHeight,
           iSashMinHeight, iSashMaxHeight, iSashLastHeight, iDefaultLevelMode, iHideMode, iZoomMode,
           iAttemptMultiLineDimRepair;
    Int32  iAutoFixTagValues;       /* tag values that can be, are set to the required ones */
    Int32  ulByRangesFeatureId;
    DICTIONARY_SETTINGS_PERIOD          period;
    DICTIONARY_SETTINGS_CONFORM_CHANGE  change;
    DICTIONARY_SETTINGS_CONFORM_DISPLAY display;
    DICTIONARY_SETTINGS_CONFORM_FILTER  filter;
    DICTIONARY_SETTINGS_SCANTYPE        scanType;
    DICTIONARY_SETTINGS_CHOOSECELL      chooseCell;
    DICTIONARY_SETTINGS_CONFORM_DIFFS   diffs;
    DICTIONARY_SETTINGS_CONFORM_BALLOON balloon;
    DICTIONARY_SETTINGS_BYRANGES        byRanges;
    /* run time, never saved */
    QXLIB_ELEMENTSYMBOLOGY elementSymbology;   /* the element being examined */
    void*                  pCallbackData;      /* the conform callback's */
};

/* ---- reports ------------------------------------------------------------------------ */
#define REPORT_CUSTOM_COMMANDS_MAX 32
/* One custom report check. */
struct REPORT_CUSTOM_Command
{
    Int32 iEnabled;
    char  cColumnNameA[256];
    char  cKeyinA[256];
    Int32 iColumnType;           /* 0 pass/fail, 1 whole number, 2 real number, 3 text */
    char  cResultA[256];
    char  cTemplateA[256];       /* ';'-list of wildcard patterns the result must match */
    char  cMessageA[256];
};

struct DICTIONARY_SETTINGS_REPORT_OPTIONS { bool biDisplayIcons; };

struct DICTIONARY_SETTINGS_REPORT_FILE
{
    char  cCSVDirA[256], cTXTDirA[256], cXMLDirA[256];
    Int32 iOutputText, iOutputCSV, iOutputXML, iOutputColumnNames;
};

struct DICTIONARY_SETTINGS_REPORT_DBCOLUMNS
{
    char cAllErrorsA[256], cErrorSummaryA[256], cFeatureSummaryA[256], cWatermarksA[256];
};

struct DICTIONARY_SETTINGS_REPORT_SQLQUERY
{
    char cInfoA[512], cDesignA[512], cAllErrorsA[512], cErrorSummaryA[512], cFeatureSummaryA[512],
         cWatermarksA[512], cSearchReplaceA[512], cMatchListA[512], cMatchSummaryA[512];
};

struct DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS
{
    Int32 iCertifyRefFiles, iCertifyMetaData, iCertifyRasterRefs, iReplaceWaterMark;
};

struct DICTIONARY_SETTINGS_REPORT_DESIGN
{
    Int32 iMSLevel, iMasterUnits, iSubUnits, iMasterUnitsLabel, iSubUnitsLabel, iGlobalOrg, iRefScale, iDgnScale,
          iActiveDiscipline, iActiveFeatureTables, iBrandedDiscipline, iBrandedFeatureTables, iNumElmsPassed,
          iNumElmsFailed, iMissingRefFiles, iValidFileName, iValidModelName, iNumDesignModels, iNumSheetModels,
          iCorrectBorder, iNothingOutsideBorder, iValidColourTable;
    REPORT_CUSTOM_Command customCmds[REPORT_CUSTOM_COMMANDS_MAX];   /* never saved */
    Int32 iNumCustomCmds;
};

struct DICTIONARY_SETTINGS_REPORT_GROUPBY
{
    Int32  iType;
    double dErrorPerc;
};

struct DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR
{
    Int32 iFeatureType, iElementType, iElementLevel, iTextSize, iCellName, iTextHeight, iTextFont, iTextStyle,
          iDimStyle, iDimScale, iLineStyle, iLineColour, iLineWeight, iSymbologyDescription, iFullDescription,
          iPartialDescription, iComponentCount;
    DICTIONARY_SETTINGS_REPORT_GROUPBY groupBy;
};

struct DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE
{
    Int32 iFeatureName, iFeatureDescr, iFeatureType, iElementType, iElementLevel, iTextSize, iCellName,
          iTextHeight, iTextFont, iTextStyle, iDimStyle, iDimScale, iLineStyle, iLineColour, iLineWeight,
          iSymbologyDescription, iFullDescription, iPartialDescription, iFullPath, iComponentCount;
    DICTIONARY_SETTINGS_REPORT_GROUPBY groupBy;
};

struct DICTIONARY_SETTINGS_REPORT_SUMMARY
{
    DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR   error;
    DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE feature;
};

struct DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR
{
    Int32 iFeatureType, iElementType, iElementLevel, iLineColour, iLineWeight, iLineStyle, iTextSize, iCellName,
          iTextStyle, iDimStyle, iDimScale, iTextHeight, iTextFont, iSymbologyDescription, iFullDescription,
          iPartialDescription, iXCoord, iYCoord, iFilePos, iElementID, iComponentCount;
};

struct DICTIONARY_SETTINGS_REPORT_DETAIL
{
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR error;
};

struct DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS
{
    Int32 iLastDialogWidth, iLastDialogHeight;
};

struct DICTIONARY_SETTINGS_REPORT_CACHE_TIME
{
    Int64 lastModelChange, lastErrorListReport, lastErrorSummaryReport, lastFeatureListReport;
};

struct DICTIONARY_SETTINGS_REPORT_CACHE
{
    DICTIONARY_SETTINGS_REPORT_CACHE_TIME time;
    bool biModelModified;
    /* run time, never saved: the row sets of the error list, error summary and feature
       summary, each dropped, conformed and deleted */
    BitMaskP rowMasks[3][3];
};

struct DICTIONARY_SETTINGS_REPORT
{
    char  cWindowTitleA[128];
    char  cReportNameA[256], cUserReportNameA[256], cDatabaseNameA[256];
    Int32 iType, iClipReference, iScaleReference, iAllowDuplicates, iFeatureSummary, iAllErrors, iErrorSummary,
          iWaterMarks, iReportType;
    char  cSqlQueryA[256];
    bool  bResetCounter, bGenerating;
    Int32 iNumEntries, iCertify, iLastDialogWidth, iLastDialogHeight, iLastTabPage, iAddAllModels,
          iAddUndisplayedRefs;
    bool  biBrandingOverride, biAbortReport, biLockActiveFile;
    Int32 iAutoAddAllRefsToggle, iDesignFileNameOpt;
    DICTIONARY_SETTINGS_REPORT_OPTIONS       options;
    DICTIONARY_SETTINGS_REPORT_FILE          file;
    DICTIONARY_SETTINGS_REPORT_DBCOLUMNS     dbColumns;
    DICTIONARY_SETTINGS_REPORT_SQLQUERY      sqlQuery;
    DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS watermarkOpts;
    DICTIONARY_SETTINGS_REPORT_DESIGN        design;
    DICTIONARY_SETTINGS_REPORT_SUMMARY       summary;
    DICTIONARY_SETTINGS_REPORT_DETAIL        detail;
    DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS substitutions;
    DICTIONARY_SETTINGS_REPORT_CACHE         cache;
    QXLIB_LINKEDLISTNODE* pRunList;   /* run time */
    StringList*           pDesignFileList;   /* run time: the design-file list (reportFile.h) */
};

/* The feature tables of the report job being run: what a job file names and what a report
   run loads for a design file that has no brand of its own. Run time, never saved (the
   report settings above are a stored record). */
struct DICTIONARY_SETTINGS_REPORTJOB
{
    char  cStandardNameA[256];     /* the job's standard; empty: the current one */
    Int32 iStoreKind;              /* STORAGE_MODE_DATABASE or STORAGE_MODE_DICTIONARY */
    char  cStoreNameA[256];        /* the job's feature-table database or discipline */
    char  cFeatureTablesA[512];    /* the job's tables, comma list */
    bool  bSkipTableLoading;       /* a report command opens design files itself */
    Int32 iUserKind;               /* the job's batch user: REPFILE_USER_* (repFile.h) */
    Int32 iApplyDefaultScale;      /* the job's apply-default-scale switch; the stored
                                      feature settings keep no such switch */
    Int32 iDesignsSkipped;         /* the job's design files that were not added to the
                                      run (missing, no design file): not checked */
};

/* ---- batch processing ---------------------------------------------------------------- */
struct DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS
{
    char  cSearchTextA[255], cReplaceTextA[255];
    Int32 iWildcards;
    bool  biFileChanged;
    char  cSummaryA[256];
    Int32 iTextCaseSensitive, iEnabled;
};

struct DICTIONARY_SETTINGS_BATCH_COMMANDS
{
    Int32 iSearchForAction, iSearchForMatch;
    char  cSearchFeatureNameA[255];
    Int32 iReplaceWithAction, iReplaceWithMatch;
    char  cReplaceFeatureNameA[255];
    char  cInputFileA[256], cOutputFileA[256], cCommandFileA[256], cOutputDirA[256];
    char  cKeyinA[512];
    Int32 iCommandType, iSubstitutions, iFileType, iWholeWordsOnly, iProcessReferenceFiles;
    /* the features the commands work with; never saved */
    QXLIB_SYMBOLOGYFEATURE* pSearchFeature;
    QXLIB_SYMBOLOGYFEATURE* pReplaceFeature;
    DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS substitutions;
};

struct DICTIONARY_SETTINGS_BATCH_CONFORM { Int32 iDummy; };

struct DICTIONARY_SETTINGS_BATCHPROCESS
{
    Int32 iLastTabPage;
    bool  biPreview;
    DICTIONARY_SETTINGS_BATCH_COMMANDS commands;
    DICTIONARY_SETTINGS_BATCH_CONFORM  conform;
};

struct DICTIONARY_SETTINGS_VIEWREPORT
{
    Int32 iLastDialogWidth, iLastDialogHeight, iLastReportType, iViewSQLQuery;
    Int32 lastMousePtS[2];
    bool  biDontShowConformingElms;
    char  cNameFilterA[32];
    Int32 iModifiedRows;
    void* pRunData;   /* run time */
};

/* ---- drafting ----------------------------------------------------------------------- */
struct DICTIONARY_SETTINGS_DRAFT_TOGGLES { Int32 iAllGroupsOpen; };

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

struct DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_PRESETS
{
    Int32 iDrawingScaleMode, iAllowAnyLib, iAllowAnyCell, iWildcardLevel;
};

/* The Drafting menu's cell selector. */
struct DICTIONARY_SETTINGS_DRAFT_CHOOSECELL
{
    char     cCellNameA[255];
    char     cCellLibraryA[256];
    char     cCellDescrA[255];
    char     cFilterStringA[32];
    Int32    iActiveFilter;
    DPoint3d scaleS, angleS;
    Int32    iRelative, iTrueScale, iApplyDrawingScale, iLastWinWidth, iLastWinHeight, iLastFilterDialogId,
             iSashMinX, iSashMaxX, iSashLastX, iCellSelectorMode, iScrollBarXPos, iScrollBarYPos, iUserCellSize;
    Int32    cellPixSizeS[2];
    Int32    iNumCells, iSaveSettingsUnique, iShowFilter, iShowCellLib, iViewNum;
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_PRESETS presets;
    void*    pRunData;   /* run time */
};

struct DICTIONARY_SETTINGS_DRAFT_DOCKING
{
    Int32 iToggle;
    bool  biShowMenu, biShowToolBox, biShowPreview, biShowListBox, biPromptShowAgain;
};

#define DRAFT_DROPDOWN_SETS  8
#define DRAFT_DROPDOWN_LISTS 32

struct DICTIONARY_SETTINGS_DRAFT_LASTCHOICES
{
    Int32 iOptionsA[DRAFT_DROPDOWN_SETS][DRAFT_DROPDOWN_LISTS];
};

struct DICTIONARY_SETTINGS_DRAFT_DROPDOWN
{
    Int32 iOptionsA[DRAFT_DROPDOWN_SETS];
    DICTIONARY_SETTINGS_DRAFT_LASTCHOICES lastChoices;
};

struct DICTIONARY_SETTINGS_DRAFT_ZRT
{
    Int32 iPoleId, iPoleColourId, iBracketId, iBracketColourId, iLuminaireId, iLuminaireColourId,
          iRemoveIDMode, iType;
    char  cDefinitionFileA[256];   /* the street-light control files last picked; run time */
    char  cValidationFileA[256];
};

/* The Drafting menu's by-ranges values (settings element "ByRanges" of "Draft"); 8-bit texts. */
struct DICTIONARY_SETTINGS_DRAFT_BYRANGES
{
    Int32    iColour, iWeight;
    char     cLineStyleNameA[256];
    double   dTextWidth, dTextHeight, dTextWidthUORs, dTextHeightUORs;
    DPoint3d cellScalePtS;
    char     cTextWidthHintA[256], cTextHeightHintA[256];
    char     cCellScaleXHintA[256], cCellScaleYHintA[256], cCellScaleZHintA[256];
    char     cDimStyleNameA[512], cTextStyleNameA[512];
    char     cTextFontNameA[256];
    Int32    iShowActualSize;
    double   dCurrentScale;
    Int32    iScaleLock;
    char     cLevelNameA[512];
    char     cDisplayLevelNameA[512];   /* as the level list shows it */
};

/* The Drafting menu's settings. */
struct DICTIONARY_SETTINGS_DRAFT
{
    Int32 iActivateIcon;
    char  cActiveFeatureNameA[256];
    char  cActiveKeyinA[8192];
    Int32 iActiveCmdType, iActiveFeatureID, iActiveArrayIndex;
    Int32 iActiveMenuType;   /* 1 full menu, 0 short menu */
    Int32 iActiveMenuPlacement, iActiveDockHeight, iActiveFeatureHide, iActiveFeatureSeparateMenu;
    char  cActiveFilterStringA[32];
    Int32 iActiveFilter, iSaveFilterString, biSingleClickActivate;
    bool  biShowSingleClickHelp;
    DICTIONARY_SETTINGS_DRAFT_TOGGLES    toggles;
    DRAFT_DIALOG_SETTINGS                dialog[DRAFT_DIALOG_SLOTS];
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL chooseCell;
    DICTIONARY_SETTINGS_DRAFT_DOCKING    docking;
    DICTIONARY_SETTINGS_DRAFT_DROPDOWN   dropDown;
    DICTIONARY_SETTINGS_DRAFT_ZRT        zrt;
    DICTIONARY_SETTINGS_DRAFT_BYRANGES   byRanges;
    struct MSDialog* pDialog;   /* the Drafting dialog; run time */
};

/* ---- export and import ---------------------------------------------------------------- */
struct DICTIONARY_SETTINGS_EXPORTDIALOG
{
    bool  iFullNames, iTableName, iGroups, iRanges, iByLevelValues, iHiddenInDraft, iHiddenInAll, iExcelFormat,
          iOpenFile;
    Int32 iHTMLMergeCSS;
};

#define IMPORT_COLUMNS_MAX 40

struct DICTIONARY_SETTINGS_IMPORT_DGNLIB
{
    Int32 iDefaultFeatureType, iDefaultFeatureName;
    bool  biImportLevels, biImportTextStyles, biImportDimensionStyles, biByLevelColour, biByLevelStyle,
          biByLevelWeight;
};

struct DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS
{
    char cCellA[255], cLinearA[255], cTextA[255], cDimA[255], cHatchA[255], cNoteA[255], c3DObjectA[255],
         cAnyTypeA[255];
};

struct DICTIONARY_SETTINGS_IMPORT_GUESS
{
    Int32 iLevelMatchOpt;
    bool  biCell, biLinear, biText, biDim, biHatch, biNote, bi3DObject, biAnyType;
    DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS strings;
};

struct DICTIONARY_SETTINGS_IMPORT_NAMING
{
    Int32 iStripPrefixChars, iStripSuffixChars;
    char  cAddPrefixA[32], cAddSuffixA[32];
};

struct DICTIONARY_SETTINGS_IMPORT_CSV
{
    Int32 iLastWinWidth, iLastWinHeight;
};

struct DICTIONARY_SETTINGS_IMPORT_DIALOGS
{
    DICTIONARY_SETTINGS_IMPORT_CSV importCSV;
};

struct DICTIONARY_SETTINGS_IMPORTDIALOG
{
    char   cSeparatorA[255];
    Int32  iFieldTypesA[IMPORT_COLUMNS_MAX], iColWidthsA[IMPORT_COLUMNS_MAX], iColumnIndexA[IMPORT_COLUMNS_MAX];
    char   cCommentSymbolsA[32];
    char   cWhereClauseA[255];
    double dSkipLines, dNumColumns, dPreviewLines;
    char   cSkipCharsA[32], cTextQualifierA[32];
    char   cDatabaseNameA[64], cTableNameA[64];
    Int32  iHaveSisterFile;
    char   cActiveFieldTypeA[128];
    Int32  wildcardLevel;
    char   cCharEncodingA[127];
    bool   biGuessFeatureType;
    DICTIONARY_SETTINGS_IMPORT_DGNLIB  dgnlib;
    DICTIONARY_SETTINGS_IMPORT_GUESS   guessFeatureType;
    DICTIONARY_SETTINGS_IMPORT_NAMING  naming;
    DICTIONARY_SETTINGS_IMPORT_DIALOGS dialog;
    char   cSisterFileA[256];   /* the GDM header file; not saved */
};

/* ---- the rest of the dialog member ------------------------------------------------------ */
/* Client and server installation; never saved. */
struct DICTIONARY_SETTINGS_INSTALL
{
    Int32 iClientInstall;        /* 0: the client update switch is forced off */
    bool  bCheckServerUpdates, bCheckClientUpdates;
    char  cClientDirA[256];      /* the client and server folders as the installation check read them */
    char  cServerDirA[256];
    char  cClientBinPathA[256];  /* QUILLMARSH_CLIENT_BIN_PATH */
    char  cServerBinPathA[256];  /* QUILLMARSH_SERVER_BIN_PATH */
    char  cMenuFileA[256], cConfigFileA[256], cTemplateFileA[256];   /* the server's files */
    char  cClientConfigFileA[256], cVersionFileA[256];
    char  cServerDefaultCfgA[256];   /* the server's default configuration of new disciplines */
    char  cHelpVariableA[256];   /* the variable behind the focused item of the client settings */
    char  cServerVersionA[64], cNewServerVersionA[64];
    char  cClientVersionA[64], cNewClientVersionA[64];
    bool  bClientVersionChanged; /* stays set for the run */
    bool  bManualUpdatePending;  /* the user edits the defining configuration file by hand */
};

/* The replacement text last entered for a text that did not meet its feature. */
struct DICTIONARY_SETTINGS_CHOOSETEXT
{
    char  cTextA[255];
    char* cPreviousUserEntriesP;
    char  cPatternA[256];        /* the required pattern that text was entered for; not saved */
};

struct DICTIONARY_SETTINGS_HISTO
{
    Int32 iXMajorInterval, iXMinorInterval, iYInterval, iChartType;
    char  cCreationDateA[256], cModifyDateA[256], cFirstElmCreateDateA[256], cLastElmModifyDateA[256];
    Int32 iTotalElmCount, iTotalElmsInScanRange, iXWinSize, iYWinSize, iShowWatermarks, iShowScanPeriod;
    char  cElmsNotWrittenA[256];
    Int32 iAllModels, iIncludeReferences;   /* what the graph gathers from; not saved */
};

struct DICTIONARY_SETTINGS_PROMPTS_DISABLED
{
    Int32 iOverwriteWatermarks, iMultipleMarkers, iMultipleWatermarks, iOverwriteExistReport, iBatchCommandPrompt,
          iDifferingWMSettings, iDifferingNestingLevel, iDifferingFeatureTables, iViewReportConformTo,
          iViewReportDrop, iViewReportDelete, iDisplayConformingElms, iGeoreferencedModels, iCheckCellLevels,
          iDebugCrash, iMaxLoggableErrors, iExceeded255Refs, iExportMergeDictionaries, iScanPeriodDefined,
          iConnectDGNLIBPrompt, iCreateNewDisciplineConfig;
};

struct DICTIONARY_SETTINGS_PROMPTS_ENABLED
{
    Int32 iColourTableChanged, iLocalStyleDef, iDropCell;
};

struct DICTIONARY_SETTINGS_PROMPTS
{
    DICTIONARY_SETTINGS_PROMPTS_DISABLED disabled;
    DICTIONARY_SETTINGS_PROMPTS_ENABLED  enabled;
};

struct DICTIONARY_SETTINGS_ADMIN
{
    Int32 iLastTabPage;
    /* run time, never saved */
    char  cInboxTextA[256];
    char  cNewPasswordA[32], cConfirmPasswordA[32];
};

/* The text prompt (dialog 66) is bound to these. */
struct DICTIONARY_SETTINGS_TEXTPROMPT
{
    MSWChar cText[1025];       /* the longest text any prompt takes (1023), and one more to
                                  tell a longer entry from one that fits */
    MSWChar cPrompt[256];
    MSWChar cPatterns[512];    /* as shown: "; " between the patterns */
    MSWChar cHelp[512];
    MSWChar cLabels[5][32];
    MSWChar cHelpFile[256];    /* the document the help opens; empty for none */
};

/* The modal pickers' exchange fields: ranges (dialogs 72, 74, 73), the level map (33), the
   level names (71) and the feature tables (78); run time, never saved. */
struct DICTIONARY_SETTINGS_PICKERS
{
    char         cColourRangesA[512];
    Int32        iColourMode;
    char         cWeightRangesA[512];
    Int32        iWeightMode;
    char         cStyleRangesA[512];
    Int32        iStyleMode;           /* the level whose model's styles the list shows; 0 none */
    MSWChar      cLevelMap[512];
    Int32        iLevelMapMode;
    MSWChar*     pLevelNames;          /* growing, ','-separated */
    UInt8        levelListOptions[4];  /* names form, then three flags of the level list */
    Int32        iLevelsSelected, iLevelsTotal;
    DgnModelRefP pLevelModel;
    Int32        iLevelFirstSelected;  /* the level list's first selected row, -1 none */
    BitMaskP     pLevelMask;           /* the level map's display mask while it is open */
    MSWChar*     pFeatureTables;       /* growing, ','-separated */
    Int32        iTableStoreKind;      /* 1 a discipline folder, else a database */
    MSWChar      cTableStore[512];     /* the folder or the database */
    MSWChar      cTableDiscipline[256];
    MSWChar      cTableTitle[256];
};

/* The discipline manager's state (dialogs 58, 59 and 98); run time, never saved. The
   edited discipline's page fields have no storage in this system. */
struct DICTIONARY_SETTINGS_DISCIPLINES
{
    Int32   iMode;                 /* 0 feature-table disciplines, 1 reporting disciplines */
    Int32   bSettingsAllowed;
    MSWChar cListDirW[256];        /* the folder the list shows */
    MSWChar cLockedListW[256];
    char    cActiveNameA[256];
    MSWChar cFileDsnPathW[1024];   /* ';'-separated File DSN search path */
    Int32   iEditStorageType;      /* 0 database, 1 native, 2 read-only native */
    MSWChar cEditTitleW[256];      /* the Discipline Settings dialog's title */
    /* the edited discipline */
    char    cEditNameA[256];
    UInt8   bEditModified;
    char    cEditCfgFileA[MAXFILELENGTH];
    char    cEditCopyFromA[256];
    char    cEditBorderFileA[MAXFILELENGTH];
    char    cEditBorderModelA[512];
    Int32   iEditBorderKind;       /* 0 reference file, else cell */
    char    cEditMasterUnitA[64], cEditSubUnitA[64];
    Int32   iEditMasterUnit, iEditSubUnit;
    double  dEditBorderScale;
};

/* The user manager's run state (dialog 21); never saved. The password fields show one
   '*' a character of the working profile's password, or the text being typed. */
struct DICTIONARY_SETTINGS_USERMANAGER
{
    char  cPasswordA[32], cConfirmPasswordA[32];
    char  cMailboxA[256];
    UInt8 bListModified;          /* enables Save */
    UInt8 bOwnProfileModified;    /* the logged-in user's profile changed */
    UInt8 bOwnPasswordChanged;    /* the logged-in user's password changed or profile deleted */
};

struct DICTIONARY_SETTINGS_DIALOG
{
    DICTIONARY_SETTINGS_FEATURE      feature;
    DICTIONARY_SETTINGS_FTM          ftm;
    DICTIONARY_SETTINGS_TOOLS        tools;
    DICTIONARY_SETTINGS_FTE          fte;
    DICTIONARY_SETTINGS_CONFORM      conform;
    DICTIONARY_SETTINGS_REPORT       report;
    DICTIONARY_SETTINGS_BATCHPROCESS batchProcess;
    DICTIONARY_SETTINGS_VIEWREPORT   viewReport;
    DICTIONARY_SETTINGS_DRAFT        draft;
    DICTIONARY_SETTINGS_EXPORTDIALOG exportDialog;
    DICTIONARY_SETTINGS_IMPORTDIALOG importDialog;
    DICTIONARY_SETTINGS_INSTALL      install;
    DICTIONARY_SETTINGS_CHOOSETEXT   chooseText;
    DICTIONARY_SETTINGS_HISTO        histo;
    DICTIONARY_SETTINGS_PROMPTS      prompts;
    DICTIONARY_SETTINGS_ADMIN        admin;
    /* run time, never saved */
    struct MSDialog*               pLastToolDialog;   /* the dialog the last tool was started from */
    DICTIONARY_SETTINGS_TEXTPROMPT textPrompt;
    DICTIONARY_SETTINGS_PICKERS    pickers;
    DICTIONARY_SETTINGS_DISCIPLINES disciplines;
    DICTIONARY_SETTINGS_USERMANAGER users;
};

/* ---- the conform run ------------------------------------------------------------------ */
/* Where the interactive conform run stands between commands. */
struct ConformPositionS
{
    UInt32       resumeFilePos;        /* 0: at the start of the model */
    UInt32       unmatchedFilePos;     /* 0: no element shown */
    UInt64       unmatchedElementId;
    UInt64       lastStoppedElementId; /* never stopped at again */
    UInt32       componentOffset;
    DgnModelRefP unmatchedModel;
    UInt32       headerFilePos;
    UInt32       savedResumeFilePos;
};

#define CONFORM_CHECK_FLAGS 10

/* The running conform check; never saved. */
struct DICTIONARY_SETTINGS_CONFORMRUN
{
    ConformPositionS      position;
    QXLIB_SYMBOLOGYDIALOG feature, byRangesFeature;   /* the engine's and the dialogs' working features */
    QXLIB_LINKEDLISTNODE* candidateList;
    UInt32                endFilePos;                 /* the model's end when the run started */
    Int32                 ignoreGroupId;              /* -1: none */
    char                  cTrackingTableA[256];
    UInt8                 checkFlags[CONFORM_CHECK_FLAGS];   /* model-wide checks: started, fix applied, done flags */
    bool                  bQuietFind;
    bool                  bFeaturesAdded;             /* suggestions filed since the Conform dialog opened */
    bool                  bListRefresh;               /* the matches list is being rebuilt */
    bool                  bCandidateChanged;          /* the candidate's working copy is stale */
    bool                  bLayoutInProgress;          /* the Conform dialog is being laid out */
    Int32                 runningDialogId;            /* dialog of the running conform; 0: none */
    bool                  bChangeAllNoChange;         /* change all: nothing written yet */
    bool                  bChangeAllChanged;          /* change all: a component was written */
    Int32                 elementCount;               /* the model's graphic elements when the run started */
    char                  cLevelSummaryA[256];        /* the user summary of conform.cLevelDescrA */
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
    UInt8  bAutoLoginDefaultValue;   /* _QUILLMARSH_AUTOLOGIN_DEFAULTVALUE */
    UInt8  bAutoLoginUserDefined;    /* _QUILLMARSH_AUTOLOGIN_USERDEFINED: the user's own AutoLogin is kept */
    Int32  iReportMaxLoggable;       /* _QUILLMARSH_REPORT_MAXLOGGABLE */
    UInt8  bReportPromptMaxLog;      /* _QUILLMARSH_REPORT_PROMPTMAXLOG */
    UInt8  bCheckCells;              /* _QUILLMARSH_CHECK_CELLS */
    UInt8  bCheckText;               /* _QUILLMARSH_CHECK_TEXT */
    char   cDrawingScaleDefaultValueA[32];     /* _QUILLMARSH_DRAWINGSCALE_DEFAULT_VALUE */
    char   cBilingualTextLanguage1A[64];       /* _QUILLMARSH_BILINGUAL_TEXT_LANGUAGE_1 */
    char   cBilingualTextLanguage2A[64];       /* _QUILLMARSH_BILINGUAL_TEXT_LANGUAGE_2 */
    /* derived switches no variable names directly */
    UInt8  bDrawingScaleDefaultOverride;   /* the default drawing scale wins over the allowed list */
    UInt8  bClipToPlotBoundary;
    /* checking, reporting and drafting */
    UInt8  bReportTracking;                  /* _QUILLMARSH_REPORT_TRACKING */
    UInt8  bCheckTags;                       /* _QUILLMARSH_CHECK_TAGS */
    UInt8  bAllowUnknownConformingCells;     /* _QUILLMARSH_ALLOW_UNKNOWN_CONFORMING_CELLS */
    UInt8  bCheckSharedCellDef;              /* _QUILLMARSH_CHECK_SHAREDCELLDEF */
    UInt8  bCheckCellComponents;             /* _QUILLMARSH_CHECK_CELLCOMPONENTS */
    UInt8  bCheckComplexComponents;          /* _QUILLMARSH_CHECK_COMPLEXCOMPONENTS */
    UInt8  bWatermarksInstantInvalidate;     /* _QUILLMARSH_WATERMARKS_INSTANTINVALIDATE */
    UInt8  bCheckDimensionEditing;           /* _QUILLMARSH_CHECK_DIMENSIONEDITING */
    UInt8  bSupportVornel;                   /* _QUILLMARSH_SUPPORT_VORNEL */
    UInt8  bDraftMenusOrderByDescription;    /* _QUILLMARSH_DRAFT_MENUS_ORDERBYDESCRIPTION */
    UInt8  bTableOrderByDescription;         /* _QUILLMARSH_TABLE_ORDERBY_DESCRIPTION */
    double dMaxReprojectedErrorUors;         /* _QUILLMARSH_MAX_REPROJECTED_ERROR_UORS */
    UInt8  bTextForceColourOverrideMatch;    /* _QUILLMARSH_TEXT_FORCECOLOUROVERRIDEMATCH */
    /* folders and locks */
    MSWChar cDisciplinesDirW[256];           /* _QUILLMARSH_DISCIPLINES_DIR */
    MSWChar cReportDisciplinesDirW[256];     /* _QUILLMARSH_REPORT_DISCIPLINES_DIR */
    MSWChar cStandardsDirW[256];             /* QUILLMARSH_STANDARDS_DIR */
    char   cLockStandardNameA[256];          /* QUILLMARSH_LOCK_STANDARD_NAME */
    char   cLockDisciplineNameA[256];        /* QUILLMARSH_LOCK_DISCIPLINE_NAME */
    /* bilingual text and naming conventions */
    char   cBilingualTextKeyin1A[256];       /* _QUILLMARSH_BILINGUAL_TEXT_KEYIN_1 */
    char   cBilingualTextKeyin2A[256];       /* _QUILLMARSH_BILINGUAL_TEXT_KEYIN_2 */
    char   cBilingualTextInitialKeyinA[512]; /* _QUILLMARSH_BILINGUAL_TEXT_INITIAL_KEYIN */
    char   cBilingualTextTemplateFileA[512]; /* _QUILLMARSH_BILINGUAL_TEXT_TEMPLATE_FILE */
    UInt8  bConventionFilenamePrompt;        /* _QUILLMARSH_CONVENTION_FILENAME_PROMPT */
    UInt8  bConventionModelnamePrompt;       /* _QUILLMARSH_CONVENTION_MODELNAME_PROMPT */
    char   cConventionModelnameHelpFileA[256]; /* _QUILLMARSH_CONVENTION_MODELNAME_HELP_FILE */
    char   cConventionFilenameHelpFileA[256];  /* _QUILLMARSH_CONVENTION_FILENAME_HELP_FILE */
    /* references, reports and certification */
    UInt8  bPromptRefAttached;               /* _QUILLMARSH_PROMPT_REF_ATTACHED */
    UInt8  bPromptRefDetached;               /* _QUILLMARSH_PROMPT_REF_DETACHED */
    UInt8  bPromptRefModified;               /* _QUILLMARSH_PROMPT_REF_MODIFIED */
    Int32  iReportRefsNestLevel;             /* _QUILLMARSH_REPORT_REFS_NESTLEVEL */
    Int32  iCertifyCheckReferenceWatermarks; /* _QUILLMARSH_CERTIFY_CHECK_REFERENCE_WATERMARKS */
    UInt8  bReportAutoGetRefs;               /* _QUILLMARSH_REPORT_AUTOGETREFS */
    Int32  iReportAutoGetModels;             /* _QUILLMARSH_REPORT_AUTOGETMODELS: negative imposes, positive defaults */
    UInt8  bCertifyNoDifferingStgs;          /* _QUILLMARSH_CERTIFY_NO_DIFFERING_STGS */
    UInt8  bReportRefsScaleIndependent;      /* _QUILLMARSH_REPORT_REFS_SCALEINDEPENDENT */
    UInt8  bCheckV7Elements;                 /* _QUILLMARSH_CHECK_V7_ELEMENTS */
    UInt8  bCheckV8Elements;                 /* _QUILLMARSH_CHECK_V8_ELEMENTS */
    UInt8  bCheckDwgElements;                /* _QUILLMARSH_CHECK_DWG_ELEMENTS */
    UInt8  bAllowAnyColourTable;             /* _QUILLMARSH_ALLOW_ANY_COLOURTABLE */
    UInt8  bPromptColourTableOnFileOpen;     /* _QUILLMARSH_PROMPT_COLOURTABLE_ON_FILE_OPEN */
    Int32  iPromptColourTableRemap;          /* _QUILLMARSH_PROMPT_COLOURTABLE_REMAP */
    /* upgrades, features, drawing scale and certification */
    UInt8  bReportDoubleCrossOnFail;         /* _QUILLMARSH_REPORT_DOUBLECROSS_ON_FAIL */
    UInt8  bWarnMajorUpgrade;                /* _QUILLMARSH_WARN_MAJOR_UPGRADE */
    UInt8  bWarnMinorUpgrade;                /* _QUILLMARSH_WARN_MINOR_UPGRADE */
    UInt8  bFeaturesShowSuggested;           /* _QUILLMARSH_FEATURES_SHOWSUGGESTED */
    UInt8  bDrawingScaleAllowNone;           /* _QUILLMARSH_DRAWINGSCALE_ALLOW_NONE */
    UInt8  bCertifyCheckReferenceMarkerCells;/* _QUILLMARSH_CERTIFY_CHECK_REFERENCE_MARKERCELLS */
    char   cReportNamingA[256];              /* _QUILLMARSH_REPORT_NAMING */
    char   cSqlLongStringA[128];             /* _QUILLMARSH_SQL_LONG_STRING; empty: the driver decides */
    Int32  iReportUseRefClipping;            /* _QUILLMARSH_REPORT_USEREFCLIPPING */
    char   cReportOutputDefaultNameA[256];   /* _QUILLMARSH_REPORT_OUTPUT_DEFAULT_NAME */
    char   cMenuNameA[64];                   /* _QUILLMARSH_MENU_NAME */
    Int32  iDrawingScaleUseDefault;          /* _QUILLMARSH_DRAWINGSCALE_USE_DEFAULT */
    /* watermark reporting, users and the drawing-scale key-in */
    Int32  iWatermarksCheckRaster;           /* _QUILLMARSH_WATERMARKS_CHECK_RASTER */
    Int32  iWatermarksCheckMetadata;         /* _QUILLMARSH_WATERMARKS_CHECK_METADATA */
    Int32  iWatermarksOverwrite;             /* _QUILLMARSH_WATERMARKS_OVERWRITE */
    UInt8  bUsersAllowGroups;                /* _QUILLMARSH_USERS_ALLOW_GROUPS */
    char   cUsersCurrentGroupA[256];         /* _QUILLMARSH_USERS_CURRENT_GROUP */
    Int32  iWindowsAuthentication;           /* _QUILLMARSH_WINDOWS_AUTHENTICATION */
    char   cDrawingScaleCommandA[256];       /* _QUILLMARSH_DRAWINGSCALE_COMMAND, unexpanded */
    /* model-wide checks, text replacement, branding and border sheets */
    UInt8  bCheckSignatureCell;              /* _QUILLMARSH_CHECK_SIGNATURECELL */
    UInt8  bSignatureCellAllowOne;           /* _QUILLMARSH_SIGNATURECELL_ALLOW_ONE */
    UInt8  bSignatureCellDefaultModel;       /* _QUILLMARSH_SIGNATURECELL_DEFAULT_MODEL */
    UInt8  bCheckTitleBlock;                 /* _QUILLMARSH_CHECK_TITLEBLOCK */
    UInt8  bTitleBlockAllowOne;              /* _QUILLMARSH_TITLEBLOCK_ALLOW_ONE */
    UInt8  bTitleBlockDefaultModel;          /* _QUILLMARSH_TITLEBLOCK_DEFAULT_MODEL */
    UInt8  bCheckBorderSheets;               /* _QUILLMARSH_CHECK_BORDERSHEETS */
    UInt8  bBorderSheetsDefaultModel;        /* _QUILLMARSH_BORDERSHEETS_DEFAULT_MODEL */
    char   cReplaceTextDateStringA[128];     /* _QUILLMARSH_REPLACETEXT_DATE_STRING */
    char   cReplaceTextDateFormatA[64];      /* _QUILLMARSH_REPLACETEXT_DATE_FORMAT */
    char   cReplaceTextDictVersionStringA[256];  /* _QUILLMARSH_REPLACETEXT_DICTVERSION_STRING */
    char   cReplaceTextUserDefinedStringA[256];  /* _QUILLMARSH_REPLACETEXT_USERDEFINED_STRING */
    char   cReplaceTextAppVersionStringA[256];   /* _QUILLMARSH_REPLACETEXT_APP_VERSION_STRING */
    UInt8  bBrandingAuto;                    /* _QUILLMARSH_BRANDING_AUTO */
    UInt8  bBrandingOverride;                /* _QUILLMARSH_BRANDING_OVERRIDE */
    UInt8  bBrandingCertify;                 /* _QUILLMARSH_BRANDING_CERTIFY */
    UInt8  bBrandingDisableAutoload;         /* _QUILLMARSH_BRANDING_DISABLE_AUTOLOAD */
    UInt8  bBorderSheetsPlotShapeExists;     /* _QUILLMARSH_BORDERSHEETS_PLOTSHAPE_EXISTS */
    UInt8  bBorderSheetsIgnoreOutside;       /* _QUILLMARSH_BORDERSHEETS_IGNORE_OUTSIDE */
    UInt8  bBorderSheetsDisallowOutside;     /* _QUILLMARSH_BORDERSHEETS_DISALLOW_OUTSIDE */
    char   cReportTemplateAceDsnXlsA[512];   /* _QUILLMARSH_REPORT_TEMPLATE_ACE_DSN_XLS */
    char   cReportTemplateJetDsnXlsA[512];   /* _QUILLMARSH_REPORT_TEMPLATE_JET_DSN_XLS (or the older _DSN_XLS) */
    UInt8  bReportCustomCommandsLocked;      /* _QUILLMARSH_REPORT_CUSTOM_COMMANDS_LOCKED */
    double dBorderSheetsErrorScale;          /* _QUILLMARSH_BORDERSHEETS_ERROR_SCALE */
    UInt8  bCheckMultilineDims;              /* _QUILLMARSH_CHECK_MULTILINE_DIMS */
    UInt8  bReportRefsLegacyNesting;         /* _QUILLMARSH_REPORT_REFS_LEGACY_NESTING */
    UInt8  bDisciplinesEnabled;              /* _QUILLMARSH_DISCIPLINES_ENABLED */
    UInt8  bDatabasesEnabled;                /* _QUILLMARSH_DATABASES_ENABLED */
    char   cTechSupportUrlA[256];            /* _QUILLMARSH_TECHSUPPORT_URL */
    UInt8  bCheck3dObjects;                  /* _QUILLMARSH_CHECK_3D_OBJECTS */
    UInt8  bToolsReorderAllWindows;          /* _QUILLMARSH_TOOLS_REORDERALLWINDOWS */
    UInt8  bWatermarksCheckClippedRefElms;   /* _QUILLMARSH_WATERMARKS_CHECK_CLIPPEDREFELMS */
    UInt8  bDrawingScaleAnnoLock;            /* _QUILLMARSH_DRAWINGSCALE_ANNO_LOCK */
    UInt8  bWatermarksCheckExtractedModels;  /* _QUILLMARSH_WATERMARKS_CHECK_EXTRACTEDMODELS */
    UInt8  bWatermarksCheckHiddenModels;     /* _QUILLMARSH_WATERMARKS_CHECK_HIDDENMODELS */
    UInt8  bWatermarksRecursiveRefs;         /* _QUILLMARSH_WATERMARKS_RECURSIVEREFS */
    UInt8  bWatermarksAllowInvalidMarkers;   /* _QUILLMARSH_WATERMARKS_ALLOW_INVALID_MARKERS */
    UInt8  bDraftIgnoreSubmenuLimit;         /* _QUILLMARSH_DRAFT_IGNORE_SUBMENULIMIT */
    UInt8  bCheckContinuousIsZero;           /* _QUILLMARSH_CHECK_CONTINUOUSISZERO */
    /* texts the record owns (comConfig_freeVariables releases them); null when not set */
    TChar* cConventionModelnameP;            /* _QUILLMARSH_CONVENTION_MODELNAME */
    TChar* cConventionFilenameP;             /* _QUILLMARSH_CONVENTION_FILENAME */
    TChar* cConventionModelnameDescrP;       /* _QUILLMARSH_CONVENTION_MODELNAME_DESCR */
    TChar* cConventionFilenameDescrP;        /* _QUILLMARSH_CONVENTION_FILENAME_DESCR */
    TChar* cConventionModelnameHelpStringP;  /* _QUILLMARSH_CONVENTION_MODELNAME_HELP_STRING, ";" as line breaks */
    TChar* cConventionFilenameHelpStringP;   /* _QUILLMARSH_CONVENTION_FILENAME_HELP_STRING, ";" as line breaks */
    TChar* cWatermarkCellExclusionsP;        /* _QUILLMARSH_WATERMARK_CELL_EXCLUSIONS */
    TChar* cAllowedTableNamesP;              /* _QUILLMARSH_ALLOWED_TABLE_NAMES */
    TChar* cDisallowedTableNamesP;           /* _QUILLMARSH_DISALLOWED_TABLE_NAMES */
    TChar* cWatermarkCrossP;                 /* _QUILLMARSH_WATERMARK_CROSS */
    TChar* cCertifyPrewatermarkKeyinP;       /* _QUILLMARSH_CERTIFY_PREWATERMARK_KEYIN */
    TChar* cCertifyPostwatermarkKeyinP;      /* _QUILLMARSH_CERTIFY_POSTWATERMARK_KEYIN */
    TChar* cDrawingScaleValuesP;             /* _QUILLMARSH_DRAWINGSCALE_VALUES, without "[" "]" */
    TChar* cColourTablesP;                   /* _QUILLMARSH_COLOURTABLES, file list */
    TChar* cReportIgnoredRefFilesP;          /* _QUILLMARSH_REPORT_IGNORED_REFFILES, file list */
    TChar* cSignatureCellCellLibsP;          /* _QUILLMARSH_SIGNATURECELL_CELLLIBS, file list */
    TChar* cTitleBlockCellLibsP;             /* _QUILLMARSH_TITLEBLOCK_CELLLIBS, file list */
    TChar* cBorderSheetsP;                   /* _QUILLMARSH_BORDERSHEETS, file list */
    TChar* cFileDsnDirP;                     /* _QUILLMARSH_FILEDSN_DIR, file list */
    TChar* cReportFileDsnDirP;               /* _QUILLMARSH_REPORT_FILEDSN_DIR, file list */
    TChar* cWatermarkLevelExclusionsP;       /* _QUILLMARSH_WATERMARK_LEVEL_EXCLUSIONS */
    TChar* cSignatureCellCellsP;             /* _QUILLMARSH_SIGNATURECELL_CELLS */
    TChar* cTitleBlockCellsP;                /* _QUILLMARSH_TITLEBLOCK_CELLS */
    TChar* cPlaceBorderKeyinP;               /* _QUILLMARSH_PLACE_BORDER_KEYIN */
    TChar* cBrandingRenameTablesP;           /* _QUILLMARSH_BRANDING_RENAME_TABLES, untrimmed */
    TChar* cBorderSheetsPlotShapeP;          /* _QUILLMARSH_BORDERSHEETS_PLOT_SHAPE */
    TChar* cReportCustomCommandsP;           /* _QUILLMARSH_REPORT_CUSTOM_COMMANDS */
    TChar* cReportCustomMvbaP;               /* _QUILLMARSH_REPORT_CUSTOM_MVBA */
    TChar* cCheckIgnoredLevelsP;             /* _QUILLMARSH_CHECK_IGNORED_LEVELS */
};

#define QX_SUPPORTED_ELEMENT_TYPES 22

struct DICTIONARY_SETTINGS
{
    DICTIONARY_SETTINGS_LOGIN  login;
    DICTIONARY_SETTINGS_LOG    log;
    DICTIONARY_SETTINGS_DIALOG dialog;
    /* run time, never saved */
    QXLIB_SYMBOLOGYFEATURE*   featureForest;   /* the first loaded table's root, or null */
    MSWChar                   appTaskId[64];   /* the host's task id of the add-in */
    MSWChar                   productName[64];
    VersionNumber             appVersion;      /* the add-in's version as the host reports it */
    VersionNumber             productVersion;  /* the host's version */
    /* host element types whose symbology the product reads; a 0 slot names no type */
    Int32                     supportedElementTypes[QX_SUPPORTED_ELEMENT_TYPES];
    bool                      graphicsMode;    /* 1 in a graphical run */
    Int32                     iNonGraphical;   /* non-zero when loaded as an initial application */
    MSColorPalette*           colourPalette;   /* the dialogs' colour palette, or null when the host made none */
    RgbColorDef               colourTable[256]; /* the active colour table, see below */
    char                      companyName[256];
    UserProfile               currentUser;
    DICTIONARY_SETTINGS_CONFORMRUN conformRun;
    MSWChar                   appPath[1024];   /* the add-in's path as the host passed it */
    MSWChar                   appDir[1024];    /* its device and folder */
    bool                      jobUserReport, jobUserCertify, jobUserSigning;
    DICTIONARY_SETTINGS_CONFIG config;
    QXLIB_LINKEDLISTNODE*     tableList;       /* loaded tables (FEATURE_TABLE_INFO members), or null */
    QXLIB_LINKEDLISTNODE*     usersList;       /* the users file's profiles (UserProfile members), or null */
    MSWChar                   workspaceName[256];  /* the host's workspace and workset at load */
    MSWChar                   worksetName[256];
    UInt32                    clipboardFormatFte;  /* the host's id of "Quillmarsh FTE Listbox" */
    DICTIONARY_SETTINGS_REPORTJOB reportJob;
    char                      disciplineCfgFileA[MAXFILELENGTH];  /* the loaded discipline's configuration file, shown */
    Int32                     toolboxDialogId;     /* the product toolbox the toolbox key-in opened, 0: none */
    char                      watermarkCommentA[256];  /* the sign-drawing dialog's comment, which the signing reads */
    MSWChar                   lastImportFile[MAXFILELENGTH];  /* the file the last import command read */
};
/* the start-up's zero fill of the whole record must be defined */
static_assert(std::is_trivially_copyable_v<DICTIONARY_SETTINGS>);

/* The records' 8-bit texts are Windows-1252 also where dialogs reach them. */
#define MAINSETTINGS_CP1252(Rec) CEXPR_RECORD_CODEPAGE(Rec, CEXPR_CODEPAGE_WINDOWS1252)
MAINSETTINGS_CP1252(UserProfile);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_LOGIN);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FEATURE_FIND);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FEATURE);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FTM_SELECTED);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FTM_SYNC);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FTM);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_DRAWINGSCALE);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_DRAFT_ZRT);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_TOOLS_COLOURS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_PICKERS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_DISCIPLINES);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_USERMANAGER);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_TOOLS_WEIGHTS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_TOOLS_STYLES);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_TOOLS_TEXT);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_TOOLS_REGEX);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FTE_CELLS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FTE_PROPS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FTE_FILTER);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_FTE_TAGS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_CONFORM_FILTER);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_CHOOSECELL_PRESETS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_CHOOSECELL);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_BYRANGES);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_CONFORM);
MAINSETTINGS_CP1252(REPORT_CUSTOM_Command);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_REPORT_FILE);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_REPORT_DBCOLUMNS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_REPORT_SQLQUERY);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_REPORT);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_BATCH_COMMANDS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_VIEWREPORT);
MAINSETTINGS_CP1252(DRAFT_DIALOG_SETTINGS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_DRAFT_CHOOSECELL);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_DRAFT_BYRANGES);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_DRAFT);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_IMPORT_NAMING);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_IMPORTDIALOG);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_INSTALL);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_ADMIN);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_CHOOSETEXT);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_HISTO);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_CONFORMRUN);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS_CONFIG);
MAINSETTINGS_CP1252(DICTIONARY_SETTINGS);
#undef MAINSETTINGS_CP1252

extern DICTIONARY_SETTINGS gSettings;

/* gSettings.colourTable keeps the active colour table as the product reads it: colour i
   below 255 at position i + 1, colour 255 (the background) at position 0. */
constexpr int mainSettings_colourTablePosition(unsigned colour)
{
    return colour < 255 ? int(colour) + 1 : 0;
}

/* The supported element types a new record starts with, in slot order. */
extern const Int32 gDefaultSupportedElementTypes[QX_SUPPORTED_ELEMENT_TYPES];
