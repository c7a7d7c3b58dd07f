// Random texts made of the characters stored text forms trip over: separators, both quote
// characters, blanks (also at either end), '#', ';', ',', line breaks and non-ASCII
// letters, for round-trip properties of writer and reader pairs.
#pragma once
#include <random>
#include <string>
#include <vector>

namespace qmtest {

struct HazardTexts
{
    std::mt19937 random;
    explicit HazardTexts(unsigned seed) : random(seed) {}

    /* a text of 1..maxLength characters; lineBreaks false leaves CR and LF out */
    std::wstring next(bool lineBreaks, size_t maxLength = 12)
    {
        static const wchar_t kPlain[] = L"aZ09 \t,;#\"'`:=-()\u00e9\u00df\u00c5";
        static const wchar_t kBreaks[] = L"\r\n";
        std::uniform_int_distribution<size_t> length(1, maxLength);
        std::uniform_int_distribution<size_t> pick(0, std::size(kPlain) - 2);
        std::uniform_int_distribution<int>    breakChance(0, 15);
        std::wstring text;
        for (size_t n = length(random); text.size() < n;)
            text += lineBreaks && breakChance(random) == 0 ? kBreaks[text.size() % 2] : kPlain[pick(random)];
        return text;
    }
    /* the texts every property starts with, then random ones */
    std::vector<std::wstring> batch(size_t count, bool lineBreaks)
    {
        std::vector<std::wstring> texts = {L" lead", L"trail ", L"6\" PIPE", L"\"Q\"", L"A,B", L"#1",
                                           L"O'BRIEN", L"a;b", L"\u00c5r\u00f8",  L"\"", L"''"};
        while (texts.size() < count)
            texts.push_back(next(lineBreaks));
        return texts;
    }
};

}   // namespace qmtest
