// Loading tables by key-in: by name, or through the gate, whose failure keeps the names
// loaded before.
#include <fstream>
#include "ftmKeyinsFixture.h"
#include "fteDialogAccess.h"
#include "mdlListModel.h"

namespace ftmkeyinstest {

class Load : public Keyins
{
protected:
    void SetUp() override
    {
        Keyins::SetUp();
        writeTable("ROADS", 2);
        writeTable("BUILDINGS", 1);
    }
    void spoil(const char* table)
    {
        std::ofstream(disciplines / "Roads" / (std::string(table) + ".dict"), std::ios::binary | std::ios::trunc)
            << "not a dictionary";
    }
};

TEST_F(Load, NamedTablesAreLoadedAndBecomeTheLoadedNames)
{
    std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "OLD");
    cmd_quillmarsh_ftm_load(L"ROADS,BUILDINGS");
    EXPECT_EQ("ROADS,BUILDINGS", loaded());
    EXPECT_STREQ("ROADS,BUILDINGS", gSettings.dialog.feature.cLastShortNameListA);

    // a name the store does not hold fails the load: the names stay
    cmd_quillmarsh_ftm_load(L"NOSUCH");
    EXPECT_STREQ("ROADS,BUILDINGS", gSettings.dialog.feature.cLastShortNameListA);
}

TEST_F(Load, WithoutNamesTheManagerAsksEvenForOneTable)
{
    fs::remove(disciplines / "Roads" / "BUILDINGS.dict");
    bool shown = false;
    hostTesting::pushModalStep(FTMDIALOG_ID, [&](MSDialog*) {
        shown = true;
        std::string error;
        EXPECT_TRUE(hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 0, false, &error))
            << error;
        EXPECT_TRUE(hostTesting::closeDialog(FTMDIALOG_ID, ACTIONBUTTON_OK, &error)) << error;
    });
    cmd_quillmarsh_ftm_load(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ("ROADS", loaded());
    EXPECT_STREQ("ROADS", gSettings.dialog.feature.cLastShortNameListA);
}

// the editor as far as its title and list: a box of its own application
const DialogItemRsc    kEditorItems[] = {{RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 40}, L"Features", nullptr, 0, 0,
                                          0, nullptr, 0}};
const DialogBoxRsc     kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1};
const MdlResourceEntry kEditorEntry[] = {{RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor}};
const MdlResourceTable kEditorResources = {kEditorEntry, 1};

// a load by name and one through the gate write the same list, which the editor's title reads
TEST_F(Load, EitherLoadTitlesTheEditorWithItsNames)
{
    static MdlDescP editorApp = hostTesting::attachApplication(L"LOADEDITORTEST", &kEditorResources);
    hostTesting::setCurrentApplication(editorApp);
    MSDialog* editor = mdlDialog_open(0, FTEDIALOG_ID);
    hostTesting::setCurrentApplication(app());
    ASSERT_NE(nullptr, editor);
    auto title = [editor] {
        MSWChar text[128] = L"";
        mdlWindow_titleGet(text, 128, editor);
        return std::wstring(text);
    };
    cmd_quillmarsh_ftm_load(L"ROADS,BUILDINGS");
    EXPECT_EQ(L"Feature Tables: 'ROADS,BUILDINGS'", title());

    hostTesting::pushModalStep(FTMDIALOG_ID, [](MSDialog*) {
        hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 0);
        hostTesting::closeDialog(FTMDIALOG_ID, ACTIONBUTTON_OK);
    });
    cmd_quillmarsh_ftm_load(nullptr);
    EXPECT_EQ("BUILDINGS", loaded());
    EXPECT_EQ(L"Feature Table: 'BUILDINGS'", title());

    // the editor's own hooks free its list; this box has none
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(editor, RTYPE_ListBox, FTEDIALOG_LISTBOX, 0))
    {
        ListModel* model = mdlDialog_listBoxGetListModelP(item->rawItemP);
        mdlDialog_listBoxSetListModelP(item->rawItemP, nullptr, 1);
        mdlListModel_destroy(model, true);
    }
}

// cancelled: the gate leaves the names alone; a failed import empties them: both end with
// the names loaded before, once
TEST_F(Load, AFailedChoicePutsTheLoadedNamesBack)
{
    for (const bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "import failed");
        cmd_quillmarsh_ftm_load(L"ROADS");
        ASSERT_STREQ("ROADS", gSettings.dialog.feature.cLastShortNameListA);
        // BUILDINGS is listed, then its file goes bad before it is read
        hostTesting::pushModalStep(FTMDIALOG_ID, [&](MSDialog*) {
            if (!cancel)
            {
                spoil("BUILDINGS");
                hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 0);
            }
            hostTesting::closeDialog(FTMDIALOG_ID, cancel ? ACTIONBUTTON_CANCEL : ACTIONBUTTON_OK);
        });
        cmd_quillmarsh_ftm_load(L"");
        EXPECT_STREQ("ROADS", gSettings.dialog.feature.cLastShortNameListA);
    }
}

} // namespace ftmkeyinstest
