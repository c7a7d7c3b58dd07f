/* The feature table editor's File commands and the flow that the file imports share. */
#include "fileImport.h"
#include <cwchar>
#include <cwctype>
#include <string>
#include "conformDialog.h"
#include "conformEngine.h"
#include "dialog.h"
#include "errorMsg.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fileCSV.h"
#include "fileDict.h"
#include "fileImportReaders.h"
#include "fteDialogAccess.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlFile.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDialog.h"
#include "qxFileSearch.h"
#include "qxMiscRun.h"
#include "qxTChar.h"
#include "toolsServices.h"

namespace {

using FileImportReader = int (*)(DICTIONARY_SETTINGS*, const MSWChar*);

/* where an argument is looked for and the chooser starts */
enum class FileImportFolder { None, Variable, ActiveDesignFolder };

// The formats below fill this by position, so a field inserted in the middle shifts the values of
// each of them. The filter list holds pairs of pattern and description, separated by commas. The
// variable stays null where the folder is not Variable, or where the caller supplies the name.
struct FileImportFormat
{
    const MSWChar* filterList;
    const MSWChar* title;
    const MSWChar* defaultPattern;
    FileImportFolder   folder;
    const MSWChar* variable;          /* FileImportFolder::Variable */
    Int32          dialogId;
    // Applies to any chooser status other than success, see the end of fileImport_choosePath.
    bool           reinitialiseOnCancel;   /* else the list boxes are refreshed */
};

/* how a body differs from the shared flow */
struct FileImportSteps
{
    // When false, a failed read still goes through conform_initialise and the list refresh, so
    // whatever a reader added before failing is shown.
    bool failureEndsAtOnce = false;
    bool markModified = true;
    bool refreshAfter = true;
    bool conformBefore = false;
};

/* each format: filter list, title, default pattern, search and start folder, chooser id, on cancel */
const FileImportFormat kFileImportBarMenu = {
    L"*.mdf,Barmenu Definition File [*.mdf]", L"Import Barmenu Definition File", L"*.mdf",
    FileImportFolder::None, nullptr, -28028, true};
// With FileImportFolder::None the argument is searched for without a folder list and the chooser
// gets an empty start folder.
const FileImportFormat kFileImportControl = {
    L"*.ctl,Enforcer Control File [*.ctl]", L"Import Enforcer Control File", L"*.ctl",
    FileImportFolder::None, nullptr, -28025, true};
const FileImportFormat kFileImportDesign = {
    L"*.DWG,AutoCAD Drawing File [*.DWG],*.DXF,AutoCAD DXF File [*.DXF],*.dgn,MicroStation Design File [*.dgn],",
    L"Import CAD File", L"*.dgn", FileImportFolder::ActiveDesignFolder, nullptr, -101, false};
// Both patterns lead to one command; fileImport_readDictionaryByExtension picks the reader once
// the path is known.
const FileImportFormat kFileImportDict = {
    L"*.dict,Feature Dictionary [*.dict],*.dct,Legacy Kestrand Dictionary [*.dct]",
    L"Import Quillmarsh Dictionary File", L"*.dict", FileImportFolder::Variable, L"_QUILLMARSH_DICT_DIR", -28012,
    true};
const FileImportFormat kFileImportGDMAscii = {
    L"*.txt,GDM ASCII Rules File [*.txt]", L"Import GDM Ascii Rules File", L"*.txt",
    FileImportFolder::Variable, L"RESYMBOL_TXTDIR", -28022, false};
const FileImportFormat kFileImportGeopak = {
    L"*.txt,Geopak D&C Mgr Text Files [*.txt]", L"Import Geopak D&C Mgr Text File", L"*.txt",
    FileImportFolder::None, nullptr, -28026, false};
const FileImportFormat kFileImportSiteMenu = {
    L"*.lst,SiteMenu Files [*.lst]", L"Import SiteMenu File", L"*.lst", FileImportFolder::None, nullptr, -28027,
    false};
const FileImportFormat kFileImportJCheck = {
    L"*.rgl,J/Check ASCII Rules File [*.rgl]", L"Import J/Check RGL Rules File", L"*.rgl",
    FileImportFolder::None, nullptr, -28029, false};
const FileImportFormat kFileImportSideBar = {
    L"*.sbm,Side Bar Menus [*.sbm]", L"Import Sidebar Menu", L"*.sbm", FileImportFolder::Variable, L"MS_APPMEN",
    -28034, false};
/* the variable is chosen when the command runs */
const FileImportFormat kFileImportSteel = {
    L"*.tbl,Steel 97 Files [*.tbl],*.stf,Structural for Triforma Files [*.stf]", L"Import Steel Definitions File",
    L"*.stf", FileImportFolder::Variable, nullptr, 0, true};

// Splits the path and rebuilds it from device and directory only: C:\maps\road.dgn gives the
// folder C:\maps.
std::wstring fileImport_folderOf(const MSWChar* path)
{
    MSWChar device[MAXFILELENGTH] = L"", directory[MAXFILELENGTH] = L"", folder[MAXFILELENGTH] = L"";
    mdlFile_parseName(path, device, directory, nullptr, nullptr);
    mdlFile_buildName(folder, device, directory, nullptr, nullptr);
    return folder;
}

// Empty when the active model has no file name; the callers then search without a folder and start
// the chooser without one.
std::wstring fileImport_activeDesignFolder()
{
    MSWChar name[MAXFILELENGTH] = L"";
    if (mdlModelRef_getFileName(mdlModelRef_getActive(), name, MAXFILELENGTH) != SUCCESS || !name[0])
        return std::wstring();
    return fileImport_folderOf(name);
}

/* The chooser has no field for a variable: the first folder of its value is the start. */
std::wstring fileImport_variableFolder(const MSWChar* variable)
{
    WString value;
    // The name is wrapped as a macro expression, so MS_APPMEN is expanded as $(MS_APPMEN). A
    // failed expansion gives an empty start folder, not an error.
    const std::wstring expression = L"$(" + std::wstring(variable) + L")";
    if (msMacro_expandMacroExpression(&value, expression.c_str(), 1) != SUCCESS)
        return std::wstring();
    std::wstring folder = value;
    // The value may list several folders: "D:\dict;E:\dict" gives "D:\dict". Without a semicolon
    // find returns npos and the whole value is kept.
    return folder.substr(0, folder.find(L';'));
}

std::wstring fileImport_trimmed(const MSWChar* text)
{
    // Null counts as empty text, since a std::wstring must not be built from a null pointer.
    std::wstring s = text ? text : L"";
    const size_t first = s.find_first_not_of(L" \t");
    // Text of blanks only ends here; going on would hand npos to substr, which throws.
    if (first == std::wstring::npos)
        return std::wstring();
    // Only the ends are trimmed: in "  a b.dct " the first kept index is 2 and the last is 8, so 7
    // characters remain, "a b.dct", with the inner blank.
    return s.substr(first, s.find_last_not_of(L" \t") - first + 1);
}

/* The argument where the format's search finds it. */
bool fileImport_locate(MSWChar* path, const std::wstring& argument, const FileImportFormat& format,
                       const MSWChar* variable)
{
    std::wstring search;
    // The search gets the variable's name, not its value; fileImport_variableFolder does the
    // expansion for the chooser only. For such a format the variable must not be null, because it
    // is assigned to a std::wstring.
    if (format.folder == FileImportFolder::Variable)
        search = variable;
    else if (format.folder == FileImportFolder::ActiveDesignFolder)
        search = fileImport_activeDesignFolder();
    /* a cut name could find another file: one too long for the search goes to the chooser */
    if (argument.size() >= MAXFILELENGTH || search.size() >= MAXFILELENGTH)
        return false;
    TChar name[MAXFILELENGTH], where[MAXFILELENGTH], found[MAXFILELENGTH];
    qxTChar_fromwcs(name, argument.c_str(), MAXFILELENGTH - 1);
    qxTChar_fromwcs(where, search.c_str(), MAXFILELENGTH - 1);
    // An empty search is passed as null, not as an empty string. The path is written only after
    // the file has been found, so a failure leaves the caller's buffer alone.
    if (qxFile_find(found, name, search.empty() ? nullptr : where, nullptr) != QX_SUCCESS)
        return false;
    qxTChar_towcs(path, found, MAXFILELENGTH - 1);
    return true;
}

/* 0 with the path to import, else the chooser's status after the refresh a cancel asks for. */
int fileImport_choosePath(MSWChar* path, const MSWChar* argument, const FileImportFormat& format,
                          const MSWChar* variable)
{
    // An argument that is not found raises no error here: control falls through to the chooser
    // just as if none had been given. The path buffer must hold MAXFILELENGTH characters.
    const std::wstring given = fileImport_trimmed(argument);
    if (!given.empty() && fileImport_locate(path, given, format, variable))
        return QX_SUCCESS;

    std::wstring start;
    if (format.folder == FileImportFolder::Variable)
        start = fileImport_variableFolder(variable);
    else if (format.folder == FileImportFolder::ActiveDesignFolder)
        start = fileImport_activeDesignFolder();
    // Value-initialised, so the fields not set below are zero.
    FileOpenParams params{};
    params.defaultFilter = format.defaultPattern;
    params.filterList = format.filterList;
    // Points into the local string, which therefore has to stay unchanged until the request has
    // returned.
    params.defaultDir = start.c_str();
    params.title = format.title;
    params.dialogId = format.dialogId;
    // fileImport_runBody passes an uninitialised buffer, so it is made an empty string before the
    // chooser sees it.
    path[0] = 0;
    const int status = qxDialog_requestSingleFileExt(path, &params);
    if (status == QX_SUCCESS)
        return QX_SUCCESS;
    // Reached for a failed request as well as for a cancel. The conform dialog is updated first,
    // then the tables are either initialised again or only their list boxes refreshed.
    conformDialog_updateDialog();
    if (format.reinitialiseOnCancel)
        featureTable_initialise();
    else
        dialog_refreshAllFeatureListBoxes();
    return status;
}


// The shared flow: check the right to edit, find the path, remember it, read, mark the table, then
// bring conform and the lists up to date. The reader gets a complete path and the global settings.
// The result is the status of the step that ended the flow, or the reader's own.
int fileImport_runBody(const MSWChar* argument, const FileImportFormat& format, FileImportReader reader,
                       const FileImportSteps& steps = FileImportSteps(), const MSWChar* variable = nullptr)
{
    /* the only guard against a locked table: its editor is read-only */
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    MSWChar path[MAXFILELENGTH];
    // A variable passed by the caller takes precedence over the one in the format.
    int status = fileImport_choosePath(path, argument, format, variable ? variable : format.variable);
    if (status != QX_SUCCESS)
        return status;
    // Stored before reading, so lastImportFile names this file even if the reader then fails. A
    // path too long to store stops the import before anything is read.
    status = fileImport_rememberFile(&gSettings, path);
    if (status != QX_SUCCESS)
        return status;
    /* taken before reading: the refill after an import may drop the list's selection */
    QXLIB_SYMBOLOGYFEATURE* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
    if (steps.conformBefore)
        conform_initialise(nullptr);
    status = reader(&gSettings, path);
    // This exit skips conform_initialise and the refresh; it suits only a reader whose failure
    // leaves nothing to show.
    if (status != QX_SUCCESS && steps.failureEndsAtOnce)
        return status;
    // With no feature selected the mark goes to the feature forest. A failed read marks nothing
    // here.
    if (status == QX_SUCCESS && steps.markModified)
        featureTable_setModifiedByFeature(gSettings.tableList, selected ? selected : gSettings.featureForest, true);
    // Also runs after a failed read that did not end the flow. With conformBefore set it is the
    // second call, one on each side of the reader.
    conform_initialise(nullptr);
    if (steps.refreshAfter)
        dialog_refreshAllFeatureListBoxes();
    return status;
}

// Chooses by extension alone, without looking at the content: DCT in any case goes to the old
// reader, everything else, including no extension, to the current one.
int fileImport_readDictionaryByExtension(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    MSWChar extension[MAXFILELENGTH] = L"";
    mdlFile_parseName(path, nullptr, nullptr, nullptr, extension);
    // Accepts the extension with or without its leading dot, so ".dct" and "dct" both become
    // "DCT".
    std::wstring upper = extension[0] == L'.' ? extension + 1 : extension;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(c));
    if (upper == L"DCT")
        return fDCT_readOldDictionary(settings, path);
    return fDict_readFeatureDictionary(settings, path);
}

std::basic_string<TChar> fileImport_tText(const MSWChar* text)
{
    // Reserves four TChars for each wide character and one for the terminator, as a character may
    // need several after conversion: "ab" gets 9. Null text is treated as empty.
    std::basic_string<TChar> out(std::wcslen(text ? text : L"") * 4 + 1, TChar(0));
    qxTChar_fromwcs(out.data(), text ? text : L"", out.size() - 1);
    // Cuts the spare room off at the terminator, so that size() matches the converted text.
    out.resize(std::char_traits<TChar>::length(out.c_str()));
    return out;
}

} // namespace

// On failure lastImportFile keeps its previous value. A null argument fails silently, a path that
// is too long with a message.
int fileImport_rememberFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    /* the CSV preview reads the file again by this name: a cut one is another file */
    const size_t length = std::wcslen(path);
    // Equality is already too long, because the terminator needs a place: a field of 260
    // characters takes a path of at most 259.
    if (length >= std::size(settings->lastImportFile))
    {
        errorMsg_logMessageV(-119, 3, false,
                             TEXT("ERROR: The file's path is too long: %d characters, at most %d.\n '%") QX_PRI_W
                                 TEXT("'"),
                             int(length), int(std::size(settings->lastImportFile) - 1), path);
        return QX_ERROR;
    }
    // The extra character is the terminator, which ends the new name even when a longer one was
    // stored before.
    std::wmemcpy(settings->lastImportFile, path, length + 1);
    return QX_SUCCESS;
}

/* ---- command bodies ---- */

int fBarMenu_importMdfFile(const MSWChar* argument)
{
    // After a failed read nothing further happens. After a successful one the table is still
    // marked and conform initialised; only the list refresh is left out.
    FileImportSteps steps;
    steps.failureEndsAtOnce = true;
    steps.refreshAfter = false;   /* the reader re-initialises the tables itself */
    return fileImport_runBody(argument, kFileImportBarMenu, fBarMenu_readMdfFile, steps);
}

int fControl_importControlFile(const MSWChar* argument)
{
    // A failed read keeps the default course, so conform and the list boxes are still brought up
    // to date after it.
    FileImportSteps steps;
    steps.markModified = false;   /* the reader marks the table before it adds anything */
    return fileImport_runBody(argument, kFileImportControl, fControl_readControlFile, steps);
}

int fDesign_importDesignFile(const MSWChar* argument)
{
    // Uses the default steps: marked as modified on success, conform and lists updated either way.
    return fileImport_runBody(argument, kFileImportDesign, fDesign_readDesignFile);
}

int fDict_importDictionary(const MSWChar* argument)
{
    // Conform is initialised before the reader runs as well as after it.
    FileImportSteps steps;
    steps.conformBefore = true;
    return fileImport_runBody(argument, kFileImportDict, fileImport_readDictionaryByExtension, steps);
}

int fGDMAscii_importGDMAsciiFile(const MSWChar* argument)
{
    return fileImport_runBody(argument, kFileImportGDMAscii, fGDMAscii_readGDMAsciiFile);
}

int fGeopak_importTextFile(const MSWChar* argument)
{
    return fileImport_runBody(argument, kFileImportGeopak, fGeopak_readTextFile);
}

int fSiteMenu_importTextFile(const MSWChar* argument)
{
    return fileImport_runBody(argument, kFileImportSiteMenu, fSiteMenu_readTextFile);
}

int fileJCheck_importRGLFile(const MSWChar* argument)
{
    return fileImport_runBody(argument, kFileImportJCheck, fileJCheck_readRGLFile);
}

int fSideBar_importSbmFile(const MSWChar* argument)
{
    return fileImport_runBody(argument, kFileImportSideBar, fSideBar_readSbmFile);
}

int fileImport_chooseSteelFile(MSWChar* path, const MSWChar* argument, const MSWChar* variable)
{
    // Shares only the choice of the path; the login check, the remembered file and the updates
    // after reading do not happen here. The variable must be given, since the format has none, and
    // a cancel initialises the tables again.
    return fileImport_choosePath(path, argument, kFileImportSteel, variable);
}

int fSettingsManager_reportDeprecated()
{
    // No file is chosen or opened: the command only reports and returns QX_ERROR each time.
    errorMsg_logMessage(TEXT("MicroStation Settings Manager files have been deprecated in MicroStation XM onwards. ")
                            TEXT("To import this file type you will need to use a version of Quillmarsh prior to v8."),
                        -119, 4, true);
    return QX_ERROR;
}

int fileImport_getTargetId()
{
    RawItemHdr* listBox = fteDialog_getListBoxP();
    // A missing list box is treated like a missing selection: both give a negative id, which
    // becomes 0, while an id such as 57 is returned unchanged.
    const int id = listBox ? featureListBox_getSelectedId(listBox, nullptr, nullptr, nullptr) : -1;
    return id < 0 ? 0 : id;
}

/* ---- key-in handlers: the rest of the key-in goes to the body; the host ignores the status ---- */

void cmd_quillmarsh_file_close(const MSWChar*)
{
    file_fileClose(true);
}

void cmd_quillmarsh_file_explore(const MSWChar* unparsed)
{
    // The converted text is a temporary that lives until the call returns, so its pointer must not
    // be kept. Null text arrives as an empty string.
    qxMisc_openInExplorer(fileImport_tText(unparsed).c_str());
}

void cmd_quillmarsh_file_import_design(const MSWChar* unparsed)
{
    // The text is passed on as typed; fileImport_choosePath trims it, and blank text opens the
    // chooser.
    fDesign_importDesignFile(unparsed);
}

void cmd_quillmarsh_file_import_celllibraries(const MSWChar* unparsed)
{
    fDesign_importCellLibraries(unparsed);
}

void cmd_quillmarsh_file_import_csv(const MSWChar* unparsed)
{
    fileCSV_importCommand(unparsed);
}

void cmd_quillmarsh_file_import_csvrun(const MSWChar* unparsed)
{
    fileCSV_importRun(unparsed);
}

void cmd_quillmarsh_file_import_dictionary(const MSWChar* unparsed)
{
    fDict_importDictionary(unparsed);
}

void cmd_quillmarsh_file_import_barmenu(const MSWChar* unparsed)
{
    fBarMenu_importMdfFile(unparsed);
}

void cmd_quillmarsh_file_import_mainmenu(const MSWChar*)
{
    // The body takes no argument, so any text typed after the key-in is ignored.
    fMainMenu_importMainMenu();
}

void cmd_quillmarsh_file_import_odbc(const MSWChar*)
{
    fODBC_importTable();
}

void cmd_quillmarsh_file_import_settingsmanager(const MSWChar*)
{
    fSettingsManager_reportDeprecated();
}

void cmd_quillmarsh_file_import_sidebar(const MSWChar* unparsed)
{
    fSideBar_importSbmFile(unparsed);
}

void cmd_quillmarsh_file_import_dgnlib(const MSWChar* unparsed)
{
    fDgnLib_importLevels(unparsed);
}

void cmd_quillmarsh_file_import_elementtemplates(const MSWChar*)
{
    fElementTemplate_importDgnLib();
}

void cmd_quillmarsh_file_import_control(const MSWChar* unparsed)
{
    fControl_importControlFile(unparsed);
}

void cmd_quillmarsh_file_import_gdmheader(const MSWChar*)
{
    fGDM_browseHeaderFile();
}

void cmd_quillmarsh_file_import_gdmascii(const MSWChar* unparsed)
{
    fGDMAscii_importGDMAsciiFile(unparsed);
}

void cmd_quillmarsh_file_import_geopak(const MSWChar* unparsed)
{
    fGeopak_importTextFile(unparsed);
}

void cmd_quillmarsh_file_import_jcheck(const MSWChar* unparsed)
{
    fileJCheck_importRGLFile(unparsed);
}

void cmd_quillmarsh_file_import_sitemenu(const MSWChar* unparsed)
{
    fSiteMenu_importTextFile(unparsed);
}

void cmd_quillmarsh_file_import_steel(const MSWChar* unparsed)
{
    fSteel_importSteelFile(unparsed);
}
