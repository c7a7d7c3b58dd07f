// The whole comparison as conform checking runs it: N element records against F features,
// first the first match under stopAtFirst (the forest's first-match search), then a full
// scored pass with a difference list (candidate ranking). Features carry level, colour,
// weight and style ranges; a fifth are cells named by wildcards, a fifth library-checked
// cells. Arguments: N, F and the cell-name wildcard level (1 or 4).
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "comSymbMatch.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxStringDynamic.h"
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const int kLevels = 40;
const int kCells = 12;
const size_t kPool = 2000;   // distinct element records; N cycles through them

/* A drawing, a cell library of kCells cells and a cache folder under the temporary folder,
   made once per process. */
struct Workspace
{
    fs::path dir;

    Workspace()
    {
        dir = fs::temp_directory_path() / ("bench_symbmatch_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "cells");
        writeLibrary((dir / "cells" / "bench.cel").wstring());
        /* a library older than its cache, as in use: one written in the cache's second would
           count as changed and be rebuilt at every lookup */
        fs::last_write_time(dir / "cells" / "bench.cel", fs::file_time_type::clock::now() - std::chrono::hours(1));
        const std::wstring drawing = (dir / "drawing.dgn").wstring();
        DgnFileP f = nullptr;
        mdlDgnFileObj_create(&f, drawing.c_str(), true);
        mdlDgnFileObj_save(f);
        mdlDgnFileObj_free(&f);
        mdlSystem_newDesignFile(drawing.c_str());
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

    static void writeLibrary(const std::wstring& path)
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
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

void levelName(char (&out)[1024], int i)
{
    std::snprintf(out, sizeof out, "LEVEL_%02d", i % kLevels);
}

/* Feature i of F: linear features with symbology and ranges, wildcard cells, library cells. */
void makeFeature(QXLIB_SYMBOLOGYDIALOG& f, int i, int wildcardLevel)
{
    std::memset(&f, 0, sizeof f);
    QXLIB_SYMBOLOGYCHECKS&  c = f.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = f.required;
    levelName(r.cLevelNameA, i);
    r.iColour = UInt32(i % 7);
    r.iWeight = UInt32(i % 4);
    std::snprintf(r.cLineStyleA, sizeof r.cLineStyleA, "%d", i % 3);
    c.iLevel = c.iColour = c.iWeight = c.iStyle = 1;
    c.iLevelRange = c.iColourRange = c.iWeightRange = c.iStyleRange = 1;
    std::snprintf(f.cLevelRangeA, sizeof f.cLevelRangeA, "LEVEL_%02d*", (i + 1) % kLevels);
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

/* Element i takes the symbology of a feature spread over the forest, so that the first
   match lies anywhere in the walk; every tenth element has a colour no feature allows. */
void makeElement(QXLIB_ELEMENTSYMBOLOGY& e, size_t i, const std::vector<QXLIB_SYMBOLOGYDIALOG>& features)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = features[i * 7919 % features.size()].required;
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.cLevelNameA, r.cLevelNameA, sizeof e.cLevelNameA);
    std::memcpy(e.cLineStyleA, r.cLineStyleA, sizeof e.cLineStyleA);
    e.iColour = i % 10 == 9 ? 200 : r.iColour;
    e.iWeight = r.iWeight;
    e.iElementType = r.iElementType;
    e.scale = DPoint3d{1, 1, 1};
    if (e.iElementType == 2)
    {
        std::snprintf(e.cCellNameA, sizeof e.cCellNameA, "DOOR_%d", int(i % kCells));
        e.iCellGeometryChecksum = UInt32(i * 2654435761u);
    }
}

struct Data
{
    std::vector<QXLIB_SYMBOLOGYDIALOG>  features;
    std::vector<QXLIB_ELEMENTSYMBOLOGY> elements;
};

std::unique_ptr<Data> makeData(int features, size_t elements, int wildcardLevel)
{
    workspace();
    gSettings.config.iWildcardType = wildcardLevel;
    auto d = std::make_unique<Data>();
    d->features.resize(size_t(features));
    for (int i = 0; i < features; ++i)
        makeFeature(d->features[size_t(i)], i, wildcardLevel);
    d->elements.resize(elements < kPool ? elements : kPool);
    for (size_t i = 0; i < d->elements.size(); ++i)
        makeElement(d->elements[i], i, d->features);
    return d;
}

}

static void BM_FirstMatch(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    auto         d = makeData(int(state.range(1)), n, int(state.range(2)));
    DgnModelRefP model = mdlModelRef_getActive();
    size_t       matched = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const QXLIB_ELEMENTSYMBOLOGY& e = d->elements[i % d->elements.size()];
            for (const QXLIB_SYMBOLOGYDIALOG& f : d->features)
                if (comSymb_match(&f, &e, 1.0, 0, 0, nullptr, nullptr, true, nullptr, true, nullptr, model))
                {
                    ++matched;
                    break;
                }
        }
    }
    state.counters["elements/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["matched"] = double(matched) / double(state.iterations());
}
BENCHMARK(BM_FirstMatch)
    ->ArgNames({"N", "F", "wild"})
    ->Args({1000, 100, 1})
    ->Args({1000, 100, 4})
    ->Args({10000, 2000, 1})
    ->Args({10000, 2000, 4})
    ->Args({100000, 2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

static void BM_ScoredPass(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    auto         d = makeData(int(state.range(1)), n, int(state.range(2)));
    DgnModelRefP model = mdlModelRef_getActive();
    long long    total = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const QXLIB_ELEMENTSYMBOLOGY& e = d->elements[i % d->elements.size()];
            for (const QXLIB_SYMBOLOGYDIALOG& f : d->features)
            {
                QXLIB_MATCHSCORE      score{};
                QXLIB_SYMBOLOGYCHECKS flags{};
                wchar_t*              list = nullptr;
                comSymb_match(&f, &e, 1.0, 0, 0, nullptr, &list, true, &flags, false, &score, model);
                total += score.iScore;
                qxStringDynamic_freeW(&list);
            }
        }
    }
    benchmark::DoNotOptimize(total);
    state.counters["elements/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScoredPass)
    ->ArgNames({"N", "F", "wild"})
    ->Args({1000, 100, 1})
    ->Args({1000, 100, 4})
    ->Args({1000, 2000, 1})
    ->Args({10000, 2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
