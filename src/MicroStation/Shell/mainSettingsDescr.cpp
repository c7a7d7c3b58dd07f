/* The one description of the settings record: every sub-record's field list, from which the
   host's C-expression publication resolves the access strings ("gSettings.dialog.conform.
   period.date1.iYear", "gSettings.dialog.draft.dialog [ iDialogNum ].iMenuBar"). Each list
   names every member in declaration order; sizes, offsets, bounds and code pages come from
   the declarations in mainSettings.h. */
#include "mainSettingsDescr.h"
#include "featureRecord.h"
#include "mainSettings.h"

// Publishes the settings record and the records nested in it to the MDL host as C-expression
// types, so that text access strings can reach their members at run time. Each record passes
// through four stages: a published name, a field list macro, a type object generated from the two,
// and a row in the resource table that gives the type object an id. All names come before the
// first type, and the types run from inner records to outer ones, ending with the root,
// DICTIONARY_SETTINGS. A new record therefore needs an entry at each of the four stages.
CEXPR_RECORD_NAME(RgbColorDef, "RgbColorDef");
// The name is written twice, once as a C++ token and once as text. The compiler can check only the
// token; a misspelt string would still build. When a type is renamed, change both together.
CEXPR_RECORD_NAME(VersionNumber, "VersionNumber");
// UserProfile has offset 0 in the resource table, while the two names above it have 103 and 104.
// The position of a name in this block therefore says nothing about its id; only the number in the
// table row does.
CEXPR_RECORD_NAME(UserProfile, "UserProfile");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_LOGIN, "DICTIONARY_SETTINGS_LOGIN");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_LOG, "DICTIONARY_SETTINGS_LOG");
// A nested record gets a published name of its own, here the parent's type name plus _FIND, _KEYIN
// or _SCANTYPE. These are type names. An access string uses the member name from the parent's
// field list instead, as in dialog.feature.find.
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FEATURE_FIND, "DICTIONARY_SETTINGS_FEATURE_FIND");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FEATURE_KEYIN, "DICTIONARY_SETTINGS_FEATURE_KEYIN");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FEATURE_SCANTYPE, "DICTIONARY_SETTINGS_FEATURE_SCANTYPE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FEATURE, "DICTIONARY_SETTINGS_FEATURE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTM_SELECTED, "DICTIONARY_SETTINGS_FTM_SELECTED");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTM_SYNC, "DICTIONARY_SETTINGS_FTM_SYNC");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTM, "DICTIONARY_SETTINGS_FTM");
// The published name follows the declared type and not a common prefix. ScanStatisticsS,
// REPORT_CUSTOM_Command, DRAFT_DIALOG_SETTINGS and ConformPositionS stand in this block without
// the DICTIONARY_SETTINGS prefix and keep their own mix of upper and lower case.
CEXPR_RECORD_NAME(ScanStatisticsS, "ScanStatisticsS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAWINGSCALE, "DICTIONARY_SETTINGS_DRAWINGSCALE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_DISPLAY, "DICTIONARY_SETTINGS_TOOLS_DISPLAY");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_SCAN, "DICTIONARY_SETTINGS_TOOLS_SCAN");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE, "DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_MESSAGES, "DICTIONARY_SETTINGS_TOOLS_MESSAGES");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS, "DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_DRAFTTEXT, "DICTIONARY_SETTINGS_TOOLS_DRAFTTEXT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_LEVELS, "DICTIONARY_SETTINGS_TOOLS_LEVELS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_COLOURS, "DICTIONARY_SETTINGS_TOOLS_COLOURS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_WEIGHTS, "DICTIONARY_SETTINGS_TOOLS_WEIGHTS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_STYLES, "DICTIONARY_SETTINGS_TOOLS_STYLES");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_TEXT, "DICTIONARY_SETTINGS_TOOLS_TEXT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_REGEX, "DICTIONARY_SETTINGS_TOOLS_REGEX");
// Two type names end in PROMPTS_DISABLED: this one, used below dialog.tools.prompts, and
// DICTIONARY_SETTINGS_PROMPTS_DISABLED, used below dialog.prompts. Their field lists have no
// member name in common, so the two are not interchangeable.
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED, "DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS_PROMPTS, "DICTIONARY_SETTINGS_TOOLS_PROMPTS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TOOLS, "DICTIONARY_SETTINGS_TOOLS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_COMBOS, "DICTIONARY_SETTINGS_FTE_COMBOS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_DRAFT, "DICTIONARY_SETTINGS_FTE_DRAFT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_SORT, "DICTIONARY_SETTINGS_FTE_SORT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_CELLS, "DICTIONARY_SETTINGS_FTE_CELLS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_PROPS, "DICTIONARY_SETTINGS_FTE_PROPS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_TEXT, "DICTIONARY_SETTINGS_FTE_TEXT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_DIM, "DICTIONARY_SETTINGS_FTE_DIM");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_FILTER, "DICTIONARY_SETTINGS_FTE_FILTER");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_TAGS, "DICTIONARY_SETTINGS_FTE_TAGS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE_BALLOON, "DICTIONARY_SETTINGS_FTE_BALLOON");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_FTE, "DICTIONARY_SETTINGS_FTE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DATE, "DICTIONARY_SETTINGS_DATE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_PERIOD, "DICTIONARY_SETTINGS_PERIOD");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFORM_CHANGE, "DICTIONARY_SETTINGS_CONFORM_CHANGE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFORM_DISPLAY, "DICTIONARY_SETTINGS_CONFORM_DISPLAY");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFORM_FILTER, "DICTIONARY_SETTINGS_CONFORM_FILTER");
// Distinct from DICTIONARY_SETTINGS_FEATURE_SCANTYPE, whose list has the single member
// iAllowRanges. This record lists twelve members, with iAllowRanges among them, so the same last
// word in a path can mean either record.
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_SCANTYPE, "DICTIONARY_SETTINGS_SCANTYPE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CHOOSECELL_PRESETS, "DICTIONARY_SETTINGS_CHOOSECELL_PRESETS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CHOOSECELL, "DICTIONARY_SETTINGS_CHOOSECELL");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFORM_DIFFS, "DICTIONARY_SETTINGS_CONFORM_DIFFS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFORM_BALLOON, "DICTIONARY_SETTINGS_CONFORM_BALLOON");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_BYRANGES, "DICTIONARY_SETTINGS_BYRANGES");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFORM, "DICTIONARY_SETTINGS_CONFORM");
CEXPR_RECORD_NAME(REPORT_CUSTOM_Command, "REPORT_CUSTOM_Command");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_OPTIONS, "DICTIONARY_SETTINGS_REPORT_OPTIONS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_FILE, "DICTIONARY_SETTINGS_REPORT_FILE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_DBCOLUMNS, "DICTIONARY_SETTINGS_REPORT_DBCOLUMNS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_SQLQUERY, "DICTIONARY_SETTINGS_REPORT_SQLQUERY");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS, "DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_DESIGN, "DICTIONARY_SETTINGS_REPORT_DESIGN");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_GROUPBY, "DICTIONARY_SETTINGS_REPORT_GROUPBY");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR, "DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE, "DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_SUMMARY, "DICTIONARY_SETTINGS_REPORT_SUMMARY");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR, "DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_DETAIL, "DICTIONARY_SETTINGS_REPORT_DETAIL");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS, "DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_CACHE_TIME, "DICTIONARY_SETTINGS_REPORT_CACHE_TIME");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT_CACHE, "DICTIONARY_SETTINGS_REPORT_CACHE");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_REPORT, "DICTIONARY_SETTINGS_REPORT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS, "DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_BATCH_COMMANDS, "DICTIONARY_SETTINGS_BATCH_COMMANDS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_BATCH_CONFORM, "DICTIONARY_SETTINGS_BATCH_CONFORM");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_BATCHPROCESS, "DICTIONARY_SETTINGS_BATCHPROCESS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_VIEWREPORT, "DICTIONARY_SETTINGS_VIEWREPORT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT_TOGGLES, "DICTIONARY_SETTINGS_DRAFT_TOGGLES");
CEXPR_RECORD_NAME(DRAFT_DIALOG_SETTINGS, "DRAFT_DIALOG_SETTINGS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_PRESETS, "DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_PRESETS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT_CHOOSECELL, "DICTIONARY_SETTINGS_DRAFT_CHOOSECELL");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT_DOCKING, "DICTIONARY_SETTINGS_DRAFT_DOCKING");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT_LASTCHOICES, "DICTIONARY_SETTINGS_DRAFT_LASTCHOICES");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT_DROPDOWN, "DICTIONARY_SETTINGS_DRAFT_DROPDOWN");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT_ZRT, "DICTIONARY_SETTINGS_DRAFT_ZRT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT_BYRANGES, "DICTIONARY_SETTINGS_DRAFT_BYRANGES");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DRAFT, "DICTIONARY_SETTINGS_DRAFT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_EXPORTDIALOG, "DICTIONARY_SETTINGS_EXPORTDIALOG");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_IMPORT_DGNLIB, "DICTIONARY_SETTINGS_IMPORT_DGNLIB");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS, "DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_IMPORT_GUESS, "DICTIONARY_SETTINGS_IMPORT_GUESS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_IMPORT_NAMING, "DICTIONARY_SETTINGS_IMPORT_NAMING");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_IMPORT_CSV, "DICTIONARY_SETTINGS_IMPORT_CSV");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_IMPORT_DIALOGS, "DICTIONARY_SETTINGS_IMPORT_DIALOGS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_IMPORTDIALOG, "DICTIONARY_SETTINGS_IMPORTDIALOG");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_INSTALL, "DICTIONARY_SETTINGS_INSTALL");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CHOOSETEXT, "DICTIONARY_SETTINGS_CHOOSETEXT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_HISTO, "DICTIONARY_SETTINGS_HISTO");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_PROMPTS_DISABLED, "DICTIONARY_SETTINGS_PROMPTS_DISABLED");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_PROMPTS_ENABLED, "DICTIONARY_SETTINGS_PROMPTS_ENABLED");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_PROMPTS, "DICTIONARY_SETTINGS_PROMPTS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_ADMIN, "DICTIONARY_SETTINGS_ADMIN");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TEXTPROMPT, "DICTIONARY_SETTINGS_TEXTPROMPT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_PICKERS, "DICTIONARY_SETTINGS_PICKERS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DISCIPLINES, "DICTIONARY_SETTINGS_DISCIPLINES");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_USERMANAGER, "DICTIONARY_SETTINGS_USERMANAGER");
// The three names above belong to records nested in this one, yet they have offsets 114 to 116 in
// the table against 98 here. Ids do not follow the nesting. Adding a row at the end with the next
// free number leaves the ids already given out unchanged; renumbering to restore a tidy order
// would shift them.
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DIALOG, "DICTIONARY_SETTINGS_DIALOG");
CEXPR_RECORD_NAME(ConformPositionS, "ConformPositionS");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFORMRUN, "DICTIONARY_SETTINGS_CONFORMRUN");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFIG, "DICTIONARY_SETTINGS_CONFIG");
// The root type closes the block of 108 names, one for each type generated further down. The
// resource table has nine rows more, offsets 105 to 113, for types such as QXLIB_ELEMENTSYMBOLOGY
// and DPoint3d. Their type objects are not generated here, so the included headers have to declare
// them.
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS, "DICTIONARY_SETTINGS");

// X is the macro to apply to each member and R is the record type handed through to it.
// RgbColorDef_FIELDS(X, RgbColorDef) expands to X(RgbColorDef, red) X(RgbColorDef, green)
// X(RgbColorDef, blue). The list puts no comma or semicolon between the calls, so whatever X
// stands for has to bring its own punctuation.
#define RgbColorDef_FIELDS(X, R) X(R, red) X(R, green) X(R, blue)
// The macro name is the record name plus _FIELDS by convention only. CEXPR_RECORD_TYPE is handed
// the record and the list as two separate arguments, so a copied line with just one of them
// changed would pair a record with another record's members.
#define VersionNumber_FIELDS(X, R) X(R, release) X(R, major) X(R, minor) X(R, subMinor)
// Long lists run over several lines with a backslash, which has to be the last character on its
// line. Lines are joined before comments are removed, so a double-slash comment inside a list
// would swallow the rest of the members. Put remarks above the macro instead.
#define UserProfile_FIELDS(X, R) X(R, cLoginA) X(R, cFullNameA) X(R, ulPasswordLength) X(R, iPasswordHash) \
    X(R, iConfirmHash) X(R, cDisciplinesA) X(R, cReportDatabaseA) X(R, cCertifyMarkerCellA) X(R, cWatermarkCellA) \
    X(R, cSignatureMarkerCellA) X(R, cSignatureCellA) X(R, cLockedTablesA) X(R, cWatermarkCellLibA) \
    X(R, cSignatureCellLibA) X(R, cStandardsA) X(R, iRights)
// Some members here carry a type prefix, as bDatabaseConnected and cStandardA do, and others have
// none, as User and AutoLogin. The declared spelling becomes part of the access string: the path
// ends in login.AutoLogin, not in login.bAutoLogin.
#define DICTIONARY_SETTINGS_LOGIN_FIELDS(X, R) X(R, User) X(R, Password) X(R, DummyPassword) X(R, cDatabaseNameA) \
    X(R, Discipline) X(R, cStandardA) X(R, Type) X(R, bDatabaseConnected) X(R, bDisciplineLoggedIn) \
    X(R, StorePassword) X(R, AutoLogin) X(R, AutoStart) X(R, WatermarkToolbox) X(R, editUser)
// cLogFileW and cLogDirW end in W where text members elsewhere mostly end in A. The host learns
// the character type from the declaration and not from the ending, so changing a buffer between
// narrow and wide is done in the header; this list changes only if the member is renamed to match.
#define DICTIONARY_SETTINGS_LOG_FIELDS(X, R) X(R, cLogFileW) X(R, cLogDirW) X(R, iDebugLevel) X(R, ulMaxSize) \
    X(R, pMessageLog)
// These nine members are reached through dialog.feature.find. Renaming find in the parent list, or
// any other member on the way down, would change all nine paths at once, although this list would
// look untouched.
#define DICTIONARY_SETTINGS_FEATURE_FIND_FIELDS(X, R) X(R, cFeatureNameA) X(R, cFeatureDescriptionA) \
    X(R, cFeatureGroupsA) X(R, cDisplayStringA) X(R, iCurrentFeatureCount) X(R, iTotalFeatureCount) X(R, biExpanded) \
    X(R, pStartDialog) X(R, pPreviousStartDialog)
#define DICTIONARY_SETTINGS_FEATURE_KEYIN_FIELDS(X, R) X(R, bGetCoords) X(R, iKeyinTools) X(R, iPlacement) \
    X(R, dAtLine)
// A record with one member still needs its own name, list, type and table row, because it forms a
// level of the path: dialog.feature.scanType.iAllowRanges. Folding the member into the parent
// would shorten the path, and strings that spell it in full would no longer resolve.
#define DICTIONARY_SETTINGS_FEATURE_SCANTYPE_FIELDS(X, R) X(R, iAllowRanges)
// Plain values and nested records stand side by side. find, keyin and scanType appear by member
// name only; their own members are not repeated here, as they come with the types of those
// records, which are generated before this one.
#define DICTIONARY_SETTINGS_FEATURE_FIELDS(X, R) X(R, iLocateMode) X(R, iSettingsMode) X(R, iFenceMode) \
    X(R, dDefaultScale) X(R, iMoveDirection) X(R, cLastShortNameListA) X(R, iTextSizeLock) X(R, iCellScaleLock) \
    X(R, iLevel) X(R, find) X(R, keyin) X(R, scanType) X(R, pStringList) X(R, pWorkingList) X(R, pUnlockedIcon) \
    X(R, pLockedIcon)
// Some facts are held in two forms, as a number and as text: iMajorVersion and iMinorVersion
// beside cVersionA, iIsVORNEL beside cIsVORNELA. Nothing in the description links the forms. Each
// has its own path, so code that changes one has to bring the other into line itself.
#define DICTIONARY_SETTINGS_FTM_SELECTED_FIELDS(X, R) X(R, cShortNameA) X(R, cDescrA) X(R, cCreatedA) \
    X(R, cModifiedA) X(R, cCacheCreatedA) X(R, iNumFeatures) X(R, iMajorVersion) X(R, iMinorVersion) X(R, iIsVORNEL) \
    X(R, cVersionA) X(R, cIsVORNELA) X(R, biLocked) X(R, biModified) X(R, biSelected)
#define DICTIONARY_SETTINGS_FTM_SYNC_FIELDS(X, R) X(R, cSourceDatabaseA) X(R, cDestDatabaseA)
// pTableList is not the last member, since biOpenReadOnly follows it. A new member goes where the
// declaration has it, even if it would group better elsewhere in the list.
#define DICTIONARY_SETTINGS_FTM_FIELDS(X, R) X(R, selected) X(R, iNumTables) X(R, iNumSelected) \
    X(R, cSelectedDictsA) X(R, cDatabaseStringA) X(R, cBrandedTablesStringA) X(R, biAutoBrand) \
    X(R, iAutoIncrementRevision) X(R, orderBy) X(R, sync) X(R, pTableList) X(R, biOpenReadOnly)
// The whole record is the one member counts. Whatever extent it has is read from its declaration,
// so resizing it needs no change to this list.
#define ScanStatisticsS_FIELDS(X, R) X(R, counts)
// There are four ScaleFrom members but only three MultiScalesFrom members, as no
// MultiScalesFromAnnS exists. Code that turns the name of a single-scale member into its
// multi-scale partner cannot rely on the pattern alone. ActiveScale and cActiveScale are also two
// separate members.
#define DICTIONARY_SETTINGS_DRAWINGSCALE_FIELDS(X, R) X(R, UseScale) X(R, ActiveScale) X(R, ExpandedMenu) \
    X(R, MultiScale) X(R, MultiScales) X(R, DrawingScaleSource) X(R, MultiScaleSource) X(R, ScaleFromDgn) \
    X(R, ScaleFromAnnS) X(R, ScaleFromRef) X(R, ScaleFromCell) X(R, MultiScalesFromDgn) X(R, MultiScalesFromRef) \
    X(R, MultiScalesFromCell) X(R, cActiveScale) X(R, cCurrentScale)
#define DICTIONARY_SETTINGS_TOOLS_DISPLAY_FIELDS(X, R) X(R, FlashTimes) X(R, MaxFlashTimes) X(R, HideUnusedFeatures) \
    X(R, FilterRefFiles)
#define DICTIONARY_SETTINGS_TOOLS_SCAN_FIELDS(X, R) X(R, SearchRefFiles) X(R, biInMultiFind)
#define DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE_FIELDS(X, R) X(R, OnlyOneSelection) X(R, AllowGroups) \
    X(R, AllowFeatures) X(R, HideOption) X(R, WindowTitle) X(R, NameFilter) X(R, FilterType) X(R, ShowTearOffs) \
    X(R, ShowEmptyGroup)
#define DICTIONARY_SETTINGS_TOOLS_MESSAGES_FIELDS(X, R) X(R, NoPromptOnLogin) X(R, InboxModified) X(R, SentModified) \
    X(R, DraftModified) X(R, Mailbox) X(R, Compose)
// The numbered members are separate members and not elements of an array: two String, three
// pointsSA and two featureSettings. The digit belongs to the identifier, so an access string
// cannot pick among them with a variable index, as it can with draft.dialog. Supporting a further
// one means a new member in the declaration and a new entry here.
#define DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS_FIELDS(X, R) X(R, LastWindowWidthInPixels) \
    X(R, LastWindowHeightInPixels) X(R, GraphicGroup) X(R, DimToggle) X(R, LeaderToggle) X(R, FrameOpt) \
    X(R, PlaceOpt) X(R, Angle) X(R, String1) X(R, String2) X(R, pointsSA1) X(R, pointsSA2) X(R, pointsSA3) \
    X(R, NumPoints) X(R, ulFilePos) X(R, modelRef) X(R, featureSettings1) X(R, featureSettings2) \
    X(R, TextMode)
// The remembered dialog size is spelt differently from record to record: LastDialogWidth here,
// LastWindowWidthInPixels just above, iLastWinWidth under fte and iLastDialogWidth under report.
// Look up the list before writing a path, as a spelling that is right for one dialog does not
// resolve for another.
#define DICTIONARY_SETTINGS_TOOLS_DRAFTTEXT_FIELDS(X, R) X(R, LastDialogWidth) X(R, LastDialogHeight)
#define DICTIONARY_SETTINGS_TOOLS_LEVELS_FIELDS(X, R) X(R, SummariseLevels) X(R, KeepUnmappedLevelCodes) \
    X(R, ShowRefLevels) X(R, ShowDGNLIBLevels) X(R, BoldActive) X(R, cLevelDescrA)
// Singular and plural vary among these small records: ColourRange here, then WeightsRange and
// StylesRange, then StyleRange in the text list. So dialog.tools.styles.StylesRange and
// dialog.tools.text.StyleRange are two different settings with easily confused paths.
#define DICTIONARY_SETTINGS_TOOLS_COLOURS_FIELDS(X, R) X(R, ColourRange)
#define DICTIONARY_SETTINGS_TOOLS_WEIGHTS_FIELDS(X, R) X(R, WeightsRange)
#define DICTIONARY_SETTINGS_TOOLS_STYLES_FIELDS(X, R) X(R, StylesRange)
#define DICTIONARY_SETTINGS_TOOLS_TEXT_FIELDS(X, R) X(R, StyleRange) X(R, FontRange)
#define DICTIONARY_SETTINGS_TOOLS_REGEX_FIELDS(X, R) X(R, WildcardMode) X(R, Result)
#define DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED_FIELDS(X, R) X(R, SuggestedFeatures) X(R, LockedTables) \
    X(R, HTMLMergeCSS) X(R, BetaWarning) X(R, ConfirmFeatureTables)
#define DICTIONARY_SETTINGS_TOOLS_PROMPTS_FIELDS(X, R) X(R, disabled)
// The fifteen members from scanStats to prompts open nested records, and they stand in the same
// order as the field lists above, which helps when checking for one left out. Note the close names
// selectFeature, which is one of those nested records, and searchFeature, which comes after them.
#define DICTIONARY_SETTINGS_TOOLS_FIELDS(X, R) X(R, iDraftOnIdentify) X(R, iQuillmarshToolbox) X(R, scanStats) \
    X(R, drawingScale) X(R, display) X(R, scan) X(R, selectFeature) X(R, messages) X(R, draftTextSettings) \
    X(R, draftText) X(R, levels) X(R, colours) X(R, weights) X(R, styles) X(R, text) X(R, regex) X(R, prompts) \
    X(R, searchFeature) X(R, replaceFeature) X(R, addFeature) X(R, pToolsDialog)
#define DICTIONARY_SETTINGS_FTE_COMBOS_FIELDS(X, R) X(R, iFontModel)
#define DICTIONARY_SETTINGS_FTE_DRAFT_FIELDS(X, R) X(R, iHide) X(R, iHiddenMode) X(R, iSeparateMenu)
#define DICTIONARY_SETTINGS_FTE_SORT_FIELDS(X, R) X(R, iSortMethod) X(R, iSelectedOnly)
#define DICTIONARY_SETTINGS_FTE_CELLS_FIELDS(X, R) X(R, cModifyDateA) X(R, cDataFieldA)
#define DICTIONARY_SETTINGS_FTE_PROPS_FIELDS(X, R) X(R, iUserDataEntryType) X(R, cUserDataAsciiA) \
    X(R, cUserDataHexA)
#define DICTIONARY_SETTINGS_FTE_TEXT_FIELDS(X, R) X(R, dHeightUORs) X(R, dWidthUORs)
// dim contains only a member named text, and the parent record has a text member of its own.
// dialog.fte.text and dialog.fte.dim.text are therefore separate storage, and writing through one
// path leaves the other as it was.
#define DICTIONARY_SETTINGS_FTE_DIM_FIELDS(X, R) X(R, text)
#define DICTIONARY_SETTINGS_FTE_FILTER_FIELDS(X, R) X(R, cStringFilterA) X(R, iMode) X(R, iFilterType)
#define DICTIONARY_SETTINGS_FTE_TAGS_FIELDS(X, R) X(R, cMatchValueSummaryA) X(R, cSetMatchValueA) \
    X(R, cTemplateValueA) X(R, iDisplayed) X(R, iFormatType)
// The conform dialog has a balloon record too, but of another type with five members. Only
// sListRowMode occurs in both, so a path such as dialog.conform.balloon.sPreviewMode has no
// counterpart under dialog.fte.balloon.
#define DICTIONARY_SETTINGS_FTE_BALLOON_FIELDS(X, R) X(R, sListRowMode)
// Nine members remember a tab page: eight carry the name of an element kind and the ninth is
// iLastAllTypesTabPage. They are individual members, so code has to choose one by kind; it cannot
// index them. A further kind needs its own member in the declaration and in this list.
#define DICTIONARY_SETTINGS_FTE_FIELDS(X, R) X(R, combos) X(R, draft) X(R, sort) X(R, cells) X(R, props) X(R, text) \
    X(R, dim) X(R, iLastWinWidth) X(R, iLastWinHeight) X(R, iLastCellTabPage) X(R, iLastLinearTabPage) \
    X(R, iLastShapeTabPage) X(R, iLastHatchTabPage) X(R, iLastTextTabPage) X(R, iLastDimTabPage) \
    X(R, iLastLeaderTabPage) X(R, iLastSolidTabPage) X(R, iLastAllTypesTabPage) X(R, filter) X(R, tags) \
    X(R, balloon) X(R, iClipboardOperation) X(R, pRunDialog) X(R, pRunData) X(R, iDropdown)
// The members run from seconds up to the year, the same order as the first six members of the
// standard struct tm. The list gives no base for iMonth or iYear, so see the code that fills them
// before doing arithmetic on the values.
#define DICTIONARY_SETTINGS_DATE_FIELDS(X, R) X(R, iSec) X(R, iMin) X(R, iHour) X(R, iDay) X(R, iMonth) X(R, iYear)
// Most settings come in pairs ending in 1 and 2, one for each end of the comparison: bActiveDate,
// iMode, iSegment and date. bAllow, iOperator and iOrSelector exist once. date1 and date2 are both
// described by the single type for DICTIONARY_SETTINGS_DATE; only their offsets in this record
// differ.
#define DICTIONARY_SETTINGS_PERIOD_FIELDS(X, R) X(R, bAllow) X(R, bActiveDate1) X(R, bActiveDate2) X(R, iMode1) \
    X(R, iMode2) X(R, iSegment1) X(R, iSegment2) X(R, iOperator) X(R, iOrSelector) X(R, date1) X(R, date2)
#define DICTIONARY_SETTINGS_CONFORM_CHANGE_FIELDS(X, R) X(R, iDefaultDropCellAction)
#define DICTIONARY_SETTINGS_CONFORM_DISPLAY_FIELDS(X, R) X(R, iScoreMethod) X(R, iPromptCellSettings) \
    X(R, iDisplayPreview) X(R, biPromptDuplicateCellLibs) X(R, iLastTabPage) X(R, iTabOptions)
#define DICTIONARY_SETTINGS_CONFORM_FILTER_FIELDS(X, R) X(R, iShowFeatures) X(R, iFeatureMatch) \
    X(R, cFeatureStringA) X(R, biOn)
// The first nine members each stand for one element kind, and iToggleAll is a member in its own
// right. Writing it through an access string stores that one value; it does not touch the nine
// others, so any wider effect has to come from code that reacts to the change.
#define DICTIONARY_SETTINGS_SCANTYPE_FIELDS(X, R) X(R, iLinear) X(R, iShape) X(R, iText) X(R, iCells) X(R, iDim) \
    X(R, iTags) X(R, iHatch) X(R, iLeader) X(R, iSolid) X(R, iAllowRanges) X(R, iFixRangesMode) X(R, iToggleAll)
// The X, Y and Z scales each have an allow member and a range text, such as iAllowXScale with
// cXScaleRangeA, and the pairs are matched by name. The presets of the draft cell chooser are a
// different type that shares only iDrawingScaleMode, iAllowAnyLib and iAllowAnyCell with this one.
#define DICTIONARY_SETTINGS_CHOOSECELL_PRESETS_FIELDS(X, R) X(R, iAnnotationScaleMode) X(R, iDrawingScaleMode) \
    X(R, iAllowAnyLib) X(R, iAllowAnyCell) X(R, iAllowXScale) X(R, iAllowYScale) X(R, iAllowZScale) \
    X(R, cXScaleRangeA) X(R, cYScaleRangeA) X(R, cZScaleRangeA) X(R, defaultScaleS)
// All ten member names here occur again in DICTIONARY_SETTINGS_DRAFT_CHOOSECELL, which has many
// more in between. The two are separate types with separate storage below conform and below draft,
// so a setting added for both choosers has to be added twice.
#define DICTIONARY_SETTINGS_CHOOSECELL_FIELDS(X, R) X(R, cCellNameA) X(R, cCellLibraryA) X(R, cCellDescrA) \
    X(R, cFilterStringA) X(R, scaleS) X(R, angleS) X(R, iRelative) X(R, iTrueScale) X(R, iApplyDrawingScale) \
    X(R, presets)
#define DICTIONARY_SETTINGS_CONFORM_DIFFS_FIELDS(X, R) X(R, iLastWinWidth) X(R, iLastWinHeight)
#define DICTIONARY_SETTINGS_CONFORM_BALLOON_FIELDS(X, R) X(R, sListRowMode) X(R, sPreviewMode) X(R, lastShowTime) \
    X(R, sRunWidth) X(R, sRunHeight)
// Text size is held in two forms, dTextWidth and dTextHeight beside the same names ending in UORs,
// MicroStation's units of resolution. No conversion takes place in the description; each form is
// published as it is stored, and code that sets one has to refresh the other.
#define DICTIONARY_SETTINGS_BYRANGES_FIELDS(X, R) X(R, cLevelNameA) X(R, cDisplayLevelNameA) X(R, iColour) \
    X(R, iWeight) X(R, cLineStyleNameA) X(R, dTextWidth) X(R, dTextHeight) X(R, dTextWidthUORs) \
    X(R, dTextHeightUORs) X(R, cellScalePtS) X(R, cTextWidthHintA) X(R, cTextHeightHintA) X(R, cCellScaleXHintA) \
    X(R, cCellScaleYHintA) X(R, cCellScaleZHintA) X(R, cDimStyleNameA) X(R, cTextStyleNameA) X(R, cTextFontNameA) \
    X(R, iShowActualSize) X(R, dCurrentScale) X(R, iScaleLock)
// After the plain values the nested records form one run from period to elementSymbology, and
// pCallbackData closes the list. The types behind scanType, chooseCell and byRanges have no
// CONFORM in their names, while those of change, display, filter, diffs and balloon do.
// elementSymbology has no field list here; it relies on one of the feature record types added near
// the end of the resource table.
#define DICTIONARY_SETTINGS_CONFORM_FIELDS(X, R) X(R, bHighlight) X(R, bSelect) X(R, bZoom) X(R, bFlash) \
    X(R, iDisplayMode) X(R, iWindow) X(R, dZoomFactor) X(R, dMinimumRange) X(R, cGroupNameA) X(R, cDescrNameA) \
    X(R, cFullFeatureNameA) X(R, cDifferenceA) X(R, iTimerHandle) X(R, cLevelDescrA) X(R, iClipFence) \
    X(R, biClipFenceCleared) X(R, iSelectionSet) X(R, iSelectionSetInvert) X(R, iRestrictSort) X(R, iSortMatches) \
    X(R, iLastWinWidth) X(R, iLastWinHeight) X(R, iSashMinHeight) X(R, iSashMaxHeight) X(R, iSashLastHeight) \
    X(R, iDefaultLevelMode) X(R, iHideMode) X(R, iZoomMode) X(R, iAttemptMultiLineDimRepair) X(R, iAutoFixTagValues) \
    X(R, ulByRangesFeatureId) X(R, period) X(R, change) X(R, display) X(R, filter) X(R, scanType) X(R, chooseCell) \
    X(R, diffs) X(R, balloon) X(R, byRanges) X(R, elementSymbology) X(R, pCallbackData)
#define REPORT_CUSTOM_Command_FIELDS(X, R) X(R, iEnabled) X(R, cColumnNameA) X(R, cKeyinA) X(R, iColumnType) \
    X(R, cResultA) X(R, cTemplateA) X(R, cMessageA)
#define DICTIONARY_SETTINGS_REPORT_OPTIONS_FIELDS(X, R) X(R, biDisplayIcons)
// The three directories run CSV, TXT, XML, while the three output switches run Text, CSV, XML.
// Match them by name and not by position: the first directory belongs with the second switch. Note
// also TXT in one name and Text in the other.
#define DICTIONARY_SETTINGS_REPORT_FILE_FIELDS(X, R) X(R, cCSVDirA) X(R, cTXTDirA) X(R, cXMLDirA) X(R, iOutputText) \
    X(R, iOutputCSV) X(R, iOutputXML) X(R, iOutputColumnNames)
// The same four names occur in the SQL query list below, under dialog.report.sqlQuery. The record
// named in the middle of the path tells the two apart, so dbColumns.cAllErrorsA and
// sqlQuery.cAllErrorsA are different texts.
#define DICTIONARY_SETTINGS_REPORT_DBCOLUMNS_FIELDS(X, R) X(R, cAllErrorsA) X(R, cErrorSummaryA) \
    X(R, cFeatureSummaryA) X(R, cWatermarksA)
#define DICTIONARY_SETTINGS_REPORT_SQLQUERY_FIELDS(X, R) X(R, cInfoA) X(R, cDesignA) X(R, cAllErrorsA) \
    X(R, cErrorSummaryA) X(R, cFeatureSummaryA) X(R, cWatermarksA) X(R, cSearchReplaceA) X(R, cMatchListA) \
    X(R, cMatchSummaryA)
// iReplaceWaterMark has a capital M, as does iWaterMarks in the report record, whereas
// cWatermarksA in the two lists above does not. The spelling is that of the declarations, and a
// path has to copy it.
#define DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS_FIELDS(X, R) X(R, iCertifyRefFiles) X(R, iCertifyMetaData) \
    X(R, iCertifyRasterRefs) X(R, iReplaceWaterMark)
// customCmds and iNumCustomCmds are published as two independent members. The host knows the
// declared extent of customCmds but nothing of how many entries are in use, so code that walks the
// commands has to apply the count, and code that adds or removes one has to update it.
#define DICTIONARY_SETTINGS_REPORT_DESIGN_FIELDS(X, R) X(R, iMSLevel) X(R, iMasterUnits) X(R, iSubUnits) \
    X(R, iMasterUnitsLabel) X(R, iSubUnitsLabel) X(R, iGlobalOrg) X(R, iRefScale) X(R, iDgnScale) \
    X(R, iActiveDiscipline) X(R, iActiveFeatureTables) X(R, iBrandedDiscipline) X(R, iBrandedFeatureTables) \
    X(R, iNumElmsPassed) X(R, iNumElmsFailed) X(R, iMissingRefFiles) X(R, iValidFileName) X(R, iValidModelName) \
    X(R, iNumDesignModels) X(R, iNumSheetModels) X(R, iCorrectBorder) X(R, iNothingOutsideBorder) \
    X(R, iValidColourTable) X(R, customCmds) X(R, iNumCustomCmds)
// One type serves both kinds of summary. summary.error.groupBy and summary.feature.groupBy have
// the same two members but separate storage, so grouping can be set for each on its own, and a
// member added here appears under both paths.
#define DICTIONARY_SETTINGS_REPORT_GROUPBY_FIELDS(X, R) X(R, iType) X(R, dErrorPerc)
// The feature summary below repeats all eighteen of these members and adds three: iFeatureName and
// iFeatureDescr at the front, and iFullPath just before iComponentCount. A column meant for both
// summaries has to be entered in both lists and both declarations.
#define DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR_FIELDS(X, R) X(R, iFeatureType) X(R, iElementType) \
    X(R, iElementLevel) X(R, iTextSize) X(R, iCellName) X(R, iTextHeight) X(R, iTextFont) X(R, iTextStyle) \
    X(R, iDimStyle) X(R, iDimScale) X(R, iLineStyle) X(R, iLineColour) X(R, iLineWeight) X(R, iSymbologyDescription) \
    X(R, iFullDescription) X(R, iPartialDescription) X(R, iComponentCount) X(R, groupBy)
#define DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE_FIELDS(X, R) X(R, iFeatureName) X(R, iFeatureDescr) \
    X(R, iFeatureType) X(R, iElementType) X(R, iElementLevel) X(R, iTextSize) X(R, iCellName) X(R, iTextHeight) \
    X(R, iTextFont) X(R, iTextStyle) X(R, iDimStyle) X(R, iDimScale) X(R, iLineStyle) X(R, iLineColour) \
    X(R, iLineWeight) X(R, iSymbologyDescription) X(R, iFullDescription) X(R, iPartialDescription) X(R, iFullPath) \
    X(R, iComponentCount) X(R, groupBy)
#define DICTIONARY_SETTINGS_REPORT_SUMMARY_FIELDS(X, R) X(R, error) X(R, feature)
// The first sixteen members are the same names as the first sixteen of the error summary, but in a
// different order: the line columns come before iTextSize here and after iDimScale there. The four
// position members from iXCoord to iElementID are added and groupBy is absent. Do not copy one
// list over the other.
#define DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR_FIELDS(X, R) X(R, iFeatureType) X(R, iElementType) \
    X(R, iElementLevel) X(R, iLineColour) X(R, iLineWeight) X(R, iLineStyle) X(R, iTextSize) X(R, iCellName) \
    X(R, iTextStyle) X(R, iDimStyle) X(R, iDimScale) X(R, iTextHeight) X(R, iTextFont) X(R, iSymbologyDescription) \
    X(R, iFullDescription) X(R, iPartialDescription) X(R, iXCoord) X(R, iYCoord) X(R, iFilePos) X(R, iElementID) \
    X(R, iComponentCount)
#define DICTIONARY_SETTINGS_REPORT_DETAIL_FIELDS(X, R) X(R, error)
#define DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS_FIELDS(X, R) X(R, iLastDialogWidth) X(R, iLastDialogHeight)
#define DICTIONARY_SETTINGS_REPORT_CACHE_TIME_FIELDS(X, R) X(R, lastModelChange) X(R, lastErrorListReport) \
    X(R, lastErrorSummaryReport) X(R, lastFeatureListReport)
#define DICTIONARY_SETTINGS_REPORT_CACHE_FIELDS(X, R) X(R, time) X(R, biModelModified)
// The ten members from options to cache open nested records, in the order of their lists above;
// the remaining report lists belong one level deeper, for instance groupBy inside each summary.
// iType and iReportType are two members, and cDatabaseNameA also exists under login and under
// dialog.importDialog, so the full path matters for each of them.
#define DICTIONARY_SETTINGS_REPORT_FIELDS(X, R) X(R, cWindowTitleA) X(R, cReportNameA) X(R, cUserReportNameA) \
    X(R, cDatabaseNameA) X(R, iType) X(R, iClipReference) X(R, iScaleReference) X(R, iAllowDuplicates) \
    X(R, iFeatureSummary) X(R, iAllErrors) X(R, iErrorSummary) X(R, iWaterMarks) X(R, iReportType) X(R, cSqlQueryA) \
    X(R, bResetCounter) X(R, bGenerating) X(R, iNumEntries) X(R, iCertify) X(R, iLastDialogWidth) \
    X(R, iLastDialogHeight) X(R, iLastTabPage) X(R, iAddAllModels) X(R, iAddUndisplayedRefs) \
    X(R, biBrandingOverride) X(R, biAbortReport) X(R, biLockActiveFile) X(R, iAutoAddAllRefsToggle) \
    X(R, iDesignFileNameOpt) X(R, options) X(R, file) X(R, dbColumns) X(R, sqlQuery) X(R, watermarkOpts) \
    X(R, design) X(R, summary) X(R, detail) X(R, substitutions) X(R, cache) X(R, pRunList) \
    X(R, pDesignFileList)
// The report also has a member called substitutions, but its type holds only a remembered dialog
// size. The search and replace texts are in this record, reached through
// dialog.batchProcess.commands.substitutions.
#define DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS_FIELDS(X, R) X(R, cSearchTextA) X(R, cReplaceTextA) X(R, iWildcards) \
    X(R, biFileChanged) X(R, cSummaryA) X(R, iTextCaseSensitive) X(R, iEnabled)
// iSubstitutions and substitutions are two members of this record that differ only in the prefix:
// the first is a plain value, the second opens the nested record above. A path that is to reach
// cSearchTextA needs the form without the prefix.
#define DICTIONARY_SETTINGS_BATCH_COMMANDS_FIELDS(X, R) X(R, iSearchForAction) X(R, iSearchForMatch) \
    X(R, cSearchFeatureNameA) X(R, iReplaceWithAction) X(R, iReplaceWithMatch) X(R, cReplaceFeatureNameA) \
    X(R, cInputFileA) X(R, cOutputFileA) X(R, cCommandFileA) X(R, cOutputDirA) X(R, cKeyinA) X(R, iCommandType) \
    X(R, iSubstitutions) X(R, iFileType) X(R, iWholeWordsOnly) X(R, iProcessReferenceFiles) X(R, pSearchFeature) \
    X(R, pReplaceFeature) X(R, substitutions)
#define DICTIONARY_SETTINGS_BATCH_CONFORM_FIELDS(X, R) X(R, iDummy)
#define DICTIONARY_SETTINGS_BATCHPROCESS_FIELDS(X, R) X(R, iLastTabPage) X(R, biPreview) X(R, commands) \
    X(R, conform)
#define DICTIONARY_SETTINGS_VIEWREPORT_FIELDS(X, R) X(R, iLastDialogWidth) X(R, iLastDialogHeight) \
    X(R, iLastReportType) X(R, iViewSQLQuery) X(R, lastMousePtS) X(R, biDontShowConformingElms) X(R, cNameFilterA) \
    X(R, iModifiedRows) X(R, pRunData)
#define DICTIONARY_SETTINGS_DRAFT_TOGGLES_FIELDS(X, R) X(R, iAllGroupsOpen)
// Describes one element of the array dialog in the draft record. In draft.dialog [ iDialogNum
// ].iMenuBar the host evaluates the index, steps that many elements into the array and then
// applies the offset of iMenuBar, so one type covers every draft dialog. runDialog, runItem and
// runData are thereby published for each element alongside the layout values.
#define DRAFT_DIALOG_SETTINGS_FIELDS(X, R) X(R, iMenuBar) X(R, iToolsMenu) X(R, iListBox) X(R, iToolBox) \
    X(R, iSymbology) X(R, iMenusAcross) X(R, iDockHeight) X(R, iWinWidth) X(R, iWinHeight) X(R, iMenuBarWidth) \
    X(R, iShortToolBar) X(R, ulFeatureTypeMask) X(R, ulFeatureFlagMask) X(R, iShowEmptyGroups) \
    X(R, iLocateFilterTools) X(R, iInterfaceTools) X(R, iTearOffHideTools) X(R, iMenuSizeTools) \
    X(R, iFeatureTypeFilterTools) X(R, iStringFilterTools) X(R, iMenuAppendToFeature) X(R, iMenuAppendToGroup) \
    X(R, cStringFilterA) X(R, iActiveFilter) X(R, iNETDockable) X(R, iUseTabs) X(R, iUseTree) X(R, runDialog) \
    X(R, runItem) X(R, runData)
#define DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_PRESETS_FIELDS(X, R) X(R, iDrawingScaleMode) X(R, iAllowAnyLib) \
    X(R, iAllowAnyCell) X(R, iWildcardLevel)
// Compared with the conform cell chooser, iActiveFilter is inserted after cFilterStringA, and the
// window, sash, scroll and filter state stands between iApplyDrawingScale and presets. Members
// with equal names thus lie at different places in the two records, so one must not be copied onto
// the other as raw memory.
#define DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_FIELDS(X, R) X(R, cCellNameA) X(R, cCellLibraryA) X(R, cCellDescrA) \
    X(R, cFilterStringA) X(R, iActiveFilter) X(R, scaleS) X(R, angleS) X(R, iRelative) X(R, iTrueScale) \
    X(R, iApplyDrawingScale) X(R, iLastWinWidth) X(R, iLastWinHeight) X(R, iLastFilterDialogId) X(R, iSashMinX) \
    X(R, iSashMaxX) X(R, iSashLastX) X(R, iCellSelectorMode) X(R, iScrollBarXPos) X(R, iScrollBarYPos) \
    X(R, iUserCellSize) X(R, cellPixSizeS) X(R, iNumCells) X(R, iSaveSettingsUnique) X(R, iShowFilter) \
    X(R, iShowCellLib) X(R, iViewNum) X(R, presets) X(R, pRunData)
#define DICTIONARY_SETTINGS_DRAFT_DOCKING_FIELDS(X, R) X(R, iToggle) X(R, biShowMenu) X(R, biShowToolBox) \
    X(R, biShowPreview) X(R, biShowListBox) X(R, biPromptShowAgain)
#define DICTIONARY_SETTINGS_DRAFT_LASTCHOICES_FIELDS(X, R) X(R, iOptionsA)
// iOptionsA exists on two levels: dropDown.iOptionsA and dropDown.lastChoices.iOptionsA. Both
// paths resolve, so leaving out lastChoices by mistake gives no failed lookup but quietly reads or
// writes the other member.
#define DICTIONARY_SETTINGS_DRAFT_DROPDOWN_FIELDS(X, R) X(R, iOptionsA) X(R, lastChoices)
// Three parts each have an id and a colour id, in the order pole, bracket, luminaire. The
// remaining members apply to the record as a whole, so a further part would add two entries, here
// and in the declaration.
#define DICTIONARY_SETTINGS_DRAFT_ZRT_FIELDS(X, R) X(R, iPoleId) X(R, iPoleColourId) X(R, iBracketId) \
    X(R, iBracketColourId) X(R, iLuminaireId) X(R, iLuminaireColourId) X(R, iRemoveIDMode) X(R, iType) \
    X(R, cDefinitionFileA) X(R, cValidationFileA)
// The same 21 member names as DICTIONARY_SETTINGS_BYRANGES, but cLevelNameA and cDisplayLevelNameA
// stand last here and first there. The records are therefore laid out differently; values pass
// between them member by member and not as one block. A member added to one has to be added to the
// other by hand if both need it.
#define DICTIONARY_SETTINGS_DRAFT_BYRANGES_FIELDS(X, R) X(R, iColour) X(R, iWeight) X(R, cLineStyleNameA) \
    X(R, dTextWidth) X(R, dTextHeight) X(R, dTextWidthUORs) X(R, dTextHeightUORs) X(R, cellScalePtS) \
    X(R, cTextWidthHintA) X(R, cTextHeightHintA) X(R, cCellScaleXHintA) X(R, cCellScaleYHintA) \
    X(R, cCellScaleZHintA) X(R, cDimStyleNameA) X(R, cTextStyleNameA) X(R, cTextFontNameA) X(R, iShowActualSize) \
    X(R, dCurrentScale) X(R, iScaleLock) X(R, cLevelNameA) X(R, cDisplayLevelNameA)
// iActiveFilter occurs on three levels: draft.iActiveFilter, draft.dialog [ n ].iActiveFilter and
// draft.chooseCell.iActiveFilter. All three resolve and hold separate values, so a shortened path
// reaches a different filter instead of failing. The member is dropDown with a capital D, although
// the type name has DROPDOWN as one word.
#define DICTIONARY_SETTINGS_DRAFT_FIELDS(X, R) X(R, iActivateIcon) X(R, cActiveFeatureNameA) X(R, cActiveKeyinA) \
    X(R, iActiveCmdType) X(R, iActiveFeatureID) X(R, iActiveArrayIndex) X(R, iActiveMenuType) \
    X(R, iActiveMenuPlacement) X(R, iActiveDockHeight) X(R, iActiveFeatureHide) X(R, iActiveFeatureSeparateMenu) \
    X(R, cActiveFilterStringA) X(R, iActiveFilter) X(R, iSaveFilterString) X(R, biSingleClickActivate) \
    X(R, biShowSingleClickHelp) X(R, toggles) X(R, dialog) X(R, chooseCell) X(R, docking) X(R, dropDown) X(R, zrt) \
    X(R, byRanges) X(R, pDialog)
#define DICTIONARY_SETTINGS_EXPORTDIALOG_FIELDS(X, R) X(R, iFullNames) X(R, iTableName) X(R, iGroups) X(R, iRanges) \
    X(R, iByLevelValues) X(R, iHiddenInDraft) X(R, iHiddenInAll) X(R, iExcelFormat) X(R, iOpenFile) \
    X(R, iHTMLMergeCSS)
#define DICTIONARY_SETTINGS_IMPORT_DGNLIB_FIELDS(X, R) X(R, iDefaultFeatureType) X(R, iDefaultFeatureName) \
    X(R, biImportLevels) X(R, biImportTextStyles) X(R, biImportDimensionStyles) X(R, biByLevelColour) \
    X(R, biByLevelStyle) X(R, biByLevelWeight)
// These eight texts pair with the eight switches of the list below in the same order: cCellA with
// biCell, and so on down to cAnyTypeA with biAnyType. The switches stand in the parent record and
// the texts one level deeper, so a new kind needs an entry in both lists.
#define DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS_FIELDS(X, R) X(R, cCellA) X(R, cLinearA) X(R, cTextA) X(R, cDimA) \
    X(R, cHatchA) X(R, cNoteA) X(R, c3DObjectA) X(R, cAnyTypeA)
// iLevelMatchOpt comes before the switches and strings after them, so the switches start at the
// second member. The pairing with the texts is by name: biHatch goes with strings.cHatchA.
#define DICTIONARY_SETTINGS_IMPORT_GUESS_FIELDS(X, R) X(R, iLevelMatchOpt) X(R, biCell) X(R, biLinear) X(R, biText) \
    X(R, biDim) X(R, biHatch) X(R, biNote) X(R, bi3DObject) X(R, biAnyType) X(R, strings)
#define DICTIONARY_SETTINGS_IMPORT_NAMING_FIELDS(X, R) X(R, iStripPrefixChars) X(R, iStripSuffixChars) \
    X(R, cAddPrefixA) X(R, cAddSuffixA)
#define DICTIONARY_SETTINGS_IMPORT_CSV_FIELDS(X, R) X(R, iLastWinWidth) X(R, iLastWinHeight)
// The word dialog appears twice on the way to this record:
// gSettings.dialog.importDialog.dialog.importCSV.iLastWinWidth. The first is the root's dialog
// member, the second belongs to the import record, and leaving either out breaks the path.
#define DICTIONARY_SETTINGS_IMPORT_DIALOGS_FIELDS(X, R) X(R, importCSV)
// biGuessFeatureType is a plain switch, while guessFeatureType opens the nested record with the
// eight kinds. cSisterFileA stands at the very end, after the nested records and far from
// iHaveSisterFile, because the list keeps to the declaration instead of grouping related members.
#define DICTIONARY_SETTINGS_IMPORTDIALOG_FIELDS(X, R) X(R, cSeparatorA) X(R, iFieldTypesA) X(R, iColWidthsA) \
    X(R, iColumnIndexA) X(R, cCommentSymbolsA) X(R, cWhereClauseA) X(R, dSkipLines) X(R, dNumColumns) \
    X(R, dPreviewLines) X(R, cSkipCharsA) X(R, cTextQualifierA) X(R, cDatabaseNameA) X(R, cTableNameA) \
    X(R, iHaveSisterFile) X(R, cActiveFieldTypeA) X(R, wildcardLevel) X(R, cCharEncodingA) X(R, biGuessFeatureType) \
    X(R, dgnlib) X(R, guessFeatureType) X(R, naming) X(R, dialog) X(R, cSisterFileA)
// Directories and binary paths name the client first, but the version texts name the server first:
// cServerVersionA, cNewServerVersionA, then the two for the client. Go by the names when reading
// or extending the list, since the position in a group does not show which side a member belongs
// to.
#define DICTIONARY_SETTINGS_INSTALL_FIELDS(X, R) X(R, iClientInstall) X(R, bCheckServerUpdates) \
    X(R, bCheckClientUpdates) X(R, cClientDirA) X(R, cServerDirA) X(R, cClientBinPathA) \
    X(R, cServerBinPathA) X(R, cMenuFileA) X(R, cConfigFileA) X(R, cTemplateFileA) X(R, cClientConfigFileA) \
    X(R, cVersionFileA) \
    X(R, cServerDefaultCfgA) X(R, cHelpVariableA) X(R, cServerVersionA) X(R, cNewServerVersionA) \
    X(R, cClientVersionA) X(R, cNewClientVersionA) X(R, bClientVersionChanged) X(R, bManualUpdatePending)
#define DICTIONARY_SETTINGS_CHOOSETEXT_FIELDS(X, R) X(R, cTextA) X(R, cPreviousUserEntriesP) X(R, cPatternA)
// The four dates are single text members, so an access string yields the whole date as text. The
// separate parts that period.date1 offers, such as iYear, do not exist here.
#define DICTIONARY_SETTINGS_HISTO_FIELDS(X, R) X(R, iXMajorInterval) X(R, iXMinorInterval) X(R, iYInterval) \
    X(R, iChartType) X(R, cCreationDateA) X(R, cModifyDateA) X(R, cFirstElmCreateDateA) X(R, cLastElmModifyDateA) \
    X(R, iTotalElmCount) X(R, iTotalElmsInScanRange) X(R, iXWinSize) X(R, iYWinSize) X(R, iShowWatermarks) \
    X(R, iShowScanPeriod) X(R, cElmsNotWrittenA) X(R, iAllModels) X(R, iIncludeReferences)
#define DICTIONARY_SETTINGS_PROMPTS_DISABLED_FIELDS(X, R) X(R, iOverwriteWatermarks) X(R, iMultipleMarkers) \
    X(R, iMultipleWatermarks) X(R, iOverwriteExistReport) X(R, iBatchCommandPrompt) X(R, iDifferingWMSettings) \
    X(R, iDifferingNestingLevel) X(R, iDifferingFeatureTables) X(R, iViewReportConformTo) X(R, iViewReportDrop) \
    X(R, iViewReportDelete) X(R, iDisplayConformingElms) X(R, iGeoreferencedModels) X(R, iCheckCellLevels) \
    X(R, iDebugCrash) X(R, iMaxLoggableErrors) X(R, iExceeded255Refs) X(R, iExportMergeDictionaries) \
    X(R, iScanPeriodDefined) X(R, iConnectDGNLIBPrompt) X(R, iCreateNewDisciplineConfig)
// Prompts are split over two records, reached as dialog.prompts.disabled and
// dialog.prompts.enabled. Moving a member from one to the other changes its path as well as its
// place in memory, so strings that name it have to move with it.
#define DICTIONARY_SETTINGS_PROMPTS_ENABLED_FIELDS(X, R) X(R, iColourTableChanged) X(R, iLocalStyleDef) \
    X(R, iDropCell)
#define DICTIONARY_SETTINGS_PROMPTS_FIELDS(X, R) X(R, disabled) X(R, enabled)
#define DICTIONARY_SETTINGS_ADMIN_FIELDS(X, R) X(R, iLastTabPage) X(R, cInboxTextA) X(R, cNewPasswordA) \
    X(R, cConfirmPasswordA)
#define DICTIONARY_SETTINGS_TEXTPROMPT_FIELDS(X, R) X(R, cText) X(R, cPrompt) X(R, cPatterns) X(R, cHelp) \
    X(R, cLabels) X(R, cHelpFile)
// The colour, weight and style pickers each have a range text and a mode, for example
// cColourRangesA with iColourMode. Levels do not follow that scheme: they use cLevelMap with
// iLevelMapMode, together with counts and pointers that are members of their own.
#define DICTIONARY_SETTINGS_PICKERS_FIELDS(X, R) X(R, cColourRangesA) X(R, iColourMode) X(R, cWeightRangesA) \
    X(R, iWeightMode) X(R, cStyleRangesA) X(R, iStyleMode) X(R, cLevelMap) X(R, iLevelMapMode) X(R, pLevelNames) \
    X(R, levelListOptions) X(R, iLevelsSelected) X(R, iLevelsTotal) X(R, pLevelModel) X(R, iLevelFirstSelected) \
    X(R, pLevelMask) X(R, pFeatureTables) \
    X(R, iTableStoreKind) X(R, cTableStore) X(R, cTableDiscipline) X(R, cTableTitle)
// Twenty members open nested records and one, pLastToolDialog, is a pointer between them. The
// lists for users and disciplines are defined only after this one; that works because a macro body
// is expanded where it is used, further down. The types themselves are generated before the type
// of this record. The member is users, although its type is DICTIONARY_SETTINGS_USERMANAGER.
#define DICTIONARY_SETTINGS_DIALOG_FIELDS(X, R) X(R, feature) X(R, ftm) X(R, tools) X(R, fte) X(R, conform) \
    X(R, report) X(R, batchProcess) X(R, viewReport) X(R, draft) X(R, exportDialog) X(R, importDialog) X(R, install) \
    X(R, chooseText) X(R, histo) X(R, prompts) X(R, admin) X(R, pLastToolDialog) X(R, textPrompt) \
    X(R, pickers) X(R, disciplines) X(R, users)
// cConfirmPasswordA also exists in the admin record. dialog.users.cConfirmPasswordA and
// dialog.admin.cConfirmPasswordA are separate buffers, so code that compares or clears one has to
// name the right record; the partner is cPasswordA here and cNewPasswordA there.
#define DICTIONARY_SETTINGS_USERMANAGER_FIELDS(X, R) X(R, cPasswordA) X(R, cConfirmPasswordA) X(R, cMailboxA) \
    X(R, bListModified) X(R, bOwnProfileModified) X(R, bOwnPasswordChanged)
// The units are held in two forms, the texts cEditMasterUnitA and cEditSubUnitA and the plain
// values iEditMasterUnit and iEditSubUnit, with iEditBorderKind in between. Narrow and wide text
// also sit together in this record, for example cEditNameA beside cEditTitleW, so check the
// declaration before passing a buffer on.
#define DICTIONARY_SETTINGS_DISCIPLINES_FIELDS(X, R) X(R, iMode) X(R, bSettingsAllowed) X(R, cListDirW) \
    X(R, cLockedListW) X(R, cActiveNameA) X(R, cFileDsnPathW) X(R, iEditStorageType) X(R, cEditTitleW) \
    X(R, cEditNameA) X(R, bEditModified) X(R, cEditCfgFileA) X(R, cEditCopyFromA) X(R, cEditBorderFileA) \
    X(R, cEditBorderModelA) X(R, iEditBorderKind) X(R, cEditMasterUnitA) X(R, cEditSubUnitA) \
    X(R, iEditMasterUnit) X(R, iEditSubUnit) X(R, dEditBorderScale)
// resumeFilePos opens the record and savedResumeFilePos closes it. They are two independent
// members with the other positions in between, and changing the first does not update the saved
// one.
#define ConformPositionS_FIELDS(X, R) X(R, resumeFilePos) X(R, unmatchedFilePos) X(R, unmatchedElementId) \
    X(R, lastStoppedElementId) X(R, componentOffset) X(R, unmatchedModel) X(R, headerFilePos) \
    X(R, savedResumeFilePos)
// Hangs directly on the root, so its paths start with gSettings.conformRun, whereas the choices
// made in the conform dialog are below gSettings.dialog.conform. position opens the nested
// ConformPositionS record, as in conformRun.position.resumeFilePos.
#define DICTIONARY_SETTINGS_CONFORMRUN_FIELDS(X, R) X(R, position) X(R, feature) X(R, byRangesFeature) \
    X(R, candidateList) X(R, endFilePos) X(R, ignoreGroupId) X(R, cTrackingTableA) X(R, checkFlags) X(R, bQuietFind)
// The 29 members ending in P form one unbroken run at the end, from cConventionModelnameP to
// cCheckIgnoredLevelsP; a new one should keep the order of the declaration. clearByAttribIds and
// its count iClearByAttribCount are two separate members that code has to keep in step. With a
// list this long, a dropped or doubled entry is hard to spot by eye, so compare it with the
// declaration after an edit.
#define DICTIONARY_SETTINGS_CONFIG_FIELDS(X, R) X(R, bCheckShapesAsLinear) X(R, bCheckPatterns) \
    X(R, bCheckUserAttributes) X(R, bCheckRgbColourMatch) X(R, bCheckAttachedTags) X(R, bCheckGeopak) \
    X(R, bCheckInroads) X(R, bCheckTriforma) X(R, bWatermarksConform) X(R, bCellCaching) \
    X(R, bAllowNegativeTextSize) X(R, bFeaturesShowHidden) X(R, bCheckHiddenCells) X(R, bWatermarksCheckFontNums) \
    X(R, bWatermarksCheckFontNames) X(R, iWildcardType) X(R, clearByAttribIds) X(R, iClearByAttribCount) \
    X(R, weighting) X(R, dMaxErrorUors) X(R, dMaxErrorScale) X(R, dMinMuErrorScale) X(R, bReportRefUnscaleDims) \
    X(R, iTableBackupMax) X(R, bCopyDataFields) X(R, bDraftByRanges) X(R, bAutoLoginDefaultValue) X(R, bAutoLoginUserDefined) \
    X(R, iReportMaxLoggable) X(R, bReportPromptMaxLog) X(R, bCheckCells) X(R, bCheckText) \
    X(R, cDrawingScaleDefaultValueA) X(R, cBilingualTextLanguage1A) X(R, cBilingualTextLanguage2A) \
    X(R, bDrawingScaleDefaultOverride) X(R, bClipToPlotBoundary) \
    X(R, bReportTracking) X(R, bCheckTags) X(R, bAllowUnknownConformingCells) X(R, bCheckSharedCellDef) \
    X(R, bCheckCellComponents) X(R, bCheckComplexComponents) X(R, bWatermarksInstantInvalidate) \
    X(R, bCheckDimensionEditing) X(R, bSupportVornel) X(R, bDraftMenusOrderByDescription) \
    X(R, bTableOrderByDescription) X(R, dMaxReprojectedErrorUors) X(R, bTextForceColourOverrideMatch) \
    X(R, cDisciplinesDirW) X(R, cReportDisciplinesDirW) X(R, cStandardsDirW) X(R, cLockStandardNameA) \
    X(R, cLockDisciplineNameA) X(R, cBilingualTextKeyin1A) X(R, cBilingualTextKeyin2A) \
    X(R, cBilingualTextInitialKeyinA) X(R, cBilingualTextTemplateFileA) X(R, bConventionFilenamePrompt) \
    X(R, bConventionModelnamePrompt) X(R, cConventionModelnameHelpFileA) X(R, cConventionFilenameHelpFileA) \
    X(R, bPromptRefAttached) X(R, bPromptRefDetached) X(R, bPromptRefModified) X(R, iReportRefsNestLevel) \
    X(R, iCertifyCheckReferenceWatermarks) X(R, bReportAutoGetRefs) X(R, iReportAutoGetModels) \
    X(R, bCertifyNoDifferingStgs) X(R, bReportRefsScaleIndependent) X(R, bCheckV7Elements) \
    X(R, bCheckV8Elements) X(R, bCheckDwgElements) X(R, bAllowAnyColourTable) X(R, bPromptColourTableOnFileOpen) \
    X(R, iPromptColourTableRemap) X(R, bReportDoubleCrossOnFail) X(R, bWarnMajorUpgrade) X(R, bWarnMinorUpgrade) \
    X(R, bFeaturesShowSuggested) X(R, bDrawingScaleAllowNone) X(R, bCertifyCheckReferenceMarkerCells) \
    X(R, cReportNamingA) X(R, cSqlLongStringA) X(R, iReportUseRefClipping) X(R, cReportOutputDefaultNameA) \
    X(R, cMenuNameA) X(R, iDrawingScaleUseDefault) X(R, iWatermarksCheckRaster) X(R, iWatermarksCheckMetadata) \
    X(R, iWatermarksOverwrite) X(R, bUsersAllowGroups) X(R, cUsersCurrentGroupA) X(R, iWindowsAuthentication) \
    X(R, cDrawingScaleCommandA) X(R, bCheckSignatureCell) X(R, bSignatureCellAllowOne) \
    X(R, bSignatureCellDefaultModel) X(R, bCheckTitleBlock) X(R, bTitleBlockAllowOne) \
    X(R, bTitleBlockDefaultModel) X(R, bCheckBorderSheets) X(R, bBorderSheetsDefaultModel) \
    X(R, cReplaceTextDateStringA) X(R, cReplaceTextDateFormatA) X(R, cReplaceTextDictVersionStringA) \
    X(R, cReplaceTextUserDefinedStringA) X(R, cReplaceTextAppVersionStringA) X(R, bBrandingAuto) \
    X(R, bBrandingOverride) X(R, bBrandingCertify) X(R, bBrandingDisableAutoload) \
    X(R, bBorderSheetsPlotShapeExists) X(R, bBorderSheetsIgnoreOutside) X(R, bBorderSheetsDisallowOutside) \
    X(R, cReportTemplateAceDsnXlsA) X(R, cReportTemplateJetDsnXlsA) X(R, bReportCustomCommandsLocked) \
    X(R, dBorderSheetsErrorScale) X(R, bCheckMultilineDims) X(R, bReportRefsLegacyNesting) \
    X(R, bDisciplinesEnabled) X(R, bDatabasesEnabled) X(R, cTechSupportUrlA) X(R, bCheck3dObjects) \
    X(R, bToolsReorderAllWindows) X(R, bWatermarksCheckClippedRefElms) X(R, bDrawingScaleAnnoLock) \
    X(R, bWatermarksCheckExtractedModels) X(R, bWatermarksCheckHiddenModels) X(R, bWatermarksRecursiveRefs) \
    X(R, bWatermarksAllowInvalidMarkers) X(R, bDraftIgnoreSubmenuLimit) X(R, bCheckContinuousIsZero) \
    X(R, cConventionModelnameP) X(R, cConventionFilenameP) X(R, cConventionModelnameDescrP) \
    X(R, cConventionFilenameDescrP) X(R, cConventionModelnameHelpStringP) X(R, cConventionFilenameHelpStringP) \
    X(R, cWatermarkCellExclusionsP) X(R, cAllowedTableNamesP) X(R, cDisallowedTableNamesP) \
    X(R, cWatermarkCrossP) X(R, cCertifyPrewatermarkKeyinP) X(R, cCertifyPostwatermarkKeyinP) \
    X(R, cDrawingScaleValuesP) X(R, cColourTablesP) X(R, cReportIgnoredRefFilesP) X(R, cSignatureCellCellLibsP) \
    X(R, cTitleBlockCellLibsP) X(R, cBorderSheetsP) X(R, cFileDsnDirP) X(R, cReportFileDsnDirP) \
    X(R, cWatermarkLevelExclusionsP) X(R, cSignatureCellCellsP) X(R, cTitleBlockCellsP) X(R, cPlaceBorderKeyinP) \
    X(R, cBrandingRenameTablesP) X(R, cBorderSheetsPlotShapeP) X(R, cReportCustomCommandsP) \
    X(R, cReportCustomMvbaP) X(R, cCheckIgnoredLevelsP)
// The members that can follow the first dot in an access string. In
// gSettings.dialog.conform.period.date1.iYear the host finds dialog here, conform in the dialog
// record, period in the conform record, date1 in the period record and iYear in the date record.
// The variable name gSettings itself is not part of any list, so it has to be published separately
// under this type.
#define DICTIONARY_SETTINGS_FIELDS(X, R) X(R, login) X(R, log) X(R, dialog) X(R, featureForest) X(R, appTaskId) \
    X(R, productName) X(R, appVersion) X(R, productVersion) X(R, supportedElementTypes) X(R, graphicsMode) \
    X(R, iNonGraphical) X(R, colourPalette) X(R, colourTable) X(R, companyName) X(R, currentUser) X(R, conformRun) \
    X(R, appPath) X(R, appDir) X(R, jobUserReport) X(R, jobUserCertify) X(R, jobUserSigning) X(R, config) \
    X(R, tableList) X(R, usersList) X(R, workspaceName) X(R, worksetName) \
    X(R, clipboardFormatFte)

// Each line joins a record with its list and yields the type object that the table below refers to
// as the record name plus _cexprType. Unlike the name lines, these carry no semicolon. Inner
// records stand before the outer ones that hold them: DATE before PERIOD before CONFORM before
// DIALOG, with DICTIONARY_SETTINGS last. Put a new record above its first user. Without a line
// here, its table row would refer to an object that nothing defines.
CEXPR_RECORD_TYPE(RgbColorDef, RgbColorDef_FIELDS)
CEXPR_RECORD_TYPE(VersionNumber, VersionNumber_FIELDS)
CEXPR_RECORD_TYPE(UserProfile, UserProfile_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_LOGIN, DICTIONARY_SETTINGS_LOGIN_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_LOG, DICTIONARY_SETTINGS_LOG_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FEATURE_FIND, DICTIONARY_SETTINGS_FEATURE_FIND_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FEATURE_KEYIN, DICTIONARY_SETTINGS_FEATURE_KEYIN_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FEATURE_SCANTYPE, DICTIONARY_SETTINGS_FEATURE_SCANTYPE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FEATURE, DICTIONARY_SETTINGS_FEATURE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTM_SELECTED, DICTIONARY_SETTINGS_FTM_SELECTED_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTM_SYNC, DICTIONARY_SETTINGS_FTM_SYNC_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTM, DICTIONARY_SETTINGS_FTM_FIELDS)
CEXPR_RECORD_TYPE(ScanStatisticsS, ScanStatisticsS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAWINGSCALE, DICTIONARY_SETTINGS_DRAWINGSCALE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_DISPLAY, DICTIONARY_SETTINGS_TOOLS_DISPLAY_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_SCAN, DICTIONARY_SETTINGS_TOOLS_SCAN_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE, DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_MESSAGES, DICTIONARY_SETTINGS_TOOLS_MESSAGES_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS, DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_DRAFTTEXT, DICTIONARY_SETTINGS_TOOLS_DRAFTTEXT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_LEVELS, DICTIONARY_SETTINGS_TOOLS_LEVELS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_COLOURS, DICTIONARY_SETTINGS_TOOLS_COLOURS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_WEIGHTS, DICTIONARY_SETTINGS_TOOLS_WEIGHTS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_STYLES, DICTIONARY_SETTINGS_TOOLS_STYLES_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_TEXT, DICTIONARY_SETTINGS_TOOLS_TEXT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_REGEX, DICTIONARY_SETTINGS_TOOLS_REGEX_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED, DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS_PROMPTS, DICTIONARY_SETTINGS_TOOLS_PROMPTS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TOOLS, DICTIONARY_SETTINGS_TOOLS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_COMBOS, DICTIONARY_SETTINGS_FTE_COMBOS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_DRAFT, DICTIONARY_SETTINGS_FTE_DRAFT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_SORT, DICTIONARY_SETTINGS_FTE_SORT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_CELLS, DICTIONARY_SETTINGS_FTE_CELLS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_PROPS, DICTIONARY_SETTINGS_FTE_PROPS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_TEXT, DICTIONARY_SETTINGS_FTE_TEXT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_DIM, DICTIONARY_SETTINGS_FTE_DIM_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_FILTER, DICTIONARY_SETTINGS_FTE_FILTER_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_TAGS, DICTIONARY_SETTINGS_FTE_TAGS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE_BALLOON, DICTIONARY_SETTINGS_FTE_BALLOON_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_FTE, DICTIONARY_SETTINGS_FTE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DATE, DICTIONARY_SETTINGS_DATE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_PERIOD, DICTIONARY_SETTINGS_PERIOD_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFORM_CHANGE, DICTIONARY_SETTINGS_CONFORM_CHANGE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFORM_DISPLAY, DICTIONARY_SETTINGS_CONFORM_DISPLAY_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFORM_FILTER, DICTIONARY_SETTINGS_CONFORM_FILTER_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_SCANTYPE, DICTIONARY_SETTINGS_SCANTYPE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CHOOSECELL_PRESETS, DICTIONARY_SETTINGS_CHOOSECELL_PRESETS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CHOOSECELL, DICTIONARY_SETTINGS_CHOOSECELL_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFORM_DIFFS, DICTIONARY_SETTINGS_CONFORM_DIFFS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFORM_BALLOON, DICTIONARY_SETTINGS_CONFORM_BALLOON_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_BYRANGES, DICTIONARY_SETTINGS_BYRANGES_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFORM, DICTIONARY_SETTINGS_CONFORM_FIELDS)
CEXPR_RECORD_TYPE(REPORT_CUSTOM_Command, REPORT_CUSTOM_Command_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_OPTIONS, DICTIONARY_SETTINGS_REPORT_OPTIONS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_FILE, DICTIONARY_SETTINGS_REPORT_FILE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_DBCOLUMNS, DICTIONARY_SETTINGS_REPORT_DBCOLUMNS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_SQLQUERY, DICTIONARY_SETTINGS_REPORT_SQLQUERY_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS, DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_DESIGN, DICTIONARY_SETTINGS_REPORT_DESIGN_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_GROUPBY, DICTIONARY_SETTINGS_REPORT_GROUPBY_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR, DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE, DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_SUMMARY, DICTIONARY_SETTINGS_REPORT_SUMMARY_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR, DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_DETAIL, DICTIONARY_SETTINGS_REPORT_DETAIL_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS, DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_CACHE_TIME, DICTIONARY_SETTINGS_REPORT_CACHE_TIME_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT_CACHE, DICTIONARY_SETTINGS_REPORT_CACHE_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_REPORT, DICTIONARY_SETTINGS_REPORT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS, DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_BATCH_COMMANDS, DICTIONARY_SETTINGS_BATCH_COMMANDS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_BATCH_CONFORM, DICTIONARY_SETTINGS_BATCH_CONFORM_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_BATCHPROCESS, DICTIONARY_SETTINGS_BATCHPROCESS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_VIEWREPORT, DICTIONARY_SETTINGS_VIEWREPORT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT_TOGGLES, DICTIONARY_SETTINGS_DRAFT_TOGGLES_FIELDS)
CEXPR_RECORD_TYPE(DRAFT_DIALOG_SETTINGS, DRAFT_DIALOG_SETTINGS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_PRESETS, DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_PRESETS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT_CHOOSECELL, DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT_DOCKING, DICTIONARY_SETTINGS_DRAFT_DOCKING_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT_LASTCHOICES, DICTIONARY_SETTINGS_DRAFT_LASTCHOICES_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT_DROPDOWN, DICTIONARY_SETTINGS_DRAFT_DROPDOWN_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT_ZRT, DICTIONARY_SETTINGS_DRAFT_ZRT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT_BYRANGES, DICTIONARY_SETTINGS_DRAFT_BYRANGES_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DRAFT, DICTIONARY_SETTINGS_DRAFT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_EXPORTDIALOG, DICTIONARY_SETTINGS_EXPORTDIALOG_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_IMPORT_DGNLIB, DICTIONARY_SETTINGS_IMPORT_DGNLIB_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS, DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_IMPORT_GUESS, DICTIONARY_SETTINGS_IMPORT_GUESS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_IMPORT_NAMING, DICTIONARY_SETTINGS_IMPORT_NAMING_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_IMPORT_CSV, DICTIONARY_SETTINGS_IMPORT_CSV_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_IMPORT_DIALOGS, DICTIONARY_SETTINGS_IMPORT_DIALOGS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_IMPORTDIALOG, DICTIONARY_SETTINGS_IMPORTDIALOG_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_INSTALL, DICTIONARY_SETTINGS_INSTALL_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CHOOSETEXT, DICTIONARY_SETTINGS_CHOOSETEXT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_HISTO, DICTIONARY_SETTINGS_HISTO_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_PROMPTS_DISABLED, DICTIONARY_SETTINGS_PROMPTS_DISABLED_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_PROMPTS_ENABLED, DICTIONARY_SETTINGS_PROMPTS_ENABLED_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_PROMPTS, DICTIONARY_SETTINGS_PROMPTS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_ADMIN, DICTIONARY_SETTINGS_ADMIN_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TEXTPROMPT, DICTIONARY_SETTINGS_TEXTPROMPT_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DISCIPLINES, DICTIONARY_SETTINGS_DISCIPLINES_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_USERMANAGER, DICTIONARY_SETTINGS_USERMANAGER_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_PICKERS, DICTIONARY_SETTINGS_PICKERS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DIALOG, DICTIONARY_SETTINGS_DIALOG_FIELDS)
CEXPR_RECORD_TYPE(ConformPositionS, ConformPositionS_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFORMRUN, DICTIONARY_SETTINGS_CONFORMRUN_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFIG, DICTIONARY_SETTINGS_CONFIG_FIELDS)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS, DICTIONARY_SETTINGS_FIELDS)

/* the settings records, then the host's and the feature records they nest */
#define TYPE(Rec, n) {RTYPE_CExprType, MAINSETTINGS_RESOURCE_ID_FIRST + (n), &Rec##_cexprType, 0}
const MdlResourceEntry mainSettings_resources[] = {
    TYPE(UserProfile, 0),
    TYPE(DICTIONARY_SETTINGS_LOGIN, 1),
    TYPE(DICTIONARY_SETTINGS_LOG, 2),
    TYPE(DICTIONARY_SETTINGS_FEATURE_FIND, 3),
    TYPE(DICTIONARY_SETTINGS_FEATURE_KEYIN, 4),
    TYPE(DICTIONARY_SETTINGS_FEATURE_SCANTYPE, 5),
    TYPE(DICTIONARY_SETTINGS_FEATURE, 6),
    TYPE(DICTIONARY_SETTINGS_FTM_SELECTED, 7),
    TYPE(DICTIONARY_SETTINGS_FTM_SYNC, 8),
    TYPE(DICTIONARY_SETTINGS_FTM, 9),
    TYPE(ScanStatisticsS, 10),
    TYPE(DICTIONARY_SETTINGS_DRAWINGSCALE, 11),
    TYPE(DICTIONARY_SETTINGS_TOOLS_DISPLAY, 12),
    TYPE(DICTIONARY_SETTINGS_TOOLS_SCAN, 13),
    TYPE(DICTIONARY_SETTINGS_TOOLS_SELECTFEATURE, 14),
    TYPE(DICTIONARY_SETTINGS_TOOLS_MESSAGES, 15),
    TYPE(DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS, 16),
    TYPE(DICTIONARY_SETTINGS_TOOLS_DRAFTTEXT, 17),
    TYPE(DICTIONARY_SETTINGS_TOOLS_LEVELS, 18),
    TYPE(DICTIONARY_SETTINGS_TOOLS_COLOURS, 19),
    TYPE(DICTIONARY_SETTINGS_TOOLS_WEIGHTS, 20),
    TYPE(DICTIONARY_SETTINGS_TOOLS_STYLES, 21),
    TYPE(DICTIONARY_SETTINGS_TOOLS_TEXT, 22),
    TYPE(DICTIONARY_SETTINGS_TOOLS_REGEX, 23),
    TYPE(DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED, 24),
    TYPE(DICTIONARY_SETTINGS_TOOLS_PROMPTS, 25),
    TYPE(DICTIONARY_SETTINGS_TOOLS, 26),
    TYPE(DICTIONARY_SETTINGS_FTE_COMBOS, 27),
    TYPE(DICTIONARY_SETTINGS_FTE_DRAFT, 28),
    TYPE(DICTIONARY_SETTINGS_FTE_SORT, 29),
    TYPE(DICTIONARY_SETTINGS_FTE_CELLS, 30),
    TYPE(DICTIONARY_SETTINGS_FTE_PROPS, 31),
    TYPE(DICTIONARY_SETTINGS_FTE_TEXT, 32),
    TYPE(DICTIONARY_SETTINGS_FTE_DIM, 33),
    TYPE(DICTIONARY_SETTINGS_FTE_FILTER, 34),
    TYPE(DICTIONARY_SETTINGS_FTE_TAGS, 35),
    TYPE(DICTIONARY_SETTINGS_FTE_BALLOON, 36),
    TYPE(DICTIONARY_SETTINGS_FTE, 37),
    TYPE(DICTIONARY_SETTINGS_DATE, 38),
    TYPE(DICTIONARY_SETTINGS_PERIOD, 39),
    TYPE(DICTIONARY_SETTINGS_CONFORM_CHANGE, 40),
    TYPE(DICTIONARY_SETTINGS_CONFORM_DISPLAY, 41),
    TYPE(DICTIONARY_SETTINGS_CONFORM_FILTER, 42),
    TYPE(DICTIONARY_SETTINGS_SCANTYPE, 43),
    TYPE(DICTIONARY_SETTINGS_CHOOSECELL_PRESETS, 44),
    TYPE(DICTIONARY_SETTINGS_CHOOSECELL, 45),
    TYPE(DICTIONARY_SETTINGS_CONFORM_DIFFS, 46),
    TYPE(DICTIONARY_SETTINGS_CONFORM_BALLOON, 47),
    TYPE(DICTIONARY_SETTINGS_BYRANGES, 48),
    TYPE(DICTIONARY_SETTINGS_CONFORM, 49),
    TYPE(REPORT_CUSTOM_Command, 50),
    TYPE(DICTIONARY_SETTINGS_REPORT_OPTIONS, 51),
    TYPE(DICTIONARY_SETTINGS_REPORT_FILE, 52),
    TYPE(DICTIONARY_SETTINGS_REPORT_DBCOLUMNS, 53),
    TYPE(DICTIONARY_SETTINGS_REPORT_SQLQUERY, 54),
    TYPE(DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS, 55),
    TYPE(DICTIONARY_SETTINGS_REPORT_DESIGN, 56),
    TYPE(DICTIONARY_SETTINGS_REPORT_GROUPBY, 57),
    TYPE(DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR, 58),
    TYPE(DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE, 59),
    TYPE(DICTIONARY_SETTINGS_REPORT_SUMMARY, 60),
    TYPE(DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR, 61),
    TYPE(DICTIONARY_SETTINGS_REPORT_DETAIL, 62),
    TYPE(DICTIONARY_SETTINGS_REPORT_SUBSTITUTIONS, 63),
    TYPE(DICTIONARY_SETTINGS_REPORT_CACHE_TIME, 64),
    TYPE(DICTIONARY_SETTINGS_REPORT_CACHE, 65),
    TYPE(DICTIONARY_SETTINGS_REPORT, 66),
    TYPE(DICTIONARY_SETTINGS_BATCH_SUBSTITUTIONS, 67),
    TYPE(DICTIONARY_SETTINGS_BATCH_COMMANDS, 68),
    TYPE(DICTIONARY_SETTINGS_BATCH_CONFORM, 69),
    TYPE(DICTIONARY_SETTINGS_BATCHPROCESS, 70),
    TYPE(DICTIONARY_SETTINGS_VIEWREPORT, 71),
    TYPE(DICTIONARY_SETTINGS_DRAFT_TOGGLES, 72),
    TYPE(DRAFT_DIALOG_SETTINGS, 73),
    TYPE(DICTIONARY_SETTINGS_DRAFT_CHOOSECELL_PRESETS, 74),
    TYPE(DICTIONARY_SETTINGS_DRAFT_CHOOSECELL, 75),
    TYPE(DICTIONARY_SETTINGS_DRAFT_DOCKING, 76),
    TYPE(DICTIONARY_SETTINGS_DRAFT_LASTCHOICES, 77),
    TYPE(DICTIONARY_SETTINGS_DRAFT_DROPDOWN, 78),
    TYPE(DICTIONARY_SETTINGS_DRAFT_ZRT, 79),
    TYPE(DICTIONARY_SETTINGS_DRAFT_BYRANGES, 80),
    TYPE(DICTIONARY_SETTINGS_DRAFT, 81),
    TYPE(DICTIONARY_SETTINGS_EXPORTDIALOG, 82),
    TYPE(DICTIONARY_SETTINGS_IMPORT_DGNLIB, 83),
    TYPE(DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS, 84),
    TYPE(DICTIONARY_SETTINGS_IMPORT_GUESS, 85),
    TYPE(DICTIONARY_SETTINGS_IMPORT_NAMING, 86),
    TYPE(DICTIONARY_SETTINGS_IMPORT_CSV, 87),
    TYPE(DICTIONARY_SETTINGS_IMPORT_DIALOGS, 88),
    TYPE(DICTIONARY_SETTINGS_IMPORTDIALOG, 89),
    TYPE(DICTIONARY_SETTINGS_INSTALL, 90),
    TYPE(DICTIONARY_SETTINGS_CHOOSETEXT, 91),
    TYPE(DICTIONARY_SETTINGS_HISTO, 92),
    TYPE(DICTIONARY_SETTINGS_PROMPTS_DISABLED, 93),
    TYPE(DICTIONARY_SETTINGS_PROMPTS_ENABLED, 94),
    TYPE(DICTIONARY_SETTINGS_PROMPTS, 95),
    TYPE(DICTIONARY_SETTINGS_ADMIN, 96),
    TYPE(DICTIONARY_SETTINGS_TEXTPROMPT, 97),
    TYPE(DICTIONARY_SETTINGS_DIALOG, 98),
    TYPE(ConformPositionS, 99),
    TYPE(DICTIONARY_SETTINGS_CONFORMRUN, 100),
    TYPE(DICTIONARY_SETTINGS_CONFIG, 101),
    TYPE(DICTIONARY_SETTINGS, 102),
    TYPE(RgbColorDef, 103),
    TYPE(VersionNumber, 104),
    TYPE(QXLIB_SYMBOLOGYDIALOG, 105),
    TYPE(QXLIB_SYMBOLOGYCHECKS, 106),
    TYPE(QXLIB_ELEMENTSYMBOLOGY, 107),
    TYPE(QXLIB_TERMINATORSYMBOL, 108),
    TYPE(TextParamWide, 109),
    TYPE(TextSizeParam, 110),
    TYPE(LineStyleParams, 111),
    TYPE(RotMatrix, 112),
    TYPE(DPoint3d, 113),
    TYPE(DICTIONARY_SETTINGS_PICKERS, 114),
    TYPE(DICTIONARY_SETTINGS_DISCIPLINES, 115),
    TYPE(DICTIONARY_SETTINGS_USERMANAGER, 116),
};
#undef TYPE
// Divides the size of the whole table by that of one row, so it follows the table without an edit:
// 117 rows now, offsets 0 to 116, which makes 117 the next free offset. The division works only
// where the complete array is visible, so code that sees just a declaration without a bound needs
// this value. A const at namespace scope is local to its source in C++ unless an earlier
// declaration makes it extern, so the header has to declare both the table and this count.
const int mainSettings_resourceCount = int(sizeof mainSettings_resources / sizeof mainSettings_resources[0]);
