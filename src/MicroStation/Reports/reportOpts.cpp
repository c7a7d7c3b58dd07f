/*
 * Drives the report options dialog and keeps its items in step with gSettings.dialog.report and
 * the values that the configuration forces. A changed item leads to reportOpts_updateDialog, which
 * recomputes enabled states, applies the overrides to the settings and only then lets the items
 * show them. The custom checks are parsed from a configuration text when their list box is
 * created, into an array and a list model that run in parallel, so a row number is also the index
 * of its check. The folder and SQL commands write straight into settings fields. The settings
 * functions also accept a closed dialog and then change the settings alone.
 */
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>
#include "reportOpts.h"
#include "dialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlState.h"
#include "qxData.h"
#include "qxTChar.h"
#include "report.h"

namespace reportOptsLocal {

typedef std::basic_string<TChar> TString;

/* ---- item helpers ---- */

DialogItem* findItem(MSDialog* db, Int32 id)
{
    // Callers know an item only by its id, so each type is tried in turn and the first hit is
    // taken. An item of a type not in this table is not found, and enableItem then leaves it
    // alone.
    static const UInt32 kTypes[] = {RTYPE_ToggleButton, RTYPE_Text,         RTYPE_PushButton, RTYPE_OptionButton,
                                    RTYPE_ListBox,      RTYPE_RadioButton,  RTYPE_MLText};
    for (UInt32 type : kTypes)
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
            return item;
    return nullptr;
}

void enableItem(MSDialog* db, Int32 id, bool enabled)
{
    // A closed dialog is no error: the functions that adjust settings call this with null and only
    // the item's state is skipped.
    if (!db)
        return;
    if (DialogItem* item = findItem(db, id))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

bool undefinedText(const TChar* value) { return !value || !*value; }

/* ---- the configuration overrides ---- */

/* A value of 0 or more forces the option and disables the toggle; a negative one leaves
   both to the user. */
void applyOverride(MSDialog* db, Int32 value, Int32* option, Int32 toggle, bool asSwitch)
{
    // 0 counts as forced too and switches the option off. With asSwitch a value of 2 is stored as
    // 1, without it as 2.
    if (value >= 0)
        *option = asSwitch ? (value != 0) : value;
    // Set on every call, so the toggle becomes available again once the configuration value is
    // negative.
    enableItem(db, toggle, value < 0);
}

/* ---- custom checks ---- */

bool isBlank(TChar c) { return c == ' ' || c == '\t'; }

/* Splits text at each separator outside double quotes. */
std::vector<TString> splitOutsideQuotes(const TString& text, TChar separator, size_t maxParts)
{
    // Begins with one part, so an empty text gives one empty part and not none. A quote that is
    // not closed makes all the rest of the text belong to one part.
    std::vector<TString> parts(1);
    bool quoted = false;
    for (TChar c : text)
    {
        // The quote stays in the part because a check is split twice: cut out at ';', it still
        // needs its quotes when readCheck splits it at ','.
        if (c == '"')
            quoted = !quoted;
        // Once maxParts is reached, further separators are ordinary text. With ',' and 4 parts,
        // A,"x,y",1,T1,T2 gives A, "x,y", 1 and T1,T2, so a template may contain commas without
        // quotes.
        if (c == separator && !quoted && parts.size() < maxParts)
        {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

/* Blanks at both ends dropped, then one pair of enclosing quotes. */
TString unquoted(const TString& field)
{
    // first and last bound the kept range, last being one past its end. Blanks outside the quotes
    // go, those inside stay.
    size_t first = 0, last = field.size();
    while (first < last && isBlank(field[first]))
        ++first;
    while (last > first && isBlank(field[last - 1]))
        --last;
    // At least two characters are needed, or a lone quote would serve as both ends. A field of
    // just two quotes becomes empty.
    if (last - first >= 2 && field[first] == '"' && field[last - 1] == '"')
    {
        ++first;
        --last;
    }
    return field.substr(first, last - first);
}

// maxChars limits the text before conversion, bytes the field after it.
void toField(char* field, size_t bytes, const TString& text, size_t maxChars)
{
    qxData_textToCp1252Field(field, bytes, text.substr(0, maxChars).c_str());
}

/* The user text of a column type (the report dialog's type table). */
const MSWChar* typeText(Int32 type)
{
    // Type 3 and all other values not listed, negative ones included, are shown as "Text".
    switch (type)
    {
    case 0: return L"Pass/Fail";
    case 1: return L"Whole Number";
    case 2: return L"Real Number";
    case 4: return L"Double precision number";
    default: return L"Text";
    }
}

std::wstring wideField(const char* field, size_t bytes)
{
    // The additional zero element ends the text when the field is filled to its last byte.
    std::vector<WChar> out(bytes + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    return out.data();
}
// sizeof needs the array member itself; with a pointer it would give the size of the pointer.
#define OPTS_WIDE(f) wideField((f), sizeof(f))

void setCheckIcon(ListRow* row, bool on)
{
    mdlListCell_setIcon(mdlListRow_getCellAtIndex(row, 0), RTYPE_Icon,
                        on ? REPORTOPTS_ICON_CheckOn : REPORTOPTS_ICON_CheckOff, nullptr);
}

// Column 0 carries the on/off icon, columns 1 to 4 the column name, key-in, type and template.
// Rows are appended in the order of the checks, because toggleCheck uses the row number as the
// index into customCmds.
void addCheckRow(ListModel* model, const REPORT_CUSTOM_Command& check, bool forced)
{
    ListRow* row = mdlListRow_create(model);
    if (!row)
        return;
    setCheckIcon(row, check.iEnabled != 0);
    // Marks a check that the user cannot switch off, for the reason worked out in
    // reportOpts_insertCustomCommands.
    if (forced)
        mdlListRow_setStatus(row, REPORTOPTS_ROWSTATUS_Forced);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), OPTS_WIDE(check.cColumnNameA).c_str(), true);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 2), OPTS_WIDE(check.cKeyinA).c_str(), true);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 3), typeText(check.iColumnType), true);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 4), OPTS_WIDE(check.cTemplateA).c_str(), true);
    mdlListModel_addRow(model, row);
}

/* Fills one check from its text; fields the text lacks stay empty. */
void readCheck(REPORT_CUSTOM_Command& check, const TString& text)
{
    // For example Title,"run a,b",1 gives the column name Title, the key-in run a,b, type 1 (shown
    // as "Whole Number") and an empty template. iEnabled is not touched here, so the slot's
    // earlier on/off state is kept.
    std::vector<TString> fields = splitOutsideQuotes(text, ',', 4);
    // Pads with empty texts, so that the four indexes below exist for a shorter check as well.
    fields.resize(4);
    for (TString& f : fields)
        f = unquoted(f);
    toField(check.cColumnNameA, sizeof check.cColumnNameA, fields[0], 255);
    toField(check.cKeyinA, sizeof check.cKeyinA, fields[1], 255);
    // A missing type, or one that does not begin with a number, reads as 0, which is shown as
    // "Pass/Fail".
    check.iColumnType = Int32(qxTChar_strtol(fields[2].substr(0, 63).c_str(), nullptr, 10));
    toField(check.cTemplateA, sizeof check.cTemplateA, fields[3], 255);
}

} // namespace reportOptsLocal

namespace rol = reportOptsLocal;

/* ---- the dialog ---- */

MSDialog* reportOpts_getDialog()
{
    // Null while the dialog is not open, so callers have to test the result or pass it only to
    // functions that accept null.
    return mdlDialog_find(REPORTOPTS_DIALOG_ID, nullptr);
}

int reportOpts_disableUndefinedColumns()
{
    DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
    const DICTIONARY_SETTINGS_CONFIG&  c = gSettings.config;
    // Ties the configuration text a column is checked against to the option that asks for the
    // column and to its toggle. The option is held as a pointer, so clearing it below changes
    // gSettings itself.
    const struct
    {
        const TChar* value;
        Int32*       option;
        Int32        toggle;
    } columns[] = {
        {c.cConventionFilenameP, &d.iValidFileName, REPORTOPTS_ITEM_ValidFileName},
        {c.cConventionModelnameP, &d.iValidModelName, REPORTOPTS_ITEM_ValidModelName},
        {c.cColourTablesP, &d.iValidColourTable, REPORTOPTS_ITEM_ValidColour},
        {c.cBorderSheetsP, &d.iCorrectBorder, REPORTOPTS_ITEM_CorrectBorder},
        {c.cPlaceBorderKeyinP, &d.iNothingOutsideBorder, REPORTOPTS_ITEM_NothingOutside},
    };
    MSDialog* db = reportOpts_getDialog();
    for (const auto& column : columns)
    {
        // Without a text there is nothing to check against, so the option is cleared as well as
        // the toggle disabled. With a text the toggle is only made available and the option keeps
        // its value.
        const bool undefined = rol::undefinedText(column.value);
        if (undefined)
            *column.option = 0;
        rol::enableItem(db, column.toggle, !undefined);
    }
    return QX_SUCCESS;
}

int reportOpts_setWatermarkSettings(MSDialog* dialog)
{
    DICTIONARY_SETTINGS_REPORT&       r = gSettings.dialog.report;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // Comes before the test of iCertifyRefFiles below, which must see the value after the
    // override. The certify options keep the configured number itself, whereas iClipReference is
    // reduced to 0 or 1.
    rol::applyOverride(dialog, c.iCertifyCheckReferenceWatermarks, &r.watermarkOpts.iCertifyRefFiles,
                  REPORTOPTS_ITEM_CertifyRefFiles, false);
    rol::applyOverride(dialog, c.iReportUseRefClipping, &r.iClipReference, REPORTOPTS_ITEM_ClipReference, true);
    /* certifying reference files needs every reference, displayed or not */
    if (r.watermarkOpts.iCertifyRefFiles)
        r.iAddUndisplayedRefs = 1;
    // While reference files are certified the user must not switch the undisplayed references off
    // again. When certifying stops, the toggle is freed but the option stays at 1 until it is
    // changed.
    rol::enableItem(dialog, REPORTOPTS_ITEM_UndisplayedRefs, !r.watermarkOpts.iCertifyRefFiles);
    rol::applyOverride(dialog, c.iWatermarksCheckRaster, &r.watermarkOpts.iCertifyRasterRefs,
                  REPORTOPTS_ITEM_CertifyRasters, false);
    rol::applyOverride(dialog, c.iWatermarksCheckMetadata, &r.watermarkOpts.iCertifyMetaData,
                  REPORTOPTS_ITEM_CertifyMetaData, false);
    rol::applyOverride(dialog, c.iWatermarksOverwrite, &r.watermarkOpts.iReplaceWaterMark,
                  REPORTOPTS_ITEM_ReplaceWatermark, false);
    /* the configuration reader imposed a negative value on iAddAllModels already */
    rol::enableItem(dialog, REPORTOPTS_ITEM_AddModels, c.iReportAutoGetModels >= 0);
    return QX_SUCCESS;
}

int reportOpts_updateDialog()
{
    MSDialog* db = reportOpts_getDialog();
    // With the dialog closed the configuration overrides still reach the settings, but columns
    // without a configuration text are not cleared on this path.
    if (!db)
        return reportOpts_setWatermarkSettings(nullptr);
    const DICTIONARY_SETTINGS_REPORT_FILE& f = gSettings.dialog.report.file;
    // Each output format enables its own folder field and browse button, independently of the
    // others.
    rol::enableItem(db, REPORTOPTS_ITEM_TextDir, f.iOutputText != 0);
    rol::enableItem(db, REPORTOPTS_ITEM_BrowseText, f.iOutputText != 0);
    rol::enableItem(db, REPORTOPTS_ITEM_CSVDir, f.iOutputCSV != 0);
    rol::enableItem(db, REPORTOPTS_ITEM_BrowseCSV, f.iOutputCSV != 0);
    rol::enableItem(db, REPORTOPTS_ITEM_XMLDir, f.iOutputXML != 0);
    rol::enableItem(db, REPORTOPTS_ITEM_BrowseXML, f.iOutputXML != 0);
    // The column-name toggle is useful as soon as one format is written, so it is disabled only
    // when all three are off.
    const bool anyOutput = f.iOutputText || f.iOutputCSV || f.iOutputXML;
    rol::enableItem(db, REPORTOPTS_ITEM_ColumnNames, anyOutput);
    /* queries run only against the reporting database */
    rol::enableItem(db, REPORTOPTS_ITEM_SqlQueries, gSettings.dialog.report.iType == 0 && anyOutput);
    // These two change options as well as item states, so both must run before the items are
    // synchronised; otherwise the dialog would show values the settings no longer hold.
    reportOpts_disableUndefinedColumns();
    reportOpts_setWatermarkSettings(db);
    mdlDialog_itemsSynch(db);
    return QX_SUCCESS;
}

/* ---- custom checks ---- */

int reportOpts_insertCustomCommands(ListModel* listModel, const TChar* commandsText, REPORT_CUSTOM_Command* commands,
                                    int* outCount, int maxCount)
{
    // Cleared before the arguments are checked, so a caller that ignores the status still reads 0.
    // The list box hook does so and stores the count as it is.
    if (outCount)
        *outCount = 0;
    if (!commandsText || !commands || !outCount)
        return QX_ERROR;
    // The caller's limit can lower the number of checks but not raise it above
    // REPORT_CUSTOM_COMMANDS_MAX.
    if (maxCount > REPORT_CUSTOM_COMMANDS_MAX)
        maxCount = REPORT_CUSTOM_COMMANDS_MAX;
    const bool locked = gSettings.config.bReportCustomCommandsLocked != 0;
    // The maximum part count means no limit at this level. A,k1;;B,k2,1,T gives two checks: the
    // blank part between the semicolons uses up no slot, and B is forced on because it has the
    // template T.
    for (const rol::TString& raw : rol::splitOutsideQuotes(commandsText, ';', size_t(-1)))
    {
        // Checks beyond the limit are dropped without an error.
        if (*outCount >= maxCount)
            break;
        rol::TString text = raw.substr(0, 767);
        if (text.find_first_not_of(TEXT(" \t")) == rol::TString::npos)
            continue;   /* ";;" */
        // The slot is rewritten in place and its iEnabled survives from the settings. The state
        // therefore belongs to the position: if the configuration lists the checks in another
        // order, each takes over the state of the check that stood there before.
        REPORT_CUSTOM_Command& check = commands[*outCount];
        rol::readCheck(check, text);
        // A check with a template is always on, and a locked configuration forces every check.
        // toggleCheck tests the same two conditions, so both places must change together.
        const bool forced = locked || check.cTemplateA[0];
        if (forced)
            check.iEnabled = 1;
        // The model is optional: without one only the array and the count are filled.
        if (listModel)
            rol::addCheckRow(listModel, check, forced);
        ++*outCount;
    }
    return QX_SUCCESS;
}

/* ---- focus help ---- */

namespace reportOptsLocal {

#define OPTS_DEFAULT_SQL_HELP L"This button forces the SQL query to default back to all report on all columns in the table."
#define OPTS_TABLE_NOTE L"\nThe <TABLE> parameter will be replaced with the actual table name."
// The argument must be a wide string literal, because it is joined with its neighbours at compile
// time: L"the level" ends the sentence as "showing the level."
#define OPTS_DESIGN_COLUMN(what) L"If ON, then the Design File report includes a column showing " what L"."
#define OPTS_ERROR_COLUMN(what) L"If ON, then the Error report includes a column showing " what L"."

struct FocusHelp
{
    Int32          itemId;
    const MSWChar* text;
};

/* By item id, ascending. */
const FocusHelp kFocusHelp[] = {
    {34084, L"Browse for the folder in which the Text files of the report are written."},
    {34085, L"Browse for the folder in which the CSV files of the report are written."},
    {34086, L"Browse for the folder in which the XML files of the report are written."},
    {34087, OPTS_DEFAULT_SQL_HELP},
    {34088, OPTS_DEFAULT_SQL_HELP},
    {34089, OPTS_DEFAULT_SQL_HELP},
    {34090, OPTS_DEFAULT_SQL_HELP},
    {34091, OPTS_DEFAULT_SQL_HELP},
    {34092, OPTS_DEFAULT_SQL_HELP},
    {34497, L"Opens the SQL Queries dialog, which defines the SQL query used to export each report table to the "
            L"output files."},
    {35070, L"If ON, then the same DGN can be reported on twice. This can be useful if multiple attachments of the "
            L"same file are used that show different areas due to reference clipping."},
    {35071, L"If ON, then only the elements of a reference file inside its clipping boundary are reported on."},
    {35072, L"If ON, then the sizes of reference file elements are checked at the scale of the reference "
            L"attachment."},
    {35076, L"If ON, then existing watermarks are overwritten when the design files are certified."},
    {35080, L"If ON, then a watermark is invalidated when one of the design file's reference files has changed."},
    {35081, L"If ON, then a watermark is invalidated when the design file's settings have changed."},
    {35082, L"If ON, then each report table is automatically exported to a Text file in the Text output folder."},
    {35083, L"If ON, then each report table is automatically exported to a CSV file in the CSV output folder."},
    {35084, L"If ON, then each report table is automatically exported to an XML file in the XML output folder."},
    {35085, L"If ON, then reference files that are not displayed are also added to the report."},
    {35086, L"If ON, then a watermark is invalidated when one of the design file's raster references has changed."},
    {35501, OPTS_DESIGN_COLUMN(L"the levels that were tested")},
    {35502, OPTS_DESIGN_COLUMN(L"the master unit resolution")},
    {35503, OPTS_DESIGN_COLUMN(L"the sub unit resolution")},
    {35504, OPTS_DESIGN_COLUMN(L"the master unit label")},
    {35505, OPTS_DESIGN_COLUMN(L"the sub unit label")},
    {35506, OPTS_DESIGN_COLUMN(L"the global origin")},
    {35507, OPTS_DESIGN_COLUMN(L"the reference scale")},
    {35508, OPTS_DESIGN_COLUMN(L"the drawing scale")},
    {35509, OPTS_DESIGN_COLUMN(L"the active discipline")},
    {35510, OPTS_DESIGN_COLUMN(L"the active feature tables")},
    {35511, OPTS_DESIGN_COLUMN(L"the branded discipline")},
    {35512, OPTS_DESIGN_COLUMN(L"the branded feature tables")},
    {35513, OPTS_DESIGN_COLUMN(L"the number of elements that passed")},
    {35514, OPTS_DESIGN_COLUMN(L"the number of elements that failed")},
    {35515, OPTS_DESIGN_COLUMN(L"the number of missing reference files")},
    {35516, OPTS_DESIGN_COLUMN(L"whether the file name follows the naming convention")},
    {35517, OPTS_DESIGN_COLUMN(L"whether the model name follows the naming convention")},
    {35518, OPTS_DESIGN_COLUMN(L"the number of sheet models")},
    {35519, OPTS_DESIGN_COLUMN(L"the number of design models")},
    {35520, OPTS_DESIGN_COLUMN(L"whether the design file has a correct border sheet")},
    {35521, OPTS_DESIGN_COLUMN(L"whether nothing lies outside the border")},
    {35523, OPTS_DESIGN_COLUMN(L"whether the design file uses a valid colour table")},
    {35600, OPTS_ERROR_COLUMN(L"the feature type")},
    {35601, OPTS_ERROR_COLUMN(L"the element type")},
    {35602, OPTS_ERROR_COLUMN(L"the level")},
    {35603, OPTS_ERROR_COLUMN(L"the text size")},
    {35604, OPTS_ERROR_COLUMN(L"the text height")},
    {35605, OPTS_ERROR_COLUMN(L"the font")},
    {35606, OPTS_ERROR_COLUMN(L"the text style")},
    {35607, OPTS_ERROR_COLUMN(L"the dimension style")},
    {35608, OPTS_ERROR_COLUMN(L"the dimension scale")},
    {35609, OPTS_ERROR_COLUMN(L"the line style")},
    {35610, OPTS_ERROR_COLUMN(L"the colour")},
    {35611, OPTS_ERROR_COLUMN(L"the weight")},
    {35612, OPTS_ERROR_COLUMN(L"the symbology description")},
    {35613, OPTS_ERROR_COLUMN(L"the full description")},
    {35614, OPTS_ERROR_COLUMN(L"the description")},
    {35615, OPTS_ERROR_COLUMN(L"the X coordinate")},
    {35616, OPTS_ERROR_COLUMN(L"the Y coordinate")},
    {35617, OPTS_ERROR_COLUMN(L"the file position")},
    {35618, OPTS_ERROR_COLUMN(L"the element id")},
    {35619, OPTS_ERROR_COLUMN(L"the component count")},
    {35620, OPTS_ERROR_COLUMN(L"the cell name")},
    {35630, L"If ON, then the Feature Summary report includes a column showing the feature name."},
    {35631, L"If ON, then the Feature Summary report includes a column showing the feature description."},
    {35632, L"If ON, then the Feature Summary report includes a column showing the full path of the feature."},
    {35633, L"This toggle controls whether the column names are output to the file as a header in the first line of "
            L"the output CSV or Text file. XML files always have the column names listed at the beginning of the "
            L"file."},
    {36247, L"The default scale used for the design files of the report that define no drawing scale."},
    {36317, L"The folder in which the Text files of the report are written."},
    {36318, L"The folder in which the CSV files of the report are written."},
    {36319, L"The folder in which the XML files of the report are written."},
    {36320, L"The SQL query used to export the Design File report." OPTS_TABLE_NOTE},
    {36321, L"The SQL query used to export the Error List report." OPTS_TABLE_NOTE},
    {36322, L"The SQL query used to export the Error Summary report." OPTS_TABLE_NOTE},
    {36323, L"The SQL query used to export the Feature Summary report." OPTS_TABLE_NOTE},
    {36324, L"The SQL query used to export the Watermark report." OPTS_TABLE_NOTE},
    {36326, L"The SQL query used to export the Info report." OPTS_TABLE_NOTE},
    {36730, L"This option defines the error match threshold used when comparing sizes such as text size, cell scale, "
            L"dimension extension sizes, etc. It represents a percentage (0-100) of the allowed error tolerance. For "
            L"example, if two nearly identical pieces of text are found, one with a text height of 9mm and the other "
            L"of 10mm, they will be treated as two unique errors if the Match Scale is < 10% and only one error if "
            L"Match Scale is > 10%."},
    {37288, L"This option affects which models get added to the Report when a design file is added. 'Add All Models' "
            L"means that every model in the design file will be added automatically. 'Design Models Only will only "
            L"add design model types. 'Sheet Models Only' will only add sheet model types. 'Active Model Only' "
            L"means that only the active (or 'Default') model will be added. 'Referencing Borders Only' will only "
            L"add models if they have a reference file which matches one of the predefined border sheet. 'Ask me' "
            L"means the user will be prompted to choose the model via a pop-up dialog box."},
    {37289, L"Defines how to display the design file name in the report."},
    {40162, L"If ON, then errors are summarised by the columns shown in the Error Summary report only: elements that "
            L"differ in other attributes share one row."},
    {40163, L"If ON, then errors are summarised by all their attributes: elements that differ in any attribute get "
            L"rows of their own."},
};

/* The command each push button queues. */
const struct
{
    Int32  itemId;
    // The macro's argument does not simply follow the item id: 34087 to 34091 take 2 to 6, but
    // 34092 takes 1.
    UInt64 cmdNumber;
} kButtonCommands[] = {
    {REPORTOPTS_ITEM_BrowseText, REPORTOPTS_CMD_TextDir}, {REPORTOPTS_ITEM_BrowseCSV, REPORTOPTS_CMD_CSVDir},
    {REPORTOPTS_ITEM_BrowseXML, REPORTOPTS_CMD_XMLDir},   {REPORTOPTS_ITEM_SqlQueries, REPORTOPTS_CMD_SqlQueries},
    {34087, REPORTOPTS_CMD_DefaultSQL(2)},                {34088, REPORTOPTS_CMD_DefaultSQL(3)},
    {34089, REPORTOPTS_CMD_DefaultSQL(4)},                {34090, REPORTOPTS_CMD_DefaultSQL(5)},
    {34091, REPORTOPTS_CMD_DefaultSQL(6)},                {34092, REPORTOPTS_CMD_DefaultSQL(1)},
};

void bindButtonCommand(DialogItem* item)
{
    // The hook calls this for each item it serves, so other item types are turned away here. A
    // push button without an entry in the table keeps the command it already has.
    if (!item || item->type != RTYPE_PushButton)
        return;
    for (const auto& button : kButtonCommands)
        if (button.itemId == item->id)
            mdlDialog_pushButtonSetInfo(item->rawItemP, button.cmdNumber, 0, false);
}

const MSWChar* focusHelp(Int32 itemId)
{
    // A linear scan, so the lookup does not depend on the table's order. An id without an entry
    // gives an empty text and not null, which lets the caller pass the result on untested.
    for (const FocusHelp& help : kFocusHelp)
        if (help.itemId == itemId)
            return help.text;
    return L"";
}

/* The texts of the design-file name options 0 to 9 (5 to 7 carry their length). */
const MSWChar* const kNameOptionHelp[] = {
    L"Show Full Display Name: Shows the full file path, including the model name and logical name (if the file is "
    L"a reference).",
    L"Show Full File Path: Shows only the full file path. The model name and logical name are shown in separate "
    L"columns.",
    L"Show Design Name Only: Shows only the design file name. The model name and logical name are shown in "
    L"separate columns.",
    L"Show Relative to Design Path: Shows the shortest design file path relative to the default location of DGNs "
    L"defined by the workspace variable 'MS_DEF'. The model name and logical name are shown in separate columns.",
    L"Show Truncated Display Name: Shows design file name and not the full file path, but does include the model "
    L"name and logical name",
    nullptr,
    nullptr,
    nullptr,
    L"Show Design Name and Parent Folder: Shows only the design file name and its parent folder. The model name "
    L"and logical name are shown in separate columns.",
    L"Show Design Name and Two Parent Folders: Shows only the design file name and two folder names above the "
    L"design file. The model name and logical name are shown in separate columns.",
};

} // namespace reportOptsLocal

int reportOpts_showDesignFileNameHelp(MSDialog* dialog)
{
    if (!dialog)
        return QX_ERROR;
    std::wstring text = L"Defines how to display the design file name in the report.";
    const Int32  option = gSettings.dialog.report.iDesignFileNameOpt;
    // Must be tested before the table: entries 5 to 7 of kNameOptionHelp are null and could not be
    // appended. An option outside 0 to 9 shows the general sentence alone.
    if (option >= 5 && option <= 7)
    {
        // Each step doubles the length: option 5 gives 32, 6 gives 64 and 7 gives 128 characters.
        const int length = 32 << (option - 5);
        wchar_t   truncated[256];
        std::swprintf(truncated, 256,
                      L"Truncate Path to %d characters: Shows the full file path truncated to be no longer than %d "
                      L"characters long. The model name and logical name are shown in separate columns.",
                      length, length);
        text += L"\n\n";
        text += truncated;
    }
    else if (option >= 0 && option < Int32(std::size(rol::kNameOptionHelp)))
    {
        text += L"\n\n";
        text += rol::kNameOptionHelp[option];
    }
    return dialog_displayFocusMLText(dialog, text.c_str());
}

/* ---- hooks ---- */

void reportOptsHooks_item(DialogItemMessage* message)
{
    // Assumed handled from the start; the default branch takes it back, so that the host learns
    // which messages this hook left alone.
    message->msgUnderstood = true;
    // A message without an item gets id 0, which matches no help entry and none of the ids tested
    // below.
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_FOCUSIN:
        dialog_displayFocusMLText(message->db, rol::focusHelp(id));
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // The help for this item depends on the chosen option, so it is shown again at once
        // instead of waiting for the next time the item gets the focus.
        if (id == REPORTOPTS_ITEM_DesignFileName)
            reportOpts_showDesignFileNameHelp(message->db);
        // Runs for a change of any item with this hook, since one toggle can decide whether others
        // are available.
        reportOpts_updateDialog();
        break;
    case DITEM_MESSAGE_CREATE:
        rol::bindButtonCommand(message->dialogItemP);
        break;
    case DITEM_MESSAGE_INIT:
        // Tied to a single item, so that opening the dialog does not repeat the whole update for
        // each item that shares the hook.
        if (id == REPORTOPTS_ITEM_CertifyRefFiles)
            reportOpts_updateDialog();
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

namespace reportOptsLocal {

/* The row of the list box's first selected cell, -1 when none. */
int selectedRow(RawItemHdr* listBox)
{
    bool found = false;
    // -1 for both starts the search ahead of the first cell.
    int  row = -1, col = -1;
    if (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) != SUCCESS || !found)
        return -1;
    return row;
}

/* A click on a check's row switches it, unless it is always on. */
void toggleCheck(RawItemHdr* listBox)
{
    ListModel* model = mdlDialog_listBoxGetListModelP(listBox);
    const int  row = selectedRow(listBox);
    DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
    // The row has to exist both in the settings array and in the list, as the two are filled
    // together but kept apart.
    if (!model || row < 0 || row >= d.iNumCustomCmds || row >= mdlListModel_getRowCount(model))
        return;
    REPORT_CUSTOM_Command& check = d.customCmds[row];
    // A forced check stays on; switched off here, it would be turned on again the next time the
    // list is built.
    if (gSettings.config.bReportCustomCommandsLocked || check.cTemplateA[0])
        return;
    check.iEnabled = !check.iEnabled;
    // The icon is set from the stored value after the switch, so list and settings cannot
    // disagree; the redraw then makes it visible.
    setCheckIcon(mdlListModel_getRowAtIndex(model, row), check.iEnabled != 0);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
}

} // namespace reportOptsLocal

void reportOptsHooks_customListBox(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        // Made anew for each list box and owned by this hook, which frees it in the DESTROY
        // branch.
        ListModel* model = mdlListModel_create(REPORTOPTS_CUSTOM_COLUMNS);
        DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
        int count = 0;
        // Without a configuration text this fails and leaves count at 0, and the list box then
        // shows an empty list.
        reportOpts_insertCustomCommands(model, gSettings.config.cReportCustomCommandsP, d.customCmds, &count,
                                        REPORT_CUSTOM_COMMANDS_MAX);
        // toggleCheck takes this as the limit for a valid row, so it must follow each rebuild of
        // the array.
        d.iNumCustomCmds = count;
        mdlDialog_listBoxSetListModelP(listBox, model, REPORTOPTS_CUSTOM_COLUMNS);
        mdlDialog_listBoxSetTopRow(listBox, 0);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
        {
            // Detached before it is destroyed, so that the list box does not refer to a freed
            // model while it closes.
            mdlDialog_listBoxSetListModelP(listBox, nullptr, REPORTOPTS_CUSTOM_COLUMNS);
            mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
        // Acts on the release of a single click. Presses and releases with another click count are
        // ignored, yet still reported as handled.
        if (message->u.button.buttonTrans == BUTTONTRANS_UP && message->u.button.clicked == 1)
            rol::toggleCheck(listBox);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        dialog_displayFocusMLText(message->db, L"This list allows various custom checking commands to be activated "
                                               L"and added as a report column.");
        break;
    case DITEM_MESSAGE_STATECHANGED:
    case DITEM_MESSAGE_INIT:
        mdlDialog_itemsSynch(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void reportOptsHooks_tabs(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    // A reference into the settings, so storing the page in SETSTATE is all it takes to remember
    // it for the next opening.
    Int32& page = gSettings.dialog.report.iLastTabPage;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_INIT:
    {
        /* the host shows the remembered page */
        MSValueDescr value{};
        // The format type tells which member of the value is filled; FMT_LONG goes with lVal here
        // and in GETSTATE.
        value.formatType = FMT_LONG;
        value.value.lVal = page;
        mdlDialog_itemSetValue(nullptr, FMT_LONG, &value, nullptr, message->db, message->itemIndex);
        break;
    }
    case DITEM_MESSAGE_GETSTATE:
        message->u.value.value.formatType = FMT_LONG;
        message->u.value.value.value.lVal = page;
        // Tells the host that the hook itself has supplied the value.
        message->u.value.hookHandled = true;
        break;
    case DITEM_MESSAGE_SETSTATE:
        // The host passes the newly chosen page, which later INIT and GETSTATE messages hand back.
        page = message->u.value.value.value.lVal;
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

/* ---- commands ---- */

namespace reportOptsLocal {

void selectOutputDir(char* folder, size_t bytes, const MSWChar* title)
{
    // Without the dialog no folder is asked for and the setting stays as it is.
    if (MSDialog* db = reportOpts_getDialog())
    {
        // The chooser opens at the folder already stored, read as wide text from the 8-bit field.
        std::wstring start = wideField(folder, bytes);
        MSWChar      chosen[MAXFILELENGTH] = {};
        /* no picker id of its own: the host's folder chooser */
        if (mdlDialog_folderOpenExt(chosen, 0, start.c_str(), title) == ACTIONBUTTON_OK)
        {
            // Limits the path to 255 characters before it is converted into the field. A cancelled
            // choice does not get here, so the old folder remains.
            chosen[255] = 0;
            qxData_wideToCp1252Field(folder, bytes, chosen);
            mdlDialog_itemsSynch(db);
        }
    }
    // Reached after a choice, a cancel and with no dialog alike, so the command always hands over
    // to the default command.
    mdlState_startDefaultCommand();
}

} // namespace reportOptsLocal

// Names the array members directly, so that sizeof in the three commands gives the size of the
// field that selectOutputDir may fill. The text argument of the commands is not used.
#define OPTS_FILE gSettings.dialog.report.file
void reportOpts_selectTextOutputDir(const MSWChar*)
{
    rol::selectOutputDir(OPTS_FILE.cTXTDirA, sizeof OPTS_FILE.cTXTDirA, L"Select Output Text File Directory");
}
void reportOpts_selectCSVOutputDir(const MSWChar*)
{
    rol::selectOutputDir(OPTS_FILE.cCSVDirA, sizeof OPTS_FILE.cCSVDirA, L"Select Output CSV File Directory");
}
void reportOpts_selectXMLOutputDir(const MSWChar*)
{
    rol::selectOutputDir(OPTS_FILE.cXMLDirA, sizeof OPTS_FILE.cXMLDirA, L"Select Output XML File Directory");
}
#undef OPTS_FILE

// Each command passes its own query field to report_defaultSQL, which gets no size along with it.
// These bodies refresh no dialog themselves.
#define OPTS_QUERY gSettings.dialog.report.sqlQuery
void reportOpts_defaultSQLInfo(const MSWChar*) { report_defaultSQL(OPTS_QUERY.cInfoA); }
void reportOpts_defaultSQLDesign(const MSWChar*) { report_defaultSQL(OPTS_QUERY.cDesignA); }
void reportOpts_defaultSQLAllErrors(const MSWChar*) { report_defaultSQL(OPTS_QUERY.cAllErrorsA); }
void reportOpts_defaultSQLErrorSummary(const MSWChar*) { report_defaultSQL(OPTS_QUERY.cErrorSummaryA); }
void reportOpts_defaultSQLFeatureSummary(const MSWChar*) { report_defaultSQL(OPTS_QUERY.cFeatureSummaryA); }
void reportOpts_defaultSQLWatermarks(const MSWChar*) { report_defaultSQL(OPTS_QUERY.cWatermarksA); }
void reportOpts_defaultSQLSearchReplace(const MSWChar*) { report_defaultSQL(OPTS_QUERY.cSearchReplaceA); }
#undef OPTS_QUERY

// Either dialog may be closed, and each is looked up on its own. Only the shown values are
// refreshed: enabled states and configuration overrides are left to reportOpts_updateDialog.
void reportOpts_synchDialogs()
{
    if (MSDialog* db = reportOpts_getDialog())
        mdlDialog_itemsSynch(db);
    if (MSDialog* db = mdlDialog_find(REPORTOPTS_SQLDIALOG_ID, nullptr))
        mdlDialog_itemsSynch(db);
}
