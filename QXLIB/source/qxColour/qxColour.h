/* Element colours of a model as RGB. */
#pragma once
#include "qxTypes.h"
#include "mdlColor.h"

/* The host's status; 0x8000 for a null output. */
int qxColour_rgbColourFromRaw(RgbColorDef* rgb, UInt32 rawColour, DgnModelRefP model);
/* The host's status; 0x8000 for a null output or RGB. */
int qxColour_rgbColourToRaw(UInt32* rawColour, const RgbColorDef* rgb, DgnModelRefP model);

struct RawItemHdr;
struct MSColorDescr;

/* Colour combo values: 0-255 indexes of the design file's colour map, these two, and
   above 255 true colours whose row text is "(r,g,b)". */
#define QXCOLOUR_COMBO_BYLEVEL 0xFFFFFFFFu
#define QXCOLOUR_COMBO_BYCELL  0xFFFFFFFEu

/* The background of the first open view among 0 to 7, else the host's default background. */
const MSColorDescr* qxColour_getCurrentBackgroundCD();
/* The element colour the model's design file makes for the RGB; 0x8000 when it makes none
   or an argument is missing. */
int qxColour_rgbToElementColour(unsigned* colour, const RgbColorDef* rgb, DgnModelRefP model);
/* The colour combo's value for an element colour: indexes, ByLevel and ByCell as they are;
   another colour by the row showing its RGB (rgb receives it). 0x8000 for a missing model,
   item, design file or colour map, or when no row shows the colour. */
int qxColour_elementColourToComboValue(unsigned* value, RgbColorDef* rgb, unsigned colour, RawItemHdr* combo,
                                       DgnModelRefP model);
/* The element colour and RGB of the combo's current value (ByLevel: the level's colour as
   RGB). 0 when every output asked for was written, else 0x8000; 0x8000 for a missing model,
   item, design file or colour map. */
int qxColour_comboValueToElementColour(unsigned* colour, RgbColorDef* rgb, RawItemHdr* combo, unsigned levelId,
                                       DgnModelRefP model);
