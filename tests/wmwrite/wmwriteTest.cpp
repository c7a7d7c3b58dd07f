// Watermark records filled and written as linkages: what the builders store is what the
// readers read, byte for byte where the layout is fixed.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include "comLog.h"
#include "elm/elmFixture.h"
#include "log/logFixture.h"
#include "mainSettings.h"
#include "marker.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "qxMathElmDscrChecksum.h"
#include "qxTChar.h"
#include "watermarkUserData.h"
#include "wmwrite/wmwriteFixture.h"

namespace wmwritetest {

using wmtest::Linkage;
using wmtest::W;

using wmtest::built;
using wmtest::Record;

// Adds shorthand members over the helpers in wmwriteFixture.h, so tests can call fill, linkagesOf
// and readBack unqualified beside addCell, which comes from the base fixture. Change the helpers
// in the header, not here, since these only forward.
class WatermarkWrite : public wmtest::Watermarks
{
protected:
    // The ASSERT_EQ checks inside fillCertification return from that helper alone. After a failed
    // step the test still runs on, with a record filled only up to that step.
    void fill(WATERMARK_INFO* info) { wmtest::fillCertification(info); }
    std::vector<std::vector<UInt8>> linkagesOf(const WATERMARK_INFO* info) { return wmtest::linkagesOf(info); }
    // hashStatus is optional. When given, it receives the self-hash result, which is separate from
    // the returned status of reading the linkages.
    int readBack(UInt32 pos, WATERMARK_INFO* info, int* hashStatus = nullptr)
    {
        return wmtest::readBack(pos, info, hashStatus);
    }
};

TEST_F(WatermarkWrite, ANewRecordReadsBackWhole)
{
    // Record frees its WATERMARK_INFO in its destructor, so w, r and t need no clean-up when an
    // ASSERT leaves the test early.
    Record w;
    fill(w.get());
    // The order is fixed by linkagesOf: index 0 is the info linkage, index 1 the dictionary
    // versions, index 2 the digest. AChangedUserByte relies on index 0.
    std::vector<std::vector<UInt8>> linkages = linkagesOf(w.get());
    // built() returns an empty vector when a builder fails, so this loop is where a failed builder
    // shows up, before anything is placed in a cell.
    for (const auto& l : linkages)
        ASSERT_FALSE(l.empty());

    Record r;
    ASSERT_EQ(0, readBack(addCell(linkages), r.get()));
    EXPECT_EQ(0, r->tampered);
    EXPECT_EQ(0, r->digestMismatch);
    EXPECT_EQ(421, r->version);
    EXPECT_EQ(12, r->masterElementCount);
    EXPECT_EQ(0x80000001u, r->masterChecksum);
    // The time comes from the fill and differs on each run, so it is compared with the written
    // record rather than a constant. The computer name and host product below are handled the same
    // way.
    EXPECT_EQ(w->certificationTime, r->certificationTime);
    EXPECT_EQ(3, r->modelCount);
    // The references' counts without the master's: 5 + 7 = 12. That it equals masterElementCount
    // is a coincidence of the chosen numbers.
    EXPECT_EQ(12, r->refElementTotal);
    // 0xF0000000 + 0x20000001 = 0x110000001, and the low 32 bits are kept.
    EXPECT_EQ(0x10000001u, r->refChecksum);   // the sum wraps
    EXPECT_EQ(1900000000u, r->expiryTime);
    EXPECT_EQ(1, r->state);
    EXPECT_EQ(W(w->computerName), W(r->computerName));
    // Two empty names would also compare equal, so this makes sure that the fill really recorded
    // one.
    EXPECT_FALSE(W(r->computerName).empty());
    EXPECT_EQ(L"Ann Smith", W(r->user));
    EXPECT_EQ(L"Roads;Kerbs", W(r->featureTables));
    EXPECT_EQ(L"NORTH,\"TITLE BLOCK\"", W(r->excludedCells));
    EXPECT_EQ(L"Roads 3.2", W(r->dictVersions));
    EXPECT_EQ(L"Notes", W(r->excludedLevels));
    EXPECT_EQ(L"Temp*", W(r->ignoredLevels));
    EXPECT_EQ(L"survey.dgn", W(r->excludedRefFiles));
    EXPECT_EQ(2, r->clearModifyCount);
    EXPECT_EQ(22224u, r->clearModifyIds[0]);
    EXPECT_EQ(L"8.01.69", W(r->productVersion));
    EXPECT_EQ(W(w->hostProduct), W(r->hostProduct));
    EXPECT_EQ(2, r->refNestingDepth);
    EXPECT_EQ(2560u, r->reservedValue);
    EXPECT_EQ(69, r->placingVersion[3]);
    EXPECT_EQ(w->optionWord, r->optionWord);
    EXPECT_EQ(w->checksumOptionWord, r->checksumOptionWord);
    EXPECT_EQ(0, std::memcmp(&w->scanPeriod, &r->scanPeriod, sizeof w->scanPeriod));
    // The digest is held by pointer and can be null, so it is checked before 20 bytes are compared
    // through it.
    ASSERT_NE(nullptr, r->digest);
    EXPECT_EQ(0, std::memcmp(w->digest, r->digest, 20));

    /* a value changed after the digest was taken reads as tampered (the digest covers the
       last 64-byte block of its text, which ends with the dictionary versions) */
    qxTChar_strcpy(w->dictVersions, TEXT("Roads 3.3"));
    // Only the linkages are rebuilt, not the digest. The digest linkage still carries the value
    // taken with "Roads 3.2", while the version linkage now says "Roads 3.3".
    linkages = linkagesOf(w.get());
    Record t;
    // Tampering is not a read error: the status stays 0 and the finding is reported in the
    // record's tampered and digestMismatch fields.
    ASSERT_EQ(0, readBack(addCell(linkages), t.get()));
    EXPECT_EQ(1, t->tampered);
    EXPECT_EQ(1, t->digestMismatch);
}

/* "1B 10 FF" as bytes */
std::vector<UInt8> hex(const char* text)
{
    std::vector<UInt8> out;
    // Spaces are skipped wherever they stand and are not required. The adjacent literals in
    // StoredImages join without one ("83 06" "01 00" gives "0601") and still parse, because digits
    // are taken two at a time.
    for (const char* p = text; *p;)
    {
        if (*p == ' ')
        {
            ++p;
            continue;
        }
        // Digits must come in whole pairs, as p moves on by two and a lone last digit would carry
        // it past the terminating NUL. Text that is not hexadecimal makes stoul throw.
        out.push_back(UInt8(std::stoul(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

/* the record of the stored images: version 421, no excluded cells, no dictionary versions */
void fillR1(WATERMARK_INFO* info)
{
    // The free must come before the memset, which would otherwise wipe the pointers to whatever
    // the record still holds. It lets a record that was already filled be passed in.
    watermarkUserData_free(info);
    std::memset(info, 0, sizeof *info);
    info->version = 421;
    info->masterElementCount = 12;
    // Written out, the four bytes are all different, so a wrong byte order shows in the image as
    // anything but EF CD AB 89. The top bit is set too, which makes the value negative when it is
    // printed as a signed number.
    info->masterChecksum = 0x89ABCDEFu;
    info->certificationTime = 1700000000;
    qxTChar_strcpy(info->user, TEXT("Ann"));
    qxTChar_strcpy(info->featureTables, TEXT("ROADS"));
    info->state = 1;
    // The same word that OptionBits expects for references, orphans and undisplayed references:
    // 0x0601 | 0x02 | 0x80.
    info->optionWord = 0x0683;
    info->modelCount = 1;
    qxTChar_strcpy(info->computerName, TEXT("PC1"));
}

/* bytes as "1B 10 FF": a failure shows where two images part */
std::string hexOf(const std::vector<UInt8>& bytes)
{
    std::string out;
    // Room for two digits, the space and the terminating NUL.
    char two[4];
    for (UInt8 b : bytes)
    {
        std::snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    return out;
}

// Builds a marker record and returns its linkage. The lambda is needed because
// marker_buildUserLinkage takes the marker first, while built() passes the two output pointers
// first. The two remaining strings are empty and appear in the image as one NUL each.
std::vector<UInt8> markerImage(const TChar* cell, const TChar* user, int kind, int option1, int option2)
{
    auto marker = std::make_unique<WATERMARK_MARKER_INFO>();
    EXPECT_EQ(0, marker_buildInfo(marker.get(), cell, user, TEXT(""), TEXT(""), kind, option1, option2));
    return built([&](UInt8** data, int* length) { return marker_buildUserLinkage(marker.get(), data, length); });
}

TEST_F(WatermarkWrite, StoredImages)
{
    Record r1;
    fillR1(r1.get());
    // The digest is taken last, over the finished fields. Only r1 needs one, since it also
    // supplies the digest linkage; cafe is used for the info linkage alone.
    ASSERT_EQ(0, waterMarkInfo_buildDigest(r1.get()));
    Record cafe;
    fillR1(cafe.get());
    // The accented letter must be stored as the single byte E9. The user is then one character
    // longer than "Ann", which uses up one padding byte, so the linkage stays 56 bytes long.
    qxTChar_strcpy(cafe->user, TEXT("Caf\u00E9"));
    Record ids;
    const UInt32 fiveSeven[2] = {5, 7};
    ASSERT_EQ(0, waterMarkInfo_buildClearModifyAttribs(ids.get(), fiveSeven, 2));

    /* a new record's extra information with no period, no checksum options and no depth */
    Record extra;
    const Int32 counts[1] = {12};
    const UInt32 checksums[1] = {0};
    ASSERT_EQ(0, waterMarkInfo_build1(extra.get(), counts, checksums, TEXT("Ann"), nullptr, nullptr, nullptr, 1, 1));
    // The -1 given as the depth is stored as it is and appears in the image as FF FF FF FF, just
    // after the product version.
    ASSERT_EQ(0, waterMarkInfo_buildExtraInfo(extra.get(), 0, 0, nullptr, -1));
    // The period and the host product are set by hand, so the stored bytes do not depend on what
    // the fill put there. The 255 is the single FF byte ahead of the text "8.01.69".
    extra->scanPeriod = WATERMARK_SCAN_PERIOD{0, 0, 255, 0, {}};
    qxTChar_strcpy(extra->hostProduct, TEXT("MicroStation"));

    /* the self-hash: its layout around the cell's own checksum */
    MSElement header;
    mdlCell_create(&header, L"WMARK", nullptr, false);
    MSElementDescr* cell = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
    QXLIB_CHECKSUMOPTIONS options{};
    options.flags = biMatchLevel;
    std::vector<UInt8> hash = built(watermarkUserData_buildWMElmDHash, static_cast<const MSElementDescr*>(cell),
                                    mdlModelRef_getActive(), 0, static_cast<const QXLIB_CHECKSUMOPTIONS*>(&options));
    UInt32 crc = 0;
    // The expected checksum is computed apart from the builder, over the same cell with the same
    // options and starting from 0. Both must happen before the cell is freed below.
    qxMath_addCheckSumForElmDescr(cell, mdlModelRef_getActive(), true, &crc, &options, QXMATH_CHECKSUM_CRC32, nullptr);
    mdlElmdscr_freeAll(&cell);
    // Ten fixed bytes, the last of them the checksum's length, 4. The checksum follows, least
    // significant byte first, and zeros fill the 14 bytes up to 16.
    std::vector<UInt8> hashImage = hex("07 10 FF 4E 13 00 2C 02 00 04");
    for (int i = 0; i < 4; ++i)
        hashImage.push_back(UInt8(crc >> (8 * i)));
    hashImage.resize(16, 0);

    /* the fields of wmtest::infoLinkage(421), as a record */
    Record fixture;
    // The version is not set here although the expected image is that of 421: the builder writes
    // 421 itself and does not take it from the record.
    fixture->masterElementCount = 7;
    fixture->masterChecksum = 0x1234;
    fixture->certificationTime = 1700000000;
    qxTChar_strcpy(fixture->user, TEXT("Ann"));
    qxTChar_strcpy(fixture->featureTables, TEXT("Roads"));
    fixture->state = 1;
    fixture->optionWord = 0x0681;
    fixture->modelCount = 2;
    fixture->refElementTotal = 40;
    qxTChar_strcpy(fixture->computerName, TEXT("PC1"));
    fixture->refChecksum = 99;
    qxTChar_strcpy(fixture->excludedCells, TEXT("NORTH"));

    // Reading the first image: 1B is the count of 16-bit words after the first, so (27 + 1) * 2 =
    // 56 bytes. A5 01 is 421, 0C the 12 elements, EF CD AB 89 the checksum and 00 F1 53 65 the
    // time 1700000000. The strings follow one after the other, each ended by a NUL and with no
    // alignment, so later fields shift with the length of the user. Zeros then fill the linkage to
    // a multiple of 8 bytes.
    struct Case
    {
        const char*        what;
        std::vector<UInt8> built;
        std::vector<UInt8> stored;
    } cases[] = {
        {"info",
         built(watermarkUserData_build, r1.get()),
         hex("1B 10 FF 4E 0D 00 A5 01 0C 00 00 00 EF CD AB 89 00 F1 53 65 41 6E 6E 00 52 4F 41 44 53 00 01 00 83 06"
             "01 00 00 00 00 00 50 43 31 00 00 00 00 00 00 00 00 00 00 00 00 00")},
        {"info of a user outside ASCII",
         built(watermarkUserData_build, cafe.get()),
         hex("1B 10 FF 4E 0D 00 A5 01 0C 00 00 00 EF CD AB 89 00 F1 53 65 43 61 66 E9 00 52 4F 41 44 53 00 01 00 83 06"
             "01 00 00 00 00 00 50 43 31 00 00 00 00 00 00 00 00 00 00 00 00")},
        {"dictionary versions",
         built(watermarkUserData_buildDictVersion, TEXT("ROADS 1.2")),
         hex("0B 10 FF 4E 0E 00 A6 01 52 4F 41 44 53 20 31 2E 32 00 00 00 00 00 00 00")},
        /* the digest's five words, each least significant byte first */
        {"tamper digest",
         built(watermarkUserData_buildEncryption, r1.get()),
         hex("0F 10 FF 4E 0F 00 A5 01 01 14 30 FB ED FD C1 EE 4A 47 6E DD 6A 70 79 A4 6B 3B 92 4B 57 E7 00 00")},
        {"self-hash", hash, hashImage},
        {"clear-modify ids",
         built(watermarkUserData_buildClearModifyAttribs, ids.get()),
         hex("0B 10 FF 4E 18 00 D3 1F 05 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00")},
        {"extra information",
         built(watermarkUserData_buildExtra, extra.get()),
         hex("23 10 FF 4E 14 00 FD EB 00 00 00 00 00 00 00 00 00 00 00 00 FF 00 00 00 00 38 2E 30 31 2E 36 39 00"
             "FF FF FF FF 00 00 00 00 00 00 00 00 08 00 00 00 01 00 45 00 00 0A 00 00"
             "4D 69 63 72 6F 53 74 61 74 69 6F 6E 00 00 00")},
        {"certify marker",
         markerImage(TEXT("WMCELL"), TEXT("Ann"), 0, 0, 0),
         hex("0B 10 FF 4E 10 00 A5 01 57 4D 43 45 4C 4C 00 41 6E 6E 00 00 00 01 00 00")},
        {"signature marker with both options",
         markerImage(TEXT("WMCELL"), TEXT("Ann"), 1, 1, 1),
         hex("0B 10 FF 4E 10 00 A5 01 57 4D 43 45 4C 4C 00 41 6E 6E 00 00 00 39 00 00")},
        {"info the readers' fixture builds", built(watermarkUserData_build, fixture.get()),
         wmtest::infoLinkage(421).done()},
    };
    // The images are compared as text, so that a failure prints both in full, and with EXPECT, so
    // that one wrong image does not hide the others.
    for (const Case& c : cases)
        EXPECT_EQ(hexOf(c.stored), hexOf(c.built)) << c.what;
}

TEST_F(WatermarkWrite, MarkerRecords)
{
    // Read across the rows, bit 0x01 is set in each result, kind 1 adds 0x08, option1 adds 0x10
    // and option2 adds 0x20. In the last row 0x0042 with option1 gives 0x0042 | 0x10 | 0x01 =
    // 0x0053.
    struct Case
    {
        int    kind, option1, option2;
        UInt16 before, after;
    } cases[] = {
        {0, 0, 0, 0x0000, 0x0001},
        {1, 1, 1, 0x0000, 0x0039},
        {1, 0, 1, 0x0000, 0x0029},
        {0, 0, 0, 0x8038, 0x8001},   // the kind and options are set, other bits kept
        {0, 1, 0, 0x0042, 0x0053},
    };
    for (const Case& c : cases)
    {
        auto marker = std::make_unique<WATERMARK_MARKER_INFO>();
        // The flags are preset because the call updates the word instead of replacing it. From
        // 0x8038 the bits 0x38 are cleared and 0x8000 survives.
        marker->markerFlags = c.before;
        ASSERT_EQ(0, marker_buildInfo(marker.get(), TEXT("WMCELL"), TEXT("Ann"), nullptr, nullptr, c.kind, c.option1,
                                      c.option2));
        EXPECT_EQ(c.after, marker->markerFlags) << c.kind << c.option1 << c.option2 << " from " << c.before;
    }

    /* strings at their stored lengths are kept whole; one character more refuses the
       record, which stays as it was */
    const size_t limits[4] = {31, 63, 127, 63};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // The other three texts stay one character long, so a refusal can only come from the text
        // under test.
        std::basic_string<TChar> texts[4] = {TEXT("a"), TEXT("b"), TEXT("c"), TEXT("d")};
        auto record = std::make_unique<WATERMARK_MARKER_INFO>();
        texts[i].assign(limits[i], TEXT('x'));
        ASSERT_EQ(0, marker_buildInfo(record.get(), texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                                      texts[3].c_str(), 1, 0, 0));
        const TChar* fields[4] = {record->string1, record->string2, record->string3, record->string4};
        EXPECT_EQ(limits[i], W(fields[i]).size());
        const WATERMARK_MARKER_INFO before = *record;
        texts[i].append(1, TEXT('y'));
        // Kind and options differ from the first call, so a flag word written before the length
        // check would also show in the memcmp.
        EXPECT_EQ(QX_ERROR, marker_buildInfo(record.get(), texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                                             texts[3].c_str(), 0, 1, 1));
        EXPECT_EQ(0, std::memcmp(&before, record.get(), sizeof before));
    }

    /* the record reads back from its linkage */
    auto marker = std::make_unique<WATERMARK_MARKER_INFO>();
    // All four strings are at their limits together. With their NULs they take 288 bytes, which
    // with the 8-byte head and the flags still fits the 512 bytes a linkage can have.
    const std::basic_string<TChar> s31(31, TEXT('x')), s63(63, TEXT('y')), s127(127, TEXT('z'));
    ASSERT_EQ(0, marker_buildInfo(marker.get(), s31.c_str(), s63.c_str(), s127.c_str(), s63.c_str(), 1, 0, 0));
    std::vector<UInt8> bytes = built([&](UInt8** data, int* length) {
        return marker_buildUserLinkage(marker.get(), data, length);
    });
    ASSERT_FALSE(bytes.empty());
    auto back = std::make_unique<WATERMARK_MARKER_INFO>();
    ASSERT_EQ(0, watermarkUserData_readMarker(back.get(), bytes.data(), UInt32(bytes.size())));
    EXPECT_EQ(W(marker->string3), W(back->string3));
    // 0x01, which each marker carries, and 0x08 for kind 1, with neither option.
    EXPECT_EQ(0x0009, back->markerFlags);

    // A null marker counts as success with nothing done, in both calls. Length starts at -1 to
    // show that the outputs are not even cleared.
    EXPECT_EQ(0, marker_buildInfo(nullptr, TEXT("WMCELL"), TEXT("Ann"), nullptr, nullptr, 0, 0, 0));
    UInt8* none = nullptr;
    int length = -1;
    EXPECT_EQ(0, marker_buildUserLinkage(nullptr, &none, &length));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(-1, length);
}

// The first text is the record's fields run together: 421, 12, the checksum 0x89ABCDEF as the
// signed number -1985229329, the time 1700000000, Ann, ROADS, the state 1, then 1667, which is
// 0x0683 in decimal. There are no separators, and the order and number format of each field are
// part of the result.
TEST_F(WatermarkWrite, TamperDigests)
{
    /* the digest words as hexadecimal text; the first text is
       "42112-19852293291700000000AnnROADS1166710PC1000120" (50 bytes), the others 63 bytes */
    struct Case
    {
        const char*  what;
        const TChar* user;
        const TChar* dictVersions;
        const char*  words;
    } cases[] = {
        {"short text: the standard digest", TEXT("Ann"), TEXT(""), "fdedfb30474aeec1706add6e3b6ba479e7574b92"},
        {"63 bytes: only the padding block counts", TEXT("Ann Lee"), TEXT("ROADS 1.2"),
         "ecca893598b76365369f409cc337b6bd863eb40c"},
        {"another 63-byte text", TEXT("Bob Ray"), TEXT("KERBS 7.9"), "ecca893598b76365369f409cc337b6bd863eb40c"},
    };
    // A text of up to 55 bytes shares its 64-byte block with the padding, so its characters count.
    // At 63 bytes the padding mark fills the first block and the length goes into a second one.
    // That second block depends on the length alone, which is why the two different 63-byte texts
    // give the same words.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Record w;
        fillR1(w.get());
        qxTChar_strcpy(w->user, c.user);
        qxTChar_strcpy(w->dictVersions, c.dictVersions);
        ASSERT_EQ(0, waterMarkInfo_buildDigest(w.get()));
        ASSERT_NE(nullptr, w->digest);
        std::vector<UInt8> expected;
        for (int word = 0; word < 5; ++word)
        {
            // Each group of eight digits is one 32-bit word, and the record holds it least
            // significant byte first: "fdedfb30" becomes 30 FB ED FD, as in the stored tamper
            // digest image.
            UInt32 v = UInt32(std::stoul(std::string(c.words + 8 * word, 8), nullptr, 16));
            for (int b = 0; b < 4; ++b)
                expected.push_back(UInt8(v >> (8 * b)));
        }
        EXPECT_EQ(expected, std::vector<UInt8>(w->digest, w->digest + 20));
    }
}

TEST_F(WatermarkWrite, AChangedUserByte)
{
    /* the digest is exact to its stored form: only the last 64-byte block of its text
       counts, so a user early in a long text is not covered */
    struct Case
    {
        const char* what;
        void (*fill)(WATERMARK_INFO*);
        bool tampered;
    } cases[] = {
        {"a 50-byte digest text",
         [](WATERMARK_INFO* info) {
             fillR1(info);
             ASSERT_EQ(0, waterMarkInfo_buildDigest(info));
         },
         true},
        {"a digest text of more than one block", wmtest::fillCertification, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Record w;
        c.fill(w.get());
        std::vector<std::vector<UInt8>> linkages = linkagesOf(w.get());
        // The offset is the 8-byte head plus the element count, checksum and time of 4 bytes each:
        // 8 + 12 = 20. The check guards the patch below, which would otherwise change another
        // field if the layout moved.
        ASSERT_EQ('A', linkages[0][20]);   // the user's first byte
        linkages[0][20] = 'B';
        Record r;
        // The read succeeds in both cases, and the changed user is returned as stored. Only the
        // two flags differ.
        EXPECT_EQ(0, readBack(addCell(linkages), r.get()));
        EXPECT_EQ(L"Bnn", W(r->user).substr(0, 3));
        EXPECT_EQ(c.tampered, r->tampered != 0);
        EXPECT_EQ(c.tampered, r->digestMismatch != 0);
    }
}

TEST_F(WatermarkWrite, Version420ImageHoldsTheStoredText)
{
    /* a character outside Windows-1252, two inside it (one of its 0x80 to 0x9F range) and
       one beyond 16 bits: the image holds what the stored single-byte text reads back as */
    Record w;
    // fillR1 clears the whole record, so the version and user must be set after it.
    fillR1(w.get());
    w->version = 420;
    qxTChar_strcpy(w->user, TEXT("\u0141ukasz \u20AC\u00E9\U0001F600"));
    WATERMARK_V420_RECORD image;
    watermarkInfo_copyToV420(&image, w.get());
    // The image holds 16-bit units whatever the width of TChar, hence char16_t. The size compared
    // includes the NUL, so the end of the text is checked as well. The character beyond 16 bits
    // gives one question mark, not two.
    const char16_t stored[] = u"?ukasz \u20AC\u00E9?";
    EXPECT_EQ(0, std::memcmp(stored, image.user, sizeof stored));

    /* so the record hashes as it does once stored and read back */
    std::vector<UInt8> info = built(watermarkUserData_build, w.get());
    ASSERT_FALSE(info.empty());
    // The builder has written 421 although the record says 420, so the version bytes are patched:
    // 0x01A4 is 420.
    info[6] = 0xA4;   // stored as version 420
    info[7] = 0x01;
    Record r;
    ASSERT_EQ(0, watermarkUserData_readInfo(r.get(), info.data(), UInt32(info.size())));
    ASSERT_EQ(420, r->version);
    UInt8 before[20], after[20];
    // w still holds the characters that cannot be stored, while r holds question marks in their
    // place. The two digests agree only if the encoding for 420 works on the reduced text.
    ASSERT_EQ(0, watermarkUserData_encodeWatermarkInfo(before, w.get(), 420));
    ASSERT_EQ(0, watermarkUserData_encodeWatermarkInfo(after, r.get(), 420));
    EXPECT_EQ(0, std::memcmp(before, after, 20));
}

// The record keeps a level or reference list whole or refuses it, unchanged: a list cut
// to the field would be another list.
TEST_F(WatermarkWrite, ListsLongerThanTheRecordKeepsAreRefused)
{
    using Field = TChar(WATERMARK_INFO::*)[512];
    const struct
    {
        int (*build)(WATERMARK_INFO*, const TChar*);
        Field field;
    } lists[] = {
        {waterMarkInfo_buildLevelExceptions, &WATERMARK_INFO::excludedLevels},
        {waterMarkInfo_buildIgnoredLevels, &WATERMARK_INFO::ignoredLevels},
        {waterMarkInfo_buildIgnoredRefFiles, &WATERMARK_INFO::excludedRefFiles},
    };
    for (const auto& l : lists)
    {
        Record w;
        // The two texts use different letters, so even a partial copy of the refused one would
        // show in the second comparison.
        const std::basic_string<TChar> fits(511, TEXT('L')), over(512, TEXT('M'));
        EXPECT_EQ(0, l.build(w.get(), fits.c_str()));
        EXPECT_EQ(fits, w.get()->*l.field);
        EXPECT_EQ(QX_ERROR, l.build(w.get(), over.c_str()));
        EXPECT_EQ(fits, w.get()->*l.field);
    }
}

TEST_F(WatermarkWrite, LengthsPaddingAndTheLimit)
{
    // The stored size is the 8-byte head, the characters and a NUL, rounded up to a multiple of 8:
    // 8 + 51 + 1 = 60 becomes 64. The low byte of the header counts the 16-bit words after the
    // first: 64 / 2 - 1 = 31 = 0x1F.
    struct Case
    {
        size_t chars;        // of the excluded-levels text
        size_t bytes;        // stored
        UInt16 header;
    } cases[] = {
        {51, 64, 0x101F},    // head and payload of 60 bytes
        {56, 72, 0x1023},    // 65 bytes
        {503, 512, 0x10FF},  // the longest linkage
    };
    // One record serves all the cases, as each new text replaces the one before.
    Record w;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chars);
        std::basic_string<TChar> text(c.chars, TEXT('L'));
        ASSERT_EQ(0, waterMarkInfo_buildLevelExceptions(w.get(), text.c_str()));
        std::vector<UInt8> l = built(watermarkUserData_buildExclusionLevels, static_cast<const WATERMARK_INFO*>(w.get()));
        ASSERT_EQ(c.bytes, l.size());
        EXPECT_EQ(c.header, l[0] | l[1] << 8);
        Record r;
        ASSERT_EQ(0, watermarkUserData_readExclusionLevels(r.get(), l.data(), UInt32(l.size())));
        EXPECT_EQ(c.chars, W(r->excludedLevels).size());
    }

    /* one character more does not fit the header: refused, outputs untouched */
    ASSERT_EQ(0, waterMarkInfo_buildLevelExceptions(w.get(), std::basic_string<TChar>(504, TEXT('L')).c_str()));
    UInt8* data = nullptr;
    int bytes = -1;
    // Called directly rather than through built(), which would hide the output values. They start
    // as null and -1 so that any write to them shows.
    EXPECT_EQ(QX_ERROR, watermarkUserData_buildExclusionLevels(&data, &bytes, w.get()));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(-1, bytes);
    EXPECT_EQ(QX_ERROR, watermarkUserData_buildEncryption(&data, &bytes, w.get()));   // no digest yet

    /* 70 clear-modify ids: 63 stored and the terminator */
    UInt32 ids[70];
    for (UInt32 i = 0; i < 70; ++i)
        ids[i] = i + 1;
    // Unlike the text lists, a list of ids that is too long is cut and the call still succeeds.
    ASSERT_EQ(0, waterMarkInfo_buildClearModifyAttribs(w.get(), ids, 70));
    EXPECT_EQ(63, w->clearModifyCount);
    std::vector<UInt8> l = built(watermarkUserData_buildClearModifyAttribs, static_cast<const WATERMARK_INFO*>(w.get()));
    ASSERT_EQ(8u + 64 * 4, l.size());
    // 264 bytes are 132 words, and 132 - 1 = 131 = 0x83.
    EXPECT_EQ(0x1083, l[0] | l[1] << 8);
    Record r;
    ASSERT_EQ(0, watermarkUserData_readClearModifyOnAttribute(r.get(), l.data(), UInt32(l.size())));
    EXPECT_EQ(63, r->clearModifyCount);
    EXPECT_EQ(63u, r->clearModifyIds[62]);
}

TEST_F(WatermarkWrite, OptionBits)
{
    // 0x0601 is set in each row. In the checksum word two bits work in reverse: 0x1 is set when
    // biMatchFontNum is missing and 0x20 when checkUndisplayedRefs is off, so a row that asks for
    // nothing still gives 0x21. In the option word 0x0800 appears only in the row without
    // biMatchDependencies.
    struct Case
    {
        const char*               what;
        WATERMARK_CERTIFY_OPTIONS options;
        UInt32                    flags;
        UInt16                    optionWord;
        UInt32                    checksumWord;
    } cases[] = {
        {"nothing checked", {}, 0, 0x0601 | 0x0800, 0x20 | 0x1},
        {"references, orphans and undisplayed references",
         {.references = true, .countOrphanCellComps = true, .checkUndisplayedRefs = true},
         biMatchDependencies,
         0x0683,
         0x0001},
        {"the same with font names",
         {.references = true, .countOrphanCellComps = true, .checkUndisplayedRefs = true},
         biMatchDependencies | biMatchFontName,
         0x0683,
         0x0003},
        {"references, orphans, markers left out",
         {.references = true, .countOrphanCellComps = true, .markersLeftOut = true},
         biMatchDependencies | biMatchFontNum,
         0x0601 | 0x2 | 0x80 | 0x100,
         0x20},
        {"signature, transient, true scale, clipping, rasters ignored",
         {.designSettings = true, .digitalSignature = true, .transient = true, .trueScale = true,
          .referenceClipping = true, .rasterFramesIgnored = true, .rasterAttachmentsIgnored = true},
         biMatchDependencies | biDontChecksumArchive | biMatchFontNum,
         0x0601 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x1000 | 0x2000 | 0x4000,
         0x20},
        {"checksum clears and ignores",
         {.ignoreGeorefs = true, .checkUndisplayedRefs = true, .ignoreClipped = true, .ignoreExtracted = true,
          .ignoreHidden = true},
         biMatchDependencies | biMatchFontNum | biMatchFontName | biClearCoords | biClearCustomLineStyle |
             biClearCustomLineStyleName | biClearSolidHole | biDimHdrOnly | biClearModTimeOnAllDepLinks,
         0x0601,
         0x1FDE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Record w;
        // Both words start with bits outside those the call manages, to show that it merges into
        // what the record already has.
        w->optionWord = 0x8000;                // kept as read
        w->checksumOptionWord = 0xFFFF0000u;   // bits above 12 kept
        ASSERT_EQ(0, waterMarkInfo_setOptionBits(w.get(), &c.options, c.flags));
        EXPECT_EQ(c.optionWord | 0x8000, w->optionWord);
        EXPECT_EQ(c.checksumWord | 0xFFFF0000u, w->checksumOptionWord);
    }
}

TEST_F(WatermarkWrite, ScanPeriodsAndVersions)
{
    // a goes into selector 2 and b into selector 4. Only the value 1 counts as on: {1, 2} gives
    // the same mode 2 as {1, 0}.
    struct Mode
    {
        UInt8 a, b;
        int   mode;
    } modes[] = {{1, 1, 6}, {1, 0, 2}, {1, 2, 2}, {0, 1, 5}, {0, 0, 0}};
    for (const Mode& m : modes)
    {
        WATERMARK_SCAN_PERIOD p{};
        p.selectors[2] = m.a;
        p.selectors[4] = m.b;
        EXPECT_EQ(m.mode, watermarkInfo_convertToOldScanMode(&p)) << int(m.a) << "," << int(m.b);
    }

    /* the settings go into the selectors in their stored order and come back */
    DICTIONARY_SETTINGS_PERIOD in{};
    in.bActiveDate1 = in.bActiveDate2 = true;
    in.iMode1 = 3;
    in.iMode2 = 1;
    in.iSegment1 = 4;
    in.iSegment2 = 1;
    in.iOperator = 2;
    in.iOrSelector = 1;
    in.date1 = {0, 15, 9, 1, 2, 2023};
    in.date2 = {0, 45, 17, 28, 2, 2023};
    Record w;
    watermarkInfo_setScanPeriod(w.get(), &in);
    // The distinct values show the order: iSegment1 (4) goes to selector 1, iMode1 (3) to selector
    // 3 and iOperator (2) to selector 5.
    const UInt8 stored[7] = {1, 4, 1, 3, 1, 2, 1};
    EXPECT_EQ(0, std::memcmp(stored, w->scanPeriod.selectors, 7));
    // Selectors 2 and 4 are both 1, which is the first row of the modes above.
    EXPECT_EQ(6, w->scanPeriod.oldScanMode);
    DICTIONARY_SETTINGS_PERIOD out{};
    watermarkInfo_getScanPeriod(&out, w.get());
    EXPECT_TRUE(out.bActiveDate1);
    EXPECT_TRUE(out.bActiveDate2);
    const Int32 sent[6] = {in.iMode1, in.iMode2, in.iSegment1, in.iSegment2, in.iOperator, in.iOrSelector};
    const Int32 back[6] = {out.iMode1, out.iMode2, out.iSegment1, out.iSegment2, out.iOperator, out.iOrSelector};
    EXPECT_EQ(0, std::memcmp(sent, back, sizeof sent));
    EXPECT_EQ(0, std::memcmp(&in.date1, &out.date1, sizeof in.date1));
    EXPECT_EQ(0, std::memcmp(&in.date2, &out.date2, sizeof in.date2));

    // The first date alone decides whether there is a period: the second is still active here, yet
    // the period is off and the old mode becomes 255 instead of one of the table's values.
    in.bActiveDate1 = false;
    watermarkInfo_setScanPeriod(w.get(), &in);
    EXPECT_EQ(255, w->scanPeriod.oldScanMode);
    EXPECT_EQ(0, w->scanPeriod.periodOn);

    // The question is whether the stored version is equal to or lower than the given one. The
    // first part that differs decides: 8.01.69 is higher than 8.00.81 although 69 is below 81. An
    // empty stored version and a null given one both answer true.
    struct Version
    {
        const TChar* stored;
        const TChar* given;
        bool         equalOrLower;
    } versions[] = {
        {TEXT("8.01.69"), TEXT("8.00.81"), false}, {TEXT("8.00.81"), TEXT("8.00.81"), true},
        {TEXT("6.04.13"), TEXT("7.0.21"), true},   {TEXT("6.04.13"), TEXT("6.04.04"), false},
        {TEXT(""), TEXT("6.04.04"), true},         {TEXT("8.01.69"), nullptr, true},
    };
    for (const Version& v : versions)
    {
        qxTChar_strcpy(w->productVersion, v.stored);
        EXPECT_EQ(v.equalOrLower, watermark_isVersionEqualOrLower(w.get(), v.given))
            << hostTesting::toUtf8(W(v.stored)) << " vs " << (v.given ? hostTesting::toUtf8(W(v.given)) : "none");
    }
}

TEST_F(WatermarkWrite, SelfHashAndRemovingTheLinkages)
{
    /* a cell over one line, hashed before its linkages go on, then locked */
    MSElement header;
    mdlCell_create(&header, L"WMARK", nullptr, false);
    MSElementDescr* cell = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
    auto line = elmtest::lineAt(5);
    ASSERT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, line.get()));
    mdlElmdscr_validate(cell, nullptr);
    // Belongs to another application and goes on before the hash is taken, so it is present both
    // when the cell is hashed and when it is read back.
    std::vector<UInt8> other = dgntest::userLinkage(31575, 3, 0x77);   // a ZRT id linkage
    ASSERT_EQ(SUCCESS, mdlElmdscr_appendAttributes(&cell, int(other.size()), other.data()));

    Record w;
    fill(w.get());
    QXLIB_CHECKSUMOPTIONS options{};
    watermarkInfo_getChecksumOptions(&options, w.get());
    // The hash must be taken now, before the watermark linkages and the lock, as the reader checks
    // the cell against this state.
    std::vector<UInt8> hash = built(watermarkUserData_buildWMElmDHash, static_cast<const MSElementDescr*>(cell),
                                    mdlModelRef_getActive(), 0, static_cast<const QXLIB_CHECKSUMOPTIONS*>(&options));
    ASSERT_EQ(16u, hash.size());
    // Byte 9 is the length of the checksum that follows, 4 bytes for a 32-bit value.
    EXPECT_EQ(4, hash[9]);
    // With the third argument 1 the linkage keeps its 16 bytes but carries no checksum: byte 8 is
    // set and the length in byte 9 is 0.
    std::vector<UInt8> noHash = built(watermarkUserData_buildWMElmDHash, static_cast<const MSElementDescr*>(cell),
                                      mdlModelRef_getActive(), 1, static_cast<const QXLIB_CHECKSUMOPTIONS*>(&options));
    ASSERT_EQ(16u, noHash.size());
    EXPECT_EQ(1, noHash[8]);
    EXPECT_EQ(0, noHash[9]);

    std::vector<std::vector<UInt8>> linkages = linkagesOf(w.get());
    // linkagesOf does not include the self-hash, so it is added here as the last one.
    linkages.push_back(hash);
    for (const auto& l : linkages)
        ASSERT_EQ(SUCCESS, mdlElmdscr_appendAttributes(&cell, int(l.size()), l.data()));
    int locked = 1;
    mdlElmdscr_setProperties(cell, nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr);
    UInt32 pos = mdlElmdscr_add(cell);
    ASSERT_NE(0u, pos);

    Record r;
    int hashStatus = -1;
    ASSERT_EQ(0, readBack(pos, r.get(), &hashStatus));
    // Status 0 although the cell has since gained the linkages and the lock, so neither of them
    // counts in the comparison.
    EXPECT_EQ(0, hashStatus);
    EXPECT_EQ(1, r->selfHashPresent);
    EXPECT_EQ(0, r->tampered);

    /* all watermark linkages go, another application's stays */
    ASSERT_EQ(0, watermarkUserData_removeAll(&cell));
    int bytes = 0;
    // With no buffer given, the call reports the length alone. It equals the size of the foreign
    // linkage, so nothing of the watermark is left.
    ASSERT_EQ(SUCCESS, mdlElement_extractAttributes(&bytes, nullptr, &cell->el));
    EXPECT_EQ(int(other.size()), bytes);
    mdlElmdscr_freeAll(&cell);
}

TEST_F(WatermarkWrite, ModelString)
{
    char text[256];
    ASSERT_EQ(0, waterMarkInfo_getModelString(text, 1234, mdlModelRef_getActive()));
    EXPECT_STREQ("'Default' (Master): Pos = 1234", text);
    // Without a model the name is empty and the type is Unknown, but the call still succeeds.
    ASSERT_EQ(0, waterMarkInfo_getModelString(text, 5, nullptr));
    EXPECT_STREQ("'' (Unknown): Pos = 5", text);
    // a model name holding a comma is named whole
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelName(mdlModelRef_getActive(), L"Sheet, 1"));
    ASSERT_EQ(0, waterMarkInfo_getModelString(text, 7, mdlModelRef_getActive()));
    EXPECT_STREQ("'Sheet, 1' (Master): Pos = 7", text);
}

// Adds a log folder to the watermark fixture, so a test can read back what the certification logs.
// The folder is opened after the base set-up and closed before the base tear-down.
class Filling : public wmtest::Watermarks, protected qmlog::LogFolder
{
protected:
    void SetUp() override
    {
        wmtest::Watermarks::SetUp();
        openLogFolder();
        gSettings.log.iDebugLevel = 2;
    }
    void TearDown() override
    {
        closeLogFolder();
        wmtest::Watermarks::TearDown();
    }
};

TEST_F(Filling, ReferenceTotalsTheirLogAndTheTextLimits)
{
    // Index 0 is the master model and the rest are references, so the totals are 3 + 4 = 7
    // elements and 0x20 + 0x30 = 0x50. The log numbers the references from 1, matching these
    // indexes.
    const Int32 counts[3] = {12, 3, 4};
    const UInt32 checksums[3] = {0x10, 0x20, 0x30};
    using Text = std::basic_string<TChar>;
    const Text longText(600, TEXT('t'));
    // The longest texts accepted. The exclusion list stops at 254 characters, one fewer than the
    // versions.
    const Text user(63, TEXT('u')), excluded(254, TEXT('x')), versions(255, TEXT('v'));
    Record w;
    comLog_beginLog(TEXT("Certification"), 2);
    // the table list is cut to its field; the other texts fit exactly
    ASSERT_EQ(0, waterMarkInfo_build1(w.get(), counts, checksums, user.c_str(), longText.c_str(), excluded.c_str(),
                                      versions.c_str(), 3, 1));
    // The log is ended before the refused calls below and before its file is read at the end of
    // the test.
    comLog_endLog(TEXT("Certification"), 2);
    EXPECT_EQ(421, w->version);
    EXPECT_EQ(12, w->masterElementCount);
    EXPECT_EQ(0x10u, w->masterChecksum);
    EXPECT_EQ(7, w->refElementTotal);
    EXPECT_EQ(0x50u, w->refChecksum);
    EXPECT_EQ(3, w->modelCount);
    EXPECT_EQ(1, w->state);
    EXPECT_EQ(63u, W(w->user).size());
    // Of the 600 characters 255 are kept and the call still succeeds. A table list that is too
    // long is shortened, while the other three texts are refused.
    EXPECT_EQ(255u, W(w->featureTables).size());
    EXPECT_EQ(254u, W(w->excludedCells).size());
    EXPECT_EQ(255u, W(w->dictVersions).size());

    // one character more of the user, the exclusion list or the versions refuses the record
    struct Over
    {
        const char* label;
        Text        user, excluded, versions;
    };
    const Over overs[] = {
        {"user", user + TEXT("u"), excluded, versions},
        {"exclusion list", user, excluded + TEXT("x"), versions},
        {"versions", user, excluded, versions + TEXT("v")},
    };
    for (const Over& o : overs)
    {
        SCOPED_TRACE(o.label);
        Record kept;
        // A value that a successful call would replace with 421, so a record touched before the
        // refusal is noticed.
        kept->version = 7;
        EXPECT_EQ(QX_ERROR, waterMarkInfo_build1(kept.get(), counts, checksums, o.user.c_str(), TEXT("ROADS"),
                                                 o.excluded.c_str(), o.versions.c_str(), 3, 1));
        EXPECT_EQ(7, kept->version);   // untouched
    }

    // The log is compared without its times, which differ on each run. The lines are searched for
    // one by one, so other output between them does no harm.
    const std::string log = qmlog::untimed(qmlog::readFile(general()));
    for (const char* line : {"T> [1] Watermark ref elements: 3, checksum 00000020\n",
                             "T> [2] Watermark ref elements: 4, checksum 00000030\n",
                             "T> Watermark stored total 7 reference elements with overall checksum 00000050\n"})
        EXPECT_NE(std::string::npos, log.find(line)) << line << "in\n" << log;
}

} // namespace wmwritetest
