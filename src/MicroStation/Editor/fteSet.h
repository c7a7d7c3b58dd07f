/* Multi-set symbology: the level, colour, weight, line style and hiding of several
   selected features set at once through dialog 55. */
#pragma once
#include "qxTypes.h"

struct QXLIB_SYMBOLOGYDIALOG;
struct MSDialog;

#define FTESET_DIALOGID 55

/* The byte flags the dialog's items bind to by index: rows shown, values that differ
   among the selected features, and the administrator's change marks. */
#define FTE_MULTISET_FLAG_COUNT 36
typedef UInt8 FTE_MULTISET_FLAGS[FTE_MULTISET_FLAG_COUNT];
/* the indexes of the flags */
#define FTESET_ROW_Level          0   /* 0 to 5: rows shown */
#define FTESET_ROW_Colour         1
#define FTESET_ROW_Weight         2
#define FTESET_ROW_Style          3
#define FTESET_ROW_Hide           4
#define FTESET_ROW_HideMode       5
#define FTESET_DIFFERS_LevelCheck 12  /* 12 to 16: a check switch or the hiding differs */
#define FTESET_DIFFERS_Hide       16
#define FTESET_DIFFERS_Dropdown   18
#define FTESET_DIFFERS_Level      19  /* 19 to 23: a value differs */
#define FTESET_DIFFERS_HideMode   23
#define FTESET_CHANGED_LevelCheck 24  /* 24 to 28: the administrator changed a check or the hiding */
#define FTESET_CHANGED_Hide       28
#define FTESET_CHANGED_Dropdown   30
#define FTESET_CHANGED_Level      31  /* 31 to 35: the administrator changed a value */
#define FTESET_CHANGED_HideMode   35

/* Dialog 55 while it is open, else null. */
MSDialog* fteSet_getDialog();
/* Whether the dialog is dialog 55. */
bool fteSet_isDialog(MSDialog* dialog);
/* Draws the item in the palette's highlight colour (entry 4) when on, else in the normal
   colour (entry 0); nothing without the palette or the item. */
void fteSet_setItemHighlight(MSDialog* dialog, UInt32 itemType, Int32 itemId, bool on);
/* Refreshes dialog 55's items for the working copy and the flags: highlights, visibility,
   values. 0; QX_ERROR for a missing argument. */
int fteSet_updateItems(MSDialog* dialog, QXLIB_SYMBOLOGYDIALOG* settings, FTE_MULTISET_FLAGS flags);

/* Runs dialog 55 modally over the working copy; after OK the working copy goes into
   settings and the dialog's flags back into flags. 0 after OK, else QX_ERROR. */
int fteSet_getSymbology(QXLIB_SYMBOLOGYDIALOG* settings, FTE_MULTISET_FLAGS flags);

struct QXLIB_SYMBOLOGYFEATURE;
/* For the features of the editor's selected rows (and everything below a selected group):
   runs dialog 55 with the rows switches 0 to 5 show, what differs highlighted, and writes
   the attributes the administrator changed onto every one of them. 0 when applied;
   QX_ERROR without the editor's list, with no row selected or when cancelled. */
int fteSet_multiSetSymbology(QXLIB_SYMBOLOGYFEATURE* forest, FTE_MULTISET_FLAGS switches);

/* Walks over the selected features (flag QXFEATURE_FLAG_Selected). The first answers 1 for
   a feature that is neither a group nor a Separator; the others take a walk record and
   always go on: compare sets the differs flags, apply writes the marked attributes. */
int fteSetFunc_findFirstSettable(QXLIB_SYMBOLOGYFEATURE* feature, void* userData);
int fteSetFunc_compareFeature(QXLIB_SYMBOLOGYFEATURE* feature, void* userData);
int fteSetFunc_applyToFeature(QXLIB_SYMBOLOGYFEATURE* feature, void* userData);

struct MdlResourceEntry;
extern const MdlResourceEntry fteSet_resources[];
extern const int              fteSet_resourceCount;
