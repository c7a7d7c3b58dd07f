// Line styles by number and name, the level's style text, ByLevel/ByCell texts, key-ins and
// keystrokes, linkage headers, colour-table entries and resource sizes.
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include "featureSymbText.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingDgnFile.h"
#include "host/testingLineStyle.h"
#include "mdl.h"
#include "qxImage.h"
#include "qxInput.h"
#include "qxLevel.h"
#include "qxLineStyle.h"
#include "qxLinkage.h"
#include "qxResource.h"

namespace {

// Checks helpers for line styles, level texts, key-ins, linkage headers, colour entries and
// resource sizes against a simulated host, mostly through tables of inputs and expected results.
// The fixture on this line adds named styles to the drawing that its base class sets up, and the
// name, library and level tests look styles up in that drawing. The input tests have a fixture
// that empties the host's record of key-ins and messages before and after each test. The remaining
// tests build their own data on the stack or in a small resource table.
class LineStyles : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first because it provides the drawing file that the entries go
        // into.
        DgnFixture::SetUp();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 8, L"Dash", nullptr, 0));
        // Three of the names begin with a digit, so a lookup that stops at the leading number
        // would take "3 Phase" for style 3 instead of 30.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 30, L"3 Phase", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 31, L"1-Dot Dash", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 32, L"2x Dash", nullptr, 0));
    }
    void TearDown() override
    {
        // The library list belongs to the host and not to the drawing, so it is emptied here,
        // before the base class cleans up.
        hostTesting::setDgnLibraries({});
        DgnFixture::TearDown();
    }
};

TEST(SymbText, ByLevelAndByCellBeginOrEndTheText)
{
    struct Case { const wchar_t* text; bool byLevel; bool byCell; };
    // Case does not matter, and the word counts at the start or the end but not in the middle. The
    // start is compared without looking for a word boundary, so "ByCellar x" counts as ByCell.
    // Null and empty texts are neither.
    for (Case c : {Case{L"ByLevel", true, false}, Case{L"bylevel", true, false}, Case{L"ByLevel extra", true, false},
                   Case{L"(3) ByLevel", true, false}, Case{L"(STYLE) ByLevel", true, false},
                   Case{L"Not ByLevel here", false, false}, Case{L"ByCell", false, true},
                   Case{L"(Dash)  BYCELL", false, true}, Case{L"ByCellar x", false, true}, Case{L"Cell", false, false},
                   Case{L"", false, false}, Case{nullptr, false, false}})
    {
        EXPECT_EQ(c.byLevel, comSymb_isByLevel(c.text)) << (c.text ? c.text : L"(null)");
        EXPECT_EQ(c.byCell, comSymb_isByCell(c.text)) << (c.text ? c.text : L"(null)");
    }
}

TEST_F(LineStyles, NumbersAndNamesBothWays)
{
    struct Case { UInt32 number; const wchar_t* name; int status; };
    // Numbers 0 to 7 need no table entry. An unknown number returns an error but still writes its
    // digits, read as signed: UInt32(-5) gives "-5".
    for (Case c : {Case{0x7FFFFFFF, L"ByLevel", 0}, Case{0x7FFFFFFE, L"ByCell", 0}, Case{0, L"0", 0},
                   Case{7, L"7", 0}, Case{8, L"Dash", 0}, Case{99, L"99", QX_ERROR}, Case{UInt32(-5), L"-5", QX_ERROR}})
    {
        // The "?" would remain if a call failed without writing a name, and the comparison below
        // would show it.
        WChar name[QXLINESTYLE_NAME_MAX + 1] = L"?";
        EXPECT_EQ(c.status, qxLineStyle_getNameFromNumber(name, c.number, model3d)) << c.number;
        EXPECT_STREQ(c.name, name);
        char narrow[QXLINESTYLE_NAME_MAX + 1];
        EXPECT_EQ(c.status, qxLineStyle_getNameFromNumberA(narrow, c.number, model3d));
        EXPECT_EQ(hostTesting::toUtf8(c.name), narrow);
    }
    EXPECT_EQ(QX_ERROR, qxLineStyle_getNameFromNumber(nullptr, 3, model3d));

    struct Back { const TChar* name; UInt32 number; };
    // UInt32(-1) means not found. "8" is not found although style 8 exists, because that style
    // goes by its name, Dash; "3" is accepted as a plain number, while "3abc" is neither a number
    // nor a name.
    for (Back b : {Back{TEXT("ByLevel"), 0x7FFFFFFF}, Back{TEXT("(3) ByLevel"), 0x7FFFFFFF}, Back{TEXT("3 ByLevel"), 0x7FFFFFFF},
                   Back{TEXT("ByCell"), 0x7FFFFFFE},
                   Back{TEXT("3abc"), UInt32(-1)}, Back{TEXT("3"), 3}, Back{TEXT("7"), 7}, Back{TEXT("0"), 0},
                   Back{TEXT("Dash"), 8}, Back{TEXT("DASH"), 8},
                   // custom styles whose names begin with a digit are found by name
                   Back{TEXT("3 Phase"), 30}, Back{TEXT("1-Dot Dash"), 31}, Back{TEXT("2x Dash"), 32},
                   Back{TEXT("8"), UInt32(-1)}, Back{TEXT("Nope"), UInt32(-1)}, Back{nullptr, UInt32(-1)}})
        EXPECT_EQ(b.number, qxLineStyle_getNumberFromName(b.name, model3d, false)) << (b.name ? b.name : TEXT("(null)"));

    EXPECT_TRUE(qxLineStyle_isContinuous(TEXT("Continuous")));
    // The case must match here, unlike in the style name lookups above.
    EXPECT_FALSE(qxLineStyle_isContinuous(TEXT("continuous")));
    EXPECT_FALSE(qxLineStyle_isContinuous(nullptr));

    LineStyleNameInfo info{};
    EXPECT_EQ(SUCCESS, qxLineStyle_nameQuery(&info, L"dash", model3d, 0));
    EXPECT_EQ(8, info.number);
    // The query ignores case but returns the name as stored: "dash" comes back as "Dash".
    EXPECT_STREQ(L"Dash", info.name);
    // The result structure may be null when the caller just wants to know whether the style
    // exists.
    EXPECT_EQ(SUCCESS, qxLineStyle_nameQuery(nullptr, L"Dash", model3d, 0));
    EXPECT_EQ(MDLERR_NOTFOUND, qxLineStyle_nameQuery(nullptr, L"Nope", model3d, 0));
    EXPECT_EQ(QX_ERROR, qxLineStyle_nameQuery(&info, nullptr, model3d, 0));
}

TEST_F(LineStyles, LibraryStylesOnlyWhenAsked)
{
    std::wstring libPath = dgntest::wide(dir / "styles.dgnlib");
    DgnFileP lib = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, libPath.c_str(), true));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(lib, DGNTABLE_LineStyle, 20, L"Rail", nullptr, 0));
    // Saved and freed before the library list names it, so the style has to be read from the file
    // and not from an open object.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
    mdlDgnFileObj_free(&lib);
    hostTesting::setDgnLibraries({libPath});

    // The same name is tried with the flag off and on, so the flag alone decides whether the
    // library is searched.
    EXPECT_EQ(UInt32(-1), qxLineStyle_getNumberFromName(TEXT("Rail"), model3d, false));
    EXPECT_EQ(20u, qxLineStyle_getNumberFromName(TEXT("Rail"), model3d, true));
    LineStyleNameInfo info{};
    ASSERT_EQ(SUCCESS, qxLineStyle_nameQuery(&info, L"rail", model3d, 1));
    EXPECT_EQ(1u, info.fromLibrary);
}

TEST_F(LineStyles, LevelStyleText)
{
    LevelId walls = 0, fence = 0, odd = 0, longName = 0;
    // 9 characters and 46 more make 55, one too many for a field of 64 once "  ByLevel" and the
    // terminator are added.
    const std::wstring name55 = L"Boundary-" + std::wstring(46, L'n');
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 40, name55.c_str(), nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Long", LEVEL_NULL_CODE, &longName));
    Int32 forty = 40;
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, longName, nullptr, &forty, nullptr));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", LEVEL_NULL_CODE, &walls));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Fence", LEVEL_NULL_CODE, &fence));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Odd", LEVEL_NULL_CODE, &odd));
    // Style 12 has no entry in the table, so the level that uses it has a style without a name.
    Int32 three = 3, dash = 8, unnamed = 12;
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, walls, nullptr, &three, nullptr));
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, fence, nullptr, &dash, nullptr));
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, odd, nullptr, &unnamed, nullptr));

    struct Case { const wchar_t* level; size_t size; const char* text; int status; };
    // An error does not mean an empty text: Walls has the plain style 3 and gives "(3) ByLevel"
    // with an error, and an unknown level gives style 0. Size 5 leaves four characters and the
    // terminator, "(3) ". With size 40 there are 39 characters; 9 go to "  ByLevel", so 30 of the
    // name remain.
    for (Case c : {Case{L"Walls", 64, "(3) ByLevel", QX_ERROR}, Case{L"fence", 64, "Dash  ByLevel", 0},
                   Case{L"Missing", 64, "(0) ByLevel", QX_ERROR}, Case{L"Odd", 64, "", QX_ERROR},
                   Case{L"Walls", 5, "(3) ", QX_ERROR},
                   // a name too long for the field gives way; the word ByLevel stays whole
                   Case{L"Long", 64, "Boundary-nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn  ByLevel", 0},
                   Case{L"Long", 40, "Boundary-nnnnnnnnnnnnnnnnnnnnn  ByLevel", 0}})
    {
        char out[64];
        // Filled with x so that an absent terminator, or a text not written at all as might happen
        // for Odd, shows up in the comparison.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(c.status, qxLevel_getStyleByLevelName(out, L"ByLevel", c.level, c.size, model3d)) << c.level;
        EXPECT_STREQ(c.text, out) << c.level;
    }
    char out[64];
    EXPECT_EQ(QX_ERROR, qxLevel_getStyleByLevelName(nullptr, L"ByLevel", L"Walls", 64, model3d));
    EXPECT_EQ(QX_ERROR, qxLevel_getStyleByLevelName(out, L"ByLevel", nullptr, 64, model3d));
}

// The ByLevel text of a level whose custom style name is long keeps the word ByLevel whole
// within its size: cut at the end, "...  ByLeve" was no longer read as ByLevel.
TEST_F(LineStyles, AByLevelTextKeepsTheWordWholeAndShortensTheName)
{
    // The two names differ by one character in length, 54 and 55, to test both sides of the limit.
    const std::wstring name54 = L"Edge-" + std::wstring(49, L'e'), name55 = L"Boundary-" + std::wstring(46, L'n');
    LevelId fits = 0, over = 0;
    Int32 forty = 40, fortyOne = 41;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 40, name54.c_str(), nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 41, name55.c_str(), nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Fits", LEVEL_NULL_CODE, &fits));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Over", LEVEL_NULL_CODE, &over));
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, fits, nullptr, &forty, nullptr));
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, over, nullptr, &fortyOne, nullptr));
    // The size includes the terminator and "  ByLevel" takes 9 characters, so size 64 leaves 63 -
    // 9 = 54 for the name and size 20 leaves 19 - 9 = 10.
    struct Case
    {
        LevelId      level;
        size_t       size;
        std::wstring text;
    } cases[] = {
        {fits, 64, name54 + L"  ByLevel"},                   // 63 characters: whole
        {over, 64, name55.substr(0, 54) + L"  ByLevel"},     // one over: the name gives way
        {over, 20, name55.substr(0, 10) + L"  ByLevel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Larger than the sizes passed in, so the text has to be cut by the size argument.
        WChar out[80];
        // Shortening the name is not an error: all three cases return 0.
        EXPECT_EQ(0, qxLineStyle_getByLevelText(out, c.size, c.level, model3d));
        EXPECT_EQ(c.text, out);
        EXPECT_TRUE(qxLineStyle_isByLevel(out));
    }
}

class InputQueue : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override
    {
        // Whatever is still queued runs first, so that its records are cleared too.
        hostTesting::runQueue();
        clear();
    }
    static void clear()
    {
        hostTesting::clearKeyins();
        hostTesting::clearInputMessages();
    }
};

TEST_F(InputQueue, KeyinsCarryTheirArguments)
{
    EXPECT_EQ(SUCCESS, qxInput_sendKeyinExtended(TEXT("place line"), 5, INPUTQ_HEAD, nullptr, FROM_KEYBOARD));
    // Empty and null texts succeed without queuing anything, which is why five calls leave three
    // records.
    EXPECT_EQ(0, qxInput_sendStringAsDialogCmd(TEXT(""), false));
    EXPECT_EQ(0, qxInput_sendStringAsDialogCmd(nullptr, true));
    EXPECT_EQ(0, qxInput_sendStringAsDialogCmd(TEXT("active color 3"), false));
    EXPECT_EQ(0, qxInput_sendStringAsDialogCmd(TEXT("active weight 2"), true));

    const auto& k = hostTesting::keyins();
    ASSERT_EQ(3u, k.size());
    EXPECT_EQ(L"place line", k[0].keyin);
    // The 5 passed above is recorded as 1, so the argument serves as a yes or no.
    EXPECT_EQ(1, k[0].literal);
    EXPECT_EQ(INPUTQ_HEAD, k[0].position);
    EXPECT_EQ(FROM_KEYBOARD, k[0].source);
    EXPECT_EQ(hostTesting::KeyinRecord::Queued, k[1].kind);
    EXPECT_EQ(L"active color 3", k[1].keyin);
    EXPECT_EQ(0, k[1].literal);
    EXPECT_EQ(INPUTQ_EOQ, k[1].position);
    EXPECT_EQ(FROM_DIALOG, k[1].source);
    // The second argument of the call decides the kind: true gives a synchronized key-in, false a
    // queued one.
    EXPECT_EQ(hostTesting::KeyinRecord::Synchronized, k[2].kind);
    EXPECT_EQ(L"active weight 2", k[2].keyin);
    EXPECT_EQ(INPUTQ_EOQ, k[2].position);
    EXPECT_EQ(L"", k[2].taskId);
}

TEST_F(InputQueue, OneKeystrokeBlockPerCharacter)
{
    EXPECT_EQ(0, qxInput_sendStringAsKeystrokes(TEXT("")));
    EXPECT_TRUE(hostTesting::inputMessages().empty());

    EXPECT_EQ(0, qxInput_sendStringAsKeystrokes(TEXT("ab")));
    const auto& m = hostTesting::inputMessages();
    ASSERT_EQ(2u, m.size());
    // Puts four bytes together with the lowest first. The last byte is cast before the shift
    // because a set top bit would not fit in a signed int.
    auto u32 = [](const std::vector<UInt8>& b, size_t at) {
        return UInt32(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | UInt32(b[at + 3]) << 24);
    };
    for (size_t i = 0; i < 2; ++i)
    {
        const std::vector<UInt8>& b = m[i].bytes;
        ASSERT_EQ(2424u, b.size());
        EXPECT_EQ(INPUTQ_EOQ, m[i].position);
        EXPECT_EQ(136u, u32(b, 0));
        EXPECT_EQ(0u, u32(b, 4));
        EXPECT_EQ(530u, u32(b, 8));
        EXPECT_EQ(400u, u32(b, 12));
        // The character's code stands in two places, at 120 and at 128, with zero between them.
        EXPECT_EQ(UInt32('a' + i), u32(b, 120));
        EXPECT_EQ(0u, u32(b, 124));
        EXPECT_EQ(UInt32('a' + i), u32(b, 128));
        size_t nonZero = 0;
        // Skips the bytes that the fields above may set. 530 and 400 are over 255 and take two
        // bytes each, hence 8 and 9, 12 and 13; 136 and the letters fit in one.
        for (size_t at = 0; at < b.size(); ++at)
            nonZero += b[at] != 0 && at != 0 && at != 8 && at != 9 && at != 12 && at != 13 && at != 120 && at != 128;
        EXPECT_EQ(0u, nonZero) << "only the named fields are set";
    }
}

TEST(Linkage, HeaderCoversTheDataInWholeWords)
{
    // a length the header cannot state is refused (its words are then not looked at)
    struct Case { int bytes; int status; int words; };
    // The size counts the 4-byte header and is rounded up to whole groups of 4 bytes, given in
    // 16-bit words: 7 bytes make 11, rounded to 12, which is 6 words, and no data still gives 2.
    // The largest length accepted is the one that fills LINKAGE_MAX_WORDS exactly.
    for (Case c : {Case{7, 0, 6}, Case{8, 0, 6}, Case{12, 0, 8}, Case{0, 0, 2},
                   Case{2 * LINKAGE_MAX_WORDS - 4, 0, LINKAGE_MAX_WORDS},
                   Case{2 * LINKAGE_MAX_WORDS - 3, MDLERR_BADARG, 0}, Case{-3, MDLERR_BADARG, 0}})
    {
        // Starts with all bits set, so that bits left over from before would be seen in the checks
        // below.
        LinkageHeader h{0xFFFF, 0};
        EXPECT_EQ(c.status, qxLinkage_setHeader(&h, 31575, c.bytes)) << c.bytes;
        // The top four bits and the id are written even when the length is refused.
        EXPECT_EQ(0x1000, h.wtf & 0xF000) << c.bytes;
        EXPECT_EQ(31575, h.primaryID);
        if (c.status == 0)
        {
            EXPECT_EQ(c.words, mdlLinkage_getWords(&h)) << c.bytes;
        }
    }
    LinkageHeader h{};
    qxLinkage_setHeader(&h, 22, 7);
    // Changes the size alone: 4 + 20 = 24 bytes make 12 words, while the id and the top bits stay
    // as set before.
    EXPECT_EQ(SUCCESS, qxLinkage_setLinkageSize(&h, 20));
    EXPECT_EQ(12, mdlLinkage_getWords(&h));
    EXPECT_EQ(0x1000, h.wtf & 0xF000);
    EXPECT_EQ(22, h.primaryID);
    EXPECT_EQ(QX_ERROR, qxLinkage_setHeader(nullptr, 22, 7));
    EXPECT_EQ(QX_ERROR, qxLinkage_setLinkageSize(nullptr, 7));
}

TEST(ColourTable, EntryNIsTheTripleAfterIt)
{
    // 257 triples, each filled with its own number, except the last, where 256 wraps to 0 in a
    // byte.
    UInt8 table[3 * 257];
    for (size_t i = 0; i < sizeof table; ++i)
        table[i] = UInt8(i / 3);
    struct Case { UInt32 colour; UInt8 position; };
    // The first triple is skipped, so colour 254 is the last with an entry of its own, at 255.
    // From 255 on the result is the entry of colour 0.
    for (Case c : {Case{0, 1}, Case{5, 6}, Case{254, 255}, Case{255, 1}, Case{100000, 1}})
    {
        const UInt8* rgb = qxImage_getRGBEntryFromIndex(table, c.colour);
        // Compares addresses, so the result must point into the caller's table; it is valid as
        // long as the table is.
        EXPECT_EQ(table + 3 * c.position, rgb) << c.colour;
    }
}

TEST(Resources, SizeMustMatchExactly)
{
    const Int32 values[3] = {1, 2, 3};
    const MdlResourceEntry entries[] = {{RTYPE_Integer, 1, values, sizeof values}};
    const MdlResourceTable table = {entries, 1};
    MdlDescP app = hostTesting::attachApplication(L"LSTYLE", &table);
    RscFileHandle h = 0;
    // No file name is given, and the resource loaded next comes from the table of the application
    // just attached, so the attach has to come first.
    ASSERT_EQ(SUCCESS, mdlResource_openFile(&h, nullptr, RSC_READONLY));
    void* rsc = mdlResource_load(h, RTYPE_Integer, 1);
    ASSERT_NE(nullptr, rsc);
    EXPECT_TRUE(qxResource_isCorrectSize(rsc, sizeof values));
    // A smaller size fails as well as a wrong one: the resource has 12 bytes, and 11 is refused
    // even though that many could be read.
    EXPECT_FALSE(qxResource_isCorrectSize(rsc, sizeof values - 1));
    EXPECT_FALSE(qxResource_isCorrectSize(rsc, 0));
    EXPECT_FALSE(qxResource_isCorrectSize(nullptr, sizeof values));
    // Released in the reverse of the order in which they were obtained: the resource, then the
    // file, then the application that supplied them.
    mdlResource_free(rsc);
    mdlResource_closeFile(h);
    hostTesting::unloadApplication(app, 0);
}

} // namespace
