/*
 * Turns a watermark record into binary linkages on a MicroStation cell and reads such linkages
 * back into a record. Writing goes through the waterMarkInfo_build functions, which fill the
 * record, set its option bits and take a SHA-1 digest over it, and then through the
 * watermarkUserData_build functions, which encode one linkage per sub-type. Reading walks the
 * element's attribute area, hands each recognised linkage to its reader through a bounded cursor,
 * then recomputes the digest and the cell's own CRC and marks the record as tampered on a
 * mismatch. The record carries state between readers, so the digest and cell-hash linkages must
 * come after those whose values they check. The builders and readers of a sub-type have to agree
 * on field order byte for byte.
 */
#include "watermarkUserData.h"
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include "comLog.h"
#include "errorMsg.h"
#include "mathEncode.h"
#include "mdlCnv.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "qxCell.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxMathElmDscrChecksum.h"
#include "qxMisc.h"
#include "qxString.h"
#include "qxSystem.h"
#include "qxTChar.h"
#include "qxTime.h"

/* ---- accessors ---- */

static bool optionBit(const WATERMARK_INFO* info, int bit) { return info && (info->optionWord >> bit & 1); }
// A null record reads as a clear bit. The accessors that negate the bit therefore test info
// themselves, since a plain negation would answer true for null.
static bool checksumBit(const WATERMARK_INFO* info, int bit) { return info && (info->checksumOptionWord >> bit & 1); }

bool watermarkInfo_isSetValid(const WATERMARK_INFO* info) { return info && info->state == 1; }
bool watermark_isDigitalSignature(const WATERMARK_INFO* info) { return optionBit(info, 3); }
bool watermark_isTransient(const WATERMARK_INFO* info) { return optionBit(info, 4); }
bool watermarkInfo_isChecksumMarkers(const WATERMARK_INFO* info) { return optionBit(info, 8) && optionBit(info, 10); }
// Bits 11 to 14 are stored inverted: a set bit means the part is left out. A record whose option
// word is 0 thus counts dependencies, archive, raster frames and raster attachments in.
bool watermarkInfo_isChecksumDependencies(const WATERMARK_INFO* info) { return info && !optionBit(info, 11); }
bool watermarkInfo_isChecksumArchive(const WATERMARK_INFO* info) { return info && !optionBit(info, 12); }
bool watermarkInfo_isChecksumRasterFrames(const WATERMARK_INFO* info) { return info && !optionBit(info, 13); }
bool watermarkInfo_isChecksumRasterAttachments(const WATERMARK_INFO* info) { return info && !optionBit(info, 14); }
bool watermarkInfo_isCountOrphanCellComps(const WATERMARK_INFO* info)
{
    // Bit 0 is required in either case. Beyond it, bit 7 is enough, or a record with state 1 whose
    // cell carried a self-hash linkage. The answer can therefore change once
    // watermarkUserData_readWMHash has set selfHashPresent.
    return optionBit(info, 0) && (optionBit(info, 7) || (info->state == 1 && info->selfHashPresent));
}
// Inverted like bit 5 below, so a checksumOptionWord of 0, as in a record read without the extra
// linkage, means that font numbers are counted.
bool watermarkInfo_isChecksumFontNum(const WATERMARK_INFO* info) { return info && !checksumBit(info, 0); }
bool watermarkInfo_isChecksumFontName(const WATERMARK_INFO* info) { return checksumBit(info, 1); }
bool watermarkInfo_isClearCoords(const WATERMARK_INFO* info) { return checksumBit(info, 2); }
bool watermarkInfo_isClearCustomLineStyle(const WATERMARK_INFO* info) { return checksumBit(info, 3); }
bool watermarkInfo_isIgnoreGeorefs(const WATERMARK_INFO* info) { return checksumBit(info, 4); }
bool watermarkInfo_isCheckUndisplayedRefs(const WATERMARK_INFO* info) { return info && !checksumBit(info, 5); }
bool watermarkInfo_isClearCustomLineStyleName(const WATERMARK_INFO* info) { return checksumBit(info, 6); }
bool watermarkInfo_isIgnoreClipped(const WATERMARK_INFO* info) { return checksumBit(info, 7); }
bool watermarkInfo_isIgnoreExtractedModels(const WATERMARK_INFO* info) { return checksumBit(info, 8); }
bool watermarkInfo_isIgnoreHiddenModels(const WATERMARK_INFO* info) { return checksumBit(info, 9); }
bool watermarkInfo_isClearSolidHole(const WATERMARK_INFO* info) { return checksumBit(info, 10); }
bool watermarkInfo_isDimHdrOnly(const WATERMARK_INFO* info) { return checksumBit(info, 11); }
bool watermarkInfo_isClearModTimeOnAllDepLinks(const WATERMARK_INFO* info) { return checksumBit(info, 12); }
// A null record and state 1 both give 4; another state is passed through as it is, so state 3
// gives 3.
int  watermark_getCrossType(const WATERMARK_INFO* info) { return !info || info->state == 1 ? 4 : info->state; }

/* ---- text at the format boundaries ---- */

/* T text as UTF-16 units, at most `units - 1` of them, zero-terminated: the text as its
   stored single-byte form reads back (Windows-1252, '?' for a character outside it), so a
   record hashes alike before it was stored and after it was read */
static void toUtf16(UInt16* out, size_t units, const TChar* text)
{
    char stored[256];
    WChar wide[256];
    // Both work buffers hold 256 entries and units is used as their size. The callers here pass 32
    // to 140.
    assert(units <= 256);
    qxData_textToCp1252Field(stored, units, text);
    qxData_wideFromCp1252Field(wide, units, stored, units);
    // The whole field goes into the digest, not just its text, so the units after the terminator
    // must be zero or equal records would hash differently.
    std::memset(out, 0, units * sizeof(UInt16));
    // Stopping at units - 1 keeps the last unit zero: a field of 32 units takes at most 31
    // characters.
    for (size_t i = 0; i + 1 < units && wide[i]; ++i)
        out[i] = UInt16(wide[i]);   /* every Windows-1252 character is one unit */
}

/* wide text (names, the legacy wide form) as in-memory T text into outChars: the 8-bit
   build holds its text in the host's code page, as the codec's string decoding does */
static void fromWide(TChar* out, size_t outChars, const WChar* wide, size_t length)
{
#if QX_WIDE_TEXT
    // outChars counts the terminator and must be at least 1, because outChars - 1 would wrap
    // around for 0.
    size_t n = length < outChars - 1 ? length : outChars - 1;
    std::memcpy(out, wide, n * sizeof(WChar));
    out[n] = 0;
#else
    /* always terminated, never a split character */
    if (mdlCnv_convertUnicodeToMultibyte(wide, int(length), out, int(outChars)) <= 0)
        out[0] = 0;
#endif
}

// The size includes the terminator, so 255 leaves room for 254 characters. Null text is stored as
// an empty string, and the last cell is zeroed whatever the copy left there.
static void copyT(TChar* out, size_t outChars, const TChar* text)
{
    qxTChar_copyN(out, text ? text : TEXT(""), outChars - 1);
    out[outChars - 1] = 0;
}

/* ---- digest ---- */

void watermarkInfo_copyToV420(WATERMARK_V420_RECORD* out, const WATERMARK_INFO* info)
{
    if (!out || !info)
        return;
    // Clears the padding between members as well, which matters because digestBytes hashes the
    // complete structure.
    std::memset(out, 0, sizeof *out);
    out->version = info->version;
    out->masterElementCount = info->masterElementCount;
    out->masterChecksum = info->masterChecksum;
    out->certificationTime = info->certificationTime;
    toUtf16(out->user, 64, info->user);
    toUtf16(out->featureTables, 110, info->featureTables);
    out->state = info->state;
    out->optionWord = info->optionWord;
    out->modelCount = info->modelCount;
    out->refElementTotal = info->refElementTotal;
    toUtf16(out->computerName, 32, info->computerName);
    toUtf16(out->excludedCells, 32, info->excludedCells);
    out->expiryTime = info->expiryTime;
    out->refChecksum = info->refChecksum;
    out->legacyCheckValue = info->legacyCheckValue;
    out->digestLength = info->digestLength;
    toUtf16(out->dictVersions, 140, info->dictVersions);
}

// Values follow one another in decimal with no separator, so 12 followed by 3 adds "123". Changing
// the format would make digests already stored fail to match.
static void appendNumber(std::string& text, long long value) { text += std::to_string(value); }

static void appendText(std::string& text, const TChar* value)
{
    // The text is hashed in its single-byte stored form, so the same characters give the same
    // digest whether TChar is wide or not.
    char field[512];
    qxData_textToCp1252Field(field, sizeof field, value);
    text += field;
}

static void digestBytes(UInt8 digest[WATERMARK_DIGEST_BYTES], const void* data, size_t length)
{
    UInt32 words[5] = {};
    qxMath_calcSHA1(words, data, length, false);
    // Writes the five SHA-1 words low byte first by shifting, which makes the result independent
    // of the host's byte order. A word 0x01234567 becomes 67 45 23 01.
    for (int i = 0; i < 5; ++i)
        for (int b = 0; b < 4; ++b)
            digest[4 * i + b] = UInt8(words[i] >> (8 * b));
}

static void logBytes(const UInt8* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        comLog_message(false, 2, TEXT("%02x "), bytes[i]);
}

// Computes the record's 20-byte digest in the form that belongs to the version: a hash of the
// binary image for 420, a hash of the concatenated text for later ones, and an error for earlier
// ones. The version parameter goes into the text, not info->version, so the creating and the
// checking call must pass the same number.
int watermarkUserData_encodeWatermarkInfo(UInt8 digest[WATERMARK_DIGEST_BYTES], const WATERMARK_INFO* info, int version)
{
    if (!digest || !info || version < 420)
        return QX_ERROR;
    if (version == 420)
    {
        WATERMARK_V420_RECORD image;
        watermarkInfo_copyToV420(&image, info);
        digestBytes(digest, &image, sizeof image);
        return QX_SUCCESS;
    }
    // The order of the appends is part of the stored format. Both waterMarkInfo_buildDigest and
    // watermarkUserData_readEncryption come through here, so a reordered, added or dropped field
    // invalidates the digests of existing cells.
    std::string text;
    appendNumber(text, version);
    appendNumber(text, info->masterElementCount);
    // A checksum of 0xFFFFFFFF is added as "-1", not as "4294967295". The times and the other
    // checksums below follow the same rule.
    appendNumber(text, Int32(info->masterChecksum));   /* printed signed */
    appendNumber(text, Int32(info->certificationTime));
    if (info->user[0]) appendText(text, info->user);
    if (info->featureTables[0]) appendText(text, info->featureTables);
    appendNumber(text, info->state);
    appendNumber(text, info->optionWord);
    appendNumber(text, info->modelCount);
    appendNumber(text, info->refElementTotal);
    appendText(text, info->computerName);
    if (info->excludedCells[0]) appendText(text, info->excludedCells);
    appendNumber(text, Int32(info->expiryTime));
    appendNumber(text, Int32(info->refChecksum));
    appendNumber(text, Int32(info->legacyCheckValue));
    // The digest's own kind and length are part of the hashed text, so callers must set both
    // fields before they call.
    appendNumber(text, info->digestKind);
    appendNumber(text, info->digestLength);
    if (info->dictVersions[0]) appendText(text, info->dictVersions);
    digestBytes(digest, text.data(), text.size());

    // From here on the digest is finished; the rest writes the hashed text and the result to the
    // log at level 2, which lets two runs be compared field by field.
    wchar_t design[MAXFILELENGTH] = L"";
    qxDgnFile_getActiveDgnName(design, true);
    comLog_beginLog(TEXT("Watermark tamper"), 2);
    comLog_message(true, 2, TEXT("Watermark tamper encoding on design '%ls'"), design);
    comLog_message(false, 2, TEXT("\tDigest is %d bytes: '%hs'\n"), int(text.size()), text.c_str());
    comLog_message(false, 2, TEXT("\n\tCalculated hash: "));
    logBytes(digest, WATERMARK_DIGEST_BYTES);
    comLog_endLog(TEXT("Watermark tamper"), 2);
    return QX_SUCCESS;
}

/* ---- bounded decoding: every value must lie before `end` ---- */

namespace {
// A read position within one linkage. Both at and end are offsets from data, and end is the first
// offset that may not be read.
struct Cursor
{
    const UInt8* data;
    UInt32       at;
    UInt32       end;
};
} // namespace

// Compares with the bytes left instead of adding n to at, so a large n cannot overflow the sum.
// With at 6 and end 8, a request for 4 compares 2 with 4 and fails.
static bool has(const Cursor& c, UInt32 n) { return c.at <= c.end && c.end - c.at >= n; }

// Like the other fixed-size readers, it leaves both the cursor and the output untouched when too
// few bytes remain, and callers chain such reads so that the first failure ends the chain.
static bool readU8(Cursor& c, UInt8* v)
{
    if (!has(c, 1)) return false;
    *v = c.data[c.at++];
    return true;
}

// Assembles the value low byte first, so bytes 34 12 give 0x1234 on a host of either byte order
// and at an odd offset too, which strings of odd length can cause.
static bool readU16(Cursor& c, UInt16* v)
{
    if (!has(c, 2)) return false;
    *v = UInt16(c.data[c.at] | c.data[c.at + 1] << 8);
    c.at += 2;
    return true;
}

// The bytes are widened to UInt32 before they are shifted; shifting a promoted int by 24 could
// reach its sign bit.
static bool readU32(Cursor& c, UInt32* v)
{
    if (!has(c, 4)) return false;
    *v = UInt32(c.data[c.at]) | UInt32(c.data[c.at + 1]) << 8 | UInt32(c.data[c.at + 2]) << 16 |
         UInt32(c.data[c.at + 3]) << 24;
    c.at += 4;
    return true;
}

static bool readI32(Cursor& c, Int32* v)
{
    UInt32 u;
    if (!readU32(c, &u)) return false;
    *v = Int32(u);
    return true;
}

/* a single-byte string with its zero byte inside the linkage; cut to the field */
static bool readString(Cursor& c, TChar* out, size_t outChars)
{
    if (c.at >= c.end) return false;
    // The search stops at the linkage's end, so text without a terminator is an error and does not
    // run into the following linkage.
    const void* zero = std::memchr(c.data + c.at, 0, c.end - c.at);
    if (!zero) return false;
    size_t length = static_cast<const UInt8*>(zero) - (c.data + c.at);
    qxData_textFromCp1252Field(out, outChars, reinterpret_cast<const char*>(c.data + c.at), length);
    // Moves past the full stored string even when the output was cut to outChars; otherwise the
    // next field would be read from the middle of the text.
    c.at += UInt32(length + 1);
    return true;
}

/* a zero-terminated UTF-16 string inside the linkage */
static bool readUtf16(Cursor& c, TChar* out, size_t outChars)
{
    WChar wide[512];
    // Units beyond 511 are still consumed but dropped, which leaves the cursor after the
    // terminator. An unterminated string ends in an error when readU16 runs out of bytes.
    size_t n = 0;
    for (;;)
    {
        UInt16 unit;
        if (!readU16(c, &unit)) return false;
        if (!unit) break;
        if (n < 511) wide[n++] = unit;
    }
    fromWide(out, outChars, wide, n);
    return true;
}

/* the head of a 20223 linkage: the cursor after it and the version */
static bool openLinkage(Cursor* c, UInt16* version, const UInt8* linkage, UInt32 bytes)
{
    *c = Cursor{linkage, 6, bytes};
    // The cursor starts at byte 6, past the header word, the linkage id and the sub-type, and
    // stands at byte 8 after the version. The sub-type itself was already examined by the caller.
    return readU16(*c, version);
}

// Reports a version that the reader will not decode, either through the error log or in the
// message centre. It just reports; the callers return QX_ERROR themselves.
static void unsupportedVersion(int found, int accepted, bool messageCentre)
{
    const TChar* format = TEXT("ERROR: Unsupported watermark type version: %d.\n\nThe current maximum version is: %d");
    if (!messageCentre)
    {
        errorMsg_logMessageV(-97, 4, true, format, found, accepted);
        return;
    }
    // The message centre call takes wchar_t text while TEXT may be 8-bit, so the same message is
    // formatted again from a wide literal. The two wordings have to be kept alike.
    wchar_t text[256];
    std::swprintf(text, 256, L"ERROR: Unsupported watermark type version: %d.\n\nThe current maximum version is: %d",
                  found, accepted);
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Error, text, text, OUTPUTMESSAGE_ALERT_None);
}

/* ---- sub-type 13 and the legacy linkage ---- */

static int readLegacyWide(WATERMARK_INFO* info, Cursor& c)
{
    // Holds the element count and the checksum as two 16-bit halves each, the high half first,
    // unlike the low-first order of readU32. Words 0x0001 and 0x0002 give 0x00010002, which is
    // 65538.
    UInt16 words[4];
    for (UInt16& w : words)
        if (!readU16(c, &w)) return QX_ERROR;
    /* each pair is printed "%04x%04x" and read back as one hexadecimal number */
    info->masterElementCount = Int32(UInt32(words[0]) << 16 | words[1]);
    info->masterChecksum = UInt32(words[2]) << 16 | words[3];
    // The version occupies bytes 4 and 5 and the four words bytes 6 to 13, so the time text starts
    // at 14.
    c.at = 14;
    TChar time[31];
    if (!readUtf16(c, time, 31) || !readUtf16(c, info->user, 64) || !readUtf16(c, info->featureTables, 256))
        return QX_ERROR;
    UInt16 state;
    if (!readU16(c, &state)) return QX_ERROR;
    // The old form stores the time as text. It is converted after the whole chain of reads has
    // passed, though user and featureTables may already be filled when a later read fails.
    info->certificationTime = UInt32(qxTime_getFromString(time));
    info->state = Int16(state);
    return QX_SUCCESS;
}

// Reads the legacy form written after version 300, with single-byte strings, option word, model
// count and reference totals, and ending in a CRC over the record.
static int readLegacyCodec(WATERMARK_INFO* info, Cursor& c)
{
    TChar time[256];
    UInt16 state, option;
    Int32 models;
    if (!readI32(c, &info->masterElementCount) || !readU32(c, &info->masterChecksum) || !readString(c, time, 256) ||
        !readString(c, info->user, 64) || !readString(c, info->featureTables, 256) || !readU16(c, &state) ||
        !readU16(c, &option) || !readI32(c, &models) || !readI32(c, &info->refElementTotal) ||
        !readU32(c, &info->refChecksum))
        return QX_ERROR;
    // These fields must be in place before the CRC below, which runs over the complete in-memory
    // record. Adding, moving or initialising members of WATERMARK_INFO differently therefore
    // changes the value it is compared with.
    info->certificationTime = UInt32(qxTime_getFromString(time));
    info->state = Int16(state);
    info->optionWord = option;
    info->modelCount = Int16(models);
    /* the stored value covers the record as it is in memory just before it is read */
    UInt32 crc = qxMath_calcCRC32(0, info, sizeof *info), stored;
    // The stored value goes into a local first and reaches legacyCheckValue after the CRC has been
    // taken, so it is not part of what it covers. On a mismatch the fields stay filled but the
    // caller gets QX_ERROR.
    if (!readU32(c, &stored)) return QX_ERROR;
    info->legacyCheckValue = stored;
    return stored == crc ? QX_SUCCESS : QX_ERROR;
}

// Decodes the main record from either linkage kind. Versions up to WATERMARK_VERSION_INFO are
// accepted, since older layouts are still understood; a newer one is reported and refused. On an
// error some fields may already have been overwritten.
int watermarkUserData_readInfo(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes)
{
    if (!info || !linkage || bytes < 6)
        return QX_ERROR;
    UInt16 id = UInt16(linkage[2] | linkage[3] << 8), version;
    if (id == WATERMARK_LEGACY_LINKAGE_ID)
    {
        // The legacy linkage has no sub-type, so its version sits at byte 4 instead of byte 6.
        Cursor c{linkage, 4, bytes};
        if (!readU16(c, &version)) return QX_ERROR;
        if (version > WATERMARK_VERSION_INFO)
        {
            unsupportedVersion(version, WATERMARK_VERSION_INFO, false);
            return QX_ERROR;
        }
        // Set before the version-specific reader runs, because readLegacyCodec includes it in its
        // CRC.
        info->version = version;
        return version <= 300 ? readLegacyWide(info, c) : readLegacyCodec(info, c);
    }
    Cursor c;
    if (!openLinkage(&c, &version, linkage, bytes)) return QX_ERROR;
    if (version > WATERMARK_VERSION_INFO)
    {
        unsupportedVersion(version, WATERMARK_VERSION_INFO, false);
        return QX_ERROR;
    }
    UInt16 state, option, models;
    // The field order mirrors watermarkUserData_build. The 16-bit values go through unsigned
    // locals and are converted below, which restores a negative state or model count.
    if (!readI32(c, &info->masterElementCount) || !readU32(c, &info->masterChecksum) ||
        !readU32(c, &info->certificationTime) || !readString(c, info->user, 64) ||
        !readString(c, info->featureTables, 256) || !readU16(c, &state) || !readU16(c, &option) ||
        !readU16(c, &models) || !readI32(c, &info->refElementTotal) || !readString(c, info->computerName, 32) ||
        !readU32(c, &info->expiryTime) || !readU32(c, &info->refChecksum))
        return QX_ERROR;
    // The exclusion text is expected in the current version and is required there. In earlier
    // versions it is not looked for and excludedCells keeps what it had.
    if (version == WATERMARK_VERSION_INFO && !readString(c, info->excludedCells, 256))
        return QX_ERROR;
    // Stored once the whole linkage has been read. After a failed read the version in a freshly
    // cleared record thus stays 0, and readEncryption then cannot compute a digest for it.
    info->version = version;
    info->state = Int16(state);
    info->optionWord = option;
    info->modelCount = Int16(models);
    return QX_SUCCESS;
}

/* one string of a sub-type accepted in one version only */
static int readSingleString(TChar* out, size_t outChars, const UInt8* linkage, UInt32 bytes, int accepted,
                            bool messageCentre)
{
    Cursor c;
    UInt16 version;
    if (!out || !linkage || !openLinkage(&c, &version, linkage, bytes))
        return QX_ERROR;
    // An exact match is demanded here, older versions included, in contrast to the main, marker
    // and extra records, which accept anything up to their current version.
    if (version != accepted)
    {
        unsupportedVersion(version, accepted, messageCentre);
        return QX_ERROR;
    }
    return readString(c, out, outChars) ? QX_SUCCESS : QX_ERROR;
}

int watermarkUserData_readDictVersion(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes)
{
    return info ? readSingleString(info->dictVersions, 256, linkage, bytes, WATERMARK_VERSION_DICTVERSION, false)
                : QX_ERROR;
}

int watermarkUserData_readExclusionLevels(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes)
{
    return info ? readSingleString(info->excludedLevels, 512, linkage, bytes, WATERMARK_VERSION_EXCLLEVELS, false)
                : QX_ERROR;
}

int watermarkUserData_readIgnoredLevels(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes)
{
    return info ? readSingleString(info->ignoredLevels, 512, linkage, bytes, WATERMARK_VERSION_IGNLEVELS, false)
                : QX_ERROR;
}

int watermarkUserData_readIgnoredRefFiles(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes)
{
    // The final true sends an unsupported version to the message centre; the other level and
    // dictionary readers write it to the error log.
    return info ? readSingleString(info->excludedRefFiles, 512, linkage, bytes, WATERMARK_VERSION_IGNREFFILES, true)
                : QX_ERROR;
}

// Keeps the stored digest in the record and compares it with one computed from the fields read so
// far. The main and dictionary-version linkages must have been read before this one. A mismatch is
// not a read failure: the function still returns QX_SUCCESS and reports the result through
// tampered and digestMismatch.
int watermarkUserData_readEncryption(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes)
{
    Cursor c;
    UInt16 version;
    if (!info || !linkage || !openLinkage(&c, &version, linkage, bytes))
        return QX_ERROR;
    if (version != WATERMARK_VERSION_ENCRYPTION)
    {
        unsupportedVersion(version, WATERMARK_VERSION_ENCRYPTION, false);
        return QX_ERROR;
    }
    UInt8 kind, length;
    // Checking that length bytes remain here is what allows the copy, comparison and log below to
    // use the stored pointer directly.
    if (!readU8(c, &kind) || !readU8(c, &length) || !has(c, length))
        return QX_ERROR;
    // Both values are part of the text that is hashed, so they must be set before the digest is
    // computed.
    info->digestKind = kind;
    info->digestLength = length;
    UInt8 computed[WATERMARK_DIGEST_BYTES] = {};
    // The record's own version picks the form of the digest. Where none has been read, or it lies
    // below 420, encoding fails and the record is marked as a mismatch.
    bool computedOk = watermarkUserData_encodeWatermarkInfo(computed, info, info->version) == QX_SUCCESS;
    const UInt8* stored = c.data + c.at;
    // Releases a digest from an earlier linkage before the pointer is replaced. The comparison
    // below is unaffected, as it uses the linkage bytes and the local buffer.
    watermarkUserData_free(info);
    if (length)
    {
        info->digest = static_cast<UInt8*>(dlmSystem_mdlMalloc(length));
        if (info->digest)
            std::memcpy(info->digest, stored, length);
    }
    // The length is tested before memcmp, so a stored digest that is shorter or longer than 20
    // bytes counts as a mismatch and the comparison does not read past computed.
    if (computedOk && length == WATERMARK_DIGEST_BYTES && std::memcmp(stored, computed, length) == 0)
        return QX_SUCCESS;

    info->tampered = info->digestMismatch = 1;
    wchar_t design[MAXFILELENGTH] = L"";
    qxDgnFile_getActiveDgnName(design, true);
    comLog_beginLog(TEXT("Watermark tamper verification"), 2);
    comLog_message(false, 2, TEXT("\tVerification failed in file '%ls' for cell '%s' at filePos %d\n"), design,
                   info->cellName, int(info->filePos));
    comLog_message(false, 2, TEXT("\tComparing %d bytes: watermark value:  "), int(length));
    logBytes(stored, length);
    comLog_message(false, 2, TEXT("\n\tComparing %d bytes: calculated value: "), WATERMARK_DIGEST_BYTES);
    logBytes(computed, WATERMARK_DIGEST_BYTES);
    comLog_endLog(TEXT("Watermark tamper verification"), 2);
    return QX_SUCCESS;
}

// Reads a marker's four strings and flags. A version that is too new gives QX_ERROR without a
// message, and strings read before a later failure remain in the marker.
int watermarkUserData_readMarker(WATERMARK_MARKER_INFO* marker, const UInt8* linkage, UInt32 bytes)
{
    Cursor c;
    UInt16 version;
    if (!marker || !linkage || !openLinkage(&c, &version, linkage, bytes) || version > WATERMARK_VERSION_MARKER)
        return QX_ERROR;
    if (!readString(c, marker->string1, 32) || !readString(c, marker->string2, 64) ||
        !readString(c, marker->string3, 128) || !readString(c, marker->string4, 64) ||
        !readU16(c, &marker->markerFlags))
        return QX_ERROR;
    return QX_SUCCESS;
}

// Expands the single mode byte of older records into selectors. It is not an exact inverse of
// watermarkInfo_convertToOldScanMode: modes 7 and 8 are treated as 5 and 6, and mode 1 would
// convert back to 2.
void watermarkInfo_convertFromOldScanMode(WATERMARK_SCAN_PERIOD* period)
{
    if (!period)
        return;
    std::memset(period->selectors, 0, sizeof period->selectors);
    period->periodOn = 1;
    // The selector positions match watermarkInfo_setScanPeriod: 0 comes from bActiveDate2, 2 from
    // iSegment2 and 4 from iMode2.
    UInt8& second = period->selectors[0];
    UInt8& a = period->selectors[2];
    UInt8& b = period->selectors[4];
    switch (period->oldScanMode)
    {
    case 0: break;
    case 1: second = a = 1; break;
    case 2: a = 1; break;
    case 5: case 7: b = 1; break;
    case 6: case 8: a = b = 1; break;
    // An unlisted mode turns the period off. That includes 255, which watermarkInfo_setScanPeriod
    // stores for an inactive period.
    default: period->periodOn = 0; break;
    }
}

// Reads times, scan period, checksum options and program versions. Records grew over time, so the
// bytes left after each group decide whether the next group exists; a shorter record is a success,
// not an error.
int watermarkUserData_readExtra(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes)
{
    Cursor c;
    UInt16 version;
    if (!info || !linkage || !openLinkage(&c, &version, linkage, bytes) || version > WATERMARK_VERSION_EXTRA)
        return QX_ERROR;
    WATERMARK_SCAN_PERIOD& period = info->scanPeriod;
    // Replaces the invalidationTime that readLinkagesOf preset from the element's last
    // modification. The checksum options and product version read here are also needed later by
    // optionsOf.
    if (!readU32(c, &info->invalidationTime) || !readU32(c, &period.startTime) || !readU32(c, &period.endTime) ||
        !readU8(c, &period.oldScanMode) || !readU32(c, &info->checksumOptionWord) ||
        !readString(c, info->productVersion, 32))
        return QX_ERROR;
    /* older programs wrote shorter records */
    if (c.at >= c.end)
    {
        // A depth of -1 marks a record that ended before the nesting depth.
        info->refNestingDepth = -1;
        return QX_SUCCESS;
    }
    if (!readI32(c, &info->refNestingDepth))
        return QX_ERROR;
    // The period flag and the selectors need more than 6 bytes, so a remainder this small is taken
    // as padding and the period is derived from the old mode byte.
    if (c.end - c.at <= 6)
    {
        watermarkInfo_convertFromOldScanMode(&period);
        return QX_SUCCESS;
    }
    if (!readU8(c, &period.periodOn))
        return QX_ERROR;
    for (UInt8& s : period.selectors)
        if (!readU8(c, &s)) return QX_ERROR;
    // Four version numbers, reservedValue and even an empty hostProduct take 8 + 4 + 1 = 13 bytes.
    // With 10 or fewer left the rest is taken as padding and those fields keep their values.
    if (c.end - c.at <= 10)
        return QX_SUCCESS;
    for (UInt16& v : info->placingVersion)
        if (!readU16(c, &v)) return QX_ERROR;
    if (!readU32(c, &info->reservedValue) || !readString(c, info->hostProduct, 32))
        return QX_ERROR;
    return QX_SUCCESS;
}

int watermarkUserData_readClearModifyOnAttribute(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes)
{
    Cursor c;
    UInt16 version;
    if (!info || !linkage || !openLinkage(&c, &version, linkage, bytes))
        return QX_ERROR;
    if (version != WATERMARK_VERSION_CLEARMODIFY)
    {
        unsupportedVersion(version, WATERMARK_VERSION_CLEARMODIFY, true);
        return QX_ERROR;
    }
    info->clearModifyCount = 0;
    // An id of 0 ends the list, so 0 cannot be stored as an id. When the array fills up, the loop
    // ends without looking for that terminator; running out of bytes before either is an error.
    while (info->clearModifyCount < WATERMARK_MAX_CLEARMODIFY_IDS)
    {
        UInt32 id;
        if (!readU32(c, &id)) return QX_ERROR;
        if (!id) break;
        info->clearModifyIds[info->clearModifyCount++] = id;
    }
    return QX_SUCCESS;
}

/* ---- cell self-hash ---- */

static bool hashMatches(MSElementDescr* cell, DgnModelRefP model, const QXLIB_CHECKSUMOPTIONS& options,
                        const UInt8* stored, FILE* log)
{
    UInt32 crc = 0;
    qxMath_addCheckSumForElmDescr(cell, model, true, &crc, &options, QXMATH_CHECKSUM_CRC32, log);
    // Lays the CRC out low byte first, in the same way as readU32 takes a stored value apart, so
    // the comparison does not depend on the host.
    UInt8 bytes[4] = {UInt8(crc), UInt8(crc >> 8), UInt8(crc >> 16), UInt8(crc >> 24)};
    return std::memcmp(bytes, stored, 4) == 0;
}

static bool hashDuplicateMatches(MSElementDescr* cell, DgnModelRefP model, const QXLIB_CHECKSUMOPTIONS& options,
                                 const UInt8* stored, FILE* log)
{
    // Checksums a copy, so the cell is unchanged for a further attempt with other options whatever
    // the run does to its descriptor. A copy that cannot be made counts as no match.
    MSElementDescr* copy = nullptr;
    if (mdlElmdscr_duplicate(&copy, cell) != SUCCESS || !copy)
        return false;
    bool equal = hashMatches(copy, model, options, stored, log);
    mdlElmdscr_freeAll(&copy);
    return equal;
}

// Translates the record's stored bits into checksum flags, the reverse of
// waterMarkInfo_setOptionBits. A bit added on one side needs its counterpart on the other, or a
// fresh cell hash will not match when it is read.
static QXLIB_CHECKSUMOPTIONS optionsOf(const WATERMARK_INFO* info)
{
    QXLIB_CHECKSUMOPTIONS o{};
    // Negative counts become 0 and large ones are capped, which keeps the copy below within
    // attributeIds.
    o.idCount = UInt32(info->clearModifyCount < 0 ? 0 : info->clearModifyCount);
    if (o.idCount > QXLIB_CHECKSUM_MAX_IDS) o.idCount = QXLIB_CHECKSUM_MAX_IDS;
    std::memcpy(o.attributeIds, info->clearModifyIds, o.idCount * sizeof(UInt32));
    UInt32 f = biMatchLevel;
    // Bit 11 is inverted, so clear adds the match flag, while bit 12 and the "don't checksum" flag
    // have the same sense.
    if (!optionBit(info, 11)) f |= biMatchDependencies;
    if (optionBit(info, 12)) f |= biDontChecksumArchive;
    if (optionBit(info, 10)) f |= biFullTextLength | biMatchLocked;
    // The B-spline level depends on the version text and not on a bit. The extra linkage must be
    // read first, since productVersion comes from it.
    if (watermark_isVersionEqualOrLower(info, TEXT("6.04.13"))) f |= biMatchBSplineLevel;
    if (!checksumBit(info, 0)) f |= biMatchFontNum;
    if (checksumBit(info, 1)) f |= biMatchFontName;
    if (checksumBit(info, 2)) f |= biClearCoords;
    if (checksumBit(info, 3)) f |= biClearCustomLineStyle;
    if (checksumBit(info, 6)) f |= biClearCustomLineStyleName;
    if (checksumBit(info, 10)) f |= biClearSolidHole;
    if (checksumBit(info, 11)) f |= biDimHdrOnly;
    if (checksumBit(info, 12)) f |= biClearModTimeOnAllDepLinks;
    o.flags = f;
    return o;
}

void watermarkInfo_getChecksumOptions(QXLIB_CHECKSUMOPTIONS* options, const WATERMARK_INFO* info)
{
    if (options && info)
        *options = optionsOf(info);
}

// Recomputes the cell's CRC under the conditions in which it was taken and compares it with the
// stored one. A missing hash or an unreadable cell gives QX_SUCCESS, because there is nothing to
// compare; an unknown kind or length counts as a failure.
int watermarkUserData_checkWMHash(WATERMARK_INFO* info, const UInt8* stored, int length, int kind, UInt32 filePos,
                                  DgnModelRefP model)
{
    if (!stored || length == 0)
        return QX_SUCCESS;
    bool pass = false;
    MSElementDescr* cell = nullptr;
    if (kind != 0 || length != 4)
        pass = false;
    else if (mdlElmdscr_read(&cell, filePos, model, 0, nullptr) == 0 || !cell)
        return QX_SUCCESS;
    else
    {
        /* the hash was taken before the linkages went on and the cell was locked */
        mdlLinkage_deleteUsingDescr(&cell, WATERMARK_LEGACY_LINKAGE_ID);
        // Both linkage ids must go before the checksum is taken, because the hash linkage itself
        // would otherwise be part of what it covers.
        mdlLinkage_deleteUsingDescr(&cell, WATERMARK_LINKAGE_ID);
        // Clears just the lock; the null arguments stand for properties that are left out of the
        // change.
        int unlocked = 0;
        mdlElmdscr_setProperties(cell, nullptr, nullptr, nullptr, &unlocked, nullptr, nullptr, nullptr, nullptr);
        FILE* log = comLog_openLogFile(2, TEXT("Hash_CheckWatermarkElm.log"));
        if (info)
            pass = hashDuplicateMatches(cell, model, optionsOf(info), stored, log);
        else
        {
            // Without a record the options used at creation are unknown, so up to three sets of
            // flags are tried in turn, and a match with one of them passes.
            QXLIB_CHECKSUMOPTIONS o{};
            o.flags = biMatchLevel | biMatchLocked | biMatchBSplineLevel | biMatchFontNum;
            pass = hashDuplicateMatches(cell, model, o, stored, log);
            if (!pass)
            {
                comLog_print(log, TEXT(" **** Checking without archive bit **** \n"));
                o.flags = biMatchLevel | biDontChecksumArchive | biFullTextLength | biMatchLocked |
                          biMatchBSplineLevel | biMatchFontNum;
                pass = hashDuplicateMatches(cell, model, o, stored, log);
            }
            if (!pass)
            {
                comLog_print(log, TEXT(" **** Checking without archive nor B-spline bits **** \n"));
                o.attributeIds[0] = 22224;
                o.idCount = 1;
                o.flags = biMatchLevel | biDontChecksumArchive | biFullTextLength | biMatchLocked | biMatchFontNum |
                          biClearCustomLineStyle | biClearCustomLineStyleName | biClearSolidHole | biDimHdrOnly |
                          biClearModTimeOnAllDepLinks;
                // The last attempt works on the cell itself instead of a copy, as the descriptor
                // is not used again before it is freed below. An attempt added after this one
                // would need the duplicate form here too.
                pass = hashMatches(cell, model, o, stored, log);
            }
        }
        comLog_closeLogFile(&log);
        mdlElmdscr_freeAll(&cell);
    }
    if (pass)
        return QX_SUCCESS;
    // Sets tampered but not digestMismatch, which lets a caller tell a changed cell from a changed
    // record. Unlike a digest mismatch, this one is also returned as QX_ERROR.
    if (info)
        info->tampered = 1;
    return QX_ERROR;
}

// Unwraps the stored cell hash and passes it on for checking. A null info is allowed; the check
// then falls back on its fixed sets of flags and the result is visible in the return value alone.
int watermarkUserData_readWMHash(WATERMARK_INFO* info, const UInt8* linkage, UInt32 bytes, UInt32 filePos,
                                 DgnModelRefP model)
{
    Cursor c;
    UInt16 version;
    if (!linkage || !openLinkage(&c, &version, linkage, bytes))
        return QX_ERROR;
    if (version != WATERMARK_VERSION_WMHASH)
    {
        unsupportedVersion(version, WATERMARK_VERSION_WMHASH, false);
        return QX_ERROR;
    }
    UInt8 kind, length;
    if (!readU8(c, &kind) || !readU8(c, &length) || !has(c, length))
        return QX_ERROR;
    // Set as soon as the linkage has been parsed, before the comparison, so it tells that a hash
    // exists and not that it matched.
    if (info)
        info->selfHashPresent = 1;
    return watermarkUserData_checkWMHash(info, c.data + c.at, length, kind, filePos, model);
}

/* ---- the whole cell ---- */

void watermarkUserData_free(WATERMARK_INFO* info)
{
    if (info && info->digest)
    {
        dlmSystem_mdlFree(info->digest);
        info->digest = nullptr;
    }
}

void watermarkInfo_setAsRead(WATERMARK_INFO* info, const TChar* text, const TChar* cellName, UInt32 filePos,
                             DgnModelRefP model, const DPoint3d* origin, const DPoint3d* secondPoint)
{
    if (!info)
        return;
    // Clears from the text member to the end of the structure and leaves the members before it
    // alone. The result depends on member order: a field declared after text is wiped by this
    // call.
    std::memset(info->text, 0, sizeof *info - offsetof(WATERMARK_INFO, text));
    if (text) copyT(info->text, 255, text);
    copyT(info->cellName, 255, cellName);
    info->filePos = filePos;
    info->model = model;
    if (origin) info->origin = *origin;
    if (secondPoint) info->secondPoint = *secondPoint;
}

void watermarkInfo_markerSetAsRead(WATERMARK_MARKER_INFO* marker, const TChar* cellName, UInt32 filePos,
                                   DgnModelRefP model, const DPoint3d* origin, const DPoint3d* secondPoint)
{
    if (!marker)
        return;
    // Nothing is cleared here. readLinkagesOf zeroes the marker first, so absent points stay at
    // zero there.
    copyT(marker->cellName, 64, cellName);
    marker->filePos = filePos;
    marker->model = model;
    if (origin) marker->origin = *origin;
    if (secondPoint) marker->secondPoint = *secondPoint;
}

namespace {
/* which sub-types have read; the walk stops once all that matter have */
struct ReadState
{
    // Each status starts as an error, so a sub-type that does not occur is treated like one that
    // failed to read.
    int info = QX_ERROR, dict = QX_ERROR, encryption = QX_ERROR, extra = QX_ERROR;
    int exclLevels = QX_ERROR, ignLevels = QX_ERROR, refFiles = QX_ERROR, clearModify = QX_ERROR;
    bool hashPassed = false;

    bool complete() const
    {
        // Either the ignored files or the clear-modify ids suffice, and the marker status is not
        // considered. A cell hash that is absent or failed keeps the walk going to the end of the
        // area.
        return info == 0 && encryption == 0 && dict == 0 && extra == 0 && exclLevels == 0 && ignLevels == 0 &&
               (refFiles == 0 || clearModify == 0) && hashPassed;
    }
};
} // namespace

namespace {
/* lazy: the records are filled only once a watermark linkage turns up, so a cell without
   one costs no extraction */
int readLinkagesOf(const MSElement* el, UInt32 filePos, WATERMARK_INFO* info, WATERMARK_MARKER_INFO* marker,
                   int* markerStatus, DgnModelRefP model, int* selfHashStatus, bool lazy)
{
    // The defaults differ: no marker linkage is an error for the marker, while no hash linkage
    // leaves the self-hash status at success.
    int markerResult = QX_ERROR, hashResult = QX_SUCCESS;
    // The exits go through this lambda, so the two optional outputs are filled on early returns as
    // well.
    auto finish = [&](int status) {
        if (markerStatus) *markerStatus = markerResult;
        if (selfHashStatus) *selfHashStatus = hashResult;
        return status;
    };
    // The pointer is dropped without being freed, because the record may be uninitialised. A
    // caller that reuses a record has to call watermarkUserData_free first.
    if (info)
        info->digest = nullptr;
    int attrBytes = 0;
    if (!el || mdlElement_extractAttributes(&attrBytes, nullptr, el) != SUCCESS || attrBytes <= 0)
        return finish(QX_ERROR);
    /* the linkage area is the record's tail: walk it in place */
    const UInt8* area = el->bytes + mdlElement_size(el) - UInt32(attrBytes);
    // The area is the last attrBytes of the element: with a size of 200 and 48 attribute bytes it
    // starts at offset 152, and 48 is the limit for the walk.
    const UInt32 areaEnd = UInt32(attrBytes);

    TChar name[256];
    DPoint3d origin{}, second{};
    bool prepared = false;
    // Fills the cell's name, points and position at most once. It must run before a reader does,
    // because it zeroes the record; a second run would wipe what earlier linkages had supplied.
    auto prepare = [&] {
        if (prepared)
            return;
        prepared = true;
        name[0] = 0;
        if (info || marker)
        {
            WChar wideName[512] = {};
            qxCell_extract(&origin, &second, nullptr, nullptr, wideName, 512, el);
            fromWide(name, 255, wideName, std::wcslen(wideName));
        }
        if (info)
        {
            std::memset(info, 0, sizeof *info);
            watermarkInfo_setAsRead(info, nullptr, name, filePos, model, &origin, &second);
            // A preset for cells without an extra linkage: the time of last modification stands in
            // until readExtra overwrites it.
            info->invalidationTime = UInt32(qxTime_getFromDouble(el->ehdr.lastModified));
        }
    };
    if (!lazy)
        prepare();

    ReadState st;
    // The id lies in bytes 2 and 3, so at least 4 bytes must remain. The walk also ends early once
    // the sub-types that matter have been read.
    for (UInt32 at = 0; at + 4 <= areaEnd && !st.complete();)
    {
        const UInt8* linkage = area + at;
        UInt32 low = linkage[0];
        // The low header byte counts the 16-bit words after the first: 3 means 8 bytes and 7 means
        // 16. A zero count advances by 8 bytes, so the loop moves on regardless.
        UInt32 step = low ? (low + 1) * 2 : 8;
        // A linkage claiming more than is left is clipped to the area, and this clipped length
        // bounds the cursors of the readers.
        UInt32 bytes = step < areaEnd - at ? step : areaEnd - at;
        at += step;
        UInt16 id = UInt16(linkage[2] | linkage[3] << 8);
        if (id == WATERMARK_LEGACY_LINKAGE_ID)
        {
            prepare();
            // A legacy linkage holds the complete record, so a successful read ends the walk with
            // success and nothing further is required. After a failed read the search goes on.
            if (!info || watermarkUserData_readInfo(info, linkage, bytes) == QX_SUCCESS)
                return finish(QX_SUCCESS);
            continue;
        }
        // Sub-type and version reach up to byte 8, so anything shorter is skipped, as are linkages
        // that belong to others.
        if (id != WATERMARK_LINKAGE_ID || bytes < 8)
            continue;
        prepare();
        switch (linkage[4] | linkage[5] << 8)
        {
        // With a null info the sub-type is merely noted as present and nothing is decoded, which
        // lets a caller ask whether a cell is a watermark.
        case WATERMARK_SUBTYPE_INFO: st.info = info ? watermarkUserData_readInfo(info, linkage, bytes) : 0; break;
        case WATERMARK_SUBTYPE_DICTVERSION:
            st.dict = info ? watermarkUserData_readDictVersion(info, linkage, bytes) : 0;
            break;
        case WATERMARK_SUBTYPE_ENCRYPTION:
            st.encryption = info ? watermarkUserData_readEncryption(info, linkage, bytes) : 0;
            break;
        case WATERMARK_SUBTYPE_MARKER:
            if (marker)
            {
                // Cleared for each marker linkage, so if there are several, the last one read
                // determines the marker and its status.
                std::memset(marker, 0, sizeof *marker);
                watermarkInfo_markerSetAsRead(marker, name, filePos, model, &origin, &second);
                markerResult = watermarkUserData_readMarker(marker, linkage, bytes);
            }
            else
                markerResult = QX_SUCCESS;
            break;
        case WATERMARK_SUBTYPE_WMHASH:
            // The options for the check come from the record as filled up to this point. The extra
            // and clear-modify linkages therefore have to precede the hash linkage.
            hashResult = watermarkUserData_readWMHash(info, linkage, bytes, filePos, model);
            st.hashPassed = hashResult == QX_SUCCESS;
            break;
        case WATERMARK_SUBTYPE_EXTRA: st.extra = info ? watermarkUserData_readExtra(info, linkage, bytes) : 0; break;
        case WATERMARK_SUBTYPE_EXCLLEVELS:
            st.exclLevels = info ? watermarkUserData_readExclusionLevels(info, linkage, bytes) : 0;
            break;
        case WATERMARK_SUBTYPE_IGNLEVELS:
            st.ignLevels = info ? watermarkUserData_readIgnoredLevels(info, linkage, bytes) : 0;
            break;
        case WATERMARK_SUBTYPE_IGNREFFILES:
            st.refFiles = info ? watermarkUserData_readIgnoredRefFiles(info, linkage, bytes) : 0;
            break;
        case WATERMARK_SUBTYPE_CLEARMODIFY:
            st.clearModify = info ? watermarkUserData_readClearModifyOnAttribute(info, linkage, bytes) : 0;
            break;
        default: break;
        }
    }
    int result = st.info;
    // Above version 420 a record also needs its digest and dictionary versions; up to 420 the main
    // linkage alone decides. The cell hash does not enter the result and is returned through
    // selfHashStatus.
    if (info && info->version > 420 && (st.info || st.encryption || st.dict))
        result = QX_ERROR;
    return finish(result);
}
} // namespace

// Reads the element at filePos first and fills name, position and points even when no watermark
// linkage is found. An element that cannot be read is passed on as null, so the status outputs are
// still set.
int watermarkUserData_readLinkages(UInt32 filePos, WATERMARK_INFO* info, WATERMARK_MARKER_INFO* marker,
                                   int* markerStatus, DgnModelRefP model, int* selfHashStatus)
{
    MSElement element;
    const bool read = mdlElement_read(&element, model, filePos) == SUCCESS;
    return readLinkagesOf(read ? &element : nullptr, filePos, info, marker, markerStatus, model, selfHashStatus,
                          false);
}

// Works on an element the caller already holds. If no watermark linkage turns up, the records keep
// their contents except that info->digest is set to null, so their fields are meaningful just
// after a linkage was found.
int watermarkUserData_readElementLinkages(const MSElement* element, UInt32 filePos, WATERMARK_INFO* info,
                                          WATERMARK_MARKER_INFO* marker, int* markerStatus, DgnModelRefP model,
                                          int* selfHashStatus)
{
    return readLinkagesOf(element, filePos, info, marker, markerStatus, model, selfHashStatus, true);
}

/* ---- builders ---- */

namespace {
/* one linkage being built with the element-data codec */
struct Builder
{
    // The buffer belongs to the builder: the codec calls get its address and advance size, and the
    // destructor frees it. A Builder must not be copied, since both copies would free the same
    // pointer.
    UInt8* data = nullptr;
    UInt64 size = 0;

    // Lays down the 8 bytes that the readers expect: header, id at byte 2, sub-type at byte 4 and
    // version at byte 6.
    Builder(UInt16 subType, UInt16 version)
    {
        u16(0);   /* the header word, written when finished */
        u16(WATERMARK_LINKAGE_ID);
        u16(subType);
        u16(version);
    }
    ~Builder() { dlmSystem_mdlFree(data); }
    Builder& u8(int v) { qxData_insertByte(&data, &size, v); return *this; }
    Builder& u16(UInt16 v) { qxData_insertUnsignedShort(&data, &size, &v); return *this; }
    Builder& i32(Int32 v) { qxData_insertInt(&data, &size, &v); return *this; }
    Builder& u32(UInt32 v) { qxData_insertLongInt(&data, &size, &v); return *this; }
    /* at most maxChars characters of the text */
    Builder& str(const TChar* text, size_t maxChars)
    {
        // maxChars may be at most 511, because the terminator is written at cut[maxChars].
        TChar cut[512] = {};
        qxTChar_copyN(cut, text ? text : TEXT(""), maxChars);
        cut[maxChars] = 0;
        qxData_insertString(&data, &size, cut);
        return *this;
    }
    Builder& bytes(const UInt8* b, size_t n)
    {
        if (n)
            qxData_insertByteArray(&data, &size, b, n);
        return *this;
    }

    // Produces a separate copy for the caller, so the builder's own buffer can be released when it
    // goes out of scope.
    int finish(UInt8** linkage, int* bytes) { return watermarkUserData_finishLinkage(data, size, linkage, bytes); }
};
} // namespace

/* header word and padding: the stored length is a multiple of 4 words */
int watermarkUserData_finishLinkage(const UInt8* data, UInt64 size, UInt8** linkage, int* bytes)
{
    // Eight bytes are the bare head. The low header byte can express at most (255 + 1) * 2 = 512
    // bytes, so the upper limit must not exceed that.
    if (!data || size < 8 || size > WATERMARK_LINKAGE_MAX_BYTES || !linkage || !bytes)
        return QX_ERROR;
    UInt32 words = UInt32(size + 1) / 2;
    // Setting the two low bits rounds the length up to 4 words. For 21 bytes there are 11 words,
    // 10 | 3 gives 11, and the stored size is (11 + 1) * 2 = 24 bytes, which is the step the
    // reading walk will compute.
    UInt16 header = UInt16((words - 1) | 0x1003);
    size_t stored = (size_t(header & 0xFF) + 1) * 2;
    // Zeroed memory makes the padding after the data zero. On success the caller owns the block,
    // which comes from the dlmSystem_mdl heap.
    UInt8* out = static_cast<UInt8*>(dlmSystem_mdlCalloc(stored, 1));
    if (!out)
        return QX_ERROR;
    std::memcpy(out, data, size_t(size));
    out[0] = UInt8(header);
    out[1] = UInt8(header >> 8);
    *linkage = out;
    *bytes = int(stored);
    return QX_SUCCESS;
}

static bool outputs(UInt8** linkage, int* bytes) { return linkage && bytes; }

int watermarkUserData_build(UInt8** linkage, int* bytes, const WATERMARK_INFO* info)
{
    if (!outputs(linkage, bytes) || !info)
        return QX_ERROR;
    Builder b(WATERMARK_SUBTYPE_INFO, WATERMARK_VERSION_INFO);
    // Written in the order in which watermarkUserData_readInfo reads; a change here needs the same
    // change there and a new version.
    b.i32(info->masterElementCount).u32(info->masterChecksum).u32(info->certificationTime);
    // The limits are at least one below the sizes of the read buffers, so a stored text comes back
    // whole.
    b.str(info->user, 63).str(info->featureTables, 255);
    b.u16(UInt16(info->state)).u16(info->optionWord).u16(UInt16(info->modelCount)).i32(info->refElementTotal);
    b.str(info->computerName, 31).u32(info->expiryTime).u32(info->refChecksum).str(info->excludedCells, 254);
    return b.finish(linkage, bytes);
}

int watermarkUserData_buildDictVersion(UInt8** linkage, int* bytes, const TChar* dictVersions)
{
    if (!outputs(linkage, bytes) || !dictVersions)
        return QX_ERROR;
    Builder b(WATERMARK_SUBTYPE_DICTVERSION, WATERMARK_VERSION_DICTVERSION);
    b.str(dictVersions, 255);
    return b.finish(linkage, bytes);
}

// Needs a digest of digestLength bytes, as waterMarkInfo_buildDigest leaves it; without one
// nothing is built.
int watermarkUserData_buildEncryption(UInt8** linkage, int* bytes, const WATERMARK_INFO* info)
{
    if (!outputs(linkage, bytes) || !info || !info->digest)
        return QX_ERROR;
    Builder b(WATERMARK_SUBTYPE_ENCRYPTION, WATERMARK_VERSION_ENCRYPTION);
    b.u8(info->digestKind).u8(info->digestLength).bytes(info->digest, info->digestLength);
    return b.finish(linkage, bytes);
}

int watermarkUserData_buildExtra(UInt8** linkage, int* bytes, const WATERMARK_INFO* info)
{
    if (!outputs(linkage, bytes) || !info)
        return QX_ERROR;
    const WATERMARK_SCAN_PERIOD& p = info->scanPeriod;
    Builder b(WATERMARK_SUBTYPE_EXTRA, WATERMARK_VERSION_EXTRA);
    // The old mode byte is written along with the newer selectors further on, so a reader that
    // knows just the shorter record still finds a scan mode.
    b.u32(info->invalidationTime).u32(p.startTime).u32(p.endTime).u8(p.oldScanMode).u32(info->checksumOptionWord);
    b.str(info->productVersion, 31).i32(info->refNestingDepth).u8(p.periodOn);
    for (UInt8 s : p.selectors)
        b.u8(s);
    for (UInt16 v : info->placingVersion)
        b.u16(v);
    b.u32(info->reservedValue).str(info->hostProduct, 31);
    return b.finish(linkage, bytes);
}

static int buildSingleString(UInt8** linkage, int* bytes, UInt16 subType, UInt16 version, const TChar* text)
{
    if (!outputs(linkage, bytes))
        return QX_ERROR;
    Builder b(subType, version);
    // 511 characters and the terminator fill the 512-character fields that the matching readers
    // use.
    b.str(text, 511);
    return b.finish(linkage, bytes);
}

int watermarkUserData_buildExclusionLevels(UInt8** linkage, int* bytes, const WATERMARK_INFO* info)
{
    return info ? buildSingleString(linkage, bytes, WATERMARK_SUBTYPE_EXCLLEVELS, WATERMARK_VERSION_EXCLLEVELS,
                                    info->excludedLevels)
                : QX_ERROR;
}

int watermarkUserData_buildIgnoredLevels(UInt8** linkage, int* bytes, const WATERMARK_INFO* info)
{
    return info ? buildSingleString(linkage, bytes, WATERMARK_SUBTYPE_IGNLEVELS, WATERMARK_VERSION_IGNLEVELS,
                                    info->ignoredLevels)
                : QX_ERROR;
}

int watermarkUserData_buildIgnoredRefFiles(UInt8** linkage, int* bytes, const WATERMARK_INFO* info)
{
    return info ? buildSingleString(linkage, bytes, WATERMARK_SUBTYPE_IGNREFFILES, WATERMARK_VERSION_IGNREFFILES,
                                    info->excludedRefFiles)
                : QX_ERROR;
}

// With the 8-byte head and the closing zero id, 63 ids take 8 + 252 + 4 = 264 bytes, which is
// already a multiple of 8 and needs no padding.
#define WATERMARK_STORED_CLEARMODIFY_IDS 63

int watermarkUserData_buildClearModifyAttribs(UInt8** linkage, int* bytes, const WATERMARK_INFO* info)
{
    if (!outputs(linkage, bytes) || !info)
        return QX_ERROR;
    Builder b(WATERMARK_SUBTYPE_CLEARMODIFY, WATERMARK_VERSION_CLEARMODIFY);
    for (int i = 0; i < info->clearModifyCount && i < WATERMARK_STORED_CLEARMODIFY_IDS; ++i)
        b.u32(info->clearModifyIds[i]);
    // The terminator is written even for an empty list, because the reader treats running out of
    // bytes as an error.
    b.u32(0);
    return b.finish(linkage, bytes);
}

// Takes the CRC of the cell and wraps it as a hash linkage. It has to run before the watermark
// linkages are attached and the cell is locked, with the options that
// watermarkInfo_getChecksumOptions would give for the record, because the check on reading
// restores exactly that situation.
int watermarkUserData_buildWMElmDHash(UInt8** linkage, int* bytes, const MSElementDescr* cell, DgnModelRefP model,
                                      int kind, const QXLIB_CHECKSUMOPTIONS* options)
{
    if (!outputs(linkage, bytes) || !cell || !options)
        return QX_ERROR;
    Builder b(WATERMARK_SUBTYPE_WMHASH, WATERMARK_VERSION_WMHASH);
    MSElementDescr* copy = nullptr;
    if (kind != 0 || mdlElmdscr_duplicate(&copy, cell) != SUCCESS || !copy)
    {
        // Another kind or a failed copy still yields a linkage, with a hash length of 0.
        // watermarkUserData_checkWMHash takes that as no hash and returns success.
        b.u8(kind).u8(0);
        return b.finish(linkage, bytes);
    }
    UInt32 crc = 0;
    FILE* log = comLog_openLogFile(2, TEXT("Hash_BuildWatermarkElm.log"));
    qxMath_addCheckSumForElmDescr(copy, model, true, &crc, options, QXMATH_CHECKSUM_CRC32, log);
    comLog_closeLogFile(&log);
    mdlElmdscr_freeAll(&copy);
    b.u8(0).u8(4).u32(crc);
    return b.finish(linkage, bytes);
}

int watermarkUserData_removeAll(MSElementDescr** cell)
{
    if (!cell || !*cell)
        return QX_ERROR;
    // Both ids are removed, so a cell marked in the legacy form is cleared as well. The descriptor
    // pointer is passed by address because the deletion may replace it.
    mdlLinkage_deleteUsingDescr(cell, WATERMARK_LEGACY_LINKAGE_ID);
    mdlLinkage_deleteUsingDescr(cell, WATERMARK_LINKAGE_ID);
    return QX_SUCCESS;
}

/* ---- filling a new record ---- */

/* the product's four version numbers, 8.0.1.69 */
static const UInt16 s_placingVersion[4] = {8, 0, 1, 69};
#define WATERMARK_RESERVED_VALUE 2560

int waterMarkInfo_build1(WATERMARK_INFO* info, const Int32* counts, const UInt32* checksums, const TChar* user,
                         const TChar* featureTables, const TChar* excludedCells, const TChar* dictVersions,
                         int modelCount, int state)
{
    // Index 0 is the master model and the remaining ones are references, so at least one model is
    // needed and both arrays must hold modelCount entries.
    if (!info || !counts || !checksums || modelCount < 1)
        return QX_ERROR;
    /* refused whole: a record with a cut user, exclusion list or versions stands for
       another certification */
    auto fits = [](const TChar* text, size_t chars) { return !text || qxTChar_strlen(text) <= chars; };
    // Checked before anything is changed, so a refusal leaves the old record as it was.
    // featureTables is not tested here and is cut to 255 characters.
    if (!fits(user, WATERMARK_USER_CHARS) || !fits(excludedCells, WATERMARK_EXCLUSION_LIST_CHARS) ||
        !fits(dictVersions, WATERMARK_DICT_VERSIONS_CHARS))
        return QX_ERROR;
    // Reads the digest pointer, so info must be zeroed or previously filled when it comes in.
    // Freeing has to precede the memset, which would lose the pointer.
    watermarkUserData_free(info);
    std::memset(info, 0, sizeof *info);
    info->version = WATERMARK_VERSION_INFO;
    info->masterElementCount = counts[0];
    info->masterChecksum = checksums[0];
    info->certificationTime = UInt32(std::time(nullptr));
    copyT(info->user, WATERMARK_USER_CHARS + 1, user);
    if (featureTables)
        copyT(info->featureTables, 256, featureTables);
    /* the system's name is host text, not stored text */
    char computer[256] = "";
    WChar wideComputer[32] = {};
    qxSystem_getComputerName(computer);
    // A failed conversion leaves an empty name and does not stop the build. The name then goes
    // through fromWide so that it is held like other in-memory text.
    if (mdlCnv_convertMultibyteToUnicode(computer, -1, wideComputer, 32) <= 0)
        wideComputer[0] = 0;
    fromWide(info->computerName, 32, wideComputer, std::wcslen(wideComputer));
    copyT(info->excludedCells, WATERMARK_EXCLUSION_LIST_CHARS + 1, excludedCells);
    copyT(info->dictVersions, WATERMARK_DICT_VERSIONS_CHARS + 1, dictVersions);
    info->state = Int16(state);
    info->modelCount = Int16(modelCount);
    /* one line each (with the time, which ends the line) */
    for (int i = 1; i < modelCount; ++i)
    {
        // With three models and counts of 100, 20 and 5, the master count is 100 and this total
        // 25. The checksums are added as unsigned values and may wrap around 2^32.
        info->refElementTotal += counts[i];
        info->refChecksum += checksums[i];
        comLog_message(true, 2, TEXT("[%d] Watermark ref elements: %d, checksum %08X"), i, int(counts[i]),
                       unsigned(checksums[i]));
    }
    comLog_message(true, 2, TEXT("Watermark stored total %d reference elements with overall checksum %08X"),
                   int(info->refElementTotal), unsigned(info->refChecksum));
    return QX_SUCCESS;
}

// Adds the second group of fields. Call it after waterMarkInfo_build1, which zeroes the record,
// and before waterMarkInfo_build2: the checksum options are reset here, and expiryTime is part of
// the digest.
int waterMarkInfo_buildExtraInfo(WATERMARK_INFO* info, UInt32 invalidationTime, UInt32 expiryTime,
                                 const DICTIONARY_SETTINGS_PERIOD* period, int nestingDepth)
{
    if (!info)
        return QX_ERROR;
    // A null period leaves scanPeriod unchanged, which after waterMarkInfo_build1 means zeroed and
    // off.
    if (period)
        watermarkInfo_setScanPeriod(info, period);
    info->refNestingDepth = nestingDepth;
    info->invalidationTime = invalidationTime;
    info->expiryTime = expiryTime;
    info->checksumOptionWord = 0;
    copyT(info->productVersion, 32, WATERMARK_PRODUCT_VERSION);
    std::memcpy(info->placingVersion, s_placingVersion, sizeof info->placingVersion);
    copyT(info->hostProduct, 32, qxMisc_getMSFormatString(false));
    info->reservedValue = WATERMARK_RESERVED_VALUE;
    return QX_SUCCESS;
}

static void setBit(UInt32* word, int bit, bool on)
{
    *word = on ? *word | 1u << bit : *word & ~(1u << bit);
}

// Encodes the certification choices and checksum flags in the record's two option words, using the
// bit positions and senses that the accessors and optionsOf read back. Run it before the digest is
// taken, as optionWord is hashed.
int waterMarkInfo_setOptionBits(WATERMARK_INFO* info, const WATERMARK_CERTIFY_OPTIONS* o, UInt32 flags)
{
    if (!info || !o)
        return QX_ERROR;
    UInt32 w = info->optionWord & 1u << 15;   // the top bit is kept as found
    // Bits 0, 9 and 10 are set whatever the options say. optionsOf turns bit 10 into full text
    // length and lock matching, so those two need no flag of their own.
    w |= 1u | 1u << 9 | 1u << 10;
    const bool bits[] = {o->references,        o->designSettings,       o->digitalSignature,
                         o->transient,         o->trueScale,            o->referenceClipping,
                         o->countOrphanCellComps, o->markersLeftOut};
    // Array position i goes to bit i + 1, so the order of bits[] is part of the format:
    // digitalSignature at position 2 lands in bit 3, where watermark_isDigitalSignature looks.
    for (int i = 0; i < 8; ++i)
        setBit(&w, i + 1, bits[i]);
    // Stored as "left out", the opposite of the flag: with biMatchDependencies present the bit is
    // clear.
    setBit(&w, 11, !(flags & biMatchDependencies));
    setBit(&w, 12, (flags & biDontChecksumArchive) != 0);
    setBit(&w, 13, o->rasterFramesIgnored);
    setBit(&w, 14, o->rasterAttachmentsIgnored);
    info->optionWord = UInt16(w);

    // Worked on in place, so bits above 12 keep their values; waterMarkInfo_buildExtraInfo has
    // normally zeroed the word beforehand.
    UInt32& c = info->checksumOptionWord;
    setBit(&c, 0, !(flags & biMatchFontNum));
    setBit(&c, 1, (flags & biMatchFontName) != 0);
    setBit(&c, 2, (flags & biClearCoords) != 0);
    setBit(&c, 3, (flags & biClearCustomLineStyle) != 0);
    setBit(&c, 4, o->ignoreGeorefs);
    setBit(&c, 5, !o->checkUndisplayedRefs);
    setBit(&c, 6, (flags & biClearCustomLineStyleName) != 0);
    setBit(&c, 7, o->ignoreClipped);
    setBit(&c, 8, o->ignoreExtracted);
    setBit(&c, 9, o->ignoreHidden);
    setBit(&c, 10, (flags & biClearSolidHole) != 0);
    setBit(&c, 11, (flags & biDimHdrOnly) != 0);
    setBit(&c, 12, (flags & biClearModTimeOnAllDepLinks) != 0);
    return QX_SUCCESS;
}

int waterMarkInfo_buildDigest(WATERMARK_INFO* info)
{
    if (!info)
        return QX_ERROR;
    // Kind and length are set ahead of the encoding because they are hashed along with the record.
    info->digestValue = 0;
    info->digestKind = 1;
    info->digestLength = WATERMARK_DIGEST_BYTES;
    UInt8 digest[WATERMARK_DIGEST_BYTES];
    if (watermarkUserData_encodeWatermarkInfo(digest, info, WATERMARK_VERSION_INFO) != QX_SUCCESS)
        return QX_ERROR;
    // The old digest is released after the new one has been computed, so an encoding failure
    // leaves it in place. If the allocation then fails, the record has no digest and
    // watermarkUserData_buildEncryption will refuse it.
    watermarkUserData_free(info);
    info->digest = static_cast<UInt8*>(dlmSystem_mdlMalloc(WATERMARK_DIGEST_BYTES));
    if (!info->digest)
        return QX_ERROR;
    std::memcpy(info->digest, digest, WATERMARK_DIGEST_BYTES);
    return QX_SUCCESS;
}

// Sets the option bits and then takes the digest, in that order because the digest covers
// optionWord. A hashed field changed afterwards makes the digest stale, and reading the cell would
// report a mismatch.
int waterMarkInfo_build2(WATERMARK_INFO* info, const WATERMARK_CERTIFY_OPTIONS* options, UInt32 checksumFlags)
{
    int status = waterMarkInfo_setOptionBits(info, options, checksumFlags);
    return status == QX_SUCCESS ? waterMarkInfo_buildDigest(info) : status;
}

int waterMarkInfo_buildLevelExceptions(WATERMARK_INFO* info, const TChar* levels)
{
    // A list that does not fit with its terminator is refused and not cut, since a shortened list
    // would name different levels. The previous list is kept in that case.
    if (!info || !levels || std::char_traits<TChar>::length(levels) >= std::size(info->excludedLevels))
        return QX_ERROR;
    copyT(info->excludedLevels, std::size(info->excludedLevels), levels);
    return QX_SUCCESS;
}

int waterMarkInfo_buildIgnoredLevels(WATERMARK_INFO* info, const TChar* levels)
{
    if (!info || !levels || std::char_traits<TChar>::length(levels) >= std::size(info->ignoredLevels))
        return QX_ERROR;
    copyT(info->ignoredLevels, std::size(info->ignoredLevels), levels);
    return QX_SUCCESS;
}

int waterMarkInfo_buildIgnoredRefFiles(WATERMARK_INFO* info, const TChar* files)
{
    if (!info || !files || std::char_traits<TChar>::length(files) >= std::size(info->excludedRefFiles))
        return QX_ERROR;
    copyT(info->excludedRefFiles, std::size(info->excludedRefFiles), files);
    return QX_SUCCESS;
}

int waterMarkInfo_buildClearModifyAttribs(WATERMARK_INFO* info, const UInt32* ids, int count)
{
    // Null ids are accepted together with a count of 0 or less, which empties the list.
    if (!info || (!ids && count > 0))
        return QX_ERROR;
    if (count < 0)
        count = 0;
    // Limited to what watermarkUserData_buildClearModifyAttribs stores, so the record in memory
    // and the one read back hold the same ids and give the same checksum options.
    if (count > WATERMARK_STORED_CLEARMODIFY_IDS)
        count = WATERMARK_STORED_CLEARMODIFY_IDS;
    if (count)
        std::memcpy(info->clearModifyIds, ids, size_t(count) * sizeof(UInt32));
    info->clearModifyCount = count;
    return QX_SUCCESS;
}

/* ---- scan period and versions ---- */

/* selector A is the third stored byte, B the fifth */
int watermarkInfo_convertToOldScanMode(const WATERMARK_SCAN_PERIOD* period)
{
    if (!period)
        return 0;
    // Selector A counts when it is nonzero, B just when it is exactly 1. A = 1 with B = 1 gives 6,
    // A alone 2, B alone 5, and a B of 2 without A gives 0.
    bool a = period->selectors[2] != 0;
    bool bIsOne = period->selectors[4] == 1;
    if (a)
        return bIsOne ? 6 : 2;
    return bIsOne ? 5 : 0;
}

static UInt32 timeOf(const DICTIONARY_SETTINGS_DATE& d)
{
    QXLIB_TIME_AND_DATE t{d.iSec, d.iMin, d.iHour, d.iDay, d.iMonth, d.iYear};
    return UInt32(qxTime_getTimeTFromDateAndTimeStruct(&t));
}

static void dateOf(DICTIONARY_SETTINGS_DATE* d, UInt32 time)
{
    QXLIB_TIME_AND_DATE t{};
    qxTime_buildDateAndTimeStructFromTimeT(&t, time_t(time));
    *d = DICTIONARY_SETTINGS_DATE{t.iSec, t.iMin, t.iHour, t.iDay, t.iMonth, t.iYear};
}

// Copies the dictionary's period into the record. Both times are stored even when the period is
// off, but in that case the selectors keep their earlier values.
void watermarkInfo_setScanPeriod(WATERMARK_INFO* info, const DICTIONARY_SETTINGS_PERIOD* period)
{
    if (!info || !period)
        return;
    WATERMARK_SCAN_PERIOD& p = info->scanPeriod;
    p.periodOn = period->bActiveDate1 ? 1 : 0;
    p.startTime = timeOf(period->date1);
    p.endTime = timeOf(period->date2);
    if (!p.periodOn)
    {
        p.oldScanMode = 255;
        return;
    }
    const Int32 values[6] = {period->iSegment1, period->iSegment2, period->iMode1,
                             period->iMode2,    period->iOperator, period->iOrSelector};
    p.selectors[0] = period->bActiveDate2 ? 1 : 0;
    // Shifted by one because selector 0 holds bActiveDate2: iSegment2 at index 1 goes to selector
    // 2 and iMode2 at index 3 to selector 4. Values are cut to one byte.
    for (int i = 0; i < 6; ++i)
        p.selectors[i + 1] = UInt8(values[i]);
    // Derived last, since it reads the selectors set just above.
    p.oldScanMode = UInt8(watermarkInfo_convertToOldScanMode(&p));
}

// The reverse of watermarkInfo_setScanPeriod. Where the period is off or a time is 0, the matching
// members of the output are left alone, so the caller should fill in defaults first. The record is
// not const because oldScanMode is set to 255 for an inactive period.
void watermarkInfo_getScanPeriod(DICTIONARY_SETTINGS_PERIOD* period, WATERMARK_INFO* info)
{
    if (!period || !info)
        return;
    WATERMARK_SCAN_PERIOD& p = info->scanPeriod;
    period->bActiveDate1 = p.periodOn != 0;
    if (p.periodOn)
    {
        period->bActiveDate2 = p.selectors[0] != 0;
        period->iSegment1 = p.selectors[1];
        period->iSegment2 = p.selectors[2];
        period->iMode1 = p.selectors[3];
        period->iMode2 = p.selectors[4];
        period->iOperator = p.selectors[5];
        period->iOrSelector = p.selectors[6];
    }
    else
        p.oldScanMode = 255;
    if (p.startTime)
        dateOf(&period->date1, p.startTime);
    if (p.endTime)
        dateOf(&period->date2, p.endTime);
}

// Compares three numeric parts, so "6.04.9" is lower than "6.04.13" although it sorts after it as
// text. A null record or version counts as equal or lower.
bool watermark_isVersionEqualOrLower(const WATERMARK_INFO* info, const TChar* version)
{
    if (!info || !version)
        return true;
    int mine[3] = {}, given[3] = {};
    qxString_splitVersionNumber(info->productVersion, TEXT("."), &mine[0], &mine[1], &mine[2]);
    qxString_splitVersionNumber(version, TEXT("."), &given[0], &given[1], &given[2]);
    // The first differing part decides and later ones are ignored: 6.05.0 against 6.04.13 is
    // settled by 5 against 4.
    for (int i = 0; i < 3; ++i)
        if (mine[i] != given[i])
            return mine[i] < given[i];
    return true;
}

#define MODEL_STRING_NAME_CHARS 21

// Makes a short label for a model and file position, such as 'Plan' (Ref): Pos = 4096. The output
// buffer must hold at least 256 bytes.
int waterMarkInfo_getModelString(char* out, UInt32 filePos, DgnModelRefP model)
{
    if (!out)
        return QX_ERROR;
    wchar_t display[MAXFILELENGTH] = L"";
    if (model)
        qxDgnFile_getDisplayName(display, model, false, false);
    /* the model's own name as the display name holds it (quoted when it has a comma); the
       file's name when there is no model */
    wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"", name[QXDGNFILE_MODELNAME_SIZE] = L"";
    qxDgnFile_splitFileNameModelName(display, file, name);
    // Names are cut to 21 characters plus the terminator, which keeps the labels short.
    char shortName[MODEL_STRING_NAME_CHARS + 1];
    qxData_wideToCp1252Field(shortName, sizeof shortName, name[0] ? name : file);
    // The null test comes first, so the two model queries are not made without a model. A model
    // that is neither a reference nor active is labelled "Unknown" as well.
    const char* kind = !model                              ? "Unknown"
                       : mdlModelRef_isReference(model)   ? "Ref"
                       : mdlModelRef_isActiveModel(model) ? "Master"
                                                          : "Unknown";
    std::snprintf(out, 256, "'%s' (%s): Pos = %ld", shortName, kind, long(filePos));
    return QX_SUCCESS;
}
