/* Text styles: the text-style table of a design file (and of the DGN libraries) and the
   active text style of the session. A table entry's bytes: u16 version 1, u16 count, then
   per property u16 number and its value as a double (8 bytes, little-endian). */
#include <algorithm>
#include <memory>
#include "dgn/namedTables.h"
#include "host/testingLineStyle.h"
#include "mdlTextStyle.h"

using namespace dgn;

struct MdlTextStyle
{
    std::vector<std::pair<int, double>> values;
    std::wstring name;   /* as the table spells it; set by mdlTextStyle_getById */
};

struct TextStyleAccess
{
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
    UInt64 overrides = 0;
};

ActiveStyle& active()
{
    static ActiveStyle a;
    return a;
}

enum class Kind { None, Integer, Double };

Kind kindOf(int property)
{
    switch (property)
    {
    case TextStyle_LineSpacingType: return Kind::Integer;
    case TextStyle_Slant: return Kind::Double;
    default: return Kind::None;
    }
}

/* the properties of an entry; false for bytes that are not a text style */
bool readValues(const std::vector<UInt8>& data, std::vector<std::pair<int, double>>* out)
{
    out->clear();
    if (data.empty())
        return true;
    if (data.size() < 4 || rd16(data.data()) != 1)
        return false;
    size_t count = rd16(data.data() + 2);
    if (data.size() != 4 + count * 10)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const UInt8* p = data.data() + 4 + i * 10;
        out->push_back({rd16(p), rdDouble(p + 2)});
    }
    return true;
}

std::vector<UInt8> writeValues(const std::vector<std::pair<int, double>>& values)
{
    std::vector<UInt8> data(4 + values.size() * 10);
    wr16(data.data(), 1);
    wr16(data.data() + 2, UInt16(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        wr16(data.data() + 4 + i * 10, UInt16(values[i].first));
        wrDouble(data.data() + 6 + i * 10, values[i].second);
    }
    return data;
}

} // namespace

StatusInt mdlTextStyle_getByName(MdlTextStyle** style, UInt32* id, const MSWChar* name, DgnModelRefP model,
                                 bool searchLibraries)
{
    if (!style || !name)
        return MDLERR_BADARG;
    DgnModel* m = modelOf(model);
    TableEntry found;
    const TableEntry* e = findNamedEntry(m ? m->file : nullptr, DGNTABLE_TextStyle, name);
    UInt32 foundId = e ? e->id : 0;
    if (!e && searchLibraries && findNamedEntryInLibraries(&found, DGNTABLE_TextStyle, name))
        e = &found;
    auto s = std::make_unique<MdlTextStyle>();
    if (!e || !readValues(e->data, &s->values))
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
    UInt32 id = 1;
    std::wstring stored = name;
    if (const TableEntry* e = findNamedEntry(f, DGNTABLE_TextStyle, name))
        id = e->id, stored = e->name;   /* the file's spelling stays */
    else
        for (const TableEntry& e : f->tables[DGNTABLE_TextStyle])
            id = std::max(id, e.id + 1);
    std::vector<UInt8> data = writeValues(style->values);
    StatusInt st = mdlDgnFileObj_addTableEntry(f, DGNTABLE_TextStyle, id, stored.c_str(), data.data(), UInt32(data.size()));
    if (st == SUCCESS && newId)
        *newId = id;
    return st;
}

StatusInt mdlTextStyle_setTextStyleInTCBEx(UInt32 styleId, DgnModelRefP model, const TextStyleOverrideFlags* overrides)
{
    ActiveStyle& a = active();
    if (styleId == 0)
    {
        a.style.reset();
        a.overrides = 0;
        return SUCCESS;
    }
    DgnModel* m = modelOf(model);
    const TableEntry* e = findNumberedEntry(m ? m->file : nullptr, DGNTABLE_TextStyle, styleId);
    std::vector<std::pair<int, double>> values;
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

DgnTextStyle* DgnTextStyle::GetActive() { return active().style.get(); }

template <class T> static StatusInt getValue(const std::vector<std::pair<int, double>>& values, int property, Kind kind, T& out)
{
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
    auto it = std::find_if(values.begin(), values.end(), [property](const auto& v) { return v.first == property; });
    if (it == values.end())
        values.push_back({property, value});
    else
        it->second = value;
    return SUCCESS;
}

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
    if (!e || !readValues(e->data, &s->values))
        return MDLERR_NOTFOUND;
    s->name = e->name;
    *style = s.release();
    return SUCCESS;
}

const MSWChar* mdlTextStyle_getName(const MdlTextStyle* style)
{
    return style ? style->name.c_str() : L"";
}

namespace hostTesting {
UInt64 activeTextStyleOverrides() { return active().overrides; }
} // namespace hostTesting
