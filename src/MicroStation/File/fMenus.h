/* Menu imports: a BarMenu definition file (.mdf), the host's main menu bar and a sidebar
   menu file (.sbm) become groups of features whose key-in text is the menu item's command.
   Each builds its features under a temporary root and pastes them at the editor's
   selection. Text files are Windows-1252. Statuses: QX_SUCCESS, or QX_ERROR. */
#pragma once
#include "fileImportReaders.h"
#include "mdlDialog.h"
#include "qxFeature.h"
#include "qxTypes.h"

/* longest BarMenu line, item name and command, in characters */
#define FBARMENU_LINE_MAX    512
#define FBARMENU_NAME_MAX    63
#define FBARMENU_COMMAND_MAX 130
/* longest sidebar action and title */
#define FSIDEBAR_ACTION_MAX  1535
#define FSIDEBAR_TITLE_MAX   511

/* Parses the .mdf file at path into a temporary tree and pastes it at the editor's
   selected feature (none: the end of the first table). An item without a command is
   reported (box -119) and left out. QX_ERROR for an empty path or a file that does not
   open (reported, box -97); otherwise 0. */
int fBarMenu_parseMdfFile(QXLIB_SYMBOLOGYFEATURE* forest, const MSWChar* path);

/* Reads every menu of the host command window's menu bar into one group each. The last
   menu's status; QX_ERROR without a menu bar (nothing added). */
int fMainMenu_readMenuBar(QXLIB_SYMBOLOGYFEATURE* forest);
/* Adds the menu as a group under parentId of root ("Empty Menu" without a title), its
   items, separators and, recursively, its sub-menus. QX_ERROR without root or menu. */
int fMainMenu_readMenu(QXLIB_SYMBOLOGYFEATURE* root, const MSWChar* title, int parentId, MSDialog* commandWindow,
                       RawItemHdr* menuBar, MenuRef* menu);

/* The line's TITLE value (after "=", blanks and tabs trimmed, at most 511 characters)
   into title (512 bytes); consumed, when not null, gets the characters up to the end of
   that field. false when the line has none. */
bool fSideBar_getMenuTitle(char* title, const char* line, int* consumed);

/* Settings of a menu item from its 8-bit command: cleared, typed (Command when
   deriveType and the key-in does not tell; else type kept as given), parsed and the key-in
   text rebuilt with the command as the user's statements. */
void fMenus_settingsFromCommand(QXLIB_SYMBOLOGYDIALOG* settings, const char* command, int type, bool deriveType);
