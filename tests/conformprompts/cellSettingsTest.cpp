// The cell-settings prompt (dialog 49): the filtered cell list, the chosen cell's row, the
// library list, the scale checks with the scale lock and the drawing-scale toggle.
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "cell/cellFixture.h"
#include "cellSettingsDialog.h"
#include "dialog.h"
#include "dialogResources.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlCExpr.h"
#include "mdlStringList.h"
#include "qxCell.h"
#include "qxStringMatchWildcards.h"

namespace cellsettingstest {

using namespace celltest;


// Flattens a string list into wide strings so the tests can compare whole lists at once. A null
// list gives an empty vector, and a null member becomes an empty string, so every position still
// matches its index in the list.
std::vector<std::wstring> members(StringListP list)
{
    std::vector<std::wstring> out;
    for (long i = 0; list && i < mdlStringList_size(list); ++i)
    {
        MSWChar* text = nullptr;
        mdlStringList_getMember(&text, nullptr, list, i);
        out.push_back(text ? text : L"");
    }
    return out;
}

// Finds the first item of this type and id. A missing item gives null instead of a crash here, so
// what happens then depends on the dialog call that receives the result.
RawItemHdr* rawItem(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
    return item ? item->rawItemP : nullptr;
}

/* the names of the cell list's rows */
std::vector<std::wstring> listedNames(MSDialog* db)
{
    std::vector<std::wstring> names;
    std::vector<std::wstring> all = members(mdlDialog_listBoxGetStrListP(rawItem(db, RTYPE_ListBox, CHOOSECELL_ITEM_Cells)));
    // Each row takes two members of the string list with the name first, so the names sit at the
    // even positions: 0, 2, 4.
    for (size_t i = 0; i < all.size(); i += 2)
        names.push_back(all[i]);
    return names;
}

/* the selected row's name, "" for none */
std::wstring selectedName(MSDialog* db)
{
    RawItemHdr* raw = rawItem(db, RTYPE_ListBox, CHOOSECELL_ITEM_Cells);
    bool found = false;
    int  row = -1, col = 0;
    // Success of the call alone is not enough: found must be set as well before row means
    // anything. The search begins at row -1, so row 0 can be found too.
    if (mdlDialog_listBoxGetNextSelection(&found, &row, &col, raw) != SUCCESS || !found)
        return L"";
    // listedNames keeps one entry per row, so the row number indexes it directly, without the
    // factor of two that the raw list needs.
    return listedNames(db)[size_t(row)];
}

/* furniture.cel: Desk, Doorway ("front entrance"), Casement ("a door of glass") and a
   model without the cell mark; plain.cel: Bench. MS_CELL is the library folder. */
class CellSettings : public CellFiles
{
protected:
    // Shared by all tests of the suite and attached once. The check in SetUpTestSuite keeps a
    // repeated run from attaching and publishing again.
    static inline MdlDescP app = nullptr;
    // The saved values are taken when the fixture object is built. GoogleTest builds a new one for
    // each test before SetUp runs, so they hold the settings as they were before SetUp overwrites
    // them.
    DICTIONARY_SETTINGS_CHOOSECELL saved = gSettings.dialog.conform.chooseCell;
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale = gSettings.dialog.tools.drawingScale;
    Int32 savedLock = gSettings.dialog.feature.iCellScaleLock;
    Int32 savedFilter = gSettings.dialog.draft.chooseCell.iActiveFilter;
    Int32 savedWildcards = gSettings.config.iWildcardType;
    fs::path furniture, plain;

    static void SetUpTestSuite()
    {
        if (app)
            return;
        app = hostTesting::attachApplication(L"CELLSETTINGSTEST", &mdlAppResources);
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        // Publishes gSettings under its name in the set created for dialog boxes, so that dialog
        // items can reach its fields through their access strings.
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }

    void SetUp() override
    {
        CellFiles::SetUp();
        hostTesting::setCurrentApplication(app);
        furniture = cells / "furniture.cel";
        plain = cells / "plain.cel";
        // The word "door" occurs in Doorway's name but only in Casement's description, which lets
        // the filter test tell the two columns apart. Plan is the model without the cell mark and
        // must not turn up in any listing.
        writeLibrary(furniture, {{L"Casement", true, L"a door of glass"},
                                 {L"Plan", false},
                                 {L"Desk", true},
                                 {L"Doorway", true, L"front entrance"}});
        writeLibrary(plain, {{L"Bench", true}});
        openDrawing();
        // Clears texts, scale ranges and scales left by an earlier test. The default scales are
        // then set to 1, because the empty value would leave them at 0.
        gSettings.dialog.conform.chooseCell = {};
        gSettings.dialog.conform.chooseCell.presets.defaultScaleS = {1, 1, 1};
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.feature.iCellScaleLock = 0;
        gSettings.dialog.draft.chooseCell.iActiveFilter = 1;
        // Patterns such as "Des?" and "D*" in the tests depend on the simple wildcard type.
        gSettings.config.iWildcardType = QXSTRING_WILDCARD_Simple;
    }

    // Puts the global settings back before the base fixture cleans up, so that no value set here
    // or changed through the dialog reaches another test.
    void TearDown() override
    {
        gSettings.dialog.conform.chooseCell = saved;
        gSettings.dialog.tools.drawingScale = savedScale;
        gSettings.dialog.feature.iCellScaleLock = savedLock;
        gSettings.dialog.draft.chooseCell.iActiveFilter = savedFilter;
        gSettings.config.iWildcardType = savedWildcards;
        CellFiles::TearDown();
    }

    /* opens the selector as the cell writer does and runs the step while it is open; the
       selector's status */
    int select(const std::wstring& cell, bool anyCell, std::function<void(MSDialog*)> step, DPoint3d* scale = nullptr,
               int drawingScaleMode = 2)
    {
        // The selector gets pointers to these buffers and leaves its choice in name, so they must
        // be writable and outlive the call. They start out zeroed and the copies stop one short of
        // the end, so a longer text is cut but still terminated.
        MSWChar name[512] = L"", library[256] = L"";
        std::wcsncpy(name, cell.c_str(), 511);
        std::wcsncpy(library, furniture.wstring().c_str(), 255);
        DIALOG_CELLSELECTION s{name, library, true, anyCell, true, true, true, drawingScaleMode, false, false, scale};
        // The step has to be queued before the selector opens, because that call returns only
        // after the dialog has closed. For the same reason the lambda may capture locals by
        // reference.
        hostTesting::pushModalStep(DIALOGID_ChooseCell, [&](MSDialog* db) {
            step(db);
            // A step may have closed the dialog itself, as the double click in
            // ListPicksAndFilterRefreshes does. OK is pressed only if the dialog is still open.
            if (mdlDialog_find(DIALOGID_ChooseCell, nullptr))
                hostTesting::closeDialog(DIALOGID_ChooseCell, ACTIONBUTTON_OK);
        });
        int st = dialog_getCellFromSelector(&s);
        chosen = name;
        return st;
    }
    // The cell name left in the selector's buffer by the latest select call; each call overwrites
    // it.
    std::wstring chosen;
};

TEST_F(CellSettings, FilterKeepsTheRowsTheTextOrPatternAllows)
{
    // The columns value works as two bits: 1 searches names, 2 descriptions and 3 both. "DO" with
    // 1 finds only Doorway, while "do" with 3 also finds Casement through "a door of glass". With
    // 0 the text is ignored, so even "zz" keeps all three rows.
    const struct
    {
        const char*               what;
        const TChar*              filter;
        int                       columns;
        const TChar*              pattern;
        std::vector<std::wstring> names;
    } cases[] = {
        {"nothing to filter", nullptr, 1, nullptr, {L"Casement", L"Desk", L"Doorway"}},
        {"names, any case", TEXT("DO"), 1, nullptr, {L"Doorway"}},
        {"names or descriptions", TEXT("do"), 3, nullptr, {L"Casement", L"Doorway"}},
        {"descriptions alone", TEXT("entr"), 2, nullptr, {L"Doorway"}},
        {"no column chosen decides nothing", TEXT("zz"), 0, nullptr, {L"Casement", L"Desk", L"Doorway"}},
        {"the pattern", nullptr, 1, TEXT("D*"), {L"Desk", L"Doorway"}},
    };
    // One list serves all the cases, so each call must replace the rows of the one before: the
    // first case leaves three names and the second must leave only Doorway.
    StringListP list = mdlStringList_create(0, 1);
    const TString library = T(furniture.wstring());
    for (const auto& c : cases)
    {
        ASSERT_EQ(QX_SUCCESS, cellSettingsDialog_filterCells(list, library.c_str(), c.filter, c.columns, c.pattern,
                                                             QXSTRING_WILDCARD_Simple))
            << c.what;
        std::vector<std::wstring> names;
        const std::vector<std::wstring> all = members(list);
        for (size_t i = 0; i < all.size(); i += 2)
            names.push_back(all[i]);
        EXPECT_EQ(c.names, names) << c.what;
    }
    // A null list and an empty library path give QX_ERROR. For a library file that does not exist
    // only a status other than success is required.
    EXPECT_EQ(QX_ERROR, cellSettingsDialog_filterCells(nullptr, library.c_str(), nullptr, 1, nullptr, 0));
    EXPECT_EQ(QX_ERROR, cellSettingsDialog_filterCells(list, TEXT(""), nullptr, 1, nullptr, 0));
    EXPECT_NE(QX_SUCCESS, cellSettingsDialog_filterCells(list, T((cells / "none.cel").wstring()).c_str(), nullptr, 1,
                                                         nullptr, 0));
    mdlStringList_destroy(list);
}

TEST_F(CellSettings, TheChosenCellsRowIsSelected)
{
    // The cases run from the closest match to the weakest. "DOORX" shares four letters with
    // Doorway, one with Desk and none with Casement, so Doorway wins; "ZZZ" shares nothing and
    // falls back to the first row. With anyCell false the same "DOORX" selects no row.
    const struct
    {
        const char*  what;
        std::wstring chosen;
        bool         anyCell;
        std::wstring selected;
    } cases[] = {
        {"exact, any case", L"casement", true, L"Casement"},
        {"as a pattern", L"Des?", true, L"Desk"},
        {"the longest common beginning", L"DOORX", true, L"Doorway"},
        {"else the first", L"ZZZ", true, L"Casement"},
        {"no other cell allowed", L"DOORX", false, L""},
    };
    for (const auto& c : cases)
    {
        // Starts with a value no case expects. If the step did not run, the last case, which
        // expects an empty name, would otherwise pass by accident.
        std::wstring selected = L"?";
        std::vector<std::wstring> names;
        select(c.chosen, c.anyCell, [&](MSDialog* db) {
            names = listedNames(db);
            selected = selectedName(db);
        });
        // The chosen name affects only the selection: the list holds all three cells in every
        // case.
        EXPECT_EQ((std::vector<std::wstring>{L"Casement", L"Desk", L"Doorway"}), names) << c.what;
        EXPECT_EQ(c.selected, selected) << c.what;
    }
}

TEST_F(CellSettings, ListPicksAndFilterRefreshes)
{
    /* a picked row becomes the chosen cell; a double click is OK */
    EXPECT_EQ(QX_SUCCESS, select(L"Desk", true, [](MSDialog*) {
                  // Row 0 is Casement. The last argument makes the pick a double click, which
                  // closes the dialog within the step.
                  hostTesting::selectRow(DIALOGID_ChooseCell, RTYPE_ListBox, CHOOSECELL_ITEM_Cells, 0, true);
                  EXPECT_EQ(nullptr, mdlDialog_find(DIALOGID_ChooseCell, nullptr));
              }));
    EXPECT_EQ(L"Casement", chosen);
    // The pick is also kept in the settings as a narrow string, apart from the wide name handed
    // back to the caller.
    EXPECT_STREQ("Casement", gSettings.dialog.conform.chooseCell.cCellDescrA);

    std::vector<std::wstring> names;
    select(L"Desk", true, [&](MSDialog* db) {
        // Desk disappears from the list under this filter, yet OK must still return it, since only
        // a picked row or a change of library replaces the chosen cell.
        hostTesting::setItemValue(DIALOGID_ChooseCell, RTYPE_Text, CHOOSECELL_ITEM_Filter, L"CAS");
        names = listedNames(db);
    });
    EXPECT_EQ((std::vector<std::wstring>{L"Casement"}), names);
    EXPECT_EQ(L"Desk", chosen) << "filtering picks nothing";

    /* another library: its first cell becomes the chosen one */
    select(L"Desk", true, [&](MSDialog* db) {
        // Desk does not exist in plain.cel, so keeping it would return a cell the shown library
        // lacks; the choice moves to Bench.
        hostTesting::setItemValue(DIALOGID_ChooseCell, RTYPE_ComboBox, CHOOSECELL_ITEM_Libraries, plain.wstring());
        names = listedNames(db);
    });
    EXPECT_EQ((std::vector<std::wstring>{L"Bench"}), names);
    EXPECT_EQ(L"Bench", chosen);
}

/* the active library is listed from its whole path, however long */
TEST_F(CellSettings, TheActiveLibraryIsListedWhateverItsPathsLength)
{
    // The two folder names and the file name alone come to 280 characters with their separators,
    // more than the 255 that select's library buffer can hold. Each single name stays short enough
    // for the file system.
    const fs::path longLibrary = dir / std::wstring(150, L'd') / std::wstring(120, L'e') / "long.cel";
    writeLibrary(longLibrary, {{L"Far", true}, {L"Farther", true}});
    std::vector<std::wstring> names;
    select(L"Desk", true, [&](MSDialog* db) {
        // Attaches the long library while the dialog is open on furniture.cel, so the refresh has
        // to list the active library. A failed assertion leaves only this lambda; select still
        // closes the dialog, and names stays empty and fails the check below.
        ASSERT_EQ(QX_SUCCESS, qxCell_attachLibrary(nullptr, longLibrary.wstring().c_str(), nullptr, false, false));
        cellSettingsDialog_refreshCellList(db);
        names = listedNames(db);
    });
    EXPECT_EQ((std::vector<std::wstring>{L"Far", L"Farther"}), names);
}

TEST_F(CellSettings, ThePreviewDrawsTheChosenCellOrTheFirstItsPatternFinds)
{
    const struct
    {
        std::wstring chosen;
        std::string  confirmed;
    } cases[] = {{L"Doorway", "Doorway"}, {L"Des?", "Desk"}, {L"NOSUCH", ""}};
    for (const auto& c : cases)
    {
        std::string confirmed = "?";
        select(c.chosen, false, [&](MSDialog* db) {
            // Emptied so that whatever is read after the draw was put there by the draw. "Des?"
            // must then give Desk, and "NOSUCH" must leave it empty.
            gSettings.dialog.conform.chooseCell.cCellDescrA[0] = 0;
            mdlDialog_itemDrawEx(db, mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, CHOOSECELL_ITEM_Preview, 0)->itemIndex,
                                 0);
            confirmed = gSettings.dialog.conform.chooseCell.cCellDescrA;
        });
        EXPECT_EQ(c.confirmed, confirmed) << c.chosen;
    }
}

TEST_F(CellSettings, LibraryListHoldsTheCellListOnce)
{
    writeLibrary(cells / "extra.cel", {{L"Sign", true}});
    // Four entries must give two libraries. "extra" is found without its extension,
    // "FURNITURE.CEL" repeats the first entry in another case, and missing.cel does not exist. The
    // result holds full paths in the order of the variable.
    hostTesting::defineCfgVar(L"MS_CELLLIST", L"furniture.cel;extra;FURNITURE.CEL;missing.cel", CFGVAR_LEVEL_User);
    std::vector<std::wstring> libraries;
    select(L"Desk", true, [&](MSDialog* db) {
        libraries = members(mdlDialog_comboBoxGetStrListP(rawItem(db, RTYPE_ComboBox, CHOOSECELL_ITEM_Libraries)));
    });
    EXPECT_EQ((std::vector<std::wstring>{furniture.wstring(), (cells / "extra.cel").wstring()}), libraries);
}

TEST_F(CellSettings, LockedScalesFollowAnAllowedEntryAndARefusedOneIsRestored)
{
    DICTIONARY_SETTINGS_CHOOSECELL& cc = gSettings.dialog.conform.chooseCell;
    gSettings.dialog.feature.iCellScaleLock = 1;
    // Only Y gets a range, so the entries below are checked against 1 to 2 while the lock carries
    // an allowed one over to X and Z.
    std::strcpy(cc.presets.cYScaleRangeA, "1-2");
    DPoint3d scale{1, 1, 1};
    DPoint3d afterAllowed{}, afterRefused{};
    select(L"Desk", true, [&](MSDialog*) {
        hostTesting::setItemValue(DIALOGID_ChooseCell, RTYPE_Text, CHOOSECELL_ITEM_YScale, L"1.5");
        // The scales must be copied after each entry, because the next one changes them. 1.5 lies
        // within the range and the lock sets all three to it; 5 is refused, and Y returns to 1
        // rather than to the 1.5 entered before, while X and Z keep 1.5.
        afterAllowed = cc.scaleS;
        hostTesting::setItemValue(DIALOGID_ChooseCell, RTYPE_Text, CHOOSECELL_ITEM_YScale, L"5");
        afterRefused = cc.scaleS;
    }, &scale);
    EXPECT_TRUE(afterAllowed.x == 1.5 && afterAllowed.y == 1.5 && afterAllowed.z == 1.5);
    EXPECT_TRUE(afterRefused.x == 1.5 && afterRefused.y == 1 && afterRefused.z == 1.5) << "only Y restored";
    // Exactly one message means that the allowed entry raised none. Its text shows the refused
    // number with six decimals and the range as it was written.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(MSGBOX_OK_97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"The cell scale '5.000000' is not within the allowed range of '1-2'.", hostTesting::messageBoxes()[0].text);
}

TEST_F(CellSettings, DrawingScaleToggleMultipliesOrDividesTheScales)
{
    DICTIONARY_SETTINGS_CHOOSECELL& cc = gSettings.dialog.conform.chooseCell;
    gSettings.dialog.tools.drawingScale.UseScale = true;
    // With a drawing scale of 100, switching the toggle on turns 1, 2, 3 into 100, 200, 300, and
    // switching it off divides them back to the starting values.
    gSettings.dialog.tools.drawingScale.ActiveScale = 100;
    DPoint3d scale{1, 2, 3};
    DPoint3d on{}, off{};
    bool enabled = false;
    select(L"Desk", true, [&](MSDialog* db) {
        enabled = mdlDialog_itemGetEnabledState(
            db, mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, CHOOSECELL_ITEM_DrawingScale, 0)->itemIndex);
        hostTesting::setItemValue(DIALOGID_ChooseCell, RTYPE_ToggleButton, CHOOSECELL_ITEM_DrawingScale, L"1");
        on = cc.scaleS;
        hostTesting::setItemValue(DIALOGID_ChooseCell, RTYPE_ToggleButton, CHOOSECELL_ITEM_DrawingScale, L"0");
        off = cc.scaleS;
    }, &scale);
    EXPECT_TRUE(enabled) << "the optional drawing-scale mode";
    EXPECT_TRUE(on.x == 100 && on.y == 200 && on.z == 300);
    EXPECT_TRUE(off.x == 1 && off.y == 2 && off.z == 3);

    // Mode 0 replaces the default 2 and must leave the toggle disabled. enabled is still true from
    // the first opening, so the check below can pass only if this step ran.
    select(L"Desk", true, [&](MSDialog* db) {
        enabled = mdlDialog_itemGetEnabledState(
            db, mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, CHOOSECELL_ITEM_DrawingScale, 0)->itemIndex);
    }, &scale, 0);
    EXPECT_FALSE(enabled) << "the drawing scale always applies";
}

} // namespace cellsettingstest
