/* The product menu on the host's command-window menu bar. */
#pragma once

#define MENUID_Quillmarsh 33525

/* Deletes the menu with the id from the command window's menu bar; without a command
   window nothing happens. */
void menu_removeMainMenu(int menuId);
