// Writing the users file: what is written reads back, a changed byte drops only its user,
// a held file asks to retry, and the login lookup.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "common/faultSweep.h"
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlDialog.h"
#include "passwordVerifier.h"
#include "qxList.h"
#include "users.h"

namespace userswritetest {

// The unused bytes behind each text have to be zero, because the round-trip test compares whole
// profiles with memcmp. Value-initialising the profile before the texts are copied in gives that.
UserProfile profile(const char* login, const char* fullName, UInt32 rights)
{
    UserProfile u{};
    std::strcpy(u.cLoginA, login);
    std::strcpy(u.cFullNameA, fullName);
    u.iRights = rights;
    return u;
}

// Gives each test one list of five profiles to write and an empty one to read into. The profiles
// differ in which lock bits, texts and number ranges they use, so one write and read covers those
// cases together.
struct UsersWrite : DriveQTest
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(UserProfile), 0, 0, 0);
    QXLIB_LINKEDLISTNODE* read = qxList_create(sizeof(UserProfile), 0, 0, 0);

    void SetUp() override
    {
        DriveQTest::SetUp();
        gSettings.iNonGraphical = 0;
        gSettings.graphicsMode = true;
        // Answers and boxes are kept outside the fixture, so leftovers of an earlier test would be
        // used up or counted by this one.
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();

        // Holds all three lists together with their lock bits, so each of them must survive the
        // reading.
        UserProfile ann = profile("ann", "Ann Lee", USERS_RIGHT_Report | USERS_RIGHT_LockFeatureTables |
                                                        USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockStandard);
        // Signed, this is 2596069104 - 4294967296 = -1698898192. Both hashes get the same value,
        // since the comparison after reading expects both.
        ann.iPasswordHash = ann.iConfirmHash = 0x9abcdef0;   // written negative
        ann.ulPasswordLength = 7;
        std::strcpy(ann.cDisciplinesA, "Roads,Rail");
        std::strcpy(ann.cLockedTablesA, "Kerbs,Lines");
        std::strcpy(ann.cStandardsA, "Acme Roads,Std 2.1");
        std::strcpy(ann.cReportDatabaseA, "Reports");
        std::strcpy(ann.cWatermarkCellLibA, "$(CELLS)marks.cel");
        std::strcpy(ann.cSignatureCellA, "SIGN");
        // The administrator case: the reader adds the rights that the role implies. The highest
        // bit is set as well, so the rights word must not pass through a signed number.
        UserProfile bob = profile("bob", "Bob Hale", USERS_RIGHT_Administrator | USERS_RIGHT_NativeDiscipline |
                                                         USERS_RIGHT_LockDisciplines | 0x80000000u);
        std::strcpy(bob.cDisciplinesA, "Survey");
        bob.iPasswordHash = bob.iConfirmHash = 42;
        bob.ulPasswordLength = 2;
        UserProfile grp = profile("grp", "", USERS_RIGHT_Group | USERS_RIGHT_Conform);
        // every field and every bit of the rights word
        UserProfile all = profile("all", "Al L\xe9on", 0xFFFFFFFFu);
        // The largest positive signed value, next to ann's hash that is written negative.
        all.iPasswordHash = all.iConfirmHash = 0x7FFFFFFF;
        all.ulPasswordLength = 31;
        std::strcpy(all.cDisciplinesA, "Roads");
        std::strcpy(all.cReportDatabaseA, "Reports");
        std::strcpy(all.cCertifyMarkerCellA, "MARKER");
        std::strcpy(all.cWatermarkCellA, "WMARK");
        std::strcpy(all.cSignatureMarkerCellA, "SMARK");
        std::strcpy(all.cSignatureCellA, "SCELL");
        std::strcpy(all.cLockedTablesA, "Kerbs");
        std::strcpy(all.cWatermarkCellLibA, "marks.cel");
        std::strcpy(all.cSignatureCellLibA, "signs.cel");
        std::strcpy(all.cStandardsA, "Acme");
        // the same lists without their lock bits: read back empty
        UserProfile dee = all;
        std::strcpy(dee.cLoginA, "dee");
        dee.iRights = USERS_RIGHT_Report;
        // Appending in this order makes all 1, ann 2, bob 3, dee 4 and grp 5. The tests address
        // members by these numbers, so a new profile belongs at the end or the numbers must change
        // with it.
        for (const UserProfile* u : {&all, &ann, &bob, &dee, &grp})
            qxList_insertAfterMemberIndex(list, -1, 1, u);
    }
    void TearDown() override
    {
        qxList_destroy(&list);
        qxList_destroy(&read);
        // Released here as well as in the tests, so that a test stopped by a failed assertion does
        // not leave the file held for the next one.
        hostTesting::setFileHeld(L"Q:/users.pwl", false);
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = false;
        DriveQTest::TearDown();
    }
    // Counts from 1 and does not check the index. It takes the list as a parameter because the
    // tests look into both the written and the read one.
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
    ASSERT_EQ(5, qxList_getSize(read));
    for (int i = 1; i <= 5; ++i)
    {
        // A copy, changed below into what the reader is meant to return: implied rights are added,
        // and a list without its lock bit is dropped.
        UserProfile expected = at(list, i);
        if (expected.iRights & USERS_RIGHT_Administrator)
            expected.iRights |= USERS_RIGHTS_AdministratorImplied;
        // The whole array is cleared, not just its first character, because the comparison below
        // also sees the bytes behind the terminator. For dee all three lists go this way.
        if (!(expected.iRights & USERS_RIGHT_LockDisciplines))
            std::memset(expected.cDisciplinesA, 0, sizeof expected.cDisciplinesA);
        if (!(expected.iRights & USERS_RIGHT_LockFeatureTables))
            std::memset(expected.cLockedTablesA, 0, sizeof expected.cLockedTablesA);
        if (!(expected.iRights & USERS_RIGHT_LockStandard))
            std::memset(expected.cStandardsA, 0, sizeof expected.cStandardsA);
        EXPECT_EQ(0, std::memcmp(&expected, &at(read, i), sizeof expected)) << expected.cLoginA;
    }
    EXPECT_STREQ("", at(read, 4).cDisciplinesA);   // dee: the lists went with the bits
    EXPECT_STREQ("Acme", at(read, 1).cStandardsA);
}

// The line of a user, field by field: 22 fields, hashes signed, the rights word unsigned,
// and the three check values over the texts as they stand in the line.
TEST_F(UsersWrite, TheLineHoldsItsFieldsInPlace)
{
    // A list of its own, because the expected line depends on exactly these two profiles.
    QXLIB_LINKEDLISTNODE* one = qxList_create(sizeof(UserProfile), 0, 0, 0);
    UserProfile bob = profile("bob", "Bob Smith", USERS_RIGHT_Report);
    bob.iPasswordHash = 0x80000001;
    bob.ulPasswordLength = 5;
    // Only the highest bit is set. Unsigned it must read 2147483648; as a signed number it would
    // start with a minus.
    UserProfile top = profile("top", "", 0x80000000u);
    qxList_insertAfterMemberIndex(one, -1, 1, &bob);
    qxList_insertAfterMemberIndex(one, -1, 1, &top);
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", one));
    qxList_destroy(&one);

    std::string text = bytes("users.pwl");
    ASSERT_EQ(2, std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(std::string::npos, text.find('\r'));
    const std::string line = text.substr(0, text.find('\n'));
    std::vector<std::string> f;
    for (size_t start = 0;;)
    {
        size_t semi = line.find(';', start);
        // At the last field the end is npos, and substr cuts the overlong length to the rest of
        // the line. Empty fields are kept, so a position in the vector is the field number less
        // one.
        f.push_back(line.substr(start, semi - start));
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
    ASSERT_EQ(22u, f.size());
    auto hash = [](const std::string& t) { return qxMath_encodeAString(t.c_str()); };
    // Takes field numbers from 1, both ends included, and puts the semicolons back between them.
    // Fields 15 to 17 are empty here, so joined(15, 17) gives ";;".
    auto joined = [&f](size_t from, size_t to) {
        std::string t = f[from - 1];
        for (size_t i = from + 1; i <= to; ++i)
            t += ";" + f[i - 1];
        return t;
    };
    EXPECT_EQ("bob", f[0]);
    EXPECT_EQ(std::to_string(hash("bob")), f[1]);
    EXPECT_EQ("Bob Smith", f[2]);
    EXPECT_EQ(std::to_string(hash("Bob Smith")), f[3]);
    EXPECT_EQ("-2147483647", f[4]);
    EXPECT_EQ("5", f[5]);
    EXPECT_EQ("16", f[6]);
    // Field 14 is the first check value and covers fields 1 to 13 with their semicolons. The cast
    // gives the signed form in which the file holds it.
    EXPECT_EQ(std::to_string(Int32(hash(joined(1, 13)))), f[13]);
    EXPECT_EQ(";;", joined(15, 17));
    // Even a group of empty fields has a check value, since its separators are part of the text
    // that is hashed.
    EXPECT_EQ(std::to_string(Int32(hash(";;"))), f[17]);
    EXPECT_EQ("0", f[19]);
    EXPECT_EQ(std::to_string(Int32(hash("0"))), f[20]);
    EXPECT_EQ("", f[21]);

    const std::string second = text.substr(text.find('\n') + 1);
    // An empty full name is followed by 0 as its hash, and the missing password adds two more
    // zeros before the rights word.
    EXPECT_EQ(0u, second.find("top;" + std::to_string(hash("top")) + ";;0;0;0;2147483648;"));
    ASSERT_EQ(0, users_readPasswordFile(read, L"Q:/users.pwl"));
    ASSERT_EQ(2, qxList_getSize(read));
    EXPECT_EQ(0x80000000u, at(read, 2).iRights);
    EXPECT_EQ(0x80000001u, at(read, 1).iPasswordHash);
}

// The file is replaced whole: its permissions stay, and a write that fails leaves the old
// file as it was and nothing beside it.
TEST_F(UsersWrite, TheFileIsReplacedWholeOrNotAtAll)
{
    namespace fs = std::filesystem;
    // a first file: readable by the other clients, as a new file of the folder is
    const mode_t umask = ::umask(022);
    // The mask belongs to the whole process, so the result is kept and the old mask restored
    // before the assertion, which could leave the test. With 022 a new file loses write access for
    // group and others but keeps read access.
    const int    first = users_writePasswordFile(L"Q:/users.pwl", list);
    ::umask(umask);
    ASSERT_EQ(0, first);
    EXPECT_EQ(fs::perms::group_read | fs::perms::others_read,
              fs::status(dir / "users.pwl").permissions() & (fs::perms::group_read | fs::perms::others_read));

    write("users.pwl", "old contents\n");
    // Set explicitly, so the starting permissions do not depend on the mask of whoever runs the
    // test. The save must leave just these bits.
    fs::permissions(dir / "users.pwl", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::others_read);
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
              fs::status(dir / "users.pwl").permissions() & fs::perms::all);
    const std::string written = bytes("users.pwl");
    EXPECT_EQ(0u, written.find("all;"));

    hostTesting::setFileHeld(L"Q:/users.pwl", true);
    // The OK starts a second attempt, which meets the same held file, and the Cancel ends the
    // save: two boxes in all.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);       // retried once, still held
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    // The list is changed before the failing save, so a write that got through after all would
    // differ from the contents kept above.
    qxList_deleteMemberByIndex(list, 1, 1);
    EXPECT_EQ(32768, users_writePasswordFile(L"Q:/users.pwl", list));
    EXPECT_EQ(2u, hostTesting::messageBoxes().size());
    hostTesting::setFileHeld(L"Q:/users.pwl", false);
    EXPECT_EQ(written, bytes("users.pwl"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // The users file must be the only entry, so a temporary file left by the failed save would
    // show up here.
    EXPECT_EQ(std::vector<std::string>{"users.pwl"}, names);
}

TEST_F(UsersWrite, OneChangedByteDropsThatUserAndKeepsTheOthers)
{
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    std::string text = bytes("users.pwl");
    // The two texts lie under different check values: the full name in the first group of fields,
    // the signature cell in a later one. Damage in either must drop the user.
    for (const char* from : {"Bob Hale", "SIGN"})
    {
        SCOPED_TRACE(from);
        std::string changed = text;
        // Flips the lowest bit of the second character: "Bob Hale" becomes "Bnb Hale" and "SIGN"
        // becomes "SHGN". The length and the separators stay, so only the check values can reveal
        // it.
        changed[changed.find(from) + 1] ^= 0x01;
        write("users.pwl", changed);
        qxList_deleteAllMembers(read);
        hostTesting::clearMessageBoxes();
        // Reading still succeeds when a user is dropped; the loss is reported by the message box
        // alone.
        ASSERT_EQ(0, users_readPasswordFile(read, L"Q:/users.pwl"));
        std::vector<std::string> logins;
        for (int i = 1; i <= qxList_getSize(read); ++i)
            logins.push_back(at(read, i).cLoginA);
        std::string dropped = std::strcmp(from, "SIGN") == 0 ? "ann" : "bob";
        std::vector<std::string> expected{"all", "ann", "bob", "dee", "grp"};
        std::erase(expected, dropped);
        EXPECT_EQ(expected, logins);
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"has been tampered with"));
    }
}

// A ';' in a field would split it on reading, a line feed or another control character
// the line, and the user would be dropped as tampered: such a profile is not written, and
// the file stays as it was.
TEST_F(UsersWrite, AFieldHoldingASemicolonOrAControlCharacterIsNotWritten)
{
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    const std::string before = bytes("users.pwl");
    struct Case
    {
        const char* name;
        char*       field;
    };
    // A copy of ann, so the changes below do not reach the fixture's list.
    UserProfile u = at(list, 2);
    // The pointers lead into the one profile above. They stay valid through the loop because
    // restoring it assigns new contents to the same object.
    const Case cases[] = {
        {"login", u.cLoginA},
        {"full name", u.cFullNameA},
        {"disciplines", u.cDisciplinesA},
        {"reporting database", u.cReportDatabaseA},
        {"certification marker cell", u.cCertifyMarkerCellA},
        {"watermark cell", u.cWatermarkCellA},
        {"locked feature tables", u.cLockedTablesA},
        {"certification cell library", u.cWatermarkCellLibA},
        {"signature marker cell", u.cSignatureMarkerCellA},
        {"signature cell", u.cSignatureCellA},
        {"signature cell library", u.cSignatureCellLibA},
        {"standards", u.cStandardsA},
    };
    // An x follows each character, so the unwanted one is found inside a field and not only at its
    // end. The box shows a printable character in quotes and a control character as a hex code.
    const struct
    {
        const char*    added;
        const wchar_t* shown;
    } characters[] = {{";x", L"';'"}, {"\nx", L"0x0A"}, {"\rx", L"0x0D"}, {"\tx", L"0x09"}, {"\x7Fx", L"0x7F"}};
    const UserProfile clean = u;
    for (const Case& c : cases)
        for (const auto& character : characters)
        {
            SCOPED_TRACE(std::string(c.name) + " " + hostTesting::toUtf8(character.shown));
            // Twelve fields with five characters each make 60 passes. Starting each from the
            // unchanged profile keeps the earlier additions out.
            u = clean;
            std::strcat(c.field, character.added);
            QXLIB_LINKEDLISTNODE* one = qxList_create(sizeof(UserProfile), 0, 0, 0);
            // A good profile stands before the bad one, so a writer that stopped only on reaching
            // the bad one would already have touched the file.
            qxList_insertAfterMemberIndex(one, -1, 1, &at(list, 1));
            qxList_insertAfterMemberIndex(one, -1, 1, &u);
            hostTesting::clearMessageBoxes();
            EXPECT_EQ(32768, users_writePasswordFile(L"Q:/users.pwl", one));
            qxList_destroy(&one);
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            // The box names the user by login. In the login case that is the changed login itself,
            // unwanted character included.
            EXPECT_EQ(L"ERROR: The " + hostTesting::fromUtf8(c.name) + L" of user '" +
                          hostTesting::fromUtf8(std::strcmp(c.name, "login") == 0 ? u.cLoginA : "ann") +
                          L"' contains the character " + character.shown +
                          L", which the user profile file cannot hold.\n\nThe file 'Q:/users.pwl' was not written.",
                      hostTesting::messageBoxes()[0].text);
            EXPECT_EQ(before, bytes("users.pwl"));
        }
}

// A line the reader drops as tampered still grants nothing, but the next save of the users
// file writes it back as it was instead of removing it for good.
TEST_F(UsersWrite, ASaveKeepsTheLinesTheReaderDropped)
{
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    std::string text = bytes("users.pwl");
    text[text.find("Bob Hale") + 1] ^= 0x01;
    write("users.pwl", text);
    // Cut out without its line feed, after the byte was changed, so this is the damaged text that
    // the save has to give back.
    const std::string bobLine = text.substr(text.find("bob;"), text.find('\n', text.find("bob;")) - text.find("bob;"));
    hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/users.pwl", 6);
    // Reads the file named by the variable into the list in gSettings, which is also the list that
    // applyChanges saves. The saving call gets no path or list of its own.
    ASSERT_EQ(0, users_readConfigDefinedPasswordFile(&gSettings));
    EXPECT_EQ(nullptr, users_getProfileFromLoginName(gSettings.usersList, L"bob"));
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
    ASSERT_EQ(0, users_profile_applyChanges());
    const std::string saved = bytes("users.pwl");
    EXPECT_NE(std::string::npos, saved.find(bobLine + "\n")) << saved;
    ASSERT_EQ(0, users_readConfigDefinedPasswordFile(&gSettings));
    // Four of the five users are left: the line is back in the file, but reading it again still
    // does not let bob in.
    EXPECT_EQ(4, qxList_getSize(gSettings.usersList));
    EXPECT_EQ(nullptr, users_getProfileFromLoginName(gSettings.usersList, L"bob"));
    // the file is read again at every logout: the line reported once is not reported again
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
    // one save more: still there, once
    ASSERT_EQ(0, users_profile_applyChanges());
    const std::string again = bytes("users.pwl");
    // A second save must neither lose the kept line nor add it once more, so the two files have to
    // be equal.
    EXPECT_EQ(saved, again);
    // a clean read leaves nothing remembered
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    ASSERT_EQ(0, users_readConfigDefinedPasswordFile(&gSettings));
    // This list hangs on the global settings and not on the fixture, so the test itself has to
    // release it.
    qxList_destroy(&gSettings.usersList);
    hostTesting::resetCfgVars();
}

// A dropped line holding a NUL byte or a lone CR comes back byte for byte too; a NUL
// byte drops its line, since the check values cannot see past it.
TEST_F(UsersWrite, ADroppedLineIsKeptWithItsNulBytesAndLoneCRs)
{
    using namespace std::string_literals;
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    const std::string good = bytes("users.pwl");
    const std::string annLine = good.substr(good.find("ann;"), good.find('\n', good.find("ann;")) - good.find("ann;"));
    struct Case
    {
        const char* what;
        // A std::string, filled from literals with the s suffix, because a plain C string would
        // end at the NUL byte and the rest of the row would be lost.
        std::string line;
        // The last row adds CR LF to a line that itself ends in a CR. The file then ends in CR CR
        // LF, and only the last two bytes are the line end.
        std::string end = "\n";
    } cases[] = {
        {"a NUL byte in a damaged line", "zed;1;Zed\0Extra;2;0;0;9;;;;;;;0;;;;0;;0;0;"s},
        // the standards, the last field, have no check value of their own
        {"a NUL byte in a line that checks up to it", annLine + std::string(1, '\0') + ",Other"},
        {"a lone CR in a damaged line", "zed;1;Zed\rLee;2;0;0;9;;;;;;;0;;;;0;;0;0;"s},
        {"a lone CR and a NUL byte", "zed;1;\r\0;2;0;0;9;;;;;;;0;;;;0;;0;0;"s},
        {"a lone CR ending a line of a CR LF file", "zed;1;Zed;2;0;0;9;;;;;;;0;;;;0;;0;0;\r", "\r\n"},
    };
    hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/users.pwl", 6);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row starts from the good file, so lines kept for earlier rows do not pile up.
        write("users.pwl", good + c.line + c.end);
        ASSERT_EQ(0, users_readConfigDefinedPasswordFile(&gSettings));
        EXPECT_EQ(5, qxList_getSize(gSettings.usersList));   // the line grants nothing
        ASSERT_EQ(0, users_profile_applyChanges());
        const std::string saved = bytes("users.pwl");
        // The line feed in front makes sure that the line stands whole and by itself, and that it
        // comes last in the file.
        EXPECT_TRUE(saved.ends_with("\n" + c.line + c.end)) << saved;
    }
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    ASSERT_EQ(0, users_readConfigDefinedPasswordFile(&gSettings));
    qxList_destroy(&gSettings.usersList);
    hostTesting::resetCfgVars();
}

TEST_F(UsersWrite, AHeldFileAsksToRetry)
{
    hostTesting::setFileHeld(L"Q:/users.pwl", true);
    // One Cancel, so one box: without an OK there is no second attempt.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, users_writePasswordFile(L"Q:/users.pwl", list));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"WARNING: Couldn't write to the user profile file:\n 'Q:/users.pwl'\n\nThe file may be locked by another "
              L"user, or you may not have permissions to write to this directory. Retry ?",
              hostTesting::messageBoxes()[0].text);
    // A null path or a null list is an error with the same result as a cancelled write.
    EXPECT_EQ(32768, users_writePasswordFile(nullptr, list));
    EXPECT_EQ(32768, users_writePasswordFile(L"Q:/users.pwl", nullptr));
}

// The users file's save and its verifiers' swept over the stand-in's injected faults: the
// new file whole and success, or a failure with the old one byte for byte and nothing beside
// it; ended at each call, the next save finds old or new and leaves nothing beside.
TEST_F(UsersWrite, EveryWriteOfASaveSurvivesItsFailureAndItsInterruption)
{
    gSettings.graphicsMode = false;   // a file that cannot be written is not retried
    // The sweep repeats each save many times, so the cost of a verifier is kept to a minimum.
    users_setVerifierIterations(1);
    hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/users.pwl", 6);
    ASSERT_EQ(0, users_writePasswordFile(L"Q:/users.pwl", list));
    // Verifiers are made from passwords noted as typed, so these three users get one and the file
    // beside the users file comes into being.
    for (const wchar_t* login : {L"ann", L"bob", L"all"})
        users_notePasswordTyped(users_getProfileFromLoginName(list, login), "typed");
    ASSERT_EQ(0, users_writeVerifiers(list));
    ASSERT_TRUE(std::filesystem::exists(dir / "users.pwv"));
    const std::vector<std::filesystem::path> watched = {dir};
    // Taken while both files hold the old state, before the list is changed, since it is what the
    // jobs put back.
    const qmtest::Snapshot earlier = qmtest::snapshot(watched, false);
    qxList_deleteMemberByIndex(list, 1, 1);                                   // "all" goes
    // Together with the removed member this makes a new save differ from the old files in both
    // cases, so old and new can be told apart after a fault.
    users_getProfileFromLoginName(list, L"bob")->iPasswordHash = 7;          // bob's verifier no longer holds
    const auto usersFile = [&] { return users_writePasswordFile(L"Q:/users.pwl", list) == 0; };
    const auto verifiers = [&] { return users_writeVerifiers(list) == 0; };
    qmtest::Snapshot usersOnly = earlier, verifiersOnly = earlier;
    // Each job starts with only its own file in the folder, so whatever else lies there afterwards
    // was left by the save under test.
    usersOnly.erase((dir / "users.pwv").string());
    verifiersOnly.erase((dir / "users.pwl").string());
    // Each job has a name, the watched folder, a step that restores the starting state and the
    // save itself. The steps refer to local variables, which must live until the sweeps are done.
    qmtest::SweepJob jobs[] = {
        {"the users file over the old one", watched, [&] { qmtest::restore(watched, usersOnly); }, usersFile},
        {"a new users file", watched, [&] { qmtest::restore(watched, {}); }, usersFile},
        {"the verifiers over the old ones", watched, [&] { qmtest::restore(watched, verifiersOnly); }, verifiers},
    };
    for (qmtest::SweepJob& job : jobs)
        EXPECT_GT(qmtest::sweep(job), 1u);
    // The iteration count is a global setting, so it must go back to the default for the tests
    // that follow.
    users_setVerifierIterations(USERS_VERIFIER_DefaultIterations);
    hostTesting::resetCfgVars();
}

TEST_F(UsersWrite, TheLoginLookupIgnoresCase)
{
    // A null second value stands for no match. The start of a login, such as "an", and the empty
    // text must find nobody.
    struct Case { const wchar_t* login; const char* found; } cases[] = {
        {L"bob", "bob"}, {L"BOB", "bob"}, {L"Ann", "ann"}, {L"an", nullptr}, {L"", nullptr},
    };
    for (const Case& c : cases)
    {
        const UserProfile* u = users_getProfileFromLoginName(list, c.login);
        EXPECT_EQ(c.found != nullptr, u != nullptr) << hostTesting::toUtf8(c.login);
        // The expectation above does not stop the test when it fails, so both pointers are checked
        // before the logins are compared.
        if (u && c.found)
        {
            EXPECT_STREQ(c.found, u->cLoginA);
        }
    }
    EXPECT_EQ(nullptr, users_getProfileFromLoginName(nullptr, L"bob"));
    EXPECT_EQ(nullptr, users_getProfileFromLoginName(list, nullptr));
}

} // namespace userswritetest
