/* HTML reports of feature tables through the separately installed HTML exporter. */
#include "ftmHTML.h"
#include "fileCSV.h"
#include <cstring>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "fDict.h"
#include "featureTables.h"
#include "fileDictNames.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlInput.h"
#include "qxConfig.h"
#include "qxDialog.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxMiscRun.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "winCrt.h"

/* the launch command, which opens a document with its program */
#define FTMHTML_CMD_LAUNCH      0x0307000000000000ULL
#define FTMHTML_VAR_CHARS       256
#define FTMHTML_WAIT_TICKS      600
#define FTMHTML_DIALOG_ID       (-28035)
#define FTMHTML_JOB_FOLDER      L"HTML Reports"
#define FTMHTML_MAKER_ADDRESS   L"https://www.olvenna.example/quillmarsh"

namespace ftmhtml_ {

using TText = std::basic_string<TChar>;

TText asT(const std::wstring& wide)
{
    TText text(4 * wide.size() + 1, TChar(0));
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.c_str();
}

std::wstring asWide(const TChar* text)
{
    std::wstring wide(qxTChar_strlen(text) + 1, L'\0');
    qxTChar_towcs(wide.data(), text, wide.size());
    return wide.c_str();
}

std::wstring variable(const wchar_t* name)
{
    WChar value[FTMHTML_VAR_CHARS] = {};
    return qxConfig_getStringW(name, value, FTMHTML_VAR_CHARS - 1) == QX_SUCCESS ? std::wstring(value)
                                                                                   : std::wstring();
}

std::wstring inFolder(std::wstring folder, const std::wstring& name)
{
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    return folder + name;
}

/* The names of a ";" or "," list, blanks and surrounding double quotes removed. */
std::vector<std::string> splitNames(const char* tables)
{
    std::vector<std::string> names;
    const std::string all = tables ? tables : "";
    for (size_t start = 0; start <= all.size();)
    {
        size_t end = all.find_first_of(";,", start);
        if (end == std::string::npos)
            end = all.size();
        std::string name = all.substr(start, end - start);
        start = end + 1;
        const size_t first = name.find_first_not_of(" \t"), last = name.find_last_not_of(" \t");
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

/* The table's CSV file for the exporter: this table's tree below its root, with the fifteen
   columns the exporter reads and the user's other export options, never opened after. */
int writeTableCsv(const FEATURE_TABLE_INFO* info, const std::wstring& path)
{
    static const int columns[] = {2, 4, 5, 33, 6, 7, 9, 12, 14, 15, 8, 20, 27, 18, 42};
    DICTIONARY_SETTINGS_EXPORTDIALOG options = gSettings.dialog.exportDialog;
    options.iOpenFile = false;
    /* passed whole: the cache folder may hold characters the 8-bit form cannot */
    return fileCSV_exportFileW(path.c_str(), info->pRoot, false, ",", "\"", columns, nullptr,
                               int(sizeof columns / sizeof columns[0]), true, &options);
}

/* A field of the job file's table line: in double quotes, its own doubled, when it holds
   the line's separator or a quote; any other byte for byte. */
std::wstring jobField(const std::wstring& text)
{
    if (text.find_first_of(L",\"") == std::wstring::npos)
        return text;
    std::wstring quoted = L"\"";
    for (wchar_t c : text)
        quoted.append(c == L'"' ? 2 : 1, c);
    return quoted + L"\"";
}

/* Loads the tables one by one, so that a name that cannot be loaded is passed over;
   false when none is loaded. */
bool loadTables(const std::vector<std::string>& names)
{
    const std::wstring database = fileDict_wideName(gSettings.login.cDatabaseNameA);
    const std::wstring discipline = fileDict_wideName(gSettings.login.Discipline);
    bool loaded = false;
    for (const std::string& name : names)
        loaded |= featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList, name.c_str(),
                                                   database.c_str(), discipline.c_str(), 0, false) == QX_SUCCESS;
    return loaded;
}

/* The one table's name, else the store's: the database's, or in file mode (where no
   database is named) the discipline's. */
std::wstring reportName(const std::vector<std::string>& names)
{
    if (names.size() == 1)
        return fileDict_wideName(names[0].c_str());
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    return fileDict_wideName(login.Type == STORAGE_MODE_DATABASE ? login.cDatabaseNameA : login.Discipline);
}

/* Asks for the output file, starting at output; the dialog's status. */
int askOutput(std::wstring& output)
{
    WChar chosen[MAXFILELENGTH] = {};
    FileOpenParams params{};
    params.openFlags = FILEOPEN_REMEMBER_FOLDER;
    params.defaultFilter = L"*.html";
    params.filterList = L"*.html, Web Page [*.html]";
    params.title = L"Export Feature Table to HTML";
    params.dialogId = FTMHTML_DIALOG_ID;
    const int status = qxDialog_fileOpenWithParams(chosen, output.c_str(), &params);
    if (status == QX_SUCCESS)
        output = chosen;
    return status;
}

} // namespace ftmhtml_

int ftm_exportHTMLReport(const char* tables, bool askFile, bool openWhenDone, const wchar_t* outputFolder,
                         bool mergeCss)
{
    using namespace ftmhtml_;
    const std::wstring folder = outputFolder ? std::wstring(outputFolder) : variable(L"_QUILLMARSH_HTMLEXPORT_OUTDIR");
    const std::wstring exporter = variable(L"_QUILLMARSH_HTMLEXPORT_EXEFILE");
    TChar found[MAXFILELENGTH] = {};
    if (exporter.empty() || qxFile_find(found, asT(exporter).c_str(), nullptr, nullptr) != QX_SUCCESS)
    {
        errorMsg_logMessageV(-119, 4, false,
                             TEXT("ERROR: The HTML Exporting tool is not installed on this machine at:\n '%ls'.\n\n")
                                 TEXT("The HTML exporter is a tool that requires installing separately to Quillmarsh. ")
                                     TEXT("Contact Olvenna Software for more information:\n\n%ls"),
                             exporter.c_str(), FTMHTML_MAKER_ADDRESS);
        return QX_ERROR;
    }

    const std::vector<std::string> names = splitNames(tables);
    const std::wstring report = reportName(names);
    wchar_t cache[MAXFILELENGTH] = {};
    fDict_getCachePath(cache, nullptr, nullptr, nullptr, gSettings.login.Type, FTMHTML_JOB_FOLDER, nullptr, true);
    if (!cache[0])
    {
        errorMsg_logMessageV(-119, 4, false, TEXT("ERROR: The cache folder is too long to hold the HTML report's job."));
        return QX_ERROR;
    }
    const std::wstring jobFolder = cache;
    qxFile_ensurePathExists(asT(jobFolder).c_str(), true);
    const std::wstring job = inFolder(jobFolder, report + L".txt");
    std::wstring output = inFolder(folder, report + L".html");

    if (askFile || qxFile_ensurePathExists(asT(folder).c_str(), true) != QX_SUCCESS)
        if (const int status = askOutput(output); status != QX_SUCCESS)
            return status;
    if (!loadTables(names))
        return QX_ERROR;

    /* the job is written beside the old one and renamed over it once its tables are in */
    const std::wstring fresh = job + L".new";
    QXTextFile file{};
    if (qxTextFile_open(&file, asT(fresh).c_str(), QXTEXTFILE_WRITE) != QX_SUCCESS)
    {
        errorMsg_logMessageV(-119, 3, false, TEXT("ERROR: Couldn't open %s file:\n '%ls'"), TEXT("HTML Output"),
                             job.c_str());
        return QX_ERROR;
    }
    qxTextFile_putString(&file, TEXT(","), 0);
    qxTextFile_putString(&file, TEXT(";"), 0);
    qxTextFile_putString(&file, TEXT("\""), 0);
    const VersionNumber& app = gSettings.appVersion;
    const VersionNumber& host = gSettings.productVersion;
    qxTextFile_putStringV(&file, TEXT("%d.%02d.%02d, %d.%02d.%02d"), app.release, app.major, app.minor, host.release,
                          host.major, host.minor);
    bool anyFound = false, lastWritten = false;
    const std::wstring user = fileDict_wideName(gSettings.currentUser.cFullNameA);
    for (const std::string& name : names)
    {
        const FEATURE_TABLE_INFO* info = ftm_findTableByName(gSettings.tableList, fileDict_wideName(name.c_str()).c_str());
        if (!info)
            continue;
        anyFound = true;
        const std::wstring shortName = fileDict_wideName(info->cShortNameA);
        const std::wstring csv = inFolder(jobFolder, shortName + L".csv");
        lastWritten = writeTableCsv(info, csv) == QX_SUCCESS;
        if (lastWritten)
            qxTextFile_putStringV(&file, TEXT("%ls,%ls,%ls,%ls,%ls,%d,%ls"), jobField(shortName).c_str(), L"",
                                  jobField(user).c_str(), jobField(fileDict_wideName(info->cModifiedA)).c_str(),
                                  jobField(fileDict_wideName(info->cVersionA)).c_str(), int(info->iNumFeatures),
                                  jobField(csv).c_str());
    }
    qxTextFile_putString(&file, TEXT("img=noimages"), 0);
    qxTextFile_putStringV(&file, TEXT("out=%ls"), output.c_str());
    if (mergeCss)
        qxTextFile_putString(&file, TEXT("css=embed"), 0);
    const bool closed = qxTextFile_close(&file) == QX_SUCCESS;
    if (!anyFound || !lastWritten || !closed || qxFile_renameOver(asT(fresh).c_str(), asT(job).c_str()) != 0)
    {
        _wremove(fresh.c_str());
        if (anyFound && lastWritten)
            errorMsg_logMessageV(-119, 3, false, TEXT("ERROR: Couldn't write %s file:\n '%ls'"), TEXT("HTML Output"),
                                 job.c_str());
        return QX_ERROR;
    }

    /* the old report goes only now, when a new one is on its way; one that stays would
       pass for the new one should the exporter fail */
    if (qxFile_existsW(output.c_str()) &&
        qxFile_remove(asT(output).c_str(), QXFILE_FIND_FILES, false, nullptr, nullptr) != QX_SUCCESS)
    {
        errorMsg_logMessageV(-119, 3, false, TEXT("ERROR: Couldn't remove the previous HTML report:\n '%ls'"),
                             output.c_str());
        return QX_ERROR;
    }

    // the launcher splits the line at blanks outside double quotes
    const std::wstring program = L"\"" + asWide(found) + L"\"";
    const std::wstring arguments = L"\"" + job + L"\" \"0\"";
    qxMisc_runExecutable(asT(program).c_str(), asT(arguments).c_str(), true);
    if (openWhenDone)
    {
        qxFile_waitForCreation(asT(output).c_str(), FTMHTML_WAIT_TICKS);
        mdlInput_sendCommand(FTMHTML_CMD_LAUNCH, (L"\"" + output + L"\"").c_str(), INPUTQ_EOQ, gSettings.appTaskId, 1);
    }
    return QX_SUCCESS;
}
