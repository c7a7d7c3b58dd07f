// The option item hook and the focus help of the feature option dialogs, driven as the host
// drives them: messages sent to the hook for items of small option dialogs built here, the
// working copy and the hint area read back.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "common/itemMessage.h"
#include "common/roadsAndBuildings.h"
#include "dialog.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteHooks.h"
#include "fteOptsHook.h"
#include "fteSet.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingListBox.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlColor.h"
#include <cwchar>
#include "mdlParams.h"
#include "qxDialog.h"
#include "qxList.h"
#include "qxParams.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "users.h"

// Drives option dialog items the way a user's edit would: a test puts a value into the global
// working copy symbologyDialog or into an item, sends a message to the hook, then checks what else
// has changed. resources() supplies the dialogs, swapping small ones in for some of the add-in's
// own. ItemHook opens them and keeps the shared globals from leaking between tests, while
// ItemHookEditor adds a feature forest and the open editor for changes that have to reach a
// feature. The value must be in place before its message goes out, because send() reports a change
// and does not make one. The focus help tests mostly call the help functions directly and read the
// hint item.
extern "C" const MdlResourceTable mdlAppResources;

namespace fteitemstest {

using foresttest::Feature;
using foresttest::Forest;

// Every item gets the same rectangle, so they all overlap. That does no harm here because the
// tests address items by type and id, not by position.
#define ITEM(type, id) {(type), (id), {4, 4, 60, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0}
// Labels for option button 37066, ended by nullptr. UserDataWordsGoIntoTheirBytesLowByteFirst sets
// that button to 3, which lies within the labels 0 to 5.
const MSWChar* const kFour[] = {L"0", L"1", L"2", L"3", L"4", L"5", nullptr};

// The tests look these items up by type and id, so an item missing here fails in focus(),
// setText() or hint(). CommandTextHintFollowsTheAction reads its hint from this dialog, and the
// key-in test writes its text here.
const DialogItemRsc kTextItems[] = {
    ITEM(RTYPE_MLText, 40430), ITEM(RTYPE_MLText, 40401), ITEM(RTYPE_Text, 36205), ITEM(RTYPE_Text, 36261),
    ITEM(RTYPE_Text, 36308),   ITEM(RTYPE_Text, 36309),   ITEM(RTYPE_ToggleButton, 35015),
    ITEM(RTYPE_ToggleButton, 35670), ITEM(RTYPE_Generic, 40660), ITEM(RTYPE_Text, 36718), ITEM(RTYPE_Text, 36719),
};
// Item 36609 edits the x scale range, 40661 is the scale lock and 37015 reports the cell
// placement. The toggle 35670 and the hint text also appear in other dialogs, where the same ids
// get a different treatment or help text.
const DialogItemRsc kCellItems[] = {
    ITEM(RTYPE_MLText, 40430), ITEM(RTYPE_Text, 36267), ITEM(RTYPE_Text, 36268), ITEM(RTYPE_Text, 36269),
    ITEM(RTYPE_ToggleButton, 35670), ITEM(RTYPE_Generic, 40661), ITEM(RTYPE_OptionButton, 37015),
    ITEM(RTYPE_Text, 36609),
};
// The text items form two pairs: 36710 and 36711 are the spacings, 36712 and 36713 the angles. The
// generic items 40675 and 40676 are the locks over those pairs, in that order.
const DialogItemRsc kHatchItems[] = {
    ITEM(RTYPE_MLText, 40430), ITEM(RTYPE_Text, 36710), ITEM(RTYPE_Text, 36711),       ITEM(RTYPE_Text, 36712),
    ITEM(RTYPE_Text, 36713),   ITEM(RTYPE_Generic, 40675), ITEM(RTYPE_Generic, 40676), ITEM(RTYPE_ComboBox, 38122),
    ITEM(RTYPE_OptionButton, 42103),
};
const DialogItemRsc kDimItems[] = {ITEM(RTYPE_MLText, 40430), ITEM(RTYPE_Text, 36308), ITEM(RTYPE_Text, 36309)};
const DialogItemRsc kPresetItems[] = {ITEM(RTYPE_Generic, 40667), ITEM(RTYPE_Text, 36600), ITEM(RTYPE_Text, 36603),
                                      ITEM(RTYPE_Text, 36604)};
// The largest box, shared by the user data, range list, name switch and focus help tests. Items
// 36424 to 36431 are the eight words of a 16-byte user data row, and spin box 38662 chooses which
// row they show.
const DialogItemRsc kAnyItems[] = {
    ITEM(RTYPE_MLText, 40430), ITEM(RTYPE_MLText, 40429), ITEM(RTYPE_Text, 36424), ITEM(RTYPE_Text, 36425),
    ITEM(RTYPE_Text, 36426),
    ITEM(RTYPE_Text, 36427),   ITEM(RTYPE_Text, 36428), ITEM(RTYPE_Text, 36429), ITEM(RTYPE_Text, 36430),
    ITEM(RTYPE_Text, 36431),   ITEM(RTYPE_SpinBox, 38662), ITEM(RTYPE_Text, 36262), ITEM(RTYPE_Text, 36263),
    ITEM(RTYPE_Text, 36264),   ITEM(RTYPE_Text, 36265),  ITEM(RTYPE_Text, 36654), ITEM(RTYPE_Text, 36655),
    ITEM(RTYPE_ToggleButton, 35261), ITEM(RTYPE_ToggleButton, 35013),
    {RTYPE_OptionButton, 37066, {4, 4, 60, 12}, nullptr, nullptr, 0, 0, 0, kFour, 0},
};
const DialogItemRsc kRulesItems[] = {ITEM(RTYPE_ListBox, 59800), ITEM(RTYPE_Text, 36708),
                                     ITEM(RTYPE_OptionButton, 37195), ITEM(RTYPE_OptionButton, 37196)};
const DialogItemRsc kDraftRangesItems[] = {ITEM(RTYPE_Generic, 40660), ITEM(RTYPE_Text, 36613)};
const DialogItemRsc kSetItems[] = {ITEM(RTYPE_MLText, 40430), ITEM(RTYPE_MLText, 40401)};
#undef ITEM

// The item count comes from sizeof, so items has to be a real array. A pointer would compile as
// well but give a wrong count.
#define BOX(id, items) {(id), L"Options", 0, 0, {0, 0, 300, 200}, items, int(sizeof items / sizeof items[0])}
// An id listed here hides the add-in's dialog of the same id. FTEDIALOG_ID is not among them, so
// ItemHookEditor opens the editor from the add-in's own resource.
const DialogBoxRsc kBoxes[] = {
    BOX(FTEDIALOG_OPTS_Text, kTextItems),  BOX(FTEDIALOG_OPTS_Cell, kCellItems),
    BOX(FTEDIALOG_OPTS_Hatch, kHatchItems), BOX(FTEDIALOG_OPTS_Dimension, kDimItems),
    BOX(49, kPresetItems),                  BOX(FTEDIALOG_OPTS_AnyElement, kAnyItems),
    BOX(FTESET_DIALOGID, kSetItems),        BOX(59003, kRulesItems),
    BOX(101, kDraftRangesItems),
};
#undef BOX

// the add-in's resources with the option dialogs above in place of its own
const MdlResourceTable* resources()
{
    // Built once, on the first call. The table below keeps a raw pointer into this vector, so
    // nothing may be added to it later: a reallocation would leave that pointer dangling.
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all;
        for (int i = 0; i < mdlAppResources.count; ++i)
        {
            // Type and id must both match before an entry is dropped, since ids are only unique
            // within a type. A resource of another type with id 49 or 101 is kept.
            const MdlResourceEntry& e = mdlAppResources.entries[i];
            bool replaced = false;
            for (const DialogBoxRsc& box : kBoxes)
                replaced = replaced || (e.type == RTYPE_DialogBox && e.id == box.id);
            if (!replaced)
                all.push_back(e);
        }
        // The entries point straight at the elements of kBoxes, which live as long as the program,
        // so nothing is copied or freed.
        for (const DialogBoxRsc& box : kBoxes)
            all.push_back({RTYPE_DialogBox, box.id, &box, sizeof box});
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// Fixture for tests that need only an option dialog and the working copy. The saved members are
// filled when the fixture object is constructed, before SetUp clears anything, and GoogleTest
// constructs a new object for each test, so TearDown restores what that test found.
class ItemHook : public dgntest::DgnFixture
{
protected:
    // Shared by all tests in the process, including those of derived fixtures, so the application
    // is attached once and only made current again afterwards.
    static inline MdlDescP app = nullptr;
    std::vector<Int32> opened;   // ids: product code may close a dialog first
    QXLIB_SYMBOLOGYDIALOG        savedWorkingCopy = symbologyDialog;
    DICTIONARY_SETTINGS_FEATURE  savedFeature = gSettings.dialog.feature;
    DICTIONARY_SETTINGS_FTE      savedFte = gSettings.dialog.fte;
    DICTIONARY_SETTINGS_CHOOSECELL savedChooseCell = gSettings.dialog.conform.chooseCell;
    UInt32 savedRights = gSettings.currentUser.iRights;
    Feature* savedForest = gSettings.featureForest;
    // Units of resolution per master unit of the test model. It holds a real value only after
    // SetUp; tests multiply by it wherever the code under test expects a size in uors.
    double   uors = 1;

    void SetUp() override
    {
        // The base fixture goes first, because model3d is needed below to work out uors.
        DgnFixture::SetUp();
        if (!app)
            app = hostTesting::attachApplication(L"FTEITEMSTEST", resources());
        hostTesting::setCurrentApplication(app);
        // Tests count on this clean start: the user data test expects untouched bytes to read 0,
        // and the name switches are tested with names that are still empty.
        std::memset(&symbologyDialog, 0, sizeof symbologyDialog);
        gSettings.dialog.feature.iTextSizeLock = 0;
        gSettings.dialog.feature.iCellScaleLock = 0;
        // Changes to features depend on this right.
        // WithoutThePermissionFeatureActionsChangeNoFeature takes it away and shows that the same
        // messages then leave the feature as it was.
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        uors = mdlModelRef_getUorPerMaster(model3d);
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        // Looks each id up again instead of keeping window pointers, so a dialog that has already
        // gone is skipped. An id can also be in the list twice, as in the lock icon test, which
        // closes and reopens its dialogs. Windows are closed before the globals are restored, so
        // anything written while closing is overwritten by the saved values.
        for (Int32 id : opened)
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlWindow_close(db, 0);
        hostTesting::clearMessageBoxes();
        symbologyDialog = savedWorkingCopy;
        gSettings.dialog.feature = savedFeature;
        gSettings.dialog.fte = savedFte;
        gSettings.dialog.conform.chooseCell = savedChooseCell;
        gSettings.currentUser.iRights = savedRights;
        // Also matters for ItemHookEditor, which releases its own forest just before this runs;
        // without it the global would go on pointing at freed features.
        gSettings.featureForest = savedForest;
        DgnFixture::TearDown();
    }

    // the dialog, opened once per test
    MSDialog* open(Int32 id)
    {
        // A second open() of the same id gives back the window already on screen and does not
        // record it again. In the size switch test editorItems and any are therefore one and the
        // same dialog.
        if (MSDialog* already = mdlDialog_find(id, nullptr))
            return already;
        MSDialog* db = mdlDialog_open(0, id);
        EXPECT_NE(nullptr, db) << id;
        // Only a window that did open is recorded for closing. The EXPECT above does not stop the
        // test, so a caller can still get a null pointer back.
        if (db)
            opened.push_back(id);
        return db;
    }
    // Builds one item message, fills in the part that depends on its kind and hands it straight to
    // the hook. Nothing here alters a value; the caller has to have set the working copy or the
    // item first.
    static DialogItemMessage send(MSDialog* db, UInt32 type, Int32 id, int messageType)
    {
        DialogItemMessage m = qmtest::itemMessage(db, type, id, messageType);
        // Marks the change as a real one, as after an edit by the user.
        if (messageType == DITEM_MESSAGE_STATECHANGED)
            m.u.stateChanged.reallyChanged = 1;
        // A click is represented by the release of the button alone; no press is sent before it.
        if (messageType == DITEM_MESSAGE_BUTTON)
            m.u.button.buttonTrans = BUTTONTRANS_UP;
        fteHooks_items(&m);
        return m;
    }
    static void changed(MSDialog* db, UInt32 type, Int32 id) { send(db, type, id, DITEM_MESSAGE_STATECHANGED); }
    static void focus(MSDialog* db, UInt32 type, Int32 id)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on and may report further failures that stem from this one. The same goes for setText().
        ASSERT_EQ(SUCCESS, qxDialog_itemSetFocus(db, id, type, true)) << id;
    }
    // Writes the text into the item only. Tests follow it with changed() or a SETSTATE message to
    // have the hook read it.
    static void setText(MSDialog* db, UInt32 type, Int32 id, const wchar_t* text)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        ASSERT_NE(nullptr, item) << id;
        ASSERT_EQ(SUCCESS, mdlDialog_itemSetStringValue(db, item->itemIndex, text));
    }
    static std::wstring hint(MSDialog* db)
    {
        // A missing hint item yields a text that no test expects. An empty string could be
        // mistaken for a hint that was left blank.
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, FTEOPTSHOOK_ITEM_Hint, 0);
        if (!item)
            return L"<no hint item>";
        std::wstring text(4096, L'\0');
        int format = 0;
        // One character fewer than the buffer holds is offered, so the last one stays zero, and
        // returning through c_str() cuts the string at the first zero instead of giving back all
        // 4096 characters.
        mdlDialog_itemGetValue(&format, nullptr, text.data(), db, item->itemIndex, int(text.size()) - 1);
        return text.c_str();
    }
    // The texts of the recorded boxes in order. Comparing the whole list also catches a box shown
    // twice or one too many, provided the test cleared the records beforehand.
    static std::vector<std::wstring> boxes()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            out.push_back(box.text);
        return out;
    }
};

// ---- the item table ----

TEST_F(ItemHook, ProportionalToggleEqualisesTheFeaturesSizesAndLocksThem)
{
    // With scales of 2, 3 and 4, all three axes end at 3, the value y held. For text the width of
    // 1.0 takes the height's 2.5. The working copy's type decides which group is touched, and the
    // other group has to keep its numbers.
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    struct Case
    {
        Int32 dialog;
        int   type;
    } cases[] = {{FTEDIALOG_OPTS_Cell, QXFEATURE_TYPE_Cell}, {FTEDIALOG_OPTS_Text, QXFEATURE_TYPE_Text}};
    for (const Case& c : cases)
    {
        MSDialog* db = open(c.dialog);
        symbologyDialog.iType = c.type;
        symbologyDialog.checks.biScaleLock = 1;
        r.scale = {2, 3, 4};
        r.dTextWidth = 1.0;
        r.dTextHeight = 2.5;
        // Both locks are cleared in every round, otherwise the cell lock set by the first case
        // would still be on during the text case.
        gSettings.dialog.feature.iTextSizeLock = gSettings.dialog.feature.iCellScaleLock = 0;
        changed(db, RTYPE_ToggleButton, 35670);
        if (c.type == QXFEATURE_TYPE_Cell)
        {
            EXPECT_EQ(3.0, r.scale.x);
            EXPECT_EQ(3.0, r.scale.y);
            EXPECT_EQ(3.0, r.scale.z);
            EXPECT_EQ(1, gSettings.dialog.feature.iCellScaleLock);
            EXPECT_EQ(1.0, r.dTextWidth);   // a cell's text sizes are not its business
        }
        else
        {
            EXPECT_EQ(2.5, r.dTextWidth);
            EXPECT_EQ(1, gSettings.dialog.feature.iTextSizeLock);
            EXPECT_EQ(2.0, r.scale.x);
        }
    }
}

TEST_F(ItemHook, HatchLocksTakeTheFocusedValue)
{
    MSDialog* db = open(FTEDIALOG_OPTS_Hatch);
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    r.dHatchSpacing = 1.0;
    r.dHatchSpacing2 = 3.0;
    r.dHatchAngle = 10.0;
    r.dHatchAngle2 = 135.0;
    // The values above disagree on purpose, 1.0 against 3.0 and 135 against 10 + 90 = 100, so both
    // locks start out open and the first press on each one closes it.
    send(db, RTYPE_Generic, 40675, DITEM_MESSAGE_CREATE);
    send(db, RTYPE_Generic, 40676, DITEM_MESSAGE_CREATE);

    // The focus decides which value wins when a lock closes. With the second angle focused, the
    // first becomes 135 - 90 = 45; had the first been the source, the second would have become
    // 100.
    focus(db, RTYPE_Text, 36713);
    send(db, RTYPE_Generic, 40676, DITEM_MESSAGE_BUTTON);
    EXPECT_DOUBLE_EQ(45.0, r.dHatchAngle);   // the second - 90
    EXPECT_DOUBLE_EQ(135.0, r.dHatchAngle2);

    focus(db, RTYPE_Text, 36711);
    send(db, RTYPE_Generic, 40675, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(3.0, r.dHatchSpacing);
    EXPECT_EQ(3.0, r.dHatchSpacing2);

    // locked now: editing one spacing or angle carries the other along
    r.dHatchSpacing = 7.5;
    changed(db, RTYPE_Text, 36710);
    EXPECT_EQ(7.5, r.dHatchSpacing2);
    // The partner angle is kept 90 degrees ahead: 300 + 90 = 390, which is brought back into the
    // circle as 30.
    r.dHatchAngle = 300.0;
    changed(db, RTYPE_Text, 36712);
    EXPECT_DOUBLE_EQ(30.0, r.dHatchAngle2);   // 390 normalised

    // unlocking leaves both values alone and stops the carrying
    send(db, RTYPE_Generic, 40675, DITEM_MESSAGE_BUTTON);
    // If the lock were still closed, this edit would pull the second spacing down to 1.0; it has
    // to stay at the 7.5 carried over earlier.
    r.dHatchSpacing = 1.0;
    changed(db, RTYPE_Text, 36710);
    EXPECT_EQ(7.5, r.dHatchSpacing2);
}

// The command cases sit on both sides of each boundary: 8 and 9, 16 and 17, 25 and 26. In the
// other direction a kind stands for several commands, so choosing one must settle on a single
// command, such as 9 for kind 1 or 17 for kind 2.
TEST_F(ItemHook, HatchCommandAndKindFollowEachOther)
{
    MSDialog* db = open(FTEDIALOG_OPTS_Hatch);
    struct Case
    {
        int command, kind;
    } commands[] = {{1, 0}, {8, 0}, {9, 1}, {16, 1}, {17, 2}, {25, 2}, {26, 3}};
    for (const Case& c : commands)
    {
        symbologyDialog.biHatchPlaceCommand = UInt8(c.command);
        changed(db, RTYPE_ComboBox, 38122);
        EXPECT_EQ(c.kind, symbologyDialog.required.biHatchType) << c.command;
    }
    const int first[] = {1, 9, 17, 25};
    for (int kind = 0; kind < 4; ++kind)
    {
        symbologyDialog.required.biHatchType = UInt8(kind);
        changed(db, RTYPE_OptionButton, 42103);
        EXPECT_EQ(first[kind], symbologyDialog.biHatchPlaceCommand) << kind;
    }
}

TEST_F(ItemHook, SizeSwitchTurnedOnTakesTheActiveSizeOnlyWhenEmpty)
{
    MSDialog* db = open(FTEDIALOG_OPTS_Text);
    // The active height is set in uors and the feature's size is held in master units, so 2.5 *
    // uors has to arrive in the working copy as plain 2.5.
    ASSERT_EQ(0, qxParams_setActiveDouble(2.5 * uors, ACTIVEPARAM_TEXTHEIGHT));
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    symbologyDialog.checks.iTextHeight = 1;
    changed(db, RTYPE_ToggleButton, 35015);
    EXPECT_DOUBLE_EQ(2.5, r.dTextHeight);

    r.dTextHeight = 4.0;   // a height of its own stays
    changed(db, RTYPE_ToggleButton, 35015);
    EXPECT_EQ(4.0, r.dTextHeight);

    // Zero would count as empty if the switch were on, so this case shows that the switch is
    // looked at before the size.
    r.dTextHeight = 0;     // switched off: nothing taken
    symbologyDialog.checks.iTextHeight = 0;
    changed(db, RTYPE_ToggleButton, 35015);
    EXPECT_EQ(0.0, r.dTextHeight);

    // the level switch takes the active level's name, stored in Windows-1252
    LevelId walls = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"W\u00e4nde", 21, &walls));
    ASSERT_EQ(SUCCESS, mdlLevel_setActiveByName(model3d, L"W\u00e4nde"));
    MSDialog* editorItems = open(FTEDIALOG_OPTS_AnyElement);
    symbologyDialog.checks.iLevel = 1;
    changed(editorItems, RTYPE_ToggleButton, 35013);
    EXPECT_STREQ("W\xe4nde", r.cLevelNameA);
    // The switch is still on, but the name is no longer empty, so a second change must not fetch
    // the active level again.
    std::strcpy(r.cLevelNameA, "KERB");
    changed(editorItems, RTYPE_ToggleButton, 35013);
    EXPECT_STREQ("KERB", r.cLevelNameA);

    // an empty design/model name takes the active one's, a name of its own stays
    MSDialog* any = open(FTEDIALOG_OPTS_AnyElement);
    changed(any, RTYPE_ToggleButton, 35261);
    // Searches for the model name inside the stored text instead of comparing all of it, so
    // whatever stands around the name does not matter.
    EXPECT_NE(std::string::npos, std::string(r.cModelNameA).find("Default")) << r.cModelNameA;
    std::strcpy(r.cModelNameA, ",Plan");
    changed(any, RTYPE_ToggleButton, 35261);
    EXPECT_STREQ(",Plan", r.cModelNameA);
}

// The two uor fields get different values, 3 for the height and 4 for the width, so the result
// tells which one was read. Starting from a width of 1 and a height of 2, an edited height gives 1
// and 3 unlocked, but 3 and 3 locked; an edited width gives 4 and 4.
TEST_F(ItemHook, SizesEditedInUorsAreKeptInMasterUnitsAndFollowTheLock)
{
    MSDialog* db = open(FTEDIALOG_OPTS_Text);
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    struct Case
    {
        Int32  item;
        bool   lock;
        double width, height;   // afterwards
    } cases[] = {
        {36205, false, 1.0, 3.0},   // height typed: the width stays
        {36205, true, 3.0, 3.0},    // locked: the width follows
        {36261, true, 4.0, 4.0},
    };
    for (const Case& c : cases)
    {
        // Reset in every round, because the locked cases overwrite both sizes.
        r.dTextWidth = 1.0;
        r.dTextHeight = 2.0;
        gSettings.dialog.feature.iTextSizeLock = c.lock;
        gSettings.dialog.fte.text.dHeightUORs = 3.0 * uors;
        gSettings.dialog.fte.text.dWidthUORs = 4.0 * uors;
        changed(db, RTYPE_Text, c.item);
        EXPECT_DOUBLE_EQ(c.width, r.dTextWidth) << c.item << " " << c.lock;
        EXPECT_DOUBLE_EQ(c.height, r.dTextHeight) << c.item << " " << c.lock;
    }
}

TEST_F(ItemHook, ASizeRangeWithoutTheCurrentSizeGetsItAddedAfterAMessage)
{
    const std::wstring text =
        L"The current text size (2.500) is not contained in the text size range you have entered. It will now be "
        L"automatically added.";
    const std::wstring dimension =
        L"The current dimension text size (2.500) is not contained in the text size range you have entered. It will "
        L"now be automatically added.";
    const std::wstring scale = L"The current cell scale (2.500) is not contained in the scale range you have "
                               L"entered. It will now be automatically added.";
    // a range with no room left for the size: it stays whole and the box says so
    std::string full = "10";
    // Adds 63 entries of four characters each to the first two, 254 characters in all. Appending
    // ",2.5" would make 258, which is the case where the range has to be left whole.
    for (int i = 11; i <= 73; ++i)
        full += ", " + std::to_string(i);
    const std::wstring noRoom = L"The current value (2.500) is not contained in the range you have entered, and the "
                                L"range has no room to add it. Shorten the range to include it.";
    QXLIB_SYMBOLOGYDIALOG& d = symbologyDialog;
    // The last member is compared with the end of the range only, as the front may be re-formatted
    // on the way: 2.0-3.0 is only required to end in -3. The size added is written as 2.5 for text
    // and as 2.500000 for a cell scale.
    struct Case
    {
        Int32        dialog, item;
        char*        field;
        const char*  range;
        std::wstring box;      // empty: none
        const char*  added;    // the end of the range afterwards
    } cases[] = {
        {FTEDIALOG_OPTS_Text, 36309, d.cTextHeightRangeA, full.c_str(), noRoom, ", 72, 73"},
        {FTEDIALOG_OPTS_Text, 36309, d.cTextHeightRangeA, "1.0-2.0", text, ",2.5"},
        {FTEDIALOG_OPTS_Text, 36309, d.cTextHeightRangeA, "2.0-3.0", L"", "-3"},
        {FTEDIALOG_OPTS_Dimension, 36309, d.cTextHeightRangeA, "1.0-2.0", dimension, ",2.5"},
        {FTEDIALOG_OPTS_Cell, 36609, d.cCellXScaleRangeA, "0.5-1.5", scale, ",2.500000"},
        {FTEDIALOG_OPTS_Cell, 36609, d.cCellXScaleRangeA, "-1,2.5", L"", "2.5"},   // a mirrored scale is a value
    };
    for (const Case& c : cases)
    {
        MSDialog* db = open(c.dialog);
        hostTesting::clearMessageBoxes();
        QXLIB_ELEMENTSYMBOLOGY& r = d.required;
        const bool dim = c.dialog == FTEDIALOG_OPTS_Dimension;
        // The size that does not belong to the dialog is set to 9.0, which lies outside the short
        // ranges. If the hook compared the wrong one, the range 2.0-3.0 would bring up a box where
        // none is expected.
        r.dTextHeight = dim ? 9.0 : 2.5;   // each dialog compares its own size
        r.dDimTextHeight = dim ? 2.5 : 9.0;
        r.scale = {2.5, 9.0, 9.0};
        std::strcpy(c.field, c.range);
        changed(db, RTYPE_Text, c.item);
        const std::string range = c.field;
        EXPECT_EQ(c.box.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.box}, boxes()) << c.range;
        const std::string added = c.added;
        // Protects the subtraction below: the lengths are unsigned, so a range shorter than the
        // expected ending would wrap round to a huge start position.
        ASSERT_GE(range.size(), added.size()) << range;
        EXPECT_EQ(added, range.substr(range.size() - added.size())) << c.range << " -> " << range;
    }
}

TEST_F(ItemHook, RangeAndNameListsAreReformattedWhenEdited)
{
    MSDialog* db = open(FTEDIALOG_OPTS_AnyElement);
    LevelId id = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 12, &id));
    QXLIB_SYMBOLOGYDIALOG& d = symbologyDialog;
    // Numbers are sorted and joined: in 7,1-3,2,4 the 2 is already covered and the 4 adjoins 1-3,
    // giving 1-4,7. Styles and fonts put numbers before names, and a repeated name is kept once,
    // as with courier* and STD. A level range that contains a name is not rearranged at all.
    struct Case
    {
        Int32       item;
        char*       field;
        const char* typed;
        const char* stored;
    } cases[] = {
        {36262, d.cLevelRangeA, "5,1-3,2", "1-3,5"},
        {36262, d.cLevelRangeA, "KERB,1", "KERB,1"},   // names are left as typed
        {36263, d.cColourRangeA, "7,1-3,2,4", "1-4,7"},
        {36264, d.cWeightRangeA, "3,1,2", "1-3"},
        {36265, d.cStyleRangeA, "{Fence},3,1-2", "1-3, {Fence}"},
        {36655, d.cFontRangeA, "courier*,3,1-2,courier*", "1-3, Courier*"},
        {36654, d.cTextStyleRangeA, "STD,Notes,STD", "STD, Notes"},
    };
    for (const Case& c : cases)
    {
        std::strcpy(c.field, c.typed);
        changed(db, RTYPE_Text, c.item);
        EXPECT_STREQ(c.stored, c.field) << c.item << " " << c.typed;
    }
}

TEST_F(ItemHook, RuleRowEditorStartsFromTheEditedCellAndWritesItBack)
{
    MSDialog* db = open(59003);
    // The list box calls below work on the raw item, while most other helpers take the dialog and
    // an item index.
    RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 59800, 0)->rawItemP;
    ListModel*  model = mdlListModel_create(5);
    ListRow*    row = mdlListRow_create(model);
    // Column 2 holds the type, column 3 the match value and column 4 the display. Those are the
    // three cells the test edits; the first one is checked at the end to see that it was left
    // alone.
    const wchar_t* cells[] = {L"PIPES", L"SIZE", L"Integer", L"3,1,2", L"On"};
    for (int col = 0; col < 5; ++col)
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, col), cells[col], true);
    mdlListModel_addRow(model, row);
    ASSERT_EQ(SUCCESS, mdlDialog_listBoxSetListModelP(list, model, 5));
    DICTIONARY_SETTINGS_FTE_TAGS& tags = gSettings.dialog.fte.tags;
    // Reads the cell afresh on every call, so it shows what the hook has written back into the
    // model.
    auto cell = [&](int col) { return std::wstring(mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, col))); };

    // the match value, re-formatted as a range of the row's type
    ASSERT_EQ(SUCCESS, hostTesting::listBoxEditCell(list, 0, 3));
    send(db, RTYPE_Text, 36708, DITEM_MESSAGE_CREATE);
    // Creation copies the cell text unchanged; the range is put in order only when an edit is
    // reported, as the next step shows.
    EXPECT_STREQ("3,1,2", tags.cSetMatchValueA);
    std::strcpy(tags.cSetMatchValueA, "5,1-3,2");
    changed(db, RTYPE_Text, 36708);
    EXPECT_EQ(L"1-3,5", cell(3));

    // the type and the display as their names
    ASSERT_EQ(SUCCESS, hostTesting::listBoxEditCell(list, 0, 2));
    send(db, RTYPE_OptionButton, 37195, DITEM_MESSAGE_CREATE);
    // Names and numbers are translated both ways: Integer is read as 1, and 2 is written back as
    // Real. The display column works alike, with On as 1 and Don't Check as 2.
    EXPECT_EQ(1, tags.iFormatType);
    tags.iFormatType = 2;
    changed(db, RTYPE_OptionButton, 37195);
    EXPECT_EQ(L"Real", cell(2));
    ASSERT_EQ(SUCCESS, hostTesting::listBoxEditCell(list, 0, 4));
    send(db, RTYPE_OptionButton, 37196, DITEM_MESSAGE_CREATE);
    EXPECT_EQ(1, tags.iDisplayed);
    tags.iDisplayed = 2;
    changed(db, RTYPE_OptionButton, 37196);
    EXPECT_EQ(L"Don't Check", cell(4));
    EXPECT_EQ(L"PIPES", cell(0));

    // The model is detached from the list box before it is destroyed, so the item is not left
    // pointing at freed rows when the dialog is closed in TearDown.
    mdlDialog_listBoxSetListModelP(list, nullptr, 5);
    mdlListModel_destroy(model, true);
}

TEST_F(ItemHook, TheUserDataViewTakesBackOnlyAnEdit)
{
    MSDialog* db = open(FTEDIALOG_OPTS_AnyElement);
    ASSERT_NE(nullptr, mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, 40429, 0));
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    auto& props = gSettings.dialog.fte.props;
    // Takes the length from the working copy at the moment of the call, so a change in the number
    // of bytes shows up in the comparison as well as a change in their values.
    const auto bytes = [&] { return std::vector<int>(r.cUserData, r.cUserData + r.iUserDataLength); };
    std::memset(r.cUserData, 0, sizeof r.cUserData);
    r.cUserData[0] = 'A';
    r.cUserData[2] = 'B';
    r.iUserDataLength = 3;
    struct Case
    {
        int              entryType;
        const wchar_t*   shown;
        std::vector<int> after;
    };
    // The cases build on one another, as the bytes are not reset between them: zz9g has to leave
    // the 1 and 2 stored by the case before. In the first case the dot stands for the zero byte;
    // reading it back literally would store 2E in its place.
    const Case cases[] = {
        {0, L"A.B", {'A', 0, 'B'}},          // the text view of the same bytes: the zero stays
        {1, L"410042", {'A', 0, 'B'}},       // the hexadecimal view of the same bytes
        {0, L"XYZW", {'X', 'Y', 'Z', 'W'}},  // typed text
        {1, L"0102", {1, 2}},                // typed hexadecimal
        {1, L"zz9g", {1, 2}},                // no hexadecimal: nothing changes
        {1, L"01 02", {1, 2}},
    };
    for (const Case& c : cases)
    {
        props.iUserDataEntryType = c.entryType;
        setText(db, RTYPE_MLText, 40429, c.shown);
        changed(db, RTYPE_MLText, 40429);
        EXPECT_EQ(c.after, bytes()) << c.entryType;
    }
    // more than 127 bytes typed in hexadecimal are taken whole
    std::vector<int> many;
    std::wstring     hex;
    for (int i = 0; i < 200; ++i)
    {
        // Gives 0B, 30, 55 and so on. As 37 is odd, the 200 values are all different, so a byte
        // lost, repeated or moved would show, and many of them lie above 7F.
        many.push_back((i * 37 + 11) & 0xFF);
        wchar_t pair[3];
        // Two digits and the closing zero fill the three characters exactly; the leading zero
        // keeps every byte at two digits, for 400 in total.
        std::swprintf(pair, 3, L"%02X", many.back());
        hex += pair;
    }
    props.iUserDataEntryType = 1;
    setText(db, RTYPE_MLText, 40429, hex.c_str());
    changed(db, RTYPE_MLText, 40429);
    EXPECT_EQ(many, bytes());
    props.iUserDataEntryType = 0;
}

TEST_F(ItemHook, UserDataWordsGoIntoTheirBytesLowByteFirst)
{
    MSDialog* db = open(FTEDIALOG_OPTS_AnyElement);
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    r.iUserDataLength = 32;
    // The row counts from 0 and a word is two bytes, so the eighth word of row 1 starts at 16 + 7
    // * 2 = 30. Byte 14 is where the same word would land on row 0, and it must stay 0.
    setText(db, RTYPE_SpinBox, 38662, L"1");   // the second row of 16 bytes
    setText(db, RTYPE_Text, 36431, L"BEEF");   // its eighth word
    changed(db, RTYPE_Text, 36431);
    EXPECT_EQ(0xEF, r.cUserData[30]);
    EXPECT_EQ(0xBE, r.cUserData[31]);
    EXPECT_EQ(0, r.cUserData[14]);
    // The hexadecimal text follows the new bytes: 32 bytes make 64 digits, 60 zeros for the
    // untouched ones and then efbe, in byte order and not in the order typed.
    EXPECT_EQ(std::string(60, '0') + "efbe", gSettings.dialog.fte.props.cUserDataHexA);

    // the option of the fifth word on the first row
    setText(db, RTYPE_SpinBox, 38662, L"0");
    DialogItem* option = mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, 37066, 0);
    ASSERT_NE(nullptr, option);
    MSValueDescr value{};
    value.formatType = FMT_LONG;
    // The fifth word of row 0 starts at byte 4 * 2 = 8, so a 3 goes into byte 8 and a 0 into byte
    // 9. The data length must not change through this.
    value.value.lVal = 3;
    ASSERT_EQ(SUCCESS, mdlDialog_itemSetValue(nullptr, FMT_LONG, &value, nullptr, db, option->itemIndex));
    changed(db, RTYPE_OptionButton, 37066);
    EXPECT_EQ(3, r.cUserData[8]);
    EXPECT_EQ(0, r.cUserData[9]);
    EXPECT_EQ(32, r.iUserDataLength);
}

// A word is read in the base its view shows; a text that is no whole 16-bit number changes
// nothing.
TEST_F(ItemHook, UserDataWordsAreReadInTheirViewsBase)
{
    MSDialog* db = open(FTEDIALOG_OPTS_AnyElement);
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    auto& props = gSettings.dialog.fte.props;
    setText(db, RTYPE_SpinBox, 38662, L"0");
    // View 2 reads hexadecimal and view 3 decimal, so 100 becomes bytes 00 01 in one and 64 00 in
    // the other. -2 is stored as FFFE and 65535 is the largest value taken. 12x, 70000 and 1FFFF
    // are refused, and those cases expect the EF BE left by the case before them, so the order
    // matters.
    struct Case
    {
        int            entryType;
        const wchar_t* typed;
        int            low, high;   // the first word's bytes afterwards
    } cases[] = {
        {3, L"100", 100, 0},   {2, L"100", 0x00, 0x01}, {3, L"-2", 0xFE, 0xFF}, {2, L"BEEF", 0xEF, 0xBE},
        {3, L"12x", 0xEF, 0xBE}, {3, L"70000", 0xEF, 0xBE}, {2, L"1FFFF", 0xEF, 0xBE}, {3, L"65535", 0xFF, 0xFF},
    };
    for (const Case& c : cases)
    {
        props.iUserDataEntryType = c.entryType;
        setText(db, RTYPE_Text, 36424, c.typed);
        changed(db, RTYPE_Text, 36424);
        EXPECT_EQ(c.low, r.cUserData[0]) << hostTesting::toUtf8(c.typed);
        EXPECT_EQ(c.high, r.cUserData[1]) << hostTesting::toUtf8(c.typed);
    }
    props.iUserDataEntryType = 0;
}

TEST_F(ItemHook, GraphicCellPlacedRelativeIsWarnedAbout)
{
    MSDialog* db = open(FTEDIALOG_OPTS_Cell);
    const std::wstring warning = L"WARNING: In MicroStation v8 and above it is not recommended that graphic cells are "
                                 L"placed 'relative'; as some components may be placed on levels that don't exist.";
    // The warning needs both conditions: a graphic cell placed absolute and a cell that is not
    // graphic but placed relative both stay silent.
    struct Case
    {
        int  graphic, flags;
        bool warned;
    } cases[] = {{1, QXSYMB_CELL_RELATIVE, true}, {1, QXSYMB_CELL_ABSOLUTE, false}, {0, QXSYMB_CELL_RELATIVE, false}};
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        symbologyDialog.required.iGraphicCell = c.graphic;
        symbologyDialog.required.iCellFlags = c.flags;
        changed(db, RTYPE_OptionButton, 37015);
        EXPECT_EQ(c.warned ? std::vector<std::wstring>{warning} : std::vector<std::wstring>{}, boxes())
            << c.graphic << " " << c.flags;
    }
}

TEST_F(ItemHook, CommandTextHintFollowsTheAction)
{
    MSDialog* db = open(FTEDIALOG_OPTS_Text);
    // Mode 1 stands for a key-in and mode 2 for a following feature, and the hint for the same
    // text field changes with it. Field 36719 follows iOnResetMode instead, so the two modes are
    // set separately.
    symbologyDialog.iPostPlaceMode = 1;
    changed(db, RTYPE_Text, 36718);
    EXPECT_EQ(L"This text field allows the administrator to define the MicroStation user keyin to call when the wait "
              L"command is triggered.",
              hint(db));
    symbologyDialog.iPostPlaceMode = 2;
    changed(db, RTYPE_Text, 36718);
    EXPECT_EQ(L"This text field shows the full name of the next feature to call when the wait command is triggered.",
              hint(db));
    symbologyDialog.iOnResetMode = 1;
    changed(db, RTYPE_Text, 36719);
    EXPECT_EQ(L"This text field allows the administrator to define the MicroStation user keyin to call when a reset "
              L"command (usually right-mouse click) is triggered.",
              hint(db));
}

// ---- the locks as they are created ----

TEST_F(ItemHook, HatchLocksStartLockedWhenThePairAlreadyAgrees)
{
    MSDialog* db = open(FTEDIALOG_OPTS_Hatch);
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    // Agreement has a small tolerance: 2.0005 counts as equal to 2.0 and 100.0005 as 10 + 90,
    // while 2.1 and 101 do not. The last case shows that the angles are compared after wrapping,
    // since 300 + 90 = 390 agrees with 30.
    struct Case
    {
        double spacing2, angle1, angle2;
        bool   locked;
    } cases[] = {{2.0005, 10.0, 100.0005, true}, {2.1, 10.0, 101.0, false}, {2.0, 300.0, 30.0, true}};
    for (const Case& c : cases)
    {
        r.dHatchSpacing = 2.0;
        r.dHatchSpacing2 = c.spacing2;
        r.dHatchAngle = c.angle1;
        r.dHatchAngle2 = c.angle2;
        send(db, RTYPE_Generic, 40675, DITEM_MESSAGE_CREATE);
        send(db, RTYPE_Generic, 40676, DITEM_MESSAGE_CREATE);
        // a locked pair carries an edit across
        r.dHatchSpacing = 5.0;
        changed(db, RTYPE_Text, 36710);
        EXPECT_EQ(c.locked ? 5.0 : c.spacing2, r.dHatchSpacing2) << c.spacing2;
        r.dHatchAngle = 20.0;
        changed(db, RTYPE_Text, 36712);
        EXPECT_DOUBLE_EQ(c.locked ? 110.0 : c.angle2, r.dHatchAngle2) << c.angle2;
    }
}

TEST_F(ItemHook, PresetsLockIsDisabledWithoutAnAxisToLock)
{
    MSDialog* db = open(49);
    DICTIONARY_SETTINGS_CHOOSECELL_PRESETS& p = gSettings.dialog.conform.chooseCell.presets;
    DialogItem* lock = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, 40667, 0);
    ASSERT_NE(nullptr, lock);

    p.iAllowXScale = p.iAllowYScale = p.iAllowZScale = 0;
    // The lock is set beforehand, so the check below shows that creating the item also clears it,
    // besides disabling the icon.
    gSettings.dialog.feature.iCellScaleLock = 1;
    send(db, RTYPE_Generic, 40667, DITEM_MESSAGE_CREATE);
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(db, lock->itemIndex));
    EXPECT_EQ(0, gSettings.dialog.feature.iCellScaleLock);

    // with an axis allowed, locking makes the allowed axes take the focused one
    p.iAllowXScale = p.iAllowZScale = 1;
    // Creation disabled the lock while no axis was allowed, and allowing axes afterwards does not
    // send that message again, so the test enables the item itself.
    mdlDialog_itemSetEnabledState(db, lock->itemIndex, true, false);
    gSettings.dialog.conform.chooseCell.scaleS = {2, 3, 4};
    focus(db, RTYPE_Text, 36603);
    send(db, RTYPE_Generic, 40667, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(1, gSettings.dialog.feature.iCellScaleLock);
    const DPoint3d& s = gSettings.dialog.conform.chooseCell.scaleS;
    EXPECT_EQ(3.0, s.x);
    EXPECT_EQ(3.0, s.y);
    EXPECT_EQ(3.0, s.z);
}

TEST_F(ItemHook, LockIconsAreDrawnOnlyWhereTheyApply)
{
    // told apart by size: unlocked 8 pixels wide, locked 10
    static const UInt8 bits[64] = {};
    static const IconRsc unlocked = {8, 8, bits, sizeof bits}, locked = {10, 8, bits, sizeof bits};
    // The palette is saved here because the fixture does not cover it. The two icon pointers
    // belong to the feature settings, which TearDown puts back.
    MSColorPalette* savedPalette = gSettings.colourPalette;
    gSettings.colourPalette = mdlColorPal_create(256);
    gSettings.dialog.feature.pUnlockedIcon = const_cast<IconRsc*>(&unlocked);
    gSettings.dialog.feature.pLockedIcon = const_cast<IconRsc*>(&locked);
    QXLIB_SYMBOLOGYCHECKS& c = symbologyDialog.checks;
    // A lock is drawn only if both members of its pair are switched on, or two axes in the case of
    // a cell. The switches are set by captureless lambdas, which convert to the plain function
    // pointer in this struct.
    struct Case
    {
        Int32 dialog, lock;
        void (*set)(QXLIB_SYMBOLOGYCHECKS&);
        int   width;   // of the icon drawn, 0: none
    } cases[] = {
        {FTEDIALOG_OPTS_Cell, 40661, [](QXLIB_SYMBOLOGYCHECKS& k) { k.iCellXScale = k.iCellZScale = 1; }, 10},
        {FTEDIALOG_OPTS_Cell, 40661, [](QXLIB_SYMBOLOGYCHECKS& k) { k.iCellXScale = 1; }, 0},
        {FTEDIALOG_OPTS_Text, 40660, [](QXLIB_SYMBOLOGYCHECKS& k) { k.iTextWidth = k.iTextHeight = 1; }, 8},
        {FTEDIALOG_OPTS_Text, 40660, [](QXLIB_SYMBOLOGYCHECKS& k) { k.iTextWidth = 1; }, 0},
        {FTEDIALOG_OPTS_Hatch, 40675, [](QXLIB_SYMBOLOGYCHECKS& k) { k.biHatchSpacing = k.biHatchAngle = 1; }, 8},
        {FTEDIALOG_OPTS_Hatch, 40676, [](QXLIB_SYMBOLOGYCHECKS& k) { k.biHatchAngle = 1; }, 0},
    };
    gSettings.dialog.feature.iCellScaleLock = 1;
    gSettings.dialog.feature.iTextSizeLock = 0;
    for (const Case& k : cases)
    {
        MSDialog* db = open(k.dialog);
        // Starts each case with all switches off, so only those named by the case count.
        std::memset(&c, 0, sizeof c);
        k.set(c);
        symbologyDialog.required.dHatchSpacing = 1.0;   // the hatch locks start unlocked
        symbologyDialog.required.dHatchSpacing2 = 2.0;
        send(db, RTYPE_Generic, k.lock, DITEM_MESSAGE_CREATE);
        // Drops what opening and creating the dialog recorded, so an icon found below comes from
        // the DRAW message alone.
        hostTesting::clearEvents();
        send(db, RTYPE_Generic, k.lock, DITEM_MESSAGE_DRAW);
        int width = 0;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::Drawing && e.text == L"icon")
            {
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                // The event text holds two corners, both inside the icon, hence the + 1: from 4 to
                // 11 is 8 pixels wide. If no icon was drawn, the width stays 0.
                ASSERT_EQ(4, swscanf(e.detail.c_str(), L"%d,%d %d,%d", &x0, &y0, &x1, &y1)) << e.detail;
                width = x1 - x0 + 1;
            }
        EXPECT_EQ(k.width, width) << k.dialog << " " << k.lock;
        // Several cases use the same dialog, and open() would otherwise return the window left by
        // the previous one.
        mdlWindow_close(db, 0);
    }
    mdlColorPal_destroy(gSettings.colourPalette);
    gSettings.colourPalette = savedPalette;
}

TEST_F(ItemHook, TextSizeLockEqualisesFromTheFocusedSide)
{
    MSDialog* db = open(FTEDIALOG_OPTS_Text);
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    symbologyDialog.iType = QXFEATURE_TYPE_Text;
    symbologyDialog.checks.iTextWidth = symbologyDialog.checks.iTextHeight = 1;
    r.dTextWidth = 1.5;
    r.dTextHeight = 2.0;
    // With the width focused, its 1.5 replaces the height of 2.0 when the lock closes.
    focus(db, RTYPE_Text, 36261);
    send(db, RTYPE_Generic, 40660, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(1, gSettings.dialog.feature.iTextSizeLock);
    EXPECT_EQ(1.5, r.dTextHeight);

    // a proportional feature's sizes are kept by its switch, not the lock
    send(db, RTYPE_Generic, 40660, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(0, gSettings.dialog.feature.iTextSizeLock);
    // The lock is open at this point, so a press that was not ignored would show up as 1.
    symbologyDialog.checks.biScaleLock = 1;
    send(db, RTYPE_Generic, 40660, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(0, gSettings.dialog.feature.iTextSizeLock);
}

// ---- with the editor open over the two tables ----

class ItemHookEditor : public ItemHook
{
protected:
    std::unique_ptr<Forest> forest;
    MSDialog*               editor = nullptr;
    // The table list is not among the globals ItemHook saves, so it is kept here and put back in
    // TearDown.
    QXLIB_LINKEDLISTNODE*   savedList = gSettings.tableList;

    // Puts the global forest and table list in place before the editor opens, then sends the list
    // box its CREATE message by hand. select() depends on the rows found in that list box
    // afterwards.
    void SetUp() override
    {
        ItemHook::SetUp();
        forest = std::make_unique<Forest>();
        roadsandbuildings::build(*forest);
        gSettings.featureForest = forest->head;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        // Makes one table entry for each root feature. An entry only points at its root, so the
        // forest has to outlive the use of the list.
        for (Feature* root = forest->head; root; root = root->pNext)
        {
            FEATURE_TABLE_INFO info{};
            std::strcpy(info.cShortNameA, root->dialog.cNameA);
            info.pRoot = root;
            qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
        }
        UInt8 off = 0;
        fteDialog_openedReadOnly(&off);
        editor = mdlDialog_open(0, FTEDIALOG_ID);
        ASSERT_NE(nullptr, editor);
        listMessage(DITEM_MESSAGE_CREATE);
    }
    // Undoes SetUp from the outside in: the list box and the window go first, then the features
    // and the table list they show, and last the globals held by ItemHook.
    void TearDown() override
    {
        if (editor)
        {
            listMessage(DITEM_MESSAGE_DESTROY);
            mdlWindow_close(editor, 0);
        }
        // Takes the first feature back from the settings, so that the forest releases the list as
        // it stands now even if a test has changed its head.
        forest->head = gSettings.featureForest;
        forest.reset();
        qxList_destroy(&gSettings.tableList);
        gSettings.tableList = savedList;
        ItemHook::TearDown();
    }
    // List box messages have a hook of their own, so they do not go through send().
    void listMessage(int type)
    {
        DialogItemMessage m = qmtest::itemMessage(editor, RTYPE_ListBox, FTEDIALOG_LISTBOX, type);
        fteHooks_listBox(&m);
    }
    // selects the named feature's row alone and loads it into the working copy
    Feature* select(const char* name)
    {
        RawItemHdr* box = fteDialog_getListBoxP();
        ListModel*  model = mdlDialog_listBoxGetListModelP(box);
        for (int row = 0; model && row < mdlListModel_getRowCount(model); ++row)
        {
            Feature* f = featureListBox_getFeatureByRow(box, row);
            if (f && std::strcmp(f->dialog.cNameA, name) == 0)
            {
                // Clears the whole selection before choosing the one row, as the actions under
                // test work on what is selected.
                mdlDialog_listBoxSelectCells(box, 0, INT_MAX, 0, INT_MAX, false, false);
                mdlDialog_listBoxSelectCells(box, row, row, 0, INT_MAX, true, false);
                // Copies the feature into the working copy, so an item message starts from the
                // feature's present values and not from the cleared ones.
                symbologyDialog = f->dialog;
                return f;
            }
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
};

TEST_F(ItemHookEditor, TypeChangeResetsTheFeatureAndReloadsTheWorkingCopy)
{
    struct Case
    {
        int         type;
        const char* name;
    } cases[] = {{QXFEATURE_TYPE_Cell, "Centre Line"}, {QXFEATURE_TYPE_Separator, " "}};
    for (const Case& c : cases)
    {
        Feature* centre = select("Centre Line");
        ASSERT_NE(nullptr, centre);
        // Guards the check further down: if the line element were not switched on here, finding it
        // off afterwards would prove nothing.
        ASSERT_EQ(1, centre->dialog.checks.iElmTypes[LINE_ELM]);
        // Only the working copy gets the new type. The message then has to carry it into the
        // feature, clear its element types and load the result back, which is why both sides are
        // compared.
        symbologyDialog.iType = c.type;
        changed(editor, RTYPE_ComboBox, 38000);
        EXPECT_EQ(c.type, centre->dialog.iType);
        EXPECT_STREQ(c.name, centre->dialog.cNameA);
        EXPECT_EQ(0, centre->dialog.checks.iElmTypes[LINE_ELM]);
        EXPECT_EQ(c.type, symbologyDialog.iType);
        EXPECT_STREQ(c.name, symbologyDialog.cNameA);
        if (c.type == QXFEATURE_TYPE_Cell)
        {
            EXPECT_EQ(CELL_HEADER_ELM, centre->dialog.required.iElementType);
        }
        // Rebuilds by hand what the reset took away, because the next round finds the feature by
        // this name and expects its line element to be on. The separator case replaces the name
        // with a single blank.
        std::strcpy(centre->dialog.cNameA, "Centre Line");
        centre->dialog.iType = QXFEATURE_TYPE_Linear;
        centre->dialog.checks.iElmTypes[LINE_ELM] = 1;
    }
}

TEST_F(ItemHookEditor, WithoutThePermissionFeatureActionsChangeNoFeature)
{
    Feature* centre = select("Centre Line");
    ASSERT_NE(nullptr, centre);
    // each item as the host leaves it: its value set, then the change reported
    struct Case
    {
        UInt32 type;
        Int32  id;
        void (*set)();
    } cases[] = {
        {RTYPE_ToggleButton, 35107, [] { gSettings.dialog.fte.draft.iHide = 1; }},
        {RTYPE_ToggleButton, 35108, [] { gSettings.dialog.fte.iDropdown = 1; }},
        {RTYPE_ToggleButton, 35262, [] { gSettings.dialog.fte.draft.iSeparateMenu = 1; }},
        {RTYPE_Text, 36207, [] {}},
        {RTYPE_ComboBox, 38000, [] { symbologyDialog.iType = QXFEATURE_TYPE_Cell; }},
    };
    gSettings.currentUser.iRights = 0;
    // A full copy of the feature as it was before any action. It is not renewed between the cases,
    // so a change slipping through in one of them is noticed in the later ones too.
    const QXLIB_SYMBOLOGYFEATURE before = *centre;
    for (const Case& c : cases)
    {
        c.set();
        changed(editor, c.type, c.id);
        EXPECT_EQ(before.iFlags, centre->iFlags) << c.id;
        EXPECT_EQ(0, std::memcmp(&before.dialog, &centre->dialog, sizeof before.dialog)) << c.id;
    }

    // with it, the same hide and separate-menu changes reach the feature
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    // The last case left the working copy with the cell type; reloading it keeps that out of the
    // changes that are now permitted.
    symbologyDialog = centre->dialog;
    gSettings.dialog.fte.draft.iSeparateMenu = 1;
    changed(editor, RTYPE_ToggleButton, 35262);
    EXPECT_NE(0u, centre->iFlags & QXFEATURE_FLAG_SeparateMenu);
    gSettings.dialog.fte.draft.iHide = 1;
    gSettings.dialog.fte.draft.iHiddenMode = 0;
    changed(editor, RTYPE_ToggleButton, 35107);
    EXPECT_NE(0u, centre->iFlags & QXFEATURE_FLAG_Hidden);
}

TEST_F(ItemHookEditor, DraftByRangesLockFollowsTheActiveFeature)
{
    Feature* centre = select("Centre Line");
    ASSERT_NE(nullptr, centre);
    // The draft settings are not covered by the fixture, so the test keeps its own copy and writes
    // it back at the end.
    const DICTIONARY_SETTINGS_DRAFT saved = gSettings.dialog.draft;
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& ranges = gSettings.dialog.draft.byRanges;
    gSettings.dialog.draft.iActiveFeatureID = centre->iId;
    MSDialog* db = open(101);

    // a proportional feature starts the dialog locked and keeps its sizes to itself
    centre->dialog.checks.biScaleLock = 1;
    ranges.iScaleLock = 0;
    send(db, RTYPE_Generic, 40660, DITEM_MESSAGE_CREATE);
    EXPECT_EQ(1, ranges.iScaleLock);
    // The two sizes differ so that an unwanted equalising would show: the press must leave the
    // width at 1.0 and the lock closed.
    ranges.dTextWidth = 1.0;
    ranges.dTextHeight = 2.0;
    send(db, RTYPE_Generic, 40660, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(1, ranges.iScaleLock);
    EXPECT_EQ(1.0, ranges.dTextWidth);

    // otherwise the lock toggles; locking equalises from the focused width or else the height
    centre->dialog.checks.biScaleLock = 0;
    ranges.iScaleLock = 0;
    send(db, RTYPE_Generic, 40660, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(1, ranges.iScaleLock);
    EXPECT_EQ(2.0, ranges.dTextWidth);
    send(db, RTYPE_Generic, 40660, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(0, ranges.iScaleLock);
    // The lock was just opened and the height is still 2.0. With the width focused it is now the
    // width's 3.0 that wins, where the earlier press took the height.
    ranges.dTextWidth = 3.0;
    focus(db, RTYPE_Text, 36613);
    send(db, RTYPE_Generic, 40660, DITEM_MESSAGE_BUTTON);
    EXPECT_EQ(3.0, ranges.dTextHeight);
    gSettings.dialog.draft = saved;
}

TEST_F(ItemHookEditor, KeyinTextIsParsedAndCommittedOutsideTheMultiSetDialog)
{
    Feature* centre = select("Centre Line");
    ASSERT_NE(nullptr, centre);
    MSDialog* text = open(FTEDIALOG_OPTS_Text);
    // The key-in text sets the colour and also turns on its switch in the working copy. From there
    // the change is written into the selected feature without a further step.
    setText(text, RTYPE_MLText, FTEDIALOG_ITEM_KeyinText, L"co=5");
    send(text, RTYPE_MLText, FTEDIALOG_ITEM_KeyinText, DITEM_MESSAGE_SETSTATE);
    EXPECT_EQ(5u, symbologyDialog.required.iColour);
    EXPECT_EQ(1, symbologyDialog.checks.iColour);
    EXPECT_EQ(5u, centre->dialog.required.iColour);   // committed into the feature

    MSDialog* set = open(FTESET_DIALOGID);
    setText(set, RTYPE_MLText, FTEDIALOG_ITEM_KeyinText, L"co=7");
    // The same kind of text in the multi-set dialog stops at the working copy: the colour is 7
    // there while the feature keeps the 5 from before.
    send(set, RTYPE_MLText, FTEDIALOG_ITEM_KeyinText, DITEM_MESSAGE_SETSTATE);
    EXPECT_EQ(7u, symbologyDialog.required.iColour);
    EXPECT_EQ(5u, centre->dialog.required.iColour);   // a multi-set dialog commits later
}

// ---- focus help ----

class FocusHelp : public ItemHook
{
};

TEST_F(FocusHelp, ItemsShowTheirHelpOrTheLineForAMissingOne)
{
    MSDialog* db = open(FTEDIALOG_OPTS_AnyElement);
    // A type with no help of its own. The message prints the four characters as one number with
    // the first in the highest byte: x, Y, z, W are 78 59 7A 57, which is 2019129943.
    const UInt32 unknownType = QM_FOURCC('x', 'Y', 'z', 'W');
    struct Case
    {
        UInt32       type;
        Int32        id;
        std::wstring starts;   // the hint begins with this
    } cases[] = {
        {RTYPE_ToggleButton, 35310, L"If ON, then the text string defined above may contain wildcards"},
        {RTYPE_ToggleButton, 35999, L"*** Undocumented item 35999 of type 1950512238 (tBtn) ***"},
        {unknownType, 12, L"*** Unimplemented item 12 of type 2019129943 (xYzW) ***"},
        {RTYPE_ToggleButton, 35110, L"*** Not Implemented Yet ***"},
        {RTYPE_OptionButton, 37040, L"*** Not Implemented Yet ***"},
        {RTYPE_Text, 36263,
         L"This field defines a comma separated list of the colours allowed for this feature, from 0 to 255. Ranges "
         L"can be entered using a dash, for example: '1-4' would match colours 1 through to 4 inclusive."},
        {RTYPE_Text, 36670, L"Defines the symbol character for the arrow head terminator for the current feature"},
        {RTYPE_Text, 36683, L"Defines the symbol character font for the note terminator for the current feature"},
        {RTYPE_OptionButton, 37183, L"Defines the type of origin terminator for the current feature"},
        {RTYPE_ToggleButton, 35670, L"If ON, then text size must be proportional"},
        {RTYPE_TabPage, 42514, L"This tab page allows the user to define Drafting options"},
    };
    for (const Case& c : cases)
    {
        // Puts a known text into the hint first, so an expected line can only come from the call
        // under test.
        dialog_displayMLText(db, FTEOPTSHOOK_ITEM_Hint, L"before");
        EXPECT_EQ(0, fteOptsHook_showFocusHelp(db, c.type, c.id));
        EXPECT_EQ(c.starts, hint(db).substr(0, c.starts.size())) << c.id;
        // The lines for missing help are short and end in a star, so they are compared as a whole;
        // for real help texts the beginning is enough.
        if (c.starts.back() == L'*')
        {
            EXPECT_EQ(c.starts, hint(db)) << c.id;
        }
    }
    // Without a dialog there is nowhere to show the help, and the call still reports success.
    EXPECT_EQ(0, fteOptsHook_showFocusHelp(nullptr, RTYPE_ToggleButton, 35310));
}

TEST_F(FocusHelp, NothingShownLeavesTheHintAsItWas)
{
    MSDialog* db = open(FTEDIALOG_OPTS_AnyElement);
    // The tag treatment starts at bit 6 of the cell flags, so 3 is stored as 192. Both values set
    // here are ones for which no hint is shown.
    symbologyDialog.required.iCellFlags = 3 << 6;   // tag treatment 3
    symbologyDialog.required.iAnnotationScaleOn = 2;
    struct Case
    {
        UInt32 type;
        Int32  id;
    } cases[] = {{RTYPE_ToggleButton, 39083}, {RTYPE_OptionButton, 37119}, {RTYPE_OptionButton, 37188},
                 {RTYPE_Text, 35999}};
    for (const Case& c : cases)
    {
        dialog_displayMLText(db, FTEOPTSHOOK_ITEM_Hint, L"before");
        fteOptsHook_showFocusHelp(db, c.type, c.id);
        EXPECT_EQ(L"before", hint(db)) << c.id;
    }
    // Origin mode 3 has no text and leaves the hint alone, while mode 4 right after it does
    // replace it, which shows that the call itself works.
    dialog_displayMLText(db, FTEOPTSHOOK_ITEM_Hint, L"before");
    fteOptsHook_displayTextDraftOriginModeHint(db, 3);
    EXPECT_EQ(L"before", hint(db));
    fteOptsHook_displayTextDraftOriginModeHint(db, 4);
    EXPECT_EQ(0u, hint(db).find(L"Defines the origin of the text. 'Start-point of Last Element'"));
}

TEST_F(FocusHelp, ValueChosenHintsFollowTheWorkingCopy)
{
    MSDialog* db = open(FTEDIALOG_OPTS_AnyElement);
    symbologyDialog.iWaitCommandOff = 4;
    fteOptsHook_showFocusHelp(db, RTYPE_ComboBox, 38124);
    EXPECT_EQ(L"This option defines the type of wait command to schedule.\nThe 'Wait for Datapoint' option will "
              L"trigger after the user has confimed a datapoint (usually left-mouse button click) in a view window.",
              hint(db));

    // The chosen level appears twice in the hint, as the number in the option line and as the list
    // of expressions that goes with it.
    symbologyDialog.iTextWildcardLevel = 0;
    fteOptsHook_showFocusHelp(db, RTYPE_OptionButton, 37021);
    EXPECT_EQ(L"This option defines whether the template string above contains wildcards or regular expressions. If "
              L"it is set to 0, then the string will have to match one or more predefined strings exactly. "
              L"\nWith option 0, the following expressions are allowed:\nNo wildcards allowed",
              hint(db));

    symbologyDialog.iRangeWildcardLevel = 1;
    fteOptsHook_showFocusHelp(db, RTYPE_OptionButton, 37218);
    EXPECT_NE(std::wstring::npos, hint(db).find(L"\nWith option 1, the following expressions are allowed:\n? - "));

    // The hatch kind picks the wording for the same field: kind 2 speaks of column spacing and
    // kind 0 of cross-hatch.
    symbologyDialog.required.biHatchType = 2;
    fteOptsHook_showFocusHelp(db, RTYPE_Text, 36711);
    EXPECT_EQ(L"This text item specifies the required column spacing in master units.", hint(db));
    symbologyDialog.required.biHatchType = 0;
    fteOptsHook_showFocusHelp(db, RTYPE_Text, 36711);
    EXPECT_EQ(L"This text item specifies the required cross-hatch in master units.", hint(db));

    symbologyDialog.biChooseCellMode = 3;
    fteOptsHook_showFocusHelp(db, RTYPE_OptionButton, 37016);
    EXPECT_EQ(L"Defines how the cell is chosen when Drafting. 'Show Library Dialog' means that the standard "
              L"MicroStation cell library dialog is displayed.",
              hint(db));

    // the same help reaches the hint area when the item gets the focus
    MSDialog* cell = open(FTEDIALOG_OPTS_Cell);
    // Goes through the hook instead of calling the help directly. Toggle 35670 speaks of the cell
    // scale in this dialog, but of the text size in the AnyElement one.
    send(cell, RTYPE_ToggleButton, 35670, DITEM_MESSAGE_FOCUSIN);
    EXPECT_EQ(0u, hint(cell).find(L"If ON, then cell scale must be proportional in all axes"));
}

TEST_F(FocusHelp, CommandHintsAppendToAGrowingString)
{
    symbologyDialog.iPostPlaceMode = 2;
    symbologyDialog.iOnResetMode = 9;   // outside the table
    // Starts as null: the first call has to allocate the string. The caller owns it afterwards and
    // releases it with qxStringDynamic_free.
    TChar* text = nullptr;
    EXPECT_EQ(0, fteOptsHook_setWaitCommandComboHint(&text));
    ASSERT_NE(nullptr, text);
    std::wstring wide(4096, L'\0');
    // Narrows the buffer to the number of characters converted; one place is held back from the
    // conversion.
    wide.resize(qxTChar_towcs(wide.data(), text, wide.size() - 1));
    EXPECT_EQ(0u, std::wstring(wide.c_str()).find(L"This option defines the wait command to execute.\nThe 'Queue Next "
                                                   L"Feature to Draft' allows"));
    // Mode 9 has no entry, so the call must report an error and leave the string collected so far
    // untouched. The length is taken before it to show that.
    const size_t length = std::char_traits<TChar>::length(text);
    EXPECT_NE(0, fteOptsHook_setResetCmdComboHint(&text));
    EXPECT_EQ(length, std::char_traits<TChar>::length(text));   // nothing appended
    qxStringDynamic_free(&text);
    EXPECT_NE(0, fteOptsHook_setWaitCommandTypeComboHint(nullptr));
}

} // namespace fteitemstest
