/* qmhost: loads the add-in as the host would and runs it headless.

   qmhost [--app LIBRARY] [--strict] [--verbose] [--log FILE] [MS_INITAPPS] [-ij JOB] [-il LOG]
          [-icertify] [DESIGNFILE] [-k "KEY-IN"]... [--answers FILE]

   The add-in's MdlMain receives its own path first, then the load source ("MS_INITAPPS"
   for a non-graphical run, "MS_DGNAPPS" otherwise), then "-ijJOB", "-ilLOG", "-icertify"
   and the design file, as the host passes them. The answers file is a script (host/README.md):
   it is read and checked whole before the add-in loads; its leading answers are queued
   then, its other steps run after the key-ins. What the script prints goes to standard
   output as it is. Everything else the host shows or runs is the run's trace, each line
   headed "qmhost: ": it goes to the trace log (--log, else qmhost.log in the stand-in's
   configuration folder), and to standard output as well with --verbose.

   What went wrong is said on standard error: a design file that cannot be opened (the run
   does not start), an error or warning box, a host error, a key-in nobody knows, and each
   error or warning the add-in writes to its message log that the script does not expect
   (its "logged" steps). A message-log line starting with "ERROR" or "FATAL", and an error
   box (icon 4, or a text starting so) no script step answered, fail every run: the add-in
   said something was not done. With --strict (the main job's mode) a box
   no script step answered, an error or warning box, a host error, an unknown key-in and a
   message-log line starting with "WARNING" (a skipped drawing, say) fail the run too.

   Exit status: 0 when the add-in reported no error; 1 when it did (a fatal start-up error
   or an ERROR line in its message log), a script step failed, or --strict found a fault
   above; 2 when the add-in could not be loaded, no arguments or wrong ones were given,
   the script cannot be read or a design file cannot be
   opened. An add-in that ends the process gives its own status, with the reason on stderr
   when it is not 0. */
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingDgn.h"
#include "host/testingWin.h"
#include "mdlDialog.h"
#include "mdlInput.h"
#include "mdlModelRef.h"

namespace {

const char kUsage[] =
    "usage: qmhost [--app LIBRARY] [--strict] [--verbose] [--log FILE] [MS_INITAPPS] [-ij JOB] [-il LOG]\n"
    "              [-icertify] [DESIGNFILE] [-k \"KEY-IN\"]... [--answers FILE]\n"
    "       qmhost convert IN OUT\n"
    "       qmhost --help\n";

/* the add-in's message log, whose lines the runner repeats on stderr */
const char kMessageLogName[] = "Error Messages.log";

std::string defaultAddin()
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return QM_ADDIN_FILE;
    self[n] = 0;
    std::string dir(self);
    dir.erase(dir.find_last_of('/') + 1);
    return dir + QM_ADDIN_FILE;
}

int usage(const std::string& why)
{
    std::fprintf(stderr, "qmhost: %s\n%s", why.c_str(), kUsage);
    return 2;
}

bool startsWith(const std::string& text, const char* head)
{
    return text.compare(0, std::strlen(head), head) == 0;
}

/* Why the stand-in cannot open the file as a design file; empty when it can. */
std::string designFileProblem(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a design file";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    if (st.st_size == 0)
        return "the file is empty";
    std::ifstream in(path, std::ios::binary);
    unsigned char head[32] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) && in.gcount() == 0)
        return std::strerror(errno ? errno : EIO);
    const size_t got = static_cast<size_t>(in.gcount());
    static const unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (got >= 4 && head[0] == 0x08 && head[1] == 0x09 && head[2] == 0xFE && head[3] == 0x02)
        return "a V7 design file of the CAD host: the stand-in opens only its own design files";
    if (got >= 8 && std::memcmp(head, compound, 8) == 0)
    {
        if (mdlFile_checkDesignFile(hostTesting::fromUtf8(path).c_str()) == SUCCESS)
            return {};
        if (hostTesting::dgnLastError().find("damaged or cut short") != std::string::npos)
            return "the file is damaged or cut short: its compound file's blocks cannot be read";
        return "a compound file that is not a design file of the stand-in (" + hostTesting::dgnLastError() +
               "); a V8 design file of the CAD host is such a file: the stand-in opens only its own design files";
    }
    const std::string text(reinterpret_cast<const char*>(head), got);
    if (startsWith(text, "# design file in text form") || startsWith(text, "dgn-text"))
        return "a design file in the text form: make it a design file first (qmhost convert '" + path + "' OUT.dgn)";
    return "not a design file of the stand-in's forms (a compound design file written by qmhost convert)";
}

/* The lines a message log gained since the run opened it. */
struct WatchedLog
{
    std::string path;
    long long   from;
};

std::vector<std::string> newLines(const WatchedLog& log)
{
    std::vector<std::string> lines;
    std::ifstream in(log.path, std::ios::binary);
    if (!in || !in.seekg(log.from))
        return lines;
    std::string line;
    while (std::getline(in, line))
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        /* "time> text": the time is not part of the message */
        size_t mark = line.find("> ");
        lines.push_back(mark == std::string::npos ? line : line.substr(mark + 2));
    }
    return lines;
}

struct Run
{
    bool                     strict = false, verbose = false;
    FILE*                    trace = nullptr;
    std::string              tracePath;
    std::string              lastError;   /* the reason of a fatal stop */
    size_t                   unanswered = 0, faults = 0, errorsLogged = 0;
    std::vector<std::string> unansweredBoxes;   /* what each box nobody answered said */
    std::vector<WatchedLog>  messageLogs;

    void traceLine(const std::string& line, bool shown = true)
    {
        if (verbose && shown)
            std::printf("qmhost: %s\n", line.c_str());
        if (trace)
        {
            std::fprintf(trace, "qmhost: %s\n", line.c_str());
            std::fflush(trace);
        }
    }

    void fault(const std::string& what, bool counts)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "qmhost: %s\n", what.c_str());
        if (counts)
            ++faults;
    }

    /* The message-log lines written so far, said on stderr: an error fails any run, a
       warning a strict one. Each log is read once, at the end of the run. */
    void sayMessageLogs()
    {
        for (const WatchedLog& log : messageLogs)
            for (const std::string& line : newLines(log))
            {
                /* errors and warnings; a line the script expects is part of the run, as a
                   scripted answer is */
                const bool error = startsWith(line, "ERROR") || startsWith(line, "FATAL");
                if ((error || startsWith(line, "WARNING")) && !hostTesting::isExpectedLogLine(line))
                {
                    fault("the add-in logged: " + line, true);
                    if (error)
                        ++errorsLogged;
                }
            }
        messageLogs.clear();
    }
};

Run gRun;

} // namespace

int qmhostConvert(int argc, char** argv);

int main(int argc, char** argv)
{
    /* the host's locale: UTF-8 characters, "C" numbers and times */
    std::setlocale(LC_ALL, "C");
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "C.utf8");
    if (argc > 1 && std::strcmp(argv[1], "convert") == 0)
        return qmhostConvert(argc - 2, argv + 2);
    /* a bare run would start the add-in with nothing to do and no installation in sight */
    if (argc < 2)
        return usage("nothing to run");
    std::string app = defaultAddin();
    bool initApps = false;
    std::vector<std::string> appArgs, keyins, designFiles;
    std::string script;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h")
        {
            std::printf("qmhost: loads the add-in as the CAD host would and runs it headless.\n%s", kUsage);
            return 0;
        }
        if (a == "--app")
        {
            const char* v = value();
            if (!v) return usage("--app needs a library");
            app = v;
        }
        else if (a == "--strict")
            gRun.strict = true;
        else if (a == "--verbose")
            gRun.verbose = true;
        else if (a == "--log")
        {
            const char* v = value();
            if (!v) return usage("--log needs a file");
            gRun.tracePath = v;
        }
        else if (a == "--answers")
        {
            const char* v = value();
            if (!v) return usage("--answers needs a file");
            script = v;
        }
        else if (a == "-k")
        {
            const char* v = value();
            if (!v) return usage("-k needs a key-in");
            keyins.push_back(v);
        }
        else if (a == "MS_INITAPPS" && appArgs.empty() && !initApps)
            initApps = true;
        else if (a == "-ij" || a == "-il")
        {
            const char* v = value();
            if (!v) return usage(a + " needs a path");
            appArgs.push_back(a + v);
        }
        else if (startsWith(a, "-ij") || startsWith(a, "-il") || a == "-icertify")
            appArgs.push_back(a);   /* as the host passes them: the value joined on */
        else if (startsWith(a, "-"))
            return usage("unknown option '" + a + "'");
        else
        {
            designFiles.push_back(a);
            appArgs.push_back(a);
        }
    }
    if (designFiles.size() > 1)
        return usage("more than one design file given ('" + designFiles[0] + "', '" + designFiles[1] + "')");
    for (const std::string& f : designFiles)
        if (std::string why = designFileProblem(f); !why.empty())
        {
            std::fprintf(stderr, "qmhost: cannot open design file '%s': %s\n", f.c_str(), why.c_str());
            return 2;
        }

    /* the whole script is read and checked now; its leading answers are queued */
    if (!script.empty())
    {
        std::string error;
        if (!hostTesting::runScript(script, &error, hostTesting::ScriptPhase::Preamble))
        {
            std::fprintf(stderr, "qmhost: %s\n", error.c_str());
            return 2;
        }
    }

    if (gRun.tracePath.empty())
    {
        std::string folder = hostTesting::hostConfigFolder();
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
        {
            ::mkdir(folder.substr(0, slash).c_str(), 0700);
            if (slash == std::string::npos)
                break;
        }
        gRun.tracePath = folder + "/qmhost.log";
    }
    gRun.trace = std::fopen(gRun.tracePath.c_str(), "w");
    if (!gRun.trace)
    {
        std::fprintf(stderr, "qmhost: cannot write the trace log '%s': %s\n", gRun.tracePath.c_str(), std::strerror(errno));
        return 2;
    }

    hostTesting::observeFileWrites([](const std::string& path, long long sizeAtOpen) {
        size_t slash = path.find_last_of('/');
        if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, kMessageLogName) == 0)
            gRun.messageLogs.push_back({path, sizeAtOpen});
    });
    hostTesting::setMessageBoxObserver([](const hostTesting::MessageBoxRecord& box) {
        if (box.icon == MSGBOX_ICON_WARNING || box.icon == MSGBOX_ICON_CRITICAL)
        {
            const std::string text = hostTesting::toUtf8(box.text);
            gRun.fault("the add-in showed " + std::string(box.icon == MSGBOX_ICON_WARNING ? "a warning" : "an error") +
                           " box " + std::to_string(box.id) + ": " + text,
                       !box.scripted);
            /* an error the add-in shows is one it reports, as one it logs */
            if (!box.scripted && (box.icon == MSGBOX_ICON_CRITICAL || startsWith(text, "ERROR") || startsWith(text, "FATAL")))
                ++gRun.errorsLogged;
        }
    });
    hostTesting::setEventObserver([](const hostTesting::HostEvent& e) {
        using hostTesting::HostEvent;
        if ((e.kind == HostEvent::MessageBox && !e.detail.empty()) || (e.kind == HostEvent::DialogClosed && !e.detail.empty()) ||
            (e.kind == HostEvent::FileChooser && e.value))
        {
            ++gRun.unanswered;
            gRun.unansweredBoxes.push_back(hostTesting::describe(e));
        }
        if (e.kind == HostEvent::ItemText)
        {
            std::printf("%s\n", hostTesting::toUtf8(e.text).c_str());
            std::fflush(stdout);
            gRun.traceLine(hostTesting::describe(e), false);
        }
        else
            gRun.traceLine(hostTesting::describe(e));
        if (e.kind == HostEvent::Error)
            gRun.fault("host error: " + hostTesting::toUtf8(e.text), true);
        else if (e.kind == HostEvent::KeyinUnknown)
            gRun.fault(hostTesting::describe(e), true);
        if (e.kind == HostEvent::Error || (e.kind == HostEvent::MessageBox && !e.text.empty()))
            gRun.lastError = hostTesting::toUtf8(e.text);
    });
    hostTesting::setExitHandler([](int status) {
        std::fflush(stdout);
        gRun.sayMessageLogs();
        if (status != 0)
            std::fprintf(stderr, "qmhost: the add-in ended the process with status %d: %s\n", status,
                         gRun.lastError.empty() ? "no reason given" : gRun.lastError.c_str());
        else if (gRun.errorsLogged)
        {
            std::fprintf(stderr, "qmhost: the add-in ended the process after reporting %zu error(s) above\n",
                         gRun.errorsLogged);
            status = 1;
        }
        std::_Exit(status);
    });

    std::vector<std::wstring> args;
    args.push_back(initApps ? L"MS_INITAPPS" : L"MS_DGNAPPS");
    for (const std::string& a : appArgs)
        args.push_back(hostTesting::fromUtf8(a));

    gRun.traceLine("loading " + app + " (" + (initApps ? "non-graphical" : "graphical") + " run)");
    hostTesting::LoadResult r = hostTesting::loadApplication(app, args);
    if (r.status != 0)
    {
        std::fprintf(stderr, "qmhost: %s\n", r.error.c_str());
        return 2;
    }
    {
        std::string call = "MdlMain(\"" + app + "\"";
        for (const std::wstring& a : args)
            call += ", \"" + hostTesting::toUtf8(a) + "\"";
        gRun.traceLine(call + ") returned " + std::to_string(r.mainResult));
    }
    if (r.mainResult != 0)
        std::fprintf(stderr, "qmhost: the add-in reported a fatal start-up error: %s\n",
                     gRun.lastError.empty() ? "no reason given" : gRun.lastError.c_str());

    for (const std::string& k : keyins)
        mdlInput_sendKeyin(hostTesting::fromUtf8(k).c_str(), 0, INPUTQ_EOQ, nullptr);
    hostTesting::runQueue();
    bool scriptOk = true;
    if (!script.empty())
    {
        std::string error;
        scriptOk = hostTesting::runScript(script, &error, hostTesting::ScriptPhase::Rest);
        if (!scriptOk)
            std::fprintf(stderr, "qmhost: %s\n", error.c_str());
    }
    hostTesting::runQueue();
    gRun.traceLine(std::to_string(hostTesting::messageBoxes().size()) + " message box(es) shown, " +
                   std::to_string(hostTesting::pendingAnswers()) + " scripted answer(s) unused, " +
                   std::to_string(gRun.unanswered) + " box(es) not answered by the script");
    hostTesting::unloadApplications();
    // the cell libraries stay open for the session, as the host keeps them: closed at its end
    hostTesting::closeCellLibraries();
    gRun.sayMessageLogs();
    hostTesting::observeFileWrites(nullptr);
    std::fflush(stdout);
    if (gRun.strict && gRun.unanswered)
    {
        for (const std::string& box : gRun.unansweredBoxes)
            std::fprintf(stderr, "qmhost: not answered: %s\n", box.c_str());
        std::fprintf(stderr, "qmhost: %zu box(es) not answered by the script (--strict)\n", gRun.unanswered);
    }
    if (gRun.strict && gRun.faults)
        std::fprintf(stderr, "qmhost: %zu fault(s) above (--strict)\n", gRun.faults);
    else if (gRun.errorsLogged)
        std::fprintf(stderr, "qmhost: the add-in reported %zu error(s) above\n", gRun.errorsLogged);
    const bool failed = r.mainResult != 0 || !scriptOk || gRun.errorsLogged || (gRun.strict && (gRun.unanswered || gRun.faults));
    if (failed && !gRun.verbose)
        std::fprintf(stderr, "qmhost: the run's trace: %s\n", gRun.tracePath.c_str());
    std::fclose(gRun.trace);
    return failed ? 1 : 0;
}
