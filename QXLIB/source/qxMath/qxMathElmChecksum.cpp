/* Element checksums and the hash log. */
#include <cassert>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include "mdlColor.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlText.h"
#include "winCrt.h"
#include "qxDim.h"
#include "qxElm.h"
#include "qxFile.h"
#include "qxMath.h"
#include "qxMisc.h"
#include "qxSharedCell.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxText.h"
#include "qxTime.h"
#include "qxWChar.h"

/* field offsets of the record */
#define OFS_FLAGS    2
#define OFS_SIZE     4
#define OFS_ATTR     8
#define OFS_LEVEL    12
#define OFS_ID       16
#define OFS_TIME     24
#define OFS_GGROUP   32
#define OFS_PRIORITY 36
#define OFS_PROPS    40
#define OFS_RESERVED 42
#define OFS_STYLE    44
#define OFS_WEIGHT   48
#define OFS_COLOUR   52
#define OFS_RANGE    56
// The range at offset 56 takes 48 bytes, so the common header ends at 104 and the data particular
// to a type starts there.
#define HEADER_BYTES 104

// The HDR_ bits belong to the 16-bit word at OFS_FLAGS, the PROP_ bits to the one at OFS_PROPS;
// the two sets must not be mixed.
#define HDR_LOCKED    0x0800
#define HDR_GRAPHIC   0x1000
#define PROP_INVIS    0x0080
#define PROP_3D       0x0800

/* dependency linkages the host keeps for associations */
#define DEPENDENCY_APP_ID    10000
#define DEPENDENCY_APP_VALUE 1

#define HASHLOG_LINE 4096
#define NAME_CHARS   512

/* one work record: the caller's element is never written */
static MSElement s_work;

// The bytes are put together low byte first, so any offset will do without regard to alignment: 34
// 12 reads as 0x1234.
static UInt16 get16(const UInt8* p) { return UInt16(p[0] | p[1] << 8); }
static UInt32 get32(const UInt8* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }
static void put16(UInt8* p, UInt16 v) { p[0] = UInt8(v); p[1] = UInt8(v >> 8); }
static void put32(UInt8* p, UInt32 v) { put16(p, UInt16(v)); put16(p + 2, UInt16(v >> 16)); }
static void clearBytes(UInt8* p, size_t offset, size_t count) { std::memset(p + offset, 0, count); }
// Clears only the given bits and writes the word back, so its neighbours in the same word keep
// their values.
static void clear16Bits(UInt8* p, size_t offset, UInt16 bits) { put16(p + offset, UInt16(get16(p + offset) & ~bits)); }

static void hashLogLine(FILE* log, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    qxFile_vfprintfn(log, format, HASHLOG_LINE, args);
    va_end(args);
}

/* Asked before the call: a variadic call saves its registers even when there is no log,
   and most runs have none. */
template <typename... Args>
static inline void hashLog(FILE* log, const TChar* format, Args... args)
{
    if (log)
        hashLogLine(log, format, args...);
}

// Styles 0 to 7 and the two large values are not custom. Everything else is, negative numbers
// included, so -1 counts as custom.
static bool isCustomLineStyle(Int32 style)
{
    return (style < 0 || style > 7) && style != 0x7FFFFFFF && style != 0x7FFFFFFE;
}

/* The extra text is chained over its UTF-16LE units, n bytes for n units: the stored
   form takes the character count as a byte count. */
static UInt32 crcOfExtraText(UInt32 seed, const WChar* text)
{
    UInt8 units[512];
    // Counts UTF-16 units first, then serves as the byte budget of the loop below. "ABC" has 3
    // units, so the bytes 41 00 42 are hashed and the rest of the text is not.
    size_t total = 0;
    for (const WChar* c = text; *c; ++c)
        total += (UInt32(*c) > 0xFFFF) ? 2 : 1;
    size_t used = 0;
    UInt32 crc = seed;
    for (const WChar* c = text; *c && total; ++c)
    {
        UInt16 pair[2];
        int count = 1;
        UInt32 cp = UInt32(*c);
        if (cp > 0xFFFF)
        {
            // Characters above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // which gives D83D and DE00. The pair counts as two units in the total.
            cp -= 0x10000;
            pair[0] = UInt16(0xD800 + (cp >> 10));
            pair[1] = UInt16(0xDC00 + (cp & 0x3FF));
            count = 2;
        }
        else
            pair[0] = UInt16(cp);
        for (int i = 0; i < count && total; ++i)
            for (int b = 0; b < 2 && total; ++b, --total)
            {
                units[used++] = UInt8(pair[i] >> (8 * b));
                // A full buffer is hashed at once and its CRC seeds the next piece, so text of any
                // length passes through the 512 bytes.
                if (used == sizeof units)
                {
                    crc = qxMath_calcCRC32(crc, units, used);
                    used = 0;
                }
            }
    }
    // Bytes left in the buffer are hashed last. An empty text gives back the seed unchanged.
    return used ? qxMath_calcCRC32(crc, units, used) : crc;
}

/* the same n bytes as crcOfExtraText, digested on their own */
static void digestOfExtraText(UInt32 digest[5], const WChar* text)
{
    size_t n = 0;
    for (const WChar* c = text; *c; ++c)
        n += (UInt32(*c) > 0xFFFF) ? 2 : 1;
    // The whole text is written below although only n bytes are digested, so the buffer needs 2
    // bytes for each of the n units. The 2 extra bytes keep the request above zero for an empty
    // text. When there is no memory the digest stays as it was.
    UInt8* bytes = static_cast<UInt8*>(dlmSystem_mdlMalloc(2 * n + 2));
    if (!bytes)
        return;
    size_t at = 0;
    for (const WChar* c = text; *c; ++c)
    {
        UInt32 cp = UInt32(*c);
        if (cp > 0xFFFF)
        {
            cp -= 0x10000;
            put16(bytes + at, UInt16(0xD800 + (cp >> 10)));
            put16(bytes + at + 2, UInt16(0xDC00 + (cp & 0x3FF)));
            at += 4;
        }
        else
        {
            put16(bytes + at, UInt16(cp));
            at += 2;
        }
    }
    // The length is n, not the number of bytes written: for "AB" the buffer holds 41 00 42 00 and
    // the first two bytes are digested.
    qxMath_calcSHA1(digest, bytes, n, false);
    dlmSystem_mdlFree(bytes);
}

static void logFlags(FILE* log, UInt32 f)
{
    if (!log)
        return;
    auto bit = [f](UInt32 b) { return (f & b) ? 1 : 0; };
    hashLog(log, TEXT("Checksum flags: biMatchLevel = %d, biMatchUnique = %d, biMatchModifyDate = %d, biMatchDependencies = %d, biDontChecksumArchive = %d\n"),
            bit(biMatchLevel), bit(biMatchUnique), bit(biMatchModifyDate), bit(biMatchDependencies), bit(biDontChecksumArchive));
    hashLog(log, TEXT("                biFullTextLength = %d, biMatchLocked = %d, biMatchBSplineLevel = %d, biIgnoreTags = %d, biMatchEDFCount = %d\n"),
            bit(biFullTextLength), bit(biMatchLocked), bit(biMatchBSplineLevel), bit(biIgnoreTags), bit(biMatchEDFCount));
    hashLog(log, TEXT("                biMatchFontNum = %d, biMatchFontName = %d, biClearSymbology = %d, biClearCoords= %d, biClearCustomLineStyle = %d\n"),
            bit(biMatchFontNum), bit(biMatchFontName), bit(biClearSymbology), bit(biClearCoords), bit(biClearCustomLineStyle));
    hashLog(log, TEXT("                biClearCustomLineStyleName = %d, biClearSolidHole = %d, biDimHdrOnly = %d, biClearHighColour = %d, biMatchRGBColour = %d\n"),
            bit(biClearCustomLineStyleName), bit(biClearSolidHole), bit(biDimHdrOnly), bit(biClearHighColour), bit(biMatchRGBColour));
    // The bits from 23 up are shown together as one number under biUnused, so a flag added there
    // needs its own entry and a larger shift.
    hashLog(log, TEXT("                biClearEDFColour = %d, biClearModTimeOnAllDepLinks = %d, biClearItemTypeText = %d, biUnused = %d\n"),
            bit(biClearEDFColour), bit(biClearModTimeOnAllDepLinks), bit(biClearItemTypeText), int(f >> 23));
}

/* "elmSP type" with the nine header values */
static void logHeader(FILE* log, const UInt8* p)
{
    if (!log)
        return;
    UInt16 h = get16(p + OFS_FLAGS);
    // Bit 8 of the flag word is not printed, and the eighth value comes from qxElm_getComplexFlag
    // instead of a shift. The caller decides whether this shows the record before or after
    // clearing.
    hashLog(log, TEXT("elmSP type %d, ehdr: %d %d %d %d %d %d %d %d %d\n"), get16(p), h & 0x3F, (h >> 6) & 3, (h >> 9) & 1,
            (h >> 10) & 1, (h >> 11) & 1, (h >> 12) & 1, (h >> 13) & 1,
            qxElm_getComplexFlag(reinterpret_cast<const MSElement*>(p)) ? 1 : 0, (h >> 15) & 1);
}

/* the header, display header and property lines written before rule B's clearing */
static void logFullHeader(FILE* log, const UInt8* p)
{
    // There is no test of the log here; the caller makes it. The time and ID are copied out with
    // memcpy because the record is addressed as plain bytes.
    UInt16 h = get16(p + OFS_FLAGS), props = get16(p + OFS_PROPS);
    double time;
    std::memcpy(&time, p + OFS_TIME, sizeof time);
    UInt64 id;
    std::memcpy(&id, p + OFS_ID, sizeof id);
    hashLog(log, TEXT("elmSP type %d, ehdr: %d %d %d %d %d %d %d %d %d %d %d %u %llu %lf\n"), get16(p), h & 0x3F,
            (h >> 6) & 3, (h >> 9) & 1, (h >> 10) & 1, (h >> 11) & 1, (h >> 12) & 1, (h >> 13) & 1,
            qxElm_getComplexFlag(reinterpret_cast<const MSElement*>(p)) ? 1 : 0, (h >> 15) & 1, int(get32(p + OFS_SIZE)),
            int(get32(p + OFS_ATTR)), get32(p + OFS_LEVEL), static_cast<unsigned long long>(id), time);
    hashLog(log, TEXT("elmSP dhdr: %d %d %d %d %d %d %d\n"), int(get32(p + OFS_GGROUP)), int(get32(p + OFS_PRIORITY)), props,
            get16(p + OFS_RESERVED), int(get32(p + OFS_STYLE)), int(get32(p + OFS_WEIGHT)), int(get32(p + OFS_COLOUR)));
    hashLog(log, TEXT("elmSP dhdr props.b: %d %d %d %d %d %d %d %d %d %d %d %d %d\n"), props & 0xF, (props >> 4) & 1,
            (props >> 5) & 1, (props >> 6) & 1, (props >> 7) & 1, (props >> 8) & 1, (props >> 9) & 1, (props >> 10) & 1,
            (props >> 11) & 1, (props >> 12) & 1, (props >> 13) & 1, (props >> 14) & 1, (props >> 15) & 1);
}

/* Texts and text nodes: the font's name into the extra text (rule A only), the number
   cleared without biMatchFontNum. */
static void fontStep(UInt8* p, size_t fontAt, UInt32 flags, bool collectName, DgnModelRefP model, WChar** extra)
{
    // The name is looked up from the font number, so this has to come before the number is cleared
    // below. Rule B passes false and a null extra, which is then never used.
    if (collectName && (flags & biMatchFontName))
    {
        WChar name[NAME_CHARS];
        // Starts empty, so a lookup that writes nothing adds nothing to the extra text.
        name[0] = 0;
        qxText_getFontNameFromNumAndModel(name, int(get32(p + fontAt)), -1, model);
        if (name[0])
            qxStringDynamic_addW(extra, name);
    }
    if (!(flags & biMatchFontNum))
        put32(p + fontAt, 0);
}

/* Dimensions: the name that qxDim_getFontNameAndType finds (rule A only; none when it
   finds none), the font set to 0 through the dimension's style on the work copy. Runs
   before the header is cleared, while the copy still reads as a dimension. */
static void dimFontStep(const MSElement* el, MSElement* work, UInt32 flags, bool collectName, DgnModelRefP model,
                        WChar* name)
{
    name[0] = 0;
    // The name is read from the caller's element and handed back instead of being added here. A
    // failed lookup empties the buffer again, so no partial name can reach the checksum.
    if (collectName && (flags & biMatchFontName) && qxDim_getFontNameAndType(el, model, name, nullptr) != QX_SUCCESS)
        name[0] = 0;
    if (!(flags & biMatchFontNum))
        qxDim_setFont(work, model, 0);
}

/* rotation and origin after the given offset: 32 + 24 bytes in 3-D, 8 + 16 in 2-D */
static void clearPlacement(UInt8* p, size_t at, bool threeD)
{
    // threeD must be the value taken from the untouched record, since the 3-D bit may already be
    // cleared in the work copy. It decides whether 56 or 24 bytes are cleared.
    if (threeD)
    {
        clearBytes(p, at, 32);
        clearBytes(p, at + 32, 24);
    }
    else
    {
        clearBytes(p, at, 8);
        clearBytes(p, at + 8, 16);
    }
}

/* Rule A's length by type; -1 where the type's own clearing sets it. */
static long reducedLength(int type, long prepared, UInt32 flags)
{
    switch (type)
    {
    // These types keep the length already worked out, so the part after the header is hashed as
    // well.
    case 1: case 12: case 14: case 18: case 24: case 27: case 87: case 88:
        return prepared;
    // The fixed lengths from 104 to 112 are the header and at most 8 bytes of the type's own data:
    // 112 takes in offsets 104 to 111.
    case 2: case 25:
        return 112;
    case 3: case 23:
        return 104;
    case 4: case 6: case 11: case 13: case 21: case 22:
        return 108;
    case 35:
        return 106;
    case 5: case 8: case 9: case 10: case 19: case 34: case 36: case 44: case 66: case 90:
        return prepared < HEADER_BYTES ? prepared : HEADER_BYTES;
    // A length of 0 makes addElement leave the checksums alone, which is how biIgnoreTags drops
    // the element.
    case 37:
        return (flags & biIgnoreTags) ? 0 : 104;
    // With either flag only the header counts; otherwise the dimension is hashed to its prepared
    // length.
    case 33:
        return (flags & (biClearCoords | biDimHdrOnly)) ? 104 : prepared;
    // The switch in addElement replaces the -1 for each of these four types. A type added here
    // needs a case there too, or it would end up with the 32-byte minimum.
    case 7: case 15: case 16: case 17:
        return -1;
    default:
        // Types not listed count only with the 32 bytes before OFS_GGROUP.
        return 32;
    }
}

/* Words as "%04X" (upper case), a zero word as "*", each followed by the separator;
   gathered into lines so that a dump is a few writes. */
static void logWords(FILE* log, const UInt8* p, long from, long to, bool spaced)
{
    static const char digits[] = "0123456789ABCDEF";
    TChar line[512];
    size_t used = 0;
    for (long w = from; w < to; ++w)
    {
        UInt16 v = get16(p + 2 * w);
        // Bytes 0A 00 print as "000A". Single digits are written by hand here, which saves a
        // formatted write for each word.
        if (v)
            for (int shift = 12; shift >= 0; shift -= 4)
                line[used++] = TChar(digits[(v >> shift) & 0xF]);
        else
            line[used++] = TChar('*');
        if (spaced)
            line[used++] = TChar(' ');
        // A word adds at most 5 characters. Below this limit the next word and the terminator
        // still fit in the line, and the last word writes out whatever has been gathered.
        if (used > sizeof line / sizeof line[0] - 8 || w + 1 == to)
        {
            line[used] = 0;
            hashLog(log, TEXT("%s"), line);
            used = 0;
        }
    }
}

/* Rule A's text clearing and length; the enter-data fields come from the caller's record. */
static long reducedTextLength(UInt8* p, const MSElement* el, long prepared, bool threeD, UInt32 flags, FILE* log)
{
    // Offsets 112 to 143 and the placement from 144 go first, up to 200 in 3-D and 168 in 2-D. The
    // font at 104 and the character count at 110 lie before them and are kept.
    clearBytes(p, 112, 32);
    clearPlacement(p, 144, threeD);
    long fixed = long(qxElm_getMemorySize(el, threeD));
    // Read before the field may be set to 0 further down; the length and the log still need the
    // real count.
    UInt16 chars = get16(p + 110);
    TextEDParam ed = {0, nullptr};
    MSWChar text[256];
    text[0] = 0;
    // The text itself is wanted only for the log, and only for 2-D elements with PROP_INVIS set.
    // Otherwise the extraction just delivers the enter-data fields.
    bool needText = log && !threeD && (get16(p + OFS_PROPS) & PROP_INVIS);
    qxText_extractWide(needText ? text : nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ed, el);
    long length = prepared;
    if (ed.numEDFields > 0)
    {
        if (flags & biClearEDFColour)
            put32(p + OFS_COLOUR, 0);
        if (flags & biMatchEDFCount)
        {
            UInt32 sum = 0;
            // The lengths of the fields are added up, not the fields counted: two fields of 3 and
            // 5 characters store 8. The sum goes 2 bytes past the cleared placement, at 202 in 3-D
            // or 170 in 2-D.
            for (int i = 0; i < ed.numEDFields; ++i)
                sum += ed.edField[i].len;
            put32(p + (threeD ? 202 : 170), sum);
            // Matching the fields hashes 6 bytes more than the branch below, which stops 8 bytes
            // short of the fixed size.
            length = fixed - 2;
        }
        else
            length = fixed - 8;
        // With enter-data fields the character count of a 3-D text is taken out of the checksum;
        // in 2-D it stays in.
        if (threeD)
            put16(p + 110, 0);
    }
    else if (threeD)
        length = fixed + chars - 6;
    if (needText)
    {
        hashLog(log, TEXT("EDF string (%d) = '%.*ls'\n"), int(chars), int(chars), text);
        hashLog(log, TEXT("font: %d, just: %d, numchars: %d, edflds: %d'\n"), int(get32(p + 104)), int(get16(p + 108)),
                int(chars), ed.numEDFields);
    }
    // The field array received from the extraction belongs to this method, so it is released
    // before the length is returned, also when that length is 0.
    if (ed.edField)
        dlmSystem_mdlFree(ed.edField);
    // Comes last so that the log lines and the release above still happen. With a length of 0 the
    // element adds nothing to the checksums.
    if (get16(p + OFS_PROPS) & PROP_INVIS)
        length = 0;
    return length;
}

/* The element prepared once and hashed into each of count checksums; a log shows one. */
static void addElement(const MSElement* el, UInt32* const* sums, int count, bool wholeElement,
                       const QXLIB_CHECKSUMOPTIONS* options, int kind, DgnModelRefP model, FILE* log)
{
    if (!el || !options || !sums || count <= 0)
        return;
    // The pointers are tested before any checksum is written, so a null among them leaves the
    // others unchanged too.
    for (int i = 0; i < count; ++i)
        if (!sums[i])
            return;
    // The log lines show sums[0] only, so a log goes with a single checksum.
    assert(!log || count == 1);
    UInt32* checksum = sums[0];   /* the logged one */
    const UInt32 flags = options->flags;
    // Rule A (reduced) clears coordinates and other placement data, shortens the record by type
    // and adds names as extra text. Rule B hashes the record nearly as it stands. biClearCoords
    // forces rule A even when the caller asks for the whole element.
    const bool reduced = !wholeElement || (flags & biClearCoords);
    long size = long(mdlElement_size(el));
    // Returns before the copy when the size is not within 1 to MAX_ELEMENT_SIZE; the checksums
    // then stay as they were.
    if (size <= 0 || size > MAX_ELEMENT_SIZE)
        return;
    // The work record is shared by every call, so one call must be finished before the next
    // begins. From here on p is altered, while el keeps the original values for later lookups.
    UInt8* p = s_work.bytes;
    std::memcpy(p, el->bytes, size_t(size));
    /* a short record counts zeros, never the last element's bytes, where a length runs past it */
    if (size < 256)
        clearBytes(p, size_t(size), 256);
    const int type = get16(p);
    const bool graphic = get16(p + OFS_FLAGS) & HDR_GRAPHIC;
    // Fixed now because rule A may clear PROP_3D below, while the offsets of the placement still
    // depend on it.
    const bool threeD = graphic && (get16(p + OFS_PROPS) & PROP_3D);
    WChar* extra = nullptr;   /* only rule A hashes it, so only rule A collects it */
    WChar idText[32];   /* for the log only: formatting it costs more than the checksum */
    idText[0] = 0;
    if (log)
        qxMath_convert64BitToStringA(idText, Int64(mdlElement_getID(el)));

    logFlags(log, flags);

    // The name waits here until the colour and line style texts have been added. Extra text is
    // hashed in order, so colour, line style, font must remain the sequence.
    WChar dimFont[NAME_CHARS];
    dimFont[0] = 0;
    if (type == DIMENSION_ELM)
        dimFontStep(el, &s_work, flags, reduced, model, dimFont);

    /* common preparation */
    bool highColour = false;
    UInt32 remembered = 0;
    RgbColorDef rgb = {0, 0, 0};
    if (qxElm_isVisible(el))
    {
        clear16Bits(p, OFS_PROPS, 0x0600 | 0x4000);
        if (flags & biClearSolidHole)
            clear16Bits(p, OFS_PROPS, 0x8000);
        // Read as a signed number: 255 and negative values stay, 256 and above are cleared.
        Int32 colour = Int32(get32(p + OFS_COLOUR));
        if ((flags & biClearHighColour) && colour > 255)
        {
            highColour = true;
            // Kept because the field is set to 0 next, while the RGB lookup and the log still need
            // the number.
            remembered = UInt32(colour);
            put32(p + OFS_COLOUR, 0);
            /* rule B never uses the text, and logs no colour */
            if (reduced && ((flags & biMatchRGBColour) || log) &&
                mdlColor_elementColorToRGB(&rgb, remembered, model) == SUCCESS && (flags & biMatchRGBColour))
            {
                WChar hex[8];
                // Six digits and the terminator fit in 8 characters: red 255, green 128, blue 0
                // gives "FF8000". Elements whose colour numbers differ but resolve to the same RGB
                // thus add the same text.
                std::swprintf(hex, 8, L"%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
                qxStringDynamic_addW(&extra, hex);
            }
        }
    }
    if (!(flags & biMatchLevel))
        put32(p + OFS_LEVEL, 0);
    if (!(flags & biMatchLocked))
        clear16Bits(p, OFS_FLAGS, HDR_LOCKED);
    // Runs after the high colour step, so an RGB text already collected there still counts
    // although the colour field is 0.
    if (flags & biClearSymbology)
    {
        put32(p + OFS_STYLE, 0);
        put32(p + OFS_WEIGHT, 0);
        put32(p + OFS_COLOUR, 0);
    }
    // Comes after biClearSymbology, which leaves style 0. That is not custom, so with both flags
    // set neither the marker nor the name is used.
    if ((flags & biClearCustomLineStyle) && isCustomLineStyle(Int32(get32(p + OFS_STYLE))))
    {
        Int32 style = Int32(get32(p + OFS_STYLE));
        // Custom styles all get the same number, as the number may differ between models. Under
        // rule A the name, in lower case, tells them apart unless biClearCustomLineStyleName is
        // set.
        put32(p + OFS_STYLE, 0xFFFFFFFFu);
        WChar name[NAME_CHARS];
        if (reduced && !(flags & biClearCustomLineStyleName) &&
            mdlLineStyle_nameFromNumber(name, NAME_CHARS, style, model) == SUCCESS && name[0])
        {
            qxWChar_lwr(name);
            qxStringDynamic_addW(&extra, name);
        }
    }
    long fixed = long(qxElm_getMemorySize(el, threeD));
    // The smaller of the fixed part and the real size, so data after the fixed part does not count
    // unless a later step lengthens it.
    long length = fixed < size ? fixed : size;

    if (reduced)
    {
        if (graphic)
        {
            // Takes out the range (56 to 103), the graphic group with the priority (32 to 39) and
            // the low four property bits, so moving or regrouping the element does not change
            // these parts of the checksum.
            clearBytes(p, OFS_RANGE, 48);
            clearBytes(p, OFS_GGROUP, 8);
            clear16Bits(p, OFS_PROPS, 0x000F);
        }
        if (!(flags & biMatchUnique))
        {
            clearBytes(p, OFS_TIME, 8);
            clearBytes(p, OFS_ID, 8);
            clear16Bits(p, OFS_FLAGS, 0x00C0);
            // Eight bytes from offset 4 cover both the size and the attribute word. Rule B clears
            // only the size.
            clearBytes(p, OFS_SIZE, 8);
            clear16Bits(p, OFS_PROPS, PROP_3D);
        }
        if (flags & biDontChecksumArchive)
            clear16Bits(p, OFS_FLAGS, 0x03FF);
        hashLog(log, TEXT("Elm ID = %ls, checksum = %08X\n"), idText, checksum[0]);
        logHeader(log, p);
        hashLog(log, TEXT("Type %d, ID: %ls, size = %d\n"), type, idText, int(length));

        // Saved because reducedLength gives -1 for types 7, 15, 16 and 17, and the switch below
        // restores or recalculates the length from it.
        long prepared = length;
        length = reducedLength(type, prepared, flags);
        // The font number sits at 112 in type 7 and at 104 in type 17. Dimensions had theirs
        // handled earlier and only add the saved name here.
        if (type == 7 || type == 17)
            fontStep(p, type == 7 ? 112 : 104, flags, true, model, &extra);
        else if (type == DIMENSION_ELM && dimFont[0])
            qxStringDynamic_addW(&extra, dimFont);
        switch (type)
        {
        case 7:
            clearBytes(p, 128, 16);
            clearPlacement(p, 144, threeD);
            // Offsets 120 to 127 go only with biClearCoords; 128 to 143 and the placement are
            // cleared in any case.
            if (flags & biClearCoords)
                clearBytes(p, 120, 8);
            length = prepared;
            break;
        case 15:
            clearBytes(p, 104, 16);
            clearPlacement(p, 120, threeD);
            length = prepared;
            break;
        case 16:
            clearBytes(p, 104, 32);
            clearPlacement(p, 136, threeD);
            length = prepared;
            break;
        case 17:
            length = reducedTextLength(p, el, prepared, threeD, flags, log);
            break;
        default:
            break;
        }

        // Reached for tags under biIgnoreTags and for texts with PROP_INVIS. The checksums are not
        // touched, but the extra text has to be released here as well.
        if (length == 0)
        {
            hashLog(log, TEXT("element ID %ld type %d has checksum size of zero\n"), long(mdlElement_getID(el)), type);
            if (log)
                qxFile_fflush(log);
            qxStringDynamic_freeW(&extra);
            return;
        }
        // Raises anything shorter, so at least the first 32 bytes of the record always count from
        // here on.
        if (length < 32)
            length = 32;

        if (kind == QXMATH_CHECKSUM_CRC32)
        {
            hashLog(log, TEXT("Element ID: %ls, Initial checksum %08X. "), idText, checksum[0]);
            qxMath_calcCRC32s(sums, count, p, UInt64(length));
            if (extra && extra[0])
            {
                // The extra text is chained onto each checksum after the record, so elements with
                // equal cleared records still differ by font, line style or colour text.
                for (int i = 0; i < count; ++i)
                    *sums[i] = crcOfExtraText(*sums[i], extra);
                hashLog(log, TEXT("Extra checksum '%ls'"), extra);
            }
            hashLog(log, TEXT("Final checksum %08X, Mem dump (%d): \n"), checksum[0], int(length));
        }
        else if (kind == QXMATH_CHECKSUM_SHA1)
            for (int i = 0; i < count; ++i)
            {
                // For SHA-1 each pointer must lead to five 32-bit words, for CRC-32 to one.
                UInt32* sum = sums[i];
                hashLog(log, TEXT("Initial checksum %04x %04x %04x %04x %04x. "), sum[0], sum[1], sum[2], sum[3],
                        sum[4]);
                qxMath_calcSHA1(sum, p, UInt64(length), false);
                if (extra && extra[0])
                {
                    digestOfExtraText(sum, extra);
                    hashLog(log, TEXT("Extra checksum '%ls'"), extra);
                }
                hashLog(log, TEXT("Final checksum %04x %04x %04x %04x %04x, Mem dump: (%d)\n"), sum[0], sum[1],
                        sum[2], sum[3], sum[4], int(length));
            }
        if (log)
        {
            // The dump shows the record after clearing, as it was hashed. A length of 104 is 52
            // words: 16 in the first group, 20 in the second and 16 in the third. An odd last byte
            // is not shown.
            long words = length / 2;
            hashLog(log, TEXT("ehdr: "));
            logWords(log, p, 0, words < 16 ? words : 16, false);
            hashLog(log, TEXT(" dhdr: "));
            logWords(log, p, 16, words < 36 ? words : 36, false);
            hashLog(log, TEXT(" type-specific (%d bytes): "), int(length - 36));
            logWords(log, p, 36, words, false);
            UInt16 props = get16(p + OFS_PROPS);
            // The colour field is 0 by now, so this form prints the remembered number and its RGB
            // values.
            if (highColour)
                hashLog(log, TEXT("\nelm type %d, size %d, props.s = %d, props.b = %d, props.h = %d, props.p = %d, class = %d, reserved = %d, sym = %d %d %d (%02X,%02X,%02X), checksum %08X\n"),
                        type, int(length), (props >> 14) & 1, props, (props >> 15) & 1, (props >> 13) & 1, props & 0xF,
                        get16(p + OFS_RESERVED), int(get32(p + OFS_STYLE)), int(get32(p + OFS_WEIGHT)), int(remembered),
                        rgb.red, rgb.green, rgb.blue, checksum[0]);
            else
                hashLog(log, TEXT("\nelm type %d, size %d, props.s = %d, props.b = %d, props.h = %d, props.p = %d, class = %d, reserved = %d, sym = %d %d %d, checksum %08X\n"),
                        type, int(length), (props >> 14) & 1, props, (props >> 15) & 1, (props >> 13) & 1, props & 0xF,
                        get16(p + OFS_RESERVED), int(get32(p + OFS_STYLE)), int(get32(p + OFS_WEIGHT)),
                        int(get32(p + OFS_COLOUR)), checksum[0]);
            if (extra && extra[0])
                hashLog(log, TEXT("Extra checksum '%ls'\n"), extra);
            else
                hashLog(log, TEXT("\n"));
            qxFile_fflush(log);
        }
        qxStringDynamic_freeW(&extra);
        return;
    }

    /* rule B: the whole element */
    if (log)
    {
        // These lines are written before rule B clears anything further, so they still show the
        // font, ID and time.
        if (type == 7)
        {
            hashLog(log, TEXT("Text Node: componentCount = %d, nodenumber = %d, font = %d, maxlngth = %d, just = %d\n"),
                    int(get32(p + 104)), int(get32(p + 108)), int(get32(p + 112)), int(get16(p + 116)), int(get16(p + 118)));
            logFullHeader(log, p);
        }
        else if (type == 15)
        {
            logHeader(log, p);
            UInt16 props = get16(p + OFS_PROPS);
            hashLog(log, TEXT("elmSP dhdr: %d %d %d %d %d %d %d\n"), int(get32(p + OFS_GGROUP)), int(get32(p + OFS_PRIORITY)),
                    props, get16(p + OFS_RESERVED), int(get32(p + OFS_STYLE)), int(get32(p + OFS_WEIGHT)),
                    int(get32(p + OFS_COLOUR)));
            hashLog(log, TEXT("elmSP dhdr props.b: %d %d %d %d %d %d %d %d %d %d %d %d %d\n"), props & 0xF, (props >> 4) & 1,
                    (props >> 5) & 1, (props >> 6) & 1, (props >> 7) & 1, (props >> 8) & 1, (props >> 9) & 1,
                    (props >> 10) & 1, (props >> 11) & 1, (props >> 12) & 1, (props >> 13) & 1, (props >> 14) & 1,
                    (props >> 15) & 1);
        }
        else if (type == SHAREDCELL_DEF_ELM)
        {
            MSWChar name[NAME_CHARS];
            if (qxSharedCell_extract(nullptr, nullptr, nullptr, nullptr, nullptr, name, NAME_CHARS, el, model) == SUCCESS)
                hashLog(log, TEXT("Read Shared Cell Definition for name: '%ls'\n"), name);
        }
    }
    if (type == 17)
    {
        // Uses the real size instead of the fixed part, so data following the text counts too.
        if (flags & biFullTextLength)
            length = size;
        // Rule B may clear the font number but adds no name, hence the null extra text.
        fontStep(p, 104, flags, false, model, nullptr);
    }
    else if (type == 7)
        fontStep(p, 112, flags, false, model, nullptr);
    else if (type == 33 && (flags & biDimHdrOnly))
        length = HEADER_BYTES;
    if (flags & biMatchUnique)
    {
        // The ID and size stay in the checksum, but saving the element again without changes would
        // alter the time, so that needs biMatchModifyDate as well.
        if (!(flags & biMatchModifyDate))
            clearBytes(p, OFS_TIME, 8);
    }
    else
    {
        clearBytes(p, OFS_TIME, 8);
        clearBytes(p, OFS_ID, 8);
        clear16Bits(p, OFS_FLAGS, 0x00C0);
        // Four bytes only: the attribute word at offset 8 stays in the checksum here, unlike under
        // rule A.
        clearBytes(p, OFS_SIZE, 4);
    }
    if (flags & biDontChecksumArchive)
        clear16Bits(p, OFS_FLAGS, 0x03FF);
    if (!(flags & biMatchDependencies))
    {
        // biClearModTimeOnAllDepLinks switches from the host's own dependency linkage to the
        // caller's list of attribute IDs, of which at most QXLIB_CHECKSUM_MAX_IDS are used. Both
        // tests read the caller's element, not the work copy.
        bool dependent = (flags & biClearModTimeOnAllDepLinks)
                             ? qxElm_hasAttributeIdInList(el, options->attributeIds,
                                                          int(options->idCount < QXLIB_CHECKSUM_MAX_IDS
                                                                  ? options->idCount
                                                                  : QXLIB_CHECKSUM_MAX_IDS))
                             : mdlDependency_hasLinkage(el, DEPENDENCY_APP_ID, DEPENDENCY_APP_VALUE);
        if (dependent)
        {
            // A dependent element counts with its header alone and without its time. This
            // overrides the length chosen above, biFullTextLength included.
            clearBytes(p, OFS_TIME, 8);
            length = HEADER_BYTES;
        }
    }
    // Applies to type 26 even when biMatchLevel is set, so its level counts only with both flags.
    if (!(flags & biMatchBSplineLevel) && type == 26)
        put32(p + OFS_LEVEL, 0);

    hashLog(log, TEXT("Elm ID = %ls, size = %d, checksum = %08X\n"), idText, int(length), checksum[0]);
    if (log)
        logHeader(log, p);
    hashLog(log, TEXT("Type %d, ID: %ls\n"), type, idText);
    if (kind == QXMATH_CHECKSUM_CRC32)
    {
        hashLog(log, TEXT("Element ID: %ls, Initial checksum %08X. "), idText, checksum[0]);
        // No extra text follows: under rule B none is collected, so there is also nothing to
        // release at the end.
        qxMath_calcCRC32s(sums, count, p, UInt64(length));
        hashLog(log, TEXT("Final checksum %08X, Mem dump (%d): \n"), checksum[0], int(length));
    }
    else if (kind == QXMATH_CHECKSUM_SHA1)
        for (int i = 0; i < count; ++i)
        {
            UInt32* sum = sums[i];
            hashLog(log, TEXT("Initial checksum %05ul %05ul %05ul %05ul %05ul. "), sum[0], sum[1], sum[2], sum[3],
                    sum[4]);
            qxMath_calcSHA1(sum, p, UInt64(length), false);
            hashLog(log, TEXT("Final checksum %05ul %05ul %05ul %05ul %05ul, Mem dump: (%d)\n"), sum[0], sum[1],
                    sum[2], sum[3], sum[4], int(length));
        }
    if (log)
    {
        // One run of words with spaces, without the three groups of rule A's dump.
        logWords(log, p, 0, length / 2, true);
        hashLog(log, TEXT("\n\n"));
    }
}

void qxMath_addCheckSumForElement(const MSElement* el, UInt32* checksum, bool wholeElement,
                                  const QXLIB_CHECKSUMOPTIONS* options, int kind, DgnModelRefP model,
                                  FILE* log)
{
    // The address of the parameter serves as a list of one, so both entry points share the same
    // preparation and give equal results.
    addElement(el, &checksum, 1, wholeElement, options, kind, model, log);
}

void qxMath_addCheckSumsForElement(const MSElement* el, UInt32* const* checksums, int count, bool wholeElement,
                                   const QXLIB_CHECKSUMOPTIONS* options, int kind, DgnModelRefP model)
{
    // No log is passed, since it could show only one of the checksums.
    addElement(el, checksums, count, wholeElement, options, kind, model, nullptr);
}

bool qxMath_openHashLog(const TChar* name, FILE** slot)
{
    // The slot must be empty: a log already open there would lose its only handle. The caller sets
    // it to null before the first use.
    if (!slot || *slot || !name)
        return false;
    TChar path[1024];
    qxTChar_snprintf(path, 1023, TEXT("C:\\temp\\%s_%s.log"), name, qxMisc_getMSFormatString(false));
    WChar wide[1024];
    qxTChar_towcs(wide, path, 1023);
    /* a fixed name in a shared folder: never through a planted link, and private */
    int fd = -1;
    // Append mode keeps the lines of earlier runs, and _SH_DENYNO lets others open the log while
    // it is being written.
    if (_wsopen_s(&fd, wide, _O_WRONLY | _O_APPEND | _O_CREAT | _O_NOFOLLOW, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
        return false;
    FILE* file = _wfdopen(fd, L"a");
    if (!file)
    {
        // The descriptor passes to the stream only when _wfdopen succeeds; until then it has to be
        // closed here. The slot is filled last, so a failure leaves it null.
        _close(fd);
        return false;
    }
    *slot = file;
    hashLog(file, TEXT("\n*********** Open Hashlog at %s ************\n"), qxMisc_getAsciiTime());
    return true;
}

void qxMath_closeHashLog(FILE** slot)
{
    // Closing an empty slot does nothing. The slot is cleared after the close, so a second call is
    // harmless and the log can be opened again.
    if (!slot || !*slot)
        return;
    hashLog(*slot, TEXT("\n*********** Close Hashlog at %s ************\n"), qxMisc_getAsciiTime());
    qxFile_fclose(*slot);
    *slot = nullptr;
}
