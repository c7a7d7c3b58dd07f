/* Reading a dimension into an element-symbology record: its kind, its named style and the
   values of its own style. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include "comSymbRead.h"
#include "featureSymbField.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlTextStyle.h"
#include "qxDgnFile.h"
#include "qxDim.h"
#include "qxDimStyle.h"
#include "qxLineStyle.h"
#include "qxTextFont.h"

namespace {
// The same code as the table's "Note dimension" row; the style reading tests it to force the
// extension-line flag off.
constexpr int DIMKIND_NOTE       = 53;
constexpr int REFPARAM_SCALE     = 23;   /* a reference's scale, a double parameter */
// Compared for equality with the setting, so any other setting value leaves the reference scale in
// the reported text sizes.
constexpr int UNSCALE_REF_DIMS   = 2;    /* report dimensions without the reference scale */

struct DimKindName
{
    int         kind;
    const char* name;
};

// Codes run from 1 to 19 and then from 50 to 53. A code in the gap, such as 20, has no row and is
// reported under the general name.
const DimKindName DIM_KINDS[] = {
    {1, "Dimension size arrow"},
    {2, "Dimension size stroke"},
    {3, "Dimension location (single)"},
    {4, "Dimension location (stacked)"},
    {5, "Angle size dimension"},
    {6, "Arc size dimension"},
    {7, "Angle location dimension"},
    {8, "Arc location dimension"},
    {9, "Line angle dimension"},
    {10, "Axis angle dimension"},
    {11, "Radial dimension"},
    {12, "Diameter dimension"},
    {13, "Diameter parallel dimension"},
    {14, "Diameter perpendicular dimension"},
    {15, "Custom linear dimension"},
    {16, "ordinate dimension"},
    {17, "Extended radius dimension"},
    {18, "Extended diameter dimension"},
    {19, "Centre dimension"},
    {50, "Dimension angle from X axis"},
    {51, "Diameter angle from Y axis"},
    {52, "Label line dimension"},
    {53, "Note dimension"},
};

// The result is a string literal and never null, so callers need neither free it nor test it.
const char* kindName(int kind)
{
    for (const DimKindName& k : DIM_KINDS)
        if (k.kind == kind)
            return k.name;
    return "Dimension";
}

// Cuts the name to fit and always terminates it: a 64-byte field takes at most 63 characters.
// bytes must be at least 1, since bytes - 1 is unsigned and would wrap at 0.
void setName(char* field, size_t bytes, const char* name)
{
    std::strncpy(field, name, bytes - 1);
    field[bytes - 1] = 0;
}

// A unit size of zero or less leaves the value undivided. With 1000 units, a value of 500 becomes
// 0.5.
double perUnit(double value, double units) { return units > 0 ? value / units : value; }

/* the values of the dimension's text style that the style reading needs */
struct TextStyleValues
{
    // Kept apart from named because a text style that has no usable name still supplies its
    // colour, font and sizes.
    bool   found = false;   /* the style's text-style id names a text style */
    bool   named = false;   /* ... with a name other than "None" */
    UInt32 colour = 0;
    // These defaults stand when no text style is loaded. The text colour is then 0 unless the
    // dimension style overrides it, and 1.0 goes into the effective width and height calls.
    UInt32 colourFlag = 1;
    UInt32 font = 0;
    bool   hasFont = false;
    double width = 1.0;
    double height = 1.0;
};

/* The style's text style: its name into the record and its values. The host keeps the
   dimension's text style by id, so the style of property 827 is that of the id (828). */
TextStyleValues readTextStyle(QXLIB_ELEMENTSYMBOLOGY* out, const DimensionStyle* style, DgnModelRefP model)
{
    TextStyleValues v;
    Int32 id = 0;
    MdlTextStyle* ts = nullptr;
    // Id 0 means no text style, so no lookup is tried. The tests must stay in this order, as the
    // lookup needs the id that the first call fills in.
    if (qxDimStyle_getIntegerProp(style, &id, DIMSTYLE_PROP_Text_TextStyleID_INTEGER) == 0 && id != 0 &&
        mdlTextStyle_getById(&ts, UInt32(id), model) == SUCCESS)
    {
        v.found = true;
        // The name is tested and copied into the record before the text style is freed below; it
        // must not be used after that.
        const MSWChar* name = mdlTextStyle_getName(ts);
        v.named = name && *name && std::wcscmp(name, L"None") != 0;
        if (v.named)
            symbText_toField(out->cTextStyleA, sizeof out->cTextStyleA, name);
        mdlTextStyle_getProperty(&v.colour, ts, TextStyle_Color);
        mdlTextStyle_getProperty(&v.colourFlag, ts, TextStyle_ColorFlag);
        v.hasFont = mdlTextStyle_getProperty(&v.font, ts, TextStyle_Font) == SUCCESS;
        mdlTextStyle_getProperty(&v.width, ts, TextStyle_Width);
        mdlTextStyle_getProperty(&v.height, ts, TextStyle_Height);
        mdlTextStyle_free(ts);
    }
    // Covers a missing text style, an empty name and the literal "None" alike, so the record's
    // name field is set on every path.
    if (!v.named)
        setName(out->cTextStyleA, sizeof out->cTextStyleA, QXSYMB_STYLE_NONE);
    return v;
}

/* a boolean property; false when the style does not hold it */
bool flag(const DimensionStyle* style, DimStyleProp prop)
{
    bool on = false;
    qxDimStyle_getBoolIntProp(style, &on, prop);
    return on;
}

// Unlike flag(), this leaves the field as it was when the property can't be read, so a value
// already in the record survives.
void readBool(UInt8* field, const DimensionStyle* style, DimStyleProp prop)
{
    bool on = false;
    if (qxDimStyle_getBoolIntProp(style, &on, prop) == 0)
        *field = on ? 1 : 0;
}

void lineStyleName(char* field, size_t bytes, const DimensionStyle* style, DimStyleProp prop, DgnModelRefP model)
{
    // When the style holds no line style number, the function returns early and the field keeps
    // its earlier content.
    Int32 number = 0;
    if (qxDimStyle_getLineStyleProp(style, &number, prop) != 0)
        return;
    // Starts empty because the result of the name lookup is not tested before the buffer is
    // converted.
    WChar name[QXLINESTYLE_NAME_MAX + 1] = L"";
    qxLineStyle_getNameFromNumber(name, UInt32(number), model);
    symbText_toField(field, bytes, name);
}

/* colour, weight and line style of a part: the style's own where its switch is on, else
   the element's */
void readPart(UInt32* colour, UInt32* weight, char* lineStyle, size_t lineStyleBytes,
              const QXLIB_ELEMENTSYMBOLOGY* out, const DimensionStyle* style, DgnModelRefP model,
              DimStyleProp colourOn, DimStyleProp colourProp, DimStyleProp weightOn, DimStyleProp weightProp,
              DimStyleProp styleOn, DimStyleProp styleProp)
{
    // The three switches are independent: a style may override the colour alone and still take
    // weight and line style from the element. The fallbacks come from the same record, so its
    // iColour, iWeight and cLineStyleA must be filled before this runs.
    if (flag(style, colourOn))
        qxDimStyle_getColorProp(style, colour, colourProp);
    else
        *colour = out->iColour;
    if (flag(style, weightOn))
        qxDimStyle_getWeightProp(style, weight, weightProp);
    else
        *weight = out->iWeight;
    if (flag(style, styleOn))
        lineStyleName(lineStyle, lineStyleBytes, style, styleProp, model);
    else
        setName(lineStyle, lineStyleBytes, out->cLineStyleA);
}

void readSymbol(QXLIB_TERMINATORSYMBOL* symbol, const DimensionStyle* style, DimStyleProp type, DimStyleProp character,
                DimStyleProp font, DimStyleProp cell)
{
    qxDimStyle_getIntegerProp(style, &symbol->iType, type);
    UInt16 c = 0;
    if (qxDimStyle_getCharProp(style, &c, character) == 0)
    {
        // The single character is wrapped as a terminated string so that it goes through the same
        // text conversion as the names. The two-byte field has room for one converted byte and its
        // terminator.
        const wchar_t text[2] = {wchar_t(c), 0};
        char field[2];
        symbText_toField(field, sizeof field, text);
        symbol->cChar = field[0];
    }
    UInt32 number = 0;
    if (qxDimStyle_getFontProp(style, &number, font) == 0)
        symbol->iFont = Int32(number);
    // Has as many wide characters as the record field has bytes, and the call is told one fewer.
    // It is not initialised, so it is read only when the call succeeds.
    MSWChar name[sizeof symbol->cCellNameA];
    if (qxDimStyle_getMSWCharProp(style, name, int(sizeof symbol->cCellNameA) - 1, cell) == 0)
        symbText_toField(symbol->cCellNameA, sizeof symbol->cCellNameA, name);
}

/* the terminator symbols: type, character, font and cell-name properties of each */
struct SymbolProps
{
    // A pointer to member, so one loop can fill each terminator symbol of whatever record it is
    // given.
    QXLIB_TERMINATORSYMBOL QXLIB_ELEMENTSYMBOLOGY::*symbol;
    DimStyleProp type, character, font, cell;
};

// Kind is pasted into the property names, so it must match their spelling exactly: Arrow gives
// DIMSTYLE_PROP_Terminator_ArrowType_INTEGER. The member name is passed separately because it
// differs in form.
#define TERMINATOR_SYMBOL(member, Kind)                                                                  \
    {&QXLIB_ELEMENTSYMBOLOGY::member, DIMSTYLE_PROP_Terminator_##Kind##Type_INTEGER,                        \
     DIMSTYLE_PROP_Terminator_##Kind##Char_CHAR, DIMSTYLE_PROP_Terminator_##Kind##Font_FONT,                \
     DIMSTYLE_PROP_Terminator_##Kind##CellName_MSWCHAR}

const SymbolProps SYMBOLS[] = {
    TERMINATOR_SYMBOL(dimArrowSymbol, Arrow), TERMINATOR_SYMBOL(dimStrokeSymbol, Stroke),
    TERMINATOR_SYMBOL(dimOriginSymbol, Origin), TERMINATOR_SYMBOL(dimDotSymbol, Dot),
    TERMINATOR_SYMBOL(dimNoteSymbol, Note),
};
#undef TERMINATOR_SYMBOL

// Settles the text colour by precedence: the dimension style's override, then the text style's
// colour if its flag is set, then the style's general colour, which a colour held by the element
// itself replaces.
void readTextColour(QXLIB_ELEMENTSYMBOLOGY* out, const DimensionStyle* style, const TextStyleValues& ts,
                    MSElement* element, DgnModelRefP model)
{
    if (flag(style, DIMSTYLE_PROP_Text_OverrideColor_BOOLINT))
    {
        qxDimStyle_getColorProp(style, &out->iDimTextColour, DIMSTYLE_PROP_Text_Color_COLOR);
        return;
    }
    if (!ts.found)
    {
        out->iDimTextColour = ts.colourFlag ? ts.colour : out->iColour;
        return;
    }
    // Without an element there is no text parameter block to consult, so the text style's colour
    // is used even when its flag is clear.
    if (!element || ts.colourFlag)
    {
        out->iDimTextColour = ts.colour;
        return;
    }
    // The general colour is written first as the fallback. The element's colour replaces it only
    // when the parameters can be read and their held mask has the colour bit set.
    qxDimStyle_getColorProp(style, &out->iDimTextColour, DIMSTYLE_PROP_General_Color_COLOR);
    DimTextParams own;
    if (mdlDim_getParam(&own, element, model, DIMPARAM_TEXT) == SUCCESS && (own.held & (1u << DIMTEXTPARAM_COLOR)))
        out->iDimTextColour = own.color;
}

} // namespace

// Either output may be null, but a given name buffer must have at least 64 bytes. With no element,
// or when the parameter can't be read, the name is "Dimension" and dimType is left untouched.
int comSymb_readDimensionKind(int* dimType, char* name, MSElement* element)
{
    int kind[2] = {0, 0};
    const char* text = "Dimension";
    if (element && mdlDim_getParam(kind, element, nullptr, DIMPARAM_KIND) == SUCCESS)
    {
        // The type is the second of the two integers the host fills in; the first is not used
        // here.
        if (dimType)
            *dimType = kind[1];
        text = kindName(kind[1]);
    }
    if (name)
        setName(name, 64, text);
    return 0;
}

// Expects the element's general values, such as colour, weight, line style and annotation scale,
// to be in the record already, since the style reading falls back on them. An error return can
// still leave a partly filled record: without a named style, the kind, the "None" style name and
// the text-edit flags are set all the same.
int comSymb_readDimensionFromElm(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr*, MSElement* element, DgnModelRefP model)
{
    if (!out || !element)
        return QX_ERROR;
    // Must come before the style reading, which looks at iDimType to recognise a note.
    comSymb_readDimensionKind(&out->iDimType, out->cElementTypeNameA, element);
    int status = QX_ERROR;
    /* one lookup of the stored style gives its name and its values: a style the file does
       not hold comes back without a name */
    DimensionHandler* handler = DimensionHandler::GetFor(element);
    // own keeps hold of the style while its name and values are read from the raw pointer below.
    DimensionStylePtr own = handler ? handler->GetDimensionStyle(element, model) : nullptr;
    if (own && own->GetName()[0])
    {
        symbText_toField(out->cDimStyleA, sizeof out->cDimStyleA, own->GetName());
        comSymb_readFromDimStyle(out, own.get(), model, comSymb_readModelUnits(model), element);
        status = 0;
    }
    else
        setName(out->cDimStyleA, sizeof out->cDimStyleA, QXSYMB_STYLE_NONE);
    // Read from the element itself, so these flags are filled whether or not a style was found.
    bool edited = false, noOverrides = false;
    qxDim_getStringEdits(element, &edited, &noOverrides);
    out->bDimStringEdited = edited ? 1 : 0;
    out->bDimNoTextOverrides = noOverrides ? 1 : 0;
    return status;
}

// element may be null, in which case only style and text-style values decide the text colour. Once
// out and style are given the result is 0, even if single properties could not be read.
int comSymb_readFromDimStyle(QXLIB_ELEMENTSYMBOLOGY* out, const DimensionStyle* style, DgnModelRefP model,
                             double units, MSElement* element)
{
    if (!out || !style)
        return QX_ERROR;
    double refScale = 1.0;
    // Asked only for a reference model. A failed read puts the scale back to 1, which makes the
    // later division neutral.
    if (qxDgnFile_isRefModel(model) && qxRefFile_getDoubleParams(&refScale, REFPARAM_SCALE, model) != 0)
        refScale = 1.0;
    TextStyleValues ts = readTextStyle(out, style, model);

    readBool(&out->bDimExtensionLines, style, DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT);
    // A note reports no extension lines, whatever its style says.
    if (out->iDimType == DIMKIND_NOTE)
        out->bDimExtensionLines = 0;

    // With 1000 units, an effective height of 500 becomes 0.5; taking out a reference scale of 2
    // gives 0.25, and an annotation factor of 10 then makes it 2.5.
    double height = perUnit(qxDimStyle_getEffectiveTextHeight(style, ts.height, nullptr, element, model), units);
    double width = perUnit(qxDimStyle_getEffectiveTextWidth(style, ts.width, nullptr, element, model), units);
    if (gSettings.config.bReportRefUnscaleDims == UNSCALE_REF_DIMS && refScale != 0)
    {
        height /= refScale;
        width /= refScale;
    }
    out->dDimTextHeight = height;
    out->dDimTextWidth = width;

    // This flag must be read before the factor is chosen below, where it decides which annotation
    // scale counts.
    readBool(&out->bDimAnnotationScale, style, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT);
    qxDimStyle_getDoubleProp(style, &out->dDimAnnotationScale, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE);
    // The division below uses the local sizes before annotation: a leader of 2 with width 0.5 and
    // height 0.25 becomes 2 / (0.5 / 0.25) = 1. The zero test there guards both divisions.
    qxDimStyle_getDoubleProp(style, &out->dDimTerminatorMinLeader, DIMSTYLE_PROP_Terminator_MinLeader_DOUBLE);
    /* the minimum leader is kept relative to the text's proportions */
    if (width != 0 && height != 0)
        out->dDimTerminatorMinLeader /= width / height;
    // The style's own annotation scale wins over the element's, and the two are never multiplied
    // together. The starting 0 is not applied, because the test below lets through only the two
    // cases that set the factor.
    double factor = 0;
    if (out->bDimAnnotationScale)
        factor = out->dDimAnnotationScale;
    else if (out->iAnnotationScaleOn == 1)
        factor = out->dAnnotationScale;
    if (out->bDimAnnotationScale || out->iAnnotationScaleOn == 1)
    {
        out->dDimTextHeight *= factor;
        out->dDimTextWidth *= factor;
        out->dDimTerminatorMinLeader *= factor;
    }

    qxDimStyle_getDoubleProp(style, &out->dDimScale, DIMSTYLE_PROP_General_DimensionScale_DOUBLE);
    qxDimStyle_getIntegerProp(style, &out->iDimTextLocation, DIMSTYLE_PROP_Text_Location_INTEGER);
    qxDimStyle_getIntegerProp(style, &out->iDimTextFrame, DIMSTYLE_PROP_Text_FrameType_INTEGER);
    qxDimStyle_getIntegerProp(style, &out->iDimNotesFrame, DIMSTYLE_PROP_MLNote_FrameType_INTEGER);
    qxDimStyle_getIntegerProp(style, &out->iDimTextJustification, DIMSTYLE_PROP_Text_Justification_INTEGER);
    // A stored justification of 0 is reported as 2, so 0 does not reach the record's readers from
    // here.
    if (out->iDimTextJustification == 0)
        out->iDimTextJustification = 2;
    out->iDimTextOrientation =
        flag(style, DIMSTYLE_PROP_Text_Horizontal_BOOLINT) ? QXSYMB_DIMTEXT_HORIZONTAL : QXSYMB_DIMTEXT_INLINE;
    qxDimStyle_getDoubleProp(style, &out->dDimTextMargin, DIMSTYLE_PROP_Text_HorizontalMargin_DOUBLE);
    qxDimStyle_getDoubleProp(style, &out->dDimTextVerticalMargin, DIMSTYLE_PROP_Text_VerticalMargin_DOUBLE);

    // With the style's font switch on, only the style's font counts: if it can't be read, the text
    // style's font is not tried and the font name field stays as it was.
    UInt32 font = 0;
    bool ownFont = flag(style, DIMSTYLE_PROP_Text_Font_BOOLINT);
    bool hasFont = ownFont ? qxDimStyle_getFontProp(style, &font, DIMSTYLE_PROP_General_Font_FONT) == 0 : ts.hasFont;
    if (!ownFont)
        font = ts.font;
    if (hasFont)
    {
        WChar fontName[512];   /* written terminated, so not zeroed first */
        qxText_getFontNameFromNumAndModel(fontName, int(font), 0, model);
        symbText_toField(out->cDimTextFontA, sizeof out->cDimTextFontA, fontName);
    }

    readTextColour(out, style, ts, element, model);
    if (flag(style, DIMSTYLE_PROP_Text_OverrideWeight_BOOLINT))
        qxDimStyle_getWeightProp(style, &out->iDimTextWeight, DIMSTYLE_PROP_Text_Weight_WEIGHT);
    else
        out->iDimTextWeight = out->iWeight;

    // These four lengths are recorded as the property calls give them; neither units nor the
    // reference or annotation scale is applied here.
    qxDimStyle_getDoubleProp(style, &out->dDimExtensionOffset, DIMSTYLE_PROP_ExtensionLine_Offset_DOUBLE);
    qxDimStyle_getDoubleProp(style, &out->dDimExtensionExtend, DIMSTYLE_PROP_ExtensionLine_Extend_DOUBLE);
    qxDimStyle_getDoubleProp(style, &out->dDimTerminatorWidth, DIMSTYLE_PROP_Terminator_Width_DOUBLE);
    qxDimStyle_getDoubleProp(style, &out->dDimTerminatorHeight, DIMSTYLE_PROP_Terminator_Height_DOUBLE);
    // The distance property needs a model to be read against, so a null model falls back to the
    // active one.
    qxDimStyle_getDistanceProp(style, &out->dDimStackOffset,
                               mdlModelRef_getDgnModel(model ? model : mdlModelRef_getActive()),
                               DIMSTYLE_PROP_General_StackOffset_DISTANCE);

    // Each part is handed its own output fields plus the whole record, from which the element's
    // values are taken where an override is off.
    readPart(&out->iDimExtensionColour, &out->iDimExtensionWeight, out->cDimExtensionStyleA,
             sizeof out->cDimExtensionStyleA, out, style, model, DIMSTYLE_PROP_ExtensionLine_OverrideColor_BOOLINT,
             DIMSTYLE_PROP_ExtensionLine_Color_COLOR, DIMSTYLE_PROP_ExtensionLine_OverrideWeight_BOOLINT,
             DIMSTYLE_PROP_ExtensionLine_Weight_WEIGHT, DIMSTYLE_PROP_ExtensionLine_OverrideLineStyle_BOOLINT,
             DIMSTYLE_PROP_ExtensionLine_LineStyle_LINESTYLE);
    readPart(&out->iDimTerminatorColour, &out->iDimTerminatorWeight, out->cDimTerminatorStyleA,
             sizeof out->cDimTerminatorStyleA, out, style, model, DIMSTYLE_PROP_Terminator_OverrideColor_BOOLINT,
             DIMSTYLE_PROP_Terminator_Color_COLOR, DIMSTYLE_PROP_Terminator_OverrideWeight_BOOLINT,
             DIMSTYLE_PROP_Terminator_Weight_WEIGHT, DIMSTYLE_PROP_Terminator_OverrideLineStyle_BOOLINT,
             DIMSTYLE_PROP_Terminator_LineStyle_LINESTYLE);
    qxDimStyle_getIntegerProp(style, &out->iDimArrowhead, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER);
    qxDimStyle_getIntegerProp(style, &out->iDimTerminatorOrientation, DIMSTYLE_PROP_General_FitOption_INTEGER);

    // Each table row picks its symbol in the record through the member pointer, so a further
    // symbol needs only a new row in the table.
    for (const SymbolProps& p : SYMBOLS)
        readSymbol(&(out->*p.symbol), style, p.type, p.character, p.font, p.cell);
    return 0;
}
