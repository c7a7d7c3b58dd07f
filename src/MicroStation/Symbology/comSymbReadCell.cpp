/* Cell checksums: the options, a placed cell's checksums and a library cell's values. */
#include "comSymbReadCell.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comLog.h"
#include "comSymbWriteDataFields.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlElmdscr.h"
#include "mdlElement.h"
#include "qxCell.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxMathElmDscrChecksum.h"
#include "qxTChar.h"

namespace {

constexpr int NOT_DONE = 32768;

/* "<prefix>_<name>" made file-safe, at most limit characters (0: no limit), then ".log";
   the bare prefix when there is no name */
FILE* openHashLog(const wchar_t* prefix, const wchar_t* name, size_t limit)
{
    std::wstring base = prefix;
    if (name && *name)
        base += std::wstring(L"_") + name;
    std::vector<TChar> t(4 * base.size() + 1), safe(4 * base.size() + 1);
    qxTChar_fromwcs(t.data(), base.c_str(), t.size() - 1);
    qxFile_sanitiseName(safe.data(), t.data(), TEXT('_'));
    if (limit && qxTChar_strlen(safe.data()) > limit)
        safe[limit] = 0;
    std::basic_string<TChar> file = safe.data();
    file += TEXT(".log");
    return comLog_openLogFile(2, file.c_str());
}

UInt32 countDataFields(MSElementDescr* cell, DgnModelRefP model)
{
    QXLIB_LINKEDLISTNODE* list = nullptr;
    UInt32 n = 0;
    if (comSymbWrite_collectDataFields(cell, model, &list) == QX_SUCCESS)
        n = UInt32(qxList_getSize(list));
    comSymbWrite_freeDataFieldList(&list);
    return n;
}

} // namespace

int comSymb_initCellChecksumOptions(QXLIB_CHECKSUMOPTIONS* options)
{
    if (!options)
        return QX_ERROR;
    std::memset(options, 0, sizeof *options);
    int n = gSettings.config.iClearByAttribCount;
    if (n < 0)
        n = 0;
    if (n > QXLIB_CHECKSUM_MAX_IDS)
        n = QXLIB_CHECKSUM_MAX_IDS;
    for (int i = 0; i < n; ++i)
        options->attributeIds[i] = gSettings.config.clearByAttribIds[i];
    options->idCount = UInt32(n);
    UInt32 f = biDontChecksumArchive | biFullTextLength | biIgnoreTags | biClearCoords | biClearCustomLineStyle |
               biClearCustomLineStyleName | biClearHighColour | biMatchRGBColour | biClearEDFColour |
               biClearModTimeOnAllDepLinks;
    if (gSettings.config.bWatermarksCheckFontNums)
        f |= biMatchFontNum;
    if (gSettings.config.bWatermarksCheckFontNames)
        f |= biMatchFontName;
    options->flags = f;
    return QX_SUCCESS;
}

/* The geometry checksum of a cell with the cell options and the two flags; a 2D cell is
   checksummed on a 3D copy, and not at all when that cannot be made. */
static void cellGeometryChecksum(UInt32* checksum, MSElementDescr* cell, DgnModelRefP model, bool ignoreTags,
                             bool matchDataFieldCount, FILE* log)
{
    QXLIB_CHECKSUMOPTIONS options;
    comSymb_initCellChecksumOptions(&options);
    options.flags = (options.flags & ~UInt32(biIgnoreTags | biMatchEDFCount)) | (ignoreTags ? biIgnoreTags : 0u) |
                    (matchDataFieldCount ? biMatchEDFCount : 0u);
    if (qxDgnFile_is3D(model))
    {
        qxMath_addCheckSumForElmDescr(cell, model, false, checksum, &options, QXMATH_CHECKSUM_CRC32, log);
        return;
    }
    MSElementDescr* copy = nullptr;
    if (mdlElmdscr_convertTo3D(&copy, cell, model) == SUCCESS && copy)
        qxMath_addCheckSumForElmDescr(copy, model, false, checksum, &options, QXMATH_CHECKSUM_CRC32, log);
    mdlElmdscr_freeAll(&copy);
}

void comSymb_checksumCell(MSElementDescr* cell, DgnModelRefP model, UInt32* geometryChecksum, UInt32* levelChecksum,
                          bool ignoreTags, bool matchDataFieldCount, const wchar_t* levelLogPrefix,
                          const wchar_t* geometryLogPrefix, const wchar_t* logName, size_t limit)
{
    if (!cell)
        return;
    if (levelChecksum)
    {
        *levelChecksum = 0;
        FILE* log = openHashLog(levelLogPrefix, logName, limit);
        qxMath_addChecksumForCellLevels(cell, model, levelChecksum, log);
        comLog_closeLogFile(&log);
    }
    if (geometryChecksum)
    {
        *geometryChecksum = 0;
        FILE* log = openHashLog(geometryLogPrefix, logName, limit);
        cellGeometryChecksum(geometryChecksum, cell, model, ignoreTags, matchDataFieldCount, log);
        comLog_closeLogFile(&log);
    }
}

void comSymb_readLoadedCellValues(MSElementDescr* cell, DgnModelRefP model, double* lastModified,
                                  UInt32* dataFieldCount, UInt32* componentCount)
{
    if (lastModified)
        *lastModified = cell ? qxElm_getLastModified(cell, model) : 0;
    if (dataFieldCount)
        *dataFieldCount = cell ? countDataFields(cell, model) : 0;
    if (componentCount)
    {
        const UInt8* p = cell ? cell->el.bytes : nullptr;
        *componentCount = p && mdlElement_getType(&cell->el) == CELL_HEADER_ELM && (p[3] & 0x10)
                              ? UInt32(p[104]) | UInt32(p[105]) << 8 | UInt32(p[106]) << 16 | UInt32(p[107]) << 24
                              : 0;
    }
}

int comSymb_readCellChecksumsFromDgn(MSElementDescr* cell, DgnModelRefP model, UInt32* geometryChecksum,
                                     UInt32* levelChecksum, bool ignoreTags, bool matchDataFieldCount,
                                     const wchar_t* cellName, bool unnamedCell)
{
    bool named = cellName && *cellName;
    if (!cell || (!named && !unnamedCell))
        return QX_SUCCESS;
    MSElementDescr* dup = nullptr;
    if (mdlElmdscr_duplicate(&dup, cell) != SUCCESS || !dup)
        return QX_SUCCESS;
    comSymb_checksumCell(dup, model, geometryChecksum, levelChecksum, ignoreTags, matchDataFieldCount,
                         L"Hash_CellLevelsFromDgn", L"Hash_CellGeomFromDgn", named ? cellName : L"Orphan", 35);
    mdlElmdscr_freeAll(&dup);
    return QX_SUCCESS;
}

int comSymb_readCellInfoFromLib(UInt32* geometryChecksum, UInt32* levelChecksum, double* lastModified,
                                UInt32* dataFieldCount, UInt32* componentCount, const wchar_t* cellName,
                                const DPoint3d* origin, const DPoint3d* scale, const RotMatrix* rotation,
                                DgnModelRefP model, UInt32 graphicGroup, bool shared, bool ignoreTags,
                                bool matchDataFieldCount)
{
    if (!cellName || (!geometryChecksum && !levelChecksum && !lastModified && !dataFieldCount))
        return QX_ERROR;
    DgnFileP library = nullptr;
    WChar found[QXCELL_NAME_SIZE];
    std::wcsncpy(found, cellName, QXCELL_NAME_SIZE - 1);
    found[QXCELL_NAME_SIZE - 1] = 0;
    if (qxCell_findCell(cellName, &library, CELL_SEARCH_LISTS) != QX_SUCCESS)
    {
        int st = qxCell_findCellWithWildcards(found, cellName, &library, nullptr, true, false,
                                              gSettings.config.iWildcardType);
        if (st != QX_SUCCESS)
            return st;
    }
    MSElementDescr* cell = nullptr;
    StatusInt st = mdlCell_getElmDscr(&cell, nullptr, origin, scale, false, rotation, nullptr, graphicGroup,
                                      shared ? 1 : 0, found, library);
    if (st != SUCCESS)
        return st;
    if (!cell)
        return QX_ERROR;
    /* long names share one log rather than make an unusable file name */
    size_t len = std::wcslen(found);
    comSymb_checksumCell(cell, model, geometryChecksum, levelChecksum, ignoreTags, matchDataFieldCount,
                         L"Hash_CellLevelsFromLib", L"Hash_CellGeomFromLib", len && len < 128 ? found : nullptr, 0);
    comSymb_readLoadedCellValues(cell, model, lastModified, dataFieldCount, componentCount);
    mdlElmdscr_freeAll(&cell);
    return QX_SUCCESS;
}
