#include <cstring>
#include "mainSettings.h"

const Int32 gDefaultSupportedElementTypes[QX_SUPPORTED_ELEMENT_TYPES] = {
    2, 35, 17, 7, 3, 4, 14, 12, 27, 16, 11, 15, 6, 33, 37, 34, 23, 18, 19, 24, 105, 0};

DICTIONARY_SETTINGS gSettings;

namespace
{
struct SettingsDefaults
{
    SettingsDefaults()
    {
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                    sizeof gSettings.supportedElementTypes);
        /* defaults of the variables that are not set */
        gSettings.config.bCheckAttachedTags = 1;
        gSettings.config.bCellCaching = 1;
        gSettings.config.iWildcardType = 3;
        gSettings.config.clearByAttribIds[0] = 22224;
        gSettings.config.iClearByAttribCount = 1;
        gSettings.config.dMinMuErrorScale = 0.001;
        gSettings.dialog.conform.display.iScoreMethod = 2;
        gSettings.dialog.conform.display.iPromptCellSettings = 1;
        gSettings.dialog.conform.iAutoFixTagValues = 1;
        gSettings.dialog.fte.filter.iFilterType = 3;
        gSettings.dialog.draft.iActiveMenuType = 1;
        for (DRAFT_DIALOG_SETTINGS& slot : gSettings.dialog.draft.dialog)
        {
            slot.iMenuBar = slot.iToolsMenu = slot.iListBox = slot.iToolBox = slot.iSymbology = 1;
            slot.iDockHeight = 31;
            slot.iWinWidth = 180;
            slot.iWinHeight = 16;
            slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = 0xFFFFFFFF;
            slot.iLocateFilterTools = slot.iFeatureTypeFilterTools = slot.iStringFilterTools = 1;
        }
    }
} settingsDefaults;
}
