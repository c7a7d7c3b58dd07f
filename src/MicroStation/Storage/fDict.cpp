/* The feature dictionary file: writer, header reader and version texts. */
#include "fDict.h"
#include "fDictFile.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include "featureForest.h"
#include "ftmIO.h"
#include "mathEncode.h"
#include "qxData.h"
#include "qxFileTemp.h"
#include "winBase.h"
#include "winCrt.h"

/* the writer names the code page of its 8-bit texts, not the process locale */
#define FDICT_FLAGS_TAIL ";codepage=.1252;decimal=."

namespace {

/* the open output of the save in progress and its running checksum; saves do not nest */
FILE*  gOutput = nullptr;
UInt32 gRunningCrc = 0;

// This order is the file's column order: one header line per name, and the reader finds the
// version line by counting past them.
const char* const kColumnNames[FTMIO_COLUMNS] = {
    "Feature",       "Description", "Flags",      "Type",       "Id",         "ParentId",   "Match_Types",
    "Special_Flags", "ElmType_Info", "Extra_Info", "UserKeyin1", "UserKeyin2", "UserKeyin3", "UserKeyin4"};

/* a record field as one header line */
std::string headerField(const char* field, size_t size)
{
    return ftmIO_asOneLine(std::string(field, strnlen(field, size)));
}

// Low byte first on every host, so 258 goes out as 02 01 00 00. These bytes bypass
// fDict_writeColumn and stay out of the running checksum.
void putInt32(FILE* file, Int32 value)
{
    const UInt32 v = UInt32(value);
    const unsigned char bytes[4] = {UInt8(v), UInt8(v >> 8), UInt8(v >> 16), UInt8(v >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

int countNode(QXLIB_SYMBOLOGYFEATURE*, void* count)
{
    ++*static_cast<int*>(count);
    return 0;
}

int exportNode(QXLIB_SYMBOLOGYFEATURE* node, void* status)
{
    *static_cast<int*>(status) = ftmIO_exportFeature(node, nullptr);
    return *static_cast<int*>(status);
}

/* Number of the text at p (strtol), or false without digits. */
bool readNumber(const char*& p, long& value)
{
    // strtol also takes a sign, so negative numbers reach the caller. p moves only on success, to
    // just after the digits.
    char* end = nullptr;
    value = std::strtol(p, &end, 10);
    if (end == p)
        return false;
    p = end;
    return true;
}

void copyOut(char* out, size_t size, const std::string& text)
{
    if (!out)
        return;
    // One byte is kept for the terminator and longer text is cut, so size must be at least 1.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

} // namespace

bool fDict_isVornelText(const char* text)
{
    return text && (_stricmp(text, "TRUE") == 0 || _strnicmp(text, "VORNEL=TRUE", 11) == 0);
}

std::string fDictFile_withoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The LF stays on the line, as the writer's checksum covers it too. An empty line therefore comes
// back as a lone LF with true; false means no byte was left. A last line without LF is returned as
// it is.
bool fDictFile_readLine(FILE* file, std::string& line, bool* crLf)
{
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF)
    {
        line += char(c);
        if (c == '\n')
            break;
    }
    /* a copy saved by a Windows editor ends its lines in CR LF: read as the LF written */
    const bool folded = line.size() >= 2 && line[line.size() - 1] == '\n' && line[line.size() - 2] == '\r';
    if (folded)
        line.erase(line.size() - 2, 1);
    if (crLf)
        *crLf = folded;
    return !line.empty();
}

bool fDictFile_readInt32(FILE* file, Int32& value, bool crLf)
{
    unsigned char b[4];
    for (unsigned char& byte : b)
    {
        int c = std::fgetc(file);
        /* in a file whose line ends became CR LF, a LF byte of a count became CR LF too */
        if (crLf && c == '\r')
        {
            // A count of 10 is written 0A 00 00 00 and becomes 0D 0A 00 00 00 in such a file: the
            // pair is read as the one byte 0A. A count of 13 starts with a real 0D, so the 00
            // after it is pushed back for the next byte.
            const int next = std::fgetc(file);
            if (next == '\n')
                c = next;
            else if (next != EOF)
                std::ungetc(next, file);
        }
        if (c == EOF)
            return false;
        byte = UInt8(c);
    }
    value = Int32(UInt32(b[0]) | UInt32(b[1]) << 8 | UInt32(b[2]) << 16 | UInt32(b[3]) << 24);
    return true;
}

// QX_SUCCESS alone does not promise counts: a format outside 2 to FDICT_FORMAT, or a very short
// first line, succeeds before hasCounts is set. On an error header keeps what was read until then.
int fDictFile_readHeader(FILE* file, FDictHeader& header)
{
    header = FDictHeader{};
    if (!file || !fDictFile_readLine(file, header.productLine))
        return QX_ERROR;
    const std::string& first = header.productLine;
    size_t prefix = 0;
    for (const char* name : {"Quillmarsh V", "Kestrand V"})
        if (first.compare(0, std::strlen(name), name) == 0)
            prefix = std::strlen(name);
    if (!prefix)
        return QX_ERROR;
    header.format = std::atoi(first.c_str() + prefix);
    if (first.size() <= 12)
        return QX_SUCCESS;

    // The last semicolon decides, so the banner may contain others. The number after it includes
    // the checksum line but not this first line.
    const size_t semicolon = first.rfind(';');
    const int lineCount = semicolon == std::string::npos ? 0 : std::atoi(first.c_str() + semicolon + 1);
    /* a header claiming fewer lines than its format has would escape the header check and
       the banner's demand for a final checksum alike */
    if (header.format >= 2 && header.format <= FDICT_FORMAT &&
        lineCount < (header.format == FDICT_FORMAT ? FDICT_HEADER_LINES : FDICT_OLD_HEADER_LINES))
        return QX_ERROR;
    for (int i = 0; i < lineCount; ++i)
    {
        std::string line;
        bool crLf = false;
        if (!fDictFile_readLine(file, line, &crLf))
            return QX_ERROR;
        if (i == lineCount - 1)
        {
            // The binary counts follow directly on the checksum line, so its line end tells
            // whether their bytes were converted too.
            header.crLf = crLf;
            // The writer prints the checksum as a signed number, so FFFFFFFF stands in the file as
            // -1. strtoul accepts the minus sign and wraps, and the cast gives FFFFFFFF again.
            header.checksum = UInt32(std::strtoul(line.c_str(), nullptr, 10));
            header.hasChecksum = true;
        }
        else
            header.lines.push_back(line);
    }
    if (header.format < 2 || header.format > FDICT_FORMAT)
        return QX_SUCCESS;

    const bool foldCounts = header.crLf && header.format == FDICT_FORMAT;
    if (!fDictFile_readInt32(file, header.columnCount, foldCounts) || header.columnCount >= FDICT_COLUMN_LIMIT ||
        !fDictFile_readInt32(file, header.featureCount, foldCounts))
        return QX_ERROR;
    header.hasCounts = true;

    // The lines start with description, created, modified and company, followed by the column
    // names. With 14 columns the names take indexes 4 to 17, the version 18 and the flags 19.
    const long versionLine = long(header.columnCount) + 4;
    if (versionLine < 0 || versionLine >= long(header.lines.size()))
        return QX_SUCCESS;
    const std::string version = fDictFile_withoutLineEnd(header.lines[size_t(versionLine)]);
    int major = 0, minor = 0;
    // Text that does not split into major.minor is kept as it stands; one that does, but with a
    // negative part such as -1.0, is dropped.
    if (fDict_splitDictVersion(version.c_str(), &major, &minor) != QX_SUCCESS || (major >= 0 && minor >= 0))
        header.version = version;

    if (size_t(versionLine) + 1 >= header.lines.size())
        return QX_SUCCESS;
    const std::string flags = fDictFile_withoutLineEnd(header.lines[size_t(versionLine) + 1]);
    size_t end = flags.find(';');
    // In VORNEL=True;codepage=.1252;decimal=. the first semicolon is at 11, which leaves
    // VORNEL=True. The cut at 13 fits the callers' 14 byte buffers.
    const std::string vornel = flags.substr(0, std::min<size_t>(end, 13));
    if (fDict_isVornelText(vornel.c_str()))
        header.vornel = vornel;
    if (end == std::string::npos)
        return QX_SUCCESS;
    size_t start = end + 1;
    end = flags.find(';', start);
    std::string field = flags.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The fields go by position: codepage must come second and decimal third. Another second field
    // ends the parse successfully, with decimal unread.
    if (_strnicmp(field.c_str(), "codepage=", 9) != 0)
        return QX_SUCCESS;
    header.codePage = field.substr(9, 63);
    if (end == std::string::npos)
        return QX_SUCCESS;
    start = end + 1;
    end = flags.find(';', start);
    field = flags.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (_strnicmp(field.c_str(), "decimal=", 8) == 0)
        header.decimal = field.substr(8, 7);
    return QX_SUCCESS;
}

// Works only while a save has gOutput open. Null text becomes an empty line, so the positions of
// later lines hold. A failed write is not reported here; the save finds it through ferror.
int fDict_writeColumn(const char* text, std::string* collected)
{
    if (!gOutput)
        return QX_ERROR;
    std::string line = text ? text : "";
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), gOutput);
    gRunningCrc = qxMath_calcCRC32(gRunningCrc, line.data(), line.size());
    if (collected)
        *collected += line;
    return QX_SUCCESS;
}

int fDict_saveDictionary(const FEATURE_TABLE_INFO* info, const wchar_t* path, const char* companyName, int format)
{
    if (!info || !path || !path[0])
        return QX_ERROR;
    /* the old file stays until the new one is whole: a save cut short (a full disk, a
       file-size limit) must not leave a file that no longer loads */
    WChar temporary[MAXFILELENGTH];
    if (qxFile_getTemporaryBesideW(temporary, path) != QX_SUCCESS)
        return QX_ERROR;
    FILE* file = _wfopen(temporary, L"wb");
    if (!file)
    {
        _wremove(temporary);
        return QX_ERROR;
    }
    ftmIO_isDBWrite(2);
    gOutput = file;
    gRunningCrc = 0;

    // The root itself is not written. The nodes are counted in a walk of their own because the
    // count stands in the file before the features.
    QXLIB_SYMBOLOGYFEATURE* first = info->pRoot ? info->pRoot->pFirstChild : nullptr;
    int count = 0;
    featureTable_modifyFeatureList(first, countNode, &count);

    char line1[256];
    // The reader relies on this line count, so FDICT_HEADER_LINES must match what follows: four
    // texts, the column names, version, flags and the checksum line, 21 with 14 columns.
    std::snprintf(line1, sizeof line1, "Quillmarsh V%d %s;%d", format, FDICT_BANNER, FDICT_HEADER_LINES);
    std::string header;
    fDict_writeColumn(line1, &header);
    fDict_writeColumn(headerField(info->cDescrA, sizeof info->cDescrA).c_str(), &header);
    fDict_writeColumn(headerField(info->cCreatedA, sizeof info->cCreatedA).c_str(), &header);
    fDict_writeColumn(headerField(info->cModifiedA, sizeof info->cModifiedA).c_str(), &header);
    fDict_writeColumn(companyName ? headerField(companyName, 256).c_str() : "", &header);
    for (const char* name : kColumnNames)
        fDict_writeColumn(name, &header);
    fDict_writeColumn(headerField(info->cVersionA, sizeof info->cVersionA).c_str(), &header);
    const bool vornel = fDict_isVornelText(headerField(info->cIsVORNELA, sizeof info->cIsVORNELA).c_str());
    fDict_writeColumn((std::string(vornel ? "VORNEL=True" : "VORNEL=False") + FDICT_FLAGS_TAIL).c_str(), &header);

    // The printed checksum covers the first line through the flags line. Later lines sent through
    // fDict_writeColumn go on from this value, which ties the final checksum to the header.
    gRunningCrc = qxMath_calcCRC32(0, header.data(), header.size());
    std::fprintf(file, "%d\n", int(gRunningCrc));
    putInt32(file, FTMIO_COLUMNS);
    putInt32(file, count);
    int status = QX_SUCCESS;
    if (count > 0)
        featureTable_modifyFeatureList(first, exportNode, &status);
    std::fprintf(file, "%x", unsigned(gRunningCrc));

    gOutput = nullptr;
    // Buffered output may fail only at the flush, and ferror must be asked while the stream is
    // open. fclose stands first in the condition below, so the file is closed on each path before
    // it is moved or removed.
    const bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed || status != QX_SUCCESS ||
        qxFile_replaceWithTemporaryW(path, temporary, false) != 0)
    {
        _wremove(temporary);
        return status != QX_SUCCESS ? status : QX_ERROR;
    }
    return QX_SUCCESS;
}

// The output pointers may be null, and outputs are filled even on an error, with what was read
// until then. The caller releases *headerText with free; it is null without lines or memory.
// productLine needs 256 bytes, version and codePage 64, vornel 14 and decimal 8.
int fDict_readDictHeader(FILE* file, char* productLine, int* format, int* columnCount, int* featureCount,
                         wchar_t** headerText, int* headerLines, char* version, char* vornel, char* codePage,
                         char* decimal, UInt32* headerChecksum)
{
    FDictHeader header;
    const int status = fDictFile_readHeader(file, header);
    copyOut(productLine, 256, header.productLine);
    if (format)
        *format = header.format;
    if (columnCount)
        *columnCount = header.columnCount;
    if (featureCount)
        *featureCount = header.featureCount;
    if (headerLines)
        *headerLines = int(header.lines.size());
    if (headerText)
    {
        *headerText = nullptr;
        std::string joined;
        for (const std::string& line : header.lines)
            joined += line;
        if (!header.lines.empty())
        {
            const std::wstring wide = fDictFile_toWide(joined, fDictFile_codePageOf(header.codePage, false));
            *headerText = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
            if (*headerText)
                std::wmemcpy(*headerText, wide.c_str(), wide.size() + 1);
        }
    }
    copyOut(version, 64, header.version);
    copyOut(vornel, 14, header.vornel);
    copyOut(codePage, 64, header.codePage);
    copyOut(decimal, 8, header.decimal);
    if (headerChecksum)
        *headerChecksum = header.checksum;
    return status;
}

int fDict_getFileInfo(const wchar_t* path, char* descr, char* created, char* modified, char* productLine,
                      int* format, char* version, int* featureCount, char* vornel, char* codePage, char* decimal,
                      UInt32* headerChecksum)
{
    // Emptied first, so these three are valid strings even when the file cannot be opened or has
    // fewer than three lines. The other outputs stay untouched on the early returns.
    for (char* out : {descr, created, modified})
        if (out)
            *out = 0;
    if (!path)
        return QX_ERROR;
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return QX_ERROR;
    FDictHeader header;
    const int status = fDictFile_readHeader(file, header);
    std::fclose(file);
    const UInt32 pageId = fDictFile_codePageOf(header.codePage, false);
    char* texts[3] = {descr, created, modified};
    for (size_t i = 0; i < 3 && i < header.lines.size(); ++i)
        if (texts[i])
            fDictFile_toRecordText(texts[i], 256, fDictFile_withoutLineEnd(header.lines[i]), pageId);
    copyOut(productLine, 256, header.productLine);
    if (format)
        *format = header.format;
    copyOut(version, 64, header.version);
    if (featureCount)
        *featureCount = header.featureCount;
    copyOut(vornel, 14, header.vornel);
    copyOut(codePage, 64, header.codePage);
    copyOut(decimal, 8, header.decimal);
    if (headerChecksum)
        *headerChecksum = header.checksum;
    return status;
}

void fDict_buildDictVersion(char* text, int major, int minor)
{
    if (text)
        std::snprintf(text, 64, "%d.%d", major, minor);
}

// Both numbers are parsed before either is stored, so a failure leaves major and minor alone. The
// parts are whole numbers: 3.10 gives 3 and 10. Text after the second number is ignored, and 5
// without a dot is an error.
int fDict_splitDictVersion(const char* text, int* major, int* minor)
{
    if (!text)
        return QX_ERROR;
    const char* p = text;
    while (*p == ' ')
        ++p;
    long first = 0, second = 0;
    if (!readNumber(p, first) || *p != '.')
        return QX_ERROR;
    ++p;
    if (!readNumber(p, second))
        return QX_ERROR;
    if (major)
        *major = int(first);
    if (minor)
        *minor = int(second);
    return QX_SUCCESS;
}
