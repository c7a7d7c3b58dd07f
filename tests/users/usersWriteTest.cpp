// Writing the users file: what is written reads back, a changed byte drops only its user,
// a held file asks to retry, and the login lookup.
#include <cstring>
#include <string>
#include <vector>
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "qxList.h"
#include "users.h"

namespace userswritetest {

UserProfile profile(const char* login, const char* fullName, UInt32 rights)
{
    UserProfile u{};
    std::strcpy(u.cLoginA, login);
    std::strcpy(u.cFullNameA, fullName);
    u.iRights = rights;
    return u;
}

struct UsersWrite : DriveQTest
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(UserProfile), 0, 0, 0);
    QXLIB_LINKEDLISTNODE* read = qxList_create(sizeof(UserProfile), 0, 0, 0);

    void SetUp() override
    {
        DriveQTest::SetUp();
        gSettings.iNonGraphical = 0;
        gSettings.graphicsMode = true;
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();

        UserProfile ann = profile("ann", "Ann Lee", USERS_RIGHT_Report | USERS_RIGHT_LockFeatureTables |
                                                        USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockStandard);
        ann.iPasswordHash = ann.iConfirmHash = 0x9abcdef0;   // written negative
        ann.ulPasswordLength = 7;
        std::strcpy(ann.cDisciplinesA, "Roads,Rail");
        std::strcpy(ann.cLockedTablesA, "Kerbs,Lines");
        std::strcpy(ann.cStandardsA, "Acme Roads,Std 2.1");
        std::strcpy(ann.cReportDatabaseA, "Reports");
        std::strcpy(ann.cWatermarkCellLibA, "$(CELLS)marks.cel");
        std::strcpy(ann.cSignatureCellA, "SIGN");
        UserProfile bob = profile("bob", "Bob Hale", USERS_RIGHT_Administrator | USERS_RIGHT_NativeDiscipline |
                                                         USERS_RIGHT_LockDisciplines | 0x80000000u);
        std::strcpy(bob.cDisciplinesA, "Survey");
        bob.iPasswordHash = bob.iConfirmHash = 42;
        bob.ulPasswordLength = 2;
        UserProfile grp = profile("grp", "", USERS_RIGHT_Group | USERS_RIGHT_Conform);
        for (const UserProfile* u : {&ann, &bob, &grp})
            qxList_insertAfterMemberIndex(list, -1, 1, u);
    }
    void TearDown() override
    {
        qxList_destroy(&list);
        qxList_destroy(&read);
        hostTesting::setFileHeld(L"Q:/users.pwl", false);
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = false;
        DriveQTest::TearDown();
    }
    static const UserProfile& at(QXLIB_LINKEDLISTNODE* l, int i)
    {
        return *static_cast<const UserProfile*>(qxList_getMemberByIndex(l, i));
    }
};

TEST_F(UsersWrite, WhatIsWrittenReadsBackFieldForField)
{
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    ASSERT_EQ(0, users_readPasswordFile(read, L"Q:/users.pwl"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    ASSERT_EQ(3, qxList_getSize(read));
    for (int i = 1; i <= 3; ++i)
    {
        UserProfile expected = at(list, i);
        if (expected.iRights & USERS_RIGHT_Administrator)
            expected.iRights |= USERS_RIGHTS_AdministratorImplied;
        EXPECT_EQ(0, std::memcmp(&expected, &at(read, i), sizeof expected)) << expected.cLoginA;
    }
}

TEST_F(UsersWrite, OneChangedByteDropsThatUserAndKeepsTheOthers)
{
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    std::string text = bytes("users.pwl");
    for (const char* from : {"Bob Hale", "SIGN"})
    {
        SCOPED_TRACE(from);
        std::string changed = text;
        changed[changed.find(from) + 1] ^= 0x01;
        write("users.pwl", changed);
        qxList_deleteAllMembers(read);
        hostTesting::clearMessageBoxes();
        ASSERT_EQ(0, users_readPasswordFile(read, L"Q:/users.pwl"));
        std::vector<std::string> logins;
        for (int i = 1; i <= qxList_getSize(read); ++i)
            logins.push_back(at(read, i).cLoginA);
        std::string dropped = std::strcmp(from, "SIGN") == 0 ? "ann" : "bob";
        std::vector<std::string> expected{"ann", "bob", "grp"};
        std::erase(expected, dropped);
        EXPECT_EQ(expected, logins);
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"has been tampered with"));
    }
}

TEST_F(UsersWrite, AHeldFileAsksToRetry)
{
    hostTesting::setFileHeld(L"Q:/users.pwl", true);
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, users_writePasswordFile(L"Q:/users.pwl", list));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"WARNING: Couldn't write to the user profile file:\n 'Q:/users.pwl'\n\nThe file may be locked by another "
              L"user, or you may not have permissions to write to this directory. Retry ?",
              hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(32768, users_writePasswordFile(nullptr, list));
    EXPECT_EQ(32768, users_writePasswordFile(L"Q:/users.pwl", nullptr));
}

TEST_F(UsersWrite, TheLoginLookupIgnoresCase)
{
    struct Case { const wchar_t* login; const char* found; } cases[] = {
        {L"bob", "bob"}, {L"BOB", "bob"}, {L"Ann", "ann"}, {L"an", nullptr}, {L"", nullptr},
    };
    for (const Case& c : cases)
    {
        const UserProfile* u = users_getProfileFromLoginName(list, c.login);
        EXPECT_EQ(c.found != nullptr, u != nullptr) << hostTesting::toUtf8(c.login);
        if (u && c.found)
        {
            EXPECT_STREQ(c.found, u->cLoginA);
        }
    }
    EXPECT_EQ(nullptr, users_getProfileFromLoginName(nullptr, L"bob"));
    EXPECT_EQ(nullptr, users_getProfileFromLoginName(list, nullptr));
}

} // namespace userswritetest
