/* The product menu on the host's command-window menu bar, the menu file's paths, and the
   product's entries in the host's start-up application lists. */
#pragma once
#include "mdlDialog.h"
#include "qxTypes.h"

#define MENUID_Quillmarsh 33525
#define MENU_HOOKID_PulldownButton 0xa03e
/* the client configuration dialog's key-in, queued when the menu file is missing */
#define MENU_CMD_SettingsClient 0x0319010000000000ULL
/* menu file lines, in characters */
#define MENU_LINE_CHARS 512

/* Buffer sizes of menu_getPath's outputs, terminator included. */
#define MENU_PATH_CHARS     512
#define MENU_TEMPLATE_CHARS 256

/* Fills menuPath (MENU_PATH_CHARS) with the menu file: the expanded value of the variable,
   else "<server folder>Menus/<host format name>.menu" (QUILLMARSH_SERVER_DIR); and
   templatePath (MENU_TEMPLATE_CHARS) with "Bentley_Platforms_Template.menu" in the menu
   file's folder. A path its output cannot hold whole is left empty (a value of the variable
   too long empties both): never another file's cut name. Either output may be null.
   Always QX_ERROR: callers ignore the result. */
int menu_getPath(char* menuPath, char* templatePath, const char* variable);

/* Deletes the menu with the id from the command window's menu bar; without a command
   window nothing happens. */
void menu_removeMainMenu(int menuId);

/* Drops every "Quillmarsh" member (any case) from the ";"-lists _USTN_FIRSTDGNFILE and
   _USTN_NEWDGNFILE and defines each again at the application level, every kept member
   followed by ";". An undefined list stays undefined; the lists are read and written whole.
   0, or the status of the first definition that failed. */
int menu_removeStartupVars();

/* Builds menu 33525 from the menu file (a copy of the template when the file is missing):
   one item a line, "label,key-in[;key-in...]"; "#" lines and empty ones skipped, a label
   starting with "-" a separator, "~" before the mnemonic. Items are numbered from 1 (their
   search ids) and send their key-ins through menuHooks_pulldownButton. 0 when the menu was
   made and read (an item the host refused ends the reading with a warning, the items made
   stay); QX_ERROR without a menu or template file (an error box, and the client
   configuration key-in queued for a user with the Configure right), or when the file
   cannot be opened or the menu inserted. */
int menu_loadMenu(const char* menuPath, const char* templatePath, const char* variable);

/* Inserts the menu with the id after the last menu of the command window's menu bar,
   titled by the menu-name setting when it is set; null without a command window. */
MenuRef* menu_insertMainMenu(int menuId);

/* The search ids of the auto-start, auto-login and watermark-toolbox items of the last
   load (0 until found). */
Int32 menu_getAutoStartSearchId();
Int32 menu_getAutoLoginSearchId();
Int32 menu_getWatermarkToolboxSearchId();

/* True when this application's task id is a member of the expanded ";"-list
   _USTN_FIRSTDGNFILE; false when it is undefined. locked and level (either may be null)
   receive the variable's lock and level when it is defined. */
bool menu_checkIfAutoStart(bool* locked, int* level);

/* The marks and enabling of the auto-start, auto-login and watermark-toolbox items. */
void dialogMenu_updateQXPMainMenu();
/* Checks or clears one item of menu 33525; a missing item or menu is passed over. */
void menu_setItemMark(Int32 searchId, bool checked);

/* Inserts one text item after afterIndex (-1: at the end) with the attributes given (null
   or 0: none): the label with its "~" mnemonic, a separator for a label starting with "-",
   owned by this application otherwise; the icon when iconId is set. 0 or QX_ERROR. */
int dialogMenu_insertMenuItem(RawItemHdr* menuBar, MenuRef* menu, int afterIndex, const TChar* label,
                              Int32 searchId, long hookId, Int32 itemArg, const TChar* commandString,
                              Int32 subMenuId, UInt32 iconType, Int32 iconId);
/* Inserts a menu at the position among the bar's menus (-1: after the last), titled when a
   title is given; the menu, or null. */
MenuRef* dialog_insertMainMenu(RawItemHdr* menuBar, Int32 menuId, const TChar* title, int position);
/* Inserts an item opening the sub-menu whose id is itemArg, with its icon when both icon
   values are set. 0 or QX_ERROR. */
int dialog_insertSubMenu(RawItemHdr* menuBar, MenuRef* menu, int afterIndex, const TChar* label, Int32 itemArg,
                         UInt32 iconType, Int32 iconId);

/* Item hook 0xa03e: on a button message sends each ";"-part of the chosen item's command
   string as a key-in, literal unless its second character is a comma; every other
   message is not handled. */
void menuHooks_pulldownButton(DialogItemMessage* dimP);
