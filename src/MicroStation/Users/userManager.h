/* The User Manager (dialog 21): the users list in memory edited through the working profile
   gSettings.login.editUser, validated and written to the users file on Save; its hooks,
   key-ins and resource. Statuses 0 or QX_ERROR unless a function says otherwise. */
#pragma once
#include "qxTypes.h"

struct MSDialog;
struct RawItemHdr;
struct ListModel;
struct MdlResourceEntry;
struct QXLIB_LINKEDLISTNODE;

#define USERSDIALOG_ID 21

/* hooks */
#define USERSHOOKS_HOOKID_ListBox 0xa02f
#define USERSHOOKS_HOOKID_Items   0xa031
#define USERSHOOKS_HOOKID_Text    0xa032
#define USERSHOOKS_HOOKID_Combo   0xa04d

/* items */
#define USERSDIALOG_ITEM_List            36801
#define USERSDIALOG_ITEM_NewUser         34005
#define USERSDIALOG_ITEM_NewGroup        34154
#define USERSDIALOG_ITEM_Delete          34007
#define USERSDIALOG_ITEM_Save            34008
#define USERSDIALOG_ITEM_Cancel          34006
#define USERSDIALOG_ITEM_Login           36213
#define USERSDIALOG_ITEM_FullName        36214
#define USERSDIALOG_ITEM_Password        36215
#define USERSDIALOG_ITEM_Confirm         36216
#define USERSDIALOG_ITEM_Discipline      38029
#define USERSDIALOG_ITEM_Disciplines     36727
#define USERSDIALOG_ITEM_ChooseDisc      34138
#define USERSDIALOG_ITEM_ReportDb        38030
#define USERSDIALOG_ITEM_Standard        38031
#define USERSDIALOG_ITEM_Tables          36722
#define USERSDIALOG_ITEM_ChooseTables    34081
#define USERSDIALOG_ITEM_CertMarker      36720
#define USERSDIALOG_ITEM_Watermark       36721
#define USERSDIALOG_ITEM_CertLibrary     36723
#define USERSDIALOG_ITEM_PickMarker      39932
#define USERSDIALOG_ITEM_PickWatermark   39933
#define USERSDIALOG_ITEM_BrowseCertLib   34108
#define USERSDIALOG_ITEM_SigMarker       36725
#define USERSDIALOG_ITEM_SigCell         36726
#define USERSDIALOG_ITEM_SigLibrary      36724
#define USERSDIALOG_ITEM_PickSigMarker   39940
#define USERSDIALOG_ITEM_PickSigCell     39941
#define USERSDIALOG_ITEM_BrowseSigLib    34109
#define USERSDIALOG_ITEM_Mailbox         36728
#define USERSDIALOG_ITEM_FocusHelp       40425
#define USERSDIALOG_ITEM_Tabs            42319
#define USERSDIALOG_PAGE_Tools           42420
#define USERSDIALOG_PAGE_Locked          42421
#define USERSDIALOG_PAGE_Certify         42422
#define USERSDIALOG_PAGE_Privileges      42423
#define USERSDIALOG_PAGE_Signature       42424
#define USERSDIALOG_PAGE_Tasks           42426
#define USERSDIALOG_PAGE_Login           42427

/* The rights toggles: the item that shows each bit of the rights word. */
struct UsersRightToggle
{
    Int32  item;
    UInt32 right;
};
extern const UsersRightToggle usersDialog_rightToggles[];
extern const int              usersDialog_rightToggleCount;

extern const MdlResourceEntry usersDialog_resources[];
extern const int              usersDialog_resourceCount;

/* Dialog 21 when open, else null. */
MSDialog* usersDialog_getDialogP();
/* Loads the selected row's profile into the working profile (with showPasswords the
   password fields get one '*' a character), applies the rights dependencies and sets
   every item's enabled and visible state. Returns 0. */
int usersDialog_updateDialog(MSDialog* dialog, bool showPasswords);
/* Stores the working profile at the selected row and refreshes the row's cells; nothing
   when no row is selected. Returns 0. */
int usersDialog_saveCurrentSettings(MSDialog* dialog);
/* The profile of the selected row as last stored there (before the working profile's
   edits are stored), or null without a selection. */
const UserProfile* usersDialog_getStoredProfile(MSDialog* dialog);
/* A new 3-column model of all profiles for the list box, row 0 selected and at the top.
   A null list box or list: "WARNING: No user data" and QX_ERROR. */
int usersDialog_buildListBoxFromUsers(RawItemHdr* listBox, QXLIB_LINKEDLISTNODE* list);
/* Appends a row a profile: login, full name (columns > 1), type name (columns > 2).
   QX_ERROR for a null model or list. */
int usersDialog_buildListModelFromUsers(ListModel* model, QXLIB_LINKEDLISTNODE* list, int columns);
/* The discipline combo's model for the working profile; the native-discipline bit follows
   the active row's type. QX_ERROR when the disciplines folder is unknown or nothing lists. */
int usersDialog_rebuildDisciplinesCombo(ListModel** model);
/* Adds a user (true) or group (false) and selects it: its index in the users list, or
   QX_ERROR without the dialog, its list box and model, or a row. */
int users_addNew(bool user);
/* True when every profile is valid (also for a null list); else the first problem is
   reported, that profile's row selected and false returned. */
bool users_verifyAllUserSettings(MSDialog* dialog, QXLIB_LINKEDLISTNODE* list);
/* Picks a cell of the library with the cell selector: cellName (in and out, 512
   characters) and *trueScale (in and out). QX_ERROR when the library cannot be attached
   or the selector is cancelled. */
int userDialog_browseForCell(wchar_t* cellName, const wchar_t* library, bool* trueScale);
/* Shows the item's help text in the focus-help item 40425. */
void usersHooks_displayFocusHelp(MSDialog* dialog, Int32 itemId);
/* The help text of an item, or null when it has none. */
const wchar_t* usersHooks_getFocusHelp(Int32 itemId);

/* hooks */
void usersHooks_listBox(void* message);
void usersHooks_items(void* message);
void usersHooks_text(void* message);
void userHooks_comboBox(void* message);

/* key-ins */
void cmd_quillmarsh_profile_newuser(const MSWChar* unparsed);
void cmd_quillmarsh_profile_newgroup(const MSWChar* unparsed);
void cmd_quillmarsh_profile_delete(const MSWChar* unparsed);
void cmd_quillmarsh_profile_save(const MSWChar* unparsed);
void cmd_quillmarsh_profile_cancel(const MSWChar* unparsed);
void cmd_quillmarsh_profile_browsetables(const MSWChar* unparsed);
void cmd_quillmarsh_profile_browsemarker(const MSWChar* unparsed);
void cmd_quillmarsh_profile_browsewatermark(const MSWChar* unparsed);
void cmd_quillmarsh_profile_certifybrowsecelllib(const MSWChar* unparsed);
void cmd_quillmarsh_profile_sigbrowsecelllib(const MSWChar* unparsed);
void cmd_quillmarsh_profile_importcsv(const MSWChar* unparsed);
void cmd_quillmarsh_profile_exportcsv(const MSWChar* unparsed);
void cmd_quillmarsh_profile_importpwl(const MSWChar* unparsed);
void cmd_quillmarsh_profile_exportpwl(const MSWChar* unparsed);
