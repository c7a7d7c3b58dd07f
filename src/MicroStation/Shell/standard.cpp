/*
 * Manages CAD standards, each of which is a folder below the standards directory in
 * gSettings.config. A name typed at the prompt is checked until it passes, creating a standard
 * makes its folder, and activating one is a separate call that stores the name and reloads the
 * settings that go with it. The active name lives in gSettings.login.cStandardA, an 8-bit field,
 * while the other functions work with wide text, so the name check also tests that a name survives
 * the conversion. The list model and the list box hook serve the dialogs in which a standard is
 * picked.
 */
#include "standard.h"
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "disciplines.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "winCrt.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileList.h"
#include "qxFileSearch.h"
#include "qxTChar.h"
#include "winCrt.h"
#include "standardPrivate.h"

// Counts subfolders without looking inside them, so any folder there counts as a standard. A null
// or empty path gives 0.
int standard_countStandards(const wchar_t* folder)
{
    if (!folder || !folder[0])
        return 0;
    TChar path[MAXFILELENGTH];
    qxTChar_fromwcs(path, folder, MAXFILELENGTH - 1);
    return qxFile_countSubDirs(path);
}

// False also covers a name that disciplines_isSafeName refuses and a standards directory that is
// not set, so it does not always mean that the folder is missing.
bool standard_dirExists(const wchar_t* name)
{
    const wchar_t* standards = gSettings.config.cStandardsDirW;
    if (!disciplines_isSafeName(name) || !standards[0])
        return false;
    size_t length = std::wcslen(standards);
    // The index length - 1 is valid because an empty directory has already returned.
    // "D:/Standards" and "D:/Standards/" both lead to "D:/Standards/Roads".
    bool separator = standards[length - 1] == L'\\' || standards[length - 1] == L'/';
    wchar_t folder[MAXFILELENGTH];
    std::swprintf(folder, MAXFILELENGTH, L"%ls%ls%ls", standards, separator ? L"" : L"/", name);
    TChar path[MAXFILELENGTH];
    qxTChar_fromwcs(path, folder, MAXFILELENGTH - 1);
    return qxFile_dirExists(path);
}

// Fails only for a null or empty name; the results of the later steps do not change the return
// value. The configuration variable is defined before the directories are read, so that
// definitions referring to it expand with the new name.
int standard_setActive(const wchar_t* name)
{
    if (!name || !name[0])
        return QX_ERROR;
    char nameA[sizeof gSettings.login.cStandardA];
    qxData_wideToCp1252Field(nameA, sizeof nameA, name);
    // Only the copy depends on a change. The steps below run for the same name too, so a repeated
    // call still refreshes the directories.
    if (std::strcmp(nameA, gSettings.login.cStandardA) != 0)
    {
        std::strncpy(gSettings.login.cStandardA, nameA, sizeof gSettings.login.cStandardA - 1);
        gSettings.login.cStandardA[sizeof gSettings.login.cStandardA - 1] = 0;
    }
    /* picker entries, never a standard's name */
    if (std::wcscmp(name, L"[New...]") != 0 && std::wcscmp(name, L"[Edit...]") != 0)
        qxConfig_defineCfgVarW(L"QUILLMARSH_STANDARD_NAME", name, CFGVAR_LEVEL_Application);

    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    discipline_readDisciplinesDir();
    // The settings own this list, so the old one is freed before its pointer is overwritten. A
    // copy of the pointer taken before this call is no longer valid.
    qxConfig_free(config.cFileDsnDirP);
    config.cFileDsnDirP = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_FILEDSN_DIR"), true);
    return QX_SUCCESS;
}

/* ---- folders ---- */

/* The standards folder joined with the name, with one separator between. */
std::wstring standard_folderOf(const wchar_t* name)
{
    std::wstring folder = gSettings.config.cStandardsDirW;
    // The empty test must come first because back() is undefined on an empty string. With no
    // standards directory the result is the bare name.
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'/';
    return folder + (name ? name : L"");
}

// Returns the buffer by value. Its text may be passed straight to a call, since the temporary
// lives until the end of that statement, but a pointer to it must not be kept.
TCharText standard_tchar(const std::wstring& wide)
{
    TCharText out{};
    qxTChar_fromwcs(out.text, wide.c_str(), MAXFILELENGTH - 1);
    return out;
}

// Returns QX_ERROR for a missing name or an existing standard, but the status of qxFile_mkdir when
// the user gives up, so compare the result with QX_SUCCESS.
int standard_createFolder(const wchar_t* name)
{
    if (!name || !name[0])
        return QX_ERROR;
    if (standard_dirExists(name))
    {
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_CRITICAL,
                                 L"ERROR: Couldn't create a new Standard:\n '%ls'\n\nA standard with this name already "
                                 L"exists.",
                                 name);
        return QX_ERROR;
    }
    const std::wstring folder = standard_folderOf(name);
    int status;
    // There is no limit on attempts: the loop ends when the folder is made or the user answers
    // anything but OK.
    while ((status = qxFile_mkdir(standard_tchar(folder).text)) != 0)
    {
        if (qxDialog_openMessageBoxV(-112, MSGBOX_ICON_WARNING,
                                     L"ERROR: Couldn't create Standards directory:\n '%ls'\n\nYou may not have the "
                                     L"required file privileges.\nRetry?",
                                     folder.c_str()) != ACTIONBUTTON_OK)
            return status;
    }
    return QX_SUCCESS;
}

/* ---- the list of standards ---- */

#define STANDARD_ICON      39177
#define STANDARD_BOLD_FONT 3

// Compares whole members of a comma-separated list without regard to case. Spaces are not trimmed,
// so in "Roads, Rail" the second member is " Rail". The last member has no comma after it and ends
// at the end of the text.
static bool standardInExtra(const std::wstring& name, const wchar_t* extra)
{
    std::wstring members = extra;
    size_t       start = 0;
    while (start <= members.size())
    {
        size_t end = members.find(L',', start);
        if (end == std::wstring::npos)
            end = members.size();
        if (_wcsicmp(members.substr(start, end - start).c_str(), name.c_str()) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

static void standardAddRow(ListModel* list, const wchar_t* name)
{
    ListRow* row = mdlListRow_create(list);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), name, true);
    mdlListModel_addRow(list, row);
}

// Here extra is both a fallback row and a filter, and selected is read and may be rewritten, so
// its buffer needs 256 characters. The two unnamed integers are ignored.
int standard_buildListModel(ListModel** holder, const wchar_t* folder, const wchar_t* extra, wchar_t* selected,
                            int, int, int* rowCount)
{
    if (rowCount)
        *rowCount = 0;
    if (!holder)
        return QX_ERROR;
    // A model from an earlier call is destroyed first. The pointer is then replaced at once, so it
    // is null if creation fails.
    if (*holder)
        mdlListModel_destroy(*holder, true);
    *holder = mdlListModel_create(1);
    if (!*holder)
        return QX_ERROR;
    ListModel* list = *holder;

    StringListP found = nullptr;
    if (folder && folder[0])
    {
        std::wstring spec = folder;
        if (spec.back() != L'\\' && spec.back() != L'/')
            spec += L'/';
        spec += L'*';
        // whole names: "Std 2.1" keeps what looks like an extension
        qxFileList_fromStringExt(&found, standard_tchar(spec).text, QXFILE_FIND_FOLDERS, false, true);
    }
    const long count = found ? mdlStringList_size(found) : 0;
    for (long i = 0; i < count; ++i)
    {
        MSWChar* name = nullptr;
        if (mdlStringList_getMember(&name, nullptr, found, i) == SUCCESS && name && name[0])
            standardAddRow(list, name);
    }
    if (found)
        mdlStringList_destroy(found);
    const bool haveExtra = extra && extra[0];
    // Used when the folder search gave nothing. A single name such as "Roads" then passes the
    // filter below and stays as the only row.
    if (count == 0 && haveExtra)
        standardAddRow(list, extra);
    // Runs from the last row to the first, because removing a row moves the later ones down.
    // Removing row 2 of 5 shifts only rows 3 and 4, which have been checked already.
    if (haveExtra)
        for (int i = mdlListModel_getRowCount(list) - 1; i >= 0; --i)
        {
            const MSWChar* name = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0));
            if (!name || !standardInExtra(name, extra))
                mdlListModel_removeRowAtIndex(list, i);
        }

    const int rows = mdlListModel_getRowCount(list);
    for (int i = 0; i < rows; ++i)
    {
        ListCell*      cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0);
        const MSWChar* name = mdlListCell_getStringValue(cell);
        mdlListCell_setIcon(cell, RTYPE_Icon, STANDARD_ICON, nullptr);
        if (selected && name && _wcsicmp(name, selected) == 0)
            mdlListCell_setFont(cell, STANDARD_BOLD_FONT);
    }
    if (rowCount)
        *rowCount = rows;
    if (selected && rows > 0)
    {
        bool found1 = false;
        // A single row skips the search, so selected takes that row's own spelling even when it
        // already matches. With more rows it changes only if none matches, and then to the first.
        if (rows != 1)
            for (int i = 0; i < rows && !found1; ++i)
            {
                const MSWChar* name =
                    mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0));
                found1 = name && _wcsicmp(name, selected) == 0;
            }
        if (!found1)
        {
            const MSWChar* first =
                mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, 0), 0));
            std::wcsncpy(selected, first ? first : L"", 255);
            selected[255] = 0;
        }
    }
    return QX_SUCCESS;
}

// Null when nobody is logged in. Otherwise it points into the settings, so the text changes with
// standard_setActive and must not be freed.
const char* standard_getLoggedInName()
{
    return loginDialog_loggedIn() ? gSettings.login.cStandardA : nullptr;
}

/* ---- the name prompt ---- */

std::vector<std::wstring> standard_checkName(const std::wstring& name)
{
    // An empty result means that the name is accepted. The scan stops at the first character it
    // refuses and reports it counting from 1, so "Roads#1" is refused at character 6.
    std::vector<std::wstring> messages;
    bool                      letters = false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const wchar_t c = name[i];
        if (iswalnum(c))
            letters = true;
        else if (!iswspace(c) && c != L'\'' && c != L',' && c != L'.')
        {
            messages.push_back(L"Invalid standard name: '" + name + L"' at character " + std::to_wstring(i + 1) +
                               L".\n\nPlease ensure the standard name consists only of letters, numbers, spaces or "
                               L"punctuation.");
            break;
        }
    }
    if (!letters)
        messages.push_back(L"Invalid standard name: '" + name +
                           L"'\n\nPlease ensure the standard name consists of at least one letter or number.");
    else if (messages.empty() && name.back() == L'.')
        messages.push_back(L"Invalid standard name: '" + name +
                           L"'\n\nPlease ensure the standard name does not end in a '.' character.");
    else if (messages.empty())
    {
        /* the login keeps the name in an 8-bit field: whole, or another standard's name */
        char    field[sizeof gSettings.login.cStandardA];
        wchar_t back[sizeof field];
        // Converts the name to the field's form and back. A character outside Windows-1252, such
        // as a Cyrillic letter, or a name too long for the field makes the result differ from the
        // original.
        qxData_wideToCp1252Field(field, sizeof field, name.c_str());
        qxData_wideFromCp1252Field(back, std::size(back), field, sizeof field);
        if (name != back)
            messages.push_back(L"Invalid standard name: '" + name + L"'\n\nPlease ensure the standard name has at most " +
                               std::to_wstring(sizeof field - 1) + L" characters, all of Windows-1252.");
    }
    return messages;
}

// Loops until the name passes or the user cancels, and out is written only on success, with up to
// 255 characters and a terminator. A null out returns OK without asking.
int standard_promptForName(wchar_t* out, const wchar_t* initial)
{
    if (!out)
        return ACTIONBUTTON_OK;
    MSWChar text[512] = L"";
    if (initial)
        std::wcsncpy(text, initial, 511);
    for (;;)
    {
        const int answer = qxDialogMsgBox_textOKCancel(
            text, nullptr, L"Quillmarsh Standard",
            L"Enter a name for the new CAD standard.\n\nThis could be one of:\n * the name of your company or "
            L"organisation\n * the name of the standard you will use, such as 'National CAD Standard'\n * the name of "
            L"the company whose standard you will follow.",
            L"Standard Name:", nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        if (answer != ACTIONBUTTON_OK)
            return answer;
        const std::vector<std::wstring> messages = standard_checkName(text);
        if (messages.empty())
        {
            std::wcsncpy(out, text, 255);
            out[255] = 0;
            return ACTIONBUTTON_OK;
        }
        for (const std::wstring& message : messages)
            qxDialog_openMessageBox(-97, message.c_str(), MSGBOX_ICON_WARNING);
    }
}

/* ---- the CAD Standards list box ---- */

int standard_selectedRow(RawItemHdr* list)
{
    // A null list, a failed query and an empty selection all give -1, so callers test for a row of
    // 0 or more.
    bool found = false;
    int  row = -1, col = -1;
    if (!list || mdlDialog_listBoxGetNextSelection(&found, &row, &col, list) != SUCCESS || !found)
        return -1;
    return row;
}

// Keeps the buttons of the list dialog in step with its selection. Messages from other dialogs or
// items return before anything is changed.
void standardHooks_listBox(DialogItemMessage* message)
{
    if (!message || !message->dialogItemP || message->db == nullptr)
        return;
    if (message->dialogId != QXLIB_DIALOGID_MsgBoxListModify || message->dialogItemP->id != QXLIB_ITEMID_MsgBoxListBox)
        return;
    bool enable;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_SYNCHRONIZE:
        // Synchronizing turns the dependent buttons off whatever the selection is; a real change
        // of selection turns them on again.
        enable = false;
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (!message->u.stateChanged.reallyChanged)
            return;
        enable = standard_selectedRow(message->dialogItemP->rawItemP) >= 0;
        break;
    default:
        return;
    }
    qxDialog_itemEnable(message->db, QXLIB_ITEMID_MsgBoxButton1, RTYPE_PushButton, true);
    // Relies on the three ids following Button1 without a gap. Button1 stays enabled because it
    // needs no selected row.
    for (Int32 id = QXLIB_ITEMID_MsgBoxButton1 + 1; id <= QXLIB_ITEMID_MsgBoxButton1 + 3; ++id)
        qxDialog_itemEnable(message->db, id, RTYPE_PushButton, enable);
}
