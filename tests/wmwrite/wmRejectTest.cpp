// Invalidating watermarks: the cross on the cell, the rewritten record, the placeholder
// texts of a watermark cell and the table of valid watermarks that edits are checked
// against.
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include <string>
#include "certify.h"
#include "mdlLevel.h"
#include "mdlOutput.h"
#include "mdlTcb.h"
#include "mdlText.h"
#include "qxDgnFile.h"
#include "qxTime.h"
#include "watermark.h"
#include "watermarkRead.h"
#include "watermarkWrite.h"
#include "wmwrite/wmwriteFixture.h"

namespace wmrejecttest {

using wmtest::Record;

// These tests invalidate certified watermark cells through watermark_rejectWaterMark and read them
// back from the design file to check the drawn cross and the rewritten record. A rejection can
// move the cell, so its file position goes in and out by pointer and later reads use the updated
// value. The fixture guards the global cross symbology and the count of active watermarks, which
// outlive a single test. Placeholders builds on it to test text replacement on cells held only in
// memory. The last tests cover the table filled by watermarkRead_findValidWatermarks and its
// handling of a rejected watermark that has lost its cross.
class Reject : public wmtest::Watermarks
{
protected:
    // Taken before SetUp changes the global and written back by TearDown, so neither the colour
    // and weight nor a level name set by a test reaches the next one.
    QXLIB_ELEMENTSYMBOLOGY savedCross;

    void SetUp() override
    {
        wmtest::Watermarks::SetUp();
        savedCross = watermark_crossSymbology;
        watermark_crossSymbology.iColour = 3;
        watermark_crossSymbology.iWeight = 2;
        // Drops what was recorded during set-up, so that a test sees only the events of its own
        // calls.
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        watermark_crossSymbology = savedCross;
        // The table is read up to this count, so zero is enough to empty it for the next test.
        watermark_numActive = 0;
        wmtest::Watermarks::TearDown();
    }

    /* the components of the cell at pos */
    std::vector<MSElement> components(UInt32 pos)
    {
        std::vector<MSElement> out;
        MSElementDescr* cell = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
        // functions. With a null cell the loop is skipped and the result is empty.
        EXPECT_NE(0u, mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr));
        for (MSElementDescr* c = cell ? cell->h.firstElem : nullptr; c; c = c->h.next)
        {
            out.emplace_back();   /* a descriptor holds only its element's bytes */
            // Copying sizeof(MSElement) bytes would read past the end of the descriptor's own
            // element.
            std::memcpy(&out.back(), &c->el, mdlElement_size(&c->el));
        }
        mdlElmdscr_freeAll(&cell);
        return out;
    }
    /* those after the first (the certified line) */
    std::vector<MSElement> added(UInt32 pos)
    {
        std::vector<MSElement> out = components(pos);
        EXPECT_FALSE(out.empty());
        // Erasing begin() of an empty vector is undefined, so the failure noted above must not run
        // on into the erase.
        if (!out.empty())
            out.erase(out.begin());
        return out;
    }
};

std::vector<hostTesting::HostEvent> centreMessages()
{
    // Keeps the order in which the messages were raised. Events pile up until cleared, so call
    // hostTesting::clearEvents before the step under test.
    std::vector<hostTesting::HostEvent> out;
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::MessageCentre)
            out.push_back(e);
    return out;
}

TEST_F(Reject, CrossesTheCellAndRewritesAReadableRecord)
{
    const DPoint3d below = {5, 0, 0};
    struct Case
    {
        const char*     what;
        int             state;
        const TChar*    text;
        // Diagonals expected: one for state 2, two for state 4.
        size_t          lines;
        bool            withText;
    } cases[] = {
        {"changed", 2, nullptr, 1, false},
        {"conformance errors", 4, nullptr, 2, false},
        {"with a text", 2, TEXT("INVALID"), 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets its own watermark, since a rejection changes the cell. The old position
        // is kept in placed to show that pos was updated.
        UInt32 placed = wmtest::placeCertified(), pos = placed;
        // Serves as a lower bound only: the clock may tick during the call, so an exact comparison
        // could fail.
        UInt32 before = UInt32(std::time(nullptr));
        ASSERT_EQ(0, watermark_rejectWaterMark(&pos, c.withText ? &below : nullptr, 1.0, c.text, c.state));
        EXPECT_NE(placed, pos);
        // Nobody held the block before the call, so none may be left behind. The case of a caller
        // holding it is tested further down.
        EXPECT_FALSE(certify_isWatermarkBlocked());

        Record r;
        int hashStatus = -1;
        ASSERT_EQ(0, wmtest::readBack(pos, r.get(), &hashStatus));
        EXPECT_EQ(c.state, r->state);
        // The status starts at -1, so 0 must come from readBack: the hash agrees with the record
        // even though its state and time were changed.
        EXPECT_EQ(0, hashStatus);
        EXPECT_EQ(0, r->tampered);
        EXPECT_GE(r->invalidationTime, before);
        EXPECT_EQ(L"Ann Smith", wmtest::W(r->user));   // the rest of the record kept
        EXPECT_EQ(2, r->clearModifyCount);

        std::vector<MSElement> extra = added(pos);
        // State 4 without a text gives 2 + 0 elements, state 2 with a text 1 + 1. ASSERT is needed
        // because the code below indexes into extra.
        ASSERT_EQ(c.lines + (c.withText ? 1 : 0), extra.size());
        for (size_t i = 0; i < c.lines; ++i)
        {
            EXPECT_EQ(LINE_ELM, extra[i].ehdr.type);
            UInt32 colour = 0, weight = 0;
            mdlElement_getSymbology(&colour, &weight, nullptr, &extra[i]);
            EXPECT_EQ(3u, colour);
            EXPECT_EQ(2u, weight);
        }
        /* the first diagonal runs from the low to the high corner of the cell's range */
        DPoint3d points[2];
        int count = 2;
        ASSERT_EQ(SUCCESS, mdlLinear_extract(points, &count, &extra[0], mdlModelRef_getActive()));
        EXPECT_DOUBLE_EQ(5, points[0].x);
        EXPECT_DOUBLE_EQ(0, points[0].y);
        EXPECT_DOUBLE_EQ(6, points[1].x);
        EXPECT_DOUBLE_EQ(2, points[1].y);
        // The second diagonal joins the two other corners of the range (5,0)-(6,2), from the upper
        // left (5,2) to the lower right (6,0).
        if (c.state == 4)
        {
            ASSERT_EQ(SUCCESS, mdlLinear_extract(points, &count, &extra[1], mdlModelRef_getActive()));
            EXPECT_DOUBLE_EQ(5, points[0].x);
            EXPECT_DOUBLE_EQ(2, points[0].y);
            EXPECT_DOUBLE_EQ(6, points[1].x);
            EXPECT_DOUBLE_EQ(0, points[1].y);
        }
        if (c.withText)
        {
            WString text;
            // The text follows the diagonals, so it is the last component.
            ASSERT_EQ(TEXT_ELM, extra.back().ehdr.type);
            ASSERT_EQ(SUCCESS, mdlText_extractString(&text, &extra.back()));
            EXPECT_EQ(L"INVALID", std::wstring(text.c_str()));
        }
    }
}

TEST_F(Reject, TheCrossFollowsTheCellsOwnAxes)
{
    /* a quarter turn about the origin: the cell's own range (5,0)-(6,2) lies at
       (-2,5)-(0,6) as placed, and its diagonal from (0,5) to (-2,6) */
    Transform turn{};
    // With the row below this maps (x,y) to (-y,x): the diagonal's ends (5,0) and (6,2) go to
    // (0,5) and (-2,6). A diagonal taken from the placed range would instead run from (-2,5) to
    // (0,6), which tells the two apart.
    turn.form3d[0][1] = -1;
    turn.form3d[1][0] = 1;
    turn.form3d[2][2] = 1;
    UInt32 pos = wmtest::placeCertified(&turn);
    ASSERT_EQ(0, watermark_rejectWaterMark(&pos, nullptr, 1.0, nullptr, 2));
    std::vector<MSElement> extra = added(pos);
    ASSERT_EQ(1u, extra.size());
    DPoint3d points[2];
    int count = 2;
    ASSERT_EQ(SUCCESS, mdlLinear_extract(points, &count, &extra[0], mdlModelRef_getActive()));
    // The order of the ends matters too: the cell's own low corner comes first, although its x is
    // the larger one once turned.
    EXPECT_NEAR(0, points[0].x, 1e-9);
    EXPECT_NEAR(5, points[0].y, 1e-9);
    EXPECT_NEAR(-2, points[1].x, 1e-9);
    EXPECT_NEAR(6, points[1].y, 1e-9);
}

TEST_F(Reject, WhatIsNoWatermarkStaysAndTheBlockIsTheCallersWhileHeld)
{
    UInt32 plain = addCell({}), pos = plain;
    // A cell without a watermark is no error: the call returns 0 and leaves both position and cell
    // alone. A zero position or a null pointer, tested next, gives QX_ERROR.
    EXPECT_EQ(0, watermark_rejectWaterMark(&pos, nullptr, 1.0, nullptr, 2));
    EXPECT_EQ(plain, pos);
    EXPECT_TRUE(components(plain).empty());

    UInt32 none = 0;
    EXPECT_EQ(QX_ERROR, watermark_rejectWaterMark(&none, nullptr, 1.0, nullptr, 2));
    EXPECT_EQ(QX_ERROR, watermark_rejectWaterMark(nullptr, nullptr, 1.0, nullptr, 2));

    /* a certification holding the block keeps it */
    certify_blockWatermarks();
    pos = wmtest::placeCertified();
    EXPECT_EQ(0, watermark_rejectWaterMark(&pos, nullptr, 1.0, nullptr, 2));
    EXPECT_TRUE(certify_isWatermarkBlocked());
    // The rejection left the block in place, so the test has to release what it took.
    certify_unblockWatermarks();
}

TEST_F(Reject, OffersToShowAHiddenCrossLevel)
{
    LevelId cross = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"WM-Cross", 40, &cross));
    // The symbology holds the level by its narrow name, which must match the wide name created
    // above. TearDown restores the old name.
    std::strcpy(watermark_crossSymbology.cLevelNameA, "WM-Cross");
    const int view = tcb->lstvw;
    struct Case
    {
        const char* what;
        bool        graphical;
        // 0 means that no answer is queued, because no question is expected.
        int         answer;
        bool        asked, shown;
    } cases[] = {
        {"yes", true, ACTIONBUTTON_YES, true, true},
        {"no", true, ACTIONBUTTON_NO, true, false},
        {"non-graphical run", false, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The "yes" case turns the level on, so each case has to hide it again first.
        ASSERT_EQ(SUCCESS, mdlView_setLevelDisplay(model3d, view, cross, false));
        gSettings.graphicsMode = c.graphical;
        hostTesting::clearMessageBoxes();
        if (c.answer)
            hostTesting::pushAnswer(c.answer);
        UInt32 pos = wmtest::placeCertified();
        ASSERT_EQ(0, watermark_rejectWaterMark(&pos, nullptr, 1.0, nullptr, 2));

        std::vector<MSElement> extra = added(pos);
        ASSERT_EQ(1u, extra.size());
        LevelId level = 0;
        mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &extra[0]);
        // The cross goes on its level whatever the answer; only the level's display depends on it.
        EXPECT_EQ(cross, level);
        EXPECT_EQ(c.asked, boxShown(L"The watermark cross level:\n 'WM-Cross'\nis not currently displayed in the "
                                    L"active view. Do you wish to turn this level ON?"));
        bool on = false;
        ASSERT_EQ(SUCCESS, mdlView_getLevelDisplay(&on, model3d, view, cross, 0));
        EXPECT_EQ(c.shown, on);
        // Removes an answer that was not used up, which would otherwise be given to the next
        // case's question.
        hostTesting::clearAnswers();
    }
}

/* ---- placeholder texts ---- */

class Placeholders : public Reject
{
protected:
    void SetUp() override
    {
        Reject::SetUp();
        // A reference, so the strings are written into the global settings that the replacement
        // reads.
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        std::strcpy(c.cReplaceTextDateStringA, "$DATE$");
        std::strcpy(c.cReplaceTextDateFormatA, "%Y");
        std::strcpy(c.cReplaceTextAppVersionStringA, "$VERSION$");
        std::strcpy(c.cReplaceTextDictVersionStringA, "$DICT$");
    }
    void TearDown() override
    {
        // Clears the variables defined by the tests, so that a user-defined text or line spacing
        // does not carry over.
        hostTesting::resetCfgVars();
        Reject::TearDown();
    }

    /* a cell of one text per string */
    static MSElementDescr* cellOf(std::initializer_list<const wchar_t*> texts)
    {
        MSElement header;
        mdlCell_create(&header, L"WMARK", nullptr, false);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        double y = 0;
        for (const wchar_t* t : texts)
        {
            // Origins go down by 2 from y = -2 (-2, -4, -6 and so on), which keeps texts of height
            // 1 apart.
            DPoint3d origin = {0, y -= 2, 0};
            TextSizeParam size{};
            size.width = size.height = 1;
            TextParamWide params{};
            MSElement el;
            EXPECT_EQ(SUCCESS, mdlText_create(&el, nullptr, t, &origin, nullptr, &size, &params, nullptr, nullptr));
            EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, &el));
        }
        mdlElmdscr_validate(cell, nullptr);
        // The caller owns the descriptor and must free it with mdlElmdscr_freeAll.
        return cell;
    }

    static std::vector<std::wstring> textsOf(const MSElementDescr* cell)
    {
        std::vector<std::wstring> out;
        for (MSElementDescr* c = cell->h.firstElem; c; c = c->h.next)
        {
            // Starts empty for each component, so one string is pushed per component and indexes
            // match positions in the cell. The length passed leaves room for the terminator.
            wchar_t text[256] = L"";
            mdlText_extractStringsFromDscr(text, 255, c);
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(Placeholders, EachPlaceholderInAnyCaseIsReplaced)
{
    struct tm now{};
    qxTime_buildTimeStruct(&now, nullptr, nullptr, nullptr, nullptr, nullptr, true);
    wchar_t year[8];
    // tm_year counts from 1900, so 2024 is held as 124. The result matches the "%Y" format set in
    // SetUp.
    std::swprintf(year, 8, L"%d", 1900 + now.tm_year);
    Record w;
    wmtest::fillCertification(w.get());
    struct Case
    {
        const char* what;
        const wchar_t* userDefined;   // read again at each replacement, blanks and quotes removed
        std::wstring   dict;
    } cases[] = {
        {"dictionary versions of the record", L"", L"Roads 3.2"},
        {"the user-defined text", L" \"Checked by the design office\" ", L"Checked by the design office"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An empty value leaves $DICT$ to the versions in the record; a non-empty one takes their
        // place.
        hostTesting::defineCfgVar(L"_QUILLMARSH_REPLACETEXT_USERDEFINED_STRING", c.userDefined, 1);
        MSElementDescr* cell = cellOf({L"$date$", L"plain", L"$Version$", L"$DICT$"});
        int positions[4] = {}, count = 0;
        ASSERT_EQ(0, watermarkWrite_replaceTextElmDSP(&cell, w.get(), positions, &count));
        ASSERT_EQ(3, count);
        // Positions are zero-based component indexes: "plain" at 1 is not replaced, which leaves
        // 0, 2 and 3.
        EXPECT_EQ((std::vector<int>{0, 2, 3}), std::vector<int>(positions, positions + 3));
        EXPECT_EQ((std::vector<std::wstring>{year, L"plain", L"8.01.69", c.dict}), textsOf(cell));
        mdlElmdscr_freeAll(&cell);
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    /* nothing to replace */
    MSElementDescr* cell = cellOf({L"plain"});
    int count = -1;
    // The count is set to 0 even on this error return, and the positions array may be null.
    EXPECT_EQ(QX_ERROR, watermarkWrite_replaceTextElmDSP(&cell, w.get(), nullptr, &count));
    EXPECT_EQ(0, count);
    mdlElmdscr_freeAll(&cell);
}

TEST_F(Placeholders, ADateFormatThatGivesNoTextLeavesThePlaceholder)
{
    // An empty format yields no characters, which is reported as an unsupported format.
    gSettings.config.cReplaceTextDateFormatA[0] = 0;
    MSElementDescr* cell = cellOf({L"$DATE$"});
    EXPECT_EQ(QX_ERROR, watermarkWrite_replaceTextElmDSP(&cell, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"$DATE$"}), textsOf(cell));
    EXPECT_TRUE(boxShown(L"ERROR: Unsupported date format."));
    mdlElmdscr_freeAll(&cell);
}

TEST_F(Placeholders, ATextOfSeveralLinesBecomesANode)
{
    /* line spacing: the factor times the text height (1) when scaled, else times the
       master unit; 0 or no number counts as 1 */
    const double masterUnit = qxDgnFile_getUorsByModelRef(model3d);
    struct Case
    {
        const wchar_t* factor;
        const wchar_t* scaled;
        // Text height 1 plus the spacing: factor 2 scaled gives 1 + 2 * 1 = 3, unscaled 1 + 2 *
        // masterUnit.
        double         step;   // from one line's origin to the next
    } cases[] = {
        {L"2", L"1", 1 + 2},
        {L"0", L"1", 1 + 1},
        {L"x", L"1", 1 + 1},
        {L"2", L"0", 1 + 2 * masterUnit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(std::wstring(c.factor) + L" scaled " + c.scaled));
        hostTesting::defineCfgVar(L"_QUILLMARSH_REPLACETEXT_LINESPACING", c.factor, 1);
        hostTesting::defineCfgVar(L"_QUILLMARSH_REPLACETEXT_LINESPACING_SCALED", c.scaled, 1);
        MSElementDescr* cell = cellOf({L"$DICT$"});
        ASSERT_EQ(0, watermarkWrite_replaceTextElement(&cell, cell->h.firstElem, TEXT("Roads 3.2\nKerbs 1.0")));
        // Fetched again after the call, because a node now stands where the single text was.
        MSElementDescr* node = cell->h.firstElem;
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(TEXT_NODE_ELM, node->el.ehdr.type);
        EXPECT_EQ((std::vector<std::wstring>{L"Roads 3.2\nKerbs 1.0"}), textsOf(cell));
        ASSERT_TRUE(node->h.firstElem && node->h.firstElem->h.next);
        DPoint3d first{}, second{};
        ASSERT_EQ(SUCCESS, mdlText_extract(nullptr, &first, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           &node->h.firstElem->el));
        ASSERT_EQ(SUCCESS, mdlText_extract(nullptr, &second, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           &node->h.firstElem->h.next->el));
        // Lines run downwards, so the first origin has the larger y and the difference is
        // positive.
        EXPECT_DOUBLE_EQ(c.step, first.y - second.y);
        mdlElmdscr_freeAll(&cell);
    }
}

/* ---- the valid-watermark table ---- */

TEST_F(Reject, TheTableHoldsEightValidWatermarksAndWarnsWhenFull)
{
    UInt32 first = wmtest::placeCertified();
    UInt32 rejected = first;
    ASSERT_EQ(0, watermark_rejectWaterMark(&rejected, nullptr, 1.0, nullptr, 2));   // not valid: not watched
    addCell({});
    // Nine valid watermarks are one more than the table holds, so the scan must stop at the limit
    // and warn once.
    for (int i = 0; i < 9; ++i)
        wmtest::placeCertified();
    hostTesting::clearEvents();
    ASSERT_EQ(0, watermarkRead_findValidWatermarks());
    EXPECT_EQ(WATERMARK_ARRAY_MAX, watermark_numActive);
    for (int i = 0; i < watermark_numActive; ++i)
        EXPECT_NE(rejected, watermark_active[i].filePos);
    auto messages = centreMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(L"Warning: More than 8 watermarks in the current model.", messages[0].text);
    EXPECT_NE(std::wstring::npos, messages[0].detail.find(L"only supports 8 watermarks per model"));

    /* seven: no warning */
    mdlSystem_closeDesignFile();
    // Only the base fixture is set up again, for a new design file. Reject::SetUp would overwrite
    // savedCross with the changed symbology, and TearDown would then restore the wrong values.
    dgntest::DgnFixture::SetUp();
    for (int i = 0; i < 7; ++i)
        wmtest::placeCertified();
    hostTesting::clearEvents();
    ASSERT_EQ(0, watermarkRead_findValidWatermarks());
    EXPECT_EQ(7, watermark_numActive);
    EXPECT_TRUE(centreMessages().empty());
}

TEST_F(Reject, AWatermarkWhoseCrossWasRemovedIsCrossedAgain)
{
    UInt32 pos = wmtest::placeCertified();
    ASSERT_EQ(0, watermark_rejectWaterMark(&pos, nullptr, 1.0, nullptr, 2));
    ASSERT_EQ(1u, added(pos).size());

    /* the cross taken off by hand, the linkages left as they were */
    MSElementDescr *cell = nullptr, *edited = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&cell, pos, model3d, 0, nullptr));
    ASSERT_EQ(SUCCESS, mdlElmdscr_duplicate(&edited, cell));
    // The cross is the second component, after the certified line. All links between the two are
    // cut before freeing, so that only the cross is released and the edited copy stays whole.
    MSElementDescr* cross = edited->h.firstElem->h.next;
    edited->h.firstElem->h.next = nullptr;
    cross->h.previous = nullptr;
    cross->h.myHeader = nullptr;
    mdlElmdscr_freeAll(&cross);
    mdlElmdscr_validate(edited, nullptr);
    // The rewrite needs both the edited copy and the original, so both are freed only afterwards.
    // The cell may move, hence the new pos.
    pos = mdlElmdscr_rewrite(edited, cell, pos);
    mdlElmdscr_freeAll(&cell);
    mdlElmdscr_freeAll(&edited);
    ASSERT_NE(0u, pos);
    ASSERT_TRUE(added(pos).empty());

    // The error only says that the table stayed empty. The scan has still drawn the cross again,
    // as the loop below verifies.
    EXPECT_EQ(QX_ERROR, watermarkRead_findValidWatermarks());   // none valid
    UInt32 eof = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
    int crossed = 0;
    // The new position is not returned, so every later position is tried and those where readBack
    // finds no record are skipped. Exactly one hit shows that the cell was crossed once.
    for (UInt32 at = pos + 1; at < eof; ++at)
    {
        Record r;
        int hashStatus = -1;
        if (wmtest::readBack(at, r.get(), &hashStatus) != 0)
            continue;
        ++crossed;
        EXPECT_EQ(2, r->state);
        EXPECT_EQ(0, hashStatus);
        EXPECT_EQ(1u, added(at).size());
    }
    EXPECT_EQ(1, crossed);
}

} // namespace wmrejecttest
