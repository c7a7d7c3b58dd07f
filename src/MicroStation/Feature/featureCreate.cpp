/* Creating feature records and giving them the defaults of their type. */
#include "featureCreate.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include "featureActiveSettings.h"
#include "featureEdit.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureRecord.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlTcb.h"
#include "mdlTextStyle.h"
#include "qxDim.h"
#include "qxParams.h"

/* paste flags of appending after the anchor (or as a group's last child) */
#define PASTE_MODE_APPEND 12

/* thirdparty kind whose user data is never compared by contents */
#define THIRDPARTY_NO_CONTENTS 20343

/* place-command selectors the defaults pick */
#define LINEAR_SELECTOR_SHAPES 14
// Picked by setLinearDefaults for a linear feature while bCheckShapesAsLinear is off; with it on,
// 14 is used instead.
#define LINEAR_SELECTOR        9
#define SHAPE_SELECTOR         6
#define DIM_SELECTOR           8
#define NOTE_SELECTOR          1
#define HATCH_SELECTOR         1
#define CROSSHATCH_SELECTOR    9
#define AREAPATTERN_SELECTOR   17
#define LINEARPATTERN_SELECTOR 25

// The host gives pattern angles in radians and the record keeps degrees, so pi/4 is stored as 45.
static const double RADIANS_TO_DEGREES = 180.0 / M_PI;

namespace {

bool drawingScaleInUse()
{
    return gSettings.dialog.tools.drawingScale.UseScale;
}

// May be 0 even while drawingScaleInUse is true, so code that divides by it tests the value first.
double activeScale()
{
    return gSettings.dialog.tools.drawingScale.ActiveScale;
}

// Never returns 0 or less: with no active model, or a ratio that is not positive, it gives 1.0.
// Callers can therefore divide without a test, and the length then simply stays in host units.
// With 1000 units per master unit, 2500 becomes 2.5.
double activeUors()
{
    DgnModelRefP model = mdlModelRef_getActive();
    double uors = model ? mdlModelRef_getUorPerMaster(model) : 0.0;
    return uors > 0 ? uors : 1.0;
}

/* cut to the field, as every stored text is */
void setField(char* field, size_t fieldBytes, const char* text)
{
    // One byte is held back for the terminator, so fieldBytes must be at least 1. "Dimension" put
    // into an 8-byte field is stored as "Dimensi".
    size_t n = strnlen(text, fieldBytes - 1);
    // memmove rather than memcpy lets text lie inside the field being written.
    std::memmove(field, text, n);
    field[n] = 0;
}
// Takes its size from sizeof, so field has to be a true array; a pointer would cut the text to the
// size of the pointer.
#define SET_FIELD(field, text) setField(field, sizeof(field), text)
// Expands to a bare if, so use it as a statement of its own and not directly before an else.
#define SET_IF_EMPTY(field, text) \
    if (!(field)[0])              \
    SET_FIELD(field, text)

// Only turns checks on and leaves the others as they are, so repeating it does no harm: a note
// whose checks are reset passes through here three times.
void setSymbologyChecks(QXLIB_SYMBOLOGYCHECKS& c)
{
    c.iColour = c.iWeight = c.iStyle = c.iLevel = 1;
}

/* the name of the level with code 0 of the active model, if there is one */
void setDefaultLevelName(QXLIB_ELEMENTSYMBOLOGY& r)
{
    // With no active model, or no level of code 0, the name stays empty. feature_setDefaultOptions
    // later takes an empty name as the sign to read the level from the active settings.
    DgnModelRefP model = mdlModelRef_getActive();
    LevelId id = 0;
    if (!model || mdlLevel_getIdFromCode(&id, model, 0) != SUCCESS)
        return;
    wchar_t name[QXSYMB_LEVELNAME_MAXCHARS + 1] = L"";
    if (mdlLevel_getName(name, QXSYMB_LEVELNAME_MAXCHARS + 1, model, id) == SUCCESS)
        symbText_toField(r.cLevelNameA, sizeof r.cLevelNameA, name);
}

bool textStyleExists(const char* nameA, size_t nameBytes)
{
    wchar_t name[512];
    symbText_fromField(name, 512, nameA, nameBytes);
    MdlTextStyle* style = nullptr;
    UInt32 id = 0;
    if (mdlTextStyle_getByName(&style, &id, name, mdlModelRef_getActive(), false) != SUCCESS)
        return false;
    // The lookup hands over a style object on success; only its existence matters here, so it is
    // released at once.
    mdlTextStyle_free(style);
    return true;
}

bool dimStyleIsNone(const QXLIB_ELEMENTSYMBOLOGY& r)
{
    // One wide character for each byte of the field is enough room, since no stored character
    // takes less than a byte.
    wchar_t name[sizeof r.cDimStyleA];
    symbText_fromField(name, sizeof r.cDimStyleA, r.cDimStyleA, sizeof r.cDimStyleA);
    return comSymb_dimStyleIsNone(name);
}

/* set while a feature is made to be compared and described alone: its key-in text, the
   dearest part of the defaults, is left out */
bool sKeyinLeftOut = false;

// Reads the dialog and writes the text back into that same dialog, so the place-command selector
// and the other values it may use have to be set before the call. When the text is left out,
// cKeyinA keeps the empty string feature_setDefaultOptions put there.
void rebuild(QXLIB_SYMBOLOGYDIALOG& d)
{
    if (!sKeyinLeftOut)
        featureKeyin_getKeyinFromDialog(&d, d.cKeyinA);
}

/* steps shared by all feature types */
bool setCommonDefaults(QXLIB_SYMBOLOGYDIALOG& d, bool checksFromValues, bool resetChecks)
{
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    // Tells the caller that the element type was unset and had to be worked out from the feature
    // type; setLinearDefaults then also replaces the place-command selector.
    bool derived = false;
    if (r.iElementType == 0)
    {
        r.iElementType = featureDefaults_getElmTypeFromFeatureType(d.iType);
        derived = true;
    }
    // The required values come before the ranges because an empty range copies the text of its
    // required value. Filled later, the level name would leave cLevelRangeA empty, and the same
    // holds for the "0" of the line style and cStyleRangeA.
    if (!r.cLevelNameA[0])
        setDefaultLevelName(r);
    SET_IF_EMPTY(d.cLevelRangeA, r.cLevelNameA);
    SET_IF_EMPTY(r.cLineStyleA, "0");

    char number[32];
    if (!d.cColourRangeA[0])
    {
        // The number becomes a range of one value: colour 3 gives "3". Text already in the range
        // is kept.
        std::snprintf(number, sizeof number, "%u", unsigned(r.iColour));
        SET_FIELD(d.cColourRangeA, number);
    }
    if (!d.cWeightRangeA[0])
    {
        std::snprintf(number, sizeof number, "%u", unsigned(r.iWeight));
        SET_FIELD(d.cWeightRangeA, number);
    }
    SET_IF_EMPTY(d.cStyleRangeA, r.cLineStyleA);
    SET_IF_EMPTY(d.cTextStyleRangeA, r.cTextStyleA);
    SET_IF_EMPTY(d.cFontRangeA, r.cFontNameA);
    SET_IF_EMPTY(d.cDimStyleRangeA, r.cDimStyleA);
    SET_IF_EMPTY(d.cTextWidthRangeA, "1.0");
    SET_IF_EMPTY(d.cTextHeightRangeA, "1.0");
    d.iRangeWildcardLevel = 0;

    // A scale of 0 counts as unset: it becomes 1.0 with its check off. Any other value, say 2.5,
    // is kept and turns the check on, even when resetChecks is false.
    if (r.dDimScale == 0)
    {
        r.dDimScale = 1.0;
        d.checks.biDimScale = 0;
    }
    else
        d.checks.biDimScale = 1;
    if (resetChecks)
        r.iTagSetCountOperator = QXMATH_LOGIC_Equal;

    // What follows only derives checks, and the third-party type that goes with them, from the
    // values. Commands and separators get none of these, nor does a caller that keeps its checks
    // or does not want them taken from values.
    if (d.iType == QXFEATURE_TYPE_Command || d.iType == QXFEATURE_TYPE_Separator || !resetChecks ||
        !checksFromValues)
        return derived;
    if (gSettings.config.bCheckUserAttributes && r.iAttributeId &&
        comSymb_isAttribUserDefined(unsigned(r.iAttributeId)))
    {
        d.checks.iUserData = 1;
        r.iThirdPartyType = comSymb_getThirdPartyType(r.iAttributeId);
        // Contents are compared only for lengths from 1 to 255. A length of 0 or 256 still sets
        // iUserData but leaves iUserDataContents off.
        if (r.iUserDataLength >= 1 && r.iUserDataLength <= 255 && r.iThirdPartyType != THIRDPARTY_NO_CONTENTS)
            d.checks.iUserDataContents = 1;
    }
    if (drawingScaleInUse())
    {
        wchar_t style[sizeof r.cLineStyleA];
        symbText_fromField(style, sizeof r.cLineStyleA, r.cLineStyleA, sizeof r.cLineStyleA);
        // The scale of a line style is checked only for custom styles, and only while the drawing
        // scale is in use.
        if (qxSymb_isCustomLineStyle(style))
            d.checks.iLineStyleScale = 1;
    }
    return derived;
}

void setCellDefaults(QXLIB_SYMBOLOGYDIALOG& d, bool checksFromValues, bool setTypeNames, bool resetChecks,
                     bool rebuildKeyin, bool fromActiveSettings)
{
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    if (resetChecks)
    {
        if (r.cCellNameA[0])
            c.iCellName = 1;
        c.iCellType = 1;
        c.iLevel = 1;
        if (checksFromValues)
        {
            // An axis whose scale is zero or negative is left unchecked. The lock needs x and y to
            // agree within 0.0001 and ignores z: a scale of 2, 2, 0 checks x and y, leaves z out
            // and sets the lock.
            c.iCellXScale = r.scale.x > 0;
            c.iCellYScale = r.scale.y > 0;
            c.iCellZScale = r.scale.z > 0;
            if (r.scale.x > 0 && std::fabs(r.scale.x - r.scale.y) < 0.0001)
                c.biScaleLock = 1;
            if (drawingScaleInUse())
                r.iDraftScaleMode = r.iCellScaleMode = QXSYMB_SCALE_DRAWINGSCALE;
        }
        // Clears bits 6 and 7 and keeps the others, so 0xFF becomes 0x3F.
        r.iCellFlags &= ~0xC0;
    }
    // The annotation argument can be true only when the checks were kept, because a reset has
    // already cleared iAnnotationCell.
    if (fromActiveSettings && drawingScaleInUse())
        qxSymb_applyDrawingScale(&r, activeScale(), true, c.iAnnotationCell != 0, true);
    if (setTypeNames)
        SET_FIELD(r.cElementTypeNameA, "Cell");
    if (rebuildKeyin)
        rebuild(d);
}

void setLinearDefaults(QXLIB_SYMBOLOGYDIALOG& d, bool checksFromValues, bool setTypeNames, bool resetChecks,
                       bool rebuildKeyin, bool derived)
{
    const bool shape = d.iType == QXFEATURE_TYPE_Shape;
    // A reference, so that the steps below serve linear and shape features alike and write to the
    // selector belonging to the type.
    UInt8& selector = shape ? d.biShapePlaceCommand : d.biLinearPlaceCommand;
    const UInt8 defaultSelector =
        shape ? SHAPE_SELECTOR : gSettings.config.bCheckShapesAsLinear ? LINEAR_SELECTOR_SHAPES : LINEAR_SELECTOR;
    if (resetChecks)
    {
        setSymbologyChecks(d.checks);
        if (checksFromValues)
            d.checks.iFill = d.checks.iFillColour = 1;
    }
    // When the element type had to be derived, the stored selector is replaced even if it is not
    // 0.
    if (derived)
        selector = defaultSelector;
    if (setTypeNames)
        SET_FIELD(d.required.cElementTypeNameA, shape ? "Shape" : "Linear");
    if (rebuildKeyin)
    {
        // The key-in text needs a selector, so 0 is replaced here; without a rebuild a selector of
        // 0 is left alone.
        if (selector == 0)
            selector = defaultSelector;
        rebuild(d);
    }
}

void setTextDefaults(QXLIB_SYMBOLOGYDIALOG& d, bool checksFromValues, bool resetChecks, bool fromActiveSettings)
{
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    SET_IF_EMPTY(r.cTextStyleA, QXSYMB_STYLE_NONE);
    if (resetChecks)
    {
        setSymbologyChecks(c);
        if (checksFromValues)
        {
            // The style must also be found in the active model; a name that is set but unknown
            // there leaves the check off.
            if (!comSymb_textStyleIsNoneA(r.cTextStyleA) && textStyleExists(r.cTextStyleA, sizeof r.cTextStyleA))
                c.iTextStyle = 1;
            // These checks look at the sizes as they came in. A size of 0 therefore stays
            // unchecked, although the block further down may then fill it from the active
            // settings.
            c.iTextFont = r.cFontNameA[0] != 0;
            c.iTextWidth = r.dTextWidth != 0;
            c.iTextHeight = r.dTextHeight != 0;
            // Equal within 0.0001 is enough for the lock, and two sizes of 0 count as equal too.
            if (std::fabs(r.dTextWidth - r.dTextHeight) < 0.0001)
                c.biScaleLock = 1;
            if (r.dLineSpacing > 0)
                c.iLineSpacing = 1;
            if (r.dSlant > 0)
                c.iTextSlant = 1;
            if (comSymb_allowColourOverride(&d))
                c.iTextColour = 1;
        }
    }
    const bool scaled = drawingScaleInUse() && activeScale() > 0;
    // The pair is replaced together: unless the active settings are asked for, a single size other
    // than 0 is enough to keep both. Host units are divided by the units per master unit and then
    // by the drawing scale, so a width of 5000 with 1000 units and a scale of 50 becomes 5 and
    // then 0.1.
    if ((fromActiveSettings || (r.dTextWidth == 0 && r.dTextHeight == 0)) && mdlModelRef_getActive())
    {
        double uors = activeUors();
        double width = 0, height = 0;
        ActiveParams::GetValue(width, ACTIVEPARAM_TEXTWIDTH);
        ActiveParams::GetValue(height, ACTIVEPARAM_TEXTHEIGHT);
        r.dTextWidth = width / uors;
        r.dTextHeight = height / uors;
        if (scaled)
        {
            r.dTextWidth /= activeScale();
            r.dTextHeight /= activeScale();
        }
    }
    if (fromActiveSettings)
    {
        r.iLineSpacingType = QXSYMB_LINESPACING_DEFAULT;
        // The spacing is not read here but converted in place, so it must still be in host units
        // on entry: 2000 with a scale of 2 and 1000 units per master unit becomes 1000 and then
        // 1.0. The test keeps a scale of 0 out of the division.
        if (drawingScaleInUse() && activeScale() != 0)
            r.dLineSpacing /= activeScale();
        r.dLineSpacing /= activeUors();
    }
}

void setDimensionDefaults(QXLIB_SYMBOLOGYDIALOG& d, bool checksFromValues, bool resetChecks, bool fromActiveSettings)
{
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    SET_IF_EMPTY(r.cDimStyleA, QXSYMB_STYLE_NONE);
    SET_IF_EMPTY(r.cTextStyleA, QXSYMB_STYLE_NONE);
    SET_IF_EMPTY(r.cDimExtensionStyleA, "0");
    if (resetChecks && checksFromValues)
    {
        if (!dimStyleIsNone(r))
            c.iDimStyle = 1;
        // Unlike the text defaults, the name alone decides, without a lookup in the active model.
        // For a note this can turn on iTextStyle after the text step left it off.
        if (!comSymb_textStyleIsNoneA(r.cTextStyleA))
            c.iTextStyle = 1;
    }
    if (fromActiveSettings)
        r.iDimTextJustification = 2;
    if (resetChecks)
    {
        setSymbologyChecks(c);
        // Walks the fields from iDimStackOffset to iDimTextLocation as one run of Int32 values.
        // Their order in the structure matters: a field placed between the two is switched on as
        // well, and it must be an Int32.
        if (checksFromValues)
            for (Int32* s = &c.iDimStackOffset; s <= &c.iDimTextLocation; ++s)
                *s = 1;
    }
    // One size of 0 is enough to read both again, whereas the text defaults require both to be 0.
    if (fromActiveSettings || r.dDimTextWidth == 0 || r.dDimTextHeight == 0)
    {
        qxDim_getActiveTextWidth(&r.dDimTextWidth, false);
        qxDim_getActiveTextHeight(&r.dDimTextHeight, false);
    }
}

// Gives exactly 0 or 1, which lets the caller shift the result into its own place in a packed
// value.
bool lockBit(UInt32 word, int bit)
{
    return (word >> bit) & 1u;
}

void setHatchDefaults(QXLIB_SYMBOLOGYDIALOG& d, bool checksFromValues, bool setTypeNames, bool resetChecks,
                      bool rebuildKeyin, bool fromActiveSettings)
{
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    if (resetChecks)
        setSymbologyChecks(c);
    // A selector of 0 means the hatch was not set up yet. With a selector already stored and no
    // active settings asked for, the type, the selector and the hatch checks inside this block are
    // all left as they are.
    if (fromActiveSettings || d.biHatchPlaceCommand == 0)
    {
        switch (r.biHatchType)
        {
        case QXSYMB_HATCH_CROSSHATCH: d.biHatchPlaceCommand = CROSSHATCH_SELECTOR; break;
        case QXSYMB_HATCH_AREAPATTERN: d.biHatchPlaceCommand = AREAPATTERN_SELECTOR; break;
        case QXSYMB_HATCH_LINEARPATTERN: d.biHatchPlaceCommand = LINEARPATTERN_SELECTOR; break;
        default:
            // A type that is none of the known ones is written back as a plain hatch, so the
            // selector and the checks chosen below agree with the stored type.
            r.biHatchType = QXSYMB_HATCH_HATCH;
            d.biHatchPlaceCommand = HATCH_SELECTOR;
            break;
        }
        if (checksFromValues)
        {
            switch (r.biHatchType)
            {
            case QXSYMB_HATCH_HATCH:
            case QXSYMB_HATCH_CROSSHATCH:
                c.biHatchSpacing = c.biHatchAngle = c.biHatchColour = c.biHatchWeight = c.biHatchStyle = 1;
                break;
            case QXSYMB_HATCH_AREAPATTERN:
                c.biHatchSpacing = c.biHatchAngle = c.biPatternCell = c.biPatternScale = 1;
                break;
            // Only the linear pattern can arrive here, as the switch above has already replaced
            // unknown types.
            default:
                c.biPatternCell = c.biPatternScale = 1;
                break;
            }
        }
    }
    // Packs four lock bits into the values 1, 2, 4 and 8, in the order written. With only bits 28
    // and 25 of lockFlags set, the result is 1 + 4 = 5.
    if (fromActiveSettings)
        d.iHatchFlags = Int16(lockBit(tcb->lockFlags, 28) | lockBit(tcb->extLockFlags, 18) << 1 |
                              lockBit(tcb->lockFlags, 25) << 2 | lockBit(tcb->lockFlags, 29) << 3);

    double spacing[2] = {}, angle[2] = {};
    mdlParams_getActivePatternDeltas(&spacing[0], &spacing[1]);
    mdlParams_getActivePatternAngles(&angle[0], &angle[1]);
    const double uors = activeUors();
    // A stored 0 counts as unset and takes the host's value, so an angle of 0 is replaced by the
    // active angle even when the active settings were not asked for.
    auto take = [fromActiveSettings](double& value, double host) {
        if (fromActiveSettings || value == 0)
            value = host;
    };
    // Spacings are lengths and go from host units to master units; the pattern scale further down
    // is a plain ratio and is taken unchanged.
    take(r.dHatchSpacing, spacing[0] / uors);
    take(r.dHatchSpacing2, spacing[1] / uors);
    take(r.dHatchAngle, angle[0] * RADIANS_TO_DEGREES);
    take(r.dHatchAngle2, angle[1] * RADIANS_TO_DEGREES);
    if (fromActiveSettings || !r.cPatternCellA[0])
        qxParams_getActiveChar(r.cPatternCellA, sizeof r.cPatternCellA, ACTIVEPARAM_PATTERNCELL);
    take(r.dPatternScale, mdlParams_getActivePatternScale());

    if (setTypeNames)
    {
        static const char* const kinds[] = {"Hatch", "Cross Hatch", "Area Pattern", "Linear Pattern"};
        // The names are indexed by the type's value, so their order must follow the QXSYMB_HATCH
        // constants. The bound is needed because a type kept along with an existing selector has
        // not passed the switch above; out of range, it is named "Hatch".
        SET_FIELD(r.cElementTypeNameA, kinds[r.biHatchType <= QXSYMB_HATCH_LINEARPATTERN ? r.biHatchType : 0]);
    }
    if (rebuildKeyin)
        rebuild(d);
}

} // namespace

// Fills a record in a fixed order: the defaults shared by all types, those of the feature's own
// type with the key-in text at their end, then the name, the active settings and the element type
// mask. The flags choose which parts are redone; with fromActiveSettings false, mostly values that
// are still empty or 0 are filled. It returns QX_SUCCESS for null as well.
int feature_setDefaultOptions(QXLIB_SYMBOLOGYFEATURE* feature, bool checksFromValues, bool setTypeNames,
                              bool resetChecks, bool rebuildKeyin, bool fromActiveSettings, bool setElmTypeMask)
{
    feature_noteNodeChanged(feature);
    if (!feature)
        return QX_SUCCESS;
    QXLIB_SYMBOLOGYDIALOG&  d = feature->dialog;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    // Cleared before anything else because the later steps mostly turn checks on and seldom off;
    // an old check would otherwise survive the reset.
    if (resetChecks)
        std::memset(&d.checks, 0, sizeof d.checks);
    // Emptied up front so that a group, or a type without a rebuild step of its own, does not keep
    // an outdated text.
    if (rebuildKeyin)
        d.cKeyinA[0] = 0;
    d.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;

    // Groups skip all defaults that depend on a type, but the naming, active settings and mask
    // steps below still run for them.
    if (!feature_isGroup(feature))
    {
        const bool derived = setCommonDefaults(d, checksFromValues, resetChecks);
        switch (d.iType)
        {
        case QXFEATURE_TYPE_Cell:
            setCellDefaults(d, checksFromValues, setTypeNames, resetChecks, rebuildKeyin, fromActiveSettings);
            break;
        case QXFEATURE_TYPE_Linear:
        case QXFEATURE_TYPE_Shape:
            setLinearDefaults(d, checksFromValues, setTypeNames, resetChecks, rebuildKeyin, derived);
            break;
        case QXFEATURE_TYPE_Text:
            setTextDefaults(d, checksFromValues, resetChecks, fromActiveSettings);
            if (setTypeNames)
                SET_FIELD(r.cElementTypeNameA, "Text");
            if (rebuildKeyin)
                rebuild(d);
            break;
        case QXFEATURE_TYPE_Dimension:
            setDimensionDefaults(d, checksFromValues, resetChecks, fromActiveSettings);
            if (setTypeNames)
                SET_FIELD(r.cElementTypeNameA, "Dimension");
            if (rebuildKeyin)
            {
                // Set whatever was stored before, unlike the linear and hatch selectors, which can
                // survive a rebuild.
                d.biDimPlaceCommand = DIM_SELECTOR;
                rebuild(d);
            }
            break;
        case QXFEATURE_TYPE_Note:
            /* a note takes the text, the dimension and its own defaults in turn; the
               key-in text is the same whether rebuilt after each or once at the end */
            setTextDefaults(d, checksFromValues, resetChecks, fromActiveSettings);
            setDimensionDefaults(d, checksFromValues, resetChecks, fromActiveSettings);
            [[fallthrough]];
        case QXFEATURE_TYPE_3DObject:
        case QXFEATURE_TYPE_AnyElement:
            // Solids and elements of any kind get just these four checks; for a note they are
            // already on by now.
            if (resetChecks)
                setSymbologyChecks(d.checks);
            if (setTypeNames)
                SET_FIELD(r.cElementTypeNameA, d.iType == QXFEATURE_TYPE_Note   ? "Note"
                                               : d.iType == QXFEATURE_TYPE_3DObject ? "Solid"
                                                                                    : "Any Element");
            if (rebuildKeyin)
            {
                if (d.iType == QXFEATURE_TYPE_Note)
                    d.biNotePlaceCommand = NOTE_SELECTOR;
                rebuild(d);
            }
            break;
        case QXFEATURE_TYPE_Hatch:
            setHatchDefaults(d, checksFromValues, setTypeNames, resetChecks, rebuildKeyin, fromActiveSettings);
            break;
        // Types without a case of their own, such as commands and separators, keep only the shared
        // defaults.
        default:
            break;
        }
    }

    // Only a name that was generated is renewed; one that was given stays.
    if (setTypeNames && featureFunc_checkFlag(feature, QXFEATURE_FLAG_AutoNamed))
        featureDefaults_getNameA(feature, d.cNameA, false);

    if (fromActiveSettings)
    {
        // Level, colour, weight and style are read only if the level name is still empty, that is,
        // when no default level was found above. The other active settings are read in either
        // case.
        feature_getActiveSettings(feature, r.cLevelNameA[0] == 0, r.iElementType);
        r.dLineStyleScale = 1.0;
        // Replaces whatever scale is there, including one that setCellDefaults has just adjusted
        // for the drawing scale.
        r.scale = DPoint3d{1.0, 1.0, 1.0};
    }
    else
    {
        if (r.dLineStyleScale == 0)
            r.dLineStyleScale = 1.0;
        // Only three zeros together mean unset; a scale of 2, 0, 0 is kept.
        if (r.scale.x == 0 && r.scale.y == 0 && r.scale.z == 0)
            r.scale = DPoint3d{1.0, 1.0, 1.0};
    }
    if (setElmTypeMask)
        featureDefaults_setElmTypeMask(&d, d.iType, gSettings.config.bCheckShapesAsLinear != 0);
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Constructors
----------------------------------------------------------------------------------*/

/* the last node of the list in walk order */
static QXLIB_SYMBOLOGYFEATURE* lastInWalkOrder(QXLIB_SYMBOLOGYFEATURE* list)
{
    // Goes to the last sibling and then down through last children until a node has none. For A, B
    // with B's children C and D, and E under D, the result is E.
    QXLIB_SYMBOLOGYFEATURE* node = feature_getLastSibling(list);
    while (node && node->pFirstChild)
        node = feature_getLastSibling(node->pFirstChild);
    return node;
}

namespace {

/* What the last append to a group worked out, kept while the forest stays as that append
   left it (the generation says so): an import adding row after row to one group then finds
   the group's last child and the list's last node without walking to them. */
struct AppendHint
{
    // 0 means that there is no hint; otherwise it is the forest generation in which the pointers
    // below were valid.
    unsigned                generation = 0;
    QXLIB_SYMBOLOGYFEATURE* list = nullptr;
    QXLIB_SYMBOLOGYFEATURE* group = nullptr;
    QXLIB_SYMBOLOGYFEATURE* lastChild = nullptr;   // the group's last child
    QXLIB_SYMBOLOGYFEATURE* lastInList = nullptr;  // the list's last node in walk order; null: not known
};

// Holds plain pointers and owns none of the nodes.
AppendHint sAppendHint;

// Has to succeed before any pointer in the hint is followed: after another change to the forest,
// the nodes may be gone. It compares the addresses of list and group without reading through them.
bool hintHolds(const QXLIB_SYMBOLOGYFEATURE* list, const QXLIB_SYMBOLOGYFEATURE* group)
{
    return sAppendHint.generation && sAppendHint.generation == feature_getForestGeneration() &&
           sAppendHint.list == list && sAppendHint.group == group;
}

} // namespace

// Creates a node, fills it, links it beside or under the anchor and names it. The anchor is
// neighbour, or the list's head without one. With neither, the node comes back unlinked and
// unnamed, with id 1 and the linear type, and dialog is not used. Returns null when memory runs
// out. Any mode other than append pastes before the anchor.
QXLIB_SYMBOLOGYFEATURE* feature_addNewExt(QXLIB_SYMBOLOGYFEATURE* list, const QXLIB_SYMBOLOGYDIALOG* dialog,
                                          QXLIB_SYMBOLOGYFEATURE* neighbour, int pasteMode, UInt32 flags)
{
    /* taken before this add notes its change */
    const bool hinted = hintHolds(list, neighbour ? neighbour : list);
    // Dropped at once, so that every way out except a completed append under a group leaves no
    // hint behind.
    sAppendHint.generation = 0;
    feature_noteForestChanged();
    // The memory comes zeroed, which gives the node null links and empty texts; the defaults rely
    // on this to tell what is unset.
    auto* feature = static_cast<QXLIB_SYMBOLOGYFEATURE*>(dlmSystem_mdlCalloc(1, sizeof(QXLIB_SYMBOLOGYFEATURE)));
    if (!feature)
        return nullptr;
    feature->iFlags = flags;
    // Provisional: both append paths below replace it before pasting, while a paste before the
    // anchor hands it on as it is.
    feature->iId = neighbour ? neighbour->iId + 1 : 1;
    feature->dialog.iType = QXFEATURE_TYPE_Linear;

    QXLIB_SYMBOLOGYFEATURE* anchor = neighbour ? neighbour : list;
    if (!anchor)
        return feature;
    // A given dialog is copied whole and gets no defaults, so the caller must have completed it.
    // Without one, the active settings supply the values.
    if (dialog)
        feature->dialog = *dialog;
    else
        feature_setDefaultOptions(feature, false, true, true, true, true, true);

    if (pasteMode == PASTE_MODE_APPEND && feature_isGroup(anchor) && anchor->pFirstChild && list)
    {
        QXLIB_SYMBOLOGYFEATURE* lastInList = hinted ? sAppendHint.lastInList : nullptr;
        // The remembered node counts as last only while nothing follows it and nothing hangs below
        // it; otherwise the list is walked.
        if (!lastInList || lastInList->pNext || lastInList->pFirstChild)
            lastInList = lastInWalkOrder(list);
        QXLIB_SYMBOLOGYFEATURE* lastChild = hinted ? sAppendHint.lastChild : nullptr;
        if (!lastChild || lastChild->pParent != anchor || lastChild->pNext)
            lastChild = feature_getLastSibling(anchor->pFirstChild);
        // The id follows the last node of the whole list, not the group's last child: if that
        // child has id 5 and the list ends with id 9, the new node gets 10.
        feature->iId = lastInList->iId + 1;
        /* beside the last child is as the group's last child when the child names the group
           as its parent: the paste then does not walk the children again */
        if (lastChild->pParent == anchor && lastChild->iParentId == anchor->iId)
            feature_pasteChainByFeature(list, feature, lastChild, PASTE_MODE_APPEND | FEATURE_PASTE_BESIDE, false);
        else
            feature_pasteChainByFeature(list, feature, anchor, PASTE_MODE_APPEND, false);
        feature_nameNewFeature(feature);
        // Remembered only if the paste really made the node the last child of the anchor. The
        // generation is read after pasting and naming, so changes those steps note are already
        // counted.
        if (feature->pParent == anchor && !feature->pNext)
        {
            /* the new child ends the list's walk when the group's old last child did */
            sAppendHint = {feature_getForestGeneration(), list, anchor, feature,
                           lastInList == lastChild ? feature : nullptr};
        }
        return feature;
    }
    if (pasteMode == PASTE_MODE_APPEND)
    {
        // A group with children gets this far only when list is null, so the walk then starts at
        // the anchor. An empty group, or an anchor that is no group, simply gives its own id plus
        // 1.
        QXLIB_SYMBOLOGYFEATURE* last = feature_isGroup(anchor) && anchor->pFirstChild
                                           ? lastInWalkOrder(list ? list : anchor)
                                           : nullptr;
        feature->iId = (last ? last->iId : anchor->iId) + 1;
        feature_pasteChainByFeature(list, feature, anchor, PASTE_MODE_APPEND, false);
    }
    else
        feature_pasteChainByFeature(list, feature, anchor, FEATURE_PASTE_BEFORE, true);

    feature_nameNewFeature(feature);
    return feature;
}

void feature_nameNewFeature(QXLIB_SYMBOLOGYFEATURE* feature)
{
    // A name is kept only if it is present and not marked as generated; an empty one is filled
    // whatever the flag says.
    if (!feature || (feature->dialog.cNameA[0] && !featureFunc_checkFlag(feature, QXFEATURE_FLAG_AutoNamed)))
        return;
    if (feature_isGroup(feature))
        SET_FIELD(feature->dialog.cNameA, "Untitled Group");
    else
        featureDefaults_getNameA(feature, feature->dialog.cNameA, true);
}

QXLIB_SYMBOLOGYFEATURE* feature_addNew(QXLIB_SYMBOLOGYFEATURE* list, const QXLIB_SYMBOLOGYDIALOG* dialog,
                                       int neighbourId, UInt32 flags)
{
    // If the lookup gives null for the id, the list's head becomes the anchor, and with an empty
    // list the node is returned unlinked.
    return feature_addNewExt(list, dialog, feature_getById(list, neighbourId), PASTE_MODE_APPEND, flags);
}

QXLIB_SYMBOLOGYFEATURE* feature_addNewUnderFeature(QXLIB_SYMBOLOGYFEATURE* list, const QXLIB_SYMBOLOGYDIALOG* dialog,
                                                   QXLIB_SYMBOLOGYFEATURE* parent, UInt32 flags)
{
    // A null parent makes the list's head the anchor. The parent need not be a group; the append
    // is then made after it.
    return feature_addNewExt(list, dialog, parent, PASTE_MODE_APPEND, flags);
}

/*----------------------------------------------------------------------------------
  Features from an element's symbology
----------------------------------------------------------------------------------*/

int featureDefine_featureFromSymbology(QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    if (!feature)
        return QX_SUCCESS;
    // Wipes the links as well, so feature must not be a node that is part of a list. It may be
    // uninitialized memory, and with a null symbology it is left all zero.
    std::memset(feature, 0, sizeof *feature);
    if (!symbology)
        return QX_SUCCESS;
    feature->iFlags = QXFEATURE_FLAG_AutoNamed;
    // Has to be known before the defaults run, since they choose their branch by it.
    feature->dialog.iType = feature_getFeatureTypeBySym(symbology);
    feature->dialog.required = *symbology;
    // Checks are taken from the symbology's own values. The active settings are not imposed,
    // though sizes and hatch values still at 0 are filled from them.
    feature_setDefaultOptions(feature, true, false, true, true, false, true);
    // Needed as a separate step because the defaults were told not to set type names, and that
    // skips their naming too.
    featureDefaults_getNameA(feature, feature->dialog.cNameA, true);
    return QX_SUCCESS;
}

int featureDefine_comparedFeatureFromSymbology(QXLIB_SYMBOLOGYFEATURE* feature,
                                               const QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    if (!feature)
        return QX_SUCCESS;
    /* the defaults check no text string, so building the key-in would change nothing but
       its own texts (a case rule changes the required text only under that check) */
    sKeyinLeftOut = true;
    // The flag applies to every rebuild in this file, so it is raised for this one call and
    // lowered straight after; otherwise features made later would lack their key-in text.
    featureDefine_featureFromSymbology(feature, symbology);
    sKeyinLeftOut = false;
    return QX_SUCCESS;
}

int featureDefine_dialogFromSymbology(QXLIB_SYMBOLOGYDIALOG* dialog, const QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    if (!dialog)
        return QX_SUCCESS;
    // Need not be zeroed, as the definition clears the whole record first. If the allocation
    // fails, dialog is left untouched.
    auto* scratch = static_cast<QXLIB_SYMBOLOGYFEATURE*>(dlmSystem_mdlMalloc(sizeof(QXLIB_SYMBOLOGYFEATURE)));
    if (!scratch)
        return QX_ERROR;
    featureDefine_featureFromSymbology(scratch, symbology);
    *dialog = scratch->dialog;
    dlmSystem_mdlFree(scratch);
    return QX_SUCCESS;
}
