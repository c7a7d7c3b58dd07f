// Collapsing and expanding the feature lists' folders.
#include "commandFixture.h"
#include "common/forestFixture.h"
#include "featureForest.h"

namespace {

using commandtest::Command;
using foresttest::Feature;
using foresttest::Forest;

// every group as "name+" (open) or "name-" (closed), in walk order
std::string folders(Feature* head)
{
    std::string out;
    // The callback captures nothing, so it can be passed as a plain function, and the output
    // string travels through the void pointer. It returns 0 for each node so that the walk goes
    // on.
    featureTable_modifyFeatureList(head, [](Feature* node, void* text) {
        if (node->iFlags & QXFEATURE_FLAG_Group)
            *static_cast<std::string*>(text) += std::string(node->dialog.cNameA) +
                                                (node->iFlags & QXFEATURE_FLAG_FolderOpen ? "+ " : "- ");
        return 0;
    }, &out);
    return out;
}

// With one table, collapsing leaves ROADS open and closes Kerbs and the nested Inner. With two
// tables both roots close as well. Expanding then opens the groups at every depth.
TEST_F(Command, CollapseKeepsASingleTablesRootOpenAndExpandOpensEveryGroup)
{
    struct Case
    {
        const char* what;
        int         tables;
        std::string collapsed, expanded;
    } cases[] = {
        {"one table", 1, "ROADS+ Kerbs- Inner- ", "ROADS+ Kerbs+ Inner+ "},
        {"two tables", 2, "ROADS- Kerbs- Inner- BUILDINGS- Rooms- ", "ROADS+ Kerbs+ Inner+ BUILDINGS+ Rooms+ "},
    };
    QXLIB_SYMBOLOGYFEATURE* saved = gSettings.featureForest;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Forest f;
        Feature* roads = f.table("ROADS");
        // A root has to be flagged as a group to appear in the text of folders(), and it starts
        // open so that collapsing has something to change.
        roads->iFlags |= QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen;
        Feature* kerbs = Forest::group(roads, "Kerbs");
        Forest::group(kerbs, "Inner");
        // A plain feature, which is not a group and so is absent from the expected strings.
        Forest::add(kerbs, "Kerb");
        if (c.tables == 2)
        {
            Feature* buildings = f.table("BUILDINGS");
            buildings->iFlags |= QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen;
            Forest::group(buildings, "Rooms");
        }
        // The key-ins take no list as an argument; they work on the forest that gSettings points
        // to.
        gSettings.featureForest = f.head;
        command_collapseAllFolders(L"");
        EXPECT_EQ(c.collapsed, folders(f.head));
        command_expandAllFolders(L"");
        EXPECT_EQ(c.expanded, folders(f.head));
        // Put back inside the loop, because the case's forest is destroyed at the end of each
        // pass.
        gSettings.featureForest = saved;
    }
}

} // namespace
