/*
 * Ties the add-in to its host at both ends of its life: a table pairs dialog-hook ids with
 * functions and is published in one call, and the unload handler takes everything down again. The
 * ids are the numbers the dialog resources carry, which is how an item reaches its code. Unloading
 * is a fixed sequence in which windows close before the lists behind them are freed, settings are
 * saved before their strings go, and the update worker is awaited last. A flag that blocks
 * watermark updates is shared through a setter and a getter.
 */
#include "toolsEnterText.h"
#include "toolsTextChoice.h"
#include "cellSettingsDialog.h"
#include "batchHooks.h"
#include "admin.h"
#include "certifyCmd.h"
#include "comConfig.h"
#include "configVersion.h"
#include "comLog.h"
#include "comSymbRead.h"
#include "comSymbWriteDim.h"
#include "flatList.h"
#include "conformByRanges.h"
#include "conformChangeCriteria.h"
#include "conformDialog.h"
#include "conformOptions.h"
#include "conformPreview.h"
#include "dialog.h"
#include "dialogClose.h"
#include "dialogResources.h"
#include "dialogText.h"
#include "disciplineDialog.h"
#include "disciplineInstall.h"
#include "disciplinesUpdate.h"
#include "draftByRanges.h"
#include "draftChooseCell.h"
#include "draftDropdown.h"
#include "draftHooks.h"
#include "draftCmd.h"
#include "featureEdit.h"
#include "fileCSVPreview.h"
#include "fileHooks.h"
#include "fteHooks.h"
#include "ftmDialog.h"
#include "conformCommands.h"
#include "loginDialog.h"
#include "mainHooks.h"
#include "toolsToolbox.h"
#include "toolsDialog.h"
#include "userManager.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlState.h"
#include "fODBC.h"
#include "mdlStringList.h"
#include "menu.h"
#include "newHisto.h"
#include "qxDialog.h"
#include "qxDialogMsgBoxHooks.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxMisc.h"
#include "reportOpts.h"
#include "reportDialog.h"
#include "viewRep.h"
#include "qxDB.h"
#include "server.h"
#include "settingsXml.h"
#include "toolsFeature.h"
#include "toolsHooks.h"
#include "toolsMessagesDialog.h"
#include "toolsSuggestFeature.h"
#include "watermark.h"
#include "watermarkDialog.h"
#include "winThread.h"
#include "zrtDraft.h"
#include "substDialog.h"

/* ---- the dialog-hook table ---- */

/* Every dialog hook of the add-in under its id; each later module adds its own lines. */
static const DialogHookInfo s_hooks[] = {
    {HOOKID_TextPrompt, dialogText_promptHook},
    {HOOKID_AboutDialog, aboutHooks_dialog},
    {HOOKID_AboutPicture, aboutHooks_picture},
    {HOOKID_TrackFocus, dialog_trackFocusHook},
    {CONFORMDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(conformHooks_listBox)},
    {CONFORMDIALOG_HOOK_Dialog, reinterpret_cast<PFDialogHook>(conformHooks_dialog)},
    {CONFORMDIALOG_HOOK_Diffs, reinterpret_cast<PFDialogHook>(conformDiffsHooks_dialog)},
    {CONFORMDIALOG_HOOK_Sash, reinterpret_cast<PFDialogHook>(conformHooks_sash)},
    {CONFORMDIALOG_HOOK_TabPageList, reinterpret_cast<PFDialogHook>(conformHooks_tabPageList)},
    {CONFORMDIALOG_HOOK_Published, conformHooks_published},
    {CONFORMDIALOG_HOOK_ComboBox, reinterpret_cast<PFDialogHook>(conformHooks_comboBox)},
    {CONFORMDIALOG_HOOK_Generic, reinterpret_cast<PFDialogHook>(conformHooks_generic)},
    {CONFORM_BYRANGES_HOOK_General, reinterpret_cast<PFDialogHook>(conformByRangesHooks_general)},
    {CONFORM_BYRANGES_HOOK_ComboBox, reinterpret_cast<PFDialogHook>(conformByRangesHooks_comboBox)},
    {CONFORMOPTIONS_HOOK_Items, reinterpret_cast<PFDialogHook>(conformHooks_items)},
    {SUGGEST_HOOK_Items, toolsSuggestFeatureHooks_items},
    {SUGGEST_HOOK_ListBox, toolsSuggestFeatureHooks_listBox},
    {SUGGEST_HOOK_Preview, toolsSuggestFeatureHooks_preview},
    {FTMDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(ftmHooks_listBox)},
    {CHANGECRITERIA_HOOK_Dialog, reinterpret_cast<PFDialogHook>(conformChangeCriteriaHooks_dialog)},
    {CHANGECRITERIA_HOOK_TabPages, reinterpret_cast<PFDialogHook>(conformChangeCriteriaHooks_tabPageList)},
    {CELLSETTINGS_HOOK_Items, reinterpret_cast<PFDialogHook>(cellSettingsHooks_items)},
    {CELLSETTINGS_HOOK_Preview, reinterpret_cast<PFDialogHook>(cellSettingsHooks_preview)},
    {CELLSETTINGS_HOOK_Dialog, reinterpret_cast<PFDialogHook>(cellSettingsHooks_dialog)},
    {FTMDIALOG_HOOK_Generic, reinterpret_cast<PFDialogHook>(ftmHooks_generic)},
    {FTMDIALOG_HOOK_SyncCombo, reinterpret_cast<PFDialogHook>(ftmHooks_syncComboBox)},
    {HOOKID_ToggleUseFence, reinterpret_cast<PFDialogHook>(mainHooks_toggleUseFence)},
    {HOOKID_ToolsFenceMode, reinterpret_cast<PFDialogHook>(mainHooks_toolsFenceMode)},
    {ADMIN_HOOKID_Items, adminHooks_items},
    {CONFIGVERSION_HOOKID_VersionCombo, reinterpret_cast<PFDialogHook>(configVersion_versionComboHook)},
    {ADMIN_HOOKID_TabPageList, adminHooks_tabPageList},
    {ABOUT_HOOKID_TabPageList, aboutHooks_tabPageList},
    {ABOUT_HOOKID_LinkButtons, aboutHooks_linkButtons},
    {MENU_HOOKID_PulldownButton, reinterpret_cast<PFDialogHook>(menuHooks_pulldownButton)},
    {LOGINDIALOG_HOOK_Items, reinterpret_cast<PFDialogHook>(loginHooks_items)},
    {LOGINDIALOG_HOOK_Text, reinterpret_cast<PFDialogHook>(loginHooks_text)},
    {TOOLBOX_HOOK_Dialog, reinterpret_cast<PFDialogHook>(loginHooks_toolboxDialog)},
    /* the password dialog of signing */
    {SIGNDIALOG_HOOK_Dialog, reinterpret_cast<PFDialogHook>(certifyCmd_signDialogHook)},
    {REPORTOPTS_HOOK_Item, reinterpret_cast<PFDialogHook>(reportOptsHooks_item)},
    {REPORTOPTS_HOOK_CustomList, reinterpret_cast<PFDialogHook>(reportOptsHooks_customListBox)},
    {REPORTOPTS_HOOK_Tabs, reinterpret_cast<PFDialogHook>(reportOptsHooks_tabs)},
    {REPORTDIALOG_HOOK_Dialog, reinterpret_cast<PFDialogHook>(reportHooks_dialog)},
    {REPORTDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(reportHooks_listBox)},
    {VIEWREP_HOOK_Dialog, reinterpret_cast<PFDialogHook>(viewRepHooks_dialog)},
    {VIEWREP_HOOK_ListBox, reinterpret_cast<PFDialogHook>(viewRepHooks_listBox)},
    {TOOLSFEATURE_HOOK_ListBox, reinterpret_cast<PFDialogHook>(toolsFeatureHooks_listBox)},
    {TOOLSFEATURE_HOOK_FilterText, reinterpret_cast<PFDialogHook>(toolsFeatureHooks_filterText)},
    /* the import option dialogs */
    {FILEHOOKS_HOOKID_ImportItems, reinterpret_cast<PFDialogHook>(fileHooks_importItems)},
    /* the CSV import preview and column list */
    {FILECSV_HOOKID_Items, reinterpret_cast<PFDialogHook>(fileHooks_importCSVItems)},
    {FILECSV_HOOKID_ListBox, reinterpret_cast<PFDialogHook>(fileHooks_importCSVListBox)},
    {FILECSV_HOOKID_Dialog, reinterpret_cast<PFDialogHook>(fileHooks_importCSVDialog)},
    /* the ODBC table import */
    {FODBC_HOOKID_Items, reinterpret_cast<PFDialogHook>(fileHooks_importODBCItems)},
    /* the drawing-scale dialog */
    {TOOLSHOOKS_HOOK_DrawingScale, reinterpret_cast<PFDialogHook>(toolsHooks_drawingScale)},
    /* the Drafting dialogs and the dropdown dialog */
    {DRAFTHOOKS_HOOK_Dialog, reinterpret_cast<PFDialogHook>(draftHooks_dialog)},
    {DRAFTHOOKS_HOOK_ListBox, reinterpret_cast<PFDialogHook>(draftHooks_listBox)},
    {DRAFTHOOKS_HOOK_Tree, reinterpret_cast<PFDialogHook>(draftHooks_tree)},
    {DRAFTHOOKS_HOOK_Pulldown, reinterpret_cast<PFDialogHook>(draftHooks_pulldownButton)},
    {DRAFTHOOKS_HOOK_Text, reinterpret_cast<PFDialogHook>(draftHooks_textHook)},
    {DRAFTHOOKS_HOOK_EnterTextCombo, reinterpret_cast<PFDialogHook>(draftHooks_enterTextCombo)},
    {DRAFTDROPDOWN_HOOK_Dialog, reinterpret_cast<PFDialogHook>(draftDropdownHook_dialog)},
    {DRAFTDROPDOWN_HOOK_Item, reinterpret_cast<PFDialogHook>(draftDropdownHook_item)},
    /* the discipline manager */
    {DISCIPLINEDIALOG_HOOK_Generic, disciplineHooks_generic},
    {DISCIPLINEDIALOG_HOOK_ListBox, disciplineHooks_listBox},
    {DISCIPLINEDIALOG_HOOK_NewCombo, disciplineHooks_newDiscipline},
    {DISCIPLINEDIALOG_HOOK_Settings, disciplineHooks_editDialog},
    {DISCIPLINEINSTALL_HOOK_Items, reinterpret_cast<PFDialogHook>(disciplineUpdateHooks_items)},
    /* the watermark toolbox and dialog */
    {WATERMARK_HOOKID_Toolbox, reinterpret_cast<PFDialogHook>(watermarkHooks_toolboxDialog)},
    {WATERMARK_HOOKID_Buttons, reinterpret_cast<PFDialogHook>(watermarkHooks_buttons)},
    /* the User Manager */
    {USERSHOOKS_HOOKID_ListBox, usersHooks_listBox},
    {USERSHOOKS_HOOKID_Items, usersHooks_items},
    {USERSHOOKS_HOOKID_Text, usersHooks_text},
    {USERSHOOKS_HOOKID_Combo, userHooks_comboBox},
    /* the history graph */
    {NEWHISTO_HOOK_Dialog, reinterpret_cast<PFDialogHook>(histoHooks_dialogHook)},
    {NEWHISTO_HOOK_Item, reinterpret_cast<PFDialogHook>(histoHooks_itemHook)},
    /* the mailbox dialog */
    {TOOLSMESSAGES_HOOK_Dialog, toolsMessagesHooks_dialog},
    {TOOLSMESSAGES_HOOK_Items, toolsMessagesHooks_items},
    {TOOLSMESSAGES_HOOK_ListBox, toolsMessagesHooks_listBox},
    /* the feature table editor */
    {FTEHOOKS_HOOK_Dialog, reinterpret_cast<PFDialogHook>(fteHooks_dialog)},
    {FTEHOOKS_HOOK_ListBox, reinterpret_cast<PFDialogHook>(fteHooks_listBox)},
    {FTEHOOKS_HOOK_ComboBox, reinterpret_cast<PFDialogHook>(fteHooks_comboBox)},
    {FTEHOOKS_HOOK_TabPageList, reinterpret_cast<PFDialogHook>(fteHooks_tabPageList)},
    {FTEHOOKS_HOOK_Text, reinterpret_cast<PFDialogHook>(fteHooks_text)},
    {FTEHOOKS_HOOK_SelectButton, reinterpret_cast<PFDialogHook>(fteHooks_selectButton)},
    {FTEHOOKS_HOOK_StateChanged, reinterpret_cast<PFDialogHook>(fteHooks_stateChanged)},
    {FTEHOOKS_HOOK_SetDialog, reinterpret_cast<PFDialogHook>(fteHooks_setDialog)},
    {FTEHOOKS_HOOK_TextStyleAdvanced, reinterpret_cast<PFDialogHook>(fteHooks_textStyleAdvanced)},
    /* the Batch Process pages of the Report dialog */
    {BATCHHOOKS_HOOK_Generic, reinterpret_cast<PFDialogHook>(batchHooks_generic)},
    {BATCHHOOKS_HOOK_TabPage, reinterpret_cast<PFDialogHook>(batchHooks_tabPage)},
    {FTEHOOKS_HOOK_Items, reinterpret_cast<PFDialogHook>(fteHooks_items)},
    /* the utility library's message boxes */
    {QXLIB_HOOKID_MsgBox, reinterpret_cast<PFDialogHook>(qxDialogMsgBoxHooks_msgBox)},
    {QXLIB_HOOKID_MsgBoxItems, reinterpret_cast<PFDialogHook>(qxDialogMsgBoxHooks_msgBoxItems)},
    {QXLIB_HOOKID_MsgBoxListBox, reinterpret_cast<PFDialogHook>(qxDialogMsgBoxHooks_msgBoxListBox)},
    {QXLIB_HOOKID_MsgBoxTree, reinterpret_cast<PFDialogHook>(qxDialogMsgBoxHooks_msgBoxTree)},
    /* the Drafting menu's draft-by-ranges dialog */
    {DRAFT_BYRANGES_HOOK_Dialog, reinterpret_cast<PFDialogHook>(draftByRangesHooks_dialog)},
    {DRAFT_BYRANGES_HOOK_ComboBox, reinterpret_cast<PFDialogHook>(draftByRangesHooks_comboBox)},
    {DRAFT_BYRANGES_HOOK_General, reinterpret_cast<PFDialogHook>(draftByRangesHooks_general)},
    /* the Drafting menu's cell selector */
    {DRAFTCHOOSECELL_HOOK_Dialog, reinterpret_cast<PFDialogHook>(draftChooseCellHooks_dialog)},
    {DRAFTCHOOSECELL_HOOK_ComboBox, reinterpret_cast<PFDialogHook>(draftChooseCellHooks_comboBox)},
    {DRAFTCHOOSECELL_HOOK_Generic, reinterpret_cast<PFDialogHook>(draftChooseCellHooks_generic)},
    {DRAFTCHOOSECELL_HOOK_Icon, reinterpret_cast<PFDialogHook>(draftChooseCellHooks_icon)},
    {DRAFTCHOOSECELL_HOOK_Sash, reinterpret_cast<PFDialogHook>(draftChooseCellHooks_sash)},
    /* the Tools toolbox */
    {TOOLSTOOLBOX_HOOK_DisplayDialog, reinterpret_cast<PFDialogHook>(toolsToolbox_displayDialogHook)},
    {TOOLSTOOLBOX_HOOK_PatternLevel, reinterpret_cast<PFDialogHook>(toolsToolbox_patternLevelHook)},
    {TOOLSTOOLBOX_HOOK_FeatureTables, reinterpret_cast<PFDialogHook>(toolsToolbox_featureTablesHook)},
    {TOOLSTOOLBOX_HOOK_ColourRanges, reinterpret_cast<PFDialogHook>(toolsToolbox_colourRangesHook)},
    {TOOLSTOOLBOX_HOOK_WeightRanges, reinterpret_cast<PFDialogHook>(toolsToolbox_weightRangesHook)},
    {TOOLSTOOLBOX_HOOK_StyleRanges, reinterpret_cast<PFDialogHook>(toolsToolbox_styleRangesHook)},
    /* the utility's ZRT module */
    {ZRTDRAFT_HOOK_ToolSettings, reinterpret_cast<PFDialogHook>(zrtDraftHooks_toolSettings)},
    {TOOLSDIALOG_HOOK_Items, reinterpret_cast<PFDialogHook>(toolsDialog_itemHook)},
    {TOOLSTOOLBOX_HOOK_LevelNames, reinterpret_cast<PFDialogHook>(toolsToolbox_levelNamesHook)},
    {TOOLSTOOLBOX_HOOK_LevelMask, reinterpret_cast<PFDialogHook>(toolsToolbox_levelMaskHook)},
    {TOOLSTOOLBOX_HOOK_FindButtons, reinterpret_cast<PFDialogHook>(toolsToolbox_findButtonsHook)},
    /* the Enter Text dialog */
    {TOOLSENTERTEXT_HOOK_Dialog, reinterpret_cast<PFDialogHook>(toolsEnterTextHooks_dialog)},
    {TOOLSENTERTEXT_HOOK_Combo, reinterpret_cast<PFDialogHook>(toolsEnterTextHooks_comboBox)},
    {TOOLSENTERTEXT_HOOK_Preview, reinterpret_cast<PFDialogHook>(toolsEnterTextHooks_generic)},
    {TOOLSENTERTEXT_HOOK_Prompt, reinterpret_cast<PFDialogHook>(toolsEnterTextHooks_mlineText)},
    /* the drafting text placement's text entry dialog */
    {TOOLSTEXTCHOICE_HOOK_Dialog, reinterpret_cast<PFDialogHook>(toolsHooks_textChoiceDialog)},
    {TOOLSTEXTCHOICE_HOOK_Mode, reinterpret_cast<PFDialogHook>(toolsHooks_textChoiceMode)},
    /* the batch's Substitutions dialog */
    {SUBSTDIALOG_HOOK_Dialog, reinterpret_cast<PFDialogHook>(substDialogHooks_dialog)},
    {SUBSTDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(substDialogHooks_listBox)},
    {SUBSTDIALOG_HOOK_Items, reinterpret_cast<PFDialogHook>(substDialogHooks_items)},
};

// The count comes from the array, so a new row is published without any other change. The
// reinterpret_cast in many rows switches off the compiler's check of the signature: a function
// listed that way must still fit the call the host makes, with one pointer to the message, as
// dialogText_promptHook shows. A row that would compile without the cast is better left without
// it.
int mainHooks_publishHooks()
{
    // The host's result goes back unchanged, so it is the caller that has to notice a failed
    // publication. The table is static, so it stays valid after this call returns.
    return mdlDialog_hookPublish(int(sizeof s_hooks / sizeof s_hooks[0]), s_hooks);
}

/* ---- the watermark block ---- */

static bool s_blockUpdateWatermarks;

// This is a flag and not a counter: if two callers set it to true, the first one to set false
// lifts the block for both. Whoever sets it must also clear it on every way out, as nothing in
// this module resets it, not even the unload.
void mainHooks_setBlockUpdateWatermarksFromHooks(bool block)
{
    s_blockUpdateWatermarks = block;
}

// The answer is false until someone has set the block. Reading it stops nothing by itself; code
// that updates watermarks has to ask first and hold back on true.
bool mainHooks_checkBlockUpdateWatermarksFromHooks()
{
    return s_blockUpdateWatermarks;
}

/* ---- unload ---- */

/* what the record holds on the heap; each is cleared once freed */
static void freeRecordMembers()
{
    // Passing the address lets the called function clear the pointer itself, so no assignment
    // follows here, unlike the string lists below.
    if (gSettings.featureForest)
        featureTable_destroyList(&gSettings.featureForest);
    // mdlStringList_destroy receives the pointer by value and cannot clear it, so that is done by
    // hand. Left as it was, the pointer would pass the test again in a second run and the list
    // would be destroyed twice.
    if (gSettings.dialog.feature.pStringList)
    {
        mdlStringList_destroy(gSettings.dialog.feature.pStringList);
        gSettings.dialog.feature.pStringList = nullptr;
    }
    // The report's file list follows the same pattern: test, destroy, clear. Any further string
    // list in the record needs all three.
    if (gSettings.dialog.report.pDesignFileList)
    {
        mdlStringList_destroy(gSettings.dialog.report.pDesignFileList);
        gSettings.dialog.report.pDesignFileList = nullptr;
    }
    if (gSettings.tableList)
        qxList_destroy(&gSettings.tableList);
    // This list may come back: the logout later in mainHooks_unload can read the users again,
    // which is why the same test and destroy stand there a second time.
    if (gSettings.usersList)
        qxList_destroy(&gSettings.usersList);
    flatList_freeSpareNodes();
    // Tested first, since a watermark may never have been drawn; the address is passed so that the
    // descriptor's pointer can be cleared.
    if (watermark_transient)
        watermark_destroyTransientElmDescr(&watermark_transient);
    /* the dialogs' palette and the two icons */
    mainStartup_freeDefaults();
    draftChooseCell_freeAllImages();
}

/* A download that hangs must not keep the host from closing. */
#define UPDATE_WORKER_WAIT_MS 30000

// Ends the background download in three steps: stop the timer, wait for the worker, destroy the
// manager. The manager goes only when no worker can still be using it; after a wait that failed or
// ran out it is left alive, since a small leak at closing is better than a thread working on freed
// memory.
static void endUpdateWorker()
{
    UpdateDownloadState& update = disciplines_updateDownload;
    // An id of 0 stands for no timer. The timer is stopped before the wait, so that it cannot call
    // into the add-in while this is being taken down, and the id is cleared so that a second call
    // would not cancel it again.
    if (update.timerId)
    {
        mdlSystem_cancelTimer(update.timerId);
        update.timerId = 0;
    }
    // The tests run from left to right: a finished download or a missing worker skips the wait
    // altogether. Otherwise the call blocks for up to 30000 milliseconds, and every result but
    // WAIT_OBJECT_0, be it a timeout or an error, counts as still running.
    if (!update.done && update.worker &&
        WaitForSingleObject(update.worker, UPDATE_WORKER_WAIT_MS) != WAIT_OBJECT_0)
    {
        /* the worker may still use the update manager: it stays */
        FILE* log = comLog_openLogFile(0, nullptr);
        // The log wants seconds, so 30000 is divided by 1000 and the line reads 30. The log is
        // opened just for this message, because the message log of the record is closed by the
        // time mainHooks_unload gets here.
        comLog_print(log, TEXT("Discipline update still running after %d seconds, unloading without waiting\n"),
                     UPDATE_WORKER_WAIT_MS / 1000);
        comLog_closeLogFile(&log);
        return;
    }
    // Reached when the download was done, when there was no worker, or when the worker ended in
    // time, so nothing else holds the manager now.
    DisciplineUpdateManager::destroyInstance();
}

// The order of the calls below is the point of this function, and a new step has to be placed by
// what it still needs: open windows need the lists, the settings file needs the record's strings,
// and the logout needs its log. The reason for the unload is ignored, so closing the host and
// unloading the add-in alone take the same path.
bool mainHooks_unload(int /*reason*/)
{
    comSymb_setLevelEventsHeard(false);   /* the hooks go with the add-in */
    // Prompts are switched on whatever their state, so that the host is not left silent if the
    // add-in had turned them off.
    qxMisc_displayMSPrompts(true);
    // Windows go first because their items and hooks may still read the lists that the next line
    // frees.
    dialog_closeAllWindows(true, true);
    // The settings are saved only after this, so the save finds these members already cleared. A
    // member whose content belongs in the settings file must therefore not be freed in
    // freeRecordMembers but further down, as the growing string is.
    freeRecordMembers();
    // Has to stay above comConfig_freeVariables and the freeing of the previous user entries,
    // which would otherwise be gone before they could be written.
    main_saveSettingsFile();
    server_disconnectDatabase();
    /* a report database a job attached stays open until here; it closes with the add-in,
       while the ODBC libraries its driver returns into are still loaded */
    if (qxDB_isConnected())
        qxDB_disconnectDatabase();
    /* the logout reads the users file again for a next login that an unload never has */
    if (gSettings.usersList)
        qxList_destroy(&gSettings.usersList);

    /* the general log closes with each outermost section; the message log stays open until here */
    if (gSettings.log.pMessageLog)
    {
        // Cleared after closing, so that a later test of the pointer finds no log instead of a
        // closed file.
        qxFile_fclose(gSettings.log.pMessageLog);
        gSettings.log.pMessageLog = nullptr;
    }

    // Undefining comes before freeing, while the record still holds the variables.
    comConfig_undefineVariables();
    comConfig_freeVariables(&gSettings);
    comSymbWrite_resetDimScale();
    /* the record's growing strings (the settings file has its copy by now) */
    dlmSystem_mdlFree(gSettings.dialog.chooseText.cPreviousUserEntriesP);
    // The record is global and outlives this step, so the pointer must not go on naming freed
    // memory.
    gSettings.dialog.chooseText.cPreviousUserEntriesP = nullptr;
    draftCmd_freeURDSLDec();
    // With the windows closed and the menu removed, the user has no menu entry left from which to
    // start a command of the add-in during the remaining steps.
    menu_removeMainMenu(MENUID_Quillmarsh);

    // Puts the host back on its default command, so that a command of the add-in does not stay
    // active and receive the next data point once its code has gone.
    mdlState_startDefaultCommand();
    // Closed only now, after the dialogs have been shut and the menu taken away, so that nothing
    // on screen still depends on its resources.
    mainStartup_closeResourceFile();
    // The ribbon and, on the next line, the window layout are refreshed after the menu and the
    // windows are gone; done earlier they would still reckon with them.
    qxDialog_syncRibbon();
    mdlWindow_organizeApplicationArea();
    // Kept to the end because it can hold up the host for half a minute. By then the settings are
    // saved and the databases and the message log closed, so a user who ends the host during the
    // wait loses none of that.
    endUpdateWorker();
    // The answer is the same on every path, even when the worker outlasted the wait, so a caller
    // cannot read from it how the unload went.
    return false;
}

/* ---- events with nothing to do ---- */

void mainHooks_reload() {}

// This handler and the next take a model they do not use, hence the parameter without a name; the
// signature has to stay for the code that calls them.
void mainHooks_dgnCacheFill(DgnModelRefP) {}

void mainHooks_dgnCacheFilled(DgnModelRefP) {}
