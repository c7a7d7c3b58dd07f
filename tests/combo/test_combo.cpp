// Combo boxes: symbology lists, histories in a resource file, colour values; view backgrounds.
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingCombo.h"
#include "host/testingScan.h"
#include "mdl.h"
#include "mdlColor.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "mdlStringList.h"
#include "mdlView.h"
#include "qxColour.h"
#include "qxComboBox.h"

namespace {

// Drives the combo box functions through a dialog that holds one combo box. The fixture opens the
// dialog from an in-memory resource table and gives the design file two line styles and a level;
// the tests then put a list model, a string list or a tree model on the combo, read its rows back
// and convert between rows and element colours. What one step leaves on the combo is what the next
// step sees, so the order within a test matters. The last test needs no dialog and checks which
// view supplies the background colour.
const DialogItemRsc kItems[] = {{RTYPE_ComboBox, 1, {5, 5, 120, 20}, L"Value", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kDialog = {320, L"Symbology", 0, 0, {0, 0, 200, 100}, kItems, 1};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, 320, &kDialog, sizeof kDialog}};
const MdlResourceTable kResources = {kEntries, 1};

class Combo : public dgntest::DgnFixture
{
protected:
    // The application is attached before the dialog is opened, because dialog 320 comes from the
    // resource table handed over with it. The line styles are added before any list is built,
    // since the line style list shows them.
    void SetUp() override
    {
        DgnFixture::SetUp();
        app = hostTesting::attachApplication(L"COMBOTEST", &kResources);
        db = mdlDialog_open(0, 320);
        ASSERT_NE(nullptr, db);
        combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, 1, 0)->rawItemP;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 100, L"Dash", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 101, L"Fence", nullptr, 0));
        // Colour 5 and custom style 100, which is Dash, are what the ByLevel rows are later
        // expected to show.
        walls = addLevel(L"Walls", 12, 5, 100);
    }
    /* a level of the file with its colour and line style (weight 0) */
    LevelId addLevel(const wchar_t* name, UInt32 code, UInt32 colour, Int32 style)
    {
        LevelId id = 0;
        UInt32 weight = 0;
        // EXPECT is needed here: the fatal ASSERT macros return without a value and do not compile
        // in a function that returns one. A failure is recorded and the id is returned all the
        // same.
        EXPECT_EQ(SUCCESS, mdlLevel_create(model3d, name, code, &id));
        EXPECT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, id, &colour, &style, &weight));
        return id;
    }
    // Undoes the set-up in reverse. The string list is taken off the combo before it is destroyed,
    // so the combo never points at freed memory, and the dialog is closed before the application
    // that supplied its resource is unloaded.
    void TearDown() override
    {
        // With create false this only removes a list model. It returns an error when there is
        // none, which is normal for some tests and is ignored here.
        qxComboBox_setListModel(db, combo, model3d, 0, false, 1, nullptr);
        if (StringList* history = mdlDialog_comboBoxGetStrListP(combo))
        {
            mdlDialog_comboBoxSetStrListP(combo, nullptr, 0);
            mdlStringList_destroy(history);
        }
        mdlWindow_close(db, 0);
        hostTesting::unloadApplication(app, 0);
        DgnFixture::TearDown();
    }
    // Reads the first column of at most count rows. Without a list model the result is empty, and
    // a shorter list gives fewer rows. Null text becomes "(none)", because a wstring cannot be
    // built from a null pointer.
    std::vector<std::wstring> rows(int count)
    {
        std::vector<std::wstring> out;
        ListModel* m = mdlDialog_comboBoxGetListModelP(combo);
        for (int i = 0; m && i < count && i < mdlListModel_getRowCount(m); ++i)
        {
            const MSWChar* t = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, i), 0));
            out.push_back(t ? t : L"(none)");
        }
        return out;
    }
    // Gives the index of the first row whose first column equals the text exactly, case included.
    // -1 means either no such row or no list model at all.
    int rowOf(const wchar_t* text)
    {
        ListModel* m = mdlDialog_comboBoxGetListModelP(combo);
        for (int i = 0; m && i < mdlListModel_getRowCount(m); ++i)
        {
            const MSWChar* t = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, i), 0));
            if (t && std::wcscmp(t, text) == 0)
                return i;
        }
        return -1;
    }
    MdlDescP app = nullptr;
    MSDialog* db = nullptr;
    RawItemHdr* combo = nullptr;
    LevelId walls = 0;
};

using Rows = std::vector<std::wstring>;

// Each pass builds its list over the one before, so the row counts also show that old rows are
// replaced and not added to.
TEST_F(Combo, TheFirstKindNamedBuildsTheList)
{
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"Notes", nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_DimStyle, 8, L"Arch", nullptr, 0));
    // The counts follow from the rows: 258 is ByLevel, ByCell and 256 colour indexes, and 34 is
    // the same two rows and 32 weights. Style 0x20 has a row for none, a separator and the one
    // text style added above.
    struct Case { unsigned flags; int count; Rows first; } cases[] = {
        {0x2 | 0x4, 258, {L"ByLevel", L"ByCell", L"0", L"1"}},   // colours come before weights
        {0x4, 34, {L"ByLevel", L"ByCell", L"0"}},
        {0x10 | 0x8, 258, {L"ByLevel", L"ByCell", L"0"}},        // fills before line styles
        {0x20, 3, {L"Style (none)", L"-", L"Notes"}},
        {0x80, 1, {L"Arch"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(0, qxComboBox_setListModel(db, combo, model3d, c.flags, true, 1, nullptr)) << c.flags;
        ListModel* m = mdlDialog_comboBoxGetListModelP(combo);
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(c.count, mdlListModel_getRowCount(m)) << c.flags;
        EXPECT_EQ(c.first, rows(int(c.first.size()))) << c.flags;
    }
    // the level names: every level of the file, the new one among them
    EXPECT_EQ(0, qxComboBox_setListModel(db, combo, model3d, 0x1, true, 1, nullptr));
    // Only its presence is checked, since its position depends on the other levels in the file.
    EXPECT_GE(rowOf(L"Walls"), 0);

    // without create the list only goes; then there is nothing left to destroy
    EXPECT_EQ(0, qxComboBox_setListModel(db, combo, model3d, 0x2, false, 1, nullptr));
    EXPECT_EQ(nullptr, mdlDialog_comboBoxGetListModelP(combo));
    EXPECT_EQ(QX_ERROR, qxComboBox_setListModel(db, combo, model3d, 0x2, false, 1, nullptr));
    EXPECT_NE(0, qxComboBox_setListModel(db, combo, model3d, 0, true, 1, nullptr));   // no kind: no list
    EXPECT_EQ(nullptr, mdlDialog_comboBoxGetListModelP(combo));
    EXPECT_EQ(QX_ERROR, qxComboBox_setListModel(nullptr, combo, model3d, 0x2, true, 1, nullptr));
    EXPECT_EQ(QX_ERROR, qxComboBox_setListModel(db, nullptr, model3d, 0x2, true, 1, nullptr));
}

// The level passed in decides the first row: its style is written before ByLevel, by name for a
// custom style and in brackets for a numbered one.
TEST_F(Combo, LineStylesStartWithTheLevelsStyleByCellAndASeparator)
{
    LevelId dotted = addLevel(L"Dotted", 13, 1, 2);
    unsigned unknown = 9999;
    // The icon is the id expected on row 3, the row of style 0. It is the level's style number
    // less 3, so style 2 gives -1 and no level gives -3. An entry of 0 means that both icon type
    // and id are expected to be 0.
    struct Case { unsigned* level; const wchar_t* first; Int32 icon; } cases[] = {
        {&walls, L"Dash  ByLevel", 0},        // a custom style: no icon on the styles' first row
        {&dotted, L"(2) ByLevel", 2 - 3},
        {nullptr, L"ByLevel", 0 - 3},
        {&unknown, L"ByLevel", 0 - 3},      // a level the model lacks counts as none
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(0, qxComboBox_setListModel(db, combo, model3d, 0x8, true, 1, c.level));
        EXPECT_EQ((Rows{c.first, L"ByCell", L"-", L"0", L"1"}), rows(5));
        ListModel* m = mdlDialog_comboBoxGetListModelP(combo);
        EXPECT_EQ(13, mdlListModel_getRowCount(m));   // 3 rows, styles 0-7, Dash and Fence
        UInt32 iconType = 0;
        Int32 iconId = 0;
        mdlListCell_getIcon(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 3), 0), &iconType, &iconId);
        EXPECT_EQ(c.icon ? RTYPE_Icon : 0u, iconType) << c.first;
        EXPECT_EQ(c.icon, iconId) << c.first;
        // Three leading rows and eight numbered styles put Dash at index 3 + 8 = 11. The first row
        // "Dash  ByLevel" is not taken for it, because rowOf compares the whole text.
        EXPECT_EQ(11, rowOf(L"Dash"));
    }
}

// Takes a history through a full round: load a list that is not in the file, fill it, save it,
// load it again and compare.
TEST_F(Combo, HistoryKeepsTheFirst19AndTheNewestAndNoEmptyEntry)
{
    std::wstring rsc = path + L".rsc";
    ASSERT_EQ(SUCCESS, mdlResource_createFile(rsc.c_str()));
    std::basic_string<TChar> rscT = (dir / "drawing.dgn.rsc").string<TChar>();

    // a missing list: only the empty first entry
    ASSERT_EQ(SUCCESS, qxComboBox_loadStringListFromRscFile(rscT.c_str(), combo, 7));
    StringList* list = mdlDialog_comboBoxGetStrListP(combo);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, mdlStringList_size(list));

    // 25 entries, the empty one first and another in the middle
    for (int i = 1; i <= 24; ++i)
    {
        long at = 0;
        // Position -1 appends, and the index of the new member comes back in at for the next call.
        mdlStringList_insertMember(&at, list, -1, 1);
        mdlStringList_setMember(list, at, i == 5 ? L"" : (L"entry " + std::to_wstring(i)).c_str(), nullptr);
    }
    ASSERT_EQ(25, mdlStringList_size(list));
    EXPECT_EQ(0, qxComboBox_saveStringListToRscFile(rscT.c_str(), combo, 7));
    EXPECT_EQ(nullptr, mdlDialog_comboBoxGetStrListP(combo));   // saving is the last use

    ASSERT_EQ(SUCCESS, qxComboBox_loadStringListFromRscFile(rscT.c_str(), combo, 7));
    // Saving took the old list off the combo, so the earlier pointer must not be used again and
    // the new one is fetched.
    list = mdlDialog_comboBoxGetStrListP(combo);
    std::vector<std::wstring> loaded;
    for (long i = 0; i < mdlStringList_size(list); ++i)
    {
        MSWChar* text = nullptr;
        mdlStringList_getMember(&text, nullptr, list, i);
        loaded.push_back(text);
    }
    // The first 19 of the 25 entries are the blank one and entries 1 to 18. Entry 5 was stored
    // blank and is dropped, 19 to 23 are cut, and 24 stays as the newest, which leaves 1 + 17 + 1
    // = 19.
    std::vector<std::wstring> expected{L""};
    for (int i = 1; i <= 18; ++i)
        if (i != 5)
            expected.push_back(L"entry " + std::to_wstring(i));
    expected.push_back(L"entry 24");
    EXPECT_EQ(expected, loaded);

    // a file that cannot be opened for writing: nothing written, the history stays
    std::basic_string<TChar> missing = (dir / "none" / "x.rsc").string<TChar>();
    EXPECT_EQ(QX_ERROR, qxComboBox_saveStringListToRscFile(missing.c_str(), combo, 7));
    // A failed save leaves the same list on the combo, unlike a successful one, which takes it
    // off.
    EXPECT_EQ(list, mdlDialog_comboBoxGetStrListP(combo));
    EXPECT_EQ(QX_ERROR, qxComboBox_loadStringListFromRscFile(nullptr, combo, 7));
}

// Goes through the three sources a combo can have, one after the other on the same combo: a list
// model, a string list and a tree model.
TEST_F(Combo, TheCurrentRowsTextComesFromTheListModelOrTheStringList)
{
    wchar_t* text = nullptr;
    ASSERT_EQ(0, qxComboBox_setListModel(db, combo, model3d, 0x4, true, 1, nullptr));
    EXPECT_EQ(QX_ERROR, qxComboBox_getSelectedDisplayText(combo, &text, 0));   // no current row
    // Row 4 of the weight list is "2", after ByLevel, ByCell, 0 and 1.
    ASSERT_TRUE(hostTesting::selectRow(320, RTYPE_ComboBox, 1, 4));
    EXPECT_EQ(0, qxComboBox_getSelectedDisplayText(combo, &text, 0));
    EXPECT_STREQ(L"2", text);
    EXPECT_EQ(QX_ERROR, qxComboBox_getSelectedDisplayText(combo, &text, 3));   // no such column

    // The list model is removed before the string list takes over as the source of the text.
    qxComboBox_setListModel(db, combo, model3d, 0, false, 1, nullptr);
    StringList* list = mdlStringList_create(0, 1);
    for (const wchar_t* t : {L"one", L"two"})
    {
        long at = 0;
        mdlStringList_insertMember(&at, list, -1, 1);
        mdlStringList_setMember(list, at, t, nullptr);
    }
    ASSERT_EQ(SUCCESS, mdlDialog_comboBoxSetStrListP(combo, list, 1));
    ASSERT_EQ(SUCCESS, mdlDialog_comboBoxSetIndex(combo, 1, true));
    EXPECT_EQ(0, qxComboBox_getSelectedDisplayText(combo, &text, 0));
    EXPECT_STREQ(L"two", text);
    // The list has two entries, so index 2 is just past the end and is refused.
    EXPECT_EQ(MDLERR_BADARG, mdlDialog_comboBoxSetIndex(combo, 2, false));

    // a tree model: the rows are the top nodes, the text their display cell
    TreeModel* tree = mdlTreeModel_create(2);
    // The loop below fills only cell 1 of each node. That is why column 1 later gives "Doors" and
    // column 0 gives an error.
    TreeNode* root = mdlTreeModel_getRootNode(tree);
    for (const wchar_t* t : {L"Walls", L"Doors"})
        mdlListCell_setStringValue(mdlTreeNode_getCellAtIndex(mdlTreeNode_addChild(root, false), 1), t, true);
    ASSERT_EQ(SUCCESS, mdlDialog_comboBoxSetTreeModelP(combo, tree));
    // A newly set tree starts without a current row, even though row 1 of the string list was
    // selected before.
    EXPECT_EQ(-1, mdlDialog_comboBoxGetIndex(combo));
    ASSERT_TRUE(hostTesting::selectRow(320, RTYPE_ComboBox, 1, 1));
    EXPECT_EQ(0, qxComboBox_getSelectedDisplayText(combo, &text, 1));
    EXPECT_STREQ(L"Doors", text);
    EXPECT_EQ(QX_ERROR, qxComboBox_getSelectedDisplayText(combo, &text, 0));   // a cell without text
    // Putting the string list back takes the tree off the combo, so the tree can be destroyed with
    // nothing on the combo pointing at it. TearDown then frees the string list.
    mdlDialog_comboBoxSetStrListP(combo, list, 1);
    EXPECT_EQ(nullptr, mdlDialog_comboBoxGetTreeModelP(combo));
    mdlTreeModel_destroy(tree);
}

TEST_F(Combo, SynchronisingFollowsTheLevelAndNeedsAList)
{
    ASSERT_EQ(0, qxComboBox_setListModel(db, combo, model3d, 0x2, true, 1, nullptr));
    unsigned level = walls;
    EXPECT_EQ(0, qxComboBox_synchroniseByLevel(db, combo, model3d, 2, &level));
    EXPECT_EQ(Rows{L"ByLevel"}, rows(1));      // still the ByLevel row, value -1, showing colour 5
    // Row 0 keeps two separate things: its value, which stays -1 for ByLevel, and info field 0,
    // which carries the colour to show. Synchronising changes what is shown without turning the
    // row into colour 5.
    ListCell* byLevel = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(mdlDialog_comboBoxGetListModelP(combo), 0), 0);
    Int32 shown = 0;
    long value = 0;
    EXPECT_EQ(SUCCESS, mdlListCell_getLongValue(byLevel, &value));
    EXPECT_EQ(-1, value);
    EXPECT_EQ(SUCCESS, mdlListCell_getInfoField(byLevel, 0, &shown));
    EXPECT_EQ(5, shown);
    EXPECT_EQ(QX_ERROR, qxComboBox_synchroniseByLevel(db, combo, nullptr, 2, &level));
    qxComboBox_setListModel(db, combo, model3d, 0, false, 1, nullptr);
    // With the list model gone there is no row to update, so the same call that worked above now
    // fails.
    EXPECT_EQ(QX_ERROR, qxComboBox_synchroniseByLevel(db, combo, model3d, 2, &level));
}

TEST_F(Combo, ATrueColourMapsToItsRowAndBack)
{
    RgbColorDef rgb{12, 34, 56};
    unsigned colour = 0;
    ASSERT_EQ(0, qxColour_rgbToElementColour(&colour, &rgb, model3d));
    // Values 0 to 255 are indexes into the colour table, so a true colour has to lie above them.
    EXPECT_GT(colour, 255u);
    // The list is built after the colour was made, because a true colour made later has no row in
    // it, as the end of this test shows.
    ASSERT_EQ(0, qxComboBox_setListModel(db, combo, model3d, 0x2, true, 1, nullptr));
    int row = rowOf(L"(12,34,56)");
    ASSERT_GE(row, 0);
    EXPECT_EQ(258, row);   // after ByLevel, ByCell and the 256 indexes

    unsigned value = 0;
    RgbColorDef got{};
    EXPECT_EQ(0, qxColour_elementColourToComboValue(&value, &got, colour, combo, model3d));
    EXPECT_EQ(colour, value);
    EXPECT_EQ(56, got.blue);

    ASSERT_EQ(SUCCESS, mdlDialog_comboBoxSetIndex(combo, row, false));
    unsigned back = 0;
    RgbColorDef backRgb{};
    EXPECT_EQ(0, qxColour_comboValueToElementColour(&back, &backRgb, combo, walls, model3d));
    EXPECT_EQ(colour, back);   // the file's colour for that RGB is found again
    EXPECT_EQ(12, backRgb.red);
    EXPECT_EQ(34, backRgb.green);
    EXPECT_EQ(56, backRgb.blue);

    // fill colours list no true colours
    qxComboBox_setListModel(db, combo, model3d, 0x10, true, 1, nullptr);
    EXPECT_EQ(-1, rowOf(L"(12,34,56)"));
    // A list of its own, so the refused calls below do not touch the one on the combo.
    ListModel* probe = mdlListModel_create(1);
    EXPECT_EQ(MDLERR_BADARG, mdlLevelList_populateListModel(probe, model3d, 0x20, 0, 6));
    EXPECT_EQ(MDLERR_BADARG, mdlLevelList_populateListModel(nullptr, model3d, LEVELLIST_COLORS, 0, 6));
    mdlListModel_destroy(probe, true);
    // The fill list replaced the colour list, so it is built again here. The next colour is made
    // after that and therefore has no row, which is what makes its conversion fail.
    ASSERT_EQ(0, qxComboBox_setListModel(db, combo, model3d, 0x2, true, 1, nullptr));

    // a colour no row shows, and a model without a design file
    RgbColorDef other{1, 2, 3};
    unsigned otherColour = 0;
    ASSERT_EQ(0, qxColour_rgbToElementColour(&otherColour, &other, model3d));
    EXPECT_EQ(QX_ERROR, qxColour_elementColourToComboValue(&value, &got, otherColour, combo, model3d));
    EXPECT_EQ(QX_ERROR, qxColour_elementColourToComboValue(&value, &got, colour, combo, nullptr));
    EXPECT_EQ(QX_ERROR, qxColour_rgbToElementColour(&colour, nullptr, model3d));
}

TEST_F(Combo, IndexesByLevelAndByCellAreTheirOwnValues)
{
    // The file's own colour table supplies the expected red values, so the test does not depend on
    // particular table contents.
    RgbColorDef table[256];
    ASSERT_EQ(SUCCESS, mdlColor_getColorTable(table, model3d));
    ASSERT_EQ(0, qxComboBox_setListModel(db, combo, model3d, 0x2, true, 1, nullptr));
    // Two plain indexes, then ByLevel and ByCell, which are -1 and -2 held in an unsigned value.
    // Each must come back unchanged.
    for (unsigned colour : {0u, 200u, 0xFFFFFFFFu, 0xFFFFFFFEu})
    {
        // 7 is none of the expected values, so an output that was never written makes the
        // comparison fail.
        unsigned value = 7;
        EXPECT_EQ(0, qxColour_elementColourToComboValue(&value, nullptr, colour, combo, model3d));
        EXPECT_EQ(colour, value);
    }
    // The value pointer is required, while the RGB pointer may be null, as in the loop above.
    EXPECT_EQ(QX_ERROR, qxColour_elementColourToComboValue(nullptr, nullptr, 3, combo, model3d));

    // A red of -1 means that the RGB is not compared.
    struct Case { const wchar_t* row; unsigned colour; bool askRgb; int status; int red; } cases[] = {
        {L"200", 200, true, 0, table[200].red},
        {L"ByLevel", 0xFFFFFFFFu, true, 0, table[5].red},   // the level's colour 5 as RGB
        {L"ByCell", 0xFFFFFFFEu, false, 0, -1},
        {L"ByCell", 0xFFFFFFFEu, true, QX_ERROR, -1},      // ByCell has no RGB to give
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(SUCCESS, mdlDialog_comboBoxSetIndex(combo, rowOf(c.row), false));
        unsigned colour = 7;
        RgbColorDef rgb{9, 9, 9};
        EXPECT_EQ(c.status, qxColour_comboValueToElementColour(&colour, c.askRgb ? &rgb : nullptr, combo, walls, model3d)) << c.row;
        // Checked for the failing case too: when ByCell is asked for an RGB the call reports an
        // error, yet the colour value is still written.
        EXPECT_EQ(c.colour, colour) << c.row;
        if (c.red >= 0)
        {
            EXPECT_EQ(c.red, rgb.red) << c.row;
        }
    }
    EXPECT_EQ(QX_ERROR, qxColour_comboValueToElementColour(nullptr, nullptr, nullptr, walls, model3d));
}

TEST(ComboViews, TheBackgroundIsTheFirstOpenViewsOrTheDefault)
{
    hostTesting::resetViews();
    ASSERT_TRUE(hostTesting::setViewBackground(1, {10, 20, 30}));
    // Closing view 0 makes view 1 the first open one, so its background of 10, 20, 30 is expected.
    hostTesting::setView(0, false, nullptr, nullptr);
    const MSColorDescr* cd = qxColour_getCurrentBackgroundCD();
    ASSERT_NE(nullptr, cd);
    EXPECT_EQ(20, cd->rgb.green);
    EXPECT_TRUE(cd->background);
    for (int view = 0; view < MAX_VIEWS; ++view)
        hostTesting::setView(view, false, nullptr, nullptr);
    // With all views closed the call falls back to the default descriptor; the pointers themselves
    // are compared, not just the colours.
    EXPECT_EQ(mdlColorDescr_getDefaultBackground(), qxColour_getCurrentBackgroundCD());
    EXPECT_EQ(nullptr, mdlView_getColorDescr(1, -1));
    hostTesting::resetViews();
    EXPECT_EQ(0, qxColour_getCurrentBackgroundCD()->rgb.green);
}

} // namespace
