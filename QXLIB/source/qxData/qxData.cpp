/* Element data: the blob codec, chunk elements in the active model and blob files. */
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <vector>
#include "mdlCnv.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlScan.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxFile.h"
#include "qxTChar.h"

/*----------------------------------------------------------------------------------
  Byte order and the stored text forms
----------------------------------------------------------------------------------*/
static inline void put16(UInt8* p, UInt32 v) { p[0] = UInt8(v); p[1] = UInt8(v >> 8); }
// Shifts fix the byte order whatever the machine's own: 0x12345678 is stored as 78 56 34 12. p
// needs no alignment.
static inline void put32(UInt8* p, UInt32 v) { for (int i = 0; i < 4; ++i) p[i] = UInt8(v >> (8 * i)); }
static inline UInt16 get16(const UInt8* p) { return UInt16(p[0] | p[1] << 8); }
static inline UInt32 get32(const UInt8* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }

/* Windows-1252 0x80 to 0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for themselves. */
static const WChar kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The 32-entry table is searched for characters outside the two ranges that map to themselves; the
// slot number gives the byte. The euro sign 0x20AC sits in slot 0 and becomes 0x80.
static UInt8 toCp1252(WChar c)
{
    // 0x80 to 0x9F must not pass here: 0x81 finds itself in slot 1 of the table, while 0x85 is not
    // in it and ends as '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return UInt8(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return UInt8(0x80 + i);
    // A character without a counterpart still yields one byte, so sizes worked out from the text's
    // length hold.
    return '?';
}

// The inverse table lookup; bytes outside 0x80 to 0x9F have the same number as their character.
static WChar fromCp1252(UInt8 b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : WChar(b); }

/* 16-bit units of a wide character */
static int unitsOf(WChar c) { return UInt32(c) > 0xFFFF ? 2 : 1; }

/*----------------------------------------------------------------------------------
  Appending
----------------------------------------------------------------------------------*/
/* Room for n more bytes; the start of the new room, or null with the blob dropped. */
static UInt8* grow(UInt8** data, UInt64* size, UInt64 n)
{
    // The block may move, so pointers into the old blob are invalid after any append.
    UInt8* block = static_cast<UInt8*>(dlmSystem_mdlRealloc(*data, size_t(*size + n)));
    if (!block)
    {
        // A failed reallocation leaves the old block allocated. Freeing it and clearing *data is
        // how the inserts that return nothing report failure; *size keeps its old value, so
        // callers must test *data.
        dlmSystem_mdlFree(*data);
        *data = nullptr;
        return nullptr;
    }
    *data = block;
    // The new room starts at the old size, so this has to be taken before *size advances.
    UInt8* at = block + *size;
    *size += n;
    return at;
}

void qxData_insertByte(UInt8** data, UInt64* size, int value)
{
    if (!data || !size)
        return;
    // Just the low 8 bits of value are kept: 0x103 is stored as 03.
    if (UInt8* at = grow(data, size, 1))
        *at = UInt8(value);
}

void qxData_insertUnsignedShort(UInt8** data, UInt64* size, const UInt16* value)
{
    if (!data || !size || !value)
        return;
    if (UInt8* at = grow(data, size, 2))
        put16(at, *value);
}

void qxData_insertInt(UInt8** data, UInt64* size, const Int32* value)
{
    if (!data || !size || !value)
        return;
    // The cast keeps the two's complement pattern, so -1 is stored as FF FF FF FF and
    // qxData_decodeInt gets it back.
    if (UInt8* at = grow(data, size, 4))
        put32(at, UInt32(*value));
}

void qxData_insertLongInt(UInt8** data, UInt64* size, const UInt32* value)
{
    if (!data || !size || !value)
        return;
    if (UInt8* at = grow(data, size, 4))
        put32(at, *value);
}

void qxData_insertDouble(UInt8** data, UInt64* size, const double* value)
{
    if (!data || !size || !value)
        return;
    // The host's converter writes the number's file form straight into the 8 new bytes.
    if (UInt8* at = grow(data, size, 8))
        mdlCnv_doubleToFileFormat(at, value);
}

// Stores one Windows-1252 byte a character and a zero byte, with no length in front;
// qxData_decodeString finds the end by that zero. A null text adds nothing, an empty one adds the
// zero byte.
void qxData_insertString(UInt8** data, UInt64* size, const TChar* text)
{
    if (!data || !size || !text)
        return;
#if QX_WIDE_TEXT
    const WChar* wide = text;
#else
    WString converted;
    // converted owns the characters that wide points to, so it has to live until the copy loop is
    // done.
    converted.AssignA(text);
    const WChar* wide = converted.c_str();
#endif
    size_t n = wcslen(wide);
    UInt8* at = grow(data, size, n + 1);
    if (!at)
        return;
    for (size_t i = 0; i < n; ++i)
        at[i] = toCp1252(wide[i]);
    at[n] = 0;
}

// Works in two passes over the text, first counting 16-bit units and then writing them, so that
// the blob grows once and by the exact size. The stored form is little-endian UTF-16 with a zero
// unit at the end.
void qxData_insertWideCharString(UInt8** data, UInt64* size, const MSWChar* text)
{
    if (!data || !size || !text)
        return;
    size_t units = 0;
    for (const MSWChar* p = text; *p; ++p)
        units += unitsOf(*p);
    // Two bytes a unit plus two for the closing zero unit; both loops must agree on which
    // characters take two units.
    UInt8* at = grow(data, size, 2 * units + 2);
    if (!at)
        return;
    for (const MSWChar* p = text; *p; ++p)
    {
        UInt32 c = UInt32(*p);
        if (c > 0xFFFF)
        {
            // Splits the character into a surrogate pair. For 0x1F600 the rest is 0xF600: its
            // upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
            c -= 0x10000;
            put16(at, 0xD800 + (c >> 10));
            put16(at + 2, 0xDC00 + (c & 0x3FF));
            at += 4;
        }
        else
        {
            put16(at, c);
            at += 2;
        }
    }
    put16(at, 0);
}

// A zero length is an error that leaves the blob alone, whereas a failed allocation drops it.
// bytes must not point into *data, because growing may move that block before the copy.
int qxData_insertByteArray(UInt8** data, UInt64* size, const void* bytes, UInt64 length)
{
    if (!data || !size || !bytes || length == 0)
        return QX_ERROR;
    UInt8* at = grow(data, size, length);
    if (!at)
        return QX_ERROR;
    std::memcpy(at, bytes, size_t(length));
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Reading
----------------------------------------------------------------------------------*/
void qxData_decodeUnsignedShort(UInt16* value, const UInt8* data, UInt64* cursor)
{
    // No size is passed to the decode functions, so the caller must know that the value lies
    // within the data. With a null argument neither the value nor the cursor changes.
    if (!value || !data || !cursor)
        return;
    *value = get16(data + *cursor);
    *cursor += 2;
}

void qxData_decodeInt(Int32* value, const UInt8* data, UInt64* cursor)
{
    if (!value || !data || !cursor)
        return;
    *value = Int32(get32(data + *cursor));
    *cursor += 4;
}

void qxData_decodeLongInt(UInt32* value, const UInt8* data, UInt64* cursor)
{
    if (!value || !data || !cursor)
        return;
    *value = get32(data + *cursor);
    *cursor += 4;
}

void qxData_decodeDouble(double* value, const UInt8* data, UInt64* cursor)
{
    if (!value || !data || !cursor)
        return;
    mdlCnv_doubleFromFileFormat(value, data + *cursor);
    *cursor += 8;
}

void qxData_decodeString(TChar* text, const UInt8* data, UInt64* cursor)
{
    if (!text || !data || !cursor)
        return;
    // Reading goes on to the first zero byte. Blobs built by qxData_ConstructRawDataFromFile or
    // qxData_loadRawDataFromFile have zero bytes after their end, which stop a text that lacks its
    // own.
    const UInt8* p = data + *cursor;
    // n counts stored bytes, not converted ones, so the cursor moves by the record's size even
    // where the host's text is longer.
    size_t n = 0;
#if QX_WIDE_TEXT
    for (; p[n]; ++n)
        text[n] = fromCp1252(p[n]);
    text[n] = 0;
#else
    WString wide;
    for (; p[n]; ++n)
        wide.push_back(fromCp1252(p[n]));
    /* at most 4 bytes a character in the host's code page */
    size_t room = wide.size() * 4 + 1;
    mdlCnv_convertUnicodeToMultibyte(wide.c_str(), -1, text, room > INT_MAX ? INT_MAX : int(room));
#endif
    *cursor += n + 1;
}

// Reverses qxData_insertWideCharString: surrogate pairs are joined into one character, so out can
// run behind units. The cursor moves by the units read plus the zero unit.
void qxData_decodeWideCharString(MSWChar* text, const UInt8* data, UInt64* cursor)
{
    if (!text || !data || !cursor)
        return;
    const UInt8* p = data + *cursor;
    size_t units = 0, out = 0;
    for (UInt32 u; (u = get16(p + 2 * units)) != 0; ++units)
    {
        // The next unit is looked at just after a high surrogate, which is not zero, so this reads
        // no further than the terminator. A surrogate without its partner is kept as it stands.
        UInt32 lo = u >= 0xD800 && u < 0xDC00 ? get16(p + 2 * units + 2) : 0;
        if (lo >= 0xDC00 && lo < 0xE000)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            text[out++] = MSWChar(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
            // The pair used two units; the loop itself steps over the first.
            ++units;
        }
        else
            text[out++] = MSWChar(u);
    }
    text[out] = 0;
    *cursor += 2 * units + 2;
}

// A zero length fails and leaves the cursor where it was, as in qxData_insertByteArray.
int qxData_decodeByteArray(void* bytes, UInt64* cursor, const UInt8* data, UInt64 length)
{
    if (!bytes || !cursor || !data || length == 0)
        return QX_ERROR;
    std::memcpy(bytes, data + *cursor, size_t(length));
    *cursor += length;
    return QX_SUCCESS;
}

void qxData_convertDoublesToRawFormat(UInt8* raw, const double* values, int count)
{
    // Null pointers or a count of zero or less make this do nothing. raw needs 8 bytes for each
    // value.
    for (int i = 0; raw && values && i < count; ++i)
        mdlCnv_doubleToFileFormat(raw + 8 * i, values + i);
}

void qxData_convertRawFormatToDoubles(const UInt8* raw, double* values, int count)
{
    for (int i = 0; raw && values && i < count; ++i)
        mdlCnv_doubleFromFileFormat(values + i, raw + 8 * i);
}

/*----------------------------------------------------------------------------------
  Chunk elements
----------------------------------------------------------------------------------*/
enum
{
    // Byte offsets in a chunk element. The data starts right after the 42-byte head, and the size
    // field holds the exact number of data bytes without padding.
    kTypeAt = 0, kSignatureAt = 32, kRecordAt = 36, kIndexAt = 38, kChunkSizeAt = 40, kDataAt = 42
};

// Where a chunk lies in the file and its place in the blob; the two orders can differ.
struct ChunkRef
{
    UInt32 pos;
    UInt16 index;
};

/* The record's chunks in scan (file) order, read through el; stops at the first one when
   asked. */
static void findChunks(std::vector<ChunkRef>& found, int recordId, DgnModelRefP model, MSElement* el, bool firstOnly)
{
    // el is scratch space: each element read overwrites it. An unusable model or id, or a scan
    // that cannot be set up, gives an empty list just like a record without chunks.
    found.clear();
    if (!model || recordId < 0 || recordId > QXDATA_RECORD_MAX)
        return;
    ScanCriteriaP criteria = mdlScanCriteria_create();
    if (!criteria)
        return;
    BitMaskP levels = nullptr;
    LevelId highest = 0;
    // Without a usable highest level the mask gets a capacity of 64.
    if (mdlLevel_getHighestLevelId(&highest, model) != SUCCESS || highest == 0)
        highest = 64;
    if (mdlScanCriteria_setModel(criteria, model) == SUCCESS && mdlBitMask_create(&levels, false) == SUCCESS)
    {
        mdlBitMask_ensureCapacity(levels, highest);
        // Mask bits count from 0 and levels from 1.
        mdlBitMask_setBit(levels, QXDATA_LEVEL - 1, true);
        mdlScanCriteria_setLevelTest(criteria, levels, true);
        mdlScanCriteria_addSingleElementTypeTest(criteria, MICROSTATION_ELM);
        // One file position for each scan call, so a full buffer means that the scan may have more
        // to give.
        mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
        for (;;)
        {
            UInt32 pos = 0, at = 0;
            int count = 1;
            int st = mdlScanCriteria_scan(criteria, &pos, &count, &at);
            // A hit is handled before the status is tested, since the last call can deliver one
            // too. The scan filters by level and type; signature and record id have to be read
            // from the element, and the size test comes first so that the head fields exist.
            if (count > 0 && mdlElement_read(el, model, pos) == SUCCESS && mdlElement_size(el) >= kDataAt &&
                get16(el->bytes + kTypeAt) == MICROSTATION_ELM && get16(el->bytes + kSignatureAt) == QXDATA_SIGNATURE &&
                get16(el->bytes + kRecordAt) == recordId)
            {
                found.push_back({pos, get16(el->bytes + kIndexAt)});
                if (firstOnly)
                    break;
            }
            if (st != BUFF_FULL)
                break;
        }
    }
    mdlScanCriteria_free(criteria);
}

// The buffer is not initialised. The caller owns it and frees it with dlmSystem_mdlFree; null
// means no memory.
static MSElement* newElementBuffer() { return static_cast<MSElement*>(dlmSystem_mdlMalloc(sizeof(MSElement))); }

/* chunk index of recordId holding n bytes, in the record layout of the format */
static void buildChunk(MSElement* el, int recordId, UInt32 index, const UInt8* bytes, UInt32 n)
{
    // Element size in 16-bit words: the 42-byte head plus n, rounded up. n = 5 gives 24 words,
    // which is 48 bytes: 42 + 5 + 1 of padding.
    UInt32 words = (n + 43) / 2;
    // The buffer still holds the element read or built before, so head fields not set below must
    // be cleared.
    std::memset(el->bytes, 0, kDataAt);
    put16(el->bytes + kTypeAt, MICROSTATION_ELM);
    put32(el->bytes + 4, words);
    put32(el->bytes + 8, words);
    put32(el->bytes + 12, QXDATA_LEVEL);
    put16(el->bytes + kSignatureAt, QXDATA_SIGNATURE);
    put16(el->bytes + kRecordAt, UInt32(recordId));
    put16(el->bytes + kIndexAt, index);
    // The exact count, which lets the reader drop the padding byte of an odd chunk.
    put16(el->bytes + kChunkSizeAt, n);
    std::memcpy(el->bytes + kDataAt, bytes, n);
    if (n % 2)
        el->bytes[kDataAt + n] = 0;
}

// Overwrites the record's existing chunks in place, adds elements when the new data needs more and
// deletes the surplus when it needs fewer. With three chunks on file, two new ones rewrite two and
// delete the third; five rewrite three and add two.
int qxData_StoreDataInDesignFile(int recordId, const UInt8* data, UInt64 length)
{
    /* a larger id would land on another record's chunks; more chunks than the 16-bit
       index counts would overwrite the first ones */
    if (length == 0 || !data || recordId < 0 || recordId > QXDATA_RECORD_MAX)
        return QX_ERROR;
    // Rounds up: a length of exactly QXDATA_CHUNK_MAX gives 1, one byte more gives 2. It relies on
    // length not being 0, which would wrap around.
    UInt64 chunks = (length - 1) / QXDATA_CHUNK_MAX + 1;
    if (chunks > 65536)
        return QX_ERROR;
    DgnModelRefP model = mdlModelRef_getActive();
    MSElement* el = model ? newElementBuffer() : nullptr;
    if (!el)
        return QX_ERROR;
    std::vector<ChunkRef> existing;
    // The list is in file order, not index order. That is enough here, because each rewritten
    // chunk gets a new index and the reader sorts by it.
    findChunks(existing, recordId, model, el, false);
    int status = QX_SUCCESS;
    for (UInt64 i = 0; i < chunks && status == QX_SUCCESS; ++i)
    {
        UInt64 from = i * QXDATA_CHUNK_MAX;
        buildChunk(el, recordId, UInt32(i), data + from, UInt32(std::min<UInt64>(QXDATA_CHUNK_MAX, length - from)));
        // Both host calls return 0 when they refuse the write, which ends the loop.
        UInt32 written = i < existing.size() ? mdlElement_rewrite(el, nullptr, existing[i].pos) : mdlElement_add(el);
        if (!written)
            status = QX_ERROR;
    }
    // Old chunks are removed once all the new ones are written; left behind, they would be joined
    // to the end of the blob when read.
    for (size_t i = size_t(chunks); status == QX_SUCCESS && i < existing.size(); ++i)
        mdlElement_undoableDelete(nullptr, existing[i].pos, true);
    dlmSystem_mdlFree(el);
    return status;
}

// *size is read as well as set: its value on entry is kept free as that many zero bytes in front
// of the data, so callers wanting the plain blob set it to 0. Null, with *size unchanged, when no
// chunk is found or memory runs out. The caller frees the blob with dlmSystem_mdlFree.
UInt8* qxData_ConstructRawDataFromFile(UInt64* size, int recordId, DgnModelRefP model)
{
    if (!size)
        return nullptr;
    if (!model)
        model = mdlModelRef_getActive();
    MSElement* el = model ? newElementBuffer() : nullptr;
    if (!el)
        return nullptr;
    std::vector<ChunkRef> chunks;
    findChunks(chunks, recordId, model, el, false);
    UInt8* blob = nullptr;
    if (!chunks.empty())
    {
        /* chunks that moved (a rewrite, an undo) still join in index order */
        std::stable_sort(chunks.begin(), chunks.end(), [](const ChunkRef& a, const ChunkRef& b) { return a.index < b.index; });
        UInt64 start = *size;
        // Allocated before any chunk is read, so a record whose chunks are all empty still gives a
        // block rather than null.
        blob = static_cast<UInt8*>(dlmSystem_mdlCalloc(1, size_t(start + QXDATA_ZERO_TAIL)));
        for (size_t i = 0; blob && i < chunks.size(); ++i)
        {
            if (mdlElement_read(el, model, chunks[i].pos) != SUCCESS)
                continue;
            UInt32 bytes = mdlElement_size(el);
            UInt32 room = bytes > kDataAt ? bytes - kDataAt : 0;
            // The stored size is limited to what the element really holds. A 48-byte element has
            // room for 6 bytes; with a stored size of 5 the padding byte stays out.
            UInt32 n = std::min<UInt32>(get16(el->bytes + kChunkSizeAt), room);
            if (n == 0)
                continue;
            UInt8* grown = static_cast<UInt8*>(dlmSystem_mdlRealloc(blob, size_t(*size + n + QXDATA_ZERO_TAIL)));
            if (!grown)
            {
                // The old block survives a failed reallocation. It is freed and *size put back, so
                // the caller does not get part of a record.
                dlmSystem_mdlFree(blob);
                blob = nullptr;
                *size = start;
                break;
            }
            blob = grown;
            std::memcpy(blob + *size, el->bytes + kDataAt, n);
            *size += n;
        }
        // Reallocated bytes are not cleared, so the tail is zeroed after the last chunk. It is not
        // counted in *size.
        if (blob)
            std::memset(blob + *size, 0, QXDATA_ZERO_TAIL);
    }
    dlmSystem_mdlFree(el);
    return blob;
}

// Stops at the first matching chunk. 0 also stands for no active model or no memory.
int qxData_doesDataExist(int recordId, DgnModelRefP model)
{
    if (!model)
        model = mdlModelRef_getActive();
    MSElement* el = model ? newElementBuffer() : nullptr;
    if (!el)
        return 0;
    std::vector<ChunkRef> chunks;
    findChunks(chunks, recordId, model, el, true);
    dlmSystem_mdlFree(el);
    return chunks.empty() ? 0 : 1;
}

void qxData_detachAllData(int recordId)
{
    DgnModelRefP model = mdlModelRef_getActive();
    MSElement* el = model ? newElementBuffer() : nullptr;
    if (!el)
        return;
    std::vector<ChunkRef> chunks;
    findChunks(chunks, recordId, model, el, false);
    // The positions are collected before anything is deleted, so the scan does not run over a
    // model that is changing.
    for (const ChunkRef& c : chunks)
        mdlElement_undoableDelete(nullptr, c.pos, true);
    dlmSystem_mdlFree(el);
}

int qxData_stripAttributesBySignature(MSElement* el, UInt16 signature)
{
    return el ? mdlLinkage_deleteFromElement(el, signature) : 0;
}

/*----------------------------------------------------------------------------------
  Blob files
----------------------------------------------------------------------------------*/
/* The file at path, or the one the user picks with the file dialog. */
static FILE* openBlobFile(const TChar* path, const TChar* title, const TChar* filter, int option, bool save)
{
    // A given path bypasses the dialog, and title, filter and option are then unused. Binary mode
    // keeps the bytes from being translated.
    if (path)
        return qxFile_fopen(path, save ? TEXT("wb") : TEXT("rb"));
    WChar chosen[MAXFILELENGTH] = L"";
#if QX_WIDE_TEXT
    const WChar* titleW = title;
    const WChar* filterW = filter;
#else
    WChar titleBuf[MAXFILELENGTH], filterBuf[MAXFILELENGTH];
    // The comma expression converts into the buffer and then yields it; a null title or filter
    // stays null. The buffers are declared at this level because the dialog call below reads them.
    const WChar* titleW = title ? (qxTChar_towcs(titleBuf, title, MAXFILELENGTH - 1), titleBuf) : nullptr;
    const WChar* filterW = filter ? (qxTChar_towcs(filterBuf, filter, MAXFILELENGTH - 1), filterBuf) : nullptr;
#endif
    if (qxDialog_requestSingleFile(chosen, nullptr, filterW, titleW, save, option) != QX_SUCCESS)
        return nullptr;
    return qxFile_wfopen(chosen, save ? L"wb" : L"rb");
}

// Writes an 8-byte head, the record id and then the length, both 32-bit little-endian, followed by
// the data. Null data is accepted with a length of 0 and gives a file of just the head.
int qxData_saveRawDataToFile(const UInt8* data, UInt64 length, int recordId, const TChar* title,
                             const TChar* filter, const TChar* path, int option)
{
    // Tested before the file is opened, because opening for writing empties an existing file. The
    // length must fit the head's 32-bit field.
    if ((!data && length) || length > UINT32_MAX)
        return QX_ERROR;
    FILE* f = openBlobFile(path, title, filter, option, true);
    if (!f)
        return QX_ERROR;
    UInt8 head[8];
    put32(head, UInt32(recordId));
    put32(head + 4, UInt32(length));
    bool ok = qxFile_fwrite(head, 1, 8, f) == 8 && (!length || qxFile_fwrite(data, 1, size_t(length), f) == length);
    // The close stands first so that it runs even after a failed write; buffered bytes may reach
    // the disk, or fail to, just at this point.
    ok = qxFile_fclose(f) == 0 && ok;
    return ok ? QX_SUCCESS : QX_ERROR;
}

// On failure *data is null and *size unchanged, but *recordId is already set if the head could be
// read. On success the caller owns the block.
int qxData_loadRawDataFromFile(UInt8** data, UInt64* size, int* recordId, const TChar* title,
                               const TChar* filter, const TChar* path, int option)
{
    if (!data || !size || !recordId)
        return QX_ERROR;
    *data = nullptr;
    FILE* f = openBlobFile(path, title, filter, option, false);
    if (!f)
        return QX_ERROR;
    UInt8 head[8];
    UInt8* blob = nullptr;
    bool ok = qxFile_fread(head, 1, 8, f) == 8;
    if (ok)
    {
        *recordId = Int32(get32(head));
        UInt32 length = get32(head + 4);
        /* a length beyond the file is damage, not an allocation to attempt */
        ok = qxFile_fseek(f, 0, SEEK_END) == 0;
        Int32 end = qxFile_ftell(f);
        // end >= 8 also rejects a failed position query and keeps the subtraction from going below
        // zero. A file of 108 bytes allows a length up to 100; bytes beyond the stated length are
        // ignored. Reading must resume at 8 after the seek to the end.
        ok = ok && end >= 8 && length <= UInt32(end - 8) && qxFile_fseek(f, 8, SEEK_SET) == 0;
        if (ok)
        {
            blob = static_cast<UInt8*>(dlmSystem_mdlMalloc(size_t(length) + QXDATA_ZERO_TAIL));
            ok = blob && qxFile_fread(blob, 1, length, f) == length;
        }
        if (ok)
        {
            // Zero bytes past the counted size, as after a blob read from the model, so string
            // decoding ends there at the latest.
            std::memset(blob + length, 0, QXDATA_ZERO_TAIL);
            *data = blob;
            *size = length;
        }
    }
    qxFile_fclose(f);
    if (!ok)
        dlmSystem_mdlFree(blob);
    return ok ? QX_SUCCESS : QX_ERROR;
}

/*----------------------------------------------------------------------------------
  Stored single-byte text fields
----------------------------------------------------------------------------------*/
/* fields up to this many characters convert without the heap */
#define QXDATA_FIELD_STACK 1024

// Cuts the text to fieldBytes - 1 characters and clears the rest of the field, so no old bytes
// remain in a stored record. "ABCDE" into 4 bytes gives A, B, C and a zero, and returns 3. A null
// text clears the whole field.
size_t qxData_wideToCp1252Field(char* field, size_t fieldBytes, const WChar* text)
{
    if (!field || fieldBytes == 0)
        return 0;
    size_t n = 0;
    for (; text && n < fieldBytes - 1 && text[n]; ++n)
        field[n] = char(toCp1252(text[n]));
    memset(field + n, 0, fieldBytes - n);
    return n;
}

// Differs from qxData_wideToCp1252Field in what follows the text: one zero byte is written and the
// bytes after it keep their content.
size_t qxData_wideToZeroCp1252Field(char* field, size_t fieldBytes, const WChar* text)
{
    if (!field || fieldBytes == 0)
        return 0;
    size_t n = 0;
    for (; text && n < fieldBytes - 1 && text[n]; ++n)
        field[n] = char(toCp1252(text[n]));
    field[n] = 0;
    return n;
}

size_t qxData_wideFromCp1252Field(WChar* out, size_t outChars, const char* field, size_t fieldBytes)
{
    if (!out || outChars == 0)
        return 0;
    // A field filled to its last byte has no zero, so the search is bounded by fieldBytes. Four
    // bytes of text into outChars = 3 give two characters and the zero.
    size_t n = std::min(field ? strnlen(field, fieldBytes) : 0, outChars - 1);
    for (size_t i = 0; i < n; ++i)
        out[i] = fromCp1252(UInt8(field[i]));
    out[n] = 0;
    return n;
}

size_t qxData_textToCp1252Field(char* field, size_t fieldBytes, const TChar* text)
{
#if QX_WIDE_TEXT
    return qxData_wideToCp1252Field(field, fieldBytes, text);
#else
    if (!field || fieldBytes == 0)
        return 0;
    /* the host's 8-bit text is multibyte: widen the part that can fit */
    /* widened units: no more than the field holds, nor than the text has */
    const size_t units = std::min(fieldBytes, text ? strlen(text) + 1 : size_t(1));
    WChar stackWide[QXDATA_FIELD_STACK + 1];
    WString heapWide;
    WChar* wide = stackWide;
    // The stack buffer has one element more than this limit. The heap string must stay in scope as
    // long as wide points into it.
    if (units > QXDATA_FIELD_STACK)
    {
        heapWide.resize(units);
        wide = &heapWide[0];
    }
    wide[0] = 0;
    int room = units > INT_MAX ? INT_MAX : int(units);
    // A failed conversion counts as an empty text, so the field is cleared rather than filled from
    // a half-written buffer.
    if (text && mdlCnv_convertMultibyteToUnicode(text, -1, wide, room) <= 0)
        wide[0] = 0;
    return qxData_wideToCp1252Field(field, fieldBytes, text ? wide : nullptr);
#endif
}

size_t qxData_textFromCp1252Field(TChar* out, size_t outChars, const char* field, size_t fieldBytes)
{
#if QX_WIDE_TEXT
    return qxData_wideFromCp1252Field(out, outChars, field, fieldBytes);
#else
    if (!out || outChars == 0)
        return 0;
    // Characters in the field, which need not end in a zero byte.
    size_t length = field ? strnlen(field, fieldBytes) : 0;
    WChar stackWide[QXDATA_FIELD_STACK + 1];
    WString heapWide;
    WChar* wide = stackWide;
    if (length > QXDATA_FIELD_STACK)
    {
        heapWide.resize(length + 1);
        wide = &heapWide[0];
    }
    // Room for the whole field and its zero, so nothing is cut in this step; the limit of out
    // applies in the next one.
    qxData_wideFromCp1252Field(wide, length + 1, field, fieldBytes);
    int room = outChars > INT_MAX ? INT_MAX : int(outChars);
    int written = mdlCnv_convertUnicodeToMultibyte(wide, int(length), out, room);
    if (written <= 0)
    {
        out[0] = 0;
        return 0;
    }
    // The converter's count includes the closing zero. The result is in units of the host's text,
    // so it can exceed the number of characters in the field.
    return size_t(written - 1);
#endif
}
