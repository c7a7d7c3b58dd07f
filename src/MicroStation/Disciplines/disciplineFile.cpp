/*
 * Finds, creates, copies, renames, deletes and imports disciplines, each being a folder or a File
 * DSN, often with a .cfg file of the same name beside the folder. Paths are built from the folders
 * in gSettings.config, and names that become a folder are first checked with
 * disciplines_isSafeName. Wide strings are used inside and changed to TChar or CP1252 at the calls
 * that need them. Functions that change the disk mostly loop through a retry question until the
 * step succeeds or the user cancels. The dialogs exchange their texts through
 * gSettings.dialog.disciplines, and imports need the configuration variables read again first.
 */
#include "disciplineFile.h"
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "mdlHeap.h"
#include "admin.h"
#include "comConfig.h"
#include "disciplines.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "serverSetup.h"
#include "users.h"

namespace {

// Adds one separator where none is there: "C:/a" and "C:/a/" joined with "b" both give "C:/a/b".
// An empty folder gives the bare name, which is relative to the working folder, so callers that
// must not go there test the folder first.
std::wstring joined(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    const wchar_t last = folder.back();
    return folder + (last == L'\\' || last == L'/' ? L"" : L"/") + name;
}

// A null extension gives the name alone. An empty one still adds the dot: "plan" with "" gives
// "plan.".
std::wstring fileNameOf(const wchar_t* fileName, const wchar_t* extension)
{
    return std::wstring(fileName) + (extension ? L"." + std::wstring(extension) : L"");
}

// Takes the field's size from its type, so it works for true char arrays and not for pointers.
// CP1252 uses one byte for each character, so a wide buffer of the same count is large enough.
template <size_t Size>
std::wstring wideOfField(const char (&field)[Size])
{
    wchar_t wide[Size];
    qxData_wideFromCp1252Field(wide, Size, field, Size);
    return wide;
}

// out must have room for MAXFILELENGTH characters. A longer path is cut, and the terminator is set
// by hand because wcsncpy omits it in that case.
void copyOut(wchar_t* out, const std::wstring& path)
{
    std::wcsncpy(out, path.c_str(), MAXFILELENGTH - 1);
    out[MAXFILELENGTH - 1] = 0;
}

// Four units for each character allow for multibyte text; the zeroed last element, which is not
// offered to the conversion, ends the string. The results are used as temporaries within a single
// call, so their c_str() must not be kept.
std::basic_string<TChar> tText(const std::wstring& wide)
{
    std::vector<TChar> text(4 * wide.size() + 1);
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.data();
}

/* the administration configuration file, as the start-up reads it; empty when unset */
std::wstring adminConfigPath()
{
    char defaultFile[SERVERSETUP_MAX_PATH + 1], configFile[SERVERSETUP_MAX_PATH + 1];
    /* a default that cannot be named whole is no default */
    const bool named = serverSetup_getDefaultServerConfigFile(defaultFile, SERVERSETUP_SERVER_DIR_VAR, nullptr,
                                                              "Global Configuration") == 0;
    // The configuration variable comes first, and the default file serves when the variable is
    // unset. Without a usable default, null is passed and a failure ends in the empty path that
    // callers test for.
    if (qxConfig_getExpandedWithDefaultA(configFile, "_QUILLMARSH_CONFIG_FILE", named ? defaultFile : nullptr, nullptr,
                                         CFGVAR_LEVEL_User, false, false, false, SERVERSETUP_MAX_PATH) != 0)
        return std::wstring();
    // A multibyte text never has more characters than bytes, so its byte length plus the
    // terminator is enough.
    std::vector<wchar_t> wide(std::strlen(configFile) + 1);
    mdlCnv_convertMultibyteToUnicode(configFile, -1, wide.data(), static_cast<int>(wide.size()));
    return wide.data();
}

// The empty path is ruled out first, so that an unset configuration counts as no file.
bool adminConfigExists()
{
    const std::wstring path = adminConfigPath();
    return !path.empty() && qxFile_existsW(path.c_str());
}

} // namespace

// The name is checked before a path is made of it, so a name that climbs to another folder gives
// false without a look at the disk.
bool disciplineFile_dirExists(const wchar_t* name)
{
    if (!disciplines_isSafeName(name))
        return false;
    wchar_t folder[MAXDIRLENGTH];
    if (disciplines_getActiveDir(folder, gSettings.config.cDisciplinesDirW, name) != QX_SUCCESS)
        return false;
    return qxFile_dirExists(tText(folder).c_str());
}

// Builds the path of a file in the login discipline's folder and makes that folder when it is
// missing. out is emptied first, so it is an empty text when the folder or discipline name is
// unusable. It is filled before the folder is made, so after a failure to create the folder it
// still holds the intended path.
int disciplineFile_buildFileName(wchar_t* out, const wchar_t* fileName, const wchar_t* extension)
{
    if (!out || !fileName)
        return QX_ERROR;
    out[0] = 0;
    const std::wstring base = gSettings.config.cDisciplinesDirW;
    const std::wstring discipline = wideOfField(gSettings.login.Discipline);
    // An empty base would make the path relative to the working folder, and the discipline name
    // must stay one folder below the base.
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

// Because it goes through disciplineFile_buildFileName, looking for a file also creates the
// discipline's folder when that is missing, and may show its error message.
bool disciplineFile_find(const wchar_t* fileName, const wchar_t* extension)
{
    wchar_t path[MAXFILELENGTH];
    if (disciplineFile_buildFileName(path, fileName, extension) != QX_SUCCESS)
        return false;
    return qxFile_existsW(path);
}

// The counterpart for reports: the discipline is the report dialog's database name and not the
// login's. The path goes either to the report disciplines folder, which is neither checked nor
// created here, or to a temporary folder.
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
        // For a folder "R", discipline "Plant" and file "list.txt" this gives "R/Plant/list.txt".
        copyOut(out, joined(joined(folder, discipline), file));
        return QX_SUCCESS;
    }
    TChar path[MAXFILELENGTH] = {};
    int status = qxFile_getTempFolder(path, tText(file).c_str(),
                                      tText(L"Olvenna Software/Reports/" + discipline).c_str(), false);
    // Converted whatever the status is, so callers should look at the status before they use out.
    qxTChar_towcs(out, path, MAXFILELENGTH - 1);
    out[MAXFILELENGTH - 1] = 0;
    return status;
}

// Loads the discipline's .cfg file into the application level and refreshes the settings from it.
// When there is no such file, an administrator in a graphical session may be offered to create
// one; in other cases a missing file gives QX_ERROR without a message.
int disciplineFile_processCfgFile(const wchar_t* folder, const wchar_t* name)
{
    /* an empty folder would take the file from the working folder */
    if (!folder || !folder[0] || !name || !disciplines_isSafeName(name))
        return QX_ERROR;
    const std::wstring path = joined(folder, std::wstring(name) + L".cfg");
    if (qxFile_existsW(path.c_str()))
    {
        // Once the file has been processed, the settings still hold the values read earlier. They
        // are freed and read again below, in that order, and a file with a parse error skips both
        // steps and leaves them as they were.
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

    // A reference, so that the answer to "Do not show me again." is written straight into the
    // settings.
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
    // The box works on a copy. It is stored as 0 or 1 before the answer is looked at, so a ticked
    // box counts even when the user cancels.
    Int32 doNotShow = disabled;
    int answer = qxDialogMsgBox_promptOKCancel(&doNotShow, L"Quillmarsh Discipline", question.c_str(),
                                               L"Do not show me again.", nullptr, nullptr, 0);
    disabled = doNotShow ? 1 : 0;
    if (answer != ACTIONBUTTON_OK)
        return QX_ERROR;
    // The false asks for a queued command, should the user want to review the new file.
    return disciplineFile_promptForNewConfig(folder, name, path.c_str(), false);
}

// Compares in CP1252 bytes, the form in which list entries are kept, and it is case-sensitive:
// "Plant" does not match "plant". Null on either side is no match.
bool disciplineFile_matchName(const char* entry, const wchar_t* name)
{
    if (!entry || !name)
        return false;
    std::vector<char> nameA(4 * std::wcslen(name) + 1);
    qxData_wideToCp1252Field(nameA.data(), nameA.size(), name);
    return std::strcmp(entry, nameA.data()) == 0;
}

// True means that the list already holds the name. False means that it is absent, or that the name
// or list is null, so a caller cannot tell these cases apart.
bool disciplineFile_getUnique(const char* name, QXLIB_LINKEDLISTNODE* list)
{
    if (!name || !list)
        return false;
    std::vector<wchar_t> wide(std::strlen(name) + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), name, std::strlen(name) + 1);
    const int count = qxList_getSize(list);
    // Members of this list count from 1, so the last index is count itself.
    for (int i = 1; i <= count; ++i)
        if (disciplineFile_matchName(static_cast<const char*>(qxList_getMemberByIndex(list, i)), wide.data()))
            return true;
    return false;
}


// Creates the folder for a new discipline, and first its .cfg file when both copyFrom and
// extension are given. The folder comes last, so a missing source, a taken configuration name or a
// cancelled copy leaves no new folder behind.
int disciplineFile_createNewEmpty(const wchar_t* name, const wchar_t* copyFrom, const wchar_t* extension,
                                  const wchar_t* folder)
{
    /* the name becomes one folder below folder: nothing that climbs out of it */
    if (!name || !disciplines_isSafeName(name) || (copyFrom && !disciplines_isSafeName(copyFrom)))
        return QX_ERROR;
    const std::wstring base = folder ? folder : L"";
    // With a null folder the base is empty and the target is relative to the working folder.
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
        // extension describes the source only; the copy is named .cfg in any case. With name "B",
        // copyFrom "A" and extension "ucf", "A.ucf" is copied to "B.cfg".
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
        // qxFile_copy takes the target first and the source second, here and in the calls further
        // down.
        while ((status = qxFile_copy(tText(config).c_str(), tText(source).c_str(), 0, false)) != QX_SUCCESS)
            if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_CRITICAL, question.c_str()) == ACTIONBUTTON_CANCEL)
                return status;
    }
    const std::wstring question = L"ERROR: Couldn't create discipline directory:\n '" + target +
                                  L"'\n\nYou may not have the required file privileges.\nRetry?";
    // asked lives outside the loop, so its value is carried from one question to the next.
    int asked = 0;
    int status;
    while ((status = qxFile_mkdir(tText(target).c_str())) != QX_SUCCESS)
        if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_CRITICAL, question.c_str()) == ACTIONBUTTON_CANCEL)
            break;
    return status;
}

/* ---- creating, copying, renaming and deleting disciplines ---- */

namespace {

const TChar* const kAlreadyExists = TEXT("WARNING: A discipline named '%ls' already exists. Discipline names must be ")
    TEXT("unique.\n\nPlease enter a new name for the discipline.");
const TChar* const kNotFound = TEXT("WARNING: The discipline named '%ls' could not be found.");
const TChar* const kIllegalName = TEXT("WARNING: Discipline names cannot contain a '%lc' character.");
const TChar* const kNothingImported = TEXT("Quillmarsh did not import anything.");

// Removes all trailing separators, so "a/b//" gives "a/b", but leaves a single character alone so
// that the root "/" does not become empty.
std::wstring withoutSeparator(std::wstring path)
{
    while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\'))
        path.pop_back();
    return path;
}

// An empty path is no folder, which lets callers pass unset settings directly. Trailing separators
// are dropped before the test.
bool folderExists(const std::wstring& path)
{
    return !path.empty() && qxFile_dirExists(tText(withoutSeparator(path)).c_str());
}

// The empty path means "no such file" here; disciplineFile_delete and disciplineFile_rename rely
// on it when a mode has no configuration file.
bool fileExists(const std::wstring& path)
{
    return !path.empty() && qxFile_existsW(path.c_str());
}

// Null gives an empty text. The byte count includes the terminator, which is therefore converted
// together with the text.
std::wstring wideOfText(const char* text)
{
    if (!text)
        return std::wstring();
    const size_t bytes = std::strlen(text) + 1;
    std::vector<wchar_t> wide(bytes);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), text, bytes);
    return wide.data();
}

// The room is generous, and the zeroed last element ends the text even when the conversion fills
// the rest.
std::wstring wideOfT(const TChar* text)
{
    if (!text)
        return std::wstring();
    std::vector<wchar_t> wide(4 * std::char_traits<TChar>::length(text) + 1);
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    return wide.data();
}

void toField(char* field, size_t bytes, const std::wstring& text)
{
    qxData_wideToCp1252Field(field, bytes, text.c_str());
}

/* The character that keeps the name from naming one folder, or 0 when it may. */
wchar_t illegalCharacter(const wchar_t* name)
{
    // Must not be called with null, as the loop below reads the name. A name that passes returns
    // at once; the rest merely looks for the character to show in the message, so "a/b" gives '/'.
    if (disciplines_isSafeName(name))
        return 0;
    for (const wchar_t* c = name; *c; ++c)
    {
        // Control characters, the range 0x7F to 0x9F and both separators are tested directly,
        // without asking the file library.
        if (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F) || *c == L'/' || *c == L'\\')
            return *c;
        // The library check is limited to ASCII, where one character fits one TChar in any
        // encoding. Testing one character at a time tells which of them is at fault.
        if (*c < 0x80)
        {
            const TChar one[2] = {TChar(*c), 0};
            if (qxFile_containsIllegalChars(one))
                return *c;
        }
    }
    /* "", "." and "..": name no folder of their own */
    return L'.';
}

std::wstring folderOfMode(int mode)
{
    // Any mode other than Reports uses the disciplines folder. The result is empty when the
    // setting is.
    return mode == DISCIPLINEFILE_MODE_Reports ? gSettings.config.cReportDisciplinesDirW
                                               : gSettings.config.cDisciplinesDirW;
}

std::wstring fileDsnPathOfMode(int mode)
{
    // This is a search path that may name several places, not one folder;
    // disciplineFile_importDSNStringList cuts out the first.
    return wideOfT(mode == DISCIPLINEFILE_MODE_Reports ? gSettings.config.cReportFileDsnDirP
                                                       : gSettings.config.cFileDsnDirP);
}

/* The folder, name and extension of a path ("a/b/n.e" gives "a/b/", "n", "e"). */
void splitPath(const std::wstring& path, std::wstring* folder, std::wstring* name, std::wstring* extension)
{
    // The separators stay at the end of the folder part and the dot is not part of the extension,
    // so callers put the dot back when they rebuild a name.
    WChar device[MAXDEVICELENGTH] = L"", dir[MAXDIRLENGTH] = L"", base[MAXNAMELENGTH] = L"", ext[MAXEXTENSIONLENGTH] = L"";
    qxFile_parseNameW(path.c_str(), device, dir, base, ext);
    // Each output may be null. The path is parsed completely before anything is assigned, so an
    // output may be the same string as the input, as the import of File DSNs does with its folder.
    if (folder)
        *folder = std::wstring(device) + dir;
    if (name)
        *name = base;
    if (extension)
        *extension = ext;
}

/* Copies the tree below source into target (made when missing), counting the files. The
   first failure ends it with its status. */
int copyDisciplineTree(const std::wstring& target, const std::wstring& source, int* files)
{
    // An existing target is accepted, so the copy can be started again after a failure part of the
    // way through.
    if (!folderExists(target) && qxFile_mkdir(tText(withoutSeparator(target)).c_str()) != QX_SUCCESS)
        return QX_ERROR;
    int status = QX_SUCCESS;
    // The first pass descends into subfolders and the second copies files. A failure in the first
    // keeps the second from running.
    for (int pass = 0; pass < 2 && status == QX_SUCCESS; ++pass)
    {
        const bool folders = pass == 0;
        findfileinfo* entries = nullptr;
        int           count = 0;
        const std::wstring pattern = joined(withoutSeparator(source), folders ? L"*" : L"*.*");
        // A search that does not succeed is not treated as an error: a folder without subfolders
        // or files simply adds nothing.
        if (qxFile_findFiles(&entries, &count, tText(pattern).c_str(),
                             folders ? QXFILE_FIND_FOLDERS : QXFILE_FIND_FILES) == QX_SUCCESS)
            for (int i = 0; i < count && status == QX_SUCCESS; ++i)
            {
                const std::wstring name = entries[i].name;
                const bool isFolder = (entries[i].attributes & FILEATTR_DIRECTORY) != 0;
                // Following "." or ".." would copy the folder into itself or climb out of it. The
                // last test drops entries of the kind that the other pass handles.
                if (name == L"." || name == L".." || isFolder != folders)
                    continue;
                const std::wstring from = joined(withoutSeparator(source), name);
                const std::wstring to = joined(withoutSeparator(target), name);
                if (folders)
                    status = copyDisciplineTree(to, from, files);
                else if ((status = qxFile_copy(tText(to).c_str(), tText(from).c_str(), 0, false)) == QX_SUCCESS)
                    ++*files;
            }
        // The array was allocated by the search and has to be released with the MDL heap's
        // function, after a failed copy as well.
        if (entries)
            dlmSystem_mdlFree(entries);
    }
    return status;
}

// Asks after each failure and returns the status of the last attempt. box is the dialog number
// used for the question, so the caller decides how it looks.
int copyFileWithRetry(const std::wstring& target, const std::wstring& source, int box)
{
    const std::wstring question = L"ERROR: Couldn't copy discipline:\n '" + source + L"' as\n '" + target +
                                  L"'.\n\nYou may not have the required file privileges.\nRetry?";
    int asked = 0;
    int status;
    while ((status = qxFile_copy(tText(target).c_str(), tText(source).c_str(), 0, false)) != QX_SUCCESS)
        if (errorMsg_askRetry(&asked, box, MSGBOX_ICON_CRITICAL, question.c_str()) == ACTIONBUTTON_CANCEL)
            break;
    return status;
}

/* Renames from to to, asking the question about from (box -13) after each failure; the
   last attempt's status. */
int renameWithRetry(const std::wstring& from, const std::wstring& to, const wchar_t* what)
{
    const std::wstring question = L"WARNING: Couldn't rename the " + std::wstring(what) + L" '" + from +
                                  L"'.\n\nPlease check that you have write-permission to this path and that the file "
                                  L"is not locked by another application.\n\nRetry?";
    int asked = 0;
    int status;
    // Separators are removed from both ends of the rename, so that callers may pass a folder
    // written as "a/b/".
    while ((status = qxFile_rename(tText(withoutSeparator(from)).c_str(), tText(withoutSeparator(to)).c_str())) !=
           QX_SUCCESS)
        if (errorMsg_askRetry(&asked, -13, MSGBOX_ICON_WARNING, question.c_str()) == ACTIONBUTTON_CANCEL)
            break;
    // The exact failure is not passed on: callers see QX_SUCCESS or QX_ERROR.
    return status == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
}

} // namespace

// Creates targetFolder either as a copy of sourceFolder or, when that is null, as an empty folder.
// When both configuration paths are given, the configuration file is copied as well. All checks
// and the overwrite question come before the first write.
int disciplineFile_copyByPaths(const wchar_t* targetFolder, const wchar_t* sourceFolder, const wchar_t* targetCfg,
                               const wchar_t* sourceCfg)
{
    if (!targetFolder || !targetFolder[0])
        return QX_ERROR;
    const std::wstring target = withoutSeparator(targetFolder);
    if (sourceFolder && !folderExists(sourceFolder))
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true, kNotFound, sourceFolder);
        return QX_ERROR;
    }
    // An existing target is refused, so a discipline is never merged into another one of the same
    // name.
    if (folderExists(target))
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true, kAlreadyExists, target.c_str());
        return QX_ERROR;
    }
    if (targetCfg && sourceCfg)
    {
        if (!fileExists(sourceCfg))
        {
            errorMsg_logMessageV(-97, MSGBOX_ICON_WARNING, true, kNotFound, sourceCfg);
            return QX_ERROR;
        }
        // A leftover configuration file may exist without its folder, so the user is asked here
        // instead of being refused. Any answer but OK ends the call with nothing copied.
        if (fileExists(targetCfg) &&
            errorMsg_logMessageV(-13, MSGBOX_ICON_WARNING, false,
                                 TEXT("WARNING: The discipline configuation file '%ls' already exists. Continuing ")
                                 TEXT("will overwite this confioguration file.\n\nDo you wish to overwrite this file?"),
                                 targetCfg) != ACTIONBUTTON_OK)
            return QX_ERROR;
        // Copied before the folder, so giving up here leaves no folder without its configuration
        // file.
        const int status = copyFileWithRetry(targetCfg, sourceCfg, -100);
        if (status != QX_SUCCESS)
            return status;
    }
    int asked = 0;
    int status;
    if (sourceFolder)
    {
        const std::wstring source = withoutSeparator(sourceFolder);
        const std::wstring question = L"ERROR: Couldn't copy discipline:\n '" + source + L"' as\n '" + target +
                                      L"'.\n\nYou may not have the required file privileges.\nRetry?";
        int files = 0;
        // A retry walks the whole tree again. The folders made by the failed attempt do not stop
        // it, because copyDisciplineTree accepts an existing target; after a cancel they remain on
        // the disk.
        while ((status = copyDisciplineTree(target, source, &files)) != QX_SUCCESS)
            if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_CRITICAL, question.c_str()) == ACTIONBUTTON_CANCEL)
                break;
        return status;
    }
    const std::wstring question = L"WARNING: Couldn't create discipline folder '" + target +
                                  L"'.\nCheck that this folder is writeable before continuing.\n\nRetry?";
    while ((status = qxFile_mkdir(tText(target).c_str())) != QX_SUCCESS)
        if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_CRITICAL, question.c_str()) == ACTIONBUTTON_CANCEL)
            break;
    return status;
}

int disciplineFile_copy(const wchar_t* newName, const wchar_t* fromName)
{
    const std::wstring base = gSettings.config.cDisciplinesDirW;
    /* both names become one folder below the disciplines folder */
    if (base.empty() || !disciplines_isSafeName(newName) || !disciplines_isSafeName(fromName))
        return QX_ERROR;
    // The final separator is harmless, since disciplineFile_copyByPaths removes it.
    const std::wstring target = joined(base, newName) + L"/";
    const std::wstring source = joined(base, fromName);
    const std::wstring targetCfg = joined(base, std::wstring(newName) + L".cfg");
    const std::wstring sourceCfg = joined(base, std::wstring(fromName) + L".cfg");
    // Both configuration paths are passed, so a source discipline without a .cfg file is refused.
    // disciplineFile_promptForNew therefore tests for that file before it calls this function.
    return disciplineFile_copyByPaths(target.c_str(), source.c_str(), targetCfg.c_str(), sourceCfg.c_str());
}

// Tells whether a chosen folder equals, lies inside or contains the standards or disciplines
// folder, in which case an import would copy a folder into itself.
bool disciplineFile_importOverlaps(const wchar_t* chosen)
{
    // Brings paths to one form: lower case, "/" as the separator and one at the end. That final
    // separator keeps "c:/std2" from passing as a folder inside "c:/std".
    auto comparable = [](const std::wstring& path) {
        std::wstring text = withoutSeparator(path);
        for (wchar_t& c : text)
            c = c == L'\\' ? L'/' : wchar_t(std::towlower(c));
        return text + L"/";
    };
    if (!chosen || !chosen[0])
        return false;
    const std::wstring source = comparable(chosen);
    for (const wchar_t* folder : {gSettings.config.cStandardsDirW, gSettings.config.cDisciplinesDirW})
    {
        const std::wstring destination = comparable(folder);
        // An unset folder becomes "/" and is skipped, as it would match any path that begins at
        // the root. The two comparisons cover both directions: chosen "C:\Std\Plant" gives
        // "c:/std/plant/", which begins with "c:/std/", and choosing "C:\" is caught by the
        // second.
        if (destination != L"/" &&
            (source.compare(0, destination.size(), destination) == 0 ||
             destination.compare(0, source.size(), source) == 0))
            return true;
    }
    return false;
}

int disciplineFile_delete(const wchar_t* standard, const wchar_t* name, int mode, int storageType, bool prompt)
{
    if (!name)
        return QX_ERROR;
    const std::wstring folder = folderOfMode(mode);
    /* only a folder of its own below the disciplines folder is ever removed */
    if (!disciplines_isSafeName(name))
    {
        errorMsg_logMessageV(-97, MSGBOX_ICON_WARNING, true, kNotFound, name);
        return QX_ERROR;
    }
    const std::wstring standardText = standard ? standard : L"";
    // Reports have no configuration file of their own, so the path is empty for them and the tests
    // with fileExists give false.
    const std::wstring cfg = mode == DISCIPLINEFILE_MODE_Tables && gSettings.config.cDisciplinesDirW[0]
                                 ? joined(gSettings.config.cDisciplinesDirW, std::wstring(name) + L".cfg")
                                 : std::wstring();
    const bool hadCfg = fileExists(cfg);
    const bool reports = mode == DISCIPLINEFILE_MODE_Reports;
    // Stays QX_ERROR when neither a folder nor a File DSN is found.
    int status = QX_ERROR;
    if (storageType == STORAGE_MODE_DICTIONARY)
    {
        // With an empty base, joined would return the bare name and a folder of the working folder
        // would be removed.
        if (folder.empty())
            return QX_ERROR;
        const std::wstring path = joined(folder, name);
        if (folderExists(path))
        {
            if (prompt &&
                errorMsg_logMessageV(
                    -13, MSGBOX_ICON_QUESTION, false,
                    reports ? TEXT("This will remove the Discipline: '%ls' from the list of available reporting ")
                              TEXT("disciplines for the Standard '%ls'. The directory and all existing reports for ")
                              TEXT("this discipline will be removed.\n\nDo you wish to continue?")
                            : TEXT("This will remove the Discipline: '%ls' from the list of available disciplines ")
                              TEXT("for the Standard '%ls'. The directory and all existing feature tables for this ")
                              TEXT("discipline will be removed.\n\nDo you wish to continue?"),
                    name, standardText.c_str()) != ACTIONBUTTON_OK)
                return QX_ERROR;
            int files = 0, folders = 0;
            // Removes the folder recursively and counts what went. The counts are told even when
            // the status is a failure, so the user learns of a partial removal.
            status = qxFile_remove(tText(path).c_str(), QXFILE_FIND_FOLDERS, true, &files, &folders);
            if (files > 0 || folders > 0)
                errorMsg_logMessageV(-97, MSGBOX_ICON_INFORMATION, true,
                                     TEXT("Removed %d files in %d folders in discipline '%ls'."), files, folders,
                                     name);
        }
        else
            errorMsg_logMessageV(-97, MSGBOX_ICON_WARNING, true, kNotFound, path.c_str());
    }
    else if (storageType == STORAGE_MODE_DATABASE)
    {
        WChar dsn[MAXFILELENGTH] = L"";
        const std::wstring search = fileDsnPathOfMode(mode);
        if (!search.empty() && qxDB_findFileDSN(dsn, name, search.c_str()) == QX_SUCCESS)
        {
            if (prompt &&
                errorMsg_logMessageV(
                    -13, MSGBOX_ICON_QUESTION, false,
                    reports ? TEXT("This will remove the Report File DSN: '%ls' from the list of available reporting ")
                              TEXT("disciplines for the Standard '%ls'. The database pointed to by this File DSN and ")
                              TEXT("all reports it contains will be left intact.\n\nDo you wish to continue?")
                            : TEXT("This will remove the File DSN: '%ls' from the list of available disciplines for ")
                              TEXT("the Standard '%ls'. The database pointed to by this File DSN and all feature ")
                              TEXT("tables it contains will be left intact.\n\nDo you wish to continue?"),
                    name, standardText.c_str()) != ACTIONBUTTON_OK)
                return QX_ERROR;
            std::wstring dsnFolder, dsnName;
            splitPath(dsn, &dsnFolder, &dsnName, nullptr);
            // The File DSN gets another extension instead of being deleted: "d/Plant.dsn" becomes
            // "d/Plant.renamed". It no longer has the .dsn extension, and its contents are kept.
            status = renameWithRetry(dsn, dsnFolder + dsnName + L".renamed", L"file");
            // The configuration file stays when the File DSN could not be renamed, so the two
            // remain together.
            if (status != QX_SUCCESS)
                return status;
        }
    }
    else
        return QX_ERROR;

    // Tested again because the steps above ran in between. When there is a file to remove, the
    // result of the call is the status of this removal.
    if (hadCfg && fileExists(cfg))
        status = qxFile_remove(tText(cfg).c_str(), QXFILE_FIND_FILES, false, nullptr, nullptr);
    return status;
}

// Asks for a new name until one can be used or the user cancels, then renames the folder or File
// DSN and last the .cfg file. newName supplies the first proposal and receives what was typed,
// also when the call fails later; it needs room for 256 characters.
int disciplineFile_rename(wchar_t* newName, const wchar_t* oldName, int mode, int storageType)
{
    if (!newName || !oldName || !disciplines_isSafeName(oldName))
        return QX_ERROR;
    const bool tables = mode != DISCIPLINEFILE_MODE_Reports;
    const std::wstring cfgFolder = gSettings.config.cDisciplinesDirW;
    // Empty for reports or an unset folder, which makes renameCfg false below.
    const std::wstring oldCfg = tables && !cfgFolder.empty() ? joined(cfgFolder, std::wstring(oldName) + L".cfg")
                                                              : std::wstring();
    // Remembers a failed rename, so that a cancel in a later round returns that failure instead of
    // a plain QX_ERROR.
    int lastFailure = 0;
    MSWChar typed[512];
    // The proposal is cut to 255 characters although the buffer is larger, and the typed text is
    // cut to the same length, so the copy back into newName stays within 256.
    std::wcsncpy(typed, newName, 255);
    typed[255] = 0;
    for (;;)
    {
        if (qxDialogMsgBox_textOKCancel(typed, nullptr, L"Quillmarsh Discipline", L"Enter a New Name for the discipline:",
                                        L"Discipline Name:", nullptr, nullptr, nullptr, nullptr, nullptr, 0) !=
            ACTIONBUTTON_OK)
            return lastFailure ? lastFailure : QX_ERROR;
        typed[255] = 0;
        std::wcscpy(newName, typed);
        if (const wchar_t bad = illegalCharacter(typed))
        {
            // OK leads back to the name box, which still shows the text just typed; any other
            // answer gives up.
            if (errorMsg_logMessageV(-13, MSGBOX_ICON_WARNING, false, kIllegalName, bad) == ACTIONBUTTON_OK)
                continue;
            return QX_ERROR;
        }
        // An unchanged name counts as success without touching the disk.
        if (std::wcscmp(typed, oldName) == 0)
            return QX_SUCCESS;

        /* a taken configuration name is refused before anything is renamed, so a folder
           never ends up renamed without its configuration file */
        const bool renameCfg = fileExists(oldCfg);
        const std::wstring newCfg = renameCfg ? joined(cfgFolder, std::wstring(typed) + L".cfg") : std::wstring();
        if (renameCfg && fileExists(newCfg))
        {
            if (errorMsg_logMessageV(-112, MSGBOX_ICON_WARNING, false, kAlreadyExists, newCfg.c_str()) ==
                ACTIONBUTTON_OK)
                continue;
            return QX_ERROR;
        }

        if (storageType == STORAGE_MODE_DATABASE)
        {
            WChar dsn[MAXFILELENGTH] = L"";
            const std::wstring search = fileDsnPathOfMode(mode);
            if (!search.empty() && qxDB_findFileDSN(dsn, oldName, search.c_str()) == QX_SUCCESS)
            {
                std::wstring dsnFolder, extension;
                splitPath(dsn, &dsnFolder, nullptr, &extension);
                // Folder and extension are kept and the name alone changes: "d/Old.dsn" with "New"
                // typed gives "d/New.dsn".
                const std::wstring renamed = dsnFolder + typed + (extension.empty() ? L"" : L"." + extension);
                if (fileExists(renamed))
                {
                    errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true,
                                         TEXT("WARNING: File DSN '%ls' already exists. Please enter a unique name for ")
                                         TEXT("the File DSN."),
                                         renamed.c_str());
                    continue;
                }
                // The continue returns to the name box, so the user can try another name after
                // giving up the retries.
                if ((lastFailure = renameWithRetry(dsn, renamed, L"file")) != QX_SUCCESS)
                    continue;
            }
        }
        else
        {
            const std::wstring folder = folderOfMode(mode);
            const std::wstring from = joined(folder, oldName);
            const std::wstring to = joined(folder, typed);
            // Typing another name cannot help when the old folder is missing, so this ends the
            // loop instead of asking again.
            if (folder.empty() || !folderExists(from))
            {
                errorMsg_logMessageV(-97, MSGBOX_ICON_WARNING, true,
                                     TEXT("WARNING: Couldn't locate discipline directory for renaming:\n '%ls'\n"),
                                     from.c_str());
                return QX_ERROR;
            }
            if (folderExists(to))
            {
                if (errorMsg_logMessageV(-112, MSGBOX_ICON_WARNING, false, kAlreadyExists, typed) == ACTIONBUTTON_OK)
                    continue;
                return QX_ERROR;
            }
            if ((lastFailure = renameWithRetry(from, to, L"discipline path")) != QX_SUCCESS)
                continue;
        }

        if (renameCfg && (lastFailure = renameWithRetry(oldCfg, newCfg, L"file")) != QX_SUCCESS)
            continue;
        return QX_SUCCESS;
    }
}

/* ---- the new-discipline dialog and configuration files ---- */

int disciplineFile_promptForNew(char* name, char* copyFrom, const wchar_t* copyFromIn, const wchar_t* defaultCfg,
                                const wchar_t* folder, int mode)
{
    // Opens the modal dialog until a usable name is given, then creates the discipline in the way
    // that the "Copy from" choice and the mode call for. An unusable name opens the dialog again,
    // but a failed creation ends the call. copyFrom and copyFromIn may be null.
    if (!name || !folder)
        return QX_ERROR;
    DICTIONARY_SETTINGS_DISCIPLINES& dialog = gSettings.dialog.disciplines;
    // Callers may pass the dialog's own field as name. Copying it onto itself with snprintf would
    // be undefined, hence the comparison of addresses here and before the results are written
    // back.
    if (name != dialog.cEditNameA)
        std::snprintf(dialog.cEditNameA, sizeof dialog.cEditNameA, "%s", name);
    if (copyFromIn)
        toField(dialog.cEditCopyFromA, sizeof dialog.cEditCopyFromA, copyFromIn);
    const std::wstring defaultFile = defaultCfg ? defaultCfg : L"";
    int result = QX_ERROR;
    for (;;)
    {
        int action = 0;
        // A failure to open the dialog is treated like a cancel. result is still QX_ERROR here, as
        // a failed creation has already returned by then.
        if (mdlDialog_openModal(&action, 0, DISCIPLINEFILE_DIALOGID_New) != SUCCESS ||
            action != ACTIONBUTTON_OK)
            return result;
        const std::wstring newName = wideOfText(dialog.cEditNameA);
        // An empty name opens the dialog again without a message.
        if (newName.empty())
            continue;
        if (const wchar_t bad = illegalCharacter(newName.c_str()))
        {
            errorMsg_logMessageV(-97, MSGBOX_ICON_WARNING, true, kIllegalName, bad);
            continue;
        }
        const std::wstring target = joined(folder, newName);
        const std::wstring source = wideOfText(dialog.cEditCopyFromA);
        // A reporting discipline is only a folder: the "Copy from" choice is not used and no
        // configuration file is written.
        if (mode == DISCIPLINEFILE_MODE_Reports)
            result = disciplineFile_createNewEmpty(newName.c_str(), nullptr, nullptr, folder);
        else if (source == DISCIPLINEFILE_DEFAULT_CONFIGURATION)
        {
            if (fileExists(defaultFile))
                result = disciplineFile_copyByPaths((target + L"/").c_str(), nullptr,
                                                    joined(folder, newName + L".cfg").c_str(), defaultFile.c_str());
            else if (errorMsg_logMessageV(-112, MSGBOX_ICON_QUESTION, true,
                                          TEXT("WARNING: The Default Configuration which should be located in:\n'%ls'")
                                          TEXT("\n\ncould not be located. Do you wish to create a new discipline with ")
                                          TEXT("an empty configuration file?"),
                                          defaultFile.c_str()) == ACTIONBUTTON_OK)
                result = disciplineFile_createNewEmpty(newName.c_str(), nullptr, nullptr, folder);
        }
        else if (!source.empty())
        {
            const std::wstring base = gSettings.config.cDisciplinesDirW;
            // The source name comes from an editable combo field, so it is checked before a path
            // is built from it.
            const bool sourceCfg = !base.empty() && disciplines_isSafeName(source.c_str()) &&
                                   fileExists(joined(base, source + L".cfg"));
            // Three cases: a source with its own .cfg is copied with it; a source without one is
            // copied with the default file; when the default is missing too, the user may agree to
            // an empty discipline, and then nothing is copied from the source.
            if (sourceCfg)
                result = disciplineFile_copy(newName.c_str(), source.c_str());
            /* a discipline without a configuration file is copied with the default one */
            else if (fileExists(defaultFile))
                result = disciplines_isSafeName(source.c_str()) && disciplines_isSafeName(newName.c_str())
                             ? disciplineFile_copyByPaths((joined(base, newName) + L"/").c_str(),
                                                          joined(base, source).c_str(),
                                                          joined(base, newName + L".cfg").c_str(), defaultFile.c_str())
                             : QX_ERROR;
            else if (errorMsg_logMessageV(-112, MSGBOX_ICON_QUESTION, true,
                                          TEXT("WARNING: The existing discipline '%ls' does not have a configuration ")
                                          TEXT("file yet, and the Default Configuration which should be located in:\n")
                                          TEXT("'%ls'\n\ncould not be located. Do you wish to create a new discipline ")
                                          TEXT("with an empty configuration file?"),
                                          source.c_str(), defaultFile.c_str()) == ACTIONBUTTON_OK)
                result = disciplineFile_createNewEmpty(newName.c_str(), nullptr, nullptr, folder);
        }
        // Also ends the call when the user declined a question or the "Copy from" field was empty,
        // since result then still holds QX_ERROR.
        if (result != QX_SUCCESS)
            return result;
        // name must have room for as many bytes as the dialog's field, because that size is the
        // limit given here. The same holds for copyFrom.
        if (name != dialog.cEditNameA)
            std::snprintf(name, sizeof dialog.cEditNameA, "%s", dialog.cEditNameA);
        if (copyFrom && copyFrom != dialog.cEditCopyFromA)
            std::snprintf(copyFrom, sizeof dialog.cEditCopyFromA, "%s", dialog.cEditCopyFromA);
        return QX_SUCCESS;
    }
}

#define DISCIPLINEFILE_CMD_RUN_PROGRAM 0x0306000000000000ULL
#define DISCIPLINEFILE_RUN_PROGRAM_KEYIN L"QUILLMARSH RUNPROGRAM"
#define DISCIPLINEFILE_PREFERENCES     TEXT("$(QUILLMARSH_SERVER_DIR)bin\\Preferences.exe")

// Creates a discipline's configuration file at cfgPath from the source the user picks, and opens
// it for review on request. The return value tells whether the file was created; trouble with the
// review does not change it.
int disciplineFile_promptForNewConfig(const wchar_t* folder, const wchar_t* name, const wchar_t* cfgPath,
                                      bool synchronous)
{
    if (!folder || !name || !cfgPath)
        return QX_ERROR;
    Int32 choice = 0, review = 0;
    if (qxDialogMsgBox_radioOKCancel(
            &choice, &review, L"Discipline Configuration File Creation",
            L"The configuration file for this discipline can either be created from the Quillmarsh default "
            L"configuration file, an existing configuration file for a different discipline, or using the active "
            L"MicroStation configuration.\n\nWhich method would you like to use to create the new discipline "
            L"configuration file?",
            L"Use the active configuration", L"Use an existing discipline configuration file",
            L"Use the default discipline configuration file", nullptr, L"Review the resulting Configuration file",
            0) != ACTIONBUTTON_OK)
        return QX_ERROR;
    const std::wstring target = cfgPath;
    // Serves two of the choices: as the start of the file dialog in case 1 and as the file to copy
    // in the default case.
    const std::wstring defaultFile = adminConfigPath();
    int status = QX_ERROR;
    switch (choice)
    {
    case 0:
        status = qxConfig_outputSubset(tText(target).c_str(), TEXT("_QUILLMARSH_*"),
                                       TEXT("[_QUILLMARSH_*_VERSION,_QUILLMARSH_WORKSPACE_SETTINGS_READ,")
                                       TEXT("_QUILLMARSH_DISCIPLINES_DIR]"),
                                       QXSTRING_WILDCARD_Extended, false, false, false);
        break;
    case 1:
    {
        WChar chosen[MAXFILELENGTH] = L"";
        // Leaving the file dialog without a choice ends the call before the target is touched.
        if (qxDialog_requestSingleFile(chosen, defaultFile.c_str(), L"*.cfg", L"Quillmarsh Discipline Configuration File",
                                       false, -28041) != QX_SUCCESS)
            return QX_ERROR;
        status = qxFile_copy(tText(target).c_str(), tText(chosen).c_str(), 0, false);
        break;
    }
    default:
        // An unset administration configuration is a failure here, since there is no file to copy.
        status = defaultFile.empty() ? QX_ERROR
                                     : qxFile_copy(tText(target).c_str(), tText(defaultFile).c_str(), 0, false);
        break;
    }
    // The review needs the tick, a successful creation and a file that is really there.
    if (!review || status != QX_SUCCESS || !fileExists(target))
        return status;
    TChar program[MAXFILELENGTH] = {};
    // The configuration file is already written, so a program path that cannot be expanded skips
    // the review and keeps the good status.
    if (qxConfig_expandN(program, DISCIPLINEFILE_PREFERENCES, MAXFILELENGTH - 1) != QX_SUCCESS || !program[0])
        return status;
    std::vector<wchar_t> quoted(4 * MAXFILELENGTH);
    std::wstring line;
    // The order is the program, the file and the user. Each part is quoted on its own, so a space
    // in a path or a user name does not split it into two arguments.
    for (const std::wstring& part : {wideOfT(program), L"CURRENT:" + target,
                                     L"USER:" + wideOfText(gSettings.currentUser.cFullNameA)})
    {
        admin_quoteArgument(quoted.data(), quoted.size(), part.c_str());
        // The blank goes in front of each part but the first, so the line has none at either end.
        line += (line.empty() ? L"" : L" ") + std::wstring(quoted.data());
    }
    // The synchronized key-in names the command in its text, while the queued form passes the
    // command number and gets the arguments alone.
    if (synchronous)
        mdlInput_sendSynchronizedKeyin((DISCIPLINEFILE_RUN_PROGRAM_KEYIN L" " + line).c_str(), 0, INPUTQ_EOQ, nullptr);
    else
        mdlDialog_cmdNumberQueue(true, DISCIPLINEFILE_CMD_RUN_PROGRAM, line.c_str(), nullptr);
    return status;
}

int disciplineFile_saveChanges()
{
    /* the Discipline Settings pages have no storage in this system */
    return QX_ERROR;
}

/* ---- imports ---- */

namespace {

// Collects the results of one import run. The importer sets chosen, calls add for each item it
// handled and ends with tell, which shows a single message and gives the status of the whole run.
struct DisciplineImport
{
    std::wstring imported, failed;   /* "\n"-separated quoted names */
    int          importedCount = 0, failedCount = 0, chosen = 0;
    // Starts as a failure, so a run in which nothing was added is not taken for a success.
    int          lastStatus = QX_ERROR;

    void add(const std::wstring& name, int status)
    {
        std::wstring& list = status == QX_SUCCESS ? imported : failed;
        (status == QX_SUCCESS ? importedCount : failedCount)++;
        // The separator precedes each name but the first: adding a and b gives 'a' and 'b' on two
        // lines.
        list += (list.empty() ? L"'" : L"\n'") + name + L"'";
        lastStatus = status;
    }

    /* The outcome told: 0 when something was imported, else failure (the last status
       when keepLastStatus is set). */
    int tell(const wchar_t* what, const wchar_t* into, const std::wstring& intoName, bool keepLastStatus) const
    {
        // One imported item makes the run a success, even if others failed; those are named in the
        // message instead.
        if (importedCount == 0)
        {
            errorMsg_logMessage(kNothingImported, -97, MSGBOX_ICON_INFORMATION, true);
            return keepLastStatus && lastStatus != QX_SUCCESS ? lastStatus : QX_ERROR;
        }
        // The buffer holds the fixed wording and the target's name. The lists of names are added
        // as strings afterwards, because their length has no limit.
        std::vector<wchar_t> head(512 + intoName.size());
        std::swprintf(head.data(), head.size(), L"Quillmarsh successfully imported: %d of %d %ls \ninto the %ls: '%ls'.",
                      importedCount, chosen, what, into, intoName.c_str());
        std::wstring text = std::wstring(head.data()) + L"\n\nImported " + what + L":\n" + imported;
        if (failedCount > 0)
            text += L"\n\nQuillmarsh failed to import the following " + std::wstring(what) + L":\n" + failed + L".";
        // The other box is used when there are failures to list or when five or more items were
        // chosen, as the text is longer then.
        errorMsg_logMessage(tText(text).c_str(), failedCount > 0 || chosen >= 5 ? -120 : -119,
                            MSGBOX_ICON_INFORMATION, true);
        return QX_SUCCESS;
    }
};

// Copies the members into strings of its own, so the result outlives the list. A null list gives
// no paths, and empty or unreadable members are left out, so the result may be shorter than the
// list.
std::vector<std::wstring> chosenPaths(StringList* files)
{
    std::vector<std::wstring> paths;
    const long count = files ? mdlStringList_size(files) : 0;
    for (long i = 0; i < count; ++i)
    {
        MSWChar* member = nullptr;
        if (mdlStringList_getMember(&member, nullptr, files, i) == SUCCESS && member && member[0])
            paths.push_back(member);
    }
    return paths;
}

std::wstring loginStandard()
{
    return wideOfField(gSettings.login.cStandardA);
}

/* The data folder of the named discipline, with a final separator; empty when the name
   cannot name one. */
std::wstring disciplineDataFolder(const std::wstring& name)
{
    wchar_t folder[MAXDIRLENGTH];
    // A failed call and an empty answer are treated alike, and callers test for the empty result
    // before they add a file name.
    if (disciplines_getActiveDir(folder, gSettings.config.cDisciplinesDirW, name.c_str()) != QX_SUCCESS || !folder[0])
        return std::wstring();
    return withoutSeparator(folder) + L"/";
}

} // namespace

// Copies the chosen files into the folder of the login's discipline under their own names.
int disciplineFile_importDICTStringList(StringList* files)
{
    const std::vector<std::wstring> paths = chosenPaths(files);
    if (paths.empty())
        return QX_ERROR;
    // Has to come before the target is worked out, because the disciplines folder is taken from
    // the settings that this call renews.
    discipline_rereadConfigVariables();
    const std::wstring discipline = wideOfField(gSettings.login.Discipline);
    const std::wstring target = disciplineDataFolder(discipline);
    DisciplineImport outcome;
    outcome.chosen = static_cast<int>(paths.size());
    for (const std::wstring& path : paths)
    {
        std::wstring name, extension;
        splitPath(path, nullptr, &name, &extension);
        const std::wstring fileName = name + (extension.empty() ? L"" : L"." + extension);
        // With an empty target the path would be the bare file name in the working folder, so each
        // file is counted as failed instead.
        const int status = target.empty() ? QX_ERROR
                                          : qxFile_copy(tText(target + fileName).c_str(), tText(path).c_str(), 0, false);
        outcome.add(fileName, status);
    }
    return outcome.tell(L"files", L"Discipline", discipline, false);
}

// Imports each chosen File DSN as a discipline. With convert its database is written as dictionary
// files below the disciplines folder; without it the .dsn file itself is copied to the first place
// of the File DSN search path.
int disciplineFile_importDSNStringList(StringList* files, bool convert)
{
    const std::vector<std::wstring> paths = chosenPaths(files);
    if (paths.empty())
        return QX_ERROR;
    discipline_rereadConfigVariables();
    /* the folder of the first File DSN of the search path */
    std::wstring dsnFolder = fileDsnPathOfMode(DISCIPLINEFILE_MODE_Tables);
    dsnFolder = dsnFolder.substr(0, dsnFolder.find(L';'));
    dsnFolder.erase(0, dsnFolder.find_first_not_of(L" \t\""));
    dsnFolder.erase(dsnFolder.find_last_not_of(L" \t\"") + 1);
    if (!dsnFolder.empty() && !folderExists(dsnFolder))
        splitPath(dsnFolder, &dsnFolder, nullptr, nullptr);
    const std::wstring disciplines = gSettings.config.cDisciplinesDirW;

    DisciplineImport outcome;
    outcome.chosen = static_cast<int>(paths.size());
    for (const std::wstring& path : paths)
    {
        std::wstring name;
        splitPath(path, nullptr, &name, nullptr);
        int status = QX_ERROR;
        // The file's name becomes a folder or file name of the discipline, so an unusable one is
        // counted as failed and the run goes on.
        if (!disciplines_isSafeName(name.c_str()))
            status = QX_ERROR;
        else if (convert)
            status = disciplines.empty() ? QX_ERROR
                                         : disciplineConvert_fromDatabase(name.c_str(), path.c_str(),
                                                                          (joined(disciplines, name) + L"/").c_str());
        else
            status = dsnFolder.empty() ? QX_ERROR
                                       : qxFile_copy(tText(joined(withoutSeparator(dsnFolder), name + L".dsn")).c_str(),
                                                     tText(path).c_str(), 0, false);
        // Reached for each path, so imported and failed items together make up the number chosen.
        outcome.add(name, status);
    }
    return outcome.tell(L"disciplines", L"Standard", loginStandard(), true);
}

#if defined(QM_HOST_MSV8I)
// The connect string must name the driver exactly as it is registered, so the build chooses
// between the name that lists .mdb alone and the one that lists .accdb as well.
#define DISCIPLINEFILE_ACCESS_CONNECT L"Driver={Microsoft Access Driver (*.mdb)};Dbq=%ls;"
#else
#define DISCIPLINEFILE_ACCESS_CONNECT L"Driver={Microsoft Access Driver (*.mdb, *.accdb)};Dbq=%ls;"
#endif

// Attaches each chosen Access database and converts it into a native discipline named after the
// file.
int disciplineFile_importMDBStringList(StringList* files)
{
    const std::vector<std::wstring> paths = chosenPaths(files);
    if (paths.empty())
        return QX_ERROR;
    discipline_rereadConfigVariables();
    DisciplineConvertConnection session;
    // The session's connection is kept here because the loop attaches databases itself.
    // disciplineConvert_fromDatabase keeps and restores too, but it sees the Access database as
    // the one connected before it.
    disciplineConvert_keepConnection(&session);
    DisciplineImport outcome;
    outcome.chosen = static_cast<int>(paths.size());
    for (const std::wstring& path : paths)
    {
        // The 128 extra characters cover the fixed text of the connect string and the terminator.
        std::vector<wchar_t> connect(path.size() + 128);
        std::swprintf(connect.data(), connect.size(), DISCIPLINEFILE_ACCESS_CONNECT, path.c_str());
        /* a database that cannot be attached is passed over, not counted as failed */
        if (qxDBWin_attachDatabaseW(connect.data()) != 0)
            continue;
        std::wstring name;
        splitPath(path, nullptr, &name, nullptr);
        const std::wstring target = disciplines_isSafeName(name.c_str()) ? disciplineDataFolder(name) : std::wstring();
        // The null path makes the conversion read the connected database, which is why the attach
        // above must have succeeded.
        const int status = target.empty() ? QX_ERROR
                                          : disciplineConvert_fromDatabase(name.c_str(), nullptr, target.c_str());
        outcome.add(name, status);
    }
    // Done before the message, so the session has its own database again while the box is open.
    disciplineConvert_restoreConnection(&session);
    return outcome.tell(L"disciplines", L"Standard", loginStandard(), false);
}

/* ---- the first discipline of a standard ---- */

namespace {

#define DISCIPLINEFILE_DEMO_NAME L"Quillmarsh Demo"

// Either empty or ending in one "/", so callers append a subfolder directly. They have to test for
// empty themselves, as the appended path would then be relative.
std::wstring serverFolder()
{
    TChar server[MAXFILELENGTH] = {};
    if (qxConfig_getString(TEXT("QUILLMARSH_SERVER_DIR"), server, MAXFILELENGTH - 1) != QX_SUCCESS || !server[0])
        return std::wstring();
    return withoutSeparator(wideOfT(server)) + L"/";
}

// The login keeps the name in CP1252, cut to the size of its field.
void setLoginDiscipline(const std::wstring& name)
{
    toField(gSettings.login.Discipline, sizeof gSettings.login.Discipline, name);
}

// Creates an empty or copied discipline through the new-discipline dialog and makes it the
// login's. Each return before the end leaves the login as it was.
void firstDisciplineCreate()
{
    discipline_readDisciplinesDir();
    if (errorMsg_logMessage(
            TEXT("Enter a name for the first new Discipline within the standard.\n\nA discipline is usually a ")
            TEXT("sub-category within your standards, such as 'Plant', 'Roadways', 'Civil', 'P&ID', 'Transmission ")
            TEXT("Lines', etc. You can have multiple Disciplines within a standard, or you may wish to just have one.")
            TEXT("\n\nIn previous versions of Quillmarsh, this might have been the name of the File DSN connection to ")
            TEXT("your Standards database.\n\nHit 'Cancel' if you want to set this up later."),
            -100, MSGBOX_ICON_INFORMATION, false) != ACTIONBUTTON_OK)
        return;
    // The dialog edits these shared fields, so texts from an earlier use would show up as
    // proposals.
    gSettings.dialog.disciplines.cEditNameA[0] = 0;
    gSettings.dialog.disciplines.cEditCopyFromA[0] = 0;
    // Sized like the dialog's field, because disciplineFile_promptForNew writes up to that many
    // bytes back.
    char name[sizeof gSettings.dialog.disciplines.cEditNameA] = "";
    if (disciplineFile_promptForNew(name, nullptr, nullptr, adminConfigPath().c_str(),
                                    gSettings.config.cDisciplinesDirW, DISCIPLINEFILE_MODE_Tables) != QX_SUCCESS)
        return;
    gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    // Copies the whole array and not just the text, so the login's field must be at least as large
    // as cEditNameA.
    std::memcpy(gSettings.login.Discipline, name, sizeof name);
}

// Copies the sample disciplines into the standard, makes the demo the login's discipline, and then
// places and opens the sample drawing when the MS_DEF folder exists.
void firstDisciplineDemo()
{
    const std::wstring server = serverFolder();
    const std::wstring samples = server + L"Samples/Standards/Olvenna Software/Disciplines";
    if (server.empty() || !folderExists(samples))
    {
        errorMsg_logMessageV(-97, MSGBOX_ICON_WARNING, true,
                             TEXT("Quillmarsh could not locate the sample dataset in location:\n '%ls'\n\nCheck that ")
                             TEXT("Quillmarsh has been correctly installed."),
                             (samples + L"/").c_str());
        return;
    }
    std::wstring standard;
    // The source folder is itself named Disciplines, so the target is the parent of the
    // disciplines folder: "S/Acme/Disciplines" gives "S/Acme/".
    splitPath(withoutSeparator(gSettings.config.cDisciplinesDirW), &standard, nullptr, nullptr);
    int files = 0;
    if (!standard.empty())
        qxFile_copyExt(tText(standard).c_str(), tText(samples).c_str(), QXFILE_FIND_FOLDERS, false, &files, nullptr,
                       nullptr);
    Int32 openDrawing = 1;
    // Nothing copied means no success message and no change to the login.
    if (files > 0)
    {
        // Cancelling this box refuses the drawing, whatever the state of its tick. The imported
        // discipline stays and becomes the login's.
        if (qxDialogMsgBox_promptOKCancel(&openDrawing, L"Quillmarsh Example Dataset",
                                          L"The example dataset has been successfully imported.",
                                          L"Open the example design file", nullptr, nullptr, 0) != ACTIONBUTTON_OK)
            openDrawing = 0;
        setLoginDiscipline(DISCIPLINEFILE_DEMO_NAME);
    }
    const std::wstring drawing = server + L"Samples/" DISCIPLINEFILE_DEMO_NAME L".dgn";
    TChar def[MAXFILELENGTH] = {};
    // Leaves quietly when there is no sample drawing or no folder to put it in, as the import
    // itself is finished.
    if (!fileExists(drawing) || qxConfig_expandN(def, TEXT("$(MS_DEF)"), MAXFILELENGTH - 1) != QX_SUCCESS ||
        !def[0] || !folderExists(wideOfT(def)))
        return;
    const std::wstring target = withoutSeparator(wideOfT(def)) + L"/" DISCIPLINEFILE_DEMO_NAME L".dgn";
    int copied = 0;
    qxFile_copyExt(tText(target).c_str(), tText(drawing).c_str(), QXFILE_FIND_FILES, false, &copied, nullptr, nullptr);
    // Opens the copy in the drawings folder and not the sample, and does so only when exactly one
    // file was copied.
    if (copied == 1 && openDrawing)
        mdlSystem_newDesignFile(target.c_str());
}

/* The chosen paths of a file-list dialog; empty when cancelled. */
std::vector<std::wstring> chooseList(const std::wstring& title, const std::wstring& label, const wchar_t* pattern,
                                     const wchar_t* serverSubFolder)
{
    StringList* chosen = nullptr;
    const std::wstring start = serverFolder() + (serverSubFolder ? serverSubFolder : L"");
    std::vector<std::wstring> paths;
    // The paths are copied out before the list is destroyed. The list is released whatever the
    // answer was, since the dialog may have created one before a cancel.
    if (mdlDialog_fileListOpen(&chosen, 0, title.c_str(), label.c_str(), pattern, start.c_str()) == ACTIONBUTTON_OK)
        paths = chosenPaths(chosen);
    if (chosen)
        mdlStringList_destroy(chosen);
    return paths;
}

// Imports File DSNs or Access databases of earlier releases, then makes the first chosen file's
// name the login's discipline.
void firstDisciplineOlder()
{
    discipline_readDisciplinesDir();
    // The tick for upgrading starts set, so converting to dictionary files is what happens unless
    // the user clears it.
    Int32 type = 0, upgrade = 1;
    if (qxDialogMsgBox_radioOKCancel(&type, &upgrade, L"Quillmarsh Standards",
                                     L"Select the type of files to import from Quillmarsh v8.0 or earlier.",
                                     L"Import existing File DSNs (*.dsn)",
                                     L"Import existing Microsoft Access database files (*.mdb / *.accdb)", nullptr,
                                     nullptr, L"Automatically upgrade to Native File format", 0) != ACTIONBUTTON_OK)
        return;
    const bool access = type == 1;
#if defined(QM_HOST_MSV8I)
    // The separator between the two patterns depends on the host the code is built for: a comma
    // here and a semicolon in the other branch.
    const wchar_t* accessPattern = L"*.mdb,*.accdb";
#else
    const wchar_t* accessPattern = L"*.mdb;*.accdb";
#endif
    const std::vector<std::wstring> paths =
        access ? chooseList(L"Import Existing Access Database", L"Microsoft Access databases to import:", accessPattern,
                            L"Database/Feature Tables/")
               : chooseList(L"Import existing File DSNs (*.dsn)", L"Existing File DSNs import:", L"*.dsn",
                            L"File DSN/Feature Tables/");
    if (paths.empty())
        return;
    // The import functions take a StringList, so the paths are packed into a new one, which is
    // destroyed after the import.
    StringList* list = mdlStringList_create(0, 1);
    for (const std::wstring& path : paths)
    {
        mdlStringList_insertMember(nullptr, list, -1, 1);
        // The member was appended by the call before, so it sits at size - 1: after the third
        // insertion the text goes to index 2.
        mdlStringList_setMember(list, mdlStringList_size(list) - 1, path.c_str(), nullptr);
    }
    if (access)
        disciplineFile_importMDBStringList(list);
    else
        disciplineFile_importDSNStringList(list, upgrade != 0);
    mdlStringList_destroy(list);
    std::wstring name;
    splitPath(paths.front(), nullptr, &name, nullptr);
    setLoginDiscipline(name);
    // The storage type follows the tick. With database storage the login also needs the name in
    // cDatabaseNameA, while for native storage that field is emptied.
    gSettings.login.Type = upgrade ? STORAGE_MODE_DICTIONARY : STORAGE_MODE_DATABASE;
    if (upgrade)
        gSettings.login.cDatabaseNameA[0] = 0;
    else
        toField(gSettings.login.cDatabaseNameA, sizeof gSettings.login.cDatabaseNameA, name);
}

// Copies chosen discipline folders, each with the .cfg file beside it, into the disciplines folder
// and reports on each one separately.
void firstDisciplineLater()
{
    const std::wstring standard = loginStandard();
    const std::wstring destination = withoutSeparator(gSettings.config.cDisciplinesDirW);
    // The list returned by chooseList is a temporary, which the range loop keeps alive until its
    // end.
    for (const std::wstring& chosen :
         chooseList(L"Select existing discipline folder to import into '" + standard + L"'",
                    L"Existing disciplines to import:", L"*", nullptr))
    {
        // OK skips this folder and goes on with the next; any other answer ends the loop, but the
        // manager is still refreshed.
        if (disciplineFile_importOverlaps(chosen.c_str()))
        {
            if (errorMsg_logMessageV(-112, MSGBOX_ICON_CRITICAL, false,
                                     TEXT("ERROR: Cannot import Discipline from:\n '%ls'\ninto destination:\n '%ls'\n\n")
                                     TEXT("The source discipline cannot already be inside the destination path."),
                                     chosen.c_str(), destination.c_str()) != ACTIONBUTTON_OK)
                break;
            continue;
        }
        std::wstring parent, name;
        // The separator is dropped first; otherwise the last folder would be taken as part of the
        // path and the name would be empty.
        splitPath(withoutSeparator(chosen), &parent, &name, nullptr);
        std::wstring extension;
        splitPath(withoutSeparator(chosen), nullptr, nullptr, &extension);
        // A folder name may contain a dot, which splitPath takes for the start of an extension:
        // "Plant.v2" arrives as "Plant" and "v2" and is put together again here.
        if (!extension.empty())
            name += L"." + extension;
        if (destination.empty() || !disciplines_isSafeName(name.c_str()))
            continue;
        int files = 0, folders = 0, failures = 0, configs = 0;
        if (qxFile_copyExt(tText(destination + L"/").c_str(), tText(withoutSeparator(chosen)).c_str(),
                           QXFILE_FIND_FOLDERS, false, &files, &folders, &failures) != QX_SUCCESS)
            continue;
        // The configuration file lies beside the folder, not in it: "C:/old/Plant" has
        // "C:/old/Plant.cfg". parent already ends in a separator.
        const std::wstring config = parent + name + L".cfg";
        if (fileExists(config))
            qxFile_copyExt(tText(destination + L"/" + name + L".cfg").c_str(), tText(config).c_str(),
                           QXFILE_FIND_FILES, false, &configs, nullptr, nullptr);
        errorMsg_logMessageV(-119, MSGBOX_ICON_INFORMATION, true,
                             TEXT("Quillmarsh successfully imported discipline:\n '%ls'.\n\nImported dictionary files: ")
                             TEXT("%d\nImported configuration files: %d\nCreated directories: %d\nFailed import ")
                             TEXT("files: %d."),
                             name.c_str(), files, configs, folders, failures);
    }
    // Shows the new folders when the manager is open. When it is closed the call does nothing but
    // return QX_ERROR, which is not needed here.
    disciplineDialog_refreshManager();
}

} // namespace

// Offers four ways to get a first discipline when the login's standard has none. The argument is
// not used; the standard comes from the login. Whether disciplines exist already is not tested
// here, so the caller has to know that there are none.
void disciplineFile_promptForFirstDiscipline(const MSWChar*)
{
    const std::wstring standards = withoutSeparator(gSettings.config.cStandardsDirW);
    const std::wstring standard = loginStandard();
    // Without the standard's own folder there is no place for a discipline, so the question is not
    // asked.
    if (!folderExists(standards) || !disciplines_isSafeName(standard.c_str()) ||
        !folderExists(joined(standards, standard)))
        return;
    Int32 choice = 0;
    const std::wstring text = L"No disciplines for standard '" + standard +
                              L"' have been defined.\n\nDo you wish to create a new empty discipline, trial the "
                              L"software with the Quillmarsh example discipline, or import an existing Quillmarsh "
                              L"discipline?";
    if (qxDialogMsgBox_radioOKCancel(&choice, nullptr, L"Quillmarsh Standards", text.c_str(),
                                     L"Create a new Quillmarsh discipline", L"Import the Quillmarsh Demo discipline",
                                     L"Import an existing discipline from Quillmarsh v8.0 or earlier",
                                     L"Import an existing discipline from Quillmarsh v8.1 or later", nullptr,
                                     0) != ACTIONBUTTON_OK)
        return;
    // The values follow the order of the radio labels above, and the last one falls to default. A
    // change of order there must be made here too.
    switch (choice)
    {
    case 0: firstDisciplineCreate(); break;
    case 1: firstDisciplineDemo(); break;
    case 2: firstDisciplineOlder(); break;
    default: firstDisciplineLater(); break;
    }
    // Runs after each of the choices, also when the user cancelled within one, so the settings
    // match the login's discipline as it is now.
    discipline_rereadConfigVariables();
}
