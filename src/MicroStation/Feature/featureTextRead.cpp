/* Reading a feature from its full description. The text is a run of "label: value" items
   and bare labels; every item is read on its own, so unknown or damaged items only lose
   themselves. */
#include "featureTextRead.h"
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include "comSymbRead.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "qxString.h"
#include "qxStringToken.h"
#include "qxTChar.h"

// These limits count characters without the terminator, so buffers are declared one element
// longer. A value beyond VALUE_MAX is cut, not refused.
#define LABEL_MAX 127
#define VALUE_MAX 511
#define SEPARATOR_MAX 9

namespace {

// The state of one read, handed by reference to each item reader. checks and required point into
// the same *dialog, so storing a setting means writing its value in required and turning on its
// switch in checks. The initialiser in featureText_getFeatureByFullDescription follows this member
// order.
struct Reader
{
    QXLIB_SYMBOLOGYDIALOG* dialog;
    QXLIB_SYMBOLOGYCHECKS* checks;
    QXLIB_ELEMENTSYMBOLOGY* required;
    wchar_t subSeparator;    /* between the parts of a combined item */
    // True while cell items may still make the feature a Cell. It starts as the caller's choice
    // and is cleared once an element or feature type has been read, so that an explicit type wins
    // over the cell items after it.
    bool    cellSetsType;
};

/* ---- small text helpers ---- */

bool startsNoCase(const wchar_t* text, const wchar_t* prefix)
{
    // The test for the end of text comes before the comparison, so a text shorter than the prefix
    // gives false and is not read past its terminator. An empty prefix matches every text.
    for (; *prefix; ++text, ++prefix)
        if (!*text || std::towlower(*text) != std::towlower(*prefix))
            return false;
    return true;
}

bool sameNoCase(const wchar_t* a, const wchar_t* b)
{
    // Equal lengths turn the prefix test into a whole comparison: "Text" does not match "Text
    // Size", which matters for labels that begin alike.
    return std::wcslen(a) == std::wcslen(b) && startsNoCase(a, b);
}

const wchar_t* findNoCase(const wchar_t* text, const wchar_t* word)
{
    for (; *text; ++text)
        if (startsNoCase(text, word))
            return text;
    return nullptr;
}

const wchar_t* skipBlanks(const wchar_t* text)
{
    while (*text == L' ')
        ++text;
    return text;
}

/* copies at most max characters of text[0, n) without the characters of drop, blanks
   trimmed at both ends */
void copyPart(wchar_t* out, size_t max, const wchar_t* text, size_t n, const wchar_t* drop = L"")
{
    // Leading blanks are taken off before counting, so they use up none of max. out needs room for
    // max + 1 characters.
    while (n && *text == L' ')
        ++text, --n;
    size_t k = 0;
    // k counts the characters kept, not those looked at, so dropped characters do not shorten the
    // result either.
    for (size_t i = 0; i < n && k < max; ++i)
        if (!std::wcschr(drop, text[i]))
            out[k++] = text[i];
    // Trimming comes after the cut, because cutting at max can itself leave a blank at the end.
    while (k && out[k - 1] == L' ')
        --k;
    out[k] = 0;
}

/* ---- quotes ---- */

/* A quote closes a name when the value, the item or a part ends behind it; a quote inside a
   name written before quotes were doubled stays part of it. */
bool closesQuote(const wchar_t* at)
{
    // at stands on a quote, so at[1] is at worst the terminator and can be read.
    const wchar_t next = at[1];
    return !next || next == L' ' || next == L'\n' || next == L',' || next == L';' || next == L')';
}

/* At an opening quote: the end of its quoted run (behind the closing quote), the text inside
   into out (doubled quotes read as one) when out is given; null when no quote closes it. */
const wchar_t* quotedRun(const wchar_t* p, std::wstring* out = nullptr)
{
    // The opening quote decides which character closes the run, so a double quote inside single
    // quotes is plain text, and the other way round.
    const wchar_t q = *p++;
    for (; *p; ++p)
    {
        // The doubled quote is tested first, since its second half may look like a closing one.
        // Skipping one of the pair lets the append below add a single quote: 'it''s' gives it's.
        // In 'a'b' the middle quote is followed by b, closes nothing and is kept, giving a'b.
        if (*p == q && p[1] == q)
            ++p;
        else if (*p == q && closesQuote(p))
            return p + 1;
        if (out)
            *out += *p;
    }
    return nullptr;
}

/* The value with one quoted run opening it taken out of its quotes (what follows it kept),
   blanks trimmed, into out; quote is the character that may open it. */
void unquote(std::wstring& out, const wchar_t* value, wchar_t quote)
{
    out.clear();
    value = skipBlanks(value);
    if (*value == quote)
        if (const wchar_t* end = quotedRun(value, &out))
            value = end;
    // The length of the quoted text is the floor for the trimming below: blanks behind the quotes
    // go, while blanks inside them belong to the name and stay. 'A ' keeps its last blank.
    const size_t quoted = out.size();
    out += value;
    while (out.size() > quoted && out.back() == L' ')
        out.pop_back();
}

/* the value out of its single quotes (as is when unquoted is false), into an 8-bit field of
   fieldBytes */
void unquotedToField(char* field, size_t fieldBytes, const wchar_t* value, size_t max, bool unquoted = true,
                     wchar_t quote = L'\'')
{
    std::wstring text;
    // With unquoted false the quotes stay in the stored text and just the outer blanks are
    // trimmed. The tag sets and tag names are stored this way.
    if (unquoted)
        unquote(text, value, quote);
    else
        for (text = skipBlanks(value); !text.empty() && text.back() == L' ';)
            text.pop_back();
    // max counts wide characters and is applied before the conversion; fieldBytes is the size of
    // the 8-bit field and is passed on separately.
    if (text.size() > max)
        text.resize(max);
    symbText_toField(field, fieldBytes, text.c_str());
}

// sizeof needs the field itself, so pass an array member here. With a pointer it would give the
// size of the pointer.
#define TO_FIELD(field, value, max) unquotedToField(field, sizeof(field), value, max)

void setTypeName(char* field, int elementType)
{
    comSymb_readElmTypeName(field, elementType);
}

double number(const wchar_t* text)
{
    // Reads the number at the start and ignores what follows, so a degree sign or a unit behind it
    // does no harm. A text without a number gives 0.
    return std::wcstod(text, nullptr);
}

UInt32 hexNumber(const wchar_t* text)
{
    // At most eight digits are taken, which fits 32 bits. A suffix does not disturb the result,
    // since the conversion stops at the first character that is no hex digit: "12AB (Ignore Item
    // Types)" is cut to "12AB (Ig" and gives 0x12AB.
    wchar_t digits[9];
    copyPart(digits, 8, text, std::wcslen(text));
    return UInt32(std::wcstoul(digits, nullptr, 16));
}

/* a working-units distance text in master units (or units of resolution) */
double distance(const wchar_t* text, bool toMaster)
{
    wchar_t part[VALUE_MAX + 1];
    copyPart(part, VALUE_MAX, text, std::wcslen(text));
    // The buffer allows four TChar units for each wide character. Its last element is kept out of
    // the limit given to the conversion and set to 0, so t is terminated even when the converted
    // text fills it.
    TChar t[4 * VALUE_MAX + 4];
    qxTChar_fromwcs(t, part, std::size(t) - 1);
    t[std::size(t) - 1] = 0;
    double value = 0;
    qxString_toUors(&value, t, toMaster);
    return value;
}

/* Splits an "a x b x c" value into at most three parts. A part ends at "x", ",", ";",
   "(" or a line break; a parenthesised text (a range or a suffix word) is skipped, and only
   an "x" after it goes on to the next part. */
int splitX(const wchar_t* value, wchar_t parts[3][VALUE_MAX + 1])
{
    // "2.5 x 3 (note) x 4" gives "2.5", "3" and "4": the second part stops at the bracket, the
    // bracketed text is skipped, and the "x" after it leads on. "2.5, 3" gives just "2.5", because
    // a comma ends a part without starting another.
    int count = 0;
    const wchar_t* p = value;
    while (count < 3)
    {
        size_t n = std::wcscspn(p, L"x,;(\n");
        copyPart(parts[count], VALUE_MAX, p, n);
        // An empty part ends the split and is not counted, so an empty value returns 0 and callers
        // must use no part at or beyond the returned count.
        if (!parts[count][0])
            break;
        ++count;
        p += n;
        if (*p == L'(')
        {
            const wchar_t* close = std::wcschr(p, L')');
            // Without a closing bracket the parts found so far still count.
            if (!close)
                break;
            p = skipBlanks(close + 1);
        }
        if (*p != L'x')
            break;
        ++p;
    }
    return count;
}

/* a scaled line repeats a size already read: it must not replace it */
bool isScaledLine(const wchar_t* value)
{
    return findNoCase(value, L"before scaling") || findNoCase(value, L"after scaling");
}

/* ---- value texts ---- */

UInt32 colour(const wchar_t* value, UInt8* rgb = nullptr)
{
    unsigned c = 0;
    // Takes the colour components when the caller has no use for them, so that the library call
    // gets a buffer in both cases.
    unsigned char scratch[3];
    qxSymb_getColourFromString(&c, rgb ? rgb : scratch, value);
    return c;
}

UInt32 weight(const wchar_t* value)
{
    int w = 0;
    qxSymb_getWeightFromString(&w, value);
    return UInt32(w);
}

/* a line-style name from the unquoted value, whole, into a 64-byte field */
void styleName(char* field, const wchar_t* value)
{
    // field must have at least 64 bytes: the branch for names of several words copies the whole
    // buffer, not just up to the terminator.
    char text[64];
    unquotedToField(text, sizeof text, value, 63);
    if (std::strpbrk(text, " \t"))
        std::memcpy(field, text, sizeof text);   /* a name of several words is no keyword */
    else
        qxSymb_getStyleNameFromStringExt(field, text);
}

/* a text or dimension style: a no-style word stands for "Style (none)" */
void styleOrNone(char* field, size_t fieldBytes, const wchar_t* value, size_t max)
{
    // The test sees the value as written, before any quotes are taken off. field must have room
    // for QXSYMB_STYLE_NONE, which is copied without a length check.
    if (comSymb_textStyleIsNone(value))
        std::strcpy(field, QXSYMB_STYLE_NONE);
    else
        unquotedToField(field, fieldBytes, value, max);
}

/* the index of value in names (whole, ignoring case), or -1 */
template <size_t N>
int nameIndex(const wchar_t* const (&names)[N], const wchar_t* value)
{
    // The index found is what callers store, so the order of a names array is part of the data
    // format: reordering one changes the meaning of the settings read.
    for (size_t i = 0; i < N; ++i)
        if (sameNoCase(value, names[i]))
            return int(i);
    return -1;
}

/* the switch on and the value the index of its name, when it has one */
template <size_t N>
void readNamed(const wchar_t* const (&names)[N], const wchar_t* value, Int32& on, Int32& stored)
{
    // An unknown name leaves both the switch and the stored value as they were.
    int found = nameIndex(names, value);
    if (found >= 0)
        on = 1, stored = found;
}

/* ---- cells ---- */

/* The quoted text after a library phrase at text: " in library: 'X'" or " in cell library
   'X'" (text at the word "in"). */
void readLibraryPhrase(Reader& r, const wchar_t* text)
{
    const wchar_t* phrase = startsNoCase(text, L"in library") ? L"in library"
                          : startsNoCase(text, L"in cell library") ? L"in cell library" : nullptr;
    if (!phrase)
        return;
    // The search for the opening quote starts behind the phrase, so it passes over the colon and
    // blanks that one of the two forms has.
    const wchar_t* open = std::wcschr(text + std::wcslen(phrase), L'\'');
    if (!open)
        return;
    std::wstring library;
    // Without a closing quote the rest of the text is the library name. The assignment replaces
    // what the failed run had already put into library.
    if (!quotedRun(open, &library))
        library = open + 1;
    if (library.size() > 255)
        library.resize(255);
    r.checks->iCellLibrary = 1;
    symbText_toField(r.required->cCellLibraryA, sizeof r.required->cCellLibraryA, library.c_str());
}

void readCellName(Reader& r, const wchar_t* value)
{
    // A cell name implies the element type, so number and type name are set here even when the
    // description had no type item.
    r.required->iElementType = 2;
    std::strcpy(r.required->cElementTypeNameA, "Cell");
    r.checks->iCellName = 1;
    std::wstring name;
    // end is the place behind the closing quote, where a library phrase may follow. It stays null
    // when no quote closes the name, and then no phrase is looked for unless the fallback below
    // finds a quote.
    const wchar_t* end = *value == L'\'' ? quotedRun(value, &name) : nullptr;
    if (!end)
    {
        /* no closing quote: up to the next one, as such names were always read */
        const wchar_t* start = *value ? value + 1 : value;
        const wchar_t* quote = std::wcschr(start, L'\'');
        name.assign(start, quote ? quote : start + std::wcslen(start));
        end = quote ? quote + 1 : nullptr;
    }
    if (name.size() > VALUE_MAX)
        name.resize(VALUE_MAX);
    symbText_toField(r.required->cCellNameA, sizeof r.required->cCellNameA, name.c_str());
    // A phrase follows after one blank; end + 1 puts the text at the word "in", where
    // readLibraryPhrase expects it.
    if (end && *end == L' ')
        readLibraryPhrase(r, end + 1);
}

/* "Any <cell kind>[ in library: 'X']": kind is the text after "Any ", labelled when the
   heading held a colon (then the point and graphic kinds only say which they are). */
void readAnyCell(Reader& r, const wchar_t* kind, bool labelled)
{
    // Both phrases are searched with their leading blank, so the name copied below ends before it.
    // "Orphan Cell in library: 'X'" splits into the kind "Orphan Cell" and the phrase that yields
    // X.
    const wchar_t* phrase = findNoCase(kind, L" in library");
    if (!phrase)
        phrase = findNoCase(kind, L" in cell library");
    wchar_t name[64];
    copyPart(name, 63, kind, phrase ? size_t(phrase - kind) : std::wcslen(kind));
    char nameA[64];
    symbText_toField(nameA, sizeof nameA, name);
    // Sets the element type number from the kind's name. The tests below then add the cell flags,
    // and the last branch replaces the number for a kind they do not know.
    comSymb_readElmTypeFromName(&r.required->iElementType, nameA);

    QXLIB_ELEMENTSYMBOLOGY& q = *r.required;
    if (startsNoCase(kind, L"Point Cell") || startsNoCase(kind, L"Graphic Cell"))
    {
        if (!labelled)
            r.checks->iCellType = 1;
        // The outer test admits two kinds, so this comparison gives 1 for a graphic cell and 0 for
        // a point cell.
        q.iGraphicCell = startsNoCase(kind, L"Graphic Cell");
    }
    else if (startsNoCase(kind, L"Orphan Cell"))
        q.iCellFlags = QXSYMB_CELL_UNNAMED, q.iGraphicCell = 1;
    else if (startsNoCase(kind, L"Marker Cell"))
        q.iCellFlags = QXSYMB_CELL_MARKER;
    else if (startsNoCase(kind, L"Watermark"))
        q.iCellFlags = QXSYMB_CELL_WATERMARK;
    else if (startsNoCase(kind, L"3D Object") || startsNoCase(kind, L"Smart Solid"))
        q.iCellFlags = QXSYMB_CELL_3D;
    else if (startsNoCase(kind, L"note annotation"))
        q.iCellFlags = QXSYMB_CELL_NOTE;
    else
    {
        // An unknown kind becomes a plain cell. The return leaves the feature type alone and reads
        // no library phrase.
        q.iElementType = 2;
        std::strcpy(q.cElementTypeNameA, "Cell");
        return;
    }
    if (r.cellSetsType)
        r.dialog->iType = QXFEATURE_TYPE_Cell;
    // phrase points at the blank before "in"; the callee wants the word itself.
    if (phrase)
        readLibraryPhrase(r, phrase + 1);
}

/* ---- element and feature type ---- */

void setFeatureTypeFromElement(Reader& r, int featureType)
{
    // Used by both type items. Clearing cellSetsType here keeps later cell items from changing
    // dialog->iType; a cell item that came before the type item may already have set it.
    featureDefaults_setElmTypeMask(r.dialog, featureType, gSettings.config.bCheckShapesAsLinear != 0);
    r.cellSetsType = false;
}

void readElementType(Reader& r, const wchar_t* value)
{
    QXLIB_ELEMENTSYMBOLOGY& q = *r.required;
    const wchar_t* nameItem = nullptr;
    // The value has three forms: digits alone ("17"), a name with the number in brackets ("Text
    // (17)"), or a name alone. The digits test requires the whole value to be digits; an empty
    // value would pass it too, hence the check of *value.
    const wchar_t* open = std::wcschr(value, L'(');
    if (*value && std::wcsspn(value, L"0123456789") == std::wcslen(value))
    {
        q.iElementType = int(std::wcstol(value, nullptr, 10));
        setTypeName(q.cElementTypeNameA, q.iElementType);
    }
    else if (open)
    {
        wchar_t name[64];
        copyPart(name, 63, value, size_t(open - value));
        symbText_toField(q.cElementTypeNameA, sizeof q.cElementTypeNameA, name);
        q.iElementType = int(std::wcstol(open + 1, nullptr, 10));
        const wchar_t* close = std::wcschr(open, L')');
        // A cell name may follow within the same value. "Cell (2) Name: 'Door'" stores the type
        // name "Cell" and the number 2, and leaves nameItem behind the word "Name", whose four
        // characters are skipped.
        if (close && close[1] == L' ' && startsNoCase(skipBlanks(close + 1), L"Name"))
            nameItem = skipBlanks(close + 1) + 4;
    }
    else
    {
        char name[64];
        unquotedToField(name, sizeof name, value, 63, false);
        comSymb_readElmTypeFromName(&q.iElementType, name);
    }
    // The feature type is derived from the number just read. This comes before the cell name
    // because readCellName sets the element type to 2 itself.
    setFeatureTypeFromElement(r, feature_getFeatureType(q.iElementType, true));
    if (nameItem)
    {
        nameItem = skipBlanks(nameItem);
        // Without a colon the word "Name" carries no name and is ignored.
        if (*nameItem == L':')
            readCellName(r, skipBlanks(nameItem + 1));
    }
}

void readFeatureType(Reader& r, const wchar_t* value)
{
    bool shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;
    // The lookup by name comes first: dialog->iType is read back below to derive the element type,
    // its name and the type mask, so the three agree with each other.
    feature_getFeatureTypeByName(r.dialog, value, shapesAsLinear);
    r.required->iElementType = featureDefaults_getElmTypeFromFeatureType(r.dialog->iType);
    setTypeName(r.required->cElementTypeNameA, r.required->iElementType);
    setFeatureTypeFromElement(r, r.dialog->iType);
}

/* ---- combined items: "first, Label: value, Label: value" ---- */

/* The text of value up to the sub-separator (single quotes group) into out; returns the
   rest after the sub-separator, or null at the end. */
const wchar_t* nextPart(const Reader& r, const wchar_t* value, wchar_t* out)
{
    // A quote toggles grouping, and a doubled quote toggles twice and changes nothing. With a
    // comma as sub-separator, "1, Style: 'a,b', Weight: 2" splits into "1", "Style: 'a,b'" and
    // "Weight: 2". After an unpaired quote the rest stays one part.
    bool quoted = false;
    const wchar_t* p = value;
    for (; *p; ++p)
    {
        if (*p == L'\'')
            quoted = !quoted;
        else if (*p == r.subSeparator && !quoted)
            break;
    }
    copyPart(out, VALUE_MAX, value, size_t(p - value));
    return *p ? p + 1 : nullptr;
}

/* a "Label: value" part: the value after the colon when the label matches */
const wchar_t* partValue(const wchar_t* part, const wchar_t* label)
{
    part = skipBlanks(part);
    if (!startsNoCase(part, label))
        return nullptr;
    // The colon must come right after the label, blanks aside, so "Weights: 2" is not taken for
    // "Weight".
    const wchar_t* p = skipBlanks(part + std::wcslen(label));
    return *p == L':' ? skipBlanks(p + 1) : nullptr;
}

/* The colour of a combined item into out: up to the sub-separator that begins a "Label:"
   part, so a true colour's own commas stay in it; returns the rest, or null at the end. */
const wchar_t* colourPart(const Reader& r, const wchar_t* value, wchar_t* out)
{
    // With a comma as sub-separator, "255,0,10, Style: 2" passes the first two commas because
    // digits follow them, and stops at the third, where letters and a colon follow. out gets
    // "255,0,10" and the rest starts at " Style: 2".
    const wchar_t* p = value;
    for (; *p; ++p)
    {
        if (*p != r.subSeparator)
            continue;
        const wchar_t* label = skipBlanks(p + 1);
        const wchar_t* q = label;
        while (std::iswalpha(*q) || *q == L' ')
            ++q;
        // At least one letter or blank must stand before the colon; q > label rules out an empty
        // label.
        if (q > label && *q == L':')
            break;
    }
    copyPart(out, VALUE_MAX, value, size_t(p - value));
    return *p ? p + 1 : nullptr;
}

/* A colour followed by "Style" and "Weight" parts, for extension lines and terminators. */
void readColourStyleWeight(Reader& r, const wchar_t* value, Int32& colourOn, UInt32& colourValue, Int32& weightOn,
                           UInt32& weightValue, Int32& styleOn, char* styleField)
{
    // part is reused: the colour must be converted before the loop overwrites it.
    wchar_t part[VALUE_MAX + 1];
    const wchar_t* rest = colourPart(r, value, part);
    colourOn = 1;
    colourValue = colour(part);
    while (rest)
    {
        // The parts may come in either order and unknown ones are skipped. A missing part leaves
        // its switch and value unchanged.
        rest = nextPart(r, rest, part);
        if (const wchar_t* w = partValue(part, L"Weight"))
            weightOn = 1, weightValue = weight(w);
        else if (const wchar_t* s = partValue(part, L"Style"))
            styleOn = 1, styleName(styleField, s);
    }
}

/* ---- the labelled items ---- */

#define Q (*r.required)
// Q and C work where a Reader named r is in scope, so each reader function and lambda that uses
// them must name its parameter r. Both are undefined again after the table.
#define C (*r.checks)

/* "w x h" or one value; "Text Scale" with one value is both sizes */
void readTextSize(Reader& r, const wchar_t* value, bool scale)
{
    if (isScaledLine(value))
        return;
    wchar_t parts[3][VALUE_MAX + 1];
    int n = splitX(value, parts);
    if (n > 0)
    {
        // Text and dimension text share one description item, so both sets of switches and sizes
        // are filled together.
        C.iTextWidth = 1, C.iDimTextWidth = 1;
        Q.dTextWidth = Q.dDimTextWidth = distance(parts[0], true);
    }
    // "3 x 4" gives width 3 and height 4. A lone "2" gives both sizes when scale is true and just
    // the width otherwise; height is then null and the stored height stays as it was.
    const wchar_t* height = n > 1 ? parts[1] : n == 1 && scale ? parts[0] : nullptr;
    if (height)
    {
        C.iTextHeight = 1, C.iDimTextHeight = 1;
        Q.dTextHeight = Q.dDimTextHeight = distance(height, true);
    }
}

/* "Text Width" or "Text Height": its first part, into the text's and the dimension's size */
void readTextSide(const wchar_t* value, Int32& on, double& size, double& dimSize)
{
    wchar_t parts[3][VALUE_MAX + 1];
    // splitX returns 0 for a value without a first part, so the switch stays as it was and
    // parts[0] is not used.
    if (!isScaledLine(value) && splitX(value, parts))
        on = 1, size = dimSize = distance(parts[0], true);
}

void readTerminatorFit(Reader& r, const wchar_t* value)
{
    // The position in this list is the stored orientation, 0 to 7. "Automatic" is a further word
    // for 0.
    static const wchar_t* const kFits[] = {L"Terminator Moves First", L"Terminator Reversed", L"Terminator Inside",
                                           L"Terminator Outside",     L"Text Inside",         L"Text Moves First",
                                           L"Both Move",              L"Smallest Moves"};
    // The switch goes on before the name is known. An unknown name therefore leaves it on with the
    // orientation unchanged, unlike in readNamed.
    C.iDimTerminatorFit = 1;
    int found = sameNoCase(value, L"Automatic") ? 0 : nameIndex(kFits, value);
    if (found >= 0)
        Q.iDimTerminatorOrientation = found;
}

/* a terminator symbol switches on only when its text was read */
void readSymbol(const wchar_t* value, QXLIB_TERMINATORSYMBOL& symbol, Int32& on)
{
    if (featureText_getTerminatorSymbolByDescription(&symbol, value) == QX_SUCCESS)
        on = 1;
}

/* one axis of the cell scale */
void readAxis(const wchar_t* value, Int32& on, double& scale)
{
    if (!isScaledLine(value))
        on = 1, scale = number(value);
}

/* "a" or "a, b" (angles may carry degree signs) */
void readHatchPair(Reader& r, const wchar_t* value, bool angle)
{
    // "45, 135" stores 45 and 135. With one number the second field keeps its value, while the
    // single switch covers both.
    double* first = angle ? &Q.dHatchAngle : &Q.dHatchSpacing;
    double* second = angle ? &Q.dHatchAngle2 : &Q.dHatchSpacing2;
    (angle ? C.biHatchAngle : C.biHatchSpacing) = 1;
    *first = number(value);
    if (const wchar_t* comma = std::wcschr(value, L','))
        *second = number(comma + 1);
}


// A plain function pointer, so the lambdas in the table must not capture anything; all they need
// comes in through the Reader.
typedef void (*ItemFn)(Reader&, const wchar_t* value);

// One row of the label table. read gets a non-empty value with its outer blanks trimmed.
struct Item
{
    const wchar_t* label;
    // Matches labels that begin with the text instead of needing the whole label, for items whose
    // label may go on with further words.
    bool           prefix;
    bool           cell;   /* may make the feature a Cell */
    ItemFn         read;
};

// readLabelled takes the first row that matches, ignoring case. Rows with whole labels may stand
// in any order, but a prefix row placed above a longer label that begins the same would take that
// label's items.
const Item kItems[] = {
    {L"Element Type", false, false, readElementType},
    {L"Feature Type", false, false, readFeatureType},
    {L"Name", false, true, readCellName},
    {L"Level", false, false, [](Reader& r, const wchar_t* v) { C.iLevel = 1; TO_FIELD(Q.cLevelNameA, v, 511); }},
    {L"colour", false, false,
     [](Reader& r, const wchar_t* v) { C.iColour = 1; Q.iColour = colour(v, Q.rgbColour); }},
    {L"Style", false, false, [](Reader& r, const wchar_t* v) { C.iStyle = 1; styleName(Q.cLineStyleA, v); }},
    {L"Weight", false, false, [](Reader& r, const wchar_t* v) { C.iWeight = 1; Q.iWeight = weight(v); }},
    {L"Model Name", false, false,
     [](Reader& r, const wchar_t* v) { C.iModelName = 1; TO_FIELD(Q.cModelNameA, v, 511); }},
    {L"Class", false, false,
     [](Reader& r, const wchar_t* v) {
         C.iClass = 1;
         qxSymb_getClassFromString(&Q.iClass, v);
     }},
    {L"Memory size", false, false,
     [](Reader& r, const wchar_t* v) { C.iMaxSize = 1, C.biMaxSizeByMemory = 1, Q.dMemorySizeKB = number(v); }},
    {L"Component Count", false, false,
     [](Reader& r, const wchar_t* v) { C.iMaxSize = 1, C.biMaxSizeByMemory = 0, Q.dComponentCount = number(v); }},
    {L"Line Style Scale", false, false,
     [](Reader& r, const wchar_t* v) { C.iLineStyleScale = 1, Q.dLineStyleScale = number(v); }},
    {L"Tag Sets", false, false,
     [](Reader& r, const wchar_t* v) { C.biTagSets = 1; unquotedToField(Q.cTagSetsA, 256, v, 255, false); }},
    {L"Tags", false, false,
     [](Reader& r, const wchar_t* v) { C.biTags = 1; unquotedToField(Q.cTagNamesA, 256, v, 255, false); }},
    {L"Tag Symbology", false, false,
     [](Reader& r, const wchar_t* v) {
         // One label serves two fields: a text containing a semicolon goes to the key-in field,
         // other text to the symbology field. The test looks at the text out of its quotes;
         // unquotedToField then takes the quotes off again from the original value.
         C.biTagSymbology = 1;
         std::wstring text;
         unquote(text, v, L'\'');
         if (std::wcschr(text.c_str(), L';'))
             unquotedToField(Q.cTagKeyinA, sizeof Q.cTagKeyinA, v, 511);
         else
             unquotedToField(Q.cTagSymbologyA, sizeof Q.cTagSymbologyA, v, 255);
     }},
    {L"Cell Scale", false, false,
     [](Reader& r, const wchar_t* v) {
         if (isScaledLine(v))
             return;
         // "2 x 3" switches on X and Y with 2 and 3 and leaves Z alone; a single number sets X
         // alone.
         wchar_t parts[3][VALUE_MAX + 1];
         int n = splitX(v, parts);
         Int32* on[3] = {&C.iCellXScale, &C.iCellYScale, &C.iCellZScale};
         double* axis[3] = {&Q.scale.x, &Q.scale.y, &Q.scale.z};
         for (int i = 0; i < n; ++i)
             *on[i] = 1, *axis[i] = number(parts[i]);
     }},
    {L"Cell Scale (X)", false, false, [](Reader& r, const wchar_t* v) { readAxis(v, C.iCellXScale, Q.scale.x); }},
    {L"Cell Scale (Y)", false, false, [](Reader& r, const wchar_t* v) { readAxis(v, C.iCellYScale, Q.scale.y); }},
    {L"Cell Scale (Z)", false, false, [](Reader& r, const wchar_t* v) { readAxis(v, C.iCellZScale, Q.scale.z); }},
    {L"Rotation", false, false,
     [](Reader& r, const wchar_t* v) {
         // The order is X, Y, Z, where Z is the pair iAngle and dAngleZ that "2D Angle" also uses.
         // "10, 20" sets X and Y; the loop ends when no further comma is found.
         Int32* on[3] = {&C.iXAngle, &C.iYAngle, &C.iAngle};
         double* angle[3] = {&Q.dAngleX, &Q.dAngleY, &Q.dAngleZ};
         const wchar_t* p = v;
         for (int i = 0; i < 3 && p; ++i)
         {
             *on[i] = 1, *angle[i] = number(p);
             p = std::wcschr(p, L',');
             p = p ? p + 1 : nullptr;
         }
     }},
    {L"X-Axis Rotation", false, false, [](Reader& r, const wchar_t* v) { C.iXAngle = 1, Q.dAngleX = number(v); }},
    {L"Y-Axis Rotation", false, false, [](Reader& r, const wchar_t* v) { C.iYAngle = 1, Q.dAngleY = number(v); }},
    {L"2D Angle", false, false,
     [](Reader& r, const wchar_t* v) {
         // "Normalised" stands in place of an angle: it turns on the flip switch and leaves the
         // angle and its switch untouched.
         if (findNoCase(v, L"Normalised"))
             C.iFlipText = 1;
         else
             C.iAngle = 1, Q.dAngleZ = number(v);
     }},
    {L"Type", false, true,
     [](Reader& r, const wchar_t* v) {
         // Other words change neither field. The row is marked as a cell item all the same, so
         // readLabelled still sets the feature type when that is allowed.
         if (sameNoCase(v, L"Point Cell") || sameNoCase(v, L"Graphic Cell"))
             C.iCellType = 1, Q.iGraphicCell = sameNoCase(v, L"Graphic Cell");
     }},
    {L"Data Field Count", false, false,
     [](Reader& r, const wchar_t* v) { C.iDataFieldCount = 1, Q.iCellDataFieldCount = Int32(number(v)); }},
    {L"Data Fields", false, false,
     [](Reader& r, const wchar_t* v) { C.iDataFields = 1; TO_FIELD(Q.cCellDataFieldsA, v, 1023); }},
    {L"Library Checksum", false, true,
     [](Reader& r, const wchar_t* v) {
         // The value is a hex number with an optional suffix. iIgnoreItemTypes is written in both
         // cases, so a checksum without the suffix clears it.
         C.iCellLibraryChecksum = 1;
         Q.iCellGeometryChecksum = hexNumber(v);
         C.iIgnoreItemTypes = findNoCase(v, L"(Ignore Item Types)") != nullptr;
     }},
    {L"Level Checksum", false, true,
     [](Reader& r, const wchar_t* v) { C.iCellLevelChecksum = 1, Q.iCellLevelChecksum = hexNumber(v); }},
    {L"Cell Components", false, true,
     [](Reader& r, const wchar_t* v) { Q.iCellComponentCount = Int32(number(v)); }},
    {L"Text Style", false, false,
     [](Reader& r, const wchar_t* v) { C.iTextStyle = 1; styleOrNone(Q.cTextStyleA, sizeof Q.cTextStyleA, v, 511); }},
    {L"font", false, false,
     [](Reader& r, const wchar_t* v) {
         C.iTextFont = 1, C.iDimTextFont = 1;
         TO_FIELD(Q.cFontNameA, v, 255);
         // Copies by the size of the target, so cFontNameA must be at least as large as
         // cDimTextFontA.
         std::memcpy(Q.cDimTextFontA, Q.cFontNameA, sizeof Q.cDimTextFontA);
     }},
    {L"Text Size", false, false, [](Reader& r, const wchar_t* v) { readTextSize(r, v, false); }},
    {L"Text Scale", false, false, [](Reader& r, const wchar_t* v) { readTextSize(r, v, true); }},
    {L"Text Width", false, false,
     [](Reader& r, const wchar_t* v) { readTextSide(v, C.iTextWidth, Q.dTextWidth, Q.dDimTextWidth); }},
    {L"Text Height", false, false,
     [](Reader& r, const wchar_t* v) { readTextSide(v, C.iTextHeight, Q.dTextHeight, Q.dDimTextHeight); }},
    {L"String", false, false,
     [](Reader& r, const wchar_t* v) {
         C.iTextString = 1;
         // A text string is quoted with double quotes, so single quotes in it are ordinary
         // characters.
         unquotedToField(Q.cTextA, sizeof Q.cTextA, v, 255, true, L'"');
     }},
    {L"slant", false, false, [](Reader& r, const wchar_t* v) { C.iTextSlant = 1, Q.dSlant = number(v); }},
    {L"Text Colour", false, false,
     [](Reader& r, const wchar_t* v) {
         C.iTextColour = 1, C.iDimTextColour = 1;
         Q.iTextColour = Int32(colour(v));
         // Goes through the signed field and back, so both fields hold the same 32 bits.
         Q.iDimTextColour = UInt32(Q.iTextColour);
     }},
    {L"Line Spacing", true, false,
     [](Reader& r, const wchar_t* v) {
         // With a comma as sub-separator, "0.5, Type: At Least" gives the spacing 0.5 and the type
         // 3, the position in this list. A missing or unknown type leaves the stored one
         // unchanged.
         static const wchar_t* const kSpacings[] = {L"Exact", L"Automatic", L"From Line Top", L"At Least"};
         wchar_t part[VALUE_MAX + 1];
         const wchar_t* rest = nextPart(r, v, part);
         C.iLineSpacing = 1, Q.dLineSpacing = number(part);
         if (rest)
         {
             nextPart(r, rest, part);
             if (const wchar_t* type = partValue(part, L"Type"))
             {
                 int found = nameIndex(kSpacings, type);
                 if (found >= 0)
                     Q.iLineSpacingType = found;
             }
         }
     }},
    {L"Dimension Style", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimStyle = 1; styleOrNone(Q.cDimStyleA, sizeof Q.cDimStyleA, v, 127); }},
    {L"Dimension Scale", false, false,
     [](Reader& r, const wchar_t* v) { Q.dDimScale = number(v), C.biDimScale = Q.dDimScale > 0; }},
    {L"Annotation scale override", false, false,
     [](Reader& r, const wchar_t* v) {
         // "Off" is a setting of its own: the switch goes on with the override false, and the
         // scale keeps its value. Other values mean an override with the number read.
         C.iDimAnnotationScale = 1;
         Q.bDimAnnotationScale = !sameNoCase(v, L"Off");
         if (Q.bDimAnnotationScale)
             Q.dDimAnnotationScale = number(v);
     }},
    {L"Stack Offset", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimStackOffset = 1, Q.dDimStackOffset = distance(v, false); }},
    {L"Extension Lines", false, false,
     [](Reader& r, const wchar_t* v) {
         // The row "Extension Lines" accepts these two words and ignores the rest, so the switch
         // goes on just for a known state.
         if (sameNoCase(v, L"enabled") || sameNoCase(v, L"disabled"))
             C.iDimExtensionLines = 1, Q.bDimExtensionLines = sameNoCase(v, L"enabled");
     }},
    {L"Extension Line Extension", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimExtExtension = 1, Q.dDimExtensionExtend = number(v); }},
    {L"extension line colour", true, false,
     [](Reader& r, const wchar_t* v) {
         // The three switches have the same type, so the compiler will not notice if they are
         // swapped. The order is colour, weight, style, each switch followed by its value.
         readColourStyleWeight(r, v, C.iDimExtColour, Q.iDimExtensionColour, C.iDimExtWeight, Q.iDimExtensionWeight,
                               C.iDimExtStyle, Q.cDimExtensionStyleA);
     }},
    {L"extension style", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimExtStyle = 1; styleName(Q.cDimExtensionStyleA, v); }},
    {L"extension line weight", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimExtWeight = 1, Q.iDimExtensionWeight = weight(v); }},
    {L"extension line offset", true, false,
     [](Reader& r, const wchar_t* v) {
         // With a comma as sub-separator, "0.5, Extension: 0.2" stores the offset 0.5 and the
         // extension 0.2. Without the second part the extension and its switch are untouched.
         wchar_t part[VALUE_MAX + 1];
         const wchar_t* rest = nextPart(r, v, part);
         C.iDimExtOffset = 1, Q.dDimExtensionOffset = number(part);
         if (rest)
         {
             nextPart(r, rest, part);
             if (const wchar_t* extension = partValue(part, L"Extension"))
                 C.iDimExtExtension = 1, Q.dDimExtensionExtend = number(extension);
         }
     }},
    {L"Terminator Fit", false, false, readTerminatorFit},
    {L"Terminators", false, false, readTerminatorFit},
    {L"Arrow Head", false, false,
     [](Reader& r, const wchar_t* v) {
         C.iDimArrowHead = 1;
         // Any word other than "Open" and "Closed" counts as 2.
         Q.iDimArrowhead = sameNoCase(v, L"Open") ? 0 : sameNoCase(v, L"Closed") ? 1 : 2;
     }},
    {L"Terminator Size", false, false,
     [](Reader& r, const wchar_t* v) {
         // Width and height are plain numbers here, read without the working-units conversion that
         // the text sizes go through. One number sets the width alone.
         wchar_t parts[3][VALUE_MAX + 1];
         int n = splitX(v, parts);
         if (n > 0)
             C.iDimTermWidth = 1, Q.dDimTerminatorWidth = number(parts[0]);
         if (n > 1)
             C.iDimTermHeight = 1, Q.dDimTerminatorHeight = number(parts[1]);
     }},
    {L"Terminator Width", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimTermWidth = 1, Q.dDimTerminatorWidth = number(v); }},
    {L"Terminator Height", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimTermHeight = 1, Q.dDimTerminatorHeight = number(v); }},
    {L"Minimum Leader", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimMinLeader = 1, Q.dDimTerminatorMinLeader = number(v); }},
    {L"Terminator Colour", true, false,
     [](Reader& r, const wchar_t* v) {
         readColourStyleWeight(r, v, C.iDimTermColour, Q.iDimTerminatorColour, C.iDimTermWeight,
                               Q.iDimTerminatorWeight, C.iDimTermStyle, Q.cDimTerminatorStyleA);
     }},
    {L"Terminator Style", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimTermStyle = 1; styleName(Q.cDimTerminatorStyleA, v); }},
    {L"Terminator Weight", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimTermWeight = 1, Q.iDimTerminatorWeight = weight(v); }},
    {L"Terminator Symbol Arrow", false, false,
     [](Reader& r, const wchar_t* v) { readSymbol(v, Q.dimArrowSymbol, C.iDimSymArrow); }},
    {L"Terminator Symbol Stroke", false, false,
     [](Reader& r, const wchar_t* v) { readSymbol(v, Q.dimStrokeSymbol, C.iDimSymStroke); }},
    {L"Terminator Symbol Origin", false, false,
     [](Reader& r, const wchar_t* v) { readSymbol(v, Q.dimOriginSymbol, C.iDimSymOrigin); }},
    {L"Terminator Symbol Dot", false, false,
     [](Reader& r, const wchar_t* v) { readSymbol(v, Q.dimDotSymbol, C.iDimSymDot); }},
    {L"Terminator Symbol Note", false, false,
     [](Reader& r, const wchar_t* v) { readSymbol(v, Q.dimNoteSymbol, C.iDimSymNote); }},
    {L"Text Frame", false, false,
     [](Reader& r, const wchar_t* v) {
         // The stored value is the position: none 0, Box 1, Capsule 2.
         static const wchar_t* const kFrames[] = {L"none", L"Box", L"Capsule"};
         readNamed(kFrames, v, C.iDimTextFrame, Q.iDimTextFrame);
     }},
    {L"Notes Text Frame", false, false,
     [](Reader& r, const wchar_t* v) {
         C.iDimNotesFrame = 1;
         comSymb_getMLTextFrameNumFromName(&Q.iDimNotesFrame, v);
     }},
    {L"Left Margin", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimLeftMargin = 1, Q.dDimTextMargin = number(v); }},
    {L"Lower Margin", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimLowerMargin = 1, Q.dDimTextVerticalMargin = number(v); }},
    {L"Text Weight", false, false,
     [](Reader& r, const wchar_t* v) { C.iDimTextWeight = 1, Q.iDimTextWeight = weight(v); }},
    {L"Text Orientation", false, false,
     [](Reader& r, const wchar_t* v) {
         static const wchar_t* const kOrientations[] = {L"In Line", L"Above", L"Horizontal"};
         readNamed(kOrientations, v, C.iDimTextOrient, Q.iDimTextOrientation);
     }},
    {L"Text Location", false, false,
     [](Reader& r, const wchar_t* v) {
         // The first two words equal those of the orientation list, but 2 means "Outside" here and
         // "Horizontal" there, so the lists cannot be shared.
         static const wchar_t* const kLocations[] = {L"In Line", L"Above", L"Outside", L"Top Left"};
         readNamed(kLocations, v, C.iDimTextLocation, Q.iDimTextLocation);
     }},
    {L"Justification", false, false,
     [](Reader& r, const wchar_t* v) {
         /* by the stored value: 1 left, 2 centre left, 3 right, 4 centre right */
         static const wchar_t* const kJustifications[] = {L"", L"Left", L"Centre > Left", L"Right", L"Centre > Right"};
         // The empty first entry shifts the names to start at 1. It cannot match, because labelled
         // items are read with a non-empty value.
         readNamed(kJustifications, v, C.iDimJustification, Q.iDimTextJustification);
     }},
    {L"Fill Colour", false, false,
     [](Reader& r, const wchar_t* v) {
         // A fill colour implies a filled element, so the fill switch and state are set together
         // with the colour.
         C.iFill = 1, Q.iFilled = 1, C.iFillColour = 1;
         Q.iFillColour = Int32(colour(v));
     }},
    {L"Hatching Type", false, false,
     [](Reader& r, const wchar_t* v) {
         static const wchar_t* const kHatchTypes[] = {L"Hatch", L"Cross Hatch", L"Area Pattern", L"Linear Pattern"};
         // Writes the type alone and turns on no switch; spacing, angle and the other hatch items
         // have their own. An unknown name changes nothing.
         int found = nameIndex(kHatchTypes, v);
         if (found >= 0)
             Q.biHatchType = UInt8(found);
     }},
    {L"Hatch Spacing", false, false, [](Reader& r, const wchar_t* v) { readHatchPair(r, v, false); }},
    {L"Pattern Spacing", false, false, [](Reader& r, const wchar_t* v) { readHatchPair(r, v, false); }},
    {L"Hatch Angle", false, false, [](Reader& r, const wchar_t* v) { readHatchPair(r, v, true); }},
    {L"Pattern Angle", false, false, [](Reader& r, const wchar_t* v) { readHatchPair(r, v, true); }},
    {L"Pattern Cell", false, false,
     [](Reader& r, const wchar_t* v) { C.biPatternCell = 1; TO_FIELD(Q.cPatternCellA, v, 511); }},
    {L"Pattern Scale", false, false,
     [](Reader& r, const wchar_t* v) { C.biPatternScale = 1, Q.dPatternScale = number(v); }},
    {L"Hatch Colour", false, false,
     [](Reader& r, const wchar_t* v) { C.biHatchColour = 1, Q.iPatternColour = colour(v); }},
    {L"Hatch Style", false, false,
     [](Reader& r, const wchar_t* v) { C.biHatchStyle = 1; TO_FIELD(Q.cPatternStyleA, v, 511); }},
    {L"Hatch Weight", false, false,
     [](Reader& r, const wchar_t* v) { C.biHatchWeight = 1, Q.iPatternWeight = weight(v); }},
};

#undef Q
#undef C

void readLabelled(Reader& r, const wchar_t* label, const wchar_t* value)
{
    // Tested before the table, in which no label begins with "Any". For "Any Marker Cell in
    // library: 'X'" the label ends at the colon, and the line below rebuilds "Marker Cell in
    // library: 'X'" for readAnyCell.
    if (startsNoCase(label, L"Any"))
    {
        /* the heading's colon split it: put it together again */
        wchar_t heading[LABEL_MAX + VALUE_MAX + 3];
        // The buffer holds the longest label and value with ": " and the terminator, so the joined
        // text fits.
        std::swprintf(heading, std::size(heading), L"%ls: %ls", skipBlanks(label + 3), value);
        readAnyCell(r, heading, true);
        return;
    }
    for (const Item& item : kItems)
    {
        if (!(item.prefix ? startsNoCase(label, item.label) : sameNoCase(label, item.label)))
            continue;
        item.read(r, value);
        // The type is set after the item has been read and whatever its value was. A label found
        // in no row falls out of the loop and changes nothing.
        if (item.cell && r.cellSetsType)
            r.dialog->iType = QXFEATURE_TYPE_Cell;
        return;
    }
}

void readLabelOnly(Reader& r, const wchar_t* label)
{
    // These words carry their meaning in the label: "No Fill" turns the fill switch on with the
    // state 0, "Filled" with 1. A known label whose value is empty also ends up in this function
    // and is ignored.
    if (sameNoCase(label, L"No Fill") || sameNoCase(label, L"Filled"))
    {
        r.checks->iFill = 1;
        r.required->iFilled = sameNoCase(label, L"Filled");
    }
    else if (startsNoCase(label, L"Any"))
        readAnyCell(r, skipBlanks(label + 3), false);
}

/* The value at p into out (cut to VALUE_MAX, blanks trimmed): it ends at a stop character
   outside a quoted run; returns the text behind that stop. */
const wchar_t* readValue(const wchar_t* p, const wchar_t* stops, wchar_t* out)
{
    p = skipBlanks(p);
    const wchar_t* start = p;
    // The end of the text is tested first, since wcschr would also find the terminator in stops.
    while (*p && !std::wcschr(stops, *p))
    {
        // A quote opens a run at the start of the value, after a blank or after a bracket. An
        // apostrophe inside a word, as in don't, is passed over and does not hide the next stop
        // character.
        const bool opens = (*p == L'\'' || *p == L'"') && (p == start || p[-1] == L' ' || p[-1] == L'(');
        const wchar_t* end = opens ? quotedRun(p) : nullptr;
        // A run is skipped whole, with any stop characters in it. Without a closing quote just one
        // character is passed, so the next stop still ends the value and the items behind it
        // survive.
        p = end ? end : p + 1;
    }
    // The copy is cut, but p has already passed the whole value, so the tail of a long one is not
    // taken for the next label.
    copyPart(out, VALUE_MAX, start, size_t(p - start));
    return *p ? p + 1 : p;
}

} // namespace

int featureText_getFeatureByFullDescription(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* text,
                                            const wchar_t* separator, int reserved, bool cellItemsSetType,
                                            bool clearFirst)
{
    (void)reserved;
    if (!dialog)
        return QX_ERROR;
    // Clearing comes before the test of text, so a null text with clearFirst leaves an empty
    // feature and succeeds. Without clearFirst the items read are laid over the existing settings,
    // and what the text does not mention stays.
    if (clearFirst)
        std::memset(static_cast<void*>(dialog), 0, sizeof *dialog);
    if (!text)
        return QX_SUCCESS;

    Reader r{dialog, &dialog->checks, &dialog->required, L',', cellItemsSetType};
    // Room for the line break, up to SEPARATOR_MAX characters of the separator and the terminator.
    // Each character of the separator counts as a stop on its own, and a line break ends a value
    // whatever the separator is.
    wchar_t stops[SEPARATOR_MAX + 2] = L"\n";
    if (separator)
    {
        std::wcsncat(stops, separator, SEPARATOR_MAX);
        // With one item per line the parts inside a combined item are separated by semicolons;
        // otherwise by commas.
        if (separator[0] == L'\n')
            r.subSeparator = L';';
    }

    wchar_t label[LABEL_MAX + 1];
    wchar_t value[VALUE_MAX + 1];
    const wchar_t* p = text;
    for (;;)
    {
        // Takes the next label and returns how far it read. The result must be positive for p to
        // move on, so anything else ends the loop.
        int used = qxStringToken_getCSV(label, p, L" ", L" ", nullptr, L":", L";\n", nullptr, LABEL_MAX);
        if (used <= 0)
            break;
        p += used;
        p = readValue(p, stops, value);
        // An empty label ends the reading altogether; the text behind it is not looked at.
        if (!label[0])
            break;
        // An item without a value may still be a bare label with a meaning of its own.
        if (value[0])
            readLabelled(r, label, value);
        else
            readLabelOnly(r, label);
    }
    return QX_SUCCESS;
}

int featureText_getTerminatorSymbolByDescription(QXLIB_TERMINATORSYMBOL* symbol, const wchar_t* text)
{
    if (!symbol || !text)
        return QX_ERROR;
    // Three forms are understood: "Default", a symbol with its font number, and a cell with its
    // name. "Default" must be the whole text, the other two are known by how they begin.
    if (sameNoCase(text, L"Default"))
    {
        symbol->iType = QXSYMB_TERM_DEFAULT;
        return QX_SUCCESS;
    }
    const bool isSymbol = startsNoCase(text, L"Symbol");
    if (!isSymbol && !startsNoCase(text, L"Cell"))
        return QX_ERROR;
    // The kind is stored before the rest is checked, so iType may have changed even when QX_ERROR
    // is returned further down. readSymbol leaves its switch alone in that case.
    symbol->iType = isSymbol ? QXSYMB_TERM_SYMBOL : QXSYMB_TERM_CELL;

    /* the second word; single quotes hold blanks */
    const wchar_t* word = skipBlanks(text + std::wcscspn(text, L" "));
    const wchar_t* end;
    if (*word == L'\'')
    {
        ++word;
        // The next single quote ends the word here, and without one it runs to the end of the
        // text.
        end = std::wcschr(word, L'\'');
        if (!end)
            end = word + std::wcslen(word);
    }
    else
        end = word + std::wcscspn(word, L" ");
    if (end == word)
        return QX_ERROR;
    wchar_t part[VALUE_MAX + 1];
    size_t n = size_t(end - word) < VALUE_MAX ? size_t(end - word) : VALUE_MAX;
    std::wmemcpy(part, word, n);
    part[n] = 0;

    if (!isSymbol)
    {
        symbText_toField(symbol->cCellNameA, sizeof symbol->cCellNameA, part);
        return QX_SUCCESS;
    }
    // The search starts behind the word, so a colon used as the symbol character itself is not
    // taken for the one before the font. "Symbol 'A' font: 3" gives the character A and the font
    // 3; the words between them are not checked.
    const wchar_t* colon = std::wcschr(end, L':');
    if (!colon)
        return QX_ERROR;
    // Just the first character of the word is the symbol.
    part[1] = 0;
    char character[2];
    symbText_toField(character, sizeof character, part);
    symbol->cChar = character[0];
    // Blanks after the colon are skipped by the conversion, and a text without digits gives font
    // 0.
    symbol->iFont = Int32(std::wcstol(colon + 1, nullptr, 10));
    return QX_SUCCESS;
}
