#include <cwchar>
#include "comConfig.h"
#include "comLog.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlCallbacks.h"
#include "mdlFile.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxMisc.h"

#define STARTUP_LOG_SECTION TEXT("Quillmarsh Startup Log")

/* The add-in's version as the host reads it. */
extern "C" const VersionNumber mdlAppVersion = {8, 0, 1, 69};

void mainStartup_parseCommandLine(int argc, const MSWChar* argv[])
{
    bool graphics = true;
    if (argv && argc > 1 && argv[1] && wcscmp(argv[1], L"MS_INITAPPS") == 0)
        graphics = false;
    gSettings.graphicsMode = graphics;
    gSettings.iNonGraphical = graphics ? 0 : 1;
}

/* The general log closes with each outermost section; the message log stays open until here. */
static bool mainStartup_unloadProgram(int /*reason*/)
{
    if (gSettings.log.pMessageLog)
    {
        qxFile_fclose(gSettings.log.pMessageLog);
        gSettings.log.pMessageLog = nullptr;
    }
    return false;
}

extern "C" int MdlMain(int argc, const MSWChar* argv[])
{
    comLog_beginLog(STARTUP_LOG_SECTION, 0);
    if (argv && argc > 0 && argv[0])
    {
        wcsncpy(gSettings.appPath, argv[0], 1023);
        gSettings.appPath[1023] = 0;
        MSWChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH];
        mdlFile_parseName(gSettings.appPath, device, directory, nullptr, nullptr);
        mdlFile_buildName(gSettings.appDir, device, directory, nullptr, nullptr);
    }
    qxConfig_getInteger(COMLOG_VAR_DEBUG_LEVEL, &gSettings.log.iDebugLevel);
    qxMisc_getMdlAppVersionNumber(mdlSystem_getCurrMdlDesc(), &gSettings.appVersion);
    comConfig_getWeightings(&gSettings);
    mainStartup_parseCommandLine(argc, argv);
    SystemCallback::SetUnloadProgramFunction(mainStartup_unloadProgram);
    comLog_endLog(STARTUP_LOG_SECTION, 0);
    return 0;
}
