/* The settings file's elements and attributes in file order. An attribute stores the
   field of its own name in its element's record unless it names another. */
#include "mdlXMLDom.h"
#include "settingsXmlAttributes.h"

namespace {

// Narrow text. The sixth value of an entry limits how many characters a read takes, and three
// narrow entries set it. cAddPrefixA and cAddSuffixA stop at 31 characters. cPreviousUserEntriesP
// stops at SETTINGSXML_HEAP_TEXT_CHARS, 511, because its field is a pointer to heap text and a
// pointer's own size says nothing about the text; with the terminator the longest text needs 512
// bytes. These entries put nullptr in the fourth place so that the field keeps the attribute's
// name while the values after it can still be given.
constexpr int T8 = XMLDATATYPE_STRING;
// Wide text, used in two ways that only the flags tell apart. Without a flag the field itself is
// wide text, as in both WindowTitle entries and in cLevelDescrA of the levels list. With POINT or
// PAIR the field holds numbers and only its form in the file is text, so dropping the flag would
// treat doubles or integers as characters. The same name can differ between records: cLevelDescrA
// is wide under Tools/Levels but narrow under Conform, so check the record's field before copying
// an entry from one list to another.
constexpr int TW = XMLDATATYPE_WIDESTRING;
// A signed 32-bit integer, which is also the carrier for two other kinds of field. INT16 marks a
// field of only two bytes, and SETTINGSXML_INT_ARRAY marks a whole array written as one list, as
// for iFieldTypesA, iColWidthsA and iColumnIndexA of the import dialog. An array holding 2, 0 and
// 5 becomes the single attribute value "2,0,5". The dropDown entries hold arrays too but work the
// other way: their indexes stand in the access string, so each member gets an attribute of its
// own.
constexpr int TI = XMLDATATYPE_INT32;
// An unsigned 32-bit integer, used for the password hash and for the two feature masks of
// draftDialog. These values can use all 32 bits, and the type decides how the top one reads: with
// only that bit set the value is 2147483648 here, while TI would carry the same bits as
// -2147483648. Keep the type when such an entry is copied, or values from 2147483648 upwards fall
// outside the range of the declared type.
constexpr int TU = XMLDATATYPE_UINT32;
// A double holding one number. Points do not use it although they are made of doubles: three
// values have to share one attribute, so those entries are TW with POINT. A whole number can be
// kept in a double field as well, as with dSkipLines, dNumColumns and dPreviewLines of the import
// dialog, and the type follows the field rather than the kind of number in it.
constexpr int TD = XMLDATATYPE_DOUBLE;
// A boolean. The type here has to agree with the field in the record, and the prefix of a name is
// no guide to it: the exportDialog entries from iFullNames to iOpenFile are booleans, while
// iHTMLMergeCSS beside them is an integer, and many on/off choices elsewhere are TI because they
// are kept as integers. In the dgnlib list three booleans also store under another name, so
// biLevels reaches biImportLevels below dialog.importDialog.dgnlib. Renaming such a field means
// changing the fourth value and leaving the first, which files already hold.
constexpr int TB = XMLDATATYPE_BOOLEAN;
// A 64-bit time, used for lastShowTime of the balloon and the four report cache times. It must not
// be narrowed to TI: an int32 ends at 2147483647, which as a count of seconds from 1970 is reached
// in January 2038. The scan period's Date1 and Date2 do not use it, because their record keeps
// second, minute, hour, day, month and year as separate integers and each gets its own attribute.
constexpr int TT = XMLDATATYPE_TIME64;

// Set on both attributes of the tools list and on no others. The file shows their values, but
// loading it leaves iDraftOnIdentify and iQuillmarshToolbox in the record as they were, so editing
// them in the file changes nothing in the program. Do not combine it with READ_ONLY: the two bits
// together, 0x003, would describe an attribute that is neither written nor read.
constexpr unsigned WRITE_ONLY = SETTINGSXML_WRITE_ONLY;
// Keeps an attribute readable from a file that holds it while the writer leaves it out, so a file
// just written does not show the field even though the record has a value. It belongs to the
// single entry and not to the field name: scaleS and angleS carry it under Conform/ChooseCell but
// not under Draft/ChooseCell, where they are saved as well. For Conform/Change the same bit is set
// on the element too, so that the writer does not produce an element with nothing in it.
constexpr unsigned READ_ONLY = SETTINGSXML_READ_ONLY;
// Goes with TW, since the three numbers travel as one text. A scale of 1, 2.5 and 1 is the single
// value "1,2.5,1", so one attribute fills all three coordinates and their order matters. The flags
// are bits and combine with an or: POINT | READ_ONLY is 0x004 | 0x002 = 0x006, as on scaleS,
// angleS and defaultScaleS of the Conform cell records. Do not set PAIR on the same entry, as the
// two describe different layouts of the field.
constexpr unsigned POINT = SETTINGSXML_POINT;
// Also goes with TW, but the field is two 32-bit integers, so a cell size of 64 by 48 pixels is
// the text "64,48". Only cellPixSizeS and lastMousePtS use it, the latter with READ_ONLY, which
// makes its flags 0x008 | 0x002 = 0x00A. A field of two integers takes eight bytes where a point
// of three doubles takes twenty-four, so choosing POINT by mistake would reach sixteen bytes
// beyond the field.
constexpr unsigned PAIR = SETTINGSXML_INT_PAIR;
// Needed because the types used here have no 16-bit integer. The attribute is declared TI and this
// flag tells that the field behind it has two bytes; treated as a plain TI it would be accessed as
// four bytes and touch the two that follow it. The file can hold any int32, but the field keeps
// only -32768 to 32767. It marks sListRowMode and sPreviewMode of the Conform balloon and
// sListRowMode of the Fte balloon.
constexpr unsigned INT16 = SETTINGSXML_INT16;

// Defines one attribute list as an array whose length the compiler counts, so an entry can be
// added without updating a number. The macro is variadic because the preprocessor splits its
// arguments at the commas inside braces, and __VA_ARGS__ joins them again. Values left out take
// the defaults of SettingsXmlAttribute: {"User", T8} has no flags, no other field, no second index
// and no read limit. The values go by position, so a later one needs the earlier ones spelled out,
// as the zeros in {"WindowTitle", TW, 0, "cWindowTitleA", 0, 64} show.
#define ATTRS(name, ...) const SettingsXmlAttribute name[] = {__VA_ARGS__};

// Most entries here lie under the login record, but PasswordHash does not: SETTINGSXML_FROM_TOP
// makes its path start at the whole record, so it reaches currentUser.iPasswordHash and not a
// field below login. Its three flags add up to 0x040 | 0x080 | 0x400 = 0x4C0. DummyPassword shares
// SETTINGSXML_LOGIN_SECRET with it, so both stay out of the file unless the user keeps the
// password. AutoLogin has a condition on the reading side only: it is written like the others, but
// taken from a file only when the user may set automatic login.
ATTRS(login,
      {"User", T8}, {"PasswordHash", TU, SETTINGSXML_LOGIN_SECRET | SETTINGSXML_PASSWORD_HASH | SETTINGSXML_FROM_TOP,
                     "currentUser.iPasswordHash"},
      {"DummyPassword", T8, SETTINGSXML_LOGIN_SECRET}, {"cDatabaseNameA", T8}, {"Discipline", T8}, {"cStandardA", T8},
      {"Type", TI}, {"StorePassword", TI}, {"AutoLogin", TI, SETTINGSXML_USER_AUTOLOGIN}, {"AutoStart", TI},
      {"WatermarkToolbox", TI})
ATTRS(tools, {"iDraftOnIdentify", TI, WRITE_ONLY}, {"iQuillmarshToolbox", TI, WRITE_ONLY})
ATTRS(drawingScale,
      {"UseScale", TB}, {"ActiveScale", TD}, {"ExpandedMenu", TB}, {"MultiScale", TI}, {"MultiScales", T8},
      {"DrawingScaleSource", TI}, {"MultiScaleSource", TI}, {"ScaleFromDgn", TD}, {"ScaleFromAnnS", TD},
      {"ScaleFromRef", TD}, {"ScaleFromCell", TD}, {"MultiScalesFromDgn", T8}, {"MultiScalesFromRef", T8},
      {"MultiScalesFromCell", T8}, {"cActiveScale", T8}, {"cCurrentScale", T8})
ATTRS(draftTextSettings,
      {"LastWindowWidthInPixels", TI}, {"LastWindowHeightInPixels", TI}, {"GraphicGroup", TI}, {"DimToggle", TI},
      {"LeaderToggle", TI}, {"FrameOpt", TI}, {"PlaceOpt", TI}, {"Angle", TD}, {"String1", T8}, {"String2", T8},
      {"pointsSA1", TW, POINT}, {"pointsSA2", TW, POINT}, {"pointsSA3", TW, POINT}, {"NumPoints", TI},
      {"ulFilePos", TI})
ATTRS(toolsDisplay, {"FlashTimes", TI}, {"MaxFlashTimes", TI}, {"HideUnusedFeatures", TI}, {"FilterRefFiles", TI})
ATTRS(toolsScan, {"SearchRefFiles", TI}, {"biInMultiFind", TB})
ATTRS(selectFeature,
      {"OnlyOneSelection", TB}, {"AllowGroups", TB}, {"AllowFeatures", TB}, {"HideOption", TI},
      {"WindowTitle", TW}, {"NameFilter", T8}, {"FilterType", TI}, {"ShowTearOffs", TB}, {"ShowEmptyGroup", TB})
ATTRS(messages,
      {"NoPromptOnLogin", TI}, {"InboxModified", TB}, {"SentModified", TB}, {"DraftModified", TB}, {"Mailbox", TI},
      {"Compose", TB})
ATTRS(draftText, {"LastDialogHeight", TI}, {"LastDialogWidth", TI})
ATTRS(levels,
      {"SummariseLevels", TB}, {"KeepUnmappedLevelCodes", TB}, {"ShowRefLevels", TB}, {"ShowDGNLIBLevels", TB},
      {"BoldActive", TB}, {"cLevelDescrA", TW})
ATTRS(colours, {"ColourRange", T8})
ATTRS(weights, {"WeightsRange", T8})
ATTRS(styles, {"StylesRange", T8})
ATTRS(text, {"StyleRange", T8}, {"FontRange", T8})
ATTRS(regex, {"WildcardMode", TI}, {"Result", T8})
ATTRS(toolsPromptsDisabled,
      {"ConfirmFeatureTables", TI}, {"SuggestedFeatures", TI}, {"LockedTables", TI}, {"HTMLMergeCSS", TI},
      {"BetaWarning", TI})
ATTRS(conform,
      {"bHighlight", TB}, {"bSelect", TB}, {"bZoom", TB}, {"bFlash", TB}, {"iDisplayMode", TI}, {"iWindow", TI},
      {"dZoomFactor", TD}, {"dMinimumRange", TD}, {"cGroupNameA", T8}, {"cDescrNameA", T8},
      {"cFullFeatureNameA", T8}, {"cDifferenceA", T8}, {"iTimerHandle", TI}, {"cLevelDescrA", T8},
      {"iClipFence", TI}, {"biClipFenceCleared", TB}, {"iSelectionSet", TI}, {"iSelectionSetInvert", TI},
      {"iRestrictSort", TI}, {"iSortMatches", TI}, {"iLastWinWidth", TI}, {"iLastWinHeight", TI},
      {"iSashMinHeight", TI}, {"iSashMaxHeight", TI}, {"iSashLastHeight", TI}, {"iDefaultLevelMode", TI},
      {"iHideMode", TI}, {"iZoomMode", TI}, {"iAttemptMultiLineDimRepair", TI}, {"iAutoFixTagValues", TI},
      {"ulByRangesFeatureId", TI})
ATTRS(period,
      {"bAllow", TB}, {"bActiveDate1", TB}, {"bActiveDate2", TB}, {"iMode1", TI}, {"iMode2", TI},
      {"iSegment1", TI}, {"iSegment2", TI}, {"iOperator", TI}, {"iOrSelector", TI, READ_ONLY})
ATTRS(date, {"iSec", TI}, {"iMin", TI}, {"iHour", TI}, {"iDay", TI}, {"iMonth", TI}, {"iYear", TI})
ATTRS(conformDisplay,
      {"iScoreMethod", TI}, {"iPromptCellSettings", TI}, {"iDisplayPreview", TB}, {"biPromptDuplicateCellLibs", TB},
      {"iLastTabPage", TI}, {"iTabOptions", TI})
ATTRS(conformFilter, {"iShowFeatures", TI}, {"iFeatureMatch", TI}, {"cFeatureStringA", T8}, {"biOn", TB})
ATTRS(scanType,
      {"iLinear", TI}, {"iShape", TI}, {"iText", TI}, {"iCells", TI}, {"iDim", TI}, {"iTags", TI}, {"iHatch", TI},
      {"iLeader", TI}, {"iSolid", TI}, {"iAllowRanges", TI}, {"iFixRangesMode", TI}, {"iToggleAll", TI})
ATTRS(conformChooseCell,
      {"cCellNameA", T8}, {"cCellLibraryA", T8}, {"cCellDescrA", T8}, {"cFilterStringA", T8}, {"iRelative", TI},
      {"iTrueScale", TI}, {"iApplyDrawingScale", TI}, {"scaleS", TW, POINT | READ_ONLY},
      {"angleS", TW, POINT | READ_ONLY})
ATTRS(conformPresets,
      {"iAnnotationScaleMode", TI}, {"iDrawingScaleMode", TI}, {"iAllowAnyLib", TI}, {"iAllowAnyCell", TI},
      {"iAllowXScale", TI}, {"iAllowYScale", TI}, {"iAllowZScale", TI}, {"cXScaleRangeA", T8},
      {"cYScaleRangeA", T8}, {"cZScaleRangeA", T8}, {"defaultScaleS", TW, POINT | READ_ONLY})
ATTRS(conformChange, {"iDefaultDropCellAction", TI, READ_ONLY})
ATTRS(diffs, {"iLastWinWidth", TI}, {"iLastWinHeight", TI})
ATTRS(conformBalloon, {"lastShowTime", TT}, {"sListRowMode", TI, INT16}, {"sPreviewMode", TI, INT16})
ATTRS(conformByRanges,
      {"cLevelNameA", T8}, {"cDisplayLevelNameA", T8}, {"iColour", TI}, {"iWeight", TI}, {"cLineStyleNameA", T8},
      {"dTextWidth", TD}, {"dTextHeight", TD}, {"dTextWidthUORs", TD}, {"dTextHeightUORs", TD},
      {"cTextWidthHintA", T8}, {"cTextHeightHintA", T8}, {"cCellScaleXHintA", T8}, {"cCellScaleYHintA", T8},
      {"cCellScaleZHintA", T8}, {"cDimStyleNameA", T8}, {"cTextStyleNameA", T8}, {"cTextFontNameA", T8},
      {"iShowActualSize", TI}, {"dCurrentScale", TD}, {"iScaleLock", TI})
ATTRS(report,
      {"WindowTitle", TW, 0, "cWindowTitleA", 0, 64}, {"cReportNameA", T8}, {"cUserReportNameA", T8},
      {"cDatabaseNameA", T8}, {"iClipReference", TI}, {"iType", TI}, {"iScaleReference", TI},
      {"iAllowDuplicates", TI}, {"iFeatureSummary", TI}, {"iAllErrors", TI}, {"iErrorSummary", TI},
      {"iWaterMarks", TI}, {"iReportType", TI}, {"cSqlQueryA", T8}, {"bResetCounter", TB}, {"bGenerating", TB},
      {"iNumEntries", TI}, {"iCertify", TI}, {"iLastDialogWidth", TI}, {"iLastDialogHeight", TI},
      {"iLastTabPage", TI}, {"iAddAllModels", TI}, {"iAddUndisplayedRefs", TI}, {"biBrandingOverride", TB},
      {"biAbortReport", TB}, {"biLockActiveFile", TB}, {"iDesignFileNameOpt", TI}, {"iAutoAddAllRefsToggle", TI})
ATTRS(reportOptions, {"biDisplayIcons", TB})
ATTRS(reportFile,
      {"iOutputText", TI}, {"iOutputCSV", TI}, {"iOutputXML", TI}, {"cTXTDirA", T8}, {"cCSVDirA", T8},
      {"cXMLDirA", T8}, {"iOutputColumnNames", TI})
ATTRS(dbColumns, {"cAllErrorsA", T8}, {"cErrorSummaryA", T8}, {"cFeatureSummaryA", T8}, {"cWatermarksA", T8})
ATTRS(sqlQuery,
      {"cInfoA", T8}, {"cDesignA", T8}, {"cAllErrorsA", T8}, {"cErrorSummaryA", T8}, {"cFeatureSummaryA", T8},
      {"cWatermarksA", T8}, {"cSearchReplaceA", T8}, {"cMatchListA", T8}, {"cMatchSummaryA", T8})
ATTRS(watermarkOpts,
      {"iCertifyRefFiles", TI}, {"iCertifyMetaData", TI}, {"iCertifyRasterRefs", TI}, {"iReplaceWaterMark", TI})
ATTRS(reportDesign,
      {"iMSLevel", TI}, {"iMasterUnits", TI}, {"iSubUnits", TI}, {"iMasterUnitsLabel", TI}, {"iSubUnitsLabel", TI},
      {"iGlobalOrg", TI}, {"iRefScale", TI}, {"iDgnScale", TI}, {"iDatabase", TI, 0, "iActiveDiscipline"},
      {"iFeatureTables", TI, 0, "iActiveFeatureTables"}, {"iBrandedDiscipline", TI},
      {"iBrandedFeatureTables", TI}, {"iNumElmsPassed", TI}, {"iNumElmsFailed", TI}, {"iMissingRefFiles", TI},
      {"iValidFileName", TI}, {"iValidModelName", TI}, {"iNumDesignModels", TI}, {"iNumSheetModels", TI},
      {"iCorrectBorder", TI}, {"iNothingOutsideBorder", TI}, {"iValidColourTable", TI}, {"iNumCustomCmds", TI})
ATTRS(summaryError,
      {"iFeatureType", TI}, {"iElementType", TI}, {"iElementLevel", TI}, {"iTextSize", TI}, {"iCellName", TI},
      {"iTextHeight", TI}, {"iTextFont", TI}, {"iTextStyle", TI}, {"iDimStyle", TI}, {"iDimScale", TI},
      {"iLineStyle", TI}, {"iLineColour", TI}, {"iLineWeight", TI}, {"iSymbologyDescription", TI},
      {"iFullDescription", TI}, {"iPartialDescription", TI}, {"iComponentCount", TI})
ATTRS(groupBy, {"iType", TI}, {"dErrorPerc", TD})
ATTRS(summaryFeature,
      {"iFeatureName", TI}, {"iFeatureDescr", TI}, {"iFeatureType", TI}, {"iElementType", TI},
      {"iElementLevel", TI}, {"iTextSize", TI}, {"iCellName", TI}, {"iTextHeight", TI}, {"iTextFont", TI},
      {"iTextStyle", TI}, {"iDimStyle", TI}, {"iDimScale", TI}, {"iLineStyle", TI}, {"iLineColour", TI},
      {"iLineWeight", TI}, {"iSymbologyDescription", TI}, {"iFullDescription", TI}, {"iPartialDescription", TI},
      {"iFullPath", TI}, {"iComponentCount", TI})
ATTRS(detailError,
      {"iFeatureType", TI}, {"iElementType", TI}, {"iElementLevel", TI}, {"iLineColour", TI}, {"iLineWeight", TI},
      {"iLineStyle", TI}, {"iTextSize", TI}, {"iCellName", TI}, {"iTextStyle", TI}, {"iDimStyle", TI},
      {"iDimScale", TI}, {"iTextHeight", TI}, {"iTextFont", TI}, {"iSymbologyDescription", TI},
      {"iFullDescription", TI}, {"iPartialDescription", TI}, {"iXCoord", TI}, {"iYCoord", TI}, {"iFilePos", TI},
      {"iElementID", TI}, {"iComponentCount", TI})
ATTRS(substitutions, {"iLastDialogWidth", TI}, {"iLastDialogHeight", TI})
ATTRS(reportCache, {"biModelModified", TB})
ATTRS(cacheTime,
      {"lastModelChange", TT}, {"lastErrorListReport", TT}, {"lastErrorSummaryReport", TT},
      {"lastFeatureListReport", TT})
ATTRS(viewReport,
      {"iLastDialogWidth", TI}, {"iLastDialogHeight", TI}, {"iLastReportType", TI}, {"iViewSQLQuery", TI},
      {"biDontShowConformingElms", TB}, {"cNameFilterA", T8}, {"iModifiedRows", TI},
      {"lastMousePtS", TW, PAIR | READ_ONLY})
ATTRS(feature,
      {"iLocateMode", TI}, {"iSettingsMode", TI}, {"iFenceMode", TI}, {"dDefaultScale", TD},
      {"iMoveDirection", TI}, {"cLastShortNameListA", T8}, {"iTextSizeLock", TI}, {"iCellScaleLock", TI},
      {"iLevel", TI})
ATTRS(featureFind,
      {"cFeatureNameA", T8}, {"cFeatureDescriptionA", T8}, {"cFeatureGroupsA", T8}, {"cDisplayStringA", T8},
      {"iCurrentFeatureCount", TI}, {"iTotalFeatureCount", TI}, {"biExpanded", TB})
ATTRS(featureKeyin, {"bGetCoords", TB}, {"iKeyinTools", TI}, {"iPlacement", TI}, {"dAtLine", TD})
ATTRS(featureScanType, {"iAllowRanges", TI})
ATTRS(draft,
      {"iActivateIcon", TI}, {"cActiveFeatureNameA", T8}, {"cActiveKeyinA", T8}, {"iActiveCmdType", TI},
      {"iActiveFeatureID", TI}, {"iActiveArrayIndex", TI}, {"iActiveMenuType", TI},
      {"iActiveMenuPlacement", TI}, {"iActiveDockHeight", TI}, {"iActiveFeatureHide", TI},
      {"iActiveFeatureSeparateMenu", TI}, {"cActiveFilterStringA", T8}, {"iActiveFilter", TI},
      {"iSaveFilterString", TI}, {"biSingleClickActivate", TI}, {"biShowSingleClickHelp", TB})
ATTRS(draftToggles, {"iAllGroupsOpen", TI})
ATTRS(draftDialog,
      {"iMenuBar", TI}, {"iToolsMenu", TI}, {"iListBox", TI}, {"iToolBox", TI}, {"iSymbology", TI},
      {"iMenusAcross", TI}, {"iDockHeight", TI}, {"iWinWidth", TI}, {"iWinHeight", TI}, {"iMenuBarWidth", TI},
      {"iShortToolBar", TI}, {"ulFeatureTypeMask", TU}, {"ulFeatureFlagMask", TU}, {"iShowEmptyGroups", TI},
      {"iLocateFilterTools", TI}, {"iInterfaceTools", TI}, {"iTearOffHideTools", TI}, {"iMenuSizeTools", TI},
      {"iFeatureTypeFilterTools", TI}, {"iStringFilterTools", TI}, {"iMenuAppendToFeature", TI},
      {"iMenuAppendToGroup", TI}, {"cStringFilterA", T8}, {"iActiveFilter", TI}, {"iNETDockable", TI},
      {"iUseTabs", TI}, {"iUseTree", TI})
ATTRS(draftChooseCell,
      {"cCellNameA", T8}, {"cCellLibraryA", T8}, {"cCellDescrA", T8}, {"cFilterStringA", T8},
      {"iActiveFilter", TI}, {"scaleS", TW, POINT}, {"angleS", TW, POINT}, {"iRelative", TI},
      {"iTrueScale", TI}, {"iApplyDrawingScale", TI}, {"iLastWinWidth", TI}, {"iLastWinHeight", TI},
      {"iLastFilterDialogId", TI}, {"iSashMinX", TI}, {"iSashMaxX", TI}, {"iSashLastX", TI},
      {"iCellSelectorMode", TI}, {"iScrollBarXPos", TI}, {"iScrollBarYPos", TI}, {"iUserCellSize", TI},
      {"cellPixSizeS", TW, PAIR}, {"iNumCells", TI}, {"iSaveSettingsUnique", TI}, {"iShowFilter", TI},
      {"iShowCellLib", TI}, {"iViewNum", TI})
ATTRS(draftPresets, {"iDrawingScaleMode", TI}, {"iAllowAnyLib", TI}, {"iAllowAnyCell", TI}, {"iWildcardLevel", TI})
ATTRS(docking,
      {"iToggle", TI}, {"biShowMenu", TB}, {"biShowToolBox", TB}, {"biShowPreview", TB}, {"biShowListBox", TB},
      {"biPromptShowAgain", TB})
ATTRS(dropDown,
      {"iOptionsA", TI, 0, "iOptionsA [ %d ]"},
      {"lastChoices.iOptionsA", TI, 0, "lastChoices.iOptionsA [ %d ] [ %d ]", 32})
ATTRS(draftByRanges,
      {"iColour", TI}, {"iWeight", TI}, {"cLineStyleNameA", T8}, {"dTextWidth", TD}, {"dTextHeight", TD},
      {"dTextWidthUORs", TD}, {"dTextHeightUORs", TD}, {"cellScalePtS", TW, POINT}, {"cTextWidthHintA", T8},
      {"cTextHeightHintA", T8}, {"cCellScaleXHintA", T8}, {"cCellScaleYHintA", T8}, {"cCellScaleZHintA", T8},
      {"cDimStyleNameA", T8}, {"cTextStyleNameA", T8}, {"cTextFontNameA", T8}, {"iShowActualSize", TI},
      {"dCurrentScale", TD}, {"iScaleLock", TI})
ATTRS(zrt,
      {"iPoleId", TI}, {"iPoleColourId", TI}, {"iBracketId", TI}, {"iBracketColourId", TI}, {"iLuminaireId", TI},
      {"iLuminaireColourId", TI}, {"iRemoveIDMode", TI}, {"iType", TI})
ATTRS(importDialog,
      {"cSeparatorA", T8}, {"iFieldTypesA", TI, SETTINGSXML_INT_ARRAY}, {"iColWidthsA", TI, SETTINGSXML_INT_ARRAY},
      {"iColumnIndexA", TI, SETTINGSXML_INT_ARRAY}, {"cCommentSymbolsA", T8}, {"cWhereClauseA", T8},
      {"dSkipLines", TD}, {"dNumColumns", TD}, {"dPreviewLines", TD}, {"cSkipCharsA", T8},
      {"cTextQualifierA", T8}, {"cDatabaseNameA", T8}, {"cTableNameA", T8}, {"iHaveSisterFile", TI},
      {"wildcardLevel", TI}, {"cActiveFieldTypeA", T8}, {"cCharEncodingA", T8},
      {"WindowWidth", TI, 0, "dialog.importCSV.iLastWinWidth"},
      {"WindowHeight", TI, 0, "dialog.importCSV.iLastWinHeight"}, {"biGuessFeatureType", TB})
ATTRS(dgnlib,
      {"iDefaultFeatureType", TI}, {"iDefaultFeatureName", TI}, {"biLevels", TB, 0, "biImportLevels"},
      {"biTextStyles", TB, 0, "biImportTextStyles"}, {"biDimensionStyles", TB, 0, "biImportDimensionStyles"},
      {"biByLevelColour", TB}, {"biByLevelStyle", TB}, {"biByLevelWeight", TB})
ATTRS(guessFeatureType,
      {"iLevelMatchOpt", TI}, {"biCell", TB}, {"biLinear", TB}, {"biText", TB}, {"biDim", TB}, {"biHatch", TB},
      {"biNote", TB}, {"bi3DObject", TB}, {"biAnyType", TB}, {"cCellA", T8, 0, "strings.cCellA"},
      {"cLinearA", T8, 0, "strings.cLinearA"}, {"cTextA", T8, 0, "strings.cTextA"}, {"cDimA", T8, 0, "strings.cDimA"},
      {"cHatchA", T8, 0, "strings.cHatchA"}, {"cNoteA", T8, 0, "strings.cNoteA"},
      {"c3DObjectA", T8, 0, "strings.c3DObjectA"}, {"cAnyTypeA", T8, 0, "strings.cAnyTypeA"})
ATTRS(nodeNaming,
      {"iStripPrefixChars", TI}, {"iStripSuffixChars", TI}, {"cAddPrefixA", T8, 0, nullptr, 0, 31},
      {"cAddSuffixA", T8, 0, nullptr, 0, 31})
ATTRS(exportDialog,
      {"iFullNames", TB}, {"iTableName", TB}, {"iGroups", TB}, {"iRanges", TB}, {"iByLevelValues", TB},
      {"iHiddenInDraft", TB}, {"iHiddenInAll", TB}, {"iExcelFormat", TB}, {"iOpenFile", TB},
      {"iHTMLMergeCSS", TI})
ATTRS(fte,
      {"iLastWinWidth", TI}, {"iLastWinHeight", TI}, {"iLastCellTabPage", TI}, {"iLastLinearTabPage", TI},
      {"iLastShapeTabPage", TI}, {"iLastHatchTabPage", TI}, {"iLastTextTabPage", TI}, {"iLastDimTabPage", TI},
      {"iLastLeaderTabPage", TI}, {"iLastSolidTabPage", TI}, {"iLastAllTypesTabPage", TI})
ATTRS(fteCombos, {"iFontModel", TI})
ATTRS(fteDraft, {"iHide", TI}, {"iHiddenMode", TI}, {"iSeparateMenu", TI})
ATTRS(fteSort, {"iSortMethod", TI}, {"iSelectedOnly", TI})
ATTRS(fteCells, {"cModifyDateA", T8}, {"cDataFieldA", T8})
ATTRS(fteProps, {"iUserDataEntryType", TI}, {"cUserDataAsciiA", T8}, {"cUserDataHexA", T8})
ATTRS(uors, {"dHeightUORs", TD}, {"dWidthUORs", TD})
ATTRS(fteFilter, {"cStringFilterA", T8}, {"iMode", TI}, {"iFilterType", TI})
ATTRS(fteTags,
      {"cMatchValueSummaryA", T8}, {"cSetMatchValueA", T8}, {"cTemplateValueA", T8}, {"iDisplayed", TI},
      {"iFormatType", TI})
ATTRS(fteBalloon, {"sListRowMode", TI, INT16})
ATTRS(batchProcess, {"iLastTabPage", TI}, {"biPreview", TB})
ATTRS(batchCommands,
      {"iSearchForAction", TI}, {"iSearchForMatch", TI}, {"cSearchFeatureNameA", T8}, {"iReplaceWithAction", TI},
      {"iReplaceWithMatch", TI}, {"cReplaceFeatureNameA", T8}, {"cInputFileA", T8}, {"cOutputFileA", T8},
      {"cCommandFileA", T8}, {"cOutputDirA", T8}, {"cKeyinA", T8}, {"iCommandType", TI}, {"iSubstitutions", TI},
      {"iFileType", TI}, {"iWholeWordsOnly", TI}, {"iProcessReferenceFiles", TI})
ATTRS(batchSubstitutions,
      {"cSearchTextA", T8}, {"cReplaceTextA", T8}, {"iWildcards", TI}, {"biFileChanged", TB}, {"cSummaryA", T8},
      {"iTextCaseSensitive", TI}, {"iEnabled", TI})
ATTRS(batchConform, {"iDummy", TI})
ATTRS(chooseText,
      {"cTextA", T8}, {"cPreviousUserEntriesP", T8, SETTINGSXML_HEAP_TEXT, nullptr, 0, SETTINGSXML_HEAP_TEXT_CHARS})
ATTRS(histo,
      {"iXMajorInterval", TI}, {"iXMinorInterval", TI}, {"iYInterval", TI}, {"iChartType", TI},
      {"cCreationDateA", T8}, {"cModifyDateA", T8}, {"cFirstElmCreateDateA", T8}, {"cLastElmModifyDateA", T8},
      {"iTotalElmCount", TI}, {"iTotalElmsInScanRange", TI}, {"iXWinSize", TI}, {"iYWinSize", TI},
      {"iShowWatermarks", TI}, {"iShowScanPeriod", TI}, {"cElmsNotWrittenA", T8})
ATTRS(promptsDisabled,
      {"iOverwriteWatermarks", TI}, {"iMultipleMarkers", TI}, {"iMultipleWatermarks", TI},
      {"iOverwriteExistReport", TI}, {"iBatchCommandPrompt", TI}, {"iDifferingWMSettings", TI},
      {"iDifferingNestingLevel", TI}, {"iDifferingFeatureTables", TI}, {"iViewReportConformTo", TI},
      {"iViewReportDrop", TI}, {"iViewReportDelete", TI}, {"iDisplayConformingElms", TI},
      {"iGeoreferencedModels", TI}, {"iCheckCellLevels", TI}, {"iDebugCrash", TI}, {"iMaxLoggableErrors", TI},
      {"iExceeded255Refs", TI}, {"iExportMergeDictionaries", TI}, {"iScanPeriodDefined", TI},
      {"iConnectDGNLIBPrompt", TI}, {"iCreateNewDisciplineConfig", TI})
ATTRS(promptsEnabled, {"iColourTableChanged", TI}, {"iLocalStyleDef", TI}, {"iDropCell", TI})
ATTRS(ftm,
      {"iNumTables", TI}, {"iNumSelected", TI}, {"cSelectedDictsA", T8}, {"cDatabaseStringA", T8},
      {"cBrandedTablesStringA", T8}, {"biAutoBrand", TB}, {"iAutoIncrementRevision", TI}, {"orderBy", TI})
ATTRS(ftmSelected,
      {"cShortNameA", T8}, {"cDescrA", T8}, {"cCreatedA", T8}, {"cModifiedA", T8}, {"cCacheCreatedA", T8},
      {"iNumFeatures", TI}, {"iMajorVersion", TI}, {"iMinorVersion", TI}, {"iIsVORNEL", TI}, {"cVersionA", T8},
      {"cIsVORNELA", T8}, {"biLocked", TB}, {"biModified", TB}, {"biSelected", TB})
ATTRS(ftmSync, {"cSourceDatabaseA", T8}, {"cDestDatabaseA", T8})
ATTRS(admin, {"iLastTabPage", TI})

#define ELEMENT(path, record, attrs) {path, record, attrs, int(sizeof attrs / sizeof attrs[0]), 0, 0}
#define PARENT(path) {path, nullptr, nullptr, 0, 0, 0}

} // namespace

// Each parent stands before its children, and a child's path repeats the parent's, so keep a new
// row below its parent. The path is what files hold and the record is where the values live; they
// may differ, as ImportDialog/nodeNaming and dialog.importDialog.naming do, so a record can be
// renamed without losing saved values. Both dates share one list, as do both GroupBy rows and both
// uors rows, and a change there reaches two elements. Conform/Change is spelled out to set its
// flag, with its count, 1, typed by hand.
const SettingsXmlElement settingsXml_elements[] = {
    ELEMENT("Login", "login", login),
    ELEMENT("Tools", "dialog.tools", tools),
    ELEMENT("Tools/ToolsDrawingScale", "dialog.tools.drawingScale", drawingScale),
    ELEMENT("Tools/DraftTextSettings", "dialog.tools.draftTextSettings", draftTextSettings),
    ELEMENT("Tools/Display", "dialog.tools.display", toolsDisplay),
    ELEMENT("Tools/Scan", "dialog.tools.scan", toolsScan),
    ELEMENT("Tools/SelectFeature", "dialog.tools.selectFeature", selectFeature),
    ELEMENT("Tools/Messages", "dialog.tools.messages", messages),
    ELEMENT("Tools/DraftText", "dialog.tools.draftText", draftText),
    ELEMENT("Tools/Levels", "dialog.tools.levels", levels),
    ELEMENT("Tools/Colours", "dialog.tools.colours", colours),
    ELEMENT("Tools/Weights", "dialog.tools.weights", weights),
    ELEMENT("Tools/Styles", "dialog.tools.styles", styles),
    ELEMENT("Tools/Text", "dialog.tools.text", text),
    ELEMENT("Tools/Regex", "dialog.tools.regex", regex),
    PARENT("Tools/Prompts"),
    ELEMENT("Tools/Prompts/Disabled", "dialog.tools.prompts.disabled", toolsPromptsDisabled),
    ELEMENT("Conform", "dialog.conform", conform),
    ELEMENT("Conform/Period", "dialog.conform.period", period),
    ELEMENT("Conform/Period/Date1", "dialog.conform.period.date1", date),
    ELEMENT("Conform/Period/Date2", "dialog.conform.period.date2", date),
    ELEMENT("Conform/Display", "dialog.conform.display", conformDisplay),
    ELEMENT("Conform/Filter", "dialog.conform.filter", conformFilter),
    ELEMENT("Conform/ScanType", "dialog.conform.scanType", scanType),
    ELEMENT("Conform/ChooseCell", "dialog.conform.chooseCell", conformChooseCell),
    ELEMENT("Conform/ChooseCell/Presets", "dialog.conform.chooseCell.presets", conformPresets),
    {"Conform/Change", "dialog.conform.change", conformChange, 1, 0, SETTINGSXML_READ_ONLY},
    ELEMENT("Conform/Diffs", "dialog.conform.diffs", diffs),
    ELEMENT("Conform/Balloon", "dialog.conform.balloon", conformBalloon),
    ELEMENT("Conform/ByRanges", "dialog.conform.byRanges", conformByRanges),
    ELEMENT("Report", "dialog.report", report),
    ELEMENT("Report/Options", "dialog.report.options", reportOptions),
    ELEMENT("Report/File", "dialog.report.file", reportFile),
    ELEMENT("Report/DbColumns", "dialog.report.dbColumns", dbColumns),
    ELEMENT("Report/SqlQuery", "dialog.report.sqlQuery", sqlQuery),
    ELEMENT("Report/WatermarkOpts", "dialog.report.watermarkOpts", watermarkOpts),
    ELEMENT("Report/Design", "dialog.report.design", reportDesign),
    PARENT("Report/Summary"),
    ELEMENT("Report/Summary/Error", "dialog.report.summary.error", summaryError),
    ELEMENT("Report/Summary/Error/GroupBy", "dialog.report.summary.error.groupBy", groupBy),
    ELEMENT("Report/Summary/Feature", "dialog.report.summary.feature", summaryFeature),
    ELEMENT("Report/Summary/Feature/GroupBy", "dialog.report.summary.feature.groupBy", groupBy),
    PARENT("Report/Detail"),
    ELEMENT("Report/Detail/Error", "dialog.report.detail.error", detailError),
    ELEMENT("Report/Substitutions", "dialog.report.substitutions", substitutions),
    ELEMENT("Report/Cache", "dialog.report.cache", reportCache),
    ELEMENT("Report/Cache/Time", "dialog.report.cache.time", cacheTime),
    ELEMENT("ViewReport", "dialog.viewReport", viewReport),
    ELEMENT("Feature", "dialog.feature", feature),
    ELEMENT("Feature/Find", "dialog.feature.find", featureFind),
    ELEMENT("Feature/Keyin", "dialog.feature.keyin", featureKeyin),
    ELEMENT("Feature/ScanType", "dialog.feature.scanType", featureScanType),
    ELEMENT("Draft", "dialog.draft", draft),
    ELEMENT("Draft/Toggles", "dialog.draft.toggles", draftToggles),
    {"Draft/draftDialog", "dialog.draft.dialog [ %d ]", draftDialog, int(sizeof draftDialog / sizeof draftDialog[0]), 30, 0},
    ELEMENT("Draft/ChooseCell", "dialog.draft.chooseCell", draftChooseCell),
    PARENT("Draft/ChooseCell/ScrollBar"),
    ELEMENT("Draft/ChooseCell/Presets", "dialog.draft.chooseCell.presets", draftPresets),
    ELEMENT("Draft/Docking", "dialog.draft.docking", docking),
    {"Draft/Dropdown", "dialog.draft.dropDown", dropDown, int(sizeof dropDown / sizeof dropDown[0]), 8, 0},
    ELEMENT("Draft/ByRanges", "dialog.draft.byRanges", draftByRanges),
    ELEMENT("Draft/ZRT", "dialog.draft.zrt", zrt),
    ELEMENT("ImportDialog", "dialog.importDialog", importDialog),
    ELEMENT("ImportDialog/Dgnlib", "dialog.importDialog.dgnlib", dgnlib),
    ELEMENT("ImportDialog/GuessFeatureType", "dialog.importDialog.guessFeatureType", guessFeatureType),
    ELEMENT("ImportDialog/nodeNaming", "dialog.importDialog.naming", nodeNaming),
    ELEMENT("ExportDialog", "dialog.exportDialog", exportDialog),
    ELEMENT("Fte", "dialog.fte", fte),
    ELEMENT("Fte/Combos", "dialog.fte.combos", fteCombos),
    ELEMENT("Fte/Draft", "dialog.fte.draft", fteDraft),
    ELEMENT("Fte/Sort", "dialog.fte.sort", fteSort),
    ELEMENT("Fte/Cells", "dialog.fte.cells", fteCells),
    ELEMENT("Fte/Props", "dialog.fte.props", fteProps),
    ELEMENT("Fte/Text", "dialog.fte.text", uors),
    PARENT("Fte/Dim"),
    ELEMENT("Fte/Dim/Text", "dialog.fte.dim.text", uors),
    PARENT("Fte/Hatch"),
    ELEMENT("Fte/Filter", "dialog.fte.filter", fteFilter),
    ELEMENT("Fte/Tags", "dialog.fte.tags", fteTags),
    ELEMENT("Fte/Balloon", "dialog.fte.balloon", fteBalloon),
    ELEMENT("BatchProcess", "dialog.batchProcess", batchProcess),
    ELEMENT("BatchProcess/Commands", "dialog.batchProcess.commands", batchCommands),
    ELEMENT("BatchProcess/Commands/Substitutions", "dialog.batchProcess.commands.substitutions", batchSubstitutions),
    ELEMENT("BatchProcess/Conform", "dialog.batchProcess.conform", batchConform),
    ELEMENT("ChooseText", "dialog.chooseText", chooseText),
    ELEMENT("Histo", "dialog.histo", histo),
    PARENT("Prompts"),
    ELEMENT("Prompts/Disabled", "dialog.prompts.disabled", promptsDisabled),
    ELEMENT("Prompts/Enabled", "dialog.prompts.enabled", promptsEnabled),
    ELEMENT("Ftm", "dialog.ftm", ftm),
    ELEMENT("Ftm/Selected", "dialog.ftm.selected", ftmSelected),
    ELEMENT("Ftm/Sync", "dialog.ftm.sync", ftmSync),
    ELEMENT("Admin", "dialog.admin", admin),
};
// Counts rows, not attributes. Rows with slots multiply: Draft/draftDialog has 27 entries for 30
// indexes, 810 attributes from iMenuBar_0 on, the index going into its record path. Draft/Dropdown
// puts the index into the field instead and gives 8 + 8 * 32 = 264, the last being
// lastChoices.iOptionsA_7_31. The count is taken here because other sources see the table declared
// without a size, where sizeof cannot work. A const at namespace scope is private to its source by
// default; the extern declarations in the header are what make both names visible elsewhere.
const int settingsXml_elementCount = int(sizeof settingsXml_elements / sizeof settingsXml_elements[0]);
