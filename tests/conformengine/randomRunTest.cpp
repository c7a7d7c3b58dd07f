// Random drawings against random forests (seeded, so a failure names its seed): the first
// match the engine's search finds for every element, in a scan resumed piece by piece from
// what the last piece kept, is the one a plain loop over feature_matchBySymbology finds with
// caching off; and a run resumed by Next stops where a run rebuilt from scratch at each
// stop does, and a run with caching off, in the same order, also when the forest, an option
// or a level's code changes at a stop, whether the add-in's level hook hears the change or
// nobody does.
#include <functional>
#include <random>
#include "comSymbMatchScore.h"
#include "comSymbRead.h"
#include "comSymbReadCell.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "host/testingCell.h"
#include "mainHooks.h"
#include "mdlCallbacks.h"
#include "mdlScan.h"
#include "qxCell.h"
#include "tests/common/conformRunFixture.h"
#include "toolsServices.h"

namespace conformenginetest {

class RandomRun;

namespace randomrun {

const int kLevels = 6;   // LV_0 .. LV_5, codes 100 .. 105

/* level ranges by name, code, wildcard and list; none reaches the SENTINEL level */
const char* const kLevelRanges[] = {"LV_1*",        "lv_2?",  "LV_3,LV_4*", " lv_0 , LV_5* ", "100-102",
                                    "LV_[0-2]",     "L*1",    "LV_X",       "",               "LV_1,,lv_3",
                                    "104,LV_2*",    "lv_x|LV_4*", "_L*",    "10?"};
const char* const kCellNames[] = {"DOOR_1", "DOOR_*", "door_?", "WIN*", "GATE", "*_2"};
const char* const kCellNames2[] = {"DOOR_0", "DOOR_1", "DOOR_2", "WIN_1", "GATE", "door_2"};

struct Random
{
    std::mt19937 rng;
    explicit Random(unsigned seed) : rng(seed) {}
    int  pick(int n) { return int(rng() % unsigned(n)); }
    bool chance(int percent) { return pick(100) < percent; }
};

/* a feature of a random kind with random level, colour, weight, style and cell checks; it
   always checks a level, so only the sentinel features below take the SENTINEL level */
void randomFeature(QXLIB_SYMBOLOGYDIALOG& f, Random& r, int i)
{
    std::memset(&f, 0, sizeof f);
    QXLIB_SYMBOLOGYCHECKS&  c = f.checks;
    QXLIB_ELEMENTSYMBOLOGY& q = f.required;
    std::snprintf(f.cNameA, sizeof f.cNameA, "R%d", i);
    switch (r.pick(5))
    {
    case 0: f.iType = QXFEATURE_TYPE_Linear, q.iElementType = LINE_ELM, c.iElmTypes[LINE_ELM] = 1; break;
    case 1:
        f.iType = QXFEATURE_TYPE_Linear, q.iElementType = LINE_STRING_ELM;
        c.iElmTypes[LINE_STRING_ELM] = 1;
        c.iElmTypes[LINE_ELM] = r.chance(50);
        break;
    case 2: f.iType = QXFEATURE_TYPE_Shape, q.iElementType = SHAPE_ELM, c.iElmTypes[SHAPE_ELM] = 1; break;
    case 3: f.iType = QXFEATURE_TYPE_Text, q.iElementType = TEXT_ELM, c.iElmTypes[TEXT_ELM] = 1; break;
    default:
        f.iType = QXFEATURE_TYPE_Cell, q.iElementType = CELL_HEADER_ELM, c.iElmTypes[CELL_HEADER_ELM] = 1;
        c.iCellName = r.chance(80);
        std::snprintf(q.cCellNameA, sizeof q.cCellNameA, "%s", kCellNames[r.pick(6)]);
        if (r.chance(30))
        {
            c.iCellLibrary = 1;
            std::strcpy(q.cCellLibraryA, r.chance(75) ? "doors.cel" : "missing.cel");
            c.iCellLibraryChecksum = r.chance(60);
            c.iCellLevelChecksum = r.chance(20);
        }
        break;
    }
    c.iLevel = 1;
    std::snprintf(q.cLevelNameA, sizeof q.cLevelNameA, r.chance(80) ? "LV_%d" : "lv_%d", r.pick(kLevels + 1));
    if (r.chance(60))
    {
        c.iLevelRange = 1;
        std::snprintf(f.cLevelRangeA, sizeof f.cLevelRangeA, "%s", kLevelRanges[r.pick(std::size(kLevelRanges))]);
    }
    if (r.chance(60))
    {
        c.iColour = 1;
        q.iColour = UInt32(r.pick(8));
        if (r.chance(50))
        {
            c.iColourRange = 1;
            if (r.chance(50))
                std::snprintf(f.cColourRangeA, sizeof f.cColourRangeA, "%d,%d,%d", r.pick(8), r.pick(8), r.pick(8));
            else
                std::snprintf(f.cColourRangeA, sizeof f.cColourRangeA, "%d-%d", r.pick(4), 3 + r.pick(5));
        }
    }
    if (r.chance(50))
    {
        c.iWeight = 1;
        q.iWeight = UInt32(r.pick(4));
        if ((c.iWeightRange = r.chance(40)) != 0)
            std::snprintf(f.cWeightRangeA, sizeof f.cWeightRangeA, "%d,%d", r.pick(4), r.pick(4));
    }
    if (r.chance(30))
    {
        c.iStyle = 1;
        std::snprintf(q.cLineStyleA, sizeof q.cLineStyleA, "%d", r.pick(3));
        if ((c.iStyleRange = r.chance(50)) != 0)
            std::snprintf(f.cStyleRangeA, sizeof f.cStyleRangeA, "%d-%d", r.pick(2), 1 + r.pick(2));
    }
}

/* The element on the SENTINEL level (a line string of colour 2) the changes below bear on. */
QXLIB_SYMBOLOGYDIALOG sentinelFeature(const char* name, UInt32 colour)
{
    QXLIB_SYMBOLOGYDIALOG f{};
    std::strcpy(f.cNameA, name);
    f.iType = QXFEATURE_TYPE_Linear;
    f.required.iElementType = LINE_STRING_ELM;
    f.checks.iElmTypes[LINE_STRING_ELM] = 1;
    f.checks.iLevel = f.checks.iColour = 1;
    std::strcpy(f.required.cLevelNameA, "SENTINEL");
    f.required.iColour = colour;
    return f;
}

/* What a run holds from its start (setup) and what changes at its first stop. */
struct ChangeCase
{
    const char*                       name;
    std::function<void(RandomRun&)>   setup;
    std::function<void(RandomRun&)>   change;
};

} // namespace randomrun

using namespace randomrun;

/* A drawing and a forest of the seed's, over levels LV_0 .. LV_5, OTHER and SENTINEL, with a
   cell library of three doors. */
class RandomRun : public EngineRun
{
public:
    unsigned                            seedValue = 1;
    std::unique_ptr<foresttest::Forest> forest;
    QXLIB_SYMBOLOGYFEATURE*             sentinelGroup = nullptr;
    std::vector<LevelId>                lv;
    LevelId                             other = 0, sentinel = 0;
    UInt32                              earlySentinel = 0;
    LevelId                             madeLevel = 0;   // made by a change, deleted after the run
    static constexpr LevelId            kUnknownLevel = 4777;

    void loadTables() override {}
    void dropTables() override
    {
        comSymb_dropKeptForestIndex();
        gSettings.featureForest = nullptr;
        forest.reset();
        hostTesting::closeCellLibraries();
        hostTesting::resetCfgVars();
    }

    void SetUp() override
    {
        EngineRun::SetUp();
        if (HasFatalFailure())
            return;
        gSettings.config.bCheckCellComponents = UInt8(seed() % 2);
        gSettings.dialog.conform.scanType.iAllowRanges = 1;
        const fs::path cells = dir / "cells";
        fs::create_directories(cells);
        writeLibrary(cells / "doors.cel", {L"DOOR_0", L"DOOR_1", L"DOOR_2"});
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"MS_CELLLIST", (cells / "doors.cel").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        for (int i = 0; i < kLevels; ++i)
        {
            LevelId id = 0;
            ASSERT_EQ(SUCCESS, mdlLevel_create(model, (L"LV_" + std::to_wstring(i)).c_str(), UInt32(100 + i), &id));
            lv.push_back(id);
        }
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"OTHER", 200, &other));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"SENTINEL", 300, &sentinel));
        placeDrawing();
    }

    unsigned seed() const { return seedValue; }

    static void writeLibrary(const fs::path& path, std::vector<const wchar_t*> names)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        for (const wchar_t* name : names)
        {
            ModelId      id = 0;
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, true, true));
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            DPoint3d  pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
            MSElement el;
            ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    /* Tables of nested groups holding random features (the same ones for the same seed),
       and an empty group for the sentinel features at the end of the first table. */
    void buildForest()
    {
        gSettings.featureForest = nullptr;
        forest = std::make_unique<foresttest::Forest>();
        Random r(seed() * 7919u + 1);
        std::vector<QXLIB_SYMBOLOGYFEATURE*> groups;
        for (const char* table : {"ROADS", "BUILDINGS", "MISC"})
        {
            QXLIB_SYMBOLOGYFEATURE* root = forest->table(table);
            groups.push_back(root);
            for (int g = 0; g < 2; ++g)
            {
                QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(root, "Group");
                groups.push_back(group);
                groups.push_back(foresttest::Forest::group(group, "Inner"));
            }
        }
        auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        for (int i = 0; i < 48; ++i)
        {
            randomFeature(*dialog, r, i);
            foresttest::Forest::add(groups[size_t(r.pick(int(groups.size())))], "")->dialog = *dialog;
        }
        /* last, the doors placed from the library, taken by their geometry checksum alone */
        QXLIB_SYMBOLOGYDIALOG& door = *dialog;
        std::memset(&door, 0, sizeof door);
        std::strcpy(door.cNameA, "LIBRARY DOOR");
        door.iType = QXFEATURE_TYPE_Cell;
        door.required.iElementType = CELL_HEADER_ELM;
        door.checks.iElmTypes[CELL_HEADER_ELM] = 1;
        door.checks.iLevel = door.checks.iLevelRange = 1;
        std::strcpy(door.required.cLevelNameA, "LV_0");
        std::strcpy(door.cLevelRangeA, "LV_*");
        door.checks.iCellLibrary = door.checks.iCellLibraryChecksum = 1;
        std::strcpy(door.required.cCellLibraryA, "doors.cel");
        foresttest::Forest::add(groups.back(), "")->dialog = door;
        sentinelGroup = foresttest::Forest::group(groups.front(), "Sentinels");
        forest->renumber();
        gSettings.featureForest = forest->head;
    }

    /* A line no feature takes (the first stop), a line string of colour 2 on SENTINEL (the
       early sentinel) and another line no feature takes; then random lines, line strings,
       shapes, texts and cells of one or two lines over the levels, colours, weights and
       styles the features check; last two more sentinels. */
    void placeDrawing()
    {
        Random r(seed());
        addLine(other, 0, 0);
        earlySentinel = addSentinelElement(0);
        addUnknownLevelEllipse(0);
        addLine(other, 0, 0);
        for (int i = 0; i < 56; ++i)
        {
            const double x = 20.0 * i;
            DPoint3d     pts[5] = {{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}, {x, 0, 0}};
            LevelId      level = r.chance(90) ? lv[size_t(r.pick(kLevels))] : other;
            UInt32       colour = UInt32(r.pick(8)), weight = UInt32(r.pick(4));
            Int32        style = r.pick(3);
            MSElement    el;
            switch (r.pick(5))
            {
            case 0: ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts)); break;
            case 1: ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3)); break;
            case 2: ASSERT_EQ(SUCCESS, mdlShape_create(&el, nullptr, pts, 5, 0)); break;
            case 3:
            {
                TextSizeParam size{1000, 1000, 0, {}};
                TextParamWide params{};
                ASSERT_EQ(SUCCESS,
                          mdlText_create(&el, nullptr, L"Main St", &pts[0], nullptr, &size, &params, nullptr, model));
                break;
            }
            default:
            {
                std::vector<MSElement> parts = {lineElm(level, colour, weight, x)};
                if (r.chance(50))
                    parts.push_back(lineElm(lv[size_t(r.pick(kLevels))], UInt32(r.pick(8)), 0, x + 5));
                const char* name = kCellNames2[r.pick(6)];
                addCell(std::wstring(name, name + std::strlen(name)).c_str(), level, parts);
                continue;
            }
            }
            mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            mdlElement_setSymbology(&el, &colour, &weight, &style);
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, model));
        }
        placeLibraryDoors(r);
        for (int i = 1; i <= 2; ++i)
            addSentinelElement(50.0 * i);
        addUnknownLevelEllipse(150);
    }
    /* doors placed from the library unchanged but for their parts' level: their geometry
       checksum is the library's, so that a feature checking it takes them */
    void placeLibraryDoors(Random& r)
    {
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"doors.cel", nullptr, false, false));
        for (int i = 0; i < 8; ++i)
        {
            const std::wstring name = L"DOOR_" + std::to_wstring(r.pick(3));
            const DPoint3d     origin{100.0 + 20 * i, 50, 0}, scale{1, 1, 1};
            RotMatrix          rotation{};
            rotation.form3d[0][0] = rotation.form3d[1][1] = rotation.form3d[2][2] = 1;
            MSElementDescr* cell = nullptr;
            ASSERT_EQ(0, qxCell_getElmDscr(&cell, name.c_str(), &origin, &scale, &rotation, 0, false, false, true));
            LevelId level = lv[size_t(r.pick(kLevels))];
            for (MSElementDescr* part = cell->h.firstElem; part; part = part->h.next)
                mdlElement_setProperties(&part->el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr);
            UInt32 placed = 0, library = 0, levels = 0, fields = 0, parts = 0;
            double modified = 0;
            comSymb_readCellChecksumsFromDgn(cell, model, &placed, &levels, true, false, name.c_str(), false);
            ASSERT_EQ(0, comSymb_readCellInfoFromLib(&library, &levels, &modified, &fields, &parts, name.c_str(), &origin,
                                                     &scale, &rotation, model, 0, false, true, false));
            ASSERT_EQ(library, placed) << "the door's geometry checksum is the library's";
            ASSERT_NE(0u, mdlElmdscr_add(cell));
            mdlElmdscr_freeAll(&cell);
        }
        hostTesting::closeCellLibraries();
    }
    /* an ellipse, a type no random feature checks, on a level the table lacks: its level
       text is the level's number */
    void addUnknownLevelEllipse(double y)
    {
        DPoint3d  centre{0, y, 0};
        MSElement el;
        LevelId   unknown = kUnknownLevel;
        EXPECT_EQ(SUCCESS, mdlEllipse_create(&el, nullptr, &centre, 5, 3, nullptr, 0));
        mdlElement_setProperties(&el, &unknown, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(0u, mdlElement_addByModelRef(&el, model));
    }
    UInt32 addSentinelElement(double y)
    {
        DPoint3d  pts[3] = {{0, y, 0}, {10, y, 0}, {10, y + 10, 0}};
        MSElement el;
        UInt32    colour = 2;
        EXPECT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
        mdlElement_setProperties(&el, &sentinel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, model);
    }

    QXLIB_SYMBOLOGYFEATURE* addSentinel(const QXLIB_SYMBOLOGYDIALOG& d)
    {
        QXLIB_SYMBOLOGYFEATURE* made = feature_addNewUnderFeature(gSettings.featureForest, &d, sentinelGroup, 0);
        featureTable_addListIds(gSettings.featureForest);
        return made;
    }
    QXLIB_SYMBOLOGYFEATURE* sentinelNamed(const char* name)
    {
        for (QXLIB_SYMBOLOGYFEATURE* f = sentinelGroup->pFirstChild; f; f = f->pNext)
            if (std::strcmp(f->dialog.cNameA, name) == 0)
                return f;
        return nullptr;
    }

    /* the file positions of the top-level elements */
    std::vector<UInt32> topPositions()
    {
        std::vector<UInt32> at;
        ScanCriteriaP c = mdlScanCriteria_create();
        mdlScanCriteria_setModel(c, model);
        mdlScanCriteria_setReturnType(c, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
        mdlScanCriteria_setElmDscrCallback(
            c,
            [](MSElementDescr* d, void* out, ScanCriteriaP) {
                static_cast<std::vector<UInt32>*>(out)->push_back(elementRef_getFilePos(d->h.elementRef));
                return 0;
            },
            &at);
        mdlScanCriteria_scan(c, nullptr, nullptr, nullptr);
        mdlScanCriteria_free(c);
        return at;
    }

    /* visit(descriptor, file position) for the element at pos and each of its components */
    template <class Visit> void eachElement(UInt32 pos, Visit visit)
    {
        MSElementDescr* top = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&top, pos, model, 0, nullptr));
        std::function<void(MSElementDescr*)> walk = [&](MSElementDescr* d) {
            for (; d; d = d->h.next)
            {
                visit(d, d->h.elementRef ? elementRef_getFilePos(d->h.elementRef) : pos);
                if (d->h.isHeader)
                    walk(d->h.firstElem);
            }
        };
        walk(top);
        mdlElmdscr_freeAll(&top);
    }

    /* the first feature a plain loop over every feature finds, caching off */
    std::string plainFirstMatch(const QXLIB_ELEMENTSYMBOLOGY& e, bool useRanges)
    {
        struct Ask
        {
            const QXLIB_ELEMENTSYMBOLOGY* e;
            bool                          useRanges;
            DgnModelRefP                  model;
        } ask{&e, useRanges, model};
        QXLIB_SYMBOLOGYFEATURE* hit = featureTable_modifyFeatureList(
            gSettings.featureForest,
            [](QXLIB_SYMBOLOGYFEATURE* node, void* arg) {
                const Ask& a = *static_cast<Ask*>(arg);
                return feature_matchBySymbology(node, a.e, a.useRanges, false, 1.0, comSymb_getGlobalErrorUors(),
                                                tools_getErrorScale(a.model), false, nullptr, nullptr, nullptr,
                                                a.model)
                           ? 1
                           : 0;
            },
            &ask);
        return hit ? hit->dialog.cNameA : "";
    }

    /* Every element's first match: by the plain loop, or by the engine's search in a scan
       over the forest cut into pieces of `piece` top-level elements, each piece taking up
       what the last one kept. */
    std::vector<std::string> firstMatches(bool engine, size_t piece)
    {
        const bool                useRanges = gSettings.dialog.conform.scanType.iAllowRanges != 0;
        const std::vector<UInt32> tops = topPositions();
        std::vector<std::string>  out;
        auto                      record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        comSymb_setMatchCaching(engine);
        static const char key[] = "random run";
        for (size_t from = 0; from < tops.size(); from += piece)
        {
            std::optional<ComSymbForestScope> forestScope;
            std::optional<ComSymbScanScope>   scanScope;
            if (engine)
            {
                forestScope.emplace(key, sizeof key);
                scanScope.emplace(gSettings.featureForest);
            }
            for (size_t i = from; i < std::min(tops.size(), from + piece); ++i)
                eachElement(tops[i], [&](MSElementDescr* d, UInt32 at) {
                    qxSymb_readFromElementExt(d, &d->el, at, model, record.get(), QXSYMB_READ_ALL);
                    if (!engine)
                    {
                        out.push_back(plainFirstMatch(*record, useRanges));
                        return;
                    }
                    QXLIB_SYMBOLOGYFEATURE* hit = comSymb_findMatchingFeatureAtScale(
                        gSettings.featureForest, record.get(), useRanges, comSymb_getGlobalErrorUors(),
                        tools_getErrorScale(model), model, &gSettings.dialog.tools.drawingScale);
                    out.push_back(hit ? hit->dialog.cNameA : "");
                });
            if (engine)
                comSymb_keepForestIndex();
        }
        comSymb_setMatchCaching(true);
        return out;
    }

    enum class Resume { ByNext, ByNextHearingLevels, Rebuilt, CachingOff };

    /* The stops of a run from the start to its end on a fresh forest with the case's setup;
       the case's change made, when change is set, at the first stop past the early
       sentinel, which the lists kept by then have met. ByNextHearingLevels: the add-in's
       level hook hears the level events, and the reader takes up the level names its stops
       kept; Rebuilt: whatever a stop kept is dropped before each resume; CachingOff:
       nothing is kept or indexed at all. */
    std::vector<UInt64> stops(const ChangeCase& c, bool change, Resume resume)
    {
        buildForest();
        gSettings.dialog.conform.scanType.iAllowRanges = 1;
        MSWChar modelName[512];
        EXPECT_EQ(SUCCESS, mdlModelRef_getModelName(model, modelName, 512));
        if (c.setup)
            c.setup(*this);
        std::vector<UInt64> out;
        bool                changed = false;
        comSymb_setMatchCaching(resume != Resume::CachingOff);
        if (resume == Resume::ByNextHearingLevels)
        {
            SystemCallback::SetLevelChangeFunction(mainHooks_levelChange);
            comSymb_setLevelEventsHeard(true);
        }
        conform_start(model);
        while (position().unmatchedElementId && out.size() < 200)
        {
            out.push_back(position().unmatchedElementId);
            if (change && c.change && !changed && position().unmatchedFilePos > earlySentinel)
            {
                c.change(*this);
                changed = true;
            }
            if (resume == Resume::Rebuilt)
                feature_noteForestChanged();
            next();
        }
        comSymb_setMatchCaching(true);
        SystemCallback::SetLevelChangeFunction(nullptr);
        comSymb_setLevelEventsHeard(false);
        mdlLevel_setCode(model, sentinel, 300);
        mdlLevel_setName(model, sentinel, L"SENTINEL");
        mdlModelRef_setModelName(model, modelName);
        if (madeLevel)
            mdlLevel_delete(model, madeLevel);
        madeLevel = 0;
        return out;
    }
};

class RandomFirstMatch : public RandomRun, public ::testing::WithParamInterface<unsigned>
{
public:
    RandomFirstMatch() { seedValue = GetParam(); }
};

/* The engine's search gives every element, components included, the plain loop's first
   match, with ranges on and off, in one scan or resumed from what each piece kept. */
TEST_P(RandomFirstMatch, EveryElementGetsThePlainLoopsFirstMatch)
{
    buildForest();
    addSentinel(sentinelFeature("S", 2));
    for (Int32 ranges : {1, 0})
    {
        gSettings.dialog.conform.scanType.iAllowRanges = ranges;
        const std::vector<std::string> plain = firstMatches(false, SIZE_MAX);
        ASSERT_GT(plain.size(), 60u);
        EXPECT_LT(std::count(plain.begin(), plain.end(), ""), std::ptrdiff_t(plain.size()));
        EXPECT_GT(std::count(plain.begin(), plain.end(), ""), 0);
        for (size_t piece : {size_t(1), size_t(7), SIZE_MAX})
            EXPECT_EQ(plain, firstMatches(true, piece)) << "seed " << seed() << ", ranges " << ranges
                                                        << ", pieces of " << piece;
    }
}

namespace randomrun {

const ChangeCase kChanges[] = {
    {"nothing changes", nullptr, nullptr},
    {"a feature taking the sentinels is added", nullptr,
     [](RandomRun& t) { t.addSentinel(sentinelFeature("S", 2)); }},
    {"a feature's colour is rewritten to take them",
     [](RandomRun& t) { t.addSentinel(sentinelFeature("S", 1)); },
     [](RandomRun& t) {
         t.sentinelNamed("S")->dialog.required.iColour = 2;
         feature_noteForestChanged();
     }},
    {"the feature taking them is deleted",
     [](RandomRun& t) { t.addSentinel(sentinelFeature("S", 2)); },
     [](RandomRun& t) { feature_deleteById(gSettings.featureForest, t.sentinelNamed("S")->iId); }},
    {"ranges are switched off",
     [](RandomRun& t) {
         QXLIB_SYMBOLOGYDIALOG d = sentinelFeature("S", 2);
         std::strcpy(d.required.cLevelNameA, "LV_0");
         d.checks.iLevelRange = 1;
         std::strcpy(d.cLevelRangeA, "SENT*");
         t.addSentinel(d);
     },
     [](RandomRun&) { gSettings.dialog.conform.scanType.iAllowRanges = 0; }},
    {"the level's code leaves the feature's code range",
     [](RandomRun& t) {
         QXLIB_SYMBOLOGYDIALOG d = sentinelFeature("S", 2);
         std::strcpy(d.required.cLevelNameA, "LV_0");
         d.checks.iLevelRange = 1;
         std::strcpy(d.cLevelRangeA, "299-300");
         t.addSentinel(d);
     },
     [](RandomRun& t) { ASSERT_EQ(SUCCESS, mdlLevel_setCode(t.model, t.sentinel, 301)); }},
    {"a new level takes the code an unknown level's number names",
     [](RandomRun& t) {
         QXLIB_SYMBOLOGYDIALOG d{};
         std::strcpy(d.cNameA, "E");
         d.iType = QXFEATURE_TYPE_Shape;
         d.required.iElementType = ELLIPSE_ELM;
         d.checks.iElmTypes[ELLIPSE_ELM] = 1;
         d.checks.iLevel = d.checks.iLevelRange = 1;
         std::strcpy(d.required.cLevelNameA, "LV_0");
         std::strcpy(d.cLevelRangeA, "LV_9*");
         t.addSentinel(d);
     },
     [](RandomRun& t) { ASSERT_EQ(SUCCESS, mdlLevel_create(t.model, L"LV_9", RandomRun::kUnknownLevel, &t.madeLevel)); }},
    {"the level is renamed to the name a feature takes",
     [](RandomRun& t) {
         QXLIB_SYMBOLOGYDIALOG d = sentinelFeature("S", 2);
         std::strcpy(d.required.cLevelNameA, "MOVED");
         t.addSentinel(d);
     },
     [](RandomRun& t) { ASSERT_EQ(SUCCESS, mdlLevel_setName(t.model, t.sentinel, L"MOVED")); }},
    {"the model is renamed to the one a feature takes",
     [](RandomRun& t) {
         QXLIB_SYMBOLOGYDIALOG d = sentinelFeature("S", 2);
         d.checks.iModelName = 1;
         std::strcpy(d.required.cModelNameA, "*,Moved");
         t.addSentinel(d);
     },
     [](RandomRun& t) { ASSERT_EQ(SUCCESS, mdlModelRef_setModelName(t.model, L"Moved")); }},
};

} // namespace randomrun

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFirstMatch, ::testing::Values(1u, 2u, 3u, 4u));

class RandomResume : public RandomRun, public ::testing::WithParamInterface<std::tuple<unsigned, int>>
{
public:
    RandomResume() { seedValue = std::get<0>(GetParam()); }
};

/* Resumed by Next, a run stops where one rebuilt at each stop does, and one with caching
   off; a change made at a stop counts from the next resume on (the last sentinels stop, or
   stop no more). */
TEST_P(RandomResume, ResumedRunStopsAsOneRebuiltAtEachStop)
{
    const ChangeCase& c = kChanges[std::get<1>(GetParam())];
    const std::vector<UInt64> byNext = stops(c, true, Resume::ByNext);
    const std::vector<UInt64> rebuilt = stops(c, true, Resume::Rebuilt);
    ASSERT_GE(byNext.size(), 2u) << c.name;
    EXPECT_EQ(rebuilt, byNext) << "seed " << seed() << ": " << c.name;
    EXPECT_EQ(stops(c, true, Resume::CachingOff), byNext) << "seed " << seed() << ": " << c.name;
    EXPECT_EQ(stops(c, true, Resume::ByNextHearingLevels), byNext) << "seed " << seed() << ": " << c.name
                                                                    << ", level events heard";
    if (c.change)
    {
        EXPECT_NE(stops(c, false, Resume::ByNext), byNext) << "seed " << seed() << ": " << c.name
                                                          << " changes no stop";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomResume,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u),
                                            ::testing::Range(0, int(std::size(kChanges)))));

} // namespace conformenginetest
