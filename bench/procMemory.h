// The process's memory as the kernel reports it (Linux /proc), for the benchmarks that print
// peak or resident memory beside their times.
#pragma once
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace qmbench {

/* a "VmRSS:"-like line of /proc/self/status in bytes, 0 without one */
inline double statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string   line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0)
            return std::atof(line.c_str() + std::strlen(key)) * 1024.0;
    return 0;
}

/* the high-water mark starts again from what the process holds now, freed memory given
   back first (false where the kernel refuses) */
inline bool resetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

} // namespace qmbench
