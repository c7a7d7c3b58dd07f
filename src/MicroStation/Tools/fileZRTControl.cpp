/* The utility-company module's files: the ZRT ID linkage, the CU-ID and street-light
   definition files and the URD CU-ID report. */
#include "fileZRTControl.h"
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlMeasure.h"
#include "mdlModelRef.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxFeatureTable.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxLevel.h"
#include "qxLinkage.h"
#include "qxList.h"
#include "qxMSWChar.h"
#include "qxStringDynamic.h"
#include "qxTextFile.h"
#include "qxTime.h"
#include "scan.h"
#include "winCrt.h"

/* ------------------------------------------------------------- text helpers ---- */

typedef std::basic_string<TChar> ZrtTString;

// Converts a TChar text to wide; null gives an empty string. In a wide build TChar is already wide
// and the text is just copied, otherwise each 8-bit text goes through the platform's conversion.
std::wstring zrtFile_toWide(const TChar* text)
{
    if (!text)
        return std::wstring();
#if QX_WIDE_TEXT
    return std::wstring(text);
#else
    const size_t n = std::strlen(text);
    // One wide character per byte plus the terminator is the upper limit, since a multi-byte
    // character yields fewer wide characters than bytes. The string is then shortened to the
    // terminator, so no padding zeros stay inside it.
    std::wstring out(n + 1, L'\0');
    qxMSWChar_fromMonoN(out.data(), text, int(n + 1));
    out.resize(std::wcslen(out.c_str()));
    return out;
#endif
}

// The reverse of zrtFile_toWide, needed because the file and configuration calls take TChar while
// paths and fields are held wide. Null gives an empty string.
ZrtTString zrtFile_toT(const WChar* text)
{
    if (!text)
        return ZrtTString();
#if QX_WIDE_TEXT
    return ZrtTString(text);
#else
    const size_t n = std::wcslen(text);
    // Four bytes are reserved for each wide character, so a text of 10 characters gets 41 bytes
    // including the terminator. The unused tail is cut off after the conversion.
    std::string out(n * 4 + 1, '\0');
    qxMSWChar_toMonoN(out.data(), text, int(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
#endif
}

/* the stored 8-bit form of a wide text */
static std::string zrtFile_toCp1252(const WChar* text)
{
    const size_t n = text ? std::wcslen(text) : 0;
    // Code page 1252 uses a single byte per character, so the wide length plus a terminator is
    // enough room. A null text takes the same path as an empty one.
    std::string out(n + 1, '\0');
    qxData_wideToCp1252Field(out.data(), out.size(), text ? text : L"");
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Strips blanks and tabs from both ends, but no other white space. The second loop stops at a, so
// a text made up of blanks alone gives an empty string instead of a negative length.
static std::wstring zrtFile_trim(const std::wstring& text)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == L' ' || text[a] == L'\t'))
        ++a;
    while (b > a && (text[b - 1] == L' ' || text[b - 1] == L'\t'))
        --b;
    return text.substr(a, b - a);
}

// A text shorter than the prefix fails before any character is compared. Characters are
// upper-cased one by one, so keywords in the control files may be written in either case.
static bool zrtFile_startsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    const size_t n = std::wcslen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towupper(text[i]) != std::towupper(prefix[i]))
            return false;
    return true;
}

// With equal lengths, a prefix match is a full match, so the comparison itself is left to
// zrtFile_startsWithNoCase.
static bool zrtFile_equalNoCase(const std::wstring& text, const wchar_t* other)
{
    return text.size() == std::wcslen(other) && zrtFile_startsWithNoCase(text, other);
}

// The field size N is deduced from the array, so a bare pointer does not compile here. Text longer
// than N - 1 characters is cut and the field is always terminated: a field of 8 keeps 7
// characters.
template <size_t N>
static void zrtFile_copy(WChar (&field)[N], const std::wstring& text)
{
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::wmemcpy(field, text.data(), n);
    field[n] = 0;
}

// Reads the leading decimal digits and ignores what follows, so "12*3" gives 12. An empty or
// non-numeric text gives 0, which the readers treat as "not given" in several fields.
static Int32 zrtFile_toInt(const std::wstring& text)
{
    return Int32(std::wcstol(text.c_str(), nullptr, 10));
}

/* Cut at the first ';' or '|' and trimmed. */
std::wstring zrtFile_cutLine(const std::wstring& line)
{
    // A line that starts with ';' is cut to nothing here, which is how zrtFile_isDataLine comes to
    // see comment lines as empty. Callers therefore cut first and test afterwards.
    const size_t cut = line.find_first_of(L";|");
    return zrtFile_trim(cut == std::wstring::npos ? line : line.substr(0, cut));
}

/* The shared rules: false for a line that is skipped (empty, a comment, ':' not followed by
   a bracket, the revision line). */
bool zrtFile_isDataLine(const std::wstring& cut)
{
    if (cut.empty())
        return false;
    if (cut[0] == L':' && (cut.size() < 2 || !std::wcschr(L"{}()", cut[1])))
        return false;
    return !zrtFile_startsWithNoCase(cut, L"REVISION =");
}

// Splits at commas and keeps empty fields, so positions stay fixed: "a,,b" gives "a", "" and "b".
// There is at least one field even for an empty text, so callers may read the first one without
// checking the size.
std::vector<std::wstring> zrtFile_splitFields(const std::wstring& cut)
{
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = cut.find(L',', start);
        fields.push_back(zrtFile_trim(cut.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start)));
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

/* Every line of the file, wide; false when it cannot be opened. */
bool zrtFile_readLines(const WChar* path, std::vector<std::wstring>& lines)
{
    if (!path || !*path)
        return false;
    QXTextFile file{};
    // The converted path is kept in a named string because the open call is given a pointer into
    // it.
    const ZrtTString tPath = zrtFile_toT(path);
    if (qxTextFile_open(&file, tPath.c_str(), QXTEXTFILE_READ) != QX_SUCCESS)
        return false;
    TChar* line = nullptr;
    // The loop ends on the first status other than success. Each line is handed over by the reader
    // and must be given back with qxTextFile_freeTString before the next one is fetched.
    while (qxTextFile_getTStringP(&file, &line) == QX_SUCCESS)
    {
        std::wstring wide = zrtFile_toWide(line);
        // Lines are limited to 512 characters; anything beyond that is dropped before the fields
        // are split.
        if (wide.size() > 512)
            wide.resize(512);
        lines.push_back(std::move(wide));
        qxTextFile_freeTString(&line);
    }
    qxTextFile_close(&file);
    return true;
}

// Accepts both slash directions. A path without any slash is returned whole, and a null path gives
// an empty name.
static std::wstring zrtFile_baseName(const WChar* path)
{
    std::wstring text(path ? path : L"");
    const size_t slash = text.find_last_of(L"/\\");
    return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

// Lengthens a counted array by one zeroed element and returns that element. The block may move, so
// pointers to earlier elements must not be held across a call. The array and count must start as
// null and 0, or come from earlier calls.
template <typename T>
static T* zrtFile_grow(T** array, Int32* count)
{
    // The result goes into a separate pointer first: if the allocation fails, the caller's array
    // and count are unchanged and can still be used and freed.
    T* grown = static_cast<T*>(dlmSystem_mdlRealloc(*array, sizeof(T) * size_t(*count + 1)));
    if (!grown)
        return nullptr;
    *array = grown;
    T* added = &grown[(*count)++];
    // Callers rely on the zeros: the report totals are added to with += straight after an element
    // is created.
    std::memset(static_cast<void*>(added), 0, sizeof(T));
    return added;
}

/* ------------------------------------------------------------------ linkage ---- */

int fileZRTControl_setAttributeData(UInt8 data[ZRT_LINKAGE_DATA_BYTES], int zrtId, int measureFlag)
{
    // the linkage holds 16 bits: a larger ID would be stored as another unit's
    if (!data || zrtId < 0 || zrtId > 0xFFFF)
        return QX_ERROR;
    // The ID sits in word 2 and the measure flag, reduced to 0 or 1, in word 4. The leading 8 is
    // checked again by fileZRTControl_readLinkage, so both places must change together.
    const UInt16 words[6] = {8, 0, UInt16(zrtId), 0, UInt16(measureFlag ? 1 : 0), 0};
    for (int i = 0; i < 6; ++i)
    {
        // Words are stored low byte first whatever the processor: ID 300 is 0x012C, so byte 4
        // holds 0x2C and byte 5 holds 0x01.
        data[2 * i] = UInt8(words[i] & 0xFF);
        data[2 * i + 1] = UInt8(words[i] >> 8);
    }
    return QX_SUCCESS;
}

// Fills a caller's buffer with the four header bytes followed by the twelve data bytes. On an
// error return the buffer may already hold the header, so it should not be attached to an element
// unless the status is QX_SUCCESS.
int fileZRTControl_buildLinkage(UInt8 linkage[ZRT_LINKAGE_BYTES], int zrtId, int measureFlag)
{
    if (!linkage)
        return QX_ERROR;
    LinkageHeader header{};
    const int status = qxLinkage_setHeader(&header, ZRT_LINKAGE_ID, ZRT_LINKAGE_DATA_BYTES);
    if (status != QX_SUCCESS)
        return status;
    // The two header words are written in the same low-byte-first order as the data, because the
    // result is a byte buffer and not a LinkageHeader.
    linkage[0] = UInt8(header.wtf & 0xFF);
    linkage[1] = UInt8(header.wtf >> 8);
    linkage[2] = UInt8(header.primaryID & 0xFF);
    linkage[3] = UInt8(header.primaryID >> 8);
    return fileZRTControl_setAttributeData(linkage + 4, zrtId, measureFlag);
}

// Undoes the byte order used by fileZRTControl_setAttributeData. The index counts 16-bit words, so
// index 2 reads bytes 4 and 5.
static UInt16 zrtFile_word(const UInt8* bytes, int index)
{
    return UInt16(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

// Tells whether a linkage is one of ours and unpacks it. The size checks come before the data is
// read, since the last word used is word 4 after the header. Both outputs may be null, and they
// stay untouched when the function returns false.
bool fileZRTControl_readLinkage(const LinkageHeader* linkage, UInt32 bytes, int* zrtId, int* measureFlag)
{
    if (!linkage || bytes < ZRT_LINKAGE_BYTES || mdlLinkage_getWords(linkage) <= 6 ||
        linkage->primaryID != ZRT_LINKAGE_ID)
        return false;
    const UInt8* data = reinterpret_cast<const UInt8*>(linkage) + 4;
    // The linkage ID alone is not enough: the first data word must also be the 8 that the writer
    // puts there.
    if (zrtFile_word(data, 0) != 8)
        return false;
    if (zrtId)
        *zrtId = zrtFile_word(data, 2);
    if (measureFlag)
        *measureFlag = zrtFile_word(data, 4);
    return true;
}

// Steps to the next ZRT linkage of an element, passing over other linkages. The position in at
// starts at 0 and is carried from call to call, so calling in a loop visits every ZRT linkage in
// turn until false is returned.
bool fileZRTControl_nextZrtId(const MSElement* el, UInt32* at, int* zrtId, int* measureFlag)
{
    if (!el || !at)
        return false;
    UInt32 bytes = 0;
    while (const LinkageHeader* linkage = qxElm_nextLinkage(el, at, &bytes))
        if (fileZRTControl_readLinkage(linkage, bytes, zrtId, measureFlag))
            return true;
    return false;
}

// Looks for a first ZRT linkage with a fresh position; the ID and flag are not wanted, so null is
// passed for both.
bool fileZRTControl_hasZrtId(const MSElement* el)
{
    UInt32 at = 0;
    return fileZRTControl_nextZrtId(el, &at, nullptr, nullptr);
}

/* ----------------------------------------------------------------- revision ---- */

int fileZRTControl_getRevision(const WChar* path, WChar* revision, WChar* date)
{
    std::vector<std::wstring> lines;
    if (!zrtFile_readLines(path, lines))
        return QX_ERROR;
    // The first line that starts with the keyword decides. After it, "REVISION = 4.2, MAY ; note"
    // gives revision "4.2" and date "MAY": the comment is cut, then the text is split at the first
    // comma or tab.
    for (const std::wstring& raw : lines)
    {
        const std::wstring line = zrtFile_trim(raw);
        if (!zrtFile_startsWithNoCase(line, L"REVISION ="))
            continue;
        std::wstring rest = line.substr(std::wcslen(L"REVISION ="));
        const size_t end = rest.find_first_of(L";|");
        if (end != std::wstring::npos)
            rest.resize(end);
        const size_t separator = rest.find_first_of(L",\t");
        const std::wstring rev = zrtFile_trim(rest.substr(0, separator));
        // A line without a separator still counts as a revision line; the whole rest becomes the
        // revision and the date is empty.
        const std::wstring when = separator == std::wstring::npos ? std::wstring() : zrtFile_trim(rest.substr(separator + 1));
        if (revision)
        {
            // The plain pointer is turned back into an array so that zrtFile_copy can limit the
            // length. Callers must therefore supply at least 64 characters for the revision and,
            // below, 32 for the date. Either may be null.
            WChar (&out)[64] = *reinterpret_cast<WChar(*)[64]>(revision);
            zrtFile_copy(out, rev);
        }
        if (date)
        {
            WChar (&out)[32] = *reinterpret_cast<WChar(*)[32]>(date);
            zrtFile_copy(out, when);
        }
        return QX_SUCCESS;
    }
    return QX_ERROR;
}

/* ------------------------------------------------------------------- CU-IDs ---- */

static void zrtFile_readRelated(const std::wstring& field, Int32* number, Int32* multiplier)
{
    *number = zrtFile_toInt(field);
    // A related unit is written as number*multiplier: "120*2" gives number 120 and multiplier 2,
    // while "120" gives multiplier 0. zrtFile_listedInPadded depends on that 0 to tell the two
    // forms apart.
    const size_t star = field.find(L'*');
    *multiplier = star == std::wstring::npos ? 0 : zrtFile_toInt(zrtFile_trim(field.substr(star + 1)));
}

// Appends one unit for each usable data line to the caller's file structure, which must be zeroed
// before first use. Success means that at least one unit was read. On failure nothing is released
// here, so the caller calls fileZRTControl_freeCUIDFile in either case.
int fileZRTControl_readCUIDFile(const WChar* path, ZRT_URD_CUID_File* file)
{
    if (!file)
        return QX_ERROR;
    std::vector<std::wstring> lines;
    if (!zrtFile_readLines(path, lines))
        return QX_ERROR;
    // The status is ignored on purpose of the return value: a file without a revision line is
    // still read, and the two fields then keep what the caller put in them.
    fileZRTControl_getRevision(path, file->cRevisionW, file->cDateW);
    int read = 0;
    for (const std::wstring& raw : lines)
    {
        const std::wstring cut = zrtFile_cutLine(raw);
        if (!zrtFile_isDataLine(cut))
            continue;
        std::vector<std::wstring> f = zrtFile_splitFields(cut);
        // Every line is brought to exactly 20 fields, so the fixed indexes below are in range.
        // Missing fields become empty texts and read as 0, and surplus ones are dropped.
        f.resize(20);
        // The CU number is the key for all later lookups, so a line whose first field is not a
        // positive number is passed over, a title row for instance.
        if (zrtFile_toInt(f[0]) <= 0)
            continue;
        ZRT_URD_CUID* unit = zrtFile_grow(&file->pUnits, &file->iNumUnits);
        if (!unit)
        {
            errorMsg_logMessageV(-97, MSGBOX_ICON_CRITICAL, false,
                                 TEXT("ERROR: Out of memory reading line %d. Import aborted."), read);
            // The units read before the failure stay in the file, and the result below still
            // depends on how many there are.
            break;
        }
        unit->iCUNumber = zrtFile_toInt(f[0]);
        zrtFile_copy(unit->cURCABW, f[1]);
        unit->iKVA = zrtFile_toInt(f[2]);
        unit->iBush = zrtFile_toInt(f[3]);
        zrtFile_copy(unit->cCUIDW, f[4]);
        zrtFile_copy(unit->cPoleW, f[5]);
        unit->iVolts = zrtFile_toInt(f[6]);
        unit->iPhase = zrtFile_toInt(f[7]);
        zrtFile_copy(unit->cCondW, f[8]);
        // Fields 9 to 11 hold up to three related units. Their order matters, because
        // fileZRTControl_writeURDReport stops at the first one without a positive number.
        for (int r = 0; r < 3; ++r)
            zrtFile_readRelated(f[9 + r], &unit->iRelated[r], &unit->iRelatedMultiplier[r]);
        unit->iField13 = zrtFile_toInt(f[12]);
        unit->iLamp = zrtFile_toInt(f[13]);
        for (int i = 0; i < 4; ++i)
            unit->iField15To18[i] = zrtFile_toInt(f[14 + i]);
        unit->iLengthDivisor = zrtFile_toInt(f[18]);
        zrtFile_copy(unit->cDescriptionW, f[19]);
        ++read;
    }
    return read > 0 ? QX_SUCCESS : QX_ERROR;
}

// Releases the units and resets the pointer and count, so the structure can be filled again.
// Report pairs point into this array through pUnit, so they must not be used after this call.
void fileZRTControl_freeCUIDFile(ZRT_URD_CUID_File* file)
{
    if (!file)
        return;
    dlmSystem_mdlFree(file->pUnits);
    file->pUnits = nullptr;
    file->iNumUnits = 0;
}

void fileZRTControl_freeReport(ZRT_URD_CUID_Report* report)
{
    if (!report)
        return;
    dlmSystem_mdlFree(report->pEntries);
    report->pEntries = nullptr;
    report->iNumEntries = 0;
}

// Frees the report lines only; the units they point to belong to the ZRT_URD_CUID_File.
void fileZRTControl_freeReportPairs(ZTR_REPORT_CUID_AllPairs* pairs)
{
    if (!pairs)
        return;
    dlmSystem_mdlFree(pairs->pPairs);
    pairs->pPairs = nullptr;
    pairs->iNumPairs = 0;
}

// Releases the three arrays together. The PBL entries hold indexes into the component array, so
// keeping one without the other would leave them without meaning.
void fileZRTControl_freeURDSLDec(ZRT_DECSL_Defs* defs)
{
    if (!defs)
        return;
    dlmSystem_mdlFree(defs->pColours);
    dlmSystem_mdlFree(defs->pComponents);
    dlmSystem_mdlFree(defs->pPBL);
    defs->pColours = nullptr;
    defs->pComponents = nullptr;
    defs->pPBL = nullptr;
    defs->iNumColours = defs->iNumComponents = defs->iNumPBL = 0;
}

/* ------------------------------------------------------------ street lights ---- */

static LevelId zrtFile_levelFromCode(int code)
{
    unsigned id = 0;
    // Codes are resolved against the active model, so the same definition file can give other
    // level IDs in another design file. A code of 0 or less, or one that cannot be resolved, gives
    // level 0.
    if (code <= 0 || qxLevel_getIdFromCode(&id, mdlModelRef_getActive(), unsigned(code), false, false) != QX_SUCCESS)
        return 0;
    return LevelId(id);
}

// Reads colours and components from one file. The START_COLOURS and START_DM lines switch the
// section, and data lines before the first of them are ignored. False means the file could not be
// opened or memory ran out; what was read up to then is kept.
static bool zrtFile_readDefinitions(ZRT_DECSL_Defs* defs, const WChar* path)
{
    std::vector<std::wstring> lines;
    if (!zrtFile_readLines(path, lines))
        return false;
    enum { None, Colours, Components } section = None;
    int lineNumber = 0;
    for (const std::wstring& raw : lines)
    {
        // Counted before any line is skipped, so that the number in the error message is the
        // line's position in the file itself.
        ++lineNumber;
        const std::wstring cut = zrtFile_cutLine(raw);
        if (!zrtFile_isDataLine(cut))
            continue;
        if (zrtFile_equalNoCase(cut, L"START_COLOURS"))
        {
            section = Colours;
            continue;
        }
        if (zrtFile_equalNoCase(cut, L"START_DM"))
        {
            section = Components;
            continue;
        }
        std::vector<std::wstring> f = zrtFile_splitFields(cut);
        if (section == Colours)
        {
            // Short lines are padded with empty fields, so a colour without an index gets 0.
            f.resize(3);
            ZRT_DECSL_Colours* colour = zrtFile_grow(&defs->pColours, &defs->iNumColours);
            if (!colour)
                return false;
            zrtFile_copy(colour->cNameW, f[0]);
            colour->iColourCode = zrtFile_toInt(f[1]);
            colour->iColourIndex = zrtFile_toInt(f[2]);
        }
        else if (section == Components)
        {
            f.resize(9);
            const int zrtId = zrtFile_toInt(f[7]);
            // IDs from 0 to 65535 fit the 16-bit linkage word. Values from ZRT_NO_BRACKET_ID
            // upwards are also let through. The test comes before zrtFile_grow, so a rejected line
            // leaves no blank component behind.
            if (zrtId < 0 || (zrtId > 0xFFFF && zrtId < ZRT_NO_BRACKET_ID))
            {
                errorMsg_logMessageV(-97, MSGBOX_ICON_CRITICAL, false,
                                     TEXT("ERROR: The ZRT ID %d on line %d of '%ls' does not fit a ZRT ID (0 to ")
                                         TEXT("65535). The line is ignored."),
                                     zrtId, lineNumber, path);
                continue;
            }
            ZRT_DECSL_Component* component = zrtFile_grow(&defs->pComponents, &defs->iNumComponents);
            if (!component)
                return false;
            zrtFile_copy(component->cNameW, f[0]);
            component->iColourCode = zrtFile_toInt(f[1]);
            zrtFile_copy(component->cDisplayTextW, f[2]);
            zrtFile_copy(component->cLabelTextW, f[3]);
            zrtFile_copy(component->cCellNamePartW, f[4]);
            zrtFile_copy(component->cTypeCodeW, f[5]);
            component->level = zrtFile_levelFromCode(zrtFile_toInt(f[6]));
            component->iZrtId = zrtId;
            component->iUnused = zrtFile_toInt(f[8]);
        }
    }
    return true;
}

/* the KEY=value pairs from the fifteenth character on */
static std::vector<std::pair<std::wstring, std::wstring>> zrtFile_standardPairs(const std::wstring& cut)
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    // Both keywords, TEXT_STANDARD and CELL_STANDARD, have 13 characters, and one separator
    // follows. "TEXT_STANDARD,TXFONT=3,TXWT=2" is thus read from "TXFONT" on and gives two pairs;
    // a shorter line gives none.
    if (cut.size() <= 14)
        return pairs;
    for (const std::wstring& field : zrtFile_splitFields(cut.substr(14)))
    {
        const size_t equals = field.find(L'=');
        // A field without an equals sign is left out instead of ending the list.
        if (equals == std::wstring::npos)
            continue;
        pairs.emplace_back(zrtFile_trim(field.substr(0, equals)), zrtFile_trim(field.substr(equals + 1)));
    }
    return pairs;
}

// Splits at the first equals sign only, so a later one stays in the result: "LUMINAIRE = A,
// ADDID=42" gives "A, ADDID=42". Without any equals sign the result is empty.
static std::wstring zrtFile_afterEquals(const std::wstring& cut)
{
    const size_t equals = cut.find(L'=');
    return equals == std::wstring::npos ? std::wstring() : zrtFile_trim(cut.substr(equals + 1));
}

// Reads the text and cell standards and the permitted pole, bracket and luminaire combinations.
// Names are turned into indexes of the component array, so the definition file must have been read
// into the same defs first.
static bool zrtFile_readValidation(ZRT_DECSL_Defs* defs, const WChar* path)
{
    std::vector<std::wstring> lines;
    if (!zrtFile_readLines(path, lines))
        return false;
    /* a luminaire before any pole adds nothing; before any bracket it has none */
    int pole = -1, bracket = -1;
    for (const std::wstring& raw : lines)
    {
        const std::wstring cut = zrtFile_cutLine(raw);
        if (!zrtFile_isDataLine(cut))
            continue;
        if (zrtFile_startsWithNoCase(cut, L"TEXT_STANDARD"))
        {
            ZRT_DECSL_TextStandard& t = defs->textStandard;
            // Keys are compared by their beginning, so extra characters after the known part do no
            // harm. Unknown keys are ignored, and a standard that is not mentioned keeps its
            // earlier value.
            for (const auto& [key, value] : zrtFile_standardPairs(cut))
            {
                if (zrtFile_startsWithNoCase(key, L"TXFONT"))
                    t.iFont = UInt32(zrtFile_toInt(value));
                else if (zrtFile_startsWithNoCase(key, L"TXSIZE"))
                    t.dHeight = t.dWidth = std::wcstod(value.c_str(), nullptr);
                else if (zrtFile_startsWithNoCase(key, L"TXLV"))
                    t.level = zrtFile_levelFromCode(zrtFile_toInt(value));
                else if (zrtFile_startsWithNoCase(key, L"TXCO"))
                    t.iColour = UInt32(zrtFile_toInt(value));
                else if (zrtFile_startsWithNoCase(key, L"TXWT"))
                    t.iWeight = UInt32(zrtFile_toInt(value));
                else if (zrtFile_startsWithNoCase(key, L"TXLC"))
                    t.iLineStyle = zrtFile_toInt(value);
                else if (zrtFile_startsWithNoCase(key, L"TXANGLE"))
                    t.dAngle = std::wcstod(value.c_str(), nullptr);
            }
        }
        else if (zrtFile_startsWithNoCase(cut, L"CELL_STANDARD"))
        {
            ZRT_DECSL_CellStandard& c = defs->cellStandard;
            for (const auto& [key, value] : zrtFile_standardPairs(cut))
            {
                if (zrtFile_startsWithNoCase(key, L"LV"))
                    c.level = zrtFile_levelFromCode(zrtFile_toInt(value));
                else if (zrtFile_startsWithNoCase(key, L"WT"))
                    c.iWeight = UInt32(zrtFile_toInt(value));
                else if (zrtFile_startsWithNoCase(key, L"LC"))
                    c.iLineStyle = zrtFile_toInt(value);
            }
        }
        else if (zrtFile_startsWithNoCase(cut, L"POLE ="))
            pole = fileZRTControl_findComponentByName(defs, zrtFile_afterEquals(cut).c_str());
        else if (zrtFile_startsWithNoCase(cut, L"BRACKET ="))
        {
            const std::wstring name = zrtFile_afterEquals(cut);
            // The current bracket holds until the next BRACKET line; a new POLE line does not
            // reset it. The word NONE sets it to -1, which is stored in the combination as "no
            // bracket".
            bracket = zrtFile_equalNoCase(name, L"NONE") ? -1 : fileZRTControl_findComponentByName(defs, name.c_str());
        }
        else if (zrtFile_startsWithNoCase(cut, L"LUMINAIRE =") || zrtFile_startsWithNoCase(cut, L"LUMINARE ="))
        {
            std::vector<std::wstring> f = zrtFile_splitFields(zrtFile_afterEquals(cut));
            const int luminaire = fileZRTControl_findComponentByName(defs, f[0].c_str());
            int additional = 0;
            // The six characters of "ADDID=" are skipped, so "ADDID=42" gives 42. The additional
            // ID stays 0 if the second field is absent or is something else.
            if (f.size() > 1 && zrtFile_startsWithNoCase(f[1], L"ADDID="))
                additional = zrtFile_toInt(f[1].substr(6));
            if (pole < 0 || luminaire < 0 || bracket < -1)
                continue;
            ZRT_DECSL_PBL* pbl = zrtFile_grow(&defs->pPBL, &defs->iNumPBL);
            if (!pbl)
                return false;
            // A combination stores positions in pComponents and not ZRT IDs. The component array
            // must therefore keep its order once these lines have been read.
            pbl->iPole = pole;
            pbl->iBracket = bracket;
            pbl->iLuminaire = luminaire;
            pbl->iAdditionalZrtId = additional;
        }
    }
    return true;
}

// Loads both street-light files into defs, which must be zeroed or freed beforehand because the
// readers append.
int fileZRTControl_readURDSLDecFile(ZRT_DECSL_Defs* defs, const WChar* definitionPath, const WChar* validationPath)
{
    if (!defs || !definitionPath || !validationPath)
        return QX_ERROR;
    // The order is required: the validation file refers to components by name, and they exist only
    // after the definition file is read. Both return values are dropped, since the counts below
    // decide the result. On an error defs may be partly filled and still has to be freed.
    zrtFile_readDefinitions(defs, definitionPath);
    zrtFile_readValidation(defs, validationPath);
    return defs->iNumColours > 0 && defs->iNumComponents > 0 && defs->iNumPBL > 0 ? QX_SUCCESS : QX_ERROR;
}

// Returns the first colour with this code, or null if there is none or defs is null. The pointer
// leads into the array and is valid until the array grows or is freed.
ZRT_DECSL_Colours* fileZRTControl_getColourByCode(ZRT_DECSL_Defs* defs, int code)
{
    for (int i = 0; defs && i < defs->iNumColours; ++i)
        if (defs->pColours[i].iColourCode == code)
            return &defs->pColours[i];
    return nullptr;
}

// The three arguments are component indexes as stored by zrtFile_readValidation, with -1 as the
// bracket of a combination that has none. Null means the combination is not in the validation
// file.
ZRT_DECSL_PBL* fileZRTControl_getPBLFromIDs(ZRT_DECSL_Defs* defs, int pole, int bracket, int luminaire)
{
    for (int i = 0; defs && i < defs->iNumPBL; ++i)
    {
        ZRT_DECSL_PBL& pbl = defs->pPBL[i];
        if (pbl.iPole == pole && pbl.iBracket == bracket && pbl.iLuminaire == luminaire)
            return &pbl;
    }
    return nullptr;
}

int fileZRTControl_findComponentByName(ZRT_DECSL_Defs* defs, const WChar* name)
{
    for (int i = 0; defs && name && i < defs->iNumComponents; ++i)
        if (std::wcscmp(defs->pComponents[i].cNameW, name) == 0)
            return i;
    return 0;
}

// Name and colour code must both match, which tells components apart that share a name but differ
// in colour. The name is compared exactly, including upper and lower case.
ZRT_DECSL_Component* fileZRTControl_getColouredComponent(ZRT_DECSL_Defs* defs, const WChar* name, int colourCode)
{
    for (int i = 0; defs && name && i < defs->iNumComponents; ++i)
    {
        ZRT_DECSL_Component& c = defs->pComponents[i];
        if (c.iColourCode == colourCode && std::wcscmp(c.cNameW, name) == 0)
            return &c;
    }
    return nullptr;
}

/* ------------------------------------------------------------ descriptions ---- */

struct ZrtFileDescription
{
    std::wstring name, revision, date;
};

/* the variable's file and its revision line; false when either is missing */
static bool zrtFile_describe(const TChar* variable, ZrtFileDescription& out)
{
    // The buffer is zeroed and one character longer than the limit passed on, so the path stays
    // terminated even at full length.
    TChar path[257] = {};
    if (qxConfig_getStringExt(variable, path, 256, TEXT("\"")) != QX_SUCCESS || !*path)
        return false;
    const std::wstring wide = zrtFile_toWide(path);
    WChar revision[64] = {}, date[32] = {};
    if (fileZRTControl_getRevision(wide.c_str(), revision, date) != QX_SUCCESS)
        return false;
    out.name = zrtFile_baseName(wide.c_str());
    out.revision = revision;
    out.date = date;
    return true;
}

static int zrtFile_appendDescriptions(TChar** list, const TChar* const* variables, int count)
{
    if (!list)
        return QX_ERROR;
    std::vector<ZrtFileDescription> found(static_cast<size_t>(count));
    // All files are described before anything is appended, so on an error the caller's list has
    // not been given half of the entries.
    for (int i = 0; i < count; ++i)
        if (!zrtFile_describe(variables[i], found[size_t(i)]))
            return QX_ERROR;
    // Each file adds three consecutive entries: name, revision and date. The texts are passed as
    // arguments of "%ls", so a percent sign in a file name is not taken as a format.
    for (const ZrtFileDescription& d : found)
    {
        qxStringDynamic_listAppendV(list, TEXT("%ls"), d.name.c_str());
        qxStringDynamic_listAppendV(list, TEXT("%ls"), d.revision.c_str());
        qxStringDynamic_listAppendV(list, TEXT("%ls"), d.date.c_str());
    }
    return QX_SUCCESS;
}

int fileZRTControl_getDecSLDescription(TChar** list)
{
    // The order fixes the result: entries 0 to 2 describe the definition file and entries 3 to 5
    // the validation file.
    static const TChar* const variables[] = {TEXT("ZRT_STREETLIGHTS_DEF_FILE"), TEXT("ZRT_STREETLIGHTS_VALID_FILE")};
    return zrtFile_appendDescriptions(list, variables, 2);
}

int fileZRTControl_getCUIDDescription(TChar** list)
{
    static const TChar* const variables[] = {TEXT("ZRT_CUID_FILE")};
    return zrtFile_appendDescriptions(list, variables, 1);
}

/* ------------------------------------------------------------------ report ---- */

int zrtDraft_addReportEntry(ZRT_URD_CUID_Report* report, int zrtId, int measureFlag, double quantity)
{
    if (!report)
        return QX_ERROR;
    ZRT_URD_CUID_ReportEntry* entry = nullptr;
    // One entry is kept for each ZRT ID, and the search stops as soon as it is found.
    for (int i = 0; i < report->iNumEntries && !entry; ++i)
        if (report->pEntries[i].iZrtId == zrtId)
            entry = &report->pEntries[i];
    if (!entry)
    {
        entry = zrtFile_grow(&report->pEntries, &report->iNumEntries);
        if (!entry)
            return QX_ERROR;
        entry->iZrtId = zrtId;
    }
    entry->iMeasureFlag = measureFlag;
    // A unit that is not measured counts as one per linkage and its quantity argument is ignored;
    // a measured one adds its length. Three unmeasured linkages with the same ID therefore give
    // 3.0.
    entry->dQuantity += measureFlag ? quantity : 1.0;
    return QX_SUCCESS;
}

int zrtDraft_collectIDsCallback(MSElementDescr** dscr, UInt32, UInt64, DgnModelRefP model, bool, UInt32,
                                va_list args)
{
    va_list copy;
    // The report pointer is taken from a copy of the argument list. Reading args directly would
    // use it up for the scanner that passed it in.
    va_copy(copy, args);
    ZRT_URD_CUID_Report* report = va_arg(copy, ZRT_URD_CUID_Report*);
    va_end(copy);
    if (!dscr || !*dscr || !report)
        return 0;
    // Every ZRT linkage of the element is reported, so an element that carries two IDs adds to two
    // entries. The callback returns 0 in every case, even when there is nothing to report.
    UInt32 at = 0;
    int zrtId = 0, flag = 0;
    bool measured = false;
    double length = 0.0;
    while (fileZRTControl_nextZrtId(&(*dscr)->el, &at, &zrtId, &flag))
    {
        if (flag && !measured)
        {
            /* one measure per element, however many linkages ask for it */
            const double uors = model ? mdlModelRef_getUorPerMaster(model) : 1.0;
            // An element whose length cannot be measured still gets its entry, with length 0.
            if (mdlMeasure_linearProperties(&length, nullptr, *dscr, 0.1) != SUCCESS)
                length = 0.0;
            // The measured length is divided by the units of resolution per master unit: 25000 at
            // 1000 per master unit becomes 25.0. Without a model the factor is 1 and the length
            // stays as measured.
            length = uors > 0 ? length / uors : length;
            measured = true;
        }
        zrtDraft_addReportEntry(report, zrtId, flag, flag ? length : 1.0);
    }
    return 0;
}

// Returns the first unit with this number, or null. The pointer leads into pUnits and is kept in
// the report lines.
static const ZRT_URD_CUID* zrtFile_findUnit(const ZRT_URD_CUID_File* cuid, int number)
{
    for (int i = 0; cuid && i < cuid->iNumUnits; ++i)
        if (cuid->pUnits[i].iCUNumber == number)
            return &cuid->pUnits[i];
    return nullptr;
}

// Adds an entry's quantity to the line of the given unit, creating the line on first use. The same
// unit can arrive directly and as a related unit of others, and both end up in one line. The
// multiplier applies to counts but not to lengths.
int fileZRTControl_addReportPair(ZTR_REPORT_CUID_AllPairs* pairs, const ZRT_URD_CUID* unit,
                                 const ZRT_URD_CUID_ReportEntry* entry, int multiplier)
{
    if (!pairs || !unit || !entry)
        return QX_ERROR;
    const int count = int(entry->dQuantity);
    for (int i = 0; i < pairs->iNumPairs; ++i)
    {
        ZTR_REPORT_CUID_Pair& line = pairs->pPairs[i];
        if (line.iCUNumber != unit->iCUNumber)
            continue;
        if (entry->iMeasureFlag)
            line.dLength += entry->dQuantity;
        else
            line.iCount += multiplier ? count * multiplier : count;
        return QX_SUCCESS;
    }
    ZTR_REPORT_CUID_Pair* line = zrtFile_grow(&pairs->pPairs, &pairs->iNumPairs);
    if (!line)
        return QX_ERROR;
    line->iCUNumber = unit->iCUNumber;
    line->iMeasureFlag = entry->iMeasureFlag;
    line->iMultiplier = multiplier;
    // The line borrows the unit from the CU-ID file, which must stay loaded until the lines have
    // been sorted and exported.
    line->pUnit = unit;
    if (entry->iMeasureFlag)
        line->dLength = entry->dQuantity;
    else
        line->iCount = multiplier ? count * multiplier : count;
    return QX_SUCCESS;
}

// Turns the totals per ZRT ID into report lines. Four of unit 10 with the related fields "20*2"
// and "30" add 8 to unit 20, 4 to unit 30 and 4 to unit 10. Related units are followed one level
// deep only.
int fileZRTControl_writeURDReport(ZTR_REPORT_CUID_AllPairs* pairs, const ZRT_URD_CUID_Report* report,
                                  const ZRT_URD_CUID_File* cuid)
{
    if (!pairs || !report || !cuid)
        return QX_ERROR;
    for (int i = 0; i < report->iNumEntries; ++i)
    {
        const ZRT_URD_CUID_ReportEntry& entry = report->pEntries[i];
        const ZRT_URD_CUID* unit = zrtFile_findUnit(cuid, entry.iZrtId);
        // IDs without a unit in the CU-ID file are left out of the report.
        if (!unit)
            continue;
        /* the second related unit counts only after a first, the third after a second */
        for (int r = 0; r < 3 && unit->iRelated[r] > 0; ++r)
            if (const ZRT_URD_CUID* related = zrtFile_findUnit(cuid, unit->iRelated[r]))
                fileZRTControl_addReportPair(pairs, related, &entry, unit->iRelatedMultiplier[r]);
        fileZRTControl_addReportPair(pairs, unit, &entry, 0);
    }
    return QX_SUCCESS;
}

// Orders the lines by CU-ID text with repeated passes over neighbours, until a pass makes no swap.
// Every line needs its pUnit for the comparison. Fewer than two lines, or no list, count as
// sorted.
int fileZRTControl_sortReportPairs(ZTR_REPORT_CUID_AllPairs* pairs)
{
    if (!pairs || pairs->iNumPairs < 2)
        return QX_SUCCESS;
    bool swapped = true;
    while (swapped)
    {
        swapped = false;
        for (int i = 0; i + 1 < pairs->iNumPairs; ++i)
        {
            ZTR_REPORT_CUID_Pair& a = pairs->pPairs[i];
            ZTR_REPORT_CUID_Pair& b = pairs->pPairs[i + 1];
            // The comparison must stay strictly greater: swapping equal texts would set the flag
            // in every pass and the loop would not end. It also keeps lines with equal CU-IDs in
            // their order.
            if (std::wcscmp(a.pUnit->cCUIDW, b.pUnit->cCUIDW) > 0)
            {
                std::swap(a, b);
                swapped = true;
            }
        }
    }
    return QX_SUCCESS;
}

// Supplies the ten column widths of the padded report. The configured list is used as a whole or
// not at all: with nine fields, or one value that is not a number from 0 to 255, the defaults
// stay.
void fileZRTControl_getReportWidths(int widths[10])
{
    static const int defaults[10] = {8, 4, 3, 13, 1, 5, 3, 16, 9, 9};
    std::memcpy(widths, defaults, sizeof defaults);
    TChar text[257] = {};
    if (qxConfig_getStringExt(TEXT("ZRT_REPORT_FIELD_WIDTHS"), text, 256, TEXT("\"")) != QX_SUCCESS || !*text)
        return;
    const std::vector<std::wstring> fields = zrtFile_splitFields(zrtFile_toWide(text));
    if (fields.size() != 10)
        return;
    // Values are collected in a separate array, so a bad last field cannot leave a mixture of
    // configured and default widths.
    int read[10];
    for (size_t i = 0; i < 10; ++i)
    {
        wchar_t* end = nullptr;
        const long value = std::wcstol(fields[i].c_str(), &end, 10);
        // The empty test is needed because wcstol gives 0 for an empty text and stops at its
        // terminator, which would otherwise pass as a valid width.
        if (fields[i].empty() || (end && *end) || value < 0 || value > 255)
            return;
        read[i] = int(value);
    }
    std::memcpy(widths, read, sizeof read);
}

static int zrtFile_lineQuantity(const ZTR_REPORT_CUID_Pair& line)
{
    if (!line.iMeasureFlag)
        return line.iCount;
    // Lengths are reported in whole multiples of the unit's divisor, rounded up: 250 with divisor
    // 100 gives 3. With a divisor below 1 the length is used directly and its fraction dropped, so
    // 250.7 gives 250.
    const int divisor = line.pUnit->iLengthDivisor;
    return divisor >= 1 ? int(std::ceil(line.dLength / divisor)) : int(line.dLength);
}

/* a unit reported through its related units is not listed itself in the padded form */
static bool zrtFile_listedInPadded(const ZTR_REPORT_CUID_Pair& line)
{
    const ZRT_URD_CUID& u = *line.pUnit;
    // A second or third related unit with a multiplier hides the line in every case. The first one
    // hides it only if the line is counted, so a measured line with just "20*2" is still listed.
    for (int r = 1; r < 3; ++r)
        if (u.iRelated[r] >= 1 && u.iRelatedMultiplier[r] >= 1)
            return false;
    return line.iMeasureFlag || !(u.iRelated[0] >= 1 && u.iRelatedMultiplier[0] >= 1);
}

/* a description holding a separator, a quote or a line break would break its CSV row */
static std::string zrtFile_csvDescription(const std::string& text)
{
    // Text without any of these characters is written as it stands. Otherwise it is enclosed in
    // quotes with inner quotes doubled, so 5" duct, new becomes "5"" duct, new".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

/* a field the row always encloses in quotes: every quote inside doubled */
static std::string zrtFile_csvQuoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Writes one row per line, in the order of the list. The CSV form contains every line, the padded
// form those accepted by zrtFile_listedInPadded. Write errors are not checked here;
// zrtDraft_exportASCIIFile asks the stream for them afterwards.
int fileZRTControl_exportReportPairs(FILE* out, const ZTR_REPORT_CUID_AllPairs* pairs, bool csv)
{
    if (!out || !pairs)
        return QX_ERROR;
    int w[10];
    // The widths are fetched for the padded form only; the CSV branch does not read w.
    if (!csv)
        fileZRTControl_getReportWidths(w);
    for (int i = 0; i < pairs->iNumPairs; ++i)
    {
        const ZTR_REPORT_CUID_Pair& line = pairs->pPairs[i];
        const ZRT_URD_CUID& u = *line.pUnit;
        // An empty URCAB is written as 0, which keeps the first column of the padded form from
        // being blank.
        const std::string urcab = u.cURCABW[0] ? zrtFile_toCp1252(u.cURCABW) : std::string("0");
        const std::string cuidText = zrtFile_toCp1252(u.cCUIDW), pole = zrtFile_toCp1252(u.cPoleW);
        const std::string cond = zrtFile_toCp1252(u.cCondW), description = zrtFile_toCp1252(u.cDescriptionW);
        const int quantity = zrtFile_lineQuantity(line);
        if (csv)
            std::fprintf(out, "%s,%d,%d,%s,%s,%d,%d,%s,%d,%d,%s\n", zrtFile_csvQuoted(urcab).c_str(), u.iKVA,
                         u.iBush, zrtFile_csvQuoted(cuidText).c_str(), zrtFile_csvQuoted(pole).c_str(), u.iVolts,
                         u.iPhase, zrtFile_csvQuoted(cond).c_str(), u.iLamp, quantity,
                         zrtFile_csvDescription(description).c_str());
        else if (zrtFile_listedInPadded(line))
            std::fprintf(out, "%-*s%*d%*d %-*s%-*s%*d%*d %-*s%*d%*d    ;%s\n", w[0], urcab.c_str(), w[1], u.iKVA,
                         w[2], u.iBush, w[3], cuidText.c_str(), w[4], pole.c_str(), w[5], u.iVolts, w[6], u.iPhase,
                         w[7], cond.c_str(), w[8], u.iLamp, w[9], quantity, description.c_str());
    }
    return QX_SUCCESS;
}

static void zrtFile_headerLine(FILE* out, const std::wstring& name, const std::wstring& version,
                               const std::wstring& date)
{
    std::fprintf(out, "; %-24s Version: %-12s Date: %-12s\n", zrtFile_toCp1252(name.c_str()).c_str(),
                 zrtFile_toCp1252(version.c_str()).c_str(), zrtFile_toCp1252(date.c_str()).c_str());
}

static void zrtFile_writeHeader(FILE* out, bool csv)
{
    // The CSV form gets a single title row, whose eleven names must keep the order of the fields
    // in fileZRTControl_exportReportPairs.
    if (csv)
    {
        std::fputs("\"URCAB\",\"KVA\",\"BUSH\",\"CU - ID\",\"POLE\",\"VOLTS\",\"PHASE\",\"COND\",\"LAMP\",\"QUANT\","
                   "\"DESCRIPTION\"\n",
                   out);
        return;
    }
    const char* now = qxMisc_getAsciiTimeA();
    std::fputs(";\n", out);
    std::fprintf(out, "; This file was produced: %s\n", now ? now : "");
    std::fprintf(out, "; Using Quillmarsh v%d.%d.%d.%d for Brennoch\n", 8, 0, 1, 69);
    std::fputs("; The following feature tables and Control files were active:\n", out);
    // Without a loaded table list the count is 0 and the feature-table lines are simply left out.
    const int tables = gSettings.tableList ? qxList_getSize(gSettings.tableList) : 0;
    for (int i = 0; i < tables; ++i)
        if (const FEATURE_TABLE_INFO* info = static_cast<const FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i)))
            std::fprintf(out, "; %-24s Version: %-12s Date: %-12s\n", info->cShortNameA, info->cVersionA,
                         info->cModifiedA);
    static const TChar* const variables[] = {TEXT("ZRT_STREETLIGHTS_DEF_FILE"), TEXT("ZRT_STREETLIGHTS_VALID_FILE"),
                                             TEXT("ZRT_CUID_FILE")};
    for (const TChar* variable : variables)
    {
        ZrtFileDescription d;
        // A control file that is not configured or has no revision line is left out of the header
        // without stopping the report.
        if (zrtFile_describe(variable, d))
            zrtFile_headerLine(out, d.name, d.revision, d.date);
    }
    std::fputs(";\n;\n", out);
}

// Produces the complete report: checks the configuration, loads the CU-ID file, scans the model,
// then builds, sorts and writes the lines. A null model means the active one. Every exit after
// loading releases the units.
int zrtDraft_exportASCIIFile(const WChar* path, DgnModelRefP model, bool csv)
{
    if (!path || !*path)
        return QX_ERROR;
    TChar cuidPath[257] = {};
    if (qxConfig_getStringExt(TEXT("ZRT_CUID_FILE"), cuidPath, 256, TEXT("\"")) != QX_SUCCESS || !*cuidPath)
    {
        errorMsg_logMessageV(-97, MSGBOX_ICON_CRITICAL, false,
                             TEXT("ERROR: The URD CU-ID definitions configuration variable '%ls' has not been "
                                  "defined.\n\nPlease ensure you are in the correct workspace for Brennoch."),
                             L"ZRT_CUID_FILE");
        return QX_ERROR;
    }
    if (!qxFile_exists(cuidPath))
    {
        errorMsg_logMessageV(-97, MSGBOX_ICON_CRITICAL, false,
                             TEXT("ERROR: The URD CU-ID definitions file cannot be found at: '%ls'\n. Please ensure "
                                  "you are in the correct workspace for Brennoch."),
                             zrtFile_toWide(cuidPath).c_str());
        return QX_ERROR;
    }
    ZRT_URD_CUID_File cuid{};
    if (fileZRTControl_readCUIDFile(zrtFile_toWide(cuidPath).c_str(), &cuid) != QX_SUCCESS)
    {
        // A failed read can still leave memory behind, so the file is freed here as well.
        fileZRTControl_freeCUIDFile(&cuid);
        return QX_ERROR;
    }
    /* written beside the report and renamed over it: a report that fails keeps the old one */
    const std::wstring fresh = std::wstring(path) + L".new";
    const ZrtTString outPath = zrtFile_toT(path), freshPath = zrtFile_toT(fresh.c_str());
    FILE* out = qxFile_fopenWithRetry(freshPath.c_str(), TEXT("w"));
    if (!out)
    {
        fileZRTControl_freeCUIDFile(&cuid);
        return QX_ERROR;
    }
    zrtFile_writeHeader(out, csv);
    if (!model)
        model = mdlModelRef_getActive();
    ZRT_URD_CUID_Report report{};
    unsigned first = 0, last = 0;
    // The scan is limited to the range of graphic elements of the model.
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    // The report pointer is the trailing argument that zrtDraft_collectIDsCallback takes from its
    // argument list; its type must match what the callback reads there.
    scan_processAllElements(zrtDraft_collectIDsCallback, nullptr, first, last, false, nullptr, model, 0, 0, nullptr,
                            nullptr, nullptr, nullptr, true, nullptr, &report);
    ZTR_REPORT_CUID_AllPairs pairs{};
    fileZRTControl_writeURDReport(&pairs, &report, &cuid);
    fileZRTControl_sortReportPairs(&pairs);
    fileZRTControl_exportReportPairs(out, &pairs, csv);
    // The error state must be read before the stream is closed. Closing writes out what is still
    // buffered, so its own result is needed too: a full disk may show only there.
    const bool written = std::ferror(out) == 0;
    const bool closed = std::fclose(out) == 0;
    // The lines point into the units, so they are released first and the CU-ID file last.
    fileZRTControl_freeReportPairs(&pairs);
    fileZRTControl_freeReport(&report);
    fileZRTControl_freeCUIDFile(&cuid);
    // The rename is tried only after a complete write, and the old report is replaced at that
    // point. On any failure the new file is removed again.
    if (!written || !closed || qxFile_renameOver(freshPath.c_str(), outPath.c_str()) != 0)
    {
        _wremove(fresh.c_str());
        errorMsg_logMessageV(-97, MSGBOX_ICON_CRITICAL, false,
                             TEXT("ERROR: The URD CU-ID report could not be written to: '%ls'"), path);
        return QX_ERROR;
    }
    return QX_SUCCESS;
}
