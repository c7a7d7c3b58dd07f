// Wildcard matching as conform checking runs it: one pattern against many element names,
// each against the C library's comparison of two names without regard to case.
#include <benchmark/benchmark.h>
#include <cstring>
#include <cwchar>
#include "qxStringAsList.h"
#include "winCrt.h"
#include "qxStringMatchWildcards.h"
#include "benchRatio.h"

// Times a wildcard match of one name at each wildcard level, and a search for one name in a
// separated list. Both are set against a single comparison without regard to case, in the wide or
// narrow form that fits TChar, so their ratios read as a number of plain comparisons.
static void BM_Baseline_CompareNoCase(benchmark::State& state)
{
    const TChar* name = TEXT("road_centreline");
    const TChar* level = TEXT("ROAD_CENTRELINE");
    for (auto _ : state)
    {
#if QX_WIDE_TEXT
        benchmark::DoNotOptimize(_wcsicmp(level, name));
#else
        benchmark::DoNotOptimize(_stricmp(level, name));
#endif
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_CompareNoCase);

static void BM_MatchLevel(benchmark::State& state)
{
    static const TChar* patterns[] = {TEXT("ROAD_CENTRELINE"), TEXT("ROAD_*"), TEXT("ROAD_[A-M]*"),
                                      TEXT("ROAD_[CEN,EDGE]*|"), TEXT("^ROAD_[A-Z]+$"), TEXT("^ROAD_[A-Z]+$")};
    // The argument is both the index into patterns and the wildcard level passed on, so entry i
    // must be written for level i, and the range registered below must stay within the six
    // entries.
    int level = static_cast<int>(state.range(0));
    bool matched = false;
    for (auto _ : state)
    {
        qxStringMatch_withWildcards(&matched, patterns[level], TEXT("road_centreline"), level, false);
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_MatchLevel)->DenseRange(0, 5);

static void BM_LevelListMembership(benchmark::State& state)
{
    // The name sought is the seventh of eight and differs in case, so a search from the front
    // passes six others first.
    const TChar* list = TEXT("Default, ROAD_CENTRELINE, ROAD_EDGE, KERB, FOOTPATH, DRAINAGE, LIGHTING, TEXT");
    for (auto _ : state)
        benchmark::DoNotOptimize(qxStringAsList_isMember(list, TEXT("lighting"), TEXT(","), TEXT(" "), true));
}
BENCHMARK(BM_LevelListMembership);

QM_BENCH_BASELINE(BM_MatchLevel, BM_Baseline_CompareNoCase);
QM_BENCH_BASELINE(BM_LevelListMembership, BM_Baseline_CompareNoCase);
