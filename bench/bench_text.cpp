// Growing-string appends (the library's exact-size reallocation against rounded block
// sizes) against the C++ library's string, and the formatting paths against the C library.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "mdlHeap.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "benchRatio.h"

// The library's append rounds block sizes up to powers of two. This variant rounds them to
// steps of half powers of two.
static size_t roundedSize(size_t bytes)
{
    // Tries p, then one and a half times p, then doubles p. 40 bytes give 48; 50 bytes pass 48 and
    // give 64; 100 bytes pass 48, 64 and 96 and give 128. Anything up to 32, zero included, gives
    // 32.
    size_t p = 32;
    while (p < bytes)
    {
        if (p + p / 2 >= bytes)
            return p + p / 2;
        p *= 2;
    }
    return p;
}

static int addRounded(TChar** handle, const TChar* text)
{
    // A null handle counts as an empty string, so the first append writes at offset 0.
    size_t ol = *handle ? qxTChar_strlen(*handle) : 0, len = qxTChar_strlen(text);
    // No capacity is stored: the size is worked out from the lengths at every append, and the same
    // size is asked for again while the text stays within a step. With a one-byte TChar, appends
    // of 20 characters need 22, 42, 62 and 82 bytes and ask for 32, 48, 64 and 96.
    TChar* block = static_cast<TChar*>(dlmSystem_mdlRealloc(*handle, roundedSize((ol + len + 2) * sizeof(TChar))));
    // The handle is left as it was on failure, so the caller keeps its pointer to the earlier
    // text.
    if (!block)
        return QX_ERROR;
    // Starts on the old terminator and copies len + 1 characters, so the new text brings its own
    // terminator.
    memcpy(block + ol, text, (len + 1) * sizeof(TChar));
    *handle = block;
    return QX_SUCCESS;
}

// Runs either append function through the same loop, so that the figures differ by the function
// alone.
static void appendMany(benchmark::State& state, int (*add)(TChar**, const TChar*))
{
    const TChar* piece = TEXT("Level 12, Colour 3; ");
    const int64_t count = state.range(0);
    // Sized before the timed loop, so that the vector's own allocation stays out of the figure.
    std::vector<void*> others(static_cast<size_t>(count));
    for (auto _ : state)
    {
        TChar* s = nullptr;
        for (int64_t i = 0; i < count; ++i)
        {
            add(&s, piece);
            // other blocks made between appends, as a caller building a report does
            others[static_cast<size_t>(i)] = dlmSystem_mdlMalloc(48);
        }
        benchmark::DoNotOptimize(s);
        dlmSystem_mdlFree(s);
        for (void* p : others)
            dlmSystem_mdlFree(p);
    }
    // One item is one append, so the rates for 100, 1000 and 5000 appends compare directly and
    // show whether an append gets dearer as the string grows.
    state.SetItemsProcessed(state.iterations() * count);
}

/* what a growing string costs in the C++ library, with the same other blocks made between
   appends */
static void BM_Baseline_StdStringAppend(benchmark::State& state)
{
    // The piece, the counts and the 48-byte blocks must stay the same as in appendMany, or the
    // ratio would compare different work.
    const TChar* piece = TEXT("Level 12, Colour 3; ");
    const int64_t count = state.range(0);
    std::vector<void*> others(static_cast<size_t>(count));
    for (auto _ : state)
    {
        std::basic_string<TChar> s;
        for (int64_t i = 0; i < count; ++i)
        {
            s += piece;
            others[static_cast<size_t>(i)] = dlmSystem_mdlMalloc(48);
        }
        benchmark::DoNotOptimize(s.data());
        for (void* p : others)
            dlmSystem_mdlFree(p);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Baseline_StdStringAppend)->Arg(100)->Arg(1000)->Arg(5000);

/* the C library's formatting of the same text */
static void BM_Baseline_CFormat(benchmark::State& state)
{
    TChar buf[512];
    for (auto _ : state)
    {
#if QX_WIDE_TEXT
        benchmark::DoNotOptimize(std::swprintf(buf, 512, L"Element %d on level %ls", 42, L"Road"));
#else
        benchmark::DoNotOptimize(std::snprintf(buf, 512, "Element %d on level %s", 42, "Road"));
#endif
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_CFormat);

static void BM_AppendExact(benchmark::State& state) { appendMany(state, qxStringDynamic_add); }
static void BM_AppendRounded(benchmark::State& state) { appendMany(state, addRounded); }
BENCHMARK(BM_AppendExact)->Arg(100)->Arg(1000)->Arg(5000);
BENCHMARK(BM_AppendRounded)->Arg(100)->Arg(1000)->Arg(5000);

static void BM_SprintfArray(benchmark::State& state)
{
    TChar buf[512];
    for (auto _ : state)
        benchmark::DoNotOptimize(qxTChar_sprintf(buf, TEXT("Element %d on level %s"), 42, TEXT("Road")));
}
BENCHMARK(BM_SprintfArray);

static void BM_SprintfPointer(benchmark::State& state)
{
    TChar storage[512];
    // Passing a pointer drops the array's length from the argument's type, whereas BM_SprintfArray
    // passes the array itself, whose type still holds the 512.
    TChar* buf = storage;
    for (auto _ : state)
        benchmark::DoNotOptimize(qxTChar_sprintf(buf, TEXT("Element %d on level %s"), 42, TEXT("Road")));
}
BENCHMARK(BM_SprintfPointer);

static void BM_SprintfNoConversion(benchmark::State& state)
{
    TChar buf[512];
    for (auto _ : state)
        benchmark::DoNotOptimize(qxTChar_sprintf(buf, TEXT("Element on level Road")));
}
BENCHMARK(BM_SprintfNoConversion);

static void BM_SnprintfCutAndCounted(benchmark::State& state)
{
    // 2000 characters against a limit of 511 leave 1489 that do not fit, so every pass takes the
    // path for text that is too long.
    std::basic_string<TChar> text(2000, TChar('x'));
    TChar buf[512];
    for (auto _ : state)
        benchmark::DoNotOptimize(qxTChar_snprintf(buf, 511, TEXT("%s"), text.c_str()));
}
BENCHMARK(BM_SnprintfCutAndCounted);

static void BM_AddVShortAndLong(benchmark::State& state)
{
    std::basic_string<TChar> text(static_cast<size_t>(state.range(0)), TChar('x'));
    for (auto _ : state)
    {
        // Starts from null in each pass, so the figure covers making a new string, formatting into
        // it and freeing it.
        TChar* s = nullptr;
        qxStringDynamic_addV(&s, TEXT("%s;"), text.c_str());
        benchmark::DoNotOptimize(s);
        qxStringDynamic_free(&s);
    }
}
BENCHMARK(BM_AddVShortAndLong)->Arg(40)->Arg(2000);

QM_BENCH_BASELINE(BM_AppendExact, BM_Baseline_StdStringAppend);
QM_BENCH_BASELINE(BM_AppendRounded, BM_Baseline_StdStringAppend);
QM_BENCH_BASELINE(BM_SprintfArray, BM_Baseline_CFormat);
QM_BENCH_BASELINE(BM_SprintfPointer, BM_Baseline_CFormat);
QM_BENCH_BASELINE(BM_SprintfNoConversion, BM_Baseline_CFormat);
QM_BENCH_BASELINE(BM_SnprintfCutAndCounted, BM_Baseline_CFormat);
QM_BENCH_BASELINE(BM_AddVShortAndLong, BM_Baseline_CFormat);
