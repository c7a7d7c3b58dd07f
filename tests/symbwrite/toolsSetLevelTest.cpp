// Writing a feature onto a descriptor through the Set tools' writer, and creating a level
// that a feature needs.
#include <cstring>
#include <functional>
#include "writerFixture.h"
#include "comConfig.h"
#include "mdl.h"
#include "mdlDialog.h"
#include "qxDialogMsgBox.h"
#include "qxLevel.h"
#include "toolsSet.h"

namespace toolssettest {

using namespace symbwritetest;

const wchar_t kReadOnly[] = L"WARNING: The element could not be rewritten. Please ensure that the active design file "
                            L"is not opened as read-only.";

class ToolsSet : public WriterFixture
{
protected:
    // Owned by the fixture and freed in TearDown. It must be freed before readLine is called again
    // in the same test, since readLine reads into it without freeing.
    MSElementDescr* descr = nullptr;

    void TearDown() override
    {
        mdlElmdscr_freeAll(&descr);
        WriterFixture::TearDown();
    }
    // Puts a line with the given look into the model, then fills both the symbology record and the
    // descriptor from the same position, so that the two describe one element. It returns void
    // because ASSERT macros can't be used in a function that returns a value.
    void readLine(const Look& look)
    {
        UInt32 pos = addLook(look);
        readSymbology(pos);
        ASSERT_NE(0u, mdlElmdscr_read(&descr, pos, model3d, 0, nullptr));
    }
    // Describes a linear feature that checks only colour and level on lines. The required colour 3
    // differs from the 5 that the tests draw with, so a colour of 3 proves a write and a 5 proves
    // that none took place.
    void linear(const char* level)
    {
        feature->iType = QXFEATURE_TYPE_Linear;
        checks.iElmTypes[LINE_ELM] = 1;
        checks.iColour = checks.iLevel = 1;
        required.iColour = 3;
        std::strcpy(required.cLevelNameA, level);
    }
    // Passes the address of descr, so the tests read the outcome from that same member. The status
    // and the done flag are separate results, and the tests check both.
    int run(bool interactive, bool* done, bool applyScale = false, double scale = 1.0)
    {
        return toolsSet_setElmdscrByFeature(&descr, 0, model3d, feature.get(), symbology.get(), applyScale, scale,
                                            interactive, 2, done, 0, nullptr);
    }
};

TEST_F(ToolsSet, SuccessWritesTheDescriptorAndShowsTheLevel)
{
    const LevelId level = createLevel(L"L1");
    gSettings.dialog.conform.iWindow = 2;
    // The level is hidden in view 2 first. Otherwise the check for a displayed level at the end
    // would pass without the writer doing anything.
    ASSERT_EQ(SUCCESS, mdlView_setLevelDisplay(model3d, 2, level, false));
    linear("L1");
    readLine({5, 1, 0});
    bool done = false;
    EXPECT_EQ(SUCCESS, run(true, &done));
    EXPECT_TRUE(done);
    UInt32 colour = 0;
    LevelId now = 0;
    mdlElement_getSymbology(&colour, nullptr, nullptr, &descr->el);
    mdlElement_getProperties(&now, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &descr->el);
    EXPECT_EQ(3u, colour);
    EXPECT_EQ(level, now);
    EXPECT_TRUE(qxLevel_isLevelDisplayed(model3d, 2, level));
    EXPECT_TRUE(boxes().empty());
}

// The element gets the required scale times the drawing scale, 2.0 * 50.0 = 100.0. The feature
// itself must still hold 2.0 afterwards, or a second write would multiply again.
TEST_F(ToolsSet, TheDrawingScaleAppliesOnlyWhileWriting)
{
    // The style must exist in the file, since a missing custom style makes the write fail, as
    // FailedWrites shows.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 9, L"DOTS", nullptr, 0));
    linear("Default");
    checks.iStyle = checks.iLineStyleScale = 1;
    std::strcpy(required.cLineStyleA, "DOTS");
    required.dLineStyleScale = 2.0;
    required.iLineStyleScaleByDrawingScale = 1;
    readLine({5, 1, 0});
    bool done = false;
    EXPECT_EQ(SUCCESS, run(false, &done, true, 50.0));
    EXPECT_TRUE(done);
    LineStyleParams params;
    mdlLineStyle_extractParams(&params, &descr->el);
    EXPECT_EQ(100.0, params.scale);
    EXPECT_EQ(2.0, required.dLineStyleScale);
}

// Each case must return an error, leave done false and leave the line's colour at 5. They differ
// in which boxes the user sees, and none may appear when the call is not interactive.
TEST_F(ToolsSet, FailedWrites)
{
    struct Case
    {
        const char*          name;
        bool                 interactive;
        // Runs after linear, so a case can add to or override the common feature, or prepare an
        // answer or a capability.
        std::function<void()> setUp;
        std::vector<int>     boxIds;   /* in order; the last -97 is the read-only warning when expected */
        bool                 readOnlyWarning;
    };
    const Case cases[] = {
        {"level refused at the prompt", true, [] { answerPrompt(false, false); }, {-97}, true},
        {"level refused, not interactive", false, [] { hostTesting::setCapability(CAPABILITY_LEVEL_CREATE, false); },
         {}, false},
        // the writer told the user already: no second message
        {"custom style missing", true, [this] { checks.iStyle = 1; std::strcpy(required.cLineStyleA, "DASHX"); },
         {-97}, false},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        // Undoes the capability that the second case switches off, which would otherwise still
        // hold in the third.
        hostTesting::resetCapabilities();
        // Must come before linear, which sets only a few fields and would leave the rest from the
        // previous case.
        std::memset(feature.get(), 0, sizeof *feature);
        linear("MISSING");
        c.setUp();
        // Frees the previous case's descriptor before readLine overwrites the pointer.
        mdlElmdscr_freeAll(&descr);
        readLine({5, 1, 0});
        bool done = false;
        EXPECT_NE(SUCCESS, run(c.interactive, &done)) << c.name;
        EXPECT_FALSE(done) << c.name;
        auto shown = boxes();
        // Ends the test on a wrong count, so that the loop below doesn't read past the expected
        // ids.
        ASSERT_EQ(c.boxIds.size(), shown.size()) << c.name;
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(c.boxIds[i], shown[i].id) << c.name;
        if (c.readOnlyWarning)
        {
            EXPECT_EQ(kReadOnly, shown.back().text) << c.name;
        }
        else if (!shown.empty())
        {
            // The writer's own message has the same id, -97, as the read-only warning, so only the
            // text tells them apart.
            EXPECT_NE(kReadOnly, shown.back().text) << c.name;
        }
        UInt32 colour = 0;
        mdlElement_getSymbology(&colour, nullptr, nullptr, &descr->el);
        EXPECT_EQ(5u, colour) << c.name;
    }
}

class MissingLevel : public WriterFixture
{
protected:
    bool exists(const wchar_t* name) { return mdlLevel_isValidByName(model3d, name) == SUCCESS; }
};

const wchar_t kQuestion[] = L"The level 'NEW' does not exist in this model and is not defined in your active DGNLIB "
                            L"files for the current workspace.\n\nDo you wish to create it now?";

// With the capability off the result is 0x8000 in both modes. The interactive flag decides only
// whether the user is told, and nobody is asked a question that could not be acted on.
TEST_F(MissingLevel, CapabilityOff)
{
    hostTesting::setCapability(CAPABILITY_LEVEL_CREATE, false);
    for (bool interactive : {true, false})
    {
        hostTesting::clearMessageBoxes();
        EXPECT_EQ(0x8000, comConfig_createMissingLevel(L"NEW", interactive, nullptr));
        EXPECT_FALSE(exists(L"NEW"));
        auto shown = boxes();
        ASSERT_EQ(interactive ? 1u : 0u, shown.size());
        if (interactive)
        {
            EXPECT_EQ(-119, shown[0].id);
            EXPECT_EQ(MSGBOX_ICON_INFORMATION, shown[0].icon);
            EXPECT_EQ(L"Note: The level 'NEW' does not exist.\n\nLevel creation has been disabled.", shown[0].text);
        }
    }
    // the host itself refuses as well
    LevelId id;
    EXPECT_EQ(MDLERR_CAPABILITYRESTRICTION, mdlLevel_create(model3d, L"NEW", LEVEL_NULL_CODE, &id));
}

// A null state and a state already set to 1 lead to the same plain question. The cases that answer
// No come first because the level must still be missing for the next one. After Yes it exists and
// would not be asked about again.
TEST_F(MissingLevel, YesNoQuestionWithoutStateOrWithItSet)
{
    char set[4] = {1, 0, 0, 0};
    struct Case { char* state; int answer; int result; bool created; } cases[] = {
        {nullptr, ACTIONBUTTON_NO, 0x8000, false},
        {set, ACTIONBUTTON_NO, 0x8000, false},
        {set, ACTIONBUTTON_YES, 0, true},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(c.result, comConfig_createMissingLevel(L"NEW", true, c.state));
        EXPECT_EQ(c.created, exists(L"NEW"));
        auto shown = boxes();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(-121, shown[0].id);
        EXPECT_EQ(MSGBOX_ICON_QUESTION, shown[0].icon);
        EXPECT_EQ(kQuestion, shown[0].text);
    }
    // The plain question leaves the caller's state as it was.
    EXPECT_EQ(1, set[0]);
}

// A state of 0 brings up the product's prompt instead of the host's question. Refusing comes first
// and leaves the state at 0 and the level missing, which the second call needs. Accepting sets the
// state to 1 and creates the level.
TEST_F(MissingLevel, PromptWithToggleStoresTheToggle)
{
    char state[4] = {};
    answerPrompt(true, false);
    EXPECT_EQ(0x8000, comConfig_createMissingLevel(L"NEW", true, state));
    EXPECT_EQ(0, state[0]);
    EXPECT_FALSE(exists(L"NEW"));

    answerPrompt(true, true);
    EXPECT_EQ(0, comConfig_createMissingLevel(L"NEW", true, state));
    EXPECT_EQ(1, state[0]);
    EXPECT_TRUE(exists(L"NEW"));
    EXPECT_TRUE(boxes().empty());   // the prompt is the product's own dialog, no host box
}

TEST_F(MissingLevel, NotInteractiveCreatesWithoutAsking)
{
    // This call creates the level that the next interactive call then finds, so the order matters.
    EXPECT_EQ(0, comConfig_createMissingLevel(L"NEW", false, nullptr));
    EXPECT_TRUE(exists(L"NEW"));
    // an existing level and an empty name ask nothing either
    EXPECT_EQ(0, comConfig_createMissingLevel(L"NEW", true, nullptr));
    // An empty or null name is refused with the same code as a declined creation, and no box
    // appears even in interactive mode.
    EXPECT_EQ(0x8000, comConfig_createMissingLevel(L"", true, nullptr));
    EXPECT_EQ(0x8000, comConfig_createMissingLevel(nullptr, true, nullptr));
    EXPECT_TRUE(boxes().empty());
}

// The host's own error code is returned in both modes, not the 0x8000 used for a refusal. Only the
// interactive call also shows it.
TEST_F(MissingLevel, FailedCreationReportsTheHostsError)
{
    hostTesting::failNextLevelCreate(MDLERR_FILEEXISTS);
    EXPECT_EQ(MDLERR_FILEEXISTS, comConfig_createMissingLevel(L"NEW", false, nullptr));
    EXPECT_TRUE(boxes().empty());

    // Armed again, because the first failure was used up by the call above.
    hostTesting::failNextLevelCreate(MDLERR_FILEEXISTS);
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    EXPECT_EQ(MDLERR_FILEEXISTS, comConfig_createMissingLevel(L"NEW", true, nullptr));
    EXPECT_FALSE(exists(L"NEW"));
    auto shown = boxes();
    // The first box is the question and the second reports the failure, which is why the checks
    // below use index 1.
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(-119, shown[1].id);
    EXPECT_EQ(MSGBOX_ICON_INFORMATION, shown[1].icon);
    EXPECT_EQ(L"WARNING: Couldn't rewrite level table, error code -702. MicroStation reports the problem as "
              L"follows:\n\nA level with this name or code already exists.",
              shown[1].text);
}

} // namespace toolssettest
