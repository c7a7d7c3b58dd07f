/* Names of the client's and the server's configuration files, and the default folders of
   an installation. */
#include "serverSetup.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comLog.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxMisc.h"
#include "serverConfig.h"
#include "ovWinAPI.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxMisc.h"
#include "mdlHeap.h"
#include <cwctype>
#include "qxTChar.h"
#include "mdlHeap.h"
#include "winBase.h"
#include "winCrt.h"

/* A path longer than the fields these names go to is refused, never cut: a cut path names
   another file. Logged naming the whole path. */
static int setupRefusePath(char* out, const std::string& path)
{
    // Empties the name before anything else, so a caller that overlooks the status holds no path
    // instead of a shortened one. out must not be null; both callers test it first.
    out[0] = 0;
    comLog_message(true, 0, TEXT("*** The path '%") QX_PRI_A TEXT("' is longer than %d characters: it is not used"),
                   path.c_str(), SERVERSETUP_MAX_PATH);
    return QX_ERROR;
}

// Expands into a buffer about twice the permitted length and only then measures the result, so an
// over-long path is recognised instead of arriving already cut. out needs room for
// SERVERSETUP_MAX_PATH + 1 characters. It is emptied on a failed expansion or a refused path, but
// left untouched when an argument is null.
int serverSetup_expandPath(char* out, const char* expression)
{
    if (!out || !expression)
        return QX_ERROR;
    /* one more than the field holds, to tell a path that reached it */
    std::string expanded(2 * SERVERSETUP_MAX_PATH + 2, '\0');
    // The length passed is one less than the string's size, which leaves its last zero in place as
    // a terminator.
    if (qxConfig_expandNA(expanded.data(), expression, expanded.size() - 1) != QX_SUCCESS)
    {
        out[0] = 0;
        return QX_ERROR;
    }
    // The string still has its full buffer size here. Without shrinking it to the text before the
    // first zero, the length test below would refuse even a short path.
    expanded.resize(std::strlen(expanded.c_str()));
    if (expanded.size() > SERVERSETUP_MAX_PATH)
        return setupRefusePath(out, expanded);
    std::memcpy(out, expanded.c_str(), expanded.size() + 1);
    return QX_SUCCESS;
}

// With a folder given, the name is built below it; with null, below the client folder variable.
// The platform part stays a variable in both cases and is resolved by serverSetup_expandPath,
// whose status comes back. A null out gives 0 with nothing done.
int serverSetup_getClientConfigFile(char* out, const char* clientDir)
{
    if (!out)
        return 0;
    std::string expression;
    if (clientDir)
    {
        /* room for the separator the folder may lack */
        std::string folder(clientDir);
        // The two added zeros are the place for a separator and for the terminator after it. An
        // empty folder is not given a separator, as that would turn a relative name into one at
        // the root.
        folder.resize(folder.size() + 2, '\0');
        if (folder[0])
            qxFile_ensureLastDirSeparatorA(folder.data());
        // Goes through c_str() to drop the padding zeros. Copying the string object itself would
        // keep them in the middle of the expression, and the name would then end at the folder.
        expression = folder.c_str();
        expression += std::string("Config\\$(") + SERVERSETUP_CURRENT_PLATFORM_VAR + ").cfg";
    }
    else
        expression = std::string("$(") + SERVERSETUP_CLIENT_DIR_VAR + ")Config\\$(" + SERVERSETUP_CURRENT_PLATFORM_VAR +
                     ").cfg";
    return serverSetup_expandPath(out, expression.c_str());
}

/* "$(dirVariable)<folder>\\name<extension>" while that variable is defined, else below dir */
static int setupServerFile(char* out, const char* dirVariable, const char* dir, const char* folder, const char* name,
                           const char* extension)
{
    if (!out)
        return 0;
    if (!name)
        name = "";
    std::string path;
    // Null buffer and zero size: the question is just whether the variable is defined. The path
    // then keeps the "$(...)" form, so its value is looked up when the path is used, not here.
    if (dirVariable && qxConfig_getStringA(dirVariable, nullptr, 0) == QX_SUCCESS)
        path = std::string("$(") + dirVariable + ")";
    else
        path = dir ? dir : "";
    // No separator is put before the folder, so the variable's value or dir has to end in one: dir
    // "D:/Server/" with name "abc" gives "D:/Server/Config\abc.cfg", while "D:/Server" would give
    // "D:/ServerConfig\abc.cfg".
    path += std::string(folder) + "\\" + name + extension;
    // The limit is applied to the unexpanded text, so a path that passes here can still grow
    // beyond it once its variable is replaced.
    if (path.size() > SERVERSETUP_MAX_PATH)
        return setupRefusePath(out, path);
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

// Gives a name that may still hold an unexpanded variable, unlike serverSetup_getClientConfigFile,
// which expands. A null name counts as empty and leaves just the extension after the folder.
int serverSetup_getDefaultServerConfigFile(char* out, const char* dirVariable, const char* dir, const char* name)
{
    return setupServerFile(out, dirVariable, dir, "Config", name, ".cfg");
}

int serverSetup_getDefaultServerMenuFile(char* out, const char* dirVariable, const char* dir, const char* name)
{
    return setupServerFile(out, dirVariable, dir, "Menus", name, ".menu");
}

// Tells two failures apart: when the expression cannot be expanded the status is 0 and out is
// empty, while a path that is too long gives QX_ERROR. A caller that needs the name therefore has
// to look at out as well as at the status.
int serverSetup_getApplConfigFile(wchar_t* out)
{
    if (!out)
        return 0;
    out[0] = 0;
    /* one more than out holds, to tell a path that reached it */
    TChar expanded[2 * SERVERSETUP_MAX_PATH + 2];
    if (qxConfig_expandN(expanded, TEXT("$(_USTN_APPL)Quillmarsh.cfg"), 2 * SERVERSETUP_MAX_PATH + 1) != QX_SUCCESS)
        return 0;
    if (qxTChar_strlen(expanded) > SERVERSETUP_MAX_PATH)
    {
        comLog_message(true, 0, TEXT("*** The path '%") QX_PRI_T TEXT("' is longer than %d characters: it is not used"),
                       expanded, SERVERSETUP_MAX_PATH);
        return QX_ERROR;
    }
    qxTChar_towcs(out, expanded, SERVERSETUP_MAX_PATH);
    return 0;
}

/* ---- default folders ---- */

#define SERVERSETUP_VENDOR_FOLDER L"Olvenna Software/"

/* folder and tail with one separator between them, cut to size characters with the
   terminator; out may be folder */
static void setupJoinFolder(wchar_t* out, size_t size, const wchar_t* folder, const wchar_t* tail)
{
    if (size == 0)
        return;
    // The result is built in a string of its own before out is written, which is what allows out
    // and folder to be the same buffer. A null or empty folder gets no separator, so the tail then
    // stays relative.
    std::wstring joined = folder ? folder : L"";
    if (!joined.empty() && joined.back() != L'/' && joined.back() != L'\\')
        joined += L'/';
    joined += tail;
    // One character of size is kept for the terminator: with size 10 at most 9 characters remain,
    // and the copy below writes 10.
    joined.resize(std::min(joined.size(), size - 1));
    std::wmemcpy(out, joined.c_str(), joined.size() + 1);
}

/* an environment variable's value that is not empty, at most MAX_PATH - 1 characters */
static bool setupEnvFolder(wchar_t* out, const wchar_t* name)
{
    // The order matters: out is read only after the lookup has succeeded and filled it. A variable
    // that is defined but empty counts as missing, so the callers go on to their next choice.
    return qxConfig_getStringW(name, out, MAX_PATH - 1) == QX_SUCCESS && out[0];
}

// Tries the system's folder for the user, then the APPDATA variable, then the folder shared by all
// users, and stops at the first that answers. out must hold MAX_PATH characters. The last step has
// a fixed path to fall back on, so a name results even when the system and the environment give
// nothing.
int serverSetup_getDefaultUserAppDataPath(wchar_t* out)
{
    if (!out)
        return 0;
    if (ovWinAPI_fileGetUserAppDataPath(out) == 0 || setupEnvFolder(out, L"APPDATA"))
        return 0;
    return serverSetup_getDefaultAllUsersAppDataPath(out);
}

int serverSetup_getDefaultAllUsersAppDataPath(wchar_t* out)
{
    if (!out || ovWinAPI_fileGetAllUsersAppDataPath(out) == 0)
        return 0;
    // setupEnvFolder has put the profile folder into out, and the join extends it in place:
    // "C:/Users/All" becomes "C:/Users/All/Application Data".
    if (setupEnvFolder(out, L"ALLUSERSPROFILE"))
        setupJoinFolder(out, MAX_PATH, out, L"Application Data");
    else
        setupJoinFolder(out, MAX_PATH, L"C:/Documents and Settings/All Users/Application Data", L"");
    return 0;
}

// size counts the terminator, and a longer path is cut to fit. The program folder comes from the
// system, else from the environment, else from a fixed path, so programFiles is filled before the
// join. The result ends in a separator unless it was cut.
int serverSetup_getDefaultQuillmarshPath(wchar_t* out, int size)
{
    if (!out || size <= 0)
        return 0;
    wchar_t programFiles[MAX_PATH];
    if (ovWinAPI_fileGetProgramFilesPath(programFiles) != 0 && !setupEnvFolder(programFiles, L"ProgramFiles"))
        std::wcscpy(programFiles, L"C:/Program Files");
    setupJoinFolder(out, static_cast<size_t>(size), programFiles, SERVERSETUP_VENDOR_FOLDER L"Quillmarsh/");
    return 0;
}

// Joins an empty tail, which copies productPath and adds a final separator if it lacks one:
// "D:/Server" becomes "D:/Server/", and "D:/Server/" stays as it is. A null or empty productPath
// gives an empty result.
int serverSetup_getDefaultServerPath(wchar_t* out, const wchar_t* productPath, int size)
{
    if (!out || size <= 0)
        return 0;
    setupJoinFolder(out, static_cast<size_t>(size), productPath, L"");
    return 0;
}

// The client goes below the user's own application data folder, not the program folder.
// serverSetup_getDefaultUserAppDataPath fills appData in each of its fallbacks, so its status need
// not be tested.
int serverSetup_getDefaultClientPath(wchar_t* out, int size)
{
    if (!out || size <= 0)
        return 0;
    wchar_t appData[MAX_PATH];
    serverSetup_getDefaultUserAppDataPath(appData);
    setupJoinFolder(out, static_cast<size_t>(size), appData, SERVERSETUP_VENDOR_FOLDER L"Quillmarsh Client/");
    return 0;
}

/* ---- program folders and versions ---- */

static bool setupIsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

/* the host's platform name, wide */
static std::wstring setupPlatform()
{
    wchar_t platform[MAX_PATH];
    qxTChar_towcs(platform, qxMisc_getMSFormatString(false), MAX_PATH - 1);
    return platform;
}

/* folder/bin/<platform>/ with one separator after the folder */
static std::wstring setupVersionsFolder(const wchar_t* folder)
{
    std::wstring path = folder ? folder : L"";
    if (!path.empty() && !setupIsSeparator(path.back()))
        path += L'/';
    return path + L"bin/" + setupPlatform() + L"/";
}

// Cuts silently at maxChars, so out needs maxChars + 1 characters.
static void setupCopyOut(wchar_t* out, const std::wstring& text, size_t maxChars)
{
    size_t length = std::min(text.size(), maxChars);
    std::wmemcpy(out, text.c_str(), length);
    out[length] = 0;
}

static bool setupFolderExists(const wchar_t* folder)
{
    TChar path[SERVERSETUP_MAX_VALUE + 1];
    qxTChar_fromwcs(path, folder, SERVERSETUP_MAX_VALUE);
    return qxFile_dirExists(path);
}

int serverSetup_getDefaultServerBinPath(wchar_t* out, const wchar_t* serverDir)
{
    if (!out)
        return QX_ERROR;
    if (qxConfig_getStringW(L"QUILLMARSH_SERVER_BIN_PATH", out, SERVERSETUP_MAX_VALUE) == QX_SUCCESS && out[0] &&
        setupFolderExists(out))
        return QX_ERROR;
    // From here the folder is made up from serverDir: the platform's versions folder first, then
    // the version variable, or the highest numbered folder found there when the variable is
    // missing or empty.
    std::wstring folder = setupVersionsFolder(serverDir);
    wchar_t version[SERVERSETUP_MAX_VALUE + 1] = L"";
    int status = serverSetup_getDefaultVersionName(version, L"_QUILLMARSH_SERVER_VERSION", nullptr, folder.c_str());
    if (status == QX_SUCCESS && version[0])
        folder += std::wstring(version) + L"/";
    setupCopyOut(out, folder, SERVERSETUP_MAX_VALUE);
    return status;
}

// Builds the versions folder below clientDir and adds the version from the variable, else the
// highest numbered one on disk. Without a version out still receives the versions folder, together
// with the error status, so the status has to be checked before out is taken for a program folder.
// A version from the variable is not compared with the disk.
int serverSetup_getDefaultClientBinPath(wchar_t* out, const wchar_t* clientDir)
{
    if (!out)
        return QX_ERROR;
    std::wstring folder = setupVersionsFolder(clientDir);
    wchar_t version[SERVERSETUP_MAX_VALUE + 1] = L"";
    int status = serverSetup_getDefaultVersionName(version, L"_QUILLMARSH_CLIENT_VERSION", nullptr, folder.c_str());
    if (status == QX_SUCCESS && version[0])
        folder += std::wstring(version) + L"/";
    setupCopyOut(out, folder, SERVERSETUP_MAX_PATH);
    return status;
}

// The sources have a fixed rank: the variable, then the last folder of binPath, then the highest
// number in versionsFolder. The first of the two paths that is not null decides alone: if binPath
// is given but yields no version, versionsFolder is not searched. out needs SERVERSETUP_MAX_VALUE
// + 1 characters.
int serverSetup_getDefaultVersionName(wchar_t* out, const wchar_t* variable, const wchar_t* binPath,
                                      const wchar_t* versionsFolder)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (variable && qxConfig_getStringW(variable, out, SERVERSETUP_MAX_VALUE) == QX_SUCCESS && out[0])
        return QX_SUCCESS;
    // The lookup above may have written to out although its answer was not taken, so it is emptied
    // again for the fallbacks.
    out[0] = 0;
    if (binPath)
        return serverSetup_getDefaultVersionNameFromBinPath(out, binPath);
    if (versionsFolder)
        return serverSetup_getHighestVersionName(out, versionsFolder);
    return QX_ERROR;
}

// Takes the last folder name as the version, whatever its characters: "C:/bin/60500/" gives
// "60500". Trailing separators are skipped first, otherwise the name after the last one would be
// empty.
int serverSetup_getDefaultVersionNameFromBinPath(wchar_t* out, const wchar_t* binPath)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    std::wstring path = binPath ? binPath : L"";
    while (!path.empty() && setupIsSeparator(path.back()))
        path.pop_back();
    size_t start = path.size();
    while (start > 0 && !setupIsSeparator(path[start - 1]) && path[start - 1] != L':')
        --start;
    // Nothing is left after the last separator or colon, as with "C:/", an empty path or null:
    // there is no version, and out stays empty.
    if (start == path.size())
        return QX_ERROR;
    setupCopyOut(out, path.substr(start), SERVERSETUP_MAX_VALUE);
    return QX_SUCCESS;
}

// Compares the folder names as numbers, not as text, so "10" ranks above "9". What comes back is
// the number written out again, not the folder's own name: a highest folder "9a" gives "9".
int serverSetup_getHighestVersionName(wchar_t* out, const wchar_t* folder)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (!folder)
        return QX_ERROR;
    std::wstring pattern = folder;
    if (!pattern.empty() && !setupIsSeparator(pattern.back()))
        pattern += L'/';
    pattern += L'*';
    findfileinfo* records = nullptr;
    int count = 0;
    long highest = 0;
    if (mdlFile_findFiles(&records, &count, pattern.c_str(), FF_FOLDERS) == SUCCESS)
        for (int i = 0; i < count; i++)
        {
            // Tested although folders were asked for: a plain file with a numeric name must not
            // pass for a version.
            if (!(records[i].attributes & FILEATTR_DIRECTORY))
                continue;
            /* "9a" counts as 9; "." and ".." as nothing */
            long number = std::wcstol(records[i].name, nullptr, 10);
            // The digit test rejects names that the conversion alone would accept, such as "-5" or
            // one with leading blanks.
            if (std::iswdigit(records[i].name[0]) && number > highest)
                highest = number;
        }
    dlmSystem_mdlFree(records);
    // Covers a failed search, an empty folder and folders without a number. A folder called "0"
    // does not count as a version either.
    if (highest <= 0)
        return QX_ERROR;
    std::swprintf(out, SERVERSETUP_MAX_VALUE + 1, L"%ld", highest);
    return QX_SUCCESS;
}

// True when a is newer than b or merely differs in size. Time decides only if the dates do not:
// date 5, time 1 beats date 4, time 9 by the first test. An older a of another size also gives
// true, so this is a "differs or is newer" test and not an ordering to sort by.
bool serverSetup_compareFileInfo(const findfileinfo* a, const findfileinfo* b)
{
    if (!a || !b)
        return false;
    if (a->date > b->date || (a->time > b->time && a->date >= b->date))
        return true;
    return a->size != b->size;
}

/* ---- client program-file updates ---- */

namespace {

using SetupTString = std::basic_string<TChar>;

SetupTString setupT(const std::wstring& text)
{
    // Allows four TChar units for each wide character, since one character may need several units
    // in a multibyte build, plus the terminator.
    std::vector<TChar> out(text.size() * 4 + 1);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out.data();
}

std::wstring setupWide(const char* text)
{
    WChar wide[2 * SERVERSETUP_MAX_PATH + 2] = L"";
    qxData_wideFromCp1252Field(wide, 2 * SERVERSETUP_MAX_PATH + 1, text, std::strlen(text));
    return wide;
}

std::wstring setupVformat(const wchar_t* format, va_list args)
{
    wchar_t text[COMLOG_MAX_TEXT + 1];
    if (std::vswprintf(text, COMLOG_MAX_TEXT + 1, format, args) < 0)
        text[COMLOG_MAX_TEXT] = 0;
    return text;
}

/* A general-log line below the current section. */
void setupLog(int level, const wchar_t* format, ...)
{
    // The level is checked before the text is formatted, which saves the work for lines that would
    // not be written.
    if (!comLog_isAtLevel(level))
        return;
    va_list args;
    va_start(args, format);
    std::wstring text = setupVformat(format, args);
    va_end(args);
    // The finished text goes in as an argument of "%s". Used as the format itself, a percent sign
    // in a path would be read as a conversion.
    comLog_message(true, level, TEXT("%s"), setupT(text).c_str());
}

/* A start-up line with the running step number ("%d) " leads the format); a null counter
   logs nothing, and a line below the debug level takes no number. */
void setupLogStep(Int32* step, int level, const wchar_t* format, ...)
{
    // Callers write "step ? *step : 0" because their arguments are evaluated before this test can
    // turn a null counter away.
    if (!step || !comLog_isAtLevel(level))
        return;
    va_list args;
    va_start(args, format);
    wchar_t text[COMLOG_MAX_TEXT + 1];
    if (std::vswprintf(text, COMLOG_MAX_TEXT + 1, format, args) < 0)
        text[COMLOG_MAX_TEXT] = 0;
    va_end(args);
    comLog_message(true, level, TEXT("%s"), setupT(text).c_str());
    // Counted up only after a line was written, so the numbers in the log run without gaps at
    // whatever level it is set to.
    ++*step;
}

/* A variable's expanded value of at most size characters; false when undefined. */
bool setupVariable(std::wstring& value, const wchar_t* name, size_t size)
{
    // One zeroed element more than the permitted length keeps the value terminated. On failure
    // value is left as the caller had it.
    std::vector<WChar> buffer(size + 1, 0);
    if (qxConfig_getStringW(name, buffer.data(), size) != QX_SUCCESS)
        return false;
    value = buffer.data();
    return true;
}

bool setupIsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

std::wstring setupWithSeparator(std::wstring folder)
{
    if (!folder.empty() && !setupIsSeparator(folder.back()))
        folder += L'/';
    return folder;
}

// Stops at one character, so a path that is just "/" stays the root. A drive root does lose its
// separator: "C:/" becomes "C:".
std::wstring setupWithoutSeparator(std::wstring folder)
{
    while (folder.size() > 1 && setupIsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

/* The last folder of a folder path (a trailing separator ignored); empty when none. */
std::wstring setupLastFolder(const std::wstring& path)
{
    std::wstring folder = setupWithoutSeparator(path);
    size_t at = folder.find_last_of(L"/\\");
    std::wstring last = at == std::wstring::npos ? folder : folder.substr(at + 1);
    // What is left of a drive root is "C:", which is a drive and not a folder name, so it counts
    // as none. "C:/Client/bin/x/60500/" gives "60500".
    return last.find(L':') == std::wstring::npos ? last : std::wstring();
}

/* The parent folder of a folder path, with its separator; empty when there is none. */
std::wstring setupParentFolder(const std::wstring& path)
{
    std::wstring folder = setupWithoutSeparator(path);
    size_t at = folder.find_last_of(L"/\\");
    // A bare name such as "60500" and a path that is only a root have no parent.
    // "C:/Client/bin/x/60500/" gives "C:/Client/bin/x/", ready for a sibling's name to be added.
    if (at == std::wstring::npos || at + 1 >= folder.size())
        return std::wstring();
    return folder.substr(0, at + 1);
}

/* A pattern for the searches, which take the first blank-separated word of what they are
   given: the default client folder holds a blank. */
SetupTString setupQuoted(const std::wstring& path)
{
    return setupT(L"\"" + path + L"\"");
}

// The attributes are asked for without the trailing separator. An empty path is turned away first,
// and a plain file of that name gives false.
bool setupFolderExists(const std::wstring& folder)
{
    UInt32 attributes = 0;
    return !folder.empty() &&
           mdlFile_getFileAttributes(setupWithoutSeparator(folder).c_str(), &attributes) == SUCCESS &&
           (attributes & FILEATTR_DIRECTORY);
}

bool setupMakeFolder(const std::wstring& folder)
{
    if (!setupFolderExists(folder))
        ovWinAPI_makeDirectory(setupWithoutSeparator(folder).c_str());
    // The answer comes from the disk, not from the creating call, so a folder that somebody else
    // made in the meantime counts as success.
    return setupFolderExists(folder);
}

/* The names in a folder (not "." and ".."), with whether each is a folder. */
std::vector<std::pair<std::wstring, bool>> setupFolderEntries(const std::wstring& folder)
{
    std::vector<std::pair<std::wstring, bool>> entries;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((setupWithSeparator(folder) + L"*").c_str(), &data);
    // A missing or unreadable folder gives the same empty list as an empty one; callers that need
    // to know the difference ask setupFolderExists.
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do
    {
        if (std::wcscmp(data.cFileName, L".") != 0 && std::wcscmp(data.cFileName, L"..") != 0)
            entries.emplace_back(data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(find, &data));
    // The search is closed before the list is handed back, so setupRemoveFolder deletes with no
    // search open on the folder.
    FindClose(find);
    return entries;
}

// An entry of either kind counts, a subfolder too. False also covers a folder that does not exist.
bool setupHoldsFiles(const std::wstring& folder)
{
    return !setupFolderEntries(folder).empty();
}

// Counts the files directly in the folder and not those in subfolders, which matches the file
// search whose result setupCopyProgramFiles compares it with.
int setupFileCount(const std::wstring& folder)
{
    int files = 0;
    for (const auto& entry : setupFolderEntries(folder))
        files += entry.second ? 0 : 1;
    return files;
}

/* Removes a folder this update made, with what it put there. */
void setupRemoveFolder(const std::wstring& folder)
{
    // Works from a finished list and empties subfolders first, because _wrmdir removes only an
    // empty folder. Failures are not reported: a locked file stays, and with it the folders above
    // it.
    for (const auto& [name, isFolder] : setupFolderEntries(folder))
    {
        std::wstring path = setupWithSeparator(folder) + name;
        if (isFolder)
            setupRemoveFolder(path);
        else
            _wremove(path.c_str());
    }
    _wrmdir(setupWithoutSeparator(folder).c_str());
}

/* The networked-workspace file the host application file includes, unexpanded. */
std::wstring setupNetworkedWorkspaceFile()
{
    WChar format[256] = L"";
    qxTChar_towcs(format, qxMisc_getMSFormatString(true), 255);
    std::wstring name = format;
    // Blanks in the host's name become underscores before it goes into the file name: "A B" gives
    // "..._for_A_B.cfg". The server folder stays a variable, and setupExpanded resolves it where a
    // real path is needed.
    std::replace(name.begin(), name.end(), L' ', L'_');
    return L"$(" + std::wstring(L"" SERVERSETUP_SERVER_DIR_VAR) + L")Config\\Networked_Workspace_Settings_for_" +
           name + L".cfg";
}

std::wstring setupExpanded(const std::wstring& expression)
{
    std::vector<TChar> buffer(2 * SERVERSETUP_MAX_PATH + 2, 0);
    // An expression that cannot be expanded gives an empty string, which setupCheckApplConfigFile
    // treats as a file that was not found.
    if (qxConfig_expandN(buffer.data(), setupT(expression).c_str(), 2 * SERVERSETUP_MAX_PATH + 1) != QX_SUCCESS)
        return std::wstring();
    WChar wide[2 * SERVERSETUP_MAX_PATH + 2] = L"";
    qxTChar_towcs(wide, buffer.data(), 2 * SERVERSETUP_MAX_PATH + 1);
    return wide;
}

/* Writes the host application file whole into a file beside it, then puts it in the old
   one's place, whose permissions it keeps (the file may be shared by the computer's users). */
bool setupWriteApplConfigFile(const std::wstring& file, const std::wstring& networked)
{
    char include[2 * SERVERSETUP_MAX_PATH + 2] = "";
    // The configuration file is written in 8-bit text, so the wide name is converted first. It is
    // the unexpanded name, which leaves the server folder for the host to resolve when it reads
    // the file.
    qxData_wideToCp1252Field(include, sizeof include - 1, networked.c_str());
    WChar temporary[MAXFILELENGTH] = L"";
    if (qxFile_getTemporaryBesideW(temporary, file.c_str()) != QX_SUCCESS || !temporary[0])
        return false;
    FILE* out = qxFile_fopen(setupT(temporary).c_str(), TEXT("wb"));
    bool written = out != nullptr;
    if (out)
    {
        // Each write is tested and the chain stops at the first that fails, as on a full disk.
        // "%%" puts one percent sign into the file.
        written = std::fprintf(out, "#\n# %s\n#\n",
                               "Include the template client configuration file located on the server, if it is "
                               "found.") > 0 &&
                  std::fprintf(out, "%%if !defined (%s)\n", SERVERSETUP_SERVER_DIR_VAR) > 0 &&
                  std::fprintf(out, "\t%%if exists (%s)\n", include) > 0 &&
                  std::fprintf(out, "\t\t%%include %s\n", include) > 0 && std::fprintf(out, "\t%%endif\n%%endif\n") > 0;
        // fclose stands first in the condition so that the file is closed even after a failed
        // write. Its own result counts too, as buffered text may reach the disk only then.
        written = std::fclose(out) == 0 && written;
    }
    // The old file is touched only when the new one is complete and closed; after a failure just
    // the temporary file is removed.
    written = written && qxFile_replaceWithTemporaryW(file.c_str(), temporary, false) == QX_SUCCESS;
    if (!written)
        _wremove(temporary);
    return written;
}

/* Brings the host application file to include the server's networked-workspace settings. */
void setupCheckApplConfigFile(Int32* step)
{
    WChar applFile[SERVERSETUP_MAX_PATH + 1] = L"";
    if (serverSetup_getApplConfigFile(applFile) != 0)
    {
        /* a cut name would be another file: nothing is read or written */
        setupLogStep(step, 0, L"%d) ERROR: The application config file cannot be named: its path is too long. It is "
                              L"left unchanged.",
                     step ? *step : 0);
        return;
    }
    if (qxFile_existsW(applFile))
    {
        int version = 0;
        // An undefined version counts as 0, which is below the limit, so the file is written
        // again.
        if (qxConfig_getInteger(TEXT("_QUILLMARSH_CLIENT_VERSION"), &version) != QX_SUCCESS)
            version = 0;
        // The file is kept from version 60500 on; 60499 and anything lower leads to the rewrite
        // below.
        if (version > 60499)
        {
            setupLogStep(step, 2, L"%d) Application config file found at '%ls'. Current client version is version: %d.",
                         step ? *step : 0, applFile, version);
            return;
        }
        setupLogStep(step, 0, L"%d) Application config file at '%ls' has client version: %d. Forcing update.",
                     step ? *step : 0, applFile, version);
    }
    else
    {
        // The file is missing, but both folders are already defined from elsewhere, so there is
        // nothing for it to add and none is created.
        if (qxConfig_exists(TEXT(SERVERSETUP_CLIENT_DIR_VAR)) && qxConfig_exists(TEXT(SERVERSETUP_SERVER_DIR_VAR)))
            return;
        setupLogStep(step, 0,
                     L"%d) WARNING: Application config file not found at '%ls'. Client dir and Server dir locations are "
                     L"not defined by current configuration.",
                     step ? *step : 0, applFile);
    }

    std::wstring networked = setupNetworkedWorkspaceFile();
    std::wstring networkedExpanded = setupExpanded(networked);
    setupLogStep(step, 0,
                 L"%d) Creating local Bentley config file found at '%ls'. Network configuration file defined at '%ls'.",
                 step ? *step : 0, applFile, networkedExpanded.c_str());
    // The host file is written only if the file it is to include can be found now. Otherwise an
    // unreachable server would cost the user the present settings.
    if (!networkedExpanded.empty() && qxFile_existsW(networkedExpanded.c_str()))
    {
        if (!setupWriteApplConfigFile(applFile, networked))
            setupLogStep(step, 0, L"%d) ERROR: Application config file '%ls' could not be written. It is left unchanged.",
                         step ? *step : 0, applFile);
    }
    else
        setupLogStep(step, 0,
                     L"%d) WARNING: Network configuration file '%ls' could not be located. Configuration file '%ls' is "
                     L"left unchanged",
                     step ? *step : 0, networkedExpanded.c_str(), applFile);
}

int setupUpdateFromServer(const std::wstring& serverBin, const std::wstring& clientBin)
{
    char clientConfig[SERVERSETUP_MAX_PATH + 1] = "";
    /* the version is rewritten there after the copy: a file that cannot be named fails first */
    if (serverSetup_getClientConfigFile(clientConfig, gSettings.dialog.install.cClientDirA) != QX_SUCCESS)
    {
        setupLog(0, L"WARNING: The client configuration file cannot be named below '%ls'",
                 setupWide(gSettings.dialog.install.cClientDirA).c_str());
        return QX_ERROR;
    }
    return serverSetup_updateAppFiles(serverBin.c_str(), clientBin.c_str(), setupWide(clientConfig).c_str(), 1);
}

/* Ends the update section with its closing line. */
int setupEndUpdate(int result, const std::wstring& version)
{
    // Each return of serverSetup_updateAppFiles goes through here, so the section opened there
    // with comLog_beginLog is closed once, on failure as well. result passes through unchanged,
    // which lets the caller return this call directly.
    if (result != 0)
        setupLog(0, L"WARNING: Update unsuccessful");
    else
        setupLog(0, L"Update to version '%ls' successful", version.c_str());
    comLog_endLog(TEXT("Update client files"), 0);
    return result;
}

/* Copies the server's program files into a new sibling of destination and renames it into
   place once every file is there, so a broken copy never passes for a finished one. */
int setupCopyProgramFiles(const std::wstring& serverBinPath, const std::wstring& destination)
{
    std::wstring target = setupWithoutSeparator(destination);
    // The staging folder lies beside the target, hence on the same volume, so the last step is a
    // rename and not a second copy: ".../60500" is filled as ".../60500.copying".
    std::wstring staging = target + L".copying";
    /* a leftover of an interrupted update is ours to replace */
    if (setupFolderExists(staging))
        setupRemoveFolder(staging);

    // Repeats until the folder exists or the user gives up. asked is kept across the rounds and
    // handed to each question. Nothing has been copied at this point, so cancelling leaves nothing
    // to clear away.
    for (int asked = 0; !setupMakeFolder(staging);)
    {
        std::wstring question = L"WARNING: Could not create local directory:\n '" + destination +
                                L"'\n\nCheck that you have correct permissions and that no other application has "
                                L"this directory locked.\n\nPress 'OK' to try again, or 'Cancel' to abort.";
        if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_QUESTION, question.c_str()) == ACTIONBUTTON_CANCEL)
        {
            setupLog(0, L"User cancelled create dir: '%ls' after i/o error.", destination.c_str());
            return QX_ERROR;
        }
    }

    int expected = setupFileCount(serverBinPath), copied = 0, cancelled = 0;
    int status = qxFile_copyExt(setupT(setupWithSeparator(staging)).c_str(),
                                setupQuoted(setupWithSeparator(serverBinPath) + L"*.*").c_str(), QXFILE_FIND_FILES, true,
                                &copied, nullptr, &cancelled);
    // A successful status alone is not enough: the copy may have been cancelled or have missed
    // files. With 12 files on the server and 11 copied it counts as failed, and so does a server
    // folder without files.
    if (status == QX_SUCCESS && (cancelled != 0 || copied < expected || expected == 0))
        status = QX_ERROR;
    if (status == QX_SUCCESS && !MoveFileExW(staging.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        status = QX_ERROR;
    // Without this a partial copy would stay on the disk beside the real versions until the next
    // update.
    if (status != QX_SUCCESS)
        setupRemoveFolder(staging);
    return status;
}

} // namespace

// The client folder itself must exist, while for the server its "bin" subfolder is tested, since
// the program files come from there. A null serverDir skips the server test; a null clientDir is
// an error.
int serverSetup_verifyPaths(const wchar_t* clientDir, const wchar_t* serverDir)
{
    if (!clientDir || !setupFolderExists(clientDir))
        return QX_ERROR;
    if (serverDir && !setupFolderExists(setupWithSeparator(serverDir) + L"bin"))
        return QX_ERROR;
    return QX_SUCCESS;
}

// Decides from the two version variables and does not look at the files. With checkClientUpdates
// and force both on the answer is yes before any version is read, so undefined or equal versions
// do not matter then. With just one of them on, both versions must be defined and differ. With
// neither, a difference is logged and the answer is no.
bool serverSetup_isClientUpdateRequired(bool checkClientUpdates, bool force, Int32* step)
{
    if (checkClientUpdates && force)
    {
        setupLogStep(step, 1, L"%d) Forcing local update for client.", step ? *step : 0);
        return true;
    }
    std::wstring client, server;
    if (!setupVariable(client, L"_QUILLMARSH_CLIENT_VERSION", 127) ||
        !setupVariable(server, L"_QUILLMARSH_SERVER_VERSION", 127))
    {
        setupLogStep(step, 1, L"%d) Abort local update for client, server or client version is not defined.",
                     step ? *step : 0);
        return false;
    }
    // Compares the versions as text without regard to case, for equality only: a server with a
    // lower version than the client is also a mismatch, and the client then follows it down.
    if (_wcsicmp(client.c_str(), server.c_str()) == 0)
    {
        setupLogStep(step, 2, L"%d) Server and client version match v%ls.", step ? *step : 0, server.c_str());
        return false;
    }
    if (force || checkClientUpdates)
    {
        setupLogStep(step, 0, L"%d) %ls upgrade of client (%ls) to server version (%ls) due to mismatch.",
                     step ? *step : 0, force ? L"Forced" : L"New version", client.c_str(), server.c_str());
        return true;
    }
    setupLogStep(step, 1,
                 L"%d) Server version is v%ls, Client version is v%ls. Skipping update due to local client path "
                 L"existing.",
                 step ? *step : 0, server.c_str(), client.c_str());
    return false;
}

// Reads the two program folders from the configuration, then either updates an existing client or
// sets up a missing one. QX_ERROR also stands for "no update needed", so callers cannot take it as
// a sign that something broke. A null step merely silences the numbered lines.
int serverSetup_checkForUpdates(bool force, Int32* step)
{
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    std::wstring serverBin, clientBin;
    if (!setupVariable(serverBin, L"QUILLMARSH_SERVER_BIN_PATH", SERVERSETUP_MAX_PATH))
        return QX_ERROR;
    // Runs before the client's program folder is looked up, so the host file is also brought up to
    // date where that variable is not defined yet.
    setupCheckApplConfigFile(step);
    if (!setupVariable(clientBin, L"QUILLMARSH_CLIENT_BIN_PATH", SERVERSETUP_MAX_PATH))
        return QX_ERROR;
    setupLogStep(step, 2, L"%d) Client bin path defined at '%ls'.", step ? *step : 0, clientBin.c_str());

    // An existing folder follows the caller's force flag. A missing one is treated as forced
    // further down, whatever the caller passed.
    if (setupFolderExists(clientBin))
    {
        if (serverSetup_isClientUpdateRequired(install.bCheckClientUpdates, force, step))
        {
            setupLogStep(step, 1, L"%d) Client binaries update required. Older Client bin directory already exists",
                         step ? *step : 0);
            return setupUpdateFromServer(serverBin, clientBin);
        }
        setupLogStep(step, 1, L"%d) Client update not required. Client bin directory %ls already exists",
                     step ? *step : 0, clientBin.c_str());
        return QX_ERROR;
    }

    setupLogStep(step, 0, L"%d) Client bin path not found at '%ls'. Forcing local update.", step ? *step : 0,
                 clientBin.c_str());
    // With force set to true, "no" remains possible only while automatic updates are off: when a
    // version is undefined or both versions are equal.
    if (!serverSetup_isClientUpdateRequired(install.bCheckClientUpdates, true, step))
    {
        setupLogStep(step, 1, L"%d) Update of Client binaries not required.", step ? *step : 0);
        return QX_ERROR;
    }
    setupLogStep(step, 0, L"%d) Update of Client binaries required.", step ? *step : 0);
    // The settings hold 8-bit paths, while the folder checks and the log lines take wide ones.
    std::wstring clientDir = setupWide(install.cClientDirA), serverDir = setupWide(install.cServerDirA);
    if (serverSetup_verifyPaths(clientDir.c_str(), serverDir.c_str()) != QX_SUCCESS)
    {
        setupLogStep(step, 0,
                     L"%d) Server path '%ls' and Client path '%ls' could not be verified. Aborting client update.",
                     step ? *step : 0, serverDir.c_str(), clientDir.c_str());
        return QX_ERROR;
    }
    if (install.iClientInstall == 0)
        return QX_ERROR;
    if (!setupMakeFolder(clientBin) || !setupFolderExists(serverBin))
    {
        setupLogStep(step, 0, L"%d) Server path '%ls' or Client path '%ls' does not exist. Aborting client update.",
                     step ? *step : 0, serverBin.c_str(), clientBin.c_str());
        return 0;
    }
    int result = setupUpdateFromServer(serverBin, clientBin);
    /* an empty program folder left by a failed update would pass for an installed client
       at the next start, which then never copies again */
    if (result != QX_SUCCESS && !setupHoldsFiles(clientBin))
        setupRemoveFolder(clientBin);
    return result;
}

// Copies the server's version into a folder beside the client's present one, and only then writes
// the new version into the configuration file, so that file is not pointed at a version whose copy
// failed. Versions are taken from the last folder of each path: server ".../60600/" and client
// ".../60500/" give the destination ".../60600/". The older folder is left in place.
int serverSetup_updateAppFiles(const wchar_t* serverBinPath, const wchar_t* clientBinPath,
                               const wchar_t* clientConfigFile, int /*ignored*/)
{
    comLog_beginLog(TEXT("Update client files"), 0);
    std::wstring serverVersion;
    if (!serverBinPath || !serverBinPath[0] || !clientBinPath || !clientBinPath[0])
    {
        // Set when the server path is present, so the client path must be the missing one. If both
        // are missing, the message names the server.
        bool onlyClient = serverBinPath && serverBinPath[0];
        setupLog(1, L"WARNING: %ls binary path was undefined", onlyClient ? L"client" : L"server");
        return setupEndUpdate(QX_ERROR, serverVersion);
    }
    serverVersion = setupLastFolder(serverBinPath);
    if (serverVersion.empty())
    {
        setupLog(0, L"WARNING: Couldn't get version from server bin path '%ls'", serverBinPath);
        return setupEndUpdate(QX_ERROR, serverVersion);
    }
    setupLog(1, L"Server bin dir = '%ls', server version = '%ls'", serverBinPath, serverVersion.c_str());

    bool rewriteVersion = false;
    std::wstring clientVersion = setupLastFolder(clientBinPath);
    if (!clientVersion.empty())
        setupLog(1, L"Client version = '%ls'", clientVersion.c_str());
    if (_wcsicmp(clientVersion.c_str(), serverVersion.c_str()) != 0)
    {
        // A second guard beside serverSetup_isClientUpdateRequired, which can answer yes with
        // automatic updates off if it is forced. The copy is still refused here when the folder
        // names differ.
        if (!gSettings.dialog.install.bCheckClientUpdates)
        {
            if (clientVersion.empty())
                setupLog(1, L"ERROR: Client version not set");
            else
                setupLog(1,
                         L"Client version %ls differs from server version %ls, but auto-updates are disabled "
                         L"(QUILLMARSH_CHECK_CLIENT_UPDATES = 0).",
                         clientVersion.c_str(), serverVersion.c_str());
            setupLog(0, L"Client update skipped");
            return setupEndUpdate(QX_ERROR, serverVersion);
        }
        setupLog(1, L"Client version %ls differs from server version %ls, auto-update scheduled", clientVersion.c_str(),
                 serverVersion.c_str());
        rewriteVersion = true;
    }
    else
        setupLog(1, L"No client update required, running latest version %ls", serverVersion.c_str());

    std::wstring parent = setupParentFolder(clientBinPath);
    if (parent.empty())
    {
        setupLog(0, L"WARNING: Couldn't get parent dir of '%ls'", clientBinPath);
        return setupEndUpdate(QX_ERROR, serverVersion);
    }
    std::wstring destination = parent + serverVersion + L"/";
    if (destination.size() > SERVERSETUP_MAX_PATH + 1)
        return setupEndUpdate(QX_ERROR, serverVersion);
    setupLog(1, L"Finding files in '%ls'", destination.c_str());

    int result = 0;
    if (setupFolderExists(destination) && setupHoldsFiles(destination))
    {
        setupLog(1, L"Destination files exist in '%ls', skipping local file copy.", destination.c_str());
        setupLog(0, L"File copy ignored due to existing files in '%ls'", destination.c_str());
    }
    else
    {
        result = setupCopyProgramFiles(serverBinPath, destination);
        if (result != QX_SUCCESS)
        {
            setupLog(0, L"File copy failed to copy any files from '%ls' to '%ls', skipping local file copy.",
                     serverBinPath, destination.c_str());
            return setupEndUpdate(result, serverVersion);
        }
        setupLog(0, L"Files successfully copied from '%ls' to '%ls'", serverBinPath, destination.c_str());
    }

    if (!rewriteVersion)
        setupLog(2, L"No update of local config file required");
    else
    {
        int status = clientConfigFile ? mdlSystem_rewriteCfgVarFile(clientConfigFile, L"_QUILLMARSH_CLIENT_VERSION",
                                                                    serverVersion.c_str())
                                      : QX_ERROR;
        if (status != SUCCESS)
        {
            setupLog(0, L"Config file '%ls' could not be updated with the new version '%ls', error %d",
                     clientConfigFile ? clientConfigFile : L"", serverVersion.c_str(), status);
            result = status;
        }
        else
            setupLog(0, L"Config file successfully updated to version '%ls'", serverVersion.c_str());
    }
    return setupEndUpdate(result, serverVersion);
}

/* ---- server version upgrade ---- */

int serverSetup_getServerUpdateVersions(const wchar_t* serverBinPath, wchar_t* current, wchar_t* newest)
{
    if (!serverBinPath || !current || !newest)
        return QX_ERROR;
    TChar value[65] = {};
    if (qxConfig_getStringExt(TEXT("_QUILLMARSH_SERVER_VERSION"), value, 64, TEXT("\"")) != QX_SUCCESS)
        return QX_ERROR;
    qxTChar_towcs(current, value, 64);
    std::wstring parent = setupParentFolder(serverBinPath);
    if (parent.empty())
        return QX_ERROR;
    return serverSetup_getHighestVersionName(newest, parent.c_str()) == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
}

bool serverSetup_isServerUpdateRequired(const wchar_t* serverBinPath)
{
    wchar_t current[65] = L"", newest[65] = L"";
    if (serverSetup_getServerUpdateVersions(serverBinPath, current, newest) != QX_SUCCESS)
        return false;
    return std::wcstol(current, nullptr, 10) < std::wcstol(newest, nullptr, 10);
}
