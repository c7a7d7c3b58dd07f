// The cell selector's dialog over a fixture library: opening for no feature or a feature
// fixing its cell, the key-ins of the placement, the grid and its scroll bar, the wheel,
// docking, small windows, the sash, and previews rendered into real pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "cell/cellFixture.h"
#include "draftChooseCell.h"
#include "host/testingDlg.h"
#include "host/testingElmGeom.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdlCExpr.h"
#include "mdlDialogScroll.h"
#include "mdlGeometry.h"
#include "mdlStringList.h"
#include "qxDialogMsgBox.h"
#include "tests/common/forestFixture.h"

using namespace celltest;

namespace {

// Joins the message box, selector and settings resources into the one table an application is
// attached with. Both statics are built on the first call and last until the program ends. The
// table points into the vector's storage, so the vector must not grow after that.
const MdlResourceTable* selectorResources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.insert(all.end(), draftChooseCell_resources, draftChooseCell_resources + draftChooseCell_resourceCount);
        /* the settings record's description, for the items' access strings */
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// Opens the real dialog over a three-cell library and watches its effects through the host's
// records of key-ins, events, messages and drawings. The application is shared by the tests, while
// the settings, the drawing and the library are set up again for each one.
class ChooseCellDialog : public CellFiles
{
protected:
    // Null until the first suite set-up, then kept for the rest of the run, so the application is
    // attached only once.
    static inline MdlDescP app = nullptr;
    foresttest::Forest                   forest;
    DICTIONARY_SETTINGS_DRAFT            savedDraft{};
    DICTIONARY_SETTINGS_DRAWINGSCALE     savedScale{};
    QXLIB_SYMBOLOGYFEATURE*              savedForest = nullptr;
    UInt8                                savedCaching = 0;
    fs::path                             library;

    static void SetUpTestSuite()
    {
        if (app)
            return;
        app = hostTesting::attachApplication(L"CHOOSECELLTEST", selectorResources());
        hostTesting::setCurrentApplication(app);
        mainHooks_publishHooks();
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        // The dialog items reach their settings through access strings. Publishing gSettings under
        // its type name lets those strings be resolved, together with the description from
        // mainSettings_resources.
        mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
    }

    void SetUp() override
    {
        CellFiles::SetUp();
        hostTesting::setCurrentApplication(app);
        savedDraft = gSettings.dialog.draft;
        savedScale = gSettings.dialog.tools.drawingScale;
        savedForest = gSettings.featureForest;
        savedCaching = gSettings.config.bCellCaching;
        // With caching off, previews are rendered and not taken from a PNG an earlier run may have
        // left.
        gSettings.config.bCellCaching = 0;
        DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = record();
        // Clears the whole record, so no library, cell, filter or scroll position carries over
        // from another test. The few values a dialog needs are set right after.
        s = DICTIONARY_SETTINGS_DRAFT_CHOOSECELL{};
        s.iShowCellLib = s.iShowFilter = 1;
        s.iUserCellSize = 64;
        // -1 means that no feature is active, the same value the dialog key-in leaves when it is
        // given no id.
        gSettings.dialog.draft.iActiveFeatureID = -1;
        gSettings.dialog.tools.drawingScale.UseScale = 0;
        // The drawing has to be open before the colour is set below, since the colour goes into
        // the active model's table.
        openDrawing();
        /* the stand-in's colour table starts black: colour 0 shows orange on the black background */
        const UInt8 orange[3] = {255, 128, 0};
        ASSERT_EQ(SUCCESS, mdlColor_setRGB(mdlModelRef_getActive(), 0, orange));
        library = cells / "doors.cel";
        // GATE's description contains "door" while DOOR's does not, so a filter for DOOR finds a
        // different cell by description than it would by name.
        writeLibrary(library, {{L"DOOR", true, L"single leaf"},
                               {L"GATE", true, L"garden door"},
                               {L"HATCH", true, L"casement"}});
        // Drops whatever the set-up itself recorded, so a test sees only its own key-ins and
        // events.
        clear();
    }

    void TearDown() override
    {
        // The dialog is closed before the settings are restored, so anything closing it changes in
        // gSettings is overwritten by the saved copies below. A test may also end with no dialog
        // open, hence the find.
        if (MSDialog* db = mdlDialog_find(DRAFTCHOOSECELL_DIALOG_ID, nullptr))
            mdlWindow_close(db, 0);
        draftChooseCell_freeAllImages();
        qxDialogMsgBox_closeAll();
        gSettings.dialog.draft = savedDraft;
        gSettings.dialog.tools.drawingScale = savedScale;
        // The tests can point featureForest at nodes owned by the forest member. The old pointer
        // goes back here, before that member is destroyed with the fixture.
        gSettings.featureForest = savedForest;
        gSettings.config.bCellCaching = savedCaching;
        clear();
        CellFiles::TearDown();
    }

    static void clear()
    {
        hostTesting::clearMessageBoxes();
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        hostTesting::clearBalloonsAndFills();
    }

    // Returns a reference, so tests change the live settings the dialog works on and not a copy.
    static DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& record() { return gSettings.dialog.draft.chooseCell; }

    void attachActive(const fs::path& path)
    {
        WChar attached[MAXFILELENGTH] = L"";
        ASSERT_EQ(SUCCESS, mdlCell_attachLibrary(attached, path.wstring().c_str(), nullptr, false));
    }

    /* a cell feature "ROADS.Doors.Door" of the library, fixing the cell when given */
    QXLIB_SYMBOLOGYFEATURE* doorFeature(const char* fixedCell)
    {
        auto* group = foresttest::Forest::group(forest.table("ROADS"), "Doors");
        auto* door = foresttest::Forest::add(group, "Door", 0, QXFEATURE_TYPE_Cell);
        // The id is read only after renumbering, so the active feature id matches the number the
        // node ends up with.
        forest.renumber();
        gSettings.featureForest = forest.head;
        gSettings.dialog.draft.iActiveFeatureID = door->iId;
        if (fixedCell)
        {
            // Sets both the check and the required name. With a null fixedCell neither is set, and
            // the feature does not tie the user to one cell.
            door->dialog.checks.iCellName = 1;
            std::strcpy(door->dialog.required.cCellNameA, fixedCell);
        }
        door->dialog.required.iCellScaleMode = 2;
        door->dialog.required.scale = {1, 1, 1};
        return door;
    }

    // The list holds two members for each row, the name first, so the loop steps by two: six
    // members give three names. The i + 1 test skips an incomplete last pair, and a null list
    // gives no names.
    static std::vector<std::wstring> listed()
    {
        StringListP list = nullptr;
        draftChooseCellHooks_getDialog(&list);
        std::vector<std::wstring> names;
        for (long i = 0; list && i + 1 < mdlStringList_size(list); i += 2)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, list, i);
            names.push_back(text ? text : L"");
        }
        return names;
    }

    // Pairs each text with the source it was sent under, so a comparison covers the text, the
    // source, the order and the number of key-ins.
    static std::vector<std::pair<std::wstring, int>> sentKeyins()
    {
        std::vector<std::pair<std::wstring, int>> out;
        for (const auto& k : hostTesting::keyins())
            out.emplace_back(k.keyin, k.source);
        return out;
    }

    // Looks only at events of the queued-command kind, as other kinds of event may carry the same
    // number.
    static bool queued(UInt64 number)
    {
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == number)
                return true;
        return false;
    }

    // Also false when the dialog has no such item. A test that expects false therefore does not
    // prove that the item exists.
    static bool enabled(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* it = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        return it && mdlDialog_itemGetEnabledState(db, it->itemIndex);
    }

    // Answers false for a missing item too, just as enabled() does.
    static bool visible(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* it = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        return it && mdlDialog_itemIsVisible(db, it->itemIndex);
    }

    /* the list box's area (dialog units), which the grid covers, set to width x height */
    static BSIRect listArea(MSDialog* db, int width, int height)
    {
        DialogItem* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List, 0);
        // The corner stays at 4, 60 and only the size changes. The rectangle returned is read from
        // the item after the change, which is the form draftChooseCell_drawMultipleCells takes.
        const Sextent e{4, 60, Int16(width), Int16(height)};
        mdlDialog_itemSetExtent(db, list->itemIndex, &e, false);
        return list->rect;
    }

    /* the visible grid items in order */
    static std::vector<DialogItem*> gridItems(MSDialog* db)
    {
        std::vector<DialogItem*> out;
        // The grid cells share one type and id, so each search resumes at the index after the last
        // hit. Hidden items are skipped, which makes the count the number of cells shown.
        for (DialogItem* it = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, DRAFTCHOOSECELL_ITEM_GridCell, 0); it;
             it = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, DRAFTCHOOSECELL_ITEM_GridCell, it->itemIndex + 1))
            if (mdlDialog_itemIsVisible(db, it->itemIndex))
                out.push_back(it);
        return out;
    }
};

TEST_F(ChooseCellDialog, WithoutAFeatureAnyLibraryAndCellOfTheActiveLibrary)
{
    attachActive(library);
    // Set to the opposite of what is expected, so the 1 checked below must come from opening
    // without a feature.
    record().presets.iAllowAnyCell = 0;
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    MSDialog* db = draftChooseCellHooks_getDialog(nullptr);
    ASSERT_NE(nullptr, db);
    EXPECT_EQ(1, record().presets.iAllowAnyLib);
    EXPECT_EQ(1, record().presets.iAllowAnyCell);
    EXPECT_EQ(2, record().presets.iDrawingScaleMode);
    EXPECT_EQ((std::vector<std::wstring>{L"DOOR", L"GATE", L"HATCH"}), listed());
    EXPECT_STREQ("DOOR", record().cCellNameA);   // the first cell becomes the chosen one
    EXPECT_STREQ("single leaf", record().cCellDescrA);
    EXPECT_TRUE(enabled(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List));
    EXPECT_TRUE(enabled(db, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library));
    EXPECT_TRUE(enabled(db, RTYPE_ToggleButton, DRAFTCHOOSECELL_ITEM_ApplyScale));
}

TEST_F(ChooseCellDialog, ChangingTheLibraryListsItsCellsAndPlacesTheFirst)
{
    attachActive(library);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    const fs::path other = cells / "windows.cel";
    writeLibrary(other, {{L"PANE", true, L"glass"}, {L"SASH", true, L"frame"}});
    // Opening has already sent key-ins for DOOR. They are dropped so that front() below is the
    // first one caused by the new library.
    clear();
    ASSERT_TRUE(hostTesting::setItemValue(DRAFTCHOOSECELL_DIALOG_ID, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library,
                                          other.wstring()));
    EXPECT_EQ((std::vector<std::wstring>{L"PANE", L"SASH"}), listed());
    EXPECT_STREQ("PANE", record().cCellNameA);
    EXPECT_STREQ("glass", record().cCellDescrA);
    ASSERT_FALSE(sentKeyins().empty());
    // Only the first key-in is compared, as the active cell has to be set before the commands that
    // follow.
    EXPECT_EQ(L"ac=PANE", sentKeyins().front().first);
}

TEST_F(ChooseCellDialog, KeyinsOpenForAFeatureBrowseAndSwitchRows)
{
    attachActive(library);
    QXLIB_SYMBOLOGYFEATURE* door = doorFeature("GATE");
    // The first opening has no id and must drop the feature doorFeature made active. The second
    // gives the id, and the feature's own cell GATE replaces DOOR.
    struct
    {
        std::wstring text;
        int          activeId, anyCell;
        const char*  chosen;
    } opens[] = {{L"", -1, 1, "DOOR"}, {std::to_wstring(door->iId), door->iId, 0, "GATE"}};
    for (const auto& o : opens)
    {
        SCOPED_TRACE(o.activeId);
        cmd_quillmarsh_draftcmd_selectcell_dialog(o.text.c_str());
        EXPECT_EQ(o.activeId, gSettings.dialog.draft.iActiveFeatureID);
        EXPECT_EQ(o.anyCell, record().presets.iAllowAnyCell);
        EXPECT_STREQ(o.chosen, record().cCellNameA);
    }
    MSDialog* db = draftChooseCellHooks_getDialog(nullptr);
    ASSERT_NE(nullptr, db);

    // the rows come and go with their key-ins
    struct
    {
        void (*keyin)(const MSWChar*);
        UInt32 type;
        Int32  item;
        bool   shown;
    } rows[] = {
        {cmd_quillmarsh_draftcmd_selectcell_hidelibrary, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library, false},
        {cmd_quillmarsh_draftcmd_selectcell_showlibrary, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library, true},
        {cmd_quillmarsh_draftcmd_selectcell_hidefilter, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText, false},
        {cmd_quillmarsh_draftcmd_selectcell_showfilter, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText, true},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.item);
        r.keyin(L"");
        EXPECT_EQ(r.shown, visible(db, r.type, r.item));
    }

    // browsing starts in the chosen library's folder; the file chosen becomes the library
    cmd_quillmarsh_draftcmd_selectcell_dialog(L"");
    const fs::path other = cells / "windows.cel";
    writeLibrary(other, {{L"PANE", true, L"glass"}});
    // The answer has to wait in the queue before the command runs, because the chooser takes it
    // during the call.
    hostTesting::pushFileAnswer(other.wstring());
    cmd_quillmarsh_draftcmd_selectcell_browse(L"");
    const hostTesting::FileChooserRecord& chooser = hostTesting::lastFileChooser();
    EXPECT_EQ(L"Find Cell Library", chooser.title);
    EXPECT_EQ(L"*.cel", chooser.defaultFilter);
    // Compared as paths built from the recorded text, not with the text itself, so both sides go
    // through the same conversion.
    EXPECT_EQ(cells.wstring(), fs::path(chooser.defaultDir).wstring());
    EXPECT_EQ((std::vector<std::wstring>{L"PANE"}), listed());
}

TEST_F(ChooseCellDialog, ButtonsQueueTheirCommands)
{
    attachActive(library);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    // A starting value for the clear-filter press to replace with this dialog's id. The
    // clear-filter command below depends on that id to know whose filter to empty.
    record().iLastFilterDialogId = 49;
    const struct
    {
        Int32  item;
        UInt64 command;
    } buttons[] = {{DRAFTCHOOSECELL_ITEM_ClearFilter, DRAFTCHOOSECELL_CMD_ClearFilter},
                   {DRAFTCHOOSECELL_ITEM_Browse, DRAFTCHOOSECELL_CMD_Browse},
                   {DRAFTCHOOSECELL_ITEM_ClearCacheBtn, DRAFTCHOOSECELL_CMD_ClearCache}};
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(b.item);
        // Cleared for each button, so a command queued by the one before cannot satisfy this
        // check.
        clear();
        ASSERT_TRUE(hostTesting::pressButton(DRAFTCHOOSECELL_DIALOG_ID, b.item));
        EXPECT_TRUE(queued(b.command));
    }
    // the clear-filter icon named this dialog, so its own filter is emptied, and shown so
    EXPECT_EQ(DRAFTCHOOSECELL_DIALOG_ID, record().iLastFilterDialogId);
    record().iActiveFilter = 3;
    // "zz" occurs in no name and no description of the three cells, so the list is empty whichever
    // of the two the filter looks at.
    ASSERT_TRUE(hostTesting::setItemValue(DRAFTCHOOSECELL_DIALOG_ID, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText,
                                          L"zz"));
    EXPECT_TRUE(listed().empty());
    cmd_quillmarsh_draftcmd_selectcell_clearfilter(L"");
    EXPECT_STREQ("", record().cFilterStringA);
    // Starts as "?" so that an empty text below must have been read from the item and is not just
    // the initial value.
    std::wstring shown = L"?";
    ASSERT_TRUE(hostTesting::getItemValue(&shown, DRAFTCHOOSECELL_DIALOG_ID, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText));
    EXPECT_EQ(L"", shown);
    EXPECT_EQ(3u, listed().size());
}

// No library is attached and SetUp left the record empty, so there is nothing to list. The call
// fails without leaving a dialog open and queues the browse command in its place.
TEST_F(ChooseCellDialog, WithoutAnyLibraryTheBrowseCommandRuns)
{
    EXPECT_EQ(QX_ERROR, draftChooseCell_openDialog(nullptr));
    EXPECT_TRUE(queued(DRAFTCHOOSECELL_CMD_Browse));
    EXPECT_EQ(nullptr, draftChooseCellHooks_getDialog(nullptr));
}

/* a library path longer than the record holds is said, never cut into the record */
TEST_F(ChooseCellDialog, ALibraryPathTooLongForTheRecordIsSaidAndNotTaken)
{
    // The two folder names alone have 270 characters, more than the 255 allowed. They are split in
    // two because common file systems limit a single name to 255.
    const fs::path longLibrary = dir / std::wstring(150, L'd') / std::wstring(120, L'e') / "long.cel";
    writeLibrary(longLibrary, {{L"FAR", true, L"far away"}});
    // Searches all recorded boxes for the limit in the text, so other messages may come before or
    // after it.
    auto warned = [] {
        for (const hostTesting::MessageBoxRecord& b : hostTesting::messageBoxes())
            if (b.text.find(L"longer than 255 characters") != std::wstring::npos)
                return true;
        return false;
    };

    /* active when the dialog opens: the user is sent to browse */
    attachActive(longLibrary);
    EXPECT_EQ(QX_ERROR, draftChooseCell_openDialog(nullptr));
    EXPECT_TRUE(warned());
    EXPECT_TRUE(queued(DRAFTCHOOSECELL_CMD_Browse));
    EXPECT_STREQ("", record().cCellLibraryA);

    /* chosen by its short name in the open dialog, found along MS_CELL: the library the
       dialog had stays */
    hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/;" + longLibrary.parent_path().wstring() + L"/").c_str(),
                              CFGVAR_LEVEL_User);
    // The short library is made active again, as the dialog does not open with the long one. It is
    // also the library that must still be active at the end.
    attachActive(library);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    clear();
    // The return value is not asserted, because the typed library is expected to be turned down.
    // The checks that follow look at the message, the record and the active library.
    hostTesting::setItemValue(DRAFTCHOOSECELL_DIALOG_ID, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library, L"long.cel");
    EXPECT_TRUE(warned());
    EXPECT_STREQ("long.cel", record().cCellLibraryA);   // as typed, not a cut path
    EXPECT_EQ(library.wstring(), activeLibraryParam());
}

TEST_F(ChooseCellDialog, PlacementSendsTheActiveCellThenThePlaceCommandFromItsSource)
{
    attachActive(library);
    QXLIB_SYMBOLOGYFEATURE* door = doorFeature("DOOR");
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(door));
    // Compared as a whole list: the cell must be made active before the place command, and no
    // third key-in may follow.
    const std::vector<std::pair<std::wstring, int>> expected = {{L"ac=DOOR", DRAFTCHOOSECELL_KEYIN_SOURCE},
                                                                {L"place cell icon", DRAFTCHOOSECELL_KEYIN_SOURCE}};
    EXPECT_EQ(expected, sentKeyins());
    EXPECT_TRUE(queued(DRAFTCHOOSECELL_CMD_Focus));

    // a required X scale with the drawing scale applied
    struct
    {
        int    apply;
        // The required scale of 2 times the active drawing scale of 50 gives 100. With the drawing
        // scale not applied, the 2 stays as it is.
        double expected;
    } cases[] = {{1, 100.0}, {0, 2.0}};
    // Only the X check is switched on, yet z is compared as well, so the one scale has to reach
    // the other axis too.
    door->dialog.checks.iCellXScale = 1;
    door->dialog.required.scale = {2, 2, 2};
    gSettings.dialog.tools.drawingScale.UseScale = 1;
    gSettings.dialog.tools.drawingScale.ActiveScale = 50;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.apply);
        record().iApplyDrawingScale = c.apply;
        // Called again for each case without reopening the dialog, so the setting has to be read
        // when a placement starts.
        draftChooseCellHooks_startCellPlacement(door->iId);
        DPoint3d scale{};
        ActiveParams::GetValue(scale, ACTIVEPARAM_SCALE);
        EXPECT_DOUBLE_EQ(c.expected, scale.x);
        EXPECT_DOUBLE_EQ(c.expected, scale.z);
    }

    // a name that would run as a second statement sends nothing
    clear();
    // The semicolon separates key-ins. The whole placement is dropped, so not even "ac=DOOR" is
    // sent.
    std::strcpy(record().cCellNameA, "DOOR;delete");
    draftChooseCellHooks_startCellPlacement(door->iId);
    EXPECT_TRUE(sentKeyins().empty());
}

TEST_F(ChooseCellDialog, AFixedCellGreysTheOthersAndAClickOnlyStartsItsPlacement)
{
    attachActive(library);
    // Mode 1 is the grid and 0 the list. It is set before opening so that the dialog comes up with
    // its grid.
    record().iCellSelectorMode = 1;
    QXLIB_SYMBOLOGYFEATURE* door = doorFeature("DOOR");
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(door));
    MSDialog* db = draftChooseCellHooks_getDialog(nullptr);
    ASSERT_NE(nullptr, db);
    EXPECT_FALSE(enabled(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List));
    EXPECT_FALSE(enabled(db, RTYPE_Text, DRAFTCHOOSECELL_ITEM_Description));

    // the grid: DOOR in colour, the others grey (red, green and blue planes equal)
    draftChooseCell_freeAllImages();
    hostTesting::clearEvents();
    hostTesting::clearPictureDrawings();
    DialogItem* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List, 0);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_drawMultipleCells(db, &list->rect));
    const std::vector<DialogItem*> grid = gridItems(db);
    ASSERT_EQ(3u, grid.size());
    // no image yet: each was rendered under the completion bar, which closes again
    std::vector<long> bar;
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CompletionBar)
            bar.push_back(e.value);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(-1, bar.front());
    EXPECT_EQ(-2, bar.back());
    EXPECT_EQ(100, bar[bar.size() - 2]);
    const auto& pictures = hostTesting::pictureDrawings();
    ASSERT_GE(pictures.size(), 3u);
    // A row holds all its red bytes, then the green, then the blue. With a row length of 2 the
    // bytes are R0 R1 G0 G1 B0 B1, so pixel x is grey when the bytes at x, w + x and 2w + x agree.
    // Testing w first avoids a division by zero.
    auto isGrey = [](const hostTesting::PictureDrawing& p) {
        const size_t w = size_t(p.rowLength);
        for (size_t row = 0; w && row < p.pixels.size() / (w * 3); ++row)
            for (size_t x = 0; x < w; ++x)
            {
                const UInt8* r = &p.pixels[row * w * 3];
                if (r[x] != r[w + x] || r[x] != r[2 * w + x])
                    return false;
            }
        return true;
    };
    // Other pictures may have been recorded before these, so the last three are taken as the
    // grid's. They follow the list order DOOR, GATE, HATCH.
    const size_t first = pictures.size() - 3;
    EXPECT_FALSE(isGrey(pictures[first]));   // DOOR, drawn in its colours
    EXPECT_TRUE(isGrey(pictures[first + 1]));
    EXPECT_TRUE(isGrey(pictures[first + 2]));

    // a click on GATE keeps DOOR and starts DOOR's placement
    clear();
    // The message is built by hand and passed straight to the item hook: a data button going up
    // after one click on grid[1], which is GATE.
    DialogItemMessage click{};
    click.messageType = DITEM_MESSAGE_BUTTON;
    click.db = db;
    click.dialogId = DRAFTCHOOSECELL_DIALOG_ID;
    click.dialogItemP = grid[1];
    click.itemIndex = grid[1]->itemIndex;
    click.u.button.buttonNumber = DATAPNT_BUTTON;
    click.u.button.buttonTrans = BUTTONTRANS_UP;
    click.u.button.clicked = 1;
    draftChooseCellHooks_generic(&click);
    EXPECT_STREQ("DOOR", record().cCellNameA);
    ASSERT_FALSE(sentKeyins().empty());
    EXPECT_EQ(L"ac=DOOR", sentKeyins().front().first);

    // hovering GATE names the feature it is not allowed for
    DialogItemMessage hover = click;
    hover.messageType = DITEM_MESSAGE_BALLOON;
    hover.u.balloon.pt = {4, 4};
    draftChooseCellHooks_generic(&hover);
    ASSERT_FALSE(hostTesting::balloons().empty());
    EXPECT_EQ(L"Cell Name: GATE\nDescription: garden door\nCell name not allowed for feature: 'ROADS.Doors.Door'",
              hostTesting::balloons().back().text);
}

TEST_F(ChooseCellDialog, FilterTextFiltersAndIsKeptInAHistoryOfTwelve)
{
    // Gives the history a settings file inside the test's own folder, so it starts empty and does
    // not touch a user's file.
    hostTesting::defineCfgVar(L"MS_USERPREF", (dir / "userpref.rsc").wstring().c_str(), CFGVAR_LEVEL_User);
    attachActive(library);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    record().iActiveFilter = 2;   // descriptions
    ASSERT_TRUE(hostTesting::setItemValue(DRAFTCHOOSECELL_DIALOG_ID, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText,
                                          L"DOOR"));
    // DOOR finds "garden door", so the case of the letters does not matter. The cell named DOOR is
    // left out because its description is "single leaf".
    EXPECT_EQ((std::vector<std::wstring>{L"GATE"}), listed());

    // Looks the dialog and its list up on every call, because the test closes the dialog and opens
    // a new one, which makes older pointers useless.
    auto history = [] {
        MSDialog*   db = draftChooseCellHooks_getDialog(nullptr);
        DialogItem* it = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_FilterHistory, 0);
        StringListP list = it ? mdlDialog_comboBoxGetStrListP(it->rawItemP) : nullptr;
        std::vector<std::wstring> out;
        for (long i = 0; list && i < mdlStringList_size(list); ++i)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, list, i);
            out.push_back(text ? text : L"");
        }
        return out;
    };
    // "DOOR" and f0 to f11 are thirteen texts for twelve places, so "DOOR" drops out. Entering f3
    // again moves it to the front, giving f3, f11 down to f4, then f2, f1 and f0.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(hostTesting::setItemValue(DRAFTCHOOSECELL_DIALOG_ID, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText,
                                              L"f" + std::to_wstring(i)));
    ASSERT_TRUE(hostTesting::setItemValue(DRAFTCHOOSECELL_DIALOG_ID, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText,
                                          L"f3"));
    std::vector<std::wstring> kept = history();
    ASSERT_EQ(12u, kept.size());   // "DOOR", the oldest, went
    EXPECT_EQ(L"f3", kept[0]);     // used again: first, and only once
    EXPECT_EQ(1, std::count(kept.begin(), kept.end(), L"f3"));
    EXPECT_EQ(0, std::count(kept.begin(), kept.end(), L"DOOR"));

    // kept in the user settings file across openings; picking an entry filters by it
    mdlWindow_close(draftChooseCellHooks_getDialog(nullptr), 0);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    EXPECT_EQ(kept, history());
    record().iActiveFilter = 3;
    // The row is looked up in the kept list and not written as a number; by the order above it is
    // row 11, the last.
    const long row = long(std::find(kept.begin(), kept.end(), L"f0") - kept.begin());
    ASSERT_TRUE(hostTesting::selectRow(DRAFTCHOOSECELL_DIALOG_ID, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_FilterHistory,
                                       int(row)));
    EXPECT_STREQ("f0", record().cFilterStringA);
    // No cell of the library matches f0, so the empty list shows that picking the entry applied
    // the filter and did more than fill in the text.
    EXPECT_TRUE(listed().empty());
}

TEST_F(ChooseCellDialog, GridColumnsRowsAndScrollBar)
{
    std::vector<ModelSpec> ten;
    static const wchar_t* const names[] = {L"C0", L"C1", L"C2", L"C3", L"C4", L"C5", L"C6", L"C7", L"C8", L"C9"};
    for (const wchar_t* n : names)
        ten.push_back({n, true, L""});
    const fs::path big = cells / "ten.cel";
    writeLibrary(big, ten);
    attachActive(big);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    MSDialog* db = draftChooseCellHooks_getDialog(nullptr);
    ASSERT_NE(nullptr, db);
    record().iCellSelectorMode = 1;
    // The setting is in pixels while the list area is given in dialog units, so the size is
    // converted to keep the column count the same at any scale.
    record().iUserCellSize = mdlDialog_toPixels(db, 32);   // 32 units: 3 columns in 100, 2 rows in 60

    struct Case
    {
        const char* what;
        int         width, height, position;
        bool        bar;
        // Ten cells in 3 columns make 4 rows. With 2 rows in view, the last position is 4 - 2 = 2
        // and a page is 2. At position 2 the last two rows show C6 to C9, which is why only 4
        // items are visible there.
        int         minimum, maximum, page, value, shown;
    } cases[] = {
        {"10 cells, 3 columns, 2 rows: scroll 0 to 2", 100, 60, 0, true, 0, 2, 2, 0, 6},
        {"a position past the last row is pulled back", 100, 60, 9, true, 0, 2, 2, 2, 4},
        {"all fit: position 0, no scroll bar", 400, 60, 1, false, 0, 0, 0, 0, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        record().iScrollBarYPos = c.position;
        const BSIRect area = listArea(db, c.width, c.height);
        // Drawing also lays out the grid: it pulls the stored position into range and shows, hides
        // and sets the scroll bar, so the checks follow this one call.
        ASSERT_EQ(QX_SUCCESS, draftChooseCell_drawMultipleCells(db, &area));
        EXPECT_EQ(c.shown, int(gridItems(db).size()));
        EXPECT_EQ(c.value, record().iScrollBarYPos);
        DialogItem* bar = mdlDialog_itemGetByTypeAndId(db, RTYPE_ScrollBar, DRAFTCHOOSECELL_ITEM_ScrollBar, 0);
        // A bar that was not found counts as not shown.
        EXPECT_EQ(c.bar, bar && mdlDialog_itemIsVisible(db, bar->itemIndex));
        if (!c.bar)
            continue;
        ASSERT_NE(nullptr, bar);
        // Starting at -1 exposes a value the call did not fill in, as 0 is a valid answer for some
        // of them.
        int minimum = -1, maximum = -1, page = -1, value = -1;
        ASSERT_EQ(SUCCESS, mdlDialog_scrollBarGetInfo(&minimum, &maximum, nullptr, &page, &value, bar->rawItemP));
        EXPECT_EQ(c.minimum, minimum);
        EXPECT_EQ(c.maximum, maximum);
        EXPECT_EQ(c.page, page);
        EXPECT_EQ(c.value, value);
    }

    // the wheel: -240 is two steps down, kept within the limits
    record().iScrollBarYPos = 0;
    const BSIRect area = listArea(db, 100, 60);
    // Drawing again brings the scroll bar back, which the last case had hidden, along with the
    // limits of 0 to 2.
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_drawMultipleCells(db, &area));
    const struct
    {
        int delta, position;
    } turns[] = {{-120, 1}, {-240, 2} /* 3 would pass the last row */, {240, 0}};
    for (const auto& t : turns)
    {
        SCOPED_TRACE(t.delta);
        ASSERT_TRUE(hostTesting::turnMouseWheel(DRAFTCHOOSECELL_DIALOG_ID, t.delta));
        EXPECT_EQ(t.position, record().iScrollBarYPos);
    }
}

TEST_F(ChooseCellDialog, DockingSmallWindowsAndTheSash)
{
    attachActive(library);
    record().iCellSelectorMode = 0;
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    MSDialog* db = draftChooseCellHooks_getDialog(nullptr);
    ASSERT_NE(nullptr, db);
    EXPECT_TRUE(visible(db, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library));
    EXPECT_TRUE(visible(db, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText));

    // the sash stays between 60 and the content width - 95
    const int width = mdlDialog_toDCoord(db, record().iLastWinWidth);
    const struct
    {
        // One drag falls short of the lower limit, one lies between the limits, and 5000 goes far
        // past the right one.
        int to, kept;
    } drags[] = {{10, 60}, {150, 150}, {5000, width - 95}};
    for (const auto& d : drags)
    {
        SCOPED_TRACE(d.to);
        ASSERT_TRUE(hostTesting::dragSash(DRAFTCHOOSECELL_DIALOG_ID, DRAFTCHOOSECELL_ITEM_Sash, d.to));
        EXPECT_EQ(d.kept, record().iSashLastX);
    }

    // under 72 units either way the library and filter rows go; larger, they come back
    ASSERT_TRUE(hostTesting::moveWindow(DRAFTCHOOSECELL_DIALOG_ID, mdlDialog_toPixels(db, 300),
                                        mdlDialog_toPixels(db, 70), 0));
    // list mode keeps at least 500 x 300 pixels: only grid mode goes that small
    record().iCellSelectorMode = 1;
    // Only the height, 70, is under the limit while the width is 300, so one small side is enough
    // to hide both rows.
    ASSERT_TRUE(hostTesting::moveWindow(DRAFTCHOOSECELL_DIALOG_ID, mdlDialog_toPixels(db, 300),
                                        mdlDialog_toPixels(db, 70), 0));
    EXPECT_FALSE(visible(db, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library));
    EXPECT_FALSE(visible(db, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText));
    ASSERT_TRUE(hostTesting::moveWindow(DRAFTCHOOSECELL_DIALOG_ID, mdlDialog_toPixels(db, 300),
                                        mdlDialog_toPixels(db, 200), 0));
    EXPECT_TRUE(visible(db, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library));
    EXPECT_TRUE(visible(db, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText));

    // docking in list mode turns to the grid and says why
    record().iCellSelectorMode = 0;
    clear();
    ASSERT_EQ(SUCCESS, mdlWindow_dock(db, 1, 0));
    EXPECT_EQ(1, record().iCellSelectorMode);
    // clear() ran just before docking, so exactly one message must come from it.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(DRAFTCHOOSECELL_DOCKED_MESSAGE, hostTesting::messageBoxes()[0].text);
}

TEST_F(ChooseCellDialog, PreviewsAreRenderedPixelsOfTheCell)
{
    attachActive(library);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    // DOOR is a line string (0,0) (10,0) (10,5), fitted into the 128-pixel window with a
    // 2-pixel inset: its first leg runs along row 93 from column 5 to 122
    auto render = [&] {
        // Returns a copy of the pixels, or an empty vector when the render failed or has another
        // size. The size check after the first call then stops the test before lit() can index
        // into nothing.
        UInt8*  rgb = nullptr;
        Point2d size{};
        EXPECT_EQ(QX_SUCCESS, draftChooseCell_renderCell(&rgb, &size, library.wstring().c_str(), L"DOOR"));
        std::vector<UInt8> out;
        if (rgb && size.x == DRAFTCHOOSECELL_RENDER_PIXELS && size.y == DRAFTCHOOSECELL_RENDER_PIXELS)
            out.assign(rgb, rgb + size_t(size.x) * size.y * 3);
        dlmSystem_mdlFree(rgb);
        return out;
    };
    const std::vector<UInt8> first = render();
    ASSERT_EQ(size_t(128 * 128 * 3), first.size());
    // Each row is 384 bytes: 128 red, 128 green and 128 blue. A pixel counts as lit when any of
    // its three bytes is not zero, whatever the colour.
    auto lit = [&](int x, int y) {
        const UInt8* row = &first[size_t(y) * 128 * 3];
        return row[x] || row[128 + x] || row[256 + x];
    };
    // Stops one pixel short of each end of the leg, so rounding at the end points cannot fail the
    // test.
    for (int x = 6; x <= 121; ++x)
        EXPECT_TRUE(lit(x, 93)) << x;
    EXPECT_FALSE(lit(60, 20));    // above the cell: background
    EXPECT_FALSE(lit(60, 110));   // below it
    // Rows count downwards while the cell's y goes up. The second leg climbs from row 93 and is
    // half as long as the first, so row 60 lies on it.
    EXPECT_TRUE(lit(122, 60));    // the second leg, up the right side
    EXPECT_EQ(first, render());   // the same call gives the same pixels
    // the render window is closed again
    EXPECT_EQ(nullptr, mdlDialog_find(DRAFTCHOOSECELL_DIALOG_Render, nullptr));
}

TEST_F(ChooseCellDialog, CellDetailFitsOneViewOrFourQuarters)
{
    attachActive(library);
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_openDialog(nullptr));
    // Used only as something to draw into. It is created by the test, so the test also closes it
    // at the end.
    MSDialog* window = mdlDialog_create(0, DRAFTCHOOSECELL_DIALOG_Render);
    ASSERT_NE(nullptr, window);
    // Both corners belong to the rectangle, so 0 to 99 is 100 pixels. One view inset by 2 covers 2
    // to 97. Four views split it into 0 to 49 and 50 to 99, which after the inset gives 2 to 47
    // and 52 to 97.
    const BSIRect rect{{0, 0}, {99, 99}};
    struct Case
    {
        bool                 four;
        std::vector<BSIRect> drawn;   // where the cell went, inset by 2 pixels
    } cases[] = {
        {false, {{{2, 2}, {97, 97}}}},
        {true, {{{2, 2}, {47, 47}}, {{52, 2}, {97, 47}}, {{2, 52}, {47, 97}}, {{52, 52}, {97, 97}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.four);
        // Emptied for each case, so the number of drawings is that of one call.
        hostTesting::clearElementDrawings();
        hostTesting::clearBalloonsAndFills();
        draftChooseCell_drawCellDetail(window, &rect, L"DOOR", c.four, true);
        const auto& drawings = hostTesting::windowDrawings();
        // The counts must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(c.drawn.size(), drawings.size());
        for (size_t i = 0; i < drawings.size(); ++i)
        {
            EXPECT_EQ(c.drawn[i].origin.x, drawings[i].rect.origin.x);
            EXPECT_EQ(c.drawn[i].origin.y, drawings[i].rect.origin.y);
            EXPECT_EQ(c.drawn[i].corner.x, drawings[i].rect.corner.x);
            EXPECT_EQ(c.drawn[i].corner.y, drawings[i].rect.corner.y);
        }
        ASSERT_FALSE(hostTesting::rectFills().empty());   // the background first
        EXPECT_EQ(WINDOW_COLOR_BACKGROUND, hostTesting::rectFills().front().colour);
    }
    // the four views differ: top, isometric, right and front
    const auto& four = hostTesting::windowDrawings();
    // The first view is compared with each of the other three; those are not compared with one
    // another.
    for (size_t i = 1; i < four.size(); ++i)
        EXPECT_NE(four[0].records[1], four[i].records[1]) << i;
    mdlWindow_close(window, 0);
}

TEST_F(ChooseCellDialog, TheRasteriserDrawsLinesArcsAndTextBoxesInTheirColours)
{
    // Colour 3 gets a green that differs from the orange SetUp gave colour 0, so the pixels tell
    // an element's own colour from one passed in.
    const UInt8 green[3] = {0, 200, 0};
    ASSERT_EQ(SUCCESS, mdlColor_setRGB(mdlModelRef_getActive(), 3, green));
    MSDialog* window = mdlDialog_create(0, DRAFTCHOOSECELL_DIALOG_Render);
    ASSERT_NE(nullptr, window);
    // world 0..100 each way onto pixels 0..100: x to the right, y up
    const BSIRect  rect{{0, 0}, {100, 100}};
    // The identity matrix looks straight down the z axis, so world x and y map to the screen
    // without rotation.
    const RotMatrix top{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const DPoint3d origin{0, 0, 0}, extent{100, 100, 100};
    // Draws one element alone and returns the window's pixels. The colour goes straight to the
    // display call, where -1 leaves the element's own colour in force. The descriptor and the
    // pixel buffer are both released here.
    auto capture = [&](const MSElement& el, int colour) {
        // Paints the area over first, or the element of the previous case would still be seen at
        // the points expected to be black.
        mdlWindow_rectFill(window, &rect, 0);
        MSElementDescr* d = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
        EXPECT_EQ(SUCCESS, mdlElmdscr_displayToWindow(window, &rect, nullptr, d, &top, &origin, &extent, false, colour));
        mdlElmdscr_freeAll(&d);
        UInt8*  rgb = nullptr;
        Point2d size{};
        EXPECT_EQ(SUCCESS, mdlWindow_rgbDataGet(&rgb, &size, window, &rect));
        std::vector<UInt8> out(rgb, rgb + size_t(size.x) * size.y * 3);
        dlmSystem_mdlFree(rgb);
        return out;
    };
    // A row takes 303 bytes, 101 for each colour plane, so one pixel's three values lie 101 bytes
    // apart.
    auto pixel = [](const std::vector<UInt8>& rgb, int x, int y) {
        const UInt8* row = &rgb[size_t(y) * 101 * 3];
        return std::vector<int>{row[x], row[101 + x], row[202 + x]};
    };
    const std::vector<int> black{0, 0, 0}, orange{255, 128, 0}, greenPx{0, 200, 0};

    MSElement line, arc, text;
    // World y goes up and rows go down, so a point at y falls on row 100 - y. This line at y 50
    // lands on row 50.
    const DPoint3d ends[2] = {{10, 50, 0}, {90, 50, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, ends));
    const DPoint3d centre{50, 50, 0};
    // The upper half of a circle of radius 40 around (50, 50). Its top is at y 90, which is row
    // 10.
    ASSERT_EQ(SUCCESS, mdlArc_create(&arc, nullptr, &centre, 40, 40, nullptr, 0, msGeomConst_pi));
    const DPoint3d at{20, 20, 0};
    ASSERT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"AB", &at, nullptr, 10, 10, 0, 0));
    // Only the line is given colour 3. The arc and the text are not changed and show the orange of
    // colour 0.
    const UInt32 three = 3;
    ASSERT_EQ(SUCCESS, mdlElement_setSymbology(&line, &three, nullptr, nullptr));
    // The text's box is read from the element, so the points checked follow its real range and do
    // not depend on how wide the letters are.
    DRange3d box{};
    ASSERT_EQ(SUCCESS, mdlElement_extractRange(&box, &text));
    const Point2d corner{int(std::lround(box.low.x)), 100 - int(std::lround(box.low.y))};
    // The middle of the box must stay black, which shows that only the outline is drawn, neither
    // filled nor with letters in it.
    const Point2d inside{int(std::lround((box.low.x + box.high.x) / 2)),
                         100 - int(std::lround((box.low.y + box.high.y) / 2))};

    struct Case
    {
        const char*      what;
        const MSElement* el;
        int              colour;   // -1: the element's own
        // The first point must show the colour in seen, and the second must still be background.
        Point2d          on, off;
        std::vector<int> seen;
    } cases[] = {
        {"a line in its colour-table colour", &line, -1, {50, 50}, {50, 40}, greenPx},
        {"the colour given wins", &line, 0, {50, 50}, {50, 60}, orange},
        {"an arc as chords: its top, not its centre", &arc, -1, {50, 10}, {50, 50}, orange},
        {"a text as its range box", &text, -1, corner, inside, orange},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<UInt8> rgb = capture(*c.el, c.colour);
        EXPECT_EQ(c.seen, pixel(rgb, c.on.x, c.on.y));
        EXPECT_EQ(black, pixel(rgb, c.off.x, c.off.y));
    }
    mdlWindow_close(window, 0);
}

} // namespace
