// The utility's tools through the tool driver: removing ZRT IDs in each scope, street lights
// assembled from the definition files with their ZRT IDs and labels, the tool settings,
// the type letter, and the URD project and report dialogs.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "draftCmd.h"
#include "fileZRTControl.h"
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingScan.h"
#include "host/testingTool.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlLevel.h"
#include "mdlLocate.h"
#include "mdlText.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "qxCell.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "zrtDraft.h"

// Runs the drafting commands inside a simulated host: a test fills gSettings, starts a command,
// feeds it data points, item values or queued answers, then reads back the elements in the design
// file and the recorded prompts, errors and message boxes. The fixture builds a new design file,
// cell library and pair of control files in a temporary folder per test, while the attached
// application is shared by the suite. Because gSettings, the loaded definitions and the host's
// records outlive a test, SetUp resets them, and TearDown ends the running tool before its
// definitions and files go away. Component choices are zero-based rows of kDefinitions, with the
// colour code held separately.
extern "C" const MdlResourceTable mdlAppResources;

namespace zrtdrafttest {

namespace fs = std::filesystem;

// The street-light files: poles P1 (two colours) and P9, bracket B2 of type P2, bracket BX
// that is none (999999), luminaire L1; library cells for the combinations.
const char* const kDefinitions = "REVISION = 1, 2024-01-01\n"
                                 "START_COLOURS\n"
                                 "Black,1,0\n"
                                 "Green,2,5\n"
                                 "START_DM\n"
                                 "P1,1,Pole One,POLE1,P1,,12,500,0\n"
                                 "P1,2,Pole One,POLE1,P1,,12,501,0\n"
                                 "P9,1,Pole Nine,POLE9,P9,,12,509,0\n"
                                 "B2,1,Twin Arm,ARM,B2,P2,12,600,0\n"
                                 "BX,1,No Arm,NOARM,BX,,12,999999,0\n"
                                 "L1,1,Lantern,LAMP,L1,,12,700,0\n";
// A POLE line opens a group that the following BRACKET and LUMINAIRE lines belong to, so this
// gives three combinations: P1 with B2 and L1 (extra ID 800), P1 with BX and L1, and P9 with no
// bracket and L1. Their cells are P1B2L1, P1L1 and P9L1, the names SetUp puts in the library;
// changing a combination here means changing that list too.
const char* const kValidation = "TEXT_STANDARD: TXSIZE=2, TXLV=12, TXFONT=1\n"
                                "CELL_STANDARD: LV=12, WT=3, LC=0\n"
                                "POLE = P1\n"
                                "BRACKET = B2\n"
                                "LUMINAIRE = L1,ADDID=800\n"
                                "BRACKET = BX\n"
                                "LUMINAIRE = L1\n"
                                "POLE = P9\n"
                                "BRACKET = NONE\n"
                                "LUMINAIRE = L1\n";

class ZrtDraft : public ::testing::Test
{
protected:
    // Shared by the tests in the suite, since attaching the application and publishing its
    // commands is done once. The null check in SetUpTestSuite depends on it.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    // Initialised from temp, so it must stay declared after it: members are built in declaration
    // order.
    fs::path               dir = temp.path();
    DgnModelRefP           model = nullptr;
    LevelId                lights = 0;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"ZRTDRAFTTEST", &mdlAppResources);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
            // Dialog items reach their values through C expressions on gSettings, so the structure
            // has to be published in this symbol set before a dialog opens.
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        // Clears the configuration variables first, so that a test sees just the ones defined
        // below or by itself.
        hostTesting::resetCfgVars();
        const fs::path cells = dir / "cells";
        fs::create_directories(cells);
        writeLibrary(cells / "lights.cel", {L"P1B2L1", L"P1L1", L"P9L1", L"LONE"});
        const std::wstring path = (dir / "urd.dgn").wstring();
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.c_str(), true));
        // Saved and released before it is opened by name, because newDesignFile works from the
        // file on disk and not from this handle.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
        mdlDgnFileObj_free(&file);
        ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
        model = mdlModelRef_getActive();
        // Level number 12 is the one the control files ask for (LV=12, TXLV=12).
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"LIGHTS", 12, &lights));
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, (cells / "lights.cel").wstring().c_str(), nullptr, false, false));
        write("def.ctl", kDefinitions);
        write("valid.ctl", kValidation);
        hostTesting::defineCfgVar(L"ZRT_STREETLIGHTS_DEF_FILE", (dir / "def.ctl").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"ZRT_STREETLIGHTS_VALID_FILE", (dir / "valid.ctl").wstring().c_str(),
                                  CFGVAR_LEVEL_User);
        // Drops definitions loaded earlier; otherwise the next command would go on with those of a
        // previous test instead of reading the two files just written.
        draftCmd_freeURDSLDec();
        // All zero means row 0 for pole, bracket and luminaire, and no type letter. Tests that
        // need another combination set the fields after this.
        gSettings.dialog.draft.zrt = DICTIONARY_SETTINGS_DRAFT_ZRT{};
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.login.bDisciplineLoggedIn = true;
        // Emptied last, so that whatever the set-up itself recorded cannot be taken for output of
        // the command under test.
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearSelection();
    }
    void TearDown() override
    {
        // Ends the active tool first, while the model and the definitions it may still use exist.
        mdlState_startDefaultCommand();
        hostTesting::setCursor(0);
        hostTesting::clearSelection();
        hostTesting::clearAnswers();
        // The find returns null for a dialog that is not open, so a test may leave either, both or
        // neither behind. The tool settings dialog is not in this list and can survive into the
        // next test.
        for (Int32 id : {ZRTDRAFT_DIALOGID_NewProject, ZRTDRAFT_DIALOGID_Report})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlWindow_close(db, 0);
        draftCmd_freeURDSLDec();
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.graphicsMode = false;
        hostTesting::closeCellLibraries();
        // The design file and the libraries are closed here, before the temp member is destroyed
        // along with the fixture.
        mdlSystem_closeDesignFile();
        hostTesting::resetCfgVars();
    }

    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // file is complete when the call returns. Binary mode keeps the line ends as written.
    void write(const char* name, const char* text) { std::ofstream(dir / name, std::ios::binary) << text; }
    // Writes one model per name, each holding the same line string. It returns void because the
    // ASSERT macros return from the function they stand in.
    static void writeLibrary(const fs::path& path, const std::vector<const wchar_t*>& names)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        for (const wchar_t* name : names)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, true, true));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            // Gives the cells a known extent, x from 0 to 10 and y from 0 to 5; the type letter
            // test relies on the corner at (10, 0).
            DPoint3d  pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
            MSElement el;
            ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    // a line with one ZRT ID linkage per id and, when asked, a linkage of another id after them
    UInt32 addLine(std::vector<int> ids, bool otherLinkage = false, double x = 0)
    {
        // Uses EXPECT rather than ASSERT below, since this helper returns a value and ASSERT can
        // only be used in a void function.
        MSElement el;
        DPoint3d  pts[2] = {{x, 0, 0}, {x + 100, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        for (int id : ids)
        {
            UInt8 linkage[ZRT_LINKAGE_BYTES];
            fileZRTControl_buildLinkage(linkage, id, 0);
            EXPECT_EQ(SUCCESS, mdlElement_appendAttributes(&el, ZRT_LINKAGE_BYTES, linkage));
        }
        if (otherLinkage)
        {
            // The third and fourth bytes, low byte first, are the linkage ID 0x1234, which the
            // removal test looks up afterwards to show that foreign data stays.
            const UInt8 other[8] = {0x03, 0x10, 0x34, 0x12, 1, 2, 3, 4};
            EXPECT_EQ(SUCCESS, mdlElement_appendAttributes(&el, 8, other));
        }
        // The returned file position is how the tests find the element again, both for the cursor
        // and for reading it back.
        return mdlElement_addByModelRef(&el, model);
    }
    // Reads the element afresh from the model, so it sees what was really stored. An entry is ID
    // times 10 plus the flag: ID 12 with flag 0 gives 120. An empty list means no IDs, while a
    // single -1 means the element could not be read, so a failed read cannot pass as a successful
    // removal.
    std::vector<int> zrtIds(UInt32 filePos) const
    {
        MSElementDescr* dscr = nullptr;
        std::vector<int> ids;
        if (!mdlElmdscr_read(&dscr, filePos, model, 0, nullptr))
            return {-1};
        // The search position, moved on by nextZrtId. It must start at 0 and be kept between
        // calls, or the first linkage would be found again and again.
        UInt32 at = 0;
        int    id = 0, flag = 0;
        while (fileZRTControl_nextZrtId(&dscr->el, &at, &id, &flag))
            ids.push_back(id * 10 + flag);
        mdlElmdscr_freeAll(&dscr);
        return ids;
    }
    // the last placed cell (the file's last complex header)
    MSElementDescr* lastCell() const
    {
        UInt32 first = 0, last = 0;
        qxDgnFile_getGraphicElmPos(model, &first, &last);
        MSElementDescr* found = nullptr;
        for (UInt32 pos = first; pos && pos <= last;)
        {
            MSElementDescr* dscr = nullptr;
            UInt32          next = 0;
            if (!mdlElmdscr_read(&dscr, pos, model, 0, &next) || !dscr)
                break;
            if (dscr->el.ehdr.type == CELL_HEADER_ELM)
            {
                // Frees the earlier cell before the newer one takes its place, so at most one
                // descriptor is held.
                mdlElmdscr_freeAll(&found);
                found = dscr;
            }
            else
                mdlElmdscr_freeAll(&dscr);
            // Stops at the end of the file, and also when the next position does not advance, so
            // the loop cannot run forever.
            if (!next || next <= pos)
                break;
            pos = next;
        }
        return found;
    }
    // Collects the texts of one kind of event in the order they were recorded, so back() is the
    // most recent one.
    static std::vector<std::wstring> eventTexts(hostTesting::HostEvent::Kind kind)
    {
        std::vector<std::wstring> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == kind)
                out.push_back(e.text);
        return out;
    }
    // Widens the narrow text field character by character through the iterator pair constructor.
    // That is enough for the plain ASCII labels the definitions produce.
    static std::wstring label() { return std::wstring(gSettings.dialog.tools.draftTextSettings.String1,
                                                      gSettings.dialog.tools.draftTextSettings.String1 +
                                                          std::strlen(gSettings.dialog.tools.draftTextSettings.String1)); }
};

// Starts with three lines carrying five IDs, one ID and none, so the later counts tell elements
// with IDs from elements merely scanned. The scopes run in sequence on the same file, and each
// expected count depends on what the steps before it removed.
TEST_F(ZrtDraft, RemovingIdsInEachScope)
{
    const UInt32 five = addLine({1, 2, 3, 4, 5}, true);
    const UInt32 second = addLine({7}, false, 200);
    addLine({}, false, 400);

    // one element: the located element loses its five IDs and keeps the other linkage
    gSettings.dialog.draft.zrt.iRemoveIDMode = ZRTDRAFT_REMOVE_OneElement;
    cmd_zrtce_removeid(nullptr);
    // The single-element scope is a modify tool that locates its target, whereas the other scopes
    // below are primitive tools in which a data point just confirms.
    EXPECT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
    EXPECT_TRUE(hostTesting::tool().hasPreLocate);
    hostTesting::setCursor(five, model);
    ASSERT_TRUE(hostTesting::dataPoint());
    EXPECT_TRUE(zrtIds(five).empty());
    MSElementDescr* dscr = nullptr;
    ASSERT_TRUE(mdlElmdscr_read(&dscr, five, model, 0, nullptr));
    EXPECT_NE(nullptr, mdlLinkage_find(&dscr->el, 0x1234));
    mdlElmdscr_freeAll(&dscr);
    EXPECT_EQ(std::vector<std::wstring>{L"Attribute removed from one element."},
              eventTexts(hostTesting::HostEvent::Message));

    struct Case
    {
        int          scope;
        const char*  what;
        std::wstring box, error;
    };
    const Case cases[] = {
        {ZRTDRAFT_REMOVE_SelectionSet, "no selection set", L"", L"No selection set defined."},
        {ZRTDRAFT_REMOVE_Fence, "no fence", L"", L"No fence defined."},
        {ZRTDRAFT_REMOVE_Model, "the model", L"Removed Brennoch ZRT ID from 1 element", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        gSettings.dialog.draft.zrt.iRemoveIDMode = c.scope;
        cmd_zrtce_removeid(nullptr);
        EXPECT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
        ASSERT_TRUE(hostTesting::dataPoint());
        const auto errors = eventTexts(hostTesting::HostEvent::Error);
        // The last error is compared, or an empty text when there is none, so a case with an empty
        // expectation also proves that nothing was reported.
        EXPECT_EQ(c.error, errors.empty() ? L"" : errors.back());
        const auto& boxes = hostTesting::messageBoxes();
        EXPECT_EQ(c.box, boxes.empty() ? L"" : boxes.back().text);
    }
    // The removal by model is checked on the element itself too, not just through the count in the
    // message.
    EXPECT_TRUE(zrtIds(second).empty());

    // two elements carrying IDs over the model; a selection set forces its scope
    const UInt32 a = addLine({8}, false, 600), b = addLine({9, 9}, false, 800);
    hostTesting::clearMessageBoxes();
    gSettings.dialog.draft.zrt.iRemoveIDMode = ZRTDRAFT_REMOVE_Model;
    cmd_zrtce_removeid(nullptr);
    ASSERT_TRUE(hostTesting::dataPoint());
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(L"Removed Brennoch ZRT ID from 2 elements", hostTesting::messageBoxes().back().text);
    EXPECT_TRUE(zrtIds(a).empty() && zrtIds(b).empty());

    const UInt32 selected = addLine({11}, false, 1000), notSelected = addLine({12}, false, 1200);
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(selected, model, false));
    // Asks for the whole model on purpose: with a selection present the command must rewrite this
    // setting, and the unselected line must keep its ID.
    gSettings.dialog.draft.zrt.iRemoveIDMode = ZRTDRAFT_REMOVE_Model;
    cmd_zrtce_removeid(nullptr);
    EXPECT_EQ(ZRTDRAFT_REMOVE_SelectionSet, gSettings.dialog.draft.zrt.iRemoveIDMode);
    ASSERT_TRUE(hostTesting::dataPoint());
    EXPECT_TRUE(zrtIds(selected).empty());
    // ID 12 with flag 0, in the encoding of zrtIds.
    EXPECT_EQ(std::vector<int>{120}, zrtIds(notSelected));
}

// Calls the filter directly on an element in memory, before and after it gets a linkage. The
// linkage carries flag 1, so acceptance does not depend on the flag being 0.
TEST_F(ZrtDraft, TheLocateFilterTakesOnlyElementsWithAZrtId)
{
    MSElement el;
    DPoint3d  pts[2] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    EXPECT_EQ(LOCATE_ELEMENT_REJECT, zrtDraft_removeIDLocateFilter(LOCATE_ACTION_Identify, &el, model, 0, nullptr, 0));
    UInt8 linkage[ZRT_LINKAGE_BYTES];
    fileZRTControl_buildLinkage(linkage, 5, 1);
    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, ZRT_LINKAGE_BYTES, linkage));
    EXPECT_EQ(LOCATE_ELEMENT_ACCEPT, zrtDraft_removeIDLocateFilter(LOCATE_ACTION_Identify, &el, model, 0, nullptr, 0));
}

// Follows one placement from start to finish: first point, rotation, the cell with its IDs, then
// one data point per label. The order of the data points matters, as each one moves the tool to
// its next state.
TEST_F(ZrtDraft, ATwinArmAsksForRotationAndStoresTheLuminaireTwice)
{
    DICTIONARY_SETTINGS_DRAFT_ZRT& zrt = gSettings.dialog.draft.zrt;
    // Row 0 is P1 in colour 1, but colour code 2 is chosen with it, so the ID must come from the
    // P1 row with colour 2, which is 501 and not 500.
    zrt.iPoleId = 0;
    zrt.iPoleColourId = 2;
    zrt.iBracketId = 3;
    zrt.iBracketColourId = 1;
    zrt.iLuminaireId = 5;
    zrt.iLuminaireColourId = 1;
    cmd_zrtce_decstreetlight_place(nullptr);
    EXPECT_EQ(std::vector<std::wstring>{L"Define start point"}, eventTexts(hostTesting::HostEvent::Prompt));
    EXPECT_TRUE(hostTesting::tool().hasDynamics);

    ASSERT_TRUE(hostTesting::dataPoint({0, 0, 0}));
    EXPECT_EQ(L"Define rotation or reset for no rotation", eventTexts(hostTesting::HostEvent::Prompt).back());
    // The first point just fixes the position; with a twin arm nothing may be written until the
    // rotation is answered.
    EXPECT_EQ(nullptr, lastCell());
    // The second point, straight above the first, gives the direction and places the cell.
    ASSERT_TRUE(hostTesting::dataPoint({0, 100, 0}));

    MSElementDescr* cell = lastCell();
    ASSERT_NE(nullptr, cell);
    // pole (colour 2), bracket, the luminaire twice, the combination's ID twice, all counted
    std::vector<int> ids;
    UInt32 at = 0;
    int    id = 0, flag = 0;
    while (fileZRTControl_nextZrtId(&cell->el, &at, &id, &flag))
        ids.push_back(id * 10 + flag);
    // In the ID times 10 plus flag form: 501 for the pole, 600 for the bracket, 700 twice for the
    // lantern and 800 twice for the ADDID of this combination. The order is part of the check.
    EXPECT_EQ((std::vector<int>{5010, 6000, 7000, 7000, 8000, 8000}), ids);
    // the pole's colour code 2 is the table's entry Green, index 5
    UInt32 colour = 0;
    mdlElement_getSymbology(&colour, nullptr, nullptr, &cell->h.firstElem->el);
    EXPECT_EQ(5u, colour);
    mdlElmdscr_freeAll(&cell);

    // then the three labels one after another, and the tool again
    EXPECT_EQ(L"POLE1(01)", label());   // the chosen component's own colour code
    // The command message is 22 while labels are being placed and goes back to 20 once the third
    // label is down and the placement tool has started again.
    EXPECT_EQ(22, hostTesting::tool().commandMessage);
    ASSERT_TRUE(hostTesting::dataPoint({50, 50, 0}));
    EXPECT_EQ(L"ARM(01)", label());
    ASSERT_TRUE(hostTesting::dataPoint({50, 60, 0}));
    EXPECT_EQ(L"LAMP(01)", label());
    ASSERT_TRUE(hostTesting::dataPoint({50, 70, 0}));
    EXPECT_EQ(20, hostTesting::tool().commandMessage);
}

// Row 4 is BX, whose ID 999999 marks it as no bracket. A single data point is enough here, since
// without the twin arm no rotation is asked for.
TEST_F(ZrtDraft, ABracketThatIsNoneAddsNoIdNamePartOrLabel)
{
    DICTIONARY_SETTINGS_DRAFT_ZRT& zrt = gSettings.dialog.draft.zrt;
    zrt.iPoleId = 0;
    zrt.iPoleColourId = 1;
    zrt.iBracketId = 4;
    zrt.iBracketColourId = 1;
    zrt.iLuminaireId = 5;
    zrt.iLuminaireColourId = 1;
    zrt.iType = 26;
    cmd_zrtce_decstreetlight_place(nullptr);
    ASSERT_TRUE(hostTesting::dataPoint({0, 0, 0}));
    MSElementDescr* cell = lastCell();
    ASSERT_NE(nullptr, cell);   // "P1L1": the bracket's part is left out
    std::vector<int> ids;
    UInt32 at = 0;
    int    id = 0, flag = 0;
    while (fileZRTControl_nextZrtId(&cell->el, &at, &id, &flag))
        ids.push_back(id);
    // The pole's 500 and the lantern's 700 alone: 999999 must not be stored, and this combination
    // has no ADDID line to add 800.
    EXPECT_EQ((std::vector<int>{500, 700}), ids);
    mdlElmdscr_freeAll(&cell);
    EXPECT_EQ(L"POLE1(01)", label());
    ASSERT_TRUE(hostTesting::dataPoint({50, 50, 0}));
    // The second label is already the lantern's, so the bracket does not take up a data point
    // either.
    EXPECT_EQ(L"LAMP(01)", label());
}

// Covers two failures in turn: a combination that has no cell in the library, and control files
// whose paths are not defined.
TEST_F(ZrtDraft, AMissingCellOrMissingVariablesAreReported)
{
    DICTIONARY_SETTINGS_DRAFT_ZRT& zrt = gSettings.dialog.draft.zrt;
    zrt.iPoleId = 2;   // P9 with bracket B2: no such cell
    zrt.iPoleColourId = 1;
    zrt.iBracketId = 3;
    zrt.iLuminaireId = 5;
    // Loads the definitions up front, as the cell is built by a direct call further down that
    // needs them as an argument.
    ZRT_DECSL_Defs* defs = draftCmd_getURDSLDec();
    cmd_zrtce_decstreetlight_place(nullptr);
    // the tool settings moved the choice to what P9 offers: no bracket
    EXPECT_EQ(-1, zrt.iBracketId);
    // Puts the invalid bracket back after the tool settings corrected it. The command cannot be
    // used to reach the missing cell, so the cell function is called directly instead.
    zrt.iBracketId = 3;
    zrt.iBracketColourId = 1;
    zrtDraft_setGlobalTextOutputFileName(nullptr);
    MSElementDescr* cell = nullptr;
    DPoint3d        point{0, 0, 0};
    EXPECT_EQ(QX_ERROR, fileZRTControl_createDecSLCell(&cell, nullptr, defs, &point, nullptr, false, false, 0, false));
    bool found = false;
    // The name searched for is put together from the three parts, P9, B2 and L1. The detail text
    // must name the parts separately, so that a user can tell which component is at fault.
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::MessageCentre && e.text == L"Cell 'P9B2L1' could not be found.")
        {
            found = true;
            EXPECT_NE(std::wstring::npos, e.detail.find(L"(Pole: 'P9', Bracket: 'B2', Luminaire: 'L1')"));
        }
    EXPECT_TRUE(found);

    // The order counts: end the tool, drop the loaded definitions, then remove the variables. If
    // the definitions stayed loaded, the command would not need the paths and no error would
    // appear.
    mdlState_startDefaultCommand();
    draftCmd_freeURDSLDec();
    hostTesting::resetCfgVars();
    hostTesting::clearMessageBoxes();
    cmd_zrtce_decstreetlight_place(nullptr);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(
                      L"ERROR: The path to the ZRT Control files have not properly been defined."));
    // The tool must not have started, so there are no dynamics from it.
    EXPECT_FALSE(hostTesting::tool().hasDynamics);
}

// Reads the option buttons back from the open tool settings dialog, which shows both the order of
// the entries and how a choice of pole narrows the brackets.
TEST_F(ZrtDraft, ToolSettingsListTheCombinationsInFileOrder)
{
    gSettings.dialog.draft.zrt.iPoleId = 4;   // a bracket no combination offers as a pole
    cmd_zrtce_decstreetlight_place(nullptr);
    // Row 4 is BX, so it is replaced by the first valid pole, row 0.
    EXPECT_EQ(0, gSettings.dialog.draft.zrt.iPoleId);
    MSDialog* settings = mdlDialog_find(DIALOGID_ToolSettings, nullptr);
    ASSERT_NE(nullptr, settings);
    // Returns the texts of one option button from top to bottom. If the item is not in the dialog
    // the loop does not run and the list is empty, which fails the comparison instead of crashing.
    auto labels = [settings](Int32 id) {
        std::vector<std::wstring> out;
        DialogItem* item = mdlDialog_itemGetByTypeAndId(settings, RTYPE_OptionButton, id, 0);
        for (int i = 0; item && i < mdlDialog_optionButtonGetItemCount(item->rawItemP); ++i)
        {
            const MSWChar* text = nullptr;
            Int32          value = 0;
            mdlDialog_optionButtonGetItem(item->rawItemP, i, &text, &value);
            out.push_back(text ? text : L"");
        }
        return out;
    };
    // P1 has two rows, one per colour, but is listed once; the colours have their own button.
    EXPECT_EQ((std::vector<std::wstring>{L"Pole One", L"Pole Nine"}), labels(ZRTDRAFT_ITEM_Pole));
    EXPECT_EQ((std::vector<std::wstring>{L"Black", L"Green"}), labels(ZRTDRAFT_ITEM_PoleColour));
    EXPECT_EQ((std::vector<std::wstring>{L"Twin Arm", L"No Arm"}), labels(ZRTDRAFT_ITEM_Bracket));
    EXPECT_EQ((std::vector<std::wstring>{L"Lantern"}), labels(ZRTDRAFT_ITEM_Luminaire));
    const auto letters = labels(ZRTDRAFT_ITEM_TypeLetter);
    // The entry for no letter plus A to Z, 1 + 26 = 27, which makes the position in the list equal
    // to the type number: 1 is A and 26 is Z.
    ASSERT_EQ(27u, letters.size());
    EXPECT_EQ(L"<NONE>", letters.front());
    EXPECT_EQ(L"Z", letters.back());

    gSettings.dialog.draft.zrt.iPoleId = 2;
    // The dialog does not notice a direct write to gSettings, so it has to be refreshed before its
    // lists are read again.
    draftCmd_updateDecSLDialog();
    EXPECT_EQ((std::vector<std::wstring>{L"(NO BRACKET)"}), labels(ZRTDRAFT_ITEM_Bracket));
}

// Uses the LONE cell, which belongs to no combination, as a shape with a known extent. The letter
// is placed from that extent in x and y, and from the given point in z.
TEST_F(ZrtDraft, TheTypeLetterSitsAtTheCellsCorner)
{
    MSElementDescr* cell = nullptr;
    DPoint3d        origin{0, 0, 0}, scale{1, 1, 1};
    ASSERT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, nullptr, nullptr, 0, 0, L"LONE",
                                          nullptr));
    struct Case
    {
        int  type;
        bool text;
    };
    for (const Case c : {Case{26, true}, Case{1, true}, Case{0, false}})
    {
        SCOPED_TRACE(c.type);
        MSElementDescr* text = nullptr;
        // A height of 7 differs from the cell's own 0, so the check below shows that z is taken
        // from the point.
        DPoint3d        point{0, 0, 7};
        const int status = zrtDraft_buildTypeLetterText(&text, cell, &point, c.type, 0, false);
        // Type 0 stands for no letter: the call reports an error and leaves the descriptor null.
        EXPECT_EQ(c.text ? QX_SUCCESS : QX_ERROR, status);
        EXPECT_EQ(c.text, text != nullptr);
        if (text)
        {
            WString   chars;
            DPoint3d  at{};
            ASSERT_EQ(SUCCESS, mdlText_extract(&chars, &at, nullptr, nullptr, nullptr, nullptr, nullptr, &text->el));
            EXPECT_EQ(c.type == 26 ? L"Z" : L"A", std::wstring(chars.c_str()));
            EXPECT_DOUBLE_EQ(10.0, at.x);   // the cell's high x
            EXPECT_DOUBLE_EQ(0.0, at.y);    // and low y
            EXPECT_DOUBLE_EQ(7.0, at.z);
        }
        mdlElmdscr_freeAll(&text);
    }
    mdlElmdscr_freeAll(&cell);
}

// the seed never replaces a drawing without a Yes, and never the one being worked on
TEST_F(ZrtDraft, ANewProjectNeverReplacesADrawingUnasked)
{
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path active = dir / "urd.dgn", other = dir / "other.dgn", seed = dir / "seed.dgn";
    // The seed is a copy of a real design file, so the last case can open the result, while
    // other.dgn is plain text and easily told apart from it.
    fs::copy_file(active, seed);
    hostTesting::defineCfgVar(L"MS_DESIGNSEED", seed.wstring().c_str(), CFGVAR_LEVEL_User);
    write("other.dgn", "another drawing");
    struct Case
    {
        const char* what;
        fs::path    target;
        bool        graphical;
        int         answer;   // 0: none queued
        bool        replaced;
    } cases[] = {
        {"asked, No", other, true, ACTIONBUTTON_NO, false},
        {"nobody to ask", other, false, 0, false},
        {"the active design file, even with Yes", active, true, ACTIONBUTTON_YES, false},
        {"asked, Yes", other, true, ACTIONBUTTON_YES, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        // An answer that a case did not use would otherwise be taken by the next one.
        hostTesting::clearAnswers();
        const std::string activeBytes = bytes(active);
        cmd_zrtce_project_new(nullptr);
        ASSERT_TRUE(hostTesting::setItemValue(ZRTDRAFT_DIALOGID_NewProject, RTYPE_Text, ZRTDRAFT_ITEM_ProjectFile,
                                              c.target.wstring()));
        // Switched just around the button press, after the dialog has been filled in, and set back
        // to true directly afterwards.
        gSettings.graphicsMode = c.graphical;
        if (c.answer)
            hostTesting::pushAnswer(c.answer);
        ASSERT_TRUE(hostTesting::pressButton(ZRTDRAFT_DIALOGID_NewProject, ZRTDRAFT_ITEM_CreateProject));
        gSettings.graphicsMode = true;
        MSWChar open[MAXFILELENGTH] = L"";
        mdlModelRef_getFileName(mdlModelRef_getActive(), open, MAXFILELENGTH);
        EXPECT_EQ(c.replaced ? bytes(seed) : "another drawing", bytes(other));
        // The open file must change when the copy was made, and stay the same in the three
        // refusals.
        EXPECT_EQ(c.replaced ? other : active, fs::path(open));
        if (!c.replaced)
            EXPECT_EQ(activeBytes, bytes(active));
        // One box per graphical case, be it the question or the refusal, and none when there is
        // nobody to answer.
        EXPECT_EQ(c.graphical ? 1u : 0u, hostTesting::messageBoxes().size());
    }
    // The last case opened another design file, so the model pointer taken in SetUp no longer
    // matches the active one.
    model = mdlModelRef_getActive();
}

// Uses the same New Project dialog twice, first with a seed path that does not exist and then with
// the file in place, and goes on to the report dialog in the design file that was created.
TEST_F(ZrtDraft, ProjectAndReportDialogs)
{
    // a missing seed file
    cmd_zrtce_project_new(nullptr);
    MSDialog* project = mdlDialog_find(ZRTDRAFT_DIALOGID_NewProject, nullptr);
    ASSERT_NE(nullptr, project);
    const std::wstring target = (dir / "new.dgn").wstring();
    ASSERT_TRUE(hostTesting::setItemValue(ZRTDRAFT_DIALOGID_NewProject, RTYPE_Text, ZRTDRAFT_ITEM_ProjectFile, target));
    hostTesting::defineCfgVar(L"MS_DESIGNSEED", (dir / "seed.dgn").wstring().c_str(), CFGVAR_LEVEL_User);
    ASSERT_TRUE(hostTesting::pressButton(ZRTDRAFT_DIALOGID_NewProject, ZRTDRAFT_ITEM_CreateProject));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"ERROR: Couldn't locate the seed design file '" + (dir / "seed.dgn").wstring() +
                  L"' from the workspace configuration variable 'MS_DESIGNSEED'. Check that you are in the correct "
                  L"Brennoch workspace.",
              hostTesting::messageBoxes()[0].text);
    // A failed attempt must not leave a partial or empty target behind.
    EXPECT_FALSE(fs::exists(target));

    // with the seed the copy is made and opened
    fs::copy_file(dir / "urd.dgn", dir / "seed.dgn");
    // The dialog is still open after the failure and keeps its file name, so pressing the button
    // again is enough.
    ASSERT_TRUE(hostTesting::pressButton(ZRTDRAFT_DIALOGID_NewProject, ZRTDRAFT_ITEM_CreateProject));
    EXPECT_TRUE(fs::exists(target));
    MSWChar active[MAXFILELENGTH] = L"";
    mdlModelRef_getFileName(mdlModelRef_getActive(), active, MAXFILELENGTH);
    EXPECT_EQ(fs::path(target), fs::path(active));
    model = mdlModelRef_getActive();

    // the report dialog: nothing remembered disables viewing and exporting
    zrtDraft_setGlobalTextOutputFileName(nullptr);
    cmd_zrtce_project_save(nullptr);
    MSDialog* report = mdlDialog_find(ZRTDRAFT_DIALOGID_Report, nullptr);
    ASSERT_NE(nullptr, report);
    DialogItem* view = mdlDialog_itemGetByTypeAndId(report, RTYPE_PushButton, ZRTDRAFT_ITEM_ViewReport, 0);
    ASSERT_NE(nullptr, view);
    // Looked up by item index, since the enabled state belongs to the item's place in this dialog
    // and not to its ID.
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(report, view->itemIndex));

    const std::wstring txt = (dir / "report.txt").wstring();
    hostTesting::clearMessageBoxes();
    ASSERT_TRUE(hostTesting::setItemValue(ZRTDRAFT_DIALOGID_Report, RTYPE_Text, ZRTDRAFT_ITEM_ReportFile, txt));
    // Called directly and not through the button, so that the check for a missing file is reached
    // whatever state the button is in.
    zrtDraft_viewReport(report);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"ERROR: The ASCII report file: \n '" + txt + L"'\nhas not been created yet.",
              hostTesting::messageBoxes()[0].text);

    std::ofstream(dir / "report.txt") << "x";
    hostTesting::clearEvents();
    zrtDraft_viewReport(report);
    bool queued = false;
    // Accepts the command whether the host queued it or ran it at once. The path must arrive in
    // double quotes, which keeps a file name with spaces in one piece.
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if ((e.kind == hostTesting::HostEvent::CommandQueued || e.kind == hostTesting::HostEvent::CommandRun) &&
            e.number == 0x0306000000000000ULL)
        {
            queued = true;
            EXPECT_EQ(L"\"" + txt + L"\"", e.text);
        }
    EXPECT_TRUE(queued);
}

// A typed file name is taken whole: read into a buffer of MAXFILELENGTH with MAXFILELENGTH
// characters asked, it was cut at 1024 and its terminator written one past the buffer.
TEST_F(ZrtDraft, ATypedReportFileIsTakenWhole)
{
    cmd_zrtce_project_save(nullptr);
    MSDialog* report = mdlDialog_find(ZRTDRAFT_DIALOGID_Report, nullptr);
    ASSERT_NE(nullptr, report);
    for (size_t length : {size_t(MAXFILELENGTH - 1), size_t(MAXFILELENGTH), size_t(3000)})
    {
        SCOPED_TRACE(length);
        const std::wstring folder = dir.wstring() + L"/";
        // Pads the name so that folder and name together have exactly the wanted length. The
        // folder, slash included, must be shorter than that or the subtraction would wrap round.
        const std::wstring txt = folder + std::wstring(length - folder.size(), L'r');
        hostTesting::clearMessageBoxes();
        ASSERT_TRUE(hostTesting::setItemValue(ZRTDRAFT_DIALOGID_Report, RTYPE_Text, ZRTDRAFT_ITEM_ReportFile, txt));
        zrtDraft_viewReport(report);
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(L"ERROR: The ASCII report file: \n '" + txt + L"'\nhas not been created yet.",
                  hostTesting::messageBoxes()[0].text);
    }
}

} // namespace zrtdrafttest

namespace zrtdrafttest {

// A chosen control file is kept in its 256-byte settings field whole, or refused and named:
// a path cut there (or a character the code page lacks stored as '?') named another file.
TEST_F(ZrtDraft, AControlFileTheSettingsCannotHoldIsRefusedAndNamed)
{
    // the tool settings an earlier placement left are not this test's subject
    if (MSDialog* settings = mdlDialog_find(DIALOGID_ToolSettings, nullptr))
        mdlWindow_close(settings, 0);
    std::wstring folder = dir.wstring();
    struct Case
    {
        const char*  name;
        std::wstring path;
        bool         kept;
    } cases[] = {
        {"255 characters", folder + L"/" + std::wstring(250 - folder.size(), L'a') + L".ctl", true},
        {"256 characters", folder + L"/" + std::wstring(251 - folder.size(), L'a') + L".ctl", false},
        {"a name outside the code page", folder + L"/\u0141\u00f3d\u017a.ctl", false},
        {"a name inside it", folder + L"/R\u00e9seau.ctl", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A known earlier value, so that a refusal can be seen to leave the setting untouched
        // rather than empty or half written.
        std::strcpy(gSettings.dialog.draft.zrt.cDefinitionFileA, "old.ctl");
        hostTesting::clearMessageBoxes();
        hostTesting::pushFileAnswer(c.path);
        cmd_zrtce_decstreetlight_definitions(nullptr);
        WChar stored[256];
        // Decodes the field with the same code page it is stored in, so accented characters
        // compare equal to the wide path that was chosen.
        qxData_wideFromCp1252Field(stored, 256, gSettings.dialog.draft.zrt.cDefinitionFileA,
                                   sizeof gSettings.dialog.draft.zrt.cDefinitionFileA);
        EXPECT_EQ(c.kept ? c.path : std::wstring(L"old.ctl"), std::wstring(stored));
        if (c.kept)
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        else
        {
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            // The message has to contain the complete path, so the user knows which file was
            // refused.
            EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(c.path));
        }
    }
}

} // namespace zrtdrafttest
