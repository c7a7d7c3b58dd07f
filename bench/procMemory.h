// The process's memory as the kernel reports it (Linux /proc), for the benchmarks that print
// peak or resident memory beside their times.
#pragma once
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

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

/* the process's CPU seconds in user and kernel mode and its minor page faults so far */
struct Usage
{
    double user = 0, system = 0, faults = 0;
};

inline Usage usage()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return Usage{double(r.ru_utime.tv_sec) + double(r.ru_utime.tv_usec) * 1e-6,
                 double(r.ru_stime.tv_sec) + double(r.ru_stime.tv_usec) * 1e-6, double(r.ru_minflt)};
}

} // namespace qmbench
