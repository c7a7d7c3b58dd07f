/* How the C heap gives memory back. By default it returns the freed top of the heap to the
   system as soon as a little is free there, so a job that builds and frees a few hundred
   megabytes (a report's lists and documents) and runs again takes every page afresh, and a
   fresh page costs a fault (on some virtual machines a dear one). The heap keeps up to
   kKeep of freed memory for the next job instead; blocks up to glibc's own ceiling for its
   sliding threshold come from the heap, as they do once glibc has seen such blocks freed. */
#include <malloc.h>

namespace {

constexpr int kKeep = 512 << 20;
constexpr int kMapAbove = 32 << 20;

const bool gHeapPolicy = [] {
    mallopt(M_MMAP_THRESHOLD, kMapAbove);
    mallopt(M_TRIM_THRESHOLD, kKeep);
    return true;
}();

} // namespace
