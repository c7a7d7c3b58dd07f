/* Administration: the gates that the administration, standard and other management
   key-ins pass before they act. */
#pragma once
#include "qxTypes.h"

/* The login gate: true when a user is logged in or the login dialog logs one in. */
bool admin_loginGate();
/* The right gate: true when the logged-in user holds the right; else the missing
   privilege is reported by its name ("Administrator", "Configure", ...) and false. */
bool admin_rightGate(UInt32 right, const TChar* name);

struct MSDialog;
struct MdlResourceEntry;

/* Dialogs of the administration and their items. */
#define ADMIN_DIALOGID_Admin    23
#define ADMIN_DIALOGID_About    41
#define ADMIN_DIALOGID_Password 69
#define ADMIN_DIALOGID_ServerVersion 90
#define ADMIN_DIALOGID_ClientVersion 91
#define ADMIN_DIALOGID_ServerSettings 24
#define ADMIN_DIALOGID_ClientSettings 47
#define ADMIN_DIALOGID_UserManager 21
#define ADMIN_ITEMID_NewVersion   36442
#define ADMIN_ITEMID_HelpVariable 40427
#define ADMIN_ITEMID_Inbox        40424
#define ADMIN_ITEMID_FocusHelp    40425
#define ADMIN_ITEMID_TabPages     40426
#define ADMIN_ITEMID_NewPassword  36450
#define ADMIN_ITEMID_ConfirmPassword 36451
#define ABOUT_ITEMID_Version      40402
#define ABOUT_ITEMID_Login        40431
#define ABOUT_ITEMID_TabPages     40432
#define ABOUT_ITEMID_FirstLink    29300
#define ABOUT_ITEMID_LastLink     29304
#define ADMIN_HOOKID_Items        0xa090
#define ADMIN_HOOKID_TabPageList  0xa141
#define ABOUT_HOOKID_TabPageList  0xa14b
#define ABOUT_HOOKID_LinkButtons  0xa14c

/* The dialogs' resources, registered with the add-in's. */
extern const MdlResourceEntry admin_resources[];
extern const int              admin_resourceCount;

/* Updates the open administration dialog for a logged-in user: the Inbox line and the
   administrator's buttons enabled by the right. Returns 0. */
int adminDialog_updateAdminDialog();
/* The Inbox line for that many new messages, into out (size bytes). */
void adminDialog_formatInboxText(char* out, size_t size, int count);
/* The About dialog's version text and login line. */
void aboutDialog_updateStatus(MSDialog* db);
/* Writes the focus help of the item into the text item (the help item where the item's help
   belongs there) and sets or clears the help variable text; the dialog is synchronised. */
void adminHooks_displayFocusHelp(MSDialog* db, Int32 itemId, Int32 textItemId);
/* A command-line argument in double quotes, any double quote in it doubled, so the
   receiving program gets the text unchanged. */
void admin_quoteArgument(wchar_t* out, size_t size, const wchar_t* text);

/* The server version's definition locked at a level above the application's: the defining
   file is offered for rewriting (the variable is then defined at that file's level), for
   editing or for finding in Explorer (manual set, and the host must be restarted); any
   other level asks for a manual change. 0, or QX_ERROR when a rewrite was given up. */
int adminVersions_upgradeServerDefinition(const wchar_t* version, int level, bool* manual);

/* Item hooks. */
void adminHooks_items(void* message);
void adminHooks_tabPageList(void* message);
void aboutHooks_tabPageList(void* message);
void aboutHooks_linkButtons(void* message);

/* Key-ins. */
void cmd_quillmarsh_administration(const MSWChar* unparsed);
void cmd_quillmarsh_administration_editdefaultsettings(const MSWChar* unparsed);
void cmd_quillmarsh_administration_editdefaultconfig(const MSWChar* unparsed);
void cmd_quillmarsh_administration_prompt_disablecreatenewdisciplinecfg(const MSWChar* unparsed);
void cmd_quillmarsh_administration_help_about(const MSWChar* unparsed);
void cmd_quillmarsh_administration_help_manual(const MSWChar* unparsed);
void cmd_quillmarsh_administration_help_quick(const MSWChar* unparsed);
void cmd_quillmarsh_administration_help_releasenotes(const MSWChar* unparsed);
void cmd_quillmarsh_administration_help_techsupport(const MSWChar* unparsed);
void cmd_quillmarsh_administration_help_website(const MSWChar* unparsed);
void cmd_quillmarsh_clear_settings(const MSWChar* unparsed);
void cmd_quillmarsh_clear_cache(const MSWChar* unparsed);
void cmd_quillmarsh_dialog_changepassword(const MSWChar* unparsed);
void cmd_quillmarsh_settings_server(const MSWChar* unparsed);
void cmd_quillmarsh_settings_upgradeserverversion(const MSWChar* unparsed);
void cmd_quillmarsh_settings_upgradeclientversion(const MSWChar* unparsed);
void cmd_quillmarsh_administration_viewcurrentconfig(const MSWChar* unparsed);
void cmd_quillmarsh_administration_viewcurrentsettings(const MSWChar* unparsed);
void cmd_quillmarsh_profile_viewconfigfile(const MSWChar* unparsed);
/* Opens the product menu file in the text editor and, on OK, loads the menu again. */
void cmd_quillmarsh_profile_editmenufile(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_edit_config(const MSWChar* unparsed);
void cmd_quillmarsh_database_edit(const MSWChar* unparsed);
void cmd_quillmarsh_settings_clientcfg(const MSWChar* unparsed);
void cmd_quillmarsh_settings_edit_client(const MSWChar* unparsed);
void cmd_quillmarsh_settings_client(const MSWChar* unparsed);
void cmd_quillmarsh_settings_browseclient(const MSWChar* unparsed);
void cmd_quillmarsh_settings_browseserver(const MSWChar* unparsed);
void cmd_quillmarsh_database_users(const MSWChar* unparsed);
