/* Host times as date and time-of-day texts. */
#include <cmath>
#include <cstdio>
#include <ctime>
#include "mdlCnv.h"

StatusInt mdlCnv_millisToString(MSWChar* out, int maxChars, double millis, int form)
{
    if (out && maxChars > 0)
        out[0] = 0;
    const int need = form == CNV_MILLIS_DATE ? 11 : 9;
    if (!out || (form != CNV_MILLIS_DATE && form != CNV_MILLIS_TIME) || maxChars < need || !std::isfinite(millis))
        return ERROR;
    /* whole seconds, rounded down so that the last second of a day stays in that day */
    double seconds = std::floor(millis / 1000.0);
    /* years 1 to 9999 in seconds from 1970, with a day's margin for the time zone */
    if (seconds < -62135596800.0 + 86400 || seconds > 253402300799.0 - 86400)
        return ERROR;
    time_t t = static_cast<time_t>(seconds);
    struct tm local;
    if (!localtime_r(&t, &local))
        return ERROR;
    if (form == CNV_MILLIS_DATE)
        std::swprintf(out, static_cast<size_t>(maxChars), L"%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
    else
        std::swprintf(out, static_cast<size_t>(maxChars), L"%02d:%02d:%02d", local.tm_hour, local.tm_min,
                      local.tm_sec);
    return SUCCESS;
}
