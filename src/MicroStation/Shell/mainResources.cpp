/* The add-in's own resources as the host reads them at load: the settings record's
   description, the product's dialogs, the utility library's message boxes and the key-in words. */
#include "draftDropdown.h"
#include <vector>
#include "admin.h"
#include "certifyCmd.h"
#include "conformByRanges.h"
#include "draftByRanges.h"
#include "draftChooseCell.h"
#include "conformCommands.h"
#include "conformChangeCriteria.h"
#include "conformDialog.h"
#include "dialogResources.h"
#include "disciplineDialog.h"
#include "disciplineInstall.h"
#include "fileCSVPreview.h"
#include "fODBC.h"
#include "draftDialogResources.h"
#include "fileHooks.h"
#include "ftm.h"
#include "ftmDialog.h"
#include "fteResources.h"
#include "fteOptionResources.h"
#include "fteSet.h"
#include "loginDialog.h"
#include "userManager.h"
#include "mainCommandTable.h"
#include "mainSettingsDescr.h"
#include "mainStartup.h"
#include "newHisto.h"
#include "mdlState.h"
#include "qxDialogMsgBox.h"
#include "reportOpts.h"
#include "reportDialog.h"
#include "toolsFeature.h"
#include "toolsHooks.h"
#include "toolsMessagesDialog.h"
#include "toolsSuggestFeature.h"
#include "viewRep.h"
#include "fGDM.h"
#include "watermarkDialog.h"
#include "draftCmd.h"
#include "toolsToolbox.h"
#include "zrtDraft.h"
#include "draftText.h"
#include "toolsDialog.h"
#include "substDialog.h"

/* The command names the host shows while a command of the add-in is active. */
static const MessageListEntry s_commandNames[] = {
    {2, L"Conform Change"},
    {3, L"Conform Change All"},
    {4, L"Conform Delete"},
    {5, L"Conform Delete All"},
    {6, L"Conform Drop"},
    {7, L"Conform Drop All"},
};
// The count comes from the array's own size, so a new row in s_commandNames is included without
// another edit. The six rows above give 6.
static const MessageListRsc s_commandList = {s_commandNames, int(sizeof s_commandNames / sizeof s_commandNames[0])};
// The size here is that of the small list record, not of the names it refers to. The entry keeps
// the address of s_commandList, which therefore has to be static.
static const MdlResourceEntry s_messageLists[] = {
    {RTYPE_MessageList, MESSAGELISTID_Commands, &s_commandList, sizeof s_commandList},
};

// Joins the resource tables of the modules into one list, in the order of the calls below, and
// runs once to fill s_resources. Entries are neither sorted nor checked for duplicates. A module
// whose table is not added here does not appear in mdlAppResources.
static std::vector<MdlResourceEntry> collectResources()
{
    std::vector<MdlResourceEntry> all;
    // Appends count entries at the end; a count of 0 adds nothing. The entries are copied, but the
    // resource data they point to is not, so that data must outlive the list.
    auto add = [&all](const MdlResourceEntry* entries, int count) { all.insert(all.end(), entries, entries + count); };
    // Table and count must belong together, as the count is taken unchecked and one too large
    // would read past the table. A count that was still zero at this point would drop its module's
    // resources without any error.
    add(mainSettings_resources, mainSettings_resourceCount);
    add(admin_resources, admin_resourceCount);
    add(usersDialog_resources, usersDialog_resourceCount);
    add(dialogResources_entries, dialogResources_entryCount);
    add(conformByRanges_resources, conformByRanges_resourceCount);
    add(draftByRanges_resources, draftByRanges_resourceCount);
    add(draftChooseCell_resources, draftChooseCell_resourceCount);
    add(conformCommands_resources, conformCommands_resourceCount);
    add(conformDialog_resources, conformDialog_resourceCount);
    add(conformDiffs_resources, conformDiffs_resourceCount);
    add(conformChangeCriteria_resources, conformChangeCriteria_resourceCount);
    add(ftm_resources, ftm_resourceCount);
    add(ftmDialog_resources, ftmDialog_resourceCount);
    add(fteResources_entries, fteResources_entryCount);
    add(fteOptionResources_entries, fteOptionResources_entryCount);
    add(fteSet_resources, fteSet_resourceCount);
    add(loginDialog_resources, loginDialog_resourceCount);
    add(certifyCmd_resources, certifyCmd_resourceCount);
    add(reportOpts_resources, reportOpts_resourceCount);
    add(reportDialog_resources, reportDialog_resourceCount);
    add(viewRep_resources, viewRep_resourceCount);
    add(toolsFeature_resources, toolsFeature_resourceCount);
    add(fileHooks_resources, fileHooks_resourceCount);
    add(fileCSVPreview_resources, fileCSVPreview_resourceCount);
    add(draftCmd_resources, draftCmd_resourceCount);
    add(fODBC_resources, fODBC_resourceCount);
    add(toolsHooks_resources, toolsHooks_resourceCount);
    add(disciplineDialog_resources, disciplineDialog_resourceCount);
    add(disciplineInstall_resources, disciplineInstall_resourceCount);
    add(draftDialog_resources, draftDialog_resourceCount);
    add(draftDropdown_resources, draftDropdown_resourceCount);
    add(watermarkDialog_resources, watermarkDialog_resourceCount);
    add(newHisto_resources, newHisto_resourceCount);
    add(toolsMessagesDialog_resources, toolsMessagesDialog_resourceCount);
    add(QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount);
    // This table is local to the file, so its count is worked out here: one row, giving 1.
    add(s_messageLists, int(sizeof s_messageLists / sizeof s_messageLists[0]));
    add(mainCommandTable_resources, mainCommandTable_resourceCount);
    add(fGDM_resources, fGDM_resourceCount);
    add(toolsToolbox_resources, toolsToolbox_resourceCount);
    add(zrtDraft_resources, zrtDraft_resourceCount);
    add(draftText_resources, draftText_resourceCount);
    add(toolsDialog_resources, toolsDialog_resourceCount);
    add(toolsSuggest_resources, toolsSuggest_resourceCount);
    add(substDialog_resources, substDialog_resourceCount);
    return all;
}

/* the sources are constant tables, so they are complete when this runs at load */
static const std::vector<MdlResourceEntry> s_resources = collectResources();

// Must stay below s_resources: objects in one file are initialised in order of definition, and
// this one takes the vector's address and size. Until then it is zero-filled, with a null pointer
// and count 0. The pointer leads into the vector's own storage, which stays put because the vector
// is const. The extern "C" gives the table external linkage despite const, and an unmangled name.
extern "C" const MdlResourceTable mdlAppResources = {s_resources.data(), int(s_resources.size())};
