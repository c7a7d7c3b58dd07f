// The users list's helpers: the dependencies between rights, lookups by login and full name
// in Windows-1252, name helpers, and the CSV export and import of users.
#include <cstring>
#include <string>
#include <vector>
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "passwordVerifier.h"
#include "users.h"

namespace usershelperstest {

// Value-initialising the profile leaves each text empty and each number zero unless a test sets
// it. The texts are copied with no length check, so a literal passed here must fit its field.
UserProfile person(const char* login, const char* fullName, UInt32 rights = 0)
{
    UserProfile u{};
    std::strcpy(u.cLoginA, login);
    std::strcpy(u.cFullNameA, fullName);
    u.iRights = rights;
    return u;
}

// Each row compares the whole rights word, so a bit wrongly added fails the test just as one
// wrongly left in does. The rows work as chains: Certify with TransientWatermark and
// PlaceCertifyMarkers but no Report loses Certify first, then the watermark that hangs on it, and
// keeps only the markers.
TEST(UsersRights, DependenciesApplyInTheirOrder)
{
    // The order shows in the row with LockFeatureTables alone. That lock is cleared for want of
    // LockDisciplines, and the profile then counts as having no locked tables, so this bit appears
    // in its result. Only the row holding both locks goes without it.
    const UInt32 other = USERS_RIGHT_AddOtherTables;   // every profile without locked tables gets it
    const struct
    {
        const char* name;
        UInt32      in, out;
    } cases[] = {
        {"edit standard shows the standard", USERS_RIGHT_EditStandard,
         USERS_RIGHT_EditStandard | USERS_RIGHT_ViewStandard | other},
        {"suggest needs conform", USERS_RIGHT_SuggestFeature, other},
        {"suggest with conform", USERS_RIGHT_SuggestFeature | USERS_RIGHT_Conform,
         USERS_RIGHT_SuggestFeature | USERS_RIGHT_Conform | other},
        {"locked tables need locked disciplines", USERS_RIGHT_LockFeatureTables, other},
        {"locked tables with locked disciplines", USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockFeatureTables,
         USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockFeatureTables},
        {"auto-start needs drafting", USERS_RIGHT_AutoStartDrafting, other},
        {"certify needs certification markers", USERS_RIGHT_Certify | USERS_RIGHT_Report, USERS_RIGHT_Report | other},
        {"a cleared certify takes the transient watermark with it",
         USERS_RIGHT_Certify | USERS_RIGHT_TransientWatermark | USERS_RIGHT_PlaceCertifyMarkers,
         USERS_RIGHT_PlaceCertifyMarkers | other},
        {"certify with report and markers",
         USERS_RIGHT_Certify | USERS_RIGHT_TransientWatermark | USERS_RIGHT_Report | USERS_RIGHT_PlaceCertifyMarkers,
         USERS_RIGHT_Certify | USERS_RIGHT_TransientWatermark | USERS_RIGHT_Report | USERS_RIGHT_PlaceCertifyMarkers |
             other},
        {"a cleared sign takes the transient signature with it", USERS_RIGHT_Sign | USERS_RIGHT_TransientSignature,
         other},
        {"sign with signature markers",
         USERS_RIGHT_PlaceSignatureMarkers | USERS_RIGHT_Sign | USERS_RIGHT_TransientSignature,
         USERS_RIGHT_PlaceSignatureMarkers | USERS_RIGHT_Sign | USERS_RIGHT_TransientSignature | other},
        {"an administrator brands and may modify branding", USERS_RIGHT_Administrator,
         USERS_RIGHT_Administrator | 0xE000000u | other},
        {"modify branding needs brand", USERS_RIGHT_ModifyBranding, other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, users_applyRightsDependencies(c.in)) << c.name;
}

// Only the first initial is raised to upper case, so "john smith" gives "Js". The initials come
// from the first two words, which makes "Mary Ann Lee" give "MA" and leaves the surname out. An
// empty name succeeds with empty results.
TEST(UsersNames, InitialsFirstNamesAndDisplayNames)
{
    const struct
    {
        const wchar_t *fullName, *initials, *firstName;
    } names[] = {
        {L"john smith", L"Js", L"John"},
        {L"ann", L"A", L"Ann"},
        {L"Mary Ann Lee", L"MA", L"Mary"},
        {L"", L"", L""},
    };
    for (const auto& n : names)
    {
        // The buffers start with text in them, so the empty name passes only if both functions
        // really write an empty string. Three characters hold two initials and the terminator.
        wchar_t initials[3] = L"xx", first[65] = L"x";
        EXPECT_EQ(0, usersFunc_getInitials(initials, n.fullName));
        EXPECT_STREQ(n.initials, initials);
        EXPECT_EQ(0, usersFunc_getFirstName(first, n.fullName));
        EXPECT_STREQ(n.firstName, first);
    }

    // the split gives back what the display name was built from
    const struct
    {
        // The third row fixes the trimming: blanks before the bracket and before its close go, the
        // blank just after the opening bracket stays, and whatever follows the close is ignored.
        // Without a closing bracket the rest of the text is taken.
        const char *text, *name, *extra;
    } splits[] = {
        {"bob (Bob Smith)", "bob", "Bob Smith"},
        {"crew", "crew", ""},
        {"bob  ( Bob Smith  )  tail", "bob", " Bob Smith"},
        {"bob (unclosed", "bob", "unclosed"},
    };
    for (const auto& s : splits)
    {
        // Filled beforehand so that "crew", which has no bracket, must clear the second buffer and
        // not just leave it alone.
        char name[64] = "x", extra[64] = "x";
        EXPECT_EQ(0, users_splitDisplayName(name, extra, s.text));
        EXPECT_STREQ(s.name, name) << s.text;
        EXPECT_STREQ(s.extra, extra) << s.text;
    }
    wchar_t built[64];
    ASSERT_EQ(0, users_buildDisplayName(built, L"bob", L"Bob Smith", 64));
    // Narrows one wide character at a time, which is enough here because the built name is plain
    // ASCII.
    std::string narrow(built, built + std::wcslen(built));
    char name[64], extra[64];
    // Either output may be null when the caller wants only the other half. Both null, or a null
    // text, is an error and gives 32768.
    EXPECT_EQ(0, users_splitDisplayName(name, nullptr, narrow.c_str()));
    EXPECT_EQ(0, users_splitDisplayName(nullptr, extra, narrow.c_str()));
    EXPECT_STREQ("bob", name);
    EXPECT_STREQ("Bob Smith", extra);
    EXPECT_EQ(32768, users_splitDisplayName(nullptr, nullptr, "bob"));
    EXPECT_EQ(32768, users_splitDisplayName(name, extra, nullptr));
}

// The list is made by a member initialiser, so each test starts with an empty one of its own and
// TearDown releases it.
struct UsersList : ::testing::Test
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(UserProfile), 0, 0, 0);
    // Index -1 appends, so members are numbered in the order they are added. The tests pass
    // temporaries that are gone by the next statement, so the list has to hold the profile's bytes
    // and not its address.
    void add(const UserProfile& u) { qxList_insertAfterMemberIndex(list, -1, 1, &u); }
    // Members count from 1. The result is dereferenced unchecked, so the index must lie within the
    // list.
    UserProfile& at(int i) { return *static_cast<UserProfile*>(qxList_getMemberByIndex(list, i)); }
    void TearDown() override { qxList_destroy(&list); }
};

// Runs the same texts through the two list lookups and the two single-profile matchers, so the
// pairs cannot drift apart. A match takes the whole text: "bo" does not find "bob", and "andre"
// without its accent does not find member 2.
TEST_F(UsersList, LookupsIgnoreCaseInWindows1252)
{
    add(person("bob", "Bob Smith"));
    add(person("andr\xe9", "Andr\xe9 L\xe9on"));   // "andré", "André Léon"
    // The empty full name is there for the empty search text, which finds this member by full name
    // but nobody by login.
    add(person("crew", "", USERS_RIGHT_Group));
    const struct
    {
        const wchar_t* text;
        int            byLogin, byFullName;   // 1-based member, 0 none
    } cases[] = {
        {L"BOB", 1, 0},           {L"bob smith", 0, 1},          {L"ANDR\u00c9", 2, 0},
        {L"andr\u00e9 l\u00e9on", 0, 2}, {L"andre", 0, 0},       {L"bo", 0, 0},
        {L"", 0, 3},              {L"\u4e2d", 0, 0},   // no Windows-1252 form
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.text));
        // Addresses are compared, so the lookup must return the member inside the list and not a
        // copy of it.
        EXPECT_EQ(c.byLogin ? &at(c.byLogin) : nullptr, users_getProfileFromLoginName(list, c.text));
        EXPECT_EQ(c.byFullName ? &at(c.byFullName) : nullptr, users_getProfileFromFullName(list, c.text));
        // The matchers are tried on bob alone, so they must give 1 just in the rows that expect
        // member 1 and 0 in the others.
        EXPECT_EQ(c.byLogin == 1 ? 1 : 0, usersFunc_matchLoginName(&at(1), c.text));
        EXPECT_EQ(c.byFullName == 1 ? 1 : 0, usersFunc_matchFullName(&at(1), c.text));
    }
    EXPECT_EQ(nullptr, users_getProfileFromFullName(nullptr, L"Bob Smith"));
    EXPECT_EQ(nullptr, users_getProfileFromFullName(list, nullptr));
}

// Calls the per-member functions the way a walk over the list would, with the count and the group
// string carried from one call to the next.
TEST_F(UsersList, WalksCountLoginsTypesAndGroups)
{
    add(person("bob", "Bob Smith"));
    // Differs from the first login only by case. The lookups above would treat the two as equal,
    // but the count must not: three logins read as bob and two are counted.
    add(person("Bob", "Bob Jones"));
    add(person("crew", "", USERS_RIGHT_Group));
    add(person("bob", "Bob Again"));
    add(person("team", "", USERS_RIGHT_Group | USERS_RIGHT_Conform));

    LoginCount count{"bob", 0};
    // Must start as null: the first group found begins the string and later ones are added behind
    // a semicolon. Members without the group right leave it unchanged yet still return 0, and the
    // caller frees the result.
    wchar_t*   groups = nullptr;
    std::vector<std::wstring> types;
    for (int i = 1; i <= qxList_getSize(list); ++i)
    {
        EXPECT_EQ(0, usersFunc_countNumLoginMatches(&at(i), &count));
        EXPECT_EQ(0, users_buildGroupStringAsList(&at(i), &groups));
        // Stored as a std::wstring at once, because the returned pointer leads to a buffer that
        // the next call can overwrite.
        types.push_back(users_getUserTypeName(&at(i)));
    }
    EXPECT_EQ(2u, count.count);   // exact case
    ASSERT_NE(nullptr, groups);
    EXPECT_STREQ(L"crew;team", groups);
    qxStringDynamic_freeW(&groups);
    EXPECT_EQ((std::vector<std::wstring>{L"User", L"User", L"Group", L"User", L"Group"}), types);
    EXPECT_STREQ(L"Group", users_getUserTypeName(nullptr));   // the buffer as the last call left it
}

// The CSV files, through the layout and password boxes as a user answers them.
struct UsersCsv : DriveQTest
{
    // Shared by the whole suite and attached once; SetUp makes it the current application again
    // before each test.
    static inline MdlDescP app = nullptr;
    QXLIB_LINKEDLISTNODE*  list = qxList_create(sizeof(UserProfile), 0, 0, 0);
    // Three columns, which the import fills with the login, the full name and the user type.
    ListModel*             model = mdlListModel_create(3);

    static void SetUpTestSuite()
    {
        // Static because the application is given its address and goes on being used after this
        // function returns.
        static const MdlResourceTable resources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};
        if (!app)
            app = hostTesting::attachApplication(L"USERSCSVTEST", &resources);
    }
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the Q: drive is there for as
        // long as the test's own set-up and clean-up run.
        DriveQTest::SetUp();
        hostTesting::setCurrentApplication(app);
        // These settings are global and outlive the test, so TearDown switches graphics mode off
        // again.
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearScript();
    }
    void TearDown() override
    {
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        // The model and the list are created anew for each test by their initialisers, so each
        // test has to release its own pair.
        mdlListModel_destroy(model, true);
        qxList_destroy(&list);
        gSettings.graphicsMode = false;
        DriveQTest::TearDown();
    }
    // the next radio box: its title noted, the choice and toggle set, then the button
    void answer(std::vector<std::wstring>& titles, int choice, int toggle = -1, int button = QXLIB_ITEMID_MsgBoxOK)
    {
        // The step is only queued here and runs when the box opens, so answers must be pushed
        // before the import or export call and in the order of its boxes. The titles are held by
        // reference and must outlive that call; the other values are copied.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&titles, choice, toggle, button](MSDialog*) {
            titles.push_back(QXLIB_DIALOG_msgBoxState.title);
            // The radio items have consecutive ids, so choice 0 is the first button and choice 2
            // the third.
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + choice,
                                      L"1");
            // The default of -1 leaves the toggle untouched, for boxes where the test has nothing
            // to set.
            if (toggle >= 0)
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1,
                                          toggle ? L"1" : L"0");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, button);
        });
    }
    UserProfile& at(int i) { return *static_cast<UserProfile*>(qxList_getMemberByIndex(list, i)); }
};

TEST_F(UsersCsv, ExportWritesTheChosenLayout)
{
    UserProfile bob = person("bob", "Bob Smith");
    // As an unsigned number this is 2147483649. The file holds it signed: 2147483649 - 4294967296
    // = -2147483647.
    bob.iPasswordHash = 0x80000001;
    bob.ulPasswordLength = 5;
    qxList_insertAfterMemberIndex(list, -1, 1, &bob);
    UserProfile crew = person("crew", "", USERS_RIGHT_Group);
    qxList_insertAfterMemberIndex(list, -1, 1, &crew);
    // Indexed by the radio choice. An empty full name keeps its separator, so the crew line has
    // the same number of fields as the others.
    const std::string expected[] = {
        "bob, -2147483647, 5\ncrew, 0, 0\n",
        "bob, Bob Smith\ncrew, \n",
        "bob, Bob Smith, -2147483647, 5\ncrew, , 0, 0\n",
    };
    for (int layout = 0; layout < 3; ++layout)
    {
        std::vector<std::wstring> titles;
        answer(titles, layout);
        // Each layout writes over the same file, and the whole content is compared, so nothing of
        // the previous layout may remain.
        EXPECT_EQ(0, users_exportCSVFile(L"Q:/users.csv", list));
        EXPECT_EQ(std::vector<std::wstring>{L"Export Users CSV File"}, titles);
        EXPECT_EQ(expected[layout], bytes("users.csv"));
    }
    std::vector<std::wstring> titles;
    // Cancel must end the export before the file is created, not leave an empty one behind.
    answer(titles, 0, -1, QXLIB_ITEMID_MsgBoxCancel);
    EXPECT_EQ(32768, users_exportCSVFile(L"Q:/other.csv", list));
    EXPECT_FALSE(std::filesystem::exists(dir / "other.csv"));
    EXPECT_EQ(32768, users_exportCSVFile(nullptr, list));
}

TEST_F(UsersCsv, ImportSetsPasswordsByLayoutAndOption)
{
    const UInt32 secret = qxMath_encodeAString("Secret");
    const struct
    {
        const char*  name;
        // The layout answers the first box and the option the second. The second box depends on
        // the layout: where the file has passwords, option 0 reads them as plain and 1 as hashed;
        // with full names only, 0 takes the login, 1 the first name and 2 no password.
        int          layout, option;
        std::string  text;
        const char * login, *fullName;
        // What is hashed depends on the layout. Login with plain password hashes "Secret" as
        // written, while all three fields hash "secret". A login used as password is lower-cased
        // for the hash only: "JSmith" keeps its capitals as login and hashes as "jsmith", length
        // 6.
        UInt32       hash, length;
        const wchar_t* secondTitle;
    } cases[] = {
        {"login and plain password: as written", 0, 0, "bob, Secret\n", "bob", "", secret, 6,
         L"Password Format Options"},
        {"login and hashed password", 0, 1, "bob, -2147483647, 5\n", "bob", "", 0x80000001u, 5,
         L"Password Format Options"},
        {"full name, the login as password", 1, 0, "JSmith, John Smith\n", "JSmith", "John Smith",
         qxMath_encodeAString("jsmith"), 6, L"Default Password Options"},
        {"full name, the first name as password", 1, 1, "jsmith, John Smith\n", "jsmith", "John Smith",
         qxMath_encodeAString("john"), 4, L"Default Password Options"},
        {"full name, no password", 1, 2, "jsmith, John Smith\n", "jsmith", "John Smith", 0, 0,
         L"Default Password Options"},
        {"all three, plain: lower-cased", 2, 0, "bob, Bob Smith, Secret\n", "bob", "Bob Smith",
         qxMath_encodeAString("secret"), 6, L"Password Format Options"},
        {"all three, hashed", 2, 1, "bob, Bob Smith, 42, 2\n", "bob", "Bob Smith", 42, 2, L"Password Format Options"},
        {"blanks, tabs and empty lines", 0, 0, "\n  bob ,\tSecret  \n\n", "bob", "", secret, 6,
         L"Password Format Options"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The import adds to the list it is given, so the members of the previous row must go
        // first.
        qxList_deleteAllMembers(list);
        write("users.csv", c.text);
        std::vector<std::wstring> titles;
        // The toggle is set to 0 because it asks for the selected user's settings, and this import
        // passes no selected user. It passes no list model either.
        answer(titles, c.layout, 0);
        answer(titles, c.option);
        EXPECT_EQ(0, users_importCSVFile(L"Q:/users.csv", list, nullptr, nullptr));
        EXPECT_EQ((std::vector<std::wstring>{L"Import Users CSV File", c.secondTitle}), titles);
        ASSERT_EQ(1, qxList_getSize(list));
        EXPECT_STREQ(c.login, at(1).cLoginA);
        EXPECT_STREQ(c.fullName, at(1).cFullNameA);
        EXPECT_EQ(c.hash, at(1).iPasswordHash);
        // The confirm hash must be set along with the password hash, in the rows without a
        // password too.
        EXPECT_EQ(c.hash, at(1).iConfirmHash);
        EXPECT_EQ(c.length, at(1).ulPasswordLength);
    }
}

// A login or full name holding a comma, a quote or end blanks comes back from the export
// as it was: quoted, with inner quotes doubled. Unquoted files read as before.
TEST_F(UsersCsv, TheImportReadsBackWhatTheExportWrote)
{
    // The last name is wholly in quotes, which tells quotes that belong to the name from those
    // added by the export. By the doubling rule it is written as """Quoted""" and must come back
    // with one quote at each end.
    const char* const fullNames[] = {"Survey, Team 2", "Say \"hi\"", " Blank Lead", "Plain Name", "\"Quoted\""};
    for (const char* fullName : fullNames)
    {
        UserProfile u = person("crew", fullName);
        u.iPasswordHash = 0x80000001;
        u.ulPasswordLength = 5;
        qxList_insertAfterMemberIndex(list, -1, 1, &u);
    }
    // The login needs the same quoting as the full name. This profile also has no password, so a
    // zero hash and length make the round trip too.
    UserProfile comma = person("a,b", "A B");
    qxList_insertAfterMemberIndex(list, -1, 1, &comma);
    std::vector<std::wstring> titles;
    answer(titles, USERS_CSV_LoginFullNamePassword);
    ASSERT_EQ(0, users_exportCSVFile(L"Q:/users.csv", list));
    // Position 0 ties the text to the start of the file, so it also proves that the plain login
    // stays unquoted.
    EXPECT_EQ(0u, bytes("users.csv").find("crew, \"Survey, Team 2\", -2147483647, 5\ncrew, \"Say \"\"hi\"\"\", "))
        << bytes("users.csv");
    EXPECT_NE(std::string::npos, bytes("users.csv").find("\ncrew, Plain Name, -2147483647, 5\n"));

    // Read into a second list, so that the first stays as the expected result and the two can be
    // compared member by member.
    QXLIB_LINKEDLISTNODE* read = qxList_create(sizeof(UserProfile), 0, 0, 0);
    answer(titles, USERS_CSV_LoginFullNamePassword, 0);
    answer(titles, 1);   // hashed
    ASSERT_EQ(0, users_importCSVFile(L"Q:/users.csv", read, nullptr, nullptr));
    ASSERT_EQ(qxList_getSize(list), qxList_getSize(read));
    for (int i = 1; i <= qxList_getSize(list); ++i)
    {
        const auto& wrote = at(i);
        const auto& got = *static_cast<UserProfile*>(qxList_getMemberByIndex(read, i));
        SCOPED_TRACE(wrote.cFullNameA);
        EXPECT_STREQ(wrote.cLoginA, got.cLoginA);
        EXPECT_STREQ(wrote.cFullNameA, got.cFullNameA);
        EXPECT_EQ(wrote.iPasswordHash, got.iPasswordHash);
        EXPECT_EQ(wrote.ulPasswordLength, got.ulPasswordLength);
    }
    qxList_destroy(&read);
}

// A password imported in plain text gets its verifier when the list is saved, as one typed
// in the User Manager; a hashed one has none.
TEST_F(UsersCsv, APlainPasswordImportedGetsItsVerifier)
{
    // A low count keeps the test quick. The setting outlives the test, so the default is put back
    // at the end.
    users_setVerifierIterations(1000);
    // The call that writes the verifiers is given only the list, so the place of the users file
    // has to come from this variable.
    hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/users.pwl", 6);
    write("users.csv", "bob, Secret\n");
    std::vector<std::wstring> titles;
    answer(titles, USERS_CSV_LoginPassword, 0);
    answer(titles, 0);   // plain
    ASSERT_EQ(0, users_importCSVFile(L"Q:/users.csv", list, nullptr, nullptr));
    // The second import adds to the same list, which makes bob member 1 and ann member 2.
    write("users.csv", "ann, -2147483647, 5\n");
    answer(titles, USERS_CSV_LoginPassword, 0);
    answer(titles, 1);   // hashed
    ASSERT_EQ(0, users_importCSVFile(L"Q:/users.csv", list, nullptr, nullptr));
    ASSERT_EQ(0, users_writeVerifiers(list));
    // The verifier keeps the case of the password as it stood in the file. A user without one
    // gives None, which callers can tell from a wrong password.
    EXPECT_EQ(USERS_VERIFIER_Match, users_checkVerifier(&at(1), "Secret"));
    EXPECT_EQ(USERS_VERIFIER_Mismatch, users_checkVerifier(&at(1), "secret"));
    EXPECT_EQ(USERS_VERIFIER_None, users_checkVerifier(&at(2), "x"));
    users_setVerifierIterations(USERS_VERIFIER_DefaultIterations);
    hostTesting::resetCfgVars();
}

TEST_F(UsersCsv, ImportCopiesTheSelectedUsersOtherSettings)
{
    UserProfile selected = person("tmpl", "Template User", USERS_RIGHT_Conform | USERS_RIGHT_LockDisciplines);
    std::strcpy(selected.cDisciplinesA, "Roads");
    // A password that must not be copied. The second box is answered with no password, so finding
    // 99 in an imported user would show that the template's hash came along.
    selected.iPasswordHash = selected.iConfirmHash = 99;
    write("users.csv", "ann, Ann Lee\ncrew, \n");
    std::vector<std::wstring> titles;
    answer(titles, 1, 1);
    answer(titles, 2);
    ASSERT_EQ(0, users_importCSVFile(L"Q:/users.csv", list, &selected, model));
    ASSERT_EQ(2, qxList_getSize(list));
    for (int i = 1; i <= 2; ++i)
    {
        EXPECT_EQ(selected.iRights, at(i).iRights);
        EXPECT_STREQ("Roads", at(i).cDisciplinesA);
        EXPECT_EQ(0u, at(i).iPasswordHash);
    }
    EXPECT_STREQ("crew", at(2).cLoginA);
    EXPECT_STREQ("", at(2).cFullNameA);
    ASSERT_EQ(2, mdlListModel_getRowCount(model));
    // Rows and columns of the model count from 0, unlike the members of the list.
    auto cell = [this](int row, int column) {
        return std::wstring(mdlListCell_getDisplayText(
            mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), column)));
    };
    EXPECT_EQ(L"ann", cell(0, 0));
    EXPECT_EQ(L"Ann Lee", cell(0, 1));
    EXPECT_EQ(L"User", cell(0, 2));

    // the toggle on and nobody selected: nothing is imported
    titles.clear();
    answer(titles, 1, 1);
    answer(titles, 0);
    EXPECT_EQ(32768, users_importCSVFile(L"Q:/users.csv", list, nullptr, model));
    EXPECT_EQ(2, qxList_getSize(list));
    // SetUp cleared the boxes, so a count of one also proves that the successful import before
    // this showed none.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(4, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"WARNING: No user is currently selected in the List Box", hostTesting::messageBoxes()[0].text);

    // a layout box left with Cancel
    titles.clear();
    answer(titles, 1, 0, QXLIB_ITEMID_MsgBoxCancel);
    EXPECT_EQ(32768, users_importCSVFile(L"Q:/users.csv", list, &selected, model));
    // Just one title was noted: after Cancel in the layout box the password box does not open.
    EXPECT_EQ(1u, titles.size());
    EXPECT_EQ(2, qxList_getSize(list));
}

} // namespace usershelperstest
