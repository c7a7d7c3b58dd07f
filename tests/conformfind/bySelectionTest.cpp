// Find by selection: the feature's matches one at a time, the end of the model, and the
// walk that passes by elements which also conform.
#include <memory>
#include "conformFind.h"
#include "findFixture.h"
#include "mdlDialog.h"

namespace conformfindtest {

using conformenginetest::beginsWith;
using conformenginetest::endsWith;

// Drives conformFind_bySelection through the fixture's drawing and checks where the run stopped,
// what is selected and what the user was told. A first call starts at file position 0, and later
// calls go on from the position the last stop left. The run's position, the last found id and the
// settings carry over from one call to the next, so the order of calls matters. Answers to message
// boxes are queued before the call that raises them.
constexpr const wchar_t* kShowConformingTitle = L"Show Conforming Features?";

class BySelection : public FindRun
{
public:
    // The search writes the id of the element it found here, and the next call in the same test
    // gets it back as it was left.
    UInt64 lastId = 0;
    UInt32 offset = 0;

    // the find tool's call: the given feature from a start position, interactive
    int find(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 start, bool skipConforming, bool interactive = true)
    {
        // The arguments are positional: interactive is the fourteenth, the feature the eighteenth
        // and skipConforming the twenty-first; the rest stay fixed for these tests.
        return conformFind_bySelection(start, 0, &lastId, &offset, false, false, false, false, false, false, false,
                                       false, false, interactive, nullptr, false, nullptr, feature, 0.0, 0.0,
                                       skipConforming, false);
    }
    int findNext(QXLIB_SYMBOLOGYFEATURE* feature, bool skipConforming)
    {
        // Needs an earlier find that stopped, since the start is the resume position which that
        // stop left in the run.
        return find(feature, position().resumeFilePos, skipConforming);
    }

    // a feature of its own, outside the tables: the Kerb's level alone (any colour and weight)
    std::unique_ptr<QXLIB_SYMBOLOGYFEATURE> looseFeature(const char* level)
    {
        // Copies the whole structure, so the loaded Kerb keeps its own settings when the copy is
        // changed.
        auto loose = std::make_unique<QXLIB_SYMBOLOGYFEATURE>(*featureNamed("Kerb"));
        // The copy still carries Kerb's links; without clearing them a walk from the loose feature
        // could go on into the loaded tables.
        loose->pNext = loose->pPrevious = loose->pFirstChild = loose->pParent = nullptr;
        std::strcpy(loose->dialog.cNameA, "Loose");
        std::strcpy(loose->dialog.required.cLevelNameA, level);
        // With colour and weight unchecked the feature takes in the heavy line as well, which the
        // loaded Kerb refuses.
        loose->dialog.checks.iColour = loose->dialog.checks.iWeight = 0;
        return loose;
    }

    static std::vector<std::wstring> boxTitles()
    {
        std::vector<std::wstring> out;
        // A box without a title is listed by its id, so the not-found box shows up as "-120".
        for (const auto& box : hostTesting::messageBoxes())
            out.push_back(box.title.empty() ? std::to_wstring(box.id) : box.title);
        return out;
    }
};

TEST_F(BySelection, FindsTheFeaturesMatchesOneAtATimeThenEndsTheModel)
{
    QXLIB_SYMBOLOGYFEATURE* kerbFeature = featureNamed("Kerb");
    ASSERT_NE(nullptr, kerbFeature);

    ASSERT_EQ(0, find(kerbFeature, 0, false));
    EXPECT_EQ(idAt(kerbLine), position().unmatchedElementId);
    EXPECT_EQ(idAt(kerbLine), lastId);
    EXPECT_EQ(L"Found 'ROADS.Kerbs.Kerb'", messageCentre().back());
    EXPECT_TRUE(selected(kerbLine));

    // Goes on from the first stop; a start at 0 would give the first Kerb line again.
    ASSERT_EQ(0, findNext(kerbFeature, false));
    EXPECT_EQ(idAt(kerb2), position().unmatchedElementId);
    EXPECT_EQ(idAt(kerb2), lastId);
    EXPECT_TRUE(selected(kerb2));
    EXPECT_FALSE(selected(kerbLine));   // the earlier stop's display ended

    // The drawing holds two lines that match Kerb, so the third search reaches the end and returns
    // an error instead of an element.
    EXPECT_EQ(QX_ERROR, findNext(kerbFeature, false));
    EXPECT_EQ(L"End of design file.", messageCentre().back());
    EXPECT_FALSE(selected(kerb2));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());   // the not-found box is for skip-conforming finds
    EXPECT_FALSE(gSettings.dialog.tools.scan.biInMultiFind);
}

TEST_F(BySelection, AFindFromTheStartForgetsTheLastFoundElement)
{
    QXLIB_SYMBOLOGYFEATURE* kerbFeature = featureNamed("Kerb");
    ASSERT_EQ(0, find(kerbFeature, 0, false));
    // lastId still holds the Kerb line's id here. If a start at 0 took that element as already
    // found, the search would go past it to kerb2.
    ASSERT_EQ(0, find(kerbFeature, 0, false));
    EXPECT_EQ(idAt(kerbLine), position().unmatchedElementId);
}

TEST_F(BySelection, WithoutInteractionTheElementIsFoundButNotShown)
{
    // The result and the position are the same as in an interactive find; only the selection and
    // the message are left out.
    ASSERT_EQ(0, find(featureNamed("Kerb"), 0, false, false));
    EXPECT_EQ(idAt(kerbLine), position().unmatchedElementId);
    EXPECT_FALSE(selected(kerbLine));
    EXPECT_TRUE(messageCentre().empty());
}

TEST_F(BySelection, SkippingEveryConformingElementEndsWithTheNotFoundBox)
{
    // every Kerb line matches the loaded Kerb, so each is offered; "skip" goes on
    for (int i = 0; i < 2; ++i)
    {
        // Choice 1 is "skip" and counts only with the OK button, so each of the two Kerb lines
        // needs one choice and one button answer.
        hostTesting::pushChoiceAnswer(1);
        hostTesting::pushAnswer(ACTIONBUTTON_OK);
    }
    EXPECT_EQ(QX_ERROR, find(featureNamed("Kerb"), 0, true));

    const auto& boxes = hostTesting::messageBoxes();
    // One question for each Kerb line in the drawing, then the untitled box that reports that
    // nothing was found.
    ASSERT_EQ((std::vector<std::wstring>{kShowConformingTitle, kShowConformingTitle, L"-120"}), boxTitles());
    wchar_t asked[256];
    // The text names the element by file position, not by element id, hence kerbLine itself and
    // not idAt(kerbLine).
    std::swprintf(asked, 256, L"A matching element was found at file position %u that also matches defined feature:\n"
                              L" 'ROADS.Kerbs.Kerb'.\n\nDisplay this element?", kerbLine);
    EXPECT_EQ(asked, boxes[0].text);
    EXPECT_TRUE(beginsWith(boxes[2].text, L"A matching Linear feature was not found in the current model with these "
                                          L"settings:\n"))
        << boxes[2].text;
    EXPECT_TRUE(endsWith(boxes[2].text, L"d) There is no active fence to restrict the search area."));
    EXPECT_EQ(L"End of design file.", messageCentre().back());
    // The fixture set this to false; the "skip" answer is kept in the settings after the search
    // has ended.
    EXPECT_TRUE(gSettings.dialog.viewReport.biDontShowConformingElms);
}

TEST_F(BySelection, AConformingElementIsShownOrPassedByAsTheUserChooses)
{
    // the loose feature meets the conforming Kerb line first, then the heavy line, which
    // conforms to nothing and is shown without a question
    struct Case
    {
        const char* what;
        int         promptDisabled;
        bool        dontShow;
        int         answer;        // 0: no box expected
        // 0 shows the element and 1 passes it by.
        int         choice;
        bool        doNotShowAgain;
        bool        showsKerbLine;
        // OK stores the choice: 0 leaves false and 1 leaves true. In the cancel row the flag
        // starts true and is still true afterwards, though the element was shown.
        bool        dontShowAfter;
        // Turns to 1 only in the row where the toggle is set and OK pressed; from then on the
        // stored flag decides without a box, as the last two rows show.
        int         disabledAfter;
    };
    const Case cases[] = {
        {"asked, show", 0, false, ACTIONBUTTON_OK, 0, false, true, false, 0},
        {"asked, skip", 0, false, ACTIONBUTTON_OK, 1, false, false, true, 0},
        {"asked, skip for good", 0, false, ACTIONBUTTON_OK, 1, true, false, true, 1},
        {"asked, cancel shows", 0, true, ACTIONBUTTON_CANCEL, 1, false, true, true, 0},
        {"not asked, show", 1, false, 0, 0, false, true, false, 1},
        {"not asked, skip", 1, true, 0, 0, false, false, true, 1},
    };
    auto loose = looseFeature("KERB");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Ends the run that the case before left stopped at an element.
        conform_stop(true);
        hostTesting::clearMessageBoxes();
        gSettings.dialog.prompts.disabled.iDisplayConformingElms = c.promptDisabled;
        gSettings.dialog.viewReport.biDontShowConformingElms = c.dontShow;
        // Answers are queued only where a box is due; unused ones would stay in the queue for the
        // next case's box.
        if (c.answer)
        {
            hostTesting::pushChoiceAnswer(c.choice);
            hostTesting::pushToggleAnswer(c.doNotShowAgain);
            hostTesting::pushAnswer(c.answer);
        }
        // Succeeds in every case, because the heavy line is there to be found when the Kerb line
        // is passed by.
        ASSERT_EQ(0, find(loose.get(), 0, true));
        EXPECT_EQ(idAt(c.showsKerbLine ? kerbLine : heavy), position().unmatchedElementId);
        EXPECT_EQ(c.answer ? std::vector<std::wstring>{kShowConformingTitle} : std::vector<std::wstring>{},
                  boxTitles());
        EXPECT_EQ(c.dontShowAfter, gSettings.dialog.viewReport.biDontShowConformingElms);
        EXPECT_EQ(c.disabledAfter, gSettings.dialog.prompts.disabled.iDisplayConformingElms);
        // Shows that the box took the choice, the toggle and the button, and that nothing is left
        // over.
        EXPECT_EQ(0u, hostTesting::pendingAnswers());
    }
}

TEST_F(BySelection, AComponentOfAConformingCellIsPassedByWhenSkippingConformingElements)
{
    gSettings.config.bCheckCellComponents = 1;
    auto         doorLines = looseFeature("DOORS");
    // Added after the fixture's elements, so the walk meets the door's lines before it.
    const UInt32 stray = addLine(doors, 0, 0, 7000);

    // the door's first line matches; its cell is the loaded Door
    ASSERT_EQ(0, find(doorLines.get(), 0, false));
    // With components checked the stop is at the line inside the cell, and headerFilePos tells
    // which cell it belongs to.
    EXPECT_EQ(componentId(door, 1), position().unmatchedElementId);
    EXPECT_EQ(door, position().headerFilePos);

    // skipping conforming elements, the door's lines are passed by and the stray line shown
    ASSERT_EQ(0, find(doorLines.get(), 0, true));
    EXPECT_EQ(idAt(stray), position().unmatchedElementId);
    // Zero marks an element that stands outside any cell.
    EXPECT_EQ(0u, position().headerFilePos);
    // The door's lines conform only as parts of their cell, and they are passed by without the
    // question that a conforming line of its own raises.
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(BySelection, WithoutAFeatureOrAReportRowNothingIsFound)
{
    // Called directly because find() gives false for the argument before interactive, which is
    // true here. The feature is null, so there is nothing to search for.
    EXPECT_EQ(QX_ERROR, conformFind_bySelection(0, 0, &lastId, &offset, false, false, false, false, false, false,
                                                false, false, true, true, nullptr, false, nullptr, nullptr, 0.0, 0.0,
                                                true, false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_FALSE(gSettings.dialog.tools.scan.biInMultiFind);
}

} // namespace conformfindtest
