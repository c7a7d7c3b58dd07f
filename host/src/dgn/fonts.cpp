/* The fonts of a design file. */
#include <algorithm>
#include <cwctype>
#include <memory>
#include <set>
#include "dgn/dgnInternal.h"
#include "host/testingDgn.h"

using namespace dgn;

namespace {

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
    std::unique_ptr<DgnFont>& font = file->fonts[number];
    if (!font)
        font = std::make_unique<DgnFont>(number, e->name.c_str());
    else
        font->SetName(e->name.c_str());   /* the table entry may have been replaced */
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
