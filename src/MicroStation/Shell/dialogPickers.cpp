/* Modal pickers: the value goes into the settings field the dialog is bound to and comes
   back only when the dialog ends with OK. */
#include <cstring>
#include <cwchar>
#include "dialog.h"
#include "mainSettings.h"
#include "qxTypes.h"

static bool dialogPick_endsWithOk(Int32 dialogId)
{
    int action = 0;
    return mdlDialog_openModal(&action, 0, dialogId) == SUCCESS && action == ACTIONBUTTON_OK;
}

template <size_t N>
static int dialogPick_ranges(Int32 dialogId, char (&field)[N], Int32* fieldMode, char* ranges, size_t size, int mode)
{
    if (!ranges || size == 0)
        return QX_ERROR;
    std::strncpy(field, ranges, N - 1);
    field[N - 1] = 0;
    *fieldMode = mode;
    if (!dialogPick_endsWithOk(dialogId))
        return QX_ERROR;
    std::strncpy(ranges, field, size - 1);
    ranges[size - 1] = 0;
    return QX_SUCCESS;
}

int dialog_getColourRanges(char* ranges, size_t size, int mode)
{
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    return dialogPick_ranges(DIALOGID_ColourRanges, p.cColourRangesA, &p.iColourMode, ranges, size, mode);
}

int dialog_getWeightRanges(char* ranges, size_t size, int mode)
{
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    return dialogPick_ranges(DIALOGID_WeightRanges, p.cWeightRangesA, &p.iWeightMode, ranges, size, mode);
}

int dialog_getStyleRanges(char* ranges, size_t size, int mode)
{
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    return dialogPick_ranges(DIALOGID_StyleRanges, p.cStyleRangesA, &p.iStyleMode, ranges, size, mode);
}

int dialog_getLevelMap(MSWChar* levels, int mode)
{
    if (!levels)
        return QX_ERROR;
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    const size_t n = sizeof p.cLevelMap / sizeof p.cLevelMap[0];
    std::wcsncpy(p.cLevelMap, levels, n - 1);
    p.cLevelMap[n - 1] = 0;
    p.iLevelMapMode = mode;
    if (!dialogPick_endsWithOk(DIALOGID_LevelMap))
        return QX_ERROR;
    std::wcscpy(levels, p.cLevelMap);
    return QX_SUCCESS;
}
