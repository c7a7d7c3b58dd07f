/* Reading the text of a text, text node or tag, and the area pattern of an element, into
   an element-symbology record. */
#include <cmath>
#include <cstring>
#include <iterator>
#include "comSymbMatchText.h"
#include "comSymbRead.h"
#include "featureElmTypes.h"
#include "featureSymbField.h"
#include "mdlCnvModel.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlPattern.h"
#include "mdlTag.h"
#include "mdlText.h"
#include "mdlTextStyle.h"
#include "mdlView.h"
#include "qxLineStyle.h"
#include "qxText.h"
#include "qxTextFont.h"
#include "toolsServices.h"

namespace {
constexpr UInt32 TEXTFLAG_COLOUR      = 0x200000;    /* the parameters' colour is the text's */
constexpr int    TEXTFLAG_SPACINGSHIFT = 23;         /* bits 23-24: line-spacing type */
constexpr UInt16 TEXTFLAG2_STYLEID    = 0x8000;      /* the text follows a text style */

constexpr int TYPE_TEXTNODE = 7;
constexpr int TYPE_TEXT     = 17;
constexpr int TYPE_TAG      = 37;

// The drawing platform keeps angles in radians while the record holds degrees, so pi/6 comes out
// as 30.
double degrees(double radians) { return radians * 180.0 / M_PI; }

// A zero or negative units value returns the distance unscaled instead of dividing by it. With
// 1000 units, 2500 becomes 2.5.
double perUnit(double value, double units) { return units > 0 ? value / units : value; }

void setName(char* field, size_t bytes, const char* name)
{
    comSymb_putTextField(field, bytes, name);
}

// The status is that of mdlText_extract in both branches. The caller goes on to use the size,
// parameters and rotation stored here, so this has to run before its shared conversions.
int readText(QXLIB_ELEMENTSYMBOLOGY* out, const MSElement* element, UInt32 options)
{
    setName(out->cElementTypeNameA, sizeof out->cElementTypeNameA, "Text");
    if (options & QXSYMB_READ_NOTEXTVALUES)
    {
        /* the rotation gives the angles alone */
        RotMatrix* rotation = options & QXSYMB_READ_NOANGLES ? nullptr : &out->rotMatrix;
        // The null first argument asks for no string, and cTextA keeps what it held. With
        // QXSYMB_READ_NOANGLES the rotation pointer is null as well, so rotMatrix is not
        // refreshed; the caller skips the angle conversion under the same option.
        const int  status = mdlText_extract(nullptr, &out->origin, &out->userOrigin, rotation, &out->textSize,
                                            &out->textParams, nullptr, element);
        out->textSize.mode = 1;
        return status;
    }
    /* read straight into the field: kept from call to call, its room is reused */
    static thread_local WString text;
    const int status = mdlText_extract(&text, &out->origin, &out->userOrigin, &out->rotMatrix, &out->textSize,
                                       &out->textParams, nullptr, element);
    out->textSize.mode = 1;
    // The string outlives the call, so after a failed extraction it must be emptied, or the text
    // of an element read earlier on this thread would be copied into this record. One byte of the
    // field is kept for the terminator: a 256-byte field takes 255 characters, and a text of 300
    // is cut to that.
    if (status != SUCCESS)
        text.clear();
    else if (text.size() >= sizeof out->cTextA)   /* the characters the field holds */
        text.resize(sizeof out->cTextA - 1);
    comSymb_putWideTextField(out->cTextA, sizeof out->cTextA, text.c_str());
    return status;
}

// The status comes from the parameter extraction alone; reading the strings does not change it.
// The bTextNode flag set here is used again by readTextStyle, which asks for the style's
// parameters in their text-node form.
int readTextNode(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, const MSElement* element,
                 DgnModelRefP model, double units, UInt32 options)
{
    out->bTextNode = 1;
    setName(out->cElementTypeNameA, sizeof out->cElementTypeNameA, "Text Node");
    int status = mdlTextNode_extractWide(&out->origin, &out->rotMatrix, &out->textSize, &out->textParams, element, model);
    // The extraction delivers a single origin for a node, so it serves as the user origin too.
    out->userOrigin = out->origin;
    // The two bits are shifted down and masked to give 0 to 3. Flags of 0x01000000 have bit 24
    // set: shifted by 23 that is 2, so the type is 2.
    out->iLineSpacingType = int((out->textParams.flags >> TEXTFLAG_SPACINGSHIFT) & 0x3);
    out->dLineSpacing = std::fabs(out->textParams.lineSpacing);
    // Spacing type 3 is kept as stored; the other types hold a distance and are divided by the
    // units. A stored -2500 of type 0 with 1000 units loses its sign above and becomes 2.5 here.
    if (out->iLineSpacingType != 3)
        out->dLineSpacing = perUnit(out->dLineSpacing, units);
    // A spacing of zero is recorded as 1.0, so the record of a node does not carry a zero spacing.
    if (out->dLineSpacing == 0)
        out->dLineSpacing = 1.0;
    // The strings are taken from the descriptor, not from the element, so without a descriptor
    // cTextA stays as the caller left it.
    if (descriptor && !(options & QXSYMB_READ_NOTEXTVALUES))
        qxText_extractStringsFromDscrA(out->cTextA, QXSYMB_TEXTNODE_MAXCHARS, descriptor);
    return status;
}

int readTag(QXLIB_ELEMENTSYMBOLOGY* out, const MSElement* element, DgnModelRefP model, UInt32 options)
{
    setName(out->cElementTypeNameA, sizeof out->cElementTypeNameA, "Tag");
    DgnTagValue value;
    bool displayed = true;
    int status = mdlTag_extract(nullptr, nullptr, &displayed, &value, &out->origin, &out->rotMatrix, &out->textSize,
                                &out->textParams, nullptr, element, model);
    // The tag value, the display flag and the text parameters are used only after a successful
    // extraction.
    if (status != SUCCESS)
        return status;
    if (!displayed)
        setName(out->cElementTypeNameA, sizeof out->cElementTypeNameA, "Hidden Tag");
    // Only character tags have a string to copy. For a tag of another type cTextA is left alone,
    // though its text parameters are still recorded.
    if ((value.type == MS_TAGTYPE_CHAR || value.type == MS_TAGTYPE_WCHAR) && !(options & QXSYMB_READ_NOTEXTVALUES))
    {
        // The terminator at the last position stops the conversion there, even when the value
        // fills the whole buffer.
        value.stringValue[TAG_STRING_MAX] = 0;
        comSymb_putWideTextField(out->cTextA, sizeof out->cTextA, value.stringValue);
    }
    return status;
}

/* the text style the parameters follow, and the groups in which they agree with it */
void readTextStyle(QXLIB_ELEMENTSYMBOLOGY* out, DgnModelRefP model)
{
    const TextParamWide& params = out->textParams;
    MdlTextStyle* style = nullptr;
    // Three cases count as no style: the flag is clear, the id is 0, or the id is not found in the
    // model. The difference mask is then left untouched.
    if (!(params.flags2 & TEXTFLAG2_STYLEID) || params.textStyleId == 0 ||
        mdlTextStyle_getById(&style, params.textStyleId, model) != SUCCESS)
    {
        setName(out->cTextStyleA, sizeof out->cTextStyleA, QXSYMB_STYLE_NONE);
        return;
    }
    // The name belongs to the style object, so it must be copied before the object is freed. The
    // parameters are fetched below by id and do not need it.
    comSymb_putWideTextField(out->cTextStyleA, sizeof out->cTextStyleA, mdlTextStyle_getName(style));
    mdlTextStyle_free(style);
    TextParamWide styleParams;
    double width = 0, height = 0;
    UInt16 extra = 0;
    if (mdlTextStyle_getTextParamWideFromStyle(&styleParams, &width, &height, &extra, params.textStyleId, model,
                                               out->bTextNode != 0) == SUCCESS)
        comSymbMatch_getTextStyleMask(&out->iTextStyleDifferences, out, &styleParams, width, height,
                                      tools_getErrorScale(model), comSymb_getGlobalErrorUors(), model);
}

} // namespace

int comSymb_readTextFromElm(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                            DgnModelRefP model, double units)
{
    return comSymb_readTextFromElmExt(out, descriptor, element, model, units, QXSYMB_READ_ALL);
}

// One of three readers fills the raw parameters, size and rotation; the shared part then derives
// font, angles, sizes, slant and colour from them. Fields that an option or a failure skips keep
// their old contents, so the caller should pass an initialised record.
int comSymb_readTextFromElmExt(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                               DgnModelRefP model, double units, UInt32 options)
{
    if (!out || !element)
        return QX_ERROR;
    int type = mdlElement_getType(element);
    int status = QX_ERROR;
    if (type == TYPE_TEXT)
        status = readText(out, element, options);
    else if (type == TYPE_TEXTNODE)
        status = readTextNode(out, descriptor, element, model, units, options);
    else if (type == TYPE_TAG)
        status = readTag(out, element, model, options);
    else
        return QX_ERROR;

    const bool values = !(options & QXSYMB_READ_NOTEXTVALUES);
    if (status == SUCCESS)
    {
        const TextParamWide& params = out->textParams;
        int font = int(params.font);
        if (values)
            out->biFontType = comSymb_readFontFromNumber(out->cFontNameA, sizeof out->cFontNameA, font, model);
        if (!(options & QXSYMB_READ_NOANGLES))
            comSymb_readAnglesFromRotation(out);
        out->iTextJustification = params.just;
        // The raw size stays in textSize in units of resolution, while dTextWidth and dTextHeight
        // get master units. A failed conversion leaves the derived field as it was.
        double master = 0;
        if (values && mdlCnv_UORToMaster(&master, out->textSize.width, model) == SUCCESS)
            out->dTextWidth = master;
        if (values && mdlCnv_UORToMaster(&master, out->textSize.height, model) == SUCCESS)
            out->dTextHeight = master;
        out->dSlant = degrees(params.slant);
        out->iTextColourDiffers = 0;
        // The text's own colour is recorded in any case. The element colour in iColour is replaced
        // only when the flag is set, and otherwise stays as the caller read it.
        out->iTextColour = Int32(params.color);
        if (params.flags & TEXTFLAG_COLOUR)
            out->iColour = params.color;
    }
    // This comes last because the comparison with the style is handed the whole record, including
    // the font and sizes filled in above.
    if (values)
        readTextStyle(out, model);
    return status;
}

// Each modifier bit says that one pattern field is in use, and only those fields are copied. The
// others keep their previous values, and an element without a pattern returns QX_ERROR with the
// record unchanged.
int comSymb_readHatchFromElm(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr*, MSElement* element, DgnModelRefP model,
                             double units)
{
    if (!out || !element)
        return QX_ERROR;
    PatternParams pattern;
    if (mdlPattern_extractAssociative(&pattern, element, model, 0) != SUCCESS)
        return QX_ERROR;
    UInt32 modifiers = pattern.modifiers;
    out->iPatternModifiers = Int32(modifiers);
    if (modifiers & QXSYMB_PATMOD_SPACE1)
    {
        out->biHatchType = QXSYMB_HATCH_HATCH;
        out->dHatchSpacing = perUnit(pattern.space1, units);
    }
    // This test must follow the one for the first spacing, because it overrides the hatch type.
    // The first spacing alone gives a hatch, both give a crosshatch, and a second spacing together
    // with a cell gives an area pattern.
    if (modifiers & QXSYMB_PATMOD_SPACE2)
    {
        out->biHatchType = (modifiers & QXSYMB_PATMOD_CELL) ? QXSYMB_HATCH_AREAPATTERN : QXSYMB_HATCH_CROSSHATCH;
        out->dHatchSpacing2 = perUnit(pattern.space2, units);
    }
    if (modifiers & QXSYMB_PATMOD_ANGLE1)
        out->dHatchAngle = degrees(pattern.angle1);
    if (modifiers & QXSYMB_PATMOD_ANGLE2)
        out->dHatchAngle2 = degrees(pattern.angle2);
    if (modifiers & QXSYMB_PATMOD_SCALE)
        out->dPatternScale = pattern.scale;
    if (modifiers & QXSYMB_PATMOD_CELL)
    {
        pattern.cellName[PATTERN_CELLNAME_CHARS - 1] = 0;
        symbText_toField(out->cPatternCellA, sizeof out->cPatternCellA, pattern.cellName);
    }
    // The pattern refers to its line style by number, but the record holds a name, so the number
    // is looked up in the model.
    if (modifiers & QXSYMB_PATMOD_STYLE)
    {
        WChar name[QXLINESTYLE_NAME_MAX + 1] = L"";
        qxLineStyle_getNameFromNumber(name, UInt32(pattern.style), model);
        symbText_toField(out->cPatternStyleA, sizeof out->cPatternStyleA, name);
    }
    if (modifiers & QXSYMB_PATMOD_WEIGHT)
        out->iPatternWeight = pattern.weight;
    if (modifiers & QXSYMB_PATMOD_COLOUR)
        out->iPatternColour = pattern.color;
    return 0;
}
