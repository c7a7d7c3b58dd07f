// A text drawn at an allowed alternative drawing scale matches its feature in the run and
// in the match key-in while the MultiScale switch is on, and only then.
#include "comSymbRead.h"
#include "conformMatch.h"
#include "tests/common/conformRunFixture.h"

namespace conformenginetest {

// Checks that a text at twice a feature's required height matches only while MultiScale is on,
// both in a run and in the match key-in. SetUp adds texts of two and three units, reads the first
// one's height back, and adds a feature that requires half of it. The scale list holds only 2, so
// the larger text stays unmatched with the switch on or off and gives the run a place to stop.
class AlternativeScale : public EngineRun
{
public:
    UInt32 twice = 0, thrice = 0;   // texts twice and three times the feature's height

    void SetUp() override
    {
        EngineRun::SetUp();
        // A fatal failure in the base SetUp returns only from that method, so it has to be tested
        // here.
        if (HasFatalFailure())
            return;
        twice = addTextOfHeight(2);
        thrice = addTextOfHeight(3);
        QXLIB_ELEMENTSYMBOLOGY drawn{};
        readSymbology(twice, &drawn);
        ASSERT_GT(drawn.dTextHeight, 0.0);

        QXLIB_SYMBOLOGYDIALOG& small =
            foresttest::Forest::add(f.head->pNext, "Small Label", 0, QXFEATURE_TYPE_Text)->dialog;   // BUILDINGS
        small.required.iElementType = TEXT_ELM;
        small.checks.iElmTypes[TEXT_ELM] = 1;
        small.checks.iLevel = 1;
        std::strcpy(small.required.cLevelNameA, "FOO");
        small.checks.iTextHeight = 1;
        // Taken from the height as read back: if the text reads as 2, the feature requires 1 and
        // the other text is 3 times too high.
        small.required.dTextHeight = drawn.dTextHeight / 2;
        f.renumber();

        DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
        // With the active scale off and at 1, a match can come only from the list of alternative
        // scales.
        ds.UseScale = false;
        ds.ActiveScale = 1;
        std::strcpy(ds.MultiScales, "2");
    }

    UInt32 addTextOfHeight(double height)
    {
        const double  uors = qxDgnFile_getUnitsByModel(model);
        TextParamWide params{};
        params.just = 2;
        TextSizeParam size{height * uors, height * uors, 0, {}};
        DPoint3d      origin{5, 5, 0};
        MSElement     el;
        EXPECT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"A", &origin, nullptr, &size, &params, nullptr, model));
        mdlElement_setProperties(&el, &foo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, model);
    }
    void readSymbology(UInt32 at, QXLIB_ELEMENTSYMBOLOGY* sym)
    {
        MSElementDescr* dscr = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&dscr, at, model, 0, nullptr));
        // Not an ASSERT, which would return before the descriptor is freed.
        EXPECT_EQ(QX_SUCCESS, qxSymb_readFromElement(dscr, &dscr->el, at, model, sym));
        mdlElmdscr_freeAll(&dscr);
    }
};

TEST_F(AlternativeScale, TheRunAndTheMatchKeyinTakeTheListedScaleOnlyWhileItIsAllowed)
{
    // With the switch on, only the text at three times the height stops the run and the other
    // counts as matched; with it off, both stop it.
    const struct
    {
        Int32                      multiScale;
        std::vector<UInt32>        stops;      // positions
        int                        matched;
        bool                       keyinMatches;
    } cases[] = {
        {1, {thrice}, 1, true},
        {0, {twice, thrice}, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.multiScale ? "alternative scales allowed" : "alternative scales not allowed");
        gSettings.dialog.tools.drawingScale.MultiScale = c.multiScale;
        std::vector<UInt64> expected;
        for (UInt32 at : c.stops)
            expected.push_back(idAt(at));
        EXPECT_EQ(expected, runToEnd());
        EXPECT_EQ(c.matched, count(SCAN_STAT_MATCHED));

        // the key-in pointed at the text drawn at the listed scale, while the run stands at a text
        conform_start(model);
        // The key-in is tried while the run stands at an unmatched element: the larger text in the
        // first case, the smaller one in the second.
        ASSERT_NE(0u, position().unmatchedElementId);
        hostTesting::clearMessageBoxes();
        const int status =
            conformDialog_matchLocatedElement(gSettings.featureForest, gSettings.conformRun.candidateList, twice, model);
        if (c.keyinMatches)
        {
            EXPECT_EQ(0, status);
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        }
        else
        {
            EXPECT_EQ(QX_ERROR, status);
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(L"This element does not match any entries in the loaded Feature Tables.",
                      hostTesting::messageBoxes()[0].text);
        }
    }
}

} // namespace conformenginetest
