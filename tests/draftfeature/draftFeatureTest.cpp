// Drafting a feature: the statements sent for a key-in text, where a pick goes (place,
// conform change, conform to the selection), drafting by id and the Drafting menu's open
// command, over the ROADS and BUILDINGS tables with the Conform dialog open.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include "draft.h"
#include "draftByRanges.h"
#include "draftDialog.h"
#include "draftState.h"
#include "host/testingTool.h"
#include "mdlInput.h"
#include "mdlOutput.h"
#include "mdlParams.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxDialogMsgBox.h"
#include "tests/common/conformRunFixture.h"

namespace draftfeaturetest {

using hostTesting::HostEvent;
using Feature = QXLIB_SYMBOLOGYFEATURE;

// one key-in as the host received it
struct Sent
{
    std::wstring text;
    // The defaults are those of an ordinary key-in, so an expectation can be written as {L"place
    // line"} and still demands literal 0 and the normal source. A statement sent with other values
    // has to spell all three out.
    int          literal = 0;
    int          source = DRAFT_KEYIN_SOURCE;
    // Comparing all three members means that the right words sent the wrong way still fail. Both
    // the vector comparisons and std::find rely on this operator.
    bool operator==(const Sent& o) const { return text == o.text && literal == o.literal && source == o.source; }
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Sent. Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Sent& s, std::ostream* os)
{
    *os << '"' << hostTesting::toUtf8(s.text) << '"';
    // The extra values appear just when one of them differs from its default, which keeps the
    // usual failure output short.
    if (s.literal || s.source != DRAFT_KEYIN_SOURCE)
        *os << " (literal " << s.literal << ", source " << s.source << ')';
}

// Copies what the host has recorded since the last clearKeyins, in sending order. The record keeps
// growing, so a test that sends more than once clears it between the steps.
std::vector<Sent> sent()
{
    std::vector<Sent> out;
    for (const hostTesting::KeyinRecord& k : hostTesting::keyins())
        out.push_back({k.keyin, k.literal, k.source});
    return out;
}

// The resource table keeps the address of this object, which is why it lives at namespace scope.
// Its title is the one the tests expect to see while no pick has changed it.
const DialogBoxRsc kDrafting = {DRAFTDIALOG_FIRST_ID, L"Drafting Menu", 0, 0, {0, 0, 300, 200}, nullptr, 0};

// Each test gets its own feature forest from EngineRun, with one extra feature to reshape at will
// and an open dialog whose title shows what a pick did. Settings, locks and host records are
// global and outlive a test, so SetUp and TearDown reset those that these tests touch.
class Drafting : public conformenginetest::EngineRun
{
public:
    static void SetUpTestSuite()
    {
        // GoogleTest calls this again when the tests are repeated in one process; the application
        // attached the first time is then kept.
        if (app)
            return;
        // the Conform dialog's and the message boxes' resources and a Drafting dialog whose title a pick changes
        static std::vector<MdlResourceEntry> entries(conformDialog_resources,
                                                     conformDialog_resources + conformDialog_resourceCount);
        // Adding to the end keeps the Conform entries already copied and lets one table serve both
        // sets of dialogs.
        entries.insert(entries.end(), QXLIB_DIALOG_msgBoxResources,
                       QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        entries.push_back({RTYPE_DialogBox, kDrafting.id, &kDrafting, sizeof kDrafting});
        // The table holds a bare pointer into entries, so it is built after the last push_back: a
        // later one could move the storage and leave the pointer dangling. Both are static because
        // the attached application goes on using them after this function returns.
        static const MdlResourceTable table = {entries.data(), int(entries.size())};
        app = hostTesting::attachApplication(L"DRAFTFEATURETEST", &table);
        hostTesting::setCurrentApplication(app);
        mdlDialog_hookPublish(1, conformenginetest::kHooks);
        // Ties the command numbers to their functions, so that a command queued by number can be
        // run by runQueue. The entry with the null function ends the list.
        static const MdlCommandNumber numbers[] = {{draftCmd_draftFeatureById, DRAFT_CMD_DraftFeatureById},
                                                   {draftDialog_openDraftingMenu, DRAFT_CMD_OpenDraftingMenu},
                                                   {nullptr, 0}};
        mdlSystem_registerCommandNumbers(numbers);
    }

    void SetUp() override
    {
        EngineRun::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function alone, so without this
        // check the lines below would work on a forest that may not be there.
        if (HasFatalFailure())
            return;
        kerbFeature = feature_getByFullName(gSettings.featureForest, TEXT("ROADS.Kerbs.Kerb"), true, false);
        ASSERT_NE(nullptr, kerbFeature);
        scratch = foresttest::Forest::add(f.head->pNext, "Scratch");   // under BUILDINGS
        // Renumbering comes after the addition, so that the new feature takes part in it before a
        // test reads scratch->iId.
        f.renumber();
        LevelId level = 0;
        // These two level names are the ones the quoting cases need: one has a blank in it, the
        // other looks like a number.
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Road Edge", 20, &level));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"12", 21, &level));
        // A command type or active feature id left by the test before would change where a pick
        // goes, so the draft settings start from their defaults.
        gSettings.dialog.draft = DICTIONARY_SETTINGS_DRAFT{};
        tcb->toolSettingsFlags = 0;
        drafting = mdlDialog_open(0, kDrafting.id);
        ASSERT_NE(nullptr, drafting);
        // The records are cleared last, so that whatever the set-up and the opening of the dialog
        // produced is not counted among a test's own events.
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
    }

    void TearDown() override
    {
        mdlParams_setLock(520, false);
        tcb->toolSettingsFlags = 0;
        // A test may leave its tool running; starting the default command ends it before the
        // dialog and the forest go away.
        mdlState_startDefaultCommand();
        // The dialog is looked up again instead of using the drafting member, which is null when
        // SetUp stopped early.
        if (MSDialog* db = mdlDialog_find(kDrafting.id, nullptr))
            mdlDialog_closeCommandQueue(db);
        // The close above is merely queued. It has to be carried out here, while the base's
        // objects still exist.
        hostTesting::runQueue();
        EngineRun::TearDown();
    }

    std::wstring title() const
    {
        // The initialiser zeroes the whole buffer and the call is given 255 of its 256 characters,
        // so the text is terminated even at full length.
        MSWChar text[256] = L"";
        mdlWindow_titleGet(text, 255, drafting);
        return text;
    }
    // Returns the recorded events of one kind in their original order, so back() on the result is
    // the latest one.
    static std::vector<HostEvent> events(HostEvent::Kind kind)
    {
        std::vector<HostEvent> out;
        for (const HostEvent& e : hostTesting::events())
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
    static std::vector<std::wstring> boxes(int id)
    {
        std::vector<std::wstring> out;
        // The ids asked for here, -97 and -119, are negative. The casts bring such an id back if
        // it was stored unsigned: 0xFFFFFF9F cast to int is -97 again.
        for (const HostEvent& e : events(HostEvent::MessageBox))
            if (int(e.number) == id || Int64(e.number) == id)
                out.push_back(e.text);
        return out;
    }
    // Feature and id are passed separately, so a test can hand over an id without its feature, or
    // neither. A null feature goes with an empty key-in. The result is that of
    // draft_callByFeature: 0, or QX_ERROR when the pick is refused.
    int pick(Feature* feature, int id, const char* name = "Kerb")
    {
        return draft_callByFeature(drafting, gSettings.featureForest, feature, name,
                                   feature ? feature->dialog.cKeyinA : "", id);
    }
    // only the model "Plan" allows the feature
    static void restrictToPlan(Feature* feature)
    {
        // The switch turns the model check on and the name below is what it compares with; the
        // tests that use this expect their own model to be refused.
        feature->dialog.checks.iModelName = 1;
        std::strcpy(feature->dialog.required.cModelNameA, "Plan");
    }

    // The forest owns both features, so these pointers are good for one test and are looked up
    // afresh in the next SetUp.
    Feature*  kerbFeature = nullptr;
    Feature*  scratch = nullptr;
    MSDialog* drafting = nullptr;
};

/* ---- statement rewriting ---- */

TEST_F(Drafting, StatementsAreRewrittenAndSentInOrder)
{
    // A row states every input the loop sets, so the rows do not depend on one another and can be
    // reordered or extended freely.
    struct Case
    {
        const char*       what;
        int               type;        // of the drafted feature
        int               cellMode;    // its cell drawing-scale mode
        int               textMethod;  // its text placement method
        // With this off, or with a scale of exactly 1, "as=2" goes out as typed. With a real scale
        // the number is written anew with six decimals, even where the cell mode leaves its value
        // alone: "xs=2,3" becomes "xs=2.000000" in mode 1.
        bool              useScale;
        double            scale;
        bool              annotation;  // lock 520 on and the model's annotation scale 100
        const char*       keyin;
        std::vector<Sent> want;
    };
    const int  cell = QXFEATURE_TYPE_Cell, text = QXFEATURE_TYPE_Text, note = QXFEATURE_TYPE_Note;
    // Some results worked out: at scale 50, "xs=2,3" gives 2 x 50 = 100 and loses the part after
    // the comma, while "as=0" counts as 1 and gives 50. At scale 10 a line spacing of 1.5 becomes
    // 15 and a note's text size 2 becomes 20. An annotation scale of 100 turns a height of 2.5
    // into 0.025.
    const Case cases[] = {
        {"drawing scale off", cell, 0, 0, false, 50, false, "as=2", {{L"as=2"}}},
        {"a scale of exactly 1", cell, 0, 0, true, 1.0, false, "as=2", {{L"as=2"}}},
        {"cell mode 0 scales, 0 reads as 1", cell, 0, 0, true, 50, false, "xs=2,3;as=0",
         {{L"xs=100.000000"}, {L"as=50.000000"}}},
        {"cell mode 1 never scales", cell, 1, 0, true, 50, false, "xs=2,3", {{L"xs=2.000000"}}},
        {"line spacing scales", cell, 0, 0, true, 10, false, "ls=1.5", {{L"ls=15.000000"}}},
        {"...but not after At Least", cell, 0, 0, true, 10, false, "lspace At Least;ls=1.5",
         {{L"lspace At Least"}, {L"ls=1.500000"}}},
        {"colour name, quoted level", cell, 0, 0, false, 1, false, "co=3;lv=Road Edge;place line",
         {{L"active color 3"}, {L"co=3"}, {L"lv=\"Road Edge\""}, {L"place line"}}},
        {"a numeric level is quoted, a plain one not", cell, 0, 0, false, 1, false, "lv=12;lv=KERB",
         {{L"lv=\"12\""}, {L"lv=KERB"}}},
        {"one statement a line", cell, 0, 0, false, 1, false, "lv=KERB;\r\nwt=2;\nplace line;\n",
         {{L"lv=KERB"}, {L"wt=2"}, {L"place line"}}},
        {"the text goes last, place text twice", text, 0, 1, false, 1, false, "string='Main St';place text",
         {{L"place text", 1, DRAFT_KEYIN_SOURCE_LITERAL}, {L"place text"}, {L"Main St"}}},
        {"only the enclosing quotes go", text, 0, 2, false, 1, false, "string=\"O'Brien St\";quillmarsh draftcmd placetext",
         {{L"quillmarsh draftcmd placetext"}, {L"O'Brien St"}}},
        {"method 0 keeps the whole string statement", text, 0, 0, false, 1, false,
         "string='Main St';place dialogtext icon", {{L"place dialogtext icon"}, {L"string='Main St'"}}},
        {"annotation scale divides", cell, 0, 0, false, 1, true, "dimension text height 2.5",
         {{L"dimension text height 0.025000"}}},
        {"a note also gets the scaled text size", note, 0, 0, true, 10, false, "dimension text width 2",
         {{L"dimension text width 2"}, {L"tw=20.000000"}}},
        {"style names trimmed and quoted", cell, 0, 0, false, 1, false, "dimstyle active  Road ",
         {{L"dimstyle active \"Road\""}}},
        {"place note drops the rest", note, 0, 0, false, 1, false, "place note x", {{L"place note"}}},
        {"a second-character comma goes as it is", cell, 0, 0, true, 50, false, "a,b", {{L"a,b"}}},
    };
    for (const Case& c : cases)
    {
        QXLIB_SYMBOLOGYDIALOG& d = scratch->dialog;
        d.iType = c.type;
        d.required.iDraftScaleMode = c.cellMode;
        d.biTextPlaceCommand = UInt8(c.textMethod);
        gSettings.dialog.tools.drawingScale.UseScale = c.useScale;
        gSettings.dialog.tools.drawingScale.ActiveScale = c.scale;
        // The lock and the model's own flag and scale are switched together, and are switched off
        // again for the rows without annotation.
        mdlParams_setLock(520, c.annotation);
        ModelInfo info{};
        // The model's information is read first and written back with two members changed, so its
        // other properties stay as they were.
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model));
        info.annotationScaleFlag = c.annotation;
        info.annotationScale = c.annotation ? 100 : 1;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model, &info));
        // Clearing inside the loop keeps the statements of earlier rows out of this row's
        // comparison.
        hostTesting::clearKeyins();

        EXPECT_EQ(0, draft_callFeatureKeyin(c.keyin, scratch->iId)) << c.what;
        EXPECT_EQ(c.want, sent()) << c.what;
    }
}

TEST_F(Drafting, WithoutTheFeatureItsRewritesAreOff)
{
    // A scale of 50 is active, yet with feature id 0 the value stays 2 and is just reformatted.
    // The string statement also stays whole and in its place, since no text method applies.
    gSettings.dialog.tools.drawingScale.UseScale = true;
    gSettings.dialog.tools.drawingScale.ActiveScale = 50;
    EXPECT_EQ(0, draft_callFeatureKeyin("xs=2;string='A'", 0));
    const std::vector<Sent> want = {{L"xs=2.000000"}, {L"string='A'"}};
    EXPECT_EQ(want, sent());

    hostTesting::clearKeyins();
    // An empty or null text is an error even with a valid feature id, in contrast to the id 0
    // above, which still sends.
    EXPECT_EQ(QX_ERROR, draft_callFeatureKeyin("", scratch->iId));
    EXPECT_EQ(QX_ERROR, draft_callFeatureKeyin(nullptr, scratch->iId));
    EXPECT_TRUE(sent().empty());
}

TEST_F(Drafting, AForcedColourMatchFollowsTheTextStatementsLast)
{
    // The colour statement depends on the feature's own data, so the colour, level and text style
    // are filled in once and the rows vary just the two conditions under test.
    QXLIB_SYMBOLOGYDIALOG& d = scratch->dialog;
    d.iType = QXFEATURE_TYPE_Text;
    d.checks.iColour = 1;
    d.required.iColour = 3;
    std::strcpy(d.required.cLevelNameA, "TEXT");
    d.checks.iTextStyle = 1;
    std::strcpy(d.required.cTextStyleA, "STD");
    const Int32 styleColour = 0x8;   // the style's colour may not be overridden
    struct Case
    {
        const char* what;
        bool        force;
        Int32       differences;
        bool        follows;
    };
    const Case cases[] = {
        {"forced, style keeps its colour", true, styleColour, true},
        {"not forced", false, styleColour, false},
        {"the style's colour may be overridden", true, 0, false},
    };
    for (const Case& c : cases)
    {
        // Both conditions are needed: the match must be forced and the style must keep its colour.
        // The other two rows each drop one of them and get no extra statement.
        gSettings.config.bTextForceColourOverrideMatch = c.force;
        d.required.iTextStyleDifferences = c.differences;
        hostTesting::clearKeyins();
        EXPECT_EQ(0, draft_callFeatureKeyin("place dialogtext icon;lv=TEXT", scratch->iId));
        std::vector<Sent> want = {{L"place dialogtext icon"}, {L"lv=TEXT"}};
        // The 3 in the statement is the feature's required colour, and it comes after the level
        // statement, at the very end.
        if (c.follows)
            want.push_back({L"textstyle color 3"});
        EXPECT_EQ(want, sent()) << c.what;
    }
}

TEST_F(Drafting, MirrorAnglesSteerTheToolSettingsFlags)
{
    struct Case
    {
        UInt32      before;
        const char* keyin;
        UInt32      after;
    };
    // From 0, "aax=180" sets 0x400 and 0x800, while "aay=180" sets 0x400 alone. An angle of zero
    // takes 0x400 off again unless a second bit keeps it: 0x2000 does so for aax, 0x800 for aay.
    // So 0xC00 becomes 0x800 with "aax=0" but stays 0xC00 with "aay=0". An angle of 0.2 counts as
    // zero, and 90 changes nothing.
    const Case cases[] = {
        {0, "aax=180", 0xC00},        {0x400 | 0x800, "aax=0", 0x800},  {0x400 | 0x1000, "aax=0.2", 0x1000},
        {0x400 | 0x2000, "aax=0", 0x2400}, {0, "aay=180", 0x400},     {0x400, "aay=0", 0},
        {0x400 | 0x800, "aay=0", 0xC00},   {0, "aax=90", 0},
    };
    for (const Case& c : cases)
    {
        // The flags are carried over from one key-in to the next, so each row sets its own
        // starting value.
        tcb->toolSettingsFlags = c.before;
        hostTesting::clearKeyins();
        EXPECT_EQ(0, draft_callFeatureKeyin(c.keyin, scratch->iId));
        EXPECT_EQ(c.after, tcb->toolSettingsFlags) << c.keyin << " from 0x" << std::hex << c.before;
        // Steering the flags is a side effect: the statement itself still goes to the host,
        // unchanged.
        const std::vector<Sent> want = {{hostTesting::fromUtf8(c.keyin)}};
        EXPECT_EQ(want, sent()) << c.keyin;
    }
}

/* ---- dispatch ---- */

TEST_F(Drafting, SeparatorsAndUnknownFeaturesDraftNothing)
{
    // The separator is given a key-in that would work, so it is the type alone that stops the
    // pick.
    scratch->dialog.iType = QXFEATURE_TYPE_Separator;
    std::strcpy(scratch->dialog.cKeyinA, "place line");
    EXPECT_EQ(QX_ERROR, pick(scratch, scratch->iId, "-"));
    EXPECT_EQ(L"Drafting Menu", title());

    // With neither a feature nor an id there is nothing to look up, so the user is told. A null
    // feature with a valid id takes the queue instead.
    EXPECT_EQ(QX_ERROR, pick(nullptr, 0, "Gone"));
    const std::vector<std::wstring> unknown = {
        L"Unknown feature activated in Draft menu.\n\nTry reloading the Feature Tables."};
    // Comparing the whole list also shows that the separator picked before raised no such box.
    EXPECT_EQ(unknown, boxes(-97));
    EXPECT_TRUE(sent().empty());
}

TEST_F(Drafting, APickPlacesWhenNoCheckOrSelectionIsGoing)
{
    // Starting from another command type makes the change to Place visible as the work of the
    // pick.
    gSettings.dialog.draft.iActiveCmdType = DRAFT_CMDTYPE_ConformChange;
    EXPECT_EQ(0, pick(kerbFeature, kerbFeature->iId));
    EXPECT_EQ(DRAFT_CMDTYPE_Place, gSettings.dialog.draft.iActiveCmdType);
    EXPECT_EQ(L"Place 'Kerb'", title());
    // The list is kept in a variable because std::find needs both iterators from the same vector.
    // The check is that the level statement is among those sent, not that it is the only one.
    std::vector<Sent> all = sent();
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), Sent{L"lv=KERB"}));
}

TEST_F(Drafting, AnIdWithoutItsFeatureIsDraftedFromTheQueue)
{
    // The pick reports success although nothing has been drafted yet; it has just queued the by-id
    // command with the id as its text.
    EXPECT_EQ(0, pick(nullptr, kerbFeature->iId));
    const std::vector<HostEvent> queued = events(HostEvent::CommandQueued);
    ASSERT_EQ(1u, queued.size());
    EXPECT_EQ(DRAFT_CMD_DraftFeatureById, queued[0].number);
    EXPECT_EQ(std::to_wstring(kerbFeature->iId), queued[0].text);
    EXPECT_TRUE(sent().empty());

    // the queued command sends the key-ins and leaves title and command type alone
    mdlWindow_titleSet(drafting, L"Elsewhere");
    gSettings.dialog.draft.iActiveCmdType = DRAFT_CMDTYPE_ConformChange;
    // The type and title set before this call are deliberately different from what a direct pick
    // would leave, so any change by the queued command would show.
    hostTesting::runQueue();
    std::vector<Sent> all = sent();
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), Sent{L"lv=KERB"}));
    EXPECT_EQ(L"Elsewhere", title());
    EXPECT_EQ(DRAFT_CMDTYPE_ConformChange, gSettings.dialog.draft.iActiveCmdType);

    // no id, an id of nothing: nothing
    hostTesting::clearKeyins();
    // The command is called directly here, so these arguments reach it without the queue. An id
    // that matches no feature is ignored in the same way as an empty argument.
    for (const wchar_t* arg : {L"", L"0", L"999"})
        draftCmd_draftFeatureById(arg);
    draftCmd_draftFeatureById(nullptr);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Drafting, AConformStopTurnsThePickIntoAConformChange)
{
    addLine(kerb, 3, 4);   // a kerb of the wrong weight
    conform_start(model);
    // The rest of the test depends on the check having stopped at the line; a position of 0 would
    // mean there is no element to change.
    ASSERT_NE(0u, gSettings.conformRun.position.unmatchedFilePos);
    hostTesting::clearKeyins();

    // With a stop pending the key-ins are held back: the title and the command type change, but no
    // statement is sent.
    EXPECT_EQ(0, pick(kerbFeature, kerbFeature->iId));
    EXPECT_EQ(DRAFT_CMDTYPE_ConformChange, gSettings.dialog.draft.iActiveCmdType);
    EXPECT_EQ(L"Conform Change to 'Kerb'", title());
    EXPECT_TRUE(sent().empty());

    // a feature the element cannot become: the Conform dialog's refusal is the result
    Feature* door = feature_getByFullName(gSettings.featureForest, TEXT("BUILDINGS.Door"), true, false);
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(QX_ERROR, pick(door, door->iId, "Door"));
    // The count is asserted first so that reading element 0 below is valid.
    ASSERT_EQ(1u, boxes(-97).size());
    // rfind with a start of 0 can match at the beginning alone, so this is a test for a prefix;
    // the rest of the text is left open.
    EXPECT_EQ(0u, boxes(-97)[0].rfind(L"The chosen feature must be a ", 0));
    EXPECT_TRUE(sent().empty());

    // a feature of the model template warns and changes nothing
    restrictToPlan(kerbFeature);
    // The earlier pick changed the title, so it is put back to show that the refused one leaves it
    // alone.
    mdlWindow_titleSet(drafting, L"Drafting Menu");
    EXPECT_EQ(QX_ERROR, pick(kerbFeature, kerbFeature->iId));
    ASSERT_EQ(1u, boxes(-119).size());
    EXPECT_EQ(0u, boxes(-119)[0].rfind(L"WARNING: This feature should only be placed in a design/model matching the "
                                       L"template: 'Plan'.",
                                       0));
    EXPECT_EQ(L"Drafting Menu", title());
    EXPECT_TRUE(sent().empty());
}

TEST_F(Drafting, ASelectionSetIsConformedToThePickedFeature)
{
    // The line has colour 3 and weight 4. No check is started in this test, so it is the selection
    // set that decides where the pick goes.
    const UInt32 line = addLine(kerb, 3, 4);
    mdlDialog_closeCommandQueue(conformDialog_get());
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(line, model, false));
    gSettings.dialog.draft.pDialog = drafting;   // the Drafting dialog is current, showing the forest
    // The slot stores the dialog and the forest as 64-bit integers, hence the casts through
    // uintptr_t. Both belong to this test, which is why the slot is emptied at the end.
    DRAFT_DIALOG_SETTINGS& slot = gSettings.dialog.draft.dialog[0];
    slot.runDialog = static_cast<UInt64>(reinterpret_cast<uintptr_t>(drafting));
    slot.runData = static_cast<UInt64>(reinterpret_cast<uintptr_t>(gSettings.featureForest));
    gSettings.dialog.draft.iActiveFeatureID = kerbFeature->iId;   // as the list's pick sets it

    EXPECT_EQ(0, pick(kerbFeature, kerbFeature->iId));
    EXPECT_EQ(DRAFT_CMDTYPE_ConformSelection, gSettings.dialog.draft.iActiveCmdType);
    EXPECT_EQ(L"Conform to 'Kerb'", title());
    EXPECT_TRUE(sent().empty());
    // The pick has just started the tool and put up its messages. The element is untouched until
    // the data point below.
    hostTesting::ToolRecord tool = hostTesting::tool();
    EXPECT_EQ(hostTesting::ToolRecord::Primitive, tool.kind);
    EXPECT_EQ(3, tool.commandMessage);
    EXPECT_EQ(100, tool.promptMessage);

    // the data point works through the selection and ends the tool
    ASSERT_TRUE(hostTesting::dataPoint());
    EXPECT_TRUE(hostTesting::selection().empty());
    EXPECT_EQ(L"Drafting Menu", title());
    EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
    const std::vector<HostEvent> centre = events(HostEvent::MessageCentre);
    ASSERT_FALSE(centre.empty());
    EXPECT_EQ(L"1 element changed to 'Kerb'.", centre.back().text);
    MSElement el;
    // The element is read from the model again, so the check is on what was stored and not on an
    // old copy.
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, line));
    UInt32 colour = 0, weight = 0;
    mdlElement_getSymbology(&colour, &weight, nullptr, &el);
    EXPECT_EQ(3u, colour);
    EXPECT_EQ(2u, weight);   // the feature's weight replaces the heavy line's
    // gSettings outlives the test while the dialog and the forest do not, so their addresses are
    // removed before TearDown closes and frees them.
    slot = DRAFT_DIALOG_SETTINGS{};
}

TEST_F(Drafting, WithASelectionSetCommandsPlaceAndTemplatesWarn)
{
    const UInt32 line = addLine(kerb, 3, 4);
    mdlDialog_closeCommandQueue(conformDialog_get());
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(line, model, false));

    // A feature of type Command is carried out as a key-in even though elements are selected;
    // nothing is conformed to it.
    scratch->dialog.iType = QXFEATURE_TYPE_Command;
    std::strcpy(scratch->dialog.cKeyinA, "place line");
    EXPECT_EQ(0, pick(scratch, scratch->iId, "Scratch"));
    EXPECT_EQ(DRAFT_CMDTYPE_Place, gSettings.dialog.draft.iActiveCmdType);
    const std::vector<Sent> placed = {{L"place line"}};
    EXPECT_EQ(placed, sent());

    // a refused model: a warning, and 0 while conforming a selection
    hostTesting::clearKeyins();
    restrictToPlan(kerbFeature);
    // The same refusal gives QX_ERROR during a conform stop but 0 here, so a caller cannot tell
    // from the result that nothing was done. The warning box is the sign of it.
    EXPECT_EQ(0, pick(kerbFeature, kerbFeature->iId));
    EXPECT_EQ(1u, boxes(-119).size());
    EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
    EXPECT_TRUE(sent().empty());
    // The selection survives the refusal, so the user can pick another feature for the same
    // elements.
    EXPECT_FALSE(hostTesting::selection().empty());
}

TEST_F(Drafting, ByRangesOnlyWithTheVariableAndTheActiveFeaturesSwitch)
{
    struct Case
    {
        bool variable;
        bool featureSwitch;
        int  id;   // the active feature
        bool want;
    };
    // One row has everything in place, and each of the others takes away a single condition, so a
    // failure points at the condition that is no longer checked.
    const Case cases[] = {
        {true, true, 0, true},    // 0: the scratch feature's id
        {false, true, 0, false},
        {true, false, 0, false},
        {true, true, -1, false},  // no active feature
        {true, true, 999, false}, // an id of nothing
    };
    for (const Case& c : cases)
    {
        gSettings.config.bDraftByRanges = c.variable;
        scratch->dialog.checks.iDraftByRanges = c.featureSwitch;
        // The id of the scratch feature is known only at run time, so 0 stands for it in the
        // table. The values -1 and 999 are used as they are.
        gSettings.dialog.draft.iActiveFeatureID = c.id ? c.id : scratch->iId;
        EXPECT_EQ(c.want, draftByRangesHooks_isFeatureDraftByRanges())
            << c.variable << c.featureSwitch << " id " << c.id;
    }
}

/* ---- walking what a Drafting menu shows ---- */

TEST_F(Drafting, TheMenuWalkSkipsHiddenFeaturesAndRestoresTheCounter)
{
    struct Walk
    {
        // The walk receives this struct as a plain void pointer and adjusts the counter in it, so
        // the array has to stay the first member and the counter its fifth 64-bit word, 32 bytes
        // in.
        UInt64      words[5] = {0, 0, 0, 0, 0};   // the fifth is the depth counter
        std::string seen;
        std::string stopAt;
    };
    // The lambda captures nothing so that it can be passed as a plain callback; all it needs comes
    // through the data pointer.
    const auto visit = [](Feature* feature, void* data) {
        Walk& w = *static_cast<Walk*>(data);
        w.seen += std::string(feature->dialog.cNameA) + ":" + std::to_string(w.words[4]) + " ";
        // Raising the counter makes the children see a depth one higher. The walk puts it back for
        // the next sibling: Kerbs is 1, Kerb and Kerb Dashed are both 2, and Centre Line is 1
        // again.
        ++w.words[4];
        // A result other than 0 ends the walk. An empty stopAt equals none of the names, so the
        // walk then runs to the end.
        return int(w.stopAt == feature->dialog.cNameA);
    };
    Feature* kerbs = kerbFeature->pParent;
    Feature* door = feature_getByFullName(gSettings.featureForest, TEXT("BUILDINGS.Door"), true, false);
    Feature* label = feature_getByFullName(gSettings.featureForest, TEXT("BUILDINGS.Label"), true, false);
    ASSERT_TRUE(door && label);
    struct Case
    {
        const char* what;
        UInt32      kerbsFlags, doorFlags, labelFlags;
        int         menuType;   // 1 full, 0 short
        const char* stopAt;
        const char* seen;
    };
    // A hidden group takes its children with it: without Kerbs, neither Kerb nor Kerb Dashed is
    // visited. When the callback stops at Kerb, that feature is still recorded, but nothing after
    // it.
    const Case cases[] = {
        {"everything", 0, 0, 0, 1, "",
         "ROADS:0 Kerbs:1 Kerb:2 Kerb Dashed:2 Centre Line:1 BUILDINGS:0 Door:1 Label:1 Scratch:1 "},
        {"hidden group and flagged door", QXFEATURE_FLAG_HiddenInDraft, QXFEATURE_FLAG_Flagged, 0, 1, "",
         "ROADS:0 Centre Line:1 BUILDINGS:0 Label:1 Scratch:1 "},
        {"short-menu hiding counts in the short menu only", 0, 0, QXFEATURE_FLAG_HiddenInShortMenu, 0, "",
         "ROADS:0 Kerbs:1 Kerb:2 Kerb Dashed:2 Centre Line:1 BUILDINGS:0 Door:1 Scratch:1 "},
        {"the callback stops the walk", 0, 0, 0, 1, "Kerb", "ROADS:0 Kerbs:1 Kerb:2 "},
    };
    for (const Case& c : cases)
    {
        // Kerbs keeps its other flags and loses just the hiding ones, so the second row does not
        // hide it in the rows that follow.
        kerbs->iFlags = (kerbs->iFlags & ~QXFEATURE_FLAG_Hidden) | c.kerbsFlags;
        door->iFlags = c.doorFlags;
        label->iFlags = c.labelFlags;
        gSettings.dialog.draft.iActiveMenuType = c.menuType;
        Walk walk;
        walk.stopAt = c.stopAt;
        Feature* stopped = draft_modifyFeatureList(gSettings.featureForest, visit, &walk);
        EXPECT_EQ(c.seen, walk.seen) << c.what;
        // The walk returns the feature at which the callback stopped it, and null when it ran
        // through.
        EXPECT_EQ(*c.stopAt ? kerbFeature : nullptr, stopped) << c.what;
    }
}

/* ---- the open command ---- */

TEST_F(Drafting, TheOpenCommandDraftsAFeatureByItsFullName)
{
    // The new name has a dot in it, and a dot also separates the parts of a full name. It is
    // therefore doubled in the argument: "Lamp.2" is asked for as "BUILDINGS.Lamp..2".
    std::strcpy(scratch->dialog.cNameA, "Lamp.2");
    std::strcpy(scratch->dialog.cKeyinA, "place line");
    struct Case
    {
        const wchar_t* argument;
        Feature*       want;   // null: not found
    };
    const Case cases[] = {
        {L"ROADS.Kerbs.Kerb", kerbFeature},
        {L"\"ROADS.Kerbs.Kerb\"", kerbFeature},
        {L"BUILDINGS.Lamp..2", scratch},   // as a drafting chain names it
        {L"ROADS.Kerbs.X", nullptr},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        // Leftover values are planted before each call: -1 shows that a failed lookup leaves the
        // active feature alone, and the chain ids and the pending flag show that a successful one
        // resets them.
        gSettings.dialog.draft.iActiveFeatureID = -1;
        draft_state.firstChainId = draft_state.nextChainId = 3;
        draft_state.postPlacePending = true;
        draftDialog_openDraftingMenu(c.argument);
        const std::string what = hostTesting::toUtf8(c.argument);
        EXPECT_EQ(c.want ? c.want->iId : -1, gSettings.dialog.draft.iActiveFeatureID) << what;
        // Statements are sent exactly when the feature was found, so an unknown name must leave
        // the record empty.
        EXPECT_EQ(c.want != nullptr, !sent().empty()) << what;
        const std::vector<HostEvent> centre = events(HostEvent::MessageCentre);
        if (c.want)
        {
            EXPECT_STREQ(c.want->dialog.cNameA, gSettings.dialog.draft.cActiveFeatureNameA);
            EXPECT_STREQ(c.want->dialog.cKeyinA, gSettings.dialog.draft.cActiveKeyinA);
            EXPECT_TRUE(centre.empty()) << what;
            EXPECT_EQ(0, draft_state.firstChainId + draft_state.nextChainId) << "a new pick ends the chain";
            EXPECT_FALSE(draft_state.postPlacePending);
        }
        else
        {
            // The unknown name is reported in the message centre, and no message may appear there
            // for the names that are found.
            ASSERT_EQ(1u, centre.size());
            EXPECT_EQ(L"Feature 'ROADS.Kerbs.X' not found in current feature tables.", centre[0].text);
        }
    }
    // The loop checks just that something was sent. This one compares the statements themselves,
    // to show that the doubled dot led to the scratch feature's key-in.
    const std::vector<Sent> lamp = {{L"place line"}};
    hostTesting::clearKeyins();
    draftDialog_openDraftingMenu(L"BUILDINGS.Lamp..2");
    EXPECT_EQ(lamp, sent());
}

TEST_F(Drafting, TheOpenCommandNeedsTheDraftRight)
{
    gSettings.login.bDisciplineLoggedIn = true;
    // These rights do not include the one for drafting; the next test gets past the check with
    // 0x100.
    gSettings.currentUser.iRights = 0x8;
    draftDialog_openDraftingMenu(L"");
    ASSERT_EQ(1u, boxes(-119).size());
    EXPECT_EQ(0u, boxes(-119)[0].rfind(L"WARNING: You do not currently have the required 'Draft' privilege.", 0));
    EXPECT_TRUE(mdlDialog_find(kDrafting.id, nullptr)) << "nothing closed";
}

TEST_F(Drafting, TheOpenCommandAsksOnceHowTheListActivates)
{
    gSettings.login.bDisciplineLoggedIn = true;
    gSettings.currentUser.iRights = 0x100;
    struct Case
    {
        Int32 radio;   // the choice's item
        Int32 single, help;
    };
    // The first choice turns on both single-click activation and its help, the second turns both
    // off.
    const Case cases[] = {{QXLIB_ITEMID_MsgBoxRadio1, 1, 1}, {QXLIB_ITEMID_MsgBoxRadio1 + 1, 0, 0}};
    for (const Case& c : cases)
    {
        // -1 means that the question is still open, while 0 and 1 are both answers. It is put back
        // for each row so that the box appears again.
        gSettings.dialog.draft.biSingleClickActivate = -1;
        gSettings.dialog.draft.biShowSingleClickHelp = false;
        bool asked = false;
        // The step is queued before the command because the modal box runs inside that call, and
        // the test could not act on it afterwards. The lambda has finished by the time the call
        // returns, so capturing locals by reference works.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog* db) {
            MSWChar heading[128] = L"";
            mdlWindow_titleGet(heading, 127, db);
            // The flag stays false if the box does not come up or has another title, so the check
            // after the call covers both.
            asked = std::wstring(heading) == L"Quillmarsh Drafting Options";
            std::string error;
            EXPECT_TRUE(hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, c.radio, L"1", &error))
                << error;
            EXPECT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, 60000, &error)) << error;
        });
        draftDialog_openDraftingMenu(nullptr);
        EXPECT_TRUE(asked);
        EXPECT_EQ(c.single, gSettings.dialog.draft.biSingleClickActivate);
        EXPECT_EQ(c.help != 0, gSettings.dialog.draft.biShowSingleClickHelp);
    }
    // once answered, never again
    hostTesting::clearEvents();
    // The second row left the setting at 0, which is an answer like 1, so the box must stay away
    // even for the choice that switched everything off.
    draftDialog_openDraftingMenu(nullptr);
    for (const HostEvent& e : events(HostEvent::DialogOpened))
        EXPECT_NE(UInt64(QXLIB_DIALOGID_MsgBoxRadio), e.number);
}

} // namespace draftfeaturetest
