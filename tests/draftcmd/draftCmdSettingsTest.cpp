// The drafting key-ins that set the host's active settings, follow feature chains, place
// by the element drawn last and draw a two-point line.
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "draftCmd.h"
#include "draftState.h"
#include "host/testing.h"
#include "host/testingCallbacks.h"
#include "host/testingCell.h"
#include "host/testingDim.h"
#include "host/testingDgn.h"
#include "host/testingTool.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlDimStyle.h"
#include "mdlLineStyle.h"
#include "mdlCell.h"
#include "mdlParams.h"
#include "mdlState.h"
#include "mdlTcb.h"
#include "qxCell.h"
#include "qxDim.h"
#include "mainCommandTable.h"
#include "mainUtility.h"
#include "mdlInput.h"
#include "mdlParse.h"

namespace draftcmdtest {

using foresttest::Feature;
using foresttest::Forest;

// Collects the texts of the recorded host events of one kind, in the order the record holds them.
// The record outlives a single test, so the fixtures and tests call clearEvents before the action
// they check; otherwise a comparison with a whole list would pick up earlier events too.
std::vector<std::wstring> eventTexts(hostTesting::HostEvent::Kind kind)
{
    std::vector<std::wstring> texts;
    for (const auto& e : hostTesting::events())
        if (e.kind == kind)
            texts.push_back(e.text);
    return texts;
}

/* An active file with an active dimension style "Active". */
class DraftCmdActive : public dgntest::DgnFixture
{
protected:
    // gSettings is global, so the drawing scale is copied here and put back in TearDown; the tests
    // change UseScale and ActiveScale.
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale{};

    void SetUp() override
    {
        // The base class goes first because the style below is created in its file.
        DgnFixture::SetUp();
        hostTesting::resetDimensionStyles();
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        // The key-ins act on the active dimension style and the tests read their results back
        // through the qxDim_getActive functions, so a style must be created, added and made
        // active, in that order, before a test body runs.
        DimensionStylePtr s = DimensionStyle::Create(L"Active", file);
        ASSERT_EQ(SUCCESS, s->Add());
        ASSERT_EQ(SUCCESS, s->SetActive());
        savedScale = gSettings.dialog.tools.drawingScale;
    }
    void TearDown() override
    {
        gSettings.dialog.tools.drawingScale = savedScale;
        hostTesting::resetDimensionStyles();
        DgnFixture::TearDown();
    }
    static double annotationScale()
    {
        // Starts at -1, which no test expects, so a getter that writes nothing shows up as a
        // mismatch. useStyle is there only because the getter takes it.
        double scale = -1;
        bool useStyle = true;
        qxDim_getActiveAnnotationScale(&scale, &useStyle);
        return scale;
    }
};

TEST_F(DraftCmdActive, AnnotationScaleReadsOffAsOneAndEmptyAsZero)
{
    const struct { const MSWChar* arg; double scale; } cases[] = {
        {L"off", 1.0}, {L"2", 2.0}, {L"OFF", 1.0}, {L"", 0.0}, {L"0.5", 0.5}};
    for (const auto& c : cases)
    {
        // Each round starts from 7, a value no row expects, so a key-in that leaves the scale
        // alone fails its own row instead of passing on the result of the row before.
        qxDim_setActiveAnnotationScale(7.0, false);
        draftCmd_setDimAnnotationScale(c.arg);
        EXPECT_DOUBLE_EQ(c.scale, annotationScale()) << "'" << hostTesting::toUtf8(c.arg) << "'";
    }
    // not a number: left as it was
    qxDim_setActiveAnnotationScale(7.0, false);
    draftCmd_setDimAnnotationScale(L"big");
    EXPECT_DOUBLE_EQ(7.0, annotationScale());
}

TEST_F(DraftCmdActive, DimensionTextSizesFollowTheDrawingScale)
{
    // With UseScale on, the argument is multiplied by ActiveScale: 2 * 50 = 100. With it off the
    // 50 plays no part and 2 stays 2. At scale 1 the 2.5 comes back unchanged.
    const struct { bool useScale; double scale; const MSWChar* arg; double width; } cases[] = {
        {true, 50.0, L"2", 100.0}, {false, 50.0, L"2", 2.0}, {true, 1.0, L"2.5", 2.5}};
    for (const auto& c : cases)
    {
        gSettings.dialog.tools.drawingScale.UseScale = c.useScale;
        gSettings.dialog.tools.drawingScale.ActiveScale = c.scale;
        draftCmd_setDimTextWidth(c.arg);
        draftCmd_setDimTextHeight(c.arg);
        double width = 0, height = 0;
        EXPECT_TRUE(qxDim_getActiveTextWidth(&width, false));
        EXPECT_TRUE(qxDim_getActiveTextHeight(&height, false));
        EXPECT_DOUBLE_EQ(c.width, width) << c.useScale << " " << c.scale;
        // The height is compared with the width column because both key-ins were given the same
        // argument under the same scale.
        EXPECT_DOUBLE_EQ(c.width, height);
    }
    // an empty argument changes nothing
    draftCmd_setDimTextWidth(L"");
    double width = 0;
    qxDim_getActiveTextWidth(&width, false);
    // 2.5 is what the last row of the table left behind, so the order of the rows matters to this
    // check.
    EXPECT_DOUBLE_EQ(2.5, width);
}

TEST_F(DraftCmdActive, TerminatorSymbolsTakeTheirKindAndValue)
{
    // The getter calls below share these four variables, so each block checks only what its own
    // key-in should have changed. The kinds seen are 0 for the default, 1 for a character and 2
    // for a cell; -1 is none of them.
    int type = -1;
    MSWChar symbol[4] = L"";
    UInt32 font = 0;
    MSWChar cell[512] = L"";
    draftCmd_setTermSymbolArrowChar(L"A");
    qxDim_getActiveTerminatorSymbolArrow(&type, symbol, &font, cell);
    EXPECT_EQ(1, type);
    EXPECT_EQ(L'A', symbol[0]);

    draftCmd_setTermSymbolDotCell(L"ARROWCELL");
    qxDim_getActiveTerminatorSymbolDot(&type, symbol, &font, cell);
    EXPECT_EQ(2, type);
    EXPECT_STREQ(L"ARROWCELL", cell);

    // The font argument is read as a number: the text "43" must come back as font 43.
    draftCmd_setTermSymbolNoteFont(L"43");
    qxDim_getActiveTerminatorSymbolNote(&type, symbol, &font, cell);
    EXPECT_EQ(43u, font);

    // The arrow was given a character above, so this shows kind 1 going back to 0 and not merely a
    // style that was never touched.
    draftCmd_setTermSymbolArrowDefault(L"");
    qxDim_getActiveTerminatorSymbolArrow(&type, symbol, &font, cell);
    EXPECT_EQ(0, type);
    // the arrow's setting leaves the stroke's alone
    draftCmd_setTermSymbolStrokeChar(L"");
    // An empty character leaves the stroke at kind 0, unlike the letter that gave the arrow kind
    // 1.
    qxDim_getActiveTerminatorSymbolStroke(&type, symbol, &font, cell);
    EXPECT_EQ(0, type);
}

TEST_F(DraftCmdActive, ParametersAndSentKeyins)
{
    // the angle turns only strictly between 90 and 270 degrees
    const struct { double before, after; } angles[] = {{120, 300}, {90, 90}, {270, 270}, {269, 449}, {0, 0}};
    for (const auto& a : angles)
    {
        // Turning adds 180 and does not bring the result back under 360: 120 becomes 300 and 269
        // becomes 449. The ends 90 and 270 are left as they are.
        ActiveParams::SetValue(a.before, ACTIVEPARAM_ANGLE);
        draftCmd_flipTextAngle(nullptr);
        double angle = 0;
        ActiveParams::GetValue(angle, ACTIVEPARAM_ANGLE);
        EXPECT_DOUBLE_EQ(a.after, angle) << a.before;
    }

    // The scale also drives the lowest modifier bit: a non-zero scale turns it on and zero turns
    // it off. The "2" row comes first so that the "0" row has a set bit to clear.
    const struct { const MSWChar* arg; double scale; bool flag; } scales[] = {{L"2", 2.0, true}, {L"0", 0.0, false}};
    for (const auto& s : scales)
    {
        draftCmd_setLineStyleScale(s.arg);
        LineStyleParams params{};
        ActiveParams::GetValue(params, ACTIVEPARAM_LINESTYLEPARAMS);
        EXPECT_DOUBLE_EQ(s.scale, params.scale);
        EXPECT_EQ(s.flag, (params.modifiers & 1u) != 0);
    }

    // 7 is neither of the results expected below, so both calls have to write. A null argument
    // sets the number to 0.
    tcb->textNodeNumber = 7;
    draftCmd_setTextNodeNumber(L"12");
    EXPECT_EQ(12u, tcb->textNodeNumber);
    draftCmd_setTextNodeNumber(nullptr);
    EXPECT_EQ(0u, tcb->textNodeNumber);

    // Emptied again here so that the full comparison below sees only what the colour and dimension
    // style key-ins send.
    hostTesting::clearKeyins();
    draftCmd_setTextStyleColour(L"3");
    UInt32 colour = 0;
    ActiveParams::GetValue(colour, ACTIVEPARAM_COLOR);
    EXPECT_EQ(3u, colour);
    draftCmd_setDimStyleNone(nullptr);
    std::vector<std::wstring> sent;
    for (const auto& k : hostTesting::keyins())
        sent.push_back(k.keyin);
    // The colour key-in sets the active colour itself and also sends its text style settings as
    // one string of two statements, which the host records as a single entry. Two calls therefore
    // give two entries, in call order.
    const std::vector<std::wstring> expected = {L"textstyleset colorflag on; textstyleset colorvalue 3",
                                                L"dimstyle active style:(none)"};
    EXPECT_EQ(expected, sent);
    // a colour that does not read sends nothing
    hostTesting::clearKeyins();
    draftCmd_setTextStyleColour(L"");
    EXPECT_TRUE(hostTesting::keyins().empty());
}

// A drafted feature's statements, sent as the drafting sends them, reach these key-ins
// through their words; the host's own statements beside them stay the host's.
class DraftCmdWords : public DraftCmdActive
{
protected:
    // Shared by the whole suite: it is attached once and kept, while SetUp and TearDown only make
    // it current and clear it again.
    static inline MdlDescP app = nullptr;
    static void SetUpTestSuite()
    {
        // Gtest calls SetUpTestSuite again when a run is repeated; without this guard the same
        // application would be attached a second time.
        if (app)
            return;
        // Static because its address is handed over, and the table then stays valid after this
        // function returns.
        static const MdlResourceTable table = {mainCommandTable_resources, mainCommandTable_resourceCount};
        app = hostTesting::attachApplication(L"DRAFTCMDWORDSTEST", &table);
        hostTesting::setCurrentApplication(app);
        mdlParse_loadCommandTable(L"QUILLMARSH");
        mainUtility_publishCommands();
    }
    void SetUp() override
    {
        DraftCmdActive::SetUp();
        // Needed for each test, since TearDown leaves no application current.
        hostTesting::setCurrentApplication(app);
    }
    void TearDown() override
    {
        hostTesting::setCurrentApplication(nullptr);
        DraftCmdActive::TearDown();
    }
};

TEST_F(DraftCmdWords, AFeaturesStatementsSetTheActiveDimensionStyle)
{
    // Off, so that no size sent below can be multiplied by the drawing scale as the text sizes
    // are. The annotation scale and slant then start at values other than the 2 and 15 that the
    // statements set.
    gSettings.dialog.tools.drawingScale.UseScale = false;
    qxDim_setActiveAnnotationScale(7.0, false);
    ActiveParams::SetValue(0.0, ACTIVEPARAM_TEXTSLANT);
    hostTesting::clearEvents();
    // Six statements travel in one string, split at the semicolons. Annotation scale, stack
    // offset, arrow symbol and slant must end up in the active settings; text color and extension
    // must go on to the host.
    mdlInput_sendSynchronizedKeyinFrom(L"dimension annoscale 2.000000;dimension stackoffset 0.5;"
                                       L"dimension symbol arrow char A;dimension text color 3;"
                                       L"dimension extension off;slant=15.0",
                                       0, -1, nullptr, 418);
    EXPECT_DOUBLE_EQ(2.0, annotationScale());
    EXPECT_DOUBLE_EQ(0.5, qxDim_getActiveStackOffset());
    int type = -1;
    MSWChar symbol[4] = L"";
    UInt32 font = 0;
    MSWChar cell[512] = L"";
    qxDim_getActiveTerminatorSymbolArrow(&type, symbol, &font, cell);
    EXPECT_EQ(L'A', symbol[0]);
    double slant = 0;
    ActiveParams::GetValue(slant, ACTIVEPARAM_TEXTSLANT);
    EXPECT_DOUBLE_EQ(15.0, slant);
    // The whole list is compared, so the test also fails if one of the other four statements is
    // passed to the host as well, or if the two arrive in a different order.
    EXPECT_EQ((std::vector<std::wstring>{L"dimension text color 3", L"dimension extension off"}),
              eventTexts(hostTesting::HostEvent::KeyinHost));
}

// ---- chains and the symbology watch ----------------------------------------------------

class DraftCmdChain : public ::testing::Test
{
protected:
    Forest forest;
    Feature* kerb = nullptr;
    Feature* lip = nullptr;
    // SetUp points the global forest at this fixture's own one. The old pointer and active id must
    // be put back in TearDown, before the fixture is destroyed, or the global would be left
    // pointing into it.
    QXLIB_SYMBOLOGYFEATURE* savedForest = nullptr;
    int savedActive = 0;

    void SetUp() override
    {
        Feature* roads = forest.table("ROADS");
        Feature* kerbs = Forest::group(roads, "Kerbs");
        kerb = Forest::add(kerbs, "Kerb");
        lip = Forest::add(kerbs, "Lip");
        // The ids are read only after this call, once the tree is complete: Lip's id becomes the
        // active feature just below.
        forest.renumber();
        savedForest = gSettings.featureForest;
        savedActive = gSettings.dialog.draft.iActiveFeatureID;
        gSettings.featureForest = forest.head;
        gSettings.dialog.draft.iActiveFeatureID = lip->iId;
        // draft_state is global, so the chain is cleared before each test and again in TearDown.
        draftState_clearChain();
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        draftState_clearChain();
        gSettings.featureForest = savedForest;
        gSettings.dialog.draft.iActiveFeatureID = savedActive;
    }
};

TEST_F(DraftCmdChain, NextFeatureByName)
{
    // The text after "Quillmarsh Draft " is the dotted path through the forest: table, group,
    // feature. No chain has been started yet, so the active feature, Lip, becomes its start.
    draftCmd_chainNextFeature(L"Quillmarsh Draft ROADS.Kerbs.Kerb");
    EXPECT_EQ(kerb->iId, draft_state.nextChainId);
    EXPECT_EQ(lip->iId, draft_state.firstChainId);
    EXPECT_TRUE(draft_state.postPlacePending);

    // a chain already started keeps its start
    gSettings.dialog.draft.iActiveFeatureID = kerb->iId;
    // Kerb is active by now, so a start taken afresh would be Kerb; the start must still be Lip.
    // This variant sets onResetPending where the other sets postPlacePending.
    draftCmd_chainNextFeatureOnReset(L"Quillmarsh Draft ROADS.Kerbs.Lip");
    EXPECT_EQ(lip->iId, draft_state.nextChainId);
    EXPECT_EQ(lip->iId, draft_state.firstChainId);
    EXPECT_TRUE(draft_state.onResetPending);

    // no prefix: the wait is set, the chain stays
    draft_state.postPlacePending = false;
    draftCmd_chainNextFeature(L"place line");
    EXPECT_TRUE(draft_state.postPlacePending);
    EXPECT_EQ(lip->iId, draft_state.nextChainId);
    EXPECT_TRUE(eventTexts(hostTesting::HostEvent::Error).empty());

    // unknown: both ids cleared, the wait cleared, the error line says which
    draftCmd_chainNextFeature(L"Quillmarsh Draft ROADS.X");
    EXPECT_EQ(0, draft_state.nextChainId);
    EXPECT_EQ(0, draft_state.firstChainId);
    EXPECT_FALSE(draft_state.postPlacePending);
    // The message holds the path with its prefix cut off. Comparing the full list also proves that
    // just one error was raised.
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: Couldn't find next feature to draft 'ROADS.X'"},
              eventTexts(hostTesting::HostEvent::Error));

    // nothing to go on fails
    draft_state.postPlacePending = true;
    draftCmd_chainNextFeature(L"");
    EXPECT_FALSE(draft_state.postPlacePending);
}

TEST_F(DraftCmdChain, RestartChecksTheChainStartStillExists)
{
    draftCmd_chainRestart(nullptr);   // no start
    EXPECT_FALSE(draft_state.postPlacePending);

    // The start is written directly, without a chain key-in, so that the restart is tested by
    // itself. Both variants accept the same start and differ only in the flag they set.
    draft_state.firstChainId = kerb->iId;
    draftCmd_chainRestart(nullptr);
    EXPECT_TRUE(draft_state.postPlacePending);
    draftCmd_chainRestartOnReset(nullptr);
    EXPECT_TRUE(draft_state.onResetPending);
    EXPECT_TRUE(eventTexts(hostTesting::HostEvent::Error).empty());

    draft_state.firstChainId = 12;   // deleted meanwhile
    // The next id is a feature that does exist, so its going to 0 shows that a lost start clears
    // the whole chain and not only the id that failed.
    draft_state.nextChainId = kerb->iId;
    draftCmd_chainRestart(nullptr);
    EXPECT_FALSE(draft_state.postPlacePending);
    EXPECT_EQ(0, draft_state.firstChainId);
    EXPECT_EQ(0, draft_state.nextChainId);
    // Here the message gives the id where the lookup by name gave a path.
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: Couldn't find next feature to draft with ID: 12"},
              eventTexts(hostTesting::HostEvent::Error));
}

TEST_F(DraftCmdChain, SymbologyWatchRegistersAndRemovesTheCallback)
{
    // Cleared so that the two entries counted below come from this test's on and off calls.
    hostTesting::clearCallbackRegistrations();
    draftCmd_watchSymbologyOn(nullptr);
    EXPECT_EQ(1, draft_state.watchSymbology);
    draftCmd_watchSymbologyOff(nullptr);
    EXPECT_EQ(0, draft_state.watchSymbology);
    const auto& regs = hostTesting::callbackRegistrations();
    // Asserted, not just expected, because both entries are indexed next. On and off go through
    // the same registration; off is recorded with no function set.
    ASSERT_EQ(2u, regs.size());
    EXPECT_EQ("SystemCallback::SetSymbologyChangedFunction", regs[0].name);
    EXPECT_TRUE(regs[0].set);
    EXPECT_EQ("SystemCallback::SetSymbologyChangedFunction", regs[1].name);
    EXPECT_FALSE(regs[1].set);
}

// ---- the element drawn last ------------------------------------------------------------

class DraftCmdLast : public dgntest::DgnFixture
{
protected:
    Forest forest;
    Feature* label = nullptr;
    QXLIB_SYMBOLOGYFEATURE* savedForest = nullptr;
    int savedActive = 0;
    // A full copy, because the text origin key-in writes its point and count into these global
    // settings.
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS savedText{};

    void SetUp() override
    {
        DgnFixture::SetUp();
        Feature* roads = forest.table("ROADS");
        label = Forest::add(roads, "Label", 0, QXFEATURE_TYPE_Text);
        forest.renumber();
        savedForest = gSettings.featureForest;
        savedActive = gSettings.dialog.draft.iActiveFeatureID;
        savedText = gSettings.dialog.tools.draftTextSettings;
        gSettings.featureForest = forest.head;
        gSettings.dialog.draft.iActiveFeatureID = label->iId;
        draftState_clearChain();
        // a two-segment line added last
        MSElement el;
        // The last segment runs straight up from (10,0) to (10,5) and the first along x from the
        // origin. The expected positions and angles in the tests below follow from these points.
        const DPoint3d pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
        ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
        const UInt32 pos = mdlElement_add(&el);
        ASSERT_NE(0u, pos);
        // Takes the place of real drafting by filling in the record of the last element, both
        // overall and for the linear type. The model is stored beside it because the position is
        // only meaningful within that model.
        draft_lastElement.lastAdded = draft_lastElement.lastAddedByType[QXFEATURE_TYPE_Linear] = pos;
        draft_lastElement.model = mdlModelRef_getActive();
    }
    void TearDown() override
    {
        draftState_clearChain();
        gSettings.dialog.tools.draftTextSettings = savedText;
        gSettings.featureForest = savedForest;
        gSettings.dialog.draft.iActiveFeatureID = savedActive;
        DgnFixture::TearDown();
    }
};

TEST_F(DraftCmdLast, TextOriginByMode)
{
    // count and point are what NumPoints and pointsSA1 should hold afterwards. Mode 2 takes the
    // line's end and mode 4 its start. With the offset on, (10,5) moves by (1.5,-2) to (11.5,3).
    struct Case
    {
        const MSWChar* mode;
        bool           offset;
        int            count;
        DPoint3d       point;
    } cases[] = {
        {L"2", false, 1, {10, 5, 0}},
        {L"4", false, 1, {0, 0, 0}},
        {L"2", true, 1, {11.5, 3, 0}},
        {L"3", false, 4, {-1, -1, -1}},   // nothing
        {L"9", false, 4, {-1, -1, -1}},   // no such mode
    };
    // The distances are set for all rows, so the rows with the check off also prove that it is the
    // check, not the distances, that switches the offset on.
    label->dialog.dTextOffsetX = 1.5;
    label->dialog.dTextOffsetY = -2;
    for (const Case& c : cases)
    {
        DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& text = gSettings.dialog.tools.draftTextSettings;
        // Reset in each round to values that a placed origin does not give: success sets the count
        // to 1, so 4 and -1 surviving means that nothing was written.
        text.NumPoints = 4;
        text.pointsSA1 = {-1, -1, -1};
        label->dialog.checks.iTextOffset = c.offset;
        draftCmd_textOriginFromLastElement(c.mode);
        SCOPED_TRACE(hostTesting::toUtf8(c.mode));
        EXPECT_EQ(c.count, text.NumPoints);
        EXPECT_DOUBLE_EQ(c.point.x, text.pointsSA1.x);
        EXPECT_DOUBLE_EQ(c.point.y, text.pointsSA1.y);
    }
}

TEST_F(DraftCmdLast, NothingWithoutATextFeatureOrALastElementInTheActiveModel)
{
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& text = gSettings.dialog.tools.draftTextSettings;
    text.NumPoints = 2;
    // Mode 2 gives an origin in the test above, so here only the feature type can be what stops
    // it. The type is then put back, leaving the model as the one difference in the second half.
    label->dialog.iType = QXFEATURE_TYPE_Linear;
    draftCmd_textOriginFromLastElement(L"2");
    EXPECT_EQ(2, text.NumPoints);
    label->dialog.iType = QXFEATURE_TYPE_Text;
    draft_lastElement.model = model2d;
    draftCmd_textOriginFromLastElement(L"2");
    EXPECT_EQ(2, text.NumPoints);
}

// Cells at the ends of the last linear element: the end cell turned 180 degrees from the
// last segment, the start cell along the first; they are added on the data point.
class DraftCmdCells : public DraftCmdLast
{
protected:
    // Filled by the observer with the file position of each element written, then read back by
    // cellsAdded.
    std::vector<UInt32> added;
    int observer = 0;
    void SetUp() override
    {
        DraftCmdLast::SetUp();
        const std::filesystem::path cells = dir / "cells";
        std::filesystem::create_directories(cells);
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        DgnFileP lib = nullptr;
        const std::wstring libPath = (cells / "marks.cel").wstring();
        // Builds a cell library with one model, MARK, that holds a short line. It is saved and
        // released before being attached, because the attach goes by path and not by this file
        // object.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, libPath.c_str(), true));
        ModelId id = 0;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, lib, L"MARK", MODELTYPE_Normal, true, true));
        DgnModelRefP ref = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, lib, id));
        MSElement el;
        const DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
        ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
        mdlDgnFileObj_free(&lib);
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, libPath.c_str(), nullptr, false, false));
        // The feature's cell kind is Active, so the cell to place comes from this parameter and
        // not from a name on the feature.
        ActiveParams::SetValue(L"MARK", ACTIVEPARAM_CELLNAME);
        label->dialog.iType = QXFEATURE_TYPE_Cell;
        label->dialog.iCellKind = QXFEATURE_CELLKIND_Active;
        // Registered last, so that the elements written while setting up are not collected. The
        // lambda holds this, which is why TearDown must remove it before the fixture goes away.
        observer = hostTesting::observeElementWritten(
            [this](DgnModelRefP, UInt32 pos, const MSElement*, int) { added.push_back(pos); });
    }
    void TearDown() override
    {
        hostTesting::removeDgnObserver(observer);
        // Leaves the placement tool before the cell libraries it may draw on are closed.
        mdlState_startDefaultCommand();
        hostTesting::closeCellLibraries();
        hostTesting::resetCfgVars();
        DraftCmdLast::TearDown();
    }
    /* the origin and the rotation (degrees) of each cell added */
    std::vector<std::pair<DPoint3d, double>> cellsAdded()
    {
        std::vector<std::pair<DPoint3d, double>> out;
        for (UInt32 pos : added)
        {
            MSElement el;
            // Positions that cannot be read or that are not cell headers are skipped, so the
            // result counts cells and not all the elements written.
            if (mdlElement_read(&el, mdlModelRef_getActive(), pos) != SUCCESS || mdlElement_getType(&el) != CELL_HEADER_ELM)
                continue;
            DPoint3d origin{};
            RotMatrix rm{};
            EXPECT_EQ(SUCCESS, mdlCell_extract(&origin, nullptr, &rm, nullptr, nullptr, 0, &el));
            // Takes the angle from the first column of the matrix, where the x axis ends up. For a
            // 270 degree turn that column is (0,-1), atan2 gives -90, and adding 360 makes it 270.
            double degrees = std::atan2(rm.form3d[1][0], rm.form3d[0][0]) * 180.0 / M_PI;
            // The small margin keeps a rotation of zero that came out slightly negative near 0; a
            // plain test against 0 would turn it into almost 360 and fail the comparison.
            if (degrees < -0.001)
                degrees += 360.0;
            out.push_back({origin, degrees});
        }
        return out;
    }
};

TEST_F(DraftCmdCells, PlacementModes)
{
    // Mode 3 places both cells, the end one first; 2 places only the end and 4 only the start. The
    // last segment points at 90 degrees, so the end cell is at 90 + 180 = 270, while the start
    // cell keeps the first segment's 0.
    struct Case
    {
        const MSWChar* mode;
        std::vector<std::pair<DPoint3d, double>> cells;   // origin, degrees
    } cases[] = {
        {L"3", {{{10, 5, 0}, 270.0}, {{0, 0, 0}, 0.0}}},
        {L"2", {{{10, 5, 0}, 270.0}}},
        {L"4", {{{0, 0, 0}, 0.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.mode));
        added.clear();
        draftCmd_placeCellAtLastElement(c.mode);
        EXPECT_TRUE(added.empty());   // nothing before the data point
        // The data point only confirms. It lies well away from the line to show that the cells go
        // to the line's ends and not to the cursor.
        hostTesting::dataPoint({50, 50, 0});
        const auto cells = cellsAdded();
        // Asserted because the loop indexes the expected list by the size of the actual one.
        ASSERT_EQ(c.cells.size(), cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
        {
            EXPECT_NEAR(c.cells[i].first.x, cells[i].first.x, 1e-9);
            EXPECT_NEAR(c.cells[i].first.y, cells[i].first.y, 1e-9);
            EXPECT_NEAR(c.cells[i].second, cells[i].second, 1e-6);
        }
    }
    // a feature of another type, or mode 1, places nothing
    added.clear();
    draftCmd_placeCellAtLastElement(L"1");
    // Changed only after the mode 1 call, so that call is turned down for its mode and the next
    // one for its type. One data point then serves to check both.
    label->dialog.iType = QXFEATURE_TYPE_Text;
    draftCmd_placeCellAtLastElement(L"3");
    hostTesting::dataPoint({50, 50, 0});
    EXPECT_TRUE(added.empty());
}

TEST(DraftCmdCellInteractive, TheFlagAndItsField)
{
    // The argument drives the interactive bit and a small field that starts at bit 14. "1" and "2"
    // set the bit and store their number; "0" empties the field but leaves the bit; unknown text
    // such as "x" clears the bit and keeps the field. The 0x40 row shows that unrelated bits
    // survive.
    const struct { const MSWChar* arg; UInt32 before, after; } cases[] = {
        {L"ON", 0, TCB_CELLTOOL_INTERACTIVE},
        {L"on", 2u << 14, TCB_CELLTOOL_INTERACTIVE | (2u << 14)},   // the field stays
        {L"1", 0, TCB_CELLTOOL_INTERACTIVE | (1u << 14)},
        {L"2", 0x40, 0x40 | TCB_CELLTOOL_INTERACTIVE | (2u << 14)},
        {L"0", TCB_CELLTOOL_INTERACTIVE | (2u << 14), TCB_CELLTOOL_INTERACTIVE},
        {L"x", TCB_CELLTOOL_INTERACTIVE | (1u << 14), 1u << 14},
        {L"OFF", TCB_CELLTOOL_INTERACTIVE, 0},
        {L"3", TCB_CELLTOOL_INTERACTIVE, 0},
    };
    // There is no fixture here, so the global flags are saved and restored by hand.
    const UInt32 saved = tcb->cellToolFlags;
    for (const auto& c : cases)
    {
        tcb->cellToolFlags = c.before;
        draftCmd_setCellInteractive(c.arg);
        EXPECT_EQ(c.after, tcb->cellToolFlags) << hostTesting::toUtf8(c.arg);
    }
    tcb->cellToolFlags = saved;
}

// ---- the two-point line ------------------------------------------------------------------

class DraftCmdLine : public dgntest::DgnFixture
{
protected:
    std::vector<UInt32> added;
    int observer = 0;
    void SetUp() override
    {
        DgnFixture::SetUp();
        // Cleared so that lastPrompt cannot return a prompt left by an earlier test.
        hostTesting::clearEvents();
        // the tool only adds, so every write is an addition
        observer = hostTesting::observeElementWritten(
            [this](DgnModelRefP, UInt32 pos, const MSElement*, int) { added.push_back(pos); });
    }
    void TearDown() override
    {
        hostTesting::removeDgnObserver(observer);
        // Ends the line tool, which would otherwise still be running when the base class takes the
        // file down.
        mdlState_startDefaultCommand();
        DgnFixture::TearDown();
    }
    std::wstring lastPrompt()
    {
        std::vector<std::wstring> prompts = eventTexts(hostTesting::HostEvent::Prompt);
        // Gives an empty string when no prompt was shown, so a missing prompt fails the comparison
        // instead of calling back on an empty vector.
        return prompts.empty() ? L"" : prompts.back();
    }
};

TEST_F(DraftCmdLine, TwoPointsMakeALineAndTheToolStartsAgain)
{
    draftCmd_placeTwoPointLine(nullptr);
    EXPECT_EQ(L"Define start point", lastPrompt());
    EXPECT_TRUE(hostTesting::moveCursor({3, 3, 0}).empty());   // nothing to draw before a point

    hostTesting::dataPoint({0, 0, 0});
    EXPECT_EQ(L"Define end point", lastPrompt());
    // With one point set, moving the cursor draws a single temporary line; the check on added
    // confirms that this preview writes nothing to the file.
    std::vector<hostTesting::DynamicsDrawing> drawn = hostTesting::moveCursor({4, 2, 0});
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(DRAW_MODE_TempDraw, drawn[0].drawMode);
    EXPECT_TRUE(added.empty());

    hostTesting::dataPoint({4, 2, 0});
    ASSERT_EQ(1u, added.size());
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, mdlModelRef_getActive(), added[0]));
    DPoint3d points[2];
    int count = 2;
    ASSERT_EQ(SUCCESS, mdlLinear_extract(points, &count, &el, mdlModelRef_getActive()));
    EXPECT_DOUBLE_EQ(0.0, points[0].x);
    EXPECT_DOUBLE_EQ(4.0, points[1].x);
    EXPECT_DOUBLE_EQ(2.0, points[1].y);
    // After the second point the tool asks for a start point again and is still the running
    // primitive, so the next line needs no new key-in.
    EXPECT_EQ(L"Define start point", lastPrompt());
    EXPECT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
}

TEST_F(DraftCmdLine, AResetForgetsTheFirstPoint)
{
    draftCmd_placeTwoPointLine(nullptr);
    hostTesting::dataPoint({0, 0, 0});
    hostTesting::reset();
    EXPECT_EQ(L"Define start point", lastPrompt());
    EXPECT_TRUE(hostTesting::moveCursor({3, 3, 0}).empty());
    // Had the reset kept (0,0), this point would have completed a line from there. It must only be
    // stored, and (6,5) then completes the one line counted at the end.
    hostTesting::dataPoint({5, 5, 0});
    EXPECT_TRUE(added.empty());   // the first point after the reset starts a new line
    hostTesting::dataPoint({6, 5, 0});
    EXPECT_EQ(1u, added.size());
}

} // namespace draftcmdtest
