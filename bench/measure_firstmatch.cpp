// The first-match check of every element of a drawing (walk, read without cell checksums,
// first match in a forest of two tables) against the bare descriptor walk of the same
// drawing, in one run. Arguments: elements (1,000,000), features (1,000) and rounds (1):
// with more rounds the check's best time is given, steadier on a loaded machine.
#include <algorithm>
#include <cstdlib>
#include "conformBench.h"

int main(int argc, char** argv)
{
    using namespace conformbench;
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    const int    features = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int    rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    workspace();
    Drawing(40).placeAll(n);
    Forest forest(features, 1, 40);
    size_t walked = 0, matched = 0;
    double bare = bareWalk(&walked), check = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const double t = readAndMatch(QXSYMB_READ_NOCELLCHECKSUMS, forest.head, &matched);
        check = round ? std::min(check, t) : t;
        if (round)
            bare = std::min(bare, bareWalk());
    }
    std::printf("first match, %zu elements x %d features (%zu matched): walk %.1f ms, check %.1f ms, %.1f times the "
                "walk\n",
                walked, features, matched, bare * 1e3, check * 1e3, check / bare);
    return 0;
}
