/* Feature lists: a forest shown in a host list box (or tree), one row a feature, and the
   selection carried between rows and the features' selected flag.

   A list-box row's first cell holds the feature's address in info field 0, its name as
   display text (a separator reads "-"), its icon, its text colour and an indent of 32
   pixels per depth. A tree node holds the address as its value. */
#pragma once
#include "mdlDialog.h"
#include "qxFeature.h"

struct UserProfile;

/* list modes: which hide flags apply */
#define FEATURELIST_MODE_Draft   1   /* a Drafting menu */
#define FEATURELIST_MODE_Editor  2   /* the feature table editor */
#define FEATURELIST_MODE_Conform 3   /* the conform match list */

/* fields a filter text is looked for in */
#define FEATURELIST_FILTER_Name        0x1
#define FEATURELIST_FILTER_Description 0x2
#define FEATURELIST_FILTER_Level       0x4
#define FEATURELIST_FILTER_ParentLevel 0x10

/* a flag or feature-type mask that lets everything through */
#define FEATURELIST_MASK_ALL 0xFFFFFFFFu

#define FEATURELIST_INDENT_PIXELS 32
/* characters of a name returned by the id queries, with the terminator */
#define FEATURELIST_NAME_CHARS 256

/* colours of the dialog palette */
#define FEATURELIST_COLOUR_TableRoot    1
#define FEATURELIST_COLOUR_Flagged      4
#define FEATURELIST_COLOUR_Hidden       5
#define FEATURELIST_COLOUR_SeparateMenu 14

/* What the id queries tell of a row. */
struct FEATURE_LISTROWINFO
{
    UInt64 reserved;   /* always 0 */
    Int32  iIconId;
    Int32  iIndent;    /* depth: the pixel indent / 32 */
    UInt32 iFlags;     /* the feature's */
    Int32  iId;        /* the feature's */
};

/* Rebuilds the list box's rows from the forest (renumbered first when asked) into a new
   one-column list model that replaces, and destroys, the box's previous one. flagMask and
   typeMask FEATURELIST_MASK_ALL filter nothing. 0; 32768 for a null forest or list box. */
int  featureListBox_update(QXLIB_SYMBOLOGYFEATURE* forest, RawItemHdr* listBox, int mode, UInt32 flagMask,
                           UInt32 typeMask, const char* filterText, int filterFields, bool showSeparateMenus,
                           bool keepGroupsWhenFiltering, bool renumber, bool showDropdownContents);
/* Whether the feature gets a row; the two ignored values are not read. */
bool featureListBox_isFeatureShown(const QXLIB_SYMBOLOGYFEATURE* feature, const UserProfile* user,
                                   bool showHidden, int ignored1, UInt32 flagMask, UInt32 typeMask,
                                   const char* filterText, int filterFields, bool showSeparateMenus, int ignored2,
                                   int mode);
/* The filter text found, ignoring case, in one of the fields; false for a null feature or
   an empty filter. */
bool feature_matchFilterString(const QXLIB_SYMBOLOGYFEATURE* feature, const char* filterText, int fields);

/* Opens the closed groups above the feature, rebuilds the editor's (else the first
   Drafting menu's) list box when one was opened, selects the feature's row and scrolls it
   into view (to the top with putAtTop). selectOption is not read. 0; 32768 when there is
   no such list box or row. */
int  featureListBox_selectRowByFeature(QXLIB_SYMBOLOGYFEATURE* forest, QXLIB_SYMBOLOGYFEATURE* feature,
                                       bool putAtTop, bool clearOtherSelections, int selectOption, bool redraw);
/* Sets the selected flag on the features of the selected rows (and, withDescendants, on
   everything below a selected group), after clearing it everywhere with clearFirst.
   0; 32768 for a null forest or list box. */
int  featureListBox_getSelections(QXLIB_SYMBOLOGYFEATURE* forest, RawItemHdr* listBox, bool clearFirst,
                                  bool withDescendants);
/* Selects the rows whose features carry the selected flag (after deselecting all with
   clearFirst). 0 when a row was selected, otherwise 32768. */
int  featureListBox_setSelections(QXLIB_SYMBOLOGYFEATURE* forest, RawItemHdr* listBox, bool clearFirst);
int  featureListBox_clearSelections(QXLIB_SYMBOLOGYFEATURE* forest);
QXLIB_SYMBOLOGYFEATURE* featureListBox_getFeatureByRow(RawItemHdr* listBox, int row);
/* 0; 32768 for a row the list does not have */
int  featureListBox_setRowFeature(RawItemHdr* listBox, int row, QXLIB_SYMBOLOGYFEATURE* feature);
/* The feature of the first selected row (list box) or node (tree); null otherwise. */
QXLIB_SYMBOLOGYFEATURE* featureListBox_getSelectedFeature(RawItemHdr* listItem, QXLIB_SYMBOLOGYFEATURE* ignored);
/* The id of the first selected feature, -1 when nothing is selected. name (at least
   FEATURELIST_NAME_CHARS), info and row may be null. A tree node without a feature gives
   the id kept in its first cell's info field 0. */
int  featureListBox_getSelectedId(RawItemHdr* listItem, MSWChar* name, FEATURE_LISTROWINFO* info, int* row);
/* The same for the next selected row after *row, which is updated; start with -1. */
int  featureListBox_getNextSelectedId(RawItemHdr* listItem, MSWChar* name, FEATURE_LISTROWINFO* info, int* row);
