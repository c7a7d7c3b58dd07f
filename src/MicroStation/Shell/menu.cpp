#include "menu.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include "errorMsg.h"
#include "mainSettings.h"
#include "users.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxMisc.h"
#include "qxStringMatch.h"
#include "qxTChar.h"
#include "qxTextFile.h"

#define MENU_SERVER_DIR_VAR   "QUILLMARSH_SERVER_DIR"
#define MENU_TEMPLATE_NAME    "Bentley_Platforms_Template"
#define MENU_EXTENSION        "menu"

/* "<server folder>Menus/<host format name>.menu"; a server folder without a final
   separator gets one */
static std::wstring menu_defaultPath()
{
    WChar folder[MENU_PATH_CHARS] = L"";
    if (qxConfig_getStringW(L"" MENU_SERVER_DIR_VAR, folder, 255) != QX_SUCCESS)
        folder[0] = 0;
    std::wstring directory = folder;
    if (!directory.empty() && directory.back() != L'\\' && directory.back() != L'/')
        directory += L'/';
    directory += L"Menus/";
    WChar format[256];
    qxTChar_towcs(format, qxMisc_getMSFormatString(false), 255);
    WChar built[MAXFILELENGTH];
    qxFile_buildNameW(built, nullptr, directory.c_str(), format, L"" MENU_EXTENSION);
    return built;
}

/* the paths are 8-bit fields: Windows-1252 like every stored path, whatever the folder names */
int menu_getPath(char* menuPath, char* templatePath, const char* variable)
{
    char defaultPath[MENU_PATH_CHARS];
    qxData_wideToCp1252Field(defaultPath, sizeof defaultPath, menu_defaultPath().c_str());
    char path[MENU_PATH_CHARS];
    const int read = variable ? qxConfig_getExpandedWithDefaultA(path, variable, defaultPath, nullptr,
                                                                 CFGVAR_LEVEL_Application, false, false, false,
                                                                 MENU_PATH_CHARS - 1)
                              : QX_ERROR;
    /* a value too long names no menu (the reader logs it), neither the cut one nor the default */
    if (read == QXCONFIG_VALUE_CUT)
        path[0] = 0;
    else if (read != 0)
        std::snprintf(path, sizeof path, "%s", defaultPath);
    if (menuPath)
        std::snprintf(menuPath, MENU_PATH_CHARS, "%s", path);
    if (templatePath)
    {
        /* the menu's own folder, however long its name: one the field cannot hold names none */
        templatePath[0] = 0;
        WChar wide[MENU_PATH_CHARS];
        qxData_wideFromCp1252Field(wide, MENU_PATH_CHARS, path, sizeof path);
        const std::wstring menu = wide;
        const size_t       end = menu.find_last_of(L"/\\:");
        std::wstring       built = end == std::wstring::npos ? std::wstring() : menu.substr(0, end + 1);
        std::replace(built.begin(), built.end(), L'\\', L'/');   /* as the path functions write it */
        built += L"" MENU_TEMPLATE_NAME L"." MENU_EXTENSION;
        if (path[0] && built.size() < MENU_TEMPLATE_CHARS)
            qxData_wideToCp1252Field(templatePath, MENU_TEMPLATE_CHARS, built.c_str());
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

/* A start-up list's expanded value, whole however long; false when it is not defined. */
static bool menu_readStartupList(const TChar* name, std::basic_string<TChar>* list)
{
    TChar* value = qxConfig_getExpandedCfgVar(name);
    if (!value)
        return false;
    list->assign(value);
    dlmSystem_mdlFree(value);
    return true;
}

/* The list without its "Quillmarsh" members, defined again; empty members go too. The
   other applications' members are kept whole; the definition's status. */
static int menu_removeFromStartupList(const TChar* name)
{
    std::basic_string<TChar> list, kept;
    if (!menu_readStartupList(name, &list))
        return QX_SUCCESS;
    for (size_t at = 0; at <= list.size();)
    {
        size_t end = list.find(TEXT(';'), at);
        if (end == list.npos)
            end = list.size();
        const std::basic_string<TChar> member = list.substr(at, end - at);
        if (!member.empty() && qxStringMatch_cmpNoCase(member.c_str(), TEXT("Quillmarsh")) != 0)
            kept += member + TEXT(';');
        at = end + 1;
    }
    return qxConfig_defineCfgVar(name, kept.c_str(), CFGVAR_LEVEL_Application);
}

int menu_removeStartupVars()
{
    const int first = menu_removeFromStartupList(TEXT("_USTN_FIRSTDGNFILE"));
    const int second = menu_removeFromStartupList(TEXT("_USTN_NEWDGNFILE"));
    return first != QX_SUCCESS ? first : second;
}

/* ---- the menu bar helpers ---- */

/* The label without its "~", the character after it as the mnemonic. */
static std::wstring menu_labelAndMnemonic(const TChar* label, int* mnemonic)
{
    std::wstring text;
    *mnemonic = 0;
    for (const TChar* p = label; p && *p; ++p)
    {
        if (*p == TEXT('~') && p[1] && !*mnemonic)
        {
            *mnemonic = static_cast<wchar_t>(static_cast<std::make_unsigned_t<TChar>>(p[1]));
            continue;
        }
        text += static_cast<wchar_t>(static_cast<std::make_unsigned_t<TChar>>(*p));
    }
    return text;
}

static std::wstring menu_wide(const TChar* text)
{
    std::wstring out;
    for (const TChar* p = text; p && *p; ++p)
        out += static_cast<wchar_t>(static_cast<std::make_unsigned_t<TChar>>(*p));
    return out;
}

int dialogMenu_insertMenuItem(RawItemHdr* /*menuBar*/, MenuRef* menu, int afterIndex, const TChar* label,
                              Int32 searchId, long hookId, Int32 itemArg, const TChar* commandString,
                              Int32 subMenuId, UInt32 iconType, Int32 iconId)
{
    if (!menu)
        return QX_ERROR;
    TextPDMItemInsert item{};
    std::wstring text = menu_labelAndMnemonic(label, &item.mnemonic);
    std::wstring command = menu_wide(commandString);
    if (label)
        item.label = text.c_str();
    item.searchId = searchId;
    item.hookId = hookId;
    item.itemArg = itemArg;
    if (commandString)
        item.commandString = command.c_str();
    item.subMenuId = subMenuId;
    item.separator = label && label[0] == TEXT('-');
    if (!item.separator)
        item.taskId = gSettings.appTaskId;
    if (iconId)
    {
        item.iconType = iconType;
        item.iconId = iconId;
    }
    return mdlDialog_textPDMItemIns(menu, afterIndex, &item) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

MenuRef* dialog_insertMainMenu(RawItemHdr* menuBar, Int32 menuId, const TChar* title, int position)
{
    if (!menuBar)
        return nullptr;
    std::wstring text = menu_wide(title);
    PulldownMenuRsc rsc{menuId, title && *title ? text.c_str() : nullptr, nullptr, 0};
    if (mdlDialog_menuBarInsertMenu(menuBar, &rsc, position) != SUCCESS)
        return nullptr;
    return mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, menuId);
}

int dialog_insertSubMenu(RawItemHdr* menuBar, MenuRef* menu, int afterIndex, const TChar* label, Int32 itemArg,
                         UInt32 iconType, Int32 iconId)
{
    return dialogMenu_insertMenuItem(menuBar, menu, afterIndex, label, 0, 0, itemArg, nullptr, itemArg,
                                     iconType && iconId ? iconType : 0, iconType && iconId ? iconId : 0);
}

MenuRef* menu_insertMainMenu(int menuId)
{
    if (!mdlDialog_find(DIALOGID_CommandWindow, nullptr))
        return nullptr;
    RawItemHdr* menuBar = mdlDialog_menuBarGetCmdWinMenuBar();
    TChar title[64];
    qxTChar_frommbs(title, gSettings.config.cMenuNameA, 63);
    return dialog_insertMainMenu(menuBar, menuId, title, -1);
}

/* ---- the product menu ---- */

static Int32 s_autoStartSearchId, s_autoLoginSearchId, s_watermarkToolboxSearchId;

Int32 menu_getAutoStartSearchId() { return s_autoStartSearchId; }
Int32 menu_getAutoLoginSearchId() { return s_autoLoginSearchId; }
Int32 menu_getWatermarkToolboxSearchId() { return s_watermarkToolboxSearchId; }

static bool menu_isBlank(TChar c) { return c == TEXT(' ') || c == TEXT('\t'); }

/* One field from p up to the delimiter (0: the end of the line), blanks trimmed, a field
   in double quotes unquoted (a doubled quote stands for one); p is left after the
   delimiter, or at the end. */
static std::basic_string<TChar> menu_field(const TChar*& p, TChar delimiter)
{
    std::basic_string<TChar> field;
    while (menu_isBlank(*p))
        ++p;
    if (*p == TEXT('"'))
    {
        for (++p; *p; ++p)
        {
            if (*p == TEXT('"'))
            {
                if (p[1] != TEXT('"'))
                {
                    ++p;
                    break;
                }
                ++p;
            }
            field += *p;
        }
        while (*p && *p != delimiter)
            ++p;
    }
    else
    {
        while (*p && (!delimiter || *p != delimiter))
            field += *p++;
        while (!field.empty() && menu_isBlank(field.back()))
            field.pop_back();
    }
    if (*p && delimiter)
        ++p;
    return field;
}

static bool menu_containsNoCase(const std::basic_string<TChar>& text, const char* word)
{
    std::wstring upper;
    for (TChar c : text)
        upper += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(static_cast<std::make_unsigned_t<TChar>>(c))));
    std::wstring wanted(word, word + std::strlen(word));
    return upper.find(wanted) != std::wstring::npos;
}

int menu_loadMenu(const char* menuPath, const char* templatePath, const char* /*variable*/)
{
    menu_removeMainMenu(MENUID_Quillmarsh);
    TChar path[MENU_PATH_CHARS], templ[MENU_TEMPLATE_CHARS];
    qxData_textFromCp1252Field(path, MENU_PATH_CHARS, menuPath ? menuPath : "", MENU_PATH_CHARS);
    qxData_textFromCp1252Field(templ, MENU_TEMPLATE_CHARS, templatePath ? templatePath : "", MENU_TEMPLATE_CHARS);
    if (!qxFile_exists(path) &&
        (!qxFile_exists(templ) || qxFile_copy(path, templ, 0, false) != QX_SUCCESS || !qxFile_exists(path)))
    {
        errorMsg_logMessageV(MSGBOX_OK_119, MSGBOX_ICON_CRITICAL, true,
                             TEXT("ERROR: Could not find menu file:\n'%s'\n\nMake sure that Quillmarsh is installed correctly."),
                             path);
        if (gSettings.currentUser.iRights & USERS_RIGHT_Configure)
            mdlDialog_cmdNumberQueue(false, MENU_CMD_SettingsClient, L"", gSettings.appTaskId);
        return QX_ERROR;
    }
    QXTextFile file;
    if (qxTextFile_open(&file, path, QXTEXTFILE_READ) != QX_SUCCESS)
        return QX_ERROR;
    MenuRef* menu = menu_insertMainMenu(MENUID_Quillmarsh);
    if (!menu)
    {
        qxTextFile_close(&file);
        return QX_ERROR;
    }
    RawItemHdr* menuBar = mdlDialog_menuBarGetCmdWinMenuBar();
    TChar line[MENU_LINE_CHARS + 1];
    Int32 number = 0;
    while (qxTextFile_getTString(line, MENU_LINE_CHARS + 1, &file, 0) == QX_SUCCESS)
    {
        const TChar* p = line;
        while (menu_isBlank(*p))
            ++p;
        if (!*p || *p == TEXT('#'))
            continue;
        std::basic_string<TChar> label = menu_field(p, TEXT(','));
        std::basic_string<TChar> keyin = menu_field(p, 0);
        ++number;
        if (menu_containsNoCase(keyin, "QUILLMARSH AUTOSTART"))
            s_autoStartSearchId = number;
        else if (menu_containsNoCase(keyin, "QUILLMARSH AUTOLOGIN"))
            s_autoLoginSearchId = number;
        else if (menu_containsNoCase(keyin, "QUILLMARSH DIALOG WATERMARKING"))
            s_watermarkToolboxSearchId = number;
        if (dialogMenu_insertMenuItem(menuBar, menu, -1, label.c_str(), number, MENU_HOOKID_PulldownButton, 0,
                                      keyin.c_str(), 0, 0, 0) != QX_SUCCESS)
        {
            errorMsg_logMessageV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, true,
                                 TEXT("WARNING: Could not add menu entry %d.\nLabel = '%s'."), number, label.c_str());
            break;
        }
    }
    qxTextFile_close(&file);
    dialogMenu_updateQXPMainMenu();
    return QX_SUCCESS;
}

bool menu_checkIfAutoStart(bool* locked, int* level)
{
    std::basic_string<TChar> whole;
    if (!menu_readStartupList(TEXT("_USTN_FIRSTDGNFILE"), &whole))
        return false;
    TChar* list = whole.data();
    if (locked)
        *locked = mdlSystem_isCfgVarLocked(L"_USTN_FIRSTDGNFILE");
    if (level)
        qxConfig_getCfgVarLevel(level, TEXT("_USTN_FIRSTDGNFILE"));
    TChar task[64];
    qxTChar_fromwcs(task, gSettings.appTaskId, 63);
    for (TChar* member = list; member;)
    {
        TChar* next = qxTChar_strchr(member, TEXT(';'));
        if (next)
            *next++ = 0;
        if (*member && qxStringMatch_cmpNoCase(member, task) == 0)
            return true;
        member = next;
    }
    return false;
}

/* Marks and enables the item with the search id; a missing item is passed over. */
static void menu_setItem(MenuRef* menu, Int32 searchId, bool checked, bool enabled)
{
    int index = searchId ? mdlDialog_menuBarFindItem(menu, searchId) : -1;
    if (index < 0)
        return;
    mdlDialog_textPDMItemSetMark(menu, index, checked ? 2 : 1);
    mdlDialog_textPDMItemSetEnabled(menu, index, enabled);
}

void dialogMenu_updateQXPMainMenu()
{
    if (!mdlDialog_find(DIALOGID_CommandWindow, nullptr))
        return;
    MenuRef* menu = mdlDialog_menuBarFindMenu(mdlDialog_menuBarGetCmdWinMenuBar(), RTYPE_PulldownMenu, MENUID_Quillmarsh);
    if (!menu)
        return;
    bool locked = false;
    int level = CFGVAR_LEVEL_User;
    bool autoStart = menu_checkIfAutoStart(&locked, &level);
    menu_setItem(menu, s_autoStartSearchId, autoStart, !locked && level <= CFGVAR_LEVEL_Application);
    bool userDefined = false;
    qxConfig_getBoolean(TEXT("_QUILLMARSH_AUTOLOGIN_USERDEFINED"), &userDefined);
    menu_setItem(menu, s_autoLoginSearchId, gSettings.login.AutoLogin == 1, userDefined);
    int index = s_watermarkToolboxSearchId ? mdlDialog_menuBarFindItem(menu, s_watermarkToolboxSearchId) : -1;
    if (index >= 0)
        mdlDialog_textPDMItemSetMark(menu, index, gSettings.login.WatermarkToolbox ? 2 : 1);
}

void menu_setItemMark(Int32 searchId, bool checked)
{
    if (!searchId || !mdlDialog_find(DIALOGID_CommandWindow, nullptr))
        return;
    MenuRef* menu = mdlDialog_menuBarFindMenu(mdlDialog_menuBarGetCmdWinMenuBar(), RTYPE_PulldownMenu, MENUID_Quillmarsh);
    int index = menu ? mdlDialog_menuBarFindItem(menu, searchId) : -1;
    if (index >= 0)
        mdlDialog_textPDMItemSetMark(menu, index, checked ? 2 : 1);
}

/* ---- the item hook ---- */

void menuHooks_pulldownButton(DialogItemMessage* dimP)
{
    if (dimP->messageType != DITEM_MESSAGE_BUTTON)
    {
        dimP->msgUnderstood = false;
        return;
    }
    RawItemHdr* menuBar = mdlDialog_menuBarGetCmdWinMenuBar();
    MenuRef* menu = nullptr;
    Int32 searchId = 0;
    if (mdlDialog_menuBarGetSelection(menuBar, &menu, &searchId) != SUCCESS)
        return;
    TextPDMItemInfo info{};
    if (mdlDialog_textPDMItemGetInfo(menu, mdlDialog_menuBarFindItem(menu, searchId), &info) != SUCCESS)
        return;
    std::wstring keyins = info.commandString ? info.commandString : L"";
    for (size_t start = 0; start < keyins.size();)
    {
        size_t end = keyins.find(L';', start);
        if (end == std::wstring::npos)
            end = keyins.size();
        std::wstring part = keyins.substr(start, end - start);
        if (!part.empty())
            mdlInput_sendKeyin(part.c_str(), part.size() > 1 && part[1] == L',' ? 0 : 1, INPUTQ_EOQ, nullptr);
        start = end + 1;
    }
}
