/* The shell's own key-ins and the programs they start. */
#include "command.h"
#include <climits>
#include <cstdarg>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>
#include "dialog.h"
#include "dialogResources.h"
#include "dialogText.h"
#include "draftDialog.h"
#include "conformDialog.h"
#include "toolsFeature.h"
#include "conformEngine.h"
#include "fDict.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "mainHooks.h"
#include "serverSetup.h"
#include "errorMsg.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "menu.h"
#include "server.h"
#include "users.h"
#include "mdlDialog.h"
#include "mdlDim.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlFence.h"
#include "mdlOutput.h"
#include "mdlState.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxLevel.h"
#include "qxStringDynamic.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxMisc.h"
#include "qxSelect.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "qxView.h"

namespace {

// Carries out the shell's key-ins: starting programs and scripts, toggling auto-login and
// auto-start, folding feature folders, picking levels, selecting elements, exporting configuration
// and clearing filters. A handler receives the rest of the key-in as wide text, which textOf
// copies into the TChar strings the library calls take and wideOf turns back for the host.
// Handlers share gSettings and read or change it directly. Programs start either through library
// calls made on the spot, whose failure can be reported here, or through the host's command queue,
// where a handler learns nothing of the outcome.
typedef std::basic_string<TChar> TString;

// Excludes the terminator, so the buffer is declared one larger.
const size_t kMarkerChars = 511;

/* The key-in's text whole: a cut one would run or name something else. */
TString textOf(const MSWChar* unparsed)
{
    if (!unparsed)
        return TString();
    const size_t n = std::wcslen(unparsed);
    // The zero fill and the extra place guarantee a terminator after n characters.
    std::vector<TChar> buffer(n + 1, 0);
    qxTChar_fromwcs(buffer.data(), unparsed, n);
    return buffer.data();
}

/* The argument with its variables expanded, whole; as typed when nothing expands. */
TString command_expanded(const TString& argument)
{
    TChar* expanded = nullptr;
    TString out = argument;
    // Copied into out before the buffer is released below.
    if (qxConfig_expand(&expanded, argument.c_str()) == QX_SUCCESS && expanded && expanded[0])
        out = expanded;
    qxConfig_free(expanded);
    return out;
}

TString trimmed(const TString& text)
{
    size_t first = text.find_first_not_of(TEXT(" \t"));
    // A text of blanks ends here; past it the last non-blank is sure to exist. "  ab " gives first
    // 2, last 3 and a length of 2.
    if (first == TString::npos)
        return TString();
    return text.substr(first, text.find_last_not_of(TEXT(" \t")) - first + 1);
}

std::wstring wideOf(const TString& text)
{
    std::vector<WChar> buffer(text.size() + 1, 0);
    qxTChar_towcs(buffer.data(), text.c_str(), text.size());
    return buffer.data();
}

/* A host message box with the formatted text; the answer. */
int messageBox(int boxId, int icon, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    const TString text = qxTChar_vformatString(format, args);
    va_end(args);
    return mdlDialog_openMessageBox(boxId, wideOf(text).c_str(), icon);
}

} // namespace

/* ---- running programs ---- */

int command_runFileFromConfig(const TChar* variable, bool report, bool /*nameFlag*/)
{
    if (!variable)
        return QX_ERROR;
    // Zero-filled because the warning below converts path even when the variable was not found.
    TChar path[MAXFILELENGTH] = {};
    const bool defined = qxConfig_getString(variable, path, MAXFILELENGTH - 1) == 0;
    if (defined && path[0] && qxFile_exists(path))
    {
        // Done before the program is queued, so these directories are in place when it starts.
        for (const TChar* name : {TEXT("QUILLMARSH_INSTALL_DIR"), TEXT("_QUILLMARSH_DICT_DIR"),
                                  TEXT("_QUILLMARSH_SCRIPTS_DIR"), TEXT("_QUILLMARSH_DOWNLOAD_DICT_FILE")})
            qxConfig_setEnvDir(name);
        // The extra places cover the two quotes and the terminator.
        MSWChar quoted[MAXFILELENGTH + 3], wide[MAXFILELENGTH];
        qxTChar_towcs(wide, path, MAXFILELENGTH - 1);
        std::swprintf(quoted, std::size(quoted), L"\"%ls\"", wide);
        // Success means the command was queued, not that the program ran.
        mdlDialog_cmdNumberQueue(false, COMMAND_NUMBER_RunProgram, quoted, nullptr);
        return QX_SUCCESS;
    }
    if (report)
    {
        MSWChar name[256], file[MAXFILELENGTH];
        qxTChar_towcs(name, variable, 255);
        qxTChar_towcs(file, path, MAXFILELENGTH - 1);
        // A variable defined as an empty text takes the first message, with an empty file name.
        if (defined)
            errorMsg_logMessageV(-119, 4, true,
                                 TEXT("WARNING: Couldn't find file:\n '%ls'\ndefined by configuration variable: ")
                                     TEXT("'%ls'.\n\nCheck that this path is correct and that the file has not been ")
                                     TEXT("moved or deleted."),
                                 file, name);
        else
            errorMsg_logMessageV(-119, 4, true,
                                 TEXT("WARNING: The required configuration variable: '%ls' has not been ")
                                     TEXT("defined.\n\nCheck that Quillmarsh has been installed correctly. You may ")
                                     TEXT("need to reinstall the application."),
                                 name);
    }
    return QX_ERROR;
}

/* The line through qxMisc_runProgram; its warning, when it gives one, is shown. */
static int command_runLine(const TString& line, bool wait)
{
    TChar message[1024] = TEXT("");
    int status = qxMisc_runProgram(line.c_str(), wait, message);
    // A failure without a message stays silent here and shows just in the returned status.
    if (status != QX_SUCCESS && message[0])
        errorMsg_logInfoSmall(message);
    return status;
}

void command_runProgram(const MSWChar* unparsed)
{
    command_runLine(textOf(unparsed), false);
}

void command_runProgramWait(const MSWChar* unparsed)
{
    command_runLine(textOf(unparsed), true);
}

void command_launchExternal(const MSWChar* unparsed)
{
    TString argument = textOf(unparsed);
    const TString expanded = command_expanded(argument);
    // The warning quotes the expanded text, as that is what was tried.
    if (qxMisc_startExternalApplication(expanded.c_str(), nullptr, false, true, 0) != QX_SUCCESS)
        errorMsg_logInfoSmall(
            qxTChar_formatString(TEXT("WARNING: Command:\n '%s'\nfailed to start."), expanded.c_str()).c_str());
}

/* A path the "DOS" key-in cannot carry as one quoted word, or that could end it early. */
static bool command_unsafeScriptPath(const TString& path)
{
    for (TChar c : path)
    {
        // Through the unsigned type a character above 0x7f cannot turn negative and pass for a
        // control character.
        unsigned code = static_cast<std::make_unsigned_t<TChar>>(c);
        // A quote would close the quoted word early, and the host takes ';' as the end of one
        // key-in and the start of the next.
        if (c == TEXT('"') || c == TEXT(';') || code < 0x20 || code == 0x7f)
            return true;
    }
    return false;
}

void command_runScript(const MSWChar* unparsed)
{
    TString name = trimmed(textOf(unparsed));
    TChar found[MAXFILELENGTH] = TEXT("");
    // The path is tested twice, as typed and again as found, since the search can add a directory
    // with characters of its own. A rejected path and a missing file share one warning.
    if (name.empty() || command_unsafeScriptPath(name) ||
        qxFile_find(found, name.c_str(), TEXT("_QUILLMARSH_SCRIPTS_DIR"), nullptr) != QX_SUCCESS ||
        command_unsafeScriptPath(found))
    {
        errorMsg_logInfo(
            qxTChar_formatString(
                TEXT("WARNING: Could not find script file:\n '%s' to launch.\n\nCheck that the configuration ")
                    TEXT("variable 'Quillmarsh_SCRIPTS' has been set correctly, and that the file exists in ")
                        TEXT("this directory."),
                name.c_str())
                .c_str());
        return;
    }
    std::wstring keyin = L"DOS \"" + wideOf(found) + L"\"";
    // Sent to the host as a key-in, so the script's outcome does not come back here.
    mdlInput_sendKeyin(keyin.c_str(), 1, INPUTQ_EOQ, nullptr);
}

void command_restartCurrentCommand(const MSWChar* /*unparsed*/)
{
    mdlState_restartCurrentCommand();
}

void command_unload(const MSWChar* /*unparsed*/)
{
    // Queued rather than carried out here, because the task to unload is the one this code runs
    // in.
    mdlDialog_cmdNumberQueue(false, CMD_MDL_UNLOAD, nullptr, gSettings.appTaskId);
}

/* ---- auto-login and auto-start ---- */

void command_toggleAutoLogin(const MSWChar* /*unparsed*/)
{
    // Without a login the connect dialog comes first, and giving it up leaves the setting alone.
    if (!loginDialog_loggedIn() && server_openConnectDialog() != QX_SUCCESS)
        return;
    // Starts as false, so a variable that yields no value leaves the toggle disabled.
    bool userDefined = false;
    qxConfig_getBoolean(TEXT("_QUILLMARSH_AUTOLOGIN_USERDEFINED"), &userDefined);
    if (!userDefined)
    {
        TString text = TEXT("The Auto-Login toggle has been disabled in the current workspace.");
        // Users without the administrator right learn that the toggle is disabled but not which
        // variable controls it.
        if (gSettings.currentUser.iRights & USERS_RIGHT_Administrator)
            text += TEXT("\n\nModify the workspace variable '_QUILLMARSH_AUTOLOGIN_USERDEFINED' to enable this option.");
        mdlDialog_openMessageBox(MSGBOX_OK_97, wideOf(text).c_str(), MSGBOX_ICON_CRITICAL);
        return;
    }
    // A value other than 1 counts as manual login.
    if (gSettings.login.AutoLogin == 1)
    {
        if (mdlDialog_openMessageBox(MSGBOX_YESNO_121,
                                     L"Quillmarsh is currently set to login to the database automatically.\n"
                                     L"Do you wish to turn Auto-Login 'OFF' ?",
                                     MSGBOX_ICON_QUESTION) == ACTIONBUTTON_YES)
            gSettings.login.AutoLogin = 0;
    }
    else if (mdlDialog_openMessageBox(MSGBOX_YESNO_121,
                                      L"Quillmarsh is currently set for manual login.\n"
                                      L"Do you wish to turn Auto-Login 'ON' so that the database is connected to "
                                      L"automatically ?",
                                      MSGBOX_ICON_QUESTION) == ACTIONBUTTON_YES)
        gSettings.login.AutoLogin = 1;
    // Set from the stored value whatever the answer was, so menu and setting agree after a No as
    // well.
    menu_setItemMark(menu_getAutoLoginSearchId(), gSettings.login.AutoLogin == 1);
}

/* The box telling that the workspace decides auto-start. */
static void command_autoStartLocked(bool locked, int level)
{
    if (locked)
        mdlDialog_openMessageBox(MSGBOX_OK_97,
                                 L"Auto-Start has been locked by the active workspace.\nTo change this setting, you "
                                 L"will need to edit the variable: '_USTN_FIRSTDGNFILE' in your workspace "
                                 L"configuration files.",
                                 MSGBOX_ICON_INFORMATION);
    else
        messageBox(MSGBOX_OK_97, MSGBOX_ICON_INFORMATION,
                   TEXT("Auto-Start has been set by the active workspace at the %s level.\nTo change this setting, ")
                       TEXT("you will need to edit the variable: '_USTN_FIRSTDGNFILE' in your workspace ")
                       TEXT("configuration files."),
                   qxConfig_getConfigLevelName(level));
}

/* The box telling that the marker file, which decides auto-start, could not be changed;
   shown quiet or not, since nothing changed. */
static void command_autoStartNotChanged(bool turningOn, const TChar* marker)
{
    messageBox(MSGBOX_OK_97, MSGBOX_ICON_CRITICAL,
               turningOn ? TEXT("Auto-Start could not be turned on: the file '%s' could not be deleted.")
                         : TEXT("Auto-Start could not be turned off: the file '%s' could not be written."),
               marker);
}

// The marker file means "off": turning auto-start on deletes it and turning it off writes it. The
// menu mark changes after the file has been dealt with, so it does not show a state that could not
// be reached. An argument starting with Q drops the question and the ordinary notices when turning
// off, but not the question when turning on.
void command_toggleAutoStart(const MSWChar* unparsed)
{
    TString argument = trimmed(textOf(unparsed));
    const bool quiet = !argument.empty() && (argument[0] == TEXT('Q') || argument[0] == TEXT('q'));
    bool locked = false;
    int level = CFGVAR_LEVEL_User;
    const bool autoStart = menu_checkIfAutoStart(&locked, &level);
    // A value set above the application level would override what is defined below, and the
    // default marker path is built on QUILLMARSH_CLIENT_DIR.
    if (locked || level > CFGVAR_LEVEL_Application || !qxConfig_exists(TEXT("QUILLMARSH_CLIENT_DIR")))
    {
        if (!quiet)
            command_autoStartLocked(locked, level);
        return;
    }
    TChar marker[kMarkerChars + 1] = TEXT("");
    if (qxConfig_getExpandedWithDefault(marker, TEXT("QUILLMARSH_STARTUP_FILE"),
                                        TEXT("$(QUILLMARSH_CLIENT_DIR)Config/$(QUILLMARSH_CURRENT_CAD_PLATFORM) Startup.cfg"),
                                        nullptr, CFGVAR_LEVEL_Application, false, false, false,
                                        kMarkerChars) != QX_SUCCESS ||
        !marker[0])
        return;

    if (!autoStart)
    {
        if (mdlDialog_openMessageBox(MSGBOX_YESNO_121,
                                     L"Quillmarsh is currently set to start manually.\nDo you wish to turn Auto-Start on ?",
                                     MSGBOX_ICON_QUESTION) != ACTIONBUTTON_YES)
            return;
        qxFile_remove(marker, 0, false, nullptr, nullptr);
        // Existence is tested instead of the removal's result, so a marker that was already gone
        // counts as success.
        if (qxFile_exists(marker))
        {
            command_autoStartNotChanged(true, marker);
            return;
        }
        menu_setItemMark(menu_getAutoStartSearchId(), true);
        mdlDialog_openMessageBox(MSGBOX_OK_97, L"Quillmarsh will now start automatically in every workspace.",
                                 MSGBOX_ICON_INFORMATION);
        /* the list is the host's and other applications': read and written whole */
        if (TChar* list = qxConfig_getExpandedCfgVar(TEXT("_USTN_FIRSTDGNFILE")))
        {
            // Appended as a further entry: "A" becomes "A;QUILLMARSH". When no list comes back,
            // nothing is defined.
            const TString extended = TString(list) + TEXT(";QUILLMARSH");
            dlmSystem_mdlFree(list);
            qxConfig_defineCfgVar(TEXT("_USTN_FIRSTDGNFILE"), extended.c_str(), CFGVAR_LEVEL_Application);
        }
        return;
    }
    if (!quiet && mdlDialog_openMessageBox(MSGBOX_YESNO_121,
                                           L"Quillmarsh is currently set to start automatically.\nDo you wish to turn "
                                           L"Auto-Start off ?",
                                           MSGBOX_ICON_QUESTION) != ACTIONBUTTON_YES)
        return;
    QXTextFile file;
    bool written = qxTextFile_open(&file, marker, QXTEXTFILE_WRITE) == QX_SUCCESS;
    if (written)
    {
        written = qxTextFile_putString(&file,
                                       TEXT("# The presence of this file indicates that Auto-Start of Quillmarsh has ")
                                           TEXT("been disabled for this user."),
                                       0) == QX_SUCCESS;
        // The close stands first in the condition so that it runs even after a failed write; the
        // other way round a failure would leave the file open.
        written = qxTextFile_close(&file) == QX_SUCCESS && written;
    }
    if (!written)
    {
        qxFile_remove(marker, 0, false, nullptr, nullptr);   /* a cut marker would still say "off" */
        command_autoStartNotChanged(false, marker);
        return;
    }
    menu_setItemMark(menu_getAutoStartSearchId(), false);
    menu_removeStartupVars();
    if (!quiet)
    {
        std::wstring text = L"Quillmarsh will now require manual loading via keyin:\n\nMDL LOAD " +
                            std::wstring(gSettings.appTaskId) +
                            L"\n\nor through the 'Utilities > MDL Applications' dialog box.";
        mdlDialog_openMessageBox(MSGBOX_OK_119, text.c_str(), MSGBOX_ICON_INFORMATION);
    }
}

/* ---- feature list folders ---- */

static int command_setFolder(QXLIB_SYMBOLOGYFEATURE* node, void* open)
{
    // Nodes that are not groups are passed over; open must point to a bool, as both callers
    // supply.
    if (feature_isGroup(node))
        featureFunc_setFolderOpen(node, *static_cast<bool*>(open));
    return 0;
}

void command_collapseAllFolders(const MSWChar* /*unparsed*/)
{
    QXLIB_SYMBOLOGYFEATURE* start = gSettings.featureForest;
    /* with one table its root stays open, or its list would show nothing but the root */
    if (start && !start->pNext)
        start = start->pFirstChild;
    bool open = false;
    // A lone root without children makes start null, which leaves nothing to close.
    if (start)
        featureTable_modifyFeatureList(start, command_setFolder, &open);
    dialog_refreshAllFeatureListBoxes();
}

void command_expandAllFolders(const MSWChar* /*unparsed*/)
{
    bool open = true;
    // Opening takes the whole forest, a lone root included, so the exception made for closing is
    // not needed.
    if (gSettings.featureForest)
        featureTable_modifyFeatureList(gSettings.featureForest, command_setFolder, &open);
    dialog_refreshAllFeatureListBoxes();
}

/* ---- level lists ---- */

static int command_levelListRows(RawItemHdr* listBox)
{
    // The list model is asked first and the string list serves as fallback; a box with neither
    // counts 0 rows, so the selection loop does nothing.
    if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
        return mdlListModel_getRowCount(model);
    if (StringList* list = mdlDialog_listBoxGetStrListP(listBox))
        return static_cast<int>(mdlStringList_size(list));
    return 0;
}

/* mode 0 none, 1 all, 2 inverted */
static void command_levelListSelect(int mode)
{
    RawItemHdr* listBox = dialog_getListBoxFromLevelList();
    if (!listBox)
        return;
    int rows = command_levelListRows(listBox);
    for (int row = 0; row < rows; ++row)
    {
        // Inversion takes column 0 as the state of the whole row and reads it before the call
        // below changes that row.
        bool select = mode == 1 || (mode == 2 && !mdlDialog_listBoxCellIsSelected(listBox, row, 0));
        mdlDialog_listBoxSelectCells(listBox, row, row, 0, INT_MAX, select, false);   /* every column */
    }
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
}

/* The names of the model's levels shown in the active view, as the level dialog keeps its
   levels: its hook reads the text as names. */
void command_levelListFromView(const MSWChar* /*unparsed*/)
{
    DICTIONARY_SETTINGS_PICKERS& pickers = gSettings.dialog.pickers;
    DgnModelRefP model = mdlModelRef_getActive();
    BitMask* ids = nullptr;
    if (!model || mdlBitMask_create(&ids, false) != SUCCESS || !ids)
        return;
    int shown = 0, total = 0;
    LevelIterator* it = mdlLevelIterator_create(model);
    // A failed iterator yields LEVEL_NULL_ID at once, which skips the loop and leaves both counts
    // at 0.
    for (LevelId id = it ? mdlLevelIterator_getFirst(it) : LEVEL_NULL_ID; id != LEVEL_NULL_ID;
         id = mdlLevelIterator_getNext(it))
    {
        ++total;
        if (id > 0 && qxLevel_isLevelDisplayed(model, tcb->lstvw, id))
        {
            mdlBitMask_ensureCapacity(ids, UInt32(id));
            // Bits count from 0 and level ids from 1, so level 1 sets bit 0; the id > 0 test above
            // keeps the subtraction from wrapping.
            mdlBitMask_setBit(ids, UInt32(id) - 1, true);
            ++shown;
        }
    }
    mdlLevelIterator_free(&it);
    wchar_t* names = nullptr;
    const int st = qxLevel_buildNamesFromIDMask(&names, ids, model, pickers.levelListOptions[0] != 0);
    // Released before the status is looked at, so the early return does not leak it.
    mdlBitMask_free(&ids);
    // On failure the previous list and counts stay as they were.
    if (st != QX_SUCCESS)
    {
        qxStringDynamic_freeW(&names);
        return;
    }
    /* a list longer than the field keeps the whole names that fit */
    std::wstring list = names ? names : L"";
    qxStringDynamic_freeW(&names);
    const size_t room = std::size(pickers.cLevelMap) - 1;
    if (list.size() > room)
    {
        // The search starts at room itself, so a name ending exactly there is kept: with room 5,
        // "AB,CD,EF" is cut at the comma in place 5 to "AB,CD". A first name too long for the
        // field leaves an empty list.
        const size_t cut = list.rfind(L',', room);
        list.resize(cut == std::wstring::npos ? 0 : cut);
    }
    std::wcscpy(pickers.cLevelMap, list.c_str());
    // The counts describe the model, not the text, so they can exceed the names kept above.
    pickers.iLevelsSelected = shown;
    pickers.iLevelsTotal = total;
    // With the dialog closed the values simply wait in the settings.
    if (MSDialog* db = mdlDialog_find(DIALOGID_LevelMap, nullptr))
        mdlDialog_itemsSynch(db);
}

void command_checkLevelDisplayed(const MSWChar* unparsed)
{
    std::wstring name = wideOf(trimmed(textOf(unparsed)));
    DgnModelRefP model = mdlModelRef_getActive();
    LevelId level = 0;
    bool displayed = false;
    if (!name.empty() && model && mdlLevel_getIdFromName(&level, model, 0, name.c_str()) == SUCCESS)
        mdlView_getLevelDisplay(&displayed, model, gSettings.dialog.conform.iWindow, level, 0);
}

void command_levelListSelectAll(const MSWChar*) { command_levelListSelect(1); }
void command_levelListSelectNone(const MSWChar*) { command_levelListSelect(0); }
void command_levelListSelectInvert(const MSWChar*) { command_levelListSelect(2); }

/* ---- element selection ---- */

/* The first of the active model and its loaded references that holds the element; the
   element and its position are read. byId: the key is an element id, else a position. */
static DgnModelRefP command_findElement(MSElement* el, UInt32* filePos, UInt64 key, bool byId)
{
    DgnModelRefP active = mdlModelRef_getActive();
    if (!active)
        return nullptr;
    // The active model stands first, so it wins when a reference holds the same id or position.
    std::vector<DgnModelRefP> models{active};
    ModelRefIteratorP it = nullptr;
    if (mdlModelRefIterator_create(&it, active, MRITERATE_LoadedRefs, -1) == SUCCESS)
    {
        // Leaves out the active model should the iterator return it, as it is already in the list.
        for (DgnModelRefP model = mdlModelRefIterator_getFirst(it); model; model = mdlModelRefIterator_getNext(it))
            if (model != active)
                models.push_back(model);
        mdlModelRefIterator_free(&it);
    }
    for (DgnModelRefP model : models)
    {
        // The same file position can be readable in more than one model; the first hit decides.
        if (byId ? mdlAssoc_getElement(el, filePos, static_cast<ElementId>(key), model) == SUCCESS
                 : mdlElement_read(el, model, static_cast<UInt32>(key)) == SUCCESS)
        {
            // The lookup by id fills in filePos; the read by position has to set it here.
            if (!byId)
                *filePos = static_cast<UInt32>(key);
            return model;
        }
    }
    return nullptr;
}

static void command_selectElement(const MSWChar* unparsed, bool byId, bool wholeDescriptor)
{
    TString argument = trimmed(textOf(unparsed));
    if (argument.empty())
        return;
    std::wstring wide = wideOf(argument);
    UInt64 key = byId ? static_cast<UInt64>(static_cast<UInt32>(std::wcstol(wide.c_str(), nullptr, 10)))
                      : std::wcstoull(wide.c_str(), nullptr, 10);
    // a file position is 32 bits: a larger number (or a negative one) names no element
    if (!byId && (key > 0xFFFFFFFFULL || wide.find(L'-') != std::wstring::npos))
        return;
    MSElement el;
    UInt32 filePos = 0;
    DgnModelRefP model = command_findElement(&el, &filePos, key, byId);
    if (!model)
        return;
    qxSelect_addElement(filePos, model, true);
    const DICTIONARY_SETTINGS_CONFORM& view = gSettings.dialog.conform;
    MSElementDescr* dscr = nullptr;
    // When the descriptor cannot be read, the view falls back to the single element already in el.
    if (wholeDescriptor && mdlElmdscr_read(&dscr, filePos, model, false, nullptr) > 0 && dscr)
    {
        qxView_windowElmDescrP(dscr, view.dZoomFactor, view.dMinimumRange, view.iWindow, model);
        // The descriptor belongs to this function after the read and is freed once the view has
        // used it.
        mdlElmdscr_freeAll(&dscr);
    }
    else
        qxView_windowElement(&el, view.dZoomFactor, view.dMinimumRange, view.iWindow, 0);
}

// The three key-ins differ in two switches: whether the number is an id or a file position, and
// whether the view fits the whole descriptor or the element alone.
void command_selectElementById(const MSWChar* unparsed) { command_selectElement(unparsed, true, false); }
void command_selectElementByPosition(const MSWChar* unparsed) { command_selectElement(unparsed, false, false); }
void command_zoomElementByPosition(const MSWChar* unparsed) { command_selectElement(unparsed, false, true); }

/* ---- configuration export ---- */

void command_exportConfiguration(const MSWChar* unparsed)
{
    TString pattern = trimmed(textOf(unparsed));
    if (pattern.empty())
        pattern.assign(1, TEXT('*'));   /* the literal's assignment trips a false -Wrestrict in some unity groupings */
    MSWChar path[MAXFILELENGTH] = L"";
    FileOpenParams params{};
    params.defaultFile = L"*.cfg";
    params.defaultFilter = L"*.cfg";
    params.filterList = L"*.cfg,Configuration File [*.cfg]";
    params.title = L"Export Current Configuration";
    // A cancelled dialog ends the command here, before a file is written.
    if (mdlDialog_fileCreateExt(path, &params) != SUCCESS || !path[0])
        return;
    TChar file[MAXFILELENGTH];
    qxTChar_fromwcs(file, path, MAXFILELENGTH - 1);
    if (qxConfig_outputSubset(file, pattern.c_str(), nullptr, 3, false, false, false) != QX_SUCCESS)
        return;
    // The exported file is itself passed as the command, quoted so that blanks in its path do not
    // split it.
    command_runLine(TString(TEXT("\"")) + file + TEXT("\""), false);
}

/* ---- the host in debug mode ---- */

/* The expanded value of the variable, or empty when it is undefined. */
static std::wstring command_variable(const TChar* name)
{
    TChar value[MAXFILELENGTH] = TEXT("");
    if (qxConfig_getString(name, value, MAXFILELENGTH - 1) != QX_SUCCESS)
        return std::wstring();
    return wideOf(value);
}

/* The host's own command line: its program and the workspace options of this session. */
static std::wstring command_hostCommandLine()
{
    // Without a configured name ustation.exe is the fallback; draft.exe is chosen when _MSDRAFT
    // exists and _MICROSTATION does not.
    std::wstring program = command_variable(TEXT("_USTN_PRODUCT_FILEBASENAME"));
    if (!program.empty())
        program += L".exe";
    else if (qxConfig_exists(TEXT("_MICROSTATION")) || !qxConfig_exists(TEXT("_MSDRAFT")))
        program = L"ustation.exe";
    else
        program = L"draft.exe";
    // _ROOTDIR is joined without a separator and so has to end in one.
    std::wstring line = L"\"" + command_variable(TEXT("_ROOTDIR")) + program + L"\"";
    // Set once -wc or -wr is written, and then keeps the project from being given as a
    // configuration file.
    bool optionAdded = false;
    std::wstring config = command_variable(TEXT("MS_CONFIG"));
    std::wstring workspaceRoot = command_variable(TEXT("_USTN_WORKSPACEROOT"));
    if (!config.empty())
    {
        line += L" -wc\"" + config + L"\"";
        optionAdded = true;
    }
    else if (workspaceRoot != command_variable(TEXT("_USTN_INSTALLED_WORKSPACEROOT")))
    {
        // A root equal to the installed one is left out, as it needs no option.
        line += L" -wr\"" + workspaceRoot + L"\"";
        optionAdded = true;
    }
    std::wstring projectsRoot = command_variable(TEXT("_USTN_PROJECTSROOT"));
    std::wstring projectCfg = command_variable(TEXT("_USTN_PROJECTCFG"));
    // The project file is named by path when the projects lie outside the workspace root:
    // "D:/jobs/" does not begin with "C:/ws/", so -wp gets the file. With "C:/ws/projects/" the
    // prefix matches and the project name is used.
    if (!optionAdded && !projectCfg.empty() && projectsRoot.compare(0, workspaceRoot.size(), workspaceRoot) != 0)
        line += L" -wp\"" + projectCfg + L"\"";
    else if (std::wstring project = command_variable(TEXT("_USTN_PROJECTNAME")); !project.empty())
        line += L" -wp" + project;
    std::wstring userCfg = command_variable(TEXT("_USTN_USERCFG"));
    std::wstring userFolder = command_variable(TEXT("_USTN_USER"));
    // The same idea for the user: a configuration file outside the user folder is given by path,
    // otherwise the user name is enough.
    if (!userCfg.empty() && (userFolder.empty() || userCfg.compare(0, userFolder.size(), userFolder) != 0))
        line += L" -wu\"" + userCfg + L"\"";
    else if (std::wstring user = command_variable(TEXT("_USTN_USERNAME")); !user.empty())
        line += L" -wu" + user;
    return line;
}

void command_launchHostDebug(const MSWChar* /*unparsed*/)
{
    const int maxChars = 511;
    std::wstring line = command_hostCommandLine();
    /* offered whole: the prompt refuses a line longer than it takes rather than run it cut */
    std::vector<wchar_t> text(std::max<size_t>(line.size(), maxChars) + 1, 0);
    // The zero-filled buffer is at least one longer than the line, so the copy stays terminated.
    line.copy(text.data(), line.size());
    DIALOG_TEXTPROMPT prompt{};
    prompt.title = L"MicroStation Launch Parameters";
    prompt.prompt = L"Please ensure that the path to MicroStation is correct below, and that the command line "
                    L"arguments match the same ones you use to launch MicroStation from your desktop or Start Menu "
                    L"shortcut.";
    prompt.labels[0] = L"Target:";
    // What comes back is the line as the user edited it, replacing the built one; cancelling ends
    // the command before anything starts.
    if (dialog_getTextModal(text.data(), maxChars, &prompt) != QX_SUCCESS)
        return;
    line = text.data();
    // A blank is needed so that -debug becomes a word of its own.
    if (line.empty() || line.back() != L' ')
        line += L' ';
    line += L"-debug";
    std::vector<TChar> command(line.size() + 1, 0);
    qxTChar_fromwcs(command.data(), line.c_str(), line.size());
    if (command_runLine(command.data(), true) != QX_SUCCESS)
        return;
    if (mdlDialog_openMessageBox(MSGBOX_OKCANCEL_112,
                                 L"The MicroStation debug log is currently being created. When the process is "
                                 L"finished:\n1) Press any key to close the output window.\n2) Once the output is "
                                 L"closed, click 'OK' to open the debug log in your default text editor, or click "
                                 L"'Cancel' to skip viewing the output file.",
                                 MSGBOX_ICON_INFORMATION) != ACTIONBUTTON_OK)
        return;
    TChar log[MAXFILELENGTH] = TEXT("");
    // An absent log ends the command without a message.
    if (qxConfig_expandN(log, TEXT("$(MS_TEMP)/msdebug.txt"), MAXFILELENGTH - 1) == QX_SUCCESS && log[0] &&
        qxFile_exists(log))
        mdlDialog_cmdNumberQueue(false, COMMAND_NUMBER_LaunchExternal, (L"\"" + wideOf(log) + L"\"").c_str(),
                                 gSettings.appTaskId);
}

/* ---- the fence toggle ---- */

void cmd_quillmarsh_setfencetoggle(const MSWChar* /*unparsed*/)
{
    // A defined fence clears the message line; the warning appears when the fence is gone while
    // clipping by it is still switched on.
    if (mdlFence_isDefined())
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary, L"", nullptr, OUTPUTMESSAGE_ALERT_None);
    else if (gSettings.dialog.conform.iClipFence)
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary, L"WARNING: the clipping fence has been cleared.",
                                nullptr, OUTPUTMESSAGE_ALERT_None);
    for (Int32 id : {COMMAND_DIALOGID_FenceA, COMMAND_DIALOGID_FenceB, COMMAND_DIALOGID_FenceC,
                     COMMAND_DIALOGID_ConformOptions})
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            mainHooks_findFenceButtons(db);
    conform_initialise(gSettings.dialog.feature.cLastShortNameListA);
}

/* ---- filters ---- */

#define DRAFTDIALOG_ITEM_FilterText 36657

/* A Drafting dialog forgets the filter typed into it and shows its whole list again. */
static void command_clearDraftFilter(MSDialog* db)
{
    int slot = draftDialog_getSlot(db);
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    // A dialog without a drafting slot stops here, which lets command_clearFilter send dialogs it
    // does not know through this function.
    if (slot < 0 || !draft.cActiveFilterStringA[0])
        return;
    // The filter is held in two places, the shared string and the dialog's own slot. Both are
    // emptied before the list is refreshed, or the copy that remained could filter it again.
    draft.cActiveFilterStringA[0] = 0;
    draft.dialog[slot].cStringFilterA[0] = 0;
    mdlDialog_itemsSynch(db);
    if (DialogItem* text = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, DRAFTDIALOG_ITEM_FilterText, 0))
        mdlDialog_itemSetState(nullptr, db, text->itemIndex);
    draftDialog_refreshListBox(db, 0, nullptr, 0, nullptr);
}

void command_clearFilter(const MSWChar* /*unparsed*/)
{
    Int32 dialogId = dialog_getLastFocusDialogId();
    switch (dialogId)
    {
    case FTEDIALOG_ID:
        fteDialog_clearFilter();
        break;
    case CONFORMDIALOG_ID:
        conformDialog_clearStringFilter(true);
        break;
    case TOOLSFEATURE_DIALOGID:
        toolsFeature_clearFilter(mdlDialog_find(dialogId, nullptr));
        break;
    default:
        command_clearDraftFilter(mdlDialog_find(dialogId, nullptr));
        break;
    }
}

/* ---- programs run from a local copy ---- */

/* The words of the line as typed, blanks separating outside double quotes. */
static std::vector<TString> command_words(const TString& line)
{
    std::vector<TString> words;
    TString word;
    bool quoted = false;
    for (TChar c : line)
    {
        // Quotes are kept in the word: a "b c" d gives a, "b c" and d. An unclosed quote carries
        // on to the end of the line.
        if (c == TEXT('"'))
            quoted = !quoted;
        if (!quoted && (c == TEXT(' ') || c == TEXT('\t')))
        {
            // Runs of blanks produce no empty words.
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
            word += c;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

void command_runLocalCopy(const MSWChar* unparsed)
{
    TString argument = trimmed(textOf(unparsed));
    const TString expanded = command_expanded(argument);
    std::vector<TString> words = command_words(expanded.c_str());
    TString program = words.empty() ? TString() : words[0];
    // The file checks need the bare path, so the program loses its quotes; the remaining words
    // keep theirs for the new command line.
    std::erase(program, TEXT('"'));
    if (program.empty() || !qxFile_exists(program.c_str()) || qxFile_pathIsDirectory(program.c_str()))
    {
        errorMsg_logInfoSmall(
            qxTChar_formatString(TEXT("WARNING: Couldn't run program:\n '%s'\n\nThe file path could not be found."),
                                 program.c_str())
                .c_str());
        return;
    }
    wchar_t cache[MAXFILELENGTH], user[256], database[256], discipline[256];
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    qxData_wideFromCp1252Field(user, 256, login.User, sizeof login.User);
    qxData_wideFromCp1252Field(database, 256, login.cDatabaseNameA, sizeof login.cDatabaseNameA);
    qxData_wideFromCp1252Field(discipline, 256, login.Discipline, sizeof login.Discipline);
    fDict_getCachePath(cache, user, database, discipline, gSettings.login.Type, nullptr, nullptr, true);
    TChar folder[MAXFILELENGTH], name[256], extension[64], local[MAXFILELENGTH];
    qxFile_parseName(program.c_str(), nullptr, nullptr, name, extension);
    /* the copy's whole path or no copy: a cut one would be another file */
    const std::wstring launch = std::wstring(cache) + L"Launch/";
    // The 1 stands for the dot between name and extension: "tool" and "exe" add 4 + 1 + 3 = 8
    // characters to the folder. A sum of MAXFILELENGTH - 1 is the largest accepted, which leaves
    // the terminator its place.
    if (!cache[0] || launch.size() + qxTChar_strlen(name) + 1 + qxTChar_strlen(extension) >= MAXFILELENGTH)
    {
        errorMsg_logInfoSmall(
            qxTChar_formatString(TEXT("WARNING: Couldn't run program:\n '%s'\n\nThe path of its local copy is too long."),
                                 program.c_str())
                .c_str());
        return;
    }
    qxTChar_fromwcs(folder, launch.c_str(), MAXFILELENGTH - 1);
    // The folder has to exist before the copy below can be written.
    if (qxFile_ensurePathExists(folder, true) != QX_SUCCESS)
        return;
    qxFile_buildName(local, nullptr, folder, name, extension);
    findfileinfo source{}, copy{};
    qxFile_getInfo(program.c_str(), &source);
    // A local copy is reused while its file information matches the source; a missing or differing
    // one is copied afresh, and a failed copy starts nothing.
    if ((!qxFile_getInfo(local, &copy) || serverSetup_compareFileInfo(&source, &copy)) &&
        qxFile_copy(local, program.c_str(), 0, false) != QX_SUCCESS)
        return;
    std::wstring line = L"\"" + wideOf(local) + L"\"";
    // Starts at 1 because word 0, the original program, has been replaced by the local copy.
    for (size_t i = 1; i < words.size(); ++i)
        line += L" " + wideOf(words[i]);
    mdlDialog_cmdNumberQueue(false, COMMAND_NUMBER_RunProgram, line.c_str(), gSettings.appTaskId);
}
