/* The dialog manager, headless: dialogs and items built from resource tables, hooks
   called with the host's messages, item values bound to access strings, modal runs
   answered from the script. */
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include "core/hostUtil.h"
#include "host/testing.h"
#include "mdlCExpr.h"
#include "mdlDataObject.h"
#include "mdlDialogScroll.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "host/testingDlg.h"
#include "host/testingListBox.h"
#include "ui.h"

using hostTesting::HostEvent;

namespace {

// One entry of a menu. Entries built from a menu resource by mdlDialog_menuBarInsertMenu fill in
// the search id, label and command and keep the defaults below for the rest;
// mdlDialog_textPDMItemIns sets nearly all the fields from its argument.
struct MenuItemState
{
    Int32        searchId = 0;
    std::wstring label;
    UInt64       cmdNumber = 0;
    bool         enabled = true;
    // 1 or 2 when inserted: mdlDialog_textPDMItemIns turns any value but 2 into 1.
    // mdlDialog_textPDMItemSetMark stores what it is given.
    int          mark = 1;
    int          mnemonic = 0;
    // 0 means no hook, because findHook answers null for id 0; choosing the item then just queues
    // its command.
    long         hookId = 0;
    Int32        itemArg = 0;
    std::wstring commandString;
    Int32        subMenuId = 0;
    bool         separator = false;
    // The application whose hook table and scope serve this item. Null makes chooseMenuItem fall
    // back to the owner of the menu.
    MdlDesc*     owner = nullptr;
    UInt32       iconType = 0;
    Int32        iconId = 0;
    Int64        value = 0;
};

/* insertions left before the host refuses them; -1: never */
int gMenuInsertsLeft = -1;
/* item-list loads left before the host refuses them; -1: never */
int gItemLoadsLeft = -1;
/* the dialog font height tests set; 0: the host's own */
int gFontHeight = 0;

} // namespace

// One menu of a menu bar, owned by the bar's Item through a unique_ptr, so a MenuRef* handed to
// callers stays valid while other menus come and go and ends when this menu is deleted.
struct MenuRef
{
    Int32                      id;
    std::wstring               label;
    bool                       enabled = true;
    // The application current when the menu was inserted; dialogsForget uses it to take the menu
    // away again.
    MdlDesc*                   owner;
    // Held by value: inserting an item can move the others, so pointers to an item or its strings
    // do not survive a change of this list.
    std::vector<MenuItemState> items;
    // Cascades sit in the same list as the bar's own menus and are found by id, but are skipped
    // when menus are counted or fetched by index.
    bool                       cascade = false;   /* opened by items, not shown on the bar */
};

namespace {

// The state of one dialog item of whatever type, with the fields of all types side by side. The
// public DialogItem and the RawItemHdr point at each other and into this object, so an Item must
// stay at one address: dialogs hold it by unique_ptr and move the pointer, not the object. Models,
// string lists and trees are borrowed; the destructor frees the compiled expression alone.
struct Item
{
    DialogItem           pub{};
    RawItemHdr           raw{};
    // The resource entry the item was made from. It is kept by pointer, so the resource table must
    // outlive the item.
    const DialogItemRsc* rsc = nullptr;
    std::wstring         label, text, balloon;
    // The value of numeric items. For list boxes and combo boxes it is the current row, -1 for
    // none; for option buttons the index of the chosen entry; for radio buttons 1 when this button
    // is the chosen one.
    Int64                lval = 0;
    bool                 enabled = true, visible = true;
    // The compiled access string; null means the item is bound to no variable, and setState then
    // succeeds without writing.
    hostUi::CompiledExpr* expr = nullptr;
    ListModel*           model = nullptr;
    StringList*          strList = nullptr;
    int                  numColumns = 1;
    TreeModel*           tree = nullptr;
    // Selected (row, column) cells of list boxes and trees. The order by row, then column, is what
    // nextSelection walks and what makes the first element the topmost selected row.
    std::set<std::pair<int, int>> selected;
    std::vector<std::wstring> columnTitles;
    std::vector<int>     columnWidths;                     /* list boxes: 0 until set */
    UInt64               cmdNumber = 0;
    int                  cmdSource = 0;
    UInt32               iconType = 0;
    Int32                iconId = 0;
    bool                 isDefault = false;
    std::vector<std::wstring> options;
    // Runs parallel to options and optionValues: entry i of each describes the same option, so the
    // three must be inserted into and cleared together.
    std::vector<bool>    optionEnabled;
    std::vector<Int32>   optionValues;                     /* option buttons: each entry's value */
    std::vector<std::unique_ptr<MenuRef>> menus;
    // Points into menus, so it must be reset when that menu is deleted.
    MenuRef*             selectedMenu = nullptr;   /* menu bars: the item last chosen */
    Int32                selectedSearchId = 0;
    // Set while the item's SYNCHRONIZE message runs, to keep a hook that synchronizes the same
    // item from being called again without end.
    bool                 synchronizing = false;
    // For combo boxes this is combined with the resource attributes when indexIsValue looks for
    // COMBOATTR_INDEXISVALUE.
    UInt32               infoAttributes = 0;   /* combo box and text attribute words */
    int                  textMaxSize = 0, textJustification = 0;
    std::wstring         textFormatDisplay, textFormatInternal, textMinimum, textMaximum;
    bool                 textMinimumSet = false, textMaximumSet = false;
    double               spinMinimum = 0, spinMaximum = 0, spinIncrement = 1;   /* spin boxes */
    bool                 spinMaximumSet = false;
    int                  topRow = 0;            /* multi-line texts and list boxes: the first row shown */
    int                  editRow = -1, editCol = -1;       /* list boxes: the cell being edited */
    // Cells of string lists that were switched off. With a list model the state lives in the
    // model's cells and this set is not used.
    std::set<std::pair<int, int>> disabled;                /* list boxes of string lists */
    int                  redraws = 0;                      /* list boxes: redraws asked for */
    const MSColorDescr*  textColour = nullptr;             /* null: the normal colour */
    int                  cursor = 0;                       /* multi-line texts: the insertion point */
    int                  selStart = 0, selEnd = 0;         /* multi-line texts: the highlighted range */
    int                  sortColumn = -1;                  /* list boxes: the column sorted on */
    UInt32               listInfo = 0;                     /* list boxes: attributes set (recorded) */
    std::vector<UInt32>  columnFlags;                      /* list boxes: per inserted column */
    std::vector<ListModelCompareFunc> columnSorts;         /* list boxes: title-click comparisons */
    int                  scrollMin = 0, scrollMax = 0, scrollStep = 1, scrollPage = 1;   /* scroll bars */

    ~Item() { hostUi::freeExpr(expr); }
};

// Items whose value is the string in text. Together with isNumericItem this decides which field
// get, set and synchronize use; a type in neither group, such as a push button, holds no value.
bool isTextItem(UInt32 type)
{
    return type == RTYPE_Text || type == RTYPE_MLText || type == RTYPE_ComboBox || type == RTYPE_Label ||
           type == RTYPE_SpinBox;
}

// Items whose value is the integer in lval.
bool isNumericItem(UInt32 type)
{
    return type == RTYPE_ToggleButton || type == RTYPE_RadioButton || type == RTYPE_OptionButton ||
           type == RTYPE_ListBox || type == RTYPE_ScrollBar || type == RTYPE_TabPageList ||
           type == RTYPE_ButtonGroup;
}

} // namespace

// One dialog or window, a view window or docking frame included; the last two have no resource, so
// no hook is found for them. A dialog from openDialog is owned by the Manager, which moves it from
// all to closed when it closes and frees it later, so that hooks still on the stack can keep using
// the pointer.
struct MSDialog
{
    Int32                              id;
    MdlDesc*                           owner;
    const DialogBoxRsc*                rsc;
    std::wstring                       title;
    // Replaced as a whole by mdlDialog_toolSettingsLoad. Code that calls hooks while walking it
    // goes by index, since an iterator would not survive the replacement.
    std::vector<std::unique_ptr<Item>> items;
    std::vector<std::unique_ptr<Item>> retired;   /* replaced items: freed once no hook can still see them */
    UInt32                             itemsGeneration = 0;   /* moves when the item list is replaced */
    // Starts as Cancel, so a modal run that nobody answers reports Cancel.
    int                                lastAction = ACTIONBUTTON_CANCEL;
    bool                               modal = false;
    bool                               open = true;
    // A close asked for while a hook of this dialog was running; afterHook carries it out when the
    // last hook returns.
    bool                               pendingClose = false;
    bool                               shown = false;
    bool                               closingByUser = false;   /* the user closes it (closeDialog) */
    bool                               unscripted = false;   /* a modal run no script step drove */
    // How many hook calls of this dialog are on the stack. closeNow tears nothing down while it is
    // above zero.
    int                                hookDepth = 0;
    void*                              userData = nullptr;
    BSIRect                            extent{};
    UInt32                             attributes = 0;
    UInt32                             interests = 0;   /* DIALOG_INTEREST_* its hook asked for */
    std::wstring                       cacheName;
    int                                dockState = WINDOW_DOCKSTATE_FLOATING;
    int                                dockPosition = 0;
    bool                               dockable = false;
    bool                               tabDockable = false;
    // Made by mdlWindow_setDockable and owned by this dialog. It is not in the list of open
    // windows.
    std::unique_ptr<MSDialog>          dockingParent;   /* the frame a dockable dialog sits in */
};

namespace {

/* The host's own dialogs. */
const DialogItemRsc kCmdWinItems[] = {{RTYPE_MenuBar, 1, {0, 0, 400, 20}, nullptr, nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kHostDialogs[] = {
    {DIALOGID_StatusBar, L"Status", 0, 0, {0, 0, 600, 20}, nullptr, 0},
    {DIALOGID_ToolSettings, L"Tool Settings", 0, 0, {0, 0, 300, 200}, nullptr, 0},
    {-2, L"Command Window", 0, 0, {0, 0, 400, 80}, kCmdWinItems, 1},
};
const Int32 kCmdWindowId = DIALOGID_CommandWindow;

// The state shared by all dialogs. A dialog made by openDialog is in all and in open; closing
// takes it out of open and moves it from all to closed, and hostUi::freeClosedDialogs empties
// closed once no dispatch is running. Tests feed the queues at the end, and modal runs and file
// choosers take their answers from them.
struct Manager
{
    // In opening order, the last being the front window; mdlWindow_toFront reorders it. View
    // windows are listed here too but are owned by viewWindows(), not by all.
    std::vector<MSDialog*>                 open;
    std::vector<std::unique_ptr<MSDialog>> all;       /* freed once no hook can still see them */
    std::vector<std::unique_ptr<MSDialog>> closed;
    MSDialog*                              focused = nullptr;
    std::map<long, PFDialogHook>           hostHooks;  /* hooks published with no application */
    // Pairs of dialog id and step. A modal run takes the first step with its id, so steps for
    // other dialogs may wait ahead of it.
    std::deque<std::pair<Int32, std::function<void(MSDialog*)>>> modalSteps;
    // Answers for single-file and folder choosers, oldest first. An empty string stands for a
    // cancelled chooser.
    std::deque<std::wstring>               fileAnswers;
    std::deque<std::vector<std::wstring>>  fileListAnswers;
};

// A function-local static, made at the first use, so it does not depend on the order in which
// other static objects are initialised.
Manager& mgr()
{
    static Manager m;
    return m;
}

// Looks for the dialog in the current application, then in every application, then among the
// host's own dialogs. An application's dialog therefore hides a host dialog with the same id. The
// owner is set together with a result: the application that has the resource, or null for a host
// dialog.
const DialogBoxRsc* findDialogRsc(Int32 id, MdlDesc** owner)
{
    auto fromApp = [&](MdlDesc* app) -> const DialogBoxRsc* {
        const MdlResourceEntry* e = hostUi::appResource(app, RTYPE_DialogBox, id);
        if (e && e->data)
        {
            *owner = app;
            return static_cast<const DialogBoxRsc*>(e->data);
        }
        return nullptr;
    };
    if (const DialogBoxRsc* r = fromApp(hostUi::current()))
        return r;
    for (MdlDesc* app : hostUi::applications())
        if (const DialogBoxRsc* r = fromApp(app))
            return r;
    for (const DialogBoxRsc& r : kHostDialogs)
        if (r.id == id)
        {
            *owner = nullptr;
            return &r;
        }
    return nullptr;
}

// Finds the hook in the owner's table first and in the host's table second, so hooks published
// with no application current also serve the dialogs of applications. With no owner just the
// host's table is searched.
PFDialogHook findHook(MdlDesc* owner, long id)
{
    if (!id)
        return nullptr;
    const auto& hooks = owner ? owner->hooks : mgr().hostHooks;
    auto it = hooks.find(id);
    if (it != hooks.end())
        return it->second;
    if (owner)
    {
        auto h = mgr().hostHooks.find(id);
        return h == mgr().hostHooks.end() ? nullptr : h->second;
    }
    return nullptr;
}

void closeNow(MSDialog* db);

// Ends one hook call. When the outermost one returns, a close that was put off is carried out;
// until then closeNow has to leave the dialog alone because a hook further up the stack is still
// using it.
void afterHook(MSDialog* db)
{
    if (--db->hookDepth == 0 && db->pendingClose && db->open)
    {
        // Cleared before the close, as closeNow sends messages that come back through here.
        db->pendingClose = false;
        closeNow(db);
    }
}

/* Sends a dialog message; the message as the hook left it is returned. */
DialogMessage sendDialog(MSDialog* db, int type, const std::function<void(DialogMessage&)>& fill = nullptr)
{
    // Zeroed, so a caller can read the answer fields even when there is no hook: createFailed and
    // cancel are then false and msgUnderstood stays false.
    DialogMessage m{};
    m.messageType = type;
    m.db = db;
    m.dialogId = db->id;
    m.userDataP = db->userData;
    // Windows without a resource, such as docking frames and view windows, have no hook id to look
    // up.
    PFDialogHook hook = db->rsc ? findHook(db->owner, db->rsc->hookId) : nullptr;
    if (!hook)
        return m;
    // Set before the call, so the hook has to clear it to say it did not handle the message.
    m.msgUnderstood = true;
    if (fill)
        fill(m);
    // Marks a dispatch in progress: freeClosedDialogs frees nothing while one runs, so a dialog or
    // item the hook closes or replaces stays readable until the callers are done.
    hostUi::Dispatch dispatch;
    hostUi::AppScope scope(db->owner);
    // Paired with the decrement in afterHook; a close asked for between the two is put off.
    ++db->hookDepth;
    hook(&m);
    afterHook(db);
    return m;
}

/* Sends an item message; the message as the hook left it is returned. */
DialogItemMessage sendItem(MSDialog* db, Item* it, int type, const std::function<void(DialogItemMessage&)>& fill = nullptr)
{
    DialogItemMessage m{};
    m.messageType = type;
    m.db = db;
    m.dialogId = db->id;
    m.dialogItemP = &it->pub;
    m.itemIndex = it->pub.itemIndex;
    m.msgUnderstood = false;
    PFDialogHook hook = it->rsc ? findHook(db->owner, it->rsc->hookId) : nullptr;
    if (!hook)
        return m;
    m.msgUnderstood = true;
    if (fill)
        fill(m);
    hostUi::Dispatch dispatch;
    hostUi::AppScope scope(db->owner);
    ++db->hookDepth;
    hook(&m);
    afterHook(db);
    return m;
}

Item* itemAt(MSDialog* db, int index)
{
    if (!db || index < 0 || index >= static_cast<int>(db->items.size()))
        return nullptr;
    return db->items[static_cast<size_t>(index)].get();
}

// Resolves a raw header through the item's index in the dialog's present list, not by the pointer
// itself. Null comes back for a header with no dialog or item, or an index past the end.
Item* itemOf(RawItemHdr* raw)
{
    if (!raw || !raw->ownerDialogP || !raw->itemP)
        return nullptr;
    return itemAt(raw->ownerDialogP, raw->itemP->itemIndex);
}

bool bound(const Item* it) { return it->expr != nullptr; }

// True for a combo box whose variable holds the number of the chosen row instead of its text. The
// flag may come from the resource or from mdlDialog_comboBoxSetInfo.
bool indexIsValue(const Item* it)
{
    return it->pub.type == RTYPE_ComboBox &&
           (((it->rsc ? it->rsc->attributes : 0) | it->infoAttributes) & COMBOATTR_INDEXISVALUE);
}

/* the first column of a combo box's string list, else its options */
std::vector<std::wstring> comboMembers(const Item* it)
{
    std::vector<std::wstring> out;
    if (it->strList)
    {
        // Rows are stored flat, so the step is the column count: six members in two columns give
        // members 0, 2 and 4, the texts of three rows.
        const long columns = it->numColumns > 0 ? it->numColumns : 1;
        for (long i = 0; i < mdlStringList_size(it->strList); i += columns)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, it->strList, i);
            out.push_back(text ? text : L"");
        }
        return out;
    }
    return it->options;
}

/* variable -> item */
void synchItem(MSDialog* db, Item* it)
{
    hostUi::Dispatch dispatch;   /* a hook replacing the items leaves this one alive until we are done */
    if (bound(it))
    {
        CExprResult var;
        std::wstring text;
        if (hostUi::evalExpr(it->expr, &var) == SUCCESS && hostUi::readVariableText(&text, var) == SUCCESS)
        {
            if (indexIsValue(it))
            {
                // The variable holds a row number: "2" shows the third member, and a number below
                // 0 or past the last member shows an empty text.
                const long n = std::wcstol(text.c_str(), nullptr, 10);
                const std::vector<std::wstring> members = comboMembers(it);
                it->text = n >= 0 && n < static_cast<long>(members.size()) ? members[static_cast<size_t>(n)] : L"";
            }
            else if (isTextItem(it->pub.type))
                it->text = text;
            else if (isNumericItem(it->pub.type))
            {
                // Parsed as a double and cut to an integer, so "3.7" becomes 3 and a text that is
                // no number becomes 0.
                Int64 n = static_cast<Int64>(std::wcstod(text.c_str(), nullptr));
                if (it->pub.type == RTYPE_ToggleButton)
                    it->lval = n != 0;
                else if (it->pub.type == RTYPE_RadioButton)
                    it->lval = n == it->rsc->onValue;
                else
                    it->lval = n;
                if (it->pub.type == RTYPE_ListBox)
                {
                    // The row in the variable becomes the whole selection, all its columns
                    // included. A negative value leaves nothing selected.
                    it->selected.clear();
                    for (int c = 0; it->lval >= 0 && c < it->numColumns; ++c)
                        it->selected.insert({static_cast<int>(it->lval), c});
                }
            }
        }
    }
    // A hook may call for this item's synchronization again from inside SYNCHRONIZE. The variable
    // is then read once more, but no second message is sent, which ends the recursion.
    if (!it->synchronizing)
    {
        it->synchronizing = true;
        sendItem(db, it, DITEM_MESSAGE_SYNCHRONIZE);
        it->synchronizing = false;
    }
}

/* item -> variable */
StatusInt setState(MSDialog* db, Item* it, bool* changed)
{
    *changed = false;
    if (!bound(it))
        return SUCCESS;
    CExprResult var;
    if (StatusInt st = hostUi::evalExpr(it->expr, &var))
        return st;
    StatusInt st = SUCCESS;
    if (indexIsValue(it))
    {
        const std::vector<std::wstring> members = comboMembers(it);
        const auto at = std::find(members.begin(), members.end(), it->text);
        // The row number goes to the variable: with members A, B, C the text "B" writes 1, and a
        // text that is not in the list writes -1. Equal texts resolve to the first of them.
        st = hostUi::writeVariableText(var, std::to_wstring(at == members.end() ? -1 : at - members.begin()), changed);
    }
    else if (isTextItem(it->pub.type))
        st = hostUi::writeVariableText(var, it->text, changed);
    else if (it->pub.type == RTYPE_RadioButton)
    {
        // A button that is off writes nothing; otherwise it would overwrite the value its
        // neighbour in the group has just stored.
        if (it->lval)
            st = hostUi::writeVariableText(var, std::to_wstring(it->rsc->onValue), changed);
    }
    else if (isNumericItem(it->pub.type))
        st = hostUi::writeVariableText(var, std::to_wstring(it->lval), changed);
    if (st == SUCCESS && *changed)
        for (size_t i = 0; i < db->items.size(); ++i)   /* items bound to the same variable follow */
        {
            Item* other = db->items[i].get();   /* by index: a hook may replace the list */
            // Two items count as bound to the same variable when their access strings are the same
            // text, character for character.
            if (other != it && other->rsc && other->rsc->accessStr && it->rsc->accessStr &&
                std::strcmp(other->rsc->accessStr, it->rsc->accessStr) == 0)
                synchItem(db, other);
        }
    return st;
}

/* Makes the item of the resource entry and appends it to the dialog; no message yet. */
Item* addItem(MSDialog* db, const DialogItemRsc& r)
{
    int i = static_cast<int>(db->items.size());
    auto it = std::make_unique<Item>();
    it->rsc = &r;
    it->pub.type = r.type;
    it->pub.id = r.id;
    it->pub.itemIndex = i;
    it->pub.extent = r.extent;
    // The corner is inclusive: x 10 with width 50 covers 10 to 59. Every place that sets the
    // extent has to keep this rectangle in step.
    it->pub.rect = BSIRect{{r.extent.x, r.extent.y}, {r.extent.x + r.extent.width - 1, r.extent.y + r.extent.height - 1}};
    it->pub.attributes = r.attributes;
    it->raw.ownerDialogP = db;
    it->raw.itemP = &it->pub;
    it->raw.accessStr = r.accessStr;
    it->label = r.label ? r.label : L"";
    // Points into the item's own label, so it has to be set again whenever the label is assigned.
    it->raw.labelP = it->label.c_str();
    it->pub.rawItemP = &it->raw;
    if (r.type == RTYPE_PushButton && r.onValue == ACTIONBUTTON_OK)
        it->isDefault = true;
    // No row is current yet; 0 would mean the first row.
    if (r.type == RTYPE_ListBox)
        it->lval = -1;
    if (r.options)
        for (const MSWChar* const* o = r.options; *o; ++o)
            it->options.push_back(*o);
    // Every option starts enabled and with its own index as its value.
    it->optionEnabled.assign(it->options.size(), true);
    for (size_t i = 0; i < it->options.size(); ++i)
        it->optionValues.push_back(Int32(i));
    // An empty access string counts as unbound, like a null one.
    if (r.accessStr && *r.accessStr)
    {
        StatusInt st;
        it->expr = hostUi::compileExpr(r.accessStr, &st);
    }
    // Moving the unique_ptr leaves the Item where it is, so the pointers set above stay good, also
    // when the vector grows.
    db->items.push_back(std::move(it));
    return db->items.back().get();
}

void showDialog(MSDialog* db);

// Opens a dialog, or returns the one already open under this id whatever modal and show say. The
// order is fixed: the dialog hook's CREATE, then CREATE for all items, then their values from the
// variables, then INIT for all items, and last the showing. So by its INIT an item finds all its
// siblings created and filled.
MSDialog* openDialog(Int32 dialogId, bool modal, bool show = true)
{
    for (MSDialog* db : mgr().open)
        if (db->id == dialogId)
            return db;
    MdlDesc* owner = nullptr;
    const DialogBoxRsc* rsc = findDialogRsc(dialogId, &owner);
    if (!rsc)
        return nullptr;
    hostUi::Dispatch dispatch;
    auto made = std::make_unique<MSDialog>();
    MSDialog* db = made.get();
    db->id = dialogId;
    db->owner = owner;
    db->rsc = rsc;
    db->modal = modal;
    db->title = rsc->title ? rsc->title : L"";
    db->attributes = rsc->attributes;
    db->extent = BSIRect{{rsc->extent.x, rsc->extent.y}, {rsc->extent.x + rsc->extent.width - 1, rsc->extent.y + rsc->extent.height - 1}};
    for (int i = 0; i < rsc->numItems; ++i)
        addItem(db, rsc->items[i]);
    // Listed before any hook runs, so that the hook's calls can find the dialog by its id and see
    // it as valid.
    mgr().all.push_back(std::move(made));
    mgr().open.push_back(db);
    DialogMessage created = sendDialog(db, DIALOG_MESSAGE_CREATE);
    // What the hook asked for in its answer to CREATE; sendDockedExtent checks it later.
    db->interests = created.u.create.interests;
    if (created.u.create.createFailed)
    {
        /* the hook refused: the dialog goes without its items having seen it */
        db->open = false;
        std::erase(mgr().open, db);
        auto& all = mgr().all;
        auto pos = std::find_if(all.begin(), all.end(), [db](const auto& p) { return p.get() == db; });
        // Moved to closed instead of deleted, because the hook that refused may have been called
        // by code that still holds the pointer.
        mgr().closed.push_back(std::move(*pos));
        all.erase(pos);
        return nullptr;
    }
    // By index with the size read each round, since a hook may add items or replace the list.
    for (size_t i = 0; i < db->items.size(); ++i)
        sendItem(db, db->items[i].get(), DITEM_MESSAGE_CREATE);
    for (size_t i = 0; i < db->items.size(); ++i)
        synchItem(db, db->items[i].get());
    for (size_t i = 0; i < db->items.size(); ++i)
        sendItem(db, db->items[i].get(), DITEM_MESSAGE_INIT);
    if (show)
        showDialog(db);
    // A hook may have closed the dialog on the way, and the caller must not get a dialog that is
    // gone.
    return db->open ? db : nullptr;
}

// Shows a dialog once: later calls return at the first test. mdlDialog_create skips this step, and
// mdlWindow_show then makes up for it.
void showDialog(MSDialog* db)
{
    if (db->shown || !db->open)
        return;
    db->shown = true;
    sendDialog(db, DIALOG_MESSAGE_INIT);
    // The INIT hook may have closed the dialog; then the focus stays where it was.
    if (db->open)
    {
        // The old dialog hears that it loses the focus before the new one hears that it gets it.
        if (mgr().focused && mgr().focused != db && mgr().focused->open)
            sendDialog(mgr().focused, DIALOG_MESSAGE_FOCUSOUT);
        mgr().focused = db;
        sendDialog(db, DIALOG_MESSAGE_FOCUSIN);
    }
    // A negative id is widened with its sign, so -2 is recorded as 2^64 - 2 and converts back to
    // -2.
    hostUi::record(HostEvent::DialogOpened, db->title, L"", static_cast<UInt64>(static_cast<Int64>(db->id)), db->modal);
}

// Closes a dialog for good unless its hook cancels. While one of its hooks is running it just sets
// pendingClose, and afterHook calls again later. Otherwise the order is BEFOREDESTROY, DESTROY to
// each item, DESTROY to the dialog, then removal from the open list and the record of the close.
// The object itself lives on in mgr().closed.
void closeNow(MSDialog* db)
{
    if (!db->open)
        return;
    if (db->hookDepth > 0)
    {
        db->pendingClose = true;
        return;
    }
    hostUi::Dispatch dispatch;
    db->open = false;   /* hooks below see a dialog that is going */
    // Holds the depth above zero for the whole teardown, so that the end of each message sent
    // below does not look like the end of the outermost hook.
    ++db->hookDepth;
    const DialogMessage before = sendDialog(db, DIALOG_MESSAGE_BEFOREDESTROY,
                                            [db](DialogMessage& m) { m.u.beforeDestroy.byUser = db->closingByUser; });
    if (before.u.beforeDestroy.cancel)
    {
        // The hook kept the dialog: it is open again, and the pending flag is dropped so that the
        // next hook to return does not close it after all.
        db->open = true;
        db->pendingClose = false;
        --db->hookDepth;
        return;
    }
    for (size_t i = 0; i < db->items.size(); ++i)
        sendItem(db, db->items[i].get(), DITEM_MESSAGE_DESTROY);
    sendDialog(db, DIALOG_MESSAGE_DESTROY);
    --db->hookDepth;
    std::erase(mgr().open, db);
    if (mgr().focused == db)
        mgr().focused = nullptr;
    hostUi::rasterForget(db);
    // A dialog closed by a modal run with no scripted step is marked as such, so a test can tell
    // it from an answered one.
    hostUi::record(HostEvent::DialogClosed, db->title, db->unscripted ? L"unscripted" : L"",
                   static_cast<UInt64>(static_cast<Int64>(db->id)), db->lastAction);
    auto& all = mgr().all;
    auto pos = std::find_if(all.begin(), all.end(), [db](const auto& p) { return p.get() == db; });
    // Windows not owned by the Manager are not in all, and nothing is moved for them.
    if (pos != all.end())
    {
        mgr().closed.push_back(std::move(*pos));
        all.erase(pos);
    }
}

MSDialog* openFind(Int32 dialogId)
{
    for (MSDialog* db : mgr().open)
        if (db->id == dialogId)
            return db;
    return nullptr;
}

/* Presses an action: the dialog hook hears it, then the dialog closes with it. */
void pressAction(MSDialog* db, int action)
{
    sendDialog(db, DIALOG_MESSAGE_ACTIONBUTTON, [action](DialogMessage& m) { m.u.actionButton.actionType = action; });
    db->lastAction = action;
    closeNow(db);
}

void queueItemCommand(MSDialog* db, UInt64 number)
{
    // Command number 0 means the item has no command.
    if (!number)
        return;
    // The command is queued in the name of the dialog's application, not of whichever one is
    // current.
    hostUi::AppScope scope(db->owner);
    mdlDialog_cmdNumberQueue(1, number, L"", nullptr);
}

/* A push button pressed: its hook hears the click, its command is queued, an action button
   closes the dialog. */
void pushButtonPress(MSDialog* db, Item* it)
{
    sendItem(db, it, DITEM_MESSAGE_BUTTON, [](DialogItemMessage& m) {
        m.u.button.buttonNumber = DATAPNT_BUTTON;
        m.u.button.buttonTrans = BUTTONTRANS_UP;
        m.u.button.clicked = 1;
        m.u.button.noDrag = 1;
    });
    queueItemCommand(db, it->cmdNumber);
    // onValue is the button's action; 0 is a plain button that leaves the dialog open. A hook that
    // has already closed the dialog, or asked for it, gets no second action.
    if (it->rsc->onValue > 0 && db->open && !db->pendingClose)
        pressAction(db, it->rsc->onValue);
}

} // namespace

/* ---- dialogs ------------------------------------------------------------------------ */

namespace {
StatusInt gHookPublishFailure;   /* what the next publications return, SUCCESS none */
}

namespace hostTesting {
// The status stays in force for every later mdlDialog_hookPublish until it is set back to SUCCESS.
void failHookPublish(StatusInt status)
{
    gHookPublishFailure = status;
}
} // namespace hostTesting

// Adds the hooks to the current application's table, or to the host's when no application is
// current. Publishing an id again replaces its earlier hook. Zero hooks with a null array are
// accepted.
StatusInt mdlDialog_hookPublish(int numHooks, const DialogHookInfo* hooks)
{
    if (numHooks < 0 || (numHooks && !hooks))
        return MDLERR_BADARG;
    if (gHookPublishFailure != SUCCESS)
        return gHookPublishFailure;
    MdlDesc* app = hostUi::current();
    auto& map = app ? app->hooks : mgr().hostHooks;
    for (int i = 0; i < numHooks; ++i)
        map[hooks[i].hookId] = hooks[i].hookFunc;
    return SUCCESS;
}

MSDialog* mdlDialog_open(RscFileHandle rscFile, Int32 dialogId)
{
    (void)rscFile;
    return openDialog(dialogId, false);
}

// Runs a modal dialog without a user: opens it, hands it to the first scripted step for its id,
// closes it if the step did not, and reports its last action. With no step it closes at once, with
// Cancel unless a hook set another action.
StatusInt mdlDialog_openModal(int* lastAction, RscFileHandle rscFile, Int32 dialogId)
{
    (void)rscFile;
    // Refused here because openDialog would hand back the open dialog, and this run would then
    // close a dialog it did not open.
    if (openFind(dialogId))
        return MDLERR_BADARG;   /* already open */
    // Keeps the closed dialog in memory until lastAction has been read from it below.
    hostUi::Dispatch dispatch;
    MSDialog* db = openDialog(dialogId, true);
    if (!db)
        return MDLERR_NOTFOUND;
    auto& steps = mgr().modalSteps;
    auto step = std::find_if(steps.begin(), steps.end(), [dialogId](const auto& s) { return s.first == dialogId; });
    if (step != steps.end())
    {
        // Taken out of the queue before it runs, because the step may open another modal dialog or
        // push further steps, which would change the queue under the iterator.
        auto run = std::move(step->second);
        steps.erase(step);
        run(db);
    }
    else
        db->unscripted = true;
    if (db->open)
        closeNow(db);
    if (lastAction)
        *lastAction = db->lastAction;
    return SUCCESS;
}

// Makes the dialog and its items but does not show it: the dialog's INIT, the focus change and the
// DialogOpened record wait for mdlWindow_show.
MSDialog* mdlDialog_create(RscFileHandle rscFile, Int32 dialogId)
{
    (void)rscFile;
    return openDialog(dialogId, false, false);
}

// Appends one item from a DItemList resource of the dialog's owner to an open dialog. The new item
// goes through CREATE, synchronization and INIT by itself, after its older siblings have had
// theirs.
StatusInt mdlDialog_itemListLoadItem(MSDialog* db, Int32 itemListId, int index)
{
    if (!db || !db->open)
        return MDLERR_BADARG;
    const MdlResourceEntry* e = hostUi::appResource(db->owner, RTYPE_DItemList, itemListId);
    const DialogItemListRsc* list = e ? static_cast<const DialogItemListRsc*>(e->data) : nullptr;
    if (!list || index < 0 || index >= list->numItems)
        return MDLERR_NOTFOUND;
    // Counts down just for loads that would otherwise succeed. With 2 set, two loads go through
    // and the third reports insufficient memory; -1 passes both tests and never refuses.
    if (gItemLoadsLeft == 0)
        return MDLERR_INSFMEMORY;
    if (gItemLoadsLeft > 0)
        --gItemLoadsLeft;
    hostUi::Dispatch dispatch;
    Item* it = addItem(db, list->items[index]);
    sendItem(db, it, DITEM_MESSAGE_CREATE);
    synchItem(db, it);
    sendItem(db, it, DITEM_MESSAGE_INIT);
    return SUCCESS;
}

StatusInt mdlWindow_show(MSDialog* db)
{
    if (!db || !db->open)
        return MDLERR_BADARG;
    hostUi::Dispatch dispatch;
    showDialog(db);
    return SUCCESS;
}

MSDialog* mdlDialog_find(Int32 dialogId, void* reserved)
{
    (void)reserved;
    return openFind(dialogId);
}

StatusInt mdlWindow_close(MSWindow* window, int mode)
{
    (void)mode;
    if (!window || !window->open)
        return MDLERR_BADARG;
    closeNow(window);
    return SUCCESS;
}

// From inside a hook of the dialog the close is marked and afterHook performs it; otherwise it
// happens at once.
StatusInt mdlDialog_closeCommandQueue(MSDialog* db)
{
    if (!db || !db->open)
        return MDLERR_BADARG;
    if (db->hookDepth > 0)
        db->pendingClose = true;
    else
        closeNow(db);
    return SUCCESS;
}

// Compares the pointer with the open windows without following it, so it may be asked about a
// window that has since been freed.
bool mdlWindow_isValid(MSWindow* window)
{
    return window && std::find(mgr().open.begin(), mgr().open.end(), window) != mgr().open.end();
}

Int32 mdlDialog_getDialogId(MSDialog* db) { return db ? db->id : 0; }
void mdlDialog_lastActionTypeSet(MSDialog* db, int action) { if (db) db->lastAction = action; }
int mdlDialog_lastActionTypeGet(MSDialog* db) { return db ? db->lastAction : 0; }

StatusInt mdlDialog_actionButtonPress(MSDialog* db, int action)
{
    if (!db || !db->open)
        return MDLERR_BADARG;
    pressAction(db, action);
    return SUCCESS;
}

void mdlWindow_organizeApplicationArea()
{
    hostUi::record(hostTesting::HostEvent::AreaOrganized, L"");
}

StatusInt mdlWindow_titleSet(MSWindow* window, const MSWChar* title)
{
    if (!window || !title)
        return MDLERR_BADARG;
    window->title = title;
    return SUCCESS;
}

StatusInt mdlWindow_titleGet(MSWChar* title, int maxChars, MSWindow* window)
{
    if (!window || !title || maxChars <= 0)
        return MDLERR_BADARG;
    hostUtil::copyOut(title, static_cast<size_t>(maxChars), window->title);
    return SUCCESS;
}

void* mdlDialog_getUserDataP(MSDialog* db) { return db ? db->userData : nullptr; }
void mdlDialog_setUserDataP(MSDialog* db, void* userData) { if (db) db->userData = userData; }

StatusInt mdlDialog_hookDialogSendUserMsg(MSDialog* db, int type, void* data)
{
    if (!db || !db->open)
        return MDLERR_BADARG;
    std::wstring text;
    // The data is read as a text message just for the status bar and this one message type; for
    // other messages it is an unknown pointer that is passed on to the hook untouched.
    if (db->id == DIALOGID_StatusBar && type == STATUSBAR_MSG_TEXT && data)
    {
        const auto* rec = static_cast<const StatusBarTextMsg*>(data);
        text = rec->text ? rec->text : L"";
    }
    hostUi::record(HostEvent::UserMessage, text, L"", static_cast<UInt64>(static_cast<Int64>(db->id)), type);
    sendDialog(db, DIALOG_MESSAGE_USER, [&](DialogMessage& m) {
        m.u.user.type = type;
        m.u.user.dataP = data;
    });
    return SUCCESS;
}

MSDialog* mdlDialog_getByIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(mgr().open.size()))
        return nullptr;
    return mgr().open[static_cast<size_t>(index)];
}

/* A new size, as the user's drag or a call makes it: WINDOWMOVING may hand back an adjusted
   size (pixels), which is set; then RESIZE. */
static void resizeWindow(MSDialog* db, BSIRect extent, int corners)
{
    // Sizes count both edges: an origin of 10 and a corner of 109 make a width of 100. Without a
    // hook the message comes back not understood, and the size asked for is taken.
    DialogMessage m = sendDialog(db, DIALOG_MESSAGE_WINDOWMOVING, [&](DialogMessage& msg) {
        msg.u.windowMoving.whichCorners = corners;
        msg.u.windowMoving.newWidth = extent.corner.x - extent.origin.x + 1;
        msg.u.windowMoving.newHeight = extent.corner.y - extent.origin.y + 1;
        msg.u.windowMoving.handled = false;
    });
    // The WINDOWMOVING hook may have closed the dialog; it gets no new size and no RESIZE then.
    if (!db->open)
        return;
    // The origin stays, and the corner follows from the size the hook handed back: origin 10 with
    // a new width of 80 gives corner 89.
    if (m.msgUnderstood && m.u.windowMoving.handled)
        extent.corner = {extent.origin.x + m.u.windowMoving.newWidth - 1, extent.origin.y + m.u.windowMoving.newHeight - 1};
    BSIRect old = db->extent;
    db->extent = extent;
    sendDialog(db, DIALOG_MESSAGE_RESIZE, [&](DialogMessage& msg) {
        msg.u.resize.whichCorners = corners;
        msg.u.resize.oldContent = old;
        msg.u.resize.newContent = extent;
    });
}

StatusInt mdlWindow_extentSet(MSWindow* window, const BSIRect* extent)
{
    if (!window || !extent)
        return MDLERR_BADARG;
    // A call is not a drag of some corner, so the hooks see 0 for the corners.
    resizeWindow(window, *extent, 0);
    return SUCCESS;
}

StatusInt mdlWindow_extentGet(BSIRect* extent, MSWindow* window)
{
    if (!window || !extent)
        return MDLERR_BADARG;
    *extent = window->extent;
    return SUCCESS;
}

StatusInt mdlDialog_attributesSet(MSDialog* db, UInt32 attributes)
{
    if (!db)
        return MDLERR_BADARG;
    db->attributes = attributes;
    return SUCCESS;
}

UInt32 mdlDialog_attributesGet(MSDialog* db)
{
    return db ? db->attributes : 0;
}

StatusInt mdlDialog_pushButtonPress(MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || it->pub.type != RTYPE_PushButton)
        return MDLERR_BADARG;
    pushButtonPress(db, it);
    return SUCCESS;
}

/* ---- items -------------------------------------------------------------------------- */

DialogItem* mdlDialog_itemGetByTypeAndId(MSDialog* db, UInt32 type, Int32 id, int startIndex)
{
    if (!db)
        return nullptr;
    for (size_t i = static_cast<size_t>(std::max(startIndex, 0)); i < db->items.size(); ++i)
        if (db->items[i]->pub.type == type && db->items[i]->pub.id == id)
            return &db->items[i]->pub;
    return nullptr;
}

DialogItem* mdlDialog_itemGetByIndex(MSDialog* db, int index)
{
    Item* it = itemAt(db, index);
    return it ? &it->pub : nullptr;
}

int mdlDialog_itemGetCount(MSDialog* db) { return db ? static_cast<int>(db->items.size()) : 0; }

// Returns the value as a string for text items and as a long for numeric ones, through whichever
// of the outputs are not null. Items that hold no value are refused.
StatusInt mdlDialog_itemGetValue(int* formatType, MSValueDescr* value, MSWChar* text, MSDialog* db, int itemIndex, int maxChars)
{
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    if (isTextItem(it->pub.type))
    {
        if (formatType) *formatType = FMT_WSTRING;
        if (value)
        {
            value->formatType = FMT_WSTRING;
            // Points into the item, so it is good until the item's text changes or the item goes.
            value->value.wStr = it->text.c_str();
        }
        if (text && maxChars > 0)
            hostUtil::copyOut(text, static_cast<size_t>(maxChars), it->text);
        return SUCCESS;
    }
    if (!isNumericItem(it->pub.type))
        return MDLERR_BADARG;
    if (formatType) *formatType = FMT_LONG;
    if (value)
    {
        value->formatType = FMT_LONG;
        // Cut to 32 bits here, while the text form below gives the full 64-bit value.
        value->value.lVal = static_cast<Int32>(it->lval);
    }
    if (text && maxChars > 0)
        hostUtil::copyOut(text, static_cast<size_t>(maxChars), std::to_wstring(it->lval));
    return SUCCESS;
}

// Sets the item's value from a text or a typed value, converting to what the item holds. It does
// not touch the bound variable and sends no message; mdlDialog_itemSetState is the call that
// writes the variable. changed reports whether the item's own value differs from before.
StatusInt mdlDialog_itemSetValue(int* changed, int formatType, const MSValueDescr* value, const MSWChar* text, MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || (!value && !text))
        return MDLERR_BADARG;
    std::wstring asText;
    bool numeric = false;
    Int64 n = 0;
    double d = 0;
    // A text wins over a value when both are given.
    if (text)
        asText = text;
    else
    {
        // The descriptor's own format goes first; the argument is used when that is 0.
        switch (value->formatType ? value->formatType : formatType)
        {
        case FMT_WSTRING: asText = value->value.wStr ? value->value.wStr : L""; break;
        case FMT_SHORT: n = value->value.sVal; numeric = true; break;
        case FMT_LONG: n = value->value.lVal; numeric = true; break;
        case FMT_CHAR: n = value->value.cVal; numeric = true; break;
        case FMT_USHORT: n = value->value.usVal; numeric = true; break;
        case FMT_ULONG: n = value->value.ulVal; numeric = true; break;
        case FMT_INT64SLOT: case FMT_UINT64: n = value->value.i64Val; numeric = true; break;
        // Both forms are kept: 2.9 gives a numeric item 2, while a text item gets the formatted
        // number.
        case FMT_DOUBLE: case FMT_DOUBLE8: d = value->value.dVal; n = static_cast<Int64>(d); numeric = true; asText = hostUi::formatDouble(d); break;
        default: return MDLERR_BADARG;
        }
        // Doubles have brought their own text; integers are written out here for text items.
        if (numeric && asText.empty())
            asText = std::to_wstring(n);
    }
    bool was = false;
    if (isTextItem(it->pub.type))
    {
        was = it->text != asText;
        it->text = asText;
    }
    else if (isNumericItem(it->pub.type))
    {
        // A text given to a numeric item is read as far as it is a number, so "12 m" gives 12 and
        // "abc" gives 0.
        if (!numeric)
            n = static_cast<Int64>(std::wcstod(asText.c_str(), nullptr));
        was = it->lval != n;
        it->lval = n;
        if (it->pub.type == RTYPE_ListBox)
        {
            // The selection follows the value as it does in synchItem: the whole row, or nothing
            // for a negative number.
            it->selected.clear();
            for (int c = 0; n >= 0 && c < it->numColumns; ++c)
                it->selected.insert({static_cast<int>(n), c});
        }
    }
    else
        return MDLERR_BADARG;
    if (changed)
        *changed = was;
    return SUCCESS;
}

StatusInt mdlDialog_itemSetStringValue(MSDialog* db, int itemIndex, const MSWChar* text)
{
    // A null text is turned into an empty one, because mdlDialog_itemSetValue refuses a call with
    // neither text nor value.
    return mdlDialog_itemSetValue(nullptr, FMT_WSTRING, nullptr, text ? text : L"", db, itemIndex);
}

// Writes the item to its variable through setState. An unbound item gives SUCCESS with changed 0,
// and a failure to evaluate or write is returned as it came.
StatusInt mdlDialog_itemSetState(int* changed, MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    bool c = false;
    StatusInt st = setState(db, it, &c);
    if (changed)
        *changed = c;
    return st;
}

StatusInt mdlDialog_itemSynch(MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    synchItem(db, it);
    return SUCCESS;
}

StatusInt mdlDialog_itemsSynch(MSDialog* db)
{
    if (!db)
        return MDLERR_BADARG;
    hostUi::Dispatch dispatch;   /* neither the dialog nor items a hook replaces are freed under the walk */
    /* by index: a hook may replace the list, and the items walked are the dialog's as it is now */
    for (size_t i = 0; i < db->items.size(); ++i)
        synchItem(db, db->items[i].get());
    return SUCCESS;
}

StatusInt mdlDialog_itemSetEnabledState(MSDialog* db, int itemIndex, bool enabled, bool redraw)
{
    (void)redraw;
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    it->enabled = enabled;
    return SUCCESS;
}

StatusInt mdlDialog_itemSetTextColor(MSDialog* db, int itemIndex, const MSColorDescr* colour)
{
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    // The pointer is kept, not the colour, so the descriptor must last as long as the item uses
    // it; null goes back to the normal colour.
    it->textColour = colour;
    return SUCCESS;
}

const MSColorDescr* mdlDialog_itemGetTextColor(MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    return it ? it->textColour : nullptr;
}

std::wstring hostTesting::itemBalloonText(MSDialog* db, UInt32 itemType, Int32 itemId)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, itemType, itemId, 0) : nullptr;
    Item*       it = item ? itemAt(db, item->itemIndex) : nullptr;
    return it ? it->balloon : std::wstring();
}

bool mdlDialog_itemGetEnabledState(MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    return it && it->enabled;
}

StatusInt mdlDialog_itemHide(MSDialog* db, int itemIndex, bool redraw)
{
    (void)redraw;
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    it->visible = false;
    return SUCCESS;
}

StatusInt mdlDialog_itemShow(MSDialog* db, int itemIndex, bool redraw)
{
    (void)redraw;
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    it->visible = true;
    return SUCCESS;
}

bool mdlDialog_itemIsVisible(MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    return it && it->visible;
}

StatusInt mdlDialog_itemSetLabel(MSDialog* db, int itemIndex, const MSWChar* label)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || !label)
        return MDLERR_BADARG;
    it->label = label;
    // Assigning the label may have moved its characters, and the raw header must not point at the
    // old ones.
    it->raw.labelP = it->label.c_str();
    return SUCCESS;
}

StatusInt mdlDialog_itemSetExtent(MSDialog* db, int itemIndex, const Sextent* extent, bool redraw)
{
    (void)redraw;
    Item* it = itemAt(db, itemIndex);
    if (!it || !extent)
        return MDLERR_BADARG;
    // Extent and rectangle are two forms of the same area. Hit tests and row counts use the
    // extent, so changing one alone would make them disagree.
    it->pub.extent = *extent;
    it->pub.rect = BSIRect{{extent->x, extent->y}, {extent->x + extent->width - 1, extent->y + extent->height - 1}};
    return SUCCESS;
}

StatusInt mdlDialog_itemDrawEx(MSDialog* db, int itemIndex, int mode)
{
    (void)mode;
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    // A hidden item gets no DRAW message, yet the call still succeeds.
    if (it->visible)
        sendItem(db, it, DITEM_MESSAGE_DRAW);
    return SUCCESS;
}

// Moves the focus within the dialog. Bit 0x40 of an item's public attributes marks the focused
// one. The others lose the bit and hear FOCUSOUT before this item gets it and hears FOCUSIN, and
// setting the focus where it already is sends nothing.
StatusInt mdlDialog_focusItemIndexSet(MSDialog* db, int itemIndex, bool flag)
{
    (void)flag;
    Item* it = itemAt(db, itemIndex);
    if (!it)
        return MDLERR_BADARG;
    for (size_t i = 0; i < db->items.size(); ++i)
    {
        Item* other = db->items[i].get();
        if (other != it && (other->pub.attributes & 0x40))
        {
            // The bit is cleared before the message, so a hook that asks for the focused item
            // during FOCUSOUT does not get this one.
            other->pub.attributes &= ~0x40u;
            sendItem(db, other, DITEM_MESSAGE_FOCUSOUT);
        }
    }
    if (!(it->pub.attributes & 0x40))
    {
        it->pub.attributes |= 0x40u;
        sendItem(db, it, DITEM_MESSAGE_FOCUSIN);
    }
    return SUCCESS;
}

int mdlDialog_focusItemIndexGet(MSDialog* db)
{
    if (!db)
        return -1;
    for (auto& it : db->items)
        if (it->pub.attributes & 0x40)
            return it->pub.itemIndex;
    return -1;
}

StatusInt mdlDialog_rItemBalloonTextSet(RawItemHdr* rawItem, const MSWChar* text, bool disabledOnly)
{
    (void)disabledOnly;
    Item* it = itemOf(rawItem);
    if (!it)
        return MDLERR_BADARG;
    it->balloon = text ? text : L"";
    return SUCCESS;
}

StatusInt mdlDialog_pushButtonSetInfo(RawItemHdr* rawItem, UInt64 cmdNumber, int cmdSource, bool redraw)
{
    (void)redraw;
    Item* it = itemOf(rawItem);
    if (!it || it->pub.type != RTYPE_PushButton)
        return MDLERR_BADARG;
    // pushButtonPress queues this command after the button's hook has run; 0 leaves the button
    // without one.
    it->cmdNumber = cmdNumber;
    it->cmdSource = cmdSource;
    return SUCCESS;
}

StatusInt mdlDialog_pushButtonSetIcon(RawItemHdr* rawItem, UInt32 iconType, Int32 iconId, MdlDescP owner, bool redraw)
{
    (void)owner;
    (void)redraw;
    Item* it = itemOf(rawItem);
    if (!it || it->pub.type != RTYPE_PushButton)
        return MDLERR_BADARG;
    it->iconType = iconType;
    it->iconId = iconId;
    return SUCCESS;
}

StatusInt mdlDialog_pushButtonSetDefault(RawItemHdr* rawItem, bool isDefault)
{
    Item* it = itemOf(rawItem);
    if (!it || it->pub.type != RTYPE_PushButton)
        return MDLERR_BADARG;
    it->isDefault = isDefault;
    return SUCCESS;
}

StatusInt mdlDialog_optionButtonSetEnabled(RawItemHdr* rawItem, int index, bool enabled)
{
    Item* it = itemOf(rawItem);
    if (!it || it->pub.type != RTYPE_OptionButton || index < 0 || index >= static_cast<int>(it->optionEnabled.size()))
        return MDLERR_BADARG;
    it->optionEnabled[static_cast<size_t>(index)] = enabled;
    return SUCCESS;
}

static Item* optionItem(RawItemHdr* rawItem)
{
    Item* it = itemOf(rawItem);
    return it && it->pub.type == RTYPE_OptionButton ? it : nullptr;
}

StatusInt mdlDialog_optionButtonInsertItem(RawItemHdr* rawItem, const MSWChar* label, Int32 value, int index)
{
    Item* it = optionItem(rawItem);
    if (!it || !label)
        return MDLERR_BADARG;
    // An index below 0 or past the end appends. With three options, index 1 puts the new one
    // between the first and the second.
    size_t at = index < 0 || index > static_cast<int>(it->options.size()) ? it->options.size() : size_t(index);
    it->options.insert(it->options.begin() + long(at), label);
    // All three vectors take the entry at the same place, or the enabled flags and values would
    // belong to the wrong labels.
    it->optionEnabled.insert(it->optionEnabled.begin() + long(at), true);
    it->optionValues.insert(it->optionValues.begin() + long(at), value);
    return SUCCESS;
}

StatusInt mdlDialog_optionButtonDeleteAllItems(RawItemHdr* rawItem)
{
    Item* it = optionItem(rawItem);
    if (!it)
        return MDLERR_BADARG;
    it->options.clear();
    it->optionEnabled.clear();
    it->optionValues.clear();
    it->lval = 0;
    return SUCCESS;
}

int mdlDialog_optionButtonGetItemCount(RawItemHdr* rawItem)
{
    Item* it = optionItem(rawItem);
    return it ? static_cast<int>(it->options.size()) : 0;
}

StatusInt mdlDialog_optionButtonGetItem(RawItemHdr* rawItem, int index, const MSWChar** label, Int32* value)
{
    Item* it = optionItem(rawItem);
    if (!it || index < 0 || index >= static_cast<int>(it->options.size()))
        return MDLERR_BADARG;
    // Points into the item's list, so it is good until the options change.
    if (label)
        *label = it->options[size_t(index)].c_str();
    if (value)
        *value = it->optionValues[size_t(index)];
    return SUCCESS;
}

/* ---- list boxes, combo boxes, trees ------------------------------------------------- */

static Item* listItem(RawItemHdr* rawItem, UInt32 type)
{
    Item* it = itemOf(rawItem);
    return it && it->pub.type == type ? it : nullptr;
}

/* A list box or combo box shows a list model or a string list of rows of numColumns members. */
static StatusInt showRows(RawItemHdr* rawItem, UInt32 type, ListModel* model, StringList* list, int numColumns)
{
    Item* it = listItem(rawItem, type);
    // A string list needs at least one column, because rowCount divides by the column count.
    if (!it || (list && numColumns < 1))
        return MDLERR_BADARG;
    it->model = model;
    it->strList = list;
    it->tree = nullptr;
    // A count of 0 or less means the model's own number of columns, but at least one.
    it->numColumns = numColumns > 0 ? numColumns : std::max(1, mdlListModel_getColumnCount(model));
    it->selected.clear();
    it->disabled.clear();
    it->lval = -1;
    it->topRow = 0;
    it->editRow = it->editCol = -1;
    return SUCCESS;
}

StatusInt mdlDialog_listBoxSetListModelP(RawItemHdr* rawItem, ListModel* model, int numColumns)
{
    return showRows(rawItem, RTYPE_ListBox, model, nullptr, numColumns);
}

ListModel* mdlDialog_listBoxGetListModelP(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    return it ? it->model : nullptr;
}

StatusInt mdlDialog_listBoxSetStrListP(RawItemHdr* rawItem, StringList* list, int numColumns)
{
    // Taking a list away needs no column count; passing 0 with the null list gets past whatever
    // number the caller gave.
    return showRows(rawItem, RTYPE_ListBox, nullptr, list, list ? numColumns : 0);
}

StringList* mdlDialog_listBoxGetStrListP(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    return it ? it->strList : nullptr;
}

int mdlDialog_listBoxGetNumColumns(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    return it ? it->numColumns : 0;
}

// The number of rows from whichever source is attached. Tree items are not counted here:
// mdlDialog_treeSelectCells asks the tree model for its displayed rows.
static int rowCount(const Item* it)
{
    if (it->model)
        return mdlListModel_getRowCount(it->model);
    if (it->tree && it->pub.type == RTYPE_ComboBox)   /* a combo lists the top nodes */
        return mdlTreeNode_getChildCount(mdlTreeModel_getRootNode(it->tree));
    // Whole rows alone count: seven members in two columns are three rows.
    if (it->strList)
        return static_cast<int>(mdlStringList_size(it->strList)) / it->numColumns;
    return 0;
}

/* The text a combo box shows for a row of its list (column 0); empty for no row. */
static std::wstring comboRowText(const Item* it, int row)
{
    const MSWChar* t = nullptr;
    if (row >= 0 && it->model)
        t = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(it->model, row), 0));
    else if (row >= 0 && it->tree)
        t = mdlListCell_getDisplayText(mdlTreeNode_getCellAtIndex(mdlTreeNode_getChildAtIndex(mdlTreeModel_getRootNode(it->tree), row), 0));
    else if (row >= 0 && it->strList)
    {
        MSWChar* member = nullptr;
        // Column 0 of the row in the flat list: row 2 of three columns is member 6.
        mdlStringList_getMember(&member, nullptr, it->strList, row * it->numColumns);
        t = member;
    }
    return t ? t : L"";
}

/* Selects or deselects the cells of a list box or tree that lie within its rows and columns. */
static void selectCells(Item* it, int rows, int columns, int startRow, int endRow, int startCol, int endCol,
                        bool select, bool redraw)
{
    // A bool adds 0 or 1, so the counter moves just for calls that ask for a redraw.
    it->redraws += redraw;
    // Ends beyond the last row or column are cut off, so a caller may pass a large end to mean "to
    // the last". The starts must not be negative; the callers check that.
    for (int r = startRow; r <= endRow && r < rows; ++r)
        for (int c = startCol; c <= endCol && c < columns; ++c)
        {
            if (select)
                it->selected.insert({r, c});
            else
                it->selected.erase({r, c});
        }
}

// Adds to or takes from the selection that is there; it does not replace it. To select one row
// alone, the old cells have to be deselected first.
StatusInt mdlDialog_listBoxSelectCells(RawItemHdr* rawItem, int startRow, int endRow, int startCol, int endCol, bool select, bool redraw)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || startRow < 0 || startCol < 0)
        return MDLERR_BADARG;
    selectCells(it, rowCount(it), it->numColumns, startRow, endRow, startCol, endCol, select, redraw);
    // The set is ordered by row, so its first cell gives the topmost selected row, which becomes
    // the list's value.
    it->lval = it->selected.empty() ? -1 : it->selected.begin()->first;
    return SUCCESS;
}

bool mdlDialog_listBoxCellIsSelected(RawItemHdr* rawItem, int row, int col)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    return it && it->selected.count({row, col}) > 0;
}

/* The selected cell after (row, col) of a list box or tree; row -1 starts. */
static StatusInt nextSelection(Item* it, bool* found, int* row, int* col)
{
    if (!it || !found || !row || !col)
        return MDLERR_BADARG;
    // upper_bound finds the next cell even when the given one is no longer selected: after (2, 1)
    // comes (2, 2) if it is selected, else perhaps (3, 0). A walk starts with row -1 and feeds
    // each result back in.
    auto next = *row < 0 ? it->selected.begin() : it->selected.upper_bound({*row, *col});
    *found = next != it->selected.end();
    // At the end of the walk the caller's row and column are left as they were.
    if (*found)
    {
        *row = next->first;
        *col = next->second;
    }
    return SUCCESS;
}

StatusInt mdlDialog_listBoxGetNextSelection(bool* found, int* row, int* col, RawItemHdr* rawItem)
{
    return nextSelection(listItem(rawItem, RTYPE_ListBox), found, row, col);
}

// To be called after rows were added to or removed from the model or list. It drops what points
// past the new end: selected and disabled cells, the edit cell and the top row. The rows kept are
// taken by number, so the selection does not follow its contents.
StatusInt mdlDialog_listBoxNRowsChangedRedraw(RawItemHdr* rawItem, bool redraw)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it)
        return MDLERR_BADARG;
    int rows = rowCount(it);
    std::erase_if(it->selected, [rows](const auto& cell) { return cell.first >= rows; });
    std::erase_if(it->disabled, [rows](const auto& cell) { return cell.first >= rows; });
    it->lval = it->selected.empty() ? -1 : it->selected.begin()->first;
    if (it->editRow >= rows)
        it->editRow = it->editCol = -1;
    // With no rows left, rows - 1 is -1 and the outer max brings the top row back to 0.
    it->topRow = std::max(0, std::min(it->topRow, rows - 1));
    it->redraws += redraw;
    return SUCCESS;
}

// How many rows fit into the item's height, at least one even when the item is lower than a row.
static int rowsShown(const Item* it)
{
    return std::max(1, it->pub.extent.height / HOST_LIST_ROW_HEIGHT);
}

StatusInt mdlDialog_listBoxGetDisplayRange(int* topRow, int* bottomRow, int* leftCol, int* rightCol, RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it)
        return MDLERR_BADARG;
    int rows = rowCount(it);
    // Clamped again on reading, since rows may have gone since the top row was set.
    int top = std::max(0, std::min(it->topRow, rows - 1));
    if (topRow)
        *topRow = top;
    if (bottomRow)
        *bottomRow = std::min(top + rowsShown(it), rows) - 1;
    if (leftCol)
        *leftCol = 0;
    if (rightCol)
        *rightCol = it->numColumns - 1;
    return SUCCESS;
}

StatusInt mdlDialog_listBoxSetTopRow(RawItemHdr* rawItem, int row)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || row < 0)
        return MDLERR_BADARG;
    // A row past the end shows the last row at the top; an empty list stays at 0.
    it->topRow = std::max(0, std::min(row, rowCount(it) - 1));
    ++it->redraws;
    return SUCCESS;
}

// Turns a point in pixels, counted from the box's upper left corner, into a row and column.
// Outside the rows or columns it reports MDLERR_NOTFOUND and leaves the outputs alone.
StatusInt mdlDialog_listBoxGetCellAtPoint(int* row, int* col, RawItemHdr* rawItem, const Point2d* pt)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || !pt)
        return MDLERR_BADARG;
    MSDialog* db = rawItem->ownerDialogP;
    if (pt->x < 0 || pt->y < 0)
        return MDLERR_NOTFOUND;
    // Counted from the top row, so a scrolled list gives the right one; the max keeps the divisor
    // from being 0.
    const int r = it->topRow + pt->y / std::max(1, mdlDialog_toPixels(db, HOST_LIST_ROW_HEIGHT));
    if (r >= rowCount(it))
        return MDLERR_NOTFOUND;
    /* columns whose width was never set take the rest of the box */
    int c = 0, left = 0;
    for (; c < it->numColumns; ++c)
    {
        const int width = c < static_cast<int>(it->columnWidths.size()) ? it->columnWidths[static_cast<size_t>(c)] : 0;
        // With columns 100 and 50 pixels wide, x 120 is past the first and below 100 + 50, so it
        // lies in column 1. A column without a width ends the search, so columns to its right
        // cannot be hit.
        if (width <= 0 || pt->x < left + mdlDialog_toPixels(db, width))
            break;
        left += mdlDialog_toPixels(db, width);
    }
    // All widths are set and the point lies to the right of the last column.
    if (c >= it->numColumns)
        return MDLERR_NOTFOUND;
    if (row)
        *row = r;
    if (col)
        *col = c;
    return SUCCESS;
}

StatusInt mdlDialog_listBoxGetEditCell(int* row, int* col, RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it)
        return MDLERR_BADARG;
    // No cell is being edited; row and column are -1 together.
    if (it->editRow < 0)
        return MDLERR_NOTFOUND;
    if (row)
        *row = it->editRow;
    if (col)
        *col = it->editCol;
    return SUCCESS;
}

// Null when the item has no model or the model has no such row.
static ListCell* modelCell(const Item* it, int row, int col)
{
    ListRow* r = it->model ? mdlListModel_getRowAtIndex(it->model, row) : nullptr;
    return r ? mdlListRow_getCellAtIndex(r, col) : nullptr;
}

// Switches a block of cells on or off, clipped to the rows and columns there are. With a model the
// state is stored in its cells; with a string list, which has nowhere to keep it, in the item's
// disabled set.
StatusInt mdlDialog_listBoxEnableCells(RawItemHdr* rawItem, int startRow, int endRow, int startCol, int endCol, bool enable, bool redraw)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || startRow < 0 || startCol < 0)
        return MDLERR_BADARG;
    int rows = rowCount(it);
    for (int r = startRow; r <= endRow && r < rows; ++r)
        for (int c = startCol; c <= endCol && c < it->numColumns; ++c)
        {
            if (it->model)
            {
                if (ListCell* cell = modelCell(it, r, c))
                    mdlListCell_setEnabled(cell, enable);
            }
            else if (enable)
                it->disabled.erase({r, c});
            else
                it->disabled.insert({r, c});
        }
    it->redraws += redraw;
    return SUCCESS;
}

// A cell outside the rows or columns counts as not enabled.
bool mdlDialog_listBoxCellIsEnabled(RawItemHdr* rawItem, int row, int col)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || row < 0 || row >= rowCount(it) || col < 0 || col >= it->numColumns)
        return false;
    if (it->model)
    {
        ListCell* cell = modelCell(it, row, col);
        return cell && mdlListCell_isEnabled(cell);
    }
    return it->disabled.count({row, col}) == 0;
}

namespace hostTesting {

StatusInt listBoxEditCell(RawItemHdr* rawItem, int row, int col)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || row >= rowCount(it) || col >= it->numColumns)
        return MDLERR_BADARG;
    // A negative row or column ends the editing, and both are then set to -1 so that testing the
    // row is enough.
    it->editRow = row < 0 || col < 0 ? -1 : row;
    it->editCol = row < 0 || col < 0 ? -1 : col;
    return SUCCESS;
}

int listBoxRedraws(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    return it ? it->redraws : -1;
}

UInt32 listBoxInfo(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    return it ? it->listInfo : 0;
}

} // namespace hostTesting

StatusInt mdlDialog_listBoxSetInfo(RawItemHdr* rawItem, UInt32 attributes)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it)
        return MDLERR_BADARG;
    it->listInfo = attributes;
    return SUCCESS;
}

StatusInt mdlDialog_listBoxSetColumnTitle(RawItemHdr* rawItem, int column, const MSWChar* title)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || column < 0 || !title)
        return MDLERR_BADARG;
    // The titles grow as needed; columns skipped over get empty ones.
    if (static_cast<int>(it->columnTitles.size()) <= column)
        it->columnTitles.resize(static_cast<size_t>(column) + 1);
    it->columnTitles[static_cast<size_t>(column)] = title;
    return SUCCESS;
}

const MSWChar* mdlDialog_listBoxGetColumnTitle(RawItemHdr* rawItem, int column)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || column < 0 || column >= static_cast<int>(it->columnTitles.size()))
        return nullptr;
    return it->columnTitles[static_cast<size_t>(column)].c_str();
}

StatusInt mdlDialog_listBoxSetSortColumn(RawItemHdr* rawItem, int column)
{
    Item* it = rawItem ? itemAt(rawItem->ownerDialogP, rawItem->itemP->itemIndex) : nullptr;
    if (!it || it->pub.type != RTYPE_ListBox || column < -1 || column >= it->numColumns)
        return MDLERR_BADARG;
    // Column -1 means the list is not sorted on any column.
    it->sortColumn = column;
    return SUCCESS;
}

int mdlDialog_listBoxGetSortColumn(RawItemHdr* rawItem)
{
    Item* it = rawItem ? itemAt(rawItem->ownerDialogP, rawItem->itemP->itemIndex) : nullptr;
    return it && it->pub.type == RTYPE_ListBox ? it->sortColumn : -1;
}

// Widths are in dialog units; 0 puts the column back to unset, which
// mdlDialog_listBoxGetCellAtPoint treats as taking the rest of the box.
StatusInt mdlDialog_listBoxSetColumnWidth(RawItemHdr* rawItem, int column, int width)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || column < 0 || column >= it->numColumns || width < 0)
        return MDLERR_BADARG;
    if (static_cast<int>(it->columnWidths.size()) < it->numColumns)
        it->columnWidths.resize(static_cast<size_t>(it->numColumns));
    it->columnWidths[static_cast<size_t>(column)] = width;
    return SUCCESS;
}

int mdlDialog_listBoxGetColumnWidth(RawItemHdr* rawItem, int column)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || column < 0 || column >= it->numColumns)
        return -1;
    // The widths may not have been stored yet, and a column without one reads as 0. An unknown
    // column gives -1.
    return column < static_cast<int>(it->columnWidths.size()) ? it->columnWidths[static_cast<size_t>(column)] : 0;
}

StatusInt mdlDialog_listBoxInsertColumn(RawItemHdr* rawItem, int column, int width, int maxChars, UInt32 flags,
                                        const MSWChar* title)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || width < 0 || maxChars < 0)
        return MDLERR_BADARG;
    // The four per-column vectors are filled on demand and may be shorter than the column count.
    // They are first brought to that length, so that one insert position is valid in all of them.
    const size_t n = size_t(it->numColumns);
    it->columnTitles.resize(n);
    it->columnWidths.resize(n);
    it->columnFlags.resize(n);
    it->columnSorts.resize(n);
    // A negative column or one past the end appends. With three columns, inserting at 1 makes the
    // old columns 1 and 2 into 2 and 3.
    const size_t at = column < 0 || size_t(column) > n ? n : size_t(column);
    it->columnTitles.insert(it->columnTitles.begin() + long(at), title ? title : L"");
    it->columnWidths.insert(it->columnWidths.begin() + long(at), width);
    it->columnFlags.insert(it->columnFlags.begin() + long(at), flags);
    it->columnSorts.insert(it->columnSorts.begin() + long(at), nullptr);
    ++it->numColumns;
    return SUCCESS;
}

StatusInt mdlDialog_listBoxDeleteColumn(RawItemHdr* rawItem, int column)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || column < 0 || column >= it->numColumns)
        return MDLERR_BADARG;
    // A vector that does not reach the column has nothing to drop; this is usual for settings that
    // were not made for every column.
    auto drop = [column](auto& v) {
        if (size_t(column) < v.size())
            v.erase(v.begin() + column);
    };
    drop(it->columnTitles);
    drop(it->columnWidths);
    drop(it->columnFlags);
    drop(it->columnSorts);
    --it->numColumns;
    // Cells left of the deleted column keep their selection. Those in it or to its right are
    // deselected, as their column numbers no longer mean the same column.
    std::erase_if(it->selected, [column](const auto& cell) { return cell.second >= column; });
    return SUCCESS;
}

UInt32 mdlDialog_listBoxGetColumnFlags(RawItemHdr* rawItem, int column)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || column < 0 || size_t(column) >= it->columnFlags.size())
        return 0;
    return it->columnFlags[size_t(column)];
}

StatusInt mdlDialog_listBoxSetColumnSortFunction(RawItemHdr* rawItem, int column, ListModelCompareFunc compare)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || column < 0 || column >= it->numColumns)
        return MDLERR_BADARG;
    // Made to cover all columns on first use; columns without a comparison hold null.
    if (it->columnSorts.size() < size_t(it->numColumns))
        it->columnSorts.resize(size_t(it->numColumns));
    it->columnSorts[size_t(column)] = compare;
    return SUCCESS;
}

ListModelCompareFunc mdlDialog_listBoxGetColumnSortFunction(RawItemHdr* rawItem, int column)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || column < 0 || size_t(column) >= it->columnSorts.size())
        return nullptr;
    return it->columnSorts[size_t(column)];
}

StatusInt mdlDialog_comboBoxSetListModelP(RawItemHdr* rawItem, ListModel* model)
{
    return showRows(rawItem, RTYPE_ComboBox, model, nullptr, 0);
}

ListModel* mdlDialog_comboBoxGetListModelP(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ComboBox);
    return it ? it->model : nullptr;
}

StatusInt mdlDialog_comboBoxSetStrListP(RawItemHdr* rawItem, StringList* list, int numColumns)
{
    return showRows(rawItem, RTYPE_ComboBox, nullptr, list, list ? numColumns : 0);
}

StringList* mdlDialog_comboBoxGetStrListP(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ComboBox);
    return it ? it->strList : nullptr;
}

// Attaches the tree without taking ownership. The selection is dropped because its row numbers
// belong to the old tree.
StatusInt mdlDialog_treeSetTreeModelP(RawItemHdr* rawItem, TreeModel* model)
{
    Item* it = listItem(rawItem, RTYPE_Tree);
    if (!it)
        return MDLERR_BADARG;
    it->tree = model;
    it->selected.clear();
    return SUCCESS;
}

TreeModel* mdlDialog_treeGetTreeModelP(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_Tree);
    return it ? it->tree : nullptr;
}

// The pages of a tab list are separate items of the same dialog that name the list's id as their
// parent. Their order in the dialog is the page order.
static std::vector<Item*> tabPages(Item* list)
{
    std::vector<Item*> pages;
    MSDialog* db = list->raw.ownerDialogP;
    for (auto& it : db->items)
        if (it->pub.type == RTYPE_TabPage && it->rsc->parentId == list->pub.id)
            pages.push_back(it.get());
    return pages;
}

DialogItem* mdlDialog_tabPageListGetPageByIndex(RawItemHdr* tabPageList, int index)
{
    Item* it = listItem(tabPageList, RTYPE_TabPageList);
    if (!it)
        return nullptr;
    auto pages = tabPages(it);
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return nullptr;
    return &pages[static_cast<size_t>(index)]->pub;
}

int mdlDialog_tabPageListGetPageCount(RawItemHdr* tabPageList)
{
    Item* it = listItem(tabPageList, RTYPE_TabPageList);
    return it ? static_cast<int>(tabPages(it).size()) : 0;
}

/* ---- menus -------------------------------------------------------------------------- */

RawItemHdr* mdlDialog_menuBarGetCmdWinMenuBar()
{
    MSDialog* db = openFind(kCmdWindowId);
    if (!db)
        db = openDialog(kCmdWindowId, false);
    return db ? &db->items[0]->raw : nullptr;
}

MenuRef* mdlDialog_menuBarFindMenu(RawItemHdr* menuBar, UInt32 menuType, Int32 menuId)
{
    Item* it = listItem(menuBar, RTYPE_MenuBar);
    // Cascades are found as well; pulldown menus are the one type a bar holds here.
    if (!it || menuType != RTYPE_PulldownMenu)
        return nullptr;
    for (auto& m : it->menus)
        if (m->id == menuId)
            return m.get();
    return nullptr;
}

// Copies the menu resource into the bar, so later changes to the items do not touch the resource.
// A menu whose id is already on the bar is refused, which keeps lookups by id unambiguous.
StatusInt mdlDialog_menuBarInsertMenu(RawItemHdr* menuBar, const PulldownMenuRsc* menu, int position)
{
    Item* it = listItem(menuBar, RTYPE_MenuBar);
    if (!it || !menu)
        return MDLERR_BADARG;
    if (mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, menu->id))
        return MDLERR_BADARG;
    auto m = std::make_unique<MenuRef>();
    m->id = menu->id;
    m->label = menu->label ? menu->label : L"";
    // The items get no owner of their own; chooseMenuItem uses this one for them.
    m->owner = hostUi::current();
    for (int i = 0; i < menu->numItems; ++i)
    {
        MenuItemState item;
        item.searchId = menu->items[i].searchId;
        item.label = menu->items[i].label ? menu->items[i].label : L"";
        item.cmdNumber = menu->items[i].cmdNumber;
        m->items.push_back(std::move(item));
    }
    // The position counts every menu in the list, cascades included; one that is out of range
    // appends.
    if (position < 0 || position > static_cast<int>(it->menus.size()))
        it->menus.push_back(std::move(m));
    else
        it->menus.insert(it->menus.begin() + position, std::move(m));
    return SUCCESS;
}

StatusInt mdlDialog_menuBarInsertSubMenu(RawItemHdr* menuBar, const PulldownMenuRsc* menu)
{
    StatusInt st = mdlDialog_menuBarInsertMenu(menuBar, menu, -1);
    // The menu has just been inserted under this id, so the lookup cannot come back empty.
    if (st == SUCCESS)
        mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, menu->id)->cascade = true;
    return st;
}

int mdlDialog_menuGetItemCount(MenuRef* menu)
{
    return menu ? static_cast<int>(menu->items.size()) : 0;
}

int mdlDialog_menuBarGetMenuCount(RawItemHdr* menuBar)
{
    Item* it = listItem(menuBar, RTYPE_MenuBar);
    if (!it)
        return 0;
    return static_cast<int>(std::count_if(it->menus.begin(), it->menus.end(), [](const auto& m) { return !m->cascade; }));
}

MenuRef* mdlDialog_menuBarGetMenuByIndex(RawItemHdr* menuBar, int index)
{
    Item* it = listItem(menuBar, RTYPE_MenuBar);
    if (!it || index < 0)
        return nullptr;
    for (auto& m : it->menus)
        if (!m->cascade && index-- == 0)
            return m.get();
    return nullptr;
}

StatusInt mdlDialog_menuGetInfo(MenuRef* menu, Int32* menuId, const MSWChar** label)
{
    if (!menu)
        return MDLERR_BADARG;
    if (menuId)
        *menuId = menu->id;
    if (label)
        *label = menu->label.c_str();
    return SUCCESS;
}

StatusInt mdlDialog_menuBarDeleteMenu(RawItemHdr* menuBar, UInt32 menuType, Int32 menuId)
{
    Item* it = listItem(menuBar, RTYPE_MenuBar);
    MenuRef* m = mdlDialog_menuBarFindMenu(menuBar, menuType, menuId);
    if (!it || !m)
        return MDLERR_NOTFOUND;
    // The chosen menu is about to be freed, and mdlDialog_menuBarGetSelection must not hand it out
    // afterwards.
    if (it->selectedMenu == m)
        it->selectedMenu = nullptr;
    std::erase_if(it->menus, [m](const auto& p) { return p.get() == m; });
    return SUCCESS;
}

StatusInt mdlDialog_menuSetEnabled(MenuRef* menu, bool enabled)
{
    if (!menu)
        return MDLERR_BADARG;
    menu->enabled = enabled;
    return SUCCESS;
}

int mdlDialog_menuBarFindItem(MenuRef* menu, Int32 searchId)
{
    if (!menu)
        return -1;
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].searchId == searchId)
            return static_cast<int>(i);
    return -1;
}

static MenuItemState* menuItem(MenuRef* menu, int index)
{
    if (!menu || index < 0 || index >= static_cast<int>(menu->items.size()))
        return nullptr;
    return &menu->items[static_cast<size_t>(index)];
}

StatusInt mdlDialog_textPDMItemSetEnabled(MenuRef* menu, int itemIndex, bool enabled)
{
    MenuItemState* m = menuItem(menu, itemIndex);
    if (!m)
        return MDLERR_BADARG;
    m->enabled = enabled;
    return SUCCESS;
}

StatusInt mdlDialog_textPDMItemSetMark(MenuRef* menu, int itemIndex, int mark)
{
    MenuItemState* m = menuItem(menu, itemIndex);
    if (!m)
        return MDLERR_BADARG;
    m->mark = mark;
    return SUCCESS;
}

int mdlDialog_textPDMItemGetMark(MenuRef* menu, int itemIndex)
{
    MenuItemState* m = menuItem(menu, itemIndex);
    return m ? m->mark : 0;
}

StatusInt mdlDialog_textPDMItemSetLabel(MenuRef* menu, int itemIndex, const MSWChar* label)
{
    MenuItemState* m = menuItem(menu, itemIndex);
    if (!m || !label)
        return MDLERR_BADARG;
    m->label = label;
    return SUCCESS;
}

namespace hostTesting {

bool menuIsEnabled(MenuRef* menu)
{
    return menu && menu->enabled;
}

bool menuItemIsEnabled(MenuRef* menu, int itemIndex)
{
    MenuItemState* m = menuItem(menu, itemIndex);
    // An enabled item in a disabled menu cannot be chosen, so both flags count.
    return m && menu->enabled && m->enabled;
}

bool pushButtonIsDefault(RawItemHdr* rawItem)
{
    Item* it = itemOf(rawItem);
    return it && it->pub.type == RTYPE_PushButton && it->isDefault;
}

} // namespace hostTesting

// Inserts an item behind the one at afterIndex: 0 puts it second, while a negative index or one
// past the end appends. Strings are copied from the caller's record.
StatusInt mdlDialog_textPDMItemIns(MenuRef* menu, int afterIndex, const TextPDMItemInsert* item)
{
    if (!menu || !item)
        return MDLERR_BADARG;
    MdlDesc* owner = hostUi::current();
    // The task id names the application whose hook and scope serve the item. Null or empty leaves
    // the current one; a name that is not loaded fails the insert.
    if (item->taskId && *item->taskId && !(owner = hostUi::findApplication(item->taskId)))
        return MDLERR_NOTLOADED;
    // Checked after the arguments, so refused calls do not use up the count. At 1, one insert
    // succeeds and the next reports insufficient memory.
    if (gMenuInsertsLeft == 0)
        return MDLERR_INSFMEMORY;
    if (gMenuInsertsLeft > 0)
        --gMenuInsertsLeft;
    MenuItemState m;
    m.searchId = item->searchId;
    m.label = item->label ? item->label : L"";
    m.cmdNumber = item->cmdNumber;
    m.value = item->value;
    m.mark = item->mark == 2 ? 2 : 1;
    m.mnemonic = item->mnemonic;
    m.hookId = item->hookId;
    m.itemArg = item->itemArg;
    m.commandString = item->commandString ? item->commandString : L"";
    m.subMenuId = item->subMenuId;
    m.separator = item->separator;
    m.owner = owner;
    m.iconType = item->iconType;
    m.iconId = item->iconId;
    if (afterIndex < 0 || afterIndex >= static_cast<int>(menu->items.size()))
        menu->items.push_back(std::move(m));
    else
        menu->items.insert(menu->items.begin() + afterIndex + 1, std::move(m));
    return SUCCESS;
}

// The label and command string handed out point into the menu item and are good until the item or
// the menu's item list changes.
StatusInt mdlDialog_textPDMItemGetInfo(MenuRef* menu, int itemIndex, TextPDMItemInfo* info)
{
    MenuItemState* m = menuItem(menu, itemIndex);
    if (!m || !info)
        return MDLERR_BADARG;
    *info = {m->label.c_str(), m->mnemonic, m->searchId, m->hookId, m->itemArg, m->commandString.c_str(),
             m->subMenuId, m->separator, m->enabled, m->mark, m->iconType, m->iconId, m->cmdNumber, m->value};
    return SUCCESS;
}

StatusInt mdlDialog_textPDMItemGetTaskId(MenuRef* menu, int itemIndex, const MSWChar** taskId)
{
    MenuItemState* m = menuItem(menu, itemIndex);
    if (!m || !taskId)
        return MDLERR_BADARG;
    *taskId = m->owner ? m->owner->taskId.c_str() : L"";
    return SUCCESS;
}

// Tells which item chooseMenuItem last picked on this bar. A hook can ask during its message,
// because the selection is stored before the hook is called.
StatusInt mdlDialog_menuBarGetSelection(RawItemHdr* menuBar, MenuRef** menu, Int32* searchId)
{
    Item* it = listItem(menuBar, RTYPE_MenuBar);
    if (!it || !it->selectedMenu)
        return MDLERR_NOTFOUND;
    if (menu)
        *menu = it->selectedMenu;
    if (searchId)
        *searchId = it->selectedSearchId;
    return SUCCESS;
}

/* ---- file choosers ------------------------------------------------------------------ */

static hostTesting::FileChooserRecord lastChooser;

// Stands in for the chooser: it keeps what was asked for in lastChooser, takes the next scripted
// answer and records both. With no answer queued, or an empty one, the result is 1, the cancelled
// case, and out is left alone.
static StatusInt chooseFile(MSWChar* out, const MSWChar* title, const FileOpenParams* params = nullptr)
{
    auto text = [](const MSWChar* t) { return std::wstring(t ? t : L""); };
    // Cleared first, so nothing of an earlier chooser shows through when there are no params.
    lastChooser = {};
    lastChooser.title = text(title);
    if (params)
    {
        lastChooser.flags = params->openFlags;
        lastChooser.defaultFile = text(params->defaultFile);
        lastChooser.defaultFilter = text(params->defaultFilter);
        lastChooser.defaultDir = text(params->defaultDir);
        lastChooser.dialogId = params->dialogId;
    }
    std::wstring answer;
    const bool   scripted = !mgr().fileAnswers.empty();
    if (scripted)
    {
        answer = mgr().fileAnswers.front();
        mgr().fileAnswers.pop_front();
    }
    // The last argument tells a scripted answer (0) from a chooser nobody had prepared for (1).
    hostUi::record(HostEvent::FileChooser, title ? title : L"", answer.empty() ? L"(cancelled)" : answer, 0, scripted ? 0 : 1);
    if (answer.empty())
        return 1;
    // The caller's buffer has to hold MAXFILELENGTH characters; no size is passed in.
    hostUtil::copyOut(out, MAXFILELENGTH, answer);
    return SUCCESS;
}

StatusInt mdlDialog_fileOpenExt(MSWChar* fileName, const FileOpenParams* params)
{
    if (!fileName || !params)
        return MDLERR_BADARG;
    return chooseFile(fileName, params->title, params);
}

StatusInt mdlDialog_fileCreateExt(MSWChar* fileName, const FileOpenParams* params)
{
    if (!fileName || !params)
        return MDLERR_BADARG;
    return chooseFile(fileName, params->title, params);
}

int mdlDialog_folderOpen(MSWChar* folder, const MSWChar* startFolder, const MSWChar* title)
{
    (void)startFolder;
    if (!folder)
        return ACTIONBUTTON_CANCEL;
    return chooseFile(folder, title) == SUCCESS ? ACTIONBUTTON_OK : ACTIONBUTTON_CANCEL;
}

int mdlDialog_folderOpenExt(MSWChar* folder, Int32 dialogId, const MSWChar* startFolder, const MSWChar* title)
{
    if (!folder)
        return ACTIONBUTTON_CANCEL;
    // The start folder and dialog id travel in the params so that lastChooser shows them;
    // mdlDialog_folderOpen leaves both out.
    FileOpenParams params{};
    params.defaultDir = startFolder;
    params.dialogId = dialogId;
    return chooseFile(folder, title, &params) == SUCCESS ? ACTIONBUTTON_OK : ACTIONBUTTON_CANCEL;
}

// Like chooseFile, but for several files, with a queue of answers of its own. files is null after
// a cancelled run and a new string list with one member for each path after OK.
int mdlDialog_fileListOpen(StringList** files, Int32 dialogId, const MSWChar* title, const MSWChar* filterName,
                           const MSWChar* pattern, const MSWChar* startFolder)
{
    if (!files)
        return ACTIONBUTTON_CANCEL;
    *files = nullptr;
    auto text = [](const MSWChar* t) { return std::wstring(t ? t : L""); };
    lastChooser = {};
    lastChooser.title = text(title);
    lastChooser.filterName = text(filterName);
    lastChooser.defaultFilter = text(pattern);
    lastChooser.defaultDir = text(startFolder);
    lastChooser.dialogId = dialogId;
    std::vector<std::wstring> answer;
    if (!mgr().fileListAnswers.empty())
    {
        answer = mgr().fileListAnswers.front();
        mgr().fileListAnswers.pop_front();
    }
    std::wstring shown;
    // The paths are joined with semicolons for the record: two paths a and b show as "a;b".
    for (const std::wstring& path : answer)
        shown += (shown.empty() ? L"" : L";") + path;
    hostUi::record(HostEvent::FileChooser, lastChooser.title, answer.empty() ? L"(cancelled)" : shown);
    if (answer.empty())
        return ACTIONBUTTON_CANCEL;
    *files = mdlStringList_create(0, 0);
    for (const std::wstring& path : answer)
    {
        long index = -1;
        // Makes room for one member and reports its index, which the next call fills.
        mdlStringList_insertMember(&index, *files, -1, 1);
        mdlStringList_setMember(*files, index, path.c_str(), nullptr);
    }
    return ACTIONBUTTON_OK;
}

/* ---- geometry, text information, fonts and window states ------------------------------ */

int mdlDialog_findItemIndex(MSDialog* db, const Point2d* point)
{
    if (!db || !point)
        return -1;
    for (size_t i = 0; i < db->items.size(); ++i)
    {
        const Item& it = *db->items[i];
        const Sextent& e = it.pub.extent;
        // Left and top edges count, right and bottom do not: x 10 with width 5 is hit from 10 to
        // 14. Where items overlap, the earlier one in the dialog wins, and hidden items are passed
        // over.
        if (it.visible && point->x >= e.x && point->x < e.x + e.width && point->y >= e.y && point->y < e.y + e.height)
            return static_cast<int>(i);
    }
    return -1;
}

StatusInt mdlDialog_comboBoxSetInfo(RawItemHdr* rawItem, const UInt32* attributes, bool redraw)
{
    (void)redraw;
    Item* it = listItem(rawItem, RTYPE_ComboBox);
    if (!it)
        return MDLERR_BADARG;
    // Replaces the whole word. Setting or clearing COMBOATTR_INDEXISVALUE here changes what later
    // synchronizations read from and write to the variable, unless the resource sets it anyway.
    if (attributes)
        it->infoAttributes = *attributes;
    return SUCCESS;
}

StatusInt mdlDialog_comboBoxGetInfo(UInt32* attributes, RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ComboBox);
    if (!it || !attributes)
        return MDLERR_BADARG;
    *attributes = it->infoAttributes;
    return SUCCESS;
}

// Changes just the settings whose pointers are given; null leaves a setting as it was. The limits
// are kept as texts and are not applied to the item's value here.
StatusInt mdlDialog_textSetInfo(RawItemHdr* rawItem, const int* maxSize, const MSWChar* formatToDisplay,
                                const MSWChar* formatToInternal, const MSWChar* minimum, const MSWChar* maximum,
                                const bool* minimumSet, const bool* maximumSet, const UInt16* attributes,
                                const int* justification, bool redraw)
{
    (void)redraw;
    Item* it = listItem(rawItem, RTYPE_Text);
    if (!it)
        it = listItem(rawItem, RTYPE_SpinBox);   /* a spin box keeps its limits as a text does */
    if (!it)
        return MDLERR_BADARG;
    if (maxSize) it->textMaxSize = *maxSize;
    if (formatToDisplay) it->textFormatDisplay = formatToDisplay;
    if (formatToInternal) it->textFormatInternal = formatToInternal;
    if (minimum) it->textMinimum = minimum;
    if (maximum) it->textMaximum = maximum;
    if (minimumSet) it->textMinimumSet = *minimumSet;
    if (maximumSet) it->textMaximumSet = *maximumSet;
    if (attributes) it->infoAttributes = *attributes;
    if (justification) it->textJustification = *justification;
    return SUCCESS;
}

StatusInt mdlDialog_spinBoxSetInfo(RawItemHdr* rawItem, const double* minimum, const double* maximum,
                                   const double* increment, bool redraw)
{
    (void)redraw;
    Item* it = listItem(rawItem, RTYPE_SpinBox);
    if (!it)
        return MDLERR_BADARG;
    if (minimum) it->spinMinimum = *minimum;
    // Giving a maximum also marks it as set, which tells a real maximum of 0 from none at all.
    if (maximum) it->spinMaximum = *maximum, it->spinMaximumSet = true;
    if (increment) it->spinIncrement = *increment;
    return SUCCESS;
}

StatusInt mdlDialog_spinBoxGetInfo(double* minimum, double* maximum, double* increment, bool* maximumSet,
                                   RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_SpinBox);
    if (!it)
        return MDLERR_BADARG;
    if (minimum) *minimum = it->spinMinimum;
    if (maximum) *maximum = it->spinMaximum;
    if (increment) *increment = it->spinIncrement;
    if (maximumSet) *maximumSet = it->spinMaximumSet;
    return SUCCESS;
}

StatusInt mdlDialog_textGetInfo(int* maxSize, UInt16* attributes, int* justification, RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_Text);
    if (!it)
        return MDLERR_BADARG;
    if (maxSize) *maxSize = it->textMaxSize;
    if (attributes) *attributes = static_cast<UInt16>(it->infoAttributes);
    if (justification) *justification = it->textJustification;
    return SUCCESS;
}

int mdlDialog_fontGetHeight(MSDialog* db)
{
    // The height set by a test goes first if it is above 0; 0 or less means the host's constant.
    return db ? (gFontHeight > 0 ? gFontHeight : HOST_DIALOG_FONT_HEIGHT) : 0;
}

StatusInt mdlWindow_toFront(MSWindow* window)
{
    auto& open = mgr().open;
    auto at = std::find(open.begin(), open.end(), window);
    if (at == open.end())
        return MDLERR_BADARG;
    // Moves the window to the end and closes the gap: A, B, C with A brought forward becomes B, C,
    // A. No message is sent, and the focus stays where it is.
    std::rotate(at, at + 1, open.end());   /* the front window is the last one opened */
    return SUCCESS;
}

int mdlWindow_dockStateGet(MSWindow* window)
{
    return window ? window->dockState : WINDOW_DOCKSTATE_FLOATING;
}

// The first time a window is made dockable it gets a frame of its own, which is kept when docking
// is switched off again; mdlWindow_getDockingParent just stops showing it.
StatusInt mdlWindow_setDockable(MSWindow* window, bool dockable)
{
    if (!window || !window->open)
        return MDLERR_BADARG;
    window->dockable = dockable;
    if (dockable && !window->dockingParent)
    {
        auto frame = std::make_unique<MSDialog>();
        frame->id = 0;
        frame->owner = nullptr;
        // Without a resource the frame has no hook, so messages sent to it go nowhere.
        frame->rsc = nullptr;
        frame->title = L"Docking frame";
        frame->extent = window->extent;
        window->dockingParent = std::move(frame);
    }
    return SUCCESS;
}

StatusInt mdlWindow_setTabDockable(MSWindow* window, bool tabDockable)
{
    if (!window || !window->open)
        return MDLERR_BADARG;
    window->tabDockable = tabDockable;
    return SUCCESS;
}

bool mdlWindow_isTabDockable(MSWindow* window)
{
    return window && window->tabDockable;
}

bool mdlWindow_isDockable(MSWindow* window)
{
    return window && window->dockable;
}

MSWindow* mdlWindow_getDockingParent(MSWindow* window)
{
    return window && window->dockable ? window->dockingParent.get() : nullptr;
}

static std::map<int, Point2d>& screenSizes()
{
    static std::map<int, Point2d> sizes;
    return sizes;
}

StatusInt mdlWindow_screenSizeGet(int* width, int* height, int screen)
{
    if (screen < 0)
        return MDLERR_BADARG;
    auto found = screenSizes().find(screen);
    // Any screen number of 0 or more is accepted; one without a size set by setScreenSize counts
    // as 1920 by 1080.
    Point2d size = found != screenSizes().end() ? found->second : Point2d{1920, 1080};
    if (width) *width = size.x;
    if (height) *height = size.y;
    return SUCCESS;
}

/* ---- text metrics ----------------------------------------------------------------------- */

/* One fixed font for every dialog, widths in pixels (host/README.md). */
static int charWidth(wchar_t c)
{
    if (c == L' ' || wcschr(L"iIl.,:;'!|", c))
        return 6;
    if (wcschr(L"mwMW", c))
        return 20;
    if (c >= L'A' && c <= L'Z')
        return 16;
    return 12;
}

int mdlDialog_fontStringWidth(MSDialog* db, const MSWChar* text)
{
    if (!db || !text)
        return 0;
    int width = 0;
    for (; *text; ++text)
        width += charWidth(*text);
    return width;
}

int mdlDialog_toDCoord(MSDialog* db, int pixels)
{
    (void)db;
    // Whole units: pixels that do not fill another one are dropped, so converting there and back
    // may give a smaller number.
    return pixels / HOST_PIXELS_PER_DCOORD;
}

int mdlDialog_toPixels(MSDialog* db, int dcoord)
{
    (void)db;
    return dcoord * HOST_PIXELS_PER_DCOORD;
}

StatusInt mdlDialog_mlTextGetLineCoords(int* line, int* column, MSDialog* db, int itemIndex, int charIndex)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || it->pub.type != RTYPE_MLText || charIndex < 0 || charIndex >= static_cast<int>(it->text.size()))
        return MDLERR_BADARG;
    /* words wrap at the item's width; a word wider than the item breaks where it must */
    const int limit = std::max(1, mdlDialog_toPixels(db, it->pub.extent.width));
    const std::wstring& t = it->text;
    int row = 0, x = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        if (t[i] == L'\n')
        {
            // The line break itself belongs to the row it ends.
            if (static_cast<int>(i) == charIndex)
                break;
            ++row;
            x = 0;
            lineStart = i + 1;
            continue;
        }
        // The test for a new word: a character that is no space, at the start of the text or after
        // a space or line break.
        if (t[i] != L' ' && (i == 0 || t[i - 1] == L' ' || t[i - 1] == L'\n'))
        {
            /* a word starts: it moves to the next row when it does not fit after the text so far */
            size_t end = t.find_first_of(L" \n", i);
            int wordWidth = 0;
            for (size_t k = i; k < (end == std::wstring::npos ? t.size() : end); ++k)
                wordWidth += charWidth(t[k]);
            // At the start of a row (x 0) the word stays, since moving it down would not give it
            // more room.
            if (x > 0 && x + wordWidth > limit)
            {
                ++row;
                x = 0;
                lineStart = i;
            }
        }
        int cw = charWidth(t[i]);
        // Breaks a word wider than the whole item in the middle. Spaces do not wrap: they hang
        // over the end of the row, so the next row starts with a word.
        if (x > 0 && t[i] != L' ' && x + cw > limit)
        {
            ++row;
            x = 0;
            lineStart = i;
        }
        if (static_cast<int>(i) == charIndex)
            break;
        x += cw;
    }
    if (line) *line = row;
    // Counted in characters from the first one of the row.
    if (column) *column = charIndex - static_cast<int>(lineStart);
    return SUCCESS;
}

StatusInt mdlDialog_mlTextSetInfo(MSDialog* db, int itemIndex, int rowsShown)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || it->pub.type != RTYPE_MLText || rowsShown < 1)
        return MDLERR_BADARG;
    Sextent e = it->pub.extent;
    // Uses the host's constant font height, so a height set by setDialogFontHeight has no effect
    // on the rows.
    e.height = static_cast<Int16>(rowsShown * HOST_DIALOG_FONT_HEIGHT);
    return mdlDialog_itemSetExtent(db, itemIndex, &e, true);
}

StatusInt mdlDialog_mlTextScrollToRow(MSDialog* db, int itemIndex, int row)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || it->pub.type != RTYPE_MLText || row < 0)
        return MDLERR_BADARG;
    // Stored as given, with no check against the number of rows in the text.
    it->topRow = row;
    return SUCCESS;
}

int mdlDialog_mlTextGetTopRow(MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    return it && it->pub.type == RTYPE_MLText ? it->topRow : -1;
}

StatusInt mdlDialog_mlTextSetCursorPosition(MSDialog* db, int itemIndex, int charIndex)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || it->pub.type != RTYPE_MLText || charIndex < -1)
        return MDLERR_BADARG;
    const int length = static_cast<int>(it->text.size());
    // -1 and anything beyond the text mean the end, behind the last character.
    it->cursor = charIndex == -1 || charIndex > length ? length : charIndex;
    return SUCCESS;
}

int mdlDialog_mlTextGetCursorPosition(MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || it->pub.type != RTYPE_MLText)
        return -1;
    // Clamped on reading, because the text may have become shorter since the position was set.
    return std::min(it->cursor, static_cast<int>(it->text.size()));
}

StatusInt mdlDialog_mlTextSetSelection(MSDialog* db, int itemIndex, int start, int end)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || it->pub.type != RTYPE_MLText || start < 0 || end < start)
        return MDLERR_BADARG;
    const int length = static_cast<int>(it->text.size());
    it->selStart = std::min(start, length);
    it->selEnd = std::min(end, length);
    return SUCCESS;
}

StatusInt mdlDialog_mlTextGetSelection(int* start, int* end, MSDialog* db, int itemIndex)
{
    Item* it = itemAt(db, itemIndex);
    if (!it || it->pub.type != RTYPE_MLText)
        return MDLERR_BADARG;
    const int length = static_cast<int>(it->text.size());
    // As with the cursor, a range set on a longer text is cut to the present length.
    if (start)
        *start = std::min(it->selStart, length);
    if (end)
        *end = std::min(it->selEnd, length);
    return SUCCESS;
}

StatusInt mdlDialog_listBoxSetRowsShown(RawItemHdr* rawItem, int rows)
{
    Item* it = listItem(rawItem, RTYPE_ListBox);
    if (!it || rows < 1)
        return MDLERR_BADARG;
    Sextent e = it->pub.extent;
    // The reverse of rowsShown: a height of exactly this many rows makes the display range cover
    // them.
    e.height = static_cast<Int16>(rows * HOST_LIST_ROW_HEIGHT);
    return mdlDialog_itemSetExtent(it->raw.ownerDialogP, it->pub.itemIndex, &e, true);
}

/* ---- inside the host ------------------------------------------------------------------ */

namespace hostUi {

// Frees the closed dialogs and the items replaced in live ones. Inside a dispatch it does nothing,
// as a hook or its caller may still hold pointers to them.
void freeClosedDialogs()
{
    if (insideDispatch())
        return;
    mgr().closed.clear();
    for (auto& db : mgr().all)
        db->retired.clear();
}

// Takes an application's traces out of the manager when it goes: its dialogs are closed, and the
// menus it put into dialogs that stay open are removed.
void dialogsForget(MdlDesc* app)
{
    // Collected first, because closeNow removes each dialog from the open list and would upset a
    // walk over it.
    std::vector<MSDialog*> owned;
    for (MSDialog* db : mgr().open)
        if (db->owner == app)
            owned.push_back(db);
    for (MSDialog* db : owned)
        closeNow(db);
    /* menus an application put into host menu bars go with it */
    for (MSDialog* db : mgr().open)
        for (auto& it : db->items)
            std::erase_if(it->menus, [app](const auto& m) { return m->owner == app; });
}

} // namespace hostUi

namespace hostTesting {

static MSDialog* dialogOrError(Int32 dialogId, std::string* error)
{
    MSDialog* db = openFind(dialogId);
    if (!db && error)
        *error = "dialog " + std::to_string(dialogId) + " is not open";
    return db;
}

// Finds an item for a simulated user action. A disabled or hidden one is refused, as a user could
// not reach it either. db must not be null; error may be.
static Item* itemOrError(MSDialog* db, UInt32 type, Int32 id, std::string* error)
{
    DialogItem* di = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
    Item* it = di ? itemAt(db, di->itemIndex) : nullptr;
    if (!it)
    {
        if (error)
            *error = "dialog " + std::to_string(db->id) + " has no item " + std::to_string(id) + " of that type";
        return nullptr;
    }
    if (!it->enabled || !it->visible)
    {
        if (error)
            *error = "item " + std::to_string(id) + " of dialog " + std::to_string(db->id) + " is disabled or hidden";
        return nullptr;
    }
    return it;
}

/* The user turns to the dialog: focus moves there. */
static void focusDialog(MSDialog* db)
{
    // No messages when the dialog already has the focus; otherwise the one losing it hears first,
    // as in showDialog.
    if (mgr().focused == db)
        return;
    if (mgr().focused && mgr().focused->open)
        sendDialog(mgr().focused, DIALOG_MESSAGE_FOCUSOUT);
    mgr().focused = db;
    sendDialog(db, DIALOG_MESSAGE_FOCUSIN);
}

// Ends a user's change: the variable is written first, so the hook finds it up to date when
// STATECHANGED arrives. reallyChanged is true when the item's value or the variable differs from
// before, so choosing the same value again reports false.
static void commitChange(MSDialog* db, Item* it, bool valueChanged)
{
    bool changed = false;
    setState(db, it, &changed);
    sendItem(db, it, DITEM_MESSAGE_STATECHANGED,
             [&](DialogItemMessage& m) { m.u.stateChanged.reallyChanged = valueChanged || changed; });
}

// Acts as a user setting an item: focus goes to the dialog and item, the value is parsed and
// stored, the variable and hook follow through commitChange, and the item gives up the focus. A
// value that cannot be parsed or chosen is refused before anything is stored, though the focus has
// moved by then.
bool setItemValue(Int32 dialogId, UInt32 itemType, Int32 itemId, const std::wstring& value, std::string* error)
{
    // Holds the dialog and item in memory to the end, even if one of the hooks closes or replaces
    // them.
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, itemType, itemId, error) : nullptr;
    if (!it)
        return false;
    focusDialog(db);
    mdlDialog_focusItemIndexSet(db, it->pub.itemIndex, true);
    bool was = false;
    if (isTextItem(itemType))
    {
        was = it->text != value;
        it->text = value;
    }
    else if (isNumericItem(itemType))
    {
        Int64 n = 0;
        std::wstring v = hostUtil::trim(value);
        // Tried in this order: an option's label, "on" and "off", then a whole number. With
        // options Red, Green, Blue, "Green" and "1" both choose index 1.
        auto opt = std::find(it->options.begin(), it->options.end(), v);
        if (itemType == RTYPE_OptionButton && opt != it->options.end())
            n = opt - it->options.begin();
        else if (hostUi::sameText(v, L"on"))
            n = 1;
        else if (hostUi::sameText(v, L"off"))
            n = 0;
        else
        {
            wchar_t* end = nullptr;
            n = std::wcstoll(v.c_str(), &end, 10);
            // The whole text has to be the number: "3x" is refused instead of being read as 3.
            if (v.empty() || *end)
            {
                if (error)
                    *error = "'" + toUtf8(value) + "' is no value for item " + std::to_string(itemId);
                return false;
            }
        }
        // An option button takes just an existing, enabled entry, whether it was given by label or
        // by number.
        if (itemType == RTYPE_OptionButton && (n < 0 || n >= static_cast<Int64>(it->options.size()) ||
                                               !it->optionEnabled[static_cast<size_t>(n)]))
        {
            if (error)
                *error = "option " + std::to_string(n) + " of item " + std::to_string(itemId) + " cannot be chosen";
            return false;
        }
        was = it->lval != n;
        it->lval = n;
        if (itemType == RTYPE_TabPageList)   // the page chosen is reported to the list's hook
            sendItem(db, it, DITEM_MESSAGE_SETSTATE, [n](DialogItemMessage& m) {
                m.u.value.value.formatType = FMT_LONG;
                m.u.value.value.value.lVal = Int32(n);
            });
    }
    else
    {
        if (error)
            *error = "item " + std::to_string(itemId) + " holds no value";
        return false;
    }
    commitChange(db, it, was);
    // The hook may have closed the dialog or moved the focus on; FOCUSOUT goes out just if neither
    // happened.
    if (db->open && (it->pub.attributes & 0x40))
    {
        it->pub.attributes &= ~0x40u;
        sendItem(db, it, DITEM_MESSAGE_FOCUSOUT);
    }
    return true;
}

bool getItemValue(std::wstring* value, Int32 dialogId, UInt32 itemType, Int32 itemId)
{
    MSDialog* db = openFind(dialogId);
    DialogItem* di = mdlDialog_itemGetByTypeAndId(db, itemType, itemId, 0);
    if (!di || !value)
        return false;
    Item* it = itemAt(db, di->itemIndex);
    // A field without echo gives one star for each character, so "abc" reads as "***".
    if (itemType == RTYPE_Text && (it->pub.attributes & TEXT_NOECHO))
        *value = std::wstring(it->text.size(), L'*');   /* what the user sees */
    else if (isTextItem(itemType))
        *value = it->text;
    else if (isNumericItem(itemType))
        *value = std::to_wstring(it->lval);
    else
        return false;
    return true;
}

bool pressButton(Int32 dialogId, Int32 itemId, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, RTYPE_PushButton, itemId, error) : nullptr;
    if (!it)
        return false;
    focusDialog(db);
    pushButtonPress(db, it);
    return true;
}

// Picks a row of a list box or combo box as a user would; row -1 clears the choice. The item's
// value is set, commitChange writes the variable and tells the hook, and a double click adds a
// BUTTON message.
bool selectRow(Int32 dialogId, UInt32 itemType, Int32 itemId, int row, bool doubleClick, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, itemType, itemId, error) : nullptr;
    if (!it)
        return false;
    if (itemType != RTYPE_ListBox && itemType != RTYPE_ComboBox)
    {
        if (error)
            *error = "item " + std::to_string(itemId) + " is no list";
        return false;
    }
    int rows = rowCount(it);
    if (row < -1 || row >= rows)
    {
        if (error)
            *error = "item " + std::to_string(itemId) + " has no row " + std::to_string(row);
        return false;
    }
    focusDialog(db);
    if (itemType == RTYPE_ComboBox)
    {
        /* the user opens the list before picking from it */
        sendItem(db, it, DITEM_MESSAGE_BEFOREPOPUP);
        // The hook closed the dialog on opening the list, so there is nothing left to pick; the
        // action itself still counts as done.
        if (!db->open)
            return true;
        // Hooks may fill the list when it pops up, so the row is checked again against the new
        // count.
        rows = rowCount(it);
        if (row >= rows)
        {
            if (error)
                *error = "item " + std::to_string(itemId) + " has no row " + std::to_string(row);
            return false;
        }
    }
    bool was = false;
    if (itemType == RTYPE_ListBox)
    {
        was = it->lval != row;
        it->selected.clear();
        for (int c = 0; row >= 0 && c < it->numColumns; ++c)
            it->selected.insert({row, c});
        it->lval = row;
    }
    else
    {
        std::wstring text = comboRowText(it, row);
        was = it->text != text;
        it->text = text;
        it->lval = row;   /* the combo's current row */
    }
    commitChange(db, it, was);
    // The double click comes after STATECHANGED, so the hook already sees the new row as current;
    // clicked is 2 to tell it from a single click.
    if (doubleClick && db->open)
        sendItem(db, it, DITEM_MESSAGE_BUTTON, [](DialogItemMessage& m) {
            m.u.button.buttonNumber = DATAPNT_BUTTON;
            m.u.button.buttonTrans = BUTTONTRANS_UP;
            m.u.button.clicked = 2;
            m.u.button.noDrag = 1;
        });
    return true;
}

bool moveWindow(Int32 dialogId, int width, int height, int corners, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    if (!db)
        return false;
    BSIRect extent = db->extent;
    // The origin stays and the corner is inclusive: origin 10 with width 100 ends at 109.
    extent.corner = {extent.origin.x + width - 1, extent.origin.y + height - 1};
    resizeWindow(db, extent, corners);
    return true;
}

bool dragSash(Int32 dialogId, Int32 itemId, int newTop, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, RTYPE_Generic, itemId, error) : nullptr;
    if (!it)
        return false;
    const int start = it->pub.extent.y;
    it->pub.extent.y = Int16(newTop);
    // The corner moves by the same distance as the top and has to be set before the origin
    // changes: a sash at 50 to 59 dragged to 70 gets 59 + (70 - 50) = 79.
    it->pub.rect.corner.y += newTop - it->pub.rect.origin.y;
    it->pub.rect.origin.y = newTop;
    sendItem(db, it, DITEM_MESSAGE_BUTTON, [&](DialogItemMessage& m) {
        m.u.sash.event.buttonNumber = DATAPNT_BUTTON;
        m.u.sash.event.buttonTrans = BUTTONTRANS_UP;
        m.u.sash.event.clicked = 1;
        // The hook gets the old and the new top; by then the item already stands at the new one.
        m.u.sash.start = start;
        m.u.sash.end = newTop;
    });
    return true;
}

bool turnMouseWheel(Int32 dialogId, int wheelDelta, int scrollIncrement, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    if (!db)
        return false;
    sendDialog(db, DIALOG_MESSAGE_MOUSEWHEEL, [&](DialogMessage& m) {
        m.u.mouseWheel.wheelDelta = wheelDelta;
        m.u.mouseWheel.scrollIncrement = scrollIncrement;
    });
    return true;
}

bool requestBalloon(Int32 dialogId, UInt32 itemType, Int32 itemId, Point2d pt, UInt32 time, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, itemType, itemId, error) : nullptr;
    if (!it)
        return false;
    // -1 tells the hook that the pointer is over no row: the item is no list box, or the point
    // lies above the first or below the last row.
    int row = -1;
    if (itemType == RTYPE_ListBox && pt.y >= 0)
    {
        int rowPixels = std::max(1, mdlDialog_toPixels(db, HOST_LIST_ROW_HEIGHT));
        row = it->topRow + pt.y / rowPixels;
        if (row >= rowCount(it))
            row = -1;
    }
    sendItem(db, it, DITEM_MESSAGE_BALLOON, [&](DialogItemMessage& m) {
        m.u.balloon.pt = pt;
        m.u.balloon.time = time;
        m.u.balloon.row = row;
        m.u.balloon.col = row >= 0 ? 0 : -1;
    });
    return true;
}

bool clickItem(Int32 dialogId, UInt32 itemType, Int32 itemId, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, itemType, itemId, error) : nullptr;
    if (!it)
        return false;
    focusDialog(db);
    sendItem(db, it, DITEM_MESSAGE_BUTTON, [](DialogItemMessage& m) {
        m.u.button.buttonNumber = DATAPNT_BUTTON;
        m.u.button.buttonTrans = BUTTONTRANS_UP;
        m.u.button.clicked = 1;
        m.u.button.noDrag = 1;
    });
    return true;
}

// A drop in two steps: the hook is first asked with the OVER phase, and the DROP phase follows
// just when it accepts. Without a hook the message comes back not understood, and the drop is
// refused.
static bool dropOn(MSDialog* db, Item* it, MSDataObject* dataObject, int dropIndex)
{
    DialogItemMessage over = sendItem(db, it, DITEM_MESSAGE_DROP, [&](DialogItemMessage& m) {
        m.u.drop.phase = DROP_PHASE_OVER;
        m.u.drop.dataObject = dataObject;
        m.u.drop.dropIndex = dropIndex;
    });
    if (!over.msgUnderstood || !over.u.drop.accepted)
        return false;
    sendItem(db, it, DITEM_MESSAGE_DROP, [&](DialogItemMessage& m) {
        m.u.drop.phase = DROP_PHASE_DROP;
        m.u.drop.dataObject = dataObject;
        m.u.drop.dropIndex = dropIndex;
    });
    return true;
}

bool dropDataObject(Int32 dialogId, UInt32 itemType, Int32 itemId, MSDataObject* dataObject, int dropIndex,
                    std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, itemType, itemId, error) : nullptr;
    return it && dropOn(db, it, dataObject, dropIndex);
}

// Drags from a list box to another item. The list's hook has to supply the data object and an
// effect at the start; the target is then asked through dropOn, and the source hears the end
// whether or not the drop was taken.
bool dragListRows(Int32 dialogId, Int32 listId, Int32 targetDialogId, UInt32 targetType, Int32 targetId,
                  int dropIndex, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* list = db ? itemOrError(db, RTYPE_ListBox, listId, error) : nullptr;
    // Both ends are looked up before any message goes out, so a missing target does not leave a
    // drag half started.
    MSDialog* targetDb = list ? dialogOrError(targetDialogId, error) : nullptr;
    Item* target = targetDb ? itemOrError(targetDb, targetType, targetId, error) : nullptr;
    if (!target)
        return false;
    DialogItemMessage start = sendItem(db, list, DITEM_MESSAGE_DRAG, [](DialogItemMessage& m) {
        m.u.drag.phase = DRAG_PHASE_START;
    });
    if (!start.msgUnderstood || !start.u.drag.dataObject || start.u.drag.effects == DROPEFFECT_NONE)
    {
        if (error)
            *error = "list " + std::to_string(listId) + " refused the drag";
        return false;
    }
    const bool dropped = dropOn(targetDb, target, start.u.drag.dataObject, dropIndex);
    /* the drop may have closed the source */
    if (mdlWindow_isValid(db) && itemOrError(db, RTYPE_ListBox, listId, nullptr) == list)
        sendItem(db, list, DITEM_MESSAGE_DRAG, [&](DialogItemMessage& m) {
            m.u.drag.phase = DRAG_PHASE_END;
            m.u.drag.dataObject = start.u.drag.dataObject;
            m.u.drag.effects = start.u.drag.effects;
        });
    return dropped;
}

bool expandTreeRow(Int32 dialogId, Int32 itemId, int row, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, RTYPE_Tree, itemId, error) : nullptr;
    if (!it)
        return false;
    // The row counts displayed nodes, so it depends on which branches are expanded at the moment.
    TreeNode* node = it->tree ? mdlTreeModel_getDisplayedNodeAtIndex(it->tree, row) : nullptr;
    if (!node)
    {
        if (error)
            *error = "tree " + std::to_string(itemId) + " has no row " + std::to_string(row);
        return false;
    }
    // Sent before the expansion, so the hook can supply the node's children in time.
    sendItem(db, it, DITEM_MESSAGE_BEFOREPOPUP, [row, node](DialogItemMessage& m) {
        m.u.treeExpand.row = row;
        m.u.treeExpand.node = node;
    });
    mdlTreeNode_expand(node, true);
    return true;
}

// Chooses a menu item by menu and search id in the first open dialog that has both. Its hook hears
// a click, if it has one, and then its command is queued, both in the scope of the item's owner.
bool chooseMenuItem(Int32 menuId, Int32 searchId, std::string* error)
{
    hostUi::Dispatch dispatch;
    for (MSDialog* db : mgr().open)
        for (auto& it : db->items)
            for (auto& m : it->menus)
            {
                if (m->id != menuId)
                    continue;
                int index = mdlDialog_menuBarFindItem(m.get(), searchId);
                // Another bar may have a menu with the same id that does contain the item, so the
                // search goes on.
                if (index < 0)
                    continue;
                MenuItemState& mi = m->items[static_cast<size_t>(index)];
                if (!m->enabled || !mi.enabled)
                {
                    if (error)
                        *error = "menu item " + std::to_string(searchId) + " is disabled";
                    return false;
                }
                it->selectedMenu = m.get();
                it->selectedSearchId = searchId;
                // Owner and command are copied before the hook runs, because the hook may change
                // the menu and the item reference could then be stale.
                MdlDesc* owner = mi.owner ? mi.owner : m->owner;
                UInt64 cmdNumber = mi.cmdNumber;
                // The hook is called directly and not through sendItem, which would look up the
                // hook of the menu bar item instead of the menu item's own.
                if (PFDialogHook hook = findHook(owner, mi.hookId))
                {
                    DialogItemMessage msg{};
                    msg.messageType = DITEM_MESSAGE_BUTTON;
                    msg.db = db;
                    msg.dialogId = db->id;
                    msg.dialogItemP = &it->pub;
                    msg.itemIndex = it->pub.itemIndex;
                    msg.msgUnderstood = true;
                    msg.u.button.buttonNumber = DATAPNT_BUTTON;
                    msg.u.button.buttonTrans = BUTTONTRANS_UP;
                    msg.u.button.clicked = 1;
                    hostUi::AppScope scope(owner);
                    hook(&msg);
                }
                hostUi::AppScope scope(owner);
                if (cmdNumber)
                    mdlDialog_cmdNumberQueue(1, cmdNumber, L"", nullptr);
                return true;
            }
    if (error)
        *error = "no menu " + std::to_string(menuId) + " with item " + std::to_string(searchId);
    return false;
}

// For both counters -1 switches the refusals off, 0 refuses from the next call on, and n lets n
// calls through first.
void failMenuItemInserts(int afterInserts) { gMenuInsertsLeft = afterInserts; }
void failItemLoads(int afterLoads) { gItemLoadsLeft = afterLoads; }
void setDialogFontHeight(int height) { gFontHeight = height; }

std::vector<MenuRef*> menuBarMenus(RawItemHdr* menuBar, bool cascades)
{
    std::vector<MenuRef*> out;
    if (Item* it = listItem(menuBar, RTYPE_MenuBar))
        for (auto& m : it->menus)
            if (m->cascade == cascades)
                out.push_back(m.get());
    return out;
}

std::wstring menuLabel(MenuRef* menu) { return menu ? menu->label : std::wstring(); }
Int32 menuId(MenuRef* menu) { return menu ? menu->id : 0; }

// Goes the way of an action button, so the hook hears the action before the close. byUser is true
// in the BEFOREDESTROY message, by which a hook can tell this from a program's close.
bool closeDialog(Int32 dialogId, int action, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    if (!db)
        return false;
    db->closingByUser = true;
    pressAction(db, action);
    return true;
}

// Steps for the same dialog are used in the order they were pushed, one for each modal run.
void pushModalStep(Int32 dialogId, std::function<void(MSDialog* db)> step)
{
    mgr().modalSteps.push_back({dialogId, std::move(step)});
}

void pushFileAnswer(const std::wstring& path) { mgr().fileAnswers.push_back(path); }
void pushFileListAnswer(const std::vector<std::wstring>& paths) { mgr().fileListAnswers.push_back(paths); }
const FileChooserRecord& lastFileChooser() { return lastChooser; }

void setDockState(MSDialog* db, int state)
{
    if (db)
        db->dockState = state;
}

void setScreenSize(int screen, int width, int height)
{
    screenSizes()[screen] = Point2d{width, height};
}

void clearScript()
{
    mgr().modalSteps.clear();
    mgr().fileAnswers.clear();
    mgr().fileListAnswers.clear();
    clearAnswers();
}

} // namespace hostTesting

/* ---- tab-page items and docking ------------------------------------------------------ */

DialogItem* mdlDialog_tabPageItemGetByTypeAndId(DialogItem* tabPage, UInt32 type, Int32 id)
{
    if (!tabPage || tabPage->type != RTYPE_TabPage || !tabPage->rawItemP)
        return nullptr;
    MSDialog* db = tabPage->rawItemP->ownerDialogP;
    if (!db)
        return nullptr;
    for (auto& it : db->items)
        if (it->pub.type == type && it->pub.id == id && it->rsc && it->rsc->parentId == tabPage->id)
            return &it->pub;
    return nullptr;
}

static std::vector<hostTesting::DockRecord>& dockLog()
{
    static std::vector<hostTesting::DockRecord> log;
    return log;
}

int mdlWindow_dockPositionGet(MSWindow* window)
{
    // 0 stands for a window that is not docked.
    return window && window->dockState == WINDOW_DOCKSTATE_DOCKED ? window->dockPosition : 0;
}

// Floats a docked window at the given origin and notes it in the dock log. A window that is not
// docked is refused.
StatusInt mdlWindow_undock(MSWindow* window, const Point2d* origin)
{
    if (!mdlWindow_isValid(window) || window->dockState != WINDOW_DOCKSTATE_DOCKED || !origin)
        return MDLERR_BADARG;
    window->dockState = WINDOW_DOCKSTATE_FLOATING;
    window->dockPosition = 0;
    BSIRect e = window->extent;
    window->extent.origin = *origin;
    // The size is kept: an area from (0, 0) to (99, 49) moved to (200, 100) ends at (299, 149).
    window->extent.corner = {origin->x + e.corner.x - e.origin.x, origin->y + e.corner.y - e.origin.y};
    dockLog().push_back({window, false, 0, 0, *origin});
    return SUCCESS;
}

/* A window that docked tells its hook where, when the hook asked to hear it. */
static void sendDockedExtent(MSDialog* window)
{
    // The interest comes from the hook's answer to CREATE; windows that did not ask are left
    // alone.
    if (!(window->interests & DIALOG_INTEREST_DockedExtent))
        return;
    sendDialog(window, DIALOG_MESSAGE_DOCKEDEXTENT, [window](DialogMessage& m) {
        m.u.dockedExtent.dockPosition = window->dockPosition;
        m.u.dockedExtent.dockExtentX = window->extent.corner.x - window->extent.origin.x + 1;
        m.u.dockedExtent.dockExtentY = window->extent.corner.y - window->extent.origin.y + 1;
    });
}

StatusInt mdlWindow_dock(MSWindow* window, int position, int priority)
{
    return mdlWindow_dockWithWidth(window, position, priority, 0);
}

StatusInt mdlWindow_dockWithWidth(MSWindow* window, int position, int priority, int width)
{
    if (!mdlWindow_isValid(window) || position < 1 || position > 4 || width < 0)
        return MDLERR_BADARG;
    window->dockState = WINDOW_DOCKSTATE_DOCKED;
    window->dockPosition = position;
    // The width matters for positions 3 and 4 alone; 0 keeps the present width. The log gets the
    // width as asked for in every case.
    if (width > 0 && (position == 3 || position == 4))
        window->extent.corner.x = window->extent.origin.x + width - 1;
    dockLog().push_back({window, true, position, priority, window->extent.origin, width});
    // Sent last, when the state, position and extent the message reports are all in place.
    sendDockedExtent(window);
    return SUCCESS;
}

StatusInt mdlDialog_setCacheName(MSDialog* db, const MSWChar* name)
{
    if (!mdlWindow_isValid(db) || !name)
        return MDLERR_BADARG;
    db->cacheName = name;
    return SUCCESS;
}

static std::map<int, BSIRect>& uiAreas()
{
    static std::map<int, BSIRect> areas;
    return areas;
}

// Returns 1 with the area filled in, 0 for bad arguments. An area set by setUIArea goes first;
// otherwise it is the whole screen, inclusive, so 1920 by 1080 gives the corner (1919, 1079).
int mdlWindow_getUIArea(BSIRect* area, int screen)
{
    if (!area || screen < 0)
        return 0;
    auto found = uiAreas().find(screen);
    if (found != uiAreas().end())
    {
        *area = found->second;
        return 1;
    }
    int width = 0, height = 0;
    mdlWindow_screenSizeGet(&width, &height, screen);
    *area = BSIRect{{0, 0}, {width - 1, height - 1}};
    return 1;
}

namespace hostTesting {

const std::vector<DockRecord>& dockRecords() { return dockLog(); }
void clearDockRecords() { dockLog().clear(); }

void dockWindow(MSDialog* window, int position)
{
    if (window && position >= 1 && position <= 4)
    {
        window->dockState = WINDOW_DOCKSTATE_DOCKED;
        window->dockPosition = position;
        // The hook is told as after mdlWindow_dock, but nothing goes into the dock log, which
        // holds just the docking the program asked for.
        if (mdlWindow_isValid(window))
            sendDockedExtent(window);
    }
}

std::wstring cacheName(MSDialog* window)
{
    return window ? window->cacheName : std::wstring();
}

// A null area drops the setting, and the screen counts as fully usable again.
void setUIArea(int screen, const BSIRect* area)
{
    if (area)
        uiAreas()[screen] = *area;
    else
        uiAreas().erase(screen);
}

// One keystroke in a text or combo box. The text changes and the hook hears KEYSTROKE, but the
// variable is not written and no STATECHANGED is sent; setItemValue does that.
bool typeKey(Int32 dialogId, UInt32 itemType, Int32 itemId, wchar_t key, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    Item* it = db ? itemOrError(db, itemType, itemId, error) : nullptr;
    if (!it)
        return false;
    if (itemType != RTYPE_Text && itemType != RTYPE_ComboBox)
    {
        if (error)
            *error = "item " + std::to_string(itemId) + " takes no keystrokes";
        return false;
    }
    focusDialog(db);
    mdlDialog_focusItemIndexSet(db, it->pub.itemIndex, true);
    // Key 8 is the backspace: it takes the last character away and does nothing to an empty text.
    if (key == 8)
    {
        if (!it->text.empty())
            it->text.pop_back();
    }
    else
        it->text += key;
    sendItem(db, it, DITEM_MESSAGE_KEYSTROKE, [key](DialogItemMessage& m) { m.u.keystroke.keystroke = key; });
    return true;
}

} // namespace hostTesting

/* ---- combo boxes: the current row ---------------------------------------------------- */

int mdlDialog_comboBoxGetIndex(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ComboBox);
    // The list may have become shorter since the row was set, so a row past its end reads as none.
    return it && it->lval >= 0 && it->lval < rowCount(it) ? static_cast<int>(it->lval) : -1;
}

StatusInt mdlDialog_comboBoxSetTreeModelP(RawItemHdr* rawItem, TreeModel* model)
{
    // Resets the item first; the tree has to be set afterwards, because showRows clears it.
    StatusInt st = showRows(rawItem, RTYPE_ComboBox, nullptr, nullptr, 0);
    if (st == SUCCESS)
    {
        Item* it = listItem(rawItem, RTYPE_ComboBox);
        it->tree = model;
        it->numColumns = std::max(1, mdlTreeModel_getColumnCount(model));
    }
    return st;
}

TreeModel* mdlDialog_comboBoxGetTreeModelP(RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ComboBox);
    return it ? it->tree : nullptr;
}

StatusInt mdlDialog_comboBoxSetIndex(RawItemHdr* rawItem, int row, bool redraw)
{
    Item* it = listItem(rawItem, RTYPE_ComboBox);
    if (!it || row < -1 || row >= rowCount(it))
        return MDLERR_BADARG;
    // Row and text are set together, so that the text shown is the one of the current row; -1
    // empties both. The variable is not written and no change is reported to the hook.
    it->lval = row;
    it->text = comboRowText(it, row);
    if (redraw)
        mdlDialog_itemDrawEx(rawItem->ownerDialogP, it->pub.itemIndex, 0);
    return SUCCESS;
}

/* ---- tree items: selection ------------------------------------------------------------ */

StatusInt mdlDialog_treeSelectCells(RawItemHdr* rawItem, int startRow, int endRow, int startCol, int endCol,
                                    bool select, bool redraw)
{
    Item* it = listItem(rawItem, RTYPE_Tree);
    if (!it || startRow < 0 || startCol < 0)
        return MDLERR_BADARG;
    // Rows are the displayed ones, so a selected cell names a place in the present display, not a
    // node.
    selectCells(it, mdlTreeModel_getDisplayedRowCount(it->tree), std::max(1, mdlTreeModel_getColumnCount(it->tree)),
                startRow, endRow, startCol, endCol, select, redraw);
    return SUCCESS;
}

StatusInt mdlDialog_treeGetNextSelection(bool* found, int* row, int* col, RawItemHdr* rawItem)
{
    return nextSelection(listItem(rawItem, RTYPE_Tree), found, row, col);
}

/* ---- pop-up menus and dropped files ----------------------------------------------------- */

namespace {

// The one pop-up menu that is open; a null menu means none. It points at the resource, and a new
// menu replaces the one before.
struct OpenPopup
{
    MdlDesc*               owner = nullptr;
    const PulldownMenuRsc* menu = nullptr;
};
OpenPopup gPopup;

struct DropHandler
{
    MdlDesc*     owner;
    FileDropFunc func;
};
// In the order they were added. dropFiles goes through them backwards, and dropAndPopupForget
// removes those of an application that goes.
std::vector<DropHandler> gDropHandlers;

} // namespace

// Opens a pop-up menu of the dialog's owner: it is stored and recorded, and stays open until an
// item is chosen, another menu opens or the owner is forgotten. It does not wait for a choice.
StatusInt mdlDialog_popupMenuOpen(MSDialog* db, Int32 menuId, const Point2d* pt)
{
    if (!db || !db->open)
        return MDLERR_BADARG;
    const MdlResourceEntry* e = hostUi::appResource(db->owner, RTYPE_PopupMenu, menuId);
    if (!e || !e->data)
        return MDLERR_NOTFOUND;
    gPopup = OpenPopup{db->owner, static_cast<const PulldownMenuRsc*>(e->data)};
    std::wstring where = pt ? std::to_wstring(pt->x) + L"," + std::to_wstring(pt->y) : std::wstring();
    hostUi::record(HostEvent::PopupMenu, gPopup.menu->label ? gPopup.menu->label : L"", where,
                   static_cast<UInt64>(static_cast<Int64>(db->id)), menuId);
    return SUCCESS;
}

StatusInt mdlDialog_fileDropHandlerAdd(FileDropFunc handler)
{
    if (!handler)
        return MDLERR_BADARG;
    // Adding a handler twice succeeds without a second entry, so it is called once for each drop
    // and one removal is enough.
    for (const DropHandler& h : gDropHandlers)
        if (h.func == handler)
            return SUCCESS;
    gDropHandlers.push_back({hostUi::current(), handler});
    return SUCCESS;
}

StatusInt mdlDialog_fileDropHandlerRemove(FileDropFunc handler)
{
    auto pos = std::find_if(gDropHandlers.begin(), gDropHandlers.end(),
                            [handler](const DropHandler& h) { return h.func == handler; });
    if (pos == gDropHandlers.end())
        return MDLERR_NOTFOUND;
    gDropHandlers.erase(pos);
    return SUCCESS;
}

namespace hostUi {

void dropAndPopupForget(MdlDesc* app)
{
    std::erase_if(gDropHandlers, [app](const DropHandler& h) { return h.owner == app; });
    // Without this the open menu would go on pointing at the resource of an application that is
    // gone.
    if (gPopup.owner == app)
        gPopup = OpenPopup{};
}

} // namespace hostUi

namespace hostTesting {

bool releaseRightButton(Int32 dialogId, Point2d pt, std::string* error)
{
    hostUi::Dispatch dispatch;
    MSDialog* db = dialogOrError(dialogId, error);
    if (!db)
        return false;
    sendDialog(db, DIALOG_MESSAGE_BUTTON, [pt](DialogMessage& m) {
        m.u.button.buttonNumber = RESET_BUTTON;
        m.u.button.buttonTrans = BUTTONTRANS_UP;
        m.u.button.clicked = 1;
        m.u.button.pt = pt;
    });
    return true;
}

Int32 openPopupMenu()
{
    return gPopup.menu ? gPopup.menu->id : 0;
}

// Picks an item of the open pop-up menu: the menu closes and the item's command is queued for its
// owner. When no item matches, the menu stays open.
bool choosePopupMenuItem(Int32 searchId, std::string* error)
{
    hostUi::Dispatch dispatch;
    if (!gPopup.menu)
    {
        if (error)
            *error = "no pop-up menu is open";
        return false;
    }
    for (int i = 0; i < gPopup.menu->numItems; ++i)
    {
        const MenuItemRsc& item = gPopup.menu->items[i];
        if (item.searchId != searchId)
            continue;
        MdlDesc* owner = gPopup.owner;
        // The menu closes before the command is queued. item refers to the resource, not to
        // gPopup, so it can still be read.
        gPopup = OpenPopup{};
        hostUi::AppScope scope(owner);
        if (item.cmdNumber)
            mdlDialog_cmdNumberQueue(1, item.cmdNumber, L"", nullptr);
        return true;
    }
    if (error)
        *error = "pop-up menu " + std::to_string(gPopup.menu->id) + " has no item " + std::to_string(searchId);
    return false;
}

// Offers the files to every handler, the latest added first, each in its application's scope. They
// all get the same record, also after one has marked it as handled, and that mark is the result.
bool dropFiles(const std::vector<std::wstring>& paths)
{
    hostUi::Dispatch dispatch;
    std::vector<const MSWChar*> files;
    // The pointers lead into the caller's paths and are good just while this call runs.
    for (const std::wstring& p : paths)
        files.push_back(p.c_str());
    FileDropInfo drop{static_cast<int>(files.size()), files.data(), false};
    /* a handler may remove itself (its dialog closing) while the drop runs */
    std::vector<DropHandler> handlers(gDropHandlers.rbegin(), gDropHandlers.rend());
    for (const DropHandler& h : handlers)
    {
        hostUi::AppScope scope(h.owner);
        h.func(&drop);
    }
    return drop.handled;
}

} // namespace hostTesting

/* ---- the window walk, view windows and the tools' settings items ---- */

namespace {
// Owns the view windows. They are also listed in mgr().open, so an entry has to leave that list
// before it is freed here.
std::vector<std::unique_ptr<MSDialog>>& viewWindows()
{
    static std::vector<std::unique_ptr<MSDialog>> views;
    return views;
}
bool isViewWindow(const MSWindow* window)
{
    for (const auto& v : viewWindows())
        if (v.get() == window)
            return true;
    return false;
}
} // namespace

// Walks the open windows, views included: null gives the first one, and null comes back after the
// last. A window that is no longer open also ends the walk.
MSWindow* mdlWindow_getNext(MSWindow* window)
{
    auto& open = mgr().open;
    if (!window)
        return open.empty() ? nullptr : open.front();
    auto at = std::find(open.begin(), open.end(), window);
    if (at == open.end() || ++at == open.end())
        return nullptr;
    return *at;
}

bool mdlWindow_isView(MSWindow* window)
{
    return window && isViewWindow(window);
}

bool mdlWindow_isDialogBox(MSWindow* window)
{
    return window && window->open && !isViewWindow(window);
}

MSWindow* mdlWindow_getFocus()
{
    MSDialog* db = mgr().focused;
    return db && db->open ? db : nullptr;
}

// Replaces the items of the tool settings dialog by those of a list of the current application,
// opening the dialog if need be. Each item is created, filled and initialised before the next is
// added, so a hook does not find later items yet, unlike in openDialog.
StatusInt mdlDialog_toolSettingsLoad(Int32 itemListId)
{
    const MdlResourceEntry* e = hostUi::appResource(hostUi::current(), RTYPE_DItemList, itemListId);
    const DialogItemListRsc* list = e ? static_cast<const DialogItemListRsc*>(e->data) : nullptr;
    if (!list)
        return MDLERR_NOTFOUND;
    MSDialog* db = openFind(DIALOGID_ToolSettings);
    if (!db)
        db = openDialog(DIALOGID_ToolSettings, false);
    if (!db)
        return MDLERR_NOTFOUND;
    hostUi::Dispatch dispatch;
    db->owner = hostUi::current();   /* the items' hooks and variables are the tool's */
    /* a hook may be walking the old items: they stay until the outermost dispatch ends */
    for (auto& old : db->items)
        db->retired.push_back(std::move(old));
    db->items.clear();
    // Remembers which load this is. A nested call from a hook raises the number, and this load
    // then stops at the next test instead of adding its items to the newer ones.
    const UInt32 generation = ++db->itemsGeneration;
    /* a hook that loads the settings again has replaced these: the later load stands */
    auto replaced = [db, generation] { return db->itemsGeneration != generation; };
    for (int i = 0; i < list->numItems && !replaced(); ++i)
    {
        Item* it = addItem(db, list->items[i]);
        sendItem(db, it, DITEM_MESSAGE_CREATE);
        // Tested after every message, because each hook can have started another load.
        if (!replaced())
            synchItem(db, it);
        if (!replaced())
            sendItem(db, it, DITEM_MESSAGE_INIT);
    }
    return SUCCESS;
}

namespace hostTesting {

MSWindow* openViewWindow(int view)
{
    auto w = std::make_unique<MSDialog>();
    // Ids run downwards: view 0 gets -1000 and the title "View 1", view 3 gets -1003 and "View 4".
    w->id = -1000 - view;
    w->owner = nullptr;
    w->rsc = nullptr;
    w->title = L"View " + std::to_wstring(view + 1);
    MSWindow* p = w.get();
    viewWindows().push_back(std::move(w));
    // Put into the open list directly, so a view gets no CREATE or INIT, takes no focus and is not
    // recorded as opened.
    mgr().open.push_back(p);
    return p;
}

void closeViewWindows()
{
    auto& open = mgr().open;
    for (const auto& v : viewWindows())
        open.erase(std::remove(open.begin(), open.end(), v.get()), open.end());
    viewWindows().clear();
}

MSWindow* frontWindow()
{
    return mgr().open.empty() ? nullptr : mgr().open.back();
}

} // namespace hostTesting

/* ---- option pages: what the option dialogs' rules set on their items ---- */
namespace hostTesting {

bool optionEntryEnabled(RawItemHdr* rawItem, int index)
{
    Item* it = itemOf(rawItem);
    return it && it->pub.type == RTYPE_OptionButton && index >= 0 &&
           index < static_cast<int>(it->optionEnabled.size()) && it->optionEnabled[static_cast<size_t>(index)];
}

std::wstring textMaximum(RawItemHdr* rawItem)
{
    Item* it = itemOf(rawItem);
    // Empty as well when the maximum text is stored but not marked as set.
    return it && it->textMaximumSet ? it->textMaximum : std::wstring();
}

} // namespace hostTesting
/* ---- scroll bars ---- */

StatusInt mdlDialog_scrollBarSetInfo(RawItemHdr* rawItem, const int* minimum, const int* maximum,
                                     const int* increment, const int* pageIncrement, const int* value, bool redraw)
{
    (void)redraw;
    Item* it = listItem(rawItem, RTYPE_ScrollBar);
    if (!it)
        return MDLERR_BADARG;
    if (minimum)
        it->scrollMin = *minimum;
    if (maximum)
        it->scrollMax = *maximum;
    if (increment)
        it->scrollStep = *increment;
    if (pageIncrement)
        it->scrollPage = *pageIncrement;
    if (value)
        it->lval = *value;
    // With limits 0 and 10 a value of 15 becomes 10. std::clamp needs its upper bound not below
    // the lower, so a maximum smaller than the minimum counts as the minimum.
    it->lval = std::clamp<Int64>(it->lval, it->scrollMin, std::max(it->scrollMin, it->scrollMax));
    return SUCCESS;
}

// Fills in just the outputs that are not null. The value lies within the limits once
// mdlDialog_scrollBarSetInfo has run, but other calls that set the item's value do not clamp it.
StatusInt mdlDialog_scrollBarGetInfo(int* minimum, int* maximum, int* increment, int* pageIncrement, int* value,
                                     RawItemHdr* rawItem)
{
    Item* it = listItem(rawItem, RTYPE_ScrollBar);
    if (!it)
        return MDLERR_BADARG;
    if (minimum)
        *minimum = it->scrollMin;
    if (maximum)
        *maximum = it->scrollMax;
    if (increment)
        *increment = it->scrollStep;
    if (pageIncrement)
        *pageIncrement = it->scrollPage;
    if (value)
        *value = int(it->lval);
    return SUCCESS;
}
