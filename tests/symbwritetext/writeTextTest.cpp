// Writing a feature onto texts, tags and notes: style, font, colour, rotation, size, the
// replacement text, the justification points and the two layout helpers.
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbRead.h"
#include "comSymbWriteText.h"
#include "conformByRanges.h"
#include "dialogResources.h"
#include "host/testing.h"
#include "writeTextResources.h"
#include "host/testingText.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlTag.h"
#include "mdlTextStyle.h"
#include "mdlView.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"

namespace writetext {

// Used to turn the atan2 result into degrees and to give the quarter turn in radians.
constexpr double PI = 3.14159265358979323846;


// Fills a fixed char array of a settings or feature record. The text is cut at bytes - 1
// characters and the rest stays zero, so the field always ends in a null. bytes must be at least
// 1, because bytes - 1 would wrap around for 0.
void setField(char* field, size_t bytes, const char* text)
{
    std::memset(field, 0, bytes);
    std::strncpy(field, text, bytes - 1);
}
// The field must be a real array: for a pointer, sizeof would give the size of the pointer and the
// text would be cut to a few characters.
#define SET(field, text) setField(field, sizeof(field), text)

/* One call of the text writer as the main writer makes it: the element read into the
   request's symbology record, an editable copy, and the replacement slot. */
struct Written
{
    int             status = -1;
    // The copy the writer edits in place. Tests read the result from here, and compare it with the
    // element they passed in.
    MSElement       el{};
    // Filled by the writer through its address and owned by this record, which frees it in the
    // destructor.
    MSElementDescr* out = nullptr;
    bool            made = false;
    bool            colourWritten = false;
    QXLIB_SYMBOLOGYWRITE request{};
    ~Written() { mdlElmdscr_freeAll(&out); }
};

// A test switches on checks and sets required values in feature, makes an element with text(),
// sends it through write(), then reads the edited copy back with chars(), sizeOf() or paramsOf().
// The model and the file come from the base fixture. The dialogs answer from steps that a test
// must queue before it calls write().
class WriteText : public dgntest::DgnFixture
{
protected:
    // Zeroed before each test, so a test names only the checks it wants. It keeps its values
    // between writes of one test, so a later step still sees the checks set by an earlier one.
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    // Refilled by each write(). The request in every Written of a test points to this one record,
    // so after a second write the first request sees the second element's symbology.
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> read = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    // Factor from the feature's sizes to the element's sizes: a required height of 4 is expected
    // in the element as 4 * uors.
    double uors = 0;

    static void SetUpTestSuite()
    {
        // attach() keeps the application in a static and returns at once when it is set, so a
        // further suite may call it too.
        writetextrsc::attach();
    }
    void SetUp() override
    {
        // The base comes first, since the next line needs its model.
        DgnFixture::SetUp();
        uors = qxDgnFile_getUnitsByModel(model3d);
        // The size checks multiply by this factor. With 0 they would compare against 0 whatever
        // size was required.
        ASSERT_GT(uors, 0);
        std::memset(feature.get(), 0, sizeof *feature);
        feature->iType = QXFEATURE_TYPE_Text;
        SET(feature->cNameA, "F");
        // gSettings outlives a test. An answer and pattern remembered by an earlier test could
        // otherwise be used as the replacement text in this one.
        std::memset(&gSettings.dialog.chooseText, 0, sizeof gSettings.dialog.chooseText);
        std::memset(&gSettings.dialog.conform.byRanges, 0, sizeof gSettings.dialog.conform.byRanges);
    }
    void TearDown() override
    {
        // Boxes, queued steps and answers belong to the host and not to the fixture, so they are
        // dropped here before the base is torn down. A step left in the queue would otherwise meet
        // the next test's dialog.
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        DgnFixture::TearDown();
    }

    // Makes a text element in memory only; it is not added to the file. Width and height are per
    // character and in the element's own units, so a size in the feature's units must be
    // multiplied by uors first. Negative values are allowed and make a flipped text. A failed
    // creation is reported but does not stop the test.
    MSElement text(const wchar_t* chars, DPoint3d origin, double width, double height, TextParamWide params = {},
                   const RotMatrix* rotation = nullptr)
    {
        MSElement el;
        TextSizeParam size{width, height, 0, {}};
        EXPECT_EQ(SUCCESS, mdlText_create(&el, nullptr, chars, &origin, rotation, &size, &params, nullptr, model3d));
        return el;
    }

    // Runs one element through the writer. The element is wrapped in a descriptor, its symbology
    // is read into read, and the request is tied to that record and to feature. The writer then
    // gets an editable copy beside the untouched descriptor. The three switches say whether width,
    // height and colour may be written; interactive and silent go into the request.
    Written write(const MSElement& el, bool widthSwitch = true, bool heightSwitch = true, bool colourSwitch = true,
                  bool interactive = false, bool silent = false)
    {
        Written w;
        MSElementDescr* d = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
        // Cleared first, so that nothing read from the previous element of the same test remains.
        std::memset(read.get(), 0, sizeof *read);
        EXPECT_EQ(0, qxSymb_readFromElement(d, &d->el, 0, model3d, read.get()));
        w.request.pFeature = feature.get();
        w.request.pElementSymbology = read.get();
        // Starts at 1, so a 0 found afterwards shows that the writer itself withdrew the mark.
        w.request.bWritten = 1;
        w.request.bInteractive = interactive;
        w.request.bSilent = silent;
        // Only the element's real size is copied. The rest of the copy stays zero from its
        // initializer.
        std::memcpy(&w.el, &d->el, mdlElement_size(&d->el));
        w.status = comSymb_writeText(&w.el, d, &w.out, &w.made, feature.get(), model3d, &w.request, widthSwitch,
                                     heightSwitch, colourSwitch, &w.colourWritten, mdlElement_getType(&el), nullptr);
        // The input descriptor ends here. What the writer put into out is separate and lives on in
        // the returned record.
        mdlElmdscr_freeAll(&d);
        return w;
    }

    static std::wstring chars(const MSElement& el)
    {
        // The string is extracted into a library string and copied out, so the result does not
        // depend on the element any more.
        WString s;
        mdlText_extractString(&s, &el);
        return std::wstring(s.c_str());
    }
    static TextSizeParam sizeOf(const MSElement& el)
    {
        TextSizeParam s{};
        mdlText_extract(nullptr, nullptr, nullptr, nullptr, &s, nullptr, nullptr, &el);
        return s;
    }
    static TextParamWide paramsOf(const MSElement& el)
    {
        TextParamWide p{};
        mdlText_extract(nullptr, nullptr, nullptr, nullptr, nullptr, &p, nullptr, &el);
        return p;
    }
};

// The only check that is on is the colour, and its switch is off. The writer still answers with
// the replace status, so the proof that nothing changed is the comparison of the bytes.
TEST_F(WriteText, ColourOnlyWithItsSwitchOffChangesNothing)
{
    feature->checks.iColour = 1;
    feature->required.iColour = 5;
    MSElement el = text(L"abc", {0, 0, 0}, 100, 200);
    Written w = write(el, true, true, false);
    EXPECT_EQ(QXSYMB_WRITE_REPLACE, w.status);
    EXPECT_EQ(0, std::memcmp(el.bytes, w.el.bytes, mdlElement_size(&el)));
    EXPECT_TRUE(w.colourWritten);   // the main writer must not write it again
    EXPECT_FALSE(w.made);
}

TEST_F(WriteText, CaseRequiredRewritesTheText)
{
    feature->checks.iTextCase = 1;
    struct Case { int requiredCase; const wchar_t* expected; };
    // With the check on, the value 0 asks for no change: "aBc Def" comes back with its mixed
    // letters.
    for (const Case& c : {Case{QXFEATURE_TEXTCASE_Upper, L"ABC DEF"}, Case{QXFEATURE_TEXTCASE_Lower, L"abc def"},
                          Case{0, L"aBc Def"}})
    {
        feature->iTextCase = c.requiredCase;
        Written w = write(text(L"aBc Def", {0, 0, 0}, 100, 200));
        EXPECT_EQ(QXSYMB_WRITE_REPLACE, w.status) << c.requiredCase;
        EXPECT_EQ(c.expected, chars(w.el)) << c.requiredCase;
    }
}

/* a text past 255 characters is made again whole, whatever the write changes */
TEST_F(WriteText, ALongTextIsWrittenBackWhole)
{
    std::wstring whole;
    // The letters run through the alphabet, so the text ends in 'n' (299 % 26 is 13). A piece that
    // is lost, doubled or moved would therefore break the comparison.
    for (int i = 0; i < 300; ++i)
        whole += wchar_t(L'a' + i % 26);
    std::wstring upper = whole;
    for (wchar_t& ch : upper)
        ch = wchar_t(std::towupper(wint_t(ch)));
    struct Case { const char* what; int colour; int textCase; const std::wstring& expected; };
    for (const Case& c : {Case{"colour", 5, 0, whole}, Case{"case", 0, QXFEATURE_TEXTCASE_Upper, upper}})
    {
        // Each case sets both checks, so the colour case runs without a case change and the other
        // way round.
        feature->checks.iColour = c.colour != 0;
        feature->required.iColour = UInt32(c.colour);
        feature->checks.iTextCase = c.textCase != 0;
        feature->iTextCase = c.textCase;
        MSElement el = text(whole.c_str(), {0, 0, 0}, 100, 200);
        // Makes sure that creating and extracting keep all 300 characters before the writer is
        // judged by the same extraction.
        ASSERT_EQ(whole, chars(el)) << c.what;
        Written w = write(el);
        EXPECT_EQ(QXSYMB_WRITE_REPLACE, w.status) << c.what;
        EXPECT_EQ(c.expected, chars(w.el)) << c.what;
    }
}

// Width and height are both negative, which equals a half turn: the required 30 degrees are
// expected as 210.
TEST_F(WriteText, FlippedTextTurnsByHalfATurnAndLosesBothFlipBits)
{
    feature->checks.iAngle = 1;
    feature->required.dAngleZ = 30;
    struct Case { UInt32 flags; UInt32 expectedBits; };
    // 0x6000000 is the two bits 0x4000000 and 0x2000000 together. Set as a pair they are both
    // cleared by the write; 0x2000000 alone stays.
    for (const Case& c : {Case{0x6000000, 0}, Case{0x2000000, 0x2000000}})
    {
        TextParamWide params{};
        params.flags = c.flags;
        Written w = write(text(L"ab", {0, 0, 0}, -100, -200, params));
        ASSERT_EQ(QXSYMB_WRITE_REPLACE, w.status);
        RotMatrix r{};
        mdlText_extract(nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, &w.el);
        double z = std::atan2(r.form3d[1][0], r.form3d[0][0]) * 180 / PI;
        // atan2 answers between -180 and 180, so 210 degrees arrives as -150 and is brought back
        // by adding 360.
        EXPECT_NEAR(210.0, z < 0 ? z + 360 : z, 1e-6);
        EXPECT_EQ(c.expectedBits, paramsOf(w.el).flags & 0x6000000u) << std::hex << c.flags;
    }
}

// The two required sizes differ on purpose: a height of 2.0 * uors can only come from the required
// width, as the required height is 2.5. The width, whose switch is off, keeps its 1.0 * uors.
TEST_F(WriteText, ScaleLockWithOnlyTheHeightSwitchTakesTheRequiredWidth)
{
    feature->checks.iTextWidth = feature->checks.iTextHeight = 1;
    feature->checks.biScaleLock = 1;
    feature->required.dTextWidth = 2.0;
    feature->required.dTextHeight = 2.5;
    Written w = write(text(L"ab", {0, 0, 0}, 1 * uors, 1 * uors), false, true);
    ASSERT_EQ(QXSYMB_WRITE_REPLACE, w.status);
    EXPECT_NEAR(2.0 * uors, sizeOf(w.el).height, 1e-9);
    EXPECT_NEAR(1.0 * uors, sizeOf(w.el).width, 1e-9);
}

TEST_F(WriteText, ScaleLockWithBothSwitchesAsksTheByRangesPrompt)
{
    feature->checks.iTextWidth = feature->checks.iTextHeight = 1;
    feature->checks.biScaleLock = 1;
    feature->required.dTextWidth = 2.0;
    feature->required.dTextHeight = 2.5;
    const MSElement el = text(L"ab", {0, 0, 0}, 1 * uors, 1 * uors);

    /* OK: the prompt's sizes */
    int opened = 0;
    // The step is queued before write(), which opens the dialog and returns only when it is
    // closed. The lambda holds opened by reference, so the counter must outlive the write.
    hostTesting::pushModalStep(CONFORM_DIALOGID_ByRanges, [&](MSDialog*) {
        ++opened;
        // The prompt's sizes are already in the element's units: 3 * uors goes in and 3 * uors is
        // expected, with no further factor.
        gSettings.dialog.conform.byRanges.dTextWidth = 3 * uors;
        gSettings.dialog.conform.byRanges.dTextHeight = 3 * uors;
        hostTesting::pressButton(CONFORM_DIALOGID_ByRanges, CONFORM_BYRANGES_ITEM_OK);
    });
    Written ok = write(el, true, true, true, true);
    EXPECT_EQ(1, opened);
    ASSERT_EQ(QXSYMB_WRITE_REPLACE, ok.status);
    EXPECT_NEAR(3 * uors, sizeOf(ok.el).width, 1e-6);
    EXPECT_NEAR(3 * uors, sizeOf(ok.el).height, 1e-6);

    /* Cancel: nothing written */
    hostTesting::pushModalStep(CONFORM_DIALOGID_ByRanges,
                               [](MSDialog*) { hostTesting::pressButton(CONFORM_DIALOGID_ByRanges, CONFORM_BYRANGES_ITEM_Cancel); });
    // Cancel leaves three marks in the request: the cancel itself, the message counted as shown,
    // and bWritten taken back from 1 to 0.
    Written cancelled = write(el, true, true, true, true);
    EXPECT_EQ(QXSYMB_WRITE_FAILED, cancelled.status);
    EXPECT_EQ(1, cancelled.request.bCancelled);
    EXPECT_EQ(1, cancelled.request.bTextMessageShown);
    EXPECT_EQ(0, cancelled.request.bWritten);

    /* not interactive: the width takes the height, and no prompt */
    Written quiet = write(el, true, true, true, false);
    EXPECT_EQ(QXSYMB_WRITE_REPLACE, quiet.status);
    // The required width is 2.0, so 2.5 * uors shows that the height was used for both. The
    // counter stays at 1 from the first step.
    EXPECT_NEAR(2.5 * uors, sizeOf(quiet.el).width, 1e-9);
    EXPECT_EQ(1, opened);
}

TEST_F(WriteText, MissingStyleOrFontFailsWithOneWarning)
{
    struct Case { const char* style; const char* font; bool interactive; const wchar_t* message; };
    const Case cases[] = {
        {"T1", "", true, L"WARNING: Text style 'T1' is not defined in this model. The feature 'F' could not be applied."},
        {nullptr, "Foo", true, L"WARNING: Couldn't find a font named 'Foo' in font group 1."},
        {"T1", "", false, nullptr},
    };
    // The third case repeats the first without interaction: the write fails in the same way, but
    // no box is shown and bTextMessageShown stays 0.
    for (const Case& c : cases)
    {
        // The checks of the case before must go, or the missing style would still be looked up in
        // the font case. The boxes are cleared as well, since they are counted for each case.
        std::memset(&feature->checks, 0, sizeof feature->checks);
        hostTesting::clearMessageBoxes();
        if (c.style)
        {
            feature->checks.iTextStyle = 1;
            SET(feature->required.cTextStyleA, c.style);
        }
        else
        {
            feature->checks.iTextFont = 1;
            SET(feature->required.cFontNameA, c.font);
            feature->required.biFontType = 1;
        }
        Written w = write(text(L"ab", {0, 0, 0}, 100, 100), true, true, true, c.interactive);
        EXPECT_EQ(QXSYMB_WRITE_FAILED, w.status);
        EXPECT_EQ(0, w.request.bWritten);
        ASSERT_EQ(c.message ? 1u : 0u, hostTesting::messageBoxes().size());
        EXPECT_EQ(c.interactive, w.request.bTextMessageShown != 0);
        if (c.message)
        {
            EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
            EXPECT_EQ(c.message, hostTesting::messageBoxes()[0].text);
        }
    }
}

TEST_F(WriteText, AStyleOfTheFileIsSetIntoTheParameters)
{
    TextParamWide styleParams{};
    styleParams.font = 0;
    // The style carries a width of 2 * uors and a height of 3 * uors. The element starts at 100 by
    // 100, so the height expected at the end must come from the style.
    std::vector<UInt8> entry = hostTesting::textStyleEntry(styleParams, 2 * uors, 3 * uors);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"T1", entry.data(), UInt32(entry.size())));
    feature->checks.iTextStyle = 1;
    SET(feature->required.cTextStyleA, "T1");
    feature->required.iTextStyleDifferences = 0x2;   // the size follows the style
    Written w = write(text(L"ab", {0, 0, 0}, 100, 100));
    ASSERT_EQ(QXSYMB_WRITE_REPLACE, w.status);
    EXPECT_NE(0u, paramsOf(w.el).textStyleId);
    EXPECT_NEAR(3 * uors, sizeOf(w.el).height, 1e-6);
}

/* ---- replacement text ---- */

TEST_F(WriteText, MatchedTextIsReplacedAndSilentRunsTakeTheRequiredText)
{
    // "ABC" meets the pattern "A*" and keeps its characters. "xyz" does not, and as a silent run
    // cannot ask, the pattern itself is written literally as "A*".
    feature->checks.iTextString = feature->checks.iTextMatch = 1;
    feature->iTextWildcardLevel = 1;
    SET(feature->required.cTextA, "A*");
    Written matched = write(text(L"ABC", {0, 0, 0}, 100, 100));
    EXPECT_EQ(QXSYMB_WRITE_REPLACE, matched.status);
    EXPECT_EQ(L"ABC", chars(matched.el));

    Written silent = write(text(L"xyz", {0, 0, 0}, 100, 100), true, true, true, false, true);
    EXPECT_EQ(L"A*", chars(silent.el));
}

// A text that its pattern matches is written as it is, at every wildcard level (sets and
// alternatives once turned "A1" into "[AB]").
TEST_F(WriteText, MatchedTextKeepsItsCharactersAtEveryLevel)
{
    // The same set "[AB]*" runs at levels 2 and 3, while the alternatives with a bar or a comma
    // appear at level 3 only.
    struct Case { int level; const char* pattern; const wchar_t* text; } cases[] = {
        {1, "A*", L"ABC"}, {2, "[AB]*", L"A1"}, {3, "[AB]*", L"A1"}, {3, "A|C", L"AxC"}, {3, "[AB,CD]?", L"CD7"},
    };
    feature->checks.iTextString = feature->checks.iTextMatch = 1;
    for (const Case& c : cases)
    {
        feature->iTextWildcardLevel = c.level;
        SET(feature->required.cTextA, c.pattern);
        Written matched = write(text(c.text, {0, 0, 0}, 100, 100));
        EXPECT_EQ(QXSYMB_WRITE_REPLACE, matched.status) << c.pattern;
        EXPECT_EQ(c.text, chars(matched.el)) << c.level << " " << c.pattern;
    }
}

// A text past 511 characters is matched whole: its tail decides, and a match keeps it whole.
TEST_F(WriteText, ALongTextIsMatchedWhole)
{
    // All three texts have 600 characters. In the tailed one only the last character decides, so a
    // match on a shortened text would miss the Z.
    const std::wstring headed = L"A" + std::wstring(599, L'b');
    const std::wstring tailed = std::wstring(599, L'a') + L"Z";
    const std::wstring plain(600, L'a');
    struct Case { const char* pattern; const std::wstring& text; std::wstring expected; } cases[] = {
        {"A*", headed, headed},
        {"*Z", tailed, tailed},
        {"*Z", plain, L"*Z"},   // no match: a silent run takes the required text
    };
    feature->checks.iTextString = feature->checks.iTextMatch = 1;
    feature->iTextWildcardLevel = 1;
    for (const Case& c : cases)
    {
        SET(feature->required.cTextA, c.pattern);
        MSElement el = text(c.text.c_str(), {0, 0, 0}, 100, 100);
        ASSERT_EQ(c.text, chars(el)) << c.pattern;
        // The silent run makes a mismatch visible: the text would be replaced by the pattern, as
        // the third case expects.
        Written w = write(el, true, true, true, false, true);
        EXPECT_EQ(QXSYMB_WRITE_REPLACE, w.status) << c.pattern;
        EXPECT_EQ(c.expected, chars(w.el)) << c.pattern << " " << c.text.size();
    }
}

// The steps share the remembered answer and pattern in gSettings and build on each other, so their
// order matters. The first write stores "AZ" for "A*", the cancelled one must leave it, and the
// later ones put their own values there.
TEST_F(WriteText, UnmatchedTextIsAskedAndTheAnswerServesOnlyItsOwnPattern)
{
    feature->checks.iTextString = feature->checks.iTextMatch = 1;
    feature->iTextWildcardLevel = 1;
    SET(feature->required.cTextA, "A*");

    /* asked: titled with the feature's name, started from the element's text */
    std::wstring title, started;
    // The step reads the title and the starting text before it types the answer, since setting the
    // item overwrites what was offered.
    hostTesting::pushModalStep(DIALOGID_TextPrompt, [&](MSDialog* db) {
        MSWChar buffer[256] = {};
        mdlWindow_titleGet(buffer, 255, db);
        title = buffer;
        hostTesting::getItemValue(&started, DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text);
        hostTesting::setItemValue(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, L"AZ");
        hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_OK);
    });
    Written asked = write(text(L"xyz", {0, 0, 0}, 100, 100), true, true, true, true);
    EXPECT_EQ(QXSYMB_WRITE_REPLACE, asked.status);
    EXPECT_EQ(L"F", title);
    EXPECT_EQ(L"xyz", started);
    EXPECT_EQ(L"AZ", chars(asked.el));
    EXPECT_STREQ("AZ", gSettings.dialog.chooseText.cTextA);
    EXPECT_STREQ("A*", gSettings.dialog.chooseText.cPatternA);

    /* cancelled: nothing written, the earlier answer kept */
    hostTesting::pushModalStep(DIALOGID_TextPrompt,
                               [](MSDialog*) { hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_Cancel); });
    Written cancelled = write(text(L"xyz", {0, 0, 0}, 100, 100), true, true, true, true);
    EXPECT_EQ(QXSYMB_WRITE_FAILED, cancelled.status);
    EXPECT_EQ(1, cancelled.request.bCancelled);
    EXPECT_EQ(0, cancelled.request.bWritten);
    EXPECT_STREQ("AZ", gSettings.dialog.chooseText.cTextA);

    /* an earlier answer for this pattern serves a later non-interactive element */
    SET(gSettings.dialog.chooseText.cTextA, "AQ");
    SET(gSettings.dialog.chooseText.cPatternA, "A*");
    feature->checks.iTextCase = 1;
    feature->iTextCase = QXFEATURE_TEXTCASE_Upper;   // a case change makes the text be written
    Written same = write(text(L"xyz", {0, 0, 0}, 100, 100));
    EXPECT_EQ(L"AQ", chars(same.el));

    /* another feature's pattern: the element keeps its own text */
    SET(feature->required.cTextA, "B*");
    SET(feature->cNameA, "G");
    Written other = write(text(L"xyz", {0, 0, 0}, 100, 100));
    EXPECT_EQ(QXSYMB_WRITE_REPLACE, other.status);
    EXPECT_EQ(L"xyz", chars(other.el));

    /* a remembered text that does not meet its own pattern is not used either */
    SET(feature->required.cTextA, "A*");
    // The patterns agree again, but "QQ" does not begin with A, so the element keeps "xyz".
    SET(gSettings.dialog.chooseText.cTextA, "QQ");
    Written stale = write(text(L"xyz", {0, 0, 0}, 100, 100));
    EXPECT_EQ(L"xyz", chars(stale.el));
}

/* The prompt holds 1023 characters and the remembered field 254: an answer is taken whole
   and remembered only whole, and a text longer than the prompt is not offered cut but
   refused, the element left as it was. */
TEST_F(WriteText, PromptTakesAndRemembersAnswersOnlyWhole)
{
    feature->checks.iTextString = feature->checks.iTextMatch = 1;
    feature->iTextWildcardLevel = 1;
    SET(feature->required.cTextA, "A*");
    // The names give the lengths: one A and 253 q make 254 characters. The leading A lets every
    // answer meet the pattern "A*", so only the length differs between the answers.
    const std::wstring a254 = L"A" + std::wstring(253, L'q'), a255 = L"A" + std::wstring(254, L'q'),
                       a1023 = L"A" + std::wstring(1022, L'q');
    struct Case
    {
        const char*  what;
        std::wstring own;
        std::wstring typed;        // empty: not asked
        int          status;
        std::wstring written;
        std::string  remembered;   // the earlier "AQ" when not replaced
    } cases[] = {
        {"answer the field holds", L"xyz", a254, QXSYMB_WRITE_REPLACE, a254, std::string(a254.begin(), a254.end())},
        {"answer of 255 characters", L"xyz", a255, QXSYMB_WRITE_REPLACE, a255, ""},
        {"answer of 1023 characters", L"xyz", a1023, QXSYMB_WRITE_REPLACE, a1023, ""},
        {"own text of 255 characters", std::wstring(255, L'x'), L"AZ", QXSYMB_WRITE_REPLACE, L"AZ", "AZ"},
        {"own text of 256 characters", std::wstring(256, L'x'), L"AZ", QXSYMB_WRITE_REPLACE, L"AZ", "AZ"},
        {"own text of 1023 characters", std::wstring(1023, L'x'), L"AZ", QXSYMB_WRITE_REPLACE, L"AZ", "AZ"},
        {"own text of 1024 characters", std::wstring(1024, L'x'), L"", QXSYMB_WRITE_FAILED, std::wstring(1024, L'x'),
         "AQ"},
    };
    // An answer of 254 characters is written and remembered. One of 255 is written too, but the
    // field is emptied, not filled with a cut text. An own text of 1024 is refused with one
    // message box, and "AQ" stays.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so an "AQ" found afterwards means that this write left the field
        // alone. Although it meets the pattern, an interactive run still asks.
        SET(gSettings.dialog.chooseText.cTextA, "AQ");
        SET(gSettings.dialog.chooseText.cPatternA, "A*");
        hostTesting::clearMessageBoxes();
        std::wstring started;
        bool asked = false;
        if (!c.typed.empty())
            hostTesting::pushModalStep(DIALOGID_TextPrompt, [&](MSDialog*) {
                asked = true;
                hostTesting::getItemValue(&started, DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text);
                hostTesting::setItemValue(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, c.typed.c_str());
                hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_OK);
            });
        Written w = write(text(c.own.c_str(), {0, 0, 0}, 100, 100), true, true, true, true);
        // A step that was not used must not reach the next case: its lambda refers to started and
        // asked, which end with this pass of the loop.
        hostTesting::clearScript();
        EXPECT_EQ(c.status, w.status);
        EXPECT_EQ(c.written, chars(w.el)) << "taken whole, or the element left as it was";
        EXPECT_EQ(!c.typed.empty(), asked);
        if (asked)
            EXPECT_EQ(c.own, started) << "offered whole";
        EXPECT_EQ(c.typed.empty() ? 1u : 0u, hostTesting::messageBoxes().size());
        EXPECT_EQ(0, w.request.bCancelled) << "a refusal does not end the run";
        EXPECT_EQ(c.remembered, std::string(gSettings.dialog.chooseText.cTextA));
    }
}

/* ---- tags ---- */

TEST_F(WriteText, ATagIsMadeAgainWithItsNameAndValue)
{
    DgnTagDefinition def{};
    std::wcscpy(def.name, L"No");
    def.value.type = MS_TAGTYPE_WCHAR;
    // A tag needs its set definition in the model and a host element with an ID, so both are made
    // before mdlTag_create.
    ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"S", L"S", &def, 1, model3d));
    MSElement host = text(L"host", {0, 0, 0}, 100, 100);
    UInt32 pos = mdlElement_add(&host);
    ASSERT_NE(0u, pos);
    // Read back from its file position, so that the ID given to the tag is that of the stored
    // element.
    ASSERT_EQ(SUCCESS, mdlElement_read(&host, model3d, pos));
    DgnTagValue value{};
    value.type = MS_TAGTYPE_WCHAR;
    std::wcscpy(value.stringValue, L"12");
    DPoint3d at{5, 5, 0};
    TextSizeParam size{100, 100, 0, {}};
    TextParamWide params{};
    bool shown = true;
    MSElement tag;
    ASSERT_EQ(SUCCESS, mdlTag_create(&tag, nullptr, L"S", L"No", &value, mdlElement_getID(&host), &at, nullptr, &size,
                                     &params, &shown, model3d));
    feature->checks.iTextHeight = 1;
    feature->required.dTextHeight = 4;
    // The tag takes the same way through write() as a text. Only the height is required, so name
    // and value must survive the making of the new element.
    Written w = write(tag, true, true);
    ASSERT_EQ(QXSYMB_WRITE_REPLACE, w.status);
    MSWChar setName[64], tagName[64];
    DgnTagValue out{};
    TextSizeParam outSize{};
    ASSERT_EQ(SUCCESS, mdlTag_extract(setName, tagName, nullptr, &out, nullptr, nullptr, &outSize, nullptr, nullptr,
                                      &w.el, model3d));
    EXPECT_STREQ(L"No", tagName);
    EXPECT_STREQ(L"12", out.stringValue);
    EXPECT_NEAR(4 * uors, outSize.height, 1e-6);
}

/* ---- justification points and the helpers ---- */

TEST_F(WriteText, JustificationPointsAreTheCornersAndMiddlesOfTheBox)
{
    // Three characters of width 2 and height 5 at (10, 20) give a box from (10, 20) to (16, 25).
    // Left, middle and right are x = 10, 13 and 16; bottom, middle and top are y = 20, 22.5 and
    // 25. Code 7, for example, is the centre (13, 22.5), and 30 falls on the origin corner.
    MSElement el = text(L"abc", {10, 20, 0}, 2, 5);
    struct Case { int just; double x, y; };
    const Case cases[] = {
        {0, 10, 25}, {3, 10, 25}, {1, 10, 22.5}, {4, 10, 22.5}, {2, 10, 20}, {5, 10, 20}, {16, 10, 20},
        {6, 13, 25}, {7, 13, 22.5}, {8, 13, 20}, {20, 13, 20}, {9, 16, 25}, {12, 16, 25}, {10, 16, 22.5},
        {13, 16, 22.5}, {11, 16, 20}, {14, 16, 20}, {24, 16, 20}, {30, 10, 20},
    };
    for (const Case& c : cases)
    {
        // Starts at a value that no case expects, so a call that leaves the point alone cannot
        // pass.
        DPoint3d p{-1, -1, -1};
        EXPECT_EQ(0, comSymbWrite_getJustificationPoint(&el, nullptr, nullptr, c.just, &p, 0, nullptr, nullptr, nullptr));
        EXPECT_NEAR(c.x, p.x, 1e-9) << c.just;
        EXPECT_NEAR(c.y, p.y, 1e-9) << c.just;
    }
    /* another size and origin: the box of the text made again there */
    TextSizeParam bigger{4, 10, 0, {}};
    DPoint3d origin{0, 0, 0}, p{};
    // Three characters of width 4 make a box 12 wide from the new origin, and code 11 is its lower
    // right corner: (12, 0).
    comSymbWrite_getJustificationPoint(&el, &bigger, &origin, 11, &p, 0, nullptr, nullptr, nullptr);
    EXPECT_NEAR(12, p.x, 1e-9);
    EXPECT_NEAR(0, p.y, 1e-9);
    EXPECT_EQ(QX_ERROR, comSymbWrite_getJustificationPoint(nullptr, nullptr, nullptr, 0, &p, 0, nullptr, nullptr, nullptr));

    /* a node's first and last lines also move the node's point to its box, others do not */
    DPoint3d box[4] = {{0, -30, 0}, {40, -30, 0}, {40, 0, 0}, {0, 0, 0}};
    struct NodeCase { int position; double x, y; };
    // Code 14 is the lower right corner, which in this box is (40, -30). Positions 0 and -1 move
    // the node's point there, while position 1 leaves it at (-7, -7).
    for (const NodeCase& c : {NodeCase{0, 40, -30}, NodeCase{-1, 40, -30}, NodeCase{1, -7, -7}})
    {
        DPoint3d nodePoint{-7, -7, 0};
        comSymbWrite_getJustificationPoint(&el, nullptr, nullptr, 14, &p, c.position, &nodePoint, box, nullptr);
        EXPECT_NEAR(c.x, nodePoint.x, 1e-9) << c.position;
        EXPECT_NEAR(c.y, nodePoint.y, 1e-9) << c.position;
    }
}

TEST_F(WriteText, OffsetByLinesMovesDownTheRotatedFrame)
{
    TextSizeParam size{10, 10, 0, {}};
    const DPoint3d from{100, 200, 0};
    // The expected points are built from the library's own line spacing for the same arguments.
    // The step must be above 0, or moved and unmoved points would look the same.
    double step = qxText_getLineSpacingOffset(3, 1.0, 0, &size);
    ASSERT_GT(step, 0);
    RotMatrix quarter{};
    mdlRMatrix_rotate(&quarter, nullptr, 0, 0, PI / 2);
    struct Case { int lines; const RotMatrix* rotation; double x, y; };
    // Down is minus y. Turned by 90 degrees it becomes plus x, so one line from (100, 200) gives
    // (100 + step, 200). Zero and negative counts leave the point where it was and still return
    // true.
    const Case cases[] = {
        {0, nullptr, 100, 200}, {-2, &quarter, 100, 200}, {2, nullptr, 100, 200 - 2 * step}, {1, &quarter, 100 + step, 200},
    };
    for (const Case& c : cases)
    {
        DPoint3d p{};
        EXPECT_TRUE(comSymbWrite_offsetByLines(&p, &from, c.lines, c.rotation, 3, 0, 1.0, &size));
        EXPECT_NEAR(c.x, p.x, 1e-9) << c.lines;
        EXPECT_NEAR(c.y, p.y, 1e-9) << c.lines;
    }
    DPoint3d p{};
    EXPECT_FALSE(comSymbWrite_offsetByLines(&p, nullptr, 1, nullptr, 3, 0, 1.0, &size));
}

TEST_F(WriteText, CompareTextParamsLooksAtTheFontAndTheMaskedFlags)
{
    struct Case { UInt32 font; UInt32 flipped; int expected; };
    // The second value is XORed into the flags, so each case differs from the first record in just
    // those bits. 0x40000000, 0x00080000 and the eight bits of 0x00007F80 are ignored; 0x1,
    // 0x80000000 and another font count as a difference.
    const Case cases[] = {
        {7, 0, 0}, {7, 0x40000000, 0}, {7, 0x00080000, 0}, {7, 0x00007F80, 0},
        {7, 0x1, QX_ERROR}, {7, 0x80000000, QX_ERROR}, {8, 0, QX_ERROR},
    };
    for (const Case& c : cases)
    {
        TextParamWide a{}, b{};
        a.font = 7;
        a.flags = 0x10;
        // b starts as a full copy, so the font and the flags set below are the only possible
        // differences.
        b = a;
        b.font = c.font;
        b.flags ^= c.flipped;
        EXPECT_EQ(c.expected, comSymbWrite_compareTextParams(&a, &b)) << std::hex << c.flipped;
    }
    TextParamWide a{};
    EXPECT_EQ(QX_ERROR, comSymbWrite_compareTextParams(&a, nullptr));
}

TEST_F(WriteText, MissingArgumentsAndOtherTypesChangeNothing)
{
    MSElement line;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
    // A required case gives the writer something to do, so the no-change answer for the line comes
    // from the element's type.
    feature->checks.iTextCase = 1;
    feature->iTextCase = QXFEATURE_TEXTCASE_Upper;
    EXPECT_EQ(QXSYMB_WRITE_NOCHANGE, write(line).status);
    QXLIB_SYMBOLOGYWRITE request{};
    MSElementDescr* out = nullptr;
    bool made = false;
    MSElement el = text(L"ab", {0, 0, 0}, 1, 1);
    // Here the descriptor and the colour result are null. The type is given as 17, MicroStation's
    // number for a text, so the type is not what stops this write.
    EXPECT_EQ(QXSYMB_WRITE_NOCHANGE, comSymb_writeText(&el, nullptr, &out, &made, feature.get(), model3d, &request, true,
                                                       true, true, nullptr, 17, nullptr));
}

} // namespace writetext
