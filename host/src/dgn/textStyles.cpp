/* Text styles: the text-style table of a design file (and of the DGN libraries) and the
   active text style of the session. A table entry's bytes: u16 version 1, u16 count, then
   per property u16 number and its value as a double (8 bytes, little-endian); version 2
   follows the properties with the whole parameter block (208 bytes as laid out in memory)
   and the character width and height (two doubles). */
#include <cstring>
#include <algorithm>
#include <memory>
#include "dgn/namedTables.h"
#include "host/testingLineStyle.h"
#include "host/testingText.h"
#include "mdlTextStyle.h"
#include "mdlModelRef.h"
#include "mdlV8i.h"

using namespace dgn;

/* a style's whole parameters; zero for a style stored without them */
struct TextStyleBlock
{
    // Tells a stored block from the zeros of a missing one, and decides on writing whether the
    // entry becomes version 2.
    bool          present = false;
    TextParamWide params{};
    double        width = 0;
    double        height = 0;
};

struct MdlTextStyle
{
    // Property number and value. Integer properties are held as doubles too, which is exact for
    // 32-bit values.
    std::vector<std::pair<int, double>> values;
    TextStyleBlock block;
    std::wstring name;   /* as the table spells it; set by mdlTextStyle_getById */
};

struct TextStyleAccess
{
    // Only the property pairs reach a DgnTextStyle. A style's parameter block is not carried over,
    // so GetProperty cannot fall back on it as mdlTextStyle_getProperty does.
    static void set(DgnTextStyle& s, UInt32 id, const std::wstring& name, const std::vector<std::pair<int, double>>& v)
    {
        s.m_id = id;
        s.m_name = name;
        s.m_values = v;
    }
};

namespace {

struct ActiveStyle
{
    std::unique_ptr<DgnTextStyle> style;
    // Override bits given together with the style; back to 0 when the style is cleared or set
    // without flags.
    UInt64 overrides = 0;
};

ActiveStyle& active()
{
    // One object for the whole session, made on first use; the setters and GetActive all go
    // through it.
    static ActiveStyle a;
    return a;
}

enum class Kind { None, Integer, Double };

Kind kindOf(int property)
{
    // Decides which accessors accept a property. A number missing from this list is Kind::None and
    // gets refused by the getters and setters, so a new property has to be added here first.
    switch (property)
    {
    case TextStyle_LineSpacingType:
    case TextStyle_Color:
    case TextStyle_ColorFlag:
    case TextStyle_Font: return Kind::Integer;
    case TextStyle_Slant:
    case TextStyle_Width:
    case TextStyle_Height: return Kind::Double;
    default: return Kind::None;
    }
}

// 208 bytes of parameters and two doubles, 224 in all. A change in the size of TextParamWide would
// make stored version 2 entries fail the size test in readValues.
constexpr size_t BLOCK_BYTES = sizeof(TextParamWide) + 16;

/* the properties (and the parameter block when block is given) of an entry; false for
   bytes that are not a text style */
bool readValues(const std::vector<UInt8>& data, std::vector<std::pair<int, double>>* out, TextStyleBlock* block = nullptr)
{
    out->clear();
    if (block)
        *block = TextStyleBlock{};
    // An entry without bytes is a valid style with no properties and no block, not an error.
    if (data.empty())
        return true;
    // Fewer than four bytes cannot hold version and count, so they read as version 0 and are
    // refused.
    UInt16 version = data.size() >= 4 ? rd16(data.data()) : 0;
    if (version != 1 && version != 2)
        return false;
    size_t count = rd16(data.data() + 2);
    // The size must match exactly, which also keeps the reads below inside the data. Two
    // properties take 4 + 20 = 24 bytes in version 1 and 24 + 224 = 248 in version 2.
    if (data.size() != 4 + count * 10 + (version == 2 ? BLOCK_BYTES : 0))
        return false;
    if (version == 2 && block)
    {
        const UInt8* p = data.data() + 4 + count * 10;
        block->present = true;
        // Copied rather than cast, because the block starts right after the 10-byte pairs and may
        // be misaligned for the struct.
        std::memcpy(&block->params, p, sizeof(TextParamWide));
        block->width = rdDouble(p + sizeof(TextParamWide));
        block->height = rdDouble(p + sizeof(TextParamWide) + 8);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const UInt8* p = data.data() + 4 + i * 10;
        out->push_back({rd16(p), rdDouble(p + 2)});
    }
    return true;
}

std::vector<UInt8> writeValues(const std::vector<std::pair<int, double>>& values, const TextStyleBlock& block)
{
    std::vector<UInt8> data(4 + values.size() * 10 + (block.present ? BLOCK_BYTES : 0));
    // The version follows from the block alone, and the layout must stay the mirror of readValues:
    // each pair has its number at offset 0 and its value at offset 2.
    wr16(data.data(), block.present ? 2 : 1);
    wr16(data.data() + 2, UInt16(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        wr16(data.data() + 4 + i * 10, UInt16(values[i].first));
        wrDouble(data.data() + 6 + i * 10, values[i].second);
    }
    if (block.present)
    {
        UInt8* p = data.data() + 4 + values.size() * 10;
        std::memcpy(p, &block.params, sizeof(TextParamWide));
        wrDouble(p + sizeof(TextParamWide), block.width);
        wrDouble(p + sizeof(TextParamWide) + 8, block.height);
    }
    return data;
}

} // namespace

StatusInt mdlTextStyle_getByName(MdlTextStyle** style, UInt32* id, const MSWChar* name, DgnModelRefP model,
                                 bool searchLibraries)
{
    if (!style || !name)
        return MDLERR_BADARG;
    // The model's own file is searched first; libraries come second, and only when asked for.
    DgnModel* m = modelOf(model);
    TableEntry found;
    const TableEntry* e = findNamedEntry(m ? m->file : nullptr, DGNTABLE_TextStyle, name);
    // Stays 0 for a style found in a library, since the file itself has no entry to point at.
    UInt32 foundId = e ? e->id : 0;
    // `found` belongs to this call, and e points into it until its data has been read below.
    if (!e && searchLibraries && findNamedEntryInLibraries(&found, DGNTABLE_TextStyle, name))
        e = &found;
    // Held by a unique_ptr so that a failed read frees it; *style is written on success only.
    auto s = std::make_unique<MdlTextStyle>();
    if (!e || !readValues(e->data, &s->values, &s->block))
        return MDLERR_NOTFOUND;
    *style = s.release();
    if (id)
        *id = foundId;
    return SUCCESS;
}

void mdlTextStyle_free(MdlTextStyle* style) { delete style; }

StatusInt mdlTextStyle_addToFile(UInt32* newId, const MdlTextStyle* style, const MSWChar* name)
{
    DgnFile* f = activeFile();
    if (!style || !name || !*name)
        return MDLERR_BADARG;
    if (!f)
        return MDLERR_NOTFOUND;
    // An existing name keeps its id, so whatever refers to that id now gets the new values.
    // Otherwise the id is one above the highest in the table: ids 1 and 4 give 5, and an empty
    // table gives 1, because 0 stands for no style.
    UInt32 id = 1;
    std::wstring stored = name;
    if (const TableEntry* e = findNamedEntry(f, DGNTABLE_TextStyle, name))
        id = e->id, stored = e->name;   /* the file's spelling stays */
    else
        for (const TableEntry& e : f->tables[DGNTABLE_TextStyle])
            id = std::max(id, e.id + 1);
    std::vector<UInt8> data = writeValues(style->values, style->block);
    StatusInt st = mdlDgnFileObj_addTableEntry(f, DGNTABLE_TextStyle, id, stored.c_str(), data.data(), UInt32(data.size()));
    if (st == SUCCESS && newId)
        *newId = id;
    return st;
}

StatusInt mdlTextStyle_setTextStyleInTCBEx(UInt32 styleId, DgnModelRefP model, const TextStyleOverrideFlags* overrides)
{
    ActiveStyle& a = active();
    // Style 0 means no active style: both the style and its overrides are dropped.
    if (styleId == 0)
    {
        a.style.reset();
        a.overrides = 0;
        return SUCCESS;
    }
    DgnModel* m = modelOf(model);
    const TableEntry* e = findNumberedEntry(m ? m->file : nullptr, DGNTABLE_TextStyle, styleId);
    std::vector<std::pair<int, double>> values;
    // Values are read into a local first, so an unknown or unreadable style leaves the active one
    // as it was.
    if (!e || !readValues(e->data, &values))
        return MDLERR_NOTFOUND;
    a.style = std::make_unique<DgnTextStyle>();
    TextStyleAccess::set(*a.style, styleId, e->name, values);
    a.overrides = overrides ? overrides->bits : 0;
    return SUCCESS;
}

StatusInt mdlTextStyle_setTextStyleInTCB(UInt32 styleId, DgnModelRefP model)
{
    return mdlTextStyle_setTextStyleInTCBEx(styleId, model, nullptr);
}

// Null while no style is active. The pointer belongs to the session and dies when another style is
// set or the style is cleared.
DgnTextStyle* DgnTextStyle::GetActive() { return active().style.get(); }

template <class T> static StatusInt getValue(const std::vector<std::pair<int, double>>& values, int property, Kind kind, T& out)
{
    // Asking with the wrong type is a bad argument, while a known property the style lacks is not
    // found. In both cases `out` keeps its old value.
    if (kindOf(property) != kind)
        return MDLERR_BADARG;
    auto it = std::find_if(values.begin(), values.end(), [property](const auto& v) { return v.first == property; });
    if (it == values.end())
        return MDLERR_NOTFOUND;
    out = T(it->second);
    return SUCCESS;
}

static StatusInt setValue(std::vector<std::pair<int, double>>& values, int property, Kind kind, double value)
{
    if (kindOf(property) != kind)
        return MDLERR_BADARG;
    // A second set of the same property overwrites its pair instead of adding one, so the number
    // of pairs does not grow with repeated calls.
    auto it = std::find_if(values.begin(), values.end(), [property](const auto& v) { return v.first == property; });
    if (it == values.end())
        values.push_back({property, value});
    else
        it->second = value;
    return SUCCESS;
}

// The argument's type picks the overload and thereby the expected kind: a UInt32 for
// TextStyle_Height gives MDLERR_BADARG, because height is a Double property.
StatusInt DgnTextStyle::GetProperty(int property, UInt32& value) const { return getValue(m_values, property, Kind::Integer, value); }
StatusInt DgnTextStyle::GetProperty(int property, double& value) const { return getValue(m_values, property, Kind::Double, value); }
StatusInt DgnTextStyle::SetProperty(int property, UInt32 value) { return setValue(m_values, property, Kind::Integer, value); }
StatusInt DgnTextStyle::SetProperty(int property, double value) { return setValue(m_values, property, Kind::Double, value); }

StatusInt mdlTextStyle_getById(MdlTextStyle** style, UInt32 id, DgnModelRefP model)
{
    if (!style)
        return MDLERR_BADARG;
    DgnModel* m = modelOf(model);
    const TableEntry* e = id ? findNumberedEntry(m ? m->file : nullptr, DGNTABLE_TextStyle, id) : nullptr;
    auto s = std::make_unique<MdlTextStyle>();
    if (!e || !readValues(e->data, &s->values, &s->block))
        return MDLERR_NOTFOUND;
    s->name = e->name;
    *style = s.release();
    return SUCCESS;
}

StatusInt mdlTextStyle_getProperty(void* value, const MdlTextStyle* style, int property)
{
    Kind kind = kindOf(property);
    if (!value || !style || kind == Kind::None)
        return MDLERR_BADARG;
    double v = 0;
    auto it = std::find_if(style->values.begin(), style->values.end(),
                           [property](const auto& p) { return p.first == property; });
    // An explicit pair wins over the block. Without a pair, only colour, font, width and height
    // can come from the block; the other known properties are reported as not found, as is
    // everything when there is no block.
    if (it != style->values.end())
        v = it->second;
    else if (!style->block.present || property == TextStyle_ColorFlag || property == TextStyle_Slant ||
             property == TextStyle_LineSpacingType)
        return MDLERR_NOTFOUND;
    else if (property == TextStyle_Color)
        v = style->block.params.color;
    else if (property == TextStyle_Font)
        v = style->block.params.font;
    else
        v = property == TextStyle_Width ? style->block.width : style->block.height;
    // The caller's buffer must match the property: a UInt32 for integer kinds, a double for the
    // others. Nothing checks the pointer's type.
    if (kind == Kind::Integer)
        *static_cast<UInt32*>(value) = UInt32(v);
    else
        *static_cast<double*>(value) = v;
    return SUCCESS;
}

const MSWChar* mdlTextStyle_getName(const MdlTextStyle* style)
{
    // The pointer is valid as long as the style lives and its name is unchanged. Styles from
    // mdlTextStyle_getByName carry an empty name, since just the lookup by id and the walk over
    // styles fill it.
    return style ? style->name.c_str() : L"";
}

StatusInt mdlTextStyle_getTextParamWideFromStyle(TextParamWide* params, double* width, double* height,
                                                 UInt16* extraFlags, UInt32 styleId, DgnModelRefP model, bool)
{
    DgnModel* m = modelOf(model);
    const TableEntry* e = styleId ? findNumberedEntry(m ? m->file : nullptr, DGNTABLE_TextStyle, styleId) : nullptr;
    std::vector<std::pair<int, double>> values;
    TextStyleBlock block;
    // The outputs come from the block alone. A style stored as version 1 therefore succeeds with
    // zero parameters, width and height, even when it has property pairs.
    if (!e || !readValues(e->data, &values, &block))
        return MDLERR_NOTFOUND;
    if (params)
        *params = block.params;
    if (width)
        *width = block.width;
    if (height)
        *height = block.height;
    if (extraFlags)
        *extraFlags = 0;
    return SUCCESS;
}

namespace hostTesting {
UInt64 activeTextStyleOverrides() { return active().overrides; }

std::vector<UInt8> textStyleEntry(const TextParamWide& params, double width, double height)
{
    TextStyleBlock block;
    block.present = true;
    block.params = params;
    block.width = width;
    block.height = height;
    // Gives a version 2 entry with no pairs: 4 + 224 = 228 bytes.
    return writeValues({}, block);
}
} // namespace hostTesting

StatusInt mdlTextStyle_getByNamewithModelRef(MdlTextStyle** style, UInt32* id, const MSWChar* name, DgnModelRefP model)
{
    return mdlTextStyle_getByName(style, id, name, model, true);
}

StatusInt mdlTextStyle_getResolvedStyleByNameAndConvertToModel(MdlTextStyle** style, const MSWChar* name,
                                                               DgnModelRefP model)
{
    return mdlTextStyle_getByName(style, nullptr, name, model, true);
}

StatusInt mdlTextStyle_setProperty(MdlTextStyle* style, int property, const void* value)
{
    if (!style || !value)
        return MDLERR_BADARG;
    Kind kind = kindOf(property);
    if (kind == Kind::None)
        return MDLERR_BADARG;
    double v = kind == Kind::Integer ? double(*static_cast<const UInt32*>(value)) : *static_cast<const double*>(value);
    StatusInt st = setValue(style->values, property, kind, v);
    // The font is copied into the block as well, because mdlTextStyle_getTextParamWideFromStyle
    // reads the block and does not look at pairs. Other properties change only their pair.
    if (st == SUCCESS && property == TextStyle_Font && style->block.present)
        style->block.params.font = *static_cast<const UInt32*>(value);
    return st;
}

DgnTextStylePtr DgnTextStyle::Create(const MSWChar* name, DgnFileP)
{
    auto style = std::make_shared<DgnTextStyle>();
    // Id 0 and no values: the new style belongs to no table, and the file argument is not used. A
    // null name becomes an empty one.
    TextStyleAccess::set(*style, 0, name ? name : L"", {});
    return style;
}

#if QM_HOST_V8I
/* ---- the 32-bit hosts' walk over text styles ---- */

namespace {

void iterateStyles(DgnFile* file, TextStyleIterateFunc func, void* userArg)
{
    // Tested with count because operator[] would add an empty table to a file that has none.
    if (!file || !file->tables.count(DGNTABLE_TextStyle))
        return;
    /* a copy: the callback may add styles to the table */
    std::vector<TableEntry> entries = file->tables[DGNTABLE_TextStyle];
    for (const TableEntry& e : entries)
    {
        MdlTextStyle style;
        // An entry whose bytes are no text style is still reported, with its id and name but no
        // properties.
        readValues(e.data, &style.values, &style.block);
        style.name = e.name;
        // The style is a local of this turn of the loop, so the callback may read it but must
        // neither keep nor free the pointer.
        func(&style, e.id, e.name.c_str(), userArg);
    }
}

struct LibraryWalk
{
    // Carries the callback and its argument through the one data pointer that mdlDgnLib_traverse
    // hands on.
    TextStyleIterateFunc func;
    void*                userArg;
};

int iterateLibraryStyles(const MSWChar* path, void* data)
{
    auto* walk = static_cast<LibraryWalk*>(data);
    DgnFileP lib = nullptr;
    // A library that does not open is passed over with the same result as one that was walked.
    if (mdlDgnFileObj_open(&lib, path, true) != SUCCESS)
        return 0;
    iterateStyles(lib, walk->func, walk->userArg);
    // The library is released straight after its walk, so nothing taken from its table may be used
    // later.
    mdlDgnFileObj_free(&lib);
    return 0;
}

} // namespace

StatusInt mdlTextStyle_iterate(TextStyleIterateFunc func, DgnModelRefP model, int option, void* userArg)
{
    if (!func)
        return MDLERR_BADARG;
    DgnModel* m = modelOf(model);
    if (!m || !m->file)
        return MDLERR_NOTFOUND;
    iterateStyles(m->file, func, userArg);
    // Any option but 0 adds the libraries after the file's own styles. A name present in both is
    // reported twice, as no duplicates are filtered.
    if (option != 0)
    {
        LibraryWalk walk{func, userArg};
        mdlDgnLib_traverse(1, iterateLibraryStyles, &walk);
    }
    return SUCCESS;
}
#endif
