// The resources both suites run with: message boxes, the by-ranges prompt, the text
// prompt, and the settings record those dialogs are bound to.
#pragma once
#include <vector>
#include "conformByRanges.h"
#include "dialogResources.h"
#include "draftByRanges.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "qxDialogMsgBox.h"

namespace writetextrsc {

const DialogItemRsc kDraftItems[] = {{RTYPE_Text, 1, {5, 5, 120, 12}, L"Size", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc  kDraftDialog = {DRAFT_DIALOGID_ByRanges, L"Draft By Ranges", 0, 0, {0, 0, 200, 100}, kDraftItems, 1};

inline const MdlResourceTable* resources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.insert(all.end(), conformByRanges_resources, conformByRanges_resources + conformByRanges_resourceCount);
        all.insert(all.end(), dialogResources_entries, dialogResources_entries + dialogResources_entryCount);
        all.push_back({RTYPE_DialogBox, DRAFT_DIALOGID_ByRanges, &kDraftDialog, sizeof kDraftDialog});
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

/* the application, attached once for the whole program, with the settings published */
inline void attach()
{
    static MdlDescP app = nullptr;
    if (app)
        return;
    app = hostTesting::attachApplication(L"SYMBWRITETEXT", resources());
    mainHooks_publishHooks();
    SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
    mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
}

} // namespace writetextrsc
