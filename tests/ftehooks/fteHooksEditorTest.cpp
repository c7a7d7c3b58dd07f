// The editor's hooks as the host calls them through the editor's resource: rows dragged
// within the feature list, a foreign drop refused, and the VORNEL status entry in the
// Report menu of an editor that opens with VORNEL support.
#include <climits>
#include <string>
#include <vector>
#include "ftecommands/fteCommandsFixture.h"
#include "fteHooks.h"
#include "host/testingDlg.h"
#include "mdlClipboard.h"
#include "mdlDataObject.h"

namespace ftehookseditortest {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// Drags rows of the feature list through the host's own drag and drop and checks where the
// features land in the tree. The fixture registers the clipboard format that marks the editor's
// rows, then lets its base set up the editor; a data object of another format has to be refused
// with the tree and the selection unchanged. The last test reopens the editor with VORNEL support
// defined and follows its entry in the Report menu.
class FteListDrag : public ftecommandstest::FteCommands
{
protected:
    // Read when the fixture is constructed, before SetUp replaces the global value, so TearDown
    // can put it back.
    UInt32 savedFormat = gSettings.clipboardFormatFte;

    void SetUp() override
    {
        // as the add-in registers it when it loads
        gSettings.clipboardFormatFte = mdlClipboard_registerClipboardFormat(L"Quillmarsh FTE Listbox");
        FteCommands::SetUp();
    }
    void TearDown() override
    {
        FteCommands::TearDown();
        gSettings.clipboardFormatFte = savedFormat;
    }
    // Gives the row as the list shows it now, or -1; a feature inside a closed group has no row.
    static int rowOf(const char* name)
    {
        RawItemHdr* box = fteDialog_getListBoxP();
        const int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box));
        for (int row = 0; row < rows; ++row)
            if (std::strcmp(featureListBox_getFeatureByRow(box, row)->dialog.cNameA, name) == 0)
                return row;
        return -1;
    }
    static int countOf(const char* name)
    {
        std::pair<const char*, int> c{name, 0};
        // The visitor takes a plain function and one pointer, so the name looked for and the
        // running count travel together in the pair.
        featureTable_modifyFeatureList(gSettings.featureForest, [](Feature* f, void* arg) {
            auto* p = static_cast<std::pair<const char*, int>*>(arg);
            p->second += std::strcmp(f->dialog.cNameA, p->first) == 0;
            return 0;
        }, &c);
        return c.second;
    }
};

TEST_F(FteListDrag, DraggedRowsMoveBelowTheRowTheyAreDroppedOn)
{
    struct Case
    {
        const char*              what;
        std::vector<std::string> dragged;
        const char*              onto;   // null: let go past the last row
        bool                     firstRow;
        const char*              parent;
        // Two dragged rows keep their order: Door follows Centre Line, and Label then follows
        // Door.
        const char*              previous;   // of the first dragged row; the others follow it
    } const cases[] = {
        {"onto a row", {"Door"}, "Centre Line", false, "ROADS", "Centre Line"},
        {"two rows onto a row", {"Door", "Label"}, "Centre Line", false, "ROADS", "Centre Line"},
        {"past the last row", {"Centre Line"}, nullptr, false, "BUILDINGS", "Label"},
        {"onto the first row, a table", {"Door"}, nullptr, true, "ROADS", "Kerb Return"},   // into it, last
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A drag changes the tree, so each case starts from a fresh one. The framework's own
        // TearDown matches the last SetUp.
        TearDown();
        SetUp();
        select(c.dragged);
        // The drop position is 0 for the first row, one past the row named in onto, and -1 for
        // beyond the last row. A target in row 4 gives 5.
        const int index = c.firstRow ? 0 : c.onto ? rowOf(c.onto) + 1 : -1;
        std::string error;
        ASSERT_TRUE(hostTesting::dragListRows(FTEDIALOG_ID, FTEDIALOG_LISTBOX, FTEDIALOG_ID, RTYPE_ListBox,
                                              FTEDIALOG_LISTBOX, index, &error))
            << error;
        const char* previous = c.previous;
        for (const std::string& name : c.dragged)
        {
            // A count of 2 would mean the source was left in place, and 0 that it was lost.
            EXPECT_EQ(1, countOf(name.c_str())) << name;   // moved, not copied
            const Feature* moved = find(name.c_str());
            ASSERT_NE(nullptr, moved);
            ASSERT_NE(nullptr, moved->pParent);
            EXPECT_STREQ(c.parent, moved->pParent->dialog.cNameA) << name;
            ASSERT_NE(nullptr, moved->pPrevious);
            EXPECT_STREQ(previous, moved->pPrevious->dialog.cNameA) << name;
            previous = moved->dialog.cNameA;
        }
        EXPECT_EQ(0u, flaggedNames().size());   // nothing left waiting to be pasted
    }
}

TEST_F(FteListDrag, AForeignDropIsRefused)
{
    const std::string before = shape();
    select({"Door"});
    // The content does not matter here; the format registered for the object is what differs from
    // the editor's.
    static int data = 7;
    MSDataObject* foreign = mdlDataObject_create(mdlClipboard_registerClipboardFormat(L"Some Other List"), &data,
                                                 sizeof data);
    ASSERT_NE(nullptr, foreign);
    EXPECT_FALSE(hostTesting::dropDataObject(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, foreign, 0));
    mdlDataObject_free(foreign);
    EXPECT_EQ(before, shape());
    EXPECT_EQ(std::vector<std::string>{"Door"}, selectedNames());
}

TEST_F(FteListDrag, TheVORNELEntryGoesIntoTheReportMenu)
{
    closeEditor();
    // Set before openEditor, so that the new editor opens with the support switched on; the editor
    // from SetUp was opened without it.
    hostTesting::defineCfgVar(L"_QUILLMARSH_SUPPORT_VORNEL", L"1", CFGVAR_LEVEL_User);
    const DICTIONARY_SETTINGS_FTM_SELECTED saved = gSettings.dialog.ftm.selected;
    gSettings.dialog.ftm.selected.iIsVORNEL = 1;
    openEditor();
    RawItemHdr* bar = mdlDialog_itemGetByTypeAndId(editor, RTYPE_MenuBar, FTEDIALOG_ITEM_MenuBar, 0)->rawItemP;
    MenuRef* report = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, FTEDIALOG_MENU_Report);
    ASSERT_NE(nullptr, report);
    const int entry = mdlDialog_menuBarFindItem(report, FTEHOOKS_MENUITEM_VORNELStatus);
    EXPECT_EQ(mdlDialog_menuGetItemCount(report) - 1, entry);   // last, after a separator
    // Mark 2 goes with a table whose VORNEL flag is 1 and mark 1 with 0, so choosing the entry
    // once moves it from 2 to 1.
    EXPECT_EQ(2, mdlDialog_textPDMItemGetMark(report, entry));
    EXPECT_EQ(QX_SUCCESS, fteHooks_processVORNELMenu());
    EXPECT_EQ(1, mdlDialog_textPDMItemGetMark(report, entry));
    gSettings.dialog.ftm.selected = saved;
}

} // namespace ftehookseditortest
