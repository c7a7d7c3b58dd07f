// Standards as folders: the name prompt, the list of standards, the CAD Standards box with
// its New, Rename and Delete key-ins, and the wizard of a server without standards.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "standard.h"
#include "users.h"

namespace standardcommandstest {

namespace fs = std::filesystem;

// Handed to attachApplication in SetUpTestSuite, so that the test application has the message box
// dialogs which the scripted steps below address by id.
const MdlResourceTable kResources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};

// The tests compare these numbers with what the host recorded as queued. A key-in that queues a
// command is checked by number and order, not by the effect the command would have.
constexpr UInt64 CMD_NEW = 0x0325010000000000ULL;
constexpr UInt64 CMD_CONNECT = 0x0314010000000000ULL;
constexpr UInt64 CMD_DISCONNECT = 0x0314020000000000ULL;

// Cuts each wide character down to one char, which is exact for ASCII and lossy beyond it. It
// serves traces and failure messages; the comparisons themselves stay in wide strings.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// server/Standards with Roads, Rail and "Std 2.1"; logged in as an administrator with Roads active
class Standards : public ::testing::Test
{
protected:
    // Static, so that the attached application outlives the single test object and is shared with
    // the derived Wizard fixture.
    static inline MdlDescP app = nullptr;
    // Members are initialised in the order of declaration: server is built from temp and standards
    // from server, so these three must stay in this order.
    qmtest::TempFolder     temp;
    fs::path               server = temp.path() / "server";
    fs::path               standards = server / "Standards";
    // The four saved copies are taken while the test object is constructed, which is before SetUp
    // overwrites the global settings. TearDown writes them back.
    DICTIONARY_SETTINGS_LOGIN  savedLogin = gSettings.login;
    DICTIONARY_SETTINGS_CONFIG savedConfig = gSettings.config;
    UserProfile                savedUser = gSettings.currentUser;
    bool                       savedGraphics = gSettings.graphicsMode;

    // Runs once for each suite, thus for Standards and again for Wizard, which inherits it. The
    // null check keeps the second run from attaching the application again.
    static void SetUpTestSuite()
    {
        if (!app)
            app = hostTesting::attachApplication(L"STANDARDCOMMANDSTEST", &kResources);
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        // create_directories also makes the missing parents, so "Roads/Disciplines" yields the
        // standard Roads with its subfolder, while Rail and "Std 2.1" stay empty.
        for (const char* name : {"Roads/Disciplines", "Rail", "Std 2.1"})
            fs::create_directories(standards / name);
        // These two files are the "total of 2 files" that the delete question must report. Each
        // stream is a temporary, closed at the end of its statement, so the content is on disk
        // before a test runs.
        std::ofstream(standards / "Roads" / "Disciplines" / "Kerbs.cfg") << "# a discipline\n";
        std::ofstream(standards / "Roads" / "notes.txt") << "notes\n";
        std::wcscpy(gSettings.config.cStandardsDirW, (standards.wstring() + L"/").c_str());
        // Makes Roads the active standard. The rename and delete tests depend on it: changing
        // Roads must queue log-out commands, changing another standard must not.
        std::strcpy(gSettings.login.cStandardA, "Roads");
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_Administrator;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        // Boxes, events and answers are cleared last, so that the counts in a test start from zero
        // whatever the steps above have recorded.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    // Closes the boxes first, because the edit key-in leaves its box open after it returns. Then
    // unused steps and answers are dropped, which would otherwise be consumed by the next test,
    // and the saved settings go back.
    void TearDown() override
    {
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        gSettings.config.cFileDsnDirP = nullptr;   // read by the tests' activations; freed with the variables
        gSettings.login = savedLogin;
        gSettings.config = savedConfig;
        gSettings.currentUser = savedUser;
        gSettings.graphicsMode = savedGraphics;
        hostTesting::resetCfgVars();
    }

    // Queues a step for the name prompt and returns at once, so it has to be called before the
    // key-in or function that opens the prompt. The name is captured by value; the string behind
    // shown must still exist when the step runs.
    static void typeName(const std::wstring& name, std::wstring* shown = nullptr)
    {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [name, shown](MSDialog*) {
            // Read before the field is overwritten, so shown receives the text the box opened
            // with.
            if (shown)
                hostTesting::getItemValue(shown, QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField);
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, name);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, QXLIB_ITEMID_MsgBoxOK);
        });
    }
    // Queued ahead like typeName, but leaves the field alone and closes the prompt with Cancel.
    static void cancelName()
    {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [](MSDialog*) {
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, QXLIB_ITEMID_MsgBoxCancel);
        });
    }
    // The choice counts from 0 and is added to the id of the first radio button, so 3 addresses
    // the fourth one. This needs consecutive ids for the buttons.
    static void chooseRadio(int choice, bool ok = true)
    {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [choice, ok](MSDialog*) {
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + choice,
                                      L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, ok ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel);
        });
    }
    // Returns copies of the recorded texts in the host's order, questions included. Tests use
    // back() for the latest box and an exact count to prove that nothing else was shown.
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // Keeps the order of the events and drops the other kinds, so comparing with a two-element
    // vector checks both the commands and their sequence.
    static std::vector<UInt64> queued()
    {
        std::vector<UInt64> numbers;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                numbers.push_back(e.number);
        return numbers;
    }
    // Reads the text of the first cell in each row. A null list gives an empty result, because the
    // loop condition tests the pointer before asking for the row count.
    static std::vector<std::wstring> rowsOf(ListModel* list)
    {
        std::vector<std::wstring> rows;
        for (int i = 0; list && i < mdlListModel_getRowCount(list); ++i)
            rows.push_back(mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0)));
        return rows;
    }
    // the CAD Standards box opened by the edit key-in, the row selected
    RawItemHdr* openBox(const std::wstring& select)
    {
        // The box is looked up after the key-in has returned, so it stays open for the key-ins
        // that follow. If none was opened, the result is null.
        cmd_quillmarsh_standard_edit(L"");
        MSDialog* db = mdlDialog_find(QXLIB_DIALOGID_MsgBoxListModify, nullptr);
        if (!db)
            return nullptr;
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0)->rawItemP;
        // Rows are found by their exact text, since their order comes from the folder search and
        // is not fixed. Without a match no row is selected here.
        std::vector<std::wstring> rows = rowsOf(mdlDialog_listBoxGetListModelP(list));
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == select)
                hostTesting::selectRow(QXLIB_DIALOGID_MsgBoxListModify, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, int(i));
        return list;
    }
    static std::wstring standardVariable()
    {
        // The buffer has one element more than the length passed, which leaves room for the
        // terminator, and it starts empty. Copying character by character works for a narrow as
        // well as a wide TChar.
        TChar value[256] = TEXT("");
        qxConfig_getString(TEXT("QUILLMARSH_STANDARD_NAME"), value, 255);
        std::wstring out;
        for (TChar* c = value; *c; ++c)
            out += wchar_t(*c);
        return out;
    }
};

TEST_F(Standards, NamesAreCheckedCharacterByCharacter)
{
    // This tail follows "at character n", where n counts from 1: in "Roads-East" the hyphen is
    // character 6.
    const std::wstring charMsg = L".\n\nPlease ensure the standard name consists only of letters, numbers, spaces or "
                                 L"punctuation.";
    // Starts with the closing quote of the name, as does the field message below; the cases supply
    // the text up to the end of the typed name.
    const std::wstring letterMsg = L"'\n\nPlease ensure the standard name consists of at least one letter or number.";
    const std::wstring fieldMsg = L"'\n\nPlease ensure the standard name has at most 255 characters, all of Windows-1252.";
    // One typed name can give more than one message in a single attempt: "-x" is expected to show
    // two. The messages are compared in order.
    struct Case
    {
        std::wstring              typed;
        std::vector<std::wstring> messages;   // none: accepted
    } cases[] = {
        {L"Acme Roads", {}},
        {L"O'Neil, Inc", {}},
        // a final full stop is refused, also after other punctuation
        {L"O'Neil, Inc.", {L"Invalid standard name: 'O'Neil, Inc.'\n\nPlease ensure the standard name does not end "
                           L"in a '.' character."}},
        {L"Std 2.1", {}},
        {L"Roads-East", {L"Invalid standard name: 'Roads-East' at character 6" + charMsg}},
        {L"Roads_1", {L"Invalid standard name: 'Roads_1' at character 6" + charMsg}},
        {L"Roads.", {L"Invalid standard name: 'Roads.'\n\nPlease ensure the standard name does not end in a '.' "
                     L"character."}},
        {L"...", {L"Invalid standard name: '..." + letterMsg}},
        {L"", {L"Invalid standard name: '" + letterMsg}},
        {L"-x", {L"Invalid standard name: '-x' at character 1" + charMsg, L"Invalid standard name: '-x" + letterMsg}},
        // the login's field holds 255 characters of Windows-1252: a longer name was cut, one
        // outside the code page stored with '?', each naming another standard
        {std::wstring(255, L'n'), {}},
        {L"R\u00e9seau", {}},
        {std::wstring(256, L'n'), {L"Invalid standard name: '" + std::wstring(256, L'n') + fieldMsg}},
        {L"\u0141\u00f3d\u017a", {L"Invalid standard name: '\u0141\u00f3d\u017a" + fieldMsg}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(c.typed));
        hostTesting::clearMessageBoxes();
        std::wstring again;
        typeName(c.typed);
        // A refused name makes the prompt open again, so a second step has to be waiting with an
        // acceptable name. One is enough even where two messages appear, since both belong to the
        // same attempt.
        if (!c.messages.empty())
            typeName(L"Fine", &again);
        // Holds 255 characters and the terminator, which the longest accepted case fills
        // completely.
        wchar_t out[256] = L"";
        EXPECT_EQ(ACTIONBUTTON_OK, standard_promptForName(out, L"start"));
        EXPECT_EQ(c.messages, boxTexts());
        EXPECT_EQ(c.messages.empty() ? c.typed : L"Fine", out);
        if (!c.messages.empty())
        {
            EXPECT_EQ(c.typed, again) << "the box opens again with the text as typed";
        }
    }

    // Cancel must leave the caller's buffer as it was, hence the preset text "kept".
    cancelName();
    wchar_t out[256] = L"kept";
    EXPECT_EQ(ACTIONBUTTON_CANCEL, standard_promptForName(out, nullptr));
    EXPECT_STREQ(L"kept", out);
    // No step is queued for this call: with a null buffer OK is expected without a name being
    // typed.
    EXPECT_EQ(ACTIONBUTTON_OK, standard_promptForName(nullptr, nullptr));
}

TEST_F(Standards, ListOfStandards)
{
    // Two more folders for the cases: one without a standard and one with exactly one.
    fs::create_directories(temp.path() / "empty");
    fs::create_directories(temp.path() / "one" / "Solo");
    const std::wstring all = standards.wstring(), none = (temp.path() / "empty").wstring(),
                       one = (temp.path() / "one").wstring();
    // A null extra lists the whole folder; otherwise it is a comma-separated choice matched
    // without regard to case, so "roads" gives the row "Roads". In the empty folder a single name
    // becomes a row of its own, whereas "X,Y" gives none.
    struct Case
    {
        std::wstring              folder;
        const wchar_t*            extra;
        std::wstring              selectedIn;
        std::vector<std::wstring> rows;   // in the folder search's order, compared sorted
        // An empty text has two readings: with rows in the list it stands for the first row,
        // without rows it means the selection stays empty.
        std::wstring              selectedOut;
    } cases[] = {
        {all, nullptr, L"rail", {L"Rail", L"Roads", L"Std 2.1"}, L"rail"},   // found: the caller's text stays
        {all, nullptr, L"Gone", {L"Rail", L"Roads", L"Std 2.1"}, L""},       // not found: the first row
        {all, L"roads", L"", {L"Roads"}, L"Roads"},
        {all, L"rail,STD 2.1", L"", {L"Rail", L"Std 2.1"}, L""},
        {all, L"Other", L"x", {}, L"x"},
        {none, L"X", L"", {L"X"}, L"X"},
        {none, L"X,Y", L"", {}, L""},
        {one, nullptr, L"Roads", {L"Solo"}, L"Solo"},   // exactly one: always it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(c.folder) + " / " + (c.extra ? narrow(c.extra) : "null") + " / " + narrow(c.selectedIn));
        ListModel* list = nullptr;
        wchar_t    selected[256];
        std::wcscpy(selected, c.selectedIn.c_str());
        // Starts at -1, so that a count which was never written differs from the 0 expected for an
        // empty list.
        int rows = -1;
        ASSERT_EQ(0, standard_buildListModel(&list, c.folder.c_str(), c.extra, selected, 0, 0, &rows));
        // The expected rows are written in sorted order, so sorting the rows found is enough to
        // compare them.
        std::vector<std::wstring> got = rowsOf(list), want = c.rows;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(want, got);
        EXPECT_EQ(int(want.size()), rows);
        // Uses the unsorted list, because the first row is whichever one the search delivered
        // first. For "Gone" this may be any of the three standards; for "Other" there are no rows
        // and the "x" remains.
        const std::wstring expected = c.selectedOut.empty() && !got.empty() ? rowsOf(list)[0] : c.selectedOut;
        EXPECT_EQ(expected, selected);
        for (int i = 0; i < mdlListModel_getRowCount(list); ++i)
        {
            ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0);
            UInt32    type = 0;
            Int32     icon = 0;
            mdlListCell_getIcon(cell, &type, &icon);
            EXPECT_EQ(39177, icon);
        }
        // The list built in each round belongs to the test, which releases it before the next
        // case.
        mdlListModel_destroy(list, true);
    }
    // Without a place to put the list, an error is returned.
    EXPECT_EQ(QX_ERROR, standard_buildListModel(nullptr, all.c_str(), nullptr, nullptr, 0, 0, nullptr));
}

TEST_F(Standards, CreatingAnExistingStandardIsRefused)
{
    // SetUp has already made the folder Rail, so the call must fail, explain itself in one box
    // with id -119, and change nothing the test depends on.
    EXPECT_EQ(QX_ERROR, standard_createFolder(L"Rail"));
    EXPECT_EQ((std::vector<std::wstring>{L"ERROR: Couldn't create a new Standard:\n 'Rail'\n\nA standard with this name "
                                         L"already exists."}),
              boxTexts());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(0, standard_createFolder(L"Std 3.0"));
    EXPECT_TRUE(fs::is_directory(standards / "Std 3.0"));
}

TEST_F(Standards, NewStandardIsAppendedToTheOpenBox)
{
    RawItemHdr* list = openBox(L"Rail");
    ASSERT_NE(nullptr, list);
    // The name step is queued after the box has been opened and before the key-in that asks for
    // the name.
    typeName(L"Std 3.0");
    cmd_quillmarsh_standard_new(L"");
    EXPECT_TRUE(fs::is_directory(standards / "Std 3.0"));
    // The model is fetched again after the key-in, so the check sees what the list box holds now.
    // Three standards plus the new one make four rows.
    ListModel* model = mdlDialog_listBoxGetListModelP(list);
    ASSERT_EQ(4, mdlListModel_getRowCount(model));
    EXPECT_EQ(L"Std 3.0", rowsOf(model)[3]);
    bool found = false;
    int  row = -1, col = -1;
    // Rail was selected before; the selection must have moved to the new row, which has index 3.
    ASSERT_EQ(SUCCESS, mdlDialog_listBoxGetNextSelection(&found, &row, &col, list));
    EXPECT_TRUE(found);
    EXPECT_EQ(3, row);
}

TEST_F(Standards, ButtonsFollowTheSelection)
{
    RawItemHdr* list = openBox(L"Rail");
    ASSERT_NE(nullptr, list);
    // Looks up the box and the button at each call and also returns false when the button does not
    // exist, so a true result proves both presence and state.
    auto enabled = [](Int32 id) {
        MSDialog*   db = mdlDialog_find(QXLIB_DIALOGID_MsgBoxListModify, nullptr);
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0);
        return item && mdlDialog_itemGetEnabledState(db, item->itemIndex);
    };
    EXPECT_TRUE(enabled(60005));
    EXPECT_TRUE(enabled(60006)) << "a row is selected";
    // After a synch of all items, 60006 and 60007 are expected to be disabled, while 60005 stays
    // usable. Selecting a row further down enables them again.
    mdlDialog_itemsSynch(mdlDialog_find(QXLIB_DIALOGID_MsgBoxListModify, nullptr));
    EXPECT_TRUE(enabled(60005));
    EXPECT_FALSE(enabled(60006));
    EXPECT_FALSE(enabled(60007));
    // Row -1 clears the selection. 60005 needs no row, the other two do.
    hostTesting::selectRow(QXLIB_DIALOGID_MsgBoxListModify, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, -1);
    EXPECT_TRUE(enabled(60005));
    EXPECT_FALSE(enabled(60006)) << "no row selected";
    EXPECT_FALSE(enabled(60007));
    hostTesting::selectRow(QXLIB_DIALOGID_MsgBoxListModify, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
    EXPECT_TRUE(enabled(60006));
    EXPECT_TRUE(enabled(60007));
}

TEST_F(Standards, RenameKeepsWholeNamesAndLogsTheActiveStandardInAgain)
{
    // to its own name, or another existing one: refused
    for (const wchar_t* name : {L"Rail", L"Roads"})
    {
        // Needed in each round, as at(0) below must find the box of this round and not that of the
        // previous name.
        hostTesting::clearMessageBoxes();
        ASSERT_NE(nullptr, openBox(L"Rail"));
        typeName(name);
        cmd_quillmarsh_standard_rename(L"");
        // The check is for an existing standard of that name, so typing the unchanged name is
        // refused as well. at(0) throws if no box was shown, which fails the test instead of
        // reading past the end.
        EXPECT_EQ(std::wstring(L"WARNING: Couldn't rename Standard to:\n '") + name +
                      L"'\n\nA standard with this name already exists.",
                  boxTexts().at(0));
    }
    EXPECT_TRUE(fs::is_directory(standards / "Rail"));

    // another standard: renamed in place, nobody logged out
    hostTesting::clearEvents();
    RawItemHdr* list = openBox(L"Std 2.1");
    typeName(L"Std 2.2");
    cmd_quillmarsh_standard_rename(L"");
    EXPECT_TRUE(fs::is_directory(standards / "Std 2.2"));
    EXPECT_FALSE(fs::exists(standards / "Std 2.1"));
    std::vector<std::wstring> rows = rowsOf(mdlDialog_listBoxGetListModelP(list));
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), L"Std 2.2"));
    EXPECT_TRUE(queued().empty());

    // the active one: out, renamed, in again under the new name
    openBox(L"Roads");
    typeName(L"Main Roads");
    cmd_quillmarsh_standard_rename(L"");
    // The Disciplines subfolder must have come along, which shows that the standard moved with its
    // contents.
    EXPECT_TRUE(fs::is_directory(standards / "Main Roads" / "Disciplines"));
    // The list was empty after the previous rename, so both commands come from this one. The order
    // matters: log out of the old name first, connect under the new one afterwards.
    EXPECT_EQ((std::vector<UInt64>{CMD_DISCONNECT, CMD_CONNECT}), queued());
    // The active name is kept in two places, the login settings and the configuration variable,
    // and both have to follow the rename.
    EXPECT_STREQ("Main Roads", gSettings.login.cStandardA);
    EXPECT_EQ(L"Main Roads", standardVariable());
}

TEST_F(Standards, DeleteAsksWithTheFileCount)
{
    RawItemHdr* list = openBox(L"Roads");
    ASSERT_NE(nullptr, list);
    // The answer must be queued before the key-in that asks the question. Cancel has to leave the
    // folder in place.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_standard_delete(L"");
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_EQ(L"WARNING: This will delete the Standard named 'Roads' and all Disciplines, Feature Tables, Reports and "
              L"Messages associated with this standard (a total of 2 files).\n\nDo you wish to continue?",
              boxTexts()[0]);
    EXPECT_TRUE(fs::exists(standards / "Roads"));

    // OK: gone, the active standard's users logged out, the next row selected
    std::vector<std::wstring> before = rowsOf(mdlDialog_listBoxGetListModelP(list));
    // The position is noted before the deletion, because the search order decides where Roads
    // stands.
    const int                 at = int(std::find(before.begin(), before.end(), L"Roads") - before.begin());
    // The box is still open with Roads selected after the cancelled attempt, so the key-in can be
    // repeated directly.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    cmd_quillmarsh_standard_delete(L"");
    EXPECT_FALSE(fs::exists(standards / "Roads"));
    // Unlike a rename, deleting the active standard has nothing to connect to again, so the
    // disconnect stands alone.
    EXPECT_EQ((std::vector<UInt64>{CMD_DISCONNECT}), queued());
    std::vector<std::wstring> after = rowsOf(mdlDialog_listBoxGetListModelP(list));
    ASSERT_EQ(2u, after.size());
    bool found = false;
    int  row = -1, col = -1;
    mdlDialog_listBoxGetNextSelection(&found, &row, &col, list);
    // The row that moves up takes over the selection. With two rows left, a former index of 0 or 1
    // is kept, and 2, the old last row, becomes 1.
    EXPECT_EQ(std::min(at, 1), row);

    // an empty standard that is not active: no question, nobody logged out
    hostTesting::clearEvents();
    // The questions about Roads are still recorded; without clearing them the check for no boxes
    // would fail.
    hostTesting::clearMessageBoxes();
    openBox(L"Std 2.1");
    cmd_quillmarsh_standard_delete(L"");
    EXPECT_FALSE(fs::exists(standards / "Std 2.1"));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(queued().empty());
}

TEST_F(Standards, KeyinsNeedAnAdministrator)
{
    gSettings.currentUser.iRights = 0;
    cmd_quillmarsh_standard_edit(L"");
    EXPECT_EQ(nullptr, mdlDialog_find(QXLIB_DIALOGID_MsgBoxListModify, nullptr));
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_NE(std::wstring::npos, boxTexts()[0].find(L"'Administrator' privilege"));

    // no standards folder: the offer to create one queues the new key-in
    gSettings.currentUser.iRights = USERS_RIGHT_Administrator;
    // With the folder gone there is nothing to list, so the key-in asks a question instead of
    // opening the box.
    fs::remove_all(standards);
    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    cmd_quillmarsh_standard_edit(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"No CAD Standards have been defined.\n\nDo you wish to create a new standard "
                                         L"now?"}),
              boxTexts());
    // Agreeing does not create the standard within this call; it puts the command for a new one in
    // the queue.
    EXPECT_EQ((std::vector<UInt64>{CMD_NEW}), queued());
}

class Wizard : public Standards
{
protected:
    // Builds the common state first and then turns it into a server whose standards folder exists
    // but is empty, with nobody logged in to a discipline. The inherited TearDown restores the
    // login, configuration and user.
    void SetUp() override
    {
        Standards::SetUp();
        fs::remove_all(standards);
        fs::create_directories(standards);
        std::strcpy(gSettings.login.cStandardA, "(Unnamed)");
        gSettings.login.bDisciplineLoggedIn = false;
        // The wizard tests below run without administrator rights; the last test shows when these
        // are demanded.
        gSettings.currentUser.iRights = 0;
        // The sample test puts its dataset below this folder. Like the standards folder, the path
        // ends in a slash.
        std::strcpy(gSettings.dialog.install.cServerDirA, (server.string() + "/").c_str());
    }
};

TEST_F(Wizard, LockedWorkspaceOnlyWarns)
{
    hostTesting::defineCfgVar(L"QUILLMARSH_LOCK_STANDARD_NAME", L"Acme", CFGVAR_LEVEL_User);
    cmd_quillmarsh_standard_empty(L"");
    // Neither an answer nor a step is queued: the locked name must end the wizard after this one
    // warning.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-120, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(0u, boxTexts()[0].find(L"WARNING: The current workspace has been locked into the Standard named 'Acme'."));
}

TEST_F(Wizard, NewEmptyStandardBecomesActive)
{
    // Answers to plain questions and steps for dialogs are queued separately, but within each kind
    // they must be in the order in which the wizard asks.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);      // create one now?
    chooseRadio(0);
    typeName(L"Acme Roads");
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);  // the first discipline later
    cmd_quillmarsh_standard_empty(L"");
    EXPECT_TRUE(fs::is_directory(standards / "Acme Roads"));
    EXPECT_STREQ("Acme Roads", gSettings.login.cStandardA);
    EXPECT_EQ(L"Acme Roads", standardVariable());
}

TEST_F(Wizard, SampleDataset)
{
    // missing: only the message
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    // Choice 1 takes the sample dataset. The folder for it does not exist yet, so the message
    // about its location must be the last box, with no command queued.
    chooseRadio(1);
    cmd_quillmarsh_standard_empty(L"");
    EXPECT_EQ(0u, boxTexts().back().find(L"Quillmarsh could not locate the sample dataset in location:\n '"));
    EXPECT_TRUE(queued().empty());

    // present: copied below the server folder, its standard and discipline active, connected
    const fs::path demo = server / "Samples" / "Standards" / "Olvenna Software" / "Disciplines";
    fs::create_directories(demo);
    std::ofstream(demo / "Quillmarsh Demo.cfg") << "# demo\n";
    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    chooseRadio(1);
    // Accepts the box of toggles as it opens, without changing one.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxToggles, [](MSDialog*) {
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxToggles, QXLIB_ITEMID_MsgBoxOK);
    });
    cmd_quillmarsh_standard_empty(L"");
    EXPECT_TRUE(fs::exists(standards / "Olvenna Software" / "Disciplines" / "Quillmarsh Demo.cfg"));
    EXPECT_STREQ("Olvenna Software", gSettings.login.cStandardA);
    // The discipline is named after its file without the extension: "Quillmarsh Demo.cfg" gives
    // "Quillmarsh Demo".
    EXPECT_STREQ("Quillmarsh Demo", gSettings.login.Discipline);
    EXPECT_EQ((std::vector<UInt64>{CMD_CONNECT}), queued());
}

TEST_F(Wizard, DisciplinesFromInsideTheStandardsFolderAreRefused)
{
    // The source lies inside the very folder the wizard imports into, which is the case to be
    // refused.
    fs::create_directories(standards / "Old" / "Disciplines" / "Kerbs");
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    // Two radio boxes follow one another: 3 chooses the import, then 0 imports disciplines into a
    // standard named in the next prompt. The last test of an import uses 1 in the second box for
    // whole standards.
    chooseRadio(3);
    chooseRadio(0);
    typeName(L"Acme");
    hostTesting::pushFileAnswer((standards / "Old" / "Disciplines" / "Kerbs").wstring());
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_standard_empty(L"");
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ(0u, boxTexts().back().find(L"ERROR: Cannot import Discipline from:\n '"));
    EXPECT_EQ(-112, hostTesting::messageBoxes().back().id);
    // A refusal must come before the copying, so nothing of the discipline may appear under Acme.
    EXPECT_FALSE(fs::exists(standards / "Acme" / "Disciplines" / "Kerbs"));
}

TEST_F(Wizard, StandardsAreImportedWithTheirCounts)
{
    // Lies outside the server folder, unlike the source in the test above. The last part of the
    // path, "Roads", becomes the name of the imported standard, so no name step is queued.
    fs::path old = temp.path() / "old" / "Roads";
    fs::create_directories(old / "Disciplines");
    std::ofstream(old / "Disciplines" / "Kerbs.cfg") << "# kerbs\n";
    std::ofstream(old / "readme.txt") << "x\n";
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    chooseRadio(3);
    chooseRadio(1);
    hostTesting::pushFileAnswer(old.wstring());
    cmd_quillmarsh_standard_empty(L"");
    EXPECT_TRUE(fs::exists(standards / "Roads" / "Disciplines" / "Kerbs.cfg"));
    ASSERT_FALSE(boxTexts().empty());
    // The count takes in subfolders: Kerbs.cfg below Disciplines and readme.txt beside it make 2
    // files.
    EXPECT_EQ(0u, boxTexts().back().find(L"Quillmarsh successfully imported standard:\n 'Roads'.\n\nImported files: 2\n"))
        << narrow(boxTexts().back());
    EXPECT_EQ((std::vector<UInt64>{CMD_CONNECT}), queued());
}

// Creating standards on a server with users and standards is an administrator's task.
TEST_F(Wizard, WithUsersAndAStandardOnlyAnAdministratorRunsIt)
{
    fs::create_directories(standards / "Existing");
    // The saved copies of the fixture do not cover the users list, so this test creates it and
    // destroys it itself. The element size must be that of UserProfile, since whole profiles are
    // inserted.
    gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
    UserProfile ann{};
    std::strcpy(ann.cLoginA, "ann");
    qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &ann);
    gSettings.login.bDisciplineLoggedIn = true;
    cmd_quillmarsh_standard_empty(L"");
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_NE(std::wstring::npos, boxTexts()[0].find(L"'Administrator' privilege"));
    // Only the folder made above may be there, which shows that the refused wizard created no
    // standard.
    EXPECT_EQ(1, standard_countStandards(gSettings.config.cStandardsDirW));
    qxList_destroy(&gSettings.usersList);
}

} // namespace standardcommandstest
