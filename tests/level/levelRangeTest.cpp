// Level range strings and masks.
#include "levelFixture.h"
#include "host/testing.h"
#include "mdlOutput.h"

using namespace leveltest;

namespace {

// The expected bits are mask positions, meaning the number in the text less the base: "7" with
// base 1 is bit 6. They are compared as a whole vector, so they must be listed in ascending order.
struct ReadCase
{
    const wchar_t*        text;
    int                   base;
    std::vector<unsigned> bits;
};

TEST(LevelRangeString, ReadsItemsAndRanges)
{
    // A range that starts below the base is dropped whole, not clipped. "0-3,6" with base 1 gives
    // just bit 5, from the 6, and nothing for 1 to 3.
    const ReadCase cases[] = {
        {L"1-3,5,7-8", 0, {1, 2, 3, 5, 7, 8}},
        {L"1-3,5,7-8", 1, {0, 1, 2, 4, 6, 7}},
        {L" 1 - 2 , 4", 0, {1, 2, 4}},
        {L"4-4", 0, {}},                  // a range to itself sets nothing
        {L"9-2", 0, {}},                  // nor one that runs downwards
        {L"3,,5", 0, {3}},                // the empty item ends the parse
        {L"-1", 0, {}},                   // below the base: skipped
        {L"0", 1, {}},
        {L"0,2", 1, {1}},                 // the parse goes on after a skipped item
        {L"0-3,6", 1, {5}},
        {L"<NONE>", 0, {}},
    };
    for (const ReadCase& c : cases)
    {
        // The mask starts with bit 40 set and no row expects that bit, so each row also checks
        // that the parse clears what the mask held before.
        BitMask* mask = maskOf({40});
        EXPECT_EQ(QX_SUCCESS, qxLevel_buildMaskFromRangeString(c.text, mask, c.base)) << c.text;
        EXPECT_EQ(c.bits, bitsOf(mask)) << c.text << " base " << c.base;
        qxLevel_destroyLevelMask(&mask);
    }
}

// Runs of any width are set whole; a number past the highest level a host mask holds
// (2^24 - 1 here) refuses the list at once, with a message, keeping the items before it.
// The fuzzed lists are kept as rows: each once took seconds and hundreds of megabytes.
TEST(LevelRangeString, WideRunsAreSetAndNumbersPastTheHighestLevelRefuseTheList)
{
    // The limit applies to the bit after the base is taken off, not to the number as written. With
    // base 1, 16777216 becomes bit 16777215 and is accepted, while 16777217 becomes bit 16777216
    // and is refused. In that row the 7 before it stays as bit 6.
    struct Case
    {
        const wchar_t* text;
        int            base;
        int            status;
        const wchar_t* bits;   // the mask afterwards as a range string, base 0 ("" for none)
    } cases[] = {
        {L"5,100-9000,20", 0, QX_SUCCESS, L"5,20,100-9000"},
        {L"100-9000,8990-12000", 1, QX_SUCCESS, L"99-11999"},
        {L"1-4100", 0, QX_SUCCESS, L"1-4100"},
        {L"3,16777215", 0, QX_SUCCESS, L"3,16777215"},
        {L"2-16777216", 1, QX_SUCCESS, L"1-16777215"},
        {L"16777216", 0, QX_ERROR, L""},
        {L"7,16777217", 1, QX_ERROR, L"6"},
        {L"2-1073741822,3-1073741822", 1, QX_ERROR, L""},   // fuzzed
        {L"2-1073741822,3-1073741822", 0, QX_ERROR, L""},
        {L"9,2-1073741822", 1, QX_ERROR, L"8"},
        {L"4294967296", 0, QX_ERROR, L""},                 // 2^32 is not bit 0
        {L"4294967298,3", 0, QX_ERROR, L""},
        {L"9223372036854775807", 0, QX_ERROR, L""},
        {L"99999999999999999999999999,7", 0, QX_ERROR, L""},
        {L"2,5-9223372036854775807", 0, QX_ERROR, L"2"},
        {L"1073741822-5", 0, QX_SUCCESS, L""},              // runs downwards: nothing asked
    };
    for (const Case& c : cases)
    {
        // The path object only turns the wide text into a narrow string for the trace; no file is
        // opened.
        SCOPED_TRACE(::testing::Message() << std::filesystem::path(c.text).string() << " base " << c.base);
        // Without this, messages from an earlier row would be counted in the error total below.
        hostTesting::clearEvents();
        BitMask* mask = maskOf({40});
        EXPECT_EQ(c.status, qxLevel_buildMaskFromRangeString(c.text, mask, c.base));
        wchar_t* written = nullptr;
        qxLevel_buildRangeStringFromMask(&written, mask, 0);
        // An empty mask yields no string, so written is still null and stands for the "" rows. The
        // status of the call is not checked here; an unexpected failure shows as a text that
        // differs.
        EXPECT_EQ(c.bits, written ? take(written) : std::wstring());
        // Holds for refused lists too: a number that is turned down must not have grown the mask
        // first.
        EXPECT_LE(mdlBitMask_getNumValidBits(mask), 1u << 24);
        int errors = 0;
        for (const auto& e : hostTesting::events())
            errors += e.kind == hostTesting::HostEvent::MessageCentre && e.number == OUTPUTMESSAGE_PRIORITY_Error;
        // A refused list must give exactly one error message, however many of its items are out of
        // range, and an accepted list none.
        EXPECT_EQ(c.status == QX_ERROR ? 1 : 0, errors);
        qxLevel_destroyLevelMask(&mask);
    }
}

TEST(LevelRangeString, AllSetsEveryBitAndMissingArgumentsFail)
{
    BitMask* mask = maskOf({});
    // "<ALL>" fills the bits the mask already has room for, so the capacity decides the result: 5
    // gives bits 0 to 4.
    mdlBitMask_ensureCapacity(mask, 5);
    EXPECT_EQ(QX_SUCCESS, qxLevel_buildMaskFromRangeString(L"<ALL>", mask, 0));
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 4}), bitsOf(mask));
    EXPECT_EQ(QX_ERROR, qxLevel_buildMaskFromRangeString(nullptr, mask, 0));
    EXPECT_EQ(QX_ERROR, qxLevel_buildMaskFromRangeString(L"1", nullptr, 0));
    // Destroying takes the address of the pointer and nulls it, so the caller is not left with a
    // dangling mask. A null address is an error.
    EXPECT_EQ(QX_SUCCESS, qxLevel_destroyLevelMask(&mask));
    EXPECT_EQ(nullptr, mask);
    EXPECT_EQ(QX_ERROR, qxLevel_destroyLevelMask(nullptr));
}

TEST(LevelRangeString, WritesRunsAndRoundTrips)
{
    struct WriteCase
    {
        std::vector<unsigned> bits;
        int                   base;
        const wchar_t*        text;
    };
    // Writing adds the base back to each bit: bits 0, 1, 2 with base 1 become "1-3". Two
    // neighbours are already written as a range, and the run 63-65 must stay in one piece across
    // bit 64.
    const WriteCase cases[] = {
        {{1, 2, 3, 5, 7, 8}, 0, L"1-3,5,7-8"},
        {{0, 1, 2, 4, 6, 7}, 1, L"1-3,5,7-8"},
        {{4, 5}, 0, L"4-5"},
        {{0}, 0, L"0"},
        {{9, 63, 64, 65}, 0, L"9,63-65"},
    };
    for (const WriteCase& c : cases)
    {
        BitMask* mask = nullptr;
        mdlBitMask_create(&mask, false);
        for (unsigned b : c.bits)
            mdlBitMask_setBit(mask, b, true);
        wchar_t* text = nullptr;
        EXPECT_EQ(QX_SUCCESS, qxLevel_buildRangeStringFromMask(&text, mask, c.base));
        std::wstring written = take(text);
        EXPECT_EQ(c.text, written);
        // Reading back must use the same base as writing, otherwise every bit would be shifted by
        // the difference. The status is not checked; the comparison of the bits stands in for it.
        BitMask* back = maskOf({});
        qxLevel_buildMaskFromRangeString(written.c_str(), back, c.base);
        EXPECT_EQ(c.bits, bitsOf(back)) << written;
        qxLevel_destroyLevelMask(&back);
        qxLevel_destroyLevelMask(&mask);
    }
}

TEST(LevelMask, Operations)
{
    // The calls below share this one mask and each relies on the state left by the one before, so
    // their order can't be changed. For the TEST and ANY operations QX_ERROR is also the plain
    // answer "not set".
    BitMask* mask = maskOf({});
    EXPECT_EQ(QX_ERROR, qxLevel_setLevelMask(3, mask, QXLEVEL_MASK_TEST));
    EXPECT_EQ(QX_ERROR, qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_ANY));
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(70, mask, QXLEVEL_MASK_SET));
    // Setting a bit grows an empty mask: bit 70 needs at least 71 positions, counted from 0.
    EXPECT_GE(mdlBitMask_getNumValidBits(mask), 71u);
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(70, mask, QXLEVEL_MASK_TEST));
    // The level argument plays no part for ANY: it is 0 here while bit 70 alone is set, and the
    // answer is still yes.
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_ANY));
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(70, mask, QXLEVEL_MASK_INVERT));
    EXPECT_EQ(QX_ERROR, qxLevel_setLevelMask(70, mask, QXLEVEL_MASK_TEST));
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_INVERTALL));
    // Bit 5 was never set by itself. It is on because the mask kept its size after bit 70 was
    // cleared, so inverting everything turned it on.
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(5, mask, QXLEVEL_MASK_TEST));
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(5, mask, QXLEVEL_MASK_CLEAR));
    EXPECT_EQ(QX_ERROR, qxLevel_setLevelMask(5, mask, QXLEVEL_MASK_TEST));
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_CLEARALL));
    EXPECT_EQ(QX_ERROR, qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_ANY));
    // An operation code that is not known is accepted and reported as success, unlike a null mask
    // on the next line.
    EXPECT_EQ(QX_SUCCESS, qxLevel_setLevelMask(0, mask, 99));
    EXPECT_EQ(QX_ERROR, qxLevel_setLevelMask(0, nullptr, QXLEVEL_MASK_SET));
    qxLevel_destroyLevelMask(&mask);
}

TEST_F(LevelFiles, EmptyMaskGivesNoString)
{
    BitMask* mask = maskOf({});
    for (bool collapse : {false, true})
    {
        // A made-up non-null pointer, never dereferenced. It shows that the function itself writes
        // null on failure, which a pointer that began as null could not show.
        wchar_t* text = reinterpret_cast<wchar_t*>(1);
        EXPECT_EQ(QX_ERROR, qxLevel_buildLevelCodeRangeString(&text, model, mask, collapse, 0, false, false));
        EXPECT_EQ(nullptr, text);
        text = reinterpret_cast<wchar_t*>(1);
        EXPECT_EQ(QX_ERROR, qxLevel_buildRangeStringFromMask(&text, mask, 0));
        EXPECT_EQ(nullptr, text);
    }
    qxLevel_destroyLevelMask(&mask);
}

TEST_F(LevelFiles, FullMaskCollapsesToAll)
{
    // a code mask starts from the display mask (bits up to the highest id, 68 here); the
    // reference's code 200 counts only with references
    struct Case
    {
        bool           includeReferences;
        const wchar_t* full;
    };
    for (const Case& c : {Case{false, L"0-67"}, Case{true, L"0-200"}})
    {
        // The mask and the strings built from it must be given the same includeReferences value,
        // since that decides how far a full mask reaches: 68 bits make "0-67", and code 200 makes
        // "0-200".
        BitMask* full = qxLevel_createLevelCodeMask(model, true, false, c.includeReferences);
        ASSERT_NE(nullptr, full);
        wchar_t* text = nullptr;
        EXPECT_EQ(QX_SUCCESS, qxLevel_buildLevelCodeRangeString(&text, model, full, false, 0, false, c.includeReferences));
        EXPECT_EQ(c.full, take(text));
        EXPECT_EQ(QX_SUCCESS, qxLevel_buildLevelCodeRangeString(&text, model, full, true, 0, false, c.includeReferences));
        EXPECT_EQ(L"<ALL>", take(text));
        // One cleared bit is enough to stop the collapse. The call still succeeds, but it must
        // list the runs instead of writing "<ALL>".
        qxLevel_setLevelMask(3, full, QXLEVEL_MASK_CLEAR);
        EXPECT_EQ(QX_SUCCESS, qxLevel_buildLevelCodeRangeString(&text, model, full, true, 0, false, c.includeReferences));
        EXPECT_NE(L"<ALL>", take(text));
        qxLevel_destroyLevelMask(&full);
    }
    BitMask* ids = qxLevel_createLevelIDMask(model, true, true, true);
    wchar_t* text = nullptr;
    EXPECT_EQ(QX_SUCCESS, qxLevel_buildLevelIDRangeString(&text, model, ids, true, 0, false, false));
    EXPECT_EQ(L"<ALL>", take(text));
    qxLevel_destroyLevelMask(&ids);
}

TEST_F(LevelFiles, LongStringIsCutAtAComma)
{
    BitMask* mask = maskOf({1, 2, 3, 5, 7, 8, 10, 12});
    struct Case
    {
        size_t         maxLength;
        const wchar_t* text;
    };
    // The limit includes the dots: "1-3,5,7-8" is 9 characters and "..." makes 12. Adding ",10"
    // would also reach 12 but leave no room for the dots. The whole text is 15 characters, so a
    // limit of 15 does not cut it, and 0 means no limit.
    for (const Case& c : {Case{12, L"1-3,5,7-8..."}, Case{0, L"1-3,5,7-8,10,12"}, Case{15, L"1-3,5,7-8,10,12"}})
    {
        wchar_t* text = nullptr;
        EXPECT_EQ(QX_SUCCESS, qxLevel_buildLevelCodeRangeString(&text, model, mask, false, c.maxLength, false, false));
        EXPECT_EQ(c.text, take(text)) << c.maxLength;
    }
    qxLevel_destroyLevelMask(&mask);
}

TEST_F(LevelFiles, ConvertsCodesToIdsLeavingUnknownNumbersOut)
{
    const LevelId walls = idOf(L"WALLS", model), doors = idOf(L"Doors", model), text = idOf(L"Text", model);
    // Written as a range, so the test relies on the two levels having consecutive ids, WALLS
    // first.
    const std::wstring ids = std::to_wstring(walls) + L"-" + std::to_wstring(doors);
    struct Case
    {
        std::wstring list;
        bool         codesToIds;
        std::wstring expected;
    };
    // The output is in ascending order whatever the order of the input, as "99,11,10" shows. A
    // list that names nothing, such as the downward "11-10", succeeds with the text "<null>", and
    // "<ALL>" passes through unchanged.
    const Case cases[] = {
        {L"10-11", true, ids},
        {L"10 - 11, 99", true, ids},                              // 99 names no level
        {L"99,11,10", true, ids},
        {L"5", true, std::to_wstring(text)},
        {L"11-10", true, L"<null>"},
        {ids + L",7", false, L"10-11"},
        {L"<ALL>", true, L"<ALL>"},
    };
    for (const Case& c : cases)
    {
        wchar_t* out = nullptr;
        EXPECT_EQ(QX_SUCCESS, qxLevel_convertCodeToIDString(&out, c.list.c_str(), model, QXSTRING_WILDCARD_Simple,
                                                            c.codesToIds));
        EXPECT_EQ(c.expected, take(out)) << c.list;
    }
    wchar_t* out = nullptr;
    EXPECT_EQ(QX_SUCCESS, qxLevel_convertCodeToIDString(&out, nullptr, model, QXSTRING_WILDCARD_Simple, true));
    EXPECT_EQ(nullptr, out);
}

// A range of any width finds the levels whose numbers lie in it, as naming each number would;
// numbers past 32 bits name no level.
TEST_F(LevelFiles, ConvertsWideRangesThroughTheExistingLevels)
{
    struct Case
    {
        std::wstring list;
        bool         codesToIds;
        std::wstring asSingles;   // the same levels named one by one
    };
    // The large numbers are picked to show a cut to 32 bits. 4294967300 is 2^32 + 4, so
    // "6-4294967300" would shrink to the downward "6-4" and find nothing. 4294967306 is 2^32 + 10
    // and would wrongly name code 10.
    const Case cases[] = {
        {L"0-99999999", true, L"0,5,10,11,12,20,200"},
        {L"11-4294967295", true, L"11,12,20,200"},
        {L"6-4294967300", true, L"10,11,12,20,200"},
        {L"4294967306", true, L"99999"},                    // 99999 names no level either
        {L"4294967306-4294967310", true, L"99999"},
    };
    for (const Case& c : cases)
    {
        wchar_t* wide = nullptr;
        wchar_t* singles = nullptr;
        EXPECT_EQ(QX_SUCCESS, qxLevel_convertCodeToIDString(&wide, c.list.c_str(), model, QXSTRING_WILDCARD_Simple,
                                                            c.codesToIds));
        qxLevel_convertCodeToIDString(&singles, c.asSingles.c_str(), model, QXSTRING_WILDCARD_Simple, c.codesToIds);
        std::wstring expected = take(singles);
        // Keeps the next comparison honest: if both conversions came back as "<null>" they would
        // match and hide the failure. Only the rows that expect no level may give it.
        EXPECT_EQ(c.asSingles == L"99999", expected == L"<null>") << c.list;
        EXPECT_EQ(expected, take(wide)) << c.list;
    }
}

} // namespace
