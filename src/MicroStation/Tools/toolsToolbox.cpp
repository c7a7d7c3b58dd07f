/* The Tools toolbox key-ins and the dialogs around them. */
#include "toolsToolbox.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "clipBorder.h"
#include "comSymbRead.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformFind.h"
#include "featureElmTypes.h"
#include "viewRep.h"
#include "toolsServices.h"
#include "conformCommands.h"
#include "dialogListBox.h"
#include "draftDialog.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureText.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "mdlView.h"
#include "ovRegex.h"
#include "qxConfig.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "tools.h"
#include "toolsDialog.h"
#include "toolsDisplay.h"
#include "toolsHide.h"

namespace {

// The dialog synchronised after the select mode has switched iSelectionSet off.
constexpr Int32 kConformOptionsDialog = 38;

const wchar_t kSelectNotWithSelectionSet[] =
    L"The Display mode  'Select'  is not compatible with the Scan By Selection Set option in the Scan Criteria "
    L"Setting dialog. The Scan By Selection mode will now be disabled.";

DICTIONARY_SETTINGS_TOOLS& toolsSettings()
{
    return gSettings.dialog.tools;
}

/* The single-click drafting help, shown once. */
void showSingleClickHelp()
{
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    // The flag is cleared only after the box was shown. While single-click activation is off it
    // stays set, so the help still appears once activation is turned on.
    if (draft.biShowSingleClickHelp && draft.biSingleClickActivate)
    {
        qxDialog_openMessageBox(MSGBOX_OK_97, TOOLSTOOLBOX_SINGLECLICK_HELP, MSGBOX_ICON_INFORMATION);
        draft.biShowSingleClickHelp = false;
    }
}

MSDialog* firstDraftDialog()
{
    // Several Drafting dialogs can exist under a range of ids; the lowest open one is taken, and
    // null means none is open.
    for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            return db;
    return nullptr;
}

/* The filter icon of the editor and the first Drafting dialog: 38852 while the display
   tool runs, 38820 otherwise. Dialogs without those icons are left alone. */
void showFilterIcons(bool toolActive)
{
    // Either dialog may be closed, which leaves a null in the list that the loop skips.
    for (MSDialog* db : {mdlDialog_find(FTEDIALOG_ID, nullptr), firstDraftDialog()})
    {
        if (!db)
            continue;
        // The two icons get opposite states from one flag, so they cannot both be left visible.
        qxDialog_itemVisible(db, DRAFTDIALOG_ITEM_Filter, RTYPE_PushButton, !toolActive);
        qxDialog_itemVisible(db, DRAFTDIALOG_ITEM_FilterOff, RTYPE_PushButton, toolActive);
    }
}

void showPellowinWarning()
{
    // When asked to switch off, the check reports QX_ERROR in one case: the add-in is loaded but
    // its setting cannot be read. The warning is for that case; a mode found on is dealt with by
    // the check itself.
    if (toolsDisplay_checkForPellowin(true) == QX_ERROR)
        qxDialog_openMessageBox(MSGBOX_OK_119, TOOLSTOOLBOX_PELLOWIN_WARNING, MSGBOX_ICON_WARNING);
}

int selectByModel(DgnModelRefP model, ...)
{
    // The function called takes a va_list, and this variadic wrapper builds one from ordinary
    // arguments. selectByModelRef is the counterpart for the walk over references, which already
    // supplies a va_list.
    va_list args;
    va_start(args, model);
    const int status = toolsDisplay_modifyFuncByModel(model, args);
    va_end(args);
    return status;
}

int selectByModelRef(DgnModelRefP model, va_list args)
{
    return toolsDisplay_modifyFuncByModel(model, args);
}

void synchToolsDialog()
{
    if (MSDialog* db = toolsDialog_getDialogP())
        mdlDialog_itemsSynch(db);
}

void setDisplayMode(bool highlight, bool select, bool flash, int mode)
{
    // The three flags and the mode number say the same thing twice and must agree. The callers
    // pass flash as 0, highlight as 1 and select as 2, with exactly one flag set.
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    conform.bHighlight = highlight;
    conform.bSelect = select;
    conform.bFlash = flash;
    conform.iDisplayMode = mode;
    synchToolsDialog();
}

/* ---- the Find dialog ---- */

enum BorderMove { BORDER_FIRST, BORDER_NEXT, BORDER_PREVIOUS, BORDER_LAST };

/* The group path of a full name, shortened at '.' separators with "..." to fit size - 1. */
void shortenGroupPath(char* out, size_t size, const char* path)
{
    // Leading groups are dropped until the rest fits. With size 12, "Roads.Signs.Posts" (17
    // characters) becomes "...Signs.Posts" (14) and then "...Posts" (8), which fits into 11.
    std::string text = path;
    while (text.size() > size - 1)
    {
        // The search starts behind a leading "...", otherwise it would find the dots just added
        // and the loop would not end. From there each pass takes away at least one character more
        // than it adds.
        const size_t dot = text.find('.', text.compare(0, 3, "...") == 0 ? 3 : 0);
        // A single name that is too long has no separator left to cut at. Its last size - 4
        // characters are kept behind "...", size - 1 in total; size must therefore be at least 4.
        if (dot == std::string::npos)
        {
            text = "..." + text.substr(text.size() - (size - 4));
            break;
        }
        text = "..." + text.substr(dot + 1);
    }
    std::snprintf(out, size, "%s", text.c_str());
}

/* The text of item 40420 about the border element; false when it cannot be read. */
bool describeBorderElement(std::wstring* text, const QXP_Clip_Array_Entry& entry)
{
    MSWChar modelName[512] = L"";
    mdlModelRef_getDisplayName(entry.modelRef, modelName, 512);
    // The element's own position, found from its id. entry.filePos, when set, is the position to
    // read from and may be that of an outer element containing it.
    UInt32 filePos = 0;
    if (qxElm_getFilePosFromElmIDAndModel(&filePos, entry.elementId, entry.modelRef) != QX_SUCCESS || !filePos)
        return false;
    MSElementDescr* outer = nullptr;
    if (!mdlElmdscr_read(&outer, entry.filePos ? entry.filePos : filePos, entry.modelRef, 0, nullptr) || !outer)
        return false;
    // Frees the whole descriptor on every return below. found points to the outer element or into
    // its chain, so it needs no freeing and must not outlive owner.
    std::unique_ptr<MSElementDescr, void (*)(MSElementDescr*)> owner(outer, [](MSElementDescr* d) {
        mdlElmdscr_freeAll(&d);
    });
    MSElementDescr* found = outer;
    // Different positions mean the entry is a component of the element read. The direct components
    // are searched for its id; without a match found stays the outer element.
    if (entry.filePos && entry.filePos != filePos)
        for (MSElementDescr* d = outer->h.firstElem; d; d = d->h.next)
            if (mdlElement_getID(&d->el) == entry.elementId)
                found = d;

    wchar_t line[512];
    std::swprintf(line, 512, L"%ls %ls\n", L"Model:", modelName);
    *text = line;
    std::swprintf(line, 512, L"Element ID: %llu\n", static_cast<unsigned long long>(entry.elementId));
    *text += line;
    char typeName[64] = "";
    comSymb_readElmTypeName(typeName, mdlElement_getType(&found->el));
    // Taken from the component when there is one, not from the outer element.
    const bool invisible = (found->el.hdr.dhdr.props & ELMPROP_INVISIBLE) != 0;
    std::wstring component;
    if (found != outer)
    {
        /* the outer element named by its type */
        char outerName[64] = "";
        comSymb_readElmTypeName(outerName, mdlElement_getType(&outer->el));
        wchar_t of[128];
        std::swprintf(of, 128, L"component of %s ", outerName);
        component = of;
    }
    std::swprintf(line, 512, L"%ls %ls%s %ls", L"Found", invisible ? L"invisible " : L"", typeName, component.c_str());
    *text += line;
    if (entry.feature)
    {
        // Allocated by the call and freed after the block whatever the status, so a failed call
        // leaves nothing behind.
        wchar_t* description = nullptr;
        if (featureText_getFullDescription(&description, &entry.feature->dialog, L"\n", 0, false, true, 0, false,
                                           false, false) == QX_SUCCESS && description)
        {
            *text += L"\n";
            *text += description;
        }
        qxStringDynamic_freeW(&description);
    }
    return true;
}

void showBorderEntry(const QXP_Clip_Array_Struct& borders, int index)
{
    // An index outside the array changes nothing: the counts, the texts and the buttons stay as
    // they were.
    if (!borders.count || index < 0 || index >= borders.count)
        return;
    DICTIONARY_SETTINGS_FEATURE_FIND& find = gSettings.dialog.feature.find;
    const QXP_Clip_Array_Entry&       entry = borders.entries[index];
    // Zero-based. moveBorder steps from this value and toolsFind_layout decides from it and the
    // total which buttons are enabled.
    find.iCurrentFeatureCount = index;
    find.iTotalFeatureCount = borders.count;
    if (entry.feature)
    {
        std::snprintf(find.cFeatureNameA, sizeof find.cFeatureNameA, "%s", entry.feature->dialog.cNameA);
        std::snprintf(find.cFeatureDescriptionA, sizeof find.cFeatureDescriptionA, "%s", entry.feature->dialog.cDescrA);
        char* full = nullptr;
        // The last part of the full path is the feature's own name, shown elsewhere. It is cut off
        // at the last dot: "A.B.C" leaves "A.B", and a name without a dot leaves an empty group
        // path.
        feature_buildFullPathNameAExt(&full, entry.feature, true, false);
        std::string path = full ? full : "";
        qxStringDynamic_freeA(&full);
        const size_t dot = path.rfind('.');
        path = dot == std::string::npos ? std::string() : path.substr(0, dot);
        shortenGroupPath(find.cFeatureGroupsA, sizeof find.cFeatureGroupsA, path.c_str());
        // Shown from one: index 2 of 12 borders reads "3 of 12".
        std::snprintf(find.cDisplayStringA, sizeof find.cDisplayStringA, "%d %s %d", index + 1, "of", borders.count);

        std::wstring text;
        // When the element cannot be read, the name, the groups and the counter above are already
        // set, but the element's text is not replaced and it is not displayed in the view.
        if (describeBorderElement(&text, entry))
        {
            if (MSDialog* db = mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Find, nullptr))
            {
                qxDialog_itemSetValueMSWChar(text.c_str(), db, CONFORMCOMMANDS_ITEM_BorderText, RTYPE_MLText);
                mdlDialog_itemsSynch(db);
            }
            const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
            // conform is a const reference, so the timer handle, which the call takes by address,
            // is reached through gSettings. The flash flag is turned into 5 or 0.
            conform_showUnmatched(entry.elementId, entry.modelRef, nullptr, conform.bZoom, conform.dZoomFactor,
                                  conform.dMinimumRange, conform.iWindow, conform.bSelect, conform.bHighlight,
                                  conform.bFlash ? 5 : 0, &gSettings.dialog.conform.iTimerHandle, entry.filePos,
                                  TOOLSTOOLBOX_DIALOGID_Find);
        }
    }
    // Runs for an entry without a feature too, so the buttons agree with the new index.
    toolsFind_layout();
}

void moveBorder(BorderMove move)
{
    // First and previous change the stored index before the borders are searched, so that change
    // stays even if the search fails. Next and last depend on the number of borders and are worked
    // out after it.
    DICTIONARY_SETTINGS_FEATURE_FIND& find = gSettings.dialog.feature.find;
    if (move == BORDER_FIRST)
        find.iCurrentFeatureCount = 0;
    else if (move == BORDER_PREVIOUS && find.iCurrentFeatureCount > 0)
        --find.iCurrentFeatureCount;
    gSettings.dialog.feature.iMoveDirection = -1;

    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    // Zeroed, because the array is handed to the freeing call at the end also when the search
    // failed.
    QXP_Clip_Array_Struct             borders{};
    if (clipBorder_findAll(&borders, config.cBorderSheetsPlotShapeP, config.cBorderSheetsP,
                           config.bBorderSheetsPlotShapeExists != 0, nullptr) == QX_SUCCESS)
    {
        // For previous this index is already the lowered one: from 3 it is now 2, and at 0 it
        // stays 0.
        int index = find.iCurrentFeatureCount;
        // With no borders this is 0 as well, and showBorderEntry then returns on the zero count.
        // Next stops at the last border: with 5 borders, index 4 stays 4.
        const int last = borders.count > 0 ? borders.count - 1 : 0;
        if (move == BORDER_FIRST)
            index = 0;
        else if (move == BORDER_LAST)
            index = last;
        else if (move == BORDER_NEXT)
            index = std::min(index + 1, last);
        showBorderEntry(borders, index);
    }
    clipBorder_freeClipArray(&borders);
}

void setFindExpanded(bool expanded)
{
    MSDialog* db = mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Find, nullptr);
    // Expanding and shrinking act only while the Find dialog has the focus; otherwise the key-in
    // does nothing and the stored state is kept.
    if (!db || mdlWindow_getFocus() != db)
        return;
    // Stored before the layout, which reads the size and the visible group box from it.
    gSettings.dialog.feature.find.biExpanded = expanded;
    toolsFind_layout();
}

/* ---- the find tool ---- */

/* The last find's element and where the next one goes on from. */
UInt64 sFindLastId = 0;
// 0 starts from the beginning, so a find next without an earlier find first also begins there.
UInt32 sFindPosition = 0;

void findToolReset()
{
    // A running search is stopped before the tool is left. toolsFind_initialise also uses this as
    // its way out when there is nothing to search with.
    conform_stop(true);
    mdlState_startDefaultCommand();
}

// Does nothing: the searches are started by the first and next key-ins, not by a point in the
// view.
void findToolDataPoint(DPoint3d*, int) {}

void findSelected(bool first)
{
    const DICTIONARY_SETTINGS_CONFIG&  config = gSettings.config;
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    // Only a first find resets the search and may turn on the hiding of conforming elements. A
    // find next keeps the setting as it is then.
    if (first)
    {
        sFindLastId = 0;
        sFindPosition = 0;
        if (!gSettings.dialog.prompts.disabled.iDisplayConformingElms)
            gSettings.dialog.viewReport.biDontShowConformingElms = true;
    }
    DgnModelRefP model = mdlModelRef_getActive();
    // Receives a value that is not kept; the place to go on from is taken from gSettings after the
    // search.
    UInt32       offset = 0;
    // The position goes in by value, while the last element's id is passed by address and carried
    // over to the following call.
    conformFind_bySelection(sFindPosition, 0, &sFindLastId, &offset, gSettings.dialog.feature.scanType.iAllowRanges != 0,
                            conform.iClipFence != 0, gSettings.dialog.report.iClipReference != 0,
                            config.bBorderSheetsIgnoreOutside || config.bBorderSheetsDisallowOutside, false, false,
                            true, false, true, true, nullptr, true, nullptr, nullptr, comSymb_getGlobalErrorUors(),
                            tools_getErrorScale(model), gSettings.dialog.viewReport.biDontShowConformingElms, first);
    // Copied after the search, which leaves its stopping place in the shared run state. The copy
    // lets the next find go on from here even if something else has used that state in between.
    sFindPosition = gSettings.conformRun.position.resumeFilePos;
}

/* ---- the pattern tester ---- */

/* The multi-line text of a Tool Settings item in UTF-8; false when missing or empty. */
bool toolSettingsText(std::string* out, MSDialog* db, Int32 id)
{
    // Freed on both paths. On failure *out is left as it was.
    TChar* text = nullptr;
    if (qxDialog_getMLTextDynamic(db, id, &text) != QX_SUCCESS || !text || !*text)
    {
        qxStringDynamic_free(&text);
        return false;
    }
    const size_t length = qxTChar_strlen(text);
    // A character takes at most 4 bytes in UTF-8, and the extra 4 leave room for the terminator:
    // 10 characters get 44 bytes.
    std::vector<char> bytes(length * 4 + 4, 0);
    qxTChar_toUTF8(bytes.data(), text, int(bytes.size()));
    *out = bytes.data();
    qxStringDynamic_free(&text);
    return true;
}

void patternTestReset()
{
    mdlState_restartCurrentCommand();
}

void patternTestDataPoint(DPoint3d*, int) {}

const MSWChar* const kWildcardLevels[] = {L"None", L"Simple", L"Sets", L"Extended", L"Perl", L"POSIX", nullptr};

// The level and the result are bound to settings by name, so a synchronise shows them, and
// renaming those fields means changing the strings here. The pattern, the text and the hints have
// no setting: the first two are read from the dialog by toolSettingsText, the hints are written by
// showPatternHints.
const DialogItemRsc kPatternItems[] = {
    {RTYPE_OptionButton, TOOLSTOOLBOX_ITEM_PatternLevel, {6, 4, 120, 12}, L"Wildcards:",
     "gSettings.dialog.tools.regex.WildcardMode", TOOLSTOOLBOX_HOOK_PatternLevel, 0, 0, kWildcardLevels, 0},
    {RTYPE_MLText, TOOLSTOOLBOX_ITEM_Pattern, {6, 20, 280, 30}, L"Pattern:", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, TOOLSTOOLBOX_ITEM_PatternText, {6, 54, 280, 30}, L"Text:", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, TOOLSTOOLBOX_ITEM_PatternResult, {6, 88, 280, 12}, L"Result:", "gSettings.dialog.tools.regex.Result",
     0, 0, 0, nullptr, 0},
    {RTYPE_MLText, TOOLSTOOLBOX_ITEM_PatternHints, {6, 104, 280, 60}, L"", nullptr, 0, 0, 0, nullptr, 0},
};
// The count is taken from the array, so an item added above is included without another change.
const DialogItemListRsc kPatternItemList = {kPatternItems, int(sizeof kPatternItems / sizeof kPatternItems[0])};

void showPatternHints(MSDialog* db)
{
    TChar* hints = nullptr;
    qxStringMatch_buildWildcardHints(&hints, toolsSettings().regex.WildcardMode);
    // Without hints for the level an empty text is set, which removes those of the level before.
    qxDialog_itemSetValueTChar(hints ? hints : TEXT(""), db, TOOLSTOOLBOX_ITEM_PatternHints, RTYPE_MLText);
    qxStringDynamic_free(&hints);
}

/* ---- bringing dialogs to the front ---- */

void raiseDialogs()
{
    // The windows are collected before one is raised, because raising changes the window order
    // that the walk follows. They are raised in walk order, so the last one found ends on top.
    std::vector<MSWindow*> raise;
    for (MSWindow* w = mdlWindow_getNext(nullptr); w; w = mdlWindow_getNext(w))
        if (mdlWindow_isDialogBox(w) && !mdlWindow_isDockable(w) && !mdlWindow_isView(w))
            raise.push_back(w);
    for (MSWindow* w : raise)
        mdlWindow_toFront(w);
}

/* ---- the display dialog ---- */

const DialogBoxRsc kDisplayDialog = {TOOLSTOOLBOX_DIALOGID_Display, L"Display Features", TOOLSTOOLBOX_HOOK_DisplayDialog,
                                     0, {0, 0, 200, 60}, nullptr, 0};

} // namespace

/* ---- the Pellowin switch-off ---- */

int toolsDisplay_checkForPellowin(bool switchOff)
{
    // Add-in not loaded: there is nothing to switch off, and that counts as success.
    if (!mdlSystem_findMdlDesc(L"PELLOWIN"))
        return QX_SUCCESS;
    bool on = false;
    // Loaded but unreadable is an error even when switching off was asked for, as the mode is then
    // unknown.
    if (qxConfig_getBoolean(TEXT("_PELLOWIN_WYSIWYG"), &on) != QX_SUCCESS)
        return QX_ERROR;
    if (!on)
        return QX_SUCCESS;
    // Without switchOff this is a plain test: QX_ERROR says the mode is on, and nothing is
    // changed.
    if (!switchOff)
        return QX_ERROR;
    // Put at the end of the input queue, so success means the key-in was queued; it is carried out
    // after the input waiting before it.
    mdlInput_sendKeyin(L"WYSIWYG OFF", 0, INPUTQ_EOQ, nullptr);
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary, L"Quillmarsh has deactivated Pellowin's WYSIWYG mode",
                            nullptr, OUTPUTMESSAGE_ALERT_None);
    return QX_SUCCESS;
}

/* ---- the pattern tester ---- */

void tools_matchRegex()
{
    MSDialog* db = qxDialog_getToolSettings();
    DICTIONARY_SETTINGS_TOOLS_REGEX& regex = toolsSettings().regex;
    std::string pattern, text;
    // Both texts must be present. Otherwise no match is tried and Result is not written, which is
    // why the run key-in empties it first.
    if (db && toolSettingsText(&pattern, db, TOOLSTOOLBOX_ITEM_Pattern) &&
        toolSettingsText(&text, db, TOOLSTOOLBOX_ITEM_PatternText))
    {
        bool matched = false;
        // Starts empty so that the three outcomes can be told apart below: a match gives "Pass", a
        // pattern that could not be compiled gives its error text, and a plain mismatch gives
        // "Fail".
        char error[256] = "";
        const int level = regex.WildcardMode;
        // Levels below Perl use the wildcard matcher; from Perl on the pattern is compiled as a
        // regular expression. If that fails, matched stays false.
        if (level < QXSTRING_WILDCARD_Perl)
            qxStringMatch_withWildcardsA(&matched, pattern.c_str(), text.c_str(), level, false);
        else if (OVREGEX_Handle handle = ovRegex_create(pattern.c_str(), 0, 0, error))
        {
            matched = ovRegex_matchString(handle, text.c_str()) != 0;
            ovRegex_destroy(handle);
        }
        std::snprintf(regex.Result, sizeof regex.Result, "%s", matched ? "Pass" : *error ? error : "Fail");
    }
    // Synchronised even if nothing was matched, so that an emptied result is also shown.
    if (db)
        mdlDialog_itemsSynch(db);
}

void toolsToolbox_patternLevelHook(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_SYNCHRONIZE:
        showPatternHints(message->db);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // The old result belongs to another wildcard level, so it is cleared and the items are
        // synchronised to show it.
        toolsSettings().regex.Result[0] = 0;
        showPatternHints(message->db);
        mdlDialog_itemsSynch(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void cmd_quillmarsh_tools_patterntest(const MSWChar*)
{
    mdlState_startModifyCommand(patternTestReset, patternTestDataPoint, nullptr, nullptr, nullptr, 0, 0, false, 0);
    // The command is started first, and the Tool Settings are looked at afterwards. The null
    // extent makes the call a mere test for the item.
    if (MSDialog* db = qxDialog_getToolSettings())
        if (qxDialog_itemGetExtent(db, TOOLSTOOLBOX_ITEM_Pattern, RTYPE_MLText, nullptr))
            return;   /* restarted: its items are there */
    mdlDialog_toolSettingsLoad(TOOLSTOOLBOX_ITEMLIST_PatternTester);
}

void cmd_quillmarsh_tools_patterntest_run(const MSWChar*)
{
    // With a missing pattern or text tools_matchRegex writes no result, and the one from the run
    // before would remain on show.
    toolsSettings().regex.Result[0] = 0;
    tools_matchRegex();
}

/* ---- the display tool ---- */

void toolsToolbox_displayDialogHook(DialogMessage* message)
{
    message->msgUnderstood = true;
    // Closing the dialog ends the tool. The "1" tells the end command that the dialog is already
    // going, and the command is put at the head of the queue, before other waiting input.
    if (message->messageType == DIALOG_MESSAGE_DESTROY)
        mdlInput_sendCommand(TOOLSTOOLBOX_CMD_DisplayEnd, L"1", INPUTQ_HEAD, nullptr, 1);
    else
        message->msgUnderstood = false;
}

void cmd_quillmarsh_tools_display_start(const MSWChar*)
{
    // Marks the tool as running until cmd_quillmarsh_tools_display_end sets it back to 0.
    toolsSettings().iFindFilterToolActive = 1;
    showSingleClickHelp();
    showFilterIcons(true);
    qxDialog_open(TOOLSTOOLBOX_DIALOGID_Display);
    mdlState_startDefaultCommand();
    showPellowinWarning();
}

void cmd_quillmarsh_tools_display(const MSWChar*)
{
    const int action = toolsSettings().iDisplayAction;
    const int view = gSettings.dialog.conform.iWindow;
    toolsDisplay_clearDisplaySet(view, action != 4 && action != 5, true);
    RawItemHdr* listBox = dialog_getFTEorDraftListBox(nullptr);
    // No feature list means no selected features. The old display set has been cleared already, so
    // the view is only redrawn.
    if (!listBox)
    {
        mdlView_updateSingle(view);
        return;
    }
    // Transfers the list's selections to the forest, which the context below hands to the
    // selection step; it has to come before that step.
    featureListBox_getSelections(gSettings.featureForest, listBox, true, false);
    // Action 2 begins with everything selected, and the step over the features then works on that
    // selection.
    if (action == 2 && mdlSelect_allElements() <= 0)
    {
        /* without everything selected the view would show nothing at all */
        mdlView_updateSingle(view);
        return;
    }
    Int32                  components = 0;
    // The second value is false for actions 2 and 5 and true for the others. components is a local
    // counter that is not read afterwards.
    TOOLS_SELECTBYFEATURES context{gSettings.featureForest, action != 2 && action != 5, &components, nullptr};
    if (DgnModelRefP model = mdlModelRef_getActive())
    {
        // The references, when included, are handled before the active model, with the same
        // context for both.
        if (toolsSettings().iDisplayIncludeReferences)
            qxDgnFile_processRefModels(selectByModelRef, model, 2, &context);
        selectByModel(model, &context);
    }
    // For actions 0 and 2 the selection becomes the display set. It is added before it is freed,
    // as freeing first would leave nothing to add. For the other actions the selection itself is
    // the result and stays.
    if (action == 0 || action == 2)
    {
        mdlDisplaySet_addSelectionSet();
        mdlSelect_freeAll();
        ViewFlags flags;
        if (mdlView_getFlags(&flags, view) == SUCCESS)
        {
            // Or-ed into the flags just read, so the view's other settings are kept; if they
            // cannot be read the view is not changed.
            flags.words[0] |= TOOLSDISPLAY_VIEWFLAG_DISPLAYSET;
            mdlView_setFlags(&flags, view);
        }
    }
    mdlView_updateSingle(view);
}

void cmd_quillmarsh_tools_display_end(const MSWChar* unparsed)
{
    toolsSettings().iFindFilterToolActive = 0;
    showFilterIcons(false);
    // Without the "1" the dialog is still open and is closed here. Its destruction sends this
    // command again through toolsToolbox_displayDialogHook, this time with "1", so the second run
    // does not try to close it again.
    if (!unparsed || unparsed[0] != L'1')
        if (MSDialog* db = mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Display, nullptr))
            mdlDialog_closeCommandQueue(db);
    const int action = toolsSettings().iDisplayAction;
    // Actions 0 and 2 already gave up their selection when they filled the display set; the others
    // may still hold one.
    if (action != 0 && action != 2)
        mdlSelect_freeAll();
    toolsDisplay_clearDisplaySet(gSettings.dialog.conform.iWindow, true, false);
    mdlView_updateSingle(tcb->lstvw);
    mdlState_startDefaultCommand();
}

void cmd_quillmarsh_tools_display_clear(const MSWChar*)
{
    // Only the display set goes: the tool stays active and its dialog open.
    toolsDisplay_clearDisplaySet(gSettings.dialog.conform.iWindow, true, true);
    mdlView_updateSingle(tcb->lstvw);
}

/* ---- display modes, hiding unused features, dialogs ---- */

void cmd_quillmarsh_tools_displaymode_highlight(const MSWChar*)
{
    setDisplayMode(true, false, false, 1);
}

void cmd_quillmarsh_tools_displaymode_flash(const MSWChar*)
{
    setDisplayMode(false, false, true, 0);
}

void cmd_quillmarsh_tools_displaymode_select(const MSWChar*)
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    // Select mode and scanning by selection set exclude each other. The user is told, the scan
    // option is cleared and its dialog refreshed if open; select mode is then set in either case.
    if (conform.iSelectionSet)
    {
        qxDialog_openMessageBox(MSGBOX_OK_97, kSelectNotWithSelectionSet, MSGBOX_ICON_WARNING);
        conform.iSelectionSet = 0;
        if (MSDialog* db = mdlDialog_find(kConformOptionsDialog, nullptr))
            mdlDialog_itemsSynch(db);
    }
    setDisplayMode(false, true, false, 2);
}

void cmd_quillmarsh_tools_hideunused_off(const MSWChar*)
{
    toolsHide_unusedOff();
}

void cmd_quillmarsh_tools_hideunused_on(const MSWChar*)
{
    toolsHide_unusedOn();
}

void cmd_quillmarsh_dialog_tools(const MSWChar*)
{
    qxDialog_open(TOOLSDIALOG_ID);
}

void cmd_quillmarsh_tools_dialogstofront(const MSWChar*)
{
    raiseDialogs();
}

/* ---- the find tool ---- */

int toolsFind_initialise()
{
    showSingleClickHelp();
    // The three values are not used; they are there because the call needs somewhere to put them.
    MSDialog*   viewReport = nullptr;
    RawItemHdr* reportList = nullptr;
    ListModel*  reportModel = nullptr;
    // The tool needs a source of features: a feature list box or, only asked for when there is
    // none, the view report. Without both the default command is started instead, and the result
    // is still QX_SUCCESS.
    if (dialog_getFTEorDraftListBox(nullptr) ||
        viewRep_getDialogItems(&viewReport, &reportList, &reportModel) == QX_SUCCESS)
        mdlState_startPrimitive(findToolDataPoint, findToolReset, 0, 0);
    else
        findToolReset();
    return QX_SUCCESS;
}

void cmd_quillmarsh_tools_find(const MSWChar*)
{
    toolsFind_initialise();
}

void cmd_quillmarsh_tools_find_first(const MSWChar*)
{
    findSelected(true);
}

void cmd_quillmarsh_tools_find_next(const MSWChar*)
{
    findSelected(false);
}

/* ---- the Find dialog ---- */

void toolsFind_layout()
{
    MSDialog* db = mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Find, nullptr);
    if (!db)
        return;
    const DICTIONARY_SETTINGS_FEATURE_FIND& find = gSettings.dialog.feature.find;
    // Of 5 borders, index 0 allows forward only, 4 back only, and 2 both. With a total of 0 the
    // comparison is 0 < -1, so both directions are off.
    const bool back = find.iCurrentFeatureCount > 0;
    const bool forward = find.iCurrentFeatureCount < find.iTotalFeatureCount - 1;
    // The four buttons share one id and are told apart by their number: 1 and 2 go back, 3 and 4
    // forward.
    for (int n = 1; n <= 4; ++n)
        if (DialogItem* button = qxDialog_itemGetDuplicated(db, RTYPE_PushButton, TOOLSTOOLBOX_ITEM_BorderButtons, n))
            mdlDialog_itemSetEnabledState(db, button->itemIndex, n <= 2 ? back : forward, true);
    const bool expanded = find.biExpanded;
    // Both heights are in dialog units and converted to pixels when the size is set. The expanded
    // and the shrunk group box then take turns, one shown and the other hidden.
    const int  height = expanded ? TOOLSTOOLBOX_FIND_HEIGHT_EXPANDED : TOOLSTOOLBOX_FIND_HEIGHT_SHRUNK;
    qxDialog_setSize(db, mdlDialog_toPixels(db, TOOLSTOOLBOX_FIND_WIDTH), mdlDialog_toPixels(db, height));
    qxDialog_itemVisible(db, TOOLSTOOLBOX_ITEM_FindExpanded, RTYPE_GroupBox, expanded);
    qxDialog_itemVisible(db, TOOLSTOOLBOX_ITEM_FindShrunk, RTYPE_GroupBox, !expanded);
    mdlDialog_itemsSynch(db);
}

void cmd_quillmarsh_tools_find_expand(const MSWChar*)
{
    setFindExpanded(true);
}

void cmd_quillmarsh_tools_find_shrink(const MSWChar*)
{
    setFindExpanded(false);
}

void cmd_quillmarsh_tools_border_first(const MSWChar*)
{
    moveBorder(BORDER_FIRST);
}

void cmd_quillmarsh_tools_border_next(const MSWChar*)
{
    moveBorder(BORDER_NEXT);
}

void cmd_quillmarsh_tools_border_previous(const MSWChar*)
{
    moveBorder(BORDER_PREVIOUS);
}

void cmd_quillmarsh_tools_border_last(const MSWChar*)
{
    moveBorder(BORDER_LAST);
}

// The dialog and the item list are found by type and id, so these ids must be the ones used to
// open the display dialog and to load the Tool Settings.
const MdlResourceEntry toolsToolbox_resources[] = {
    {RTYPE_DialogBox, TOOLSTOOLBOX_DIALOGID_Display, &kDisplayDialog, sizeof(DialogBoxRsc)},
    {RTYPE_DItemList, TOOLSTOOLBOX_ITEMLIST_PatternTester, &kPatternItemList, sizeof(DialogItemListRsc)},
};
// Worked out from the table, so a new entry needs no change here.
const int toolsToolbox_resourceCount = int(sizeof toolsToolbox_resources / sizeof toolsToolbox_resources[0]);
