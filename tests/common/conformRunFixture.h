// A conform run over a small drawing against the ROADS and BUILDINGS tables, with the
// Conform dialog open; and the same run against the example standard's tables.
#pragma once
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformEngine.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "host/testingScan.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureTables.h"
#include "flatList.h"
#include "host/testingText.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlText.h"
#include "mdlTextStyle.h"
#include "qxDgnFile.h"
#include "qxList.h"
#include "scan.h"
#include "tests/common/forestFixture.h"
#include "tests/common/roadsAndBuildings.h"

namespace conformenginetest {

// Prepares a drawing, the global settings and the Conform dialog for a run of the conform engine,
// and gives tests the means to add elements, step the run and read what it reports. The engine,
// the dialog and the fixtures share their state through gSettings, which is copied when a fixture
// is constructed and put back at the end of its teardown. Setup resets the settings, creates
// levels and a text style, loads the feature tables through a virtual method and opens the dialog
// last. Derived fixtures replace the tables with those of the example standard and then add a
// fixed drawing.
const MdlResourceTable kResources = {conformDialog_resources, conformDialog_resourceCount};
// Ties the list box's hook id to its function; it is published before a test opens the dialog that
// uses it.
const DialogHookInfo   kHooks[] = {
    {CONFORMDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(conformHooks_listBox)}};

constexpr UInt16 STYLE_SWITCH = 0x8000;   // the text follows its text style

// Base of the conform fixtures. A derived class changes where the features come from by overriding
// loadTables and dropTables as a pair: the first fills gSettings.featureForest, and the second
// must release it in the way that suits its owner.
class EngineRun : public dgntest::DgnFixture
{
public:
    // One application serves this class and the classes derived from it. The suite setup runs once
    // for each of those suites, so the null test there keeps it from being attached a second time.
    static inline MdlDescP app = nullptr;

public:
    // Initialised during construction, before SetUp alters anything, so it holds the settings as
    // they were before the test.
    std::unique_ptr<DICTIONARY_SETTINGS> saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    foresttest::Forest                   f;
    DgnModelRefP                         model = nullptr;
    LevelId                              kerb = 0, cl = 0, doors = 0, text = 0, foo = 0;
    UInt32                               textStyle = 0;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"CONFORMENGINETEST", &kResources);
            hostTesting::setCurrentApplication(app);
            mdlDialog_hookPublish(1, kHooks);
        }
    }

    void SetUp() override
    {
        DgnFixture::SetUp();
        model = model3d;
        hostTesting::setCurrentApplication(app);
        // Events, message boxes, prepared answers, the selection and the abort flag live in the
        // host and would otherwise carry over from an earlier test.
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearSelection();
        hostTesting::raiseAbort(false);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.config.iWildcardType = 1;
        gSettings.config.bCheckCells = 1;
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                    sizeof gSettings.supportedElementTypes);
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.tools.drawingScale.MultiScale = 0;
        DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
        conform = DICTIONARY_SETTINGS_CONFORM{};   // then the start-up's defaults that bear on a run
        conform.bZoom = conform.bFlash = true;
        conform.dZoomFactor = 50.0;
        conform.dMinimumRange = 25.0;
        std::strcpy(conform.cLevelDescrA, "<ALL>");
        conform.iClipFence = 1;
        conform.iRestrictSort = 1;
        conform.iSortMatches = 25;
        conform.display.iScoreMethod = 2;
        conform.scanType.iLinear = conform.scanType.iShape = conform.scanType.iText = conform.scanType.iCells = 1;
        conform.bSelect = conform.bHighlight = true;
        // The run's position, ignored group and check flags are reset separately because they sit
        // in conformRun, outside the dialog settings rebuilt above.
        gSettings.conformRun.position = ConformPositionS{};
        gSettings.conformRun.ignoreGroupId = -1;
        std::memset(gSettings.conformRun.checkFlags, 0, sizeof gSettings.conformRun.checkFlags);
        gSettings.dialog.report.biAbortReport = false;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"KERB", 10, &kerb));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"CL", 11, &cl));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"DOORS", 12, &doors));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"TEXT", 13, &text));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"FOO", 14, &foo));
        // Sizes are given in the file's internal units, so 2 by 3 is multiplied by the model's
        // units. addText uses the same sizes and justification, so its text agrees with this
        // style.
        const double  uors = qxDgnFile_getUnitsByModel(model);
        TextParamWide params{};
        params.just = 2;
        std::vector<UInt8> entry = hostTesting::textStyleEntry(params, 2 * uors, 3 * uors);
        textStyle = 1;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, textStyle, L"STD", entry.data(),
                                                       UInt32(entry.size())));
        // The tables come before the dialog, so the dialog opens with the features already in
        // place.
        loadTables();
        ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
    }

    // The forest is built inside the member f, and the settings merely point at its head. That is
    // why the matching dropTables clears the pointer and destroys nothing.
    virtual void loadTables()
    {
        roadsandbuildings::build(f);
        gSettings.featureForest = f.head;
    }
    virtual void dropTables() { gSettings.featureForest = nullptr; }

    // Order matters here. The run is stopped while its dialog and features still exist, then its
    // candidate list and border areas go, then the dialog, then the tables. The saved settings are
    // copied back after that, because the earlier steps find what they must release through
    // gSettings; restoring first would lose those pointers.
    void TearDown() override
    {
        conform_stop(true);
        flatList_destroyList(&gSettings.conformRun.candidateList);
        conform_dropBorderAreas();
        if (MSDialog* db = conformDialog_get())
        {
            // the scale combo's own hook, which frees its list, is not built yet
            if (DialogItem* combo =
                    mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, 0))
                if (ListModel* scales = mdlDialog_comboBoxGetListModelP(combo->rawItemP))
                {
                    // The model is detached from the combo before it is destroyed, so that closing
                    // the dialog does not meet a list already gone.
                    mdlDialog_comboBoxSetListModelP(combo->rawItemP, nullptr);
                    mdlListModel_destroy(scales, true);
                }
            mdlDialog_closeCommandQueue(db);
        }
        hostTesting::raiseAbort(false);
        hostTesting::clearAnswers();
        dropTables();
        gSettings = *saved;
        DgnFixture::TearDown();
    }

    MSElement lineElm(LevelId level, UInt32 colour, UInt32 weight, double x = 0)
    {
        MSElement el;
        DPoint3d  pts[2] = {{x, 0, 0}, {x + 1000, 0, 0}};
        mdlLine_create(&el, nullptr, pts);
        Int32 style = 0;
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, &weight, &style);
        return el;
    }
    UInt32 addLine(LevelId level, UInt32 colour, UInt32 weight, double x = 0)
    {
        MSElement el = lineElm(level, colour, weight, x);
        return mdlElement_addByModelRef(&el, model);
    }
    // a cell of the lines (each: level, colour, weight); an empty name makes an orphan cell
    UInt32 addCell(const wchar_t* name, LevelId level, std::vector<MSElement> parts)
    {
        // The header's descriptor must exist before parts can be appended to it. Validation
        // follows the last append, so it sees the complete cell. The descriptor is still owned
        // here after the add and is freed once the file position has been taken.
        MSElement hdr;
        DPoint3d  origin{0, 0, 0};
        mdlCell_create(&hdr, name, &origin, false);
        mdlElement_setProperties(&hdr, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
        for (MSElement& part : parts)
            mdlElmdscr_appendElement(cell, &part);
        mdlElmdscr_validate(cell, nullptr);
        const UInt32 pos = mdlElmdscr_add(cell);
        mdlElmdscr_freeAll(&cell);
        return pos;
    }
    UInt32 addDoor() { return addCell(L"door_1", doors, {lineElm(doors, 0, 0), lineElm(doors, 0, 0, 50)}); }
    UInt32 addText(const wchar_t* chars, LevelId level)
    {
        const double  uors = qxDgnFile_getUnitsByModel(model);
        TextParamWide params{};
        params.just = 2;
        params.textStyleId = textStyle;
        // Sets the bit that makes the text follow the style named by textStyleId.
        params.flags2 |= STYLE_SWITCH;
        TextSizeParam size{2 * uors, 3 * uors, 0, {}};
        DPoint3d      origin{5, 5, 0};
        MSElement     el;
        EXPECT_EQ(SUCCESS, mdlText_create(&el, nullptr, chars, &origin, nullptr, &size, &params, nullptr, model));
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, model);
    }
    UInt32 addShape(LevelId level)
    {
        MSElement el;
        // The fifth point repeats the first to close the square.
        DPoint3d  pts[5] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
        mdlShape_create(&el, nullptr, pts, 5, 0);
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, model);
    }

    UInt64 idAt(UInt32 pos)
    {
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
        return mdlElement_getID(&el);
    }
    // Relies on components being stored directly behind their cell header: with the header at
    // position 7, index 1 reads position 8 and index 2 reads position 9. Index 0 would give the
    // cell's own id.
    UInt64 componentId(UInt32 cellPos, int index)   // index 1: the first component
    {
        return idAt(cellPos + UInt32(index));
    }

    // Returns a marker text when the dialog or its message item is missing, so a test can tell
    // that apart from an empty message. The length passed is one less than the buffer, leaving
    // room for the terminator.
    static std::wstring message()
    {
        MSDialog*   db = conformDialog_get();
        DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message, 0) : nullptr;
        if (!item)
            return L"<no dialog>";
        MSWChar text[2048] = L"";
        mdlDialog_itemGetValue(nullptr, nullptr, text, db, item->itemIndex, 2047);
        return text;
    }
    static Int32 count(int index) { return gSettings.dialog.tools.scanStats.counts[index]; }
    static const ConformPositionS& position() { return gSettings.conformRun.position; }

    // start, then next until the run is idle: the ids stopped at, in order
    std::vector<UInt64> runToEnd(int maxStops = 20)
    {
        // The run is idle when unmatchedElementId is 0, so a drawing without errors gives an empty
        // list. The limit ends the loop if the run never becomes idle. Since next is called after
        // each id is stored, a call with maxStops 1 returns the first stop but leaves the run
        // already moved on to the second, if there is one.
        std::vector<UInt64> stops;
        conform_start(model);
        while (position().unmatchedElementId && int(stops.size()) < maxStops)
        {
            stops.push_back(position().unmatchedElementId);
            next();
        }
        return stops;
    }
    // Passes the live position in gSettings, not a copy, so the search continues from the current
    // stop and position() shows the new one afterwards.
    void next()
    {
        conform_findNextError(gSettings.featureForest, model, &gSettings.conformRun.position, nullptr, true);
    }
};

namespace fs = std::filesystem;

// The standard is found relative to the test source folder, two levels up, and not to the
// directory the tests are started from.
const fs::path kStandard = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples" / "standard";

// One line of the dialog's match list as plain values, so that whole lists can be compared. A row
// written with just name and score counts as enabled with info 0.
struct MatchRow
{
    std::wstring name, score;
    Int32        info = 0;
    bool         enabled = true;
    bool operator==(const MatchRow& o) const
    {
        return name == o.name && score == o.score && info == o.info && enabled == o.enabled;
    }
};

// GoogleTest finds this through the argument's namespace and uses it in failure messages. Wide
// characters are narrowed one by one, so text outside ASCII will not print faithfully; comparisons
// are unaffected.
inline void PrintTo(const MatchRow& r, std::ostream* os)
{
    *os << std::string(r.name.begin(), r.name.end()) << " [" << std::string(r.score.begin(), r.score.end()) << "] "
        << r.info << (r.enabled ? "" : " disabled");
}

// Runs the engine on tables imported from the example standard's files instead of the forest built
// in code. The rest of the setup and teardown is inherited.
class ExampleStandardRun : public EngineRun
{
public:
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;

    void loadTables() override
    {
        // Points the cache into the test's own folder, and does so before the import.
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        std::strcpy(gSettings.login.Discipline, "Example");
        std::wcscpy(gSettings.config.cDisciplinesDirW, kStandard.wstring().c_str());
        ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                      "ROADS,BUILDINGS", nullptr, L"Example", 0, false));
        // Drops any boxes shown during the import, so tests count just those raised by the run.
        hostTesting::clearMessageBoxes();
    }
    // The imported forest and table list were created for this fixture, so both are destroyed
    // here, unlike in the base class, where the forest belongs to a member.
    void dropTables() override
    {
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        gSettings.login = savedLogin;
    }

    // the first feature node of that name in the loaded tables, null when none
    static QXLIB_SYMBOLOGYFEATURE* featureNamed(const char* name)
    {
        QXLIB_SYMBOLOGYFEATURE* found = nullptr;
        struct Look
        {
            const char*              name;
            QXLIB_SYMBOLOGYFEATURE** found;
        } look{name, &found};
        // The walk takes a plain function and one untyped argument, so the name and the result
        // travel in a small struct. The callback returns 0 even after a match, and the null test
        // is what keeps the first node when a name occurs more than once.
        featureTable_modifyFeatureList(gSettings.featureForest, [](QXLIB_SYMBOLOGYFEATURE* node, void* arg) {
            Look* l = static_cast<Look*>(arg);
            if (!*l->found && std::strcmp(node->dialog.cNameA, l->name) == 0)
                *l->found = node;
            return 0;
        }, &look);
        return found;
    }

    static Int32 featureId(const char* name)
    {
        // Stays -1 when no node has the name. With no guard in the callback, a name that occurs
        // more than once yields the id of the last node visited.
        Int32 id = -1;
        struct Look
        {
            const char* name;
            Int32*      id;
        } look{name, &id};
        featureTable_modifyFeatureList(gSettings.featureForest, [](QXLIB_SYMBOLOGYFEATURE* node, void* arg) {
            Look* l = static_cast<Look*>(arg);
            if (std::strcmp(node->dialog.cNameA, l->name) == 0)
                *l->id = node->iId;
            return 0;
        }, &look);
        return id;
    }

    // Reads the name from cell 0, the score from cell 1 and the info number from field 0 of the
    // name cell. A missing list gives no rows, and a null string becomes an empty one, so neither
    // has to be handled by the caller.
    static std::vector<MatchRow> rows()
    {
        ListModel* list = nullptr;
        conformDialog_getMatchesPtrs(nullptr, nullptr, &list);
        std::vector<MatchRow> out;
        for (int i = 0; list && i < mdlListModel_getRowCount(list); ++i)
        {
            ListRow*       row = mdlListModel_getRowAtIndex(list, i);
            ListCell*      name = mdlListRow_getCellAtIndex(row, 0);
            const MSWChar* score = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 1));
            MatchRow       r;
            r.name = mdlListCell_getStringValue(name) ? mdlListCell_getStringValue(name) : L"";
            r.score = score ? score : L"";
            mdlListCell_getInfoField(name, 0, &r.info);
            r.enabled = mdlListRow_isEnabled(row);
            out.push_back(r);
        }
        return out;
    }
};

// Searching backwards from index 0 can match just at the start, so the rest of the text is not
// scanned.
inline bool beginsWith(const std::wstring& text, const std::wstring& head) { return text.rfind(head, 0) == 0; }
inline bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    // The size test must come first: for "ab" and tail "abc" the subtraction 2 - 3 would wrap to a
    // huge unsigned offset and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}


// The six-element drawing of the main road with a second KERB weight-4 line after the
// shape, and a logged-in user holding the Conform (0x8) and suggest (0x4) rights. The run
// stops at heavy, then at shape, then at heavy2.
class CommandsRun : public ExampleStandardRun
{
public:
    static constexpr UInt32 RIGHT_SUGGEST = 0x4;
    static constexpr UInt32 RIGHT_CONFORM = 0x8;

    // File positions returned by the adds, not element ids; use idAt to compare them with what
    // runToEnd returns.
    UInt32 kerbLine = 0, centreLine = 0, heavy = 0, door = 0, label = 0, shape = 0, heavy2 = 0;

    void SetUp() override
    {
        ExampleStandardRun::SetUp();
        // A fatal assertion in the base setup returns from that function alone, so this one has to
        // stop by itself or it would add elements to a half-built drawing.
        if (HasFatalFailure())
            return;
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = RIGHT_CONFORM | RIGHT_SUGGEST;
        // The adds are in file order, which gives the order of the stops. This line and heavy
        // share level KERB and colour 3 and differ in weight, 2 against 4, and the run stops at
        // the second one.
        kerbLine = addLine(kerb, 3, 2);
        centreLine = addLine(cl, 0, 0);
        heavy = addLine(kerb, 3, 4);
        door = addDoor();
        label = addText(L"Main St", text);
        shape = addShape(foo);
        // Starts at x = 5000, clear of the other lines, which end at 1050 or before.
        heavy2 = addLine(kerb, 3, 4, 5000);
    }
};

} // namespace conformenginetest
