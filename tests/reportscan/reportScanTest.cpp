// The report's element scan of one model: what its lists hold and how they are written,
// grouped and refused, the stops it ends on, the large-orphan-cell question and the abort.
#include <map>
#include "db/dbFixture.h"
#include "mainHooks.h"
#include "mdlCExpr.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxDialogMsgBoxHooks.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "reports/reportFixture.h"
#include "comSymbRead.h"
#include "featureCreate.h"
#include "reportLog.h"
#include "reportScan.h"
#include "tests/common/conformRunFixture.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace reportscantest {

using conformenginetest::ExampleStandardRun;
namespace fs = std::filesystem;

using Row = std::map<std::wstring, std::wstring>;

std::basic_string<TChar> T(const std::wstring& text)
{
    std::vector<TChar> out(4 * text.size() + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out.data();
}

std::vector<std::wstring> column(const std::vector<Row>& rows, const std::wstring& name)
{
    std::vector<std::wstring> out;
    for (const Row& r : rows)
        out.push_back(r.count(name) ? r.at(name) : L"<missing>");
    return out;
}

/* The example standard's tables loaded, the add-in's dialogs at hand (the questions are its
   boxes) and a report "7" stored as native XML files; a graphical run. */
class Scan : public ExampleStandardRun
{
public:
    // the element at pos read whole, as the report scan reads it
    bool readWhole(UInt32 pos, QXLIB_ELEMENTSYMBOLOGY* record, UInt64* id)
    {
        MSElementDescr* dscr = nullptr;
        if (!mdlElmdscr_read(&dscr, pos, model, 0, nullptr))
            return false;
        comSymb_readWholeFromElement(dscr, &dscr->el, pos, model, record, QXSYMB_READ_ALL);
        *id = mdlElement_getID(&dscr->el);
        mdlElmdscr_freeAll(&dscr);
        return true;
    }

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"REPORTSCANTEST", &mdlAppResources);
            hostTesting::setCurrentApplication(app);
            ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
        }
        ExampleStandardRun::SetUpTestSuite();
    }

    std::unique_ptr<reporttest::ReportSettings> settings;
    std::wstring report = L"7";
    int          fileErrors = 0;
    UInt32       numErrors = 0, numPassed = 0;
    bool         aborted = false;
    UInt32       kerbLine = 0, centreLine = 0, heavy = 0, door = 0, label = 0, shape = 0, heavy2 = 0;

    void SetUp() override
    {
        ExampleStandardRun::SetUp();
        if (HasFatalFailure())
            return;
        settings = std::make_unique<reporttest::ReportSettings>(dir / "reports");
        gSettings.iNonGraphical = 0;
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        r.detail.error.iElementID = 1;
        r.summary.error.iElementLevel = r.summary.error.iLineWeight = 1;
        r.summary.feature.iFullPath = 1;
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        hostTesting::setPumpObserver(nullptr);
        hostTesting::clearScript();
        mdlSystem_extendedAbortEnable(false);
        settings.reset();
        ExampleStandardRun::TearDown();
    }

    // the six-element drawing of the main road, with a second heavy kerb line after the shape
    void drawing()
    {
        kerbLine = addLine(kerb, 3, 2);
        centreLine = addLine(cl, 0, 0);
        heavy = addLine(kerb, 3, 4);
        door = addDoor();
        label = addText(L"Main St", text);
        shape = addShape(foo);
        heavy2 = addLine(kerb, 3, 4, 5000);
    }

    std::wstring table(int kind) const
    {
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, report.c_str(), kind);
        return name;
    }
    // the kind's document opened afresh with its column names
    virtual void open(int kind)
    {
        reportXMl_destroyDomRefAndRootNode(kind);
        std::wstring name = table(kind);
        ASSERT_EQ(0, reportXml_initDomRefAndRootNode(kind, name.data(), true));
        switch (kind)
        {
        case 2: ASSERT_EQ(0, report_createDetailedErrorTable(nullptr, name.c_str())); break;
        case 4: ASSERT_EQ(0, report_createErrorSummaryTable(nullptr, name.c_str())); break;
        default: ASSERT_EQ(0, report_createFeatureSummaryTable(nullptr, name.c_str())); break;
        }
    }
    void openLists()
    {
        const DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        for (auto [on, kind] : {std::pair{r.iAllErrors, 2}, {r.iErrorSummary, 4}, {r.iFeatureSummary, 8}})
            if (on)
                open(kind);
    }
    std::wstring designText = L"plan.dgn";   // every row's design-file text
    int scan(const WChar* levels = nullptr, bool clipByBorder = false)
    {
        fileErrors = 0;
        numErrors = numPassed = 0;
        aborted = false;
        return report_scanModel(model, T(report).c_str(), T(L"Roads 7").c_str(), &fileErrors, &numErrors, &numPassed,
                                nullptr, nullptr, clipByBorder, &aborted, designText.c_str(), levels, 0, 1);
    }
    // the rows of the kind's file, by column name
    virtual std::vector<Row> rows(int kind)
    {
        const std::wstring name = table(kind);
        EXPECT_EQ(0, reportXml_exportFile(name.c_str(), reporttest::document(kind), false));
        const fs::path path = dir / "reports" / "Rep" / (name + L".xml");
        std::vector<reporttest::Column> columns = reporttest::templateColumns(path);
        std::vector<Row> out;
        for (const auto& values : reporttest::readRows(path))
        {
            Row row;
            for (size_t i = 0; i < values.size() && i < columns.size(); ++i)
                row[columns[i].name] = values[i];
            out.push_back(row);
        }
        return out;
    }
    // The three lists' rows and the counts of a scan whose memo finds alike elements once
    // ([0]) and of one that searches for every element ([1]: every feature then compares the
    // library's date, which only a cell's comparison reads).
    struct Scanned
    {
        std::vector<Row> rows[3];
        UInt32           passed = 0, errors = 0;
        bool operator==(const Scanned& o) const
        {
            return passed == o.passed && errors == o.errors && std::equal(rows, rows + 3, o.rows);
        }
    };
    void scanBothWays(Scanned (&byScan)[2])
    {
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        r.iAllErrors = r.iErrorSummary = r.iFeatureSummary = 1;
        r.detail.error.iElementType = r.detail.error.iFullDescription = r.detail.error.iFilePos = 1;
        r.summary.feature.iElementLevel = r.summary.feature.iElementType = 1;
        std::vector<QXLIB_SYMBOLOGYFEATURE*> features;
        featureTable_modifyFeatureList(gSettings.featureForest, [](QXLIB_SYMBOLOGYFEATURE* node, void* out) {
            if (!node->dialog.checks.iCellLibraryDate)
                static_cast<std::vector<QXLIB_SYMBOLOGYFEATURE*>*>(out)->push_back(node);
            return 0;
        }, &features);
        ASSERT_FALSE(features.empty());
        struct Restore
        {
            std::vector<QXLIB_SYMBOLOGYFEATURE*>& features;
            ~Restore()
            {
                for (QXLIB_SYMBOLOGYFEATURE* f : features)
                    f->dialog.checks.iCellLibraryDate = 0;
            }
        } restore{features};
        for (int searched : {0, 1})
        {
            SCOPED_TRACE(searched ? "every element searched" : "alike elements found once");
            for (QXLIB_SYMBOLOGYFEATURE* f : features)
                f->dialog.checks.iCellLibraryDate = searched;
            report = searched ? L"8" : L"7";
            openLists();
            ASSERT_EQ(0, scan());
            byScan[searched].passed = numPassed;
            byScan[searched].errors = numErrors;
            byScan[searched].rows[0] = rows(2);
            byScan[searched].rows[1] = rows(4);
            byScan[searched].rows[2] = rows(8);
        }
    }
    std::wstring idText(UInt32 pos) { return std::to_wstring(idAt(pos)); }
    // the feature's full path name as the rows show it
    static std::wstring fullName(const char* feature)
    {
        char name[REPORT_LIST_NAME_SIZE] = "";
        if (QXLIB_SYMBOLOGYFEATURE* f = featureNamed(feature))
            feature_buildFullPathNameAN(name, f, true, false, REPORT_LIST_NAME_SIZE);
        return std::wstring(name, name + std::strlen(name));
    }
    // answers the OK/Cancel box (title, text kept) as a user would
    static void answerBox(int answer, bool toggle, std::vector<std::wstring>* texts)
    {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [=](MSDialog*) {
            if (texts)
                texts->push_back(std::wstring(QXLIB_DIALOG_msgBoxState.title) + L"|" +
                                 QXLIB_DIALOG_msgBoxState.message);
            if (toggle)
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1,
                                          L"1");
            if (answer == ACTIONBUTTON_OK)
                hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
            else
                hostTesting::closeDialog(QXLIB_DIALOGID_MsgBoxRadio, ACTIONBUTTON_CANCEL);
        });
    }
};

TEST_F(Scan, ErrorListsHoldTheUnmatchedElementsInFileOrder)
{
    drawing();
    gSettings.dialog.report.iAllErrors = gSettings.dialog.report.iErrorSummary = 1;
    openLists();
    ASSERT_EQ(0, scan());

    EXPECT_EQ((std::vector<std::wstring>{idText(heavy), idText(shape), idText(heavy2)}),
              column(rows(2), L"Element_ID"));
    // the two heavy kerb lines share a row, in the order first found
    std::vector<Row> summary = rows(4);
    EXPECT_EQ((std::vector<std::wstring>{L"KERB", L"FOO"}), column(summary, L"MSLevel"));
    EXPECT_EQ((std::vector<std::wstring>{L"2", L"1"}), column(summary, L"Num_Errors"));
    EXPECT_EQ(3, fileErrors);
    EXPECT_EQ(3u, numErrors);
    EXPECT_EQ(4u, numPassed);   // kerb, centre line, door and label
    EXPECT_FALSE(aborted);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(Scan, RowsShowTheElementAsReadOutsideTheScan)
{
    drawing();
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = gSettings.dialog.report.detail.error;
    e.iFeatureType = e.iElementType = e.iElementLevel = e.iLineColour = e.iLineWeight = e.iLineStyle = 1;
    e.iTextSize = e.iCellName = e.iTextStyle = e.iTextHeight = e.iTextFont = e.iComponentCount = 1;
    e.iSymbologyDescription = e.iFullDescription = e.iPartialDescription = 1;
    e.iXCoord = e.iYCoord = e.iFilePos = e.iElementID = 1;
    gSettings.dialog.report.iAllErrors = 1;
    open(2);
    ASSERT_EQ(0, scan());
    const std::vector<Row> scanned = rows(2);

    // the same elements read on their own and written by the row writer
    report = L"8";
    open(2);
    auto record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    for (UInt32 pos : {heavy, shape, heavy2})
    {
        MSElementDescr* dscr = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&dscr, pos, model, 0, nullptr));
        ASSERT_EQ(0, qxSymb_readFromElement(dscr, &dscr->el, pos, model, record.get()));
        EXPECT_EQ(0, reportLog_unmatchedFeature(T(report).c_str(), T(L"plan.dgn").c_str(), record.get(), nullptr, pos,
                                                mdlElement_getID(&dscr->el), model, nullptr, nullptr, 1, nullptr,
                                                nullptr, 2));
        mdlElmdscr_freeAll(&dscr);
    }
    EXPECT_EQ(rows(2), scanned);
}

// A stop's record is cleared only where the record before it was set: cells and texts (many
// words set) before the unmatched lines and shape (few) leave nothing of themselves in their
// rows, whether the engine stops at the unmatched elements alone or, with the feature summary,
// at every element.
TEST_F(Scan, EachStopsRowsShowItsOwnElementAfterLargerRecords)
{
    std::vector<UInt32> unmatched;
    addDoor();
    addText(L"Main St", text);
    unmatched.push_back(addLine(kerb, 3, 4));
    addDoor();
    unmatched.push_back(addShape(foo));
    addText(L"Main St", text);
    unmatched.push_back(addLine(kerb, 3, 4, 5000));
    DICTIONARY_SETTINGS_REPORT&              r = gSettings.dialog.report;
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = r.detail.error;
    e.iFeatureType = e.iElementType = e.iElementLevel = e.iLineColour = e.iLineWeight = e.iLineStyle = 1;
    e.iTextSize = e.iCellName = e.iTextStyle = e.iTextHeight = e.iTextFont = e.iComponentCount = 1;
    e.iSymbologyDescription = e.iFullDescription = e.iPartialDescription = 1;
    e.iXCoord = e.iYCoord = e.iFilePos = e.iElementID = 1;
    r.iAllErrors = 1;
    for (Int32 summary : {0, 1})
    {
        SCOPED_TRACE(summary ? "stopping at every element" : "stopping at the unmatched elements");
        r.iFeatureSummary = summary;
        report = L"7";
        openLists();
        ASSERT_EQ(0, scan());
        const std::vector<Row> scanned = rows(2);

        report = L"8";
        open(2);
        auto record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        for (UInt32 pos : unmatched)
        {
            UInt64 id = 0;
            ASSERT_TRUE(readWhole(pos, record.get(), &id));
            EXPECT_EQ(0, reportLog_unmatchedFeature(T(report).c_str(), T(L"plan.dgn").c_str(), record.get(), nullptr,
                                                    pos, id, model, nullptr, nullptr, 1, nullptr, nullptr, 2));
        }
        EXPECT_EQ(rows(2), scanned);
        EXPECT_EQ(unmatched.size(), scanned.size());
    }
}

// Elements alike but for their place have one first match, which the scan finds once for
// them while no feature of their type compares their place: the rows and counts equal those
// of a scan that searches for every element (every feature then compares the library's
// date, which only a cell's comparison reads; the drawing has no cell).
TEST_F(Scan, AlikeElementsFindTheFeaturesEveryElementsSearchFinds)
{
    for (int i = 0; i < 3; ++i)
    {
        const double x = 1000.0 * i;
        addLine(kerb, 3, 2, x);
        addLine(kerb, 3, 4, x);
        addLine(cl, 0, 0, x);
        addText(L"Main St", text);
        addShape(foo);
    }
    Scanned byScan[2];
    scanBothWays(byScan);
    EXPECT_EQ(9u, byScan[0].passed);
    EXPECT_EQ(6u, byScan[0].errors);
    EXPECT_EQ(byScan[1], byScan[0]);
    const std::vector<std::wstring> names = column(byScan[0].rows[2], L"Full_Name");
    EXPECT_EQ((std::vector<std::wstring>{fullName("Kerb"), L"***UNKNOWN***", fullName("Centre Line"),
                                         fullName("Label"), L"***UNKNOWN***"}),
              names);
    EXPECT_EQ(std::vector<std::wstring>(5, L"3"), column(byScan[0].rows[2], L"Num_Found"));
}

// More keys than the scan's memo holds: at its bound every key is forgotten and found again
// (the last lines are alike the first but for their place), and the rows and counts still
// equal those of a scan that searches for every element.
TEST_F(Scan, MoreAlikeElementsThanTheMemoHoldsFindWhatEveryElementsSearchFinds)
{
    for (UInt32 weight = 0; weight < 17; ++weight)
        for (UInt32 colour = 0; colour < 256; ++colour)
            addLine(kerb, colour, weight);
    for (UInt32 colour = 0; colour < 8; ++colour)
        addLine(kerb, colour, 0, 5000);
    Scanned byScan[2];
    scanBothWays(byScan);
    EXPECT_EQ(17u * 256 + 8, byScan[0].passed + byScan[0].errors);
    EXPECT_EQ(byScan[1], byScan[0]);
}

// The scan groups a summary through an index of its entries and keeps an individual error's
// symbology packed: the rows equal those written from whole feature records of the same
// elements, and those of a summary grouped by walking every entry.
TEST_F(Scan, IndexedAndPackedListsWriteTheRowsOfAPlainList)
{
    // unmatched lines and shapes, symbologies repeated out of order and in different places
    std::vector<UInt32> placed;
    for (int i = 0; i < 24; ++i)
        placed.push_back(i % 5 == 4 ? addShape(foo)
                                    : addLine(i % 2 ? foo : kerb, UInt32(3 + i % 3), UInt32(4 + i % 4), 100.0 * i));
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = r.iErrorSummary = 1;
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = r.detail.error;
    e.iElementType = e.iElementLevel = e.iLineColour = e.iLineWeight = e.iFullDescription = 1;
    e.iXCoord = e.iYCoord = e.iFilePos = 1;
    r.summary.error.iLineColour = 1;
    r.summary.error.iLineWeight = 0;
    for (Int32 groupBy : {0, 1})
    {
        SCOPED_TRACE("groupBy " + std::to_string(groupBy));
        r.summary.error.groupBy.iType = groupBy;
        report = L"7";
        openLists();
        ASSERT_EQ(0, scan());
        ASSERT_EQ(24u, numErrors);
        const std::vector<Row> errors = rows(2), summary = rows(4);
        ASSERT_EQ(24u, errors.size());
        // pinned, in the order first found: by the whole symbology, the lines of one level,
        // colour and weight share a row and so do the four shapes; by the columns shown
        // (level and colour; the type is kept), lines of one level and colour
        const std::vector<std::wstring> pinned =
            groupBy ? std::vector<std::wstring>{L"4", L"3", L"3", L"3", L"4", L"4", L"3"}
                    : std::vector<std::wstring>{L"2", L"2", L"1", L"2", L"4", L"2", L"2", L"1", L"2", L"2", L"2", L"1",
                                                L"1"};
        EXPECT_EQ(pinned, column(summary, L"Num_Errors"));

        // the individual errors written from whole feature records, the summary grouped by
        // walking every entry of a list
        report = L"8";
        openLists();
        auto record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        auto whole = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
        QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0);
        const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
        ASSERT_FALSE(scale.UseScale);
        for (UInt32 pos : placed)
        {
            UInt64 id = 0;
            ASSERT_TRUE(readWhole(pos, record.get(), &id));
            featureDefine_featureFromSymbology(whole.get(), record.get());
            EXPECT_EQ(0, reportLog_unmatchedFeature(T(report).c_str(), T(L"plan.dgn").c_str(),
                                                    &whole->dialog.required, nullptr, pos, id, model, nullptr,
                                                    nullptr, 1, nullptr, nullptr, 2));
            ASSERT_EQ(0, report_addFeatureToList(list, record.get(), nullptr, pos, id, model, 1, 4, false, 1.0,
                                                 nullptr, nullptr));
            // what the entries hold is theirs: the record read next does not change them
            std::memset(record.get(), 0x5A, sizeof *record);
        }
        REPORT_WRITER_Context context{};
        std::wcscpy(context.report, report.c_str());
        std::wcscpy(context.designFile, L"plan.dgn");
        context.kind = 4;
        context.model = model;
        r.iNumEntries = qxList_getSize(list);
        r.bResetCounter = true;
        qxList_processMembers(list, report_logFeatureFunc, &context);
        report_destroyList(&list);
        EXPECT_EQ(nullptr, list);
        EXPECT_EQ(errors, rows(2));
        EXPECT_EQ(summary, rows(4));
    }
}

// An entry keeps its record packed as runs of zero words and the words between them, found
// many words at a time: every record comes back byte for byte, whatever words are set, at the
// record's ends and on either side of the blocks the packing tests at once.
TEST(PackedEntries, EveryRecordComesBackByteForByte)
{
    constexpr size_t words = sizeof(QXLIB_ELEMENTSYMBOLOGY) / 8;
    std::vector<std::vector<size_t>> patterns = {
        {},
        {0},
        {words - 1},
        {0, words - 1},
        {15, 16},
        {31, 32, 33},
        {63, 64, 95, 96, 127, 128},
        {words - 14, words - 13, words - 12},   // the tail past the last whole block
        {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
    };
    std::vector<size_t> every(words), someRuns;
    for (size_t w = 0; w < words; ++w)
        every[w] = w;
    patterns.push_back(every);
    for (size_t w = 3; w < words; w += 37)
        for (size_t k = 0; k < w % 7; ++k)
            if (w + k < words)
                someRuns.push_back(w + k);
    patterns.push_back(someRuns);

    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0);
    std::vector<std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY>> records;
    for (const std::vector<size_t>& set : patterns)
    {
        records.push_back(std::make_unique<QXLIB_ELEMENTSYMBOLOGY>());
        auto* bytes = reinterpret_cast<unsigned char*>(records.back().get());
        std::memset(bytes, 0, sizeof(QXLIB_ELEMENTSYMBOLOGY));
        for (size_t w : set)
            for (size_t b = 0; b < 8; ++b)
                // a word with a single byte set, in each byte's place in turn
                bytes[8 * w + b] = b == (w + records.size()) % 8 ? UInt8(1 + w % 251) : 0;
        ASSERT_EQ(0, report_addFeatureToList(list, records.back().get(), nullptr, 0, 0, nullptr, 1, 2, false, 1.0,
                                             nullptr, nullptr));
    }
    ASSERT_EQ(int(patterns.size()), qxList_getSize(list));
    auto scratch = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    auto feature = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    for (int i = 0; i < qxList_getSize(list); ++i)
    {
        SCOPED_TRACE("pattern " + std::to_string(i));
        const auto* entry = static_cast<const REPORT_LIST_Entry*>(qxList_getMemberByIndex(list, i + 1));
        std::memset(scratch.get(), 0x5A, sizeof *scratch);
        const QXLIB_ELEMENTSYMBOLOGY* back = report_entrySymbology(entry, scratch.get());
        ASSERT_NE(nullptr, back);
        // the entry holds the record as its feature takes it
        featureDefine_comparedFeatureFromSymbology(feature.get(), records[size_t(i)].get());
        EXPECT_EQ(0, std::memcmp(back, &feature->dialog.required, sizeof *back));
    }
    report_destroyList(&list);
}

// Both summaries remember, for elements alike but for their place, the first entry they
// matched and the entries they matched none of: the rows equal those of plain lists, which
// compare every element with every entry, whether the rows group by the whole symbology or
// by the columns shown and at a drawing scale or not. Alike elements come back after entries
// made since (the one their first made among them) and between elements that differ from
// them in one field.
TEST_F(Scan, SummariesRememberingAlikeElementsGroupAsPlainListsDo)
{
    // none conforms: the feature summary names them all unknown
    std::vector<UInt32> placed;
    for (int i = 0; i < 30; ++i)
    {
        const double x = 100.0 * i;
        switch (i % 6)
        {
        case 0: placed.push_back(addLine(foo, 3, 4, x)); break;
        case 1: placed.push_back(addLine(kerb, UInt32(4 + i % 4), 4, x)); break;
        case 2: placed.push_back(addShape(foo)); break;
        case 3: placed.push_back(addText(i % 4 == 1 ? L"Main St" : L"Elm Rd", foo)); break;
        case 4: placed.push_back(addLine(foo, 3, UInt32(5 + i % 3), x)); break;
        default: placed.push_back(addLine(kerb, 5, 4, x)); break;
        }
    }
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iErrorSummary = r.iFeatureSummary = 1;
    r.summary.error.iLineColour = 1;
    r.summary.error.iLineWeight = 0;
    r.summary.feature.iElementLevel = 1;
    r.summary.feature.iTextSize = 1;
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    struct Restore
    {
        DICTIONARY_SETTINGS_DRAWINGSCALE& scale;
        DICTIONARY_SETTINGS_DRAWINGSCALE  saved;
        ~Restore() { scale = saved; }
    } restore{scale, scale};
    const struct
    {
        Int32 groupBy;
        bool  drawingScale;
    } cases[] = {{0, false}, {1, false}, {0, true}, {1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("groupBy " + std::to_string(c.groupBy) + (c.drawingScale ? ", at a drawing scale" : ""));
        r.summary.error.groupBy.iType = r.summary.feature.groupBy.iType = c.groupBy;
        scale.UseScale = c.drawingScale;
        scale.ActiveScale = c.drawingScale ? 20.0 : 1.0;
        report = L"7";
        openLists();
        ASSERT_EQ(0, scan());
        ASSERT_EQ(UInt32(placed.size()), numErrors);
        const std::vector<Row> errorSummary = rows(4), featureSummary = rows(8);
        EXPECT_LT(errorSummary.size(), placed.size());
        EXPECT_LT(featureSummary.size(), placed.size());

        report = L"8";
        openLists();
        auto                  record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        QXLIB_LINKEDLISTNODE* lists[] = {qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0),
                                         qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0)};
        for (UInt32 pos : placed)
        {
            UInt64 id = 0;
            ASSERT_TRUE(readWhole(pos, record.get(), &id));
            ASSERT_EQ(0, report_addFeatureToList(lists[0], record.get(), nullptr, pos, id, model, 1, 4,
                                                 scale.UseScale, scale.ActiveScale, nullptr, nullptr));
            ASSERT_EQ(0, report_addFeatureToList(lists[1], record.get(), "***UNKNOWN***", pos, id, model, 1, 8,
                                                 scale.UseScale, scale.ActiveScale, nullptr, nullptr));
        }
        for (int k = 0; k < 2; ++k)
        {
            REPORT_WRITER_Context context{};
            std::wcscpy(context.report, report.c_str());
            std::wcscpy(context.designFile, L"plan.dgn");
            context.kind = k ? 8 : 4;
            context.model = model;
            r.iNumEntries = qxList_getSize(lists[k]);
            r.bResetCounter = true;
            qxList_processMembers(lists[k], report_logFeatureFunc, &context);
            report_destroyList(&lists[k]);
        }
        EXPECT_EQ(errorSummary, rows(4));
        EXPECT_EQ(featureSummary, rows(8));
    }
}

TEST_F(Scan, FeatureSummaryAloneListsEveryElement)
{
    drawing();
    gSettings.dialog.report.iFeatureSummary = 1;
    openLists();
    ASSERT_EQ(0, scan());

    std::vector<Row> features = rows(8);
    // conforming elements under their feature, the others unknown; equal elements share a row
    EXPECT_EQ((std::vector<std::wstring>{fullName("Kerb"), fullName("Centre Line"), L"***UNKNOWN***",
                                         fullName("Door"), column(features, L"Full_Name").at(4), L"***UNKNOWN***"}),
              column(features, L"Full_Name"));
    EXPECT_NE(L"***UNKNOWN***", column(features, L"Full_Name").at(4));   // the label conforms
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"1", L"2", L"1", L"1", L"1"}), column(features, L"Num_Found"));
    EXPECT_EQ(3u, numErrors);
    EXPECT_EQ(3, fileErrors);
    EXPECT_EQ(4u, numPassed);
    // the error lists are off: nothing was opened or written for them
    EXPECT_EQ(nullptr, reporttest::document(2));
}

// With the feature summary on, the engine matches nothing and the report reads every stop
// whole itself; without it the engine matches and the report reads only the unmatched. The
// error rows agree: each shows its own element, never the one read before it.
TEST_F(Scan, ErrorRowsAgreeWhetherTheReportOrTheEngineFindsTheFeatures)
{
    drawing();
    const UInt32 text2 = addText(L"Side St", foo);   // unmatched, after the heavy line: its own sizes and font
    addDoor();                  // a conforming cell between two unmatched lines
    addLine(kerb, 3, 4, 9000);
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = gSettings.dialog.report.detail.error;
    e.iFeatureType = e.iElementType = e.iElementLevel = e.iLineColour = e.iLineWeight = e.iLineStyle = 1;
    e.iTextSize = e.iCellName = e.iTextStyle = e.iTextHeight = e.iTextFont = e.iComponentCount = 1;
    e.iFullDescription = e.iFilePos = e.iElementID = 1;
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = 1;
    std::vector<Row> byList[2];
    for (Int32 summary : {0, 1})
    {
        SCOPED_TRACE("feature summary " + std::to_string(summary));
        r.iFeatureSummary = summary;
        report = summary ? L"9" : L"8";
        openLists();
        ASSERT_EQ(0, scan());
        byList[summary] = rows(2);
        EXPECT_EQ(5u, numErrors);
        EXPECT_EQ(5u, numPassed);
    }
    EXPECT_EQ(byList[0], byList[1]);
    ASSERT_EQ(5u, byList[1].size());
    // the text's row is its own, not that of the line read before it
    EXPECT_NE(byList[1][2].at(L"Full_Description"), byList[1][3].at(L"Full_Description"));
    EXPECT_EQ(idText(text2), byList[1][3].at(L"Element_ID"));
}

TEST_F(Scan, SummaryRowsGroupByTheColumnsTheyShow)
{
    addLine(kerb, 3, 4);
    addLine(kerb, 3, 5, 2000);   // differs in its weight alone
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iErrorSummary = 1;
    const struct
    {
        Int32 groupBy, weightColumn;
        std::vector<std::wstring> counts;
    } cases[] = {
        {1, 0, {L"2"}},         // grouped by the shown columns: one row
        {0, 0, {L"1", L"1"}},   // grouped by the whole symbology
        {1, 1, {L"1", L"1"}},   // the weight is shown: rows differ in it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("groupBy " + std::to_string(c.groupBy) + ", weight column " + std::to_string(c.weightColumn));
        r.summary.error.groupBy.iType = c.groupBy;
        r.summary.error.iLineWeight = c.weightColumn;
        open(4);
        ASSERT_EQ(0, scan());
        EXPECT_EQ(c.counts, column(rows(4), L"Num_Errors"));
        EXPECT_EQ(2u, numErrors);
    }
}

TEST_F(Scan, AnEngineStoppingTwiceAtOneElementEndsTheModel)
{
    drawing();
    // an element without an id is never passed over as the one stopped at last
    UInt8* record = hostTesting::recordBytes(model, heavy);
    ASSERT_NE(nullptr, record);
    std::memset(record + 16, 0, 8);
    gSettings.dialog.report.iAllErrors = 1;
    openLists();
    // a scan that keeps stopping there is ended by the abort key instead of hanging the test
    gSettings.iNonGraphical = 1;
    mdlSystem_extendedAbortEnable(true);
    const UInt32 start = hostTesting::pumpCount();
    hostTesting::setPumpObserver([start](UInt32 pumps) {
        if (pumps > start + 1000)
            hostTesting::raiseAbort(true);
    });
    ASSERT_EQ(0, scan());
    EXPECT_EQ((std::vector<std::wstring>{L"0"}), column(rows(2), L"Element_ID"));
    EXPECT_EQ(1u, numErrors);   // counted once; the model's scan ended there
}

TEST_F(Scan, ALargeOrphanCellAsksAfter200ComponentsThenEvery300)
{
    gSettings.config.bAllowUnknownConformingCells = 1;
    gSettings.config.bCheckCellComponents = 0;
    std::vector<MSElement> parts;
    for (int i = 0; i < 1000; ++i)
        parts.push_back(lineElm(foo, 0, 0, i));
    const UInt32 cell = addCell(L"", foo, parts);
    addLine(kerb, 3, 4);
    gSettings.dialog.report.iErrorSummary = 1;
    gSettings.dialog.report.summary.error.groupBy.iType = 1;   // one row for the components, one for the line
    const std::wstring first =
        L"Quillmarsh|Quillmarsh has detected a large Orphan cell (with 1000 components at file pos: " +
        std::to_wstring(cell) + L") containing more than 201 errors.";
    const struct
    {
        bool graphical;
        std::vector<std::pair<int, bool>> answers;   // per question: the button, the check box
        size_t questions;
        UInt32 errors;
    } cases[] = {
        {true, {{ACTIONBUTTON_OK, false}, {ACTIONBUTTON_CANCEL, false}}, 2, 501 + 1},   // Cancel skips the rest
        {true, {{ACTIONBUTTON_CANCEL, false}}, 1, 201 + 1},
        {true, {{ACTIONBUTTON_OK, true}}, 1, 1000 + 1},   // "Do not show me again." for this scan
        {false, {}, 0, 1000 + 1},                          // nobody to ask
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.questions) + " questions" + (c.graphical ? "" : ", non-graphical"));
        gSettings.iNonGraphical = c.graphical ? 0 : 1;
        hostTesting::clearMessageBoxes();
        std::vector<std::wstring> texts;
        for (auto [answer, toggle] : c.answers)
            answerBox(answer, toggle, &texts);
        open(4);
        ASSERT_EQ(0, scan());
        hostTesting::clearScript();
        ASSERT_EQ(c.questions, texts.size());
        if (!texts.empty())
        {
            EXPECT_EQ(first, texts[0].substr(0, first.size()));
        }
        if (texts.size() > 1)
        {
            EXPECT_NE(std::wstring::npos, texts[1].find(L"containing more than 501 errors"));
        }
        EXPECT_EQ(c.errors, numErrors);
        // the line after the cell is reached in every case
        EXPECT_EQ((std::vector<std::wstring>{std::to_wstring(c.errors - 1), L"1"}), column(rows(4), L"Num_Errors"));
    }
}

TEST_F(Scan, AListRefusedAtTheMaximumWritesNothingOfItself)
{
    for (int i = 0; i < 60; ++i)
        addLine(kerb, 3, 4, 100.0 * i);
    gSettings.config.iReportMaxLoggable = 50;
    gSettings.config.bReportPromptMaxLog = 1;
    gSettings.dialog.prompts.disabled.iMaxLoggableErrors = 0;
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = r.iErrorSummary = r.iFeatureSummary = 1;
    openLists();
    std::vector<std::wstring> texts;
    answerBox(ACTIONBUTTON_CANCEL, false, &texts);
    ASSERT_EQ(0, scan());
    // only the individual errors reach 50 entries: the summaries group the equal lines
    ASSERT_EQ(1u, texts.size());
    EXPECT_NE(std::wstring::npos, texts[0].find(L"There are 60 entries to write to the report: 'Roads 7'"));
    EXPECT_TRUE(rows(2).empty());
    // the lists written before and after it
    EXPECT_EQ((std::vector<std::wstring>{L"60"}), column(rows(8), L"Num_Found"));
    EXPECT_EQ((std::vector<std::wstring>{L"60"}), column(rows(4), L"Num_Errors"));
    EXPECT_EQ(60u, numErrors);
}

TEST_F(Scan, AbortAsksInGraphicalRunsAndKeepsWhatWasFound)
{
    drawing();
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iFeatureSummary = 1;   // a stop at every element
    const struct
    {
        bool   graphical;
        int    answer;   // 0: no question
        int    result;
        size_t rows;
    } cases[] = {
        {true, ACTIONBUTTON_YES, QX_ERROR, 1},   // the rows found so far are written
        {true, ACTIONBUTTON_NO, 0, 6},
        {false, 0, QX_ERROR, 1},                 // no question without a user
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.graphical ? "graphical" : "non-graphical") + " " + std::to_string(c.answer));
        gSettings.iNonGraphical = c.graphical ? 0 : 1;
        r.biAbortReport = false;
        hostTesting::clearMessageBoxes();
        if (c.answer)
            hostTesting::pushAnswer(c.answer);
        open(8);
        // the abort key, pressed while the first stop's messages are looked at
        mdlSystem_extendedAbortEnable(true);
        bool pressed = false;
        hostTesting::setPumpObserver([&](UInt32) {
            if (!pressed)
                hostTesting::raiseAbort(true);
            pressed = true;
        });
        EXPECT_EQ(c.result, scan());
        hostTesting::setPumpObserver(nullptr);
        EXPECT_EQ(c.result != 0, aborted);
        EXPECT_EQ(c.result != 0, r.biAbortReport);
        std::vector<std::wstring> asked;
        for (const auto& box : hostTesting::messageBoxes())
            asked.push_back(box.text);
        EXPECT_EQ(c.answer ? std::vector<std::wstring>{L"Abort Report Generation ?"} : std::vector<std::wstring>{},
                  asked);
        EXPECT_EQ(c.rows, rows(8).size());
        hostTesting::clearAnswers();
    }
}

TEST_F(Scan, ListsAreWrittenInOrderWithProgressAndTheirOwnAbortQuestion)
{
    drawing();
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = r.iErrorSummary = r.iFeatureSummary = 1;
    const struct
    {
        bool   abortWriting;   // the abort key pressed as the individual errors' bar opens
        int    result;
        size_t features, errors, summary;
    } cases[] = {
        {false, 0, 6, 3, 2},
        {true, QX_ERROR, 6, 1, 0},   // the row written before the question stays; no list after it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.abortWriting ? "abort" : "no abort");
        openLists();
        hostTesting::clearMessageBoxes();
        mdlSystem_extendedAbortEnable(true);
        std::vector<std::wstring> bars;
        hostTesting::setEventObserver([&](const hostTesting::HostEvent& e) {
            // a completion bar's text goes to the status field
            if (e.kind != hostTesting::HostEvent::Status || e.text.empty())
                return;
            bars.push_back(e.text);
            if (c.abortWriting && e.text.find(L"Detailed Error Report") != std::wstring::npos)
                hostTesting::raiseAbort(true);
        });
        if (c.abortWriting)
            hostTesting::pushAnswer(ACTIONBUTTON_YES);
        EXPECT_EQ(c.result, scan());
        hostTesting::setEventObserver(nullptr);
        hostTesting::clearAnswers();
        EXPECT_EQ(c.result != 0, aborted);
        ASSERT_EQ(c.abortWriting ? 3u : 4u, bars.size());
        EXPECT_EQ(0u, bars[0].find(L"Scanning Master File: (1/1) '"));
        EXPECT_EQ(L"Writing 6 entries to Feature Summary", bars[1]);
        EXPECT_EQ(L"Writing 3 entries to Detailed Error Report", bars[2]);
        if (!c.abortWriting)
        {
            EXPECT_EQ(L"Writing 2 entries to Error Summary", bars[3]);
        }
        std::vector<std::wstring> asked;
        for (const auto& box : hostTesting::messageBoxes())
            asked.push_back(box.text);
        EXPECT_EQ(c.abortWriting ? std::vector<std::wstring>{L"Abort writing the Individual Error report ?"}
                                 : std::vector<std::wstring>{},
                  asked);
        EXPECT_EQ(c.features, rows(8).size());
        EXPECT_EQ(c.errors, rows(2).size());
        EXPECT_EQ(c.summary, rows(4).size());
    }
}

// The individual errors are kept in blocks of entries: errors over many blocks are each
// written once, in the order met.
TEST_F(Scan, IndividualErrorsBeyondABlockAreWrittenOnceEachInOrder)
{
    const int                 lines = 2 * 4096 + 37;
    std::vector<std::wstring> positions;
    for (int i = 0; i < lines; ++i)
        positions.push_back(std::to_wstring(addLine(kerb, 3, 4, 10.0 * i)));
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = 1;
    r.detail.error.iFilePos = 1;
    openLists();
    ASSERT_EQ(0, scan());
    EXPECT_EQ(UInt32(lines), numErrors);
    EXPECT_EQ(positions, column(rows(2), L"FilePos"));
}

TEST_F(Scan, TheLevelStringKeepsTheScanToItsLevels)
{
    drawing();
    gSettings.dialog.report.iAllErrors = 1;
    const struct
    {
        std::wstring levels;
        std::vector<UInt32> found;
    } cases[] = {
        {L"", {heavy, shape, heavy2}},
        {L"<ALL>", {heavy, shape, heavy2}},
        {L"KERB", {heavy, heavy2}},            // names
        {L"14", {shape}},                       // FOO's code
        {std::to_wstring(foo), {shape}},        // FOO's id
        // more of the numbers are codes than ids: all are taken as codes
        {L"10-11," + std::to_wstring(foo), {heavy, heavy2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.levels));
        open(2);
        ASSERT_EQ(0, scan(c.levels.c_str()));
        std::vector<std::wstring> ids;
        for (UInt32 pos : c.found)
            ids.push_back(idText(pos));
        EXPECT_EQ(ids, column(rows(2), L"Element_ID"));
    }
}

/* The small tables and a scan border feature: unmatched lines inside a plot shape and one
   outside it. */
class BorderScan : public Scan
{
public:
    TChar               names[32] = TEXT("Borders.Plot");
    std::vector<UInt32> inside;
    UInt32              outside = 0;

    void loadTables() override
    {
        EngineRun::loadTables();
        foresttest::Feature* plot = foresttest::Forest::add(f.table("Borders"), "Plot", 0, QXFEATURE_TYPE_Shape);
        plot->dialog.checks.iElmTypes[SHAPE_ELM] = 1;
        plot->dialog.checks.iLevel = 1;
        std::strcpy(plot->dialog.required.cLevelNameA, "FOO");
        f.renumber();
        gSettings.config.cBorderSheetsPlotShapeP = names;
        gSettings.config.bBorderSheetsIgnoreOutside = 1;
        gSettings.config.dBorderSheetsErrorScale = 1;
    }
    void dropTables() override { EngineRun::dropTables(); }

    void draw()
    {
        MSElement el;
        DPoint3d  pts[5] = {{-100, -100, 0}, {20000, -100, 0}, {20000, 100, 0}, {-100, 100, 0}, {-100, -100, 0}};
        mdlShape_create(&el, nullptr, pts, 5, 0);
        mdlElement_setProperties(&el, &foo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_addByModelRef(&el, model);
        for (int i = 0; i < 3; ++i)
            inside.push_back(addLine(foo, 1, 1, 2000.0 * i));
        outside = addLine(foo, 1, 1, 50000);
    }
};

TEST_F(BorderScan, ClippingByBorderKeepsTheScanInsideThePlotShapes)
{
    draw();
    gSettings.dialog.report.iAllErrors = 1;
    for (bool clip : {true, false})
    {
        SCOPED_TRACE(clip ? "clipped by border" : "whole model");
        std::vector<std::wstring> expected;
        for (UInt32 pos : inside)
            expected.push_back(idText(pos));
        if (!clip)
            expected.push_back(idText(outside));
        open(2);
        ASSERT_EQ(0, scan(nullptr, clip));
        EXPECT_EQ(expected, column(rows(2), L"Element_ID"));
        EXPECT_EQ(UInt32(expected.size()), numErrors);
    }
}

/* A cell of two lines in the feature summary: its own entry, and its components' when the
   report checks them one by one. */
struct CellCase
{
    const wchar_t*            cell;   // "" an orphan cell
    bool                      kerbOnly;
    UInt8                     allowUnknown;
    std::vector<std::wstring> names;   // "Kerb": the kerb feature's full name
    UInt32                    errors, passed;
};

class CellSummary : public Scan, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(CellSummary, NamesAndCounts)
{
    const CellCase& c = GetParam();
    gSettings.config.bAllowUnknownConformingCells = c.allowUnknown;
    gSettings.config.bCheckCellComponents = 0;
    addCell(c.cell, foo, {lineElm(kerb, 3, 2), c.kerbOnly ? lineElm(kerb, 3, 2, 50) : lineElm(foo, 0, 0, 50)});
    addLine(cl, 0, 0);   // after the cell: reached once the cell stood as a whole
    gSettings.dialog.report.iFeatureSummary = gSettings.dialog.report.iAllErrors = 1;
    openLists();
    ASSERT_EQ(0, scan());
    std::vector<std::wstring> names;
    for (const std::wstring& n : c.names)
        names.push_back(n == L"Kerb" ? fullName("Kerb") : n);
    names.push_back(fullName("Centre Line"));
    EXPECT_EQ(names, column(rows(8), L"Full_Name"));
    EXPECT_EQ(c.errors, numErrors);
    EXPECT_EQ(c.errors, UInt32(rows(2).size()));
    EXPECT_EQ(c.passed + 1, numPassed);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellSummary,
    ::testing::Values(CellCase{L"", false, 0, {L"Orphan Cell", L"Kerb", L"***UNKNOWN CELL COMPONENT***"}, 1, 1},
                      CellCase{L"", false, 1, {L"Orphan Cell", L"Kerb", L"***UNKNOWN CELL COMPONENT***"}, 1, 1},
                      CellCase{L"box", true, 1, {L"Conforming Cell: 'box'"}, 0, 1},
                      CellCase{L"box", false, 1, {L"***UNKNOWN***", L"Kerb", L"***UNKNOWN***"}, 2, 1},
                      CellCase{L"box", true, 0, {L"***UNKNOWN***"}, 1, 0}));

/* An entry's name and texts go whole into it; one character more than their report
   columns hold refuses the entry, counted as an error of the run, instead of keeping them
   cut. */
TEST_F(Scan, AnEntryTextLongerThanAReportColumnIsRefusedNotCut)
{
    struct Case
    {
        const char* label;
        size_t      name, description, second;   // lengths; 0 none
        bool        added;
    } cases[] = {
        {"name fits", 254, 0, 0, true},
        {"name one over", 255, 0, 0, false},
        {"description fits", 8, 255, 0, true},
        {"description one over", 8, 256, 0, false},
        {"second text fits", 8, 0, 255, true},
        {"second text one over", 8, 0, 256, false},
    };
    auto record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        hostTesting::clearMessageBoxes();
        gSettings.dialog.tools.scanStats = ScanStatisticsS{};
        QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0);
        const std::string  name(c.name, 'n');
        const std::wstring description(c.description, L'd'), second(c.second, L's');
        EXPECT_EQ(c.added ? 0 : QX_ERROR,
                  report_addFeatureToList(list, record.get(), name.c_str(), 1, 1, nullptr, 1, REPORT_TABLE_MatchList,
                                          false, 1.0, c.description ? description.c_str() : L"x",
                                          c.second ? second.c_str() : nullptr));
        ASSERT_EQ(c.added ? 1 : 0, qxList_getSize(list));
        if (c.added)
        {
            const auto* entry = static_cast<const REPORT_LIST_Entry*>(qxList_getMemberByIndex(list, 1));
            EXPECT_EQ(name, entry->cNameA);
            EXPECT_EQ(c.description ? description : L"x", entry->description);
            EXPECT_EQ(second, entry->secondText ? entry->secondText : L"");
        }
        EXPECT_EQ(c.added ? 0 : 1, gSettings.dialog.tools.scanStats.counts[SCAN_STAT_ERRORS]);
        EXPECT_EQ(c.added ? 0u : 1u, hostTesting::messageBoxes().size());   // the value named
        report_destroyList(&list);
    }
}

/* The design-file text every row of a list carries: one a report column holds is written
   whole, one character more refuses the list's rows (each counted as an error of the run,
   the value named once) instead of writing them cut. */
class LongDesignText : public Scan, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(LongDesignText, ADesignTextLongerThanAReportColumnRefusesItsRowsInsteadOfCuttingThem)
{
    const size_t length = GetParam();
    gSettings.dialog.report.iFeatureSummary = 1;
    addLine(kerb, 3, 2);
    addLine(cl, 0, 0);
    designText = std::wstring(length - 4, L'p') + L".dgn";
    openLists();
    ASSERT_EQ(0, scan());
    const bool fits = length <= 255;
    const std::vector<Row> written = rows(8);
    const std::vector<std::wstring> names =
        fits ? std::vector<std::wstring>{fullName("Kerb"), fullName("Centre Line")} : std::vector<std::wstring>();
    EXPECT_EQ(names, column(written, L"Full_Name"));
    for (const Row& r : written)
        EXPECT_EQ(designText, r.at(L"Design_File"));
    EXPECT_EQ(fits ? 0 : 2, gSettings.dialog.tools.scanStats.counts[SCAN_STAT_ERRORS]);
    ASSERT_EQ(fits ? 0u : 1u, hostTesting::messageBoxes().size());
    if (!fits)
        EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"'" + designText + L"' is 256"));
}

INSTANTIATE_TEST_SUITE_P(Boundaries, LongDesignText, ::testing::Values(size_t(255), size_t(256)));

/* The same lists in a reporting database. */
class ScanDb : public Scan, public ::testing::WithParamInterface<qmdb::Driver>
{
public:
    std::wstring connect;
    std::vector<std::wstring> tables;

    void SetUp() override
    {
        Scan::SetUp();
        if (HasFatalFailure())
            return;
        if (GetParam() == qmdb::Driver::SQLite)
            connect = qmdb::sqliteConnect(dir / "test.db");
        else
        {
            connect = qmdb::pgConnect(GetParam());
            if (connect.empty())
            {
                if (qmdb::env("QM_PG_REQUIRED") && std::string(qmdb::env("QM_PG_REQUIRED")) == "1")
                    FAIL() << "QM_PG_REQUIRED=1 but QM_PG_HOST is not set";
                GTEST_SKIP() << "no PostgreSQL server (QM_PG_HOST unset)";
            }
        }
        ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
        gSettings.dialog.report.iType = 0;
        report = qmdb::uniqueName(L"r");
    }
    void TearDown() override
    {
        if (!connect.empty())
        {
            for (const std::wstring& t : tables)
                qxDBWin_processSQLW((L"DROP TABLE " + t + L";").c_str());
            qxDBWin_disconnectDatabase();
        }
        Scan::TearDown();
    }
    void open(int kind) override
    {
        reportXMl_destroyDomRefAndRootNode(kind);
        std::wstring name = table(kind), quoted = L"\"" + name + L"\"";
        tables.push_back(quoted);
        ASSERT_EQ(0, reportXml_initDomRefAndRootNode(kind, name.data(), true));
        wchar_t* sql = nullptr;
        switch (kind)
        {
        case 2: ASSERT_EQ(0, report_createDetailedErrorTable(&sql, quoted.c_str())); break;
        case 4: ASSERT_EQ(0, report_createErrorSummaryTable(&sql, quoted.c_str())); break;
        default: ASSERT_EQ(0, report_createFeatureSummaryTable(&sql, quoted.c_str())); break;
        }
        EXPECT_EQ(0, qxDBWin_processSQLW(sql));
        qxStringDynamic_freeW(&sql);
    }
    std::vector<std::vector<std::wstring>> select(const std::wstring& sql)
    {
        std::vector<std::vector<std::wstring>> out;
        UInt16 id = 0;
        EXPECT_EQ(0, qxDBWin_openCursorWithIDW(&id, sql.c_str()));
        qmdb::cursorsUsedBefore() = true;
        MS_sqldaW row{};
        while (qxDBWin_fetchRowByIDW(&row, id))
        {
            std::vector<std::wstring> r;
            for (int i = 0; i < row.numColumns; ++i)
                r.push_back(row.value[i] ? row.value[i] : L"<null>");
            out.push_back(r);
        }
        qxDBWin_freeSQLDADescriptorW(&row);
        qxDBWin_closeCursorWithID(id);
        return out;
    }
};

TEST_P(ScanDb, ListsAreRowsOfTheReportTables)
{
    drawing();
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iAllErrors = r.iErrorSummary = r.iFeatureSummary = 1;
    openLists();
    ASSERT_EQ(0, scan());
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{idText(heavy)}, {idText(shape)}, {idText(heavy2)}}),
              select(L"SELECT Element_ID FROM \"" + table(2) + L"\" ORDER BY Element_ID;"));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"FOO", L"1"}, {L"KERB", L"2"}}),
              select(L"SELECT MSLevel, Num_Errors FROM \"" + table(4) + L"\" ORDER BY MSLevel;"));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1"}, {L"2"}}),
              select(L"SELECT Num_Found FROM \"" + table(8) + L"\" WHERE Full_Name = '***UNKNOWN***' ORDER BY Num_Found;"));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"6"}}), select(L"SELECT COUNT(*) FROM \"" + table(8) + L"\";"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScanDb, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace reportscantest
