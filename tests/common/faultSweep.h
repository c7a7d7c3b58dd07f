// The sweep of a job that writes over the stand-in's injected faults: the job is run once
// to count its writing calls, then, for each call n, (a) once with call n failing: it
// either did all of its work or says it failed and left every file it found byte for
// byte, nothing beside them; (b) once in a child ended at call n, then run again: each
// file was the old one or the new one, and after the next run the work is whole with
// nothing left beside it.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"

namespace qmtest {

namespace fs = std::filesystem;

/* Every file under the folders (a folder's own path for a file), by path, its bytes. */
using Snapshot = std::map<std::string, std::string>;

inline std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/* Masks what two runs of one job write differently: the clock's date and time. */
inline std::string maskDates(const std::string& text)
{
    static const std::regex date(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4})");
    return std::regex_replace(text, date, "<date>");
}

inline Snapshot snapshot(const std::vector<fs::path>& watched, bool masked = true)
{
    Snapshot out;
    for (const fs::path& root : watched)
    {
        std::error_code ec;
        if (fs::is_regular_file(root, ec))
            out[root.string()] = masked ? maskDates(fileBytes(root)) : fileBytes(root);
        else if (fs::is_directory(root, ec))
            for (const auto& entry : fs::recursive_directory_iterator(root, ec))
                out[entry.path().string()] =
                    entry.is_regular_file() ? (masked ? maskDates(fileBytes(entry.path())) : fileBytes(entry.path()))
                                            : std::string("<folder>");
    }
    return out;
}

/* Lays the files of a snapshot taken unmasked, after emptying the watched folders. */
inline void restore(const std::vector<fs::path>& watched, const Snapshot& state)
{
    for (const fs::path& root : watched)
    {
        std::error_code ec;
        if (fs::is_directory(root, ec))
            for (const auto& entry : fs::directory_iterator(root, ec))
                fs::remove_all(entry.path(), ec);
        else
            fs::remove(root, ec);
    }
    for (const auto& [name, bytes] : state)
    {
        if (bytes == "<folder>")
        {
            fs::create_directories(name);
            continue;
        }
        fs::create_directories(fs::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << bytes;
    }
}

inline std::string describe(const Snapshot& a, const Snapshot& b)
{
    std::string out;
    for (const auto& [name, bytes] : a)
    {
        auto it = b.find(name);
        if (it == b.end())
            out += "  only before: " + name + "\n";
        else if (it->second != bytes)
            out += "  differs: " + name + "\n";
    }
    for (const auto& [name, bytes] : b)
        if (!a.count(name))
            out += "  only after: " + name + "\n";
    return out;
}

struct SweepJob
{
    const char*             name;
    std::vector<fs::path>   watched;   /* folders and files the job writes */
    std::function<void()>   prepare;   /* lays what the job finds, before each run */
    std::function<bool()>   run;       /* the job: true when it reports success */
    unsigned                kinds = hostTesting::FaultAll;
    bool                    interrupt = true;   /* also ended at each call, in a child */
    bool                    appends = false;    /* a run adds to what it finds (a report's information
                                                   row): the run after an interruption gives the same
                                                   files, not the same bytes */
};

/* Sweeps one job; returns the number of writing calls it makes. */
inline unsigned long sweep(const SweepJob& job)
{
    SCOPED_TRACE(job.name);
    job.prepare();
    const Snapshot found = snapshot(job.watched);
    hostTesting::armFaults(0, hostTesting::Fault::DiskFull, job.kinds);
    const bool done = job.run();
    const unsigned long calls = hostTesting::faultCalls();
    const std::vector<std::string> log = hostTesting::faultLog();
    hostTesting::disarmFaults();
    EXPECT_TRUE(done) << "the job fails without a fault";
    const Snapshot whole = snapshot(job.watched);
    EXPECT_GT(calls, 0u) << "the job writes nothing";
    for (unsigned long n = 1; n <= calls; ++n)
    {
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls) + ": " + log[n - 1]);
        job.prepare();
        hostTesting::armFaults(n, n % 2 ? hostTesting::Fault::DiskFull : hostTesting::Fault::AccessDenied, job.kinds);
        const bool ok = job.run();
        hostTesting::disarmFaults();
        const Snapshot now = snapshot(job.watched);
        if (ok)
            EXPECT_TRUE(now == whole) << "reported success without its work:\n" << describe(whole, now);
        else
            EXPECT_TRUE(now == found) << "failed without leaving what it found:\n" << describe(found, now);
    }
    for (unsigned long n = 1; job.interrupt && n <= calls; ++n)
    {
        SCOPED_TRACE("ended at call " + std::to_string(n) + " of " + std::to_string(calls) + ": " + log[n - 1]);
        job.prepare();
        const int status = hostTesting::runUntilFault([&] { return job.run() ? 0 : 1; }, n, job.kinds);
        EXPECT_EQ(hostTesting::kFaultExitStatus, status);
        const Snapshot now = snapshot(job.watched);
        for (const auto& [name, bytes] : now)
        {
            auto before = found.find(name), after = whole.find(name);
            const bool known = before != found.end() || after != whole.end();
            const bool oldOrNew = (before != found.end() && before->second == bytes) ||
                                  (after != whole.end() && after->second == bytes);
            EXPECT_TRUE(!known || oldOrNew) << "a mix of old and new: " << name;
        }
        /* the next run finds what was left and does the whole work */
        EXPECT_TRUE(job.run()) << "the run after the interruption fails";
        const Snapshot again = snapshot(job.watched);
        if (!job.appends)
            EXPECT_TRUE(again == whole) << "the run after the interruption:\n" << describe(whole, again);
        else
        {
            Snapshot names = again;
            for (auto& [name, bytes] : names)
                bytes = whole.count(name) ? whole.at(name) : bytes;
            EXPECT_TRUE(names == whole) << "the run after the interruption:\n" << describe(whole, names);
        }
    }
    return calls;
}

} // namespace qmtest
