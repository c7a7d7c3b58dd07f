// The Manager's key-ins over the native store of the Manager's fixture (discipline Roads of
// the standard Main), run as their handlers are by the host.
#pragma once
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include "ftmdialog/ftmFixture.h"
#include "servertables/serverFixture.h"
#include "cmdFtm.h"
#include "ftm.h"
#include "ftmDialog.h"
#include "mainHooks.h"
#include "mdlCExpr.h"
#include "mdlModelRef.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"

namespace ftmkeyinstest {

namespace fs = std::filesystem;

// the names of the loaded tables, in order
inline std::string loaded()
{
    std::string names;
    // The list is counted from 1, and a null list ends the loop before it starts, so nothing
    // loaded gives an empty string.
    for (int i = 1; gSettings.tableList && i <= qxList_getSize(gSettings.tableList); ++i)
    {
        auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i));
        // A record without a tree fails a comparison with plain names: ROADS with a tree and
        // BUILDINGS without one give "ROADS,BUILDINGS(no tree)".
        names += (names.empty() ? "" : ",") + std::string(info->cShortNameA) + (info->pRoot ? "" : "(no tree)");
    }
    return names;
}
// the store's tables read into the Manager, which runs body while it is open
inline void inManager(const std::function<void()>& body)
{
    ftm_rereadManagerList();
    // The step has to be queued before the dialog opens, because ftmDialog_open is modal and body
    // runs inside that call.
    hostTesting::pushModalStep(FTMDIALOG_ID, [&](MSDialog*) {
        body();
        // body may have closed the Manager itself, so Cancel is sent only while the dialog can
        // still be found.
        if (ftmDialog_find())
            hostTesting::closeDialog(FTMDIALOG_ID, ACTIONBUTTON_CANCEL);
    });
    ftmDialog_open(L"Feature Table Manager", true, false, 0, 0, true);
    // Drops a step that was not used, for instance when the dialog did not open; it holds a
    // reference to body, which ends with this call.
    hostTesting::clearScript();
}
// the Manager's rows, the selected ones marked "*"
inline std::string managerRows()
{
    std::string out;
    RawItemHdr* listBox = ftmDialog_getListBox();
    StringListP list = listBox ? mdlDialog_listBoxGetStrListP(listBox) : nullptr;
    for (long i = 0; list && i < mdlStringList_size(list); ++i)
    {
        MSWChar* text = nullptr;
        mdlStringList_getMember(&text, nullptr, list, i);
        // The comma goes in front of a row once there is text, so two rows with the second
        // selected read "ALPHA,BETA*".
        out += (out.empty() ? "" : ",") + hostTesting::toUtf8(text ? text : L"") +
               (mdlDialog_listBoxCellIsSelected(listBox, int(i), 0) ? "*" : "");
    }
    return out;
}
// Rows count from 0 in the order shown, and the Manager must be open, so call it from the body of
// inManager. A row that can't be selected is a non-fatal failure with the host's text.
inline void selectRow(int row)
{
    std::string error;
    EXPECT_TRUE(hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, row, false, &error))
        << error;
}
inline void typeName(const char* name)
{
    // Stands in for typing into the Manager's name field. A name longer than the field is cut and
    // still terminated.
    std::snprintf(gSettings.dialog.ftm.selected.cShortNameA, sizeof gSettings.dialog.ftm.selected.cShortNameA,
                  "%s", name);
}
// the next radio box is answered with the choice, the toggle and OK or Cancel; its
// title and message go to shown (title "\n" message) when given
inline void answerRadio(int choice, bool toggle, bool ok, std::vector<std::wstring>* shown = nullptr)
{
    // Captured by value, since the step runs after this function has returned. The vector behind
    // shown is not copied and must live until the box has been answered.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [=](MSDialog* db) {
        if (shown)
            shown->push_back(std::wstring(QXLIB_DIALOG_msgBoxState.title) + L"\n" +
                             QXLIB_DIALOG_msgBoxState.message);
        // The other buttons are cleared as well, so a choice from 0 to 3 leaves just that one set.
        for (int k = 0; k < 4; ++k)
            qxDialog_itemSetValueInt(k == choice ? 1 : 0, db, QXLIB_ITEMID_MsgBoxRadio1 + k, RTYPE_RadioButton);
        qxDialog_itemSetValueInt(toggle ? 1 : 0, db, QXLIB_ITEMID_MsgBoxToggle1, RTYPE_ToggleButton);
        std::string error;
        EXPECT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio,
                                             ok ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel, &error))
            << error;
    });
}
// Texts of the message boxes shown so far, oldest first; id 0 takes them whatever their id.
inline std::vector<std::wstring> boxTexts(int id = 0)
{
    std::vector<std::wstring> texts;
    for (const auto& box : hostTesting::messageBoxes())
        if (id == 0 || box.id == id)
            texts.push_back(box.text);
    return texts;
}

class Keyins : public ftmtest::ManagerFixture
{
protected:
    // Copied when the fixture object is built, which is before SetUp changes anything.
    DICTIONARY_SETTINGS_DIALOG savedDialog = gSettings.dialog;

    void SetUp() override
    {
        ManagerFixture::SetUp();
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;   // the administrator
        ftmEditMode = FTM_EDIT_None;
    }
    void TearDown() override
    {
        ftmEditMode = FTM_EDIT_None;
        ManagerFixture::TearDown();
        // Put back last, so what the base's TearDown does to the dialog settings is undone too.
        gSettings.dialog = savedDialog;
    }

};

// The same over a database store ("Standards", on each driver), with an active drawing.
class KeyinsDb : public servertest::ServerTest
{
protected:
    DICTIONARY_SETTINGS_DIALOG savedDialog = gSettings.dialog;
    DgnFileP                   drawing = nullptr;

    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip or fatal failure in the base only returns from its own SetUp, so it has to be
        // checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Static, so the application is attached and its hooks are published once per process, not
        // again for each test.
        static MdlDescP app = [] {
            MdlDescP a = hostTesting::attachApplication(L"FTMKEYINSDB", &mdlAppResources);
            EXPECT_EQ(SUCCESS, mainHooks_publishHooks());
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Publishes gSettings by name, which lets C expressions in the application's dialogs
            // reach its fields.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
            return a;
        }();
        hostTesting::setCurrentApplication(app);
        std::strcpy(gSettings.login.cDatabaseNameA, "Standards");
        std::strcpy(gSettings.currentUser.cLoginA, "jo");
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.dialog.ftm = DICTIONARY_SETTINGS_FTM{};
        ftmEditMode = FTM_EDIT_None;
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&drawing, (folder / "drawing.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(drawing, 0));
    }
    void TearDown() override
    {
        // Closes the dialog at index 0 until none is left, as the remaining ones move up.
        while (MSDialog* db = mdlDialog_getByIndex(0))
            mdlWindow_close(db, 0);
        // Still null when SetUp stopped early, and then there is no drawing to close.
        if (drawing)
            mdlSystem_closeDesignFile();
        // Must come before the saved settings are copied back, which would overwrite the only
        // pointer to the list used here.
        qxList_destroy(&gSettings.dialog.ftm.pTableList);
        ftmEditMode = FTM_EDIT_None;
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        gSettings.dialog = savedDialog;
        ServerTest::TearDown();
    }
    // an empty table of the name (made unique) with its first history row
    std::wstring table(const wchar_t* stem)
    {
        const std::wstring name = shortName(stem);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // the name.
        EXPECT_EQ(0, ftm_createNewFeatureTable(servertest::utf8(name).c_str(), "Rail", "1.0", "Ann Lee",
                                               "Mon Jan  5 10:00:00 2026", 0, "VORNEL=False"));
        return name;
    }
};

} // namespace ftmkeyinstest
