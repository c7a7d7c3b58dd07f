#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>
#include "host/testingWin.h"
#include "mdlHeap.h"

namespace {
size_t gFailAbove = 0;   /* test hook: requests above this many bytes fail; 0 none */
bool refused(size_t bytes) { return gFailAbove && bytes > gFailAbove; }

#if defined(__SANITIZE_ADDRESS__)
#define HOST_ZERO_HEAP 0   /* the sanitizer's own heap watches every block */
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_ZERO_HEAP 0
#endif
#endif
#ifndef HOST_ZERO_HEAP
#define HOST_ZERO_HEAP 1
#endif

/* Zero-filled blocks of record size come from pages nobody has written, so that the pages
   a caller leaves alone stay unmapped (the C heap clears every such block, touching all of
   it). Larger requests get fresh pages from the C heap itself. A freed block gives its
   whole pages back and is kept for a request of its size; a few are kept as they are, for
   the quick reuse of scratch records. Pages are given back in batches: each call costs every
   core a TLB flush, and a freed tree's blocks lie side by side, so a batch is a few calls. */
namespace zero {

constexpr size_t kMin = 16 * 1024;
constexpr size_t kMax = 128 * 1024;
constexpr size_t kHeader = 64;                    /* the block's size; keeps blocks cache-line aligned */
constexpr size_t kReserve = size_t(64) << 30;     /* address space only */
constexpr size_t kGrow = size_t(64) << 20;        /* made writable at a time */
constexpr size_t kKeepDirty = size_t(16) << 20;   /* freed bytes kept without giving pages back */
constexpr size_t kBatch = size_t(16) << 20;       /* freed bytes whose pages are given back at once */

std::atomic<char*> gBase{nullptr};

struct Heap
{
    std::mutex lock;
    bool tried = false;
    char* base = nullptr;
    size_t used = 0, writable = 0, dirtyBytes = 0, pendingBytes = 0;
    /* by block size; pending blocks wait for their pages to be given back */
    std::unordered_map<size_t, std::vector<char*>> dirty, pending;
    /* blocks whose whole pages were given back, and which of their part pages were too */
    struct Clean
    {
        char* block;
        bool  headZero, tailZero;
    };
    std::unordered_map<size_t, std::vector<Clean>> clean;
};

Heap& heap()
{
    static Heap* h = new Heap;   /* never destroyed: blocks may be freed during exit */
    return *h;
}

size_t pageSize()
{
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

bool owns(const void* block)
{
    const char* base = gBase.load(std::memory_order_acquire);
    return base && static_cast<const char*>(block) >= base && static_cast<const char*>(block) < base + kReserve;
}

size_t blockSize(size_t bytes) { return (bytes + kHeader + 63) & ~size_t(63); }

/* the whole pages inside a block and the parts of it beside them */
void wholePages(char* block, size_t size, char*& first, char*& end)
{
    const size_t page = pageSize();
    first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1));
    end = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(block + size)) & ~(page - 1));
    if (end < first)
        end = first;
}

void* take(size_t bytes)
{
    Heap& h = heap();
    const size_t size = blockSize(bytes);
    std::lock_guard<std::mutex> guard(h.lock);
    if (!h.tried)
    {
        h.tried = true;
        void* reserved = mmap(nullptr, kReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved != MAP_FAILED)
        {
            h.base = static_cast<char*>(reserved);
            gBase.store(h.base, std::memory_order_release);
        }
    }
    if (!h.base)
        return nullptr;
    char* block = nullptr;
    auto dirty = h.dirty.find(size);
    auto pending = h.pending.find(size);
    auto clean = h.clean.find(size);
    if (dirty != h.dirty.end() && !dirty->second.empty())
    {
        block = dirty->second.back();
        dirty->second.pop_back();
        h.dirtyBytes -= size;
        std::memset(block + kHeader, 0, size - kHeader);
    }
    else if (pending != h.pending.end() && !pending->second.empty())
    {
        block = pending->second.back();
        pending->second.pop_back();
        h.pendingBytes -= size;
        std::memset(block + kHeader, 0, size - kHeader);
    }
    else if (clean != h.clean.end() && !clean->second.empty())
    {
        const Heap::Clean taken = clean->second.back();
        clean->second.pop_back();
        block = taken.block;
        /* a part page shared with a neighbour in use still holds the block's old bytes */
        char *first, *end;
        wholePages(block, size, first, end);
        if (!taken.headZero)
            std::memset(block + kHeader, 0, size_t(std::max(first, block + kHeader) - (block + kHeader)));
        if (!taken.tailZero)
            std::memset(end, 0, size_t(block + size - end));
    }
    else
    {
        if (h.used + size > kReserve)
            return nullptr;
        if (h.used + size > h.writable)
        {
            const size_t grow = std::max(kGrow, h.used + size - h.writable);
            if (mprotect(h.base + h.writable, grow, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            h.writable += grow;
        }
        block = h.base + h.used;
        h.used += size;
    }
    *reinterpret_cast<size_t*>(block) = size;
    return block + kHeader;
}

size_t sizeOf(void* user)
{
    return *reinterpret_cast<size_t*>(static_cast<char*>(user) - kHeader) - kHeader;
}

/* Gives back the whole pages of every run of adjacent pending blocks: a page shared with a
   block in use lies outside its run's whole pages and is kept. The caller holds the lock. */
void giveBackPending(Heap& h)
{
    std::vector<char*> blocks;
    for (auto& [size, list] : h.pending)
    {
        blocks.insert(blocks.end(), list.begin(), list.end());
        list.clear();
    }
    h.pendingBytes = 0;
    std::sort(blocks.begin(), blocks.end());
    const size_t page = pageSize();
    for (size_t i = 0; i < blocks.size();)
    {
        const size_t runStart = i;
        char* stop = blocks[i] + *reinterpret_cast<size_t*>(blocks[i]);
        for (++i; i < blocks.size() && blocks[i] == stop; ++i)
            stop += *reinterpret_cast<size_t*>(blocks[i]);
        char *first, *end;
        wholePages(blocks[runStart], size_t(stop - blocks[runStart]), first, end);
        for (size_t b = runStart; b < i; ++b)
        {
            char* const block = blocks[b];
            const size_t size = *reinterpret_cast<size_t*>(block);
            char *own, *ownEnd;
            wholePages(block, size, own, ownEnd);
            /* the part page before the block's whole pages, and the one after them */
            char* const head = own - page;
            h.clean[size].push_back({block, head >= first && head + page <= end,
                                     ownEnd >= first && ownEnd + page <= end});
        }
        if (end > first)
            madvise(first, size_t(end - first), MADV_DONTNEED);   /* reads back as zero */
    }
}

void give(void* user)
{
    Heap& h = heap();
    char* block = static_cast<char*>(user) - kHeader;
    const size_t size = *reinterpret_cast<size_t*>(block);
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.dirtyBytes + size <= kKeepDirty)
    {
        h.dirty[size].push_back(block);
        h.dirtyBytes += size;
        return;
    }
    h.pending[size].push_back(block);
    h.pendingBytes += size;
    if (h.pendingBytes >= kBatch)
        giveBackPending(h);
}

/* Makes the pages under the ranges present and writable, one call a run of adjacent pages.
   The kernel may not know the advice (before 5.14): then no call is made again. A page the
   thread's last call ended on is left out: blocks handed out one after another share it; so
   is the page of the block's own header, present since the header was written. */
std::atomic<bool> gPopulateRefused{false};
thread_local char* tLastPage = nullptr;

void populate(char* user, const DlmHeapRange* ranges, size_t count)
{
#ifdef MADV_POPULATE_WRITE
    const size_t page = pageSize();
    const size_t size = sizeOf(user);
    auto down = [page](char* at) { return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(at) & ~(page - 1)); };
    char* const headerPage = down(user - kHeader);
    char *runStart = nullptr, *runEnd = nullptr;
    auto flush = [&] {
        if (runStart == tLastPage || runStart == headerPage)
            runStart += page;
        if (runEnd <= runStart || gPopulateRefused.load(std::memory_order_relaxed))
            return;
        if (madvise(runStart, size_t(runEnd - runStart), MADV_POPULATE_WRITE) == 0)
            tLastPage = runEnd - page;
        else if (errno == EINVAL || errno == ENOSYS)
            gPopulateRefused.store(true, std::memory_order_relaxed);
    };
    for (size_t i = 0; i < count; ++i)
    {
        if (ranges[i].bytes == 0 || ranges[i].offset >= size)
            continue;
        char* const first = down(user + ranges[i].offset);
        const size_t stop = ranges[i].offset + std::min(ranges[i].bytes, size - ranges[i].offset);
        char* const end = down(user + stop - 1) + page;
        if (runEnd && first <= runEnd)
            runEnd = std::max(runEnd, end);
        else
        {
            flush();
            runStart = first;
            runEnd = end;
        }
    }
    if (runEnd)
        flush();
#else
    (void)user, (void)ranges, (void)count;
#endif
}

} // namespace zero
} // namespace

namespace hostTesting {
void failAllocationsAbove(size_t bytes) { gFailAbove = bytes; }
}

void* dlmSystem_mdlMalloc(size_t size)
{
    if (refused(size))
        return nullptr;
    return std::malloc(size ? size : 1);
}

void* dlmSystem_mdlCalloc(size_t count, size_t size)
{
    if (count == 0 || size == 0)
        return std::calloc(1, 1);
    if (gFailAbove && count > gFailAbove / size)
        return nullptr;
    if (HOST_ZERO_HEAP && count <= zero::kMax / size)
    {
        const size_t bytes = count * size;
        if (bytes >= zero::kMin)
            if (void* block = zero::take(bytes))
                return block;
    }
    return std::calloc(count, size);
}

void* dlmSystem_mdlRealloc(void* block, size_t size)
{
    /* realloc leaves the old block alone when it fails, as callers rely on */
    if (refused(size))
        return nullptr;
    if (block && zero::owns(block))
    {
        void* moved = std::malloc(size ? size : 1);
        if (!moved)
            return nullptr;
        std::memcpy(moved, block, std::min(size, zero::sizeOf(block)));
        zero::give(block);
        return moved;
    }
    return std::realloc(block, size ? size : 1);
}

void dlmSystem_mdlFree(void* block)
{
    if (block && zero::owns(block))
        zero::give(block);
    else
        std::free(block);
}

void dlmSystem_mdlWillWrite(void* block, const DlmHeapRange* ranges, size_t count)
{
    /* only the zeroed heap's blocks: the C heap's may share pages with anything */
    if (HOST_ZERO_HEAP && block && ranges && zero::owns(block) && !zero::gPopulateRefused.load(std::memory_order_relaxed))
        zero::populate(static_cast<char*>(block), ranges, count);
}

MSWChar* dlmSystem_wcsdup(const MSWChar* text)
{
    if (!text)
        return nullptr;
    size_t n = wcslen(text) + 1;
    MSWChar* copy = static_cast<MSWChar*>(std::malloc(n * sizeof(MSWChar)));
    if (copy)
        std::memcpy(copy, text, n * sizeof(MSWChar));
    return copy;
}
