#include "comConfig.h"
#include "qxConfig.h"

/* in the order of the QXWEIGHTING_* slots */
static const TChar* const weightingVariables[QXWEIGHTING_COUNT] = {
    TEXT("_QUILLMARSH_WEIGHTING_LEVEL_NAME"), TEXT("_QUILLMARSH_WEIGHTING_COLOUR"),
    TEXT("_QUILLMARSH_WEIGHTING_WEIGHT"),     TEXT("_QUILLMARSH_WEIGHTING_STYLE"),
    TEXT("_QUILLMARSH_WEIGHTING_CELL_NAME"),  TEXT("_QUILLMARSH_WEIGHTING_TEXTSTYLE"),
    TEXT("_QUILLMARSH_WEIGHTING_TEXTHEIGHT"), TEXT("_QUILLMARSH_WEIGHTING_DIMENSIONSTYLE"),
};

int comConfig_getWeightings(DICTIONARY_SETTINGS* settings)
{
    if (!settings)
        return QX_ERROR;
    for (int i = 0; i < QXWEIGHTING_COUNT; ++i)
    {
        int value = 0;   /* an unset variable leaves it */
        qxConfig_getInteger(weightingVariables[i], &value);
        settings->config.weighting[i] = static_cast<signed char>(value & 0xFF);
    }
    return QX_SUCCESS;
}
