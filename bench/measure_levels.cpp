// The first-match check per element (walk, read, first match) on drawings of 40, 240 and
// 1,040 levels, each against the first. Elements and features use the first 40 levels; with
// "spread" they use every level. Arguments: elements per drawing (20,000), features (1,000),
// "spread", a level count to run alone (for a profile of that drawing; no ratio; 0 for all)
// and rounds (3): the best round of each drawing is given, steadier on a loaded machine.
// Each round starts with no answers, lists or known starts kept and with the level names
// kept checked again, as the first did; what a round keeps from the last is the host's: the
// drawing and its level table, and the cell library the host has open and the library cache
// its first lookup read, so that only the first round pays for opening them. With "kept" as
// the sixth argument each round keeps every list, answer and known start of the rounds
// before it, so that the best round answers its elements from what is known: the cost of
// the answers kept per key alone, with no list to make and (where the known starts hold
// every key) no search.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include "comSymbMatchScore.h"
#include "conformBench.h"

int main(int argc, char** argv)
{
    using namespace conformbench;
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 20000;
    const int    features = argc > 2 ? std::atoi(argv[2]) : 1000;
    const bool   spread = argc > 3 && std::string(argv[3]) == "spread";
    const int    alone = argc > 4 ? std::atoi(argv[4]) : 0;
    const int    rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;
    const bool   kept = argc > 6 && std::string(argv[6]) == "kept";
    workspace();
    double first = 0;
    for (int levels : {40, 240, 1040})
    {
        if (alone)
            levels = alone;
        workspace().newDrawing();
        const int used = spread ? levels : 40;
        Drawing(levels, used).placeAll(n);
        Forest forest(features, 1, used);
        size_t walked = 0;
        double bare = bareWalk(&walked), check = 0;
        std::optional<ComSymbForestScope> keptOver;   // around every round: the lists and starts stay
        if (kept)
            keptOver.emplace();
        for (int round = 0; round < rounds; ++round)
        {
            if (!kept)
            {
                comSymb_setMatchCaching(true);   // no range or field answers kept
                comSymb_dropKeptLevelNames();    // every level's name checked again
            }
            const double t = readAndMatch(QXSYMB_READ_NOCELLCHECKSUMS, forest.head);
            check = round ? std::min(check, t) : t;
            if (round)
                bare = std::min(bare, bareWalk());
        }
        const double perElement = check / double(walked) * 1e6;
        if (!first)
            first = perElement;
        std::printf("%d levels (%d used), %zu elements x %d features, best of %d%s: %.3f us per element, %.1f times "
                    "the walk, %.2f times 40 levels\n",
                    levels, used, walked, features, rounds, kept ? ", answers kept" : "", perElement, check / bare,
                    perElement / first);
        if (alone)
            break;
    }
    return 0;
}
