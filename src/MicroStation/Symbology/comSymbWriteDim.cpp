/* Writing a feature onto a dimension: the dimension is rebuilt from a copy of itself with a
   working dimension style that carries the feature's dimension settings, and an override
   mask that says which of them the new dimension overrides. */
#include <cmath>
#include <cstring>
#include <cwchar>
#include "comSymbWriteDim.h"
#include "featureElmTypes.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mdlDialog.h"
#include "mdlDim.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlTextStyle.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxDim.h"
#include "qxDimStyle.h"
#include "qxLineStyle.h"
#include "qxMath.h"
#include "qxStringMatch.h"
#include "qxTextFont.h"
#include "toolsServices.h"

namespace {
// This is the size of the message buffer that comSymbWrite_setDimStyleProps writes to, so a caller
// that passes its own must provide at least this many wide characters. Names and the scale prompt
// use it as well.
constexpr int MESSAGE_CHARS = 512;
constexpr int UNKNOWN_ERROR = 146;
constexpr int WARNING_BOX = -97;

/* The scale given to new dimensions over an existing scale, and the "Apply this scale"
   toggle: one answer serves the rest of a Change All run. */
double s_dimScale = 1.0;
// Kept as an Int32 because the scale prompt edits it through a pointer. While it is 0, every
// dimension with a readable scale gets 1.0, whatever s_dimScale held before.
Int32  s_applyScale = 1;

/* One call's working state: the styles, the mask and what the steps compare against. */
struct DimWrite
{
    DimensionStyle*               working;
    // The style the dimension had before the write, or null. Null makes differs() true for every
    // value, so the settings that go through it count as overrides even when the value stays the
    // same.
    const DimensionStyle*         named;
    // The style read from the existing dimension, which can be null. It supplies the values
    // carried over at the end and the text weight and extension line colour that the feature is
    // compared with.
    const DimensionStyle*         element;
    const QXLIB_ELEMENTSYMBOLOGY& req;
    const QXLIB_SYMBOLOGYCHECKS&  checks;
    const QXLIB_ELEMENTSYMBOLOGY* elm;      /* the element as read, or null */
    DgnModelRefP                  model;
    DgnModelP                     dgnModel;
    DimStylePropMask*             mask;
    // Used as an absolute tolerance for plain numbers. For sizes that can be very large or small
    // it is multiplied by the old value first.
    double                        errorScale;

    void mark(DimStyleProp prop, bool value) const
    {
        // The mask is optional. Without one the working style still receives its values, and only
        // the record of what is overridden is dropped.
        if (mask)
            qxDimStylePropMask_setPropertyBit(mask, prop, value);
    }
    /* a changed value differs from the named style, and every value does without one */
    bool differs(bool changed) const { return !named || changed; }

    /* writes the value; true when it changed (a value the style did not hold changed) */
    template <typename T>
    bool replace(int (*get)(const DimensionStyle*, T*, DimStyleProp), int (*set)(DimensionStyle*, T, DimStyleProp),
                 DimStyleProp prop, T value) const
    {
        // The old value has to be read before the setter runs, since both work on the same style.
        // The zero start gives the comparison a defined value.
        T old{};
        bool held = get(working, &old, prop) == 0;
        set(working, value, prop);
        // The comparison is exact, which suits numbers, switches and identifiers. Doubles,
        // distances and texts have their own versions below. The value has been written by now
        // even when the result is false.
        return !held || old != value;
    }
    bool setInt(DimStyleProp prop, Int32 value) const
    {
        return replace<Int32>(qxDimStyle_getIntegerProp, qxDimStyle_setIntegerProp, prop, value);
    }
    bool setBool(DimStyleProp prop, bool value) const
    {
        return replace<bool>(qxDimStyle_getBoolIntProp, qxDimStyle_setBoolIntProp, prop, value);
    }
    /* a value with its override switch: the switch set, and both marked with it */
    void overrideSwitch(DimStyleProp flag, DimStyleProp value, bool own) const
    {
        // The value itself must already be in the working style, because only the switch is
        // written here. With own false the switch goes off and both marks are cleared, so an
        // earlier override does not survive.
        qxDimStyle_setBoolIntProp(working, own, flag);
        mark(flag, own);
        mark(value, own);
    }
    bool setDouble(DimStyleProp prop, double value) const
    {
        double old = 0;
        bool held = qxDimStyle_getDoubleProp(working, &old, prop) == 0;
        qxDimStyle_setDoubleProp(working, value, prop);
        // Differences within the tolerance count as no change, so rounding from unit conversion
        // does not turn into an override. The new value is stored all the same.
        return !held || !qxMath_compareDoubles(old, value, errorScale);
    }
    /* a distance in units of resolution; the tolerance scales with the old value */
    bool setDistance(DimStyleProp prop, double value, bool relative) const
    {
        double old = 0;
        bool held = qxDimStyle_getDistanceProp(working, &old, dgnModel, prop) == 0;
        qxDimStyle_setDistanceProp(working, value, dgnModel, prop);
        // With relative set, an old value of 2000 is allowed 2000 times errorScale, and an old
        // value of 0 is allowed nothing. Without it the tolerance is errorScale for every size.
        return !held || !qxMath_compareDoubles(old, value, relative ? errorScale * std::fabs(old) : errorScale);
    }
    bool setText(DimStyleProp prop, const MSWChar* value) const
    {
        // One element longer than the count given to the getter. The content is compared only when
        // the getter succeeded, so the uninitialised buffer is never read after a failure.
        MSWChar old[MESSAGE_CHARS + 1];
        bool held = qxDimStyle_getMSWCharProp(working, old, MESSAGE_CHARS, prop) == 0;
        qxDimStyle_setMSWCharProp(working, value, prop);
        return !held || std::wcscmp(old, value) != 0;
    }
};

Int32 lineStyleNumber(const char* field, size_t bytes, DgnModelRefP model)
{
    // The feature keeps the name as an 8-bit field of fixed size, so its size is passed along and
    // the name is converted to wide text before the lookup.
    TChar name[MESSAGE_CHARS];
    qxData_textFromCp1252Field(name, MESSAGE_CHARS, field, bytes);
    return Int32(qxLineStyle_getNumberFromName(name, model, true));
}

/* the 8-bit symbol character as the style keeps it */
UInt16 symbolChar(char c)
{
    // The character goes through the same conversion as the name fields. A plain cast would
    // sign-extend characters above 127 where char is signed and give a different symbol.
    SymbFieldWide<2> wide(&c, 1);
    return UInt16(wide.s[0]);
}

// One row per terminator: the check that enables it, the symbol requested and the four style
// properties it can fill. The member pointers let a single loop serve all rows.
struct TerminatorProps
{
    Int32 QXLIB_SYMBOLOGYCHECKS::*check;
    QXLIB_TERMINATORSYMBOL QXLIB_ELEMENTSYMBOLOGY::*symbol;
    DimStyleProp type, character, font, cell;
    bool         markType;
};

// Kind is pasted into the property names, so Arrow yields
// DIMSTYLE_PROP_Terminator_ArrowType_INTEGER and its Char, Font and CellName relatives. A new row
// needs all four properties to exist under that pattern.
#define TERMINATOR(checkName, member, Kind, markType)                                                    \
    {&QXLIB_SYMBOLOGYCHECKS::checkName, &QXLIB_ELEMENTSYMBOLOGY::member,                                  \
     DIMSTYLE_PROP_Terminator_##Kind##Type_INTEGER, DIMSTYLE_PROP_Terminator_##Kind##Char_CHAR,           \
     DIMSTYLE_PROP_Terminator_##Kind##Font_FONT, DIMSTYLE_PROP_Terminator_##Kind##CellName_MSWCHAR, markType}

/* in the order the style takes them; the arrow's type is never marked */
const TerminatorProps TERMINATORS[] = {
    TERMINATOR(iDimSymArrow, dimArrowSymbol, Arrow, false),
    TERMINATOR(iDimSymOrigin, dimOriginSymbol, Origin, true),
    TERMINATOR(iDimSymStroke, dimStrokeSymbol, Stroke, true),
    TERMINATOR(iDimSymDot, dimDotSymbol, Dot, true),
    TERMINATOR(iDimSymNote, dimNoteSymbol, Note, true),
};
#undef TERMINATOR

void writeTerminators(const DimWrite& w)
{
    // Remembers whether at least one terminator was requested, since the uniform scale switch
    // belongs to all of them together and is left alone otherwise.
    bool any = false;
    for (const TerminatorProps& t : TERMINATORS)
    {
        if (!(w.checks.*t.check))
            continue;
        any = true;
        const QXLIB_TERMINATORSYMBOL& s = w.req.*t.symbol;
        // The type is written before markType is looked at, so the arrow gets its type too and
        // only the mark is left out. These marks follow a real change alone and do not go through
        // differs().
        bool changed = w.setInt(t.type, s.iType);
        if (t.markType && changed)
            w.mark(t.type, true);
        // A symbol needs a character and a font, a cell needs a name. For other types nothing more
        // is written, and the character, font or cell name already in the style stays.
        if (s.iType == QXSYMB_TERM_SYMBOL)
        {
            if (w.replace<UInt16>(qxDimStyle_getCharProp, qxDimStyle_setCharProp, t.character, symbolChar(s.cChar)))
                w.mark(t.character, true);
            if (w.replace<UInt32>(qxDimStyle_getFontProp, qxDimStyle_setFontProp, t.font, UInt32(s.iFont)))
                w.mark(t.font, true);
        }
        else if (s.iType == QXSYMB_TERM_CELL)
        {
            SymbFieldWide<sizeof s.cCellNameA> cell(s.cCellNameA, sizeof s.cCellNameA);
            if (w.setText(t.cell, cell.s))
                w.mark(t.cell, true);
        }
    }
    // Written once after the loop and not marked in the mask, unlike the terminator values
    // themselves.
    if (any)
        qxDimStyle_setBoolIntProp(w.working, w.req.bDimSymbolUniformScale != 0,
                                  DIMSTYLE_PROP_Terminator_UniformCellScale_BOOLINT);
}

/* The element style's values carried into the working style so that the new dimension keeps
   its size and units; 0, or QX_ERROR when the scale prompt was cancelled. */
int carryElementStyle(const DimWrite& w, const QXLIB_SYMBOLOGYWRITE* request, bool dimAnnotationScale,
                      double dimAnnotationScaleValue, wchar_t* message)
{
    // Each value is copied only when the element's style can supply it, so a failed read leaves
    // the working style as it was. These copies come after the feature's settings and win where
    // both write the same property.
    const DimensionStyle* e = w.element;
    DimensionStyle*       ws = w.working;
    double d = 0;
    bool   b = false;
    Int32  i = 0;

    if (w.checks.iDimAnnotationScale)
    {
        // When the feature asks for annotation scale, the scale found for the style is used if its
        // switch is on, otherwise the model's effective one. Style and mask are both set, so the
        // dimension carries its own scale.
        double scale = dimAnnotationScale ? dimAnnotationScaleValue : mdlModelRef_getEffectiveAnnotationScale(w.model);
        qxDimStyle_setDoubleProp(ws, scale, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE);
        w.mark(DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE, true);
        qxDimStyle_setBoolIntProp(ws, true, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT);
    }
    else
    {
        // Without that request the dimension keeps the scale it had. The scale is marked as an
        // override so that the working style's own does not replace it.
        if (qxDimStyle_getDoubleProp(e, &d, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE) == 0)
        {
            qxDimStyle_setDoubleProp(ws, d, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE);
            w.mark(DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE, true);
        }
        if (qxDimStyle_getBoolIntProp(e, &b, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT) == 0)
            qxDimStyle_setBoolIntProp(ws, b, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT);
    }
    // The mark is cleared in both cases: the switch is set in the working style but is not
    // recorded as an override, while the scale value is.
    w.mark(DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT, false);

    if (qxDimStyle_getBoolIntProp(e, &b, DIMSTYLE_PROP_Value_UseWorkingUnits_BOOLINT) == 0)
    {
        qxDimStyle_setBoolIntProp(ws, b, DIMSTYLE_PROP_Value_UseWorkingUnits_BOOLINT);
        UnitDefinition master, sub;
        // Explicit units matter only when the dimension does not follow the working units, so they
        // are read and copied only while that switch is off.
        if (!b && e->GetUnitsProp(master, sub, DIMSTYLE_PROP_Value_Units_UNITS) == SUCCESS)
            ws->SetUnitsProp(master, sub, DIMSTYLE_PROP_Value_Units_UNITS);
    }
    // Both switches are copied whether on or off, but only an on state is marked. For the
    // extension lines this replaces what the feature wrote earlier; comSymb_writeDimByDimStyle
    // applies the feature's wish to the finished dimension.
    for (DimStyleProp prop : {DIMSTYLE_PROP_Placement_UseReferenceScale_BOOLINT, DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT})
        if (qxDimStyle_getBoolIntProp(e, &b, prop) == 0)
        {
            qxDimStyle_setBoolIntProp(ws, b, prop);
            if (b)
                w.mark(prop, true);
        }
    if (qxDimStyle_getIntegerProp(e, &i, DIMSTYLE_PROP_General_Alignment_INTEGER) == 0)
        qxDimStyle_setIntegerProp(ws, i, DIMSTYLE_PROP_General_Alignment_INTEGER);

    int result = 0;
    double S = 0;
    // A scale of exactly 1.0 needs no question. Otherwise an interactive run asks, a silent run
    // keeps the existing scale, and any other run takes the last value left in s_dimScale.
    if (qxDimStyle_getDoubleProp(e, &S, DIMSTYLE_PROP_General_DimensionScale_DOUBLE) == 0)
    {
        if (S == 1.0)
            s_dimScale = 1.0;
        else if (request && request->bInteractive)
        {
            MSWChar value[MESSAGE_CHARS];
            // The prompt starts from the existing scale, so accepting it unchanged keeps the size.
            // A scale of 2.5 appears as 2.500000.
            std::swprintf(value, MESSAGE_CHARS, L"%lf", S);
            // The dialog edits a copy, so cancelling leaves the remembered toggle as it was.
            Int32 toggle = s_applyScale;
            int answer = qxDialogMsgBox_textOKCancel(
                value, &toggle, L"Dimension Scale",
                L"The existing dimension has a scale applied. Enter the scale for the new dimension.", L"Scale Factor",
                nullptr, nullptr, nullptr, nullptr, L"Apply this scale", 0);
            if (answer == ACTIONBUTTON_OK)
            {
                s_applyScale = toggle;
                // The sign is dropped, so an entry of -2.5 gives a scale of 2.5.
                s_dimScale = std::fabs(std::wcstod(value, nullptr));
            }
            else
            {
                // The remaining steps still run on the working style, but the error makes the
                // caller drop the new dimension, so none of it reaches the model.
                result = QX_ERROR;
                std::swprintf(message, MESSAGE_CHARS, L"%ls", L"Change All operation aborted by user.");
            }
        }
        else if (request && request->bSilent)
            s_dimScale = S;
        // The toggle has the last word. With an existing scale of 2, an answer of 3 with the
        // toggle on writes 3; with it off, 1.0 is written.
        if (!s_applyScale)
            s_dimScale = 1.0;
        qxDimStyle_setDoubleProp(ws, s_dimScale, DIMSTYLE_PROP_General_DimensionScale_DOUBLE);
        // The mark is left out only when the dimension had a named style and its scale is kept
        // within tolerance. With a named style and an existing scale of 2, writing 2 sets no mark
        // and writing 1 does.
        if (!(w.named && qxMath_compareDoubles(s_dimScale, S, w.errorScale * S)))
            w.mark(DIMSTYLE_PROP_General_DimensionScale_DOUBLE, true);
    }

    if (qxDimStyle_getBoolIntProp(e, &b, DIMSTYLE_PROP_General_UseMinLeader_BOOLINT) == 0)
        qxDimStyle_setBoolIntProp(ws, b, DIMSTYLE_PROP_General_UseMinLeader_BOOLINT);
    return result;
}

DimensionStylePtr styleByName(const MSWChar* name, DgnModelRefP model)
{
    // The search covers the model's own file and the style libraries. Callers must test the
    // result, since a name found in neither place gives no style.
    return DimensionStyle::GetByName(name, mdlModelRef_getDgnFile(model), StyleIteratorMode::ActiveFileAndLibraries);
}

} // namespace

// Call this before a new run. The scale and the toggle are static and outlive each call, so an
// earlier answer would otherwise apply to unrelated dimensions.
void comSymbWrite_resetDimScale()
{
    s_dimScale = 1.0;
    s_applyScale = 1;
}

int comSymbWrite_setDimStyleProps(DimensionStyle* working, DimensionStyle* namedCurrent, DimensionStyle* elementStyle,
                                  QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model, DimStylePropMask* mask,
                                  wchar_t* message, QXLIB_SYMBOLOGYWRITE* request)
{
    // Filled in first so that a return for a missing argument already carries a text. It stays
    // there on success too, so callers must go by the return value and not by the message.
    if (message)
        std::swprintf(message, MESSAGE_CHARS, L"Unknown internal error code: %d", UNKNOWN_ERROR);
    if (!working || !feature)
        return QX_ERROR;
    // Lets the steps below write their message without testing for null when the caller wants no
    // text.
    wchar_t ownMessage[MESSAGE_CHARS];
    if (!message)
        message = ownMessage;
    if (!model)
        model = mdlModelRef_getActive();

    const QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    const QXLIB_SYMBOLOGYCHECKS&  c = feature->checks;
    const QXLIB_ELEMENTSYMBOLOGY* elm = request ? request->pElementSymbology : nullptr;
    // The values are matched to the members of DimWrite by position, so the order here must follow
    // the order of the declaration.
    DimWrite w{working, namedCurrent, elementStyle, r, c, elm, model, mdlModelRef_getDgnModel(model), mask,
               tools_getErrorScale(model)};
    // Converts the text height and width into units of resolution, which setDistance expects.
    const double units = qxDgnFile_getUnitsByModel(model);
    int result = 0;

    if (c.iDimStyle)
    {
        // Only the name inside the working style changes here, and a name that stands for no style
        // is stored as empty text. Finding the style itself is up to the caller.
        SymbFieldWide<sizeof r.cDimStyleA> name(r.cDimStyleA, sizeof r.cDimStyleA);
        qxDimStyle_setMSWCharProp(working, comSymb_dimStyleIsNone(name.s) ? L"" : name.s,
                                  DIMSTYLE_PROP_General_DimStyleName_MSWCHAR);
    }

    if (c.iTextStyle)
    {
        // Read before the style is changed, because the mark depends on whether the id really
        // differs.
        UInt32 oldId = 0;
        qxDimStyle_getTextStyleProp(working, &oldId, DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
        if (comSymb_textStyleIsNoneA(r.cTextStyleA))
        {
            // No text style is expressed as an unnamed style with id 0. Both the id and the style
            // content are replaced, and the mark is set only when a text style was in use before.
            std::shared_ptr<DgnTextStyle> none = DgnTextStyle::Create(L"", mdlModelRef_getDgnFile(model));
            if (none)
            {
                none->SetID(0);
                working->SetTextStyleProp(0u, DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
                working->SetTextStyleProp(*none, DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE);
            }
            if (oldId != 0)
                w.mark(DIMSTYLE_PROP_Text_TextStyleID_INTEGER, true);
        }
        else
        {
            SymbFieldWide<sizeof r.cTextStyleA> name(r.cTextStyleA, sizeof r.cTextStyleA);
            MdlTextStyle* style = nullptr;
            UInt32 id = 0;
            // A missing text style does not end the function: the other settings are still
            // written, but the result stays QX_ERROR and the message names the style and the
            // feature.
            if (mdlTextStyle_getByName(&style, &id, name.s, model, false) != SUCCESS)
            {
                SymbFieldWide<sizeof feature->cNameA> featureName(feature->cNameA, sizeof feature->cNameA);
                result = QX_ERROR;
                std::swprintf(message, MESSAGE_CHARS,
                              L"WARNING: text style '%ls' is not defined in this model. The feature '%ls' could not be "
                              L"applied.",
                              name.s, featureName.s);
            }
            else
            {
                working->SetTextStyleProp(id, DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
                if (id != oldId)
                    w.mark(DIMSTYLE_PROP_Text_TextStyleID_INTEGER, true);
            }
            mdlTextStyle_free(style);
        }
    }

    /* sizes are given at the annotation scale: the style's own, else the element's */
    bool   dimAnnotationScale = r.bDimAnnotationScale != 0;
    double dimAnnotationScaleValue = r.dDimAnnotationScale;
    qxDimStyle_getBoolIntProp(working, &dimAnnotationScale, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT);
    qxDimStyle_getDoubleProp(working, &dimAnnotationScaleValue, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE);
    double H = r.dDimTextHeight, W = r.dDimTextWidth, L = r.dDimTerminatorMinLeader;
    double divisor = 0;
    if (dimAnnotationScale)
        divisor = dimAnnotationScaleValue;
    else if (elm && (r.iAnnotationScaleOn || elm->iAnnotationScaleOn))
        divisor = elm->dAnnotationScale;
    // With a divisor of 2 a requested height of 5 is stored as 2.5. A divisor of zero or less
    // leaves the sizes as given, which also prevents a division by zero.
    if (divisor > 0)
        H /= divisor, W /= divisor, L /= divisor;
    /* the reader keeps the minimum leader relative to the text's proportions: undo that, with
       the proportions the dimension's text will have */
    const double textWidth = c.iDimTextWidth ? r.dDimTextWidth : elm ? elm->dDimTextWidth : 0;
    const double textHeight = c.iDimTextHeight ? r.dDimTextHeight : elm ? elm->dDimTextHeight : 0;
    // The undivided sizes serve here because the annotation scale cancels out in the ratio. A
    // leader of 4 with text 3 wide and 6 high becomes 2. If either size is 0 the leader is left as
    // it is.
    if (textWidth != 0 && textHeight != 0)
        L *= textWidth / textHeight;

    if (c.iDimTextHeight)
    {
        // The innermost call stores the height before the switch is decided. The override goes on
        // when the dimension had no named style or the height moved beyond the relative tolerance,
        // and off otherwise.
        w.overrideSwitch(DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT, DIMSTYLE_PROP_Text_Height_DISTANCE,
                         w.differs(w.setDistance(DIMSTYLE_PROP_Text_Height_DISTANCE, H * units, true)));
    }
    if (c.iDimTextWidth)
    {
        w.overrideSwitch(DIMSTYLE_PROP_Text_OverrideWidth_BOOLINT, DIMSTYLE_PROP_Text_Width_DISTANCE,
                         w.differs(w.setDistance(DIMSTYLE_PROP_Text_Width_DISTANCE, W * units, true)));
    }

    struct IntSetting { Int32 QXLIB_SYMBOLOGYCHECKS::*check; DimStyleProp prop; Int32 value; };
    const IntSetting ints[] = {
        {&QXLIB_SYMBOLOGYCHECKS::iDimTextFrame, DIMSTYLE_PROP_Text_FrameType_INTEGER, r.iDimTextFrame},
        {&QXLIB_SYMBOLOGYCHECKS::iDimNotesFrame, DIMSTYLE_PROP_MLNote_FrameType_INTEGER, r.iDimNotesFrame},
        {&QXLIB_SYMBOLOGYCHECKS::iDimJustification, DIMSTYLE_PROP_Text_Justification_INTEGER, r.iDimTextJustification},
    };
    // The check comes first in the condition because setInt writes to the style, and an unchecked
    // setting must not be touched. These settings are marked on a real change only, with or
    // without a named style.
    for (const IntSetting& s : ints)
        if (c.*s.check && w.setInt(s.prop, s.value))
            w.mark(s.prop, true);
    if (c.iDimTextOrient && w.setBool(DIMSTYLE_PROP_Text_Horizontal_BOOLINT, r.iDimTextOrientation != 0))
        w.mark(DIMSTYLE_PROP_Text_Horizontal_BOOLINT, true);
    if (c.iDimTextLocation && w.setInt(DIMSTYLE_PROP_Text_Location_INTEGER, r.iDimTextLocation))
        w.mark(DIMSTYLE_PROP_Text_Location_INTEGER, true);

    // Margins go through differs(), so without a named style they are marked even when the value
    // is unchanged.
    if (c.iDimLeftMargin && w.differs(w.setDouble(DIMSTYLE_PROP_Text_HorizontalMargin_DOUBLE, r.dDimTextMargin)))
        w.mark(DIMSTYLE_PROP_Text_HorizontalMargin_DOUBLE, true);
    if (c.iDimLowerMargin && w.differs(w.setDouble(DIMSTYLE_PROP_Text_VerticalMargin_DOUBLE, r.dDimTextVerticalMargin)))
        w.mark(DIMSTYLE_PROP_Text_VerticalMargin_DOUBLE, true);

    if (c.iDimTextFont)
    {
        SymbFieldWide<sizeof r.cDimTextFontA> name(r.cDimTextFontA, sizeof r.cDimTextFontA);
        int number = 0;
        UInt32 old = 0;
        // The old font has to be fetched before the new one is set, as the override depends on
        // comparing the two.
        qxDimStyle_getFontProp(working, &old, DIMSTYLE_PROP_General_Font_FONT);
        if (qxText_getFontNumFromNameAndModel(&number, name.s, -1, model, true, true) == 0)
            qxDimStyle_setFontProp(working, UInt32(number), DIMSTYLE_PROP_General_Font_FONT);
        else
            number = 0;
        w.overrideSwitch(DIMSTYLE_PROP_Text_Font_BOOLINT, DIMSTYLE_PROP_General_Font_FONT,
                         !namedCurrent || UInt32(number) != old);
    }
    if (c.iDimTextColour)
    {
        qxDimStyle_setColorProp(working, r.iDimTextColour, DIMSTYLE_PROP_Text_Color_COLOR);
        // A requested text colour always becomes an override; there is no comparison with the old
        // colour.
        w.overrideSwitch(DIMSTYLE_PROP_Text_OverrideColor_BOOLINT, DIMSTYLE_PROP_Text_Color_COLOR, true);
    }
    if (c.iDimTextWeight)
    {
        bool   textWeightOwn = false, got = false;
        UInt32 effective = 0;
        // Finds the weight the text is drawn with now: its own when the override switch is on,
        // otherwise the general weight of the dimension.
        if (elementStyle)
        {
            qxDimStyle_getBoolIntProp(elementStyle, &textWeightOwn, DIMSTYLE_PROP_Text_OverrideWeight_BOOLINT);
            got = qxDimStyle_getWeightProp(elementStyle, &effective,
                                           textWeightOwn ? DIMSTYLE_PROP_Text_Weight_WEIGHT
                                                         : DIMSTYLE_PROP_General_Weight_WEIGHT) == 0;
        }
        qxDimStyle_setWeightProp(working, r.iDimTextWeight, DIMSTYLE_PROP_Text_Weight_WEIGHT);
        // With a named style and a current weight of 3, a request for 3 turns the switch off and a
        // request for 5 turns it on. If the current weight cannot be read the switch goes on.
        qxDimStyle_setBoolIntProp(working, !namedCurrent || !got || r.iDimTextWeight != effective,
                                  DIMSTYLE_PROP_Text_OverrideWeight_BOOLINT);
        // The decision is kept in the working style alone; both marks are cleared whatever the
        // switch says.
        w.mark(DIMSTYLE_PROP_Text_OverrideWeight_BOOLINT, false);
        w.mark(DIMSTYLE_PROP_Text_Weight_WEIGHT, false);
    }

    if (c.iDimExtensionLines && w.differs(w.setBool(DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT, r.bDimExtensionLines != 0)))
        w.mark(DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT, true);

    struct DoubleSetting { Int32 QXLIB_SYMBOLOGYCHECKS::*check; DimStyleProp prop; double value; };
    // The minimum leader is the adjusted L from above, while the other values go in as the feature
    // holds them.
    const DoubleSetting doubles[] = {
        {&QXLIB_SYMBOLOGYCHECKS::iDimExtOffset, DIMSTYLE_PROP_ExtensionLine_Offset_DOUBLE, r.dDimExtensionOffset},
        {&QXLIB_SYMBOLOGYCHECKS::iDimExtExtension, DIMSTYLE_PROP_ExtensionLine_Extend_DOUBLE, r.dDimExtensionExtend},
        {&QXLIB_SYMBOLOGYCHECKS::iDimMinLeader, DIMSTYLE_PROP_Terminator_MinLeader_DOUBLE, L},
        {&QXLIB_SYMBOLOGYCHECKS::iDimTermWidth, DIMSTYLE_PROP_Terminator_Width_DOUBLE, r.dDimTerminatorWidth},
        {&QXLIB_SYMBOLOGYCHECKS::iDimTermHeight, DIMSTYLE_PROP_Terminator_Height_DOUBLE, r.dDimTerminatorHeight},
    };
    for (const DoubleSetting& s : doubles)
        if (c.*s.check && w.differs(w.setDouble(s.prop, s.value)))
            w.mark(s.prop, true);
    if (c.iDimStackOffset && w.differs(w.setDistance(DIMSTYLE_PROP_General_StackOffset_DISTANCE, r.dDimStackOffset, false)))
        w.mark(DIMSTYLE_PROP_General_StackOffset_DISTANCE, true);

    if (c.iDimExtColour)
    {
        // The colour is compared with the element's own style, not with the working style as the
        // weight and line style below are. Without an element style the override is switched on.
        UInt32 elementColour = 0;
        bool got = elementStyle &&
                   qxDimStyle_getColorProp(elementStyle, &elementColour, DIMSTYLE_PROP_ExtensionLine_Color_COLOR) == 0;
        qxDimStyle_setColorProp(working, r.iDimExtensionColour, DIMSTYLE_PROP_ExtensionLine_Color_COLOR);
        w.overrideSwitch(DIMSTYLE_PROP_ExtensionLine_OverrideColor_BOOLINT, DIMSTYLE_PROP_ExtensionLine_Color_COLOR,
                         !namedCurrent || !got || elementColour != r.iDimExtensionColour);
    }
    if (c.iDimExtWeight)
    {
        bool changed = w.replace<UInt32>(qxDimStyle_getWeightProp, qxDimStyle_setWeightProp,
                                         DIMSTYLE_PROP_ExtensionLine_Weight_WEIGHT, r.iDimExtensionWeight);
        w.overrideSwitch(DIMSTYLE_PROP_ExtensionLine_OverrideWeight_BOOLINT, DIMSTYLE_PROP_ExtensionLine_Weight_WEIGHT,
                         w.differs(changed));
    }
    if (c.iDimExtStyle)
    {
        // Line styles are compared by number, so the requested name is resolved in the model
        // first.
        bool changed = w.replace<Int32>(qxDimStyle_getLineStyleProp, qxDimStyle_setLineStyleProp,
                                        DIMSTYLE_PROP_ExtensionLine_LineStyle_LINESTYLE,
                                        lineStyleNumber(r.cDimExtensionStyleA, sizeof r.cDimExtensionStyleA, model));
        w.overrideSwitch(DIMSTYLE_PROP_ExtensionLine_OverrideLineStyle_BOOLINT,
                         DIMSTYLE_PROP_ExtensionLine_LineStyle_LINESTYLE, w.differs(changed));
    }

    /* the terminators override what the element itself will look like */
    if (c.iDimTermColour)
    {
        // The comparison colour is the feature's if it sets one, otherwise the element's present
        // one, otherwise 0. If the element will be drawn in colour 3, a terminator colour of 3
        // leaves the switch off and 4 turns it on.
        UInt32 colour = c.iColour ? r.iColour : elm ? elm->iColour : 0;
        qxDimStyle_setBoolIntProp(working, r.iDimTerminatorColour != colour, DIMSTYLE_PROP_Terminator_OverrideColor_BOOLINT);
        qxDimStyle_setColorProp(working, r.iDimTerminatorColour, DIMSTYLE_PROP_Terminator_Color_COLOR);
    }
    if (c.iDimTermWeight)
    {
        UInt32 weight = c.iWeight ? r.iWeight : elm ? elm->iWeight : 0;
        qxDimStyle_setBoolIntProp(working, r.iDimTerminatorWeight != weight, DIMSTYLE_PROP_Terminator_OverrideWeight_BOOLINT);
        qxDimStyle_setWeightProp(working, r.iDimTerminatorWeight, DIMSTYLE_PROP_Terminator_Weight_WEIGHT);
    }
    if (c.iDimTermStyle)
    {
        // Names are compared without regard to case, so two spellings of one style do not cause an
        // override. With neither a feature style nor an element to compare with, the terminator
        // name is compared with empty text.
        const char* style = c.iStyle ? r.cLineStyleA : elm ? elm->cLineStyleA : "";
        qxDimStyle_setBoolIntProp(working, qxStringMatch_cmpNoCaseA(r.cDimTerminatorStyleA, style) != 0,
                                  DIMSTYLE_PROP_Terminator_OverrideLineStyle_BOOLINT);
        qxDimStyle_setLineStyleProp(working, lineStyleNumber(r.cDimTerminatorStyleA, sizeof r.cDimTerminatorStyleA, model),
                                    DIMSTYLE_PROP_Terminator_LineStyle_LINESTYLE);
    }

    if (c.iDimTerminatorFit && w.setInt(DIMSTYLE_PROP_General_FitOption_INTEGER, r.iDimTerminatorOrientation))
        w.mark(DIMSTYLE_PROP_General_FitOption_INTEGER, true);
    if (c.iDimArrowHead && w.setInt(DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER, r.iDimArrowhead))
        w.mark(DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER, true);

    writeTerminators(w);

    // This has to stay the last step, since the element's values must replace what the working
    // style brought along. A failure here or in the text style step is enough to fail the whole
    // call.
    if (elementStyle && carryElementStyle(w, request, dimAnnotationScale, dimAnnotationScaleValue, message) != 0)
        result = QX_ERROR;
    return result;
}

int comSymb_writeDimByDimStyle(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr, bool*,
                               QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model, QXLIB_SYMBOLOGYWRITE* request, bool)
{
    // The arguments are tested before the copy is made, so this return has no finished copy to
    // release. From here on *newDescr is owned by this function until it returns 0, when it passes
    // to the caller.
    if (!feature || !element || !newDescr || mdlElmdscr_new(newDescr, nullptr, element) != SUCCESS || !*newDescr)
        return QX_ERROR;
    if (!model)
        model = mdlModelRef_getActive();
    // The existing style is read from the descriptor's element when there is one, while the new
    // dimension is always copied from element.
    const MSElement*  offered = elementDescr ? &elementDescr->el : element;
    DimensionHandler* handler = DimensionHandler::GetFor(offered);
    DimensionStylePtr elementStyle = handler ? handler->GetDimensionStyle(offered, model) : nullptr;
    DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
    mdlDim_setOverrides(newDescr, nullptr);

    wchar_t message[MESSAGE_CHARS] = L"";
    DimensionStylePtr working, named;
    int status = 0;
    // With a defined style, the working style is the one the feature names and the element's
    // current style serves for comparison. Otherwise the working style is built from the dimension
    // itself and named stays null.
    if (comSymb_isDimStyleDefined(feature))
    {
        MSWChar current[MESSAGE_CHARS];
        // A dimension without a style name leaves named null, which makes differs() treat all
        // values as overrides.
        if (qxDim_getDimStyleName(current, element, model) == 0 && current[0])
            named = styleByName(current, model);
        SymbFieldWide<sizeof feature->required.cDimStyleA> wanted(feature->required.cDimStyleA,
                                                                   sizeof feature->required.cDimStyleA);
        working = styleByName(wanted.s, model);
        // The message is still empty at this point, so an unknown dimension style fails without a
        // message box.
        if (!working)
            status = QX_ERROR;
    }
    else
    {
        // The style data must be removed from the copy before the working style is read from it
        // below, otherwise the old style's values would be taken over again.
        if (feature->checks.iDimStyle)
        {
            qxDimStyle_removeStyleFromElm(&(*newDescr)->el);
            qxDim_removeAllStyleData(&(*newDescr)->el);
        }
        working = DimensionStyle::Create(L"dimStylePtr", mdlModelRef_getDgnFile(model));
        if (!working || qxDimStyle_setFromDimension(working.get(), &(*newDescr)->el, model) != 0)
            status = QX_ERROR;
    }

    if (status == 0)
        status = comSymbWrite_setDimStyleProps(working.get(), named.get(), elementStyle.get(), feature, model, mask.get(),
                                               message, request);
    if (status == 0)
    {
        /* a style the host refuses leaves no finished dimension */
        int applied = qxDim_applyDimensionStyleStatus(newDescr, working.get(), mask.get(), model);
        if (applied != SUCCESS)
        {
            status = QX_ERROR;
            std::swprintf(message, MESSAGE_CHARS, L"Unknown internal error code: %d", applied);
        }
    }
    if (status == 0)
    {
        const QXLIB_ELEMENTSYMBOLOGY* elm = request ? request->pElementSymbology : nullptr;
        bool on = feature->required.bDimExtensionLines != 0;
        // Set directly on the new dimension because the element's own switch was carried into the
        // working style last. It is skipped when the element is known to show the requested state
        // already.
        if (feature->checks.iDimExtensionLines && (!elm || on != (elm->bDimExtensionLines != 0)))
        {
            mdlDim_setExtensionLine(newDescr, 0, on);
            mdlDim_setExtensionLine(newDescr, -1, on);
        }
        return 0;
    }

    // Failures after the copy was made end here. The copy is freed and the pointer cleared, so the
    // caller cannot use or free it again.
    mdlElmdscr_freeAll(newDescr);
    *newDescr = nullptr;
    if (request)
    {
        // The request is told that nothing was written even when no box is shown. The box needs an
        // interactive run and a message text.
        request->bWritten = 0;
        if (request->bInteractive && message[0])
            qxDialog_openMessageBox(WARNING_BOX, message, MSGBOX_ICON_WARNING);
    }
    return QX_ERROR;
}

int comSymb_writeDimension(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr,
                           bool* descriptorMade, QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model,
                           QXLIB_SYMBOLOGYWRITE* request, bool dimensionTextDiffers)
{
    // The request is required here, although comSymb_writeDimByDimStyle itself can work without
    // one.
    if (!element || !newDescr || !descriptorMade || !feature || !request)
        return QXSYMB_WRITE_NOCHANGE;
    // The flag is set only after success, so on failure it keeps the caller's value and *newDescr
    // holds no new descriptor. The inner function does not use the flag or the last argument.
    if (comSymb_writeDimByDimStyle(element, elementDescr, newDescr, descriptorMade, feature, model, request,
                                   dimensionTextDiffers) != 0)
        return QXSYMB_WRITE_NOCHANGE;
    *descriptorMade = true;
    return QXSYMB_WRITE_NEWDSCR_STOP;
}
