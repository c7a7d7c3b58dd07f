/* Dimension elements: the font of their text. */
#include <cstring>
#include <cwchar>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "comLog.h"
#include "mdlDim.h"
#include "mdlInput.h"
#include "mdlLinkage.h"
#include "mdlModelRef.h"
#include "mdlText.h"
#include "mdlTextStyle.h"
#include "qxDgnFile.h"
#include "qxDim.h"
#include "qxText.h"

/* the segment and part whose text stands for the dimension's text */
#define FIRST_SEGMENT   0
#define TEXT_PART_VALUE 5

// Looks the font up by number in the model and copies its name. The buffer must hold the whole
// name and its terminator, as no length is passed; type may be null. An unknown number leaves both
// outputs as they were.
static int fontNameAndType(int number, DgnModelRefP model, WChar* name, int* type)
{
    DgnFontCP font = qxText_getFontByNumber(number, model);
    if (!font)
        return QX_ERROR;
    wcscpy(name, font->GetName());
    if (type)
        *type = int(font->GetType());
    return QX_SUCCESS;
}

// Takes the font from the dimension's text parameters when the element holds one, else from the
// text of its first segment. name is required, type is optional.
int qxDim_getFontNameAndType(const MSElement* dim, DgnModelRefP model, WChar* name, int* type)
{
    DimTextParams params;
    if (!dim || !name || mdlDim_getParam(&params, dim, model, DIMPARAM_TEXT) != SUCCESS)
        return QX_ERROR;
    // held is a bit mask: bit DIMTEXTPARAM_FONT tells whether params.font carries a value. Without
    // this test a number the element does not hold could be looked up.
    if (params.held & (1u << DIMTEXTPARAM_FONT))
        return fontNameAndType(int(params.font), model, name, type);
    // The fallback reads the text of segment 0, so an element without segments stops here.
    if (mdlDim_getNumberOfSegments(dim) <= 0)
        return QX_ERROR;
    MSElementDescr* text = nullptr;
    if (mdlDim_getTextDescr(&text, dim, model, FIRST_SEGMENT, TEXT_PART_VALUE) != SUCCESS)
        return QX_ERROR;
    TextParamWide run;
    int status = QX_ERROR;
    if (mdlText_extract(nullptr, nullptr, nullptr, nullptr, nullptr, &run, nullptr, &text->el) == SUCCESS)
        status = fontNameAndType(int(run.font), model, name, type);
    // Once mdlDim_getTextDescr has succeeded the descriptor must be freed, whether or not the
    // extraction worked; so status is kept and returned last.
    mdlElmdscr_freeAll(&text);
    return status;
}

// Changes the font by way of a style: the element's style is fetched, given the font and applied
// to a descriptor made from dim. dim is written only after ApplyDimensionStyle succeeds, so on
// QX_ERROR it keeps its old content.
int qxDim_setFont(MSElement* dim, DgnModelRefP model, UInt32 font)
{
    DimensionHandler* handler = DimensionHandler::GetFor(dim);
    if (!handler)
        return QX_ERROR;
    DimensionStylePtr style = handler->GetDimensionStyle(dim, model);
    MSElementDescr* dscr = nullptr;
    if (!style || mdlElmdscr_new(&dscr, nullptr, dim) != SUCCESS)
        return QX_ERROR;
    style->SetFontProp(font, DIMSTYLE_PROP_General_Font_FONT);
    // The font goes with its flag; the TextFont accessors of the active style use the same two
    // properties.
    style->SetBooleanProp(true, DIMSTYLE_PROP_Text_Font_BOOLINT);
    /* the caller's record takes the applied element, as records are whole-element buffers */
    int status = QX_ERROR;
    if (handler->ApplyDimensionStyle(&dscr, *style, true) == SUCCESS)
    {
        // The size comes from the applied element, not from dim, since applying a style can change
        // the element's length.
        std::memcpy(dim->bytes, dscr->el.bytes, mdlElement_size(&dscr->el));
        status = QX_SUCCESS;
    }
    mdlElmdscr_freeAll(&dscr);
    return status;
}

/* ---- the active dimension style ---- */

namespace {

// Looked up anew at each call, so distances follow the model that is active at that moment.
DgnModelP activeModel() { return mdlModelRef_getDgnModel(mdlModelRef_getActive()); }

/* A value of one typed kind with its override flag; Get and Set are the style's calls. */
template <class T, StatusInt (DimensionStyle::*Get)(T&, DimStyleProp) const>
bool getWithOverride(T* out, DimStyleProp value, DimStyleProp flag)
{
    // out may be null when only the flag is wanted. The value is fetched even when the override is
    // off, so a false result does not mean that out was left alone; without an active style it is.
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (!style)
        return false;
    if (out)
        (style.get()->*Get)(*out, value);
    bool on = false;
    style->GetBooleanProp(on, flag);
    return on;
}

// The value is stored with override false too; the flag alone says whether it counts as an
// override. Without an active style nothing happens.
template <class T, StatusInt (DimensionStyle::*Set)(T, DimStyleProp)>
void setWithOverride(T v, bool override, DimStyleProp value, DimStyleProp flag)
{
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (!style)
        return;
    (style.get()->*Set)(v, value);
    style->SetBooleanProp(override, flag);
}

// Here a null out returns false without reading the flag, unlike in getWithOverride. With inUors
// false the stored distance is divided by qxDgnFile_getUors(): at 1000, a stored 2500 gives 2.5.
// When the distance cannot be read, out keeps its content and the flag is still returned.
bool getDistance(double* out, bool inUors, DimStyleProp value, DimStyleProp flag)
{
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (!style || !out)
        return false;
    double v = 0;
    if (style->GetDistanceProp(v, value, activeModel()) == SUCCESS)
        *out = inUors ? v : v / qxDgnFile_getUors();
    bool on = false;
    style->GetBooleanProp(on, flag);
    return on;
}

// Reverse of getDistance: with inUors false v is multiplied, so at 1000 a v of 2.5 is stored as
// 2500. Reading a value back unchanged needs the same inUors in both calls.
void setDistance(double v, bool override, bool inUors, DimStyleProp value, DimStyleProp flag)
{
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (!style)
        return;
    style->SetDistanceProp(inUors ? v : v * qxDgnFile_getUors(), value, activeModel());
    style->SetBooleanProp(override, flag);
}

/* a value without override from the active style, fallback without one */
template <class T, StatusInt (DimensionStyle::*Get)(T&, DimStyleProp) const>
T getPlain(DimStyleProp prop, T fallback)
{
    // v starts as the fallback, so that is what the caller gets when no style is active.
    T v = fallback;
    if (DimensionStylePtr style = DimensionStyle::GetActive())
        (style.get()->*Get)(v, prop);
    return v;
}

// Without an active style the value is dropped and the caller is not told.
template <class T, StatusInt (DimensionStyle::*Set)(T, DimStyleProp)>
void setPlain(T v, DimStyleProp prop)
{
    if (DimensionStylePtr style = DimensionStyle::GetActive())
        (style.get()->*Set)(v, prop);
}

// The wrappers settle the fallback of each kind: -1.0 for doubles and false for booleans, while
// getInteger takes it from its caller. A false from getBoolean can thus mean "off" or "no active
// style".
double getDouble(DimStyleProp prop) { return getPlain<double, &DimensionStyle::GetDoubleProp>(prop, -1.0); }
void   setDouble(double v, DimStyleProp prop) { setPlain<double, &DimensionStyle::SetDoubleProp>(v, prop); }
int    getInteger(DimStyleProp prop, int fallback) { return getPlain<int, &DimensionStyle::GetIntegerProp>(prop, fallback); }
void   setInteger(int v, DimStyleProp prop) { setPlain<int, &DimensionStyle::SetIntegerProp>(v, prop); }
bool   getBoolean(DimStyleProp prop) { return getPlain<bool, &DimensionStyle::GetBooleanProp>(prop, false); }
void   setBoolean(bool v, DimStyleProp prop) { setPlain<bool, &DimensionStyle::SetBooleanProp>(v, prop); }

} // namespace

// Defines a getter and setter pair for a property with an override flag. Kind picks the style's
// calls: Color gives GetColorProp and SetColorProp. T must be exactly the parameter type of those
// calls, since the member pointers are template arguments and are not converted.
#define QX_DIM_OVERRIDE(Name, T, Kind, value, flag)                                                        \
    bool qxDim_getActive##Name(T* out)                                                                    \
    {                                                                                                     \
        return getWithOverride<T, &DimensionStyle::Get##Kind##Prop>(out, value, flag);                    \
    }                                                                                                     \
    void qxDim_setActive##Name(T v, bool override)                                                        \
    {                                                                                                     \
        setWithOverride<T, &DimensionStyle::Set##Kind##Prop>(v, override, value, flag);                   \
    }

// Each entry names the value property first and its flag second. Both have the type DimStyleProp,
// so swapping them would compile and write the value to the flag's property. DimColour, for
// example, yields qxDim_getActiveDimColour and qxDim_setActiveDimColour.
QX_DIM_OVERRIDE(DimColour, UInt32, Color, DIMSTYLE_PROP_General_Color_COLOR, DIMSTYLE_PROP_General_OverrideColor_BOOLINT)
QX_DIM_OVERRIDE(DimLevel, LevelId, Level, DIMSTYLE_PROP_Placement_Level_LEVEL, DIMSTYLE_PROP_Placement_OverrideLevel_BOOLINT)
QX_DIM_OVERRIDE(DimLineStyle, Int32, LineStyle, DIMSTYLE_PROP_General_LineStyle_LINESTYLE,
                DIMSTYLE_PROP_General_OverrideLineStyle_BOOLINT)
QX_DIM_OVERRIDE(DimWeight, UInt32, Weight, DIMSTYLE_PROP_General_Weight_WEIGHT, DIMSTYLE_PROP_General_OverrideWeight_BOOLINT)
QX_DIM_OVERRIDE(ExtColour, UInt32, Color, DIMSTYLE_PROP_ExtensionLine_Color_COLOR,
                DIMSTYLE_PROP_ExtensionLine_OverrideColor_BOOLINT)
QX_DIM_OVERRIDE(ExtStyle, Int32, LineStyle, DIMSTYLE_PROP_ExtensionLine_LineStyle_LINESTYLE,
                DIMSTYLE_PROP_ExtensionLine_OverrideLineStyle_BOOLINT)
QX_DIM_OVERRIDE(ExtWeight, UInt32, Weight, DIMSTYLE_PROP_ExtensionLine_Weight_WEIGHT,
                DIMSTYLE_PROP_ExtensionLine_OverrideWeight_BOOLINT)
QX_DIM_OVERRIDE(TermColour, UInt32, Color, DIMSTYLE_PROP_Terminator_Color_COLOR, DIMSTYLE_PROP_Terminator_OverrideColor_BOOLINT)
QX_DIM_OVERRIDE(TermStyle, Int32, LineStyle, DIMSTYLE_PROP_Terminator_LineStyle_LINESTYLE,
                DIMSTYLE_PROP_Terminator_OverrideLineStyle_BOOLINT)
QX_DIM_OVERRIDE(TermWeight, UInt32, Weight, DIMSTYLE_PROP_Terminator_Weight_WEIGHT,
                DIMSTYLE_PROP_Terminator_OverrideWeight_BOOLINT)
QX_DIM_OVERRIDE(TextColour, UInt32, Color, DIMSTYLE_PROP_Text_Color_COLOR, DIMSTYLE_PROP_Text_OverrideColor_BOOLINT)
QX_DIM_OVERRIDE(TextFont, UInt32, Font, DIMSTYLE_PROP_General_Font_FONT, DIMSTYLE_PROP_Text_Font_BOOLINT)
QX_DIM_OVERRIDE(TextWeight, UInt32, Weight, DIMSTYLE_PROP_Text_Weight_WEIGHT, DIMSTYLE_PROP_Text_OverrideWeight_BOOLINT)
#undef QX_DIM_OVERRIDE

bool qxDim_getActiveTextHeight(double* height, bool inUors)
{
    // Text height and width use the distance helpers rather than the macro, as a distance property
    // also needs the active model and the optional UOR conversion.
    return getDistance(height, inUors, DIMSTYLE_PROP_Text_Height_DISTANCE, DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT);
}
void qxDim_setActiveTextHeight(double height, bool override, bool inUors)
{
    setDistance(height, override, inUors, DIMSTYLE_PROP_Text_Height_DISTANCE, DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT);
}
bool qxDim_getActiveTextWidth(double* width, bool inUors)
{
    return getDistance(width, inUors, DIMSTYLE_PROP_Text_Width_DISTANCE, DIMSTYLE_PROP_Text_OverrideWidth_BOOLINT);
}
void qxDim_setActiveTextWidth(double width, bool override, bool inUors)
{
    setDistance(width, override, inUors, DIMSTYLE_PROP_Text_Width_DISTANCE, DIMSTYLE_PROP_Text_OverrideWidth_BOOLINT);
}

// Extent and offset of the extension lines are plain doubles: no UOR conversion and no override
// flag. -1 tells that no style is active.
double qxDim_getActiveExtExtent() { return getDouble(DIMSTYLE_PROP_ExtensionLine_Extend_DOUBLE); }
void   qxDim_setActiveExtExtent(double value) { setDouble(value, DIMSTYLE_PROP_ExtensionLine_Extend_DOUBLE); }
double qxDim_getActiveExtOffset() { return getDouble(DIMSTYLE_PROP_ExtensionLine_Offset_DOUBLE); }
void   qxDim_setActiveExtOffset(double value) { setDouble(value, DIMSTYLE_PROP_ExtensionLine_Offset_DOUBLE); }
bool   qxDim_getActiveExtLines() { return getBoolean(DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT); }
int    qxDim_setActiveExtLines(bool shown)
{
    setBoolean(shown, DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT);
    return 0;
}
// Works on the property that qxDim_setNoteTextFrame sets on a given style, here on the active one.
// Without an active style the result is 0, just like a stored 0.
int    qxDim_getActiveNotesTextFrame() { return getInteger(DIMSTYLE_PROP_MLNote_FrameType_INTEGER, 0); }
void   qxDim_setActiveNotesTextFrame(int frame) { setInteger(frame, DIMSTYLE_PROP_MLNote_FrameType_INTEGER); }

// There is no inUors choice here: the stored distance is divided by qxDgnFile_getUors(), so at
// 1000 a stored 500 gives 0.5.
double qxDim_getActiveStackOffset()
{
    double v = -1.0;
    if (DimensionStylePtr style = DimensionStyle::GetActive())
        style->GetDistanceProp(v, DIMSTYLE_PROP_General_StackOffset_DISTANCE, activeModel());
    return v / qxDgnFile_getUors();
}
// Takes the offset in the unit the getter returns and multiplies it back: at 1000, 0.5 is stored
// as 500.
void qxDim_setActiveStackOffset(double offset)
{
    if (DimensionStylePtr style = DimensionStyle::GetActive())
        style->SetDistanceProp(offset * qxDgnFile_getUors(), DIMSTYLE_PROP_General_StackOffset_DISTANCE, activeModel());
}

// This getter and qxDim_setActiveTermTerm are a pair despite their names: both use the fit option
// property.
int    qxDim_getActiveTermFitOptions() { return getInteger(DIMSTYLE_PROP_General_FitOption_INTEGER, 0); }
void   qxDim_setActiveTermTerm(int fitOption) { setInteger(fitOption, DIMSTYLE_PROP_General_FitOption_INTEGER); }
// The fallback -1 keeps a missing style apart from a stored 0. qxDim_getActiveTextJust does the
// same, while qxDim_getActiveTextLocation falls back to 0.
int    qxDim_getActiveTermHead() { return getInteger(DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER, -1); }
void   qxDim_setActiveTermHead(int arrowhead) { setInteger(arrowhead, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER); }
// Terminator sizes and text margins pass through as the style holds them, without UOR conversion,
// so they must not be mixed with the distances of text height and width.
double qxDim_getActiveTermHeight() { return getDouble(DIMSTYLE_PROP_Terminator_Height_DOUBLE); }
void   qxDim_setActiveTermHeight(double value) { setDouble(value, DIMSTYLE_PROP_Terminator_Height_DOUBLE); }
double qxDim_getActiveTermMinLeader() { return getDouble(DIMSTYLE_PROP_Terminator_MinLeader_DOUBLE); }
void   qxDim_setActiveTermMinLeader(double value) { setDouble(value, DIMSTYLE_PROP_Terminator_MinLeader_DOUBLE); }
double qxDim_getActiveTermWidth() { return getDouble(DIMSTYLE_PROP_Terminator_Width_DOUBLE); }
void   qxDim_setActiveTermWidth(double value) { setDouble(value, DIMSTYLE_PROP_Terminator_Width_DOUBLE); }
double qxDim_getActiveTextHorizontalMargin() { return getDouble(DIMSTYLE_PROP_Text_HorizontalMargin_DOUBLE); }
void   qxDim_setActiveTextHorizontalMargin(double value) { setDouble(value, DIMSTYLE_PROP_Text_HorizontalMargin_DOUBLE); }
double qxDim_getActiveTextVerticalMargin() { return getDouble(DIMSTYLE_PROP_Text_VerticalMargin_DOUBLE); }
void   qxDim_setActiveTextVerticalMargin(double value) { setDouble(value, DIMSTYLE_PROP_Text_VerticalMargin_DOUBLE); }
int    qxDim_getActiveTextJust() { return getInteger(DIMSTYLE_PROP_Text_Justification_INTEGER, -1); }
void   qxDim_setActiveTextJust(int just) { setInteger(just, DIMSTYLE_PROP_Text_Justification_INTEGER); }
int    qxDim_getActiveTextLocation() { return getInteger(DIMSTYLE_PROP_Text_Location_INTEGER, 0); }
void   qxDim_setActiveTextLocation(int location) { setInteger(location, DIMSTYLE_PROP_Text_Location_INTEGER); }

// Without an active style uniform is left untouched, so the caller should give it a value
// beforehand.
void qxDim_getActiveTerminatorSymbolUniformScale(bool* uniform)
{
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (style && uniform)
        style->GetBooleanProp(*uniform, DIMSTYLE_PROP_Terminator_UniformCellScale_BOOLINT);
}
void qxDim_setActiveTerminatorSymbolUniformScale(bool uniform)
{
    setBoolean(uniform, DIMSTYLE_PROP_Terminator_UniformCellScale_BOOLINT);
}

// Either output may be null. Without an active style both keep their content, so initialise them
// before the call.
int qxDim_getActiveAnnotationScale(double* scale, bool* useStyleScale)
{
    if (DimensionStylePtr style = DimensionStyle::GetActive())
    {
        if (scale)
            style->GetDoubleProp(*scale, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE);
        if (useStyleScale)
            style->GetBooleanProp(*useStyleScale, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT);
    }
    return QX_ERROR;
}
// Scale and flag are written together; to change only one, read the other first and pass it back.
int qxDim_setActiveAnnotationScale(double scale, bool useStyleScale)
{
    if (DimensionStylePtr style = DimensionStyle::GetActive())
    {
        style->SetDoubleProp(scale, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE);
        style->SetBooleanProp(useStyleScale, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT);
    }
    return QX_ERROR;
}

// The style keeps the frame as two booleans, folded here into one number: 2 for capsule, 1 for
// box, 0 for neither. Capsule is tested first and wins when both are on.
int qxDim_getActiveTextFrame()
{
    if (getBoolean(DIMSTYLE_PROP_Text_Capsule_BOOLINT))
        return 2;
    return getBoolean(DIMSTYLE_PROP_Text_Box_BOOLINT) ? 1 : 0;
}
// Both booleans are written each time, so that at most one is on and no earlier frame lingers.
// Every value other than 0 and 1 means capsule: 5 turns capsule on and box off, and reads back as
// 2.
void qxDim_setActiveTextFrame(int frame)
{
    setBoolean(frame != 0 && frame != 1, DIMSTYLE_PROP_Text_Capsule_BOOLINT);
    setBoolean(frame == 1, DIMSTYLE_PROP_Text_Box_BOOLINT);
}

// 2 stands for horizontal text and 0 for text that is not; 1 is returned only when no style is
// active.
int qxDim_getActiveTextOrient()
{
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (!style)
        return 1;
    bool horizontal = false;
    style->GetBooleanProp(horizontal, DIMSTYLE_PROP_Text_Horizontal_BOOLINT);
    return horizontal ? 2 : 0;
}
void qxDim_setActiveTextOrient(int orientation)
{
    // Orientation 1 also writes the text location property, replacing what
    // qxDim_setActiveTextLocation stored there. The horizontal flag is off for 0 and 1 and on for
    // other values.
    if (orientation == 1)
        setInteger(1, DIMSTYLE_PROP_Text_Location_INTEGER);
    setBoolean(orientation != 0 && orientation != 1, DIMSTYLE_PROP_Text_Horizontal_BOOLINT);
}

/* ---- terminator symbols ---- */

namespace {

// The property ids that describe one terminator's symbol. With one such record per terminator,
// getTerminator and setTerminator serve all five kinds.
struct TerminatorProps
{
    DimStyleProp type, character, font, cell;
};

// Values of the type property that decide which others matter: character and font for kTermSymbol,
// the cell name for kTermCell.
const int kTermSymbol = 1, kTermCell = 2;
// Size, in characters and with the terminator, that a caller's cellName buffer must have.
const int kCellNameChars = 512;

// Every output may be null. Only those that fit the stored type are filled: for a cell, symbol and
// font stay untouched; for a type that is neither symbol nor cell, just type is written. Callers
// should therefore look at type before using the rest.
int getTerminator(const TerminatorProps& p, int* type, MSWChar* symbol, UInt32* font, MSWChar* cellName)
{
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (!style)
        return QX_ERROR;
    int t = 0;
    style->GetIntegerProp(t, p.type);
    if (type)
        *type = t;
    if (t == kTermSymbol)
    {
        UInt16 c = 0;
        // symbol needs room for two characters, as it is ended like a string.
        if (symbol && style->GetCharProp(c, p.character) == SUCCESS)
            symbol[0] = MSWChar(c), symbol[1] = 0;
        if (font)
            style->GetFontProp(*font, p.font);
    }
    else if (t == kTermCell && cellName)
    {
        WString name;
        if (style->GetStringProp(name, p.cell) == SUCCESS)
        {
            // wcsncpy fills the unused rest with zeros, so the whole buffer is written even for a
            // short name. It adds no terminator when the name has 511 characters or more, hence
            // the next line.
            std::wcsncpy(cellName, name.c_str(), kCellNameChars - 1);
            cellName[kCellNameChars - 1] = 0;
        }
    }
    return QX_ERROR;
}

// Stores the type first, then only what belongs to it: with kTermCell a given symbol or font is
// ignored. Null arguments leave their property as it is. Just the first character of symbol is
// used, cut to 16 bits.
int setTerminator(const TerminatorProps& p, int type, const MSWChar* symbol, const UInt32* font, const MSWChar* cellName)
{
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (!style)
        return QX_ERROR;
    style->SetIntegerProp(type, p.type);
    if (type == kTermSymbol)
    {
        if (symbol)
            style->SetCharProp(UInt16(symbol[0]), p.character);
        if (font)
            style->SetFontProp(*font, p.font);
    }
    else if (type == kTermCell && cellName)
        style->SetStringProp(cellName, p.cell);
    return QX_ERROR;
}

// The ids must stand in the order of the fields: type, character, font, cell. All four have one
// type, so the compiler would not notice a swap.
const TerminatorProps kArrow{DIMSTYLE_PROP_Terminator_ArrowType_INTEGER, DIMSTYLE_PROP_Terminator_ArrowChar_CHAR,
                             DIMSTYLE_PROP_Terminator_ArrowFont_FONT, DIMSTYLE_PROP_Terminator_ArrowCellName_MSWCHAR};
const TerminatorProps kDot{DIMSTYLE_PROP_Terminator_DotType_INTEGER, DIMSTYLE_PROP_Terminator_DotChar_CHAR,
                           DIMSTYLE_PROP_Terminator_DotFont_FONT, DIMSTYLE_PROP_Terminator_DotCellName_MSWCHAR};
const TerminatorProps kNote{DIMSTYLE_PROP_Terminator_NoteType_INTEGER, DIMSTYLE_PROP_Terminator_NoteChar_CHAR,
                            DIMSTYLE_PROP_Terminator_NoteFont_FONT, DIMSTYLE_PROP_Terminator_NoteCellName_MSWCHAR};
const TerminatorProps kOrigin{DIMSTYLE_PROP_Terminator_OriginType_INTEGER, DIMSTYLE_PROP_Terminator_OriginChar_CHAR,
                              DIMSTYLE_PROP_Terminator_OriginFont_FONT, DIMSTYLE_PROP_Terminator_OriginCellName_MSWCHAR};
const TerminatorProps kStroke{DIMSTYLE_PROP_Terminator_StrokeType_INTEGER, DIMSTYLE_PROP_Terminator_StrokeChar_CHAR,
                              DIMSTYLE_PROP_Terminator_StrokeFont_FONT, DIMSTYLE_PROP_Terminator_StrokeCellName_MSWCHAR};

} // namespace

// Gives each terminator its public getter and setter, which only add the matching property record
// to the shared functions.
#define QX_DIM_TERMINATOR(Name, props)                                                                              \
    int qxDim_getActiveTerminatorSymbol##Name(int* type, MSWChar* symbol, UInt32* font, MSWChar* cellName)          \
    {                                                                                                               \
        return getTerminator(props, type, symbol, font, cellName);                                                  \
    }                                                                                                               \
    int qxDim_setActiveTerminatorSymbol##Name(int type, const MSWChar* symbol, const UInt32* font,                  \
                                              const MSWChar* cellName)                                              \
    {                                                                                                               \
        return setTerminator(props, type, symbol, font, cellName);                                                  \
    }
QX_DIM_TERMINATOR(Arrow, kArrow)
QX_DIM_TERMINATOR(Dot, kDot)
QX_DIM_TERMINATOR(Note, kNote)
QX_DIM_TERMINATOR(Origin, kOrigin)
QX_DIM_TERMINATOR(Stroke, kStroke)
#undef QX_DIM_TERMINATOR

/* ---- text style ---- */

#define TEXT_STYLE_CHARS 512

int qxDim_getActiveTextStyle(MSWChar* name)
{
    if (!name)
        return QX_ERROR;
    // Emptied first, so that a missing style or a failed lookup leaves an empty string instead of
    // old text.
    name[0] = 0;
    // The dimension style holds only the id of its text style; the name comes from looking that id
    // up in the active model.
    int id = 0;
    DimensionStylePtr style = DimensionStyle::GetActive();
    if (!style || style->GetIntegerProp(id, DIMSTYLE_PROP_Text_TextStyleID_INTEGER) != SUCCESS)
        return QX_ERROR;
    MdlTextStyle* text = nullptr;
    if (mdlTextStyle_getById(&text, UInt32(id), mdlModelRef_getActive()) == SUCCESS)
    {
        // Copied before the text style is freed, as the name may live inside it. The caller's
        // buffer must have TEXT_STYLE_CHARS characters, because wcsncpy pads short names with
        // zeros.
        std::wcsncpy(name, mdlTextStyle_getName(text), TEXT_STYLE_CHARS - 1);
        name[TEXT_STYLE_CHARS - 1] = 0;
        mdlTextStyle_free(text);
    }
    return QX_ERROR;
}

// Goes through a key-in, where the other setters write to the active style object. A null name
// selects "Style (none)".
int qxDim_setActiveTextStyle(const MSWChar* name)
{
    const MSWChar* styleName = name ? name : L"Style (none)";
    /* the name is quoted inside a key-in: these would end it and start key-ins of their own */
    if (std::wcspbrk(styleName, L"\";\r\n"))
    {
        comLog_message(true, 0, TEXT("Dimension text style '%ls' not set: the name holds a quote, ';' or a line break"),
                       styleName);
        return QX_ERROR;
    }
    // The quotes keep a name with spaces together: Small Notes is sent as DIMSTYLESET TEXT
    // TEXTSTYLE "Small Notes".
    std::wstring keyin = L"DIMSTYLESET TEXT TEXTSTYLE \"";
    keyin += styleName;
    keyin += L"\"";
    mdlInput_sendSynchronizedKeyin(keyin.c_str(), 1, -1, nullptr);
    return QX_ERROR;
}

// Searches the active model's file and the libraries. The result is the status of SetActive, or
// QX_ERROR for a null or unknown name.
int qxDim_setDimStyleByName(const MSWChar* name)
{
    if (!name)
        return QX_ERROR;
    DimensionStylePtr style = DimensionStyle::GetByName(name, mdlModelRef_getDgnFile(mdlModelRef_getActive()),
                                                        StyleIteratorMode::ActiveFileAndLibraries);
    return style ? style->SetActive() : QX_ERROR;
}

/* ---- dimension elements ---- */

int qxDim_applyDimStyle(MSElementDescr** dscr, const DimensionStyle* style, DgnModelRefP model)
{
    // The descriptor is handed on by address, so the call can replace it; use *dscr afterwards,
    // not an earlier copy of the pointer.
    if (!dscr || !*dscr || !style)
        return QX_ERROR;
    return mdlDim_applyDimStyle(dscr, style, model);
}

// Returns 0 whatever the outcome; call qxDim_applyDimensionStyleStatus when the status matters.
// The null mask means that no overrides are set.
int qxDim_applyDimensionStyle(MSElementDescr** dscr, const DimensionStyle* style, DgnModelRefP model)
{
    qxDim_applyDimensionStyleStatus(dscr, style, nullptr, model);
    return 0;
}

// The result is the status of the last step that ran: applying the style or, with a mask, setting
// the overrides. A null descriptor, a null style or an element without a dimension handler gives
// QX_ERROR before anything changes.
int qxDim_applyDimensionStyleStatus(MSElementDescr** dscr, const DimensionStyle* style, const DimStylePropMask* mask,
                                    DgnModelRefP)
{
    DimensionHandler* handler = dscr && *dscr ? DimensionHandler::GetFor(&(*dscr)->el) : nullptr;
    if (!handler || !style)
        return QX_ERROR;
    StatusInt status = handler->ApplyDimensionStyle(dscr, *style, true);
    // The overrides come after the style and only when it was applied, so a failure there is not
    // hidden by a later status.
    if (status == SUCCESS && mask)
        status = mdlDim_setOverrides(dscr, mask);
    return status;
}

// Applies to the dimension the style that it names itself, fetched afresh by that name.
int qxDim_setOverrides(MSElementDescr** dscr, const DimStylePropMask* mask)
{
    DimensionHandler* handler = dscr && *dscr ? DimensionHandler::GetFor(&(*dscr)->el) : nullptr;
    if (!handler)
        return QX_ERROR;
    MSWChar name[TEXT_STYLE_CHARS];
    DgnModelRefP model = mdlModelRef_getActive();
    // Name and style are looked up through the active model, so the dimension's style must be
    // found in that model's file or in the libraries.
    if (mdlDim_getDimStyleName(name, TEXT_STYLE_CHARS - 1, &(*dscr)->el, model) != SUCCESS)
        return QX_ERROR;
    if (DimensionStylePtr style = DimensionStyle::GetByName(name, mdlModelRef_getDgnFile(model),
                                                            StyleIteratorMode::ActiveFileAndLibraries))
        handler->ApplyDimensionStyle(dscr, *style, mask != nullptr);
    return QX_ERROR;
}

/* the style's bit-mask linkages */
#define STYLE_MASK_FIRST 100
#define STYLE_MASK_LAST  133

// Runs over ids 100 to 133, both included, which makes 34 deletions on the element itself. A null
// element is skipped.
int qxDim_removeAllStyleData(MSElement* el)
{
    if (el)
        for (UInt16 id = STYLE_MASK_FIRST; id <= STYLE_MASK_LAST; ++id)
            mdlLinkage_deleteBitMask(el, id);
    return QX_ERROR;
}

// The buffer needs TEXT_STYLE_CHARS characters, of which 511 are given to the call as its limit.
// Every failing status is turned into QX_ERROR.
int qxDim_getDimStyleName(MSWChar* name, const MSElement* el, DgnModelRefP model)
{
    if (!name)
        return QX_ERROR;
    name[0] = 0;
    return mdlDim_getDimStyleName(name, TEXT_STYLE_CHARS - 1, el, model) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

// A null element counts as 0 segments, which lets qxDim_getStringEdits loop without a test of its
// own.
int qxDim_getNumberSegments(const MSElement* el)
{
    return el ? mdlDim_getNumberOfSegments(el) : 0;
}

// Indexes for DimStrings::GetString: the two texts of a segment that count as overrides.
#define PART_EDITED_TEXT 3
#define PART_EXTRA_TEXT  4

// Answers two questions in one pass over the segments; either output may be null. A null element
// is neither edited nor free of overrides, while an element with no segments is free of them. When
// edited is null, the loop can stop at the first override of either kind.
void qxDim_getStringEdits(const MSElement* el, bool* edited, bool* noOverrides)
{
    bool isEdited = false, none = el != nullptr;
    const int segments = qxDim_getNumberSegments(el);
    DimStrings strings;
    /* an edited text is an override too, so the first one settles both answers */
    for (int i = 0; i < segments && !isEdited && (edited || none); ++i)
    {
        // A segment whose strings cannot be read is passed over and changes neither answer.
        if (mdlDim_getStrings(&strings, el, i) != SUCCESS)
            continue;
        const MSWChar* text = strings.GetString(PART_EDITED_TEXT);
        // A lone "*" is not an edit, yet the test below counts it as an override. So "" changes
        // nothing, "*" only clears none, and "12 mm" sets isEdited and clears none.
        if (*text && std::wcscmp(text, L"*") != 0)
            isEdited = true;
        if (*text || *strings.GetString(PART_EXTRA_TEXT))
            none = false;
    }
    if (edited)
        *edited = isEdited;
    if (noOverrides)
        *noOverrides = none;
}

// Shortcut for the first answer alone; false for a null element.
bool qxDim_isStringEdited(const MSElement* el)
{
    bool edited = false;
    qxDim_getStringEdits(el, &edited, nullptr);
    return edited;
}

// Shortcut for the second answer. It is not the opposite of qxDim_isStringEdited: with "*" as the
// only text both return false.
bool qxDim_hasNoTextOverrides(const MSElement* el)
{
    bool none = false;
    qxDim_getStringEdits(el, nullptr, &none);
    return none;
}

// This and the next two setters change only the style object passed in. Dimensions take the change
// when the style is applied to them, for example by qxDim_applyDimensionStyle.
void qxDim_setNoteLeaderType(DimensionStyle* style, bool curved)
{
    if (style)
        style->SetBooleanProp(curved, DIMSTYLE_PROP_MLNote_LeaderType_BOOLINT);
}

void qxDim_setNoteTextFrame(DimensionStyle* style, int frame)
{
    if (style)
        style->SetIntegerProp(frame, DIMSTYLE_PROP_MLNote_FrameType_INTEGER);
}

void qxDim_setNoteTextRotation(DimensionStyle* style, int rotation)
{
    if (style)
        style->SetIntegerProp(rotation, DIMSTYLE_PROP_MLNote_TextRotation_INTEGER);
}
