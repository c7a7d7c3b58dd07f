/* Reading the administration configuration of the server installation. */
#include "serverConfig.h"
#include <cstdarg>
#include "comConfig.h"
#include "comLog.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxFileSearch.h"
#include "qxTChar.h"

#define ADMIN_SERVER_VERSION_VAR TEXT("_QUILLMARSH_SERVER_VERSION")
#define ADMIN_MAX_VERSION        63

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

} // namespace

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
