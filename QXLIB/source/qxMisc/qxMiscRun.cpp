/*
 * Starts external programs on behalf of the library. Every route ends in
 * qxMisc_startExternalApplication, which writes the command line into a temporary batch file and
 * then either sends a key-in to the host or calls the launcher. The other public functions prepare
 * or pass on that line: one expands configuration variables and first makes sure the program can
 * be found, another builds an Explorer command. A success status from the key-in route means the
 * batch file was handed over, not that the program in it succeeded.
 */
#include <cstring>
#include <string>
#include <vector>
#include "mdlHeap.h"
#include "mdlFile.h"
#include "mdlInput.h"
#include "mdlNativeWindow.h"
#include "ovLaunch.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxMisc.h"
#include "qxMSWChar.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxTextFile.h"

namespace {

typedef std::basic_string<TChar> TString;

const size_t kMessageSize = 1024;
const size_t kExplorerCommandLength = 511;
const DWORD  kErrorTextSize = 256;

std::wstring wideOf(const TChar* text)
{
#if QX_WIDE_TEXT
    return text;
#else
    MSWChar* wide = qxMSWChar_tcsDup(text);
    std::wstring out = wide ? wide : L"";
    dlmSystem_mdlFree(wide);
    return out;
#endif
}

} // namespace

int qxMisc_startExternalApplication(const TChar* command, const TChar* arguments, bool wait, bool throughKeyin, int flag)
{
    if (!command)
        return QX_ERROR;
    TChar batch[MAXFILELENGTH];
    if (qxFile_getTemporaryFilename(batch, nullptr, TEXT("BAT")) != QX_SUCCESS)
        return QX_ERROR;
    QXTextFile file;
    if (qxTextFile_open(&file, batch, QXTEXTFILE_WRITE) != QX_SUCCESS)
        return QX_ERROR;
    TString line = command;
    if (arguments)
        line += TString(TEXT(" ")) + arguments;
    // Keeps the command line itself from being printed in the console window.
    qxTextFile_putString(&file, TEXT("@echo off"), 0);
    qxTextFile_putString(&file, line.c_str(), 0);
    // Closed before the launch, so that the whole text is written out when the batch file is run.
    qxTextFile_close(&file);

    std::wstring widePath = wideOf(batch);
    /* the launcher hands back no process to wait on: a waiting run goes through the
       host's key-in, which ends with its programs */
    if (throughKeyin || wait)
    {
        /* the key-in runs exactly one quoted program; a temporary name holds no quote */
        std::wstring keyin = L"DOS \"" + widePath + L"\"";
        // Both forms lead to QX_SUCCESS below, whatever the program returns.
        if (wait)
            mdlInput_sendSynchronizedKeyin(keyin.c_str(), 1, INPUTQ_EOQ, nullptr);
        else
            mdlInput_sendKeyin(keyin.c_str(), 1, INPUTQ_EOQ, nullptr);
        return QX_SUCCESS;
    }
    wchar_t errorText[kErrorTextSize];
    return qxFile_launchApplication(widePath.c_str(), nullptr, 0, wait, flag,
                                    static_cast<HWND>(mdlNativeWindow_getMainHandle(0)), errorText);
}

int qxMisc_runExecutable(const TChar* command, const TChar* arguments, bool wait)
{
    return qxMisc_startExternalApplication(command, arguments, wait, false, 0);
}

int qxMisc_runProgram(const TChar* commandLine, bool wait, TChar* message)
{
    if (!commandLine || !*commandLine)
        return QX_ERROR;
    TChar* expanded = nullptr;
    if (qxConfig_expand(&expanded, commandLine) != QX_SUCCESS || !expanded)
        return QX_ERROR;

    /* the whole first token: a long program path is looked up as it is started */
    const size_t length = TString(expanded).size();
    std::vector<TChar> token(length + 1, 0);
    qxStringToken_getTTokenExtN(token.data(), expanded, TEXT(" "), TEXT(" "), nullptr, TEXT(" "), nullptr, TEXT("\""),
                                static_cast<int>(length));
    std::wstring unquoted = wideOf(token.data());
    std::vector<MSWChar> buffer(unquoted.begin(), unquoted.end());
    // The string's range carries no terminator, and the unquoting works in place on a terminated
    // text.
    buffer.push_back(0);
    mdlFile_unquoteString(buffer.data());
#if QX_WIDE_TEXT
    // Points into buffer, which must therefore live until the message is formatted.
    const TChar* program = buffer.data();
#else
    qxMSWChar_toMonoN(token.data(), buffer.data(), static_cast<int>(token.size()));
    const TChar* program = token.data();
#endif

    int status = qxFile_find(nullptr, program, nullptr, nullptr);
    if (status == QX_SUCCESS)
    {
        // The expanded line goes over whole, arguments included; the first token served only for
        // the lookup and the message.
        status = qxMisc_startExternalApplication(expanded, nullptr, wait, false, 0);
        if (status != QX_SUCCESS && message)
            qxTChar_snprintf(message, kMessageSize - 1, TEXT("WARNING: Command:\n '%s'\nfailed to start."), expanded);
    }
    else if (message)
        qxTChar_snprintf(message, kMessageSize - 1,
                         TEXT("WARNING: Couldn't run program:\n '%s'\n\nThe file path could not be found."), program);
    // Released on both paths, and only after the warning that may quote it has been written.
    qxConfig_free(expanded);
    return status;
}

int qxMisc_openInExplorer(const TChar* path)
{
    TString command = TEXT("explorer");
    if (path && *path)
    {
        /* the path goes in quoted, so a quote inside it could end the argument early */
        for (const TChar* p = path; *p; ++p)
            if (*p == TEXT('"'))
                return QX_ERROR;
        // A folder is opened itself, while another path is shown selected in its folder:
        // C:\work\a.dgn gives explorer /E,/SELECT,"C:\work\a.dgn".
        if (qxFile_pathIsDirectory(path))
            command += TString(TEXT(" \"")) + path + TEXT("\"");
        else
            command += TString(TEXT(" /E,/SELECT,\"")) + path + TEXT("\"");
        // A longer command is refused, not cut, because cutting would lose the closing quote.
        if (command.size() > kExplorerCommandLength)
            return QX_ERROR;
    }
    return qxMisc_startExternalApplication(command.c_str(), nullptr, false, false, 0);
}
