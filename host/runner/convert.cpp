/* qmhost convert IN OUT: a design file from the compound form to the text form, or back.
   Exit status 0, 1 when the input is not a sound design file or the output cannot be
   written, 2 for wrong arguments. */
#include <cstdio>
#include <string>
#include "host/testingDgn.h"

int qmhostConvert(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qmhost convert IN OUT\n"
                             "  a compound design file IN is written as text to OUT; a text one as a design file\n");
        return 2;
    }
    std::string error;
    if (hostTesting::convertDesignFile(argv[0], argv[1], &error) != 0)
    {
        std::fprintf(stderr, "qmhost convert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
