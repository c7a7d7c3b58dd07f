/*
 * Builds the key-in text of a feature from its checked settings, and rebuilds it without losing
 * the statements the user typed. keyinFromDialog splits the old text, keeps what isRegenerated
 * does not claim, lets generate write the settings anew, merges the two by iCustomKeyinOrder and
 * cuts the result to the field. Statements end in ";\n", and one holding ";" is quoted so that the
 * next rebuild reads it as one. A generated placement empties the user's statements, and a build
 * can rewrite cPlaceCommandA and the required text in the dialog. A new writer needs a matching
 * entry in isRegenerated, or its statement doubles on rebuild.
 */
#include "featureKeyinBuild.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include "comLog.h"
#include "featureElmTypes.h"
#include "featureKeyinPlace.h"
#include "featureNoCase.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxMath.h"
#include "winCrt.h"

namespace {

using Text = std::wstring;

// The longest single statement, in characters. chainStatement's buffer and the size given for
// cPlaceCommandA are one more than this, for the terminator.
constexpr size_t kStatementMax = 511;
constexpr size_t kCutLength = FEATUREKEYIN_MAX - 3;   /* room for "..." */
constexpr size_t kLevelChars = 1024;

/* ---- small writers ---- */

/* the statement appended as featureKeyin_quoteStatement gives it */
void appendQuoted(Text& out, std::wstring_view statement)
{
    /* the host's own quotes stay as written unless the statement would not read back
       alone: it holds ";", begins with a quote or leaves a quote open */
    const size_t quotes = size_t(std::count(statement.begin(), statement.end(), L'"'));
    // forEachStatement flips its quoted state at each quote, so an odd count would swallow the
    // statements that follow, and a bare ";" would split this one. For example ac=A;B is stored as
    // "ac=A;B", while lv="A B" has two quotes and no ";" and stays as it is.
    const bool wrap = statement.find(L';') != std::wstring_view::npos || quotes % 2 != 0 ||
                      (!statement.empty() && statement.front() == L'"');
    if (!wrap)
    {
        out += statement;
        return;
    }
    // Inside the wrapping quotes each quote is doubled. A doubled quote flips the reader's state
    // twice and so leaves it unchanged: lv="A B;C" becomes "lv=""A B;C""", and its ";" is still
    // read as quoted.
    out += L'"';
    for (wchar_t ch : statement)
    {
        out += ch;
        if (ch == L'"')
            out += L'"';
    }
    out += L'"';
}

/* one statement formatted and ended by ";\n", stored by the quoting rule */
void put(Text& out, const wchar_t* format, ...)
{
    // Holds 2112 characters with the terminator, enough for a long name with its quotes doubled
    // plus the words around it.
    wchar_t line[2 * kLevelChars + 64];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(line, std::size(line), format, args);
    va_end(args);
    // vswprintf gives a negative count when the statement does not fit. It is then left out whole,
    // since half a statement would run as a different command.
    if (n <= 0)
        return;
    const std::wstring_view statement(line, size_t(n));
    // The separator comes off before the quoting rule looks at the statement; its ";" would
    // otherwise cause every statement to be wrapped. A format without the ending is appended raw.
    if (statement.size() >= 2 && statement.substr(statement.size() - 2) == L";\n")
    {
        appendQuoted(out, statement.substr(0, statement.size() - 2));
        out += L";\n";
    }
    else
        out += statement;
}

/* a statement (or fixed statements joined by ";") as it stands, ended by ";\n" */
void putStatement(Text& out, const wchar_t* statement)
{
    if (statement && statement[0])
    {
        out += statement;
        out += L";\n";
    }
}

/* one statement holding a user's value, stored by the quoting rule */
void putQuoted(Text& out, const wchar_t* statement)
{
    if (statement && statement[0])
    {
        appendQuoted(out, statement);
        out += L";\n";
    }
}

// NAME points into a temporary string that dies at the end of the full expression. Use it directly
// as an argument, as the calls here do, and never keep the pointer in a variable.
#define WIDE(field) SYMB_FIELD_WIDE(field)
/* a name (level, font, style, cell) as a statement's value */
#define NAME(field) featureKeyin_quoteName(WIDE(field)).c_str()

/* "%s" numbers: the given decimals, trailing zeros trimmed down to one */
struct Number
{
    // A double written out in full can need 309 digits before the point, so the buffer is far
    // larger than ordinary lengths call for.
    wchar_t s[400];
    Number(double x, int decimals) { qxMath_formatDoubleAsString(s, x, 1, decimals); }
};

struct ColourText
{
    wchar_t s[64] = L"";
    explicit ColourText(unsigned colour, const unsigned char* rgb = nullptr)
    {
        qxSymb_getColourAsStringExt(s, colour, rgb, false, nullptr, 0);
    }
};

struct WeightText
{
    wchar_t s[64] = L"";
    explicit WeightText(unsigned weight) { qxSymb_getWeightAsString(s, int(weight)); }
};

struct StyleText
{
    wchar_t s[128] = L"";
    // The widened copy of the field is a temporary that lives until this call returns, which is
    // long enough because the result is written into s.
    explicit StyleText(const char* style, size_t bytes) { qxSymb_getStyleAsString(s, SymbFieldWide<128>(style, bytes).s); }
};
// Like NAME, this yields a pointer into a temporary that is valid only within the full expression
// using it.
#define STYLE(field) StyleText(field, sizeof(field)).s

/* decimals of lengths (d) and of small extents (e) from the active file's units */
int unitPlaces() { return qxDgnFile_getNumDecPlaces(); }
// At least four decimals: 2 or 3 places give 4, and 5 places give 6. Extents below add two to the
// places instead, with no lower bound, so 4 places give 5 decimals for a length and 6 for an
// extent.
int lengthDecimals(int places) { return (places > 3 ? places : 3) + 1; }
int extentDecimals(int places) { return places + 2; }

bool isType(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

/* ---- reading the old text ---- */

/* Calls take(statement) for every non-empty statement of text: split at ";" outside
   double quotes, line breaks removed, blanks kept. */
template <class Take>
void forEachStatement(const wchar_t* text, Take take)
{
    Text statement;
    bool quoted = false;
    for (const wchar_t* p = text; *p; ++p)
    {
        // Line breaks go even between quotes, so a statement broken over two lines is compared and
        // stored as one line.
        if (*p == L'\n' || *p == L'\r')
            continue;
        // The quote itself stays in the statement. A quote left open turns the rest of the text
        // into a single statement, because no later ";" is then seen as a separator.
        if (*p == L'"')
            quoted = !quoted;
        else if (*p == L';' && !quoted)
        {
            // Two separators in a row yield nothing, but a statement of blanks alone is passed on.
            // The string is cleared right after the call, so take must copy whatever it wants to
            // keep.
            if (!statement.empty())
                take(statement);
            statement.clear();
            continue;
        }
        statement += *p;
    }
    // The last statement counts even when the text does not end in ";".
    if (!statement.empty())
        take(statement);
}

// Statements of every feature type that a rebuild drops from the old text. The checks play no
// part: with the level check off, an old lv= statement still goes and no new one is written, which
// is how a setting that was switched off leaves the text. Other spellings of a setting, such as
// active level beside lv=, are listed so that they cannot stand next to the new value.
const wchar_t* const kEveryPrefix[] = {
    L"co=", L"lc=", L"lv=", L"wt=", L"active color", L"active weight ", L"active level", L"active style",
    L"active class", L"active graphicgroup", L"linestyle scale", L"dimension weight",
    L"Quillmarsh DraftCmd PostPlace", L"Quillmarsh DraftCmd OnReset"};

// Applied to cells only. The same words in another type's text, such as ac= in a shape, are the
// user's own and survive the rebuild.
const wchar_t* const kCellPrefix[] = {
    L"aa=", L"aax=", L"aay=", L"ac=", L"ar=", L"ap=", L"lt=", L"pt=", L"as=", L"xs=", L"ys=", L"zs=", L"pa=",
    L"ps=", L"ts=", L"rc=", L"active cell", L"active scale", L"active xscale", L"active yscale",
    L"active zscale", L"active pattern angle", L"active pattern scale", L"attach library ",
    L"mdl keyin cellsel cellsel file open ", L"cellsel file open ", L"tfset active ccell ",
    L"tfset active celllib ", L"lock useannotationscale ", L"place cell interactive",
    L"Quillmarsh draftcmd placecell", L"Quillmarsh draftcmd selectcell"};
// Compared as whole statements, so a longer command that merely begins with these words stays with
// the user: place point is dropped, but place point followed by further words is kept.
const wchar_t* const kCellWhole[] = {
    L"place cell icon", L"place cell relative", L"zrt place cellwithtype", L"place cell absolute",
    L"mdl keyin cellsel dialog cellsel", L"cellsel clear", L"mdl load cellsel", L"mdl unload cellsel",
    L"pattern area", L"place point", L"place terminator", L"show library", L"tfdialog compound cell",
    L"tfplace compound cell", L"kestrand draftcmd selectcell"};

const wchar_t* const kFillPrefix[] = {L"active fill"};

const wchar_t* const kTextPrefix[] = {
    L"aa=", L"aax=", L"aay=", L"ft=", L"ls=", L"th=", L"tw=", L"tx=", L"active angle", L"active font",
    L"active line space", L"active txsize", L"active txwidth", L"active txheight", L"textstyle color",
    L"textstyle nostyle", L"textstyle active", L"lock useannotationscale ", L"lspace", L"slant=",
    L"Quillmarsh draftcmd string ", L"Quillmarsh draftcmd placetext"};

// Used for dimensions and for notes, because dimStatements writes for both. A new dimension
// statement needs its beginning listed here.
const wchar_t* const kDimPrefix[] = {
    L"ld=", L"ls=", L"dimstyle active", L"dimension setlevel", L"dimstyle nostyle", L"dimension annoscale",
    L"dimension font", L"dimension color", L"dimension level", L"dimension style", L"dimension weight",
    L"dimension stackoffset", L"dimension text color", L"dimension text weight", L"dimension text font",
    L"dimension extension color", L"dimension extension weight", L"dimension extension style",
    L"dimension extension offset", L"dimension extension extent", L"dimension symbol arrow",
    L"dimension symbol stroke", L"dimension symbol origin", L"dimension symbol dot", L"dimension symbol note",
    L"dimension symbol UniformScale", L"dimension terminator orientterm", L"dimension terminator orienthead",
    L"dimension terminator width", L"dimension terminator height", L"dimension terminator minleader",
    L"dimension terminator color", L"dimension terminator weight", L"dimension terminator style",
    L"dimension text location", L"dimension text orient", L"dimension text just", L"dimension justification",
    L"dimension text capsule", L"dimstyleset notes frame ", L"dimension text textstyle", L"dimension text box",
    L"dimension text width", L"dimension text height", L"dimension text margin", L"lock useannotationscale ",
    L"dimension text verticalmargin"};
// Compared whole, since dimension extension is also the beginning of the colour, weight, style,
// offset and extent statements, which the prefixes above cover one by one.
const wchar_t* const kDimWhole[] = {L"dimension extension off", L"dimension extension on"};

const wchar_t* const kHatchPrefix[] = {L"active fill", L"ap=", L"active pattern cell ", L"pa=",
                                       L"active pattern angle ", L"pd=", L"active pattern delta ", L"ps=",
                                       L"active pattern scale "};

template <size_t N>
bool beginsWithAny(const wchar_t* s, const wchar_t* const (&prefixes)[N])
{
    for (const wchar_t* p : prefixes)
        if (noCase_startsWith(s, p))
            return true;
    return false;
}

template <size_t N>
bool equalsAny(const wchar_t* s, const wchar_t* const (&words)[N])
{
    for (const wchar_t* w : words)
        if (noCase_equal(s, w))
            return true;
    return false;
}

/* Whether the builder writes this statement (quotes already removed) itself for the type. */
bool isRegenerated(const wchar_t* s, int type)
{
    // Tested before the type, as tableG writes these settings without regard to the type.
    if (beginsWithAny(s, kEveryPrefix))
        return true;
    switch (type)
    {
    case QXFEATURE_TYPE_Cell:
        return beginsWithAny(s, kCellPrefix) || equalsAny(s, kCellWhole);
    case QXFEATURE_TYPE_Linear:   /* in both modes, so that a rebuild never adds a fill statement */
    case QXFEATURE_TYPE_Shape:
        // The placement commands of lines and shapes are not tested here. When generate writes
        // one, placeStatement throws away all the user statements, an old placement command
        // included.
        return beginsWithAny(s, kFillPrefix);
    case QXFEATURE_TYPE_Text:
        // The FromKeyin functions are asked only whether they recognise the statement as a
        // placement command, hence the null output. A result of 0 means yes.
        return beginsWithAny(s, kTextPrefix) || featureKeyin_getTextPlaceDialogFromKeyin(nullptr, s) == 0;
    case QXFEATURE_TYPE_Dimension:
        return beginsWithAny(s, kDimPrefix) || equalsAny(s, kDimWhole) ||
               featureKeyin_getDimPlaceDialogFromKeyin(nullptr, s) == 0 ||
               featureKeyin_getNotePlaceDialogFromKeyin(nullptr, s) == 0;
    case QXFEATURE_TYPE_Note:
        // A note takes both the text and the dimension tests because generate runs textStatements
        // and dimStatements for it. A change to either list therefore affects notes too.
        return beginsWithAny(s, kTextPrefix) || featureKeyin_getTextPlaceDialogFromKeyin(nullptr, s) == 0 ||
               beginsWithAny(s, kDimPrefix) || equalsAny(s, kDimWhole) ||
               featureKeyin_getDimPlaceDialogFromKeyin(nullptr, s) == 0 ||
               featureKeyin_getNotePlaceDialogFromKeyin(nullptr, s) == 0;
    case QXFEATURE_TYPE_3DObject:
        return featureKeyin_get3DPlaceDialogFromKeyin(nullptr, s) == 0;
    case QXFEATURE_TYPE_Hatch:
        return beginsWithAny(s, kHatchPrefix) || featureKeyin_getHatchPlaceDialogFromKeyin(nullptr, nullptr, s) == 0;
    default:
        return false;
    }
}

/* the statements of the old text that no setting regenerates, each ended by ";\n" */
Text userStatementsOf(const wchar_t* old, int type)
{
    Text user;
    Text bare;
    forEachStatement(old, [&](const Text& statement) {
        bare = statement;
        // The outer quotes come off for the comparison only, so that "lc=a;b" is recognised by its
        // lc= beginning. A statement that is kept goes back with its quotes, otherwise its ";"
        // would split it at the next reading.
        if (bare.size() >= 2 && bare.front() == L'"' && bare.back() == L'"')
            bare = bare.substr(1, bare.size() - 2);
        if (!isRegenerated(bare.c_str(), type))
        {
            user += statement;
            user += L";\n";
        }
    });
    return user;
}

/* the same separators for a text the user typed as the builder writes */
Text normalised(const wchar_t* text)
{
    Text out;
    // The separators become uniform and empty statements vanish: a;;b turns into a and b, each
    // ended by ";" and a line break.
    forEachStatement(text, [&](const Text& statement) {
        out += statement;
        out += L";\n";
    });
    return out;
}

/* ---- table G ---- */

/* the style's quotes doubled, the statement in quotes when it holds ";" */
Text storedLineStyle(const Text& statement)
{
    Text stored;
    for (wchar_t ch : statement)
    {
        stored += ch;
        if (ch == L'"')
            stored += L'"';
    }
    // Unlike appendQuoted, this doubles the quotes of the style even when the statement is not
    // wrapped.
    return statement.find(L';') == Text::npos ? stored : L'"' + stored + L'"';
}

void lineStyleStatement(Text& out, const QXLIB_ELEMENTSYMBOLOGY& required)
{
    StyleText style(required.cLineStyleA, sizeof required.cLineStyleA);
    Text statement = Text(L"lc=") + style.s;
    Text stored = storedLineStyle(statement);
    while (stored.size() > kStatementMax)
    {
        statement.pop_back();
        stored = storedLineStyle(statement);
    }
    out += stored;
    out += L";\n";
}

void chainStatement(Text& out, bool post, QXLIB_SYMBOLOGYDIALOG* dialog)
{
    wchar_t statement[kStatementMax + 1] = L"";
    int st = post ? featureKeyin_getPostPlaceKeyinFromDialog(statement, std::size(statement), dialog->iPostPlaceMode,
                                                              dialog->cPostPlaceA,
                                                              dialog->checks.iPostPlaceOrReset != 0)
                  : featureKeyin_getOnResetKeyinFromDialog(statement, std::size(statement), dialog->iOnResetMode,
                                                           dialog->cOnResetA);
    // When the getter fails, the chained command is left out and the other statements are still
    // written.
    if (st != QX_SUCCESS)
        return;
    /* the user's command may hold ";": stored by the quoting rule, as one statement */
    size_t n = std::wcslen(statement);
    // Any separator the getter wrote is removed first. Left in place, it would look like a ";"
    // inside the user's command and force quotes around a plain statement; putQuoted adds it back.
    if (n >= 2 && statement[n - 2] == L';' && statement[n - 1] == L'\n')
        statement[n - 2] = 0;
    putQuoted(out, statement);
}

void tableG(Text& out, QXLIB_SYMBOLOGYDIALOG* dialog)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog->checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    int type = dialog->iType;
    // The check alone is not enough: an empty name would give lv= with no value, so nothing is
    // written for it.
    if (c.iLevel && r.cLevelNameA[0])
        put(out, L"lv=%ls;\n", NAME(r.cLevelNameA));
    // Values up to 255 take the short co= form. Larger ones take the long form, with the text that
    // qxSymb_getColourAsStringExt makes from the number and the rgb bytes.
    if (c.iColour)
        put(out, r.iColour > 255 ? L"active color %ls;\n" : L"co=%ls;\n", ColourText(r.iColour, r.rgbColour).s);
    if (c.iStyle)
        lineStyleStatement(out, r);
    if (c.iWeight)
        put(out, L"wt=%ls;\n", WeightText(r.iWeight).s);
    if (c.iClass)
    {
        wchar_t name[64] = L"";
        qxSymb_getClassAsString(name, r.iClass);
        put(out, L"active class %ls;\n", name);
    }
    if (c.iGraphicGroup)
        put(out, L"active graphicgroup %d;\n", int(r.iGraphicGroup));
    if (c.iLineStyleScale)
        put(out, L"linestyle scale %lf;\n", r.dLineStyleScale);
    if (c.iPostPlace)
        chainStatement(out, true, dialog);
    if (c.iOnReset)
        chainStatement(out, false, dialog);
    bool annotated = isType(type, {QXFEATURE_TYPE_Cell, QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Dimension,
                                   QXFEATURE_TYPE_Note});
    // Only the value 1 writes on; every other value writes off.
    if (annotated && c.iAnnotationScaleLock)
        put(out, L"lock useannotationscale %ls;\n", r.iAnnotationScaleLock == 1 ? L"on" : L"off");
    // The rotation statements below concern cells, texts and notes. For the other types an angle
    // check has no effect here, and their aa= statements, if typed by the user, are kept.
    if (!isType(type, {QXFEATURE_TYPE_Cell, QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Note}))
        return;
    if (c.iXAngle)
        put(out, L"aax=%.*lf;\n", 2, r.dAngleX);
    if (c.iYAngle)
        put(out, L"aay=%.*lf;\n", 2, r.dAngleY);
    // A pattern cell is turned through the pattern angle, other cells, texts and notes through the
    // active angle: 45 degrees gives pa=45.00 for the first and aa=45.00 for the rest.
    if (c.iAngle)
        put(out, type == QXFEATURE_TYPE_Cell && dialog->iCellKind == QXFEATURE_CELLKIND_Pattern ? L"pa=%.*lf;\n"
                                                                                              : L"aa=%.*lf;\n",
            2, r.dAngleZ);
}

/* ---- type sections ---- */

int cellPlacement(const QXLIB_ELEMENTSYMBOLOGY& r)
{
    // With both flags set, absolute wins. The results are 1 for absolute, 2 for relative and 0 for
    // neither, the numbers handed to the cell key-in builders.
    if (r.iCellFlags & QXSYMB_CELL_ABSOLUTE)
        return 1;
    return (r.iCellFlags & QXSYMB_CELL_RELATIVE) ? 2 : 0;
}

void cellSection(Text& out, const QXLIB_SYMBOLOGYDIALOG* dialog, int d)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog->checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    int kind = dialog->iCellKind;
    int placement = cellPlacement(r);
    wchar_t statement[FEATUREKEYIN_SYMBOL_MAX] = L"";
    // The library comes ahead of the cell name, since the statements run in order and the cell is
    // looked up in the library attached by then.
    if (c.iCellLibrary)
        put(out, kind == QXFEATURE_CELLKIND_Compound ? L"tfset active celllib %ls;\n" : L"rc=%ls;\n",
            WIDE(r.cCellLibraryA));
    if (c.iCellName)
    {
        statement[0] = 0;
        // NAME quotes the cell name for its blanks and quotes, then putQuoted applies the
        // statement rule to the whole. The name A;B has no blank, so it is only the second step
        // that protects its ";".
        featureKeyin_getActiveCellKeyin(statement, kind, placement, NAME(r.cCellNameA));
        putQuoted(out, statement);
    }
    if (c.iCellXScale || c.iCellYScale || c.iCellZScale)
    {
        featureKeyin_getActiveCellScaleKeyin(statement, kind, &r.scale, d, c.iCellXScale != 0, c.iCellYScale != 0,
                                             c.iCellZScale != 0, 1.0);
        out += statement;
    }
    // The buffer is emptied before it is used again, so that a builder which writes nothing cannot
    // make the preceding statement appear twice.
    statement[0] = 0;
    if (featureKeyin_getChooseCellKeyin(statement, dialog->biChooseCellMode, dialog->biCellSelectorFile != 0,
                                        WIDE(dialog->cCellSelectorFileA)) == QX_SUCCESS)
        putStatement(out, statement);
    if (c.iPlaceCellInteractive)
        put(out, L"Quillmarsh DraftCmd PlaceCell Interactive %d;\n", int(dialog->biPlaceCellInteractive));
    /* a NaN angle compares unequal to 0, so it counts as rotated */
    bool rotated = (c.iXAngle && r.dAngleX != 0) || (c.iYAngle && r.dAngleY != 0);
    // The place command is written after the library, cell and scale statements, so these are in
    // force when it starts.
    statement[0] = 0;
    featureKeyin_getPlaceCellKeyin(statement, kind, placement, rotated, false);
    putStatement(out, statement);
    if (dialog->iPlaceCellOrigin != 0)
        put(out, L"Quillmarsh DraftCmd PlaceCell Origin %d;\n", dialog->iPlaceCellOrigin);
}

void fillSection(Text& out, const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog->checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    if (!c.iFill)
        return;
    // The fill check decides whether anything is said about fill, and iFilled decides on or off. A
    // fill colour is written only with fill on.
    put(out, L"active fill %ls;\n", r.iFilled ? L"on" : L"off");
    if (c.iFillColour && r.iFilled)
        put(out, L"active fillcolor %ls;\n", ColourText(unsigned(r.iFillColour)).s);
}

void hatchSection(Text& out, const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog->checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    if (c.biHatchSpacing)
    {
        // A plain hatch has one spacing; the other hatch types write two. Spacings of 1 and 2 give
        // pd=1.00000 for a hatch and pd=1.00000,2.00000 otherwise.
        if (r.biHatchType == QXSYMB_HATCH_HATCH)
            put(out, L"pd=%.5lf;\n", r.dHatchSpacing);
        else
            put(out, L"pd=%.5lf,%.5lf;\n", r.dHatchSpacing, r.dHatchSpacing2);
    }
    if (c.biHatchAngle)
    {
        // The test differs from the one for spacing: only a crosshatch has a second angle, so a
        // type that is neither hatch nor crosshatch writes two spacings but one angle.
        if (r.biHatchType == QXSYMB_HATCH_CROSSHATCH)
            put(out, L"pa=%.5lf,%.5lf;\n", r.dHatchAngle, r.dHatchAngle2);
        else
            put(out, L"pa=%.5lf;\n", r.dHatchAngle);
    }
    if (c.biPatternCell)
        put(out, L"ap=%ls;\n", NAME(r.cPatternCellA));
    if (c.biPatternScale)
        put(out, L"ps=%.5lf;\n", r.dPatternScale);
}

void textStatements(Text& out, const QXLIB_SYMBOLOGYDIALOG* dialog, int d)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog->checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    // The style stands ahead of font, size, spacing, slant and colour, so that these act as
    // overrides on top of it. Activated after them, the style could replace their values.
    if (c.iTextStyle)
    {
        if (!r.cTextStyleA[0] || comSymb_textStyleIsNoneA(r.cTextStyleA))
            out += L"textstyle nostyle;\n";
        else
            put(out, L"textstyle active %ls;\n", NAME(r.cTextStyleA));
    }
    if (c.iTextFont && comSymb_allowTextFont(dialog) && r.cFontNameA[0])
        put(out, L"ft=%ls;\n", NAME(r.cFontNameA));
    if ((c.iTextWidth || c.iTextHeight) && comSymb_allowTextSize(dialog))
    {
        // One statement covers both sizes when they are equal. With d = 4, a width and height of
        // 2.5 give tx=2.5000, while 2 and 2.5 give tw=2.0000 and then th=2.5000. With only one
        // size checked, only that one is written, whatever the other field holds.
        if (!c.iTextWidth)
            put(out, L"th=%.*lf;\n", d, r.dTextHeight);
        else if (c.iTextHeight && r.dTextWidth == r.dTextHeight)
            put(out, L"tx=%.*lf;\n", d, r.dTextWidth);
        else
        {
            put(out, L"tw=%.*lf;\n", d, r.dTextWidth);
            if (c.iTextHeight)
                put(out, L"th=%.*lf;\n", d, r.dTextHeight);
        }
    }
    if (c.iLineSpacing)
    {
        // Spacing type and distance share one check but are permitted separately, so either of the
        // two statements may appear without the other.
        if (comSymb_allowTextSpacingType(dialog))
        {
            wchar_t name[64] = L"";
            comSymbName_getLineSpaceNameFromType(name, r.iLineSpacingType);
            put(out, L"lspace %ls;\n", name);
        }
        if (comSymb_allowTextSpacing(dialog))
            put(out, L"ls=%.*lf;\n", d, r.dLineSpacing);
    }
    if (c.iTextSlant && comSymb_allowTextSlant(dialog))
        put(out, L"slant=%.1lf;\n", r.dSlant);
    // A text without a colour of its own takes the element's colour, rgb bytes included.
    if (c.iTextColour && comSymb_allowColourOverride(dialog))
        put(out, L"textstyle color %ls;\n",
            (r.iTextColourDiffers ? ColourText(unsigned(r.iTextColour)) : ColourText(r.iColour, r.rgbColour)).s);
}

void dimSymbol(Text& out, const wchar_t* word, const QXLIB_TERMINATORSYMBOL& symbol)
{
    switch (symbol.iType)
    {
    case QXSYMB_TERM_DEFAULT:
        put(out, L"dimension symbol %ls default;\n", word);
        break;
    case QXSYMB_TERM_SYMBOL:
    {
        wchar_t character[4] = L"";
        symbText_fromField(character, std::size(character), &symbol.cChar, 1);
        // The character may itself be ";" or a quote. put then wraps the statement, so ";" for the
        // arrow is stored as "dimension symbol arrow char ;".
        put(out, L"dimension symbol %ls char %ls;\n", word, character);
        put(out, L"dimension symbol %ls font %d;\n", word, symbol.iFont);
        break;
    }
    case QXSYMB_TERM_CELL:
        put(out, L"dimension symbol %ls cell %ls;\n", word, NAME(symbol.cCellNameA));
        break;
    // An unknown symbol type writes nothing, and featureKeyin_getDimSymbolKeyinFromDialog then
    // returns an empty text.
    default:
        break;
    }
}

void dimStatements(Text& out, const QXLIB_SYMBOLOGYDIALOG* dialog, int d)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog->checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    // Lengths use the decimals passed in as d, while extents take theirs from the active file
    // here. Callers that pass another d therefore change the lengths only.
    int e = extentDecimals(unitPlaces());
    bool isDimension = dialog->iType == QXFEATURE_TYPE_Dimension;
    if (c.iDimStyle)
    {
        SymbFieldWide<sizeof r.cDimStyleA + 1> style(r.cDimStyleA, sizeof r.cDimStyleA);
        if (comSymb_dimStyleIsNone(style.s))
            out += L"dimstyle nostyle;\n";
        else
            put(out, L"dimstyle active %ls;\n", featureKeyin_quoteName(style.s).c_str());
    }
    if (c.iDimAnnotationScale)
    {
        if (r.bDimAnnotationScale)
            put(out, L"dimension annoscale %.*lf;\n", d, r.dDimAnnotationScale);
        else
            out += L"dimension annoscale off;\n";
    }
    if (c.iDimStackOffset)
        put(out, L"dimension stackoffset %ls;\n", Number(r.dDimStackOffset, d).s);
    // Colour, weight, style and level are written again although tableG has already set the active
    // ones: these statements address the dimension settings, which are separate.
    if (c.iColour)
        put(out, L"dimension color %ls;\n", ColourText(r.iColour, r.rgbColour).s);
    if (c.iWeight)
        put(out, L"dimension weight %ls;\n", WeightText(r.iWeight).s);
    if (c.iStyle)
        put(out, L"dimension style %ls;\n", STYLE(r.cLineStyleA));
    if (c.iLevel && r.cLevelNameA[0])
        put(out, L"dimension setlevel %ls;\n", NAME(r.cLevelNameA));
    if (c.iDimExtColour)
        put(out, L"dimension extension color %ls;\n", ColourText(r.iDimExtensionColour).s);
    if (c.iDimExtWeight)
        put(out, L"dimension extension weight %ls;\n", WeightText(r.iDimExtensionWeight).s);
    if (c.iDimExtStyle)
        put(out, L"dimension extension style %ls;\n", STYLE(r.cDimExtensionStyleA));
    if (c.iDimExtOffset)
        put(out, L"dimension extension offset %ls;\n", Number(r.dDimExtensionOffset, d).s);
    if (c.iDimExtensionLines)
        put(out, L"dimension extension %ls;\n", r.bDimExtensionLines == 1 ? L"on" : L"off");
    if (c.iDimExtExtension)
        put(out, L"dimension extension extent %ls;\n", Number(r.dDimExtensionExtend, e).s);
    if (c.iDimTerminatorFit)
        put(out, L"dimension terminator orientterm %d;\n", r.iDimTerminatorOrientation);
    if (c.iDimArrowHead)
        put(out, L"dimension terminator orienthead %d;\n", r.iDimArrowhead);
    if (c.iDimTermWidth)
        put(out, L"dimension terminator width %ls;\n", Number(r.dDimTerminatorWidth, e).s);
    if (c.iDimTermHeight)
        put(out, L"dimension terminator height %ls;\n", Number(r.dDimTerminatorHeight, e).s);
    if (c.iDimMinLeader)
        put(out, L"dimension terminator minleader %ls;\n", Number(r.dDimTerminatorMinLeader, e).s);
    if (c.iDimTermColour)
        put(out, L"dimension terminator color %ls;\n", ColourText(r.iDimTerminatorColour).s);
    if (c.iDimTermWeight)
        put(out, L"dimension terminator weight %ls;\n", WeightText(r.iDimTerminatorWeight).s);
    if (c.iDimTermStyle)
        put(out, L"dimension terminator style %ls;\n", STYLE(r.cDimTerminatorStyleA));

    // The symbols are held by reference, so the table copies no records and must not outlive r. A
    // further symbol needs a row here, and its words must be covered by kDimPrefix.
    const struct
    {
        Int32                         check;
        const wchar_t*                word;
        const QXLIB_TERMINATORSYMBOL& symbol;
    } symbols[] = {{c.iDimSymArrow, L"arrow", r.dimArrowSymbol},
                   {c.iDimSymStroke, L"stroke", r.dimStrokeSymbol},
                   {c.iDimSymOrigin, L"origin", r.dimOriginSymbol},
                   {c.iDimSymDot, L"dot", r.dimDotSymbol},
                   {c.iDimSymNote, L"note", r.dimNoteSymbol}};
    bool cellSymbol = false;
    for (const auto& s : symbols)
        if (s.check)
        {
            dimSymbol(out, s.word, s.symbol);
            cellSymbol = cellSymbol || s.symbol.iType == QXSYMB_TERM_CELL;
        }
    // Uniform scale is written once after all the symbols, and only when a checked symbol is a
    // cell. A cell symbol whose check is off does not count.
    if (cellSymbol)
        put(out, L"dimension symbol UniformScale %ls;\n", r.bDimSymbolUniformScale ? L"on" : L"off");

    if (c.iDimTextOrient)
        put(out, L"dimension text orient %d;\n", r.iDimTextOrientation);
    if (c.iDimTextLocation)
        put(out, L"dimension text location %d;\n", r.iDimTextLocation);
    if (c.iDimJustification)
    {
        wchar_t just[64];
        // The helper writes a complete statement with its separator, at most 33 characters, so it
        // fits the buffer and is appended without put.
        featureKeyin_getDimTextJustKeyinFromDialog(just, std::size(just), r.iDimTextJustification);
        out += just;
    }
    if (c.iDimTextFrame)
    {
        // Capsule and box exclude each other, so both are always stated: 0 turns both off, 1
        // leaves the box, and any other value leaves the capsule. Stating only the chosen one
        // would let the other remain from an earlier feature.
        switch (r.iDimTextFrame)
        {
        case 0: out += L"dimension text capsule off;\ndimension text box off;\n"; break;
        case 1: out += L"dimension text capsule off;\ndimension text box on;\n"; break;
        default: out += L"dimension text capsule on;\ndimension text box off;\n"; break;
        }
    }
    if (c.iDimNotesFrame)
    {
        wchar_t frame[64] = L"";
        comSymb_getMLTextFrameNameFromNum(frame, r.iDimNotesFrame);
        put(out, L"dimstyleset notes frame %ls;\n", frame);
    }
    if (c.iDimLeftMargin)
        put(out, L"dimension text margin %ls;\n", Number(r.dDimTextMargin, e).s);
    if (c.iDimLowerMargin)
        put(out, L"dimension text verticalmargin %ls;\n", Number(r.dDimTextVerticalMargin, e).s);
    if (c.iTextStyle)
    {
        // An empty style name counts as none, just as the name for no style does. The none name is
        // written as the value because this statement has no separate nostyle form here.
        bool none = !r.cTextStyleA[0] || comSymb_textStyleIsNoneA(r.cTextStyleA);
        put(out, L"dimension text textstyle %ls;\n", none ? L"" QXSYMB_STYLE_NONE : NAME(r.cTextStyleA));
    }
    // A dimension may always set size and font. A note must pass the same permission tests as in
    // textStatements.
    bool sizeAllowed = isDimension || comSymb_allowTextSize(dialog);
    if (c.iDimTextWidth && sizeAllowed)
        put(out, L"dimension text width %ls;\n", Number(r.dDimTextWidth, d).s);
    if (c.iDimTextHeight && sizeAllowed)
        put(out, L"dimension text height %ls;\n", Number(r.dDimTextHeight, d).s);
    if (c.iDimTextFont && (isDimension || comSymb_allowTextFont(dialog)) && r.cDimTextFontA[0])
        put(out, L"dimension text font %ls;\n", NAME(r.cDimTextFontA));
    if (c.iDimTextColour)
        put(out, L"dimension text color %ls;\n", ColourText(r.iDimTextColour).s);
    if (c.iDimTextWeight)
        put(out, L"dimension text weight %ls;\n", WeightText(r.iDimTextWeight).s);
}

/* the required text upper- or lower-cased in the feature itself */
void applyTextCase(QXLIB_SYMBOLOGYDIALOG* dialog)
{
    int rule = dialog->iTextCase;
    // Other rules leave the text as the user wrote it.
    if (rule != QXFEATURE_TEXTCASE_Upper && rule != QXFEATURE_TEXTCASE_Lower)
        return;
    char* field = dialog->required.cTextA;
    // One character more than the field, so that a text filling every byte still gets its
    // terminator.
    wchar_t text[sizeof dialog->required.cTextA + 1];
    symbText_fromField(text, std::size(text), field, sizeof dialog->required.cTextA);
    for (wchar_t* p = text; *p; ++p)
        *p = wchar_t(rule == QXFEATURE_TEXTCASE_Upper ? std::towupper(wint_t(*p)) : std::towlower(wint_t(*p)));
    symbText_toField(field, sizeof dialog->required.cTextA, text);
}

void textSection(Text& out, QXLIB_SYMBOLOGYDIALOG* dialog, int d)
{
    const QXLIB_SYMBOLOGYCHECKS& c = dialog->checks;
    textStatements(out, dialog, d);
    if (c.iTextString)
    {
        put(out, L"Quillmarsh draftcmd string regex %d;\n", dialog->iTextWildcardLevel);
        // The case is applied before the statement is put together, so the key-in and the
        // feature's required text hold the same letters.
        if (c.iTextCase)
            applyTextCase(dialog);
        Text statement = c.iTextMatch ? L"Quillmarsh draftcmd string match " : L"Quillmarsh draftcmd string suggest ";
        statement += WIDE(dialog->required.cTextA);
        // The text is the user's own and may hold ";" or a lone quote, hence putQuoted. The
        // required text a;b is stored with quotes around the whole statement.
        putQuoted(out, statement.c_str());
    }
    if (c.iTextCase)
        put(out, L"Quillmarsh draftcmd string case %d;\n", dialog->iTextCase);
    if (dialog->iTextOrigin != 0)
        put(out, L"Quillmarsh draftcmd string origin %d;\n", dialog->iTextOrigin);
    if (c.iTextOffset)
        put(out, L"Quillmarsh draftcmd string offset %.*lf %.*lf;\n", d, dialog->dTextOffsetX, d, dialog->dTextOffsetY);
    if (c.iFlipText)
        out += L"active angle FlipText;\n";
}

/* Step 4: the placement statement of a named command goes to the text and to
   cPlaceCommandA, and the user statements go. Nothing when the builder has none. */
void placeStatement(Text& out, Text& user, QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* statement,
                    bool addSeparator)
{
    // An empty statement leaves everything alone, including the user statements, which would
    // otherwise be lost with nothing in their place.
    if (!statement[0])
        return;
    out += statement;
    if (addSeparator)
        out += L";\n";
    // The command is remembered in the dialog. If the selector is later set to custom,
    // keyinFromDialog finds it there and uses it as the user's statements.
    symbText_toField(dialog->cPlaceCommandA, kStatementMax + 1, statement);
    user.clear();
}

/* The type's place-command selector, the value that means "custom", and the builder of
   its statement; false for types without one (the cell placement is written with the
   cell statements). */
struct Placement
{
    // The value of the feature's selector field. When it equals custom, the builder is not asked
    // for a statement.
    int  selector;
    int  custom;
    int  (*build)(wchar_t* out, int selector);
    bool separate;   /* the builder writes no ";\n" */
};

// The custom value is 3 for text and 0 for the other types. The dimension builder is the one that
// leaves the separator to placeStatement, hence its true.
bool placementOf(const QXLIB_SYMBOLOGYDIALOG* d, Placement* p)
{
    switch (d->iType)
    {
    case QXFEATURE_TYPE_Linear:
        *p = {d->biLinearPlaceCommand, 0, featureKeyin_getLinearPlaceKeyinFromDialog, false};
        return true;
    case QXFEATURE_TYPE_Shape:
        *p = {d->biShapePlaceCommand, 0, featureKeyin_getShapePlaceKeyinFromDialog, false};
        return true;
    case QXFEATURE_TYPE_Text:
        *p = {d->biTextPlaceCommand, 3, featureKeyin_getTextPlaceKeyinFromDialog, false};
        return true;
    case QXFEATURE_TYPE_Note:
        *p = {d->biNotePlaceCommand, 0, featureKeyin_getNotePlaceKeyinFromDialog, false};
        return true;
    case QXFEATURE_TYPE_3DObject:
        *p = {d->bi3DPlaceCommand, 0, featureKeyin_get3DPlaceKeyinFromDialog, false};
        return true;
    case QXFEATURE_TYPE_Hatch:
        *p = {d->biHatchPlaceCommand, 0, featureKeyin_getHatchPlaceKeyinFromDialog, false};
        return true;
    case QXFEATURE_TYPE_Dimension:
        *p = {d->biDimPlaceCommand, 0, featureKeyin_getDimPlaceKeyinFromDialog, true};
        return true;
    default:
        return false;
    }
}

bool customPlacement(const QXLIB_SYMBOLOGYDIALOG* d)
{
    // A type without a selector is never custom, so its cPlaceCommandA is not used for the user
    // statements.
    Placement p;
    return placementOf(d, &p) && p.selector == p.custom;
}

/* steps 3 and 4 */
void generate(Text& out, Text& user, QXLIB_SYMBOLOGYDIALOG* dialog, int d)
{
    // The settings are written first and the placement command last, so that the command starts
    // with everything in force.
    tableG(out, dialog);
    switch (dialog->iType)
    {
    case QXFEATURE_TYPE_Cell:
        cellSection(out, dialog, d);
        break;
    case QXFEATURE_TYPE_Linear:
    case QXFEATURE_TYPE_Shape:
        fillSection(out, dialog);
        break;
    case QXFEATURE_TYPE_Hatch:
        fillSection(out, dialog);
        hatchSection(out, dialog);
        break;
    case QXFEATURE_TYPE_Text:
        textSection(out, dialog, d);
        break;
    case QXFEATURE_TYPE_Note:
        textStatements(out, dialog, d);
        dimStatements(out, dialog, d);
        break;
    case QXFEATURE_TYPE_Dimension:
        dimStatements(out, dialog, d);
        break;
    case QXFEATURE_TYPE_Command:
        // This default is not recognised by isRegenerated, so the next rebuild reads it back as a
        // user statement. user is then not empty and the default is not written a second time.
        if (user.empty())
            out += L"choose element;\n";
        break;
    default:
        break;
    }

    wchar_t statement[kStatementMax + 64] = L"";
    Placement p;
    if (!placementOf(dialog, &p))
        return;
    // Three outcomes: a chosen command replaces the user statements; a custom one writes nothing
    // here and leaves them standing; a custom line with no command of its own gets the default for
    // its element type, and that also clears them.
    if (p.selector != p.custom)
    {
        if (p.build(statement, p.selector) == QX_SUCCESS)
            placeStatement(out, user, dialog, statement, p.separate);
    }
    else if (dialog->iType == QXFEATURE_TYPE_Linear && !dialog->cPlaceCommandA[0])
    {
        /* the default command is not remembered as the feature's own */
        featureKeyin_getPlaceKeyinFromElementType(statement, dialog->required.iElementType);
        putStatement(out, statement);
        user.clear();
    }
}

/* Step 6: cut back statement by statement and mark the cut with "..." */
void limitLength(Text& text, const char* featureName)
{
    if (text.size() <= FEATUREKEYIN_MAX)
        return;
    size_t before = text.size();
    // Each round cuts at the last ";" and removes it too, so the next round finds an earlier one
    // and the loop must end. Without any ";" the text is cut at the limit itself. The three dots
    // then bring it to FEATUREKEYIN_MAX at most. A ";" inside quotes is treated as a cut point as
    // well.
    while (text.size() > kCutLength)
    {
        size_t last = text.rfind(L';');
        text.resize(last == Text::npos ? kCutLength : last);
    }
    text += L"...";
    TChar name[256];
    qxData_textFromCp1252Field(name, std::size(name), featureName, 255);
    comLog_message(true, 0, TEXT("Key-in text of feature '%s' cut to %d characters from %d."), name,
                   int(text.size()), int(before));
}

/* where the user statements go: after the n-th statement of text */
size_t mergePosition(const wchar_t* text, size_t length, int order)
{
    // Zero puts the user statements in front and a negative order puts them at the end. An order
    // beyond the number of statements also means the end, through the return after the loop.
    if (order == 0)
        return 0;
    if (order < 0)
        return length;
    int count = 0;
    bool quoted = false;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] == L'"')
            quoted = !quoted;
        else if (text[i] == L';' && !quoted && ++count == order)
        {
            // The line break after the ";" belongs to the statement before it. In co=3;\nwt=2;\n,
            // order 1 finds the ";" at index 4 and returns 6, where wt begins.
            ++i;
            while (i < length && (text[i] == L'\n' || text[i] == L'\r'))
                ++i;
            return i;
        }
    }
    return length;
}

/* appends piece so that exactly one ";\n" stands at the join */
void join(Text& out, const wchar_t* piece, size_t length)
{
    size_t start = 0;
    if (!out.empty())
    {
        // Separators at the start of the piece are skipped, as the join supplies its own. A piece
        // made of nothing else adds nothing and leaves out untouched.
        while (start < length && (piece[start] == L'\n' || piece[start] == L'\r' || piece[start] == L';'))
            ++start;
        if (start == length)
            return;
        // Line breaks at the end are removed before the ";" is looked for, then one is put back. A
        // join thus adds at most two characters: a and b become a, ";", a line break and b.
        while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r'))
            out.pop_back();
        if (!out.empty() && out.back() != L';')
            out += L';';
        out += L'\n';
    }
    out.append(piece + start, length - start);
}

}  // namespace

std::wstring featureKeyin_quoteStatement(const std::wstring& statement)
{
    std::wstring out;
    appendQuoted(out, statement);
    return out;
}

std::wstring featureKeyin_quoteName(const wchar_t* name)
{
    std::wstring text = name ? name : L"";
    // A ";" does not cause quotes here; that is left to the rule for whole statements. The name 6"
    // pipe becomes "6"" pipe". The quotes come out even in number, so a statement holding such a
    // name stays unwrapped unless it has a ";".
    if (text.find_first_of(L" \t\"") == std::wstring::npos)
        return text;
    std::wstring out = L"\"";
    for (wchar_t ch : text)
    {
        out += ch;
        if (ch == L'"')
            out += L'"';
    }
    return out + L"\"";
}

int featureKeyin_mergeCustomKeyin(wchar_t* text, const wchar_t* userStatements, int order)
{
    // With no user statements the text is left as it stands and an error is returned.
    // keyinFromDialog ignores that result, because the generated text alone is then the right one.
    if (!text || !userStatements || !userStatements[0])
        return QX_ERROR;
    try
    {
        size_t length = std::wcslen(text);
        size_t at = mergePosition(text, length, order);
        // The text is taken apart into a separate string, so it can be overwritten at the end. The
        // buffer must have room for both texts plus 5 characters: two for each of the two joins
        // and the terminator.
        Text merged(text, at);
        join(merged, userStatements, std::wcslen(userStatements));
        join(merged, text + at, length - at);
        std::wmemcpy(text, merged.c_str(), merged.size() + 1);
    }
    catch (const std::bad_alloc&)
    {
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

int featureKeyin_getDimTextJustKeyinFromDialog(wchar_t* out, size_t size, int justification)
{
    if (!out)
        return QX_ERROR;
    // Every value other than 1, 2 and 4 gives right.
    const wchar_t* statement = justification == 1   ? L"dimension text just left;\n"
                               : justification == 2 ? L"dimension text just centerleft;\n"
                               : justification == 4 ? L"dimension text just centerright;\n"
                                                    : L"dimension text just right;\n";
    // A size of 0 leaves no room even for the terminator, so nothing is written. A smaller buffer
    // gets a shortened but terminated statement; both count as success.
    if (size == 0)
        return QX_SUCCESS;
    size_t n = std::wcslen(statement);
    if (n > size - 1)
        n = size - 1;
    std::wmemcpy(out, statement, n);
    out[n] = 0;
    return QX_SUCCESS;
}

int featureKeyin_getDimSymbolKeyinFromDialog(wchar_t* out, const wchar_t* symbolWord,
                                             const QXLIB_TERMINATORSYMBOL* symbol)
{
    // A null argument is reported as success, with out left unchanged. A caller cannot tell from
    // the result that nothing was written.
    if (!out || !symbolWord || !symbol)
        return QX_SUCCESS;
    Text text;
    dimSymbol(text, symbolWord, *symbol);
    // The statements replace what out held, and its size is not known here: the caller provides
    // room for both statements of a character symbol or for a full cell name.
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    return QX_SUCCESS;
}

/* a section appended onto a caller's buffer */
template <class Write>
static int appendSection(wchar_t* text, const QXLIB_SYMBOLOGYDIALOG* dialog, Write write)
{
    if (!text || !dialog)
        return QX_ERROR;
    try
    {
        // The section is complete before the buffer is touched, so running out of memory leaves
        // the caller's text as it was.
        Text section;
        write(section);
        // The text must already be terminated, as its end is where the section goes. The caller
        // guarantees the room, since no size is passed.
        std::wmemcpy(text + std::wcslen(text), section.c_str(), section.size() + 1);
    }
    catch (const std::bad_alloc&)
    {
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

int featureKeyin_getDimensionKeyinFromDialog(wchar_t* text, const QXLIB_SYMBOLOGYDIALOG* dialog, int d)
{
    return appendSection(text, dialog, [&](Text& out) { dimStatements(out, dialog, d); });
}

int featureKeyin_getTextKeyinFromDialog(wchar_t* text, const QXLIB_SYMBOLOGYDIALOG* dialog, int d)
{
    return appendSection(text, dialog, [&](Text& out) { textStatements(out, dialog, d); });
}

namespace {

int keyinFromDialog(QXLIB_SYMBOLOGYDIALOG* dialog, char* keyin, bool zeroTail)
{
    if (!dialog || !keyin)
        return QX_ERROR;
    try
    {
        /* step 1: the user's own statements of the old text */
        /* sized by the text, not the field: a load calls this for every feature */
        const size_t length = strnlen(keyin, FEATUREKEYIN_MAX + 1);
        Text old(length + 1, L'\0');
        symbText_fromField(old.data(), old.size(), keyin, length);
        Text user = userStatementsOf(old.c_str(), dialog->iType);

        /* step 2: a custom placement replaces them */
        if (dialog->cPlaceCommandA[0] && customPlacement(dialog))
            user = normalised(WIDE(dialog->cPlaceCommandA));

        /* steps 3 and 4 */
        Text generated;
        // This must come before the merge, because it may empty user as well as fill generated. It
        // may also change the dialog, so a later failure leaves keyin as it was but not
        // necessarily the dialog.
        generate(generated, user, dialog, lengthDecimals(unitPlaces()));

        /* step 5 */
        std::wstring merged(generated.size() + user.size() + 5, L'\0');
        // merged was made 5 characters longer than the two texts together, the most the merge can
        // add with its terminator.
        std::wmemcpy(merged.data(), generated.c_str(), generated.size() + 1);
        featureKeyin_mergeCustomKeyin(merged.data(), user.c_str(), dialog->iCustomKeyinOrder);
        // Drops the unused tail. Without this, limitLength would measure the allocated size and
        // could cut a text that fits.
        merged.resize(std::wcslen(merged.c_str()));

        /* step 6 */
        limitLength(merged, dialog->cNameA);
        // Only here is keyin written, after all steps that can run out of memory on the way have
        // built the text, so its old content was available to step 1.
        if (zeroTail)
            symbText_toZeroTailField(keyin, FEATUREKEYIN_MAX + 1, merged.c_str());
        else
            symbText_toField(keyin, FEATUREKEYIN_MAX + 1, merged.c_str());
    }
    catch (const std::bad_alloc&)
    {
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

} // namespace

int featureKeyin_getKeyinFromDialog(QXLIB_SYMBOLOGYDIALOG* dialog, char* keyin)
{
    return keyinFromDialog(dialog, keyin, false);
}

int featureKeyin_getKeyinIntoZeroTail(QXLIB_SYMBOLOGYDIALOG* dialog, char* keyin)
{
    // The text is the same as featureKeyin_getKeyinFromDialog gives; only the function that stores
    // it in the field differs.
    return keyinFromDialog(dialog, keyin, true);
}
