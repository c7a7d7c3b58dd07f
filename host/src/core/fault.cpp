/* Injected faults of the stand-in's writing calls (fault.h), the test hooks that arm
   them and QM_FAULT. */
#include "core/fault.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "core/hostUtil.h"
#include "host/testing.h"
#include "winBase.h"
#include "winOdbc.h"

namespace hostFault {

// Counts the process's writing calls and makes a chosen one fail. A caller asks through check or
// hit; hit drops kinds that are not selected, numbers the call in the one shared State and answers
// with an Action, which errnoOf and winErrorOf turn into the caller's kind of error. Wrapped
// streams send each transfer back through check, so buffered output is counted by transfer and not
// by fwrite. armFaults starts the numbering afresh, so it must come before the calls to be
// counted, while disarmFaults leaves the results readable.
bool gArmed = false;

namespace {

struct State
{
    unsigned long            nth = 0;      /* the call that fails; 0: none, only counted */
    hostTesting::Fault       fault = hostTesting::Fault::DiskFull;
    // One bit for each Kind, 1 << kind; calls of other kinds are neither counted nor logged.
    unsigned                 kinds = hostTesting::FaultAll;
    unsigned long            calls = 0;
    std::string              faulted;
    std::vector<std::string> log;
    // While set, hit keeps no log, so a long run does not gather a string for each call.
    bool                     fromEnvironment = false;
};

State& state()
{
    // Built on first use, so static constructors, gFromEnvironment among them, can reach it before
    // main.
    static State s;
    return s;
}

// Indexed by Kind, so the order must follow the enum; QM_FAULT takes the same words.
const char* const kKindNames[KindCount] = {"create", "write", "flush", "rename", "remove", "folder", "statement"};

struct Cookie
{
    FILE*       real;
    std::string native;
};

ssize_t cookieWrite(void* c, const char* buffer, size_t size)
{
    Cookie* k = static_cast<Cookie*>(c);
    if (Action a = check(Write, k->native))
    {
        // A cookie write function reports an error as 0, never as a negative count; stdio then
        // fails the flush or close with this errno.
        errno = errnoOf(a);
        return 0;
    }
    size_t done = std::fwrite(buffer, 1, size, k->real);
    return static_cast<ssize_t>(done);
}

ssize_t cookieRead(void* c, char* buffer, size_t size)
{
    Cookie* k = static_cast<Cookie*>(c);
    size_t n = std::fread(buffer, 1, size, k->real);
    return std::ferror(k->real) ? -1 : static_cast<ssize_t>(n);
}

int cookieSeek(void* c, off64_t* offset, int whence)
{
    Cookie* k = static_cast<Cookie*>(c);
    // stdio expects the resulting absolute position back in offset, whatever whence was.
    if (fseeko(k->real, *offset, whence) != 0)
        return -1;
    *offset = ftello(k->real);
    return 0;
}

int cookieClose(void* c)
{
    Cookie* k = static_cast<Cookie*>(c);
    int result = std::fclose(k->real);
    delete k;
    return result;
}

/* QM_FAULT=N[:full|denied|sharing|exit[:kind,...]] arms the faults for the whole process;
   N 0 only counts, and the count is told on the standard error at the end. */
void reportCount()
{
    std::fprintf(stderr, "qmhost: %lu writing calls\n", state().calls);
}

// Its one static object reads the variable during static initialisation. "3:denied:write,rename"
// gives nth 3, AccessDenied and kinds 2 | 8 = 10.
struct FromEnvironment
{
    FromEnvironment()
    {
        const char* value = std::getenv("QM_FAULT");
        if (!value || !*value)
            return;
        std::string text = value;
        std::vector<std::string> fields;
        for (size_t at = 0;;)
        {
            size_t colon = text.find(':', at);
            fields.push_back(text.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
            if (colon == std::string::npos)
                break;
            at = colon + 1;
        }
        char* end = nullptr;
        unsigned long nth = std::strtoul(fields[0].c_str(), &end, 10);
        // Trailing characters, as in "3x", leave the faults unarmed.
        if (!end || *end)
            return;
        hostTesting::Fault fault = hostTesting::Fault::DiskFull;
        if (fields.size() > 1)
        {
            const std::string& f = fields[1];
            fault = f == "denied" ? hostTesting::Fault::AccessDenied : f == "sharing" ? hostTesting::Fault::Sharing
                    : f == "exit" ? hostTesting::Fault::Exit : f == "filled" ? hostTesting::Fault::DiskFilled
                    : hostTesting::Fault::DiskFull;
        }
        // Without a third field every kind counts; with one the mask starts empty and gains a bit
        // for each known name.
        unsigned kinds = fields.size() > 2 ? 0u : unsigned(hostTesting::FaultAll);
        for (size_t at = 0; fields.size() > 2 && at <= fields[2].size();)
        {
            size_t comma = fields[2].find(',', at);
            std::string name = fields[2].substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            for (int k = 0; k < KindCount; ++k)
                if (name == kKindNames[k])
                    kinds |= 1u << k;
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        // armFaults replaces the whole State, so fromEnvironment has to be set after it.
        hostTesting::armFaults(nth, fault, kinds);
        state().fromEnvironment = true;
        if (nth == 0)
            std::atexit(reportCount);
    }
} gFromEnvironment;

} // namespace

Action hit(Kind kind, const std::string& what)
{
    State& s = state();
    if (!(s.kinds & (1u << kind)))
        return None;
    ++s.calls;
    std::string call = std::string(kKindNames[kind]) + " " + what;
    if (!s.fromEnvironment)
        s.log.push_back(call);
    // Past the nth call a filled disk goes on refusing what needs space, while renames, removals
    // and statements succeed. With nth 2, call 2 fails whatever its kind, a write as call 3 fails
    // too, and a rename as call 4 passes.
    if (s.fault == hostTesting::Fault::DiskFilled && s.nth && s.calls > s.nth)
        return kind == Rename || kind == Remove || kind == Statement ? None : DiskFull;
    // calls is already at least 1 here, so nth 0 matches no call.
    if (s.calls != s.nth)
        return None;
    s.faulted = call;
    switch (s.fault)
    {
    // _exit skips the stdio flush and the atexit handlers, so data still buffered is lost as in a
    // crash.
    case hostTesting::Fault::Exit: ::_exit(hostTesting::kFaultExitStatus);
    case hostTesting::Fault::AccessDenied: return AccessDenied;
    case hostTesting::Fault::Sharing: return Sharing;
    case hostTesting::Fault::DiskFull:
    case hostTesting::Fault::DiskFilled: break;
    }
    return DiskFull;
}

int errnoOf(Action action)
{
    return action == DiskFull ? ENOSPC : action == None ? 0 : EACCES;
}

unsigned long winErrorOf(Action action)
{
    switch (action)
    {
    case DiskFull: return 112;   /* ERROR_DISK_FULL */
    case AccessDenied: return ERROR_ACCESS_DENIED;
    case Sharing: return ERROR_SHARING_VIOLATION;
    case None: break;
    }
    return ERROR_SUCCESS;
}

FILE* wrapWriting(FILE* stream, const std::string& native, const char* mode)
{
    // Decided once, at opening: a stream opened before arming stays uncounted for its whole life.
    if (!stream || !gArmed)
        return stream;
    std::setvbuf(stream, nullptr, _IONBF, 0);   /* the wrapper buffers; the file gets each transfer at once */
    Cookie* k = new Cookie{stream, native};
    FILE* wrapped = fopencookie(k, mode, cookie_io_functions_t{cookieRead, cookieWrite, cookieSeek, cookieClose});
    if (!wrapped)
    {
        delete k;
        return stream;
    }
    return wrapped;
}

FILE* openWriting(const std::string& native, const char* mode)
{
    // Asked before fopen, so an injected failure neither creates the file nor truncates an
    // existing one.
    if (Action a = check(Create, native))
    {
        errno = errnoOf(a);
        return nullptr;
    }
    return wrapWriting(std::fopen(native.c_str(), mode), native, mode);
}

} // namespace hostFault

bool winOdbc_failStatement(const MSWChar* sql)
{
    // The flag is tested first, so the statement is converted to UTF-8 only while faults are
    // armed.
    return hostFault::gArmed && hostFault::hit(hostFault::Statement, hostUtil::toUtf8(sql ? sql : L"")) != hostFault::None;
}

namespace hostTesting {

void armFaults(unsigned long nth, Fault fault, unsigned kinds)
{
    hostFault::State& s = hostFault::state();
    s = hostFault::State{};
    s.nth = nth;
    s.fault = fault;
    s.kinds = kinds;
    hostFault::gArmed = true;
}

void disarmFaults()
{
    hostFault::gArmed = false;
}

unsigned long faultCalls()
{
    return hostFault::state().calls;
}

const std::string& faultedCall()
{
    return hostFault::state().faulted;
}

const std::vector<std::string>& faultLog()
{
    return hostFault::state().log;
}

int runUntilFault(const std::function<int()>& job, unsigned long nth, unsigned kinds)
{
    // Output still buffered at the fork would exist in both processes and be written twice.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        armFaults(nth, Fault::Exit, kinds);
        int result = job();
        // Reached when the job ended before its nth call; _exit would drop what is still buffered.
        std::fflush(nullptr);
        ::_exit(result & 0xFF);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // kFaultExitStatus means the nth call was reached; other values are the low eight bits of the
    // job's result, and a child killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace hostTesting
