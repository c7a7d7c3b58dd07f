/*
 * Holds small services that the rest of the add-in calls: the user-abort prompt, the
 * critical-error stop, the fence-hook flag, the registration of the key-in handlers and the lookup
 * of the per-user settings resource file. They don't call one another and share no data. The flag
 * and the command table are the only data that last between calls, and each is reached only
 * through its own functions below. The work is mostly guarding calls to the host: text is
 * converted to wide characters before it is passed on, and lengths are checked so that a cut path
 * is refused, not used. No call order is needed, but the flag reads false until it is first set.
 */
#include "toolsEnterText.h"
#include "colourTable.h"
#include "batchProcess.h"
#include "cmdFtm.h"
#include "admin.h"
#include "command.h"
#include "comLog.h"
#include "conformCommands.h"
#include "newHisto.h"
#include "conformChange.h"
#include "disciplineCmd.h"
#include "disciplineFile.h"
#include "draft.h"
#include "draftChooseCell.h"
#include "draftDropdown.h"
#include "draftCmd.h"
#include "errorMsg.h"
#include "fteCommands.h"
#include "fileCSV.h"
#include "fileCSVPreview.h"
#include "fileImport.h"
#include "fileZRTControl.h"
#include "zrtDraft.h"
#include "fteOptions.h"
#include "fteRecord.h"
#include "login.h"
#include "loginDialog.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "userManager.h"
#include "reportOpts.h"
#include "standard.h"
#include "watermarkCommands.h"
#include "watermarkDialog.h"
#include "marker.h"
#include "toolsLocate.h"
#include "toolsSuggestFeature.h"
#include "toolsSet.h"
#include "toolsHide.h"
#include "toolsToolbox.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxTChar.h"
#include "reportCmd.h"
#include "toolsDrawingScale.h"
#include "toolsMessagesDialog.h"
#include "viewRep.h"
#include "viewRepActions.h"
#include "draftText.h"
#include "substDialog.h"

/* ---- the user-abort prompt ---- */

bool mainUtility_handleUserAbort(const TChar* message, bool ask)
{
    // The request is tested before anything else, so a loop can call this on each pass: with no
    // request pending it returns false without touching the message or opening a box. True always
    // means that the caller should stop. False covers both "nothing was requested" and "the user
    // chose to go on", and the caller can't tell the two apart.
    if (!mdlSystem_extendedAbortRequested())
        return false;
    // Without ask, a pending request is final: the function returns true with no box, message is
    // never read, and the extended abort is left as it is. This is the path for callers that can't
    // or needn't stop for an answer.
    if (!ask)
        return true;
    // Starts as an empty string, so a null message still gives the box a valid text to show. The
    // box then opens without wording of its own, and the answer counts just as it does with a
    // message.
    WChar text[1024] = L"";
    // The limit of 1023 is one less than the 1024 elements of the buffer, which keeps the last one
    // for the terminator. A longer message is shown cut, which is harmless here because the text
    // is only displayed. Change the two numbers together.
    if (message)
        qxTChar_towcs(text, message, 1023);
    // Only the answer 6 confirms the abort. Any other result of the box counts as a wish to go on,
    // so a box that ends without a clear yes doesn't throw the user's work away. The call waits
    // for the answer, so the caller's work stands still meanwhile.
    if (mdlDialog_openMessageBox(-121, text, 2) == 6)
        return true;
    // Reached only when the user was asked and declined. The extended abort is switched on again
    // before the work resumes, so that the rest of the run can still be interrupted. The confirmed
    // path above skips this, as the caller is about to stop anyway.
    mdlSystem_extendedAbortEnable(true);
    // The declined request is reported just like no request at all, so the caller's loop simply
    // carries on with its next pass.
    return false;
}

/* ---- the critical-error stop ---- */

void mainUtility_criticalError(const TChar* text)
{
    // The text is optional, the stop is not: a null text skips the conversion and the log entry,
    // but the exit below still runs. A caller with nothing to say can pass null and get the same
    // end.
    if (text)
    {
        // Not initialised, unlike the buffer of the abort prompt, because it is filled at once by
        // the conversion and never read without it. It lives inside the branch, so it isn't even
        // set up for a null text.
        WChar wide[1024];
        // The error log takes wide characters while callers pass TChar text, so it is converted
        // first. At most 1023 characters are asked for, one less than the buffer holds; the end of
        // a longer text is missing from the log, so the important words belong at its start.
        qxTChar_towcs(wide, text, 1023);
        // The entry has to be written before the exit, since nothing after that call can be relied
        // on to run. Each text is logged with the same code, QX_ERROR, so only the wording tells
        // one critical error from another. Callers should therefore pass a text that names the
        // failed step.
        errorMsg_logDBError(wide, QX_ERROR);
    }
    // Ends the application instead of returning an error, and does so with or without a text.
    // Callers should treat the call as their last step: whatever must be saved, closed or released
    // has to be done before they call, and no code of theirs should count on running afterwards.
    mdlSystem_exit(1, 0);
}

/* ---- the fence-hook flag ---- */

static bool s_fenceHookEnabled;

// Overwrites the flag; calls are not counted. After true, true, false the flag is false, so one
// caller switching it off does so for all the others. Code that wants to change it for a while
// should first read it with mainUtility_checkFenceHookEnabled and put that value back when done.
void mainUtility_setFenceHookEnabled(bool enabled)
{
    // Only the flag changes here. No hook is added or removed, so a change takes effect the next
    // time some code asks for the flag and not at this moment.
    s_fenceHookEnabled = enabled;
}

// Returns the last value given to mainUtility_setFenceHookEnabled. Before the first such call the
// answer is false, because a static variable without an initialiser starts as zero. The value
// lives in memory only, so each load of the add-in starts from false again.
bool mainUtility_checkFenceHookEnabled()
{
    // Reading has no side effect, so the flag can be asked for as often as needed, and the answer
    // holds until the next call of the setter.
    return s_fenceHookEnabled;
}

/* ---- the command-number table ---- */

/* Every key-in handler of the add-in under its command number; each later module adds its
   own lines. The top byte is the key-in root (0x03 the product's), each following byte one
   level of the key-in tree. Ended by a pair of zeros. */
static const MdlCommandNumber s_commandNumbers[] = {
    {command_unload, 0x0301000000000000ULL},
    {command_toggleAutoLogin, 0x0302000000000000ULL},
    {command_runScript, 0x0305000000000000ULL},
    {command_runProgram, COMMAND_NUMBER_RunProgram},
    {command_launchExternal, COMMAND_NUMBER_LaunchExternal},
    {command_restartCurrentCommand, 0x0308000000000000ULL},
    {command_toggleAutoStart, 0x0309000000000000ULL},
    {cmd_quillmarsh_setfencetoggle, 0x030B000000000000ULL},
    {command_runLocalCopy, 0x030D000000000000ULL},
    {command_runProgramWait, 0x030E000000000000ULL},
    {command_collapseAllFolders, 0x0319060000000000ULL},
    {command_expandAllFolders, 0x0319070000000000ULL},
    {command_clearFilter, 0x031A070000000000ULL},
    {command_levelListSelectAll, 0x031A0A0100000000ULL},
    {command_levelListSelectNone, 0x031A0A0200000000ULL},
    {command_levelListSelectInvert, 0x031A0A0300000000ULL},
    {command_levelListFromView, 0x031A0A0400000000ULL},
    {command_checkLevelDisplayed, 0x0303000000000000ULL},
    /* drafting: the Drafting menu's open command and drafting by id */
    {draftDialog_openDraftingMenu, DRAFT_CMD_OpenDraftingMenu},
    {draftCmd_draftFeatureById, DRAFT_CMD_DraftFeatureById},
    {command_selectElementById, 0x0320010000000000ULL},
    {command_selectElementByPosition, 0x0320020000000000ULL},
    {command_zoomElementByPosition, 0x0320030000000000ULL},
    {command_exportConfiguration, 0x0324010000000000ULL},
    {command_launchHostDebug, 0x0324030000000000ULL},
    {cmd_quillmarsh_watermark_unblockinvalidation, 0x031E0D0000000000ULL},
    /* marker cells */
    {cmd_quillmarsh_watermark_placecertifymarker, 0x031E010000000000ULL},
    {cmd_quillmarsh_watermark_placesignaturemarker, 0x031E020000000000ULL},
    {cmd_quillmarsh_tools_findvalidwatermarks, 0x0311130000000000ULL},
    {cmd_quillmarsh_watermark_updateall, 0x031E080000000000ULL},
    /* watermark key-ins and dialogs */
    {cmd_quillmarsh_watermark_sign, 0x031E030000000000ULL},
    {cmd_quillmarsh_watermark_findfirst, 0x031E050000000000ULL},
    {cmd_quillmarsh_watermark_findnext, 0x031E060000000000ULL},
    {cmd_quillmarsh_watermark_readwatermark, 0x031E070000000000ULL},
    {cmd_quillmarsh_watermark_removeinvalidation, 0x031E090000000000ULL},
    {cmd_quillmarsh_watermark_removeall, 0x031E0A0000000000ULL},
    {cmd_quillmarsh_watermark_showchanges, 0x031E0B0000000000ULL},
    {cmd_quillmarsh_watermark_blockinvalidation, 0x031E0C0000000000ULL},
    {cmd_quillmarsh_watermark_viewflags, 0x031E0E0000000000ULL},
    {cmd_quillmarsh_dialog_watermarking, 0x031A050000000000ULL},
    {cmd_quillmarsh_standard_new, 0x0325010000000000ULL},
    {cmd_quillmarsh_standard_delete, 0x0325020000000000ULL},
    {cmd_quillmarsh_standard_edit, 0x0325030000000000ULL},
    {cmd_quillmarsh_standard_dialog, 0x0325040000000000ULL},
    {cmd_quillmarsh_standard_rename, 0x0325050000000000ULL},
    {cmd_quillmarsh_standard_empty, 0x0325060000000000ULL},
    {cmd_quillmarsh_tools_selectinsideperiod, 0x0311180000000000ULL},
    {cmd_quillmarsh_tools_selectoutsideperiod, 0x0311190000000000ULL},
    /* the history graph */
    {cmd_quillmarsh_tools_filehistory, 0x0311150000000000ULL},
    /* dropdown groups */
    {draftCmd_setDropdown, DRAFTDROPDOWN_CMD_Set},
    {draftCmd_clearDropdown, DRAFTDROPDOWN_CMD_Clear},
    {draftCmd_toggleDropdown, DRAFTDROPDOWN_CMD_Toggle},
    {draftCmd_draftDropdown, DRAFTDROPDOWN_CMD_DraftAgain},
    {draftCmd_clearDropdownParent, DRAFTDROPDOWN_CMD_ClearParent},
    /* drafting key-ins: the Drafting dialog's settings, feature key-in helpers, active settings */
    {draftCmd_toggleMenuBar, 0x031B020000000000ULL},
    {draftCmd_rebuildMenu, 0x031B030000000000ULL},
    {draftCmd_rebuildMenu, 0x031B040000000000ULL},
    {draftCmd_toggleToolBox, 0x031B050000000000ULL},
    {draftCmd_toggleSymbology, 0x031B060000000000ULL},
    {draftCmd_ignoreKeyin, 0x031B080000000000ULL},
    {draftCmd_rebuildMenu, 0x031B0A0000000000ULL},
    {draftCmd_saveTableSettings, 0x031B0B0000000000ULL},
    {draftCmd_toggleMenusAcross, 0x031B0C0000000000ULL},
    {draftCmd_fitWidth, 0x031B0D0000000000ULL},
    {draftCmd_toggleHideFeature, 0x031B0E0000000000ULL},
    {draftCmd_toggleTearOff, 0x031B100000000000ULL},
    {draftCmd_toggleAllGroups, 0x031B0F0000000000ULL},
    {draftCmd_toggleMenuType, 0x031B110000000000ULL},
    {draftCmd_toggleDockingPrompt, 0x031B120000000000ULL},
    {draftCmd_fullToolBar, 0x031B130000000000ULL},
    {draftCmd_shortToolBar, 0x031B140000000000ULL},
    {draftCmd_toggleNETDockable, 0x031B150000000000ULL},
    {draftCmd_toggleTabs, 0x031B160000000000ULL},
    {draftCmd_toggleTree, 0x031B170000000000ULL},
    {draftCmd_toggleListBox, 0x031B180300000000ULL},
    {draftCmd_toggleDock3, 0x031B190100000000ULL},
    {draftCmd_toggleDock4, 0x031B190200000000ULL},
    {draftCmd_restoreDockHeight, 0x031B190400000000ULL},
    {draftCmd_toggleToolsMenu, 0x031B190500000000ULL},
    {draftCmd_toggleLocateFilterTools, 0x031B1A0100000000ULL},
    {draftCmd_toggleMenuSizeTools, 0x031B1A0200000000ULL},
    {draftCmd_toggleTearOffHideTools, 0x031B1A0300000000ULL},
    {draftCmd_toggleFeatureTypeFilterTools, 0x031B1A0400000000ULL},
    {draftCmd_toggleShowEmptyGroups, 0x031B1A0500000000ULL},
    {draftCmd_toggleInterfaceTools, 0x031B1A0600000000ULL},
    {draftCmd_toggleStringFilterTools, 0x031B1A0700000000ULL},
    {draftCmd_toggleTypeCell, 0x031B1A0800000000ULL},
    {draftCmd_toggleTypeLinear, 0x031B1A0900000000ULL},
    {draftCmd_toggleTypeShape, 0x031B1A0A00000000ULL},
    {draftCmd_toggleTypeDimension, 0x031B1A0B00000000ULL},
    {draftCmd_toggleTypeText, 0x031B1A0C00000000ULL},
    {draftCmd_toggleTypeCommand, 0x031B1A0D00000000ULL},
    {draftCmd_toggleAppendToFeature, 0x031B1B0100000000ULL},
    {draftCmd_toggleAppendToGroup, 0x031B1B0200000000ULL},
    {draftCmd_placeFeatureText, 0x031D010000000000ULL},
    {draftCmd_watchSymbologyOn, 0x031D020000000000ULL},
    {draftCmd_watchSymbologyOff, 0x031D030000000000ULL},
    {draftCmd_chainNextFeature, 0x031D040000000000ULL},
    {draftCmd_chainNextFeature, 0x031D050000000000ULL},
    {draftCmd_chainRestart, 0x031D060000000000ULL},
    {draftCmd_chainRestart, 0x031D070000000000ULL},
    {draftCmd_chainNextFeatureOnReset, 0x031D080000000000ULL},
    {draftCmd_chainRestartOnReset, 0x031D090000000000ULL},
    {draftCmd_ignoreKeyin, 0x031D0B0100000000ULL},
    {draftCmd_ignoreKeyin, 0x031D0B0200000000ULL},
    {draftCmd_ignoreKeyin, 0x031D0B0300000000ULL},
    {draftCmd_ignoreKeyin, 0x031D0B0400000000ULL},
    {draftCmd_ignoreKeyin, 0x031D0B0600000000ULL},
    {draftCmd_textOriginFromLastElement, 0x031D0B0500000000ULL},
    {draftCmd_placeCellAtLastElement, 0x031D0C0100000000ULL},
    {draftCmd_setCellInteractive, 0x031D0C0200000000ULL},
    {draftCmd_setTextSlant, 0x0200000000000000ULL},
    {draftCmd_setDimLineStyle, 0x0401000000000000ULL},
    {draftCmd_setDimStackOffset, 0x0402000000000000ULL},
    {draftCmd_setDimLevel, 0x0403000000000000ULL},
    {draftCmd_setDimAnnotationScale, 0x0404000000000000ULL},
    {draftCmd_setDimExtColour, 0x0405010000000000ULL},
    {draftCmd_setDimExtWeight, 0x0405020000000000ULL},
    {draftCmd_setDimExtStyle, 0x0405030000000000ULL},
    {draftCmd_setDimExtOffset, 0x0405040000000000ULL},
    {draftCmd_setDimExtExtent, 0x0405050000000000ULL},
    {draftCmd_setDimTermColour, 0x0406010000000000ULL},
    {draftCmd_setDimTermWeight, 0x0406020000000000ULL},
    {draftCmd_setDimTermStyle, 0x0406030000000000ULL},
    {draftCmd_setDimTermOrientTerm, 0x0406040000000000ULL},
    {draftCmd_setDimTermOrientHead, 0x0406050000000000ULL},
    {draftCmd_setDimTermWidth, 0x0406060000000000ULL},
    {draftCmd_setDimTermHeight, 0x0406070000000000ULL},
    {draftCmd_setDimTermMinLeader, 0x0406080000000000ULL},
    {draftCmd_setDimTextWidth, 0x0407010000000000ULL},
    {draftCmd_setDimTextHeight, 0x0407020000000000ULL},
    {draftCmd_setDimTextMarginH, 0x0407030000000000ULL},
    {draftCmd_setDimTextOrient, 0x0407040000000000ULL},
    {draftCmd_setDimTextMarginV, 0x0407050000000000ULL},
    {draftCmd_setDimTextLocation, 0x0407060000000000ULL},
    {draftCmd_setDimTextFont, 0x0407070000000000ULL},
    {draftCmd_setDimTextStyle, 0x0407080000000000ULL},
    {draftCmd_setDimTextJust, 0x0407090000000000ULL},
    {draftCmd_setNoteTextRotation, 0x0408010000000000ULL},
    {draftCmd_setNoteTextFrame, 0x0408020000000000ULL},
    {draftCmd_setNoteLeaderType, 0x0408030000000000ULL},
    {draftCmd_setDimTermUniformScale, 0x0409010000000000ULL},
    {draftCmd_setTermSymbolArrowDefault, 0x0409020100000000ULL},
    {draftCmd_setTermSymbolArrowChar, 0x0409020200000000ULL},
    {draftCmd_setTermSymbolArrowFont, 0x0409020300000000ULL},
    {draftCmd_setTermSymbolArrowCell, 0x0409020400000000ULL},
    {draftCmd_setTermSymbolStrokeDefault, 0x0409030100000000ULL},
    {draftCmd_setTermSymbolStrokeChar, 0x0409030200000000ULL},
    {draftCmd_setTermSymbolStrokeFont, 0x0409030300000000ULL},
    {draftCmd_setTermSymbolStrokeCell, 0x0409030400000000ULL},
    {draftCmd_setTermSymbolOriginDefault, 0x0409040100000000ULL},
    {draftCmd_setTermSymbolOriginChar, 0x0409040200000000ULL},
    {draftCmd_setTermSymbolOriginFont, 0x0409040300000000ULL},
    {draftCmd_setTermSymbolOriginCell, 0x0409040400000000ULL},
    {draftCmd_setTermSymbolDotDefault, 0x0409050100000000ULL},
    {draftCmd_setTermSymbolDotChar, 0x0409050200000000ULL},
    {draftCmd_setTermSymbolDotFont, 0x0409050300000000ULL},
    {draftCmd_setTermSymbolDotCell, 0x0409050400000000ULL},
    {draftCmd_setTermSymbolNoteDefault, 0x0409060100000000ULL},
    {draftCmd_setTermSymbolNoteChar, 0x0409060200000000ULL},
    {draftCmd_setTermSymbolNoteFont, 0x0409060300000000ULL},
    {draftCmd_setTermSymbolNoteCell, 0x0409060400000000ULL},
    {draftCmd_setDimTextJust2, 0x3903000000000000ULL},
    {draftCmd_setTextNodeNumber, 0x0501000000000000ULL},
    {draftCmd_flipTextAngle, 0x0502010000000000ULL},
    {draftCmd_ignoreKeyin, 0x0503010000000000ULL},
    {draftCmd_ignoreKeyin, 0x0503020000000000ULL},
    {draftCmd_ignoreKeyin, 0x0503030000000000ULL},
    {draftCmd_ignoreKeyin, 0x0503040000000000ULL},
    {draftCmd_ignoreKeyin, 0x0503050000000000ULL},
    {draftCmd_setLineStyleScale, 0x0601000000000000ULL},
    {draftCmd_setTextStyleColour, 0x0701000000000000ULL},
    {draftCmd_setTextStyleNone, 0x0702000000000000ULL},
    {draftCmd_placeTwoPointLine, 0x0802000000000000ULL},
    {draftCmd_placeTextString, 0x0803000000000000ULL},
    {draftCmd_setDimStyleNone, 0x0A01000000000000ULL},
    {draftCmd_setLineSpacingType, 0x0B00000000000000ULL},
    /* the drawing scale */
    {cmd_quillmarsh_settings_drawingscale, 0x0319030000000000ULL},
    {cmd_quillmarsh_tools_drawingscale_savescale, 0x03111C0100000000ULL},
    {cmd_quillmarsh_tools_drawingscale_deletescale, 0x03111C0200000000ULL},
    {cmd_quillmarsh_tools_drawingscale_savemultiscale, 0x03111C0300000000ULL},
    {cmd_quillmarsh_tools_drawingscale_deletemultiscale, 0x03111C0400000000ULL},
    {cmd_quillmarsh_tools_drawingscale_fromdgn, 0x03111C0500000000ULL},
    {cmd_quillmarsh_tools_drawingscale_fromanns, 0x03111C0600000000ULL},
    {cmd_quillmarsh_tools_drawingscale_fromref, 0x03111C0700000000ULL},
    {cmd_quillmarsh_tools_drawingscale_fromcell, 0x03111C0800000000ULL},
    {cmd_quillmarsh_tools_drawingscale_multifromdgn, 0x03111C0900000000ULL},
    {cmd_quillmarsh_tools_drawingscale_multifromref, 0x03111C0A00000000ULL},
    {cmd_quillmarsh_tools_drawingscale_multifromcell, 0x03111C0B00000000ULL},
    {cmd_quillmarsh_tools_drawingscale_expanddown, 0x03111C0C00000000ULL},
    {cmd_quillmarsh_tools_drawingscale_shrinkup, 0x03111C0D00000000ULL},
    {cmd_quillmarsh_ftm_load, 0x0312040000000000ULL},
    {cmd_quillmarsh_conform_single, 0x0318010000000000ULL},
    {cmd_quillmarsh_conform_batch, 0x0318020000000000ULL},
    {cmd_quillmarsh_conform_start, 0x0318050000000000ULL},
    {cmd_quillmarsh_conform_ignore, 0x0318060000000000ULL},
    {cmd_quillmarsh_conform_add, 0x03180A0000000000ULL},
    {cmd_quillmarsh_conform_match, 0x03180B0000000000ULL},
    {cmd_quillmarsh_conform_next, 0x03180C0000000000ULL},
    {cmd_quillmarsh_conform_levels, 0x03180D0000000000ULL},
    {cmd_quillmarsh_conform_ignoreall, 0x03180E0000000000ULL},
    {cmd_quillmarsh_conform_scanarea, 0x03180F0000000000ULL},
    {cmd_quillmarsh_conform_zoom, 0x0318150000000000ULL},
    {cmd_quillmarsh_conform_findborder, 0x0318160000000000ULL},
    {cmd_quillmarsh_conform_showdiffs, 0x0318190000000000ULL},
    {cmd_quillmarsh_conform_mldimrepair, 0x03181B0000000000ULL},
    {cmd_quillmarsh_conform_autofixtagvalues, 0x03181C0000000000ULL},
    {cmd_quillmarsh_conform_prompt_cellsettings, 0x03181D0100000000ULL},
    {cmd_quillmarsh_conform_prompt_colourtable, 0x03181D0200000000ULL},
    {cmd_quillmarsh_conform_prompt_duplicatecells, 0x03181D0300000000ULL},
    {cmd_quillmarsh_conform_prompt_dropcell, 0x03181D0500000000ULL},
    {cmd_quillmarsh_dialog_displaypreview, 0x031A090000000000ULL},
    {cmd_quillmarsh_conform_delete, 0x0318110000000000ULL},
    {cmd_quillmarsh_conform_deleteall, 0x0318120000000000ULL},
    {cmd_quillmarsh_conform_drop, 0x0318130000000000ULL},
    {cmd_quillmarsh_conform_dropall, 0x0318140000000000ULL},
    {cmd_quillmarsh_conform_select, 0x03181D0000000000ULL},
    {cmd_quillmarsh_conform_selectall, 0x03181E0000000000ULL},
    {cmd_quillmarsh_conform_change, 0x0318070000000000ULL},
    {cmd_quillmarsh_conform_changeall, 0x0318080000000000ULL},
    {cmd_quillmarsh_conform_checkcolourtable, 0x03181A0000000000ULL},
    {cmd_quillmarsh_ftm_create, 0x0312010000000000ULL},
    {cmd_quillmarsh_ftm_delete, 0x0312020000000000ULL},
    {cmd_quillmarsh_ftm_cancel, 0x0312060000000000ULL},
    {cmd_quillmarsh_ftm_modify, 0x0312080000000000ULL},
    {cmd_quillmarsh_ftm_deletecache, 0x03120A0000000000ULL},
    {cmd_quillmarsh_ftm_explore, 0x03120B0000000000ULL},
    {cmd_quillmarsh_ftm_download, 0x03120C0000000000ULL},
    {cmd_quillmarsh_ftm_cleanmatchtypes, 0x03120D0000000000ULL},
    {cmd_quillmarsh_ftm_brand, 0x03120E0000000000ULL},
    {cmd_quillmarsh_ftm_unbrand, 0x03120F0000000000ULL},
    {cmd_quillmarsh_ftm_deleteallcaches, 0x0312100000000000ULL},
    {cmd_quillmarsh_ftm_createfromdict, 0x0312110000000000ULL},
    {cmd_quillmarsh_ftm_importdicts, 0x0312120000000000ULL},
    {cmd_quillmarsh_ftm_exportselected, 0x0312130000000000ULL},
    {cmd_quillmarsh_ftm_exportall, 0x0312140000000000ULL},
    {cmd_quillmarsh_ftm_htmlselected, 0x0312150000000000ULL},
    {cmd_quillmarsh_ftm_htmlalleach, 0x0312160000000000ULL},
    {cmd_quillmarsh_ftm_htmlall, 0x0312170000000000ULL},
    {cmd_quillmarsh_ftm_htmlselectedeach, 0x0312180000000000ULL},
    {cmd_quillmarsh_ftm_synchronise, 0x0312190000000000ULL},
    {cmd_quillmarsh_ftm_togglesuggested, 0x03121A0000000000ULL},
    {cmd_quillmarsh_ftm_togglemergecss, 0x03121B0000000000ULL},
    {cmd_quillmarsh_ftm_toggleconfirm, 0x03121C0000000000ULL},
    {cmd_quillmarsh_ftm_orderby_name, 0x03121D0100000000ULL},
    {cmd_quillmarsh_ftm_orderby_description, 0x03121D0200000000ULL},
    {cmd_quillmarsh_administration, 0x0321000000000000ULL},
    {cmd_quillmarsh_administration_editdefaultsettings, 0x0321010000000000ULL},
    {cmd_quillmarsh_administration_editdefaultconfig, 0x0321020000000000ULL},
    {cmd_quillmarsh_administration_prompt_disablecreatenewdisciplinecfg, 0x0321050100000000ULL},
    {cmd_quillmarsh_administration_help_about, 0x0321060100000000ULL},
    {cmd_quillmarsh_administration_help_manual, 0x0321060200000000ULL},
    {cmd_quillmarsh_administration_help_quick, 0x0321060300000000ULL},
    {cmd_quillmarsh_administration_help_releasenotes, 0x0321060400000000ULL},
    {cmd_quillmarsh_administration_help_techsupport, 0x0321060500000000ULL},
    {cmd_quillmarsh_administration_help_website, 0x0321060600000000ULL},
    {cmd_quillmarsh_clear_settings, 0x0322010000000000ULL},
    {cmd_quillmarsh_clear_cache, 0x0322020000000000ULL},
    {cmd_quillmarsh_dialog_changepassword, 0x031A060000000000ULL},
    {cmd_quillmarsh_settings_upgradeclientversion, 0x0319080000000000ULL},
    {cmd_quillmarsh_settings_upgradeserverversion, 0x0319090000000000ULL},
    {cmd_quillmarsh_settings_server, 0x03190A0000000000ULL},
    {cmd_quillmarsh_administration_viewcurrentsettings, 0x0321030000000000ULL},
    {cmd_quillmarsh_administration_viewcurrentconfig, 0x0321040000000000ULL},
    {cmd_quillmarsh_profile_editmenufile, 0x0313080000000000ULL},
    {cmd_quillmarsh_profile_viewconfigfile, 0x0313110000000000ULL},
    {cmd_quillmarsh_disciplines_edit_config, 0x03150A0100000000ULL},
    /* the discipline manager */
    {cmd_quillmarsh_disciplines_manage, 0x0315010000000000ULL},
    {cmd_quillmarsh_disciplines_new, 0x0315030000000000ULL},
    {cmd_quillmarsh_disciplines_delete, 0x0315040000000000ULL},
    {cmd_quillmarsh_disciplines_rename, 0x0315050000000000ULL},
    {cmd_quillmarsh_disciplines_save, 0x0315070000000000ULL},
    {cmd_quillmarsh_disciplines_close, 0x0315080000000000ULL},
    {disciplineFile_promptForFirstDiscipline, 0x0315090000000000ULL},
    {cmd_quillmarsh_disciplines_edit, 0x03150A0000000000ULL},
    {cmd_quillmarsh_disciplines_edit_cfgfile, 0x03150A0200000000ULL},
    {cmd_quillmarsh_disciplines_edit_explore, 0x03150A0300000000ULL},
    {cmd_quillmarsh_disciplines_edit_exploredsn, 0x03150A0400000000ULL},
    {cmd_quillmarsh_disciplines_import_folder, 0x03150F0100000000ULL},
    {cmd_quillmarsh_disciplines_import_filedsn, 0x03150F0200000000ULL},
    {cmd_quillmarsh_disciplines_import_access, 0x03150F0300000000ULL},
    {cmd_quillmarsh_profile_editdisciplineconfig, 0x0313140000000000ULL},
    {cmd_quillmarsh_database_edit, 0x0314080000000000ULL},
    {cmd_quillmarsh_settings_clientcfg, 0x0319020000000000ULL},
    {cmd_quillmarsh_settings_edit_client, 0x03190B0100000000ULL},
    {cmd_quillmarsh_settings_client, 0x0319010000000000ULL},
    {cmd_quillmarsh_settings_browseclient, 0x0319040000000000ULL},
    {cmd_quillmarsh_settings_browseserver, 0x0319050000000000ULL},
    {cmd_quillmarsh_database_users, 0x0314050000000000ULL},
    /* the User Manager */
    {cmd_quillmarsh_profile_newuser, 0x0313010000000000ULL},
    {cmd_quillmarsh_profile_newgroup, 0x03130F0000000000ULL},
    {cmd_quillmarsh_profile_delete, 0x0313020000000000ULL},
    {cmd_quillmarsh_profile_save, 0x0313030000000000ULL},
    {cmd_quillmarsh_profile_cancel, 0x0313040000000000ULL},
    {cmd_quillmarsh_profile_browsetables, 0x0313050000000000ULL},
    {cmd_quillmarsh_profile_browsemarker, 0x0313060000000000ULL},
    {cmd_quillmarsh_profile_browsewatermark, 0x0313070000000000ULL},
    {cmd_quillmarsh_profile_certifybrowsecelllib, 0x0313090000000000ULL},
    {cmd_quillmarsh_profile_sigbrowsecelllib, 0x03130A0000000000ULL},
    {cmd_quillmarsh_profile_importcsv, 0x03130B0000000000ULL},
    {cmd_quillmarsh_profile_exportcsv, 0x03130C0000000000ULL},
    {cmd_quillmarsh_profile_importpwl, 0x03130D0000000000ULL},
    {cmd_quillmarsh_profile_exportpwl, 0x03130E0000000000ULL},
    {cmd_quillmarsh_database_connect, 0x0314010000000000ULL},
    {cmd_quillmarsh_database_disconnect, 0x0314020000000000ULL},
    {cmd_quillmarsh_database_autologin, 0x0314090000000000ULL},
    {cmd_quillmarsh_dialog_toolbox, 0x031A010000000000ULL},
    /* the mailbox */
    {cmd_quillmarsh_dialog_messages, 0x031A080000000000ULL},
    {reportOpts_selectTextOutputDir, REPORTOPTS_CMD_TextDir},
    {reportOpts_selectCSVOutputDir, REPORTOPTS_CMD_CSVDir},
    {reportOpts_selectXMLOutputDir, REPORTOPTS_CMD_XMLDir},
    {reportOpts_defaultSQLInfo, REPORTOPTS_CMD_DefaultSQL(1)},
    {reportOpts_defaultSQLDesign, REPORTOPTS_CMD_DefaultSQL(2)},
    {reportOpts_defaultSQLAllErrors, REPORTOPTS_CMD_DefaultSQL(3)},
    {reportOpts_defaultSQLErrorSummary, REPORTOPTS_CMD_DefaultSQL(4)},
    {reportOpts_defaultSQLFeatureSummary, REPORTOPTS_CMD_DefaultSQL(5)},
    {reportOpts_defaultSQLWatermarks, REPORTOPTS_CMD_DefaultSQL(6)},
    {reportOpts_defaultSQLSearchReplace, REPORTOPTS_CMD_DefaultSQL(7)},
    /* the feature table editor's commands */
    {fte_openEditor, FTECOMMANDS_CMD_OpenEditor},
    {fte_insertFeature, FTECOMMANDS_CMD_InsertFeature},
    {fte_insertGroup, FTECOMMANDS_CMD_InsertGroup},
    {fte_deleteRows, FTECOMMANDS_CMD_DeleteRows},
    {fte_deleteAllRows, FTECOMMANDS_CMD_DeleteAllRows},
    {fte_copyRows, FTECOMMANDS_CMD_CopyRows},
    {fte_cutRows, FTECOMMANDS_CMD_CutRows},
    {fte_pasteRows, FTECOMMANDS_CMD_PasteRows},
    {fte_mergeRows, FTECOMMANDS_CMD_MergeRows},
    {fte_moveRowsUp, FTECOMMANDS_CMD_MoveUp},
    {fte_moveRowsDown, FTECOMMANDS_CMD_MoveDown},
    {fte_moveRowsTop, FTECOMMANDS_CMD_MoveTop},
    {fte_moveRowsBottom, FTECOMMANDS_CMD_MoveBottom},
    {fte_sortRows, FTECOMMANDS_CMD_SortRows},
    {fte_undoAllChanges, FTECOMMANDS_CMD_UndoAll},
    {fte_removeDuplicateFeatures, FTECOMMANDS_CMD_RemoveDuplicates},
    {fte_forwardSaveChanges, FTECOMMANDS_CMD_SaveChanges},
    {fte_forwardShowOptions, FTECOMMANDS_CMD_ShowOptions},
    {fte_exportDictionaries, FTECOMMANDS_CMD_ExportDictionaries},
    {fte_exportSelection, FTECOMMANDS_CMD_ExportSelection},
    {fte_exportXmlDictionaries, FTECOMMANDS_CMD_ExportXmlDictionaries},
    {fte_forwardImportXmlDictionary, FTECOMMANDS_CMD_ImportXmlDictionary},
    {fte_exportAllTables, FTECOMMANDS_CMD_ExportAllTables},
    {fte_exportHTMLReport, FTECOMMANDS_CMD_ExportHTMLReport},
    {fte_toggleMergeDictionariesPrompt, FTECOMMANDS_CMD_ToggleMergePrompt},
    {fte_toggleCellLevelCheck, FTECOMMANDS_CMD_ToggleCellLevelCheck},
    {fte_forwardVORNELMenu, FTECOMMANDS_CMD_VornelMenu},
    {fte_doNothing, FTECOMMANDS_CMD_Nothing1},
    {fte_doNothing, FTECOMMANDS_CMD_Nothing2},
    {fte_doNothing, FTECOMMANDS_CMD_Nothing3},
    /* key-in recording */
    {fte_recordStart, FTERECORD_CMD_Start},
    {fte_recordRun, FTERECORD_CMD_Run},
    {fte_recordNextLine, FTERECORD_CMD_NextLine},
    {fte_recordPreviousLine, FTERECORD_CMD_PreviousLine},
    {fte_recordStop, FTERECORD_CMD_Stop},
    /* reports */
    {cmd_quillmarsh_report, 0x0316000000000000ULL},
    {cmd_quillmarsh_report_generate, 0x0316010000000000ULL},
    {cmd_quillmarsh_report_certify, 0x0316030000000000ULL},
    {cmd_quillmarsh_report_delete, 0x0316040000000000ULL},
    {cmd_quillmarsh_report_file_open, 0x0316050100000000ULL},
    {cmd_quillmarsh_report_file_openselecteddgn, 0x0316050200000000ULL},
    {cmd_quillmarsh_report_file_saveas, 0x0316050300000000ULL},
    {cmd_quillmarsh_report_file_findrefs, 0x0316050500000000ULL},
    {cmd_quillmarsh_report_file_explore, 0x0316050700000000ULL},
    {cmd_quillmarsh_report_file_exporttoxls, 0x0316050B00000000ULL},
    {cmd_quillmarsh_report_file_addactivemodel, 0x0316050C00000000ULL},
    {cmd_quillmarsh_report_file_selectdgns, 0x0316050D00000000ULL},
    {cmd_quillmarsh_report_file_sqlqueries, 0x0316050E00000000ULL},
    {cmd_quillmarsh_report_edit_selectall, 0x0316060100000000ULL},
    {cmd_quillmarsh_report_edit_selectnone, 0x0316060200000000ULL},
    {cmd_quillmarsh_report_edit_selectinvert, 0x0316060300000000ULL},
    {cmd_quillmarsh_report_edit_setlevels, 0x0316060400000000ULL},
    {cmd_quillmarsh_report_edit_options, 0x0316060500000000ULL},
    {cmd_quillmarsh_report_edit_remove, 0x0316060600000000ULL},
    {cmd_quillmarsh_report_edit_removerefs, 0x0316060700000000ULL},
    {cmd_quillmarsh_report_prompt_continue, 0x0316070100000000ULL},
    {cmd_quillmarsh_report_prompt_overwritewms, 0x0316070200000000ULL},
    {cmd_quillmarsh_report_prompt_overwritereport, 0x0316070300000000ULL},
    {cmd_quillmarsh_report_prompt_multimarkers, 0x0316070400000000ULL},
    {cmd_quillmarsh_report_prompt_multiwms, 0x0316070500000000ULL},
    {cmd_quillmarsh_report_prompt_differingwmsettings, 0x0316070600000000ULL},
    {cmd_quillmarsh_report_prompt_differingfeaturetables, 0x0316070700000000ULL},
    {cmd_quillmarsh_report_prompt_georeferences, 0x0316070800000000ULL},
    {cmd_quillmarsh_report_prompt_differingrefnestlevel, 0x0316070900000000ULL},
    {cmd_quillmarsh_report_prompt_maxloggable, 0x0316070A00000000ULL},
    {cmd_quillmarsh_report_prompt_reflimitexceeded, 0x0316070B00000000ULL},
    {cmd_quillmarsh_report_prompt_scanperioddefined, 0x0316070C00000000ULL},
    {reportDialog_toggleCrossingElements, 0x0316080100000000ULL},
    /* the View Report dialog */
    {viewRepCmd_open, VIEWREP_CMD_Open},
    {viewRepCmd_submit, VIEWREP_CMD_Submit},
    {viewRepCmd_selectReport, VIEWREP_CMD_SelectReport},
    {viewRepCmd_editTextReport, VIEWREP_CMD_EditText},
    {viewRepCmd_exportText, VIEWREP_CMD_ExportText},
    {viewRepCmd_hideSqlQuery, VIEWREP_CMD_HideSql},
    {viewRepCmd_showSqlQuery, VIEWREP_CMD_ShowSql},
    {viewRepCmd_toggleIcons, VIEWREP_CMD_ToggleIcons},
    /* the View Report actions and menu toggles */
    {viewRepCmd_conformSelected, 0x0317090000000000ULL},
    {viewRepCmd_dropSelected, 0x03170A0000000000ULL},
    {viewRepCmd_deleteSelected, 0x03170D0000000000ULL},
    {viewRepCmd_toggleDontShowConforming, 0x03170E0000000000ULL},
    {viewRepCmd_togglePromptConform, 0x0317120100000000ULL},
    {viewRepCmd_togglePromptDrop, 0x0317120200000000ULL},
    {viewRepCmd_togglePromptDelete, 0x0317120300000000ULL},
    {viewRepCmd_togglePromptDisplayConforming, 0x0317120400000000ULL},
    {cmd_quillmarsh_tools_verifywatermark, 0x03110E0000000000ULL},
    /* the feature table editor's File menu: closing, exploring and the imports */
    {cmd_quillmarsh_file_close, 0x030F010000000000ULL},
    {cmd_quillmarsh_file_explore, 0x030F070000000000ULL},
    {cmd_quillmarsh_file_import_design, 0x030F080100000000ULL},
    {cmd_quillmarsh_file_import_celllibraries, 0x030F080200000000ULL},
    {cmd_quillmarsh_file_import_csv, 0x030F080300000000ULL},
    {cmd_quillmarsh_file_import_csvrun, 0x030F080400000000ULL},
    {cmd_quillmarsh_file_import_dictionary, 0x030F080500000000ULL},
    {cmd_quillmarsh_file_import_barmenu, 0x030F080600000000ULL},
    {cmd_quillmarsh_file_import_mainmenu, 0x030F080700000000ULL},
    {cmd_quillmarsh_file_import_odbc, 0x030F080800000000ULL},
    {cmd_quillmarsh_file_import_settingsmanager, 0x030F080900000000ULL},
    {cmd_quillmarsh_file_import_sidebar, 0x030F080A00000000ULL},
    {cmd_quillmarsh_file_import_dgnlib, 0x030F080C00000000ULL},
    {cmd_quillmarsh_file_import_elementtemplates, 0x030F080D00000000ULL},
    {cmd_quillmarsh_file_import_control, 0x030F080E02000000ULL},
    {cmd_quillmarsh_file_import_gdmheader, 0x030F080E03000000ULL},
    {cmd_quillmarsh_file_import_gdmascii, 0x030F080E04000000ULL},
    {cmd_quillmarsh_file_import_geopak, 0x030F080E05000000ULL},
    {cmd_quillmarsh_file_import_jcheck, 0x030F080E06000000ULL},
    {cmd_quillmarsh_file_import_sitemenu, 0x030F080E07000000ULL},
    {cmd_quillmarsh_file_import_steel, 0x030F080E08000000ULL},
    /* the utility's ZRT control files */
    {cmd_quillmarsh_import_zrtcontrol_mode0, 0x030F080E09000000ULL},
    {cmd_quillmarsh_import_zrtcontrol_mode1, 0x030F080E0A000000ULL},
    {cmd_quillmarsh_import_zrtcontrol_mode2, 0x030F080E0B000000ULL},
    {cmd_quillmarsh_import_zrtcontrol_mode3, 0x030F080E0C000000ULL},
    {cmd_zrtce_about, 0x0C01000000000000ULL},
    {cmd_zrtce_decstreetlight_place, 0x0C02010000000000ULL},
    {cmd_zrtce_decstreetlight_definitions, 0x0C02030000000000ULL},
    {cmd_zrtce_decstreetlight_validation, 0x0C02040000000000ULL},
    {cmd_zrtce_project_new, 0x0C03010000000000ULL},
    {cmd_zrtce_project_save, 0x0C03020000000000ULL},
    {cmd_zrtce_project_create, 0x0C03030000000000ULL},
    {cmd_zrtce_removeid, 0x0C04000000000000ULL},
    {cmd_zrtce_place_cellwithtype, 0x0C05010000000000ULL},
    /* the CSV settings file */
    {cmd_quillmarsh_file_csvsettings_load, FILECSV_CMD_LoadSettings},
    {cmd_quillmarsh_file_csvsettings_save, FILECSV_CMD_SaveSettings},
    /* the CSV export */
    {fileCSV_exportCommand, FILECSV_CMD_Export},
    /* the feature option commands of the feature table editor */
    {fte_pickLevels, FTEOPTIONS_CMD_PickLevels},
    {fte_pickColourRanges, FTEOPTIONS_CMD_PickColourRanges},
    {fte_pickWeightRanges, FTEOPTIONS_CMD_PickWeightRanges},
    {fte_pickStyleRanges, FTEOPTIONS_CMD_PickStyleRanges},
    {fte_pickDimensionStyles, FTEOPTIONS_CMD_PickDimensionStyles},
    {fte_pickFonts, FTEOPTIONS_CMD_PickFonts},
    {fte_pickTextStyles, FTEOPTIONS_CMD_PickTextStyles},
    {fte_showTextStyleComponents, FTEOPTIONS_CMD_TextStyleComponents},
    {fte_pickTagSets, FTEOPTIONS_CMD_PickTagSets},
    {fte_pickAllowedTags, FTEOPTIONS_CMD_PickAllowedTags},
    {fte_editTagValues, FTEOPTIONS_CMD_EditTagValues},
    {fte_editStringPatterns, FTEOPTIONS_CMD_EditStringPatterns},
    {fte_newStringPattern, FTEOPTIONS_CMD_NewStringPattern},
    {fte_deleteStringPattern, FTEOPTIONS_CMD_DeleteStringPattern},
    {fte_modifyStringPattern, FTEOPTIONS_CMD_ModifyStringPattern},
    {fte_pickChainedFeature, FTEOPTIONS_CMD_PickChainedFeature},
    {fte_pickFeatureToMatch, FTEOPTIONS_CMD_PickFeatureToMatch},
    {fte_pickVBAProject, FTEOPTIONS_CMD_PickVBAProject},
    {fte_findCellLibrary, FTEOPTIONS_CMD_FindCellLibrary},
    {fteOptions_browseCell, FTEOPTIONS_CMD_BrowseCell},
    {fte_editDataFieldsText, FTEOPTIONS_CMD_EditDataFieldsText},
    {fte_editDataFields, FTEOPTIONS_CMD_EditDataFields},
    {fte_readDataFieldsFromCell, FTEOPTIONS_CMD_ReadDataFieldsFromCell},
    {fte_readTags, FTEOPTIONS_CMD_ReadTags},
    {fte_readUserDataAttribute, FTEOPTIONS_CMD_ReadUserDataAttribute},
    {fte_multiSetSymbology, FTEOPTIONS_CMD_MultiSetSymbology},
    {fte_applyTemplateFeature, FTEOPTIONS_CMD_ApplyTemplateFeature},
    /* bilingual text */
    {cmd_bilingualtext_place, DRAFTTEXT_CMD_Place},
    {cmd_bilingualtext_replace, DRAFTTEXT_CMD_Replace},
    {cmd_bilingualtext_pick, DRAFTTEXT_CMD_Pick},
    {cmd_bilingualtext_reset, DRAFTTEXT_CMD_Reset},
    {cmd_bilingualtext_copy2to1, DRAFTTEXT_CMD_Copy2To1},
    {cmd_bilingualtext_copy1to2, DRAFTTEXT_CMD_Copy1To2},
    {cmd_bilingualtext_swap, DRAFTTEXT_CMD_Swap},
    {cmd_bilingualtext_selectplain, DRAFTTEXT_CMD_SelectPlain},
    {cmd_bilingualtext_selectbilingual, DRAFTTEXT_CMD_SelectBilingual},
    {cmd_bilingualtext_clearselection, DRAFTTEXT_CMD_ClearSelection},
    /* locate, match and Set tools */
    {cmd_quillmarsh_tools_locate, TOOLSLOCATE_CMD_Locate},
    {cmd_quillmarsh_tools_match_add, TOOLSLOCATE_CMD_Add},
    {cmd_quillmarsh_tools_match_identify, TOOLSLOCATE_CMD_Identify},
    {cmd_quillmarsh_tools_match_find, TOOLSLOCATE_CMD_Match},
    {cmd_quillmarsh_tools_set, TOOLSSET_CMD_Set},
    {cmd_quillmarsh_tools_set_activefromfeature, 0x0311090000000000ULL},
    {cmd_quillmarsh_tools_set_featurefromactive, 0x03110A0000000000ULL},
    {cmd_quillmarsh_tools_set_featurefromelement, 0x03110B0000000000ULL},
    {cmd_quillmarsh_tools_set_elementfromfeature, 0x03110C0000000000ULL},
    /* the cell selector */
    {cmd_quillmarsh_draftcmd_selectcell_clearfilter, DRAFTCHOOSECELL_CMD_ClearFilter},
    {cmd_quillmarsh_draftcmd_selectcell_clearcache, DRAFTCHOOSECELL_CMD_ClearCache},
    {cmd_quillmarsh_draftcmd_selectcell_relayout, DRAFTCHOOSECELL_CMD_Relayout},
    {cmd_quillmarsh_draftcmd_selectcell_dialog, DRAFTCHOOSECELL_CMD_Dialog},
    {cmd_quillmarsh_draftcmd_selectcell_focus, DRAFTCHOOSECELL_CMD_Focus},
    {cmd_quillmarsh_draftcmd_selectcell_browse, DRAFTCHOOSECELL_CMD_Browse},
    {cmd_quillmarsh_draftcmd_selectcell_showlibrary, DRAFTCHOOSECELL_CMD_ShowLibrary},
    {cmd_quillmarsh_draftcmd_selectcell_hidelibrary, DRAFTCHOOSECELL_CMD_HideLibrary},
    {cmd_quillmarsh_draftcmd_selectcell_hidefilter, DRAFTCHOOSECELL_CMD_HideFilter},
    {cmd_quillmarsh_draftcmd_selectcell_showfilter, DRAFTCHOOSECELL_CMD_ShowFilter},
    /* the Tools toolbox */
    {cmd_quillmarsh_dialog_tools, 0x031A030000000000ULL},
    {cmd_quillmarsh_conform_hide, 0x0318100000000000ULL},
    {cmd_quillmarsh_tools_display, 0x0311020000000000ULL},
    {cmd_quillmarsh_tools_display_start, 0x0311030000000000ULL},
    {cmd_quillmarsh_tools_display_end, 0x0311040000000000ULL},
    {cmd_quillmarsh_tools_find, 0x0311050000000000ULL},
    {cmd_quillmarsh_tools_find_first, 0x0311060000000000ULL},
    {cmd_quillmarsh_tools_find_next, 0x0311070000000000ULL},
    {cmd_quillmarsh_tools_hideunused_off, 0x0311110000000000ULL},
    {cmd_quillmarsh_tools_hideunused_on, 0x0311120000000000ULL},
    {cmd_quillmarsh_tools_display_clear, 0x0311140000000000ULL},
    {cmd_quillmarsh_tools_find_expand, 0x0311160000000000ULL},
    {cmd_quillmarsh_tools_find_shrink, 0x0311170000000000ULL},
    {cmd_quillmarsh_tools_dialogstofront, 0x03111A0000000000ULL},
    {cmd_quillmarsh_tools_displaymode_highlight, 0x03111D0100000000ULL},
    {cmd_quillmarsh_tools_displaymode_flash, 0x03111D0200000000ULL},
    {cmd_quillmarsh_tools_displaymode_select, 0x03111D0300000000ULL},
    {cmd_quillmarsh_tools_border_first, 0x03111E0100000000ULL},
    {cmd_quillmarsh_tools_border_next, 0x03111E0200000000ULL},
    {cmd_quillmarsh_tools_border_previous, 0x03111E0300000000ULL},
    {cmd_quillmarsh_tools_border_last, 0x03111E0400000000ULL},
    {cmd_quillmarsh_tools_patterntest, 0x03111F0000000000ULL},
    {cmd_quillmarsh_tools_patterntest_run, 0x03111F0100000000ULL},
    /* the Batch Process pages of the Report dialog */
    {cmd_quillmarsh_batch_process, 0x031F010000000000ULL},
    {cmd_quillmarsh_batch_browsefile, 0x031F040000000000ULL},
    /* the Enter Text dialog's help */
    {cmd_entertext_help, 0x0902010000000000ULL},
    /* the review of suggested features */
    {cmd_quillmarsh_tools_match_review, TOOLSSUGGEST_CMD_Review},
    /* the batch's Substitutions dialog */
    {cmd_quillmarsh_batch_definesubstitutions, 0x031F020000000000ULL},
    {cmd_quillmarsh_batch_substitutions_editinsert, 0x031F080100000000ULL},
    {cmd_quillmarsh_batch_substitutions_editdelete, 0x031F080200000000ULL},
    {cmd_quillmarsh_batch_substitutions_fileopen, 0x031F080300000000ULL},
    {cmd_quillmarsh_batch_substitutions_filesaveas, 0x031F080400000000ULL},
    {cmd_quillmarsh_batch_substitutions_fileedit, 0x031F080500000000ULL},
    {cmd_quillmarsh_batch_substitutions_fileinsert, 0x031F080600000000ULL},
    {nullptr, 0},
};

// Hands the whole table to the host in one call. A number is read from the left:
// 0x030F080E02000000 is root 03, then 0F, 08, 0E and 02, and zero bytes fill the unused levels. So
// 0x0321000000000000 is a command at the level above 0x0321010000000000. The lines are in no
// numeric order, and one handler may stand under several numbers, as draftCmd_rebuildMenu does. A
// number changed here no longer matches its key-in in the tree.
int mainUtility_publishCommands()
{
    // No count is passed, so the host finds the end by the closing pair of zeros: new lines must
    // go above that pair, or they are never reached. The table is static and constant, so it stays
    // in place, unchanged, after this function has returned. Numbers written as named constants
    // come from the modules' headers and are changed there.
    int status = mdlSystem_registerCommandNumbers(s_commandNumbers);
    // A failure is logged as a warning and nothing more: this function neither stops the load nor
    // tries again. The "2)" is part of the fixed text and not a running counter, so it must be
    // edited by hand if the numbering around it changes.
    if (status != SUCCESS)
        comLog_message(true, 0, TEXT("2) WARNING: Command table could not be published."));
    // The host's status goes back unchanged in both cases, so the caller decides whether the
    // add-in can go on without its key-ins. It should compare with SUCCESS, as the test above
    // does, and needs no second log entry for the failure.
    return status;
}

/* ---- the per-user settings resource file ---- */

#define CLIENT_DIR_VAR   TEXT("QUILLMARSH_CLIENT_DIR")
// Names the folder of the settings file directly. It is looked up with the user level and takes
// precedence over the folder built from the client directory, which serves only as its default.
// Even so, the client directory must be defined, because that is checked first.
#define SETTINGS_DIR_VAR TEXT("QUILLMARSH_SETTINGS_DIR")
// Optional: it adds one more folder level to the default, so that installations for different
// platforms keep separate settings files. It has no influence on a folder that
// QUILLMARSH_SETTINGS_DIR names itself, except that an overlong value makes the lookup fail before
// that variable is read.
#define PLATFORM_VAR     TEXT("QUILLMARSH_CURRENT_PLATFORM")
// The base name without its extension; "rsc" is given separately when the full name is built.
// Together they make Quillmarsh.rsc, 14 characters, which count towards the 255 allowed for the
// whole path. A longer name here leaves less room for the folder.
#define SETTINGS_RSC     TEXT("Quillmarsh")

// Works out where the per-user settings file belongs and tells whether it is there: 0 for a file
// that exists, 1 for a usable path with no file yet, QX_ERROR when no path could be made. The path
// is filled for 0 and for 1, so a plain test for non-zero would mix a first run with a real
// failure. The caller's buffer must hold 256 wide characters, 255 and the terminator.
int main_locateSettingsRscFile(WChar* path)
{
    // Must come before the next statement, which writes through the pointer. A null pointer is the
    // one failure that leaves the caller with no emptied buffer.
    if (!path)
        return QX_ERROR;
    // Emptied before the first check that can fail, so each later QX_ERROR leaves an empty string
    // and never an old path from an earlier call. The buffer is written again only at the end,
    // once the full name has passed its length check.
    path[0] = 0;
    // With no buffer and a size of 0 the call only tells whether the variable is defined. The
    // default folder below contains it as $(QUILLMARSH_CLIENT_DIR), so without it that default
    // would have no root. The check comes first and applies even when QUILLMARSH_SETTINGS_DIR is
    // set.
    if (qxConfig_getString(CLIENT_DIR_VAR, nullptr, 0) != 0)
        return QX_ERROR;

    /* the folder whole or refused: a cut one would be another folder */
    std::basic_string<TChar> fallback = std::basic_string<TChar>(TEXT("$(")) + CLIENT_DIR_VAR + TEXT(")/Settings Files");
    // Holds up to 256 characters and the terminator, more than could ever be accepted. A value
    // long enough to be cut here already makes the default longer than 255 characters, so the size
    // check below refuses it and a shortened platform name never becomes a folder.
    TChar platform[257];
    // A missing platform is no error, unlike a missing client directory: the default then simply
    // ends at "Settings Files". With a platform of "v8" it becomes
    // $(QUILLMARSH_CLIENT_DIR)/Settings Files/v8/. The variable reference stays in the text as
    // written and is expanded only by the lookup that follows.
    if (qxConfig_getString(PLATFORM_VAR, platform, 256) == 0)
        fallback += std::basic_string<TChar>(TEXT("/")) + platform + TEXT("/");
    // Counts the text before expansion. $(QUILLMARSH_CLIENT_DIR)/Settings Files is 39 characters
    // and the two slashes add 2, so a platform name of 214 characters gives exactly 255 and
    // passes, while 215 is refused. What the client directory expands to is not counted here; the
    // length check on the folder covers that.
    if (fallback.size() > 255)
        return QX_ERROR;
    /* one longer than the limit, to tell a value that reached it, before any folder is made */
    TChar folder[257];
    // The order of the three tests matters, as || stops at the first that fails. The first lookup
    // is a trial that accepts 256 characters, one more than allowed. A folder of 256 characters
    // therefore shows its true length and is refused, where a limit of 255 would have cut it to a
    // different folder that looks valid. Only a folder that passed gets to the second lookup,
    // which reads the same variable and default again with a limit of 255 and fills the same
    // buffer.
    if (qxConfig_getExpandedWithDefault(folder, SETTINGS_DIR_VAR, fallback.c_str(), nullptr, CFGVAR_LEVEL_User, false,
                                        false, false, 256) != 0 ||
        qxTChar_strlen(folder) > 255 ||
        qxConfig_getExpandedWithDefaultExt(folder, SETTINGS_DIR_VAR, fallback.c_str(), nullptr, CFGVAR_LEVEL_User, false,
                                           false, false, 255, false, true) != 0)
        return QX_ERROR;

    // Separate from the caller's buffer, so the name can be built and measured before anything is
    // handed out. It is also kept as TChar, the form that the length check and the test for the
    // file need; only the caller's copy is wide.
    TChar full[MAXFILELENGTH];
    // Joins the folder, the fixed base name and the extension; the null stands for a part that
    // isn't given, because the folder already holds the whole location. The helper is left to join
    // the parts, since the folder may or may not end in a slash: the default does with a platform
    // and doesn't without one.
    qxFile_buildName(full, nullptr, folder, SETTINGS_RSC, TEXT("rsc"));
    // Needed although the folder was already checked, because the file name comes on top. A folder
    // of 250 characters passes the earlier check, but with the 14 of Quillmarsh.rsc it comes to at
    // least 264 and is refused here. The caller's path is still empty at this point.
    if (qxTChar_strlen(full) > 255)
        return QX_ERROR;
    // Can't cut the name, because its length was just found to be 255 at most. The limit here, the
    // check above and the size that callers give their buffer belong together: raising one alone
    // would bring back cut paths or write past the caller's buffer.
    qxTChar_towcs(path, full, 255);
    // The file is only looked for, not opened or created. The answer 1 comes with a complete path,
    // which tells the caller where a new settings file belongs. The test uses the same name that
    // was just copied out, so the result and the path always agree.
    return qxFile_exists(full) ? 0 : 1;
}
