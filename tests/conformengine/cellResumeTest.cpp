// Resuming a run inside a named cell whose components are walked: every component stops
// once, the cell's header neither stops nor counts again, and the run reaches its end. A long
// orphan cell resumed at every stop stops and counts as a run reading it again at each resume
// does, whatever is changed at a stop.
#include <functional>
#include <map>
#include <set>
#include <tuple>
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

namespace conformenginetest {

class LongOrphanCell;

// What is done at one stop inside the cell, and the stops a run then makes (by label).
struct OrphanEdit
{
    const char*                                                    id;
    const char*                                                    name;
    std::function<void(LongOrphanCell&)>                           edit;
    bool                                                           undoneAtTheNextStop;
    std::function<std::vector<std::string>(const LongOrphanCell&)> expected;
};

void PrintTo(const OrphanEdit& e, std::ostream* os) { *os << e.name; }

// A line on FOO, an orphan cell on DOORS of 60 components and a trailing line on FOO. Every
// third component is a kerb, which matches, but the 30th, an orphan cell of five lines (the
// 2nd and 4th kerbs); the others lie on FOO in colours 1 and 2 and match nothing. The run stops
// at L0, the FOO components c1, c2, c4, c5, ... c29, c30.1, c30.3, c30.5, c31, ... one by one,
// then T.
class LongOrphanCell : public EngineRun, public ::testing::WithParamInterface<std::tuple<OrphanEdit, bool>>
{
public:
    static constexpr int    kComponents = 60;
    static constexpr int    kNested = 30;   // the component that is a cell of five
    static constexpr size_t kEditAt = 11;   // the stop at c14, a colour 2 component
    UInt32                  cellPos = 0, trailingPos = 0;
    std::map<UInt64, std::string> labels;

    static std::vector<std::string> cellStops()
    {
        std::vector<std::string> out;
        for (int i = 1; i <= kComponents; ++i)
            if (i == kNested)
                out.insert(out.end(), {"c30.1", "c30.3", "c30.5"});
            else if (i % 3)
                out.push_back("c" + std::to_string(i));
        return out;
    }
    static std::vector<std::string> allStops()
    {
        std::vector<std::string> out{"L0"};
        for (const std::string& c : cellStops())
            out.push_back(c);
        out.push_back("T");
        return out;
    }
    static std::vector<std::string> upToTheEdit()
    {
        std::vector<std::string> all = allStops();
        return {all.begin(), all.begin() + kEditAt};
    }
    static std::vector<std::string> without(std::vector<std::string> stops, const std::function<bool(int)>& component,
                                            bool trailing = false)
    {
        std::vector<std::string> out;
        for (const std::string& s : stops)
            if (!(s[0] == 'c' && component(std::stoi(s.substr(1)))) && !(trailing && s == "T"))
                out.push_back(s);
        return out;
    }

    // the drawing, built anew at the end of the model after the last one is deleted
    void build()
    {
        for (UInt32 p = 1; p < mdlElement_getFilePos(FILEPOS_EOF, &model); ++p)
        {
            MSElement el;
            if (!mdlElement_getHeaderFilePos(p, model) && mdlElement_read(&el, model, p) == SUCCESS)
            {
                ASSERT_EQ(SUCCESS, mdlElement_undoableDelete(nullptr, p, false));
            }
        }
        labels.clear();
        labels[idAt(addLine(foo, 1, 0))] = "L0";
        const auto orphan = [&]() {
            MSElement hdr;
            DPoint3d  origin{0, 0, 0};
            mdlCell_create(&hdr, L"", &origin, false);
            mdlElement_setProperties(&hdr, &doors, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            MSElementDescr* d = nullptr;
            EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &hdr));
            return d;
        };
        MSElementDescr* cell = orphan();
        for (int i = 1; i <= kComponents; ++i)
        {
            if (i == kNested)
            {
                MSElementDescr* nested = orphan();
                for (int j = 1; j <= 5; ++j)
                {
                    MSElement part = j % 2 ? lineElm(foo, 1, 0, 10.0 * i + j) : lineElm(kerb, 3, 2, 10.0 * i + j);
                    mdlElmdscr_appendElement(nested, &part);
                }
                mdlElmdscr_appendDscr(cell, nested);
                continue;
            }
            MSElement part = i % 3 ? lineElm(foo, UInt32(i % 3), 0, 10.0 * i) : lineElm(kerb, 3, 2, 10.0 * i);
            mdlElmdscr_appendElement(cell, &part);
        }
        mdlElmdscr_validate(cell, nullptr);
        cellPos = mdlElmdscr_add(cell);
        mdlElmdscr_freeAll(&cell);
        ASSERT_NE(0u, mdlElmdscr_read(&cell, cellPos, model, 0, nullptr));
        int i = 1;
        for (MSElementDescr* c = cell->h.firstElem; c; c = c->h.next, ++i)
        {
            labels[mdlElement_getID(&c->el)] = "c" + std::to_string(i);
            int j = 1;
            for (MSElementDescr* n = c->h.firstElem; n; n = n->h.next, ++j)
                labels[mdlElement_getID(&n->el)] = "c" + std::to_string(i) + "." + std::to_string(j);
        }
        mdlElmdscr_freeAll(&cell);
        trailingPos = addLine(foo, 5, 0, 700);
        labels[idAt(trailingPos)] = "T";
    }

    // the cell rewritten with change(component index, descriptor) made to each component
    UInt32 rewriteCell(const std::function<void(int, MSElementDescr*&)>& change)
    {
        MSElementDescr* old = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&old, cellPos, model, 0, nullptr));
        MSElementDescr* copy = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_duplicate(&copy, old));
        int i = 1;
        for (MSElementDescr* c = copy->h.firstElem; c; c = c->h.next, ++i)
            change(i, c);
        mdlElmdscr_validate(copy, model);
        const UInt32 at = mdlElmdscr_rewrite(copy, old, cellPos);
        mdlElmdscr_freeAll(&copy);
        mdlElmdscr_freeAll(&old);
        return at;
    }
    void reopen()
    {
        ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
        mdlSystem_closeDesignFile();
        ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
        model = model3d = mdlModelRef_getActive();
    }
    void makeKerb(MSElement* el)
    {
        UInt32 colour = 3, weight = 2;
        mdlElement_setProperties(el, &kerb, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(el, &colour, &weight, nullptr);
    }

    // The stops, by label, of a run from the start with the edit made at the chosen stop;
    // readAgain: every resume finds the model changed, so the cell is read again each time.
    std::vector<std::string> run(const OrphanEdit& e, bool readAgain)
    {
        gSettings.config.cCheckIgnoredLevelsP = nullptr;
        build();
        std::vector<std::string> stops;
        conform_start(model);
        while (position().unmatchedElementId && stops.size() < 200)
        {
            const auto label = labels.find(position().unmatchedElementId);
            stops.push_back(label == labels.end() ? "?" : label->second);
            if (stops.size() == kEditAt)
                e.edit(*this);
            if (stops.size() == kEditAt + 1 && e.undoneAtTheNextStop)
            {
                EXPECT_EQ(SUCCESS, mdlUndo_undo());
            }
            if (readAgain)
                hostTesting::recordBytes(model, trailingPos);
            next();
        }
        return stops;
    }
};

TEST_P(LongOrphanCell, ResumedRunStopsAndCountsAsOneReadingTheCellAgainAtEachStop)
{
    const OrphanEdit& e = std::get<0>(GetParam());
    gSettings.config.bAllowUnknownConformingCells = std::get<1>(GetParam());
    const std::vector<std::string> readAgain = run(e, true);
    const ScanStatisticsS          readAgainCounts = gSettings.dialog.tools.scanStats;
    const std::vector<std::string> resumed = run(e, false);
    EXPECT_EQ(e.expected(*this), resumed);
    EXPECT_EQ(readAgain, resumed);
    EXPECT_EQ(0, std::memcmp(&readAgainCounts, &gSettings.dialog.tools.scanStats, sizeof readAgainCounts))
        << "the scan statistics differ";
    EXPECT_EQ(int(resumed.size()), count(SCAN_STAT_UNMATCHED));
}

const OrphanEdit kOrphanEdits[] = {
    {"Nothing", "nothing", [](LongOrphanCell&) {}, false, [](const LongOrphanCell& t) { return t.allStops(); }},
    {"FixedInPlace", "the stopped component and the later ones of its colour fixed in place",
     [](LongOrphanCell& t) {
         EXPECT_EQ(t.cellPos, t.rewriteCell([&](int i, MSElementDescr*& c) {
             if (i >= 14 && i % 3 == 2)
                 t.makeKerb(&c->el);
         }));
     },
     false,
     [](const LongOrphanCell& t) { return t.without(t.allStops(), [](int i) { return i > 14 && i % 3 == 2; }); }},
    {"FixUndone", "the fix undone at the next stop",
     [](LongOrphanCell& t) {
         t.rewriteCell([&](int i, MSElementDescr*& c) {
             if (i >= 14 && i % 3 == 2)
                 t.makeKerb(&c->el);
         });
     },
     true, [](const LongOrphanCell& t) { return t.allStops(); }},
    {"StoppedComponentGrown", "the stopped component grown, so the cell moves to the end",
     [](LongOrphanCell& t) {
         const UInt32 moved = t.rewriteCell([&](int i, MSElementDescr*& c) {
             if (i != 14)
                 return;
             DPoint3d  pts[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}};
             MSElement grown;
             mdlLineString_create(&grown, &c->el, pts, 4);
             mdlElmdscr_replaceElement(&c, &grown);
         });
         EXPECT_GT(moved, t.trailingPos);
     },
     false,
     [](const LongOrphanCell& t) {
         std::vector<std::string> out = t.upToTheEdit();
         out.push_back("T");
         for (const std::string& c : t.cellStops())
             out.push_back(c);
         return out;
     }},
    {"CellDeleted", "the cell deleted",
     [](LongOrphanCell& t) { ASSERT_EQ(SUCCESS, mdlElement_undoableDelete(nullptr, t.cellPos, false)); }, false,
     [](const LongOrphanCell& t) {
         std::vector<std::string> out = t.upToTheEdit();
         out.push_back("T");
         return out;
     }},
    {"AnotherElementFixed", "another element fixed",
     [](LongOrphanCell& t) {
         MSElement el;
         ASSERT_EQ(SUCCESS, mdlElement_read(&el, t.model, t.trailingPos));
         t.makeKerb(&el);
         ASSERT_EQ(t.trailingPos, mdlElement_rewrite(&el, nullptr, t.trailingPos));
     },
     false, [](const LongOrphanCell& t) { return t.without(t.allStops(), [](int) { return false; }, true); }},
    {"LevelLeftOut", "the cell's level left out of the scan",
     [](LongOrphanCell&) { gSettings.config.cCheckIgnoredLevelsP = const_cast<TChar*>(TEXT("DOORS")); }, false,
     [](const LongOrphanCell& t) {
         std::vector<std::string> out = t.upToTheEdit();
         out.push_back("T");
         return out;
     }},
    {"Reopened", "the file saved and opened again",
     [](LongOrphanCell& t) { t.reopen(); },
     false, [](const LongOrphanCell& t) { return t.allStops(); }},
};

INSTANTIATE_TEST_SUITE_P(Edits, LongOrphanCell, ::testing::Combine(::testing::ValuesIn(kOrphanEdits), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<LongOrphanCell::ParamType>& info) {
                             return std::string(std::get<0>(info.param).id) +
                                    (std::get<1>(info.param) ? "_UnknownCellsAllowed" : "_ComponentsWalked");
                         });

} // namespace conformenginetest
