/*
 * Turns the settings held in a feature's dialog record into readable text, in a full form and a
 * short one. Both entry points collect the text in a wide string through a Writer, which puts in
 * separators, line breaks and leading capitals; small value structs first turn fields and numbers
 * into wide strings. The full form writes an optional heading, then the items shared by the
 * feature types, then those of the feature's own type, and appends the result to the caller's
 * growing string. The short form has its own sequence of items and copies a bounded result into a
 * fixed buffer. Order matters throughout, because each item looks at the last character written to
 * decide on its separator and capital.
 */
#include "featureText.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include "featureElmTypes.h"
#include "featureRecord.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "qxDgnFile.h"
#include "qxFile.h"
#include "qxMath.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"

namespace {

using Text = std::wstring;

/* longest formatted item */
constexpr size_t kItemMax = 8191;
/* user-data bytes ever shown */
constexpr int kUserDataShown = 1023;

/* ---- wide texts from fields and host texts ---- */

#define WIDE(field) SYMB_FIELD_WIDE(field)
// Gives the converted text a name of its own, for values used over several statements; callers
// read it through the variable's s member.
#define WIDE_VAR(var, field) SYMB_FIELD_WIDE_VAR(var, field)

/* a distance in master units (UORs with fromUors) in working units, at least 1 decimal */
struct Distance
{
    // Sized for one formatted distance. The structs below follow the same pattern: the text lives
    // inside the object, so the pointer passed to a format is good until the end of the full
    // expression that created the temporary.
    wchar_t s[64];
    explicit Distance(double value, bool fromUors = false)
    {
        // The host text is made first and then widened. At most 63 characters are asked for, which
        // leaves the last element for the terminator set explicitly below.
        TChar t[64] = {};
        qxString_fromUors(t, value, !fromUors, 1);
        qxTChar_towcs(s, t, std::size(s) - 1);
        s[std::size(s) - 1] = 0;
    }
};

/* the significant form with n */
struct Sig
{
    wchar_t s[400];
    // The digit count goes in negated, which is how this helper asks for significant digits;
    // callers pass a plain positive n.
    Sig(double x, int n) { qxMath_formatDoubleAsString(s, x, 0, -n); }
};

// Wraps the colour's text as a temporary that can stand directly in an argument list. The buffer
// starts empty, so it is a terminated text even if the helper writes nothing into it.
struct Colour
{
    wchar_t s[64] = L"";
    explicit Colour(UInt32 colour) { qxSymb_getColourAsString(s, int(colour)); }
};

// Same pattern as Colour, for line weights.
struct Weight
{
    wchar_t s[64] = L"";
    explicit Weight(UInt32 weight) { qxSymb_getWeightAsString(s, int(weight)); }
};

// Widens the style field first and then lets the symbology helper turn that into the displayed
// style. The field's size is passed along because a char pointer no longer carries it.
struct Style
{
    wchar_t s[128] = L"";
    Style(const char* field, size_t bytes) { qxSymb_getStyleAsString(s, SymbFieldWide<128>(field, bytes).s); }
};
// The field must be a true array, since sizeof on a pointer would give the pointer's size. The
// result points into a temporary: use it within the same statement and do not store it.
#define STYLE(field) Style(field, sizeof(field)).s

/* a path's file name without folder and extension */
struct BaseName
{
    wchar_t s[1024] = L"";
    BaseName(const char* field, size_t bytes) { qxFile_parseNameW(SymbFieldWide<1024>(field, bytes).s, nullptr, nullptr, s, nullptr); }
};
// Needs an array field and use within one statement, as STYLE does.
#define BASENAME(field) BaseName(field, sizeof(field)).s

/* A name as it goes between single quotes: its own quotes doubled, so the reader finds
   where it ends. */
struct Quoted
{
    // Holds the doubled text: O'Brien becomes O''Brien. A null text gives an empty string. The
    // quote character can be chosen, because the text string item is enclosed in double quotes and
    // must double those instead.
    std::wstring s;
    explicit Quoted(const wchar_t* text, wchar_t quote = L'\'')
    {
        for (; text && *text; ++text)
            s.append(*text == quote ? 2 : 1, *text);
    }
};
// The pointer dies with the temporary at the end of the statement. It suits a format argument, not
// a variable.
#define QUOTED(text) Quoted(text).s.c_str()

/* A value written bare unless a separator, a quote or an outer blank would stop the reader
   short: then between single quotes. */
struct MaybeQuoted
{
    // Plan stays Plan, while A;B becomes 'A;B' and a name with a leading blank is quoted as well.
    // An inner single quote both triggers the quoting and is doubled. A null or empty text stays
    // empty, without quotes.
    std::wstring s;
    explicit MaybeQuoted(const wchar_t* text)
    {
        const size_t n = text ? std::wcslen(text) : 0;
        if (n && (std::wcspbrk(text, L";,'\"\n") || text[0] == L' ' || text[n - 1] == L' '))
            s = L"'" + Quoted(text).s + L"'";
        else if (n)
            s = text;
    }
};
#define MAYBE_QUOTED(text) MaybeQuoted(text).s.c_str()

/* decimals of the active model: log10 of its units of resolution per master unit */
int modelPlaces(double floor)
{
    // The floor sets the fewest decimals: with 1000 the result is at least 3, with 0 it follows
    // the model alone. 10000 units per master unit give 4, and 12700 also give 4, because the
    // fraction of the logarithm is cut off. The test for a positive value keeps log10 away from
    // zero.
    double uors = std::max(floor, qxDgnFile_getUors());
    return uors > 0 ? int(std::log10(uors)) : 0;
}

/* ---- appending ---- */

/* The list append: the separator unless the text is empty or ends with a line break, then
   the item, its first letter capitalised at the start, after a line break or after a
   separator character. */
void appendItem(Text& out, const wchar_t* separator, const wchar_t* item)
{
    // Remembers where the item will start, so its first letter can be found after appending. The
    // position is taken again once a separator has been added.
    size_t at = out.size();
    if (at && out.back() != L'\n')
    {
        out += separator;
        at = out.size();
    }
    out += item;
    // An empty item leaves nothing at this position, so zero is used and the capital step is
    // skipped. The limit of 255 keeps the argument within what isalpha and toupper accept.
    wchar_t c = at < out.size() ? out[at] : 0;
    if (c > 0 && c <= 255 && std::isalpha(int(c)))
    {
        // With the separator ", " the character before the item is the blank, which occurs in the
        // separator, so "colour: 3" becomes "Colour: 3". With an empty separator an item directly
        // after other text keeps its small letter.
        wchar_t before = at ? out[at - 1] : 0;
        if (!at || before == L'\n' || std::wcschr(separator, before))
            out[at] = wchar_t(std::toupper(int(c)));
    }
}

// The target must hold kItemMax + 1 characters, as Writer's line does. The argument list is used
// up by the call, so a caller that wanted to format twice would need a copy of it.
void vformat(wchar_t* line, const wchar_t* format, va_list args)
{
    // Unlike vsnprintf, the wide function reports a text that does not fit with a negative result
    // instead of the length needed, so the sign is the thing to test.
    if (std::vswprintf(line, kItemMax + 1, format, args) < 0)
        line[kItemMax] = 0;   /* cut: what was formatted stays */
}

// Carries the output text and its layout rules through all the write functions. There are three
// ways to add text: item starts a new list entry, subItem continues a combined entry with the
// lesser separator, and plain adds characters exactly as formatted. An item ended by a plain line
// break makes the next one start without a separator.
struct Writer
{
    // A reference to the caller's string, which must outlive the Writer. The caller may read it at
    // any time, as nothing is buffered between calls.
    Text&          out;
    const wchar_t* separator;
    const wchar_t* subSeparator;
    bool           multiLine;
    // Makes the Writer a large object, so it is created once per description and passed by
    // reference. Arguments must not point into this buffer, since it is overwritten while they are
    // being read.
    wchar_t        line[kItemMax + 1];   /* each item formats into it afresh: not cleared as a whole */

    Writer(Text& text, const wchar_t* sep, const wchar_t* subSep, bool lines)
        : out(text), separator(sep), subSeparator(subSep), multiLine(lines)
    {
        line[0] = 0;
    }

    // Common path of item and subItem, which differ just in the separator handed over. That
    // separator also decides about the capital in appendItem, so subItem entries get a capital
    // after their own separator.
    void itemWith(const wchar_t* sep, const wchar_t* format, va_list args)
    {
        line[0] = 0;
        vformat(line, format, args);
        appendItem(out, sep, line);
    }
    void item(const wchar_t* format, ...)
    {
        va_list args;
        va_start(args, format);
        itemWith(separator, format, args);
        va_end(args);
    }
    /* a further part of a combined item */
    void subItem(const wchar_t* format, ...)
    {
        va_list args;
        va_start(args, format);
        itemWith(subSeparator, format, args);
        va_end(args);
    }
    // Adds neither separator nor capital. It serves headings, explicit line breaks and values that
    // complete an item whose label was written just before.
    void plain(const wchar_t* format, ...)
    {
        va_list args;
        va_start(args, format);
        line[0] = 0;
        vformat(line, format, args);
        va_end(args);
        out += line;
    }
    // Ends a group of related items with a line break in multi-line output. Nothing is added to an
    // empty text or after an existing break, so calling it after a group that wrote nothing leaves
    // no blank line.
    void groupBreak()
    {
        if (multiLine && !out.empty() && out.back() != L'\n')
            out += L'\n';
    }
};

/* ---- the full description ---- */

struct Options
{
    // brief drops the detailed items of each feature type. showRanges has to be set for a range
    // text to appear, whatever the range switches in the record say.
    bool brief, multiLine, showRanges;
    // 1 writes the element type, 2 the feature type; other values write no heading.
    int  heading;
    int  d;                    /* decimals D */
    // Must be tested before scaledValue is used, because a scale of 0 is kept out by this flag and
    // not by the function itself.
    bool scaled;               /* the drawing scale is in use */
    double scale;
    bool   multiply;           /* scaled sizes are multiplied, not divided */
    const wchar_t* sizeWord;   /* S */
    const wchar_t* scaledWord; /* W */
};

// With a scale of 50, an unscaled size of 2 is multiplied to 100, while an actual size of 100 is
// divided back to 2.
double scaledValue(const Options& o, double v) { return o.multiply ? v * o.scale : v / o.scale; }

// The single place that combines the caller's wish with the record's switch. Range forms use it so
// that a stored range stays out of the text when ranges were not requested.
bool ranged(const Options& o, Int32 rangeSwitch) { return o.showRanges && rangeSwitch; }

// Must run first, since it writes without a separator. The element type keeps its number even when
// a name is known; without a name the number stands alone.
void writeHeading(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    if (o.heading == 1)
    {
        WIDE_VAR(typeName, r.cElementTypeNameA);
        const wchar_t* name = typeName.s;
        if (name[0])
            w.plain(L"Element type: %ls (%d)", name, r.iElementType);
        else
            w.plain(L"Element type: %d", r.iElementType);
    }
    else if (o.heading == 2)
    {
        wchar_t name[128];
        qxTChar_towcs(name, feature_getFeatureTypeName(dialog.iType), std::size(name) - 1);
        name[std::size(name) - 1] = 0;
        w.plain(L"Feature Type: %ls", name);
    }
    else
        return;
    // Reached for headings 1 and 2 alone, as the last branch above returns.
    w.plain(o.multiLine ? L"\n" : L" ");
}

/* the cell heading; true when it was "Any" and the element type name */
bool writeCellHeading(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o, int lineBreakAt)
{
    // Tries in turn a required cell name, the element type name and a generic word. A name counts
    // when its check is on and the text is not empty, so a switched-on check with an empty name
    // falls through to the type name.
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    const bool orphan = r.iCellFlags & QXSYMB_CELL_UNNAMED;
    bool any = false;
    WIDE_VAR(typeNameText, r.cElementTypeNameA);
    const wchar_t* typeName = typeNameText.s;
    if (dialog.checks.iCellName && r.cCellNameA[0])
        w.plain(L"Name: '%ls'", QUOTED(WIDE(r.cCellNameA)));
    else if (typeName[0])
    {
        if (orphan)
            w.plain(L"%ls", typeName);
        else
        {
            w.plain(L"%ls %ls", L"Any", typeName);
            // Passed on to writeCellItems, which then leaves out the cell type item when no other
            // heading was written.
            any = true;
        }
    }
    else
        w.plain(orphan ? L"Orphan Cell" : L"Any Cell");
    if (dialog.checks.iCellLibrary)
    {
        // Shows the library's file name without folder and extension, so two libraries of the same
        // name in different folders read alike here.
        BaseName library(r.cCellLibraryA, sizeof r.cCellLibraryA);
        if (o.brief)
            w.plain(L" %ls: '%ls'", L"in library", QUOTED(library.s));
        else
            w.plain(L" %ls '%ls'", L"in cell library", QUOTED(library.s));
    }
    // Breaks the line after a short heading: with lineBreakAt 40 a text of 25 characters gets the
    // break and one of 60 does not. The length includes whatever the caller's string held before.
    // 0 turns the break off.
    if (lineBreakAt && w.out.size() < size_t(lineBreakAt))
        w.plain(L"\n");
    return any;
}

// Writes the items that do not depend on the feature type, each behind its own switch in checks.
// The level comes first and in multi-line output gets a line to itself, so the next item starts
// without a separator.
void writeCommonItems(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    if (c.iLevel)
    {
        WIDE_VAR(levelText, r.cLevelNameA);
        const wchar_t* level = levelText.s;
        if (ranged(o, c.iLevelRange))
            w.item(L"%ls: '%ls' (%ls)", L"Level", QUOTED(level), WIDE(dialog.cLevelRangeA));
        else
            w.item(L"%ls: '%ls'", L"Level", QUOTED(level));
        if (o.multiLine)
            w.plain(L"\n");
    }
    if (c.iColour)
    {
        if (ranged(o, c.iColourRange))
            w.item(L"%ls: %ls (%ls)", L"colour", Colour(r.iColour).s, WIDE(dialog.cColourRangeA));
        else
            w.item(L"%ls: %ls", L"colour", Colour(r.iColour).s);
    }
    if (c.iStyle)
    {
        Style styleText(r.cLineStyleA, sizeof r.cLineStyleA);
        const wchar_t* style = styleText.s;
        wchar_t value[136];
        // A single digit from 0 to 7 is one of the standard line codes and stays bare; anything
        // else is a name in quotes. So 3 is written as 3, but 10 as '10'.
        bool bare = style[0] >= L'0' && style[0] <= L'7' && !style[1];
        std::swprintf(value, std::size(value), bare ? L"%ls" : L"'%ls'", bare ? style : QUOTED(style));
        if (ranged(o, c.iStyleRange))
            w.item(L"%ls: %ls (%ls)", L"Style", value, WIDE(dialog.cStyleRangeA));
        else
            w.item(L"%ls: %ls", L"Style", value);
    }
    if (c.iWeight)
    {
        if (ranged(o, c.iWeightRange))
            w.item(L"%ls: %ls (%ls)", L"Weight", Weight(r.iWeight).s, WIDE(dialog.cWeightRangeA));
        else
            w.item(L"%ls: %ls", L"Weight", Weight(r.iWeight).s);
    }
    w.groupBreak();

    if (c.iModelName)
        w.item(L"%ls: %ls", L"Model Name", MAYBE_QUOTED(WIDE(r.cModelNameA)));
    if (c.iClass)
    {
        wchar_t name[64] = L"";
        qxSymb_getClassAsString(name, r.iClass);
        w.item(L"%ls: %ls", L"Class", name);
    }
    // One switch covers two kinds of limit. biMaxSizeByMemory decides whether the memory size or
    // the component count is the one shown.
    if (c.iMaxSize)
    {
        if (c.biMaxSizeByMemory)
            w.item(L"%ls: %.0lfKB", L"Memory size", r.dMemorySizeKB);
        else
            w.item(L"%ls: %.0lf", L"Component Count", r.dComponentCount);
    }
    if (c.iLineStyleScale)
    {
        double s = r.dLineStyleScale;
        // Larger scales get fewer decimals: with d = 3 a scale of 25 gives int(3 - 1.398) = 1, so
        // "25.0", and 5000 gives none. Scales below 1 get five decimals, and that branch also
        // keeps zero and negative values away from log10.
        int places = s < 1 ? 5 : std::max(0, int(o.d - std::log10(s)));
        w.item(L"%ls: %.*lf", L"Line Style Scale", places, s);
    }
    // Tags take precedence: with both switches on the tag sets are not mentioned.
    if (c.biTags)
        w.item(L"%ls: %ls", L"Tags", WIDE(r.cTagNamesA));
    else if (c.biTagSets)
        w.item(L"%ls: %ls", L"Tag Sets", WIDE(r.cTagSetsA));
    if (c.biTagSymbology)
    {
        // The symbology text is preferred and the key-in text stands in when it is empty. With
        // both empty the item is left out, although its switch is on.
        const char* tagText = r.cTagSymbologyA[0] ? r.cTagSymbologyA : r.cTagKeyinA;
        if (tagText[0])
            w.item(L"%ls: %ls", L"Tag Symbology",
                   MAYBE_QUOTED(r.cTagSymbologyA[0] ? WIDE(r.cTagSymbologyA) : WIDE(r.cTagKeyinA)));
    }
    if (c.iUserData)
    {
        w.item(L"%ls %ls (%d)", L"Attribute:", comSymb_getUserDataNameFromType(r.iAttributeId), r.iAttributeId);
        if (c.iUserDataContents)
        {
            // The length is written for an equality match alone, while the data item below follows
            // in the other modes too.
            if (r.iUserDataMatchMode == QXSYMB_USERDATA_EQUALS)
                w.item(L"%ls: %d bytes", L"Data Length", r.iUserDataLength);
            // Limits the count to what the record's array and the hex buffer can hold, and turns a
            // negative length into 0. The later code relies on n and not on the stored length for
            // its array accesses.
            int n = std::clamp(r.iUserDataLength, 0, std::min(kUserDataShown, QXSYMB_USERDATA_MAX));
            wchar_t hex[2 * QXSYMB_USERDATA_MAX + 8];
            // Each byte takes two digits, and the terminator written after them is overwritten by
            // the next byte. The line after the loop covers the case n = 0, where the loop writes
            // nothing.
            for (int i = 0; i < n; ++i)
                std::swprintf(hex + 2 * i, 3, L"%02X", unsigned(r.cUserData[i]));
            hex[2 * n] = 0;
            if (r.iUserDataLength > 50)
                std::wcscpy(hex + 21, L"[etc]");
            w.item(L"Data: '%ls'", hex);
        }
    }
    w.groupBreak();
}

/* "label: value (S)", or with a shown range "label: value (range) -S" */
void sizeSingle(Writer& w, const Options& o, const wchar_t* label, const wchar_t* value, bool range,
                const wchar_t* rangeText)
{
    // With a range the parentheses hold the range text, so the size word moves behind a dash:
    // "Text Width: 2.5 (2-3) -unscaled" instead of "Text Width: 2.5 (unscaled)".
    if (range)
        w.item(L"%ls: %ls (%ls) -%ls", label, value, rangeText, o.sizeWord);
    else
        w.item(L"%ls: %ls (%ls)", label, value, o.sizeWord);
}

/* the two-value size forms; widthRange and heightRange are already false without shown ranges */
void sizePair(Writer& w, const Options& o, const wchar_t* label, const wchar_t* width, const wchar_t* height,
              bool widthRange, const wchar_t* widthRangeText, bool heightRange, const wchar_t* heightRangeText)
{
    // The range text follows the value it belongs to, so each combination needs its own format. In
    // all but the last form the size word stands after a dash, as in sizeSingle.
    if (widthRange && heightRange)
        w.item(L"%ls: %ls (%ls) x %ls (%ls) -%ls", label, width, widthRangeText, height, heightRangeText,
               o.sizeWord);
    else if (widthRange)
        w.item(L"%ls: %ls (%ls) x %ls -%ls", label, width, widthRangeText, height, o.sizeWord);
    else if (heightRange)
        w.item(L"%ls: %ls x %ls (%ls) -%ls", label, width, height, heightRangeText, o.sizeWord);
    else
        w.item(L"%ls: %ls x %ls (%ls)", label, width, height, o.sizeWord);
}

/* one size switch on: its item, then its scaled line */
void sizeOne(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o, bool isWidth, double value)
{
    // Handles width or height alone. The scaled line carries no range, since the stored range
    // applies to the value as entered.
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    const wchar_t* label = isWidth ? L"Text Width" : L"Text Height";
    sizeSingle(w, o, label, Distance(value).s, ranged(o, isWidth ? c.iTextWidthRange : c.iTextHeightRange),
               isWidth ? WIDE(dialog.cTextWidthRangeA) : WIDE(dialog.cTextHeightRangeA));
    if (o.scaled)
        w.item(L"%ls: %ls (%ls)", label, Distance(scaledValue(o, value)).s, o.scaledWord);
}

/* text sizes (dimension false) or dimension text sizes */
void writeSizes(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o, bool widthOn, bool heightOn,
                double width, double height, bool dimension)
{
    // Chooses between a pair and a single size. Both kinds of text, ordinary and dimension, share
    // the same range switches and range texts; the values and the on switches come from the
    // caller.
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    if (widthOn && heightOn)
    {
        Distance wt(width), ht(height);
        bool wr = ranged(o, c.iTextWidthRange), hr = ranged(o, c.iTextHeightRange);
        // Compares the formatted texts and not the numbers, so two sizes that differ beyond the
        // shown decimals count as equal. Dimension text of 2.5 by 2.5 then becomes one "Text
        // Scale" value, while ordinary text keeps the "2.5 x 2.5" form.
        bool same = dimension && std::wcscmp(wt.s, ht.s) == 0;
        if (same && !wr && !hr)
            w.item(L"%ls: %ls (%ls)", L"Text Scale", wt.s, o.sizeWord);
        else
            sizePair(w, o, same ? L"Text Scale" : L"Text Size", wt.s, ht.s, wr, WIDE(dialog.cTextWidthRangeA), hr,
                     WIDE(dialog.cTextHeightRangeA));
        if (o.scaled)
        {
            Distance ws(scaledValue(o, width)), hs(scaledValue(o, height));
            // Dimension output puts the scaled size on a line of its own in multi-line mode. The
            // comparison below is made again on the scaled texts, because rounding can come out
            // differently after scaling.
            if (dimension)
                w.groupBreak();
            if (dimension && std::wcscmp(ws.s, hs.s) == 0)
                w.item(L"%ls: %ls (%ls)", L"Text Scale", ws.s, o.scaledWord);
            else
                w.item(L"%ls: %ls x %ls (%ls)", L"Text Size", ws.s, hs.s, o.scaledWord);
        }
    }
    else if (widthOn)
        sizeOne(w, dialog, o, true, width);
    else if (heightOn)
        sizeOne(w, dialog, o, false, height);
}

/* ---- cells ---- */

struct Axis
{
    // Describes one cell scale axis, so the three can be handled in a loop. rangeText points into
    // the dialog record, which must outlive the axis, and rangeBytes keeps the field size that the
    // pointer has lost.
    const wchar_t* label;
    double         value;
    Int32          on, range;
    const char*    rangeText;
    size_t         rangeBytes;
};

/* one axis in the single-axis form with precision n; its scaled line when asked */
void axisItem(Writer& w, const Options& o, const Axis& a, int n, bool withScaled)
{
    // The unscaled and the scaled value use the same n, so the two lines show comparable
    // precision.
    sizeSingle(w, o, a.label, Sig(a.value, n).s, ranged(o, a.range),
               SymbFieldWide<257>(a.rangeText, a.rangeBytes).s);
    if (withScaled && o.scaled)
        w.item(L"%ls: %ls (%ls)", a.label, Sig(scaledValue(o, a.value), n).s, o.scaledWord);
}

/* each axis that is on, in turn: P below 2, else the precision of the axis before */
void eachAxis(Writer& w, const Options& o, const Axis* axes, int count)
{
    // With d = 3, a scale of 1.5 is shown with 5 digits, and a following scale of 4 keeps those 5.
    // In the order 4 then 1.5 the first has 3 digits and the second 5.
    int precision = 3;
    for (int i = 0; i < count; ++i)
        if (axes[i].on)
        {
            precision = axes[i].value < 2 ? o.d + 2 : precision;
            axisItem(w, o, axes[i], precision, true);
        }
}

// Three layouts are possible: separate axes when some are off, a combined item without ranges, and
// a combined item with all ranges. If ranges are shown but not all axes have one, the axes are
// again written one by one. Nothing is written when no axis is on.
void writeCellScale(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    const DPoint3d& s = dialog.required.scale;
    const Axis axes[3] = {
        {L"Cell Scale (X)", s.x, c.iCellXScale, c.iCellXScaleRange, dialog.cCellXScaleRangeA, sizeof dialog.cCellXScaleRangeA},
        {L"Cell Scale (Y)", s.y, c.iCellYScale, c.iCellYScaleRange, dialog.cCellYScaleRangeA, sizeof dialog.cCellYScaleRangeA},
        {L"Cell Scale (Z)", s.z, c.iCellZScale, c.iCellZScaleRange, dialog.cCellZScaleRangeA, sizeof dialog.cCellZScaleRangeA},
    };
    if (!c.iCellXScale && !c.iCellYScale && !c.iCellZScale)
        return;
    const int p = o.d + 2;
    // The active model decides, not the feature: in a 2D model the Z scale is ignored even when
    // its switch is on.
    if (!qxDgnFile_is3D(qxDgnFile_getActiveModel()))
    {
        if (!(c.iCellXScale && c.iCellYScale))
        {
            // Passing a count of 2 is what leaves Z out. If Z alone is on, this writes nothing.
            eachAxis(w, o, axes, 2);
            return;
        }
        // One precision for both values, so they line up: 3 digits when both are at least 2,
        // otherwise d + 2. With d = 3, scales of 1.25 and 4 are both shown with 5 digits.
        int n = s.x >= 2 && s.y >= 2 ? 3 : p;
        if (!o.showRanges)
        {
            w.item(L"%ls: %ls x %ls (%ls)", L"Cell Scale", Sig(s.x, n).s, Sig(s.y, n).s, o.sizeWord);
            if (o.scaled)
            {
                w.groupBreak();
                w.item(L"%ls: %ls x %ls (%ls)", L"Cell Scale", Sig(scaledValue(o, s.x), n).s,
                       Sig(scaledValue(o, s.y), n).s, o.scaledWord);
            }
        }
        else if (c.iCellXScaleRange && c.iCellYScaleRange)
            w.item(L"%ls: %ls (%ls) x %ls (%ls) -%ls", L"Cell Scale", Sig(s.x, n).s, WIDE(dialog.cCellXScaleRangeA),
                   Sig(s.y, n).s, WIDE(dialog.cCellYScaleRangeA), o.sizeWord);
        else
            for (int i = 0; i < 2; ++i)
                axisItem(w, o, axes[i], n, false);
        return;
    }
    if (!(c.iCellXScale && c.iCellYScale && c.iCellZScale))
    {
        eachAxis(w, o, axes, 3);
        return;
    }
    // Same rule as in 2D, extended to three axes: a single scale below 2 raises the precision of
    // all three.
    int n = s.x >= 2 && s.y >= 2 && s.z >= 2 ? 3 : p;
    if (!o.showRanges)
        w.item(L"%ls: %ls x %ls x %ls (%ls)", L"Cell Scale", Sig(s.x, n).s, Sig(s.y, n).s, Sig(s.z, n).s,
               o.sizeWord);
    else if (c.iCellXScaleRange && c.iCellYScaleRange && c.iCellZScaleRange)
        w.item(L"%ls: %ls (%ls) x %ls (%ls) x %ls (%ls) -%ls", L"Cell Scale", Sig(s.x, n).s,
               WIDE(dialog.cCellXScaleRangeA), Sig(s.y, n).s, WIDE(dialog.cCellYScaleRangeA), Sig(s.z, n).s,
               WIDE(dialog.cCellZScaleRangeA), o.sizeWord);
    else
        for (const Axis& a : axes)
            axisItem(w, o, a, n, false);
    if (o.scaled)
    {
        w.groupBreak();
        w.item(L"%ls: %ls x %ls x %ls (%ls)", L"Cell Scale", Sig(scaledValue(o, s.x), n).s,
               Sig(scaledValue(o, s.y), n).s, Sig(scaledValue(o, s.z), n).s, o.scaledWord);
    }
}

void writeCellItems(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o, bool anyHeading)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    writeCellScale(w, dialog, o);
    // All three angles together form one rotation item. With fewer, each active angle gets its own
    // item, and the Z angle is then labelled as the 2D angle.
    if (c.iXAngle && c.iYAngle && c.iAngle)
        w.item(L"%ls: %.0lf°, %.0lf°, %.0lf°", L"Rotation", r.dAngleX, r.dAngleY, r.dAngleZ);
    else
    {
        // The single-angle items round down before formatting, so 44.7 is shown as 44°, whereas
        // the combined item above formats the value directly and shows 45°.
        if (c.iXAngle)
            w.item(L"%ls: %.0lf°", L"X-Axis Rotation", std::floor(r.dAngleX));
        if (c.iYAngle)
            w.item(L"%ls: %.0lf°", L"Y-Axis Rotation", std::floor(r.dAngleY));
        if (c.iAngle)
            w.item(L"%ls: %.0lf°", L"2D Angle", std::floor(r.dAngleZ));
    }
    // The heading "Any" plus the element type name has already said what kind of cell is meant, so
    // the type is left out there. A feature type or element type heading brings it back.
    if (c.iCellType && !(o.heading == 0 && anyHeading))
        w.item(L"%ls: %ls", L"Type", r.iGraphicCell ? L"Graphic Cell" : L"Point Cell");
    if (o.brief)
        return;
    if (c.iDataFieldCount)
        w.item(L"%ls: %d", L"Data Field Count", r.iCellDataFieldCount);
    if (c.iDataFields)
        w.item(L"%ls: '%ls'", L"Data Fields", QUOTED(WIDE(r.cCellDataFieldsA)));
    // The checksum is shown as eight hex digits, padded with zeros. The note on item types
    // qualifies it, and without that setting an empty text takes its place.
    if (c.iCellLibraryChecksum)
        w.item(L"%ls: %08X %ls", L"Library Checksum", unsigned(r.iCellGeometryChecksum),
               c.iIgnoreItemTypes ? L"(Ignore Item Types)" : L"");
    if (c.iCellLevelChecksum)
        w.item(L"%ls: %08X", L"Level Checksum", unsigned(r.iCellLevelChecksum));
    // Depends on the stored count and not on a switch in checks, so 0 or less means there is
    // nothing to say.
    if (r.iCellComponentCount > 0)
        w.item(L"%ls: %ld", L"Cell Components", long(r.iCellComponentCount));
    if (c.iAnnotationScale)
        w.item(L"%ls: %ls", L"Annotation Scale", r.iAnnotationScaleOn == 1 ? L"On" : L"Off");
    if (c.iAnnotationCell)
        w.item(L"%ls: %ls", L"is annotation cell", r.iCellFlags & QXSYMB_CELL_ANNOTATION ? L"Yes" : L"No");
}

/* ---- texts ---- */

void writeTextItems(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    // For a note, font, size and colour come from the dimension fields, which writeDimensionItems
    // writes afterwards. Here the ordinary text versions are therefore skipped, while the text
    // style is written for both types.
    const bool note = dialog.iType == QXFEATURE_TYPE_Note;
    if (c.iTextStyle)
    {
        bool none = comSymb_textStyleIsNoneA(r.cTextStyleA);
        WIDE_VAR(styleName, r.cTextStyleA);
        const wchar_t* name = none ? L"none" : styleName.s;
        // "none" is written bare and a real style name between quotes. The form with a range has
        // no quotes around the name.
        if (ranged(o, c.iTextStyleRange))
            w.item(L"%ls: %ls (%ls)", L"Text Style", name, WIDE(dialog.cTextStyleRangeA));
        else
            w.item(none ? L"%ls: %ls" : L"%ls: '%ls'", L"Text Style", QUOTED(name));
    }
    if (c.iTextFont && !note && comSymb_allowTextFont(&dialog))
    {
        if (ranged(o, c.iFontRange))
            w.item(L"%ls: %ls (%ls)", L"font", WIDE(r.cFontNameA), WIDE(dialog.cFontRangeA));
        else
            w.item(L"%ls: '%ls'", L"font", QUOTED(WIDE(r.cFontNameA)));
    }
    w.groupBreak();
    if ((c.iTextWidth || c.iTextHeight) && !note && comSymb_allowTextSize(&dialog))
    {
        writeSizes(w, dialog, o, c.iTextWidth, c.iTextHeight, r.dTextWidth, r.dTextHeight, false);
        w.groupBreak();
    }
    /* every non-empty text is written, so the reader always finds it */
    if (c.iTextString && !note && (dialog.iTextWildcardLevel != 0 || r.cTextA[0]))
        w.item(L"%ls: \"%ls\"", L"String", Quoted(WIDE(r.cTextA), L'"').s.c_str());
    if (o.brief)
        return;
    if (c.iFlipText && !note)
        w.item(L"%ls: %.0lf° (%ls)", L"2D Angle", r.dAngleZ, L"Normalised");
    if (c.iTextSlant && !note && comSymb_allowTextSlant(&dialog))
        w.item(L"%ls: %.0f", L"slant", r.dSlant);
    if (c.iTextColour && !note)
        w.item(L"%ls: %ls", L"Text Colour", Colour(UInt32(r.iTextColour)).s);
    // The test for a positive spacing also protects the log10 below. Notes are not excluded here;
    // the helper decides for them as well.
    if (c.iLineSpacing && r.dLineSpacing > 0 && comSymb_allowTextSpacing(&dialog))
    {
        double s = r.dLineSpacing;
        // Below 2 the decimals follow the model: with d = 3 a spacing of 1 gives 3 + 2 = 5 and one
        // of 1.5 gives int(2.82) + 2 = 4. From 2 upwards two decimals are used.
        int places = s < 2 ? std::max(0, int(o.d - std::log10(s))) + 2 : 2;
        w.item(L"%ls: %.*lf", L"Line Spacing", places, s);
        if (comSymb_allowTextSpacingType(&dialog))
        {
            // The spacing type belongs to the item just written, so it is added with the lesser
            // separator and stays on the same line.
            wchar_t name[64] = L"";
            comSymbName_getLineSpaceNameFromType(name, r.iLineSpacingType);
            w.subItem(L"%ls: ", L"Type");
            w.plain(L"%ls", name);
        }
    }
}

/* ---- dimensions ---- */

void writeSymbol(Writer& w, const wchar_t* label, const QXLIB_TERMINATORSYMBOL& symbol)
{
    // The label is written as an item and the value added plainly, because the three symbol kinds
    // need different formats. Any type other than default and symbol is described as a cell.
    w.item(L"%ls: ", label);
    if (symbol.iType == QXSYMB_TERM_DEFAULT)
        w.plain(L"Default");
    else if (symbol.iType == QXSYMB_TERM_SYMBOL)
        w.plain(L"%ls '%lc' %ls: %d", L"Symbol", SymbFieldWide<2>(&symbol.cChar, 1).s[0], L"font", symbol.iFont);
    else
        w.plain(L"%ls '%ls'", L"Cell", QUOTED(WIDE(symbol.cCellNameA)));
}

/* colour, style and weight, combined when all three are on */
void writeColourStyleWeight(Writer& w, bool colourOn, bool styleOn, bool weightOn, const wchar_t* colourLabel,
                            const wchar_t* styleLabel, const wchar_t* weightLabel, UInt32 colour,
                            const wchar_t* style, UInt32 weight)
{
    // In the combined form the first label tells which part of the dimension is meant, so style
    // and weight need just short labels. With line breaks as separator this gives one line such as
    // "Terminator Colour: 3; Style: 2; Weight: 1". With fewer than three switches on, each item
    // stands alone under its full label.
    if (colourOn && styleOn && weightOn)
    {
        w.item(L"%ls: %ls", colourLabel, Colour(colour).s);
        w.subItem(L"%ls: %ls", L"Style", style);
        w.subItem(L"%ls: %ls", L"Weight", Weight(weight).s);
        return;
    }
    if (colourOn)
        w.item(L"%ls: %ls", colourLabel, Colour(colour).s);
    if (styleOn)
        w.item(L"%ls: %ls", styleLabel, style);
    if (weightOn)
        w.item(L"%ls: %ls", weightLabel, Weight(weight).s);
}

// Maps a stored number to its name by position, so the order of the names at each call is fixed by
// the stored values. Negative numbers and those past the end give other. The names are string
// literals, so the result outlives the list.
const wchar_t* pick(int value, std::initializer_list<const wchar_t*> names, const wchar_t* other)
{
    return value >= 0 && size_t(value) < names.size() ? names.begin()[value] : other;
}

// Used for dimensions and, after the text items, for notes. Line breaks separate the groups in
// multi-line output. Style and text size are the brief part; everything after them is detail.
void writeDimensionItems(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog, const Options& o)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    const bool note = dialog.iType == QXFEATURE_TYPE_Note;
    const int n = o.d;
    if (c.iDimStyle)
    {
        // A dimension style that is not defined is shown as a bare none, a defined one by its
        // quoted name, in line with the text style item.
        bool defined = comSymb_isDimStyleDefined(&dialog);
        WIDE_VAR(styleName, r.cDimStyleA);
        const wchar_t* name = defined ? styleName.s : L"none";
        if (ranged(o, c.iDimStyleRange))
            w.item(L"%ls: %ls (%ls)", L"Dimension Style", name, WIDE(dialog.cDimStyleRangeA));
        else
            w.item(defined ? L"%ls: '%ls'" : L"%ls: %ls", L"Dimension Style", QUOTED(name));
    }
    writeSizes(w, dialog, o, c.iDimTextWidth, c.iDimTextHeight, r.dDimTextWidth, r.dDimTextHeight, true);
    w.groupBreak();
    if (o.brief)
        return;

    // Written on the strength of the value, without a switch of its own, and left out for notes.
    if (!note && r.dDimScale > 0)
        w.item(L"%ls: %ls", L"Dimension Scale", Sig(r.dDimScale, n).s);
    // The switch says that the override matters, the flag in the record whether it is on: the item
    // shows the scale or "Off".
    if (c.iDimAnnotationScale)
        w.item(L"%ls: %ls", L"Annotation scale override",
               r.bDimAnnotationScale ? Sig(r.dDimAnnotationScale, n).s : L"Off");
    if (c.iDimStackOffset)
        w.item(L"%ls: %ls", L"Stack Offset", Distance(r.dDimStackOffset, true).s);
    if (c.iDimExtensionLines)
        w.item(L"%ls: %ls", L"Extension Lines", r.bDimExtensionLines ? L"enabled" : L"disabled");
    writeColourStyleWeight(w, c.iDimExtColour, c.iDimExtStyle, c.iDimExtWeight, L"extension line colour",
                           L"extension style", L"extension line weight", r.iDimExtensionColour,
                           STYLE(r.cDimExtensionStyleA), r.iDimExtensionWeight);
    w.groupBreak();
    // With both on, the extension follows the offset as part of one item. Alone, it gets the
    // longer label, since no extension line item precedes it to explain the short one.
    if (c.iDimExtOffset && c.iDimExtExtension)
    {
        w.item(L"%ls: %ls", L"extension line offset", Sig(r.dDimExtensionOffset, n).s);
        w.subItem(L"%ls: %ls", L"Extension", Sig(r.dDimExtensionExtend, n).s);
    }
    else if (c.iDimExtExtension)
        w.item(L"%ls: %ls", L"Extension Line Extension", Sig(r.dDimExtensionExtend, n).s);
    else if (c.iDimExtOffset)
        w.item(L"%ls: %ls", L"extension line offset", Sig(r.dDimExtensionOffset, n).s);
    w.groupBreak();
    if (c.iDimTerminatorFit)
    {
        w.item(L"%ls: ", L"Terminator Fit");
        // The position in the list is the stored value: 0 is "Terminator Moves First" and 7
        // "Smallest Moves". A value outside that range leaves the label without a name.
        w.plain(L"%ls", pick(r.iDimTerminatorOrientation,
                             {L"Terminator Moves First", L"Terminator Reversed", L"Terminator Inside",
                              L"Terminator Outside", L"Text Inside", L"Text Moves First", L"Both Move",
                              L"Smallest Moves"},
                             L""));
    }
    if (c.iDimArrowHead)
    {
        w.item(L"%ls: ", L"Arrow Head");
        w.plain(L"%ls", pick(r.iDimArrowhead, {L"Open", L"Closed"}, L"filled"));
    }
    if (c.iDimTermWidth && c.iDimTermHeight)
        w.item(L"%ls: %ls x %ls", L"Terminator Size", Sig(r.dDimTerminatorWidth, n).s,
               Sig(r.dDimTerminatorHeight, n).s);
    else if (c.iDimTermWidth)
        w.item(L"%ls: %ls", L"Terminator Width", Sig(r.dDimTerminatorWidth, n).s);
    else if (c.iDimTermHeight)
        w.item(L"%ls: %ls", L"Terminator Height", Sig(r.dDimTerminatorHeight, n).s);
    w.groupBreak();
    if (c.iDimMinLeader)
        w.item(L"%ls: %ls", L"Minimum Leader", Sig(r.dDimTerminatorMinLeader, n).s);
    writeColourStyleWeight(w, c.iDimTermColour, c.iDimTermStyle, c.iDimTermWeight, L"Terminator Colour",
                           L"Terminator Style", L"Terminator Weight", r.iDimTerminatorColour,
                           STYLE(r.cDimTerminatorStyleA), r.iDimTerminatorWeight);
    w.groupBreak();
    // Pairs each switch with its label and symbol; the order of the rows is the order in the text.
    // The symbols are references into the record, so nothing is copied.
    const struct
    {
        Int32                         on;
        const wchar_t*                label;
        const QXLIB_TERMINATORSYMBOL& symbol;
    } symbols[] = {
        {c.iDimSymArrow, L"Terminator Symbol Arrow", r.dimArrowSymbol},
        {c.iDimSymStroke, L"Terminator Symbol Stroke", r.dimStrokeSymbol},
        {c.iDimSymOrigin, L"Terminator Symbol Origin", r.dimOriginSymbol},
        {c.iDimSymDot, L"Terminator Symbol Dot", r.dimDotSymbol},
        {c.iDimSymNote, L"Terminator Symbol Note", r.dimNoteSymbol},
    };
    for (const auto& s : symbols)
        if (s.on)
            writeSymbol(w, s.label, s.symbol);
    if (c.iDimTextFrame)
    {
        w.item(L"%ls: ", L"Text Frame");
        w.plain(L"%ls", pick(r.iDimTextFrame, {L"none", L"Box"}, L"Capsule"));
    }
    if (c.iDimNotesFrame)
    {
        wchar_t frame[64] = L"";
        comSymb_getMLTextFrameNameFromNum(frame, r.iDimNotesFrame);
        w.item(L"%ls: %ls", L"Notes Text Frame", frame);
    }
    if (c.iDimLeftMargin)
        w.item(L"%ls: %ls", L"Left Margin", Sig(r.dDimTextMargin, n).s);
    if (c.iDimLowerMargin)
        w.item(L"%ls: %ls", L"Lower Margin", Sig(r.dDimTextVerticalMargin, n).s);
    if (c.iDimTextFont)
    {
        if (ranged(o, c.iFontRange))
            w.item(L"%ls: %ls (%ls)", L"font", WIDE(r.cDimTextFontA), WIDE(dialog.cFontRangeA));
        else
            w.item(L"%ls: '%ls'", L"font", QUOTED(WIDE(r.cDimTextFontA)));
    }
    if (c.iDimTextColour)
        w.item(L"%ls: %ls", L"Text Colour", Colour(r.iDimTextColour).s);
    if (c.iDimTextWeight)
        w.item(L"%ls: %ls", L"Text Weight", Weight(r.iDimTextWeight).s);
    // A note has had its text style written by writeTextItems, so it is skipped here to avoid a
    // second mention.
    if (c.iTextStyle && !note)
    {
        w.item(L"%ls: ", L"Text Style");
        w.plain(L"%ls", comSymb_textStyleIsNoneA(r.cTextStyleA) ? L"none" : WIDE(r.cTextStyleA));
    }
    if (c.iDimTextOrient)
    {
        w.item(L"%ls: ", L"Text Orientation");
        w.plain(L"%ls", pick(r.iDimTextOrientation, {L"In Line", L"Above"}, L"Horizontal"));
    }
    if (c.iDimTextLocation)
    {
        w.item(L"%ls: ", L"Text Location");
        w.plain(L"%ls", pick(r.iDimTextLocation, {L"In Line", L"Above", L"Outside"}, L"Top Left"));
    }
    if (c.iDimJustification)
    {
        // The stored values 1, 2 and 4 have their own names; any other value is shown as "Right",
        // so this cannot be turned into a list for pick without filling the gaps.
        const int j = r.iDimTextJustification;
        w.item(L"%ls: ", L"Justification");
        w.plain(L"%ls", j == 1 ? L"Left" : j == 2 ? L"Centre > Left" : j == 4 ? L"Centre > Right" : L"Right");
    }
}

/* ---- fills and hatching ---- */

void writeFill(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    // With the check off, the fill does not matter to the feature and nothing is said. With it on,
    // "No Fill" is itself a requirement, and the fill colour is mentioned just for filled
    // elements.
    if (!dialog.checks.iFill)
        return;
    if (!r.iFilled)
        w.item(L"No Fill");
    else if (dialog.checks.iFillColour)
        w.item(L"%ls: %ls", L"Fill Colour", Colour(UInt32(r.iFillColour)).s);
    else
        w.item(L"Filled");
}

// The pattern type selects which numbers make sense: a hatch has one spacing and angle, a cross
// hatch two of each, an area pattern two spacings and one angle, a linear pattern just its cell.
// Within a type, each value still needs its own switch.
void writeHatch(Writer& w, const QXLIB_SYMBOLOGYDIALOG& dialog)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    switch (r.biHatchType)
    {
    case QXSYMB_HATCH_HATCH:
        w.item(L"%ls: %ls", L"Hatching Type", L"Hatch");
        if (c.biHatchSpacing)
            w.item(L"%ls: %.3lf", L"Hatch Spacing", r.dHatchSpacing);
        if (c.biHatchAngle)
            w.item(L"%ls: %.3lf", L"Hatch Angle", r.dHatchAngle);
        break;
    case QXSYMB_HATCH_CROSSHATCH:
        w.item(L"%ls: %ls", L"Hatching Type", L"Cross Hatch");
        if (c.biHatchSpacing)
            w.item(L"%ls: %.3lf, %.3lf", L"Hatch Spacing", r.dHatchSpacing, r.dHatchSpacing2);
        if (c.biHatchAngle)
            w.item(L"%ls: %.3lf, %.3lf", L"Hatch Angle", r.dHatchAngle, r.dHatchAngle2);
        break;
    case QXSYMB_HATCH_AREAPATTERN:
        w.item(L"%ls: %ls", L"Hatching Type", L"Area Pattern");
        if (c.biPatternCell)
            w.item(L"%ls: '%ls'", L"Pattern Cell", QUOTED(WIDE(r.cPatternCellA)));
        if (c.biHatchSpacing)
            w.item(L"%ls: %.3lf, %.3lf", L"Pattern Spacing", r.dHatchSpacing, r.dHatchSpacing2);
        if (c.biHatchAngle)
            w.item(L"%ls: %.3lf°", L"Pattern Angle", r.dHatchAngle);
        if (c.biPatternScale)
            w.item(L"%ls: %.3lf", L"Pattern Scale", r.dPatternScale);
        break;
    case QXSYMB_HATCH_LINEARPATTERN:
        w.item(L"%ls: %ls", L"Hatching Type", L"Linear Pattern");
        if (c.biPatternCell)
            w.item(L"%ls: '%ls'", L"Pattern Cell", QUOTED(WIDE(r.cPatternCellA)));
        break;
    // An unlisted type gets no type line, but colour, style and weight below are written for it
    // all the same.
    default:
        break;
    }
    if (c.biHatchColour)
        w.item(L"%ls: %ls", L"Hatch Colour", Colour(r.iPatternColour).s);
    if (c.biHatchStyle)
        w.item(L"%ls: %ls", L"Hatch Style", STYLE(r.cPatternStyleA));
    if (c.biHatchWeight)
        w.item(L"%ls: %ls", L"Hatch Weight", Weight(r.iPatternWeight).s);
}

}   // namespace

// text points to a growing string, which may be null or already hold text; new text is added at
// its end. The steps run in a fixed order: options, heading, common items, items of the type.
// Types without a case below end up with the common items alone.
int featureText_getFullDescription(wchar_t** text, const QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* separator,
                                   int lineBreakAt, bool brief, bool multiLine, int heading, bool actualSize,
                                   bool beforeScaling, bool showRanges)
{
    if (!text || !dialog)
        return QX_ERROR;
    // A null separator means none. The Writer needs a real string, because it searches the
    // separator for the character before an item.
    if (!separator)
        separator = L"";
    // Starting from zeros means the scale is 0, and so unused, if the call below leaves it unset.
    Options o{};
    o.brief = brief;
    o.multiLine = multiLine;
    o.showRanges = showRanges;
    o.heading = heading;
    o.d = modelPlaces(1000);
    comSymb_getActiveScale(&o.scale, nullptr);
    // Scales within 0.001 of 1 count as no scaling, so the extra "after scaling" lines do not
    // repeat the same sizes. A scale of 0 is ruled out because scaledValue may divide by it.
    o.scaled = std::fabs(o.scale - 1) > 0.001 && o.scale != 0;
    o.multiply = !actualSize;
    o.sizeWord = actualSize ? L"actual size" : L"unscaled";
    o.scaledWord = beforeScaling ? L"before scaling" : L"after scaling";

    // Works on a copy of the existing text, so that the first new item sees what precedes it and
    // gets the right separator and capital. start marks where the new part begins.
    Text out = *text ? *text : L"";
    const size_t start = out.size();
    // When items are separated by line breaks, parts of a combined item use "; " to stay on one
    // line. Otherwise both levels are set apart by the caller's separator and ", ".
    Writer w(out, separator, separator[0] == L'\n' ? L"; " : L", ", multiLine);

    writeHeading(w, *dialog, o);
    bool anyHeading = false;
    const int type = dialog->iType;
    if (type == QXFEATURE_TYPE_Cell)
        anyHeading = writeCellHeading(w, *dialog, o, lineBreakAt);
    writeCommonItems(w, *dialog, o);
    switch (type)
    {
    case QXFEATURE_TYPE_Cell:
        writeCellItems(w, *dialog, o, anyHeading);
        break;
    case QXFEATURE_TYPE_Text:
        writeTextItems(w, *dialog, o);
        break;
    case QXFEATURE_TYPE_Note:
        writeTextItems(w, *dialog, o);
        writeDimensionItems(w, *dialog, o);
        break;
    case QXFEATURE_TYPE_Dimension:
        writeDimensionItems(w, *dialog, o);
        break;
    case QXFEATURE_TYPE_Linear:
    case QXFEATURE_TYPE_Shape:
        if (!brief)
            writeFill(w, *dialog);
        break;
    case QXFEATURE_TYPE_Hatch:
        if (!brief)
            writeHatch(w, *dialog);
        break;
    default:
        break;
    }
    // The caller's string already holds the part before start, so just the rest is added.
    if (out.size() > start)
        qxStringDynamic_addW(text, out.c_str() + start);
    // The string is still null when it was null on entry and nothing was written; that case is
    // reported as an error.
    return *text ? QX_SUCCESS : QX_ERROR;
}

/* ---- the short description ---- */

int featureText_getSymbologyDescription(wchar_t* text, const QXLIB_SYMBOLOGYFEATURE* feature, bool withElementType,
                                        bool withFeatureType)
{
    // The buffer must hold FEATURETEXT_SHORT_MAX characters and a terminator. Its former content
    // is replaced, not extended as in the full description.
    if (!text || !feature)
        return QX_ERROR;
    const QXLIB_SYMBOLOGYDIALOG& dialog = feature->dialog;
    const QXLIB_SYMBOLOGYCHECKS& c = dialog.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog.required;
    const int type = dialog.iType;
    // A floor of 0 lets the decimals follow the model down to none, unlike the full description
    // with its minimum of 3.
    const int places = modelPlaces(0);
    Text out;
    Writer w(out, L", ", L", ", false);

    if (withElementType)
    {
        WIDE_VAR(typeName, r.cElementTypeNameA);
        const wchar_t* name = typeName.s;
        if (name[0])
            w.plain(L"Element type: %ls (%d)", name, r.iElementType);
        else
            w.plain(L"Element type: %d", r.iElementType);
    }
    if (withFeatureType)
    {
        wchar_t name[128];
        qxTChar_towcs(name, feature_getFeatureTypeName(type), std::size(name) - 1);
        name[std::size(name) - 1] = 0;
        w.item(L"Feature Type: %ls", name);
    }
    // The line break is part of the item, so whatever follows starts on a new line without a
    // comma.
    if (c.iLevel)
        w.item(L"Level: '%ls'\n", WIDE(r.cLevelNameA));
    if (type == QXFEATURE_TYPE_Cell)
    {
        // Name and library are shown when they are not empty, whether or not their checks are on;
        // the full description goes by the checks.
        if (r.cCellNameA[0])
            w.item(L"Cell Name: '%ls'", WIDE(r.cCellNameA));
        if (r.cCellLibraryA[0])
            w.item(L"Cell Lib: '%ls'", BASENAME(r.cCellLibraryA));
        if (c.iCellXScale || c.iCellYScale || c.iCellZScale)
        {
            const DPoint3d& s = r.scale;
            int xPlaces = s.x < 1 || s.y < 1 ? std::max(5, places) : places;
            wchar_t scale[400];
            // The Z scale is shown in 3D models alone. The count of axes follows the active model
            // and not the switches: one active axis is enough to show them all.
            if (qxDgnFile_is3D(qxDgnFile_getActiveModel()))
                std::swprintf(scale, std::size(scale), L"%.*lf x %.*lf x %.*lf", xPlaces, s.x, places, s.y, places, s.z);
            else
                std::swprintf(scale, std::size(scale), L"%.*lf x %.*lf", xPlaces, s.x, places, s.y);
            w.item(L"Cell Scale: %ls", scale);
        }
    }
    if (c.iColour)
        w.item(L"Colour: %ls", Colour(r.iColour).s);
    if (c.iStyle)
        w.item(L"Style: %ls", STYLE(r.cLineStyleA));
    if (c.iWeight)
        w.item(L"Weight: %ls", Weight(r.iWeight).s);
    // Written without a condition, so the symbology stands apart from the type's own items and the
    // result is not empty.
    w.plain(L"\n");
    if (type == QXFEATURE_TYPE_Linear || type == QXFEATURE_TYPE_Shape)
    {
        if (c.iClass)
        {
            wchar_t name[64] = L"";
            qxSymb_getClassAsString(name, r.iClass);
            w.item(L"Class: %ls", name);
        }
        if (c.iFill)
        {
            if (!r.iFilled)
                w.item(L"Fill: none");
            else if (c.iFillColour)
                w.item(L"Fill colour: %ls", Colour(UInt32(r.iFillColour)).s);
            else
                w.item(L"Filled");
        }
    }
    if (type == QXFEATURE_TYPE_Text || type == QXFEATURE_TYPE_Note)
    {
        if (c.iTextStyle)
        {
            if (comSymb_textStyleIsNoneA(r.cTextStyleA))
                w.item(L"Text Style: none");
            else
                w.item(L"Text Style: %ls", WIDE(r.cTextStyleA));
        }
        if (c.iTextFont && comSymb_allowTextFont(&dialog))
            w.item(L"Font: %ls", WIDE(r.cFontNameA));
        // Sizes are shown as entered, without ranges or scaled values; these belong to the full
        // description.
        if (comSymb_allowTextSize(&dialog))
        {
            if (c.iTextWidth && c.iTextHeight)
                w.item(L"Size: %ls x %ls", Distance(r.dTextWidth).s, Distance(r.dTextHeight).s);
            else if (c.iTextWidth)
                w.item(L"Width: %ls", Distance(r.dTextWidth).s);
            else if (c.iTextHeight)
                w.item(L"Height: %ls", Distance(r.dTextHeight).s);
        }
    }
    if (c.iModelName)
        w.item(L"%ls: %ls", L"Model Name", MAYBE_QUOTED(WIDE(r.cModelNameA)));
    if (c.iMaxSize)
    {
        if (c.biMaxSizeByMemory)
            w.item(L"Memory size: %.0lfKB", r.dMemorySizeKB);
        else
            w.item(L"Number of components: %.0lf", r.dComponentCount);
    }
    if (c.iUserData)
    {
        w.item(L"\n%ls %ls (%d)", L"Attribute:", comSymb_getUserDataNameFromType(r.iAttributeId), r.iAttributeId);
        if (c.iUserDataContents)
        {
            // Same limit as in the full description: a negative length becomes 0, and the arrays
            // are not overrun.
            int n = std::clamp(r.iUserDataLength, 0, std::min(kUserDataShown, QXSYMB_USERDATA_MAX));
            wchar_t data[QXSYMB_USERDATA_MAX + 8];
            // Shows the data as characters, not hex. Bytes from 0x20 to 0x7E appear as themselves
            // and others as a dot, so 0x41 0x00 0x42 reads "A.B".
            for (int i = 0; i < n; ++i)
                data[i] = r.cUserData[i] >= 0x20 && r.cUserData[i] < 0x7F ? wchar_t(r.cUserData[i]) : L'.';
            data[n] = 0;
            // Data of more than 25 bytes is cut to its first 21 characters followed by the mark:
            // 30 bytes give 26 characters in all.
            if (r.iUserDataLength > 25)
                std::wcscpy(data + 21, L"[etc]");
            w.item(L"Data: '%ls'", data);
        }
    }
    // Longer texts are cut without a mark. The terminator goes directly behind the copied part, at
    // index FEATURETEXT_SHORT_MAX at most.
    size_t n = std::min(out.size(), size_t(FEATURETEXT_SHORT_MAX));
    std::wmemcpy(text, out.c_str(), n);
    text[n] = 0;
    return QX_SUCCESS;
}
