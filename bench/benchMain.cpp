// The main of the Google Benchmark programs: after the usual table, each benchmark's cost
// as a ratio to the baseline of its own operation measured in the same run (the bare
// element walk, or the library the code competes with). A baseline is a benchmark whose
// name starts with "BM_Baseline"; each benchmark family names its baseline (benchRatio.h).
// Costs are compared per item (SetItemsProcessed) or per byte (SetBytesProcessed), else
// per iteration; a benchmark is divided by its baseline's run of the same kind with the
// same first argument, else by that baseline's first run of the kind.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "benchRatio.h"

namespace {

struct Pairing
{
    std::string baseline;   // empty: none, for the reason below
    std::string why;
};

std::map<std::string, Pairing>& pairings()
{
    static std::map<std::string, Pairing> table;
    return table;
}

std::string familyOf(const std::string& name) { return name.substr(0, name.find('/')); }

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
            auto pairing = pairings().find(familyOf(f.name));
            if (pairing == pairings().end())
            {
                std::printf("  %-60s (names no baseline)\n", f.name.c_str());
                continue;
            }
            if (pairing->second.baseline.empty())
            {
                std::printf("  %-60s (no baseline: %s)\n", f.name.c_str(), pairing->second.why.c_str());
                continue;
            }
            if (const Figure* b = baselineFor(f, pairing->second.baseline))
                std::printf("  %-60s %9.2f x %s\n", f.name.c_str(), f.seconds / b->seconds, b->name.c_str());
            else
                std::printf("  %-60s (its baseline %s did not run per %s)\n", f.name.c_str(),
                            pairing->second.baseline.c_str(), kindName(f.per));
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

    static const char* kindName(Per per)
    {
        return per == Per::Item ? "item" : per == Per::Byte ? "byte" : "iteration";
    }

    const Figure* baselineFor(const Figure& f, const std::string& family) const
    {
        const Figure* first = nullptr;
        for (const Figure& b : figures)
            if (b.baseline && b.per == f.per && familyOf(b.name) == family)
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

int qmbench::compareWith(const char* family, const char* baseline)
{
    pairings()[family] = Pairing{baseline, ""};
    return 0;
}

int qmbench::noBaseline(const char* family, const char* why)
{
    pairings()[family] = Pairing{"", why};
    return 0;
}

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
