/*
 * Allocates buffers that settle for less when memory is short, and builds date texts. The calloc
 * and realloc entries pass their allocator to shrinkToFit, which does the retrying. Both
 * current-time functions format through formatNow but return separate static arrays, so a caller
 * must copy a result it wants to keep.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include "ovMisc.h"
#include "ovStatus.h"

namespace {
const size_t kReserve = 65536;

/* Allocates at *size, halving while that fails; the reserve keeps 64 KB free for the
   caller while the buffer is found. */
template <class Allocate> void* shrinkToFit(size_t wanted, size_t* obtained, Allocate allocate)
{
    if (wanted == 0)
        return nullptr;
    void* reserve = std::malloc(kReserve);
    if (!reserve)
        return nullptr;
    size_t size = wanted;
    void* buffer = nullptr;
    // A request for 1000 bytes is tried at 1000, 500, 250 and so on, and the first success ends
    // the loop.
    while (size >= 2 && !(buffer = allocate(size)))
        size /= 2;
    std::free(reserve);
    if (obtained)
        *obtained = size;
    return buffer;
}

const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char asciiTimeA[32];
wchar_t asciiTimeW[32];

// Day and month names come from the tables above, not from the locale. The text takes 24
// characters and a terminator, within the 32 of both callers.
void formatNow(char* out, size_t size)
{
    std::time_t now = std::time(nullptr);
    std::tm t = *std::localtime(&now);
    std::snprintf(out, size, "%s %s %02d %02d:%02d:%02d %d", kDays[t.tm_wday], kMonths[t.tm_mon], t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec, t.tm_year + 1900);
}

} // namespace

void* ovMisc_callocBuffer(size_t wanted, size_t* obtained)
{
    return shrinkToFit(wanted, obtained, [](size_t size) { return std::calloc(size, 1); });
}

void* ovMisc_reallocBuffer(void* buffer, size_t wanted, size_t* obtained)
{
    // A failed realloc keeps the old block, so trying again is possible. The size obtained may be
    // below the old one, which cuts the contents, so callers must read *obtained.
    return shrinkToFit(wanted, obtained, [buffer](size_t size) { return std::realloc(buffer, size); });
}

int ovMisc_freeBuffer(void** buffer)
{
    if (!buffer || !*buffer)
        return OV_ERROR;
    std::free(*buffer);
    *buffer = nullptr;
    return 0;
}

int ovMisc_isDataNull(const void* bytes, size_t count)
{
    // Nothing to look at counts as all zero.
    if (!bytes || count == 0)
        return 1;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
        if (b[i])
            return 0;
    return 1;
}

const char* ovMisc_getAsciiTimeA(void)
{
    formatNow(asciiTimeA, sizeof asciiTimeA);
    return asciiTimeA;
}

const wchar_t* ovMisc_getAsciiTimeW(void)
{
    char now[32];
    formatNow(now, sizeof now);
    size_t i = 0;
    // Widening byte by byte is enough because the text is plain ASCII.
    for (; now[i]; ++i)
        asciiTimeW[i] = static_cast<unsigned char>(now[i]);
    asciiTimeW[i] = 0;
    return asciiTimeW;
}

int ovMisc_buildTimeString(char* output, int month, int year)
{
    if (!output)
        return OV_ERROR;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    // Day 0 would make mktime step back into the previous month.
    t.tm_mday = 1;
    t.tm_isdst = -1;
    std::mktime(&t);   /* normalises a month outside 1..12 into the neighbouring year */
    // strftime leaves the output undefined when the text does not fit, so it is emptied.
    if (std::strftime(output, 256, "%B %Y", &t) == 0)
        output[0] = 0;
    return 0;
}
