#include "watermarkRead.h"
#include "mdlHeap.h"
#include "mdlScan.h"
#include "watermarkUserData.h"

bool watermarkRead_isMarkerOrWatermark(unsigned filePosition, DgnModelRefP model)
{
    /* without records every present sub-type counts as read: no digest or hash work */
    int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
    int infoStatus = watermarkUserData_readLinkages(filePosition, nullptr, nullptr, &markerStatus, model, &hashStatus);
    return infoStatus == QX_SUCCESS || markerStatus == QX_SUCCESS;
}

int watermarkRead_array(WATERMARK_INFO** records, int* count, DgnModelRefP model, int /*searchFlag*/)
{
    if (!records || !count)
        return QX_ERROR;
    *records = nullptr;
    *count = 0;
    ScanCriteriaP criteria = mdlScanCriteria_create();
    if (!criteria)
        return QX_ERROR;
    WATERMARK_INFO* found =
        static_cast<WATERMARK_INFO*>(dlmSystem_mdlCalloc(WATERMARK_ARRAY_MAX, sizeof(WATERMARK_INFO)));
    int n = 0;
    if (found && mdlScanCriteria_setModel(criteria, model) == SUCCESS)
    {
        mdlScanCriteria_addSingleElementTypeTest(criteria, CELL_HEADER_ELM);
        mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
        while (n < WATERMARK_ARRAY_MAX)
        {
            UInt32 pos = 0, at = 0;
            int got = 1;
            int st = mdlScanCriteria_scan(criteria, &pos, &got, &at);
            int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
            if (got > 0 &&
                watermarkUserData_readLinkages(pos, &found[n], nullptr, &markerStatus, model, &hashStatus) == QX_SUCCESS)
                ++n;
            else if (got > 0)
                watermarkUserData_free(&found[n]);
            if (st != BUFF_FULL)
                break;
        }
    }
    mdlScanCriteria_free(criteria);
    if (n == 0)
    {
        dlmSystem_mdlFree(found);
        return QX_ERROR;
    }
    *records = found;
    *count = n;
    return watermarkInfo_isSetValid(&found[n - 1]) ? QX_SUCCESS : QX_ERROR;
}

void watermarkRead_freeArray(WATERMARK_INFO* records, int count)
{
    if (!records)
        return;
    for (int i = 0; i < count; ++i)
        watermarkUserData_free(&records[i]);
    dlmSystem_mdlFree(records);
}

WATERMARK_ACTIVE          watermark_active[WATERMARK_ARRAY_MAX];
int                       watermark_numActive;
WATERMARK_ACTIVE_SETTINGS watermark_activeSettings;

void watermarkRead_getActiveWMSettings()
{
    watermark_activeSettings = {};
    for (int i = 0; i < watermark_numActive && i < WATERMARK_ARRAY_MAX; i++)
    {
        UInt16 options = watermark_active[i].optionWord;
        if (!watermark_active[i].filePos || !(options & 0x1))
            continue;
        watermark_activeSettings.references |= (options & 0x2) != 0;
        watermark_activeSettings.designSettings |= (options & 0x4) != 0;
        watermark_activeSettings.transient |= (options & 0x10) != 0;
    }
}
