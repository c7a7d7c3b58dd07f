/* Loading a dictionary file: the header's checks, the rows into a temporary tree and the
   paste into the caller's table. */
#include "fDict.h"
#include "fDictFile.h"
#include "fDictTree.h"
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureRecord.h"
#include "ftmIO.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mathEncode.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "winCrt.h"
#include "winLocale.h"

/* the completion bar opens for more rows than this */
#define FDICT_BAR_ROWS 50
/* banners after this version carry a final checksum */
#define FDICT_CERTIFIED_MAJOR 4
#define FDICT_CERTIFIED_BUILD 17

/* the raw record of formats 2 and 3 that is the feature record itself */
#define FDICT_RAW_RECORD int(sizeof(QXLIB_SYMBOLOGYFEATURE))

#define FDICT_QUESTION L"Are you sure you wish to import this invalidated file?"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using fdict_::LoadTree;

std::wstring fileNameOf(const wchar_t* path)
{
    std::wstring name = path;
    const size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    return name;
}

void showError(const std::wstring& text)
{
    errorMsg_logDBError(text.c_str(), 0);
}

int showBox(int boxId, int icon, const std::wstring& text)
{
    return errorMsg_logMessageV(boxId, icon, false, TEXT("%ls"), text.c_str());
}

/* The a.b.c after "Version " in line 1; false without one. */
bool bannerVersion(const std::string& line, long version[3])
{
    size_t at = std::string::npos;
    for (size_t i = 0; i + 8 <= line.size() && at == std::string::npos; ++i)
        if (_strnicmp(line.c_str() + i, "Version ", 8) == 0)
            at = i;
    if (at == std::string::npos || line.size() - at <= 8)
        return false;
    const char* p = line.c_str() + at + 8;
    for (int i = 0; i < 3; ++i)
    {
        version[i] = std::strtol(p, const_cast<char**>(&p), 10);
        while (*p && *p != ' ' && *p != '.' && *p != '\n')
            ++p;
        if (*p == '.')
            ++p;
    }
    return true;
}

bool olderThan(const long version[3], const int* minMajor, const int* minMinor, const int* minBuild)
{
    const long minimum[3] = {minMajor ? *minMajor : 0, minMinor ? *minMinor : 0, minBuild ? *minBuild : 0};
    for (int i = 0; i < 3; ++i)
        if (version[i] != minimum[i])
            return version[i] < minimum[i];
    return false;
}

/* The final line as a checksum: hexadecimal digits only, else none. */
bool finalChecksum(const std::string& line, UInt32& value)
{
    const std::string text = fDictFile_withoutLineEnd(line);
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = UInt32(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

/* The rows' shared progress for one load, with a completion bar in a long graphical load. */
struct LoadProgress
{
    LoadProgress(const std::wstring& fileName, int rows)
    {
        MSDialog* bar = nullptr;
        if (gSettings.graphicsMode && rows > FDICT_BAR_ROWS)
            bar = mdlDialog_completionBarOpen((L"Importing Feature Table '" + fileName + L"'").c_str());
        ftmIO_startProgress(rows, bar);
    }
    ~LoadProgress() { ftmIO_endProgress(); }
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;
};

struct RowReader
{
    MS_sqlda row{};
    std::vector<std::wstring> names, values;
    ~RowReader() { fDict_freeSqlData(&row, false); }
};

struct LoadContext
{
    std::wstring path;
    FILE* file = nullptr;
    FDictHeader header;
    UInt32 codePage = 1252;
    std::wstring decimalOfFile, decimalNow;
    bool mustCertify = false;
    std::string modified;
    UInt32 running = 0;
};

enum class Rows { Read, CutShort, Refused };

Rows readTextRows(LoadContext& c, LoadTree& tree)
{
    const int columns = c.header.columnCount;
    RowReader reader;
    if (columns < 1)
        return Rows::Read; // the header check let this through only without features
    if (fDict_allocSqlData(&reader.row, columns) != QX_SUCCESS)
    {
        mainUtility_criticalError(TEXT("Out of memory"));
        return Rows::Refused;
    }
    reader.names.resize(size_t(columns));
    reader.values.resize(size_t(columns));
    for (int i = 0; i < columns; ++i)
        if (size_t(i) + 4 < c.header.lines.size())
            reader.names[size_t(i)] = fDictFile_toWide(fDictFile_withoutLineEnd(c.header.lines[size_t(i) + 4]), c.codePage);

    const wchar_t* decimalOfFile = c.decimalOfFile == c.decimalNow ? nullptr : c.decimalOfFile.c_str();
    const wchar_t* decimalNow = decimalOfFile ? c.decimalNow.c_str() : nullptr;
    LoadProgress progress(fileNameOf(c.path.c_str()), c.header.featureCount);
    std::string line;
    for (int n = 0; n < c.header.featureCount; ++n)
    {
        for (int i = 0; i < columns; ++i)
        {
            if (!fDictFile_readLine(c.file, line))
                return Rows::CutShort;
            c.running = qxMath_calcCRC32(c.running, line.data(), line.size());
            if (line.back() == '\n')
                line.pop_back();
            reader.values[size_t(i)] = fDictFile_toWide(line, c.codePage);
            fDict_setSqlString(&reader.row, reader.names[size_t(i)].c_str(), reader.values[size_t(i)].c_str(), i);
        }
        // the row is read into its node: a record is too large to copy again
        auto* node = static_cast<Feature*>(dlmSystem_mdlMalloc(sizeof(Feature)));
        if (!node)
            return Rows::Refused;
        int parentId = 0;
        if (ftmIO_copyFeatureFromDB(node, &reader.row, &parentId, decimalOfFile, decimalNow) != QX_SUCCESS)
            dlmSystem_mdlFree(node);
        else if (!tree.adopt(node, parentId))
            return Rows::Refused;
        ftmIO_stepProgress();
    }
    return Rows::Read;
}

/* Formats 2 and 3: raw feature records of the header's record size. */
Rows readRawRows(LoadContext& c, LoadTree& tree)
{
    const int size = c.header.columnCount;
    std::vector<unsigned char> raw(size_t(size > 0 ? size : 0));
    LoadProgress progress(fileNameOf(c.path.c_str()), c.header.featureCount);
    for (int n = 0; n < c.header.featureCount; ++n)
    {
        std::fill(raw.begin(), raw.end(), 0);
        if (raw.empty() || std::fread(raw.data(), 1, raw.size(), c.file) != raw.size())
            return Rows::CutShort;
        auto* node = static_cast<Feature*>(dlmSystem_mdlMalloc(sizeof(Feature)));
        if (!node)
            return Rows::Refused;
        /* every record has the header's size: a refused size refuses the whole file */
        if (fDict_copyOldFeature(node, raw.data(), size, c.header.format) != QX_SUCCESS)
        {
            dlmSystem_mdlFree(node);
            return Rows::Refused;
        }
        featureKeyin_getKeyinFromDialog(&node->dialog, node->dialog.cKeyinA);
        if (!tree.adopt(node, node->iParentId))
            return Rows::Refused;
        ftmIO_stepProgress();
    }
    return Rows::Read;
}

/* The final line's verdict: true to keep the table. */
bool certified(LoadContext& c)
{
    std::string line;
    UInt32 stored = 0;
    const bool present = fDictFile_readLine(c.file, line) && finalChecksum(line, stored);
    if (!c.mustCertify)
        return true;
    const std::wstring modified = fDictFile_toWide(c.modified, c.codePage);
    std::wstring text;
    if (!present)
        text = L"WARNING: The dictionary file:\n\n'" + c.path + L"'\n\nhas not been certified since it was exported:\n\n" +
               modified + L".\n\nand may have been manually altered since this time.\n\n" FDICT_QUESTION;
    else if (stored != 0 && stored != c.running)
        text = L"WARNING: The dictionary file:\n\n'" + c.path +
               L"'\n\nhas been tampered with since it was last properly exported:\n\n" + modified +
               L"\n\n" FDICT_QUESTION;
    else
        return true;
    return showBox(-100, 4, text) != 4;
}

int loadOpenFile(LoadContext& c, Feature* target, int positionId, const int* minMajor, const int* minMinor,
                 const int* minBuild)
{
    if (fDictFile_readHeader(c.file, c.header) != QX_SUCCESS)
    {
        showError(L"ERROR: File:\n '" + c.path + L"'\nis not a valid Quillmarsh dictionary file.");
        return QX_ERROR;
    }
    FDictHeader& h = c.header;
    c.codePage = fDictFile_codePageOf(h.codePage, true);
    c.decimalOfFile = fDictFile_toWide(h.decimal, c.codePage);
    wchar_t decimal[8] = L"";
    c.decimalNow = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8) > 0 && decimal[0] ? decimal : L".";
    if (c.decimalOfFile.empty())
        c.decimalOfFile = c.decimalNow;

    if (h.lines.size() >= 4)
    {
        long version[3];
        if (bannerVersion(h.productLine, version))
        {
            if ((minMajor || minMinor || minBuild) && olderThan(version, minMajor, minMinor, minBuild))
                return QX_ERROR;
            c.mustCertify = version[0] > FDICT_CERTIFIED_MAJOR ||
                            (version[0] == FDICT_CERTIFIED_MAJOR && version[1] > 0) ||
                            (version[0] == FDICT_CERTIFIED_MAJOR && version[1] == 0 && version[2] >= FDICT_CERTIFIED_BUILD);
        }
        c.modified = fDictFile_withoutLineEnd(h.lines[2]);
        std::string text = h.productLine;
        for (const std::string& line : h.lines)
            text += line;
        if (h.checksum != 0 && h.checksum != qxMath_calcCRC32(0, text.data(), text.size()))
        {
            showBox(-119, 4, L"ERROR: The dictionary file:\n\n'" + c.path +
                                 L"'\n\nhas been tampered with since it was last exported.\n\nThis file can not be loaded.");
            return QX_ERROR;
        }
    }
    if (h.format < 2 || h.format > FDICT_FORMAT)
    {
        showError(L"ERROR: File:\n '" + c.path + L"'\nwas created with Quillmarsh version " + std::to_wstring(h.format) +
                  L". This version of Quillmarsh only supports up to version " + std::to_wstring(FDICT_FORMAT) +
                  L" files.");
        return QX_ERROR;
    }
    if (h.format != FDICT_FORMAT && h.columnCount != FDICT_RAW_RECORD)
        showBox(-97, 1, L"Importing Quillmarsh v" + std::to_wstring(h.format) +
                            L" dictionary file. This file will be converted to v" + std::to_wstring(FDICT_FORMAT) +
                            L" when re-exported.");
    if (h.format == FDICT_FORMAT && h.columnCount < 1 && h.featureCount > 0)
    {
        showError(L"ERROR: File:\n '" + c.path + L"'\nis not a valid Quillmarsh dictionary file.");
        return QX_ERROR;
    }

    LoadTree tree(fileNameOf(c.path.c_str()));
    if (!tree.root || !tree.rows)
        return QX_ERROR;
    c.running = h.checksum;
    Rows rows = Rows::Read;
    if (h.format == FDICT_FORMAT)
        rows = readTextRows(c, tree);
    else
        rows = readRawRows(c, tree);
    if (rows == Rows::CutShort && h.format != FDICT_FORMAT)
    {
        const std::wstring text =
            L"WARNING: File\n'" + c.path + L"'\nappears to be corrupt. It contains less data than expected.";
        if (gSettings.graphicsMode && !gSettings.iNonGraphical)
            showBox(-112, 3, text + L"\n\nContinue loading ?");
        else
            showError(text);
        return QX_ERROR;
    }
    if (rows == Rows::CutShort)
    {
        showBox(-119, 3, L"WARNING: File\n'" + c.path + L"'\nappears to be corrupt. It contains less data than expected.");
        return QX_ERROR;
    }
    if (rows == Rows::Refused)
        return QX_ERROR;
    if (h.format == FDICT_FORMAT && !certified(c))
        return QX_ERROR;

    tree.finish();
    Feature* chain = tree.root->pFirstChild;
    tree.root->pFirstChild = nullptr;
    feature_pasteChainById(target, chain, positionId, 12, false);
    return QX_SUCCESS;
}

} // namespace

int fDict_loadDictionary(QXLIB_SYMBOLOGYFEATURE* target, int positionId, const wchar_t* path, const int* minMajor,
                         const int* minMinor, const int* minBuild)
{
    if (!target || !path || !path[0])
        return QX_ERROR;
    LoadContext c;
    c.path = path;
    c.file = _wfopen(path, L"rb");
    if (!c.file)
    {
        showError(L"ERROR: Couldn't find Feature Dictionary:\n '" + c.path + L"'");
        return QX_ERROR;
    }
    const int status = loadOpenFile(c, target, positionId, minMajor, minMinor, minBuild);
    std::fclose(c.file);
    return status;
}

int fDict_copyOldFeature(QXLIB_SYMBOLOGYFEATURE* feature, const void* raw, int size, int format)
{
    if (!feature || !raw)
        return QX_ERROR;
    std::memset(feature, 0, sizeof *feature);
    if (size == FDICT_RAW_RECORD)
    {
        std::memcpy(feature, raw, sizeof *feature);
        feature->pNext = feature->pPrevious = feature->pFirstChild = feature->pParent = nullptr;
        return QX_SUCCESS;
    }
    if (size == 1968 || size == 1976 || size == 2232)
    {
        // the layouts of these earlier records are not known: the feature starts from defaults
        feature->dialog.iType = QXFEATURE_TYPE_Linear;
        feature->dialog.required.iElementType = 3;
        feature->dialog.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        feature_setDefaultOptions(feature, false, true, false, false, false, true);
        return QX_SUCCESS;
    }
    errorMsg_logMessageV(-119, 3, false,
                         TEXT("WARNING: Unknown file format for Quillmarsh v%d file revision v%d. This file can not be ")
                         TEXT("loaded.\n\nPlease contact your Quillmarsh support representative."),
                         format, size);
    return QX_ERROR;
}
