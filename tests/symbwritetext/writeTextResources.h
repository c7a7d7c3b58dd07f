// The resources both suites run with: message boxes, the by-ranges prompt, the text
// prompt, and the parts of the settings record those dialogs are bound to.
#pragma once
#include <vector>
#include "conformByRanges.h"
#include "dialogResources.h"
#include "draftByRanges.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "qxDialogMsgBox.h"

CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_BYRANGES, "DICTIONARY_SETTINGS_BYRANGES");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CHOOSECELL, "DICTIONARY_SETTINGS_CHOOSECELL");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_TEXTPROMPT, "DICTIONARY_SETTINGS_TEXTPROMPT");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_CONFORM, "DICTIONARY_SETTINGS_CONFORM");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS_DIALOG, "DICTIONARY_SETTINGS_DIALOG");
CEXPR_RECORD_NAME(DICTIONARY_SETTINGS, "DICTIONARY_SETTINGS");

namespace writetextrsc {

#define WT_BYRANGES(X, R) X(R, cDisplayLevelNameA) X(R, iColour) X(R, iWeight) X(R, cLineStyleNameA) \
    X(R, dTextWidth) X(R, dTextHeight) X(R, cTextWidthHintA) X(R, cTextHeightHintA) X(R, cCellScaleXHintA)   \
    X(R, cCellScaleYHintA) X(R, cCellScaleZHintA) X(R, cDimStyleNameA) X(R, cTextStyleNameA)                \
    X(R, cTextFontNameA) X(R, iShowActualSize) X(R, dCurrentScale) X(R, iScaleLock)
#define WT_CHOOSECELL(X, R) X(R, iApplyDrawingScale)
#define WT_TEXTPROMPT(X, R) X(R, cText) X(R, cPrompt) X(R, cPatterns) X(R, cHelp) X(R, cLabels)
#define WT_CONFORM(X, R) X(R, byRanges) X(R, chooseCell)
#define WT_DIALOG(X, R) X(R, conform) X(R, textPrompt)
#define WT_SETTINGS(X, R) X(R, dialog)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_BYRANGES, WT_BYRANGES)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CHOOSECELL, WT_CHOOSECELL)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_TEXTPROMPT, WT_TEXTPROMPT)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_CONFORM, WT_CONFORM)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS_DIALOG, WT_DIALOG)
CEXPR_RECORD_TYPE(DICTIONARY_SETTINGS, WT_SETTINGS)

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
        const CExprRecordType* types[] = {&DICTIONARY_SETTINGS_BYRANGES_cexprType, &DICTIONARY_SETTINGS_CHOOSECELL_cexprType,
                                          &DICTIONARY_SETTINGS_TEXTPROMPT_cexprType, &DICTIONARY_SETTINGS_CONFORM_cexprType,
                                          &DICTIONARY_SETTINGS_DIALOG_cexprType, &DICTIONARY_SETTINGS_cexprType};
        int id = 1;
        for (const CExprRecordType* t : types)
            all.push_back({RTYPE_CExprType, id++, t, 0});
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
    SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
    mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
}

} // namespace writetextrsc
