/* The CSV import preview and column list dialogs, their hooks and the CSV settings file. */
#include "fileCSVPreview.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "dialog.h"
#include "dialogResources.h"
#include "fileCSV.h"
#include "fileCSVFields.h"
#include "fileCSVLines.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "mdlOutput.h"
#include "mdlXMLDom.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxFile.h"
#include "qxFileTemp.h"
#include "qxTChar.h"
#include "toolsServices.h"
#include "winBase.h"
#include "winCrt.h"
#include "winLocale.h"

namespace {

// Shows the first records of a text file as the CSV import would split them, lets the user give
// the columns their types and widths, and keeps these choices in an XML file. The dialog items
// write straight into gSettings.dialog.importDialog through their access strings, so that record
// is the state the hooks, the preview and the settings file share. A changed item reaches
// fp_stateChanged, which stores an edited field type and then has the preview list rebuilt: header
// rows first, file rows after them. The rebuild also writes back to the settings, since it clears
// repeated field types and those past the widest row read. Loading a settings file closes an open
// preview and starts it again from the new values.
#define FP_IMPORT "gSettings.dialog.importDialog."

// One more than the 40 columns the settings arrays hold, so code that indexes a per-column array
// by cell number has to check IMPORT_COLUMNS_MAX first.
constexpr int    kFpMaxCells = 41;        /* cells read from one line */
constexpr size_t kFpCellChars = 254;
// Applies to a whole record, joined lines included, so cells beyond this many characters are
// missing from the preview and do not count towards its widest row.
constexpr size_t kFpLineChars = 1024;
constexpr int    kFpHeaderColour = 8;     /* palette entry behind the header rows */
constexpr int    kFpColumnWidth = 66;     /* display width of a column the preview adds */
constexpr int    kFpCornerNoLayout = 4;   /* a resize the host makes itself */
constexpr UInt32 kFpInterests = 0x10048;
/* the list keeps 24 units across (12 a side) and 204 down: the settings above it, the
   buttons below */
constexpr int kFpListTop = 168;
// The 168 units above the list plus the 36 of the button row; the layout takes the difference of
// the two constants to get back to those 36.
constexpr int kFpListVerticalMargins = 204;
constexpr int kFpButtonsUp = 36;
// Distance of the Cancel button's left edge from the dialog's right edge: at a width of 762 units
// it lands on 624, its place in the item list below.
constexpr int kFpCancelLeft = 138;
/* the ODBC import dialog's column pairs and the GDM header dialog's items */
constexpr Int32 kFpOdbcDialog = 112;
constexpr Int32 kFpGdmDialog = 113;
constexpr Int32 kFpOdbcFieldCombo = 38037;
constexpr Int32 kFpOdbcColumnCombo = 38036;
// Pairs the ODBC dialog can show; the limit "17" given to its column count item in
// fp_itemInitialised has to change together with this.
constexpr int   kFpOdbcPairs = 17;
constexpr Int32 kFpGdmHeaderText = 36313;
constexpr Int32 kFpGdmBrowseButton = 34080;

// These texts are stored in the settings as they stand and turned into characters by
// fileCSV_getSeparator and its companions, so a changed spelling must be changed there too.
// "{Fixed Width}" is also compared literally in fileCSV_importPreviewUpdateDialog. The null entry
// ends the list.
const MSWChar* const kFpSeparators[] = {L"{Comma}", L"{Tab}", L"{Semi-colon}", L"{Colon}", L"{Space}",
                                        L"{Fixed Width}", nullptr};
const MSWChar* const kFpQualifiers[] = {L"\"", L"'", L"{none}", nullptr};
const MSWChar* const kFpComments[] = {L"#", L"{Semi-colon}", L"{Colon}", L"{none}", nullptr};
const MSWChar* const kFpEncodings[] = {L"UTF-8", L"Windows-1252", nullptr};
/* the field-type editor's list: the names of the types, none first */
const MSWChar* const kFpFieldTypes[] = {
    L"<Ignore>", L"Feature Name", L"Description", L"Level", L"Colour", L"Weight", L"Line Style", L"Text Style",
    L"Text Scale", L"Text Width", L"Text Height", L"Text Font", L"Text Justification", L"Line Spacing",
    L"Cell Name", L"Cell Scale", L"Cell Library", L"Feature Type", L"Graphic Group", L"Dimension Style",
    L"Fill Colour", L"Element Type", L"Feature Flags", L"Feature ID", L"Parent ID", L"List Hierarchy", L"Key-in",
    L"Tag Sets", L"Tag Definitions", L"Tag Values", L"Tag Count", L"Tag Feature", L"Colour (RGB)",
    L"GDM Cascade #", L"Level Range", L"Colour Range", L"Weight Range", L"Line Style Range", L"Text Style Range",
    L"Dimension Style Range", L"Font Style Range", L"Line Style Scale", nullptr};

// The access string ties the item to a settings field, which is why the hooks find the new value
// already in fp_settings() when they run.
#define FP_ITEM(type, id, x, y, w, label, access, hook) \
    {(type), (id), {(x), (y), (w), 12}, (label), (access), (hook), 0, 0, nullptr, 0}
#define FP_COMBO(id, x, y, w, label, access, options) \
    {RTYPE_ComboBox, (id), {(x), (y), (w), 12}, (label), (access), FILECSV_HOOKID_Items, 0, 0, (options), 0}
// The column number is pasted into the access string, so k = 3 gives
// "gSettings.dialog.importDialog.iColWidthsA[3]". The spin boxes share one id and can be told
// apart just by their order in the dialog.
#define FP_SPIN(k, x, y) \
    FP_ITEM(RTYPE_SpinBox, FILECSV_ITEM_WidthSpin, (x), (y), 34, nullptr, FP_IMPORT "iColWidthsA[" #k "]", \
            FILECSV_HOOKID_Items)
/* cell editors live inside the list: no place of their own on the dialog */
#define FP_WIDTH_EDIT(k)                                                                                 \
    {RTYPE_Text, FILECSV_ITEM_WidthEdit + (k), {0, 0, 0, 0}, nullptr, FP_IMPORT "iColWidthsA[" #k "]", \
     FILECSV_HOOKID_Items, 0, 0, nullptr, 0}
// One editor serves the type cells of both dialogs. Its value lives in cActiveFieldTypeA, so it
// has to be loaded from the cell when the editor is created and carried to the right column when
// it changes.
#define FP_TYPE_EDIT \
    {RTYPE_ComboBox, FILECSV_ITEM_FieldTypeEdit, {0, 0, 0, 0}, nullptr, FP_IMPORT "cActiveFieldTypeA", \
     FILECSV_HOOKID_Items, 0, 0, kFpFieldTypes, 0}

// The 40 width spin boxes stand in two rows of 20, 36 units apart (12 + 19 * 36 = 696 for the last
// in a row). They must stay in column order, because fileCSV_importPreviewUpdateDialog shows the
// first so many it meets. The width editors take the 40 consecutive ids from
// FILECSV_ITEM_WidthEdit.
const DialogItemRsc fp_previewItems[] = {
    FP_COMBO(FILECSV_ITEM_Separator, 90, 6, 110, L"Separator:", FP_IMPORT "cSeparatorA", kFpSeparators),
    FP_COMBO(FILECSV_ITEM_Qualifier, 90, 24, 110, L"Text qualifier:", FP_IMPORT "cTextQualifierA", kFpQualifiers),
    FP_COMBO(FILECSV_ITEM_Comment, 90, 42, 110, L"Comment symbol:", FP_IMPORT "cCommentSymbolsA", kFpComments),
    FP_ITEM(RTYPE_Text, FILECSV_ITEM_SkipChars, 90, 60, 110, L"Skip characters:", FP_IMPORT "cSkipCharsA",
            FILECSV_HOOKID_Items),
    FP_COMBO(FILECSV_ITEM_Encoding, 90, 78, 110, L"Encoding:", FP_IMPORT "cCharEncodingA", kFpEncodings),
    FP_ITEM(RTYPE_SpinBox, FILECSV_ITEM_SkipLines, 320, 6, 60, L"Skip lines:", FP_IMPORT "dSkipLines",
            FILECSV_HOOKID_Items),
    FP_ITEM(RTYPE_SpinBox, FILECSV_ITEM_NumColumns, 320, 24, 60, L"Columns:", FP_IMPORT "dNumColumns",
            FILECSV_HOOKID_Items),
    FP_ITEM(RTYPE_SpinBox, FILECSV_ITEM_PreviewLines, 320, 42, 60, L"Preview lines:", FP_IMPORT "dPreviewLines",
            FILECSV_HOOKID_Items),
    FP_ITEM(RTYPE_SpinBox, FILECSV_ITEM_Wildcard, 320, 60, 60, L"Range wildcard level:", FP_IMPORT "wildcardLevel",
            FILECSV_HOOKID_Items),
    {RTYPE_ListBox, FILECSV_ITEM_PreviewList, {12, kFpListTop, 738, 84}, L"Preview", nullptr, FILECSV_HOOKID_ListBox,
     0, 0, nullptr, 0},
    {RTYPE_PushButton, FILECSV_ITEM_ImportButton, {12, 252, 80, 14}, L"Import", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {624, 252, 80, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
    FP_TYPE_EDIT,
    FP_SPIN(0, 12, 124),
    FP_SPIN(1, 48, 124),
    FP_SPIN(2, 84, 124),
    FP_SPIN(3, 120, 124),
    FP_SPIN(4, 156, 124),
    FP_SPIN(5, 192, 124),
    FP_SPIN(6, 228, 124),
    FP_SPIN(7, 264, 124),
    FP_SPIN(8, 300, 124),
    FP_SPIN(9, 336, 124),
    FP_SPIN(10, 372, 124),
    FP_SPIN(11, 408, 124),
    FP_SPIN(12, 444, 124),
    FP_SPIN(13, 480, 124),
    FP_SPIN(14, 516, 124),
    FP_SPIN(15, 552, 124),
    FP_SPIN(16, 588, 124),
    FP_SPIN(17, 624, 124),
    FP_SPIN(18, 660, 124),
    FP_SPIN(19, 696, 124),
    FP_SPIN(20, 12, 142),
    FP_SPIN(21, 48, 142),
    FP_SPIN(22, 84, 142),
    FP_SPIN(23, 120, 142),
    FP_SPIN(24, 156, 142),
    FP_SPIN(25, 192, 142),
    FP_SPIN(26, 228, 142),
    FP_SPIN(27, 264, 142),
    FP_SPIN(28, 300, 142),
    FP_SPIN(29, 336, 142),
    FP_SPIN(30, 372, 142),
    FP_SPIN(31, 408, 142),
    FP_SPIN(32, 444, 142),
    FP_SPIN(33, 480, 142),
    FP_SPIN(34, 516, 142),
    FP_SPIN(35, 552, 142),
    FP_SPIN(36, 588, 142),
    FP_SPIN(37, 624, 142),
    FP_SPIN(38, 660, 142),
    FP_SPIN(39, 696, 142),
    FP_WIDTH_EDIT(0),
    FP_WIDTH_EDIT(1),
    FP_WIDTH_EDIT(2),
    FP_WIDTH_EDIT(3),
    FP_WIDTH_EDIT(4),
    FP_WIDTH_EDIT(5),
    FP_WIDTH_EDIT(6),
    FP_WIDTH_EDIT(7),
    FP_WIDTH_EDIT(8),
    FP_WIDTH_EDIT(9),
    FP_WIDTH_EDIT(10),
    FP_WIDTH_EDIT(11),
    FP_WIDTH_EDIT(12),
    FP_WIDTH_EDIT(13),
    FP_WIDTH_EDIT(14),
    FP_WIDTH_EDIT(15),
    FP_WIDTH_EDIT(16),
    FP_WIDTH_EDIT(17),
    FP_WIDTH_EDIT(18),
    FP_WIDTH_EDIT(19),
    FP_WIDTH_EDIT(20),
    FP_WIDTH_EDIT(21),
    FP_WIDTH_EDIT(22),
    FP_WIDTH_EDIT(23),
    FP_WIDTH_EDIT(24),
    FP_WIDTH_EDIT(25),
    FP_WIDTH_EDIT(26),
    FP_WIDTH_EDIT(27),
    FP_WIDTH_EDIT(28),
    FP_WIDTH_EDIT(29),
    FP_WIDTH_EDIT(30),
    FP_WIDTH_EDIT(31),
    FP_WIDTH_EDIT(32),
    FP_WIDTH_EDIT(33),
    FP_WIDTH_EDIT(34),
    FP_WIDTH_EDIT(35),
    FP_WIDTH_EDIT(36),
    FP_WIDTH_EDIT(37),
    FP_WIDTH_EDIT(38),
    FP_WIDTH_EDIT(39),
};

const DialogBoxRsc fp_previewDialog = {FILECSV_DIALOGID_Preview, L"CSV/ASCII Import", FILECSV_HOOKID_Dialog, 0,
                                       {0, 0, FILECSV_PREVIEW_MIN_WIDTH, FILECSV_PREVIEW_MIN_HEIGHT},
                                       fp_previewItems, int(sizeof fp_previewItems / sizeof fp_previewItems[0])};

const DialogItemRsc fp_columnItems[] = {
    FP_ITEM(RTYPE_SpinBox, FILECSV_ITEM_ColumnCount, 90, 6, 60, L"Columns:", FP_IMPORT "dNumColumns",
            FILECSV_HOOKID_ODBCItems),
    {RTYPE_ListBox, FILECSV_ITEM_ColumnList, {12, 24, 200, 180}, L"Field types", nullptr, FILECSV_HOOKID_ListBox, 0,
     0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {30, 212, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {130, 212, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
    FP_TYPE_EDIT,
};

const DialogBoxRsc fp_columnDialog = {FILECSV_DIALOGID_ColumnList, L"Columns", 0, 0, {0, 0, 224, 234},
                                      fp_columnItems, int(sizeof fp_columnItems / sizeof fp_columnItems[0])};

// Hands out the live settings record, not a copy: a write through it is at once what the dialog
// items and the next preview see.
DICTIONARY_SETTINGS_IMPORTDIALOG& fp_settings() { return gSettings.dialog.importDialog; }

/* A column count as the 40-entry arrays can take it. */
int fp_columnsOf(double value)
{
    // Written as a negated comparison so that NaN, which compares false with everything, gives 0
    // along with zero and negative counts.
    if (!(value > 0))
        return 0;
    // The limit is tested before the conversion because turning a double too large for an int into
    // one is undefined. So 2.9 gives 2, and 1e300 gives 40.
    return value >= IMPORT_COLUMNS_MAX ? IMPORT_COLUMNS_MAX : int(value);
}

/* a list needs one column at least */
int fp_listColumns() { return std::max(1, fp_columnsOf(fp_settings().dNumColumns)); }

// One wide character per byte is enough for Windows-1252, and the extra one holds the terminator.
// Null gives an empty text, so optional settings can be passed in directly.
std::wstring fp_wideOf(const char* cp1252)
{
    if (!cp1252)
        return std::wstring();
    const size_t bytes = std::strlen(cp1252);
    std::vector<WChar> out(bytes + 1);
    qxData_wideFromCp1252Field(out.data(), out.size(), cp1252, bytes);
    return out.data();
}

// The status is not needed: for a type without a name fileCSV_getFieldName leaves the name empty,
// and the cell then shows an empty text.
std::wstring fp_typeName(Int32 type)
{
    char name[FILECSV_FIELD_NAME_MAX];
    fileCSV_getFieldName(name, type);
    return fp_wideOf(name);
}

// Null when the model or the row does not exist, so callers can chain it behind lookups that may
// fail.
ListCell* fp_cell(ListModel* model, int row, int column)
{
    ListRow* r = model ? mdlListModel_getRowAtIndex(model, row) : nullptr;
    return r ? mdlListRow_getCellAtIndex(r, column) : nullptr;
}

// Null when the dialog is null or has no such item. The hooks rely on this to find out which
// dialog they are working in, as both dialogs share handlers.
RawItemHdr* fp_item(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

/* ---- reading the preview's lines ---- */

struct FpSplit
{
    // How a record is cut into cells. Of separator and qualifier the first character counts,
    // comment is matched as a whole, and skip is a set of characters to drop. widths is borrowed
    // from the caller and is read when fixed is set, so it must not be null then.
    std::wstring separator, qualifier, comment, skip;
    const Int32* widths;
    bool         fixed;
};

// Turns the raw text of a cell into what the list shows: the skip characters go first and the
// length limit is applied to what remains. With "$" to skip, "$12" becomes "12".
std::wstring fp_cleaned(const std::wstring& text, const std::wstring& skip)
{
    std::wstring cell;
    for (wchar_t c : text)
    {
        // A quoted cell that runs over line breaks reaches this point with its "\n" inside; the
        // list shows its first line.
        if (c == L'\r' || c == L'\n')
            break;
        if (skip.find(c) == std::wstring::npos)
            cell += c;
    }
    if (cell.size() > kFpCellChars)
        cell.resize(kFpCellChars);
    return cell;
}

/* The cell of the column from pos on; false when the line has nothing left. */
bool fp_nextCell(const std::wstring& line, size_t& pos, int column, const FpSplit& split, std::wstring& cell)
{
    // A line that ends in a separator yields no empty cell after it: "a,b," gives two cells, while
    // "a,,b" gives three with an empty one in the middle.
    if (pos >= line.size())
        return false;
    if (split.fixed)
    {
        // The caller asks for up to 41 cells but widths has 40 entries; this check keeps the read
        // inside the array.
        if (column >= IMPORT_COLUMNS_MAX)
            return false;
        // A width of 10 takes 9 characters, and the next cell starts right behind them. Widths of
        // 1 or less take nothing: the cell is empty and pos stays, so it is the column limit that
        // ends the caller's loop.
        const size_t take = size_t(std::max(0, split.widths[column] - 1));
        const size_t end = std::min(line.size(), pos + take);
        cell = fp_cleaned(line.substr(pos, end - pos), split.skip);
        pos = end;
        return true;
    }
    const wchar_t separator = split.separator.empty() ? 0 : split.separator[0];
    const wchar_t qualifier = split.qualifier.empty() ? 0 : split.qualifier[0];
    // First pass: runs to the next separator without regard to quotes and notes whether a
    // qualifier turned up on the way. If one did, the separator found may lie inside the quotes,
    // so this end is dropped and the cell is read again below.
    size_t end = pos;
    bool quoted = false;
    for (; end < line.size() && line[end] != separator; ++end)
        quoted = quoted || (qualifier && line[end] == qualifier);
    if (!quoted)
    {
        cell = fp_cleaned(line.substr(pos, end - pos), split.skip);
        // Steps over the separator, or stays at the end of the line when there was none, which
        // makes the next call return false.
        pos = end < line.size() ? end + 1 : end;
        return true;
    }
    /* read again: before the qualifier, the quoted text, the rest up to the separator */
    std::wstring joined;
    size_t i = pos;
    // Each round copies up to its stop character and steps over it. For "a,b",c the first round
    // copies nothing and passes the opening quote, the second copies a,b with its comma, and the
    // third stops at the comma before c; the cell is a,b and pos is at c.
    for (wchar_t stop : {qualifier, qualifier, separator})
    {
        while (i < line.size() && line[i] != stop)
            joined += line[i++];
        if (i < line.size())
            ++i;
    }
    cell = fp_cleaned(joined, split.skip);
    pos = i;
    return true;
}

// Blanks around a feature name, cell name or key-in are removed in the preview; cells of other
// types keep theirs, so that stray blanks in them stay visible.
bool fp_trimmedType(Int32 type)
{
    return type == FILECSV_FIELD_FeatureName || type == FILECSV_FIELD_CellName || type == FILECSV_FIELD_Keyin;
}

std::wstring fp_trim(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    // A text of blanks has no first character to start from, and substr with npos would throw.
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// The cells of one record, in column order. fieldTypes decides which cells are trimmed and must
// have IMPORT_COLUMNS_MAX entries.
std::vector<std::wstring> fp_splitLine(std::wstring line, const FpSplit& split, const Int32* fieldTypes)
{
    if (!split.comment.empty())
    {
        const size_t at = line.find(split.comment);
        if (at != std::wstring::npos)
            line.resize(at);
    }
    std::vector<std::wstring> cells;
    size_t pos = 0;
    std::wstring cell;
    // The column test comes before the look into fieldTypes because the 41st cell has no type; it
    // is kept untrimmed and still counts towards the row's width.
    for (int column = 0; column < kFpMaxCells && fp_nextCell(line, pos, column, split, cell); ++column)
        cells.push_back(column < IMPORT_COLUMNS_MAX && fp_trimmedType(fieldTypes[column]) ? fp_trim(cell) : cell);
    return cells;
}

/* A record's Windows-1252 text as wide text, cut to the longest line shown. */
std::wstring fp_decode(const std::string& bytes)
{
    // Room for one wide character per byte and the terminator; the text is then shortened to the
    // length the conversion reports.
    std::wstring text(bytes.size() + 1, L'\0');
    text.resize(qxData_wideFromCp1252Field(text.data(), text.size(), bytes.c_str(), bytes.size() + 1));
    if (text.size() > kFpLineChars)
        text.resize(kFpLineChars);
    return text;
}

// Brings the split settings back to 8-bit text for the record reader. The buffer allows two bytes
// per character, more than Windows-1252 needs.
std::string fp_narrow(const std::wstring& text)
{
    std::string out(text.size() * 2 + 1, '\0');
    out.resize(qxData_wideToCp1252Field(out.data(), out.size(), text.c_str()));
    return out;
}

/* Rows of the file's records appended to the model, read as the import reads them (the
   encoding, quoted cells over line breaks); the widest row's cell count, or -1 when the
   file does not open. */
int fp_readRows(ListModel* model, int columns, const MSWChar* path, const FpSplit& split, double skipLines,
                const Int32* fieldTypes, const char* encoding)
{
    std::vector<FileCSVLine> lines;
    // Just the exact text "UTF-8" asks for UTF-8; another or a missing encoding reads 8-bit text.
    // A byte-order mark in the file overrides both.
    if (!fileCSV_readLines(path, encoding && std::strcmp(encoding, "UTF-8") == 0, lines))
        return -1;
    // NaN is sorted out first, as clamp would let it through to the int conversion; 1e9 still fits
    // an int. The number counts lines of the file, not records, so a skip can end in the middle of
    // a quoted cell.
    const int skip = std::isnan(skipLines) ? 0 : int(std::clamp(skipLines, 0.0, 1e9));
    // Named strings, because FileCSVRecords keeps the bare pointers it is given: passing
    // temporaries would leave it reading freed text after the constructor's line.
    const std::string comment = fp_narrow(split.comment), skipChars = fp_narrow(split.skip);
    // Without a separator the reader joins no lines, so with fixed widths every line of the file
    // is a record of its own.
    const std::string separator = split.fixed ? std::string() : fp_narrow(split.separator);
    const std::string qualifier = fp_narrow(split.qualifier);
    // Skipping more lines than the file has starts the reader at its end, which gives no rows
    // rather than an error. An empty qualifier passes the terminating zero, which the reader takes
    // as no quoting.
    FileCSVRecords    records(lines, std::min(size_t(skip), lines.size()), comment.c_str(), qualifier[0],
                              separator.c_str(), skipChars.c_str());
    FpSplit rowSplit = split;
    rowSplit.comment.clear();   /* the records are cut at it already */
    const double previewLines = fp_settings().dPreviewLines;
    const int wanted = std::isnan(previewLines) ? 0 : int(std::clamp(previewLines, 0.0, 1e9));
    int widest = 0;
    std::string text;
    int lineNumber = 0;
    const char* refused = nullptr;
    // Previewed rows are counted in records: a record joined from three lines uses up one of them,
    // and so does a refused one.
    for (int read = 0; read < wanted && records.next(text, lineNumber, refused); ++read)
    {
        /* a refused record shows its first line as it stands: the import leaves it out */
        const std::vector<std::wstring> cells = fp_splitLine(fp_decode(text), rowSplit, fieldTypes);
        // Counts the cells found, including those beyond the columns on display, since the caller
        // uses the result to decide which field types still have a column.
        widest = std::max(widest, int(cells.size()));
        ListRow* row = mdlListRow_create(model);
        // Cells beyond the model's columns are dropped, and a short record leaves the rest of its
        // row unset.
        for (int c = 0; c < columns && c < int(cells.size()); ++c)
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, c), cells[size_t(c)].c_str(), true);
        mdlListModel_addRow(model, row);
    }
    return widest;
}

/* A type repeated in a later column, and every type past the columns found, becomes 0. */
void fp_settleFieldTypes(Int32* fieldTypes, int columnsFound)
{
    // The leftmost holder of a type keeps it, and FILECSV_FIELD_Ignore may repeat. With three
    // columns found, the types 3, 4, 3, 5 become 3, 4, 0, 0: the second 3 repeats the first, and
    // the 5 lies past the columns.
    for (int i = 0; i < IMPORT_COLUMNS_MAX; ++i)
    {
        if (i >= columnsFound)
        {
            fieldTypes[i] = FILECSV_FIELD_Ignore;
            continue;
        }
        for (int j = 0; j < i && fieldTypes[i] != FILECSV_FIELD_Ignore; ++j)
            if (fieldTypes[j] == fieldTypes[i])
                fieldTypes[i] = FILECSV_FIELD_Ignore;
    }
}

/* ---- the hooks' work ---- */

/* The cell the user edits in the list, or null. */
ListCell* fp_editedCell(MSDialog* db, Int32 listId, int* rowOut, int* columnOut)
{
    RawItemHdr* box = fp_item(db, RTYPE_ListBox, listId);
    int row = -1, column = -1;
    // Between edits there is no edit cell; the null returned then makes the callers leave the
    // settings alone. The outputs are written on success, and either may be null.
    if (!box || mdlDialog_listBoxGetEditCell(&row, &column, box) != SUCCESS)
        return nullptr;
    if (rowOut)
        *rowOut = row;
    if (columnOut)
        *columnOut = column;
    return fp_cell(mdlDialog_listBoxGetListModelP(box), row, column);
}

// Tells the two dialogs apart by whether the preview list is present, as the field type editor has
// the same id in both.
Int32 fp_listOf(MSDialog* db)
{
    return fp_item(db, RTYPE_ListBox, FILECSV_ITEM_PreviewList) ? FILECSV_ITEM_PreviewList : FILECSV_ITEM_ColumnList;
}

/* The edited cell shows the chosen name and its column (preview) or row (column list)
   takes its type. */
void fp_applyFieldType(MSDialog* db, Int32 listId)
{
    int row = -1, column = -1;
    ListCell* cell = fp_editedCell(db, listId, &row, &column);
    if (!cell)
        return;
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = fp_settings();
    mdlListCell_setStringValue(cell, fp_wideOf(s.cActiveFieldTypeA).c_str(), true);
    // The preview has one list column for each field, the column list one row for each, so the
    // position of the edited cell is read from different coordinates.
    const int index = listId == FILECSV_ITEM_PreviewList ? column : row;
    // A name that matches no field type gives 0, so an unknown text in the editor sets the column
    // to be ignored.
    if (index >= 0 && index < IMPORT_COLUMNS_MAX)
        s.iFieldTypesA[index] = fileHooks_getFieldTypeByName(s.cActiveFieldTypeA);
}

// Rebuilds the list from the current settings, then updates the items that depend on the
// separator. iFieldTypesA is handed over as the live array and may come back with types cleared.
// The last call does nothing in a dialog without the column list.
void fp_refreshPreview(MSDialog* db)
{
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = fp_settings();
    fileCSV_importPreview(db, gSettings.lastImportFile, s.cSeparatorA, s.cTextQualifierA, s.cSkipCharsA,
                          s.cCommentSymbolsA, s.dSkipLines, s.iFieldTypesA, s.iColWidthsA, s.wildcardLevel,
                          s.cCharEncodingA);
    fileCSV_importPreviewUpdateDialog(db);
    fileHooks_refreshFieldTypeList(db);
}

// The header text and its browse button can be used just while iHaveSisterFile is set; called at
// the dialog's start and again after its changes to keep them in step.
void fp_enableGdmHeader(MSDialog* db)
{
    const bool sister = fp_settings().iHaveSisterFile != 0;
    qxDialog_itemEnable(db, kFpGdmHeaderText, RTYPE_Text, sister);
    qxDialog_itemEnable(db, kFpGdmBrowseButton, RTYPE_PushButton, sister);
}

} // namespace

// Shows the first dNumColumns combo boxes of each of the two ids and hides the rest: a count of 3
// shows numbers 0 to 2 and hides 3 to 16. A count that is NaN hides them all, as the comparison is
// then false.
void fileHooks_showODBCColumnPairs(MSDialog* db)
{
    const double columns = fp_settings().dNumColumns;
    for (Int32 id : {kFpOdbcFieldCombo, kFpOdbcColumnCombo})
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, 0);
        for (int i = 0; item && i < kFpOdbcPairs; ++i)
        {
            if (columns > i)
                mdlDialog_itemShow(db, item->itemIndex, true);
            else
                mdlDialog_itemHide(db, item->itemIndex, true);
            // The search goes on behind the item just handled, since the boxes of a set share one
            // id; starting at 0 again would find the first one each time.
            item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, item->itemIndex + 1);
        }
    }
}

namespace {

void fp_itemCreated(DialogItemMessage* message)
{
    const Int32 dialogId = message->dialogId;
    const DialogItem* item = message->dialogItemP;
    if ((dialogId != FILECSV_DIALOGID_Preview && dialogId != FILECSV_DIALOGID_ColumnList) || !item ||
        item->id != FILECSV_ITEM_FieldTypeEdit || item->type != RTYPE_ComboBox)
    {
        message->msgUnderstood = false;
        return;
    }
    // Loads the cell's present text into the editor's field; without this the editor would open
    // with the name chosen last in some other cell.
    if (ListCell* cell = fp_editedCell(message->db, fp_listOf(message->db), nullptr, nullptr))
    {
        const MSWChar* text = mdlListCell_getDisplayText(cell);
        DICTIONARY_SETTINGS_IMPORTDIALOG& s = fp_settings();
        qxData_wideToCp1252Field(s.cActiveFieldTypeA, sizeof s.cActiveFieldTypeA, text ? text : L"");
    }
}

void fp_stateChanged(DialogItemMessage* message)
{
    // Messages without a real change end here, which spares rereading the file. They still count
    // as understood, as the caller has set that before.
    if (!message->u.stateChanged.reallyChanged || !message->dialogItemP)
        return;
    MSDialog* db = message->db;
    const bool typeEditor =
        message->dialogItemP->id == FILECSV_ITEM_FieldTypeEdit && message->dialogItemP->type == RTYPE_ComboBox;
    switch (message->dialogId)
    {
    case FILECSV_DIALOGID_Preview:
        // The type must be stored before the refresh: the refresh replaces the list's model, and
        // with it the cell being edited, and builds the type row from the settings.
        if (typeEditor)
            fp_applyFieldType(db, FILECSV_ITEM_PreviewList);
        fp_refreshPreview(db);
        break;
    case FILECSV_DIALOGID_ColumnList:
        if (typeEditor)
            fp_applyFieldType(db, FILECSV_ITEM_ColumnList);
        // Picks up a changed column count by adding or removing rows of the list.
        fileHooks_refreshFieldTypeList(db);
        break;
    case kFpGdmDialog:
        fp_enableGdmHeader(db);
        break;
    case kFpOdbcDialog:
        if (message->dialogItemP->id == FILECSV_ITEM_ColumnCount)
            fileHooks_showODBCColumnPairs(db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

// Brings a new dialog's items in line with the settings they depend on. It runs for single items
// as they are initialised, so the functions it calls must bear being repeated.
void fp_itemInitialised(DialogItemMessage* message)
{
    MSDialog* db = message->db;
    switch (message->dialogId)
    {
    case FILECSV_DIALOGID_Preview:
    case FILECSV_DIALOGID_ColumnList:
        fileCSV_importPreviewUpdateDialog(db);
        break;
    case kFpGdmDialog:
        fp_enableGdmHeader(db);
        break;
    case kFpOdbcDialog:
        if (message->dialogItemP && message->dialogItemP->id == FILECSV_ITEM_ColumnCount)
        {
            const bool limited = true;
            // Keeps the count within the 17 pairs the dialog has, the value of kFpOdbcPairs.
            mdlDialog_textSetInfo(message->dialogItemP->rawItemP, nullptr, nullptr, nullptr, nullptr, L"17", nullptr,
                                  &limited, nullptr, nullptr, false);
            fileHooks_showODBCColumnPairs(db);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void fp_windowMoving(DialogMessage* message)
{
    if (message->u.windowMoving.whichCorners == kFpCornerNoLayout)
        return;
    MSDialog* db = message->db;
    // References into the message: raising them to the minimum changes the size the host goes on
    // to use, and the layout and the saved size below take the raised values.
    int& width = message->u.windowMoving.newWidth;
    int& height = message->u.windowMoving.newHeight;
    width = std::max(width, mdlDialog_toPixels(db, FILECSV_PREVIEW_MIN_WIDTH));
    height = std::max(height, mdlDialog_toPixels(db, FILECSV_PREVIEW_MIN_HEIGHT));
    fileHooks_layoutImportCSVDialog(db, width, height);
    DICTIONARY_SETTINGS_IMPORT_CSV& saved = fp_settings().dialog.importCSV;
    // The sizes are kept in pixels, as the message gives them; they come back when the dialog
    // opens next and are written to the settings file.
    saved.iLastWinWidth = width;
    saved.iLastWinHeight = height;
    message->u.windowMoving.handled = true;
}

void fp_dialogInitialised(MSDialog* db)
{
    /* the stand-in's resources carry no command: the import button gets it here */
    if (RawItemHdr* button = fp_item(db, RTYPE_PushButton, FILECSV_ITEM_ImportButton))
        mdlDialog_pushButtonSetInfo(button, FILECSV_CMD_ImportRun, 0, false);
    // A reference on purpose: setting the extent below can lead to fp_windowMoving, which updates
    // this record, and the layout call after it then reads the corrected size.
    const DICTIONARY_SETTINGS_IMPORT_CSV& saved = fp_settings().dialog.importCSV;
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    /* the move that this makes raises a size never saved to the minimum */
    extent.corner = {extent.origin.x + std::max(saved.iLastWinWidth, 1) - 1,
                     extent.origin.y + std::max(saved.iLastWinHeight, 1) - 1};
    mdlWindow_extentSet(db, &extent);
    fileHooks_layoutImportCSVDialog(db, saved.iLastWinWidth, saved.iLastWinHeight);
    mdlDialog_itemsSynch(db);
}

/* ---- the settings file ---- */

#define FP_SETTINGS_FILTER L"*.xml,CSV Settings File [*.xml]"
#define FP_SETTINGS_ROOT   L"CSV_Import_Settings"
#define FP_SETTINGS_COLUMN L"Column"

// Guards both loading and saving: the user must be logged in and allowed to edit features.
bool fp_mayEditSettings() { return loginDialog_loggedIn() && tools_allowFeatureEdit(); }

// Takes the whole rest of the key-in as one path: outer blanks and tabs go, blanks inside stay, so
// a path with spaces needs no quotes.
std::wstring fp_argument(const MSWChar* argument)
{
    std::wstring text = argument ? argument : L"";
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// Writes an 8-bit settings field as a wide attribute. The buffer has one place more than the field
// has bytes, so a full field still ends in a zero.
void fp_writeText(XmlNodeRef element, const MSWChar* name, const char* field, size_t fieldBytes)
{
    std::vector<WChar> wide(fieldBytes + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), field, fieldBytes);
    mdlXMLDomElement_addAttribute(element, name, XMLDATATYPE_WIDESTRING, wide.data());
}

/* At most limit characters, never more than the field holds. */
void fp_readText(char* field, size_t fieldBytes, XmlNodeRef element, const MSWChar* name, size_t limit)
{
    WChar wide[FILECSV_SETTING_MAX + 1];
    // The smaller of the caller's limit and the field's room less its terminator. The limits
    // passed go up to 254, which fits the local buffer of FILECSV_SETTING_MAX + 1 characters with
    // its zero.
    int size = int(std::min(limit, fieldBytes - 1));
    // An attribute the file lacks leaves the field as it was, so an incomplete settings file
    // changes just what it names.
    if (mdlXMLDomElement_getAttribute(wide, &size, element, name, XMLDATATYPE_WIDESTRING) != SUCCESS)
        return;
    wide[std::max(size, 0)] = 0;
    qxData_wideToCp1252Field(field, fieldBytes, wide);
}

template <class T>
void fp_readNumber(T* value, XmlNodeRef element, const MSWChar* name, int type)
{
    // Read into a local first, so that a missing or unreadable attribute cannot disturb the
    // current value. The type code must match T, as the size passed is that of T.
    T read{};
    int size = int(sizeof read);
    if (mdlXMLDomElement_getAttribute(&read, &size, element, name, type) == SUCCESS)
        *value = read;
}

// Fills the document from the current settings: the general values as attributes of the root, then
// one child per column. The attribute names must match those in fp_readSettings. False when an
// element cannot be created or attached, and the caller then does not save.
bool fp_buildSettings(XmlDomRef dom)
{
    const DICTIONARY_SETTINGS_IMPORTDIALOG& s = fp_settings();
    XmlNodeRef root = nullptr;
    if (mdlXMLDom_createElement(&root, dom, FP_SETTINGS_ROOT) != SUCCESS)
        return false;
    fp_writeText(root, L"Separator", s.cSeparatorA, sizeof s.cSeparatorA);
    fp_writeText(root, L"CommentSymbol", s.cCommentSymbolsA, sizeof s.cCommentSymbolsA);
    mdlXMLDomElement_addAttribute(root, L"SkipLines", XMLDATATYPE_DOUBLE, &s.dSkipLines);
    mdlXMLDomElement_addAttribute(root, L"NumColumns", XMLDATATYPE_DOUBLE, &s.dNumColumns);
    mdlXMLDomElement_addAttribute(root, L"PreviewLines", XMLDATATYPE_DOUBLE, &s.dPreviewLines);
    fp_writeText(root, L"SkipChars", s.cSkipCharsA, sizeof s.cSkipCharsA);
    fp_writeText(root, L"TextQualifier", s.cTextQualifierA, sizeof s.cTextQualifierA);
    mdlXMLDomElement_addAttribute(root, L"RangesWildcardLevel", XMLDATATYPE_INT32, &s.wildcardLevel);
    fp_writeText(root, L"CodePage", s.cCharEncodingA, sizeof s.cCharEncodingA);
    mdlXMLDomElement_addAttribute(root, L"WindowWidth", XMLDATATYPE_INT32, &s.dialog.importCSV.iLastWinWidth);
    mdlXMLDomElement_addAttribute(root, L"WindowHeight", XMLDATATYPE_INT32, &s.dialog.importCSV.iLastWinHeight);
    bool ok = mdlXMLDom_setRootElement(dom, root) == SUCCESS;
    // Just the columns in use are written, at most 40; types and widths stored for columns beyond
    // the count do not reach the file.
    for (int c = 0; ok && c < fp_columnsOf(s.dNumColumns); ++c)
    {
        XmlNodeRef column = nullptr;
        ok = mdlXMLDom_createElement(&column, dom, FP_SETTINGS_COLUMN) == SUCCESS;
        if (!ok)
            break;
        mdlXMLDomElement_addAttribute(column, L"FieldTypes", XMLDATATYPE_INT32, &s.iFieldTypesA[c]);
        mdlXMLDomElement_addAttribute(column, L"ColumnWidths", XMLDATATYPE_INT32, &s.iColWidthsA[c]);
        // The index is stored as a plain value. On reading, a column's place follows from the
        // order of the children, not from this attribute.
        mdlXMLDomElement_addAttribute(column, L"ColumnIndex", XMLDATATYPE_INT32, &s.iColumnIndexA[c]);
        ok = mdlXMLDomElement_appendChild(root, column) == SUCCESS;
        // Releases this function's reference; the element itself lives on in the document it was
        // appended to. The root is released the same way after the loop, also when a column
        // failed.
        mdlXMLDomNode_free(column);
    }
    mdlXMLDomNode_free(root);
    return ok;
}

// Overlays the settings passed in with what the file holds. The number of columns has to be
// settled before the children are read, since it limits how many of them are taken.
void fp_readSettings(DICTIONARY_SETTINGS_IMPORTDIALOG& s, XmlNodeRef root)
{
    fp_readText(s.cSeparatorA, sizeof s.cSeparatorA, root, L"Separator", 254);
    fp_readText(s.cCommentSymbolsA, sizeof s.cCommentSymbolsA, root, L"CommentSymbol", 31);
    fp_readNumber(&s.dSkipLines, root, L"SkipLines", XMLDATATYPE_DOUBLE);
    // Read through a local so that the value can be checked before it is stored: a missing
    // attribute keeps the current count, NaN is ignored, and 100 becomes 40.
    double columns = s.dNumColumns;
    fp_readNumber(&columns, root, L"NumColumns", XMLDATATYPE_DOUBLE);
    /* the column arrays hold IMPORT_COLUMNS_MAX entries, whatever a file asks for */
    if (!std::isnan(columns))
        s.dNumColumns = std::clamp(columns, 0.0, double(IMPORT_COLUMNS_MAX));
    fp_readNumber(&s.dPreviewLines, root, L"PreviewLines", XMLDATATYPE_DOUBLE);
    fp_readText(s.cSkipCharsA, sizeof s.cSkipCharsA, root, L"SkipChars", 31);
    fp_readText(s.cTextQualifierA, sizeof s.cTextQualifierA, root, L"TextQualifier", 31);
    fp_readNumber(&s.wildcardLevel, root, L"RangesWildcardLevel", XMLDATATYPE_INT32);
    fp_readText(s.cCharEncodingA, sizeof s.cCharEncodingA, root, L"CodePage", 127);
    fp_readNumber(&s.dialog.importCSV.iLastWinWidth, root, L"WindowWidth", XMLDATATYPE_INT32);
    fp_readNumber(&s.dialog.importCSV.iLastWinHeight, root, L"WindowHeight", XMLDATATYPE_INT32);

    XmlNodeListRef children = nullptr;
    if (mdlXMLDomNode_getChildNodes(&children, root) != SUCCESS)
        return;
    XmlNodeRef column = nullptr;
    // The count is tested before the next node is fetched; the other way round, the node beyond
    // the last column would be fetched and not freed. If the file has fewer children than columns,
    // the remaining columns keep their present values.
    for (int c = 0; c < fp_columnsOf(s.dNumColumns) && mdlXMLDomNodeList_getNextNode(&column, children) == SUCCESS;
         ++c)
    {
        fp_readNumber(&s.iFieldTypesA[c], column, L"FieldTypes", XMLDATATYPE_INT32);
        fp_readNumber(&s.iColWidthsA[c], column, L"ColumnWidths", XMLDATATYPE_INT32);
        fp_readNumber(&s.iColumnIndexA[c], column, L"ColumnIndex", XMLDATATYPE_INT32);
        mdlXMLDomNode_free(column);
    }
    mdlXMLDomNodeList_free(children);
}

} // namespace

const MdlResourceEntry fileCSVPreview_resources[] = {
    {RTYPE_DialogBox, FILECSV_DIALOGID_Preview, &fp_previewDialog, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FILECSV_DIALOGID_ColumnList, &fp_columnDialog, sizeof(DialogBoxRsc)},
};
// Has to match the number of entries above, because users of the table cannot take the size from
// its declaration.
const int fileCSVPreview_resourceCount = 2;

// Puts the type row at 0, the width row at 1 for fixed widths, and a row of dashes at the end of
// the model. It must therefore run before the file's rows are appended, or the dashes would stand
// below the data instead of above it.
int fileCSV_insertPreviewHeaderRows(MSDialog* /*db*/, ListModel* model, RawItemHdr* /*listBox*/,
                                    const Int32* fieldTypes, int columns, const char* separator, const Int32* widths)
{
    if (!model || !fieldTypes)
        return QX_ERROR;
    const int modelColumns = mdlListModel_getColumnCount(model);
    // Limits the columns to what both the model and the 40-entry arrays have, so neither the cells
    // nor fieldTypes and widths are read past their end.
    columns = std::clamp(columns, 0, std::min(modelColumns, int(IMPORT_COLUMNS_MAX)));
    auto headerCell = [](ListRow* row, int column, const std::wstring& text, UInt32 editorType, Int32 editorId) {
        ListCell* cell = mdlListRow_getCellAtIndex(row, column);
        mdlListCell_setStringValue(cell, text.c_str(), true);
        mdlListCell_setEditor(cell, editorType, editorId);
        mdlListCell_setBackgroundColors(cell, kFpHeaderColour, kFpHeaderColour);
    };
    // An empty separator stands for fixed widths, so the caller has to pass the decoded characters
    // and not the settings text "{Fixed Width}".
    if ((!separator || !*separator) && widths)
    {
        ListRow* row = mdlListRow_create(model);
        // Each width cell has an editor id of its own, as each editor is tied to one element of
        // iColWidthsA; the type cells below can share a single editor.
        for (int c = 0; c < columns; ++c)
            headerCell(row, c, std::to_wstring(widths[c]), RTYPE_Text, FILECSV_ITEM_WidthEdit + c);
        mdlListModel_insertRow(model, row, 0);
    }
    ListRow* types = mdlListRow_create(model);
    for (int c = 0; c < columns; ++c)
        headerCell(types, c, fp_typeName(fieldTypes[c]), RTYPE_ComboBox, FILECSV_ITEM_FieldTypeEdit);
    // Inserted at 0 after the width row, which moves that one down to 1. The type row has to end
    // up first, because fileCSV_importPreview rewrites row 0 once the types are settled.
    mdlListModel_insertRow(model, types, 0);
    ListRow* dashes = mdlListRow_create(model);
    for (int c = 0; c < modelColumns; ++c)
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(dashes, c), L"-", true);
    mdlListModel_addRow(model, dashes);
    return QX_SUCCESS;
}

// Replaces the list's model by one built from the file and the given settings. fieldTypes is both
// read and changed, must hold IMPORT_COLUMNS_MAX entries, and is left alone when the list, the
// path or the types are missing.
int fileCSV_importPreview(MSDialog* db, const MSWChar* path, const char* separator, const char* qualifier,
                          const char* skipChars, const char* comment, double skipLines, Int32* fieldTypes,
                          const Int32* widths, int /*rangesWildcardLevel*/, const char* encoding)
{
    RawItemHdr* box = fp_item(db, RTYPE_ListBox, FILECSV_ITEM_PreviewList);
    if (!box || !path || !*path || !fieldTypes)
        return QX_ERROR;
    // The scroll position and the column count are taken from the old model, before it is
    // replaced, to be used again at the end.
    int top = 0, bottom = -1;
    mdlDialog_listBoxGetDisplayRange(&top, &bottom, nullptr, nullptr, box);
    const int oldColumns = mdlDialog_listBoxGetListModelP(box) ? mdlDialog_listBoxGetNumColumns(box) : 0;
    const int columns = fp_listColumns();
    ListModel* old = mdlDialog_listBoxGetListModelP(box);
    ListModel* model = mdlListModel_create(columns);
    // The new model goes in before the old one is destroyed, so the list box does not refer to
    // freed rows in between.
    mdlDialog_listBoxSetListModelP(box, model, columns);
    if (old)
        mdlListModel_destroy(old, true);

    // One buffer serves the three decodings in turn, so each result is copied out before the next
    // call overwrites it.
    char text[FILECSV_SETTING_MAX];
    FpSplit split;
    fileCSV_getSeparator(text, separator ? separator : "");
    split.separator = fp_wideOf(text);
    std::string separatorChars = text;
    fileCSV_getTextQualifier(text, qualifier ? qualifier : "");
    split.qualifier = fp_wideOf(text);
    fileCSV_getCommentSymbols(text, comment ? comment : "");
    split.comment = fp_wideOf(text);
    split.skip = fp_wideOf(skipChars);
    split.widths = widths;
    // Fixed width needs both an empty separator and the widths to cut by. With an empty separator
    // and no widths the line is split at commas instead.
    split.fixed = split.separator.empty() && widths;
    if (split.separator.empty() && !widths)
        split.separator = L",";

    fileCSV_insertPreviewHeaderRows(db, model, box, fieldTypes, columns, separatorChars.c_str(), widths);
    int found = fp_readRows(model, columns, path, split, skipLines, fieldTypes, encoding);
    if (found < 0)
    {
        // The fixed words of the message come to 45 characters, so 64 beyond the path's length
        // leaves room for them and the terminator.
        std::vector<MSWChar> message(std::wcslen(path) + 64);
        std::swprintf(message.data(), message.size(), L"ERROR: Couldn't open %ls file:\n '%ls'", L"Ascii Text/CSV",
                      path);
        mdlOutput_error(message.data());
        found = 1;
    }
    // The count comes from the rows previewed, not from the whole file: a column that first
    // appears further down loses its type here. A file with no rows to show counts as one column.
    fp_settleFieldTypes(fieldTypes, std::max(found, 1));
    /* the type row shows what the columns carry now */
    for (int c = 0; c < std::min(columns, int(IMPORT_COLUMNS_MAX)); ++c)
        mdlListCell_setStringValue(fp_cell(model, 0, c), fp_typeName(fieldTypes[c]).c_str(), true);

    for (int c = 0; c < columns; ++c)
    {
        mdlDialog_listBoxSetColumnTitle(box, c, std::to_wstring(c + 1).c_str());
        // Just columns the list did not have before get the default width, so widths the user has
        // dragged survive the refresh.
        if (c >= oldColumns)
            mdlDialog_listBoxSetColumnWidth(box, c, kFpColumnWidth);
    }
    mdlDialog_listBoxNRowsChangedRedraw(box, true);
    // Comes after the redraw has told the list its new number of rows, so that the old position
    // refers to the new content.
    mdlDialog_listBoxSetTopRow(box, top);
    mdlDialog_itemsSynch(db);
    return QX_ERROR;
}

void fileCSV_importPreviewUpdateDialog(MSDialog* db)
{
    if (!db)
        return;
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = fp_settings();
    // Compares the settings text itself, not its decoded form, so the spelling must be the one in
    // kFpSeparators.
    const bool fixed = std::strcmp(s.cSeparatorA, "{Fixed Width}") == 0;
    // Quotes have no meaning between fixed columns. The former qualifier is overwritten, so going
    // back to a separator leaves "{none}" until the user picks another.
    if (fixed)
        std::strcpy(s.cTextQualifierA, "{none}");
    qxDialog_itemEnable(db, FILECSV_ITEM_Qualifier, RTYPE_ComboBox, !fixed);
    const int shown = fixed ? fp_columnsOf(s.dNumColumns) : 0;
    int k = 0;
    for (DialogItem* spin = mdlDialog_itemGetByTypeAndId(db, RTYPE_SpinBox, FILECSV_ITEM_WidthSpin, 0); spin;
         spin = mdlDialog_itemGetByTypeAndId(db, RTYPE_SpinBox, FILECSV_ITEM_WidthSpin, spin->itemIndex + 1))
    {
        // The spin boxes share one id, so they are counted as they are found: with fixed widths
        // and 3 columns the first three are shown and the other 37 hidden. With a separator shown
        // is 0 and they all disappear.
        if (++k <= shown)
            mdlDialog_itemShow(db, spin->itemIndex, true);
        else
            mdlDialog_itemHide(db, spin->itemIndex, true);
    }
    mdlDialog_itemsSynch(db);
}

// The message counts as understood from the start, and the handlers withdraw that for dialogs or
// items that are not theirs.
void fileHooks_importCSVItems(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        fp_itemCreated(message);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        fp_stateChanged(message);
        break;
    case DITEM_MESSAGE_INIT:
        fp_itemInitialised(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void fileHooks_importCSVListBox(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    RawItemHdr* box = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    if (!box || (id != FILECSV_ITEM_PreviewList && id != FILECSV_ITEM_ColumnList))
    {
        message->msgUnderstood = false;
        return;
    }
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (id == FILECSV_ITEM_PreviewList)
        {
            // The preview list starts with an empty model of the right width; its rows come with
            // fileCSV_importPreview.
            const int columns = fp_listColumns();
            mdlDialog_listBoxSetListModelP(box, mdlListModel_create(columns), columns);
        }
        else
        {
            ListModel* model = mdlListModel_create(1);
            fileHooks_fillFieldTypeList(model, fp_columnsOf(fp_settings().dNumColumns), fp_settings().iFieldTypesA);
            mdlDialog_listBoxSetListModelP(box, model, 1);
        }
        break;
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* model = mdlDialog_listBoxGetListModelP(box))
        {
            // The model is detached before it is destroyed, so the list box holds no pointer to it
            // while the dialog goes down.
            mdlDialog_listBoxSetListModelP(box, nullptr, 1);
            mdlListModel_destroy(model, true);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void fileHooks_importCSVDialog(DialogMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // Added to the interests already set, not put in their place.
        message->u.create.interests |= kFpInterests;
        break;
    case DIALOG_MESSAGE_INIT:
        fp_dialogInitialised(message->db);
        break;
    case DIALOG_MESSAGE_RESIZE:
        // A resize moves the buttons and the list, so the whole dialog is redrawn, except for the
        // resize that fp_windowMoving also leaves alone.
        if (message->u.resize.whichCorners != kFpCornerNoLayout)
            message->u.resize.forceCompleteRedraw = 1;
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
        fp_windowMoving(message);
        break;
    case DIALOG_MESSAGE_DESTROY:
    case DIALOG_MESSAGE_FOCUSIN:
    case DIALOG_MESSAGE_BEFOREDESTROY:
    case DIALOG_MESSAGE_PREBUTTON:
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

// Brings the list to the wanted number of rows and leaves existing rows as they are: they are not
// rewritten when fieldTypes changes, so whoever changes a type has to set the cell's text too, as
// fp_applyFieldType does.
int fileHooks_fillFieldTypeList(ListModel* model, int columns, const Int32* fieldTypes)
{
    if (!model || !fieldTypes)
        return QX_ERROR;
    columns = std::clamp(columns, 0, int(IMPORT_COLUMNS_MAX));
    // Removed from the end, so the indexes of the remaining rows hold: going from 5 rows to 3
    // removes index 4, then 3.
    for (int rows = mdlListModel_getRowCount(model); rows > columns; --rows)
        mdlListModel_removeRowAtIndex(model, rows - 1);
    // New rows take their type from the array, so columns removed and added again show the type
    // still stored for them.
    for (int r = mdlListModel_getRowCount(model); r < columns; ++r)
    {
        ListRow* row = mdlListRow_create(model);
        ListCell* cell = mdlListRow_getCellAtIndex(row, 0);
        mdlListCell_setEditor(cell, RTYPE_ComboBox, FILECSV_ITEM_FieldTypeEdit);
        mdlListCell_setStringValue(cell, fp_typeName(fieldTypes[r]).c_str(), true);
        mdlListModel_addRow(model, row);
    }
    return QX_SUCCESS;
}

void fileHooks_refreshFieldTypeList(MSDialog* db)
{
    RawItemHdr* box = fp_item(db, RTYPE_ListBox, FILECSV_ITEM_ColumnList);
    ListModel* model = box ? mdlDialog_listBoxGetListModelP(box) : nullptr;
    if (!model)
        return;
    // The first visible row is remembered and set again after the redraw, so the list does not
    // jump when the count changes.
    int top = 0, bottom = -1;
    mdlDialog_listBoxGetDisplayRange(&top, &bottom, nullptr, nullptr, box);
    fileHooks_fillFieldTypeList(model, fp_columnsOf(fp_settings().dNumColumns), fp_settings().iFieldTypesA);
    mdlDialog_listBoxNRowsChangedRedraw(box, true);
    mdlDialog_listBoxSetTopRow(box, top);
    mdlDialog_itemsSynch(db);
}

// Takes the window size in pixels. The list grows with the window, the Import button follows the
// bottom edge, and Cancel follows the bottom and right edges. At 762 by 288 units Cancel stands at
// 624, 252.
void fileHooks_layoutImportCSVDialog(MSDialog* db, int width, int height)
{
    if (!db)
        return;
    const int widthUnits = mdlDialog_toDCoord(db, width);
    const int heightUnits = mdlDialog_toDCoord(db, height);
    if (RawItemHdr* box = fp_item(db, RTYPE_ListBox, FILECSV_ITEM_PreviewList))
        dialog_resizeListBox(db, box, widthUnits,
                             height - mdlDialog_toPixels(db, kFpListVerticalMargins - kFpListTop));
    if (RawItemHdr* button = fp_item(db, RTYPE_PushButton, FILECSV_ITEM_ImportButton))
    {
        // Works on a copy of the present extent, so the button keeps its size and its left edge
        // and just its height on the dialog changes.
        Sextent extent = button->itemP->extent;
        extent.y = Int16(heightUnits - kFpButtonsUp);
        mdlDialog_itemSetExtent(db, button->itemP->itemIndex, &extent, false);
    }
    if (RawItemHdr* cancel = fp_item(db, RTYPE_PushButton, ITEMID_Cancel))
    {
        Sextent extent = cancel->itemP->extent;
        extent.x = Int16(widthUnits - kFpCancelLeft);
        extent.y = Int16(heightUnits - kFpButtonsUp);
        mdlDialog_itemSetExtent(db, cancel->itemP->itemIndex, &extent, false);
    }
}

int fileCSV_loadSettings(const MSWChar* argument)
{
    if (!fp_mayEditSettings())
        return QX_ERROR;
    WChar path[MAXFILELENGTH] = L"";
    const std::wstring given = fp_argument(argument);
    // The length test leaves room for the terminator in path, which wcscpy does not check. A path
    // that is too long or does not exist is not an error: the user is asked for a file instead.
    if (!given.empty() && given.size() < MAXFILELENGTH && qxFile_existsW(given.c_str()))
        std::wcscpy(path, given.c_str());
    else
    {
        FileOpenParams params{};
        params.defaultFilter = L"*.xml";
        params.filterList = FP_SETTINGS_FILTER;
        params.title = L"Load CSV Settings File";
        if (qxDialog_requestSingleFileExt(path, &params) != QX_SUCCESS || !path[0])
            return QX_ERROR;
    }
    XmlDomRef dom = nullptr;
    XmlNodeRef root = nullptr;
    if (mdlXMLDom_create(&dom) != SUCCESS)
        return QX_ERROR;
    // The root is fetched just when the file was loaded; otherwise it stays null, and the clean-up
    // below tests for that.
    const bool loaded = mdlXMLDom_load(dom, path) == SUCCESS && mdlXMLDom_getRootElement(&root, dom) == SUCCESS;
    if (loaded)
    {
        // Starts from a copy of the current settings, so values the file does not name are kept,
        // and the live record is replaced in one step once reading is done.
        DICTIONARY_SETTINGS_IMPORTDIALOG read = fp_settings();
        fp_readSettings(read, root);
        fp_settings() = read;
    }
    if (root)
        mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
    if (!loaded)
        return QX_ERROR;
    // An open preview was built with the old settings; it is closed and the import dialog started
    // again on the last file, which rebuilds list and window from the loaded values.
    if (MSDialog* preview = mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr))
    {
        mdlDialog_itemsSynch(preview);
        mdlWindow_close(preview, 0);
        fileCSV_importCSV(&gSettings, gSettings.lastImportFile, false);
    }
    return QX_SUCCESS;
}

int fileCSV_saveSettings(const MSWChar* argument)
{
    if (!fp_mayEditSettings())
        return QX_ERROR;
    WChar path[MAXFILELENGTH] = L"";
    const std::wstring given = fp_argument(argument);
    // Unlike loading, saving does not ask for the file to exist, since a new name is a normal case
    // here.
    if (!given.empty() && given.size() < MAXFILELENGTH)
        std::wcscpy(path, given.c_str());
    else
    {
        FileOpenParams params{};
        params.defaultFilter = L"*.xml";
        params.filterList = FP_SETTINGS_FILTER;
        params.title = L"Save CSV Settings File";
        if (mdlDialog_fileCreateExt(path, &params) != SUCCESS || !path[0])
            return QX_ERROR;
    }
    /* the old file stays until the new one is whole, and keeps its permissions */
    WChar temporary[MAXFILELENGTH] = L"";
    // Made beside the target so that the finished file ends up in the same folder; without a
    // temporary name nothing is written at all.
    if (qxFile_getTemporaryBesideW(temporary, path) != QX_SUCCESS || !temporary[0])
        return QX_ERROR;
    XmlDomRef dom = nullptr;
    // The steps stop at the first failure. dom may have been created by then, so it is freed below
    // whether or not the save worked.
    bool saved = mdlXMLDom_create(&dom) == SUCCESS && fp_buildSettings(dom) &&
                 mdlXMLDom_save(dom, XMLDOM_SAVE_FILE, temporary, nullptr, nullptr, L"UTF-8", false, true, false) ==
                     SUCCESS;
    if (dom)
        mdlXMLDom_free(dom);
    saved = saved && qxFile_replaceWithTemporaryW(path, temporary, false) == QX_SUCCESS;
    // After a failed save or replacement the temporary file is removed, so no partial file stays
    // next to the settings.
    if (!saved)
        _wremove(temporary);
    return saved ? QX_SUCCESS : QX_ERROR;
}

// The key-in's rest is passed on unparsed, as fp_argument trims it; the status is dropped, so a
// failure ends the command quietly at this level.
void cmd_quillmarsh_file_csvsettings_load(const MSWChar* unparsed)
{
    fileCSV_loadSettings(unparsed);
}

void cmd_quillmarsh_file_csvsettings_save(const MSWChar* unparsed)
{
    fileCSV_saveSettings(unparsed);
}

/* unity builds put other files after this one */
#undef FP_IMPORT
#undef FP_ITEM
#undef FP_COMBO
#undef FP_SPIN
#undef FP_WIDTH_EDIT
#undef FP_TYPE_EDIT
#undef FP_SETTINGS_FILTER
#undef FP_SETTINGS_ROOT
#undef FP_SETTINGS_COLUMN
