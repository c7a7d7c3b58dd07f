// The drawing and the forest the conform benchmarks share: lines, shapes, texts, two-element
// cells and dimensions over a number of levels, and features with level, colour, weight and
// style ranges, wildcard-named cells and cells checked against a library.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "comSymbMatch.h"
#include "comSymbRead.h"
#include "conformEngine.h"
#include "featureElmTypes.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCallbacks.h"
#include "mdlCell.h"
#include "mdlDimStyle.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlScan.h"
#include "mdlSystem.h"
#include "mdlText.h"
#include "tests/common/forestFixture.h"
#include "toolsServices.h"
#include <unistd.h>

namespace conformbench {

namespace fs = std::filesystem;

const int kCells = 12;

inline double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline void writeLibrary(const std::wstring& path)
{
    DgnFileP f = nullptr;
    if (mdlDgnFileObj_create(&f, path.c_str(), true) != SUCCESS)
        return;
    for (int i = 0; i < kCells; ++i)
    {
        wchar_t name[32];
        std::swprintf(name, 32, L"DOOR_%d", i);
        ModelId      id = 0;
        DgnModelRefP ref = nullptr;
        if (mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, true, true) != SUCCESS ||
            mdlDgnFileObj_loadModelById(&ref, f, id) != SUCCESS)
            continue;
        DPoint3d  pts[3] = {{0, 0, 0}, {10.0 + i, 0, 0}, {10, 5, 0}};
        MSElement el;
        if (mdlLineString_create(&el, nullptr, pts, 3) == SUCCESS)
            mdlElement_addByModelRef(&el, ref);
    }
    mdlDgnFileObj_save(f);
    mdlDgnFileObj_free(&f);
}

/* A cell library and a cache folder under the temporary folder, made once per process;
   each drawing() opens a new design file there. */
struct Workspace
{
    fs::path dir;
    int      drawings = 0;

    Workspace()
    {
        dir = fs::temp_directory_path() / ("conform_bench_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "cells");
        writeLibrary((dir / "cells" / "bench.cel").wstring());
        /* a library older than its cache, as in use: one written in the cache's second would
           count as changed and be rebuilt at every lookup */
        fs::last_write_time(dir / "cells" / "bench.cel", fs::file_time_type::clock::now() - std::chrono::hours(1));
        newDrawing();
        mdlSystem_defineCfgVar(L"MS_CELL", ((dir / "cells").wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        mdlSystem_defineCfgVar(L"MS_CELLLIST", (dir / "cells" / "bench.cel").wstring().c_str(), CFGVAR_LEVEL_User);
        mdlSystem_defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.config.bCellCaching = 1;
    }
    ~Workspace()
    {
        mdlSystem_closeDesignFile();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    void newDrawing()
    {
        const std::wstring path = (dir / ("drawing" + std::to_string(drawings++) + ".dgn")).wstring();
        DgnFileP f = nullptr;
        mdlDgnFileObj_create(&f, path.c_str(), true);
        mdlDgnFileObj_save(f);
        mdlDgnFileObj_free(&f);
        mdlSystem_newDesignFile(path.c_str());
    }
};

inline Workspace& workspace()
{
    static Workspace w;
    return w;
}

/* Another library of the same cells beside bench.cel, older than its cache as in use. */
inline void addLibrary(const char* name)
{
    const fs::path path = workspace().dir / "cells" / name;
    writeLibrary(path.wstring());
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

/* Feature i of F over `levels` levels: linear features with symbology and ranges, wildcard
   cells, library cells. */
inline void makeFeature(QXLIB_SYMBOLOGYDIALOG& f, int i, int wildcardLevel, int levels)
{
    std::memset(&f, 0, sizeof f);
    QXLIB_SYMBOLOGYCHECKS&  c = f.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = f.required;
    std::snprintf(r.cLevelNameA, sizeof r.cLevelNameA, "LEVEL_%02d", i % levels);
    r.iColour = UInt32(i % 7);
    r.iWeight = UInt32(i % 4);
    std::snprintf(r.cLineStyleA, sizeof r.cLineStyleA, "%d", i % 3);
    c.iLevel = c.iColour = c.iWeight = c.iStyle = 1;
    c.iLevelRange = c.iColourRange = c.iWeightRange = c.iStyleRange = 1;
    std::snprintf(f.cLevelRangeA, sizeof f.cLevelRangeA, "LEVEL_%02d*", (i + 1) % levels);
    std::snprintf(f.cColourRangeA, sizeof f.cColourRangeA, "%d-%d", i % 7, i % 7 + 2);
    std::snprintf(f.cWeightRangeA, sizeof f.cWeightRangeA, "%d,%d", i % 4, i % 4 + 1);
    std::snprintf(f.cStyleRangeA, sizeof f.cStyleRangeA, "%d,%d", i % 3, (i + 1) % 3);
    switch (i % 5)
    {
    case 3:   // a cell named by a wildcard pattern
        f.iType = QXFEATURE_TYPE_Cell;
        r.iElementType = 2;
        c.iElmTypes[2] = 1;
        c.iCellName = 1;
        std::snprintf(r.cCellNameA, sizeof r.cCellNameA, wildcardLevel == 4 ? "^DOOR_%d[0-9]*$" : "DOOR_%d*",
                      i % kCells);
        break;
    case 4:   // a cell checked against its library definition
        f.iType = QXFEATURE_TYPE_Cell;
        r.iElementType = 2;
        c.iElmTypes[2] = 1;
        c.iCellName = c.iCellLibrary = c.iCellLibraryChecksum = 1;
        std::snprintf(r.cCellNameA, sizeof r.cCellNameA, "DOOR_%d", i % kCells);
        std::strcpy(r.cCellLibraryA, "bench.cel");
        break;
    default:
        f.iType = QXFEATURE_TYPE_Linear;
        r.iElementType = 4;
        c.iElmTypes[3] = c.iElmTypes[4] = 1;
        break;
    }
}

/* every tenth feature from 1, 2 and 6 on serves shapes, texts and dimensions */
inline void retype(QXLIB_SYMBOLOGYDIALOG& f, int i)
{
    int type = 0, elementType = 0;
    switch (i % 10)
    {
    case 1: type = QXFEATURE_TYPE_Shape, elementType = SHAPE_ELM; break;
    case 2: type = QXFEATURE_TYPE_Text, elementType = TEXT_ELM; break;
    case 6: type = QXFEATURE_TYPE_Dimension, elementType = DIMENSION_ELM; break;
    default: return;
    }
    std::memset(f.checks.iElmTypes, 0, sizeof f.checks.iElmTypes);
    f.iType = type;
    f.required.iElementType = elementType;
    f.checks.iElmTypes[elementType] = 1;
}

/* F features under two tables (each under one group), renumbered; freed with the forest. */
struct Forest
{
    foresttest::Forest      tree;
    QXLIB_SYMBOLOGYFEATURE* head = nullptr;

    Forest(int features, int wildcardLevel, int levels)
    {
        gSettings.config.iWildcardType = wildcardLevel;
        QXLIB_SYMBOLOGYFEATURE* groups[2] = {foresttest::Forest::group(tree.table("ROADS"), "Group"),
                                             foresttest::Forest::group(tree.table("BUILDINGS"), "Group")};
        auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        for (int i = 0; i < features; ++i)
        {
            makeFeature(*dialog, i, wildcardLevel, levels);
            retype(*dialog, i);
            std::snprintf(dialog->cNameA, sizeof dialog->cNameA, "F%d", i);
            foresttest::Forest::add(groups[i < features / 2 ? 0 : 1], "")->dialog = *dialog;
        }
        tree.renumber();
        head = tree.head;
    }
};

/* F cell features, each checked against its definition in one of `libraries` libraries
   (cells_0.cel ..), with a colour no element has: every cell element is unmatched and
   every feature a candidate of it. */
struct CellForest
{
    foresttest::Forest      tree;
    QXLIB_SYMBOLOGYFEATURE* head = nullptr;

    CellForest(int features, int libraries, int levels)
    {
        for (int l = 0; l < libraries; ++l)
            addLibrary(("cells_" + std::to_string(l) + ".cel").c_str());
        QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(tree.table("CELLS"), "Group");
        auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        for (int i = 0; i < features; ++i)
        {
            QXLIB_SYMBOLOGYDIALOG& f = *dialog;
            std::memset(&f, 0, sizeof f);
            f.iType = QXFEATURE_TYPE_Cell;
            f.required.iElementType = 2;
            f.checks.iElmTypes[2] = 1;
            f.checks.iLevel = f.checks.iColour = 1;
            f.checks.iCellName = f.checks.iCellLibrary = f.checks.iCellLibraryChecksum = 1;
            std::snprintf(f.required.cLevelNameA, sizeof f.required.cLevelNameA, "LEVEL_%02d", i % levels);
            f.required.iColour = 200;
            std::snprintf(f.required.cCellNameA, sizeof f.required.cCellNameA, "DOOR_%d", i % kCells);
            std::snprintf(f.required.cCellLibraryA, sizeof f.required.cCellLibraryA, "cells_%d.cel", i % libraries);
            std::snprintf(f.cNameA, sizeof f.cNameA, "C%d", i);
            foresttest::Forest::add(group, "", 0, QXFEATURE_TYPE_Cell)->dialog = f;
        }
        tree.renumber();
        head = tree.head;
    }
};

/* Levels LEVEL_00.. of the active model, and a dimension style; then elements placed on
   the first `used` levels (all when 0). */
struct Drawing
{
    std::vector<LevelId> levels;
    size_t               used = 0;
    UInt32               dimStyle = 0;

    explicit Drawing(int levelCount, int usedLevels = 0)
    {
        used = size_t(usedLevels > 0 && usedLevels < levelCount ? usedLevels : levelCount);
        DgnModelRefP model = mdlModelRef_getActive();
        levels.resize(size_t(levelCount));
        for (int i = 0; i < levelCount; ++i)
        {
            wchar_t name[32];
            std::swprintf(name, 32, L"LEVEL_%02d", i);
            mdlLevel_create(model, name, UInt32(100 + i), &levels[size_t(i)]);
        }
        DimensionStylePtr s = DimensionStyle::Create(L"BENCH", mdlModelRef_getDgnFile(model));
        if (s && s->Add() == SUCCESS)
            dimStyle = s->GetID();
    }

    /* element i: a line, shape, text, two-element cell or dimension, on a level and with a
       symbology that cycle */
    UInt32 place(size_t i) const
    {
        DgnModelRefP model = mdlModelRef_getActive();
        const double x = double(i % 1000) * 20, y = double(i / 1000) * 20;
        DPoint3d     pts[5] = {{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}, {x, y, 0}};
        LevelId      level = levels[i % used];
        UInt32       colour = UInt32(i % 7), weight = UInt32(i % 4);
        Int32        style = Int32(i % 3);
        MSElement    el;
        switch (i % 5)
        {
        case 1:
            mdlShape_create(&el, nullptr, pts, 5, 0);
            break;
        case 2:
        {
            TextSizeParam size{1000, 1000, 0, {}};
            TextParamWide params{};
            mdlText_create(&el, nullptr, L"Main St", &pts[0], nullptr, &size, &params, nullptr, model);
            break;
        }
        case 3:
        {
            MSElement hdr, part;
            wchar_t   name[32];
            std::swprintf(name, 32, L"DOOR_%d", int(i % kCells));
            mdlCell_create(&hdr, name, &pts[0], false);
            mdlElement_setProperties(&hdr, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            mdlLineString_create(&part, nullptr, pts, 3);
            mdlElement_setProperties(&part, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            MSElementDescr* cell = nullptr;
            mdlElmdscr_new(&cell, nullptr, &hdr);
            mdlElmdscr_appendElement(cell, &part);
            mdlElmdscr_validate(cell, nullptr);
            const UInt32 pos = mdlElmdscr_add(cell);
            mdlElmdscr_freeAll(&cell);
            return pos;
        }
        case 4:
            mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(dimStyle), UInt16(dimStyle >> 16), pts,
                          2);
            break;
        default:
            mdlLine_create(&el, nullptr, pts);
            break;
        }
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, &weight, &style);
        return mdlElement_addByModelRef(&el, model);
    }

    void placeAll(size_t n) const
    {
        for (size_t i = 0; i < n; ++i)
            place(i);
    }
};

/* The descriptor walk of the active model, calling visit(descriptor) for each element. */
template <class Visit> size_t walk(Visit visit)
{
    struct State
    {
        Visit* visit;
        size_t count;
    } state{&visit, 0};
    ScanCriteriaP c = mdlScanCriteria_create();
    mdlScanCriteria_setModel(c, mdlModelRef_getActive());
    mdlScanCriteria_setReturnType(c, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
    mdlScanCriteria_setElmDscrCallback(
        c,
        [](MSElementDescr* d, void* u, ScanCriteriaP) {
            State* s = static_cast<State*>(u);
            (*s->visit)(d);
            ++s->count;
            return 0;
        },
        &state);
    mdlScanCriteria_scan(c, nullptr, nullptr, nullptr);
    mdlScanCriteria_free(c);
    return state.count;
}

/* the bare walk, the best of three: one field of each descriptor read, so that the walk
   is not optimised away */
inline double bareWalk(size_t* count = nullptr)
{
    double best = 0, sum = 0;
    for (int round = 0; round < 3; ++round)
    {
        auto   start = std::chrono::steady_clock::now();
        size_t n = walk([&](MSElementDescr* d) { sum += d->el.hdr.dhdr.range.low.x; });
        double t = seconds(start);
        if (!round || t < best)
            best = t;
        if (count)
            *count = n;
    }
    std::printf("%s", sum == -1 ? " " : "");
    return best;
}

/* The run's scale, tolerance and error scale, taken once as a conform run takes them. */
struct MatchSettings
{
    double scale, tolerance, errorScale;
    explicit MatchSettings(DgnModelRefP model)
        : scale(toolsDrawingScale_getEffective()), tolerance(comSymb_getGlobalErrorUors()),
          errorScale(tools_getErrorScale(model))
    {
    }
};

inline QXLIB_SYMBOLOGYFEATURE* firstMatch(QXLIB_SYMBOLOGYFEATURE* head, const QXLIB_ELEMENTSYMBOLOGY& e,
                                          DgnModelRefP model, const MatchSettings& run)
{
    return qxSymb_findMatchingFeatureExt(head, &e, true, true, run.scale, run.tolerance, run.errorScale, false,
                                         nullptr, model);
}

inline QXLIB_SYMBOLOGYFEATURE* firstMatch(QXLIB_SYMBOLOGYFEATURE* head, const QXLIB_ELEMENTSYMBOLOGY& e,
                                          DgnModelRefP model)
{
    return firstMatch(head, e, model, MatchSettings(model));
}

/* the walk reading every element into a record (options QXSYMB_READ_*), and with a forest
   finding each one's first match; the number matched in *matched */
inline double readAndMatch(UInt32 options, QXLIB_SYMBOLOGYFEATURE* forest, size_t* matched = nullptr)
{
    DgnModelRefP model = mdlModelRef_getActive();
    auto         rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    size_t       found = 0;
    auto         start = std::chrono::steady_clock::now();
    std::optional<ComSymbScanScope> scan;   // as a conform run reads a drawing: over its forest
    if (forest)
        scan.emplace(forest);
    else
        scan.emplace();
    ComSymbForestScope kept;   // over a forest it does not change
    const MatchSettings run(model);
    walk([&](MSElementDescr* d) {
        const UInt32 pos = d->h.elementRef ? elementRef_getFilePos(d->h.elementRef) : 0;
        qxSymb_readFromElementExt(d, &d->el, pos, model, rec.get(), options);
        if (forest && firstMatch(forest, *rec, model, run))
            ++found;
    });
    double t = seconds(start);
    if (matched)
        *matched = found;
    return t;
}

/* list-member callbacks scoring a candidate against the element by each method */
inline int advancedScore(void* member, void* element)
{
    return member ? flatListFunc_getAdvancedMatchScore(static_cast<QXLIB_FLATFEATURE*>(member),
                                                       static_cast<const QXLIB_ELEMENTSYMBOLOGY*>(element))
                  : 0;
}

/* the weighted score as a list's pass makes it: what the element's members share worked out
   once (flatList_beginScoring), the scoring given for the element */
inline int advancedScoreFor(void* member, void* scoring)
{
    return member ? flatListFunc_getAdvancedMatchScoreFor(static_cast<QXLIB_FLATFEATURE*>(member),
                                                          static_cast<FLATLIST_SCORING*>(scoring))
                  : 0;
}

inline int simpleScore(void* member, void* element)
{
    return member ? flatListFunc_getMatchScore(static_cast<QXLIB_FLATFEATURE*>(member),
                                               static_cast<const QXLIB_ELEMENTSYMBOLOGY*>(element))
                  : 0;
}

/* After the forest's own features, in walk order: one that takes every element of a kind. */
inline void addCatchAll(foresttest::Feature* table)
{
    const struct
    {
        int type, elementType;
    } kinds[] = {{QXFEATURE_TYPE_Linear, LINE_ELM},  {QXFEATURE_TYPE_Shape, SHAPE_ELM},
                 {QXFEATURE_TYPE_Text, TEXT_ELM},    {QXFEATURE_TYPE_Cell, CELL_HEADER_ELM},
                 {QXFEATURE_TYPE_Dimension, DIMENSION_ELM}};
    for (const auto& k : kinds)
    {
        foresttest::Feature* f = foresttest::Forest::add(table, "Any", 0, k.type);
        f->dialog.required.iElementType = k.elementType;
        f->dialog.checks.iElmTypes[k.elementType] = 1;
    }
}

/* the settings of a conform run over every kind, as the add-in has them once started */
inline void configureConformRun()
{
    std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                sizeof gSettings.supportedElementTypes);
    gSettings.config.bCheckCells = 1;
    DICTIONARY_SETTINGS_SCANTYPE& on = gSettings.dialog.conform.scanType;
    on.iLinear = on.iShape = on.iText = on.iCells = on.iDim = 1;
    gSettings.dialog.conform.display.iScoreMethod = 2;
    /* the level events heard as the add-in hears them once started */
    SystemCallback::SetLevelChangeFunction(mainHooks_levelChange);
    comSymb_setLevelEventsHeard(true);
}

/* the run from the start to the end, resumed at each stop; the stops in *stops */
inline double conformRunToEnd(QXLIB_SYMBOLOGYFEATURE* forest, size_t* stops)
{
    DgnModelRefP     model = mdlModelRef_getActive();
    ConformPositionS pos{};
    size_t           n = 0;
    auto             start = std::chrono::steady_clock::now();
    conform_dropBorderAreas();
    scan_clearStats(&gSettings.dialog.tools.scanStats);
    do
    {
        conform_findNextError(forest, model, &pos, nullptr, false);
        n += pos.unmatchedElementId ? 1 : 0;
    } while (pos.resumeFilePos);
    const double t = seconds(start);
    *stops = n;
    return t;
}

} // namespace conformbench
