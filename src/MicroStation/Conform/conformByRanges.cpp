/* The conform tool's draft-by-ranges prompt: dialog 65 and its modal run. */
#include "conformByRanges.h"
#include <memory>
#include "mdlDialog.h"
#include "draftByRanges.h"
#include "featureDefaultName.h"
#include "conformDialog.h"
#include "featureForest.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mdlListModel.h"

#define BYRANGES "gSettings.dialog.conform.byRanges."
#define ITEM(type, id, x, y, w, label, access) {(type), (id), {(x), (y), (w), 12}, (label), (access), 0, 0, 0, nullptr, 0}

static const DialogItemRsc byRangesItems[] = {
    ITEM(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Level, 90, 6, 180, L"Level:", BYRANGES "cDisplayLevelNameA"),
    ITEM(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Colour, 90, 22, 180, L"Colour:", BYRANGES "iColour"),
    ITEM(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Style, 90, 38, 180, L"Line Style:", BYRANGES "cLineStyleNameA"),
    ITEM(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Weight, 90, 54, 180, L"Weight:", BYRANGES "iWeight"),
    ITEM(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_DimStyle, 90, 70, 180, L"Dimension Style:", BYRANGES "cDimStyleNameA"),
    ITEM(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_TextStyle, 90, 86, 180, L"Text Style:", BYRANGES "cTextStyleNameA"),
    ITEM(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Font, 90, 102, 180, L"Font:", BYRANGES "cTextFontNameA"),
    ITEM(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Scale, 90, 118, 180, L"Scale:", BYRANGES "dCurrentScale"),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextHeight, 90, 134, 80, L"Text Height:", BYRANGES "dTextHeight"),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextHeightHint, 176, 134, 120, nullptr, BYRANGES "cTextHeightHintA"),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextWidth, 90, 150, 80, L"Text Width:", BYRANGES "dTextWidth"),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextWidthHint, 176, 150, 120, nullptr, BYRANGES "cTextWidthHintA"),
    /* the cell scales have no access strings: the prompt's hooks move them */
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleX, 90, 166, 80, L"Cell X Scale:", nullptr),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleXHint, 176, 166, 120, nullptr, BYRANGES "cCellScaleXHintA"),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleY, 90, 182, 80, L"Cell Y Scale:", nullptr),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleYHint, 176, 182, 120, nullptr, BYRANGES "cCellScaleYHintA"),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleZ, 90, 198, 80, L"Cell Z Scale:", nullptr),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleZHint, 176, 198, 120, nullptr, BYRANGES "cCellScaleZHintA"),
    ITEM(RTYPE_ToggleButton, CONFORM_BYRANGES_ITEM_ShowActualSize, 12, 214, 150, L"Show Actual Size",
         BYRANGES "iShowActualSize"),
    ITEM(RTYPE_ToggleButton, CONFORM_BYRANGES_ITEM_ApplyDrawingScale, 170, 214, 20, nullptr,
         "gSettings.dialog.conform.chooseCell.iApplyDrawingScale"),
    ITEM(RTYPE_ToggleButton, CONFORM_BYRANGES_ITEM_ScaleLock, 196, 214, 20, nullptr, BYRANGES "iScaleLock"),
    {RTYPE_Generic, CONFORM_BYRANGES_ITEM_Preview, {300, 6, 120, 120}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, CONFORM_BYRANGES_ITEM_OK, {90, 236, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, CONFORM_BYRANGES_ITEM_Cancel, {170, 236, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL,
     nullptr, 0},
};

static const DialogBoxRsc byRangesDialog = {CONFORM_DIALOGID_ByRanges, L"Draft By Ranges", 0, 0, {0, 0, 430, 260},
                                            byRangesItems, int(sizeof byRangesItems / sizeof byRangesItems[0])};

const MdlResourceEntry conformByRanges_resources[] = {
    {RTYPE_DialogBox, CONFORM_DIALOGID_ByRanges, &byRangesDialog, sizeof(DialogBoxRsc)}};
const int conformByRanges_resourceCount = 1;

int conformDialog_getDraftByRangesSettings(QXLIB_SYMBOLOGYDIALOG* feature)
{
    if (!feature)
        return QX_ERROR;
    draftByRangesHooks_close();
    int action = 0;
    if (mdlDialog_openModal(&action, 0, CONFORM_DIALOGID_ByRanges) != SUCCESS || action != ACTIONBUTTON_OK)
        return QX_ERROR;
    featureSym_getSymbologyByRanges(&feature->required, &gSettings.dialog.conform.byRanges);
    return 0;
}

void conformByRangesHooks_close(void)
{
    if (MSDialog* db = mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr))
        mdlDialog_closeCommandQueue(db);
}

int conformByRangesHooks_getActiveFeature(QXLIB_SYMBOLOGYDIALOG* out)
{
    if (!out)
        return QX_ERROR;
    MSDialog*   db = nullptr;
    DialogItem* listItem = nullptr;
    ListModel*  listModel = nullptr;
    if (!conformDialog_get())
    {
        if (QXLIB_SYMBOLOGYFEATURE* feature =
                feature_getById(gSettings.featureForest, gSettings.dialog.conform.ulByRangesFeatureId))
            *out = feature->dialog;
        return 0;
    }
    if (!gSettings.conformRun.position.unmatchedFilePos ||
        conformDialog_getMatchesPtrs(&db, &listItem, &listModel) != 0)
        return QX_ERROR;
    bool found = false;
    int  row = -1, column = 0;
    if (mdlDialog_listBoxGetNextSelection(&found, &row, &column, listItem->rawItemP) != SUCCESS || !found)
        return QX_ERROR;
    ListRow* listRow = mdlListModel_getRowAtIndex(listModel, row);
    Int32    id = 0;
    if (!listRow || mdlListCell_getInfoField(mdlListRow_getCellAtIndex(listRow, 0), 0, &id) != SUCCESS)
        return QX_ERROR;
    QXLIB_FLATFEATURE* candidate = flatList_getMemberById(gSettings.conformRun.candidateList, id);
    if (!candidate || !candidate->dialog)
        return QX_ERROR;
    *out = *candidate->dialog;
    return 0;
}

bool conformByRangesHooks_isFeatureConformByRanges(void)
{
    if (!gSettings.config.bDraftByRanges)
        return false;
    auto feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    return conformByRangesHooks_getActiveFeature(feature.get()) == 0 && feature->checks.iDraftByRanges != 0;
}
