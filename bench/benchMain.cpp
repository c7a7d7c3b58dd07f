// The main of the Google Benchmark programs: after the usual table, each benchmark's cost
// as a ratio to its program's baseline measured in the same run (the bare element walk,
// or the library the code competes with). A baseline is a benchmark whose name starts
// with "BM_Baseline". Costs are compared per item (SetItemsProcessed) or per byte
// (SetBytesProcessed), else per iteration; a benchmark is divided by the baseline of the
// same kind with the same first argument, else the first baseline of that kind.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum class Per { Item, Byte, Iteration };

struct Figure
{
    std::string name, firstArg;
    Per         per;
    double      seconds;   // per item, byte or iteration
    bool        baseline;
};

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration && r.iterations > 0)
                figures.push_back(figureOf(r));
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios to the baseline measured in this run (%s):\n", baselines().c_str());
        for (const Figure& f : figures)
        {
            if (f.baseline)
                continue;
            const Figure* b = baselineFor(f);
            if (b)
                std::printf("  %-60s %9.2f x %s\n", f.name.c_str(), f.seconds / b->seconds, b->name.c_str());
            else
                std::printf("  %-60s (no baseline of its kind in this run)\n", f.name.c_str());
        }
    }

private:
    std::vector<Figure> figures;

    static Figure figureOf(const Run& r)
    {
        Figure f;
        f.name = r.benchmark_name();
        size_t slash = f.name.find('/');
        f.firstArg = slash == std::string::npos ? "" : f.name.substr(slash + 1, f.name.find('/', slash + 1) - slash - 1);
        f.baseline = f.name.rfind("BM_Baseline", 0) == 0;
        const double perIteration = r.real_accumulated_time / double(r.iterations);
        auto rate = [&](const char* key) {
            auto it = r.counters.find(key);
            return it == r.counters.end() ? 0.0 : double(it->second);
        };
        if (double items = rate("items_per_second"); items > 0)
            f.per = Per::Item, f.seconds = 1 / items;
        else if (double bytes = rate("bytes_per_second"); bytes > 0)
            f.per = Per::Byte, f.seconds = 1 / bytes;
        else
            f.per = Per::Iteration, f.seconds = perIteration;
        return f;
    }

    const Figure* baselineFor(const Figure& f) const
    {
        const Figure* first = nullptr;
        for (const Figure& b : figures)
            if (b.baseline && b.per == f.per)
            {
                if (b.firstArg == f.firstArg)
                    return &b;
                if (!first)
                    first = &b;
            }
        return first;
    }

    std::string baselines() const
    {
        std::string names;
        for (const Figure& b : figures)
            if (b.baseline && names.find(b.name.substr(0, b.name.find('/'))) == std::string::npos)
                names += (names.empty() ? "" : ", ") + b.name.substr(0, b.name.find('/'));
        return names.empty() ? "none" : names;
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
