/* The login dialog's resource and the 32 product toolboxes. The login dialog's item hooks
   keep the items in step with the users file; each toolbox holds the tools of one
   combination of rights. */
#include <array>
#include "loginDialog.h"
#include "mdlDialog.h"

// Joined to a field name by literal concatenation, so LG "User" becomes "gSettings.login.User".
#define LG "gSettings.login."
#define LOGIN_COUNT(items) int(sizeof(items) / sizeof(items[0]))

// The User text and the Group combo share one rectangle and one access string, so only one of them
// should be shown at a time; either one edits the same login name. Password alone goes through the
// text hook and is not echoed.
static const DialogItemRsc loginItems[] = {
    {RTYPE_Text, LOGINDIALOG_ITEM_User, {70, 6, 150, 12}, L"Login Name:", LG "User", LOGINDIALOG_HOOK_Items, 0, 0,
     nullptr, 0},
    {RTYPE_ComboBox, LOGINDIALOG_ITEM_Group, {70, 6, 150, 12}, L"Login Name:", LG "User", LOGINDIALOG_HOOK_Items, 0, 0,
     nullptr, 0},
    {RTYPE_Text, LOGINDIALOG_ITEM_Password, {70, 22, 150, 12}, L"Password:", LG "Password", LOGINDIALOG_HOOK_Text,
     TEXT_NOECHO, 0, nullptr, 0},
    {RTYPE_ComboBox, LOGINDIALOG_ITEM_Standard, {70, 38, 150, 12}, L"Standard:", LG "cStandardA",
     LOGINDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, LOGINDIALOG_ITEM_Discipline, {70, 54, 150, 12}, L"Discipline:", LG "Discipline",
     LOGINDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, LOGINDIALOG_ITEM_StorePassword, {70, 70, 150, 12}, L"Store Password", LG "StorePassword",
     LOGINDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_PushButton, LOGINDIALOG_ITEM_Configure, {6, 90, 60, 14}, L"Configure", nullptr, LOGINDIALOG_HOOK_Items, 0,
     0, nullptr, 0},
    {RTYPE_IconCmd, LOGINDIALOG_ITEM_LoggedInIcon, {226, 6, 12, 12}, nullptr, nullptr, LOGINDIALOG_HOOK_Items, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, LOGINDIALOG_ITEM_OK, {90, 90, 60, 14}, L"OK", nullptr, LOGINDIALOG_HOOK_Items, 0,
     ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, LOGINDIALOG_ITEM_Disconnect, {170, 90, 70, 14}, L"Disconnect", nullptr, LOGINDIALOG_HOOK_Items,
     0, LOGINDIALOG_ACTION_Disconnect, nullptr, 0},
};

static const DialogBoxRsc loginBox = {LOGINDIALOG_ID, L"Quillmarsh Login", 0, 0, {0, 0, 246, 110}, loginItems,
                                      LOGIN_COUNT(loginItems)};

/* ---- the toolboxes ---- */

namespace {

/* One tool group a right opens, as an icon command of the toolbox. */
struct ToolboxTool
{
    int            bit;   /* of the rights index: M 16, S 8, C 4, R 2, D 1 */
    Int32          itemId;
    const MSWChar* label;
};
// The order here, not the bit value, sets the order on screen: rights index 17 (16 + 1) gives
// Drafting first, then Users.
constexpr ToolboxTool kTools[] = {
    {8, 1, L"Feature Tables"}, {4, 2, L"Conform"}, {2, 3, L"Reports"}, {1, 4, L"Drafting"}, {16, 5, L"Users"},
};
constexpr int kToolCount = int(sizeof kTools / sizeof kTools[0]);
constexpr Int16 kToolSize = 20, kToolGap = 4;

// Only the first count entries of items are filled; the rest stay zero.
struct ToolboxItems
{
    DialogItemRsc items[kToolCount];
    int           count;
};

// Packs the granted tools from the left without gaps. Index 10 (8 + 2) gives Feature Tables at x =
// 4 and Reports at x = 4 + 24 = 28, with count 2.
constexpr ToolboxItems toolboxItems(int rightsIndex)
{
    ToolboxItems out{};
    for (const ToolboxTool& tool : kTools)
        if (rightsIndex & tool.bit)
        {
            // Uses count before the next line increments it, so the first tool gets slot 0.
            Int16 x = Int16(kToolGap + out.count * (kToolSize + kToolGap));
            out.items[out.count++] = DialogItemRsc{RTYPE_IconCmd, tool.itemId, {x, kToolGap, kToolSize, kToolSize},
                                                   tool.label, nullptr, 0, 0, 0, nullptr, 0};
        }
    return out;
}

// Kept at namespace scope because the dialog resources below store pointers into these item
// arrays, which must outlive them.
constexpr std::array<ToolboxItems, TOOLBOX_COUNT> kToolboxItems = [] {
    std::array<ToolboxItems, TOOLBOX_COUNT> all{};
    for (int i = 0; i < TOOLBOX_COUNT; ++i)
        all[size_t(i)] = toolboxItems(i);
    return all;
}();

constexpr std::array<DialogBoxRsc, TOOLBOX_COUNT> kToolboxes = [] {
    std::array<DialogBoxRsc, TOOLBOX_COUNT> all{};
    for (int i = 0; i < TOOLBOX_COUNT; ++i)
    {
        const ToolboxItems& items = kToolboxItems[size_t(i)];
        // Each tool adds 24 to a left margin of 4, so five tools give 124. Index 0 has no tools
        // but still gets the width of one, 28, rather than a bare margin.
        Int16 width = Int16(kToolGap + (items.count ? items.count : 1) * (kToolSize + kToolGap));
        all[size_t(i)] = DialogBoxRsc{loginDialog_toolboxByRights[i], L"Quillmarsh", TOOLBOX_HOOK_Dialog, 0,
                                      {0, 0, width, Int16(kToolSize + 2 * kToolGap)}, items.items, items.count};
    }
    return all;
}();

// The login dialog takes entry 0, so the toolbox for rights index i sits at i + 1.
constexpr std::array<MdlResourceEntry, TOOLBOX_COUNT + 1> kEntries = [] {
    std::array<MdlResourceEntry, TOOLBOX_COUNT + 1> all{};
    all[0] = MdlResourceEntry{RTYPE_DialogBox, LOGINDIALOG_ID, &loginBox, sizeof(DialogBoxRsc)};
    for (int i = 0; i < TOOLBOX_COUNT; ++i)
        all[size_t(i) + 1] = MdlResourceEntry{RTYPE_DialogBox, loginDialog_toolboxByRights[i], &kToolboxes[size_t(i)], sizeof(DialogBoxRsc)};
    return all;
}();

} // namespace

// The extern declarations in loginDialog.h give these two constants external linkage; without them
// a namespace-scope const would be local to this file.
const MdlResourceEntry* const loginDialog_resources = kEntries.data();
const int                     loginDialog_resourceCount = int(kEntries.size());
