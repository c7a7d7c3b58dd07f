#include <cstring>
#include <vector>
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "qxData.h"
#include "watermark.h"
#include "mainUtility.h"

TransDescrP watermark_transient = nullptr;

void watermark_destroyTransientElmDescr(TransDescrP* transient)
{
    if (!transient || !*transient)
        return;
    mdlTransient_free(transient, true);
}

QXLIB_ELEMENTSYMBOLOGY watermark_crossSymbology;

int watermark_setCrossSymbology(const TChar* keyin, bool shapesAsLinear)
{
    /* a workspace without the variable must not keep the previous one's cross */
    std::memset(&watermark_crossSymbology, 0, sizeof watermark_crossSymbology);
    if (!keyin || !keyin[0])
        return QX_ERROR;
    std::vector<char> stored(FEATUREKEYIN_MAX + 1);
    qxData_textToCp1252Field(stored.data(), stored.size(), keyin);
    return featureDefine_symbologyFromKeyin(&watermark_crossSymbology, stored.data(), QXFEATURE_TYPE_Linear,
                                            shapesAsLinear);
}

static bool s_updateAllBlocked;

void watermark_blockWatermarkUpdateAll()
{
    s_updateAllBlocked = true;
}

void watermark_unblockWatermarkUpdateAll()
{
    s_updateAllBlocked = false;
}

bool watermark_checkWatermarkUpdateAllBlocked()
{
    return s_updateAllBlocked;
}

int watermark_rejectWaterMark(UInt32*, const DPoint3d*, double, const TChar*, int)
{
    mainUtility_logNotAvailable(TEXT("watermark_rejectWaterMark"));
    return QX_ERROR;
}
