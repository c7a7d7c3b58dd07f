// The first-match check of every element of a drawing (walk, read without cell checksums,
// first match in a forest of two tables) against the bare descriptor walk of the same
// drawing, in one run. Arguments: elements (1,000,000) and features (1,000).
#include <cstdlib>
#include "conformBench.h"

int main(int argc, char** argv)
{
    using namespace conformbench;
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    const int    features = argc > 2 ? std::atoi(argv[2]) : 1000;
    workspace();
    Drawing(40).placeAll(n);
    Forest forest(features, 1, 40);
    size_t walked = 0, matched = 0;
    const double bare = bareWalk(&walked);
    const double check = readAndMatch(QXSYMB_READ_NOCELLCHECKSUMS, forest.head, &matched);
    std::printf("first match, %zu elements x %d features (%zu matched): walk %.1f ms, check %.1f ms, %.1f times the "
                "walk\n",
                walked, features, matched, bare * 1e3, check * 1e3, check / bare);
    return 0;
}
