/* The add-in's own resources as the host reads them at load: the settings record's
   description, the product's dialogs and the utility library's message boxes. */
#include <vector>
#include "admin.h"
#include "conformByRanges.h"
#include "conformDialog.h"
#include "dialogResources.h"
#include "ftm.h"
#include "ftmDialog.h"
#include "mainSettingsDescr.h"
#include "mainStartup.h"
#include "qxDialogMsgBox.h"

static std::vector<MdlResourceEntry> collectResources()
{
    std::vector<MdlResourceEntry> all;
    auto add = [&all](const MdlResourceEntry* entries, int count) { all.insert(all.end(), entries, entries + count); };
    add(mainSettings_resources, mainSettings_resourceCount);
    add(admin_resources, admin_resourceCount);
    add(dialogResources_entries, dialogResources_entryCount);
    add(conformByRanges_resources, conformByRanges_resourceCount);
    add(conformDialog_resources, conformDialog_resourceCount);
    add(conformDiffs_resources, conformDiffs_resourceCount);
    add(ftm_resources, ftm_resourceCount);
    add(ftmDialog_resources, ftmDialog_resourceCount);
    add(QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount);
    return all;
}

/* the sources are constant tables, so they are complete when this runs at load */
static const std::vector<MdlResourceEntry> s_resources = collectResources();

extern "C" const MdlResourceTable mdlAppResources = {s_resources.data(), int(s_resources.size())};
