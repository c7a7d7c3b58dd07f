// The editor's option commands over one drawing and the ROADS and BUILDINGS tables, driven
// as a user drives them: what each stores into the working copy, how over-long lists are
// cut, the refusals, and the cell locate.
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/roadsAndBuildings.h"
#include "common/tempFolder.h"
#include "conformChangeCriteria.h"
#include "dialogResources.h"
#include "featureListBox.h"
#include "fteDialogAccess.h"
#include "fteOptions.h"
#include "host/testing.h"
#include "host/testingTool.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlLevel.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlDimStyle.h"
#include "mdlElmdscr.h"
#include "mdlListModel.h"
#include "mdlState.h"
#include "mdlTag.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "toolsEnterText.h"
#include "toolsFeature.h"
#include "users.h"

// Runs the option commands directly and compares the fields they write with the expected text.
// Some commands write straight into the global symbologyDialog; others work only while dialog 96
// is open, and for those withChangeCriteria opens it, runs the command inside and returns the
// settings that OK hands back. User actions are queued beforehand as modal steps, file answers or
// question answers, because the commands block until their dialogs end. The fixture gives each
// test a new drawing, a freshly built feature forest and an empty working copy, and restores the
// globals afterwards.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

using foresttest::Feature;
using foresttest::Forest;

// Dialog 1 as these commands see it, its feature list box, for as long as the add-in's own
// resources have no editor dialog.
const DialogItemRsc bareEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {6, 6, 300, 200}, nullptr, nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc bareEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 320, 220}, bareEditorItems, 1};

// Copies the add-in's resource table and appends the bare editor only when the table has no dialog
// with that id, so a real editor dialog takes precedence. Both objects are static because the
// application is attached to the returned pointer and outlives this call.
const MdlResourceTable* resourcesWithEditor()
{
    static std::vector<MdlResourceEntry> entries;
    static MdlResourceTable              table{};
    // Filled once only. A second pass would append every entry again and could move the storage
    // that table already points to.
    if (entries.empty())
    {
        bool hasEditor = false;
        for (int i = 0; i < mdlAppResources.count; ++i)
        {
            entries.push_back(mdlAppResources.entries[i]);
            hasEditor |= mdlAppResources.entries[i].type == RTYPE_DialogBox && mdlAppResources.entries[i].id == FTEDIALOG_ID;
        }
        if (!hasEditor)
            entries.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &bareEditor, sizeof(DialogBoxRsc)});
        // Set after the last push_back, since a growing vector may move its elements and leave an
        // earlier data() pointer dangling.
        table = {entries.data(), int(entries.size())};
    }
    return &table;
}

std::wstring wide(const char* field)
{
    // Widens one char at a time up to the terminator, so it suits the plain ASCII names used here
    // and not multi-byte text.
    return std::wstring(field, field + std::strlen(field));
}

// names "<stem>00", "<stem>01", ... of one length
std::vector<std::wstring> numbered(const std::wstring& stem, int count)
{
    // Two digits keep the length equal for up to 100 names, and the cut tests count on that:
    // "DIMSTYLE_" gives eleven characters for each name. Equal width also makes alphabetical order
    // the same as numeric order.
    std::vector<std::wstring> names;
    for (int i = 0; i < count; ++i)
        names.push_back(stem + (i < 10 ? L"0" : L"") + std::to_wstring(i));
    return names;
}

std::wstring joined(const std::vector<std::wstring>& names, size_t count, const std::wstring& separator)
{
    // A count beyond the list is limited to the list. The separator goes before each name but the
    // first, so a, b, c with a count of 2 and a comma give "a,b", with no comma at the end.
    std::wstring out;
    for (size_t i = 0; i < count && i < names.size(); ++i)
        out += (i ? separator : L"") + names[i];
    return out;
}

// Fixture for the commands' shared globals. The member initialisers save the globals at
// construction, SetUp replaces them and TearDown puts them back, so a new global changed by a test
// needs adding in all three places.
class OptionCommands : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    DgnFileP               file = nullptr;
    DgnModelRefP           model = nullptr;
    Forest                 forest;
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> savedWorking = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(symbologyDialog);
    Feature* savedForest = gSettings.featureForest;
    bool     graphics = gSettings.graphicsMode;
    Int32    nonGraphical = gSettings.iNonGraphical;
    UInt32   rights = gSettings.currentUser.iRights;
    bool     loggedIn = gSettings.login.bDisciplineLoggedIn;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"FTEOPTIONSTEST", resourcesWithEditor());
            mainHooks_publishHooks();
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        // A fatal failure here skips the test body, but TearDown still runs and must cope with a
        // drawing that was never made.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "drawing.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        roadsandbuildings::build(forest);
        // Has to follow build, which fills forest. TearDown restores the old pointer before the
        // fixture's forest is destroyed, so the global is not left pointing into it.
        gSettings.featureForest = forest.head;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        // Tests start with the standard edit right and a discipline login. Those about refusals
        // lower the right themselves, and TearDown restores it.
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.login.bDisciplineLoggedIn = true;
        // Starting from an empty working copy means that text found in a field later was put there
        // by the test or its command.
        symbologyDialog = QXLIB_SYMBOLOGYDIALOG{};
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        // Drops steps and answers that were queued but not used, so they cannot fire in the next
        // test.
        hostTesting::clearScript();
        if (MSDialog* editor = fteDialog_getDBP())
        {
            // the list's model is the application's to free
            RawItemHdr* list = fteDialog_getListBoxP();
            ListModel*  shown = list ? mdlDialog_listBoxGetListModelP(list) : nullptr;
            // The model is detached before it is destroyed, so the list never refers to freed
            // memory while the editor window is being closed.
            if (list)
                mdlDialog_listBoxSetListModelP(list, nullptr, 1);
            if (shown)
                mdlListModel_destroy(shown, true);
            mdlWindow_close(editor, 0);
        }
        // Ends a locate that a failed test may have left running, and the next line clears the
        // cursor's element, both before the drawing they refer to is closed.
        mdlState_startDefaultCommand();
        hostTesting::setCursor(0);
        mdlSystem_closeDesignFile();
        symbologyDialog = *savedWorking;
        gSettings.featureForest = savedForest;
        gSettings.graphicsMode = graphics;
        gSettings.iNonGraphical = nonGraphical;
        gSettings.currentUser.iRights = rights;
        gSettings.login.bDisciplineLoggedIn = loggedIn;
        hostTesting::resetCfgVars();
    }

    // Runs body while dialog 96 shows settings, closes it with OK and gives back what it
    // hands to its caller.
    QXLIB_SYMBOLOGYDIALOG withChangeCriteria(const QXLIB_SYMBOLOGYDIALOG& settings, const std::function<void()>& body)
    {
        // The step captures by reference, which works because the modal call below ends before
        // this function returns. A picker opened by body needs its own step, queued before body
        // runs its command. Closing with OK matters: it is what passes the edited settings back
        // through out.
        hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [&](MSDialog*) {
            body();
            hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_OK);
        });
        QXLIB_SYMBOLOGYDIALOG out = settings;
        EXPECT_EQ(QX_SUCCESS, conformChangeCriteria_getSymbology(&out, L"Change Criteria", L""));
        return out;
    }

    // the message boxes of one id shown since the test began
    static std::vector<std::wstring> boxes(int id)
    {
        // Texts come in the order shown. Tests with several cases clear the host's record before
        // each one, otherwise boxes from earlier cases would be counted again.
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            if (box.id == id)
                texts.push_back(box.text);
        return texts;
    }

    static RawItemHdr* boxList(Int32 dialogId)
    {
        MSDialog* db = mdlDialog_find(dialogId, nullptr);
        DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0) : nullptr;
        // Null when the dialog is not open or has no such list. The pointer serves only while that
        // dialog is open, so steps fetch it anew.
        return item ? item->rawItemP : nullptr;
    }
    static std::vector<std::wstring> rows(Int32 dialogId)
    {
        std::vector<std::wstring> out;
        RawItemHdr* list = boxList(dialogId);
        ListModel*  m = list ? mdlDialog_listBoxGetListModelP(list) : nullptr;
        for (int r = 0; m && r < mdlListModel_getRowCount(m); ++r)
        {
            // Reads the first column only. A cell without text becomes an empty string, so the
            // result still has one entry for each row.
            const MSWChar* text = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, r), 0));
            out.push_back(text ? text : L"");
        }
        return out;
    }
    // the select box chooses every row and ends with OK
    static void chooseAllRows()
    {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [](MSDialog*) {
            ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxSelectAll));
            ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK));
        });
    }

    // a new empty drawing made active in place of the test's first
    void freshDrawing(const std::string& name)
    {
        // The old drawing is closed first, then file and model are replaced, because the helpers
        // below use those members and would otherwise work on the closed drawing. Each name may be
        // used once per test, as it becomes the file name in the temporary folder.
        mdlSystem_closeDesignFile();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / (name + ".dgn")).wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
    }
    void addDimStyles(const std::vector<std::wstring>& names)
    {
        // An ASSERT in a helper leaves only the helper, not the test that called it; the failure
        // is still recorded against the test.
        for (const std::wstring& name : names)
            ASSERT_EQ(SUCCESS, DimensionStyle::Create(name.c_str(), file)->Add());
    }
    // a tag set of character tags with these default values
    void addTagSet(const std::wstring& name, const std::vector<std::wstring>& values)
    {
        std::vector<DgnTagDefinition> defs(values.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            // Tags are named by position, T0, T1 and so on, starting again in each set. Two sets
            // therefore share the name T0, and only set and tag together identify a tag.
            std::wcscpy(defs[i].name, (L"T" + std::to_wstring(i)).c_str());
            defs[i].value.type = MS_TAGTYPE_CHAR;
            // The definitions were value-initialised by the vector, so the unused rest of each
            // copied value is already zero and a short value ends properly.
            std::wcsncpy(defs[i].value.stringValue, values[i].c_str(), TAG_STRING_MAX);
        }
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(name.c_str(), nullptr, defs.data(), int(defs.size()), model));
    }

    Feature* find(const char* name) const
    {
        std::pair<const char*, Feature*> want(name, nullptr);
        // The callback takes a plain function pointer, so the lambda cannot capture, and the
        // wanted name and the result travel through the void pointer. The first match is kept if a
        // name occurs twice, and the result is null if there is none. The comparison uses the
        // feature's own name, "Kerb", not its full path.
        featureTable_modifyFeatureList(forest.head, [](Feature* node, void* data) {
            auto* w = static_cast<std::pair<const char*, Feature*>*>(data);
            if (!w->second && std::strcmp(node->dialog.cNameA, w->first) == 0)
                w->second = node;
            return 0;
        }, &want);
        return want.second;
    }
};

// ---- lists cut at a whole member -------------------------------------------------------

TEST_F(OptionCommands, PickedDimensionStylesAreStoredUpToTheLastWholeName)
{
    // eleven-character names: 21 of them and their commas fill 251 characters, 22 would need 263
    struct Case
    {
        const char* what;
        int         styles;
        size_t      kept;
    } const cases[] = {
        {"all fit", 3, 3},
        {"more than 255 characters", 30, 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A drawing for each case, since the three styles of the first would otherwise still be
        // listed in the second and be chosen with the rest.
        freshDrawing(c.what);
        const std::vector<std::wstring> names = numbered(L"DIMSTYLE_", c.styles);
        addDimStyles(names);
        // Queued before the options dialog opens, because the picker appears inside it, where the
        // test can no longer step in.
        chooseAllRows();
        const QXLIB_SYMBOLOGYDIALOG out =
            withChangeCriteria(QXLIB_SYMBOLOGYDIALOG{}, [] { fte_pickDimensionStyles(nullptr); });
        const std::wstring stored = wide(out.cDimStyleRangeA);
        EXPECT_EQ(joined(names, c.kept, L","), stored);
        EXPECT_LE(stored.size(), 255u);
    }
}

TEST_F(OptionCommands, RangePickersEditTheirRangeInPlace)
{
    using Field = char (QXLIB_SYMBOLOGYDIALOG::*)[256];
    // One row for each picker: picked points at the global buffer that the picker dialog edits,
    // and field selects the member of the settings where the result should arrive. The two differ
    // in size, 512 against 256 characters.
    struct Case
    {
        const char* what;
        void        (*command)(const MSWChar*);
        Int32       dialogId;
        char        (*picked)[512];
        Field       field;
        int         closeWith;
        const char* stored;
    } const cases[] = {
        {"colour", fte_pickColourRanges, DIALOGID_ColourRanges, &gSettings.dialog.pickers.cColourRangesA,
         &QXLIB_SYMBOLOGYDIALOG::cColourRangeA, ACTIONBUTTON_OK, "1-7"},
        {"weight", fte_pickWeightRanges, DIALOGID_WeightRanges, &gSettings.dialog.pickers.cWeightRangesA,
         &QXLIB_SYMBOLOGYDIALOG::cWeightRangeA, ACTIONBUTTON_OK, "1-7"},
        {"style", fte_pickStyleRanges, DIALOGID_StyleRanges, &gSettings.dialog.pickers.cStyleRangesA,
         &QXLIB_SYMBOLOGYDIALOG::cStyleRangeA, ACTIONBUTTON_OK, "1-7"},
        {"colour, cancelled", fte_pickColourRanges, DIALOGID_ColourRanges, &gSettings.dialog.pickers.cColourRangesA,
         &QXLIB_SYMBOLOGYDIALOG::cColourRangeA, ACTIONBUTTON_CANCEL, "3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QXLIB_SYMBOLOGYDIALOG start{};
        std::strcpy(start.*c.field, "3");
        std::string shown;
        hostTesting::pushModalStep(c.dialogId, [&](MSDialog*) {
            // On opening, the buffer should already hold the feature's "3". The step then
            // overwrites it as a user would; OK must carry "1-7" into the settings, while Cancel
            // must leave "3" although the buffer was changed.
            shown = *c.picked;
            std::strcpy(*c.picked, "1-7");
            hostTesting::closeDialog(c.dialogId, c.closeWith);
        });
        const auto command = c.command;
        const QXLIB_SYMBOLOGYDIALOG out = withChangeCriteria(start, [command] { command(nullptr); });
        EXPECT_EQ("3", shown) << "the picker starts from the feature's range";
        EXPECT_STREQ(c.stored, out.*c.field);
    }
}

TEST_F(OptionCommands, RangePickersAreToldTheWorkingLevel)
{
    LevelId wall = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"WALL", 40, &wall));
    struct Case
    {
        const char* level;
        Int32       expected;
    };
    // The existing level should be passed as its id, and a name the drawing lacks as 0.
    for (const Case c : {Case{"WALL", Int32(wall)}, Case{"NOSUCH", 0}})
    {
        SCOPED_TRACE(c.level);
        QXLIB_SYMBOLOGYDIALOG start{};
        std::strcpy(start.required.cLevelNameA, c.level);
        // Starts at a value neither case expects, so a picker that never opens fails the check and
        // is not mistaken for the 0 of the unknown level.
        Int32 told = -1;
        hostTesting::pushModalStep(DIALOGID_StyleRanges, [&](MSDialog*) {
            told = gSettings.dialog.pickers.iStyleMode;
            hostTesting::closeDialog(DIALOGID_StyleRanges, ACTIONBUTTON_CANCEL);
        });
        withChangeCriteria(start, [] { fte_pickStyleRanges(nullptr); });
        EXPECT_EQ(c.expected, told);
    }
}

TEST_F(OptionCommands, APickerWithoutAnOpenOptionsDialogOrCancelledChangesNothing)
{
    addDimStyles(numbered(L"STYLE", 3));
    std::strcpy(symbologyDialog.cDimStyleRangeA, "OLD");
    bool opened = false;
    // This step only notes that the picker opened. It is expected to stay unused.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog*) { opened = true; });
    fte_pickDimensionStyles(nullptr);
    EXPECT_FALSE(opened) << "no options dialog is open";
    // Removes the unused step, which is queued for the same dialog as the one below and could be
    // taken in its place.
    hostTesting::clearScript();

    QXLIB_SYMBOLOGYDIALOG start{};
    std::strcpy(start.cDimStyleRangeA, "OLD");
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [](MSDialog*) {
        // Every row is chosen before Cancel, so keeping "OLD" proves that the choice was discarded
        // and not merely that nothing had been selected.
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxSelectAll);
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxCancel);
    });
    const QXLIB_SYMBOLOGYDIALOG out = withChangeCriteria(start, [] { fte_pickDimensionStyles(nullptr); });
    EXPECT_STREQ("OLD", out.cDimStyleRangeA);
}

TEST_F(OptionCommands, TagSetsAreCutAtTheLastCommaWithinTheLimit)
{
    // ten names of 29 characters: 8 with their commas take 239 characters, 9 would take 269
    const std::vector<std::wstring> sets = numbered(L"TAGSET_WITH_A_LONG_NAME_NO_", 10);
    for (const std::wstring& set : sets)
        addTagSet(set, {L""});
    chooseAllRows();
    // Called without an options dialog: this command stores into the global working copy, which is
    // why the result is read from symbologyDialog and not from withChangeCriteria.
    fte_pickTagSets(nullptr);
    EXPECT_EQ(joined(sets, 8, L","), wide(symbologyDialog.required.cTagSetsA));
}

TEST_F(OptionCommands, TagSetCommandsRefuseWhatTheyCannotList)
{
    // The second case turns the tag set check on but names no set, and the third names two sets
    // that the empty drawing does not hold. They lead to different boxes, -97 and -120, and the
    // latter lists the missing sets one to a line.
    struct Case
    {
        const char*                  what;
        std::function<void()>        prepare;
        void                         (*command)(const MSWChar*);
        int                          box;
        std::wstring                 text;
    } const cases[] = {
        {"no tag sets in the model", [] {}, fte_pickTagSets, -97,
         L"WARNING: No tag sets have been defined or imported into the current model."},
        {"allowed tags without tag sets", [] { symbologyDialog.checks.biTagSets = 1; }, fte_pickAllowedTags, -97,
         L"WARNING: No allowed tag sets have been defined."},
        {"allowed tags of a set the model lacks",
         [] {
             symbologyDialog.checks.biTagSets = 1;
             std::strcpy(symbologyDialog.required.cTagSetsA, "PIPE,CABLE");
         },
         fte_pickAllowedTags, -120,
         L"WARNING: Couldn't find one or more Tag Set definitions.\n\nTag sets must be loaded or defined by the active "
         L"model before they can be edited. The following Tag Sets could not be found:\n\nPIPE\nCABLE\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Reset before prepare, so that each case starts from its own settings and not from those
        // the previous one left.
        symbologyDialog = QXLIB_SYMBOLOGYDIALOG{};
        c.prepare();
        // Taken after prepare, because the command must leave the sets as the case arranged them,
        // not necessarily empty.
        const std::string setsBefore = symbologyDialog.required.cTagSetsA;
        hostTesting::clearMessageBoxes();
        bool opened = false;
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog*) { opened = true; });
        c.command(nullptr);
        hostTesting::clearScript();
        EXPECT_FALSE(opened);
        // Comparing whole vectors checks the wording and also that the box appeared exactly once.
        EXPECT_EQ(std::vector<std::wstring>{c.text}, boxes(c.box));
        EXPECT_EQ(setsBefore, symbologyDialog.required.cTagSetsA);
        EXPECT_STREQ("", symbologyDialog.required.cTagNamesA);
    }
}

TEST_F(OptionCommands, AllowedTagsArePickedAsSetAndTagPairs)
{
    // The two sets give three rows in this order: 0 is PIPE/T0, 1 is PIPE/T1 and 2 is CABLE/T0.
    // The row numbers in the cases below refer to it.
    addTagSet(L"PIPE", {L"", L""});   // tags T0, T1
    addTagSet(L"CABLE", {L""});
    struct Case
    {
        const char*      what;
        UInt8            tagsCheck;
        int              chosenRow;   // -1: leave the preselection
        std::vector<int> preselected;
        const char*      stored;
    } const cases[] = {
        {"the current pairs preselected", 1, -1, {1}, "PIPE,T1"},
        {"no preselection without the allowed-tags check", 0, 2, {}, "CABLE,T0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        symbologyDialog = QXLIB_SYMBOLOGYDIALOG{};
        symbologyDialog.checks.biTagSets = 1;
        symbologyDialog.checks.biTags = c.tagsCheck;
        std::strcpy(symbologyDialog.required.cTagSetsA, "PIPE,CABLE");
        // Both cases store this pair, but only the one with biTags set should find row 1
        // preselected. There, OK with no further click writes the same pair back. In the other,
        // choosing row 2 replaces it with "CABLE,T0".
        std::strcpy(symbologyDialog.required.cTagNamesA, "PIPE,T1");
        std::vector<int>          preselected;
        std::vector<std::wstring> offered;
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [&](MSDialog*) {
            RawItemHdr* list = boxList(QXLIB_DIALOGID_MsgBoxListSelect);
            ListModel*  m = mdlDialog_listBoxGetListModelP(list);
            for (int r = 0; r < mdlListModel_getRowCount(m); ++r)
            {
                const ListRow* row = mdlListModel_getRowAtIndex(m, r);
                offered.push_back(std::wstring(mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(row, 0))) + L"/" +
                                  mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(row, 1)));
                // The selection is read before selectRow further down changes it, so these are the
                // rows the command itself preselected.
                if (mdlDialog_listBoxCellIsSelected(list, r, 0))
                    preselected.push_back(r);
            }
            if (c.chosenRow >= 0)
                hostTesting::selectRow(QXLIB_DIALOGID_MsgBoxListSelect, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox,
                                       c.chosenRow);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK);
        });
        fte_pickAllowedTags(nullptr);
        EXPECT_EQ((std::vector<std::wstring>{L"PIPE/T0", L"PIPE/T1", L"CABLE/T0"}), offered);
        EXPECT_EQ(c.preselected, preselected);
        EXPECT_STREQ(c.stored, symbologyDialog.required.cTagNamesA);
    }
}

TEST_F(OptionCommands, PickedLevelsReplaceTheLevelRange)
{
    struct Case
    {
        const char* what;
        int         closeWith;
        const char* stored;
    } const cases[] = {{"OK", ACTIONBUTTON_OK, "KERB,CL"}, {"Cancel", ACTIONBUTTON_CANCEL, "TEXT"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QXLIB_SYMBOLOGYDIALOG start{};
        std::strcpy(start.cLevelRangeA, "TEXT");
        std::wstring shown;
        hostTesting::pushModalStep(DIALOGID_LevelNames, [&](MSDialog*) {
            // A reference to the global pointer, so that freeing and adding below change what the
            // command reads after the dialog closes.
            MSWChar*& names = gSettings.dialog.pickers.pLevelNames;
            // Copied into a string of its own before the names are freed. A null pointer is taken
            // as an empty list.
            shown = names ? names : L"";
            qxStringDynamic_freeW(&names);
            qxStringDynamic_addW(&names, L"KERB,CL");
            hostTesting::closeDialog(DIALOGID_LevelNames, c.closeWith);
        });
        // The step alters the picker's names in both cases, so the "TEXT" kept after Cancel shows
        // that the command ignores them unless OK was pressed.
        const QXLIB_SYMBOLOGYDIALOG out = withChangeCriteria(start, [] { fte_pickLevels(nullptr); });
        EXPECT_EQ(L"TEXT", shown);
        EXPECT_STREQ(c.stored, out.cLevelRangeA);
    }
}

TEST_F(OptionCommands, TagValueRulesOverTheLimitWarnAndAreCutAfterTheLastWholeRule)
{
    addTagSet(L"PIPE", {L"", L"", L""});
    symbologyDialog.checks.biTagSets = 1;
    std::strcpy(symbologyDialog.required.cTagSetsA, "PIPE");
    // Each of these two rules has 2 + 180 + 3 = 185 characters. With the five of "0``1;" the field
    // starts at 375, within the limit of 512.
    const std::wstring first = L"0`" + std::wstring(180, L'A') + L"`1;";
    const std::wstring second = L"0`" + std::wstring(180, L'B') + L"`1;";
    const std::string  given(first.begin(), first.end());
    std::strcpy(symbologyDialog.required.cTagValuesA, (given + std::string(second.begin(), second.end()) + "0``1;").c_str());
    // the user types a long match value into the third rule: 600 characters in all
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [](MSDialog*) {
        ListModel* m = mdlDialog_listBoxGetListModelP(boxList(QXLIB_DIALOGID_MsgBoxListSelect));
        ASSERT_EQ(3, mdlListModel_getRowCount(m));
        // Filling this cell brings the third rule to 227 characters and the total to 597. Cutting
        // after the last whole rule within 512 drops the third one and leaves first and second,
        // 370 characters.
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 2), 3),
                                   std::wstring(222, L'C').c_str(), true);
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK);
    });
    fte_editTagValues(nullptr);
    const std::vector<std::wstring> warnings = boxes(-119);
    ASSERT_EQ(1u, warnings.size());
    // Finding the text at position 0 checks only how the warning begins; what follows it is left
    // open.
    EXPECT_EQ(0u, warnings[0].find(L"WARNING: The tag value definitions currently defined exceed the maximum limit of "
                                   L"512 characters.\n\n"));
    EXPECT_EQ(first + second, wide(symbologyDialog.required.cTagValuesA));
}

// ---- string patterns -------------------------------------------------------------------

TEST_F(OptionCommands, StringPatternsAreCutAtTheLastBackQuoteWithinTheLimit)
{
    // 25 patterns of 12 characters: 19 with their separators take 246 characters, 20 would take 259;
    // a pattern holding ';' shows a cut there would split it
    const std::vector<std::wstring> patterns = numbered(L"ROAD;NAME_", 25);
    struct Case
    {
        const char* what;
        size_t      given, kept;
    } const cases[] = {{"fits", 5, 5}, {"too long", 25, 19}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TChar* text = nullptr;
        const std::wstring list = joined(patterns, c.given, L"`");
        qxStringDynamic_add(&text, std::basic_string<TChar>(list.begin(), list.end()).c_str());
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListModifyOK, [&](MSDialog*) {
            // One row for each pattern shows that the list is split at the back quote alone.
            // Splitting at ';' as well would double the number of rows.
            EXPECT_EQ(c.given, rows(QXLIB_DIALOGID_MsgBoxListModifyOK).size());
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListModifyOK, QXLIB_ITEMID_MsgBoxOK);
        });
        // The text is passed by address because the editor replaces it. The caller still owns the
        // result and frees it at the end of each case.
        EXPECT_EQ(QX_SUCCESS, toolsEnterText_editStringPatterns(&text, TEXT('`'), 0));
        const std::wstring out(text, text + std::char_traits<TChar>::length(text));
        EXPECT_EQ(joined(patterns, c.kept, L"`"), out);
        qxStringDynamic_free(&text);
    }

    // the editor's command: the user adds a pattern to a full list, and the cut keeps whole patterns
    QXLIB_SYMBOLOGYDIALOG start{};
    // The 19 patterns take 246 characters and just fit. The row added in the step, number 19
    // counting from 0, would make 259, so the cut has to bring back exactly this text.
    const std::wstring    full = joined(patterns, 19, L"`");
    std::strcpy(start.required.cTextA, std::string(full.begin(), full.end()).c_str());
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListModifyOK, [](MSDialog*) {
        ListModel* m = mdlDialog_listBoxGetListModelP(boxList(QXLIB_DIALOGID_MsgBoxListModifyOK));
        ListRow*   added = mdlListRow_create(m);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(added, 0), L"ROAD;NAME_19", true);
        mdlListModel_addRow(m, added);
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListModifyOK, QXLIB_ITEMID_MsgBoxOK);
    });
    const QXLIB_SYMBOLOGYDIALOG out = withChangeCriteria(start, [] { fte_editStringPatterns(nullptr); });
    EXPECT_EQ(full, wide(out.required.cTextA));
}

TEST_F(OptionCommands, CancellingThePatternEditorLeavesTheTextAlone)
{
    TChar* text = nullptr;
    qxStringDynamic_add(&text, TEXT("A*`B*"));
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListModifyOK, [](MSDialog*) {
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListModifyOK, QXLIB_ITEMID_MsgBoxCancel);
    });
    EXPECT_EQ(QX_ERROR, toolsEnterText_editStringPatterns(&text, TEXT('`'), 0));
    EXPECT_EQ(std::basic_string<TChar>(TEXT("A*`B*")), text);
    qxStringDynamic_free(&text);
    // No step is queued for this call: a null text pointer is expected to be refused before a
    // dialog opens.
    EXPECT_EQ(QX_ERROR, toolsEnterText_editStringPatterns(nullptr, TEXT('`'), 0));
}

TEST_F(OptionCommands, PatternButtonsNeedTheAdministratorRight)
{
    const std::wstring privilege = L"WARNING: You do not currently have the required 'Administrator' privilege.";
    // The order matters. Case::button is an index into this table and also the offset from the
    // first button's item id, so New, Delete and Modify must stay at 0, 1 and 2.
    const struct
    {
        UInt64 number;
        void   (*handler)(const MSWChar*);
    } buttonCommands[] = {{FTEOPTIONS_CMD_NewStringPattern, fte_newStringPattern},
                          {FTEOPTIONS_CMD_DeleteStringPattern, fte_deleteStringPattern},
                          {FTEOPTIONS_CMD_ModifyStringPattern, fte_modifyStringPattern}};
    struct Case
    {
        const char*               what;
        UInt32                    rights;
        Int32                     button;   // New, Delete, Modify
        std::wstring              typed;    // into the text box, when it opens
        std::vector<std::wstring> after;    // the list when the box ends
        bool                      refused;
    } const cases[] = {
        {"New, editor only", USERS_RIGHT_EditStandard, 0, L"", {L"A*", L"B*", L"C*"}, true},
        {"Delete, editor only", USERS_RIGHT_EditStandard, 1, L"", {L"A*", L"B*", L"C*"}, true},
        {"Modify, editor only", USERS_RIGHT_EditStandard, 2, L"", {L"A*", L"B*", L"C*"}, true},
        {"New, administrator", USERS_RIGHT_Administrator, 0, L"D*", {L"A*", L"B*", L"C*", L"D*"}, false},
        {"Delete, administrator", USERS_RIGHT_Administrator, 1, L"", {L"A*", L"C*"}, false},
        {"Modify, administrator", USERS_RIGHT_Administrator, 2, L"X*", {L"A*", L"X*", L"C*"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.currentUser.iRights = c.rights;
        hostTesting::clearMessageBoxes();
        TChar* text = nullptr;
        qxStringDynamic_add(&text, TEXT("A*`B*`C*"));
        std::vector<std::wstring> after;
        // Neither a row nor the -1 used as the start of the search below, so a selection that was
        // never read stands out.
        int                       selectedAfter = -2;
        std::wstring              prefilled;
        // Reached only when an administrator presses New or Modify. In the other cases it stays
        // queued, and clearScript after the edit removes it.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [&](MSDialog*) {
            hostTesting::getItemValue(&prefilled, QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField);
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, c.typed);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, QXLIB_ITEMID_MsgBoxOK);
        });
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListModifyOK, [&](MSDialog*) {
            // Row 1 is "B*" in every case. That is the pattern Delete removes, Modify turns into
            // "X*" and the text box should start from.
            ASSERT_TRUE(hostTesting::selectRow(QXLIB_DIALOGID_MsgBoxListModifyOK, RTYPE_ListBox,
                                               QXLIB_ITEMID_MsgBoxListBox, 1));
            // Cleared just before the press, so the command found in the events below was queued
            // by this button.
            hostTesting::clearEvents();
            ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListModifyOK, QXLIB_ITEMID_MsgBoxButton1 + c.button));
            // the stand-in runs queued commands only once the modal box has ended: run it as
            // the host's modal loop would
            UInt64 queued = 0;
            for (const auto& e : hostTesting::events())
                if (e.kind == hostTesting::HostEvent::CommandQueued)
                    queued = e.number;
            ASSERT_EQ(buttonCommands[c.button].number, queued);
            buttonCommands[c.button].handler(nullptr);
            // Read while the box is still open, after the handler has changed the list and before
            // OK closes it.
            after = rows(QXLIB_DIALOGID_MsgBoxListModifyOK);
            bool found = false;
            // The search starts before the first row, so a selection in row 0 would be found too.
            int  row = -1, col = INT_MAX;
            if (mdlDialog_listBoxGetNextSelection(&found, &row, &col, boxList(QXLIB_DIALOGID_MsgBoxListModifyOK)) ==
                    SUCCESS && found)
                selectedAfter = row;
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListModifyOK, QXLIB_ITEMID_MsgBoxOK);
        });
        EXPECT_EQ(QX_SUCCESS, toolsEnterText_editStringPatterns(&text, TEXT('`'), 0));
        qxStringDynamic_free(&text);
        hostTesting::clearScript();
        EXPECT_EQ(c.after, after);
        const std::vector<std::wstring> refusals = boxes(-119);
        if (c.refused)
        {
            ASSERT_EQ(1u, refusals.size());
            EXPECT_EQ(0u, refusals[0].find(privilege));
        }
        else
            EXPECT_TRUE(refusals.empty());
        // After "B*" is deleted, row 1 holds "C*". The selection is expected to stay at the index
        // and so move on to the next pattern.
        if (!c.refused && c.button == 1)
        {
            EXPECT_EQ(1, selectedAfter) << "the same row index stays selected";
        }
        // Covers New as well as Modify: a new pattern also begins as a copy of the selected one,
        // "B*", before the typed text replaces it.
        if (!c.refused && c.button != 1)
        {
            EXPECT_EQ(L"B*", prefilled) << "the text box starts from the selected row";
        }
    }
}

// ---- features and files ----------------------------------------------------------------

TEST_F(OptionCommands, ChosenFeaturesAreStoredByTheirFullPathNames)
{
    // the chained feature needs an open options dialog; the feature to match lists text features only
    std::vector<const Feature*> offered;
    hostTesting::pushModalStep(TOOLSFEATURE_DIALOGID, [&](MSDialog* db) {
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, 0)->rawItemP;
        // The row is found by comparing feature pointers, not by a fixed number, so the test does
        // not depend on how the list is ordered or which groups are shown.
        for (int r = 0; r < mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list)); ++r)
            if (featureListBox_getFeatureByRow(list, r) == find("Kerb"))
                hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, r);
        hostTesting::closeDialog(TOOLSFEATURE_DIALOGID, ACTIONBUTTON_OK);
    });
    // The options dialog is open around this picker, so the chosen path comes back in the returned
    // settings. The second picker is called without it and stores into symbologyDialog.
    const QXLIB_SYMBOLOGYDIALOG chained = withChangeCriteria(QXLIB_SYMBOLOGYDIALOG{}, [] { fte_pickChainedFeature(nullptr); });
    EXPECT_STREQ("ROADS.Kerbs.Kerb", chained.cOnResetA);
    EXPECT_STREQ("", chained.cPostPlaceA) << "the first field only from its own button";

    hostTesting::pushModalStep(TOOLSFEATURE_DIALOGID, [&](MSDialog* db) {
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, 0)->rawItemP;
        int label = -1;
        for (int r = 0; r < mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list)); ++r)
        {
            const Feature* f = featureListBox_getFeatureByRow(list, r);
            // Group rows may appear as parents of a text feature, so they are left out of the
            // comparison. Rows without a feature are skipped by the null check.
            if (f && !feature_isGroup(f))
                offered.push_back(f);
            if (f == find("Label"))
                label = r;
        }
        hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, label);
        hostTesting::closeDialog(TOOLSFEATURE_DIALOGID, ACTIONBUTTON_OK);
    });
    fte_pickFeatureToMatch(nullptr);
    // Exactly one feature that is not a group may be offered, which proves that kerbs, doors and
    // the like were filtered out.
    EXPECT_EQ(std::vector<const Feature*>{find("Label")}, offered);
    EXPECT_STREQ("BUILDINGS.Label", symbologyDialog.required.cTagSymbologyA);

    // without the edit right neither picker opens
    gSettings.currentUser.iRights = 0;
    bool opened = false;
    // One step is enough for both calls below, as whichever picker opened would set the flag. The
    // chained feature is tried inside an open options dialog, so that the missing right is the
    // only thing left to stop it.
    hostTesting::pushModalStep(TOOLSFEATURE_DIALOGID, [&](MSDialog*) { opened = true; });
    fte_pickFeatureToMatch(nullptr);
    withChangeCriteria(QXLIB_SYMBOLOGYDIALOG{}, [] { fte_pickChainedFeature(nullptr); });
    EXPECT_FALSE(opened);
}

TEST_F(OptionCommands, ChosenFilesAreStoredByTheShortestNameTheirSearchPathFinds)
{
    const auto cells = temp.path() / "cells";
    const auto macros = temp.path() / "macros";
    std::filesystem::create_directories(cells);
    std::filesystem::create_directories(macros);
    // The files are really created, because a name on a search path can be shortened only if the
    // search finds the file there.
    for (const auto& f : {cells / "doors.cel", macros / "checks.mvba", temp.path() / "elsewhere.cel"})
        std::ofstream(f) << "x";
    hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"MS_VBASEARCHDIRECTORIES", (macros.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);

    // Queued ahead of the command as the user's choice in the file dialog. The macro folder is on
    // its search path, so the bare file name is enough to store.
    hostTesting::pushFileAnswer((macros / "checks.mvba").wstring());
    fte_pickVBAProject(nullptr);
    EXPECT_STREQ("checks.mvba", symbologyDialog.required.cTagMacroA);

    struct Case
    {
        const char*          what;
        std::filesystem::path chosen;
        std::string          stored;
    } const cases[] = {
        {"in the cell search path", cells / "doors.cel", "doors.cel"},
        {"outside it", temp.path() / "elsewhere.cel", (temp.path() / "elsewhere.cel").string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::pushFileAnswer(c.chosen.wstring());
        const QXLIB_SYMBOLOGYDIALOG out =
            withChangeCriteria(QXLIB_SYMBOLOGYDIALOG{}, [] { fte_findCellLibrary(nullptr); });
        EXPECT_EQ(c.stored, out.required.cCellLibraryA);
    }

    // neither the right nor a dialog that asks for a library: refused by name
    gSettings.currentUser.iRights = 0;
    hostTesting::clearMessageBoxes();
    // The answer is ready although no file dialog should ask for it. If one did, "old.cel" would
    // be replaced and the check below would fail.
    hostTesting::pushFileAnswer((cells / "doors.cel").wstring());
    std::strcpy(symbologyDialog.required.cCellLibraryA, "old.cel");
    fte_findCellLibrary(nullptr);
    EXPECT_STREQ("old.cel", symbologyDialog.required.cCellLibraryA);
    const std::vector<std::wstring> refusals = boxes(-119);
    ASSERT_EQ(1u, refusals.size());
    EXPECT_EQ(0u, refusals[0].find(L"WARNING: You do not currently have the required 'Feature Table Editor' privilege."));
}

// ---- the template feature --------------------------------------------------------------

TEST_F(OptionCommands, ATemplateIsAppliedOnlyToSeveralSelectedRowsTheUserConfirmed)
{
    MSDialog* editor = mdlDialog_open(0, FTEDIALOG_ID);
    ASSERT_NE(nullptr, editor);
    RawItemHdr* list = fteDialog_getListBoxP();
    ASSERT_NE(nullptr, list);
    Feature* kerb = find("Kerb");
    Feature* centre = find("Centre Line");
    Feature* dashed = find("Kerb Dashed");
    // Only the template carries this colour range, so "1-5" in another feature later can have come
    // only from applying it.
    std::strcpy(dashed->dialog.cColourRangeA, "1-5");
    // answers holds the user's reply to the question and is empty for a single row, where no
    // question is expected. pickTemplate decides whether the feature picker ends with a choice and
    // OK or with Cancel.
    struct Case
    {
        const char*                        what;
        std::vector<Feature*>              selected;
        std::vector<int>                   answers;   // the question's
        bool                               pickTemplate;
        bool                               applied;
    } const cases[] = {
        {"one selected row", {kerb}, {}, true, false},
        {"two rows, the question cancelled", {kerb, centre}, {ACTIONBUTTON_CANCEL}, true, false},
        {"two rows, no template chosen", {kerb, centre}, {ACTIONBUTTON_OK}, false, false},
        {"two rows, a template chosen", {kerb, centre}, {ACTIONBUTTON_OK}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both targets are emptied for each case, so a range applied in one cannot pass for the
        // result of another.
        std::strcpy(kerb->dialog.cColourRangeA, "");
        std::strcpy(centre->dialog.cColourRangeA, "");
        featureListBox_update(forest.head, fteDialog_getListBoxP(), FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                              FEATURELIST_MASK_ALL, "", 0, true, true, false, true);
        // Fetched again after the update, so the selection and the row lookups below use the list
        // as it now stands.
        list = fteDialog_getListBoxP();
        for (Feature* f : c.selected)
            for (int r = 0; r < mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list)); ++r)
                if (featureListBox_getFeatureByRow(list, r) == f)
                    mdlDialog_listBoxSelectCells(list, r, r, 0, 0, true, false);
        hostTesting::clearMessageBoxes();
        for (int answer : c.answers)
            hostTesting::pushAnswer(answer);
        bool picked = false;
        // Queued in every case, including those where the picker must not open. The flag tells the
        // two apart, and clearScript drops the step if it was not used.
        hostTesting::pushModalStep(TOOLSFEATURE_DIALOGID, [&](MSDialog* db) {
            picked = true;
            RawItemHdr* pickerList = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, 0)->rawItemP;
            // pickTemplate is part of the loop condition, so in the case without a template no row
            // is selected before the dialog is cancelled.
            for (int r = 0; c.pickTemplate && r < mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(pickerList)); ++r)
                if (featureListBox_getFeatureByRow(pickerList, r) == dashed)
                    hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, r);
            hostTesting::closeDialog(TOOLSFEATURE_DIALOGID, c.pickTemplate ? ACTIONBUTTON_OK : ACTIONBUTTON_CANCEL);
        });
        fte_applyTemplateFeature(nullptr);
        hostTesting::clearScript();
        EXPECT_EQ(c.selected.size() > 1 ? 1u : 0u, boxes(-112).size());
        // The size is tested first, so answers[0] is not read for the single-row case, whose list
        // is empty. The picker may open only after the question was answered with OK.
        EXPECT_EQ(c.selected.size() > 1 && c.answers[0] == ACTIONBUTTON_OK, picked);
        const char* expected = c.applied ? "1-5" : "";
        EXPECT_STREQ(expected, kerb->dialog.cColourRangeA);
        EXPECT_STREQ(expected, centre->dialog.cColourRangeA);
        EXPECT_STREQ("", find("Door")->dialog.cColourRangeA) << "an unselected feature is left alone";
        if (c.applied)
        {
            EXPECT_TRUE(featureFunc_checkFlag(kerb, QXFEATURE_FLAG_Selected)) << "the selection is restored";
            EXPECT_TRUE(featureFunc_checkFlag(centre, QXFEATURE_FLAG_Selected));
            // Picking the template selects it in the picker's list, and that must not remain as a
            // selection in the editor.
            EXPECT_FALSE(featureFunc_checkFlag(dashed, QXFEATURE_FLAG_Selected));
        }
    }
}

// ---- the cell locate -------------------------------------------------------------------

TEST_F(OptionCommands, TheCellLocateAcceptsOnlyAnUnlockedCellHeader)
{
    DPoint3d points[2] = {{0, 0, 0}, {100, 0, 0}};
    MSElement line;
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, points));
    const UInt32 linePos = mdlElement_add(&line);
    // Writes a cell named DOOR holding the line and returns its file position. Both cells are
    // built alike but for the lock, so a different outcome can come only from that.
    auto addCell = [&](bool locked) {
        MSElement header;
        DPoint3d  origin{0, 0, 0};
        EXPECT_EQ(SUCCESS, mdlCell_create(&header, L"DOOR", &origin, false));
        const int lockedFlag = locked ? 1 : 0;
        // Null arguments leave their properties unchanged, so only the lock flag is set on the
        // header.
        mdlElement_setProperties(&header, nullptr, nullptr, nullptr, &lockedFlag, nullptr, nullptr, nullptr, nullptr);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        mdlElmdscr_appendElement(cell, &line);
        cell->h.isHeader = 1;
        const UInt32 pos = mdlElmdscr_addByModelRef(cell, model);
        // The descriptor is only the copy in memory. The cell is already written to the model, and
        // its file position stays usable after this.
        mdlElmdscr_freeAll(&cell);
        return pos;
    };
    const UInt32 unlockedCell = addCell(false), lockedCell = addCell(true);
    // Zero is what the cursor is set to when it points at nothing, so a line that was not added
    // would be refused for the wrong reason.
    ASSERT_NE(0u, linePos);
    struct Case
    {
        const char* what;
        UInt32      filePos;
        bool        accepted;
    } const cases[] = {
        {"a line", linePos, false},
        {"a locked cell", lockedCell, false},
        {"a cell", unlockedCell, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fte_readDataFieldsFromCell(nullptr);
        // The command must have started a modify tool with a pre-locate check, as otherwise the
        // data point below would not test its filter.
        ASSERT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
        EXPECT_TRUE(hostTesting::tool().hasPreLocate);
        // The cursor is placed on the element first, since the data point is given at whatever it
        // points to, and its result says whether the tool accepted that element.
        hostTesting::setCursor(c.filePos, model);
        EXPECT_EQ(c.accepted, hostTesting::dataPoint());
        // Ends the tool, so that the next case checks the one its own call starts and not one
        // still running.
        mdlState_startDefaultCommand();
    }
}

} // namespace
