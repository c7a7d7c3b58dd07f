// The whole comparison as conform checking runs it: N element records against F features,
// first the first match under stopAtFirst (the forest's first-match search), then a full
// scored pass with a difference list (candidate ranking). Features carry level, colour,
// weight and style ranges; a fifth are cells named by wildcards, a fifth library-checked
// cells. Arguments: N, F and the cell-name wildcard level (1 or 4).
// Then the road of a conform run over a generated drawing: reading its elements (with and
// without cell checksums), the first matching feature of a forest of two tables, and the
// ranking of every unmatched element's candidates by both score methods.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "comSymbMatch.h"
#include "comSymbRead.h"
#include "featureElmTypes.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlDimStyle.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "mdlText.h"
#include "qxStringDynamic.h"
#include "tests/common/forestFixture.h"
#include "toolsServices.h"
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

/* ---- reading a drawing, the first match in the forest, ranking the unmatched ----
   A generated drawing of lines, shapes, texts, cells with components and dimensions,
   read back into records; F features in two tables (each under one group) of the same
   kinds as above, some turned into shape, text and dimension features. */

namespace {

struct Drawing
{
    std::vector<MSElementDescr*> elements;   // read back from the file, in file order
    ~Drawing()
    {
        for (MSElementDescr*& d : elements)
            mdlElmdscr_freeAll(&d);
    }
};

UInt32 placeElement(size_t i, DgnModelRefP model, const LevelId* levels, UInt32 dimStyle)
{
    const double x = double(i % 1000) * 20, y = double(i / 1000) * 20;
    DPoint3d     pts[5] = {{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}, {x, y, 0}};
    LevelId      level = levels[i % kLevels];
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
        mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(dimStyle), UInt16(dimStyle >> 16), pts, 2);
        break;
    default:
        mdlLine_create(&el, nullptr, pts);
        break;
    }
    mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setSymbology(&el, &colour, &weight, &style);
    return mdlElement_addByModelRef(&el, model);
}

/* The drawing of the first call (later calls with more elements add to it). */
Drawing& drawing(size_t n)
{
    static Drawing d;
    static LevelId levels[kLevels];
    static UInt32  dimStyle = 0;
    DgnModelRefP   model = mdlModelRef_getActive();
    if (d.elements.empty())
    {
        for (int i = 0; i < kLevels; ++i)
        {
            wchar_t name[32];
            std::swprintf(name, 32, L"LEVEL_%02d", i);
            mdlLevel_create(model, name, UInt32(100 + i), &levels[i]);
        }
        DimensionStylePtr s = DimensionStyle::Create(L"BENCH", mdlModelRef_getDgnFile(model));
        if (s && s->Add() == SUCCESS)
            dimStyle = s->GetID();
    }
    for (size_t i = d.elements.size(); i < n; ++i)
    {
        const UInt32    pos = placeElement(i, model, levels, dimStyle);
        MSElementDescr* read = nullptr;
        mdlElmdscr_read(&read, pos, model, 0, nullptr);
        d.elements.push_back(read);
    }
    return d;
}

/* every tenth feature from 1, 2 and 6 on serves shapes, texts and dimensions */
void retype(QXLIB_SYMBOLOGYDIALOG& f, int i)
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

    Forest(int features, int wildcardLevel)
    {
        gSettings.config.iWildcardType = wildcardLevel;
        QXLIB_SYMBOLOGYFEATURE* groups[2] = {foresttest::Forest::group(tree.table("ROADS"), "Group"),
                                             foresttest::Forest::group(tree.table("BUILDINGS"), "Group")};
        auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        for (int i = 0; i < features; ++i)
        {
            makeFeature(*dialog, i, wildcardLevel);
            retype(*dialog, i);
            std::snprintf(dialog->cNameA, sizeof dialog->cNameA, "F%d", i);
            foresttest::Forest::add(groups[i < features / 2 ? 0 : 1], "")->dialog = *dialog;
        }
        tree.renumber();
        head = tree.head;
    }
};

/* The element records of the drawing's first n elements, read without cell checksums. */
std::vector<QXLIB_ELEMENTSYMBOLOGY> readRecords(size_t n)
{
    Drawing&                            d = drawing(n);
    std::vector<QXLIB_ELEMENTSYMBOLOGY> out(n);
    DgnModelRefP                        model = mdlModelRef_getActive();
    for (size_t i = 0; i < n; ++i)
        if (d.elements[i])
            qxSymb_readFromElementExt(d.elements[i], &d.elements[i]->el, 0, model,
                                      &out[i], QXSYMB_READ_NOCELLCHECKSUMS);
    return out;
}

QXLIB_SYMBOLOGYFEATURE* firstMatch(QXLIB_SYMBOLOGYFEATURE* head, const QXLIB_ELEMENTSYMBOLOGY& e, DgnModelRefP model)
{
    return qxSymb_findMatchingFeatureExt(head, &e, true, true, toolsDrawingScale_getEffective(),
                                         comSymb_getGlobalErrorUors(), tools_getErrorScale(model), false, nullptr,
                                         model);
}

int advancedScore(void* member, void* element)
{
    return member ? flatListFunc_getAdvancedMatchScore(static_cast<QXLIB_FLATFEATURE*>(member),
                                                       static_cast<const QXLIB_ELEMENTSYMBOLOGY*>(element))
                  : 0;
}

int simpleScore(void* member, void* element)
{
    return member ? flatListFunc_getMatchScore(static_cast<QXLIB_FLATFEATURE*>(member),
                                               static_cast<const QXLIB_ELEMENTSYMBOLOGY*>(element))
                  : 0;
}

}

/* Arguments: N and the reader (0 qxSymb_readFromElement, 1 without cell checksums). */
static void BM_ReadDrawing(benchmark::State& state)
{
    workspace();
    const size_t n = size_t(state.range(0));
    const UInt32 options = state.range(1) ? QXSYMB_READ_NOCELLCHECKSUMS : QXSYMB_READ_ALL;
    Drawing&     d = drawing(n);
    DgnModelRefP model = mdlModelRef_getActive();
    auto         rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    for (auto _ : state)
        for (size_t i = 0; i < n; ++i)
        {
            std::memset(rec.get(), 0, sizeof *rec);
            if (!d.elements[i])
                continue;
            if (options == QXSYMB_READ_ALL)
                qxSymb_readFromElement(d.elements[i], &d.elements[i]->el, 0, model, rec.get());
            else
                qxSymb_readFromElementExt(d.elements[i], &d.elements[i]->el, 0, model, rec.get(), options);
            benchmark::DoNotOptimize(rec->iColour);
        }
    state.counters["elements/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadDrawing)
    ->ArgNames({"N", "nochecksums"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/* Arguments: N, F and the cell-name wildcard level. */
static void BM_FindMatchingFeature(benchmark::State& state)
{
    workspace();
    const size_t n = size_t(state.range(0));
    Forest       forest(int(state.range(1)), int(state.range(2)));
    const auto   records = readRecords(n);
    DgnModelRefP model = mdlModelRef_getActive();
    size_t       matched = 0;
    for (auto _ : state)
        for (const QXLIB_ELEMENTSYMBOLOGY& e : records)
            matched += firstMatch(forest.head, e, model) != nullptr;
    state.counters["elements/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["matched"] = double(matched) / double(state.iterations());
}
BENCHMARK(BM_FindMatchingFeature)
    ->ArgNames({"N", "F", "wild"})
    ->Args({10000, 100, 1})
    ->Args({10000, 2000, 1})
    ->Args({10000, 2000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/* Every unmatched element: its candidate list built for its feature type, scored by the
   weighted method and by the simple count. Arguments: N and F. */
static void BM_RankUnmatched(benchmark::State& state)
{
    workspace();
    const size_t n = size_t(state.range(0));
    Forest       forest(int(state.range(1)), 1);
    const auto   records = readRecords(n);
    DgnModelRefP model = mdlModelRef_getActive();
    std::vector<const QXLIB_ELEMENTSYMBOLOGY*> unmatched;
    for (const QXLIB_ELEMENTSYMBOLOGY& e : records)
        if (!firstMatch(forest.head, e, model))
            unmatched.push_back(&e);
    long long total = 0;
    for (auto _ : state)
        for (const QXLIB_ELEMENTSYMBOLOGY* e : unmatched)
        {
            QXLIB_LINKEDLISTNODE* list = flatList_createList(forest.head, feature_getFeatureTypeBySym(e));
            gSettings.dialog.conform.elementSymbology = *e;   // as conform checking holds it
            qxList_processMembers(list, advancedScore, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(e));
            if (list && list->next)
                total += static_cast<QXLIB_FLATFEATURE*>(list->next->member)->score.iScore;
            qxList_processMembers(list, simpleScore, const_cast<QXLIB_ELEMENTSYMBOLOGY*>(e));
            flatList_destroyList(&list);
        }
    benchmark::DoNotOptimize(total);
    state.counters["elements/s"] =
        benchmark::Counter(double(unmatched.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["unmatched"] = double(unmatched.size());
}
BENCHMARK(BM_RankUnmatched)
    ->ArgNames({"N", "F"})
    ->Args({1000, 100})
    ->Args({200, 2000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
