// The sweep of a job that writes over the stand-in's injected faults: the job is run once
// to count its writing calls, then, for each call n, (a) once with call n failing: it
// either did all of its work or says it failed and left every file it found byte for
// byte, nothing beside them (a batch whose item failed: the report of the run with that
// item failed); (b) once in a child ended at call n, then run again: each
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
#include <algorithm>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdlModelRef.h"
#include "modelIndexItem.h"
#include "mdlElement.h"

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

/* A design file as two runs compare it: each model's elements as stored, without the time
   each was changed and the graphic group a session numbers anew; empty when it cannot be
   read. */
inline std::string designFileContent(const fs::path& file)
{
    DgnFileP dgn = nullptr;
    if (mdlDgnFileObj_open(&dgn, file.wstring().c_str(), true) != SUCCESS)
        return std::string();
    std::string out;
    for (int i = 0; i < mdlDgnFileObj_getModelCount(dgn); ++i)
    {
        const ModelIndexItem* item = mdlDgnFileObj_getModelItemByIndex(dgn, i);
        DgnModelRefP          model = nullptr;
        if (!item || mdlDgnFileObj_loadModelById(&model, dgn, item->GetModelId()) != SUCCESS)
            continue;
        out += "model " + std::to_string(item->GetModelId()) + "\n";
        const UInt32 end = mdlElement_getFilePos(FILEPOS_EOF, &model);
        for (UInt32 pos = mdlElement_getFilePos(FILEPOS_FIRST_ELE, &model); pos && pos < end; ++pos)
        {
            MSElement el;
            if (mdlElement_read(&el, model, pos) != SUCCESS)
                continue;
            el.ehdr.lastModified = 0;
            if (el.ehdr.type < 64 && el.ehdr.elementSize >= 18)   /* a graphic element's group */
                el.hdr.dhdr.grphgrp = 0;
            const size_t size = std::min<size_t>(sizeof el, size_t(el.ehdr.elementSize) * 2);
            out += std::to_string(pos) + ":" + std::string(reinterpret_cast<const char*>(&el), size) + "\n";
        }
    }
    mdlDgnFileObj_free(&dgn);
    return out;
}

/* A file's bytes as two runs compare them: a design file by its elements, a text with
   the clock's dates masked. */
inline std::string comparable(const fs::path& file)
{
    if (file.extension() == ".dgn")
    {
        const std::string content = designFileContent(file);
        if (!content.empty())
            return content;
    }
    return maskDates(fileBytes(file));
}

inline Snapshot snapshot(const std::vector<fs::path>& watched, bool masked = true)
{
    Snapshot out;
    for (const fs::path& root : watched)
    {
        std::error_code ec;
        if (fs::is_regular_file(root, ec))
            out[root.string()] = masked ? comparable(root) : fileBytes(root);
        else if (fs::is_directory(root, ec))
            for (const auto& entry : fs::recursive_directory_iterator(root, ec))
                out[entry.path().string()] =
                    entry.is_regular_file() ? (masked ? comparable(entry.path()) : fileBytes(entry.path()))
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
        {
            size_t at = 0;
            while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at])
                ++at;
            const size_t from = at > 40 ? at - 40 : 0;
            out += "  differs: " + name + " at " + std::to_string(at) + ": '" + bytes.substr(from, 80) + "' / '" +
                   it->second.substr(from, 80) + "'\n";
        }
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
    bool                    recovers = false;   /* an ended run may leave a file mid-replace, which
                                                   the next run finishes (a journal): only that run
                                                   judges whether it was lost */
    bool                    perFile = false;    /* a batch goes on after a drawing fails: a failed run
                                                   leaves each file old or new */
    std::vector<std::string> ignored = {};      /* names of files beside that the test itself writes */
    std::function<std::string(const std::string&)> masked = {};   /* hides what two runs write
                                                   differently beyond dates in text */
    std::function<void(Snapshot&)> tables = {};   /* adds what the job's database holds, an
                                                   entry a table (its rows), compared as files */
    std::function<std::string(const std::string&)> itemOf = {};   /* a batch that goes on after one
                                                   of its items (a drawing) fails and stores the report
                                                   of the run with that failure counted: the item a
                                                   logged call belongs to, "" for the job's own files */
};

/* Where two versions of a file first differ. */
inline std::string firstDifference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t from = at > 40 ? at - 40 : 0;
    return " at " + std::to_string(at) + ": '" + a.substr(from, 80) + "' / '" + b.substr(from, 80) + "'";
}

/* Each file old or new, nothing else beside them; a file the whole run keeps is not missing
   unless a later run puts it back (lostLater). */
inline std::string mixed(const Snapshot& now, const Snapshot& found, const Snapshot& whole, bool lostLater = false)
{
    std::string out;
    for (const auto& [name, bytes] : now)
    {
        auto before = found.find(name), after = whole.find(name);
        if (before == found.end() && after == whole.end())
            out += "  left beside: " + name + "\n";
        else if (!(before != found.end() && before->second == bytes) && !(after != whole.end() && after->second == bytes))
            out += "  a mix of old and new: " + name +
                   (after != whole.end() ? firstDifference(bytes, after->second) : std::string()) + "\n";
    }
    for (const auto& [name, bytes] : found)
        if (!lostLater && !now.count(name) && whole.count(name))
            out += "  lost: " + name + "\n";
    return out;
}

/* Sweeps one job; returns the number of writing calls it makes. */
inline unsigned long sweep(const SweepJob& job)
{
    SCOPED_TRACE(job.name);
    const auto snapshot = [&job] {
        Snapshot state = qmtest::snapshot(job.watched);
        if (job.tables)
            job.tables(state);
        for (auto it = state.begin(); it != state.end();)
        {
            const std::string name = fs::path(it->first).filename().string();
            bool skip = false;
            for (const std::string& ignored : job.ignored)
                skip = skip || name == ignored || it->first.find("/" + ignored + "/") != std::string::npos;
            if (!skip && job.masked)
                it->second = job.masked(it->second);
            it = skip ? state.erase(it) : std::next(it);
        }
        return state;
    };
    job.prepare();
    const Snapshot found = snapshot();
    hostTesting::armFaults(0, hostTesting::Fault::DiskFull, job.kinds);
    const bool done = job.run();
    const unsigned long calls = hostTesting::faultCalls();
    const std::vector<std::string> log = hostTesting::faultLog();
    hostTesting::disarmFaults();
    EXPECT_TRUE(done) << "the job fails without a fault";
    const Snapshot whole = snapshot();
    EXPECT_GT(calls, 0u) << "the job writes nothing";
    /* what a run leaves when one item fails: the run with the item's first call failing,
       or the disk full from it on; any other call of the item must leave the same */
    std::map<std::string, Snapshot> itemFailed, itemFilled;
    const auto itemOf = [&](unsigned long n) { return job.itemOf ? job.itemOf(log[n - 1]) : std::string(); };
    for (unsigned long n = 1; n <= calls; ++n)
    {
        const std::string item = itemOf(n);
        if (item.empty() || itemFailed.count(item))
            continue;
        SCOPED_TRACE("item " + item + " failing from call " + std::to_string(n) + ": " + log[n - 1]);
        for (const auto& [fault, state] : {std::pair{hostTesting::Fault::DiskFull, &itemFailed},
                                           std::pair{hostTesting::Fault::DiskFilled, &itemFilled}})
        {
            job.prepare();
            hostTesting::armFaults(n, fault, job.kinds);
            const bool ok = job.run();
            hostTesting::disarmFaults();
            (*state)[item] = snapshot();
            EXPECT_FALSE(ok) << "a run whose item failed reports success";
        }
        EXPECT_FALSE(itemFailed[item] == found) << "a run whose item failed did not store the report of the run";
    }
    for (unsigned long n = 1; n <= calls; ++n)
    {
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls) + ": " + log[n - 1]);
        job.prepare();
        hostTesting::armFaults(n, n % 2 ? hostTesting::Fault::DiskFull : hostTesting::Fault::AccessDenied, job.kinds);
        const bool ok = job.run();
        hostTesting::disarmFaults();
        const Snapshot now = snapshot();
        const std::string item = itemOf(n);
        if (ok)
            EXPECT_TRUE(now == whole) << "reported success without its work:\n" << describe(whole, now);
        else if (!item.empty())
            EXPECT_TRUE(now == itemFailed[item]) << "failed on item " << item << " without the report of the run "
                                                 << "it failed in:\n" << describe(itemFailed[item], now);
        else if (job.perFile)
            EXPECT_EQ("", mixed(now, found, whole)) << "failed";
        else
            EXPECT_TRUE(now == found) << "failed without leaving what it found:\n" << describe(found, now);
    }
    /* a disk that stays full from call n on: a save tried again fails again */
    for (unsigned long n = 1; n <= calls; ++n)
    {
        SCOPED_TRACE("disk full from call " + std::to_string(n) + " of " + std::to_string(calls) + ": " + log[n - 1]);
        job.prepare();
        hostTesting::armFaults(n, hostTesting::Fault::DiskFilled, job.kinds);
        const bool ok = job.run();
        hostTesting::disarmFaults();
        const Snapshot now = snapshot();
        const std::string item = itemOf(n);
        if (ok)
            EXPECT_TRUE(now == whole) << "reported success without its work:\n" << describe(whole, now);
        else if (!item.empty())
            EXPECT_TRUE(now == itemFilled[item]) << "failed on item " << item << " unlike a disk full from its "
                                                 << "first call:\n" << describe(itemFilled[item], now);
        else if (job.perFile)
            EXPECT_EQ("", mixed(now, found, whole)) << "failed";
        else
            EXPECT_TRUE(now == found) << "failed without leaving what it found:\n" << describe(found, now);
    }
    for (unsigned long n = 1; job.interrupt && n <= calls; ++n)
    {
        SCOPED_TRACE("ended at call " + std::to_string(n) + " of " + std::to_string(calls) + ": " + log[n - 1]);
        job.prepare();
        const int status = hostTesting::runUntilFault([&] { return job.run() ? 0 : 1; }, n, job.kinds);
        EXPECT_EQ(hostTesting::kFaultExitStatus, status);
        Snapshot now = snapshot();
        for (auto it = now.begin(); it != now.end();)   /* what lies beside may stay until the next run */
            it = found.count(it->first) || whole.count(it->first) ? std::next(it) : now.erase(it);
        EXPECT_EQ("", mixed(now, found, whole, job.recovers)) << "ended";
        /* the next run finds what was left and does the whole work */
        EXPECT_TRUE(job.run()) << "the run after the interruption fails";
        const Snapshot again = snapshot();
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
