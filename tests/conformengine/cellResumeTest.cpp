// Resuming a run inside a named cell whose components are walked: every component stops
// once, the cell's header neither stops nor counts again, and the run reaches its end.
#include <set>
#include "qxElm.h"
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

namespace conformenginetest {

// A long orphan cell holding a named cell: the run stops at its components one by one, and
// each stop's offset is the component's place in the cell's walk, as a search of the cell
// finds it.
TEST_F(EngineRun, AnOrphanCellsStopsKeepTheirComponentsPlaceInTheWalk)
{
    MSElement hdr;
    DPoint3d  origin{0, 0, 0};
    mdlCell_create(&hdr, L"", &origin, false);
    mdlElement_setProperties(&hdr, &foo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    MSElementDescr* cell = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
    for (int i = 0; i < 40; ++i)
    {
        if (i % 10 == 4)
        {
            MSElement inner;
            mdlCell_create(&inner, L"GATE", &origin, false);
            mdlElement_setProperties(&inner, &foo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            MSElementDescr* gate = nullptr;
            ASSERT_EQ(SUCCESS, mdlElmdscr_new(&gate, nullptr, &inner));
            MSElement part = lineElm(foo, 2, 2, 10 * i);
            mdlElmdscr_appendElement(gate, &part);
            part = lineElm(cl, 0, 0, 10 * i + 5);
            mdlElmdscr_appendElement(gate, &part);
            mdlElmdscr_appendDscr(cell, gate);
            continue;
        }
        MSElement part = i % 3 ? lineElm(foo, 1, 1, 10 * i) : lineElm(kerb, 3, 2, 10 * i);   // kerbs match
        mdlElmdscr_appendElement(cell, &part);
    }
    mdlElmdscr_validate(cell, nullptr);
    const UInt32 at = mdlElmdscr_add(cell);
    mdlElmdscr_freeAll(&cell);
    ASSERT_NE(0u, mdlElmdscr_read(&cell, at, model, 0, nullptr));

    std::vector<UInt64>  stops;
    std::vector<UInt32>  offsets, searched;
    conform_start(model);
    while (position().unmatchedElementId && stops.size() < 100)
    {
        stops.push_back(position().unmatchedElementId);
        offsets.push_back(position().componentOffset);
        MSElementDescr* component = qxElm_findByIDInElmDescr(cell, position().unmatchedElementId);
        searched.push_back(component ? UInt32(qxElmdscr_componentOffset(cell, component, model)) : 0);
        next();
    }
    mdlElmdscr_freeAll(&cell);
    EXPECT_EQ(searched, offsets);
    // the lines on FOO (23) and the GATE cells (4); the kerbs pass
    EXPECT_EQ(27u, stops.size());
    EXPECT_EQ(std::set<UInt64>(stops.begin(), stops.end()).size(), stops.size());   // none twice
    EXPECT_EQ(int(stops.size()), count(SCAN_STAT_UNMATCHED));
}

} // namespace conformenginetest
