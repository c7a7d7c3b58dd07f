// Reading every element of a drawing into a record, without and with cell checksums,
// against the bare descriptor walk of the same drawing. Arguments: elements (1,000,000).
#include <cstdlib>
#include "conformBench.h"

int main(int argc, char** argv)
{
    using namespace conformbench;
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    workspace();
    Drawing(40).placeAll(n);
    size_t walked = 0;
    const double bare = bareWalk(&walked);
    const double plain = readAndMatch(QXSYMB_READ_NOCELLCHECKSUMS, nullptr);
    const double all = readAndMatch(QXSYMB_READ_ALL, nullptr);
    std::printf("read %zu elements: walk %.1f ms; record %.1f ms, %.1f times the walk; with cell checksums %.1f ms, "
                "%.1f times the walk\n",
                walked, bare * 1e3, plain * 1e3, plain / bare, all * 1e3, all / bare);
    return 0;
}
