/* Windows threads over std::thread: the handle shares the thread's end state, so a handle
   closed early leaves the thread running and a thread ending late finds its state. */
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include "mdlSystem.h"
#include "win/kernelObject.h"
#include "winThread.h"

namespace hostClock {
bool manual();
}

namespace {

// The lock guards done, which goes from false to true once and is never cleared, so any number of
// waits after the end succeed.
struct ThreadEnd
{
    std::mutex              lock;
    std::condition_variable ended;
    bool                    done = false;
};

struct ThreadHandle : KernelObject
{
    std::shared_ptr<ThreadEnd> end;
    explicit ThreadHandle(std::shared_ptr<ThreadEnd> e) : end(std::move(e)) {}
};

// Takes the lock itself, so a caller must not already hold end.lock: std::mutex cannot be locked
// twice by one thread.
bool hasEnded(ThreadEnd& end)
{
    std::lock_guard<std::mutex> guard(end.lock);
    return end.done;
}

} // namespace

HANDLE CreateThread(void* /*security*/, size_t /*stackSize*/, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD /*flags*/, DWORD* threadId)
{
    if (!start)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* handle = new ThreadHandle(std::make_shared<ThreadEnd>());
    static DWORD nextId = 1;
    try
    {
        // The lambda copies the shared_ptr and not the handle, because CloseHandle may delete the
        // handle while start is still running.
        std::thread([start, parameter, end = handle->end] {
            start(parameter);
            // Setting done under the lock keeps the wake-up from falling between a waiter's test
            // of done and its going to sleep.
            std::lock_guard<std::mutex> guard(end->lock);
            end->done = true;
            end->ended.notify_all();
        }).detach();
    }
    catch (const std::system_error&)
    {
        // std::thread throws system_error when no thread can be started. Nobody else holds the
        // handle yet, so it is freed here.
        delete handle;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = nextId++;
    // Converted to the base before it becomes a plain HANDLE, since the wait and close functions
    // cast the HANDLE back to KernelObject.
    return static_cast<KernelObject*>(handle);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto* thread = handle ? dynamic_cast<ThreadHandle*>(static_cast<KernelObject*>(handle)) : nullptr;
    if (!thread)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    ThreadEnd& end = *thread->end;
    if (milliseconds != INFINITE && hostClock::manual())
    {
        if (hasEnded(end))
            return WAIT_OBJECT_0;
        // Under the manual clock a finite wait becomes ticks at 60 a second: 500 ms gives 30, and
        // 16 ms gives 0. The product is made in 64 bits because it passes 32 bits from 71582789 ms
        // on.
        mdlSystem_pauseTicks(static_cast<UInt32>(uint64_t(milliseconds) * 60 / 1000));
        return hasEnded(end) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    std::unique_lock<std::mutex> guard(end.lock);
    if (milliseconds == INFINITE)
    {
        // The predicate is tested before sleeping too, so a thread that has already ended returns
        // at once, and a spurious wake-up goes back to waiting.
        end.ended.wait(guard, [&] { return end.done; });
        return WAIT_OBJECT_0;
    }
    return end.ended.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return end.done; }) ? WAIT_OBJECT_0
                                                                                                         : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle)
{
    if (!handle)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<KernelObject*>(handle);
    return TRUE;
}
