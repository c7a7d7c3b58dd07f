#include <algorithm>
#include <cwchar>
#include <string>
#include <wchar.h>
#include "mdlModelRef.h"
#include "mdlElement.h"
#include "mdlTypes.h"
#include "qxDgnFile.h"
#include "qxDgnFileInternal.h"
#include "qxFile.h"
#include "qxString.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "winCrt.h"

/* copies at most n characters and terminates; a null source gives an empty text */
static void copyW(wchar_t* out, const wchar_t* in, size_t n)
{
    if (!out)
        return;
    out[0] = 0;
    if (in)
        qxString_copyNW(out, in, n);
}

void qxDgnFile_nameAndExtension(wchar_t* out, const wchar_t* path)
{
    wchar_t name[MAXFILELENGTH], ext[MAXFILELENGTH];
    qxFile_parseNameW(path, nullptr, nullptr, name, ext);
    qxFile_buildNameW(out, nullptr, nullptr, name, ext);
}

DgnModelRefP qxDgnFile_getActiveModel()
{
    return mdlModelRef_getActive();
}

int qxDgnFile_getActiveDgnName(wchar_t* out, bool fullPath)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    wchar_t path[MAXFILELENGTH];
    DgnFileP master = mdlDgnFileObj_getMasterFile();
    if (!master || mdlDgnFileObj_getFileName(path, MAXFILELENGTH, master) != SUCCESS)
        return QX_ERROR;
    if (fullPath)
        std::wcscpy(out, path);
    else
        qxDgnFile_nameAndExtension(out, path);
    return QX_SUCCESS;
}

bool qxDgnFile_isActive(const wchar_t* file, const wchar_t* model)
{
    wchar_t active[MAXFILELENGTH];
    if (!file || qxDgnFile_getActiveDgnName(active, true) != QX_SUCCESS)
        return false;
    wchar_t dev[MAXFILELENGTH], dir[MAXFILELENGTH], name[MAXFILELENGTH], ext[MAXFILELENGTH];
    qxFile_parseNameW(file, dev, dir, name, ext);
    bool same;
    if (!dev[0] && !dir[0] && name[0] && ext[0])
    {
        wchar_t activeName[MAXFILELENGTH];
        qxDgnFile_nameAndExtension(activeName, active);
        same = _wcsicmp(file, activeName) == 0;
    }
    else
        same = _wcsicmp(file, active) == 0;
    if (!same)
        return false;
    if (!model || !model[0])
        return true;
    wchar_t activeModel[QXDGNFILE_MODELNAME_SIZE];
    return mdlModelRef_getModelName(mdlModelRef_getActive(), activeModel, QXDGNFILE_MODELNAME_SIZE) == SUCCESS &&
           _wcsicmp(model, activeModel) == 0;
}

bool qxDgnFile_isModelActive(const wchar_t* model)
{
    wchar_t activeModel[QXDGNFILE_MODELNAME_SIZE];
    return model && mdlModelRef_getModelName(mdlModelRef_getActive(), activeModel, QXDGNFILE_MODELNAME_SIZE) == SUCCESS &&
           std::wcscmp(model, activeModel) == 0;
}

bool qxDgnFile_isActiveModel(DgnModelRefP model) { return mdlModelRef_isActiveModel(model); }
bool qxDgnFile_isRefModel(DgnModelRefP model) { return mdlModelRef_isReference(model); }
bool qxDgnFile_isSheetModel(DgnModelRefP model) { return mdlModelRef_isSheet(model); }
bool qxDgnFile_is3D(DgnModelRefP model) { return mdlModelRef_is3D(model); }
bool qxDgnFile_modelsAreSame(DgnModelRefP a, DgnModelRefP b) { return mdlModelRef_areSame(a, b); }
bool qxDgnFile_isValid(DgnModelRefP model) { return model != nullptr; }

int qxDgnFile_getFileNameFromModel(wchar_t* out, DgnModelRefP model)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (!model)
        return QX_ERROR;
    if (mdlModelRef_isReference(model))
    {
        for (int param : {REFERENCE_FILENAME, REFERENCE_ATTACHNAME, REFERENCE_FOUNDFILENAME})
            if (mdlRefFile_getStringParameters(out, QXDGNFILE_FILENAME_SIZE, param, model) == SUCCESS && out[0])
                return QX_SUCCESS;
        out[0] = 0;
        return QX_ERROR;
    }
    return mdlModelRef_getFileName(model, out, QXDGNFILE_FILENAME_SIZE) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

int qxDgnFile_getFileNameFromDgnFileObjP(wchar_t* out, DgnFileP file)
{
    if (!out || !file)
        return QX_ERROR;
    return mdlDgnFileObj_getFileName(out, 256, file) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

int qxDgnFile_getFileNameAndModelName(wchar_t* file, wchar_t* model, DgnModelRefP ref)
{
    wchar_t fileName[QXDGNFILE_FILENAME_SIZE];
    int st = qxDgnFile_getFileNameFromModel(fileName, ref);
    if (file)
        std::wcscpy(file, fileName);
    if (!model)
        return st;
    model[0] = 0;
    if (!ref)
        return st;
    if (mdlModelRef_getModelName(ref, model, QXDGNFILE_MODELNAME_SIZE) != SUCCESS || !model[0])
    {
        model[0] = 0;
        if (mdlModelRef_isReference(ref) &&
            mdlRefFile_getStringParameters(model, QXDGNFILE_MODELNAME_SIZE, REFERENCE_MODELNAME, ref) != SUCCESS)
            model[0] = 0;
    }
    /* the model's name is still given, but a file that could not be named is a failure */
    return st;
}

int qxDgnFile_getModelDescription(wchar_t* out, DgnModelRefP model)
{
    if (!out || !model)
        return QX_ERROR;
    out[0] = 0;
    ModelInfo info;
    if (mdlModelRef_getModelInfo(&info, model) != SUCCESS)
        return QX_ERROR;
    qxString_copyNW(out, info.description, 511);
    return QX_SUCCESS;
}

int qxDgnFile_getModelNameBySlot(wchar_t* out, DgnModelRefP model)
{
    if (!out || !model)
        return QX_ERROR;
    if (!mdlModelRef_isReference(model))
    {
        std::wcscpy(out, L"the master model");
        return QX_SUCCESS;
    }
    wchar_t name[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
    mdlModelRef_getDisplayName(model, name, QXDGNFILE_DISPLAYNAME_SIZE);
    std::swprintf(out, QXDGNFILE_DISPLAYNAME_SIZE + 20, L"reference model '%ls'", name);
    return QX_SUCCESS;
}

ModelId qxDgnFile_getModelID(DgnModelRefP model)
{
    return mdlModelRef_getModelID(model);
}

const ModelIndexItem* qxDgnFile_getModelItemById(DgnFileP file, ModelId id)
{
    return file ? mdlDgnFileObj_getModelItemById(file, id) : nullptr;
}

UInt32 qxDgnFile_getEOF(DgnModelRefP model)
{
    return mdlElement_getFilePos(FILEPOS_EOF, &model);
}

/* A part that holds a comma, a quote, a separator character or outer blanks goes in double
   quotes, inner ones doubled, so the parsers give it back whole; any other part is written
   as it is, as names always were. */
static std::wstring displayPart(const wchar_t* text, const wchar_t* separator)
{
    const size_t length = std::wcslen(text);
    bool quote = length && (text[0] == L' ' || text[0] == L'\t' || text[length - 1] == L' ' || text[length - 1] == L'\t');
    for (const wchar_t* p = text; *p && !quote; ++p)
        quote = *p == L',' || *p == L'"' || (*p != L' ' && std::wcschr(separator, *p));
    if (!quote)
        return text;
    std::wstring out = L"\"";
    for (const wchar_t* p = text; *p; ++p)
        out.append(*p == L'"' ? 2 : 1, *p);
    return out + L"\"";
}

int qxDgnFile_buildDisplayName(wchar_t* out, const wchar_t* file, const wchar_t* model, const wchar_t* prefix,
                               const wchar_t* separator, bool fullPath)
{
    if (!out || !file)
        return QX_SUCCESS;
    wchar_t sep[8];
    copyW(sep, separator ? separator : L", ", 7);
    wchar_t filePart[MAXFILELENGTH] = L"";
    if (!fullPath)
        qxDgnFile_nameAndExtension(filePart, file);
    std::wstring built = displayPart(fullPath ? file : filePart, sep);
    if (prefix && prefix[0] && model && model[0])
        built = displayPart(prefix, sep) + sep + built + sep + displayPart(model, sep);
    else if (model && model[0])
        built += sep + displayPart(model, sep);
    /* a cut name would name another file or model */
    if (built.size() >= QXDGNFILE_DISPLAYNAME_SIZE)
    {
        out[0] = 0;
        return QX_ERROR;
    }
    std::wmemcpy(out, built.c_str(), built.size() + 1);
    return QX_SUCCESS;
}

int qxDgnFile_getDisplayName(wchar_t* out, DgnModelRefP model, bool fullPath, bool withLogicalName)
{
    wchar_t file[QXDGNFILE_FILENAME_SIZE], name[QXDGNFILE_MODELNAME_SIZE], logical[256] = L"";
    if (!out || qxDgnFile_getFileNameAndModelName(file, name, model) != QX_SUCCESS)
        return QX_ERROR;
    if (withLogicalName && mdlModelRef_isReference(model) &&
        mdlRefFile_getStringParameters(logical, 256, REFERENCE_LOGICAL, model) != SUCCESS)
        logical[0] = 0;
    return qxDgnFile_buildDisplayName(out, file, name, logical, nullptr, fullPath);
}

/* The text of a double-quoted part, p at its opening quote, doubled quotes read as one, into
   out (room for the part); the position after the closing quote (or the end). */
static const wchar_t* quotedPart(wchar_t* out, const wchar_t* p)
{
    for (++p; *p; ++p)
    {
        if (*p == L'"' && p[1] != L'"')
        {
            ++p;
            break;
        }
        if (*p == L'"')
            ++p;
        *out++ = *p;
    }
    *out = 0;
    return p;
}

/* One comma-separated item with blanks and tabs around it dropped; a double-quoted item
   runs to its closing quote, doubled quotes read as one. The characters used, 0 at the end. */
static int nextItem(wchar_t* out, const wchar_t* in)
{
    const wchar_t* p = in;
    while (*p == L' ' || *p == L'\t')
        ++p;
    if (!*p)
        return 0;
    wchar_t* o = out;
    if (*p == L'"')
    {
        p = quotedPart(out, p);
        o = out + std::wcslen(out);
        while (*p && *p != L',')
            ++p;
    }
    else
    {
        while (*p && *p != L',')
            *o++ = *p++;
        while (o > out && (o[-1] == L' ' || o[-1] == L'\t'))
            --o;
    }
    *o = 0;
    if (*p == L',')
        ++p;
    return int(p - in);
}

int qxDgnFile_parseDisplayName(const wchar_t* displayName, wchar_t* file, wchar_t* model, wchar_t* logical)
{
    for (wchar_t* out : {file, model, logical})
        if (out)
            out[0] = 0;
    if (!displayName)
        return QX_ERROR;
    wchar_t items[3][QXDGNFILE_DISPLAYNAME_SIZE + 1] = {};
    const size_t len = std::wcslen(displayName);
    if (len > QXDGNFILE_DISPLAYNAME_SIZE)
        return QX_ERROR;
    int count = 0;
    for (const wchar_t* p = displayName; count < 3;)
    {
        int used = nextItem(items[count], p);
        if (used <= 0)
            break;
        p += used;
        ++count;
    }
    if (count == 0 || !items[0][0])
        return QX_ERROR;
    const wchar_t* logicalPart = count == 3 ? items[0] : L"";
    const wchar_t* filePart = count == 3 ? items[1] : items[0];
    const wchar_t* modelPart = count == 3 ? items[2] : items[1];
    /* a part cut to its output would name another file, model or attachment */
    if (std::wcslen(logicalPart) >= QXDGNFILE_LOGICAL_SIZE || std::wcslen(filePart) > QXDGNFILE_FILENAME_SIZE ||
        std::wcslen(modelPart) >= QXDGNFILE_MODELNAME_SIZE)
        return QX_ERROR;
    copyW(logical, logicalPart, QXDGNFILE_LOGICAL_SIZE - 1);
    copyW(file, filePart, QXDGNFILE_FILENAME_SIZE);
    copyW(model, modelPart, QXDGNFILE_MODELNAME_SIZE - 1);
    return QX_SUCCESS;
}

static void trimmedCopy(wchar_t* out, const wchar_t* begin, const wchar_t* end, size_t n)
{
    while (begin < end && (*begin == L' ' || *begin == L'\t'))
        ++begin;
    while (end > begin && (end[-1] == L' ' || end[-1] == L'\t'))
        --end;
    size_t len = std::min(size_t(end - begin), n);
    if (out)
    {
        std::wmemcpy(out, begin, len);
        out[len] = 0;
    }
}

/* A part that begins with a double quote, blanks before it skipped: its text (at most n
   characters) into out and true; false for an unquoted part. After: past its closing quote. */
static bool quotedCopy(wchar_t* out, const wchar_t* begin, size_t n, const wchar_t** after)
{
    while (*begin == L' ' || *begin == L'\t')
        ++begin;
    if (*begin != L'"')
        return false;
    std::wstring part(std::wcslen(begin), L'\0');
    *after = quotedPart(part.data(), begin);
    copyW(out, part.c_str(), n);
    return true;
}

int qxDgnFile_splitFileNameModelName(const wchar_t* text, wchar_t* file, wchar_t* model)
{
    if (!text)
        return QX_ERROR;
    /* a quoted part is read whole: a display name quotes one holding a comma */
    const wchar_t* after = nullptr;
    if (quotedCopy(file, text, 255, &after))
    {
        const wchar_t* next = std::wcschr(after, L',');
        if (!next)
            copyW(model, L"", 0);
        else if (!quotedCopy(model, next + 1, 511, &after))
            trimmedCopy(model, next + 1, next + std::wcslen(next), 511);
        return QX_SUCCESS;
    }
    const wchar_t* comma = std::wcschr(text, L',');
    if (!comma)
    {
        copyW(file, text, 256);
        copyW(model, L"", 0);
        return QX_SUCCESS;
    }
    trimmedCopy(file, text, comma, 255);
    if (!quotedCopy(model, comma + 1, 511, &after))
        trimmedCopy(model, comma + 1, comma + std::wcslen(comma), 511);
    return QX_SUCCESS;
}

static bool matches(const wchar_t* pattern, const wchar_t* text, int level)
{
    TChar tp[MAXFILELENGTH], tt[MAXFILELENGTH];
    qxTChar_fromwcs(tp, pattern, MAXFILELENGTH - 1);
    qxTChar_fromwcs(tt, text, MAXFILELENGTH - 1);
    bool matched = false;
    return qxStringMatch_withWildcards(&matched, tp, tt, level, false) == QX_SUCCESS && matched;
}

/* "Default", or any two characters followed by "Default" (the stored lists' form), any case */
static bool namesDefaultModel(const wchar_t* model)
{
    return _wcsicmp(model, L"Default") == 0 || (std::wcslen(model) > 2 && _wcsicmp(model + 2, L"Default") == 0);
}

/* The list's next entry up to a ';' outside double quotes, blanks around it dropped; split
   tells whether it names a file and a model ("file,model", a comma outside quotes). An
   entry that is one quoted text is taken without its quotes (doubled ones as one), its
   commas then splitting it as lists always did; in any other entry quoted parts are kept
   for the splitter, as a display name writes them. The position after the entry. */
static const wchar_t* nextListEntry(std::wstring* entry, const wchar_t* p, bool* split)
{
    while (*p == L' ' || *p == L'\t')
        ++p;
    const wchar_t* begin = p;
    bool inQuotes = false, commaOutside = false;
    for (; *p && (inQuotes || *p != L';'); ++p)
        if (*p == L'"')
            inQuotes = !inQuotes;
        else if (*p == L',' && !inQuotes)
            commaOutside = true;
    const wchar_t* end = p;
    while (end > begin && (end[-1] == L' ' || end[-1] == L'\t'))
        --end;
    if (*p == L';')
        ++p;
    entry->assign(begin, end);
    if (entry->size() >= 2 && entry->front() == L'"')
    {
        std::wstring whole(entry->size(), L'\0');
        const wchar_t* after = quotedPart(whole.data(), entry->c_str());
        if (!*after)
        {
            entry->assign(whole.c_str());
            *split = entry->find(L',') != std::wstring::npos;
            return p;
        }
    }
    *split = commaOutside;
    return p;
}

bool qxDgnFile_isFileNameModelNameInList(const wchar_t* name, const wchar_t* list, int level)
{
    if (!name || !list)
        return false;
    wchar_t file[QXDGNFILE_FILENAME_SIZE + 1], model[QXDGNFILE_MODELNAME_SIZE];
    qxDgnFile_splitFileNameModelName(name, file, model);
    wchar_t dev[MAXFILELENGTH], dir[MAXFILELENGTH], base[MAXFILELENGTH], ext[MAXFILELENGTH];
    qxFile_parseNameW(file, dev, dir, base, ext);
    size_t devLen = std::wcslen(dev);
    if (devLen && dev[devLen - 1] == L':')
        --devLen;
    const bool fullPath = devLen == 1 && dir[0] && base[0];
    wchar_t fileNameOnly[MAXFILELENGTH];
    qxDgnFile_nameAndExtension(fileNameOnly, file);

    for (const wchar_t* p = list; *p;)
    {
        bool         split = false;
        std::wstring entry;
        p = nextListEntry(&entry, p, &split);
        if (entry.empty())
            continue;
        if (split)
        {
            wchar_t filePattern[QXDGNFILE_FILENAME_SIZE + 1], modelPattern[QXDGNFILE_MODELNAME_SIZE];
            qxDgnFile_splitFileNameModelName(entry.c_str(), filePattern, modelPattern);
            bool hit;
            if (model[0])
                hit = matches(modelPattern, model, level) && (!filePattern[0] || matches(filePattern, file, level));
            else
                hit = matches(filePattern, file, level) && namesDefaultModel(modelPattern);
            if (hit)
                return true;
        }
        else if (matches(entry.c_str(), !fullPath && std::wcschr(file, L':') ? fileNameOnly : file, level))
            return true;
    }
    return false;
}
