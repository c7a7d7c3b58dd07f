/* The shell's own key-ins and the programs they start. */
#include "command.h"
#include <cwchar>
#include <iterator>
#include "errorMsg.h"
#include "mdlDialog.h"
#include "qxConfig.h"
#include "qxFileSearch.h"
#include "qxTChar.h"

int command_runFileFromConfig(const TChar* variable, bool report, bool /*nameFlag*/)
{
    if (!variable)
        return QX_ERROR;
    TChar path[MAXFILELENGTH] = {};
    const bool defined = qxConfig_getString(variable, path, MAXFILELENGTH - 1) == 0;
    if (defined && path[0] && qxFile_exists(path))
    {
        for (const TChar* name : {TEXT("QUILLMARSH_INSTALL_DIR"), TEXT("_QUILLMARSH_DICT_DIR"),
                                  TEXT("_QUILLMARSH_SCRIPTS_DIR"), TEXT("_QUILLMARSH_DOWNLOAD_DICT_FILE")})
            qxConfig_setEnvDir(name);
        MSWChar quoted[MAXFILELENGTH + 3], wide[MAXFILELENGTH];
        qxTChar_towcs(wide, path, MAXFILELENGTH - 1);
        std::swprintf(quoted, std::size(quoted), L"\"%ls\"", wide);
        mdlDialog_cmdNumberQueue(false, COMMAND_NUMBER_RunProgram, quoted, nullptr);
        return QX_SUCCESS;
    }
    if (report)
    {
        MSWChar name[256], file[MAXFILELENGTH];
        qxTChar_towcs(name, variable, 255);
        qxTChar_towcs(file, path, MAXFILELENGTH - 1);
        if (defined)
            errorMsg_logMessageV(-119, 4, true,
                                 TEXT("WARNING: Couldn't find file:\n '%ls'\ndefined by configuration variable: '%ls'.\n\n")
                                     TEXT("Check that this path is correct and that the file has not been moved or deleted."),
                                 file, name);
        else
            errorMsg_logMessageV(-119, 4, true,
                                 TEXT("WARNING: The required configuration variable: '%ls' has not been defined.\n\n")
                                     TEXT("Check that Quillmarsh has been installed correctly. You may need to reinstall ")
                                     TEXT("the application."),
                                 name);
    }
    return QX_ERROR;
}
