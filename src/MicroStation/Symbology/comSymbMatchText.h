/* Text and note attributes of a feature against an element's symbology, and the groups
   of text parameters in which a text may override its text style: comparing them with a
   style, the mask of agreeing groups, reading a style's parameters, and setting override
   flags, style values and the style id into text parameters. Statuses: 0 success, 32768
   failure or a missing argument, unless noted. */
#pragma once
#include "DgnPlatform.h"
#include "mdlText.h"
#include "qxFeature.h"
#include "qxSymbology.h"

/* Groups of the text-style property mask (iTextStyleDifferences). */
#define COMSYMB_TEXTSTYLE_FONT            0x1
#define COMSYMB_TEXTSTYLE_SIZE            0x2
#define COMSYMB_TEXTSTYLE_LINESPACING     0x4
#define COMSYMB_TEXTSTYLE_COLOUR          0x8
#define COMSYMB_TEXTSTYLE_SLANT           0x10   /* slant, bold and font style */
#define COMSYMB_TEXTSTYLE_CHARSPACING     0x20
#define COMSYMB_TEXTSTYLE_JUST            0x40
#define COMSYMB_TEXTSTYLE_UNDERLINE       0x80   /* underline and overline */
#define COMSYMB_TEXTSTYLE_MISC            0x100
#define COMSYMB_TEXTSTYLE_LINESPACINGTYPE 0x200

/* The text checks of a Text or Note feature. The first twelve arguments are those of the
   whole comparison (a null list, flag block or score is not written); the level colours
   only feed the colour score. True when every check passed, and for a null feature or
   element. */
bool comSymbMatch_text(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                       double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                       bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                       DgnModelRefP model, UInt32 requiredLevelColour, UInt32 elementLevelColour);

/* The element's parameters against its style's in every group of the mask. The style's
   size, the list, the flags and partial (100 x agreeing parts / parts examined) may each
   be null; with none of list, flags and partial the first disagreement ends the check.
   True with partial 100 for a null record or parameters. */
bool comSymbMatch_textStyleProperties(Int32 mask, const QXLIB_ELEMENTSYMBOLOGY* element, const TextParamWide* style,
                                      const TextSizeParam* styleSize, const TextParamWide* elementParams,
                                      wchar_t** differences, QXLIB_SYMBOLOGYCHECKS* flags, double errorScale,
                                      double tolerance, DgnModelRefP model, int* partial);

/* ORs into *mask the groups in which the element agrees with the style (parameters as the
   host gives them, storage units). 0 when one group agrees, else 32768. */
int comSymbMatch_getTextStyleMask(Int32* mask, const QXLIB_ELEMENTSYMBOLOGY* element, const TextParamWide* style,
                                  double styleWidth, double styleHeight, double errorScale, double tolerance,
                                  DgnModelRefP model);

/* A style's parameters and size (mode 1); a width or height of 0 becomes one master unit.
   With toMasterUnits the sizes and (unless its line-spacing type is 3) the line spacing
   are in master units. 32768 for a null output or id 0, else the host's status. */
int comSymbMatch_getTextStyleParams(TextParamWide* params, TextSizeParam* size, UInt32 styleId, bool textNode,
                                    bool toMasterUnits, DgnModelRefP model);

/* ---- one group each: true when the element (E) agrees with the style (S); a parameter
   with an override flag is compared only when E overrides it ---- */
bool comSymbMatch_textParamsUnderline(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                      double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsOverline(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                     double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsJust(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                 double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsCharSpacing(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                        double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsSlant(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                  double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsBold(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                 double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsFontStyle(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                      double tolerance, DgnModelRefP model);
/* factor x the style's spacing against the element's */
bool comSymbMatch_textParamsLineSpacing(const TextParamWide* style, const TextParamWide* element, double factor,
                                        double errorScale, double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsLineSpacingType(const TextParamWide* style, const TextParamWide* element,
                                            double errorScale, double tolerance, DgnModelRefP model);
/* the size record's width (height) against the value, whatever the override flags */
bool comSymbMatch_textSizeWidth(const TextSizeParam* size, double value, double errorScale, double tolerance,
                                DgnModelRefP model);
bool comSymbMatch_textSizeHeight(const TextSizeParam* size, double value, double errorScale, double tolerance,
                                 DgnModelRefP model);
/* colour: the element record's colour stands for the element's */
bool comSymbMatch_textParamsColour(const TextParamWide* style, const TextParamWide* element, UInt32 colour,
                                   double errorScale, double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsFont(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                 double tolerance, DgnModelRefP model);
bool comSymbMatch_textParamsMisc(const TextParamWide* style, const TextParamWide* element, double errorScale,
                                 double tolerance, DgnModelRefP model);

/* ---- writing ---- */
/* Clears the three override words, then sets every flag of the masked groups to on. 0. */
int comSymb_setTextOverridesFromMask(UInt16* overrides, Int32 mask, bool on);
/* Clears the element's override flags of the masked groups and copies those groups'
   values from the style when given (the size only when both sizes are given); without
   any override left the flag word's override switch goes too. 0. */
int comSymb_copyTextStyleProperties(TextParamWide* element, TextSizeParam* elementSize, Int32 mask,
                                    const TextParamWide* style, const TextSizeParam* styleSize);
/* The style id and its switch into the parameters; 32768 for null parameters or id 0. */
int comSymb_setTextParamsStyleId(TextParamWide* params, UInt32 styleId);
