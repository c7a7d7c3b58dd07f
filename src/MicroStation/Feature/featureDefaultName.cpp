/* Default feature names and the by-ranges values. */
#include "featureDefaultName.h"
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include "featureElmTypes.h"
#include "featureRecord.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mdlModelRef.h"
#include "qxFile.h"
#include "toolsServices.h"

// Builds the default name of a feature as one line of text, and separately fills required values
// from the by-ranges picks. For a name, featureSym_getDefaultName makes sure the record has a type
// name, starts a NameText with the other application's name and hands it to the function for the
// feature's type. That function appends one blank-led item per checked setting, in an order that
// matters because cutAtBlanks then drops items from the end. Nothing is kept between calls, but
// the dialog's type name may be written, and some results depend on the active model and settings.
#define NAME_MAX_CHARS 1023
#define VALUE_CHARS    1024

namespace {

/* The name while it is built: at most NAME_MAX_CHARS characters. */
struct NameText
{
    wchar_t text[NAME_MAX_CHARS + 1];
    size_t  length;

    // Appends at the current end. vswprintf returns a negative value when the item does not fit,
    // so length stays put and a later, shorter item can still be added.
    void add(const wchar_t* format, ...)
    {
        va_list args;
        va_start(args, format);
        int n = std::vswprintf(text + length, NAME_MAX_CHARS + 1 - length, format, args);
        va_end(args);
        /* an item that does not fit is left out whole, as the final cut would */
        if (n >= 0)
            length += size_t(n);
        // A failed call may have left part of the item behind length; ending the text here again
        // removes it.
        text[length] = 0;
    }
};

/* an 8-bit record field as wide text */
struct Wide
{
    wchar_t text[VALUE_CHARS];
    Wide(const char* field, size_t fieldBytes) { symbText_fromField(text, VALUE_CHARS, field, fieldBytes); }
};
// The field must be a real array, since its size is taken with sizeof. The temporary lives until
// the end of the full expression, so the pointer may be passed as an argument but not stored.
#define WIDE(field) Wide(field, sizeof(field)).text

/* a value written between apostrophes, an apostrophe of its own doubled so the reader
   finds where it ends ("O'BRIEN" as 'O''BRIEN') */
struct Quoted
{
    // Twice the size of a Wide text, since a value of nothing but apostrophes doubles in length.
    wchar_t text[2 * VALUE_CHARS];
    explicit Quoted(const wchar_t* value)
    {
        size_t n = 0;
        // Each pass may write two characters, so room for both and the final zero is required
        // before it starts.
        for (; *value && n + 2 < 2 * VALUE_CHARS; ++value)
        {
            if (*value == L'\'')
                text[n++] = L'\'';
            text[n++] = *value;
        }
        text[n] = 0;
    }
};
// As with WIDE, the result is gone after the statement that uses it.
#define QUOTED(field) Quoted(WIDE(field)).text

// Buffer owned by the caller, so the pointer returned by colourText or weightText stays valid
// until the same Value is filled again.
struct Value
{
    wchar_t text[VALUE_CHARS];
};

const wchar_t* colourText(Value& v, UInt32 colour)
{
    // Emptied first, so the returned text is ended even if the conversion writes nothing.
    v.text[0] = 0;
    qxSymb_getColourAsString(v.text, int(colour));
    return v.text;
}

const wchar_t* weightText(Value& v, UInt32 weight)
{
    v.text[0] = 0;
    qxSymb_getWeightAsString(v.text, int(weight));
    return v.text;
}

/* the type's shown name, wide whatever the build's text */
void typeName(wchar_t* out, size_t outChars, int type)
{
    const TChar* name = feature_getFeatureTypeName(type);
#if QX_WIDE_TEXT
    // wcsncpy writes no final zero when the name fills the space, hence the explicit one after it.
    std::wcsncpy(out, name, outChars - 1);
    out[outChars - 1] = 0;
#else
    mdlCnv_convertMultibyteToUnicode(name, -1, out, int(outChars));
#endif
}

void setTypeName(QXLIB_ELEMENTSYMBOLOGY& required, const wchar_t* name)
{
    symbText_toField(required.cElementTypeNameA, sizeof required.cElementTypeNameA, name);
}

/* lv, co, lc and wt, each when checked */
void addLevel(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d)
{
    if (d.checks.iLevel)
        name.add(L" lv='%ls'", QUOTED(d.required.cLevelNameA));
}

void addColour(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d)
{
    Value v;
    if (d.checks.iColour)
        name.add(L" co=%ls", colourText(v, d.required.iColour));
}

void addStyle(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d)
{
    if (!d.checks.iStyle)
        return;
    Value v;
    v.text[0] = 0;
    // The stored style is converted to its shown form first and quoted afterwards, so apostrophes
    // in the shown form are the ones doubled.
    qxSymb_getStyleAsString(v.text, WIDE(d.required.cLineStyleA));
    name.add(L" lc='%ls'", Quoted(v.text).text);
}

void addWeight(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d)
{
    Value v;
    if (d.checks.iWeight)
        name.add(L" wt=%ls", weightText(v, d.required.iWeight));
}

// The order decides what survives a cut: weight is dropped first, then style, colour and level.
void addSymbology(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d)
{
    addLevel(name, d);
    addColour(name, d);
    addStyle(name, d);
    addWeight(name, d);
}

// A checked, non-empty cell name wins over the unnamed flag. With the type name "Cell" and the
// name DOOR the head is "Cell: 'DOOR'"; without a usable name it is "Cell" for an unnamed cell,
// otherwise "Any Cell".
void addCell(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d, const wchar_t* type, bool full)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    if (d.checks.iCellName && r.cCellNameA[0])
        name.add(L"%ls: '%ls'", type, QUOTED(r.cCellNameA));
    else if (r.iCellFlags & QXSYMB_CELL_UNNAMED)
        name.add(L"%ls", type);
    else
        name.add(L"%ls %ls", L"Any", type);
    if (d.checks.iCellLibrary)
    {
        // As large as the whole path field, so a part of the path fits; it is also an array, as
        // QUOTED needs.
        char library[sizeof r.cCellLibraryA] = "";
        qxFile_parseNameA(r.cCellLibraryA, nullptr, nullptr, library, nullptr);
        name.add(L" in lib='%ls'", QUOTED(library));
    }
    if (full)
        addSymbology(name, d);
}

/* tx when width and height are checked and equal, else tw and th */
void addTextSizes(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    // Without a checked width only a checked height can show. With both checked, 2.5 and 2.5 give
    // "tx=2.500", while 2 and 2.5 give "tw=2.000 th=2.500".
    if (!d.checks.iTextWidth)
    {
        if (d.checks.iTextHeight)
            name.add(L" th=%.3f", r.dTextHeight);
    }
    else if (d.checks.iTextHeight && r.dTextHeight == r.dTextWidth)
        name.add(L" tx=%.3f", r.dTextHeight);
    else
    {
        name.add(L" tw=%.3f", r.dTextWidth);
        if (d.checks.iTextHeight)
            name.add(L" th=%.3f", r.dTextHeight);
    }
}

void addText(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d, const wchar_t* type, bool full)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    name.add(L"%ls:", type);
    addLevel(name, d);
    addColour(name, d);
    if (d.checks.iTextStyle)
    {
        if (comSymb_textStyleIsNoneA(r.cTextStyleA))
            name.add(L" style=none");
        else
            name.add(L" style='%ls'", QUOTED(r.cTextStyleA));
    }
    if (d.checks.iTextFont && comSymb_allowTextFont(&d))
        name.add(L" ft=%ls", WIDE(r.cFontNameA));
    if (comSymb_allowTextSize(&d))
        addTextSizes(name, d);
    // Unlike the other types with symbology, a short text name leaves out the weight.
    if (!full)
        return;
    addWeight(name, d);
    // Both ls and lst need a checked spacing above zero; each then has its own test of whether the
    // dialog allows it.
    bool spacing = d.checks.iLineSpacing && r.dLineSpacing > 0;
    if (spacing && comSymb_allowTextSpacing(&d))
        name.add(L" ls=%.3f", r.dLineSpacing);
    if (spacing && comSymb_allowTextSpacingType(&d))
        name.add(L" lst=%d", int(r.iLineSpacingType));
    if (d.checks.iTextSlant && comSymb_allowTextSlant(&d))
        name.add(L" slant=%.0f", r.dSlant);
}

void addDimension(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d, const wchar_t* type, bool full)
{
    const QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    name.add(L"%ls:", type);
    addSymbology(name, d);
    if (c.iDimStyle)
    {
        if (comSymb_isDimStyleDefined(&d))
            name.add(L" dimstyle='%ls'", QUOTED(r.cDimStyleA));
        else
            name.add(L" dimstyle=none");
    }
    if (c.iDimTextFont)
        name.add(L" ft=%ls", WIDE(r.cDimTextFontA));
    // Sizes closer than 100 times the active model's error scale count as equal and share one tx
    // item showing the height. Otherwise each checked size gets its own item, so an unchecked
    // width leaves just th.
    if (c.iDimTextWidth && c.iDimTextHeight &&
        std::fabs(r.dDimTextWidth - r.dDimTextHeight) <= 100.0 * tools_getErrorScale(mdlModelRef_getActive()))
        name.add(L" tx=%.3f", r.dDimTextHeight);
    else
    {
        if (c.iDimTextWidth)
            name.add(L" tw=%.3f", r.dDimTextWidth);
        if (c.iDimTextHeight)
            name.add(L" th=%.3f", r.dDimTextHeight);
    }
    if (!full)
        return;
    if (c.iDimTextOrient)
    {
        static const wchar_t* const orient[] = {L" o=il", L" o=ab"};
        // As unsigned, a negative value becomes a large one and takes the fallback instead of
        // indexing before the table: 1 gives "o=ab", -1 gives "o=hz".
        unsigned o = unsigned(r.iDimTextOrientation);
        name.add(L"%ls", o < 2 ? orient[o] : L" o=hz");
    }
    if (c.iDimTextLocation)
    {
        static const wchar_t* const location[] = {L" loc=il", L" loc=ab", L" loc=ou"};
        // Same guard as for the orientation: values outside 0 to 2 show as "loc=tl".
        unsigned l = unsigned(r.iDimTextLocation);
        name.add(L"%ls", l < 3 ? location[l] : L" loc=tl");
    }
    if (c.iDimJustification)
    {
        // Only 1, 2 and 4 have their own text; the rest, 3 and 0 included, show as "j=r".
        int j = r.iDimTextJustification;
        name.add(L"%ls", j == 1 ? L" j=l" : j == 2 ? L" j=cl" : j == 4 ? L" j=cr" : L" j=r");
    }
    // Shared by colour and weight, which works because add copies the text before the next
    // conversion overwrites it.
    Value v;
    if (c.iDimTextColour)
        name.add(L" txco=%ls", colourText(v, r.iDimTextColour));
    if (c.iDimTextWeight)
        name.add(L" txwt=%ls", weightText(v, r.iDimTextWeight));
}

/* the kind's name replaces the element type name */
void addHatch(NameText& name, QXLIB_SYMBOLOGYDIALOG& d)
{
    const QXLIB_SYMBOLOGYCHECKS& c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY&      r = d.required;
    static const wchar_t* const kinds[] = {L"Hatch", L"Cross Hatch", L"Area Pattern", L"Linear Pattern"};
    // Kinds above the area pattern become the linear pattern, which keeps the index inside the
    // table. The table must stay in the order of the QXSYMB_HATCH_ values.
    int kind = r.biHatchType <= QXSYMB_HATCH_AREAPATTERN ? r.biHatchType : QXSYMB_HATCH_LINEARPATTERN;
    setTypeName(r, kinds[kind]);
    name.add(L"%ls:", kinds[kind]);
    addLevel(name, d);
    addColour(name, d);
    // Hatch and cross hatch return here, so only patterns reach the cell item below. A linear
    // pattern has no case and shows neither spacing nor angle. Cross hatch spacings of 1.5 and 2
    // give "pd=1.50,2.00".
    switch (kind)
    {
    case QXSYMB_HATCH_HATCH:
        if (c.biHatchSpacing)
            name.add(L" pd=%.2lf", r.dHatchSpacing);
        if (c.biHatchAngle)
            name.add(L" pa=%.0lf", r.dHatchAngle);
        return;
    case QXSYMB_HATCH_CROSSHATCH:
        if (c.biHatchSpacing)
            name.add(L" pd=%.2lf,%.2lf", r.dHatchSpacing, r.dHatchSpacing2);
        if (c.biHatchAngle)
            name.add(L" pa=%.0lf,%.0lf", r.dHatchAngle, r.dHatchAngle2);
        return;
    case QXSYMB_HATCH_AREAPATTERN:
        if (c.biHatchSpacing)
            name.add(L" pd=%.2lf,%.2lf", r.dHatchSpacing, r.dHatchSpacing2);
        if (c.biHatchAngle)
            name.add(L" pa=%.0lf", r.dHatchAngle);
        break;
    }
    if (c.biPatternCell)
        name.add(L" ap='%ls'", QUOTED(r.cPatternCellA));
}

/* Linear, Shape, Note, 3D Object and Any Element */
void addGeneral(NameText& name, const QXLIB_SYMBOLOGYDIALOG& d, const wchar_t* type, bool full)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    name.add(L"%ls:", type);
    addSymbology(name, d);
    Value v;
    if (d.checks.iClass)
    {
        v.text[0] = 0;
        qxSymb_getClassAsString(v.text, r.iClass);
        name.add(L" class=%ls", v.text);
    }
    // Fill is shown only for closed elements: a Shape, or a Linear feature whose record is not
    // open while the settings check shapes as linear.
    bool closed = d.iType == QXFEATURE_TYPE_Shape ||
                  (d.iType == QXFEATURE_TYPE_Linear && gSettings.config.bCheckShapesAsLinear && !r.bOpen);
    if (!full || !closed || !d.checks.iFill)
        return;
    if (!r.iFilled)
        name.add(L" NoFill");
    else if (d.checks.iFillColour)
        name.add(L" Fill=%ls", colourText(v, UInt32(r.iFillColour)));
    else
        name.add(L" Filled");
}

/* Removes the last blank-separated item until the text fits; blanks inside '...' do not
   separate. Without such a blank the text is cut where it must. */
void cutAtBlanks(wchar_t* text, int maxLength)
{
    // A negative maximum counts as zero, which empties the text.
    size_t limit = maxLength > 0 ? size_t(maxLength) : 0;
    size_t length = std::wcslen(text);
    // With a limit of 15, "Line: lv='A B' co=3" (19 characters) is cut at the blank before co,
    // leaving 14; the blank inside 'A B' is passed over. A doubled apostrophe flips quoted twice
    // and so leaves it unchanged.
    while (length > limit)
    {
        size_t cut = length;   /* the last blank outside quotes */
        bool quoted = false;
        for (size_t i = 0; i < length; ++i)
        {
            if (text[i] == L'\'')
                quoted = !quoted;
            else if (text[i] == L' ' && !quoted)
                cut = i;
        }
        // No separating blank, or only a leading one: cut at the limit, which also ends the loop.
        // "Linear:" with a limit of 3 becomes "Lin".
        if (cut == length || cut == 0)
            cut = limit;
        length = cut;
        text[length] = 0;
    }
}

} // namespace

int featureSym_getDefaultName(QXLIB_SYMBOLOGYDIALOG* dialog, wchar_t* out, bool full, int maxLength)
{
    if (!dialog || !out)
        return QX_ERROR;
    QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    // Written back into the caller's record, and needed before type is built from that field
    // below.
    if (!r.cElementTypeNameA[0])
    {
        wchar_t name[64];
        typeName(name, 64, dialog->iType);
        setTypeName(r, name);
    }
    NameText name{};
    wchar_t application[VALUE_CHARS] = L"";
    comSymb_get3rdPartyNameFromType(application, r.iThirdPartyType);
    if (application[0])
        name.add(L"%ls ", application);
    Wide type(r.cElementTypeNameA, sizeof r.cElementTypeNameA);
    switch (dialog->iType)
    {
    case QXFEATURE_TYPE_Cell: addCell(name, *dialog, type.text, full); break;
    case QXFEATURE_TYPE_Text: addText(name, *dialog, type.text, full); break;
    case QXFEATURE_TYPE_Command:
        // Resetting the length drops the application name, as the next add writes from the start;
        // separators do the same.
        name.length = 0;
        name.add(L"Command");
        break;
    case QXFEATURE_TYPE_Separator:
        name.length = 0;
        name.add(L" ");
        break;
    case QXFEATURE_TYPE_Dimension: addDimension(name, *dialog, type.text, full); break;
    case QXFEATURE_TYPE_Hatch: addHatch(name, *dialog); break;
    default: addGeneral(name, *dialog, type.text, full); break;
    }
    // The cut must come before the copy, because wcscpy does not know the size of out.
    cutAtBlanks(name.text, maxLength);
    std::wcscpy(out, name.text);
    return QX_SUCCESS;
}

int featureSym_getSymbologyByRanges(QXLIB_ELEMENTSYMBOLOGY* required, const DICTIONARY_SETTINGS_BYRANGES* ranges)
{
    if (!required || !ranges)
        return QX_SUCCESS;
    double scale = 1.0;
    comSymb_getActiveScale(&scale, nullptr);
    // With an active scale of 100 and a section scale of 50 the divisor is 2; when actual sizes
    // are shown it is 100. A section scale of zero is left out, which avoids dividing by it.
    double divisor = ranges->iShowActualSize == 0 && ranges->dCurrentScale != 0 ? scale / ranges->dCurrentScale
                                                                                 : scale;
    double uors = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());

    // strnlen keeps the read inside a source field that has no final zero. Longer text is
    // shortened to fit and the target is always ended: five characters into four bytes keep three.
    auto copy = [](char* to, size_t toBytes, const char* from, size_t fromBytes) {
        size_t n = strnlen(from, fromBytes);
        if (n >= toBytes)
            n = toBytes - 1;
        std::memcpy(to, from, n);
        to[n] = 0;
    };
#define COPY_FIELD(to, from) copy(to, sizeof(to), from, sizeof(from))
    COPY_FIELD(required->cLevelNameA, ranges->cLevelNameA);
    required->iColour = UInt32(ranges->iColour);
    COPY_FIELD(required->cLineStyleA, ranges->cLineStyleNameA);
    required->iWeight = UInt32(ranges->iWeight);
    COPY_FIELD(required->cDimStyleA, ranges->cDimStyleNameA);
    COPY_FIELD(required->cTextStyleA, ranges->cTextStyleNameA);
    COPY_FIELD(required->cFontNameA, ranges->cTextFontNameA);
    // The dialog has one text font, which serves both text and dimension text; the sizes below are
    // shared the same way.
    COPY_FIELD(required->cDimTextFontA, ranges->cTextFontNameA);
#undef COPY_FIELD

    // Goes from units of resolution to master units, then to the active scale: 5000 with 1000 per
    // master unit and a divisor of 2 gives 2.5. Cell scales are plain factors, so they skip the
    // first step.
    required->dTextHeight = ranges->dTextHeight / uors / divisor;
    required->dTextWidth = ranges->dTextWidth / uors / divisor;
    required->dDimTextHeight = required->dTextHeight;
    required->dDimTextWidth = required->dTextWidth;
    required->scale.x = ranges->cellScalePtS.x / divisor;
    required->scale.y = ranges->cellScalePtS.y / divisor;
    required->scale.z = ranges->cellScalePtS.z / divisor;
    return QX_SUCCESS;
}
