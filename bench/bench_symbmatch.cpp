// The whole comparison as conform checking runs it: N element records against F features,
// first the first match under stopAtFirst (the forest's first-match search), then a full
// scored pass with a difference list (candidate ranking). Features carry level, colour,
// weight and style ranges; a fifth are cells named by wildcards, a fifth library-checked
// cells. Arguments: N, F and the cell-name wildcard level (1 or 4).
// Then the road of a conform run over a generated drawing: reading its elements (with and
// without cell checksums), the first matching feature of a forest of two tables, and the
// ranking of every unmatched element's candidates by both score methods. Every figure is
// per element, divided by the bare walk's over the same drawing.
#include <benchmark/benchmark.h>
#include "bench/conformBench.h"
#include "flatList.h"
#include "qxStringDynamic.h"
#include "benchRatio.h"

namespace {

using conformbench::workspace;

const int kLevels = 40;
const int kCells = conformbench::kCells;
const size_t kPool = 2000;   // distinct element records; N cycles through them

void makeFeature(QXLIB_SYMBOLOGYDIALOG& f, int i, int wildcardLevel)
{
    conformbench::makeFeature(f, i, wildcardLevel, kLevels);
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
    state.SetItemsProcessed(int64_t(n) * int64_t(state.iterations()));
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
    state.SetItemsProcessed(int64_t(n) * int64_t(state.iterations()));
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

/* The drawing of the first call (later calls with more elements add to it). */
Drawing& drawing(size_t n)
{
    static Drawing d;
    static std::unique_ptr<conformbench::Drawing> placer;
    DgnModelRefP model = mdlModelRef_getActive();
    if (!placer)
        placer = std::make_unique<conformbench::Drawing>(kLevels);
    for (size_t i = d.elements.size(); i < n; ++i)
    {
        const UInt32    pos = placer->place(i);
        MSElementDescr* read = nullptr;
        mdlElmdscr_read(&read, pos, model, 0, nullptr);
        d.elements.push_back(read);
    }
    return d;
}

struct Forest : conformbench::Forest
{
    Forest(int features, int wildcardLevel) : conformbench::Forest(features, wildcardLevel, kLevels) {}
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

using conformbench::firstMatch;

using conformbench::advancedScore;
using conformbench::simpleScore;

}

/* The bare element walk of the drawing: every figure of this program is divided by its cost
   per element. Argument: N. */
static void BM_Baseline_Walk(benchmark::State& state)
{
    workspace();
    drawing(size_t(state.range(0)));
    size_t n = 0;
    double sum = 0;
    for (auto _ : state)
        n += conformbench::walk([&](MSElementDescr* d) { sum += d->el.hdr.dhdr.range.low.x; });
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(n));
}
BENCHMARK(BM_Baseline_Walk)->ArgNames({"N"})->Arg(10000)->Unit(benchmark::kMillisecond);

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
    state.SetItemsProcessed(int64_t(n) * int64_t(state.iterations()));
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
    const conformbench::MatchSettings run(model);
    size_t       matched = 0;
    for (auto _ : state)
        for (const QXLIB_ELEMENTSYMBOLOGY& e : records)
            matched += firstMatch(forest.head, e, model, run) != nullptr;
    state.SetItemsProcessed(int64_t(n) * int64_t(state.iterations()));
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
    state.SetItemsProcessed(int64_t(unmatched.size()) * int64_t(state.iterations()));
    state.counters["unmatched"] = double(unmatched.size());
}
BENCHMARK(BM_RankUnmatched)
    ->ArgNames({"N", "F"})
    ->Args({1000, 100})
    ->Args({200, 2000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

QM_BENCH_BASELINE(BM_FirstMatch, BM_Baseline_Walk);
QM_BENCH_BASELINE(BM_ScoredPass, BM_Baseline_Walk);
QM_BENCH_BASELINE(BM_ReadDrawing, BM_Baseline_Walk);
QM_BENCH_BASELINE(BM_FindMatchingFeature, BM_Baseline_Walk);
QM_BENCH_BASELINE(BM_RankUnmatched, BM_Baseline_Walk);
