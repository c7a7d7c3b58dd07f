/* Reading cells into an element-symbology record: named, shared and point cells with their
   enter-data fields, notes' leaders and rotation angles; and cell checksums: the options,
   a placed cell's checksums and a library cell's values. */
#include "comSymbReadCell.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comLog.h"
#include "comSymbRead.h"
#include "featureSymbField.h"
#include "featureTypes.h"
#include "featureSymbText.h"
#include "comSymbWriteDataFields.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlElmdscr.h"
#include "mdlElement.h"
#include "mdlSolid.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxFile.h"
#include "qxLevel.h"
#include "qxList.h"
#include "qxSharedCell.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxMathElmDscrChecksum.h"
#include "qxTChar.h"
#include "watermarkUserData.h"

namespace {
/* "<prefix>_<name>" made file-safe, at most limit characters (0: no limit), then ".log";
   the bare prefix when there is no name */
FILE* openHashLog(const wchar_t* prefix, const wchar_t* name, size_t limit)
{
    // Below log level 2 the name is not built at all; the null log goes through the checksum calls
    // and on to comLog_closeLogFile.
    if (!comLog_isAtLevel(2))
        return nullptr;
    std::wstring base = prefix;
    if (name && *name)
        base += std::wstring(L"_") + name;
    // Four TChars for each wide character leave room where one character converts to several
    // bytes. The vectors start zeroed and the conversion is told one less than their size, so the
    // last element stays a terminator.
    std::vector<TChar> t(4 * base.size() + 1), safe(4 * base.size() + 1);
    qxTChar_fromwcs(t.data(), base.c_str(), t.size() - 1);
    qxFile_sanitiseName(safe.data(), t.data(), TEXT('_'));
    // The limit counts the prefix and the underscore too, and applies after sanitising. With 35,
    // "Hash_CellLevelsFromDgn_" takes 23 characters and leaves 12 for the cell's name, while
    // "Hash_CellGeomFromDgn_" takes 21 and leaves 14.
    if (limit && qxTChar_strlen(safe.data()) > limit)
        safe[limit] = 0;
    std::basic_string<TChar> file = safe.data();
    // Added after the cut, so a long name loses its own tail and not the extension.
    file += TEXT(".log");
    return comLog_openLogFile(2, file.c_str());
}

// The count is the size of the list of enter-data fields collected from the cell; a failed
// collection counts as 0.
UInt32 countDataFields(MSElementDescr* cell, DgnModelRefP model)
{
    QXLIB_LINKEDLISTNODE* list = nullptr;
    UInt32 n = 0;
    if (comSymbWrite_collectDataFields(cell, model, &list) == QX_SUCCESS)
        n = UInt32(qxList_getSize(list));
    // Freed on both paths, so nodes gathered before a collection failed are released too.
    comSymbWrite_freeDataFieldList(&list);
    return n;
}

} // namespace

int comSymb_initCellChecksumOptions(QXLIB_CHECKSUMOPTIONS* options)
{
    if (!options)
        return QX_ERROR;
    // Ids past the count, and options not set below, stay 0.
    std::memset(options, 0, sizeof *options);
    // The configured count is held between 0 and QXLIB_CHECKSUM_MAX_IDS before the copy: a
    // negative setting copies no id, a larger one only the first QXLIB_CHECKSUM_MAX_IDS. idCount
    // then matches what was copied.
    int n = gSettings.config.iClearByAttribCount;
    if (n < 0)
        n = 0;
    if (n > QXLIB_CHECKSUM_MAX_IDS)
        n = QXLIB_CHECKSUM_MAX_IDS;
    for (int i = 0; i < n; ++i)
        options->attributeIds[i] = gSettings.config.clearByAttribIds[i];
    options->idCount = UInt32(n);
    // These flags apply to every cell checksum. A change here alters the geometry checksums, so
    // values computed earlier would no longer compare equal. biIgnoreTags is only the default:
    // cellGeometryChecksum sets it again from its argument.
    UInt32 f = biDontChecksumArchive | biFullTextLength | biIgnoreTags | biClearCoords | biClearCustomLineStyle |
               biClearCustomLineStyleName | biClearHighColour | biMatchRGBColour | biClearEDFColour |
               biClearModTimeOnAllDepLinks;
    // Font numbers and font names are separate settings; either, both or neither may take part in
    // the checksum.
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
    // Both bits are cleared before they are set from the arguments, so ignoreTags false really
    // removes the default biIgnoreTags, and biMatchEDFCount is on only when asked for.
    options.flags = (options.flags & ~UInt32(biIgnoreTags | biMatchEDFCount)) | (ignoreTags ? biIgnoreTags : 0u) |
                    (matchDataFieldCount ? biMatchEDFCount : 0u);
    if (qxDgnFile_is3D(model))
    {
        qxMath_addCheckSumForElmDescr(cell, model, false, checksum, &options, QXMATH_CHECKSUM_CRC32, log);
        return;
    }
    // When the conversion fails the checksum keeps the value the caller gave it, which is 0 from
    // comSymb_checksumCell.
    MSElementDescr* copy = nullptr;
    if (mdlElmdscr_convertTo3D(&copy, cell, model) == SUCCESS && copy)
        qxMath_addCheckSumForElmDescr(copy, model, false, checksum, &options, QXMATH_CHECKSUM_CRC32, log);
    // The 3D copy belongs to this function; the cell passed in stays the caller's.
    mdlElmdscr_freeAll(&copy);
}

// Each checksum is computed only when its output is given, so a null pointer also saves the work
// and the log. A null cell leaves both outputs as they were. The two flags affect the geometry
// checksum alone.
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
        // The output is zeroed before this point because the geometry step may write nothing, as
        // for a 2D cell whose 3D copy cannot be made.
        FILE* log = openHashLog(geometryLogPrefix, logName, limit);
        cellGeometryChecksum(geometryChecksum, cell, model, ignoreTags, matchDataFieldCount, log);
        comLog_closeLogFile(&log);
    }
}

// Every output is optional, and a null cell gives 0 in each one asked for. The descriptor is only
// borrowed, so a caller that loaded it frees it after this call.
void comSymb_readLoadedCellValues(MSElementDescr* cell, DgnModelRefP model, double* lastModified,
                                  UInt32* dataFieldCount, UInt32* componentCount)
{
    if (lastModified)
        *lastModified = cell ? qxElm_getLastModified(cell, model) : 0;
    if (dataFieldCount)
        *dataFieldCount = cell ? countDataFields(cell, model) : 0;
    if (componentCount)
    {
        // The component count is taken from the raw header, low byte first: bytes 5, 1, 0, 0 at
        // 104 to 107 give 5 + 1 * 256 = 261. An element that is not a cell header, or whose byte 3
        // lacks bit 0x10, gives 0.
        const UInt8* p = cell ? cell->el.bytes : nullptr;
        *componentCount = p && mdlElement_getType(&cell->el) == CELL_HEADER_ELM && (p[3] & 0x10)
                              ? UInt32(p[104]) | UInt32(p[105]) << 8 | UInt32(p[106]) << 16 | UInt32(p[107]) << 24
                              : 0;
    }
}

// QX_SUCCESS comes back even when nothing was computed: for a null cell, an unnamed one without
// unnamedCell, or a copy that failed. The outputs are then untouched, so a caller must set them
// beforehand to tell.
int comSymb_readCellChecksumsFromDgn(MSElementDescr* cell, DgnModelRefP model, UInt32* geometryChecksum,
                                     UInt32* levelChecksum, bool ignoreTags, bool matchDataFieldCount,
                                     const wchar_t* cellName, bool unnamedCell)
{
    bool named = cellName && *cellName;
    if (!cell || (!named && !unnamedCell))
        return QX_SUCCESS;
    /* the checksums only read the cell, but walk on to what follows it in its chain: a
       cell with followers is checksummed on a copy of its own */
    MSElementDescr* dup = nullptr;
    if (cell->h.next && (mdlElmdscr_duplicate(&dup, cell) != SUCCESS || !dup))
        return QX_SUCCESS;
    // Unnamed cells all log under "Orphan". The limit of 35 characters covers the whole log name
    // before its extension.
    comSymb_checksumCell(dup ? dup : cell, model, geometryChecksum, levelChecksum, ignoreTags, matchDataFieldCount,
                         L"Hash_CellLevelsFromDgn", L"Hash_CellGeomFromDgn", named ? cellName : L"Orphan", 35);
    mdlElmdscr_freeAll(&dup);
    return QX_SUCCESS;
}

// The library is searched for the name, the cell is loaded from it with the given placement, and
// checksums and values are read from that one descriptor before it is freed. On an error return
// none of the outputs has been written.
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
    // wcsncpy writes no terminator when the name fills the buffer, so the last character is set by
    // hand. A longer name is cut to QXCELL_NAME_SIZE - 1 characters.
    std::wcsncpy(found, cellName, QXCELL_NAME_SIZE - 1);
    found[QXCELL_NAME_SIZE - 1] = 0;
    // The exact name is tried first, so it wins over a wildcard match. The wildcard search gets
    // found as its buffer, and found, not cellName, is what is loaded and logged below.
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
    // A successful status without a descriptor still counts as an error, so the steps below have a
    // cell to work on.
    if (!cell)
        return QX_ERROR;
    /* long names share one log rather than make an unusable file name */
    size_t len = std::wcslen(found);
    // A name of 1 to 127 characters gets its own log, uncut because the limit is 0; an empty one
    // or one of 128 or more logs under the bare prefix.
    comSymb_checksumCell(cell, model, geometryChecksum, levelChecksum, ignoreTags, matchDataFieldCount,
                         L"Hash_CellLevelsFromLib", L"Hash_CellGeomFromLib", len && len < 128 ? found : nullptr, 0);
    // Must come before the descriptor is freed, as all three values are read from it.
    comSymb_readLoadedCellValues(cell, model, lastModified, dataFieldCount, componentCount);
    mdlElmdscr_freeAll(&cell);
    return QX_SUCCESS;
}

/* ---- placed cells ---- */

namespace {

// An unnamed cell whose user data carries this signature is read as a note; without it the cell is
// an orphan.
constexpr int NOTE_SIGNATURE = 22062;

/* a name of known length is a few moves with its terminator, as a copy up to it writes */
template <size_t N> void setTypeName(QXLIB_ELEMENTSYMBOLOGY* out, const char (&name)[N])
{
    // N includes the terminator, so "Point Cell" copies 11 bytes. A literal too long for the field
    // stops the build instead of overrunning it.
    static_assert(N <= sizeof out->cElementTypeNameA);
    std::memcpy(out->cElementTypeNameA, name, N);
}

void setGraphicOrPoint(QXLIB_ELEMENTSYMBOLOGY* out, bool point)
{
    // A starting value only: the type name set here is replaced when a later step finds a more
    // specific kind of cell.
    out->iGraphicCell = point ? 0 : 1;
    if (point)
        setTypeName(out, "Point Cell");
    else
        setTypeName(out, "Graphic Cell");
}

/* the level of the descriptor's lowest level code (id 0 for none) names cLevelNameA */
void readLowestLevel(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, DgnModelRefP model)
{
    comSymb_readLowestLevelName(out->cLevelNameA, sizeof out->cLevelNameA, descriptor, model);
}

/* the enter-data fields: how many texts hold them, and their value list */
void readDataFields(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, DgnModelRefP model)
{
    // When the collection fails, the count and the text field keep what the record held before.
    QXLIB_LINKEDLISTNODE* list = nullptr;
    if (comSymbWrite_collectDataFields(descriptor, model, &list) == QX_SUCCESS)
    {
        out->iCellDataFieldCount = Int32(qxList_getSize(list));
        wchar_t* text = nullptr;
        // With no fields the formatting is skipped, text stays null and an empty string is written
        // to the field.
        if (out->iCellDataFieldCount > 0)
            comSymbWrite_formatDataFields(list, &text);
        symbText_toField(out->cCellDataFieldsA, sizeof out->cCellDataFieldsA, text ? text : L"");
        qxStringDynamic_freeW(&text);
    }
    comSymbWrite_freeDataFieldList(&list);
}


constexpr char kSmartSolid[] = "Smart Solid";   /* with its terminator: the name as a whole */
static_assert(sizeof kSmartSolid <= sizeof QXLIB_ELEMENTSYMBOLOGY::cCellNameA);

/* type 2: a named, orphan, marker, watermark, solid or note cell; facts: the descriptor's,
   or null */
int readCell(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element, UInt32 filePosition,
             DgnModelRefP model, UInt32 options, const ComSymbElementFacts* facts)
{
    const UInt8* b = element->bytes;
    const UInt32 size = mdlElement_size(element);
    // The size test keeps the reads at bytes 104 to 107 and 110 inside the element; a shorter
    // header leaves the count and the annotation flag as they were.
    if ((b[3] & 0x10) && size >= 112)
    {
        std::memcpy(&out->iCellComponentCount, b + 104, 4);
        if (b[110] & 0x1)
            out->iCellFlags |= QXSYMB_CELL_ANNOTATION;
    }
    WChar        own[512];
    const WChar* name = own;
    own[0] = 0;   /* the extraction writes a terminated name: no need to zero the rest */
    /* without the placement the extraction still tells a malformed header */
    const bool placement = !(options & QXSYMB_READ_NOCELLPLACEMENT);
    // A null output tells the extraction to leave that value out, so origin, rotation and scale in
    // the record stay untouched without the placement.
    DPoint3d*  origin = placement ? &out->origin : nullptr;
    RotMatrix* rotation = placement ? &out->rotMatrix : nullptr;
    DPoint3d*  scale = placement ? &out->scale : nullptr;
    int status;
    if (facts)
    {
        /* the name comes with the placement, which the facts tell apart */
        status = qxCell_extract(origin, nullptr, rotation, scale, nullptr, 0, element);
        // Without a placement in the facts, name still points at own, whose first character is 0,
        // so the cell reads as having an empty name.
        if (facts->placed)
            name = facts->name;
    }
    else
        status = qxCell_extract(origin, nullptr, rotation, scale, own, 512, element);
    comSymb_putWideTextField(out->cCellNameA, sizeof out->cCellNameA, name);
    /* the name just extracted tells an orphan; only a failed extraction asks again */
    const bool unnamed = status == SUCCESS ? !name[0] : facts ? facts->orphan : qxElm_isOrphanCell(element);
    // The shared flag is dropped as the unnamed one is set, so a cell header never leaves here
    // with both because of its empty name.
    if (unnamed)
        out->iCellFlags = (out->iCellFlags & ~QXSYMB_CELL_SHARED) | QXSYMB_CELL_UNNAMED;

    // Without a file position the marker, watermark, solid, surface and hatch tests are all
    // skipped. The type name then stays graphic or point unless the name or the note test below
    // changes it.
    if (filePosition)
    {
        /* in a scan scope the element in hand is the one stored there; elsewhere a caller
           may pass a modified copy, so the stored one is read */
        MSElement       stored;
        const MSElement* cell = element;
        // If the stored element cannot be read, cell becomes null and the linkage test is skipped;
        // the solid, surface and hatch tests still run, since they use the descriptor and element
        // in hand.
        if (!comSymb_keepsScanValues())
            cell = mdlElement_read(&stored, model, filePosition) == SUCCESS ? &stored : nullptr;
        /* watermarks, markers and hatches are linkages: a cell without any has none */
        int markerStatus = QX_ERROR, infoStatus = QX_ERROR;
        const bool cellAttributes = cell && qxElm_hasAttributes(cell);
        if (cellAttributes)
        {
            /* outputs of the reading, which sets the digest first and zeroes each record
               before filling it; only the statuses are used, so they are not zeroed here */
            WATERMARK_INFO        info;
            WATERMARK_MARKER_INFO marker;
            int                   selfHash = 0;
            // Both statuses start as QX_ERROR, so a cell without attributes counts as neither
            // marker nor watermark.
            infoStatus = watermarkUserData_readElementLinkages(cell, filePosition, &info, &marker, &markerStatus,
                                                               model, &selfHash);
            // Done whatever the status was, as info may own memory after the reading.
            watermarkUserData_free(&info);
        }
        // A marker takes precedence: when both readings succeed, only the marker flag and name are
        // set.
        if (markerStatus == QX_SUCCESS)
        {
            out->iCellFlags |= QXSYMB_CELL_MARKER;
            setTypeName(out, "Marker Cell");
        }
        else if (infoStatus == QX_SUCCESS)
        {
            out->iCellFlags |= QXSYMB_CELL_WATERMARK;
            setTypeName(out, "Watermark");
        }
        // Flags add up from here while the type name is overwritten by the last match. A marker
        // cell that is also a solid ends with QXSYMB_CELL_MARKER and QXSYMB_CELL_3D set, and is
        // named "3D Object".
        if (descriptor)
        {
            // The tests run from solid to surface to hatch and stop at the first match, so the
            // hatch values are not read for a solid or a surface. With facts at hand, their
            // answers replace the calls to the host.
            if (facts ? facts->solid() : qxElm_isSolidElement(descriptor, model))
            {
                out->iCellFlags |= QXSYMB_CELL_3D;
                setTypeName(out, "3D Object");
            }
            else if (facts ? facts->smartSheet() : mdlSolid_isSmartSheetElement(descriptor, model))
            {
                out->iCellFlags |= QXSYMB_CELL_3D;
                setTypeName(out, "3D Surface");
            }
            else if ((cell == element ? cellAttributes : qxElm_hasAttributes(element)) &&
                     comSymb_readHatchFromElm(out, descriptor, element, model, comSymb_readModelUnits(model)) ==
                         QX_SUCCESS)
            {
                // The hatch values are in the record already: the condition above read them, and
                // its success is what tells a region.
                out->iCellFlags |= QXSYMB_CELL_ASSOCREGION;
                out->bHatched = 1;
                setTypeName(out, "Associative Region");
            }
        }
    }
    if (unnamed)
    {
        // The signature is looked up in the record, not in the element, so the user data must have
        // been read into out before this call. A negative result means it is not there.
        if (comSymb_findUserDataBySignature(out, NOTE_SIGNATURE) >= 0)
        {
            out->iCellFlags |= QXSYMB_CELL_NOTE;
            setTypeName(out, "note annotation");
            // From here the status is that of the leader reading and no longer that of the
            // extraction.
            status = comSymb_readLeaderFromCell(out, descriptor, element, filePosition, model);
        }
        else
            setTypeName(out, "Orphan Cell");
    }
    else if (std::memcmp(out->cCellNameA, kSmartSolid, sizeof kSmartSolid) == 0)   /* a few word compares */
    {
        // The comparison covers 12 bytes with the terminator, so "Smart Solid 2" does not match.
        // This name is tested without a file position too.
        out->iCellFlags |= QXSYMB_CELL_3D;
        setTypeName(out, "Smart Solid");
    }
    if (descriptor)
    {
        readLowestLevel(out, descriptor, model);
        // A null pointer makes the checksum code skip that checksum, so the field keeps its value.
        UInt32* geometry = options & QXSYMB_READ_NOCELLGEOMETRYCHECKSUM ? nullptr : &out->iCellGeometryChecksum;
        UInt32* levels = options & QXSYMB_READ_NOCELLLEVELCHECKSUM ? nullptr : &out->iCellLevelChecksum;
        // Tags are ignored and the data-field count is left out of the checksum. As unnamedCell is
        // false, a cell with an empty name gets no checksums here.
        if (!(options & QXSYMB_READ_NOCELLCHECKSUMS) && (geometry || levels))
            comSymb_readCellChecksumsFromDgn(descriptor, model, geometry, levels, true, false, name, false);
        if (!(options & QXSYMB_READ_NODATAFIELDS))
            readDataFields(out, descriptor, model);
    }
    else
        readLowestLevel(out, nullptr, model);
    return status;
}

} // namespace

int comSymb_readCellFromElmExt(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                               UInt32 filePosition, DgnModelRefP model, UInt32 options)
{
    if (!out || !element)
        return QX_ERROR;
    const int type = mdlElement_getType(element);
    // Past this test only types 1, 2, 34 and 35 remain, so the last branch below deals with 34 and
    // 35 alone.
    if (type != 1 && type != CELL_HEADER_ELM && type != 34 && type != 35)
        return QX_ERROR;
    const bool point = mdlCell_isPointCell(element);
    setGraphicOrPoint(out, point);

    // Two results are kept: status goes back to the caller, extracted decides whether there is a
    // rotation to take angles from. A type 1 element leaves both at success.
    int status = QX_SUCCESS, extracted = QX_SUCCESS;
    if (type == 1)
    {
        WChar name[512];
        name[0] = 0;
        mdlCell_extractName(name, 512, element);
        comSymb_putWideTextField(out->cCellNameA, sizeof out->cCellNameA, name);
        // A type 1 element is marked neither shared nor unnamed, even when its name comes out
        // empty.
        out->iCellFlags &= ~(QXSYMB_CELL_SHARED | QXSYMB_CELL_UNNAMED);
        readLowestLevel(out, descriptor, model);
        // No placement is extracted for this type, so the matrix is set to zeros rather than left
        // with older values.
        out->rotMatrix = RotMatrix{};
        if (descriptor && !(options & QXSYMB_READ_NODATAFIELDS))
            readDataFields(out, descriptor, model);
    }
    else if (type == CELL_HEADER_ELM)
        status = extracted = readCell(out, descriptor, element, filePosition, model, options, nullptr);
    else
    {
        WChar name[512];
        // An empty start keeps the tests below valid when the extraction writes no name.
        name[0] = 0;
        extracted = qxSharedCell_extract(&out->origin, nullptr, &out->rotMatrix, &out->scale, nullptr, name, 512,
                                         element, model);
        status = extracted;
        comSymb_putWideTextField(out->cCellNameA, sizeof out->cCellNameA, name);
        out->iCellFlags |= QXSYMB_CELL_SHARED;
        // Unlike a cell header, a shared cell keeps its shared flag when it has no name: both
        // flags are then set.
        if (name[0])
            out->iCellFlags &= ~QXSYMB_CELL_UNNAMED;
        else
            out->iCellFlags |= QXSYMB_CELL_UNNAMED;
        if (type == 35)
            setTypeName(out, "Shared Cell Instance");
        else
            setTypeName(out, "Shared Cell Definition");
    }
    // The no-placement option counts only for a cell header, as only readCell heeds it. A shared
    // cell's matrix is extracted regardless, so its angles are still read unless
    // QXSYMB_READ_NOANGLES is given.
    const UInt32 noAngles = QXSYMB_READ_NOANGLES | (type == CELL_HEADER_ELM ? QXSYMB_READ_NOCELLPLACEMENT : 0);
    if (extracted == QX_SUCCESS && !(options & noAngles))
        comSymb_readAnglesFromRotation(out);
    // Runs after the extraction, which writes the scale: a 2D element has no z scale, so whatever
    // was put there is cleared.
    if (!qxElm_is3D(element, model))
        out->scale.z = 0;
    return status;
}

int comSymb_readCellFromElmFacts(QXLIB_ELEMENTSYMBOLOGY* out, const ComSymbElementFacts& facts,
                                 UInt32 filePosition, DgnModelRefP model, UInt32 options)
{
    MSElementDescr* descriptor = facts.descriptor;
    // Only cell headers are taken here; the other three types go through
    // comSymb_readCellFromElmExt.
    if (!out || !descriptor || facts.type != CELL_HEADER_ELM)
        return QX_ERROR;
    MSElement* element = &descriptor->el;
    const bool point = mdlCell_isPointCell(element);
    setGraphicOrPoint(out, point);
    const int status = readCell(out, descriptor, element, filePosition, model, options, &facts);
    // Without the placement rotMatrix was not filled, so there is nothing to derive angles from.
    if (status == QX_SUCCESS && !(options & (QXSYMB_READ_NOANGLES | QXSYMB_READ_NOCELLPLACEMENT)))
        comSymb_readAnglesFromRotation(out);
    if (!qxElm_is3D(element, model))
        out->scale.z = 0;
    return status;
}

int comSymb_readCellFromElm(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                            UInt32 filePosition, DgnModelRefP model)
{
    return comSymb_readCellFromElmExt(out, descriptor, element, filePosition, model, QXSYMB_READ_ALL);
}

/* ---- notes ---- */

namespace {

// Carries the arguments of comSymb_readLeaderFromCell through the walk's untyped pointer. It lives
// on the caller's stack for the length of the walk, and every component writes to the same record.
struct LeaderWalk
{
    QXLIB_ELEMENTSYMBOLOGY* out;
    MSElementDescr*         cell;
    UInt32                  filePosition;
    DgnModelRefP            model;
};

int readLeaderComponent(MSElementDescr* dscr, void* params, int, UInt32, MSElementDescr*)
{
    auto* walk = static_cast<LeaderWalk*>(params);
    // The note cell's own header is passed over, so only its components are read into the record.
    if (dscr != walk->cell)
        comSymb_readLeader(walk->out, dscr, &dscr->el, walk->filePosition, walk->model);
    // 0 is returned whatever the component's status was, so one that cannot be read does not end
    // the walk.
    return 0;
}

} // namespace

int comSymb_readLeaderFromCell(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement*,
                               UInt32 filePosition, DgnModelRefP model)
{
    if (!out || !descriptor)
        return QX_SUCCESS;
    LeaderWalk walk{out, descriptor, filePosition, model};
    mdlElmdscr_operation(descriptor, readLeaderComponent, &walk, ELMD_ALL);
    // Must follow the walk, which may replace both colours: a leader line in colour 3 with text in
    // colour 0 gives 1, both in colour 3 gives 0.
    out->iTextColourDiffers = Int32(out->iColour) != out->iTextColour ? 1 : 0;
    return QX_SUCCESS;
}

int comSymb_readLeader(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* component,
                       UInt32 filePosition, DgnModelRefP model)
{
    if (!out || !descriptor || !component)
        return QX_SUCCESS;
    /* the leader's lines give the general symbology, so a note's text colour can be told
       from its leader's */
    switch (mdlElement_getType(component))
    {
    // These types overwrite the general symbology read from the cell itself, and the last such
    // component in the walk decides it.
    case 3: case 4: case 6: case 11: case 12: case 14: case 15: case 16: case 27:
        comSymb_readSymbologyFromElm(&out->iColour, out->rgbColour, &out->iWeight, out->cLineStyleA,
                                     &out->lineStyleParams, &out->dLineStyleScale, descriptor, filePosition, model);
        return QX_SUCCESS;
    case 7:
    case 17:
        return comSymb_readTextFromElm(out, descriptor, component, model, qxDgnFile_getUorsByModelRef(model));
    case 33:
        return comSymb_readDimensionFromElm(out, descriptor, component, model);
    // Other component types leave the record unchanged and do not count as a failure.
    default:
        return QX_SUCCESS;
    }
}

void comSymb_readAnglesFromRotation(QXLIB_ELEMENTSYMBOLOGY* out)
{
    double x = 0, y = 0, z = 0;
    // The test delivers the three angles in radians and fails for a matrix that is not a plain
    // rotation with one scale; the scale itself is not asked for.
    if (!out || !mdlRMatrix_isXRotationYRotationZRotationScale(&out->rotMatrix, &x, &y, &z, nullptr))
        return;
    // For example a quarter turn, 1.570796 radians, times 57.29578 gives 90 degrees.
    const double toDegrees = 180.0 / M_PI;
    out->dAngleX = x * toDegrees;
    out->dAngleY = y * toDegrees;
    out->dAngleZ = z * toDegrees;
}
