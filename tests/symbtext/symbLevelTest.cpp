// Value texts that read levels: level texts to names, the level combo box's display names,
// ByLevel weights and line styles with the level's value, and shortening a level range.
#include <cstring>
#include <cwchar>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "featureSymbText.h"
#include "host/testing.h"
#include "host/test_dgn_fixture.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "mainSettings.h"
#include "qxDialogMsgBox.h"

namespace {

// The combo box has type RTYPE_ComboBox and id 1, the pair by which
// DisplayNamesThroughTheLevelCombo looks it up, so both places must change together.
const DialogItemRsc kItems[] = {{RTYPE_ComboBox, 1, {5, 5, 120, 20}, L"Level", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc  kDialog = {321, L"Levels", 0, 0, {0, 0, 200, 100}, kItems, 1};

// Joins the message box resources of the library with the test dialog, so that one attached
// application can open both the radio prompt and dialog 321.
const MdlResourceTable* resources()
{
    // Static because the table below keeps a raw pointer into this vector. The lambda fills it
    // once, on the first call, and nothing is added afterwards, so the pointer stays valid.
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.push_back({RTYPE_DialogBox, 321, &kDialog, sizeof kDialog});
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

class SymbLevel : public dgntest::DgnFixture
{
protected:
    static inline MdlDescP app = nullptr;
    LevelId walls = 0, dashed = 0, wallA = 0;

    // The null check keeps the application attached once, even when the suite is set up again, as
    // with repeated runs.
    static void SetUpTestSuite()
    {
        if (!app)
            app = hostTesting::attachApplication(L"SYMBTEXTTEST", resources());
    }
    // The base fixture goes first because the calls below need its file and model3d. The codes 12,
    // 20 and 30 and the symbology set here are the values that the tests expect in their texts.
    void SetUp() override
    {
        DgnFixture::SetUp();
        // Entry 9 is the style that level Dashed refers to, which is how a ByLevel style on that
        // level can be shown as Dash.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 9, L"Dash", nullptr, 0));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 12, &walls));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Dashed", 20, &dashed));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Wall A", 30, &wallA));
        UInt32 colour = 4, weight = 3;
        Int32 solid = 0, dash = 9;
        ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, walls, &colour, &solid, &weight));
        // Only the style is given for Dashed. Colour and weight are passed as null.
        ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, dashed, nullptr, &dash, nullptr));
    }
    // Clears what a test may have left behind before the base fixture goes. A display format that
    // stayed defined would change the result of the first lookup in
    // DisplayNamesThroughTheLevelCombo.
    void TearDown() override
    {
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        mdlSystem_deleteCfgVar(L"MS_LEVEL_DISPLAY_FORMAT");
        DgnFixture::TearDown();
    }
};

// A text may be a name, a code, a code with a name in parentheses, or a quoted name with more text
// after it. For example, 30 is found by code and gives Wall A. A failed lookup still writes the
// first word: Roof tiles gives Roof, and 99 (gone) gives 99.
TEST_F(SymbLevel, LevelTextsGiveLevelNames)
{
    struct Case
    {
        const wchar_t* text;
        const char*    name;
        bool           ok;
    } cases[] = {
        {L"Walls", "Walls", true},          {L"12 (Walls)", "Walls", true},   {L"30", "Wall A", true},
        {L"\"Wall A\" x", "Wall A", true},  {L"Wall A", "Wall A", true},      {L"99 (gone)", "99", false},
        {L"Roof tiles", "Roof", false},     {L"dashed", "dashed", true},   // a valid name stays as written
    };
    for (const Case& c : cases)
    {
        // Filled with junk so that a call that writes nothing fails the comparison.
        char out[512] = "junk";
        EXPECT_EQ(c.ok, qxSymb_getLevelAsString(out, c.text) == 0) << c.text;
        EXPECT_STREQ(c.name, out) << c.text;
    }
    char out[8];
    EXPECT_EQ(QX_ERROR, qxSymb_getLevelAsString(out, nullptr));
}

TEST_F(SymbLevel, ByLevelWeightsAndStylesShowTheLevelsValue)
{
    wchar_t out[80];
    EXPECT_EQ(0, qxSymb_getWeightAsStringExt(out, WEIGHT_BYLEVEL, true, model3d, walls));
    EXPECT_STREQ(L"(3) ByLevel", out);
    // No level has the id 9999 here. This form still succeeds and leaves out the value in
    // parentheses.
    EXPECT_EQ(0, qxSymb_getWeightAsStringExt(out, WEIGHT_BYLEVEL, true, model3d, 9999));
    EXPECT_STREQ(L"ByLevel", out);
    // For the same unknown level this form writes the same text but returns the failed lookup, so
    // callers can't treat its status as a sign that the text is unusable.
    EXPECT_NE(0, qxSymb_getWeightAsMSString(out, WEIGHT_BYLEVEL, 9999, model3d)) << "the lookup's status";
    EXPECT_STREQ(L"ByLevel", out);
    // An explicit weight ignores the level: the text is 7 although Walls has weight 3.
    EXPECT_EQ(0, qxSymb_getWeightAsMSString(out, 7, walls, model3d));
    EXPECT_STREQ(L"7", out);

    // The two functions write a named level style differently: (Dash) ByLevel for display, but
    // Dash, two spaces and ByLevel for the key-in. Style 0 keeps its parentheses in both. With the
    // unknown level 9999 only the key-in form reports failure, and both still write ByLevel.
    struct Case
    {
        const wchar_t* style;
        LevelId        level;
        const wchar_t* shown;      // qxSymb_getStyleAsStringExt with the level value
        const char*    keyin;      // comSymb_getStyleAsMSString
        bool           keyinOk;
    } cases[] = {
        {L"ByLevel", dashed, L"(Dash) ByLevel", "Dash  ByLevel", true},
        {L"(0) ByLevel", walls, L"(0) ByLevel", "(0) ByLevel", true},
        {L"ByLevel", 9999, L"ByLevel", "ByLevel", false},
        {L"ByCell", walls, L"ByCell", "ByCell", true},
        {L"Dash", walls, L"Dash", "Dash", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(0, qxSymb_getStyleAsStringExt(out, c.style, true, model3d, c.level));
        EXPECT_STREQ(c.shown, out) << c.style;
        char keyin[64] = "junk";
        EXPECT_EQ(c.keyinOk, comSymb_getStyleAsMSString(keyin, c.style, c.level, model3d) == 0) << c.style;
        EXPECT_STREQ(c.keyin, keyin) << c.style;
    }
}

// Fills the combo box by hand with rows that pair a shown text with a level id, then converts in
// both directions. A conversion that finds no match returns an error and copies the input
// unchanged.
TEST_F(SymbLevel, DisplayNamesThroughTheLevelCombo)
{
    MSDialog* db = mdlDialog_open(0, 321);
    ASSERT_NE(nullptr, db);
    RawItemHdr* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, 1, 0)->rawItemP;
    ListModel* list = mdlListModel_create(1);
    // Dashed gets no row, so its lookup below fails although the level exists in the model.
    for (auto [shown, id] : {std::pair{L"12 Walls", walls}, std::pair{L"30 Wall A", wallA}})
    {
        ListRow* row = mdlListRow_create(list);
        ListCell* cell = mdlListRow_getCellAtIndex(row, 0);
        mdlListCell_setStringValue(cell, shown, true);
        // The id in info field 0 ties the row to its level. The shown text alone is only a string.
        mdlListCell_setInfoField(cell, 0, Int32(id));
        mdlListModel_addRow(list, row);
    }
    mdlDialog_comboBoxSetListModelP(combo, list);

    char out[512];
    // without the display format both directions keep the text
    EXPECT_EQ(QX_ERROR, comSymb_setDisplayNameFromLevelName(combo, out, "Wall A"));
    EXPECT_STREQ("Wall A", out);
    // With this format the shown text is the code, a space and the name, as in 30 Wall A. It must
    // match the texts put into the rows above.
    ASSERT_EQ(SUCCESS, mdlSystem_defineCfgVar(L"MS_LEVEL_DISPLAY_FORMAT", L"%c %n", CFGVAR_LEVEL_User));
    struct Case
    {
        bool        toDisplay;
        const char *in, *out;
        bool        ok;
    } cases[] = {
        {true, "Wall A", "30 Wall A", true}, {true, "Dashed", "Dashed", false}, {true, "Nothing", "Nothing", false},
        {false, "12 Walls", "Walls", true},  {false, "99 Gone", "99 Gone", false},
    };
    for (const Case& c : cases)
    {
        // The flag picks the direction, so one table covers both functions.
        int st = c.toDisplay ? comSymb_setDisplayNameFromLevelName(combo, out, c.in)
                             : comSymb_setLevelNameFromDisplayName(combo, out, c.in);
        EXPECT_EQ(c.ok, st == 0) << c.in;
        EXPECT_STREQ(c.out, out) << c.in;
    }
    // The list is taken off the combo box before it is destroyed, so that the dialog never holds a
    // pointer to a freed list while it closes.
    mdlDialog_comboBoxSetListModelP(combo, nullptr);
    mdlListModel_destroy(list, true);
    mdlWindow_close(db, 0);
}

TEST_F(SymbLevel, LevelRangeFitsTheField)
{
    // codes 12, 20, 30 and ids of the three levels
    const std::wstring names = L"Walls,Dashed,Wall A";   // 19 characters
    // The names take 19 characters and the codes, 12,20,30, take 8. A limit of 18 is therefore met
    // by the codes, while 7 is not. Cutting after the second code would give 12,20... with 8
    // characters, still too long, so only 12... remains.
    struct Case
    {
        unsigned       maxLength;
        bool           truncate, codes;
        const wchar_t* result;
    } cases[] = {
        {19, true, true, L"Walls,Dashed,Wall A"},   // fits: unchanged
        {18, true, true, L"12,20,30"},              // numbers instead of names
        {7, true, true, L"12..."},                  // numbers still too long: cut at a comma
        {7, false, true, L"12,20,30"},              // not cut without truncateToFit
    };
    for (const Case& c : cases)
    {
        wchar_t text[64];
        // The function rewrites the text in place, so each case starts from a fresh copy.
        std::wcscpy(text, names.c_str());
        // The status is 3 whether the text was kept, converted or cut, so it doesn't tell whether
        // anything changed.
        EXPECT_EQ(3, comSymb_levelStringClipToSize(text, model3d, c.maxLength, false, c.truncate, c.codes));
        EXPECT_STREQ(c.result, text) << c.maxLength;
    }
    // ids: a range of numbers over the level ids
    wchar_t text[64];
    // These names take 12 characters, over the limit of 10. With the last argument false the names
    // turn into level ids instead of codes, and the two neighbouring ids are joined by a hyphen.
    std::wcscpy(text, L"Walls,Dashed");
    EXPECT_EQ(3, comSymb_levelStringClipToSize(text, model3d, 10, false, false, false));
    EXPECT_EQ(std::to_wstring(walls) + L"-" + std::to_wstring(dashed), text);
    // A null text is accepted and gives the usual status. No prompt appears, even though the
    // fourth argument asks for one.
    EXPECT_EQ(3, comSymb_levelStringClipToSize(nullptr, model3d, 1, true, true, true));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// The user chooses between numbers and names and may cancel. Cancel returns 4 and leaves the text
// as it was. OK returns 3: with a limit of 9, names are cut to Walls..., which has 8 characters,
// while the numbers fit whole.
TEST_F(SymbLevel, PromptedLevelRangeFollowsTheAnswer)
{
    struct Case
    {
        Int32          radio;    // the radio left on: 0 numbers, 1 names
        Int32          button;
        unsigned       maxLength;
        int            result;
        const wchar_t* text;
        size_t         boxes;    // message boxes after the radio box
    } cases[] = {
        {1, QXLIB_ITEMID_MsgBoxOK, 9, 3, L"Walls...", 0},
        {1, QXLIB_ITEMID_MsgBoxCancel, 9, 4, L"Walls,Dashed,Wall A", 0},
        {0, QXLIB_ITEMID_MsgBoxOK, 9, 3, L"12,20,30", 0},   // numbers that fit
        {0, QXLIB_ITEMID_MsgBoxOK, 7, 3, L"12...", 1},      // numbers cut, and the user told
    };
    // Kept so that the setting, which is global, can be put back after the loop.
    const bool graphics = gSettings.graphicsMode;
    gSettings.graphicsMode = true;   // the warning is a message box, not a log line
    for (const Case& c : cases)
    {
        std::wstring message;
        // The step must be queued before the call under test, because that call opens the modal
        // box and waits inside it. The lambda runs during the same pass of the loop, so its
        // references to c are still valid.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
            std::string error;
            // The radio ids follow one another, so adding 0 or 1 to the first id selects numbers
            // or names.
            EXPECT_TRUE(hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton,
                                                  QXLIB_ITEMID_MsgBoxRadio1 + c.radio, L"1", &error)) << error;
            EXPECT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, c.button, &error)) << error;
        });
        wchar_t text[64] = L"Walls,Dashed,Wall A";
        EXPECT_EQ(c.result, comSymb_levelStringClipToSize(text, model3d, c.maxLength, true, true, true)) << c.radio;
        EXPECT_STREQ(c.text, text);
        // Stops the test on a wrong count, so that the access to element 0 below can't run on an
        // empty list.
        ASSERT_EQ(c.boxes, hostTesting::messageBoxes().size());
        if (c.boxes)
        {
            // The 8 in the message is the length of 12,20,30, not of the 19 characters of names,
            // so the length is measured after the conversion to numbers.
            EXPECT_NE(std::wstring::npos,
                      hostTesting::messageBoxes()[0].text.find(L"The number of characters in this range (8) exceeds "
                                                               L"the maximum allowed size (7)"))
                << hostTesting::messageBoxes()[0].text;
        }
        // Without this the next case would count this case's boxes too.
        hostTesting::clearMessageBoxes();
    }
    gSettings.graphicsMode = graphics;
}

TEST_F(SymbLevel, FontTextsAndColourOnAnElement)
{
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", nullptr, 0));
    int number = -5;
    char name[257] = "junk";
    EXPECT_EQ(0, comSymb_getFontFromString(&number, name, L"3 (Engineering)", model3d));
    EXPECT_EQ(3, number);
    EXPECT_STREQ("Engineering", name);
    // The search ignores case, but the name comes back as it was typed, not as the font table
    // spells it.
    EXPECT_EQ(0, comSymb_getFontFromString(&number, name, L"engineering", model3d));
    EXPECT_EQ(3, number);
    EXPECT_STREQ("engineering", name);
    // Font 42 was not added by this test, yet a plain number is taken as it is. The name buffer
    // may be null.
    EXPECT_EQ(0, comSymb_getFontFromString(&number, nullptr, L"42", model3d)) << "no name asked for";
    EXPECT_EQ(42, number);

    MSElement el;
    DPoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    // The value 300 lies above the limit of 256 that comSymb_normaliseColour applies, and it is
    // stored unchanged, so comSymb_setColour does not clamp.
    const unsigned colour = 300;
    EXPECT_EQ(0, comSymb_setColour(&el, &colour));
    UInt32 stored = 0;
    ASSERT_EQ(SUCCESS, mdlElement_getSymbology(&stored, nullptr, nullptr, &el));
    EXPECT_EQ(300u, stored);
}

} // namespace
