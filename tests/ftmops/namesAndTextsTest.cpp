// Table names a new table may take, the created and modified texts, the dictionary-versions
// text and the feature count a store records.
#include "ftmOpsFixture.h"

namespace ftmopstest {

struct NameCase
{
    const char* name;
    // Further reserved words in one text, separated by semicolons or commas, possibly with blanks
    // around them; null when there are none.
    const char* reserved;
    bool        valid;
    const wchar_t* message;   /* the start of the reason */
};

TEST(FtmTableNames, RefusedWithTheirReason)
{
    const std::wstring tooLong = L"Table name: 'ABCDEFGHIJKLMNOPQRSTUVWXY' is too long.\n\nFeature Tables must be "
                                 L"less than 25 characters, in order to support all database applications. You can "
                                 L"put more information in the 'Description' field if necessary.";
    // The first two rows mark the length limit: 24 letters pass, 25 do not. "user" matches " USER
    // " in the list, so case and surrounding blanks are ignored, while "Users" passes because
    // whole words are compared. "suggested_features" is refused even without a list.
    const NameCase cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWX", nullptr, true, L""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", nullptr, false, tooLong.c_str()},
        {"Kerb Lines", nullptr, false,
         L"Table Name 'Kerb Lines' is invalid.\n\nFeature Table names can not contain a space."},
        {"O'Hara", nullptr, false,
         L"Table Name 'O'Hara' is invalid.\n\nFeature Table names can not contain an apostrophe."},
        {"suggested_features", nullptr, false, L"The Table Name 'suggested_features' is a reserved word in Quillmarsh."},
        {"user", "Log_BatchReport; USER ,Tables", false, L"The Table Name 'user' is a reserved word in Quillmarsh."},
        {"Users", "Log_BatchReport; USER ,Tables", true, L""},
        // the order of the checks: a blank is reported before the length
        {"A B C D E F G H I J K L M N", nullptr, false, L"Table Name 'A B C D E F G H I J K L M N' is invalid."},
    };
    for (const NameCase& c : cases)
    {
        // Filled beforehand, so that a valid name can be seen to leave the caller's message alone.
        TChar message[1024] = TEXT("untouched");
        EXPECT_EQ(c.valid, ftm_isValidTableName(c.name, c.reserved, message, std::size(message))) << c.name;
        std::wstring text(message, message + qxTChar_strlen(message));
        // rfind with position 0 gives 0 only if the text begins with the expected message. A row
        // may therefore hold just the start of the reason.
        if (c.valid)
            EXPECT_EQ(L"untouched", text) << c.name;
        else
            EXPECT_EQ(0u, text.rfind(c.message, 0)) << c.name << ": " << hostTesting::toUtf8(text);
    }
    // The loop above compares beginnings. Here the whole text must match, so nothing may follow
    // the expected message.
    if (sizeof(TChar) == sizeof(wchar_t))
    {
        TChar message[1024];
        ftm_isValidTableName("ABCDEFGHIJKLMNOPQRSTUVWXY", nullptr, message, std::size(message));
        EXPECT_EQ(tooLong, std::wstring(message, message + qxTChar_strlen(message)));
    }
    TChar message[16] = TEXT("untouched");
    // A null name is refused without writing a reason. The comparison covers 10 characters: the
    // nine of "untouched" and its terminator.
    EXPECT_FALSE(ftm_isValidTableName(nullptr, nullptr, message, std::size(message)));
    EXPECT_EQ(0, std::memcmp(message, TEXT("untouched"), 10 * sizeof(TChar)));
}

// The text is divided at " by ", in either case, and the closing full stop is dropped. The second
// row shows that a leading tab is skipped and that a tab ends the user name. Without " by " the
// whole text is the date and the user is empty.
TEST(FtmTexts, StampsSplitIntoDateAndUser)
{
    struct Case { const char* text; const char* date; const char* user; };
    const Case cases[] = {
        {"Mon Jan  1 10:00:00 2024 by Ann Lee.", "Mon Jan  1 10:00:00 2024", "Ann Lee"},
        {"\tMon Jan  1 10:00:00 2024 BY Ann Lee\tlater", "Mon Jan  1 10:00:00 2024", "Ann Lee"},
        {"Mon Jan  1 10:00:00 2024", "Mon Jan  1 10:00:00 2024", ""},
    };
    for (const Case& c : cases)
    {
        char user[128], date[128];
        ASSERT_EQ(0, ftm_splitModifyString(user, date, c.text));
        EXPECT_STREQ(c.date, date) << c.text;
        EXPECT_STREQ(c.user, user) << c.text;
        ASSERT_EQ(0, ftm_splitCreateString(user, date, c.text));
        EXPECT_STREQ(c.user, user);
    }
    char user[128];
    // The text itself could be split; it is the missing date buffer that makes the call fail.
    EXPECT_EQ(QX_ERROR, ftm_splitCreateString(user, nullptr, "x by y."));
}

TEST(FtmTexts, DictionaryVersionsOfTheSelectedTables)
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    // Appends a copy of the record, so the list keeps the order of the calls: ROADS is member 1,
    // RAIL 2 and BUILDINGS 3.
    auto add = [list](const char* name, const char* version, bool selected) {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        std::strcpy(info.cVersionA, version);
        info.biSelected = selected;
        qxList_insertAfterMemberIndex(list, -1, 1, &info);
    };
    add("ROADS", "1.2", true);
    add("RAIL", "3.0", false);
    add("BUILDINGS", "", true);
    char out[1024];
    // RAIL is left out because it is not selected, and the separator goes only between items
    // written. An empty version is replaced by "[Unspecified Version]".
    EXPECT_EQ(0, ftm_buildSelectedDictVersString(list, out, sizeof out));
    EXPECT_STREQ("ROADS: v1.2,\nBUILDINGS: [Unspecified Version]", out);

    // an item that does not fit is left out whole
    char text[20] = "ROADS: v1.2";
    // The text already uses 11 characters. The separator and the BUILDINGS item need 34 more, far
    // beyond the 20 of the buffer, so the call must fail and leave the text as it was.
    EXPECT_EQ(QX_ERROR, ftm_addTableToDictVerDescription(text, sizeof text,
                                                         static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, 3))));
    EXPECT_STREQ("ROADS: v1.2", text);
    qxList_destroy(&list);
}

// The versions text fits whole, or leaves out whole items and says so: never an item cut
// inside its name or version.
TEST(FtmTexts, DictionaryVersionsFitWholeOrLeaveOutWholeItems)
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    for (const char* name : {"ROADS", "BUILDINGS"})
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        std::strcpy(info.cVersionA, "1.2");
        info.biSelected = 1;
        qxList_insertAfterMemberIndex(list, -1, 1, &info);
    }
    // The text has 11 + 2 + 15 = 28 characters, so a buffer of 29 holds it with its terminator.
    // With 28 the second item is dropped together with its separator, and the call reports
    // QX_ERROR.
    const std::string whole = "ROADS: v1.2,\nBUILDINGS: v1.2";
    struct Case { const char* what; int max; int status; const char* text; } cases[] = {
        {"fits exactly", int(whole.size()) + 1, 0, whole.c_str()},
        {"one over", int(whole.size()), QX_ERROR, "ROADS: v1.2"},
    };
    // ftm_getCurrentDictVersions takes no list and works on the one in gSettings, so the test list
    // is put there for the time of the loop.
    QXLIB_LINKEDLISTNODE* loaded = gSettings.tableList;
    gSettings.tableList = list;
    for (const Case& c : cases)
    {
        // Filled with 'x', so the terminator that the comparison relies on must come from the call
        // itself.
        std::vector<char> out(c.max + 8, 'x');
        EXPECT_EQ(c.status, ftm_buildSelectedDictVersString(list, out.data(), c.max)) << c.what;
        EXPECT_STREQ(c.text, out.data()) << c.what;
        std::vector<wchar_t> wide(c.max + 8, L'x');
        EXPECT_EQ(c.status, ftm_getCurrentDictVersions(wide.data(), c.max)) << c.what;
        EXPECT_EQ(hostTesting::fromUtf8(c.text), std::wstring(wide.data())) << c.what;
    }
    // Put back before the test list is destroyed; otherwise gSettings would keep a pointer to
    // freed memory.
    gSettings.tableList = loaded;
    qxList_destroy(&list);
}

using FtmRowCount = NativeStore;

// ROADS has 4 features in the fixture's store and RAIL has no dictionary there. The last check
// shows that the login is needed too: the file is still present, yet the count is 0. SetUp sets
// the flag again for the next test.
TEST_F(FtmRowCount, NativeCountComesFromTheDictionaryHeader)
{
    EXPECT_EQ(4, ftm_getNumTableRows("ROADS"));
    EXPECT_EQ(0, ftm_getNumTableRows("RAIL"));
    gSettings.login.bDisciplineLoggedIn = false;
    EXPECT_EQ(0, ftm_getNumTableRows("ROADS"));
}

} // namespace ftmopstest
