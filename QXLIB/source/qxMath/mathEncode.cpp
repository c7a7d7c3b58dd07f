/* CRC-32, the stored SHA-1 digest and the string hash. */
#include <array>
#include <cstring>
#include <memory>
#include <zlib.h>
#include "qxFile.h"
#include "mathEncode.h"

/*----------------------------------------------------------------------------------
  CRC-32 (IEEE 802.3, reflected): eight bytes a step for buffers of element size, zlib's
  (the same standard CRC, faster from about half a kilobyte) for longer ones
----------------------------------------------------------------------------------*/
static const UInt64 kZlibFrom = 512;
using CrcTables = std::array<std::array<UInt32, 256>, 8>;

static constexpr CrcTables makeCrcTables()
{
    CrcTables t{};
    for (UInt32 i = 0; i < 256; ++i)
    {
        UInt32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (UInt32 i = 0; i < 256; ++i)
        for (int s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

static constexpr CrcTables crcTables = makeCrcTables();

static inline UInt32 loadLE32(const UInt8* p)
{
    return static_cast<UInt32>(p[0]) | static_cast<UInt32>(p[1]) << 8 | static_cast<UInt32>(p[2]) << 16 |
           static_cast<UInt32>(p[3]) << 24;
}

UInt32 qxMath_calcCRC32(UInt32 seed, const void* data, UInt64 length)
{
    if (!data)
        return 0;
    const UInt8* p = static_cast<const UInt8*>(data);
    if (length >= kZlibFrom)
        return static_cast<UInt32>(crc32_z(seed, p, static_cast<z_size_t>(length)));
    const auto& t = crcTables;
    UInt32 c = ~seed;
    for (; length >= 8; length -= 8, p += 8)
    {
        UInt32 lo = loadLE32(p) ^ c;
        UInt32 hi = loadLE32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; length; --length, ++p)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

UInt32 qxMath_calcCRCFromFile(UInt32 seed, const WChar* path)
{
    FILE* f = qxFile_wfopen(path, L"rb");
    if (!f)
        return seed;
    UInt8 piece[2048];
    UInt32 crc = seed;
    size_t n;
    while ((n = qxFile_fread(piece, 1, sizeof piece, f)) > 0)
        crc = qxMath_calcCRC32(crc, piece, n);
    qxFile_wfclose(f);
    return crc;
}

/* The file's bytes read once, in binary: text mode would copy the whole file to fold its
   CR LF pairs, and the line count needs every byte before the first one is checksummed. */
struct FileBytes
{
    std::unique_ptr<UInt8[]> data;   /* not zeroed: every byte used is read */
    size_t                   size = 0;
};

static bool readWholeFile(FileBytes& bytes, const WChar* path)
{
    FILE* f = qxFile_wfopen(path, L"rb");
    if (!f)
        return false;
    /* the size it has now, then whatever more a growing file holds */
    Int32 now = qxFile_fseek(f, 0, SEEK_END) == 0 ? qxFile_ftell(f) : 0;
    qxFile_rewind(f);
    size_t room = now > 0 ? size_t(now) + 1 : 65536;
    bytes.data.reset(new UInt8[room]);
    size_t n;
    while ((n = qxFile_fread(bytes.data.get() + bytes.size, 1, room - bytes.size, f)) > 0)
    {
        bytes.size += n;
        if (bytes.size == room)
        {
            std::unique_ptr<UInt8[]> more(new UInt8[room * 2]);
            std::memcpy(more.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(more);
            room *= 2;
        }
    }
    qxFile_wfclose(f);
    return true;
}

UInt32 qxMath_calcCRCFromTextFileExt(UInt32 seed, const WChar* path, int skipStart, int skipEnd)
{
    FileBytes bytes;
    if (!readWholeFile(bytes, path))
        return 0xFFFFFFFF;
    UInt8* const p = bytes.data.get();
    const size_t size = bytes.size;

    /* lines: every line feed ends one, and an unterminated tail is one more. The included
       lines are found from both ends, so the lines between are not counted one by one */
    size_t begin = 0;
    for (int k = 0; k < skipStart; ++k)
    {
        const void* nl = std::memchr(p + begin, '\n', size - begin);
        if (!nl)
            return seed;
        begin = size_t(static_cast<const UInt8*>(nl) - p) + 1;
    }
    size_t end = size;
    int back = skipEnd;
    if (back > 0 && size && p[size - 1] != '\n')
    {
        /* the unterminated tail is the last of the skipped lines */
        while (end > 0 && p[end - 1] != '\n')
            --end;
        --back;
    }
    for (; back > 0 && end > 0; --back)
    {
        --end;   /* the line feed that ends this line, then back to its start */
        while (end > 0 && p[end - 1] != '\n')
            --end;
    }
    if (end <= begin)
        return seed;

    /* a CR before a line feed is not a byte of the line, as text mode reads it: such CRs are
       squeezed out in place, so that the lines go to the CRC in one call */
    UInt8* w = p + begin;
    for (size_t r = begin; r < end;)
    {
        const void* cr = std::memchr(p + r, '\r', end - r);
        size_t stop = cr ? size_t(static_cast<const UInt8*>(cr) - p) : end;
        bool drop = stop + 1 < end && p[stop + 1] == '\n';
        size_t keep = stop - r + (cr && !drop ? 1 : 0);
        if (w != p + r)
            std::memmove(w, p + r, keep);
        w += keep;
        r = cr ? stop + 1 : end;
    }
    return qxMath_calcCRC32(seed, p + begin, UInt64(w - (p + begin)));
}

/*----------------------------------------------------------------------------------
  SHA-1 in its stored form
----------------------------------------------------------------------------------*/
static constexpr UInt32 sha1Initial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

static inline UInt32 rotl(UInt32 x, int n) { return (x << n) | (x >> (32 - n)); }

/* One block compressed from start into out (out may be start). */
static void sha1Compress(UInt32 out[5], const UInt32 start[5], const UInt8* block)
{
    UInt32 w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<UInt32>(block[4 * i]) << 24 | static_cast<UInt32>(block[4 * i + 1]) << 16 |
               static_cast<UInt32>(block[4 * i + 2]) << 8 | static_cast<UInt32>(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    UInt32 a = start[0], b = start[1], c = start[2], d = start[3], e = start[4];
    for (int i = 0; i < 80; ++i)
    {
        UInt32 f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6;
        UInt32 t = rotl(a, 5) + f + e + k + w[i];
        e = d, d = c, c = rotl(b, 30), b = a, a = t;
    }
    out[0] = start[0] + a, out[1] = start[1] + b, out[2] = start[2] + c, out[3] = start[3] + d, out[4] = start[4] + e;
}

int qxMath_calcSHA1(UInt32 digest[5], const void* data, UInt64 length, bool chain)
{
    if (!data || !digest)
        return 0;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    UInt64 full = length / 64;
    size_t tail = static_cast<size_t>(length % 64);

    /* the padded end: the data's tail, 0x80, zeros, the bit count in the last 8 bytes */
    UInt8 end[128] = {};
    size_t endSize = tail >= 56 ? 128 : 64;
    std::memcpy(end, bytes + full * 64, tail);
    end[tail] = 0x80;
    UInt64 bits = length * 8;
    for (int i = 0; i < 8; ++i)
        end[endSize - 1 - i] = static_cast<UInt8>(bits >> (8 * i));

    UInt32 state[5];
    if (!chain)
    {
        /* every block starts afresh, so only the last one decides the result */
        sha1Compress(state, sha1Initial, end + endSize - 64);
    }
    else
    {
        std::memcpy(state, sha1Initial, sizeof state);
        for (UInt64 i = 0; i < full; ++i)
            sha1Compress(state, state, bytes + i * 64);
        for (size_t off = 0; off < endSize; off += 64)
            sha1Compress(state, state, end + off);
    }
    std::memcpy(digest, state, sizeof state);
    return 0;
}

/*----------------------------------------------------------------------------------
  The string hash
----------------------------------------------------------------------------------*/
UInt32 qxMath_encodeAString(const char* text)
{
    if (!text || !*text)
        return 0;
    const UInt32* m = QXMATH_ENCODE_MULTIPLIERS;
    UInt32 h = m[2] * m[4] * m[6] * m[8] * m[10];
    for (UInt32 i = 0; text[i]; ++i)
    {
        int r = static_cast<signed char>(text[i]) % 15;
        if (r < 0)
            r += 15;   /* bytes from 0x80 take the non-negative remainder */
        h = h * m[r] + i;
    }
    return h;
}
