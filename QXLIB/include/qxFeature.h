/* Feature records: a feature tree node, its settings, its check switches, the feature
   types and flags.

   Flat fixed-size records; the only pointers are a node's four tree links. The 64-bit
   memory layout is the stored image of the legacy dictionaries (25944 bytes a node,
   little-endian): every offset is pinned below, reserved stretches stay zero, and the
   links are meaningless in an image. 8-bit texts are Windows-1252
   (qxData_textToCp1252Field), zero terminated inside their field. */
#pragma once
#include <cstddef>
#include <type_traits>
#include "qxSymbology.h"

/* iType */
#define QXFEATURE_TYPE_Cell       0
/* The number is written into iType of the stored image, so existing values cannot be renumbered or
   reused; a new type needs a new number. */
#define QXFEATURE_TYPE_Linear     1
#define QXFEATURE_TYPE_Shape      2
#define QXFEATURE_TYPE_Text       3
#define QXFEATURE_TYPE_Command    4
#define QXFEATURE_TYPE_Separator  5
#define QXFEATURE_TYPE_Dimension  6
#define QXFEATURE_TYPE_Note       7
#define QXFEATURE_TYPE_Hatch      8
#define QXFEATURE_TYPE_3DObject   9
#define QXFEATURE_TYPE_AnyElement 10

/* iFlags */
#define QXFEATURE_FLAG_AutoNamed               0x00002
#define QXFEATURE_FLAG_Group                   0x00008
#define QXFEATURE_FLAG_FolderOpen              0x00010
#define QXFEATURE_FLAG_Flagged                 0x00020
/* This bit, HiddenInDraft and HiddenInDraftAndConform together make the mask
   QXFEATURE_FLAG_Hidden, 0x00040 | 0x00200 | 0x02000 = 0x02240. As only one of them may be set,
   clear the whole mask before setting another. */
#define QXFEATURE_FLAG_HiddenInShortMenu       0x00040
#define QXFEATURE_FLAG_Selected                0x00080
#define QXFEATURE_FLAG_SpecialOps              0x00100
#define QXFEATURE_FLAG_HiddenInDraft           0x00200
#define QXFEATURE_FLAG_SeparateMenu            0x00400
#define QXFEATURE_FLAG_Temporary               0x00800
#define QXFEATURE_FLAG_NotFound                0x01000
#define QXFEATURE_FLAG_HiddenInDraftAndConform 0x02000
#define QXFEATURE_FLAG_NotInDropdown           0x04000
/* This is bit 16, so the flags do not fit 16 bits: passing iFlags through a UInt16 would lose this
   switch while the lower ones survive. */
#define QXFEATURE_FLAG_Dropdown                0x10000
/* the three hide flags exclude one another */
#define QXFEATURE_FLAG_Hidden (QXFEATURE_FLAG_HiddenInShortMenu | QXFEATURE_FLAG_HiddenInDraft | QXFEATURE_FLAG_HiddenInDraftAndConform)

/* iElmTypes: one switch per host element type 0 to 110 (0 unused) */
#define QXFEATURE_ELMTYPES 111

/* iCustomKeyinOrder: the user's statements after all generated ones */
#define QXFEATURE_KEYIN_ORDER_LAST (-1)

/* iCellKind */
#define QXFEATURE_CELLKIND_Active     0
#define QXFEATURE_CELLKIND_Pattern    1
#define QXFEATURE_CELLKIND_Point      2
#define QXFEATURE_CELLKIND_Terminator 3
#define QXFEATURE_CELLKIND_Compound   4
#define QXFEATURE_CELLKIND_Typed      5

/* iPostPlaceMode, iOnResetMode */
#define QXFEATURE_POSTPLACE_Default 0
#define QXFEATURE_POSTPLACE_Keyin   1
#define QXFEATURE_POSTPLACE_Feature 2
#define QXFEATURE_POSTPLACE_Restart 3

/* iTextCase */
#define QXFEATURE_TEXTCASE_Upper 2
#define QXFEATURE_TEXTCASE_Lower 3

/* Which attributes a feature checks and sets, or which differ: each switch 0 or 1.
   Cleared and tested as raw bytes. 868 bytes. */
struct QXLIB_SYMBOLOGYCHECKS
{
    /* The switches are read by name but also cleared and tested as raw bytes, so one stray nonzero
       byte anywhere in the block counts as a switch that is on. */
    Int32 iColour, iWeight, iStyle, iLevel, iTextFont, iTextWidth, iTextHeight, iTextStyle;
    Int32 iTextStyleOverrides;   /* a difference only, never a feature switch */
    Int32 iDimStyle, iTextColour, iCellName, iFill, iFillColour;
    /* Indexed directly by the host element type, without subtracting 1. The switch of type n lies
       at offset 56 + 4 * n, so type 110 is at 496 and the array ends at 500, where iLineSpacing
       starts. An index of 111 would hit iLineSpacing. */
    Int32 iElmTypes[QXFEATURE_ELMTYPES];
    Int32 iLineSpacing;
    Int32 iLevelRange, iColourRange, iWeightRange, iStyleRange, iTextWidthRange, iTextHeightRange;
    Int32 iTextStyleRange, iFontRange, iDimStyleRange;
    Int32 iXAngle, iYAngle, iAngle, iCellType, iCellLibrary, iCellLevelChecksum, iDraftByRanges;
    /* A reserved stretch carries its own offset as its name: 568 here, and 568 + 4 = 572 is where
       the next field is pinned. If part of it is put to use, the rest must be renamed and both
       entered in the field list. */
    UInt8 reserved568[4];
    Int32 iAnnotationScaleLock, iAnnotationScale;
    UInt8 biScaleLock;
    /* Fills the gap between the one-byte switch at 580 and the next Int32 at 584. Left to the
       compiler, these would be unnamed padding bytes, whose content a plain assignment of the
       fields does not settle, and a raw byte test could then see a difference that is none. */
    UInt8 reserved581[3];
    Int32 iTextString, iTextCase, iTextMatch, iTextJust, iTextSlant, iFlipText;
    Int32 iCellXScaleRange, iCellYScaleRange, iCellZScaleRange;
    Int32 iCellLibraryDate, iCellLibraryChecksum, iIgnoreItemTypes;
    Int32 iCellXScale, iCellYScale, iCellZScale, iCellTags, iDataFieldCount, iDataFields;
    Int32 iAnnotationCell, iPlaceCellInteractive;
    Int32 iDimStackOffset, iDimExtensionLines, iDimExtColour, iDimExtWeight, iDimExtStyle;
    Int32 iDimExtOffset, iDimExtExtension, iDimTerminatorFit, iDimArrowHead;
    Int32 iDimTermWidth, iDimTermHeight, iDimMinLeader, iDimTermColour, iDimTermWeight, iDimTermStyle;
    Int32 iDimSymArrow, iDimSymStroke, iDimSymOrigin, iDimSymDot, iDimSymNote;
    Int32 iDimTextOrient, iDimJustification, iDimTextFrame, iDimNotesFrame;
    Int32 iDimLeftMargin, iDimLowerMargin, iDimTextFont, iDimTextColour, iDimTextWeight;
    Int32 iDimTextWidth, iDimTextHeight, iDimTextLocation, iDimAnnotationScale;
    UInt8 biDimScale;
    /* Wider than alignment asks for: the byte switches after it could start at 797, but the stored
       image has them at 804, and only this stretch keeps them there. */
    UInt8 reserved797[7];
    /* These switches are single bytes side by side, unlike the Int32 ones above. Writing
       biHatchSpacing at 804 as an Int32 would also overwrite biHatchAngle, biPatternCell and
       biPatternScale at 805 to 807. */
    UInt8 biHatchSpacing, biHatchAngle, biPatternCell, biPatternScale, biHatchColour, biHatchWeight, biHatchStyle;
    UInt8 reserved811[1];
    Int32 iClass, iLineStyleScale, iUserData, iUserDataContents, iGraphicGroup, iModelName, iMaxSize;
    UInt8 biMaxSizeByMemory;
    UInt8 reserved841[3];
    UInt8 biTagCount, biTagSets, biTags, biTagSymbology, biTagMacro, biTagValues;
    UInt8 reserved850[2];
    Int32 iPostPlace, iPostPlaceOrReset, iOnReset, iTextOffset;
};

/* The settings of one feature; also the type of the editor's working copy. */
struct QXLIB_SYMBOLOGYDIALOG
{
    Int32  iType;                   /* QXFEATURE_TYPE_* */
    /* The text sizes differ from field to field (255, 256, 8192, 513, 254), and each includes the
       terminating zero, so a name holds at most 254 bytes of text. Take the limit from sizeof the
       field at hand, not from a neighbour. The odd 255 also puts cDescrA at 259, which is harmless
       for chars. */
    char   cNameA[255];
    char   cDescrA[256];
    char   cKeyinA[8192];
    /* The size of 513 brings the texts back to a multiple of four: 8707 + 513 = 9220, so the Int32
       that follows needs no padding. */
    char   cPlaceCommandA[513];
    /* A zeroed record means first, not last. Whoever wants the user's statements after the
       generated ones must store QXFEATURE_KEYIN_ORDER_LAST explicitly. */
    Int32  iCustomKeyinOrder;       /* -1 last, 0 first, n after the n-th */
    char   cLevelRangeA[256];
    char   cColourRangeA[256];
    char   cWeightRangeA[256];
    char   cStyleRangeA[256];
    Int32  iRangeWildcardLevel;
    char   cCellXScaleRangeA[256];
    char   cCellYScaleRangeA[256];
    char   cCellZScaleRangeA[256];
    char   cFontRangeA[256];
    char   cTextWidthRangeA[256];
    char   cTextHeightRangeA[256];
    char   cTextStyleRangeA[256];
    char   cDimStyleRangeA[256];
    Int32  iCellKind;               /* QXFEATURE_CELLKIND_* */
    UInt8  biChooseCellMode;
    UInt8  biCellSelectorFile;
    char   cCellSelectorFileA[256];
    UInt8  biCellTagsRequired;
    UInt8  reserved12563[1];
    Int32  iPlaceCellOrigin;
    UInt8  biPlaceCellInteractive;
    UInt8  reserved12569[3];
    Int32  iDataFieldWildcardLevel;
    UInt8  biTextPlaceCommand;
    UInt8  reserved12577[3];
    Int32  iTextWildcardLevel;
    Int32  iTextCase;
    Int32  iTextOrigin;
    /* A double needs an offset divisible by 8, and 12592 is 8 * 1574. Inside a node the record
       starts at 32, itself a multiple of 8, so the alignment holds there too. */
    double dTextOffsetX;
    double dTextOffsetY;
    UInt8  biDimPlaceCommand;
    UInt8  biLinearPlaceCommand;
    UInt8  biShapePlaceCommand;
    UInt8  biNotePlaceCommand;
    UInt8  biHatchPlaceCommand;
    UInt8  reserved12613[1];
    /* The only 16-bit field of this record. The reserved byte before it moves it from 12613 to the
       even offset 12614. */
    Int16  iHatchFlags;
    UInt8  bi3DPlaceCommand;
    UInt8  reserved12617[3];
    Int32  iUserDataType;
    Int32  iTagWildcardLevel;
    Int32  iPostPlaceMode;          /* QXFEATURE_POSTPLACE_* */
    Int32  iOnResetMode;
    Int32  iWaitCommandOff;
    char   cPostPlaceA[254];
    char   cOnResetA[254];
    /* Starts at 13148, right after the two 254-byte texts, and its 868 bytes end at 14016, a
       multiple of 8 as the doubles in the next record require. Growing the check block would
       therefore shift everything behind it. */
    QXLIB_SYMBOLOGYCHECKS  checks;
    /* The same record type receives the symbology of a scanned element, so requirement and element
       hold their values in the same units and text form. The fields marked feature only have a
       meaning on this side. */
    QXLIB_ELEMENTSYMBOLOGY required;
};

/* One node of a feature tree, from the host's heap; the tree owns its nodes. */
struct QXLIB_SYMBOLOGYFEATURE
{
    /* A byte copy of a node takes over these four addresses as well, so the copy still points at
       the original's neighbours. Set all four before the copy joins a tree, and likewise after
       reading an image, where they hold nothing usable. */
    QXLIB_SYMBOLOGYFEATURE* pNext;
    QXLIB_SYMBOLOGYFEATURE* pPrevious;
    QXLIB_SYMBOLOGYFEATURE* pFirstChild;
    QXLIB_SYMBOLOGYFEATURE* pParent;
    /* Sits at 32 because the four links take 8 bytes each, which makes the pinned layout hold in
       64-bit builds only. */
    QXLIB_SYMBOLOGYDIALOG   dialog;
    UInt32 iFlags;                  /* QXFEATURE_FLAG_* */
    Int32  iId;                     /* 0 for a table root, else the walk position */
    Int32  iParentId;               /* while a table loads */
    /* Rounds the node up to a multiple of 8, 25940 + 4 = 25944. Naming these bytes lets them be
       kept at zero in the stored image instead of being padding of no fixed content. */
    UInt8  reserved25940[4];
};

/* Compares one field's real offset with the stored one while compiling; a mismatch stops the build
   with a text such as "QXLIB_SYMBOLOGYCHECKS.iWeight moved". The semicolon belongs to the macro
   because the field lists separate their entries by spaces only. */
#define QXFEATURE_PIN_(R, f, o) static_assert(offsetof(R, f) == (o), #R "." #f " moved");
/* The field lists pass just a field and an offset, so these three wrappers supply the record each
   list belongs to. */
#define QXFEATURE_CHECKS_PIN_(f, o) QXFEATURE_PIN_(QXLIB_SYMBOLOGYCHECKS, f, o)
#define QXFEATURE_DIALOG_PIN_(f, o) QXFEATURE_PIN_(QXLIB_SYMBOLOGYDIALOG, f, o)
#define QXFEATURE_NODE_PIN_(f, o)   QXFEATURE_PIN_(QXLIB_SYMBOLOGYFEATURE, f, o)

/* (field, offset) of the stored image, for the pins and for whatever walks every field */
#define QXFEATURE_CHECKS_FIELDS_(X) \
    X(iColour, 0) X(iWeight, 4) X(iStyle, 8) X(iLevel, 12) X(iTextFont, 16) X(iTextWidth, 20) \
    X(iTextHeight, 24) X(iTextStyle, 28) X(iTextStyleOverrides, 32) X(iDimStyle, 36) \
    X(iTextColour, 40) X(iCellName, 44) X(iFill, 48) X(iFillColour, 52) X(iElmTypes, 56) \
    X(iLineSpacing, 500) X(iLevelRange, 504) X(iColourRange, 508) X(iWeightRange, 512) \
    X(iStyleRange, 516) X(iTextWidthRange, 520) X(iTextHeightRange, 524) X(iTextStyleRange, 528) \
    X(iFontRange, 532) X(iDimStyleRange, 536) X(iXAngle, 540) X(iYAngle, 544) X(iAngle, 548) \
    X(iCellType, 552) X(iCellLibrary, 556) X(iCellLevelChecksum, 560) X(iDraftByRanges, 564) \
    X(reserved568, 568) X(iAnnotationScaleLock, 572) X(iAnnotationScale, 576) X(biScaleLock, 580) \
    X(reserved581, 581) X(iTextString, 584) X(iTextCase, 588) X(iTextMatch, 592) X(iTextJust, 596) \
    X(iTextSlant, 600) X(iFlipText, 604) X(iCellXScaleRange, 608) X(iCellYScaleRange, 612) \
    X(iCellZScaleRange, 616) X(iCellLibraryDate, 620) X(iCellLibraryChecksum, 624) \
    X(iIgnoreItemTypes, 628) X(iCellXScale, 632) X(iCellYScale, 636) X(iCellZScale, 640) \
    X(iCellTags, 644) X(iDataFieldCount, 648) X(iDataFields, 652) X(iAnnotationCell, 656) \
    X(iPlaceCellInteractive, 660) X(iDimStackOffset, 664) X(iDimExtensionLines, 668) \
    X(iDimExtColour, 672) X(iDimExtWeight, 676) X(iDimExtStyle, 680) X(iDimExtOffset, 684) \
    X(iDimExtExtension, 688) X(iDimTerminatorFit, 692) X(iDimArrowHead, 696) \
    X(iDimTermWidth, 700) X(iDimTermHeight, 704) X(iDimMinLeader, 708) X(iDimTermColour, 712) \
    X(iDimTermWeight, 716) X(iDimTermStyle, 720) X(iDimSymArrow, 724) X(iDimSymStroke, 728) \
    X(iDimSymOrigin, 732) X(iDimSymDot, 736) X(iDimSymNote, 740) X(iDimTextOrient, 744) \
    X(iDimJustification, 748) X(iDimTextFrame, 752) X(iDimNotesFrame, 756) \
    X(iDimLeftMargin, 760) X(iDimLowerMargin, 764) X(iDimTextFont, 768) X(iDimTextColour, 772) \
    X(iDimTextWeight, 776) X(iDimTextWidth, 780) X(iDimTextHeight, 784) X(iDimTextLocation, 788) \
    X(iDimAnnotationScale, 792) X(biDimScale, 796) X(reserved797, 797) X(biHatchSpacing, 804) \
    X(biHatchAngle, 805) X(biPatternCell, 806) X(biPatternScale, 807) X(biHatchColour, 808) \
    X(biHatchWeight, 809) X(biHatchStyle, 810) X(reserved811, 811) X(iClass, 812) \
    X(iLineStyleScale, 816) X(iUserData, 820) X(iUserDataContents, 824) X(iGraphicGroup, 828) \
    X(iModelName, 832) X(iMaxSize, 836) X(biMaxSizeByMemory, 840) X(reserved841, 841) \
    X(biTagCount, 844) X(biTagSets, 845) X(biTags, 846) X(biTagSymbology, 847) X(biTagMacro, 848) \
    X(biTagValues, 849) X(reserved850, 850) X(iPostPlace, 852) X(iPostPlaceOrReset, 856) \
    X(iOnReset, 860) X(iTextOffset, 864)

/* The list is kept by hand beside the struct. A field missing here is neither pinned nor seen by
   code that walks the fields through the list, so change both together, reserved stretches
   included. */
#define QXFEATURE_DIALOG_FIELDS_(X) \
    X(iType, 0) X(cNameA, 4) X(cDescrA, 259) X(cKeyinA, 515) X(cPlaceCommandA, 8707) \
    X(iCustomKeyinOrder, 9220) X(cLevelRangeA, 9224) X(cColourRangeA, 9480) \
    X(cWeightRangeA, 9736) X(cStyleRangeA, 9992) X(iRangeWildcardLevel, 10248) \
    X(cCellXScaleRangeA, 10252) X(cCellYScaleRangeA, 10508) X(cCellZScaleRangeA, 10764) \
    X(cFontRangeA, 11020) X(cTextWidthRangeA, 11276) X(cTextHeightRangeA, 11532) \
    X(cTextStyleRangeA, 11788) X(cDimStyleRangeA, 12044) X(iCellKind, 12300) \
    X(biChooseCellMode, 12304) X(biCellSelectorFile, 12305) X(cCellSelectorFileA, 12306) \
    X(biCellTagsRequired, 12562) X(reserved12563, 12563) X(iPlaceCellOrigin, 12564) \
    X(biPlaceCellInteractive, 12568) X(reserved12569, 12569) X(iDataFieldWildcardLevel, 12572) \
    X(biTextPlaceCommand, 12576) X(reserved12577, 12577) X(iTextWildcardLevel, 12580) \
    X(iTextCase, 12584) X(iTextOrigin, 12588) X(dTextOffsetX, 12592) X(dTextOffsetY, 12600) \
    X(biDimPlaceCommand, 12608) X(biLinearPlaceCommand, 12609) X(biShapePlaceCommand, 12610) \
    X(biNotePlaceCommand, 12611) X(biHatchPlaceCommand, 12612) X(reserved12613, 12613) \
    X(iHatchFlags, 12614) X(bi3DPlaceCommand, 12616) X(reserved12617, 12617) \
    X(iUserDataType, 12620) X(iTagWildcardLevel, 12624) X(iPostPlaceMode, 12628) \
    X(iOnResetMode, 12632) X(iWaitCommandOff, 12636) X(cPostPlaceA, 12640) \
    X(cOnResetA, 12894) X(checks, 13148) X(required, 14016)

#define QXFEATURE_NODE_FIELDS_(X) \
    X(pNext, 0) X(pPrevious, 8) X(pFirstChild, 16) X(pParent, 24) X(dialog, 32) \
    X(iFlags, 25928) X(iId, 25932) X(iParentId, 25936) X(reserved25940, 25940)

/* Expands to one static_assert for each listed field and leaves no code or data behind. */
QXFEATURE_CHECKS_FIELDS_(QXFEATURE_CHECKS_PIN_)
QXFEATURE_DIALOG_FIELDS_(QXFEATURE_DIALOG_PIN_)
QXFEATURE_NODE_FIELDS_(QXFEATURE_NODE_PIN_)
static_assert(sizeof(QXLIB_SYMBOLOGYCHECKS) == 868, "the check block is 868 bytes");
/* The pins fix only where fields start; the sizes also catch growth at the end. Here the last
   field gives 14016 + 11880 = 25896. */
static_assert(sizeof(QXLIB_SYMBOLOGYDIALOG) == 25896, "the settings record is 25896 bytes");
CEXPR_RECORD_CODEPAGE(QXLIB_SYMBOLOGYDIALOG, CEXPR_CODEPAGE_WINDOWS1252);
static_assert(sizeof(QXLIB_SYMBOLOGYFEATURE) == 25944, "the feature image is 25944 bytes");
/* Rules out members such as std::string or a user-written copy constructor, with which copying a
   node by memcpy or reading it from an image would be undefined. */
static_assert(std::is_trivially_copyable_v<QXLIB_SYMBOLOGYFEATURE>, "a feature is copied by its bytes");
