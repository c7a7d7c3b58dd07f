#include "mainUtility.h"
#include "menu.h"

void menu_removeMainMenu(int /*menuId*/)
{
    mainUtility_logNotAvailable(TEXT("menu_removeMainMenu"));
}
