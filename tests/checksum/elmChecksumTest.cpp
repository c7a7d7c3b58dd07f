// Element checksums: the bytes that count under both rules, the extra text, the hash log,
// and golden values over a small drawing that guard the stored format.
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "host/testingColor.h"
#include "host/testingDgn.h"
#include "mdl.h"
#include "mdlColor.h"
#include "mdlDimStyle.h"
#include "mdlElement.h"
#include "mdlModelRef.h"
#include "qxDim.h"
#include "qxMath.h"
#include "qxMisc.h"
#include "common/tempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string slurpFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void put32(MSElement& el, size_t at, UInt32 v) { std::memcpy(el.bytes + at, &v, 4); }
void putDouble(MSElement& el, size_t at, double v) { std::memcpy(el.bytes + at, &v, 8); }

/* the fixture drawing of one element per length class, active, element id = position */
class ElmChecksum : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    fs::path           dir = temp.path();
    DgnModelRefP       model = nullptr;

    void SetUp() override
    {
        DgnFileP file = nullptr;
        std::string error;
        ASSERT_EQ(SUCCESS, hostTesting::readDgnText(&file, std::string(QM_TEST_SOURCE_DIR) + "/golden.dgn.txt",
                                                    (dir / "golden.dgn").wstring(), &error))
            << error;
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
    }

    void TearDown() override { mdlSystem_closeDesignFile(); }

    MSElement element(UInt32 pos)
    {
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
        return el;
    }

    /* a 3-D line string of the active model */
    static MSElement lineString(std::vector<DPoint3d> points, UInt32 colour = 2)
    {
        MSElement el;
        mdlLineString_create(&el, nullptr, points.data(), int(points.size()));
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        return el;
    }

    UInt32 crc(const MSElement& el, bool whole, UInt32 flags, FILE* log = nullptr, UInt32 seed = 0)
    {
        QXLIB_CHECKSUMOPTIONS options = {};
        options.flags = flags;
        UInt32 sum = seed;
        qxMath_addCheckSumForElement(&el, &sum, whole, &options, QXMATH_CHECKSUM_CRC32, model, log);
        return sum;
    }
};

/* ---- golden values ---- */

struct Golden
{
    UInt32 id;
    int    type;
    UInt32 reduced;   /* rule A with biMatchFontName */
    UInt32 whole;     /* rule B */
};

/* Worked out from the bytes independently of the code: the line string (id 4, rule A: 108
   bytes holding only type, graphic flag, weight, colour and vertex count), the line (id 3,
   rule B: 152 bytes with id, time, size and level cleared) and the text (id 17, rule A:
   204 bytes, font, sizes and placement cleared, then "Engineering" over 11 bytes). The
   others were taken from the code once and are kept as the stored format. */
const Golden kGolden[] = {
    {1, 1, 0x642E186A, 0xA5F80C0E},
    {2, 2, 0x116D83EB, 0x5D879422},   // the cell header at its full 3-D size
    {3, 3, 0x8D5A8668, 0x5DCD9CDD},
    {4, 4, 0xC5E1CB84, 0x20785017},
    {5, 5, 0xF666F92, 0xC883B6F9},
    {6, 6, 0xFD2740C, 0x69C6202D},
    {7, 7, 0xCFB9F50C, 0x4CCB3BA0},
    {8, 8, 0xDF4FA8B5, 0x24AEB223},
    {9, 9, 0x1415946B, 0x5ADF7102},
    {10, 10, 0x2BA2E1AA, 0xE40F2F21},
    {11, 11, 0xE2B2A053, 0x8AFBEC2E},
    {12, 12, 0xBFDE2673, 0xD7CF8137},
    {13, 13, 0x47559BC, 0xF8E50787},
    {14, 14, 0x57D3FC8F, 0x3FC25BCB},
    {15, 15, 0x80B2A675, 0x9965CBBB},
    {16, 16, 0xA1837EBB, 0x2DF9879C},
    {17, 17, 0xFF7D0CF4, 0xC4852321},
    {18, 18, 0xED62D381, 0x6491DF38},
    {19, 19, 0x46B688B8, 0x349C2583},
    {20, 21, 0x1AC001BB, 0xCEAA553F},
    {21, 22, 0xF80E189B, 0x9E45D77A},
    {22, 23, 0x744D8B0C, 0xC2762191},
    {23, 24, 0xB706F34D, 0xD7412A8A},
    {24, 25, 0x5846D8A5, 0x18C92C2F},
    {25, 26, 0xDF820205, 0xFBC8F826},
    {26, 27, 0x2C0C0896, 0xA5FF042F},
    {27, 28, 0x96CD153A, 0x66D534D1},
    {28, 33, 0xB137E2F0, 0xD1703B37},
    {29, 34, 0x4BDBAA8B, 0xDE5EAC54},
    {30, 35, 0x2DDE9D90, 0xE8BEB718},
    {31, 36, 0xE6CBDF0A, 0xFD4BA65C},
    {32, 37, 0xEA751FE7, 0x6DE83F39},
    {33, 41, 0xB7BE3484, 0xE2804922},
    {34, 44, 0x833DD862, 0xF2DC7D31},
    {35, 66, 0x7F0DF922, 0xB9128A88},
    {36, 87, 0x606DDC22, 0xE182409B},
    {37, 88, 0xF03BFFCC, 0x79C8F375},
    {38, 90, 0x87C34DDE, 0x48FF9D6},
    {39, 17, 0x37BC2D19, 0x4DDA494F},
};

TEST_F(ElmChecksum, GoldenValuesOfEveryLengthClassUnderBothRules)
{
    std::ostringstream actual;
    size_t count = 0;
    for (UInt32 pos = 1; pos < mdlElement_getFilePos(FILEPOS_EOF, &model); ++pos, ++count)
    {
        MSElement el = element(pos);
        actual << "    {" << mdlElement_getID(&el) << ", " << mdlElement_getType(&el) << ", 0x" << std::hex
               << std::uppercase << crc(el, false, biMatchFontName) << ", 0x" << crc(el, true, biMatchFontName)
               << std::dec << "},\n";
    }
    std::ostringstream expected;
    for (const Golden& g : kGolden)
        expected << "    {" << g.id << ", " << g.type << ", 0x" << std::hex << std::uppercase << g.reduced << ", 0x"
                 << g.whole << std::dec << "},\n";
    EXPECT_EQ(expected.str(), actual.str());
}

/* ---- the bytes that count ---- */

TEST_F(ElmChecksum, LineStringVerticesCountByRule)
{
    MSElement a = lineString({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    MSElement moved = lineString({{5, 5, 5}, {20, 0, 0}, {30, 10, 0}});          // every vertex differs
    MSElement tail = lineString({{0, 0, 0}, {0, 10, 0}, {10, 0, 0}});            // same first vertex and range
    MSElement longer = lineString({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    EXPECT_EQ(crc(a, false, 0), crc(moved, false, 0));
    EXPECT_EQ(crc(a, true, biClearCoords), crc(moved, true, biClearCoords));   // rule A though whole was asked
    EXPECT_NE(crc(a, false, 0), crc(longer, false, 0));                        // the vertex count counts
    EXPECT_EQ(crc(a, true, 0), crc(tail, true, 0));                            // the fixed record holds one vertex
    EXPECT_NE(crc(a, true, 0), crc(moved, true, 0));
}

TEST_F(ElmChecksum, TagIgnoredCountsNothingAndSaysSo)
{
    MSElement tag = element(32);
    ASSERT_EQ(37, mdlElement_getType(&tag));
    FILE* log = std::tmpfile();
    ASSERT_TRUE(log);
    EXPECT_EQ(0x1234u, crc(tag, false, biIgnoreTags, log, 0x1234));
    EXPECT_NE(0x1234u, crc(tag, false, 0, nullptr, 0x1234));
    std::fflush(log);
    std::rewind(log);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), log));
    std::fclose(log);
    EXPECT_NE(std::string::npos, text.find("element ID 32 type 37 has checksum size of zero\n")) << text;
}

/* a dependency linkage of one root */
std::vector<UInt8> dependencyLinkage(UInt16 appId, UInt16 appValue)
{
    std::vector<UInt8> l(20, 0);
    auto* h = reinterpret_cast<LinkageHeader*>(l.data());
    h->primaryID = LINKAGEID_Dependency;
    mdlLinkage_setWords(h, 10);
    std::memcpy(&l[4], &appId, 2);
    std::memcpy(&l[6], &appValue, 2);
    l[10] = 1;   // one root, id 7
    l[12] = 7;
    return l;
}

TEST_F(ElmChecksum, DependentElementsCountTheirHeaderOnlyUnlessDependenciesMatch)
{
    auto withLink = [&](UInt16 value, double time, double x) {
        MSElement el = element(3);
        putDouble(el, 24, time);
        putDouble(el, 128, x);   // second point
        std::vector<UInt8> link = dependencyLinkage(10000, value);
        mdlElement_appendAttributes(&el, int(link.size()), link.data());
        return el;
    };
    MSElement dep = withLink(1, 1.5e12, 1000), other = withLink(1, 2.5e12, 7777);
    // the first 104 bytes with time, id, size and level cleared, the attribute offset kept
    MSElement expected = dep;
    std::memset(expected.bytes + 4, 0, 4);
    std::memset(expected.bytes + 12, 0, 20);
    UInt32 header = qxMath_calcCRC32(0, expected.bytes, 104);
    EXPECT_EQ(header, crc(dep, true, 0));
    EXPECT_EQ(header, crc(other, true, 0));
    EXPECT_NE(header, crc(dep, true, biMatchDependencies));
    EXPECT_NE(crc(withLink(2, 1.5e12, 1000), true, 0), crc(withLink(2, 1.5e12, 7777), true, 0));   // value 2: not dependent

    QXLIB_CHECKSUMOPTIONS options = {};
    options.flags = biClearModTimeOnAllDepLinks;
    options.attributeIds[0] = 0x1111;
    options.attributeIds[1] = LINKAGEID_Dependency;
    options.idCount = 2;
    MSElement byId = withLink(2, 1.5e12, 1000);
    UInt32 sum = 0;
    qxMath_addCheckSumForElement(&byId, &sum, true, &options, QXMATH_CHECKSUM_CRC32, model, nullptr);
    EXPECT_EQ(header, sum);
    options.idCount = 1;   // only 0x1111
    sum = 0;
    qxMath_addCheckSumForElement(&byId, &sum, true, &options, QXMATH_CHECKSUM_CRC32, model, nullptr);
    EXPECT_NE(header, sum);
}

TEST_F(ElmChecksum, HighColourCountsAsColourZeroAndItsRgbUnderTheReducedRuleOnly)
{
    // extended colours of the file: a colour-book colour and a true colour
    const RgbColorDef dark{0x00, 0x01, 0x2C}, bright{0xAB, 0x12, 0xCD};
    struct Case
    {
        UInt32      colour;
        const char* firstBytes;   // the first n bytes of the UTF-16LE hex text, n = 6
    } cases[] = {{UInt32(hostTesting::addBookColor(model, L"Book", L"Dark", dark)), "0\0" "0\0" "0\0"},
                 {UInt32(mdlColor_elementColorFromRGB(&bright, model)), "A\0" "B\0" "1\0"}};
    MSElement plain = lineString({{0, 0, 0}, {10, 0, 0}}, 0);
    const UInt32 both = biClearHighColour | biMatchRGBColour;
    for (const Case& c : cases)
    {
        MSElement high = lineString({{0, 0, 0}, {10, 0, 0}}, c.colour);
        EXPECT_EQ(qxMath_calcCRC32(crc(plain, false, both), c.firstBytes, 6), crc(high, false, both)) << c.colour;
        EXPECT_EQ(crc(plain, false, 0), crc(high, false, biClearHighColour)) << c.colour;
        EXPECT_EQ(crc(plain, true, both), crc(high, true, both)) << c.colour;
        EXPECT_NE(crc(plain, false, 0), crc(high, false, 0)) << c.colour;   // kept without the flag
    }
}

TEST_F(ElmChecksum, CustomLineStyleCountsAsMinusOneAndItsLowercasedName)
{
    auto styled = [](Int32 style) {
        MSElement el = lineString({{0, 0, 0}, {10, 0, 0}});
        mdlElement_setSymbology(&el, nullptr, nullptr, &style);
        return el;
    };
    UInt32 minusOne = crc(styled(-1), false, 0);
    const UInt32 clear = biClearCustomLineStyle;
    EXPECT_EQ(qxMath_calcCRC32(minusOne, "f\0e\0n", 5), crc(styled(8), false, clear));   // "Fence"
    EXPECT_EQ(minusOne, crc(styled(8), false, clear | biClearCustomLineStyleName));
    EXPECT_EQ(minusOne, crc(styled(9), false, clear));   // no name known: nothing added
    EXPECT_EQ(crc(styled(STYLE_BYLEVEL), false, clear), crc(styled(STYLE_BYLEVEL), false, 0));   // standard styles stay
}

TEST_F(ElmChecksum, ExtraTextChainsOverOneByteACharacter)
{
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(mdlModelRef_getDgnFile(model), DGNTABLE_Font, 5, L"abc", nullptr, 0));
    MSElement text = element(17);
    put32(text, 104, 5);
    UInt32 bare = crc(text, false, 0);
    EXPECT_EQ(qxMath_calcCRC32(bare, "a\0b", 3), crc(text, false, biMatchFontName));
    EXPECT_EQ(crc(text, true, 0), crc(text, true, biMatchFontName));   // rule B has no extra text
}

TEST_F(ElmChecksum, DimensionFontCountsByItsNameNotItsNumber)
{
    DgnFileP file = mdlModelRef_getDgnFile(model);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 5, L"abc", nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 6, L"xyz", nullptr, 0));
    DimensionStylePtr style = DimensionStyle::Create(L"Dims", file);
    style->SetFontProp(5, DIMSTYLE_PROP_General_Font_FONT);
    ASSERT_EQ(SUCCESS, style->Add());
    auto dimension = [&](UInt32 styleId, const UInt32* ownFont) {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {1000, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(styleId), 0, pts, 2));
        if (ownFont)
            qxDim_setFont(&el, model, *ownFont);
        return el;
    };
    const UInt32 f5 = 5, f6 = 6, f0 = 0;
    MSElement five = dimension(style->GetID(), &f5), six = dimension(style->GetID(), &f6),
              zero = dimension(style->GetID(), &f0);

    // without biMatchFontNum the work copy's font becomes 0, so the number does not count
    EXPECT_EQ(crc(five, false, 0), crc(six, false, 0));
    EXPECT_EQ(crc(zero, true, 0), crc(six, true, 0));
    EXPECT_NE(crc(five, false, biMatchFontNum), crc(six, false, biMatchFontNum));
    EXPECT_NE(crc(five, true, biMatchFontNum), crc(six, true, biMatchFontNum));
    // the name, n bytes of its UTF-16LE units, under rule A only
    EXPECT_EQ(qxMath_calcCRC32(crc(five, false, 0), "a\0b", 3), crc(five, false, biMatchFontName));
    EXPECT_EQ(qxMath_calcCRC32(crc(six, false, 0), "x\0y", 3), crc(six, false, biMatchFontName));
    EXPECT_EQ(crc(five, true, 0), crc(five, true, biMatchFontName));

    // the name of a dimension without its own font comes from its style; none found, none added
    MSElement linked = dimension(style->GetID(), nullptr), unlinked = dimension(0, nullptr);
    EXPECT_EQ(qxMath_calcCRC32(crc(linked, false, 0), "a\0b", 3), crc(linked, false, biMatchFontName));
    EXPECT_EQ(crc(unlinked, false, 0), crc(unlinked, false, biMatchFontName));

    // the font step works on the copy: the caller's records stay as they were
    for (const MSElement* el : {&five, &linked})
    {
        std::vector<UInt8> before(el->bytes, el->bytes + mdlElement_size(el));
        for (UInt32 flags : {0u, UInt32(biMatchUnique), UInt32(biMatchFontName)})
            for (bool whole : {false, true})
                crc(*el, whole, flags);
        EXPECT_EQ(before, std::vector<UInt8>(el->bytes, el->bytes + mdlElement_size(el)));
    }
}

TEST_F(ElmChecksum, KindsOtherThanTheCrcWord)
{
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(mdlModelRef_getDgnFile(model), DGNTABLE_Font, 5, L"abc", nullptr, 0));
    MSElement text = element(17);
    put32(text, 104, 5);
    QXLIB_CHECKSUMOPTIONS options = {};
    options.flags = biMatchFontName;
    UInt32 words[5] = {1, 2, 3, 4, 5};
    qxMath_addCheckSumForElement(&text, words, false, &options, 2, model, nullptr);
    EXPECT_EQ((std::vector<UInt32>{1, 2, 3, 4, 5}), std::vector<UInt32>(words, words + 5));
    // the digest: the extra text's bytes replace the element's
    UInt32 expected[5];
    qxMath_calcSHA1(expected, "a\0b", 3, false);
    qxMath_addCheckSumForElement(&text, words, false, &options, QXMATH_CHECKSUM_SHA1, model, nullptr);
    EXPECT_EQ(std::vector<UInt32>(expected, expected + 5), std::vector<UInt32>(words, words + 5));
    // missing element or options: unchanged
    qxMath_addCheckSumForElement(nullptr, words, false, &options, QXMATH_CHECKSUM_CRC32, model, nullptr);
    qxMath_addCheckSumForElement(&text, words, false, nullptr, QXMATH_CHECKSUM_CRC32, model, nullptr);
    EXPECT_EQ(std::vector<UInt32>(expected, expected + 5), std::vector<UInt32>(words, words + 5));
}

TEST_F(ElmChecksum, EnterDataFieldsCountByTheirLengths)
{
    MSElement text = element(39);   // "Hi", one field over both characters
    ASSERT_EQ(17, mdlElement_getType(&text));
    // worked out from the bytes: 206 bytes, the lengths' sum 2 at 202, the character count cleared
    EXPECT_EQ(0x373FDD7Bu, crc(text, false, biMatchEDFCount));
    EXPECT_NE(crc(text, false, biMatchEDFCount), crc(text, false, 0));

    MSElement black = text;
    UInt32 zero = 0;
    mdlElement_setSymbology(&black, &zero, nullptr, nullptr);
    EXPECT_EQ(crc(black, false, 0), crc(text, false, biClearEDFColour));
    EXPECT_NE(crc(black, false, 0), crc(text, false, 0));

    MSElement hidden = text;   // property bit 7: nothing counts
    hidden.bytes[40] |= 0x80;
    EXPECT_EQ(0x55u, crc(hidden, false, biMatchEDFCount, nullptr, 0x55));
}

/* ---- the hash log ---- */

TEST_F(ElmChecksum, WritingAHashLogChangesNoChecksum)
{
    FILE* log = std::tmpfile();
    ASSERT_TRUE(log);
    const UInt32 flagSets[] = {biMatchFontName, biClearHighColour | biMatchRGBColour | biClearCustomLineStyle,
                               biMatchUnique | biMatchLevel | biDontChecksumArchive | biMatchEDFCount};
    for (UInt32 flags : flagSets)
        for (UInt32 pos = 1; pos < mdlElement_getFilePos(FILEPOS_EOF, &model); ++pos)
            for (bool whole : {false, true})
            {
                MSElement el = element(pos);
                EXPECT_EQ(crc(el, whole, flags), crc(el, whole, flags, log)) << pos << " " << whole;
            }
    std::fflush(log);
    std::rewind(log);
    std::string text;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, log)) > 0;)
        text.append(buf, n);
    std::fclose(log);
    EXPECT_NE(std::string::npos, text.find("Checksum flags: biMatchLevel = 0, biMatchUnique = 0"));
    EXPECT_NE(std::string::npos, text.find("Text Node: componentCount = "));
    EXPECT_NE(std::string::npos, text.find("Elm ID = 4, checksum = 00000000\n"));
    EXPECT_NE(std::string::npos, text.find("Final checksum C5E1CB84, Mem dump (108): \n"));
}

// Several sums at once are each what a call of its own gives: every element of the drawing
// and a record past half a kilobyte, both rules with and without extra texts, both kinds;
// five sums, more than are hashed together in one go.
TEST_F(ElmChecksum, SeveralSumsAtOnceAreEachWhatACallOfItsOwnGives)
{
    std::vector<MSElement> elements;
    for (UInt32 pos = 1; pos < mdlElement_getFilePos(FILEPOS_EOF, &model); ++pos)
        elements.push_back(element(pos));
    std::vector<DPoint3d> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({double(i), double(i % 3), 0});
    const RgbColorDef rgb{0xAB, 0x12, 0xCD};
    elements.push_back(lineString(many, UInt32(mdlColor_elementColorFromRGB(&rgb, model))));
    const struct
    {
        bool   whole;
        UInt32 flags;
    } rules[] = {{false, biMatchFontName | biClearHighColour | biMatchRGBColour},
                 {false, biMatchEDFCount | biClearCustomLineStyle},
                 {true, 0},
                 {true, biMatchUnique | biFullTextLength | biMatchFontNum}};
    constexpr int kSums = 5;
    for (int kind : {QXMATH_CHECKSUM_CRC32, QXMATH_CHECKSUM_SHA1})
        for (const auto& rule : rules)
            for (const MSElement& el : elements)
            {
                QXLIB_CHECKSUMOPTIONS options = {};
                options.flags = rule.flags;
                std::array<std::array<UInt32, 5>, kSums> alone, together;
                for (int i = 0; i < kSums; ++i)
                    for (int w = 0; w < 5; ++w)
                        alone[i][w] = together[i][w] = 0x9E3779B9u * UInt32(i) + UInt32(w);
                UInt32* sums[kSums];
                for (int i = 0; i < kSums; ++i)
                {
                    qxMath_addCheckSumForElement(&el, alone[i].data(), rule.whole, &options, kind, model, nullptr);
                    sums[i] = together[i].data();
                }
                qxMath_addCheckSumsForElement(&el, sums, kSums, rule.whole, &options, kind, model);
                EXPECT_EQ(alone, together) << "kind " << kind << ", type " << mdlElement_getType(&el) << ", id "
                                           << mdlElement_getID(&el) << ", whole " << rule.whole << ", flags "
                                           << rule.flags;
            }
}

class HashLog : public ElmChecksum
{
protected:
    std::string oldTmp;
    bool        hadTmp = false;

    void SetUp() override
    {
        ElmChecksum::SetUp();
        if (const char* t = std::getenv("TMPDIR"))
            hadTmp = true, oldTmp = t;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp)
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ElmChecksum::TearDown();
    }
    fs::path logPath(const char* name) const
    {
        return dir / (fs::path(name).string() + "_" + fs::path(qxMisc_getMSFormatString(false)).string() + ".log");
    }
};

TEST_F(HashLog, OpensPrivatelyInTheTemporaryFolderAndAppends)
{
    FILE* slot = nullptr;
    ASSERT_TRUE(qxMath_openHashLog(TEXT("cert"), &slot));
    FILE* held = slot;
    EXPECT_FALSE(qxMath_openHashLog(TEXT("other"), &slot));   // a filled slot stays as it is
    EXPECT_EQ(held, slot);
    EXPECT_FALSE(fs::exists(logPath("other")));
    qxMath_closeHashLog(&slot);
    EXPECT_EQ(nullptr, slot);
    qxMath_closeHashLog(&slot);   // nothing to close
    ASSERT_TRUE(qxMath_openHashLog(TEXT("cert"), &slot));
    qxMath_closeHashLog(&slot);

    std::string text = slurpFile(logPath("cert"));
    EXPECT_EQ(0u, text.find("\n*********** Open Hashlog at ")) << text;
    EXPECT_NE(text.find("\n*********** Close Hashlog at "), text.rfind("\n*********** Close Hashlog at "));
    struct stat st;
    ASSERT_EQ(0, stat(logPath("cert").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_FALSE(qxMath_openHashLog(TEXT("cert"), nullptr));
}

TEST_F(HashLog, RefusesASymbolicLinkAtItsName)
{
    fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, logPath("cert"));
    FILE* slot = nullptr;
    EXPECT_FALSE(qxMath_openHashLog(TEXT("cert"), &slot));
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ("keep", slurpFile(victim));
}

} // namespace
