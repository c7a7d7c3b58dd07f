/* Reading a feature's key-in text back into its settings. */
#include "featureKeyinParse.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <iterator>
#include <locale.h>
#include <memory>
#include <new>
#include <string>
#include <wchar.h>
#include "featureKeyinBuild.h"
#include "featureKeyinPlace.h"
#include "featureNoCase.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxLevel.h"
#include "qxMath.h"
#include "qxTextFont.h"
#include "qxTypes.h"
#include "winCrt.h"

namespace {

using Text = std::wstring;

// Longest single statement in characters, terminator not counted. The same figure plus one is
// passed as the size of cPlaceCommandA in customPlacement, so the two limits must change together.
constexpr size_t kStatementMax = 511;
// First cut of the joined user statements for text features and for types with a placement
// selector. The cut to kStatementMax still follows it.
constexpr size_t kUserMax = 1023;
// Each of the two text offset numbers is read from at most this many characters; the rest of a
// longer word is ignored.
constexpr size_t kOffsetNumberMax = 16;
// The wide empty literal in front turns the joined literal into a wide one, so the marker can be
// written through the same wide-text functions as a real style name.
constexpr wchar_t kStyleNone[] = L"" QXSYMB_STYLE_NONE;

// Read from the settings on each call, not kept, so one parse follows the setting as it stands. It
// decides whether fill statements and block, circle or polygon commands speak for a linear or a
// shape feature.
bool shapesCheckedAsLinear() { return gSettings.config.bCheckShapesAsLinear != 0; }

/* ---- numbers ---- */

/* The "C" locale, so that the process locale never changes how a number reads. */
_locale_t cLocale()
{
    // Created at the first call and kept for the life of the process; the static's initialisation
    // runs once even when several threads arrive together.
    static _locale_t c = _create_locale(LC_ALL, "C");
    return c;
}

double toDouble(const wchar_t* text, wchar_t** end)
{
    // Only "." is a decimal point here, so other decimal signs must be mapped beforehand, as
    // Parser::number does. Text without a number gives 0 and leaves end at its start.
    return _wcstod_l(text, end, cLocale());
}

/* leading digits as a whole number, 0 without any */
int wholeNumber(const wchar_t* text) { return int(std::wcstol(text, nullptr, 10)); }

/* ---- statements ---- */

bool startsWith(const wchar_t* s, const wchar_t* prefix)
{
    return noCase_startsWith(s, prefix);
}

/* the value after the first of the prefixes that begins s, else null */
const wchar_t* after(const wchar_t* s, std::initializer_list<const wchar_t*> prefixes)
{
    // The result points into s, so it lives only as long as the statement. A statement that is
    // nothing but the prefix gives an empty value, not null: "lv=" yields "", "lv=5" yields "5".
    for (const wchar_t* p : prefixes)
        if (startsWith(s, p))
            return s + std::wcslen(p);
    return nullptr;
}

// Compares whole statements, where after() and startsWith() accept anything that follows the
// prefix.
bool isAny(const wchar_t* s, std::initializer_list<const wchar_t*> words)
{
    for (const wchar_t* w : words)
        if (noCase_equal(s, w))
            return true;
    return false;
}

/* where sought (lower case) first stands in s without regard to case, else null */
const wchar_t* findNoCase(const wchar_t* s, const wchar_t* sought)
{
    // Tries every position, so the words may stand in the middle of a longer statement. The result
    // points at the match itself; callers step over the sought words on their own.
    size_t n = std::wcslen(sought);
    for (; *s; ++s)
        if (noCase_equalN(s, sought, n))
            return s;
    return nullptr;
}

/* Whether the statement is one double-quoted whole, "..." with quotes inside written
   twice; its text without them into out. Two quotes alone are one quote, as ever. */
bool wholeQuoted(const Text& statement, Text& out)
{
    // Three characters are the least that can hold something between two quotes; the size test
    // also keeps a lone quote from counting as both the opening and the closing one.
    if (statement.size() < 3 || statement.front() != L'"' || statement.back() != L'"')
        return false;
    // From here on a false result may leave part of the text in out, so the caller must use out
    // only after true.
    out.clear();
    for (size_t i = 1; i + 1 < statement.size(); ++i)
    {
        if (statement[i] == L'"')
        {
            // A quote inside needs a partner that is not the closing quote. "a""b" gives a"b,
            // while "a" "b" fails at its second quote, because a blank follows it, and so stays a
            // statement with quotes of its own.
            if (i + 2 >= statement.size() || statement[i + 1] != L'"')
                return false;
            ++i;
        }
        out += statement[i];
    }
    return true;
}

/* Calls take(raw, legacy) for every non-empty statement: ";" outside double quotes ends
   one, line breaks go. A statement quoted whole loses those quotes, two quotes inside
   standing for one (raw and legacy are then the same). Other quotes are the host's own,
   kept in raw as written; legacy is the reading older releases gave every statement (a
   lone quote dropped, two quotes as one), which values other than names still take. Each
   is cut to its first 511 characters. */
template <class Take>
void forEachStatement(const wchar_t* text, Take take)
{
    // Declared outside the loop so that their storage is reused from one statement to the next.
    // The pointers given to take() point into raw and legacy and are good only during that call.
    Text raw, legacy, whole;
    bool quoted = false;
    // Turns the characters collected so far into the two readings and hands them over. It runs at
    // every ";" outside quotes and once more at the end of the text.
    auto flush = [&] {
        if (wholeQuoted(raw, whole))
            raw = legacy = whole;
        else
        {
            // Example: lv="My ""A""" becomes lv=My "A". The opening quote has no neighbour and is
            // dropped, each pair leaves one quote, and the last quote is dropped again. The i++
            // inside steps over the second quote of a pair.
            legacy.clear();
            for (size_t i = 0; i < raw.size(); ++i)
                if (raw[i] != L'"')
                    legacy += raw[i];
                else if (i + 1 < raw.size() && raw[i + 1] == L'"')
                    legacy += raw[i++];
        }
        // The cut comes after the outer quotes are gone, so they don't count towards the limit.
        // Both readings are cut separately, and as legacy has fewer quotes it may reach further
        // into the statement than raw.
        if (raw.size() > kStatementMax)
            raw.resize(kStatementMax);
        if (legacy.size() > kStatementMax)
            legacy.resize(kStatementMax);
        // Tested on legacy, so ";;" and a statement consisting of a lone quote produce no call.
        if (!legacy.empty())
            take(raw.c_str(), legacy.c_str());
        raw.clear();
        quoted = false;
    };
    for (const wchar_t* p = text; *p; ++p)
    {
        // Dropped inside quotes too. As statements end in ";\n", this is what keeps the line feed
        // from becoming the first character of the next statement and spoiling its prefix match.
        if (*p == L'\n' || *p == L'\r')
            continue;
        // A doubled quote flips the state twice and so leaves it as it was; a ";" after a doubled
        // quote inside a quoted statement is still protected. The quote itself goes on into raw.
        if (*p == L'"')
            quoted = !quoted;
        else if (*p == L';' && !quoted)
        {
            flush();
            continue;
        }
        raw += *p;
    }
    // The last statement needs no ";" after it. When a quote is left open, everything from there
    // to the end, with any ";" in it, arrives here as one statement.
    flush();
}

/* the text inside a value that is one double-quoted name (blanks after it allowed), two
   quotes inside standing for one; false for any other value */
bool unquotedName(const wchar_t* value, Text& name)
{
    // Blanks and tabs are trimmed from the end only; a value with a blank before its first quote
    // is not a quoted name.
    const wchar_t* end = value + std::wcslen(value);
    while (end > value && (end[-1] == L' ' || end[-1] == L'\t'))
        --end;
    // Two quotes alone pass and give an empty name, unlike in wholeQuoted. That is how a style
    // statement with an empty quoted name reaches its callers as empty.
    if (end - value < 2 || value[0] != L'"' || end[-1] != L'"')
        return false;
    name.clear();
    for (const wchar_t* p = value + 1; p < end - 1; ++p)
    {
        if (*p == L'"')
        {
            // A quote inside must be followed by a second one before the closing quote, otherwise
            // the value is several quoted parts or holds quotes of its own. name may then be
            // partly filled and must not be used.
            if (p + 1 >= end - 1 || p[1] != L'"')
                return false;
            ++p;
        }
        name += *p;
    }
    return true;
}

/* a wide text into an 8-bit field of N bytes, cut to fit */
template <size_t N>
void toField(char (&field)[N], const wchar_t* text)
{
    // N is taken from the array, so the size cannot disagree with the field, and a plain pointer
    // does not compile.
    symbText_toField(field, N, text);
}

/* A chained command stored quoted (it holds ";") is one statement: the chain's reader stops
   its command at the first ";", so the whole command after "Cmd " (and "Quillmarsh Draft "
   for a feature) is taken here. Mode as the reader gave it. */
template <size_t N>
void keepWholeChainedCommand(char (&field)[N], const wchar_t* statement, int mode)
{
    // Other modes are left as the reader set them, and without a ";" the reader had nothing to
    // stop at, so its result stands.
    if ((mode != 1 && mode != 2) || !std::wcschr(statement, L';'))
        return;
    /* past "Quillmarsh DraftCmd ", whose own "Cmd" is not the command's */
    const size_t lead = std::wcslen(L"Quillmarsh DraftCmd ");
    // The length test comes first because statement + lead would otherwise point past the end of a
    // short statement.
    const wchar_t* rest = std::wcslen(statement) > lead ? findNoCase(statement + lead, L"cmd ") : nullptr;
    if (!rest)
        return;
    rest += 4;
    while (iswspace(*rest))
        ++rest;
    // 17 is the length of "quillmarsh draft ". Only mode 2 drops these words; in mode 1 they stay
    // part of the command.
    if (mode == 2 && noCase_equalN(rest, L"quillmarsh draft ", 17))
        rest += 17;
    std::wstring command(rest);
    // Blanks and ";" at the end belong to the way the statement was written, not to the command:
    // "a;b; " is stored as "a;b".
    while (!command.empty() && (iswspace(command.back()) || command.back() == L';'))
        command.pop_back();
    // Replaces the shortened command the reader has already put into the field, so this must run
    // after the reader.
    toField(field, command.c_str());
}

/* ---- the parser ---- */

struct Parser
{
    // Owned by the caller. c and r refer into the same dialog, so each statement changes the
    // caller's settings at once and nothing is rolled back if the parse stops early.
    QXLIB_SYMBOLOGYDIALOG*  d;
    // A check tells that the text named a setting; the value itself goes into r. Most actions set
    // both, and a value alone does not mark the setting as given.
    QXLIB_SYMBOLOGYCHECKS&  c;
    QXLIB_ELEMENTSYMBOLOGY& r;
    // True lets the statements set the feature type. False holds the caller's type fixed, and
    // cell, hatch or placement statements that don't fit it are kept as user statements.
    bool                    deriving;
    // Characters at the same index in decimalFrom and decimalTo form a pair. Unless both are
    // given, numbers are read as written.
    const wchar_t*          decimalFrom;
    const wchar_t*          decimalTo;
    // Statements no row took, joined by ";" in the order they were read, without one at the end.
    // customPlacement uses them after the last statement.
    Text                    user;
    // Both point into the strings of forEachStatement and change with every statement, so they
    // must not be used after statement() returns.
    const wchar_t*          raw = nullptr;      /* the statement with the host's own quotes */
    const wchar_t*          legacy = nullptr;   /* the statement the rows test */
    // Holds the text behind the pointer name() returns when the value was quoted; the next call of
    // name() overwrites it.
    Text                    nameText;
    // Set once any placement statement was accepted. The kept statements then stay extras and
    // don't become the placement.
    bool                    placementTaken = false;
    // Remembered for deriveFromText, which would otherwise read "pattern area" or "pattern line"
    // as a cell feature.
    bool                    hatchTaken = false;
    // Chooses the field writers. True is allowed only for a dialog that was filled with zeros
    // before the parse, since the rest of a field is then not written.
    bool                    zeroTail = false;   /* the fields are zero after their texts */
    // Holds the text behind the end pointer number() hands out, so that pointer is good only until
    // number() is called again.
    Text                    mapped;

    // The references are bound from dialog right away, so it must not be null; dialogFromKeyin
    // tests this before it builds a parser.
    Parser(QXLIB_SYMBOLOGYDIALOG* dialog, bool derive, const wchar_t* from, const wchar_t* to)
        : d(dialog), c(dialog->checks), r(dialog->required), deriving(derive), decimalFrom(from), decimalTo(to)
    {
    }

    // Hides the free toField inside the parser's methods, so every field written there follows
    // zeroTail without the callers having to think of it.
    template <size_t N>
    void toField(char (&field)[N], const wchar_t* text) const
    {
        if (zeroTail)
            symbText_toZeroTailField(field, N, text);
        else
            symbText_toField(field, N, text);
    }

    // Each statement that speaks for a type replaces the one before it, so the last one wins until
    // deriveFromText looks at the whole text.
    void derive(int type)
    {
        if (deriving)
            d->iType = type;
    }
    bool is(int type) const { return d->iType == type; }

    /* kept with the host's quotes, stored as the builder stores it, so the joined text
       reads back the same */
    void keep()
    {
        // The separator goes in front of every statement but the first, so user never begins or
        // ends with one of its own.
        if (!user.empty())
            user += L';';
        // Takes raw, not legacy, or the quotes around names would be lost. Quoting a statement
        // that holds ";" keeps it from falling into two when the joined text is read again.
        user += featureKeyin_quoteStatement(raw);
    }

    /* what follows v (a value in the legacy statement) in the raw statement, else v */
    const wchar_t* rawValue(const wchar_t* v) const
    {
        // at is the length of the prefix before v. For raw ac="My Cell" and legacy ac=My Cell it
        // is 3, which gives "My Cell" with its quotes. If a quote stands within the prefix itself,
        // the texts differ there and v is returned.
        size_t at = size_t(v - legacy);
        return std::wcslen(raw) >= at && std::wcsncmp(raw, legacy, at) == 0 ? raw + at : v;
    }

    /* A name as a statement's value, kept whole: the text inside its double quotes, or,
       unquoted, the whole value as older releases wrote it. */
    const wchar_t* name(const wchar_t* v)
    {
        // v must point into the current legacy statement. Example of names quoted twice: ""My
        // Cell"" fails as raw, but legacy has made it "My Cell", which then gives My Cell.
        const wchar_t* asWritten = rawValue(v);
        if (unquotedName(asWritten, nameText))
            return nameText.c_str();
        /* a name whose quotes were written twice reads as one quoted name in legacy */
        if (asWritten != v && unquotedName(v, nameText))
            return nameText.c_str();
        if (std::wcschr(asWritten, L'"') && !std::wcsstr(asWritten, L"\"\""))
            return asWritten;   /* the host's quotes inside the name */
        // The legacy value has lost its lone quotes and halved its pairs, the reading left for
        // values that are no single quoted name.
        return v;
    }

    /* the number at the start of text after the decimal mapping; end (may be null) gets
       what follows it in the mapped text */
    double number(const wchar_t* text, const wchar_t** end = nullptr)
    {
        // A copy, because the mapping changes characters and the statement itself may still have
        // to be kept as written.
        mapped = text;
        if (decimalFrom && decimalTo)
            for (wchar_t& ch : mapped)
                for (size_t i = 0; decimalFrom[i] && decimalTo[i]; ++i)
                    if (ch == decimalFrom[i])
                    {
                        // Leaving the inner loop after one replacement matters when the pairs swap
                        // two characters: with "," to "." and "." to ",", a comma just made a
                        // point would be turned back by the second pair.
                        ch = decimalTo[i];
                        break;
                    }
        wchar_t* stop = nullptr;
        // With "," mapped to ".", "2,5" becomes "2.5" and gives 2.5. A value without a number
        // gives 0, and end then points at the start of the mapped text.
        double   value = toDouble(mapped.c_str(), &stop);
        if (end)
            *end = stop;
        return value;
    }

    // The converter works on an unsigned, so the value passes through a local variable instead of
    // a cast pointer. The local starts from the field's present value, which therefore stays if
    // the converter leaves it alone. rgb may be null when the setting has no RGB field.
    void colour(UInt32* out, UInt8* rgb, const wchar_t* text)
    {
        unsigned value = *out;
        qxSymb_getColourFromString(&value, rgb, text);
        *out = value;
    }
    void colour(Int32* out, UInt8* rgb, const wchar_t* text)
    {
        unsigned value = unsigned(*out);
        qxSymb_getColourFromString(&value, rgb, text);
        *out = Int32(value);
    }
    // Static because it uses nothing of the parser; the setWeight rows call it without an object.
    static void weight(UInt32* out, const wchar_t* text)
    {
        int value = int(*out);
        qxSymb_getWeightFromString(&value, text);
        *out = UInt32(value);
    }

    // For a by-level style the level's own style is looked up by the level name as read so far, so
    // the level statement has to stand before the style statement to have an effect here.
    void lineStyle(const wchar_t* value)
    {
        wchar_t style[128] = L"";
        qxSymb_getStyleAsString(style, value);
        toField(r.cLineStyleA, style);
        if (!comSymb_isByLevel(style))
            return;
        // One more than the field's size, enough for a field filled to its last byte plus the
        // terminator.
        wchar_t level[sizeof r.cLevelNameA + 1];
        symbText_fromField(level, std::size(level), r.cLevelNameA, sizeof r.cLevelNameA);
        // As large as the field itself, so the copy below covers the field exactly. It starts
        // empty, and an empty result leaves the style text that was stored above.
        char byLevel[sizeof r.cLineStyleA] = "";
        qxLevel_getStyleByLevelName(byLevel, L"ByLevel", level, sizeof byLevel, mdlModelRef_getActive());
        if (byLevel[0])
            std::memcpy(r.cLineStyleA, byLevel, sizeof byLevel);
    }

    /* the level's name for the value; a name with blanks is handed over quoted so that the
       converter takes it whole when the model lacks it */
    void levelName(const wchar_t* value)
    {
        // Without zeroTail the converter may write straight into the field, padding included.
        if (!zeroTail)
        {
            qxSymb_getLevelAsString(r.cLevelNameA, featureKeyin_quoteName(name(value)).c_str());
            return;
        }
        /* the converter pads what it writes: it writes here, the text alone goes on */
        char level[512];   /* as much as the converter writes */
        qxSymb_getLevelAsString(level, featureKeyin_quoteName(name(value)).c_str());
        const size_t length = strnlen(level, sizeof level);
        // Bytes to settle: the longer of old and new text plus a terminator, but no more than 512.
        // With an old name of 10 characters and a new one of 4, reach is 11: 4 bytes are copied
        // and 7 cleared, so nothing of the old name remains.
        const size_t reach = std::min(sizeof level, std::max(strnlen(r.cLevelNameA, sizeof level), length) + 1);
        std::memcpy(r.cLevelNameA, level, length);
        std::memset(r.cLevelNameA + length, 0, reach - length);
    }

    void cellPlacement(int bits)
    {
        // Absolute and relative exclude each other, so both bits go before the new one is set.
        // Passing 0 leaves the placement open.
        r.iCellFlags &= ~(QXSYMB_CELL_ABSOLUTE | QXSYMB_CELL_RELATIVE);
        r.iCellFlags |= bits;
    }

    /* a statement making a cell of the kind active; false when the statement is kept */
    bool activeCell(const wchar_t* value, int kind, int placement)
    {
        // While deriving, this makes the feature a cell and the test below passes. It fails only
        // when the caller fixed another type, and then nothing is changed and the statement is
        // kept.
        derive(QXFEATURE_TYPE_Cell);
        if (!is(QXFEATURE_TYPE_Cell))
            return false;
        c.iCellName = 1;
        toField(r.cCellNameA, name(value));
        d->iCellKind = kind;
        cellPlacement(placement);
        return true;
    }

    /* a recognised placement is taken when it fits the type (as it
       stands after deriving), else kept */
    enum Placed { NotPlacement, Taken, Kept };
    // Call it with the result of the reader for one kind of placement. With linearOrShape a linear
    // and a shape feature accept each other's commands, so "place block" can be taken by either.
    Placed placement(bool recognised, int type, bool linearOrShape = false)
    {
        if (!recognised)
            return NotPlacement;
        // Comes before the test, so while deriving a recognised placement is always Taken; Kept
        // arises only with a type fixed by the caller.
        derive(type);
        if (is(type) || (linearOrShape && (is(QXFEATURE_TYPE_Linear) || is(QXFEATURE_TYPE_Shape))))
        {
            placementTaken = true;
            return Taken;
        }
        return Kept;
    }
    Placed linearPlacement(const wchar_t* s)
    {
        return placement(featureKeyin_getLinearPlaceDialogFromKeyin(&d->biLinearPlaceCommand, s) == QX_SUCCESS,
                         QXFEATURE_TYPE_Linear, true);
    }
    Placed shapePlacement(const wchar_t* s)
    {
        return placement(featureKeyin_getShapePlaceDialogFromKeyin(&d->biShapePlaceCommand, s) == QX_SUCCESS,
                         QXFEATURE_TYPE_Shape, true);
    }

    /* a statement that is handled (true) or to be kept (false) */
    bool recognised(const wchar_t* s);
    bool general(const wchar_t* s);
    bool dimension(const wchar_t* s);
    Placed placements(const wchar_t* s);
    bool text(const wchar_t* s);
    bool cell(const wchar_t* s);

    void statement(const wchar_t* rawStatement, const wchar_t* s)
    {
        // Must be set before the rows run: name() and rawValue() compare the two readings, and
        // keep() stores raw.
        raw = rawStatement;
        legacy = s;
        if (!recognised(s))
            keep();
    }
    void customPlacement();
    void deriveFromText(const wchar_t* text);
};

/* symbology, text and dimension styles */
bool Parser::general(const wchar_t* s)
{
    const wchar_t* v;
    // The first matching prefix takes the statement. Each branch sets a check besides the value,
    // since a value such as 0 can't tell by itself whether it was given.
    if ((v = after(s, {L"lv=", L"active level "})))
    {
        c.iLevel = 1;
        levelName(v);
    }
    else if ((v = after(s, {L"co=", L"active color "})))
    {
        c.iColour = 1;
        colour(&r.iColour, r.rgbColour, v);
    }
    else if ((v = after(s, {L"wt=", L"active weight "})))
    {
        c.iWeight = 1;
        weight(&r.iWeight, v);
    }
    else if ((v = after(s, {L"lc=", L"active style "})))
    {
        c.iStyle = 1;
        lineStyle(v);
    }
    else if ((v = after(s, {L"active class "})))
    {
        c.iClass = 1;
        qxSymb_getClassFromString(&r.iClass, v);
    }
    else if ((v = after(s, {L"active graphicgroup "})))
    {
        c.iGraphicGroup = 1;
        r.iGraphicGroup = UInt32(wholeNumber(v));
    }
    else if ((v = after(s, {L"linestyle scale "})))
    {
        c.iLineStyleScale = 1;
        r.dLineStyleScale = number(v);
    }
    else if ((v = after(s, {L"lock useannotationscale o"})))
    {
        // The prefix already includes the "o" of on and off. "off" leaves "ff" and gives 0;
        // anything else, such as the "n" of "on", gives 1.
        c.iAnnotationScaleLock = 1;
        r.iAnnotationScaleLock = _wcsicmp(v, L"ff") == 0 ? 0 : 1;
    }
    else if ((v = after(s, {L"textstyle active "})))
    {
        const wchar_t* style = name(v);
        // An empty style name counts as handled: nothing is set, no type is derived and the
        // statement is not kept.
        if (!*style)
            return true;
        derive(QXFEATURE_TYPE_Text);
        c.iTextStyle = 1;
        toField(r.cTextStyleA, style);
    }
    else if (startsWith(s, L"textstyle nostyle"))
    {
        derive(QXFEATURE_TYPE_Text);
        // The check is set along with the marker, so a required "no style" differs from a style
        // that was never mentioned.
        c.iTextStyle = 1;
        toField(r.cTextStyleA, kStyleNone);
    }
    else if ((v = after(s, {L"textstyle color "})))
    {
        c.iTextColour = 1;
        colour(&r.iTextColour, r.rgbColour, v);
        // Compares with the active colour as read up to this point, so "co=" has to stand earlier
        // in the text. co=3 followed by text colour 5 gives 1; equal colours, or no active colour,
        // give 0.
        r.iTextColourDiffers = c.iColour && r.iColour != UInt32(r.iTextColour) ? 1 : 0;
    }
    else if ((v = after(s, {L"dimstyle active "})))
    {
        const wchar_t* style = name(v);
        if (!*style)
            return true;
        derive(QXFEATURE_TYPE_Dimension);
        // "none" stores the marker but leaves the check as it was, whereas "dimstyle nostyle"
        // below sets both.
        if (_wcsicmp(style, L"none") == 0)
            toField(r.cDimStyleA, kStyleNone);
        else
        {
            c.iDimStyle = 1;
            toField(r.cDimStyleA, style);
        }
    }
    else if (startsWith(s, L"dimstyle nostyle"))
    {
        derive(QXFEATURE_TYPE_Dimension);
        c.iDimStyle = 1;
        toField(r.cDimStyleA, kStyleNone);
    }
    else if ((v = after(s, {L"dimension annoscale "})))
    {
        derive(QXFEATURE_TYPE_Dimension);
        // The check is set for "off" as well, because off is a requirement too; the scale value is
        // then left untouched.
        c.iDimAnnotationScale = 1;
        if (_wcsicmp(v, L"off") == 0)
            r.bDimAnnotationScale = 0;
        else
        {
            r.bDimAnnotationScale = 1;
            r.dDimAnnotationScale = number(v);
        }
    }
    else
        return false;
    return true;
}

/* ---- dimension settings: a check and the value it sets ---- */

using Checks = QXLIB_SYMBOLOGYCHECKS;
using Required = QXLIB_ELEMENTSYMBOLOGY;
using Action = void (*)(Parser&, const wchar_t*);

// The check and the value field are template arguments, so each table row is an ordinary function
// pointer with its fields built in. The number goes through the decimal mapping.
template <Int32 Checks::*C, double Required::*F>
void setNumber(Parser& p, const wchar_t* v)
{
    p.c.*C = 1;
    p.r.*F = p.number(v);
}
// Reads leading digits only, without the decimal mapping; text without digits gives 0.
template <Int32 Checks::*C, Int32 Required::*F>
void setWhole(Parser& p, const wchar_t* v)
{
    p.c.*C = 1;
    p.r.*F = wholeNumber(v);
}
// Dimension colours pass no RGB field, so only the colour value is stored.
template <Int32 Checks::*C, UInt32 Required::*F>
void setColour(Parser& p, const wchar_t* v)
{
    p.c.*C = 1;
    p.colour(&(p.r.*F), nullptr, v);
}
template <Int32 Checks::*C, UInt32 Required::*F>
void setWeight(Parser& p, const wchar_t* v)
{
    p.c.*C = 1;
    Parser::weight(&(p.r.*F), v);
}
template <Int32 Checks::*C, char (Required::*F)[64]>
void setStyleText(Parser& p, const wchar_t* v)
{
    p.c.*C = 1;
    p.toField(p.r.*F, v);
}

void dimFont(Parser& p, const wchar_t* value)
{
    const wchar_t* v = p.name(value);
    p.c.iDimTextFont = 1;
    // An empty value must not count as a number, or it would be looked up as font 0.
    bool digits = *v != 0;
    for (const wchar_t* q = v; *q && digits; ++q)
        digits = std::iswdigit(wint_t(*q)) != 0;
    // Any character that is not a digit makes the value a font name: "3" is looked up as a number
    // in the active model, "3D" is stored as it stands.
    if (!digits)
    {
        p.toField(p.r.cDimTextFontA, v);
        return;
    }
    wchar_t name[1024] = L"";
    qxText_getFontNameFromNum(name, wholeNumber(v), mdlModelRef_getActive());
    p.toField(p.r.cDimTextFontA, name);
}

void dimLevel(Parser& p, const wchar_t* v)
{
    // "active" still marks the level as given but leaves the level name already in the settings.
    p.c.iLevel = 1;
    if (_wcsicmp(v, L"active") != 0)
        p.levelName(v);
}

/* "on" or "off" ends the statement itself; the value is empty */
void dimExtensionLines(Parser& p, const wchar_t* v)
{
    p.c.iDimExtensionLines = 1;
    // The row hands over the whole statement, because the prefix has swallowed the word to be
    // tested. The length test keeps v + n - 3 from pointing before the text.
    size_t n = std::wcslen(v);
    p.r.bDimExtensionLines = n >= 3 && _wcsicmp(v + n - 3, L"off") == 0 ? 0 : 1;
}

void dimTextOrientation(Parser& p, const wchar_t* v)
{
    p.c.iDimTextOrient = 1;
    p.r.iDimTextOrientation = wholeNumber(v);
    // Orientation 1 is stored as location 1 with orientation 0, and the location is marked as
    // given. A later "dimension text location" statement replaces that location.
    if (p.r.iDimTextOrientation == 1)
    {
        p.c.iDimTextLocation = 1;
        p.r.iDimTextOrientation = 0;
        p.r.iDimTextLocation = 1;
    }
}

void dimJustification(Parser& p, const wchar_t* v)
{
    p.c.iDimJustification = 1;
    p.r.iDimTextJustification = featureKeyin_getDimTextJustDialogFromKeyin(v);
}

template <int Frame>
void dimTextFrame(Parser& p, const wchar_t* v)
{
    // "off" marks the setting but does not change the frame, so "box on" followed by "capsule off"
    // still gives 1. That "off" alone gives 0 relies on dialogFromKeyin clearing the frame, or on
    // a dialog filled with zeros.
    p.c.iDimTextFrame = 1;
    if (startsWith(v, L"on"))
        p.r.iDimTextFrame = Frame;
}

void dimNotesFrame(Parser& p, const wchar_t* v)
{
    int frame = 0;
    comSymb_getMLTextFrameNumFromName(&frame, v);
    /* unknown names read as 0, so "None" itself is told apart by name */
    if (frame != 0 || _wcsicmp(v, L"None") == 0)
    {
        // Set only for a known name. A statement with an unknown name is consumed all the same,
        // without a check.
        p.r.iDimNotesFrame = frame;
        p.c.iDimNotesFrame = 1;
    }
}

void dimTextStyle(Parser& p, const wchar_t* value)
{
    const wchar_t* v = p.name(value);
    p.c.iTextStyle = 1;
    // A name that stands for no style is replaced by the marker, so later comparisons see one
    // spelling only.
    p.toField(p.r.cTextStyleA, comSymb_textStyleIsNone(v) ? kStyleNone : v);
}

// Keep this a plain aggregate. The prefix lists refer to arrays that live as long as the table
// because the rows are initialised directly; with a constructor taking the list, those arrays
// would be gone after initialisation.
struct DimRow
{
    std::initializer_list<const wchar_t*> prefixes;
    Action                                act;
    bool                                  wholeStatement = false;   /* the action reads the statement */
};

/* in the order tried: "dimension extension offset " must come before "...off" */
const DimRow kDimRows[] = {
    {{L"dimension color "}, setColour<&Checks::iColour, &Required::iColour>},
    {{L"dimension weight "}, setWeight<&Checks::iWeight, &Required::iWeight>},
    {{L"dimension style "}, [](Parser& p, const wchar_t* v) { p.c.iStyle = 1; p.lineStyle(v); }},
    {{L"dimension font ", L"dimension text font "}, dimFont},
    {{L"dimension level ", L"dimension setlevel ", L"ld="}, dimLevel},
    {{L"dimension stackoffset "}, setNumber<&Checks::iDimStackOffset, &Required::dDimStackOffset>},
    {{L"dimension text color "}, setColour<&Checks::iDimTextColour, &Required::iDimTextColour>},
    {{L"dimension text weight "}, setWeight<&Checks::iDimTextWeight, &Required::iDimTextWeight>},
    {{L"dimension extension color "}, setColour<&Checks::iDimExtColour, &Required::iDimExtensionColour>},
    {{L"dimension extension weight "}, setWeight<&Checks::iDimExtWeight, &Required::iDimExtensionWeight>},
    {{L"dimension extension style "}, setStyleText<&Checks::iDimExtStyle, &Required::cDimExtensionStyleA>},
    {{L"dimension extension offset "}, setNumber<&Checks::iDimExtOffset, &Required::dDimExtensionOffset>},
    {{L"dimension extension on", L"dimension extension off"}, dimExtensionLines, true},
    {{L"dimension extension extent "}, setNumber<&Checks::iDimExtExtension, &Required::dDimExtensionExtend>},
    {{L"dimension terminator orientterm "},
     setWhole<&Checks::iDimTerminatorFit, &Required::iDimTerminatorOrientation>},
    {{L"dimension terminator orienthead "}, setWhole<&Checks::iDimArrowHead, &Required::iDimArrowhead>},
    {{L"dimension terminator width "}, setNumber<&Checks::iDimTermWidth, &Required::dDimTerminatorWidth>},
    {{L"dimension terminator height "}, setNumber<&Checks::iDimTermHeight, &Required::dDimTerminatorHeight>},
    {{L"dimension terminator minleader "},
     setNumber<&Checks::iDimMinLeader, &Required::dDimTerminatorMinLeader>},
    {{L"dimension terminator color "}, setColour<&Checks::iDimTermColour, &Required::iDimTerminatorColour>},
    {{L"dimension terminator weight "}, setWeight<&Checks::iDimTermWeight, &Required::iDimTerminatorWeight>},
    {{L"dimension terminator style "}, setStyleText<&Checks::iDimTermStyle, &Required::cDimTerminatorStyleA>},
    {{L"dimension symbol "},
     [](Parser& p, const wchar_t* s) { featureKeyin_getDimSymbolDialogFromKeyin(p.d, p.rawValue(s)); }, true},
    {{L"dimension text orient "}, dimTextOrientation},
    {{L"dimension text location "}, setWhole<&Checks::iDimTextLocation, &Required::iDimTextLocation>},
    {{L"dimension text just ", L"dimension justification "}, dimJustification},
    {{L"dimension text capsule "}, dimTextFrame<2>},
    {{L"dimension text box "}, dimTextFrame<1>},
    {{L"dimstyleset notes frame "}, dimNotesFrame},
    {{L"dimension text width "}, setNumber<&Checks::iDimTextWidth, &Required::dDimTextWidth>},
    {{L"dimension text textstyle "}, dimTextStyle},
    {{L"dimension text height "}, setNumber<&Checks::iDimTextHeight, &Required::dDimTextHeight>},
    {{L"dimension text margin "}, setNumber<&Checks::iDimLeftMargin, &Required::dDimTextMargin>},
    {{L"dimension text verticalmargin "}, setNumber<&Checks::iDimLowerMargin, &Required::dDimTextVerticalMargin>},
};

// Tries the rows in table order and stops at the first match, so where one prefix begins another
// the longer must come first.
bool Parser::dimension(const wchar_t* s)
{
    for (const DimRow& row : kDimRows)
        if (const wchar_t* v = after(s, row.prefixes))
        {
            // Rows marked wholeStatement get s itself. For "dimension symbol" this makes rawValue
            // start at offset 0, so it returns the whole raw statement with the quotes around cell
            // names.
            row.act(*this, row.wholeStatement ? s : v);
            return true;
        }
    return false;
}

/* placement commands of the graphic types */
Parser::Placed Parser::placements(const wchar_t* s)
{
    // The first reader that recognises the statement decides. Kept is an answer as well and ends
    // the search, so a command that doesn't fit the type is not offered to the later readers.
    Placed placed = placement(featureKeyin_getDimPlaceDialogFromKeyin(&d->biDimPlaceCommand, s) == QX_SUCCESS,
                              QXFEATURE_TYPE_Dimension);
    if (placed == NotPlacement)
        placed = placement(featureKeyin_get3DPlaceDialogFromKeyin(&d->bi3DPlaceCommand, s) == QX_SUCCESS,
                           QXFEATURE_TYPE_3DObject);
    if (placed == NotPlacement)
    {
        placed = placement(featureKeyin_getHatchPlaceDialogFromKeyin(&r.biHatchType, &d->biHatchPlaceCommand, s) ==
                               QX_SUCCESS,
                           QXFEATURE_TYPE_Hatch);
        // Once set it stays set, whatever later statements bring.
        hatchTaken = hatchTaken || placed == Taken;
    }
    /* the linear table also lists the shape commands: a shape feature's own go to it first */
    if (placed == NotPlacement && (is(QXFEATURE_TYPE_Shape) || (deriving && !shapesCheckedAsLinear())))
    {
        placed = shapePlacement(s);
        /* the whole text may still derive Linear ("place bspline"): give it its selector too */
        if (placed != NotPlacement && deriving)
            featureKeyin_getLinearPlaceDialogFromKeyin(&d->biLinearPlaceCommand, s);
    }
    // For features other than shapes the linear reader comes first; a shape feature arrives here
    // only with commands its own reader did not know.
    if (placed == NotPlacement)
        placed = linearPlacement(s);
    if (placed == NotPlacement)
        placed = shapePlacement(s);
    if (placed == NotPlacement)
        placed = placement(featureKeyin_getNotePlaceDialogFromKeyin(&d->biNotePlaceCommand, s) == QX_SUCCESS,
                           QXFEATURE_TYPE_Note);
    return placed;
}

/* text settings and placement */
bool Parser::text(const wchar_t* s)
{
    const wchar_t* v;
    if ((v = after(s, {L"ft=", L"active font "})))
    {
        derive(QXFEATURE_TYPE_Text);
        c.iTextFont = 1;
        // One byte larger than the field and zeroed, so a name filling the whole field still ends
        // in a zero. It hides the method of the same name, hence this->name below.
        char name[sizeof r.cFontNameA + 1] = "";
        comSymb_getFontFromString(nullptr, name, featureKeyin_quoteName(this->name(v)).c_str(),
                                  mdlModelRef_getActive());
        // The field is cleared first and at most its size less one is copied, so it stays
        // terminated and nothing of an earlier font remains.
        std::memset(r.cFontNameA, 0, sizeof r.cFontNameA);
        std::memcpy(r.cFontNameA, name, std::min(std::strlen(name), sizeof r.cFontNameA - 1));
    }
    else if ((v = after(s, {L"tw=", L"active txwidth "})))
    {
        derive(QXFEATURE_TYPE_Text);
        c.iTextWidth = 1;
        r.dTextWidth = number(v);
    }
    else if ((v = after(s, {L"th=", L"active txheight "})))
    {
        derive(QXFEATURE_TYPE_Text);
        c.iTextHeight = 1;
        r.dTextHeight = number(v);
    }
    else if ((v = after(s, {L"tx=", L"active txsize "})))
    {
        derive(QXFEATURE_TYPE_Text);
        // One number serves for both: "tx=2.5" sets width and height to 2.5.
        c.iTextWidth = c.iTextHeight = 1;
        r.dTextWidth = r.dTextHeight = number(v);
    }
    else if ((v = after(s, {L"lspace "})))
    {
        derive(QXFEATURE_TYPE_Text);
        // The spacing type and the spacing distance are two statements that share one check;
        // either of them sets it.
        c.iLineSpacing = 1;
        r.iLineSpacingType = comSymbName_getLineSpaceTypeFromName(v);
    }
    else if ((v = after(s, {L"ls=", L"active line space "})))
    {
        derive(QXFEATURE_TYPE_Text);
        c.iLineSpacing = 1;
        r.dLineSpacing = number(v);
    }
    else if ((v = after(s, {L"slant="})))
    {
        derive(QXFEATURE_TYPE_Text);
        c.iTextSlant = 1;
        r.dSlant = number(v);
    }
    else if ((v = after(s, {L"Quillmarsh draftcmd string regex "})))
    {
        // A number outside 0 to 5 is ignored, yet the statement counts as handled and still speaks
        // for a text feature. The case rule below works alike with 0 to 4.
        int n = wholeNumber(v);
        if (n >= 0 && n <= 5)
            d->iTextWildcardLevel = n;
        derive(QXFEATURE_TYPE_Text);
    }
    else if ((v = after(s, {L"Quillmarsh draftcmd string case "})))
    {
        int n = wholeNumber(v);
        if (n >= 0 && n <= 4)
        {
            c.iTextCase = 1;
            d->iTextCase = n;
        }
        derive(QXFEATURE_TYPE_Text);
    }
    else if ((v = after(s, {L"Quillmarsh draftcmd string match ", L"Quillmarsh draftcmd string suggest "})))
    {
        // An empty string sets no text requirement but still speaks for a text feature.
        if (*v)
        {
            bool match = startsWith(s, L"Quillmarsh draftcmd string match ");
            c.iTextString = 1;
            c.iTextMatch = match ? 1 : 0;
            // "suggest" resets the wildcard level, so a "string regex" statement before it loses
            // its effect and one after it counts.
            if (!match)
                d->iTextWildcardLevel = 0;
            toField(r.cTextA, name(v));
        }
        derive(QXFEATURE_TYPE_Text);
    }
    else if ((v = after(s, {L"Quillmarsh draftcmd string origin "})))
        d->iTextOrigin = wholeNumber(v);
    else if ((v = after(s, {L"Quillmarsh draftcmd string offset "})))
    {
        // Two words parted by blanks: "1.5 -2" gives x "1.5" and y "-2". If either is missing, the
        // statement is consumed without changing the offset.
        Text x(v, std::wcscspn(v, L" "));
        const wchar_t* rest = v + x.size();
        while (*rest == L' ')
            ++rest;
        Text y(rest, std::wcscspn(rest, L" "));
        if (!x.empty() && !y.empty())
        {
            x.resize(std::min(x.size(), kOffsetNumberMax));
            y.resize(std::min(y.size(), kOffsetNumberMax));
            // Read without the decimal mapping, so these numbers use "." whatever the caller's
            // decimal sign is.
            d->dTextOffsetX = toDouble(x.c_str(), nullptr);
            d->dTextOffsetY = toDouble(y.c_str(), nullptr);
            // An offset that compares as zero in both directions, with 0.001 as the tolerance,
            // clears the check even if an earlier statement set it. The values are stored in any
            // case.
            DgnModelRefP model = mdlModelRef_getActive();
            bool zero = qxMath_compareDoublesWithinUOR(d->dTextOffsetX, 0, model, 0.001, nullptr, false) &&
                        qxMath_compareDoublesWithinUOR(d->dTextOffsetY, 0, model, 0.001, nullptr, false);
            c.iTextOffset = zero ? 0 : 1;
        }
    }
    else if (featureKeyin_getTextPlaceDialogFromKeyin(&d->biTextPlaceCommand, s) == QX_SUCCESS)
        return placement(true, QXFEATURE_TYPE_Text) == Taken;
    else
        return false;
    return true;
}

/* cells, patterns, angles, chains and fill */
bool Parser::cell(const wchar_t* s)
{
    const wchar_t* v;
    if ((v = after(s, {L"ac=", L"ar=", L"active cell "})))
    {
        bool taken = activeCell(v, QXFEATURE_CELLKIND_Active,
                                startsWith(s, L"ar=") ? QXSYMB_CELL_RELATIVE : QXSYMB_CELL_ABSOLUTE);
        // Written even when the type doesn't fit and the statement is kept; only the check tells
        // whether the name is a requirement.
        toField(r.cCellNameA, name(v));
        return taken;
    }
    if ((v = after(s, {L"ap=", L"active pattern cell "})))
    {
        derive(QXFEATURE_TYPE_Hatch);
        // Reached as a cell only when the caller fixed that type, since deriving has just made it
        // a hatch. The pattern cell is then the feature's own cell.
        if (is(QXFEATURE_TYPE_Cell))
            return activeCell(v, QXFEATURE_CELLKIND_Pattern, QXSYMB_CELL_ABSOLUTE);
        if (!is(QXFEATURE_TYPE_Hatch))
            return false;
        c.biPatternCell = 1;
        toField(r.cPatternCellA, name(v));
        return true;
    }
    if ((v = after(s, {L"pa=", L"active pattern angle "})))
    {
        derive(QXFEATURE_TYPE_Hatch);
        const wchar_t* rest = nullptr;
        double angle = number(v, &rest);
        // For a cell feature the pattern angle becomes the cell's rotation about Z, and a second
        // angle is ignored.
        if (is(QXFEATURE_TYPE_Cell))
        {
            c.iAngle = 1;
            r.dAngleZ = angle;
            d->iCellKind = QXFEATURE_CELLKIND_Pattern;
            return true;
        }
        if (!is(QXFEATURE_TYPE_Hatch))
            return false;
        c.biHatchAngle = 1;
        r.dHatchAngle = angle;
        // "pa=45,90" gives 45, rest points at ",90", and the second angle becomes 90. rest lies in
        // the mapped text, so the second number needs no mapping of its own. Without a comma the
        // second angle keeps its value.
        if (*rest == L',')
            r.dHatchAngle2 = toDouble(rest + 1, nullptr);
        return true;
    }
    if ((v = after(s, {L"pd=", L"active pattern delta "})))
    {
        derive(QXFEATURE_TYPE_Hatch);
        if (!is(QXFEATURE_TYPE_Hatch))
            return false;
        const wchar_t* rest = nullptr;
        c.biHatchSpacing = 1;
        // Works like the angle: "pd=2,3" gives spacings 2 and 3, and "pd=2" leaves the second as
        // it was.
        r.dHatchSpacing = number(v, &rest);
        if (*rest == L',')
            r.dHatchSpacing2 = toDouble(rest + 1, nullptr);
        return true;
    }
    if ((v = after(s, {L"ps=", L"active pattern scale "})))
    {
        derive(QXFEATURE_TYPE_Hatch);
        if (!is(QXFEATURE_TYPE_Hatch))
            return false;
        c.biPatternScale = 1;
        r.dPatternScale = number(v);
        return true;
    }
    if ((v = after(s, {L"pt=", L"active point "})))
        return activeCell(v, QXFEATURE_CELLKIND_Point, QXSYMB_CELL_ABSOLUTE);
    if ((v = after(s, {L"lt=", L"active terminator "})))
        return activeCell(v, QXFEATURE_CELLKIND_Terminator, QXSYMB_CELL_ABSOLUTE);
    if ((v = after(s, {L"tfset active ccell "})))
        return activeCell(v, QXFEATURE_CELLKIND_Compound, QXSYMB_CELL_ABSOLUTE);
    if ((v = after(s, {L"Quillmarsh DraftCmd PlaceCell Interactive "})))
    {
        // OFF clears the check, ON sets it and leaves the mode alone, and anything else sets it
        // and is read as the mode number.
        if (_wcsicmp(v, L"OFF") == 0)
            c.iPlaceCellInteractive = 0;
        else
        {
            c.iPlaceCellInteractive = 1;
            if (_wcsicmp(v, L"ON") != 0)
                d->biPlaceCellInteractive = UInt8(wholeNumber(v));
        }
    }
    else if ((v = after(s, {L"Quillmarsh DraftCmd PlaceCell Origin "})))
        d->iPlaceCellOrigin = wholeNumber(v);
    else if ((v = after(s, {L"aax="})))
    {
        c.iXAngle = 1;
        r.dAngleX = number(v);
    }
    else if ((v = after(s, {L"aay="})))
    {
        c.iYAngle = 1;
        r.dAngleY = number(v);
    }
    else if (startsWith(s, L"active angle pt"))
        return false;
    else if ((v = after(s, {L"aa="})))
    {
        c.iAngle = 1;
        r.dAngleZ = number(v);
    }
    else if ((v = after(s, {L"active angle "})))
    {
        // "active angle pt" was turned away just above and is kept; here it would be read as an
        // angle of 0.
        if (_wcsicmp(v, L"fliptext") == 0)
            c.iFlipText = 1;
        else
        {
            c.iAngle = 1;
            r.dAngleZ = number(v);
        }
    }
    else if ((v = after(s, {L"rc=", L"attach library ", L"tfset active celllib "})))
    {
        derive(QXFEATURE_TYPE_Cell);
        bool taken = is(QXFEATURE_TYPE_Cell);
        if (taken)
            c.iCellLibrary = 1;
        // Trims blanks at both ends. The value comes from the legacy reading, so plain quotes
        // around a library path are already gone.
        const wchar_t* end = v + std::wcslen(v);
        while (*v == L' ')
            ++v;
        while (end > v && end[-1] == L' ')
            --end;
        // The path is stored even for a feature of another type, while the check belongs to cells
        // alone. An empty path leaves the field as it was.
        if (end > v)
            toField(r.cCellLibraryA, Text(v, end).c_str());
        return taken;
    }
    else if ((v = after(s, {L"as=", L"xs=", L"ys=", L"zs=", L"ts=", L"active scale ", L"active xscale ",
                            L"active yscale ", L"active zscale "})))
    {
        // The number is read once, then the prefix is tested again to find the axis. Only "zs="
        // and "active zscale " are left for the last branch.
        double value = number(v);
        if (after(s, {L"as=", L"ts=", L"active scale "}))
        {
            r.scale.x = r.scale.y = r.scale.z = value;
            c.iCellXScale = c.iCellYScale = c.iCellZScale = 1;
        }
        else if (after(s, {L"xs=", L"active xscale "}))
        {
            r.scale.x = value;
            c.iCellXScale = 1;
        }
        else if (after(s, {L"ys=", L"active yscale "}))
        {
            r.scale.y = value;
            c.iCellYScale = 1;
        }
        else
        {
            r.scale.z = value;
            c.iCellZScale = 1;
        }
    }
    else if (startsWith(s, L"zrt place cellwithtype"))
        d->iCellKind = QXFEATURE_CELLKIND_Typed;
    else if ((v = findNoCase(s, L"place cell")))
    {
        // 11 is "place cell" plus the blank after it; a statement ending right there gives an
        // empty rest. For "place cell interactive absolute" the next 12 characters are skipped as
        // well, and the word "absolute" sets the absolute flag.
        v = std::wcslen(v) > 11 ? v + 11 : v + std::wcslen(v);
        if (startsWith(v, L"interactive "))
        {
            c.iPlaceCellInteractive = 1;
            v += 12;
        }
        Text word(v, std::wcscspn(v, L" "));
        // Any other word, or none, clears both flags, including one set by an earlier "ac=" or
        // "ar=".
        cellPlacement(_wcsicmp(word.c_str(), L"absolute") == 0   ? QXSYMB_CELL_ABSOLUTE
                      : _wcsicmp(word.c_str(), L"relative") == 0 ? QXSYMB_CELL_RELATIVE
                                                                   : 0);
    }
    else if (findNoCase(s, L"tfplace compound cell"))
    {
        cellPlacement(QXSYMB_CELL_ABSOLUTE);
        d->iCellKind = QXFEATURE_CELLKIND_Compound;
    }
    else if (isAny(s, {L"mdl keyin cellsel dialog cellsel", L"mdl load cellsel", L"mdl unload cellsel",
                       L"cellsel clear"}))
        d->biChooseCellMode = 1;
    else if ((v = after(s, {L"mdl keyin cellsel cellsel file open ", L"cellsel file open "})))
    {
        d->biChooseCellMode = 1;
        d->biCellSelectorFile = 1;
        toField(d->cCellSelectorFileA, v);
    }
    else if (_wcsicmp(s, L"Quillmarsh draftcmd selectcell dialog") == 0 ||
             findNoCase(s, L"quillmarsh draftcmd selectcell") || findNoCase(s, L"kestrand draftcmd selectcell"))
        d->biChooseCellMode = 2;
    else if (startsWith(s, L"Quillmarsh DraftCmd PostPlace"))
    {
        // s is the start of the legacy reading, so rawValue returns the whole raw statement. If
        // the reader fails, the check is not set, but the statement is consumed and not kept.
        if (featureKeyin_getPostPlaceDialogFromKeyin(rawValue(s), &d->iPostPlaceMode, d->cPostPlaceA,
                                                     sizeof d->cPostPlaceA, &c.iPostPlaceOrReset) == QX_SUCCESS)
        {
            c.iPostPlace = 1;
            // Runs only after the reader succeeded, because it depends on the mode the reader
            // stored.
            keepWholeChainedCommand(d->cPostPlaceA, rawValue(s), d->iPostPlaceMode);
        }
    }
    else if (startsWith(s, L"Quillmarsh DraftCmd OnReset"))
    {
        if (featureKeyin_getOnResetDialogFromKeyin(rawValue(s), &d->iOnResetMode, d->cOnResetA,
                                                   sizeof d->cOnResetA) == QX_SUCCESS)
        {
            c.iOnReset = 1;
            keepWholeChainedCommand(d->cOnResetA, rawValue(s), d->iOnResetMode);
        }
    }
    else if (findNoCase(s, L"show library"))
        d->biChooseCellMode = 3;
    else if (_wcsicmp(s, L"tfdialog compound cell") == 0)
        d->biChooseCellMode = 4;
    else if (isAny(s, {L"active fill on", L"active fill off"}) || startsWith(s, L"active fillcolor"))
    {
        // Filling speaks for an area: a shape feature, or a linear one where shapes are checked as
        // linear.
        derive(shapesCheckedAsLinear() ? QXFEATURE_TYPE_Linear : QXFEATURE_TYPE_Shape);
        if (startsWith(s, L"active fillcolor"))
        {
            // 17 is the length of "active fillcolor " with its blank. A shorter statement passes
            // the empty text at its end instead of a pointer beyond it.
            size_t n = std::wcslen(s);
            c.iFillColour = 1;
            colour(&r.iFillColour, nullptr, n > 17 ? s + 17 : s + n);
        }
        else
        {
            c.iFill = 1;
            r.iFilled = _wcsicmp(s, L"active fill on") == 0 ? 1 : 0;
        }
    }
    else
        return false;
    return true;
}

bool Parser::recognised(const wchar_t* s)
{
    // Settings come before placements, so a statement that matches a settings prefix never reaches
    // the placement readers.
    if (general(s) || dimension(s))
        return true;
    switch (placements(s))
    {
    case Taken: return true;
    // Returns at once, so a placement of another type becomes a user statement and is not tried as
    // a text or cell statement.
    case Kept: return false;
    // text() also returns false for a text placement that doesn't fit the type, so cell() still
    // gets a look before the statement is kept.
    default: return text(s) || cell(s);
    }
}

/* kept statements without a placement become the feature's own placement */
void Parser::customPlacement()
{
    // With a placement taken, the selector and command text it set must not be overwritten here.
    if (user.empty() || placementTaken)
        return;
    UInt8* selector = nullptr;
    switch (d->iType)
    {
    // Text uses selector 3 for its own placement, the other types 0. Types without a selector,
    // such as cell, only get the command text.
    case QXFEATURE_TYPE_Text: d->biTextPlaceCommand = 3; break;
    case QXFEATURE_TYPE_Dimension: selector = &d->biDimPlaceCommand; break;
    case QXFEATURE_TYPE_Linear: selector = &d->biLinearPlaceCommand; break;
    case QXFEATURE_TYPE_Shape: selector = &d->biShapePlaceCommand; break;
    case QXFEATURE_TYPE_3DObject: selector = &d->bi3DPlaceCommand; break;
    case QXFEATURE_TYPE_Hatch: selector = &d->biHatchPlaceCommand; break;
    case QXFEATURE_TYPE_Note: selector = &d->biNotePlaceCommand; break;
    default: break;
    }
    Text placement = user;
    if (selector || d->iType == QXFEATURE_TYPE_Text)
    {
        if (selector)
            *selector = 0;
        if (placement.size() > kUserMax)
            placement.resize(kUserMax);
        // The cut may end right behind a separator. Otherwise there is none at the end, as keep()
        // puts them between statements only.
        if (!placement.empty() && placement.back() == L';')
            placement.pop_back();
    }
    // Applies to every type and keeps the text within the size given for the field below.
    if (placement.size() > kStatementMax)
        placement.resize(kStatementMax);
    if (zeroTail)
        symbText_toZeroTailField(d->cPlaceCommandA, kStatementMax + 1, placement.c_str());
    else
        symbText_toField(d->cPlaceCommandA, kStatementMax + 1, placement.c_str());
}

/* the type the whole text speaks for */
void Parser::deriveFromText(const wchar_t* text)
{
    struct Row
    {
        std::initializer_list<const wchar_t*> texts;
        int                                   type;
    };
    int shapeType = shapesCheckedAsLinear() ? QXFEATURE_TYPE_Linear : QXFEATURE_TYPE_Shape;
    // The rows are in order of priority, not of position in the text: a text holding both "place
    // text" and "place line" becomes linear, whichever comes first. Adding or moving a row can
    // change the type of existing key-ins.
    const Row rows[] = {
        {{L"place arc", L"place bspline", L"place composite", L"place curve", L"place lstring", L"place line",
          L"place line2points", L"place parabola", L"place spiral", L"place smartline", L"place point"},
         QXFEATURE_TYPE_Linear},
        {{L"place block", L"place circle", L"place ellipse", L"place polygon", L"place shape"}, shapeType},
        {{L"place cell", L"pattern area", L"pattern line", L"show library", L"place terminator"},
         QXFEATURE_TYPE_Cell},
        {{L"place node", L"place text", L"place tags", L"place dialogtext", L"wordprocessor place"},
         QXFEATURE_TYPE_Text},
        {{L"dimension element", L"dimension size", L"dimension ordinate", L"dimension angle", L"dimension radial",
          L"dimension centre", L"dimension diameter", L"dimension radius"},
         QXFEATURE_TYPE_Dimension},
        {{L"place hatch"}, QXFEATURE_TYPE_Hatch},
        {{L"place note"}, QXFEATURE_TYPE_Note},
        {{L"place slab", L"place cone", L"place cylinder", L"place dome", L"place ellipticalconesolid",
          L"place ellipticalconesurface", L"place ellipsoid", L"place mesh", L"place polyhedron", L"place pyramid",
          L"place sphere", L"place surface", L"place torus", L"place wedge", L"terrainmodel import landxml"},
         QXFEATURE_TYPE_3DObject},
        {{L"choose element"}, QXFEATURE_TYPE_Command},
    };
    auto found = [&]() -> const Row* {
        for (const Row& row : rows)
            for (const wchar_t* t : row.texts)
                if (findNoCase(text, t))
                    return &row;
        return nullptr;
    };
    // Runs after all statements and overrides the type they derived. When no row matches, that
    // type stands.
    const Row* row = found();
    /* an area or line pattern placed as a hatch stays a hatch */
    if (row && !(row->type == QXFEATURE_TYPE_Cell && hatchTaken))
        d->iType = row->type;
    // -1 was set before the parse, so it means that neither a statement nor the whole text spoke
    // for a type.
    if (d->iType == -1)
        d->iType = QXFEATURE_TYPE_Command;
}

/* the next blank- or ";"-ended word of at most max characters; a word in double quotes
   (two of them inside standing for one) may hold blanks */
Text nextWord(const wchar_t*& p, size_t max)
{
    // p moves along with the reading, so calls in a row return one word after another. At the end
    // of the text the word is empty and p stays.
    while (*p == L' ')
        ++p;
    Text word;
    if (*p == L'"')
    {
        for (++p; *p; ++p)
        {
            // A quote without a second one behind it closes the word and is stepped over, so the
            // next call starts after it.
            if (*p == L'"' && p[1] != L'"')
            {
                ++p;
                break;
            }
            // Of a pair the first quote is skipped and the second stored: "A ""1""" gives A "1".
            if (*p == L'"')
                ++p;
            // Characters beyond max are dropped but still passed, so the following word is found
            // in the right place.
            if (word.size() < max)
                word += *p;
        }
        return word;
    }
    // The scan stops at ";" without passing it, so every further call returns an empty word and
    // nothing of a next statement is read.
    size_t n = std::wcscspn(p, L" ;");
    word.assign(p, n < max ? n : max);
    p += n;
    return word;
}

}  // namespace

int featureKeyin_getDimTextJustDialogFromKeyin(const wchar_t* word)
{
    if (!word)
        return 0;
    // The longer words must be tested before "center"; otherwise "centerright" would give 2
    // instead of 4. Words not listed count as right, 3.
    if (startsWith(word, L"centerleft"))
        return 2;
    if (startsWith(word, L"centerright"))
        return 4;
    if (startsWith(word, L"center"))
        return 2;
    if (startsWith(word, L"left"))
        return 1;
    return 3;
}

int featureKeyin_getDimSymbolDialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* statement)
{
    if (!dialog || !statement)
        return QX_ERROR;
    const wchar_t* p = statement;
    // The leading words are optional, so the function accepts a whole statement or just the part
    // after them.
    if (startsWith(p, L"dimension symbol "))
        p += std::wcslen(L"dimension symbol ");
    // Example: dimension symbol arrow cell "My Arrow" gives arrow, cell and My Arrow. Missing
    // words come out empty.
    Text symbol = nextWord(p, 63);
    Text kind = nextWord(p, 63);
    Text value = nextWord(p, 511);

    QXLIB_SYMBOLOGYCHECKS&  c = dialog->checks;
    QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    if (_wcsicmp(symbol.c_str(), L"UniformScale") == 0)
    {
        // Only "on" gives 1; any other word, or none, switches uniform scaling off.
        r.bDimSymbolUniformScale = _wcsicmp(kind.c_str(), L"on") == 0 ? 1 : 0;
        return QX_SUCCESS;
    }
    // Built on each call, because its references lead to the check and the record inside this
    // dialog; a static table would stay bound to the first one.
    const struct
    {
        const wchar_t*          word;
        Int32&                  check;
        QXLIB_TERMINATORSYMBOL& record;
    } symbols[] = {{L"arrow", c.iDimSymArrow, r.dimArrowSymbol},
                   {L"stroke", c.iDimSymStroke, r.dimStrokeSymbol},
                   {L"origin", c.iDimSymOrigin, r.dimOriginSymbol},
                   {L"dot", c.iDimSymDot, r.dimDotSymbol},
                   {L"note", c.iDimSymNote, r.dimNoteSymbol}};
    for (const auto& s : symbols)
    {
        if (_wcsicmp(symbol.c_str(), s.word) != 0)
            continue;
        // Set before the kind is looked at, so an unknown kind marks the symbol as given and
        // leaves its record alone.
        s.check = 1;
        if (_wcsicmp(kind.c_str(), L"default") == 0)
            s.record.iType = QXSYMB_TERM_DEFAULT;
        else if (kind == L"char" || kind == L"QXTChar")
        {
            // Room for one 8-bit character and the terminator, so only the first character of the
            // value counts; an empty value gives 0.
            char character[2] = "";
            symbText_toField(character, sizeof character, value.c_str());
            s.record.iType = QXSYMB_TERM_SYMBOL;
            s.record.cChar = character[0];
        }
        else if (kind == L"font")
        {
            // The character and the font come in separate statements. Each sets the symbol type
            // and only its own field, so they may stand in either order.
            s.record.iType = QXSYMB_TERM_SYMBOL;
            s.record.iFont = wholeNumber(value.c_str());
        }
        else if (kind == L"cell")
        {
            s.record.iType = QXSYMB_TERM_CELL;
            toField(s.record.cCellNameA, value.c_str());
        }
        break;
    }
    // An unknown symbol word changes nothing and still counts as success; QX_ERROR is for null
    // arguments.
    return QX_SUCCESS;
}

namespace {

// The shared body of both public readers. Settings not named in the text keep what the dialog
// held, except the few reset below, so a caller wanting a fresh result must clear the dialog
// first.
int dialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* text, bool shapesAsLinear, bool setElementTypes,
                    bool deriveType, const wchar_t* decimalFrom, const wchar_t* decimalTo, bool zeroTail)
{
    if (!dialog || !text)
        return QX_ERROR;
    try
    {
        // Works on a copy of at most 8191 characters; anything after that is not read.
        Text copy(text, wcsnlen(text, FEATUREKEYIN_MAX));
        Parser parser(dialog, deriveType, decimalFrom, decimalTo);
        parser.zeroTail = zeroTail;
        // -1 stands for "not decided yet" and is replaced by the statements or by deriveFromText.
        if (deriveType)
            dialog->iType = -1;
        if (!zeroTail)   /* else zero already, and their pages best left alone */
        {
            // Statements only switch these on, so values left from an earlier parse would
            // otherwise survive.
            dialog->required.iDimTextFrame = 0;
            dialog->biChooseCellMode = 0;
        }

        forEachStatement(copy.c_str(),
                         [&](const wchar_t* raw, const wchar_t* statement) { parser.statement(raw, statement); });
        // Needs hatchTaken from the statements, and must come before customPlacement, which picks
        // the selector by the final type.
        if (deriveType)
            parser.deriveFromText(copy.c_str());
        parser.customPlacement();

        // Done last, since the mask depends on the type that results from all the steps above.
        if (setElementTypes)
            featureDefaults_setElmTypeMask(dialog, dialog->iType, shapesAsLinear);
        // Fills in the element type only where none was given, so a value set by the caller is
        // respected.
        if (dialog->required.iElementType == 0)
            dialog->required.iElementType = featureDefaults_getElmTypeFromFeatureType(dialog->iType);
    }
    catch (const std::bad_alloc&)
    {
        return QX_SUCCESS;
    }
    return QX_SUCCESS;
}

} // namespace

int featureKeyin_getDialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* text, bool shapesAsLinear,
                                    bool setElementTypes, bool deriveType, const wchar_t* decimalFrom,
                                    const wchar_t* decimalTo)
{
    return dialogFromKeyin(dialog, text, shapesAsLinear, setElementTypes, deriveType, decimalFrom, decimalTo, false);
}

int featureKeyin_fillDialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* text, bool shapesAsLinear,
                                     const wchar_t* decimalFrom, const wchar_t* decimalTo)
{
    // Neither derives the type nor sets the element mask, so iType has to be right before the
    // call, in a dialog that is otherwise filled with zeros.
    return dialogFromKeyin(dialog, text, shapesAsLinear, false, false, decimalFrom, decimalTo, true);
}

int featureDefine_dialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* settings, const char* keyin, int featureType,
                                  bool shapesAsLinear)
{
    if (!settings || !keyin || !keyin[0])
        return QX_ERROR;
    // Clears everything, so settings the key-in doesn't name read as not given. It comes after the
    // argument test; a null or empty key-in leaves settings as they were.
    std::memset(settings, 0, sizeof *settings);
    settings->iType = featureType;
    // Set before the parse, which fills the element type only when it is 0.
    settings->required.iElementType = featureDefaults_getElmTypeFromFeatureType(featureType);
    int status;
    try
    {
        Text wide(FEATUREKEYIN_MAX + 1, L'\0');
        // The length is bounded because a key-in may fill its 8192-byte buffer without a
        // terminator. The wide buffer has room for 8191 characters and a zero.
        symbText_fromField(wide.data(), wide.size(), keyin, strnlen(keyin, FEATUREKEYIN_MAX + 1));
        status = featureKeyin_getDialogFromKeyin(settings, wide.c_str(), shapesAsLinear, false, false, nullptr,
                                                 nullptr);
    }
    catch (const std::bad_alloc&)
    {
        return QX_ERROR;
    }
    // The parse was told not to set the mask, so the type's default is used here if the mask is
    // still empty.
    if (featureTypeMask_isEmpty(settings->checks.iElmTypes))
        featureDefaults_setElmTypeMask(settings, featureType, shapesAsLinear);
    return status;
}

int featureDefine_symbologyFromKeyin(QXLIB_ELEMENTSYMBOLOGY* symbology, const char* keyin, int featureType,
                                     bool shapesAsLinear)
{
    if (!symbology || !keyin || !keyin[0])
        return QX_ERROR;
    // The non-throwing form returns null when memory is short, which the function can report as
    // QX_ERROR instead of letting an exception out.
    auto scratch = std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>(new (std::nothrow) QXLIB_SYMBOLOGYDIALOG);
    if (!scratch)
        return QX_ERROR;
    // The new structure starts uninitialised and relies on this call to clear it. The call returns
    // without clearing only for null or empty arguments, which were ruled out above, so the copy
    // that follows reads set values whatever the status.
    int status = featureDefine_dialogFromKeyin(scratch.get(), keyin, featureType, shapesAsLinear);
    *symbology = scratch->required;
    return status;
}
