/* Interim forms of drafting functions built elsewhere: the dispatcher sends the key-in text
   statement by statement without rewriting, the chain state is zeroed, and the Drafting
   dialog's layout functions change nothing. */
#include <cstdint>
#include <cstring>
#include <string>
#include "draft.h"
#include "draftDialog.h"
#include "draftState.h"
#include "featureForest.h"
#include "mainSettings.h"
#include "mdlInput.h"
#include "qxData.h"

// A missing feature is looked up by featureId in root, or in the loaded forest when root is null.
// When none is found, or for a separator, QX_ERROR comes back before any state has changed.
int draft_callByFeature(MSDialog* window, QXLIB_SYMBOLOGYFEATURE* root, QXLIB_SYMBOLOGYFEATURE* feature,
                        const char* featureName, const char* keyin, int featureId)
{
    if (!feature && featureId > 0)
        feature = feature_getById(root ? root : gSettings.featureForest, featureId);
    if (!feature || feature->dialog.iType == QXFEATURE_TYPE_Separator)
        return QX_ERROR;
    gSettings.dialog.draft.iActiveCmdType = 0;
    if (window)
    {
        WChar name[256];
        const char* nameA = featureName ? featureName : feature->dialog.cNameA;
        qxData_wideFromCp1252Field(name, 256, nameA, std::strlen(nameA));
        std::wstring title = L"Place '" + std::wstring(name) + L"'";
        mdlWindow_titleSet(window, title.c_str());
    }
    const char* text = keyin ? keyin : feature->dialog.cKeyinA;
    WChar wide[8192];
    qxData_wideFromCp1252Field(wide, 8192, text, std::strlen(text));
    std::wstring all(wide);
    for (size_t start = 0; start < all.size();)
    {
        // Cuts at each ';': "a;;b" gives "a", an empty piece that is skipped, and "b". A trailing
        // ';' leaves start equal to the size, which ends the loop.
        size_t end = all.find(L';', start);
        std::wstring statement = all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!statement.empty())
            mdlInput_sendSynchronizedKeyinFrom(statement.c_str(), 0, -1, nullptr, 418);
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return QX_SUCCESS;
}

void draft_clearChainState()
{
    draft_state = DRAFT_STATE{};
    draft_lastElement = DRAFT_LASTELEMENT{};
}

int draftDialog_update(MSDialog*)
{
    return QX_SUCCESS;
}

int draftDialog_updateByFeature(MSDialog*, QXLIB_SYMBOLOGYFEATURE*, int, int)
{
    return QX_SUCCESS;
}

int draftDialog_updateListBoxItems(MSDialog*)
{
    return QX_SUCCESS;
}

int draftDialog_resize(MSDialog*, int, int, bool)
{
    return QX_SUCCESS;
}

// The width is the sum of the tool groups that are switched on. A null slot or a tool box switched
// off gives 0, and the short tool bar has one fixed width whatever groups are on.
int draftDialog_getToolBoxWidth(const DRAFT_DIALOG_SETTINGS* slot)
{
    if (!slot || !slot->iToolBox)
        return 0;
    if (slot->iShortToolBar)
        return 126;
    int width = slot->iLocateFilterTools ? 126 : 18;
    bool other = false;
    if (slot->iFeatureTypeFilterTools)
        width += 90, other = true;
    if (slot->iTearOffHideTools)
        width += 72, other = true;
    if (slot->iInterfaceTools)
        width += 90, other = true;
    if (slot->iMenuSizeTools)
        width += 72, other = true;
    if (slot->iStringFilterTools)
        width += 96, other = true;
    // The extra 30 is due only when the locate group stands beside another group: locate and
    // string filters give 126 + 96 + 30 = 252, string filters alone 18 + 96 = 114.
    if (slot->iLocateFilterTools && other)
        width += 30;
    return width;
}

int draftDialog_fillTreeNode(MSDialog*, TreeNode*)
{
    return QX_SUCCESS;
}
