/* Ticks, message pumping, the abort flag and version numbers. */
#include <chrono>
#include <functional>
#include <thread>
#include "app.h"
#include "host/testing.h"
#include "mdlSystem.h"

int mdlErrno = 0;

namespace {

// Time comes either from the steady clock, counted from start, or from ticks, which in manual mode
// changes just when a test sets it or a pause adds to it.
struct Clock
{
    bool   manual = false;
    UInt32 ticks = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// The clock is built on first use, so real ticks count from the first call that needs it.
Clock& tickClock()
{
    static Clock c;
    return c;
}

bool   gAbortEnabled = true;
bool   gAbortRaised = false;
UInt32 gPumps = 0;
std::function<void(UInt32)> gPauseObserver;
std::function<void(UInt32)> gPumpObserver;

} // namespace

namespace hostClock {
/* whether the manual clock runs; waits with a time-out move it instead of sleeping */
bool manual()
{
    return tickClock().manual;
}
} // namespace hostClock

UInt32 mdlSystem_getTicks()
{
    Clock& c = tickClock();
    if (c.manual)
        return c.ticks;
    auto elapsed = std::chrono::steady_clock::now() - c.start;
    // A tick is a sixtieth of a second. Multiplying before dividing keeps part seconds: 1500 ms
    // give 90 ticks.
    return static_cast<UInt32>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 60 / 1000);
}

// In manual mode nothing sleeps: the ticks advance and the observer gets the new total. Otherwise
// 30 ticks sleep for 500 ms.
void mdlSystem_pauseTicks(UInt32 ticks)
{
    Clock& c = tickClock();
    if (c.manual)
    {
        c.ticks += ticks;
        if (gPauseObserver)
            gPauseObserver(c.ticks);
    }
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(ticks) * 1000 / 60));
}

void mdlSystem_pumpMessages()
{
    ++gPumps;   /* the headless host has no window messages to process */
    if (gPumpObserver)
        gPumpObserver(gPumps);
}

// A request raised while aborting is disabled is kept, and is reported once aborting is enabled
// again.
bool mdlSystem_extendedAbortRequested()
{
    if (!gAbortEnabled || !gAbortRaised)
        return false;
    gAbortRaised = false;   /* one request is reported once */
    return true;
}

void mdlSystem_extendedAbortEnable(bool enable)
{
    gAbortEnabled = enable;
}

void mdlVersion_getVersionNumbers(VersionNumber* version)
{
    if (!version)
        return;
#if defined(QM_HOST_2024)
    *version = VersionNumber{24, 0, 2, 0};
#elif defined(QM_HOST_V8I)
    *version = VersionNumber{8, 11, 9, 0};
#else
    *version = VersionNumber{10, 17, 2, 0};
#endif
}

StatusInt mdlSystem_getMdlAppVersionNumber(MdlDescP app, VersionNumber* version)
{
    if (!app || !version)
        return MDLERR_BADARG;
    *version = app->version;
    return SUCCESS;
}

namespace hostTesting {

void setTicks(UInt32 ticks)
{
    tickClock().manual = true;
    tickClock().ticks = ticks;
}

void setPauseObserver(std::function<void(UInt32 ticks)> observer)
{
    gPauseObserver = std::move(observer);
}

// The start time is not reset, so real ticks include the time spent in manual mode.
void useRealClock()
{
    tickClock().manual = false;
}

void raiseAbort(bool raised)
{
    gAbortRaised = raised;
}

void setPumpObserver(std::function<void(UInt32 pumps)> observer)
{
    gPumpObserver = std::move(observer);
}

UInt32 pumpCount()
{
    return gPumps;
}

} // namespace hostTesting
