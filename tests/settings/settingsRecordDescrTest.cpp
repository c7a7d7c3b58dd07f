// The settings record published from its one description: access strings across every
// section resolve to the field the code uses, with the type and width the dialogs and the
// settings file rely on.
#include <cstring>
#include <gtest/gtest.h>
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdlCExpr.h"
#include "publishedSettings.h"

namespace settingsdescr {

// The tests in this suite look names up by access string with dialog visibility and compare the
// answers with the compiler's own view of gSettings. They share that one global, so a test that
// writes to it must put the old contents back.
class SettingsDescr : public ::testing::Test
{
protected:
    // Runs once before the suite's first test. The access strings name gSettings, which the
    // expression lookup knows through the attached description and not through the C++
    // declaration.
    static void SetUpTestSuite() { settingspub::attach(); }
};

// One expected lookup. The expression goes through the description and the address through the
// compiler, so a field whose described offset, type or size differs from the struct fails in the
// row that names it.
struct Access
{
    // Spaces around an index, and a variable or sum inside the brackets, belong to the syntax
    // under test, as in dialog [ iDialogNum + 22 ].
    const char* expression;
    // For a text this is the array, which decays to its first character; for other fields it is
    // taken with &. A pointer field such as cPreviousUserEntriesP is expected at the address of
    // the pointer, not of what it points to.
    const void* address;
    // Follows the description and not the prefix of the name: iOpenFile and iDisplayPreview are
    // published as bool, biSingleClickActivate as int, and ulFilePos as int although
    // ulFeatureFlagMask is unsigned. Check the declared type before adding a row.
    int         type;
    // Counted in characters and not bytes, so a wide text of 512 has the same width as an 8-bit
    // one of 512. Single elements of number arrays, such as counts[21], have 0 here.
    size_t      width;   /* characters of a text field, else 0 */
};

// Both macros are undefined after the last test, since single-letter names would easily clash with
// other code in the same translation unit.
#define G gSettings
#define D gSettings.dialog

// A row passes when the lookup succeeds and address, type and width all agree. A field that is
// renamed, resized or given another type therefore has to change in the struct, in its description
// and in its row here together.
TEST_F(SettingsDescr, AccessStringsReachTheirFieldsWithTheirTypesAndWidths)
{
    // Many indexed rows use a high index, such as customCmds[31] or colourTable[255], where a
    // wrong element size shifts the address furthest. For lastChoices.iOptionsA the row [1][0]
    // lies one whole inner row past the start, so swapped dimensions would show. The rows with
    // iDialogNum expect it to be 7: dialog [ iDialogNum ] is dialog[7], and with + 22 it is
    // dialog[29], the last entry, as the next test has 30 refused. Fields that share a name differ
    // by path: cLevelDescrA is wide under tools.levels and 8-bit under conform.
    const Access cases[] = {
        // login and the landed log settings
        {"gSettings.login.User", G.login.User, CEXPR_TYPE_CHAR, 32},
        {"gSettings.login.cStandardA", G.login.cStandardA, CEXPR_TYPE_CHAR, 256},
        {"gSettings.login.bDisciplineLoggedIn", &G.login.bDisciplineLoggedIn, CEXPR_TYPE_BOOL, 0},
        {"gSettings.login.WatermarkToolbox", &G.login.WatermarkToolbox, CEXPR_TYPE_INT, 0},
        {"gSettings.login.editUser.cLoginA", G.login.editUser.cLoginA, CEXPR_TYPE_CHAR, 64},
        {"gSettings.log.iDebugLevel", &G.log.iDebugLevel, CEXPR_TYPE_INT, 0},
        // feature
        {"gSettings.dialog.feature.dDefaultScale", &D.feature.dDefaultScale, CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.feature.cLastShortNameListA", D.feature.cLastShortNameListA, CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.feature.find.biExpanded", &D.feature.find.biExpanded, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.feature.keyin.bGetCoords", &D.feature.keyin.bGetCoords, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.feature.keyin.dAtLine", &D.feature.keyin.dAtLine, CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.feature.scanType.iAllowRanges", &D.feature.scanType.iAllowRanges, CEXPR_TYPE_INT, 0},
        // Feature Table Manager
        {"gSettings.dialog.ftm.selected.cShortNameA", D.ftm.selected.cShortNameA, CEXPR_TYPE_CHAR, 64},
        {"gSettings.dialog.ftm.selected.biSelected", &D.ftm.selected.biSelected, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.ftm.cSelectedDictsA", D.ftm.cSelectedDictsA, CEXPR_TYPE_CHAR, 1024},
        {"gSettings.dialog.ftm.orderBy", &D.ftm.orderBy, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.ftm.sync.cDestDatabaseA", D.ftm.sync.cDestDatabaseA, CEXPR_TYPE_CHAR, 256},
        // tools
        {"gSettings.dialog.tools.iQuillmarshToolbox", &D.tools.iQuillmarshToolbox, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.tools.scanStats.counts[21]", &D.tools.scanStats.counts[21], CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.tools.drawingScale.UseScale", &D.tools.drawingScale.UseScale, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.tools.drawingScale.cCurrentScale", D.tools.drawingScale.cCurrentScale, CEXPR_TYPE_CHAR, 64},
        {"gSettings.dialog.tools.display.HideUnusedFeatures", &D.tools.display.HideUnusedFeatures, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.tools.scan.biInMultiFind", &D.tools.scan.biInMultiFind, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.tools.selectFeature.WindowTitle", D.tools.selectFeature.WindowTitle, CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.tools.messages.Compose", &D.tools.messages.Compose, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.tools.draftTextSettings.String2", D.tools.draftTextSettings.String2, CEXPR_TYPE_CHAR, 1024},
        {"gSettings.dialog.tools.draftTextSettings.pointsSA3.y", &D.tools.draftTextSettings.pointsSA3.y,
         CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.tools.draftTextSettings.ulFilePos", &D.tools.draftTextSettings.ulFilePos, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.tools.draftText.LastDialogHeight", &D.tools.draftText.LastDialogHeight, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.tools.levels.cLevelDescrA", D.tools.levels.cLevelDescrA, CEXPR_TYPE_WCHAR, 512},
        {"gSettings.dialog.tools.colours.ColourRange", D.tools.colours.ColourRange, CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.tools.weights.WeightsRange", D.tools.weights.WeightsRange, CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.tools.styles.StylesRange", D.tools.styles.StylesRange, CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.tools.text.FontRange", D.tools.text.FontRange, CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.tools.regex.Result", D.tools.regex.Result, CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.tools.prompts.disabled.ConfirmFeatureTables",
         &D.tools.prompts.disabled.ConfirmFeatureTables, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.tools.addFeature.cNameA", D.tools.addFeature.cNameA, CEXPR_TYPE_CHAR, 255},
        // feature table editor
        {"gSettings.dialog.fte.combos.iFontModel", &D.fte.combos.iFontModel, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.fte.draft.iSeparateMenu", &D.fte.draft.iSeparateMenu, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.fte.sort.iSelectedOnly", &D.fte.sort.iSelectedOnly, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.fte.cells.cModifyDateA", D.fte.cells.cModifyDateA, CEXPR_TYPE_CHAR, 128},
        {"gSettings.dialog.fte.props.cUserDataHexA", D.fte.props.cUserDataHexA, CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.fte.text.dWidthUORs", &D.fte.text.dWidthUORs, CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.fte.dim.text.dHeightUORs", &D.fte.dim.text.dHeightUORs, CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.fte.iLastAllTypesTabPage", &D.fte.iLastAllTypesTabPage, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.fte.filter.cStringFilterA", D.fte.filter.cStringFilterA, CEXPR_TYPE_CHAR, 32},
        {"gSettings.dialog.fte.tags.iFormatType", &D.fte.tags.iFormatType, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.fte.balloon.sListRowMode", &D.fte.balloon.sListRowMode, CEXPR_TYPE_SHORT, 0},
        // conform
        {"gSettings.dialog.conform.bFlash", &D.conform.bFlash, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.conform.cFullFeatureNameA", D.conform.cFullFeatureNameA, CEXPR_TYPE_CHAR, 1024},
        {"gSettings.dialog.conform.cLevelDescrA", D.conform.cLevelDescrA, CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.conform.ulByRangesFeatureId", &D.conform.ulByRangesFeatureId, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.conform.period.bActiveDate2", &D.conform.period.bActiveDate2, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.conform.period.iOrSelector", &D.conform.period.iOrSelector, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.conform.period.date1.iYear", &D.conform.period.date1.iYear, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.conform.period.date2.iSec", &D.conform.period.date2.iSec, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.conform.change.iDefaultDropCellAction", &D.conform.change.iDefaultDropCellAction,
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.conform.display.iDisplayPreview", &D.conform.display.iDisplayPreview, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.conform.display.iTabOptions", &D.conform.display.iTabOptions, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.conform.filter.cFeatureStringA", D.conform.filter.cFeatureStringA, CEXPR_TYPE_CHAR, 32},
        {"gSettings.dialog.conform.scanType.iToggleAll", &D.conform.scanType.iToggleAll, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.conform.chooseCell.cCellDescrA", D.conform.chooseCell.cCellDescrA, CEXPR_TYPE_CHAR, 255},
        {"gSettings.dialog.conform.chooseCell.angleS.z", &D.conform.chooseCell.angleS.z, CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.conform.chooseCell.presets.cZScaleRangeA", D.conform.chooseCell.presets.cZScaleRangeA,
         CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.conform.diffs.iLastWinHeight", &D.conform.diffs.iLastWinHeight, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.conform.balloon.sPreviewMode", &D.conform.balloon.sPreviewMode, CEXPR_TYPE_SHORT, 0},
        {"gSettings.dialog.conform.balloon.lastShowTime", &D.conform.balloon.lastShowTime, CEXPR_TYPE_INT64, 0},
        {"gSettings.dialog.conform.byRanges.cDisplayLevelNameA", D.conform.byRanges.cDisplayLevelNameA,
         CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.conform.byRanges.iScaleLock", &D.conform.byRanges.iScaleLock, CEXPR_TYPE_INT, 0},
        // reports
        {"gSettings.dialog.report.cWindowTitleA", D.report.cWindowTitleA, CEXPR_TYPE_CHAR, 128},
        {"gSettings.dialog.report.bGenerating", &D.report.bGenerating, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.report.iDesignFileNameOpt", &D.report.iDesignFileNameOpt, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.options.biDisplayIcons", &D.report.options.biDisplayIcons, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.report.file.cXMLDirA", D.report.file.cXMLDirA, CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.report.dbColumns.cWatermarksA", D.report.dbColumns.cWatermarksA, CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.report.sqlQuery.cMatchSummaryA", D.report.sqlQuery.cMatchSummaryA, CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.report.watermarkOpts.iReplaceWaterMark", &D.report.watermarkOpts.iReplaceWaterMark,
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.design.iValidColourTable", &D.report.design.iValidColourTable, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.design.customCmds[31].cKeyinA", D.report.design.customCmds[31].cKeyinA,
         CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.report.design.iNumCustomCmds", &D.report.design.iNumCustomCmds, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.summary.error.iComponentCount", &D.report.summary.error.iComponentCount,
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.summary.error.groupBy.dErrorPerc", &D.report.summary.error.groupBy.dErrorPerc,
         CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.report.summary.feature.iFullPath", &D.report.summary.feature.iFullPath, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.summary.feature.groupBy.iType", &D.report.summary.feature.groupBy.iType,
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.detail.error.iElementID", &D.report.detail.error.iElementID, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.substitutions.iLastDialogWidth", &D.report.substitutions.iLastDialogWidth,
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.report.cache.time.lastFeatureListReport", &D.report.cache.time.lastFeatureListReport,
         CEXPR_TYPE_INT64, 0},
        {"gSettings.dialog.report.cache.biModelModified", &D.report.cache.biModelModified, CEXPR_TYPE_BOOL, 0},
        // batch processing and the report viewer
        {"gSettings.dialog.batchProcess.biPreview", &D.batchProcess.biPreview, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.batchProcess.commands.cSearchFeatureNameA", D.batchProcess.commands.cSearchFeatureNameA,
         CEXPR_TYPE_CHAR, 255},
        {"gSettings.dialog.batchProcess.commands.cKeyinA", D.batchProcess.commands.cKeyinA, CEXPR_TYPE_CHAR, 512},
        {"gSettings.dialog.batchProcess.commands.substitutions.biFileChanged",
         &D.batchProcess.commands.substitutions.biFileChanged, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.batchProcess.conform.iDummy", &D.batchProcess.conform.iDummy, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.viewReport.lastMousePtS[1]", &D.viewReport.lastMousePtS[1], CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.viewReport.cNameFilterA", D.viewReport.cNameFilterA, CEXPR_TYPE_CHAR, 32},
        // drafting
        {"gSettings.dialog.draft.cActiveKeyinA", D.draft.cActiveKeyinA, CEXPR_TYPE_CHAR, 8192},
        {"gSettings.dialog.draft.biSingleClickActivate", &D.draft.biSingleClickActivate, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.biShowSingleClickHelp", &D.draft.biShowSingleClickHelp, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.draft.toggles.iAllGroupsOpen", &D.draft.toggles.iAllGroupsOpen, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.dialog [ iDialogNum ].iMenuBar", &D.draft.dialog[7].iMenuBar, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.dialog [ iDialogNum + 22 ].ulFeatureFlagMask", &D.draft.dialog[29].ulFeatureFlagMask,
         CEXPR_TYPE_UINT, 0},
        {"gSettings.dialog.draft.dialog[0].cStringFilterA", D.draft.dialog[0].cStringFilterA, CEXPR_TYPE_CHAR, 32},
        {"gSettings.dialog.draft.chooseCell.cellPixSizeS[1]", &D.draft.chooseCell.cellPixSizeS[1], CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.chooseCell.iViewNum", &D.draft.chooseCell.iViewNum, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.chooseCell.presets.iWildcardLevel", &D.draft.chooseCell.presets.iWildcardLevel,
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.docking.biPromptShowAgain", &D.draft.docking.biPromptShowAgain, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.draft.dropDown.iOptionsA[7]", &D.draft.dropDown.iOptionsA[7], CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.dropDown.lastChoices.iOptionsA[7][31]", &D.draft.dropDown.lastChoices.iOptionsA[7][31],
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.dropDown.lastChoices.iOptionsA[1][0]", &D.draft.dropDown.lastChoices.iOptionsA[1][0],
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.zrt.iType", &D.draft.zrt.iType, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.draft.byRanges.cellScalePtS.z", &D.draft.byRanges.cellScalePtS.z, CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.draft.byRanges.cTextFontNameA", D.draft.byRanges.cTextFontNameA, CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.draft.byRanges.cLevelNameA", D.draft.byRanges.cLevelNameA, CEXPR_TYPE_CHAR, 512},
        // export, import and the rest of the dialog member
        {"gSettings.dialog.exportDialog.iOpenFile", &D.exportDialog.iOpenFile, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.exportDialog.iHTMLMergeCSS", &D.exportDialog.iHTMLMergeCSS, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.importDialog.iColumnIndexA[39]", &D.importDialog.iColumnIndexA[39], CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.importDialog.dPreviewLines", &D.importDialog.dPreviewLines, CEXPR_TYPE_DOUBLE, 0},
        {"gSettings.dialog.importDialog.cCharEncodingA", D.importDialog.cCharEncodingA, CEXPR_TYPE_CHAR, 127},
        {"gSettings.dialog.importDialog.dgnlib.biByLevelWeight", &D.importDialog.dgnlib.biByLevelWeight,
         CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.importDialog.guessFeatureType.iLevelMatchOpt",
         &D.importDialog.guessFeatureType.iLevelMatchOpt, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.importDialog.guessFeatureType.strings.c3DObjectA",
         D.importDialog.guessFeatureType.strings.c3DObjectA, CEXPR_TYPE_CHAR, 255},
        {"gSettings.dialog.importDialog.naming.cAddSuffixA", D.importDialog.naming.cAddSuffixA, CEXPR_TYPE_CHAR, 32},
        {"gSettings.dialog.importDialog.dialog.importCSV.iLastWinWidth", &D.importDialog.dialog.importCSV.iLastWinWidth,
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.install.bCheckClientUpdates", &D.install.bCheckClientUpdates, CEXPR_TYPE_BOOL, 0},
        {"gSettings.dialog.chooseText.cTextA", D.chooseText.cTextA, CEXPR_TYPE_CHAR, 255},
        {"gSettings.dialog.chooseText.cPreviousUserEntriesP", &D.chooseText.cPreviousUserEntriesP, CEXPR_TYPE_POINTER,
         0},
        {"gSettings.dialog.histo.cElmsNotWrittenA", D.histo.cElmsNotWrittenA, CEXPR_TYPE_CHAR, 256},
        {"gSettings.dialog.prompts.disabled.iCreateNewDisciplineConfig", &D.prompts.disabled.iCreateNewDisciplineConfig,
         CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.prompts.enabled.iDropCell", &D.prompts.enabled.iDropCell, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.admin.iLastTabPage", &D.admin.iLastTabPage, CEXPR_TYPE_INT, 0},
        {"gSettings.dialog.textPrompt.cLabels[4]", D.textPrompt.cLabels[4], CEXPR_TYPE_WCHAR, 32},
        // run-time members, the conform run and the configuration
        {"gSettings.featureForest", &G.featureForest, CEXPR_TYPE_POINTER, 0},
        {"gSettings.appTaskId", G.appTaskId, CEXPR_TYPE_WCHAR, 64},
        {"gSettings.productVersion.subMinor", &G.productVersion.subMinor, CEXPR_TYPE_USHORT, 0},
        {"gSettings.supportedElementTypes[21]", &G.supportedElementTypes[21], CEXPR_TYPE_INT, 0},
        {"gSettings.colourTable[255].blue", &G.colourTable[255].blue, CEXPR_TYPE_UCHAR, 0},
        {"gSettings.companyName", G.companyName, CEXPR_TYPE_CHAR, 256},
        {"gSettings.currentUser.iRights", &G.currentUser.iRights, CEXPR_TYPE_UINT, 0},
        {"gSettings.conformRun.position.lastStoppedElementId", &G.conformRun.position.lastStoppedElementId,
         CEXPR_TYPE_UINT64, 0},
        {"gSettings.conformRun.byRangesFeature.required.iColour", &G.conformRun.byRangesFeature.required.iColour,
         CEXPR_TYPE_UINT, 0},
        {"gSettings.jobUserSigning", &G.jobUserSigning, CEXPR_TYPE_BOOL, 0},
        {"gSettings.config.iReportMaxLoggable", &G.config.iReportMaxLoggable, CEXPR_TYPE_INT, 0},
        {"gSettings.config.cBilingualTextLanguage2A", G.config.cBilingualTextLanguage2A, CEXPR_TYPE_CHAR, 64},
        {"gSettings.tableList", &G.tableList, CEXPR_TYPE_POINTER, 0},
        {"gSettings.worksetName", G.worksetName, CEXPR_TYPE_WCHAR, 256},
    };
    // The first expression that does not resolve ends the test and leaves the rows after it
    // unchecked; a mere difference in address, type or width is recorded and the loop goes on.
    for (const Access& c : cases)
    {
        // Adds the access string to each failure in this pass, since the values compared below do
        // not say which field they belong to.
        SCOPED_TRACE(c.expression);
        // Declared inside the loop and zeroed, so an address or width from the row before cannot
        // pass for this one.
        CExprResult r{};
        // The first argument, the place for a value, is null: the test wants the field that was
        // found, not its contents. ASSERT is used because the members of r mean nothing after a
        // failed lookup.
        ASSERT_EQ(SUCCESS, mdlCExpression_getValue(nullptr, &r, c.expression, VISIBILITY_DIALOG_BOX));
        // A neighbouring field of the same type and width would satisfy the two checks after this
        // one, but not this comparison of addresses.
        EXPECT_EQ(c.address, r.address);
        EXPECT_EQ(c.type, r.type);
        // For an array of texts this is the length of the text left after the index: cLabels[4]
        // gives 32, the characters of one label, and not the number of labels.
        EXPECT_EQ(c.width, r.count);
        // The code page matters for 8-bit text; wide text and numbers are left out of the check.
        if (c.type == CEXPR_TYPE_CHAR)
        {
            EXPECT_EQ(CEXPR_CODEPAGE_WINDOWS1252, r.codePage);
        }
    }
}

// The status tells two faults apart: CEXPR_ERR_UNKNOWN for a name the description lacks,
// CEXPR_ERR_INDEX for a known array with an index outside its bounds. An index accepted past the
// end would give the address of other memory, which a dialog would then change.
TEST_F(SettingsDescr, NamesTheRecordDoesNotHoldAndIndexesOutsideItAreRefused)
{
    // Most of the indexes lie right next to the valid range. The entries of dialog end at 29, so
    // 30 is one too many, and iDialogNum - 8 is 7 - 8 = -1, one too few. customCmds[32] and
    // iOptionsA[8][0] each follow an index, 31 and 7, that the access test resolves. In the same
    // way date3 goes past date1 and date2.
    struct Refusal { const char* expression; StatusInt status; } cases[] = {
        // the Drafting menu's by-ranges values keep one point for the cell scales
        {"gSettings.dialog.draft.byRanges.dCellScaleX", CEXPR_ERR_UNKNOWN},
        {"gSettings.dialog.conform.period.date3.iYear", CEXPR_ERR_UNKNOWN},
        {"gSettings.dialog.draft.dialog [ 30 ].iMenuBar", CEXPR_ERR_INDEX},
        {"gSettings.dialog.draft.dialog [ iDialogNum - 8 ].iMenuBar", CEXPR_ERR_INDEX},
        {"gSettings.dialog.importDialog.iFieldTypesA[40]", CEXPR_ERR_INDEX},
        {"gSettings.dialog.draft.dropDown.lastChoices.iOptionsA[8][0]", CEXPR_ERR_INDEX},
        {"gSettings.dialog.report.design.customCmds[32].iEnabled", CEXPR_ERR_INDEX},
    };
    // Rows are checked with EXPECT, so one expression wrongly accepted does not hide the others.
    for (const Refusal& c : cases)
    {
        CExprResult r{};
        EXPECT_EQ(c.status, mdlCExpression_getValue(nullptr, &r, c.expression, VISIBILITY_DIALOG_BOX)) << c.expression;
    }
}

// Covers the write direction: wide text passes through the code page of the field's description
// into the char array, whose bytes are then compared directly.
TEST_F(SettingsDescr, EightBitTextsKeepWindows1252Bytes)
{
    // a dialog writes wide text; the record keeps one byte a character, whatever the host's code page
    const DICTIONARY_SETTINGS_CONFORM saved = D.conform;
    CExprValue v{};
    // Tells which member of val holds the value, so it must agree with the valStringW set on the
    // next line.
    v.type = CEXPR_VALUE_STRINGW;
    // Ten characters, three of them accented. They take ten bytes in Windows-1252 but would take
    // thirteen in UTF-8, where each of the accented letters needs two.
    v.val.valStringW = L"Fa\u00E7ade \u00E9t\u00E9";
    ASSERT_EQ(SUCCESS, mdlCExpression_setValue(&v, "gSettings.dialog.conform.cLevelDescrA", VISIBILITY_DIALOG_BOX));
    // The literal is split after \xE7 because a hex escape takes in every hex digit that follows,
    // and a, d and e are hex digits. The t after \xE9 is not one, so no split is needed there.
    // STREQ also requires the terminator right after the last letter.
    EXPECT_STREQ("Fa\xE7" "ade \xE9t\xE9", D.conform.cLevelDescrA);
    // gSettings outlives the test, so the whole conform member is put back for tests that run
    // later.
    D.conform = saved;
}

// Has a suite name of its own, since GoogleTest does not let TEST and TEST_F share one. It needs
// no attach either: it reads the description tables directly and looks up no name.
TEST(SettingsDescrTypes, EveryEightBitTextOfTheRecordIsWindows1252)
{
    // a record declared without its code page would store the host's UTF-8 from its dialogs
    // (byte arrays, unsigned, are no texts)
    for (int i = 0; i < mainSettings_resourceCount; ++i)
    {
        // The compiler cannot check this cast, which relies on every entry of the table being a
        // record description.
        const auto* type = static_cast<const CExprRecordType*>(mainSettings_resources[i].data);
        // Goes through the record's own fields and not into nested records; a nested type is
        // checked when it has a resource entry of its own.
        for (int k = 0; k < type->numFields; ++k)
        {
            const CExprField& f = type->fields[k];
            // A first dimension of 0 marks a field that is no array, and a lone char does not
            // count as a text here.
            if (f.dims[0] && f.type == CEXPR_TYPE_CHAR)
            {
                // The message gives record and field name and the walk goes on, so one run lists
                // every text field that lacks the code page.
                EXPECT_EQ(CEXPR_CODEPAGE_WINDOWS1252, f.codePage) << type->name << "." << f.name;
            }
        }
    }
}

#undef G
#undef D

} // namespace settingsdescr
