#include "menu.h"
#include <cstdio>
#include <cstring>
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxMisc.h"
#include "qxStringMatch.h"
#include "qxTChar.h"

#define MENU_SERVER_DIR_VAR   "QUILLMARSH_SERVER_DIR"
#define MENU_TEMPLATE_NAME    "Bentley_Platforms_Template"
#define MENU_EXTENSION        "menu"
#define MENU_STARTUP_LIST_MAX 512

/* "<server folder>Menus/<host format name>.menu"; a server folder without a final
   separator gets one */
static void menu_defaultPath(char* out)
{
    char folder[MENU_PATH_CHARS] = "";
    if (qxConfig_getStringA(MENU_SERVER_DIR_VAR, folder, 255) != QX_SUCCESS)
        folder[0] = 0;
    size_t length = std::strlen(folder);
    if (length > 0 && folder[length - 1] != '\\' && folder[length - 1] != '/')
        folder[length++] = '/';
    std::snprintf(folder + length, sizeof folder - length, "Menus/");
    char format[256];
    qxTChar_tombs(format, qxMisc_getMSFormatString(false), sizeof format - 1);
    qxFile_buildNameA(out, nullptr, folder, format, MENU_EXTENSION);
}

int menu_getPath(char* menuPath, char* templatePath, const char* variable)
{
    char defaultPath[MENU_PATH_CHARS];
    menu_defaultPath(defaultPath);
    char path[MENU_PATH_CHARS];
    if (!variable || qxConfig_getExpandedWithDefaultA(path, variable, defaultPath, nullptr, CFGVAR_LEVEL_Application,
                                                      false, false, false, MENU_PATH_CHARS - 1) != 0)
        std::snprintf(path, sizeof path, "%s", defaultPath);
    if (menuPath)
        std::snprintf(menuPath, MENU_PATH_CHARS, "%s", path);
    if (templatePath)
    {
        char device[256], directory[256], built[MAXFILELENGTH];
        qxFile_parseNameA(path, device, directory, nullptr, nullptr);
        qxFile_buildNameA(built, device, directory, MENU_TEMPLATE_NAME, MENU_EXTENSION);
        std::snprintf(templatePath, MENU_TEMPLATE_CHARS, "%.*s", MENU_TEMPLATE_CHARS - 1, built);
    }
    return QX_ERROR;
}

void menu_removeMainMenu(int menuId)
{
    /* asking for the menu bar would make a command window where none is */
    if (!mdlDialog_find(DIALOGID_CommandWindow, nullptr))
        return;
    if (RawItemHdr* menuBar = mdlDialog_menuBarGetCmdWinMenuBar())
        mdlDialog_menuBarDeleteMenu(menuBar, RTYPE_PulldownMenu, menuId);
}

/* The list without its "Quillmarsh" members, defined again; empty members go too. */
static void menu_removeFromStartupList(const TChar* name)
{
    TChar list[MENU_STARTUP_LIST_MAX + 1];
    if (qxConfig_getString(name, list, MENU_STARTUP_LIST_MAX) != QX_SUCCESS)
        return;
    TChar kept[MENU_STARTUP_LIST_MAX + 2] = TEXT("");
    size_t length = 0;
    for (TChar* member = list; member;)
    {
        TChar* next = qxTChar_strchr(member, TEXT(';'));
        if (next)
            *next++ = 0;
        size_t size = qxTChar_strlen(member);
        if (size > 0 && qxStringMatch_cmpNoCase(member, TEXT("Quillmarsh")) != 0 && length + size + 1 < std::size(kept))
        {
            qxTChar_strcpy(kept + length, member);
            length += size;
            kept[length++] = TEXT(';');
            kept[length] = 0;
        }
        member = next;
    }
    qxConfig_defineCfgVar(name, kept, CFGVAR_LEVEL_Application);
}

void menu_removeStartupVars()
{
    menu_removeFromStartupList(TEXT("_USTN_FIRSTDGNFILE"));
    menu_removeFromStartupList(TEXT("_USTN_NEWDGNFILE"));
}
