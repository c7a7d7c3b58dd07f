#include "certify.h"
#include "mainUtility.h"

static bool s_watermarksBlocked;

void certify_blockWatermarks()
{
    s_watermarksBlocked = true;
}

void certify_unblockWatermarks()
{
    s_watermarksBlocked = false;
}

bool certify_isWatermarkBlocked()
{
    return s_watermarksBlocked;
}

int certify_processFile(const WChar* /*designFile*/, const WChar* /*compareFile*/, BATCH_PROCESS_Args* /*report*/,
                        TChar* /*reportText*/, UInt32 /*filePos*/, DgnModelRefP /*model*/, const UserProfile* /*user*/,
                        const TChar* /*featureTables*/, const CERTIFY_RUN_SETTINGS* /*run*/,
                        const TChar* /*storedExclusions*/, bool /*place*/, bool /*verify*/,
                        bool /*replaceWatermarks*/, const WATERMARK_CERTIFY_OPTIONS* /*options*/,
                        int /*nestingDepth*/, const QXLIB_CHECKSUMOPTIONS* /*checksumOptions*/,
                        UInt32 /*expiryTime*/, const DICTIONARY_SETTINGS_PERIOD* /*period*/,
                        QXLIB_LINKEDLISTNODE* /*changes*/, int* watermarkCount, int* skippedCount, int* markerCount)
{
    for (int* count : {watermarkCount, skippedCount, markerCount})
        if (count)
            *count = 0;
    mainUtility_logNotAvailable(TEXT("certify_processFile"));
    return QX_ERROR;
}

int certify_cmd(bool /*silent*/)
{
    mainUtility_logNotAvailable(TEXT("certify_cmd"));
    return QX_ERROR;
}

int certify_checkFileModified(const WChar* /*designFile*/)
{
    mainUtility_logNotAvailable(TEXT("certify_checkFileModified"));
    return QX_ERROR;
}
