// Setting the symbology of several selected features at once through dialog 55: what the
// dialog starts from and highlights, what OK writes onto every feature, and what Cancel
// leaves alone.
#include <functional>
#include "ftecommands/fteCommandsFixture.h"
#include "fteSet.h"
#include "featureDefaultName.h"
#include "mdlColor.h"

namespace multisettest {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// The fixture gives each test a known hide setting and a colour palette, then puts back the global
// settings it touched. The tests drive the modal dialog from a queued step, which edits the
// dialog's globals and closes it again.
class MultiSet : public ftecommandstest::FteCommands
{
protected:
    // Copied when the fixture is constructed, so it holds the values from before SetUp zeroes the
    // hide fields.
    DICTIONARY_SETTINGS_FTE_DRAFT savedDraft = gSettings.dialog.fte.draft;
    // Stays null when a palette already existed, which tells TearDown that there is nothing of its
    // own to destroy.
    MSColorPalette* ownPalette = nullptr;

    void SetUp() override
    {
        FteCommands::SetUp();
        // highlighted() reads its reference colour from this palette, so one has to exist before
        // any dialog opens.
        if (!gSettings.colourPalette)
            gSettings.colourPalette = ownPalette = mdlColorPal_create(16);
        // Some steps set these to 1, so each test starts from zero rather than from whatever the
        // settings held.
        gSettings.dialog.fte.draft.iHide = 0;
        gSettings.dialog.fte.draft.iHiddenMode = 0;
    }
    void TearDown() override
    {
        if (ownPalette)
        {
            // The global is cleared along with the palette. Otherwise the next SetUp would find a
            // non-null pointer to freed memory and skip creating a new one.
            mdlColorPal_destroy(ownPalette);
            gSettings.colourPalette = nullptr;
        }
        gSettings.dialog.fte.draft = savedDraft;
        FteCommands::TearDown();
    }

    static std::string level(const char* name) { return find(name)->dialog.required.cLevelNameA; }
    // An item counts as highlighted when its text has palette colour 4. A missing item records a
    // failure of its own before returning false, so EXPECT_FALSE(highlighted(...)) cannot pass
    // just because the item is absent.
    static bool highlighted(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        EXPECT_NE(nullptr, item) << id;
        return item && mdlDialog_itemGetTextColor(db, item->itemIndex) ==
                           mdlColorPal_getColorDescr(gSettings.colourPalette, 4);
    }
    // every row offered, as the multi-set key-in does
    static void allRows(FTE_MULTISET_FLAGS flags)
    {
        // The callers' arrays start uninitialised, so every entry is written: 1 up to and
        // including the hide mode row, 0 for the rest. The parameter is really a pointer, so this
        // fills the caller's array.
        for (int i = 0; i < FTE_MULTISET_FLAG_COUNT; ++i)
            flags[i] = i <= FTESET_ROW_HideMode ? 1 : 0;
    }
};

TEST_F(MultiSet, OkWritesWhatTheAdministratorChangedOntoEverySelectedFeature)
{
    struct Case
    {
        const char*                           what;
        std::vector<std::string>              rows;
        // Runs while the dialog is open. It sets both the value and its CHANGED flag, since
        // assigning to the globals directly fires no item hook.
        std::function<void(MSDialog*)>        inDialog;   // the administrator's changes, as the item hooks mark them
        std::function<void(const FTE_MULTISET_FLAGS&)> check;
    } const cases[] = {
        {"a new level for three features, two of them already alike",
         {"Kerb", "Kerb Dashed", "Centre Line"},
         [](MSDialog* db) {
             EXPECT_STREQ("KERB", symbologyDialog.required.cLevelNameA);   // the first one's settings
             EXPECT_TRUE(highlighted(db, RTYPE_ComboBox, FTEDIALOG_ITEM_Level));
             EXPECT_TRUE(highlighted(db, RTYPE_ToggleButton, FTEDIALOG_ITEM_ColourCheck));   // CL checks no colour
             // All three features agree on this check, so it stays plain; its DIFFERS flag is
             // expected to be 0 further down.
             EXPECT_FALSE(highlighted(db, RTYPE_ToggleButton, FTEDIALOG_ITEM_LevelCheck));
             std::strcpy(symbologyDialog.required.cLevelNameA, "C");
             gSettings.dialog.fte.multiSetFlags[FTESET_CHANGED_Level] = 1;
             fteSet_updateItems(db, &symbologyDialog, gSettings.dialog.fte.multiSetFlags);
             // A changed value no longer shows as differing, although the DIFFERS flag itself is
             // still 1 after OK.
             EXPECT_FALSE(highlighted(db, RTYPE_ComboBox, FTEDIALOG_ITEM_Level));
         },
         [](const FTE_MULTISET_FLAGS& flags) {
             for (const char* name : {"Kerb", "Kerb Dashed", "Centre Line"})
             {
                 EXPECT_EQ("C", level(name)) << name;
                 EXPECT_NE(nullptr, std::strstr(find(name)->dialog.cKeyinA, "=C")) << find(name)->dialog.cKeyinA;
             }
             EXPECT_EQ(3, find("Kerb")->dialog.required.iColour);   // nothing else changed
             EXPECT_EQ(1, flags[FTESET_DIFFERS_Level]);
             // Colour follows level within each block of flags, so + 1 on a level constant
             // addresses the matching colour entry.
             EXPECT_EQ(1, flags[FTESET_DIFFERS_LevelCheck + 1]);
             EXPECT_EQ(0, flags[FTESET_DIFFERS_LevelCheck]);
             EXPECT_EQ("ROADS", modifiedTables());
         }},
        {"OK with nothing touched", {"Kerb", "Centre Line"}, [](MSDialog*) {},
         [](const FTE_MULTISET_FLAGS&) {
             EXPECT_EQ("KERB", level("Kerb"));
             EXPECT_EQ("CL", level("Centre Line"));
             // The dialog started from Kerb, which has the colour check on. A 0 here shows that
             // unchanged values are not copied from the first feature to the others.
             EXPECT_EQ(0, find("Centre Line")->dialog.checks.iColour);
         }},
        {"a changed colour check brings the colour with it", {"Kerb", "Centre Line"},
         [](MSDialog*) {
             symbologyDialog.checks.iColour = 1;   // already on in Kerb: the value is what counts
             symbologyDialog.required.iColour = 3;
             gSettings.dialog.fte.multiSetFlags[FTESET_CHANGED_LevelCheck + 1] = 1;
         },
         [](const FTE_MULTISET_FLAGS& flags) {
             EXPECT_EQ(1, find("Centre Line")->dialog.checks.iColour);
             EXPECT_EQ(3, find("Centre Line")->dialog.required.iColour);
             // The step flagged only the check. The flag for the colour value was added on the way
             // to OK and is handed back in the caller's array.
             EXPECT_EQ(1, flags[FTESET_CHANGED_Level + 1]);
             EXPECT_EQ("CL", level("Centre Line"));
         }},
        {"a selected group reaches the features below it, and hiding reaches the group",
         {"Kerbs"},
         [](MSDialog*) {
             gSettings.dialog.fte.draft.iHide = 1;
             gSettings.dialog.fte.draft.iHiddenMode = 1;
             gSettings.dialog.fte.multiSetFlags[FTESET_CHANGED_Hide] = 1;
         },
         [](const FTE_MULTISET_FLAGS&) {
             // Masking with Hidden and comparing for equality means that the draft bit must be set
             // and no other bit of that mask.
             for (const char* name : {"Kerbs", "Kerb", "Kerb Dashed"})
                 EXPECT_EQ(UInt32(QXFEATURE_FLAG_HiddenInDraft), find(name)->iFlags & QXFEATURE_FLAG_Hidden) << name;
             EXPECT_EQ(0u, find("Centre Line")->iFlags & QXFEATURE_FLAG_Hidden);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Reloading undoes the previous case's edits; without it the second case would find level
        // C where it expects KERB.
        load();
        featureTable_initialise();
        select(c.rows);
        FTE_MULTISET_FLAGS flags;
        allRows(flags);
        bool opened = false;
        // The step is queued first because the call below does not return until the dialog has
        // closed. The opened flag catches a run in which the step never executed and its checks
        // were silently skipped.
        hostTesting::pushModalStep(FTESET_DIALOGID, [&](MSDialog* db) {
            opened = true;
            EXPECT_EQ(db, fteSet_getDialog());
            c.inDialog(db);
            hostTesting::closeDialog(FTESET_DIALOGID, ACTIONBUTTON_OK);
        });
        EXPECT_EQ(QX_SUCCESS, fteSet_multiSetSymbology(gSettings.featureForest, flags));
        EXPECT_TRUE(opened);
        c.check(flags);
        // the selection comes back after the refresh, with what a group reached
        std::vector<std::string> expected = c.rows;
        if (c.rows == std::vector<std::string>{"Kerbs"})
            expected = {"Kerbs", "Kerb", "Kerb Dashed"};
        EXPECT_EQ(expected, selectedNames());
    }
}

TEST_F(MultiSet, AutoNamedFeaturesAreRenamedAndNamedOnesKeepTheirNames)
{
    // Only Kerb is marked as auto-named, so the same colour change should rename it and leave Kerb
    // Dashed's name alone.
    find("Kerb")->iFlags |= QXFEATURE_FLAG_AutoNamed;
    select({"Kerb", "Kerb Dashed"});
    FTE_MULTISET_FLAGS flags;
    allRows(flags);
    hostTesting::pushModalStep(FTESET_DIALOGID, [](MSDialog*) {
        symbologyDialog.required.iColour = 5;
        gSettings.dialog.fte.multiSetFlags[FTESET_CHANGED_Level + 1] = 1;
        hostTesting::closeDialog(FTESET_DIALOGID, ACTIONBUTTON_OK);
    });
    ASSERT_EQ(QX_SUCCESS, fteSet_multiSetSymbology(gSettings.featureForest, flags));
    EXPECT_EQ(nullptr, find("Kerb"));   // renamed from its symbology
    const Feature* dashed = find("Kerb Dashed");
    ASSERT_NE(nullptr, dashed);
    EXPECT_EQ(5u, dashed->dialog.required.iColour);
    // The new name is not known in advance, so the renamed feature is reached as a neighbour of
    // Kerb Dashed: the previous one if there is one, otherwise the next.
    const Feature* renamed = dashed->pPrevious ? dashed->pPrevious : dashed->pNext;
    ASSERT_NE(nullptr, renamed);
    EXPECT_EQ(5u, renamed->dialog.required.iColour);
    wchar_t expected[256] = L"";
    QXLIB_SYMBOLOGYDIALOG copy = renamed->dialog;
    ASSERT_EQ(QX_SUCCESS, featureSym_getDefaultName(&copy, expected, true, 254));
    // The stored name is narrow and the generated one wide, so each char is widened singly for the
    // comparison, which suits plain ASCII names.
    EXPECT_EQ(std::wstring(expected), std::wstring(renamed->dialog.cNameA, renamed->dialog.cNameA +
                                                                              std::strlen(renamed->dialog.cNameA)));
}

TEST_F(MultiSet, CancelAndAnEmptySelectionChangeNothing)
{
    select({"Kerb", "Centre Line"});
    FTE_MULTISET_FLAGS flags;
    allRows(flags);
    // Values and CHANGED flags are set just as for an accepted edit, so the closing button is the
    // only thing that keeps them from the features.
    hostTesting::pushModalStep(FTESET_DIALOGID, [](MSDialog*) {
        std::strcpy(symbologyDialog.required.cLevelNameA, "C");
        gSettings.dialog.fte.multiSetFlags[FTESET_CHANGED_Level] = 1;
        gSettings.dialog.fte.multiSetFlags[FTESET_CHANGED_Hide] = 1;
        gSettings.dialog.fte.draft.iHide = 1;
        hostTesting::closeDialog(FTESET_DIALOGID, ACTIONBUTTON_CANCEL);
    });
    EXPECT_EQ(QX_ERROR, fteSet_multiSetSymbology(gSettings.featureForest, flags));
    EXPECT_EQ("KERB", level("Kerb"));
    EXPECT_EQ("CL", level("Centre Line"));
    EXPECT_EQ(0u, find("Kerb")->iFlags & QXFEATURE_FLAG_Hidden);
    EXPECT_EQ("", modifiedTables());
    EXPECT_EQ((std::vector<std::string>{"Kerb", "Centre Line"}), selectedNames());

    select({});
    bool opened = false;
    // With nothing selected this step should never run; it is there to notice a dialog that opens
    // anyway.
    hostTesting::pushModalStep(FTESET_DIALOGID, [&](MSDialog*) { opened = true; });
    EXPECT_EQ(QX_ERROR, fteSet_multiSetSymbology(gSettings.featureForest, flags));
    EXPECT_FALSE(opened);
    // The unused step is still queued and would otherwise be left for a later dialog.
    hostTesting::clearScript();
}

} // namespace multisettest
