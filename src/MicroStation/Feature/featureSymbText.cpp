#include <cwchar>
#include <cwctype>
#include "featureSymbText.h"

/* position of the first occurrence of word in text ignoring case, or -1 */
static long findNoCase(const wchar_t* text, const wchar_t* word, size_t textLen, size_t wordLen)
{
    for (size_t i = 0; i + wordLen <= textLen; ++i)
    {
        size_t k = 0;
        while (k < wordLen && std::towlower(text[i + k]) == std::towlower(word[k]))
            ++k;
        if (k == wordLen)
            return long(i);
    }
    return -1;
}

static bool beginsOrEndsWithWord(const wchar_t* text, const wchar_t* word)
{
    if (!text)
        return false;
    size_t textLen = std::wcslen(text), wordLen = std::wcslen(word);
    long at = findNoCase(text, word, textLen, wordLen);
    return at == 0 || (at > 0 && size_t(at) + wordLen == textLen);
}

bool comSymb_isByLevel(const wchar_t* text) { return beginsOrEndsWithWord(text, L"ByLevel"); }

bool comSymb_isByCell(const wchar_t* text) { return beginsOrEndsWithWord(text, L"ByCell"); }
