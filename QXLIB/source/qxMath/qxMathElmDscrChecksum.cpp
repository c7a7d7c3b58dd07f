/* Descriptor, associative-region and cell-level checksums. */
#include <cstring>
#include <cwchar>
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlRegion.h"
#include "qxCell.h"
#include "qxElm.h"
#include "qxFile.h"
#include "qxMath.h"
#include "qxTime.h"

#define HASHLOG_LINE     4096
// Both sizes are in characters. The byte buffers below take four bytes for each, because one
// character can become two UTF-16 units of two bytes.
#define CELLNAME_CHARS   512
#define LEVELNAME_CHARS  512
#define HDR_GRAPHIC        0x1000
#define HDR_COMPLEX_HEADER 0x2000

// What walkDescr hands to dscrCallback through the untyped userData pointer. It lives on
// walkDescr's stack, so it is valid only while that walk runs.
struct DscrWalk
{
    UInt32* const*               sums;   /* a log goes with one only */
    int                          count;
    bool                         wholeElement;
    const QXLIB_CHECKSUMOPTIONS* options;
    int                          kind;
    FILE*                        log;
};

// Declared ahead because dscrCallback and walkDescr depend on each other: a point cell starts a
// nested walk over its own components.
static int walkDescr(MSElementDescr* dscr, DgnModelRefP model, bool wholeElement, UInt32* const* sums, int count,
                     const QXLIB_CHECKSUMOPTIONS* options, int kind, FILE* hashLog);

// State for levelCallback: one CRC-32 word that the level names are chained onto, so the result
// depends on the order in which the elements are visited.
struct LevelWalk
{
    UInt32* checksum;
    FILE*   log;
};

/* Text as the stored formats hash it: UTF-16LE units, characters beyond 16 bits as
   surrogate pairs. At most maxUnits units; the number written. */
static size_t toUtf16LE(const WChar* text, UInt8* out, size_t maxUnits)
{
    size_t units = 0;
    auto put = [&](UInt32 u) {
        out[2 * units] = UInt8(u);
        out[2 * units + 1] = UInt8(u >> 8);
        ++units;
    };
    for (; *text; ++text)
    {
        UInt32 cp = UInt32(*text);
        if (cp > 0xFFFF)
        {
            // Room for both halves is checked first, so this branch never writes half a pair.
            if (units + 2 > maxUnits)
                break;
            // For U+1F600 the remainder is 0xF600: its upper bits give 0xD83D and its low ten bits
            // 0xDE00, stored as the bytes 3D D8 00 DE.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            if (units + 1 > maxUnits)
                break;
            put(cp);
        }
    }
    return units;
}

// Returns 1 for a region or point cell whose components must not be counted again by the walk that
// called it, and 0 otherwise. The bytes of a cell header itself are never summed; its name goes to
// the log when there is one.
static int dscrCallback(MSElement* el, void* userData, DgnModelRefP model, MSElementDescr* dscr)
{
    auto* w = static_cast<DscrWalk*>(userData);
    if (!(el->ehdr.flags & HDR_COMPLEX_HEADER))
    {
        // With a log there is a single sum, so the call that can write to the log is used; without
        // one, the shared call prepares the element once for all sums.
        if (w->log)
            qxMath_addCheckSumForElement(el, w->sums[0], w->wholeElement, w->options, w->kind, model, w->log);
        else
            qxMath_addCheckSumsForElement(el, w->sums, w->count, w->wholeElement, w->options, w->kind, model);
        return 0;
    }
    /* other complex headers count through their components only */
    if (mdlElement_getType(el) != CELL_HEADER_ELM)
        return 0;
    if (w->log)
    {
        WChar name[CELLNAME_CHARS];
        qxCell_extractName(name, el);
        qxFile_fprintfn(w->log, HASHLOG_LINE, TEXT("Cell name: '%ls'\n"), name);
    }
    if (w->wholeElement)
        return 0;
    if (qxElm_isAssociativeRegion(el, model))
    {
        /* the boundaries may move without changing the region's checksum */
        for (int i = 0; i < w->count; ++i)
            qxMath_addChecksumForAssociativeRegion(el, w->sums[i], false, w->options ? &w->options->flags : nullptr,
                                                   w->kind);
        // This holds even without options: the flags pointer is then null, the region adds
        // nothing, and its components are still left out.
        return 1;
    }
    if (mdlCell_isPointCell(el))
    {
        /* a point cell takes its symbology from where it is placed */
        QXLIB_CHECKSUMOPTIONS pointOptions;
        // pointOptions is declared outside the block that fills it because options points at it
        // until the nested walk ends. The caller's options stay as they were, so elements after
        // this cell are summed under the original flags.
        const QXLIB_CHECKSUMOPTIONS* options = nullptr;
        if (w->options)
        {
            pointOptions = *w->options;
            pointOptions.flags |= biClearSymbology;
            options = &pointOptions;
        }
        // The walk starts at the first component, not at the cell, which would come back here
        // without end. An empty cell gives a null pointer, and the resulting QX_ERROR is dropped,
        // so it adds nothing.
        walkDescr(dscr->h.firstElem, model, w->wholeElement, w->sums, w->count, options, w->kind, w->log);
        return 1;
    }
    return 0;
}

static void logDscrTime(FILE* log, const MSElementDescr* dscr, const UInt32* checksum)
{
    qxFile_fprintfn(log, HASHLOG_LINE, TEXT("'%s', ElmDSP = %p, checksum = %08X\n"), qxMisc_getAsciiTime(),
                    static_cast<const void*>(dscr), checksum[0]);
}

static int walkDescr(MSElementDescr* dscr, DgnModelRefP model, bool wholeElement, UInt32* const* sums, int count,
                     const QXLIB_CHECKSUMOPTIONS* options, int kind, FILE* hashLog)
{
    // All slots are checked before the walk, so a null among them fails the call with no sum
    // partly updated.
    if (!dscr || !sums || count <= 0)
        return QX_ERROR;
    for (int i = 0; i < count; ++i)
        if (!sums[i])
            return QX_ERROR;
    const UInt32* checksum = sums[0];   /* the logged one */
    // Read before the walk, which gets the address of dscr and could change it; the opening and
    // closing log lines therefore carry the same type and position.
    const int type = mdlElement_getType(&dscr->el);
    const int filePos = int(elementRef_getFilePos(dscr->h.elementRef));
    if (hashLog)
    {
        qxFile_fprintfn(hashLog, HASHLOG_LINE,
                        TEXT("\n***********Start of Hash Log for ElemDescr of type %d at filepos %d ************\n"),
                        type, filePos);
        logDscrTime(hashLog, dscr, checksum);
        qxFile_fprintfn(hashLog, HASHLOG_LINE,
                        TEXT("Elm_hdr size = %d bytes. Disp_hdr size = %d. Total Header size = %d bytes\n"),
                        int(sizeof(Elm_hdr)), int(sizeof(Disp_hdr)), int(sizeof(Elm_hdr) + sizeof(Disp_hdr)));
    }
    DscrWalk walk{sums, count, wholeElement, options, kind, hashLog};
    int result = qxElm_modifyElementDescr(&dscr, model, 0, dscrCallback, &walk);
    if (hashLog)
    {
        logDscrTime(hashLog, dscr, checksum);
        qxFile_fprintfn(hashLog, HASHLOG_LINE,
                        TEXT("\n***********End of Hash Log for ElemDescr of type %d at filepos %d ************\n"),
                        type, filePos);
    }
    return result;
}

int qxMath_addCheckSumForElmDescr(MSElementDescr* dscr, DgnModelRefP model, bool wholeElement, UInt32* checksum,
                                  const QXLIB_CHECKSUMOPTIONS* options, int kind, FILE* hashLog)
{
    return walkDescr(dscr, model, wholeElement, &checksum, 1, options, kind, hashLog);
}

int qxMath_addCheckSumsForElmDescr(MSElementDescr* dscr, DgnModelRefP model, bool wholeElement,
                                   UInt32* const* checksums, int count, const QXLIB_CHECKSUMOPTIONS* options, int kind)
{
    return walkDescr(dscr, model, wholeElement, checksums, count, options, kind, nullptr);
}

int qxMath_addChecksumForAssociativeRegion(const MSElement* el, UInt32* checksum, bool wholeElement,
                                           const UInt32* flags, int kind)
{
    if (!el || !checksum || !flags || wholeElement)
        return 0;
    PatternParams pattern;
    if (mdlPattern_extractAssociative2(&pattern, el, mdlModelRef_getActive()) != SUCCESS)
        return 0;

    /* the name goes in as it is: a '%' in it is no format */
    WChar text[CELLNAME_CHARS + 96];
    size_t at = 0;
    // A cell id takes the place of the name. With id 12, modifiers 3, minLine and maxLine 0,
    // colour 5, weight 2, style 0 and hole style 1 the text is "123005201": nine characters, so
    // nine of its eighteen UTF-16LE bytes are hashed.
    if (pattern.cellId != 0)
        at = size_t(std::swprintf(text, CELLNAME_CHARS, L"%d", int(UInt32(pattern.cellId))));
    else
    {
        // Ends the name in the local copy, since a field filled to its last character would
        // otherwise let wcscpy run on.
        pattern.cellName[PATTERN_CELLNAME_CHARS - 1] = 0;
        std::wcscpy(text, pattern.cellName);
        at = std::wcslen(text);
    }
    /* 32-bit values as the host's longs print them */
    std::swprintf(text + at, sizeof text / sizeof text[0] - at, L"%lu%ld%ld%lu%lu%lu%hd",
                  static_cast<unsigned long>(pattern.modifiers), static_cast<long>(pattern.minLine),
                  static_cast<long>(pattern.maxLine), static_cast<unsigned long>(pattern.color),
                  static_cast<unsigned long>(pattern.weight), static_cast<unsigned long>(UInt32(pattern.style)),
                  static_cast<short>(pattern.holeStyle));

    /* n bytes of the UTF-16LE units for n characters: the stored form */
    UInt8 bytes[2 * 2 * (CELLNAME_CHARS + 96)];
    size_t units = toUtf16LE(text, bytes, sizeof bytes / 2);
    if (kind == QXMATH_CHECKSUM_CRC32)
        checksum[0] = qxMath_calcCRC32(checksum[0], bytes, units);
    else if (kind == QXMATH_CHECKSUM_SHA1)
        qxMath_calcSHA1(checksum, bytes, units, false);
    return 0;
}

static int levelCallback(MSElement* el, void* userData, DgnModelRefP model, MSElementDescr*)
{
    auto* w = static_cast<LevelWalk*>(userData);
    const int type = mdlElement_getType(el);
    if (!(el->ehdr.flags & HDR_GRAPHIC) || type == BSPLINE_KNOT_ELM)
        return 0;
    LevelId level = LEVEL_NULL_ID;
    mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, el);
    if (level == LEVEL_NULL_ID)
        return 0;
    WChar name[LEVELNAME_CHARS + 1];
    // A level whose name cannot be read leaves the sum as it is and shows up only in the log line.
    if (mdlLevel_getName(name, LEVELNAME_CHARS + 1, model, level) == SUCCESS)
    {
        UInt8 bytes[2 * 2 * (LEVELNAME_CHARS + 1)];
        // Both bytes of each unit count here, unlike in the region text: a level named "AB" adds
        // the four bytes 41 00 42 00, without a terminator.
        size_t units = toUtf16LE(name, bytes, sizeof bytes / 2);
        *w->checksum = qxMath_calcCRC32(*w->checksum, bytes, 2 * units);
        /* the stand-in's level id is the level's unique id */
        qxFile_fprintfn(w->log, HASHLOG_LINE,
                        TEXT("type = %02d, uiLevel = %05d (%ls), checksum = %08X, unique ID: %ld\n"), type, int(level),
                        name, *w->checksum, static_cast<long>(level));
    }
    else
        qxFile_fprintfn(w->log, HASHLOG_LINE, TEXT("type = %02d, uiLevel = %05d (LEVEL NOT FOUND!!!), checksum = %08X\n"),
                        type, int(level), *w->checksum);
    return 0;
}

int qxMath_addChecksumForCellLevels(MSElementDescr* dscr, DgnModelRefP model, UInt32* checksum, FILE* hashLog)
{
    if (!dscr || !checksum)
        return QX_ERROR;
    if (hashLog)
    {
        qxFile_fprintfn(hashLog, HASHLOG_LINE, TEXT("\n*********** Cell checksum at %s ************\n"),
                        qxMisc_getAsciiTime());
        qxFile_fprintfn(hashLog, HASHLOG_LINE, TEXT("ElmDSP = %p, checksum = %d\n"), static_cast<const void*>(dscr),
                        int(*checksum));
    }
    LevelWalk walk{checksum, hashLog};
    return qxElm_modifyElementDescr(&dscr, model, 0, levelCallback, &walk);
}
