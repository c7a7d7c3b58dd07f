// Watermark and marker records read from a cell's linkages: the walk, the sub-type
// readers, the tamper digest and the bounds of untrusted linkage bytes.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "mathEncode.h"
#include "mdlElmdscr.h"
#include "qxElm.h"
#include "qxMathElmDscrChecksum.h"
#include "qxTChar.h"
#include "watermarkRead.h"
#include "wmread/wmreadFixture.h"

namespace {

using wmtest::Linkage;
using wmtest::Watermarks;
using wmtest::W;

// Builds watermark cells linkage by linkage and checks what the readers make of them. Tests that
// need a stored cell go through addCell and readAt, which collects the statuses and records in a
// Read; tests of a single sub-type hand the reader raw bytes and their length. The digest tests
// rely on this builder and on kDigestText, whose values have to stay in step with the fields of
// infoLinkage. The self-hash tests also rewrite cells in the file, and must go on with the
// position that the rewrite returned.
std::vector<UInt8> digestLinkage(const std::string& text, UInt8 length = 20)
{
    UInt32 words[5] = {};
    qxMath_calcSHA1(words, text.data(), text.size(), false);
    Linkage l(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_ENCRYPTION, 421);
    l.u8(1).u8(length);
    for (int i = 0; i < length; ++i)
        l.u8(i < 20 ? UInt8(words[i / 4] >> (8 * (i % 4))) : 0);
    return l.done();
}

/* the digest text of wmtest::infoLinkage(421, 0x80000000), dictionary versions "V1", kind 1
   and length 20: the checksum prints as a negative number */
const std::string kDigestText = std::string("421") + "7" + "-2147483648" + "1700000000" + "Ann" + "Roads" + "1" +
                                "1665" + "2" + "40" + "PC1" + "NORTH" + "0" + "99" + "0" + "1" + "20" + "V1";

// Result of one read. The destructor releases what the reader attached to the info record, and
// runs before the unique_ptr members delete the records themselves, so the order is right without
// further code.
struct Read
{
    int                                    status, markerStatus, hashStatus;
    std::unique_ptr<WATERMARK_INFO>        info = std::make_unique<WATERMARK_INFO>();
    std::unique_ptr<WATERMARK_MARKER_INFO> marker = std::make_unique<WATERMARK_MARKER_INFO>();
    ~Read() { watermarkUserData_free(info.get()); }
};

// Reads the linkages of the cell at the position. With withRecords false both record pointers are
// null, which asks for the statuses alone; the records in the result then stay as they were
// created.
std::unique_ptr<Read> readAt(UInt32 pos, bool withRecords = true)
{
    auto r = std::make_unique<Read>();
    r->status = watermarkUserData_readLinkages(pos, withRecords ? r->info.get() : nullptr,
                                               withRecords ? r->marker.get() : nullptr, &r->markerStatus,
                                               mdlModelRef_getActive(), &r->hashStatus);
    return r;
}

// Asks the same question by position and with the stored element in hand, and both must agree.
// Foreign linkages do not count, but they must not hide a marker record that follows them.
TEST_F(Watermarks, WhichCellsAreWatermarksOrMarkers)
{
    Linkage marker(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_MARKER, 421);
    marker.str("WMARK").str("Ann Smith").str("").str("").u16(0x19);
    std::vector<UInt8> other = Linkage(0x1234, 1, 2).u32(0).done();
    struct Case
    {
        const char*                     what;
        std::vector<std::vector<UInt8>> linkages;
        bool                            expected;
    } cases[] = {
        {"plain cell", {}, false},
        {"another application's linkage", {other}, false},
        {"legacy watermark linkage", {Linkage::legacy(421).u32(5).done()}, true},
        {"info record", {wmtest::infoLinkage(421).done()}, true},
        {"marker record after another linkage", {other, marker.done()}, true},
    };
    for (const Case& c : cases)
    {
        UInt32 pos = addCell(c.linkages);
        ASSERT_NE(0u, pos);
        EXPECT_EQ(c.expected, watermarkRead_isMarkerOrWatermark(pos, mdlModelRef_getActive())) << c.what;
        /* the stored cell in hand, read in place */
        MSElement stored;
        ASSERT_EQ(SUCCESS, mdlElement_read(&stored, mdlModelRef_getActive(), pos));
        EXPECT_EQ(c.expected, watermarkRead_isMarkerOrWatermarkElement(&stored, pos, mdlModelRef_getActive()))
            << c.what;
    }
    EXPECT_FALSE(watermarkRead_isMarkerOrWatermark(0, mdlModelRef_getActive()));

    /* the marker record itself, with the cell's run-time part */
    auto r = readAt(addCell({marker.done()}, L"MARKER"));
    // The two statuses are independent: this cell has no info record, so the watermark status is
    // 0x8000 while the marker status is 0.
    EXPECT_EQ(0x8000, r->status);
    EXPECT_EQ(0, r->markerStatus);
    EXPECT_EQ(std::wstring(L"WMARK"), W(r->marker->string1));
    EXPECT_EQ(std::wstring(L"Ann Smith"), W(r->marker->string2));
    EXPECT_EQ(0x19, r->marker->markerFlags);
    // This name comes from the cell header. The linkage's own first string is WMARK, so the two
    // cannot be mixed up unnoticed.
    EXPECT_EQ(std::wstring(L"MARKER"), W(r->marker->cellName));
}

/* the cell held in memory reads as the one stored: statuses, and the records it fills */
TEST_F(Watermarks, TheElementInHandReadsAsTheStoredCell)
{
    // The checksum must be 0x80000000, since kDigestText was written for that value; with the
    // default 0x1234 the row with the right digest would count as tampered.
    std::vector<UInt8> info = wmtest::infoLinkage(421, 0x80000000).done();
    std::vector<UInt8> dict = Linkage(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_DICTVERSION, 422).str("V1").done();
    Linkage marker(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_MARKER, 421);
    marker.str("WMARK").str("Ann Smith").str("").str("").u16(0x19);
    struct Case
    {
        const char*                     what;
        std::vector<std::vector<UInt8>> linkages;
    } cases[] = {
        {"plain cell", {}},
        {"another application's linkage", {Linkage(0x1234, 1, 2).u32(0).done()}},
        {"legacy watermark linkage", {Linkage::legacy(421).u32(5).done()}},
        {"watermark with its digest", {info, dict, digestLinkage(kDigestText)}},
        {"watermark with a wrong digest", {info, dict, digestLinkage(kDigestText + "x")}},
        {"watermark of an unsupported version", {wmtest::infoLinkage(422).done()}},
        {"marker", {marker.done()}},
    };
    DgnModelRefP model = mdlModelRef_getActive();
    for (const Case& c : cases)
    {
        const UInt32 pos = addCell(c.linkages);
        auto         stored = readAt(pos);
        auto         held = std::make_unique<MSElement>();
        ASSERT_EQ(SUCCESS, mdlElement_read(held.get(), model, pos)) << c.what;
        // The empty braces set the three statuses to 0 and still create both records through their
        // member initialisers.
        Read inMemory{};
        inMemory.status = watermarkUserData_readElementLinkages(held.get(), pos, inMemory.info.get(),
                                                                inMemory.marker.get(), &inMemory.markerStatus,
                                                                model, &inMemory.hashStatus);
        EXPECT_EQ(stored->status, inMemory.status) << c.what;
        EXPECT_EQ(stored->markerStatus, inMemory.markerStatus) << c.what;
        EXPECT_EQ(stored->hashStatus, inMemory.hashStatus) << c.what;
        // Records are compared when the read succeeded. That includes the wrong digest, which
        // gives status 0 with the tampered flag set, but not the unsupported version, where just
        // the statuses are compared.
        if (stored->status == 0)
        {
            EXPECT_EQ(stored->info->version, inMemory.info->version) << c.what;
            EXPECT_EQ(stored->info->tampered, inMemory.info->tampered) << c.what;
            EXPECT_EQ(W(stored->info->cellName), W(inMemory.info->cellName)) << c.what;
            EXPECT_EQ(stored->info->filePos, inMemory.info->filePos) << c.what;
        }
        if (stored->markerStatus == 0)
        {
            EXPECT_EQ(W(stored->marker->cellName), W(inMemory.marker->cellName)) << c.what;
        }
    }
    /* no element: neither record */
    int markerStatus = 0, hashStatus = QX_ERROR;
    // hashStatus goes in as QX_ERROR and must come out as QX_SUCCESS, which proves that the call
    // writes the status even without an element. The null record pointers are accepted too.
    EXPECT_EQ(QX_ERROR, watermarkUserData_readElementLinkages(nullptr, 0, nullptr, nullptr, &markerStatus, model,
                                                              &hashStatus));
    EXPECT_EQ(QX_ERROR, markerStatus);
    EXPECT_EQ(QX_SUCCESS, hashStatus);
}

// A wrong digest is no read error: the status stays 0 and the record is flagged. A removed linkage
// does fail the read, and whether the flag is set then depends on which one went.
TEST_F(Watermarks, TamperDigestOfVersion421)
{
    std::vector<UInt8> info = wmtest::infoLinkage(421, 0x80000000).done();
    std::vector<UInt8> dict = Linkage(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_DICTVERSION, 422).str("V1").done();
    // One more character in the hashed text gives a digest of the right length with other bytes,
    // so this row tests the comparison and not the length check.
    std::vector<UInt8> wrong = digestLinkage(kDigestText + "x");
    struct Case
    {
        const char*                     what;
        std::vector<std::vector<UInt8>> linkages;
        int                             status;
        // Without the digest linkage there is nothing to compare, so the flag stays clear. Without
        // the dictionary linkage the digest is still there, but the text it was made from ended in
        // V1, so it no longer fits.
        bool                            tampered;
    } cases[] = {
        {"stored digest matches", {info, dict, digestLinkage(kDigestText)}, 0, false},
        {"digest of other values", {info, dict, wrong}, 0, true},
        {"digest of 19 bytes", {info, dict, digestLinkage(kDigestText, 19)}, 0, true},
        {"digest linkage removed", {info, dict}, 0x8000, false},
        {"dictionary linkage removed", {info, digestLinkage(kDigestText)}, 0x8000, true},
    };
    for (const Case& c : cases)
    {
        auto r = readAt(addCell(c.linkages));
        EXPECT_EQ(c.status, r->status) << c.what;
        EXPECT_EQ(c.tampered, r->info->tampered != 0) << c.what;
        EXPECT_EQ(c.tampered, r->info->digestMismatch != 0) << c.what;
        EXPECT_EQ(0x8000, r->markerStatus);
    }

    auto r = readAt(addCell({info, dict, digestLinkage(kDigestText)}));
    const WATERMARK_INFO& w = *r->info;
    EXPECT_EQ(421, w.version);
    // The record keeps the checksum unsigned, while the digest text prints the same bits as
    // -2147483648. Printing it unsigned would break the match with stored digests.
    EXPECT_EQ(0x80000000u, w.masterChecksum);
    EXPECT_EQ(std::wstring(L"Ann"), W(w.user));
    EXPECT_EQ(std::wstring(L"NORTH"), W(w.excludedCells));
    // In the digest text this word appears in decimal: 0x0681 is 6 * 256 + 129 = 1665.
    EXPECT_EQ(0x0681, w.optionWord);
    EXPECT_EQ(std::wstring(L"WMARK"), W(w.cellName));
    ASSERT_NE(nullptr, w.digest);
    EXPECT_EQ(20, w.digestLength);

    /* the encoder agrees with the stored form */
    UInt8 digest[20];
    // Encodes the fields just read and must arrive at the stored bytes, so reader and encoder
    // agree on order and number format. For version 419 the encoder refuses.
    ASSERT_EQ(0, watermarkUserData_encodeWatermarkInfo(digest, &w, 421));
    EXPECT_EQ(0, std::memcmp(digest, w.digest, 20));
    EXPECT_EQ(0x8000, watermarkUserData_encodeWatermarkInfo(digest, &w, 419));
}

// For version 420 the hash covers the bytes of a fixed record image and not a text of joined
// fields. The image's layout is therefore part of the stored format, and moving a field would
// change the digest.
TEST_F(Watermarks, Version420HashesTheRecordImage)
{
    auto info = std::make_unique<WATERMARK_INFO>();
    info->version = 420;
    info->masterElementCount = 3;
    qxTChar_strcpy(info->user, TEXT("Ann"));
    info->digestLength = 20;
    WATERMARK_V420_RECORD image;
    watermarkInfo_copyToV420(&image, info.get());
    const UInt8* raw = reinterpret_cast<const UInt8*>(&image);
    // The version is stored low byte first: 420 is 0x01A4, so the bytes are 164 and 1, and 164 +
    // 256 gives 420 again.
    EXPECT_EQ(420, raw[0] | raw[1] << 8);
    EXPECT_EQ(3, raw[4]);
    // Characters take two bytes in the image, so the A of Ann is at offset 16 and the first n at
    // offset 18.
    EXPECT_EQ('A', raw[16]);
    EXPECT_EQ('n', raw[18]);
    EXPECT_EQ(20, raw[516]);

    UInt32 words[5] = {};
    // Hashes the whole image, padding included, which works just as long as
    // watermarkInfo_copyToV420 gives unused bytes a fixed value.
    qxMath_calcSHA1(words, &image, sizeof image, false);
    UInt8 digest[20];
    ASSERT_EQ(0, watermarkUserData_encodeWatermarkInfo(digest, info.get(), 420));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(UInt8(words[i / 4] >> (8 * (i % 4))), digest[i]);
}

TEST_F(Watermarks, InfoRecordVersions)
{
    /* 420 has no excluded cells and needs no digest */
    auto r = readAt(addCell({wmtest::infoLinkage(420).done()}));
    EXPECT_EQ(0, r->status);
    EXPECT_EQ(420, r->info->version);
    EXPECT_EQ(std::wstring(L"PC1"), W(r->info->computerName));
    EXPECT_EQ(std::wstring(L""), W(r->info->excludedCells));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // The version is one above the supported maximum of 421. The read fails and the user is told
    // in a message box that names both numbers.
    r = readAt(addCell({wmtest::infoLinkage(422).done()}));
    EXPECT_EQ(0x8000, r->status);
    EXPECT_TRUE(boxShown(L"Unsupported watermark type version: 422.\n\nThe current maximum version is: 421"));
}

TEST_F(Watermarks, LegacyLinkage)
{
    /* wide form: halves of the count and checksum, UTF-16 texts, then the state */
    Linkage wide = Linkage::legacy(300);
    // The high half comes first: 0x0001 and 0x0002 give the count 0x00010002, and 0xABCD and
    // 0x0001 give the checksum 0xABCD0001. An empty text stands before the user and has to be
    // stepped over, or Bob would land in the wrong field.
    wide.u16(0x0001).u16(0x0002).u16(0xABCD).u16(0x0001).wstr(u"").wstr(u"Bob").wstr(u"Rail").u16(2);
    auto r = readAt(addCell({wide.done()}));
    EXPECT_EQ(0, r->status);
    EXPECT_EQ(0x00010002, r->info->masterElementCount);
    EXPECT_EQ(0xABCD0001u, r->info->masterChecksum);
    EXPECT_EQ(std::wstring(L"Bob"), W(r->info->user));
    EXPECT_EQ(std::wstring(L"Rail"), W(r->info->featureTables));
    EXPECT_EQ(2, r->info->state);

    /* a wide text without its terminator inside the linkage fails the read */
    Linkage cut = Linkage::legacy(300);
    cut.u16(0).u16(1).u16(0).u16(1).wstr(u"").wstr(u"Bob");
    std::vector<UInt8> bytes = cut.done();
    // The linkage is 6 bytes of head, 8 of numbers, 2 for the empty text and 8 for Bob, 24 in
    // total, which needs no padding. The loop thus overwrites bytes 22 and 23, the terminator of
    // Bob.
    for (size_t i = cut.b.size() - 2; i < bytes.size(); ++i)
        bytes[i] = 'x';
    EXPECT_EQ(0x8000, readAt(addCell({bytes}))->status);
    // Recognising a watermark does not depend on its contents being readable: the cell whose read
    // has just failed still counts as one.
    EXPECT_TRUE(watermarkRead_isMarkerOrWatermark(addCell({bytes}), mdlModelRef_getActive()));

    EXPECT_EQ(0x8000, readAt(addCell({Linkage::legacy(422).u32(0).done()}))->status);
    EXPECT_TRUE(boxShown(L"version: 422."));
}

/* an unterminated string running to the end of its linkage, padding included */
std::vector<UInt8> unterminated(UInt16 subType, UInt16 version)
{
    // The head of 8 bytes and the five letters make 13, which done() pads to 16. The loop below
    // turns the three padding zeros into Z, since one of them would otherwise end the string.
    Linkage l(WATERMARK_LINKAGE_ID, subType, version);
    for (const char* s = "LEVEL"; *s; ++s)
        l.u8(UInt8(*s));
    std::vector<UInt8> bytes = l.done();
    for (size_t i = l.b.size(); i < bytes.size(); ++i)
        bytes[i] = 'Z';
    return bytes;
}

TEST_F(Watermarks, StringsMustEndInsideTheirLinkage)
{
    /* exactly sized heap blocks: a read past them is caught by the sanitizer build */
    struct Case
    {
        const char*        what;
        std::vector<UInt8> bytes;
        // The readers in the table share this signature. The last argument is the number of bytes
        // present, which bounds the read whatever the header word says.
        int (*reader)(WATERMARK_INFO*, const UInt8*, UInt32);
    } cases[] = {
        {"excluded levels", unterminated(21, 60504), watermarkUserData_readExclusionLevels},
        {"ignored levels", unterminated(22, 7020), watermarkUserData_readIgnoredLevels},
        {"dictionary versions", unterminated(14, 422), watermarkUserData_readDictVersion},
        {"info", unterminated(13, 421), watermarkUserData_readInfo},
        {"extra", unterminated(20, 60413), watermarkUserData_readExtra},
        {"head only", Linkage(WATERMARK_LINKAGE_ID, 23, 7125).b, watermarkUserData_readIgnoredRefFiles},
        {"truncated head", std::vector<UInt8>{0x03, 0x10, 0xFF, 0x4E, 22, 0, 0x6C}, watermarkUserData_readIgnoredLevels},
    };
    auto info = std::make_unique<WATERMARK_INFO>();
    for (Case& c : cases)
    {
        // A fresh block of exactly the case's size, because a vector may own more memory than its
        // size and would hide a read past the end. The truncated head has 7 bytes and stops after
        // the low byte of its version word.
        auto block = std::make_unique<UInt8[]>(c.bytes.size());
        std::memcpy(block.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(0x8000, c.reader(info.get(), block.get(), UInt32(c.bytes.size()))) << c.what;
    }

    /* in a cell the failing sub-type is skipped and the walk goes on */
    Linkage ignored(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_IGNLEVELS, 7020);
    ignored.str("L1-L3");
    // The unreadable linkage comes first, so the second assertion holds just when the walk steps
    // over it by its stored length and reads the next one.
    auto r = readAt(addCell({unterminated(21, 60504), ignored.done()}));
    EXPECT_EQ(std::wstring(L""), W(r->info->excludedLevels));
    EXPECT_EQ(std::wstring(L"L1-L3"), W(r->info->ignoredLevels));
}

TEST_F(Watermarks, ExtraRecordsOfOlderPrograms)
{
    // The fields that the shortest accepted record holds: three 32-bit values, the old scan mode
    // 6, the checksum option word and the product version. The longer forms below are made by
    // appending to it.
    auto head = [] {
        Linkage l(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_EXTRA, 60413);
        l.u32(11).u32(100).u32(200).u8(6).u32(0x5).str("8.01.69");
        return l;
    };
    auto read = [](const Linkage& l, WATERMARK_INFO* info) {
        // The record is shared by the checks that follow, so it is cleared first; otherwise a
        // value left from a shorter or longer form could satisfy an assertion.
        std::memset(info, 0, sizeof *info);
        return watermarkUserData_readExtra(info, l.b.data(), UInt32(l.b.size()));
    };
    auto info = std::make_unique<WATERMARK_INFO>();

    /* ends after the product version: no depth, no selectors */
    ASSERT_EQ(0, read(head(), info.get()));
    // The record was zeroed just before, so -1 is written by the reader. It tells a record without
    // a depth from one that stores depth 0.
    EXPECT_EQ(-1, info->refNestingDepth);
    EXPECT_EQ(11u, info->invalidationTime);
    EXPECT_EQ(0x5u, info->checksumOptionWord);
    EXPECT_EQ(std::wstring(L"8.01.69"), W(info->productVersion));
    // The old scan mode 6 is in this record as well, yet no period is switched on: the conversion
    // takes place once the depth is present.
    EXPECT_EQ(0, info->scanPeriod.periodOn);

    /* ends after the depth: the old scan mode gives the selectors */
    Linkage depth = head();
    depth.u32(3);
    ASSERT_EQ(0, read(depth, info.get()));
    EXPECT_EQ(3, info->refNestingDepth);
    EXPECT_EQ(1, info->scanPeriod.periodOn);
    // Mode 6 sets selectors 2 and 4, in line with its row in the table of old scan modes.
    const UInt8 mode6[7] = {0, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(0, std::memcmp(mode6, info->scanPeriod.selectors, 7));

    /* the whole record */
    Linkage whole = depth;
    whole.u8(1).u8(1).u8(0).u8(1).u8(0).u8(0).u8(0).u8(0).u16(8).u16(0).u16(1).u16(69).u32(2560).str("Host 10");
    ASSERT_EQ(0, read(whole, info.get()));
    // Mode 6 would leave selector 0 at 0, so the 1 shows that selectors stored in the record take
    // precedence over the old scan mode.
    EXPECT_EQ(1, info->scanPeriod.selectors[0]);
    EXPECT_EQ(69, info->placingVersion[3]);
    EXPECT_EQ(2560u, info->reservedValue);
    EXPECT_EQ(std::wstring(L"Host 10"), W(info->hostProduct));

    // One version above 60413 is refused, but without a message box, unlike a newer info record.
    Linkage newer(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_EXTRA, 60414);
    newer.u32(0);
    EXPECT_EQ(0x8000, read(newer, info.get()));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// The table gives, for an old mode, the period switch and selectors 0, 2 and 4. Modes 5 and 7
// share one result, as do 6 and 8, and mode 3 switches the period off.
TEST_F(Watermarks, OldScanModes)
{
    struct Case
    {
        int   mode;
        UInt8 on, second, a, b;
    } cases[] = {{0, 1, 0, 0, 0}, {1, 1, 1, 1, 0}, {2, 1, 0, 1, 0}, {5, 1, 0, 0, 1},
                 {7, 1, 0, 0, 1}, {6, 1, 0, 1, 1}, {8, 1, 0, 1, 1}, {3, 0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        WATERMARK_SCAN_PERIOD p{};
        // The 9 is a value the conversion does not produce here, so a selector it failed to write
        // would show. Mode 3 must clear the three checked ones too.
        std::memset(p.selectors, 9, 7);
        p.oldScanMode = UInt8(c.mode);
        watermarkInfo_convertFromOldScanMode(&p);
        EXPECT_EQ(c.on, p.periodOn) << c.mode;
        EXPECT_EQ(c.second, p.selectors[0]) << c.mode;
        EXPECT_EQ(c.a, p.selectors[2]) << c.mode;
        EXPECT_EQ(c.b, p.selectors[4]) << c.mode;
    }
}

TEST_F(Watermarks, ClearModifyIds)
{
    auto info = std::make_unique<WATERMARK_INFO>();
    Linkage many(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_CLEARMODIFY, 8147);
    // Seventy ids without a closing zero are more than the record takes. The reader stops at 64
    // and reports success, so the end of the bytes is not reached and the lack of a terminator
    // does no harm.
    for (UInt32 id = 1; id <= 70; ++id)
        many.u32(id);
    ASSERT_EQ(0, watermarkUserData_readClearModifyOnAttribute(info.get(), many.b.data(), UInt32(many.b.size())));
    EXPECT_EQ(64, info->clearModifyCount);
    EXPECT_EQ(64u, info->clearModifyIds[63]);

    Linkage few(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_CLEARMODIFY, 8147);
    // The zero ends the list, so 22224 and 7 are counted and the 9 behind it is ignored.
    few.u32(22224).u32(7).u32(0).u32(9);
    ASSERT_EQ(0, watermarkUserData_readClearModifyOnAttribute(info.get(), few.b.data(), UInt32(few.b.size())));
    EXPECT_EQ(2, info->clearModifyCount);

    /* ids running to the end without a terminator fail */
    Linkage open(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_CLEARMODIFY, 8147);
    // After the id 5 just two bytes are left, half an id, so the reader has to fail and not read
    // four.
    open.u32(5).u16(1);
    EXPECT_EQ(0x8000, watermarkUserData_readClearModifyOnAttribute(info.get(), open.b.data(), UInt32(open.b.size())));

    /* a newer version goes to the message centre, not a box */
    Linkage newer(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_CLEARMODIFY, 8148);
    newer.u32(0);
    EXPECT_EQ(0x8000, watermarkUserData_readClearModifyOnAttribute(info.get(), newer.b.data(), UInt32(newer.b.size())));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// The low byte of the header word is the number of 16-bit words less one, with its two lowest bits
// set, so stored lengths are multiples of 8. A walk that stepped by the unpadded length would land
// inside the padding.
TEST_F(Watermarks, LinkageLengthsAndWalk)
{
    /* head and payload of 60 bytes are stored in 64, of 65 bytes in 72 */
    Linkage sixty(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_IGNLEVELS, 7020);
    // The head takes 8 bytes and the text 51 plus its terminator, 60 in total or 30 words. 29 is
    // 0x1D, with the two low bits set 0x1F, and (31 + 1) * 2 gives 64.
    sixty.str(std::string(51, 'a').c_str());
    ASSERT_EQ(60u, sixty.b.size());
    std::vector<UInt8> s = sixty.done();
    EXPECT_EQ(64u, s.size());
    EXPECT_EQ(0x101F, s[0] | s[1] << 8);
    Linkage more(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_EXCLLEVELS, 60504);
    // The same sum from 8 + 56 + 1 = 65 bytes: 33 words, 32 is 0x20, with the low bits 0x23, and
    // (35 + 1) * 2 gives 72.
    more.str(std::string(56, 'b').c_str());
    std::vector<UInt8> m = more.done();
    EXPECT_EQ(72u, m.size());
    EXPECT_EQ(0x1023, m[0] | m[1] << 8);

    /* the walk steps by the stored lengths */
    std::vector<UInt8> other = dgntest::userLinkage(0x1234, 3, 0x77);
    UInt32 pos = addCell({s, m, other});
    auto r = readAt(pos);
    EXPECT_EQ(std::wstring(51, L'a'), W(r->info->ignoredLevels));
    EXPECT_EQ(std::wstring(56, L'b'), W(r->info->excludedLevels));

    /* the host and the product's own walks take the same steps over the cell as stored */
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, mdlModelRef_getActive(), pos));
    UInt32 ids[8];
    int count = 0;
    ASSERT_EQ(0, qxElm_getAttributeIdList(&el, ids, 8, &count));
    // The list has one entry per linkage in stored order, so an id that occurs twice is listed
    // twice.
    EXPECT_EQ((std::vector<UInt32>{WATERMARK_LINKAGE_ID, WATERMARK_LINKAGE_ID, 0x1234}),
              std::vector<UInt32>(ids, ids + count));
    const LinkageHeader* found = mdlLinkage_find(&el, 0x1234);
    ASSERT_NE(nullptr, found);
    // attrOffset counts 16-bit words, hence the factor 2. Measured from the start of the linkages,
    // the third one lies behind 64 + 72 = 136 bytes.
    EXPECT_EQ(s.size() + m.size(), size_t(reinterpret_cast<const UInt8*>(found) - el.bytes) - el.ehdr.attrOffset * 2);
    // The return value is the number of linkages removed: both watermark ones go, and the foreign
    // one must stay.
    EXPECT_EQ(2, mdlLinkage_deleteFromElement(&el, WATERMARK_LINKAGE_ID));
    int bytes = 0;
    // Called with a null buffer to learn the length alone, which must now be that of the remaining
    // linkage.
    ASSERT_EQ(SUCCESS, mdlElement_extractAttributes(&bytes, nullptr, &el));
    EXPECT_EQ(int(other.size()), bytes);
}

/* The self-hash against a cell read back from the file: certified as a certification
   would (hash of the unlocked cell, then the linkages, then locked), then read as is or
   after one of its components changed. */
class SelfHash : public Watermarks
{
protected:
    /* a named cell over one line, added to the active model */
    UInt32 placeCell()
    {
        MSElement header;
        mdlCell_create(&header, L"WMARK", nullptr, false);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        auto line = elmtest::lineAt(5);
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, line.get()));
        // Comes after the line has been appended and before the cell is added, so that the header
        // fits its components when it is stored.
        mdlElmdscr_validate(cell, nullptr);
        UInt32 pos = mdlElmdscr_add(cell);
        mdlElmdscr_freeAll(&cell);
        EXPECT_NE(0u, pos);
        return pos;
    }
    /* the cell's hash under the options, as stored in a sub-type 19 record */
    UInt32 hashOf(UInt32 pos, UInt32 flags)
    {
        MSElementDescr* cell = nullptr;
        // The cell is read from the file and not hashed as built in memory, because the later
        // check also works on what the file returns.
        EXPECT_NE(0u, mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr));
        QXLIB_CHECKSUMOPTIONS o{};
        // The option flags are part of the result. A record written under one set of flags does
        // not match a check made under another, so the caller passes the set that the reader will
        // use.
        o.flags = flags;
        UInt32 crc = 0;
        qxMath_addCheckSumForElmDescr(cell, mdlModelRef_getActive(), true, &crc, &o, QXMATH_CHECKSUM_CRC32, nullptr);
        mdlElmdscr_freeAll(&cell);
        return crc;
    }
    /* reads the cell, lets change edit it and writes it back; the new position */
    template <class Change> UInt32 rewrite(UInt32 pos, Change change)
    {
        // Two descriptors are needed: old stays as read and tells the rewrite what is being
        // replaced, while the edits go to the duplicate.
        MSElementDescr *old = nullptr, *edited = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&old, pos, mdlModelRef_getActive(), 0, nullptr));
        EXPECT_EQ(SUCCESS, mdlElmdscr_duplicate(&edited, old));
        change(&edited);
        // The cell may land elsewhere in the file, especially after growing, so the caller has to
        // drop the position it passed in. Both descriptors are still owned here and are freed
        // below.
        UInt32 at = mdlElmdscr_rewrite(edited, old, pos);
        mdlElmdscr_freeAll(&old);
        mdlElmdscr_freeAll(&edited);
        EXPECT_NE(0u, at);
        return at;
    }
};

TEST_F(SelfHash, ACellReadBackPassesUntilAComponentChanges)
{
    /* the first options tried without a record, and those of wmtest::infoLinkage(421) */
    const UInt32 plain = biMatchLevel | biMatchLocked | biMatchBSplineLevel | biMatchFontNum;
    // The record's options add two flags to the plain set, so the test has to choose the set to
    // match whether it asks for the records.
    const UInt32 ofRecord = plain | biMatchDependencies | biFullTextLength;
    struct Case
    {
        const char* what;
        bool        withRecords, tamper;
        int         hashStatus;
    } cases[] = {
        {"unchanged, no record asked", false, false, 0},
        {"unchanged, options of the info record", true, false, 0},
        {"line recoloured, no record asked", false, true, 0x8000},
        {"line recoloured, options of the info record", true, true, 0x8000},
    };
    for (const Case& c : cases)
    {
        UInt32 pos = placeCell();
        // Taken before the linkages are appended and the cell is locked. The unchanged rows still
        // pass, so the check has to leave both of these later changes out of account.
        UInt32 hash = hashOf(pos, c.withRecords ? ofRecord : plain);
        Linkage self(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_WMHASH, WATERMARK_VERSION_WMHASH);
        // The payload is kind 0, length 4 and the hash, low byte first.
        self.u8(0).u8(4).u32(hash);
        std::vector<UInt8> info = wmtest::infoLinkage(421).done(), selfHash = self.done();
        pos = rewrite(pos, [&](MSElementDescr** d) {
            EXPECT_EQ(SUCCESS, mdlElmdscr_appendAttributes(d, int(info.size()), info.data()));
            EXPECT_EQ(SUCCESS, mdlElmdscr_appendAttributes(d, int(selfHash.size()), selfHash.data()));
            // Locking comes last, in the same rewrite as the linkages, so the hash record already
            // describes the unlocked state.
            int locked = 1;
            mdlElmdscr_setProperties(*d, nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr);
        });
        if (c.tamper)
            pos = rewrite(pos, [](MSElementDescr** d) {
                UInt32 colour = 5;
                ASSERT_NE(nullptr, (*d)->h.firstElem);
                // The colour of the line inside the cell is changed, not the header. The linkages
                // therefore stay intact, and the mismatch can come just from the component's part
                // of the hash.
                mdlElement_setSymbology(&(*d)->h.firstElem->el, &colour, nullptr, nullptr);
            });
        auto r = readAt(pos, c.withRecords);
        EXPECT_EQ(c.hashStatus, r->hashStatus) << c.what;
        // Without records there is no info to look at, and hashStatus alone reports the outcome.
        if (c.withRecords)
        {
            EXPECT_EQ(1, r->info->selfHashPresent) << c.what;
            EXPECT_EQ(c.tamper, r->info->tampered != 0) << c.what;
        }
    }
}

// These rows are settled by the kind, the length or the absence of data. Nothing to compare counts
// as passed, whereas a kind other than 0 or a length other than 4 fails.
TEST_F(Watermarks, SelfHashRecordsThatDecideWithoutTheCell)
{
    const UInt8 stored[4] = {1, 2, 3, 4};
    struct Case
    {
        const char* what;
        const UInt8* bytes;
        int          length, kind;
        // Position 999 holds no element in this model. The hash cannot be worked out then, and the
        // result is 0 and not a mismatch.
        UInt32       pos;
        int          status;
    } cases[] = {
        {"no hash computed", stored, 0, 0, 1, 0},
        {"no stored bytes", nullptr, 4, 0, 1, 0},
        {"another kind", stored, 4, 1, 1, 0x8000},
        {"another length", stored, 3, 0, 1, 0x8000},
        {"no element to read", stored, 4, 0, 999, 0},
    };
    for (const Case& c : cases)
    {
        auto info = std::make_unique<WATERMARK_INFO>();
        EXPECT_EQ(c.status, watermarkUserData_checkWMHash(info.get(), c.bytes, c.length, c.kind, c.pos,
                                                          mdlModelRef_getActive()))
            << c.what;
        // The info record is new for each row, so the flag is set by this call, and exactly when
        // the status is not 0.
        EXPECT_EQ(c.status != 0, info->tampered != 0) << c.what;
    }

    /* a record of another version is refused with its message */
    Linkage newer(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_WMHASH, 557);
    newer.u8(0).u8(0);
    // The info pointer and the model are null: the version is turned down on the head of the
    // linkage, before either is needed.
    EXPECT_EQ(0x8000, watermarkUserData_readWMHash(nullptr, newer.b.data(), UInt32(newer.b.size()), 0, nullptr));
    EXPECT_TRUE(boxShown(L"version: 557.\n\nThe current maximum version is: 556"));
}

} // namespace
