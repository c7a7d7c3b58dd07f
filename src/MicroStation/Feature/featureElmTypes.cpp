/* Element types scanned and checked, match-type strings, text overrides, cell checks and
   the drawing scale applied to a feature's sizes. */
#include "featureElmTypes.h"
#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include "comSymbMatch.h"
#include "comSymbMatchScore.h"
#include "featureForest.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxElm.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxRMatrix.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "watermarkRead.h"

typedef std::basic_string<TChar> TString;

#define TAG_ELM           37
#define SHARED_CELL_DEF   34
#define SHARED_CELL       35
#define MATCH_TYPE_LAST   110
#define MATCH_MASK_BYTES  32     /* 256 bits, bit n-1 for type n */

/* text style property bits that the override tests read */
#define TEXTSTYLE_FONT         0x001
#define TEXTSTYLE_SIZE         0x002
#define TEXTSTYLE_LINESPACING  0x004
#define TEXTSTYLE_COLOUR       0x008
#define TEXTSTYLE_SLANT        0x010
#define TEXTSTYLE_SPACINGTYPE  0x200

/*----------------------------------------------------------------------------------
  Element tests
----------------------------------------------------------------------------------*/
/* whether the scan's kinds cover the feature type (tags are asked first) */
static bool scannedFor(int featureType)
{
    const DICTIONARY_SETTINGS_SCANTYPE& scan = gSettings.dialog.conform.scanType;
    switch (featureType)
    {
    case QXFEATURE_TYPE_Cell:      return scan.iCells != 0;
    case QXFEATURE_TYPE_Linear:    return scan.iLinear != 0;
    case QXFEATURE_TYPE_Shape:     return scan.iShape != 0;
    case QXFEATURE_TYPE_Text:      return scan.iText != 0;
    case QXFEATURE_TYPE_Note:      return scan.iLeader != 0;
    case QXFEATURE_TYPE_Hatch:     return scan.iHatch != 0;
    case QXFEATURE_TYPE_3DObject:  return scan.iSolid != 0;
    case QXFEATURE_TYPE_Dimension: return scan.iDim != 0;
    default:                       return false;
    }
}

bool qxSymb_elmIsScannedFor(MSElementDescr* element, unsigned filePosition, DgnModelRefP model)
{
    if (!element)
        return false;
    if (gSettings.dialog.conform.scanType.iTags && mdlElement_getType(&element->el) == TAG_ELM)
        return true;
    return scannedFor(feature_getFeatureTypeByElm(element, filePosition, model));
}

bool comSymb_elmIsScannedForFacts(const ComSymbElementFacts& facts, DgnModelRefP model)
{
    if (!facts.descriptor)
        return false;
    if (gSettings.dialog.conform.scanType.iTags && facts.type == TAG_ELM)
        return true;
    return scannedFor(feature_getFeatureTypeByFacts(facts, model));
}

bool qxSymb_elmIsSupported(MSElement* element, bool checkWatermarks, unsigned filePosition, DgnModelRefP model,
                           bool refuseOrphanCells)
{
    return element && comSymb_elmIsSupportedOrphan(element, qxElm_isOrphanCell(element), checkWatermarks,
                                                   filePosition, model, refuseOrphanCells);
}

/* the tests of comSymb_elmIsSupportedOrphan on an element of the type; isWatermark(): the
   cell carries a watermark or marker record */
template <class IsWatermark>
static bool isSupported(const MSElement* element, int type, bool orphan, bool checkWatermarks, unsigned filePosition,
                        DgnModelRefP model, bool refuseOrphanCells, IsWatermark isWatermark)
{
    if (type == CELL_HEADER_ELM)
    {
        if (orphan)
            return !refuseOrphanCells;
        if (!gSettings.config.bWatermarksConform && checkWatermarks && filePosition && isWatermark())
            return false;
        if (!gSettings.config.bCheckPatterns && qxElm_isAssociativeRegion(element, model))
            return false;
    }
    else
    {
        const Int32* slots = gSettings.supportedElementTypes;
        if (std::find(slots, slots + QX_SUPPORTED_ELEMENT_TYPES, type) == slots + QX_SUPPORTED_ELEMENT_TYPES)
            return false;
    }
    UInt32 ids[12];
    int count = 0;
    if (qxElm_getAttributeIdList(element, ids, 12, &count) != QX_SUCCESS)
        return true;
    for (int i = 0; i < count; ++i)
    {
        int kind = comSymb_getThirdPartyType(int(ids[i]));
        if ((kind == 20343 && !gSettings.config.bCheckTriforma) || (kind == 20299 && !gSettings.config.bCheckGeopak) ||
            (kind == 22185 && !gSettings.config.bCheckInroads))
            return false;
    }
    return true;
}

bool comSymb_elmIsSupportedOrphan(MSElement* element, bool orphan, bool checkWatermarks, unsigned filePosition,
                                  DgnModelRefP model, bool refuseOrphanCells)
{
    if (!element)
        return false;
    assert(orphan == qxElm_isOrphanCell(element));
    return isSupported(element, mdlElement_getType(element), orphan, checkWatermarks, filePosition, model,
                       refuseOrphanCells,
                       [&] { return watermarkRead_isMarkerOrWatermark(filePosition, model); });
}

bool comSymb_elmIsSupportedFacts(const ComSymbElementFacts& facts, bool checkWatermarks, unsigned filePosition,
                                 DgnModelRefP model, bool refuseOrphanCells)
{
    if (!facts.descriptor)
        return false;
    const MSElement* element = &facts.descriptor->el;
    return isSupported(element, facts.type, facts.orphan, checkWatermarks, filePosition, model, refuseOrphanCells,
                       [&] {
                           return facts.stored ? watermarkRead_isMarkerOrWatermarkElement(element, filePosition, model)
                                               : watermarkRead_isMarkerOrWatermark(filePosition, model);
                       });
}

bool comSymb_elmIsSelectable(MSElement* element)
{
    return element && mdlElement_getType(element) != SHARED_CELL_DEF;
}

/*----------------------------------------------------------------------------------
  Match types
----------------------------------------------------------------------------------*/
static bool maskBit(const UInt8* mask, int bit)
{
    return (mask[bit / 8] >> (bit % 8)) & 1;
}

int comSymb_buildMatchTypesFromString(const wchar_t* text, QXLIB_SYMBOLOGYDIALOG* dialog)
{
    if (!text || !dialog)
        return QX_ERROR;
    UInt8 mask[MATCH_MASK_BYTES];
#if QX_WIDE_TEXT
    qxString_buildBitMaskFromString(mask, text, MATCH_MASK_BYTES, 1);
#else
    std::vector<TChar> list(4 * std::wcslen(text) + 1);
    qxTChar_fromwcs(list.data(), text, list.size() - 1);
    qxString_buildBitMaskFromString(mask, list.data(), MATCH_MASK_BYTES, 1);
#endif
    Int32* types = dialog->checks.iElmTypes;
    /* the hatched flag stands in the place of the open state */
    bool open = dialog->required.bHatched != 0;
    bool shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;
    for (int t = 1; t <= MATCH_TYPE_LAST; ++t)
        types[t] = maskBit(mask, t - 1) && feature_allowElmTypeByFeatureType(t, dialog->iType, open, shapesAsLinear);
    if (types[SHARED_CELL])
        types[SHARED_CELL_DEF] = 1;
    return QX_SUCCESS;
}

int comSymb_buildMatchTypesString(wchar_t* out, const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    if (!out || !dialog)
        return QX_ERROR;
    UInt8 mask[MATCH_MASK_BYTES] = {};
    bool any = false;
    for (int t = 1; t <= MATCH_TYPE_LAST; ++t)
        if (dialog->checks.iElmTypes[t])
        {
            mask[(t - 1) / 8] |= UInt8(1 << ((t - 1) % 8));
            any = true;
        }
    /* at most 55 single types of up to 4 characters each */
    TChar text[512];
    qxString_buildStringFromBitMask(text, mask, MATCH_MASK_BYTES, 1);
    qxTChar_towcs(out, text, sizeof text / sizeof *text - 1);
    return any ? QX_SUCCESS : QX_ERROR;
}

/*----------------------------------------------------------------------------------
  Text overrides and styles
----------------------------------------------------------------------------------*/
static bool isTextOrNote(const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    return dialog && (dialog->iType == QXFEATURE_TYPE_Text || dialog->iType == QXFEATURE_TYPE_Note);
}

/* a text or note feature may override a property unless its defined style fixes it */
static bool allowOverride(const QXLIB_SYMBOLOGYDIALOG* dialog, Int32 property)
{
    if (!isTextOrNote(dialog))
        return false;
    return !(dialog->checks.iTextStyle && (dialog->required.iTextStyleDifferences & property) &&
             !comSymb_textStyleIsNoneA(dialog->required.cTextStyleA));
}

bool comSymb_allowTextFont(const QXLIB_SYMBOLOGYDIALOG* dialog) { return allowOverride(dialog, TEXTSTYLE_FONT); }
bool comSymb_allowTextSize(const QXLIB_SYMBOLOGYDIALOG* dialog) { return allowOverride(dialog, TEXTSTYLE_SIZE); }
bool comSymb_allowTextSlant(const QXLIB_SYMBOLOGYDIALOG* dialog) { return allowOverride(dialog, TEXTSTYLE_SLANT); }
bool comSymb_allowTextSpacing(const QXLIB_SYMBOLOGYDIALOG* dialog) { return allowOverride(dialog, TEXTSTYLE_LINESPACING); }
bool comSymb_allowTextSpacingType(const QXLIB_SYMBOLOGYDIALOG* dialog) { return allowOverride(dialog, TEXTSTYLE_SPACINGTYPE); }
bool comSymb_allowColourOverride(const QXLIB_SYMBOLOGYDIALOG* dialog) { return allowOverride(dialog, TEXTSTYLE_COLOUR); }

bool comSymb_isTextStyleDefined(const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    return isTextOrNote(dialog) && dialog->checks.iTextStyle && !comSymb_textStyleIsNoneA(dialog->required.cTextStyleA);
}

bool comSymb_isDimStyleDefined(const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    if (!dialog || (dialog->iType != QXFEATURE_TYPE_Dimension && dialog->iType != QXFEATURE_TYPE_Note))
        return false;
    /* only the one word counts here, not the other no-style words */
    return dialog->checks.iDimStyle && qxStringMatch_cmpNoCaseA(dialog->required.cDimStyleA, "Style (none)") != 0;
}

/*----------------------------------------------------------------------------------
  Cells
----------------------------------------------------------------------------------*/
int comSymb_checkCellExistsInLibrary(wchar_t* attachedPath, const wchar_t* library, const wchar_t* cellName,
                                     const wchar_t* libraryDirectory, bool extendedAttach, bool warn)
{
    if (!library || !cellName)
        return QX_ERROR;
    if (qxCell_attachLibrary(attachedPath, library, libraryDirectory, warn, extendedAttach) != QX_SUCCESS)
        return QX_ERROR;
    return qxCell_existsInLibrary(cellName) ? QX_SUCCESS : QX_ERROR;
}

struct CellLibraryFile
{
    TString path;
    TString name;   /* with its extension */
};

static void addLibraryFile(std::vector<CellLibraryFile>& files, const TString& path)
{
    TChar name[MAXFILELENGTH], extension[MAXEXTENSIONLENGTH];
    qxFile_parseName(path.c_str(), nullptr, nullptr, name, extension);
    TString file = name;
    if (extension[0])
        file += TEXT(".") + TString(extension);
    files.push_back({path, file});
}

/* an entry of the cell list: a library along MS_CELL, else a file pattern */
static void findLibraries(std::vector<CellLibraryFile>& files, const TChar* entry)
{
    TChar found[MAXFILELENGTH];
    if (qxFile_find(found, entry, TEXT("MS_CELL"), TEXT(".CEL")) == QX_SUCCESS)
    {
        addLibraryFile(files, found);
        return;
    }
    findfileinfo* records = nullptr;
    int count = 0;
    if (qxFile_findFiles(&records, &count, entry, QXFILE_FIND_FILES) != QX_SUCCESS || !records)
        return;
    TChar device[MAXDEVICELENGTH], folder[MAXDIRLENGTH];
    qxFile_parseName(entry, device, folder, nullptr, nullptr);
    for (int i = 0; i < count; ++i)
    {
        TChar name[MAXFILELENGTH];
        qxTChar_fromMSWideChar(name, records[i].name, MAXFILELENGTH - 1);
        addLibraryFile(files, TString(device) + folder + name);
    }
    dlmSystem_mdlFree(records);
}

static void appendDuplicate(wchar_t** duplicates, std::vector<const TString*>& listed, const TString& path)
{
    for (const TString* p : listed)
        if (*p == path)
            return;
    listed.push_back(&path);
    std::vector<WChar> wide(path.size() + 1);
    qxTChar_towcs(wide.data(), path.c_str(), path.size());
    if (*duplicates && **duplicates)
        qxStringDynamic_addW(duplicates, L"\n");
    qxStringDynamic_addW(duplicates, wide.data());
}

bool comSymb_checkCellListIsUnique(wchar_t** duplicates)
{
    TChar* list = qxSystem_getExpandedCfgVar(TEXT("MS_CELLLIST"));
    if (!list)
        return true;
    std::vector<CellLibraryFile> files;
    TChar entry[256];
    for (const TChar* p = list;;)
    {
        int used = qxStringToken_getTTokenExtN(entry, p, TEXT(" \t"), TEXT(" \t"), nullptr, TEXT(";"), nullptr,
                                               TEXT("\""), 255);
        if (used <= 0)
            break;
        p += used;
        if (entry[0])
            findLibraries(files, entry);
    }
    dlmSystem_mdlFree(list);

    bool unique = true;
    std::vector<const TString*> listed;
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t j = i + 1; j < files.size(); ++j)
        {
            if (qxTChar_strcmpi(files[i].name.c_str(), files[j].name.c_str()) != 0 || files[i].path == files[j].path)
                continue;
            unique = false;
            if (duplicates)
            {
                appendDuplicate(duplicates, listed, files[i].path);
                appendDuplicate(duplicates, listed, files[j].path);
            }
        }
    return unique;
}

/* mode 0 always scales by the drawing scale, mode 2 annotation cells only */
static bool scalesByDrawingScale(Int32 mode, bool annotationCell)
{
    return mode == 0 || (mode == 2 && annotationCell);
}

bool comSymb_checkScaleCellByDrawingScale(const QXLIB_ELEMENTSYMBOLOGY* required, bool annotationCell)
{
    return required && scalesByDrawingScale(required->iCellScaleMode, annotationCell);
}

bool comSymb_draftScaleCellByDrawingScale(const QXLIB_ELEMENTSYMBOLOGY* required, bool annotationCell)
{
    return required && scalesByDrawingScale(required->iDraftScaleMode, annotationCell);
}

/*----------------------------------------------------------------------------------
  Drawing scale and tolerance
----------------------------------------------------------------------------------*/
#define LINESPACING_ATLEAST 3

bool qxSymb_applyDrawingScale(QXLIB_ELEMENTSYMBOLOGY* required, double scale, bool multiply, bool annotationCell,
                              bool draft)
{
    if (!required)
        return false;
    if (scale == 0.0)
        scale = 1.0;
    double factor = multiply ? scale : 1.0 / scale;
    required->dTextWidth *= factor;
    required->dTextHeight *= factor;
    required->dDimTextHeight *= factor;
    required->dDimTextWidth *= factor;
    required->dDimStackOffset *= factor;
    if (required->iLineSpacingType != LINESPACING_ATLEAST)
        required->dLineSpacing *= factor;
    bool changed = false;
    if (scalesByDrawingScale(draft ? required->iDraftScaleMode : required->iCellScaleMode, annotationCell))
    {
        required->scale.x *= factor;
        required->scale.y *= factor;
        required->scale.z *= factor;
        changed = true;
    }
    if (required->iLineStyleScaleByDrawingScale)
    {
        required->dLineStyleScale *= factor;
        changed = true;
    }
    return changed;
}

/* The alternative scales of the settings as wide text into text (size: the field's), or null
   while the MultiScale switch is off. */
static const wchar_t* multiScalesOf(const DICTIONARY_SETTINGS_DRAWINGSCALE& ds, WChar* text)
{
    if (!ds.MultiScale)
        return nullptr;
    TChar field[sizeof ds.MultiScales * 2];
    qxData_textFromCp1252Field(field, sizeof field / sizeof *field, ds.MultiScales, sizeof ds.MultiScales);
    qxTChar_towcs(text, field, sizeof ds.MultiScales - 1);
    return text;
}

void comSymb_getActiveScale(double* scale, const wchar_t** multiScales)
{
    const DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    if (scale)
        *scale = ds.UseScale ? ds.ActiveScale : 1.0;
    if (!multiScales)
        return;
    static WChar text[sizeof ds.MultiScales];
    *multiScales = multiScalesOf(ds, text);
}

QXLIB_SYMBOLOGYFEATURE* comSymb_findMatchingFeatureAtScale(QXLIB_SYMBOLOGYFEATURE* first,
                                                           const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                                                           double toleranceUors, double errorScale,
                                                           DgnModelRefP model,
                                                           const DICTIONARY_SETTINGS_DRAWINGSCALE* drawingScale)
{
    const DICTIONARY_SETTINGS_DRAWINGSCALE& ds = drawingScale ? *drawingScale : gSettings.dialog.tools.drawingScale;
    WChar                                   text[sizeof ds.MultiScales];
    const wchar_t*                          scales = multiScalesOf(ds, text);
    return qxSymb_findMatchingFeatureExt(first, element, useRanges, ds.UseScale, ds.UseScale ? ds.ActiveScale : 1.0,
                                         toleranceUors, errorScale, scales != nullptr, scales, model);
}

double comSymb_getGlobalErrorUors()
{
    return gSettings.config.dMaxErrorUors;
}

void comSymb_setActiveAngle3D(double xAngle, double yAngle, double zAngle)
{
    const double toRadians = std::numbers::pi / 180.0;
    RotMatrix rotation;
    mdlRMatrix_rotate(&rotation, nullptr, xAngle * toRadians, yAngle * toRadians, zAngle * toRadians);
    DPoint3d points[2] = {{0, 0, 0}, {100, 0, 0}};
    for (DPoint3d& p : points)
        qxRMatrix_rotatePoint(&p, &rotation);
    mdlInput_sendKeyin(L"active angle pt2", 0, INPUTQ_EOQ, nullptr);
    for (const DPoint3d& p : points)
        mdlInput_sendDataPoint(&p, 0, 0, INPUTQ_EOQ);
}

namespace {
/* a feature of the index, with what lets the search pass over it without reading it: one
   cache line */
struct alignas(64) Indexed
{
    QXLIB_SYMBOLOGYFEATURE* feature;
    ComSymbMatchDigest      digest;
};
static_assert(sizeof(Indexed) == 64, "an indexed feature fills one cache line");
using FeatureList = std::vector<Indexed>;

/* An element's level as the level checks see it. */
struct LevelKey
{
    DgnModelRefP model;
    bool         useRanges;
    std::string  name;
    bool operator==(const LevelKey&) const = default;
};

struct LevelKeyHash
{
    size_t operator()(const LevelKey& k) const
    {
        return std::hash<std::string>()(k.name) ^ std::hash<const void*>()(k.model) ^ size_t(k.useRanges);
    }
};

/* Which features of a type a level may pass, so that a drawing of many levels does not ask
   every feature for every level: by the required level name and by what the level range's
   names start with; the rest are asked for each level. Positions in the type's list. */
struct LevelFilter
{
    static constexpr UInt32 kNoLink = ~UInt32(0);
    /* what a link's key tells of a level that has it: the required name (passes), a range
       member NAME* that the level starts with (passes), or a member NAME (passes when the
       whole level is NAME, else the feature is asked) */
    enum LinkKind : UInt8 { kName, kStarred, kWhole };
    struct Link
    {
        UInt32   position;
        UInt32   before;   /* the link before it, or kNoLink */
        LinkKind kind;
    };
    bool                                     built = false;
    std::vector<UInt32>                      always;
    /* by name or prefix, the last of its positions in links: a drawing of a thousand levels
       has a thousand names of a position or two each, and a list apiece cost an allocation
       each */
    std::unordered_map<std::string, UInt32> byName;
    std::unordered_map<std::string, UInt32> byRangePrefix;
    std::vector<Link>                       links;
    size_t                                  longestPrefix = 0;
    std::bitset<256>                        prefixLengths;   /* those byRangePrefix holds */
    /* reused from level to level: a position twice, plus one when its link says it passes */
    std::vector<UInt32>                     maybe;
    std::string                             probe;
};

/* The features of a type a level's check passes; asksTable: made with ranges for a level
   text that a range does not test as itself (an unknown level's number, a name the level
   table turns into another), whose answers the level table may change. */
struct LevelList
{
    FeatureList features;
    /* each feature's comSymb_digestColourIndex: the search reads these four bytes a feature,
       not its digest's cache line, to pass over those of other colours; empty when no digest
       of the list decides by the colour alone */
    std::vector<UInt32> colours;
    bool                asksTable = false;
    bool                checksCellSums = false;   /* a feature of it checks a cell's checksums */
};

/* The features, in walk order, that check an element type, and of them those whose level
   check each level passes. */
struct TypeFeatures
{
    FeatureList                                             all;
    std::unordered_map<LevelKey, LevelList, LevelKeyHash>   byLevel;
    LevelFilter                                             filters[2];   /* without and with ranges */
    /* a level range not read as names (a code range among them) asks the level table: the
       lists made with ranges then hold only while the table does */
    bool                                                    asksLevelTable = false;
    size_t                                                  tableLists = 0;   /* lists asking it */
};

/* A list of the index as last found for a start, type and level: one cache line, and no
   map lookup on the way to it. */
struct alignas(64) RecentList
{
    const QXLIB_SYMBOLOGYFEATURE* first = nullptr;
    DgnModelRefP                  model = nullptr;
    LevelList*                    list = nullptr;
    int                           key = -1;   /* the type twice, plus 1 with ranges; -1 for none */
    UInt32                        length = 0;   /* of the level name */
    /* a name of up to 16 bytes, zero-padded, compared a word at a time; a longer one is
       the list's own key in the maps, which stays where it is while the list does */
    UInt64             words[2] = {0, 0};
    const std::string* level = nullptr;
};
static_assert(sizeof(RecentList) == 64, "a recent list fills one cache line");

/* What a search is asked under: the start, model, ranges and the wildcard level of cell
   names, numbered while the lists last. */
struct SearchContext
{
    const QXLIB_SYMBOLOGYFEATURE* first = nullptr;
    DgnModelRefP                  model = nullptr;
    bool                          useRanges = false;
    Int32                         wildcards = 0;
    UInt32                        id = 0;
};

/* An element's first candidate in its list: the first feature that neither its digest nor
   its cell name turns down, kept by all that picks it (the context, the element type, what
   the digests read, the level and cell names of up to kNameBytes each), so that a search for
   an element like one met before reads one cache line and compares only what it must. */
struct alignas(64) KnownStart
{
    static constexpr size_t kNameBytes = 16;
    static constexpr UInt64 kKeyOfFirstWord = 0xFFFFFFFFFFu;   /* the context and the type */
    UInt32                  context = 0;                       /* 0: none */
    UInt8                   type = 0;
    UInt8                   matches : 1 = 0;    /* it is the answer: its digest answered Matches, or it
                                                   is byKey and its comparison was true */
    UInt8                   cellName : 2 = 0;   /* its cell-name outcome plus one, 0 when none */
    UInt8                   byKey : 1 = 0;      /* its comparison reads nothing the key does not hold
                                                   (comSymb_digestKeyDecides) */
    UInt16                  position = 0;          /* in the list */
    ComSymbDigestKey        digest;
    UInt64                  level[kNameBytes / 8] = {0, 0}, cell[kNameBytes / 8] = {0, 0};
    QXLIB_SYMBOLOGYFEATURE* feature = nullptr;   /* null: no feature of the list can match */
};
static_assert(sizeof(KnownStart) == 64 && offsetof(KnownStart, digest) == 8,
              "a known start fills one cache line, its key in the first six words");
constexpr size_t kStartKeyWords = offsetof(KnownStart, feature) / 8;
static_assert(std::is_trivially_copyable_v<KnownStart>);

/* An element's start key as the words in front of a known start: made and compared in
   whole words, and put in a known start only when one is kept. */
struct StartKey
{
    UInt64 words[kStartKeyWords];
};

/* The forest indexed from where a search starts, by element type. */
struct ForestIndex
{
    int depth = 0;
    /* the outermost scope's key and the forests' generation when it opened; keep: its end
       keeps the index for the next scope opened with the same key */
    std::vector<UInt8> key;
    unsigned           generation = 0;
    bool               keyed = false, keep = false, kept = false;
    /* the outermost scope's number, taken over by a scope that takes up what it kept */
    unsigned           serial = 0, lastSerial = 0;
    std::unordered_map<const QXLIB_SYMBOLOGYFEATURE*, std::unordered_map<int, TypeFeatures>> byFirst;
    /* in front of the maps, by a hash of the key: one hash of the level name per element
       instead of three lookups; the lists stay where they are until byFirst is cleared.
       Sets of two, the newer first: room for a drawing's thousand levels and more without
       two of them taking turns at one entry for the whole scan. */
    static constexpr int kRecentBits = 11;   /* the sets */
    std::vector<RecentList> recent = std::vector<RecentList>(size_t(2) << kRecentBits);
    /* in front of those, by the whole start key; an entry holds while its context's number
       is in use: the numbers are not given again until every entry is cleared. Sets of two,
       the newer first. A drawing using a thousand levels meets far more keys than one using
       forty and would push out each key before it comes round again: when, within a window
       of as many searches as there are sets, entries in use were pushed out and asked for
       again at more than a quarter of the searches (a drawing whose keys never come round
       again gains nothing from more), the sets are doubled, up to kMostStartBits and
       kSetsPerList for each list made (the levels and types in use). A table the keys in
       use fit, whose sets of two overflow now and then, stays: counted without the window,
       those come-backs would double it again and again, each time for less, and a larger
       table is scattered over more memory. The keys pushed out are remembered by a bit of
       their hash each, the bits cleared when an eighth are set: more would pass new keys
       for come-backs. */
    static constexpr int    kStartBits = 13, kMostStartBits = 16;
    static constexpr size_t kSetsPerList = 64, kPushedOutBits = size_t(1) << 18;
    int                     startBits = kStartBits;
    size_t                  listsMade = 0, cameBack = 0, pushedOutSet = 0;
    size_t                  searches = 0, windowStart = 0;   /* keyed searches, and at the window's start */
    std::array<UInt64, kPushedOutBits / 64> pushedOutKeys{};
    UInt32                  firstLiveContext = 1;   /* entries of older contexts hold nothing */
    std::vector<KnownStart> starts = std::vector<KnownStart>(size_t(2) << kStartBits);
    std::vector<SearchContext> contexts;
    SearchContext              lastContext;
    UInt32                     lastContextId = 0;
    /* changes whenever the starts known so far stop holding; the last search's when its
       answer was a known start's alone (no comparison), else 0 */
    UInt32                     startsEpoch = 1;
    UInt32                     answeredInEpoch = 0;

    /* the lists' starts known so far no longer hold */
    void forgetStarts()
    {
        firstLiveContext = lastContextId + 1;
        contexts.clear();
        lastContext = SearchContext{};
        newStartsEpoch();
    }
    void newStartsEpoch()
    {
        if (++startsEpoch == 0)
            startsEpoch = 1;
    }
    UInt32 contextOf(const QXLIB_SYMBOLOGYFEATURE* first, DgnModelRefP model, bool useRanges, Int32 wildcards)
    {
        const auto same = [&](const SearchContext& c) {
            return c.first == first && c.model == model && c.useRanges == useRanges && c.wildcards == wildcards;
        };
        if (lastContext.id && same(lastContext))
            return lastContext.id;
        auto it = std::find_if(contexts.begin(), contexts.end(), same);
        if (it == contexts.end())
        {
            if (++lastContextId == 0)
            {
                for (KnownStart& k : starts)
                    k.context = 0;
                contexts.clear();
                lastContextId = firstLiveContext = 1;
                newStartsEpoch();
            }
            contexts.push_back(SearchContext{first, model, useRanges, wildcards, lastContextId});
            it = contexts.end() - 1;
        }
        lastContext = *it;
        return it->id;
    }

    void clear()
    {
        byFirst.clear();
        for (RecentList& r : recent)
            r.key = -1;
        forgetStarts();
        kept = false;
        if (pushedOutSet)   /* else none is set */
            pushedOutKeys.fill(0);
        listsMade = cameBack = pushedOutSet = searches = windowStart = 0;
        if (startBits != kStartBits)   /* no entry holds past forgetStarts */
        {
            startBits = kStartBits;
            starts = std::vector<KnownStart>(size_t(2) << kStartBits);
        }
    }
    /* the start kept in front of its set (hash: its startHash); the sets doubled when too
       many in use go */
    KnownStart* keepStart(const KnownStart& key, UInt64 hash);
    /* the lists made with ranges that asked the level table, which may have changed since */
    void dropTableLists()
    {
        bool dropped = false;
        for (auto& [first, types] : byFirst)
            for (auto& [type, t] : types)
                if (t.asksLevelTable || t.tableLists)
                {
                    const bool all = t.asksLevelTable;
                    dropped |= std::erase_if(t.byLevel, [all](const auto& l) {
                                   return l.first.useRanges && (all || l.second.asksTable);
                               }) > 0;
                    t.tableLists = 0;
                }
        if (dropped)
        {
            for (RecentList& r : recent)
                r.key = -1;
            forgetStarts();
        }
    }
};

/* A level name field's length and its first 16 bytes, zero-padded, read a word at a time
   (a call to find the terminator in a field of a kilobyte cost more than the lookup it
   serves); words past a terminator are read only when the name is longer. */
size_t nameLength(const char* field, size_t fieldBytes, UInt64 (&words)[2])
{
    static_assert(sizeof(QXLIB_ELEMENTSYMBOLOGY::cLevelNameA) > 16);
    constexpr UInt64 ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    for (size_t i = 0; i < 2; ++i)
    {
        UInt64 w;
        std::memcpy(&w, field + 8 * i, 8);
        /* little-endian: the lowest zero byte ends the text; the bytes past it are cleared */
        if (const UInt64 zeros = (w - ones) & ~w & highs)
        {
            words[i] = w & (((zeros & -zeros) - 1) >> 7);
            if (i == 0)
                words[1] = 0;
            return 8 * i + size_t(std::countr_zero(zeros)) / 8;
        }
        words[i] = w;
    }
    return 16 + strnlen(field + 16, fieldBytes - 16);
}

/* The set of a recent list: of the name's words (n bytes; words its first 16, zero-padded),
   eight bytes at a time (a byte at a time, each step waiting on the last multiplication,
   cost more than the rest of the search); bytes past its length, which may hold anything,
   are masked off. level is a field of fieldBytes bytes. */
size_t recentSet(const QXLIB_SYMBOLOGYFEATURE* first, int type, bool useRanges, DgnModelRefP model,
                  const char* level, size_t n, size_t fieldBytes, const UInt64 (&words)[2])
{
    uint64_t h = 1469598103934665603u ^ n;
    for (size_t i = 0; i < n; i += 8)
    {
        uint64_t word = 0;
        if (i < 16)
            word = words[i / 8];
        else
        {
            if (i + 8 <= fieldBytes)
                std::memcpy(&word, level + i, 8);
            else
                std::memcpy(&word, level + i, n - i);
            if (n - i < 8)
                word &= (uint64_t(1) << (8 * (n - i))) - 1;   /* little-endian: the first bytes */
        }
        h = (h ^ word) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    }
    h ^= uint64_t(reinterpret_cast<uintptr_t>(first)) ^ (uint64_t(reinterpret_cast<uintptr_t>(model)) << 1) ^
         (uint64_t(type) << 2) ^ uint64_t(useRanges);
    return size_t((h * 0x9E3779B97F4A7C15u) >> (64 - ForestIndex::kRecentBits));
}

/* at namespace scope, not in the function: asked for every element, and a local static
   kept the call out of line behind its guard */
ForestIndex gForestIndex;

inline ForestIndex& forestIndex()
{
    return gForestIndex;
}

struct TypeCollector
{
    int           type;
    TypeFeatures* out;
    std::vector<std::string> prefixes;
};

int collectByType(QXLIB_SYMBOLOGYFEATURE* node, void* collector)
{
    auto* c = static_cast<TypeCollector*>(collector);
    if (feature_canMatchElementType(node, c->type))
    {
        c->out->all.push_back(Indexed{node, {}});
        comSymb_makeMatchDigest(&c->out->all.back().digest, &node->dialog);
        const QXLIB_SYMBOLOGYDIALOG& d = node->dialog;
        if (d.checks.iLevel && d.checks.iLevelRange && !c->out->asksLevelTable &&
            !comSymb_levelRangePrefixes(d.cLevelRangeA, sizeof d.cLevelRangeA, &c->prefixes))
            c->out->asksLevelTable = true;
    }
    return 0;
}

/* an ASCII text upper-cased, as the level checks compare names; false for other texts */
bool asciiKey(const char* text, size_t bytes, std::string& key)
{
    const size_t n = strnlen(text, bytes);
    key.clear();
    for (size_t i = 0; i < n; ++i)
    {
        const UInt8 c = UInt8(text[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
        key.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c));
    }
    return n > 0;
}

void buildLevelFilter(LevelFilter& filter, const FeatureList& all, bool useRanges)
{
    std::string              key;
    std::vector<std::string> prefixes;
    for (UInt32 k = 0; k < UInt32(all.size()); ++k)
    {
        const QXLIB_SYMBOLOGYDIALOG& d = all[k].feature->dialog;
        if (!d.checks.iLevel || !asciiKey(d.required.cLevelNameA, sizeof d.required.cLevelNameA, key))
        {
            filter.always.push_back(k);
            continue;
        }
        if (useRanges && d.checks.iLevelRange &&
            !comSymb_levelRangePrefixes(d.cLevelRangeA, sizeof d.cLevelRangeA, &prefixes))
        {
            filter.always.push_back(k);
            continue;
        }
        const auto link = [&filter, k](UInt32& last, LevelFilter::LinkKind kind) {
            if (last == LevelFilter::kNoLink || filter.links[last].position != k || filter.links[last].kind != kind)
            {
                filter.links.push_back({k, last, kind});
                last = UInt32(filter.links.size() - 1);
            }
        };
        link(filter.byName.try_emplace(key, LevelFilter::kNoLink).first->second, LevelFilter::kName);
        if (!useRanges || !d.checks.iLevelRange)
            continue;
        for (std::string& p : prefixes)
        {
            const bool starred = p.back() == '*';
            if (starred)
                p.pop_back();
            link(filter.byRangePrefix.try_emplace(p, LevelFilter::kNoLink).first->second,
                 starred ? LevelFilter::kStarred : LevelFilter::kWhole);
            filter.longestPrefix = std::max(filter.longestPrefix, p.size());
            filter.prefixLengths.set(p.size());
        }
    }
    filter.built = true;
}

/* the features of the type whose level check the element's level passes, in walk order */
void admittedFeatures(LevelList& list, TypeFeatures& t, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                      DgnModelRefP model)
{
    FeatureList& out = list.features;
    LevelFilter& filter = t.filters[useRanges ? 1 : 0];
    std::string  name, tested;
    if (!asciiKey(element->cLevelNameA, sizeof element->cLevelNameA, name) ||
        (useRanges && !comSymb_testedLevelKey(element->cLevelNameA, sizeof element->cLevelNameA, model, &tested)))
    {
        list.asksTable = useRanges;
        for (const Indexed& f : t.all)
            if (comSymb_admitsLevel(&f.feature->dialog, element, useRanges, model))
                out.push_back(f);
        return;
    }
    list.asksTable = useRanges && (tested != name || name.find_first_not_of("0123456789") == std::string::npos);
    if (!filter.built)
        buildLevelFilter(filter, t.all, useRanges);
    std::vector<UInt32>& maybe = filter.maybe;
    maybe.clear();
    for (UInt32 k : filter.always)
        maybe.push_back(2 * k);
    /* a link that says the feature passes spares asking it: the name is its required one
       (case aside), or the range has a member the tested name starts with or is */
    const auto add = [&](const auto& map, const std::string& key, bool whole) {
        if (auto it = map.find(key); it != map.end())
            for (UInt32 at = it->second; at != LevelFilter::kNoLink; at = filter.links[at].before)
            {
                const LevelFilter::Link& l = filter.links[at];
                maybe.push_back(2 * l.position + (l.kind != LevelFilter::kWhole || whole ? 1 : 0));
            }
    };
    add(filter.byName, name, true);
    if (useRanges)
        for (size_t n = 1; n <= std::min(tested.size(), filter.longestPrefix); ++n)
            if (filter.prefixLengths.test(n))
                add(filter.byRangePrefix, filter.probe.assign(tested, 0, n), n == tested.size());
    std::sort(maybe.begin(), maybe.end());
    out.reserve(maybe.size());   /* one allocation, not one per doubling */
    for (size_t i = 0; i < maybe.size(); ++i)
    {
        const UInt32 k = maybe[i] / 2;
        while (i + 1 < maybe.size() && maybe[i + 1] / 2 == k)
            ++i;   /* the last of a position's entries says it passes if any does */
        if ((maybe[i] & 1) || comSymb_admitsLevel(&t.all[k].feature->dialog, element, useRanges, model))
            out.push_back(t.all[k]);
    }
}

/* The list of the type and level made or found in the maps, and kept as the recent one
   at recent: out of line, so that finding the recent list saves and restores little. */
[[gnu::noinline]] LevelList& listOf(RecentList& recent, QXLIB_SYMBOLOGYFEATURE* first,
                                    const QXLIB_ELEMENTSYMBOLOGY* element, size_t n, bool useRanges,
                                    DgnModelRefP model)
{
    ForestIndex& index = forestIndex();
    const char*  name = element->cLevelNameA;
    const int    type = element->iElementType;
    auto [typeIt, newType] = index.byFirst[first].try_emplace(type);
    TypeFeatures& t = typeIt->second;
    if (newType)
    {
        TypeCollector c{element->iElementType, &t, {}};
        featureTable_modifyFeatureList(first, collectByType, &c);
    }
    LevelKey levelKey{model, useRanges, std::string(name, n)};
    auto [levelIt, newLevel] = t.byLevel.try_emplace(std::move(levelKey));
    LevelList& list = levelIt->second;   /* not changed again until dropped */
    if (newLevel)
    {
        ++index.listsMade;
        admittedFeatures(list, t, element, useRanges, model);
        t.tableLists += list.asksTable ? 1 : 0;
        /* the colours are kept only when one of them decides, and then in one allocation */
        const auto decides = [useRanges](const Indexed& f) {
            return comSymb_digestColourIndex(f.digest, useRanges) != COMSYMB_DIGEST_ANYCOLOUR;
        };
        if (std::any_of(list.features.begin(), list.features.end(), decides))
        {
            list.colours.reserve(list.features.size());
            for (const Indexed& f : list.features)
                list.colours.push_back(comSymb_digestColourIndex(f.digest, useRanges));
        }
        list.checksCellSums = std::any_of(list.features.begin(), list.features.end(),
                                          [](const Indexed& f) { return f.digest.checksCellSums; });
    }
    recent.first = first;
    recent.key = type * 2 + (useRanges ? 1 : 0);
    recent.model = model;
    recent.length = UInt32(n);
    recent.level = &levelIt->first.name;
    recent.list = &list;
    return list;
}

/* the list of the features from first that can match the element by its type and level;
   null outside a scope */
LevelList* indexedList(QXLIB_SYMBOLOGYFEATURE* first, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                       DgnModelRefP model)
{
    ForestIndex& index = forestIndex();
    if (index.depth == 0 || !comSymb_isMatchCaching())
        return nullptr;
    const char*  name = element->cLevelNameA;
    UInt64       words[2];
    const size_t n = nameLength(name, sizeof element->cLevelNameA, words);
    const int    type = element->iElementType;
    const int    key = type * 2 + (useRanges ? 1 : 0);
    RecentList*  set =
        &index.recent[2 * recentSet(first, type, useRanges, model, name, n, sizeof element->cLevelNameA, words)];
    const auto holds = [&](const RecentList& r) {
        return r.key == key && r.first == first && r.model == model && r.length == n && r.words[0] == words[0] &&
               r.words[1] == words[1] && (n <= 16 || std::memcmp(r.level->data(), name, n) == 0);
    };
    if (holds(set[0]))
        return set[0].list;
    if (holds(set[1]))
    {
        std::swap(set[0], set[1]);
        return set[0].list;
    }
    /* the new one takes the second place: levels that come round in turn, three to a set,
       then leave the first one standing instead of each pushing out the next */
    RecentList& recent = set[0].key < 0 ? set[0] : set[1];
    recent.words[0] = words[0];
    recent.words[1] = words[1];
    return &listOf(recent, first, element, n, useRanges, model);
}

/* A name field's text, zero-padded, into kNameBytes; false when it is longer. The field
   holds more than that, so it is read a word at a time. */
bool nameWords(UInt64* out, const char* field)
{
    static_assert(KnownStart::kNameBytes == 16, "two words a name");
    constexpr UInt64 ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    UInt64           low, high;
    std::memcpy(&low, field, 8);
    std::memcpy(&high, field + 8, 8);
    /* little-endian: the lowest zero byte ends the text; the bytes past it are cleared */
    const auto through = [](UInt64 zeros) { return ((zeros & -zeros) - 1) >> 7; };
    if (const UInt64 zeros = (low - ones) & ~low & highs)
    {
        out[0] = low & through(zeros);
        out[1] = 0;
        return true;
    }
    out[0] = low;
    if (const UInt64 zeros = (high - ones) & ~high & highs)
    {
        out[1] = high & through(zeros);
        return true;
    }
    out[1] = high;
    return !field[16];
}

/* The element's start key in the context; false when it has none (a name too long, a long
   numbered style, a type past the key's). */
bool makeStartKey(StartKey& key, UInt32 context, const QXLIB_ELEMENTSYMBOLOGY* element, bool gfxCell)
{
    static_assert(sizeof element->cLevelNameA > KnownStart::kNameBytes &&
                  sizeof element->cCellNameA > KnownStart::kNameBytes);
    static_assert(offsetof(KnownStart, level) == 24 && offsetof(KnownStart, cell) == 40);
    if (element->iElementType < 0 || element->iElementType > 0xFF)
        return false;
    /* the context and the type; a known start's flags and position there are none of the key */
    key.words[0] = UInt64(context) | UInt64(element->iElementType) << 32;
    ComSymbDigestKey digest;
    const bool       held = nameWords(&key.words[3], element->cLevelNameA) &&
                      nameWords(&key.words[5], element->cCellNameA) &&
                      comSymb_makeDigestKey(&digest, element, gfxCell, gSettings.config.bCheckRgbColourMatch);
    std::memcpy(&key.words[1], &digest, sizeof digest);
    return held;
}

UInt64 keyWord(const KnownStart& key, size_t i)
{
    UInt64 w;
    std::memcpy(&w, reinterpret_cast<const char*>(&key) + 8 * i, 8);
    return i ? w : w & KnownStart::kKeyOfFirstWord;
}

/* each word by its own odd multiplier, so that the products do not wait on one another */
UInt64 hashWords(const UInt64 (&words)[kStartKeyWords])
{
    static constexpr UInt64 kOdd[kStartKeyWords] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                                                    0xD6E8FEB86659FD93u, 0xFF51AFD7ED558CCDu, 0xC4CEB9FE1A85EC53u};
    UInt64 h = 0;
    for (size_t i = 0; i < kStartKeyWords; ++i)
        h ^= words[i] * kOdd[i];
    h ^= h >> 31;
    return h * 0x9E3779B97F4A7C15u;
}

UInt64 startHash(const StartKey& key)
{
    return hashWords(key.words);
}

UInt64 startHash(const KnownStart& key)
{
    UInt64 words[kStartKeyWords];
    for (size_t i = 0; i < kStartKeyWords; ++i)
        words[i] = keyWord(key, i);
    return hashWords(words);
}

/* the set by the hash's top bits */
size_t startSlot(const KnownStart& key, int bits)
{
    return size_t(startHash(key) >> (64 - bits));
}

/* the bit of the pushed-out filter, by bits of the hash the slot does not use */
size_t pushedOutBit(UInt64 hash)
{
    return size_t(hash >> 20) & (ForestIndex::kPushedOutBits - 1);
}

KnownStart* ForestIndex::keepStart(const KnownStart& key, UInt64 hash)
{
    KnownStart*  set = &starts[2 * size_t(hash >> (64 - startBits))];
    const size_t sets = size_t(1) << startBits;
    if (searches - windowStart >= sets)
    {
        windowStart = searches;
        cameBack = 0;
    }
    if (set[1].context >= firstLiveContext)
    {
        const size_t out = pushedOutBit(startHash(set[1]));
        UInt64&      word = pushedOutKeys[out / 64];
        const UInt64 mask = UInt64(1) << (out % 64);
        if (!(word & mask) && ++pushedOutSet > kPushedOutBits / 8)
        {
            pushedOutKeys.fill(0);
            pushedOutSet = 1;
        }
        word |= mask;
    }
    const size_t bit = pushedOutBit(hash);
    const bool   back = (pushedOutKeys[bit / 64] >> (bit % 64)) & 1;   /* probably met, and pushed out */
    if (back && ++cameBack > sets / 4 && startBits < kMostStartBits && 2 * sets <= listsMade * kSetsPerList)
    {
        /* the entries moved to their sets in the larger table, the newer of a set first */
        std::vector<KnownStart> larger(size_t(2) << ++startBits);
        for (size_t i = starts.size(); i-- > 0;)
            if (starts[i].context >= firstLiveContext)
            {
                KnownStart* const to = &larger[2 * startSlot(starts[i], startBits)];
                to[1] = to[0];
                to[0] = starts[i];
            }
        starts.swap(larger);
        pushedOutKeys.fill(0);
        cameBack = pushedOutSet = 0;
        windowStart = searches;
        set = &starts[2 * size_t(hash >> (64 - startBits))];
    }
    set[1] = set[0];
    set[0] = key;
    return set;
}

bool sameKey(const KnownStart& a, const StartKey& b)
{
    UInt64 differ = 0;
    for (size_t i = 0; i < kStartKeyWords; ++i)
        differ |= keyWord(a, i) ^ b.words[i];
    return differ == 0;
}

/* The first feature of the list from position `from` whose digest does not turn the element
   down (and, with names, whose cell name does not): its position, or the list's size. */
size_t nextCandidate(LevelList& list, size_t from, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                     bool gfxCell, bool names, ComSymbDigestAnswer* answer, int* cellName = nullptr)
{
    /* without the RGB switch a feature of another index whose digest decides by it is one
       the digest would turn down (an element's colour past 255 too) */
    const UInt32  colour = element->iColour;
    const UInt32* byIndex = gSettings.config.bCheckRgbColourMatch || list.colours.empty() ? nullptr
                                                                                          : list.colours.data();
    const size_t n = list.features.size();
    for (size_t k = from; k < n; ++k)   /* the digests keep the range answers asked */
    {
        if (byIndex && byIndex[k] != colour && byIndex[k] != COMSYMB_DIGEST_ANYCOLOUR)
            continue;
        Indexed& f = list.features[k];
        comSymb_setIndexedFeature(&f.feature->dialog);
        *answer = comSymb_digestAnswer(f.digest, element, useRanges, gfxCell);
        if (*answer == ComSymbDigestAnswer::Differs)
            continue;
        if (names && *answer == ComSymbDigestAnswer::Compare)
        {
            const int outcome = comSymb_cellNameOutcome(&f.feature->dialog, element);
            if (outcome == 0)
                continue;
            if (cellName)
                *cellName = outcome;
        }
        return k;
    }
    return n;
}
}

void comSymb_beginForestScope()
{
    comSymb_beginForestScopeKeyed(nullptr, 0);
}

void comSymb_beginForestScopeKeyed(const void* key, size_t bytes)
{
    ForestIndex& index = forestIndex();
    if (index.depth++ > 0)
        return;
    const UInt8* k = static_cast<const UInt8*>(key);
    const bool   same = key && index.kept && index.generation == feature_getForestGeneration() &&
                      index.key.size() == bytes && std::memcmp(index.key.data(), k, bytes) == 0;
    if (!same && (index.kept || !index.byFirst.empty()))
    {
        index.clear();
        comSymb_dropIndexedAnswers();
    }
    if (same)
        index.dropTableLists();
    else
        index.serial = ++index.lastSerial ? index.lastSerial : ++index.lastSerial;
    index.kept = index.keep = false;
    index.keyed = key != nullptr;
    if (key)
        index.key.assign(k, k + bytes);
    index.generation = feature_getForestGeneration();
}

void comSymb_dropKeptForestIndex()
{
    ForestIndex& index = forestIndex();
    if (index.depth == 0 && index.kept)
    {
        index.clear();
        comSymb_dropIndexedAnswers();
    }
}

UInt32 comSymb_lastAnswerByStartKey()
{
    const ForestIndex& index = forestIndex();
    return index.depth > 0 && index.answeredInEpoch == index.startsEpoch ? index.answeredInEpoch : 0;
}

UInt32 comSymb_getStartsEpoch()
{
    const ForestIndex& index = forestIndex();
    return index.depth > 0 ? index.startsEpoch : 0;
}

unsigned comSymb_getForestScopeSerial()
{
    const ForestIndex& index = forestIndex();
    return index.depth > 0 ? index.serial : 0;
}

void comSymb_keepForestIndex()
{
    ForestIndex& index = forestIndex();
    if (index.depth > 0 && index.keyed)
        index.keep = true;
}

void comSymb_endForestScope()
{
    ForestIndex& index = forestIndex();
    if (index.depth > 0 && --index.depth == 0)
    {
        /* kept only when no forest changed while it was open */
        if (index.keep && index.generation == feature_getForestGeneration())
        {
            index.kept = true;
            comSymb_setIndexedFeature(nullptr);
            return;
        }
        index.clear();
        comSymb_dropIndexedAnswers();
    }
}

bool comSymb_firstMatchMayCompareCellChecksums(QXLIB_SYMBOLOGYFEATURE* first, const QXLIB_ELEMENTSYMBOLOGY* element,
                                               bool useRanges, DgnModelRefP model)
{
    if (!first || !element)
        return false;
    ComSymbElementScope scope;   /* as the search itself makes the list */
    const LevelList*    list = indexedList(first, element, useRanges, model);
    return !list || list->checksCellSums;
}

namespace {
/* The search past a known start: its list made and its start kept when not known (known
   null; startKey and its keyHash valid when keyed), the start compared, then the features
   after it. */
[[gnu::noinline]] QXLIB_SYMBOLOGYFEATURE* searchOnward(ForestIndex& index, QXLIB_SYMBOLOGYFEATURE* first,
                                                     const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                                                     bool gfxCell, double atScale, double toleranceUors,
                                                     double errorScale, const wchar_t* scales, DgnModelRefP model,
                                                     const StartKey& startKey, UInt64 keyHash, bool keyed,
                                                     KnownStart* known)
{
    ComSymbElementScope scope;   /* the element's level is resolved once for the whole walk */
    const auto          compare = [&](QXLIB_SYMBOLOGYFEATURE* f) {
        comSymb_setIndexedFeature(&f->dialog);
        return comSymb_matchAdmitted(&f->dialog, element, atScale, toleranceUors, errorScale, scales, useRanges,
                                     model);
    };
    LevelList* list = nullptr;
    size_t     from = 0;
    if (keyed)
    {
        if (!known)
        {
            KnownStart key;
            std::memcpy(static_cast<void*>(&key), startKey.words, sizeof startKey.words);
            list = indexedList(first, element, useRanges, model);
            ComSymbDigestAnswer answer = ComSymbDigestAnswer::Differs;
            int                 cellName = -1;
            const size_t        k = nextCandidate(*list, 0, element, useRanges, gfxCell, true, &answer, &cellName);
            comSymb_setIndexedFeature(nullptr);
            const bool none = k == list->features.size();
            key.feature = none ? nullptr : list->features[k].feature;
            key.position = UInt16(none ? 0 : k);
            key.matches = !none && answer == ComSymbDigestAnswer::Matches ? 1 : 0;
            key.cellName = UInt8(none ? 0 : cellName + 1);
            key.byKey = !none && !key.matches && comSymb_digestKeyDecides(list->features[k].digest, key.digest);
            if (!none && k > 0xFFFF)   /* past what a start keeps: asked from there */
                from = k;
            else
            {
                known = index.keepStart(key, keyHash);
            }
        }
        if (known)
        {
            if (!known->feature || known->matches)
            {
                index.answeredInEpoch = index.startsEpoch;
                return known->feature;
            }
            QXLIB_SYMBOLOGYFEATURE* const start = known->feature;
            from = size_t(known->position) + 1;
            comSymb_setIndexedFeature(&start->dialog);
            if (known->cellName)   /* the start's name was tested against this name */
                comSymb_setIndexedTextAnswer(start->dialog.required.cCellNameA, gSettings.config.iWildcardType,
                                             element->cCellNameA, known->cellName - 1);
            if (comSymb_matchAdmitted(&start->dialog, element, atScale, toleranceUors, errorScale, scales, useRanges,
                                      model))
            {
                comSymb_setIndexedFeature(nullptr);
                /* every element of its key gets the same answer: taken from the key from now on
                   (such a comparison asks no other search, which could have moved the entry) */
                if (known->byKey)
                {
                    assert(known->feature == start);
                    known->matches = 1;
                }
                return start;
            }
        }
    }
    if (!list)
        list = indexedList(first, element, useRanges, model);
    QXLIB_SYMBOLOGYFEATURE* found = nullptr;
    for (size_t n = list->features.size(); from < n; ++from)
    {
        ComSymbDigestAnswer answer = ComSymbDigestAnswer::Differs;
        from = nextCandidate(*list, from, element, useRanges, gfxCell, false, &answer);
        if (from == n)
            break;
        QXLIB_SYMBOLOGYFEATURE* f = list->features[from].feature;
        if (answer == ComSymbDigestAnswer::Matches || compare(f))
        {
            found = f;
            break;
        }
    }
    comSymb_setIndexedFeature(nullptr);
    return found;
}
}

QXLIB_SYMBOLOGYFEATURE* qxSymb_findMatchingFeatureExt(QXLIB_SYMBOLOGYFEATURE* first,
                                                      const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                                                      bool applyScale, double scale, double toleranceUors,
                                                      double errorScale, bool useModelNameTemplate,
                                                      const wchar_t* modelNameTemplate, DgnModelRefP model)
{
    ForestIndex& index = forestIndex();
    index.answeredInEpoch = 0;
    if (!first || !element)
        return nullptr;
    if (index.depth == 0 || !comSymb_isMatchCaching())
    {
        ComSymbElementScope scope;
        return featureTable_modifyFeatureListV(feature_matchBySymbologyVAList, first, element, int(useRanges),
                                               int(applyScale), scale, toleranceUors, errorScale,
                                               int(useModelNameTemplate), modelNameTemplate,
                                               static_cast<QXLIB_SYMBOLOGYCHECKS*>(nullptr), model);
    }
    /* the lists hold only features that can be matched and admit the element's type and
       level: feature_matchBySymbology without asking those again. An element whose start is
       known and needs no comparison is answered from its cache line alone. */
    const bool  gfxCell = feature_isGfxCell(element);
    StartKey    key;
    KnownStart* known = nullptr;
    UInt64      keyHash = 0;
    const bool  keyed =
        makeStartKey(key, index.contextOf(first, model, useRanges, gSettings.config.iWildcardType), element, gfxCell);
    if (keyed)
    {
        ++index.searches;
        keyHash = startHash(key);
        KnownStart* const set = &index.starts[2 * size_t(keyHash >> (64 - index.startBits))];
        known = sameKey(set[0], key) ? &set[0] : sameKey(set[1], key) ? &set[1] : nullptr;
        if (known && (!known->feature || known->matches))
        {
            index.answeredInEpoch = index.startsEpoch;
            return known->feature;
        }
    }
    return searchOnward(index, first, element, useRanges, gfxCell, applyScale ? scale : 1.0, toleranceUors,
                        errorScale, useModelNameTemplate ? modelNameTemplate : nullptr, model, key, keyHash, keyed,
                        known);
}
