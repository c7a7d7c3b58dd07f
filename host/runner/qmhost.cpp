/* qmhost: loads the add-in as the host would and runs it headless.

   qmhost [--app LIBRARY] [--strict] [MS_INITAPPS] [-ij JOB] [-il LOG] [-icertify] [DESIGNFILE]
          [-k "KEY-IN"]... [--answers FILE]

   The add-in's MdlMain receives its own path first, then the load source ("MS_INITAPPS"
   for a non-graphical run, "MS_DGNAPPS" otherwise), then "-ijJOB", "-ilLOG", "-icertify"
   and the design file, as the host passes them. The answers file is a script (host/README.md):
   its leading answers are queued before the add-in loads, its other steps run after the
   key-ins. Everything the host shows or runs is printed as it happens, each line headed
   "qmhost: "; the texts a script prints stand alone, as they are. A box, modal dialog or
   file chooser that no script step answered is marked; with --strict it fails the run
   (exit status 1), so that a default answer cannot pass unnoticed. Exit status: 0 when
   the add-in reported no error, 1 when it did (a fatal start-up error, its reason on stderr:
   the add-in's last error output or message) or a script step failed, 2 when it could not be
   loaded or the arguments are wrong; an add-in that ends the process gives its own status,
   with the reason on stderr when it is not 0. */
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "host/testing.h"
#include "mdlDialog.h"
#include "mdlInput.h"

namespace {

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

int usage(const char* why)
{
    std::fprintf(stderr, "qmhost: %s\n"
                         "usage: qmhost [--app LIBRARY] [--strict] [MS_INITAPPS] [-ij JOB] [-il LOG] [-icertify] [DESIGNFILE]\n"
                         "              [-k \"KEY-IN\"]... [--answers FILE]\n", why);
    return 2;
}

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
    std::string app = defaultAddin();
    bool initApps = false, strict = false;
    std::vector<std::string> appArgs, keyins;
    std::string script;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc)
                return nullptr;
            (void)what;
            return argv[++i];
        };
        if (a == "--app")
        {
            const char* v = value("--app");
            if (!v) return usage("--app needs a library");
            app = v;
        }
        else if (a == "--strict")
            strict = true;
        else if (a == "--answers")
        {
            const char* v = value("--answers");
            if (!v) return usage("--answers needs a file");
            script = v;
            std::string error;
            if (!hostTesting::runScript(script, &error, hostTesting::ScriptPhase::Preamble))
                return usage(error.c_str());
        }
        else if (a == "-k")
        {
            const char* v = value("-k");
            if (!v) return usage("-k needs a key-in");
            keyins.push_back(v);
        }
        else if (a == "MS_INITAPPS" && appArgs.empty() && !initApps)
            initApps = true;
        else if (a == "-ij" || a == "-il")
        {
            const char* v = value(a.c_str());
            if (!v) return usage((a + " needs a path").c_str());
            appArgs.push_back(a + v);
        }
        else
            appArgs.push_back(a);
    }

    /* what the add-in last reported as going wrong: the reason of a fatal stop */
    static std::string lastError;
    static size_t unanswered = 0;
    hostTesting::setEventObserver([](const hostTesting::HostEvent& e) {
        using hostTesting::HostEvent;
        if ((e.kind == HostEvent::MessageBox && !e.detail.empty()) || (e.kind == HostEvent::DialogClosed && !e.detail.empty()) ||
            (e.kind == HostEvent::FileChooser && e.value))
            ++unanswered;
        if (e.kind == HostEvent::ItemText)
            std::printf("%s\n", hostTesting::toUtf8(e.text).c_str());
        else
            std::printf("qmhost: %s\n", hostTesting::describe(e).c_str());
        std::fflush(stdout);
        if (e.kind == hostTesting::HostEvent::Error ||
            (e.kind == hostTesting::HostEvent::MessageBox && !e.text.empty()))
            lastError = hostTesting::toUtf8(e.text);
    });
    hostTesting::setExitHandler([](int status) {
        std::fflush(stdout);
        if (status != 0)
            std::fprintf(stderr, "qmhost: the add-in ended the process with status %d: %s\n", status,
                         lastError.empty() ? "no reason given" : lastError.c_str());
        std::_Exit(status);
    });

    std::vector<std::wstring> args;
    args.push_back(initApps ? L"MS_INITAPPS" : L"MS_DGNAPPS");
    for (const std::string& a : appArgs)
        args.push_back(hostTesting::fromUtf8(a));

    std::printf("qmhost: loading %s (%s run)\n", app.c_str(), initApps ? "non-graphical" : "graphical");
    hostTesting::LoadResult r = hostTesting::loadApplication(app, args);
    if (r.status != 0)
    {
        std::fprintf(stderr, "qmhost: %s\n", r.error.c_str());
        return 2;
    }
    std::printf("qmhost: MdlMain(");
    std::printf("\"%s\"", app.c_str());
    for (const std::wstring& a : args)
        std::printf(", \"%s\"", hostTesting::toUtf8(a).c_str());
    std::printf(") returned %d\n", r.mainResult);
    if (r.mainResult != 0)
        std::fprintf(stderr, "qmhost: the add-in reported a fatal start-up error: %s\n",
                     lastError.empty() ? "no reason given" : lastError.c_str());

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
    std::printf("qmhost: %zu message box(es) shown, %zu scripted answer(s) unused, %zu box(es) not answered by the script\n",
                hostTesting::messageBoxes().size(), hostTesting::pendingAnswers(), unanswered);
    hostTesting::unloadApplications();
    if (strict && unanswered)
        std::fprintf(stderr, "qmhost: %zu box(es) not answered by the script (--strict)\n", unanswered);
    return r.mainResult == 0 && scriptOk && !(strict && unanswered) ? 0 : 1;
}
