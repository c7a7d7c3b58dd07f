/* The per-user cache folder of the current feature-table login. */
#include "fDict.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "mainSettings.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxTChar.h"

namespace {

// Builds the path of the cache folder, or of a file in it, and reports whether it exists. The
// levels are appended one by one, each closed with a separator, and login and table names are
// first reduced to a single level. Settings and configuration variables are read again on every
// call, so the path follows the current login. The length is checked before any folder is made.
typedef std::basic_string<TChar> TString;

TString toT(const std::wstring& w)
{
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out.data();
}

/* the login's 8-bit names, Windows-1252 like every stored 8-bit text */
template <size_t N> std::wstring loginName(const char (&field)[N])
{
    WChar name[N];
    qxData_wideFromCp1252Field(name, N, field, N);
    return name;
}

std::wstring expandedVariable(const WChar* name)
{
    WChar value[MAXFILELENGTH];
    // A variable that cannot be read gives an empty text, which the caller treats like one that is
    // not set.
    return qxConfig_getStringW(name, value, MAXFILELENGTH - 1) == QX_SUCCESS ? std::wstring(value) : std::wstring();
}

/* A login or table name stays one name inside the cache folder: no separators, and
   never "." or "..". */
std::wstring confined(std::wstring name)
{
    // A name such as "..\x" becomes ".._x" and no longer leads out of the folder.
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\')
            c = L'_';
    if (name == L"." || name == L"..")
        name = L"_";
    return name;
}

void addFolder(std::wstring& path, const std::wstring& folder)
{
    // An empty name adds no level, so an unset platform leaves no doubled separator.
    if (folder.empty())
        return;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'/';
    path += folder;
    path += L'/';
}

} // namespace

int fDict_getCachePath(wchar_t* path, const wchar_t* /*userName*/, const wchar_t* databaseName,
                       const wchar_t* disciplineName, int storageMode, const wchar_t* tableName,
                       const wchar_t* extension, bool create)
{
    if (!path)
        return QX_ERROR;
    std::wstring folder = expandedVariable(L"QUILLMARSH_CACHE_DIR");
    if (folder.empty())
    {
        folder = expandedVariable(L"APPDATA");
        addFolder(folder, L"Olvenna Software/Quillmarsh Client/Cache");
        addFolder(folder, expandedVariable(L"QUILLMARSH_CURRENT_CAD_PLATFORM"));
    }
    wchar_t version[32];
    std::swprintf(version, 32, L"%d.%d", gSettings.appVersion.release, gSettings.appVersion.major);
    addFolder(folder, version);
    // A name given by the caller goes before the login's; the login's is used only for null, not
    // for an empty text.
    if (storageMode == STORAGE_MODE_DICTIONARY)
        addFolder(folder, confined(disciplineName ? disciplineName : loginName(gSettings.login.Discipline)));
    else
        addFolder(folder, confined(databaseName ? databaseName : loginName(gSettings.login.cDatabaseNameA)));

    std::wstring result = folder;
    bool isFile = tableName && *tableName;
    if (isFile)
    {
        std::wstring file = tableName;
        if (extension && *extension)
            file += std::wstring(L".") + extension;
        // Confined with its extension attached, so a separator in either part is replaced.
        result += confined(file);
    }
    /* a cut path would name, and a delete remove, another file */
    if (qxTChar_copyWholeW(path, MAXFILELENGTH, result.c_str()) != QX_SUCCESS)
    {
        path[0] = 0;
        return QX_ERROR;
    }

    TString folderT = toT(folder);
    // The folders are made before the file is looked for, so a saver can write there even though
    // the status is still non-zero.
    if (create && qxFile_ensurePathExists(folderT.c_str(), true) != QX_SUCCESS)
        return QX_ERROR;
    if (isFile)
        return qxFile_existsW(result.c_str()) ? QX_SUCCESS : QX_ERROR;
    return qxFile_dirExists(folderT.c_str()) ? QX_SUCCESS : QX_ERROR;
}
