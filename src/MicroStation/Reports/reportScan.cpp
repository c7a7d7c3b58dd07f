/* The report's element scan of one model: the conform engine stops at elements, the report
   records each stop in its lists (individual errors, error summary, feature summary) and
   writes the lists as rows at the end of the model. */
#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
#include "clipBorder.h"
#include "errorMsg.h"
#include "comConfig.h"
#include "comSymbMatch.h"
#include "comSymbMatchScore.h"
#include "comSymbRead.h"
#include "conformEngine.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxLevel.h"
#include "qxList.h"
#include "qxScan.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "reportLog.h"
#include "reportScan.h"
#include "reportTables.h"
#include "scan.h"
#include "toolsServices.h"

namespace {

/* the large-orphan-cell prompt: first after this many components, then every so many more */
constexpr int ORPHAN_PROMPT_FIRST = 200;
constexpr int ORPHAN_PROMPT_STEP = 300;

const char* const NAME_UNKNOWN = "***UNKNOWN***";
const char* const NAME_UNKNOWN_COMPONENT = "***UNKNOWN CELL COMPONENT***";
const char* const NAME_ORPHAN_CELL = "Orphan Cell";

/* the writer's progress over the list being written */
int  sEntriesWritten;
int  sLastPercent;
bool sWriterAborted;

/* the record a component of a walked element is read into */
QXLIB_ELEMENTSYMBOLOGY sComponentRecord;

bool graphicalRun()
{
    return gSettings.graphicsMode && !gSettings.iNonGraphical;
}

UInt32 filePosOf(const MSElementDescr* dscr, UInt32 fallback)
{
    return dscr && dscr->h.elementRef ? elementRef_getFilePos(dscr->h.elementRef) : fallback;
}

/* A name buffer of the scan: it holds every name the scan makes (a cell's text with its
   lead) whole, so the entry can refuse one longer than a report column. */
constexpr size_t kScanNameSize = REPORT_LIST_NAME_SIZE + 64;

template <size_t N> void copyName(char (&out)[N], const char* name)
{
    const size_t length = name ? std::strlen(name) : 0;
    assert(length < N);
    std::memcpy(out, name ? name : "", std::min(length, N - 1));
    out[std::min(length, N - 1)] = 0;
}

/* The whole text into a writer's field of REPORT_LIST_TEXT_SIZE; false (the field empty)
   when it is longer. */
bool copyWide(WChar* out, const WChar* text)
{
    out[0] = 0;
    return qxTChar_copyWholeW(out, REPORT_LIST_TEXT_SIZE, text ? text : L"") == QX_SUCCESS;
}

/* A row whose text is longer than its report column is not written cut: it is refused,
   counted as an error of the run and logged, each value once while its list lasts. */
std::vector<std::wstring> sRefusedLogged;

void refuseRows(const std::wstring& value, size_t limit, int rows)
{
    gSettings.dialog.tools.scanStats.counts[SCAN_STAT_ERRORS] += rows;
    if (std::find(sRefusedLogged.begin(), sRefusedLogged.end(), value) != sRefusedLogged.end())
        return;
    sRefusedLogged.push_back(value);
    errorMsg_logInfoV(TEXT("ERROR: The report text '%") QX_PRI_W TEXT("' is %d characters long, and a report column ")
                          TEXT("holds at most %d: its row was not written."),
                      value.c_str(), int(value.size()), int(limit));
}

/* Whether an entry's texts fit their report columns; else its row is refused. */
bool entryFits(const char* name, const WChar* description, const WChar* secondText)
{
    if (name && std::strlen(name) >= REPORT_LIST_NAME_SIZE)
    {
        std::vector<WChar> wide(std::strlen(name) + 1);
        qxData_wideFromCp1252Field(wide.data(), wide.size(), name, wide.size() - 1);
        refuseRows(wide.data(), REPORT_LIST_NAME_SIZE - 1, 1);
        return false;
    }
    for (const WChar* text : {description, secondText})
        if (text && std::wcslen(text) >= REPORT_LIST_TEXT_SIZE)
        {
            refuseRows(text, REPORT_LIST_TEXT_SIZE - 1, 1);
            return false;
        }
    return true;
}

/* "<lead><cell name>'" */
std::string cellText(const char* lead, const QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    const char* cell = symbology->cCellNameA;
    return lead + std::string(cell, strnlen(cell, sizeof symbology->cCellNameA)) + "'";
}

/* ---- lean entries ------------------------------------------------------------------------ */

/* A record is mostly zeros and its fields lie on 8-byte words: runs of zero words are kept
   as their length, the words between them as they are: segments of (zero words, literal
   words) as two 16-bit counts, then the literal words. */
constexpr size_t RECORD_WORDS = sizeof(QXLIB_ELEMENTSYMBOLOGY) / 8;
static_assert(sizeof(QXLIB_ELEMENTSYMBOLOGY) % 8 == 0, "the record is whole words");
static_assert(RECORD_WORDS < 65536, "segment counts are 16-bit");

/* An element's place (origin, user origin, range, header with its id, time), which an entry
   keeps beside its packed symbology, lies on whole words. */
static_assert(offsetof(QXLIB_ELEMENTSYMBOLOGY, origin) % 8 == 0 && offsetof(QXLIB_ELEMENTSYMBOLOGY, userOrigin) % 8 == 0 &&
                  offsetof(QXLIB_ELEMENTSYMBOLOGY, rangeLow) % 8 == 0 &&
                  offsetof(QXLIB_ELEMENTSYMBOLOGY, rangeHigh) % 8 == 0 &&
                  offsetof(QXLIB_ELEMENTSYMBOLOGY, elmHeader) % 8 == 0 &&
                  sizeof(QXLIB_ELEMENTSYMBOLOGY::elmHeader) % 8 == 0 &&
                  offsetof(QXLIB_ELEMENTSYMBOLOGY, dLastModified) % 8 == 0,
              "the place lies on whole words");

/* Packs the record, most of it zero runs passed over many words at a time: every element
   of a scan is packed. */
void packRecord(const QXLIB_ELEMENTSYMBOLOGY& record, std::string& out)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    const auto           word = [bytes](size_t w) {
        UInt64 value;
        std::memcpy(&value, bytes + 8 * w, 8);
        return value;
    };
    /* at most a segment per two words, and every word */
    static char buffer[4 * (RECORD_WORDS / 2 + 1) + sizeof(QXLIB_ELEMENTSYMBOLOGY)];
    size_t      length = 0;
    const auto  put16 = [&](size_t value) {
        buffer[length++] = char(value & 0xFF);
        buffer[length++] = char(value >> 8);
    };
    size_t at = 0;
    while (at < RECORD_WORDS)
    {
        size_t from = at;
        const auto zeros = [&word](size_t w, size_t n) {
            UInt64 any = 0;
            for (size_t k = 0; k < n; ++k)
                any |= word(w + k);
            return any == 0;
        };
        while (from + 16 <= RECORD_WORDS && zeros(from, 16))
            from += 16;
        while (from + 4 <= RECORD_WORDS && zeros(from, 4))
            from += 4;
        while (from < RECORD_WORDS && word(from) == 0)
            ++from;
        size_t to = from;
        while (to < RECORD_WORDS && word(to) != 0)
            ++to;
        put16(from - at);
        put16(to - from);
        std::memcpy(buffer + length, bytes + 8 * from, 8 * (to - from));
        length += 8 * (to - from);
        at = to;
    }
    out.assign(buffer, length);
}

/* The record's texts that every whole read writes with zeros after their terminator (a
   cleared record, or one the reader clears) and every comparison and row reads up to it:
   all of them, most of the record's bytes. */
constexpr struct
{
    size_t at, size;
} kTexts[] = {
#define TEXT_(field) {offsetof(QXLIB_ELEMENTSYMBOLOGY, field), sizeof(QXLIB_ELEMENTSYMBOLOGY::field)}
#define SYMBOL_(symbol)                                                                                              \
    {offsetof(QXLIB_ELEMENTSYMBOLOGY, symbol) + offsetof(QXLIB_TERMINATORSYMBOL, cCellNameA),                        \
     sizeof(QXLIB_TERMINATORSYMBOL::cCellNameA)}
    TEXT_(cLevelNameA),         TEXT_(cLineStyleA),          TEXT_(cElementTypeNameA),    TEXT_(cCellNameA),
    TEXT_(cCellLibraryA),       TEXT_(cCellDataFieldsA),     TEXT_(cFontNameA),           TEXT_(cTextStyleA),
    TEXT_(cTextA),              TEXT_(cDimStyleA),           TEXT_(cDimExtensionStyleA),  TEXT_(cDimTerminatorStyleA),
    SYMBOL_(dimArrowSymbol),    SYMBOL_(dimStrokeSymbol),    SYMBOL_(dimOriginSymbol),    SYMBOL_(dimDotSymbol),
    SYMBOL_(dimNoteSymbol),     TEXT_(cDimTextFontA),        TEXT_(cPatternCellA),        TEXT_(cPatternStyleA),
    TEXT_(cModelNameA),         TEXT_(cTagSetsA),            TEXT_(cTagNamesA),           TEXT_(cTagMacroA),
    TEXT_(cTagSymbologyA),      TEXT_(cTagValuesA),          TEXT_(cTagKeyinA),
#undef SYMBOL_
#undef TEXT_
};

constexpr bool textsInRecordOrder()
{
    for (size_t i = 1; i < std::size(kTexts); ++i)
        if (kTexts[i - 1].at + kTexts[i - 1].size > kTexts[i].at)
            return false;
    return true;
}
static_assert(textsInRecordOrder());

/* The words of the record a stop's key is made of: a text's whole words after its
   terminator are left out (zero in a whole read), and so is the place, which sets elements
   alike apart only by where they are; every other word is a plain word. Worked out once. */
struct KeyLayout
{
    /* up to four plain words in a row, tested together */
    struct Group
    {
        UInt16 from, count;   /* words of the record */
        UInt16 first;         /* index of its first word among the plain words */
    };
    struct Text
    {
        UInt16 from, to;   /* the text's whole words */
        UInt32 at, size;   /* its bytes */
    };
    Group  groups[RECORD_WORDS]{};
    size_t groupCount = 0;
    UInt16 plain[RECORD_WORDS]{};   /* the plain words in record order */
    size_t plainCount = 0;
    Text   texts[std::size(kTexts)]{};
};

constexpr KeyLayout makeKeyLayout()
{
    using R = QXLIB_ELEMENTSYMBOLOGY;
    enum Kind : UInt8 { Plain, Text, Place };
    Kind kind[RECORD_WORDS]{};
    KeyLayout layout;
    for (size_t i = 0; i < std::size(kTexts); ++i)
    {
        const size_t from = (kTexts[i].at + 7) / 8, to = (kTexts[i].at + kTexts[i].size) / 8;
        layout.texts[i] = {UInt16(from), UInt16(to), UInt32(kTexts[i].at), UInt32(kTexts[i].size)};
        for (size_t w = from; w < to; ++w)
            kind[w] = Text;
    }
    const struct
    {
        size_t at, size;
    } place[] = {{offsetof(R, origin), sizeof(DPoint3d)},      {offsetof(R, userOrigin), sizeof(DPoint3d)},
                 {offsetof(R, rangeLow), sizeof(DPoint3d)},    {offsetof(R, rangeHigh), sizeof(DPoint3d)},
                 {offsetof(R, elmHeader), sizeof(R::elmHeader)}, {offsetof(R, dLastModified), sizeof(double)}};
    for (const auto& p : place)
        for (size_t w = p.at / 8; w < (p.at + p.size) / 8; ++w)
            kind[w] = Place;
    for (size_t w = 0; w < RECORD_WORDS; ++w)
    {
        if (kind[w] != Plain)
            continue;
        KeyLayout::Group* last = layout.groupCount ? &layout.groups[layout.groupCount - 1] : nullptr;
        if (!last || last->from + last->count != w || last->count == 4)
            layout.groups[layout.groupCount++] = {UInt16(w), 0, UInt16(layout.plainCount)};
        ++layout.groups[layout.groupCount - 1].count;
        layout.plain[layout.plainCount++] = UInt16(w);
    }
    return layout;
}
constexpr KeyLayout kKeyLayout = makeKeyLayout();
constexpr size_t    kKeyMasks = (kKeyLayout.plainCount + 63) / 64;
static_assert(kKeyLayout.plainCount < RECORD_WORDS / 4, "most of the record is texts");

inline UInt64 wordAt(const unsigned char* bytes, size_t w)
{
    UInt64 value;
    std::memcpy(&value, bytes + 8 * w, 8);
    return value;
}

/* The bits of a group's plain words that are not zero; the layout is fixed, so each group
   is laid out in the code with its words' places. */
template <size_t G> inline void markGroup(const unsigned char* bytes, UInt64* masks)
{
    constexpr KeyLayout::Group group = kKeyLayout.groups[G];
    UInt64                     any = 0;
    for (size_t k = 0; k < group.count; ++k)
        any |= wordAt(bytes, group.from + k);
    if (any)
        for (size_t k = 0; k < group.count; ++k)
            masks[(group.first + k) / 64] |= UInt64(wordAt(bytes, group.from + k) != 0) << ((group.first + k) % 64);
}
template <size_t... G> inline void markGroups(const unsigned char* bytes, UInt64* masks, std::index_sequence<G...>)
{
    (markGroup<G>(bytes, masks), ...);
}

/* A text's count of whole words up to its terminator, then those words. */
template <size_t T> inline void putText(const unsigned char* bytes, char* buffer, size_t& length)
{
    constexpr KeyLayout::Text t = kKeyLayout.texts[T];
    const char*               text = reinterpret_cast<const char*>(bytes + t.at);
    if (!*text)   /* most are empty */
    {
        buffer[length++] = 0;
        return;
    }
    /* a terminator in the bytes before its first whole word: no word of it */
    for (size_t at = t.at + 1; at < 8 * size_t(t.from); ++at)
        if (!bytes[at])
        {
            buffer[length++] = 0;
            return;
        }
    /* its whole words up to the one that holds its terminator, copied as they are found */
    char* const count = buffer + length++;
    size_t      n = 0;
    while (t.from + n < t.to)
    {
        const UInt64 word = wordAt(bytes, t.from + n);
        std::memcpy(buffer + length, &word, 8);
        length += 8;
        ++n;
        if ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull)   /* a zero byte */
            break;
    }
    *count = char(n);
}
template <size_t... T> inline void putTexts(const unsigned char* bytes, char* buffer, size_t& length,
                                            std::index_sequence<T...>)
{
    (putText<T>(bytes, buffer, length), ...);
}

/* The key of a stop's record, read whole, without its place: which plain words are not
   zero (a bit each) and those words, then each text's words up to its terminator. Equal
   keys for records equal but for their place and the bytes after their texts, which no
   comparison or row reads. Every stop's record is keyed: only its plain words are looked
   at one by one. */
constexpr size_t kStopKeyMax = 8 * kKeyMasks + sizeof(QXLIB_ELEMENTSYMBOLOGY) + std::size(kTexts);

/* Writes the key into out (kStopKeyMax bytes) and returns its length. */
size_t packStopKey(const QXLIB_ELEMENTSYMBOLOGY& record, char* out)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    UInt64               masks[kKeyMasks] = {};
    markGroups(bytes, masks, std::make_index_sequence<kKeyLayout.groupCount>());
    std::memcpy(out, masks, sizeof masks);
    size_t length = sizeof masks;
    for (size_t m = 0; m < kKeyMasks; ++m)
        for (UInt64 bits = masks[m]; bits; bits &= bits - 1)
        {
            const size_t w = kKeyLayout.plain[64 * m + size_t(__builtin_ctzll(bits))];
            std::memcpy(out + length, bytes + 8 * w, 8);
            length += 8;
        }
    putTexts(bytes, out, length, std::make_index_sequence<std::size(kTexts)>());
    return length;
}

/* Zeroes the words of the record that its key (packStopKey) holds, and its place. */
void zeroByStopKey(const char* key, size_t length, QXLIB_ELEMENTSYMBOLOGY& record)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    const char*    in = key;
    UInt64         masks[kKeyMasks];
    std::memcpy(masks, in, sizeof masks);
    in += sizeof masks;
    for (size_t m = 0; m < kKeyMasks; ++m)
        for (UInt64 bits = masks[m]; bits; bits &= bits - 1)
        {
            std::memset(bytes + 8 * kKeyLayout.plain[64 * m + size_t(__builtin_ctzll(bits))], 0, 8);
            in += 8;
        }
    for (const KeyLayout::Text& t : kKeyLayout.texts)
    {
        const size_t n = static_cast<unsigned char>(*in++);
        if (n)
            std::memset(bytes + 8 * t.from, 0, 8 * n);
        in += 8 * n;
    }
    assert(in == key + length);
    (void)length;
}

/* Calls run(at, bytes, n) for each literal run of a packed record, in order. */
template <class Run>
void forEachLiteral(const std::string& packed, Run&& run)
{
    const unsigned char* in = reinterpret_cast<const unsigned char*>(packed.data());
    const unsigned char* end = in + packed.size();
    size_t               at = 0;
    while (in + 4 <= end)
    {
        const size_t zeros = 8 * (size_t(in[0]) | size_t(in[1]) << 8);
        const size_t literal = 8 * (size_t(in[2]) | size_t(in[3]) << 8);
        in += 4;
        at += zeros;
        run(at, in, literal);
        in += literal;
        at += literal;
    }
}

void unpackRecord(const std::string& packed, QXLIB_ELEMENTSYMBOLOGY& record)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    std::memset(bytes, 0, sizeof record);
    forEachLiteral(packed, [bytes](size_t at, const unsigned char* in, size_t n) { std::memcpy(bytes + at, in, n); });
}

/* Unpacks over a record that holds previous unpacked (its place aside), clearing only the
   words previous set; without previousKnown the record is cleared whole. */
void unpackOver(const std::string& packed, const std::string& previous, bool previousKnown,
                QXLIB_ELEMENTSYMBOLOGY& record)
{
    if (!previousKnown)
    {
        unpackRecord(packed, record);
        return;
    }
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    forEachLiteral(previous, [bytes](size_t at, const unsigned char*, size_t n) { std::memset(bytes + at, 0, n); });
    forEachLiteral(packed, [bytes](size_t at, const unsigned char* in, size_t n) { std::memcpy(bytes + at, in, n); });
}

[[maybe_unused]] bool allZero(const QXLIB_ELEMENTSYMBOLOGY& record)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    return std::all_of(bytes, bytes + sizeof record, [](unsigned char b) { return b == 0; });
}

/* The hash of a packed record, by its 8-byte words in four lanes: a scan looks every
   element's packed record up in its lists' memos. */
struct PackedHash
{
    size_t operator()(std::string_view packed) const
    {
        const UInt64 k = 0x9E3779B97F4A7C15ull;
        UInt64       lane[4] = {packed.size(), 2, 3, 4};
        const char*  at = packed.data();
        size_t       left = packed.size();
        for (; left >= 32; left -= 32, at += 32)
            for (int j = 0; j < 4; ++j)
            {
                UInt64 word;
                std::memcpy(&word, at + 8 * j, 8);
                lane[j] = (lane[j] ^ word) * k;
            }
        for (; left >= 8; left -= 8, at += 8)
        {
            UInt64 word;
            std::memcpy(&word, at, 8);
            lane[0] = (lane[0] ^ word) * k;
        }
        if (left)
        {
            UInt64 word = 0;
            std::memcpy(&word, at, left);
            lane[1] = (lane[1] ^ word) * k;
        }
        UInt64 h = lane[0];
        for (int j = 1; j < 4; ++j)
            h = (h ^ (lane[j] >> 31) ^ lane[j]) * k;
        return size_t(h ^ (h >> 29));
    }
    size_t operator()(const std::string& packed) const { return (*this)(std::string_view(packed)); }
};


} // namespace

/* A packed symbology, shared by the entries that hold it. */
struct REPORT_PackedSymbology
{
    std::string bytes;
    size_t      holders = 0;
    UInt64      serial = 0;   /* never the same for two packed symbologies of one process */
};

namespace {

/* The packed symbologies held by entries, by their bytes: elements alike but for their
   place share one. */
std::unordered_map<std::string_view, std::unique_ptr<REPORT_PackedSymbology>, PackedHash>& packedSymbologies()
{
    static std::unordered_map<std::string_view, std::unique_ptr<REPORT_PackedSymbology>, PackedHash> held;
    return held;
}

void readPlace(const QXLIB_ELEMENTSYMBOLOGY& record, REPORT_ElementPlace& place)
{
    place.origin = record.origin;
    place.userOrigin = record.userOrigin;
    place.rangeLow = record.rangeLow;
    place.rangeHigh = record.rangeHigh;
    std::memcpy(place.elmHeader, record.elmHeader, sizeof place.elmHeader);
    place.dLastModified = record.dLastModified;
}

void placeInto(const REPORT_ElementPlace& place, QXLIB_ELEMENTSYMBOLOGY& record)
{
    record.origin = place.origin;
    record.userOrigin = place.userOrigin;
    record.rangeLow = place.rangeLow;
    record.rangeHigh = place.rangeHigh;
    std::memcpy(record.elmHeader, place.elmHeader, sizeof record.elmHeader);
    record.dLastModified = place.dLastModified;
}

/* Moves the record's place out (the record keeps zeros there). */
void takePlace(QXLIB_ELEMENTSYMBOLOGY& record, REPORT_ElementPlace& place)
{
    readPlace(record, place);
    record.origin = record.userOrigin = record.rangeLow = record.rangeHigh = DPoint3d{};
    std::memset(record.elmHeader, 0, sizeof record.elmHeader);
    record.dLastModified = 0;
}

const REPORT_PackedSymbology* holdPacked(const REPORT_PackedSymbology* packed)
{
    ++const_cast<REPORT_PackedSymbology*>(packed)->holders;
    return packed;
}

/* the record without its place, which the entry keeps itself */
const REPORT_PackedSymbology* holdPacked(QXLIB_ELEMENTSYMBOLOGY& record, REPORT_LIST_Entry& entry)
{
    takePlace(record, entry.place);
    static std::string packed;
    packRecord(record, packed);
    auto& held = packedSymbologies();
    auto  it = held.find(std::string_view(packed));
    if (it == held.end())
    {
        static UInt64 made = 0;
        auto          shared = std::make_unique<REPORT_PackedSymbology>();
        shared->bytes = packed;
        shared->serial = ++made;
        const std::string_view key(shared->bytes);
        it = held.emplace(key, std::move(shared)).first;
    }
    return holdPacked(it->second.get());
}

void releasePacked(const REPORT_PackedSymbology* packed)
{
    if (!packed)
        return;
    /* looked up by its bytes only when its last holder lets go */
    auto& held = packedSymbologies();
    if (packed->holders > 1)
    {
        --const_cast<REPORT_PackedSymbology*>(packed)->holders;
        return;
    }
    auto it = held.find(std::string_view(packed->bytes));
    if (it != held.end() && --it->second->holders == 0)
        held.erase(it);
}

char* heldName(const char* name)
{
    const size_t length = name ? strnlen(name, REPORT_LIST_NAME_SIZE - 1) : 0;
    if (!length)
        return nullptr;
    char* out = static_cast<char*>(std::malloc(length + 1));
    if (out)
    {
        std::memcpy(out, name, length);
        out[length] = 0;
    }
    return out;
}

WChar* heldText(const WChar* text)
{
    const size_t length = text ? wcsnlen(text, REPORT_LIST_TEXT_SIZE - 1) : 0;
    if (!length)
        return nullptr;
    WChar* out = static_cast<WChar*>(std::malloc((length + 1) * sizeof(WChar)));
    if (out)
    {
        std::memcpy(out, text, length * sizeof(WChar));
        out[length] = 0;
    }
    return out;
}

void releaseEntry(void* member)
{
    REPORT_LIST_Entry* entry = static_cast<REPORT_LIST_Entry*>(member);
    std::free(entry->feature);
    releasePacked(entry->packed);
    std::free(entry->cNameA);
    std::free(entry->description);
    std::free(entry->secondText);
}

/* The entries of a list that only ever takes new ones at its end (the scan's individual
   errors), in blocks in the order they join: one allocation for dozens of entries instead of
   a node and a member for each, written back in the order they lie. A block is let go as
   soon as its rows are written, so the rows' own allocations take memory just read; larger
   blocks keep it from them longer. */
struct EntryBlocks
{
    static constexpr size_t kPerBlock = 64;

    EntryBlocks() = default;
    EntryBlocks(const EntryBlocks&) = delete;
    EntryBlocks& operator=(const EntryBlocks&) = delete;
    ~EntryBlocks() { releaseAll(); }

    size_t size() const { return made; }
    size_t firstHeld() const { return released; }
    REPORT_LIST_Entry& at(size_t i) { return blocks[i / kPerBlock][i % kPerBlock]; }

    /* room for a new entry at the end (its fields unset), or null when memory runs out */
    REPORT_LIST_Entry* append()
    {
        if (made == blocks.size() * kPerBlock)
        {
            std::unique_ptr<REPORT_LIST_Entry[]> block(new (std::nothrow) REPORT_LIST_Entry[kPerBlock]);
            if (!block)
                return nullptr;
            blocks.push_back(std::move(block));
        }
        REPORT_LIST_Entry* entry = &at(made);
        ++made;
        return entry;
    }
    /* lets go of the entries before `to`, and of each block they filled */
    void releaseTo(size_t to)
    {
        for (; released < to; ++released)
        {
            releaseEntry(&at(released));
            if ((released + 1) % kPerBlock == 0)
                blocks[released / kPerBlock].reset();
        }
    }
    void releaseAll()
    {
        releaseTo(made);
        blocks.clear();
        made = released = 0;
    }

private:
    std::vector<std::unique_ptr<REPORT_LIST_Entry[]>> blocks;
    size_t                                            made = 0, released = 0;
};

/* the feature an entry is made from; an entry of a kind that always adds keeps only its
   symbology, so one record serves them all */
QXLIB_SYMBOLOGYFEATURE& scratchFeature()
{
    static std::unique_ptr<QXLIB_SYMBOLOGYFEATURE> feature = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    return *feature;
}

/* the feature's full path name (with its table) and its description */
void describeFeature(const QXLIB_SYMBOLOGYFEATURE* feature, char* name, WChar* description)
{
    feature_buildFullPathNameAN(name, feature, true, false, REPORT_LIST_NAME_SIZE);
    qxData_wideFromCp1252Field(description, REPORT_LIST_TEXT_SIZE, feature->dialog.cDescrA,
                               sizeof feature->dialog.cDescrA);
}

QXLIB_SYMBOLOGYFEATURE* firstMatch(const QXLIB_ELEMENTSYMBOLOGY* record, DgnModelRefP model, double errorScale)
{
    return comSymb_findMatchingFeatureAtScale(gSettings.featureForest, record,
                                              gSettings.dialog.conform.scanType.iAllowRanges != 0,
                                              comSymb_getGlobalErrorUors(), errorScale, model,
                                              &gSettings.dialog.tools.drawingScale);
}

/* The drawing scale's multi-scale list as wide text, converted again only when it changed. */
const WChar* multiScaleText(const DICTIONARY_SETTINGS_DRAWINGSCALE& drawing)
{
    static char  seen[sizeof drawing.MultiScales];
    static WChar text[sizeof drawing.MultiScales];
    static bool  converted;
    if (!converted || std::memcmp(seen, drawing.MultiScales, sizeof seen) != 0)
    {
        std::memcpy(seen, drawing.MultiScales, sizeof seen);
        qxData_wideFromCp1252Field(text, sizeof seen, seen, sizeof seen);
        converted = true;
    }
    return text;
}

/* A grouping list's entries by the element types they admit, each with its match digest.
   An element is compared only with the entries that admit its type, in list order, and
   those that differ in level, colour, weight or numbered style are passed over unread: the
   first entry it matches is the one a walk over the whole list finds. The index sees every
   entry of its list (the list is new and takes entries only through it). */
struct EntryIndex
{
    struct Member
    {
        REPORT_LIST_Entry* entry;
        ComSymbMatchDigest digest;
    };
    std::vector<Member>              members;
    std::vector<std::vector<UInt32>> byType = std::vector<std::vector<UInt32>>(QXFEATURE_ELMTYPES);

    /* What the elements of one symbology but for its place met, by the record packed without
       its place: the entry they matched, else how many entries (from the first) they match
       none of. Entries only ever join the list's end, so the first match stays the first.
       Held while no entry compares what sets elements alike apart (their place: a cell's
       library values read its origin and time, the tag checks its header), for one model. */
    struct Seen
    {
        REPORT_LIST_Entry* match = nullptr;
        UInt32             passed = 0;
        UInt32             epoch = 0;   /* of the index it was kept in; another: nothing kept */
    };
    bool         seenHolds = true;
    DgnModelRefP seenModel = nullptr;
    UInt32       seenEpoch = 1;   /* moves on when all that was seen stops holding */

    static bool comparesPlace(const QXLIB_SYMBOLOGYCHECKS& c)
    {
        return c.iCellLibrary || c.iCellLibraryChecksum || c.iCellLevelChecksum || c.iCellLibraryDate ||
               c.iDataFieldCount || c.biTagCount || c.biTagSets || c.biTags || c.biTagSymbology || c.biTagValues;
    }

    /* what elements of the key met (its record in the key's memo), emptied when it was kept
       for another model or before the index stopped holding, or null while none is kept */
    Seen* seenFor(Seen& kept, DgnModelRefP model)
    {
        if (!seenHolds)
            return nullptr;
        if (model != seenModel)
        {
            ++seenEpoch;
            seenModel = model;
        }
        if (kept.epoch != seenEpoch)
            kept = Seen{nullptr, 0, seenEpoch};
        return &kept;
    }

    void add(REPORT_LIST_Entry* entry)
    {
        const QXLIB_SYMBOLOGYDIALOG* dialog = &entry->feature->dialog;
        const UInt32                 at = UInt32(members.size());
        members.push_back({entry, {}});
        comSymb_makeMatchDigest(&members.back().digest, dialog);
        for (int type = 0; type < QXFEATURE_ELMTYPES; ++type)
            if (comSymb_admitsElementType(dialog, type))
                byType[size_t(type)].push_back(at);
        if (comparesPlace(dialog->checks))
        {
            seenHolds = false;
            ++seenEpoch;
        }
    }

    /* the first entry the element matches (comSymb_match stopping at the first difference),
       from the entry at `from` of the list on */
    REPORT_LIST_Entry* firstMatch(const QXLIB_ELEMENTSYMBOLOGY* symbology, double scale, double tolerance,
                                  const WChar* multiScales, bool ranges, DgnModelRefP model, UInt32 from = 0)
    {
        const int type = symbology->iElementType;
        if (type < 0 || type >= QXFEATURE_ELMTYPES)
            return nullptr;   /* no entry admits it */
        const std::vector<UInt32>& admitting = byType[size_t(type)];
        auto                       first = std::lower_bound(admitting.begin(), admitting.end(), from);
        if (first == admitting.end())
            return nullptr;
        ComSymbElementScope scope;
        const bool          gfxCell = feature_isGfxCell(symbology);
        for (auto it = first; it != admitting.end(); ++it)
        {
            const UInt32 at = *it;
            Member&                      m = members[at];
            const QXLIB_SYMBOLOGYDIALOG* dialog = &m.entry->feature->dialog;
            const ComSymbDigestAnswer    answer = comSymb_digestAnswer(m.digest, symbology, ranges, gfxCell);
            if (answer == ComSymbDigestAnswer::Differs || !comSymb_admitsLevel(dialog, symbology, ranges, model))
                continue;
            if (answer == ComSymbDigestAnswer::Matches ||
                comSymb_matchAdmitted(dialog, symbology, scale, tolerance, 1.0, multiScales, ranges, model))
                return m.entry;
        }
        return nullptr;
    }
};

/* What the scan keeps of each stop key (the record without its place), found once per
   stop: the first match (ScanRun), what the elements of the key met in each grouping list
   (EntryIndex) and the packed symbology an individual error's entry made of the record:
   making the entry's feature neither reads nor changes the place, so an element alike
   another but for its place packs as that one did. For one scan, whose settings hold; at
   its bound every key is forgotten and found again. */
/* A feature's full path name and description as its entries show them. */
struct Described
{
    const QXLIB_SYMBOLOGYFEATURE* feature;
    std::string                   name;
    std::wstring                  description;
};

struct KeyMemo
{
    QXLIB_SYMBOLOGYFEATURE*       match = nullptr;
    const Described*              described = nullptr;   /* the last feature the key's elements matched */
    bool                          matched = false;
    EntryIndex::Seen              seen[3];   /* by list */
    const REPORT_PackedSymbology* made = nullptr;
};

/* The keys met and their memos, in one flat table: a stop's lookup touches its slot and
   then the kept key with its memo beside it, which lie together in large blocks, instead
   of chasing nodes over the heap. A kept memo stays where it is until the table is
   cleared. */
struct StopMemos
{
    static constexpr size_t kMax = 4096;
    static constexpr size_t kSlots = 2 * kMax;   /* a power of two, at most half full */

    StopMemos() = default;
    StopMemos(const StopMemos&) = delete;
    StopMemos& operator=(const StopMemos&) = delete;
    ~StopMemos() { clear(); }

    /* the memo of the key (length bytes) whose hash is given; a new one when not kept */
    KeyMemo& of(const char* key, size_t length, UInt64 hash)
    {
        size_t at = size_t(hash) & (kSlots - 1);
        for (; slots[at].kept; at = (at + 1) & (kSlots - 1))
        {
            Kept* kept = slots[at].kept;
            if (slots[at].hash == hash && kept->length == length && std::memcmp(kept + 1, key, length) == 0)
                return kept->memo;
        }
        if (count >= kMax)
        {
            clear();
            at = size_t(hash) & (kSlots - 1);
            while (slots[at].kept)
                at = (at + 1) & (kSlots - 1);
        }
        Kept* kept = place(length);
        std::memcpy(kept + 1, key, length);
        slots[at] = {hash, kept};
        ++count;
        return kept->memo;
    }
    void clear()
    {
        for (Slot& slot : slots)
            if (slot.kept)
            {
                releasePacked(slot.kept->memo.made);
                slot = Slot{};
            }
        count = 0;
        block = 0;
        used = 0;
    }

private:
    /* a kept key's memo, followed by the key's bytes */
    struct Kept
    {
        KeyMemo memo;
        size_t  length;
    };
    static_assert(sizeof(Kept) % 8 == 0 && alignof(Kept) <= 8, "kept keys lie on words");
    struct Slot
    {
        UInt64 hash = 0;
        Kept*  kept = nullptr;
    };
    static constexpr size_t kBlockWords = 32768;
    static_assert(kBlockWords * 8 >= sizeof(Kept) + kStopKeyMax, "a block holds the longest key");

    /* room for a memo and its key of length bytes, from the blocks the table holds */
    Kept* place(size_t length)
    {
        const size_t words = (sizeof(Kept) + length + 7) / 8;
        if (block < blocks.size() && used + words > kBlockWords)
        {
            ++block;
            used = 0;
        }
        if (block == blocks.size())
            blocks.push_back(std::make_unique<UInt64[]>(kBlockWords));
        Kept* kept = new (blocks[block].get() + used) Kept{KeyMemo{}, length};
        used += words;
        return kept;
    }

    std::vector<Slot>                      slots = std::vector<Slot>(kSlots);
    size_t                                 count = 0;
    std::vector<std::unique_ptr<UInt64[]>> blocks;
    size_t                                 block = 0, used = 0;   /* where the next key goes */
};

/* report_addFeatureToList; tail (may be null) keeps the list's last node between calls,
   blocks (may be null; only for the kinds that always add) holds the new entries instead
   of the list, which stays empty, index (may be null) the list's entries, kept (may be null) what the stop's key met in
   the list and made (may be null) the packed symbology an individual error's entry made of
   the key. */
int addEntry(QXLIB_LINKEDLISTNODE* list, QXLIB_LINKEDLISTNODE** tail, EntryBlocks* blocks, EntryIndex* index,
             EntryIndex::Seen* kept,
             const REPORT_PackedSymbology** made, const QXLIB_ELEMENTSYMBOLOGY* symbology, const char* name,
             UInt32 filePos,
             UInt64 elementId, DgnModelRefP model, int count, int kind, bool useScale, double scale,
             const WChar* description, const WChar* secondText)
{
    if (!list || !entryFits(name, description, secondText))
        return QX_ERROR;
    QXLIB_LINKEDLISTNODE* last = tail ? *tail : nullptr;
    const DICTIONARY_SETTINGS_REPORT_SUMMARY& summary = gSettings.dialog.report.summary;
    const bool featureKind = kind == REPORT_TABLE_FeatureSummary;
    if (kind != REPORT_TABLE_AllErrors && kind != REPORT_TABLE_MatchList && symbology)
    {
        const DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
        const WChar* multiScales = drawing.MultiScale ? multiScaleText(drawing) : nullptr;
        const double tolerance = featureKind ? summary.feature.groupBy.dErrorPerc : summary.error.groupBy.dErrorPerc;
        const bool   ranges = gSettings.dialog.conform.scanType.iAllowRanges != 0;
        const double effective = useScale && scale > 0 ? scale : 1.0;
        if (index)
        {
            EntryIndex::Seen* seen = kept ? index->seenFor(*kept, model) : nullptr;
            REPORT_LIST_Entry* entry =
                seen && seen->match ? seen->match
                                    : index->firstMatch(symbology, effective, tolerance, multiScales, ranges, model,
                                                        seen ? seen->passed : 0);
            if (entry)
            {
                if (seen)
                    seen->match = entry;
                ++entry->count;
                return 0;
            }
            /* the new entry joins after those it matched none of */
            if (seen)
                seen->passed = UInt32(index->members.size());
        }
        else
            for (QXLIB_LINKEDLISTNODE* node = list; node->next;)
            {
                node = node->next;
                last = node;
                REPORT_LIST_Entry* entry = static_cast<REPORT_LIST_Entry*>(node->member);
                if (entry && entry->feature &&
                    comSymb_match(&entry->feature->dialog, symbology, effective, tolerance, 1.0, multiScales, nullptr,
                                  ranges, nullptr, true, nullptr, model))
                {
                    ++entry->count;
                    return 0;
                }
            }
    }
    if (!last)
        last = qxList_getLastSiblingNode(list);
    assert(!last->next);
    const bool grouping = kind != REPORT_TABLE_AllErrors && kind != REPORT_TABLE_MatchList;
    assert(!blocks || !grouping);
    /* a new entry at the list's end */
    auto takeEntry = [&]() -> REPORT_LIST_Entry* {
        if (blocks)
            return blocks->append();
        auto* entry = static_cast<REPORT_LIST_Entry*>(qxList_insertUnfilledAfterMemberIndex(last, 0));
        if (entry && tail)
            *tail = last->next;
        return entry;
    };
    /* what every new entry keeps of its row besides the symbology */
    auto fillRowFields = [&](REPORT_LIST_Entry* entry) {
        entry->cNameA = heldName(name);
        entry->filePos = filePos;
        entry->elementId = elementId;
        entry->model = model;
        entry->count = count;
        entry->description = heldText(description);
        entry->secondText = heldText(secondText);
    };
    REPORT_ElementPlace place{};
    if (made && !grouping && symbology)
    {
        readPlace(*symbology, place);
        if (*made)
        {
            REPORT_LIST_Entry* entry = takeEntry();
            if (!entry)
                return QX_ERROR;
            *entry = REPORT_LIST_Entry{};
            entry->packed = holdPacked(*made);
            entry->place = place;
            fillRowFields(entry);
            return 0;
        }
    }
    QXLIB_SYMBOLOGYFEATURE* feature =
        grouping ? static_cast<QXLIB_SYMBOLOGYFEATURE*>(std::malloc(sizeof(QXLIB_SYMBOLOGYFEATURE)))
                 : &scratchFeature();
    if (!feature)
        return QX_ERROR;
    REPORT_LIST_Entry* entry = takeEntry();
    if (!entry)
    {
        if (grouping)
            std::free(feature);
        return QX_ERROR;
    }
    /* the entry's feature is only compared and its record shown: no key-in text */
    featureDefine_comparedFeatureFromSymbology(feature, symbology);
    const bool reduce = (kind == REPORT_TABLE_ErrorSummary && summary.error.groupBy.iType == 1) ||
                        (featureKind && summary.feature.groupBy.iType == 1);
    if (reduce && symbology)
    {
        /* the entry then compares only what its summary row shows */
        QXLIB_SYMBOLOGYCHECKS& c = feature->dialog.checks;
        const auto& e = summary.error;
        const auto& f = summary.feature;
        const bool  describes = featureKind ? f.iSymbologyDescription || f.iFullDescription || f.iPartialDescription
                                            : e.iSymbologyDescription || e.iFullDescription || e.iPartialDescription;
        if (!describes)
        {
            Int32 types[QXFEATURE_ELMTYPES];
            std::memcpy(types, c.iElmTypes, sizeof types);
            std::memset(&c, 0, sizeof c);
            std::memcpy(c.iElmTypes, types, sizeof types);
        }
        const auto on = [featureKind](Int32 errorColumn, Int32 featureColumn) {
            return (featureKind ? featureColumn : errorColumn) != 0;
        };
        if (on(e.iElementLevel, f.iElementLevel))
            c.iLevel = 1;
        if (on(e.iTextSize, f.iTextSize))
            c.iTextWidth = c.iTextHeight = 1;
        if (on(e.iCellName, f.iCellName))
            c.iCellName = 1;
        if (on(e.iTextHeight, f.iTextHeight))
            c.iTextHeight = 1;
        if (on(e.iTextFont, f.iTextFont))
            c.iTextFont = 1;
        if (on(e.iTextStyle, f.iTextStyle))
            c.iTextStyle = 1;
        if (on(e.iDimStyle, f.iDimStyle))
            c.iDimStyle = 1;
        if (on(e.iDimScale, f.iDimScale))
            c.biDimScale = 1;
        if (on(e.iLineStyle, f.iLineStyle))
            c.iStyle = 1;
        if (on(e.iLineColour, f.iLineColour))
            c.iColour = 1;
        if (on(e.iLineWeight, f.iLineWeight))
            c.iWeight = 1;
        /* a row that shows the element type holds elements of that type only */
        const int type = symbology->iElementType;
        if (on(e.iElementType, f.iElementType) && type > 0 && type < QXFEATURE_ELMTYPES)
        {
            std::memset(c.iElmTypes, 0, sizeof c.iElmTypes);
            c.iElmTypes[type] = 1;
        }
    }
    if (useScale)
        qxSymb_applyDrawingScale(&feature->dialog.required, scale, false, feature->dialog.checks.iAnnotationCell != 0,
                                 false);
    *entry = REPORT_LIST_Entry{};
    if (grouping)
        entry->feature = feature;
    else
    {
        entry->packed = holdPacked(feature->dialog.required, *entry);
        /* kept only where the feature left the place as it was read */
        if (made && symbology && std::memcmp(&entry->place, &place, sizeof place) == 0)
            *made = holdPacked(entry->packed);
    }
    fillRowFields(entry);
    if (index && grouping)
        index->add(entry);
    return 0;
}

/* The lists and counters a stop feeds. */
struct Tally
{
    QXLIB_LINKEDLISTNODE* features;
    QXLIB_LINKEDLISTNODE* allErrors;
    QXLIB_LINKEDLISTNODE* errorSummary;
    /* each list's last node: appending does not walk the list */
    mutable QXLIB_LINKEDLISTNODE* tails[3] = {nullptr, nullptr, nullptr};
    /* each list's entries: a new one moves its tail (the individual errors are errorRows') */
    mutable int                   sizes[3] = {0, 0, 0};
    mutable EntryIndex            indexes[3];
    mutable EntryBlocks           errorRows;   /* the individual errors' entries; their list stays empty */
    mutable StopMemos             memos;
    UInt32*               passed;
    int*                  fileErrors;
    UInt32*               numErrors;

    void countError() const
    {
        if (fileErrors)
            ++*fileErrors;
        if (numErrors)
            ++*numErrors;
    }
    void countPassed() const
    {
        if (passed)
            ++*passed;
    }
    /* describeFeature once per feature of the scan (the forest does not change during it),
       its texts shared by reference by every stop it describes; the key of the record keyed
       last keeps the last it was asked for */
    const Described& describe(const QXLIB_SYMBOLOGYFEATURE* feature) const
    {
        if (keyMemo && keyMemo->described && keyMemo->described->feature == feature)
            return *keyMemo->described;
        auto it = described.find(feature);
        if (it == described.end())
        {
            char  name[REPORT_LIST_NAME_SIZE];
            WChar description[REPORT_LIST_TEXT_SIZE];
            describeFeature(feature, name, description);
            it = described.emplace(feature, Described{feature, name, description}).first;
        }
        if (keyMemo)
            keyMemo->described = &it->second;
        return it->second;
    }
    /* node-based: a Described stays where it is while the scan lasts */
    mutable std::unordered_map<const QXLIB_SYMBOLOGYFEATURE*, Described> described;
    /* The record of the element the next entries are made of, keyed without its place: the
       scan's memos know it by that, and it is keyed and looked up once for all of them. */
    void keyFor(QXLIB_ELEMENTSYMBOLOGY* record) const
    {
        keyed = record;
        keyMemo = nullptr;
        if (!record)
            return;
        if (!key)
            key = std::make_unique<char[]>(kStopKeyMax);
        keyLength = packStopKey(*record, key.get());
        keyMemo = &memos.of(key.get(), keyLength, PackedHash{}(std::string_view(key.get(), keyLength)));
    }
    /* Zeroes the record keyed last, unchanged since, by the words its key holds and its
       place: a whole clear of the record costs more than the words set. False (nothing
       done) for another record. */
    bool zeroKeyed(QXLIB_ELEMENTSYMBOLOGY* record) const
    {
        if (!record || record != keyed)
            return false;
        zeroByStopKey(key.get(), keyLength, *record);
        REPORT_ElementPlace none{};
        placeInto(none, *record);
        keyed = nullptr;
        assert(allZero(*record));
        return true;
    }
    mutable std::unique_ptr<char[]>       key;   /* kStopKeyMax bytes */
    mutable size_t                        keyLength = 0;
    mutable KeyMemo*                      keyMemo = nullptr;   /* the memo of the key */
    mutable const QXLIB_ELEMENTSYMBOLOGY* keyed = nullptr;

    void add(QXLIB_LINKEDLISTNODE* list, int kind, const QXLIB_ELEMENTSYMBOLOGY* record, const char* name,
             UInt32 filePos, UInt64 id, DgnModelRefP model, const WChar* description) const
    {
        if (!list)
            return;
        assert(record == keyed);
        const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
        const size_t slot = list == features ? 0 : list == allErrors ? 1 : 2;
        KeyMemo*                    memo = record ? keyMemo : nullptr;
        const QXLIB_LINKEDLISTNODE* last = tails[slot];
        addEntry(list, &tails[slot], list == allErrors ? &errorRows : nullptr, &indexes[slot],
                 memo ? &memo->seen[slot] : nullptr, memo ? &memo->made : nullptr,
                 record, name, filePos, id, model, 1, kind, scale.UseScale, scale.ActiveScale, description, nullptr);
        if (tails[slot] != last)
            ++sizes[slot];
    }
    /* an element without a feature: both error lists, no name */
    void addError(const QXLIB_ELEMENTSYMBOLOGY* record, UInt32 filePos, UInt64 id, DgnModelRefP model) const
    {
        add(allErrors, REPORT_TABLE_AllErrors, record, nullptr, filePos, id, model, nullptr);
        add(errorSummary, REPORT_TABLE_ErrorSummary, record, nullptr, filePos, id, model, nullptr);
    }
};

/* ---- the component check --------------------------------------------------------------- */

/* Walk callback over the components of one element (the walked element itself is passed
   over). Arguments: the tally, the find-features flag (int), the drawing-scale values and
   the error scale (double). 1 leaves a nested header's components out. */
int checkComponent(MSElementDescr* dscr, DgnModelRefP model, MSElementDescr* first, va_list args)
{
    const Tally* tally = va_arg(args, const Tally*);
    const bool   find = va_arg(args, int) != 0;
    const DICTIONARY_SETTINGS_DRAWINGSCALE* drawingScale = va_arg(args, const DICTIONARY_SETTINGS_DRAWINGSCALE*);
    const double errorScale = va_arg(args, double);
    if (dscr == first || !tally)
        return 0;
    const UInt32 filePos = filePosOf(dscr, 0);
    if (!qxSymb_elmIsSupported(&dscr->el, true, filePos, model, false))
        return dscr->h.isHeader ? 1 : 0;
    const int type = mdlElement_getType(&dscr->el);
    if (type == CELL_HEADER_ELM && qxElm_isOrphanCell(&dscr->el))
        return 0;   /* a nested orphan cell: only its components are checked */
    QXLIB_ELEMENTSYMBOLOGY& record = sComponentRecord;
    comSymb_readWholeFromElement(dscr, &dscr->el, filePos, model, &record, QXSYMB_READ_ALL);
    const UInt64 id = mdlElement_getID(&dscr->el);
    const char*  name = "";
    const WChar* description = L"";
    tally->keyFor(&record);
    if (find)
    {
        if (QXLIB_SYMBOLOGYFEATURE* hit = comSymb_findMatchingFeatureAtScale(
                gSettings.featureForest, &record, gSettings.dialog.conform.scanType.iAllowRanges != 0,
                comSymb_getGlobalErrorUors(), errorScale, model, drawingScale))
        {
            tally->countPassed();
            const Described& d = tally->describe(hit);
            name = d.name.c_str();
            description = d.description.c_str();
        }
        else
        {
            tally->countError();
            name = NAME_UNKNOWN_COMPONENT;
            tally->addError(&record, filePos, id, model);
        }
    }
    tally->add(tally->features, REPORT_TABLE_FeatureSummary, &record, name, filePos, id, model, description);
    if (type == CELL_HEADER_ELM && !gSettings.config.bCheckCellComponents)
        return 1;
    return 0;
}

void checkComponents(MSElementDescr* element, DgnModelRefP model, const Tally& tally, bool find, double errorScale)
{
    MSElementDescr* chain = element;
    qxElm_modifyElementDescrV(&chain, model, 1, checkComponent, &tally, int(find),
                              &gSettings.dialog.tools.drawingScale, errorScale);
}

/* ---- positions ----------------------------------------------------------------------------- */

int countComponents(const MSElementDescr* dscr)
{
    int count = 0;
    for (const MSElementDescr* c = dscr ? dscr->h.firstElem : nullptr; c; c = c->h.next)
        count += 1 + countComponents(c);
    return count;
}

const MSElementDescr* lastComponent(const MSElementDescr* dscr)
{
    while (dscr && dscr->h.isHeader && dscr->h.firstElem)
    {
        dscr = dscr->h.firstElem;
        while (dscr->h.next)
            dscr = dscr->h.next;
    }
    return dscr;
}

/* The first readable position after the whole element: the scan resumes there. */
UInt32 positionAfter(const MSElementDescr* element, UInt32 elementPos, DgnModelRefP model)
{
    UInt32       next = filePosOf(lastComponent(element), elementPos) + 1;
    DgnModelRefP at = model;
    const UInt32 end = mdlElement_getFilePos(FILEPOS_EOF, &at);
    for (; next < end; ++next)
    {
        MSElement el;
        if (mdlElement_read(&el, model, next) == SUCCESS && !qxElm_isDeleted(&el))
            break;
    }
    return next;
}

/* ---- the scan ------------------------------------------------------------------------------ */

struct ScanRun
{
    DgnModelRefP     model = nullptr;
    ConformPositionS pos{};
    Tally            tally{};
    double           errorScale = 1.0;
    bool             graphical = false;
    bool             summary = false;   /* feature summary on: the report finds the features */

    /* the complex element whose components the last stops were in */
    UInt32 headerPos = 0;
    bool   headerWhole = false;
    bool   headerOrphan = false;
    int    componentCount = 0;
    int    componentsSeen = 0;
    /* the large-orphan-cell prompt, for this model */
    int    promptThreshold = ORPHAN_PROMPT_FIRST;
    Int32  promptOff = 0;

    /* the stops' record, read and keyed here alone; the engine reads into its own */
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> engineRecord = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();

    void moveResumePast(const MSElementDescr* element, UInt32 elementPos)
    {
        pos.resumeFilePos = positionAfter(element, elementPos, model);
    }

    void read(MSElementDescr* element, UInt32 filePos)
    {
        /* every stop's record is keyed after its read: the words the key holds are those set */
        const UInt32 options = tally.zeroKeyed(record.get()) ? UInt32(QXSYMB_READ_ZEROED) : UInt32(QXSYMB_READ_ALL);
        comSymb_readWholeFromElement(element, &element->el, filePos, model, record.get(), options);
    }

    /* a new outermost header: what its components make of it */
    void beginHeader(MSElementDescr* header, UInt32 at)
    {
        const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
        headerPos = at;
        headerWhole = headerOrphan = false;
        componentsSeen = 0;
        componentCount = countComponents(header);
        const int type = mdlElement_getType(&header->el);
        const bool orphan = type == CELL_HEADER_ELM && qxElm_isOrphanCell(&header->el);
        switch (type)
        {
        case TEXT_NODE_ELM:
        case CMPLX_STRING_ELM:
        case CMPLX_SHAPE_ELM:
            headerWhole = !config.bCheckComplexComponents;
            break;
        case 18: case 19: case 23: case 24: case 27: case 105:
            headerWhole = summary;
            break;
        case CELL_HEADER_ELM:
            if (orphan)
            {
                /* with the feature summary the report checks its components itself */
                headerOrphan = !summary;
                headerWhole = summary;
            }
            else
                headerWhole = !config.bCheckCells ||
                              (summary && !config.bAllowUnknownConformingCells && !config.bCheckCellComponents);
            break;
        case SHAREDCELL_DEF_ELM:
            headerWhole = !config.bCheckSharedCellDef ||
                          (summary && !config.bAllowUnknownConformingCells && !config.bCheckCellComponents);
            break;
        default:
            break;
        }
    }

    /* Later components of a large orphan cell: the progress, and the question whether to go
       on. False when the user cancels: the scan moves past the cell. */
    bool orphanProgress(UInt32 at)
    {
        ++componentsSeen;
        const int percent = componentCount > 0 ? int(Int64(componentsSeen) * 100 / componentCount) : 100;
        if (graphical && qxDialog_statusGetCompletionBarDBSP())
            qxDialog_statusUpdateCompletionBar(TEXT("Processing orphan cell..."), percent);
        if (componentsSeen <= promptThreshold || promptOff || !graphical)
            return true;
        WChar text[1024];
        std::swprintf(text, 1024,
                      L"Quillmarsh has detected a large Orphan cell (with %d components at file pos: %d) containing "
                      L"more than %d errors. This may take a long time to process and cause your MicroStation "
                      L"session to appear to hang in the mean time.\n\nYou can either cancel this operation by "
                      L"clicking 'Cancel', or hit 'OK' to continue to the next %d errors and risk the processing of "
                      L"this cell taking a long time to complete.\n\nDo you wish to continue?",
                      componentCount, int(at), componentsSeen, ORPHAN_PROMPT_STEP);
        if (qxDialogMsgBox_promptOKCancel(&promptOff, L"Quillmarsh", text, L"Do not show me again.", nullptr, nullptr,
                                          0) == ACTIONBUTTON_OK)
        {
            promptThreshold += ORPHAN_PROMPT_STEP;
            return true;
        }
        return false;
    }

    /* The engine gave up on an element (the feature summary is off). */
    void unmatchedStop(MSElementDescr* top, MSElementDescr* element, UInt32 filePos)
    {
        const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
        MSElementDescr* row = element;
        UInt32          rowPos = filePos;
        const bool      component = element != top && pos.headerFilePos;
        if (component && !config.bCheckCellComponents && config.bAllowUnknownConformingCells)
        {
            if (pos.headerFilePos != headerPos)
                beginHeader(top, pos.headerFilePos);
            if (headerWhole)
            {
                row = top;
                rowPos = pos.headerFilePos;
                moveResumePast(top, pos.headerFilePos);
            }
            else if (headerOrphan && !orphanProgress(pos.headerFilePos))
                moveResumePast(top, pos.headerFilePos);
        }
        read(row, rowPos);
        tally.countError();
        tally.keyFor(record.get());
        tally.addError(record.get(), rowPos, mdlElement_getID(&row->el), model);
    }

    /* The engine stops at every element (the feature summary is on). */
    void summaryStop(MSElementDescr* top, MSElementDescr* element, UInt32 filePos)
    {
        const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
        MSElementDescr* row = element;
        UInt32          rowPos = filePos;
        bool            whole = false;
        if (element != top && pos.headerFilePos)
        {
            if (pos.headerFilePos != headerPos)
                beginHeader(top, pos.headerFilePos);
            if (headerWhole)
            {
                row = top;
                rowPos = pos.headerFilePos;
                whole = true;
            }
        }
        else
            headerPos = 0;   /* a header stopped at itself decides again at its first component */
        read(row, rowPos);
        const QXLIB_ELEMENTSYMBOLOGY* symbology = record.get();
        const int  type = mdlElement_getType(&row->el);
        const bool cell = type == CELL_HEADER_ELM;
        const bool orphan = cell && qxElm_isOrphanCell(&row->el);
        const bool cellLike = cell || type == SHAREDCELL_DEF_ELM || type == SHARED_CELL_ELM;
        const UInt64 id = mdlElement_getID(&row->el);
        /* texts up to their terminator: every stop would clear them whole */
        char         made[kScanNameSize];
        const char*  name = made;
        const WChar* description = L"";
        made[0] = 0;
        bool  components = false;
        tally.keyFor(record.get());
        if (QXLIB_SYMBOLOGYFEATURE* hit = firstMatchOfKeyed(symbology))
        {
            tally.countPassed();
            const Described& d = tally.describe(hit);
            name = d.name.c_str();
            description = d.description.c_str();
            const bool note = (symbology->iCellFlags & QXSYMB_CELL_NOTE) != 0;
            if (orphan && !note)
                components = whole = true;
            else if (note || (cellLike && !config.bCheckCellComponents))
                whole = true;
        }
        else if (orphan)
        {
            name = NAME_ORPHAN_CELL;
            components = whole = true;
        }
        else if (cell && config.bAllowUnknownConformingCells &&
                 conform_matchCellComponents(row, model, rowPos, gSettings.featureForest,
                                             gSettings.dialog.conform.scanType.iAllowRanges != 0,
                                             comSymb_getGlobalErrorUors(), errorScale,
                                             &gSettings.dialog.tools.drawingScale, nullptr, nullptr))
        {
            if (symbology->cCellNameA[0])
                copyName(made, cellText("Conforming Cell: '", symbology).c_str());
            else
                copyName(made, "Conforming Orphan Cell");
            tally.countPassed();
            whole = true;
        }
        else if (!cell && cellLike && type != SHAREDCELL_DEF_ELM)
        {
            copyName(made, cellText("Shared Cell: '", symbology).c_str());
            tally.countPassed();
            whole = true;
        }
        else
        {
            name = NAME_UNKNOWN;
            tally.countError();
            tally.addError(symbology, rowPos, id, model);
        }
        /* the element's entry, then its components' */
        tally.add(tally.features, REPORT_TABLE_FeatureSummary, symbology, name, rowPos, id, model, description);
        if (components)
            checkComponents(row, model, tally, true, errorScale);
        /* the scan resumes at outermost elements only: a nested one is walked on */
        if (whole && row == top && row->h.isHeader)
            moveResumePast(row, rowPos);
    }

    /* One stop of the engine. */
    void handleStop()
    {
        const UInt32 filePos = pos.unmatchedFilePos;
        const UInt64 id = pos.unmatchedElementId;
        const UInt32 at = pos.headerFilePos ? pos.headerFilePos : filePos;
        MSElementDescr* top = readTop(at);
        if (!top)
            return;
        if (MSElementDescr* element = qxElm_findByIDInElmDescr(top, id))
        {
            const UInt32 elementPos = filePosOf(element, filePos);
            if (summary)
                summaryStop(top, element, elementPos);
            else
                unmatchedStop(top, element, elementPos);
        }
    }

    /* The outermost element at the position; the stops in one complex element share one
       read of it (a report scan changes no element). */
    MSElementDescr* readTop(UInt32 at)
    {
        if (kept && keptPos == at)
            return kept;
        dropKept();
        if (!mdlElmdscr_read(&kept, at, model, 0, nullptr) || !kept)
        {
            dropKept();
            return nullptr;
        }
        keptPos = at;
        return kept;
    }
    void dropKept()
    {
        if (kept)
            mdlElmdscr_freeAll(&kept);
        kept = nullptr;
        keptPos = 0;
    }
    ~ScanRun() { dropKept(); }

    MSElementDescr* kept = nullptr;
    UInt32          keptPos = 0;

    /* The first match of the stops' records is kept by their keys (the record without its
       place): alike elements have one first match while no feature that admits their type
       compares what sets them apart, as the lists' memos hold. For one scan, whose forest
       and settings hold. */
    std::vector<bool> placeTypes;   /* types a feature comparing the place admits; empty: not yet known */

    static int markPlaceTypes(QXLIB_SYMBOLOGYFEATURE* feature, void* types)
    {
        if (EntryIndex::comparesPlace(feature->dialog.checks))
            for (int type = 0; type < QXFEATURE_ELMTYPES; ++type)
                if (comSymb_admitsElementType(&feature->dialog, type))
                    (*static_cast<std::vector<bool>*>(types))[size_t(type)] = true;
        return 0;
    }

    /* firstMatch of the record, which the tally keyed last */
    QXLIB_SYMBOLOGYFEATURE* firstMatchOfKeyed(const QXLIB_ELEMENTSYMBOLOGY* keyedRecord)
    {
        if (placeTypes.empty())
        {
            placeTypes.assign(QXFEATURE_ELMTYPES, false);
            featureTable_modifyFeatureList(gSettings.featureForest, markPlaceTypes, &placeTypes);
        }
        const int type = keyedRecord->iElementType;
        if (keyedRecord != tally.keyed || type < 0 || type >= QXFEATURE_ELMTYPES || placeTypes[size_t(type)])
            return firstMatch(keyedRecord, model, errorScale);
        KeyMemo& memo = *tally.keyMemo;
        if (!memo.matched)
        {
            memo.match = firstMatch(keyedRecord, model, errorScale);
            memo.matched = true;
        }
        return memo.match;
    }
};

/* The level filter: numbers as level ids (a mask) or codes, else names. */
struct LevelFilter
{
    std::wstring codes, names;
    BitMask*     mask = nullptr;

    LevelFilter(DgnModelRefP model, const WChar* levels)
    {
        if (!levels || !*levels || std::wcscmp(levels, L"<ALL>") == 0)
            return;
        std::wstring text(levels);
        int codeCount = 0, idCount = 0, nameCount = 0;
        qxLevel_checkLevelListString(text.data(), model, &codeCount, &idCount, &nameCount, false, false, nullptr, 0);
        std::vector<TChar> range(text.size() * 4 + 1, 0);
        qxTChar_fromwcs(range.data(), levels, range.size() - 1);
        if (qxStringAsList_isValidNumericRange(range.data(), nullptr, nullptr) &&
            std::max(codeCount, idCount) >= nameCount)
        {
            if (idCount >= codeCount)
            {
                mask = qxLevel_createLevelIDMask(model, false, false, false);
                if (mask && qxLevel_buildMaskFromRangeString(levels, mask, 1) == QX_SUCCESS)
                    return;
                qxLevel_destroyLevelMask(&mask);
            }
            codes = levels;
            return;
        }
        names = levels;
    }
    ~LevelFilter() { qxLevel_destroyLevelMask(&mask); }
    LevelFilter(const LevelFilter&) = delete;
    LevelFilter& operator=(const LevelFilter&) = delete;

    const wchar_t* codeText() const { return codes.empty() ? nullptr : codes.c_str(); }
    const wchar_t* nameText() const { return names.empty() ? nullptr : names.c_str(); }
};

/* The reference models of the model, loaded before its scan (the host loads a reference
   when it is first walked). */
void loadReferences(DgnModelRefP model)
{
    ModelRefIteratorP it = nullptr;
    if (mdlModelRefIterator_create(&it, model, MRITERATE_ChildRefs, -1) != SUCCESS)
        return;
    for (DgnModelRefP ref = mdlModelRefIterator_getFirst(it); ref; ref = mdlModelRefIterator_getNext(it))
        ;
    mdlModelRefIterator_free(&it);
}

void fillPeriod(ConformGetNextErrorS& ctx, DgnModelRefP model)
{
    DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    if (!period.bActiveDate1)
        return;
    bool joined = false;
    comConfig_getScanPeriodTimes(&ctx.period1Start, &ctx.period1End, &ctx.period2Start, &ctx.period2End, model,
                                 period.iSegment1, period.iSegment2, period.iMode1, period.iMode2, period.iOperator,
                                 period.iOrSelector, &period.date1, &period.date2, period.bActiveDate2, &joined);
    ctx.periodFlag = joined;
}

/* Writes one list (kind) of size entries unless the maximum-entries question refuses it;
   with blocks (may be null) the entries are those blocks hold, and the list is empty.
   QX_ERROR after the user aborted the writing, else 0. */
int writeList(QXLIB_LINKEDLISTNODE* list, EntryBlocks* blocks, int size, int kind, const wchar_t* progress,
              const WChar* report, const WChar* reportName, const WChar* designFile, DgnModelRefP model,
              bool graphical)
{
    if (!list)
        return 0;
    assert(blocks ? !list->next && size_t(size) == blocks->size() : size == qxList_getSize(list));
    DICTIONARY_SETTINGS_REPORT& settings = gSettings.dialog.report;
    settings.iNumEntries = size;
    settings.bResetCounter = true;
    if (report_checkMaxLoggable(list, reportName) != QX_SUCCESS)
        return 0;
    REPORT_WRITER_Context context{};
    if (report_setWriterContext(&context, report, designFile, int(settings.iNumEntries)) != QX_SUCCESS)
        return 0;
    context.kind = kind;
    context.model = model;
    const bool bar = graphical && !qxDialog_statusGetCompletionBarDBSP();
    if (bar)
    {
        TChar text[128];
        WChar wide[128];
        std::swprintf(wide, 128, progress, int(settings.iNumEntries));
        qxTChar_fromwcs(text, wide, 127);
        qxDialog_statusOpenCompletionBar(text);
    }
    sWriterAborted = false;
    /* an entry is let go once its row is written: the rows take the memory the list held
       (the walk stops where a row is refused, as the list's member walk does) */
    if (blocks)
        for (size_t i = blocks->firstHeld(); i < blocks->size();)
        {
            const int stop = report_logFeatureFunc(&blocks->at(i), &context);
            blocks->releaseTo(++i);
            if (stop)
                break;
        }
    else
        for (QXLIB_LINKEDLISTNODE* node = list->next; node;)
        {
            QXLIB_LINKEDLISTNODE* next = node->next;
            const int             stop = report_logFeatureFunc(node->member, &context);
            qxList_deleteNode(node, releaseEntry);
            if (stop)
                break;
            node = next;
        }
    if (bar)
        qxDialog_statusCloseCompletionBar();
    return sWriterAborted ? QX_ERROR : 0;
}

} // namespace

int report_addFeatureToList(QXLIB_LINKEDLISTNODE* list, const QXLIB_ELEMENTSYMBOLOGY* symbology, const char* name,
                            UInt32 filePos, UInt64 elementId, DgnModelRefP model, int count, int kind, bool useScale,
                            double scale, const WChar* description, const WChar* secondText)
{
    return addEntry(list, nullptr, nullptr, nullptr, nullptr, nullptr, symbology, name, filePos, elementId, model,
                    count, kind,
                    useScale, scale, description, secondText);
}

const QXLIB_ELEMENTSYMBOLOGY* report_entrySymbology(const REPORT_LIST_Entry* entry, QXLIB_ELEMENTSYMBOLOGY* scratch)
{
    if (!entry)
        return nullptr;
    if (entry->feature)
        return &entry->feature->dialog.required;
    if (!entry->packed || !scratch)
        return nullptr;
    unpackRecord(entry->packed->bytes, *scratch);
    placeInto(entry->place, *scratch);
    return scratch;
}

int report_setWriterContext(REPORT_WRITER_Context* context, const WChar* report, const WChar* designFile, int rows)
{
    if (!context)
        return QX_ERROR;
    const bool reportFits = copyWide(context->report, report);
    if (reportFits && copyWide(context->designFile, designFile))
        return QX_SUCCESS;
    /* every row of the list would carry the cut text */
    refuseRows(reportFits ? designFile : report, REPORT_LIST_TEXT_SIZE - 1, rows);
    return QX_ERROR;
}

void report_destroyList(QXLIB_LINKEDLISTNODE** list)
{
    qxList_destroyExt(list, releaseEntry);
    sRefusedLogged.clear();
}

int report_logFeatureFunc(void* member, void* userData)
{
    const REPORT_LIST_Entry*     entry = static_cast<const REPORT_LIST_Entry*>(member);
    const REPORT_WRITER_Context* context = static_cast<const REPORT_WRITER_Context*>(userData);
    if (!entry || !context)
        return 0;
    DICTIONARY_SETTINGS_REPORT& settings = gSettings.dialog.report;
    if (settings.bResetCounter)
    {
        sEntriesWritten = sLastPercent = 0;
        settings.bResetCounter = false;
    }
    ++sEntriesWritten;
    const int percent = settings.iNumEntries > 0 ? int(Int64(sEntriesWritten) * 100 / settings.iNumEntries) : 100;
    if (percent > sLastPercent)
    {
        sLastPercent = percent;
        if (qxDialog_statusGetCompletionBarDBSP())
            qxDialog_statusUpdateCompletionBar(nullptr, percent);
    }
    /* room for every character in several units of 8-bit T: the texts reach the row whole */
    constexpr size_t kUnits = QX_WIDE_TEXT ? 1 : 4;
    TChar name[kUnits * REPORT_LIST_NAME_SIZE], description[kUnits * REPORT_LIST_TEXT_SIZE],
        secondText[kUnits * REPORT_LIST_TEXT_SIZE];
#if QX_WIDE_TEXT
    /* the context's texts are the rows' own: every row of the list writes them */
    const TChar* report = context->report;
    const TChar* designFile = context->designFile;
#else
    TChar report[kUnits * 256], designFile[kUnits * 256];
    qxTChar_fromwcs(report, context->report, std::size(report) - 1);
    qxTChar_fromwcs(designFile, context->designFile, std::size(designFile) - 1);
#endif
    name[0] = description[0] = secondText[0] = 0;
    if (entry->cNameA)
        qxData_textFromCp1252Field(name, std::size(name), entry->cNameA, std::strlen(entry->cNameA) + 1);
    if (entry->description)
        qxTChar_fromwcs(description, entry->description, std::size(description) - 1);
    if (entry->secondText)
        qxTChar_fromwcs(secondText, entry->secondText, std::size(secondText) - 1);
    /* a search/replace row names the search it came from: the entry's own feature */
    const void* search = context->kind == REPORT_TABLE_SearchReplace ? entry->feature : nullptr;
    /* a row's record is the previous row's changed where they differ: the record and what
       it holds unpacked (its place aside) are the writer's alone */
    static std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> unpacked = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    static std::string                             held;
    static UInt64                                  heldSerial = 0;   /* of the packed symbology held */
    static bool                                    holds = false;
    const QXLIB_ELEMENTSYMBOLOGY*                  symbology = nullptr;
    if (entry->feature)
        symbology = &entry->feature->dialog.required;
    else if (entry->packed)
    {
        /* a serial names one packed symbology's bytes: no two share one */
        if (!holds || heldSerial != entry->packed->serial)
        {
            unpackOver(entry->packed->bytes, held, holds, *unpacked);
            held = entry->packed->bytes;
            heldSerial = entry->packed->serial;
            holds = true;
        }
        placeInto(entry->place, *unpacked);
        symbology = unpacked.get();
    }
    /* the entries sharing a packed symbology differ only in their places */
    const int status = reportLog_unmatchedFeatureNamed(
        report, designFile, symbology, entry->packed ? entry->packed->serial : 0,
        search, entry->filePos, entry->elementId, context->model,
        name[0] ? name : nullptr, nullptr, entry->count, description[0] ? description : nullptr,
        secondText[0] ? secondText : nullptr, context->kind);

    const TChar* question = TEXT("Abort writing the Individual Error report ?");
    switch (context->kind)
    {
    case REPORT_TABLE_ErrorSummary: question = TEXT("Abort writing the Error Summary report ?"); break;
    case REPORT_TABLE_FeatureSummary: question = TEXT("Abort writing the Feature Summary report ?"); break;
    case REPORT_TABLE_SearchReplace: question = TEXT("Abort writing the Search-Replace report ?"); break;
    case REPORT_TABLE_MatchList: question = TEXT("Abort writing the Match List report ?"); break;
    case REPORT_TABLE_MatchSummary: question = TEXT("Abort writing the Match Summary report ?"); break;
    default: break;
    }
    if (mainUtility_handleUserAbort(question, graphicalRun()))
    {
        sWriterAborted = true;
        return QX_ERROR;
    }
    return status;
}

int report_scanModel(DgnModelRefP model, const TChar* report, const TChar* reportName, int* fileErrors,
                     UInt32* numErrors, UInt32* numPassed, ClipVectorPtr fenceClip, ClipVectorPtr refClip,
                     bool clipByBorder, bool* abort, const WChar* designFile, const WChar* levels, int listPosition,
                     int listCount)
{
    if (!model)
        return 0;
    DICTIONARY_SETTINGS_REPORT&       settings = gSettings.dialog.report;
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    const auto makeList = [](Int32 on) {
        return on ? qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0) : nullptr;
    };
    ScanRun run;
    run.model = model;
    run.graphical = graphicalRun();
    run.summary = settings.iFeatureSummary != 0;
    run.tally.features = makeList(settings.iFeatureSummary);
    run.tally.allErrors = makeList(settings.iAllErrors);
    run.tally.errorSummary = makeList(settings.iErrorSummary);
    run.tally.passed = numPassed;
    run.tally.fileErrors = fileErrors;
    run.tally.numErrors = numErrors;
    const auto destroyLists = [&run] {
        report_destroyList(&run.tally.features);
        report_destroyList(&run.tally.allErrors);
        run.tally.errorRows.releaseAll();
        report_destroyList(&run.tally.errorSummary);
    };

    LevelFilter          filter(model, levels);
    ConformGetNextErrorS ctx{};
    ScanCriteria*        scan = qxScan_createScanElmDSPIterator(
        model, filter.codeText(), filter.nameText(), nullptr, filter.mask, 0, scan_setLastSavedElementTypes,
        QXSTRING_WILDCARD_Level(config.iWildcardType), false, conformCallback_elmDscr, &ctx);
    if (!scan)
    {
        destroyLists();
        return 0;
    }

    const bool active = mdlModelRef_isActiveModel(model);
    WChar      shown[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
    qxDgnFile_getDisplayName(shown, model, false, true);
    WChar progress[QXDGNFILE_DISPLAYNAME_SIZE + 64];
    std::swprintf(progress, QXDGNFILE_DISPLAYNAME_SIZE + 64,
                  active ? L"Scanning Master File: (%d/%d) '%ls'" : L"Scanning Ref Model: (%d/%d) '%ls'",
                  listPosition + 1, listCount, shown);
    const bool bar = run.graphical && !qxDialog_statusGetCompletionBarDBSP();
    if (bar)
    {
        std::vector<TChar> text(sizeof progress / sizeof progress[0], 0);
        qxTChar_fromwcs(text.data(), progress, text.size() - 1);
        qxDialog_statusOpenCompletionBar(text.data());
    }
    if (active && settings.iAddUndisplayedRefs)
        loadReferences(model);

    scan_clearStats(&gSettings.dialog.tools.scanStats);
    if (clipByBorder && config.cBorderSheetsPlotShapeP && *config.cBorderSheetsPlotShapeP &&
        (config.bBorderSheetsPlotShapeExists || config.bBorderSheetsIgnoreOutside ||
         config.bBorderSheetsDisallowOutside))
        clipBorder_findAll(&ctx.clipArray, config.cBorderSheetsPlotShapeP, config.cBorderSheetsP,
                           config.bBorderSheetsPlotShapeExists, nullptr);
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    ctx.firstGraphicPos = first;
    ctx.lastGraphicPos = last;
    ctx.fenceClip = fenceClip;
    ctx.borderClip = refClip.IsValid() ? &refClip : nullptr;
    run.errorScale = tools_getErrorScale(model);
    ctx.errorScale = run.errorScale;
    ctx.errorTolerance = comSymb_getGlobalErrorUors();
    ctx.symbology = run.engineRecord.get();
    ctx.completionBar = true;   /* never the Conform dialog's message */
    fillPeriod(ctx, model);
    ctx.featureList = run.summary ? nullptr : gSettings.featureForest;
    ctx.ownerReadsStops = true;   /* every stop's element is read whole below */

    int status = 0;
    {
        /* the model's shared values and the forest's match lists hold for the whole scan;
           what a stop writes to the report is read whole all the same */
        ComSymbForestScope              forestScope;
        std::optional<ComSymbScanScope> scanScope;
        if (gSettings.featureForest)
            scanScope.emplace(gSettings.featureForest);
        else
            scanScope.emplace();
        UInt32 lastPos = 0;
        UInt64 lastId = 0;
        for (;;)
        {
            ctx.unmatchedElementId = 0;
            conform_getNextUnmatched(scan, &run.pos, model, clipByBorder ? &ctx.clipArray : nullptr, false);
            if (!run.pos.resumeFilePos)
                break;
            mdlSystem_pumpMessages();
            const UInt32 stopPos = run.pos.unmatchedFilePos;
            const UInt64 stopId = run.pos.unmatchedElementId;
            if (stopPos == lastPos && stopId == lastId)
            {
                ++run.pos.resumeFilePos;
                break;
            }
            lastPos = stopPos;
            lastId = stopId;
            run.handleStop();
            if (mainUtility_handleUserAbort(TEXT("Abort Report Generation ?"), run.graphical))
            {
                settings.biAbortReport = true;
                break;
            }
        }
    }
    if (settings.biAbortReport)
    {
        if (abort)
            *abort = true;
        status = QX_ERROR;
    }
    if (numPassed)
        *numPassed += UInt32(gSettings.dialog.tools.scanStats.counts[SCAN_STAT_MATCHED]);
    if (bar)
        qxDialog_statusCloseCompletionBar();

    WChar reportWide[256] = L"", nameWide[256] = L"";
    qxTChar_towcs(reportWide, report ? report : TEXT(""), 255);
    qxTChar_towcs(nameWide, reportName ? reportName : TEXT(""), 255);
    const struct
    {
        QXLIB_LINKEDLISTNODE* list;
        EntryBlocks*          blocks;
        int                   size;
        int                   kind;
        const wchar_t*        progress;
    } lists[] = {
        {run.tally.features, nullptr, run.tally.sizes[0], REPORT_TABLE_FeatureSummary,
         L"Writing %d entries to Feature Summary"},
        {run.tally.allErrors, &run.tally.errorRows, int(run.tally.errorRows.size()), REPORT_TABLE_AllErrors,
         L"Writing %d entries to Detailed Error Report"},
        {run.tally.errorSummary, nullptr, run.tally.sizes[2], REPORT_TABLE_ErrorSummary,
         L"Writing %d entries to Error Summary"},
    };
    /* the model's rows are written together under settings that hold */
    const bool textsKept = reportLog_beginSymbologyTexts();
    for (const auto& l : lists)
        if (writeList(l.list, l.blocks, l.size, l.kind, l.progress, reportWide, nameWide, designFile, model,
                      run.graphical) != 0)
        {
            if (abort)
                *abort = true;
            status = QX_ERROR;
            break;
        }
    if (textsKept)
        reportLog_endSymbologyTexts();

    qxScan_destroyScanItem(&scan);
    ctx.fenceClip = nullptr;
    clipBorder_freeClipArray(&ctx.clipArray);
    destroyLists();
    return status;
}
