/* File DSN files: finding one along a search path, reading, replacing or adding a key,
   and copying one for another driver. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlStringList.h"
#include "qxDB.h"
#include "qxDialog.h"
#include "qxFile.h"
#include "qxFileList.h"
#include "qxFileTemp.h"
#include "qxString.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "qxWChar.h"
#include "winCrt.h"

#define KEY_SIZE   512
#define VALUE_SIZE 1536

/* A line that starts (after blanks) with "#" is a comment: elsewhere "#" is part of the
   text, as in a path "C:\\Proj#2\\plan.mdb". */
static bool isComment(const WChar* line)
{
    while (*line == L' ' || *line == L'\t')
        ++line;
    return *line == L'#';
}

/* The line's key (before "=", blanks trimmed); the characters used, 0 when the line has no
   key ended by "=" or is a comment. */
static int lineKey(std::wstring& key, const WChar* line)
{
    key.clear();
    if (isComment(line))
        return 0;
    const WChar* equals = wcschr(line, L'=');
    if (!equals)
        return 0;
    const WChar* a = line;
    const WChar* b = equals;
    while (a < b && (*a == L' ' || *a == L'\t'))
        ++a;
    while (b > a && (b[-1] == L' ' || b[-1] == L'\t'))
        --b;
    if (a < b && *a == L'"' && b[-1] == L'"' && b - a >= 2)
        ++a, --b;
    key.assign(a, b);
    return key.empty() || key.size() >= KEY_SIZE ? 0 : int(equals - line) + 1;
}

/* The value after the "=": a quoted value (CSV rules) or the rest of the line, blanks
   around it trimmed, as the driver manager reads it. */
static std::wstring lineValue(const WChar* text)
{
    while (*text == L' ' || *text == L'\t')
        ++text;
    std::wstring value;
    if (*text == L'"')
    {
        for (++text; *text; ++text)
        {
            if (*text == L'"' && text[1] == L'"')
                value += *++text;
            else if (*text == L'"')
                break;
            else
                value += *text;
        }
        return value;
    }
    value = text;
    while (!value.empty() && (value.back() == L' ' || value.back() == L'\t' || value.back() == L'\r'))
        value.pop_back();
    return value;
}

/* The value as written: quoted only when the reader would otherwise change it (blanks at
   either end, a leading quote), since the driver manager takes quotes as text. */
static std::wstring writtenValue(const WChar* value)
{
    const size_t n = wcslen(value);
    const bool   needsQuotes = n > 0 && (value[0] == L' ' || value[0] == L'\t' || value[0] == L'"' ||
                                       value[n - 1] == L' ' || value[n - 1] == L'\t');
    if (!needsQuotes)
        return value;
    std::wstring quoted = L"\"";
    for (const WChar* c = value; *c; ++c)
    {
        if (*c == L'"')
            quoted += L'"';
        quoted += *c;
    }
    return quoted + L'"';
}

/* The line's text, wide, from its bytes in the host's code page (the text file's reading). */
static std::wstring wideLine(const std::string& bytes)
{
    std::vector<WChar> wide(bytes.size() + 1, 0);
    int n = mdlCnv_convertMultibyteToUnicode(bytes.c_str(), int(bytes.size()), wide.data(), int(wide.size()));
    return n > 0 ? std::wstring(wide.data()) : std::wstring();
}

static std::string bytesOf(const std::wstring& text)
{
    std::vector<char> bytes(4 * text.size() + 1, 0);
    int n = mdlCnv_convertUnicodeToMultibyte(text.c_str(), -1, bytes.data(), int(bytes.size()));
    return n > 0 ? std::string(bytes.data()) : std::string();
}

int qxDB_findFileDSN(WChar* path, const WChar* name, const WChar* searchPath)
{
    if (!name || !searchPath)
        return QX_ERROR;
    if (path)
        qxString_copyNW(path, name, MAXFILELENGTH - 1);
    if (!*searchPath)
        return QX_ERROR;
    // the whole list: a cut one loses its later folders
    std::vector<TChar> search(4 * wcslen(searchPath) + 1, 0);
    qxTChar_fromwcs(search.data(), searchPath, search.size() - 1);
    StringListP files = nullptr;
    if (qxFileList_fromString(&files, search.data()) <= 0 || !files)
        return QX_ERROR;
    int status = QX_ERROR;
    long count = mdlStringList_size(files);
    for (long i = 0; i < count && status != QX_SUCCESS; ++i)
    {
        MSWChar* file = nullptr;
        if (mdlStringList_getMember(&file, nullptr, files, i) != SUCCESS || !file)
            continue;
        WChar base[MAXNAMELENGTH] = L"";
        qxFile_parseNameW(file, nullptr, nullptr, base, nullptr);
        if (qxWChar_cmpi(base, name) == 0)
        {
            if (path)
                qxString_copyNW(path, file, MAXFILELENGTH - 1);
            status = QX_SUCCESS;
        }
    }
    mdlStringList_destroy(files);
    return status;
}

int qxDB_getKeyValueFromFileDSN(WChar* out, const WChar* key, const WChar* path, int size, bool lastWins)
{
    if (!path || !key)
        return QX_ERROR;
    TChar filePath[MAXFILELENGTH];
    qxTChar_fromwcs(filePath, path, MAXFILELENGTH - 1);
    QXTextFile file{};
    if (qxTextFile_open(&file, filePath, QXTEXTFILE_READ) != QX_SUCCESS)
        return QX_ERROR;
    bool         found = false;
    std::wstring value;
    TChar*       line = nullptr;
    while (qxTextFile_getTStringP(&file, &line) == QX_SUCCESS)
    {
        std::vector<WChar> wide(4 * qxTChar_strlen(line) + 1, 0);
        qxTChar_towcs(wide.data(), line, wide.size() - 1);
        std::wstring lineKeyText;
        int          used = lineKey(lineKeyText, wide.data());
        if (used && qxWChar_cmpi(lineKeyText.c_str(), key) == 0)
        {
            value = lineValue(wide.data() + used);
            found = true;
        }
        qxTextFile_freeTString(&line);
        if (found && !lastWins)
            break;
    }
    qxTextFile_freeTString(&line);
    qxTextFile_close(&file);
    if (!found)
        return QX_ERROR;
    if (out && size > 0)
    {
        // the whole value or nothing: a cut path names another database
        if (value.size() > size_t(size) - 1)
            return QX_ERROR;
        std::wmemcpy(out, value.c_str(), value.size() + 1);
    }
    return QX_SUCCESS;
}

int qxDB_setKeyValueInFileDSN(bool* found, const WChar* path, const WChar* key, const WChar* value, bool appendIfMissing)
{
    if (found)
        *found = false;
    // the text file's limits: a longer key or value is refused, never stored cut
    if (!path || !key || !value || !*key || wcslen(key) >= KEY_SIZE || wcslen(value) >= VALUE_SIZE)
        return QX_ERROR;
    // one line a key: a line break would end the value and start a line of its own
    if (wcspbrk(value, L"\r\n"))
        return QX_ERROR;
    FILE* in = _wfopen(path, L"rb");
    if (!in)
        return QX_ERROR;
    std::string bytes;
    char        piece[4096];
    size_t      n;
    while ((n = std::fread(piece, 1, sizeof piece, in)) > 0)
        bytes.append(piece, n);
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed)
        return QX_ERROR;

    // lines other than the key's are copied as their bytes, line ends included
    const std::string replaced = bytesOf(std::wstring(key) + L"=" + writtenValue(value));
    std::string       text;
    bool              keyFound = false, wroteLine = false;
    for (size_t start = 0; start < bytes.size();)
    {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string lineBytes = bytes.substr(start, end - start);
        std::string ending;
        while (!lineBytes.empty() && (lineBytes.back() == '\n' || lineBytes.back() == '\r'))
            ending.insert(ending.begin(), lineBytes.back()), lineBytes.pop_back();
        std::wstring lineKeyText;
        if (lineKey(lineKeyText, wideLine(lineBytes).c_str()) && qxWChar_cmpi(lineKeyText.c_str(), key) == 0)
        {
            keyFound = true;
            text += replaced + (ending.empty() ? "\n" : ending);
        }
        else
            text += lineBytes + (ending.empty() ? "\n" : ending);
        wroteLine = true;
        start = end;
    }
    if (!keyFound && appendIfMissing)
    {
        // the key's own line feed, then the line end the line writer adds
        text += replaced + "\n\n";
        keyFound = wroteLine = true;
    }
    if (!wroteLine)
        return QX_ERROR;   // an empty File DSN and nothing to add: nothing is written

    // written beside the File DSN and put in its place in one step
    WChar temporary[MAXFILELENGTH] = L"";
    if (qxFile_getTemporaryBesideW(temporary, path) != QX_SUCCESS)
        return QX_ERROR;
    FILE* out = _wfopen(temporary, L"wb");
    bool  written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out)
        written = std::fclose(out) == 0 && written;
    int status = written ? qxFile_replaceWithTemporaryW(path, temporary, false) : QX_ERROR;
    if (status != QX_SUCCESS)
    {
        TChar remove[MAXFILELENGTH];
        qxTChar_fromwcs(remove, temporary, MAXFILELENGTH - 1);
        qxFile_remove(remove, 0, false, nullptr, nullptr);
        return QX_ERROR;
    }
    if (found)
        *found = keyFound;
    return QX_SUCCESS;
}

int qxDB_rewriteFileDSNDriver(bool* proceed, WChar* newPath, const WChar* oldPath, WChar* connect,
                              const WChar* searchPath, const WChar* driver)
{
    if (!proceed || !newPath || !oldPath || !connect)
        return QX_ERROR;
    WChar device[MAXDEVICELENGTH] = L"";
    WChar folder[MAXDIRLENGTH] = L"";
    WChar name[MAXNAMELENGTH] = L"";
    WChar extension[MAXEXTENSIONLENGTH] = L"";
    qxFile_parseNameW(oldPath, device, folder, name, extension);
    WChar proposedName[MAXNAMELENGTH + 8];
    swprintf(proposedName, MAXNAMELENGTH + 8, L"%ls (ACE)", name);
    WChar proposed[MAXFILELENGTH] = L"";
    qxFile_buildNameW(proposed, device, folder, proposedName, extension);

    *proceed = true;
    FileOpenParams params{};
    params.openFlags = FILEOPEN_REMEMBER_FOLDER;
    params.defaultFile = proposed;
    params.defaultFilter = L"*.dsn";
    params.filterList = L"*.dsn,ODBC File Data Sources [*.dsn]";
    params.defaultDir = searchPath;
    params.title = L"Create New File Data Source Name (DSN)";
    params.dialogId = 0;
    WChar chosen[MAXFILELENGTH];
    qxString_copyNW(chosen, proposed, MAXFILELENGTH - 1);
    if (qxDialog_requestSingleFileExt(chosen, &params) != QX_SUCCESS)
    {
        *proceed = false;
        return QX_ERROR;
    }
    /* the connection names the whole path or nothing is done: a cut one is another DSN */
    if (wcslen(chosen) + wcslen(L"DSN=") >= MAXFILELENGTH)
    {
        *proceed = false;
        return QX_ERROR;
    }
    qxString_copyNW(newPath, chosen, MAXFILELENGTH - 1);
    if (wcscmp(chosen, oldPath) != 0)
    {
        TChar to[MAXFILELENGTH];
        TChar from[MAXFILELENGTH];
        qxTChar_fromwcs(to, chosen, MAXFILELENGTH - 1);
        qxTChar_fromwcs(from, oldPath, MAXFILELENGTH - 1);
        if (qxFile_copy(to, from, 0, true) != QX_SUCCESS)
        {
            *proceed = false;
            return QX_ERROR;
        }
    }
    swprintf(connect, MAXFILELENGTH, L"DSN=%ls", chosen);
    // a File DSN without a DRIVER line gets one: the copy must name the new driver
    if (!driver || qxDB_setKeyValueInFileDSN(nullptr, chosen, L"DRIVER", driver, true) != QX_SUCCESS)
    {
        *proceed = false;
        return QX_ERROR;
    }
    return QX_SUCCESS;
}
