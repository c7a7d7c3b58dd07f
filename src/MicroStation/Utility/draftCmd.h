/* Drafting commands of the utility-company module: the street-light definitions they use. */
#pragma once
#include "DgnPlatform.h"
#include "mdlResource.h"
#include "mdlState.h"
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

/* ---- drafting key-ins ----
   Handlers take the rest of the typed key-in (may be null or empty). */

/* The Drafting dialog's settings, on the slot of the current Drafting dialog; nothing when
   there is none. */
void draftCmd_toggleMenuBar(const MSWChar* unparsed);
/* three commands share it: the Drafting dialogs are built again */
void draftCmd_rebuildMenu(const MSWChar* unparsed);
void draftCmd_toggleToolBox(const MSWChar* unparsed);
void draftCmd_toggleSymbology(const MSWChar* unparsed);
void draftCmd_ignoreKeyin(const MSWChar* unparsed);
void draftCmd_toggleMenusAcross(const MSWChar* unparsed);
/* deletes the features flagged for deletion (asking for groups), switches hiding unused
   features off and saves every loaded table's cache copy; a failure asks whether to go on */
void draftCmd_saveTableSettings(const MSWChar* unparsed);
/* the widest of the toolbox, the menu bar and the rows shown, plus 30 units */
void draftCmd_fitWidth(const MSWChar* unparsed);
/* the selected feature (a group with its members) hidden in the short menu, or shown */
void draftCmd_toggleHideFeature(const MSWChar* unparsed);
/* the selected group in a Drafting dialog of its own, or back in its parent's */
void draftCmd_toggleTearOff(const MSWChar* unparsed);
void draftCmd_toggleAllGroups(const MSWChar* unparsed);
void draftCmd_toggleMenuType(const MSWChar* unparsed);
void draftCmd_toggleDockingPrompt(const MSWChar* unparsed);
void draftCmd_fullToolBar(const MSWChar* unparsed);
void draftCmd_shortToolBar(const MSWChar* unparsed);
void draftCmd_toggleNETDockable(const MSWChar* unparsed);
void draftCmd_toggleTabs(const MSWChar* unparsed);
void draftCmd_toggleTree(const MSWChar* unparsed);
void draftCmd_toggleListBox(const MSWChar* unparsed);
void draftCmd_toggleDock3(const MSWChar* unparsed);
void draftCmd_toggleDock4(const MSWChar* unparsed);
void draftCmd_restoreDockHeight(const MSWChar* unparsed);
void draftCmd_toggleToolsMenu(const MSWChar* unparsed);
void draftCmd_toggleLocateFilterTools(const MSWChar* unparsed);
void draftCmd_toggleMenuSizeTools(const MSWChar* unparsed);
void draftCmd_toggleTearOffHideTools(const MSWChar* unparsed);
void draftCmd_toggleFeatureTypeFilterTools(const MSWChar* unparsed);
void draftCmd_toggleShowEmptyGroups(const MSWChar* unparsed);
void draftCmd_toggleInterfaceTools(const MSWChar* unparsed);
void draftCmd_toggleStringFilterTools(const MSWChar* unparsed);
void draftCmd_toggleTypeCell(const MSWChar* unparsed);
void draftCmd_toggleTypeLinear(const MSWChar* unparsed);
void draftCmd_toggleTypeShape(const MSWChar* unparsed);
void draftCmd_toggleTypeDimension(const MSWChar* unparsed);
void draftCmd_toggleTypeText(const MSWChar* unparsed);
void draftCmd_toggleTypeCommand(const MSWChar* unparsed);
void draftCmd_toggleAppendToFeature(const MSWChar* unparsed);
void draftCmd_toggleAppendToGroup(const MSWChar* unparsed);

/* Height steps of the Drafting dialog's parts, dialog units. */
#define DRAFTCMD_MENUBAR_UNITS   12
#define DRAFTCMD_MENUBAR_EXTRA   18    /* pixels */
#define DRAFTCMD_TOOLBOX_UNITS   37
#define DRAFTCMD_SYMBOLOGY_UNITS 33

/* ---- what a feature's key-in text calls while it is drafted ---- */
/* The symbology watch: registers or removes the shell's symbology-changed callback. */
void draftCmd_watchSymbologyOn(const MSWChar* unparsed);
void draftCmd_watchSymbologyOff(const MSWChar* unparsed);
/* "Quillmarsh Draft " and a feature's full name: that feature is drafted next. An empty
   argument fails (QX_ERROR); an argument without the prefix succeeds and changes nothing;
   an unknown feature clears both chain ids, says so on the error line and fails. */
int  draftCmd_setNextFeatureByName(const MSWChar* argument);
/* The chain start feature still exists: 0; none set, or one deleted (both ids cleared, the
   error line says so): QX_ERROR. */
int  draftCmd_checkChainStart();
void draftCmd_chainNextFeature(const MSWChar* unparsed);
void draftCmd_chainRestart(const MSWChar* unparsed);
void draftCmd_chainNextFeatureOnReset(const MSWChar* unparsed);
void draftCmd_chainRestartOnReset(const MSWChar* unparsed);
/* The active text feature's first placement point from the element added last: mode 1 its
   centroid, 2 the end and 4 the start of the last linear element, 3 nothing. */
void draftCmd_textOriginFromLastElement(const MSWChar* unparsed);
/* Cells at the ends of the last linear element: mode 2 at the end, 4 at the start, 3 both
   with one data point. */
void draftCmd_placeCellAtLastElement(const MSWChar* unparsed);
/* "ON", 0 to 2: interactive cell placement on (0-2 also into its field); else off. */
void draftCmd_setCellInteractive(const MSWChar* unparsed);

/* ---- active settings the host's own key-ins do not reach ---- */
void draftCmd_setTextSlant(const MSWChar* unparsed);
void draftCmd_setDimLineStyle(const MSWChar* unparsed);
void draftCmd_setDimStackOffset(const MSWChar* unparsed);
void draftCmd_setDimLevel(const MSWChar* unparsed);
void draftCmd_setDimAnnotationScale(const MSWChar* unparsed);
void draftCmd_setDimExtColour(const MSWChar* unparsed);
void draftCmd_setDimExtWeight(const MSWChar* unparsed);
void draftCmd_setDimExtStyle(const MSWChar* unparsed);
void draftCmd_setDimExtOffset(const MSWChar* unparsed);
void draftCmd_setDimExtExtent(const MSWChar* unparsed);
void draftCmd_setDimTermColour(const MSWChar* unparsed);
void draftCmd_setDimTermWeight(const MSWChar* unparsed);
void draftCmd_setDimTermStyle(const MSWChar* unparsed);
void draftCmd_setDimTermOrientTerm(const MSWChar* unparsed);
void draftCmd_setDimTermOrientHead(const MSWChar* unparsed);
void draftCmd_setDimTermWidth(const MSWChar* unparsed);
void draftCmd_setDimTermHeight(const MSWChar* unparsed);
void draftCmd_setDimTermMinLeader(const MSWChar* unparsed);
void draftCmd_setDimTextWidth(const MSWChar* unparsed);
void draftCmd_setDimTextHeight(const MSWChar* unparsed);
void draftCmd_setDimTextMarginH(const MSWChar* unparsed);
void draftCmd_setDimTextOrient(const MSWChar* unparsed);
void draftCmd_setDimTextMarginV(const MSWChar* unparsed);
void draftCmd_setDimTextLocation(const MSWChar* unparsed);
void draftCmd_setDimTextFont(const MSWChar* unparsed);
void draftCmd_setDimTextStyle(const MSWChar* unparsed);
void draftCmd_setDimTextJust(const MSWChar* unparsed);
void draftCmd_setDimTextJust2(const MSWChar* unparsed);
void draftCmd_setNoteTextRotation(const MSWChar* unparsed);
void draftCmd_setNoteTextFrame(const MSWChar* unparsed);
void draftCmd_setNoteLeaderType(const MSWChar* unparsed);
void draftCmd_setDimTermUniformScale(const MSWChar* unparsed);
/* One handler per terminator kind (arrow, stroke, origin, dot, note) and value (default,
   character, font, cell): draftCmd_setTermSymbol<kind><value>. */
#define DRAFTCMD_TERMSYMBOL_DECLARE_(kind)                                                  \
    void draftCmd_setTermSymbol##kind##Default(const MSWChar* unparsed);                     \
    void draftCmd_setTermSymbol##kind##Char(const MSWChar* unparsed);                        \
    void draftCmd_setTermSymbol##kind##Font(const MSWChar* unparsed);                        \
    void draftCmd_setTermSymbol##kind##Cell(const MSWChar* unparsed);
DRAFTCMD_TERMSYMBOL_DECLARE_(Arrow)
DRAFTCMD_TERMSYMBOL_DECLARE_(Stroke)
DRAFTCMD_TERMSYMBOL_DECLARE_(Origin)
DRAFTCMD_TERMSYMBOL_DECLARE_(Dot)
DRAFTCMD_TERMSYMBOL_DECLARE_(Note)
/* kind 2 arrow to 6 note, value 1 default, 2 character, 3 font, 4 cell */
void draftCmd_setTermSymbol(int kind, int value, const MSWChar* unparsed);
void draftCmd_setTextNodeNumber(const MSWChar* unparsed);
void draftCmd_flipTextAngle(const MSWChar* unparsed);
void draftCmd_setLineStyleScale(const MSWChar* unparsed);
void draftCmd_setTextStyleColour(const MSWChar* unparsed);
void draftCmd_setTextStyleNone(const MSWChar* unparsed);
/* Two data points draw a line; the tool then starts again. */
void draftCmd_placeTwoPointLine(const MSWChar* unparsed);
void draftCmd_setDimStyleNone(const MSWChar* unparsed);
void draftCmd_setLineSpacingType(const MSWChar* unparsed);


/* ---- the product's text placement ---- */

/* The plain text entry dialog and its text. */
#define DRAFTCMD_DIALOG_PlaceText 83
#define DRAFTCMD_ITEM_PlaceText   40424
/* the command and prompt messages of the placement unless others are given */
#define DRAFTCMD_MSG_PlaceTextCommand 22
#define DRAFTCMD_MSG_PlaceTextPrompt  107

/* What the placement's data function calls when it ends (instead of starting again). */
typedef void (*DraftCmdReturnFunc)(void);

/* What the text placement takes from the feature drafted. The text itself is the bilingual
   text record's String1. */
struct DRAFTCMD_PREDEFINED_TEXT
{
    bool match;           /* the user must keep the predefined string; else it is a suggestion */
    int  wildcardLevel;   /* 0-5 */
    bool caseOption;      /* the feature's case switch is on with a case value */
    bool textNode;        /* placed as a text node */
    bool normalText;      /* the feature checks normal text */
};
DRAFTCMD_PREDEFINED_TEXT* draftCmd_getPredefinedText();

DraftCmdReturnFunc draftCmd_getPrimitiveReturnFuncP();
void               draftCmd_setPrimitiveReturnFuncP(DraftCmdReturnFunc func);

/* Copies text into String1 (Windows-1252, 1023 characters), keeps the return function and
   starts the placement with the functions given, each null one the bilingual text module's
   default, and the messages given (0: the defaults). With openDialog, dialog 83 is found or
   opened and shows the text; in single-line mode a text longer than the chosen text holds
   (254 characters) switches it to multi-line, with a message. 0; QX_ERROR for a null text,
   a text longer than 1023 characters (with a message, nothing started) or a dialog that
   does not open. */
int draftCmd_placePredefinedText(const MSWChar* text, StateFunc_DataPoint dataFunc, StateFunc_Reset resetFunc,
                                 StateFunc_Dynamics dynamicsFunc, StateFunc_Other cleanupFunc,
                                 DraftCmdReturnFunc returnFunc, int commandMessage, int promptMessage,
                                 bool openDialog);
/* The feature's text (the decimal id in the argument, else the active feature): its
   predefined string, chosen or asked for, placed. */
void draftCmd_placeFeatureText(const MSWChar* unparsed);
/* The argument placed as it is, without dialog. */
void draftCmd_placeTextString(const MSWChar* unparsed);

/* dialog 83 */
extern const MdlResourceEntry draftCmd_resources[];
extern const int              draftCmd_resourceCount;
