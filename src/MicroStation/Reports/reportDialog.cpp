/* The Report dialog's resource and support functions: the open dialog's items, the user
   column types, the loaded-tables text, the layout and the refresh of its pages and menus. */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include "errorMsg.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fteSet.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlStringList.h"
#include "qxDialog.h"
#include "qxStringDynamic.h"
#include "qxStringTruncate.h"
#include "reportDialog.h"
#include "mdlTcb.h"

// Adjacent literals join, so RD_REPORT "cWindowTitleA" becomes
// "gSettings.dialog.report.cWindowTitleA". These paths are plain text that the compiler does not
// check against the settings structures, so a renamed settings field must be renamed in kItems by
// hand as well.
#define RD_REPORT "gSettings.dialog.report."
#define RD_BATCH  "gSettings.dialog.batchProcess.commands."

/* the search-and-replace page's items */
#define RD_ITEM_SearchValue   36389
#define RD_ITEM_ReplaceValue  36393   /* the command file of search action 3 */
#define RD_ITEM_SearchMatch   37092   /* where the search symbology comes from */
#define RD_ITEM_ReplaceMatch  37093   /* where the replacement symbology comes from */
#define RD_ITEM_ReplaceAction 37091
#define RD_ITEM_SearchAction  38075
#define RD_ITEM_CommandType   37094
#define RD_ITEM_ProcessRefs   35386
#define RD_HOOK_BatchItems    0xa060
#define RD_HOOK_BatchTabs     0xa05f
#define RD_ITEM_ReplaceText   35381
#define RD_ITEM_ReplaceWith   35382
#define RD_ITEM_Substitutions 36394
#define RD_ITEM_SubstEdit     34113
#define RD_ITEM_SearchFeature 36388
#define RD_ITEM_Browse        34116
#define RD_ITEM_InputFile     39056
#define RD_ITEM_InputBrowse   39057
#define RD_ITEM_OutputFile    39060
#define RD_ITEM_OutputBrowse  39061
/* a row of the list box is 13.8 dialog units high; the items below it start here */
#define RD_LIST_FIXED_HEIGHT  342
// Measured up from the dialog's bottom edge: reportDialog_resize puts the group box at h - 222,
// which for the resource height of 360 is 138, the same y that kItems gives it.
#define RD_LOWER_ITEMS_TOP    222
// The floor for both columns in layoutColumns. It also keeps the sum of the two widths above zero,
// so the division there holds for an empty list.
#define RD_MIN_COLUMN_WIDTH   48
// Limits the shown text only. The report job gets the uncut list through
// reportDialog_setJobTables.
#define RD_TABLES_TEXT_MAX    90
#define RD_HOST_ICON_WIDTH    16

namespace reportdialog {

// Null-terminated, like the other option lists here. updateReplacePage switches entries 0 and 1 on
// and off by position, so inserting a label before them changes which choice is disabled.
const MSWChar* const kSearchMatch[] = {L"All Elements", L"Pick Element", L"Pick Feature", L"Edit Symbology", nullptr};
const MSWChar* const kReplaceMatch[] = {L"Same Symbology", L"Pick Element", L"Pick Feature", L"Edit Symbology",
                                        nullptr};
/* an option's position is its value: the unused values hold empty, disabled entries */
const MSWChar* const kSearchAction[] = {L"Text", L"Cells", L"Bilingual Text", L"Key-in File", L"", L"",
                                        L"Import Bilingual Text", nullptr};
// The four empty strings at positions 3 to 6 keep "Output to File" at value 7. updateReplacePage
// disables entries with an empty label, so they cannot be picked.
const MSWChar* const kReplaceAction[] = {L"Text", L"Cells", L"Bilingual Text", L"", L"", L"", L"",
                                         L"Output to File", nullptr};
// The position is the value kept in iCommandType, which updateBatchPage and reportDialog_update
// compare with literal numbers. New commands therefore belong at the end; the extra entry of the
// V8I build is 9 and moves none of the others.
const MSWChar* const kCommandType[] = {L"Set Drawing Scale", L"Delete Drawing Scale", L"Set Multi-scale",
                                       L"Delete Multi-scale", L"Brand", L"Unbrand", L"Key-in", L"Key-in File",
                                       L"VBA Macro",
#if defined(QM_HOST_V8I)
                                       L"BASIC Macro",
#endif
                                       nullptr};

// For the page fields that share one shape: x 12, width 200, height 12, and no hook. The
// initialisers are positional, so a change to the member order of DialogItemRsc must be followed
// here and in kItems.
#define RD_PAGE_ITEM(type, id, y, label, access, page) \
    {type, id, {12, y, 200, 12}, label, access, 0, 0, 0, nullptr, page}

// The last member names the parent: 0 for the dialog itself, the tab list for a page, a page for
// its fields. Some items share a place on purpose, such as the feature, value and command-file
// fields at y 271, of which updateReplacePage shows the one that fits. itemById searches by id
// alone, so an id must not be used twice, even for another item type. The replace page's command
// file and the batch page's command field edit the same setting, cCommandFileA.
const DialogItemRsc kItems[] = {
    {RTYPE_MenuBar, REPORTDIALOG_ITEM_MenuBar, {0, 0, 336, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, REPORTDIALOG_ITEM_Title, {6, 16, 170, 12}, L"Title:", RD_REPORT "cWindowTitleA", 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, REPORTDIALOG_ITEM_Override, {240, 16, 90, 12}, L"Override Branding",
     RD_REPORT "biBrandingOverride", 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, REPORTDIALOG_ITEM_ListBox, {6, 32, 324, 100}, nullptr, nullptr, REPORTDIALOG_HOOK_ListBox, 0, 0,
     nullptr, 0},
    {RTYPE_GroupBox, REPORTDIALOG_ITEM_Group, {6, 138, 324, 80}, L"Report", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, REPORTDIALOG_ITEM_DataSources, {80, 153, 120, 12}, L"Data Source:", RD_REPORT "cDatabaseNameA",
     REPORTDIALOG_HOOK_ListBox, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, REPORTDIALOG_ITEM_Disciplines, {80, 153, 120, 12}, L"Report Discipline:",
     RD_REPORT "cDatabaseNameA", REPORTDIALOG_HOOK_ListBox, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, REPORTDIALOG_ITEM_ReportNames, {80, 177, 120, 12}, L"Report Name:", RD_REPORT "cUserReportNameA",
     REPORTDIALOG_HOOK_ListBox, 0, 0, nullptr, 0},
    {RTYPE_Label, REPORTDIALOG_ITEM_Tables, {12, 201, 312, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_TabPageList, REPORTDIALOG_ITEM_Tabs, {6, 228, 324, 100}, nullptr, nullptr, RD_HOOK_BatchTabs, 0,
     REPORTDIALOG_PAGE_Report, nullptr, 0},
    {RTYPE_TabPage, REPORTDIALOG_PAGE_Report, {0, 20, 324, 80}, L"Report", nullptr, 0, 0, 0, nullptr,
     REPORTDIALOG_ITEM_Tabs},
    {RTYPE_TabPage, REPORTDIALOG_PAGE_Batch, {0, 20, 324, 80}, L"Batch", nullptr, 0, 0, 0, nullptr,
     REPORTDIALOG_ITEM_Tabs},
    {RTYPE_TabPage, REPORTDIALOG_PAGE_Certify, {0, 20, 324, 80}, L"Certify", nullptr, 0, 0, 0, nullptr,
     REPORTDIALOG_ITEM_Tabs},
    {RTYPE_TabPage, REPORTDIALOG_PAGE_Replace, {0, 20, 324, 80}, L"Search and Replace", nullptr, 0, 0, 0, nullptr,
     REPORTDIALOG_ITEM_Tabs},
    {RTYPE_OptionButton, RD_ITEM_CommandType, {12, 250, 120, 12}, L"Command:", RD_BATCH "iCommandType",
     RD_HOOK_BatchItems, 0, 0, kCommandType, REPORTDIALOG_PAGE_Batch},
    {RTYPE_Text, REPORTDIALOG_ITEM_Command, {12, 271, 200, 12}, L"Keyin:", RD_BATCH "cCommandFileA",
     RD_HOOK_BatchItems, 0, 0, nullptr, REPORTDIALOG_PAGE_Batch},
    {RTYPE_PushButton, REPORTDIALOG_ITEM_CommandBrowse, {216, 271, 40, 12}, L"...", nullptr, 0, 0, 0, nullptr,
     REPORTDIALOG_PAGE_Batch},
    {RTYPE_ToggleButton, RD_ITEM_ProcessRefs, {12, 292, 150, 12}, L"Process Reference Files",
     RD_BATCH "iProcessReferenceFiles", 0, 0, 1, nullptr, REPORTDIALOG_PAGE_Batch},
    {RTYPE_OptionButton, RD_ITEM_SearchAction, {190, 250, 80, 12}, L"Search For:", RD_BATCH "iSearchForAction",
     RD_HOOK_BatchItems, 0, 0, kSearchAction, REPORTDIALOG_PAGE_Replace},
    {RTYPE_OptionButton, RD_ITEM_SearchMatch, {12, 250, 80, 12}, L"Match:", RD_BATCH "iSearchForMatch",
     RD_HOOK_BatchItems, 0, 0, kSearchMatch, REPORTDIALOG_PAGE_Replace},
    {RTYPE_OptionButton, RD_ITEM_ReplaceMatch, {100, 250, 80, 12}, L"Replace:", RD_BATCH "iReplaceWithMatch",
     RD_HOOK_BatchItems, 0, 0, kReplaceMatch, REPORTDIALOG_PAGE_Replace},
    RD_PAGE_ITEM(RTYPE_Text, RD_ITEM_SearchFeature, 271, L"Feature:", RD_BATCH "cSearchFeatureNameA",
                 REPORTDIALOG_PAGE_Replace),
    RD_PAGE_ITEM(RTYPE_Text, RD_ITEM_SearchValue, 271, L"Search For:", RD_BATCH "cKeyinA", REPORTDIALOG_PAGE_Replace),
    RD_PAGE_ITEM(RTYPE_Text, RD_ITEM_ReplaceValue, 271, L"Command File:", RD_BATCH "cCommandFileA",
                 REPORTDIALOG_PAGE_Replace),
    {RTYPE_PushButton, RD_ITEM_Browse, {216, 271, 40, 12}, L"...", nullptr, 0, 0, 0, nullptr, REPORTDIALOG_PAGE_Replace},
    {RTYPE_OptionButton, RD_ITEM_ReplaceAction, {12, 292, 80, 12}, L"Replace With:", RD_BATCH "iReplaceWithAction",
     RD_HOOK_BatchItems, 0, 0, kReplaceAction, REPORTDIALOG_PAGE_Replace},
    RD_PAGE_ITEM(RTYPE_Text, RD_ITEM_ReplaceText, 292, L"Text:", RD_BATCH "substitutions.cReplaceTextA",
                 REPORTDIALOG_PAGE_Replace),
    RD_PAGE_ITEM(RTYPE_Text, RD_ITEM_ReplaceWith, 292, L"Feature:", RD_BATCH "cReplaceFeatureNameA",
                 REPORTDIALOG_PAGE_Replace),
    {RTYPE_Label, RD_ITEM_Substitutions, {12, 313, 150, 12}, nullptr, RD_BATCH "substitutions.cSummaryA", 0, 0, 0,
     nullptr, REPORTDIALOG_PAGE_Replace},
    {RTYPE_PushButton, RD_ITEM_SubstEdit, {216, 313, 40, 12}, L"Edit...", nullptr, 0, 0, 0, nullptr,
     REPORTDIALOG_PAGE_Replace},
    RD_PAGE_ITEM(RTYPE_Text, RD_ITEM_InputFile, 250, L"Input:", RD_BATCH "cInputFileA", REPORTDIALOG_PAGE_Replace),
    {RTYPE_PushButton, RD_ITEM_InputBrowse, {216, 250, 40, 12}, L"...", nullptr, 0, 0, 0, nullptr,
     REPORTDIALOG_PAGE_Replace},
    RD_PAGE_ITEM(RTYPE_Text, RD_ITEM_OutputFile, 271, L"Output:", RD_BATCH "cOutputFileA", REPORTDIALOG_PAGE_Replace),
    {RTYPE_PushButton, RD_ITEM_OutputBrowse, {216, 271, 40, 12}, L"...", nullptr, 0, 0, 0, nullptr,
     REPORTDIALOG_PAGE_Replace},
    {RTYPE_PushButton, REPORTDIALOG_ITEM_Generate, {206, 340, 60, 14}, L"Generate", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, REPORTDIALOG_ITEM_Run, {270, 340, 60, 14}, L"Run", nullptr, 0, 0, 0, nullptr, 0},
};

// The item count is taken from the array, so a new row in kItems needs no change here. The size
// 336 by 360 is the one the literal positions in kItems were laid out for.
const DialogBoxRsc kDialog = {REPORTDIALOG_ID, L"Design Files: Report", REPORTDIALOG_HOOK_Dialog, 0,
                              {0, 0, 336, 360}, kItems, int(sizeof kItems / sizeof kItems[0])};

const MenuItemRsc kPopupItems[] = {
    {33631, L"Select All", 0x0316060100000000ULL},
    {33632, L"Select None", 0x0316060200000000ULL},
    {33633, L"Invert Selection", 0x0316060300000000ULL},
    {33634, L"Set Levels...", 0x0316060400000000ULL},
    {33635, L"Find References", 0x0316050500000000ULL},
    {33636, L"Remove", 0x0316060600000000ULL},
    {33637, L"Remove References", 0x0316060700000000ULL},
    {33638, L"Open", 0x0316050200000000ULL},
    {33639, L"Explore", 0x0316050700000000ULL},
};
const PulldownMenuRsc kPopup = {REPORTDIALOG_POPUP_ListBox, nullptr, kPopupItems,
                                int(sizeof kPopupItems / sizeof kPopupItems[0])};

// What reportDialog_resources hands out. The sizes are those of the top structures, not of the
// arrays they point to. The prompt and option menus are absent because updateMenus inserts them
// into the menu bar at run time.
const MdlResourceEntry kEntries[] = {
    {RTYPE_DialogBox, REPORTDIALOG_ID, &kDialog, sizeof(DialogBoxRsc)},
    {RTYPE_PopupMenu, REPORTDIALOG_POPUP_ListBox, &kPopup, sizeof(PulldownMenuRsc)},
};

/* The prompt switches of pull-down 33593, in the order of its items 33720 to 33731. */
const MenuItemRsc kPromptItems[] = {
    {33720, L"Prompt To Continue Batch Commands", 0x0316070100000000ULL},
    {33721, L"Prompt To Overwrite Watermarks", 0x0316070200000000ULL},
    {33722, L"Prompt To Overwrite Existing Report", 0x0316070300000000ULL},
    {33723, L"Prompt For Multiple Markers", 0x0316070400000000ULL},
    {33724, L"Prompt For Multiple Watermarks", 0x0316070500000000ULL},
    {33725, L"Prompt For Differing Watermark Settings", 0x0316070600000000ULL},
    {33726, L"Prompt For Differing Feature Tables", 0x0316070700000000ULL},
    {33727, L"Prompt For Georeferenced Models", 0x0316070800000000ULL},
    {33728, L"Prompt For Differing Reference Nest Level", 0x0316070900000000ULL},
    {33729, L"Prompt When Loggable Errors Exceeded", 0x0316070a00000000ULL},
    {33730, L"Prompt When Reference Limit Exceeded", 0x0316070b00000000ULL},
    {33731, L"Prompt When Scan Period Defined", 0x0316070c00000000ULL},
};
// The mark of this item does not come from gSettings, unlike those of the prompt items;
// updateMenus reads it from the host's tcb flags.
const MenuItemRsc kOptionItems[] = {
    {REPORTDIALOG_MENUITEM_Crossing, L"Crossing Elements Are Inside", 0x0316080100000000ULL},
};
// updateMenus walks this table to insert what the menu bar lacks, then finds the two menus again
// by id to set their marks.
const PulldownMenuRsc kMenus[] = {
    {REPORTDIALOG_MENU_Prompts, L"Prompts", kPromptItems, int(sizeof kPromptItems / sizeof kPromptItems[0])},
    {REPORTDIALOG_MENU_Options, L"Options", kOptionItems, int(sizeof kOptionItems / sizeof kOptionItems[0])},
};

// Written by reportDialog_initialise and empty until its first call. reportDialog_getTablesText
// returns this buffer itself, so a text obtained earlier changes with the next initialise.
char sTablesText[256];

/* the switch each prompt item shows, in the order of kPromptItems */
Int32* promptSwitch(int index)
{
    DICTIONARY_SETTINGS_PROMPTS_DISABLED& d = gSettings.dialog.prompts.disabled;
    // Must stay in step with kPromptItems: index 5, for example, is item 33725 and yields
    // iDifferingWMSettings. The array is local, but the pointers in it lead into gSettings, so the
    // returned one stays usable after the return.
    Int32* switches[] = {&d.iBatchCommandPrompt,  &d.iOverwriteWatermarks,    &d.iOverwriteExistReport,
                         &d.iMultipleMarkers,     &d.iMultipleWatermarks,     &d.iDifferingWMSettings,
                         &d.iDifferingFeatureTables, &d.iGeoreferencedModels, &d.iDifferingNestingLevel,
                         &d.iMaxLoggableErrors,   &d.iExceeded255Refs,        &d.iScanPeriodDefined};
    // The index is not checked. updateMenus keeps it in range by looping over the length of
    // kPromptItems, so an item added there without a switch here would read past the array.
    return switches[index];
}

// For lookups where the type matters because the caller goes on to use the raw item as that type,
// such as a list box or an option button. The result is null when the dialog has no such item, and
// callers test for it.
DialogItem* itemOf(MSDialog* db, UInt32 type, Int32 id)
{
    return mdlDialog_itemGetByTypeAndId(db, type, id, 0);
}

/* the first item of that id, whatever its type */
DialogItem* itemById(MSDialog* db, Int32 id)
{
    // Walks the items by index, since the lookup by type and id would need the type, which
    // showItem, enableItem and moveItem do not know. Null entries are stepped over.
    const int count = mdlDialog_itemGetCount(db);
    for (int i = 0; i < count; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            return item;
    return nullptr;
}

void showItem(MSDialog* db, Int32 id, bool shown)
{
    // An id the dialog lacks is ignored, so the page code can list items without testing for them
    // first. The dialog calls take the item's index rather than its id, hence the lookup.
    if (DialogItem* item = itemById(db, id))
    {
        if (shown)
            mdlDialog_itemShow(db, item->itemIndex, false);
        else
            mdlDialog_itemHide(db, item->itemIndex, false);
    }
}

void enableItem(MSDialog* db, Int32 id, bool enabled)
{
    if (DialogItem* item = itemById(db, id))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

// A negative x and a width of zero or less mean "leave as it is", which is why callers pass -1.
// The y is set in every call, and the height is never changed.
void moveItem(MSDialog* db, Int32 id, int x, int y, int width)
{
    DialogItem* item = itemById(db, id);
    if (!item)
        return;
    // Works on a copy, so the item gets its new extent in one call and the members left alone keep
    // their current values.
    Sextent extent = item->extent;
    if (x >= 0)
        extent.x = Int16(x);
    extent.y = Int16(y);
    if (width > 0)
        extent.width = Int16(width);
    mdlDialog_itemSetExtent(db, item->itemIndex, &extent, false);
}

int textWidth(MSDialog* db, const MSWChar* text)
{
    // The font measure is in pixels while the layout works in dialog units, hence the conversion.
    // A null text is measured as an empty one.
    return mdlDialog_toDCoord(db, mdlDialog_fontStringWidth(db, text ? text : L""));
}

/* The list box's two columns share its width by the widest texts on display. */
void layoutColumns(MSDialog* db, RawItemHdr* listBox, int width)
{
    StringList* list = mdlDialog_listBoxGetStrListP(listBox);
    int widest[2] = {RD_MIN_COLUMN_WIDTH, RD_MIN_COLUMN_WIDTH};
    // The range starts out empty (bottom below top), and the loop runs only when the display range
    // could be read. Otherwise both columns keep the floor and share the width evenly.
    int top = 0, bottom = -1, left = 0, right = 0;
    if (list && mdlDialog_listBoxGetDisplayRange(&top, &bottom, &left, &right, listBox) == SUCCESS)
        for (int row = top; row <= bottom; ++row)
            for (int col = 0; col < 2; ++col)
            {
                MSWChar* text = nullptr;
                // The string list is flat with two members a row, so row 3, column 1 is member 7.
                // A member that cannot be read leaves the width found so far.
                if (mdlStringList_getMember(&text, nullptr, list, long(row) * 2 + col) == SUCCESS)
                    widest[col] = std::max(widest[col], textWidth(db, text));
            }
    // Splits in proportion and takes one unit off each column. For a width of 324 and widest texts
    // of 100 and 200, first is 324 * 100 / 300 = 108, giving columns of 107 and 215.
    const int first = width * widest[0] / (widest[0] + widest[1]);
    mdlDialog_listBoxSetColumnWidth(listBox, 0, first - 1);
    mdlDialog_listBoxSetColumnWidth(listBox, 1, width - first - 1);
}

/* The search-and-replace page by the search action and match mode. */
void updateReplacePage(MSDialog* db)
{
    // Works in two passes: the first sets the page by the search action, the second adjusts it by
    // the match mode. Later calls overrule earlier ones, so the order of the blocks matters. With
    // an action of 3 or more and a match other than 7, neither branch of the second pass runs and
    // the first pass stands.
    DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
    const int action = commands.iSearchForAction;
    // A reference on purpose: the page may correct the stored match mode below, and the second
    // pass must see the corrected value.
    Int32&    match = commands.iSearchForMatch;
    if (action < 3)
    {
        showItem(db, RD_ITEM_SearchValue, false);
        showItem(db, RD_ITEM_ReplaceValue, false);
        showItem(db, RD_ITEM_SearchMatch, true);
        showItem(db, RD_ITEM_ReplaceMatch, true);
        if (DialogItem* options = itemOf(db, RTYPE_OptionButton, RD_ITEM_SearchMatch))
        {
            // Entry 0, "All Elements", is unavailable for action 2, and entry 1, "Pick Element",
            // for action 0. Action 1 allows both.
            mdlDialog_optionButtonSetEnabled(options->rawItemP, 0, action != 2);
            mdlDialog_optionButtonSetEnabled(options->rawItemP, 1, action != 0);
        }
        // Actions 0 and 2 use different values for the feature match, so the setting is converted
        // when the action changes. A match of 2 becomes 7 under action 2 and turns back into 2
        // under action 0; action 1 leaves the value alone.
        if (action == 2 && match == 2)
            match = 7;
        else if (action == 0 && match == 7)
            match = 2;
    }
    else
    {
        // Actions from 3 up have no match modes and no replacement, so those items go away as a
        // group and a single value field with its browse button remains.
        for (Int32 id : {RD_ITEM_SearchMatch, RD_ITEM_ReplaceMatch, RD_ITEM_ReplaceAction, RD_ITEM_ReplaceText,
                         RD_ITEM_ReplaceWith, RD_ITEM_Substitutions, RD_ITEM_SubstEdit, RD_ITEM_SearchFeature})
            showItem(db, id, false);
        // Both fields sit at the same place, so exactly one is shown: the command file for action
        // 3, the search value for the others.
        showItem(db, RD_ITEM_SearchValue, action != 3);
        showItem(db, RD_ITEM_ReplaceValue, action == 3);
        showItem(db, RD_ITEM_Browse, true);
    }
    // Match 7 searches by feature, so the replacement fields are hidden. Action 0 cannot arrive
    // here with 7, because the conversion above has already made it 2.
    if (match == 7 && action != 0)
    {
        for (Int32 id : {RD_ITEM_ReplaceAction, RD_ITEM_ReplaceText, RD_ITEM_ReplaceWith, RD_ITEM_Substitutions,
                         RD_ITEM_SubstEdit})
            showItem(db, id, false);
        // Actions 3 and 6 keep the value field chosen in the first pass. The others swap it for
        // the feature field at the same position.
        if (action != 3 && action != 6)
        {
            showItem(db, RD_ITEM_SearchValue, false);
            showItem(db, RD_ITEM_SearchFeature, true);
        }
        showItem(db, RD_ITEM_Browse, true);
    }
    else if (action < 3)
    {
        showItem(db, RD_ITEM_SearchFeature, false);
        showItem(db, RD_ITEM_Browse, false);
        // The replacement text and the replacement feature overlap on the page, so each branch
        // hides one before showing the other. Action 2 takes a text and no substitutions; actions
        // 0 and 1 take a feature and the substitution list.
        if (action == 2)
        {
            for (Int32 id : {RD_ITEM_ReplaceWith, RD_ITEM_Substitutions, RD_ITEM_SubstEdit})
                showItem(db, id, false);
            showItem(db, RD_ITEM_ReplaceText, true);
        }
        else
        {
            showItem(db, RD_ITEM_ReplaceText, false);
            for (Int32 id : {RD_ITEM_Substitutions, RD_ITEM_SubstEdit, RD_ITEM_ReplaceWith})
                showItem(db, id, true);
        }
        showItem(db, RD_ITEM_ReplaceAction, true);
    }
    // Action 6 uses neither the input and output files nor the design-file list, so they are
    // greyed. For other actions the same loop enables them again.
    for (Int32 id : {RD_ITEM_InputFile, RD_ITEM_InputBrowse, RD_ITEM_OutputFile, RD_ITEM_OutputBrowse,
                     REPORTDIALOG_ITEM_ListBox})
        enableItem(db, id, action != 6);
    for (Int32 id : {RD_ITEM_SearchAction, RD_ITEM_ReplaceAction})
        if (DialogItem* options = itemOf(db, RTYPE_OptionButton, id))
            for (int i = 0, n = mdlDialog_optionButtonGetItemCount(options->rawItemP); i < n; ++i)
            {
                // Starts as null, so an entry that cannot be read, or that has no label, is left
                // as it is. Only a label that exists and is empty marks an unused value.
                const MSWChar* label = nullptr;
                if (mdlDialog_optionButtonGetItem(options->rawItemP, i, &label, nullptr) == SUCCESS && label &&
                    !*label)
                    mdlDialog_optionButtonSetEnabled(options->rawItemP, i, false);
            }
    // The substitution summary and its edit button follow iSubstitutions, whether or not the
    // blocks above left them visible.
    enableItem(db, RD_ITEM_SubstEdit, commands.iSubstitutions != 0);
    enableItem(db, RD_ITEM_Substitutions, commands.iSubstitutions != 0);
}

/* The batch page's command field by the command type. */
void updateBatchPage(MSDialog* db)
{
    // One text field serves the commands that take an argument, so its label changes with the
    // type: type 0 reads "Drawing Scale:", type 7 "Key-in File:" and gets the browse button too.
    const int type = gSettings.dialog.batchProcess.commands.iCommandType;
    const MSWChar* label = nullptr;
    bool browse = false;
    switch (type)
    {
    case 0: label = L"Drawing Scale:"; break;
    case 2: label = L"Multiple Scales:"; break;
    case 4: label = L"Feature Tables:"; browse = true; break;
    case 6: label = L"Keyin:"; break;
    case 7: label = L"Key-in File:"; browse = true; break;
    case 8: label = L"VBA Macro:"; break;
    default: break;
    }
    // These types take no argument, so the field is hidden and its old label does not matter.
    // reportDialog_update tests the same three values to enable the run button with an empty
    // command; keep the two lists alike.
    const bool hidden = type == 1 || type == 3 || type == 5;
    if (DialogItem* field = itemOf(db, RTYPE_Text, REPORTDIALOG_ITEM_Command))
    {
        if (label)
            mdlDialog_itemSetLabel(db, field->itemIndex, label);
        showItem(db, REPORTDIALOG_ITEM_Command, !hidden);
    }
    showItem(db, REPORTDIALOG_ITEM_CommandBrowse, browse);
}

/* The tab page shown now, by its id; 0 when the list has none. */
Int32 activePage(MSDialog* db)
{
    DialogItem* tabs = itemOf(db, RTYPE_TabPageList, REPORTDIALOG_ITEM_Tabs);
    if (!tabs)
        return 0;
    // Stays 0, the first page, when the value of the tab list cannot be read.
    int index = 0;
    MSValueDescr value{};
    int format = 0;
    if (mdlDialog_itemGetValue(&format, &value, nullptr, db, tabs->itemIndex, 0) == SUCCESS)
        index = format == FMT_LONG ? value.value.lVal : int(value.value.i64Val);
    DialogItem* page = mdlDialog_tabPageListGetPageByIndex(tabs->rawItemP, index);
    return page ? page->id : 0;
}

void updateMenus(MSDialog* db)
{
    // Called on every refresh. The menus are inserted where missing and found again afterwards, so
    // repeated calls add no second copy and the marks follow the current settings.
    DialogItem* bar = itemOf(db, RTYPE_MenuBar, REPORTDIALOG_ITEM_MenuBar);
    if (!bar)
        return;
    for (const PulldownMenuRsc& menu : kMenus)
        if (!mdlDialog_menuBarFindMenu(bar->rawItemP, RTYPE_PulldownMenu, menu.id))
            mdlDialog_menuBarInsertMenu(bar->rawItemP, &menu, -1);
    if (MenuRef* prompts = mdlDialog_menuBarFindMenu(bar->rawItemP, RTYPE_PulldownMenu, REPORTDIALOG_MENU_Prompts))
        for (int i = 0; i < int(sizeof kPromptItems / sizeof kPromptItems[0]); ++i)
        {
            // The position of an item in the menu is looked up by its search id, so the marks stay
            // right if the menu's order differs from kPromptItems. Only the index given to
            // promptSwitch depends on that order.
            const int index = mdlDialog_menuBarFindItem(prompts, kPromptItems[i].searchId);
            if (index >= 0)
                mdlDialog_textPDMItemSetMark(prompts, index, *promptSwitch(i) ? 2 : 1);
        }
    if (MenuRef* options = mdlDialog_menuBarFindMenu(bar->rawItemP, RTYPE_PulldownMenu, REPORTDIALOG_MENU_Options))
    {
        const int index = mdlDialog_menuBarFindItem(options, REPORTDIALOG_MENUITEM_Crossing);
        if (index >= 0)
            /* the switch is the host's overlap lock, which the scans' clip tests read */
            mdlDialog_textPDMItemSetMark(options, index, (tcb->flags & TCB_FLAGS_FENCE_OVERLAP) ? 2 : 1);
    }
}

} // namespace reportdialog

// A const at namespace scope is private to its source file by default. The extern declarations in
// reportDialog.h, included above, are what make these two visible to others.
const MdlResourceEntry* const reportDialog_resources = reportdialog::kEntries;
const int reportDialog_resourceCount = int(sizeof reportdialog::kEntries / sizeof reportdialog::kEntries[0]);

int reportDialog_getItems(MSDialog** dialog, RawItemHdr** listBox, StringList** list)
{
    // Each lookup depends on the one before and passes null on. A non-null string list therefore
    // proves that the dialog and the item exist too, and one test covers the three.
    MSDialog*   db = mdlDialog_find(REPORTDIALOG_ID, nullptr);
    DialogItem* item = db ? reportdialog::itemOf(db, RTYPE_ListBox, REPORTDIALOG_ITEM_ListBox) : nullptr;
    StringList* strList = item ? mdlDialog_listBoxGetStrListP(item->rawItemP) : nullptr;
    // Returns before any out parameter is written, so on failure the caller's variables keep their
    // old values.
    if (!strList)
        return QX_ERROR;
    if (dialog)
        *dialog = db;
    if (listBox)
        *listBox = item->rawItemP;
    if (list)
        *list = strList;
    return QX_SUCCESS;
}

namespace reportdialog {

struct ColumnType
{
    int         userType;
    const char* sqlText;
    int         sqlType;
    const char* userText;
};
// The row's index must equal its userType, because reportDialog_getSQLColumnType indexes the table
// with it. The last row doubles as the fallback for user types outside 0 to 2.
const ColumnType kColumnTypes[] = {
    {0, "BIT", 6, "Pass/Fail"},
    {1, "INTEGER", 4, "Whole Number"},
    {2, "REAL", 2, "Real Number"},
    {3, "VARCHAR(255)", 1, "Text"},
};
// Exists for reading only. "DOUBLE" gives 4, but 4 passed to reportDialog_getSQLColumnType falls
// back to row 3 and gives "VARCHAR(255)", so this type does not survive a round trip.
#define RD_USERTYPE_Double 4

} // namespace reportdialog

int reportDialog_getSQLColumnType(int* outSqlType, const char** outSqlText, const char** outUserText, int userType)
{
    using reportdialog::kColumnTypes;
    // User type 1 picks "INTEGER"; -1, 3 and 4 all pick row 3. The clamp keeps the index inside
    // the table for any int.
    const reportdialog::ColumnType& type = kColumnTypes[userType >= 0 && userType < 3 ? userType : 3];
    if (outSqlType)
        *outSqlType = type.sqlType;
    if (outSqlText)
        *outSqlText = type.sqlText;
    if (outUserText)
        *outUserText = type.userText;
    return QX_SUCCESS;
}

int reportDialog_getUserColumnType(int* outUserType, const char** outUserText, const char* sqlText)
{
    if (!sqlText)
        return QX_ERROR;
    int         userType = -1;
    const char* userText = nullptr;
    // The comparison is exact and case-sensitive, so "VARCHAR(100)" or "integer" matches no row.
    for (const reportdialog::ColumnType& type : reportdialog::kColumnTypes)
        if (std::strcmp(sqlText, type.sqlText) == 0)
        {
            userType = type.userType;
            userText = type.userText;
        }
    if (std::strcmp(sqlText, "DOUBLE") == 0)
    {
        userType = RD_USERTYPE_Double;
        userText = "Double precision number";
    }
    // An unknown text counts as success and leaves the outs untouched. Callers must set them
    // beforehand if they need to notice this case.
    if (userType < 0)
        return QX_SUCCESS;
    if (outUserType)
        *outUserType = userType;
    if (outUserText)
        *outUserText = userText;
    return QX_SUCCESS;
}

const char* reportDialog_getTablesText()
{
    return reportdialog::sTablesText;
}

int reportDialog_setJobTables(const char* loaded)
{
    // A reference to the array itself, so sizeof gives the field's capacity and not the size of a
    // pointer.
    char (&field)[sizeof gSettings.reportJob.cFeatureTablesA] = gSettings.reportJob.cFeatureTablesA;
    const size_t length = loaded ? std::strlen(loaded) : 0;
    // Strictly less, to leave room for the terminating null, which the copy of length + 1 bytes
    // includes. A null list has length 0 and copies just the terminator, which clears the field.
    if (length < sizeof field)
    {
        std::memcpy(field, loaded ? loaded : "", length + 1);
        return QX_SUCCESS;
    }
    /* a cut list would name a table that is not loaded */
    field[0] = 0;
    errorMsg_logMessageV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, true,
                         TEXT("WARNING: The names of the loaded feature tables are %d characters long, and a report ")
                             TEXT("job keeps at most %d: a job saved now names no feature tables."),
                         int(length), int(sizeof field - 1));
    return QX_ERROR;
}

int reportDialog_initialise(bool copyTables)
{
    // The list is allocated by the call and released here further down. loaded points into it, so
    // both the job copy and the display copy must be made before the free.
    char* names = featureTableInfo_buildNamesFromList(gSettings.tableList);
    const char* loaded = names ? names : "";
    int status = QX_SUCCESS;
    if (copyTables)
        status = reportDialog_setJobTables(loaded);
    // The buffer takes at most 255 characters, then the text is cut back at a ',' so that no table
    // name is shown in part. The job above was given the full list.
    std::snprintf(reportdialog::sTablesText, sizeof reportdialog::sTablesText, "%s", loaded);
    qxStringTruncate_atRightSeparatorA(reportdialog::sTablesText, ',', RD_TABLES_TEXT_MAX);
    qxStringDynamic_freeA(&names);
    if (MSDialog* db = mdlDialog_find(REPORTDIALOG_ID, nullptr))
    {
        if (DialogItem* tables = reportdialog::itemOf(db, RTYPE_Label, REPORTDIALOG_ITEM_Tables))
        {
            // The label has no access string in kItems, so synchronising would not bring it the
            // new text; its value must be set explicitly.
            std::wstring wide(reportdialog::sTablesText, reportdialog::sTablesText + std::strlen(reportdialog::sTablesText));
            mdlDialog_itemSetStringValue(db, tables->itemIndex, wide.c_str());
        }
        mdlDialog_itemsSynch(db);
    }
    // The outcome of reportDialog_setJobTables, or success when no copy was asked for. It does not
    // depend on the dialog being open.
    return status;
}

int reportDialog_resize(MSDialog* dialog, int width, int height)
{
    using namespace reportdialog;
    if (!dialog)
        return QX_ERROR;
    // The caller's size is in pixels, while item extents are in dialog units, so everything below
    // works with w and h.
    const int w = mdlDialog_toDCoord(dialog, width), h = mdlDialog_toDCoord(dialog, height);

    // For w = 336 this is 336 - 150 - 16 = 170, the title width in kItems. The toggle then lands
    // at 170 + 70 = 240, again its place in the resource.
    int title = w - 150 - RD_HOST_ICON_WIDTH;
    if (gSettings.config.bBrandingOverride)
        title -= textWidth(dialog, L"Override Branding") + 60;
    // The floor of 20 keeps the title field from getting a zero or negative width in a narrow
    // dialog. The toggle's x uses the same floor, so the two keep their distance.
    moveItem(dialog, REPORTDIALOG_ITEM_Title, -1, 16, std::max(title, 20));
    moveItem(dialog, REPORTDIALOG_ITEM_Override, std::max(title, 20) + 70, 16, -1);

    if (DialogItem* list = itemOf(dialog, RTYPE_ListBox, REPORTDIALOG_ITEM_ListBox))
    {
        moveItem(dialog, REPORTDIALOG_ITEM_ListBox, -1, list->extent.y, w - 12);
        // For h = 500 this is (500 - 342) / 13.8 = 11.4, so 11 rows. A dialog lower than 342 units
        // gives a negative figure, which the floor turns into one row.
        mdlDialog_listBoxSetRowsShown(list->rawItemP, std::max(1, int((h - RD_LIST_FIXED_HEIGHT) / 13.8)));
        // Comes after the row count is set, because the columns are sized from the rows on
        // display.
        layoutColumns(dialog, list->rawItemP, w - 12);
    }
    /* the items below the list, in fixed steps down from their top */
    int y = h - RD_LOWER_ITEMS_TOP;
    // For h = 360, y runs through 138, 153, 177, 201 and 234 for the group, the upper combo boxes,
    // the report names, the tables label and the tabs.
    moveItem(dialog, REPORTDIALOG_ITEM_Group, -1, y, w - 12);
    y += 15;
    // Data source and discipline share one place, so they must be moved together.
    moveItem(dialog, REPORTDIALOG_ITEM_DataSources, -1, y, -1);
    moveItem(dialog, REPORTDIALOG_ITEM_Disciplines, -1, y, -1);
    y += 3 + 21;
    moveItem(dialog, REPORTDIALOG_ITEM_ReportNames, -1, y, -1);
    y += 24;
    moveItem(dialog, REPORTDIALOG_ITEM_Tables, -1, y, w - 24);
    y += 33;
    moveItem(dialog, REPORTDIALOG_ITEM_Tabs, -1, y, w - 12);
    // The two buttons hang on the lower right corner: at 336 by 360 they stand at x 270 and 206, y
    // 340, as in kItems.
    moveItem(dialog, REPORTDIALOG_ITEM_Run, w - 66, h - 20, -1);
    moveItem(dialog, REPORTDIALOG_ITEM_Generate, w - 130, h - 20, -1);
    return QX_SUCCESS;
}

int reportDialog_update()
{
    using namespace reportdialog;
    MSDialog* db = mdlDialog_find(REPORTDIALOG_ID, nullptr);
    if (!db)
        return QX_ERROR;
    // Only the replace and batch pages have items that depend on settings. On other pages the run
    // button stays disabled, because runEnabled keeps its initial false.
    const Int32 page = activePage(db);
    bool runEnabled = false;
    if (page == REPORTDIALOG_PAGE_Replace)
    {
        updateReplacePage(db);
        runEnabled = true;
    }
    else if (page == REPORTDIALOG_PAGE_Batch)
    {
        updateBatchPage(db);
        const int type = gSettings.dialog.batchProcess.commands.iCommandType;
        // A batch command can run once it has its argument, or when its type needs none: types 1,
        // 3 and 5, whose command field updateBatchPage hides.
        runEnabled = gSettings.dialog.batchProcess.commands.cCommandFileA[0] || type == 1 || type == 3 || type == 5;
    }
    enableItem(db, REPORTDIALOG_ITEM_Run, runEnabled);
    showItem(db, REPORTDIALOG_ITEM_Override, gSettings.config.bBrandingOverride != 0);
    updateMenus(db);
    // Last, since updateReplacePage may have changed the stored match mode and the items must show
    // the settings as they are now.
    mdlDialog_itemsSynch(db);
    return QX_SUCCESS;
}

int reportDialog_setSymbology(QXLIB_SYMBOLOGYDIALOG* feature)
{
    if (!feature)
        return QX_ERROR;
    /* the editor's working copy starts from the record, every symbology row offered */
    symbologyDialog = *feature;
    // Rows outside the range from level to style stay zero and are not offered. The loop relies on
    // the row constants between the two being consecutive.
    FTE_MULTISET_FLAGS flags = {};
    for (int row = FTESET_ROW_Level; row <= FTESET_ROW_Style; ++row)
        flags[row] = 1;
    return fteSet_getSymbology(feature, flags);
}
