/* A line-style picker kept in line with the feature's level. */
#include <cstring>
#include "featureSymbText.h"
#include "fteSymbologyPickers.h"
#include "qxComboBox.h"
#include "qxData.h"
#include "qxLevel.h"
#include "qxSymbology.h"
#include "qxTypes.h"

// Synchronises the line-style combo box with the feature's level and, when the style text means
// ByLevel, selects row 0 and swaps the text for the style name resolved from that level. A missing
// argument, or a combo box without a list model, gives QX_ERROR before anything is changed.
int fteHooks_synchLineStyleByLevel(RawItemHdr* combo, char* styleText, const char* levelName, DgnModelRefP model)
{
    if (!combo || !styleText || !levelName || !model || !mdlDialog_comboBoxGetListModelP(combo))
        return QX_ERROR;
    constexpr size_t styleBytes = sizeof QXLIB_ELEMENTSYMBOLOGY{}.cLineStyleA;
    WChar level[QXSYMB_LEVELNAME_MAXCHARS + 1];
    qxData_wideFromCp1252Field(level, QXSYMB_LEVELNAME_MAXCHARS + 1, levelName,
                               strnlen(levelName, QXSYMB_LEVELNAME_MAXCHARS) + 1);
    unsigned levelId = 0;
    if (qxLevel_getIdFromNameExt(&levelId, level, model, nullptr, true, true) == QX_SUCCESS)
        qxComboBox_synchroniseByLevel(combo->ownerDialogP, combo, model, QXCOMBOBOX_LINESTYLES, &levelId);

    WChar style[styleBytes + 1];
    // The scan stops at styleBytes - 1, so the count passed on never exceeds styleBytes, even for
    // unterminated text.
    qxData_wideFromCp1252Field(style, styleBytes + 1, styleText, strnlen(styleText, styleBytes - 1) + 1);
    if (comSymb_isByLevel(style))
    {
        mdlDialog_comboBoxSetIndex(combo, 0, true);
        // an unknown level still gets the text of style 0, as the level list shows it
        char byLevel[styleBytes] = "";
        qxLevel_getStyleByLevelName(byLevel, L"ByLevel", level, sizeof byLevel, model);
        // An empty result leaves styleText alone; otherwise the caller's buffer must hold
        // styleBytes bytes.
        if (byLevel[0])
            std::memcpy(styleText, byLevel, sizeof byLevel);
    }
    return QX_SUCCESS;
}
