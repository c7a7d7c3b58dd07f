/* File DSN files: finding one along a search path, reading, replacing or adding a key,
   and copying one for another driver. */
#include <cwchar>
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

#define KEY_SIZE   512
#define VALUE_SIZE 1536

/* The line's key (before "=", blanks trimmed, '#' starts a comment); the characters
   used, 0 when the line has no key ended by "=". */
static int lineKey(TChar* key, const TChar* line)
{
    int used = qxStringToken_getTTokenExtN(key, line, TEXT(" \t"), TEXT(" \t"), nullptr, TEXT("="), TEXT("#"),
                                           TEXT("\""), KEY_SIZE - 1);
    if (used <= 0 || line[used - 1] != TEXT('=') || !key[0])
        return 0;
    return used;
}

int qxDB_findFileDSN(WChar* path, const WChar* name, const WChar* searchPath)
{
    if (!name || !searchPath)
        return QX_ERROR;
    if (path)
        qxString_copyNW(path, name, MAXFILELENGTH - 1);
    if (!*searchPath)
        return QX_ERROR;
    TChar search[MAXFILELENGTH];
    qxTChar_fromwcs(search, searchPath, MAXFILELENGTH - 1);
    StringListP files = nullptr;
    if (qxFileList_fromString(&files, search) <= 0 || !files)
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
    TChar wanted[KEY_SIZE];
    qxTChar_fromwcs(filePath, path, MAXFILELENGTH - 1);
    qxTChar_fromwcs(wanted, key, KEY_SIZE - 1);
    QXTextFile file{};
    if (qxTextFile_open(&file, filePath, QXTEXTFILE_READ) != QX_SUCCESS)
        return QX_ERROR;
    int status = QX_ERROR;
    TChar* line = nullptr;
    while (qxTextFile_getTStringP(&file, &line) == QX_SUCCESS)
    {
        TChar lineKeyText[KEY_SIZE];
        int used = lineKey(lineKeyText, line);
        if (used && qxTChar_strcmpi(lineKeyText, wanted) == 0)
        {
            TChar value[VALUE_SIZE] = TEXT("");
            qxStringToken_getTTokenExtN(value, line + used, TEXT(" \t"), TEXT(" \t"), nullptr, nullptr, TEXT("#"),
                                        TEXT("\""), VALUE_SIZE - 1);
            if (out && size > 0)
            {
                WChar wide[VALUE_SIZE];
                qxTChar_towcs(wide, value, VALUE_SIZE - 1);
                qxString_copyNW(out, wide, (size_t)size - 1);
            }
            status = QX_SUCCESS;
        }
        qxTextFile_freeTString(&line);
        if (status == QX_SUCCESS && !lastWins)
            break;
    }
    qxTextFile_freeTString(&line);
    qxTextFile_close(&file);
    return status;
}

int qxDB_setKeyValueInFileDSN(bool* found, const WChar* path, const WChar* key, const WChar* value, bool appendIfMissing)
{
    bool keyFound = false;
    int status = QX_ERROR;
    if (path && key && value)
    {
        TChar filePath[MAXFILELENGTH];
        TChar tempPath[MAXFILELENGTH];
        TChar keyText[KEY_SIZE];
        TChar valueText[VALUE_SIZE];
        qxTChar_fromwcs(filePath, path, MAXFILELENGTH - 1);
        qxTChar_fromwcs(keyText, key, KEY_SIZE - 1);
        qxTChar_fromwcs(valueText, value, VALUE_SIZE - 1);
        QXTextFile in{};
        QXTextFile out{};
        if (qxTextFile_open(&in, filePath, QXTEXTFILE_READ) == QX_SUCCESS)
        {
            if (qxFile_getTemporaryFilename(tempPath, nullptr, TEXT("tmp")) == QX_SUCCESS &&
                qxTextFile_open(&out, tempPath, QXTEXTFILE_WRITE) == QX_SUCCESS)
            {
                TChar* line = nullptr;
                bool writeFailed = false;
                while (!writeFailed && qxTextFile_getTStringP(&in, &line) == QX_SUCCESS)
                {
                    TChar lineKeyText[KEY_SIZE];
                    int used = lineKey(lineKeyText, line);
                    if (used && qxTChar_strcmpi(lineKeyText, keyText) == 0)
                    {
                        keyFound = true;
                        status = qxTextFile_putStringV(&out, TEXT("%s=%s"), keyText, valueText);
                    }
                    else
                        status = qxTextFile_putString(&out, line, 0);
                    writeFailed = status != QX_SUCCESS;
                    qxTextFile_freeTString(&line);
                }
                qxTextFile_freeTString(&line);
                if (!writeFailed && !keyFound && appendIfMissing)
                {
                    status = qxTextFile_putStringV(&out, TEXT("%s=%s\n"), keyText, valueText);
                    keyFound = true;
                }
                qxTextFile_close(&out);
                if (status == QX_SUCCESS)
                {
                    status = qxFile_copy(filePath, tempPath, 0, true);
                    if (status == QX_SUCCESS)
                        qxFile_remove(tempPath, 0, false, nullptr, nullptr);
                }
            }
            qxTextFile_close(&in);
        }
    }
    if (found)
        *found = keyFound;
    return status;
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
    if (qxDB_setKeyValueInFileDSN(nullptr, chosen, L"DRIVER", driver, false) != QX_SUCCESS)
    {
        *proceed = false;
        return QX_ERROR;
    }
    return QX_SUCCESS;
}
