// Opening and walking a design file of 1,000,000 elements.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include "bench/dgnBench.h"
#include "host/testingDgn.h"
#include "mdl.h"
#include "benchRatio.h"

namespace {

// Times opening a generated file of kElements lines and three ways of reaching its elements: a
// scan that fills a position buffer, a scan that hands descriptors to a callback, and a lookup by
// element id. The benchmarks share one drawing, which bigDrawing writes on its first call, ahead
// of the timed loops. The walks and the lookup open the file and load model 0 once, outside the
// loop; the opening benchmark opens it in each pass.
const int kElements = 1000000;

/* the drawing is written once per run, in the temporary folder, and removed at exit */
struct Drawing
{
    std::filesystem::path file;
    ~Drawing()
    {
        if (!file.empty())
            std::filesystem::remove(file);
    }
};

const std::wstring& bigDrawing()
{
    static Drawing drawing;
    static std::wstring path;
    // A filled path marks the drawing as already made, so later calls return here and skip the
    // million-element write.
    if (!path.empty())
        return path;
    drawing.file = std::filesystem::temp_directory_path() / "bench_dgn_1m.dgn";
    path = drawing.file.wstring();
    dgnbench::writeLines(path, kElements);
    return path;
}

void BM_OpenDesignFile(benchmark::State& state)
{
    const std::wstring& path = bigDrawing();
    for (auto _ : state)
    {
        DgnFileP f = nullptr;
        if (mdlDgnFileObj_open(&f, path.c_str(), true) != SUCCESS)
            state.SkipWithError("open failed");
        // Freed within the pass so that the next one opens the file anew; the figure therefore
        // includes the freeing.
        mdlDgnFileObj_free(&f);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_OpenDesignFile)->Unit(benchmark::kMillisecond);

/* the bare element walk: every other figure of this program is divided by it */
void BM_Baseline_WalkPositions(benchmark::State& state)
{
    DgnFileP f = nullptr;
    mdlDgnFileObj_open(&f, bigDrawing().c_str(), true);
    DgnModelRefP m = nullptr;
    mdlDgnFileObj_loadModelById(&m, f, 0);
    for (auto _ : state)
    {
        ScanCriteriaP c = mdlScanCriteria_create();
        mdlScanCriteria_setModel(c, m);
        mdlScanCriteria_addSingleElementTypeTest(c, LINE_ELM);
        UInt32 buf[256], pos;
        size_t n = 0;
        int st;
        do
        {
            // Set back to 256 for each call, because the scan gets its address and n adds what it
            // holds afterwards.
            int size = 256;
            st = mdlScanCriteria_scan(c, buf, &size, &pos);
            n += size;
        } while (st == BUFF_FULL);
        benchmark::DoNotOptimize(n);
        mdlScanCriteria_free(c);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
    mdlDgnFileObj_free(&f);
}
BENCHMARK(BM_Baseline_WalkPositions)->Unit(benchmark::kMillisecond);

void BM_WalkDescriptors(benchmark::State& state)
{
    DgnFileP f = nullptr;
    mdlDgnFileObj_open(&f, bigDrawing().c_str(), true);
    DgnModelRefP m = nullptr;
    mdlDgnFileObj_loadModelById(&m, f, 0);
    BitMaskP levels = nullptr;
    mdlBitMask_create(&levels, false);
    mdlBitMask_setBit(levels, LEVEL_DEFAULT_LEVEL_ID, true);   // every fourth element
    for (auto _ : state)
    {
        ScanCriteriaP c = mdlScanCriteria_create();
        mdlScanCriteria_setModel(c, m);
        mdlScanCriteria_setLevelTest(c, levels, false);
        mdlScanCriteria_setReturnType(c, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
        double sum = 0;
        // The lambda captures nothing and reaches sum through the user pointer u, so sum must
        // outlive the scan call below.
        mdlScanCriteria_setElmDscrCallback(c, [](MSElementDescr* d, void* u, ScanCriteriaP) {
            *static_cast<double*>(u) += d->el.hdr.dhdr.range.low.x;
            return 0;
        }, &sum);
        mdlScanCriteria_scan(c, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(sum);
        mdlScanCriteria_free(c);
    }
    // The rate is per element of the file, not per callback: with every fourth element passing the
    // level mask, about 250,000 callbacks stand for 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * kElements);
    mdlBitMask_free(&levels);
    mdlDgnFileObj_free(&f);
}
BENCHMARK(BM_WalkDescriptors)->Unit(benchmark::kMillisecond);

void BM_FindById(benchmark::State& state)
{
    DgnFileP f = nullptr;
    mdlDgnFileObj_open(&f, bigDrawing().c_str(), true);
    DgnModelRefP m = nullptr;
    mdlDgnFileObj_loadModelById(&m, f, 0);
    DgnModelP model = mdlModelRef_getDgnModel(m);
    ElementId id = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(dgnModel_findElemByID(model, id));
        // Ids run from 1 to kElements and wrap: 999999 gives 1000000, then 1000000 % 1000000 + 1
        // gives 1 again.
        id = id % kElements + 1;
    }
    state.SetItemsProcessed(state.iterations());
    mdlDgnFileObj_free(&f);
}
BENCHMARK(BM_FindById);

} // namespace

QM_BENCH_BASELINE(BM_OpenDesignFile, BM_Baseline_WalkPositions);
QM_BENCH_BASELINE(BM_WalkDescriptors, BM_Baseline_WalkPositions);
QM_BENCH_BASELINE(BM_FindById, BM_Baseline_WalkPositions);
