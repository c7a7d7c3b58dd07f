// A user's display name: the login with the full name in parentheses.
#include <string>
#include <gtest/gtest.h>
#include "users.h"

namespace displaynametest {

// Runs users_buildDisplayName over a table of name, extra and size, comparing status and text,
// then once without an output buffer.
TEST(UsersDisplayName, NameAndExtraInParentheses)
{
    // size counts the terminator: 8 leaves seven characters, "jo (Jo ", and cutting still reports
    // success.
    struct Case { const wchar_t *name, *extra; size_t size; int status; const wchar_t* out; } cases[] = {
        {L"jo", L"Jo Smith", 64, QX_SUCCESS, L"jo (Jo Smith)"},
        {L"jo", L"", 64, QX_SUCCESS, L"jo"},
        {L"jo", nullptr, 64, QX_SUCCESS, L"jo"},
        {L"", L"Jo Smith", 64, QX_SUCCESS, L" (Jo Smith)"},
        {L"", L"", 64, QX_ERROR, L""},
        {nullptr, nullptr, 64, QX_ERROR, L""},
        {L"jo", L"Jo Smith", 8, QX_SUCCESS, L"jo (Jo "},   // cut to the room
    };
    for (const Case& c : cases)
    {
        // Filled beforehand, so the QX_ERROR rows prove that the buffer is emptied, not just left
        // alone.
        wchar_t out[64] = L"old";
        EXPECT_EQ(c.status, users_buildDisplayName(out, c.name, c.extra, c.size)) << c.out;
        EXPECT_EQ(std::wstring(c.out), out);
    }
    EXPECT_EQ(QX_ERROR, users_buildDisplayName(nullptr, L"jo", L"Jo", 8));
}

} // namespace displaynametest
