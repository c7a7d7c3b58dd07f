/* Raw and element colours over the design file's colour map and its extended colours. */
#include <cwchar>
#include <cwctype>
#include <vector>
#include "dgn/dgnInternal.h"
#include "host/testingColor.h"
#include "mdlColor.h"
#include "mdlModelRef.h"

// Converts between colour map indexes 0 to 255, raw values with an RGB packed in them, and element
// colours that point into a file's extended colour list. The map and the list belong to the file
// behind a model, so a model reference is first resolved to that file. Here the list is only
// appended to, and an entry's position is part of its element colour, so removing or reordering
// entries would change what stored colours mean. Named colours, dialog palettes and the menu table
// stand apart and take no model.
static DgnFile* fileOf(DgnModelRefP model)
{
    DgnModel* m = dgn::modelOfRef(model);
    return m ? m->file : nullptr;
}

StatusInt mdlColor_rgbColorFromRawColor(RgbColorDef* rgb, UInt32 rawColor, DgnModelRefP model)
{
    if (!rgb || !model)
        return MDLERR_BADARG;
    // The value decides the route: below 256 it is a map index, with the true-colour flag as its
    // top byte it carries the RGB itself, and otherwise it must name an extended colour. With the
    // flag, low bytes FF 80 00 give red 255, green 128, blue 0.
    if (rawColor < 256)
    {
        UInt8 entry[3];
        StatusInt st = mdlColor_getRGB(entry, model, rawColor);
        // On failure the caller's rgb stays as it was.
        if (st == SUCCESS)
            *rgb = {entry[0], entry[1], entry[2]};
        return st;
    }
    if ((rawColor & 0xFF000000u) != COLOR_TRUECOLOR_FLAG)
        return mdlColor_extractColorInfo(rgb, nullptr, nullptr, nullptr, rawColor, model);
    *rgb = {UInt8(rawColor >> 16), UInt8(rawColor >> 8), UInt8(rawColor)};
    return SUCCESS;
}

StatusInt mdlColor_rawColorFromRGBColor(UInt32* rawColor, const RgbColorDef* rgb, DgnModelRefP model)
{
    if (!rawColor || !rgb || !model)
        return MDLERR_BADARG;
    // The lowest matching index wins when the map holds a colour twice. Only a colour absent from
    // the map is packed into a true-colour value, so the result depends on the model's file.
    for (UInt32 i = 0; i < 256; ++i)
    {
        UInt8 entry[3];
        if (mdlColor_getRGB(entry, model, i) != SUCCESS)
            return MDLERR_BADARG;
        if (entry[0] == rgb->red && entry[1] == rgb->green && entry[2] == rgb->blue)
        {
            *rawColor = i;
            return SUCCESS;
        }
    }
    *rawColor = COLOR_TRUECOLOR_FLAG | (UInt32(rgb->red) << 16) | (UInt32(rgb->green) << 8) | rgb->blue;
    return SUCCESS;
}

StatusInt mdlColor_getColorTable(RgbColorDef table[256], DgnModelRefP model)
{
    DgnFile* f = fileOf(model);
    if (!table || !f)
        return MDLERR_BADARG;
    for (int i = 0; i < 256; ++i)
        table[i] = {f->colors[i][0], f->colors[i][1], f->colors[i][2]};
    return SUCCESS;
}

bool mdlColor_hasColorMap(DgnModelRefP model) { return fileOf(model) != nullptr; }

static void copyName(MSWChar* out, const std::wstring& name)
{
    if (!out)
        return;
    // wcsncpy leaves no terminator when the name fills the space, hence the zero written below. It
    // also pads short names with zeros, so the buffer must really hold COLOR_BOOKNAME_MAX
    // characters, for colour names as well as book names.
    std::wcsncpy(out, name.c_str(), COLOR_BOOKNAME_MAX - 1);
    out[COLOR_BOOKNAME_MAX - 1] = 0;
}

// Each output pointer may be null when the caller doesn't need that part. Failure is found before
// any output is written.
StatusInt mdlColor_extractColorInfo(RgbColorDef* rgb, bool* isTrueColor, MSWChar* bookName, MSWChar* colorName,
                                    UInt32 elementColor, DgnModelRefP model)
{
    DgnFile* f = fileOf(model);
    if (!f)
        return MDLERR_BADARG;
    if (elementColor < 256)
    {
        if (rgb)
            *rgb = {f->colors[elementColor][0], f->colors[elementColor][1], f->colors[elementColor][2]};
        if (isTrueColor)
            *isTrueColor = false;
        copyName(bookName, L"");
        copyName(colorName, L"");
        return SUCCESS;
    }
    // The subtraction is unsigned, so a value below COLOR_EXTENDED_BASE wraps to a huge index and
    // fails the size test with the values past the end of the list.
    UInt32 index = elementColor - COLOR_EXTENDED_BASE;
    if (elementColor == COLOR_BYLEVEL || elementColor == COLOR_BYCELL || index >= f->extColors.size())
        return MDLERR_BADARG;
    const ExtendedColor& e = f->extColors[index];
    if (rgb)
        *rgb = {e.rgb[0], e.rgb[1], e.rgb[2]};
    // An empty book name is what marks an extended colour as a plain RGB one; elementColorFromRGB
    // relies on the same mark.
    if (isTrueColor)
        *isTrueColor = e.book.empty();
    copyName(bookName, e.book);
    copyName(colorName, e.name);
    return SUCCESS;
}

StatusInt mdlColor_elementColorToRGB(RgbColorDef* rgb, UInt32 color, DgnModelRefP model)
{
    // By-level and by-cell stand for a colour held elsewhere, so there is no RGB to give for them
    // here.
    if (!rgb || !model || color == COLOR_BYLEVEL || color == COLOR_BYCELL)
        return MDLERR_BADARG;
    return mdlColor_rgbColorFromRawColor(rgb, color, model);
}

/* adds an extended colour; its element colour, or -256 when the list is full */
static Int32 addExtended(DgnFile* f, const RgbColorDef& rgb, const std::wstring& book, const std::wstring& name)
{
    if (f->extColors.size() >= COLOR_EXTENDED_MAX)
        return -256;
    f->extColors.push_back(ExtendedColor{{rgb.red, rgb.green, rgb.blue}, book, name});
    // The size is taken after the push: adding to a list of three returns COLOR_EXTENDED_BASE + 3.
    return Int32(COLOR_EXTENDED_BASE + f->extColors.size() - 1);
}

Int32 mdlColor_elementColorFromRGB(const RgbColorDef* rgb, DgnModelRefP model)
{
    DgnFile* f = fileOf(model);
    if (!rgb || !f)
        return -256;
    for (size_t i = 0; i < f->extColors.size(); ++i)
    {
        const ExtendedColor& e = f->extColors[i];
        // Book colours are passed over even when their RGB matches, since reusing one would attach
        // a book and name to a plain colour. Reusing plain entries means that asking again for the
        // same RGB doesn't lengthen the list.
        if (e.book.empty() && e.rgb[0] == rgb->red && e.rgb[1] == rgb->green && e.rgb[2] == rgb->blue)
            return Int32(COLOR_EXTENDED_BASE + i);
    }
    return addExtended(f, *rgb, L"", L"");
}

Int32 mdlColor_findClosestIndex(const RgbColorDef* rgb, DgnModelRefP model)
{
    DgnFile* f = fileOf(model);
    if (!rgb || !f)
        return -1;
    Int32 best = 0;
    long  bestDistance = -1;
    // Entries 0 to 254 are compared, so 255 is never the answer.
    for (int i = 0; i < 255; ++i)
    {
        const long dr = long(f->colors[i][0]) - rgb->red, dg = long(f->colors[i][1]) - rgb->green,
                   db = long(f->colors[i][2]) - rgb->blue;
        // Squared distance is enough for ranking and needs no root: a difference of 3 in red and 4
        // in green gives 25. The largest possible sum, 195075, fits a 32-bit long.
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lower index on a tie; -1 means that nothing has been
        // measured yet.
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {
struct NamedColor
{
    const wchar_t* name;
    UInt8          r, g, b;
};
const NamedColor kNamedColors[] = {
    {L"black", 0, 0, 0},         {L"white", 255, 255, 255},   {L"red", 255, 0, 0},
    {L"green", 0, 255, 0},       {L"blue", 0, 0, 255},        {L"yellow", 255, 255, 0},
    {L"cyan", 0, 255, 255},      {L"magenta", 255, 0, 255},   {L"grey", 128, 128, 128},
    {L"gray", 128, 128, 128},    {L"lightgrey", 192, 192, 192}, {L"lightgray", 192, 192, 192},
    {L"darkgrey", 64, 64, 64},   {L"darkgray", 64, 64, 64},   {L"orange", 255, 165, 0},
    {L"brown", 165, 42, 42},     {L"purple", 128, 0, 128},    {L"pink", 255, 192, 203},
};
} // namespace

StatusInt mdlColorDescr_setByColorName(MSColorDescr* descr, const MSWChar* name, bool lookup)
{
    if (!descr || !name)
        return MDLERR_BADARG;
    for (const NamedColor& c : kNamedColors)
    {
        if (wcscasecmp(c.name, name) != 0)
            continue;
        descr->rgb = {c.r, c.g, c.b};
        // All bits set means no index is known. It stays so when lookup is off, no file is active,
        // or the map lacks the exact colour.
        descr->elementColor = 0xFFFFFFFFu;
        DgnFile* f = lookup ? dgn::activeFile() : nullptr;
        for (UInt32 i = 0; f && i < 256; ++i)
            if (f->colors[i][0] == c.r && f->colors[i][1] == c.g && f->colors[i][2] == c.b)
            {
                descr->elementColor = i;
                break;
            }
        return SUCCESS;
    }
    return MDLERR_BADARG;
}

namespace hostTesting {

Int32 addBookColor(DgnModelRefP model, const std::wstring& book, const std::wstring& name, const RgbColorDef& rgb)
{
    DgnFile* f = fileOf(model);
    // A book colour without a book would read back as a plain RGB colour, so it is refused.
    if (!f || book.empty())
        return -256;
    return addExtended(f, rgb, book, name);
}

size_t extendedColorCount(DgnModelRefP model)
{
    DgnFile* f = fileOf(model);
    return f ? f->extColors.size() : 0;
}

} // namespace hostTesting

/* ---- dialog colour palettes ---------------------------------------------------------- */

struct MSColorPalette
{
    std::vector<MSColorDescr> entries;
};

// The caller owns the palette and releases it with mdlColorPal_destroy. Each entry starts with its
// own position and no element colour.
MSColorPalette* mdlColorPal_create(int numColors)
{
    if (numColors < 1)
        return nullptr;
    auto* p = new MSColorPalette{std::vector<MSColorDescr>(static_cast<size_t>(numColors))};
    for (int i = 0; i < numColors; ++i)
    {
        p->entries[static_cast<size_t>(i)].paletteIndex = i;
        p->entries[static_cast<size_t>(i)].elementColor = 0xFFFFFFFFu;
    }
    return p;
}

void mdlColorPal_destroy(MSColorPalette* palette) { delete palette; }

int mdlColorPal_getNumColors(const MSColorPalette* palette)
{
    return palette ? static_cast<int>(palette->entries.size()) : 0;
}

StatusInt mdlColorPal_setColor(MSColorPalette* palette, int index, const RgbColorDef* rgb)
{
    if (!palette || !rgb || index < 0 || index >= static_cast<int>(palette->entries.size()))
        return MDLERR_BADARG;
    // Only the RGB changes; an element colour already in the entry is kept.
    palette->entries[static_cast<size_t>(index)].rgb = *rgb;
    return SUCCESS;
}

// The pointer leads into the palette itself, so writes through it change the palette, and it is
// dead once the palette is destroyed.
MSColorDescr* mdlColorPal_getColorDescr(MSColorPalette* palette, int index)
{
    if (!palette || index < 0 || index >= static_cast<int>(palette->entries.size()))
        return nullptr;
    return &palette->entries[static_cast<size_t>(index)];
}

StatusInt mdlColor_getMenuColor(RgbColorDef* rgb, int index)
{
    static const RgbColorDef menu[MENU_COLORS] = {
        {0, 0, 0},     {0, 0, 255},     {0, 255, 0},     {0, 255, 255}, {255, 0, 0},   {255, 0, 255},
        {255, 255, 0}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}, {0, 0, 128}, {0, 128, 0},
        {0, 128, 128}, {128, 0, 0},     {128, 0, 128},   {128, 128, 0}, {212, 208, 200}};
    if (!rgb || index < 0 || index >= MENU_COLORS)
        return MDLERR_BADARG;
    *rgb = menu[index];
    return SUCCESS;
}
