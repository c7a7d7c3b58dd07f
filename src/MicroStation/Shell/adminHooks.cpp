/* The administration dialog's hooks: the focus help of every button and the tab page it
   opens on; and the dialogs' resources. */
#include <cstring>
#include <cwchar>
#include "admin.h"
#include "configVersion.h"
#include "dialogResources.h"
#include "dialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlResource.h"

namespace {

// What a row does to the help variable text when its item gets the focus: KEEP leaves the text
// that is already there, CLEAR empties it and SET writes the row's name into it. An item without a
// row is treated like CLEAR.
enum AdminHelpVariable { ADMINHELP_KEEP, ADMINHELP_CLEAR, ADMINHELP_SET };

// One row of the focus help, found by item id in adminHooks_displayFocusHelp. The text and the
// variable are separate outputs: the text goes to a dialog item, the variable's name to a buffer
// in gSettings that the client settings dialog shows by access string.
struct AdminFocusHelp
{
    // The search key, compared with the id of the focused item. It has to stay signed, because the
    // table also holds the id -4.
    Int32          item;
    bool           inHelpItem;   /* always shown in the help item, whatever the caller names */
    const wchar_t* text;
    // The choice between the three treatments; a row with SET must also have a name.
    AdminHelpVariable variable;
    // Read for SET rows alone, where it goes to snprintf as a %s argument and so must not be null;
    // KEEP and CLEAR rows leave it null. It is copied as it stands, so the row for 36440 shows its
    // $(...) text unexpanded by this code.
    const char*    name;
};

// The ids are the ones used in the item lists further down, so a button whose id changes there
// needs the same change here or it loses its help. The order of the rows has no effect as long as
// an id appears once.
const AdminFocusHelp s_adminFocusHelp[] = {
    {34067, false, L"This button open a file requester dialog to define the full server location.", ADMINHELP_SET,
     "QUILLMARSH_SERVER_DIR"},
    {34068, false, L"This button open a file requester dialog to define the full client location.", ADMINHELP_SET,
     "QUILLMARSH_CLIENT_DIR"},
    {34083, true,
     L"This button allows the administrator to view and edit the default configuration used by newly created "
     L"disciplines, using a Text Editor program, such as Notepad.",
     ADMINHELP_KEEP, nullptr},
    {34605, true,
     L"This button allows the administrator to view and edit the default configuration used by newly created "
     L"disciplines, using a Text Editor program, such as Notepad.",
     ADMINHELP_KEEP, nullptr},
    {34137, true,
     L"This button allows the administrator to edit the current list of feature and reporting databases used by "
     L"Quillmarsh.",
     ADMINHELP_KEEP, nullptr},
    {34180, true,
     L"This button shows the message Inbox for the current user. These messages are internal to Quillmarsh and "
     L"stored in each discipline.",
     ADMINHELP_KEEP, nullptr},
    {34181, false,
     L"This button clears all of the local cached dictionary files for the current user. After doing this, all "
     L"feature tables will be read from the server when they are used.",
     ADMINHELP_KEEP, nullptr},
    {34182, false,
     L"This button clears all of the local settings files for the current user. After doing this, all previous "
     L"dialog settings will be lost and set to default values.",
     ADMINHELP_KEEP, nullptr},
    {34184, false,
     L"This button opens allows the user to change the local configuration of Quillmarsh. This includes the path to "
     L"the server and client, the local version of Quillmarsh to use, and whether Quillmarsh automatically starts in "
     L"every workspace.",
     ADMINHELP_KEEP, nullptr},
    {34188, false, L"This button allows the current user to change their Quillmarsh login password.", ADMINHELP_KEEP, nullptr},
    {34191, false, L"This button allows the administrator to add, modify and delete Quillmarsh users and user "
                   L"privileges.",
     ADMINHELP_KEEP, nullptr},
    {34193, true,
     L"This button allows the administrator to edit the default Quillmarsh related configuration variables through "
     L"the Preferences window. This represents the starting default values at the 'Application' level, not "
     L"necessarily the final value if a variable is defined in multiple configuration files at higher levels (e.g. "
     L"Project or User level).",
     ADMINHELP_KEEP, nullptr},
    {34450, false, L"This button allows the administrator to change the version of Quillmarsh deployed for all users.",
     ADMINHELP_SET, "_QUILLMARSH_SERVER_VERSION"},
    {34451, false,
     L"This button allows the administrator to change the version of Quillmarsh running on the local (client) "
     L"machine only.",
     ADMINHELP_SET, "_QUILLMARSH_CLIENT_VERSION"},
    {34452, false,
     L"This button opens the client configuration file for editing using the system default text editor, such as "
     L"Notepad.",
     ADMINHELP_KEEP, nullptr},
    {34453, false, L"This button saves the current settings shown and then closes the window.", ADMINHELP_CLEAR, nullptr},
    {34600, false,
     L"This button opens the Quillmarsh Quick Help guide. This document covers the basics of using Quillmarsh from a "
     L"user perspective.",
     ADMINHELP_KEEP, nullptr},
    {34601, false,
     L"This button opens the Quillmarsh Reference Manual. This PDF covers all technical aspects of Quillmarsh for "
     L"both users and CAD administrators.",
     ADMINHELP_KEEP, nullptr},
    {34602, false,
     L"This button opens the Technical Support tool for Quillmarsh. This allows users to get help on various aspects "
     L"of Quillmarsh, as well as create detailed logging of active settings and report problems.",
     ADMINHELP_KEEP, nullptr},
    {34603, false,
     L"This button opens the About dialog, which shows the version of Quillmarsh that is loaded and the user who is "
     L"logged in.",
     ADMINHELP_KEEP, nullptr},
    {34604, true,
     L"This button allows the administrator to view and edit the default configuration used by newly created "
     L"disciplines, using the Preferences dialog.",
     ADMINHELP_KEEP, nullptr},
    {34606, true,
     L"This button allows the administrator to edit the default Quillmarsh menu file, allowing menu entries to be "
     L"inserted, deleted or modified in the main pull-down menu. This will affect all the menu for all Quillmarsh "
     L"users.",
     ADMINHELP_KEEP, nullptr},
    {34607, true,
     L"This button allows the administrator to view the active configuration, using the Preferences dialog. This may "
     L"differ from the default settings and the discipline-specific settings, as some configuration variables may be "
     L"pre-defined or locked by the workspace.",
     ADMINHELP_KEEP, nullptr},
    {34608, true,
     L"This button allows the administrator to view the active configuration as a temporary text file, using a Text "
     L"Editor such as Notepad. This may differ from the default settings and the discipline-specific settings, as "
     L"some configuration variables may be pre-defined or locked by the workspace.",
     ADMINHELP_KEEP, nullptr},
    {34610, false, L"Opens a separate window allowing disciplines to be created, modified or deleted.", ADMINHELP_KEEP, nullptr},
    {34611, false,
     L"This button allows the administrator to change the server version, affecting all users. It also displays the "
     L"location of other server files, such as the server location, menu file and default configuration.",
     ADMINHELP_KEEP, nullptr},
    {34612, false,
     L"This button opens the Quillmarsh Release Notes. This document shows the latest changes to Quillmarsh, "
     L"including new features and fixes.",
     ADMINHELP_KEEP, nullptr},
    {34613, false, L"This button opens the official website for Quillmarsh in the system default web browser.", ADMINHELP_KEEP,
     nullptr},
    {35586, false,
     L"This toggle allows Quillmarsh to automatically update the current local version to match the one deployed on "
     L"the server. This toggle is usually ON, but may be turned OFF by administrators to test a different version of "
     L"Quillmarsh prior to deploying it to all users.",
     ADMINHELP_SET, "QUILLMARSH_CHECK_CLIENT_UPDATES"},
    {35587, false,
     L"This toggle defines whether Quillmarsh will check for a newer server version than the current one upon login "
     L"of a Quillmarsh administrator. If it is toggled ON and a new version is available, then the administrator "
     L"will be prompted to upgrade all users to the new version.",
     ADMINHELP_SET, "QUILLMARSH_CHECK_SERVER_UPDATES"},
    {35588, false, L"This toggle defines whether Quillmarsh will automatically start when MicroStation is started.",
     ADMINHELP_SET, "QUILLMARSH_STARTUP_FILE"},
    {35589, false,
     L"This toggle defines whether Quillmarsh will be copied and launched locally. This is usually enabled to speed "
     L"up startup times when MicroStation is launched. It also allows administrators to test a new version of "
     L"Quillmarsh prior to deploying it to all users.",
     ADMINHELP_SET, "QUILLMARSH_CACHE_BINARIES"},
    {36437, false,
     L"This text field defines the full path of the current client (i.e. local computer) component of Quillmarsh.",
     ADMINHELP_SET, "QUILLMARSH_CLIENT_DIR"},
    {36438, false, L"This defines the current client version.", ADMINHELP_SET, "_QUILLMARSH_CLIENT_VERSION"},
    {36439, false, L"This defines the current server version.", ADMINHELP_SET, "_QUILLMARSH_SERVER_VERSION"},
    {36440, false,
     L"This path defines the location of the current client configuration file. This file is automatically read in at "
     L"startup of MicroStation.",
     ADMINHELP_SET, "$(QUILLMARSH_CLIENT_DIR)Config/$(QUILLMARSH_CURRENT_CAD_PLATFORM)"},
    {36441, false,
     L"This text field defines the full path of the existing installation for the server component of Quillmarsh.",
     ADMINHELP_SET, "QUILLMARSH_SERVER_DIR"},
    {-4, false, L"This button abandons any changes to the current settings and then closes the window.", ADMINHELP_CLEAR,
     nullptr},
};

} // namespace

// Looks up the item's row, updates the variable buffer, puts the text into the dialog and
// synchronises last. The buffer is changed before the synchronising because the item
// ADMIN_ITEMID_HelpVariable is tied to it by an access string and would otherwise go on showing
// the previous name.
void adminHooks_displayFocusHelp(MSDialog* db, Int32 itemId, Int32 textItemId)
{
    // Without a dialog there is nothing to show, and the variable buffer in gSettings is left
    // unchanged as well.
    if (!db)
        return;
    const AdminFocusHelp* help = nullptr;
    // The loop runs through the whole table without stopping at a match, so if an id were entered
    // twice the later row would win. An id that is not found leaves help null, which the lines
    // below have to allow for.
    for (const AdminFocusHelp& h : s_adminFocusHelp)
        if (h.item == itemId)
            help = &h;
    char* variable = gSettings.dialog.install.cHelpVariableA;
    // The size is taken from the settings member itself; sizeof variable would give the size of a
    // pointer and cut the name short.
    size_t size = sizeof gSettings.dialog.install.cHelpVariableA;
    // KEEP matches neither branch. In the client settings dialog, focus on 34451 sets the text to
    // _QUILLMARSH_CLIENT_VERSION; moving on to 34452, a KEEP row, changes the help text while that
    // variable name stays visible. The null test must come first, since an unknown item has no row
    // to read.
    if (!help || help->variable == ADMINHELP_CLEAR)
        variable[0] = 0;
    else if (help->variable == ADMINHELP_SET)
        std::snprintf(variable, size, "%s", help->name);
    // A row with inHelpItem overrides the caller's target: for 34180 the text goes to item 40425
    // even if textItemId names another. For 34181 the caller's textItemId is used. An item without
    // a row also goes to the caller's item, with an empty text, so the help of the previously
    // focused item does not linger.
    dialog_displayMLText(db, help && help->inHelpItem ? ADMIN_ITEMID_FocusHelp : textItemId, help ? help->text : L"");
    // Makes the dialog's items read their access strings again, which brings the changed variable
    // buffer onto the screen.
    mdlDialog_itemsSynch(db);
}

// The hook shared by the buttons and fields built with ADMIN_BUTTON and ADMIN_ITEM. It acts on
// focus alone; message must point to a DialogItemMessage, as it is cast without a check.
void adminHooks_items(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    switch (m->messageType)
    {
    case DITEM_MESSAGE_FOCUSIN:
        // A message without an item passes id 0, which has no row, so both the help text and the
        // variable text are emptied.
        adminHooks_displayFocusHelp(m->db, m->dialogItemP ? m->dialogItemP->id : 0, ADMIN_ITEMID_FocusHelp);
        break;
    // A state change is accepted here with nothing done, and msgUnderstood stays as the host set
    // it. Without this case the message would fall into the default branch and be reported as not
    // understood.
    case DITEM_MESSAGE_STATECHANGED:
        break;
    default:
        // Tells the dialog manager that the hook did not deal with the message, so that its
        // standard handling applies.
        m->msgUnderstood = false;
        break;
    }
}

/* The tab-page lists of the administration and About dialogs: page is the remembered page
   or null; answered tells that the host asked for the page, so the next state change is
   the page shown. True when a page was shown. */
static bool adminTabPages(DialogItemMessage* m, Int32* page, bool& remember, bool& answered)
{
    // Both flags are references to statics of the calling hook, because they must last from one
    // message to the next. The administration and About hooks pass their own pairs, so a message
    // in one dialog does not disturb the state of the other.
    switch (m->messageType)
    {
    case DITEM_MESSAGE_DESTROY:
        // After the item is gone, a late SETSTATE must not overwrite the remembered page; the next
        // INIT decides again.
        remember = false;
        break;
    case DITEM_MESSAGE_INIT:
        // Storing is enabled just for a real tab page list. A message without an item, or the hook
        // attached to another item type, leaves it off.
        remember = m->dialogItemP && m->dialogItemP->type == RTYPE_TabPageList;
        break;
    case DITEM_MESSAGE_SETSTATE:
        // The page is stored when INIT has enabled it and the caller has a place for it.
        // Otherwise, as for the About dialog with its null page, the message is handed back to the
        // host.
        if (remember && page)
            *page = m->u.value.value.value.lVal;
        else
            m->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_GETSTATE:
        // With a remembered page the hook supplies the value itself. With a null page the value is
        // left alone and hookHandled is not set, so the host's own state stands.
        if (page)
        {
            // The format has to be set together with lVal, since it tells the host which form of
            // the value to read.
            m->u.value.value.formatType = FMT_LONG;
            m->u.value.value.value.lVal = *page;
            m->u.value.hookHandled = true;
        }
        // Set outside the test for page on purpose of the flow: the About hook passes null and
        // still depends on this flag to learn that a page is about to be shown.
        answered = true;
        break;
    case DITEM_MESSAGE_STATECHANGED:
    {
        // The flag is copied before it is cleared, so one request yields at most one true. With
        // GETSTATE, STATECHANGED, STATECHANGED the results are false, true, false; a further
        // GETSTATE is needed before true comes again.
        bool shown = answered;
        answered = false;
        return shown;
    }
    default:
        m->msgUnderstood = false;
        break;
    }
    // Reached by the cases that break out of the switch; STATECHANGED has already returned its own
    // result.
    return false;
}

// Ties the shared tab page handling to the page number in gSettings, so the administration dialog
// opens on the page last stored there. The result is not used, because this dialog has nothing to
// refresh when a page appears.
void adminHooks_tabPageList(void* message)
{
    // Static, since the host calls the hook anew for every message and the flags must survive
    // between the calls.
    static bool remember = false, answered = false;
    adminTabPages(static_cast<DialogItemMessage*>(message), &gSettings.dialog.admin.iLastTabPage, remember, answered);
}

/* ---- resources ---- */

#define AD "gSettings.dialog.admin."
// Adjacent string literals are joined by the compiler, so IN "cServerDirA" becomes
// "gSettings.dialog.install.cServerDirA". The dialog manager resolves such an access string at run
// time; renaming the member without changing the string here gives no compile error.
#define IN "gSettings.dialog.install."
// Works on a true array only; given a pointer it would divide the pointer's size and yield a wrong
// count.
#define ADMIN_COUNT(items) int(sizeof(items) / sizeof(items[0]))
// A push button at the left edge, 180 wide and 14 high, of which just id, height position and
// label vary. It has no access string and is tied to adminHooks_items, so an id used here can have
// a row in the focus help table.
#define ADMIN_BUTTON(id, y, label) \
    {RTYPE_PushButton, id, {6, y, 180, 14}, label, nullptr, ADMIN_HOOKID_Items, 0, 0, nullptr, 0}

// The buttons stand 16 units apart, 14 for the button and 2 for the gap. The first run goes from y
// 20 to y 228 with 14 buttons; the second starts again at 20 and ends at 148 with 9. The help item
// at the end begins at x 200, to the right of the buttons, which end at 186, and is filled by id
// rather than by access string.
static const DialogItemRsc adminItems[] = {
    {RTYPE_TabPageList, ADMIN_ITEMID_TabPages, {0, 0, 400, 260}, nullptr, nullptr, ADMIN_HOOKID_TabPageList, 0, 0,
     nullptr, 0},
    {RTYPE_Text, ADMIN_ITEMID_Inbox, {6, 4, 380, 12}, nullptr, AD "cInboxTextA", 0, 0, 0, nullptr, 0},
    ADMIN_BUTTON(34191, 20, L"User Manager"),
    ADMIN_BUTTON(34188, 36, L"Change Password"),
    ADMIN_BUTTON(34180, 52, L"Inbox"),
    ADMIN_BUTTON(34610, 68, L"Disciplines"),
    ADMIN_BUTTON(34137, 84, L"Data Sources"),
    ADMIN_BUTTON(34193, 100, L"Default Preferences"),
    ADMIN_BUTTON(34604, 116, L"Discipline Preferences"),
    ADMIN_BUTTON(34605, 132, L"Discipline Configuration"),
    ADMIN_BUTTON(34083, 148, L"Default Configuration"),
    ADMIN_BUTTON(34606, 164, L"Menu File"),
    ADMIN_BUTTON(34607, 180, L"View Preferences"),
    ADMIN_BUTTON(34608, 196, L"View Configuration"),
    ADMIN_BUTTON(34609, 212, L"Standards"),
    ADMIN_BUTTON(34611, 228, L"Server Settings"),
    ADMIN_BUTTON(34184, 20, L"Client Settings"),
    ADMIN_BUTTON(34181, 36, L"Clear Cache"),
    ADMIN_BUTTON(34182, 52, L"Clear Settings"),
    ADMIN_BUTTON(34600, 68, L"Quick Help"),
    ADMIN_BUTTON(34601, 84, L"Reference Manual"),
    ADMIN_BUTTON(34612, 100, L"Release Notes"),
    ADMIN_BUTTON(34613, 116, L"Website"),
    ADMIN_BUTTON(34602, 132, L"Technical Support"),
    ADMIN_BUTTON(34603, 148, L"About"),
    {RTYPE_MLText, ADMIN_ITEMID_FocusHelp, {200, 20, 190, 120}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// The version and login texts have no access strings, so synchronising alone cannot fill them;
// aboutHooks_tabPageList has them written once a page is shown. The link buttons use the ids 29300
// to 29304, the range given by ABOUT_ITEMID_FirstLink and ABOUT_ITEMID_LastLink, and a new link
// has to fit that range.
static const DialogItemRsc aboutItems[] = {
    {RTYPE_TabPageList, ABOUT_ITEMID_TabPages, {0, 0, 300, 200}, nullptr, nullptr, ABOUT_HOOKID_TabPageList, 0, 0,
     nullptr, 0},
    {RTYPE_Text, ABOUT_ITEMID_Version, {6, 20, 280, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, ABOUT_ITEMID_Login, {6, 36, 280, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 29300, {6, 60, 80, 14}, L"Home", nullptr, ABOUT_HOOKID_LinkButtons, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 29301, {96, 60, 80, 14}, L"Support", nullptr, ABOUT_HOOKID_LinkButtons, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 29302, {186, 60, 80, 14}, L"Downloads", nullptr, ABOUT_HOOKID_LinkButtons, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 29303, {6, 80, 80, 14}, L"Training", nullptr, ABOUT_HOOKID_LinkButtons, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 29304, {96, 80, 80, 14}, L"Contact", nullptr, ABOUT_HOOKID_LinkButtons, 0, 0, nullptr, 0},
};

// The two entries reach separate members of the administration settings through their access
// strings. No item here has a hook, so nothing is compared while the user types; the buttons carry
// the standard OK and Cancel actions.
static const DialogItemRsc passwordItems[] = {
    {RTYPE_Text, ADMIN_ITEMID_NewPassword, {80, 6, 120, 12}, L"New password:", AD "cNewPasswordA", 0, 0, 0, nullptr,
     0},
    {RTYPE_Text, ADMIN_ITEMID_ConfirmPassword, {80, 22, 120, 12}, L"Confirm password:", AD "cConfirmPasswordA", 0, 0,
     0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {30, 42, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {110, 42, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

// An item with an access string and the focus help hook. It starts at x 90, which leaves room on
// the left for the label of a text field. The type is a parameter because toggles are built with
// it as well.
#define ADMIN_ITEM(type, id, y, label, access) \
    {type, id, {90, y, 200, 12}, label, access, ADMIN_HOOKID_Items, 0, 0, nullptr, 0}

// The fields are tied to the same install settings as those of the client settings dialog, so a
// value changed through one dialog is what the other shows. Field 36443 has no focus help row, so
// focusing it empties the variable text.
static const DialogItemRsc serverSettingsItems[] = {
    ADMIN_ITEM(RTYPE_Text, 36441, 6, L"Server folder:", IN "cServerDirA"),
    ADMIN_ITEM(RTYPE_Text, 36439, 22, L"Server version:", IN "cServerVersionA"),
    ADMIN_ITEM(RTYPE_Text, 36438, 38, L"Client version:", IN "cClientVersionA"),
    ADMIN_ITEM(RTYPE_Text, 36443, 54, L"Default configuration:", IN "cServerDefaultCfgA"),
    ADMIN_BUTTON(34450, 72, L"Upgrade Server Version"),
    {RTYPE_PushButton, ITEMID_OK, {120, 92, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
};

// Two hooks share this dialog: ADMIN_HOOKID_Items gives focus help, while the items at the end
// belong to the version hook and get none from adminHooks_items. The client version is tied to
// both the text field 36438 and a combo box, so the two show one setting. The help variable field
// is tied to the buffer that adminHooks_displayFocusHelp writes.
static const DialogItemRsc clientSettingsItems[] = {
    ADMIN_ITEM(RTYPE_Text, 36437, 6, L"Client folder:", IN "cClientDirA"),
    ADMIN_BUTTON(34068, 6, L"Browse Client"),
    ADMIN_ITEM(RTYPE_Text, 36441, 22, L"Server folder:", IN "cServerDirA"),
    ADMIN_BUTTON(34067, 22, L"Browse Server"),
    ADMIN_ITEM(RTYPE_Text, 36438, 38, L"Client version:", IN "cClientVersionA"),
    ADMIN_BUTTON(34451, 38, L"Change Version"),
    ADMIN_ITEM(RTYPE_ToggleButton, 35586, 54, L"Automatically Update Local", IN "bCheckClientUpdates"),
    ADMIN_ITEM(RTYPE_ToggleButton, 35587, 70, L"Check for Server Updates", IN "bCheckServerUpdates"),
    ADMIN_BUTTON(34452, 86, L"Edit Configuration File"),
    {RTYPE_MLText, ADMIN_ITEMID_FocusHelp, {6, 104, 284, 48}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, ADMIN_ITEMID_HelpVariable, {90, 156, 200, 12}, L"Variable:", IN "cHelpVariableA", 0, 0, 0, nullptr,
     0},
    /* the version lists and the closing buttons answer to the version hook */
    {RTYPE_ComboBox, CONFIGVERSION_ITEM_ServerVersion, {90, 196, 100, 12}, L"Server version:", IN "cServerVersionA",
     CONFIGVERSION_HOOKID_VersionCombo, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, CONFIGVERSION_ITEM_ClientVersion, {90, 212, 100, 12}, L"Client version:", IN "cClientVersionA",
     CONFIGVERSION_HOOKID_VersionCombo, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, CONFIGVERSION_ITEM_AutoStart, {90, 228, 200, 12}, L"Automatically Start",
     "gSettings.login.AutoStart", CONFIGVERSION_HOOKID_VersionCombo, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, CONFIGVERSION_ITEM_LastToggle, {90, 244, 200, 12}, L"Use Local Client", IN "iClientInstall",
     CONFIGVERSION_HOOKID_VersionCombo, 0, 0, nullptr, 0},
    {RTYPE_PushButton, CONFIGVERSION_ITEM_OK, {80, 174, 60, 14}, L"OK", nullptr, CONFIGVERSION_HOOKID_VersionCombo, 0,
     ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {160, 174, 60, 14}, L"Cancel", nullptr, CONFIGVERSION_HOOKID_VersionCombo, 0,
     ACTIONBUTTON_CANCEL, nullptr, 0},
};

// Expands to three initialisers separated by commas, without a trailing one, and so has to stand
// inside the braces of an item array. The item ids are the same in both version dialogs; the
// access string alone decides where the typed version goes.
#define VERSION_ITEMS(access)                                                                                      \
    {RTYPE_Text, ADMIN_ITEMID_NewVersion, {90, 6, 100, 12}, L"New version:", access, 0, 0, 0, nullptr, 0},        \
    {RTYPE_PushButton, ITEMID_OK, {30, 26, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},           \
    {RTYPE_PushButton, ITEMID_Cancel, {110, 26, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0}

// The typed version goes into its own member, apart from cServerVersionA, so typing here does not
// by itself change the version shown in the settings dialogs.
static const DialogItemRsc serverVersionItems[] = {VERSION_ITEMS(IN "cNewServerVersionA")};
// The same layout for the client, with the entry kept apart from cClientVersionA.
static const DialogItemRsc clientVersionItems[] = {VERSION_ITEMS(IN "cNewClientVersionA")};

// The position in this array matters, because admin_resources refers to the boxes by index. The
// item count of a box is taken from the same array as its item pointer, so adding an item to a
// list needs no change here.
static const DialogBoxRsc adminBoxes[] = {
    {ADMIN_DIALOGID_Admin, L"Quillmarsh Administration", 0, 0, {0, 0, 400, 260}, adminItems, ADMIN_COUNT(adminItems)},
    {ADMIN_DIALOGID_About, L"About Quillmarsh", 0, 0, {0, 0, 300, 200}, aboutItems, ADMIN_COUNT(aboutItems)},
    {ADMIN_DIALOGID_Password, L"Change Password", 0, 0, {0, 0, 210, 62}, passwordItems, ADMIN_COUNT(passwordItems)},
    {ADMIN_DIALOGID_ServerSettings, L"Server Settings", 0, 0, {0, 0, 300, 112}, serverSettingsItems,
     ADMIN_COUNT(serverSettingsItems)},
    {ADMIN_DIALOGID_ClientSettings, L"Client Configuration", 0, 0, {0, 0, 300, 244}, clientSettingsItems,
     ADMIN_COUNT(clientSettingsItems)},
    {ADMIN_DIALOGID_ServerVersion, L"Server Version", 0, 0, {0, 0, 200, 46}, serverVersionItems,
     ADMIN_COUNT(serverVersionItems)},
    {ADMIN_DIALOGID_ClientVersion, L"Client Version", 0, 0, {0, 0, 200, 46}, clientVersionItems,
     ADMIN_COUNT(clientVersionItems)},
};

// The index has to match the id beside it: adminBoxes[3] is the server settings box and
// adminBoxes[5] the server version box. A box inserted in the middle shifts the later indexes, so
// adding at the end is simpler. The size covers the box record alone, as the items are reached
// through its pointer. The extern declaration in admin.h gives this const array external linkage.
const MdlResourceEntry admin_resources[] = {
    {RTYPE_DialogBox, ADMIN_DIALOGID_Admin, &adminBoxes[0], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, ADMIN_DIALOGID_About, &adminBoxes[1], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, ADMIN_DIALOGID_Password, &adminBoxes[2], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, ADMIN_DIALOGID_ServerSettings, &adminBoxes[3], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, ADMIN_DIALOGID_ClientSettings, &adminBoxes[4], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, ADMIN_DIALOGID_ServerVersion, &adminBoxes[5], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, ADMIN_DIALOGID_ClientVersion, &adminBoxes[6], sizeof(DialogBoxRsc)},
};
// Computed here because the header declares the array without a size, so other sources cannot
// count it. It follows the table by itself, with 7 entries at present.
const int admin_resourceCount = ADMIN_COUNT(admin_resources);

/* the About dialog's tab pages refresh its texts */
void aboutHooks_tabPageList(void* message)
{
    // A pair of its own, separate from that of the administration hook. With a null page, remember
    // never leads to storing; answered is the flag that counts here.
    static bool remember = false, answered = false;
    auto* m = static_cast<DialogItemMessage*>(message);
    // The null page means that no page is remembered. Once the host has asked for the page, the
    // next state change returns true and the texts are rewritten; a state change without such a
    // request leaves them alone.
    if (adminTabPages(m, nullptr, remember, answered))
        aboutDialog_updateStatus(m->db);
}
