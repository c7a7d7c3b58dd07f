/*
 * Builds, lays out and keeps up to date the MicroStation dialogs from which features are drafted.
 * A build starts in draftDialog_open and goes through draftDialog_buildMenus, which creates a
 * dialog, lets ddWalk and draftDialog_buildMenuBar turn the feature tree into pull-downs, and
 * calls itself again for torn-off groups. Each dialog is tied to a slot in gSettings by the
 * address in runDialog, so the slot must hold that address before the functions that look it up
 * can work. After a build, draftDialog_update carries the slot's settings into marks and enabling,
 * and draftDialog_resize carries them into positions and sizes.
 */
#include "draftDialog.h"
#include <cstdint>
#include <cstring>
#include <string>
#include "conformDisplay.h"
#include "dialogListBox.h"
#include "draftDialogAccess.h"
#include "draftDialogResources.h"
#include "errorMsg.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxWindow.h"

/* What follows the two limit messages: where users get help. */
#define DRAFTDIALOG_MAXDIALOGS_CONTACT \
    TEXT("\n\nTear off fewer groups, or contact Olvenna Software: https://www.olvenna.com/support/quillmarsh")
#define DRAFTDIALOG_SUBMENULIMIT_CONTACT TEXT("https://www.olvenna.com/support/quillmarsh")

// Ids are tried in ascending order, so the first dialog is the one with the lowest number, not the
// one opened last.
MSDialog* draftDialog_firstOpen()
{
    for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            return db;
    return nullptr;
}

// The pointer in the settings can outlive its window, so its validity is tested before the id is
// read from it. The id range then turns away a valid window that is not a Drafting dialog.
static bool draftDialog_isOpenDraftDialog(MSDialog* db)
{
    if (!db || !mdlWindow_isValid(db))
        return false;
    Int32 id = mdlDialog_getDialogId(db);
    return id >= DRAFTDIALOG_FIRST_ID && id <= DRAFTDIALOG_LAST_ID;
}

// The remembered dialog wins over the search. With search false, null means just that the
// remembered one is gone; other Drafting dialogs may still be open.
MSDialog* draftDialog_get(bool search)
{
    if (draftDialog_isOpenDraftDialog(gSettings.dialog.draft.pDialog))
        return gSettings.dialog.draft.pDialog;
    return search ? draftDialog_firstOpen() : nullptr;
}

// A window closes that one dialog; null closes the open Drafting dialogs one after another.
void draftDialog_close(MSDialog* window)
{
    if (window)
    {
        /* closing one Drafting window also ends the conform run's stop */
        conform_stop(false);
        qxWindow_close(window);
        return;
    }
    // The search starts again from the lowest id after each close, so the loop needs no list that
    // closing could make stale. If a dialog refuses, those with higher ids stay open too.
    while (MSDialog* db = draftDialog_firstOpen())
    {
        qxWindow_close(db);
        /* a refusing dialog would be found first again, for ever */
        if (mdlWindow_isValid(db))
            break;
    }
}

// Runs the callback over the open dialogs in ascending id order. The first result other than 0
// ends the run and is returned, so a callback must return 0 to let the others have their turn. A
// null callback or no open dialog gives QX_ERROR.
int draftDialog_process(DraftDialogProcessFunc callback, QXLIB_SYMBOLOGYFEATURE* feature, int value, void* userData)
{
    if (!callback)
        return QX_ERROR;
    bool open = false;
    for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
    {
        /* looked up each time: a callback may close dialogs */
        MSDialog* db = mdlDialog_find(id, nullptr);
        if (!db)
            continue;
        open = true;
        if (int result = callback(db, id, feature, value, userData))
            return result;
    }
    return open ? 0 : QX_ERROR;
}

// Finds the slot by comparing addresses. The test of db inside the loop condition matters: a free
// slot holds 0 in runDialog, and a null dialog would otherwise match it instead of giving -1.
int draftDialog_getSlot(const MSDialog* db)
{
    for (int i = 0; db && i < DRAFT_DIALOG_SLOTS; ++i)
        if (reinterpret_cast<MSDialog*>(static_cast<uintptr_t>(gSettings.dialog.draft.dialog[i].runDialog)) == db)
            return i;
    return -1;
}

// The parameters are those draftDialog_process hands to its callback. A dialog with no slot, no
// list box item or a list box switched off returns 0, because another value would end the run
// before the remaining dialogs are refreshed.
int draftDialog_refreshListBox(MSDialog* db, int, QXLIB_SYMBOLOGYFEATURE* root, int, void*)
{
    int slot = draftDialog_getSlot(db);
    if (slot < 0)
        return 0;
    const DRAFT_DIALOG_SETTINGS& settings = gSettings.dialog.draft.dialog[slot];
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0);
    if (!settings.iListBox || !item)
        return 0;
    // Without a root from the caller the dialog lists what it was built for: runData holds the
    // root that draftDialog_createDraftDialog was given.
    if (!root)
        root = reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(settings.runData));
    /* torn-off groups have dialogs of their own */
    dialog_refreshFeatureListBox(item->rawItemP, root, FEATURELIST_MODE_Draft, settings.ulFeatureFlagMask,
                                 settings.ulFeatureTypeMask, draftDialog_getFilterString(slot),
                                 draftDialog_getFilterMode(slot), false, settings.iShowEmptyGroups != 0, false, false);
    return 0;
}

/* ---- slot access ---- */

int draftDialog_getSlotIndex(const MSDialog* db)
{
    return draftDialog_getSlot(db);
}

// The result points into gSettings, so a write through it changes the stored settings at once.
// Null means the dialog holds no slot, and callers use it as their test for that.
DRAFT_DIALOG_SETTINGS* draftDialog_getSettings(const MSDialog* db)
{
    int slot = draftDialog_getSlot(db);
    return slot < 0 ? nullptr : &gSettings.dialog.draft.dialog[slot];
}

// Asks for the remembered dialog without a search, so the result is null when that dialog is
// closed, even while others are open.
DRAFT_DIALOG_SETTINGS* draftDialog_getCurrentSettings()
{
    return draftDialog_getSettings(draftDialog_get(false));
}

// Returns the bit itself and not 1: type 3 in a full mask gives 8. The range test keeps the shift
// within 32 bits, since a larger one is undefined, and types outside it read as a clear bit.
UInt32 draftDialog_checkFeatureTypeMask(const DRAFT_DIALOG_SETTINGS* slot, int featureType)
{
    if (!slot || featureType < 0 || featureType > 31)
        return 0;
    return slot->ulFeatureTypeMask & (1u << featureType);
}

// Changes one bit and leaves the others: mask 5 with type 1 switched on becomes 7, and switched
// off again it is 5. The upper limit here is QXFEATURE_TYPE_AnyElement, and a type beyond it is
// ignored without a message.
void draftDialog_setFeatureTypeMask(DRAFT_DIALOG_SETTINGS* slot, int featureType, bool on)
{
    if (!slot || featureType < 0 || featureType > QXFEATURE_TYPE_AnyElement)
        return;
    if (on)
        slot->ulFeatureTypeMask |= 1u << featureType;
    else
        slot->ulFeatureTypeMask &= ~(1u << featureType);
}

// Two of the flags hide a feature whatever the menu; the third counts when the short menu is in
// use. Null is reported as not hidden, so a caller must test for null itself before using the
// feature.
bool draft_isFeatureHidden(const QXLIB_SYMBOLOGYFEATURE* feature, bool shortMenu)
{
    if (!feature)
        return false;
    if (feature->iFlags & (QXFEATURE_FLAG_HiddenInDraft | QXFEATURE_FLAG_HiddenInDraftAndConform))
        return true;
    return shortMenu && (feature->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
}

/* ---- helpers ---- */

static DialogItem* ddItem(MSDialog* db, UInt32 type, Int32 id)
{
    return db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
}

static RawItemHdr* ddMenuBar(MSDialog* db, Int32 id)
{
    DialogItem* item = ddItem(db, RTYPE_MenuBar, id);
    return item ? item->rawItemP : nullptr;
}

// The parent link alone decides: a feature without one is a feature table. Null gives false, which
// lets callers pass the parent of a table.
static bool ddIsTableRoot(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    return feature && !feature->pParent;
}

// A table counts as a group even when it lacks the group flag, so it gets a pull-down and is
// walked like one.
static bool ddIsGroup(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    return feature && ((feature->iFlags & QXFEATURE_FLAG_Group) || ddIsTableRoot(feature));
}

// A table is excluded even if it carries the separate-menu flag, because the forest's dialog
// already shows the tables and would otherwise hand them to dialogs of their own.
static bool ddIsTornOff(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    return ddIsGroup(feature) && !ddIsTableRoot(feature) && (feature->iFlags & QXFEATURE_FLAG_SeparateMenu);
}

/* A dropdown group whose members all belong to the dropdown: it is drafted through its
   dropdown dialog, never through menus of its members. */
static bool ddIsWholeDropdown(const QXLIB_SYMBOLOGYFEATURE* group)
{
    // The test for a first child is needed because the loop below finds no fault with an empty
    // group and would call it a whole dropdown.
    if (!ddIsGroup(group) || !(group->iFlags & QXFEATURE_FLAG_Dropdown) || !group->pFirstChild)
        return false;
    for (const QXLIB_SYMBOLOGYFEATURE* m = group->pFirstChild; m; m = m->pNext)
        if (!(m->iFlags & QXFEATURE_FLAG_Dropdown))
            return false;
    return true;
}

// The field can fill its array without a closing zero, so its size is passed along. One byte gives
// at most one wide character and one more is reserved for the zero: 32 bytes need 33. The resize
// then drops everything from the first zero on.
static std::wstring ddWide(const char* field, size_t fieldBytes)
{
    std::wstring out(fieldBytes + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), field, fieldBytes);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

// Works on array members only, since sizeof of a pointer would give the pointer's size and cut the
// text short.
#define DD_WIDE_FIELD(f) ddWide((f), sizeof(f))

/* The label of a feature or group, with " | " and its description when asked. */
static std::wstring ddLabel(const QXLIB_SYMBOLOGYFEATURE* feature, bool appendDescription)
{
    // A separator that is not a group gets the bare dash, which draftDialog_buildMenuBar
    // recognises and turns into a dividing line.
    std::wstring label = feature->dialog.iType == QXFEATURE_TYPE_Separator && !ddIsGroup(feature)
                             ? std::wstring(L"-")
                             : DD_WIDE_FIELD(feature->dialog.cNameA);
    if (appendDescription && feature->dialog.cDescrA[0])
        label += L" | " + DD_WIDE_FIELD(feature->dialog.cDescrA);
    return label;
}

// A context that was not filled has a null dialog, which leads to a null slot here.
// draftDialog_buildMenuBar relies on this to refuse such a context.
static DRAFT_DIALOG_SETTINGS* ddContextSlot(const DRAFT_MENU_CONTEXT* context)
{
    return context ? draftDialog_getSettings(context->db) : nullptr;
}

/* the text the menu bar's spacing is measured by */
#define DD_SPACER L"WW"

/* ---- menus ---- */

static int ddInsertItem(MenuRef* menu, TextPDMItemInsert& item)
{
    // Items that can be chosen carry the application's task id; a dividing line has nothing to
    // send. The MDL status is turned into QX_SUCCESS or QX_ERROR so that callers compare with one
    // set of codes.
    if (!item.separator)
        item.taskId = gSettings.appTaskId;
    return mdlDialog_textPDMItemIns(menu, -1, &item) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

/* The separator and the "Edit Group" sub-menu that end a group's menu. */
static int ddAddEditMenu(DRAFT_MENU_CONTEXT* context, QXLIB_SYMBOLOGYFEATURE* group, MenuRef* menu, bool topLevel)
{
    std::wstring name = DD_WIDE_FIELD(group->dialog.cNameA);
    TextPDMItemInsert separator{};
    separator.label = L"-";
    separator.separator = true;
    if (ddInsertItem(menu, separator) != QX_SUCCESS)
        return QX_ERROR;
    // One string serves as the title of the sub-menu and as the label of the item that opens it.
    // Both structures hold plain pointers into it, so it has to live until the insertions are
    // done.
    std::wstring title = L"Edit Group '" + name + L"'";
    // The id is taken from the context's counter, so no two pull-downs of a dialog share one. That
    // matters because menus are found again by id.
    PulldownMenuRsc rsc{context->nextMenuId++, title.c_str(), nullptr, 0};
    if (mdlDialog_menuBarInsertSubMenu(context->menuBar, &rsc) != SUCCESS)
        return QX_ERROR;
    // A sub-menu takes two steps: it is inserted into the bar and looked up there to be filled,
    // and then an item in the group's own menu refers to it by subMenuId. Without that item
    // nothing would open it.
    MenuRef* edit = mdlDialog_menuBarFindMenu(context->menuBar, RTYPE_PulldownMenu, rsc.id);
    TextPDMItemInsert open{};
    open.label = title.c_str();
    open.searchId = context->nextSearchId++;
    open.subMenuId = rsc.id;
    open.value = group->iId;
    if (ddInsertItem(menu, open) != QX_SUCCESS)
        return QX_ERROR;
    // The table below keeps raw pointers, so the composed labels need named strings; temporaries
    // would be gone before the loop reads them.
    std::wstring tearOff = L"Tear off '" + name + L"'";
    std::wstring hide = L"Hide group '" + name + L"'";
    struct
    {
        // One row for each toggling command, with marked telling whether the group is in that
        // state now.
        const wchar_t* label;
        UInt64         command;
        bool           marked;
    } entries[] = {
        {tearOff.c_str(), DRAFTDIALOG_CMD_ToggleTearOff, (group->iFlags & QXFEATURE_FLAG_SeparateMenu) != 0},
        {topLevel ? L"Toggle Dropdown" : L"Convert to Dropdown", DRAFTDIALOG_CMD_ToggleDropdown,
         (group->iFlags & QXFEATURE_FLAG_Dropdown) != 0},
        {hide.c_str(), DRAFTDIALOG_CMD_ToggleHide, (group->iFlags & QXFEATURE_FLAG_HiddenInShortMenu) != 0},
    };
    for (const auto& entry : entries)
    {
        TextPDMItemInsert item{};
        item.label = entry.label;
        item.searchId = context->nextSearchId++;
        item.hookId = DRAFTDIALOG_HOOKID_Pulldown;
        item.cmdNumber = entry.command;
        // The group's id travels with the item, since the command number is the same for every
        // group.
        item.value = group->iId;
        // A mark is 2 when set and 1 when clear, the same values that ddMark uses.
        item.mark = entry.marked ? 2 : 1;
        if (ddInsertItem(edit, item) != QX_SUCCESS)
            return QX_ERROR;
    }
    return QX_SUCCESS;
}

// Adds one feature or one group. A plain feature becomes an item in current, while a group becomes
// a pull-down on the bar or a sub-menu of current. QX_SUCCESS with a null groupMenu means there is
// no pull-down to fill, and ddWalk then does not go down into the members.
int draftDialog_buildMenuBar(DRAFT_MENU_CONTEXT* context, QXLIB_SYMBOLOGYFEATURE* feature, MenuRef* current,
                             bool topLevel, MenuRef** groupMenu)
{
    // Cleared before the first return, so a caller sees null on each path that creates no
    // pull-down.
    if (groupMenu)
        *groupMenu = nullptr;
    DRAFT_DIALOG_SETTINGS* slot = ddContextSlot(context);
    if (!slot || !feature)
        return QX_ERROR;
    if (!ddIsGroup(feature))
    {
        /* a feature outside every pull-down has nowhere to go */
        if (!current)
            return QX_SUCCESS;
        std::wstring label = ddLabel(feature, slot->iMenuAppendToFeature != 0);
        std::wstring keyin = DD_WIDE_FIELD(feature->dialog.cKeyinA);
        TextPDMItemInsert item{};
        item.label = label.c_str();
        // The label decides whether this is a dividing line, so it must be complete before this
        // test. Such an item gets no task id from ddInsertItem.
        item.separator = label == L"-";
        item.searchId = context->nextSearchId++;
        item.hookId = DRAFTDIALOG_HOOKID_Pulldown;
        item.commandString = keyin.c_str();
        item.value = feature->iId;
        // An icon number of 0 means the type has none, and the item keeps its zeroed icon fields.
        if (int icon = feature_getIconByType(feature->iFlags, feature->dialog.iType, false, false))
        {
            item.iconType = RTYPE_Icon;
            item.iconId = icon;
        }
        return ddInsertItem(current, item);
    }
    // menuCount rises by 2 for a group, so the message halves the limit: with a limit of 10, five
    // groups fit and the sixth is refused. The error ends the walk, but the pull-downs made so far
    // stay and draftDialog_buildMenus still shows them.
    if (context->menuCount >= DRAFTDIALOG_MAX_MENUS && !gSettings.config.bDraftIgnoreSubmenuLimit)
    {
        errorMsg_logMessageV(MSGBOX_OK_120, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: The current Quillmarsh Drafting Menu has exceeded the limitation of %d "
                                  "sub-menus per dialog.\n\nTo display all of the sub-menus in the selected Feature "
                                  "Tables, you will need to tear-off some of the groups into separate Drafting Menu "
                                  "dialog boxes.\n\nSee the online help for more information, or contact Olvenna "
                                  "Software:\n %s."),
                             DRAFTDIALOG_MAX_MENUS / 2, DRAFTDIALOG_SUBMENULIMIT_CONTACT);
        return QX_ERROR;
    }
    // A group goes onto the bar itself when the caller asks for it, when there is no pull-down to
    // put it in, or when it is torn off.
    bool top = topLevel || !current || ddIsTornOff(feature);
    std::wstring label = ddLabel(feature, slot->iMenuAppendToGroup != 0);
    // A single item with the dropdown icon stands for the whole group. It opens no sub-menu, adds
    // nothing to menuCount and leaves groupMenu null, so the members are not walked.
    if (!top && ddIsWholeDropdown(feature))
    {
        TextPDMItemInsert item{};
        item.label = label.c_str();
        item.searchId = context->nextSearchId++;
        item.hookId = DRAFTDIALOG_HOOKID_Pulldown;
        item.value = feature->iId;
        item.iconType = RTYPE_Icon;
        item.iconId = DRAFTDIALOG_ICON_Dropdown;
        return ddInsertItem(current, item);
    }
    PulldownMenuRsc rsc{context->nextMenuId++, label.c_str(), nullptr, 0};
    if (top)
    {
        if (mdlDialog_menuBarInsertMenu(context->menuBar, &rsc, -1) != SUCCESS)
            return QX_ERROR;
        // Adds up the room the bar needs, for ddFinish to compare with the screen. A label 40 wide
        // and a spacer 20 wide add 40 + 20 * 3 / 2 = 70. Sub-menus add nothing because they take
        // no room on the bar.
        context->menuBarWidth += mdlDialog_fontStringWidth(context->db, label.c_str()) +
                                 mdlDialog_fontStringWidth(context->db, DD_SPACER) * 3 / 2;
    }
    else
    {
        // As with the edit menu, the sub-menu is first made known to the bar and then tied to an
        // item of the parent pull-down through its id.
        if (mdlDialog_menuBarInsertSubMenu(context->menuBar, &rsc) != SUCCESS)
            return QX_ERROR;
        TextPDMItemInsert item{};
        item.label = label.c_str();
        item.searchId = context->nextSearchId++;
        item.hookId = DRAFTDIALOG_HOOKID_Pulldown;
        item.subMenuId = rsc.id;
        item.value = feature->iId;
        if (ddInsertItem(current, item) != QX_SUCCESS)
            return QX_ERROR;
    }
    // Counts two menus at once: this pull-down and the "Edit Group" sub-menu that ddWalk adds to
    // it through ddAddEditMenu.
    context->menuCount += 2;
    if (groupMenu)
        *groupMenu = mdlDialog_menuBarFindMenu(context->menuBar, RTYPE_PulldownMenu, rsc.id);
    return QX_SUCCESS;
}

// Creates the dialog for root and enters it in the slot. The context is filled when there is a
// menu bar to build into, and otherwise stays zeroed with a null db, which draftDialog_buildMenus
// tests. Null comes back when the limits are reached, the old dialog will not close or the
// creation fails.
MSDialog* draftDialog_createDraftDialog(QXLIB_SYMBOLOGYFEATURE* root, int dialogNumber, int slot,
                                        DRAFT_MENU_CONTEXT* context)
{
    if (context)
        *context = DRAFT_MENU_CONTEXT{};
    // The dialog number and the slot are advanced together but have limits of their own, so both
    // are tested before the slot is used as an index.
    if (dialogNumber > DRAFTDIALOG_LAST_ID || slot < 0 || slot >= DRAFT_DIALOG_SLOTS)
    {
        errorMsg_logMessageV(MSGBOX_OK_119, MSGBOX_ICON_WARNING, true,
                             TEXT("ERROR: No more Quillmarsh Draft dialogs can be open. The maximum number allowed "
                                  "in this version is %d.%s"),
                             DRAFT_DIALOG_SLOTS, DRAFTDIALOG_MAXDIALOGS_CONTACT);
        return nullptr;
    }
    /* a dialog still open under the number is rebuilt, never loaded twice */
    if (MSDialog* old = mdlDialog_find(dialogNumber, nullptr))
    {
        // A dialog that refuses to close still occupies the number, so the build stops here.
        qxWindow_close(old);
        if (mdlWindow_isValid(old))
            return nullptr;
    }
    DRAFT_DIALOG_SETTINGS& settings = gSettings.dialog.draft.dialog[slot];
    // The root is kept as a plain address: the slot does not own the feature tree, and the value
    // is good only as long as that tree is.
    settings.runData = static_cast<UInt64>(reinterpret_cast<uintptr_t>(root));
    /* the items' hooks fill themselves from this slot while they are created */
    gSettings.dialog.draft.iActiveArrayIndex = slot;
    // The slot's root and the active index are already set at this point. The dialog's own address
    // can follow only after this call has returned it.
    MSDialog* db = mdlDialog_create(0, dialogNumber);
    if (!db)
    {
        settings.runData = 0;
        return nullptr;
    }
    // A torn-off group is titled with the path of its parent, because its own name appears as the
    // pull-down in the bar. A table or a null root is passed on as it is.
    char title[1024] = "";
    feature_buildFullPathNameA(title, root && root->pParent ? root->pParent : root, true, false);
    std::wstring wideTitle = ddWide(title, sizeof title);
    mdlWindow_titleSet(db, wideTitle.c_str());
    // From here on draftDialog_getSlot finds the dialog. The items are loaded after this, so code
    // that runs during their loading can reach the settings.
    settings.runDialog = static_cast<UInt64>(reinterpret_cast<uintptr_t>(db));
    settings.runItem = dialogNumber;
    // The list has no count: MDLERR_NOTFOUND marks its end. Another failure is reported with the
    // item's number and ends the loading, but the dialog stays with the items loaded so far.
    for (int index = 0;; ++index)
    {
        StatusInt status = mdlDialog_itemListLoadItem(db, DRAFTDIALOG_ITEMLIST, index);
        if (status == MDLERR_NOTFOUND)
            break;
        if (status != SUCCESS)
        {
            // Both start at 0, so the message prints defined values whatever the lookup does.
            UInt32 type = 0;
            Int32  id = 0;
            draftDialogResources_getListItem(index, &type, &id);
            errorMsg_logMessageV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, true,
                                 TEXT("ERROR: Couldn't load item %d (type %d, ID: %d) of the Drafting Menu.\n\n"
                                      "Please ensure Quillmarsh is up to date."),
                                 index, static_cast<int>(type), id);
            break;
        }
    }
    // The popup list gets its Tools menu at once. The one in the menu bar waits for ddFinish, when
    // the groups are in place.
    draftDialogResources_insertToolsMenu(ddMenuBar(db, DRAFTDIALOG_ITEM_PopupList));
    RawItemHdr* menuBar = ddMenuBar(db, DRAFTDIALOG_ITEM_MenuBar);
    // These fields tell draftDialog_buildMenus that it may build. With another menu placement or
    // no menu bar they stay zero.
    if (context && gSettings.dialog.draft.iActiveMenuPlacement == 0 && menuBar)
    {
        context->db = db;
        context->menuBar = menuBar;
        // The counters start afresh for each dialog, since menus and items are looked up within
        // one menu bar.
        context->nextMenuId = DRAFTDIALOG_FIRST_MENUID;
        context->nextSearchId = DRAFTDIALOG_FIRST_SEARCHID;
        // The Tools menu is inserted only at the end, so its width is reserved here before the
        // groups add theirs.
        if (settings.iToolsMenu)
            context->menuBarWidth = mdlDialog_fontStringWidth(db, L"WW") + mdlDialog_fontStringWidth(db, L"Tools");
    }
    return db;
}

/* Walks the members from first on into the context; current is the pull-down they go
   into (null at the top of the menu bar). */
static int ddWalk(QXLIB_SYMBOLOGYFEATURE* first, int* dialogNumber, int* slot, DRAFT_MENU_CONTEXT* context,
                  MenuRef* current)
{
    // Null when the context was not filled; the test for menus across below allows for that.
    DRAFT_DIALOG_SETTINGS* settings = ddContextSlot(context);
    bool shortMenu = draftDialog_isDraftMenuType();
    for (QXLIB_SYMBOLOGYFEATURE* member = first; member; member = member->pNext)
    {
        // A skipped group takes its members with it, because the walk does not go down into it.
        if (draft_isFeatureHidden(member, shortMenu) || (member->iFlags & QXFEATURE_FLAG_Flagged))
            continue;
        // A null context makes draftDialog_buildMenus create a new dialog, which takes its number
        // and slot from the shared counters. The walk then goes on in the present dialog, unless
        // the new one failed.
        if (ddIsTornOff(member))
        {
            if (draftDialog_buildMenus(member, dialogNumber, slot, nullptr) != QX_SUCCESS)
                return QX_ERROR;
            continue;
        }
        bool group = ddIsGroup(member);
        QXLIB_SYMBOLOGYFEATURE* parent = member->pParent;
        // Reached in a torn-off group's dialog at its first visible member. For a group G with
        // members A and B, A causes the pull-down for G, the inner walk adds A and B to it, the
        // edit menu follows and this call returns. The inner walk has a current menu, so it does
        // not come here again.
        if (!current && ddIsTornOff(parent))
        {
            /* the torn-off group's own dialog shows the group as its pull-down */
            MenuRef* parentMenu = nullptr;
            if (draftDialog_buildMenuBar(context, parent, nullptr, true, &parentMenu) != QX_SUCCESS)
                return QX_ERROR;
            current = parentMenu;
            if (current && ddWalk(member, dialogNumber, slot, context, current) != QX_SUCCESS)
                return QX_ERROR;
            return current ? ddAddEditMenu(context, parent, current, true) : QX_SUCCESS;
        }
        // With menus across, a group directly below a torn-off group goes onto the bar beside it
        // instead of becoming a sub-menu. Deeper groups stay sub-menus, because their parent is
        // neither a table nor torn off.
        bool top = !current ||
                   (group && settings && settings->iMenusAcross && (ddIsTableRoot(parent) || ddIsTornOff(parent)));
        MenuRef* groupMenu = nullptr;
        if (draftDialog_buildMenuBar(context, member, current, top, &groupMenu) != QX_SUCCESS)
            return QX_ERROR;
        // Plain features and dropdown items are finished at this point, having neither members to
        // walk nor an edit menu.
        if (!groupMenu)
            continue;
        // A whole dropdown at the top does have a pull-down, but its members are left out and just
        // the edit menu goes in.
        if (!ddIsWholeDropdown(member) &&
            ddWalk(member->pFirstChild, dialogNumber, slot, context, groupMenu) != QX_SUCCESS)
            return QX_ERROR;
        // Comes after the members because items are appended and the edit menu belongs at the end.
        if (ddAddEditMenu(context, member, groupMenu, top) != QX_SUCCESS)
            return QX_ERROR;
    }
    return QX_SUCCESS;
}

/* Closes a dialog the build leaves without menus and frees its slot. */
static void ddCloseEmpty(MSDialog* db, int slot)
{
    // The slot is cleared once the window is really gone. A dialog that refuses to close keeps its
    // slot, so that its settings can still be found.
    qxWindow_close(db);
    DRAFT_DIALOG_SETTINGS& settings = gSettings.dialog.draft.dialog[slot];
    if (!mdlWindow_isValid(db))
    {
        settings.runDialog = 0;
        settings.runItem = 0;
        settings.runData = 0;
    }
}

/* Shows a new dialog: the Tools menu in front, the width checked against the screen's,
   then laid out at its undocked size. */
static void ddFinish(MSDialog* db, DRAFT_MENU_CONTEXT* context)
{
    DRAFT_DIALOG_SETTINGS* settings = draftDialog_getSettings(db);
    if (!settings)
        return;
    // The groups are already in the bar by now, and the width of this menu was counted when the
    // context was filled.
    if (settings->iToolsMenu)
        draftDialogResources_insertToolsMenu(context->menuBar);
    mdlWindow_show(db);
    int screenWidth = 0;
    mdlWindow_screenSizeGet(&screenWidth, nullptr, 0);
    // The window is widened to fit the bar but not narrowed: a bar of 500 turns a window of 400
    // into 500 and leaves one of 800 alone. A bar exactly as wide as the screen counts as too
    // wide.
    if (context->menuBarWidth < screenWidth)
    {
        settings->iMenuBarWidth = context->menuBarWidth;
        if (settings->iWinWidth < context->menuBarWidth)
            settings->iWinWidth = context->menuBarWidth;
    }
    else if (!gSettings.config.bDraftIgnoreSubmenuLimit)
    {
        settings->iWinWidth = screenWidth - 1;
        std::basic_string<TChar> text = TEXT("WARNING: The drafting menu is wider than the screen.");
        if (settings->iMenusAcross)
        {
            settings->iMenusAcross = 0;
            text += TEXT("\n\nThe 'Menus Across' option has been disabled to ensure all menus are visible.");
            // Both commands are queued and not run here, since a rebuild would close the dialog
            // that is still being finished. The rebuild comes first so that the width is fitted to
            // the new menus.
            mdlDialog_cmdNumberQueue(false, DRAFTDIALOG_CMD_Rebuild, L"", gSettings.appTaskId);
            mdlDialog_cmdNumberQueue(false, DRAFTDIALOG_CMD_FitWidth, L"", gSettings.appTaskId);
        }
        else
            text += TEXT("\n\nUse the arrow keys to navigate menus that are not displayed.");
        errorMsg_logMessage(text.c_str(), MSGBOX_OK_119, MSGBOX_ICON_WARNING, true);
    }
    // Comes after the checks above, which may have changed the window width.
    draftDialog_resize(db, settings->iWinWidth, settings->iWinHeight, true);
    if (DialogItem* bar = ddItem(db, RTYPE_MenuBar, DRAFTDIALOG_ITEM_MenuBar))
        mdlDialog_itemDrawEx(db, bar->itemIndex, 0);
}

// Works in two ways. With a context it walks the members of root into that context's dialog.
// Without one it creates a dialog for root, fills it and either shows or closes it. dialogNumber
// and slot are running counters shared by the whole build, and on return they stand at the next
// free values.
int draftDialog_buildMenus(QXLIB_SYMBOLOGYFEATURE* root, int* dialogNumber, int* slot, DRAFT_MENU_CONTEXT* context)
{
    if (!root || !dialogNumber || !slot)
        return QX_ERROR;
    if (context)
        return ddWalk(root->pFirstChild, dialogNumber, slot, context, nullptr);
    DRAFT_MENU_CONTEXT own{};
    // Kept apart because torn-off groups found during the walk move the shared counter on, and the
    // slot is needed again afterwards.
    int mySlot = *slot;
    MSDialog* db = draftDialog_createDraftDialog(root, *dialogNumber, mySlot, &own);
    if (!db)
        return QX_ERROR;
    // The counters must move before the walk. A torn-off group inside would otherwise take this
    // dialog's number, and draftDialog_createDraftDialog would close the dialog being built. The
    // forest has the first id and slot 0, and the first torn-off group has the next id and slot 1.
    ++*dialogNumber;
    ++*slot;
    /* without a menu bar to build into, the walk would give every group a dialog of its own */
    if (!own.db)
    {
        // Not an error: the dialog is simply not wanted without a menu bar. Its number and slot
        // are not handed back to the counters.
        ddCloseEmpty(db, mySlot);
        return QX_SUCCESS;
    }
    // The loop stops at the first table that fails. The siblings of a torn-off group are left out
    // of it because they belong to the dialog of its parent.
    int status = QX_SUCCESS;
    /* the forest's dialog shows every loaded table; a torn-off group's its members */
    for (QXLIB_SYMBOLOGYFEATURE* table = root; table && status == QX_SUCCESS;
         table = ddIsTableRoot(root) ? table->pNext : nullptr)
        status = ddWalk(table->pFirstChild, dialogNumber, slot, &own, nullptr);
    // menuCount decides and not the status, so a build that broke off half way still shows the
    // pull-downs it made, while the status goes back to the caller.
    if (own.menuCount == 0)
        ddCloseEmpty(db, mySlot);
    else
        ddFinish(db, &own);
    return status;
}

// Starts a complete build. A dialog open under a number the build uses is closed and made anew;
// one with a number the build does not reach is left as it is.
int draftDialog_open(QXLIB_SYMBOLOGYFEATURE* root)
{
    if (!root)
    {
        errorMsg_logMessage(TEXT("The Drafting menu is empty."), MSGBOX_OK_97, MSGBOX_ICON_INFORMATION, true);
        return QX_ERROR;
    }
    int dialogNumber = DRAFTDIALOG_FIRST_ID;
    int slot = 0;
    return draftDialog_buildMenus(root, &dialogNumber, &slot, nullptr);
}

/* ---- marks and enabling ---- */

static MenuRef* ddMenu(RawItemHdr* bar, Int32 menuId)
{
    // Null when the dialog has no such bar or menu. ddMark and ddEnableMenuItem accept that, so
    // callers can go through both bars without asking which menus exist.
    return bar ? mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, menuId) : nullptr;
}

// Does nothing when the menu is missing or has no item with that search id.
static void ddMark(MenuRef* menu, Int32 searchId, bool marked)
{
    int index = menu ? mdlDialog_menuBarFindItem(menu, searchId) : -1;
    if (index >= 0)
        mdlDialog_textPDMItemSetMark(menu, index, marked ? 2 : 1);
}

static void ddEnableMenuItem(MenuRef* menu, Int32 searchId, bool enabled)
{
    int index = menu ? mdlDialog_menuBarFindItem(menu, searchId) : -1;
    if (index >= 0)
        mdlDialog_textPDMItemSetEnabled(menu, index, enabled);
}

// Compares ids without regard to the item type and does not stop at the first match, so items that
// share an id are changed together.
static void ddEnableItem(MSDialog* db, Int32 id, bool enabled)
{
    for (int i = 0, n = mdlDialog_itemGetCount(db); i < n; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            mdlDialog_itemSetEnabledState(db, i, enabled, false);
}

static void ddShowItem(MSDialog* db, Int32 id, bool shown)
{
    for (int i = 0, n = mdlDialog_itemGetCount(db); i < n; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
        {
            if (shown)
                mdlDialog_itemShow(db, i, false);
            else
                mdlDialog_itemHide(db, i, false);
        }
}

/* A type's filter button is on when its bit is clear: the lists are narrowed to it. */
static bool ddTypeFilterOn(const DRAFT_DIALOG_SETTINGS* slot, int type)
{
    // With a full mask the filters are off. A null slot reads as on, because the check then
    // returns 0.
    return !draftDialog_checkFeatureTypeMask(slot, type);
}

/* The feature types with a filter button pair (shown, hidden) and a mark in the Show menu. */
static const struct
{
    // The order of the rows is also the order of the buttons from left to right, since
    // draftDialog_resize places them 18 units apart as it goes through the table.
    int   type;
    Int32 on, off, menuItem;
} kDdTypeButtons[] = {
    {QXFEATURE_TYPE_Cell, 39950, 39960, DRAFTDIALOG_MENUITEM_TypeCell},
    {QXFEATURE_TYPE_Linear, 39951, 39961, DRAFTDIALOG_MENUITEM_TypeLinear},
    {QXFEATURE_TYPE_Text, 39954, 39964, DRAFTDIALOG_MENUITEM_TypeText},
    {QXFEATURE_TYPE_Dimension, 39953, 39963, DRAFTDIALOG_MENUITEM_TypeDimension},
};

// The setting is shared by the dialogs and not kept in a slot. Either bar may hold the Tools menu,
// so both are tried.
void draftDialog_updateDockingPrompt(MSDialog* db)
{
    for (Int32 barId : {DRAFTDIALOG_ITEM_MenuBar, DRAFTDIALOG_ITEM_PopupList})
        ddMark(ddMenu(ddMenuBar(db, barId), DRAFTDIALOG_MENU_Tools), DRAFTDIALOG_MENUITEM_DockingPrompt,
               gSettings.dialog.draft.docking.biPromptShowAgain);
}

// Brings the menus and buttons into line with the slot, and is to be called after its settings
// have changed. It moves nothing; positions are the work of draftDialog_resize.
void draftDialog_update(MSDialog* db)
{
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    if (!slot)
        return;
    mdlWindow_setTabDockable(db, slot->iNETDockable != 0);
    bool docked = mdlWindow_dockStateGet(db) != WINDOW_DOCKSTATE_FLOATING;
    // A floating dialog gets position 0, so neither the top mark (3) nor the bottom mark (4) is
    // set below.
    int position = docked ? mdlWindow_dockPositionGet(db) : 0;
    for (Int32 barId : {DRAFTDIALOG_ITEM_MenuBar, DRAFTDIALOG_ITEM_PopupList})
    {
        RawItemHdr* bar = ddMenuBar(db, barId);
        bool inMenuBar = barId == DRAFTDIALOG_ITEM_MenuBar;
        MenuRef* show = ddMenu(bar, DRAFTDIALOG_MENU_Show);
        ddMark(show, DRAFTDIALOG_MENUITEM_MenuBar, slot->iMenuBar);
        ddMark(show, DRAFTDIALOG_MENUITEM_ToolBox, slot->iToolBox);
        ddMark(show, DRAFTDIALOG_MENUITEM_Symbology, slot->iSymbology);
        ddMark(show, DRAFTDIALOG_MENUITEM_ListBox, slot->iListBox);
        ddMark(show, DRAFTDIALOG_MENUITEM_ToolsMenu, slot->iToolsMenu);
        ddMark(show, DRAFTDIALOG_MENUITEM_EmptyGroups, slot->iShowEmptyGroups);
        /* a mark: the lists are narrowed to the marked types */
        for (const auto& type : kDdTypeButtons)
            ddMark(show, type.menuItem, slot->ulFeatureTypeMask != FEATURELIST_MASK_ALL &&
                                            !draftDialog_checkFeatureTypeMask(slot, type.type));
        MenuRef* tools = ddMenu(bar, DRAFTDIALOG_MENU_ToolBox);
        ddMark(tools, DRAFTDIALOG_MENUITEM_TypeTools, slot->iFeatureTypeFilterTools);
        ddMark(tools, DRAFTDIALOG_MENUITEM_LocateTools, slot->iLocateFilterTools);
        ddMark(tools, DRAFTDIALOG_MENUITEM_MenuSizeTools, slot->iMenuSizeTools);
        ddMark(tools, DRAFTDIALOG_MENUITEM_TearOffTools, slot->iTearOffHideTools);
        ddMark(tools, DRAFTDIALOG_MENUITEM_InterfaceTools, slot->iInterfaceTools);
        ddMark(tools, DRAFTDIALOG_MENUITEM_StringTools, slot->iStringFilterTools);
        if (inMenuBar)
        {
            MenuRef* menus = ddMenu(bar, DRAFTDIALOG_MENU_Menus);
            ddMark(menus, DRAFTDIALOG_MENUITEM_AppendFeature, slot->iMenuAppendToFeature);
            ddMark(menus, DRAFTDIALOG_MENUITEM_AppendGroup, slot->iMenuAppendToGroup);
        }
        MenuRef* face = ddMenu(bar, DRAFTDIALOG_MENU_Interface);
        ddMark(face, DRAFTDIALOG_MENUITEM_DockTop, position == 3);
        ddMark(face, DRAFTDIALOG_MENUITEM_DockBottom, position == 4);
        ddMark(face, DRAFTDIALOG_MENUITEM_NETDockable, slot->iNETDockable);
        ddMark(face, DRAFTDIALOG_MENUITEM_Tabs, slot->iUseTabs);
        ddMark(face, DRAFTDIALOG_MENUITEM_Tree, slot->iUseTree);
        // These commands belong to docking at the top or bottom and are not offered while the
        // dialog uses .NET docking.
        for (Int32 item : {DRAFTDIALOG_MENUITEM_DockTop, DRAFTDIALOG_MENUITEM_DockBottom, DRAFTDIALOG_MENUITEM_FitWidth})
            ddEnableMenuItem(face, item, !slot->iNETDockable);
        // Needs a docked dialog in both bars. The menu bar's item is also disabled when the dialog
        // is .NET dockable, whereas the popup list's item stays enabled.
        ddEnableMenuItem(face, DRAFTDIALOG_MENUITEM_RestoreHeight, docked && (!inMenuBar || !slot->iNETDockable));
    }
    // The docking prompt setting is global, so a change made in one dialog must show in the others
    // as well.
    for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
        if (MSDialog* other = mdlDialog_find(id, nullptr))
            draftDialog_updateDockingPrompt(other);
    draftDialog_updateListBoxItems(db);
    ddEnableItem(db, DRAFTDIALOG_ITEM_ToolsMenu, true);
    // Comes after the list update, which may have copied the global filter mode into the slot.
    // Earlier, this line would overwrite that global value before it was taken over.
    gSettings.dialog.draft.iActiveFilter = slot->iActiveFilter;
}

// Fits the menus and toolbox buttons to the selection. It also leaves the two iActiveFeature
// values behind, and draftDialog_resize reads them to choose between the paired buttons, so the
// selection has to be evaluated before the layout.
void draftDialog_updateByFeature(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* feature, int menuType, int selections)
{
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    // Reset first, so that no selection or a multiple one does not keep the state of the feature
    // selected before.
    draft.iActiveFeatureSeparateMenu = 0;
    draft.iActiveFeatureHide = 0;
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    bool group = ddIsGroup(feature);
    bool hideAvailable = false, groupAvailable = false, multipleAvailable = false;
    if (selections == 1 && slot)
    {
        // Hiding is offered for a single selection in menu type 1; tearing off needs a single
        // group.
        hideAvailable = menuType == 1;
        groupAvailable = group;
        if (feature)
        {
            draft.iActiveFeatureSeparateMenu = (feature->iFlags & QXFEATURE_FLAG_SeparateMenu) != 0;
            draft.iActiveFeatureHide = (feature->iFlags & QXFEATURE_FLAG_HiddenInShortMenu) != 0;
        }
    }
    else if (selections > 1)
        multipleAvailable = true;
    // The label names what the command will do, so a hidden group reads "Show Group". Without a
    // single selection the hidden state is 0 and the wording is the one for hiding.
    const wchar_t* hideLabel = group ? (draft.iActiveFeatureHide ? L"~Show Group" : L"~Hide Group")
                                     : (draft.iActiveFeatureHide ? L"~Show Feature" : L"~Hide Feature");
    for (Int32 barId : {DRAFTDIALOG_ITEM_MenuBar, DRAFTDIALOG_ITEM_PopupList})
    {
        MenuRef* tools = ddMenu(ddMenuBar(db, barId), DRAFTDIALOG_MENU_Tools);
        ddEnableMenuItem(tools, DRAFTDIALOG_MENUITEM_TearOff, groupAvailable);
        ddEnableMenuItem(tools, DRAFTDIALOG_MENUITEM_Hide, hideAvailable);
        // Several selected features are enough for a dropdown, while tearing off needs one group.
        ddEnableMenuItem(tools, DRAFTDIALOG_MENUITEM_Dropdown, groupAvailable || multipleAvailable);
        if (barId == DRAFTDIALOG_ITEM_PopupList)
            ddEnableMenuItem(tools, DRAFTDIALOG_MENUITEM_SetDropdown, groupAvailable || multipleAvailable);
        int index = tools ? mdlDialog_menuBarFindItem(tools, DRAFTDIALOG_MENUITEM_Hide) : -1;
        if (index >= 0)
            mdlDialog_textPDMItemSetLabel(tools, index, hideLabel);
    }
    // The buttons are hidden first and the suitable ones shown again below, so leaving early with
    // no toolbox or a short one keeps them hidden.
    for (const auto& type : kDdTypeButtons)
    {
        ddShowItem(db, type.on, false);
        ddShowItem(db, type.off, false);
    }
    for (Int32 id : {DRAFTDIALOG_ITEM_TearOff, DRAFTDIALOG_ITEM_ReAttach, DRAFTDIALOG_ITEM_Hide, DRAFTDIALOG_ITEM_Show})
        ddShowItem(db, id, false);
    if (!slot || !slot->iToolBox || slot->iShortToolBar)
        return;
    if (slot->iFeatureTypeFilterTools)
        for (const auto& type : kDdTypeButtons)
            ddShowItem(db, ddTypeFilterOn(slot, type.type) ? type.on : type.off, true);
    if (slot->iTearOffHideTools)
    {
        if (groupAvailable)
        {
            // The button offers the opposite of the present state: a torn-off group can be
            // re-attached, another one torn off.
            Int32 id = draft.iActiveFeatureSeparateMenu ? DRAFTDIALOG_ITEM_ReAttach : DRAFTDIALOG_ITEM_TearOff;
            ddShowItem(db, id, true);
            ddEnableItem(db, id, true);
        }
        if (hideAvailable)
        {
            Int32 id = draft.iActiveFeatureHide ? DRAFTDIALOG_ITEM_Show : DRAFTDIALOG_ITEM_Hide;
            ddShowItem(db, id, true);
            ddEnableItem(db, id, true);
        }
    }
    if (slot->iStringFilterTools)
    {
        // strncpy writes no closing zero when the text fills the space, so the last byte is set by
        // hand. The text goes from the global filter to the slot, not the other way round.
        std::strncpy(slot->cStringFilterA, draft.cActiveFilterStringA, sizeof slot->cStringFilterA - 1);
        slot->cStringFilterA[sizeof slot->cStringFilterA - 1] = 0;
        slot->iActiveFilter = draft.iActiveFilter;
        // There is something to clear only when the filter text is not empty.
        ddEnableItem(db, DRAFTDIALOG_ITEM_FilterClear, slot->cStringFilterA[0] != 0);
    }
}

// Returns the first selected feature and puts the number of selected rows in count. In list mode
// the row gives an id that is looked up under root; in tree mode the row holds the feature's
// address and root is not used. The count can be above 0 while the result is null.
QXLIB_SYMBOLOGYFEATURE* draftDialog_getFirstSelectedFeature(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* root, int* count)
{
    if (count)
        *count = 0;
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    if (!slot)
        return nullptr;
    QXLIB_SYMBOLOGYFEATURE* first = nullptr;
    int selected = 0;
    if (slot->iUseTree)
    {
        DialogItem* tree = ddItem(db, RTYPE_Tree, DRAFTDIALOG_ITEM_Tree);
        TreeModel* model = tree ? mdlDialog_treeGetTreeModelP(tree->rawItemP) : nullptr;
        // The selection is reported cell by cell, so a row can come up more than once in
        // succession. Comparing with the last row counts it once: rows 2, 2 and 5 give 2.
        bool found = true;
        int lastRow = -1;
        for (int row = -1, col = 0;
             model && mdlDialog_treeGetNextSelection(&found, &row, &col, tree->rawItemP) == SUCCESS && found;)
        {
            if (row == lastRow)
                continue;
            lastRow = row;
            ++selected;
            TreeNode* node = mdlTreeModel_getDisplayedNodeAtIndex(model, row);
            Int64 held = 0;
            // Later rows are counted but not read once a feature is found. The "Loaded Tables" row
            // holds the forest, so selecting it yields the first table.
            if (!first && node && mdlListCell_getInfoFieldInt64(mdlTreeNode_getCellAtIndex(node, 0), 0, &held) == SUCCESS)
                first = reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(held));
        }
    }
    else
    {
        DialogItem* list = ddItem(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX);
        if (!list)
            return nullptr;
        // A negative id means that no feature could be taken from the list, and first stays null.
        int id = featureListBox_getSelectedId(list->rawItemP, nullptr, nullptr, nullptr);
        if (id >= 0)
            first = feature_getById(root, id);
        bool found = true;
        int lastRow = -1;
        for (int row = -1, col = 0; mdlDialog_listBoxGetNextSelection(&found, &row, &col, list->rawItemP) == SUCCESS &&
                                    found;)
            if (row != lastRow)
            {
                lastRow = row;
                ++selected;
            }
    }
    if (count)
        *count = selected;
    return first;
}

// Reads the selection, adapts menus and buttons to it and then lets the items take up the new
// state.
void draftDialog_updateListBoxItems(MSDialog* db)
{
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    if (!slot)
        return;
    int count = 0;
    auto* root = reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(slot->runData));
    QXLIB_SYMBOLOGYFEATURE* feature = draftDialog_getFirstSelectedFeature(db, root, &count);
    draftDialog_updateByFeature(db, feature, gSettings.dialog.draft.iActiveMenuType, count);
    // Comes last, so that the items synchronise with the values set by the call above.
    mdlDialog_itemsSynch(db);
}

/* ---- layout ---- */

int draftDialog_getDialogHeight(const DRAFT_DIALOG_SETTINGS* slot)
{
    if (!slot)
        return 0;
    // Adds up the parts that are switched on. With a font height of 12, a menu bar, toolbox and
    // list give 18 + 37 + 41 = 96.
    int height = 0;
    if (slot->iMenuBar)
    {
        auto* db = reinterpret_cast<MSDialog*>(static_cast<uintptr_t>(slot->runDialog));
        height += mdlDialog_fontGetHeight(db) * 3 / 2;
    }
    if (slot->iToolBox)
        height += 37;
    if (slot->iListBox)
        height += 41;
    return height;
}

// Works from the slot alone, without looking at the items. Locate, type and string tools together
// give 126 + 90 + 96 + 30 = 342, and type tools alone give 18 + 90 = 108.
int draftDialog_getToolBoxWidth(const DRAFT_DIALOG_SETTINGS* slot)
{
    if (!slot || !slot->iToolBox)
        return 0;
    bool others = slot->iFeatureTypeFilterTools || slot->iTearOffHideTools || slot->iInterfaceTools ||
                  slot->iMenuSizeTools || slot->iStringFilterTools;
    int width = 0;
    if (slot->iShortToolBar)
        width = 126;
    else
    {
        width = slot->iLocateFilterTools ? 126 : 18;
        if (slot->iFeatureTypeFilterTools)
            width += 90;
        if (slot->iTearOffHideTools)
            width += 72;
        if (slot->iInterfaceTools)
            width += 90;
        if (slot->iMenuSizeTools)
            width += 72;
        if (slot->iStringFilterTools)
            width += 96;
    }
    // The gap between the locate tools and the rest is needed only when both are switched on.
    if (slot->iLocateFilterTools && others)
        width += 30;
    return width;
}

/* the toolbox's icons, dialog units */
#define DD_ICON_SIZE 28

/* Places an item (every item of that id) at x, y, keeping its size. */
static void ddPlace(MSDialog* db, Int32 id, int x, int y)
{
    for (int i = 0, n = mdlDialog_itemGetCount(db); i < n; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
        {
            // Starts from the present extent, so width and height survive. The coordinates are 16
            // bits wide, so positions have to stay within that range.
            Sextent extent = item->extent;
            extent.x = static_cast<Int16>(x);
            extent.y = static_cast<Int16>(y);
            mdlDialog_itemSetExtent(db, i, &extent, false);
        }
}

/* One toolbox button pair at x: both at one place, the on or the off member shown. */
static void ddPair(MSDialog* db, Int32 on, Int32 off, int x, int y, bool shown, bool isOn)
{
    // Since both buttons lie at the same place, draftDialog_updateByFeature can swap them by
    // showing and hiding, without a new layout.
    ddPlace(db, on, x, y);
    ddPlace(db, off, x, y);
    ddShowItem(db, on, shown && isOn);
    ddShowItem(db, off, shown && !isOn);
}

// Places the items from the slot's settings: x runs through the toolbox from left to right, y down
// to the list, and needed gathers the least height in dialog units. With setSize false just the
// items are placed. A width of 0 or less means fitting the height to the content.
void draftDialog_resize(MSDialog* db, int width, int height, bool setSize)
{
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    if (!slot)
        return;
    const int icon = DD_ICON_SIZE;
    int x = 12, y = 6;
    if (slot->iMenuBar)
        y += mdlDialog_fontGetHeight(db) * 3 / 2;
    int needed = y;
    bool toolBox = slot->iToolBox != 0;
    // The short toolbox counts only together with the locate tools. Without them it would be
    // empty, so the full one is shown.
    bool full = toolBox && !(slot->iShortToolBar && slot->iLocateFilterTools);
    bool locate = toolBox && slot->iLocateFilterTools;
    ddPlace(db, DRAFTDIALOG_ITEM_Locate, x, y);
    ddShowItem(db, DRAFTDIALOG_ITEM_Locate, locate);
    bool flagFilterOn = slot->ulFeatureFlagMask != FEATURELIST_MASK_ALL;
    // The button that switches the filter off is passed as the on member, so it appears while the
    // flag mask narrows the list.
    ddPair(db, DRAFTDIALOG_ITEM_FilterOff, DRAFTDIALOG_ITEM_Filter, x + icon + 6, y, locate, flagFilterOn);
    ddPlace(db, DRAFTDIALOG_ITEM_ToolsPopup, x + 2 * icon + 12, y);
    ddShowItem(db, DRAFTDIALOG_ITEM_ToolsPopup, locate);
    ddPlace(db, DRAFTDIALOG_ITEM_ToolsMenu, x + 3 * icon + 18, y);
    ddShowItem(db, DRAFTDIALOG_ITEM_ToolsMenu, locate);
    // Four icons, the gaps between them and 30 units before the next part: 4 * 28 + 24 + 30 = 166,
    // so x goes from 12 to 178.
    if (locate)
        x += 4 * icon + 24 + 30;
    /* each group: its box, 6 units, its buttons 18 apart, then 30 units to the next */
    auto group = [&](Int32 box, bool on, int buttons) {
        // A hidden group leaves x alone, so the following groups close up. The start is returned
        // in both cases because the hidden buttons are placed too. Four buttons shown from x = 12
        // start at 18, and the next group begins at 18 + 72 + 30 = 120.
        bool shown = full && on;
        ddPlace(db, box, x, y);
        ddShowItem(db, box, shown);
        int start = x + 6;
        if (shown)
            x = start + 18 * buttons + 30;
        return start;
    };
    int bx = group(DRAFTDIALOG_ITEM_TypeGroup, slot->iFeatureTypeFilterTools, 4);
    for (const auto& type : kDdTypeButtons)
    {
        ddPair(db, type.on, type.off, bx, y, full && slot->iFeatureTypeFilterTools, ddTypeFilterOn(slot, type.type));
        bx += 18;
    }
    bool tearOff = full && slot->iTearOffHideTools;
    bx = group(DRAFTDIALOG_ITEM_TearOffGroup, slot->iTearOffHideTools, 3);
    // Which button of a pair is shown depends on the state that draftDialog_updateByFeature stored
    // for the selected feature.
    ddPair(db, DRAFTDIALOG_ITEM_ReAttach, DRAFTDIALOG_ITEM_TearOff, bx, y, tearOff,
           gSettings.dialog.draft.iActiveFeatureSeparateMenu != 0);
    ddPair(db, DRAFTDIALOG_ITEM_Show, DRAFTDIALOG_ITEM_Hide, bx + 18, y, tearOff,
           gSettings.dialog.draft.iActiveFeatureHide != 0);
    ddPlace(db, DRAFTDIALOG_ITEM_AllGroups, bx + 36, y);
    ddShowItem(db, DRAFTDIALOG_ITEM_AllGroups, tearOff);
    bool face = full && slot->iInterfaceTools;
    bx = group(DRAFTDIALOG_ITEM_InterfaceGroup, slot->iInterfaceTools, 4);
    ddPair(db, DRAFTDIALOG_ITEM_ListBoxOn, DRAFTDIALOG_ITEM_ListBoxOff, bx, y, face, slot->iListBox != 0);
    ddPair(db, DRAFTDIALOG_ITEM_ToolBoxOn, DRAFTDIALOG_ITEM_ToolBoxOff, bx + 18, y, face, slot->iToolBox != 0);
    ddPair(db, DRAFTDIALOG_ITEM_MenuBarOn, DRAFTDIALOG_ITEM_MenuBarOff, bx + 36, y, face, slot->iMenuBar != 0);
    ddPair(db, DRAFTDIALOG_ITEM_ToolsMenuOn, DRAFTDIALOG_ITEM_ToolsMenuOff, bx + 54, y, face, slot->iToolsMenu != 0);
    bool size = full && slot->iMenuSizeTools;
    bx = group(DRAFTDIALOG_ITEM_MenuSizeGroup, slot->iMenuSizeTools, 3);
    ddPair(db, DRAFTDIALOG_ITEM_MenuType, DRAFTDIALOG_ITEM_MenuTypeOff, bx, y, size,
           gSettings.dialog.draft.iActiveMenuType == 1);
    ddPair(db, DRAFTDIALOG_ITEM_MenusAcross, DRAFTDIALOG_ITEM_MenusAcrossOff, bx + 18, y, size, slot->iMenusAcross != 0);
    ddPlace(db, DRAFTDIALOG_ITEM_FitWidth, bx + 36, y);
    ddShowItem(db, DRAFTDIALOG_ITEM_FitWidth, size);
    bool strings = full && slot->iStringFilterTools;
    // Passed as having no buttons because its controls are not 18 units apart. The true width is
    // put into x below: a start of 18 leads to 18 + 24 + 36 + 18 + 30 = 126.
    bx = group(DRAFTDIALOG_ITEM_StringGroup, slot->iStringFilterTools, 0);
    ddPlace(db, DRAFTDIALOG_ITEM_FilterMode, bx, y);
    ddPlace(db, DRAFTDIALOG_ITEM_FilterText, bx + 24, y);
    ddPlace(db, DRAFTDIALOG_ITEM_FilterClear, bx + 24 + 36, y);
    for (Int32 id : {DRAFTDIALOG_ITEM_FilterMode, DRAFTDIALOG_ITEM_FilterText, DRAFTDIALOG_ITEM_FilterClear})
        ddShowItem(db, id, strings);
    if (strings)
        x = bx + 24 + 36 + 18 + 30;
    // The two share one place at the end of the toolbox, and while it is shown exactly one of them
    // is visible.
    ddPlace(db, DRAFTDIALOG_ITEM_Collapse, x, y);
    ddPlace(db, DRAFTDIALOG_ITEM_Expand, x, y);
    ddShowItem(db, DRAFTDIALOG_ITEM_Collapse, toolBox && full);
    ddShowItem(db, DRAFTDIALOG_ITEM_Expand, toolBox && !full);
    if (toolBox)
    {
        // y moves the top of the list down and needed raises the least height, so both grow by the
        // same 34 units.
        y += icon + 6;
        needed += icon + 6;
    }
    // Menus across and the Tools menu act on the menu bar, so their buttons are disabled when it
    // is off.
    ddEnableItem(db, DRAFTDIALOG_ITEM_MenusAcross, slot->iMenuBar != 0);
    ddEnableItem(db, DRAFTDIALOG_ITEM_MenusAcrossOff, slot->iMenuBar != 0);
    ddEnableItem(db, DRAFTDIALOG_ITEM_ToolsMenuOn, slot->iMenuBar != 0);
    ddEnableItem(db, DRAFTDIALOG_ITEM_ToolsMenuOff, slot->iMenuBar != 0);
    ddEnableItem(db, DRAFTDIALOG_ITEM_AllGroups, slot->iListBox != 0);
    bool menuType = slot->iMenuSizeTools && (slot->iListBox || slot->iMenuBar);
    ddEnableItem(db, DRAFTDIALOG_ITEM_MenuType, menuType);
    ddEnableItem(db, DRAFTDIALOG_ITEM_MenuTypeOff, menuType);
    // List and tree take the same place and at most one is shown; this is the one that gets the
    // remaining space below.
    Int32 listId = slot->iUseTree ? DRAFTDIALOG_ITEM_Tree : DRAFTDIALOG_LISTBOX;
    ddPlace(db, DRAFTDIALOG_LISTBOX, 6, y);
    ddPlace(db, DRAFTDIALOG_ITEM_Tree, 6, y);
    ddShowItem(db, DRAFTDIALOG_LISTBOX, slot->iListBox && !slot->iUseTree);
    ddShowItem(db, DRAFTDIALOG_ITEM_Tree, slot->iListBox && slot->iUseTree);
    if (slot->iListBox)
        needed += 41;
    // A dialog docked the .NET way keeps the size it has, so neither the window nor the list is
    // resized here.
    bool tabbed = slot->iNETDockable && mdlWindow_dockStateGet(db) != WINDOW_DOCKSTATE_FLOATING;
    if (!setSize || tabbed)
        return;
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    // The layout is reckoned in dialog units and the window in pixels, so the two must not be
    // compared before this conversion.
    int neededPixels = mdlDialog_toPixels(db, needed);
    int newWidth = width > 0 ? width : extent.corner.x - extent.origin.x + 2;
    // A requested height is raised to what the parts need: with 90 needed, 60 becomes 90 and 200
    // stays. Without a width the requested height is ignored and the needed one used.
    int newHeight = width > 0 ? (height > neededPixels ? height : neededPixels) : neededPixels;
    extent.corner.x = extent.origin.x + newWidth - 1;
    // The corner is the last pixel inside the window: an origin of 50 and a height of 200 give
    // 249.
    extent.corner.y = extent.origin.y + newHeight - 1;
    mdlWindow_extentSet(db, &extent);
    /* the list takes what the parts above leave */
    for (int i = 0, n = mdlDialog_itemGetCount(db); i < n; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == listId)
        {
            Sextent list = item->extent;
            // Back to dialog units, less 6 on either side, which matches the list's x of 6.
            int widthUnits = mdlDialog_toDCoord(db, newWidth) - 12;
            int heightUnits = mdlDialog_toDCoord(db, newHeight) - y - 6;
            // A window smaller than its upper parts gives a negative rest, which is cut to 0
            // before it is stored.
            list.width = static_cast<Int16>(widthUnits > 0 ? widthUnits : 0);
            list.height = static_cast<Int16>(heightUnits > 0 ? heightUnits : 0);
            mdlDialog_itemSetExtent(db, i, &list, false);
        }
}

// Undocks and docks again the docked dialogs numbered from firstNumber to firstNumber + count - 1,
// so that they take the width DRAFTDIALOG_DOCK_WIDTH. Floating and closed ones are passed over.
void draftDialog_redockWindows(int firstNumber, int count)
{
    for (int id = firstNumber; id < firstNumber + count; ++id)
    {
        MSDialog* db = mdlDialog_find(id, nullptr);
        if (!db || mdlWindow_dockStateGet(db) == WINDOW_DOCKSTATE_FLOATING)
            continue;
        // Must be read before the undocking, since a floating window has no side to return to.
        int position = mdlWindow_dockPositionGet(db);
        Point2d origin{0, 0};
        mdlWindow_undock(db, &origin);
        mdlWindow_dockWithWidth(db, position, 0, DRAFTDIALOG_DOCK_WIDTH);
    }
}

// Asks which way of docking to use and sets the slot's parts to suit. Just the settings change
// here; no dialog is laid out. Once the user has declined to see the question again, the call does
// nothing.
void draftDialog_promptDockingMode(DRAFT_DIALOG_SETTINGS* slot, bool flag)
{
    if (!slot || !gSettings.dialog.draft.docking.biPromptShowAgain)
        return;
    static const MSWChar* const kChoices[] = {
        L"Show the Drafting menu-bar only at the top/bottom (legacy docking)",
        L"Show the Drafting list-box and toolbox on the left/right (.NET docking)", nullptr};
    // The preselected answer follows the present layout: a menu bar without a list stands for the
    // first choice, everything else for the second.
    int choice = slot->iMenuBar && !slot->iListBox ? 0 : 1;
    bool again = true;
    int answer = mdlDialog_openChoiceBox(
        MSGBOX_RADIO_TOGGLE_1302, L"Quillmarsh Draft .NET Docking",
        L"Quillmarsh Draft now supports .NET Window Docking.\n\nThis allows windows to be docked on the left/right, "
        L"unpinned and hidden until the mouse is hovered over the window title. Alternatively, you can choose to use "
        L"the older method of docking the menu-bar at the top or bottom. To alternate between these methods, choose "
        L"the menu item 'Tools > Interface > .NET Dockable'",
        kChoices, &choice, L"Show this message again in the future.", &again, MSGBOX_ICON_QUESTION);
    // Cancelling keeps the layout as it was and also ignores the box about showing the question
    // again.
    if (answer != ACTIONBUTTON_OK)
        return;
    gSettings.dialog.draft.docking.biPromptShowAgain = again;
    slot->iSymbology = 0;
    if (choice == 0)
    {
        slot->iMenuBar = 1;
        slot->iListBox = 0;
        slot->iToolBox = 0;
        // The command toggles, so it is queued only under a condition; sent without need it would
        // switch to the mode that was not chosen.
        if (flag)
            mdlDialog_cmdNumberQueue(false, DRAFTDIALOG_CMD_ToggleNETDock, L"", gSettings.appTaskId);
    }
    else
    {
        slot->iMenuBar = 0;
        slot->iListBox = 1;
        slot->iToolBox = 1;
        if (!flag && !slot->iNETDockable)
            mdlDialog_cmdNumberQueue(false, DRAFTDIALOG_CMD_ToggleNETDock, L"", gSettings.appTaskId);
    }
}

/* ---- tree ---- */

static QXLIB_SYMBOLOGYFEATURE* ddTreeFeature(const TreeNode* node)
{
    // The first cell's info field 0 holds the feature's address as a 64-bit number, as
    // ddTreeAddRow wrote it. A missing node or unreadable field gives null.
    Int64 held = 0;
    if (!node || mdlListCell_getInfoFieldInt64(mdlTreeNode_getCellAtIndex(node, 0), 0, &held) != SUCCESS)
        return nullptr;
    return reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(held));
}

/* A row of the tree: its text, the feature it holds and its icon (a group's closed one). */
static TreeNode* ddTreeAddRow(TreeNode* parent, const wchar_t* text, QXLIB_SYMBOLOGYFEATURE* feature, bool group,
                              Int32 icon)
{
    TreeNode* node = mdlTreeNode_addChild(parent, group);
    ListCell* cell = node ? mdlTreeNode_getCellAtIndex(node, 0) : nullptr;
    if (!cell)
        return nullptr;
    mdlListCell_setDisplayText(cell, text);
    // The address is all the row keeps of the feature, so a tree must not be used after its
    // features are gone.
    mdlListCell_setInfoFieldInt64(cell, 0, static_cast<Int64>(reinterpret_cast<uintptr_t>(feature)));
    // Marks the row as not yet given its children; draftDialog_fillTreeNode sets it to 1.
    mdlListCell_setInfoField(cell, DRAFTDIALOG_TREE_INFO_Filled, 0);
    if (icon)
        mdlListCell_setIcon(cell, RTYPE_Icon, icon, mdlSystem_getCurrMdlDesc());
    return node;
}

// The row is hung directly below the model's root node, and draftDialog_fillTreeNode recognises it
// by that depth. It holds the first table of the forest.
TreeNode* draftDialog_addTreeRoot(TreeModel* model, QXLIB_SYMBOLOGYFEATURE* forest)
{
    return model ? ddTreeAddRow(mdlTreeModel_getRootNode(model), L"Loaded Tables", forest, true, 39156) : nullptr;
}

// Adds the children of one row. It neither tests the filled mark nor removes rows already there,
// so a second call on the same row would add them again; the caller has to look at the mark first.
void draftDialog_fillTreeNode(MSDialog* db, TreeNode* node)
{
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    ListCell* nodeCell = node ? mdlTreeNode_getCellAtIndex(node, 0) : nullptr;
    if (!slot || !nodeCell)
        return;
    QXLIB_SYMBOLOGYFEATURE* feature = ddTreeFeature(node);
    /* the "Loaded Tables" row holds the forest: its children are the tables themselves */
    TreeNode* parent = mdlTreeNode_getParent(node);
    // The row whose parent has no parent is "Loaded Tables". Its feature is itself the first child
    // to show, whereas other rows start from their feature's first child.
    bool isRootRow = parent && !mdlTreeNode_getParent(parent);
    QXLIB_SYMBOLOGYFEATURE* first = isRootRow ? feature : (feature ? feature->pFirstChild : nullptr);
    // Set before the children are looked at, so a group whose members are all filtered out also
    // counts as filled.
    mdlListCell_setInfoField(nodeCell, DRAFTDIALOG_TREE_INFO_Filled, 1);
    const char* filter = draftDialog_getFilterString(draftDialog_getSlot(db));
    // With empty groups shown, or with neither text nor type filter set, the whole branch is
    // filled by recursion. Otherwise a group's row stays unfilled, with its mark at 0.
    bool fillAtOnce = slot->iShowEmptyGroups || (!filter && slot->ulFeatureTypeMask == FEATURELIST_MASK_ALL);
    for (QXLIB_SYMBOLOGYFEATURE* child = first; child; child = child->pNext)
    {
        // A child that fails this test is left out together with everything below it, as no row is
        // made from which its members could be reached.
        if (!featureListBox_isFeatureShown(child, &gSettings.currentUser, gSettings.config.bFeaturesShowHidden != 0, 0,
                                           slot->ulFeatureFlagMask, slot->ulFeatureTypeMask, filter,
                                           slot->iActiveFilter, false, 0, FEATURELIST_MODE_Draft))
            continue;
        bool group = ddIsGroup(child);
        std::wstring text = ddLabel(child, false);
        // The open-folder flag is masked out for the lookup only, so the feature's own flags do
        // not change.
        Int32 icon = feature_getIconByType(child->iFlags & ~QXFEATURE_FLAG_FolderOpen, child->dialog.iType, false,
                                           ddIsTableRoot(child));
        TreeNode* row = ddTreeAddRow(node, text.c_str(), child, group, icon);
        /* later groups wait until they are expanded */
        if (row && group && fillAtOnce)
            draftDialog_fillTreeNode(db, row);
    }
}
