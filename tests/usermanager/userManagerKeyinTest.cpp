// The User Manager's key-ins: the administrator gate of the imports and exports, the
// password-list import, the locked-tables chooser and the cell pick.
#include <fstream>
#include "dialogResources.h"
#include "host/testingCell.h"
#include "mdlModelRef.h"
#include "qxStringDynamic.h"
#include "userManagerFixture.h"

namespace usermanagertest {

// The gate has to stand before the file chooser: each of the four key-ins must show the warning as
// its only box, open no chooser and leave the list as it was.
TEST_F(UserManagerTest, ImportsAndExportsNeedAnAdministrator)
{
    // The rights are lowered after the open, so the gate is tested on what the current user holds
    // when the key-in runs.
    open({profile("ann"), profile("bob")});
    gSettings.currentUser.iRights = USERS_RIGHT_UserManager;
    for (auto* keyin : {cmd_quillmarsh_profile_importcsv, cmd_quillmarsh_profile_exportcsv,
                        cmd_quillmarsh_profile_importpwl, cmd_quillmarsh_profile_exportpwl})
    {
        // Both records are emptied for each key-in, so the single box and the search for a chooser
        // speak of this key-in alone.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        keyin(L"");
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(L"WARNING: You do not currently have the required 'Administrator' privilege.\n\nContact your "
                  L"Quillmarsh Server Administrator to be granted this privilege.",
                  hostTesting::messageBoxes()[0].text);
        for (const auto& e : hostTesting::events())
            EXPECT_NE(hostTesting::HostEvent::FileChooser, e.kind);
    }
    EXPECT_EQ(2, qxList_getSize(gSettings.usersList));
}

// The file offers al and a damaged cy to a list of bob and ann. Only al is taken, and the list
// ends as al, ann, bob, so the import also sorts the rows that were there before.
TEST_F(UserManagerTest, APasswordListImportAppendsTheValidLinesSorted)
{
    // a list written as the manager writes it, one line then changed by hand
    const fs::path imported = temp / "more.pwl";
    {
        QXLIB_LINKEDLISTNODE* more = qxList_create(sizeof(UserProfile), 0, 0, 0);
        for (const UserProfile& p : {profile("al", "Al Bright"), profile("cy", "Cy Dorn")})
            qxList_insertAfterMemberIndex(more, -1, 1, &p);
        ASSERT_EQ(0, users_writePasswordFile(imported.wstring().c_str(), more));
        qxList_destroy(&more);
        // Binary mode on both the read and the write keeps the line ends as they are, so the
        // flipped bit is the only difference in the file.
        std::ifstream in(imported, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Flipping the lowest bit turns the 'y' into 'x', so "Cy Dorn" becomes "Cx Dorn". The line
        // keeps its length and its separators, and only a check over its content can refuse it.
        text[text.find("Cy Dorn") + 1] ^= 0x01;
        // The unnamed stream is closed at the end of this statement and the reader at the end of
        // the block, so the import finds a complete file.
        std::ofstream(imported, std::ios::binary) << text;
    }
    open({profile("bob"), profile("ann")});
    // The answer is queued before the key-in, because the chooser opens and returns within that
    // one call.
    hostTesting::pushFileAnswer(imported.wstring());
    cmd_quillmarsh_profile_importpwl(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"al", L"ann", L"bob"}), column(0));
    ASSERT_EQ(3, qxList_getSize(gSettings.usersList));
    // at() counts from 1 while column() and the rows count from 0. This looks at the stored list,
    // so the sorting is not just a matter of display.
    EXPECT_STREQ("al", at(1).cLoginA);
    EXPECT_EQ(1, gSettings.dialog.users.bListModified);
    // One damaged line gives one box and does not keep the valid line out.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"has been tampered with"));
    EXPECT_EQ(L"Import Password List", hostTesting::lastFileChooser().title);
}

TEST_F(UserManagerTest, ChosenLockedTablesAreCutAtACommaToTheField)
{
    fs::create_directories(temp / "Disciplines" / "Roads");
    // 60 names of 9 characters and a comma: 599 characters
    std::wstring chosen;
    for (int i = 0; i < 60; ++i)
        chosen += (i ? L"," : L"") + std::wstring(L"TABLE") + std::to_wstring(1000 + i);
    UserProfile bob = profile("bob", "Bob", kUserRights | USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockFeatureTables |
                                                USERS_RIGHT_NativeDiscipline);
    std::strcpy(bob.cDisciplinesA, "Roads");
    std::strcpy(bob.cLockedTablesA, "Kerbs");
    open({profile("ann"), bob});
    ASSERT_TRUE(select(1));
    std::wstring shown;
    // The step is queued now and runs while the chooser is open inside the key-in. It works on
    // locals by reference, which is why the key-in has to run in the same scope.
    hostTesting::pushModalStep(DIALOGID_FeatureTables, [&](MSDialog*) {
        DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
        // The picker's string may be null, and a std::wstring must not be built from a null
        // pointer.
        shown = p.pFeatureTables ? p.pFeatureTables : L"";
        EXPECT_EQ(1, p.iTableStoreKind);
        EXPECT_STREQ(L"Roads", p.cTableDiscipline);
        // The Kerbs passed in is freed first, so the answer consists of the 60 names alone.
        qxStringDynamic_freeW(&p.pFeatureTables);
        qxStringDynamic_addW(&p.pFeatureTables, chosen.c_str());
        hostTesting::closeDialog(DIALOGID_FeatureTables, ACTIONBUTTON_OK);
    });
    cmd_quillmarsh_profile_browsetables(L"");
    EXPECT_EQ(L"Kerbs", shown);
    const std::string stored = at(2).cLockedTablesA;
    EXPECT_EQ(509u, stored.size());   // 51 names, the 52nd would pass 511
    // The first character dropped is the comma at index 509, so the cut falls between TABLE1050
    // and TABLE1051 and not inside a name.
    EXPECT_EQ(',', chosen[stored.size()]);
    EXPECT_EQ(hostTesting::toUtf8(chosen.substr(0, stored.size())), stored);
    EXPECT_EQ(1, gSettings.dialog.users.bListModified);

    // not for other users
    gSettings.currentUser.iRights = USERS_RIGHT_UserManager;
    // The chooser opened above is still on record and would fail the loop below.
    hostTesting::clearEvents();
    cmd_quillmarsh_profile_browsetables(L"");
    for (const auto& e : hostTesting::events())
        EXPECT_FALSE(e.kind == hostTesting::HostEvent::DialogOpened && e.number == UInt64(DIALOGID_FeatureTables));
}

TEST_F(UserManagerTest, APickedCellKeepsItsTrueScaleChoice)
{
    // a cell library with the cells MARK and WM, found along MS_CELL
    const fs::path cells = temp / "cells";
    fs::create_directories(cells);
    hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (cells / "marks.cel").wstring().c_str(), true));
        for (const wchar_t* name : {L"MARK", L"WM"})
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, true, true));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    UserProfile bob = profile("bob", "Bob", kUserRights | USERS_RIGHT_PlaceCertifyMarkers);
    // The library is named without folder or extension, so marks.cel can only be reached by a
    // search.
    std::strcpy(bob.cWatermarkCellLibA, "marks");
    // OLD is not a cell of the library, so a MARK found later must come from the pick.
    std::strcpy(bob.cCertifyMarkerCellA, "OLD");
    open({profile("ann"), bob});
    ASSERT_TRUE(select(1));
    ASSERT_TRUE(set(USERSDIALOG_ITEM_Tabs, L"4"));   // the certification page
    DICTIONARY_SETTINGS_CHOOSECELL& cc = gSettings.dialog.conform.chooseCell;
    // Starting at -1 tells a step that never ran from a toggle that was shown off.
    int shownTrueScale = -1;
    hostTesting::pushModalStep(DIALOGID_ChooseCell, [&](MSDialog*) {
        shownTrueScale = cc.iTrueScale;
        std::strcpy(cc.cCellNameA, "MARK");
        cc.iTrueScale = 1;
        hostTesting::closeDialog(DIALOGID_ChooseCell, ACTIONBUTTON_OK);
    });
    cmd_quillmarsh_profile_browsemarker(L"");
    EXPECT_EQ(0, shownTrueScale);
    const UserProfile stored = at(2);
    EXPECT_STREQ("MARK", stored.cCertifyMarkerCellA);
    // The toggle is kept as a bit of the rights, one for the marker and another for the watermark,
    // and a pick for the marker must leave the watermark's bit alone.
    EXPECT_NE(0u, stored.iRights & USERS_RIGHT_CertifyMarkerTrueScale);
    EXPECT_EQ(0u, stored.iRights & USERS_RIGHT_WatermarkCellTrueScale);
    EXPECT_EQ(1, gSettings.dialog.users.bListModified);

    // a cancelled pick changes nothing
    hostTesting::pushModalStep(DIALOGID_ChooseCell, [](MSDialog*) {
        hostTesting::closeDialog(DIALOGID_ChooseCell, ACTIONBUTTON_CANCEL);
    });
    cmd_quillmarsh_profile_browsewatermark(L"");
    EXPECT_STREQ("", at(2).cWatermarkCellA);
    hostTesting::closeCellLibraries();
}

} // namespace usermanagertest
