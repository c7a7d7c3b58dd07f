// Appending to a growing string: qxStringDynamic_add against std::basic_string, in one run.
// Other blocks are made between appends, as a caller building a report does. Arguments:
// appends (5,000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "mdlHeap.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"

int main(int argc, char** argv)
{
    const int    count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const TChar* piece = TEXT("Level 12, Colour 3; ");
    const int    rounds = 20;
    double       dynamic = 0, standard = 0;
    size_t       length = 0;
    // One slot for each 48-byte block: with 5,000 appends, the first loop fills slots 0 to 4,999
    // and the second 5,000 to 9,999.
    std::vector<void*> others(size_t(count) * 2);
    for (int r = 0; r < rounds; ++r)
    {
        auto   start = std::chrono::steady_clock::now();
        TChar* s = nullptr;
        for (int i = 0; i < count; ++i)
        {
            qxStringDynamic_add(&s, piece);
            others[size_t(i)] = dlmSystem_mdlMalloc(48);
        }
        // The clock is read before the length is taken and the string freed, so neither counts as
        // append time.
        dynamic += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        length += qxTChar_strlen(s);
        qxStringDynamic_free(&s);

        start = std::chrono::steady_clock::now();
        std::basic_string<TChar> t;
        for (int i = 0; i < count; ++i)
        {
            t += piece;
            others[size_t(count + i)] = dlmSystem_mdlMalloc(48);
        }
        standard += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Taking off what the first string added leaves 0 after each round if both lengths agree;
        // the last printed figure shows it.
        length -= t.size();
        // Blocks from both loops are held until here, so no freeing of them falls inside either
        // timing.
        for (void* p : others)
            dlmSystem_mdlFree(p);
    }
    std::printf("%d appends: qxStringDynamic_add %.3f ms, std::basic_string %.3f ms, %.1f times (%zu)\n", count,
                dynamic / rounds * 1e3, standard / rounds * 1e3, dynamic / standard, length);
    return 0;
}
