// Resources and user preferences, list and tree models, and the event callbacks.
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/src/ui/callbacks.h"
#include "host/testing.h"
#include "mdl.h"
#include "test_dgn_fixture.h"
#include "common/tempFolder.h"

namespace {

// Plays the part of an application against the test host and checks the answers: resources and
// preferences first, then list and tree models, then event callbacks. The constants below are the
// resource table attached with the first application. The callback tests share a fixture that
// attaches an application and empties global records; the functions registered with the host write
// to those records, and the tests compare them after changing the design file. Functions are
// registered after an application is attached, and the tests check that unloading it ends their
// calls.
const int kLevel = 7;
const char kName[] = "Roads";
const MessageListEntry kModelMessages[] = {{1, L"Select element"}, {2, L"Accept"}};
const MessageListRsc kModelMessageList = {kModelMessages, 2};
// An entry is a type, an id, the data and its size in bytes. The size of the text counts its
// terminator, so Roads takes 6. Loads go by type and id, so an id changed here must change there
// too.
const MdlResourceEntry kModelEntries[] = {{RTYPE_Integer, 1, &kLevel, sizeof kLevel},
                                     {RTYPE_CharArray, 2, kName, sizeof kName},
                                     {RTYPE_MessageList, 5, &kModelMessageList, sizeof kModelMessageList}};
const MdlResourceTable kModelResources = {kModelEntries, 3};

TEST(Resources, TheApplicationsOwnResourcesAndItsChangesForTheRun)
{
    MdlDescP app = hostTesting::attachApplication(L"RSC", &kModelResources);
    RscFileHandle h = 0;
    ASSERT_EQ(SUCCESS, mdlResource_openFile(&h, nullptr, RSC_READWRITE));
    auto* level = static_cast<int*>(mdlResource_load(h, RTYPE_Integer, 1));
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(7, *level);
    UInt32 size = 0;
    EXPECT_EQ(SUCCESS, mdlResource_query(&size, level, RSC_QRY_SIZE));
    EXPECT_EQ(4u, size);
    *level = 9;
    EXPECT_EQ(SUCCESS, mdlResource_write(level));
    mdlResource_free(level);
    EXPECT_EQ(nullptr, mdlResource_load(h, RTYPE_Integer, 99));
    MSWChar text[32];
    // List 5 has messages 1 and 2. Number 2 gives Accept, the second text, so numbers are not
    // zero-based positions, and 3 below matches nothing.
    EXPECT_EQ(SUCCESS, mdlResource_loadFromStringList(text, 32, 0, 5, 2));
    EXPECT_STREQ(L"Accept", text);
    EXPECT_EQ(MDLERR_NOTFOUND, mdlResource_loadFromStringList(text, 32, 0, 5, 3));
    mdlResource_closeFile(h);

    // read-only: the change of the run is seen, a write is refused
    ASSERT_EQ(SUCCESS, mdlResource_openFile(&h, nullptr, RSC_READONLY));
    level = static_cast<int*>(mdlResource_load(h, RTYPE_Integer, 1));
    EXPECT_EQ(9, *level);
    EXPECT_EQ(MDLERR_ACCESSVIOLATION, mdlResource_write(level));
    mdlResource_free(level);
    mdlResource_closeFile(h);
    hostTesting::unloadApplication(app, 0);
    EXPECT_EQ(MDLERR_NOTLOADED, mdlResource_openFile(&h, nullptr, RSC_READONLY));
}

TEST(Resources, UserPreferencesSurviveInTheirFile)
{
    qmtest::TempFolder dir;
    std::wstring file = (dir / "prefs.rsc").wstring();
    hostTesting::defineCfgVar(L"MS_USERPREF", file.c_str(), CFGVAR_LEVEL_User);

    RscFileHandle h = 0;
    ASSERT_EQ(SUCCESS, mdlDialog_userPrefFileOpen(&h, RSC_READWRITE));   // made when missing
    const int value = 1234;
    EXPECT_EQ(SUCCESS, mdlResource_add(h, RTYPE_Integer, 30001, &value, sizeof value));
    // The nine bytes are the eight characters of the folder and the terminator, which the string
    // comparison after loading relies on.
    EXPECT_EQ(SUCCESS, mdlResource_add(h, RTYPE_CharArray, 30002, "C:\\data\\", 9));
    mdlResource_closeFile(h);

    ASSERT_EQ(SUCCESS, mdlDialog_userPrefFileOpen(&h, RSC_READONLY));
    auto* got = static_cast<int*>(mdlResource_load(h, RTYPE_Integer, 30001));
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(1234, *got);
    auto* folder = static_cast<char*>(mdlResource_load(h, RTYPE_CharArray, 30002));
    ASSERT_NE(nullptr, folder);
    // growing a loaded text keeps it and zero-fills the rest
    folder = static_cast<char*>(mdlResource_resize(folder, 16));
    // The pointer returned by the resize has replaced the old one, which is not used again. The
    // text takes nine of the 16 bytes and leaves seven to fill.
    EXPECT_STREQ("C:\\data\\", folder);
    mdlResource_free(folder);
    mdlResource_free(got);
    EXPECT_EQ(MDLERR_ACCESSVIOLATION, mdlResource_add(h, RTYPE_Integer, 1, &value, 4));
    mdlResource_closeFile(h);

    // a combo box's history as a string list
    StringList* history = mdlStringList_create(0, 1);
    for (const wchar_t* t : {L"", L"Rouén", L"*.dgn"})
    {
        long at = 0;
        // Position -1 appends, and the index of the new member comes back in at. The three texts
        // land at 0, 1 and 2 with info values 0, 100 and 200.
        mdlStringList_insertMember(&at, history, -1, 1);
        InfoField info = at * 100;
        mdlStringList_setMember(history, at, t, &info);
    }
    ASSERT_EQ(SUCCESS, mdlDialog_userPrefFileOpen(&h, RSC_READWRITE));
    EXPECT_EQ(SUCCESS, mdlResource_addStringList(h, 30003, history));
    mdlStringList_destroy(history);
    StringList* back = mdlResource_loadStringList(h, 30003);
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(3, mdlStringList_size(back));
    MSWChar* text = nullptr;
    InfoField* info = nullptr;
    mdlStringList_getMember(&text, &info, back, 1);
    EXPECT_STREQ(L"Rouén", text);
    EXPECT_EQ(100, info[0]);
    mdlStringList_destroy(back);
    EXPECT_EQ(nullptr, mdlResource_loadStringList(h, 30004));
    mdlResource_closeFile(h);

    EXPECT_EQ(MDLERR_NOSUCHFILE, mdlResource_openFile(&h, (dir / "none.rsc").wstring().c_str(), RSC_READONLY));
    // The variable names a file in the folder that belongs to this test, so it must not stay set
    // for later tests.
    hostTesting::resetCfgVars();
}

// Builds a two-column model with a row per name: the text in column 0 and ten times the row's
// one-based number in column 1. Rivers, Roads and Rails thus get 10, 20 and 30. The caller
// destroys the model.
ListModel* modelOf(std::initializer_list<const wchar_t*> names)
{
    ListModel* m = mdlListModel_create(2);
    long n = 0;
    for (const wchar_t* name : names)
    {
        ListRow* row = mdlListRow_create(m);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), name, true);
        mdlListCell_setLongValue(mdlListRow_getCellAtIndex(row, 1), ++n * 10);
        mdlListModel_addRow(m, row);
    }
    return m;
}

// Reads from the top row down, so one vector comparison checks both content and order. Each row
// needs a text in column 0, as a wstring cannot be made from a null pointer.
std::vector<std::wstring> column0(ListModel* m)
{
    std::vector<std::wstring> out;
    for (int r = 0; r < mdlListModel_getRowCount(m); ++r)
        out.push_back(mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, r), 0)));
    return out;
}

TEST(ListModels, RowsCellsSearchSortAndCopy)
{
    ListModel* m = modelOf({L"Rivers", L"Roads", L"Rails"});
    EXPECT_EQ(3, mdlListModel_getRowCount(m));
    ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 1), 0);
    // Bit 40 lies beyond 32 bits, so a value cut to that width would come back as 0.
    EXPECT_EQ(SUCCESS, mdlListCell_setInfoFieldInt64(cell, 2, 1LL << 40));
    Int64 info = 0;
    mdlListCell_getInfoFieldInt64(cell, 2, &info);
    EXPECT_EQ(1LL << 40, info);
    EXPECT_EQ(MDLERR_BADARG, mdlListCell_setInfoField(cell, LISTCELL_NUM_INFOFIELDS, 1));
    EXPECT_EQ(nullptr, mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 0), 2));

    MSValueDescr key{};
    // The format type says which member of the value union is meant, so both are changed together
    // before a search.
    key.formatType = FMT_WSTRING;
    key.value.wStr = L"Rails";
    int row = -1, col = -1;
    ASSERT_EQ(SUCCESS, mdlListModel_search(&row, &col, m, &key, 0, -1));
    EXPECT_EQ(2, row);
    key.formatType = FMT_LONG;
    key.value.lVal = 20;
    ASSERT_EQ(SUCCESS, mdlListModel_search(&row, &col, m, &key, 0, -1));
    EXPECT_EQ(1, row);
    EXPECT_EQ(1, col);
    // Starting at row 2 passes over the 20 in row 1, and the search does not wrap to the top.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlListModel_search(&row, &col, m, &key, 2, -1));

    // a search by function starts at the row given and visits only the column asked for
    struct Seen
    {
        std::vector<std::pair<int, int>> cells;
        const wchar_t*                   prefix;
    } seen{{}, L"R"};
    // Captures nothing, so it converts to a plain function pointer; its state comes in through the
    // data pointer, which must be a Seen. The visit is noted before the match, so the matching
    // cell is in the list too.
    const ListModelSearchFunc startsWith = [](const ListModel* model, int r, int c, void* data) {
        auto* s = static_cast<Seen*>(data);
        s->cells.emplace_back(r, c);
        const MSWChar* text = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), c));
        return text && wcsncmp(text, s->prefix, wcslen(s->prefix)) == 0;
    };
    ASSERT_EQ(SUCCESS, mdlListModel_searchUsingFunction(&row, &col, m, startsWith, 1, 0, &seen));
    EXPECT_EQ(1, row);
    EXPECT_EQ(0, col);
    // Assigning a fresh value also empties the visited cells, or those of the last search would
    // spoil the comparison below.
    seen = {{}, L"Rai"};
    ASSERT_EQ(SUCCESS, mdlListModel_searchUsingFunction(&row, nullptr, m, startsWith, 0, -1, &seen));
    EXPECT_EQ(2, row);
    // Columns are visited within a row before the next row. Rai matches at row 2, column 0, so the
    // search ends without reaching column 1 there.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}), seen.cells);
    seen = {{}, L"Rivers"};
    EXPECT_EQ(MDLERR_NOTFOUND, mdlListModel_searchUsingFunction(&row, &col, m, startsWith, 1, 0, &seen));
    EXPECT_EQ(MDLERR_BADARG, mdlListModel_searchUsingFunction(&row, &col, m, nullptr, 0, 0, &seen));
    EXPECT_EQ(MDLERR_BADARG, mdlListModel_searchUsingFunction(&row, &col, m, startsWith, 0, 2, &seen));

    ListModel* copy = mdlListModel_copy(m);
    // The comparison gets the direction and the column from the sort call and must apply the
    // direction itself, which it does by turning the sign.
    mdlListModel_sortRows(m, [](ListModel*, ListRow* a, ListRow* b, bool ascending, int column) {
        int c = wcscmp(mdlListCell_getStringValue(mdlListRow_getCellAtIndex(a, column)),
                       mdlListCell_getStringValue(mdlListRow_getCellAtIndex(b, column)));
        return ascending ? c : -c;
    }, 0, true);
    EXPECT_EQ((std::vector<std::wstring>{L"Rails", L"Rivers", L"Roads"}), column0(m));
    EXPECT_EQ((std::vector<std::wstring>{L"Rivers", L"Roads", L"Rails"}), column0(copy));   // a copy of its own
    EXPECT_EQ(SUCCESS, mdlListModel_removeRowAtIndex(m, 0));
    EXPECT_EQ(MDLERR_INDEXOUTOFRANGE, mdlListModel_removeRowAtIndex(m, 5));
    EXPECT_EQ(MDLERR_BADARG, mdlListModel_insertRow(m, mdlListModel_getRowAtIndex(copy, 0), 0));   // another model's row
    // a row listed already, in the model or its copy, is not listed twice; destroying it leaves it
    ListRow* listed = mdlListModel_getRowAtIndex(m, 1);
    EXPECT_EQ(MDLERR_BADARG, mdlListModel_insertRow(m, listed, 0));
    EXPECT_EQ(MDLERR_BADARG, mdlListModel_insertRow(copy, mdlListModel_getRowAtIndex(copy, 0), -1));
    mdlListRow_destroy(listed);
    EXPECT_EQ(listed, mdlListModel_getRowAtIndex(m, 1));
    EXPECT_EQ(2, mdlListModel_getRowCount(m));
    mdlListModel_destroy(m, true);
    mdlListModel_destroy(copy, true);

    TreeModel* t = mdlTreeModel_create(1);
    TreeNode* folder = mdlTreeNode_addChild(mdlTreeModel_getRootNode(t), true);
    TreeNode* leaf = mdlTreeNode_addChild(folder, false);
    mdlListCell_setDisplayText(mdlTreeNode_getCellAtIndex(leaf, 0), L"Feature");
    EXPECT_EQ(nullptr, mdlTreeNode_addChild(leaf, false));
    EXPECT_EQ(nullptr, mdlTreeNode_addChild(nullptr, false));
    EXPECT_EQ(folder, mdlTreeNode_getParent(leaf));
    EXPECT_EQ(1, mdlTreeNode_getChildCount(folder));
    EXPECT_EQ(SUCCESS, mdlTreeNode_expand(folder, true));
    EXPECT_TRUE(mdlTreeNode_isExpanded(folder));
    EXPECT_EQ(SUCCESS, mdlTreeNode_removeChild(folder, leaf));
    EXPECT_EQ(0, mdlTreeNode_getChildCount(folder));
    mdlTreeModel_destroy(t);
}

/* ---- event callbacks ---- */

int writtenResult;
std::vector<int> writtenActions;
int changedActions[8];
std::vector<bool> undos;

// Notes the action and returns the result the test has chosen. For ELMDSCR_TO_FILE_USE_OUT it
// first duplicates the new descriptor into out and gives the duplicate colour 5, so the element
// written can be told from the one passed in.
int onWrite(int action, DgnModelRefP, UInt32, MSElementDescr* newDscr, MSElementDescr*, MSElementDescr** out)
{
    writtenActions.push_back(action);
    if (writtenResult == ELMDSCR_TO_FILE_USE_OUT)
    {
        mdlElmdscr_duplicate(out, newDscr);
        UInt32 colour = 5;
        mdlElement_setSymbology(&(*out)->el, &colour, nullptr, nullptr);
    }
    return writtenResult;
}

// Attaches an application after the design file is set up, so that registered functions have an
// owner, and unloads it before the file is taken down. The records are globals and outlive a test,
// so SetUp empties them.
class Callbacks : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        app = hostTesting::attachApplication(L"CALLBACKS", nullptr);
        writtenResult = 0;
        writtenActions.clear();
        std::memset(changedActions, 0, sizeof changedActions);
        undos.clear();
    }
    void TearDown() override
    {
        hostTesting::unloadApplication(app, 0);
        DgnFixture::TearDown();
    }
    MdlDescP app = nullptr;
};

TEST_F(Callbacks, TheElementWrittenCallbackDecidesWhatIsWritten)
{
    SystemCallback::SetElmDscrToFileFunction(onWrite);
    UInt32 pos = addLine({0, 0, 0}, {1, 0, 0}, LEVEL_DEFAULT_LEVEL_ID, model3d);
    ASSERT_NE(0u, pos);
    auto colourAt = [&](UInt32 at) {
        MSElement el;
        UInt32 colour = 99;
        if (mdlElement_read(&el, model3d, at) == SUCCESS)
            mdlElement_getSymbology(&colour, nullptr, nullptr, &el);
        return colour;
    };
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));

    // The cases run in order on one element. The cancelled one passes 3 but expects 2, the colour
    // left by the case before; the last passes 4 but expects 5, the colour onWrite sets.
    struct Case { int result; UInt32 colour; bool written; UInt32 expected; } cases[] = {
        {ELMDSCR_TO_FILE_PROCEED, 2, true, 2},   // written as given
        {ELMDSCR_TO_FILE_CANCEL, 3, false, 2},   // nothing written
        {ELMDSCR_TO_FILE_USE_OUT, 4, true, 5},   // the application's descriptor is written instead
    };
    for (const Case& c : cases)
    {
        writtenResult = c.result;
        mdlElement_setSymbology(&el, &c.colour, nullptr, nullptr);
        // A cancelled rewrite returns 0. A successful one may return another position, so pos is
        // moved along with it.
        UInt32 newPos = mdlElement_rewriteByModelRef(&el, pos, model3d);
        EXPECT_EQ(c.written, newPos != 0) << c.result;
        if (newPos)
            pos = newPos;
        EXPECT_EQ(c.expected, colourAt(pos)) << c.result;
    }
    writtenResult = ELMDSCR_TO_FILE_CANCEL;
    EXPECT_EQ(MDLERR_WRITECANCELLED, mdlElement_deleteByModelRef(pos, model3d));
    EXPECT_EQ(5u, colourAt(pos));   // still there
    EXPECT_EQ(0u, addLine({0, 0, 0}, {2, 0, 0}, LEVEL_DEFAULT_LEVEL_ID, model3d));
    // The function hears of refused writes too: the first line, three rewrites, the refused delete
    // and the refused second line make six entries.
    EXPECT_EQ((std::vector<int>{ELMDSCR_TO_FILE_APPEND, 3, 3, 3, ELMDSCR_TO_FILE_DELETE, ELMDSCR_TO_FILE_APPEND}),
              writtenActions);

    // an unloaded application hears nothing
    hostTesting::unloadApplication(app, 0);
    writtenActions.clear();
    EXPECT_EQ(ELMDSCR_TO_FILE_PROCEED, hostCallbacks::elementAboutToBeWritten(ELMDSCR_TO_FILE_APPEND, model3d, pos, nullptr, nullptr, nullptr));
    EXPECT_TRUE(writtenActions.empty());
}

TEST_F(Callbacks, ChangeTrackAndUndoComeFromTheDesignFileWrites)
{
    ASSERT_EQ(SUCCESS, ChangeTrackCallback::AddChangedFunction([](MSElementDescr* n, MSElementDescr* o, const ChangeTrackInfo* info, bool*) {
        ++changedActions[info->action];
        if (info->action == CHANGE_TRACK_ACTION_Add)
        {
            EXPECT_TRUE(n && !o);
        }
        if (info->action == CHANGE_TRACK_ACTION_Delete)
        {
            EXPECT_TRUE(o && !n);
        }
    }));
    ASSERT_EQ(SUCCESS, ChangeTrackCallback::AddUndoRedoFinishedFunction([](bool isUndo) { undos.push_back(isUndo); }));
    UInt32 pos = addLine({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(1, changedActions[CHANGE_TRACK_ACTION_Add]);
    ASSERT_EQ(SUCCESS, mdlElement_deleteByModelRef(pos, model3d));
    EXPECT_EQ(1, changedActions[CHANGE_TRACK_ACTION_Delete]);
    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_EQ((std::vector<bool>{true}), undos);
}

TEST(InputCallbacks, KeyinsPassThePreprocessFunctionAndUnloadCallsTheUnloadFunction)
{
    // Static, because the functions registered below capture nothing and could not reach ordinary
    // locals.
    static std::vector<std::wstring> seen;
    static int unloads = 0;
    seen.clear();
    MdlDescP app = hostTesting::attachApplication(L"PRE", nullptr);
    InputCallback::SetPreprocessKeyinFunction([](const MSWChar* keyin) {
        seen.push_back(keyin);
        return wcsncmp(keyin, L"block", 5) == 0 ? 1 : 0;
    });
    SystemCallback::SetUnloadProgramFunction([](int) { ++unloads; return false; });
    hostTesting::clearEvents();
    hostTesting::typeKeyin(L"update all");
    hostTesting::typeKeyin(L"block this");
    EXPECT_EQ((std::vector<std::wstring>{L"update all", L"block this"}), seen);
    int host = 0, swallowed = 0;
    for (const auto& e : hostTesting::events())
    {
        // Both sums add a condition as 0 or 1. The key-in that passed is counted as KeyinHost, the
        // one stopped as KeyinUnknown with the detail swallowed.
        host += e.kind == hostTesting::HostEvent::KeyinHost;
        swallowed += e.kind == hostTesting::HostEvent::KeyinUnknown && e.detail == L"swallowed";
    }
    EXPECT_EQ(1, host);
    EXPECT_EQ(1, swallowed);
    hostTesting::unloadApplication(app, 0);
    EXPECT_EQ(1, unloads);
    hostTesting::typeKeyin(L"block again");
    EXPECT_EQ(2u, seen.size());   // its function went with it
    hostTesting::clearEvents();
}

} // namespace

namespace {

// One log for four kinds of event, so their order across kinds can be checked with a single
// comparison.
std::vector<std::string> events;

void onNewFile(const MSWChar* name, int reason)
{
    std::wstring w = name ? name : L"";
    // Keeps the part after the last slash, so the expected texts need not know the folder: in
    // /a/drawing.dgn the slash is at 2 and the copy starts at 3. Without a slash rfind gives npos,
    // and adding 1 wraps to 0, which keeps the whole name.
    events.push_back("file " + std::to_string(reason) + " " + std::string(w.begin() + static_cast<long>(w.rfind(L'/') + 1), w.end()));
}
void onModel(DgnModelRefP, int type) { events.push_back("model " + std::to_string(type)); }
void onLevel(DgnModelRefP, UInt32, int type) { events.push_back("level " + std::to_string(type)); }
int onAttach(DgnModelRefP model)
{
    events.push_back(std::string("attach ") + (model ? "ref" : "null"));
    return 0;
}

TEST_F(Callbacks, DesignFileModelLevelAndReferenceEventsReachTheApplication)
{
    SystemCallback::SetNewDesignFileFunction(onNewFile);
    SystemCallback::SetModelChangeFunction(onModel);
    SystemCallback::SetLevelChangeFunction(onLevel);
    SystemCallback::SetReferenceAttachedFunction(onAttach);
    events.clear();

    LevelId id = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Roads", LEVEL_NULL_CODE, &id));
    UInt32 colour = 3;
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, id, &colour, nullptr, nullptr));
    ASSERT_EQ(SUCCESS, mdlLevel_delete(model3d, id));
    ASSERT_EQ(SUCCESS, mdlModelRef_activateAndDisplay(model2d));
    DgnModelRefP ref = nullptr;
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, model2d, path.c_str(), L"Default", L"self", L"", 1.0, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    mdlSystem_closeDesignFile();
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));

    // The three level calls give the first three entries, in the order create, change, delete; the
    // model switch and the attachment follow. Saving, closing and opening together give two file
    // entries, with reasons 0 and 1.
    std::vector<std::string> expected = {"level 2", "level 1", "level 3", "model 5", "attach ref",
                                         "file 0 drawing.dgn", "file 1 drawing.dgn"};
    EXPECT_EQ(expected, events);
}

} // namespace
