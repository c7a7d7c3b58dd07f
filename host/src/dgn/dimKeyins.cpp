/* The host's dimension key-ins whose effect the product reads back. "DIMSTYLESET TEXT
   TEXTSTYLE "<name>"" gives the active dimension style the named text style's id (0 for
   "Style (none)"); a name the active file lacks changes nothing. */
#include <cwctype>
#include "mdlDimStyle.h"
#include "mdlTextStyle.h"
#include "ui/ui.h"

namespace {

bool startsWithWord(const std::wstring& text, size_t* at, const wchar_t* word)
{
    while (*at < text.size() && iswspace(text[*at]))
        ++*at;
    size_t n = std::wcslen(word);
    if (text.size() - *at < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (wchar_t(towupper(text[*at + i])) != word[i])
            return false;
    *at += n;
    return *at == text.size() || iswspace(text[*at]);
}

void textStyleOfDimStyle(const std::wstring& statement)
{
    size_t at = 0;
    if (!startsWithWord(statement, &at, L"DIMSTYLESET") || !startsWithWord(statement, &at, L"TEXT") ||
        !startsWithWord(statement, &at, L"TEXTSTYLE"))
        return;
    size_t open = statement.find(L'"', at), close = open == std::wstring::npos ? open : statement.find(L'"', open + 1);
    DimensionStylePtr active = DimensionStyle::GetActive();
    if (close == std::wstring::npos || !active)
        return;
    std::wstring name = statement.substr(open + 1, close - open - 1);
    UInt32 id = 0;
    if (name != L"Style (none)")
    {
        MdlTextStyle* style = nullptr;
        if (mdlTextStyle_getByName(&style, &id, name.c_str(), nullptr, false) != SUCCESS)
            return;
        mdlTextStyle_free(style);
    }
    active->SetIntegerProp(int(id), DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
}

struct DimKeyins
{
    DimKeyins() { hostUi::registerHostKeyin(L"DIMSTYLESET", textStyleOfDimStyle); }
} gDimKeyins;

} // namespace
