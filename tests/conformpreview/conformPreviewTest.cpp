// The Conform dialog's previews and balloons, read from what the stand-in recorded: the
// elements or placeholder lines drawn into 40669 and 40670, the background fills and the
// balloons shown; and the refresh's by-ranges prompt rule.
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "comSymbRead.h"
#include "conformByRanges.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformFunc.h"
#include "conformGlobal.h"
#include "conformPreview.h"
#include "host/testingCell.h"
#include "mainStartup.h"
#include "mdlCell.h"
#include "qxCell.h"
#include "flatList.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "host/testingElmGeom.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "mdlTag.h"
#include "mdlText.h"
#include "qxList.h"
#include "tests/common/forestFixture.h"

namespace conformpreviewtest {

using foresttest::Forest;

// Checks what the Conform dialog draws and says about the element where a run stopped and the
// candidate selected for it. Instead of running a scan, the fixture makes the stop by hand: it
// adds an element, cuts the candidate list down to the wanted features, fills in the run's
// position and opens the dialog. The helpers then ask for a drawing or a balloon and turn the
// host's record of it into strings. The run, the candidate list and the feature forest are global
// state, so SetUp and TearDown must set and restore them around each test.
const MdlResourceTable& kResources = mdlAppResources;
// The hook functions are cast to the one function type that the table holds.
const DialogHookInfo   kHooks[] = {
    {CONFORMDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(conformHooks_listBox)},
    {CONFORMDIALOG_HOOK_Generic, reinterpret_cast<PFDialogHook>(conformHooks_generic)}};

// the list hook of the matches list hands balloons on as the dialog's own hook will
void listHook(DialogItemMessage* message)
{
    // Balloon requests go to the list's balloon function and all other messages to the ordinary
    // list hook, so the list still works as usual.
    if (message->messageType == DITEM_MESSAGE_BALLOON)
        conformDialog_listBalloon(message);
    else
        conformHooks_listBox(message);
}
// It has the same id as the list entry in kHooks and is published after it, so that the list's
// messages reach listHook.
const DialogHookInfo kListHook[] = {{CONFORMDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(listHook)}};

// The fixture with the hand-made stop. A test adds features to the forest first, then calls one of
// the stop methods, which open the dialog, and after that draws or asks for balloons.
class ConformPreviewTest : public ::testing::Test
{
public:
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    DgnModelRefP           model = nullptr;
    // Built anew with each fixture object, so features added by one test are not seen by the next.
    Forest                 forest;
    QXLIB_SYMBOLOGYFEATURE* roads = nullptr;
    // Copies of the global settings that the tests change, put back in TearDown.
    DICTIONARY_SETTINGS_CONFORM savedConform{};
    DICTIONARY_SETTINGS_CONFIG  savedConfig{};
    QXLIB_SYMBOLOGYFEATURE*     savedForest = nullptr;

    static void SetUpTestSuite()
    {
        // Attached and published once per process; later tests make the same application current
        // again.
        if (!app)
        {
            app = hostTesting::attachApplication(L"CONFORMPREVIEWTEST", &kResources);
            hostTesting::setCurrentApplication(app);
            mdlDialog_hookPublish(2, kHooks);
            mdlDialog_hookPublish(1, kListHook);
        }
    }

    // Saves the global state before touching it, then clears the host's records, opens a new
    // design file and puts the run in a neutral state: no position, no chosen cell, an empty
    // filter and the previews on.
    void SetUp() override
    {
        savedConform = gSettings.dialog.conform;
        savedConfig = gSettings.config;
        savedForest = gSettings.featureForest;
        hostTesting::setCurrentApplication(app);
        hostTesting::clearEvents();
        hostTesting::clearElementDrawings();
        hostTesting::clearBalloonsAndFills();
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "preview.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        roads = forest.table("ROADS");
        // The global settings now point into this fixture's own forest, so TearDown has to restore
        // the old pointer before the fixture is destroyed.
        gSettings.featureForest = forest.head;
        gSettings.conformRun.position = ConformPositionS{};
        gSettings.conformRun.bCandidateChanged = false;
        gSettings.dialog.conform.display.iDisplayPreview = true;
        // An empty name means that no preview cell has been chosen; a name left by another test
        // would change which cell is drawn.
        gSettings.dialog.conform.chooseCell.cCellNameA[0] = '\0';
        gSettings.dialog.conform.chooseCell.cCellLibraryA[0] = '\0';
        gSettings.dialog.conform.filter = DICTIONARY_SETTINGS_CONFORM_FILTER{};
        gSettings.config.bCellCaching = 0;
    }

    // Goes from the users of the state to the state itself: the run is stopped, the dialogs are
    // closed, then the candidate list is freed and the file closed, and the settings come back
    // last.
    void TearDown() override
    {
        conform_stop(true);
        for (Int32 id : {Int32(CONFORM_DIALOGID_ByRanges), Int32(CONFORMDIALOG_ID)})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlDialog_closeCommandQueue(db);
        flatList_destroyList(&gSettings.conformRun.candidateList);
        mdlSystem_closeDesignFile();
        gSettings.conformRun.position = ConformPositionS{};
        gSettings.conformRun.feature = QXLIB_SYMBOLOGYDIALOG{};
        gSettings.dialog.conform = savedConform;
        gSettings.config = savedConfig;
        gSettings.featureForest = savedForest;
    }

    // the element added to the model becomes the stop; the candidates are the listed features
    void stopAt(MSElement el, std::initializer_list<QXLIB_SYMBOLOGYFEATURE*> listed)
    {
        // The element is a copy, so adding it leaves the caller's case table as it was. The result
        // is its file position, where 0 means that it was not added.
        UInt32 pos = mdlElement_add(&el);
        ASSERT_NE(0u, pos);
        stopAtPosition(pos, listed);
    }

    void stopAtPosition(UInt32 pos, std::initializer_list<QXLIB_SYMBOLOGYFEATURE*> listed)
    {
        MSElement el;
        // Read back from the file, so that the id and the symbology below are those of the stored
        // element.
        ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
        // Features may have been added since the last stop, and the candidates are picked by id,
        // so the ids have to be settled before the list is made.
        forest.renumber();
        flatList_destroyList(&gSettings.conformRun.candidateList);
        gSettings.conformRun.candidateList = flatList_createList(forest.head, -1);
        // Runs from the end of a list counted from 1, so a deletion does not shift the members
        // still to be visited. With three members and only the first wanted, it deletes 3, then 2,
        // and keeps 1.
        for (int i = qxList_getSize(gSettings.conformRun.candidateList); i >= 1; --i)
        {
            auto* m = static_cast<QXLIB_FLATFEATURE*>(qxList_getMemberByIndex(gSettings.conformRun.candidateList, i));
            bool  keep = false;
            // Compares ids and not pointers, since the list's members are objects of their own and
            // not the forest's features. A null member is not kept.
            for (auto* f : listed)
                keep = keep || (m && f->iId == m->iId);
            if (!keep)
                qxList_deleteMemberByIndex(gSettings.conformRun.candidateList, 1, i);
        }
        ASSERT_EQ(0, flatList_keepList(&gSettings.conformRun.candidateList));   // as a stop keeps it
        // Describes the stop as a run would leave it; the previews find the element through this
        // position and model.
        ConformPositionS& position = gSettings.conformRun.position;
        position.unmatchedFilePos = pos;
        position.resumeFilePos = pos;
        position.unmatchedModel = model;
        position.unmatchedElementId = mdlElement_getID(&el);
        ASSERT_EQ(0, qxSymb_readFromElement(nullptr, &el, pos, model, &gSettings.dialog.conform.elementSymbology));
        // Opened when the candidates and the element's symbology are ready, because the matches
        // shown next are made from them.
        ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
        conform_showMatches();
        // Marks the candidate as changed before the update, so the dialog refreshes for this stop.
        gSettings.conformRun.bCandidateChanged = true;
        conformDialog_updateDialog();
    }

    static MSDialog* dialog() { return conformDialog_get(); }

    // a cell never suits a line in the list: put a row of the candidate there all the same
    void listAnyway(const QXLIB_SYMBOLOGYFEATURE* feature)
    {
        ListModel*         rows = mdlDialog_listBoxGetListModelP(list());
        // The row must carry the id of a member of the current candidate list, so the feature has
        // to be among those given to the stop.
        QXLIB_FLATFEATURE* member = flatList_getMemberById(gSettings.conformRun.candidateList, feature->iId);
        ASSERT_NE(nullptr, member);
        mdlListModel_empty(rows, true);   // the "nothing matches" message row goes
        Int32 id = member->iId;
        // The id goes into the row as its info field, which is how a selected row leads back to
        // its candidate.
        conformFunc_copyOneStringToListModel(rows, 0, TEXT("Cell"), TEXT(""), &id);
        ASSERT_EQ(1, mdlListModel_getRowCount(rows));
        // The model was changed directly, so the list box is told about its new number of rows
        // before one of them is selected.
        mdlDialog_listBoxNRowsChangedRedraw(list(), false);
        mdlDialog_listBoxSelectCells(list(), 0, 0, 0, 1, true, false);
        gSettings.conformRun.bCandidateChanged = true;
        conformDialog_updateDialog();
    }

    static RawItemHdr* list()
    {
        return mdlDialog_itemGetByTypeAndId(dialog(), RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0)->rawItemP;
    }

    // The same selection call with the select flag off, for the first row; the dialog then has no
    // candidate selected.
    static void unselect() { mdlDialog_listBoxSelectCells(list(), 0, 0, 0, 1, false, false); }

    // draws the preview and gives what it drew: the texts of a placeholder, or the first
    // record's type as "element <type>"; "cleared" when only the background was filled
    static std::vector<std::wstring> drawn(Int32 id)
    {
        // Both records are cleared first, so that what is found afterwards comes from this one
        // drawing.
        hostTesting::clearElementDrawings();
        hostTesting::clearBalloonsAndFills();
        DialogItem* item = mdlDialog_itemGetByTypeAndId(dialog(), RTYPE_Generic, id, 0);
        EXPECT_NE(nullptr, item);
        if (!item)
            return {};
        EXPECT_EQ(SUCCESS, mdlDialog_itemDrawEx(dialog(), item->itemIndex, 0));
        const auto& drawings = hostTesting::windowDrawings();
        // Without an element, a background fill means that the preview was cleared on purpose,
        // while an empty result means that nothing was painted at all.
        if (drawings.empty())
            return hostTesting::rectFills().empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"cleared"};
        EXPECT_EQ(1u, drawings.size());
        // Two corners of the item's rectangle are compared, to see that the drawing went into the
        // item asked for.
        EXPECT_EQ(item->rect.origin.x, drawings[0].rect.origin.x);
        EXPECT_EQ(item->rect.corner.y, drawings[0].rect.corner.y);
        // A text node stands for a placeholder here, so its lines are returned in place of a type.
        if (mdlElement_getType(reinterpret_cast<const MSElement*>(drawings[0].records[0].data())) == TEXT_NODE_ELM)
            return drawings[0].texts;
        // The type is in the low seven bits of the record's start: "element 3" for a line,
        // "element 2" for a cell header.
        return {L"element " + std::to_wstring(drawings[0].records[0][0] & 0x7f)};
    }

    static const MSElement& lastDrawnElement()
    {
        // Refers into the host's record, so it has to be read before the drawings are cleared
        // again, which drawn() does at its start.
        return *reinterpret_cast<const MSElement*>(hostTesting::windowDrawings().back().records[0].data());
    }

    static std::wstring balloonOn(Int32 type, Int32 id, Point2d pt = {5, 5}, UInt32 time = 4242)
    {
        hostTesting::clearBalloonsAndFills();
        std::string error;
        EXPECT_TRUE(hostTesting::requestBalloon(CONFORMDIALOG_ID, type, id, pt, time, &error)) << error;
        EXPECT_EQ(1u, hostTesting::balloons().size());
        // The "?" keeps a missing balloon apart from one shown with an empty text, which several
        // tests expect.
        return hostTesting::balloons().empty() ? L"?" : hostTesting::balloons().back().text;
    }
};

// Makes the element in memory without adding it to a model; the stop does that.
MSElement line(double x0, double y0, double x1, double y1)
{
    MSElement el;
    DPoint3d  pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
    mdlLine_create(&el, nullptr, pts);
    return el;
}

// Height and width are both the given size, at the origin and without rotation, so the size alone
// decides whether the text can be seen.
MSElement text(const wchar_t* string, double size)
{
    MSElement           el;
    const DPoint3d      origin{0, 0, 0};
    const RotMatrix     identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const TextSizeParam sizes{size, size, 0, {}};
    TextParamWide       params{};
    EXPECT_EQ(SUCCESS, mdlText_create(&el, nullptr, string, &origin, &identity, &sizes, &params, nullptr, nullptr));
    return el;
}

// a tag of the set SITE, its text 100 units high
MSElement tag(DgnModelRefP model, const wchar_t* value)
{
    DgnTagDefinition def{};
    std::wcscpy(def.name, L"OWNER");
    def.id = 1;
    def.value.type = MS_TAGTYPE_WCHAR;
    mdlTag_createSetDef(L"SITE", L"", &def, 1, model);   // once a file: later calls find it defined
    DgnTagValue v{};
    v.type = MS_TAGTYPE_WCHAR;
    std::wcscpy(v.stringValue, value);
    MSElement           el;
    const DPoint3d      origin{0, 0, 0};
    const TextSizeParam size{100, 100, 0, {}};
    const bool          displayed = true;
    // The tag is attached to no element, which is enough for a preview that reads the tag's own
    // text. An empty value still gives a valid tag.
    EXPECT_EQ(SUCCESS, mdlTag_create(&el, nullptr, L"SITE", L"OWNER", &v, 0, &origin, nullptr, &size, nullptr,
                                     &displayed, model));
    return el;
}

// ---- the element's preview ----

TEST_F(ConformPreviewTest, ElementPreviewDrawsTheElementOrSaysWhyNot)
{
    QXLIB_SYMBOLOGYFEATURE* kerb = Forest::add(roads, "Kerb");
    struct Case
    {
        const char*               name;
        MSElement                 el;
        std::vector<std::wstring> shown;
    };
    // The small line runs from (0,0) to (0.5,0.5), a diagonal of about 0.71 and so below the limit
    // of 1. The low text shows that the placeholder names the text and puts it in upper case:
    // "Gate" becomes 'GATE'.
    const Case cases[] = {
        {"a line is drawn as it is", line(0, 0, 5000, 2000), {L"element 3"}},
        {"a range diagonal of 1 or less", line(0, 0, 0.5, 0.5), {L"ELEMENT", L"TOO", L"SMALL"}},
        {"a text too low to see", text(L"Gate", 0.5), {L"TEXT", L"'GATE'", L"TOO", L"SMALL"}},
        {"an empty text", text(L"", 100), {L"(EMPTY TEXT)"}},
        {"an empty tag", tag(model, L""), {L"(EMPTY TAG)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        stopAt(c.el, {kerb});
        EXPECT_EQ(c.shown, drawn(CONFORMDIALOG_ITEM_PreviewElement));
        // Each stop opens the dialog again, so the one from this case is closed first.
        mdlDialog_closeCommandQueue(dialog());
    }
}

TEST_F(ConformPreviewTest, PlaceholderIsAnUpperCasedCentredTextNode)
{
    // The diagonal is about 0.28, so this draws the three-word placeholder; no candidates are
    // needed for the element's side.
    stopAt(line(0, 0, 0.2, 0.2), {});
    ASSERT_EQ((std::vector<std::wstring>{L"ELEMENT", L"TOO", L"SMALL"}), drawn(CONFORMDIALOG_ITEM_PreviewElement));
    const hostTesting::WindowDrawing& d = hostTesting::windowDrawings().back();
    // A node record followed by one for each line of text, so record 1 is the first word.
    ASSERT_EQ(4u, d.records.size());   // the node and its three lines
    MSElement text;
    // Copied into a real element because the record is held as raw bytes.
    std::memcpy(&text, d.records[1].data(), d.records[1].size());
    TextSizeParam size{};
    TextParamWide params{};
    ASSERT_EQ(SUCCESS, mdlText_extract(nullptr, nullptr, nullptr, nullptr, &size, &params, nullptr, &text));
    // Sizes are stored in units of resolution, so the expected 100 master units are converted with
    // the model's factor.
    const double u = mdlModelRef_getUorPerMaster(model);
    EXPECT_DOUBLE_EQ(100 * u, size.height);
    EXPECT_DOUBLE_EQ(100 * u, size.width);
    // Started at 99, so that the zeros checked below must have been read from the element.
    UInt32 colour = 99, weight = 99;
    Int32  style = 99;
    mdlElement_getSymbology(&colour, &weight, &style, &text);
    EXPECT_EQ(0u, colour);
    EXPECT_EQ(0u, weight);
    EXPECT_EQ(0, style);
}

// ---- the change's preview ----

TEST_F(ConformPreviewTest, ChangePreviewShowsTheCandidateAppliedOrAPlaceholder)
{
    // A feature for any element has no kind of its own to draw, so the preview has to take the
    // element's.
    QXLIB_SYMBOLOGYFEATURE* green = Forest::add(roads, "Green Edge", 0, QXFEATURE_TYPE_AnyElement);
    // The required colour counts once its check is on; the pair makes the candidate turn the line
    // to colour 2.
    green->dialog.checks.iColour = 1;
    green->dialog.required.iColour = 2;
    stopAt(line(0, 0, 5000, 2000), {green});

    // any element previews as the element's own kind, in the candidate's colour
    EXPECT_EQ(std::vector<std::wstring>{L"element 3"}, drawn(CONFORMDIALOG_ITEM_PreviewChange));
    UInt32 colour = 0;
    mdlElement_getSymbology(&colour, nullptr, nullptr, &lastDrawnElement());
    EXPECT_EQ(2u, colour);
    // The fill removes the drawing before it, which a smaller new one would not cover.
    ASSERT_FALSE(hostTesting::rectFills().empty());   // cleared to the background first
    EXPECT_EQ(WINDOW_COLOR_BACKGROUND, hostTesting::rectFills()[0].colour);

    // With no row selected there is no candidate to apply, and a placeholder says so instead of
    // leaving the last preview.
    unselect();
    EXPECT_EQ((std::vector<std::wstring>{L"NO REPLACEMENT", L"FEATURE SELECTED"}),
              drawn(CONFORMDIALOG_ITEM_PreviewChange));
}

TEST_F(ConformPreviewTest, CellCandidateWithoutItsCellSaysSo)
{
    struct Case
    {
        const char*               name;
        const char*               cell;
        bool                      checksName, checksLibrary;
        std::vector<std::wstring> shown;
    };
    // The name decides the layout: DOOR fits beside the word CELL, while WINDOWS gets its own
    // line. In the last case the library is not checked, so the candidate leaves a choice open and
    // the text invites a click instead of reporting a missing cell.
    const Case cases[] = {
        {"a short name on the first line", "DOOR", true, true, {L"CELL 'DOOR'", L"NOT FOUND"}},
        {"a longer name on its own line", "WINDOWS", true, true, {L"CELL", L"'WINDOWS'", L"NOT FOUND"}},
        {"left open: the user may choose one", "DOOR", true, false, {L"CLICK HERE", L"TO CHOOSE", L"PREVIEW CELL"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QXLIB_SYMBOLOGYFEATURE* door = Forest::add(roads, c.name, 0, QXFEATURE_TYPE_Cell);
        door->dialog.checks.iCellName = c.checksName;
        door->dialog.checks.iCellLibrary = c.checksLibrary;
        std::strcpy(door->dialog.required.cCellNameA, c.cell);
        // A path in the test's folder where no file is created, so the cell cannot be found there.
        std::strcpy(door->dialog.required.cCellLibraryA, (temp.path() / "none.cel").string().c_str());
        stopAt(line(0, 0, 5000, 2000), {door});
        // The stop is a line, for which the dialog lists no cell feature, so the row is put in by
        // hand.
        listAnyway(door);
        EXPECT_EQ(c.shown, drawn(CONFORMDIALOG_ITEM_PreviewChange));
        mdlDialog_closeCommandQueue(dialog());
    }
}

TEST_F(ConformPreviewTest, SharedCellDefinitionIsNeitherPreviewedNorExplained)
{
    QXLIB_SYMBOLOGYFEATURE* kerb = Forest::add(roads, "Kerb");
    stopAt(line(0, 0, 5000, 2000), {kerb});
    gSettings.dialog.conform.balloon.sListRowMode = 1;
    // Shows first that this stop does give a balloon, so that the empty one below is due to the
    // element type.
    ASSERT_NE(L"", balloonOn(RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches));

    // Changed in the settings and not in the file, since the type held there is what the previews
    // and the balloon go by.
    gSettings.dialog.conform.elementSymbology.iElementType = SHAREDCELL_DEF_ELM;
    for (Int32 id : {CONFORMDIALOG_ITEM_PreviewElement, CONFORMDIALOG_ITEM_PreviewChange})
        EXPECT_EQ(std::vector<std::wstring>{L"cleared"}, drawn(id)) << id;
    EXPECT_EQ(L"", balloonOn(RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches));
}

// a cell library of DOOR (1000 by 500) and GATE (1000 by 1000)
void writeLibrary(const std::filesystem::path& path)
{
    DgnFileP lib = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, hostTesting::fromUtf8(path.string()).c_str(), true));
    // Counts the line strings per cell: DOOR gets one, 500 high, and GATE two, 500 and 1000 high.
    // The different proportions let a test recognise the cell from what was drawn.
    int parts = 1;
    for (const wchar_t* name : {L"DOOR", L"GATE"})
    {
        ModelId      id = 0;
        DgnModelRefP cellModel = nullptr;
        // Made 2D or 3D like the active model, so the cells suit the file they are placed in.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, lib, name, MODELTYPE_Normal, mdlModelRef_is3D(mdlModelRef_getActive()), true));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&cellModel, lib, id));
        for (int i = 0; i < parts; ++i)
        {
            MSElement el;
            DPoint3d  pts[3] = {{0, 0, 0}, {1000, 0, 0}, {1000, 500.0 * (i + 1), 0}};
            ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, cellModel));
        }
        ++parts;
    }
    // Saved before the file object is freed, because the tests attach the library by its path.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
    mdlDgnFileObj_free(&lib);
}

TEST_F(ConformPreviewTest, ClickChoosesThePreviewCellOfACandidateLeavingItOpen)
{
    const std::filesystem::path library = temp.path() / "doors.cel";
    writeLibrary(library);
    ASSERT_EQ(SUCCESS, mdlCell_attachLibrary(nullptr, library.wstring().c_str(), nullptr, false));
    MSElementDescr* door = nullptr;
    MSElementDescr* tags = nullptr;
    const DPoint3d  origin{0, 0, 0};
    // Takes DOOR from the attached library, so that the element at the stop is a real cell with a
    // name to fall back on.
    ASSERT_EQ(0, qxCell_getElmDscrWithTags(&door, &tags, L"DOOR", &origin, nullptr, nullptr, 0, false, false, false,
                                           model, false));
    mdlElmdscr_freeAll(&tags);
    // The position is kept for the stop; the descriptor is freed next, as the element is now in
    // the file.
    const UInt32 pos = mdlElmdscr_add(door);
    mdlElmdscr_freeAll(&door);

    // Neither the cell name nor the library is checked, so the candidate accepts any cell and the
    // user may choose the one to preview.
    QXLIB_SYMBOLOGYFEATURE* any = Forest::add(roads, "Any Door", 0, QXFEATURE_TYPE_Cell);   // checks neither
    stopAtPosition(pos, {any});
    listAnyway(any);

    // which cell a preview shows, by its proportions: DOOR is half as high as wide, GATE square
    auto shownCell = [] {
        // The preview may be scaled, so the ratio is compared and not the size: 1000 by 500 gives
        // 2 * y == x, 1000 by 1000 gives y == x.
        const DPoint3d& extent = hostTesting::windowDrawings().back().extent;
        return extent.y == extent.x ? "GATE" : 2 * extent.y == extent.x ? "DOOR" : "?";
    };

    // the element's own cell from the attached library
    EXPECT_EQ(std::vector<std::wstring>{L"element 2"}, drawn(CONFORMDIALOG_ITEM_PreviewChange));
    EXPECT_STREQ("DOOR", shownCell());

    // Queued before the click, because the click opens the modal dialog and does not return until
    // it is closed. The step plays the user, who picks GATE and confirms.
    hostTesting::pushModalStep(49, [](MSDialog*) {
        std::strcpy(gSettings.dialog.conform.chooseCell.cCellNameA, "GATE");
        hostTesting::closeDialog(49, ACTIONBUTTON_OK);
    });
    // Cleared so that the drawing found after the click was made by the click.
    hostTesting::clearElementDrawings();
    ASSERT_TRUE(hostTesting::clickItem(CONFORMDIALOG_ID, RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewChange));
    EXPECT_STREQ("GATE", gSettings.dialog.conform.chooseCell.cCellNameA);
    ASSERT_FALSE(hostTesting::windowDrawings().empty());   // redrawn with the chosen cell
    EXPECT_STREQ("GATE", shownCell());
    drawn(CONFORMDIALOG_ITEM_PreviewChange);
    EXPECT_STREQ("GATE", shownCell());   // and kept

    // cancelled: back to the element's own cell
    hostTesting::pushModalStep(49, [](MSDialog*) { hostTesting::closeDialog(49, ACTIONBUTTON_CANCEL); });
    ASSERT_TRUE(hostTesting::clickItem(CONFORMDIALOG_ID, RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewChange));
    EXPECT_STREQ("", gSettings.dialog.conform.chooseCell.cCellNameA);
    EXPECT_STREQ("DOOR", shownCell());
    // The library lies in the test's folder, so it is closed before that folder is removed.
    hostTesting::closeCellLibraries();
}

// A library found for the cell previews it whatever its path: one the candidate's 8-bit
// library field cannot hold exactly (a letter outside its code page) is not named by a
// changed path that names no file; the cell is taken from the library found.
TEST_F(ConformPreviewTest, ACellOfALibraryWhosePathTheFieldCannotHoldPreviews)
{
    struct Case
    {
        const char* label;
        std::string folder;   // UTF-8, as the host names files
    };
    // Fills the path up to exactly 255 characters: two separators and the nine of "doors.cel" are
    // taken off with the folder's length. For a folder of 40 characters this leaves 204, and 40 +
    // 1 + 204 + 1 + 9 = 255.
    const std::string longest(255 - temp.path().string().size() - 2 - std::string("doors.cel").size(), 'a');
    const Case cases[] = {
        {"a path of the code page", "Kerbs"},
        {"the longest path", longest},
        {"a Greek letter", "\xce\xa9mega"},
        {"a Chinese one", "\xe4\xb8\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::filesystem::path folder = temp.path() / c.folder;
        std::filesystem::create_directories(folder);
        const std::filesystem::path library = folder / "doors.cel";
        writeLibrary(library);
        ASSERT_EQ(SUCCESS,
                  mdlCell_attachLibrary(nullptr, hostTesting::fromUtf8(library.string()).c_str(), nullptr, false));
        MSElementDescr* placed = nullptr;
        MSElementDescr* tags = nullptr;
        const DPoint3d  origin{0, 0, 0};
        ASSERT_EQ(0, qxCell_getElmDscrWithTags(&placed, &tags, L"DOOR", &origin, nullptr, nullptr, 0, false, false,
                                               false, model, false));
        mdlElmdscr_freeAll(&tags);
        const UInt32 pos = mdlElmdscr_add(placed);
        mdlElmdscr_freeAll(&placed);

        QXLIB_SYMBOLOGYFEATURE* door = Forest::add(roads, "Door", 0, QXFEATURE_TYPE_Cell);
        // The name is required and the library is not, so the cell comes from whichever library is
        // found to have it.
        door->dialog.checks.iCellName = 1;
        std::strcpy(door->dialog.required.cCellNameA, "DOOR");
        stopAtPosition(pos, {door});
        listAnyway(door);
        // the cell drawn, not a placeholder saying it was not found
        const std::vector<std::wstring> shown = drawn(CONFORMDIALOG_ITEM_PreviewChange);
        // A cell gives one string and a "not found" placeholder several, so the size is checked
        // first; it also guards the index below.
        ASSERT_EQ(1u, shown.size()) << (shown.empty() ? L"" : shown.back());
        // Finding the prefix at position 0 means that the string starts with it, whatever type
        // number follows.
        EXPECT_EQ(0u, shown[0].rfind(L"element ", 0)) << shown[0];
        mdlDialog_closeCommandQueue(dialog());
        // The library has the same file name in each case, so it is closed here to keep the next
        // case from finding DOOR in this one.
        hostTesting::closeCellLibraries();
    }
}

// ---- balloons ----

TEST_F(ConformPreviewTest, ListRowBalloonByModeWithTheFullPathCut)
{
    struct Case
    {
        const char*  name;
        size_t       pathLength;   // of ROADS.<group>.Kerb
        int          mode;
        std::wstring expected;     // "<path>" stands for the path as shown
    };
    const Case cases[] = {
        {"mode 0: nothing", 40, 0, L""},
        {"250 characters whole", 250, 1, L"Full Path: <path>\nDescription: Road edge"},
        {"251 characters cut", 251, 1, L"Full Path: <path>...\nDescription: Road edge"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // "ROADS..Kerb" is the path without its group, 11 characters, so the group fills the rest:
        // 239 letters for a path of 250 and 240 for 251.
        const std::string group(c.pathLength - std::strlen("ROADS..Kerb"), 'g');
        QXLIB_SYMBOLOGYFEATURE* parent = Forest::group(roads, group.c_str());
        QXLIB_SYMBOLOGYFEATURE* kerb = Forest::add(parent, "Kerb");
        std::strcpy(kerb->dialog.cDescrA, "Road edge");
        stopAt(line(0, 0, 5000, 2000), {kerb});
        gSettings.dialog.conform.balloon.sListRowMode = Int16(c.mode);
        std::wstring expected = c.expected;
        // The case for mode 0 has no path in its expected text and is left as it is.
        if (size_t at = expected.find(L"<path>"); at != std::wstring::npos)
        {
            std::wstring path = L"ROADS." + std::wstring(group.begin(), group.end()) + L".Kerb";
            // At most 250 characters are shown. A path of 251 loses its last letter and the
            // expected text adds the dots, while one of 250 stays whole.
            expected.replace(at, 6, path.substr(0, 250));
        }
        EXPECT_EQ(expected, balloonOn(RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, {5, 2}, 777));
        // The time of the request is stored in each case, even in mode 0 where the balloon is
        // empty.
        EXPECT_EQ(777, gSettings.dialog.conform.balloon.lastShowTime);
        mdlDialog_closeCommandQueue(dialog());
    }
}

TEST_F(ConformPreviewTest, PreviewBalloonsFollowThePreviewMode)
{
    QXLIB_SYMBOLOGYFEATURE* kerb = Forest::add(roads, "Kerb");
    std::strcpy(kerb->dialog.cDescrA, "Kerb");   // the same as its name: not repeated
    kerb->dialog.checks.iColour = 1;
    kerb->dialog.required.iColour = 4;
    stopAt(line(0, 0, 5000, 2000), {kerb});

    // In mode 1 the element's balloon stays empty; in mode 3 both previews describe the symbology,
    // and the change's balloon starts with the candidate's path.
    gSettings.dialog.conform.balloon.sPreviewMode = 1;
    EXPECT_EQ(L"", balloonOn(RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement));
    gSettings.dialog.conform.balloon.sPreviewMode = 3;
    std::wstring element = balloonOn(RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement);
    EXPECT_NE(std::wstring::npos, element.find(L"Colour: ")) << element;
    std::wstring change = balloonOn(RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewChange);
    // Position 0 is required, so the path must be the first line and not just somewhere in the
    // text.
    EXPECT_EQ(0u, change.rfind(L"Full Path: ROADS.Kerb\n", 0)) << change;
    EXPECT_EQ(std::wstring::npos, change.find(L"Description: ")) << change;
    EXPECT_NE(std::wstring::npos, change.find(L"Colour: 4")) << change;
    // The last line must not end in a line break, which would show as an empty line in the
    // balloon.
    EXPECT_NE(L'\n', change.back());
}

// ---- refresh ----

TEST_F(ConformPreviewTest, RefreshClosesTheByRangesPromptUnlessTheCandidateDraftsByRanges)
{
    // The configuration and the candidate both have a drafting by ranges flag. This one is on for
    // both rows, so the feature's own check makes the difference.
    gSettings.config.bDraftByRanges = 1;
    QXLIB_SYMBOLOGYFEATURE* ranged = Forest::add(roads, "Ranged");
    ranged->dialog.checks.iDraftByRanges = 1;
    QXLIB_SYMBOLOGYFEATURE* plain = Forest::add(roads, "Plain");
    stopAt(line(0, 0, 5000, 2000), {ranged, plain});
    for (int row = 0; row < 2; ++row)
    {
        ListRow* listRow = mdlListModel_getRowAtIndex(mdlDialog_listBoxGetListModelP(list()), row);
        Int32    id = 0;
        // The order of the rows is not taken for granted: the id in the row tells which of the two
        // features it shows.
        mdlListCell_getInfoField(mdlListRow_getCellAtIndex(listRow, 0), 0, &id);
        const bool byRanges = id == ranged->iId;
        SCOPED_TRACE(byRanges ? "by ranges" : "plain");
        // Opened again for each row, since the round with the plain candidate closes it.
        ASSERT_NE(nullptr, mdlDialog_open(0, CONFORM_DIALOGID_ByRanges));
        // Both rows are unselected before one is selected, so the update sees a single candidate.
        mdlDialog_listBoxSelectCells(list(), 0, 1, 0, 1, false, false);
        mdlDialog_listBoxSelectCells(list(), row, row, 0, 1, true, false);
        conformDialog_updateDialog();
        // The prompt must still be open for the ranged candidate and gone for the plain one; one
        // comparison covers both.
        EXPECT_EQ(byRanges, mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr) != nullptr);
    }
}

} // namespace conformpreviewtest
