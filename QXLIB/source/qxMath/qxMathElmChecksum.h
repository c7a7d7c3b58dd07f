/* Element checksums: which bytes of one element count towards a model's running
   checksum, and the hash log that shows how each checksum was formed. The values are
   kept in certified drawings, so every clearing step and length is part of that format. */
#pragma once
#include <cstdio>
#include "DgnPlatform.h"
#include "qxTypes.h"

/* Bits of QXLIB_CHECKSUMOPTIONS::flags. Rule A is the reduced rule, rule B the whole
   element (asked for and without biClearCoords). */
enum QXLIB_CHECKSUMFLAGS : UInt32
{
    biMatchLevel                = 1u << 0,    /* off: the level is cleared */
    biMatchUnique               = 1u << 1,    /* off: id, time, header bits 6-7 and size cleared */
    biMatchModifyDate           = 1u << 2,    /* B with biMatchUnique: off clears the time */
    biMatchDependencies         = 1u << 3,    /* B: off counts a dependent element's header only */
    biDontChecksumArchive       = 1u << 4,    /* header bits 0-9 cleared */
    biFullTextLength            = 1u << 5,    /* B: texts count their whole size */
    biMatchLocked               = 1u << 6,    /* off: the locked bit is cleared */
    biMatchBSplineLevel         = 1u << 7,    /* B: off clears the level of type 26 */
    biIgnoreTags                = 1u << 8,    /* A: tags count no byte */
    biMatchEDFCount             = 1u << 9,    /* A: texts count their enter-data field lengths */
    biMatchFontNum              = 1u << 10,   /* off: font numbers cleared */
    biMatchFontName             = 1u << 11,   /* A: font names added to the extra text */
    biClearSymbology            = 1u << 12,
    biClearCoords               = 1u << 13,   /* rule A always */
    biClearCustomLineStyle      = 1u << 14,   /* a custom style counts as -1 and its name */
    biClearCustomLineStyleName  = 1u << 15,   /* ... without its name */
    biClearSolidHole            = 1u << 16,
    biDimHdrOnly                = 1u << 17,   /* dimensions count their first 104 bytes */
    biClearHighColour           = 1u << 18,   /* colours above 255 of visible elements cleared */
    biMatchRGBColour            = 1u << 19,   /* ... and their RGB added to the extra text */
    biClearEDFColour            = 1u << 20,   /* A: texts with enter-data fields lose their colour */
    biClearModTimeOnAllDepLinks = 1u << 21,   /* B: dependence by the options' linkage ids */
    biClearItemTypeText         = 1u << 22,   /* logged only */
};

#define QXLIB_CHECKSUM_MAX_IDS 64

struct QXLIB_CHECKSUMOPTIONS
{
    UInt32 flags;                                 /* QXLIB_CHECKSUMFLAGS */
    UInt32 attributeIds[QXLIB_CHECKSUM_MAX_IDS];  /* linkage ids of dependent elements */
    UInt32 idCount;
};

/* Kinds of checksum: one running CRC-32 word, or the five-word digest. */
#define QXMATH_CHECKSUM_CRC32 0
#define QXMATH_CHECKSUM_SHA1  1

/* Updates checksum (1 word for CRC-32, 5 for the digest) by the element; other kinds hash
   nothing. The model resolves fonts, line-style names and colours; hashLog may be null.
   The element is never changed. */
void qxMath_addCheckSumForElement(const MSElement* el, UInt32* checksum, bool wholeElement,
                                  const QXLIB_CHECKSUMOPTIONS* options, int kind, DgnModelRefP model,
                                  FILE* hashLog);

/* The same as one qxMath_addCheckSumForElement call for each of count checksums (distinct
   buffers), without a hash log, but the element is prepared once: a run that keeps several
   sums of one element pays for its clearing steps once. */
void qxMath_addCheckSumsForElement(const MSElement* el, UInt32* const* checksums, int count, bool wholeElement,
                                   const QXLIB_CHECKSUMOPTIONS* options, int kind, DgnModelRefP model);

/* Opens "C:\temp\<name>_<host product>.log" for appending into an empty slot, never
   through a symbolic link, made readable by its owner only. */
bool qxMath_openHashLog(const TChar* name, FILE** slot);
/* Writes the closing line, closes the file and clears the slot. */
void qxMath_closeHashLog(FILE** slot);
