/* The feature row codec. */
#include "ftmIO.h"
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <unordered_map>
#include "comSymbMatchText.h"
#include "fDict.h"
#include "ftm.h"
#include "toolsServices.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureSymbText.h"
#include "fteDialog.h"
#include "fteTagValues.h"
#include "errorMsg.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureNoCase.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "qxFileSearch.h"
#include "mdlHeap.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxLevel.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxDBWin.h"
#include "server.h"
#include "qxMath.h"
#include "qxMisc.h"
#include "qxTextFont.h"
#include "qxData.h"
#include "qxTypes.h"
#include "winCrt.h"

// Describes the twelve range items of Extra_Info: the key, the check that switches the range on,
// the field with its text, and whether it is written just for text, dimension and note features.
// ftmIO_buildExtraInfo writes in this order and readRanges looks the keys up here, so one new row
// serves both directions. The cell-scale keys stay last, because FTMIO_RANGE_KEYS_CELL splits the
// table and the scale lock is written at the split. The keys are stored in rows: after a renaming,
// readRanges would stop at the old one.
const FtmIORangeKey ftmIO_rangeKeys[FTMIO_RANGE_KEYS] = {
    {"lv", &QXLIB_SYMBOLOGYCHECKS::iLevelRange, &QXLIB_SYMBOLOGYDIALOG::cLevelRangeA, false},
    {"co", &QXLIB_SYMBOLOGYCHECKS::iColourRange, &QXLIB_SYMBOLOGYDIALOG::cColourRangeA, false},
    {"wt", &QXLIB_SYMBOLOGYCHECKS::iWeightRange, &QXLIB_SYMBOLOGYDIALOG::cWeightRangeA, false},
    {"lc", &QXLIB_SYMBOLOGYCHECKS::iStyleRange, &QXLIB_SYMBOLOGYDIALOG::cStyleRangeA, false},
    {"st", &QXLIB_SYMBOLOGYCHECKS::iTextStyleRange, &QXLIB_SYMBOLOGYDIALOG::cTextStyleRangeA, true},
    {"ft", &QXLIB_SYMBOLOGYCHECKS::iFontRange, &QXLIB_SYMBOLOGYDIALOG::cFontRangeA, true},
    {"sd", &QXLIB_SYMBOLOGYCHECKS::iDimStyleRange, &QXLIB_SYMBOLOGYDIALOG::cDimStyleRangeA, true},
    {"tw", &QXLIB_SYMBOLOGYCHECKS::iTextWidthRange, &QXLIB_SYMBOLOGYDIALOG::cTextWidthRangeA, true},
    {"th", &QXLIB_SYMBOLOGYCHECKS::iTextHeightRange, &QXLIB_SYMBOLOGYDIALOG::cTextHeightRangeA, true},
    {"cx", &QXLIB_SYMBOLOGYCHECKS::iCellXScaleRange, &QXLIB_SYMBOLOGYDIALOG::cCellXScaleRangeA, false},
    {"cy", &QXLIB_SYMBOLOGYCHECKS::iCellYScaleRange, &QXLIB_SYMBOLOGYDIALOG::cCellYScaleRangeA, false},
    {"cz", &QXLIB_SYMBOLOGYCHECKS::iCellZScaleRange, &QXLIB_SYMBOLOGYDIALOG::cCellZScaleRangeA, false},
};


namespace ftmio_ {

using Lines = std::vector<std::string>;

// 1 sends exported features to the database, 2 to the dictionary file. It starts as 2, so an
// export before the first ftmIO_isDBWrite(1) goes to the file writer.
int gMode = 2;
// One state for the whole module, so two progress runs cannot overlap: a second start replaces the
// first one's total and bar.
FTMIO_PROGRESS gProgress{};

// Special_Flags bits
enum : UInt32
{
    // These values are stored in the rows, so a bit keeps its meaning for good and a new switch
    // takes a free one. SF_First bits belong to the draft scale mode, SF_Second bits to the cell
    // scale mode. ftmIO_buildSpecialFlags writes them and applySpecialFlags reads them; a new bit
    // needs both.
    SF_Open = 0x1, SF_PointCell = 0x2, SF_LineSpacing = 0x4, SF_StyleNone = 0x8, SF_ThreeState = 0x10,
    SF_CellType = 0x80, SF_SecondZero = 0x100, SF_ScaleByDrawing = 0x200, SF_LibChecksum = 0x400,
    SF_LevelChecksum = 0x800, SF_SecondTwo = 0x1000, SF_InLibrary = 0x2000, SF_FirstZero = 0x4000,
    SF_FirstTwo = 0x8000, SF_CellTags = 0x10000, SF_TagsRequired = 0x20000, SF_Kind40 = 0x40000,
    SF_Kind80 = 0x80000, SF_DataFieldCount = 0x100000, SF_DataFields = 0x200000, SF_AnnotCheck = 0x400000,
    SF_AnnotScale = 0x800000, SF_AnnotCellCheck = 0x1000000, SF_AnnotCell = 0x2000000, SF_IgnoreItems = 0x4000000
};
// Used for a row without Special_Flags: 0x15 is SF_Open (0x1), SF_LineSpacing (0x4) and
// SF_ThreeState (0x10). With no zero or two bits set, both scale modes come out as 1.
constexpr UInt32 kDefaultSpecialFlags = 0x15;

// The buffer fits a 64-bit long too: at most 20 characters with the sign, and the terminator.
std::string decimal(long value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    return buffer;
}

// A record's text may fill its array without a terminator, so the length is searched for within
// maxChars and no further.
std::string field(const char* text, size_t maxChars)
{
    return std::string(text, strnlen(text, maxChars));
}

// the value of a column, or null when it is absent or empty
const wchar_t* column(const MS_sqlda* row, const wchar_t* name, bool* present = nullptr)
{
    // a row is looked up a score of times: the first letters turn most columns away
    for (int i = 0; i < row->numColumns; ++i)
        if (row->name[i] && noCase_equal(row->name[i], name))
        {
            if (present)
                *present = true;
            // A column that is there but empty gives null with present set to true, so a caller
            // can tell it from a column the row does not have.
            return row->value[i] && row->value[i][0] ? row->value[i] : nullptr;
        }
    if (present)
        *present = false;
    return nullptr;
}

// The missing value stands in for an absent or empty column only. A text that does not start with
// a number gives 0, as wcstol does.
long number(const MS_sqlda* row, const wchar_t* name, long missing)
{
    const wchar_t* v = column(row, name);
    return v ? std::wcstol(v, nullptr, 10) : missing;
}

/* the same for a column found already */
const wchar_t* column(const MS_sqlda* row, const FtmIOColumns& columns, FtmIOColumn known)
{
    const int i = columns.at[known];
    /* columns found in another descriptor may point past this one's */
    return i >= 0 && i < row->numColumns && row->value[i] && row->value[i][0] ? row->value[i] : nullptr;
}

long number(const MS_sqlda* row, const FtmIOColumns& columns, FtmIOColumn known, long missing)
{
    const wchar_t* v = column(row, columns, known);
    return v ? std::wcstol(v, nullptr, 10) : missing;
}

// The copy comes from malloc and belongs to the caller. Null stays null, and a failed allocation
// gives null as well.
wchar_t* copyText(const wchar_t* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (copy)
        std::wmemcpy(copy, text, n);
    return copy;
}

// Converts to Windows-1252 with room for two bytes a character and the terminator. The second
// resize cuts at the first zero byte, so the string's size matches its visible text.
std::string narrow(const wchar_t* text)
{
    std::string out(std::wcslen(text) * 2 + 1, '\0');
    out.resize(qxData_wideToCp1252Field(out.data(), out.size(), text));
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Removes blanks only; tabs and other white space stay part of the text.
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// removes one enclosing pair of double quotes, undoubling the quotes inside
std::string unquote(const std::string& text)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return text;
    std::string out;
    // The loop stops before the closing quote, and the i + 2 test keeps that quote from being
    // taken as the second half of a pair. Six characters such as "a""b" give a"b.
    for (size_t i = 1; i + 1 < text.size(); ++i)
    {
        out += text[i];
        if (text[i] == '"' && text[i + 1] == '"' && i + 2 < text.size())
            ++i;
    }
    return out;
}

// the stored key-in text without its line breaks
std::string keyinText(const char* keyin)
{
    // Reads at most FEATUREKEYIN_MAX characters. Line breaks are dropped, not turned into blanks,
    // so the words around one are joined.
    std::string text;
    for (const char* p = keyin; *p && p - keyin < FEATUREKEYIN_MAX; ++p)
        if (*p != '\r' && *p != '\n')
            text += *p;
    return text;
}

// The one quoting rule of the composite columns: a text in double quotes with its own
// quotes doubled; unquote() undoes it.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text)
        out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

// quoted when the text holds one of the specials, a double quote or a ";" (which would
// end the item or its section), or begins or ends with a blank (which the reader trims)
std::string quoteIf(const std::string& item, const char* specials)
{
    // Three reasons to quote: a character the caller's list uses as separator, a quote or
    // semicolon, which would upset the outer split, and an outer blank, which trim would take off
    // on reading.
    const bool needed = item.find_first_of(specials) != std::string::npos ||
                        item.find_first_of("\";") != std::string::npos ||
                        (!item.empty() && (item.front() == ' ' || item.back() == ' '));
    return needed ? quoted(item) : item;
}

// A double quote opens a quoted text only where the writer puts one: at the start of an
// item or value (after ";", ":", "=", "." or at the start, blanks aside). Inside, a doubled
// quote is one quote and a single one closes. So a quote in the middle of an unquoted value
// (rows of earlier writers) is a character of the value, not the start of a quote that
// would swallow the items after it.
bool opensQuote(const std::string& text, size_t at)
{
    size_t i = at;
    while (i > 0 && text[i - 1] == ' ')
        --i;
    return i == 0 || std::strchr(";:=.", text[i - 1]) != nullptr;
}

// the index just past the quoted text that opens at at (its closing quote), or the end
size_t pastQuoted(const std::string& text, size_t at)
{
    // Starts behind the opening quote. A doubled quote is stepped over as one character; a text
    // whose quote is never closed runs to the end.
    for (size_t i = at + 1; i < text.size(); ++i)
        if (text[i] == '"')
        {
            if (i + 1 < text.size() && text[i + 1] == '"')
                ++i;
            else
                return i + 1;
        }
    return text.size();
}

// splits at the separator outside quoted texts; with keys, a separator ends an item only
// when blanks and then the end or one of the keys (each with its "=") follow it, so that an
// unquoted value holding the separator (a font "Arial.Bold" of an earlier writer) stays whole
std::vector<std::string> split(const std::string& text, char separator,
                               std::initializer_list<const char*> keys = {})
{
    // Decides whether the separator at this place ends the item. Without keys it does; with keys
    // it does only before the end of the text or before a known key and its "=".
    auto endsItem = [&](size_t at) {
        if (keys.size() == 0)
            return true;
        size_t next = at + 1;
        while (next < text.size() && text[next] == ' ')
            ++next;
        if (next == text.size())
            return true;
        for (const char* key : keys)
        {
            const size_t n = std::strlen(key);
            if (text.compare(next, n, key) == 0 && next + n < text.size() && text[next + n] == '=')
                return true;
        }
        return false;
    };
    // Starts with one empty item, so an empty text gives one empty item and a trailing separator
    // gives an empty last one. Callers skip it or stop there.
    std::vector<std::string> items(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '"' && opensQuote(text, i))
        {
            // The quoted part is copied with its quotes, since unquote comes later on the single
            // item. The loop adds 1 to i, so it is set to the last character copied.
            const size_t end = pastQuoted(text, i);
            items.back() += text.substr(i, end - i);
            i = end - 1;
        }
        else if (text[i] == separator && endsItem(i))
            items.emplace_back();
        else
            items.back() += text[i];
    }
    return items;
}

// Cuts the value to maxChars and to the array, whichever is smaller, and terminates it. Bytes
// behind the terminator keep their old content, which is zero in a record that came zeroed.
template <size_t N> void setText(char (&field)[N], const std::string& value, size_t maxChars = N - 1)
{
    const size_t n = std::min(value.size(), std::min(maxChars, N - 1));
    std::memcpy(field, value.data(), n);
    field[n] = 0;
}

// Ties a word of the styleoverrides list to its bit in iTextStyleDifferences. The words are stored
// in rows, and the same table serves writing and reading.
struct StyleOverride
{
    const char* name;
    Int32       bit;
};

// in written order
const StyleOverride kStyleOverrides[] = {
    {"font", COMSYMB_TEXTSTYLE_FONT},      {"size", COMSYMB_TEXTSTYLE_SIZE},
    {"space", COMSYMB_TEXTSTYLE_LINESPACING}, {"lstyp", COMSYMB_TEXTSTYLE_LINESPACINGTYPE},
    {"colr", COMSYMB_TEXTSTYLE_COLOUR},    {"styl", COMSYMB_TEXTSTYLE_SLANT},
    {"chsp", COMSYMB_TEXTSTYLE_CHARSPACING}, {"just", COMSYMB_TEXTSTYLE_JUST},
    {"line", COMSYMB_TEXTSTYLE_UNDERLINE}, {"othr", COMSYMB_TEXTSTYLE_MISC},
};

// Finds the word anywhere, not just between commas. This works for the style words because none of
// them is contained in another; a new word must keep to that.
bool containsNoCase(const std::string& text, const char* word)
{
    const size_t n = std::strlen(word);
    for (size_t i = 0; i + n <= text.size(); ++i)
        if (_strnicmp(text.c_str() + i, word, n) == 0)
            return true;
    return false;
}

// The feature types for which the text-only range keys and, beside cells, the scale lock are
// written.
bool isTextKind(int type)
{
    return type == QXFEATURE_TYPE_Text || type == QXFEATURE_TYPE_Dimension || type == QXFEATURE_TYPE_Note;
}

// Reads the items of a "range:" section. Keys are compared without case, and the first item
// without "=" or with an unknown key ends the reading, so items behind it are ignored. An item is
// unquoted as a whole, key included, because the writer quotes it that way.
void readRanges(QXLIB_SYMBOLOGYDIALOG& d, const std::string& body)
{
    for (const std::string& raw : split(body, ';'))
    {
        const std::string item = unquote(trim(raw));
        const size_t eq = item.find('=');
        // The section ends in ";", so the last item of the split is empty and ends the loop here.
        if (eq == std::string::npos)
            break;
        const std::string value = item.substr(eq + 1);
        if (_strnicmp(item.c_str(), "DraftByRanges=", 14) == 0)
        {
            // The item's presence is what counts: the value behind "=" is not looked at.
            d.checks.iDraftByRanges = 1;
            continue;
        }
        if (_strnicmp(item.c_str(), "reg", 3) == 0)
        {
            // Three letters are enough for "regex" and for "scalelock" below. Both are tested
            // before the table, whose keys have two letters and "=".
            d.iRangeWildcardLevel = Int32(std::atoi(value.c_str()));
            continue;
        }
        if (_strnicmp(item.c_str(), "sca", 3) == 0)
        {
            d.checks.biScaleLock = UInt8(std::atoi(value.c_str()));
            continue;
        }
        const FtmIORangeKey* known = nullptr;
        for (const FtmIORangeKey& k : ftmIO_rangeKeys)
            if (item.size() >= 3 && _strnicmp(item.c_str(), k.key, 2) == 0 && item[2] == '=')
                known = &k;
        if (!known)
            break;
        std::string v = value;
        // The dimension style may carry its key twice: "sd=sd=Iso" leaves the value "sd=Iso",
        // which becomes "Iso" here.
        if (std::strcmp(known->key, "sd") == 0 && v.compare(0, 3, "sd=") == 0)
            v.erase(0, 3);
        // A range is switched on even when its text is empty, since the key alone says that it was
        // on.
        d.checks.*(known->check) = 1;
        setText(d.*(known->value), v);
    }
    // Drafting by ranges makes sense only with a range switched on, so the switch is cleared when
    // none was read. This has to follow the loop, as its item may come before or after others.
    if (!fteDialog_anyRangesOn(&d))
        d.checks.iDraftByRanges = 0;
}

// Reads the "props:" items. The keys tell split which full stops end an item: "ft=No.2. ftgp=1. "
// gives "ft=No.2", "ftgp=1" and a blank item, which is skipped. A new property key must be added
// to that list too, or its item would be joined to the one before it. Keys are compared with case
// here, unlike in readRanges.
void readProps(QXLIB_SYMBOLOGYDIALOG& d, const std::string& body)
{
    for (const std::string& raw : split(body, '.', {"ft", "ftgp", "maxsize", "maxcomps"}))
    {
        const std::string item = trim(raw);
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            break;
        const std::string key = item.substr(0, eq);
        const std::string value = unquote(item.substr(eq + 1));
        if (key == "ft")
        {
            d.checks.iTextFont = 1;
            setText(d.required.cFontNameA, value, 255);
        }
        else if (key == "ftgp")
            d.required.biFontType = UInt8(std::atoi(value.c_str()));
        else if (key == "maxsize" || key == "maxcomps")
        {
            // One check covers both limits, and biMaxSizeByMemory tells which of them holds:
            // "maxsize" sets the memory size, "maxcomps" the component count. If a row had both,
            // the last one would decide.
            d.checks.iMaxSize = 1;
            d.checks.biMaxSizeByMemory = key == "maxsize";
            (key == "maxsize" ? d.required.dMemorySizeKB : d.required.dComponentCount) = std::atof(value.c_str());
        }
        else
            break;
    }
}

// Reads the "tags:" items, each key switching on its own check beside storing its text. No key
// list is given to split, so a full stop outside quotes ends an item; the writer therefore quotes
// values holding one. An unknown key ends the reading.
void readTags(QXLIB_SYMBOLOGYDIALOG& d, const std::string& body)
{
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    for (const std::string& raw : split(body, '.'))
    {
        const std::string item = trim(raw);
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            break;
        const std::string key = item.substr(0, eq);
        const std::string value = unquote(item.substr(eq + 1));
        if (key == "set")
            c.biTagSets = 1, setText(r.cTagSetsA, value);
        else if (key == "def")
            c.biTags = 1, setText(r.cTagNamesA, value);
        else if (key == "sym")
            c.biTagSymbology = 1, setText(r.cTagSymbologyA, value);
        else if (key == "macro")
            c.biTagMacro = 1, setText(r.cTagMacroA, value);
        else if (key == "values")
            c.biTagValues = 1, setText(r.cTagValuesA, value);
        else if (key == "regex")
            d.iTagWildcardLevel = Int32(std::atoi(value.c_str()));
        else if (key == "num")
        {
            c.biTagCount = 1;
            // The operator is the run of comparison characters at the front, at most two. From
            // ">=3" op becomes ">=" and the count is read behind it as 3.
            const size_t digits = value.find_first_not_of("<>=");
            const std::string op = value.substr(0, std::min(digits, size_t(2)));
            // Equal stands when the value has no operator or one the loop does not find. The loop
            // compares with the texts fteDialog_getCompareOperatorString gives, the same ones the
            // writer uses, so the two cannot drift apart.
            r.iTagSetCountOperator = QXMATH_LOGIC_Equal;
            for (int code = QXMATH_LOGIC_LessThan; code <= QXMATH_LOGIC_GreaterThan; ++code)
            {
                wchar_t text[3] = L"";
                fteDialog_getCompareOperatorString(text, code);
                if (narrow(text) == op)
                    r.iTagSetCountOperator = QXMATH_LOGIC_Operator(code);
            }
            r.dTagSetCount = std::atof(value.c_str() + op.size());
        }
        else
            break;
    }
}

// Unpacks Special_Flags into the record. A clear bit leaves its field untouched, so the record has
// to be zero beforehand. It must also run before setType, which reads bOpen to choose the feature
// type.
void applySpecialFlags(QXLIB_SYMBOLOGYDIALOG& d, UInt32 f)
{
    // the record is zero: a switch that is off is not written, and its page not touched
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    auto on = [f](auto& field, UInt32 bit) {
        if (f & bit)
            field = 1;
    };
    on(r.bOpen, SF_Open);
    if (!(f & SF_PointCell))
        r.iGraphicCell = 1;
    if (f & SF_StyleNone)
    {
        // The "no style" choice travels as a bit, and both the check and the style's reserved name
        // are restored from it.
        c.iTextStyle = 1;
        qxData_wideToZeroCp1252Field(r.cTextStyleA, sizeof r.cTextStyleA, L"" QXSYMB_STYLE_NONE);
    }
    on(c.iCellType, SF_CellType);
    on(r.iLineStyleScaleByDrawingScale, SF_ScaleByDrawing);
    on(c.iCellLibraryChecksum, SF_LibChecksum);
    on(c.iCellLevelChecksum, SF_LevelChecksum);
    on(c.iCellLibrary, SF_InLibrary);
    on(c.iCellTags, SF_CellTags);
    on(d.biCellTagsRequired, SF_TagsRequired);
    on(c.iDataFieldCount, SF_DataFieldCount);
    on(c.iDataFields, SF_DataFields);
    on(c.iAnnotationScale, SF_AnnotCheck);
    on(r.iAnnotationScaleOn, SF_AnnotScale);
    on(c.iAnnotationCell, SF_AnnotCellCheck);
    on(c.iIgnoreItemTypes, SF_IgnoreItems);
    // The three cell kinds are gathered first and written together, so that iCellFlags is not
    // touched when none of them is set.
    Int32 kinds = 0;
    if (f & SF_Kind40)
        kinds |= 0x40;
    if (f & SF_Kind80)
        kinds |= 0x80;
    if (f & SF_AnnotCell)
        kinds |= QXSYMB_CELL_ANNOTATION;
    if (kinds)
        r.iCellFlags = kinds;
    // a mode of 0 is left as it is, the page it lies on often holds nothing else
    auto mode = [](Int32& field, Int32 value) {
        if (value)
            field = value;
    };
    // Rows with SF_ThreeState keep two modes of three values: the two bit gives 2, the zero bit 0,
    // neither 1. Rows without it knew one switch for both: SF_SecondZero leaves both modes at 0,
    // otherwise both are 1.
    if (f & SF_ThreeState)
    {
        mode(r.iCellScaleMode, (f & SF_SecondTwo) ? 2 : (f & SF_SecondZero) ? 0 : 1);
        mode(r.iDraftScaleMode, (f & SF_FirstTwo) ? 2 : (f & SF_FirstZero) ? 0 : 1);
    }
    else if (!(f & SF_SecondZero))
        r.iCellScaleMode = r.iDraftScaleMode = 1;
}

// rows written before Match_Types existed: one column per match switch
struct LegacyMatch
{
    // The switch column of the old layout, and beside it the index in iElmTypes that it sets.
    const wchar_t* column;
    int            elementType;
};

const LegacyMatch kCellMatches[] = {{L"Cell_Match_Normal", CELL_HEADER_ELM}, {L"Cell_Match_Shared", SHARED_CELL_ELM}};
const LegacyMatch kLinearMatches[] = {
    {L"Linear_Match_Line", LINE_ELM},         {L"Linear_Match_LineString", LINE_STRING_ELM},
    {L"Linear_Match_Arc", ARC_ELM},           {L"Linear_Match_Curve", CURVE_ELM},
    {L"Linear_Match_Chain", CMPLX_STRING_ELM}, {L"Linear_Match_Bspline", BSPLINE_CURVE_ELM}};
// The order matters: for linear features readLegacyColumns takes the first three entries only, so
// the B-spline entry has to stay last.
const LegacyMatch kShapeMatches[] = {{L"Shape_Match_Normal", SHAPE_ELM},
                                     {L"Shape_Match_Complex", CMPLX_SHAPE_ELM},
                                     {L"Shape_Match_Ellipse", ELLIPSE_ELM},
                                     {L"Shape_Match_Bspline", BSPLINE_CURVE_ELM}};
const LegacyMatch kTextMatches[] = {{L"Text_Match_Normal", TEXT_ELM},
                                    {L"Text_Match_Node", TEXT_NODE_ELM},
                                    {L"Text_Match_Dimension", DIMENSION_ELM},
                                    {L"Text_Match_Tag", ATTRIBUTE_ELM}};

// A column that is absent or empty leaves its element type as it was; any number other than 0
// switches it on.
void readMatches(QXLIB_SYMBOLOGYDIALOG& d, const MS_sqlda* row, const LegacyMatch* matches, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (const wchar_t* v = column(row, matches[i].column))
            d.checks.iElmTypes[matches[i].elementType] = std::wcstol(v, nullptr, 10) != 0;
}

// Stores 0 or 1 whatever number the row holds, and leaves the check alone when the column has no
// value.
void readSwitch(Int32& check, const MS_sqlda* row, const wchar_t* name)
{
    if (const wchar_t* v = column(row, name))
        check = std::wcstol(v, nullptr, 10) != 0;
}

template <class T> void readNumber(T& field, const MS_sqlda* row, const wchar_t* name)
{
    if (const wchar_t* v = column(row, name))
        field = T(std::wcstol(v, nullptr, 10));
}

// The smaller of the array and maxChars + 1 is the room given to the conversion; the extra one is
// for the terminator.
template <size_t N> void readText(char (&field)[N], const MS_sqlda* row, const wchar_t* name, size_t maxChars)
{
    if (const wchar_t* v = column(row, name))
        qxData_wideToZeroCp1252Field(field, std::min(N, maxChars + 1), v);
}

// QX_ERROR for a feature type these columns never described
int readLegacyColumns(QXLIB_SYMBOLOGYDIALOG& d, const MS_sqlda* row)
{
    // Fills the checks and symbology from the separate columns of old rows. The shared columns
    // come first, then those of the feature type, so d.iType must be set before the call. Levels
    // and fonts stored as numbers are turned into names through the active model.
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    DgnModelRefP model = mdlModelRef_getActive();
    readSwitch(c.iColour, row, L"Match_Colour");
    readSwitch(c.iWeight, row, L"Match_Weight");
    readSwitch(c.iStyle, row, L"Match_Style");
    readSwitch(c.iLevel, row, L"Match_Level");
    readNumber(r.iColour, row, L"Colour");
    readNumber(r.iWeight, row, L"Weight");
    readText(r.cLineStyleA, row, L"StyleName", 63);
    if (column(row, L"MSLevel"))
        qxLevel_getNameFromLevelCodeA(r.cLevelNameA, unsigned(number(row, L"MSLevel", 0)), model, true, false);
    switch (d.iType)
    {
    case QXFEATURE_TYPE_Cell:
        readMatches(d, row, kCellMatches, std::size(kCellMatches));
        readSwitch(c.iCellName, row, L"Cell_Match_Name");
        readText(r.cCellNameA, row, L"Cell_Name", 511);
        return QX_SUCCESS;
    case QXFEATURE_TYPE_Linear:
        readMatches(d, row, kLinearMatches, std::size(kLinearMatches));
        // With shapes checked as linear, the first three shape switches count as well. The fourth,
        // Shape_Match_Bspline, sets the same element type as Linear_Match_Bspline and would
        // overwrite it.
        if (gSettings.config.bCheckShapesAsLinear)
            readMatches(d, row, kShapeMatches, 3);
        return QX_SUCCESS;
    case QXFEATURE_TYPE_Shape:
        readMatches(d, row, kShapeMatches, std::size(kShapeMatches));
        readSwitch(c.iFill, row, L"Shape_Match_FillType");
        readSwitch(c.iFillColour, row, L"Shape_Match_FillColour");
        readNumber(r.iFilled, row, L"Shape_FillType");
        readNumber(r.iFillColour, row, L"Shape_FillColour");
        return QX_SUCCESS;
    case QXFEATURE_TYPE_Text:
        readMatches(d, row, kTextMatches, std::size(kTextMatches));
        readSwitch(c.iTextWidth, row, L"Text_Match_Width");
        readSwitch(c.iTextHeight, row, L"Text_Match_Height");
        readSwitch(c.iTextFont, row, L"Text_Match_FontName");
        if (const wchar_t* v = column(row, L"Text_FontWidth"))
            r.dTextWidth = std::wcstod(v, nullptr);
        if (const wchar_t* v = column(row, L"Text_FontHeight"))
            r.dTextHeight = std::wcstod(v, nullptr);
        if (const wchar_t* v = column(row, L"Text_FontName"))
        {
            // a font kept by its number in the active model
            wchar_t name[512];
            // A name made of digits only is taken as a font number. If the model does not know
            // that number, the text is kept as the font's name.
            const bool digits = std::wcsspn(v, L"0123456789") == std::wcslen(v);
            if (digits && qxText_getFontNameFromNum(name, int(std::wcstol(v, nullptr, 10)), model) == QX_SUCCESS)
                qxData_wideToZeroCp1252Field(r.cFontNameA, sizeof r.cFontNameA, name);
            else
                readText(r.cFontNameA, row, L"Text_FontName", 255);
        }
        return QX_SUCCESS;
    // These two have no match columns, so the shared ones above are all there is to read.
    case QXFEATURE_TYPE_Command:
    case QXFEATURE_TYPE_Separator:
        return QX_SUCCESS;
    default:
        return QX_ERROR;
    }
}

// the Type column: negative feature type for the kinds without a host element type
int typeColumn(const QXLIB_SYMBOLOGYDIALOG& d)
{
    // The sign tells the two meanings apart: minus the feature type for the listed kinds,
    // otherwise the element type as it is. setType undoes it, and its list of cases must match
    // this one.
    switch (d.iType)
    {
    case QXFEATURE_TYPE_Command:
    case QXFEATURE_TYPE_Separator:
    case QXFEATURE_TYPE_Note:
    case QXFEATURE_TYPE_Hatch:
    case QXFEATURE_TYPE_3DObject:
    case QXFEATURE_TYPE_AnyElement:
        return -d.iType;
    default:
        return d.required.iElementType;
    }
}

// Turns the Type column back into feature type and element type. For 0 and above the feature type
// is worked out from the element type and bOpen; the negative kinds name it directly and get
// element type 0. An unlisted negative number leaves iType as the caller set it.
void setType(QXLIB_SYMBOLOGYDIALOG& d, long type)
{
    if (type >= 0)
    {
        // The element type goes in first, since feature_setElmTypeMask is given nothing but the
        // dialog to work from.
        d.required.iElementType = Int32(type);
        feature_setElmTypeMask(&d);
        d.iType = feature_getFeatureType(int(type), d.required.bOpen != 0);
        return;
    }
    switch (type)
    {
    case -QXFEATURE_TYPE_Command:
    case -QXFEATURE_TYPE_Separator:
    case -QXFEATURE_TYPE_Note:
    case -QXFEATURE_TYPE_Hatch:
    case -QXFEATURE_TYPE_3DObject:
    case -QXFEATURE_TYPE_AnyElement:
        d.iType = Int32(-type);
        break;
    default:
        break;
    }
    d.required.iElementType = 0;
}

// an 8-bit record text as a quoted SQL value: apostrophes doubled, line feeds dropped
std::wstring sqlText(const std::string& text, size_t maxChars)
{
    // maxChars limits the stored text, so the cut comes before the apostrophes are doubled and
    // cannot split a pair.
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(qxData_wideFromCp1252Field(wide.data(), wide.size(), text.c_str(), std::min(text.size(), maxChars)));
    wide.resize(std::wcslen(wide.c_str()));
    // Room for the worst case, in which each character is an apostrophe and is doubled. O'Hara
    // becomes 'O''Hara' with the outer quotes.
    std::wstring out(wide.size() * 2 + 1, L'\0');
    qxDBUtils_convertString(out.data(), wide.c_str());
    out.resize(std::wcslen(out.c_str()));
    return L"'" + out + L"'";
}

// Inserts one row, in one of three forms. A group gets its name, description, flags and ids; a
// separator its type and ids; other features get all columns. The statement's columns and values
// have to stay in the same order. A failing insert is logged here, so callers only pass the status
// on.
int exportToDB(const QXLIB_SYMBOLOGYFEATURE* feature, const wchar_t* table)
{
    const QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    const int id = feature->iId;
    // 0 means that the feature has no parent. On import an id that is not found puts the row under
    // the root.
    const int parentId = feature->pParent ? feature->pParent->iId : 0;
    const std::wstring t = table;
    const std::wstring ids = std::to_wstring(id) + L", " + std::to_wstring(parentId);
    std::wstring sql;
    if (feature_isGroup(feature))
        sql = L"INSERT INTO " + t + L" (Feature, Description, Flags, Id, ParentId) VALUES (" +
              sqlText(field(d.cNameA, sizeof d.cNameA), 254) + L", " + sqlText(field(d.cDescrA, sizeof d.cDescrA), 254) +
              L", " + std::to_wstring(long(feature->iFlags)) + L", " + ids + L");";
    else if (d.iType == QXFEATURE_TYPE_Separator)
        sql = L"INSERT INTO " + t + L" (Type, Id, ParentId) VALUES (-5, " + ids + L");";
    else
    {
        // The texts come from the lines of the file format: 0 is the name, 1 the description, 6
        // Match_Types, 8 ElmType_Info and 9 Extra_Info. A change of the line order in
        // ftmIO_buildRowLines must be followed here. The key-in lines are not used, because the
        // database's key-in is cut first.
        Lines lines;
        ftmIO_buildRowLines(feature, lines);
        // the database keeps the first 4095 characters of the key-in; each piece is
        // quoted on its own so that no doubled apostrophe is cut in half
        const std::string keyin = keyinText(d.cKeyinA).substr(0, 4095);
        std::string pieces[4];
        ftmIO_buildUserKeyinColumns(keyin.c_str(), pieces);
        sql = L"INSERT INTO " + t +
              L" (Feature, Description, Flags, Type, Id, ParentId, Match_Types, Special_Flags, ElmType_Info, "
              L"Extra_Info, UserKeyin1, UserKeyin2, UserKeyin3, UserKeyin4) VALUES (" +
              sqlText(lines[0], 254) + L", " + sqlText(lines[1], 254) + L", " + std::to_wstring(long(feature->iFlags)) +
              L", " + std::to_wstring(typeColumn(d)) + L", " + ids + L", " + sqlText(lines[6], 255) + L", " +
              std::to_wstring(long(ftmIO_buildSpecialFlags(&d))) + L", " + sqlText(lines[8], 2000) + L", " +
              sqlText(lines[9], 2000);
        for (const std::string& piece : pieces)
            sql += L", " + sqlText(piece, FTMIO_KEYIN_PIECE);
        sql += L");";
    }
    const int status = qxDB_processSQL(sql.c_str());
    if (status != QX_SUCCESS)
    {
        std::wstring heading = L"ERROR: Couldn't export table '" + t + L"'";
        // the database layer adds the server's text for positive statuses only
        wchar_t driver[1024] = L"";
        if (status < 0)
            qxDB_getDriverErrorText(driver, 1024, status);
        if (driver[0])
            heading += L"\n\n" + std::wstring(driver);
        errorMsg_logDBError(heading.c_str(), status);
    }
    return status;
}

// Carries the table name into the walk and the last status out of it, as the walk's callback has
// one data pointer.
struct ListExport
{
    const wchar_t* table;
    int            status;
};

// The status is kept in the list as well as returned: the return value steers the walk, the kept
// one is what ftmIO_exportFeatureList gives back.
int exportNode(QXLIB_SYMBOLOGYFEATURE* node, void* data)
{
    auto* list = static_cast<ListExport*>(data);
    list->status = ftmIO_exportFeature(node, list->table);
    return list->status;
}

} // namespace ftmio_

// Replaces each line break by one blank, so that a field stays on its line in the file. A carriage
// return with a line feed counts as one break: "a\r\nb" becomes "a b". Nothing marks the place, so
// the break does not come back on reading.
std::string ftmIO_asOneLine(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

// Sets and asks at once: 1 and 2 change the mode, any other value, such as the 0 used below, only
// returns it. The mode stays until the next change, so an export must set it before its first
// feature.
int ftmIO_isDBWrite(int mode)
{
    if (mode == 1 || mode == 2)
        ftmio_::gMode = mode;
    return ftmio_::gMode;
}

// Packs the switches that have no column of their own. The bits must mirror applySpecialFlags.
UInt32 ftmIO_buildSpecialFlags(const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    const QXLIB_SYMBOLOGYCHECKS&  c = dialog->checks;
    // Written for each feature, so that the reader takes the two scale modes from their own bits
    // and not by the rule for older rows.
    UInt32 f = ftmio_::SF_ThreeState;
    auto on = [&](bool set, UInt32 bit) {
        if (set)
            f |= bit;
    };
    on(r.bOpen, ftmio_::SF_Open);
    // The bit has the opposite sense of the field: it is set when iGraphicCell is 0, and the
    // reader sets iGraphicCell to 1 when the bit is missing.
    on(!r.iGraphicCell, ftmio_::SF_PointCell);
    on(r.iLineSpacingType & 1, ftmio_::SF_LineSpacing);
    on(c.iTextStyle && std::strcmp(r.cTextStyleA, QXSYMB_STYLE_NONE) == 0, ftmio_::SF_StyleNone);
    on(c.iCellType, ftmio_::SF_CellType);
    // Each scale mode has a bit for 0 and one for 2. Mode 1 has none and is read from the absence
    // of both.
    on(r.iCellScaleMode == 0, ftmio_::SF_SecondZero);
    on(r.iCellScaleMode == 2, ftmio_::SF_SecondTwo);
    on(r.iDraftScaleMode == 0, ftmio_::SF_FirstZero);
    on(r.iDraftScaleMode == 2, ftmio_::SF_FirstTwo);
    on(r.iLineStyleScaleByDrawingScale, ftmio_::SF_ScaleByDrawing);
    on(c.iCellLibraryChecksum, ftmio_::SF_LibChecksum);
    on(c.iCellLevelChecksum, ftmio_::SF_LevelChecksum);
    on(c.iCellLibrary, ftmio_::SF_InLibrary);
    on(c.iCellTags, ftmio_::SF_CellTags);
    on(dialog->biCellTagsRequired, ftmio_::SF_TagsRequired);
    on(r.iCellFlags & 0x40, ftmio_::SF_Kind40);
    on(r.iCellFlags & 0x80, ftmio_::SF_Kind80);
    on(c.iDataFieldCount, ftmio_::SF_DataFieldCount);
    on(c.iDataFields, ftmio_::SF_DataFields);
    on(c.iAnnotationScale, ftmio_::SF_AnnotCheck);
    on(r.iAnnotationScaleOn, ftmio_::SF_AnnotScale);
    on(c.iAnnotationCell, ftmio_::SF_AnnotCellCheck);
    on(r.iCellFlags & QXSYMB_CELL_ANNOTATION, ftmio_::SF_AnnotCell);
    on(c.iIgnoreItemTypes, ftmio_::SF_IgnoreItems);
    return f;
}

// Writes one feature to the target ftmIO_isDBWrite has chosen. Features that are left out are no
// error: the result is QX_SUCCESS without a row and without a progress step.
int ftmIO_exportFeature(const QXLIB_SYMBOLOGYFEATURE* feature, const wchar_t* tableName)
{
    if (ftmIO_isDBWrite(0) == 2)
    {
        // file mode: the fourteen lines go to the dictionary writer's open output, if any
        ftmio_::Lines lines;
        ftmIO_buildRowLines(feature, lines);
        for (const std::string& line : lines)
            fDict_writeColumn(line.c_str(), nullptr);
        // No lines means that the feature was left out, and the bar must not count it.
        if (!lines.empty())
            ftmIO_stepProgress();
        return QX_SUCCESS;
    }
    // Flagged features are skipped here as ftmIO_buildRowLines does for files, so both targets
    // leave out the same ones. The type range below follows it too.
    if (ftmIO_isDBWrite(0) != 1 || !feature || !tableName || !tableName[0] || (feature->iFlags & QXFEATURE_FLAG_Flagged))
        return QX_SUCCESS;
    if (!feature_isGroup(feature) &&
        (feature->dialog.iType < QXFEATURE_TYPE_Cell || feature->dialog.iType > QXFEATURE_TYPE_AnyElement))
        return QX_SUCCESS;
    const int status = ftmio_::exportToDB(feature, tableName);
    if (status == QX_SUCCESS)
        ftmIO_stepProgress();
    return status;
}

int ftmIO_exportFeatureList(QXLIB_SYMBOLOGYFEATURE* root, const wchar_t* tableName)
{
    // the walk stops at the first failing row, whose status the caller gets
    ftmio_::ListExport list{tableName, QX_SUCCESS};
    featureTable_modifyFeatureList(root, ftmio_::exportNode, &list);
    return list.status;
}

const FTMIO_PROGRESS* ftmIO_getProgress()
{
    return &ftmio_::gProgress;
}

// Starts the count of features at 0 and keeps the bar, which ftmIO_endProgress closes. The bar may
// be null, and then only the counting takes place.
void ftmIO_startProgress(int total, MSDialog* bar)
{
    gSettings.dialog.ftm.selected.iNumFeatures = 0;
    ftmio_::gProgress = FTMIO_PROGRESS{total, 0, 0, bar};
}

// Called once for each feature written. The count in the settings goes up even when the total is 0
// or 1 and no percentage is worked out.
void ftmIO_stepProgress()
{
    FTMIO_PROGRESS& p = ftmio_::gProgress;
    const Int32 count = ++gSettings.dialog.ftm.selected.iNumFeatures;
    if (p.total <= 1)
        return;
    // The product is formed in 64 bits so that a large count cannot overflow. With a total of 250
    // the first two features give 0, and the third gives 300 / 250 = 1, the first value shown.
    p.percent = int(Int64(count) * 100 / p.total);
    // a store holding more rows than its count said stops the bar at its end
    if (p.percent <= p.lastShown || p.percent > 100)
        return;
    // Remembering the last value limits the bar to one update for each whole percent, however many
    // rows there are.
    p.lastShown = p.percent;
    if (p.bar)
        mdlDialog_completionBarUpdate(p.bar, nullptr, p.percent);
}

// Closes the bar and clears the state, so a step that comes later finds a total of 0 and a null
// bar and touches neither.
void ftmIO_endProgress()
{
    if (ftmio_::gProgress.bar)
        mdlDialog_completionBarClose(ftmio_::gProgress.bar);
    ftmio_::gProgress = FTMIO_PROGRESS{};
}

/* The rows' tree. Each row goes under the node of its ParentId, found through a map, and
   after that parent's last child, found from a remembered one, so an import takes linear
   time and builds the tree an id search would. A row's record becomes its node as it is:
   a record is tens of kilobytes, too large to clear and copy again per row. */
struct FTMIO_IMPORT
{
    // The tree that takes the rows. It also stands in for a parent that is not found, so a row
    // with an unknown ParentId is not lost.
    QXLIB_SYMBOLOGYFEATURE* root = nullptr;
    // Nodes by their id. With a repeated id the first node stays, because emplace does not replace
    // it, and later children go to that one.
    std::unordered_map<int, QXLIB_SYMBOLOGYFEATURE*> byId;
    // The last known child of a group. It may be out of date, so it is used through lastChildOf
    // only.
    std::unordered_map<QXLIB_SYMBOLOGYFEATURE*, QXLIB_SYMBOLOGYFEATURE*> lastChild;
    // The node added last and, below, its parent's id. Rows of one parent often follow each other,
    // and this saves them both lookups.
    QXLIB_SYMBOLOGYFEATURE* previous = nullptr;
    int previousParentId = 0;

    // Gives the group's last child. The group must have at least one, since the walk starts from
    // the remembered child or else from pFirstChild.
    QXLIB_SYMBOLOGYFEATURE* lastChildOf(QXLIB_SYMBOLOGYFEATURE* group)
    {
        QXLIB_SYMBOLOGYFEATURE*& last = lastChild[group];
        if (!last)
            last = group->pFirstChild;
        // Children pasted straight after the previous row are not recorded in the map. The walk
        // goes on from the remembered child and stores where it ends, so each sibling is passed
        // once and not again for each row.
        while (last->pNext)
            last = last->pNext;
        return last;
    }
    /* node: from the host's heap, holding the row's record; the tree owns it after */
    QXLIB_SYMBOLOGYFEATURE* adopt(QXLIB_SYMBOLOGYFEATURE* node, int parentId)
    {
        feature_noteForestChanged();
        // the node as feature_addNewExt makes it from the record
        node->pNext = node->pPrevious = node->pFirstChild = node->pParent = nullptr;
        // The links and this block come from the row's record and mean nothing in this tree, so
        // they are cleared before the node is named and pasted.
        std::memset(node->reserved25940, 0, sizeof node->reserved25940);
        feature_nameNewFeature(node);
        QXLIB_SYMBOLOGYFEATURE* anchor;
        int paste = 12;
        // A run of rows with the same parent is chained behind the previous one. A group is no use
        // as this anchor, so the row after a group goes through the parent instead.
        if (previous && previousParentId == parentId && !feature_isGroup(previous))
            anchor = previous;
        else
        {
            const auto found = byId.find(parentId);
            anchor = found == byId.end() ? root : found->second;
            // A group that has children takes the row beside the last of them, which keeps the
            // order of the rows. An empty group is the anchor itself.
            if (feature_isGroup(anchor) && anchor->pFirstChild)
            {
                anchor = lastChildOf(anchor);
                paste |= FEATURE_PASTE_BESIDE;
            }
        }
        feature_pasteChainByFeature(root, node, anchor, paste, false);
        node->iParentId = parentId;
        // Registered after pasting, so later rows can name this node as their parent. A child that
        // comes before its parent does not find it and goes under the root.
        byId.emplace(node->iId, node);
        previous = node;
        previousParentId = parentId;
        return node;
    }
    // Copies the record into a node of the host's heap, so the caller keeps its own. Null when
    // there is no memory, with the tree unchanged.
    QXLIB_SYMBOLOGYFEATURE* add(const QXLIB_SYMBOLOGYFEATURE& record, int parentId)
    {
        auto* node = static_cast<QXLIB_SYMBOLOGYFEATURE*>(dlmSystem_mdlMalloc(sizeof record));
        if (!node)
            return nullptr;
        std::memcpy(static_cast<void*>(node), &record, sizeof record);
        return adopt(node, parentId);
    }
};

namespace ftmio_ {

// Returns 0 so that the walk goes on to the next node.
int mapId(QXLIB_SYMBOLOGYFEATURE* node, void* data)
{
    static_cast<FTMIO_IMPORT*>(data)->byId.emplace(node->iId, node);
    return 0;
}

} // namespace ftmio_

// Prepares an import into an existing tree: the nodes already there are mapped, so new rows can
// hang under them. Null without a root or without memory; the functions below accept that null.
// What it returns must go to ftmIO_endImport.
FTMIO_IMPORT* ftmIO_beginImport(QXLIB_SYMBOLOGYFEATURE* root)
{
    if (!root)
        return nullptr;
    auto* import = new (std::nothrow) FTMIO_IMPORT;
    if (!import)
        return nullptr;
    import->root = root;
    // the walk stays on the root's own tree, not its following roots
    QXLIB_SYMBOLOGYFEATURE* following = root->pNext;
    // The following roots are cut off for the walk only and linked again right after it. Nothing
    // may return between these lines, or they would be lost from the forest.
    root->pNext = nullptr;
    featureTable_modifyFeatureList(root, ftmio_::mapId, import);
    root->pNext = following;
    return import;
}

QXLIB_SYMBOLOGYFEATURE* ftmIO_importRecord(FTMIO_IMPORT* import, const QXLIB_SYMBOLOGYFEATURE* record, int parentId)
{
    return import && record ? import->add(*record, parentId) : nullptr;
}

// Takes over the node in every case: it joins the tree, or is freed when there is no import. The
// caller must not free it after the call.
QXLIB_SYMBOLOGYFEATURE* ftmIO_importNode(FTMIO_IMPORT* import, QXLIB_SYMBOLOGYFEATURE* node, int parentId)
{
    if (!import || !node)
    {
        dlmSystem_mdlFree(node);
        return nullptr;
    }
    return import->adopt(node, parentId);
}

// Reads a database row into a new node and adds it to the tree. Null when an argument is missing,
// memory runs out or the row is refused; the counter goes up only for a row that was added.
QXLIB_SYMBOLOGYFEATURE* ftmIO_importRow(FTMIO_IMPORT* import, const MS_sqlda* row, int* counter)
{
    if (!import || !row)
        return nullptr;
    // read straight into a zeroed node: the record is too large for the stack and for a
    // second copy, and clearing it again would touch every page of it
    auto* read = static_cast<QXLIB_SYMBOLOGYFEATURE*>(dlmSystem_mdlCalloc(1, sizeof(QXLIB_SYMBOLOGYFEATURE)));
    if (!read)
        return nullptr;
    int parentId = 0;
    // The node is not in the tree yet, so a refused row can be freed here without unlinking
    // anything.
    if (ftmIO_fillFeatureFromDB(read, row, &parentId, nullptr, nullptr) != QX_SUCCESS)
    {
        dlmSystem_mdlFree(read);
        return nullptr;
    }
    QXLIB_SYMBOLOGYFEATURE* added = import->adopt(read, parentId);
    if (counter)
        ++*counter;
    return added;
}

// Gives the tree its list ids once all rows are in, then frees the maps. The nodes stay, as the
// tree owns them.
void ftmIO_endImport(FTMIO_IMPORT* import)
{
    if (!import)
        return;
    featureTable_addListIds(import->root);
    delete import;
}

// A whole import for a single row. It maps the complete tree each time, so for many rows begin
// once, call ftmIO_importRow for each and end once; otherwise the time grows with the square of
// the rows.
QXLIB_SYMBOLOGYFEATURE* ftmIO_importFeature(QXLIB_SYMBOLOGYFEATURE* root, const MS_sqlda* row, int* counter)
{
    FTMIO_IMPORT* import = ftmIO_beginImport(root);
    QXLIB_SYMBOLOGYFEATURE* added = ftmIO_importRow(import, row, counter);
    ftmIO_endImport(import);
    return added;
}

// Asks the store in use, a dictionary folder or a database, and needs a login to it. Without one
// the answer is false, which then does not mean that the table is missing.
bool ftmIO_findTable(const char* name, bool dictionary)
{
    if (!name)
        return false;
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    if (login.Type == STORAGE_MODE_DICTIONARY && login.bDisciplineLoggedIn)
    {
        TChar path[MAXFILELENGTH];
        // The flag picks the extension of the file looked for, "dict" or "xml". Finding a path is
        // not enough: the file has to exist.
        return featureTable_getDictionaryPath(path, name, dictionary ? L"dict" : L"xml", nullptr) == QX_SUCCESS &&
               qxFile_exists(path);
    }
    if (login.Type == STORAGE_MODE_DATABASE && login.bDatabaseConnected)
    {
        wchar_t table[MAXNAMELENGTH];
        qxData_wideFromCp1252Field(table, MAXNAMELENGTH, name, std::strlen(name) + 1);
        return dictionary ? server_findFeatureTable(table) : qxDB_findTable(table);
    }
    return false;
}

// Writes the KEY=value; items that depend on the kind of element. An item is left out when its
// check is off, so an empty result is normal. Texts are quoted where they could hold the
// separator, and ftmIO_parseElmTypeInfo reads the items back.
int ftmIO_buildElmTypeInfo(std::string& out, const QXLIB_SYMBOLOGYFEATURE* feature)
{
    out.clear();
    if (!feature)
        return QX_SUCCESS;
    const QXLIB_SYMBOLOGYDIALOG&  d = feature->dialog;
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    const QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    char item[1200];
    if (c.iUserData)
    {
        // At least four hexadecimal digits: an id of 0x1a2 is written as "UDS=01a2;". It comes
        // before UDT, because the reader of UDT uses the id.
        std::snprintf(item, sizeof item, "UDS=%04x;", unsigned(r.iAttributeId));
        out += item;
    }
    if (c.iUserDataContents)
    {
        TChar hex[2 * QXSYMB_USERDATA_MAX + 1];
        // The length is held between 0 and QXSYMB_USERDATA_MAX. Two digits for each byte and the
        // terminator then fit the buffer exactly.
        qxMisc_writeHexString(hex, r.cUserData, size_t(std::clamp(r.iUserDataLength, 0, QXSYMB_USERDATA_MAX)));
        out += "UDC=\"" + std::string(hex, hex + std::char_traits<TChar>::length(hex)) + "\";UDT=" +
               ftmio_::decimal(d.iUserDataType) + ";";
    }
    if (d.iType == QXFEATURE_TYPE_Cell && c.iDataFields && r.cCellDataFieldsA[0])
        out += "EDF=" + ftmio_::quoted(ftmio_::field(r.cCellDataFieldsA, sizeof r.cCellDataFieldsA)) +
               ";EDFRegex=" + ftmio_::decimal(d.iDataFieldWildcardLevel) + ";";
    // The "no style" choice is left to its bit in Special_Flags. With a style but no differences
    // the item is "styleoverrides=;", which the reader skips as empty, leaving the differences at
    // zero.
    if ((d.iType == QXFEATURE_TYPE_Text || d.iType == QXFEATURE_TYPE_Note) && c.iTextStyle &&
        std::strcmp(r.cTextStyleA, QXSYMB_STYLE_NONE) != 0)
    {
        std::string list;
        for (const ftmio_::StyleOverride& o : ftmio_::kStyleOverrides)
            if (r.iTextStyleDifferences & o.bit)
                list += (list.empty() ? "" : ",") + std::string(o.name);
        out += "styleoverrides=" + list + ";";
    }
    if (d.iType == QXFEATURE_TYPE_Hatch)
    {
        std::snprintf(item, sizeof item, "HatchFlags=%d;", int(d.iHatchFlags));
        out += item;
        // The colour passes through a signed number: 0xFFFFFFFF is written as -1, and the reader's
        // cast turns -1 into 0xFFFFFFFF again.
        if (c.biHatchColour)
            out += "HatchColour=" + ftmio_::decimal(long(Int32(r.iPatternColour))) + ";";
        if (c.biHatchWeight)
            out += "HatchWeight=" + ftmio_::decimal(long(Int32(r.iPatternWeight))) + ";";
        if (c.biHatchStyle)
            out += "HatchStyle=" + ftmio_::quoteIf(ftmio_::field(r.cPatternStyleA, sizeof r.cPatternStyleA), "") + ";";
    }
    if (d.checks.iModelName && r.cModelNameA[0])
        out += "Model=" + ftmio_::quoted(ftmio_::field(r.cModelNameA, sizeof r.cModelNameA)) + ";";
    return QX_SUCCESS;
}

// Builds up to four sections, "range:", "cko:", "props:" and "tags:", each left out when it has
// nothing to say. Within a section the reader stops at what it does not know, so new items belong
// at the end.
int ftmIO_buildExtraInfo(std::string& out, const QXLIB_SYMBOLOGYFEATURE* feature)
{
    out.clear();
    if (!feature)
        return QX_SUCCESS;
    const QXLIB_SYMBOLOGYDIALOG&  d = feature->dialog;
    const QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    std::vector<std::string> sections;

    // the style and font ranges first, then the scale lock, then the cell-scale ranges
    std::vector<std::string> ranges;
    auto range = [&](const FtmIORangeKey& k) {
        // Adds one range when its check is on and the feature's type may have it. The text is cut
        // at 255 characters, and the item is quoted together with its key when needed.
        if (!(c.*(k.check)) || (k.textOnly && !ftmio_::isTextKind(d.iType)))
            return;
        const std::string item = std::string(k.key) + "=" + ftmio_::field(d.*(k.value), 255);
        const bool styleName = std::strcmp(k.key, "st") == 0 || std::strcmp(k.key, "sd") == 0;
        ranges.push_back(ftmio_::quoteIf(item, styleName ? "." : ""));
    };
    const size_t firstCellScale = FTMIO_RANGE_KEYS_CELL;
    for (size_t i = 0; i < firstCellScale; ++i)
        range(ftmIO_rangeKeys[i]);
    // Written at the fixed place between the two halves of the range table, and read back by its
    // first three letters.
    if (c.biScaleLock && (d.iType == QXFEATURE_TYPE_Cell || ftmio_::isTextKind(d.iType)))
        ranges.push_back("scalelock=" + ftmio_::decimal(c.biScaleLock));
    for (size_t i = firstCellScale; i < FTMIO_RANGE_KEYS; ++i)
        range(ftmIO_rangeKeys[i]);
    if (c.iDraftByRanges)
        ranges.push_back("DraftByRanges=" + ftmio_::decimal(c.iDraftByRanges));
    if (!ranges.empty())
    {
        // Each range item ends in ";", also the last. The wildcard level follows the ranges and is
        // written only together with them.
        std::string section = "range:";
        for (const std::string& item : ranges)
            section += item + ";";
        sections.push_back(section + "regex=" + ftmio_::decimal(d.iRangeWildcardLevel) + ";");
    }
    // A negative order means that none was chosen. It is not written, and readRow's default stays
    // in force.
    if (d.iCustomKeyinOrder >= 0)
        sections.push_back("cko:" + ftmio_::decimal(d.iCustomKeyinOrder) + ". ");
    std::vector<std::string> props;
    if (c.iTextFont)
        props.push_back("ft=" + ftmio_::quoteIf(ftmio_::field(r.cFontNameA, 255), "."));
    if (c.iTextFont && r.cFontNameA[0])
    {
        wchar_t name[257];
        qxData_wideFromCp1252Field(name, 257, r.cFontNameA, 255);
        // only a font the active model already knows: writing must not add one
        int number = -1, group = 0;
        if (qxText_getFontNumFromNameAndModel(&number, name, -1, mdlModelRef_getActive(), false, false) == QX_SUCCESS &&
            qxText_getFontGroupByNumber(&group, number) == QX_SUCCESS)
            props.push_back("ftgp=" + ftmio_::decimal(group));
    }
    if (c.iMaxSize)
    {
        char limit[64];
        // The check chooses key and value together, so the reader can tell from the key alone
        // which limit was meant. Fractions are rounded away.
        std::snprintf(limit, sizeof limit, c.biMaxSizeByMemory ? "maxsize=%.0lf" : "maxcomps=%.0lf",
                      c.biMaxSizeByMemory ? r.dMemorySizeKB : r.dComponentCount);
        props.push_back(limit);
    }
    if (!props.empty())
    {
        std::string list;
        for (const std::string& p : props)
            list += (list.empty() ? "" : ". ") + p;
        sections.push_back("props:" + list + ". ");
    }
    if (c.biTagCount || c.biTagSets || c.biTags || c.biTagSymbology || c.biTagMacro || c.biTagValues)
    {
        std::vector<std::string> tags;
        if (c.biTagCount)
        {
            // The operator's text goes straight before the count: at least three tag sets give
            // "num=>=3". The reader splits at the first "=", so the operator stays with the value.
            wchar_t op[3] = L"";
            fteDialog_getCompareOperatorString(op, r.iTagSetCountOperator);
            char count[64];
            std::snprintf(count, sizeof count, "%ls%.0lf", op, r.dTagSetCount);
            tags.push_back(std::string("num=") + count);
        }
        auto tag = [&](bool on, const char* key, const char* value) {
            // Quotes a value that holds a comma or a full stop, since the full stop separates the
            // tag items. The text is cut at 511 characters first.
            if (on)
                tags.push_back(std::string(key) + "=" + ftmio_::quoteIf(ftmio_::field(value, 511), ",."));
        };
        tag(c.biTagSets, "set", r.cTagSetsA);
        tag(c.biTags, "def", r.cTagNamesA);
        tag(c.biTagSymbology, "sym", r.cTagSymbologyA);
        tag(c.biTagMacro, "macro", r.cTagMacroA);
        if (c.biTagValues)
            tags.push_back("values=" + ftmio_::quoteIf(ftmio_::field(r.cTagValuesA, sizeof r.cTagValuesA), "`."));
        tags.push_back("regex=" + ftmio_::decimal(d.iTagWildcardLevel));
        std::string list;
        for (const std::string& t : tags)
            list += (list.empty() ? "" : ". ") + t;
        // A semicolon could look like the start of a new section, so the whole list is then
        // quoted. Quotes already around single values are doubled by this and come back when the
        // section is unquoted.
        if (list.find(';') != std::string::npos)
            list = ftmio_::quoted(list);
        sections.push_back("tags:" + list + ". ");
    }
    // A range of levels 1-5 with wildcard level 0 and a key-in order of 2 gives
    // "range:lv=1-5;regex=0;;cko:2. ". The double semicolon does no harm, as a section may start
    // behind any unquoted one.
    for (const std::string& section : sections)
        out += (out.empty() ? "" : ";") + section;
    return QX_SUCCESS;
}

// Applies the items one after the other to the record. Unknown keys, items without "=" and empty
// values are passed over, so rows with further items stay readable. Keys are compared without
// case. Fields without an item keep their value.
int ftmIO_parseElmTypeInfo(const wchar_t* text, QXLIB_SYMBOLOGYFEATURE* feature)
{
    if (!text || !feature)
        return QX_ERROR;
    QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    for (const std::string& token : ftmio_::split(ftmio_::narrow(text), ';'))
    {
        const size_t eq = token.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = ftmio_::trim(token.substr(0, eq));
        const std::string value = ftmio_::unquote(token.substr(eq + 1));
        if (key.empty() || value.empty())
            continue;
        if (_stricmp(key.c_str(), "UDS") == 0)
        {
            std::string lower = value;
            for (char& ch : lower)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            // Reads at most four digits as a hexadecimal number. The data type is derived from it
            // below and is replaced when a UDT item follows.
            d.required.iAttributeId = Int32(std::strtol(lower.substr(0, 4).c_str(), nullptr, 16));
            d.checks.iUserData = 1;
            d.iUserDataType = comSymb_getUserDataTypeFromSig(d.required.iAttributeId);
        }
        else if (_stricmp(key.c_str(), "UDC") == 0)
        {
            // the text is cut to what the record holds, so the reader never overruns it
            const std::basic_string<TChar> hex(value.begin(),
                                               value.begin() + long(std::min(value.size(), size_t(2 * QXSYMB_USERDATA_MAX))));
            size_t count = 0;
            qxMisc_readHexString(d.required.cUserData, hex.c_str(), &count);
            // The length is what the reader reports, not half the text's length, so it agrees with
            // the bytes stored.
            d.required.iUserDataLength = Int32(count);
            d.checks.iUserDataContents = 1;
        }
        else if (_stricmp(key.c_str(), "UDT") == 0)
        {
            // The type given in the row replaces the one derived from UDS. The third-party type
            // needs the attribute id, which is why UDS has to come first.
            d.iUserDataType = Int32(std::atoi(value.c_str()));
            d.required.iThirdPartyType = comSymb_getThirdPartyType(d.required.iAttributeId);
        }
        else if (_stricmp(key.c_str(), "styleoverrides") == 0)
        {
            // Cleared first, so the list replaces the differences instead of adding to them.
            d.required.iTextStyleDifferences = 0;
            for (const ftmio_::StyleOverride& o : ftmio_::kStyleOverrides)
                if (ftmio_::containsNoCase(value, o.name))
                    d.required.iTextStyleDifferences |= o.bit;
        }
        else if (_stricmp(key.c_str(), "HatchColour") == 0)
            d.checks.biHatchColour = 1, d.required.iPatternColour = UInt32(std::atoi(value.c_str()));
        else if (_stricmp(key.c_str(), "HatchWeight") == 0)
            d.checks.biHatchWeight = 1, d.required.iPatternWeight = UInt32(std::atoi(value.c_str()));
        else if (_stricmp(key.c_str(), "HatchStyle") == 0)
            d.checks.biHatchStyle = 1, ftmio_::setText(d.required.cPatternStyleA, value);
        else if (_stricmp(key.c_str(), "EDF") == 0)
            ftmio_::setText(d.required.cCellDataFieldsA, value);
        else if (_stricmp(key.c_str(), "EDFRegex") == 0)
            d.iDataFieldWildcardLevel = Int32(std::atoi(value.c_str()));
        else if (_stricmp(key.c_str(), "HatchFlags") == 0)
            d.iHatchFlags = Int16(std::atoi(value.c_str()));
        else if (_stricmp(key.c_str(), "Model") == 0)
        {
            d.checks.iModelName = 1;
            ftmio_::setText(d.required.cModelNameA, value);
        }
    }
    return QX_SUCCESS;
}

// Finds the section starts in a first pass and reads the bodies in a second one, since a body ends
// where the next section begins. The sections may come in any order, and text in front of the
// first one is ignored.
int ftmIO_parseExtraInfo(const wchar_t* text, QXLIB_SYMBOLOGYFEATURE* feature)
{
    if (!text || !feature)
        return QX_ERROR;
    QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    const std::string all = ftmio_::narrow(text);
    static const char* const names[] = {"range:", "cko:", "props:", "tags:"};
    // a section starts at the text's start or after a ";" outside quotes
    std::vector<std::pair<size_t, int>> starts;
    for (size_t i = 0; i < all.size(); ++i)
    {
        // Quoted texts are jumped over, so a semicolon and a section name inside a value do not
        // start a section. The index is set to the closing quote because the loop adds 1.
        if (all[i] == '"' && ftmio_::opensQuote(all, i))
        {
            i = ftmio_::pastQuoted(all, i) - 1;
            continue;
        }
        if (i > 0 && all[i - 1] != ';')
            continue;
        for (int n = 0; n < 4; ++n)
            if (all.compare(i, std::strlen(names[n]), names[n]) == 0)
                starts.emplace_back(i, n);
    }
    for (size_t s = 0; s < starts.size(); ++s)
    {
        const size_t from = starts[s].first + std::strlen(names[starts[s].second]);
        // The end leaves out the semicolon in front of the next section. The last section runs to
        // the end of the text.
        const size_t to = s + 1 < starts.size() ? starts[s + 1].first - 1 : all.size();
        std::string body = ftmio_::trim(all.substr(from, to > from ? to - from : 0));
        // Undoes the quoting of a whole tag list, which is followed by a full stop and, before
        // trimming, a blank. The full stop is cut off so that the closing quote is last, as
        // unquote expects.
        if (body.size() > 2 && body.front() == '"' && body.compare(body.size() - 2, 2, "\".") == 0)
            body = ftmio_::unquote(body.substr(0, body.size() - 1));
        switch (starts[s].second)
        {
        case 0:
            ftmio_::readRanges(d, body);
            break;
        case 1:
            // atoi stops at the full stop behind the number, so "2." gives 2.
            d.iCustomKeyinOrder = Int32(std::atoi(body.c_str()));
            break;
        case 2:
            ftmio_::readProps(d, body);
            break;
        default:
            ftmio_::readTags(d, body);
            break;
        }
    }
    return QX_SUCCESS;
}

// Splits a key-in over the four columns, with line breaks removed and FTMIO_KEYIN_PIECE characters
// at most in each. What does not fit in four pieces is dropped without an error. A backslash and
// quote in the key-in are stored as two backslashes and the quote; joinUserKeyin drops the second
// backslash and gives back the original pair.
int ftmIO_buildUserKeyinColumns(const char* keyin, std::string pieces[4])
{
    if (!keyin || !pieces)
        return QX_ERROR;
    for (size_t i = 0; i < 4; ++i)
        pieces[i].clear();
    const std::string text = ftmio_::keyinText(keyin);
    size_t piece = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // the reader turns every \" into ", so a quote after a backslash gets one more
        // backslash; the pair never straddles two pieces
        const size_t width = text[i] == '"' && i > 0 && text[i - 1] == '\\' ? 2 : 1;
        // Moves on when the next character, with its extra backslash, no longer fits. After the
        // fourth piece the loop ends.
        if (pieces[piece].size() + width > FTMIO_KEYIN_PIECE && ++piece == 4)
            break;
        if (width == 2)
            pieces[piece] += '\\';
        pieces[piece] += text[i];
    }
    return QX_SUCCESS;
}

// Makes the row for a file: fourteen fields in the order of the columns, or no lines when the
// feature is left out. The order is fixed by the readers and by exportToDB, which picks fields by
// index. The list is emptied first, so it can be reused from feature to feature.
void ftmIO_buildRowLines(const QXLIB_SYMBOLOGYFEATURE* feature, std::vector<std::string>& lines)
{
    lines.clear();
    if (!feature || (feature->iFlags & QXFEATURE_FLAG_Flagged))
        return;
    const QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    const bool group = feature_isGroup(feature);
    if (!group && (d.iType < QXFEATURE_TYPE_Cell || d.iType > QXFEATURE_TYPE_AnyElement))
        return;
    const std::string id = ftmio_::decimal(feature->iId);
    const std::string parentId = ftmio_::decimal(feature->pParent ? feature->pParent->iId : 0);
    const std::string name = ftmio_::field(d.cNameA, sizeof d.cNameA);
    const std::string descr = ftmio_::field(d.cDescrA, sizeof d.cDescrA);
    if (group)
    {
        // A group uses six fields and type 0. The resize adds empty ones, because each row must
        // have the same number of lines for the reader to stay in step.
        lines = {ftmIO_asOneLine(name), ftmIO_asOneLine(descr),
                 ftmio_::decimal(long(feature->iFlags)), "0", id, parentId};
        lines.resize(FTMIO_COLUMNS);
        return;
    }
    if (d.iType == QXFEATURE_TYPE_Separator)
    {
        // A separator is its type and ids only; name, description and flags stay empty.
        lines = {"", "", "", "-5", id, parentId};
        lines.resize(FTMIO_COLUMNS);
        return;
    }
    wchar_t matchTypes[1024] = L"";
    char    matchTypesA[1024] = "";
    /* An empty column reads as the defaults of the row's element type: a feature of one
       that matches no type (a legacy row with every match switch off) is written as a
       list naming none. */
    if (comSymb_buildMatchTypesString(matchTypes, &d) == QX_SUCCESS)
        qxData_wideToCp1252Field(matchTypesA, sizeof matchTypesA, matchTypes);
    else if (ftmio_::typeColumn(d) >= 0)
        std::strcpy(matchTypesA, "0");
    std::string pieces[4], elmTypeInfo, extraInfo;
    ftmIO_buildUserKeyinColumns(d.cKeyinA, pieces);
    ftmIO_buildElmTypeInfo(elmTypeInfo, feature);
    ftmIO_buildExtraInfo(extraInfo, feature);
    lines = {name,
             descr,
             ftmio_::decimal(long(feature->iFlags)),
             ftmio_::decimal(ftmio_::typeColumn(d)),
             id,
             parentId,
             matchTypesA,
             ftmio_::decimal(long(ftmIO_buildSpecialFlags(&d))),
             elmTypeInfo,
             extraInfo,
             pieces[0],
             pieces[1],
             pieces[2],
             pieces[3]};
    // one field a line: a line break inside a text is written as a blank
    for (std::string& line : lines)
        line = ftmIO_asOneLine(line);
}

// Looks all columns up once, so that reading many rows does not compare names again for each
// field. The result fits rows with the same column order. Without a row all positions are -1,
// which the lookups treat as a missing column.
void ftmIO_findColumns(const MS_sqlda* row, FtmIOColumns& columns)
{
    // The order is that of the FtmIOColumn values, which serve as indexes. The four key-in pieces
    // stay last, since joinUserKeyin runs from UserKeyin1 to the end.
    static const wchar_t* const kNames[FTMIO_COL_Count] = {
        L"Feature",  L"Description", L"Flags",      L"Type",       L"Id",         L"ParentId",   L"Match_Types",
        L"Special_Flags", L"ElmType_Info", L"Extra_Info", L"UserKeyin", L"UserKeyin1", L"UserKeyin2", L"UserKeyin3",
        L"UserKeyin4"};
    std::fill(std::begin(columns.at), std::end(columns.at), -1);
    if (!row)
        return;
    // Runs backwards so that the first of two columns with the same name is the one kept, as in
    // the lookup by name.
    for (int i = row->numColumns - 1; i >= 0; --i)
        if (row->name[i])
            for (int k = 0; k < FTMIO_COL_Count; ++k)
                if (noCase_equal(row->name[i], kNames[k]))
                    columns.at[k] = i;
}

namespace ftmio_ {

// Puts the key-in together from UserKeyin when that column has a value, otherwise from the
// numbered pieces. A gap ends it: with piece 2 empty, pieces 3 and 4 are not read.
void joinUserKeyin(const MS_sqlda* row, const FtmIOColumns& columns, std::wstring& text)
{
    text.clear();
    /* the pieces up to the first missing or empty one */
    const wchar_t* pieces[4] = {};
    size_t count = 0;
    if (const wchar_t* whole = column(row, columns, FTMIO_COL_UserKeyin))
        pieces[count++] = whole;
    else
        for (int k = FTMIO_COL_UserKeyin1; k < FTMIO_COL_Count; ++k)
        {
            const wchar_t* piece = column(row, columns, FtmIOColumn(k));
            if (!piece)
                break;
            pieces[count++] = piece;
        }
    size_t previousLength = 0;
    for (size_t n = 0; n < count; ++n)
    {
        const wchar_t* piece = pieces[n];
        // older writers cut a piece at 253 characters and lost the space at the cut
        if (previousLength == 253 && text.back() != L' ')
            text += L' ';
        const size_t length = wcsnlen(piece, FTMIO_KEYIN_PIECE);
        // The stored length is remembered, before any backslash is dropped, because the test for
        // the old cut is about the column's length.
        previousLength = length;
        // each \" becomes ", one pass left to right
        for (size_t at = 0; at < length; ++at)
            if (!(piece[at] == L'\\' && at + 1 < length && piece[at + 1] == L'"'))
                text += piece[at];
    }
}

} // namespace ftmio_

// The text is emptied even when the row is null, so a caller never keeps the previous row's
// key-in.
int ftmIO_joinUserKeyinColumns(const MS_sqlda* row, std::wstring& text)
{
    text.clear();
    if (!row)
        return QX_ERROR;
    FtmIOColumns columns;
    ftmIO_findColumns(row, columns);
    ftmio_::joinUserKeyin(row, columns, text);
    return QX_SUCCESS;
}

namespace ftmio_ {
int readRow(QXLIB_SYMBOLOGYFEATURE* feature, const MS_sqlda* row, const FtmIOColumns& columns, int* parentId,
            const wchar_t* decimalOfFile, const wchar_t* decimalNow, bool zeroTail, std::wstring* joined);
}

int ftmIO_copyFeatureFromDB(QXLIB_SYMBOLOGYFEATURE* feature, const MS_sqlda* row, int* parentId,
                            const wchar_t* decimalOfFile, const wchar_t* decimalNow)
{
    if (!feature || !row)
        return QX_ERROR;
    // Clears the whole record, so it may hold anything before the call. ftmIO_fillFeatureFromDB
    // does not do this and needs a record that is zero already.
    std::memset(feature, 0, sizeof *feature);
    FtmIOColumns columns;
    ftmIO_findColumns(row, columns);
    return ftmio_::readRow(feature, row, columns, parentId, decimalOfFile, decimalNow, false, nullptr);
}

int ftmIO_fillFeatureFromDB(QXLIB_SYMBOLOGYFEATURE* feature, const MS_sqlda* row, int* parentId,
                            const wchar_t* decimalOfFile, const wchar_t* decimalNow, std::wstring* keyin,
                            const FtmIOColumns* columns)
{
    // Emptied before the checks, so a failed call does not leave an old key-in behind.
    if (keyin)
        keyin->clear();
    if (!feature || !row)
        return QX_ERROR;
    FtmIOColumns found;
    // The columns are looked up only when the caller gives none. In a loop over rows of one query,
    // pass those found for the first row.
    if (!columns)
        ftmIO_findColumns(row, found);
    return ftmio_::readRow(feature, row, columns ? *columns : found, parentId, decimalOfFile, decimalNow, true, keyin);
}

namespace ftmio_ {

/* The row into a zero record. A text written once goes into a zero field either way; the
   texts written again (the key-in's) are padded to the field's end unless zeroTail, when
   only the old text's remainder is cleared. */
int readRow(QXLIB_SYMBOLOGYFEATURE* feature, const MS_sqlda* row, const FtmIOColumns& columns, int* parentId,
            const wchar_t* decimalOfFile, const wchar_t* decimalNow, bool zeroTail, std::wstring* joined)
{
    QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    // The values for a row without a type: a linear feature of element type 3. The key-in order is
    // set here too, since the writer leaves it out when negative.
    d.required.iElementType = 3;
    d.iType = QXFEATURE_TYPE_Linear;
    d.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
    if (const wchar_t* v = column(row, columns, FTMIO_COL_Feature))
        qxData_wideToZeroCp1252Field(d.cNameA, sizeof d.cNameA, v);
    if (const wchar_t* v = column(row, columns, FTMIO_COL_Description))
        qxData_wideToZeroCp1252Field(d.cDescrA, sizeof d.cDescrA, v);
    // Comes before the type, because setType uses the open switch these flags set.
    ftmio_::applySpecialFlags(d, UInt32(number(row, columns, FTMIO_COL_SpecialFlags, long(kDefaultSpecialFlags))));
    feature->iFlags = UInt32(number(row, columns, FTMIO_COL_Flags, 0));
    if (const wchar_t* type = column(row, columns, FTMIO_COL_Type))
        setType(d, std::wcstol(type, nullptr, 10));
    else
        d.required.iElementType = 3;
    // The defaults go in before Match_Types, ElmType_Info and Extra_Info are read, so that what
    // the row says has the last word.
    feature_setDefaultOptions(feature, false, true, false, false, false, false);
    feature->iId = Int32(number(row, columns, FTMIO_COL_Id, 0));
    if (parentId)
        *parentId = int(number(row, columns, FTMIO_COL_ParentId, 0));
    // A group has no symbology and no key-in, so the remaining columns are not looked at.
    if (feature_isGroup(feature))
        return QX_SUCCESS;

    // a legacy row of a type it could not describe is refused, though read whole
    int status = QX_SUCCESS;
    if (const wchar_t* matchTypes = column(row, columns, FTMIO_COL_MatchTypes))
        comSymb_buildMatchTypesFromString(matchTypes, &d);
    // Asks whether the column exists, not whether it has a value. A newer row with an empty
    // Match_Types keeps the defaults and must not be read as a legacy row.
    if (columns.at[FTMIO_COL_MatchTypes] < 0)
        status = ftmio_::readLegacyColumns(d, row);

    if (const wchar_t* v = column(row, columns, FTMIO_COL_ElmTypeInfo))
        ftmIO_parseElmTypeInfo(v, feature);
    // cell checksums are cached from the cell library at run time, never taken from a row:
    // nothing above sets them, and the record came zero
    if (const wchar_t* v = column(row, columns, FTMIO_COL_ExtraInfo))
        ftmIO_parseExtraInfo(v, feature);

    std::wstring own;
    // The caller's string is used when there is one, which hands the joined key-in out without a
    // second copy.
    std::wstring& keyin = joined ? *joined : own;
    joinUserKeyin(row, columns, keyin);
    if (!keyin.empty())
    {
        qxData_wideToZeroCp1252Field(d.cKeyinA, sizeof d.cKeyinA, keyin.c_str());
        // Numbers are converted only when both decimal signs are known and differ; otherwise null
        // is passed for both.
        const bool convert = decimalOfFile && decimalNow && std::wcscmp(decimalOfFile, decimalNow) != 0;
        const bool shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;
        if (zeroTail)
            featureKeyin_fillDialogFromKeyin(&d, keyin.c_str(), shapesAsLinear, convert ? decimalOfFile : nullptr,
                                             convert ? decimalNow : nullptr);
        else
            featureKeyin_getDialogFromKeyin(&d, keyin.c_str(), shapesAsLinear, false, false,
                                            convert ? decimalOfFile : nullptr, convert ? decimalNow : nullptr);
    }
    // The key-in is written again from the dialog, also for a row that had none, so the record
    // holds the form the dialog gives and not the text as stored. This must come last, after all
    // columns have gone into the dialog.
    if (zeroTail)
        featureKeyin_getKeyinIntoZeroTail(&d, d.cKeyinA);
    else
        featureKeyin_getKeyinFromDialog(&d, d.cKeyinA);
    return status;
}

} // namespace ftmio_

// Makes a descriptor with empty places for count columns. The old content of row is overwritten
// and not freed, so it must not hold arrays. After an error the row is empty.
int fDict_allocSqlData(MS_sqlda* row, int count)
{
    if (!row || count <= 0)
        return QX_ERROR;
    *row = MS_sqlda{};
    row->numColumns = Int16(count);
    qxDBWin_allocateSQLDW(row);
    // All seven arrays or none: if one is missing, those that were made are freed again.
    if (row->name && row->value && row->type && row->length && row->scale && row->precision && row->isNullable)
        return QX_SUCCESS;
    fDict_freeSqlData(row, false);
    return QX_ERROR;
}

// The row borrows both pointers. The texts must outlive it and stay the caller's, so such a row is
// freed with freeStrings false. A null value is allowed and gets length 0.
int fDict_setSqlString(MS_sqlda* row, const wchar_t* name, const wchar_t* value, int index)
{
    if (!row || index < 0 || index >= row->numColumns)
        return QX_ERROR;
    row->name[index] = const_cast<MSWChar*>(name);
    row->value[index] = const_cast<MSWChar*>(value);
    row->type[index] = 1;
    row->length[index] = Int16(value ? wcslen(value) : 0);
    return QX_SUCCESS;
}

// As fDict_setSqlString, but with copies that the row owns; free it with freeStrings true. Do not
// mix both kinds in one row, since the flag holds for all its texts.
int fDict_allocSqlString(MS_sqlda* row, const wchar_t* name, const wchar_t* value, int index)
{
    // Checked before copying, because copies made for an index that is then refused would have no
    // owner.
    if (!row || index < 0 || index >= row->numColumns)
        return QX_ERROR;
    return fDict_setSqlString(row, ftmio_::copyText(name), ftmio_::copyText(value), index);
}

// Frees the descriptor's arrays and, with freeStrings, the texts in them. The row is empty
// afterwards and can be allocated again.
void fDict_freeSqlData(MS_sqlda* row, bool freeStrings)
{
    if (!row)
        return;
    if (!freeStrings)
    {
        /* the texts belong to the caller: only the descriptor's own arrays go */
        if (row->name)
            std::fill_n(row->name, row->numColumns, nullptr);
        if (row->value)
            std::fill_n(row->value, row->numColumns, nullptr);
    }
    // Has to come after the texts are detached, as it releases what the arrays still point to.
    qxDBWin_freeSQLDADescriptorW(row);
    *row = MS_sqlda{};
}

// Passes on to ftm_exportAllTables once a store is logged in and feature editing is allowed.
int ftmIO_exportAllTables(QXLIB_LINKEDLISTNODE* list, QXLIB_SYMBOLOGYFEATURE* forest, bool onlyModified,
                          bool askVersion)
{
    // Either condition failing gives QX_SUCCESS with nothing written, so success alone does not
    // prove that an export took place.
    if (!(gSettings.login.bDatabaseConnected || gSettings.login.bDisciplineLoggedIn) || !tools_allowFeatureEdit())
        return QX_SUCCESS;
    return ftm_exportAllTables(list, forest, onlyModified, askVersion);
}
