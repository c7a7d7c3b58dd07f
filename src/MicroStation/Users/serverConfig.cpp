/* The client installation check at start-up, the client configuration and reading the
   administration configuration of the server installation. */
#include "serverConfig.h"
#include <cstdarg>
#include "comConfig.h"
#include "comLog.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxFileSearch.h"
#include "qxTChar.h"
#include "serverSetup.h"
#include "winBase.h"

#define ADMIN_SERVER_VERSION_VAR TEXT("_QUILLMARSH_SERVER_VERSION")
#define ADMIN_CLIENT_VERSION_VAR TEXT("_QUILLMARSH_CLIENT_VERSION")
#define ADMIN_MAX_VERSION        63
#define CLIENT_BIN_PATH_VAR      "QUILLMARSH_CLIENT_BIN_PATH"

namespace {

/* A path in the log's and the message boxes' text form. */
struct AdminPath
{
    TChar text[MAXFILELENGTH + 1];
    explicit AdminPath(const wchar_t* path) { qxTChar_fromwcs(text, path, MAXFILELENGTH); }
};

/* A start-up log line with the running step number; a null counter logs nothing. A line
   below the debug level takes no number, so the written numbers stay consecutive. */
void adminLogStep(Int32* step, int level, const TChar* format, ...)
{
    if (!step || !comLog_isAtLevel(level))
        return;
    va_list args;
    va_start(args, format);
    TChar text[COMLOG_MAX_TEXT + 1];
    qxTChar_vsnprintf(text, COMLOG_MAX_TEXT, format, args);
    va_end(args);
    text[COMLOG_MAX_TEXT] = 0;
    comLog_message(true, level, TEXT("%d) %s"), *step, text);
    ++*step;
}

void adminFileMissingBox(const AdminPath& config, const AdminPath& templ)
{
    errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                         TEXT("WARNING: Could not locate administration file:\n '%s'\nor template file:\n '%s'\n\n"
                              "Using default settings."),
                         config.text, templ.text);
}

/* A default folder in the installation settings' 8-bit form. */
struct InstallDefaultFolder
{
    char text[SERVERSETUP_MAX_PATH + 1];
    explicit InstallDefaultFolder(const wchar_t* folder)
    {
        TChar build[MAX_PATH];
        qxTChar_fromwcs(build, folder, MAX_PATH - 1);
        qxTChar_tombs(text, build, SERVERSETUP_MAX_PATH);
    }
};

/* The update switches, then the client and server folders (an unexpandable one takes its
   default) and the client program folder; true when all three were read. */
bool installReadClientFolders(DICTIONARY_SETTINGS_INSTALL& install)
{
    bool checkClient = true, checkServer = true;
    qxConfig_getBoolean(TEXT("QUILLMARSH_CHECK_CLIENT_UPDATES"), &checkClient);
    qxConfig_getBoolean(TEXT("QUILLMARSH_CHECK_SERVER_UPDATES"), &checkServer);
    install.bCheckClientUpdates = checkClient;
    install.bCheckServerUpdates = checkServer;

    wchar_t product[MAX_PATH], server[MAX_PATH], client[MAX_PATH];
    serverSetup_getDefaultQuillmarshPath(product, MAX_PATH);
    serverSetup_getDefaultServerPath(server, product, MAX_PATH);
    serverSetup_getDefaultClientPath(client, MAX_PATH);
    InstallDefaultFolder clientDefault(client), serverDefault(server);

    install.cClientDirA[0] = install.cServerDirA[0] = install.cClientBinPathA[0] = 0;
    bool read = qxConfig_getExpandedWithDefaultA(install.cClientDirA, SERVERSETUP_CLIENT_DIR_VAR, clientDefault.text,
                                                 nullptr, 0, false, false, false, SERVERSETUP_MAX_PATH) == QX_SUCCESS;
    read = qxConfig_getExpandedWithDefaultA(install.cServerDirA, SERVERSETUP_SERVER_DIR_VAR, serverDefault.text,
                                            nullptr, 0, false, false, false, SERVERSETUP_MAX_PATH) == QX_SUCCESS &&
           read;
    return qxConfig_getStringA(CLIENT_BIN_PATH_VAR, install.cClientBinPathA, SERVERSETUP_MAX_PATH) == QX_SUCCESS &&
           read;
}

void installLogClient(const DICTIONARY_SETTINGS_INSTALL& install, Int32* step)
{
    TChar serverVersion[ADMIN_MAX_VERSION + 1] = {}, clientVersion[ADMIN_MAX_VERSION + 1] = {};
    qxConfig_getString(ADMIN_SERVER_VERSION_VAR, serverVersion, ADMIN_MAX_VERSION);
    qxConfig_getString(ADMIN_CLIENT_VERSION_VAR, clientVersion, ADMIN_MAX_VERSION);
    adminLogStep(step, 0, TEXT("*** %s = %s"), ADMIN_SERVER_VERSION_VAR, serverVersion);
    adminLogStep(step, 0, TEXT("*** %s = %s"), ADMIN_CLIENT_VERSION_VAR, clientVersion);
    adminLogStep(step, 0, TEXT("*** %s = %hs"), TEXT(SERVERSETUP_CLIENT_DIR_VAR), install.cClientDirA);
    adminLogStep(step, 0, TEXT("*** %s = %hs"), TEXT(SERVERSETUP_SERVER_DIR_VAR), install.cServerDirA);
    adminLogStep(step, 0, TEXT("*** %s = %hs"), TEXT(CLIENT_BIN_PATH_VAR), install.cClientBinPathA);
    adminLogStep(step, 0, TEXT("*** No reconfiguration required"));
}

} // namespace

int serverConfig_checkForClientInstall(void* /*ignored*/, Int32* step)
{
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    const bool clientDefined = qxConfig_exists(TEXT(SERVERSETUP_CLIENT_DIR_VAR));
    const bool serverDefined = qxConfig_exists(TEXT(SERVERSETUP_SERVER_DIR_VAR));
    if (clientDefined && serverDefined && installReadClientFolders(install))
    {
        installLogClient(install, step);
        return SUCCESS;
    }

    /* a server that says nothing about missing clients configures them silently */
    bool ask = !serverDefined;
    if (serverDefined)
        qxConfig_getBoolean(TEXT("_QUILLMARSH_SERVER_SHOWMSG_NOCLIENT"), &ask);
    if (ask && errorMsg_logMessage(TEXT("Quillmarsh client has not been configured for this installation of "
                                        "MicroStation.\nDo it now?"),
                                   -13, MSGBOX_ICON_QUESTION, false) == ACTIONBUTTON_CANCEL)
        return QX_ERROR;
    return serverConfig_configure(serverDefined);
}

void serverConfig_updateDialog(MSDialog* dialog)
{
    if (dialog)
        mainUtility_logNotAvailable(TEXT("serverConfig_updateDialog"));
}

int serverConfig_configure(bool /*silent*/)
{
    mainUtility_logNotAvailable(TEXT("serverConfig_configure"));
    return QX_ERROR;
}

int serverConfig_readAdminConfig(const wchar_t* configFile, const wchar_t* versionFile, const wchar_t* templateFile,
                                 Int32* step)
{
    if (!configFile || !versionFile || !templateFile)
        return QX_ERROR;
    AdminPath config(configFile), version(versionFile), templ(templateFile);

    if (qxFile_existsW(configFile))
        adminLogStep(step, 2, TEXT("Found config file '%s'"), config.text);
    else if (!qxFile_existsW(templateFile))
    {
        adminLogStep(step, 0, TEXT("WARNING: Could not find either config file '%s' nor template config file '%s'"),
                     config.text, templ.text);
        adminFileMissingBox(config, templ);
        return QX_ERROR;
    }
    else
    {
        adminLogStep(step, 1, TEXT("Found template config file '%s'"), templ.text);
        if (mdlFile_copy(configFile, templateFile) != SUCCESS)
        {
            adminFileMissingBox(config, templ);
            return QX_ERROR;
        }
    }

    int result = mdlSystem_processCfgVarFile(configFile, CFGVAR_LEVEL_Application);
    if (result != SUCCESS)
        adminLogStep(step, 0, TEXT("WARNING: Error %d processing config file: %s"), result, config.text);

    if (!qxFile_existsW(versionFile))
        adminLogStep(step, 0, TEXT("Could not find version config file '%s'"), version.text);
    else
    {
        adminLogStep(step, 1, TEXT("Found version config file '%s'"), version.text);
        int versionResult = mdlSystem_processCfgVarFile(versionFile, CFGVAR_LEVEL_User);
        TChar current[ADMIN_MAX_VERSION + 1];
        if (versionResult != SUCCESS)
            adminLogStep(step, 0, TEXT("WARNING: Error %d processing version config file: %s"), versionResult,
                         version.text);
        else if (qxConfig_getString(ADMIN_SERVER_VERSION_VAR, current, ADMIN_MAX_VERSION) == QX_SUCCESS)
            adminLogStep(step, 0, TEXT("Version currently set to: %s"), current);
        else
            adminLogStep(step, 0, TEXT("WARNING: Version is not currently set."));
    }

    if (result != SUCCESS)
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                             TEXT("WARNING: Error parsing administration file:\n '%s'\n\nPlease check the syntax of "
                                  "the file to ensure there are no formatting errors.\n\nUsing default settings."),
                             config.text);
    else
    {
        comConfig_freeVariables(&gSettings);
        comConfig_getVariables(&gSettings);
    }
    return result;
}
