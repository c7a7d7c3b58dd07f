/* Moving a feature's settings to and from the host's active settings, and checking that the
   active settings meet a feature. */
#include "featureActiveSettings.h"
#include "featureForest.h"
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include "comLog.h"
#include "comSymbMatch.h"
#include "draftFeature.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureKeyinBuild.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "qxCell.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxDim.h"
#include "qxLevel.h"
#include "qxLineStyle.h"
#include "qxParams.h"
#include "qxText.h"
#include "qxTextStyle.h"
#include "toolsServices.h"
#include "winCrt.h"

// The host element type that makes feature_getActiveSettings take level, colour, weight and line
// style from the dimension settings instead of the element settings.
#define HOST_TYPE_DIMENSION      33
// Bit of LineStyleParams.modifiers that says the scale member counts. Applying sets or clears it
// with the scale; reading back takes the scale only when it is set.
#define LINESTYLE_SCALE_BIT      0x1u
// Stands for no style in both directions: a dimension style of this name is not applied, and an
// empty active text style is stored under it.
#define NO_STYLE_NAME            L"Style (none)"

namespace {

using Dialog = QXLIB_SYMBOLOGYDIALOG;
using Checks = QXLIB_SYMBOLOGYCHECKS;
using Symbology = QXLIB_ELEMENTSYMBOLOGY;

// Hatch angles are degrees in a feature and radians in the host, so applyHatch multiplies by this
// (45 becomes about 0.785) and readHatch multiplies by its inverse.
constexpr double kDegreesToRadians = M_PI / 180.0;
// Counts characters without the terminator, so a buffer that takes a name of this length needs
// kNameChars + 1.
constexpr size_t kNameChars = 512;

#define WIDE(field) SYMB_FIELD_WIDE(field)
// Declares a local whose member s holds the text, for places that need the same converted name
// more than once.
#define WIDE_LOCAL(name, field) SYMB_FIELD_WIDE_VAR(name, field)

/* the same as the build's text */
template <size_t N>
struct Text
{
    // The constructor passes this same 4 * N as the capacity, so the two have to change together.
    TChar s[4 * N];
    Text(const char* field, size_t bytes) { qxData_textFromCp1252Field(s, 4 * N, field, bytes); }
};

/* The first failing host status of one apply; every failure is logged with its setting. */
class Outcome
{
public:
    // Keeps the pointer and makes no copy, so the name must outlive the object.
    // featureSettings_setActive passes the dialog's own name field, which does.
    explicit Outcome(const char* featureName) : name_(featureName) {}

    // Zero counts as success and leaves no trace. Statuses 0, 5, 0, 7 give two log lines and a
    // result of 5, so a late failure cannot hide an earlier one.
    void note(int status, const TChar* setting)
    {
        if (status == 0)
            return;
        if (first_ == 0)
            first_ = status;
        TChar name[256];
        qxData_textFromCp1252Field(name, sizeof name / sizeof *name, name_, 255);
        comLog_message(true, 0, TEXT("Feature '%s': the active %s could not be set (status %d)."), name, setting,
                       status);
    }
    int result() const { return first_; }

private:
    const char* name_;
    int first_ = 0;
};

// Returns the host's status so that callers can hand it straight to Outcome::note.
int setTextParam(const char* field, size_t bytes, int param)
{
    TChar text[4 * 1024];
    qxData_textFromCp1252Field(text, sizeof text / sizeof *text, field, bytes);
    return qxParams_setActiveTChar(text, param);
}
// Takes the size with sizeof, so the field must be a real array member. A pointer would compile
// too, but then only as many bytes as a pointer has would be read.
#define SET_TEXT(field, param) setTextParam(field, sizeof(field), param)

/* the parameter's text into a field, cut to maxChars characters */
void getTextParam(char* field, size_t bytes, int param, size_t maxChars)
{
    // The status of the host call is not looked at. The text starts empty, so when the host writes
    // nothing the field is handed an empty text and not its former name.
    wchar_t text[kNameChars + 1] = L"";
    if (maxChars > kNameChars)
        maxChars = kNameChars;
    qxParams_getActiveWChar(text, int(maxChars), param);
    symbText_toField(field, bytes, text);
}

/* (unsigned)-1 when the file knows no such style */
UInt32 styleNumber(const char* field, size_t bytes, DgnModelRefP model)
{
    // The size is capped at 64 to fit Text<64>: a 512-byte field is read in its first 64 bytes,
    // while a shorter field is read to its own size and not beyond it.
    Text<64> name(field, bytes < 64 ? bytes : 64);
    return qxLineStyle_getNumberFromName(name.s, model, true);
}
#define STYLE_NUMBER(field, model) styleNumber(field, sizeof(field), model)

void styleName(char* field, size_t bytes, UInt32 number, DgnModelRefP model)
{
    // A feature stores names where the host works with numbers. As in fontName and levelName
    // below, the buffer starts empty, so a number for which the host writes no name passes an
    // empty text to the field.
    wchar_t name[QXLINESTYLE_NAME_MAX + 1] = L"";
    qxLineStyle_getNameFromNumber(name, number, model);
    symbText_toField(field, bytes, name);
}

void fontName(char* field, size_t bytes, UInt32 number, DgnModelRefP model)
{
    wchar_t name[256] = L"";
    qxText_getFontNameFromNum(name, int(number), model);
    symbText_toField(field, bytes, name);
}

void levelName(char* field, size_t bytes, UInt32 id, DgnModelRefP model)
{
    wchar_t name[kNameChars + 1] = L"";
    qxLevel_getNameFromId(name, id, model, true, false);
    symbText_toField(field, bytes, name);
}

/* ---- applying ---- */

void applyLineStyle(Dialog* d, bool applyScale, double factor, Outcome& out)
{
    // Not const, because the custom-style branch below stores the merged line-style parameters in
    // the feature itself.
    Symbology& r = d->required;
    WIDE_LOCAL(style, r.cLineStyleA);
    if (!qxSymb_isCustomLineStyle(style.s))
    {
        // A style that is not custom is set by number. The lookup's -1 is turned into QX_ERROR
        // before the host call, so an unknown name is logged and the active style stays as it was.
        UInt32 number = STYLE_NUMBER(r.cLineStyleA, qxDgnFile_getActiveModel());
        out.note(number == UInt32(-1) ? QX_ERROR : qxParams_setActiveInteger(Int32(number), ACTIVEPARAM_LINESTYLE),
                 TEXT("line style"));
        return;
    }
    // A custom style is set by name. Without the scale check the work ends after this, and the
    // host keeps its present line-style scale.
    out.note(SET_TEXT(r.cLineStyleA, ACTIVEPARAM_LINESTYLENAME), TEXT("line style"));
    if (!d->checks.iLineStyleScale)
        return;
    // The drawing factor counts only if the caller asks for it and the feature's style follows the
    // drawing scale: scale 2 with factor 50 gives 100, and stays 2 if either is off.
    double s = r.dLineStyleScale;
    if (applyScale && r.iLineStyleScaleByDrawingScale)
        s *= factor;
    // The active parameters are read first because the setter below takes the whole structure.
    // Only the scale and its bit are changed, so the other modifiers go back as the host had them.
    out.note(qxParams_getActiveLineStyleParams(&r.lineStyleParams, ACTIVEPARAM_LINESTYLEPARAMS),
             TEXT("line-style parameters"));
    r.lineStyleParams.scale = s;
    // A scale of zero or less switches scaling off by clearing the bit, though the number itself
    // is still stored.
    if (s > 0)
        r.lineStyleParams.modifiers |= LINESTYLE_SCALE_BIT;
    else
        r.lineStyleParams.modifiers &= ~LINESTYLE_SCALE_BIT;
    out.note(qxParams_setActiveLineStyleParams(&r.lineStyleParams, ACTIVEPARAM_LINESTYLEPARAMS),
             TEXT("line-style scale"));
}

// Sets the name twice, once for dimensions and once for placed text, since the host holds the two
// apart. Only the second can report a failure.
void applyTextStyle(const Dialog* d, Outcome& out)
{
    WIDE_LOCAL(name, d->required.cTextStyleA);
    qxDim_setActiveTextStyle(name.s);   /* says nothing about success */
    // No style has its own host call, so its display name is not sent as if it were the name of a
    // real style.
    if (comSymb_textStyleIsNone(name.s))
        out.note(qxTextStyle_setActiveNone(), TEXT("text style"));
    else
        out.note(SET_TEXT(d->required.cTextStyleA, ACTIVEPARAM_TEXTSTYLE), TEXT("text style"));
}

// A failure here is logged like the others and also shown in a message box. The status is kept in
// a variable because both need it.
void applyActiveCell(const Dialog* d, Outcome& out)
{
    int status = SET_TEXT(d->required.cCellNameA, ACTIVEPARAM_CELLNAME);
    out.note(status, TEXT("cell"));
    if (status != 0)
        qxDialog_openMessageBoxV(-97, 3,
                                 L"WARNING: Couldn't set the active cell to:\n '%s'.\n\nThis cell could not be found.",
                                 WIDE(d->required.cCellNameA));
}

/* each component of the scale in turn, as the host takes it one value at a time */
void setScaleComponents(const DPoint3d& scale, int param, Outcome& out)
{
    // The calls carry no component index, so the order x, y, z is all that tells them apart. Each
    // failure is noted by itself, which can give three log lines for one scale.
    out.note(qxParams_setActiveDouble(scale.x, param), TEXT("cell scale"));
    out.note(qxParams_setActiveDouble(scale.y, param), TEXT("cell scale"));
    out.note(qxParams_setActiveDouble(scale.z, param), TEXT("cell scale"));
}

// Runs when at least one of the three scale checks is on, and then sets the cell name, all scale
// components and the angle together. The cell kind selects the host parameters that receive them;
// a kind not listed changes nothing. readCells follows the same choice when reading back.
void applyCellScales(const Dialog* d, Outcome& out)
{
    const Symbology& r = d->required;
    switch (d->iCellKind)
    {
    case QXFEATURE_CELLKIND_Active:
    case QXFEATURE_CELLKIND_Compound:
    case QXFEATURE_CELLKIND_Typed:
        out.note(SET_TEXT(r.cCellNameA, ACTIVEPARAM_CELLNAME), TEXT("cell"));
        out.note(qxParams_setActiveDPoint3d(&r.scale, ACTIVEPARAM_SCALE), TEXT("scale"));
        out.note(qxParams_setActiveDouble(r.dAngleZ, ACTIVEPARAM_ANGLE), TEXT("angle"));
        break;
    case QXFEATURE_CELLKIND_Pattern:
    {
        out.note(SET_TEXT(r.cCellNameA, ACTIVEPARAM_PATTERNCELL), TEXT("pattern cell"));
        // Pattern cells take all three angles. The other kinds pass only dAngleZ, through the
        // general active angle.
        const DPoint3d angles{r.dAngleX, r.dAngleY, r.dAngleZ};
        out.note(qxParams_setActiveDPoint3d(&angles, ACTIVEPARAM_PATTERNANGLE), TEXT("pattern angles"));
        setScaleComponents(r.scale, ACTIVEPARAM_PATTERNSCALE, out);
        break;
    }
    case QXFEATURE_CELLKIND_Point:
        // Only the name differs from an active cell: scale and angle go to the same parameters, so
        // applying a point cell also changes them for ordinary cell placement.
        out.note(SET_TEXT(r.cCellNameA, ACTIVEPARAM_POINTCELL), TEXT("point cell"));
        out.note(qxParams_setActiveDPoint3d(&r.scale, ACTIVEPARAM_SCALE), TEXT("scale"));
        out.note(qxParams_setActiveDouble(r.dAngleZ, ACTIVEPARAM_ANGLE), TEXT("angle"));
        break;
    case QXFEATURE_CELLKIND_Terminator:
        out.note(SET_TEXT(r.cCellNameA, ACTIVEPARAM_TERMINATOR), TEXT("terminator cell"));
        out.note(qxParams_setActiveDouble(r.dAngleZ, ACTIVEPARAM_ANGLE), TEXT("angle"));
        setScaleComponents(r.scale, ACTIVEPARAM_TERMINATORSCALE, out);
        break;
    default:
        break;
    }
}

/* the dimension settings from the annotation scale to the terminator style */
void applyDimLines(const Dialog* d, double k)
{
    // These setters have no Outcome, so nothing in here affects the result of
    // featureSettings_setActive. Lengths are multiplied by k but not by the file's units, and
    // readDimensionSettings takes them back undivided: an offset of 0.5 with k = 100 is passed as
    // 50.
    const Checks& c = d->checks;
    const Symbology& r = d->required;
    DgnModelRefP model = qxDgnFile_getActiveModel();
    if (c.iDimAnnotationScale)
        qxDim_setActiveAnnotationScale(r.dDimAnnotationScale, r.bDimAnnotationScale != 0);
    if (c.iDimStackOffset)
        qxDim_setActiveStackOffset(r.dDimStackOffset * k);
    // Colour, weight, style and level have no dimension checks of their own. The same four checks
    // have already set the element's symbology, so one apply changes both.
    if (c.iColour)
        qxDim_setActiveDimColour(r.iColour, true);
    if (c.iWeight)
        qxDim_setActiveDimWeight(r.iWeight, true);
    if (c.iStyle)
    {
        // An unknown name leaves the active dimension style alone without a log entry, unlike
        // applyLineStyle. The extension and terminator styles below follow the same rule.
        UInt32 number = STYLE_NUMBER(r.cLineStyleA, model);
        if (number != UInt32(-1))
            qxDim_setActiveDimLineStyle(Int32(number), true);
    }
    if (c.iLevel)
    {
        // The id is used only when the lookup returns 0, so the initial 0 does not reach the host
        // as a level.
        unsigned id = 0;
        if (qxLevel_getIdFromName(&id, WIDE(r.cLevelNameA), model, true, false) == 0)
            qxDim_setActiveDimLevel(id, true);
    }
    if (c.iDimExtColour)
        qxDim_setActiveExtColour(r.iDimExtensionColour, true);
    if (c.iDimExtWeight)
        qxDim_setActiveExtWeight(r.iDimExtensionWeight, true);
    if (c.iDimExtStyle)
    {
        UInt32 number = STYLE_NUMBER(r.cDimExtensionStyleA, model);
        if (number != UInt32(-1))
            qxDim_setActiveExtStyle(Int32(number), true);
    }
    if (c.iDimExtensionLines)
        qxDim_setActiveExtLines(r.bDimExtensionLines != 0);
    if (c.iDimExtOffset)
        qxDim_setActiveExtOffset(r.dDimExtensionOffset * k);
    if (c.iDimExtExtension)
        qxDim_setActiveExtExtent(r.dDimExtensionExtend * k);
    if (c.iDimTerminatorFit)
        qxDim_setActiveTermTerm(r.iDimTerminatorOrientation);
    if (c.iDimArrowHead)
        qxDim_setActiveTermHead(r.iDimArrowhead);
    if (c.iDimTermWidth)
        qxDim_setActiveTermWidth(r.dDimTerminatorWidth * k);
    if (c.iDimTermHeight)
        qxDim_setActiveTermHeight(r.dDimTerminatorHeight * k);
    if (c.iDimMinLeader)
        qxDim_setActiveTermMinLeader(r.dDimTerminatorMinLeader * k);
    if (c.iDimTermColour)
        qxDim_setActiveTermColour(r.iDimTerminatorColour, true);
    if (c.iDimTermWeight)
        qxDim_setActiveTermWeight(r.iDimTerminatorWeight, true);
    if (c.iDimTermStyle)
    {
        UInt32 number = STYLE_NUMBER(r.cDimTerminatorStyleA, model);
        if (number != UInt32(-1))
            qxDim_setActiveTermStyle(Int32(number), true);
    }
}

using SymbolSetter = int (*)(int, const MSWChar*, const UInt32*, const MSWChar*);
using SymbolGetter = int (*)(int*, MSWChar*, UInt32*, MSWChar*);

// One terminator symbol with its check, its place in the symbology and its host setter and getter.
// Applying walks the table itself while reading goes through kReadOrder, so a new row also needs
// an entry there.
struct SymbolRow
{
    Int32 Checks::*check;
    QXLIB_TERMINATORSYMBOL Symbology::*symbol;
    SymbolSetter set;
    SymbolGetter get;
};

/* in the order the settings are applied; reading back takes origin before stroke */
const SymbolRow kSymbols[] = {
    {&Checks::iDimSymArrow, &Symbology::dimArrowSymbol, qxDim_setActiveTerminatorSymbolArrow,
     qxDim_getActiveTerminatorSymbolArrow},
    {&Checks::iDimSymStroke, &Symbology::dimStrokeSymbol, qxDim_setActiveTerminatorSymbolStroke,
     qxDim_getActiveTerminatorSymbolStroke},
    {&Checks::iDimSymOrigin, &Symbology::dimOriginSymbol, qxDim_setActiveTerminatorSymbolOrigin,
     qxDim_getActiveTerminatorSymbolOrigin},
    {&Checks::iDimSymDot, &Symbology::dimDotSymbol, qxDim_setActiveTerminatorSymbolDot,
     qxDim_getActiveTerminatorSymbolDot},
    {&Checks::iDimSymNote, &Symbology::dimNoteSymbol, qxDim_setActiveTerminatorSymbolNote,
     qxDim_getActiveTerminatorSymbolNote},
};
// Indexes into kSymbols: arrow, origin, stroke, dot, note. Moving a row of the table changes what
// these numbers select.
const int kReadOrder[] = {0, 2, 1, 3, 4};

/* the symbol's character as wide text of one character */
void symbolChar(MSWChar out[2], char c)
{
    // A single char has no terminator, so a two-byte field is built around it for the converter. A
    // zero character gives an empty text.
    const char field[2] = {c, 0};
    symbText_fromField(out, 2, field, sizeof field);
}

void applyDimSymbols(const Dialog* d)
{
    // The uniform-scale switch has no check of its own. It is sent once, after the symbols, and
    // only if at least one of them was applied; otherwise the host keeps its setting.
    bool any = false;
    for (const SymbolRow& row : kSymbols)
    {
        if (!(d->checks.*row.check))
            continue;
        any = true;
        const QXLIB_TERMINATORSYMBOL& symbol = d->required.*row.symbol;
        MSWChar character[2];
        symbolChar(character, symbol.cChar);
        // The setter takes the font by address and unsigned, hence the local copy.
        const UInt32 font = UInt32(symbol.iFont);
        row.set(symbol.iType, character, &font, WIDE(symbol.cCellNameA));
    }
    if (any)
        qxDim_setActiveTerminatorSymbolUniformScale(d->required.bDimSymbolUniformScale != 0);
}

void applyDimText(const Dialog* d, double k)
{
    const Checks& c = d->checks;
    const Symbology& r = d->required;
    // A dimension takes its text font and size even where the general permission tests refuse them
    // for the feature. The checks must still be on.
    const bool isDimension = d->iType == QXFEATURE_TYPE_Dimension;
    if (c.iDimTextOrient)
        qxDim_setActiveTextOrient(r.iDimTextOrientation);
    if (c.iDimTextLocation)
        qxDim_setActiveTextLocation(r.iDimTextLocation);
    if (c.iDimJustification)
        qxDim_setActiveTextJust(r.iDimTextJustification);
    if (c.iDimTextFrame)
        qxDim_setActiveTextFrame(r.iDimTextFrame);
    if (c.iDimNotesFrame)
        qxDim_setActiveNotesTextFrame(r.iDimNotesFrame);
    if (c.iDimLeftMargin)
        qxDim_setActiveTextHorizontalMargin(r.dDimTextMargin * k);
    if (c.iDimLowerMargin)
        qxDim_setActiveTextVerticalMargin(r.dDimTextVerticalMargin * k);
    if (c.iDimTextFont && (comSymb_allowTextFont(d) || isDimension))
    {
        // A negative number means the font was not found, and the active one stays. Font number 0
        // is valid and is applied.
        int font = qxText_getFontNumFromName(WIDE(r.cDimTextFontA));
        if (font >= 0)
            qxDim_setActiveTextFont(UInt32(font), true);
    }
    if (c.iDimTextColour)
        qxDim_setActiveTextColour(r.iDimTextColour, true);
    if (c.iDimTextWeight)
        qxDim_setActiveTextWeight(r.iDimTextWeight, true);
    const bool size = comSymb_allowTextSize(d) || isDimension;
    if (c.iDimTextWidth && size)
        qxDim_setActiveTextWidth(r.dDimTextWidth * k, true, false);
    if (c.iDimTextHeight && size)
        qxDim_setActiveTextHeight(r.dDimTextHeight * k, true, false);
}

void applyHatch(const Dialog* d, double u, Outcome& out)
{
    const Checks& c = d->checks;
    const Symbology& r = d->required;
    // The hatch kind decides which host setter gets the values. A linear pattern has no branch for
    // spacing or angle and uses only the pattern cell and scale below.
    const int kind = r.biHatchType;
    if (c.biHatchSpacing)
    {
        // Spacings are converted to file units but not multiplied by the drafting scale: 2.5 with
        // 1000 units is passed as 2500 whatever the factor is.
        if (kind == QXSYMB_HATCH_HATCH)
            out.note(mdlParams_setActiveHatchSpacing(u * r.dHatchSpacing), TEXT("hatch spacing"));
        else if (kind == QXSYMB_HATCH_CROSSHATCH)
            out.note(mdlParams_setActiveCrossHatchSpacing(u * r.dHatchSpacing, u * r.dHatchSpacing2),
                     TEXT("hatch spacing"));
        else if (kind == QXSYMB_HATCH_AREAPATTERN)
            out.note(mdlParams_setActivePatternSpacing(u * r.dHatchSpacing, u * r.dHatchSpacing2),
                     TEXT("pattern spacing"));
    }
    if (c.biHatchAngle)
    {
        // Both angles are converted, but only a cross hatch uses the second. An area pattern has
        // two spacings and a single angle.
        const double a1 = r.dHatchAngle * kDegreesToRadians;
        const double a2 = r.dHatchAngle2 * kDegreesToRadians;
        if (kind == QXSYMB_HATCH_HATCH)
            out.note(mdlParams_setActiveHatchAngle(a1), TEXT("hatch angle"));
        else if (kind == QXSYMB_HATCH_CROSSHATCH)
            out.note(mdlParams_setActiveCrossHatchAngle(a1, a2), TEXT("hatch angle"));
        else if (kind == QXSYMB_HATCH_AREAPATTERN)
            out.note(mdlParams_setActivePatternAngle(a1), TEXT("pattern angle"));
    }
    // An empty cell name is skipped, so the check alone cannot clear the host's pattern cell.
    if (c.biPatternCell && (kind == QXSYMB_HATCH_AREAPATTERN || kind == QXSYMB_HATCH_LINEARPATTERN) &&
        r.cPatternCellA[0])
        out.note(SET_TEXT(r.cPatternCellA, ACTIVEPARAM_PATTERNCELL), TEXT("pattern cell"));
    if (c.biPatternScale)
        out.note(mdlParams_setActivePatternScale(r.dPatternScale), TEXT("pattern scale"));
}

} // namespace

// Applies each setting whose check is on and goes on after a failure, so one bad name does not
// stop the rest. Returns the first failing status that was noted, 0 if there was none, or QX_ERROR
// for a null dialog. The dialog may be changed, as a custom line style writes its parameters back.
int featureSettings_setActive(QXLIB_SYMBOLOGYDIALOG* dialog, bool applyScale, double factor)
{
    if (!dialog)
        return QX_ERROR;
    const Checks& c = dialog->checks;
    Symbology& r = dialog->required;
    DgnModelRefP model = qxDgnFile_getActiveModel();
    const double u = qxDgnFile_getUors();
    // With scaling off k is 1, so the formulas below need no second form. A text height of 3 with
    // 1000 units and factor 50 becomes 150000 when scaled and 3000 when not.
    const double k = applyScale ? factor : 1.0;
    Outcome out(dialog->cNameA);

    if (c.iColour)
        out.note(qxParams_setActiveUInteger(r.iColour, ACTIVEPARAM_COLOR), TEXT("colour"));
    if (c.iWeight)
        out.note(qxParams_setActiveUInteger(r.iWeight, ACTIVEPARAM_LINEWEIGHT), TEXT("weight"));
    if (c.iStyle)
        applyLineStyle(dialog, applyScale, factor, out);
    if (c.iClass)
        out.note(qxParams_setActiveUInteger(UInt32(r.iClass), ACTIVEPARAM_CLASS), TEXT("class"));
    if (c.iGraphicGroup)
        out.note(qxParams_setActiveUInteger(r.iGraphicGroup, ACTIVEPARAM_GRAPHICGROUP), TEXT("graphic group"));
    if (c.iLevel)
        out.note(mdlLevel_setActiveByName(model, WIDE(r.cLevelNameA)), TEXT("level"));
    if (c.iTextFont && comSymb_allowTextFont(dialog))
    {
        // A font that is not found gives a negative number, which is noted as QX_ERROR and never
        // cast to unsigned and sent to the host.
        int font = qxText_getFontNumFromName(WIDE(r.cFontNameA));
        out.note(font < 0 ? QX_ERROR : qxParams_setActiveUInteger(UInt32(font), ACTIVEPARAM_FONT), TEXT("font"));
    }
    if (c.iTextStyle)
        applyTextStyle(dialog, out);
    if (comSymb_allowTextSize(dialog))
    {
        if (c.iTextWidth)
            out.note(qxParams_setActiveDouble(u * r.dTextWidth * k, ACTIVEPARAM_TEXTWIDTH), TEXT("text width"));
        if (c.iTextHeight)
            out.note(qxParams_setActiveDouble(u * r.dTextHeight * k, ACTIVEPARAM_TEXTHEIGHT), TEXT("text height"));
    }
    // One check covers both the distance and its type, but each has its own permission test, so a
    // feature may get just one of them.
    if (c.iLineSpacing)
    {
        if (comSymb_allowTextSpacing(dialog))
            out.note(qxParams_setActiveDouble(u * r.dLineSpacing * k, ACTIVEPARAM_LINESPACING),
                     TEXT("line spacing"));
        if (comSymb_allowTextSpacingType(dialog))
            out.note(qxText_setActiveLineSpaceType(r.iLineSpacingType), TEXT("line-spacing type"));
    }
    if (c.iTextSlant && comSymb_allowTextSlant(dialog))
        qxText_setActiveSlant(r.dSlant);   /* says nothing about success */
    if (c.iCellName)
        applyActiveCell(dialog, out);
    // This angle is passed as it is stored, without the radian conversion of the hatch angles, and
    // readCells takes it back the same way.
    if (c.iAngle)
        out.note(qxParams_setActiveDouble(r.dAngleZ, ACTIVEPARAM_ANGLE), TEXT("angle"));
    /* cell scales are not multiplied by the drafting scale */
    if (c.iCellXScale || c.iCellYScale || c.iCellZScale)
        applyCellScales(dialog, out);
    if (c.iCellLibrary)
        out.note(qxCell_attachLibrary(nullptr, WIDE(r.cCellLibraryA), nullptr, false, false), TEXT("cell library"));
    if (c.iFill)
        out.note(qxParams_setActiveUInteger(UInt32(r.iFilled), ACTIVEPARAM_FILLMODE), TEXT("fill"));
    if (c.iFillColour)
        out.note(qxParams_setActiveUInteger(UInt32(r.iFillColour), ACTIVEPARAM_FILLCOLOR), TEXT("fill colour"));
    if (c.iDimStyle)
    {
        // The style goes first, so that the single dimension settings applied after it are laid
        // over the style's values. The name for no style is compared without regard to case and
        // leaves the active style alone.
        WIDE_LOCAL(name, r.cDimStyleA);
        if (_wcsicmp(name.s, NO_STYLE_NAME) != 0)
            out.note(qxDim_setDimStyleByName(name.s), TEXT("dimension style"));
    }
    // These calls stand outside any condition because the helpers test the checks themselves,
    // setting by setting.
    applyDimLines(dialog, k);
    applyDimSymbols(dialog);
    applyDimText(dialog, k);
    applyHatch(dialog, u, out);
    out.note(draft_setNonKeyinSettings(dialog), TEXT("drafting settings"));
    return out.result();
}

/* ---- reading back ---- */

namespace {

/* step 1 for a dimension: the active dimension level, colour, weight and line style */
void readDimSymbology(Checks& c, Symbology& r, DgnModelRefP model)
{
    // The getters' results go into the checks, so reading a dimension decides which attributes
    // count as well as their values. The level starts at -1 so that an unwritten one is noticed
    // and the former name stays.
    LevelId level = LevelId(-1);
    c.iLevel = qxDim_getActiveDimLevel(&level);
    if (level != LevelId(-1))
        levelName(r.cLevelNameA, sizeof r.cLevelNameA, level, model);
    c.iColour = qxDim_getActiveDimColour(&r.iColour);
    c.iWeight = qxDim_getActiveDimWeight(&r.iWeight);
    Int32 style = -1;
    c.iStyle = qxDim_getActiveDimLineStyle(&style);
    if (style != -1)
        styleName(r.cLineStyleA, sizeof r.cLineStyleA, UInt32(style), model);
}

// Needs d->iCellKind to be set beforehand, since the kind selects the parameters to read. For a
// kind not listed the cell name, angles and scale keep their values.
void readCells(const Dialog* d, Symbology& r)
{
    const int kind = d->iCellKind;
    int nameParam = 0;
    switch (kind)
    {
    case QXFEATURE_CELLKIND_Active:
    case QXFEATURE_CELLKIND_Compound:
    case QXFEATURE_CELLKIND_Typed: nameParam = ACTIVEPARAM_CELLNAME; break;
    case QXFEATURE_CELLKIND_Pattern: nameParam = ACTIVEPARAM_PATTERNCELL; break;
    case QXFEATURE_CELLKIND_Point: nameParam = ACTIVEPARAM_POINTCELL; break;
    case QXFEATURE_CELLKIND_Terminator: nameParam = ACTIVEPARAM_TERMINATOR; break;
    default: return;
    }
    getTextParam(r.cCellNameA, sizeof r.cCellNameA, nameParam, 511);
    if (kind == QXFEATURE_CELLKIND_Pattern)
    {
        // Starts from the feature's own angles, so they survive if the host writes nothing.
        DPoint3d angles{r.dAngleX, r.dAngleY, r.dAngleZ};
        qxParams_getActiveDPoint3d(&angles, ACTIVEPARAM_PATTERNANGLE);
        r.dAngleX = angles.x;
        r.dAngleY = angles.y;
        r.dAngleZ = angles.z;
    }
    else
        qxParams_getActiveDouble(&r.dAngleZ, ACTIVEPARAM_ANGLE);
    // Mirrors applyCellScales: only pattern and terminator scales are held as single values. If
    // the host writes nothing, the present x is still spread to y and z.
    if (kind == QXFEATURE_CELLKIND_Pattern || kind == QXFEATURE_CELLKIND_Terminator)
    {
        /* one value stands for all three components */
        double s = r.scale.x;
        qxParams_getActiveDouble(&s, kind == QXFEATURE_CELLKIND_Pattern ? ACTIVEPARAM_PATTERNSCALE
                                                                        : ACTIVEPARAM_TERMINATORSCALE);
        r.scale = DPoint3d{s, s, s};
    }
    else
        qxParams_getActiveDPoint3d(&r.scale, ACTIVEPARAM_SCALE);
}

// Every argument is filled from the symbol before the call and copied back after it, so a part
// that the getter does not write keeps its value.
void readDimSymbol(QXLIB_TERMINATORSYMBOL& symbol, SymbolGetter get)
{
    int type = symbol.iType;
    MSWChar character[4];
    symbolChar(character, symbol.cChar);
    UInt32 font = UInt32(symbol.iFont);
    MSWChar cell[kNameChars + 1];
    symbText_fromField(cell, kNameChars + 1, symbol.cCellNameA, sizeof symbol.cCellNameA);
    get(&type, character, &font, cell);
    symbol.iType = type;
    char field[4];
    symbText_toField(field, sizeof field, character);
    // Only the first character is kept, as the symbol has room for one.
    symbol.cChar = field[0];
    symbol.iFont = Int32(font);
    symbText_toField(symbol.cCellNameA, sizeof symbol.cCellNameA, cell);
}

// Runs for every feature type, not just dimensions. Lengths are stored as the host gives them,
// matching applyDimLines and applyDimText, which do not convert to file units either.
void readDimensionSettings(Dialog* d, DgnModelRefP model)
{
    Checks& c = d->checks;
    Symbology& r = d->required;
    r.dDimStackOffset = qxDim_getActiveStackOffset();
    c.iDimExtColour = qxDim_getActiveExtColour(&r.iDimExtensionColour);
    c.iDimExtWeight = qxDim_getActiveExtWeight(&r.iDimExtensionWeight);
    Int32 style = -1;
    c.iDimExtStyle = qxDim_getActiveExtStyle(&style);
    if (style != -1)
        styleName(r.cDimExtensionStyleA, sizeof r.cDimExtensionStyleA, UInt32(style), model);
    // Reset before the variable is used again. Otherwise an unwritten terminator style would take
    // the extension style's number and name.
    style = -1;
    c.iDimTermStyle = qxDim_getActiveTermStyle(&style);
    if (style != -1)
        styleName(r.cDimTerminatorStyleA, sizeof r.cDimTerminatorStyleA, UInt32(style), model);
    // The getter works on a bool, so the field's value passes through a local in both directions;
    // the uniform scale below is handled alike.
    bool useStyleScale = r.bDimAnnotationScale != 0;
    qxDim_getActiveAnnotationScale(&r.dDimAnnotationScale, &useStyleScale);
    r.bDimAnnotationScale = useStyleScale;
    r.bDimExtensionLines = qxDim_getActiveExtLines();
    r.dDimExtensionOffset = qxDim_getActiveExtOffset();
    r.dDimExtensionExtend = qxDim_getActiveExtExtent();
    r.iDimTerminatorOrientation = qxDim_getActiveTermFitOptions();
    r.iDimArrowhead = qxDim_getActiveTermHead();
    r.dDimTerminatorWidth = qxDim_getActiveTermWidth();
    r.dDimTerminatorHeight = qxDim_getActiveTermHeight();
    r.dDimTerminatorMinLeader = qxDim_getActiveTermMinLeader();
    for (int i : kReadOrder)
        readDimSymbol(r.*kSymbols[i].symbol, kSymbols[i].get);
    bool uniform = r.bDimSymbolUniformScale != 0;
    qxDim_getActiveTerminatorSymbolUniformScale(&uniform);
    r.bDimSymbolUniformScale = uniform;
    c.iDimTermColour = qxDim_getActiveTermColour(&r.iDimTerminatorColour);
    c.iDimTermWeight = qxDim_getActiveTermWeight(&r.iDimTerminatorWeight);
    r.iDimTextOrientation = qxDim_getActiveTextOrient();
    r.iDimTextLocation = qxDim_getActiveTextLocation();
    r.iDimTextJustification = qxDim_getActiveTextJust();
    r.iDimTextFrame = qxDim_getActiveTextFrame();
    r.iDimNotesFrame = qxDim_getActiveNotesTextFrame();
    r.dDimTextMargin = qxDim_getActiveTextHorizontalMargin();
    r.dDimTextVerticalMargin = qxDim_getActiveTextVerticalMargin();
    // -1 marks a font that was not written, in which case the feature's font name is kept.
    UInt32 font = UInt32(-1);
    qxDim_getActiveTextFont(&font);
    if (font != UInt32(-1))
        fontName(r.cDimTextFontA, sizeof r.cDimTextFontA, font, model);
    c.iDimTextColour = qxDim_getActiveTextColour(&r.iDimTextColour);
    c.iDimTextWeight = qxDim_getActiveTextWeight(&r.iDimTextWeight);
    c.iDimTextWidth = qxDim_getActiveTextWidth(&r.dDimTextWidth, false);
    c.iDimTextHeight = qxDim_getActiveTextHeight(&r.dDimTextHeight, false);

    // Overrides what the getters above have just stored: terminator symbology and justification
    // never take part, extension symbology always does. These two lines must therefore stay after
    // the reads.
    c.iDimTermColour = c.iDimTermWeight = c.iDimTermStyle = c.iDimJustification = 0;
    c.iDimExtColour = c.iDimExtWeight = c.iDimExtStyle = 1;
}

// The hatch kind is not read from the host. The kind already in the symbology decides which fields
// are filled, and with any other kind they all stay as they were.
void readHatch(Symbology& r, double u)
{
    const int kind = r.biHatchType;
    double spacing[2] = {0, 0};
    double angle[2] = {0, 0};
    mdlParams_getActivePatternDeltas(&spacing[0], &spacing[1]);
    mdlParams_getActivePatternAngles(&angle[0], &angle[1]);
    const double toDegrees = 1.0 / kDegreesToRadians;
    if (kind == QXSYMB_HATCH_HATCH || kind == QXSYMB_HATCH_CROSSHATCH || kind == QXSYMB_HATCH_AREAPATTERN)
    {
        // Undoes the conversion of applyHatch: 2500 with 1000 units gives 2.5. A unit factor of
        // zero gives a spacing of 0 instead of a division by zero.
        r.dHatchSpacing = u != 0 ? spacing[0] / u : 0;
        r.dHatchAngle = angle[0] * toDegrees;
    }
    if (kind == QXSYMB_HATCH_CROSSHATCH || kind == QXSYMB_HATCH_AREAPATTERN)
        r.dHatchSpacing2 = u != 0 ? spacing[1] / u : 0;
    if (kind == QXSYMB_HATCH_CROSSHATCH)
        r.dHatchAngle2 = angle[1] * toDegrees;
    if (kind == QXSYMB_HATCH_AREAPATTERN || kind == QXSYMB_HATCH_LINEARPATTERN)
    {
        r.dPatternScale = mdlParams_getActivePatternScale();
        getTextParam(r.cPatternCellA, sizeof r.cPatternCellA, ACTIVEPARAM_PATTERNCELL, 255);
    }
}

} // namespace

// Fills the feature from the host's active settings. A group has none of its own and returns 0
// untouched. Past that, the result is the status of the fill-colour read alone; other failed reads
// are passed over, and most leave the former value in place.
int feature_getActiveSettings(QXLIB_SYMBOLOGYFEATURE* feature, bool readSymbology, int hostElementType)
{
    feature_noteNodeChanged(feature);
    if (!feature)
        return QX_ERROR;
    if (feature->iFlags & QXFEATURE_FLAG_Group)
        return 0;
    Dialog& d = feature->dialog;
    Checks& c = d.checks;
    Symbology& r = d.required;
    DgnModelRefP model = qxDgnFile_getActiveModel();
    const double u = qxDgnFile_getUors();
    const bool dimension = hostElementType == HOST_TYPE_DIMENSION;

    // Stays 0 when the host gives no number, and is used further down only if no active line-style
    // name can be read.
    Int32 style = 0;
    if (readSymbology)
    {
        if (dimension)
            readDimSymbology(c, r, model);
        else
        {
            qxParams_getActiveUInteger(&r.iColour, ACTIVEPARAM_COLOR);
            qxParams_getActiveUInteger(&r.iWeight, ACTIVEPARAM_LINEWEIGHT);
            qxParams_getActiveInteger(&style, ACTIVEPARAM_LINESTYLE);
        }
    }
    // Read into a local and copied only on success, so a failed read cannot spoil the feature's
    // parameters. Without the scale bit dLineStyleScale keeps its value.
    LineStyleParams params{};
    if (qxParams_getActiveLineStyleParams(&params, ACTIVEPARAM_LINESTYLEPARAMS) == 0)
    {
        r.lineStyleParams = params;
        if (params.modifiers & LINESTYLE_SCALE_BIT)
            r.dLineStyleScale = params.scale;
    }
    // Shared by several reads below, each of which uses it only after its own status was 0, so a
    // number left from an earlier read is not taken for a new one.
    UInt32 value = 0;
    if (qxParams_getActiveUInteger(&value, ACTIVEPARAM_CLASS) == 0)
        r.iClass = Int32(value);
    qxParams_getActiveUInteger(&r.iGraphicGroup, ACTIVEPARAM_GRAPHICGROUP);

    /* a dimension keeps the level and style of the dimension settings */
    if (readSymbology && !dimension)
    {
        if (qxParams_getActiveUInteger(&value, ACTIVEPARAM_LEVEL) == 0)
            levelName(r.cLevelNameA, sizeof r.cLevelNameA, value, model);
        // The name is preferred because it also covers custom styles. The number read earlier
        // serves only if the name is missing or empty.
        wchar_t name[QXLINESTYLE_NAME_MAX + 1] = L"";
        if (qxParams_getActiveWChar(name, QXLINESTYLE_NAME_MAX, ACTIVEPARAM_LINESTYLENAME) == 0 && name[0])
            symbText_toField(r.cLineStyleA, sizeof r.cLineStyleA, name);
        else
            styleName(r.cLineStyleA, sizeof r.cLineStyleA, UInt32(style), model);
    }

    if (qxParams_getActiveUInteger(&value, ACTIVEPARAM_FONT) == 0)
        fontName(r.cFontNameA, sizeof r.cFontNameA, value, model);
    getTextParam(r.cTextStyleA, sizeof r.cTextStyleA, ACTIVEPARAM_TEXTSTYLE, 511);
    if (!r.cTextStyleA[0])
        symbText_toField(r.cTextStyleA, sizeof r.cTextStyleA, NO_STYLE_NAME);

    double length = 0;
    // Without a unit factor the three lengths keep their former values. Otherwise the host's 3000
    // with 1000 units is stored as 3.
    if (u != 0)
    {
        if (qxParams_getActiveDouble(&length, ACTIVEPARAM_TEXTWIDTH) == 0)
            r.dTextWidth = length / u;
        if (qxParams_getActiveDouble(&length, ACTIVEPARAM_TEXTHEIGHT) == 0)
            r.dTextHeight = length / u;
        if (qxParams_getActiveDouble(&length, ACTIVEPARAM_LINESPACING) == 0)
            r.dLineSpacing = length / u;
    }
    qxText_getActiveSlant(&r.dSlant);
    r.iLineSpacingType = qxText_getActiveLineSpaceType();

    readCells(&d, r);

    if (qxParams_getActiveUInteger(&value, ACTIVEPARAM_FILLMODE) == 0)
        r.iFilled = Int32(value);
    // The field is signed and the getter unsigned, so the value passes through a local that starts
    // with the present colour. A failed read thus leaves the colour unchanged.
    UInt32 fillColour = UInt32(r.iFillColour);
    const int status = qxParams_getActiveUInteger(&fillColour, ACTIVEPARAM_FILLCOLOR);
    r.iFillColour = Int32(fillColour);

    readDimensionSettings(&d, model);
    readHatch(r, u);

    const DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
    // Works on the values stored in r, so it has to follow all the reads above.
    if (drawing.UseScale)
        qxSymb_applyDrawingScale(&r, drawing.ActiveScale, false, true, false);

    // The key-in is built from the finished settings, so it comes after the last change to them.
    // Only features marked as auto-named get a new name; a name given by hand is kept.
    featureKeyin_getKeyinFromDialog(&d, d.cKeyinA);
    if (feature->iFlags & QXFEATURE_FLAG_AutoNamed)
        featureDefaults_getNameA(feature, d.cNameA, true);
    return status;
}

/* ---- comparing ---- */

namespace {

/* checks of attributes that the active settings cannot show */
Int32 Checks::*const kHiddenChecks[] = {
    &Checks::iTextString, &Checks::iTextCase, &Checks::iCellLevelChecksum, &Checks::iCellTags,
    &Checks::iDataFieldCount, &Checks::iDataFields, &Checks::iAnnotationCell, &Checks::iGraphicGroup,
    &Checks::iModelName, &Checks::iMaxSize, &Checks::iCellType,
};
// A table of its own because these members are UInt8 and not Int32. A new hidden check belongs in
// the table of its type; setsHidden and switchOffHidden then both pick it up.
UInt8 Checks::*const kHiddenSwitches[] = {
    &Checks::biMaxSizeByMemory, &Checks::biTagCount, &Checks::biTagSets, &Checks::biTags,
    &Checks::biTagSymbology, &Checks::biTagMacro, &Checks::biTagValues,
};
/* switched off with the hidden ones, but no reason on their own for a copy */
Int32 Checks::*const kAlsoOff[] = {
    &Checks::iAnnotationScale, &Checks::iCellLibraryChecksum, &Checks::iIgnoreItemTypes,
};

// Tells whether the feature must be copied before comparing. User data counts as hidden only if
// the caller wants it ignored.
bool setsHidden(const Checks& c, bool ignoreUserData)
{
    for (auto check : kHiddenChecks)
        if (c.*check)
            return true;
    for (auto check : kHiddenSwitches)
        if (c.*check)
            return true;
    return ignoreUserData && (c.iUserData || c.iUserDataContents);
}

// Changes the checks in place, so it must be given a copy and not the caller's feature. kAlsoOff
// is cleared here although setsHidden does not look at it: a feature with only iAnnotationScale on
// is compared with that check still on.
void switchOffHidden(Checks& c, bool ignoreUserData)
{
    for (auto check : kHiddenChecks)
        c.*check = 0;
    for (auto check : kHiddenSwitches)
        c.*check = 0;
    for (auto check : kAlsoOff)
        c.*check = 0;
    if (ignoreUserData)
        c.iUserData = c.iUserDataContents = 0;
}

struct Scratch
{
    QXLIB_SYMBOLOGYFEATURE active;   /* the active settings as a feature */
    QXLIB_SYMBOLOGYDIALOG  copy;     /* the feature without what they cannot show */
};

} // namespace

// Reads the active settings into a temporary feature and matches them against the given one, whose
// checks decide what counts. False can also mean a null feature, a failed allocation or a failed
// read, so it does not prove a difference.
bool featureSettings_compareActiveWithFeature(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element,
                                              int filePosition, DgnModelRefP model, bool ignoreUserData,
                                              QXLIB_SYMBOLOGYCHECKS* differences, wchar_t** differencesText)
{
    if (!feature)
        return false;
    // Cleared before the work starts, so the exits below leave an empty set of differences and not
    // one from an earlier call.
    if (differences)
        std::memset(differences, 0, sizeof *differences);
    // The nothrow form gives null instead of an exception, which the next test relies on. The
    // pointer frees both members at every return.
    std::unique_ptr<Scratch> scratch(new (std::nothrow) Scratch());
    if (!scratch)
        return false;
    if (!model)
        model = qxDgnFile_getActiveModel();

    QXLIB_SYMBOLOGYFEATURE* active = &scratch->active;
    int elementType = 0;
    if (element)
    {
        // The element's type also decides how the active settings are read: 33 takes the symbology
        // from the dimension settings. Without an element the type stays 0 and the element
        // settings are used.
        elementType = mdlElement_getType(&element->el);
        active->dialog.required.iElementType = elementType;
        active->dialog.iType = feature_getFeatureTypeByElm(element, UInt32(filePosition), model);
    }
    else
        active->dialog.iType = feature->dialog.iType;
    feature_setDefaultOptions(active, false, true, false, false, false, false);
    // Has to be set before the read, because readCells chooses the host parameters by it. With
    // another kind the feature's cell would be compared with the wrong active cell.
    active->dialog.iCellKind = feature->dialog.iCellKind;
    if (feature_getActiveSettings(active, true, elementType) != 0)
        return false;

    // Points at the caller's feature unless hidden checks are on. Only then is the dialog copied,
    // and the checks are switched off in the copy, so the caller's feature keeps its own.
    const QXLIB_SYMBOLOGYDIALOG* compared = &feature->dialog;
    if (setsHidden(feature->dialog.checks, ignoreUserData))
    {
        scratch->copy = feature->dialog;
        switchOffHidden(scratch->copy.checks, ignoreUserData);
        compared = &scratch->copy;
    }

    const DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
    // Second pass over the same values: the read above has already called this with false as third
    // argument, and here it is true. Both calls depend on UseScale, so either both run or neither
    // does.
    if (drawing.UseScale)
        qxSymb_applyDrawingScale(&active->dialog.required, drawing.ActiveScale, true,
                                 feature->dialog.iCellKind != QXFEATURE_CELLKIND_Pattern, false);
    // The starting values mean no scaling and no list of scales, and they hold if the call below
    // writes nothing.
    double scale = 1.0;
    const wchar_t* multiScales = nullptr;
    comSymb_getActiveScale(&scale, &multiScales);
    return comSymb_match(compared, &active->dialog.required, scale, comSymb_getGlobalErrorUors(),
                         tools_getErrorScale(model), multiScales, differencesText, false, differences, false,
                         nullptr, model);
}

/* file-local macros end here (unity builds share one unit) */
#undef WIDE
#undef WIDE_LOCAL
