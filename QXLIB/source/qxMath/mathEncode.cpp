/* CRC-32, the stored SHA-1 digest and the string hash. */
#include <array>
#include <cstring>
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

UInt32 qxMath_calcCRCFromTextFileExt(UInt32 seed, const WChar* path, int skipStart, int skipEnd)
{
    FILE* f = qxFile_wfopen(path, L"r");
    if (!f)
        return 0xFFFFFFFF;
    UInt8 piece[2048];
    size_t n;

    /* lines: every line feed ends one, and an unterminated tail is one more */
    Int64 lines = 0;
    UInt8 last = '\n';
    while ((n = qxFile_fread(piece, 1, sizeof piece, f)) > 0)
    {
        for (size_t i = 0; i < n; ++i)
            lines += piece[i] == '\n';
        last = piece[n - 1];
    }
    lines += last != '\n';
    Int64 lastIncluded = lines - skipEnd;
    if (static_cast<Int64>(skipStart) + skipEnd >= lines)
    {
        qxFile_wfclose(f);
        return seed;
    }

    qxFile_rewind(f);
    UInt32 crc = seed;
    Int64 line = 1;
    while (line <= lastIncluded && (n = qxFile_fread(piece, 1, sizeof piece, f)) > 0)
    {
        /* feed each run of included bytes in one call */
        size_t runStart = 0;
        bool inRun = line > skipStart;
        for (size_t i = 0; i < n && line <= lastIncluded; ++i)
        {
            if (piece[i] != '\n')
                continue;
            if (inRun)
                crc = qxMath_calcCRC32(crc, piece + runStart, i + 1 - runStart);
            ++line;
            runStart = i + 1;
            inRun = line > skipStart && line <= lastIncluded;
        }
        if (inRun && line <= lastIncluded && runStart < n)
            crc = qxMath_calcCRC32(crc, piece + runStart, n - runStart);
    }
    qxFile_wfclose(f);
    return crc;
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
