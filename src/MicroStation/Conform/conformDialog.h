/* The Conform dialog (dialog 30): the window of an interactive conform run. The message
   text, the matches list of candidates or fix choices, and the refresh every conform command
   calls after it changed the run's state. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "qxFeature.h"
#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;

#define CONFORMDIALOG_ID                 30
#define CONFORMDIALOG_ID_Differences     85
#define CONFORMDIALOG_ITEM_Matches       36803   /* list box: candidates or fix choices */
#define CONFORMDIALOG_ITEM_Message       40400   /* multi-line text: description, prompts, results */
#define CONFORMDIALOG_ITEM_Difference    40403   /* multi-line text: difference summary */
#define CONFORMDIALOG_ITEM_ScaleCombo    38121
#define CONFORMDIALOG_ITEM_PageList      42325   /* tab pages of the previews */
#define CONFORMDIALOG_PAGE_First         50001   /* previews only; 50002 and 50003 add the texts */
#define CONFORMDIALOG_PAGE_Second        50002
#define CONFORMDIALOG_PAGE_Third         50003
#define CONFORMDIALOG_ITEM_PreviewElement 40669
#define CONFORMDIALOG_ITEM_PreviewChange  40670
#define CONFORMDIALOG_ITEM_FrameOuterL   40350
#define CONFORMDIALOG_ITEM_FrameOuterR   40351
#define CONFORMDIALOG_ITEM_FrameInnerL   40352
#define CONFORMDIALOG_ITEM_FrameInnerR   40353
#define CONFORMDIALOG_ITEM_ElementText   40415   /* settings of the unmatched element */
#define CONFORMDIALOG_ITEM_CandidateText 40416   /* settings of the selected candidate */
#define CONFORMDIALOG_ITEM_DiffText      40417
#define CONFORMDIALOG_ITEM_Sash          54100
#define CONFORMDIALOG_ITEM_Start         34014
#define CONFORMDIALOG_ITEM_Ignore        34015
#define CONFORMDIALOG_ITEM_Change        34016   /* a double click on a row presses it */
#define CONFORMDIALOG_ITEM_ChangeAll     34017
#define CONFORMDIALOG_ITEM_Suggest       34018
#define CONFORMDIALOG_ITEM_Match         34019
#define CONFORMDIALOG_ITEM_Next          34020
#define CONFORMDIALOG_ITEM_Delete        34044
#define CONFORMDIALOG_ITEM_Certify       34047
#define CONFORMDIALOG_ITEM_Hide          34050
#define CONFORMDIALOG_ITEM_Zoom          34077
#define CONFORMDIALOG_ITEM_ListOptions   55003
#define CONFORMDIALOG_ITEM_ListShow      55004   /* a change re-fills the list */
#define CONFORMDIALOG_ITEM_Filter        36605
#define CONFORMDIALOG_ITEM_FilterClear   39966
#define CONFORMDIALOG_ITEM_MenuBar       33402
#define CONFORMDIALOG_MENU_Commands      33535   /* entries 33690 to 33698 */
#define CONFORMDIALOG_MENU_Options       33515   /* marks 33740 to 33743, 33790 to 33793 */

#define CONFORMDIALOG_HOOK_Dialog        0xa045
#define CONFORMDIALOG_HOOK_ListBox       0xa034
#define CONFORMDIALOG_HOOK_Generic       0xa086
#define CONFORMDIALOG_HOOK_Sash          0xa08c
#define CONFORMDIALOG_HOOK_TabPageList   0xa127
#define CONFORMDIALOG_HOOK_ComboBox      0xa124

/* dialog 30's resource */
extern const MdlResourceEntry conformDialog_resources[];
extern const int              conformDialog_resourceCount;
/* The pulldowns of the menu bar 33402; the stand-in's menu bars take them at run time. */
extern const PulldownMenuRsc  conformDialog_menus[];
extern const int              conformDialog_menuCount;

/* The matches list's hook (0xa034): creates and attaches the list model, frees it when
   the list goes. */
void conformHooks_listBox(DialogItemMessage* message);

/* dialog 30, or null when it is not open */
MSDialog* conformDialog_get(void);
/* The dialog, its matches list item and list model (each out may be null). 0, or QX_ERROR
   when the dialog or the list item is missing. */
int conformDialog_getMatchesPtrs(MSDialog** dialog, DialogItem** listItem, ListModel** listModel);
/* Sets the message text and synchronises the dialog; nothing for null text or a closed
   dialog. */
void conformDialog_displayMLText(const WChar* text);
/* "Press <Start> to begin.\n\n<run description>". */
void conformDialog_initialiseMLText(void);
/* Gives the element-as-feature the candidate's check switches, so that both descriptions
   list the same attributes. */
void conformDialog_setTogglesByFeature(QXLIB_SYMBOLOGYDIALOG* elementFeature, const QXLIB_SYMBOLOGYDIALOG* candidate);
/* The refresh every conform command calls after changing the run's state; nothing while the
   dialog is closed. */
void conformDialog_updateDialog(void);

/* Layout. Sizes are pixels; the layout itself works in dialog units. */
/* Applies the stored size (with its minimums) to the dialog and lays it out. */
void conformDialog_initSize(MSDialog* db);
/* Places every item of the Conform dialog for a window of that size. */
void conformDialog_resize(MSDialog* db, int width, int height);
/* Places the items of the Differences window for a window of that size. */
void conformDiffsHooks_resize(MSDialog* db, int width, int height);

/* Hooks of the Conform dialog and of the Differences window. */
#define CONFORMDIALOG_HOOK_Diffs         0xa085
#define CONFORMDIALOG_HOOK_Published     0xa06b   /* handles nothing */
#define CONFORMDIALOG_ATTRIBUTES         0x10048  /* added to the dialogs' own */
#define CONFORMDIALOG_ITEM_DrawingScale  55205
void conformHooks_dialog(DialogMessage* message);
void conformDiffsHooks_dialog(DialogMessage* message);
void conformHooks_sash(DialogItemMessage* message);
void conformHooks_tabPageList(DialogItemMessage* message);
void conformHooks_comboBox(DialogItemMessage* message);
void conformHooks_published(void* message);
/* dialog 85's resource */
extern const MdlResourceEntry conformDiffs_resources[];
extern const int              conformDiffs_resourceCount;

/* With clear, empties the string filter; then re-fills the list and refreshes the dialog. */
void conformDialog_clearStringFilter(bool clear);

/* What the add dialog hands over for a suggested feature. */
struct CONFORM_SUGGESTION
{
    WChar name[256];
    WChar description[256];
    WChar tableName[256];
    WChar featureText[512];
    WChar modelName[256];
    WChar loginName[256];
    WChar fullName[256];
};
/* Files the feature under "Suggested_Features" > user > model > table, creating the table and
   the groups that are missing (groups made before a failure stay). 0, or QX_ERROR for a
   missing argument, a user display name, model, table or feature name longer than a
   feature's name holds (254 characters; nothing made), or a failed creation. */
int conformDialog_addSuggestedFeature(const CONFORM_SUGGESTION* record, QXLIB_LINKEDLISTNODE** tables,
                                      const WChar* dataSource, QXLIB_SYMBOLOGYFEATURE** forest,
                                      const QXLIB_SYMBOLOGYDIALOG* settings);

/* The balloon of the matches list's row under the mouse (item message 76), shown there; the
   message time is kept in balloon.lastShowTime (conformPreview.cpp). */
void conformDialog_listBalloon(DialogItemMessage* message);
