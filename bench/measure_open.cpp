// Opening a design file of 1,000,000 lines and walking it, against reading the same file
// into memory. Arguments: elements (1,000,000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "bench/dgnBench.h"
#include "mdl.h"

namespace {

// The steady clock never runs backwards, so a change of the system time cannot distort a span.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("measure_open_" + std::to_string(n) + ".dgn");
    // Written before any clock starts, so making the file counts in neither figure.
    dgnbench::writeLines(file.wstring(), n);

    auto start = std::chrono::steady_clock::now();
    std::ifstream in(file, std::ios::binary);
    // The buffer's allocation and zeroing fall inside the timed read, as does opening the stream.
    std::vector<char> bytes(std::filesystem::file_size(file));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const double read = seconds(start);

    start = std::chrono::steady_clock::now();
    DgnFileP f = nullptr;
    mdlDgnFileObj_open(&f, file.wstring().c_str(), true);
    DgnModelRefP m = nullptr;
    mdlDgnFileObj_loadModelById(&m, f, 0);
    // A split time: start is not reset here, so the total taken after the scan includes the open.
    const double opened = seconds(start);
    ScanCriteriaP c = mdlScanCriteria_create();
    mdlScanCriteria_setModel(c, m);
    mdlScanCriteria_setReturnType(c, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
    double sum = 0;
    // The lambda captures nothing and gets sum through the user pointer, so sum must outlive the
    // scan. Adding each range's low x makes the walk read every descriptor it is handed.
    mdlScanCriteria_setElmDscrCallback(c, [](MSElementDescr* d, void* u, ScanCriteriaP) {
        *static_cast<double*>(u) += d->el.hdr.dhdr.range.low.x;
        return 0;
    }, &sum);
    mdlScanCriteria_scan(c, nullptr, nullptr, nullptr);
    mdlScanCriteria_free(c);
    const double total = seconds(start);
    mdlDgnFileObj_free(&f);
    std::filesystem::remove(file);
    // Times are kept in seconds: a read of 0.05 and a total of 0.2 print as 50.0 ms, 200.0 ms and
    // 4.0 times.
    std::printf("open and walk %zu elements (%.0f MiB, sum %.0f): read %.1f ms; open %.1f ms, open and walk %.1f ms, "
                "%.1f times the read\n",
                n, double(bytes.size()) / 1048576.0, sum, read * 1e3, opened * 1e3, total * 1e3, total / read);
    return 0;
}
