/* The element symbology record: how one element looks, or what a feature requires of it.

   Plain data, copied whole. Its memory layout is its stored form (inside the feature
   image, little-endian): every field sits at a fixed offset, and the reserved stretches
   are read and written by nothing and stay zero. 8-bit texts are Windows-1252, zero
   terminated inside their field (qxData_textToCp1252Field). Lengths in master units,
   angles in degrees. */
#pragma once
#include <cstddef>
#include <type_traits>
#include "DgnPlatform.h"
#include "mdlCExpr.h"
#include "mdlText.h"
#include "mdlLineStyle.h"
#include "qxMath.h"

/* Special colours and weights are the host's COLOR_BYLEVEL, COLOR_BYCELL, WEIGHT_BYLEVEL
   and WEIGHT_BYCELL; a line style is held only as text: */
#define QXSYMB_LINESTYLE_BYLEVEL "ByLevel"
#define QXSYMB_LINESTYLE_BYCELL  "ByCell"
/* text and dimension style name when the element has none */
#define QXSYMB_STYLE_NONE        "Style (none)"

/* iCellFlags */
#define QXSYMB_CELL_SHARED       0x0002
#define QXSYMB_CELL_UNNAMED      0x0004   /* orphan cell, or shared cell without a name */
#define QXSYMB_CELL_ABSOLUTE     0x0010   /* feature: place with absolute scale */
#define QXSYMB_CELL_RELATIVE     0x0020   /* feature: place with relative scale */
#define QXSYMB_CELL_MARKER       0x0100
#define QXSYMB_CELL_WATERMARK    0x0200
#define QXSYMB_CELL_NOTE         0x0400   /* note annotation */
#define QXSYMB_CELL_3D           0x0800   /* 3D object, 3D surface or smart solid */
#define QXSYMB_CELL_ANNOTATION   0x1000
#define QXSYMB_CELL_ASSOCREGION  0x4000

/* iDraftScaleMode, iCellScaleMode */
#define QXSYMB_SCALE_STORED        0
#define QXSYMB_SCALE_DRAWINGSCALE  2

/* iLineSpacingType of a feature unless it says otherwise */
#define QXSYMB_LINESPACING_DEFAULT 3

/* biHatchType */
#define QXSYMB_HATCH_HATCH         0
#define QXSYMB_HATCH_CROSSHATCH    1
#define QXSYMB_HATCH_AREAPATTERN   2
#define QXSYMB_HATCH_LINEARPATTERN 3   /* features only */

/* iPatternModifiers (the host's pattern modifier bits) */
#define QXSYMB_PATMOD_SPACE1       0x0001
#define QXSYMB_PATMOD_ANGLE1       0x0002
#define QXSYMB_PATMOD_SPACE2       0x0004
#define QXSYMB_PATMOD_ANGLE2       0x0008
#define QXSYMB_PATMOD_SCALE        0x0010
#define QXSYMB_PATMOD_CELL         0x0020
#define QXSYMB_PATMOD_STYLE        0x0080
#define QXSYMB_PATMOD_WEIGHT       0x0100
#define QXSYMB_PATMOD_COLOUR       0x0200

/* iUserDataMatchMode */
#define QXSYMB_USERDATA_EQUALS     0
#define QXSYMB_USERDATA_CONTAINS   1
#define QXSYMB_USERDATA_STARTSWITH 2
#define QXSYMB_USERDATA_ENDSWITH   3
#define QXSYMB_USERDATA_MAX        256

/* iDimTextOrientation */
#define QXSYMB_DIMTEXT_INLINE      0
#define QXSYMB_DIMTEXT_HORIZONTAL  2

/* iType of a terminator symbol */
#define QXSYMB_TERM_DEFAULT        0
#define QXSYMB_TERM_SYMBOL         1
#define QXSYMB_TERM_CELL           2

#define QXSYMB_LEVELNAME_MAXCHARS  512   /* characters of cLevelNameA that are written */
#define QXSYMB_TEXTNODE_MAXCHARS   128   /* characters of a text node's lines in cTextA */
#define QXSYMB_LINKAGE_IDS         8
#define QXSYMB_TERMINATORS         5

/* iFillColour of an element that is not filled */
#define QXSYMB_FILL_NONE           (-1)

/* One dimension terminator symbol: 524 bytes. */
struct QXLIB_TERMINATORSYMBOL
{
    Int32 iType;                /* QXSYMB_TERM_* */
    char  cChar;                /* the symbol's character */
    UInt8 reserved5[3];
    Int32 iFont;                /* font number of the symbol */
    char  cCellNameA[512];      /* terminator cell */
};

struct QXLIB_ELEMENTSYMBOLOGY
{
    /* general */
    char   cLevelNameA[1024];
    UInt32 iColour;
    UInt8  rgbColour[3];         /* red, green, blue; 0 for ByLevel and ByCell */
    UInt8  reserved1031[1];
    UInt32 iWeight;
    char   cLineStyleA[64];      /* "ByLevel", "ByCell", the name or the number */
    UInt8  reserved1100[4];
    Int32  iElementType;
    char   cElementTypeNameA[64];
    UInt8  bOpen;
    UInt8  reserved1173[1];
    UInt8  bHatched;
    UInt8  reserved1175[1];
    double dAnnotationScale;

    /* cell */
    char   cCellNameA[512];
    char   cCellLibraryA[256];   /* feature only */
    Int32  iCellFlags;           /* QXSYMB_CELL_* */
    Int32  iGraphicCell;         /* 1 graphic, 0 point cell */
    Int32  iDraftScaleMode;      /* feature only */
    Int32  iCellScaleMode;       /* feature only */
    UInt32 iCellGeometryChecksum;
    UInt8  reserved1972[20];
    UInt32 iCellLevelChecksum;
    char   cCellDataFieldsA[1024];
    Int32  iCellDataFieldCount;
    Int32  iCellComponentCount;
    UInt8  reserved3028[4];

    /* text */
    char   cFontNameA[256];
    UInt8  biFontType;
    UInt8  reserved3289[3];
    Int32  iTextJustification;
    double dTextWidth;
    double dTextHeight;
    double dLineSpacing;
    double dSlant;
    Int32  iLineSpacingType;
    UInt8  bTextNode;
    char   cTextStyleA[512];
    UInt8  reserved3845[3];
    Int32  iTextStyleDifferences;
    Int32  iTextColourDiffers;
    UInt8  reserved3856[4];
    Int32  iTextColour;
    char   cTextA[256];

    /* dimension */
    char   cDimStyleA[128];
    double dDimStackOffset;
    UInt8  bDimExtensionLines;
    UInt8  reserved4257[7];
    double dDimExtensionOffset;
    double dDimExtensionExtend;
    UInt32 iDimExtensionColour;
    UInt32 iDimExtensionWeight;
    char   cDimExtensionStyleA[64];
    UInt8  reserved4352[64];
    Int32  iDimTerminatorOrientation;
    Int32  iDimArrowhead;
    double dDimTerminatorWidth;
    double dDimTerminatorHeight;
    double dDimTerminatorMinLeader;
    UInt32 iDimTerminatorColour;
    UInt32 iDimTerminatorWeight;
    char   cDimTerminatorStyleA[64];
    UInt8  reserved4520[64];
    UInt8  bDimSymbolUniformScale; /* feature only */
    UInt8  reserved4585[3];
    QXLIB_TERMINATORSYMBOL dimArrowSymbol;
    QXLIB_TERMINATORSYMBOL dimStrokeSymbol;
    QXLIB_TERMINATORSYMBOL dimOriginSymbol;
    QXLIB_TERMINATORSYMBOL dimDotSymbol;
    QXLIB_TERMINATORSYMBOL dimNoteSymbol;
    Int32  iDimTextOrientation;
    Int32  iDimTextJustification;
    Int32  iDimTextFrame;
    Int32  iDimNotesFrame;
    double dDimTextMargin;
    double dDimTextVerticalMargin;
    UInt32 iDimTextColour;
    UInt32 iDimTextWeight;
    char   cDimTextFontA[256];
    double dDimTextHeight;
    double dDimTextWidth;
    Int32  iDimTextLocation;
    UInt8  reserved7524[116];
    double dDimScale;
    UInt8  bDimAnnotationScale;
    UInt8  reserved7649[7];
    double dDimAnnotationScale;

    /* fill and hatch */
    Int32  iFillColour;          /* QXSYMB_FILL_NONE when not filled */
    Int32  iFilled;
    UInt8  biHatchType;          /* QXSYMB_HATCH_* */
    UInt8  reserved7673[3];
    Int32  iPatternModifiers;    /* QXSYMB_PATMOD_* */
    double dHatchSpacing;
    double dHatchSpacing2;
    double dHatchAngle;
    double dHatchAngle2;
    char   cPatternCellA[256];
    double dPatternScale;
    UInt32 iPatternColour;
    UInt32 iPatternWeight;
    char   cPatternStyleA[64];
    UInt8  reserved8048[192];

    /* element properties and attributes */
    UInt32 iGraphicGroup;
    Int32  iClass;
    UInt8  bLocked;
    UInt8  bNewElement;
    UInt8  bModified;
    UInt8  bViewIndependent;
    Int32  iSolidHole;
    Int32  iAttributeId;
    Int32  iLinkageIds[QXSYMB_LINKAGE_IDS];
    Int32  iUserDataMatchMode;   /* feature only: QXSYMB_USERDATA_* */
    Int32  iUserDataLength;
    UInt8  cUserData[QXSYMB_USERDATA_MAX];  /* bytes, not text */
    UInt8  reserved8556[4];
    double dLineStyleScale;
    Int32  iLineStyleScaleByDrawingScale; /* feature only */
    UInt8  reserved8572[4];
    double dLastModified;
    char   cModelNameA[512];
    double dMemorySizeKB;
    double dComponentCount;
    Int32  iAnnotationScaleOn;
    Int32  iAnnotationScaleLock; /* feature only */
    UInt8  elmHeader[32];

    /* tags */
    QXMATH_LOGIC_Operator iTagSetCountOperator;
    UInt8  reserved9156[4];
    double dTagSetCount;
    char   cTagSetsA[256];
    char   cTagNamesA[256];
    char   cTagMacroA[256];      /* feature only */
    char   cTagSymbologyA[256];  /* feature only */
    char   cTagValuesA[512];
    char   cTagKeyinA[512];
    Int16  iTagSymbologyDiffers;
    UInt8  reserved11218[6];

    /* host blocks and geometry */
    TextParamWide   textParams;
    TextSizeParam   textSize;
    LineStyleParams lineStyleParams;
    RotMatrix       rotMatrix;
    DPoint3d        scale;
    DPoint3d        origin;
    double          dAngleX;
    double          dAngleY;
    double          dAngleZ;
    DPoint3d        userOrigin;
    DPoint3d        rangeLow;
    DPoint3d        rangeHigh;
    UInt8           reserved11848[16];
    UInt8           bDimStringEdited;
    UInt8           bDimNoTextOverrides;
    UInt8           reserved11866[2];
    Int32           iDimType;
    Int32           iThirdPartyType;
    UInt8           reserved11876[4];
};

#define QXSYMB_PIN_(R, f, o) static_assert(offsetof(R, f) == (o), #R "." #f " moved");
QXSYMB_PIN_(QXLIB_TERMINATORSYMBOL, iType, 0)
QXSYMB_PIN_(QXLIB_TERMINATORSYMBOL, cChar, 4)
QXSYMB_PIN_(QXLIB_TERMINATORSYMBOL, iFont, 8)
QXSYMB_PIN_(QXLIB_TERMINATORSYMBOL, cCellNameA, 12)
static_assert(sizeof(QXLIB_TERMINATORSYMBOL) == 524, "a terminator symbol is 524 bytes");

#define QXSYMB_FIELDS_(X) \
    X(cLevelNameA, 0) X(iColour, 1024) X(rgbColour, 1028) X(reserved1031, 1031) X(iWeight, 1032) \
    X(cLineStyleA, 1036) X(reserved1100, 1100) X(iElementType, 1104) X(cElementTypeNameA, 1108) \
    X(bOpen, 1172) X(reserved1173, 1173) X(bHatched, 1174) X(reserved1175, 1175) \
    X(dAnnotationScale, 1176) \
    X(cCellNameA, 1184) X(cCellLibraryA, 1696) X(iCellFlags, 1952) X(iGraphicCell, 1956) \
    X(iDraftScaleMode, 1960) X(iCellScaleMode, 1964) X(iCellGeometryChecksum, 1968) \
    X(reserved1972, 1972) X(iCellLevelChecksum, 1992) X(cCellDataFieldsA, 1996) \
    X(iCellDataFieldCount, 3020) X(iCellComponentCount, 3024) X(reserved3028, 3028) \
    X(cFontNameA, 3032) X(biFontType, 3288) X(reserved3289, 3289) X(iTextJustification, 3292) \
    X(dTextWidth, 3296) X(dTextHeight, 3304) X(dLineSpacing, 3312) X(dSlant, 3320) \
    X(iLineSpacingType, 3328) X(bTextNode, 3332) X(cTextStyleA, 3333) X(reserved3845, 3845) \
    X(iTextStyleDifferences, 3848) X(iTextColourDiffers, 3852) X(reserved3856, 3856) \
    X(iTextColour, 3860) X(cTextA, 3864) \
    X(cDimStyleA, 4120) X(dDimStackOffset, 4248) X(bDimExtensionLines, 4256) \
    X(reserved4257, 4257) X(dDimExtensionOffset, 4264) X(dDimExtensionExtend, 4272) \
    X(iDimExtensionColour, 4280) X(iDimExtensionWeight, 4284) X(cDimExtensionStyleA, 4288) \
    X(reserved4352, 4352) X(iDimTerminatorOrientation, 4416) X(iDimArrowhead, 4420) \
    X(dDimTerminatorWidth, 4424) X(dDimTerminatorHeight, 4432) X(dDimTerminatorMinLeader, 4440) \
    X(iDimTerminatorColour, 4448) X(iDimTerminatorWeight, 4452) X(cDimTerminatorStyleA, 4456) \
    X(reserved4520, 4520) X(bDimSymbolUniformScale, 4584) X(reserved4585, 4585) \
    X(dimArrowSymbol, 4588) X(dimStrokeSymbol, 5112) X(dimOriginSymbol, 5636) \
    X(dimDotSymbol, 6160) X(dimNoteSymbol, 6684) \
    X(iDimTextOrientation, 7208) X(iDimTextJustification, 7212) X(iDimTextFrame, 7216) \
    X(iDimNotesFrame, 7220) X(dDimTextMargin, 7224) X(dDimTextVerticalMargin, 7232) \
    X(iDimTextColour, 7240) X(iDimTextWeight, 7244) X(cDimTextFontA, 7248) \
    X(dDimTextHeight, 7504) X(dDimTextWidth, 7512) X(iDimTextLocation, 7520) \
    X(reserved7524, 7524) X(dDimScale, 7640) X(bDimAnnotationScale, 7648) \
    X(reserved7649, 7649) X(dDimAnnotationScale, 7656) \
    X(iFillColour, 7664) X(iFilled, 7668) X(biHatchType, 7672) X(reserved7673, 7673) \
    X(iPatternModifiers, 7676) X(dHatchSpacing, 7680) X(dHatchSpacing2, 7688) \
    X(dHatchAngle, 7696) X(dHatchAngle2, 7704) X(cPatternCellA, 7712) X(dPatternScale, 7968) \
    X(iPatternColour, 7976) X(iPatternWeight, 7980) X(cPatternStyleA, 7984) \
    X(reserved8048, 8048) \
    X(iGraphicGroup, 8240) X(iClass, 8244) X(bLocked, 8248) X(bNewElement, 8249) \
    X(bModified, 8250) X(bViewIndependent, 8251) X(iSolidHole, 8252) X(iAttributeId, 8256) \
    X(iLinkageIds, 8260) X(iUserDataMatchMode, 8292) X(iUserDataLength, 8296) \
    X(cUserData, 8300) X(reserved8556, 8556) X(dLineStyleScale, 8560) \
    X(iLineStyleScaleByDrawingScale, 8568) X(reserved8572, 8572) X(dLastModified, 8576) \
    X(cModelNameA, 8584) X(dMemorySizeKB, 9096) X(dComponentCount, 9104) \
    X(iAnnotationScaleOn, 9112) X(iAnnotationScaleLock, 9116) X(elmHeader, 9120) \
    X(iTagSetCountOperator, 9152) X(reserved9156, 9156) X(dTagSetCount, 9160) \
    X(cTagSetsA, 9168) X(cTagNamesA, 9424) X(cTagMacroA, 9680) X(cTagSymbologyA, 9936) \
    X(cTagValuesA, 10192) X(cTagKeyinA, 10704) X(iTagSymbologyDiffers, 11216) \
    X(reserved11218, 11218) \
    X(textParams, 11224) X(textSize, 11432) X(lineStyleParams, 11464) X(rotMatrix, 11632) \
    X(scale, 11704) X(origin, 11728) X(dAngleX, 11752) X(dAngleY, 11760) X(dAngleZ, 11768) \
    X(userOrigin, 11776) X(rangeLow, 11800) X(rangeHigh, 11824) X(reserved11848, 11848) \
    X(bDimStringEdited, 11864) X(bDimNoTextOverrides, 11865) X(reserved11866, 11866) \
    X(iDimType, 11868) X(iThirdPartyType, 11872) X(reserved11876, 11876)

#define QXSYMB_PIN_FIELD_(f, o) QXSYMB_PIN_(QXLIB_ELEMENTSYMBOLOGY, f, o)
QXSYMB_FIELDS_(QXSYMB_PIN_FIELD_)
#undef QXSYMB_PIN_FIELD_
static_assert(sizeof(QXLIB_ELEMENTSYMBOLOGY) == 11880, "the symbology record is 11880 bytes");
/* their 8-bit texts are Windows-1252 also where dialogs reach them */
CEXPR_RECORD_CODEPAGE(QXLIB_TERMINATORSYMBOL, CEXPR_CODEPAGE_WINDOWS1252);
CEXPR_RECORD_CODEPAGE(QXLIB_ELEMENTSYMBOLOGY, CEXPR_CODEPAGE_WINDOWS1252);
static_assert(std::is_trivially_copyable_v<QXLIB_ELEMENTSYMBOLOGY>, "the record is copied whole");

/* Weighted counts of one comparison of a feature with an element: attributes that match,
   attributes that differ, and the sum of their scores (100 exact, 99 through a range or
   tolerance, the partial score of a difference, each times the weighting plus one). */
struct QXLIB_MATCHSCORE
{
    Int32 iMatches;
    Int32 iMismatches;
    Int32 iScore;
};
