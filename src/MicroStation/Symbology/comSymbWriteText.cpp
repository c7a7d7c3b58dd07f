/* Writing a feature onto texts, text nodes, tags and notes: the element's own text
   parameters are the start, the feature's style, font, spacing, colour, slant, rotation,
   size and text are laid over them, and the text is made again. */
#include "comSymbWriteText.h"
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <vector>
#include "comSymbMatchDim.h"
#include "comSymbMatchScore.h"
#include "comSymbMatchText.h"
#include "comSymbWriteDim.h"
#include "conformByRanges.h"
#include "dialogText.h"
#include "featureElmTypes.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlTag.h"
#include "mdlTcb.h"
#include "mdlText.h"
#include "mdlTextStyle.h"
#include "mdlView.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "qxTextFont.h"
#include "toolsServices.h"

namespace {

constexpr int    TEXT_ELEMENT = 17;
constexpr int    TEXTNODE_ELEMENT = 7;
constexpr int    TAG_ELEMENT = 37;
constexpr double PI = 3.14159265358979323846;
constexpr double TO_RADIANS = PI / 180.0;

/* the parameters' flag words */
constexpr UInt32 FLAG_OVERRIDES_STYLE = 0x40000;
constexpr UInt32 FLAG_COLOUR = 0x200000;
constexpr int    FLAG_SPACING_SHIFT = 23;          /* bits 23-24: line-spacing type */
constexpr UInt32 FLAG_FLIP_BITS = 0x6000000;       /* bits 25 and 26 */
constexpr UInt16 FLAG2_SLANT = 0x8;
constexpr UInt32 FLAG_LINE_BREAKS = 0x7F80;        /* bits 7-14: blank rows before a line */
constexpr UInt32 FLAG_PARAGRAPH = 0x80000;         /* a paragraph mark; word wrap on a node */
// Covers bit 28, both spacing bits 23 and 24, and the colour bit 0x200000. When
// comSymbWrite_rebuildTextNode merges a line's flags, these come from the node's parameters and
// the remaining bits from the line, so a new spacing type or colour reaches the lines while their
// paragraph marks and blank rows stay.
constexpr UInt32 FLAG_NODE_KEPT = 0x11A00000;      /* flag bits a line takes from the node */
// The bits left out are bit 30, the paragraph mark 0x80000 and the line-break bits 0x7F80. Two
// lines that differ only in how they start a new row therefore compare as equal.
constexpr UInt32 FLAG_COMPARED = 0xBFF7807F;

/* style-override words: first word */
constexpr UInt16 OVR_FONT = 0x1, OVR_WIDTH = 0x4, OVR_HEIGHT = 0x8, OVR_SLANT = 0x10, OVR_LINESPACING = 0x20;
/* second word */
constexpr UInt16 OVR_COLOUR = 0x50, OVR_LINESPACINGTYPE = 0x100;

constexpr UInt16 DEPENDENCY_APPLICATION = 10009;
constexpr UInt16 DEPENDENCY_LINKAGE = 1032;
// Limit handed to the white-space reader. The buffer in comSymbWrite_rebuildTextNode is sized from
// it, 128 / 2 + 1 = 65 characters, so the two must change together.
constexpr int    WHITESPACE_BITS = 128;

/* What one text write works on: the request's flags and the marks that the feature's
   style check asks for. */
struct TextWrite
{
    QXLIB_SYMBOLOGYDIALOG*  feature;
    QXLIB_SYMBOLOGYWRITE*   request;
    QXLIB_SYMBOLOGYCHECKS*  differences;
    // Bound to the textParams inside feature->required, not to a copy. What the steps write here
    // changes the feature itself, and each element has to start by loading its own values into it.
    TextParamWide&          params;
    bool                    marking;   /* the feature checks iTextStyle */
    bool                    changed = false;
    // Starts as the code for a successful replacement and is lowered by a failing step. The
    // rebuild functions return it, so a failure noted early still reaches the caller after a later
    // step has worked.
    int                     status = QXSYMB_WRITE_REPLACE;

    // Records that a property departs from the text style. The word index picks one of the two
    // override words, and the flag tells that the element holds overrides at all. A feature that
    // doesn't check the text style gets no marks.
    void mark(int word, UInt16 bits)
    {
        if (!marking)
            return;
        params.overrides[word] |= bits;
        params.flags |= FLAG_OVERRIDES_STYLE;
    }
    /* a check that counts: no difference block, or the block flags it */
    bool counts(Int32 check, Int32 difference) const { return check && (!differences || difference); }
    // Notes the failure whether or not anyone is there to read a message; the box itself needs an
    // interactive request. The format must suit the arguments: with b it takes two strings,
    // without b one string and the number n. It doesn't end the write, so the calling step decides
    // whether to go on.
    void fail(int iconType, const wchar_t* format, const wchar_t* a, const wchar_t* b = nullptr, int n = 0)
    {
        request->bWritten = 0;
        status = QXSYMB_WRITE_FAILED;
        if (!request->bInteractive)
            return;
        if (b)
            qxDialog_openMessageBoxV(-97, iconType, format, a, b);
        else
            qxDialog_openMessageBoxV(-97, iconType, format, a, n);
        request->bTextMessageShown = 1;
    }
};

// Both dimensions must be negative. Text mirrored in a single direction doesn't count as flipped
// and gets no half turn in chooseRotation.
bool isFlipped(const TextSizeParam& size) { return size.width < 0 && size.height < 0; }

void clearFlipBits(TextParamWide& params)
{
    // Acts when both bits stand together; a single one is left as it is.
    if ((params.flags & FLAG_FLIP_BITS) == FLAG_FLIP_BITS)
        params.flags &= ~FLAG_FLIP_BITS;
}

// Yields 0 to 3. Flags of 0x1800000, for instance, give 3, the type whose spacing applyTextParams
// uses as it stands, without units.
int spacingTypeOf(const TextParamWide& params) { return int((params.flags >> FLAG_SPACING_SHIFT) & 0x3); }

/* v in the frame of r, added to p */
void addTurned(DPoint3d& p, const RotMatrix& r, double x, double y)
{
    // Takes the first two columns of the matrix, as the offset has no z of its own. With a quarter
    // turn about z, x = 10 and y = 0 add 10 to p.y and nothing to p.x.
    p.x += r.form3d[0][0] * x + r.form3d[0][1] * y;
    p.y += r.form3d[1][0] * x + r.form3d[1][1] * y;
    p.z += r.form3d[2][0] * x + r.form3d[2][1] * y;
}

int setColourCallback(MSElement* el, void* colour, DgnModelRefP, MSElementDescr*)
{
    comSymb_setColour(el, static_cast<const unsigned*>(colour));
    return 0;
}

/* wide text into the build's text (TChar) and back, cut to n with the terminator */
void toTChar(TChar* out, size_t n, const wchar_t* text)
{
    // The room n must be at least 1. Whatever count the conversion returns, the minimum keeps the
    // terminator inside the buffer, at index n - 1 at the latest.
    out[0] = 0;
    out[std::min(qxTChar_fromwcs(out, text, n - 1), n - 1)] = 0;
}

void fromTChar(wchar_t* out, size_t n, const TChar* text)
{
    out[0] = 0;
    out[std::min(qxTChar_towcs(out, text, n - 1), n - 1)] = 0;
}

/* the whole text is matched: a text cut short could match where the whole does not */
bool meetsPattern(const wchar_t* text, const wchar_t* pattern, int level, bool caseSensitive)
{
    // Text of up to 511 characters uses the stack buffer; from 512 on, a heap buffer of length + 1
    // takes its place. The pattern is held to 511 characters. A match needs both a zero status and
    // the flag, so an error in the matcher counts as no match.
    TChar shortText[512], p[512];
    std::vector<TChar> longText;
    const size_t length = std::wcslen(text);
    if (length >= std::size(shortText))
        longText.resize(length + 1);
    TChar* t = longText.empty() ? shortText : longText.data();
    toTChar(t, longText.empty() ? std::size(shortText) : longText.size(), text);
    toTChar(p, 512, pattern);
    bool matched = false;
    return qxStringMatch_withWildcards(&matched, p, t, level, caseSensitive) == 0 && matched;
}

/* Step 6: the feature's text style onto the copy's parameters; the groups that follow it. */
void applyTextStyle(TextWrite& w, const QXLIB_ELEMENTSYMBOLOGY* element, DgnModelRefP model, Int32* styleMask)
{
    QXLIB_ELEMENTSYMBOLOGY& required = w.feature->required;
    // With the "none" style the mask stays 0 as the caller set it, so no group counts as governed
    // by a style, and the later steps may write the feature's font, spacing, colour and size.
    if (comSymb_textStyleIsNoneA(required.cTextStyleA))
    {
        w.params.textStyleId = 0;
        w.changed = true;
        return;
    }
    *styleMask = required.iTextStyleDifferences;
    SYMB_FIELD_WIDE_VAR(name, required.cTextStyleA);
    SYMB_FIELD_WIDE_VAR(featureName, w.feature->cNameA);
    MdlTextStyle* found = nullptr;
    UInt32 id = 0;
    if (mdlTextStyle_getByNamewithModelRef(&found, &id, name.s, model) != SUCCESS)
    {
        w.fail(3, L"WARNING: Text style '%ls' is not defined in this model. The feature '%ls' could not be applied.",
               name.s, featureName.s);
        return;
    }
    // The resolved style is preferred and the one found by name is the fallback. Both belong to
    // this function, and both are released at the end whichever of them was used.
    MdlTextStyle* style = found;
    MdlTextStyle* resolved = nullptr;
    if (mdlTextStyle_getResolvedStyleByNameAndConvertToModel(&resolved, name.s, model) == SUCCESS)
        style = resolved;
    UInt32 font = 0;
    if (mdlTextStyle_getProperty(&font, style, TextStyle_Font) == SUCCESS)
    {
        // The style's font number is translated into one valid for this model. If that fails, the
        // default TrueType font stands in, and the font is flagged as a difference so that step 7,
        // which reads the block afterwards, takes up the feature's own font check.
        int number = qxText_resolveFontNumFromNumAndModel(int(font), model, model);
        if (number < 0)
        {
            UInt32 fallback = 0;
            DgnFontNumMap* map = DgnFontManager::GetDgnFontMapP(mdlModelRef_getDgnFile(model));
            if (map && map->GetFontNumber(fallback, DgnFontManager::GetDefaultTrueTypeFont(), true) == SUCCESS)
                number = int(fallback);
            if (w.feature->checks.iTextFont && w.differences)
                w.differences->iTextFont = 1;
        }
        // The corrected number has to be in the style before mdlTextStyle_addToFile below, or the
        // style would go into the file with the old one.
        if (number >= 0 && UInt32(number) != font)
        {
            UInt32 value = UInt32(number);
            mdlTextStyle_setProperty(style, TextStyle_Font, &value);
        }
    }
    // Starting from the id found by name means that a silent request, which leaves the file's
    // styles alone, and a failed add both still have a style to refer to. With an id of 0 no style
    // is applied.
    UInt32 useId = id;
    UInt32 added = 0;
    if (!w.request->bSilent && mdlTextStyle_addToFile(&added, style, name.s) == SUCCESS)
        useId = added;
    if (useId)
    {
        TextParamWide styleParams{};
        TextSizeParam styleSize{};
        bool node = element->bTextNode != 0;
        // If the style's parameters can't be had this way, they are read straight from the style
        // table, with the same node setting, and the size is put together from the width and
        // height returned there.
        if (comSymbMatch_getTextStyleParams(&styleParams, &styleSize, useId, node, false, model) != 0)
        {
            double width = 0, height = 0;
            mdlTextStyle_getTextParamWideFromStyle(&styleParams, &width, &height, nullptr, useId, model, node);
            styleSize = TextSizeParam{width, height, 1, {}};
        }
        comSymb_setTextParamsStyleId(&w.params, useId);
        if (!(*styleMask & COMSYMB_TEXTSTYLE_JUST))
            w.params.just = element->iTextJustification;
        // The mask limits which groups are taken from the style. Steps 7 and 8 test the same mask,
        // so that a feature value doesn't overwrite a group the style has just supplied.
        comSymb_copyTextStyleProperties(&w.params, &w.feature->required.textSize, *styleMask, &styleParams, &styleSize);
        w.changed = true;
    }
    if (resolved)
        mdlTextStyle_free(resolved);
    mdlTextStyle_free(found);
}

/* Step 7: font, line spacing, colour and slant. */
void applyTextParams(TextWrite& w, bool note, Int32 styleMask, bool colourSwitch, UInt32 colourValue,
                     bool colourOverride, bool* colourWritten, MSElement* element, DgnModelRefP model, double units,
                     double* lineSpacing, double* factor)
{
    const QXLIB_SYMBOLOGYCHECKS& c = w.feature->checks;
    const QXLIB_ELEMENTSYMBOLOGY& required = w.feature->required;
    // Set before any check is looked at: reaching this step is reason enough to make the element
    // again, for instance when just the rotation or the text differs.
    w.changed = true;
    // A note takes its font from the dimension-text field, and the style mask doesn't hold it
    // back. Other features leave the font to the style when the mask contains the font group.
    if ((note ? (c.iTextFont || c.iDimTextFont) : c.iTextFont) && (note || !(styleMask & COMSYMB_TEXTSTYLE_FONT)))
    {
        const char* field = note ? required.cDimTextFontA : required.cFontNameA;
        wchar_t name[257];
        symbText_fromField(name, 257, field, 256);
        int number = 0;
        if (qxText_getFontNumFromNameAndModel(&number, name, note ? -1 : int(required.biFontType), model, true, true) == 0)
            w.params.font = UInt32(number);
        else
            w.fail(3, L"WARNING: Couldn't find a font named '%ls' in font group %d.", name, nullptr,
                   note ? -1 : int(required.biFontType));
        w.mark(0, OVR_FONT);
    }
    if (c.iLineSpacing)
    {
        // Exact spacing (type 3) is used unscaled, and the factor is the same number. Otherwise
        // the spacing is scaled to the model's units and the factor is its share of the required
        // height. With spacing 0.5, height 2 and units 1000, lineSpacing becomes 500 and factor
        // 0.25; a zero height gives factor 0.
        if (!(styleMask & COMSYMB_TEXTSTYLE_LINESPACING))
        {
            bool exact = required.iLineSpacingType == 3;
            *lineSpacing = required.dLineSpacing * (exact ? 1.0 : units);
            *factor = exact ? required.dLineSpacing
                            : (required.dTextHeight != 0 ? required.dLineSpacing / required.dTextHeight : 0.0);
            w.params.lineSpacing = *lineSpacing;
            w.mark(0, OVR_LINESPACING);
        }
        if (!(styleMask & COMSYMB_TEXTSTYLE_LINESPACINGTYPE))
        {
            // Swaps out bits 23 and 24 alone. The override is marked when that really alters the
            // flags, so an element that already has the type gains no needless mark.
            UInt32 flags = (w.params.flags & ~(0x3u << FLAG_SPACING_SHIFT)) |
                           (UInt32(required.iLineSpacingType & 0x3) << FLAG_SPACING_SHIFT);
            if (flags != w.params.flags)
            {
                w.params.flags = flags;
                w.mark(1, OVR_LINESPACINGTYPE);
            }
        }
    }
    if (c.iTextColour || c.iColour)
    {
        if (colourWritten)
            *colourWritten = true;
        unsigned colour = note ? required.iDimTextColour : required.iColour;
        if (colourSwitch)
        {
            // The element's own colour is the feature's colour, while the parameters may carry a
            // separate text colour in colourValue. For a note the element's colour is left alone
            // and the parameters alone are coloured.
            if (!note)
                comSymb_setColour(element, &colour);
            w.params.color = colourValue;
            w.params.flags |= FLAG_COLOUR;
            // The override mark is for a text colour that was chosen separately and that the style
            // doesn't govern.
            if (!(styleMask & COMSYMB_TEXTSTYLE_COLOUR) && colourOverride)
                w.mark(1, OVR_COLOUR);
        }
    }
    if (c.iTextSlant)
    {
        // The feature keeps the slant in degrees, the parameters want radians: 30 becomes about
        // 0.5236. The bit in flags2 is set along with the value.
        w.params.slant = required.dSlant * TO_RADIANS;
        w.params.flags2 |= FLAG2_SLANT;
        if (!(styleMask & COMSYMB_TEXTSTYLE_SLANT))
            w.mark(0, OVR_SLANT);
    }
}

/* Step 8: width and height, with the scale lock. */
void applySize(TextWrite& w, bool note, const QXLIB_ELEMENTSYMBOLOGY* element, bool widthSwitch, bool heightSwitch,
               DgnModelRefP model, double units)
{
    const QXLIB_SYMBOLOGYCHECKS& c = w.feature->checks;
    QXLIB_ELEMENTSYMBOLOGY& required = w.feature->required;
    TextSizeParam& size = required.textSize;
    // Starts again from the element's size, dropping whatever an earlier step left in
    // required.textSize, so a dimension that isn't checked or switched on keeps the element's
    // value.
    size = element->textSize;
    w.changed = true;
    double requiredWidth = note ? required.dDimTextWidth : required.dTextWidth;
    double requiredHeight = note ? required.dDimTextHeight : required.dTextHeight;
    if ((note ? (c.iTextWidth || c.iDimTextWidth) : c.iTextWidth) && widthSwitch)
    {
        size.width = requiredWidth * units;
        w.mark(0, OVR_WIDTH);
    }
    if ((note ? (c.iTextHeight || c.iDimTextHeight) : c.iTextHeight) && heightSwitch)
    {
        size.height = requiredHeight * units;
        w.mark(0, OVR_HEIGHT);
    }
    // From here on width and height have to agree. The comparison uses absolute values, as flipped
    // text has negative ones, and allows the model's tolerance; a size that already agrees is left
    // alone.
    if (!c.biScaleLock)
        return;
    double width = note ? element->dDimTextWidth * units : size.width;
    double height = note ? element->dDimTextHeight * units : size.height;
    if (comSymb_matchTwoDoublesByModel(std::fabs(width), std::fabs(height), comSymb_getGlobalErrorUors(),
                                       tools_getErrorScale(model), model, nullptr, nullptr, true))
        return;
    // With one switch on, that dimension is set from the feature's value for the other one. For
    // example, with heightSwitch alone, a required width of 2 and units of 1000, the height
    // becomes 2000.
    if (heightSwitch && !widthSwitch)
    {
        size.height = requiredWidth * units;
        w.mark(0, OVR_HEIGHT);
        return;
    }
    if (widthSwitch && !heightSwitch)
    {
        size.width = requiredHeight * units;
        w.mark(0, OVR_WIDTH);
        return;
    }
    // Nobody can be asked here, so the height wins: 300 wide by 500 high becomes 500 by 500.
    if (w.request->bSilent || !w.request->bInteractive)
    {
        size.width = size.height;
        return;
    }
    // The dialog works on a copy, so what the user picks serves this element and doesn't change
    // the feature's requirements. Should the feature check neither width nor height, the copy gets
    // both range checks before the dialog is called.
    auto copy = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(*w.feature);
    if (!copy->checks.iTextWidth && !copy->checks.iTextHeight)
        copy->checks.iTextWidthRange = copy->checks.iTextHeightRange = 1;
    // A cancelled dialog counts as handled: bTextMessageShown is set so the request records that
    // the user has already been shown something, and bCancelled tells it apart from an error.
    if (conformDialog_getDraftByRangesSettings(copy.get()) != 0)
    {
        w.request->bWritten = 0;
        w.request->bTextMessageShown = 1;
        w.request->bCancelled = 1;
        w.status = QXSYMB_WRITE_FAILED;
        return;
    }
    size.width = (note ? copy->required.dDimTextWidth : copy->required.dTextWidth) * units;
    size.height = (note ? copy->required.dDimTextHeight : copy->required.dTextHeight) * units;
    w.mark(0, OVR_WIDTH);
    w.mark(0, OVR_HEIGHT);
}

// Tells comSymb_writeText how to go on. Replaced forces a rebuild even when no parameter changed;
// Own and Remembered leave that to the other steps. Cancelled and Refused end the write as failed
// before the element is made again.
enum class TextChoice { Own, Replaced, Remembered, Cancelled, Refused };

/* the longest text the replacement prompt holds */
constexpr size_t kPromptChars = DIALOG_TEXTPROMPT_MAXLENGTH;

/* Step 9: the text the element is written with. */
TextChoice chooseText(TextWrite& w, wchar_t* text, size_t n, MSElementDescr* elementDescr, DgnModelRefP model)
{
    // Tries in turn: rebuilding the text from the pattern, the pattern itself for a silent
    // request, the prompt for an interactive one, and an answer remembered from before. The case
    // conversion further down is reached when the feature doesn't check both the text and its
    // match. The room n counts the terminator.
    const QXLIB_SYMBOLOGYCHECKS& c = w.feature->checks;
    const QXLIB_ELEMENTSYMBOLOGY& required = w.feature->required;
    if (c.iTextString && c.iTextMatch)
    {
        SYMB_FIELD_WIDE_VAR(pattern, required.cTextA);
        int level = w.feature->iTextWildcardLevel;
        // Case is ignored when the feature checks iTextCase and holds a nonzero value for it; in
        // all other cases it matters.
        bool caseSensitive = !(c.iTextCase && w.feature->iTextCase);
        TChar own[512], wanted[512], out[512];
        if (std::wcslen(text) >= std::size(own))
        {
            /* too long to be rebuilt from the pattern: a text that meets it is kept whole */
            if (meetsPattern(text, pattern.s, level, caseSensitive))
                return TextChoice::Own;
        }
        else
        {
            toTChar(own, 512, text);
            toTChar(wanted, 512, pattern.s);
            if (qxStringMatch_replaceWithWildcards(own, out, wanted, wanted, level, caseSensitive) == 0)
            {
                fromTChar(text, n, out);
                return TextChoice::Replaced;
            }
        }
        // A silent request can't ask, so the pattern is written literally as the new text, cut to
        // the room if need be.
        if (w.request->bSilent)
        {
            std::wcsncpy(text, pattern.s, n - 1);
            text[n - 1] = 0;
            return TextChoice::Replaced;
        }
        DICTIONARY_SETTINGS_CHOOSETEXT& remembered = gSettings.dialog.chooseText;
        if (w.request->bInteractive)
        {
            SYMB_FIELD_WIDE_VAR(title, w.feature->cNameA);
            DIALOG_TEXTPROMPT prompt{};
            prompt.title = title.s;
            prompt.patterns = pattern.s;
            prompt.wildcardLevel = level;
            prompt.caseSensitive = caseSensitive;
            prompt.validate = true;
            prompt.element = elementDescr;
            prompt.model = model;
            /* the prompt holds kPromptChars: a longer text could only come back cut */
            assert(n > kPromptChars);   /* the caller's room holds any answer */
            wchar_t entry[kPromptChars + 1];
            // Tested before the copy into entry, which holds kPromptChars characters and a
            // terminator; the unbounded wcscpy below relies on it.
            if (std::wcslen(text) > kPromptChars)
            {
                w.fail(3, L"WARNING: The text is longer than the %ls prompt holds (%d characters). The element is "
                          L"left as it was.",
                       title.s, nullptr, int(kPromptChars));
                return TextChoice::Refused;
            }
            std::wcscpy(entry, text);
            if (dialog_getTextModal(entry, int(kPromptChars), &prompt) != 0)
            {
                w.request->bWritten = 0;
                w.request->bTextMessageShown = 1;
                w.request->bCancelled = 1;
                return TextChoice::Cancelled;
            }
            /* remembered only when its field holds it whole: a cut answer would serve later
               elements */
            char field[sizeof remembered.cTextA];
            symbText_toField(field, sizeof field, entry);
            SYMB_FIELD_WIDE_VAR(kept, field);
            if (std::wcscmp(kept.s, entry) == 0)
            {
                // The pattern is stored beside the answer because the answer is valid for that
                // pattern alone; the non-interactive path further down compares it before reuse.
                // An answer that doesn't survive the trip through the field is wiped instead, and
                // the test of its first byte then rejects it.
                std::memcpy(remembered.cTextA, field, sizeof remembered.cTextA);
                std::memcpy(remembered.cPatternA, required.cTextA, sizeof remembered.cPatternA);
            }
            else
                std::memset(remembered.cTextA, 0, sizeof remembered.cTextA);
            std::wcsncpy(text, entry, n - 1);
            text[n - 1] = 0;
            return TextChoice::Replaced;
        }
        /* an earlier answer serves only elements of the same required pattern, and only
           when it meets that pattern */
        SYMB_FIELD_WIDE_VAR(answer, remembered.cTextA);
        if (remembered.cTextA[0] && std::strncmp(remembered.cPatternA, required.cTextA, sizeof remembered.cPatternA) == 0 &&
            meetsPattern(answer.s, pattern.s, level, caseSensitive))
        {
            std::wcsncpy(text, answer.s, n - 1);
            text[n - 1] = 0;
            return TextChoice::Remembered;
        }
        // No usable answer: the text stays, though the element may still be made again for its
        // other properties.
        return TextChoice::Own;
    }
    if (c.iTextCase && (w.feature->iTextCase == QXFEATURE_TEXTCASE_Upper || w.feature->iTextCase == QXFEATURE_TEXTCASE_Lower))
    {
        bool upper = w.feature->iTextCase == QXFEATURE_TEXTCASE_Upper;
        // Converts character by character in place, so the length can't grow and the room isn't
        // checked. The result counts as replaced even if the text was already in the wanted case.
        for (wchar_t* p = text; *p; ++p)
            *p = wchar_t(upper ? std::towupper(wint_t(*p)) : std::towlower(wint_t(*p)));
        return TextChoice::Replaced;
    }
    return TextChoice::Own;
}

/* Step 5: the rotation the text is written with. */
RotMatrix chooseRotation(TextWrite& w, const QXLIB_ELEMENTSYMBOLOGY* element, bool flipped, bool* rotated)
{
    const QXLIB_SYMBOLOGYCHECKS& c = w.feature->checks;
    QXLIB_ELEMENTSYMBOLOGY& required = w.feature->required;
    const QXLIB_SYMBOLOGYCHECKS* d = w.differences;
    *rotated = (c.iXAngle || c.iYAngle || c.iAngle || c.iFlipText) &&
               (!d || d->iXAngle || d->iYAngle || d->iAngle || d->iFlipText);
    RotMatrix rotation = element->rotMatrix;
    if (*rotated)
    {
        // An angle that isn't checked becomes 0; it isn't taken from the element. A feature that
        // checks just the z angle with 30 yields (0, 0, 30), even for an element tilted about x.
        double x = c.iXAngle ? required.dAngleX : 0.0;
        double y = c.iYAngle ? required.dAngleY : 0.0;
        double z = c.iAngle ? required.dAngleZ : 0.0;
        if (c.iFlipText)
        {
            // Flipping starts from the element's present angle and overrides a required z angle.
            // The justification is swapped with it, since the reading direction is reversed.
            z = qxText_getOppositeAngle(element->dAngleZ);
            w.params.just = comSymb_getFlippedJustification(element->iTextJustification);
        }
        // Two negative dimensions amount to a half turn, which is put into the rotation instead: a
        // required 30 becomes 210. Whoever uses this rotation clears the flip bits for flipped
        // text.
        if (flipped)
            z += 180.0;
        mdlRMatrix_rotate(&rotation, nullptr, x * TO_RADIANS, y * TO_RADIANS, z * TO_RADIANS);
        // Stored in the feature as well, so that its required values describe the text as it is
        // being written.
        required.rotMatrix = rotation;
    }
    else if (flipped)
        mdlRMatrix_rotate(&rotation, &element->rotMatrix, 0, 0, -PI);
    return rotation;
}

/* The linkages of a text or node made again are the old one's (a bilingual text's pairing,
   its indentation, its dependency): the new element carries each that it does not hold
   itself. Its text parameters it always describes itself. False when they no longer fit. */
template <typename Append>
bool keepLinkages(const MSElement* made, const MSElement* own, Append append)
{
    int bytes = 0;
    // Called first without a buffer to learn the size. An element without linkages has nothing to
    // carry over, which counts as success.
    if (mdlElement_extractAttributes(&bytes, nullptr, own) != SUCCESS || bytes <= 0)
        return true;
    std::vector<UInt16> words(size_t(bytes) / 2 + 1);
    if (mdlElement_extractAttributes(&bytes, words.data(), own) != SUCCESS)
        return false;
    std::vector<UInt16> kept;
    for (size_t at = 0; at + 2 <= size_t(bytes) / 2;)
    {
        const auto*  linkage = reinterpret_cast<const LinkageHeader*>(&words[at]);
        // A linkage that states no length is taken as four words, so the loop always moves on. The
        // length is also cut to what is left: in a block of 10 words, one that starts at word 8
        // and claims 4 yields 2.
        const size_t length = std::min(size_t(mdlLinkage_getWords(linkage) ? mdlLinkage_getWords(linkage) : 4),
                                       size_t(bytes) / 2 - at);
        // The test looks at the new element before anything is appended to it, so several old
        // linkages with the same id are all kept, provided the new element has none of that id.
        if (linkage->primaryID != LINKAGEID_TextParams && !mdlLinkage_find(made, linkage->primaryID))
            kept.insert(kept.end(), &words[at], &words[at] + length);
        at += length;
    }
    return kept.empty() || append(int(kept.size() * 2), kept.data()) == SUCCESS;
}

bool keepLinkages(MSElement* made, const MSElement* own)
{
    return keepLinkages(made, own,
                        [made](int bytes, const void* data) { return mdlElement_appendAttributes(made, bytes, data); });
}

bool keepLinkages(MSElementDescr** made, const MSElement* own)
{
    // The append goes through the descriptor's address, so the caller must read *made again
    // afterwards and hold no older pointer into it. A null descriptor counts as failure.
    return *made && keepLinkages(&(*made)->el, own, [made](int bytes, const void* data) {
               return mdlElmdscr_appendAttributes(made, bytes, data);
           });
}

/* Step 10 for a text: made again in place. */
int recreateText(TextWrite& w, MSElement* element, const wchar_t* text, const RotMatrix& rotation, bool flipped,
                 Int32 styleMask)
{
    DPoint3d origin{};
    TextParamWide ownParams{};
    TextEDParam fields{};
    if (qxText_extractWide(nullptr, &origin, nullptr, nullptr, nullptr, &ownParams, &fields, element) != 0)
        return QXSYMB_WRITE_NOCHANGE;
    TextParamWide& params = w.params;
    TextSizeParam& size = w.feature->required.textSize;
    // With a justification taken from the style, the origin moves to the point it names on the
    // text's present box, so that the text stays where it is. Going from code 2 (low left) to 11
    // (low right) moves the origin to the lower right corner.
    if (params.just != ownParams.just && (styleMask & COMSYMB_TEXTSTYLE_JUST))
    {
        DPoint3d point = origin;
        comSymbWrite_getJustificationPoint(element, nullptr, nullptr, params.just, &point, 0, nullptr, nullptr, nullptr);
        origin = point;
    }
    // chooseRotation has already turned the text by the half turn these bits stand for.
    if (flipped)
        clearFlipBits(params);
    MSElement made;
    // Made in a separate buffer: until the copy at the end, the caller's element is untouched, and
    // a failure can simply report no change. The field data from the extraction belongs to this
    // function and is released whether or not the creation worked.
    int st = qxText_create(&made, element, text, &origin, &rotation, &size, &params, &fields, mdlModelRef_getActive());
    if (fields.edField)
        dlmSystem_mdlFree(fields.edField);
    if (st != 0 || !keepLinkages(&made, element))
        return QXSYMB_WRITE_NOCHANGE;
    // Copies the new element's real size, which may exceed the old one's, so the caller's element
    // must have room for a longer element.
    std::memcpy(element, &made, mdlElement_size(&made));
    return w.status;
}

/* Step 10 for a tag: made again in place with its name, value and display state. */
int recreateTag(TextWrite& w, MSElement* element, const RotMatrix& rotation, DgnModelRefP model)
{
    // The text chosen in step 9 isn't passed in: a tag keeps its value and changes in rotation,
    // size and parameters.
    MSWChar setName[512], tagName[512];
    bool displayed = true;
    DgnTagValue value{};
    DPoint3d origin{};
    ElementId target = 0;
    if (mdlTag_extract(setName, tagName, &displayed, &value, &origin, nullptr, nullptr, nullptr, &target, element, model) !=
        SUCCESS)
        return w.status;
    MSElement made;
    if (mdlTag_create(&made, element, setName, tagName, &value, target, &origin, &rotation, &w.feature->required.textSize,
                      &w.params, &displayed, model) != SUCCESS)
        return w.status;
    std::memcpy(element, &made, mdlElement_size(&made));
    return w.status;
}

} // namespace

// Lays the feature over one text, text node or tag. The steps depend on their order: the element's
// values are loaded first, then rotation, style, parameters and size change them, and the rebuild
// comes last. Texts and tags are replaced inside element; a node comes back through newDescr with
// descriptorMade set. feature->required serves as working storage, so its textParams, textSize and
// perhaps rotMatrix hold this element's values afterwards. differences and colourWritten may be
// null.
int comSymb_writeText(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr, bool* descriptorMade,
                      QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model, QXLIB_SYMBOLOGYWRITE* request,
                      bool widthSwitch, bool heightSwitch, bool colourSwitch, bool* colourWritten, int elementType,
                      QXLIB_SYMBOLOGYCHECKS* differences)
{
    if (!element || !elementDescr || !newDescr || !descriptorMade || !feature || !request ||
        !request->pElementSymbology)
        return QXSYMB_WRITE_NOCHANGE;
    if (elementType != TEXT_ELEMENT && elementType != TEXTNODE_ELEMENT && elementType != TAG_ELEMENT)
        return QXSYMB_WRITE_NOCHANGE;
    const QXLIB_ELEMENTSYMBOLOGY* es = request->pElementSymbology;
    QXLIB_ELEMENTSYMBOLOGY& required = feature->required;
    const QXLIB_SYMBOLOGYCHECKS& c = feature->checks;
    bool note = feature->iType == QXFEATURE_TYPE_Note;
    // Feature sizes are multiplied by this. A model that yields no usable value is treated as
    // having one unit, so sizes don't collapse to zero.
    double units = qxDgnFile_getUnitsByModel(model);
    if (units <= 0)
        units = 1.0;

    /* 1. the colour of the text parameters */
    UInt32 colourValue = required.iColour;
    bool colourOverride = false;
    // The override flag says that the text has a colour apart from the element's. A note with
    // iColour 3 and iDimTextColour 5 gives colourValue 5 and an override; equal colours give none.
    if (note)
        colourValue = required.iDimTextColour, colourOverride = required.iDimTextColour != required.iColour;
    else if (required.iTextColourDiffers)
        colourValue = UInt32(required.iTextColour), colourOverride = true;
    /* 2. line spacing */
    double lineSpacing = std::fabs(es->textParams.lineSpacing);
    double height = std::fabs(es->textSize.height);
    // The factor is the spacing as a share of the text height: 500 on a height of 1000 gives 0.5.
    // For type 3 the stored value already is the factor. It remains in use if step 7 doesn't set a
    // new one.
    double factor = es->iLineSpacingType == 3 ? lineSpacing : (height > 0 ? lineSpacing / height : 0.0);
    /* 3 and 4 */
    required.textParams = es->textParams;
    // Parameters and size have to be loaded before chooseRotation runs, as that may already write
    // a flipped justification into the parameters.
    required.textSize = es->textSize;
    bool flipped = isFlipped(es->textSize);

    TextWrite w{feature, request, differences, required.textParams, c.iTextStyle != 0};
    bool rotated = false;
    RotMatrix rotation = chooseRotation(w, es, flipped, &rotated);

    /* 6. text style */
    Int32 styleMask = 0;
    // Runs before steps 7 and 8 because both depend on its mask, and because it may flag the font
    // in the difference block that step 7 is about to read.
    if (c.iTextStyle)
        applyTextStyle(w, es, model, &styleMask);

    /* 7. text parameters */
    const QXLIB_SYMBOLOGYCHECKS* d = differences;
    // Without a difference block each checked property counts. A changed rotation is included
    // although step 7 doesn't write it, because that step marks the element as changed and so
    // brings about the rebuild.
    bool touched = (note && w.counts(c.iDimTextFont, d ? d->iDimTextFont : 0)) ||
                   w.counts(c.iTextFont, d ? d->iTextFont : 0) || w.counts(c.iLineSpacing, d ? d->iLineSpacing : 0) ||
                   w.counts(c.iColour, d ? d->iColour : 0) || w.counts(c.iTextColour, d ? d->iTextColour : 0) ||
                   w.counts(c.iTextString, d ? d->iTextString : 0) || w.counts(c.iTextCase, d ? d->iTextCase : 0) ||
                   w.counts(c.iTextSlant, d ? d->iTextSlant : 0) || rotated;
    bool colourDone = false;
    if (touched)
        applyTextParams(w, note, styleMask, colourSwitch, colourValue, colourOverride, &colourDone, element, model, units,
                        &lineSpacing, &factor);
    // Is raised but never cleared here, so a caller can gather the result over several elements by
    // setting it to false once beforehand.
    if (colourWritten && colourDone)
        *colourWritten = true;

    /* 8. size */
    auto sized = [&](Int32 check, Int32 difference) { return check && (!d || difference || widthSwitch); };
    bool sizeApplies = (note && (sized(c.iDimTextWidth, d ? d->iDimTextWidth : 0) ||
                                 sized(c.iDimTextHeight, d ? d->iDimTextHeight : 0))) ||
                       sized(c.iTextWidth, d ? d->iTextWidth : 0) || sized(c.iTextHeight, d ? d->iTextHeight : 0) ||
                       sized(c.biScaleLock, d ? d->biScaleLock : 0);
    // When the style governs the size, the size it supplied stays; applySize would begin by
    // putting the element's own back.
    if (sizeApplies && !(styleMask & COMSYMB_TEXTSTYLE_SIZE))
        applySize(w, note, es, widthSwitch, heightSwitch, model, units);

    /* 9. the text, read whole: the element is made again from it, so a cut here would
       lose the rest of a long text. Only a long one takes room from the heap. */
    static thread_local WString own;
    size_t ownLength = 0;
    if (elementType == TEXT_ELEMENT && mdlText_extract(&own, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       element) == SUCCESS)
        ownLength = std::wcslen(own.c_str());
    MSWChar shortText[kPromptChars + 1] = {};   /* holds any answer of the prompt */
    std::vector<MSWChar> longText;
    // A text that fills the stack buffer leaves no place for its terminator, hence the test for
    // equal as well. Both buffers are zeroed, which is what terminates the text after the plain
    // wmemcpy below.
    if (ownLength >= std::size(shortText))
        longText.assign(ownLength + 1, 0);
    MSWChar* text = longText.empty() ? shortText : longText.data();
    const size_t room = longText.empty() ? std::size(shortText) : longText.size();
    if (elementType == TEXT_ELEMENT)
        std::wmemcpy(text, own.c_str(), ownLength);
    else
        symbText_fromField(text, 512, es->cTextA, sizeof es->cTextA);
    TextChoice choice = chooseText(w, text, room, elementDescr, model);
    if (choice == TextChoice::Cancelled || choice == TextChoice::Refused)
        return QXSYMB_WRITE_FAILED;
    if (!w.changed && choice != TextChoice::Replaced)
        return w.status;

    /* 10. made again */
    switch (elementType)
    {
    case TEXT_ELEMENT:
        return recreateText(w, element, text, rotation, flipped, styleMask);
    case TAG_ELEMENT:
        return recreateTag(w, element, rotation, model);
    default:
    {
        // Null parameters make the lines keep the node's own, so a node whose parameters didn't
        // change isn't given overrides. The rebuild counts its lines through piChangedCount.
        int st = comSymbWrite_rebuildTextNode(elementDescr, newDescr, w.changed ? &required.textParams : nullptr,
                                              &rotation, &required.textSize, lineSpacing, factor,
                                              request->pElementSymbology, feature, request->piChangedCount);
        if (st != 0)
            return w.status;
        // Recolours the elements of the new node when text and element share one colour. With a
        // separate text colour this is skipped, and the colour is carried by the text parameters.
        if (colourDone && colourSwitch && !colourOverride)
        {
            unsigned colour = note ? required.iDimTextColour : required.iColour;
            qxElm_modifyElementDescr(newDescr, model, 0, setColourCallback, &colour);
        }
        *descriptorMade = true;
        // A node replaces its whole descriptor, so success is reported with its own code. A
        // failure noted in an earlier step keeps its code even though a descriptor was made.
        return w.status == QXSYMB_WRITE_REPLACE ? QXSYMB_WRITE_NEWDSCR_STOP : w.status;
    }
    }
}

// Sends one part of a note to the writer for its element type. Linear parts and dimensions produce
// a new descriptor, texts go through comSymb_writeText, and other types are left unchanged.
int comSymbWrite_writeNote(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr,
                           bool* descriptorMade, QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model,
                           QXLIB_SYMBOLOGYWRITE* request, bool dimensionTextSwitch, bool widthSwitch, bool heightSwitch,
                           bool colourSwitch, bool* colourWritten, int elementType)
{
    if (!element || !elementDescr || !newDescr || !descriptorMade || !feature || !request)
        return QXSYMB_WRITE_NOCHANGE;
    switch (elementType)
    {
    case 3: case 4: case 6: case 11: case 12: case 14: case 15: case 16: case 27:
    {
        UInt16 headerWord = 0;
        std::memcpy(&headerWord, element, sizeof headerWord);
        return comSymb_writeLinear(newDescr, elementDescr, descriptorMade, int(headerWord));
    }
    case TEXT_ELEMENT:
    case TEXTNODE_ELEMENT:
        // Without a difference block, each property the feature checks is applied, whether or not
        // the text already has it.
        return comSymb_writeText(element, elementDescr, newDescr, descriptorMade, feature, model, request, widthSwitch,
                                 heightSwitch, colourSwitch, colourWritten, elementType, nullptr);
    case 33:
        if (comSymb_writeDimByDimStyle(element, elementDescr, newDescr, descriptorMade, feature, model, request,
                                       dimensionTextSwitch) != 0)
            return QXSYMB_WRITE_NOCHANGE;
        *descriptorMade = true;
        return QXSYMB_WRITE_NEWDSCR_STOP;
    default:
        return QXSYMB_WRITE_NOCHANGE;
    }
}

/*----------------------------------------------------------------------------------
  Text nodes
----------------------------------------------------------------------------------*/
namespace {

// Decides for a node's first line whether it is placed from its own origin or from the node's. In
// boxPoint the codes listed here name points at the middle or bottom of the box, none on the top
// edge. Codes 4, 5, 10 and 11 share such points with 1, 2, 13 and 14 but take the node's origin.
bool keepsOwnOrigin(int justification)
{
    switch (justification)
    {
    case 1: case 2: case 7: case 8: case 13: case 14: case 16: case 20: case 24: return true;
    default: return false;
    }
}

bool holdsLineEnd(const MSWChar* space)
{
    for (; *space; ++space)
        if (*space == L'\n' || *space == L'\r')
            return true;
    return false;
}

/* the indentation linkage of a text, when it has one */
bool readIndentation(QXLIB_MS_TEXT_INDENTATION_LINKAGE* out, const MSElement* el)
{
    int bytes = 0;
    const void* p = qxElm_getAttributePtrById(&bytes, el, QXLIB_TEXT_INDENTATION_LINKAGE_ID, true);
    // A linkage shorter than the structure is treated as absent, which keeps the copy inside the
    // element. On false, out isn't written; the line loop relies on this, as it fills the variable
    // with the node's values beforehand.
    if (!p || bytes < int(sizeof *out))
        return false;
    std::memcpy(out, p, sizeof *out);
    return true;
}

/* the point of a box (low left first, counter-clockwise) that a justification names;
   false for a justification without one */
bool boxPoint(DPoint3d* out, const DPoint3d box[4], int justification)
{
    auto mid = [](const DPoint3d& a, const DPoint3d& b) {
        return DPoint3d{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    };
    const DPoint3d &lb = box[0], &rb = box[1], &rt = box[2], &lt = box[3];
    // Several codes share a point. For a box from (0,0) to (10,4), code 6 gives (5,4), code 7 the
    // centre (5,2) and codes 2, 5 and 16 the corner (0,0). An unknown code leaves out untouched.
    switch (justification)
    {
    case 0: case 3: *out = lt; return true;
    case 1: case 4: *out = mid(lb, lt); return true;
    case 2: case 5: case 16: *out = lb; return true;
    case 6: *out = mid(lt, rt); return true;
    case 7: *out = mid(lb, rt); return true;
    case 8: case 20: *out = mid(lb, rb); return true;
    case 9: case 12: *out = rt; return true;
    case 10: case 13: *out = mid(rb, rt); return true;
    case 11: case 14: case 24: *out = rb; return true;
    default: return false;
    }
}

// Puts the corners back into the order boxPoint and the width calculation expect, after a flipped
// node has delivered them from the opposite end: (10,4), (0,4), (0,0), (10,0) becomes (0,0),
// (10,0), (10,4), (0,4). The result is the upright extent in x and y, with the first corner's z
// for all four.
void sortBox(DPoint3d box[4])
{
    double lowX = box[0].x, lowY = box[0].y, highX = box[0].x, highY = box[0].y;
    for (int i = 1; i < 4; ++i)
    {
        lowX = std::fmin(lowX, box[i].x), highX = std::fmax(highX, box[i].x);
        lowY = std::fmin(lowY, box[i].y), highY = std::fmax(highY, box[i].y);
    }
    double z = box[0].z;
    box[0] = {lowX, lowY, z}, box[1] = {highX, lowY, z}, box[2] = {highX, highY, z}, box[3] = {lowX, highY, z};
}

/* One rebuilt line: made again and chained. */
struct NodeRebuild
{
    // Chain of finished lines, owned here until the new node takes them over. What is still in it
    // at the end is freed.
    MSElementDescr* lines = nullptr;
    // The first decides which origin the node gets. The other three tell that the lines aren't
    // uniform or contain fields, and then the node is assembled line by line.
    bool usedNodeOrigin = false, resized = false, changed = false, fields = false;
};

} // namespace

// Makes a node and its lines again with new parameters, rotation and size. Each line is read,
// placed by row, white space and indentation, created anew and chained; then a header is made and
// the chain hung under it. params, rotation and counter may be null. *newDescr must be null on
// entry, since on failure whatever it holds is freed. Returns 0 on success.
int comSymbWrite_rebuildTextNode(MSElementDescr* nodeDescr, MSElementDescr** newDescr, TextParamWide* params,
                                 const RotMatrix* rotation, TextSizeParam* size, double lineSpacing,
                                 double lineSpacingFactor, QXLIB_ELEMENTSYMBOLOGY* element,
                                 QXLIB_SYMBOLOGYDIALOG* feature, Int32* counter)
{
    if (!nodeDescr || !newDescr || !size || !element || !feature)
        return QX_ERROR;
    MSElementDescr* header = nullptr;
    if (mdlElmdscr_duplicateSingle(&header, nodeDescr) != SUCCESS || !header)
        return QX_ERROR;
    const UInt32 savedNumber = tcb->textNodeNumber;
    // The host's node number is set to this node's for the duration of the rebuild and restored at
    // the end. From here on errors travel in status and no path returns early; an added return
    // would leave the wrong number behind and leak header.
    tcb->textNodeNumber = mdlTextNode_getNodeNumber(&nodeDescr->el);

    /* 2. the node's values */
    DPoint3d nodeOrigin{};
    RotMatrix nodeRotation{};
    TextSizeParam nodeSize{};
    TextParamWide nodeParams{};
    int status = mdlTextNode_extractWide(&nodeOrigin, &nodeRotation, &nodeSize, &nodeParams, &header->el, nullptr);
    TextParamWide lineBase = nodeParams;
    if (params)
    {
        lineBase = *params;
        lineBase.lineSpacing = lineSpacing;
    }
    const bool turn = feature->checks.iAngle || feature->checks.iFlipText;
    const RotMatrix R = turn && rotation ? *rotation : nodeRotation;
    DPoint3d box[4] = {nodeOrigin, nodeOrigin, nodeOrigin, nodeOrigin};
    if (status == 0)
        status = mdlTextNode_extractShape(box, nodeDescr, tcb->lstvw);
    const bool flipped = isFlipped(nodeSize);
    if (flipped)
        sortBox(box);
    QXLIB_MS_TEXT_INDENTATION_LINKAGE nodeIndent{};
    const bool hasNodeIndent = readIndentation(&nodeIndent, &nodeDescr->el);
    MSWChar space[WHITESPACE_BITS / 2 + 1] = {};
    // Holds the white space that stands before the line about to be placed: the node's for the
    // first line, later that found on the preceding line.
    qxText_extractWhiteSpaceLinkage(space, &nodeDescr->el, WHITESPACE_BITS);
    TextParamWide newNodeParams = params ? lineBase : nodeParams;
    if (flipped)
        clearFlipBits(newNodeParams);
    // Lines of a node with this dependency keep their own origin and rotation when made again; the
    // calculated position isn't used for them.
    const bool dependency =
        mdlDependency_getLinkage(nullptr, &nodeDescr->el, DEPENDENCY_APPLICATION, DEPENDENCY_LINKAGE) == SUCCESS;
    const int spacingType = spacingTypeOf(lineBase);

    /* 3. every line */
    NodeRebuild rb;
    // The first line is compared with the node, each later one with its predecessor, so any change
    // along the node is noticed.
    TextParamWide previous = nodeParams;
    WString line;
    double running = 0;
    int row = 0, position = 0;
    DPoint3d rowOrigin = nodeOrigin;
    for (MSElementDescr* c = nodeDescr->h.firstElem; c && status == 0; c = c->h.next)
    {
        if (mdlElement_getType(&c->el) != TEXT_ELEMENT)
            continue;
        DPoint3d lineOrigin{};
        RotMatrix lineRotation{};
        TextSizeParam lineSize{};
        TextParamWide lineParams{};
        TextEDParam fields{};
        /* the whole line: it is made again from this */
        status = mdlText_extract(&line, &lineOrigin, nullptr, &lineRotation, &lineSize, &lineParams, &fields, &c->el);
        if (status != 0)
            break;
        const MSWChar* text = line.c_str();
        // Differences of up to one unit of resolution count as the same size.
        if (std::fabs(lineSize.width - nodeSize.width) > 1 || std::fabs(lineSize.height - nodeSize.height) > 1)
            rb.resized = true;
        QXLIB_MS_TEXT_INDENTATION_LINKAGE indent = nodeIndent;
        // The node's indentation takes precedence; a line's own is read when the node has none.
        bool hasIndent = hasNodeIndent || readIndentation(&indent, &c->el);
        DPoint3d at = lineOrigin;
        DPoint3d offset{0, 0, 0};
        if (position == 0)
        {
            // Whichever point is chosen, the offsets for indentation and white space are measured
            // in the text's frame and must be turned by R before they are added.
            if (!keepsOwnOrigin(lineParams.just))
            {
                at = nodeOrigin;
                rb.usedNodeOrigin = true;
            }
            if (hasIndent)
                qxText_getIndentOffset(&offset, &indent, true);
            qxText_getWhitespaceOffset(&offset, offset.x, space, hasIndent ? &indent : nullptr, spacingType,
                                       lineSpacingFactor, lineSpacingFactor, size, nullptr);
            addTurned(at, R, offset.x, offset.y);
            rowOrigin = at;
        }
        else
        {
            // An estimate that gives each character the full text width. At width 100, 12
            // characters need 1200; with 4000 already used in a node 5000 wide, 5200 exceeds the
            // room and, under word wrap, the line starts a new row.
            double lineLength = std::fabs(size->width) * double(std::wcslen(text));
            double nodeWidth = std::hypot(box[1].x - box[0].x, box[1].y - box[0].y);
            bool newRow = holdsLineEnd(space) || (lineParams.flags & (FLAG_LINE_BREAKS | FLAG_PARAGRAPH)) ||
                          ((nodeParams.flags & FLAG_PARAGRAPH) && running + lineLength > nodeWidth);
            if (newRow)
            {
                // One row for the line itself plus its blank rows: line-break bits of 0x100 mean
                // 2, so the row number rises by 3. The row's origin is then worked out from the
                // node's origin, not from the preceding row, so rounding doesn't add up.
                row += 1 + int((lineParams.flags & FLAG_LINE_BREAKS) >> 7);
                comSymbWrite_offsetByLines(&rowOrigin, &nodeOrigin, row, &R, spacingType, lineSpacing,
                                           lineSpacingFactor, size);
                running = 0;
                if (hasIndent)
                    qxText_getIndentOffset(&offset, &indent, false);
            }
            qxText_getWhitespaceOffset(&offset, offset.x + running, space, hasIndent ? &indent : nullptr, spacingType,
                                       lineSpacingFactor, lineSpacingFactor, size, nullptr);
            at = rowOrigin;
            addTurned(at, R, offset.x + running, offset.y);
            rb.usedNodeOrigin = true;
        }

        /* 5. the line's parameters */
        TextParamWide merged = lineBase;
        // The low 15 bits of flags2 come from the line and the top bit from the node; the main
        // flags are split by FLAG_NODE_KEPT. That way a line keeps what is particular to it, such
        // as its paragraph mark.
        merged.flags2 = UInt16((lineBase.flags2 & ~0x7FFFu) | (lineParams.flags2 & 0x7FFFu));
        merged.flags = (lineBase.flags & FLAG_NODE_KEPT) | (lineParams.flags & ~FLAG_NODE_KEPT);
        if (flipped)
            clearFlipBits(merged);
        if (comSymbWrite_compareTextParams(&lineParams, &previous) != 0)
            rb.changed = true;
        if (fields.numEDFields > 0)
            rb.fields = true;
        previous = lineParams;

        /* 4. the origin that puts the line's justification point on its place */
        DPoint3d newOrigin = at;
        if (!dependency)
        {
            DPoint3d point = at;
            comSymbWrite_getJustificationPoint(&c->el, size, &at, lineParams.just, &point, position, nullptr, nullptr,
                                               nullptr);
            // The trial shows where the justification point falls when the text is made at the
            // wanted place; the origin is moved back by that error. With at.x = 100 and point.x =
            // 130 the new origin is 70, which brings the point to 100.
            newOrigin = DPoint3d{2 * at.x - point.x, 2 * at.y - point.y, 2 * at.z - point.z};
        }

        /* 6. made again and chained */
        MSElement made;
        status = qxText_create(&made, &c->el, text, dependency ? &lineOrigin : &newOrigin,
                               dependency || !turn ? &lineRotation : rotation, size, &merged, &fields,
                               mdlModelRef_getActive());
        if (fields.edField)
            dlmSystem_mdlFree(fields.edField);
        if (status != 0)
            break;
        DPoint3d corners[4];
        running = (lineParams.flags & FLAG_LINE_BREAKS) ? 0.0 : running;
        // Adds the measured width of the finished line along its lower edge, so the next piece on
        // the row starts at the real end, not at the estimate used for wrapping.
        if (qxText_extractShape(corners, nullptr, &made, nullptr, tcb->lstvw) == 0)
            running += std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
        // Read from the old line for the benefit of the next one. Emptied on failure, or the white
        // space of an earlier line would be applied again.
        if (qxText_extractWhiteSpaceLinkage(space, &c->el, WHITESPACE_BITS) != 0)
            space[0] = 0;
        MSElementDescr* line = nullptr;
        status = mdlElmdscr_new(&line, nullptr, &made);
        if (status != 0)
            break;
        if (rb.lines)
            mdlElmdscr_addToChain(rb.lines, line);
        else
            rb.lines = line;
        if (counter)
            ++*counter;
        ++position;
    }

    /* 4. the new node */
    if (status == 0)
    {
        DPoint3d origin = rb.usedNodeOrigin ? nodeOrigin : element->origin;
        // Uneven lines, fields or a dependency call for adding each line as it was made. Uniform
        // lines are handed over as one chain in the other branch. A node without lines also goes
        // this way, since there is no chain to pass.
        if (rb.fields || dependency || rb.changed || rb.resized || !rb.lines)
        {
            MSElement made;
            status = mdlTextNode_createWide(&made, &header->el, &origin, &R, size, &newNodeParams, nullptr);
            // The linkages have to be on the element before the descriptor is built from it.
            if (status == 0 && !keepLinkages(&made, &header->el))
                status = QX_ERROR;
            if (status == 0)
                status = mdlElmdscr_new(newDescr, nullptr, &made);
            while (status == 0 && rb.lines)
            {
                // Each line is cut out of the chain before it is appended, so it belongs to one
                // owner at a time. If the append fails, this line is freed here and the rest by
                // the cleanup below.
                MSElementDescr* line = rb.lines;
                rb.lines = line->h.next;
                if (rb.lines)
                    rb.lines->h.previous = nullptr;
                line->h.next = line->h.previous = nullptr;
                status = mdlElmdscr_appendDscr(*newDescr, line);
                if (status != 0)
                    mdlElmdscr_freeAll(&line);
            }
            if (status == 0)
                status = mdlElmdscr_validate(*newDescr, nullptr);
        }
        else
        {
            status = mdlTextNode_createEx(newDescr, &header->el, rb.lines, &origin, &R, size, &newNodeParams, nullptr);
            // The lines now belong to the new node; without this the cleanup would free them a
            // second time.
            if (status == 0)
                rb.lines = nullptr;
            if (status == 0 && !keepLinkages(newDescr, &header->el))
                status = QX_ERROR;
        }
    }
    if (rb.lines)
        mdlElmdscr_freeAll(&rb.lines);
    // Covers failures that came after the descriptor was made, so the caller never receives half a
    // node together with an error.
    if (status != 0 && *newDescr)
        mdlElmdscr_freeAll(newDescr);
    mdlElmdscr_freeAll(&header);
    tcb->textNodeNumber = savedNumber;
    return status;
}

// Finds the point a justification names on the text's box by making a trial copy, optionally with
// another size or origin; text itself isn't changed. When the box can't be had or the
// justification has no point, point becomes the origin and the result is still 0, so a zero return
// doesn't prove that a box point was found.
int comSymbWrite_getJustificationPoint(MSElement* text, TextSizeParam* size, DPoint3d* lineOrigin, int justification,
                                       DPoint3d* point, int linePosition, DPoint3d* nodePoint, DPoint3d* box,
                                       const QXLIB_MS_TEXT_INDENTATION_LINKAGE* indentation)
{
    if (!text || !point)
        return QX_ERROR;
    /* whole, so the box is the one of every character; kept from call to call */
    static thread_local WString own;
    DPoint3d origin{};
    RotMatrix rotation{};
    TextSizeParam ownSize{};
    TextParamWide params{};
    if (mdlText_extract(&own, &origin, nullptr, &rotation, &ownSize, &params, nullptr, text) != SUCCESS)
        return QX_ERROR;
    if (lineOrigin)
        origin = *lineOrigin;
    MSElement again;
    DPoint3d corners[4];
    if (qxText_create(&again, text, own.c_str(), &origin, &rotation, size ? size : &ownSize, &params, nullptr,
                      mdlModelRef_getActive()) != 0 ||
        qxText_extractShape(corners, nullptr, &again, nullptr, tcb->lstvw) != 0 || !boxPoint(point, corners, justification))
        *point = origin;
    // The second result is for a first line (position 0) or a negative position, and needs a node
    // box. For position 0 the indentation is that of a first line.
    if (nodePoint && box && (linePosition == 0 || linePosition < 0) && boxPoint(nodePoint, box, justification))
    {
        DPoint3d shift{0, 0, 0};
        if (indentation && qxText_getIndentOffset(&shift, indentation, linePosition == 0) == 0)
        {
            // Shifts along the box's lower edge, so a turned node is indented in its own
            // direction: an edge of (30,40) has length 50, and a shift of 10 adds (6,8). An edge
            // without length gives no direction and no shift.
            double dx = box[1].x - box[0].x, dy = box[1].y - box[0].y, length = std::hypot(dx, dy);
            if (length > 0)
                nodePoint->x += shift.x * dx / length, nodePoint->y += shift.x * dy / length;
        }
    }
    return 0;
}

bool comSymbWrite_offsetByLines(DPoint3d* point, const DPoint3d* from, int lines, const RotMatrix* rotation,
                                int lineSpacingType, double lineSpacing, double lineSpacingFactor, TextSizeParam* size)
{
    if (!point || !from)
        return false;
    *point = *from;
    // Zero or negative counts leave the point at from and still succeed.
    if (lines <= 0)
        return true;
    /* the offset takes the spacing as a share of the height, which the factor is */
    (void)lineSpacing;
    // Rows run towards negative y in the text's frame: 3 rows at an offset of 1500 each put the
    // point 4500 below from, turned with the text. A null rotation means no turn.
    double down = double(lines) * qxText_getLineSpacingOffset(lineSpacingType, lineSpacingFactor, lineSpacingFactor, size);
    static const RotMatrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    addTurned(*point, rotation ? *rotation : identity, 0, -down);
    return true;
}

// Returns 0 when font and compared flags agree, otherwise QX_ERROR, as it does for a null
// argument. Size, colour value and spacing value aren't looked at, so equality here doesn't mean
// identical parameters.
int comSymbWrite_compareTextParams(TextParamWide* a, TextParamWide* b)
{
    if (!a || !b)
        return QX_ERROR;
    return a->font == b->font && (a->flags & FLAG_COMPARED) == (b->flags & FLAG_COMPARED) ? 0 : QX_ERROR;
}
