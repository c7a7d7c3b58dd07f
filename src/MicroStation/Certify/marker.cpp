#include "marker.h"
#include "mainUtility.h"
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

/* at most maxChars characters into a field of maxChars + 1 */
static void copyCut(TChar* field, const TChar* text, size_t maxChars)
{
    qxTChar_copyN(field, text ? text : TEXT(""), maxChars);
    field[maxChars] = 0;
}

#define MARKER_FLAG_BUILT   0x0001
#define MARKER_FLAG_KIND    0x0008
#define MARKER_FLAG_OPTION1 0x0010
#define MARKER_FLAG_OPTION2 0x0020

int marker_buildInfo(WATERMARK_MARKER_INFO* marker, const TChar* string1, const TChar* string2, const TChar* string3,
                     const TChar* string4, int kind, int option1, int option2)
{
    if (!marker)
        return QX_SUCCESS;
    copyCut(marker->string1, string1, 31);
    copyCut(marker->string2, string2, 63);
    copyCut(marker->string3, string3, 127);
    copyCut(marker->string4, string4, 63);
    UInt16 flags = marker->markerFlags & UInt16(~(MARKER_FLAG_KIND | MARKER_FLAG_OPTION1 | MARKER_FLAG_OPTION2));
    flags |= MARKER_FLAG_BUILT;
    if (kind)
        flags |= MARKER_FLAG_KIND;
    if (option1)
        flags |= MARKER_FLAG_OPTION1;
    if (option2)
        flags |= MARKER_FLAG_OPTION2;
    marker->markerFlags = flags;
    return QX_SUCCESS;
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

bool marker_findLibCells(const TChar* /*markerCell*/, const TChar* /*watermarkCell*/, const TChar* /*cellLibrary*/,
                         bool /*warn*/)
{
    mainUtility_logNotAvailable(TEXT("marker_findLibCells"));
    return false;
}

static bool s_markerCellsFound;

bool marker_testForMarkerCell(int value)
{
    if (value == 0 || value == 1)
        s_markerCellsFound = value == 1;
    return s_markerCellsFound;
}
