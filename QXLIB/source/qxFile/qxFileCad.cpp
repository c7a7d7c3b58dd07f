/*
 * Recognises CAD files by their leading bytes, whatever their extension, and decides from the
 * result whether a cell library can be attached. Narrow paths and names are widened and handed to
 * the wide functions, so the classification is done in one place. There four bytes are read once
 * and tried in turn as a compound file, a DWG, a DXF and last a version 7 record header. Tests
 * that read further expect the stream at offset 4, so the DXF test has to put it back for the one
 * after it. The remaining functions read a creation time from a file property and load colour
 * tables of 256 packed entries.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include "WString.h"
#include "histo.h"
#include "mdlColorTable.h"
#include "mdlFileValid.h"
#include "mdlFile.h"
#include "msapiFile.h"
#include "ovFile.h"
#include "qxFile.h"
#include "qxConfig.h"
#include "qxMath.h"
#include "qxTChar.h"
#include "winCrt.h"

// Tables are read from disk straight into RgbColorDef arrays and also passed on as plain bytes;
// padding would shift every entry after the first.
static_assert(sizeof(RgbColorDef) == 3, "colour records are packed triples");

namespace {

// Bounds the stack buffers, 2 * 768 = 1536 bytes. A word count taken from a file must be checked
// against it before it is used for a read.
const int kMaxWords = 768;

/* Paths reach the maker library as 8-bit text. */
struct PathA
{
    // Leaves four bytes for each of MAXFILELENGTH characters. A temporary PathA lives to the end
    // of the full expression, so its text can be passed directly as a call argument.
    char text[MAXFILELENGTH * 4];
    explicit PathA(const TChar* path) { qxTChar_tombs(text, path, sizeof text); }
};

/* A DXF file: the binary sentinel, or group-code and value lines (CR LF, LF or CR alone
   at their ends, a UTF-8 byte-order mark before the first) that open with 0 SECTION after
   any 999 comment groups in the first 4 KB. The first four bytes are in head, the stream
   after them; the stream is left after them again. */
bool readsAsDxf(FILE* file, const UInt8 head[4])
{
    char text[4096];
    std::memcpy(text, head, 4);
    // Four bytes come from head and at most 4091 from the stream, so n stays at or below 4095.
    size_t n = 4 + qxFile_fread(text + 4, 1, sizeof text - 5, file);
    static const char binary[] = "AutoCAD Binary DXF\r\n\x1a";   /* with its NUL: 22 bytes */
    if (n >= sizeof binary && !std::memcmp(text, binary, sizeof binary))
        return true;
    static const char bom[] = "\xEF\xBB\xBF";
    size_t at = n >= 3 && !std::memcmp(text, bom, 3) ? 3 : 0;
    // Hands out the next line without its end and moves past it. A line the buffer cuts off counts
    // as no line, so half a value is not judged.
    auto line = [&](std::string_view* out) {
        size_t end = at;
        while (end < n && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end >= n)
            return false;
        *out = std::string_view(text + at, end - at);
        // CR LF is stepped over as one end; taken as two it would add an empty line and put codes
        // and values out of step.
        at = end + (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1);
        return true;
    };
    auto trimmed = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    };
    std::string_view code, value;
    // Code and value are consumed together, so skipping a 999 comment still leaves the next line
    // read as a code. The first other pair decides.
    while (line(&code) && line(&value))
    {
        code = trimmed(code);
        if (code == "999")
            continue;
        return code == "0" && trimmed(value) == "SECTION";
    }
    return false;
}

bool isDxf(FILE* file, const UInt8 head[4])
{
    bool dxf = readsAsDxf(file, head);
    // Back to offset 4 whatever the answer, since classifyV7 continues from there.
    qxFile_fseek(file, 4, SEEK_SET);
    return dxf;
}

int dwgVersion(const char digits[2])
{
    const char number[3] = {digits[0], digits[1], 0};
    int n = std::atoi(number);
    // The digits are those after "AC10": "09" gives 15, "18" gives 18, "17" gives 0 and "24" gives
    // 22. Text that is no number reads as 0 and so gives 15 too.
    if (n < 15)
        return 15;
    if (n > 21)
        return 22;
    return n == 15 || n == 18 || n == 21 ? n : 0;
}

bool readWords(FILE* file, int words)
{
    UInt8 buffer[2 * kMaxWords];
    // The words themselves are dropped; the read only proves that the file is as long as its
    // record header claims.
    return qxFile_fread(buffer, 2, size_t(words), file) == size_t(words);
}

/* the element records of a version 7 file, after its first four bytes */
int classifyV7(FILE* file, const UInt8 head[4], int* kind, int* version, bool* threeD)
{
    int type = head[1] & 0x7F;
    // Low byte first: FE 02 gives 0x02FE = 766 words. As Int16 a count of 0x8000 or more turns
    // negative and is refused by the next test.
    int words = Int16(UInt16(head[2] | head[3] << 8));
    if (words <= 0 || words >= kMaxWords || (type != 9 && type != 5))
        return QX_ERROR;
    if (kind)
        *kind = type == 9 ? QXFILE_CAD_DESIGNFILE : QXFILE_CAD_CELLLIBRARY;
    if (version)
        *version = 7;
    if (!readWords(file, words))
        return QX_ERROR;
    if (type == 5)
    {
        if (threeD)
            *threeD = (head[0] & 0x7F) > 64;
        return 0;
    }
    /* the control block's dimension word */
    UInt8 word[2];
    // The offset counts from the start of the file. If the seek or the read fails, threeD keeps
    // the false its caller has set.
    if (threeD && qxFile_fseek(file, 1214, SEEK_SET) == 0 && qxFile_fread(word, 1, 2, file) == 2)
        *threeD = qxMath_extractBitsFromByte(word[0], 6, 6) != 0;
    return 0;
}

} // namespace

int qxFile_getCADFileType(const TChar* path, int* kind, int* version, bool* threeD)
{
    // Cleared here as well, because a null or empty path returns before the wide function is
    // reached.
    if (kind) *kind = 0;
    if (version) *version = 0;
    if (threeD) *threeD = false;
    if (!path || !*path)
        return QX_ERROR;
    /* one character of T is one wide character: nothing is lost on the way */
    std::wstring wide(qxTChar_strlen(path) + 1, L'\0');
    qxTChar_towcs(wide.data(), path, wide.size() - 1);
    return qxFile_getCADFileTypeW(wide.c_str(), kind, version, threeD);
}

int qxFile_getCADFileTypeW(const WChar* path, int* kind, int* version, bool* threeD)
{
    if (kind) *kind = 0;
    if (version) *version = 0;
    if (threeD) *threeD = false;
    if (!path || !*path)
        return QX_ERROR;
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return QX_ERROR;
    UInt8 head[4];
    int status = QX_ERROR;
    if (qxFile_fread(head, 1, 4, file) != 4)
        status = QX_ERROR;
    else if (!std::memcmp(head, "\xD0\xCF\x11\xE0", 4))
    {
        // Other documents share the compound-file signature, so the host decides. If it says no,
        // status stays QX_ERROR and no other kind is tried.
        if (ovFile_isV8DgnW(path))
        {
            if (kind) *kind = QXFILE_CAD_DESIGNFILE;
            if (version) *version = 8;
            status = 0;
        }
    }
    else if (!std::memcmp(head, "AC10", 4))
    {
        if (kind) *kind = QXFILE_CAD_DWG;
        char digits[2];
        // The digits are read only when a version is wanted; if they are missing the file still
        // counts as a DWG, with version 0.
        if (version && qxFile_fread(digits, 1, 2, file) == 2)
            *version = dwgVersion(digits);
        status = 0;
    }
    else if (isDxf(file, head))
    {
        if (kind) *kind = QXFILE_CAD_DXF;
        status = 0;
    }
    else
        status = classifyV7(file, head, kind, version, threeD);
    qxFile_fclose(file);
    return status;
}

int qxFile_checkDesignFile(FILE* stream, bool* threeD, int* kind)
{
    // The stream is only read forwards, so it must be at the file's start on entry and is left
    // further on.
    UInt8 first, type, count[2], rest[24];
    if (qxFile_fread(&first, 1, 1, stream) != 1 || qxFile_fread(&type, 1, 1, stream) != 1 ||
        qxFile_fread(count, 1, 2, stream) != 2)
        return QX_ERROR;
    qxFile_fread(rest, 1, sizeof rest, stream);
    int words = Int16(UInt16(count[0] | count[1] << 8));
    if (words <= 0 || words > kMaxWords)
        return QX_ERROR;
    if (type == 9)
    {
        /* up to the dimension byte at offset 1214 */
        UInt8 skipped[1186], dimension;
        // 4 + 24 + 1186 = 1214 bytes have gone by, so the next byte is the one at offset 1214.
        if (qxFile_fread(skipped, 1, sizeof skipped, stream) != sizeof skipped ||
            qxFile_fread(&dimension, 1, 1, stream) != 1)
            return QX_ERROR;
        if (threeD) *threeD = qxMath_extractBitsFromByte(dimension, 6, 6) != 0;
        if (kind) *kind = QXFILE_V7_DESIGNFILE;
        return 0;
    }
    if (type == 5 && first == 8)
    {
        UInt8 body[2 * kMaxWords];
        // The largest count let through, 768 words, fills body exactly.
        size_t got = qxFile_fread(body, 2, size_t(words), stream);
        // With no whole word read, body[0] is not set, so got is tested first.
        if (threeD) *threeD = got > 0 && qxMath_extractBitsFromByte(body[0], 6, 6) != 0;
        if (kind) *kind = QXFILE_V7_CELLLIBRARY;
        return 0;
    }
    return QX_ERROR;
}

bool qxFile_validDesignFile(const TChar* path, bool*, bool)
{
    if (!path)
        return false;
    MSWideChar wide[MAXFILELENGTH];
    qxTChar_toMSWideChar(wide, path, MAXFILELENGTH);
    return mdlFile_validDesignFile(wide) != 0;
}

bool qxFile_isAutoCADVersionSupported(int kind, int version)
{
    // The 0 and 22 that dwgVersion gives for other releases are refused here.
    return (kind == QXFILE_CAD_DWG || kind == QXFILE_CAD_DXF) && (version == 15 || version == 18 || version == 21);
}

bool qxFile_canAttachCellLibraryW(const WChar* name)
{
    if (!name)
        return false;
    std::wstring sought = name;
    /* configuration values are T text: only a name that names one goes through it */
    std::basic_string<TChar> text(sought.size() + 1, TChar(0));
    qxTChar_fromwcs(text.data(), name, text.size() - 1);
    if (qxConfig_stringHasMacro(text.c_str()))
    {
        TChar* expanded = nullptr;
        // If the expansion fails, the name is searched for as it was given.
        if (qxConfig_expand(&expanded, text.c_str()) == 0)
        {
            std::wstring wide(qxTChar_strlen(expanded) + 1, L'\0');
            qxTChar_towcs(wide.data(), expanded, wide.size() - 1);
            // Assigned through c_str() to leave out the extra terminator that wide carries inside
            // its length.
            sought = wide.c_str();
            qxConfig_free(expanded);
        }
    }
    WString found;
    if (mdlFile_find(&found, sought.c_str(), L"MS_CELL", L".CEL") != SUCCESS)
        return false;
    int kind = 0, version = 0;
    if (qxFile_getCADFileTypeW(found.c_str(), &kind, &version, nullptr) != 0)
        return false;
    switch (kind)
    {
    case QXFILE_CAD_DESIGNFILE:
    case QXFILE_CAD_CELLLIBRARY: return true;
    case QXFILE_CAD_DWG:
    case QXFILE_CAD_DXF: return qxFile_isAutoCADVersionSupported(kind, version);
    default: return false;
    }
}

bool qxFile_canAttachCellLibrary(const TChar* name)
{
    if (!name)
        return false;
    std::wstring wide(qxTChar_strlen(name) + 1, L'\0');
    qxTChar_towcs(wide.data(), name, wide.size() - 1);
    return qxFile_canAttachCellLibraryW(wide.c_str());
}

int qxFile_getFileCreationTime(const TChar* path, int* year, int* month, int* day, int* hour,
                               int* minute, int* second, int* millisecond)
{
    // In the order the property text lists its numbers: the time down to milliseconds, then day,
    // month, year. The scan and the final copy rely on it.
    int* outputs[] = {hour, minute, second, millisecond, day, month, year};
    for (int* out : outputs)
        if (out) *out = 0;
    if (!path)
        return 0;
    char text[HISTO_VALUE_SIZE];
    if (!histo_getV8Prop(PathA(path).text, "Created", text))
        return 0;
    for (char* c = text; *c; ++c)
        if (*c == ':' || *c == '/')
            *c = ' ';
    int v[7];
    // All seven numbers or none: with fewer, the outputs keep their zeros. "14:05:09:120" at the
    // front has become 14, 5, 9 and 120 by now.
    if (std::sscanf(text, "%d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != 7)
        return 0;
    for (int i = 0; i < 7; ++i)
        if (outputs[i]) *outputs[i] = v[i];
    return 1;
}

int qxFile_readColourTableToRGBArray(RgbColorDef* table, const TChar* path)
{
    if (!table || !path)
        return QX_ERROR;
    FILE* file = qxFile_fopen(path, TEXT("rb"));
    if (!file)
        return QX_ERROR;
    // The caller's table must have room for 256 entries, 768 bytes. It may be partly filled when a
    // short file gives QX_ERROR.
    size_t read = qxFile_fread(table, sizeof(RgbColorDef), 256, file);
    qxFile_fclose(file);
    return read == 256 ? 0 : QX_ERROR;
}

int qxFile_attachColourTable(const TChar* path)
{
    if (!path)
        return QX_ERROR;
    RgbColorDef table[256];
    // The cast relies on the packed size asserted at the top. A failed read returns before
    // anything is attached.
    int status = msapiFile_readColourTableToRGBArray(reinterpret_cast<unsigned char*>(table), PathA(path).text);
    if (status != 0)
        return status;
    TChar name[MAXNAMELENGTH];
    qxFile_parseName(path, nullptr, nullptr, name, nullptr);
    MSWideChar wideName[MAXNAMELENGTH];
    qxTChar_toMSWideChar(wideName, name, MAXNAMELENGTH);
    return mdlColor_attachColorTable(table, wideName);
}
