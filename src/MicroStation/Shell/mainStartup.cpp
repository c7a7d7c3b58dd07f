#include <cwchar>
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlFile.h"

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

extern "C" int MdlMain(int argc, const MSWChar* argv[])
{
    if (argv && argc > 0 && argv[0])
    {
        wcsncpy(gSettings.appPath, argv[0], 1023);
        gSettings.appPath[1023] = 0;
        MSWChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH];
        mdlFile_parseName(gSettings.appPath, device, directory, nullptr, nullptr);
        mdlFile_buildName(gSettings.appDir, device, directory, nullptr, nullptr);
    }
    mainStartup_parseCommandLine(argc, argv);
    return 0;
}
