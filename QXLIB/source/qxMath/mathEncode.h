/* Checksums and digests whose values are kept in design files and in files that earlier
   runs wrote: CRC-32, the SHA-1 digest in its stored form, and the 32-bit string hash.
   Their exact values are part of those formats. */
#pragma once
#include <cstddef>
#include "qxTypes.h"

/* The string hash's multipliers: the product's fixed table, never to change (stored
   password hashes and users files depend on it). Source: the first 32 bits of the
   fractional parts of the cube roots of the first fifteen primes (2 to 47), each with its
   lowest bit set. */
inline constexpr UInt32 QXMATH_ENCODE_MULTIPLIERS[15] = {
    0x428A2F99, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B,
    0x59F111F1, 0x923F82A5, 0xAB1C5ED5, 0xD807AA99, 0x12835B01,
    0x243185BF, 0x550C7DC3, 0x72BE5D75, 0x80DEB1FF, 0x9BDC06A7,
};

/* The standard reflected CRC-32; calls chain by passing the previous result as the seed.
   Null data gives 0, no bytes give the seed. */
UInt32 qxMath_calcCRC32(UInt32 seed, const void* data, UInt64 length);
/* Each of count CRCs (distinct words) chained over the same bytes, as qxMath_calcCRC32 on
   each would; the steps that depend on the data alone are worked out once. */
void qxMath_calcCRC32s(UInt32* const* crcs, int count, const void* data, UInt64 length);
/* The CRC of a whole file chained onto the seed; the seed when the file cannot be opened. */
UInt32 qxMath_calcCRCFromFile(UInt32 seed, const WChar* path);
/* The CRC of a text file's lines (as their bytes are in the file, CR LF read as LF) after
   the first skipStart lines and before the last skipEnd lines; an unterminated last line
   is a line. The seed when nothing is left; 0xFFFFFFFF when the file cannot be opened. */
UInt32 qxMath_calcCRCFromTextFileExt(UInt32 seed, const WChar* path, int skipStart, int skipEnd);

/* The stored SHA-1 digest: five words, each stored least significant byte first by callers
   that keep it as 20 bytes. With chain false every block starts from the standard initial
   values, so the result is the last padded block's alone (the standard digest up to 55
   bytes); with chain true it is the standard digest. Null data leaves the words unchanged.
   Always 0. */
int qxMath_calcSHA1(UInt32 digest[5], const void* data, UInt64 length, bool chain);

/* The 32-bit hash of an 8-bit text; 0 for a null or empty text. */
UInt32 qxMath_encodeAString(const char* text);
