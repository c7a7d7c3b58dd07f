// Bilingual text: the untranslated markers, the linkage, and the elements one text is
// built from.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "draftText.h"
#include "draftHooks.h"
#include "host/testing.h"
#include "../host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlParams.h"
#include "mdlTcb.h"
#include "mdlText.h"
#include "host/testingTool.h"
#include "mdlState.h"
#include "mdlModelRef.h"
#include "mdlModify.h"
#include "mdlSelect.h"
#include "mdlHeap.h"
#include "mdlScan.h"
#include <algorithm>
#include "mdlDialog.h"
#include "mdlCallbacks.h"
#include "mdlSystem.h"

namespace drafttexttest {

// Runs draftText_padUntranslated on a private copy of text, because the call fills the markers
// into the buffer it is given. The capacity counts the terminating zero, so at the default of 1024
// a result has at most 1023 characters. The status is handed back only to a caller that passes a
// pointer for it.
std::string padded(const char* text, const char* other, int* status = nullptr, size_t capacity = 1024)
{
    std::vector<char> buf(capacity);
    std::snprintf(buf.data(), capacity, "%s", text);
    const int s = draftText_padUntranslated(buf.data(), other, capacity);
    if (status)
        *status = s;
    return buf.data();
}

// A marker is a pair of brackets around TBT or TO BE TRANSLATED, widened by the same number of
// spaces on both sides. The long wording takes 18 characters bare and appears only from a
// counterpart of 19 on. For 26 letters, 8 are left over, 4 on each side; for 18 letters the short
// form has 13 left over, so 6 on each side and a marker of 17. It is never shorter than [TBT],
// even beside the three letters of "Abc".
TEST(DraftTextMarkers, AMissingLineTakesTheMarkerForItsCounterpartsLength)
{
    struct Case
    {
        std::string counterpart;
        std::string expected;
    };
    const Case cases[] = {
        {"World", "[TBT]"},
        {"Abc", "[TBT]"},
        {std::string(26, 'x'), "[    TO BE TRANSLATED    ]"},
        {std::string(19, 'x'), "[TO BE TRANSLATED]"},
        {std::string(18, 'x'), "[      TBT      ]"},
        {std::string(12, 'x'), "[   TBT   ]"},
        {"12.5", "12.5"},    // numbers need no translation
        {"--", "--"},
    };
    for (const Case& c : cases)
    {
        // The counterpart stands on the second line and the padded text has only one, so the line
        // under test is missing altogether. The title line shows that existing text is left alone.
        const std::string other = "Title\n" + c.counterpart;
        EXPECT_EQ("Titre\n" + c.expected, padded("Titre", other.c_str())) << c.counterpart;
    }
}

// Padding goes one way: lines that the second argument has and the first lacks are filled. When
// the first text is the longer one it comes back unchanged, so a caller wanting both sides level
// has to pad each against the other.
TEST(DraftTextMarkers, OnlyTheShorterTextGrows)
{
    EXPECT_EQ("Bonjour\n[TBT]", padded("Bonjour", "Hello\nWorld"));
    EXPECT_EQ("Hello\nWorld", padded("Hello\nWorld", "Bonjour"));
    // an empty line inside the text is filled as well, later lines stay where they were
    EXPECT_EQ("A\n[TBT]\nC", padded("A\n\nC", "a\nbb\nc"));
}

TEST(DraftTextMarkers, AFillThatWouldPassTheCapacityKeepsTheWholeLinesThatFit)
{
    std::string other;
    // Sixty lines of 30 letters need 60 * 30 + 59 = 1859 characters, well past the 1023 that the
    // buffer can hold.
    for (int i = 0; i < 60; ++i)
        other += std::string(i ? "\n" : "") + std::string(30, 'w');   // 60 lines of 30 letters
    int status = 0;
    const std::string out = padded("", other.c_str(), &status);
    // The overflow is reported by the status, yet the buffer still holds a usable result.
    // Thirty-three markers and 32 line feeds make 990 + 32 = 1022 characters; one more line would
    // need 31 and end at 1053, so the fill stops before it instead of cutting a marker in two.
    EXPECT_EQ(32768, status);
    EXPECT_LE(out.size(), 1023u);
    // whole markers only: 33 lines of "[      TO BE TRANSLATED      ]" and their line feeds
    EXPECT_EQ(33u * 30 + 32, out.size());
    EXPECT_EQ(']', out.back());
}

// Recognition is looser than padding about brackets and spacing: bare TBT counts, and so does [
// TBT  ] with four spaces before and two after. It is strict about upper case and about anything
// that follows the marker, so a line the user has written into is not taken for a placeholder.
TEST(DraftTextMarkers, MarkersAreRecognisedOnlyInTheirOwnSpelling)
{
    struct Case
    {
        const wchar_t* line;
        bool           marker;
    };
    const Case cases[] = {
        {L"[TBT]", true},         {L"TBT", true},        {L"[  TO BE TRANSLATED  ]", true},
        {L"[    TBT  ]", true},   {L"[ tbt ]", false},   {L"[TBT] now", false},
        {L"", false},             {L"[]", false},        {L"TO BE TRANSLATED!", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.marker, draftText_isUntranslated(c.line)) << std::wstring(c.line).c_str();
}

// A marker ahead of the first real line goes together with its line feed, while one after it
// leaves an empty line, so that later lines keep their distance from the first kept one. In the
// first case the leading [TBT] vanishes and the one between A and B becomes the empty line. A text
// of markers only ends up empty.
TEST(DraftTextMarkers, StrippingLeavesEmptyLinesOnlyAfterTheFirstKeptLine)
{
    struct Case
    {
        std::wstring in, out;
    };
    const Case cases[] = {
        {L"[TBT]\nA\n[TO BE TRANSLATED]\nB", L"A\n\nB"},
        {L"A\nB", L"A\nB"},
        {L"[TBT]\n[TBT]", L""},
        {L"A\n[TBT]", L"A\n"},
    };
    for (const Case& c : cases)
    {
        std::vector<wchar_t> buf(c.in.begin(), c.in.end());
        // The terminating zero is part of the size passed on, since std::wstring's iterators do
        // not include it.
        buf.push_back(0);
        EXPECT_EQ(0, draftText_stripUntranslated(buf.data(), buf.size()));
        EXPECT_EQ(c.out, std::wstring(buf.data()));
    }
    // A null buffer is refused with the error status whatever size comes with it.
    EXPECT_EQ(32768, draftText_stripUntranslated(nullptr, 10));
}

// A word counts as long only when it has more than n letters in a row: with n = 3, HELLO passes
// and ABC does not. Digits and blanks end a run, so A1B2C3D has runs of one letter. In ab\cdef the
// four letters after the backslash are enough. Either string of the record may supply the word.
TEST(DraftTextMarkers, ALongWordIsMadeOfLettersOnly)
{
    struct Case
    {
        const char* s1;
        const char* s2;
        int         n;
        bool        found;
    };
    const Case cases[] = {
        {"AB CD", "", 3, false}, {"HELLO", "", 3, true},      {"", "BONJOUR", 3, true},
        {"A1B2C3D", "", 3, false}, {"ab\\cdef", "", 3, true}, {"ABC", "", 3, false},
        {"", "", 0, false},
    };
    for (const Case& c : cases)
    {
        DRAFT_BILINGUAL_TEXT record{};
        std::strcpy(record.String1, c.s1);
        std::strcpy(record.String2, c.s2);
        EXPECT_EQ(c.found, draftText_hasLongWord(&record, c.n)) << c.s1 << "|" << c.s2;
    }
}

TEST(DraftTextLinkage, TheOptionsAreStoredInSixteenBytes)
{
    DRAFT_BILINGUAL_TEXT record{};
    record.DimToggle = 1;
    record.LeaderToggle = 1;
    record.FrameOpt = 2;
    record.PlaceOpt = 1;
    UInt8 bytes[DRAFTTEXT_LINKAGE_BYTES];
    ASSERT_EQ(0, draftText_buildLinkage(bytes, &record));
    // Read as little-endian 16-bit words, the first eight bytes are 0x1007, 20223, 17 and 500. The
    // low byte of the first word counts the words that follow it, 7 here, which gives 8 words or
    // 16 bytes. The frame option 2 sits in byte 11. These bytes are stored in drawings, so
    // changing the layout makes existing texts unreadable.
    const UInt8 expected[] = {0x07, 0x10, 0xFF, 0x4E, 0x11, 0x00, 0xF4, 0x01,
                              0x00, 0x01, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof expected));

    // read back behind another linkage; the graphic group keeps its low 8 bits
    record.GraphicGroup = 0x1234;
    ASSERT_EQ(0, draftText_buildLinkage(bytes, &record));
    // The leading linkage has the same id but another sub-type and is four words long, 3 in its
    // first word plus the word itself. The reader has to step over it by that length to find the
    // one behind it.
    std::vector<UInt16> words = {UInt16(LINKAGE_USER_BIT | 3), 20223, 13, 421};
    words.resize(4 + 8);
    std::memcpy(words.data() + 4, bytes, sizeof bytes);
    DRAFT_BILINGUAL_TEXT back{};
    ASSERT_EQ(0, draftText_readAttribs(words.data(), int(words.size()), &back));
    // One byte holds the graphic group, so 0x1234 comes back as 0x34. The stored value can
    // therefore not stand in for the element's full graphic group number.
    EXPECT_EQ(0x34, back.GraphicGroup);
    EXPECT_EQ(1, back.DimToggle);
    EXPECT_EQ(1, back.LeaderToggle);
    EXPECT_EQ(2, back.FrameOpt);
    EXPECT_EQ(1, back.PlaceOpt);
}

TEST(DraftTextLinkage, ShortOrForeignBuffersAreRefused)
{
    DRAFT_BILINGUAL_TEXT record{};
    // The 7 is a sentinel: it has to survive each refused read, which shows that the record is
    // left untouched on failure.
    record.FrameOpt = 7;
    const UInt16 three[] = {0x1007, 20223, 17};
    EXPECT_EQ(32768, draftText_readAttribs(three, 3, &record));
    EXPECT_EQ(7, record.FrameOpt);
    EXPECT_EQ(32768, draftText_readAttribs(nullptr, 8, &record));
    // a watermark sub-type of the same id, and the right sub-type in another version
    const UInt16 other[] = {0x1007, 20223, 16, 500, 0x0101, 0x0101, 0, 0,
                            0x1007, 20223, 17, 421, 0x0101, 0x0101, 0, 0};
    // Each of the two linkages has 8 words, so both are examined. A match needs 17 and 500
    // together after the id; the first has 16 with 500, the second 17 with 421, and either one
    // alone is not enough.
    EXPECT_EQ(32768, draftText_readAttribs(other, 16, &record));
    // a linkage running past the buffer is not read
    const UInt16 cut[] = {0x1007, 20223, 17, 500, 0x0101};
    // Id, sub-type and version all match here, so the length is the only ground for refusal: the
    // first word announces 8 words and the buffer has 5.
    EXPECT_EQ(32768, draftText_readAttribs(cut, 5, &record));
    EXPECT_EQ(7, record.FrameOpt);
}

/* ---- building ---- */

class DraftTextBuild : public dgntest::DgnFixture
{
protected:
    DRAFT_BILINGUAL_TEXT record{};
    const double w = 2, h = 3, s = 1.5;

    void SetUp() override
    {
        // The base fixture comes first, as the active parameters set below belong to the session
        // it prepares. The two key-in strings are zeroed because gSettings is global and would
        // carry one test's strings into the next.
        DgnFixture::SetUp();
        ActiveParams::SetValue(w, ACTIVEPARAM_TEXTWIDTH);
        ActiveParams::SetValue(h, ACTIVEPARAM_TEXTHEIGHT);
        ActiveParams::SetValue(s, ACTIVEPARAM_LINESPACING);
        std::memset(&gSettings.config.cBilingualTextKeyin1A, 0, sizeof gSettings.config.cBilingualTextKeyin1A);
        std::memset(&gSettings.config.cBilingualTextKeyin2A, 0, sizeof gSettings.config.cBilingualTextKeyin2A);
    }

    // Lists the top-level elements of a chain in order and does not descend into complex ones, so
    // a text node counts once however many lines it has. The pointers belong to the chain and are
    // dead after mdlElmdscr_freeAll.
    std::vector<MSElementDescr*> members(MSElementDescr* chain)
    {
        std::vector<MSElementDescr*> out;
        for (MSElementDescr* m = chain; m; m = m->h.next)
            out.push_back(m);
        return out;
    }
};

TEST_F(DraftTextBuild, EveryElementCarriesTheLinkageAndTheNextGraphicGroup)
{
    std::strcpy(record.String1, "Hello\nWorld");
    std::strcpy(record.String2, "Bonjour");
    record.DimToggle = record.LeaderToggle = 1;
    record.FrameOpt = 2;
    record.pointsSA1 = {0, 0, 0};
    record.pointsSA2 = {50, 20, 0};
    record.NumPoints = 2;
    // The group is read before building, because the new elements are expected to carry the next
    // number, not the active one.
    const UInt32 group = mdlParams_getActiveGraphicGroup();
    MSElementDescr* chain = nullptr;
    ASSERT_EQ(0, draftText_buildTextElmDSP(&chain, &record, 0, false));
    std::vector<int> types;
    for (MSElementDescr* m : members(chain))
    {
        types.push_back(m->el.ehdr.type);
        UInt32 gg = 0;
        mdlElement_getProperties(nullptr, &gg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &m->el);
        EXPECT_EQ(group + 1, gg);
        EXPECT_TRUE(draftText_isBilingualText(&m->el)) << m->el.ehdr.type;
    }
    // Leader, language 1, language 2, box, dimension is the order of the chain, and other tests
    // pick the elements by index on the strength of it. Switching an option off removes its entry
    // and moves the later ones up.
    EXPECT_EQ((std::vector<int>{LINE_ELM, TEXT_NODE_ELM, TEXT_NODE_ELM, SHAPE_ELM, DIMENSION_ELM}), types);
    // Building levels the two strings inside the caller's record: String2 had one line against two
    // and gained a marker. A caller that needs the strings as typed has to keep its own copy.
    EXPECT_STREQ("Bonjour\n[TBT]", record.String2);
    EXPECT_STREQ("Hello\nWorld", record.String1);
    mdlElmdscr_freeAll(&chain);
}

TEST_F(DraftTextBuild, PlacingAddsTheTextAndAdvancesBothCounters)
{
    std::strcpy(record.String1, "Hello");
    std::strcpy(record.String2, "Bonjour");
    record.NumPoints = 1;
    const UInt32 group = mdlParams_getActiveGraphicGroup();
    const UInt32 node = tcb->textNodeNumber;
    // Counted before placing; with leader, box and dimension off, a text adds exactly its two
    // language elements.
    const UInt32 before = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
    ASSERT_EQ(0, draftText_placeBilingualText(&record, 0, false));
    EXPECT_EQ(group + 1, mdlParams_getActiveGraphicGroup());
    // One placement takes one node number and one graphic group number, although it writes two
    // elements. The record's point count goes back to 0, so the same record needs its points again
    // before another placement.
    EXPECT_EQ(node + 1, tcb->textNodeNumber);
    EXPECT_EQ(0, record.NumPoints);
    EXPECT_EQ(before + 2, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));
}

// The record is otherwise empty, so NumPoints is 0 while the dimension asks for points. The build
// fails as a whole and leaves the chain null: there is nothing to free and no text without its
// dimension.
TEST_F(DraftTextBuild, ADimensionWithoutAPointBuildsNothing)
{
    std::strcpy(record.String1, "Hello");
    record.DimToggle = 1;
    MSElementDescr* chain = nullptr;
    EXPECT_EQ(32768, draftText_buildTextElmDSP(&chain, &record, 0, false));
    EXPECT_EQ(nullptr, chain);
}

TEST_F(DraftTextBuild, ARightJustifiedLanguageTwoTurnsBothTextsAndTheLeaderLeft)
{
    std::strcpy(record.String1, "Hello");
    std::strcpy(record.String2, "Bonjour");
    record.LeaderToggle = 1;
    record.pointsSA1 = {100, 50, 0};
    // Only language 2 gets the justification; language 1 keeps its default. The checks below still
    // expect 13 on both texts, so the setting of language 2 decides the side for the whole group.
    record.featureSettings2.required.iTextJustification = 13;
    MSElementDescr* chain = nullptr;
    ASSERT_EQ(0, draftText_buildTextElmDSP(&chain, &record, 0, false));
    const std::vector<MSElementDescr*> m = members(chain);
    ASSERT_EQ(3u, m.size());
    DPoint3d leader[2];
    int count = 0;
    ASSERT_EQ(SUCCESS, mdlLinear_extract(leader, &count, &m[0]->el, model3d));
    // The leader is two text widths long and runs to the left here: 100 - 2 * 2 = 96.
    EXPECT_DOUBLE_EQ(100 - 2 * w, leader[1].x);
    // Both texts start 0.75 of a width beyond the leader's end, at 100 - 2.75 * 2 = 94.5. Language
    // 1 stays at the height of the picked point, 50, and language 2 lies one text height plus the
    // line spacing lower, at 50 - 4.5 = 45.5.
    const double texts[2][2] = {{100 - 2.75 * w, 50}, {100 - 2.75 * w, 50 - (h + s)}};
    for (int i = 0; i < 2; ++i)
    {
        DPoint3d origin;
        TextParamWide params{};
        ASSERT_EQ(SUCCESS, mdlText_extract(nullptr, &origin, nullptr, nullptr, nullptr, &params, nullptr, &m[1 + i]->el));
        EXPECT_EQ(13, params.just);
        EXPECT_DOUBLE_EQ(texts[i][0], origin.x);
        EXPECT_DOUBLE_EQ(texts[i][1], origin.y);
    }
    mdlElmdscr_freeAll(&chain);
}

TEST_F(DraftTextBuild, TheBoxRunsFromTheLeadersEndPastBothTexts)
{
    std::strcpy(record.String1, "Hello");
    std::strcpy(record.String2, "Bonjour");
    record.LeaderToggle = 1;
    record.FrameOpt = 2;
    record.pointsSA1 = {10, 10, 0};
    MSElementDescr* chain = nullptr;
    ASSERT_EQ(0, draftText_buildTextElmDSP(&chain, &record, 0, false));
    const std::vector<MSElementDescr*> m = members(chain);
    ASSERT_EQ(4u, m.size());
    ASSERT_EQ(SHAPE_ELM, m[3]->el.ehdr.type);
    DPoint3d corners[2][4];
    // The extents are taken from the texts as built, since their width depends on the font and
    // cannot be worked out from the character count.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(SUCCESS, mdlText_extractShape(corners[i], nullptr, &m[1 + i]->el, 0));
    double lowY = 1e9, highY = -1e9, highX = -1e9;
    for (auto& box : corners)
        for (const DPoint3d& c : box)
            lowY = std::min(lowY, c.y), highY = std::max(highY, c.y), highX = std::max(highX, c.x);
    DPoint3d frame[8];
    int count = 0;
    ASSERT_EQ(SUCCESS, mdlLinear_extract(frame, &count, &m[3]->el, model3d));
    // A closed shape repeats its first corner as the fifth point. Corner 0 is the lower left one
    // and corner 2 the opposite one, so these two fix the whole box.
    ASSERT_EQ(5, count);
    // The left side has no margin, so that the leader touches the box: 10 + 2 * 2 = 14. The other
    // three sides stand off by half a text width, 1, or half a text height, 1.5.
    EXPECT_DOUBLE_EQ(10 + 2 * w, frame[0].x);   // where the leader ends
    EXPECT_DOUBLE_EQ(lowY - 0.5 * h, frame[0].y);
    EXPECT_DOUBLE_EQ(highX + 0.5 * w, frame[2].x);
    EXPECT_DOUBLE_EQ(highY + 0.5 * h, frame[2].y);
    EXPECT_DOUBLE_EQ(frame[0].x, frame[4].x);
    EXPECT_DOUBLE_EQ(frame[0].y, frame[4].y);
    mdlElmdscr_freeAll(&chain);
}


/* ---- the placement command, driven as the user drives it ---- */

class DraftTextPlacement : public DraftTextBuild
{
protected:
    // A reference to the settings that the command itself reads and changes, not a copy. What a
    // test writes here acts as if entered in the dialog, and what the command resets shows up
    // here.
    DRAFT_BILINGUAL_TEXT& live = gSettings.dialog.tools.draftTextSettings;

    void SetUp() override
    {
        DraftTextBuild::SetUp();
        std::memset(&live, 0, sizeof live);
        std::strcpy(live.String1, "Hello");
        std::strcpy(live.String2, "Bonjour");
    }
    void TearDown() override
    {
        // The default command replaces the running tool before its settings are cleared and before
        // the base fixture goes, so no placement command stays active into the next test.
        mdlState_startDefaultCommand();
        std::memset(&live, 0, sizeof live);
        DraftTextBuild::TearDown();
    }
    UInt32 count() { return dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC); }
    // Returns the prompts in the order they were issued since the last hostTesting::clearEvents,
    // so a test that wants only its own prompts has to clear first.
    std::vector<std::wstring> prompts()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::Prompt)
                out.push_back(e.text);
        return out;
    }
};

TEST_F(DraftTextPlacement, TheTextIsPlacedOnThePointThatCompletesItsMode)
{
    struct Case
    {
        int placeOpt, dimToggle, points;
    };
    // The points needed are 1 + placeOpt + dimToggle: a text below without a dimension is complete
    // with one, a text beside with a dimension takes three.
    const Case cases[] = {{0, 0, 1}, {0, 1, 2}, {1, 0, 2}, {1, 1, 3}};
    for (const Case& c : cases)
    {
        live.PlaceOpt = c.placeOpt;
        live.DimToggle = c.dimToggle;
        hostTesting::clearEvents();
        cmd_bilingualtext_place(L"");
        const hostTesting::ToolRecord tool = hostTesting::tool();
        ASSERT_EQ(hostTesting::ToolRecord::Primitive, tool.kind);
        EXPECT_EQ(18, tool.commandMessage);
        EXPECT_EQ(107, tool.promptMessage);
        EXPECT_TRUE(tool.hasDynamics);
        EXPECT_EQ(std::vector<std::wstring>{L"Define start point"}, prompts());
        const UInt32 before = count();
        for (int i = 0; i < c.points; ++i)
        {
            // Checked ahead of each point, so an element written before the last point is caught
            // at the point that caused it.
            EXPECT_EQ(before, count()) << c.placeOpt << c.dimToggle << " point " << i;
            ASSERT_TRUE(hostTesting::dataPoint({10.0 * i, 40.0 * i, 0}));
        }
        // Two language elements, plus one for the dimension when it is on.
        EXPECT_EQ(before + 2 + c.dimToggle, count()) << c.placeOpt << c.dimToggle;
        EXPECT_EQ(0, live.NumPoints);
        // the command starts afresh for the next text
        EXPECT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
    }
}

TEST_F(DraftTextPlacement, AResetWithTheDimensionOnForgetsOnlyThePoints)
{
    live.DimToggle = 1;
    cmd_bilingualtext_place(L"");
    // With the dimension on and the text below, two points are needed, so the command is still
    // waiting after this one and the reset meets it halfway.
    ASSERT_TRUE(hostTesting::dataPoint({5, 5, 0}));
    EXPECT_EQ(1, live.NumPoints);
    ASSERT_TRUE(hostTesting::reset());
    EXPECT_EQ(0, live.NumPoints);
    EXPECT_STREQ("Hello", live.String1);
    EXPECT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);

    // without points the reset starts the command again
    hostTesting::clearEvents();
    // The second reset finds no points to forget. The restart is queued as a command rather than
    // run on the spot, which is why the test looks for the event.
    ASSERT_TRUE(hostTesting::reset());
    bool queued = false;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        queued |= e.kind == hostTesting::HostEvent::CommandQueued && e.number == DRAFTTEXT_CMD_Place;
    EXPECT_TRUE(queued);
}

TEST_F(DraftTextPlacement, TheDynamicsDrawTheTextAtTheCursorWithoutPlacingIt)
{
    cmd_bilingualtext_place(L"");
    const UInt32 group = mdlParams_getActiveGraphicGroup();
    const UInt32 node = tcb->textNodeNumber;
    const auto drawn = hostTesting::moveCursor({20, 30, 0});
    ASSERT_EQ(2u, drawn.size());
    for (const auto& d : drawn)
        EXPECT_EQ(3, d.drawMode);
    // Dynamics run on each cursor movement, so they may not use up graphic group or node numbers,
    // nor store the cursor as a picked point. Otherwise numbers would be spent on texts that are
    // never placed.
    EXPECT_EQ(group, mdlParams_getActiveGraphicGroup());
    EXPECT_EQ(node, tcb->textNodeNumber);
    EXPECT_EQ(0, live.NumPoints);
}

TEST_F(DraftTextPlacement, CopyAndSwapNeedTheSettingsDialog)
{
    // A precondition, not a result: with the dialog closed the three commands have to leave both
    // strings as they are.
    ASSERT_EQ(nullptr, mdlDialog_find(DRAFTTEXT_DIALOG_ToolSettings, nullptr));
    cmd_bilingualtext_copy1to2(L"");
    cmd_bilingualtext_copy2to1(L"");
    cmd_bilingualtext_swap(L"");
    EXPECT_STREQ("Hello", live.String1);
    EXPECT_STREQ("Bonjour", live.String2);
}


/* ---- reading back and deleting what was placed ---- */

class DraftTextReadBack : public DraftTextBuild
{
protected:
    void SetUp() override
    {
        DraftTextBuild::SetUp();
        // language 2 is told apart by its slant: both languages get their own settings
        std::strcpy(gSettings.config.cBilingualTextKeyin1A, "slant 0");
        std::strcpy(gSettings.config.cBilingualTextKeyin2A, "slant 15");
        // Both blocks are marked as text settings with the slant switched on. Language 1 keeps the
        // slant 0 of the zeroed record and language 2 gets 15, the same values as in the key-ins
        // above, so reading back can assign each text to its language.
        for (QXLIB_SYMBOLOGYDIALOG* block : {&record.featureSettings1, &record.featureSettings2})
        {
            block->iType = QXFEATURE_TYPE_Text;
            block->checks.iTextSlant = 1;
        }
        record.featureSettings2.required.dSlant = 15;
    }
    void TearDown() override
    {
        // The slant is an active parameter of the session and the key-ins belong to the global
        // settings, so both are put back; a slant left over would tilt the texts of later tests.
        ActiveParams::SetValue(0.0, ACTIVEPARAM_TEXTSLANT);
        gSettings.config.cBilingualTextKeyin1A[0] = gSettings.config.cBilingualTextKeyin2A[0] = 0;
        DraftTextBuild::TearDown();
    }
    /* places the record; the position of its first element */
    UInt32 place()
    {
        // New elements are appended, so the end of file before placing is the position of the
        // first element of the text. It has to be read before the placement moves it.
        const UInt32 first = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        EXPECT_EQ(0, draftText_placeBilingualText(&record, 0, false));
        return first;
    }
    std::vector<UInt32> positions()
    {
        std::vector<UInt32> out;
        for (UInt32 pos = mdlElement_getFilePos(FILEPOS_FIRST_ELE, nullptr); pos;)
        {
            MSElement el;
            if (mdlElement_read(&el, model3d, pos) != SUCCESS)
                break;
            out.push_back(pos);
            pos = mdlElement_getFilePos(FILEPOS_CURRENT, nullptr) + mdlElement_size(&el);
            if (pos >= mdlElement_getFilePos(FILEPOS_EOF, nullptr))
                break;
        }
        return out;
    }
};

TEST_F(DraftTextReadBack, ATextPlacedBelowGivesBackItsPointOptionsAndStrings)
{
    struct Case
    {
        int leader, frame;
        double angle;
    };
    // The leader sets the texts off from the picked point and the angle turns the offsets. All
    // cases still have to return (100, 50), which shows that reading back undoes the offsets
    // instead of returning a text's origin.
    const Case cases[] = {{0, 0, 0}, {1, 2, 0}, {0, 1, 30}};
    for (const Case& c : cases)
    {
        DRAFT_BILINGUAL_TEXT placed = record;
        std::strcpy(placed.String1, "Hello\nWorld");
        std::strcpy(placed.String2, "Bonjour");
        placed.LeaderToggle = c.leader;
        placed.FrameOpt = c.frame;
        placed.Angle = c.angle;
        placed.pointsSA1 = {100, 50, 0};
        placed.NumPoints = 1;
        // Placing changes the record it gets: it clears NumPoints and fills a marker into String2.
        // For that reason each case sets its strings, options and point again before it is copied
        // here.
        record = placed;
        const UInt32 first = place();
        DRAFT_BILINGUAL_TEXT back{};
        ASSERT_EQ(0, draftText_readAllElms(&back, first, model3d));
        EXPECT_EQ(Int32(first), back.ulFilePos);
        EXPECT_EQ(c.leader, back.LeaderToggle);
        EXPECT_EQ(c.frame, back.FrameOpt);
        EXPECT_EQ(0, back.PlaceOpt);
        EXPECT_EQ(1, back.NumPoints);
        EXPECT_NEAR(100, back.pointsSA1.x, 1e-9) << c.leader << c.frame << c.angle;
        EXPECT_NEAR(50, back.pointsSA1.y, 1e-9) << c.leader << c.frame << c.angle;
        EXPECT_NEAR(c.angle, back.Angle, 1e-9);
        EXPECT_STREQ("Hello\nWorld", back.String1);
        // the marker filled in on placing is gone; its line stays, as it follows a kept line
        EXPECT_STREQ("Bonjour\n", back.String2);
    }
}

TEST_F(DraftTextReadBack, DeletingTakesTheWholeGroupOrOnlyLinkedElements)
{
    std::strcpy(record.String1, "Hello");
    std::strcpy(record.String2, "Bonjour");
    record.FrameOpt = 2;
    record.pointsSA1 = {0, 0, 0};
    record.NumPoints = 1;
    const UInt32 first = place();
    // a plain line of the same graphic group, as a user could add
    MSElement line;
    const DPoint3d pts[2] = {{0, 100, 0}, {10, 120, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
    UInt32 group = 0;
    MSElement text;
    ASSERT_EQ(SUCCESS, mdlElement_read(&text, model3d, first));
    mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &text);
    // Graphic group 0 means no group, and with it the added line would not be tied to the text at
    // all.
    ASSERT_NE(0u, group);
    mdlElement_setProperties(&line, nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(0u, mdlElement_add(&line));
    const UInt32 before = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);

    int counter = 0;
    // With this flag set, belonging to the graphic group is not enough: an element also has to
    // carry the bilingual linkage to be deleted. Any element of the text will do as the start,
    // since the group leads to the others.
    ASSERT_EQ(0, draftText_deleteAll(model3d, first, &counter, true, false));
    EXPECT_EQ(3, counter);   // two texts and the box, not the plain line
    EXPECT_EQ(before - 3, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));
    // While the graphic group lock is on, an edit to one element acts on its whole group, so the
    // deletion must not leave it on.
    EXPECT_FALSE(mdlParams_getLock(LOCK_GraphicGroup));
}


// Adds a text without the bilingual linkage and returns its file position, or 0 when it could not
// be created or added. The size is the same 2 by 3 that the fixture makes active.
UInt32 addPlainText(const wchar_t* text, DPoint3d at)
{
    MSElement el;
    TextSizeParam size{2, 3, 0, {}};
    TextParamWide params{};
    if (mdlText_create(&el, nullptr, text, &at, nullptr, &size, &params, nullptr, nullptr) != SUCCESS)
        return 0;
    return mdlElement_add(&el);
}

std::vector<UInt32> selected()
{
    UInt32* positions = nullptr;
    DgnModelRefP* models = nullptr;
    int count = 0;
    // The call allocates both arrays and hands them to the caller, so they are freed here after
    // copying. The pointers start as null and the count as 0, which gives an empty list when
    // nothing comes back.
    mdlSelect_returnPositions(&positions, &models, &count);
    std::vector<UInt32> out(positions, positions + count);
    dlmSystem_mdlFree(positions);
    dlmSystem_mdlFree(models);
    return out;
}

TEST_F(DraftTextReadBack, ReplacingNeedsALongWordWhenAskedFor)
{
    struct Case
    {
        const wchar_t* text;
        int            status;
    };
    // With a limit of 3, the longest run in AB CD has two letters and the text is refused, while
    // HELLO has five. A refusal leaves both the element and the count as they were.
    const Case cases[] = {{L"AB CD", 32768}, {L"HELLO", 0}};
    for (const Case& c : cases)
    {
        const UInt32 pos = addPlainText(c.text, {0, 0, 0});
        ASSERT_NE(0u, pos);
        const UInt32 before = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
        DRAFT_BILINGUAL_TEXT converted{};
        EXPECT_EQ(c.status, draftText_replaceWithBilingualText(&converted, pos, model3d, nullptr, true, 3));
        MSElement el;
        if (c.status)
        {
            EXPECT_EQ(before, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));
            EXPECT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));
            continue;
        }
        EXPECT_NE(SUCCESS, mdlElement_read(&el, model3d, pos));   // the plain text is gone
        // in its place the bilingual text: the text and a marker for the missing language
        const UInt32 first = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        (void)first;
        EXPECT_STREQ("HELLO", converted.String1);
        EXPECT_STREQ("[TBT]", converted.String2);
        // One plain text goes and two language elements come, a net gain of one.
        EXPECT_EQ(before + 1, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));
    }
}

/* The batch conversion takes a text whole: one the record holds (1023 characters, in
   Windows-1252) becomes a bilingual text byte for byte; a longer one is left in the drawing
   as it was and the user is told, in the message log of a non-graphical run. */
TEST_F(DraftTextReadBack, ConvertingATextTakesItWholeOrLeavesIt)
{
    struct Case
    {
        size_t length;
        bool   nonGraphical;
        bool   fits;
    };
    const Case cases[] = {{1023, false, true}, {1024, false, false}, {1023, true, true}, {1024, true, false}};
    // Each of the three letters is one byte in Windows-1252 but one, two and three in UTF-8. The
    // euro sign is 0x80 there, not the low byte of its code point. A length counted in any other
    // encoding would put the limit elsewhere: 1023 letters would be 2046 bytes in UTF-8.
    const std::pair<wchar_t, char> letters[] = {{L'a', 'a'}, {L'\u00E9', '\xE9'}, {L'\u20AC', '\x80'}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << (c.nonGraphical ? " non-graphical" : ""));
        std::wstring wide;
        std::string  bytes;
        for (size_t i = 0; i < c.length; ++i)
        {
            wide += letters[i % 3].first;
            bytes += letters[i % 3].second;
        }
        const UInt32 pos = addPlainText(wide.c_str(), {0, 0, 0});
        ASSERT_NE(0u, pos);
        const UInt32 before = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
        std::FILE* log = std::tmpfile();
        ASSERT_NE(nullptr, log);
        gSettings.iNonGraphical = c.nonGraphical;
        gSettings.log.pMessageLog = log;
        hostTesting::clearEvents();

        DRAFT_BILINGUAL_TEXT converted{};
        const int status = draftText_replaceWithBilingualText(&converted, pos, model3d, nullptr, false, 0);

        // The globals are put back right after the call and before any further check, so a failing
        // assertion cannot leave them pointing at a log that is closed.
        gSettings.iNonGraphical = 0;
        gSettings.log.pMessageLog = nullptr;
        // A stream that was written has to be repositioned before it can be read.
        std::rewind(log);
        std::string logged;
        for (int ch; (ch = std::fgetc(log)) != EOF;)
            logged += char(ch);
        std::fclose(log);
        size_t shown = 0;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            shown += e.kind == hostTesting::HostEvent::Error;

        MSElement el;
        if (c.fits)
        {
            EXPECT_EQ(0, status);
            // The whole string is compared, so a text cut short or a letter replaced on conversion
            // fails here, and not only a wrong length.
            EXPECT_STREQ(bytes.c_str(), converted.String1);
            EXPECT_NE(SUCCESS, mdlElement_read(&el, model3d, pos));
            EXPECT_EQ(0u, shown);
            EXPECT_EQ("", logged);
            continue;
        }
        EXPECT_EQ(QX_ERROR, status);
        EXPECT_EQ(before, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));
        ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));
        WString kept;
        ASSERT_EQ(SUCCESS, mdlText_extractString(&kept, &el));
        // A refused text has to keep its full wide string, not just its place in the file.
        EXPECT_EQ(wide, std::wstring(kept.c_str()));
        // said once: in the message field, or in the log when nobody is there to see it
        EXPECT_EQ(c.nonGraphical ? 0u : 1u, shown);
        EXPECT_EQ(c.nonGraphical, logged.find("Text not made bilingual") != std::string::npos) << logged;
    }
}

/* A host application that refuses every new element while it is attached. */
int refuseAppends(int action, DgnModelRefP, UInt32, MSElementDescr*, MSElementDescr*, MSElementDescr**)
{
    return action == ELMDSCR_TO_FILE_APPEND ? ELMDSCR_TO_FILE_CANCEL : ELMDSCR_TO_FILE_PROCEED;
}

// Keeps the refusing callback in force for the length of a scope. The callback belongs to the
// application that is current when it is set, so a separate one is attached for it; unloading that
// application ends the refusal, after which the former one is made current again.
class Refuser
{
public:
    // The current application is noted before the new one is attached, as it could not be
    // recovered afterwards.
    Refuser() : previous_(mdlSystem_getCurrMdlDesc())
    {
        app_ = hostTesting::attachApplication(L"REFUSER", nullptr);
        SystemCallback::SetElmDscrToFileFunction(refuseAppends);
    }
    ~Refuser()
    {
        hostTesting::unloadApplication(app_, 0);
        hostTesting::setCurrentApplication(previous_);
    }

private:
    MdlDescP previous_;
    MdlDescP app_ = nullptr;
};

/* The text to replace stays when its bilingual text cannot be placed; it goes once the new
   one is in the file, even when the new one takes the old text's graphic group number. */
TEST_F(DraftTextReadBack, ReplacingDeletesTheOldTextOnlyOnceTheNewOneIsPlaced)
{
    const UInt32 pos = addPlainText(L"HELLO", {0, 0, 0});
    ASSERT_NE(0u, pos);
    const UInt32 before = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
    MSElement el;
    {
        Refuser refuser;
        DRAFT_BILINGUAL_TEXT converted{};
        EXPECT_EQ(QX_ERROR, draftText_replaceWithBilingualText(&converted, pos, model3d, nullptr, false, 0));
    }
    EXPECT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));
    EXPECT_EQ(before, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));

    DRAFT_BILINGUAL_TEXT converted{};
    const UInt32 first = mdlElement_getFilePos(FILEPOS_EOF, nullptr);   // where the new text goes
    EXPECT_EQ(0, draftText_replaceWithBilingualText(&converted, pos, model3d, nullptr, false, 0));
    EXPECT_NE(SUCCESS, mdlElement_read(&el, model3d, pos));
    EXPECT_EQ(before + 1, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));

    // a bilingual text whose group number is the next the session hands out
    UInt32 group = 0;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, first));
    mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
    ASSERT_NE(0u, group);
    const UInt32 session = mdlParams_getActiveGraphicGroup();
    // The next number handed out is the active one plus 1, so group - 1 makes the replacement take
    // the very number of the text it replaces. A deletion that goes by group number alone would
    // then remove the new text too, and the count below would drop.
    ActiveParams::SetValue(UInt32(group - 1), ACTIVEPARAM_GRAPHICGROUP);
    DRAFT_BILINGUAL_TEXT again{};
    std::strcpy(again.String2, "Bonjour");
    EXPECT_EQ(0, draftText_replaceWithBilingualText(&again, first, model3d, nullptr, false, 0));
    EXPECT_EQ(before + 1, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));
    // The counter goes back to the higher of the two values, so later tests are not given a number
    // that elements already carry.
    ActiveParams::SetValue(std::max(session, mdlParams_getActiveGraphicGroup()), ACTIVEPARAM_GRAPHICGROUP);
}

TEST_F(DraftTextReadBack, TheSelectionKeyinsTellPlainFromBilingualTexts)
{
    std::vector<UInt32> plain;
    for (int i = 0; i < 3; ++i)
        plain.push_back(addPlainText(L"plain", {0, 20.0 * i, 0}));
    std::vector<UInt32> bilingual;
    for (int i = 0; i < 2; ++i)
    {
        std::strcpy(record.String1, "Hello");
        std::strcpy(record.String2, "Bonjour");
        record.pointsSA1 = {100, 20.0 * i, 0};
        // Placing sets the count back to 0, so it has to be given again for each text.
        record.NumPoints = 1;
        place();
    }
    ScanCriteriaP scan = mdlScanCriteria_create();
    mdlScanCriteria_setModel(scan, model3d);
    mdlScanCriteria_setReturnType(scan, MSSCANCRIT_RETURN_FILEPOS, 0, false);
    UInt32 buffer[64];
    // Goes in as the capacity of the buffer and comes back as the number of positions found.
    int count = 64;
    UInt32 at = 0;
    mdlScanCriteria_scan(scan, buffer, &count, &at);
    mdlScanCriteria_free(scan);
    for (int i = 0; i < count; ++i)
        if (std::find(plain.begin(), plain.end(), buffer[i]) == plain.end())
            bilingual.push_back(buffer[i]);
    // Two texts of two elements each. Whatever is not in the plain list is taken as bilingual, so
    // this also proves that the model holds nothing else.
    ASSERT_EQ(4u, bilingual.size());
    cmd_bilingualtext_selectplain(L"");
    EXPECT_EQ(plain, selected());
    // This selection follows on the plain one without clearing, so the key-in has to replace the
    // selection, not add to it. The lists are compared in file order.
    cmd_bilingualtext_selectbilingual(L"");
    EXPECT_EQ(bilingual, selected());
    cmd_bilingualtext_clearselection(L"");
    EXPECT_TRUE(selected().empty());
}


TEST_F(DraftTextPlacement, LeavingAModeInTheSettingsForgetsItsPoints)
{
    struct Case
    {
        Int32 item;
        int   dimToggle, placeOpt;
        bool  forgotten;
    };
    // Points are forgotten when the changed item ends a mode that needs an extra one: the
    // dimension switched off, or the placement set back to 0. Switching either on keeps them, as
    // the point already given still counts. The language item is no mode change, so its zeros do
    // not matter.
    const Case cases[] = {
        {DRAFTTEXT_ITEM_DimToggle, 0, 1, true},  {DRAFTTEXT_ITEM_DimToggle, 1, 1, false},
        {DRAFTTEXT_ITEM_PlaceOpt, 1, 0, true},   {DRAFTTEXT_ITEM_PlaceOpt, 1, 1, false},
        {DRAFTTEXT_ITEM_Language1, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        live.DimToggle = c.dimToggle;
        live.PlaceOpt = c.placeOpt;
        live.LeaderToggle = 1;
        live.NumPoints = 1;
        live.pointsSA1 = {4, 5, 6};
        // The message is built by hand because no dialog is open. The settings already hold the
        // new value when the hook is called, as with a real state change.
        DialogItem item{};
        item.id = c.item;
        DialogItemMessage message{};
        message.messageType = DITEM_MESSAGE_STATECHANGED;
        message.dialogId = DRAFTTEXT_DIALOG_ToolSettings;
        message.dialogItemP = &item;
        draftHooks_enterTextCombo(&message);
        EXPECT_TRUE(message.msgUnderstood);
        EXPECT_EQ(c.forgotten ? 0 : 1, live.NumPoints) << c.item << c.dimToggle << c.placeOpt;
        EXPECT_EQ(c.forgotten ? 0.0 : 4.0, live.pointsSA1.x);
        // The leader starts at 1 in each case and ends equal to the dimension toggle, so it is
        // cleared in the language case as well, where no points are lost.
        EXPECT_EQ(c.dimToggle, live.LeaderToggle);   // no leader without the dimension
    }
}


TEST_F(DraftTextPlacement, APredefinedTextIsPlainAndTakesNoGraphicGroup)
{
    std::strcpy(live.String1, "Kerb\nEdge");
    mdlState_startPrimitive(draftText_predefinedDataPoint, draftText_predefinedReset, 0, 0);
    // Set after the primitive has started, because starting a command clears the state functions
    // of the one before.
    mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(draftText_predefinedDynamics));
    const UInt32 group = mdlParams_getActiveGraphicGroup();
    const UInt32 node = tcb->textNodeNumber;
    const UInt32 before = count();
    EXPECT_EQ(1u, hostTesting::moveCursor({7, 8, 0}).size());
    EXPECT_EQ(before, count());
    ASSERT_TRUE(hostTesting::dataPoint({7, 8, 0}));
    // A single element, although the settings hold a second language as well: only String1 is
    // used, and its two lines make one text node.
    EXPECT_EQ(before + 1, count());
    EXPECT_EQ(0, live.NumPoints);
    EXPECT_EQ(node + 1, tcb->textNodeNumber);
    EXPECT_EQ(group, mdlParams_getActiveGraphicGroup());
    MSElement el;
    // The current position can be that of a line inside the text node, so the way goes through the
    // header, which carries the type and the origin.
    const UInt32 last = mdlElement_getHeaderFilePos(mdlElement_getFilePos(FILEPOS_CURRENT, nullptr), nullptr);
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, last));
    EXPECT_EQ(TEXT_NODE_ELM, el.ehdr.type);
    EXPECT_FALSE(draftText_isBilingualText(&el));
    DPoint3d origin{};
    ASSERT_EQ(SUCCESS, mdlTextNode_extractWide(&origin, nullptr, nullptr, nullptr, &el, model3d));
    EXPECT_DOUBLE_EQ(7, origin.x);
    EXPECT_DOUBLE_EQ(8, origin.y);
}

/* The Replace button keeps the picked text until its replacement is placed: a reset leaves
   it, a placement the file refuses leaves it, a placed replacement takes its place. */
TEST_F(DraftTextPlacement, TheReplacedTextStaysUntilItsReplacementIsPlaced)
{
    auto placeOld = [&] {
        DRAFT_BILINGUAL_TEXT old{};
        std::strcpy(old.String1, "Nord");
        std::strcpy(old.String2, "North");
        old.pointsSA1 = {100, 50, 0};
        old.NumPoints = 1;
        // Taken before placing, as the position where the first element of the old text will land.
        const UInt32 pos = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        EXPECT_EQ(0, draftText_placeBilingualText(&old, 0, false));
        return pos;
    };
    auto pick = [&](UInt32 pos, int placeOpt) {
        // Reading back also stores the file position in the live settings, which tells the replace
        // command which text to remove. The points come back too, one in this case.
        ASSERT_EQ(0, draftText_readAllElms(&live, pos, model3d));
        live.PlaceOpt = placeOpt;   // beside (1) needs a second point: the command waits for it
    };
    auto exists = [&](UInt32 pos) {
        MSElement el;
        return mdlElement_read(&el, model3d, pos) == SUCCESS;
    };

    // the user resets instead of giving the second point
    const UInt32 first = placeOld();
    const UInt32 before = count();
    pick(first, 1);
    // One point was read back and two are needed, so the command starts and waits. Nothing may be
    // deleted yet, because the user can still abandon it.
    cmd_bilingualtext_replace(L"");
    EXPECT_TRUE(exists(first));
    ASSERT_TRUE(hostTesting::reset());
    EXPECT_TRUE(exists(first));
    EXPECT_EQ(before, count());

    // the replacement is placed: the old text goes
    pick(first, 1);
    cmd_bilingualtext_replace(L"");
    ASSERT_TRUE(hostTesting::dataPoint({300, 50, 0}));
    EXPECT_FALSE(exists(first));
    // Two elements go and two come, so the count alone cannot show the exchange; the old position
    // has to be unreadable as well. The stored position is then 0, so that the next placement does
    // not delete anything.
    EXPECT_EQ(before, count());
    EXPECT_EQ(0, live.ulFilePos);

    // the file refuses the new text, placed at once from the points read back
    mdlState_startDefaultCommand();
    const UInt32 second = placeOld();
    const UInt32 withSecond = count();
    // With the placement at 0 the point read back is already enough, so the command places within
    // the call itself. The refusal therefore has to be in force around the command and not around
    // a later data point.
    pick(second, 0);
    {
        Refuser refuser;
        cmd_bilingualtext_replace(L"");
    }
    EXPECT_TRUE(exists(second));
    EXPECT_EQ(withSecond, count());
}

} // namespace drafttexttest
