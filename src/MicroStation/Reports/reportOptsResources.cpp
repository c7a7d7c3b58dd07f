/* The Report Options dialog (34) and the SQL queries dialog (104). Every item carries the
   focus-help hook, which also refreshes the dialog after a value changes. */
#include "reportOpts.h"
#include "dialog.h"
#include "mdlDialog.h"

// Static tables describe two dialogs and publish them as resource entries under their dialog ids.
// One item table lays out four tab pages of toggles, folder texts, radio buttons and option lists;
// the other pairs six SQL texts with their default buttons. An item is tied to its setting by an
// access string naming a gSettings field, to its page by the number in its last field and to its
// behaviour by a hook id, so the tables hold no logic. Macros build the repeated items, starting
// with this prefix, which the compiler joins to the literal written after it.
#define RO "gSettings.dialog.report."
// The count comes from the array itself, so an added item needs no number changed elsewhere. It
// must be given a real array: with a pointer the division would compile and yield a number
// unrelated to the items.
#define OPTS_COUNT(items) int(sizeof(items) / sizeof(items[0]))
// Push buttons and items bound to a setting name this hook. The tab list and the custom checks
// list name hooks of their own, and the tab pages and help text pass 0.
#define OPTS_HOOK REPORTOPTS_HOOK_Item

/* tab pages of the options dialog */
#define OPTS_PAGE_Output  36828
// A page number appears both as the id of its tab page item and as the last field of the items
// that sit on the page, so both uses must keep the same value. 36829 ties the design toggles and
// the custom checks list to their tab.
#define OPTS_PAGE_Design  36829
#define OPTS_PAGE_Errors  36830
#define OPTS_PAGE_Options 36831

// Only the position varies; width 180 and height 12 are fixed. Toggles placed 12 apart therefore
// touch without overlapping, and one at x 10 ends at 190, which leaves room for the errors page's
// second column at 210.
#define OPTS_TOGGLE(id, x, y, label, access, page) \
    {RTYPE_ToggleButton, id, {x, y, 180, 12}, label, access, OPTS_HOOK, 0, 0, nullptr, page}
// The field must be a string literal, since it is joined at compile time: "iMSLevel" gives
// gSettings.dialog.report.design.iMSLevel. To the compiler this is plain text, so renaming the
// settings field does not break the build here and the string has to be changed by hand.
#define OPTS_DESIGN(id, y, label, field) OPTS_TOGGLE(id, 10, y, label, RO "design." field, OPTS_PAGE_Design)
// Takes x as well, unlike the design macro, because these toggles stand in two columns that both
// start at y 30: 35600 to 35610 at x 10 and 35611 to 35620 at x 210.
#define OPTS_ERROR(id, x, y, label, field) OPTS_TOGGLE(id, x, y, label, RO "detail.error." field, OPTS_PAGE_Errors)

// The option button receives this list as a bare pointer without a count, so the closing nullptr
// is what marks its end and must stay last when a text is added.
static const MSWChar* const kAddModelsOptions[] = {
    L"Ask Me", L"Add All Models", L"Active Model Only", L"Design Models Only", L"Sheet Models Only",
    L"Referencing Borders Only", L"Ask Me for Each File", nullptr};
// Ten texts for the button bound to iDesignFileNameOpt, closed by nullptr for the same reason as
// the models list.
static const MSWChar* const kNameOptions[] = {
    L"Show Full Display Name", L"Show Full File Path", L"Show Design Name Only", L"Show Relative to Design Path",
    L"Show Truncated Display Name", L"Truncate Path to 32 characters", L"Truncate Path to 64 characters",
    L"Truncate Path to 128 characters", L"Show Design Name and Parent Folder",
    L"Show Design Name and Two Parent Folders", nullptr};

// Fields are matched by position, so an item that leaves out a nullptr or 0 shifts the ones after
// it. The tab list and the help text carry page 0 because they belong to no page; the pages end at
// y 336 and the help text starts below them at 340. The two radio buttons share the access string
// groupBy.iType and differ in the eighth field, 1 for the columns shown and 0 for all attributes.
// The design toggles run from y 30 to 282 in steps of 12, and the custom checks list starts at x
// 200, clear of their right edge at 190.
static const DialogItemRsc optionsItems[] = {
    {RTYPE_TabPageList, REPORTOPTS_ITEM_Tabs, {6, 6, 420, 330}, nullptr, nullptr, REPORTOPTS_HOOK_Tabs, 0,
     OPTS_PAGE_Output, nullptr, 0},
    {RTYPE_TabPage, OPTS_PAGE_Output, {6, 20, 420, 316}, L"Output", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_TabPage, OPTS_PAGE_Design, {6, 20, 420, 316}, L"Design File", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_TabPage, OPTS_PAGE_Errors, {6, 20, 420, 316}, L"Errors", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_TabPage, OPTS_PAGE_Options, {6, 20, 420, 316}, L"Options", nullptr, 0, 0, 0, nullptr, 0},

    /* automatic exports */
    OPTS_TOGGLE(REPORTOPTS_ITEM_OutputText, 10, 30, L"Export Text Files", RO "file.iOutputText", OPTS_PAGE_Output),
    {RTYPE_Text, REPORTOPTS_ITEM_TextDir, {120, 30, 250, 12}, L"Folder:", RO "file.cTXTDirA", OPTS_HOOK, 0, 0,
     nullptr, OPTS_PAGE_Output},
    {RTYPE_PushButton, REPORTOPTS_ITEM_BrowseText, {376, 30, 40, 12}, L"...", nullptr, OPTS_HOOK, 0, 0, nullptr,
     OPTS_PAGE_Output},
    OPTS_TOGGLE(REPORTOPTS_ITEM_OutputCSV, 10, 46, L"Export CSV Files", RO "file.iOutputCSV", OPTS_PAGE_Output),
    {RTYPE_Text, REPORTOPTS_ITEM_CSVDir, {120, 46, 250, 12}, L"Folder:", RO "file.cCSVDirA", OPTS_HOOK, 0, 0,
     nullptr, OPTS_PAGE_Output},
    {RTYPE_PushButton, REPORTOPTS_ITEM_BrowseCSV, {376, 46, 40, 12}, L"...", nullptr, OPTS_HOOK, 0, 0, nullptr,
     OPTS_PAGE_Output},
    OPTS_TOGGLE(REPORTOPTS_ITEM_OutputXML, 10, 62, L"Export XML Files", RO "file.iOutputXML", OPTS_PAGE_Output),
    {RTYPE_Text, REPORTOPTS_ITEM_XMLDir, {120, 62, 250, 12}, L"Folder:", RO "file.cXMLDirA", OPTS_HOOK, 0, 0,
     nullptr, OPTS_PAGE_Output},
    {RTYPE_PushButton, REPORTOPTS_ITEM_BrowseXML, {376, 62, 40, 12}, L"...", nullptr, OPTS_HOOK, 0, 0, nullptr,
     OPTS_PAGE_Output},
    OPTS_TOGGLE(REPORTOPTS_ITEM_ColumnNames, 10, 80, L"Output Column Names", RO "file.iOutputColumnNames",
                OPTS_PAGE_Output),
    {RTYPE_PushButton, REPORTOPTS_ITEM_SqlQueries, {10, 98, 100, 14}, L"SQL Queries...", nullptr, OPTS_HOOK, 0, 0,
     nullptr, OPTS_PAGE_Output},

    /* the design-file report's optional columns */
    OPTS_DESIGN(35501, 30, L"Levels Tested", "iMSLevel"),
    OPTS_DESIGN(35502, 42, L"Master Unit Resolution", "iMasterUnits"),
    OPTS_DESIGN(35503, 54, L"Sub Unit Resolution", "iSubUnits"),
    OPTS_DESIGN(35504, 66, L"Master Unit Label", "iMasterUnitsLabel"),
    OPTS_DESIGN(35505, 78, L"Sub Unit Label", "iSubUnitsLabel"),
    OPTS_DESIGN(35506, 90, L"Global Origin", "iGlobalOrg"),
    OPTS_DESIGN(35507, 102, L"Reference Scale", "iRefScale"),
    OPTS_DESIGN(35508, 114, L"Drawing Scale", "iDgnScale"),
    OPTS_DESIGN(35509, 126, L"Active Discipline", "iActiveDiscipline"),
    OPTS_DESIGN(35510, 138, L"Active Feature Tables", "iActiveFeatureTables"),
    OPTS_DESIGN(35511, 150, L"Branded Discipline", "iBrandedDiscipline"),
    OPTS_DESIGN(35512, 162, L"Branded Feature Tables", "iBrandedFeatureTables"),
    OPTS_DESIGN(35513, 174, L"Elements Passed", "iNumElmsPassed"),
    OPTS_DESIGN(35514, 186, L"Elements Failed", "iNumElmsFailed"),
    OPTS_DESIGN(35515, 198, L"Missing References", "iMissingRefFiles"),
    OPTS_DESIGN(REPORTOPTS_ITEM_ValidFileName, 210, L"Valid File Name", "iValidFileName"),
    OPTS_DESIGN(REPORTOPTS_ITEM_ValidModelName, 222, L"Valid Model Name", "iValidModelName"),
    OPTS_DESIGN(35518, 234, L"Sheet Models", "iNumSheetModels"),
    OPTS_DESIGN(35519, 246, L"Design Models", "iNumDesignModels"),
    OPTS_DESIGN(REPORTOPTS_ITEM_CorrectBorder, 258, L"Correct Border", "iCorrectBorder"),
    OPTS_DESIGN(REPORTOPTS_ITEM_NothingOutside, 270, L"Nothing Outside Border", "iNothingOutsideBorder"),
    OPTS_DESIGN(REPORTOPTS_ITEM_ValidColour, 282, L"Valid Colour Table", "iValidColourTable"),
    {RTYPE_ListBox, REPORTOPTS_ITEM_CustomList, {200, 30, 216, 120}, L"Custom Checks:", nullptr,
     REPORTOPTS_HOOK_CustomList, 0, 0, nullptr, OPTS_PAGE_Design},

    /* the error report's optional columns */
    OPTS_ERROR(35600, 10, 30, L"Feature Type", "iFeatureType"),
    OPTS_ERROR(35601, 10, 42, L"Element Type", "iElementType"),
    OPTS_ERROR(35602, 10, 54, L"Level", "iElementLevel"),
    OPTS_ERROR(35603, 10, 66, L"Text Size", "iTextSize"),
    OPTS_ERROR(35604, 10, 78, L"Text Height", "iTextHeight"),
    OPTS_ERROR(35605, 10, 90, L"Font", "iTextFont"),
    OPTS_ERROR(35606, 10, 102, L"Text Style", "iTextStyle"),
    OPTS_ERROR(35607, 10, 114, L"Dimension Style", "iDimStyle"),
    OPTS_ERROR(35608, 10, 126, L"Dimension Scale", "iDimScale"),
    OPTS_ERROR(35609, 10, 138, L"Line Style", "iLineStyle"),
    OPTS_ERROR(35610, 10, 150, L"Colour", "iLineColour"),
    OPTS_ERROR(35611, 210, 30, L"Weight", "iLineWeight"),
    OPTS_ERROR(35612, 210, 42, L"Symbology Description", "iSymbologyDescription"),
    OPTS_ERROR(35613, 210, 54, L"Full Description", "iFullDescription"),
    OPTS_ERROR(35614, 210, 66, L"Description", "iPartialDescription"),
    OPTS_ERROR(35615, 210, 78, L"X Coordinate", "iXCoord"),
    OPTS_ERROR(35616, 210, 90, L"Y Coordinate", "iYCoord"),
    OPTS_ERROR(35617, 210, 102, L"File Position", "iFilePos"),
    OPTS_ERROR(35618, 210, 114, L"Element ID", "iElementID"),
    OPTS_ERROR(35619, 210, 126, L"Component Count", "iComponentCount"),
    OPTS_ERROR(35620, 210, 138, L"Cell Name", "iCellName"),
    OPTS_TOGGLE(35630, 10, 170, L"Feature Name", RO "summary.feature.iFeatureName", OPTS_PAGE_Errors),
    OPTS_TOGGLE(35631, 10, 182, L"Feature Description", RO "summary.feature.iFeatureDescr", OPTS_PAGE_Errors),
    OPTS_TOGGLE(35632, 10, 194, L"Feature Full Path", RO "summary.feature.iFullPath", OPTS_PAGE_Errors),
    {RTYPE_RadioButton, 40162, {10, 212, 250, 12}, L"Summarise by the Columns Shown",
     RO "summary.error.groupBy.iType", OPTS_HOOK, 0, 1, nullptr, OPTS_PAGE_Errors},
    {RTYPE_RadioButton, 40163, {10, 224, 250, 12}, L"Summarise by All Attributes", RO "summary.error.groupBy.iType",
     OPTS_HOOK, 0, 0, nullptr, OPTS_PAGE_Errors},
    {RTYPE_Text, 36730, {120, 242, 60, 12}, L"Match Scale (%):", RO "summary.error.groupBy.dErrorPerc", OPTS_HOOK, 0,
     0, nullptr, OPTS_PAGE_Errors},

    /* references, watermarks, models and names */
    OPTS_TOGGLE(REPORTOPTS_ITEM_AllowDuplicates, 10, 30, L"Allow Duplicates", RO "iAllowDuplicates",
                OPTS_PAGE_Options),
    OPTS_TOGGLE(REPORTOPTS_ITEM_ClipReference, 10, 42, L"Use Reference Clipping", RO "iClipReference",
                OPTS_PAGE_Options),
    OPTS_TOGGLE(REPORTOPTS_ITEM_ScaleReference, 10, 54, L"Use Reference Scale", RO "iScaleReference",
                OPTS_PAGE_Options),
    OPTS_TOGGLE(REPORTOPTS_ITEM_UndisplayedRefs, 10, 66, L"Add Undisplayed References", RO "iAddUndisplayedRefs",
                OPTS_PAGE_Options),
    OPTS_TOGGLE(REPORTOPTS_ITEM_CertifyRefFiles, 10, 84, L"Invalidate by Reference Files",
                RO "watermarkOpts.iCertifyRefFiles", OPTS_PAGE_Options),
    OPTS_TOGGLE(REPORTOPTS_ITEM_CertifyMetaData, 10, 96, L"Invalidate by Settings", RO "watermarkOpts.iCertifyMetaData",
                OPTS_PAGE_Options),
    OPTS_TOGGLE(REPORTOPTS_ITEM_CertifyRasters, 10, 108, L"Invalidate by Raster References",
                RO "watermarkOpts.iCertifyRasterRefs", OPTS_PAGE_Options),
    OPTS_TOGGLE(REPORTOPTS_ITEM_ReplaceWatermark, 10, 120, L"Overwrite Watermarks",
                RO "watermarkOpts.iReplaceWaterMark", OPTS_PAGE_Options),
    {RTYPE_Text, 36247, {120, 138, 60, 12}, L"Default Scale:", "gSettings.dialog.feature.dDefaultScale", OPTS_HOOK, 0,
     0, nullptr, OPTS_PAGE_Options},
    {RTYPE_OptionButton, REPORTOPTS_ITEM_AddModels, {120, 156, 200, 12}, L"Models:", RO "iAddAllModels", OPTS_HOOK,
     0, 0, kAddModelsOptions, OPTS_PAGE_Options},
    {RTYPE_OptionButton, REPORTOPTS_ITEM_DesignFileName, {120, 174, 200, 12}, L"Design File Name:",
     RO "iDesignFileNameOpt", OPTS_HOOK, 0, 0, kNameOptions, OPTS_PAGE_Options},

    {RTYPE_MLText, DIALOG_FOCUSHELP_ITEM, {6, 340, 420, 60}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// The box is sized by hand from its items: the tab list ends at 6 + 420 = 426 and the help text at
// 340 + 60 = 400, and a margin of 6 gives 432 by 406. Moving either item means changing these
// numbers too.
static const DialogBoxRsc optionsBox = {REPORTOPTS_DIALOG_ID, L"Report Options", 0, 0, {0, 0, 432, 406},
                                        optionsItems, OPTS_COUNT(optionsItems)};

/* ---- the SQL queries: one text and its default button per report table ---- */

#define OPTS_QUERY(textId, buttonId, y, label, field)                                                     \
    {RTYPE_Text, textId, {110, y, 250, 12}, label, RO "sqlQuery." field, OPTS_HOOK, 0, 0, nullptr, 0},            \
    {                                                                                                              \
        RTYPE_PushButton, buttonId, {366, y, 50, 12}, L"Default", nullptr, OPTS_HOOK, 0, 0, nullptr, 0            \
    }

// Each macro use adds two items, so six uses and the help text make 13. The ids are written out
// because no fixed offset links a text to its button: 36320 goes with 34087, but the text ids skip
// 36325 while the button ids run on, so 36326 goes with 34092.
static const DialogItemRsc queryItems[] = {
    OPTS_QUERY(36320, 34087, 6, L"Design Files:", "cDesignA"),
    OPTS_QUERY(36321, 34088, 22, L"Error List:", "cAllErrorsA"),
    OPTS_QUERY(36322, 34089, 38, L"Error Summary:", "cErrorSummaryA"),
    OPTS_QUERY(36323, 34090, 54, L"Feature Summary:", "cFeatureSummaryA"),
    OPTS_QUERY(36324, 34091, 70, L"Watermarks:", "cWatermarksA"),
    OPTS_QUERY(36326, 34092, 86, L"Info:", "cInfoA"),
    {RTYPE_MLText, DIALOG_FOCUSHELP_ITEM, {6, 104, 410, 48}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// The default buttons end at 366 + 50 = 416 and the help text at 104 + 48 = 152, which with a
// margin of 6 gives 422 by 158. Another query row of 16 would move the help text and raise the
// height by as much.
static const DialogBoxRsc queryBox = {REPORTOPTS_SQLDIALOG_ID, L"SQL Queries", 0, 0, {0, 0, 422, 158}, queryItems,
                                      OPTS_COUNT(queryItems)};

// The size given is that of the box structure alone; the items are reached through the pointer
// inside it. The entries hold addresses, so the boxes and item tables must be static data that
// outlives any dialog.
static const MdlResourceEntry kOptsEntries[] = {
    {RTYPE_DialogBox, REPORTOPTS_DIALOG_ID, &optionsBox, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, REPORTOPTS_SQLDIALOG_ID, &queryBox, sizeof(DialogBoxRsc)},
};

// Constants at namespace scope are internal to their file in C++, so other files can link to this
// pointer and the count below only when an extern declaration comes before the definition.
const MdlResourceEntry* const reportOpts_resources = kOptsEntries;
// Counted from the array, so it stays in step with the entries; a reader of the bare pointer has
// no other way to find the end, as no closing entry is stored.
const int                     reportOpts_resourceCount = OPTS_COUNT(kOptsEntries);
