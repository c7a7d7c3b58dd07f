/* The CSV/ASCII export: the export command, the writer over the loaded feature tables, the
   row writer with its cell forms and the GDM cascade numbers. Cells are written in the
   forms the CSV import reads back (fileCSV_importReadAttribute). */
#include "fileCSV.h"
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureSymbText.h"
#include "fileCSVPreview.h"
#include "ftmDialog.h"
#include "fteTagValues.h"
#include "loginDialog.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxMiscRun.h"
#include "qxText.h"
#include "qxTextFile.h"
#include "toolsServices.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// Both the quoting and the plain path of a field cell keep to this length, quotes included, so a
// quoted text without inner quotes carries at most 1021 characters of its own.
#define CSVEXPORT_FIELD_CHARS   1023   /* a field cell */
#define CSVEXPORT_CASCADE_CHARS 255
#define CSVEXPORT_OPEN_CHARS    257    /* the quoted path started afterwards */

/* Which separate range columns the list has, worked out once an export. */
struct CsvExportColumns
{
    // A set flag means the range has a column of its own. csvExportCell then leaves the range out
    // of the attribute's value cell, so that one range is not given twice in a row.
    bool level = false, colour = false, weight = false, style = false, textStyle = false, dimStyle = false,
         font = false;
};

// A null list or a column count of zero or less gives no flags. A type listed twice sets its flag
// once more without effect.
CsvExportColumns csvExportNoteColumns(const int* fieldTypes, int columns)
{
    CsvExportColumns n;
    for (int i = 0; fieldTypes && i < columns; ++i)
        switch (fieldTypes[i])
        {
        case FILECSV_FIELD_LevelRange: n.level = true; break;
        case FILECSV_FIELD_ColourRange: n.colour = true; break;
        case FILECSV_FIELD_WeightRange: n.weight = true; break;
        case FILECSV_FIELD_LineStyleRange: n.style = true; break;
        case FILECSV_FIELD_TextStyleRange: n.textStyle = true; break;
        case FILECSV_FIELD_DimStyleRange: n.dimStyle = true; break;
        case FILECSV_FIELD_FontRange: n.font = true; break;
        default: break;
        }
    return n;
}

/* Everything a row needs that does not change from feature to feature. */
struct CsvExportRun
{
    // Points at the text file of the attempt in progress. fileCSV_exportFileW starts with null
    // here, and csvExportAttempt sets it and clears it again, because the file object lives on
    // that function's stack.
    QXTextFile*                             file;
    // This and the other pointers are borrowed from the caller. The arrays, the options and the
    // colour table must outlive the run, which csvExportRow reads for every feature.
    const char*                             separator;
    char                                    quote;       /* the qualifier's character, else '"' */
    const int*                              fieldTypes;
    const int*                              widths;
    int                                     columns;
    const DICTIONARY_SETTINGS_EXPORTDIALOG* options;
    const RgbColorDef*                      colourTable;
    // Set when the separator is empty and widths were given. The widths array is read under this
    // flag alone, so it may be null for a separated file.
    bool                                    fixedWidth;
    CsvExportColumns                        ranges;
    DgnModelRefP                            model;
    std::string                             comment;      /* the import's comment symbol, read as such */
    std::string                             line, cell;   /* kept from row to row */
    /* Rows kept until the walk ends, when the list has no "Feature Flags" column: a
       feature written with no value cell would read back as a group, so then the column
       is added to tell it. */
    bool                                    collect = false;
    // One such feature is enough: the added column then appears in the header and on every kept
    // row, groups included, since all rows must have the same columns.
    bool                                    nameOnlyFeature = false;
    // rows and rowFlags run in step: entry i of one belongs to entry i of the other. csvExportRow
    // pushes to both and csvExportAttempt clears both.
    std::vector<std::string>                rows;
    std::vector<UInt32>                     rowFlags;
};

// Builds the run shared by a whole export, or by a single row for fileCSV_writeFeatureRow. The
// range columns, the active model and the comment symbol are looked up here once rather than for
// each feature. Collecting starts switched off; csvExportAttempt turns it on when the column list
// calls for it.
CsvExportRun csvExportMakeRun(QXTextFile* file, const char* separator, const char* qualifier, const int* fieldTypes,
                              const int* widths, int columns, const DICTIONARY_SETTINGS_EXPORTDIALOG* options,
                              const RgbColorDef* colourTable)
{
    // The values are matched to the members by position, so a member added to or moved within
    // CsvExportRun needs the same change in this list. A negative column count becomes 0, which
    // makes every column loop end at once.
    CsvExportRun run{file,
                     separator,
                     qualifier[0] ? qualifier[0] : '"',
                     fieldTypes,
                     widths,
                     std::max(columns, 0),
                     options,
                     colourTable,
                     !separator[0] && widths,
                     csvExportNoteColumns(fieldTypes, columns),
                     mdlModelRef_getActive(),
                     {},
                     {},
                     {},
                     false,
                     false,
                     {},
                     {}};
    /* the comment symbol the import is set to; "#" is its default */
    char comment[FILECSV_SETTING_MAX] = "";
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
    // The setting is a fixed-size field: strnlen stops at its end even when the text fills it and
    // leaves no room for a terminator.
    std::string setting(s.cCommentSymbolsA, strnlen(s.cCommentSymbolsA, sizeof s.cCommentSymbolsA));
    fileCSV_getCommentSymbols(comment, setting.c_str());
    run.comment = comment;
    return run;
}

/* ---- cell forms ---- */

/* "%lf" in the C form whatever the process locale */
std::string csvExportNumber(double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters.
    char text[512];   /* room for the largest double in fixed form */
    // to_chars ignores the locale, so 2.5 gives "2.500000" even where the decimal sign is a comma,
    // which could otherwise be taken for the separator. It writes no terminator, hence the string
    // is built from the start and end pointers.
    const auto done = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return done.ec == std::errc() ? std::string(text, done.ptr) : std::string("0.000000");
}

/* text enclosed in quote, every quote inside doubled; at most limit characters of output,
   never cut inside a doubled quote */
void csvExportQuoted(std::string& out, const char* text, char quote, size_t limit)
{
    out.assign(1, quote);
    for (const char* p = text; *p; ++p)
    {
        const size_t need = *p == quote ? 2 : 1;
        // The 1 keeps room for the closing quote, so a cut cell is still closed and cannot run
        // into the next one. A text of quotes alone stops at 510 of them under a limit of 1023: 1
        // + 2 * 510 + 1 = 1022 characters.
        if (out.size() + need + 1 > limit)
            break;
        out += *p;
        if (*p == quote)
            out += quote;
    }
    out += quote;
}

/* Whether the import would not read the text back as it stands: it holds the quote, the
   separator, a line break or a comment symbol, has blanks at either end (trimmed from an
   unquoted cell), holds an apostrophe (which quotes within an unquoted cell) or begins
   with the bytes of a byte-order mark. */
bool csvExportNeedsQuotes(const char* text, const CsvExportRun& run)
{
    const size_t n = std::strlen(text);
    // An empty cell stays bare, and the test of the last character below needs at least one
    // character.
    if (!n)
        return false;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto* u = reinterpret_cast<const unsigned char*>(text);
    // In Windows-1252 these bytes are ordinary letters and signs, so a name may begin with them.
    // As the first cell of a file they would be taken for its byte-order mark; enclosed, the file
    // begins with the quote instead.
    const bool mark = (n >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) ||
                      (n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF);
    // Both guards matter: strchr for a zero character finds the terminator and strstr for an empty
    // text matches at once, so without them every cell of a fixed-width file, or every cell when
    // no comment symbol is set, would be quoted.
    return mark || std::strchr(text, run.quote) || (run.separator[0] && std::strchr(text, run.separator[0])) ||
           std::strpbrk(text, "\r\n#") || (!run.comment.empty() && std::strstr(text, run.comment.c_str())) ||
           blank(text[0]) || blank(text[n - 1]) || std::strchr(text, '\'');
}

/* a field cell: enclosed only when the import needs it to read the text back */
void csvExportField(std::string& out, const char* text, const CsvExportRun& run)
{
    if (csvExportNeedsQuotes(text, run))
        csvExportQuoted(out, text, run.quote, CSVEXPORT_FIELD_CHARS);
    else
        out.assign(text, strnlen(text, CSVEXPORT_FIELD_CHARS));
}

/* "value [range]" or the value, as a field cell; a value of digits alone is quoted too
   when asked (a level name, which unquoted would read as a level code) */
void csvExportValueRange(std::string& out, const char* value, const char* range, bool useRange,
                         const CsvExportRun& run, bool quoteDigits = false)
{
    std::string text = value;
    if (useRange && range && *range)
        text.append(" [").append(range).append("]");
    // Taken after the range is appended: level name 12 alone is digits and becomes "12" in quotes,
    // while 12 [10-20] holds other characters and goes through the ordinary field form.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (quoteDigits && digits)
        csvExportQuoted(out, text.c_str(), run.quote, CSVEXPORT_FIELD_CHARS);
    else
        csvExportField(out, text.c_str(), run);
}

/* a symbology text of the feature model as 8-bit text */
std::string csvExportNarrow(const wchar_t* text)
{
    char field[512];
    qxData_wideToCp1252Field(field, sizeof field, text);
    return field;
}

// Counterpart of csvExportNarrow, used for names handed to the wide MicroStation calls, for the
// 8-bit export path and for the round-trip test of the target path.
std::wstring csvExportWide(const char* text)
{
    wchar_t wide[1024];
    qxData_wideFromCp1252Field(wide, 1024, text, std::strlen(text));
    return wide;
}

/* ---- the row ---- */

/* The level values stand in for ByLevel: the id of the feature's level in the active
   model, when asked and found. */
struct CsvExportLevel
{
    // Lets csvExportRGB tell "not looked up" from "looked up and missing": it makes its own lookup
    // in the first case and leaves the cell empty in the second.
    bool     looked = false;   /* the lookup ran (found or not) */
    bool     byLevelValues = false;
    // Meaningful only with byLevelValues set; otherwise it stays 0.
    unsigned id = 0;
};

// Called once a row, before the cells, so that the colour, weight, line style and RGB cells share
// one lookup. It is skipped when the option is off, the feature sets no level or no model is
// active.
CsvExportLevel csvExportFindLevel(const QXLIB_SYMBOLOGYDIALOG& d, const CsvExportRun& run)
{
    CsvExportLevel level;
    if (!run.options->iByLevelValues || !d.checks.iLevel || !run.model)
        return level;
    level.looked = true;
    LevelId id = 0;
    if (mdlLevel_getIdFromName(&id, run.model, 0, csvExportWide(d.required.cLevelNameA).c_str()) == SUCCESS)
    {
        level.byLevelValues = true;
        level.id = unsigned(id);
    }
    return level;
}

/* six upper-case hex digits of the colour, empty when there is none to give */
void csvExportRGB(std::string& out, const QXLIB_SYMBOLOGYDIALOG& d, const CsvExportRun& run,
                  const CsvExportLevel& level)
{
    out.clear();
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    if (!d.checks.iColour || !run.colourTable || r.iColour == COLOR_BYCELL)
        return;
    RgbColorDef rgb{};
    // ByLevel is a code, not a colour number, so it has to be sorted out before the number is
    // compared with 255 or used to find a table entry.
    if (r.iColour == COLOR_BYLEVEL)
    {
        UInt32 colour = 0;
        LevelId id = level.id;
        bool found = level.byLevelValues;
        // RGB has no entry for ByLevel, so the level's colour is needed here even when the option
        // for level values is off. Only then does this second lookup run.
        if (!level.looked)
            found = run.model &&
                    mdlLevel_getIdFromName(&id, run.model, 0, csvExportWide(r.cLevelNameA).c_str()) == SUCCESS;
        if (!found)
            return;
        // The null pointers leave out the symbology values not needed here. A level whose
        // symbology cannot be read leaves the cell empty rather than giving a wrong colour.
        if (mdlLevel_getSymbology(&colour, nullptr, nullptr, run.model, id) != SUCCESS)
            return;
        // A colour number is not itself the index into the table: mainSettings_colourTablePosition
        // turns it into the entry's position, here and for the feature's own colour below.
        rgb = run.colourTable[mainSettings_colourTablePosition(colour)];
    }
    else if (r.iColour > 255)
        rgb = RgbColorDef{r.rgbColour[0], r.rgbColour[1], r.rgbColour[2]};
    else
        rgb = run.colourTable[mainSettings_colourTablePosition(r.iColour)];
    char text[8];
    // Two digits a component with leading zeros: red 255, green 128, blue 0 gives FF8000. The
    // buffer holds those six and the terminator.
    std::snprintf(text, sizeof text, "%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
    out = text;
}

/* the key-in whole on one line: line breaks removed */
void csvExportKeyin(std::string& out, const char* keyin, char quote)
{
    std::string flat;
    for (const char* p = keyin; *p; ++p)
        if (*p != '\r' && *p != '\n')
            flat += *p;
    // The limit is the worst case, every character a quote to be doubled plus the two enclosing
    // ones, so a key-in is not cut at the length of the other cells.
    csvExportQuoted(out, flat.c_str(), quote, 2 * flat.size() + 2);
}

// With both sizes set the cell reads "2.500000 x 3.000000", each with its range in brackets when
// ranges are on. One size alone is marked by its letter, "w = 2.500000" or "h = 3.000000", and
// carries no range. With neither the cell stays empty.
void csvExportTextScale(std::string& out, const QXLIB_SYMBOLOGYDIALOG& d, const CsvExportRun& run)
{
    const QXLIB_SYMBOLOGYCHECKS& k = d.checks;
    const bool ranges = run.options->iRanges;
    out.clear();
    if (k.iTextWidth && k.iTextHeight)
    {
        std::string width, height;
        csvExportValueRange(width, csvExportNumber(d.required.dTextWidth).c_str(), d.cTextWidthRangeA,
                            ranges && k.iTextWidthRange, run);
        csvExportValueRange(height, csvExportNumber(d.required.dTextHeight).c_str(), d.cTextHeightRangeA,
                            ranges && k.iTextHeightRange, run);
        csvExportField(out, (width + " x " + height).c_str(), run);
    }
    else if (k.iTextWidth)
        out = "w = " + csvExportNumber(d.required.dTextWidth);
    else if (k.iTextHeight)
        out = "h = " + csvExportNumber(d.required.dTextHeight);
}

void csvExportCellScale(std::string& out, const QXLIB_SYMBOLOGYDIALOG& d, const CsvExportRun& run)
{
    const QXLIB_SYMBOLOGYCHECKS& k = d.checks;
    // The checks, values and ranges are kept in x, y, z order in all the arrays here, so one index
    // serves them all.
    const bool   on[3] = {k.iCellXScale != 0, k.iCellYScale != 0, k.iCellZScale != 0};
    const double value[3] = {d.required.scale.x, d.required.scale.y, d.required.scale.z};
    out.clear();
    // The " x " form names no axis, so it can be used only when all three are there: 1.000000 x
    // 1.000000 x 2.000000.
    if (on[0] && on[1] && on[2])
    {
        const char* range[3] = {d.cCellXScaleRangeA, d.cCellYScaleRangeA, d.cCellZScaleRangeA};
        const bool  rangeOn[3] = {k.iCellXScaleRange != 0, k.iCellYScaleRange != 0, k.iCellZScaleRange != 0};
        std::string all, part;
        for (int i = 0; i < 3; ++i)
        {
            csvExportValueRange(part, csvExportNumber(value[i]).c_str(), range[i],
                                run.options->iRanges && rangeOn[i], run);
            all += (i ? " x " : "") + part;
        }
        csvExportField(out, all.c_str(), run);
        return;
    }
    // With an axis missing each value needs its name: x and z alone give "X=1.500000 Z=2.000000 ".
    // Ranges are not written in this form, and the blank at the end is one that the import trims.
    static const char* const axis[3] = {"X=", "Y=", "Z="};
    for (int i = 0; i < 3; ++i)
        if (on[i])
            out.append(axis[i]).append(csvExportNumber(value[i])).append(" ");
}

// An element feature gives its type number and the list of matching types in brackets, a separator
// gives "-", and a command feature leaves the cell empty, as a group does.
void csvExportElementType(std::string& out, const Feature& feature, const CsvExportRun& run)
{
    const QXLIB_SYMBOLOGYDIALOG& d = feature.dialog;
    out.clear();
    if (feature_isGroup(&feature))
        return;   /* a group has no element type, as it has no feature type */
    if (d.iType == QXFEATURE_TYPE_Separator)
        out = "-";
    else if (d.iType != QXFEATURE_TYPE_Command)
    {
        wchar_t list[512] = L"";
        comSymb_buildMatchTypesString(list, &d);
        // The list is text of its own and may hold the separator, so the cell goes through the
        // quoting test as a whole.
        csvExportField(out, (std::to_string(d.required.iElementType) + " [" + csvExportNarrow(list) + "]").c_str(),
                       run);
    }
}

/* the range column of an attribute: its check, iRanges and its range switch */
void csvExportRangeColumn(std::string& out, bool check, bool rangeOn, const char* range, const CsvExportRun& run)
{
    out.clear();
    if (check && run.options->iRanges && rangeOn)
        csvExportField(out, range, run);
}

/* One column's cell of the feature into run.cell. */
void csvExportCell(int type, const Feature& feature, CsvExportRun& run, const CsvExportLevel& level)
{
    const QXLIB_SYMBOLOGYDIALOG&  d = feature.dialog;
    const QXLIB_SYMBOLOGYCHECKS&  k = d.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    const DICTIONARY_SETTINGS_EXPORTDIALOG& o = *run.options;
    std::string& out = run.cell;
    wchar_t      text[256] = L"";
    out.clear();
    switch (type)
    {
    // Names and descriptions are enclosed without asking whether they need it. With iFullNames the
    // cell holds the path through the groups, starting with the table's name when iTableName is
    // set.
    case FILECSV_FIELD_FeatureName:
        if (o.iFullNames)
        {
            char name[CSVEXPORT_FIELD_CHARS + 1] = "";
            feature_buildFullPathNameAN(name, &feature, o.iTableName, false, int(sizeof name));
            csvExportQuoted(out, name, run.quote, CSVEXPORT_FIELD_CHARS);
        }
        else
            csvExportQuoted(out, d.cNameA, run.quote, CSVEXPORT_FIELD_CHARS);
        break;
    case FILECSV_FIELD_Description: csvExportQuoted(out, d.cDescrA, run.quote, CSVEXPORT_FIELD_CHARS); break;
    // The last argument asks for quotes around a name of digits alone; the other value cells do
    // without it, since only a level name could be taken for a level code.
    case FILECSV_FIELD_Level:
        if (k.iLevel)
            csvExportValueRange(out, r.cLevelNameA, d.cLevelRangeA, o.iRanges && !run.ranges.level && k.iLevelRange,
                                run, true);
        break;
    case FILECSV_FIELD_Colour:
        if (k.iColour)
        {
            // When the feature's level was found, its id goes along so that ByLevel can be given
            // as the level's own colour. Weight and line style below work the same way.
            qxSymb_getColourAsStringExt(text, r.iColour, r.rgbColour, level.byLevelValues, run.model, level.id);
            csvExportValueRange(out, csvExportNarrow(text).c_str(), d.cColourRangeA,
                                o.iRanges && !run.ranges.colour && k.iColourRange, run);
        }
        break;
    case FILECSV_FIELD_Weight:
        if (k.iWeight)
        {
            qxSymb_getWeightAsStringExt(text, r.iWeight, level.byLevelValues, run.model, level.id);
            csvExportValueRange(out, csvExportNarrow(text).c_str(), d.cWeightRangeA,
                                o.iRanges && !run.ranges.weight && k.iWeightRange, run);
        }
        break;
    case FILECSV_FIELD_LineStyle:
        if (k.iStyle)
        {
            qxSymb_getStyleAsStringExt(text, csvExportWide(r.cLineStyleA).c_str(), level.byLevelValues, run.model,
                                       level.id);
            csvExportValueRange(out, csvExportNarrow(text).c_str(), d.cStyleRangeA,
                                o.iRanges && !run.ranges.style && k.iStyleRange, run);
        }
        break;
    case FILECSV_FIELD_TextStyle:
        if (k.iTextStyle)
            csvExportValueRange(out, r.cTextStyleA, d.cTextStyleRangeA, !run.ranges.textStyle && k.iTextStyleRange,
                                run);
        break;
    case FILECSV_FIELD_TextScale: csvExportTextScale(out, d, run); break;
    case FILECSV_FIELD_TextWidth:
        if (k.iTextWidth)
            csvExportValueRange(out, csvExportNumber(r.dTextWidth).c_str(), d.cTextWidthRangeA,
                                o.iRanges && k.iTextWidthRange, run);
        break;
    case FILECSV_FIELD_TextHeight:
        if (k.iTextHeight)
            csvExportValueRange(out, csvExportNumber(r.dTextHeight).c_str(), d.cTextHeightRangeA,
                                o.iRanges && k.iTextHeightRange, run);
        break;
    case FILECSV_FIELD_TextFont:
        if (k.iTextFont)
            csvExportValueRange(out, r.cFontNameA, d.cFontRangeA, o.iRanges && !run.ranges.font && k.iFontRange,
                                run);
        break;
    case FILECSV_FIELD_TextJustification:
        if (k.iTextJust)
        {
            TChar name[8] = TEXT("");
            // The cell stays empty when the justification has no name. The name is copied
            // character by character because TChar may be wide while the cell is 8-bit.
            if (qxText_setStringByJust(name, r.iTextJustification) == QX_SUCCESS)
                for (const TChar* p = name; *p; ++p)
                    out += char(*p);
        }
        break;
    case FILECSV_FIELD_LineSpacing:
        if (k.iLineSpacing)
            out = csvExportNumber(r.dLineSpacing);
        break;
    case FILECSV_FIELD_CellName:
        // One column serves two attributes, and the placed cell's name comes before the pattern
        // cell's when both are set.
        if (k.iCellName)
            csvExportQuoted(out, r.cCellNameA, run.quote, CSVEXPORT_FIELD_CHARS);
        else if (k.biPatternCell)
            csvExportQuoted(out, r.cPatternCellA, run.quote, CSVEXPORT_FIELD_CHARS);
        break;
    case FILECSV_FIELD_CellScale: csvExportCellScale(out, d, run); break;
    case FILECSV_FIELD_CellLibrary:
        if (k.iCellLibrary)
            csvExportQuoted(out, r.cCellLibraryA, run.quote, CSVEXPORT_FIELD_CHARS);
        break;
    case FILECSV_FIELD_FeatureType:
        /* a cell feature's number, 0, would read back as a Command */
        if (!feature_isGroup(&feature))
            out = d.iType == QXFEATURE_TYPE_Cell ? std::string("Cell") : std::to_string(d.iType);
        break;
    case FILECSV_FIELD_GraphicGroup:
        if (k.iGraphicGroup)
            out = std::to_string(r.iGraphicGroup);
        break;
    case FILECSV_FIELD_DimensionStyle:
        if (k.iDimStyle)
            csvExportValueRange(out, r.cDimStyleA, d.cDimStyleRangeA, !run.ranges.dimStyle && k.iDimStyleRange, run);
        break;
    case FILECSV_FIELD_FillColour:
        if (k.iFillColour)
        {
            // Unlike the element colour, the fill colour is written without level values and
            // without RGB components, whatever the options say.
            qxSymb_getColourAsStringExt(text, unsigned(r.iFillColour), nullptr, false, run.model, 0);
            csvExportField(out, csvExportNarrow(text).c_str(), run);
        }
        break;
    case FILECSV_FIELD_ElementType: csvExportElementType(out, feature, run); break;
    case FILECSV_FIELD_FeatureFlags: out = std::to_string(feature.iFlags); break;
    case FILECSV_FIELD_FeatureID: out = std::to_string(feature.iId); break;
    case FILECSV_FIELD_ParentID: out = std::to_string(feature.pParent ? feature.pParent->iId : 0); break;
    // The feature's own id comes first, then its parent's: feature 12 in group 3 gives 12-3. A
    // feature without a parent gives 0 for it, as in the Parent ID column.
    case FILECSV_FIELD_ListHierarchy:
        out = std::to_string(feature.iId) + "-" + std::to_string(feature.pParent ? feature.pParent->iId : 0);
        break;
    case FILECSV_FIELD_Keyin: csvExportKeyin(out, d.cKeyinA, run.quote); break;
    case FILECSV_FIELD_TagSets:
        if (k.biTagSets)
            csvExportField(out, r.cTagSetsA, run);
        break;
    case FILECSV_FIELD_TagDefinitions:
        if (k.biTags)
            csvExportField(out, r.cTagNamesA, run);
        break;
    case FILECSV_FIELD_TagValues:
        if (k.biTagValues)
            csvExportField(out, r.cTagValuesA, run);
        break;
    case FILECSV_FIELD_TagFeature:
        if (k.biTagSymbology)
            csvExportField(out, r.cTagSymbologyA, run);
        break;
    case FILECSV_FIELD_TagCount:
        // The operator and the count are joined into one text, and a pair that cannot be formatted
        // leaves the cell empty.
        if (k.biTagCount && fteDialog_formatCompareValue(text, int(r.iTagSetCountOperator), r.dTagSetCount) ==
                                QX_SUCCESS)
            csvExportField(out, csvExportNarrow(text).c_str(), run);
        break;
    case FILECSV_FIELD_ColourRGB: csvExportRGB(out, d, run, level); break;
    case FILECSV_FIELD_GDMCascade:
    {
        char cascade[FILECSV_CASCADE_MAX];
        fileCSV_buildCascadeNumber(cascade, &feature);
        out = cascade;
        break;
    }
    case FILECSV_FIELD_LevelRange: csvExportRangeColumn(out, k.iLevel, k.iLevelRange, d.cLevelRangeA, run); break;
    case FILECSV_FIELD_ColourRange:
        csvExportRangeColumn(out, k.iColour, k.iColourRange, d.cColourRangeA, run);
        break;
    case FILECSV_FIELD_WeightRange:
        csvExportRangeColumn(out, k.iWeight, k.iWeightRange, d.cWeightRangeA, run);
        break;
    case FILECSV_FIELD_LineStyleRange:
        csvExportRangeColumn(out, k.iStyle, k.iStyleRange, d.cStyleRangeA, run);
        break;
    case FILECSV_FIELD_TextStyleRange:
        csvExportRangeColumn(out, k.iTextStyle, k.iTextStyleRange, d.cTextStyleRangeA, run);
        break;
    case FILECSV_FIELD_DimStyleRange:
        csvExportRangeColumn(out, k.iDimStyle, k.iDimStyleRange, d.cDimStyleRangeA, run);
        break;
    case FILECSV_FIELD_FontRange:
        csvExportRangeColumn(out, k.iTextFont, k.iFontRange, d.cFontRangeA, run);
        break;
    case FILECSV_FIELD_LineStyleScale:
        if (k.iLineStyleScale)
            out = csvExportNumber(r.dLineStyleScale);
        break;
    default: break;
    }
}

/* A fixed-width cell fills its column's width - 1 characters, which is what the import
   reads of it: padded with blanks, or cut. */
void csvExportFixedCell(std::string& line, const std::string& cell, int width)
{
    // For a width of 10 the cell has room for 9 characters: "Road" gets five blanks, and a text of
    // twelve loses its last three. A width of 1 or less adds nothing to the line.
    const size_t room = size_t(std::max(width - 1, 0));
    line.append(cell, 0, std::min(cell.size(), room));
    if (cell.size() < room)
        line.append(room - cell.size(), ' ');
}

// False for a file without a stream and for a short write, such as on a full disk. Data still in
// the stream's buffer can fail later, which csvExportAttempt catches with its flush.
bool csvExportWrite(CsvExportRun& run, const std::string& text)
{
    /* the cells' own Windows-1252 bytes */
    return run.file->stream && std::fwrite(text.data(), 1, text.size(), run.file->stream) == text.size();
}

// Adds the line break to run.line itself, so the line has to be rebuilt before the next call.
bool csvExportPutLine(CsvExportRun& run)
{
    run.line += '\n';
    return csvExportWrite(run, run.line);
}

/* whether the cell of the type counts as a value when the import reads it back */
bool csvExportCountsAsValue(int type)
{
    switch (type)
    {
    case FILECSV_FIELD_Ignore:
    case FILECSV_FIELD_FeatureName:
    case FILECSV_FIELD_Description:
    case FILECSV_FIELD_FeatureType:
    case FILECSV_FIELD_ElementType:
    case FILECSV_FIELD_FeatureFlags:
    case FILECSV_FIELD_FeatureID:
    case FILECSV_FIELD_ParentID:
    case FILECSV_FIELD_ListHierarchy: return false;
    default: return type > 1 && type <= FILECSV_FIELD_Last;
    }
}

// The tests are independent: a feature carrying both hidden flags needs both switches on to be
// written.
bool csvExportSkipped(const Feature& feature, const DICTIONARY_SETTINGS_EXPORTDIALOG& o)
{
    return (feature_isGroup(&feature) && !o.iGroups) ||
           ((feature.iFlags & QXFEATURE_FLAG_HiddenInDraft) && !o.iHiddenInDraft) ||
           ((feature.iFlags & QXFEATURE_FLAG_HiddenInDraftAndConform) && !o.iHiddenInAll);
}

// Builds the row cell by cell in run.line, then either writes it or keeps it for
// csvExportPutCollected. It is reached through the walk's callback and through
// fileCSV_writeFeatureRow.
int csvExportRow(const Feature& feature, CsvExportRun& run)
{
    // A skipped feature counts as success, because an error here would stop the walk and give up
    // the whole export.
    if (csvExportSkipped(feature, *run.options))
        return QX_SUCCESS;
    const CsvExportLevel level = csvExportFindLevel(feature.dialog, run);
    run.line.clear();
    bool value = false;
    for (int i = 0; i < run.columns; ++i)
    {
        csvExportCell(run.fieldTypes[i], feature, run, level);
        // Tested on the cell before it is padded: in a fixed-width line even an empty cell turns
        // into blanks.
        value = value || (!run.cell.empty() && csvExportCountsAsValue(run.fieldTypes[i]));
        if (run.fixedWidth)
            csvExportFixedCell(run.line, run.cell, run.widths[i]);
        else
        {
            // The separator goes between cells here, whereas the header has one after each name.
            if (i > 0)
                run.line += run.separator;
            run.line += run.cell;
        }
    }
    if (!run.collect)
        return csvExportPutLine(run) ? QX_SUCCESS : QX_ERROR;
    // Groups do not count, since a row without values that comes back as a group is right for
    // them.
    run.nameOnlyFeature = run.nameOnlyFeature || (!value && !feature_isGroup(&feature));
    run.rows.push_back(run.line);
    run.rowFlags.push_back(feature.iFlags);
    return QX_SUCCESS;
}

/* the header line into run.line, without its line break */
void csvExportHeader(CsvExportRun& run)
{
    char name[FILECSV_FIELD_NAME_MAX];
    run.line.clear();
    for (int i = 0; i < run.columns; ++i)
    {
        if (fileCSV_getFieldName(name, run.fieldTypes[i]) != QX_SUCCESS)
            continue;
        if (run.fixedWidth)
            csvExportFixedCell(run.line, name, run.widths[i]);
        else
            run.line.append(name).append(run.separator);
    }
}

/* The header and the rows kept by the walk, with a "Feature Flags" column after the
   others when a feature was written with no value cell. */
bool csvExportPutCollected(CsvExportRun& run, const std::string* header)
{
    const bool flags = run.nameOnlyFeature;
    std::string text;
    if (header)
    {
        text = *header;
        if (flags)
        {
            char name[FILECSV_FIELD_NAME_MAX];
            fileCSV_getFieldName(name, FILECSV_FIELD_FeatureFlags);
            // The header line already ends in a separator, so the name can follow directly: "A,B,"
            // becomes "A,B,Feature Flags,".
            text.append(name).append(run.separator);
        }
        text += '\n';
    }
    for (size_t i = 0; i < run.rows.size(); ++i)
    {
        text += run.rows[i];
        // A row ends without a separator, so one goes before the number: a row x,y with flags 4
        // becomes x,y,4. With no columns at all the number stands alone.
        if (flags)
            text.append(run.columns > 0 ? run.separator : "").append(std::to_string(run.rowFlags[i]));
        text += '\n';
    }
    return csvExportWrite(run, text);
}

/* ---- the file ---- */

enum class CsvExportOutcome { Written, NotOpened, RowFailed };

/* The walk over the tables the options ask for; false when a row failed. */
bool csvExportWalk(Feature* root, bool allTables, CsvExportRun& run)
{
    // With table names the walk starts at the table itself, so the table gets a row too when
    // groups are written. Without them it starts at each table's first child.
    if (run.options->iTableName)
    {
        /* the walk goes on to the following tables: cut off for the one table */
        Feature* next = root->pNext;
        if (!allTables)
            root->pNext = nullptr;
        // The run's address travels as a variable argument, which the callback takes out as
        // CsvExportRun*, so the two types must agree exactly. The result is the feature at which
        // the walk stopped, null when it reached the end.
        const Feature* stopped = featureTable_modifyFeatureListV(fileCSV_exportFeatureCallback, root, &run);
        // The link is put back before the result is looked at, so the following tables stay in the
        // list after a failed row too.
        root->pNext = next;
        return !stopped;
    }
    for (Feature* table = root; table; table = allTables ? table->pNext : nullptr)
        if (table->pFirstChild && featureTable_modifyFeatureListV(fileCSV_exportFeatureCallback, table->pFirstChild,
                                                                  &run))
            return false;
    return true;
}

void csvExportRemove(const TChar* path)
{
    qxFile_remove(path, QXFILE_FIND_FILES, false, nullptr, nullptr);
}

/* One attempt: a new file beside the target, written whole, then renamed over it, so
   that a failed export leaves the old file as it was. */
CsvExportOutcome csvExportAttempt(const TChar* target, Feature* root, bool allTables, bool header,
                                  CsvExportRun& run)
{
    TChar written[MAXFILELENGTH] = TEXT("");
    if (qxFile_getTemporaryBeside(written, target) != QX_SUCCESS)
        return CsvExportOutcome::NotOpened;
    QXTextFile file{};
    if (qxTextFile_open(&file, written, QXTEXTFILE_WRITE) != QX_SUCCESS || !file.stream)
    {
        // A failed open may leave a stream or a file handle behind. It is closed first, as a file
        // still held open could not be removed.
        if (file.stream || file.hostFile.IsValid())
            qxTextFile_close(&file);
        csvExportRemove(written);
        return CsvExportOutcome::NotOpened;
    }
    run.file = &file;
    bool hasFlags = false;
    for (int i = 0; i < run.columns; ++i)
        hasFlags = hasFlags || run.fieldTypes[i] == FILECSV_FIELD_FeatureFlags;
    // Keeping the rows is needed only when a flags column might have to be added. A fixed-width
    // file cannot take one, having no width for it, and a list that already has the column tells
    // groups and features apart.
    run.collect = !hasFlags && !run.fixedWidth;
    // The same run serves every retry, so what an earlier attempt left must be cleared, or its
    // rows would be written twice.
    run.nameOnlyFeature = false;
    run.rows.clear();
    run.rowFlags.clear();
    std::string headerLine;
    if (header)
    {
        csvExportHeader(run);
        headerLine = run.line;
    }
    bool whole = false;
    if (run.collect)
        whole = csvExportWalk(root, allTables, run) && csvExportPutCollected(run, header ? &headerLine : nullptr);
    else
    {
        // Also empties the line when no header was asked for.
        run.line = headerLine;
        whole = (!header || csvExportPutLine(run)) && csvExportWalk(root, allTables, run);
    }
    run.rows.clear();
    run.rowFlags.clear();
    // Buffered data may fail to reach the disk only now, and the close below gives no result that
    // is looked at. The flush stands first in the condition so that it runs even after a failed
    // walk.
    whole = std::fflush(file.stream) == 0 && whole;
    qxTextFile_close(&file);
    run.file = nullptr;
    // The target has not been touched up to here, so removing the new file is all the cleaning up
    // there is.
    if (!whole)
    {
        csvExportRemove(written);
        return CsvExportOutcome::RowFailed;
    }
    /* an old file's permissions stay (a shared export stays shared) */
    WChar targetW[MAXFILELENGTH], writtenW[MAXFILELENGTH];
    qxTChar_towcs(targetW, target, MAXFILELENGTH - 1);
    qxTChar_towcs(writtenW, written, MAXFILELENGTH - 1);
    // Zero means the file was replaced. The new file must be closed by now, since an open one
    // could not be renamed on Windows.
    if (qxFile_replaceWithTemporaryW(targetW, writtenW, false) != 0)
    {
        /* the target is held or cannot be replaced */
        csvExportRemove(written);
        return CsvExportOutcome::NotOpened;
    }
    return CsvExportOutcome::Written;
}

// Runs after the export has succeeded. A program that does not start is logged when it gives a
// message, and the export still counts as done.
void csvExportOpenAfterwards(const TChar* path)
{
    TChar quoted[CSVEXPORT_OPEN_CHARS + 1];
    // The quotes hold a path with blanks together as one argument.
    std::basic_string<TChar> text = TEXT("\"");
    text += path;
    text += TEXT("\"");
    const size_t n = std::min(text.size(), size_t(CSVEXPORT_OPEN_CHARS));
    std::char_traits<TChar>::copy(quoted, text.c_str(), n);
    quoted[n] = 0;
    TChar message[1024] = TEXT("");
    if (qxMisc_runProgram(quoted, false, message) != QX_SUCCESS && message[0])
        errorMsg_logInfoSmall(message);
}

} // namespace

// Zero lets the walk go on, so a null feature or run is passed over rather than treated as a
// failure.
int fileCSV_exportFeatureCallback(QXLIB_SYMBOLOGYFEATURE* feature, va_list args)
{
    auto* run = va_arg(args, CsvExportRun*);
    return feature && run && csvExportRow(*feature, *run) != QX_SUCCESS ? 1 : 0;
}

int fileCSV_writeFeatureRow(const QXLIB_SYMBOLOGYFEATURE* feature, QXTextFile* file, const char* separator,
                            const char* qualifier, const int* fieldTypes, const int* widths, int columns,
                            const DICTIONARY_SETTINGS_EXPORTDIALOG* options, const RgbColorDef* colourTable)
{
    if (!feature || !file || !separator || !qualifier || (!fieldTypes && columns > 0) || !options)
        return QX_ERROR;
    // Each call builds a run of its own and looks the settings and the model up again; the export
    // proper keeps one run for all its rows. Collecting is off in this run, so the row goes
    // straight to the file and no flags column is added.
    CsvExportRun run = csvExportMakeRun(file, separator, qualifier, fieldTypes, widths, columns, options, colourTable);
    return csvExportRow(*feature, run);
}

int fileCSV_buildCascadeNumber(char* out, const QXLIB_SYMBOLOGYFEATURE* feature)
{
    if (!out)
        return QX_ERROR;
    // Emptied before the feature is checked, so a caller that ignores the status still has a
    // terminated text.
    out[0] = 0;
    if (!feature)
        return QX_ERROR;
    /* the path from the table root down, each group's id followed by "." */
    const QXLIB_SYMBOLOGYFEATURE* chain[256];
    int depth = 0;
    // The parents are found from the feature upwards, the reverse of the order wanted. For feature
    // 7 in group 3 of table 0 the chain is 7, 3, 0, and the loop below reads it backwards into
    // "0.", "3." and "7".
    for (const QXLIB_SYMBOLOGYFEATURE* node = feature; node && depth < 256; node = node->pParent)
        chain[depth++] = node;
    std::string text;
    for (int i = depth - 1; i >= 0; --i)
    {
        text += std::to_string(chain[i]->iId);
        if (feature_isGroup(chain[i]))
            text += '.';
    }
    // At most 255 characters are copied and the terminator follows, so out has to hold 256 bytes.
    const size_t n = std::min(text.size(), size_t(CSVEXPORT_CASCADE_CHARS));
    std::memcpy(out, text.c_str(), n);
    out[n] = 0;
    return QX_SUCCESS;
}

// Widens the path and hands everything on; the other arguments are checked there.
int fileCSV_exportFile(const char* path, QXLIB_SYMBOLOGYFEATURE* root, bool allTables, const char* separator,
                       const char* qualifier, const int* fieldTypes, const int* widths, int columns, bool header,
                       const DICTIONARY_SETTINGS_EXPORTDIALOG* options)
{
    if (!path)
        return QX_ERROR;
    return fileCSV_exportFileW(csvExportWide(path).c_str(), root, allTables, separator, qualifier, fieldTypes, widths,
                               columns, header, options);
}

int fileCSV_exportFileW(const wchar_t* path, QXLIB_SYMBOLOGYFEATURE* root, bool allTables, const char* separator,
                        const char* qualifier, const int* fieldTypes, const int* widths, int columns, bool header,
                        const DICTIONARY_SETTINGS_EXPORTDIALOG* options)
{
    // Widths may be null, and so may the field types when there are no columns. An empty separator
    // is accepted, as it is what asks for fixed width.
    if (!path || !path[0] || !root || !separator || !qualifier || (!fieldTypes && columns > 0) || !options)
        return QX_ERROR;
    /* a path that does not fit is refused, never cut onto another file's */
    if (std::wcslen(path) >= MAXFILELENGTH)
        return QX_ERROR;
    TChar target[MAXFILELENGTH];
#if QX_WIDE_TEXT
    std::wcscpy(target, path);
#else
    /* 8-bit paths are Windows-1252: a folder named outside it cannot be reached from here */
    qxData_wideToCp1252Field(target, MAXFILELENGTH, path);
    // Converting back shows whether any character was lost: a changed name would lead to another
    // file or to none. The message shows the path as it was given.
    if (csvExportWide(target) != path)
    {
        errorMsg_logMessageV(-97, 4, true,
                             TEXT("ERROR: Couldn't write the file:\n '%") QX_PRI_W
                                 TEXT("'\n\nIts path holds characters this version cannot use in a file name."),
                             path);
        return QX_ERROR;
    }
#endif
    /* the RGB column reads the product's copy of the active colour table */
    const RgbColorDef* colourTable = mainHooks_readColourTable() ? gSettings.colourTable : nullptr;
    // Made once, outside the loop, without a file; each attempt opens its own.
    CsvExportRun run =
        csvExportMakeRun(nullptr, separator, qualifier, fieldTypes, widths, columns, options, colourTable);

    /* a batch run has no one to free the file: its first failure is final */
    int asked = gSettings.iNonGraphical ? 1 : 0;
    for (;;)
    {
        switch (csvExportAttempt(target, root, allTables, header, run))
        {
        case CsvExportOutcome::Written:
            if (options->iOpenFile)
                csvExportOpenAfterwards(target);
            return QX_SUCCESS;
        case CsvExportOutcome::RowFailed: return QX_ERROR;
        case CsvExportOutcome::NotOpened: break;
        }
        const std::wstring wide = path;
        wchar_t question[MAXFILELENGTH + 256];
        std::swprintf(question, sizeof question / sizeof question[0],
                      L"ERROR: Couldn't open file for output:\n\n '%ls'\n\nThe file may currently be in use by "
                      L"another application or user.\n\nRetry?",
                      wide.c_str());
        // The address is passed so that the answer state lasts from one attempt to the next. Any
        // answer but OK ends the loop with the old file unchanged.
        if (errorMsg_askRetry(&asked, -112, 4, question) != ACTIONBUTTON_OK)
            return QX_ERROR;
    }
}

// Each dialog can end the command, and nothing is written before all of them have been passed. The
// import settings give the separator, field types and widths, so a file exported this way suits an
// import with the same settings.
void fileCSV_exportCommand(const MSWChar* /*unparsed*/)
{
    /* a read-only editor (a table another user holds) exports nothing */
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return;
    MSWChar        chosen[MAXFILELENGTH] = L"";
    FileOpenParams params{};
    params.defaultFile = L"*.csv";
    params.defaultFilter = L"*.csv";
    params.filterList = L"*.csv, Comma Separated Values [*.csv]";
    params.title = L"Export ASCII-text / CSV file";
    if (mdlDialog_fileCreateExt(chosen, &params) != SUCCESS || !chosen[0])
        return;
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, FILECSV_DIALOGID_ColumnList) != SUCCESS || action != ACTIONBUTTON_OK)
        return;
    action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, FTMHTMLDIALOG_ID) != SUCCESS || action == ACTIONBUTTON_CANCEL)
        return;

    DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
    // The limits are applied to the double, because converting one outside the range of int is
    // undefined. A value that is not a number fails both comparisons and gives 0 columns.
    const double given = s.dNumColumns;
    const int columns = given >= IMPORT_COLUMNS_MAX ? IMPORT_COLUMNS_MAX : given >= 0 ? int(given) : 0;
    // A copy, taken after the options dialog has closed: switching the groups on below holds for
    // this export and leaves the stored option as it was.
    DICTIONARY_SETTINGS_EXPORTDIALOG options = gSettings.dialog.exportDialog;
    for (int i = 0; i < columns; ++i)
        if (s.iFieldTypesA[i] == FILECSV_FIELD_ParentID || s.iFieldTypesA[i] == FILECSV_FIELD_ListHierarchy ||
            s.iFieldTypesA[i] == FILECSV_FIELD_GDMCascade)
            options.iGroups = true;   /* the hierarchy needs the group rows */

    char separator[FILECSV_SETTING_MAX];
    // Makes sure the settings text ends inside its field before it is read as a C string.
    s.cSeparatorA[sizeof s.cSeparatorA - 1] = 0;
    fileCSV_getSeparator(separator, s.cSeparatorA);
    char path[MAXFILELENGTH * 4];
    qxData_wideToCp1252Field(path, sizeof path, chosen);
    // The widths go along in every case, so an empty separator in the settings is enough to make
    // the file fixed width.
    fileCSV_exportFile(path, gSettings.featureForest, true, separator, "\"", s.iFieldTypesA, s.iColWidthsA, columns,
                       true, &options);
}
