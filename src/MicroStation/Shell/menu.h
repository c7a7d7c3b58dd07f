/* The product menu on the host's command-window menu bar, the menu file's paths, and the
   product's entries in the host's start-up application lists. */
#pragma once

#define MENUID_Quillmarsh 33525

/* Buffer sizes of menu_getPath's outputs, terminator included. */
#define MENU_PATH_CHARS     512
#define MENU_TEMPLATE_CHARS 256

/* Fills menuPath (MENU_PATH_CHARS) with the menu file: the expanded value of the variable,
   else "<server folder>Menus/<host format name>.menu" (QUILLMARSH_SERVER_DIR); and
   templatePath (MENU_TEMPLATE_CHARS) with "Bentley_Platforms_Template.menu" in the menu
   file's folder. Either output may be null. Always QX_ERROR: callers ignore the result. */
int menu_getPath(char* menuPath, char* templatePath, const char* variable);

/* Deletes the menu with the id from the command window's menu bar; without a command
   window nothing happens. */
void menu_removeMainMenu(int menuId);

/* Drops every "Quillmarsh" member (any case) from the ";"-lists _USTN_FIRSTDGNFILE and
   _USTN_NEWDGNFILE and defines each again at the application level, every kept member
   followed by ";". An undefined list stays undefined. */
void menu_removeStartupVars();
