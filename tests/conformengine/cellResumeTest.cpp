// Resuming a run inside a named cell whose components are walked: every component stops
// once, the cell's header neither stops nor counts again, and the run reaches its end.
#include "tests/common/conformRunFixture.h"

namespace conformenginetest {

struct CellResumeCase
{
    const char* what;
    UInt8 DICTIONARY_SETTINGS_CONFIG::*variable;
    bool        doorDescended;   // the matched door cell's components are walked too
    int         matched;
};

void PrintTo(const CellResumeCase& c, std::ostream* os) { *os << c.what; }

class CellResume : public EngineRun, public ::testing::WithParamInterface<CellResumeCase>
{
};

TEST_P(CellResume, EveryComponentStopsOnceAndTheRunEnds)
{
    const CellResumeCase& c = GetParam();
    gSettings.config.*c.variable = 1;
    // WINDOW and GATE match no feature, a door matches Door; no line on FOO or DOORS matches
    const UInt32 window = addCell(L"WINDOW", foo, {lineElm(kerb, 3, 2), lineElm(foo, 1, 1, 50)});
    const UInt32 door = addCell(L"door_1", doors, {lineElm(doors, 0, 0), lineElm(foo, 1, 1, 50)});
    const UInt32 gate = addCell(L"GATE", foo, {lineElm(foo, 2, 2), lineElm(cl, 0, 0, 50)});

    std::vector<UInt64> expected = {idAt(window), componentId(window, 2)};
    if (c.doorDescended)
        expected.insert(expected.end(), {componentId(door, 1), componentId(door, 2)});
    expected.insert(expected.end(), {idAt(gate), componentId(gate, 1)});
    EXPECT_EQ(expected, runToEnd());
    EXPECT_EQ(L"End of design file.\n\n" + std::to_wstring(expected.size()) +
                  L" unmatched feature(s)\n0 changed\n0 ignored\n",
              message());
    EXPECT_EQ(int(expected.size()), count(SCAN_STAT_UNMATCHED));
    EXPECT_EQ(c.matched, count(SCAN_STAT_MATCHED));
}

UInt8 DICTIONARY_SETTINGS_CONFIG::*const kCheckComponents = &DICTIONARY_SETTINGS_CONFIG::bCheckCellComponents;
UInt8 DICTIONARY_SETTINGS_CONFIG::*const kAllowUnknown = &DICTIONARY_SETTINGS_CONFIG::bAllowUnknownConformingCells;

// matched: the kerb of WINDOW, the centre line of GATE and the door header, each once
INSTANTIATE_TEST_SUITE_P(Switches, CellResume,
                         ::testing::Values(CellResumeCase{"cell components checked", kCheckComponents, true, 3},
                                           CellResumeCase{"unknown cells allowed", kAllowUnknown, false, 3}),
                         [](const ::testing::TestParamInfo<CellResumeCase>& info) {
                             return info.index == 0 ? std::string("CheckCellComponents")
                                                    : std::string("AllowUnknownConformingCells");
                         });

} // namespace conformenginetest
