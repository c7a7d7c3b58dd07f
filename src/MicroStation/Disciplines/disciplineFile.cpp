#include "disciplineFile.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comConfig.h"
#include "disciplines.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxTChar.h"
#include "serverSetup.h"
#include "users.h"

namespace {

std::wstring joined(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    const wchar_t last = folder.back();
    return folder + (last == L'\\' || last == L'/' ? L"" : L"/") + name;
}

std::wstring fileNameOf(const wchar_t* fileName, const wchar_t* extension)
{
    return std::wstring(fileName) + (extension ? L"." + std::wstring(extension) : L"");
}

template <size_t Size>
std::wstring wideOfField(const char (&field)[Size])
{
    wchar_t wide[Size];
    qxData_wideFromCp1252Field(wide, Size, field, Size);
    return wide;
}

void copyOut(wchar_t* out, const std::wstring& path)
{
    std::wcsncpy(out, path.c_str(), MAXFILELENGTH - 1);
    out[MAXFILELENGTH - 1] = 0;
}

std::basic_string<TChar> tText(const std::wstring& wide)
{
    std::vector<TChar> text(4 * wide.size() + 1);
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.data();
}

/* the administration configuration file, as the start-up reads it */
bool adminConfigExists()
{
    char defaultFile[SERVERSETUP_MAX_PATH + 1], configFile[SERVERSETUP_MAX_PATH + 1];
    serverSetup_getDefaultServerConfigFile(defaultFile, SERVERSETUP_SERVER_DIR_VAR, nullptr, "Global Configuration");
    if (qxConfig_getExpandedWithDefaultA(configFile, "_QUILLMARSH_CONFIG_FILE", defaultFile, nullptr, CFGVAR_LEVEL_User,
                                         false, false, false, SERVERSETUP_MAX_PATH) != 0)
        return false;
    return qxFile_existsA(configFile);
}

} // namespace

bool disciplineFile_dirExists(const wchar_t* name)
{
    if (!disciplines_isSafeName(name))
        return false;
    wchar_t folder[MAXDIRLENGTH];
    if (disciplines_getActiveDir(folder, gSettings.config.cDisciplinesDirW, name) != QX_SUCCESS)
        return false;
    return qxFile_dirExists(tText(folder).c_str());
}

int disciplineFile_buildFileName(wchar_t* out, const wchar_t* fileName, const wchar_t* extension)
{
    if (!out || !fileName)
        return QX_ERROR;
    out[0] = 0;
    const std::wstring base = gSettings.config.cDisciplinesDirW;
    const std::wstring discipline = wideOfField(gSettings.login.Discipline);
    if (base.empty() || !disciplines_isSafeName(discipline.c_str()))
        return QX_ERROR;
    const std::wstring folder = joined(base, discipline);
    copyOut(out, folder + L"/" + fileNameOf(fileName, extension));

    if (qxFile_ensurePathExists(tText(folder).c_str(), true) == QX_SUCCESS)
        return QX_SUCCESS;
    errorMsg_logMessageV(-119, 4, true,
                         TEXT("ERROR: Couldn't create %ls folder at location:\n '%ls'\n\nPlease check that you have the ")
                         TEXT("necessary privileges to create folders in this location."),
                         L"Discipline", folder.c_str());
    return QX_ERROR;
}

bool disciplineFile_find(const wchar_t* fileName, const wchar_t* extension)
{
    wchar_t path[MAXFILELENGTH];
    if (disciplineFile_buildFileName(path, fileName, extension) != QX_SUCCESS)
        return false;
    return qxFile_existsW(path);
}

int disciplineFile_buildReportFileName(wchar_t* out, const wchar_t* fileName, const wchar_t* extension,
                                       bool toTemporaryFolder)
{
    if (!out || !fileName)
        return QX_ERROR;
    out[0] = 0;
    const std::wstring discipline = wideOfField(gSettings.dialog.report.cDatabaseNameA);
    if (!disciplines_isSafeName(discipline.c_str()))
        return QX_ERROR;
    const std::wstring file = fileNameOf(fileName, extension);
    if (!toTemporaryFolder)
    {
        const std::wstring folder = gSettings.config.cReportDisciplinesDirW;
        if (folder.empty())
            return QX_ERROR;
        copyOut(out, joined(joined(folder, discipline), file));
        return QX_SUCCESS;
    }
    TChar path[MAXFILELENGTH] = {};
    int status = qxFile_getTempFolder(path, tText(file).c_str(),
                                      tText(L"Olvenna Software/Reports/" + discipline).c_str(), false);
    qxTChar_towcs(out, path, MAXFILELENGTH - 1);
    out[MAXFILELENGTH - 1] = 0;
    return status;
}

int disciplineFile_processCfgFile(const wchar_t* folder, const wchar_t* name)
{
    /* an empty folder would take the file from the working folder */
    if (!folder || !folder[0] || !name || !disciplines_isSafeName(name))
        return QX_ERROR;
    const std::wstring path = joined(folder, std::wstring(name) + L".cfg");
    if (qxFile_existsW(path.c_str()))
    {
        int status = mdlSystem_processCfgVarFile(path.c_str(), CFGVAR_LEVEL_Application);
        if (status != SUCCESS)
        {
            errorMsg_logMessageV(-119, 3, true,
                                 TEXT("WARNING: Error parsing %ls file:\n '%ls'\n\nPlease check the syntax of the file ")
                                 TEXT("to ensure that there are no formatting errors.\n\nUsing default settings."),
                                 L"Discipline", path.c_str());
            return status;
        }
        comConfig_freeVariables(&gSettings);
        comConfig_getVariables(&gSettings);
        return QX_SUCCESS;
    }

    Int32& disabled = gSettings.dialog.prompts.disabled.iCreateNewDisciplineConfig;
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_Administrator) || disabled)
        return QX_ERROR;
    /* a non-graphical run never waits for the answer */
    if (!gSettings.graphicsMode || !adminConfigExists())
        return QX_ERROR;
    std::wstring question = L"WARNING: The discipline '" + std::wstring(name) +
                            L"' does not have a configuration file to load.\n\nAs of v8.1, Quillmarsh can "
                            L"automatically load a configuration file specific for each discipline. This allows the "
                            L"user to load different discipline-specific settings without having to switch "
                            L"workspaces.\n\nDo you wish to automatically create one now?";
    Int32 doNotShow = disabled;
    int answer = qxDialogMsgBox_promptOKCancel(&doNotShow, L"Quillmarsh Discipline", question.c_str(),
                                               L"Do not show me again.", nullptr, nullptr, 0);
    disabled = doNotShow ? 1 : 0;
    if (answer != ACTIONBUTTON_OK)
        return QX_ERROR;
    char pathA[MAXFILELENGTH];
    mdlCnv_convertUnicodeToMultibyte(path.c_str(), -1, pathA, MAXFILELENGTH);
    return disciplineFile_promptForNewConfig(const_cast<wchar_t*>(folder), name, pathA, false);
}

bool disciplineFile_matchName(const char* entry, const wchar_t* name)
{
    if (!entry || !name)
        return false;
    std::vector<char> nameA(4 * std::wcslen(name) + 1);
    qxData_wideToCp1252Field(nameA.data(), nameA.size(), name);
    return std::strcmp(entry, nameA.data()) == 0;
}

bool disciplineFile_getUnique(const char* name, QXLIB_LINKEDLISTNODE* list)
{
    if (!name || !list)
        return false;
    std::vector<wchar_t> wide(std::strlen(name) + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), name, std::strlen(name) + 1);
    const int count = qxList_getSize(list);
    for (int i = 1; i <= count; ++i)
        if (disciplineFile_matchName(static_cast<const char*>(qxList_getMemberByIndex(list, i)), wide.data()))
            return true;
    return false;
}

int disciplineFile_promptForNew(wchar_t*, const wchar_t*, const wchar_t*, const char*, const wchar_t*, bool)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_promptForNew"));
    return QX_ERROR;
}

int disciplineFile_promptForNewConfig(void*, const wchar_t*, const char*, bool)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_promptForNewConfig"));
    return QX_ERROR;
}

int disciplineFile_importDSNStringList(StringListP, bool)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_importDSNStringList"));
    return QX_ERROR;
}

int disciplineFile_importMDBStringList(StringListP)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_importMDBStringList"));
    return QX_ERROR;
}

int disciplineFile_importDICTStringList(StringListP)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_importDICTStringList"));
    return QX_ERROR;
}

void disciplineFile_promptForFirstDiscipline(const MSWChar*)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_promptForFirstDiscipline"));
}

int disciplineFile_createNewEmpty(const wchar_t* name, const wchar_t* copyFrom, const wchar_t* extension,
                                  const wchar_t* folder)
{
    /* the name becomes one folder below folder: nothing that climbs out of it */
    if (!name || !disciplines_isSafeName(name) || (copyFrom && !disciplines_isSafeName(copyFrom)))
        return QX_ERROR;
    const std::wstring base = folder ? folder : L"";
    const std::wstring target = joined(base, name);
    const TChar* exists = TEXT("WARNING: A discipline named '%ls' already exists. Discipline names must be unique.")
        TEXT("\n\nPlease enter a new name for the discipline.");
    if (qxFile_dirExists(tText(target).c_str()))
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true, exists, name);
        return QX_ERROR;
    }
    if (copyFrom && extension)
    {
        const std::wstring source = joined(base, fileNameOf(copyFrom, extension));
        const std::wstring config = joined(base, std::wstring(name) + L".cfg");
        if (!qxFile_existsW(source.c_str()))
        {
            errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true,
                                 TEXT("WARNING: The discipline named '%ls' could not be found."), source.c_str());
            return QX_ERROR;
        }
        if (qxFile_existsW(config.c_str()))
        {
            errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true, exists, config.c_str());
            return QX_ERROR;
        }
        const std::wstring question = L"ERROR: Couldn't copy discipline:\n '" + source + L"' as\n '" + config +
                                      L"'.\n\nYou may not have the required file privileges.\nRetry?";
        int asked = 0;
        int status;
        while ((status = qxFile_copy(tText(config).c_str(), tText(source).c_str(), 0, false)) != QX_SUCCESS)
            if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_CRITICAL, question.c_str()) == ACTIONBUTTON_CANCEL)
                return status;
    }
    const std::wstring question = L"ERROR: Couldn't create discipline directory:\n '" + target +
                                  L"'\n\nYou may not have the required file privileges.\nRetry?";
    int asked = 0;
    int status;
    while ((status = qxFile_mkdir(tText(target).c_str())) != QX_SUCCESS)
        if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_CRITICAL, question.c_str()) == ACTIONBUTTON_CANCEL)
            break;
    return status;
}
