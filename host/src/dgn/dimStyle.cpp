/* Dimension styles: the typed property store, its bytes in the dimension-style table,
   property masks, and the style and texts of dimension elements. */
#include <algorithm>
#include <cstring>
#include "dgn/dgnInternal.h"
#include "dgn/namedTables.h"
#include "dgn/dimInternal.h"
#include "host/testingDim.h"
#include "mdlDimStyle.h"
#include "mdlElmdscr.h"
#include "mdlDim.h"
#include "mdlTextStyle.h"

using namespace dgn;

namespace {

// Holds dimension styles as maps from property number to typed value, turns them into table bytes
// and back, and carries style data to and from dimension records. A style is loaded from a file's
// table by GetByID, changed through setters that check the property's kind, and stored by Add or
// Replace. On elements, the style id sits in the fixed part of the record, while own font,
// overrides, extension lines and texts sit in linkages found with nextLinkage. Edits of a
// descriptor are made on a work copy that replaces its element at the end. The active style and
// per-file settings are session-wide state.
const int kLastProp = 1100;

/* kind by property number, DIMSTYLE_KIND_NONE for a number that is no property; built at
   compile time, as every property read looks it up */
struct KindTable
{
    // Indexed by property number, so the size is the highest number plus one. A listed property
    // above kLastProp would write past the array and stop the compile, as the table is a constant
    // expression.
    UInt8 kind[kLastProp + 1] = {};
    constexpr KindTable()
    {
#define DIMSTYLE_PROP_KIND(name, k, number) kind[number] = DIMSTYLE_KIND_##k;
        DIMSTYLE_PROPERTIES(DIMSTYLE_PROP_KIND)
#undef DIMSTYLE_PROP_KIND
    }
};
constexpr KindTable kKinds;

/* the kinds of the two properties outside the typed list */
const DimStylePropKind KIND_TEXTSTYLE = DimStylePropKind(13);
// These values are written as the kind byte in the table. Changing either makes
// DimStyleStore::read refuse entries already stored with it, since the byte must match kindOf.
const DimStylePropKind KIND_UNITS = DimStylePropKind(14);

// Gives a property its one kind, which held, put and the other setters compare with the kind they
// handle. The two properties outside the list are tested first; numbers below 1 or above kLastProp
// have no kind.
DimStylePropKind kindOf(DimStyleProp prop)
{
    if (prop == DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE)
        return KIND_TEXTSTYLE;
    if (prop == DIMSTYLE_PROP_Value_Units_UNITS)
        return KIND_UNITS;
    return prop > 0 && prop <= kLastProp ? DimStylePropKind(kKinds.kind[prop]) : DIMSTYLE_KIND_NONE;
}

// Template flags are kept per dimension type, and only for types in this range; both template-flag
// accessors test it.
bool hasTemplate(DimensionType type)
{
    return int(type) >= int(DimensionType::SizeArrow) && int(type) <= int(DimensionType::Note);
}

/* units of resolution per master unit of the model; 1 without one */
double uorPerMaster(DgnModelP model)
{
    // With the default units of a new model this is 10 * 1000 = 10000. A null model means the
    // active one.
    DgnModel* m = model ? model : modelOf(nullptr);
    return m ? m->uorPerSub * m->subPerMaster : 1.0;
}

// Doubles share the 64-bit value field with integers, so their bytes are copied, not converted:
// 2.5 keeps its fraction and comes back exactly through doubleOf.
UInt64 bitsOf(double d)
{
    UInt64 b;
    std::memcpy(&b, &d, 8);
    return b;
}

double doubleOf(UInt64 b)
{
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

// read accepts this version alone, so a changed layout needs a new number and a way to read the
// old one.
const UInt16 kStoreVersion = 1;

} // namespace

/* ---- the table's bytes: u16 version, u16 count, then per property u16 number, u8 kind
   and its value: 8 bytes for a scalar (a double by its bytes), u16 count and UTF-16 units
   for a text, u16 count and (u16 type, u16 flag) pairs for template flags ---- */
struct DimStyleStore
{
    // Writes the properties in map order, each with its kind byte first so that read knows how
    // long the value is. The branches here and in read must stay in step.
    static std::vector<UInt8> write(const DimensionStyle& style)
    {
        std::vector<UInt8> out(4);
        wr16(out.data(), kStoreVersion);
        wr16(out.data() + 2, UInt16(style.m_values.size()));
        auto put16 = [&out](UInt16 v) { out.push_back(UInt8(v)); out.push_back(UInt8(v >> 8)); };
        for (const auto& [number, v] : style.m_values)
        {
            put16(UInt16(number));
            out.push_back(UInt8(v.kind));
            if (v.kind == DIMSTYLE_KIND_MSWCHAR)
            {
                std::vector<UInt16> units;
                for (wchar_t c : v.text)
                {
                    // A character above 0xFFFF becomes two units: 0x1F600 less 0x10000 is 0xF600,
                    // whose upper bits give 0xD83D and lower ten bits 0xDE00. The stored count is
                    // of units, so this text of one character has count 2.
                    UInt32 cp = UInt32(c);
                    if (cp > 0xFFFF)
                    {
                        cp -= 0x10000;
                        units.push_back(UInt16(0xD800 + (cp >> 10)));
                        units.push_back(UInt16(0xDC00 + (cp & 0x3FF)));
                    }
                    else
                        units.push_back(UInt16(cp));
                }
                put16(UInt16(units.size()));
                for (UInt16 u : units)
                    put16(u);
            }
            else if (v.kind == DIMSTYLE_KIND_TEMPLATEFLAG)
            {
                put16(UInt16(v.flags.size()));
                for (const auto& [type, flag] : v.flags)
                    put16(UInt16(type)), put16(flag);
            }
            else if (v.kind == KIND_UNITS)
            {
                // bitsOf and the shifts put the lowest byte first, the order rd64 expects.
                put16(UInt16(v.numbers.size()));
                for (double d : v.numbers)
                    for (int i = 0; i < 8; ++i)
                        out.push_back(UInt8(bitsOf(d) >> (8 * i)));
            }
            else
                for (int i = 0; i < 8; ++i)
                    out.push_back(UInt8(v.bits >> (8 * i)));
        }
        return out;
    }

    /* false for an unknown version, a property of another kind or bytes cut short */
    static bool read(DimensionStyle& style, const UInt8* p, size_t size)
    {
        if (size == 0)
            return true;   /* an entry made without properties */
        if (size < 4 || rd16(p) != kStoreVersion)
            return false;
        size_t at = 4, count = rd16(p + 2);
        // Tested before each access, so that a count or length in the bytes cannot lead reading
        // past size.
        auto need = [&](size_t n) { return at + n <= size; };
        for (size_t i = 0; i < count; ++i)
        {
            if (!need(3))
                return false;
            DimStyleProp prop = DimStyleProp(rd16(p + at));
            DimStylePropKind kind = DimStylePropKind(p[at + 2]);
            at += 3;
            // The kind must be exactly the property's own. An unknown property has kind NONE and
            // is refused here too, as its value's length could not be relied on.
            if (kind == DIMSTYLE_KIND_NONE || kindOf(prop) != kind)
                return false;
            DimensionStyle::Value v;
            v.kind = kind;
            if (kind == DIMSTYLE_KIND_MSWCHAR || kind == DIMSTYLE_KIND_TEMPLATEFLAG)
            {
                if (!need(2))
                    return false;
                size_t n = rd16(p + at);
                at += 2;
                // A text unit takes 2 bytes, a flag pair 4: three pairs need 12 bytes after the
                // count.
                if (!need(n * (kind == DIMSTYLE_KIND_MSWCHAR ? 2 : 4)))
                    return false;
                for (size_t k = 0; k < n; ++k)
                    if (kind == DIMSTYLE_KIND_TEMPLATEFLAG)
                        v.flags[rd16(p + at + 4 * k)] = rd16(p + at + 4 * k + 2);
                    else
                    {
                        UInt32 u = rd16(p + at + 2 * k);
                        // Joins a high unit with the low one after it: 0xD83D and 0xDE00 give
                        // 0x10000 + 0xF400 + 0x200 = 0x1F600. A high unit without a partner, or at
                        // the end of the text, is kept as it stands.
                        if (u >= 0xD800 && u < 0xDC00 && k + 1 < n)
                        {
                            UInt32 low = rd16(p + at + 2 * k + 2);
                            if (low >= 0xDC00 && low < 0xE000)
                            {
                                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                                ++k;
                            }
                        }
                        v.text.push_back(wchar_t(u));
                    }
                at += n * (kind == DIMSTYLE_KIND_MSWCHAR ? 2 : 4);
            }
            else if (kind == KIND_UNITS)
            {
                if (!need(2))
                    return false;
                size_t n = rd16(p + at);
                at += 2;
                // Units are exactly two definitions of three numbers, the layout SetUnitsProp
                // fills in.
                if (n != 6 || !need(8 * n))
                    return false;
                for (size_t k = 0; k < n; ++k)
                    v.numbers.push_back(doubleOf(rd64(p + at + 8 * k)));
                at += 8 * n;
            }
            else
            {
                if (!need(8))
                    return false;
                v.bits = rd64(p + at);
                at += 8;
            }
            // A property occurring twice keeps its later value. What was read before a failure
            // stays in the style, so the callers drop the style when read returns false.
            style.m_values[prop] = std::move(v);
        }
        // Bytes left over after the last property make the entry unsound as well.
        return at == size;
    }
};

/* ---- the style ---- */

DimensionStylePtr DimensionStyle::Create(const MSWChar* name, DgnFileP file)
{
    // Id 0 marks a style that is in no table yet; Add gives it one, and Replace refuses it until
    // then. A null name becomes an empty one.
    auto style = std::make_shared<DimensionStyle>(file, 0);
    style->SetStringProp(name ? name : L"", DIMSTYLE_PROP_General_DimStyleName_MSWCHAR);
    return style;
}

DimensionStylePtr DimensionStyle::GetByID(UInt32 id, DgnFileP file)
{
    // The count test comes before operator[], which would otherwise add an empty table to the file
    // during a mere lookup.
    if (!file || !id || !file->tables.count(DGNTABLE_DimStyle))
        return nullptr;
    for (const TableEntry& e : file->tables[DGNTABLE_DimStyle])
        if (e.id == id)
        {
            auto style = std::make_shared<DimensionStyle>(file, id);
            // An entry whose bytes do not read cleanly is reported like a missing one, with null.
            if (!DimStyleStore::read(*style, e.data.data(), e.data.size()))
                return nullptr;
            /* the table's name is the style's name */
            style->SetStringProp(e.name.c_str(), DIMSTYLE_PROP_General_DimStyleName_MSWCHAR);
            return style;
        }
    return nullptr;
}

DimensionStylePtr DimensionStyle::GetByName(const MSWChar* name, DgnFileP file)
{
    UInt32 id = 0;
    if (!name || mdlDgnFileObj_findTableEntry(&id, file, DGNTABLE_DimStyle, name) != SUCCESS)
        return nullptr;
    return GetByID(id, file);
}

// Looks in the file first unless the mode is LibrariesOnly, then in the level of the libraries
// unless it is ActiveFileOnly. A file style thus hides a library style of the same name.
DimensionStylePtr DimensionStyle::GetByName(const MSWChar* name, DgnFileP file, StyleIteratorMode mode)
{
    if (!name)
        return nullptr;
    if (mode != StyleIteratorMode::LibrariesOnly)
        if (DimensionStylePtr own = GetByName(name, file))
            return own;
    TableEntry found;
    if (mode == StyleIteratorMode::ActiveFileOnly || !findNamedEntryInLibraries(&found, DGNTABLE_DimStyle, name))
        return nullptr;
    // The library style is tied to the caller's file with id 0, because its id in the library
    // means nothing in this file's table. Add can then store it here.
    auto style = std::make_shared<DimensionStyle>(file, 0);
    if (!DimStyleStore::read(*style, found.data.data(), found.data.size()))
        return nullptr;
    style->SetStringProp(found.name.c_str(), DIMSTYLE_PROP_General_DimStyleName_MSWCHAR);
    return style;
}

namespace {

/* the session's active style and each file's current settings */
struct ActiveDimStyles
{
    // The one active style of the session, whichever file it belongs to; GetActive hands it out
    // only while that file is the active one.
    DimensionStylePtr active;
    std::map<DgnFileP, DimensionStylePtr> settings;
};

ActiveDimStyles& activeDimStyles()
{
    static ActiveDimStyles a;
    return a;
}

} // namespace

// Returns the shared object itself, not a copy, so a property set through the result changes the
// active style at once. The DIMSTYLESET key-in depends on this. Null when no style was made active
// or it belongs to another file.
DimensionStylePtr DimensionStyle::GetActive()
{
    ActiveDimStyles& a = activeDimStyles();
    return a.active && a.active->m_file == activeFile() ? a.active : nullptr;
}

// Returns a copy, so changes to the result do not reach the session's state. The active style
// comes first, then what SetActive last kept for the file; a file with neither gets a style
// holding no properties.
DimensionStylePtr DimensionStyle::GetSettings(DgnFileP file)
{
    ActiveDimStyles& a = activeDimStyles();
    if (a.active && a.active->m_file == file)   /* edits of the active style are the settings */
        return a.active->Copy();
    auto it = a.settings.find(file);
    if (it != a.settings.end())
        return it->second->Copy();
    return std::make_shared<DimensionStyle>(file, 0);
}

// Stores copies, so later edits of this object leave the active style alone. A style without a
// file is refused, as GetActive and the settings map both go by the file.
StatusInt DimensionStyle::SetActive() const
{
    if (!m_file)
        return MDLERR_BADARG;
    ActiveDimStyles& a = activeDimStyles();
    a.active = Copy();
    a.settings[m_file] = Copy();
    return SUCCESS;
}

void DimensionStyle::CopyValues(const DimensionStyle& other)
{
    // Takes the other style's file and id along with its values, so a later Replace writes to that
    // style's table entry.
    if (this == &other)
        return;
    m_values = other.m_values;
    m_file = other.m_file;
    m_id = other.m_id;
}

// Stores the style as a new table entry under its own name and refuses a name the table already
// has. The object's id changes only when the table accepted the entry.
StatusInt DimensionStyle::Add()
{
    if (!m_file)
        return MDLERR_BADARG;
    if (mdlDgnFileObj_findTableEntry(nullptr, m_file, DGNTABLE_DimStyle, GetName()) == SUCCESS)
        return MDLERR_FILEEXISTS;
    // One above the highest id in use: ids 3 and 7 give 8, an empty table gives 1. Gaps are not
    // filled, so a new style does not take the number of one removed below the highest.
    UInt32 id = 1;
    for (const TableEntry& e : m_file->tables[DGNTABLE_DimStyle])
        id = std::max(id, e.id + 1);
    std::vector<UInt8> bytes = DimStyleStore::write(*this);
    StatusInt st = mdlDgnFileObj_addTableEntry(m_file, DGNTABLE_DimStyle, id, GetName(), bytes.data(), UInt32(bytes.size()));
    if (st == SUCCESS)
        m_id = id;
    return st;
}

// Rewrites the entry with this style's id, under the current name. The entry must still be in the
// table: a style never added has id 0 and gets MDLERR_NOTFOUND, as does one whose entry has gone.
StatusInt DimensionStyle::Replace()
{
    if (!m_file || !m_id)
        return MDLERR_NOTFOUND;
    auto& table = m_file->tables[DGNTABLE_DimStyle];
    if (std::none_of(table.begin(), table.end(), [this](const TableEntry& e) { return e.id == m_id; }))
        return MDLERR_NOTFOUND;
    std::vector<UInt8> bytes = DimStyleStore::write(*this);
    return mdlDgnFileObj_addTableEntry(m_file, DGNTABLE_DimStyle, m_id, GetName(), bytes.data(), UInt32(bytes.size()));
}

DimensionStylePtr DimensionStyle::Copy() const
{
    return std::make_shared<DimensionStyle>(*this);
}

// The pointer leads into the stored text, so it lasts only until the name is set again or the
// style goes away. Without a name property the result is an empty string.
const MSWChar* DimensionStyle::GetName() const
{
    auto it = m_values.find(DIMSTYLE_PROP_General_DimStyleName_MSWCHAR);
    return it != m_values.end() ? it->second.text.c_str() : L"";
}

// The common read path of the getters. A property asked for with the wrong kind gives BadKind, one
// of the right kind but never set gives NotHeld; both return null, and the getters then leave the
// caller's value as it was.
const DimensionStyle::Value* DimensionStyle::held(DimStyleProp prop, DimStylePropKind kind, StatusInt* status) const
{
    if (kindOf(prop) != kind)
    {
        *status = DIMSTYLE_STATUS_BadKind;
        return nullptr;
    }
    auto it = m_values.find(prop);
    *status = it != m_values.end() ? SUCCESS : DIMSTYLE_STATUS_NotHeld;
    return it != m_values.end() ? &it->second : nullptr;
}

// The common write path for values that fit 64 bits. The kind is compared before m_values is
// touched, so a refused call does not leave an empty entry behind.
StatusInt DimensionStyle::put(DimStyleProp prop, DimStylePropKind kind, UInt64 bits)
{
    if (kindOf(prop) != kind)
        return DIMSTYLE_STATUS_BadKind;
    Value& v = m_values[prop];
    v.kind = kind;
    v.bits = bits;
    return SUCCESS;
}

/* the scalar getters differ only in kind and type */
#define DIMSTYLE_SCALAR(Name, Type, KIND)                                    \
    StatusInt DimensionStyle::Get##Name##Prop(Type& value, DimStyleProp prop) const \
    {                                                                        \
        StatusInt st;                                                        \
        if (const Value* v = held(prop, DIMSTYLE_KIND_##KIND, &st))          \
            value = Type(v->bits);                                           \
        return st;                                                           \
    }                                                                        \
    StatusInt DimensionStyle::Set##Name##Prop(Type value, DimStyleProp prop) \
    {                                                                        \
        return put(prop, DIMSTYLE_KIND_##KIND, UInt64(value));               \
    }
// Values are widened to 64 bits and cut back on reading: a line style of -1 is stored with all
// bits set and comes back as -1. The kind must match exactly, so a colour cannot be read through
// the integer getter.
DIMSTYLE_SCALAR(Boolean, bool, BOOLINT)
DIMSTYLE_SCALAR(Integer, int, INTEGER)
DIMSTYLE_SCALAR(Color, UInt32, COLOR)
DIMSTYLE_SCALAR(Font, UInt32, FONT)
DIMSTYLE_SCALAR(Weight, UInt32, WEIGHT)
DIMSTYLE_SCALAR(LineStyle, Int32, LINESTYLE)
DIMSTYLE_SCALAR(Char, UInt16, CHAR)
DIMSTYLE_SCALAR(Accuracy, UInt8, ACCURACY)
DIMSTYLE_SCALAR(Level, LevelId, LEVEL)
#undef DIMSTYLE_SCALAR

StatusInt DimensionStyle::GetDoubleProp(double& value, DimStyleProp prop) const
{
    StatusInt st;
    if (const Value* v = held(prop, DIMSTYLE_KIND_DOUBLE, &st))
        value = doubleOf(v->bits);
    return st;
}

StatusInt DimensionStyle::SetDoubleProp(double value, DimStyleProp prop)
{
    return put(prop, DIMSTYLE_KIND_DOUBLE, bitsOf(value));
}

// Distances are stored in master units and scaled by the model on the way out. A stored 2.5 reads
// as 25000 in a model with 10000 units of resolution per master unit, and as 2500 in one with
// 1000.
StatusInt DimensionStyle::GetDistanceProp(double& value, DimStyleProp prop, DgnModelP model) const
{
    StatusInt st;
    if (const Value* v = held(prop, DIMSTYLE_KIND_DISTANCE, &st))
        value = doubleOf(v->bits) * uorPerMaster(model);
    return st;
}

// Divides by the factor GetDistanceProp multiplies by, so setting and getting must name the same
// model to return the same number.
StatusInt DimensionStyle::SetDistanceProp(double value, DimStyleProp prop, DgnModelP model)
{
    return put(prop, DIMSTYLE_KIND_DISTANCE, bitsOf(value / uorPerMaster(model)));
}

StatusInt DimensionStyle::GetTemplateFlagProp(UInt16& value, DimensionType type, DimStyleProp prop) const
{
    StatusInt st;
    const Value* v = held(prop, DIMSTYLE_KIND_TEMPLATEFLAG, &st);
    if (st == SUCCESS && !hasTemplate(type))
        return DIMSTYLE_STATUS_BadKind;
    if (!v)
        return st;
    auto it = v->flags.find(int(type));
    if (it == v->flags.end())
        return DIMSTYLE_STATUS_NotHeld;
    value = it->second;
    return SUCCESS;
}

// Adds or replaces the flag of one dimension type; flags of other types under the same property
// stay.
StatusInt DimensionStyle::SetTemplateFlagProp(UInt16 value, DimensionType type, DimStyleProp prop)
{
    if (kindOf(prop) != DIMSTYLE_KIND_TEMPLATEFLAG || !hasTemplate(type))
        return DIMSTYLE_STATUS_BadKind;
    Value& v = m_values[prop];
    v.kind = DIMSTYLE_KIND_TEMPLATEFLAG;
    v.flags[int(type)] = value;
    return SUCCESS;
}

StatusInt DimensionStyle::GetStringProp(WString& value, DimStyleProp prop) const
{
    StatusInt st;
    if (const Value* v = held(prop, DIMSTYLE_KIND_MSWCHAR, &st))
        value.assign(v->text);
    return st;
}

StatusInt DimensionStyle::SetStringProp(const MSWChar* value, DimStyleProp prop)
{
    if (kindOf(prop) != DIMSTYLE_KIND_MSWCHAR)
        return DIMSTYLE_STATUS_BadKind;
    Value& v = m_values[prop];
    v.kind = DIMSTYLE_KIND_MSWCHAR;
    // A null value is stored as an empty text, so the property counts as held afterwards.
    v.text = value ? value : L"";
    return SUCCESS;
}

/* ---- property masks ---- */

StatusInt DimensionStyle::GetTextStyleProp(UInt32& styleId, DimStyleProp prop) const
{
    if (prop == DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE)
    {
        StatusInt st;
        if (const Value* v = held(prop, KIND_TEXTSTYLE, &st))
            styleId = UInt32(v->bits);
        return st;
    }
    // The other property that names a text style is a plain integer, so it goes through the
    // integer getter and its id is converted.
    if (prop != DIMSTYLE_PROP_Text_TextStyleID_INTEGER)
        return DIMSTYLE_STATUS_BadKind;
    int id = 0;
    StatusInt st = GetIntegerProp(id, prop);
    if (st == SUCCESS)
        styleId = UInt32(id);
    return st;
}

StatusInt DimensionStyle::SetTextStyleProp(UInt32 styleId, DimStyleProp prop)
{
    if (prop != DIMSTYLE_PROP_Text_TextStyleID_INTEGER && prop != DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE)
        return DIMSTYLE_STATUS_BadKind;
    // Id 0 stands for no text style and is let through; other ids must be in the file's text style
    // table.
    if (styleId && !findNumberedEntry(m_file, DGNTABLE_TextStyle, styleId))
        return MDLERR_NOTFOUND;
    if (prop == DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE)
        return put(prop, KIND_TEXTSTYLE, styleId);
    return SetIntegerProp(int(styleId), prop);
}

StatusInt DimensionStyle::SetTextStyleProp(const DgnTextStyle& textStyle, DimStyleProp prop)
{
    // Only the TEXTSTYLE property passes, as put compares kinds; the integer id property gets
    // BadKind here, unlike in the overload taking an id.
    return put(prop, KIND_TEXTSTYLE, textStyle.GetID());
}

// Rebuilds both definitions from six numbers: system, numerator and denominator of the master
// unit, then the same for the sub unit. Neither output is touched unless all six are there.
StatusInt DimensionStyle::GetUnitsProp(UnitDefinition& master, UnitDefinition& sub, DimStyleProp prop) const
{
    StatusInt st;
    const Value* v = held(prop, KIND_UNITS, &st);
    if (!v || v->numbers.size() != 6)
        return v ? DIMSTYLE_STATUS_NotHeld : st;
    master = UnitDefinition{int(v->numbers[0]), v->numbers[1], v->numbers[2]};
    sub = UnitDefinition{int(v->numbers[3]), v->numbers[4], v->numbers[5]};
    return SUCCESS;
}

StatusInt DimensionStyle::SetUnitsProp(const UnitDefinition& master, const UnitDefinition& sub, DimStyleProp prop)
{
    if (kindOf(prop) != KIND_UNITS)
        return DIMSTYLE_STATUS_BadKind;
    Value& v = m_values[prop];
    v.kind = KIND_UNITS;
    // The unit system is an integer kept as a double so that all six numbers share one list;
    // GetUnitsProp converts it back.
    v.numbers = {double(master.system), master.numerator, master.denominator,
                 double(sub.system), sub.numerator, sub.denominator};
    return SUCCESS;
}

DimStylePropMaskPtr DimStylePropMask::CreatePropMask()
{
    return std::make_shared<DimStylePropMask>();
}

bool DimStylePropMask::GetPropertyBit(DimStyleProp prop) const
{
    return m_bits.count(prop) != 0;
}

StatusInt DimStylePropMask::SetPropertyBit(DimStyleProp prop, bool value)
{
    // Numbers that are no property are refused, so the mask holds only real ones.
    // mdlDim_getOverrides leans on this when it feeds in numbers from a record.
    if (kindOf(prop) == DIMSTYLE_KIND_NONE)
        return DIMSTYLE_STATUS_BadKind;
    if (value)
        m_bits.insert(prop);
    else
        m_bits.erase(prop);
    return SUCCESS;
}

/* ---- dimension elements ---- */

namespace dgn {

/* the record's linkage area; false when the element is no readable dimension */
bool dimensionArea(const MSElement* el, UInt32* linkStart, UInt32* linkEnd)
{
    if (!el || rd16(el->bytes) != DIMENSION_ELM)
        return false;
    const UInt8* rec = el->bytes;
    // Both counts are in 16-bit words: the record's whole length, and the offset at which its
    // linkages begin.
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    if (words * 2 < 112 || checkRecord(rec, UInt64(words) * 2))
        return false;
    // An offset of 0, or one not below the record's length, means no linkages: the body fills the
    // record and the area is empty. With 90 words and an offset of 80, the area runs from byte 160
    // to 180.
    UInt32 bodyEnd = (attr && attr < words ? attr : words) * 2;
    bool d3 = (rd16(rec + 2) & ELMHDR_GRAPHIC) && (rd16(rec + 40) & ELMPROP_3D);
    // The points must end before the linkages begin. Two 3-D points reach 112 + 2 * 24 = 160, two
    // 2-D points 112 + 2 * 16 = 144. Callers may therefore read the counted points without another
    // test.
    if (112 + UInt32(rd16(rec + 110)) * (d3 ? 24 : 16) > bodyEnd)
        return false;
    *linkStart = bodyEnd;
    *linkEnd = words * 2;
    return true;
}

/* the next linkage of that id from *at on, its offset; 0 when none is left */
UInt32 nextLinkage(const UInt8* rec, UInt32* at, UInt32 end, UInt16 id, UInt32 minBytes)
{
    // A linkage header takes 4 bytes, so fewer than that at the end hold no linkage. A caller
    // starts at the area's start and passes the same at again to go on after a hit.
    while (*at + 4 <= end)
    {
        UInt32 here = *at;
        // A length of 0 words would leave at in place and loop forever, so the walk steps 8 bytes
        // on instead.
        int n = mdlLinkage_getWords(reinterpret_cast<const LinkageHeader*>(rec + here));
        *at += UInt32(n ? n : 4) * 2;
        // minBytes counts the header too, so a caller can read its fixed fields without checking
        // the length again.
        if (rd16(rec + here + 2) == id && UInt32(n) * 2 >= minBytes)
            return here;
    }
    return 0;
}

} // namespace dgn

namespace {

/* the element's own font, when it keeps one */
bool ownFont(const MSElement* el, UInt32 start, UInt32 end, UInt32* font)
{
    // The mask at byte 4 tells which fields are held and the font is at byte 8, so 12 bytes are
    // enough. Only the first fitting linkage is looked at.
    UInt32 at = start, l = nextLinkage(el->bytes, &at, end, LINKAGEID_DimTextParams, 12);
    if (!l || !(rd32(el->bytes + l + 4) & (1u << DIMTEXTPARAM_FONT)))
        return false;
    *font = rd32(el->bytes + l + 8);
    return true;
}

/* the element's own text colour, when it keeps one */
bool ownColor(const MSElement* el, UInt32 start, UInt32 end, UInt32* color)
{
    // The colour follows the font at byte 12, so 16 bytes are needed; the 12-byte linkage made by
    // fontLinkage holds none.
    UInt32 at = start, l = nextLinkage(el->bytes, &at, end, LINKAGEID_DimTextParams, 16);
    if (!l || !(rd32(el->bytes + l + 4) & (1u << DIMTEXTPARAM_COLOR)))
        return false;
    *color = rd32(el->bytes + l + 12);
    return true;
}


} // namespace

namespace dgn {

DgnFileP fileOf(DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    return m ? m->file : nullptr;
}

UInt32 styleLink(const MSElement* el)
{
    // The 32-bit id is kept as two 16-bit halves, the low one first: 1 at byte 104 and 2 at byte
    // 106 make 0x20001. Read it only after dimensionArea has accepted the element.
    return UInt32(rd16(el->bytes + 104)) | UInt32(rd16(el->bytes + 106)) << 16;
}

} // namespace dgn

namespace {

/* the text-parameter linkage holding a font: u16 length, u16 id, u32 held, u32 font */
void fontLinkage(UInt8 out[12], UInt32 font)
{
    // Laid out as ownFont reads it, with only the font's bit in the mask.
    std::memset(out, 0, 12);
    mdlLinkage_setWords(reinterpret_cast<LinkageHeader*>(out), 6);
    wr16(out + 2, LINKAGEID_DimTextParams);
    wr32(out + 4, 1u << DIMTEXTPARAM_FONT);
    wr32(out + 8, font);
}

} // namespace

StatusInt mdlDim_getParam(void* out, const MSElement* dim, DgnModelRefP model, int param)
{
    UInt32 start, end;
    // out is untyped: DIMPARAM_KIND fills two ints, DIMPARAM_TEXT a DimTextParams. The caller must
    // pass room for the one it asks for.
    if (!out || (param != DIMPARAM_TEXT && param != DIMPARAM_KIND) || !dimensionArea(dim, &start, &end))
        return MDLERR_BADARG;
    if (param == DIMPARAM_KIND)
    {
        int* kind = static_cast<int*>(out);
        kind[0] = int(rd16(dim->bytes + 108));
        // The first int is the type as stored, the second the kind number of mdlDim_createByKind.
        // Types from AngleAxisX to Note count up from 50, so the one after AngleAxisX gives 51;
        // others are their own kind.
        kind[1] = kind[0] >= int(DimensionType::AngleAxisX) && kind[0] <= int(DimensionType::Note)
                      ? kind[0] - int(DimensionType::AngleAxisX) + 50
                      : kind[0];
        return SUCCESS;
    }
    DimTextParams* p = static_cast<DimTextParams*>(out);
    *p = DimTextParams{0, 0, 0};
    // A colour comes from the element alone, while a font may also come from the named style. held
    // tells the caller which of the fields were filled.
    if (ownColor(dim, start, end, &p->color))
        p->held |= 1u << DIMTEXTPARAM_COLOR;
    // The element's own font wins over that of its named style; the style is loaded only when the
    // element has none.
    if (ownFont(dim, start, end, &p->font))
        p->held |= 1u << DIMTEXTPARAM_FONT;
    else if (DimensionStylePtr named = DimensionStyle::GetByID(styleLink(dim), fileOf(model)))
        if (named->GetFontProp(p->font, DIMSTYLE_PROP_General_Font_FONT) == SUCCESS)
            p->held |= 1u << DIMTEXTPARAM_FONT;
    return SUCCESS;
}

int mdlDim_getNumberOfSegments(const MSElement* dim)
{
    UInt32 start, end;
    if (!dimensionArea(dim, &start, &end))
        return 0;
    int points = rd16(dim->bytes + 110);
    // A segment lies between two neighbouring points: four points make three segments, and one
    // point or none makes zero.
    return points > 1 ? points - 1 : 0;
}

StatusInt mdlDim_getTextDescr(MSElementDescr** out, const MSElement* dim, DgnModelRefP, int segment, int part)
{
    UInt32 start, end;
    if (!out || !dimensionArea(dim, &start, &end))
        return MDLERR_BADARG;
    const UInt8* rec = dim->bytes;
    for (UInt32 at = start, l; (l = nextLinkage(rec, &at, end, LINKAGEID_DimSegmentText, 14)) != 0;)
    {
        UInt32 count = rd16(rec + l + 12);
        // The text must fit its linkage: five units need 14 + 10 = 24 bytes. The first linkage
        // that matches segment and part and passes this test is used.
        if (rd16(rec + l + 4) != segment || rd16(rec + l + 6) != part || 14 + 2 * count > at - l)
            continue;
        std::wstring text;
        for (UInt32 i = 0; i < count; ++i)
            text.push_back(wchar_t(rd16(rec + l + 14 + 2 * i)));
        bool d3 = (rd16(rec + 2) & ELMHDR_GRAPHIC) && (rd16(rec + 40) & ELMPROP_3D);
        DPoint3d origin{0, 0, 0};
        // The text is placed at the dimension's first point, whichever segment it belongs to, or
        // at zero when there are no points.
        if (rd16(rec + 110))
            origin = DPoint3d{rdDouble(rec + 112), rdDouble(rec + 120), d3 ? rdDouble(rec + 128) : 0.0};
        static MSElement textEl;
        StatusInt st = mdlText_create(&textEl, nullptr, text.c_str(), &origin, nullptr, 1.0, 1.0, rd32(rec + l + 8), 0);
        return st == SUCCESS ? mdlElmdscr_new(out, nullptr, &textEl) : st;
    }
    return MDLERR_NOTFOUND;
}

DimensionHandler* DimensionHandler::GetFor(const MSElement* el)
{
    // One handler serves all dimensions, so callers must not delete it. Null for an element that
    // is no dimension.
    static DimensionHandler handler;
    return el && rd16(el->bytes) == DIMENSION_ELM ? &handler : nullptr;
}

// Gives the style the element shows: its named style from the table, overlaid with the font the
// element keeps itself. The result is a separate object, so changing it alters neither the table
// nor the element.
DimensionStylePtr DimensionHandler::GetDimensionStyle(const MSElement* dim, DgnModelRefP model) const
{
    UInt32 start, end, font;
    if (!dimensionArea(dim, &start, &end))
        return nullptr;
    DgnFileP file = fileOf(model);
    DimensionStylePtr style = DimensionStyle::GetByID(styleLink(dim), file);
    if (!style)   /* keeps the link, so applying it back changes no link */
        style = std::make_shared<DimensionStyle>(file, styleLink(dim));
    if (ownFont(dim, start, end, &font))
    {
        style->SetFontProp(font, DIMSTYLE_PROP_General_Font_FONT);
        // Marks the font as the element's own. ApplyDimensionStyle looks for this flag, so reading
        // a style and applying it back keeps the font.
        style->SetBooleanProp(true, DIMSTYLE_PROP_Text_Font_BOOLINT);
    }
    return style;
}

StatusInt DimensionHandler::ApplyDimensionStyle(MSElementDescr** dscr, const DimensionStyle& style, bool final)
{
    UInt32 start, end;
    if (!dscr || !*dscr || !dimensionArea(&(*dscr)->el, &start, &end))
        return MDLERR_BADARG;
    static MSElement work;
    // end is the record's full length in bytes, as dimensionArea returned it, so just the used
    // part of the element is copied.
    std::memcpy(work.bytes, (*dscr)->el.bytes, end);
    // Written in the two halves styleLink reads. Id 0 unlinks the element from a named style.
    wr16(work.bytes + 104, UInt16(style.GetID()));
    wr16(work.bytes + 106, UInt16(style.GetID() >> 16));
    bool on = false;
    UInt32 font = 0;
    // A font stays on the element only for a final call with a style that marks it as own and
    // holds one. Otherwise the font is left to the named style.
    bool keep = final && style.GetBooleanProp(on, DIMSTYLE_PROP_Text_Font_BOOLINT) == SUCCESS && on &&
                style.GetFontProp(font, DIMSTYLE_PROP_General_Font_FONT) == SUCCESS;
    UInt32 at = start, l = nextLinkage(work.bytes, &at, end, LINKAGEID_DimTextParams, 12);
    if (keep && l)
    {
        /* rewritten in place, so the record keeps its size */
        wr32(work.bytes + l + 4, rd32(work.bytes + l + 4) | 1u << DIMTEXTPARAM_FONT);
        wr32(work.bytes + l + 8, font);
    }
    else
    {
        // Reached when there is no font to keep, or no linkage to keep it in. In the second case a
        // new one is appended.
        mdlLinkage_deleteFromElement(&work, LINKAGEID_DimTextParams);
        UInt8 linkage[12];
        fontLinkage(linkage, font);
        if (keep && mdlElement_appendAttributes(&work, 12, linkage) != SUCCESS)
            return MDLERR_ELEMENTTOOLARGE;
    }
    return mdlElmdscr_replaceElement(dscr, &work);
}

namespace {

/* the descriptor's dimension with its linkage of that id replaced by data (none when empty) */
StatusInt replaceDimLinkage(MSElementDescr** dscr, UInt16 id, const std::vector<UInt8>& data)
{
    UInt32 start, end;
    if (!dscr || !*dscr || !dimensionArea(&(*dscr)->el, &start, &end))
        return MDLERR_BADARG;
    std::vector<UInt8> linkage;
    if (!data.empty())
    {
        // Header plus data, rounded up to whole 16-bit words: 5 bytes of data take 4 + 6 = 10
        // bytes, or 5 words. The padding byte is zero.
        linkage.assign(4 + ((data.size() + 1) & ~size_t(1)), 0);
        if (mdlLinkage_setWords(reinterpret_cast<LinkageHeader*>(linkage.data()), int(linkage.size() / 2)) != SUCCESS)
            return MDLERR_ELEMENTTOOLARGE;
        wr16(linkage.data() + 2, id);
        std::memcpy(linkage.data() + 4, data.data(), data.size());
    }
    static MSElement work;
    // The old linkage is removed before the new one is appended, so the record does not hold both.
    // All of it happens on the copy, so a failure up to here leaves the descriptor as it was.
    std::memcpy(work.bytes, (*dscr)->el.bytes, end);
    mdlLinkage_deleteFromElement(&work, id);
    if (!linkage.empty() && mdlElement_appendAttributes(&work, int(linkage.size()), linkage.data()) != SUCCESS)
        return MDLERR_ELEMENTTOOLARGE;
    return mdlElmdscr_replaceElement(dscr, &work);
}

/* the data of the dimension's linkage of that id (at least minBytes), or null */
const UInt8* dimLinkage(const MSElement* dim, UInt16 id, UInt32 minBytes, UInt32* bytes)
{
    UInt32 start, end;
    if (!dimensionArea(dim, &start, &end))
        return nullptr;
    UInt32 at = start, l = nextLinkage(dim->bytes, &at, end, id, minBytes);
    if (!l)
        return nullptr;
    *bytes = at - l - 4;
    return dim->bytes + l + 4;
}

// Two bits tell an extension line switched off (1) from one switched on (3) and from one never set
// (0).
const UInt8 EXTLINE_KEPT = 1, EXTLINE_ON = 2;

} // namespace

// Stores the mask on the element as a count and the property numbers in rising order. A null or
// empty mask leaves the data empty, which removes the linkage.
StatusInt mdlDim_setOverrides(MSElementDescr** dscr, const DimStylePropMask* mask)
{
    std::vector<UInt8> data;
    if (mask)
        for (int prop = 1; prop <= kLastProp; ++prop)
            if (mask->GetPropertyBit(DimStyleProp(prop)))
            {
                if (data.empty())
                    data.resize(2);
                data.push_back(UInt8(prop));
                data.push_back(UInt8(prop >> 8));
            }
    // The count is filled in last, from the size: three properties make 2 + 6 = 8 bytes, and 8 / 2
    // - 1 = 3.
    if (!data.empty())
        wr16(data.data(), UInt16(data.size() / 2 - 1));
    return replaceDimLinkage(dscr, LINKAGEID_DimOverrides, data);
}

// Adds the element's overrides to the mask without clearing bits already set, so pass a fresh mask
// to get the element's alone. An element without overrides is still a success.
StatusInt mdlDim_getOverrides(DimStylePropMask* mask, const MSElement* dim)
{
    UInt32 bytes = 0;
    if (!mask || !DimensionHandler::GetFor(dim))
        return MDLERR_BADARG;
    // The minimum of 6 bytes is the 4-byte header and the count. The loop then stops at the stored
    // count or at the linkage's end, whichever comes first.
    const UInt8* data = dimLinkage(dim, LINKAGEID_DimOverrides, 6, &bytes);
    if (data)
        for (UInt32 i = 0, n = rd16(data); i < n && 2 + 2 * i + 2 <= bytes; ++i)
            mask->SetPropertyBit(DimStyleProp(rd16(data + 2 + 2 * i)), true);
    return SUCCESS;
}

// Switches the extension line at one point, or at all points when point is -1. The linkage is
// rewritten whole, as a count and one state byte per point.
StatusInt mdlDim_setExtensionLine(MSElementDescr** dscr, int point, bool on)
{
    UInt32 start, end, bytes = 0;
    if (!dscr || !*dscr || !dimensionArea(&(*dscr)->el, &start, &end))
        return MDLERR_BADARG;
    int points = rd16((*dscr)->el.bytes + 110);
    if (point < -1 || point >= points)
        return MDLERR_BADARG;
    std::vector<UInt8> data(2 + points, 0);
    wr16(data.data(), UInt16(points));
    // Earlier states are carried over first, so setting one point does not lose the others. The
    // old list may be shorter or longer than the present points; only the common part is copied,
    // and new points start as never set.
    if (const UInt8* old = dimLinkage(&(*dscr)->el, LINKAGEID_DimExtensionLines, 6, &bytes))
        for (int i = 0; i < points && i < rd16(old) && UInt32(2 + i) < bytes; ++i)
            data[2 + i] = old[2 + i];
    for (int i = 0; i < points; ++i)
        if (point == -1 || point == i)
            data[2 + i] = UInt8(EXTLINE_KEPT | (on ? EXTLINE_ON : 0));
    return replaceDimLinkage(dscr, LINKAGEID_DimExtensionLines, data);
}

// Answers only for a line set on the element. One never set, or beyond the stored list, gives
// MDLERR_NOTFOUND and leaves on unchanged, so the caller can fall back to the style.
StatusInt mdlDim_getExtensionLine(bool* on, const MSElement* dim, int point)
{
    UInt32 bytes = 0;
    if (!on || !DimensionHandler::GetFor(dim) || point < 0 || point >= rd16(dim->bytes + 110))
        return MDLERR_BADARG;
    const UInt8* data = dimLinkage(dim, LINKAGEID_DimExtensionLines, 6, &bytes);
    if (!data || point >= rd16(data) || UInt32(2 + point) >= bytes || !(data[2 + point] & EXTLINE_KEPT))
        return MDLERR_NOTFOUND;
    *on = (data[2 + point] & EXTLINE_ON) != 0;
    return SUCCESS;
}

namespace hostTesting {

void resetDimensionStyles()
{
    // Drops the active style and all per-file settings together, so one test's styles do not show
    // up in the next.
    activeDimStyles() = ActiveDimStyles{};
}

StatusInt addDimensionSegmentText(MSElement* dim, int segment, int part, UInt32 font, const std::wstring& text)
{
    UInt32 start, end;
    if (!dim || !dimensionArea(dim, &start, &end))
        return MDLERR_BADARG;
    // The fixed fields take 14 bytes and the total is rounded up to a multiple of 4: four
    // characters need 14 + 8 = 22 and get 24. The text's own count at byte 12 keeps the padding
    // out of it when read.
    std::vector<UInt8> l((14 + 2 * text.size() + 3) & ~size_t(3));
    if (mdlLinkage_setWords(reinterpret_cast<LinkageHeader*>(l.data()), int(l.size() / 2)) != SUCCESS)
        return MDLERR_BADARG;   /* longer than a linkage can be */
    wr16(l.data() + 2, LINKAGEID_DimSegmentText);
    wr16(l.data() + 4, UInt16(segment));
    wr16(l.data() + 6, UInt16(part));
    wr32(l.data() + 8, font);
    wr16(l.data() + 12, UInt16(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        wr16(l.data() + 14 + 2 * i, UInt16(text[i]));
    return mdlElement_appendAttributes(dim, int(l.size()), l.data());
}

} // namespace hostTesting
