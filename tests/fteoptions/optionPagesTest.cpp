// The option pages' rules as the editor's update applies them: one feature of the ROADS
// table given each type in turn, its option dialog opened, and the working copy and the
// dialog's items read back after the update.
#include <cstring>
#include <functional>
#include <string>
#include "ftecommands/fteCommandsFixture.h"
#include "dialogClose.h"
#include "fteDim.h"
#include "fteEDF.h"
#include "fteOptionPages.h"
#include "host/testingDlg.h"

namespace optionpagestest {

using Settings = QXLIB_SYMBOLOGYDIALOG;

// Fixture that drives the option pages end to end. A test calls open() to put its settings on one
// feature and bring up the dialog, may call update() to change the working copy and run the rules
// again, then reads symbologyDialog and the items through shown(), enabled() and label(). The
// rules also write to gSettings, which outlives a test, so the values touched there are saved and
// put back.
class OptionPages : public ftecommandstest::FteCommands
{
protected:
    // The member initialisers run when the fixture is constructed, before the test body can change
    // anything, so these three hold the values found on entry. A test that changes another lasting
    // setting needs a further pair here and in TearDown().
    UInt8 savedShapes = gSettings.config.bCheckShapesAsLinear;
    Int32 savedSizeLock = gSettings.dialog.feature.iTextSizeLock;
    Int32 savedEntryType = gSettings.dialog.fte.props.iUserDataEntryType;

    void TearDown() override
    {
        // The windows go before the settings are put back, so no open dialog is left showing
        // values that belong to the finished test.
        dialog_closeOptionWindows(false);
        // Closed here as well because a test that stops at a failed ASSERT never reaches its own
        // closing step; the find gives null when the dialog is not open.
        if (MSDialog* db = mdlDialog_find(FTEOPTIONS_DIALOG_StyleComponents, nullptr))
            mdlWindow_close(db, 0);
        gSettings.config.bCheckShapesAsLinear = savedShapes;
        gSettings.dialog.feature.iTextSizeLock = savedSizeLock;
        gSettings.dialog.fte.props.iUserDataEntryType = savedEntryType;
        // The override replaces the base teardown, so it has to be called by hand, and it comes
        // last, once this class has undone its own changes.
        FteCommands::TearDown();
    }

    // "Centre Line" made a feature of the type, set up, selected and its option dialog
    // opened; the rules have run once
    MSDialog* open(int type, const std::function<void(Settings&)>& setUp)
    {
        // Table-driven tests call open() once per case, so the dialog of the case before is closed
        // first and the one returned belongs to the type and settings given now.
        dialog_closeOptionWindows(false);
        Feature* f = find("Centre Line");
        f->dialog.iType = type;
        // The settings go to the feature itself and must be there before it is selected: the tests
        // then read symbologyDialog, the working copy, and not f->dialog.
        setUp(f->dialog);
        select({"Centre Line"});
        fteDialog_updateItems(editor, true);
        fteDialog_showOptions();
        return fteDialog_getFeatureOptions(nullptr);
    }
    // the working copy changed as an item would change it, then the editor's update
    void update(const std::function<void(Settings&)>& change)
    {
        // The working copy is not reset between calls, so changes add up within a test. A callback
        // has to set again any check that an earlier update may have cleared, and may rely on the
        // ones it leaves alone.
        change(symbologyDialog);
        fteDialog_updateItems(editor, false);
    }

    // Linear search by id that returns the first match in item order, so of two items sharing an
    // id only the first can be reached this way. A null dialog counts as having no items, and a
    // miss records a non-fatal failure.
    static DialogItem* item(MSDialog* db, Int32 id)
    {
        const int count = db ? mdlDialog_itemGetCount(db) : 0;
        for (int i = 0; i < count; ++i)
            if (DialogItem* it = mdlDialog_itemGetByIndex(db, i); it->id == id)
                return it;
        ADD_FAILURE() << "no item " << id;
        return nullptr;
    }
    // A missing item gives false but has already recorded a failure in item(), so an EXPECT_FALSE
    // on a wrong id still fails the test. To check that an item is absent, ask the dialog directly
    // instead.
    static bool shown(MSDialog* db, Int32 id)
    {
        DialogItem* it = item(db, id);
        return it && mdlDialog_itemIsVisible(db, it->itemIndex);
    }
    static bool enabled(MSDialog* db, Int32 id)
    {
        DialogItem* it = item(db, id);
        return it && mdlDialog_itemGetEnabledState(db, it->itemIndex);
    }
    // An item without label text gives an empty string, as a missing item does, so the result can
    // be compared without a null check.
    static std::wstring label(MSDialog* db, Int32 id)
    {
        DialogItem* it = item(db, id);
        return it && it->rawItemP->labelP ? it->rawItemP->labelP : L"";
    }
};

TEST_F(OptionPages, HatchKindChoosesSpacingsAnglesAndPatternItems)
{
    // What each hatch kind leaves usable. Kinds 0 to 2 keep spacing and angle, kinds 2 and 3 keep
    // the pattern cell, and kind 3 loses everything else; its null label means that item 35652
    // must be hidden.
    const struct
    {
        UInt8 kind;
        bool  spacingAndAngle, pattern, secondSpacing, symbology;
        const wchar_t* spacingLabel;
    } cases[] = {
        {0, true, false, false, true, L"Hatch Spacing"},
        {1, true, false, true, true, L"Hatch Spacing"},
        {2, true, true, true, true, L"Row / Column Spacing"},
        {3, false, true, false, false, nullptr},
    };
    for (const auto& c : cases)
    {
        MSDialog* db = open(QXFEATURE_TYPE_Hatch, [&](Settings& d) {
            d.required.biHatchType = c.kind;
            // Every check the rules may clear starts switched on, so one found off afterwards was
            // cleared by the rule for this kind and not merely left unset.
            d.checks.biHatchSpacing = d.checks.biHatchAngle = 1;
            d.checks.biPatternCell = d.checks.biPatternScale = 1;
            d.checks.iCellLibrary = 1;
            d.checks.biHatchColour = d.checks.biHatchWeight = d.checks.biHatchStyle = 1;
        });
        ASSERT_EQ(mdlDialog_find(FTEDIALOG_OPTS_Hatch, nullptr), db);
        const QXLIB_SYMBOLOGYCHECKS& k = symbologyDialog.checks;
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(c.spacingAndAngle, k.biHatchSpacing && k.biHatchAngle);
        EXPECT_EQ(c.pattern, k.biPatternCell && k.biPatternScale && k.iCellLibrary);
        EXPECT_EQ(c.spacingAndAngle, shown(db, 36710));
        EXPECT_EQ(c.secondSpacing, shown(db, 36711));
        // Item 40675 belongs to the second angle row and needs both conditions; in this table that
        // comes to kinds 1 and 2.
        EXPECT_EQ(c.secondSpacing && c.spacingAndAngle, shown(db, 40675));
        EXPECT_EQ(c.pattern, shown(db, 36714));
        EXPECT_EQ(c.pattern, shown(db, 36303));
        for (Int32 id : {40355, 38008, 38009, 38010})
            EXPECT_EQ(c.symbology, shown(db, id)) << id;
        if (c.spacingLabel)
            EXPECT_EQ(c.spacingLabel, label(db, 35652));
        else
            EXPECT_FALSE(shown(db, 35652));
    }
}

TEST_F(OptionPages, TextPageClearsWhatCannotApply)
{
    MSDialog* db = open(QXFEATURE_TYPE_Text, [](Settings& d) { d.checks.iTextWidthRange = 1; });
    ASSERT_EQ(mdlDialog_find(FTEDIALOG_OPTS_Text, nullptr), db);

    // width range: usable with the width, or with the height while proportional
    const struct
    {
        // Usable means width, or height together with proportional. So {0, 1, 1} passes through
        // the height, while {0, 1, 0} and {0, 0, 1} each have only half of that pair.
        Int32 width, height;
        UInt8 proportional;
        bool  usable;
    } ranges[] = {{1, 0, 0, true}, {0, 1, 1, true}, {0, 1, 0, false}, {0, 0, 1, false}};
    for (const auto& r : ranges)
    {
        update([&](Settings& d) {
            d.checks.iTextWidth = r.width, d.checks.iTextHeight = r.height;
            d.checks.biScaleLock = r.proportional;
            // Set again in every round because an unusable case clears it; without this the round
            // after {0, 1, 0} would start with the check already off and prove nothing.
            d.checks.iTextWidthRange = 1;
        });
        EXPECT_EQ(r.usable, enabled(db, 35274)) << r.width << r.height << int(r.proportional);
        EXPECT_EQ(r.usable, symbologyDialog.checks.iTextWidthRange != 0);
        EXPECT_EQ(r.usable, shown(db, 36308));
    }

    // the 2D angle leaves no room for flipping upside-down text
    update([](Settings& d) { d.checks.iAngle = 1, d.checks.iFlipText = 1; });
    EXPECT_EQ(0, symbologyDialog.checks.iFlipText);
    EXPECT_FALSE(enabled(db, 35674));
    // The update before cleared the flip check, so it is switched on again here to show that it
    // survives once the angle is off.
    update([](Settings& d) { d.checks.iAngle = 0, d.checks.iFlipText = 1; });
    EXPECT_EQ(1, symbologyDialog.checks.iFlipText);
    EXPECT_TRUE(enabled(db, 35674));

    // an offset needs an origin; an offset or a text string needs the product's placement
    update([](Settings& d) { d.iTextOrigin = 0, d.checks.iTextOffset = 1, d.biTextPlaceCommand = 0; });
    // With origin 0 the offset check is dropped although it was just set, and both offset items
    // disappear with it.
    EXPECT_EQ(0, symbologyDialog.checks.iTextOffset);
    EXPECT_FALSE(shown(db, 36780));
    EXPECT_FALSE(shown(db, 36781));
    // With neither offset nor text string checked, nothing forces the placement command, so the
    // chosen 0 stays.
    update([](Settings& d) { d.checks.iTextOffset = d.checks.iTextString = 0, d.biTextPlaceCommand = 0; });
    EXPECT_EQ(0, symbologyDialog.biTextPlaceCommand);
    // The same command value 0, now with an origin: the offset survives and moves the command from
    // 0 to 2.
    update([](Settings& d) { d.iTextOrigin = 1, d.checks.iTextOffset = 1, d.biTextPlaceCommand = 0; });
    EXPECT_TRUE(shown(db, 36780));
    EXPECT_EQ(2, symbologyDialog.biTextPlaceCommand);
    // The offset check is still on from the update before, but origin 0 removes it again, so the
    // text string is the reason left for 2. The start value 3 shows that other choices are
    // overridden too, not just 0.
    update([](Settings& d) { d.iTextOrigin = 0, d.checks.iTextString = 1, d.biTextPlaceCommand = 3; });
    EXPECT_EQ(2, symbologyDialog.biTextPlaceCommand);
    EXPECT_FALSE(enabled(db, 36410));

    // the size lock: both shown and equal
    const struct
    {
        // The lock needs both checks and equal sizes: 2.0 against 2.5 gives 0, and so do equal
        // sizes when the height is not checked.
        Int32  width, height;
        double w, h;
        Int32  lock;
    } locks[] = {{1, 1, 2.0, 2.0, 1}, {1, 1, 2.0, 2.5, 0}, {1, 0, 2.0, 2.0, 0}};
    for (const auto& l : locks)
    {
        update([&](Settings& d) {
            d.checks.iTextWidth = l.width, d.checks.iTextHeight = l.height;
            d.required.dTextWidth = l.w, d.required.dTextHeight = l.h;
        });
        EXPECT_EQ(l.lock, gSettings.dialog.feature.iTextSizeLock) << l.w << " " << l.h;
    }
}

TEST_F(OptionPages, FillRulesOnlyWhereShapesCountAsLinear)
{
    for (bool shapesAsLinear : {false, true})
    {
        // Has to be set before open(), because it decides which of the two linear dialogs comes
        // up.
        gSettings.config.bCheckShapesAsLinear = shapesAsLinear;
        MSDialog* db = open(QXFEATURE_TYPE_Linear, [](Settings& d) {
            d.checks.iFill = d.checks.iFillColour = 1;
            d.required.iFilled = 1;
            d.biLinearPlaceCommand = 1;
        });
        ASSERT_EQ(mdlDialog_find(shapesAsLinear ? FTEDIALOG_OPTS_LinearShapes : FTEDIALOG_OPTS_Linear, nullptr), db);
        EXPECT_FALSE(enabled(db, 36410));
        if (!shapesAsLinear)
        {
            // The plain linear dialog has no such item at all, so it is looked up directly;
            // shown() would record a failure for the missing id.
            EXPECT_EQ(nullptr, mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, 38011, 0));
            continue;
        }
        EXPECT_TRUE(shown(db, 38011));
        EXPECT_TRUE(shown(db, 38003));
        // While the feature is required to be filled, the element types are locked; the update
        // below releases them by setting iFilled to 0.
        EXPECT_FALSE(enabled(db, 35017));
        // unfilled: no fill colour, and the element types are free again
        update([](Settings& d) { d.required.iFilled = 0; });
        EXPECT_FALSE(shown(db, 38011));
        EXPECT_FALSE(enabled(db, 35045));
        EXPECT_TRUE(enabled(db, 35017));
    }
}

TEST_F(OptionPages, CellPlacementKindLimitsTheCellChoice)
{
    const struct
    {
        Int32 kind;
        // A choice that does not fit the cell kind falls back to 0 and a fitting one is kept.
        // Choice 4 goes with compound cells only, and 1 and 3 are refused for them: Compound with
        // 3 becomes 0, while Active with 3 stays 3.
        UInt8 option, optionAfter;
        bool  levelModeUsable;
    } cases[] = {
        {QXFEATURE_CELLKIND_Compound, 1, 0, false}, {QXFEATURE_CELLKIND_Compound, 3, 0, false},
        {QXFEATURE_CELLKIND_Compound, 4, 4, false}, {QXFEATURE_CELLKIND_Pattern, 4, 0, false},
        {QXFEATURE_CELLKIND_Pattern, 2, 2, false},  {QXFEATURE_CELLKIND_Active, 4, 0, true},
        {QXFEATURE_CELLKIND_Active, 3, 3, true},
    };
    for (const auto& c : cases)
    {
        MSDialog* db = open(QXFEATURE_TYPE_Cell, [&](Settings& d) {
            d.iCellKind = c.kind;
            d.biChooseCellMode = c.option;
            // Starts as relative so that a change to absolute is visibly the work of the rule;
            // active cells are the ones that may keep it.
            d.required.iCellFlags = QXSYMB_CELL_RELATIVE;
        });
        ASSERT_NE(nullptr, db);
        SCOPED_TRACE(testing::Message() << c.kind << "/" << int(c.option));
        EXPECT_EQ(c.optionAfter, symbologyDialog.biChooseCellMode);
        EXPECT_EQ(c.levelModeUsable, enabled(db, 37015));
        const bool compound = c.kind == QXFEATURE_CELLKIND_Compound;
        RawItemHdr* choice = item(db, 37016)->rawItemP;
        // The entries refused for a kind are also disabled in the list, so the user cannot pick a
        // value that the next update would reset to 0.
        EXPECT_EQ(!compound, hostTesting::optionEntryEnabled(choice, 1));
        EXPECT_EQ(!compound, hostTesting::optionEntryEnabled(choice, 3));
        EXPECT_EQ(compound, hostTesting::optionEntryEnabled(choice, 4));
        const Int32 flags = symbologyDialog.required.iCellFlags;
        // The mask leaves just the two placement bits, so other cell flags do not matter, and a
        // value with both bits set would fail as well.
        EXPECT_EQ(c.levelModeUsable ? QXSYMB_CELL_RELATIVE : QXSYMB_CELL_ABSOLUTE,
                  flags & (QXSYMB_CELL_ABSOLUTE | QXSYMB_CELL_RELATIVE));
    }
}

TEST_F(OptionPages, CellScalesAndAnglesChooseTheInteractivePlacement)
{
    const struct
    {
        Int32 scale, angle;
        // A mode of 0 is filled in from the checks: scale alone gives 1, angle alone 2, both give
        // 3 and also turn the interactive check on. A mode already chosen is kept, as 3 is with
        // only the scale checked, and 1 with neither.
        UInt8 modeBefore, modeAfter;
        Int32 interactive;
    } cases[] = {
        {1, 1, 0, 3, 1}, {1, 0, 0, 1, 0}, {1, 0, 3, 3, 0}, {0, 1, 0, 2, 0}, {0, 1, 3, 3, 0}, {0, 0, 1, 1, 0},
    };
    for (const auto& c : cases)
    {
        MSDialog* db = open(QXFEATURE_TYPE_Cell, [&](Settings& d) {
            d.checks.iCellYScale = c.scale;
            d.checks.iAngle = c.angle;
            d.checks.iPlaceCellInteractive = 0;
            d.biPlaceCellInteractive = c.modeBefore;
        });
        ASSERT_NE(nullptr, db);
        SCOPED_TRACE(testing::Message() << c.scale << c.angle << int(c.modeBefore));
        EXPECT_EQ(c.modeAfter, symbologyDialog.biPlaceCellInteractive);
        EXPECT_EQ(c.interactive, symbologyDialog.checks.iPlaceCellInteractive);
        EXPECT_EQ(c.interactive != 0, shown(db, 37217));
        EXPECT_EQ(c.scale != 0, shown(db, 37116));
    }

    // the library's level checksum means nothing for a point cell or a cell not placed absolute
    const struct
    {
        // The checksum is lost in two ways: the type is checked and the cell is not graphic (first
        // row), or the cell is placed relative (third row). The last row also starts relative, but
        // the pattern kind turns it absolute before the checksum is judged.
        Int32 typeCheck, graphic, kind, flags;
        bool  usable;
    } checksums[] = {
        {1, 0, QXFEATURE_CELLKIND_Active, QXSYMB_CELL_ABSOLUTE, false},
        {1, 1, QXFEATURE_CELLKIND_Active, QXSYMB_CELL_ABSOLUTE, true},
        {0, 0, QXFEATURE_CELLKIND_Active, QXSYMB_CELL_RELATIVE, false},
        {0, 0, QXFEATURE_CELLKIND_Pattern, QXSYMB_CELL_RELATIVE, true},   // placed absolute by its kind
    };
    for (const auto& k : checksums)
    {
        MSDialog* db = open(QXFEATURE_TYPE_Cell, [&](Settings& d) {
            d.checks.iCellType = k.typeCheck;
            d.required.iGraphicCell = k.graphic;
            d.iCellKind = k.kind;
            d.required.iCellFlags = k.flags;
            d.checks.iCellLevelChecksum = 1;
        });
        EXPECT_EQ(k.usable, enabled(db, 35271)) << k.typeCheck << k.graphic << k.kind;
        EXPECT_EQ(k.usable, symbologyDialog.checks.iCellLevelChecksum != 0);
    }
}

TEST_F(OptionPages, WaitAndResetCommandsNameAKeyinOrAFeature)
{
    MSDialog* db = open(QXFEATURE_TYPE_Linear, [](Settings& d) { d.checks.iPostPlace = d.checks.iOnReset = 1; });
    ASSERT_NE(nullptr, db);
    const struct
    {
        // A key-in is typed into the text item. A feature name is shown there but comes from the
        // picker button, so the text is disabled. Restart needs neither, and its hidden item keeps
        // the key-in label.
        Int32          mode;
        bool           textShown, textEnabled, pickerShown;
        const wchar_t* label;
    } cases[] = {
        {QXFEATURE_POSTPLACE_Keyin, true, true, false, L"Keyin: "},
        {QXFEATURE_POSTPLACE_Feature, true, false, true, L"Feature: "},
        {QXFEATURE_POSTPLACE_Restart, false, false, false, L"Keyin: "},
    };
    for (const auto& c : cases)
    {
        // the wait command takes the mode, the reset command stays on a key-in
        update([&](Settings& d) {
            d.iPostPlaceMode = c.mode;
            // Holding the reset command on one mode shows that its items do not follow the mode of
            // the wait command.
            d.iOnResetMode = QXFEATURE_POSTPLACE_Keyin;
        });
        EXPECT_EQ(c.textShown, shown(db, 36718)) << c.mode;
        EXPECT_EQ(c.textEnabled, enabled(db, 36718)) << c.mode;
        EXPECT_EQ(c.label, label(db, 36718)) << c.mode;
        const DialogItem* waitPicker = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, 34498, 0);
        // Both picker buttons carry the id 34498, so the second is found by starting the search
        // just after the first. This depends on the wait picker coming before the reset picker in
        // the dialog's item order.
        const DialogItem* resetPicker = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, 34498, waitPicker->itemIndex + 1);
        EXPECT_EQ(c.pickerShown, mdlDialog_itemIsVisible(db, waitPicker->itemIndex)) << c.mode;
        EXPECT_FALSE(mdlDialog_itemIsVisible(db, resetPicker->itemIndex)) << c.mode;
        EXPECT_TRUE(shown(db, 36719));
        EXPECT_EQ(L"Keyin: ", label(db, 36719));
    }
    // without the switch nothing of the wait command shows
    update([](Settings& d) { d.checks.iPostPlace = 0, d.iPostPlaceMode = QXFEATURE_POSTPLACE_Keyin; });
    // The mode was set to a key-in, which would show the text item by itself, so it is the switch
    // alone that hides these.
    for (Int32 id : {38123, 38124, 35671, 36718})
        EXPECT_FALSE(shown(db, id)) << id;
}

TEST_F(OptionPages, UserDataRowsTagSummaryAndDataFieldLabel)
{
    MSDialog* db = open(QXFEATURE_TYPE_Cell, [](Settings& d) { d.checks.iUserData = d.checks.iUserDataContents = 1; });
    ASSERT_NE(nullptr, db);

    // the word view's rows: 16 bytes a row
    gSettings.dialog.fte.props.iUserDataEntryType = 2;
    // The maximum is the index of the last row, (bytes - 1) / 16 in whole numbers: 16 bytes give
    // 0, 17 give 1 and 255 give 15. An empty attribute stays at 0 rather than going below it.
    for (const auto& [bytes, maximum] : {std::pair{16, L"0"}, {17, L"1"}, {0, L"0"}, {255, L"15"}})
    {
        // The length is copied into a capture of its own because C++17 does not let a lambda
        // capture a structured binding by name.
        update([length = bytes](Settings& d) { d.required.iUserDataLength = length; });
        EXPECT_EQ(maximum, hostTesting::textMaximum(item(db, 38662)->rawItemP)) << bytes;
        // With 16 bytes or fewer there is a single row and nothing to scroll to, so the item is
        // disabled.
        EXPECT_EQ(bytes > 16, enabled(db, 38662)) << bytes;
    }
    // the words a short attribute does not have cannot be edited
    update([](Settings& d) { d.required.iUserDataLength = 6; });
    EXPECT_TRUE(enabled(db, 36426));
    // Six bytes end between these two items: 36426 still has data behind it, 36427 does not.
    EXPECT_FALSE(enabled(db, 36427));
    // without the id the contents cannot be checked
    update([](Settings& d) { d.checks.iUserData = 0, d.checks.iUserDataContents = 1; });
    EXPECT_EQ(0, symbologyDialog.checks.iUserDataContents);
    EXPECT_FALSE(shown(db, 36424));

    // The summary counts rules and not semicolons: the one inside "a;b" is quoted, so the second
    // row gives 3 and not 4. With the values check off the summary reports no rows even though the
    // rule text is still there.
    const struct
    {
        UInt8       on;
        const char* rules;
        const char* summary;
    } tags[] = {
        {1, "Owner=ann", "One tag value defined"},
        {1, "Owner=ann;Kind=\"a;b\";Size=3", "3 tag values defined"},
        {1, "", "<No Rows Defined>"},
        {0, "Owner=ann", "<No Rows Defined>"},
    };
    for (const auto& t : tags)
    {
        update([&](Settings& d) {
            d.checks.biTagSets = 1, d.checks.biTagValues = t.on;
            std::strcpy(d.required.cTagValuesA, t.rules);
        });
        EXPECT_STREQ(t.summary, gSettings.dialog.fte.tags.cMatchValueSummaryA) << t.rules;
        EXPECT_EQ(t.on != 0, shown(db, 36705));
    }
    // no tag sets, no tags or values
    update([](Settings& d) { d.checks.biTagSets = 0, d.checks.biTags = d.checks.biTagValues = 1; });
    // Adding the two checks lets one comparison cover both: either one left on would make the sum
    // differ from 0.
    EXPECT_EQ(0, symbologyDialog.checks.biTags + symbologyDialog.checks.biTagValues);

    // Requirements are separated by commas, except inside quotes, so the second row is a single
    // field. The label has its own wording for none and for one, and uses digits above that.
    const struct
    {
        const char*    requirements;
        const wchar_t* label;
    } fields[] = {
        {"1=A,2=B*,3=C", L"3 Mandatory Data Fields"},
        {"\"1=A,B\"", L"One Mandatory Data Field"},
        {"", L"<No Data Fields Defined>"},
    };
    for (const auto& f : fields)
    {
        update([&](Settings& d) {
            d.checks.iDataFields = 1;
            std::strcpy(d.required.cCellDataFieldsA, f.requirements);
        });
        EXPECT_EQ(f.label, label(db, FTEEDF_ITEM_Label)) << f.requirements;
        EXPECT_TRUE(shown(db, FTEEDF_ITEM_Label));
    }
}

TEST_F(OptionPages, StyleComponentsDialogFollowsTheTextStyle)
{
    MSDialog* db = open(QXFEATURE_TYPE_Text, [](Settings& d) {
        d.checks.iTextStyle = 1;
        std::strcpy(d.required.cTextStyleA, "STD");
        d.required.iTextStyleDifferences = 0x1;
    });
    ASSERT_NE(nullptr, db);
    EXPECT_TRUE(enabled(db, 34052));
    // The test opens this dialog itself; its title is not checked until an update has run over it.
    MSDialog* components = mdlDialog_open(0, FTEOPTIONS_DIALOG_StyleComponents);
    ASSERT_NE(nullptr, components);
    // Changes nothing; it is there to run the rules once with the components dialog open, so that
    // the title takes the style name.
    update([](Settings&) {});
    MSWChar title[128] = {};
    mdlWindow_titleGet(title, 128, components);
    EXPECT_STREQ(L"Components of Text Style: 'STD'", title);

    update([](Settings& d) { std::strcpy(d.required.cTextStyleA, "Style (none)"); });
    // Choosing no style closes the components dialog as part of the update, so the components
    // pointer must not be used from here on.
    EXPECT_EQ(nullptr, mdlDialog_find(FTEOPTIONS_DIALOG_StyleComponents, nullptr));
    EXPECT_FALSE(enabled(db, 34052));
}

// A plain TEST, since the counting functions work on the text alone and need neither editor nor
// dialog.
TEST(OptionPageCounts, TagRulesAndRequirementsKeepQuotedSeparators)
{
    EXPECT_EQ(0, fteOptionPages_countTagRules(nullptr));
    // Empty pieces are not counted: blanks around a lone separator give 0, and the closing
    // semicolon on the next line adds nothing to its 2.
    EXPECT_EQ(0, fteOptionPages_countTagRules(" ; "));
    EXPECT_EQ(2, fteOptionPages_countTagRules("a=\"x;y\";b=1;"));
    EXPECT_EQ(0, fteEDF_countRequirements(""));
    EXPECT_EQ(1, fteEDF_countRequirements("\"1=A,B\""));
    EXPECT_EQ(2, fteEDF_countRequirements(" 1=A , \"2=B,C\" "));
}

// The dimension dialog, updated by itself and through the editor.
TEST_F(OptionPages, DimensionPageFollowsItsChecks)
{
    MSDialog* db = open(QXFEATURE_TYPE_Dimension, [](Settings& d) { d.checks.iDimStyle = 1; });
    ASSERT_EQ(mdlDialog_find(FTEDIALOG_OPTS_Dimension, nullptr), db);

    const struct
    {
        // Sizes must agree closely: 2.5 against 2.502 already counts as different, so any
        // tolerance in the comparison has to be below 0.002.
        Int32  width, height;
        double w, h;
        Int32  lock;
    } sizes[] = {{1, 1, 2.5, 2.5, 1}, {1, 1, 2.5, 2.502, 0}, {1, 0, 2.5, 2.5, 0}};
    for (const auto& s : sizes)
    {
        // The rules are expected to write 0 or 1, so starting from -1 means a value left over from
        // the round before cannot pass for a fresh result.
        gSettings.dialog.feature.iTextSizeLock = -1;
        update([&](Settings& d) {
            d.checks.iDimTextWidth = s.width, d.checks.iDimTextHeight = s.height;
            d.required.dDimTextWidth = s.w, d.required.dDimTextHeight = s.h;
        });
        EXPECT_EQ(s.lock, gSettings.dialog.feature.iTextSizeLock) << s.w << " " << s.h << " " << s.height;
    }

    // alternative styles need the style check
    update([](Settings& d) { d.checks.iDimStyleRange = 1; });
    EXPECT_TRUE(shown(db, 36656));
    EXPECT_TRUE(shown(db, 34152));
    // The range check is still on from the update before, so finding it at 0 shows that losing the
    // style check took it away.
    update([](Settings& d) { d.checks.iDimStyle = 0; });
    EXPECT_EQ(0, symbologyDialog.checks.iDimStyleRange);
    EXPECT_FALSE(shown(db, 36656));
    EXPECT_FALSE(shown(db, 34152));
    EXPECT_FALSE(enabled(db, 35346));

    // terminators: a cell shows its name and allows uniform scaling
    update([](Settings& d) {
        d.checks.iDimSymArrow = 1;
        d.required.dimArrowSymbol.iType = 2;
        d.required.bDimSymbolUniformScale = 1;
    });
    // Symbol type 2 is the cell case: the name item 36672 is shown, the two items used by type 1
    // are hidden, and uniform scaling may stay on.
    EXPECT_TRUE(enabled(db, 35390));
    EXPECT_TRUE(shown(db, 36672));
    EXPECT_FALSE(shown(db, 36670));
    EXPECT_FALSE(shown(db, 36671));
    EXPECT_EQ(1, symbologyDialog.required.bDimSymbolUniformScale);
    // Only the symbol type changes. Uniform scaling was still 1, so the 0 expected below comes
    // from the rule that no terminator is a cell any more.
    update([](Settings& d) { d.required.dimArrowSymbol.iType = 1; });
    EXPECT_TRUE(shown(db, 36670));
    EXPECT_TRUE(shown(db, 36671));
    EXPECT_FALSE(shown(db, 36672));
    EXPECT_FALSE(enabled(db, 35390));
    EXPECT_EQ(0, symbologyDialog.required.bDimSymbolUniformScale);
    // another terminator's cell keeps the scaling
    update([](Settings& d) {
        d.checks.iDimSymDot = 1;
        d.required.dimDotSymbol.iType = 2;
        d.required.bDimSymbolUniformScale = 1;
    });
    // The arrow is still of type 1 here, so one cell among the checked terminators is enough to
    // keep uniform scaling.
    EXPECT_TRUE(enabled(db, 35390));
    EXPECT_EQ(1, symbologyDialog.required.bDimSymbolUniformScale);

    // the placement key-in only for a user's own command
    for (UInt8 choice : {0, 1, 2})
    {
        symbologyDialog.biDimPlaceCommand = choice;
        // Calls the dimension dialog's own update directly, without the editor's, to show that it
        // applies the rule by itself.
        fteDim_updateDialog(db);
        EXPECT_EQ(choice == 0, enabled(db, 36410)) << int(choice);
    }
    // There is no result to compare; the call just has to return when there is no dialog.
    fteDim_updateDialog(nullptr);
}

TEST_F(OptionPages, NoteDialogTakesTheNoteRules)
{
    MSDialog* db = open(QXFEATURE_TYPE_Note, [](Settings& d) {
        d.checks.iTextWidth = d.checks.iTextHeight = 1;
        d.required.dTextWidth = d.required.dTextHeight = 3.0;
        d.checks.iTextHeightRange = 1;
    });
    ASSERT_EQ(mdlDialog_find(FTEDIALOG_OPTS_Note, nullptr), db);
    // The note dialog uses the same text size checks and lock as the text page: both sizes are
    // checked and equal at 3.0, so the lock is on as soon as the dialog opens.
    EXPECT_EQ(1, gSettings.dialog.feature.iTextSizeLock);
    EXPECT_TRUE(enabled(db, 35275));
    // neither height nor proportional: the height range goes
    update([](Settings& d) { d.checks.iTextHeight = 0, d.checks.biScaleLock = 0, d.checks.iTextHeightRange = 1; });
    // The width check is still on from open(), yet it does not save the height range, which
    // depends on the height itself or on proportional. The lock falls to 0 as well, because the
    // height is no longer checked, although both sizes are still 3.0.
    EXPECT_EQ(0, symbologyDialog.checks.iTextHeightRange);
    EXPECT_EQ(0, gSettings.dialog.feature.iTextSizeLock);
}

} // namespace optionpagestest
