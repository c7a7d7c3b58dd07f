/* The login state as every command that needs a login tests it, the login dialog with its
   item hooks, and the product toolbox chosen by the current user's rights. */
#pragma once
#include "mdlResource.h"
#include "mdlTypes.h"

/* The login dialog: its id, items, hooks and the action of its disconnect button. */
#define LOGINDIALOG_ID                 20
#define LOGINDIALOG_ITEM_User          36211   /* text: the login name, when groups are not allowed */
#define LOGINDIALOG_ITEM_Group         38076   /* combo: the group logins, when groups are allowed */
#define LOGINDIALOG_ITEM_Password      36212
#define LOGINDIALOG_ITEM_Standard      38040
#define LOGINDIALOG_ITEM_Discipline    38039   /* column 1: the storage type text */
#define LOGINDIALOG_ITEM_StorePassword 35211
#define LOGINDIALOG_ITEM_Configure     34072
#define LOGINDIALOG_ITEM_LoggedInIcon  39943
#define LOGINDIALOG_ITEM_OK            (-3)
#define LOGINDIALOG_ITEM_Disconnect    (-8)
#define LOGINDIALOG_HOOK_Items         0xa036
#define LOGINDIALOG_HOOK_Text          0xa02e
#define LOGINDIALOG_ACTION_Disconnect  7

/* Items of other dialogs that the same hooks serve: the password items of the two other
   password dialogs, the sign-drawing dialog's comment, and a combo whose string list the
   item hook frees. */
#define LOGINDIALOG_ITEM_OtherPassword1 36251
#define LOGINDIALOG_ITEM_OtherPassword2 36252
#define SIGNDIALOG_ID                   57
#define SIGNDIALOG_ITEM_Comment         40408
#define LOGINDIALOG_ITEM_StringListCombo 38016

/* The product toolbox: 32 dialogs, one for each combination of rights. */
#define TOOLBOX_HOOK_Dialog            0xa119
#define TOOLBOX_COUNT                  32
/* the toolbox for each combination of rights, indexed by M S C R D as the bits 16 8 4 2 1
   (M: administrator or user manager; S: edit or view the standard; C: conform; R: report;
   D: drafting) */
inline constexpr Int32 loginDialog_toolboxByRights[TOOLBOX_COUNT] = {
    200, 215, 213, 214, 209, 211, 210, 212, 201, 203, 204, 208, 202, 206, 205, 207,
    242, 241, 239, 240, 235, 237, 236, 238, 217, 219, 230, 234, 218, 232, 231, 233,
};
/* the toolbox dialogs in the order the key-in looks for an open one */
extern const Int32 loginDialog_toolboxIds[TOOLBOX_COUNT];

/* The dialogs' resources, registered with the add-in's. */
extern const MdlResourceEntry* const loginDialog_resources;
extern const int                     loginDialog_resourceCount;

/* True while a native discipline is logged in or a database is connected. */
bool loginDialog_loggedIn();

struct MSDialog;
struct DialogMessage;
struct DialogItemMessage;

/* Applies the profile of the typed login (the first with exactly that login) and the login
   state to the login dialog: the profile's discipline and standard locks, the discipline
   combo rebuilt when asked, which items are enabled and shown, the default button, and the
   password cleared (with the current user's stored hash) when the profile may not store it
   and clearUnstoredPassword is set. Nothing for any other dialog. Returns 0. */
int loginDialog_update(MSDialog* dialog, bool clearUnstoredPassword, bool rebuildDisciplines);

/* Fills the standards combo with the standards of the standards folder, cut to the
   ','-separated locked list (may be null), "[New...]" and "[Edit...]" above them when asked
   ("[Edit...]" first). The active standard follows the list (standard_buildListModel).
   count (may be null) takes the rows of the standards alone. 0; QX_ERROR for a null dialog or
   one without the combo; the list build's status when it fails. */
int loginDialog_buildStandardsCombo(MSDialog* dialog, const char* lockedList, bool addNew, bool addEdit, int* count);

/* Fills the discipline combo with the disciplines folder's disciplines and the File DSNs of
   the search path (both read again first), cut to the locked list (may be null); the
   login's discipline and type follow the list, and a database discipline is also the
   database name. count (may be null) takes the rows. 0; QX_ERROR for a null dialog or one
   without the combo; the list build's status when it fails. */
int loginDialog_buildDisciplineCombo(MSDialog* dialog, const char* lockedList, int* count);

/* The discipline for a native login (Type 1), else the database name. */
const char* login_getActiveDataTypeNameP();

/* The login dialog's item hooks: the names, combos and buttons; the password texts. */
void loginHooks_items(DialogItemMessage* message);
void loginHooks_text(DialogItemMessage* message);
/* The dialog hook of the toolbox dialogs: docked at the top or bottom, the product's
   windows are reordered when _QUILLMARSH_TOOLS_REORDERALLWINDOWS is on. */
void loginHooks_toolboxDialog(DialogMessage* message);

/* The toolbox dialog for a rights word. */
Int32 loginDialog_getToolboxId(UInt32 rights);
/* Closes the toolbox the key-in opened, if it is still open. */
void loginDialog_closeToolbox();

/* The toolbox key-in: "" toggles the toolbox setting, "1" switches it on, "0" or a text
   that is no number off, any other number leaves it; the toolbox for the current rights is
   then shown or closed. Logs in first when nobody is. */
void cmd_quillmarsh_dialog_toolbox(const MSWChar* unparsed);
