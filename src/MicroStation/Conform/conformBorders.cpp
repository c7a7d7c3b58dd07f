/* The run's scan-border areas. Collecting them scans the model and its references, so a run
   collects them once and every resume and the model-wide checks share them. */
#include "clipBorder.h"
#include "conformEngine.h"
#include "mainSettings.h"

static QXP_Clip_Array_Struct sBorderAreas;
static bool                  sBorderAreasCollected;
static int                   sCollections;

QXP_Clip_Array_Struct* conform_getBorderAreas(DgnModelRefP model)
{
    (void)model;   // the areas come from the active model and its references
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    if (!sBorderAreasCollected)
    {
        sBorderAreasCollected = true;
        if (config.cBorderSheetsPlotShapeP && *config.cBorderSheetsPlotShapeP &&
            (config.bBorderSheetsIgnoreOutside || config.bBorderSheetsDisallowOutside ||
             config.bBorderSheetsPlotShapeExists))
        {
            ++sCollections;
            clipBorder_findAll(&sBorderAreas, config.cBorderSheetsPlotShapeP, config.cBorderSheetsP,
                               config.bBorderSheetsPlotShapeExists, nullptr);
        }
    }
    return sBorderAreas.count > 0 ? &sBorderAreas : nullptr;
}

void conform_dropBorderAreas(void)
{
    clipBorder_freeClipArray(&sBorderAreas);
    sBorderAreas = QXP_Clip_Array_Struct{};
    sBorderAreasCollected = false;
}

int conform_borderCollections(void)
{
    return sCollections;
}
