// Text nodes laid out again line by line, notes dispatched by their components, and the
// by-ranges prompt that the text writer asks.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbRead.h"
#include "comSymbWriteText.h"
#include "conformByRanges.h"
#include "draftByRanges.h"
#include "host/testing.h"
#include "writeTextResources.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlDim.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlTcb.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"

namespace writenode {


// Holds what mdlText_extract gives for one text element of a node, so that lines can be compared
// after the descriptor they came from has changed or been freed.
struct Line
{
    DPoint3d origin;
    TextSizeParam size;
    TextParamWide params;
    std::wstring text;
};

// Builds text nodes, reads their symbology into read, and hands both to the writers along with a
// feature that says what is required. Tests own the descriptors they get from node() and from the
// writers, and free them with mdlElmdscr_freeAll.
class WriteNode : public dgntest::DgnFixture
{
protected:
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> read = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    double uors = 0;
    static constexpr UInt32 NEW_LINE = 0x80000;   // the line starts a new row

    // GoogleTest runs this once, before the first test of the suite, so the dialog and text
    // resources are attached ahead of every SetUp.
    static void SetUpTestSuite()
    {
        writetextrsc::attach();
    }
    void SetUp() override
    {
        DgnFixture::SetUp();
        // Heights in a feature are in model units while elements hold units of resolution. A
        // required height of 2.0 must therefore appear in an element as 2 * uors.
        uors = qxDgnFile_getUnitsByModel(model3d);
        // Zeroing turns every check off, so a test demands only what it switches on itself.
        std::memset(feature.get(), 0, sizeof *feature);
        feature->iType = QXFEATURE_TYPE_Text;
        std::strcpy(feature->cNameA, "F");
    }
    void TearDown() override
    {
        // A test that stopped early may leave a dialog open, a scripted step waiting or a message
        // box recorded. Clearing them here keeps them from reaching the next test.
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        DgnFixture::TearDown();
    }

    /* a three-line, left-top node numbered 42 as the host makes it: its size kept, each
       line under the one before */
    MSElementDescr* node(const DPoint3d& origin, double height, bool dependency = false,
                         const wchar_t* secondLine = L"second")
    {
        TextSizeParam size{height, height, 0, {}};
        TextParamWide params{};
        params.lineSpacing = height / 2;
        // The new node takes its number from this global counter, so it is set to 42 for the one
        // call and then put back, leaving the session's numbering as it was.
        UInt32 saved = tcb->textNodeNumber;
        tcb->textNodeNumber = 42;
        MSElement header;
        EXPECT_EQ(SUCCESS, mdlTextNode_createWide(&header, nullptr, &origin, nullptr, &size, &params, model3d));
        tcb->textNodeNumber = saved;
        MSElementDescr* d = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &header));
        if (dependency)
        {
            // The linkage is 8 bytes, which is the 4 words set below. After the 4-byte header come
            // two 16-bit values, low byte first: 10009 is 0x2719, stored as 19 27, and 1032 is
            // 0x0408, stored as 08 04.
            UInt8 link[8] = {};
            auto* h = reinterpret_cast<LinkageHeader*>(link);
            h->primaryID = LINKAGEID_Dependency;
            mdlLinkage_setWords(h, 4);
            link[4] = UInt8(10009 & 0xFF), link[5] = UInt8(10009 >> 8);
            link[6] = UInt8(1032 & 0xFF), link[7] = UInt8(1032 >> 8);
            EXPECT_EQ(SUCCESS, mdlElmdscr_appendAttributes(&d, sizeof link, link));
        }
        const wchar_t* texts[] = {L"first", secondLine, L"third"};
        for (int i = 0; i < 3; ++i)
        {
            TextParamWide lp{};
            // The first line opens the node and carries no flag; the other two are flagged so that
            // each begins its own row instead of continuing the previous one.
            lp.flags = i ? NEW_LINE : 0;
            // Each line is also moved 7 units further right than the last, to 0, 7 and 14. A
            // layout that lines them up again can thus be told from one that keeps them in place.
            // Downwards the step is height plus spacing, 1.5 heights.
            DPoint3d at{origin.x + 7 * i, origin.y - (height + height / 2) * (i + 1), origin.z};
            MSElement el;
            EXPECT_EQ(SUCCESS, mdlText_create(&el, nullptr, texts[i], &at, nullptr, &size, &lp, nullptr, model3d));
            EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(d, &el));
        }
        // Validation comes after the last append, because the header has to agree with the lines
        // it now holds.
        EXPECT_EQ(SUCCESS, mdlElmdscr_validate(d, model3d));
        return d;
    }

    // Visits the direct children in sibling order, so index i is the node's i-th line. A null
    // descriptor gives an empty vector, which a size check then reports.
    static std::vector<Line> lines(const MSElementDescr* d)
    {
        std::vector<Line> out;
        for (const MSElementDescr* c = d ? d->h.firstElem : nullptr; c; c = c->h.next)
        {
            Line l{};
            WString text;
            mdlText_extract(&text, &l.origin, nullptr, nullptr, &l.size, &l.params, nullptr, &c->el);
            l.text = text.c_str();
            out.push_back(l);
        }
        return out;
    }
};

TEST_F(WriteNode, NewHeightLaysEveryLineOneSpacingBelowThePreviousRow)
{
    /* lines alike: the host builds the node from them; a line in another font: the new
       header is made from the old one and the lines keep the places laid out for them */
    for (bool otherFont : {false, true})
    {
        // The origin is away from zero so that a line placed relative to the model instead of the
        // node would be noticed.
        const DPoint3d origin{1000, 5000, 0};
        MSElementDescr* d = node(origin, 1 * uors);
        if (otherFont)
        {
            // The second line is made again with itself as the template, and only its font
            // changes. Replacing it goes through the link that points to it, so the chain to the
            // third line stays whole.
            MSElement& second = d->h.firstElem->h.next->el;
            WString text;
            DPoint3d at{};
            TextSizeParam size{};
            TextParamWide params{};
            mdlText_extract(&text, &at, nullptr, nullptr, &size, &params, nullptr, &second);
            params.font = 3;
            MSElement again;
            ASSERT_EQ(SUCCESS, mdlText_create(&again, &second, text.c_str(), &at, nullptr, &size, &params, nullptr, model3d));
            ASSERT_EQ(SUCCESS, mdlElmdscr_replaceElement(&d->h.firstElem->h.next, &again));
        }
        feature->checks.iTextHeight = 1;
        feature->required.dTextHeight = 2.0;
        std::memset(read.get(), 0, sizeof *read);
        ASSERT_EQ(0, qxSymb_readFromElement(d, &d->el, 0, model3d, read.get()));
        // Both figures come from the old node, before the height changes. At height 1 and spacing
        // 0.5 the factor is 0.5, and the sign of either value is dropped.
        const double spacing = std::fabs(read->textParams.lineSpacing);
        const double factor = spacing / std::fabs(read->textSize.height);
        QXLIB_SYMBOLOGYWRITE request{};
        Int32 counter = 0;
        request.pFeature = feature.get();
        request.pElementSymbology = read.get();
        request.bWritten = 1;
        // The writer adds to this counter through the pointer, and the expected 3 matches the
        // node's three lines.
        request.piChangedCount = &counter;
        MSElementDescr* out = nullptr;
        bool made = false;
        MSElement copy;
        // Elements vary in length, so only the bytes the element really uses are copied. The
        // writer gets this copy of the header along with the descriptor that holds the lines.
        std::memcpy(&copy, &d->el, mdlElement_size(&d->el));
        const UInt32 before = tcb->textNodeNumber;
        int status = comSymb_writeText(&copy, d, &out, &made, feature.get(), model3d, &request, true, true, true,
                                       nullptr, 7, nullptr);
        // This status means that the result is in a new descriptor rather than in the copy. The
        // checks that follow read out, so the test stops here if it was not made.
        ASSERT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, status) << otherFont;
        ASSERT_TRUE(made);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(3, counter);
        EXPECT_EQ(before, tcb->textNodeNumber);                 // restored after the rebuild
        EXPECT_EQ(42u, mdlTextNode_getNodeNumber(&out->el));    // the node keeps its number
        TextSizeParam nodeSize{};
        DPoint3d nodeOrigin{};
        ASSERT_EQ(SUCCESS, mdlTextNode_extractWide(&nodeOrigin, nullptr, &nodeSize, nullptr, &out->el, model3d));
        EXPECT_NEAR(2.0 * uors, nodeSize.height, 1e-6);        // a new header of the new size
        EXPECT_NEAR(origin.y, nodeOrigin.y, 1e-9);

        std::vector<Line> got = lines(out);
        ASSERT_EQ(3u, got.size());
        // The row offsets below are worked out with the size the lines have now, not the size that
        // was read from the old node.
        TextSizeParam size = got[0].size;
        EXPECT_NEAR(2.0 * uors, size.height, 1e-6);
        EXPECT_EQ(L"second", got[1].text);
        for (int i = 0; i < 3; ++i)
        {
            DPoint3d row{};
            // Row i is measured from the node origin, not from the line before, so an error in one
            // line does not carry over into the expected place of the next.
            ASSERT_TRUE(comSymbWrite_offsetByLines(&row, &origin, i, nullptr, read->iLineSpacingType, spacing, factor,
                                                   &size));
            if (otherFont)
            {
                /* each row one line spacing below the one before, from the node origin; the
                   line's left-top justification point lies on it */
                EXPECT_NEAR(row.x, got[i].origin.x, 1e-6) << i;
                // The extracted origin lies at the bottom of the text while the row marks its top,
                // so one text height is added before comparing.
                EXPECT_NEAR(row.y, got[i].origin.y + size.height, 1e-6) << i;
            }
            else
            {
                /* the host stacks the lines one line spacing apart from the node origin */
                EXPECT_NEAR(origin.x, got[i].origin.x, 1e-6) << i;
                // The step is the new height plus the old spacing. With height 2 and spacing 0.5
                // in model units, the lines lie 0, 2.5 and 5 below the node origin.
                EXPECT_NEAR(origin.y - i * (size.height + spacing), got[i].origin.y, 1e-6) << i;
            }
        }
        // The writer leaves the old descriptor to its caller, so both are freed in each pass of
        // the loop.
        mdlElmdscr_freeAll(&out);
        mdlElmdscr_freeAll(&d);
    }
}

TEST_F(WriteNode, ANodeWithADependencyLinkageKeepsEveryLineWhereItIs)
{
    const DPoint3d origin{0, 0, 0};
    MSElementDescr* d = node(origin, 1 * uors, true);
    // The places are noted before the rebuild. They include the sideways steps of 7 from node(),
    // which a fresh layout would remove.
    std::vector<Line> before = lines(d);
    TextSizeParam size{2 * uors, 2 * uors, 0, {}};
    MSElementDescr* out = nullptr;
    std::memset(read.get(), 0, sizeof *read);
    ASSERT_EQ(0, qxSymb_readFromElement(d, &d->el, 0, model3d, read.get()));
    // The doubled size is handed over as an argument; the feature's own text height check stays 0
    // in this test.
    ASSERT_EQ(0, comSymbWrite_rebuildTextNode(d, &out, nullptr, nullptr, &size, 0.5 * uors, 0.5, read.get(),
                                              feature.get(), nullptr));
    std::vector<Line> after = lines(out);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_NEAR(before[i].origin.x, after[i].origin.x, 1e-9) << i;
        EXPECT_NEAR(before[i].origin.y, after[i].origin.y, 1e-9) << i;
        // Keeping the places does not keep the size: the text still grows from 1 to 2 model units
        // in height.
        EXPECT_NEAR(2 * uors, after[i].size.height, 1e-9) << i;
    }
    mdlElmdscr_freeAll(&out);
    mdlElmdscr_freeAll(&d);
}

TEST_F(WriteNode, ALineLongerThan255CharactersIsRebuiltWhole)
{
    const std::wstring whole(300, L'x');
    MSElementDescr* d = node({0, 0, 0}, 1 * uors, false, whole.c_str());
    // This confirms that the node holds all 300 characters to begin with, so a shorter text later
    // can only come from the rebuild.
    ASSERT_EQ(whole, lines(d)[1].text);
    feature->checks.iTextHeight = 1;
    TextSizeParam size{2 * uors, 2 * uors, 0, {}};
    MSElementDescr* out = nullptr;
    std::memset(read.get(), 0, sizeof *read);
    ASSERT_EQ(0, qxSymb_readFromElement(d, &d->el, 0, model3d, read.get()));
    ASSERT_EQ(0, comSymbWrite_rebuildTextNode(d, &out, nullptr, nullptr, &size, 0.5 * uors, 0.5, read.get(),
                                              feature.get(), nullptr));
    std::vector<Line> after = lines(out);
    // A count of 3 also shows that the long line was not split into two elements, and the
    // neighbours are compared to show that its length did not spill into them.
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(L"first", after[0].text);
    EXPECT_EQ(whole, after[1].text);
    EXPECT_EQ(L"third", after[2].text);
    mdlElmdscr_freeAll(&out);
    mdlElmdscr_freeAll(&d);
}

TEST_F(WriteNode, RebuildRefusesWhatItCannotCopy)
{
    TextSizeParam size{1, 1, 0, {}};
    MSElementDescr* out = nullptr;
    // Without a source descriptor there is nothing to lay out, so the call reports an error and
    // leaves the output pointer null.
    EXPECT_EQ(QX_ERROR, comSymbWrite_rebuildTextNode(nullptr, &out, nullptr, nullptr, &size, 1, 1, read.get(),
                                                     feature.get(), nullptr));
    EXPECT_EQ(nullptr, out);
}

/* ---- notes ---- */

TEST_F(WriteNode, NoteComponentsGoToTheirKindsWriters)
{
    feature->iType = QXFEATURE_TYPE_Note;
    // The only demand is upper case, which affects the text component alone. The other components
    // show which path they take by their status.
    feature->checks.iTextCase = 1;
    feature->iTextCase = QXFEATURE_TEXTCASE_Upper;
    QXLIB_SYMBOLOGYWRITE request{};
    request.pFeature = feature.get();
    request.pElementSymbology = read.get();
    request.bWritten = 1;

    // Takes one component through the same steps: wrap it in a descriptor, read its symbology, and
    // give the writer a copy. The descriptor is freed before returning, so the text has to be
    // checked inside.
    auto run = [&](MSElement el, MSElementDescr** out, bool* made) {
        MSElementDescr* d = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
        std::memset(read.get(), 0, sizeof *read);
        qxSymb_readFromElement(d, &d->el, 0, model3d, read.get());
        MSElement copy;
    std::memcpy(&copy, &d->el, mdlElement_size(&d->el));
        bool colour = false;
        int st = comSymbWrite_writeNote(&copy, d, out, made, feature.get(), model3d, &request, true, true, true, true,
                                        &colour, mdlElement_getType(&el));
        // With QXSYMB_WRITE_REPLACE the result is in the copy, not in the descriptor, so the copy
        // is where "note" must have become "NOTE". Type 17 is a text element.
        if (st == QXSYMB_WRITE_REPLACE && mdlElement_getType(&el) == 17)
        {
            WString text;
            mdlText_extractString(&text, &copy);
            EXPECT_STREQ(L"NOTE", text.c_str());
        }
        mdlElmdscr_freeAll(&d);
        return st;
    };

    /* a leader line: edited in place by the main writer */
    MSElement line;
    DPoint3d pts[2] = {{0, 0, 0}, {10, 10, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
    MSElementDescr* out = nullptr;
    bool made = false;
    EXPECT_EQ(QXSYMB_WRITE_REPLACE, run(line, &out, &made));
    EXPECT_FALSE(made);

    /* the note's text through the text writer */
    MSElement text;
    TextSizeParam size{100, 100, 0, {}};
    TextParamWide params{};
    DPoint3d at{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"note", &at, nullptr, &size, &params, nullptr, model3d));
    EXPECT_EQ(QXSYMB_WRITE_REPLACE, run(text, &out, &made));

    /* a type a note does not hold */
    MSElement cell;
    ASSERT_EQ(SUCCESS, mdlCell_create(&cell, L"C", &at, false));
    // A cell header is passed over without an error, so a caller sees it as a component that needs
    // no change.
    EXPECT_EQ(QXSYMB_WRITE_NOCHANGE, run(cell, &out, &made));
    mdlElmdscr_freeAll(&out);
}

TEST_F(WriteNode, NoteDimensionIsRebuiltByItsStyle)
{
    feature->iType = QXFEATURE_TYPE_Note;
    MSElement dim;
    DPoint3d pts[2] = {{0, 0, 0}, {1000, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlDim_create(&dim, nullptr, 1, 0, 0, pts, 2));
    MSElementDescr* d = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &dim));
    std::memset(read.get(), 0, sizeof *read);
    qxSymb_readFromElement(d, &d->el, 0, model3d, read.get());
    QXLIB_SYMBOLOGYWRITE request{};
    request.pFeature = feature.get();
    request.pElementSymbology = read.get();
    request.bWritten = 1;
    MSElementDescr* out = nullptr;
    bool made = false, colour = false;
    MSElement copy;
    std::memcpy(&copy, &d->el, mdlElement_size(&d->el));
    // Type 33 is a dimension. Unlike the line and the text above, it is not edited in the copy but
    // comes back as a new descriptor, even though the feature has no check switched on.
    EXPECT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, comSymbWrite_writeNote(&copy, d, &out, &made, feature.get(), model3d, &request,
                                                                true, true, true, true, &colour, 33));
    EXPECT_TRUE(made);
    EXPECT_NE(nullptr, out);
    mdlElmdscr_freeAll(&out);
    mdlElmdscr_freeAll(&d);
}

/* ---- the by-ranges prompt ---- */

TEST_F(WriteNode, ByRangesPromptKeepsWindows1252NamesWhetherShownOrPicked)
{
    auto& ranges = gSettings.dialog.conform.byRanges;
    gSettings.dialog.conform.byRanges.dCurrentScale = 1;
    // The string literals in the rows are split because a hex escape takes in every hex digit that
    // follows: "\xdf" "e" is two characters, whereas "\xdfe" would be a single escape.
    struct Case
    {
        UInt32         type;
        Int32          item;
        // Points straight into the global settings, so the same field supplies the stored name
        // before the prompt and receives the kept one after it.
        char*          field;
        size_t         bytes;
        const char*    stored;   // Windows-1252
        // The code page decides what is seen: byte 96 is an en dash, U+2013. The bytes c3 a9 must
        // appear as two characters, although UTF-8 would read them as one.
        const wchar_t* shown;
        const wchar_t* picked;   // null: left as shown
        const char*    kept;
    } cases[] = {
        {RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Level, ranges.cDisplayLevelNameA, sizeof ranges.cDisplayLevelNameA,
         "Stra\xdf" "e", L"Stra\u00dfe", nullptr, "Stra\xdf" "e"},
        {RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Style, ranges.cLineStyleNameA, sizeof ranges.cLineStyleNameA, "Dash",
         L"Dash", L"\u00d8 Rand", "\xd8 Rand"},
        {RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_TextStyle, ranges.cTextStyleNameA, sizeof ranges.cTextStyleNameA,
         "\xd8", L"\u00d8", L"Stra\u00dfe", "Stra\xdf" "e"},
        {RTYPE_Text, CONFORM_BYRANGES_ITEM_TextHeightHint, ranges.cTextHeightHintA, sizeof ranges.cTextHeightHintA,
         "(1\x96" "2)", L"(1\u20132)", nullptr, "(1\x96" "2)"},
        // bytes that also read as UTF-8
        {RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_DimStyle, ranges.cDimStyleNameA, sizeof ranges.cDimStyleNameA,
         "\xc3\xa9t\xe9", L"\u00c3\u00a9t\u00e9", nullptr, "\xc3\xa9t\xe9"},
    };
    for (const Case& c : cases)
        std::snprintf(c.field, c.bytes, "%s", c.stored);
    // Sized beforehand because the step below fills it by index while the prompt is open.
    std::vector<std::wstring> shown(std::size(cases));
    // The step must be queued before the prompt is called. The dialog is modal, so the call does
    // not return until the step has pressed a button.
    hostTesting::pushModalStep(CONFORM_DIALOGID_ByRanges, [&](MSDialog*) {
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            // The shown text is read before anything is picked; the other way round, it would only
            // return the test's own input.
            hostTesting::getItemValue(&shown[i], CONFORM_DIALOGID_ByRanges, cases[i].type, cases[i].item);
            if (cases[i].picked)
                hostTesting::setItemValue(CONFORM_DIALOGID_ByRanges, cases[i].type, cases[i].item, cases[i].picked);
        }
        hostTesting::pressButton(CONFORM_DIALOGID_ByRanges, CONFORM_BYRANGES_ITEM_OK);
    });
    ASSERT_EQ(0, conformDialog_getDraftByRangesSettings(feature.get()));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].kept);
        EXPECT_EQ(cases[i].shown, shown[i]);
        EXPECT_STREQ(cases[i].kept, cases[i].field);
    }
    // The names accepted with OK also go into the feature's requirements, in the same single-byte
    // encoding as the settings.
    EXPECT_STREQ("\xd8 Rand", feature->required.cLineStyleA);
    EXPECT_STREQ("Stra\xdf" "e", feature->required.cTextStyleA);
}

TEST_F(WriteNode, ByRangesPromptGivesThePickedValuesOnlyOnOK)
{
    EXPECT_EQ(QX_ERROR, conformDialog_getDraftByRangesSettings(nullptr));

    /* the Drafting menu's own dialog is closed first */
    ASSERT_NE(nullptr, mdlDialog_open(0, DRAFT_DIALOGID_ByRanges));
    // These settings are what the prompt starts from. The step changes only the text height, so
    // the style and colour must reach the feature from here.
    std::strcpy(gSettings.dialog.conform.byRanges.cTextStyleNameA, "Picked");
    gSettings.dialog.conform.byRanges.iColour = 6;
    gSettings.dialog.conform.byRanges.dCurrentScale = 1;
    // Starts as true so that the later check fails if the step never ran, instead of passing on an
    // untouched value.
    bool draftOpen = true;
    std::wstring shownStyle;
    hostTesting::pushModalStep(CONFORM_DIALOGID_ByRanges, [&](MSDialog*) {
        draftOpen = mdlDialog_find(DRAFT_DIALOGID_ByRanges, nullptr) != nullptr;
        hostTesting::getItemValue(&shownStyle, CONFORM_DIALOGID_ByRanges, RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_TextStyle);
        // The item takes units of resolution as text. With the current scale at 1, 3 * uors comes
        // back in the feature as 3.0 model units.
        hostTesting::setItemValue(CONFORM_DIALOGID_ByRanges, RTYPE_Text, CONFORM_BYRANGES_ITEM_TextHeight,
                                  std::to_wstring(3 * uors));
        hostTesting::pressButton(CONFORM_DIALOGID_ByRanges, CONFORM_BYRANGES_ITEM_OK);
    });
    EXPECT_EQ(0, conformDialog_getDraftByRangesSettings(feature.get()));
    EXPECT_FALSE(draftOpen);
    EXPECT_EQ(L"Picked", shownStyle);
    EXPECT_STREQ("Picked", feature->required.cTextStyleA);
    EXPECT_NEAR(3.0, feature->required.dTextHeight, 1e-9);
    EXPECT_EQ(6u, feature->required.iColour);
    EXPECT_EQ(nullptr, mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr));

    // The setting now differs from what the feature got from the first run, so a cancelled prompt
    // that still copied its values would turn "Picked" into "Other".
    std::strcpy(gSettings.dialog.conform.byRanges.cTextStyleNameA, "Other");
    hostTesting::pushModalStep(CONFORM_DIALOGID_ByRanges, [](MSDialog*) {
        hostTesting::pressButton(CONFORM_DIALOGID_ByRanges, CONFORM_BYRANGES_ITEM_Cancel);
    });
    EXPECT_EQ(QX_ERROR, conformDialog_getDraftByRangesSettings(feature.get()));
    EXPECT_STREQ("Picked", feature->required.cTextStyleA);

    /* nothing open: closing the Drafting dialog does nothing */
    draftByRangesHooks_close();
    EXPECT_EQ(nullptr, mdlDialog_find(DRAFT_DIALOGID_ByRanges, nullptr));
}

} // namespace writenode
