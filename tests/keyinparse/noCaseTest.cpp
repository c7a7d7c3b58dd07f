// The case-blind comparisons the key-in reader and the row reader use in place of the CRT's:
// every pair must be judged as _wcsicmp and _wcsnicmp judge it, in the C locale and in a
// UTF-8 one, where letters beyond ASCII fold too.
#include <clocale>
#include <cwchar>
#include <gtest/gtest.h>
#include <string>
#include "featureNoCase.h"
#include "winCrt.h"

namespace nocasetest {

struct Pair
{
    const wchar_t* a;
    const wchar_t* b;
};

const Pair kPairs[] = {
    {L"place smartline", L"PLACE SMARTLINE"},
    {L"Feature", L"feature"},
    {L"Feature", L"Description"},
    {L"UserKeyin1", L"USERKEYIN"},
    {L"co=3", L"CO="},
    {L"", L""},
    {L"", L"a"},
    {L"abc", L"abd"},
    {L"[x", L"{x"},              /* signs beside the letters' codes are no case pair */
    {L"@a", L"`A"},
    {L"Z^", L"z~"},
    {L"\u00dcNIC", L"\u00fcnic"},   /* Ü against ü */
    {L"I", L"i"},
    {L"\u0130", L"i"},           /* dotted capital I */
    {L"\u0131", L"I"},           /* dotless small i */
    {L"Quillmarsh DraftCmd PostPlace", L"quillmarsh draftcmd postplace 3"},
    {L"lv=Kerb", L"lv="},
};

class NoCase : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "no locale " << GetParam();
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_P(NoCase, JudgesEveryPairAsTheCrt)
{
    for (const Pair& p : kPairs)
        for (const Pair& q : {p, Pair{p.b, p.a}})
        {
            SCOPED_TRACE(testing::Message() << "\"" << q.a << "\" against \"" << q.b << "\"");
            EXPECT_EQ(_wcsicmp(q.a, q.b) == 0, noCase_equal(q.a, q.b));
            EXPECT_EQ(_wcsnicmp(q.a, q.b, std::wcslen(q.b)) == 0, noCase_startsWith(q.a, q.b));
            for (size_t n = 0; n <= std::wcslen(q.a) + 1; ++n)
                EXPECT_EQ(_wcsnicmp(q.a, q.b, n) == 0, noCase_equalN(q.a, q.b, n)) << "first " << n;
        }
}

INSTANTIATE_TEST_SUITE_P(Locales, NoCase, ::testing::Values("C", "C.UTF-8"));

} // namespace nocasetest
