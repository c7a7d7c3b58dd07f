/* Reading an element into an element-symbology record: general symbology, properties,
   linkages, tags, fill and range, then the type's own reader; element type names. */
#include "comSymbRead.h"
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include "comSymbMatch.h"
#include "comSymbMatchScore.h"
#include "comSymbReadCell.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureTypes.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mainSettings.h"
#include "mdlAnnotation.h"
#include "mdlColor.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLineStyle.h"
#include "mdlTag.h"
#include "msapiCell.h"
#include "qxDgnFile.h"
#include "qxCell.h"
#include "qxData.h"
#include "qxDgnModel.h"
#include "qxElm.h"
#include "qxElmGeometry.h"
#include "qxLevel.h"
#include "qxModelRef.h"
#include "qxString.h"
#include "qxTextFont.h"
#include "qxStringTruncate.h"
#include "qxVec.h"
#include "toolsServices.h"

namespace {
/* 8-bit copy of an 8-bit text into a field, cut to fit */
void copyField(char* field, size_t bytes, const char* text)
{
    if (!bytes)
        return;
    field[0] = 0;
    qxString_copyNA(field, text, bytes - 1);
}

/* ---- linkages ---- */

/* At most QXSYMB_LINKAGE_IDS linkages: their ids, and the first user-defined one as the
   user attribute with its data (never read past the element). */
void readLinkages(QXLIB_ELEMENTSYMBOLOGY* out, const MSElement* el)
{
    const UInt32 end = mdlElement_size(el);
    UInt32 at = 0, bytes = 0;
    bool haveUser = false;
    for (int n = 0; n < QXSYMB_LINKAGE_IDS; ++n)
    {
        const LinkageHeader* linkage = qxElm_nextLinkage(el, &at, &bytes);
        if (!linkage)
            break;
        out->iLinkageIds[n] = linkage->primaryID;
        if (haveUser || !comSymb_isAttribUserDefined(linkage->primaryID))
            continue;
        haveUser = true;
        out->iAttributeId = linkage->primaryID;
        const UInt8* data = reinterpret_cast<const UInt8*>(linkage) + 4;
        UInt32 offset = UInt32(data - el->bytes);
        UInt32 room = offset < end ? (end - offset) & ~1u : 0;
        UInt32 copy = bytes;
        if (copy > QXSYMB_USERDATA_MAX)
            copy = QXSYMB_USERDATA_MAX;
        if (copy > room)
            copy = room;
        std::memcpy(out->cUserData, data, copy);
        out->iUserDataLength = Int32(copy);
    }
}

/* ---- tags ---- */

/* appends an item to a "," list, quoted when it holds the separator */
void appendListItem(std::string& list, const char* item)
{
    if (!list.empty())
        list += ',';
    bool quote = std::strchr(item, ',') != nullptr;
    if (quote)
        list += '"';
    list += item;
    if (quote)
        list += '"';
}

bool isListItem(const std::string& list, const char* item)
{
    if (list.empty())
        return false;
    const size_t n = std::strlen(item);
    size_t at = 0;
    while (at <= list.size())
    {
        size_t start = at, stop;
        if (at < list.size() && list[at] == '"')
        {
            stop = list.find('"', at + 1);
            if (stop == std::string::npos)
                stop = list.size();
            if (stop - start - 1 == n && list.compare(start + 1, n, item) == 0)
                return true;
            at = list.find(',', stop);
        }
        else
        {
            stop = list.find(',', at);
            if (stop == std::string::npos)
                stop = list.size();
            if (stop - start == n && list.compare(start, n, item) == 0)
                return true;
            at = stop;
        }
        if (at == std::string::npos || at >= list.size())
            break;
        ++at;
    }
    return false;
}

/* "code`value`displayed" of one tag */
void formatTagValue(std::string& item, const DgnTagValue& value, bool displayed)
{
    char text[64];
    switch (value.type)
    {
    case MS_TAGTYPE_CHAR:
    case MS_TAGTYPE_WCHAR:
    {
        char field[TAG_STRING_MAX + 1];
        symbText_toField(field, sizeof field, value.stringValue);
        item = "0`";
        if (std::strchr(field, '`'))
            (item += '"') += std::string(field) + '"';
        else
            item += field;
        break;
    }
    case MS_TAGTYPE_SINT:
        std::snprintf(text, sizeof text, "1`%d", int(value.shortValue));
        item = text;
        break;
    case MS_TAGTYPE_LINT:
        std::snprintf(text, sizeof text, "1`%d", int(value.longValue));
        item = text;
        break;
    case MS_TAGTYPE_DOUBLE:
        std::snprintf(text, sizeof text, "2`%.5lf", value.doubleValue);
        item = text;
        break;
    default:
        item = "1`";
        break;
    }
    item += displayed ? "`1" : "`0";
}

/* The symbology of the displayed tags, read as features: the first one's key-in text is
   kept and each later one compared with it until one differs. */
struct TagSymbology
{
    QXLIB_ELEMENTSYMBOLOGY read;
    QXLIB_SYMBOLOGYDIALOG  feature;
    QXLIB_ELEMENTSYMBOLOGY first;
};

/* the first statements of a key-in text that end with ";" within the field */
void copyKeyinCut(char* field, size_t fieldBytes, const char* keyin)
{
    const size_t n = strnlen(keyin, fieldBytes - 1);
    std::memcpy(field, keyin, n);
    field[n] = 0;
    if (char* last = std::strrchr(field, ';'))
        last[1] = 0;
}

void readTagSymbology(QXLIB_ELEMENTSYMBOLOGY* out, std::unique_ptr<TagSymbology>& scratch, MSElementDescr* tag,
                      int index, DgnModelRefP model)
{
    const bool first = !out->cTagKeyinA[0];
    if (!first && out->iTagSymbologyDiffers != -1)
        return;   /* already known to differ */
    if (!scratch)
        scratch.reset(new TagSymbology);
    TagSymbology& t = *scratch;
    const UInt32 filePosition = tag->h.elementRef ? elementRef_getFilePos(tag->h.elementRef) : 0;
    if (qxSymb_readFromElement(tag, &tag->el, filePosition, model, &t.read) != QX_SUCCESS)
        return;
    featureDefine_dialogFromSymbology(&t.feature, &t.read);
    if (first)
    {
        t.first = t.feature.required;
        copyKeyinCut(out->cTagKeyinA, sizeof out->cTagKeyinA, t.feature.cKeyinA);
    }
    else if (!comSymb_match(&t.feature, &t.first, 1.0, comSymb_getGlobalErrorUors(), tools_getErrorScale(model),
                            nullptr, nullptr, true, nullptr, true, nullptr, model))
        out->iTagSymbologyDiffers = Int16(index);
}

/* The tag lists of the element's tags and the symbology of the displayed ones. */
void readTags(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* tags, int count, DgnModelRefP model)
{
    out->iTagSetCountOperator = QXMATH_LOGIC_Equal;
    out->iTagSymbologyDiffers = -1;
    std::string sets, names, values, item;
    std::unique_ptr<TagSymbology> scratch;
    MSWChar setName[TAG_NAME_MAX + 1], tagName[TAG_NAME_MAX + 1];
    char set8[TAG_NAME_MAX], tag8[TAG_NAME_MAX];
    DgnTagValue value;
    int i = 0;
    for (MSElementDescr* d = tags; d && i < count; d = d->h.next, ++i)
    {
        bool displayed = false;
        value = DgnTagValue{};
        if (mdlTag_extract(setName, tagName, &displayed, &value, nullptr, nullptr, nullptr, nullptr, nullptr, &d->el,
                           model) != SUCCESS)
            continue;
        symbText_toField(set8, sizeof set8, setName);
        symbText_toField(tag8, sizeof tag8, tagName);
        if (!isListItem(sets, set8))
        {
            out->dTagSetCount += 1;
            appendListItem(sets, set8);
        }
        appendListItem(names, set8);
        appendListItem(names, tag8);
        formatTagValue(item, value, displayed);
        if (!values.empty())
            values += ';';
        if (item.find(';') != std::string::npos)
            (values += '"') += item + '"';
        else
            values += item;
        if (displayed)
            readTagSymbology(out, scratch, d, i, model);
    }
    auto cut = [](std::string& list, char separator, size_t maxChars, char* field, size_t fieldBytes) {
        if (list.size() > maxChars)
            qxStringTruncate_atRightSeparatorA(list.data(), separator, int(maxChars));
        copyField(field, fieldBytes, list.c_str());
    };
    cut(sets, ',', sizeof out->cTagSetsA - 1, out->cTagSetsA, sizeof out->cTagSetsA);
    cut(names, ',', sizeof out->cTagNamesA - 1, out->cTagNamesA, sizeof out->cTagNamesA);
    cut(values, '`', sizeof out->cTagValuesA - 1, out->cTagValuesA, sizeof out->cTagValuesA);
}

/* ---- type names ---- */

struct TypeName
{
    int         type;
    const char* name;
};

constexpr TypeName kTypeNames[] = {
    {1, "Library Cell"},  {2, "Cell"},         {3, "Line"},
    {4, "Line String"},   {6, "Shape"},        {7, "Text Node"},
    {11, "Curve"},        {12, "Complex Chain"}, {13, "Conic"},
    {14, "Shape"},        {15, "Ellipse"},     {16, "Arc"},
    {17, "Text"},         {18, "Surface"},     {19, "Solid"},
    {23, "Cone"},         {24, "BSpline Surface"}, {27, "Bspline Curve"},
    {33, "Dimension"},    {34, "Shared Cell Definition"}, {35, "Shared Cell Instance"},
    {37, "Tag"},          {105, "Mesh"},       {106, "Extended Element"},
};

/* names that equal a type, compared without regard to case */
constexpr TypeName kTypesByName[] = {
    {17, "Text"},   {7, "Text Node"},      {37, "Tag"},          {33, "Dimension"},
    {3, "Line"},    {4, "Line String"},    {16, "Arc"},          {11, "Curve"},
    {15, "Ellipse"}, {6, "Shape"},         {12, "Complex Chain"}, {27, "Bspline Curve"},
    {13, "Conic"},  {23, "Cone"},          {18, "Surface"},      {19, "Solid"},
    {19, "3D Object"}, {24, "BSpline Surface"}, {105, "Mesh"},   {106, "Extended Element"},
    {106, "Terrain Model"},
};

bool startsWith(const wchar_t* text, const wchar_t* prefix, bool ignoreCase)
{
    for (; *prefix; ++text, ++prefix)
    {
        if (!*text)
            return false;
        if (ignoreCase ? std::towlower(*text) != std::towlower(*prefix) : *text != *prefix)
            return false;
    }
    return true;
}

bool equalsNoCase(const wchar_t* a, const wchar_t* b)
{
    return startsWith(a, b, true) && !a[std::wcslen(b)];
}

} // namespace

int comSymb_readElmTypeName(char* out, int elementType)
{
    if (!out)
        return QX_ERROR;
    for (const TypeName& t : kTypeNames)
        if (t.type == elementType)
        {
            copyField(out, 64, t.name);
            return QX_SUCCESS;
        }
    std::snprintf(out, 64, "Element Type %d", elementType);
    return QX_ERROR;
}

int comSymb_readElmTypeFromName(int* elementType, const char* name)
{
    if (!elementType || !name)
        return QX_ERROR;
    wchar_t wide[64];
    std::size_t n = 0;
    for (; name[n] && n < 63; ++n)
        wide[n] = wchar_t(UInt8(name[n]));   /* the names are plain ASCII; others never match */
    wide[n] = 0;

    int type = -1;
    if (startsWith(wide, L"Library Cell", true))
        type = 1;
    else if (startsWith(wide, L"Cell", true) || startsWith(wide, L"Point Cell", true) ||
             startsWith(wide, L"Graphic Cell", true) || startsWith(wide, L"Marker Cell", true) ||
             startsWith(wide, L"Watermark", true))
        type = 2;
    else if (startsWith(wide, L"Shared Cell Instance", false))
        type = 35;
    else if (startsWith(wide, L"Shared Cell Definition", false))
        type = 34;
    else
    {
        for (const TypeName& t : kTypesByName)
        {
            wchar_t w[32];
            std::size_t k = 0;
            for (; t.name[k]; ++k)
                w[k] = wchar_t(t.name[k]);
            w[k] = 0;
            if (equalsNoCase(wide, w))
            {
                type = t.type;
                break;
            }
        }
        const std::size_t prefix = std::wcslen(L"Element type");
        if (type < 0 && startsWith(wide, L"Element type", true) && wide[prefix])
            type = int(std::wcstol(wide + prefix + 1, nullptr, 10));
    }
    if (type < 0)
        return QX_ERROR;
    *elementType = type;
    return QX_SUCCESS;
}

namespace {
void readRgb(RgbColorDef& def, UInt32 colour, MSElementDescr* descriptor, DgnModelRefP model, bool keeping);
bool keepsScanValues();

/* a line-style field as written for a style number */
struct KeptStyle
{
    unsigned serial = 0;   /* the scope's valuesSerial when written */
    size_t   bytes = 0;    /* as many as the writer wrote: all, or the number's text */
    char     field[64];    /* zero after them */
};
KeptStyle* keptLineStyle(Int32 style, DgnModelRefP model, bool* known, bool keeping);

/* comSymb_readSymbologyFromElm of a descriptor whose type is known; keeping: the scope
   keeps the model's values, and they are the model's (keptModelValues was asked) */
int readSymbology(UInt32* colour, UInt8* rgb, UInt32* weight, char* lineStyle, LineStyleParams* lineStyleParams,
                  double* lineStyleScale, MSElementDescr* descriptor, int type, UInt32 filePosition,
                  DgnModelRefP model, bool keeping)
{
    UInt32 c = 0, w = 0;
    Int32 style = 0;
    /* only a cell header can take its symbology from a face */
    if (type == CELL_HEADER_ELM)
        qxElmdscr_getSymbology(&c, &w, &style, descriptor, model, 0);
    else
        mdlElement_getSymbology(&c, &w, &style, &descriptor->el);
    if (colour)
    {
        *colour = c;
        if (rgb)
        {
            RgbColorDef def{};
            readRgb(def, c, descriptor, model, keeping);
            rgb[0] = def.red;
            rgb[1] = def.green;
            rgb[2] = def.blue;
        }
    }
    if (weight)
        *weight = w;

    /* read straight into the caller's parameters: the host sets all of them */
    LineStyleParams  unused;
    LineStyleParams& params = lineStyleParams ? *lineStyleParams : unused;
    const bool       wantParams = lineStyleParams || lineStyleScale;
    bool             haveParams = false;
    if (style == STYLE_BYLEVEL || style == STYLE_BYCELL)
    {
        if (lineStyle)
            copyField(lineStyle, 64, style == STYLE_BYLEVEL ? QXSYMB_LINESTYLE_BYLEVEL : QXSYMB_LINESTYLE_BYCELL);
    }
    else if (lineStyle || wantParams)
    {
        /* the name alone, of the element's own style (a cell's symbology may be a face's):
           read once per scope and style */
        bool       known = false;
        KeptStyle* kept = lineStyle && !wantParams && type != CELL_HEADER_ELM
                              ? keptLineStyle(style, model, &known, keeping)
                              : nullptr;
        if (kept && known)
        {
            std::memcpy(lineStyle, kept->field, kept->bytes);
            return QX_SUCCESS;
        }
        MSWChar name[MAX_LINESTYLE_NAME_LENGTH + 1];
        name[0] = 0;
        StatusInt st = mdlElement_getLineStyle(name, wantParams ? &params : nullptr, &descriptor->el, model);
        haveParams = wantParams && st == SUCCESS;
        if (wantParams && qxDgnFile_isRefModel(model) && filePosition)
        {
            /* the reference's own record carries the parameters */
            MSElement* again = new MSElement;
            if (mdlElement_read(again, model, filePosition) == SUCCESS)
                haveParams = mdlLineStyle_extractParams(&params, again) == SUCCESS;
            delete again;
        }
        if (lineStyle)
        {
            size_t written = 64;
            if (st == SUCCESS && name[0])
                symbText_toField(lineStyle, 64, name);
            else
                written = size_t(std::snprintf(lineStyle, 64, "%d", int(style))) + 1;
            if (kept)
            {
                kept->bytes = written;
                std::memcpy(kept->field, lineStyle, written);
                std::memset(kept->field + written, 0, sizeof kept->field - written);
            }
        }
    }
    if (lineStyleParams && !haveParams)
        *lineStyleParams = LineStyleParams{};
    if (lineStyleScale)
        *lineStyleScale = haveParams && (params.modifiers & 0x1) && params.scale != 0.0 ? params.scale : 1.0;
    return QX_SUCCESS;
}
}

namespace {

/* the bytes a writer set in a zeroed field: up to its last non-zero byte */
std::string writtenBytes(const char* field, size_t bytes)
{
    while (bytes && !field[bytes - 1])
        --bytes;
    return std::string(field, bytes);
}

/* What every element of a model shares, kept for the model last read in a scan scope. */
struct ModelValues
{
    double      units = 0;
    std::string name;   /* the model-name field as written, empty when the model has none */
    /* a short name's first bytes, zeros after it: copied whole, a few moves */
    char        head[64] = {};
};
static_assert(sizeof ModelValues::head <= sizeof QXLIB_ELEMENTSYMBOLOGY::cModelNameA);

/* The file and model names a model's display name was made from, and whether they were
   read: the display name is made from them alone, so it is made again only when they
   change. */
struct ModelNames
{
    bool         known = false, named = false;
    std::wstring fileName, modelName;
};

/* Parts of the record that a scope over a forest reads only when a feature compares them. */
enum : unsigned
{
    READ_TAGS = 0x1,         /* tag sets, names, values and tag symbology */
    READ_DETAILS = 0x2,      /* dimension and annotation-scale values */
    READ_HATCH = 0x4,        /* hatch and pattern values */
    READ_ANGLES = 0x8,       /* rotation angles of cells and texts */
    READ_DATAFIELDS = 0x10,  /* a cell's enter-data fields */
    READ_LINESTYLE = 0x20,   /* line-style parameters and the scale taken from them */
    READ_TEXT = 0x40,        /* a text's own values: characters, font, sizes and text style */
    /* the parts above are those the clearing of the record tells apart */
    READ_CLEARED =
        READ_TAGS | READ_DETAILS | READ_HATCH | READ_ANGLES | READ_DATAFIELDS | READ_LINESTYLE | READ_TEXT,
    READ_PLACEMENT = 0x80,   /* a cell's origin, scale and rotation */
    READ_SIZE = 0x100,       /* a cell's memory size and component count */
    READ_EVERYTHING = READ_CLEARED | READ_PLACEMENT | READ_SIZE,
};

struct ScanScope
{
    int           depth = 0;
    unsigned      serial = 0, lastSerial = 0;
    unsigned      kept = 0;   /* the serial of the scope the model's values were read in */
    DgnModelRefP  model = nullptr;
    ModelValues   values;
    ModelNames    valuesNames;   /* what values.name was made from */
    /* QXSYMB_READ_NOCELL* options for the checksums no feature checks */
    UInt32        checksumOptions = 0;
    unsigned      reads = READ_EVERYTHING;
    /* over a forest: the record's texts only matter up to their terminator, and the names
       nobody compares are not written */
    bool          lean = false;
    /* the RGB of the colour-map entries read, for the model kept */
    RgbColorDef      rgb[256];
    std::bitset<256> rgbKnown;
    /* the level names as qxLevel_getNameFromIdA writes them, by id, for the model kept;
       kept past the scope, each checked against the level's name once in a later epoch
       (a level renamed, or the table changed, between two scopes of a resumed run) */
    struct KeptLevelName
    {
        unsigned     checked = 0;   /* the names epoch it was last checked in */
        std::wstring wide;
        std::string  text;
    };
    std::unordered_map<LevelId, KeptLevelName> levelNames;
    /* A level name checked in this epoch holds without another look. Each scope opens a
       new one, but for the scopes of a run resumed at its stops while the level events are
       heard: they go on with the epoch of the forest scope (namesForest) that opened it. */
    unsigned namesEpoch = 1;
    unsigned namesForest = 0;
    /* what the entries below were written for: one number per model's values read, so
       that dropping them all is one increment, not a walk over 20 KB of entries */
    unsigned valuesSerial = 1;
    /* short names last read, by the id's low bits, a cache line each: the map's lookup
       costs more than the copy. Doubled (up to kMostRecentNames) once the levels in use
       have pushed out names of this epoch a quarter as many times as it holds names: a
       drawing using more levels than it holds would otherwise miss at nearly every element. */
    struct alignas(64) RecentName
    {
        LevelId id = 0;
        UInt32  length = 0;
        unsigned serial = 0;   /* namesEpoch when written */
        char    text[52];
    };
    static constexpr size_t kRecentNames = 256, kMostRecentNames = size_t(1) << 14;
    std::vector<RecentName> recentNames = std::vector<RecentName>(kRecentNames);
    size_t                  recentMask = kRecentNames - 1;
    size_t                  namesPushedOut = 0;

    RecentName& recentName(LevelId id) { return recentNames[id & recentMask]; }
    /* the entry for id, the table first doubled (and emptied) when too many live names were
       pushed out */
    RecentName& recentNameToWrite(LevelId id)
    {
        RecentName* slot = &recentName(id);
        if (slot->serial != namesEpoch || slot->id == id)
            return *slot;
        if (++namesPushedOut <= recentNames.size() / 4 || recentNames.size() >= kMostRecentNames)
            return *slot;
        /* a new table: the names pushed out are soon read again from the kept map */
        recentNames.assign(2 * recentNames.size(), RecentName{});
        recentMask = recentNames.size() - 1;
        namesPushedOut = 0;
        return recentName(id);
    }

    /* the level ids of the codes asked, for the model kept, by the code's low bits: a
       cell's level is asked by code, and the map's lookup cost more than the look itself */
    struct CodeId
    {
        unsigned serial = 0;   /* valuesSerial when asked */
        bool     found = false;
        unsigned code = 0;
        LevelId  id = 0;
    };
    CodeId codeIds[256];
    /* the codes of the level ids asked, by the id's low bits */
    struct IdCode
    {
        unsigned serial = 0;   /* valuesSerial when asked */
        bool     found = false;
        unsigned id = 0, code = 0;
    };
    IdCode idCodes[256];
    /* the fonts asked: type, and the name's field as written (zero after it), for the model
       kept; the entries of earlier scopes stay allocated and are asked again */
    struct KeptFont
    {
        unsigned    serial = 0;   /* valuesSerial when read */
        UInt8       type = 0;
        std::string name;
    };
    std::unordered_map<int, KeptFont> fonts;
    /* the line-style fields read: the standard styles by number, the others as the fonts */
    KeptStyle                              styles[8];
    std::unordered_map<Int32, KeptStyle>   customStyles;

    /* what a scope keeps for itself alone; the level names kept stay, checked on use */
    void dropScopeValues()
    {
        if (++valuesSerial == 0)
        {
            for (IdCode& c : idCodes)
                c.serial = 0;
            for (CodeId& c : codeIds)
                c.serial = 0;
            for (auto& [font, f] : fonts)
                f.serial = 0;
            for (KeptStyle& k : styles)
                k.serial = 0;
            for (auto& [style, k] : customStyles)
                k.serial = 0;
            valuesSerial = 1;
        }
    }

    void newNamesEpoch()
    {
        if (++namesEpoch == 0)
        {
            for (RecentName& r : recentNames)
                r.serial = 0;
            for (auto& [id, kept] : levelNames)
                kept.checked = 0;
            namesEpoch = 1;
        }
    }
};

/* set by whoever drops the kept level names at the host's level and reference events */
bool gLevelEventsHeard = false;

/* at namespace scope, not in the function: asked several times per element, and a local
   static kept the call from being inlined behind its guard */
ScanScope gScanScope;

inline ScanScope& scanScope()
{
    return gScanScope;
}

void readModelValues(ModelValues& v, DgnModelRefP model)
{
    v.units = qxDgnFile_getUnitsByModel(model);
    v.name.clear();
    std::memset(v.head, 0, sizeof v.head);
    wchar_t name[QXDGNFILE_DISPLAYNAME_SIZE];
    name[0] = 0;
    if (qxDgnFile_getDisplayName(name, model, false, false) != QX_SUCCESS)
        return;
    char field[sizeof QXLIB_ELEMENTSYMBOLOGY::cModelNameA] = {};
    symbText_toField(field, sizeof field, name);
    v.name = writtenBytes(field, sizeof field);
    std::memcpy(v.head, field, sizeof v.head);
}

bool keepsScanValues()
{
    return scanScope().depth > 0 && comSymb_isMatchCaching();
}

/* The values of a model first read in this scope. The level names and the model's display
   name of the model kept last stay (checked before use: a run resumed at each stop reads
   the same model again and again); everything else is read afresh. */
[[gnu::noinline]] void keepModelValues(DgnModelRefP model)
{
    ScanScope& scope = scanScope();
    /* the scopes of a resumed run go on with the names its stops kept: a level change
       since was heard and dropped them; a change of run, forest, model, file, settings or
       features opened a new forest scope serial */
    const unsigned forest = comSymb_getForestScopeSerial();
    if (!(gLevelEventsHeard && scope.model == model && forest && forest == scope.namesForest))
    {
        scope.newNamesEpoch();
        scope.namesForest = forest;
    }
    if (scope.model != model)
    {
        scope.levelNames.clear();
        scope.valuesNames = ModelNames{};
    }
    wchar_t    fileName[QXDGNFILE_FILENAME_SIZE], modelName[QXDGNFILE_MODELNAME_SIZE];
    const bool named = qxDgnFile_getFileNameAndModelName(fileName, modelName, model) == QX_SUCCESS;
    ModelNames& names = scope.valuesNames;
    if (names.known && names.named == named && names.fileName == fileName && names.modelName == modelName)
        scope.values.units = qxDgnFile_getUnitsByModel(model);
    else
    {
        readModelValues(scope.values, model);
        names = ModelNames{true, named, fileName, modelName};
    }
    scope.dropScopeValues();
    scope.rgbKnown.reset();
    scope.model = model;
    scope.kept = scope.serial;
}

/* the values kept for the model, in a scope that keeps them; asked several times per
   element, so the test stays inline and the work out of line */
inline const ModelValues& keptModelValues(DgnModelRefP model)
{
    ScanScope& scope = scanScope();
    if (scope.kept != scope.serial || scope.model != model) [[unlikely]]
        keepModelValues(model);
    return scope.values;
}

/* The kept field of a style number for the model, in a scope that keeps the model's values
   (null elsewhere); known: it holds the name, else the caller writes it there. */
KeptStyle* keptLineStyle(Int32 style, DgnModelRefP, bool* known, bool keeping)
{
    if (!keeping)
        return nullptr;
    ScanScope& scope = scanScope();
    KeptStyle& kept = style >= 0 && style < Int32(std::size(scope.styles)) ? scope.styles[style]
                                                                           : scope.customStyles[style];
    *known = kept.serial == scope.valuesSerial;
    kept.serial = scope.valuesSerial;
    return &kept;
}

/* readSymbology of an element that is not a cell header, into a cleared record, without
   line-style parameters, when its colour's RGB and its style's field are kept; false when
   one is not (readSymbology reads and keeps it). Inline, as most elements find both. */
inline bool readKeptSymbology(QXLIB_ELEMENTSYMBOLOGY* out, const MSElement* element)
{
    UInt32 c = 0, w = 0;
    Int32  style = 0;
    mdlElement_getSymbology(&c, &w, &style, element);
    const ScanScope& scope = scanScope();
    if (c >= scope.rgbKnown.size() || !scope.rgbKnown[c] || style < 0 || style >= Int32(std::size(scope.styles)))
        return false;
    const KeptStyle& kept = scope.styles[style];
    if (kept.serial != scope.valuesSerial)
        return false;
    out->iColour = c;
    out->rgbColour[0] = scope.rgb[c].red;
    out->rgbColour[1] = scope.rgb[c].green;
    out->rgbColour[2] = scope.rgb[c].blue;
    out->iWeight = w;
    /* the whole field: zeros after what was written, as the cleared record holds */
    static_assert(sizeof kept.field == sizeof out->cLineStyleA);
    std::memcpy(out->cLineStyleA, kept.field, sizeof kept.field);
    return true;
}

/* The RGB of the element's colour; colour-map entries once per scan scope. */
void readRgb(RgbColorDef& def, UInt32 colour, MSElementDescr* descriptor, DgnModelRefP model, bool keeping)
{
    const auto read = [&] {
        LevelId level = 0;
        mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &descriptor->el);
        comSymb_getRGBFromColour(&def, colour, model, level);
    };
    if (!keeping || colour > 255)
    {
        read();
        return;
    }
    ScanScope& scope = scanScope();
    if (!scope.rgbKnown[colour])
    {
        read();
        scope.rgb[colour] = def;
        scope.rgbKnown[colour] = true;
    }
    def = scope.rgb[colour];
}

int checksumCellsFeature(QXLIB_SYMBOLOGYFEATURE* node, void*)
{
    const QXLIB_SYMBOLOGYCHECKS& c = node->dialog.checks;
    return c.iCellLibraryChecksum || c.iCellLevelChecksum ? 1 : 0;
}

/* Which cell checksums the features check; ends the walk once both are. */
struct ChecksumUse
{
    bool geometry = false, levels = false;
};

int checksumUseOfFeature(QXLIB_SYMBOLOGYFEATURE* node, void* use)
{
    ChecksumUse& u = *static_cast<ChecksumUse*>(use);
    u.geometry = u.geometry || node->dialog.checks.iCellLibraryChecksum;
    u.levels = u.levels || node->dialog.checks.iCellLevelChecksum;
    return u.geometry && u.levels ? 1 : 0;
}

/* The QXSYMB_READ_NOCELL* options that leave out the checksums no feature of the forest checks. */
UInt32 checksumOptionsOf(QXLIB_SYMBOLOGYFEATURE* forest)
{
    ChecksumUse use;
    featureTable_modifyFeatureList(forest, checksumUseOfFeature, &use);
    if (!use.geometry && !use.levels)
        return QXSYMB_READ_NOCELLCHECKSUMS;
    return (use.geometry ? 0u : UInt32(QXSYMB_READ_NOCELLGEOMETRYCHECKSUM)) |
           (use.levels ? 0u : UInt32(QXSYMB_READ_NOCELLLEVELCHECKSUM));
}

/* The checks answered from the general part of the record (symbology, level, type, model,
   class, group, size, fill, user data) and from the cell reader, which always run. */
void clearGeneralChecks(QXLIB_SYMBOLOGYCHECKS& c)
{
    c.iColour = c.iWeight = c.iStyle = c.iLevel = 0;
    c.iLevelRange = c.iColourRange = c.iWeightRange = c.iStyleRange = 0;
    std::memset(c.iElmTypes, 0, sizeof c.iElmTypes);
    c.iModelName = c.iClass = c.iGraphicGroup = c.iMaxSize = 0;
    c.biMaxSizeByMemory = 0;
    c.iFill = c.iFillColour = c.iLineStyleScale = 0;
    c.iCellName = c.iCellLibrary = c.iCellLibraryChecksum = c.iCellLevelChecksum = 0;
    c.iUserData = c.iUserDataContents = 0;
    c.iTextStyleOverrides = 0;   /* a difference only */
    /* placing and drafting only: no comparison reads them */
    c.iDraftByRanges = c.iAnnotationScaleLock = c.iIgnoreItemTypes = c.iPlaceCellInteractive = 0;
    c.iPostPlace = c.iPostPlaceOrReset = c.iOnReset = c.iTextOffset = 0;
    c.biTagMacro = 0;
}

bool clearTagChecks(QXLIB_SYMBOLOGYCHECKS& c)
{
    const bool any = c.biTagCount || c.biTagSets || c.biTags || c.biTagSymbology || c.biTagValues || c.iCellTags;
    c.biTagCount = c.biTagSets = c.biTags = c.biTagSymbology = c.biTagValues = 0;
    c.iCellTags = 0;
    return any;
}

/* The parts of the record a feature's comparison and scores read. Only the feature types
   whose comparisons were gone through field by field can do with less than everything;
   any check not known here reads everything. */
unsigned readsOfFeature(const QXLIB_SYMBOLOGYDIALOG& f)
{
    switch (f.iType)
    {
    case QXFEATURE_TYPE_Cell:
    case QXFEATURE_TYPE_Linear:
    case QXFEATURE_TYPE_Shape:
    case QXFEATURE_TYPE_Text:
    case QXFEATURE_TYPE_Command:
    case QXFEATURE_TYPE_Separator:
    case QXFEATURE_TYPE_Dimension:
        break;
    default:
        return READ_EVERYTHING;
    }
    QXLIB_SYMBOLOGYCHECKS c = f.checks;
    /* the scale check is a general one, answered from the parameters */
    unsigned reads = c.iLineStyleScale ? unsigned(READ_LINESTYLE) : 0u;
    clearGeneralChecks(c);
    if (clearTagChecks(c))
        reads |= READ_TAGS;
    /* the angles' checks, and the scores that count them, read nothing else of the angles */
    if (c.iXAngle || c.iYAngle || c.iAngle || c.iFlipText)
        reads |= READ_ANGLES;
    c.iXAngle = c.iYAngle = c.iAngle = c.iFlipText = 0;
    if (c.iDataFields || c.iDataFieldCount)
        reads |= READ_DATAFIELDS;
    /* the library's cell is looked at the element's placement, and angles come from its
       rotation */
    const QXLIB_SYMBOLOGYCHECKS& own = f.checks;   /* the general checks are cleared in c */
    if (own.iCellLibrary || own.iCellLibraryChecksum || own.iCellLevelChecksum || own.iDataFieldCount ||
        (reads & READ_ANGLES))
        reads |= READ_PLACEMENT;
    if (own.iMaxSize)
        reads |= READ_SIZE;
    c.iDataFields = c.iDataFieldCount = 0;
    static const QXLIB_SYMBOLOGYCHECKS none{};
    if (std::memcmp(&c, &none, sizeof c) != 0)
        reads = READ_EVERYTHING;
    return reads;
}

int readsOfNode(QXLIB_SYMBOLOGYFEATURE* node, void* reads)
{
    unsigned& r = *static_cast<unsigned*>(reads);
    r |= readsOfFeature(node->dialog);
    return r == READ_EVERYTHING ? 1 : 0;
}

unsigned readsOfForest(QXLIB_SYMBOLOGYFEATURE* forest)
{
    unsigned reads = 0;
    featureTable_modifyFeatureList(forest, readsOfNode, &reads);
    /* candidate lists tell a hatched shape by its hatch */
    if (gSettings.config.bCheckPatterns)
        reads |= READ_HATCH;
    return reads;
}

/* A stretch of the record that clearRecord leaves as it is: a part the scope does not read,
   or in a lean scope what follows a text's first byte, the user data (read only up to its
   length, which the linkages' reader sets), the range, the header and the symbology (which
   every read writes, a text up to its terminator) and spare bytes. Every stretch left out is
   cache lines the element's own values need not touch. */
struct Kept
{
    unsigned read;   /* READ_*: kept when not read; 0: kept when lean */
    size_t   from, to;
};

#define TEXT_TAIL_(field) \
    {0, offsetof(QXLIB_ELEMENTSYMBOLOGY, field) + 1, \
     offsetof(QXLIB_ELEMENTSYMBOLOGY, field) + sizeof(QXLIB_ELEMENTSYMBOLOGY::field)}
/* in record order of their starts, a stretch may lie inside another; the texts are those
   every writer ends with a terminator (or leaves alone) and every comparison reads up to it */
constexpr Kept kKept[] = {
    TEXT_TAIL_(cLevelNameA),
    /* the symbology, type and flags, which a lean read writes itself (writeLeanHead) */
    {0, offsetof(QXLIB_ELEMENTSYMBOLOGY, iColour), offsetof(QXLIB_ELEMENTSYMBOLOGY, dAnnotationScale)},
    TEXT_TAIL_(cCellNameA),
    TEXT_TAIL_(cCellLibraryA),
    TEXT_TAIL_(cCellDataFieldsA),
    /* a text's own values and parameters: only text checks compare them */
    {READ_TEXT, offsetof(QXLIB_ELEMENTSYMBOLOGY, cFontNameA), offsetof(QXLIB_ELEMENTSYMBOLOGY, cDimStyleA)},
    TEXT_TAIL_(cFontNameA),
    TEXT_TAIL_(cTextStyleA),
    TEXT_TAIL_(cTextA),
    {READ_DETAILS, offsetof(QXLIB_ELEMENTSYMBOLOGY, cDimStyleA),
     offsetof(QXLIB_ELEMENTSYMBOLOGY, dDimAnnotationScale) + sizeof(QXLIB_ELEMENTSYMBOLOGY::dDimAnnotationScale)},
    {READ_HATCH, offsetof(QXLIB_ELEMENTSYMBOLOGY, biHatchType), offsetof(QXLIB_ELEMENTSYMBOLOGY, cPatternCellA) + 1},
    TEXT_TAIL_(cPatternCellA),
    {READ_HATCH, offsetof(QXLIB_ELEMENTSYMBOLOGY, dPatternScale), offsetof(QXLIB_ELEMENTSYMBOLOGY, reserved8048)},
    {0, offsetof(QXLIB_ELEMENTSYMBOLOGY, reserved8048), offsetof(QXLIB_ELEMENTSYMBOLOGY, iGraphicGroup)},
    /* and the line-style scale, the time and the model name's first byte, which every read
       writes (the spare and feature-only words between them nothing reads off an element) */
    {0, offsetof(QXLIB_ELEMENTSYMBOLOGY, cUserData), offsetof(QXLIB_ELEMENTSYMBOLOGY, cModelNameA) + 1},
    TEXT_TAIL_(cModelNameA),
    /* the header, which every read copies */
    {0, offsetof(QXLIB_ELEMENTSYMBOLOGY, elmHeader), offsetof(QXLIB_ELEMENTSYMBOLOGY, iTagSetCountOperator)},
    {READ_TAGS, offsetof(QXLIB_ELEMENTSYMBOLOGY, iTagSetCountOperator), offsetof(QXLIB_ELEMENTSYMBOLOGY, textParams)},
    {READ_TEXT, offsetof(QXLIB_ELEMENTSYMBOLOGY, textParams), offsetof(QXLIB_ELEMENTSYMBOLOGY, lineStyleParams)},
    {READ_LINESTYLE, offsetof(QXLIB_ELEMENTSYMBOLOGY, lineStyleParams), offsetof(QXLIB_ELEMENTSYMBOLOGY, rotMatrix)},
    /* the rotation, scale, origin, angles and user origin, which only the angle and cell
       placement checks compare: a lean read clears them itself when the scope reads those */
    {0, offsetof(QXLIB_ELEMENTSYMBOLOGY, rotMatrix), offsetof(QXLIB_ELEMENTSYMBOLOGY, rangeLow)},
    {0, offsetof(QXLIB_ELEMENTSYMBOLOGY, rangeLow), offsetof(QXLIB_ELEMENTSYMBOLOGY, bDimStringEdited)},
};
#undef TEXT_TAIL_

constexpr bool inRecordOrder()
{
    for (size_t i = 1; i < std::size(kKept); ++i)
        if (kKept[i - 1].from > kKept[i].from)
            return false;
    return true;
}
static_assert(inRecordOrder());

/* The stretches of the record to zero for what a scope reads. */
struct Clearing
{
    int    count = 0;
    size_t from[std::size(kKept) + 1] = {}, to[std::size(kKept) + 1] = {};
};

constexpr Clearing clearingOf(unsigned reads, bool lean)
{
    Clearing c;
    size_t   at = 0;
    for (const Kept& k : kKept)
        if (k.read ? !(reads & k.read) : lean)
        {
            if (k.from > at)   /* stretches kept side by side, or one inside another, make one */
            {
                c.from[c.count] = at;
                c.to[c.count++] = k.from;
            }
            at = std::max(at, k.to);
        }
    c.from[c.count] = at;
    c.to[c.count++] = sizeof(QXLIB_ELEMENTSYMBOLOGY);
    return c;
}

/* n bytes zeroed in 64-byte pieces of known size, which become plain stores: a library
   call per stretch, with its choice of method by size, cost more than the stores, and
   a whole stretch of known size became a string instruction slow to start */
template <size_t From, size_t N> inline void zeroPieces(UInt8* record)
{
    [&]<size_t... I>(std::index_sequence<I...>) {
        (std::memset(record + From + 64 * I, 0, 64), ...);
    }(std::make_index_sequence<N / 64>{});
    if constexpr (N % 64 != 0)
        std::memset(record + From + N / 64 * 64, 0, N % 64);
}

/* the clearing of one choice (reads times two, plus one when lean), every stretch known */
template <unsigned Choice> void clearChoice(UInt8* record)
{
    static constexpr Clearing c = clearingOf(Choice / 2, Choice % 2 != 0);
    [&]<size_t... I>(std::index_sequence<I...>) {
        (zeroPieces<c.from[I], c.to[I] - c.from[I]>(record), ...);
    }(std::make_index_sequence<size_t(c.count)>{});
}

using ClearFunc = void (*)(UInt8*);

template <size_t... Choice>
constexpr std::array<ClearFunc, sizeof...(Choice)> clearChoices(std::index_sequence<Choice...>)
{
    return {clearChoice<unsigned(Choice)>...};
}

constexpr std::array<ClearFunc, (READ_CLEARED + 1) * 2> kClearChoices =
    clearChoices(std::make_index_sequence<(READ_CLEARED + 1) * 2>{});

/* The QXSYMB_READ_* options that leave out what a scope does not read. */
constexpr UInt32 readOptionsOf(unsigned reads, bool)
{
    return (reads & READ_ANGLES ? 0u : UInt32(QXSYMB_READ_NOANGLES)) |
           (reads & READ_DATAFIELDS ? 0u : UInt32(QXSYMB_READ_NODATAFIELDS)) |
           (reads & READ_TEXT ? 0u : UInt32(QXSYMB_READ_NOTEXTVALUES));
}

template <size_t... Choice>
constexpr std::array<UInt32, sizeof...(Choice)> readOptionsChoices(std::index_sequence<Choice...>)
{
    return {readOptionsOf(unsigned(Choice / 2), Choice % 2 != 0)...};
}

/* by choice as kClearChoices: one load per element */
constexpr std::array<UInt32, (READ_CLEARED + 1) * 2> kReadOptions =
    readOptionsChoices(std::make_index_sequence<(READ_CLEARED + 1) * 2>{});

/* What a lean read writes of the stretch from iColour up to dAnnotationScale, which it does
   not clear, before the symbology: the flags after bOpen and the type's name (a text read up
   to its terminator); the symbology itself too when there is none to read. Its spare bytes
   are left: nothing reads them off an element. */
inline void writeLeanHead(QXLIB_ELEMENTSYMBOLOGY* out, bool open, bool symbology)
{
    static_assert(offsetof(QXLIB_ELEMENTSYMBOLOGY, reserved1173) == offsetof(QXLIB_ELEMENTSYMBOLOGY, bOpen) + 1 &&
                  offsetof(QXLIB_ELEMENTSYMBOLOGY, bHatched) == offsetof(QXLIB_ELEMENTSYMBOLOGY, bOpen) + 2 &&
                  offsetof(QXLIB_ELEMENTSYMBOLOGY, dAnnotationScale) == offsetof(QXLIB_ELEMENTSYMBOLOGY, bOpen) + 4);
    UInt8* const record = reinterpret_cast<UInt8*>(out);
    if (!symbology)
        std::memset(record + offsetof(QXLIB_ELEMENTSYMBOLOGY, iColour), 0,
                    offsetof(QXLIB_ELEMENTSYMBOLOGY, iElementType) - offsetof(QXLIB_ELEMENTSYMBOLOGY, iColour));
    out->cElementTypeNameA[0] = 0;
    const UInt8 flags[4] = {UInt8(open ? 1 : 0), 0, 0, 0};   /* bOpen, spare, bHatched, spare */
    std::memcpy(record + offsetof(QXLIB_ELEMENTSYMBOLOGY, bOpen), flags, sizeof flags);
}

/* Zeroes the record but for what the scope does not read: nothing reads it then. */
void clearRecord(QXLIB_ELEMENTSYMBOLOGY* out, unsigned reads, bool lean)
{
    kClearChoices[(reads & READ_CLEARED) * 2 + (lean ? 1 : 0)](reinterpret_cast<UInt8*>(out));
    /* the placement is not one of the choices: its stretch is cleared apart, and only as far
       as a comparison reads it (a feature's angles read it all; a cell looked up in its
       library at its placement, the rotation, scale and origin) */
    constexpr size_t kGeometry = offsetof(QXLIB_ELEMENTSYMBOLOGY, rotMatrix);
    static_assert(offsetof(QXLIB_ELEMENTSYMBOLOGY, scale) > kGeometry &&
                  offsetof(QXLIB_ELEMENTSYMBOLOGY, origin) + sizeof(DPoint3d) == offsetof(QXLIB_ELEMENTSYMBOLOGY, dAngleX));
    UInt8* const record = reinterpret_cast<UInt8*>(out);
    if (!lean)
        return;
    if (reads & READ_ANGLES)
        zeroPieces<kGeometry, offsetof(QXLIB_ELEMENTSYMBOLOGY, rangeLow) - kGeometry>(record);
    else if (reads & READ_PLACEMENT)
        zeroPieces<kGeometry, offsetof(QXLIB_ELEMENTSYMBOLOGY, dAngleX) - kGeometry>(record);
}

} // namespace

int comSymb_readSymbologyFromElm(UInt32* colour, UInt8* rgb, UInt32* weight, char* lineStyle,
                                 LineStyleParams* lineStyleParams, double* lineStyleScale,
                                 MSElementDescr* descriptor, UInt32 filePosition, DgnModelRefP model)
{
    if (!descriptor)
        return QX_ERROR;
    const bool keeping = keepsScanValues();
    if (keeping)
        keptModelValues(model);
    return readSymbology(colour, rgb, weight, lineStyle, lineStyleParams, lineStyleScale, descriptor,
                         mdlElement_getType(&descriptor->el), filePosition, model, keeping);
}

namespace {
/* readLevelName of a level not among the recent names, or outside keeping */
[[gnu::noinline]] void readLevelNameAfresh(char* field, size_t bytes, LevelId level, DgnModelRefP model,
                                           bool keeping)
{
    if (!keeping)
    {
        qxLevel_getNameFromIdA(field, level, model, true, true);
        return;
    }
    ScanScope& scope = scanScope();
    auto [it, added] = scope.levelNames.try_emplace(level);
    ScanScope::KeptLevelName& kept = it->second;
    if (kept.checked != scope.namesEpoch)
    {
        /* the wide name is cheap to read; its conversion is what keeping saves */
        wchar_t wide[512];
        qxLevel_getNameFromId(wide, level, model, true, true);
        if (added || kept.wide != wide)
        {
            /* as qxLevel_getNameFromIdA writes it, from the name just read */
            qxData_wideToZeroCp1252Field(field, std::min(bytes, std::size(wide)), wide);
            kept.text.assign(field, strnlen(field, bytes));
            kept.wide = wide;
        }
        kept.checked = scope.namesEpoch;
    }
    const std::string& name = kept.text;
    if (name.size() < sizeof ScanScope::RecentName::text)
    {
        ScanScope::RecentName& recent = scope.recentNameToWrite(level);
        recent.id = level;
        recent.serial = scope.namesEpoch;
        recent.length = UInt32(name.size());
        std::memset(recent.text, 0, sizeof recent.text);
        std::memcpy(recent.text, name.c_str(), name.size());
    }
    if (name.size() < bytes)
        std::memcpy(field, name.c_str(), name.size() + 1);
    else
        field[0] = 0;
}

/* comSymb_readLevelNameFromId; keeping as readSymbology's. Inline: most elements find
   their level among the recent names. */
inline void readLevelName(char* field, size_t bytes, LevelId level, DgnModelRefP model, bool keeping)
{
    if (keeping)
    {
        const ScanScope&             scope = scanScope();
        const ScanScope::RecentName& recent = scope.recentNames[level & scope.recentMask];
        if (recent.serial == scope.namesEpoch && recent.id == level && recent.length < bytes)
        {
            /* the whole entry, zeros after the name: a copy of fixed size is a few moves, one
               of the name's length a string instruction slow to start */
            if (bytes >= sizeof recent.text)
                std::memcpy(field, recent.text, sizeof recent.text);
            else
                std::memcpy(field, recent.text, recent.length + 1);
            return;
        }
    }
    readLevelNameAfresh(field, bytes, level, model, keeping);
}
}

void comSymb_readLevelNameFromId(char* field, size_t bytes, LevelId level, DgnModelRefP model)
{
    const bool keeping = keepsScanValues();
    if (keeping)
        keptModelValues(model);   /* the names kept are the model's */
    readLevelName(field, bytes, level, model, keeping);
}

namespace {
/* comSymb_readLevelIdFromCode; keeping as readSymbology's */
bool readLevelIdFromCode(LevelId* level, unsigned code, DgnModelRefP model, bool keeping)
{
    const auto find = [&](ScanScope::CodeId& c) {
        unsigned id = 0;
        c.found = qxLevel_getIdFromCode(&id, model, code, true, true) == QX_SUCCESS;
        c.id = LevelId(id);
        c.serial = scanScope().valuesSerial;
    };
    ScanScope::CodeId local;
    const ScanScope::CodeId* c = &local;
    if (!keeping)
        find(local);
    else
    {
        ScanScope&         scope = scanScope();
        ScanScope::CodeId& kept = scope.codeIds[code % std::size(scope.codeIds)];
        if (kept.serial != scope.valuesSerial || kept.code != code)
        {
            find(kept);
            kept.code = code;
        }
        c = &kept;
    }
    if (c->found)
        *level = c->id;
    return c->found;
}
}

bool comSymb_readLevelIdFromCode(LevelId* level, unsigned code, DgnModelRefP model)
{
    const bool keeping = keepsScanValues();
    if (keeping)
        keptModelValues(model);   /* the ids kept are the model's */
    return readLevelIdFromCode(level, code, model, keeping);
}

namespace {
bool keptCodeOfLevel(unsigned* code, unsigned level, void* model)
{
    ScanScope&         scope = scanScope();
    ScanScope::IdCode& c = scope.idCodes[level % std::size(scope.idCodes)];
    if (c.serial != scope.valuesSerial || c.id != level)
    {
        unsigned found = 0;
        c.found = qxLevel_getCodeFromId(&found, static_cast<DgnModelRefP>(model), level) == QX_SUCCESS;
        c.code = found;
        c.id = level;
        c.serial = scope.valuesSerial;
    }
    if (c.found)
        *code = c.code;
    return c.found;
}
}

int comSymb_readLowestLevelCode(MSElementDescr* descriptor, DgnModelRefP model)
{
    if (!keepsScanValues())
        return qxElm_getLowestLevelCode(descriptor, model);
    keptModelValues(model);   /* the codes kept are the model's */
    return qxElm_getLowestLevelCodeBy(descriptor, keptCodeOfLevel, model);
}

void comSymb_readLowestLevelName(char* field, size_t bytes, MSElementDescr* descriptor, DgnModelRefP model)
{
    /* asked once for the three lookups, each of which keeps the model's values */
    const bool keeping = keepsScanValues();
    if (keeping)
        keptModelValues(model);
    int code = -1;
    if (descriptor)
        code = keeping ? qxElm_getLowestLevelCodeBy(descriptor, keptCodeOfLevel, model)
                       : qxElm_getLowestLevelCode(descriptor, model);
    LevelId id = 0;
    if (code != -1 && !readLevelIdFromCode(&id, unsigned(code), model, keeping))
        id = 0;
    field[0] = 0;
    readLevelName(field, bytes, id, model, keeping);
}

UInt8 comSymb_readFontFromNumber(char* field, size_t bytes, int font, DgnModelRefP model)
{
    const auto read = [&](char* into, size_t size) {
        const UInt8 type = UInt8(qxText_getFontTypeFromNum(font, model));
        WChar       name[512];   /* written terminated, so not zeroed first */
        qxText_getFontNameFromNumAndModel(name, font, type, model);
        symbText_toField(into, size, name);
        return type;
    };
    if (!keepsScanValues())
        return read(field, bytes);
    keptModelValues(model);   /* the fonts kept are the model's */
    ScanScope::KeptFont& kept = scanScope().fonts[font];
    if (kept.serial != scanScope().valuesSerial)
    {
        char written[sizeof QXLIB_ELEMENTSYMBOLOGY::cFontNameA] = {};
        kept.type = read(written, sizeof written);
        kept.name = writtenBytes(written, sizeof written);
        kept.serial = scanScope().valuesSerial;
    }
    if (kept.name.size() >= bytes)   /* a field of another size than the record's */
        return read(field, bytes);
    if (scanScope().lean)
        field[kept.name.size()] = 0;   /* the comparisons read up to the terminator */
    else
        std::memset(field, 0, bytes);
    std::memcpy(field, kept.name.data(), kept.name.size());
    return kept.type;
}

double comSymb_readModelUnits(DgnModelRefP model)
{
    if (!keepsScanValues())
        return qxDgnFile_getUnitsByModel(model);
    return keptModelValues(model).units;
}

bool comSymb_forestChecksCells(QXLIB_SYMBOLOGYFEATURE* forest)
{
    return featureTable_modifyFeatureList(forest, checksumCellsFeature, nullptr) != nullptr;
}

void comSymb_beginScanScope()
{
    ScanScope& scope = scanScope();
    if (scope.depth++ == 0)
        scope.serial = ++scope.lastSerial ? scope.lastSerial : ++scope.lastSerial;
}

void comSymb_beginScanScopeOver(QXLIB_SYMBOLOGYFEATURE* forest)
{
    ScanScope& scope = scanScope();
    if (scope.depth == 0)
    {
        /* the forest's plan, worked out again unless an open forest scope took up the
           lists of the scope it was last worked out in (a run resumed at a stop) */
        static struct
        {
            QXLIB_SYMBOLOGYFEATURE* forest = nullptr;
            unsigned                serial = 0;
            UInt8                   patterns = 0;
            UInt32                  checksumOptions = 0;
            unsigned                reads = READ_EVERYTHING;
        } plan;
        const unsigned serial = comSymb_getForestScopeSerial();
        if (!serial || plan.serial != serial || plan.forest != forest ||
            plan.patterns != gSettings.config.bCheckPatterns)
        {
            plan.checksumOptions = checksumOptionsOf(forest);
            plan.reads = readsOfForest(forest);
            plan.forest = forest;
            plan.serial = serial;
            plan.patterns = gSettings.config.bCheckPatterns;
        }
        scope.checksumOptions = plan.checksumOptions;
        scope.reads = plan.reads;
        scope.lean = true;
    }
    comSymb_beginScanScope();
}

bool comSymb_keepsScanValues()
{
    return keepsScanValues();
}

void comSymb_putTextField(char* field, size_t bytes, const char* text)
{
    if (!bytes)
        return;
    if (!scanScope().lean)
    {
        std::strncpy(field, text, bytes - 1);
        field[bytes - 1] = 0;
        return;
    }
    const size_t n = strnlen(text, bytes - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}

void comSymb_putWideTextField(char* field, size_t bytes, const wchar_t* text)
{
#if QX_WIDE_TEXT
    if (scanScope().lean)
    {
        qxData_wideToZeroCp1252Field(field, bytes, text);
        return;
    }
#endif
    symbText_toField(field, bytes, text);
}

unsigned comSymb_getScanScopeSerial()
{
    return scanScope().serial;
}

unsigned comSymb_getKeptNamesEpoch(DgnModelRefP model)
{
    if (!keepsScanValues())
        return 0;
    keptModelValues(model);   /* a scope's first look opens its names */
    return scanScope().namesEpoch;
}

void comSymb_setLevelEventsHeard(bool heard)
{
    gLevelEventsHeard = heard;
    comSymb_dropKeptLevelNames();
}

void comSymb_dropKeptLevelNames()
{
    ScanScope& scope = scanScope();
    scope.newNamesEpoch();
    scope.namesForest = 0;
}

void comSymb_endScanScope()
{
    ScanScope& scope = scanScope();
    if (scope.depth > 0 && --scope.depth == 0)
    {
        scope.kept = 0;
        scope.serial = 0;
        scope.dropScopeValues();
        scope.checksumOptions = 0;
        scope.reads = READ_EVERYTHING;
        scope.lean = false;
    }
}

namespace {
/* facts: the descriptor's, read by the caller, or null */
int readRecord(MSElementDescr* descriptor, MSElement* element, UInt32 filePosition, DgnModelRefP model,
               QXLIB_ELEMENTSYMBOLOGY* out, UInt32 options, const ComSymbElementFacts* facts)
{
    if (!element || !out)
        return QX_ERROR;
    const unsigned reads = scanScope().reads;
    const bool     lean = scanScope().lean;
    if (!(options & QXSYMB_READ_ZEROED))
        clearRecord(out, reads, lean);
    options &= ~UInt32(QXSYMB_READ_ZEROED);
    /* asked once for the element: the model's values, RGB, styles and level names kept */
    const bool         keeping = keepsScanValues();
    std::optional<ModelValues> local;   /* made only outside a scope: its name and head cost stores */
    const ModelValues& shared = keeping ? keptModelValues(model) : (readModelValues(local.emplace(), model), *local);
    const double       units = shared.units;
    options |= scanScope().checksumOptions | kReadOptions[(reads & READ_CLEARED) * 2 + (lean ? 1 : 0)] |
               (reads & READ_PLACEMENT ? 0u : UInt32(QXSYMB_READ_NOCELLPLACEMENT));

    const int type = facts ? facts->type : mdlElement_getType(element);
    /* a cell header in hand is read as a scan reads it, from its facts: whether it is a
       solid is asked once, not by the symbology and the cell reader each, and a cell that is
       not a solid takes the kept symbology instead of having its components searched for a
       face */
    ComSymbElementFacts own;
    if (!facts && type == CELL_HEADER_ELM && keeping && descriptor && element == &descriptor->el)
    {
        feature_readElementFacts(&own, descriptor, model);
        facts = &own;
    }
    out->iElementType = type;
    const bool open = facts ? facts->open : qxElm_isOpenOfType(element, type);
    if (lean)
        writeLeanHead(out, open, descriptor != nullptr);
    else
        out->bOpen = open ? 1 : 0;
    /* no comparison reads the range: a lean read takes it only for a cell whose placement
       is read, as its origin falls back on its middle */
    if (!lean || type == 1 || (type == CELL_HEADER_ELM && !(options & QXSYMB_READ_NOCELLPLACEMENT)) || type == 34 ||
        type == 35)
    {
        DRange3d range;
        if (mdlElement_extractRange(&range, element) == SUCCESS)
        {
            out->rangeLow = range.low;
            out->rangeHigh = range.high;
        }
        else   /* a reused record must not keep the last element's range, nor its origin */
            out->rangeLow = out->rangeHigh = DPoint3d{0, 0, 0};
        qxVec_getMidPoint(&out->origin, &out->rangeLow, &out->rangeHigh);
    }

    if (out->iElementType == CELL_HEADER_ELM && descriptor && (reads & READ_SIZE))
    {
        out->dMemorySizeKB = double(qxElm_getDynamicMemorySize(descriptor) / 1024);
        out->dComponentCount = qxElm_getComponentCount(descriptor, model, 0, false);
    }

    const bool lineStyle = (reads & READ_LINESTYLE) != 0;
    if (!lineStyle)
        out->dLineStyleScale = 1.0;
    /* the symbology is the descriptor's, whose type is the element's but for a caller's copy;
       a cell header's is its own unless it is a solid, which the facts may know */
    const bool symbologyKept = keeping && !lineStyle && descriptor && element == &descriptor->el &&
                               (type != CELL_HEADER_ELM || (facts && !facts->solid())) &&
                               readKeptSymbology(out, element);
    if (!symbologyKept &&
        (!descriptor ||
         readSymbology(&out->iColour, out->rgbColour, &out->iWeight, out->cLineStyleA,
                       lineStyle ? &out->lineStyleParams : nullptr, lineStyle ? &out->dLineStyleScale : nullptr,
                       descriptor, element == &descriptor->el ? type : mdlElement_getType(&descriptor->el),
                       filePosition, model, keeping) != QX_SUCCESS))
        out->dLineStyleScale = 1.0;

    std::memcpy(out->elmHeader, element->bytes, sizeof out->elmHeader);

    LevelId level = 0;
    const bool visible = qxElm_isVisibleOfType(element, type);
    if (visible && lean)
    {
        /* no comparison reads the lock, new, modified, view and hole flags */
        int elemClass = 0;
        mdlElement_getProperties(&level, &out->iGraphicGroup, &elemClass, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 element);
        out->iClass = elemClass;
    }
    else if (visible)
    {
        int elemClass = 0, locked = 0, isNew = 0, modified = 0, viewIndependent = 0, solidHole = 0;
        mdlElement_getProperties(&level, &out->iGraphicGroup, &elemClass, &locked, &isNew, &modified,
                                 &viewIndependent, &solidHole, element);
        out->iClass = elemClass;
        out->bLocked = locked ? 1 : 0;
        out->bNewElement = isNew ? 1 : 0;
        out->bModified = modified ? 1 : 0;
        out->bViewIndependent = viewIndependent ? 1 : 0;
        out->iSolidHole = solidHole;
    }
    else
        mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, element);
    /* a cell header's level name is its lowest component level's, which the cell reader writes */
    if (type != CELL_HEADER_ELM && type != 1)
        readLevelName(out->cLevelNameA, sizeof out->cLevelNameA, level, model, keeping);
    /* after its terminator the field is zero, or unread in a lean scope */
    if (shared.name.size() < sizeof shared.head)
        std::memcpy(out->cModelNameA, shared.head, sizeof shared.head);
    else
    {
        std::memcpy(out->cModelNameA, shared.name.data(), shared.name.size());
        if (shared.name.size() < sizeof out->cModelNameA)
            out->cModelNameA[shared.name.size()] = 0;
    }

    /* only an annotation handler's element can carry a scale: the others skip the lookup */
    if ((reads & READ_DETAILS) && filePosition && dynamic_cast<IAnnotationHandler*>(&mdlElement_getHandler(element)))
        if (ElementRefP ref = qxDgnModel_findElemByFilePos(qxModelRef_getModelP(model), filePosition, true))
            out->iAnnotationScaleOn = msapiCell_getAnnotationScale(&out->dAnnotationScale, ref, model) == 0 ? 1 : 0;

    /* an element without linkages has no fill either */
    const bool attributes = qxElm_hasAttributes(element);
    if (attributes)
        readLinkages(out, element);

    if (reads & READ_TAGS)
    {
        MSElementDescr* tags = nullptr;
        int tagCount = 0;
        if (mdlTag_getElementTags(&tags, &tagCount, element, model) == SUCCESS && tagCount > 0)
        {
            /* the tags' own symbology is read whole: its key-in text is compared */
            scanScope().reads = READ_EVERYTHING;
            scanScope().lean = false;
            readTags(out, tags, tagCount, model);
            scanScope().reads = reads;
            scanScope().lean = lean;
        }
        mdlElmdscr_freeAll(&tags);
    }

    out->iThirdPartyType = comSymb_getThirdPartyType(out->iAttributeId);
    std::memcpy(&out->dLastModified, element->bytes + 24, sizeof out->dLastModified);

    UInt32 fill = 0;
    if (attributes && mdlElement_isFilled(element) && mdlElement_getFillColor(&fill, element) == SUCCESS)
    {
        out->iFilled = 1;
        out->iFillColour = Int32(fill);
    }
    else
    {
        out->iFilled = 0;
        out->iFillColour = QXSYMB_FILL_NONE;
    }

    if (!lean)   /* no comparison reads the type's name */
        comSymb_readElmTypeName(out->cElementTypeNameA, out->iElementType);

    switch (out->iElementType)
    {
    case 1:
    case 34:
    case 35:
        return comSymb_readCellFromElmExt(out, descriptor, element, filePosition, model, options);
    case 2:
        return facts ? comSymb_readCellFromElmFacts(out, *facts, filePosition, model, options)
                     : comSymb_readCellFromElmExt(out, descriptor, element, filePosition, model, options);
    case 7:
    case 17:
    case 37:
        return comSymb_readTextFromElmExt(out, descriptor, element, model, units, options);
    case 33:
        if (!(reads & READ_DETAILS))
            return QX_SUCCESS;
        return comSymb_readDimensionFromElm(out, descriptor, element, model);
    case 27:
        if (out->bOpen)
            return QX_SUCCESS;
        copyField(out->cElementTypeNameA, sizeof out->cElementTypeNameA, "Bspline Shape");
        [[fallthrough]];
    case 6:
    case 14:
    case 15:
        if ((reads & READ_HATCH) && comSymb_readHatchFromElm(out, descriptor, element, model, units) == QX_SUCCESS)
            out->bHatched = 1;
        return QX_SUCCESS;
    default:
        return QX_SUCCESS;
    }
}

} // namespace

int qxSymb_readFromElementExt(MSElementDescr* descriptor, MSElement* element, UInt32 filePosition,
                              DgnModelRefP model, QXLIB_ELEMENTSYMBOLOGY* out, UInt32 options)
{
    return readRecord(descriptor, element, filePosition, model, out, options, nullptr);
}

int comSymb_readFromElementFacts(const ComSymbElementFacts& facts, UInt32 filePosition, DgnModelRefP model,
                                 QXLIB_ELEMENTSYMBOLOGY* out, UInt32 options)
{
    MSElementDescr* d = facts.descriptor;
    return d ? readRecord(d, &d->el, filePosition, model, out, options, &facts) : QX_ERROR;
}

int comSymb_readWholeFromElement(MSElementDescr* descriptor, MSElement* element, UInt32 filePosition,
                                 DgnModelRefP model, QXLIB_ELEMENTSYMBOLOGY* out, UInt32 options)
{
    ScanScope&     scope = scanScope();
    const unsigned reads = scope.reads;
    const bool     lean = scope.lean;
    scope.reads = READ_EVERYTHING;
    scope.lean = false;
    const int status = qxSymb_readFromElementExt(descriptor, element, filePosition, model, out, options);
    scope.reads = reads;
    scope.lean = lean;
    return status;
}

int comSymb_readCellChecksums(MSElementDescr* descriptor, DgnModelRefP model, QXLIB_ELEMENTSYMBOLOGY* out,
                              UInt32 options)
{
    if (!descriptor || !out || mdlElement_getType(&descriptor->el) != CELL_HEADER_ELM)
        return QX_ERROR;
    options |= scanScope().checksumOptions;
    UInt32* geometry = options & QXSYMB_READ_NOCELLGEOMETRYCHECKSUM ? nullptr : &out->iCellGeometryChecksum;
    UInt32* levels = options & QXSYMB_READ_NOCELLLEVELCHECKSUM ? nullptr : &out->iCellLevelChecksum;
    if ((options & QXSYMB_READ_NOCELLCHECKSUMS) || (!geometry && !levels))
        return QX_SUCCESS;
    /* by the name the cell reader extracts: an orphan (no name) is not checksummed */
    WChar name[512];
    name[0] = 0;
    qxCell_extract(nullptr, nullptr, nullptr, nullptr, name, 512, &descriptor->el);
    return comSymb_readCellChecksumsFromDgn(descriptor, model, geometry, levels, true, false, name, false);
}

int qxSymb_readFromElement(MSElementDescr* descriptor, MSElement* element, UInt32 filePosition, DgnModelRefP model,
                           QXLIB_ELEMENTSYMBOLOGY* out)
{
    return qxSymb_readFromElementExt(descriptor, element, filePosition, model, out, QXSYMB_READ_ALL);
}
