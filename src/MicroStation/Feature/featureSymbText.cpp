/* Symbology value texts: ByLevel/ByCell words, colours, weights, line styles, classes,
   frames, line spacing, user-data kinds and the words that mean no style. Levels, fonts
   and cell libraries are in featureSymbLevel.cpp. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mdlElement.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "qxColour.h"
#include "qxLevel.h"
#include "qxLineStyle.h"
#include "qxMSWChar.h"
#include "qxSymbology.h"
#include "winCrt.h"

// Translates symbology values between the numbers held by elements and the words shown or typed
// for them. Writers build a text from a number; readers test for ByLevel and ByCell first and then
// look for a number, a name or an entry of a word table. The short writers call their Ext form
// with the active model and level 0, and where a model is needed for a level value, orActive
// replaces a null one. Most outputs have no size argument, so the caller's buffer must hold the
// longest text the routine can write.
#define QXSYMB_STYLE_MAX 63   /* characters of a line-style text */

bool comSymb_isByLevel(const wchar_t* text) { return qxLineStyle_isByLevel(text); }

bool comSymb_isByCell(const wchar_t* text) { return qxLineStyle_isByCell(text); }

// Undoes the texts that show a level's value: "(3) ByLevel" gives 3. A text that does not start
// with a bracket gives an empty result.
int comSymb_getByLevelValueFromString(wchar_t* out, const wchar_t* text)
{
    if (!out || !text)
        return QX_SUCCESS;
    out[0] = 0;
    if (text[0] != L'(')
        return QX_SUCCESS;
    // With no closing bracket this runs to the end of the text, so everything after the opening
    // one is copied.
    size_t n = std::wcscspn(text + 1, L")");
    std::wmemcpy(out, text + 1, n);
    out[n] = 0;
    return QX_SUCCESS;
}

static DgnModelRefP orActive(DgnModelRefP model) { return model ? model : mdlModelRef_getActive(); }

/* the leading decimal number of a text, 0 when there is none */
static long leadingNumber(const wchar_t* text) { return text ? std::wcstol(text, nullptr, 10) : 0; }

/* the ByLevel or ByCell value of a text that means one, else its leading number */
static long numberOrSpecial(const wchar_t* text, long byLevel, long byCell)
{
    // A text that means neither and starts with no number gives 0, which cannot be told from a
    // typed 0.
    return comSymb_isByLevel(text) ? byLevel : comSymb_isByCell(text) ? byCell : leadingNumber(text);
}

static bool allDigits(const wchar_t* text)
{
    // Without this test an empty text would pass, as the loop would find no wrong character.
    if (!*text)
        return false;
    for (; *text; ++text)
        if (*text < L'0' || *text > L'9')
            return false;
    return true;
}

/* letters A-Z, a-z or the code page's accented letters 128-165 */
static bool allLetters(const wchar_t* text)
{
    if (!*text)
        return false;
    // A blank or a digit fails, so a colour name of two words is not looked up by colourFromText.
    for (; *text; ++text)
        if (!((*text >= L'A' && *text <= L'Z') || (*text >= L'a' && *text <= L'z') || (*text >= 128 && *text <= 165)))
            return false;
    return true;
}

/* ---- Colour ---- */

int qxSymb_getColourAsString(wchar_t* out, int colour)
{
    return qxSymb_getColourAsStringExt(out, unsigned(colour), nullptr, false, mdlModelRef_getActive(), 0);
}

static void writeRgb(wchar_t* out, const RgbColorDef& rgb)
{
    // The longest text, 255,255,255, takes 11 characters and the terminator, well within 16.
    std::swprintf(out, 16, L"%d,%d,%d", rgb.red, rgb.green, rgb.blue);
}

// out must hold 32 units. The tests run from the special values through the palette numbers to
// colours above 255, which are shown as red,green,blue where that can be found.
int qxSymb_getColourAsStringExt(wchar_t* out, unsigned colour, const unsigned char* rgb, bool showLevelValue,
                                DgnModelRefP model, unsigned levelId)
{
    if (!out)
        return QX_ERROR;
    model = orActive(model);
    // Tested ahead of rgb, so ByLevel and ByCell keep their words even when the caller passes an
    // RGB value.
    if (colour == COLOR_BYLEVEL)
    {
        if (!showLevelValue)
        {
            std::wcscpy(out, L"ByLevel");
            return QX_SUCCESS;
        }
        UInt32 levelColour = 0;
        StatusInt st = mdlLevel_getSymbology(&levelColour, nullptr, nullptr, model, levelId);
        if (st != SUCCESS)
            levelColour = 0;
        // Level colour 3 gives "(3) ByLevel". A failed lookup gives "(0) ByLevel" along with its
        // status.
        std::swprintf(out, 32, L"(%d) %ls", int(levelColour), L"ByLevel");
        return st;
    }
    if (colour == COLOR_BYCELL)
    {
        std::wcscpy(out, L"ByCell");
        return QX_SUCCESS;
    }
    if (colour <= 255)
    {
        std::swprintf(out, 16, L"%d", int(colour));
        return QX_SUCCESS;
    }
    // An RGB value the caller already has saves the lookups in the model.
    if (rgb)
    {
        writeRgb(out, RgbColorDef{rgb[0], rgb[1], rgb[2]});
        return QX_SUCCESS;
    }
    RgbColorDef value{0, 0, 0};
    bool isTrue = false;
    // An entry that is found but is not a true colour falls through to the raw conversion, and if
    // that fails the plain number is written.
    if (mdlColor_hasColorMap(model) &&
        mdlColor_extractColorInfo(&value, &isTrue, nullptr, nullptr, colour, model) == SUCCESS && isTrue)
        writeRgb(out, value);
    else if (qxColour_rgbColourFromRaw(&value, colour, model) == QX_SUCCESS)
        writeRgb(out, value);
    else
        std::swprintf(out, 16, L"%d", int(colour));
    return QX_SUCCESS;
}

int qxSymb_getRGBAsString(wchar_t* out, const unsigned char* rgb)
{
    if (!out || !rgb)
        return QX_ERROR;
    writeRgb(out, RgbColorDef{rgb[0], rgb[1], rgb[2]});
    return QX_SUCCESS;
}

/* the number after the n-th separator (n 0: at the start), 0 when there is none */
static long numberAfter(const wchar_t* text, wchar_t separator, int n, int base)
{
    // In "10,20,30" n 2 gives 30; in "10,20" there is no second separator and the result is 0.
    const wchar_t* p = text;
    for (int i = 0; i < n; ++i)
    {
        p = std::wcschr(p, separator);
        if (!p)
            return 0;
        ++p;
    }
    return std::wcstol(p, nullptr, base);
}

/* steps 2 to 6 of reading a colour text; the status of the last step */
static int colourFromText(unsigned* colour, unsigned char* rgbOut, const wchar_t* text)
{
    // Digits are taken as they stand, with no upper limit of 255.
    if (allDigits(text))
    {
        *colour = unsigned(std::wcstoul(text, nullptr, 10));
        return QX_SUCCESS;
    }
    // A comma means decimal parts, as in 255,128,0; a bracket with colons means hexadecimal ones,
    // so (FF:80:0) gives the same colour.
    bool decimal = std::wcschr(text, L',') != nullptr;
    if (decimal || (text[0] == L'(' && std::wcschr(text, L':')))
    {
        // A missing part is 0, so "10,20" gives 10, 20, 0. The cast to UInt8 keeps the low eight
        // bits, which turns 256 into 0.
        RgbColorDef rgb;
        if (decimal)
            rgb = {UInt8(numberAfter(text, L',', 0, 10)), UInt8(numberAfter(text, L',', 1, 10)),
                   UInt8(numberAfter(text, L',', 2, 10))};
        else
            rgb = {UInt8(std::wcstol(text + 1, nullptr, 16)), UInt8(numberAfter(text, L':', 1, 16)),
                   UInt8(numberAfter(text, L':', 2, 16))};
        // Filled before the conversion to a raw colour, so the parts are there even if that fails.
        // Numbers and colour names leave rgbOut untouched.
        if (rgbOut)
        {
            rgbOut[0] = rgb.red;
            rgbOut[1] = rgb.green;
            rgbOut[2] = rgb.blue;
        }
        UInt32 raw = 0;
        StatusInt st = mdlColor_rawColorFromRGBColor(&raw, &rgb, mdlModelRef_getActive());
        if (st == SUCCESS)
            *colour = raw;
        return st;
    }
    if (allLetters(text))
    {
        MSColorDescr descr{};
        StatusInt st = mdlColorDescr_setByColorName(&descr, text, true);
        if (st != SUCCESS)
            return st;
        // All bits set is taken to mean that the name gave no element colour; the colour is then
        // made from the descriptor's RGB.
        if (descr.elementColor != 0xFFFFFFFFu)
        {
            *colour = descr.elementColor;
            return QX_SUCCESS;
        }
        Int32 extended = mdlColor_elementColorFromRGB(&descr.rgb, mdlModelRef_getActive());
        if (extended == -256)
            return QX_ERROR;
        *colour = unsigned(extended);
        return QX_SUCCESS;
    }
    return QX_ERROR;
}

// Past the null check colour always gets a value, so the status must be checked to know whether
// the text was understood.
int qxSymb_getColourFromString(unsigned* colour, unsigned char* rgbOut, const wchar_t* text)
{
    if (!colour || !text)
        return QX_ERROR;
    if (comSymb_isByLevel(text))
    {
        *colour = COLOR_BYLEVEL;
        return QX_SUCCESS;
    }
    if (comSymb_isByCell(text))
    {
        *colour = COLOR_BYCELL;
        return QX_SUCCESS;
    }
    int st = colourFromText(colour, rgbOut, text);
    // "12x" is neither a number nor a name and ends here: colour becomes 12 and the error is
    // returned.
    if (st != QX_SUCCESS)
        *colour = unsigned(leadingNumber(text));
    return st;
}

int comSymb_getRGBFromColour(RgbColorDef* rgb, unsigned colour, DgnModelRefP model, unsigned /*levelId*/)
{
    // ByLevel is not resolved, as the level argument is unused; a caller has to find the level's
    // colour first and pass that.
    if (!rgb || colour == COLOR_BYLEVEL || colour == COLOR_BYCELL)
        return QX_ERROR;
    if (colour <= 255)
    {
        /* the one entry of the colour map: readers ask for every element */
        if (!model || mdlColor_extractColorInfo(rgb, nullptr, nullptr, nullptr, colour, model) != SUCCESS)
            return QX_ERROR;
        return QX_SUCCESS;
    }
    // A local value keeps rgb unchanged when both ways fail.
    RgbColorDef value{0, 0, 0};
    bool isTrue = false;
    if (mdlColor_hasColorMap(model) &&
        mdlColor_extractColorInfo(&value, &isTrue, nullptr, nullptr, colour, model) == SUCCESS && isTrue)
    {
        *rgb = value;
        return QX_SUCCESS;
    }
    // Unlike the text writer, which falls back to the plain number, this returns the failure.
    int st = qxColour_rgbColourFromRaw(&value, colour, model);
    if (st == QX_SUCCESS)
        *rgb = value;
    return st;
}

// Limits to 0 to 256: -5 gives 0 and 300 gives 256.
int comSymb_normaliseColour(int colour) { return colour < 0 ? 0 : colour > 256 ? 256 : colour; }

/* ---- Weight ---- */

int qxSymb_getWeightAsString(wchar_t* out, int weight)
{
    // The cast turns -1 into 0xFFFFFFFF and -2 into 0xFFFFFFFE, the form in which weightText
    // compares the special weights.
    return qxSymb_getWeightAsStringExt(out, unsigned(weight), false, mdlModelRef_getActive(), 0);
}

/* the weight text; the status of the level-weight lookup for ByLevel with the level value */
static int weightText(wchar_t* out, unsigned weight, bool showLevelValue, DgnModelRefP model, unsigned levelId)
{
    if (weight == WEIGHT_BYLEVEL)
    {
        UInt32 levelWeight = 0;
        // The level is looked up only when its value is to be shown. Level weight 5 gives "(5)
        // ByLevel"; after a failure the text is plain ByLevel and the status is still returned.
        StatusInt st = showLevelValue ? mdlLevel_getSymbology(nullptr, nullptr, &levelWeight, orActive(model), levelId)
                                      : SUCCESS;
        if (showLevelValue && st == SUCCESS)
            std::swprintf(out, 32, L"(%d) %ls", int(levelWeight), L"ByLevel");
        else
            std::wcscpy(out, L"ByLevel");
        return st;
    }
    // This is -2 as an unsigned number, the value qxSymb_getWeightFromString gives for ByCell.
    if (weight == 0xFFFFFFFEu)
        std::wcscpy(out, L"ByCell");
    else
        std::swprintf(out, 16, L"%d", int(weight));
    return QX_SUCCESS;
}

int qxSymb_getWeightAsStringExt(wchar_t* out, unsigned weight, bool showLevelValue, DgnModelRefP model,
                                unsigned levelId)
{
    if (!out)
        return QX_ERROR;
    // The lookup status is dropped because the text is usable either way;
    // qxSymb_getWeightAsMSString returns it.
    weightText(out, weight, showLevelValue, model, levelId);
    return QX_SUCCESS;
}

int qxSymb_getWeightAsMSString(wchar_t* out, unsigned weight, unsigned levelId, DgnModelRefP model)
{
    if (!out)
        return QX_ERROR;
    return weightText(out, weight, true, model, levelId);
}

// Gives -1 for ByLevel and -2 for ByCell. A text without a leading number gives 0 and still
// QX_SUCCESS.
int qxSymb_getWeightFromString(int* weight, const wchar_t* text)
{
    if (!weight || !text)
        return QX_ERROR;
    *weight = int(numberOrSpecial(text, -1, -2));
    return QX_SUCCESS;
}

// Limits to 0 to 31. The -1 and -2 of ByLevel and ByCell would both become 0, so they must be
// handled before this call.
int comSymb_normaliseWeight(int weight) { return weight < 0 ? 0 : weight > 31 ? 31 : weight; }

/* ---- Line style ---- */

int qxSymb_getStyleAsString(wchar_t* out, const wchar_t* style)
{
    return qxSymb_getStyleAsStringExt(out, style, false, mdlModelRef_getActive(), 0);
}

int qxSymb_getStyleAsStringA(char* out, const char* style)
{
    if (!out || !style)
        return QX_ERROR;
    wchar_t wide[QXSYMB_STYLE_MAX + 1];
    // The wide copy serves just the two tests; the text stored below is the narrow original.
    qxMSWChar_fromMonoN(wide, style, QXSYMB_STYLE_MAX + 1);
    if (comSymb_isByLevel(wide) || comSymb_isByCell(wide))
        std::strcpy(out, comSymb_isByLevel(wide) ? "ByLevel" : "ByCell");
    else
    {
        std::strncpy(out, style, QXSYMB_STYLE_MAX);
        // strncpy leaves no terminator when the style has 63 characters or more, so out must hold
        // 64 bytes.
        out[QXSYMB_STYLE_MAX] = 0;
    }
    return QX_SUCCESS;
}

int qxSymb_getStyleAsStringExt(wchar_t* out, const wchar_t* style, bool showLevelValue, DgnModelRefP model,
                               unsigned levelId)
{
    if (!out || !style)
        return QX_ERROR;
    if (comSymb_isByLevel(style))
    {
        Int32 levelStyle = 0;
        WChar name[QXLINESTYLE_NAME_MAX + 1] = L"";
        model = orActive(model);
        // The level's style must be found, have a name, and the name must not be empty; otherwise
        // plain ByLevel is written, still with QX_SUCCESS.
        if (showLevelValue && mdlLevel_getElementStyle(&levelStyle, model, levelId) == SUCCESS &&
            qxLineStyle_getNameFromNumber(name, UInt32(levelStyle), model) == QX_SUCCESS && name[0])
            std::swprintf(out, QXSYMB_STYLE_MAX + 1, L"(%ls) %ls", name, L"ByLevel");
        else
            std::wcscpy(out, L"ByLevel");
    }
    else if (comSymb_isByCell(style))
        std::wcscpy(out, L"ByCell");
    else
    {
        std::wcsncpy(out, style, QXSYMB_STYLE_MAX);
        out[QXSYMB_STYLE_MAX] = 0;
    }
    return QX_SUCCESS;
}

int comSymb_getStyleAsMSString(char* out, const wchar_t* style, unsigned levelId, DgnModelRefP model)
{
    if (!out || !style)
        return QX_ERROR;
    // Declared outside the branch because style may point to it until the copy into the field.
    wchar_t text[QXLINESTYLE_NAME_MAX + 16];
    int st = QX_SUCCESS;
    if (comSymb_isByLevel(style))
    {
        // The text is used whatever the status is, and the status goes back to the caller.
        st = qxLineStyle_getByLevelText(text, sizeof text / sizeof *text, levelId, orActive(model));
        style = text;
    }
    else if (comSymb_isByCell(style))
        style = L"ByCell";
    symbText_toField(out, QXSYMB_STYLE_MAX + 1, style);
    return st;
}

// A style name has no leading number and gives 0 with QX_SUCCESS, so names should be recognised
// with qxSymb_isCustomLineStyle beforehand.
int qxSymb_getStyleFromString(unsigned* style, const wchar_t* text)
{
    if (!style || !text)
        return QX_ERROR;
    *style = unsigned(numberOrSpecial(text, STYLE_BYLEVEL, STYLE_BYCELL));
    return QX_SUCCESS;
}

// Takes the first blank-delimited word: "  Dashed 2" gives Dashed. The word is copied at full
// length, so out must have room for all of text.
int qxSymb_getStyleNameFromStringExt(char* out, const char* text)
{
    if (!out || !text)
        return QX_ERROR;
    text += std::strspn(text, " \t");
    size_t n = std::strcspn(text, " \t");
    std::vector<wchar_t> wide(n + 1);
    std::string word(text, n);
    qxMSWChar_fromMonoN(wide.data(), word.c_str(), int(n + 1));
    if (comSymb_isByLevel(wide.data()))
        std::strcpy(out, "ByLevel");
    else if (comSymb_isByCell(wide.data()))
        std::strcpy(out, "ByCell");
    else
        std::strcpy(out, word.c_str());
    return QX_SUCCESS;
}

bool qxSymb_isCustomLineStyle(const wchar_t* style)
{
    if (!style || !style[0])
        return false;
    // One digit from 0 to 7 is a standard style. "8", "12" and even "07" go on and count as
    // custom.
    if (style[0] >= L'0' && style[0] <= L'7' && !style[1])
        return false;
    return !comSymb_isByLevel(style) && !comSymb_isByCell(style);
}

// The comparison is unsigned, so a negative style counts as custom. Unlike the text version above,
// this does not set ByLevel and ByCell apart.
bool comSymb_isCustomLineStyleByInt(unsigned style) { return style > 7; }

// Limits to the standard styles: 12 gives 7 and -3 gives 0.
int comSymb_normaliseStyle(int style) { return style < 0 ? 0 : style > 7 ? 7 : style; }

/* ---- Class, frames, spacing ---- */

static const wchar_t* const kClasses[] = {L"Primary",      L"Component", L"Construction",     L"Dimension",
                                          L"Primary Rule", L"Pattern",   L"Construction Rule"};
// In these tables the position is the stored number, so entries must not be reordered; here 0 is
// Exact and 3 is At Least.
static const wchar_t* const kLineSpacings[] = {L"Exact", L"Automatic", L"From Line Top", L"At Least"};
static const wchar_t* const kFrames[] = {L"None",     L"Line",     L"Box",      L"Rotated Box",
                                         L"Circle",   L"Capsule",  L"Hexagon",  L"Rotated Hexagon",
                                         L"Triangle", L"Pentagon", L"Octagon"};

/* the position of the text in the table (ignoring case), or -1 */
template <size_t N> static int findName(const wchar_t* const (&table)[N], const wchar_t* text)
{
    // A null text ends the loop at once and gives -1.
    for (size_t i = 0; text && i < N; ++i)
        if (_wcsicmp(table[i], text) == 0)
            return int(i);
    return -1;
}

int qxSymb_getClassAsString(wchar_t* out, int elementClass)
{
    if (!out)
        return QX_ERROR;
    bool known = elementClass >= 0 && elementClass < int(std::size(kClasses));
    // An unknown class is written as Primary, so out is usable even when the status is QX_ERROR.
    std::wcscpy(out, kClasses[known ? elementClass : 0]);
    return known ? QX_SUCCESS : QX_ERROR;
}

int qxSymb_getClassFromString(int* elementClass, const wchar_t* text)
{
    int found = findName(kClasses, text);
    // Without a match elementClass keeps its old value.
    if (!elementClass || found < 0)
        return QX_ERROR;
    *elementClass = found;
    return QX_SUCCESS;
}

int comSymbName_getLineSpaceNameFromType(wchar_t* out, int type)
{
    // A type outside 0 to 3 leaves out unchanged and still returns QX_SUCCESS, so the caller must
    // put a text there first.
    if (out && type >= 0 && type < int(std::size(kLineSpacings)))
        std::wcscpy(out, kLineSpacings[type]);
    return QX_SUCCESS;
}

int comSymbName_getLineSpaceTypeFromName(const wchar_t* text)
{
    int found = findName(kLineSpacings, text);
    // An unknown name becomes 0, the type of Exact.
    return found < 0 ? 0 : found;
}

int comSymb_getMLTextFrameNameFromNum(wchar_t* out, int frame)
{
    if (!out)
        return QX_ERROR;
    // Frames 1 to 10 have names, and 0 or a number outside the range gives None.
    std::wcscpy(out, kFrames[frame >= 1 && frame <= 10 ? frame : 0]);
    return QX_SUCCESS;
}

int comSymb_getMLTextFrameNumFromName(int* frame, const wchar_t* text)
{
    if (!frame || !text)
        return QX_ERROR;
    // An unknown name counts as None, with QX_SUCCESS.
    int found = findName(kFrames, text);
    *frame = found < 0 ? 0 : found;
    return QX_SUCCESS;
}

/* ---- User data ---- */

#define SIG_GEOPAK    20299
#define SIG_INROADS   22185
#define SIG_TRIFORMA  20343
#define SIG_TRIFORMA2 48904
#define SIG_BRENNOCH  31575

// The order matters: the third-party lookups read the first three rows, while the user-data
// lookups read them all. A new third-party kind therefore needs both a place among the first and a
// higher loop limit.
static const struct
{
    int            kind, signature;
    const wchar_t* name;
} kUserDataKinds[] = {
    {1, SIG_GEOPAK, L"Geopak"}, {2, SIG_INROADS, L"InRoads"}, {3, SIG_TRIFORMA, L"Triforma"}, {4, SIG_BRENNOCH, L"Brennoch"}};

void comSymb_get3rdPartyNameFromType(wchar_t* out, int signature)
{
    if (!out)
        return;
    // Stays empty for an unknown signature and for the one in the fourth row.
    out[0] = 0;
    for (int i = 0; i < 3; ++i)
        if (kUserDataKinds[i].signature == signature)
            std::wcscpy(out, kUserDataKinds[i].name);
}

int comSymb_get3rdPartyTypeFromName(const wchar_t* text)
{
    for (int i = 0; text && i < 3; ++i)
        if (_wcsicmp(kUserDataKinds[i].name, text) == 0)
            return kUserDataKinds[i].signature;
    return 0;
}

// Folds the second Triforma signature into the first, 48904 into 20343, because the table holds
// just the first. Signatures outside the third-party set give 0.
int comSymb_getThirdPartyType(int signature)
{
    switch (signature)
    {
    case SIG_GEOPAK:
    case SIG_INROADS:
    case SIG_TRIFORMA: return signature;
    case SIG_TRIFORMA2: return SIG_TRIFORMA;
    default: return 0;
    }
}

wchar_t* comSymb_getUserDataNameFromType(int signature)
{
    // One buffer for all calls: the next call overwrites the name, so a caller that keeps it must
    // copy it.
    static wchar_t name[32];
    std::wcscpy(name, L"User Defined");
    for (const auto& k : kUserDataKinds)
        if (k.signature == signature)
            std::wcscpy(name, k.name);
    return name;
}

// The inverse of comSymb_getUserDataTypeFromSig: kind 1 gives 20299 and 20299 gives 1. No row has
// a 0, so 0 means not found.
int comSymb_getUserDataSigFromType(int kind)
{
    for (const auto& k : kUserDataKinds)
        if (k.kind == kind)
            return k.signature;
    return 0;
}

int comSymb_getUserDataTypeFromSig(int signature)
{
    for (const auto& k : kUserDataKinds)
        if (k.signature == signature)
            return k.kind;
    return 0;
}

bool comSymb_isAttribUserDefined(unsigned signature)
{
    // Both ends belong to the ranges. 22185 lies in the first and gives false, while 20299 and
    // 20343 lie below it and give true.
    if ((signature >= 20357 && signature <= 22530) || (signature >= 48384 && signature <= 48895))
        return false;
    switch (signature)
    {
    case 0:
    case 63:
    case 22544:
    case 31225:
    case 32980:
    case 45086: return false;
    default: return true;
    }
}

int comSymb_findUserDataBySignature(const QXLIB_ELEMENTSYMBOLOGY* record, int signature)
{
    if (!record)
        return -1;
    // The first 0 ends the list, so the ids must stand without gaps: in 20299, 0, 22185 the last
    // is not found. Looking for 0 gives -1.
    for (int i = 0; i < QXSYMB_LINKAGE_IDS && record->iLinkageIds[i]; ++i)
        if (record->iLinkageIds[i] == signature)
            return i;
    return -1;
}

int comSymb_setColour(MSElement* element, const unsigned* colour)
{
    if (element && colour)
    {
        // The element call takes a pointer that is not const, hence the copy; the null arguments
        // leave weight and style as they are.
        UInt32 value = *colour;
        mdlElement_setSymbology(element, &value, nullptr, nullptr);
    }
    return QX_SUCCESS;
}

/* ---- Words that mean no style ---- */

bool comSymb_textStyleIsNone(const wchar_t* style)
{
    // The null and empty tests come first, so the comparisons always get a text. Case does not
    // matter: NONE and none both match.
    return !style || !style[0] || _wcsicmp(style, L"Style (none)") == 0 || _wcsicmp(style, L"<NONE>") == 0 ||
           _wcsicmp(style, L"None") == 0;
}

bool comSymb_textStyleIsNoneA(const char* style)
{
    return !style || !style[0] || _stricmp(style, "Style (none)") == 0 || _stricmp(style, "<NONE>") == 0 ||
           _stricmp(style, "None") == 0;
}

bool comSymb_dimStyleIsNone(const wchar_t* style)
{
    // Accepts the same words as comSymb_textStyleIsNone, in another order that does not affect the
    // result.
    return !style || !style[0] || _wcsicmp(style, L"Style (none)") == 0 || _wcsicmp(style, L"none") == 0 ||
           _wcsicmp(style, L"<NONE>") == 0;
}
