// The text-file checksum of a settings or dictionary file on its first call in a process
// (no warm buffers or pages) against reading the same file and zlib's CRC-32 of its bytes,
// also first in the process, then both again; for a file with LF line ends and one with
// CR LF, as written on Windows. Arguments: the file's size in bytes (1 MiB).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>
#include "mathEncode.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/* reading the file and zlib's CRC-32: the least a text-file checksum costs */
double baseline(const std::string& path)
{
    const auto start = Clock::now();
    char buf[16384];
    FILE* f = std::fopen(path.c_str(), "rb");
    uLong crc = 0;
    size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buf), uInt(n));
    if (f)
        std::fclose(f);
    const double t = since(start);
    if (crc == 1)
        std::puts("");
    return t;
}

double checksum(const std::wstring& path)
{
    const auto start = Clock::now();
    const UInt32 crc = qxMath_calcCRCFromTextFileExt(0, path.c_str(), 1, 1);
    const double t = since(start);
    if (crc == 1)
        std::puts("");
    return t;
}

void measure(size_t size, bool crlf)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (crlf ? "measure_textcrc_crlf.txt" : "measure_textcrc.txt");
    {
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i)
            out.put(i % 80 == 78 && crlf ? '\r' : i % 80 == 79 ? '\n' : char('a' + i % 26));
    }
    baseline(path.string());   // the file in the page cache for both
    const double firstBase = baseline(path.string());
    const double firstCrc = checksum(path.wstring());
    double base = 0, crc = 0;
    const int rounds = 20;
    for (int r = 0; r < rounds; ++r)
    {
        base += baseline(path.string());
        crc += checksum(path.wstring());
    }
    std::filesystem::remove(path);
    std::printf("text-file CRC of %zu bytes, %s: first call %.3f ms, %.2fx read + crc32 (%.3f ms); then %.2fx\n", size,
                crlf ? "CR LF" : "LF", firstCrc * 1e3, firstCrc / firstBase, firstBase * 1e3, crc / base);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t size = argc > 1 ? size_t(std::atoll(argv[1])) : size_t(1) << 20;
    measure(size, false);
    measure(size, true);
    return 0;
}
