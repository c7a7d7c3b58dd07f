// Checksums on the sizes they meet per element: CRC-32 over element records (a line of
// 152 bytes up to a large complex element), eight bytes a step against one byte a step;
// the SHA-1 digest of a record; the string hash of short names. Each per byte against
// zlib's CRC-32 of the same length.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>
#include "mathEncode.h"
#include "benchRatio.h"

static std::vector<UInt8> record(size_t n)
{
    std::vector<UInt8> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<UInt8>(i * 31 + 7);
    return v;
}

static void BM_Baseline_ZlibCrc32(benchmark::State& state)
{
    std::vector<UInt8> data = record(static_cast<size_t>(state.range(0)));
    uLong crc = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc = crc32(crc, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Baseline_ZlibCrc32)->Arg(8)->Arg(32)->Arg(152)->Arg(256)->Arg(816)->Arg(4096)->Arg(65536);

static void BM_Crc32(benchmark::State& state)
{
    std::vector<UInt8> data = record(static_cast<size_t>(state.range(0)));
    UInt32 crc = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc = qxMath_calcCRC32(crc, data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(152)->Arg(256)->Arg(4096)->Arg(65536);

// The same bytes fed one at a time: the table walk without the eight-byte step.
static void BM_Crc32ByteAtATime(benchmark::State& state)
{
    std::vector<UInt8> data = record(static_cast<size_t>(state.range(0)));
    UInt32 crc = 0;
    for (auto _ : state)
    {
        for (UInt8 b : data)
            crc = qxMath_calcCRC32(crc, &b, 1);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32ByteAtATime)->Arg(152)->Arg(4096);

static void BM_Sha1(benchmark::State& state)
{
    std::vector<UInt8> data = record(static_cast<size_t>(state.range(0)));
    UInt32 digest[5];
    bool chain = state.range(1) != 0;
    for (auto _ : state)
    {
        qxMath_calcSHA1(digest, data.data(), data.size(), chain);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha1)->Args({152, 0})->Args({816, 0})->Args({816, 1})->Args({65536, 1});

static void BM_EncodeAString(benchmark::State& state)
{
    std::string text(static_cast<size_t>(state.range(0)), 'k');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    for (auto _ : state)
        benchmark::DoNotOptimize(qxMath_encodeAString(text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EncodeAString)->Arg(8)->Arg(32)->Arg(256);

/* the C++ library's string hash of the same texts: what a 32-bit string hash competes with */
static void BM_Baseline_StdHash(benchmark::State& state)
{
    std::string text(static_cast<size_t>(state.range(0)), 'k');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    const std::hash<std::string_view> hash;
    for (auto _ : state)
        benchmark::DoNotOptimize(hash(std::string_view(text)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Baseline_StdHash)->Arg(8)->Arg(32)->Arg(256);

/* A text file of n bytes in lines of 80 (the second argument 1: with CR LF ends, as a file
   edited on Windows has them), written once per size. */
static std::wstring textFile(size_t n, bool crlf)
{
    namespace fs = std::filesystem;
    fs::path path = fs::temp_directory_path() / ("bench_checksum_" + std::to_string(n) + (crlf ? "_crlf" : "") + ".txt");
    if (!fs::exists(path) || fs::file_size(path) != n)
    {
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < n; ++i)
            out.put(i % 80 == 78 && crlf ? '\r' : i % 80 == 79 ? '\n' : char('a' + i % 26));
    }
    return path.wstring();
}

/* reading the file and zlib's CRC-32 of its bytes: the least a text-file checksum costs */
static void BM_Baseline_ReadFileZlibCrc32(benchmark::State& state)
{
    const std::wstring path = textFile(size_t(state.range(0)), false);
    const std::string native(path.begin(), path.end());
    std::vector<char> buf(65536);
    for (auto _ : state)
    {
        FILE* f = std::fopen(native.c_str(), "rb");
        uLong crc = 0;
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), uInt(n));
        std::fclose(f);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Baseline_ReadFileZlibCrc32)->Arg(4096)->Arg(1 << 20);

/* the checksum of a settings or dictionary file: its lines between a skipped first and last */
static void BM_CrcOfTextFile(benchmark::State& state)
{
    const std::wstring path = textFile(size_t(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(qxMath_calcCRCFromTextFileExt(0, path.c_str(), 1, 1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CrcOfTextFile)->Args({4096, 0})->Args({4096, 1})->Args({1 << 20, 0})->Args({1 << 20, 1});

QM_BENCH_BASELINE(BM_Crc32, BM_Baseline_ZlibCrc32);
QM_BENCH_BASELINE(BM_Crc32ByteAtATime, BM_Baseline_ZlibCrc32);
QM_BENCH_NO_BASELINE(BM_Sha1, "the stored digest form (each block from the initial values) is no library's SHA-1; absolute figures only");
QM_BENCH_BASELINE(BM_EncodeAString, BM_Baseline_StdHash);
QM_BENCH_BASELINE(BM_CrcOfTextFile, BM_Baseline_ReadFileZlibCrc32);
