/* Cell matching: name, kind, annotation, scales, the library definition, tags and
   enter-data fields. */
#include "comSymbMatchCell.h"
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include "comSymbCellCache.h"
#include "comSymbDiff.h"
#include "comSymbKept.h"
#include "comSymbMatchScore.h"
#include "comSymbReadCell.h"
#include "featureSymbField.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlFile.h"
#include "mdlModelRef.h"
#include "qxCell.h"
#include "qxMath.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxTChar.h"

#define NO_PARTIAL        SYMB_NO_PARTIAL
#define SHARED_CELL_ELM   35
#define LIBRARY_SHOWN     20     /* characters of a library path in "not in library" */
#define FIELD_ITEM_MAX    511
#define FIELDS_SHOWN      32     /* characters of the field difference list in its text */
#define TIME_TEXT         16

using Checks = QXLIB_SYMBOLOGYCHECKS;
using Record = QXLIB_ELEMENTSYMBOLOGY;
using Feature = QXLIB_SYMBOLOGYDIALOG;
using Outcome = SymbOutcome;

namespace {

/* A cell's values as its library holds them. */
struct LibraryCell
{
    int    libraryFound = 0;
    int    cellFound = 0;
    UInt32 geometryChecksum = 0;
    UInt32 levelChecksum = 0;
    double lastModified = 0;
    UInt32 dataFieldCount = 0;
    UInt32 componentCount = 0;
};

}

/* A yes/no setting that has no partial score. */
template <class Flag>
static bool choiceCheck(Outcome& o, bool equal, Flag Checks::*flag, const wchar_t* text)
{
    if (equal)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    return symbDiffers(o, flag, 0, NO_PARTIAL, L"%ls", text);
}

static bool unnamedCell(const Record& e)
{
    return (e.iCellFlags & QXSYMB_CELL_UNNAMED) || !e.cCellNameA[0];
}

/* ---- 1. the cell name ---- */

/* What a required cell name gives against the element's: 2 when the pattern cannot run,
   else whether it matched; and the partial score (-1 until asked). */
struct CellNameAnswer
{
    int outcome = -1;
    int partial = -1;
};

/* A list's candidates share few cell names against one element's, and a run's lists the
   same few pairs: while answers may be kept (comSymbMatch_getKeepingKey), each pair is worked
   out once, and kept from list to list, as it depends on the two names and the wildcard
   level alone; null when nothing is kept. */
static CellNameAnswer* keptCellNameAnswer(const Record& r, const ComSymbKeptText& elementName, int wildcards)
{
    constexpr size_t kKeptPairs = 16384;   /* dropped and kept afresh beyond */
    static ComSymbKeptAnswers<CellNameAnswer> kept;
    if (!kept.keepAcross(comSymbMatch_getKeepingKey(), kKeptPairs))
        return nullptr;
    const ComSymbKeptView asked{std::uintptr_t(unsigned(wildcards)), comSymbKept_field(r.cCellNameA), elementName};
    if (CellNameAnswer* known = kept.find(asked))
        return known;
    return &kept.add(asked, CellNameAnswer{});
}

/* elementName: the element's field as comSymbKept_field gives it, null until asked */
static bool cellNameCheck(Outcome& o, const Record& r, const Record& e, const ComSymbKeptText* elementName)
{
    const int w = gSettings.config.weighting[QXWEIGHTING_CELL_NAME];
    const int wildcards = gSettings.config.iWildcardType;
    /* 2: the pattern cannot run, else whether it matched; kept for a feature of the index */
    int outcome = comSymb_findIndexedTextAnswer(r.cCellNameA, wildcards, e.cCellNameA, sizeof e.cCellNameA);
    /* only scores keep pairs: a first-match search has the index's answers */
    CellNameAnswer* answer = nullptr;
    if (outcome < 0 && o.score)
        answer = keptCellNameAnswer(r, elementName ? *elementName : comSymbKept_field(e.cCellNameA), wildcards);
    if (answer)
        outcome = answer->outcome;
    if (outcome < 0)
    {
        bool matched = false;
        if (qxStringMatch_withWildcardsA(&matched, r.cCellNameA, e.cCellNameA, wildcards, false))
            outcome = 2;
        else
            outcome = matched ? 1 : 0;
        comSymb_keepIndexedTextAnswer(r.cCellNameA, wildcards, e.cCellNameA, sizeof e.cCellNameA, outcome);
        if (answer)
            answer->outcome = outcome;
    }
    if (outcome == 2)
        return false;   /* a pattern that cannot run counts neither way */
    const bool matched = outcome == 1;
    if (matched)
    {
        symbCountMatch(o, w, 100);
        return false;
    }
    const bool knownPartial = answer && answer->partial >= 0;
    wchar_t    required[sizeof r.cCellNameA], element[sizeof e.cCellNameA];
    required[0] = 0;   /* converted only for a text or a score to work out */
    if (o.differences || (o.score && !knownPartial))
        symbText_fromField(required, sizeof r.cCellNameA, r.cCellNameA, sizeof r.cCellNameA);
    int partial = NO_PARTIAL;
    if (o.score)
    {
        if (knownPartial)
            partial = answer->partial;
        else
        {
            symbText_fromField(element, sizeof e.cCellNameA, e.cCellNameA, sizeof e.cCellNameA);
            partial = comSymbMatch_getStringScore(required, element, false);
            if (answer)
                answer->partial = partial;
        }
    }
    return symbDiffers(o, &Checks::iCellName, w, partial, L"Cell name (%ls)", required);
}

/* ---- 5. the scales ---- */

namespace {
struct Axis
{
    Int32 Checks::*check;
    Int32 Checks::*rangeCheck;
    char (Feature::*range)[256];
    double DPoint3d::*value;
    const wchar_t* label;
};
}

static const Axis kAxes[] = {
    {&Checks::iCellXScale, &Checks::iCellXScaleRange, &Feature::cCellXScaleRangeA, &DPoint3d::x, L"X scale (%.2f)"},
    {&Checks::iCellYScale, &Checks::iCellYScaleRange, &Feature::cCellYScaleRangeA, &DPoint3d::y, L"Y scale (%.2f)"},
    {&Checks::iCellZScale, &Checks::iCellZScaleRange, &Feature::cCellZScaleRangeA, &DPoint3d::z, L"Z scale (%.2f)"},
};

/* The axes count as one attribute when they all agree or all differ, else one by one. */
static bool scaleCheck(Outcome& o, const Feature& f, const Record& e, double scale, double tolerance,
                       double errorScale, const wchar_t* multiScales, bool useRanges, DgnModelRefP model)
{
    const Checks& c = f.checks;
    const Record& r = f.required;
    if (!c.iCellXScale && !c.iCellYScale && !c.iCellZScale)
        return false;
    const wchar_t* list = multiScales;
    wchar_t        ownList[128];
    if (r.iCellScaleMode == QXSYMB_SCALE_DRAWINGSCALE)
    {
        if (!multiScales || !*multiScales)
        {
            /* the drawing scale, or true size */
            std::swprintf(ownList, sizeof ownList / sizeof ownList[0], L"%lf, %lf", scale, 1.0);
            list = ownList;
        }
    }
    else if (r.iCellScaleMode != QXSYMB_SCALE_STORED)
    {
        scale = 1.0;
        list = nullptr;
    }
    int matched = 0, differed = 0, points = 0;
    for (const Axis& a : kAxes)
    {
        if (!(c.*a.check))
            continue;
        if (a.value == &DPoint3d::z &&
            (qxMath_compareDoublesWithinUOR(e.scale.z, 0, model, tolerance, nullptr, false) ||
             !mdlModelRef_is3D(mdlModelRef_getActive())))
            continue;
        int partial = 0;
        if (comSymb_matchTwoDoublesInRangeWithMultiScale(e.scale.*a.value, r.scale.*a.value, nullptr, scale, list,
                                                         tolerance, errorScale, nullptr, false, &partial, model))
        {
            ++matched;
            points += 100;
            continue;
        }
        /* the range list is read only for a scale that differs; a hit is a near match */
        if (useRanges && c.*a.rangeCheck)
        {
            wchar_t range[256];
            symbText_fromField(range, 256, f.*a.range, 256);
            if (comSymb_matchTwoDoublesInRangeWithMultiScale(e.scale.*a.value, r.scale.*a.value, range, scale, list,
                                                             tolerance, errorScale, nullptr, false, &partial, model))
            {
                ++matched;
                points += 99;
                continue;
            }
        }
        o.match = false;
        if (o.flags)
            o.flags->*a.check = 1;
        if (o.differences)
        {
            wchar_t item[64];
            std::swprintf(item, 64, a.label, r.scale.*a.value);
            appendDifference(o.differences, item);
        }
        if (o.stopAtFirst)
            return true;
        ++differed;
        points += partial;
    }
    int axes = matched + differed;
    if (!axes || !o.score)
        return false;
    if (matched == axes || differed == axes)
    {
        o.score->iMatches += matched / axes;
        o.score->iMismatches += differed / axes;
        o.score->iScore += points / axes;
    }
    else
    {
        o.score->iMatches += matched;
        o.score->iMismatches += differed;
        o.score->iScore += points;
    }
    return false;
}

/* ---- 7. the library definition ---- */

/* The library's file name with its extension. */
static void libraryFileName(wchar_t* out, const wchar_t* library)
{
    wchar_t name[MAXFILELENGTH] = {0}, extension[MAXFILELENGTH] = {0};
    mdlFile_parseName(library, nullptr, nullptr, name, extension);
    std::swprintf(out, MAXFILELENGTH, extension[0] ? L"%ls.%ls" : L"%ls", name, extension);
}

static bool anyLibraryValue(const Checks& c)
{
    return c.iCellLibraryChecksum || c.iCellLevelChecksum || c.iCellLibraryDate || c.iDataFieldCount;
}

/* The library's values of the cell: through the cache when caching is on and it answers
   (true), else from the library itself. */
static bool readLibraryCell(LibraryCell& v, const Feature& f, const Record& e, const wchar_t* library,
                            bool stopAtFirst)
{
    const Checks& c = f.checks;
    wchar_t       elementName[sizeof e.cCellNameA];
    symbText_fromField(elementName, sizeof e.cCellNameA, e.cCellNameA, sizeof e.cCellNameA);
    if (gSettings.config.bCellCaching)
    {
        wchar_t requiredName[sizeof e.cCellNameA];
        if (c.iCellName)
            symbText_fromField(requiredName, sizeof e.cCellNameA, f.required.cCellNameA, sizeof e.cCellNameA);
        if (comSymbMatch_findCellInLibraryCached(library, c.iCellName ? requiredName : elementName, nullptr,
                                                 &v.libraryFound, &v.cellFound, &v.geometryChecksum,
                                                 &v.levelChecksum, &v.lastModified,
                                                 c.iDataFieldCount ? &v.dataFieldCount : nullptr, &v.componentCount,
                                                 false, false, true, !stopAtFirst) == 0)
            return true;
        v = LibraryCell{};
    }
    if (library)
    {
        v.libraryFound = qxCell_attachLibrary(nullptr, library, nullptr, false, false) == 0;
        v.cellFound = qxCell_existsInLibrary(elementName);
    }
    /* read even when only the library is checked: its component count is compared then,
       as it is when the cache answers */
    if (library && !v.cellFound)
        return false;
    int status = comSymb_readCellInfoFromLib(&v.geometryChecksum, &v.levelChecksum, &v.lastModified,
                                             &v.dataFieldCount, &v.componentCount, elementName, &e.origin, &e.scale,
                                             &e.rotMatrix, mdlModelRef_getActive(), e.iGraphicGroup, false, true,
                                             c.iDataFieldCount != 0);
    /* without a library the search of the attached libraries tells whether the cell exists */
    if (!library)
        v.cellFound = status == 0;
    return false;
}

/* What the cache answered for the cells a score asked for, kept while its lookups are
   (comSymbMatch_getLookupKey) by the 8-bit fields asked: a list's candidates ask again for
   a few libraries and names, which are then converted and looked up once. */
namespace {
struct KeptLibraryCell
{
    LibraryCell cell;
    bool        named;   /* the library field named one */
};
}

static ComSymbKeptAnswers<KeptLibraryCell>& keptLibraryCells()
{
    static ComSymbKeptAnswers<KeptLibraryCell> kept;
    return kept;
}

/* The element's modification time: its date, or its time of day when the library's
   definition is of the same day. */
static void modifiedText(wchar_t* out, double element, double library)
{
    wchar_t libraryDate[TIME_TEXT] = {0};
    if (mdlCnv_millisToString(out, TIME_TEXT, element, CNV_MILLIS_DATE) != SUCCESS)
        return;
    mdlCnv_millisToString(libraryDate, TIME_TEXT, library, CNV_MILLIS_DATE);
    if (std::wcscmp(out, libraryDate) == 0)
        mdlCnv_millisToString(out, TIME_TEXT, element, CNV_MILLIS_TIME);
}

/* Raises the flags of the set switches and notes one text; counts one mismatch for each
   set switch and the extra ones. True when the caller must stop. */
static bool librarySwitchesDiffer(Outcome& o, const Checks& c, Int32 Checks::*const* switches, int count, int extra,
                                  const wchar_t* format, ...)
{
    int set = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!(c.*switches[i]))
            continue;
        ++set;
        if (o.flags)
            o.flags->*switches[i] = 1;
    }
    va_list args;
    va_start(args, format);
    bool stop = symbNoteDifference<Int32>(o, nullptr, format, args);
    va_end(args);
    if (stop)
        return true;
    if (o.score)
        o.score->iMismatches += set + extra;
    return false;
}

/* The placed cell against its library definition, once the library knows it. */
static bool definitionCheck(Outcome& o, const Feature& f, const Record& e, const LibraryCell& v,
                            const wchar_t* libraryName)
{
    const Checks& c = f.checks;
    if (c.iCellLibrary)
    {
        if (v.libraryFound)
        {
            symbCountMatch(o, 0, 100);
            if (!c.iCellName)
                symbCountMatch(o, gSettings.config.weighting[QXWEIGHTING_CELL_NAME], 100);
        }
        else if (symbDiffers(o, &Checks::iCellLibrary, 0, NO_PARTIAL, L"Library not found: '%ls'", libraryName))
            return true;
    }
    if (e.iElementType != SHARED_CELL_ELM)
    {
        if (c.iCellLibraryChecksum &&
            choiceCheck(o, e.iCellGeometryChecksum == v.geometryChecksum, &Checks::iCellLibraryChecksum,
                        L"Cell differs from library definition"))
            return true;
        if (c.iCellLevelChecksum && choiceCheck(o, e.iCellLevelChecksum == v.levelChecksum,
                                                &Checks::iCellLevelChecksum, L"Cell levels are not correct"))
            return true;
        if (c.iCellLibraryDate)
        {
            if (!(v.lastModified > e.dLastModified))
                symbCountMatch(o, 0, 100);
            else
            {
                wchar_t when[TIME_TEXT] = {0};
                modifiedText(when, e.dLastModified, v.lastModified);
                if (symbDiffers(o, &Checks::iCellLibraryDate, 0, NO_PARTIAL, L"Cell lib definition is newer (%ls)", when))
                    return true;
            }
        }
    }
    if (c.iDataFieldCount)
    {
        UInt32 element = UInt32(e.iCellDataFieldCount), library = v.dataFieldCount;
        if (element == library)
            symbCountMatch(o, 0, 100);
        else if (symbDiffers(o, &Checks::iDataFieldCount, 0,
                         comSymbMatch_getUIntScore(library, element, element > library ? element : library),
                         L"%d data fields (expected %d)", int(element), int(library)))
            return true;
    }
    /* a component count that differs lowers the score but never fails the cell */
    if (v.componentCount > 0 && e.iCellComponentCount > 0)
    {
        UInt32 element = UInt32(e.iCellComponentCount), library = v.componentCount;
        if (element == library)
            symbCountMatch(o, 0, 100);
        else
        {
            if (o.differences)
            {
                wchar_t item[64];
                std::swprintf(item, 64, L"%d components (expected %d)", int(element), int(library));
                appendDifference(o.differences, item);
            }
            if (!o.stopAtFirst)
                symbCountMismatch(o, 0, comSymbMatch_getUIntScore(library, element, element > library ? element : library));
        }
    }
    return false;
}

static bool libraryCheck(Outcome& o, const Feature& f, const Record& e, const ComSymbKeptText* elementName)
{
    static Int32 Checks::*const kLibrarySwitches[] = {&Checks::iCellLibrary, &Checks::iCellLibraryChecksum,
                                                      &Checks::iCellLevelChecksum, &Checks::iCellLibraryDate};
    static Int32 Checks::*const kValueSwitches[] = {&Checks::iCellLibraryChecksum, &Checks::iCellLevelChecksum,
                                                    &Checks::iCellLibraryDate, &Checks::iDataFieldCount};
    const Checks& c = f.checks;
    if (!c.iCellLibrary && !anyLibraryValue(c))
        return false;
    /* converted only when it is shown or looked up */
    wchar_t    library[sizeof f.required.cCellLibraryA];
    bool       converted = false;
    const auto wide = [&]() -> const wchar_t* {
        if (!converted)
            symbText_fromField(library, sizeof library / sizeof library[0], f.required.cCellLibraryA,
                               sizeof f.required.cCellLibraryA);
        converted = true;
        return library;
    };
    if (unnamedCell(e))
    {
        wchar_t shown[LIBRARY_SHOWN + 1] = {0};
        if (o.differences)
            mdlFile_abbreviateName(shown, wide(), LIBRARY_SHOWN);
        if (o.flags)
            o.flags->iCellLibrary = 1;
        return librarySwitchesDiffer(o, c, kValueSwitches, 4, 1, L"Not in library '%ls'", shown);
    }
    const bool         keeping = o.score && gSettings.config.bCellCaching &&
                                 keptLibraryCells().keepFor(comSymbMatch_getLookupKey());
    const unsigned     asks = unsigned(c.iCellLibrary != 0) | unsigned(c.iDataFieldCount != 0) << 1 |
                          unsigned(!o.stopAtFirst) << 2;
    const ComSymbKeptView asked{asks, c.iCellLibrary ? comSymbKept_field(f.required.cCellLibraryA) : ComSymbKeptText{},
                                c.iCellName    ? comSymbKept_field(f.required.cCellNameA)
                                : elementName ? *elementName
                                               : comSymbKept_field(e.cCellNameA)};
    const KeptLibraryCell* known = keeping ? keptLibraryCells().find(asked) : nullptr;
    LibraryCell            v;
    bool                   named;   /* a library to look in, else the standard ones */
    if (known)
    {
        v = known->cell;
        named = known->named;
    }
    else
    {
        named = c.iCellLibrary && wide()[0];
        if (readLibraryCell(v, f, e, named ? library : nullptr, o.stopAtFirst) && keeping)
            keptLibraryCells().add(asked, KeptLibraryCell{v, named});
    }
    wchar_t libraryName[MAXFILELENGTH];   /* named below when needed; not cleared whole (4 KB a candidate) */
    libraryName[0] = 0;
    if (named && (o.differences || !v.cellFound || !v.libraryFound))
        libraryFileName(libraryName, wide());
    if (!v.cellFound)
    {
        if (!named)
            return librarySwitchesDiffer(o, c, kLibrarySwitches, 4, 0, L"Not in standard cell libraries");
        return librarySwitchesDiffer(o, c, kLibrarySwitches, 4, 0,
                                     v.libraryFound ? L"Not in library '%ls'" : L"Library not found: '%ls'",
                                     libraryName);
    }
    return definitionCheck(o, f, e, v, libraryName);
}

/* ---- 9. enter-data fields ---- */

/* The number of items of a "," list. */
static int itemCount(const wchar_t* list)
{
    if (!list || !*list)
        return 0;
    int n = 1;
    for (const wchar_t* p = list; *p; ++p)
        n += *p == L',';
    return n;
}

static bool dataFieldsCheck(Outcome& o, const Feature& f, const Record& e)
{
    const Record& r = f.required;
    wchar_t       required[sizeof r.cCellDataFieldsA], element[sizeof e.cCellDataFieldsA];
    symbText_fromField(required, sizeof r.cCellDataFieldsA, r.cCellDataFieldsA, sizeof r.cCellDataFieldsA);
    symbText_fromField(element, sizeof e.cCellDataFieldsA, e.cCellDataFieldsA, sizeof e.cCellDataFieldsA);
    wchar_t* fields = nullptr;
    if (comSymbMatch_dataFields(required, element, &fields, o.stopAtFirst, f.iDataFieldWildcardLevel))
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    int partial = NO_PARTIAL;
    if (r.iCellDataFieldCount > 0)
    {
        int right = r.iCellDataFieldCount - itemCount(fields);
        partial = right > 0 ? right * 100 / r.iCellDataFieldCount : 0;
    }
    if (fields && std::wcslen(fields) > FIELDS_SHOWN)
    {
        wchar_t* cut = fields + FIELDS_SHOWN;
        *cut = 0;
        if (wchar_t* comma = std::wcsrchr(fields, L','))
            *comma = 0;
    }
    bool stop = symbDiffers(o, &Checks::iDataFields, 0, partial, L"%ls (%ls)", L"Data fields incorrect",
                        fields ? fields : L"");
    qxStringDynamic_freeW(&fields);
    return stop;
}

bool comSymbMatch_cell(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                       double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                       bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                       DgnModelRefP model, const ComSymbKeptText* elementCellName)
{
    if (!feature || !element)
        return true;
    Outcome       o{differences, flags, stopAtFirst, score};
    const Checks& c = feature->checks;
    const Record& r = feature->required;
    const Record& e = *element;

    if (c.iCellName && cellNameCheck(o, r, e, elementCellName))
        return false;
    if (c.iCellType && choiceCheck(o, r.iGraphicCell == e.iGraphicCell, &Checks::iCellType,
                                   e.iGraphicCell == 1 ? L"Is a graphic cell" : L"Is a point cell"))
        return false;
    if (c.iAnnotationCell &&
        choiceCheck(o, ((r.iCellFlags ^ e.iCellFlags) & QXSYMB_CELL_ANNOTATION) == 0, &Checks::iAnnotationCell,
                    (e.iCellFlags & QXSYMB_CELL_ANNOTATION) ? L"Is annotation cell" : L"Not annotation cell"))
        return false;
    if (c.iAnnotationScale &&
        choiceCheck(o, r.iAnnotationScaleOn == e.iAnnotationScaleOn, &Checks::iAnnotationScale,
                    e.iAnnotationScaleOn == 1 ? L"Annotation scale is on" : L"Annotation scale is off"))
        return false;
    if (scaleCheck(o, *feature, e, scale, tolerance, errorScale, multiScales, useRanges, model))
        return false;
    if (c.biScaleLock)
    {
        int partial = 0;
        if (comSymb_matchTwoDoublesByModel(e.scale.x, e.scale.y, tolerance, errorScale, model, nullptr, &partial,
                                           false))
            symbCountMatch(o, 0, 100);
        else if (symbDiffers(o, &Checks::biScaleLock, 0, partial / 3, L"Non-proportional scale (%.2lf x %.2lf)",
                         e.scale.x, e.scale.y))
            return false;
    }
    if (libraryCheck(o, *feature, e, elementCellName))
        return false;
    if (c.iCellTags)
    {
        bool tagged = e.dTagSetCount != 0;
        bool stop = feature->biCellTagsRequired == 1
                        ? choiceCheck(o, tagged, &Checks::iCellTags, L"Tag missing")
                        : choiceCheck(o, !tagged, &Checks::iCellTags, L"Disallowed tag");
        if (stop)
            return false;
    }
    if (c.iDataFields && r.cCellDataFieldsA[0] && dataFieldsCheck(o, *feature, e))
        return false;
    return o.match;
}

/* ---- enter-data field lists ---- */

namespace {
/* A wide text in the build's text for the wildcard matcher. */
struct MatchText
{
#if QX_WIDE_TEXT
    const TChar* p = nullptr;
    void set(const wchar_t* text) { p = text; }
#else
    TChar        buffer[(FIELD_ITEM_MAX + 1) * 4];
    const TChar* p = buffer;
    void set(const wchar_t* text) { qxTChar_fromwcs(buffer, text, sizeof buffer - 1); }
#endif
};
}

/* Reads the next "," item (quotes removed) into item; false at the end of the list. */
static bool nextItem(const wchar_t*& at, wchar_t (&item)[FIELD_ITEM_MAX + 1])
{
    if (!at || !*at)
        return false;
    int used = qxStringToken_getCSV(item, at, nullptr, nullptr, nullptr, L",", nullptr, L"\"", FIELD_ITEM_MAX);
    if (used <= 0)
        return false;
    at += used;
    return true;
}

/* The required value against the element's value of field n: the first element item of
   that number whose comparison runs decides; without one, a blank field of the value's
   length is compared. */
static bool fieldMatches(const wchar_t* element, long n, const MatchText& pattern, size_t length, int wildcardLevel)
{
    wchar_t   item[FIELD_ITEM_MAX + 1];
    MatchText value;
    bool      matched = false;
    for (const wchar_t* at = element; nextItem(at, item);)
    {
        const wchar_t* eq = std::wcschr(item, L'=');
        if (!eq)
            continue;
        long number = std::wcstol(item, nullptr, 10);
        if (number < n)
            continue;
        if (number > n)
            break;
        value.set(eq + 1);
        if (qxStringMatch_withWildcards(&matched, pattern.p, value.p, wildcardLevel, true) == 0)
            return matched;
    }
    TChar blanks[FIELD_ITEM_MAX + 1];
    for (size_t i = 0; i < length; ++i)
        blanks[i] = TChar(' ');
    blanks[length] = 0;
    matched = false;
    qxStringMatch_withWildcards(&matched, pattern.p, blanks, wildcardLevel, true);
    return matched;
}

bool comSymbMatch_dataFields(const wchar_t* required, const wchar_t* element, wchar_t** differences, bool stopAtFirst,
                             int wildcardLevel)
{
    if (!required)
        return true;
    /* the required list without its outer quotes */
    size_t length = std::wcslen(required), skip = 0;
    while (length - 2 * skip >= 2 && required[skip] == L'"' && required[length - 1 - skip] == L'"')
        ++skip;
    std::wstring unquoted;
    const wchar_t* list = required;
    if (skip)
    {
        unquoted.assign(required + skip, length - 2 * skip);
        list = unquoted.c_str();
    }
    bool      result = true;
    wchar_t   item[FIELD_ITEM_MAX + 1];
    MatchText pattern;
    for (const wchar_t* at = list; nextItem(at, item);)
    {
        const wchar_t* eq = std::wcschr(item, L'=');
        if (!eq)
            continue;
        long n = std::wcstol(item, nullptr, 10);
        pattern.set(eq + 1);
        if (fieldMatches(element, n, pattern, std::wcslen(eq + 1), wildcardLevel))
            continue;
        result = false;
        if (differences)
        {
            wchar_t number[24];
            std::swprintf(number, 24, L"%ld", n);
            if (*differences && **differences)
                qxStringDynamic_addW(differences, L",");
            qxStringDynamic_addW(differences, number);
        }
        if (stopAtFirst)
            break;
    }
    return result;
}
