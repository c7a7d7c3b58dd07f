/* Host timers, driven by the tick clock: one-shot and repeating. */
#include <algorithm>
#include <vector>
#include "mdlSystem.h"
#include "ui.h"

namespace {

// Keeps started timers in one list and fires them only while advanceClock moves the tick clock.
// Starting a timer stamps it with a due tick and the current application; advanceClock takes the
// earliest due, sets the clock to that tick, records the firing and calls the function in that
// application's scope. Cancelling and timersForget remove entries from the same list.
struct Timer
{
    int          handle;
    UInt32       due;
    int          interval;
    bool         repeat;
    MdlTimerFunc func;
    void*        arg;
    MdlDesc*     app;
};

struct Timers
{
    std::vector<Timer> running;
    int                next = 1;
};

Timers& timers()
{
    static Timers t;
    return t;
}

} // namespace

StatusInt mdlSystem_setTimerFunction(int* timerHandle, int interval, MdlTimerFunc func, void* arg, bool repeat)
{
    // An interval below 1 must be refused: a repeating timer of 0 would stay due and advanceClock
    // would not end.
    if (!func || interval < 1)
        return MDLERR_BADARG;
    Timers& t = timers();
    Timer timer{t.next++, mdlSystem_getTicks() + static_cast<UInt32>(interval), interval, repeat, func, arg, hostUi::current()};
    t.running.push_back(timer);
    if (timerHandle)
        *timerHandle = timer.handle;
    return SUCCESS;
}

StatusInt mdlSystem_cancelTimer(int timerHandle)
{
    auto& r = timers().running;
    auto it = std::find_if(r.begin(), r.end(), [&](const Timer& t) { return t.handle == timerHandle; });
    if (it == r.end())
        return MDLERR_NOTFOUND;
    r.erase(it);
    return SUCCESS;
}

namespace hostUi {
void timersForget(MdlDesc* app)
{
    std::erase_if(timers().running, [app](const Timer& t) { return t.app == app; });
}
} // namespace hostUi

namespace hostTesting {

void advanceClock(UInt32 ticks)
{
    UInt32 target = mdlSystem_getTicks() + ticks;
    setTicks(mdlSystem_getTicks());
    for (;;)
    {
        auto& r = timers().running;
        auto it = std::min_element(r.begin(), r.end(), [](const Timer& a, const Timer& b) {
            // Timers due on the same tick fire in the order they were started.
            return a.due != b.due ? a.due < b.due : a.handle < b.handle;
        });
        if (it == r.end() || it->due > target)
            break;
        // Copied because the function may start or cancel timers, which invalidates the iterator.
        Timer fired = *it;
        if (fired.repeat)
            it->due += static_cast<UInt32>(fired.interval);
        else
            r.erase(it);
        setTicks(fired.due);
        hostUi::record(HostEvent::TimerFired, L"", L"", static_cast<UInt64>(fired.handle));
        hostUi::Dispatch dispatch;
        hostUi::AppScope scope(fired.app);
        fired.func(fired.arg, fired.handle);
    }
    setTicks(target);
}

size_t runningTimers() { return timers().running.size(); }

} // namespace hostTesting
