/* Loading a dictionary file: the header's checks, the rows into a temporary tree and the
   paste into the caller's table. */
#include "fDict.h"
#include "fDictFile.h"
#include "fDictTree.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureElmTypes.h"
#include "featureSymbText.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureNoCase.h"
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

/* ---- rows read loosely: what the reader took in place of a value it could not read ---- */

std::wstring quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

std::wstring trimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

/* a whole decimal integer, blanks around it allowed */
bool isInteger(std::wstring_view text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(L" \t") - first + 1);
    size_t i = text[0] == L'-' || text[0] == L'+' ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!std::iswdigit(text[i]))
            return false;
    return true;
}

/* where a note points: "line n, column" made only for a note */
struct Where
{
    int            line;
    const wchar_t* label;
    std::wstring   text() const { return L"line " + std::to_wstring(line) + L", " + label; }
};

/* element-type numbers and ranges: "3,4", "1-7,12" */
bool isTypeList(const std::wstring& text)
{
    for (wchar_t ch : text)
        if (!std::iswdigit(ch) && ch != L',' && ch != L'-' && ch != L' ')
            return false;
    return true;
}

/* the attributes a key-in statement may set as name=value */
bool isKeyinAttribute(std::wstring_view name)
{
    static const wchar_t* const kNames[] = {L"aa", L"aax", L"aay", L"ac", L"ap", L"ar", L"as", L"co", L"ft",
                                            L"lc", L"ld", L"ls", L"lt", L"lv", L"pa", L"pd", L"ps", L"pt",
                                            L"rc", L"slant", L"th", L"ts", L"tw", L"tx", L"wt", L"xs", L"ys",
                                            L"zs"};
    for (const wchar_t* known : kNames)
        if (std::wcslen(known) == name.size() && noCase_equalN(name.data(), known, name.size()))
            return true;
    return false;
}

std::wstring unquoted(std::wstring value)
{
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
        value = value.substr(1, value.size() - 2);
    return value;
}

/* Notes on a key-in text: attribute names it does not know, colours and weights that are
   not one. */
void noteKeyin(const std::wstring& keyin, const Where& at, std::vector<std::wstring>& notes)
{
    /* the statements (";" outside double quotes ends one, blanks trimmed) looked at in
       place: most are attributes that cannot be wrong, and make nothing */
    bool inQuotes = false;
    size_t begin = 0;
    for (size_t end = 0; end <= keyin.size(); ++end)
    {
        if (end < keyin.size())
        {
            if (keyin[end] == L'"')
                inQuotes = !inQuotes;
            if (keyin[end] != L';' || inQuotes)
                continue;
        }
        std::wstring_view piece(keyin.data() + begin, end - begin);
        begin = end + 1;
        const size_t first = piece.find_first_not_of(L" \t");
        if (first == std::wstring_view::npos)
            continue;
        piece = piece.substr(first, piece.find_last_not_of(L" \t") - first + 1);
        size_t n = 0;
        while (n < piece.size() && std::iswalpha(piece[n]))
            ++n;
        if (n == 0 || n >= piece.size() || piece[n] != L'=')
            continue;
        const std::wstring_view name = piece.substr(0, n);
        const bool isColour = n == 2 && noCase_equalN(name.data(), L"co", 2);
        const bool isWeight = n == 2 && noCase_equalN(name.data(), L"wt", 2);
        const bool attribute = isColour || isWeight || isKeyinAttribute(name);
        if (attribute && !isColour && !isWeight)
            continue;
        auto lead = [&] { return at.text() + L" " + quoted(std::wstring(piece)) + L": "; };
        const std::wstring value = unquoted(trimmed(std::wstring(piece.substr(n + 1))));
        if (!attribute)
            notes.push_back(lead() + quoted(std::wstring(name) + L"=") +
                            L" is no feature attribute; not checked, kept as a key-in of its own");
        else if (isColour)
        {
            unsigned colour = 0;
            if (qxSymb_getColourFromString(&colour, nullptr, value.c_str()) != QX_SUCCESS)
                notes.push_back(lead() + quoted(value) + L" could not be read as a colour; taken as colour " +
                                std::to_wstring(colour));
        }
        else if (!isInteger(value) && !comSymb_isByLevel(value.c_str()) && !comSymb_isByCell(value.c_str()))
        {
            int weight = 0;
            qxSymb_getWeightFromString(&weight, value.c_str());
            notes.push_back(lead() + quoted(value) + L" is not a weight; taken as weight " + std::to_wstring(weight));
        }
    }
}

/* the texts between separators outside double quotes, blanks trimmed */
std::vector<std::wstring> splitOutsideQuotes(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> items(1);
    bool inQuotes = false;
    for (wchar_t ch : text)
    {
        if (ch == L'"')
            inQuotes = !inQuotes;
        if (ch == separator && !inQuotes)
            items.emplace_back();
        else
            items.back() += ch;
    }
    for (std::wstring& item : items)
        item = trimmed(item);
    return items;
}

/* Notes on ElmType_Info: the keys the reader ignores and the items it skips. */
void noteElmTypeInfo(const std::wstring& text, const Where& at, std::vector<std::wstring>& notes)
{
    if (text.find_first_not_of(L" \t;") == std::wstring::npos)
        return;
    const std::wstring where = at.text();
    static const wchar_t* const kKeys[] = {L"UDS", L"UDC", L"UDT", L"EDF", L"EDFRegex", L"styleoverrides",
                                           L"Model", L"HatchFlags", L"HatchColour", L"HatchWeight", L"HatchStyle"};
    for (const std::wstring& item : splitOutsideQuotes(text, L';'))
    {
        if (item.empty())
            continue;
        const size_t eq = item.find(L'=');
        const std::wstring key = eq == std::wstring::npos ? L"" : trimmed(item.substr(0, eq));
        const std::wstring value = eq == std::wstring::npos ? L"" : unquoted(trimmed(item.substr(eq + 1)));
        bool known = false;
        for (const wchar_t* k : kKeys)
            known = known || _wcsicmp(key.c_str(), k) == 0;
        if (key.empty())
            notes.push_back(where + L" " + quoted(item) + L": not a key=value item; ignored");
        else if (!known && !value.empty())   // an empty list is written so ("styleoverrides=")
            notes.push_back(where + L" " + quoted(item) + L": " + quoted(key) + L" is not a known key; ignored");
    }
}

/* Notes on the range section of Extra_Info: the first item the reader does not know ends
   the section, and the items after it are lost with it. */
void noteRanges(const std::wstring& text, const Where& place, std::vector<std::wstring>& notes)
{
    size_t at = std::wstring::npos;
    bool inQuotes = false;
    for (size_t i = 0; i < text.size() && at == std::wstring::npos; ++i)
    {
        if (text[i] == L'"')
            inQuotes = !inQuotes;
        if (!inQuotes && (i == 0 || text[i - 1] == L';') && text.compare(i, 6, L"range:") == 0)
            at = i + 6;
    }
    if (at == std::wstring::npos)
        return;
    const std::wstring where = place.text();
    const std::vector<std::wstring> items = splitOutsideQuotes(text.substr(at), L';');
    for (const std::wstring& raw : items)
    {
        if (raw.empty())
            return;   // ";;" ends the section
        for (const wchar_t* next : {L"cko:", L"props:", L"tags:"})
            if (raw.compare(0, std::wcslen(next), next) == 0)
                return;
        const std::wstring item = unquoted(raw);
        bool known = item.find(L'=') != std::wstring::npos &&
                     (_wcsnicmp(item.c_str(), L"DraftByRanges=", 14) == 0 || _wcsnicmp(item.c_str(), L"reg", 3) == 0 ||
                      _wcsnicmp(item.c_str(), L"sca", 3) == 0);
        for (const FtmIORangeKey& k : ftmIO_rangeKeys)
        {
            wchar_t key[4] = {wchar_t(k.key[0]), wchar_t(k.key[1]), L'=', 0};
            known = known || _wcsnicmp(item.c_str(), key, 3) == 0;
        }
        if (!known)
        {
            notes.push_back(where + L" range item " + quoted(raw) +
                            L": not a range the reader knows; it and the range items after it were ignored");
            return;
        }
    }
}

/* where the rows' checked columns stand in a row */
struct LooseColumns
{
    int numbers[5] = {-1, -1, -1, -1, -1};   /* Flags, Type, Id, ParentId, Special_Flags */
    int matchTypes = -1, parentId = -1, keyin = -1, elmTypeInfo = -1, extraInfo = -1;
    static constexpr const wchar_t* kNumbers[5] = {L"Flags", L"Type", L"Id", L"ParentId", L"Special_Flags"};

    explicit LooseColumns(const std::vector<std::wstring>& names)
    {
        for (int i = 0; i < int(names.size()); ++i)
        {
            const wchar_t* name = names[size_t(i)].c_str();
            for (int k = 0; k < 5; ++k)
                if (_wcsicmp(name, kNumbers[k]) == 0)
                    numbers[k] = i;
            if (_wcsicmp(name, L"Match_Types") == 0)
                matchTypes = i;
            if (_wcsicmp(name, L"ParentId") == 0)
                parentId = i;
            if (_wcsicmp(name, L"ElmType_Info") == 0)
                elmTypeInfo = i;
            if (_wcsicmp(name, L"Extra_Info") == 0)
                extraInfo = i;
            if (_wcsicmp(name, L"UserKeyin1") == 0 || (keyin < 0 && _wcsicmp(name, L"UserKeyin") == 0))
                keyin = i;
        }
    }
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
    int nextLine = 0;                   /* the file's line number of the next row line */
    std::vector<std::wstring> loose;    /* rows read loosely, one note each */
    std::wstring why;                   /* why the table did not load */
};

enum class Rows { Read, CutShort, Refused };

void noteFields(LoadContext& c, const LooseColumns& at, const std::vector<std::wstring>& values,
                const std::wstring& keyin, int rowLine, const Feature& read, int parentId,
                const std::unordered_map<int, bool>& groupIds);

/* Notes on one row as read: numbers that are none, a match-type list that is none, a
   parent that is no group, and the key-in's attributes. */
void noteRow(LoadContext& c, const LooseColumns& at, const std::vector<std::wstring>& values, const std::wstring& keyin,
             int rowLine, const Feature& read, int parentId, const std::unordered_map<int, bool>& groupIds)
{
    const size_t first = c.loose.size();
    noteFields(c, at, values, keyin, rowLine, read, parentId, groupIds);
    /* a row's notes in the order of its lines */
    std::stable_sort(c.loose.begin() + long(first), c.loose.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::wcstol(a.c_str() + 5, nullptr, 10) < std::wcstol(b.c_str() + 5, nullptr, 10);
    });
}

void noteFields(LoadContext& c, const LooseColumns& at, const std::vector<std::wstring>& values,
                const std::wstring& keyin, int rowLine, const Feature& read, int parentId,
                const std::unordered_map<int, bool>& groupIds)
{
    auto lineOf = [&](int column) { return L"line " + std::to_wstring(rowLine + column); };
    for (int k = 0; k < 5; ++k)
    {
        const int column = at.numbers[k];
        if (column < 0 || values[size_t(column)].empty() || isInteger(values[size_t(column)]))
            continue;
        const std::wstring& v = values[size_t(column)];
        c.loose.push_back(lineOf(column) + L", " + LooseColumns::kNumbers[k] + L" " + quoted(v) +
                          L": not a number; taken as " + std::to_wstring(std::wcstol(v.c_str(), nullptr, 10)));
    }
    if (at.matchTypes >= 0 && !isTypeList(values[size_t(at.matchTypes)]))
    {
        wchar_t taken[512] = L"";
        comSymb_buildMatchTypesString(taken, &read.dialog);
        c.loose.push_back(lineOf(at.matchTypes) + L", Match_Types " + quoted(values[size_t(at.matchTypes)]) +
                          L": not a list of element types such as \"3,4\"; taken as " + quoted(taken));
    }
    if (at.parentId >= 0 && parentId != 0)
    {
        const auto found = groupIds.find(parentId);
        if (found == groupIds.end())
            c.loose.push_back(lineOf(at.parentId) + L", ParentId " + quoted(values[size_t(at.parentId)]) +
                              L": no row before it has that Id; the feature was put at the table's top level");
        else if (!found->second)
            c.loose.push_back(lineOf(at.parentId) + L", ParentId " + quoted(values[size_t(at.parentId)]) +
                              L": names a feature that is no group; the feature was put beside it");
    }
    if (at.elmTypeInfo >= 0 && !feature_isGroup(&read))
        noteElmTypeInfo(values[size_t(at.elmTypeInfo)], Where{rowLine + at.elmTypeInfo, L"ElmType_Info"}, c.loose);
    if (at.extraInfo >= 0 && !feature_isGroup(&read))
        noteRanges(values[size_t(at.extraInfo)], Where{rowLine + at.extraInfo, L"Extra_Info"}, c.loose);
    if (at.keyin >= 0 && !feature_isGroup(&read) && !keyin.empty())
        noteKeyin(keyin, Where{rowLine + at.keyin, L"key-in"}, c.loose);
}

/* The runs of adjacent 64-byte lines (the last one short) of a record read from zero that hold
   a byte. A row sets a few fields spread over the whole record: a node written only there
   keeps its other pages unmapped, and each page a fresh node reads or writes is a page fault. */
struct WrittenLines
{
    static constexpr size_t kLine = 64;
    static constexpr size_t kMost = (sizeof(Feature) + kLine - 1) / kLine / 2 + 1;
    DlmHeapRange runs[kMost];
    size_t count = 0;

    explicit WrittenLines(const Feature& read)
    {
        static_assert(sizeof(Feature) % sizeof(UInt64) == 0, "the record is whole words");
        const auto* bytes = reinterpret_cast<const unsigned char*>(&read);
        /* most of a record is zero: four lines are looked at together, and only where they
           hold a byte one by one; the widths are fixed, so the words are read unrolled */
        constexpr size_t kGroup = 4 * kLine;
        constexpr size_t kGrouped = sizeof(Feature) / kGroup * kGroup;
        constexpr size_t kWhole = sizeof(Feature) / kLine * kLine;
        for (size_t group = 0; group < kGrouped; group += kGroup)
            if (holdsByte<kGroup>(bytes + group))
                for (size_t at = group; at < group + kGroup; at += kLine)
                    if (holdsByte<kLine>(bytes + at))
                        add(at, kLine);
        for (size_t at = kGrouped; at < kWhole; at += kLine)
            if (holdsByte<kLine>(bytes + at))
                add(at, kLine);
        if (holdsByte<sizeof(Feature) - kWhole>(bytes + kWhole))
            add(kWhole, sizeof(Feature) - kWhole);
    }

private:
    template <size_t kBytes>
    static bool holdsByte(const unsigned char* bytes)
    {
        UInt64 any = 0;
        for (size_t at = 0; at < kBytes; at += sizeof(UInt64))
        {
            UInt64 word;
            std::memcpy(&word, bytes + at, sizeof word);
            any |= word;
        }
        return any != 0;
    }
    void add(size_t at, size_t line)
    {
        if (count && runs[count - 1].offset + runs[count - 1].bytes == at)
            runs[count - 1].bytes += line;
        else
            runs[count++] = {at, line};
    }
};

/* Moves the written lines of a record read from zero into node, zero too, and clears them
   (node null: clears them only). The node's pages under them are made present first, in a
   call a run of pages rather than a fault a page. */
void moveWrittenLines(Feature& read, Feature* node)
{
    const WrittenLines written(read);
    auto* from = reinterpret_cast<unsigned char*>(&read);
    auto* to = reinterpret_cast<unsigned char*>(node);
    if (to)
        dlmSystem_mdlWillWrite(to, written.runs, written.count);
    for (size_t i = 0; i < written.count; ++i)
    {
        const DlmHeapRange& run = written.runs[i];
        if (to)
            std::memcpy(to + run.offset, from + run.offset, run.bytes);
        std::memset(from + run.offset, 0, run.bytes);
    }
}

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
    const LooseColumns checked(reader.names);
    std::unordered_map<int, bool> groupIds;   /* the ids of the rows read so far: a group? */
    std::string line;
    std::wstring keyin;   /* the row's joined key-in, as the fill joined it */
    FtmIOColumns known;   /* where the fill's columns stand */
    /* each row is read into this record, zero again after each row */
    const std::unique_ptr<Feature> scratch = std::make_unique<Feature>();
    for (int n = 0; n < c.header.featureCount; ++n)
    {
        const int rowLine = c.nextLine;
        for (int i = 0; i < columns; ++i)
        {
            /* the final line has no line feed: a row that runs into it is a row short of a
               line in a file that carries one */
            const bool got = fDictFile_readLine(c.file, line);
            if (!got || (c.mustCertify && line.back() != '\n'))
            {
                c.why = L"it ends at line " + std::to_wstring(got ? c.nextLine : c.nextLine - 1) + L", in row " +
                        std::to_wstring(n + 1) + L" of the " + std::to_wstring(c.header.featureCount) +
                        L" its feature count gives (a row is fourteen lines)";
                return Rows::CutShort;
            }
            ++c.nextLine;
            c.running = qxMath_calcCRC32(c.running, line.data(), line.size());
            if (line.back() == '\n')
                line.pop_back();
            fDictFile_toWideInto(line, c.codePage, reader.values[size_t(i)]);
            fDict_setSqlString(&reader.row, reader.names[size_t(i)].c_str(), reader.values[size_t(i)].c_str(), i);
        }
        /* every row has the header's column names */
        if (n == 0)
            ftmIO_findColumns(&reader.row, known);
        int parentId = 0;
        if (ftmIO_fillFeatureFromDB(scratch.get(), &reader.row, &parentId, decimalOfFile, decimalNow, &keyin,
                                    &known) != QX_SUCCESS)
        {
            moveWrittenLines(*scratch, nullptr);
            c.loose.push_back(L"line " + std::to_wstring(rowLine) +
                              L": a row of an old kind that cannot be read; left out");
        }
        else
        {
            auto* node = static_cast<Feature*>(dlmSystem_mdlCalloc(1, sizeof(Feature)));
            if (!node)
                return Rows::Refused;
            moveWrittenLines(*scratch, node);
            /* the first row is a child of the table root, whose id it names (a table written
               from a forest keeps the root's id there) */
            if (n == 0)
                groupIds[parentId] = true;
            noteRow(c, checked, reader.values, keyin, rowLine, *node, parentId, groupIds);
            groupIds[node->iId] = feature_isGroup(node);
            if (!tree.adopt(node, parentId))
                return Rows::Refused;
        }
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
    const bool read = fDictFile_readLine(c.file, line);
    const bool present = read && finalChecksum(line, stored);
    /* rows beyond the feature count: the count is too low, the rest is not read (a damaged
       final line alone is no row) */
    int lines = 0;
    if (read && !present)
    {
        lines = 1;
        while (fDictFile_readLine(c.file, line))
            ++lines;
        if (lines < c.header.columnCount)
            lines = 0;
    }
    if (lines > 0)
    {
        c.why = L"its feature count " + std::to_wstring(c.header.featureCount) + L" is lower than its rows (" +
                std::to_wstring(lines) + L" more lines from line " + std::to_wstring(c.nextLine) + L")";
        c.loose.push_back(L"line " + std::to_wstring(c.nextLine) + L": the feature count is " +
                          std::to_wstring(c.header.featureCount) + L", lower than the rows the file holds; the " +
                          std::to_wstring(lines) + L" lines from here on were not read");
    }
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
    if (c.why.empty())
        c.why = present ? L"its final checksum does not match its rows: it was changed after it was exported"
                        : L"it lacks the final checksum it needs (it was changed after it was exported)";
    return showBox(-100, 4, text) != 4;
}

int loadOpenFile(LoadContext& c, Feature* target, int positionId, const int* minMajor, const int* minMinor,
                 const int* minBuild)
{
    if (fDictFile_readHeader(c.file, c.header) != QX_SUCCESS)
    {
        c.why = L"it is not a valid Quillmarsh dictionary file";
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
            c.why = L"its header checksum does not match: the header was changed after it was exported";
            showBox(-119, 4, L"ERROR: The dictionary file:\n\n'" + c.path +
                                 L"'\n\nhas been tampered with since it was last exported.\n\nThis file can not be loaded.");
            return QX_ERROR;
        }
    }
    if (h.format < 2 || h.format > FDICT_FORMAT)
    {
        c.why = L"it is of format " + std::to_wstring(h.format) + L", which this version does not read";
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
        c.why = L"it is not a valid Quillmarsh dictionary file";
        showError(L"ERROR: File:\n '" + c.path + L"'\nis not a valid Quillmarsh dictionary file.");
        return QX_ERROR;
    }

    LoadTree tree(fileNameOf(c.path.c_str()));
    if (!tree.root || !tree.rows)
        return QX_ERROR;
    c.running = h.checksum;
    c.nextLine = int(h.lines.size()) + 3;   // line 1, the header lines, the checksum line
    Rows rows = Rows::Read;
    if (h.format == FDICT_FORMAT)
        rows = readTextRows(c, tree);
    else
        rows = readRawRows(c, tree);
    if (rows == Rows::CutShort && h.format != FDICT_FORMAT)
    {
        c.why = L"it holds fewer records than its feature count of " + std::to_wstring(h.featureCount);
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
    {
        c.why = L"a row could not be read";
        return QX_ERROR;
    }
    if (h.format == FDICT_FORMAT && !certified(c))
        return QX_ERROR;

    tree.finish();
    Feature* chain = tree.root->pFirstChild;
    tree.root->pFirstChild = nullptr;
    feature_pasteChainById(target, chain, positionId, 12, false);
    return QX_SUCCESS;
}

} // namespace

int fDictFile_load(QXLIB_SYMBOLOGYFEATURE* target, int positionId, const wchar_t* path, const int* minMajor,
                   const int* minMinor, const int* minBuild, bool tell)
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
    if (!tell)
        return status;
    std::wstring table = fileNameOf(path);
    const size_t dot = table.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        table.erase(dot);
    /* a run without a person gets one ERROR a table to be judged by (the messages above
       may be warnings); a person has seen the boxes and answered them */
    const bool graphical = gSettings.graphicsMode && !gSettings.iNonGraphical;
    if (status != QX_SUCCESS && !c.why.empty() && !graphical)
        showBox(-97, 4, L"ERROR: Feature table '" + table + L"' was not loaded from '" + c.path + L"':\n" + c.why + L".");
    if (status == QX_SUCCESS && !c.loose.empty())
    {
        std::wstring text = L"WARNING: Feature table '" + table + L"' was loaded from '" + c.path +
                            L"'\nwith rows it could not read as written:";
        for (const std::wstring& note : c.loose)
            text += L"\n " + note;
        showBox(-97, 3, text);
    }
    return status;
}

int fDict_loadDictionary(QXLIB_SYMBOLOGYFEATURE* target, int positionId, const wchar_t* path, const int* minMajor,
                         const int* minMinor, const int* minBuild)
{
    return fDictFile_load(target, positionId, path, minMajor, minMinor, minBuild, true);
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
