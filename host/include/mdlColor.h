/* Element colours of a design file as RGB: the display colour map and extended colours. */
#pragma once
#include "mdlTypes.h"
#include "DgnPlatform.h"

struct RgbColorDef
{
    UInt8 red, green, blue;
};

/* A colour and the element colour that shows it (0xFFFFFFFF: none of the colour table);
   drawing calls in a window read a palette index of the window, or its background. */
struct MSColorDescr
{
    RgbColorDef rgb{};
    UInt32      elementColor = 0;
    int         paletteIndex = 0;
    bool        background = false;
};

/* A raw colour below 256 is an index of the model's colour table; COLOR_TRUECOLOR_FLAG
   with red, green and blue in the low three bytes (0x00RRGGBB) is a true colour. */
#define COLOR_TRUECOLOR_FLAG 0x01000000u

/* Element colours: 0-255 index the design file's display colour map (its 256-entry colour
   table); COLOR_EXTENDED_BASE + i is entry i of the file's list of extended colours (a true
   colour, or a colour-book colour with its book and colour name), at most
   COLOR_EXTENDED_MAX entries. */
#define COLOR_EXTENDED_BASE 256u
#define COLOR_EXTENDED_MAX  65280u
/* characters (with the terminator) of a colour book's name and a book colour's name */
#define COLOR_BOOKNAME_MAX 128

/* A raw colour's RGB; an extended element colour gives its RGB too. MDLERR_BADARG for a
   null output, a missing model or a value of none of these kinds. */
StatusInt mdlColor_rgbColorFromRawColor(RgbColorDef* rgb, UInt32 rawColor, DgnModelRefP model);
/* The first table index holding exactly that colour, else the true colour. */
StatusInt mdlColor_rawColorFromRGBColor(UInt32* rawColor, const RgbColorDef* rgb, DgnModelRefP model);
/* An element colour's RGB: below 256 the map entry, an extended colour its RGB (a raw true
   colour is read as such); MDLERR_BADARG by level, by cell or for an unknown value. */
StatusInt mdlColor_elementColorToRGB(RgbColorDef* rgb, UInt32 color, DgnModelRefP model);

/* The model's display colour map; MDLERR_BADARG without a table, model or design file. */
StatusInt mdlColor_getColorTable(RgbColorDef table[256], DgnModelRefP model);
/* True when the model's design file has a display colour map (every open file has one). */
bool mdlColor_hasColorMap(DgnModelRefP model);
/* What an element colour is: 0-255 the map entry (not a true colour, no book); an extended
   colour its RGB and kind (book and colour name empty for a true colour; each at most
   COLOR_BOOKNAME_MAX characters with the terminator). Every output may be null.
   MDLERR_BADARG for ByLevel, ByCell, a value the file does not know or a missing model. */
StatusInt mdlColor_extractColorInfo(RgbColorDef* rgb, bool* isTrueColor, MSWChar* bookName, MSWChar* colorName,
                                    UInt32 elementColor, DgnModelRefP model);
/* The extended true colour of that RGB in the model's design file, found or added; -256
   without an RGB, model or design file, or when the list is full. */
Int32 mdlColor_elementColorFromRGB(const RgbColorDef* rgb, DgnModelRefP model);
/* The index (0 to 254; the background 255 is never chosen) of the model's colour table whose
   entry lies nearest the colour: least sum of squared red, green and blue differences, the
   lowest index among equals. -1 without a colour, model or design file. */
Int32 mdlColor_findClosestIndex(const RgbColorDef* rgb, DgnModelRefP model);
/* Fills the descriptor from the host's named colours ("red", "lightgrey", ...; the
   name compared without regard to case). With lookup, a colour that is an entry of the
   active design file's colour table gives that index as elementColor; otherwise
   elementColor is 0xFFFFFFFF. MDLERR_BADARG for a null argument or an unknown name. */
StatusInt mdlColorDescr_setByColorName(MSColorDescr* descr, const MSWChar* name, bool lookup);

/* ==== Dialog colour palettes ============================================================ */
/* A palette of numbered colours for drawing dialog items and list rows; entries start
   black. Each entry's descriptor carries its index as paletteIndex. */
struct MSColorPalette;
/* Null for fewer than one colour. */
MSColorPalette* mdlColorPal_create(int numColors);
void            mdlColorPal_destroy(MSColorPalette* palette);
int             mdlColorPal_getNumColors(const MSColorPalette* palette);
/* MDLERR_BADARG for a missing palette or colour or an index outside it. */
StatusInt       mdlColorPal_setColor(MSColorPalette* palette, int index, const RgbColorDef* rgb);
/* The entry's descriptor, owned by the palette; null outside it. */
MSColorDescr*   mdlColorPal_getColorDescr(MSColorPalette* palette, int index);

/* The dialog manager's menu colours, a fixed set: 0 black, 1 blue, 2 green, 3 cyan, 4 red,
   5 magenta, 6 yellow, 7 white, 8 dark grey, 9 light grey, 10 dark blue, 11 dark green,
   12 dark cyan, 13 dark red, 14 dark magenta, 15 dark yellow, 16 the dialog background. */
#define MENU_COLORS 17
/* MDLERR_BADARG for a null output or an index outside 0 to MENU_COLORS - 1. */
StatusInt       mdlColor_getMenuColor(RgbColorDef* rgb, int index);
