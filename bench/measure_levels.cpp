// The first-match check per element (walk, read, first match) on drawings of 40, 240 and
// 1,040 levels, each against the first. Elements and features use the first 40 levels; with
// "spread" they use every level. Arguments: elements per drawing (20,000), features (1,000),
// "spread", and a level count to run alone (for a profile of that drawing; no ratio).
#include <cstdlib>
#include "comSymbMatchScore.h"
#include "conformBench.h"

int main(int argc, char** argv)
{
    using namespace conformbench;
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 20000;
    const int    features = argc > 2 ? std::atoi(argv[2]) : 1000;
    const bool   spread = argc > 3 && std::string(argv[3]) == "spread";
    const int    alone = argc > 4 ? std::atoi(argv[4]) : 0;
    workspace();
    double first = 0;
    for (int levels : {40, 240, 1040})
    {
        if (alone)
            levels = alone;
        workspace().newDrawing();
        comSymb_setMatchCaching(true);   // each drawing starts with no answers kept
        const int used = spread ? levels : 40;
        Drawing(levels, used).placeAll(n);
        Forest forest(features, 1, used);
        size_t walked = 0;
        const double bare = bareWalk(&walked);
        const double check = readAndMatch(QXSYMB_READ_NOCELLCHECKSUMS, forest.head);
        const double perElement = check / double(walked) * 1e6;
        if (!first)
            first = perElement;
        std::printf("%d levels (%d used), %zu elements x %d features: %.1f us per element, %.1f times the walk, %.2f times "
                    "40 levels\n",
                    levels, used, walked, features, perElement, check / bare, perElement / first);
        if (alone)
            break;
    }
    return 0;
}
