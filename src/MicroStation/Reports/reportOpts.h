/* Report options: the Report Options dialog (34) and the SQL queries dialog (104) with their
   hooks, the output-folder and default-query commands, the configuration overrides of the
   reference and watermark options, and the custom report checks of
   _QUILLMARSH_REPORT_CUSTOM_COMMANDS.

   Custom checks are separated by ';'; a check holds column name, key-in, column type and
   required-value template, separated by ','. Blanks around a field are dropped and a field
   may be enclosed in double quotes, so that it may hold ',' or ';'. A check is cut to 767
   characters, name and key-in to 255, the type field to 63 (a decimal number), the
   template (the rest of the check) to 255.
   Statuses: QX_SUCCESS (0) or QX_ERROR. */
#pragma once
#include "mdlResource.h"
#include "mdlTypes.h"
#include "qxTypes.h"

struct MSDialog;
struct ListModel;
struct DialogItemMessage;
struct REPORT_CUSTOM_Command;

#define REPORTOPTS_DIALOG_ID    34
#define REPORTOPTS_SQLDIALOG_ID 104

#define REPORTOPTS_HOOK_Item       0xa051   /* focus help and refresh of every item */
#define REPORTOPTS_HOOK_CustomList 0xa08d
#define REPORTOPTS_HOOK_Tabs       0xa08e

/* Items of the options dialog. */
#define REPORTOPTS_ITEM_Tabs            36827
#define REPORTOPTS_ITEM_TextDir         36317
#define REPORTOPTS_ITEM_CSVDir          36318
#define REPORTOPTS_ITEM_XMLDir          36319
#define REPORTOPTS_ITEM_BrowseText      34084
#define REPORTOPTS_ITEM_BrowseCSV       34085
#define REPORTOPTS_ITEM_BrowseXML       34086
#define REPORTOPTS_ITEM_OutputText      35082
#define REPORTOPTS_ITEM_OutputCSV       35083
#define REPORTOPTS_ITEM_OutputXML       35084
#define REPORTOPTS_ITEM_ColumnNames     35633
#define REPORTOPTS_ITEM_SqlQueries      34497
#define REPORTOPTS_ITEM_ValidFileName   35516
#define REPORTOPTS_ITEM_ValidModelName  35517
#define REPORTOPTS_ITEM_CorrectBorder   35520
#define REPORTOPTS_ITEM_NothingOutside  35521
#define REPORTOPTS_ITEM_ValidColour     35523
#define REPORTOPTS_ITEM_AllowDuplicates 35070
#define REPORTOPTS_ITEM_ClipReference   35071
#define REPORTOPTS_ITEM_ScaleReference  35072
#define REPORTOPTS_ITEM_ReplaceWatermark 35076
#define REPORTOPTS_ITEM_CertifyRefFiles 35080
#define REPORTOPTS_ITEM_CertifyMetaData 35081
#define REPORTOPTS_ITEM_UndisplayedRefs 35085
#define REPORTOPTS_ITEM_CertifyRasters  35086
#define REPORTOPTS_ITEM_AddModels       37288
#define REPORTOPTS_ITEM_DesignFileName  37289
#define REPORTOPTS_ITEM_CustomList      36825

/* Commands: the output-folder choosers, the SQL queries dialog, and the default queries
   1 info, 2 design files, 3 individual errors, 4 error summary, 5 feature summary,
   6 watermarks, 7 search-replace. */
#define REPORTOPTS_CMD_TextDir       0x0316050800000000ULL
#define REPORTOPTS_CMD_CSVDir        0x0316050900000000ULL
#define REPORTOPTS_CMD_XMLDir        0x0316050a00000000ULL
#define REPORTOPTS_CMD_SqlQueries    0x0316050e00000000ULL
#define REPORTOPTS_CMD_DefaultSQL(n) (0x0317110000000000ULL | (UInt64(n) << 32))

/* The custom-check list: icons of column 0, and the row status of a check that is always on
   (its row cannot be toggled). */
#define REPORTOPTS_ICON_CheckOff   39009
#define REPORTOPTS_ICON_CheckOn    39010
#define REPORTOPTS_ROWSTATUS_Forced 2
#define REPORTOPTS_CUSTOM_COLUMNS  5

/* The open options dialog, or null. */
MSDialog* reportOpts_getDialog();

/* Refreshes the options dialog: the folder items and their browse buttons by the three
   output switches, the column-names toggle when any output is on, the SQL queries button
   in database mode with an output on; then the undefined design-file columns, the
   configuration overrides and the items' values. With the dialog closed only the overrides
   are applied. QX_SUCCESS. */
int reportOpts_updateDialog();

/* Clears each design-file column option whose configuration variable is undefined or empty
   (file-name and model-name conventions, colour tables, border sheets, border key-in) and,
   with the options dialog open, disables its toggle (enables the others). QX_SUCCESS. */
int reportOpts_disableUndefinedColumns();

/* Applies the configuration's reference and watermark overrides to the report options: a
   value of 0 or more forces the option and disables its toggle, a negative one leaves it to
   the user; while reference files are certified, undisplayed references are added; a
   negative _QUILLMARSH_REPORT_AUTOGETMODELS (applied by the configuration reader) disables
   the model-adding option. dialog may be null (the options alone). QX_SUCCESS. */
int reportOpts_setWatermarkSettings(MSDialog* dialog);

/* Parses the custom checks of commandsText into commands (at most maxCount, and never more
   than 32) with *outCount the checks read; an empty check is skipped uncounted, a check whose
   fields do not split is counted with those fields empty. A check is switched on when
   _QUILLMARSH_REPORT_CUSTOM_COMMANDS_LOCKED is on or it has a template; otherwise its
   enabled flag is kept. With listModel (REPORTOPTS_CUSTOM_COLUMNS columns) one row per check
   is added: on/off icon, name, key-in, type text, template; a forced check's row gets
   REPORTOPTS_ROWSTATUS_Forced. QX_ERROR for a missing text, array or counter (*outCount 0
   when given). */
int reportOpts_insertCustomCommands(ListModel* listModel, const TChar* commandsText, REPORT_CUSTOM_Command* commands,
                                    int* outCount, int maxCount);

/* Shows the help of the design-file name option (gSettings.dialog.report.iDesignFileNameOpt)
   in the dialog's focus help. QX_ERROR without a dialog or focus-help item. */
int reportOpts_showDesignFileNameHelp(MSDialog* dialog);

/* The output-folder key-ins: with the options dialog open, a folder chooser starting at the
   current folder; a chosen folder (255 characters) is stored and the dialog synchronised.
   The host's default command is started in every case. */
void reportOpts_selectTextOutputDir(const MSWChar* unparsed);
void reportOpts_selectCSVOutputDir(const MSWChar* unparsed);
void reportOpts_selectXMLOutputDir(const MSWChar* unparsed);

/* The default-query key-ins: each restores one report table's query (report_defaultSQL). */
void reportOpts_defaultSQLInfo(const MSWChar* unparsed);
void reportOpts_defaultSQLDesign(const MSWChar* unparsed);
void reportOpts_defaultSQLAllErrors(const MSWChar* unparsed);
void reportOpts_defaultSQLErrorSummary(const MSWChar* unparsed);
void reportOpts_defaultSQLFeatureSummary(const MSWChar* unparsed);
void reportOpts_defaultSQLWatermarks(const MSWChar* unparsed);
void reportOpts_defaultSQLSearchReplace(const MSWChar* unparsed);

/* Re-synchronises the options dialog and the SQL queries dialog, each when open. */
void reportOpts_synchDialogs();

/* Hooks: the focus help of every item (and the refresh after a value change), the
   custom-check list box, and the tab control that remembers its page. */
void reportOptsHooks_item(DialogItemMessage* message);
void reportOptsHooks_customListBox(DialogItemMessage* message);
void reportOptsHooks_tabs(DialogItemMessage* message);

/* The dialogs' resources, registered with the add-in's. */
extern const MdlResourceEntry* const reportOpts_resources;
extern const int                     reportOpts_resourceCount;
