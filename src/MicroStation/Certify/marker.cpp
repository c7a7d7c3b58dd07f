#include "marker.h"
#include "mdlHeap.h"
#include "qxData.h"
#include "qxTChar.h"
#include "watermarkUserData.h"

/* at most maxChars characters of the text */
static void insertCut(UInt8** data, UInt64* size, const TChar* text, size_t maxChars)
{
    TChar cut[128] = {};
    qxTChar_copyN(cut, text, maxChars);
    cut[maxChars] = 0;
    qxData_insertString(data, size, cut);
}

int marker_buildUserLinkage(const WATERMARK_MARKER_INFO* marker, UInt8** linkage, int* bytes)
{
    if (!marker || !linkage || !bytes)
        return QX_SUCCESS;
    UInt8* data = nullptr;
    UInt64 size = 0;
    const UInt16 head[4] = {0, WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_MARKER, WATERMARK_VERSION_MARKER};
    for (UInt16 word : head)
        qxData_insertUnsignedShort(&data, &size, &word);
    insertCut(&data, &size, marker->string1, 31);
    insertCut(&data, &size, marker->string2, 63);
    insertCut(&data, &size, marker->string3, 127);
    insertCut(&data, &size, marker->string4, 63);
    qxData_insertUnsignedShort(&data, &size, &marker->markerFlags);
    int status = watermarkUserData_finishLinkage(data, size, linkage, bytes);
    dlmSystem_mdlFree(data);
    return status;
}
