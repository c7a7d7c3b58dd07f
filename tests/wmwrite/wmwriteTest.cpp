// Watermark records filled and written as linkages: what the builders store is what the
// readers read, byte for byte where the layout is fixed.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "elm/elmFixture.h"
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

class WatermarkWrite : public wmtest::Watermarks
{
protected:
    void fill(WATERMARK_INFO* info) { wmtest::fillCertification(info); }
    std::vector<std::vector<UInt8>> linkagesOf(const WATERMARK_INFO* info) { return wmtest::linkagesOf(info); }
    int readBack(UInt32 pos, WATERMARK_INFO* info, int* hashStatus = nullptr)
    {
        return wmtest::readBack(pos, info, hashStatus);
    }
};

TEST_F(WatermarkWrite, ANewRecordReadsBackWhole)
{
    Record w;
    fill(w.get());
    std::vector<std::vector<UInt8>> linkages = linkagesOf(w.get());
    for (const auto& l : linkages)
        ASSERT_FALSE(l.empty());

    Record r;
    ASSERT_EQ(0, readBack(addCell(linkages), r.get()));
    EXPECT_EQ(0, r->tampered);
    EXPECT_EQ(0, r->digestMismatch);
    EXPECT_EQ(421, r->version);
    EXPECT_EQ(12, r->masterElementCount);
    EXPECT_EQ(0x80000001u, r->masterChecksum);
    EXPECT_EQ(w->certificationTime, r->certificationTime);
    EXPECT_EQ(3, r->modelCount);
    EXPECT_EQ(12, r->refElementTotal);
    EXPECT_EQ(0x10000001u, r->refChecksum);   // the sum wraps
    EXPECT_EQ(1900000000u, r->expiryTime);
    EXPECT_EQ(1, r->state);
    EXPECT_EQ(W(w->computerName), W(r->computerName));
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
    EXPECT_EQ(69, r->placingVersion[2]);
    EXPECT_EQ(w->optionWord, r->optionWord);
    EXPECT_EQ(w->checksumOptionWord, r->checksumOptionWord);
    EXPECT_EQ(0, std::memcmp(&w->scanPeriod, &r->scanPeriod, sizeof w->scanPeriod));
    ASSERT_NE(nullptr, r->digest);
    EXPECT_EQ(0, std::memcmp(w->digest, r->digest, 20));

    /* a value changed after the digest was taken reads as tampered (the digest covers the
       last 64-byte block of its text, which ends with the dictionary versions) */
    qxTChar_strcpy(w->dictVersions, TEXT("Roads 3.3"));
    linkages = linkagesOf(w.get());
    Record t;
    ASSERT_EQ(0, readBack(addCell(linkages), t.get()));
    EXPECT_EQ(1, t->tampered);
    EXPECT_EQ(1, t->digestMismatch);
}

TEST_F(WatermarkWrite, TheInfoRecordHasTheFixedLayout)
{
    /* the fields of wmtest::infoLinkage(421), as a record */
    Record w;
    w->masterElementCount = 7;
    w->masterChecksum = 0x1234;
    w->certificationTime = 1700000000;
    qxTChar_strcpy(w->user, TEXT("Ann"));
    qxTChar_strcpy(w->featureTables, TEXT("Roads"));
    w->state = 1;
    w->optionWord = 0x0681;
    w->modelCount = 2;
    w->refElementTotal = 40;
    qxTChar_strcpy(w->computerName, TEXT("PC1"));
    w->refChecksum = 99;
    qxTChar_strcpy(w->excludedCells, TEXT("NORTH"));
    EXPECT_EQ(wmtest::infoLinkage(421).done(), built(watermarkUserData_build, w.get()));

    /* the marker record likewise, and back */
    auto marker = std::make_unique<WATERMARK_MARKER_INFO>();
    qxTChar_strcpy(marker->string1, TEXT("WMARK"));
    qxTChar_strcpy(marker->string2, TEXT("Ann Smith"));
    marker->markerFlags = 0x19;
    Linkage expected(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_MARKER, 421);
    expected.str("WMARK").str("Ann Smith").str("").str("").u16(0x19);
    std::vector<UInt8> bytes = built([&](UInt8** data, int* length) {
        return marker_buildUserLinkage(marker.get(), data, length);
    });
    EXPECT_EQ(expected.done(), bytes);
    auto back = std::make_unique<WATERMARK_MARKER_INFO>();
    ASSERT_EQ(0, watermarkUserData_readMarker(back.get(), bytes.data(), UInt32(bytes.size())));
    EXPECT_EQ(L"Ann Smith", W(back->string2));
    EXPECT_EQ(0x19, back->markerFlags);

    UInt8* none = nullptr;
    int length = -1;
    EXPECT_EQ(0, marker_buildUserLinkage(nullptr, &none, &length));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(-1, length);
}

TEST_F(WatermarkWrite, LengthsPaddingAndTheLimit)
{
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
    EXPECT_EQ(QX_ERROR, watermarkUserData_buildExclusionLevels(&data, &bytes, w.get()));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(-1, bytes);
    EXPECT_EQ(QX_ERROR, watermarkUserData_buildEncryption(&data, &bytes, w.get()));   // no digest yet

    /* 70 clear-modify ids: 63 stored and the terminator */
    UInt32 ids[70];
    for (UInt32 i = 0; i < 70; ++i)
        ids[i] = i + 1;
    ASSERT_EQ(0, waterMarkInfo_buildClearModifyAttribs(w.get(), ids, 70));
    EXPECT_EQ(63, w->clearModifyCount);
    std::vector<UInt8> l = built(watermarkUserData_buildClearModifyAttribs, static_cast<const WATERMARK_INFO*>(w.get()));
    EXPECT_EQ(8u + 64 * 4, l.size());
    Record r;
    ASSERT_EQ(0, watermarkUserData_readClearModifyOnAttribute(r.get(), l.data(), UInt32(l.size())));
    EXPECT_EQ(63, r->clearModifyCount);
    EXPECT_EQ(63u, r->clearModifyIds[62]);
}

TEST_F(WatermarkWrite, OptionBits)
{
    struct Case
    {
        const char*               what;
        WATERMARK_CERTIFY_OPTIONS options;
        UInt32                    flags;
        UInt16                    optionWord;
        UInt32                    checksumWord;
    } cases[] = {
        {"nothing checked", {}, 0, 0x0601 | 0x0800, 0x20 | 0x1},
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
        w->optionWord = 0x8000;                // kept as read
        w->checksumOptionWord = 0xFFFF0000u;   // bits above 12 kept
        ASSERT_EQ(0, waterMarkInfo_setOptionBits(w.get(), &c.options, c.flags));
        EXPECT_EQ(c.optionWord | 0x8000, w->optionWord);
        EXPECT_EQ(c.checksumWord | 0xFFFF0000u, w->checksumOptionWord);
    }
}

TEST_F(WatermarkWrite, ScanPeriodsAndVersions)
{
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
    const UInt8 stored[7] = {1, 4, 1, 3, 1, 2, 1};
    EXPECT_EQ(0, std::memcmp(stored, w->scanPeriod.selectors, 7));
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

    in.bActiveDate1 = false;
    watermarkInfo_setScanPeriod(w.get(), &in);
    EXPECT_EQ(255, w->scanPeriod.oldScanMode);
    EXPECT_EQ(0, w->scanPeriod.periodOn);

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
    std::vector<UInt8> other = dgntest::userLinkage(0x1234, 3, 0x77);
    ASSERT_EQ(SUCCESS, mdlElmdscr_appendAttributes(&cell, int(other.size()), other.data()));

    Record w;
    fill(w.get());
    QXLIB_CHECKSUMOPTIONS options{};
    watermarkInfo_getChecksumOptions(&options, w.get());
    std::vector<UInt8> hash = built(watermarkUserData_buildWMElmDHash, static_cast<const MSElementDescr*>(cell),
                                    mdlModelRef_getActive(), 0, static_cast<const QXLIB_CHECKSUMOPTIONS*>(&options));
    ASSERT_EQ(16u, hash.size());
    EXPECT_EQ(4, hash[9]);
    std::vector<UInt8> noHash = built(watermarkUserData_buildWMElmDHash, static_cast<const MSElementDescr*>(cell),
                                      mdlModelRef_getActive(), 1, static_cast<const QXLIB_CHECKSUMOPTIONS*>(&options));
    ASSERT_EQ(16u, noHash.size());
    EXPECT_EQ(1, noHash[8]);
    EXPECT_EQ(0, noHash[9]);

    std::vector<std::vector<UInt8>> linkages = linkagesOf(w.get());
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
    EXPECT_EQ(0, hashStatus);
    EXPECT_EQ(1, r->selfHashPresent);
    EXPECT_EQ(0, r->tampered);

    /* all watermark linkages go, another application's stays */
    ASSERT_EQ(0, watermarkUserData_removeAll(&cell));
    int bytes = 0;
    ASSERT_EQ(SUCCESS, mdlElement_extractAttributes(&bytes, nullptr, &cell->el));
    EXPECT_EQ(int(other.size()), bytes);
    mdlElmdscr_freeAll(&cell);
}

TEST_F(WatermarkWrite, ModelString)
{
    char text[256];
    ASSERT_EQ(0, waterMarkInfo_getModelString(text, 1234, mdlModelRef_getActive()));
    EXPECT_STREQ("'Default' (Master): Pos = 1234", text);
    ASSERT_EQ(0, waterMarkInfo_getModelString(text, 5, nullptr));
    EXPECT_STREQ("'' (Unknown): Pos = 5", text);
}

} // namespace wmwritetest
