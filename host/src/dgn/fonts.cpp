/* The fonts of a design file. */
#include <algorithm>
#include <cwctype>
#include <memory>
#include <set>
#include <vector>
#include "dgn/dgnInternal.h"
#include "host/testingDgn.h"
#include "host/testingLineStyle.h"

using namespace dgn;

namespace {

// Finds fonts by number or name, in a file's font table or in a process-wide list of system fonts,
// and adds table entries for fonts a file lacks. Names are compared in lower case. GetFontByNumber
// makes the DgnFont of a table entry on demand, keeps it in the file and refreshes it from the
// entry at each call; the searches by name and for a number both go through it. The set of missing
// names and the system list are static and are filled by the hostTesting functions.
std::set<std::wstring>& missingFonts()
{
    static std::set<std::wstring> names;
    return names;
}

std::wstring lowered(const MSWChar* name)
{
    std::wstring s = name ? name : L"";
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(c));
    return s;
}

} // namespace

bool DgnFont::IsPresent() const
{
    return !missingFonts().count(lowered(m_name.c_str()));
}

DgnFontCP DgnFontManager::GetFontByNumber(UInt32 number, DgnFileP file)
{
    if (!file || !file->tables.count(DGNTABLE_Font))
        return nullptr;
    const auto& table = file->tables[DGNTABLE_Font];
    auto e = std::find_if(table.begin(), table.end(), [number](const TableEntry& t) { return t.id == number; });
    if (e == table.end())
        return nullptr;
    // The file's map owns the font, so repeated calls for a number return the same object and
    // callers must not delete it.
    std::unique_ptr<DgnFont>& font = file->fonts[number];
    if (!font)
        font = std::make_unique<DgnFont>(number, e->name.c_str());
    else
        font->SetName(e->name.c_str());   /* the table entry may have been replaced */
    // The first data byte is the type; no data, or a byte outside 1 to 3, gives None.
    UInt8 kind = e->data.empty() ? 0 : e->data[0];
    font->m_type = kind >= 1 && kind <= 3 ? DgnFontType(kind) : DgnFontType::None;
    return font.get();
}

namespace hostTesting {

void setFontMissing(const std::wstring& name, bool missing)
{
    if (missing)
        missingFonts().insert(lowered(name.c_str()));
    else
        missingFonts().erase(lowered(name.c_str()));
}

} // namespace hostTesting

namespace {

std::vector<std::unique_ptr<DgnFont>>& systemFonts()
{
    static std::vector<std::unique_ptr<DgnFont>> fonts;
    return fonts;
}

bool passes(DgnFontType type, int filter)
{
    // Shx passes on filter bit 2 or 4, TrueType on 8 and other types on 1, so a filter of 10
    // accepts Shx and TrueType but not None.
    int bit = type == DgnFontType::Shx ? 6 : type == DgnFontType::TrueType ? 8 : 1;
    return (filter & bit) != 0;
}

bool sameName(const std::wstring& a, const MSWChar* b) { return lowered(a.c_str()) == lowered(b); }

} // namespace

DgnFontCP DgnFontManager::FindSystemFont(const MSWChar* name, int filter)
{
    if (!name)
        return nullptr;
    for (const auto& f : systemFonts())
        if (passes(f->GetType(), filter) && sameName(f->GetName(), name))
            return f.get();
    return nullptr;
}

DgnFontCP DgnFontNumMap::FindFontByName(const MSWChar* name, int filter) const
{
    if (!m_file || !name || !m_file->tables.count(DGNTABLE_Font))
        return nullptr;
    for (const TableEntry& e : m_file->tables[DGNTABLE_Font])
        if (sameName(e.name, name))
        {
            DgnFontCP font = DgnFontManager::GetFontByNumber(e.id, m_file);
            // A match of an unwanted type does not end the search, since a later entry may have
            // the same name and another type.
            if (font && passes(font->GetType(), filter))
                return font;
        }
    return nullptr;
}

StatusInt DgnFontNumMap::GetFontNumber(UInt32& number, DgnFontCR font, bool add)
{
    if (!m_file)
        return MDLERR_BADARG;
    UInt32 next = 1;
    for (const TableEntry& e : m_file->tables[DGNTABLE_Font])
    {
        // Ends one above the highest id: ids 1, 4 and 2 take it from 1 to 2, 5 and 5.
        next = std::max(next, e.id + 1);
        DgnFontCP own = DgnFontManager::GetFontByNumber(e.id, m_file);
        if (own && own->GetType() == font.GetType() && sameName(e.name, font.GetName()))
        {
            number = e.id;
            return SUCCESS;
        }
    }
    if (!add)
        return MDLERR_NOTFOUND;
    UInt8 kind = UInt8(font.GetType());
    // Kind 0 is stored as an entry without data, which GetFontByNumber reads back as None.
    StatusInt st = mdlDgnFileObj_addTableEntry(m_file, DGNTABLE_Font, next, font.GetName(), &kind, kind ? 1 : 0);
    if (st == SUCCESS)
        number = next;
    return st;
}

namespace hostTesting {

void addSystemFont(const std::wstring& name, DgnFontType type)
{
    systemFonts().push_back(std::make_unique<DgnFont>(0, name.c_str(), type));
}

// Destroys the fonts, so pointers from FindSystemFont must not be used afterwards.
void clearSystemFonts() { systemFonts().clear(); }

} // namespace hostTesting
