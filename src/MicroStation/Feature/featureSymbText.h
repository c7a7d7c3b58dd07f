/* Symbology value texts: colours, weights, line styles, levels, classes, fonts, line
   spacing, text frames and user-data kinds as users see them, and their reading back.
   Statuses: 0 success, 0x8000 failure or a missing required argument, unless noted. */
#pragma once
#include <cstddef>
#include "qxTypes.h"
#include "mdlColor.h"
#include "DgnPlatform.h"

struct RawItemHdr;
struct QXLIB_ELEMENTSYMBOLOGY;

/* ---- ByLevel and ByCell ---- */

/* A text means ByLevel (ByCell) when the word, sought without regard to case, begins it
   or first occurs at its end: "ByLevel", "(3) ByLevel", "ByLevel extra". Null is false. */
bool comSymb_isByLevel(const wchar_t* text);
bool comSymb_isByCell(const wchar_t* text);
/* The value in front of a ByLevel/ByCell word: "(3) ByLevel" gives "3"; else empty. 0. */
int comSymb_getByLevelValueFromString(wchar_t* out, const wchar_t* text);

/* ---- Colour ---- */
int qxSymb_getColourAsString(wchar_t* out, int colour);
int qxSymb_getColourAsStringExt(wchar_t* out, unsigned colour, const unsigned char* rgb, bool showLevelValue,
                                DgnModelRefP model, unsigned levelId);
int qxSymb_getRGBAsString(wchar_t* out, const unsigned char* rgb);
int qxSymb_getColourFromString(unsigned* colour, unsigned char* rgbOut, const wchar_t* text);
int comSymb_getRGBFromColour(RgbColorDef* rgb, unsigned colour, DgnModelRefP model, unsigned levelId);
int comSymb_normaliseColour(int colour);

/* ---- Weight ---- */
int qxSymb_getWeightAsString(wchar_t* out, int weight);
int qxSymb_getWeightAsStringExt(wchar_t* out, unsigned weight, bool showLevelValue, DgnModelRefP model,
                                unsigned levelId);
int qxSymb_getWeightAsMSString(wchar_t* out, unsigned weight, unsigned levelId, DgnModelRefP model);
int qxSymb_getWeightFromString(int* weight, const wchar_t* text);
int comSymb_normaliseWeight(int weight);

/* ---- Line style ---- */
int  qxSymb_getStyleAsString(wchar_t* out, const wchar_t* style);
int  qxSymb_getStyleAsStringA(char* out, const char* style);
int  qxSymb_getStyleAsStringExt(wchar_t* out, const wchar_t* style, bool showLevelValue, DgnModelRefP model,
                                unsigned levelId);
/* 8-bit (Windows-1252) into a 64-byte field: at most 63 characters. */
int  comSymb_getStyleAsMSString(char* out, const wchar_t* style, unsigned levelId, DgnModelRefP model);
int  qxSymb_getStyleFromString(unsigned* style, const wchar_t* text);
int  qxSymb_getStyleNameFromStringExt(char* out, const char* text);
bool qxSymb_isCustomLineStyle(const wchar_t* style);
bool comSymb_isCustomLineStyleByInt(unsigned style);
int  comSymb_normaliseStyle(int style);

/* ---- Level ---- */
/* Level names are 8-bit (Windows-1252) in 512-byte fields. */
int qxSymb_getLevelAsString(char* out, const wchar_t* text);
int comSymb_setDisplayNameFromLevelName(RawItemHdr* levelCombo, char* displayOut, const char* levelName);
int comSymb_setLevelNameFromDisplayName(RawItemHdr* levelCombo, char* levelOut, const char* displayName);
/* 3 (go on) or the message box's other answer. */
int comSymb_levelStringClipToSize(wchar_t* levelText, DgnModelRefP model, unsigned maxLength, bool prompt,
                                  bool truncateToFit, bool useLevelCodes);

/* ---- Class, fonts, frames, spacing, user data ---- */
int      qxSymb_getClassAsString(wchar_t* out, int elementClass);
int      qxSymb_getClassFromString(int* elementClass, const wchar_t* text);
/* fontName: a 257-byte field (Windows-1252). */
int      comSymb_getFontFromString(int* fontNumber, char* fontName, const wchar_t* text, DgnModelRefP model);
int      comSymbName_getLineSpaceNameFromType(wchar_t* out, int type);
int      comSymbName_getLineSpaceTypeFromName(const wchar_t* text);
int      comSymb_getMLTextFrameNameFromNum(wchar_t* out, int frame);
int      comSymb_getMLTextFrameNumFromName(int* frame, const wchar_t* text);
void     comSymb_get3rdPartyNameFromType(wchar_t* out, int signature);
int      comSymb_get3rdPartyTypeFromName(const wchar_t* text);
int      comSymb_getThirdPartyType(int signature);
wchar_t* comSymb_getUserDataNameFromType(int signature);   /* one static buffer */
int      comSymb_getUserDataSigFromType(int kind);
int      comSymb_getUserDataTypeFromSig(int signature);
bool     comSymb_isAttribUserDefined(unsigned signature);
int      comSymb_findUserDataBySignature(const QXLIB_ELEMENTSYMBOLOGY* record, int signature);
int      comSymb_getCellLibAttachName(wchar_t* out, const wchar_t* libraryPath);
int      comSymb_setColour(MSElement* element, const unsigned* colour);

/* ---- Words that mean no style ---- */
bool comSymb_textStyleIsNone(const wchar_t* style);
bool comSymb_textStyleIsNoneA(const char* style);
bool comSymb_dimStyleIsNone(const wchar_t* style);
