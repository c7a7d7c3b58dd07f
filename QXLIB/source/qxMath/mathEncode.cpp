/* CRC-32, the stored SHA-1 digest and the string hash. */
#include <array>
#include <cstring>
#include <memory>
#include <zlib.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QXMATH_CRC_FOLD 1
#endif
#include "qxFile.h"
#include "mathEncode.h"

/*----------------------------------------------------------------------------------
  CRC-32 (IEEE 802.3, reflected): folded by carry-less multiplication from 64 bytes where
  the processor has it; otherwise eight bytes a step for buffers of element size and zlib's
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

/* The register (not inverted) carried over the bytes eight a step, then one at a time. */
static inline UInt32 crcSteps(UInt32 c, const UInt8* p, UInt64 length)
{
    const auto& t = crcTables;
    for (; length >= 8; length -= 8, p += 8)
    {
        UInt32 lo = loadLE32(p) ^ c;
        UInt32 hi = loadLE32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; length; --length, ++p)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

#ifdef QXMATH_CRC_FOLD
/* Carry-less multiplication folding (the published method for reflected CRCs): 64 bytes
   a step in four independent lanes, so an element's bytes are not one chain of table
   lookups, each waiting for the last. The register over length bytes, a multiple of 16
   and at least 64. The constants are x^k mod P for the folding distances and the Barrett
   pair (P and floor(x^64 / P)), bit-reflected. */
#define QXMATH_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

QXMATH_FOLD_TARGET static inline __m128i load(const UInt8* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

/* x carried 128 bits onward (by the distance k holds) and the next block added */
QXMATH_FOLD_TARGET static inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

QXMATH_FOLD_TARGET static UInt32 crcFold(UInt32 c, const UInt8* p, UInt64 length)
{
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(c)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; length -= 64, p += 64)
    {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
    }
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    for (; length >= 16; length -= 16, p += 16)
        x1 = fold(x1, k3k4, load(p));
    /* 128 bits to 64, with 32 zero bits appended; then to 32 */
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(k3k4, x1, 0x01), _mm_srli_si128(x1, 8));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), _mm_srli_si128(x1, 4));
    /* Barrett reduction, bit-reflected */
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    return UInt32(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

static const bool kCanFold = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif

/* whether this machine folds a run of that many bytes */
static inline bool folds(UInt64 length)
{
#ifdef QXMATH_CRC_FOLD
    return length >= 64 && kCanFold;
#else
    (void)length;
    return false;
#endif
}

UInt32 qxMath_calcCRC32(UInt32 seed, const void* data, UInt64 length)
{
    if (!data)
        return 0;
    const UInt8* p = static_cast<const UInt8*>(data);
#ifdef QXMATH_CRC_FOLD
    if (folds(length))
    {
        const UInt64 folded = length & ~UInt64(15);
        return ~crcSteps(crcFold(~seed, p, folded), p + folded, length - folded);
    }
#endif
    if (length >= kZlibFrom)
        return static_cast<UInt32>(crc32_z(seed, p, static_cast<z_size_t>(length)));
    return ~crcSteps(~seed, p, length);
}

/* Two registers over the same bytes; of each eight-byte step, the four lookups of the
   second word depend on the data alone and are worked out once for both. */
static void crcPair(UInt32* a, UInt32* b, const UInt8* p, UInt64 length)
{
    const auto& t = crcTables;
    UInt32      ca = ~*a, cb = ~*b;
    for (; length >= 8; length -= 8, p += 8)
    {
        const UInt32 lo = loadLE32(p), hi = loadLE32(p + 4);
        const UInt32 h = t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        const UInt32 xa = lo ^ ca, xb = lo ^ cb;
        ca = t[7][xa & 0xFF] ^ t[6][(xa >> 8) & 0xFF] ^ t[5][(xa >> 16) & 0xFF] ^ t[4][xa >> 24] ^ h;
        cb = t[7][xb & 0xFF] ^ t[6][(xb >> 8) & 0xFF] ^ t[5][(xb >> 16) & 0xFF] ^ t[4][xb >> 24] ^ h;
    }
    for (; length; --length, ++p)
    {
        ca = t[0][(ca ^ *p) & 0xFF] ^ (ca >> 8);
        cb = t[0][(cb ^ *p) & 0xFF] ^ (cb >> 8);
    }
    *a = ~ca;
    *b = ~cb;
}

void qxMath_calcCRC32s(UInt32* const* crcs, int count, const void* data, UInt64 length)
{
    if (!crcs || count <= 0)
        return;
    int done = 0;
    if (data && length < kZlibFrom && !folds(length))
        for (; count - done >= 2; done += 2)
            crcPair(crcs[done], crcs[done + 1], static_cast<const UInt8*>(data), length);
    for (; done < count; ++done)
        *crcs[done] = qxMath_calcCRC32(*crcs[done], data, length);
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

/* The text-file CRC reads the file in pieces of this size, so that a call touches no
   memory the size of the file (fresh pages cost more than the checksum itself), in few
   reads (each one a system call). */
static constexpr size_t kTextPiece = 65536;

/* A backward count of line starts over a file's last pieces: where the last `back` lines
   start, an unterminated tail counting as one. */
struct LinesFromEnd
{
    Int32 at;            /* the candidate end */
    int   back;          /* lines still to pass */
    bool  first = true;  /* the file's last byte not yet seen */
};

/* Steps back over piece[0, n), the bytes at offset base. */
static void stepBack(const UInt8* piece, Int32 base, Int32 n, LinesFromEnd& s)
{
    for (Int32 i = n - 1; i >= 0 && s.back > 0; --i)
    {
        if (s.first)
        {
            s.first = false;
            /* a terminated last line: its line feed belongs to it, not to the one before */
            if (piece[i] == '\n')
                continue;
        }
        if (piece[i] == '\n')
        {
            s.at = base + i + 1;
            --s.back;
        }
    }
}

/* Where the lines to checksum end: the start of the last skipEnd lines. Read backwards from
   size in pieces into piece (kTextPiece bytes); false on a read error. */
static bool endOfIncludedLines(FILE* f, Int32 size, int skipEnd, Int32* end, UInt8* piece)
{
    Int32        pos = size;   /* bytes before pos are not yet read */
    LinesFromEnd s{size, skipEnd};
    while (s.back > 0 && pos > 0)
    {
        Int32 n = pos > Int32(kTextPiece) ? Int32(kTextPiece) : pos;
        pos -= n;
        if (qxFile_fseek(f, pos, SEEK_SET) != 0 || qxFile_fread(piece, 1, size_t(n), f) != size_t(n))
            return false;
        stepBack(piece, pos, n, s);
    }
    *end = s.back > 0 ? 0 : s.at;
    return true;
}

/* Copies n bytes from src down to dst (dst below src, the ranges may overlap): a line at a
   time, inline, without the call and size dispatch of memmove. Each load comes before any
   store that could reach its bytes: the last 16 first, the rest upwards. */
static inline void moveDown(UInt8* dst, const UInt8* src, size_t n)
{
    if (n >= 16)
    {
        UInt64 tail[2];
        std::memcpy(tail, src + n - 16, 16);
        for (size_t k = 0; k + 16 < n; k += 16)
        {
            UInt64 chunk[2];
            std::memcpy(chunk, src + k, 16);
            std::memcpy(dst + k, chunk, 16);
        }
        std::memcpy(dst + n - 16, tail, 16);
    }
    else if (n >= 8)
    {
        UInt64 head, tail;
        std::memcpy(&head, src, 8);
        std::memcpy(&tail, src + n - 8, 8);
        std::memcpy(dst, &head, 8);
        std::memcpy(dst + n - 8, &tail, 8);
    }
    else
        for (size_t k = 0; k < n; ++k)
            dst[k] = src[k];
}

/* Closes up piece[r, n) over each CR that a line feed follows in it; returns the end of what
   is left. A CR ending the piece stays out when *pendingCr comes back true: the next piece
   decides it. last: the piece ends the range, so such a CR is kept. Done in place, so that
   the CRC is taken over the piece in one call, not one per line. */
static size_t dropCrBeforeLf(UInt8* piece, size_t r, size_t n, bool last, bool* pendingCr)
{
    size_t w = r;
    *pendingCr = false;
    while (r < n)
    {
        const void*  cr = std::memchr(piece + r, '\r', n - r);
        const size_t at = cr ? size_t(static_cast<const UInt8*>(cr) - piece) : n;
        if (w != r)
            moveDown(piece + w, piece + r, at - r);
        w += at - r;
        if (at == n)
            break;
        if (at + 1 == n)
        {
            *pendingCr = !last;
            if (last)
                piece[w++] = '\r';
        }
        else if (piece[at + 1] != '\n')
            piece[w++] = '\r';
        r = at + 1;
    }
    return w;
}

UInt32 qxMath_calcCRCFromTextFileExt(UInt32 seed, const WChar* path, int skipStart, int skipEnd)
{
    FILE* f = qxFile_wfopen(path, L"rb");
    if (!f)
        return 0xFFFFFFFF;
    /* the size it has now: bytes a growing file adds later are not its lines yet */
    Int32 size = qxFile_fseek(f, 0, SEEK_END) == 0 ? qxFile_ftell(f) : -1;
    Int32 end = size;
    UInt8  piece[kTextPiece];
    size_t held = 0;   /* a file of one piece, read whole before its end is found */
    if (size >= 0 && size <= Int32(sizeof piece))
    {
        qxFile_rewind(f);
        held = qxFile_fread(piece, 1, size_t(size), f);
        size = end = Int32(held);
        if (skipEnd > 0)
        {
            LinesFromEnd s{size, skipEnd};
            stepBack(piece, 0, size, s);
            end = s.back > 0 ? 0 : s.at;
        }
    }
    else if (size < 0 || (skipEnd > 0 && !endOfIncludedLines(f, size, skipEnd, &end, piece)))
    {
        qxFile_wfclose(f);
        return seed;
    }
    else
        qxFile_rewind(f);

    UInt32 crc = seed;
    Int32  pos = 0;
    int    skipped = 0;
    bool   pendingCr = false;   /* a CR that ended the last piece: kept unless a line feed follows */
    while (pos < end)
    {
        const size_t want = size_t(end - pos) < sizeof piece ? size_t(end - pos) : sizeof piece;
        const size_t n = held ? want : qxFile_fread(piece, 1, want, f);
        if (n == 0)
            break;
        size_t r = 0;
        /* the skipped lines at the start */
        while (skipped < skipStart && r < n)
        {
            const void* nl = std::memchr(piece + r, '\n', n - r);
            if (!nl)
            {
                r = n;
                break;
            }
            r = size_t(static_cast<const UInt8*>(nl) - piece) + 1;
            ++skipped;
        }
        pos += Int32(n);
        if (r == n)
            continue;
        if (pendingCr && piece[r] != '\n')
            crc = qxMath_calcCRC32(crc, "\r", 1);
        /* a CR right before a line feed is not a byte of the line, as text mode reads it;
           the range's last byte is kept */
        const size_t w = dropCrBeforeLf(piece, r, n, pos >= end, &pendingCr);
        crc = qxMath_calcCRC32(crc, piece + r, w - r);
    }
    qxFile_wfclose(f);
    if (pendingCr)
        crc = qxMath_calcCRC32(crc, "\r", 1);
    return skipped < skipStart ? seed : crc;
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
