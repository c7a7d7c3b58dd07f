/* Drafting commands of the utility-company module: the street-light definitions they use. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* A colour of the street-light definition file. */
struct ZRT_DECSL_Colours
{
    Int32 iColourIndex;
    Int32 iColourCode;
    WChar cNameW[64];
};

/* A component (pole, bracket or luminaire) in one colour; one per definition line. */
struct ZRT_DECSL_Component
{
    WChar   cNameW[128];
    Int32   iColourCode;
    WChar   cDisplayTextW[128];
    WChar   cLabelTextW[128];
    WChar   cCellNamePartW[128];
    WChar   cTypeCodeW[12];    /* "P2": a bracket carrying two luminaires */
    LevelId level;             /* of the active model, from the file's level code */
    Int32   iZrtId;            /* a bracket's 999999 or more: none */
    Int32   iUnused;
};

/* An allowed pole, bracket, luminaire combination (component indexes; bracket -1: none). */
struct ZRT_DECSL_PBL
{
    Int32 iPole, iBracket, iLuminaire;
    Int32 iAdditionalZrtId;
};

struct ZRT_DECSL_TextStandard
{
    UInt32  iFont;
    double  dHeight, dWidth, dAngle;
    LevelId level;
    UInt32  iColour, iWeight;
    Int32   iLineStyle;
};

struct ZRT_DECSL_CellStandard
{
    LevelId level;
    UInt32  iWeight;
    Int32   iLineStyle;
};

/* The street-light definitions read from the two control files. The arrays are on the host
   heap. */
struct ZRT_DECSL_Defs
{
    ZRT_DECSL_Colours*     pColours;
    Int32                  iNumColours;
    ZRT_DECSL_Component*   pComponents;
    Int32                  iNumComponents;
    ZRT_DECSL_PBL*         pPBL;
    Int32                  iNumPBL;
    ZRT_DECSL_TextStandard textStandard;
    ZRT_DECSL_CellStandard cellStandard;
};

/* The process-wide definitions the street-light tool works from (empty until read). */
ZRT_DECSL_Defs* draftCmd_getURDSLDec();
/* Frees the definitions' arrays and zeroes the record. */
void draftCmd_freeURDSLDec();

/* ---- declared for the bilingual text's predefined placement; built with the draft key-ins ---- */
typedef void (*DraftCmdReturnFunc)(void);
/* the function the text placement's data point calls when it ends; null: none */
DraftCmdReturnFunc draftCmd_getPrimitiveReturnFuncP();
