// Copy, cut and paste in the editor: the marks they leave in the tree, pasting into the
// cut selection itself, what a paste leaves behind, and the chains that follow a cut.
#include "fteCommandsFixture.h"

namespace ftecommandstest {

using FteClipboard = FteCommands;

// Selects rows by feature name, calls the editor commands directly and checks the tree, the flags,
// the modified tables and the recorded message boxes. Copy and cut flag the selected features with
// their descendants and store a mode in gSettings; paste then works on the flagged features at the
// row selected last. A completed paste clears the flags, so another one needs a new copy or cut
// first.
TEST_F(FteClipboard, CopyOfTheFirstRootFlagsItsTableAndCutFlagsNothing)
{
    struct Case
    {
        const char*              what;
        void (*command)(const MSWChar*);
        int                      mode;
        std::vector<std::string> flagged;
        std::vector<std::string> stillSelected;   // marked rows are deselected
    } const cases[] = {
        {"copy", fte_copyRows, 1, {"ROADS", "Kerbs", "Kerb", "Kerb Dashed", "Centre Line", "Kerb Return"}, {}},
        {"cut", fte_cutRows, 2, {}, {"ROADS"}},
    };
    // The order matters: the cut runs while the flags of the copy are still set, so its empty list
    // shows that a refused cut also drops earlier marks. The mode becomes 2 all the same.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        select({"ROADS"});
        c.command(L"");
        EXPECT_EQ(c.flagged, flaggedNames());
        EXPECT_EQ(c.mode, gSettings.dialog.fte.iClipboardOperation);
        EXPECT_EQ(c.stillSelected, selectedNames());
    }
    // a second table's root stops a cut too: it cannot move without its record
    select({"BUILDINGS", "Door"});
    // "Door" alone could be cut, but one table root in the selection stops the whole cut, so
    // nothing is flagged.
    fte_cutRows(L"");
    EXPECT_TRUE(flaggedNames().empty());
}

TEST_F(FteClipboard, CutAndPasteIntoItselfIsRefused)
{
    const std::string before = shape();
    select({"Kerbs"});
    fte_cutRows(L"");
    // Cutting a group flags its children too, which is how the paste recognises "Kerb" as part of
    // the selection.
    EXPECT_EQ((std::vector<std::string>{"Kerbs", "Kerb", "Kerb Dashed"}), flaggedNames());
    select({"Kerb"});
    fte_pasteRows(L"");
    // Asserted, because the following lines index the first box.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(4, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"WARNING: You cannot cut and paste a selection into itself.", hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(before, shape());
    EXPECT_EQ("", modifiedTables());

    // a feature added to the cut group after the cut is inside the selection too
    Feature* added = Forest::add(find("Kerbs"), "Added");
    // The new node needs an id, and the list must be filled again before its row can be selected.
    forest->renumber();
    featureTable_initialise();
    hostTesting::clearMessageBoxes();
    // "Added" carries no flag itself; only its flagged parent "Kerbs" places it inside the cut.
    select({"Added"});
    fte_pasteRows(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"WARNING: You cannot cut and paste a selection into itself."}), boxTexts());
    EXPECT_EQ(added, find("Added"));
}

TEST_F(FteClipboard, PasteAfterCopyKeepsTheOriginalsAndASecondPasteDoesNothing)
{
    select({"Kerb"});
    fte_copyRows(L"");
    select({"BUILDINGS"});
    fte_pasteRows(L"");
    // Parentheses hold children and commas separate siblings. The copy of "Kerb" lands as the last
    // child of BUILDINGS, and the original stays in "Kerbs".
    const std::string pasted =
        "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label,Kerb)";
    EXPECT_EQ(pasted, shape());
    EXPECT_TRUE(flaggedNames().empty());
    EXPECT_EQ("BUILDINGS", modifiedTables());
    EXPECT_EQ((std::vector<std::string>{"Door"}), selectedNames()) << "the target's first child";
    // A copy leaves chains alone, since the feature they name is still in its place.
    EXPECT_STREQ("ROADS.Kerbs.Kerb", find("Kerb Return")->dialog.cPostPlaceA);

    select({"BUILDINGS"});
    fte_pasteRows(L"");
    EXPECT_EQ(pasted, shape());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(FteClipboard, PasteAfterCutMovesTheFeaturesAndTheirChainsFollow)
{
    // a second caller whose chain named a feature that no longer exists
    load({{"WALLS", {"Lost"}}});
    Feature* lost = find("Lost");
    lost->dialog.iPostPlaceMode = QXFEATURE_POSTPLACE_Feature;
    std::strcpy(lost->dialog.cPostPlaceA, "ROADS.Nowhere.Gone");
    // The editor was opened on the forest that load() has since replaced, so it is reopened to
    // list the new nodes, WALLS included.
    closeEditor();
    openEditor();

    select({"Kerbs"});
    fte_cutRows(L"");
    select({"BUILDINGS"});
    fte_pasteRows(L"");
    const std::string moved = "ROADS(Centre Line,Kerb Return),BUILDINGS(Door,Label,Kerbs(Kerb,Kerb Dashed)),WALLS(Lost)";
    EXPECT_EQ(moved, shape());
    // The chain named "ROADS.Kerbs.Kerb". Its target moved along with the group, so the table part
    // is rewritten, while the chain that led nowhere keeps its text.
    EXPECT_STREQ("BUILDINGS.Kerbs.Kerb", find("Kerb Return")->dialog.cPostPlaceA);
    EXPECT_STREQ("ROADS.Nowhere.Gone", lost->dialog.cPostPlaceA);
    EXPECT_TRUE(flaggedNames().empty());
    // A move changes the table it leaves as well as the one it enters.
    EXPECT_EQ("ROADS,BUILDINGS", modifiedTables());

    const auto& boxes = hostTesting::messageBoxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(MSGBOX_OKCANCEL_TOGGLE_1301, boxes[0].id) << "the move of the chained feature is confirmed";
    EXPECT_EQ(-120, boxes[1].id);
    EXPECT_EQ(3, boxes[1].icon);
    EXPECT_EQ(L"WARNING: 1 chained features cannot be located.\nEither you do not have all of the required feature "
              L"tables loaded or these features reference other features that no longer exist.\n\nThe features "
              L"with missing chains are listed below:\n\nWALLS.Lost\n",
              boxes[1].text);

    // Drops the two boxes of the first paste, so the last check sees only what the second one
    // shows.
    hostTesting::clearMessageBoxes();
    select({"Door"});
    fte_pasteRows(L"");
    EXPECT_EQ(moved, shape()) << "nothing is left to paste";
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

} // namespace ftecommandstest
