/* Column field types, the separator/qualifier/comment codecs, the value-and-range cell and
   the cell reader of the text-file importers. */
#include "fileCSVFields.h"
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "featureElmTypes.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "fteTagValues.h"
#include "mainSettings.h"
#include "mdlColor.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxLevel.h"
#include "qxStringAsList.h"
#include "qxStringFixed.h"
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxText.h"

/* ---- field types ---- */

static const char* const csvFieldNames[FILECSV_FIELD_Last + 1] = {
    "",                      nullptr,
    "Feature Name",          "Description",
    "Level",                 "Colour",
    "Weight",                "Line Style",
    "Text Style",            "Text Scale",
    "Text Width",            "Text Height",
    "Text Font",             "Text Justification",
    "Line Spacing",          "Cell Name",
    "Cell Scale",            "Cell Library",
    "Feature Type",          "Graphic Group",
    "Dimension Style",       "Fill Colour",
    "Element Type",          "Feature Flags",
    "Feature ID",            "Parent ID",
    "List Hierarchy",        "Key-in",
    "Tag Sets",              "Tag Definitions",
    "Tag Values",            "Tag Count",
    "Tag Feature",           "Colour (RGB)",
    "GDM Cascade #",         "Level Range",
    "Colour Range",          "Weight Range",
    "Line Style Range",      "Text Style Range",
    "Dimension Style Range", "Font Style Range",
    "Line Style Scale",
};

// The name is emptied before the type is checked, so a refused type leaves an empty string. Type 0
// succeeds with an empty name, while type 1 has a null table entry and fails. The caller's buffer
// gets no size check; the longest name, "Dimension Style Range", needs 22 bytes with its zero.
int fileCSV_getFieldName(char* name, int type)
{
    if (!name)
        return QX_ERROR;
    name[0] = 0;
    if (type < 0 || type > FILECSV_FIELD_Last || !csvFieldNames[type])
        return QX_ERROR;
    std::strcpy(name, csvFieldNames[type]);
    return QX_SUCCESS;
}

// The inverse of fileCSV_getFieldName, by exact comparison with case. Unknown, empty and null
// names all come back as FILECSV_FIELD_Ignore, so a caller cannot tell them apart.
int fileHooks_getFieldTypeByName(const char* name)
{
    if (!name || !*name)
        return FILECSV_FIELD_Ignore;
    for (int type = FILECSV_FIELD_FeatureName; type <= FILECSV_FIELD_Last; ++type)
        if (csvFieldNames[type] && std::strcmp(name, csvFieldNames[type]) == 0)
            return type;
    return FILECSV_FIELD_Ignore;
}

/* ---- separator, qualifier and comment settings ---- */

namespace {

// One row pairs the readable word of a setting with the characters it stands for. Both lookup
// directions search the rows in order and take the first match, so within a table neither a word
// nor its characters should occur twice.
struct CsvSettingWord
{
    const char* word;
    const char* characters;
};

// "{Fixed Width}" stands for no separator at all, so an empty separator string means fixed width
// columns in both directions.
const CsvSettingWord csvSeparatorWords[] = {
    {"{Comma}", ","}, {"{Space}", " "}, {"{Semi-colon}", ";"}, {"{Colon}", ":"}, {"{Tab}", "\t"}, {"{Fixed Width}", ""},
};
const CsvSettingWord csvQualifierWords[] = {{"{none}", ""}};
const CsvSettingWord csvCommentWords[]   = {{"{Colon}", ":"}, {"{Semi-colon}", ";"}, {"{none}", ""}};

// The out buffer must really hold FILECSV_SETTING_MAX bytes: strncpy fills the rest with zeros
// when the text is short. When the text is too long it writes no zero, hence the last byte set by
// hand.
void csvCopySetting(char* out, const char* text)
{
    std::strncpy(out, text, FILECSV_SETTING_MAX - 1);
    out[FILECSV_SETTING_MAX - 1] = 0;
}

// Text that matches no word is taken as the characters themselves: "{Tab}" gives a tab, while "|"
// stays "|". The comparison is exact, so "{tab}" is also passed on as plain text.
template <size_t N> int csvWordToCharacters(char* out, const char* text, const CsvSettingWord (&words)[N])
{
    if (!out || !text)
        return QX_ERROR;
    for (const CsvSettingWord& w : words)
        if (std::strcmp(text, w.word) == 0)
        {
            std::strcpy(out, w.characters);
            return QX_SUCCESS;
        }
    csvCopySetting(out, text);
    return QX_SUCCESS;
}

// The way back from characters to word. An empty text becomes "{Fixed Width}" in the separator
// table but "{none}" in the qualifier table; characters without a word are copied as they are, so
// "|" survives a round trip.
template <size_t N> int csvCharactersToWord(char* out, const char* text, const CsvSettingWord (&words)[N])
{
    if (!out || !text)
        return QX_ERROR;
    for (const CsvSettingWord& w : words)
        if (std::strcmp(text, w.characters) == 0)
        {
            std::strcpy(out, w.word);
            return QX_SUCCESS;
        }
    csvCopySetting(out, text);
    return QX_SUCCESS;
}

} // namespace

// The get functions turn a stored word into the characters to use, the set functions turn
// characters into the word to store. They differ just in the table they pass, whose size the
// template works out.
int fileCSV_getSeparator(char* out, const char* text) { return csvWordToCharacters(out, text, csvSeparatorWords); }
int fileCSV_getTextQualifier(char* out, const char* text) { return csvWordToCharacters(out, text, csvQualifierWords); }
int fileCSV_getCommentSymbols(char* out, const char* text) { return csvWordToCharacters(out, text, csvCommentWords); }
int fileCSV_setSeparator(char* out, const char* separator)
{
    return csvCharactersToWord(out, separator, csvSeparatorWords);
}
int fileCSV_setTextQualifier(char* out, const char* qualifier)
{
    return csvCharactersToWord(out, qualifier, csvQualifierWords);
}

/* ---- value-and-range cells ---- */

namespace {

// The limit counts from the first character after trimming. Brackets that open or close beyond it
// are not seen, and the cell then counts as plain text.
#define CSV_VALUERANGE_LOOK 511   /* characters of a cell looked at for the form */

bool csvIsBlank(char c) { return c == ' ' || c == '\t'; }

/* the text between its leading and trailing blanks and tabs */
void csvTrimmed(const char* text, size_t length, const char** start, size_t* count)
{
    // a and b bound a half-open stretch. A text of blanks alone ends with a equal to b and a count
    // of 0, and the second loop stops at a, so it cannot run below the start.
    size_t a = 0, b = length;
    while (a < b && csvIsBlank(text[a]))
        ++a;
    while (b > a && csvIsBlank(text[b - 1]))
        --b;
    *start = text + a;
    *count = b - a;
}

/* positions of the first "[" and the last "]" after it within the first count characters */
bool csvFindBrackets(const char* text, size_t count, size_t* open, size_t* close)
{
    // In "5 [1-9]" open becomes 2 and close 6. Searching backwards from the end keeps inner
    // brackets in the range: "a [b[1]]" gives "b[1]". Text after the last "]" does not spoil the
    // form.
    const void* o = std::memchr(text, '[', count);
    if (!o)
        return false;
    *open = size_t(static_cast<const char*>(o) - text);
    // i is one past the character tested, so the unsigned index never has to go below zero, and
    // the bound open + 1 keeps the "]" behind the "[". "[]" passes with an empty range.
    for (size_t i = count; i > *open + 1; --i)
        if (text[i - 1] == ']')
        {
            *close = i - 1;
            return true;
        }
    return false;
}

/* set when a copy into a record field had to cut; the cell reader refuses such a cell */
thread_local bool csvCellCut = false;

// The copy step behind the text fields here, and the one place where a cut is noticed. A null or
// zero-sized target is skipped without raising csvCellCut, which lets callers leave out parts they
// do not want. Source and target must not overlap, because memcpy does the work.
void csvCopyOut(char* out, size_t size, const char* text, size_t count)
{
    if (!out || size == 0)
        return;
    if (count > size - 1)
    {
        count      = size - 1;
        csvCellCut = true;
    }
    std::memcpy(out, text, count);
    out[count] = 0;
}

} // namespace

// Uses the same trimming, bracket search and length limit as fileCSV_readValueAndRangeString, so
// both agree on what has the form. Change them together.
bool fileCSV_isValueAndRangeString(const char* text)
{
    if (!text)
        return false;
    const char* start;
    size_t      count;
    csvTrimmed(text, std::strlen(text), &start, &count);
    if (count > CSV_VALUERANGE_LOOK)
        count = CSV_VALUERANGE_LOOK;
    size_t open, close;
    return csvFindBrackets(start, count, &open, &close);
}

// "  5 [1-9] " gives value "5", range "1-9" and isRangeOut true. A plain "5" gives value "5" and
// isRangeOut false, and leaves range untouched, so read range only after checking isRangeOut.
// "[1-9]" succeeds with an empty value. Null and blank texts fail without writing anything.
int fileCSV_readValueAndRangeString(const char* text, char* value, char* range, size_t valueSize, bool* isRangeOut,
                                    size_t rangeSize)
{
    if (!text)
        return QX_ERROR;
    const char* start;
    size_t      count;
    csvTrimmed(text, std::strlen(text), &start, &count);
    if (count == 0)
        return QX_ERROR;
    size_t open = 0, close = 0;
    // The length limit applies to the bracket search alone. count itself stays whole, so a long
    // plain cell is copied as far as valueSize allows.
    const bool form = csvFindBrackets(start, count > CSV_VALUERANGE_LOOK ? CSV_VALUERANGE_LOOK : count, &open, &close);
    if (!form)
    {
        // A plain cell has just its value to give, so without a place for it the call fails. With
        // the bracket form a null value is accepted and skipped by csvCopyOut.
        if (!value)
            return QX_ERROR;
        csvCopyOut(value, valueSize, start, count);
        if (isRangeOut)
            *isRangeOut = false;
        return QX_SUCCESS;
    }
    const char* v;
    size_t      vCount;
    // The value loses the blank before the bracket, while the range is copied exactly as it stands
    // between the brackets, blanks included.
    csvTrimmed(start, open, &v, &vCount);
    csvCopyOut(value, valueSize, v, vCount);
    csvCopyOut(range, rangeSize, start + open + 1, close - open - 1);
    if (isRangeOut)
        *isRangeOut = true;
    return QX_SUCCESS;
}

// Builds "value [range]" and encloses it when it contains the quote or the separator. Value 3 with
// range 1-5 gives 3 [1-5]; with a comma separator and range 1,5 the field becomes "3 [1,5]". An
// empty or null range, or useRange false, leaves the value alone.
int fileCSV_writeValueAndRangeString(char* out, const char* value, const char* range, bool useRange,
                                     const char* separator, const char* quote, size_t size)
{
    if (!out || !value || !separator || !quote || size == 0)
        return QX_ERROR;
    std::string text = value;
    if (useRange && range && *range)
        text.append(" [").append(range).append("]");
    // Just the first character of quote and of separator counts. An empty quote falls back to the
    // double quote, because a text holding the separator must still be enclosed; an empty
    // separator never asks for enclosing.
    const char   q       = *quote ? *quote : '"';
    const bool   enclose = text.find(q) != std::string::npos ||
                         (*separator && text.find(*separator) != std::string::npos);
    // The smaller of the buffer less its zero and the fixed character limit. The quotes count
    // towards it, so when enclosing is needed and limit is below 2 the result is an empty field.
    const size_t limit   = std::min<size_t>(size - 1, FILECSV_VALUERANGE_CHARS);
    std::string  field;
    if (!enclose)
        field = text.substr(0, limit);
    else if (limit >= 2)
    {
        field = q;
        for (char c : text)
        {
            // A quote inside the text takes two places and goes in whole or not at all, and the +
            // 1 keeps room for the closing quote. With limit 5, the text a"b fills to "a"" at size
            // 4; b would need 4 + 1 + 1 = 6, so the loop stops and the closing quote makes 5.
            const size_t need = c == q ? 2 : 1;
            if (field.size() + need + 1 > limit)
                break;
            field += c;
            if (c == q)
                field += q;
        }
        field += q;
    }
    std::memcpy(out, field.c_str(), field.size() + 1);
    return QX_SUCCESS;
}

/* ---- the cell reader ---- */

namespace {

/* the parts of one cell that several field types look at, worked out once */
struct CsvCell
{
    // Points into a string that belongs to csvReadCell, so a CsvCell must not outlive that call.
    const char* text;    /* trimmed of blanks and tabs unless qualified, zero terminated */
    size_t      length;
    bool        qualified;   /* the file enclosed it in its text qualifier: as written */
};

/* the number at the start of the text (blanks skipped), in the "C" form; 0 when none */
double csvNumber(const char* text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    // It stops at the first character that does not fit, hence "+2.5mm" reads as 2.5.
    while (csvIsBlank(*text))
        ++text;
    if (*text == '+')
        ++text;
    /* digits, a point or a sign first: "inf" and "nan" are no sizes */
    if (!((*text >= '0' && *text <= '9') || *text == '.' || *text == '-'))
        return 0;
    double value = 0;
    // A number too large for a double, such as 1e999, is an error here and gives 0 like a text
    // without a number.
    if (std::from_chars(text, text + std::strlen(text), value).ec != std::errc())
        return 0;
    return value;
}

/* the whole number at the start of the text, held within int; 0 when none */
int csvInteger(const char* text)
{
    while (csvIsBlank(*text))
        ++text;
    if (*text == '+')
        ++text;
    long long value = 0;
    const char* end = text + std::strlen(text);
    // There are two stages of clamping. Digits that overflow even long long go by their sign to
    // INT_MIN or INT_MAX in the next test, while 99999999999 still fits long long and is held to
    // INT_MAX in the last line. Text without a number gives 0, so 0 can mean either.
    auto r = std::from_chars(text, end, value);
    if (r.ec == std::errc::result_out_of_range)
        return *text == '-' ? INT_MIN : INT_MAX;
    if (r.ec != std::errc())
        return 0;
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
}

// A sign, point or blank makes this false, and so does an empty text. Callers rely on the latter:
// a value-and-range cell with no value is not taken for a number.
bool csvAllDigits(const char* text)
{
    if (!*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

/* letters A-Z, a-z or codes 128 to 165, and digits; false when empty */
bool csvAlphaNumeric(const char* text)
{
    if (!*text)
        return false;
    for (; *text; ++text)
    {
        // char may be signed, and codes above 127 would then compare as negative. Blanks, commas,
        // dashes and wildcards fail the test; the level and style readers take such a cell for a
        // range.
        const unsigned char u = static_cast<unsigned char>(*text);
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || (u >= 128 && u <= 165)))
            return false;
    }
    return true;
}

/* a comma list of numbers and ranges a-b; lo and hi its lowest start and highest end */
bool csvNumericRange(const char* text, int* lo, int* hi)
{
    // Two checks in turn: the narrow text must look like a range list, then its wide copy is
    // tested and gives the bounds. Callers use lo and hi only after a true result. The listed
    // answer is not needed here.
    bool listed = false;
    if (!qxStringAsList_isNumericRangeA(text, &listed))
        return false;
    std::vector<TChar> t(std::strlen(text) + 1);
    qxData_textFromCp1252Field(t.data(), t.size(), text, t.size());
    return qxStringAsList_isValidNumericRange(t.data(), lo, hi);
}

std::wstring csvWide(const char* text, size_t length)
{
    // Room for the zero is added for the conversion, and the resize then sets the length to what
    // the conversion reports, so that the zero is no part of the string.
    std::wstring w(length + 1, L'\0');
    w.resize(qxData_wideFromCp1252Field(w.data(), w.size(), text, length + 1));
    return w;
}

/* one text token: trimmed of blanks and tabs, apostrophes quoting, up to separators */
template <size_t N> void csvToken(char (&out)[N], const char* text, int maxChars, const char* separators = nullptr)
{
    // maxChars is held to N - 1, so a caller may pass a field's nominal length without overrunning
    // a smaller array.
    static_assert(N > 1, "a token needs room");
    if (maxChars > int(N) - 1)
        maxChars = int(N) - 1;
    /* read whole, so that a token longer than the field is seen, not cut */
    std::vector<char> buffer(std::strlen(text) + 1, '\0');
    // The token cannot be longer than the text it comes from, so this buffer takes it whole. The
    // cut to the field happens afterwards in csvCopyOut, which raises csvCellCut.
    qxStringToken_getATokenExtN(buffer.data(), text, " \t", " \t", nullptr, separators, nullptr, "'", 0);
    csvCopyOut(out, size_t(maxChars) + 1, buffer.data(), std::strlen(buffer.data()));
}

/* a text cell: as written when the file quoted it, else one token trimmed of blanks and
   tabs with apostrophes quoting */
template <size_t N> void csvText(char (&out)[N], const CsvCell& cell, int maxChars)
{
    // A qualified cell skips the token reader, so its blanks and apostrophes reach the field. The
    // size passed is the smaller of maxChars + 1 and the array.
    if (cell.qualified)
        csvCopyOut(out, size_t(maxChars) + 1 <= N ? size_t(maxChars) + 1 : N, cell.text, cell.length);
    else
        csvToken(out, cell.text, maxChars);
}

/* text into a record field, cut to fit */
template <size_t N> void csvPut(char (&field)[N], const char* text, size_t maxChars = N - 1)
{
    // Copies the text without token reading, so apostrophes stay. A text longer than maxChars is
    // cut and raises csvCellCut, which marks the whole cell as too long.
    csvCopyOut(field, maxChars + 1 <= N ? maxChars + 1 : N, text, std::strlen(text));
}

bool csvStartsNoCase(const char* text, const char* prefix)
{
    return qxStringMatch_cmpPrefixNoCaseA(text, prefix) == 0;
}

/* what one call works with */
struct CsvReadState
{
    // Holds references, not copies: the readers change the caller's settings directly, and the
    // object is good only during one csvReadCell call.
    QXLIB_SYMBOLOGYDIALOG& s;
    const CsvCell&         cell;
    bool                   noTypeColumn;
    bool                   w0;   /* the range wildcard level is 0 */
};

// Where the file has a type column, that column decides and this does nothing. Otherwise each
// typed cell sets the type, and the last one read wins: a cell name after a text height makes the
// feature a cell.
void csvTyped(const CsvReadState& x, int type)
{
    if (x.noTypeColumn)
        x.s.iType = type;
}

// The general switch and the one for the single range are set together, so a reader that stores a
// range calls this instead of setting one of them by hand.
void csvRangesOn(QXLIB_SYMBOLOGYDIALOG& s, Int32 QXLIB_SYMBOLOGYCHECKS::*rangeSwitch)
{
    s.checks.iDraftByRanges = 1;
    s.checks.*rangeSwitch   = 1;
}

/* a value-and-range cell split into its parts; false without the form */
struct CsvValueRange
{
    // Splitting copies into these arrays before the caller knows whether the form is there. A
    // plain text over 1023 characters, or a range over 255, therefore already raises csvCellCut.
    char value[1024];   /* the largest field a value goes to */
    char range[256];
};
bool csvSplitValueRange(const char* text, CsvValueRange* vr)
{
    bool isRange = false;
    return fileCSV_readValueAndRangeString(text, vr->value, vr->range, sizeof vr->value, &isRange,
                                           sizeof vr->range) == QX_SUCCESS &&
           isRange;
}

void csvSetLevelNameFromCode(QXLIB_SYMBOLOGYDIALOG& s, const char* text)
{
    wchar_t name[512] = L"";
    const int code = csvInteger(text);
    // A negative number is turned away before it becomes unsigned. On any failure, or an empty
    // name, the digits that csvReadLevel stored beforehand stay as the level name.
    if (code < 0 || qxLevel_getNameFromLevelCode(name, unsigned(code), mdlModelRef_getActive(), true, false) != QX_SUCCESS ||
        !name[0])
        return;
    qxData_wideToCp1252Field(s.required.cLevelNameA, sizeof s.required.cLevelNameA, name);
}

void csvReadLevel(const CsvReadState& x, bool here)
{
    QXLIB_SYMBOLOGYDIALOG& s = x.s;
    s.checks.iLevel = 1;
    CsvValueRange vr;
    // The bracket form is looked for only at wildcard level 0 with level ranges allowed here.
    // "Walls [1-5]" then gives the name Walls and the range 1-5; otherwise the whole cell is the
    // name.
    const bool    split = x.w0 && here && csvSplitValueRange(x.cell.text, &vr);
    /* the whole cell only where no value replaces it: a long range is no long name */
    csvPut(s.required.cLevelNameA, split && vr.value[0] ? vr.value : x.cell.text);
    // From here on the cell may also be a range. "A*" is not alphanumeric, so it is kept both as
    // name and as range; a bare "12" is looked up as a level code, and a plain name needs nothing
    // more.
    if (!(x.w0 && here))
        return;
    if (split)
    {
        csvPut(s.cLevelRangeA, vr.range);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iLevelRange);
    }
    else if (!csvAlphaNumeric(x.cell.text))
    {
        csvPut(s.cLevelRangeA, x.cell.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iLevelRange);
    }
    else if (!x.cell.qualified && csvAllDigits(x.cell.text))
        csvSetLevelNameFromCode(s, x.cell.text);   /* a quoted number is a name */
}

void csvParseColour(const char* text, UInt32* colour, UInt8* rgb)
{
    // The parser starts from the present colour, so what it leaves alone keeps its value. rgb may
    // be null, as the fill colour passes it.
    unsigned value = *colour;
    qxSymb_getColourFromString(&value, rgb, csvWide(text, std::strlen(text)).c_str());
    *colour = value;
}

void csvParseWeight(const char* text, UInt32* weight)
{
    // The parser works on an int while the record holds a UInt32, so the weight goes through a
    // local copy that starts with the present value.
    int value = int(*weight);
    qxSymb_getWeightFromString(&value, csvWide(text, std::strlen(text)).c_str());
    *weight = UInt32(value);
}

/* colour and weight: a value-and-range cell, else a numeric range with lo < hi */
void csvReadNumberRange(const CsvReadState& x, char (&range)[256], Int32 QXLIB_SYMBOLOGYCHECKS::*rangeSwitch,
                        void (*parseValue)(QXLIB_SYMBOLOGYDIALOG&, const char*))
{
    CsvValueRange vr;
    int           lo = 0, hi = 0;
    // The caller has already parsed the whole cell as a value. "7 [1-5]" parses again with just
    // the 7, while "[1-5]" has no value and keeps the first result. In a plain cell the test lo <
    // hi keeps "5" and "5-5" as single values and lets "1-5" switch the range on.
    if (csvSplitValueRange(x.cell.text, &vr))
    {
        if (vr.value[0])
            parseValue(x.s, vr.value);
        csvPut(range, vr.range);
        csvRangesOn(x.s, rangeSwitch);
    }
    else if (csvNumericRange(x.cell.text, &lo, &hi) && lo < hi)
    {
        csvPut(range, x.cell.text);
        csvRangesOn(x.s, rangeSwitch);
    }
}

void csvColourValue(QXLIB_SYMBOLOGYDIALOG& s, const char* text)
{
    csvParseColour(text, &s.required.iColour, s.required.rgbColour);
}
void csvWeightValue(QXLIB_SYMBOLOGYDIALOG& s, const char* text) { csvParseWeight(text, &s.required.iWeight); }

void csvReadColour(const CsvReadState& x, bool here)
{
    x.s.checks.iColour = 1;
    // The value is read from the whole cell first, because the test below needs the parsed colour.
    // A range found later may replace it through csvColourValue.
    csvColourValue(x.s, x.cell.text);
    /* three numbers the parser took as a true colour ("10,20,30", as the export writes
       one) are that colour, not a range of indexes */
    const char* text = x.cell.text;
    // Two commas, no dash and a parsed colour above 255 together mark a true colour. "1,2,3-5" has
    // a dash and goes on to the range test. The by-level and by-cell values are symbolic and must
    // not pass for true colours.
    const UInt32 colour = x.s.required.iColour;
    if (std::count(text, text + x.cell.length, ',') == 2 && !std::strchr(text, '-') && colour > 255 &&
        colour != COLOR_BYLEVEL && colour != COLOR_BYCELL)
        return;
    /* the opposite test of the level, weight and style cells, as stored files expect */
    if (!x.w0 && here)
        csvReadNumberRange(x, x.s.cColourRangeA, &QXLIB_SYMBOLOGYCHECKS::iColourRange, csvColourValue);
}

void csvReadWeight(const CsvReadState& x, bool here)
{
    x.s.checks.iWeight = 1;
    // The weight is set from the whole cell whether or not ranges apply. The range step follows
    // only at wildcard level 0 with weight ranges allowed here.
    csvWeightValue(x.s, x.cell.text);
    if (x.w0 && here)
        csvReadNumberRange(x, x.s.cWeightRangeA, &QXLIB_SYMBOLOGYCHECKS::iWeightRange, csvWeightValue);
}

/* true when the text named a style, which the field then holds */
bool csvSetStyleText(QXLIB_SYMBOLOGYDIALOG& s, const char* text)
{
    // The result goes into a local buffer and reaches the record only on success, so a text that
    // names no style leaves the field as it was. input has the size of the field, so a longer text
    // is cut and raises csvCellCut.
    char style[sizeof s.required.cLineStyleA] = "";
    char input[sizeof s.required.cLineStyleA];
    csvCopyOut(input, sizeof input, text, std::strlen(text));
    if (qxSymb_getStyleAsStringA(style, input) != QX_SUCCESS)
        return false;
    csvPut(s.required.cLineStyleA, style);
    return true;
}

// Stores the cell as the style first, then looks for a range as the level reader does. In the
// plain form "A*" becomes both style and range, a name of letters goes through csvSetStyleText,
// and bare digits such as "3" stay as written.
void csvReadStyle(const CsvReadState& x, bool here)
{
    QXLIB_SYMBOLOGYDIALOG& s = x.s;
    s.checks.iStyle = 1;
    CsvValueRange vr;
    const bool    split = x.w0 && here && csvSplitValueRange(x.cell.text, &vr);
    /* the whole cell stays where the value names no style */
    if (!(split && vr.value[0] && csvSetStyleText(s, vr.value)))
        csvPut(s.required.cLineStyleA, x.cell.text);
    if (!(x.w0 && here))
        return;
    if (split)
    {
        csvPut(s.cStyleRangeA, vr.range);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iStyleRange);
    }
    else if (!csvAlphaNumeric(x.cell.text))
    {
        csvPut(s.cStyleRangeA, x.cell.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iStyleRange);
    }
    else if (!csvAllDigits(x.cell.text))
        csvSetStyleText(s, x.cell.text);
}

/* text and dimension style names; rangeWhenHere: the plain form's range test is on here
   (dimension styles) rather than on its absence (text styles) */
template <size_t NameN>
void csvReadStyleName(const CsvReadState& x, bool here, bool rangeWhenHere, char (&name)[NameN],
                      char (&range)[256], Int32 QXLIB_SYMBOLOGYCHECKS::*rangeSwitch)
{
    CsvValueRange vr;
    // Two ways of reading: at wildcard level 0, or where ranges are allowed here, the cell is a
    // name that may also serve as a range. Otherwise the code below expects the bracket form or a
    // comma list.
    if (x.w0 || here)
    {
        /* the exporter writes "name [range]" here: a name read whole would grow every round */
        if (here && csvSplitValueRange(x.cell.text, &vr))
        {
            if (vr.value[0])
                csvPut(name, vr.value);
            csvPut(range, vr.range);
            csvRangesOn(x.s, rangeSwitch);
            return;
        }
        csvPut(name, x.cell.text);
        // Text styles pass rangeWhenHere false and dimension styles true. "A*" is therefore a text
        // style range only when ranges are not allowed here, and a dimension style range only when
        // they are.
        if (here == rangeWhenHere && !csvAlphaNumeric(x.cell.text))
        {
            csvPut(range, x.cell.text);
            csvRangesOn(x.s, rangeSwitch);
        }
        return;
    }
    if (csvSplitValueRange(x.cell.text, &vr))
    {
        if (vr.value[0])
            csvPut(name, vr.value);
        csvPut(range, vr.range);
        csvRangesOn(x.s, rangeSwitch);
        return;
    }
    char first[NameN];
    // The first entry of a comma list becomes the name and the whole list the range:
    // "Notes,Titles" gives the name Notes and the range Notes,Titles. Without a comma there is
    // only a name.
    csvToken(first, x.cell.text, int(NameN) - 1, ",");
    csvPut(name, first);
    if (std::strchr(x.cell.text, ','))
    {
        csvPut(range, x.cell.text);
        csvRangesOn(x.s, rangeSwitch);
    }
}

void csvSetFont(QXLIB_SYMBOLOGYDIALOG& s, const char* text)
{
    // name starts empty, so a lookup that writes nothing leaves an empty font name, and
    // csvReadFont then does not switch the font check on.
    char name[257] = "";
    comSymb_getFontFromString(nullptr, name, csvWide(text, std::strlen(text)).c_str(), mdlModelRef_getActive());
    csvPut(s.required.cFontNameA, name);
}

void csvReadFont(const CsvReadState& x, bool here)
{
    QXLIB_SYMBOLOGYDIALOG& s = x.s;
    const char*            text = x.cell.text;
    CsvValueRange vr;
    // The order of the branches matters. Where ranges are allowed here the bracket form is tried
    // first and its name stored as written; the next branch stores the whole cell, brackets
    // included. Only the last branch looks fonts up through csvSetFont.
    if (here && csvSplitValueRange(text, &vr))
    {
        /* the exporter's "name [range]": the name as written, as a plain cell gives it */
        if (vr.value[0])
            csvPut(s.required.cFontNameA, vr.value);
        csvPut(s.cFontRangeA, vr.range);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iFontRange);
    }
    else if (x.w0 || here)
    {
        csvPut(s.required.cFontNameA, text);
        if (here && !csvAlphaNumeric(text))
        {
            csvPut(s.cFontRangeA, text);
            csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iFontRange);
        }
    }
    else
    {
        int lo = 0, hi = 0;
        if (csvSplitValueRange(text, &vr))
        {
            if (vr.value[0])
                csvSetFont(s, vr.value);
            csvPut(s.cFontRangeA, vr.range);
            csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iFontRange);
        }
        else if (csvNumericRange(text, &lo, &hi))
        {
            /* the font of the cell's leading number; a single number is its own range */
            const int leading = csvInteger(text);
            char      number[16];
            // csvInteger answers within int, so at most 10 digits and the zero go into the 16
            // characters. "3,5-7" looks up font 3 and, as 3 is below 7, also keeps the cell as the
            // range; "3" alone sets just the font.
            std::snprintf(number, sizeof number, "%d", leading < 0 ? 0 : leading);
            csvSetFont(s, number);
            if (lo < hi)
            {
                csvPut(s.cFontRangeA, text);
                csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iFontRange);
            }
        }
        else if (csvAlphaNumeric(text))
            csvPut(s.required.cFontNameA, text);
    }
    // Tests the field rather than the cell. "[1-5]" gives no name of its own, so it switches the
    // font check on only when a name was already stored.
    if (s.required.cFontNameA[0])
    {
        s.checks.iTextFont = 1;
        csvTyped(x, QXFEATURE_TYPE_Text);
    }
}

/* text width or height: the value, and a range from the value-and-range form or any
   numeric range */
void csvReadTextSize(const CsvReadState& x, double* value, Int32 QXLIB_SYMBOLOGYCHECKS::*check, char (&range)[256],
                     Int32 QXLIB_SYMBOLOGYCHECKS::*rangeSwitch)
{
    *value          = csvNumber(x.cell.text);
    x.s.checks.*check = 1;
    csvTyped(x, QXFEATURE_TYPE_Text);
    CsvValueRange vr;
    int           lo = 0, hi = 0;
    // The value has already been read from the whole cell, and "[2-4]" gives 0 there because it
    // starts with a bracket. "2.5 [2-3]" gives 2.5 and the range 2-3. Unlike colours and weights
    // there is no lo < hi test, so a single number that passes as a range is stored as one too.
    if (csvSplitValueRange(x.cell.text, &vr))
    {
        if (vr.value[0])
            *value = csvNumber(vr.value);
        csvPut(range, vr.range);
        csvRangesOn(x.s, rangeSwitch);
    }
    else if (csvNumericRange(x.cell.text, &lo, &hi))
    {
        csvPut(range, x.cell.text);
        csvRangesOn(x.s, rangeSwitch);
    }
}

/* one axis of a size: a number, or a value-and-range part whose range goes to range */
void csvReadSizePart(QXLIB_SYMBOLOGYDIALOG& s, const std::string& part, double* value, char (&range)[256],
                     Int32 QXLIB_SYMBOLOGYCHECKS::*rangeSwitch, bool normaliseRange)
{
    CsvValueRange vr;
    // A part with only a range, such as "[1-2]", leaves *value alone, whereas a plain part without
    // a number sets it to 0.
    if (csvSplitValueRange(part.c_str(), &vr))
    {
        if (vr.value[0])
            *value = csvNumber(vr.value);
        csvPut(range, vr.range);
        // The cell scale reader asks for this and the text scale reader does not. It works in
        // place within the 256 characters of the range field.
        if (normaliseRange)
            qxStringFixed_listFormatDoubleRangeA(range, false, sizeof range);
        csvRangesOn(s, rangeSwitch);
    }
    else
        *value = csvNumber(part.c_str());
}

/* The parts after each marker found (without case), each up to the next marker found or
   the end; found[i] tells whether marker i occurs. true when any does. */
template <size_t N>
bool csvMarkerParts(const char* text, const char* const (&markers)[N], std::string (&parts)[N], bool (&found)[N])
{
    // Positions are gathered for all markers first, because a part can only end once the place of
    // the next marker is known. The markers may come in any order.
    const char* at[N];
    bool        any = false;
    for (size_t i = 0; i < N; ++i)
    {
        at[i]    = qxStringMatch_findAStringI(text, markers[i]);
        found[i] = at[i] != nullptr;
        any      = any || found[i];
    }
    for (size_t i = 0; i < N; ++i)
    {
        parts[i].clear();
        if (!at[i])
            continue;
        const char* start = at[i] + std::strlen(markers[i]);
        const char* end   = start + std::strlen(start);
        // Picks the nearest marker at or after the start of this part. In "TW=2 TH=3" the TW part
        // is "2 " and ends at TH, while the TH part runs to the end. Markers before the start are
        // ignored.
        for (size_t j = 0; j < N; ++j)
            if (at[j] && at[j] >= start && at[j] < end)
                end = at[j];
        parts[i].assign(start, end);
    }
    return any;
}

/* up to max parts split at a lower-case "x", each trimmed */
size_t csvSplitAtX(const char* text, std::string* parts, size_t max)
{
    size_t n = 0;
    for (const char* p = text; n < max;)
    {
        // The last part allowed takes the rest without a further split: "2x3x4x5" with max 3 gives
        // "2", "3" and "4x5", and csvNumber later reads 4 from the last. An empty part is kept, so
        // "x3" gives "" and "3" and the axes keep their places.
        const char* x   = n + 1 < max ? std::strchr(p, 'x') : nullptr;
        const char* end = x ? x : p + std::strlen(p);
        const char* start;
        size_t      count;
        csvTrimmed(p, size_t(end - p), &start, &count);
        parts[n++].assign(start, count);
        if (!x)
            break;
        p = x + 1;
    }
    return n;
}

/* "w = a" or "h = b": the number after the "=" following the letter */
bool csvLetterAssignment(const char* text, char letter, double* value)
{
    // The letter must be the first character of the text, which also makes text + 1 valid. On
    // false, *value is untouched, so the caller can try the other letter.
    if (!csvStartsNoCase(text, letter == 'w' ? "w" : "h"))
        return false;
    const char* p = text + 1;
    while (csvIsBlank(*p))
        ++p;
    if (*p != '=')
        return false;
    *value = csvNumber(p + 1);
    return true;
}

void csvReadTextScale(const CsvReadState& x)
{
    QXLIB_SYMBOLOGYDIALOG&  s = x.s;
    QXLIB_ELEMENTSYMBOLOGY& r = s.required;
    const char*             text = x.cell.text;
    static const char* const sizeMarkers[] = {"TX=", "TW=", "TH="};
    std::string              parts[3];
    bool                     found[3];
    // The equals sign is tested before the "x", since "tx=2" contains both and would otherwise be
    // split. TX sets width and height together and takes precedence over TW and TH. "2x3" gives
    // width 2 and height 3; a bare number sets both.
    if (std::strchr(text, '='))
    {
        if (csvMarkerParts(text, sizeMarkers, parts, found))
        {
            if (found[0])
                r.dTextWidth = r.dTextHeight = csvNumber(parts[0].c_str());
            else
            {
                if (found[1])
                    r.dTextWidth = csvNumber(parts[1].c_str());
                if (found[2])
                    r.dTextHeight = csvNumber(parts[2].c_str());
            }
        }
        else if (!csvLetterAssignment(text, 'w', &r.dTextWidth))
            csvLetterAssignment(text, 'h', &r.dTextHeight);
    }
    else if (std::strchr(text, 'x'))
    {
        std::string sizes[2];
        const size_t n = csvSplitAtX(text, sizes, 2);
        csvReadSizePart(s, sizes[0], &r.dTextWidth, s.cTextWidthRangeA, &QXLIB_SYMBOLOGYCHECKS::iTextWidthRange, false);
        if (n > 1)
            csvReadSizePart(s, sizes[1], &r.dTextHeight, s.cTextHeightRangeA,
                            &QXLIB_SYMBOLOGYCHECKS::iTextHeightRange, false);
    }
    else
        r.dTextWidth = r.dTextHeight = csvNumber(text);
    // The switches follow the stored sizes, not the text. A size of 0 or less leaves its switch as
    // it was, and a positive size already in the record is enough to set it.
    if (r.dTextHeight > 0)
    {
        s.checks.iTextHeight = 1;
        csvTyped(x, QXFEATURE_TYPE_Text);
    }
    if (r.dTextWidth > 0)
    {
        s.checks.iTextWidth = 1;
        csvTyped(x, QXFEATURE_TYPE_Text);
    }
}

void csvReadCellScale(const CsvReadState& x)
{
    QXLIB_SYMBOLOGYDIALOG& s = x.s;
    // These four arrays run in parallel: index 0, 1 and 2 is the X, Y and Z axis in each. An axis
    // needs its entries at the same index everywhere.
    double*                axes[3]     = {&s.required.scale.x, &s.required.scale.y, &s.required.scale.z};
    char(*ranges[3])[256]              = {&s.cCellXScaleRangeA, &s.cCellYScaleRangeA, &s.cCellZScaleRangeA};
    Int32 QXLIB_SYMBOLOGYCHECKS::*checks[3] = {&QXLIB_SYMBOLOGYCHECKS::iCellXScale, &QXLIB_SYMBOLOGYCHECKS::iCellYScale,
                                               &QXLIB_SYMBOLOGYCHECKS::iCellZScale};
    Int32 QXLIB_SYMBOLOGYCHECKS::*rangeSwitches[3] = {&QXLIB_SYMBOLOGYCHECKS::iCellXScaleRange,
                                                      &QXLIB_SYMBOLOGYCHECKS::iCellYScaleRange,
                                                      &QXLIB_SYMBOLOGYCHECKS::iCellZScaleRange};
    static const char* const axisMarkers[] = {"X=", "Y=", "Z="};
    std::string              parts[3];
    bool                     given[3] = {false, false, false};
    // Markers come first because they are found without case, so "x=2" must not reach the split at
    // "x". "X=2 Z=3" gives the X and Z axes and leaves Y alone.
    if (!csvMarkerParts(x.cell.text, axisMarkers, parts, given))
    {
        if (std::strchr(x.cell.text, 'x'))
        {
            // "2x3" fills two parts, so only X and Y are given and Z keeps its scale. The branch
            // below uses one text for all three axes.
            const size_t n = csvSplitAtX(x.cell.text, parts, 3);
            for (size_t i = 0; i < n; ++i)
                given[i] = true;
        }
        else
        {
            parts[0] = parts[1] = parts[2] = x.cell.text;
            given[0] = given[1] = given[2] = true;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        if (!given[i])
            continue;
        csvReadSizePart(s, parts[i], axes[i], *ranges[i], rangeSwitches[i], true);
        if (*axes[i] > 0)
        {
            s.checks.*checks[i] = 1;
            csvTyped(x, QXFEATURE_TYPE_Cell);
        }
    }
}

/* the element type n and the feature type it stands for */
void csvSetElementType(QXLIB_SYMBOLOGYDIALOG& s, int elementType)
{
    // The feature type always follows from the element type here, so call this before
    // csvMatchTypesFrom, which reads iType.
    s.required.iElementType = elementType;
    s.iType                 = feature_getFeatureType(elementType, true);
}

/* The match types of the list that the feature type allows. A type of the feature type's
   default set is allowed whatever the switches of its open or closed form say (a B-spline
   curve, 27, in a linear feature's), so that exported defaults read back as they were. */
void csvMatchTypesFrom(QXLIB_SYMBOLOGYDIALOG& s, const char* list, bool* defaultMatchTypes)
{
    const std::wstring text  = csvWide(list, std::strlen(list));
    Int32*             types = s.checks.iElmTypes;
    const int          featureType = s.iType;
    Int32              listed[QXFEATURE_ELMTYPES], defaults[QXFEATURE_ELMTYPES];

    // The list is built twice. This first pass, under the any-element type, records what the text
    // lists. The type is changed only for the moment, and must be back in place before the second
    // pass.
    s.iType = QXFEATURE_TYPE_AnyElement;
    comSymb_buildMatchTypesFromString(text.c_str(), &s);
    std::copy(types, types + QXFEATURE_ELMTYPES, listed);
    // Cleared so that the mask that follows contains nothing but the defaults of the feature type.
    std::fill(types, types + QXFEATURE_ELMTYPES, 0);
    featureDefaults_setElmTypeMask(&s, featureType, gSettings.config.bCheckShapesAsLinear != 0);
    std::copy(types, types + QXFEATURE_ELMTYPES, defaults);

    s.iType = featureType;
    comSymb_buildMatchTypesFromString(text.c_str(), &s);
    // Adds a type only when it is both listed in the cell and among the defaults. A default that
    // the cell does not list is not added here.
    for (int t = 0; t < QXFEATURE_ELMTYPES; ++t)
        if (listed[t] && defaults[t])
            types[t] = 1;
    // Tells the later reading of a key-in that the match types came from the file: csvReadKeyin
    // passes this value on. A type cell therefore has its effect only when read before the key-in
    // cell.
    if (defaultMatchTypes)
        *defaultMatchTypes = false;
}

/* the leading run of digits as a number held within int; 0 without one */
int csvLeadingDigits(const char* text)
{
    long long n = 0;
    // Once n exceeds INT_MAX it stops growing, while the loop still runs over the remaining
    // digits. n is at most 2147483647 before a step, so n * 10 + 9 fits long long easily.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (n <= INT_MAX)
            n = n * 10 + (*text - '0');
    return n > INT_MAX ? INT_MAX : int(n);
}

struct CsvTypeWord
{
    const char* word;
    bool        exact;
    int         type;   /* -1: Linear or Shape by the shapes-as-linear option */
};

// The first match wins, and words not marked exact match any text that starts with them, without
// case. "SOLID" must stay before "S", "LEADER" before "L" and "Anno" before "A", or the short
// prefix would take them. "-1" is caught here before it could be read as a list of numbers.
const CsvTypeWord csvTypeWords[] = {
    {"T", false, QXFEATURE_TYPE_Text},          {"2101", true, QXFEATURE_TYPE_Text},
    {"Anno", false, QXFEATURE_TYPE_Text},       {"C", false, QXFEATURE_TYPE_Cell},
    {"2102", true, QXFEATURE_TYPE_Cell},        {"Block", false, QXFEATURE_TYPE_Cell},
    {"DIM", false, QXFEATURE_TYPE_Dimension},   {"BEM", false, QXFEATURE_TYPE_Dimension},
    {"SOLID", false, QXFEATURE_TYPE_3DObject},  {"3D", false, QXFEATURE_TYPE_3DObject},
    {"LEADER", false, QXFEATURE_TYPE_Note},     {"NOTE", false, QXFEATURE_TYPE_Note},
    {"HATCH", false, QXFEATURE_TYPE_Shape},     {"L", false, QXFEATURE_TYPE_Linear},
    {"2103", true, QXFEATURE_TYPE_Linear},      {"-1", true, QXFEATURE_TYPE_Linear},
    {"A", false, -1},                           {"S", false, -1},
};

// True needs at least one digit. "-" on its own is false, and so gets through to the separator
// test at the end of csvReadTypeCell. Blanks are not accepted.
bool csvDigitsCommasDashes(const char* text, bool* listed)
{
    bool digit = false;
    *listed    = false;
    for (; *text; ++text)
    {
        if (*text >= '0' && *text <= '9')
            digit = true;
        else if (*text == ',' || *text == '-')
            *listed = true;
        else
            return false;
    }
    return digit;
}

/* Feature Type (18) and Element Type (22) cells; neither counts as a value */
void csvReadTypeCell(QXLIB_SYMBOLOGYDIALOG& s, int field, const char* text, bool* defaultMatchTypes)
{
    const bool elementField = field == FILECSV_FIELD_ElementType;
    // An empty type cell has a meaning, namely a command. Cells of the other field types without
    // text change nothing.
    if (!*text)
    {
        s.iType = QXFEATURE_TYPE_Command;
        return;
    }
    CsvValueRange vr;
    // "3 [4,6]" sets type 3 and the match types 4 and 6. The value must be digits only; otherwise
    // the cell goes on to the word and number tests.
    if (csvSplitValueRange(text, &vr) && csvAllDigits(vr.value))
    {
        const int n = csvLeadingDigits(vr.value);
        std::string list = vr.range;
        if (elementField)
        {
            csvSetElementType(s, n);
            // The element type itself joins the list: "6 [4,5]" is matched as "4,5, 6". For a
            // feature type field the number is no element type, so it is not added.
            list.append(", ").append(vr.value);
        }
        else
            s.iType = n;
        csvMatchTypesFrom(s, list.c_str(), defaultMatchTypes);
        return;
    }
    if (!elementField)
        for (const CsvTypeWord& w : csvTypeWords)
            if (w.exact ? std::strcmp(text, w.word) == 0 : csvStartsNoCase(text, w.word))
            {
                s.iType = w.type >= 0                                ? w.type
                          : gSettings.config.bCheckShapesAsLinear ? QXFEATURE_TYPE_Linear
                                                                   : QXFEATURE_TYPE_Shape;
                return;
            }
    bool listed = false;
    if (csvDigitsCommasDashes(text, &listed))
    {
        // In a list the first number is the type and the whole text gives the match types: "4,6"
        // sets 4 and matches 4 and 6 as far as the type allows.
        const int n = csvLeadingDigits(text);
        if (listed)
        {
            if (elementField)
                csvSetElementType(s, n);
            else
                s.iType = n;
            csvMatchTypesFrom(s, text, defaultMatchTypes);
            return;
        }
        // A single number of 90 or more changes nothing. This also bounds the index n into
        // iElmTypes below.
        if (n < 90)
        {
            /* numbers that are no feature type are kept: every lookup by type is bounded */
            if (n < 1)
                s.iType = QXFEATURE_TYPE_Command;
            else if (elementField)
            {
                csvSetElementType(s, n);
                s.checks.iElmTypes[n] = 1;
            }
            else
                s.iType = n;
            if (defaultMatchTypes)
                *defaultMatchTypes = false;
        }
        return;
    }
    if (std::strcmp(text, "-") == 0)
        s.iType = QXFEATURE_TYPE_Separator;
}

/* the last component of a cascade path ("0.3." to "0."; "0." to "") */
void csvCascadeUp(char* path)
{
    size_t n = std::strlen(path);
    // The closing dot goes first. Otherwise the next loop would stop on it at once, the path would
    // never get shorter and the loop in csvReadCascade would not end.
    if (n && path[n - 1] == '.')
        --n;
    while (n && path[n - 1] != '.')
        --n;
    path[n] = 0;
}

/* GDM cascade numbers ("0.3." a group, "0.3.7" a feature, "*" hidden) */
bool csvReadCascade(const char* text, char* cascadePath, QXLIB_SYMBOLOGYFEATURE** currentGroup, UInt32* flags)
{
    if (!cascadePath || !currentGroup || !flags)
        return false;
    // The star is taken off before the path is compared, as it is no part of the cascade number.
    // The one hidden flag replaces the other.
    if (*text == '*')
    {
        *flags = (*flags & ~UInt32(QXFEATURE_FLAG_Hidden)) | QXFEATURE_FLAG_HiddenInDraftAndConform;
        ++text;
    }
    const size_t n = std::strlen(text);
    if (n >= FILECSV_CASCADE_MAX)
    {
        /* refused before the path moves: a cut path would file later lines wrongly */
        csvCellCut = true;
        return false;
    }
    // Climbs until the current path is a prefix of the new number, moving the group and the path
    // together. With path "0.3." and text "0.4.", one step gives "0.", which fits. An empty path
    // ends the loop at the latest; a group without a parent stays where it is.
    while (*cascadePath && !csvStartsNoCase(text, cascadePath))
    {
        if (*currentGroup && (*currentGroup)->pParent)
            *currentGroup = (*currentGroup)->pParent;
        csvCascadeUp(cascadePath);
    }
    // A number ending in a dot opens a group and becomes the path for the lines that follow.
    // "0.4.7" is a feature and leaves the path at "0.4.".
    if (n && text[n - 1] == '.')
    {
        *flags |= QXFEATURE_FLAG_Group;
        csvCopyOut(cascadePath, FILECSV_CASCADE_MAX, text, n);
    }
    return true;
}

/* Colour (RGB): six hex digits RRGGBB to the nearest entry of the active colour table */
void csvReadColourRGB(QXLIB_SYMBOLOGYDIALOG& s, const char* text)
{
    /* only the first six characters count: a longer token is read whole, not refused */
    std::vector<char> token(std::strlen(text) + 1, '\0');
    qxStringToken_getATokenExtN(token.data(), text, " \t", " \t", nullptr, " ,", nullptr, "'", 0);
    const char* first = token.data();
    // A token of fewer than six characters leaves the colour unchanged, and the call still counts
    // as a value.
    if (std::strlen(first) < 6)
        return;
    unsigned value[3];
    // Comparing the end pointer makes sure both characters were hex digits: "1G" would otherwise
    // read as 1. "FF8000" gives 255, 128 and 0. The colour is set only after all three pairs have
    // been read.
    for (int i = 0; i < 3; ++i)
        if (std::from_chars(first + 2 * i, first + 2 * i + 2, value[i], 16).ptr != first + 2 * i + 2)
            return;
    const RgbColorDef rgb{UInt8(value[0]), UInt8(value[1]), UInt8(value[2])};
    const Int32       index = mdlColor_findClosestIndex(&rgb, mdlModelRef_getActive());
    if (index >= 0)
        s.required.iColour = UInt32(index);
}

/* whether the text's double quotes, two together standing for one, do not pair up */
bool csvLoneDoubleQuote(const char* text)
{
    bool open = false;
    for (const char* p = text; *p; ++p)
        if (*p == '"')
        {
            // The second of two adjacent quotes is skipped, so a doubled quote does not change the
            // state. "a""b" ends closed, while a text with a single quote mark ends open.
            if (p[1] == '"')
                ++p;
            else
                open = !open;
        }
    return open;
}

void csvReadKeyin(const CsvReadState& x, bool* defaultMatchTypes)
{
    QXLIB_SYMBOLOGYDIALOG& s    = x.s;
    const char*            text = x.cell.text;
    /* only an unqualified key-in enclosed in apostrophes is quoted; a lone one is part of
       the text */
    if (!x.cell.qualified && x.cell.length >= 2 && text[0] == '\'' && text[x.cell.length - 1] == '\'')
        csvToken(s.cKeyinA, text, FEATUREKEYIN_MAX);
    else
        csvPut(s.cKeyinA, text, FEATUREKEYIN_MAX);
    // Converted from the stored field rather than from the cell, so the parser sees the text after
    // the apostrophes were removed and any cut was made.
    const std::wstring keyin = csvWide(s.cKeyinA, std::strlen(s.cKeyinA));
    // Fills the settings from the key-in statements. Without a type column the call is told so
    // through x.noTypeColumn, and without a defaultMatchTypes pointer the default match types are
    // assumed.
    featureKeyin_getDialogFromKeyin(&s, keyin.c_str(), gSettings.config.bCheckShapesAsLinear != 0,
                                    defaultMatchTypes ? *defaultMatchTypes : true, x.noTypeColumn, nullptr, nullptr);
    /* A lone double quote reads to the end of the text, while the rebuild splits the kept
       statements at every ";" and ends them with one more: each export and import would
       add a ";". Such a text stays as written; the rebuild's other results (the placement
       statement) are kept all the same. */
    if (!csvLoneDoubleQuote(s.cKeyinA))
        featureKeyin_getKeyinFromDialog(&s, s.cKeyinA);
    else
    {
        // A scratch buffer of the field's full size, built with an explicit length so that the
        // bytes after the first zero are included. The rebuilt text is dropped with it, and
        // cKeyinA keeps the original.
        std::string rebuilt(s.cKeyinA, sizeof s.cKeyinA);
        featureKeyin_getKeyinFromDialog(&s, rebuilt.data());
    }
}

/* a justification's name ("LT" .. "RD", without case) or number */
int csvJustification(const char* text)
{
    TChar name[8];
    size_t n = 0;
    // Takes at most 7 characters and makes a to z upper case. If more text follows, text[n] is not
    // zero, and the name test below is skipped in favour of the number.
    for (; text[n] && n < 7; ++n)
        name[n] = TChar(text[n] >= 'a' && text[n] <= 'z' ? text[n] - 'a' + 'A' : text[n]);
    name[n] = 0;
    if (!text[n])
    {
        // The value found is turned back into a name and compared with the input. A text that does
        // not come back the same is read as a number instead.
        TChar check[8];
        const int value = qxText_getJustFromString(name);
        /* 0 is also the answer for no name: "LT" must read back as 0 by its name */
        if (qxText_setStringByJust(check, value) == QX_SUCCESS &&
            std::char_traits<TChar>::compare(check, name, n + 1) == 0)
            return value;
    }
    return csvInteger(text);
}

/* a tag text of up to maxChars characters; its switch on when a token was read */
template <size_t N> void csvReadTagText(const CsvCell& cell, char (&field)[N], int maxChars, UInt8* tagSwitch)
{
    // An unqualified cell holding only an empty quoted token gives an empty field, and the switch
    // is then left as it was.
    csvText(field, cell, maxChars);
    if (field[0])
        *tagSwitch = 1;
}

} // namespace

// Returns the reason for refusing a colour cell, or null when there is nothing against it. The
// string is a constant that the caller must not free. "300" and "300 [1-5]" are refused, since the
// value part is what counts, while "10,20,30" is not all digits and passes. It changes no
// settings.
const char* fileCSV_cellRefusal(int type, const char* cell)
{
    if (!cell || (type != FILECSV_FIELD_Colour && type != FILECSV_FIELD_FillColour))
        return nullptr;
    char value[512] = "";
    if (fileCSV_readValueAndRangeString(cell, value, nullptr, sizeof value, nullptr, 0) != QX_SUCCESS)
        return nullptr;
    /* a colour index is 0 to 255; a number beyond would be stored as a true colour of no RGB */
    return csvAllDigits(value) && (std::strlen(value) > 3 || std::atoi(value) > 255) ? "colour number above 255"
                                                                                       : nullptr;
}

// The plain form of the reader: it treats the cell as not qualified, so blanks are trimmed and
// apostrophes quote, and it gives no report of a cut text.
bool fileCSV_importReadAttribute(QXLIB_SYMBOLOGYDIALOG* settings, int type, const char* cell, char* cascadePath,
                                 QXLIB_SYMBOLOGYFEATURE** currentGroup, UInt32* flags, bool noTypeColumn, int* id,
                                 int* parentId, bool* defaultMatchTypes, int rangesWildcardLevel,
                                 bool levelRangeHere, bool colourRangeHere, bool weightRangeHere, bool styleRangeHere,
                                 bool textStyleRangeHere, bool dimStyleRangeHere, bool fontRangeHere)
{
    return fileCSV_importReadAttributeExt(settings, type, cell, cascadePath, currentGroup, flags, noTypeColumn, id,
                                          parentId, defaultMatchTypes, rangesWildcardLevel, levelRangeHere,
                                          colourRangeHere, weightRangeHere, styleRangeHere, textStyleRangeHere,
                                          dimStyleRangeHere, fontRangeHere, false, nullptr);
}

namespace {

// Sends one cell to the reader for its field type. True means the cell counts as a value of the
// feature; names, types, flags and identifiers return false even when they were stored, so false
// is no error.
bool csvReadCell(QXLIB_SYMBOLOGYDIALOG* settings, int type, const char* cell, char* cascadePath,
                 QXLIB_SYMBOLOGYFEATURE** currentGroup, UInt32* flags, bool noTypeColumn, int* id, int* parentId,
                 bool* defaultMatchTypes, int rangesWildcardLevel, bool levelRangeHere, bool colourRangeHere,
                 bool weightRangeHere, bool styleRangeHere, bool textStyleRangeHere, bool dimStyleRangeHere,
                 bool fontRangeHere, bool qualified)
{
    /* trimmed once, unless the file quoted it; cells of the reader are at most 1023
       characters, key-ins longer */
    const char* start = cell;
    size_t      count = std::strlen(cell);
    if (!qualified)
        csvTrimmed(cell, count, &start, &count);
    // Owns the text that c points to, and must stay in place until the reader returns.
    std::string trimmed(start, count);
    const CsvCell          c{trimmed.c_str(), trimmed.size(), qualified};
    QXLIB_SYMBOLOGYDIALOG& s = *settings;
    QXLIB_ELEMENTSYMBOLOGY& r = s.required;
    QXLIB_SYMBOLOGYCHECKS&  k = s.checks;
    const CsvReadState     x{s, c, noTypeColumn, rangesWildcardLevel == 0};

    // Handled before the empty test below, because an empty type cell still sets a type.
    if (type == FILECSV_FIELD_FeatureType || type == FILECSV_FIELD_ElementType)
    {
        csvReadTypeCell(s, type, c.text, defaultMatchTypes);
        return false;
    }
    // An empty cell leaves the settings, switches and identifiers exactly as they were, so earlier
    // defaults survive.
    if (c.length == 0)
        return false;

    switch (type)
    {
    case FILECSV_FIELD_FeatureName:
        csvText(s.cNameA, c, 254);
        return false;
    case FILECSV_FIELD_Description:
        csvText(s.cDescrA, c, 254);
        return false;
    case FILECSV_FIELD_Level:
        csvReadLevel(x, levelRangeHere);
        return true;
    case FILECSV_FIELD_Colour:
        csvReadColour(x, colourRangeHere);
        return true;
    case FILECSV_FIELD_Weight:
        csvReadWeight(x, weightRangeHere);
        return true;
    case FILECSV_FIELD_LineStyle:
        csvReadStyle(x, styleRangeHere);
        return true;
    case FILECSV_FIELD_TextStyle:
        csvReadStyleName(x, textStyleRangeHere, false, r.cTextStyleA, s.cTextStyleRangeA,
                         &QXLIB_SYMBOLOGYCHECKS::iTextStyleRange);
        // Looks at the stored name: a cell with only a range does not switch the style check on
        // unless a name was there before.
        if (r.cTextStyleA[0])
        {
            k.iTextStyle = 1;
            csvTyped(x, QXFEATURE_TYPE_Text);
        }
        return true;
    case FILECSV_FIELD_TextScale:
        csvReadTextScale(x);
        return true;
    case FILECSV_FIELD_TextWidth:
        csvReadTextSize(x, &r.dTextWidth, &QXLIB_SYMBOLOGYCHECKS::iTextWidth, s.cTextWidthRangeA,
                        &QXLIB_SYMBOLOGYCHECKS::iTextWidthRange);
        return true;
    case FILECSV_FIELD_TextHeight:
        csvReadTextSize(x, &r.dTextHeight, &QXLIB_SYMBOLOGYCHECKS::iTextHeight, s.cTextHeightRangeA,
                        &QXLIB_SYMBOLOGYCHECKS::iTextHeightRange);
        return true;
    case FILECSV_FIELD_TextFont:
        csvReadFont(x, fontRangeHere);
        return true;
    case FILECSV_FIELD_TextJustification:
        /* the export writes the name ("CC"); older files and other tools the number */
        r.iTextJustification = csvJustification(c.text);
        k.iTextJust          = 1;
        csvTyped(x, QXFEATURE_TYPE_Text);
        return true;
    case FILECSV_FIELD_LineSpacing:
        k.iLineSpacing     = 1;
        r.dLineSpacing     = csvNumber(c.text);
        r.iLineSpacingType = 0;
        csvTyped(x, QXFEATURE_TYPE_Text);
        return true;
    case FILECSV_FIELD_CellName:
        csvText(r.cCellNameA, c, 511);
        if (r.cCellNameA[0])
        {
            k.iCellName = 1;
            csvTyped(x, QXFEATURE_TYPE_Cell);
        }
        return true;
    case FILECSV_FIELD_CellScale:
        csvReadCellScale(x);
        return true;
    case FILECSV_FIELD_CellLibrary:
        csvText(r.cCellLibraryA, c, 255);
        if (r.cCellLibraryA[0])
        {
            k.iCellLibrary = 1;
            csvTyped(x, QXFEATURE_TYPE_Cell);
        }
        return true;
    case FILECSV_FIELD_GraphicGroup:
        k.iGraphicGroup  = 1;
        r.iGraphicGroup  = UInt32(csvInteger(c.text));
        return true;
    case FILECSV_FIELD_DimensionStyle:
        csvReadStyleName(x, dimStyleRangeHere, true, r.cDimStyleA, s.cDimStyleRangeA,
                         &QXLIB_SYMBOLOGYCHECKS::iDimStyleRange);
        if (r.cDimStyleA[0])
        {
            k.iDimStyle = 1;
            csvTyped(x, QXFEATURE_TYPE_Dimension);
        }
        return true;
    case FILECSV_FIELD_FillColour:
    {
        // The record keeps the fill colour signed, while the parser shared with the line colour
        // wants a UInt32, hence the local copy both ways. Fill and fill colour are switched on
        // together.
        UInt32 fill = UInt32(r.iFillColour);
        csvParseColour(c.text, &fill, nullptr);
        r.iFillColour = Int32(fill);
        r.iFilled     = 1;
        k.iFill = k.iFillColour = 1;
        csvTyped(x, gSettings.config.bCheckShapesAsLinear ? QXFEATURE_TYPE_Linear : QXFEATURE_TYPE_Shape);
        return true;
    }
    case FILECSV_FIELD_FeatureFlags:
        if (flags)
            *flags = UInt32(csvInteger(c.text));
        return false;
    case FILECSV_FIELD_FeatureID:
        if (id)
            *id = csvInteger(c.text);
        return false;
    case FILECSV_FIELD_ParentID:
        if (parentId)
            *parentId = csvInteger(c.text);
        return false;
    case FILECSV_FIELD_ListHierarchy:
        /* "id-parent"; the dash after the first character, so that the id keeps a sign */
        if (const char* dash = std::strchr(c.text + 1, '-'))
        {
            // "12-3" gives id 12 and parent 3. In "-5-2" the search starts at the second character
            // and finds the later dash, so the id is -5 and the parent 2. Without a dash neither
            // number changes.
            if (id)
                *id = csvInteger(c.text);
            if (parentId)
                *parentId = csvInteger(dash + 1);
        }
        return false;
    case FILECSV_FIELD_Keyin:
        csvReadKeyin(x, defaultMatchTypes);
        return true;
    case FILECSV_FIELD_TagSets:
        csvReadTagText(c, r.cTagSetsA, 255, &k.biTagSets);
        return true;
    case FILECSV_FIELD_TagDefinitions:
        csvReadTagText(c, r.cTagNamesA, 255, &k.biTags);
        return true;
    case FILECSV_FIELD_TagFeature:
        csvReadTagText(c, r.cTagSymbologyA, 255, &k.biTagSymbology);
        return true;
    case FILECSV_FIELD_TagValues:
        csvText(r.cTagValuesA, c, 511);
        // Switched on for any cell that is not blank, even if the token read from it is empty,
        // unlike the other tag texts.
        k.biTagValues = 1;
        return true;
    case FILECSV_FIELD_TagCount:
    {
        // The parser writes plain int and double values, which are then converted to the operator
        // type and count of the record. Both start at 0 in case it writes nothing.
        int    op    = 0;
        double tally = 0;
        fteDialog_parseCompareValue(&op, &tally, csvWide(c.text, c.length).c_str());
        r.iTagSetCountOperator = QXMATH_LOGIC_Operator(op);
        r.dTagSetCount         = tally;
        k.biTagCount           = 1;
        return true;
    }
    case FILECSV_FIELD_ColourRGB:
        csvReadColourRGB(s, c.text);
        return true;
    case FILECSV_FIELD_GDMCascade:
        return csvReadCascade(c.text, cascadePath, currentGroup, flags);
    case FILECSV_FIELD_LevelRange:
        // The columns for ranges alone store the cell as it is and switch the range on. They leave
        // the value field untouched and depend neither on the wildcard level nor on the flags for
        // ranges allowed here.
        csvPut(s.cLevelRangeA, c.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iLevelRange);
        return true;
    case FILECSV_FIELD_ColourRange:
        csvPut(s.cColourRangeA, c.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iColourRange);
        return true;
    case FILECSV_FIELD_WeightRange:
        csvPut(s.cWeightRangeA, c.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iWeightRange);
        return true;
    case FILECSV_FIELD_LineStyleRange:
        csvPut(s.cStyleRangeA, c.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iStyleRange);
        return true;
    case FILECSV_FIELD_TextStyleRange:
        csvPut(s.cTextStyleRangeA, c.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iTextStyleRange);
        return true;
    case FILECSV_FIELD_DimStyleRange:
        csvPut(s.cDimStyleRangeA, c.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iDimStyleRange);
        return true;
    case FILECSV_FIELD_FontRange:
        csvPut(s.cFontRangeA, c.text);
        csvRangesOn(s, &QXLIB_SYMBOLOGYCHECKS::iFontRange);
        return true;
    case FILECSV_FIELD_LineStyleScale:
        k.iLineStyleScale  = 1;
        r.dLineStyleScale  = csvNumber(c.text);
        csvTyped(x, QXFEATURE_TYPE_Linear);
        return true;
    default:
        return false;
    }
}

} // namespace

// The full entry point: it clears the cut flag, reads the cell and reports through tooLong whether
// a text had to be cut. By then the shortened text may already be in the settings, so a caller
// that passes tooLong should check it before keeping them.
bool fileCSV_importReadAttributeExt(QXLIB_SYMBOLOGYDIALOG* settings, int type, const char* cell, char* cascadePath,
                                    QXLIB_SYMBOLOGYFEATURE** currentGroup, UInt32* flags, bool noTypeColumn, int* id,
                                    int* parentId, bool* defaultMatchTypes, int rangesWildcardLevel,
                                    bool levelRangeHere, bool colourRangeHere, bool weightRangeHere,
                                    bool styleRangeHere, bool textStyleRangeHere, bool dimStyleRangeHere,
                                    bool fontRangeHere, bool qualified, bool* tooLong)
{
    if (tooLong)
        *tooLong = false;
    if (!settings || !cell)
        return false;
    // The flag belongs to the thread and is also raised by fileCSV_readValueAndRangeString when
    // called from elsewhere. Without this reset, an earlier cut would be blamed on the present
    // cell.
    csvCellCut = false;
    const bool counts = csvReadCell(settings, type, cell, cascadePath, currentGroup, flags, noTypeColumn, id,
                                    parentId, defaultMatchTypes, rangesWildcardLevel, levelRangeHere,
                                    colourRangeHere, weightRangeHere, styleRangeHere, textStyleRangeHere,
                                    dimStyleRangeHere, fontRangeHere, qualified);
    if (tooLong)
        *tooLong = csvCellCut;
    return counts;
}
