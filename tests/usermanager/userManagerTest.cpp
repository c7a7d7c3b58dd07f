// The User Manager: new profiles, the rights dependencies on display, validation, Save,
// Cancel and Delete, and the password items.
#include <algorithm>
#include <fstream>
#include "common/itemMessage.h"
#include "passwordVerifier.h"
#include "userManagerFixture.h"

namespace usermanagertest {

// ---- opening ----

TEST_F(UserManagerTest, OpeningSelectsTheOwnRowAndLimitsOtherUsersToTheirPassword)
{
    // admin is the state expected of the items that only an administrator may use.
    struct Case
    {
        UInt32 rights;
        bool   admin;
    };
    for (const Case& c : {Case{USERS_RIGHT_Administrator | USERS_RIGHT_UserManager, true},
                          Case{USERS_RIGHT_UserManager, false}})
    {
        SCOPED_TRACE(c.admin ? "administrator" : "user manager right only");
        gSettings.currentUser.iRights = c.rights;
        // The own row is ANN here and ann in other tests, so it is found without regard to case.
        // It stands in the middle so that selecting the first or the last row by default would
        // fail.
        open({profile("al"), profile("ANN", "Ann Lee"), profile("bob")});
        EXPECT_EQ(1, selectedRow());
        EXPECT_STREQ("ANN", gSettings.login.editUser.cLoginA);
        EXPECT_STREQ("There are no new messages in your Inbox.", gSettings.dialog.users.cMailboxA);
        EXPECT_EQ(c.admin, enabled(USERSDIALOG_ITEM_List));
        EXPECT_EQ(c.admin, visible(USERSDIALOG_ITEM_NewUser));
        EXPECT_EQ(c.admin, visible(USERSDIALOG_ITEM_Delete));
        EXPECT_EQ(c.admin, enabled(USERSDIALOG_ITEM_Login));
        EXPECT_EQ(c.admin, enabled(35048));
        // Both kinds of user may change their own password, so these two items do not follow
        // c.admin.
        EXPECT_TRUE(enabled(USERSDIALOG_ITEM_Password));
        EXPECT_TRUE(enabled(USERSDIALOG_ITEM_Confirm));
        // Save stays disabled until something has been changed.
        EXPECT_FALSE(enabled(USERSDIALOG_ITEM_Save));
        // The dialog is closed at the end of each pass, so the next open starts with a dialog of
        // its own.
        mdlDialog_closeCommandQueue(dialog());
    }
}

TEST_F(UserManagerTest, EveryItemButTheListAndTheHelpHasItsFocusHelp)
{
    open({profile("ann")});
    // The loop walks the items the dialog really has, so an item added later without a help text
    // fails here with its id in the message.
    for (int i = 0; i < mdlDialog_itemGetCount(dialog()); ++i)
    {
        const Int32 id = mdlDialog_itemGetByIndex(dialog(), i)->id;
        if (id == USERSDIALOG_ITEM_List || id == 34137 || id == USERSDIALOG_ITEM_Tabs || id == USERSDIALOG_ITEM_FocusHelp)
            continue;
        EXPECT_NE(nullptr, usersHooks_getFocusHelp(id)) << id;
    }
    // The focus message is built by hand and given to the hook directly, so the help text can be
    // checked without moving the focus.
    DialogItemMessage focus = qmtest::itemMessage(dialog(), RTYPE_PushButton, USERSDIALOG_ITEM_NewGroup,
                                                  DITEM_MESSAGE_FOCUSIN);
    usersHooks_items(&focus);
    EXPECT_EQ(L"This buttons adds a new user group to the list of allowed users. Groups differ from normal users in "
              L"that they are shared by multiple people and thus do not require a full name or password.",
              value(USERSDIALOG_ITEM_FocusHelp));
}

// ---- new profiles ----

TEST_F(UserManagerTest, TheFirstUserOfAnEmptyListIsAnAdministratorWithoutPassword)
{
    // With an empty list there is no selected profile to copy, so the new user is built from
    // defaults instead.
    open({});
    cmd_quillmarsh_profile_newuser(L"");
    ASSERT_EQ(1, qxList_getSize(gSettings.usersList));
    const UserProfile admin = at(1);
    EXPECT_STREQ("admin", admin.cLoginA);
    // Only the bits in the mask are compared; other rights may be set without failing the test.
    // The group bit lies outside this comparison and is checked by the next line.
    EXPECT_EQ(0x151Fu, admin.iRights & 0x151Fu);
    EXPECT_EQ(0u, admin.iRights & USERS_RIGHT_Group);
    EXPECT_STREQ("RoadsDb", admin.cDisciplinesA);
    EXPECT_STREQ("RoadsDb", admin.cReportDatabaseA);
    // A profile without a password has both hash and length at zero, and the validation at the end
    // of the test stops on exactly this state.
    EXPECT_EQ(0u, admin.iPasswordHash);
    EXPECT_EQ(0u, admin.ulPasswordLength);
    EXPECT_EQ(0, selectedRow());
    EXPECT_EQ(1, gSettings.dialog.users.bListModified);
    EXPECT_TRUE(enabled(USERSDIALOG_ITEM_Save));
    // the login details are in front, the login text has the focus
    DialogItem* tabs = item(USERSDIALOG_ITEM_Tabs);
    ASSERT_NE(nullptr, tabs);
    MSValueDescr v{};
    int format = 0;
    mdlDialog_itemGetValue(&format, &v, nullptr, dialog(), tabs->itemIndex, 0);
    // The tab item may give its value as a long or as a 64-bit integer, so the format decides
    // which member of the union is read. Reading the other one could give a wrong page index.
    DialogItem* page = mdlDialog_tabPageListGetPageByIndex(tabs->rawItemP, format == FMT_LONG ? v.value.lVal
                                                                                               : int(v.value.i64Val));
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(USERSDIALOG_PAGE_Login, page->id);
    EXPECT_EQ(item(USERSDIALOG_ITEM_Login)->itemIndex, mdlDialog_focusItemIndexGet(dialog()));
    // validation then asks for a password
    EXPECT_FALSE(users_verifyAllUserSettings(dialog(), gSettings.usersList));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"WARNING: There is no password set for user 'admin'.\n\nPlease enter a user password for this person.",
              hostTesting::messageBoxes()[0].text);
}

// The copied profile carries rights, disciplines, locked tables and cells, so that each group of
// fields can be seen to come along while login, name and password do not.
TEST_F(UserManagerTest, NewProfilesCopyTheSelectedOneButNotItsPassword)
{
    UserProfile bob = profile("bob", "Bob Hale",
                              USERS_RIGHT_Administrator | USERS_RIGHT_EditStandard | USERS_RIGHT_Report |
                                  USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockFeatureTables |
                                  USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_UserManager);
    std::strcpy(bob.cDisciplinesA, "Roads");
    std::strcpy(bob.cLockedTablesA, "Kerbs,Lines");
    std::strcpy(bob.cCertifyMarkerCellA, "MARK");
    std::strcpy(bob.cWatermarkCellA, "WM");
    std::strcpy(bob.cWatermarkCellLibA, "marks.cel");
    struct Case
    {
        // True asks users_addNew for a user, false for a group.
        bool        user;
        const char* login;
        const char* fullName;
        UInt32      rights;
    };
    // A user takes over all of bob's rights. A group loses Administrator and EditStandard and
    // gains the Group bit, while the others, such as Report and UserManager, stay. The cast to
    // UInt32 before the inversion keeps the mask unsigned and as wide as the rights.
    const Case cases[] = {
        {true, "NewUser", "First Last", bob.iRights},
        {false, "New Group", "",
         (bob.iRights & ~UInt32(USERS_RIGHT_Administrator | USERS_RIGHT_EditStandard)) | USERS_RIGHT_Group},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.login);
        open({profile("ann"), bob});
        ASSERT_TRUE(select(1));
        // The result counts from 1: after ann and bob the new profile is member 3, which is row 2
        // in the list box.
        EXPECT_EQ(3, users_addNew(c.user));
        const UserProfile added = at(3);
        EXPECT_STREQ(c.login, added.cLoginA);
        EXPECT_STREQ(c.fullName, added.cFullNameA);
        EXPECT_EQ(c.rights, added.iRights);
        EXPECT_EQ(0u, added.iPasswordHash);
        // The confirmation is emptied together with the password; a copied one would differ from
        // the zero hash and be a leftover of bob's password.
        EXPECT_EQ(0u, added.iConfirmHash);
        EXPECT_EQ(0u, added.ulPasswordLength);
        EXPECT_STREQ("Kerbs,Lines", added.cLockedTablesA);
        EXPECT_STREQ("MARK", added.cCertifyMarkerCellA);
        EXPECT_STREQ("marks.cel", added.cWatermarkCellLibA);
        EXPECT_EQ(2, selectedRow());
        // Column 2 shows the kind of profile, taken here from the third row, the one just added.
        EXPECT_EQ(std::wstring(c.user ? L"User" : L"Group"), column(2)[2]);
        mdlDialog_closeCommandQueue(dialog());
    }
}

TEST_F(UserManagerTest, NewGroupIsOfferedOnlyWhileGroupsAreAllowed)
{
    struct Case
    {
        const wchar_t* allow;
        bool           enabled;
    };
    // The undefined case has to run first, since nothing in the loop takes the variable away once
    // a later case has defined it. Undefined and "0" both mean that groups are not allowed.
    for (const Case& c : {Case{nullptr, false}, Case{L"0", false}, Case{L"1", true}})
    {
        if (c.allow)
            hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_ALLOW_GROUPS", c.allow, CFGVAR_LEVEL_User);
        open({profile("ann")});
        EXPECT_EQ(c.enabled, enabled(USERSDIALOG_ITEM_NewGroup)) << (c.allow ? hostTesting::toUtf8(c.allow) : "");
        // While groups are not allowed the button is greyed but stays in view, unlike for a user
        // who is no administrator, where NewUser and Delete are hidden.
        EXPECT_TRUE(visible(USERSDIALOG_ITEM_NewGroup));
        mdlDialog_closeCommandQueue(dialog());
    }
}

// ---- the rights dependencies on display ----

TEST_F(UserManagerTest, ToggledRightsPullTheirDependantsAlong)
{
    // before holds the rights bob starts with, toggle and to the item that is changed and its new
    // value. The three lists name the items that must then read 1, read 0 or be greyed; an item
    // may stand in two of them.
    struct Case
    {
        const char*         what;
        UInt32              before;
        Int32               toggle;
        const wchar_t*      to;
        std::vector<Int32>  on, off, disabled;
    };
    // A right that comes with another is shown ticked and greyed: setting 35046 to 1 makes 35276
    // read 1 and locks it. A right that has lost its base is shown unticked: setting 35048 to 0
    // makes 35047 read 0 and locks it. Switching off 35355 clears 35280, and there the enabled
    // state is not checked.
    const Case cases[] = {
        {"lock disciplines off", kUserRights | USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockFeatureTables, 35355, L"0",
         {}, {35280}, {}},
        {"conform off", kUserRights | USERS_RIGHT_SuggestFeature, 35048, L"0", {}, {35047}, {35047}},
        {"edit standard on", kUserRights, 35046, L"1", {35276}, {}, {35276}},
        {"administrator on", kUserRights, 35051, L"1", {35324, 35358, 35359}, {}, {35324, 35358, 35359}},
        {"drafting off", kUserRights | USERS_RIGHT_Drafting | USERS_RIGHT_AutoStartDrafting, 35105, L"0", {},
         {35351}, {35351}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UserProfile bob = profile("bob", "Bob Hale", c.before);
        std::strcpy(bob.cLockedTablesA, "Kerbs");
        open({profile("ann"), bob});
        ASSERT_TRUE(select(1));
        // The change goes through the dialog item and not through iRights, so the dialog itself
        // has to bring the dependent items up to date.
        ASSERT_TRUE(set(c.toggle, c.to));
        // Only the ids listed in the case are looked at, so a change to some other item goes
        // unnoticed here.
        for (Int32 id : c.on)
            EXPECT_EQ(L"1", value(id)) << id;
        for (Int32 id : c.off)
            EXPECT_EQ(L"0", value(id)) << id;
        for (Int32 id : c.disabled)
            EXPECT_FALSE(enabled(id)) << id;
        EXPECT_EQ(1, gSettings.dialog.users.bListModified);
        EXPECT_TRUE(enabled(USERSDIALOG_ITEM_Save));
        mdlDialog_closeCommandQueue(dialog());
    }
}

// ---- validation ----

TEST_F(UserManagerTest, ValidationReportsTheFirstProblemAndSelectsItsRow)
{
    // The profile is taken by value, changed and returned, so a case can alter one field within
    // its list and leave the other profiles as they are.
    auto with = [](UserProfile p, auto change) {
        change(p);
        return p;
    };
    // A row without problems, placed before or after the bad one so that the expected row is not
    // the same in every case.
    const UserProfile ok = profile("ann");
    struct Case
    {
        const char*              what;
        std::vector<UserProfile> list;
        const wchar_t*           message;   // null: valid
        // Rows count from 0 while the message counts from 1: "user number 2" is row 1. In the
        // valid cases it is -1 and is not compared.
        int                      row;
    };
    // The mailbox cases follow from a name of at most 31 characters. "Msg_Inbox_" takes 10 and
    // leaves 21 for the login, so two logins that share their first 21 characters collide.
    // "Msg_Drafts_" takes 11 and leaves 20, so sharing 20 is already enough, and the message then
    // names the Drafts. A space becomes '_', while '.' and '-' both become '#', which makes site.a
    // and site-a the same name.
    const Case cases[] = {
        {"empty login", {ok, profile("")},
         L"WARNING: There is no user login defined for user number 2.\n\nPlease enter a user login for this person.",
         1},
        {"semicolon", {profile("a;b"), ok},
         L"WARNING: The user name 'a;b' contains an invalid character: ';'.", 0},
        // a login names its mailbox files, which stay in the discipline's folder
        {"a folder in the login", {ok, profile("x/bob")},
         L"WARNING: The user name 'x/bob' contains an invalid character: '/'.", 1},
        {"a parent folder in the login", {profile("..bob"), ok},
         L"WARNING: The user name '..bob' contains an invalid character: '..'.", 0},
        {"a drive in the login", {ok, profile("c:bob")},
         L"WARNING: The user name 'c:bob' contains an invalid character: ':'.", 1},
        // the users file cannot hold a ';' in any field
        {"semicolon in the full name", {ok, profile("bob", "Bob; Hale")},
         L"WARNING: The full name of user 'bob' contains an invalid character: ';'.", 1},
        {"semicolon in the standards", {with(profile("bob"), [](UserProfile& p) { std::strcpy(p.cStandardsA, "A;B"); }), ok},
         L"WARNING: The standards of user 'bob' contains an invalid character: ';'.", 0},
        {"semicolon in the signature cell library",
         {ok, with(profile("bob"), [](UserProfile& p) { std::strcpy(p.cSignatureCellLibA, "c:/x;y.cel"); })},
         L"WARNING: The signature cell library of user 'bob' contains an invalid character: ';'.", 1},
        // nor a line feed or another control character, which would break the line
        {"line feed in the full name", {ok, profile("bob", "Bob\nHale")},
         L"WARNING: The full name of user 'bob' contains an invalid character: 0x0A.", 1},
        {"tab in the watermark cell", {with(profile("bob"), [](UserProfile& p) { std::strcpy(p.cWatermarkCellA, "W\tM"); }), ok},
         L"WARNING: The watermark cell of user 'bob' contains an invalid character: 0x09.", 0},
        {"apostrophe", {ok, profile("O'Hara")},
         L"WARNING: User name:\n O'Hara\ncontains an apostrophe character. Please remove it before continuing", 1},
        {"no password", {ok, profile("admin", "Ad Min", kUserRights, "")},
         L"WARNING: There is no password set for user 'admin'.\n\nPlease enter a user password for this person.", 1},
        {"no tool privilege", {ok, profile("bob", "Bob", USERS_RIGHT_StorePassword)},
         L"WARNING: User 'bob' has no tool privileges.\n\nPlease select at least one tool privilege toggle for this "
         L"person.",
         1},
        {"confirm differs", {ok, with(profile("bob"), [](UserProfile& p) { p.iConfirmHash ^= 1; })},
         L"WARNING: The password for user 'bob' does not match the confirmed password.\n\nPlease type the passwords "
         L"again",
         1},
        {"two bob", {profile("bob"), ok, profile("bob")},
         L"WARNING: There are 2 instances of User login 'bob'. The login field must be unique.", 0},
        // a mailbox is named after the login made a table name, cut, and found without regard
        // to case: two logins that give one name would read each other's messages
        {"bob and Bob", {profile("bob"), profile("Bob")},
         L"WARNING: The mailbox of user 'bob' would be 'Msg_Inbox_bob', which user 'Bob' already has.\n\n"
         L"Please choose another login.",
         0},
        {"site a and site_a", {ok, profile("site a"), profile("site_a")},
         L"WARNING: The mailbox of user 'site a' would be 'Msg_Inbox_site_a', which user 'site_a' already has.\n\n"
         L"Please choose another login.",
         1},
        {"site.a and site-a", {profile("site.a"), ok, profile("site-a")},
         L"WARNING: The mailbox of user 'site.a' would be 'Msg_Inbox_site#a', which user 'site-a' already has.\n\n"
         L"Please choose another login.",
         0},
        {"the first 21 characters the same", {ok, profile("abcdefghijklmnopqrstu1"), profile("abcdefghijklmnopqrstu2")},
         L"WARNING: The mailbox of user 'abcdefghijklmnopqrstu1' would be 'Msg_Inbox_abcdefghijklmnopqrstu', which "
         L"user 'abcdefghijklmnopqrstu2' already has.\n\nPlease choose another login.",
         1},
        {"the first 20 characters the same: the Drafts", {ok, profile("abcdefghijklmnopqrst1"), profile("abcdefghijklmnopqrst2")},
         L"WARNING: The mailbox of user 'abcdefghijklmnopqrst1' would be 'Msg_Drafts_abcdefghijklmnopqrst', which "
         L"user 'abcdefghijklmnopqrst2' already has.\n\nPlease choose another login.",
         1},
        {"logins that differ where the names keep them", {profile("site_a"), profile("site_b"), ok}, nullptr, -1},
        {"a group needs no password", {ok, profile("crew", "", USERS_RIGHT_Group | USERS_RIGHT_Conform, "")}, nullptr,
         -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        open(c.list);
        // Opening selects a row by itself. Taking the selection away first means that the row
        // found afterwards was chosen by the validation.
        select(-1);
        std::strcpy(gSettings.dialog.users.cPasswordA, "***");
        hostTesting::clearMessageBoxes();
        // A case without a message is one that must pass, so the expected result is read from the
        // pointer.
        EXPECT_EQ(c.message == nullptr, users_verifyAllUserSettings(dialog(), gSettings.usersList));
        if (c.message)
        {
            // Exactly one box shows that the validation stops at the first problem. The two bobs
            // would share a mailbox as well, but only the double login is reported, so that check
            // comes first.
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(c.message, hostTesting::messageBoxes()[0].text);
            // Where two profiles are in conflict, the row is that of the first of the pair.
            EXPECT_EQ(c.row, selectedRow());
        }
        else
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        mdlDialog_closeCommandQueue(dialog());
    }
    // the mismatch also clears both password fields; the double login goes in box -97
    open({ok, with(profile("bob"), [](UserProfile& p) { p.iConfirmHash ^= 1; })});
    // The field is filled beforehand, so that finding it empty afterwards is the work of the
    // validation.
    std::strcpy(gSettings.dialog.users.cConfirmPasswordA, "***");
    users_verifyAllUserSettings(dialog(), gSettings.usersList);
    EXPECT_STREQ("", gSettings.dialog.users.cPasswordA);
    EXPECT_STREQ("", gSettings.dialog.users.cConfirmPasswordA);
    mdlDialog_closeCommandQueue(dialog());
    open({profile("bob"), profile("bob")});
    users_verifyAllUserSettings(dialog(), gSettings.usersList);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
}

TEST_F(UserManagerTest, AnEmptyListCannotBeSaved)
{
    open({});
    EXPECT_FALSE(users_verifyAllUserSettings(dialog(), gSettings.usersList));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    // Only a part of the text is searched for, so the box may say more than this.
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(
                                      L"WARNING: There are no users defined for this database.\n\nThere must be at "
                                      L"least one user defined in order to log on."));
    // A null list has nothing to check and passes, whereas a list that exists but has no members
    // is refused.
    EXPECT_TRUE(users_verifyAllUserSettings(dialog(), nullptr));
}

// ---- Save, Cancel and Delete ----

TEST_F(UserManagerTest, SaveWritesTheListThatTheReaderReadsBack)
{
    open({profile("ann"), profile("bob", "Bob Hale")});
    ASSERT_TRUE(select(1));
    // Row 1 is edited here and read below as member 2, the same profile in the two ways of
    // counting.
    ASSERT_TRUE(set(USERSDIALOG_ITEM_FullName, L"Robert Hale"));
    cmd_quillmarsh_profile_save(L"");
    // A successful Save closes the dialog, so a null dialog() is the sign that no check or write
    // stopped it.
    EXPECT_EQ(nullptr, dialog());
    EXPECT_EQ(std::vector<std::wstring>{}, boxTexts());
    // the list was read again from the file
    ASSERT_EQ(2, qxList_getSize(gSettings.usersList));
    EXPECT_STREQ("ann", at(1).cLoginA);
    EXPECT_STREQ("Robert Hale", at(2).cFullNameA);
    // bob's password was not touched, so its hash must come through writing and reading unchanged.
    EXPECT_EQ(qxMath_encodeAString("secret"), at(2).iPasswordHash);
    // not the own profile: nobody logs out
    EXPECT_TRUE(queued().empty());
}

TEST_F(UserManagerTest, SavingTheOwnPasswordClearsTheTypedOneAndLogsInAgain)
{
    open({profile("ann"), profile("bob")});
    // This stands for the password typed at the last login. It no longer fits once the new one is
    // saved, so Save has to empty it before the new login.
    std::strcpy(gSettings.login.Password, "old");
    ASSERT_TRUE(select(0));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Password, L"n3w"));
    // Without a matching confirmation the validation would stop Save, and nothing would be written
    // or queued.
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Confirm, L"n3w"));
    EXPECT_EQ(1, gSettings.dialog.users.bOwnPasswordChanged);
    cmd_quillmarsh_profile_save(L"");
    EXPECT_EQ(nullptr, dialog());
    EXPECT_STREQ("", gSettings.login.Password);
    // The vectors are compared element by element, so both the number of the queued commands and
    // their order count.
    EXPECT_EQ((std::vector<UInt64>{0x0314020000000000ULL, 0x0314010000000000ULL}), queued());
    // Both flags go back to 0 with the Save; left at 1, they would make a later Save of another
    // user's profile look like a change of one's own.
    EXPECT_EQ(0, gSettings.dialog.users.bOwnProfileModified);
    EXPECT_EQ(0, gSettings.dialog.users.bOwnPasswordChanged);
    // the file holds the new hash
    QXLIB_LINKEDLISTNODE* read = qxList_create(sizeof(UserProfile), 0, 0, 0);
    // The file is read into a list of the test's own, so the hash checked is the one on disk and
    // not the one in gSettings.usersList.
    ASSERT_EQ(0, users_readPasswordFile(read, usersFile.wstring().c_str()));
    auto* ann = static_cast<UserProfile*>(qxList_getMemberByIndex(read, 1));
    ASSERT_NE(nullptr, ann);
    EXPECT_EQ(qxMath_encodeAString("n3w"), ann->iPasswordHash);
    EXPECT_EQ(3u, ann->ulPasswordLength);
    // The list belongs to the test and is destroyed only after the last use of ann.
    qxList_destroy(&read);
}

// Renaming one's own login is a change of one's own profile: Save logs out and in again
// rather than leave the session on a login the file no longer holds.
TEST_F(UserManagerTest, RenamingTheOwnLoginIsAChangeOfTheOwnProfile)
{
    open({profile("ann"), profile("bob")});
    ASSERT_TRUE(select(0));
    // After this the row no longer carries the login of the session. The flag is therefore
    // expected right after the edit, when the old name is still known to belong to the row.
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Login, L"anna"));
    EXPECT_EQ(1, gSettings.dialog.users.bOwnProfileModified);
    cmd_quillmarsh_profile_save(L"");
    EXPECT_EQ(nullptr, dialog());
    EXPECT_EQ((std::vector<UInt64>{0x0314020000000000ULL, 0x0314010000000000ULL}), queued());

    // another user's rename is not
    hostTesting::clearEvents();
    // The dialog's state is set back to its defaults, so a flag left over from the first half
    // cannot decide the second.
    gSettings.dialog.users = DICTIONARY_SETTINGS_USERMANAGER{};
    open({profile("ann"), profile("bob")});
    ASSERT_TRUE(select(1));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Login, L"bobby"));
    EXPECT_EQ(0, gSettings.dialog.users.bOwnProfileModified);
    cmd_quillmarsh_profile_save(L"");
    EXPECT_TRUE(queued().empty());
}

// A password set here gets its salted verifier beside the users file when Save writes the
// file, not before; Cancel drops it.
TEST_F(UserManagerTest, APasswordSetHereGetsItsVerifierWhenSaved)
{
    // A low number of iterations keeps the test quick. The setting outlives the dialogs opened
    // here, so the default is put back on the last line.
    users_setVerifierIterations(1000);
    const fs::path verifiers = temp / "users.pwv";
    open({profile("ann"), profile("bob")});
    ASSERT_TRUE(select(0));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Password, L"secret"));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Confirm, L"secret"));
    cmd_quillmarsh_profile_cancel(L"");
    // A Save follows the cancelled edit on purpose: if Cancel had kept the pending password, this
    // Save would write the verifier file although nothing was typed in this dialog.
    open({profile("ann"), profile("bob")});
    cmd_quillmarsh_profile_save(L"");
    EXPECT_FALSE(fs::exists(verifiers));

    open({profile("ann"), profile("bob")});
    ASSERT_TRUE(select(0));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Password, L"secret"));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Confirm, L"secret"));
    // Both items are set and the hash is already in the profile, yet the file must not exist
    // before Save.
    EXPECT_FALSE(fs::exists(verifiers));
    cmd_quillmarsh_profile_save(L"");
    hostTesting::clearEvents();
    EXPECT_TRUE(fs::exists(verifiers));
    // Reading the users file again makes the checks below rest on what was stored.
    ASSERT_EQ(0, users_readConfigDefinedPasswordFile(&gSettings));
    const UserProfile ann = at(1), bob = at(2);
    // The three answers are told apart: the right password matches, one that differs in its first
    // letter does not, and bob has none, because his password was never set in this dialog
    // although his profile has a hash.
    EXPECT_EQ(USERS_VERIFIER_Match, users_checkVerifier(&ann, "secret"));
    EXPECT_EQ(USERS_VERIFIER_Mismatch, users_checkVerifier(&ann, "decret"));
    EXPECT_EQ(USERS_VERIFIER_None, users_checkVerifier(&bob, "secret"));
    users_setVerifierIterations(USERS_VERIFIER_DefaultIterations);
}

TEST_F(UserManagerTest, AFailedWriteKeepsTheDialogAndItsEdits)
{
    // An empty file is created first, so that there is something to hold when Save tries to write.
    std::ofstream(usersFile) << "";
    open({profile("ann"), profile("bob", "Bob Hale")});
    ASSERT_TRUE(select(1));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_FullName, L"Robert Hale"));
    hostTesting::setFileHeld(usersFile.wstring(), true);
    // The failed write asks what to do. The answer is queued ahead, and Cancel ends the attempt
    // instead of trying again.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_profile_save(L"");
    // The file is released before the checks, so that the second Save below can write it.
    hostTesting::setFileHeld(usersFile.wstring(), false);
    ASSERT_NE(nullptr, dialog());
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_STREQ("Robert Hale", at(2).cFullNameA);
    // The flag must survive the failure, since the edit is still only in memory and Save has to
    // remain available for it.
    EXPECT_EQ(1, gSettings.dialog.users.bListModified);
    EXPECT_TRUE(enabled(USERSDIALOG_ITEM_Save));
    // the retry through Save now succeeds
    cmd_quillmarsh_profile_save(L"");
    EXPECT_EQ(nullptr, dialog());
    EXPECT_STREQ("Robert Hale", at(2).cFullNameA);
}

TEST_F(UserManagerTest, CancelDiscardsTheEditsByReadingTheFileAgain)
{
    open({profile("ann"), profile("bob", "Bob Hale")});
    // This first Save puts "Bob Hale" on disk. Without it Cancel would have no stored list to
    // return to, because open() was given the profiles directly.
    cmd_quillmarsh_profile_save(L"");
    open({profile("ann"), profile("bob", "Bob Hale")});
    ASSERT_TRUE(select(1));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_FullName, L"Robert Hale"));
    cmd_quillmarsh_profile_cancel(L"");
    EXPECT_EQ(nullptr, dialog());
    // The list is looked at after the dialog has gone: Cancel leaves a freshly read list behind
    // and not an empty one.
    ASSERT_EQ(2, qxList_getSize(gSettings.usersList));
    EXPECT_STREQ("Bob Hale", at(2).cFullNameA);
}

TEST_F(UserManagerTest, DeleteSelectsTheRowThatTakesTheDeletedOnesPlace)
{
    // row is the one deleted, left the logins that remain in order, selected the row expected
    // afterwards, and own tells whether the deleted profile is the current user's.
    struct Case
    {
        std::vector<const char*> logins;
        int                      row;
        std::vector<std::wstring> left;
        int                      selected;
        bool                     own;
    };
    // Deleting row 0 of three moves cy up into row 0, which stays selected. Deleting row 2, the
    // last, leaves no row there, so the selection falls back to row 1. Deleting the only row
    // leaves -1. ANN in capitals is still the current user's own profile.
    const Case cases[] = {
        {{"bob", "cy", "dee"}, 0, {L"cy", L"dee"}, 0, false},
        {{"bob", "cy", "dee"}, 2, {L"bob", L"cy"}, 1, false},
        {{"bob"}, 0, {}, -1, false},
        {{"ANN", "bob"}, 0, {L"bob"}, 0, true},
    };
    for (const Case& c : cases)
    {
        std::vector<UserProfile> list;
        for (const char* login : c.logins)
            list.push_back(profile(login));
        open(list);
        ASSERT_TRUE(select(c.row));
        cmd_quillmarsh_profile_delete(L"");
        EXPECT_EQ(c.left, column(0));
        EXPECT_EQ(int(c.left.size()), qxList_getSize(gSettings.usersList));
        EXPECT_EQ(c.selected, selectedRow());
        EXPECT_EQ(1, gSettings.dialog.users.bListModified);
        // Deleting one's own profile counts as a change of both the profile and the password.
        EXPECT_EQ(c.own, gSettings.dialog.users.bOwnProfileModified != 0);
        EXPECT_EQ(c.own, gSettings.dialog.users.bOwnPasswordChanged != 0);
        mdlDialog_closeCommandQueue(dialog());
        // bListModified would otherwise still be 1 from the case before, and its check would prove
        // nothing.
        gSettings.dialog.users = DICTIONARY_SETTINGS_USERMANAGER{};
    }
}

// ---- the password items ----

TEST_F(UserManagerTest, TheFirstKeyReplacesTheAsterisksAndAChangeStoresOnlyTheHash)
{
    UserProfile crew = profile("crew", "", USERS_RIGHT_Group | USERS_RIGHT_Conform, "");
    open({profile("ann"), profile("bob"), crew});
    EXPECT_EQ((std::vector<std::wstring>{L"User", L"User", L"Group"}), column(2));
    ASSERT_TRUE(select(1));
    // There is one asterisk for each character: six here for "secret", eight after the change
    // below.
    EXPECT_STREQ("******", gSettings.dialog.users.cPasswordA);

    // focus, then two keys: the first replaces the asterisks
    DialogItemMessage focus = qmtest::itemMessage(dialog(), RTYPE_Text, USERSDIALOG_ITEM_Password, DITEM_MESSAGE_FOCUSIN);
    usersHooks_text(&focus);
    // The keys go in one at a time, since what is tested is the difference between the first key
    // after the focus and the second.
    ASSERT_TRUE(hostTesting::typeKey(USERSDIALOG_ID, RTYPE_Text, USERSDIALOG_ITEM_Password, L'p'));
    ASSERT_TRUE(hostTesting::typeKey(USERSDIALOG_ID, RTYPE_Text, USERSDIALOG_ITEM_Password, L'w'));
    EXPECT_STREQ("pw", gSettings.dialog.users.cPasswordA);

    // The field is filled so that its clearing can be seen: a new password makes the earlier
    // confirmation worthless, and it has to be typed again.
    std::strcpy(gSettings.dialog.users.cConfirmPasswordA, "******");
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Password, L"Pässw0rd"));
    const UserProfile bob = at(2);
    // The hash is taken over the single-byte text, where 'ä' is the one byte 0xE4, so the length
    // is 8; in UTF-8 it would be 9. The escape ends before the 's', which is no hexadecimal digit.
    EXPECT_EQ(qxMath_encodeAString("P\xe4ssw0rd"), bob.iPasswordHash);
    EXPECT_EQ(8u, bob.ulPasswordLength);
    EXPECT_STREQ("", gSettings.dialog.users.cConfirmPasswordA);
    // the typed text is not kept, only asterisks; the item shows asterisks too
    EXPECT_STREQ("********", gSettings.dialog.users.cPasswordA);
    EXPECT_EQ(L"********", value(USERSDIALOG_ITEM_Password));
    EXPECT_EQ(1, gSettings.dialog.users.bListModified);
    // bob is not the current user, so a new password for him must not lead to a new login.
    EXPECT_EQ(0, gSettings.dialog.users.bOwnPasswordChanged);
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Confirm, L"Pässw0rd"));
    // Equal hashes in the two fields are what the validation asks for before it lets Save go on.
    EXPECT_EQ(bob.iPasswordHash, at(2).iConfirmHash);
    // nothing the host recorded or showed holds the typed password
    for (const auto& e : hostTesting::events())
    {
        // Both text fields of each recorded event are searched, and a hit prints the event it was
        // found in.
        EXPECT_EQ(std::wstring::npos, e.text.find(L"Pässw0rd")) << hostTesting::describe(e);
        EXPECT_EQ(std::wstring::npos, e.detail.find(L"Pässw0rd")) << hostTesting::describe(e);
    }

    // a group shows no password items
    ASSERT_TRUE(select(2));
    // A group has neither a password nor a full name, so these items are hidden and not just
    // greyed.
    EXPECT_FALSE(visible(USERSDIALOG_ITEM_Password));
    EXPECT_FALSE(visible(USERSDIALOG_ITEM_Confirm));
    EXPECT_FALSE(visible(USERSDIALOG_ITEM_FullName));
}

} // namespace usermanagertest

namespace usermanagertest {

// ---- the combos ----

TEST_F(UserManagerTest, AnotherStandardOrDisciplineDropsTheLockedTables)
{
    // This folder supplies the row Rail in the discipline combo. The profile starts with Sea, so
    // the choice is a real change.
    fs::create_directories(temp / "Disciplines" / "Rail");
    UserProfile bob = profile("bob", "Bob", kUserRights | USERS_RIGHT_LockStandard | USERS_RIGHT_LockDisciplines |
                                                USERS_RIGHT_LockFeatureTables);
    std::strcpy(bob.cStandardsA, "Main");
    std::strcpy(bob.cDisciplinesA, "Sea");
    std::strcpy(bob.cLockedTablesA, "Kerbs");

    // the discipline: a folder row makes the profile's discipline native
    open({profile("ann"), bob});
    ASSERT_TRUE(select(1));
    std::string error;
    // The row is picked as a user would pick it, by index, and the reason for a failed pick is
    // printed with the failure.
    ASSERT_TRUE(hostTesting::selectRow(USERSDIALOG_ID, RTYPE_ComboBox, USERSDIALOG_ITEM_Discipline, 0, false, &error))
        << error;
    UserProfile stored = at(2);
    EXPECT_STREQ("Rail", stored.cDisciplinesA);
    EXPECT_NE(0u, stored.iRights & USERS_RIGHT_NativeDiscipline);
    // The locked tables were chosen for the old discipline, so the right that locks them goes when
    // the discipline changes.
    EXPECT_EQ(0u, stored.iRights & USERS_RIGHT_LockFeatureTables);
    EXPECT_EQ(1, gSettings.dialog.users.bListModified);
    mdlDialog_closeCommandQueue(dialog());

    // the standard: the locked tables and disciplines go with it
    open({profile("ann"), bob});
    ASSERT_TRUE(select(1));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Standard, L"Other"));
    // stored is a copy and still holds the profile of the first half, so it has to be fetched
    // again after the change.
    stored = at(2);
    EXPECT_STREQ("Other", stored.cStandardsA);
    EXPECT_STREQ("", stored.cLockedTablesA);
    // Changing the standard reaches further than changing the discipline: the discipline text is
    // emptied too, along with the table names and the right that locks them.
    EXPECT_STREQ("", stored.cDisciplinesA);
    EXPECT_EQ(0u, stored.iRights & USERS_RIGHT_LockFeatureTables);
}

} // namespace usermanagertest
