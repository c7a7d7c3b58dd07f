// The tools' element callback of the matching-feature scan: select all and its undoing.
#include <memory>
#include "findFixture.h"
#include "qxDgnFile.h"
#include "scan.h"
#include "toolsSelect.h"

namespace conformfindtest {

// Runs the matching-feature scan with tools_selectMatchingElement as its element callback and
// reads back which positions ended up selected, so a test compares the whole selection instead of
// probing single elements.
class SelectMatching : public FindRun
{
public:
    int scan(QXLIB_SYMBOLOGYFEATURE* feature, const ToolsSelectMatchingS& request)
    {
        return scan_processMatchingFeatures(feature, model, nullptr, false, false, false, false, 0, 0, nullptr,
                                            tools_selectMatchingElement, nullptr, false, &request);
    }
    // the selected positions, components included
    std::vector<UInt32> selection() const
    {
        unsigned first = 0, last = 0;
        qxDgnFile_getGraphicElmPos(model, &first, &last);
        std::vector<UInt32> out;
        // The range includes last. Walking upwards returns the positions in ascending order, so an
        // expected list has to be written in that order too.
        for (UInt32 at = first; at <= last; ++at)
            if (selected(at))
                out.push_back(at);
        return out;
    }
};

TEST_F(SelectMatching, SelectsEveryMatchAndCountsComplexComponents)
{
    gSettings.config.bCheckCellComponents = 1;
    auto doorLines = std::make_unique<QXLIB_SYMBOLOGYFEATURE>(*featureNamed("Kerb"));
    // The copy is cut loose from its neighbours, so following its links cannot lead back into the
    // forest the Kerb feature belongs to.
    doorLines->pNext = doorLines->pPrevious = doorLines->pFirstChild = doorLines->pParent = nullptr;
    std::strcpy(doorLines->dialog.required.cLevelNameA, "DOORS");
    // With these two checks off, the colour and weight copied from Kerb no longer keep the door's
    // lines from matching.
    doorLines->dialog.checks.iColour = doorLines->dialog.checks.iWeight = 0;
    struct Case
    {
        const char*             what;
        QXLIB_SYMBOLOGYFEATURE* feature;
        std::vector<UInt32>     selected;
        Int32                   components;
    };
    const Case cases[] = {
        {"Kerb lines", featureNamed("Kerb"), {kerbLine, kerb2}, 0},
        // the host selects a component's cell with it
        {"the door's lines", doorLines.get(), {door, door + 1, door + 2}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Nothing may stay selected from the previous case, because selection() reads the whole
        // model.
        hostTesting::clearSelection();
        Int32 components = 0;
        EXPECT_EQ(0, scan(c.feature, {true, &components}));
        EXPECT_EQ(c.selected, selection());
        EXPECT_EQ(c.components, components);

        // the same scan deselecting, without a counter
        EXPECT_EQ(0, scan(c.feature, {false, nullptr}));
        EXPECT_TRUE(selection().empty());
    }
}

} // namespace conformfindtest
