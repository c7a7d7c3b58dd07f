// CRC-32, the stored SHA-1 digest and the string hash: values other files keep.
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "streams/streamFixture.h"
#include "mathEncode.h"

namespace {

std::vector<UInt8> pattern(size_t n, UInt8 start = 0)
{
    std::vector<UInt8> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<UInt8>(start + i * 7);
    return v;
}

UInt32 crcOf(const std::string& s, UInt32 seed = 0) { return qxMath_calcCRC32(seed, s.data(), s.size()); }

// files on the test drive Q:
struct TempFiles : DriveQTest
{
    std::wstring file(const char* name, const std::string& bytes)
    {
        write(name, bytes);
        return L"Q:/" + std::wstring(name, name + std::strlen(name));
    }
};

} // namespace

TEST(Crc32, StandardValuesAndChaining)
{
    EXPECT_EQ(0xCBF43926u, crcOf("123456789"));
    EXPECT_EQ(0x414FA339u, crcOf("The quick brown fox jumps over the lazy dog"));
    EXPECT_EQ(0x1234u, qxMath_calcCRC32(0x1234, "x", 0));   // no bytes: the seed
    EXPECT_EQ(0u, qxMath_calcCRC32(0x1234, nullptr, 10));   // null: 0 whatever the seed
    EXPECT_EQ(crcOf("123456789"), crcOf("56789", crcOf("1234")));
}

TEST(Crc32, WholeRunsEqualByteSteps)
{
    // lengths around the 8-byte step, the 64- and 16-byte folding steps and the long-run
    // switch, at unaligned starts, fed whole and one byte a call; several CRCs over the
    // same bytes each as it would be alone
    for (size_t offset : {0u, 1u, 5u})
        for (size_t n : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 152u, 511u, 512u,
                         513u, 1000u, 1003u, 4099u})
        {
            std::vector<UInt8> buffer = pattern(n + offset, static_cast<UInt8>(n * 31 + offset));
            const UInt8*       data = buffer.data() + offset;
            UInt32 bytewise = 0x5A5A5A5A;
            for (size_t i = 0; i < n; ++i)
                bytewise = qxMath_calcCRC32(bytewise, data + i, 1);
            EXPECT_EQ(bytewise, qxMath_calcCRC32(0x5A5A5A5A, data, n)) << n << " at " << offset;

            UInt32  sums[3] = {0x5A5A5A5A, 0, 0xFFFFFFFF};
            UInt32* each[3] = {&sums[0], &sums[1], &sums[2]};
            for (int count : {1, 2, 3})
            {
                sums[0] = 0x5A5A5A5A, sums[1] = 0, sums[2] = 0xFFFFFFFF;
                qxMath_calcCRC32s(each, count, data, n);
                EXPECT_EQ(bytewise, sums[0]) << n << " at " << offset << ", " << count << " CRCs";
                if (count > 1)
                {
                    EXPECT_EQ(qxMath_calcCRC32(0, data, n), sums[1]) << n << " at " << offset;
                }
                if (count > 2)
                {
                    EXPECT_EQ(qxMath_calcCRC32(0xFFFFFFFF, data, n), sums[2]) << n << " at " << offset;
                }
            }
        }
}

TEST_F(TempFiles, CrcOfWholeFile)
{
    std::vector<UInt8> data = pattern(5000);   // several 2048-byte pieces
    std::wstring path = file("data.bin", std::string(data.begin(), data.end()));
    EXPECT_EQ(qxMath_calcCRC32(77, data.data(), data.size()), qxMath_calcCRCFromFile(77, path.c_str()));
    EXPECT_EQ(77u, qxMath_calcCRCFromFile(77, L"Q:/missing.bin"));
    // bytes as they are: CR LF is not folded in binary mode
    std::wstring crlf = file("crlf.txt", "a\r\nb\r\n");
    EXPECT_EQ(crcOf("a\r\nb\r\n"), qxMath_calcCRCFromFile(0, crlf.c_str()));
}

TEST_F(TempFiles, CrcOfTextFileBetweenSkippedLines)
{
    const std::string five = "line 1\nline 2\nline 3\nline 4\nline 5\n";
    const std::string longLine(5000, 'x');   // one line read in several pieces
    const std::string wide(30000, 'w');
    struct Case
    {
        const char* name;
        std::string content;
        int skipStart, skipEnd;
        std::string covered;   // empty: the seed comes back
    } cases[] = {
        {"middle", five, 1, 1, "line 2\nline 3\nline 4\n"},
        {"all", five, 0, 0, five},
        {"none left", five, 2, 3, ""},
        {"last only", five, 4, 0, "line 5\n"},
        {"unterminated tail", "a\nb\nc", 0, 0, "a\nb\nc"},
        {"tail skipped", "a\nb\nc", 0, 1, "a\nb\n"},
        {"tail kept", "a\nb\nc", 2, 0, "c"},
        {"crlf read as lf", "a\r\nb\r\nc\r\n", 1, 0, "b\nc\n"},
        // only a CR right before a line feed goes, as text mode reads the file
        {"lone and doubled cr kept", "a\rb\r\r\nc\r", 0, 0, "a\rb\r\nc\r"},
        {"crlf at the end of the range", "a\r\nb\r\nc\r\n", 0, 1, "a\nb\n"},
        {"long line counts once", "head\n" + longLine + "\nmiddle\ntail\n", 1, 1, longLine + "\nmiddle\n"},
        {"empty file", "", 0, 0, ""},
        // the file is read in pieces of 65536 bytes: a CR LF split by a piece's end, a lone
        // CR there, and skipped lines found across pieces from the end
        {"crlf across pieces", std::string(65535, 'x') + "\r\ny\r\n", 0, 0, std::string(65535, 'x') + "\ny\n"},
        {"lone cr across pieces", std::string(65535, 'x') + "\ry\n", 0, 0, std::string(65535, 'x') + "\ry\n"},
        {"skipped lines across pieces", "a\n" + wide + "\n" + wide + "\n" + wide + "\nz", 1, 3, wide + "\n"},
    };
    const UInt32 seed = 0xABCDEF01;
    for (const Case& c : cases)
    {
        std::wstring path = file("text.txt", c.content);
        UInt32 expected = c.covered.empty() ? seed : crcOf(c.covered, seed);
        EXPECT_EQ(expected, qxMath_calcCRCFromTextFileExt(seed, path.c_str(), c.skipStart, c.skipEnd)) << c.name;
    }
    EXPECT_EQ(0xFFFFFFFFu, qxMath_calcCRCFromTextFileExt(seed, L"Q:/missing.txt", 0, 0));
}

/* Many lines, CR LF, LF or mixed with lone CRs, around one piece's size: the CRC is that of
   the lines kept, each CR LF read as LF, whichever piece each line end falls in. */
TEST_F(TempFiles, CrcOfTextFileIsThatOfItsLinesReadAsText)
{
    const auto content = [](size_t size, const char* ends) {
        std::string s;
        for (size_t line = 0; s.size() < size; ++line)
        {
            s.append(40 + line % 53, char('a' + line % 26));
            const char end = ends[line % std::strlen(ends)];
            s += end == 'w' ? "\r\n" : end == 'c' ? "\r" : end == 'd' ? "\r\r\n" : "\n";
        }
        s.resize(size);   // the last line cut anywhere, a CR LF among the places
        return s;
    };
    const auto covered = [](const std::string& s, int skipStart, int skipEnd) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < s.size();)
        {
            const size_t nl = s.find('\n', at);
            const size_t end = nl == std::string::npos ? s.size() : nl + 1;
            lines.push_back(s.substr(at, end - at));
            at = end;
        }
        std::string kept;
        for (int i = skipStart; i < int(lines.size()) - skipEnd; ++i)
            kept += lines[size_t(i)];
        std::string text;
        for (size_t i = 0; i < kept.size(); ++i)
            if (!(kept[i] == '\r' && i + 1 < kept.size() && kept[i + 1] == '\n'))
                text += kept[i];
        return text;
    };
    const UInt32 seed = 0x13572468;
    for (size_t size : {size_t(4096), size_t(65535), size_t(65536), size_t(65537), size_t(65536 * 3 + 41)})
        for (const char* ends : {"w", "n", "wnc", "dwwn"})
            for (const auto& [skipStart, skipEnd] : {std::pair{0, 0}, {1, 1}, {3, 0}, {0, 2}})
            {
                const std::string s = content(size, ends);
                const std::string text = covered(s, skipStart, skipEnd);
                const std::wstring path = file("lines.txt", s);
                EXPECT_EQ(text.empty() ? seed : crcOf(text, seed),
                          qxMath_calcCRCFromTextFileExt(seed, path.c_str(), skipStart, skipEnd))
                    << size << " " << ends << " " << skipStart << "/" << skipEnd;
            }
}

TEST(Sha1, ShortInputsAndChainGiveTheStandardDigest)
{
    struct Case
    {
        std::string data;
        bool chain;
        UInt32 words[5];
    } cases[] = {
        {"abc", false, {0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D}},
        {"", false, {0xDA39A3EE, 0x5E6B4B0D, 0x3255BFEF, 0x95601890, 0xAFD80709}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", true,
         {0x84983E44, 0x1C3BD26E, 0xBAAE4AA1, 0xF95129E5, 0xE54670F1}},
        {std::string(1000000, 'a'), true, {0x34AA973C, 0xD4C4DAA4, 0xF61EEB2B, 0xDBAD2731, 0x6534016F}},
    };
    for (const Case& c : cases)
    {
        UInt32 d[5] = {};
        EXPECT_EQ(0, qxMath_calcSHA1(d, c.data.data(), c.data.size(), c.chain));
        EXPECT_EQ(0, std::memcmp(d, c.words, sizeof d)) << c.data.size();
    }
    std::vector<UInt8> hundred(100);
    for (int i = 0; i < 100; ++i)
        hundred[i] = static_cast<UInt8>(i);
    UInt32 chained[5], standard[5] = {0x1E6634BF, 0xAEBC0348, 0x29810592, 0x3D0F26E4, 0x7AA33FF5};
    qxMath_calcSHA1(chained, hundred.data(), 100, true);
    EXPECT_EQ(0, std::memcmp(chained, standard, sizeof chained));
}

TEST(Sha1, WithoutChainOnlyTheLastBlockCounts)
{
    auto digest = [](const std::vector<UInt8>& data) {
        std::vector<UInt32> d(5);
        qxMath_calcSHA1(d.data(), data.data(), data.size(), false);
        return d;
    };
    // L mod 64 of 56 or more: the last block is zeros and the length
    EXPECT_EQ(digest(pattern(56, 1)), digest(pattern(56, 99)));
    EXPECT_EQ(digest(pattern(60, 1)), digest(pattern(60, 99)));
    // ... and so is it for a non-zero multiple of 64, one digest per length
    EXPECT_EQ(digest(pattern(64, 1)), digest(pattern(64, 99)));
    EXPECT_EQ(digest(pattern(128, 1)), digest(pattern(128, 99)));
    EXPECT_NE(digest(pattern(64, 1)), digest(pattern(128, 1)));
    EXPECT_EQ((std::vector<UInt32>{0x759AEA81, 0xCDBA669F, 0x8DC7F9B1, 0x06B915F5, 0x27883E70}), digest(pattern(60, 3)));
    // 100 bytes: the first 64 do not count, the last 36 do
    std::vector<UInt8> a = pattern(100), b = a, c = a;
    for (int i = 0; i < 64; ++i)
        b[i] ^= 0xFF;
    c[99] ^= 1;
    EXPECT_EQ(digest(a), digest(b));
    EXPECT_NE(digest(a), digest(c));
    std::vector<UInt8> counting(100);
    for (int i = 0; i < 100; ++i)
        counting[i] = static_cast<UInt8>(i);
    EXPECT_EQ((std::vector<UInt32>{0x8782A1AC, 0x1861DB9D, 0x93C7711C, 0x3CFD875A, 0x5B8C8955}), digest(counting));
    // a chained call in between leaves nothing behind
    UInt32 scratch[5];
    qxMath_calcSHA1(scratch, counting.data(), 100, true);
    EXPECT_EQ((std::vector<UInt32>{0x8782A1AC, 0x1861DB9D, 0x93C7711C, 0x3CFD875A, 0x5B8C8955}), digest(counting));
}

TEST(Sha1, NullDataLeavesTheWords)
{
    UInt32 d[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(0, qxMath_calcSHA1(d, nullptr, 10, false));
    EXPECT_EQ(1u, d[0]);
    EXPECT_EQ(5u, d[4]);
}

TEST(StringHash, PinnedValues)
{
    // these values are stored in users files and password hashes: the table must not change
    EXPECT_EQ(0x38DA2B4Du, qxMath_encodeAString("password"));
    EXPECT_EQ(0x0164A111u, qxMath_encodeAString("Quillmarsh users"));
    EXPECT_EQ(0x6B48C510u, qxMath_encodeAString("Caf\xE9 \xA3"));   // Windows-1252 bytes
    EXPECT_EQ(0u, qxMath_encodeAString(""));
    EXPECT_EQ(0u, qxMath_encodeAString(nullptr));
}

TEST(StringHash, OrderAndHighBytes)
{
    // swapped bytes after the first position change the hash
    EXPECT_NE(qxMath_encodeAString("abc"), qxMath_encodeAString("acb"));
    EXPECT_NE(qxMath_encodeAString("abc"), qxMath_encodeAString("cba"));
    EXPECT_NE(qxMath_encodeAString("abcd"), qxMath_encodeAString("abdc"));
    // 0xE9 is -23: remainder -8, entry 7, the entry of 0x16 (22)
    EXPECT_EQ(qxMath_encodeAString("\x16"), qxMath_encodeAString("\xE9"));
    EXPECT_EQ(0x5BC6550Bu, qxMath_encodeAString("\xE9"));
    // every high byte stays inside the table (the sanitizer build watches the reads)
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_NE(0u, qxMath_encodeAString(all.c_str()));
}
