// The element-scan driver over a whole drawing with a callback that only counts, against the
// bare descriptor walk of the same drawing in the same run. Arguments: elements (1,000,000).
#include <cstdarg>
#include <cstdlib>
#include "conformBench.h"
#include "scan.h"

static int countElement(MSElementDescr**, UInt32, UInt64, DgnModelRefP, bool, UInt32, va_list args)
{
    ++*va_arg(args, size_t*);
    return 0;
}

int main(int argc, char** argv)
{
    using namespace conformbench;
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    workspace();
    Drawing(40).placeAll(n);
    size_t walked = 0;
    const double bare = bareWalk(&walked);
    double best = 0;
    size_t counted = 0;
    for (int round = 0; round < 3; ++round)
    {
        counted = 0;
        auto start = std::chrono::steady_clock::now();
        scan_processAllElements(countElement, nullptr, 0, 0, false, nullptr, mdlModelRef_getActive(), 0, 0, nullptr,
                                nullptr, nullptr, nullptr, false, nullptr, &counted);
        double t = seconds(start);
        if (!round || t < best)
            best = t;
    }
    std::printf("scan driver: %zu elements in %.1f ms, %.0f elements a second; bare walk of %zu elements %.1f ms; "
                "%.2f times the walk\n",
                counted, best * 1e3, double(counted) / best, walked, bare * 1e3, best / bare);
    return 0;
}
