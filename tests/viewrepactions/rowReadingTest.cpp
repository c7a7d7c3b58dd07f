// Selected report rows read into search targets, and size settings widened into ranges.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include "common/tempFolder.h"
#include "conformFind.h"
#include "featureText.h"
#include "featureTypes.h"
#include "qxStringDynamic.h"
#include "viewRepFixture.h"

namespace viewrepactionstest {
namespace {

// The helpers work in sequence: fill() and select() from the fixture set up the report list,
// read() passes it through viewRep_getSelectedFromReport and gathers that call's outputs, and
// symbologyText() supplies the text some rows are expected to hold. Each read depends on the list,
// its selection and the remembered mouse point as they stand at that moment.
class RowReading : public ViewRep
{
public:
    // One read's outputs. The struct owns the record, while feature is a plain pointer to a
    // feature loaded elsewhere and must not be freed. Because of the unique_ptr a Read can be
    // moved but not copied; a move leaves the record at the same heap address.
    struct Read
    {
        int                                     status = -1;
        QXLIB_SYMBOLOGYFEATURE*                 feature = nullptr;
        std::unique_ptr<QXLIB_SYMBOLOGYFEATURE> record = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
        int                                     filePos = 0, row = -1;
        Int64                                   elementId = 0;
        std::wstring                            name, file, model;
        bool                                    hasSymbology = false, given = false, fromColumns = false;
    };
    // With after at -1 the search starts before row 0. To walk through a selection, pass the row
    // of the previous Read, as in read(first.row).
    Read read(int after = -1)
    {
        Read    r;
        wchar_t name[VIEWREP_ROW_TEXT_CHARS] = L"", file[VIEWREP_ROW_TEXT_CHARS] = L"",
                modelName[VIEWREP_ROW_TEXT_CHARS] = L"", reference[VIEWREP_ROW_TEXT_CHARS] = L"";
        // The row goes both ways through the call: the row to start after goes in, the row that
        // was read comes out. It must therefore be set before the call.
        r.row = after;
        r.status = viewRep_getSelectedFromReport(&r.feature, r.record.get(), &r.filePos, &r.elementId, name, file,
                                                 modelName, reference, &r.hasSymbology, &r.given, &r.fromColumns,
                                                 &r.row);
        // The buffers start as empty strings, so these conversions also work when the call fails
        // without writing a name. The reference text is handed over because the call takes it, but
        // no test looks at it.
        r.name = name;
        r.file = file;
        r.model = modelName;
        return r;
    }
    // the short default-name text of a Linear feature on a level with a weight
    static std::wstring symbologyText(const char* level, UInt32 weight)
    {
        // Value-initialised on the heap, so the type, the level and the weight set below are what
        // the text has to describe.
        auto f = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
        f->dialog.iType = QXFEATURE_TYPE_Linear;
        std::strcpy(f->dialog.required.cLevelNameA, level);
        // A value goes together with its check: the level text is set in required and marked as
        // used in checks, and the weight likewise. This holds for a weight of 0 too, as in
        // symbologyText("CL", 0).
        f->dialog.checks.iLevel = 1;
        f->dialog.required.iWeight = weight;
        f->dialog.checks.iWeight = 1;
        wchar_t text[255] = L"";
        featureDefaults_getName(f.get(), text, false);
        return text;
    }
};

TEST_F(RowReading, EachRowFormGivesItsTarget)
{
    // The texts come from featureDefaults_getName instead of literals, so the cells keep to
    // whatever format the application writes. kerb4 serves both as a cell and as the expected
    // name; where New_Symbology holds it beside cl0 in Original_Symbology, the level must come out
    // as KERB and not CL.
    const std::wstring kerb4 = symbologyText("KERB", 4), cl0 = symbologyText("CL", 0);
    // A case with a nonzero status is compared on its status alone. Otherwise a null feature means
    // that the record must hold the symbology, and level is then required.
    struct Case
    {
        const char*  what;
        Row          titles, cells;
        int          status;
        const char*  feature;        // the loaded feature expected, or null
        const char*  level;          // the record's checked level, or null
        std::wstring name;           // the name text
    } const cases[] = {
        {"unknown feature: the symbology columns make the target",
         {L"Feature", L"MSLevel", L"Line_Weight"}, {L"***UNKNOWN***", L"KERB", L"4"}, 0, nullptr, "KERB", L""},
        {"a loaded feature by its full name",
         {L"FilePos", L"Feature"}, {L"", L"ROADS.Kerbs.Kerb"}, 0, "Kerb", nullptr, L""},
        {"New_Symbology wins over Original_Symbology",
         {L"Original_Symbology", L"New_Symbology"}, {cl0, kerb4}, 0, nullptr, "KERB", kerb4},
        {"Original_Symbology alone",
         {L"Original_Symbology"}, {cl0}, 0, nullptr, "CL", cl0},
        {"a description without attribute columns cannot be processed",
         {L"Full_Description"}, {L"Level: KERB"}, QX_ERROR, nullptr, nullptr, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // fill() swaps in a new list model, so every case has its own single row at index 0.
        fill(c.titles, {c.cells});
        select({0});
        Read r = read();
        // A mismatch ends the whole test and not just this case, because the outputs mean nothing
        // when the status is not the expected one.
        ASSERT_EQ(c.status, r.status);
        if (c.status)
            continue;
        EXPECT_EQ(0, r.row);
        // The two outcomes exclude each other: either the row names a loaded feature, compared
        // here by its address, or feature stays null and the record carries the symbology.
        if (c.feature)
        {
            EXPECT_EQ(featureNamed(c.feature), r.feature);
            EXPECT_FALSE(r.hasSymbology);
        }
        else
        {
            EXPECT_EQ(nullptr, r.feature);
            EXPECT_TRUE(r.hasSymbology && r.given);
            EXPECT_EQ(1, r.record->dialog.checks.iLevel);
            EXPECT_STREQ(c.level, r.record->dialog.required.cLevelNameA);
        }
        // An empty name in the table means "not compared", not "expected to be empty".
        if (!c.name.empty())
        {
            EXPECT_EQ(c.name, r.name);
        }
    }
}

TEST_F(RowReading, AttributeColumnsSetValuesAndChecks)
{
    // fill() sets no string for an empty text, so the Text_Font cell has no value at all. The
    // column is still there, which is what the font check further down is about.
    fill({L"Element_ID", L"Design_File", L"Model_Name", L"Element_Type", L"Text_Size", L"Text_Font", L"Dim_Scale"},
         {{L"1234", L"road.dgn", L"Sheet", L"17", L"2.0 x 3.0;", L"", L"2.5"}});
    select({0});
    Read r = read();
    ASSERT_EQ(0, r.status);
    // A reference into the record that r owns, so r has to outlive it.
    const QXLIB_SYMBOLOGYDIALOG& s = r.record->dialog;
    EXPECT_EQ(1234, r.elementId);
    EXPECT_EQ(L"road.dgn", r.file);
    EXPECT_EQ(L"Sheet", r.model);
    EXPECT_EQ(17, s.required.iElementType);
    // No column names a feature type. It is worked out from the row's attributes, here Text for
    // element type 17.
    EXPECT_EQ(QXFEATURE_TYPE_Text, s.iType);
    EXPECT_EQ(1, s.checks.iTextWidth);
    EXPECT_EQ(1, s.checks.iTextHeight);
    // The one Text_Size cell fills two values, width first: "2.0 x 3.0;" gives width 2.0 and
    // height 3.0, and the closing semicolon does not disturb the second number.
    EXPECT_DOUBLE_EQ(2.0, s.required.dTextWidth);
    EXPECT_DOUBLE_EQ(3.0, s.required.dTextHeight);
    EXPECT_EQ(0, s.checks.iTextFont) << "an empty cell is ignored";
    EXPECT_DOUBLE_EQ(2.5, s.required.dDimScale);
    EXPECT_TRUE(r.fromColumns);
}

// A row's full description, written by the report with ", " between its items (and
// between the parts of a combined item), reads back into the symbology it describes,
// with and without its element type heading.
TEST_F(RowReading, TheFullDescriptionReadsBackAsTheReportWroteIt)
{
    // The linear sample has plain items: level WALLS, colour 3, weight 2. Its element type name
    // and number are there for the heading.
    auto linear = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    QXLIB_SYMBOLOGYDIALOG& l = linear->dialog;
    l.iType = QXFEATURE_TYPE_Linear;
    std::strcpy(l.required.cElementTypeNameA, "Line");
    l.required.iElementType = 3;
    std::strcpy(l.required.cLevelNameA, "WALLS");
    l.checks.iLevel = l.checks.iColour = l.checks.iWeight = 1;
    l.required.iColour = 3;
    l.required.iWeight = 2;
    // The dimension sample has the combined item: extension colour 5, style 2 and weight 4 belong
    // together. The general weight is 1, so a reader that mixed it up with the extension weight
    // would show 4 where 1 belongs, or the reverse.
    auto dimension = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    QXLIB_SYMBOLOGYDIALOG& d = dimension->dialog;
    d.iType = QXFEATURE_TYPE_Dimension;
    d.checks.iWeight = d.checks.iDimExtColour = d.checks.iDimExtStyle = d.checks.iDimExtWeight = 1;
    d.required.iWeight = 1;
    d.required.iDimExtensionColour = 5;
    std::strcpy(d.required.cDimExtensionStyleA, "2");
    d.required.iDimExtensionWeight = 4;
    // Two headings times two samples make four descriptions, each read back from a fresh list.
    for (int heading : {0, 1})
        for (const QXLIB_SYMBOLOGYDIALOG* written : {&l, &d})
        {
            wchar_t* text = nullptr;
            featureText_getFullDescription(&text, written, L", ", 0, false, false, heading, false, false, false);
            // Copied before the dynamic string is released, since description is used long after
            // that. A null text becomes an empty description.
            const std::wstring description = text ? text : L"";
            qxStringDynamic_freeW(&text);
            SCOPED_TRACE(testing::PrintToString(description));
            // The Element_Type column is needed because a description without attribute columns is
            // refused, as EachRowFormGivesItsTarget shows. Both samples get "3" here, and the
            // resulting type is not compared.
            fill({L"Full_Description", L"Element_Type"}, {{description, L"3"}});
            select({0});
            Read r = read();
            ASSERT_EQ(0, r.status);
            const QXLIB_SYMBOLOGYDIALOG& got = r.record->dialog;
            // Comparing with the written sample also covers what it left unset: the dimension must
            // come back without a level and the line without extension settings, so no item may
            // leak into another.
            EXPECT_EQ(written->checks.iLevel, got.checks.iLevel);
            EXPECT_STREQ(written->required.cLevelNameA, got.required.cLevelNameA);
            EXPECT_EQ(written->checks.iColour, got.checks.iColour);
            EXPECT_EQ(written->required.iColour, got.required.iColour);
            // Both samples check the weight, hence the literal 1.
            EXPECT_EQ(1, got.checks.iWeight);
            EXPECT_EQ(written->required.iWeight, got.required.iWeight);
            EXPECT_EQ(written->checks.iDimExtColour, got.checks.iDimExtColour);
            EXPECT_EQ(written->required.iDimExtensionColour, got.required.iDimExtensionColour);
            EXPECT_EQ(written->checks.iDimExtStyle, got.checks.iDimExtStyle);
            EXPECT_EQ(written->checks.iDimExtWeight, got.checks.iDimExtWeight);
            EXPECT_EQ(written->required.iDimExtensionWeight, got.required.iDimExtensionWeight);
        }
}

TEST_F(RowReading, SelectedRowsAreTakenInOrderThenTheRunEnds)
{
    // Three rows with rows 0 and 2 selected: the second read starts after row 0 and has to step
    // over row 1, the unselected CL, to reach DOORS.
    fill({L"MSLevel"}, {{L"KERB"}, {L"CL"}, {L"DOORS"}});
    select({0, 2});
    Read first = read();
    // Fatal on failure, because first.row is the starting point of the next read.
    ASSERT_EQ(0, first.status);
    Read second = read(first.row);
    ASSERT_EQ(0, second.status);
    EXPECT_EQ(2, second.row);
    EXPECT_STREQ("DOORS", second.record->dialog.required.cLevelNameA);
    // The end of the selection returns the same QX_ERROR as a real failure. What tells them apart
    // is the message box, which appears when no row was chosen to begin with but not here.
    EXPECT_EQ(QX_ERROR, read(second.row).status);
    EXPECT_TRUE(hostTesting::messageBoxes().empty()) << "running out of rows is no error";
}

TEST_F(RowReading, WithoutASelectionTheRememberedPointChoosesTheRow)
{
    // No select() follows in this test, so the reads have to fall back on lastMousePtS. SetUp left
    // it at 0, 0, which counts as no point.
    fill({L"MSLevel"}, {{L"KERB"}, {L"CL"}});
    // nothing selected, no point: the user is told
    Read none = read();
    EXPECT_EQ(QX_ERROR, none.status);
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_EQ(L"No report entry selected.", boxTexts()[0]);

    // a point on the second row
    const int rowPixels = mdlDialog_toPixels(db, HOST_LIST_ROW_HEIGHT);
    // The row height is in dialog units and the point in pixels, hence the conversion. Row 0
    // covers the first rowPixels pixels, so y = rowPixels + 1 falls just inside the row with index
    // 1.
    gSettings.dialog.viewReport.lastMousePtS[0] = 5;
    gSettings.dialog.viewReport.lastMousePtS[1] = rowPixels + 1;
    Read byPoint = read();
    ASSERT_EQ(0, byPoint.status);
    EXPECT_EQ(1, byPoint.row);
    EXPECT_STREQ("CL", byPoint.record->dialog.required.cLevelNameA);

    // a point below the last row lies on no cell
    hostTesting::clearMessageBoxes();
    // The list box is 20 rows high, so a point five rows down is still within it, but the two
    // filled rows end well above.
    gSettings.dialog.viewReport.lastMousePtS[1] = 5 * rowPixels;
    EXPECT_EQ(QX_ERROR, read().status);
    EXPECT_EQ(1u, boxTexts().size());
}

TEST(ScaleRange, CheckedSizesBecomeRangesOnce)
{
    struct Case
    {
        const char* what;
        int         type;
        double      value;
        bool        checked, alreadyRange;
        const char* range;   // expected text, "" when untouched
    } const cases[] = {
        {"text height", QXFEATURE_TYPE_Text, 2.0, true, false, "1.800000-2.200000"},
        {"note height", QXFEATURE_TYPE_Note, 10.0, true, false, "9.000000-11.000000"},
        {"unchecked height stays", QXFEATURE_TYPE_Text, 2.0, false, false, ""},
        {"an existing range stays", QXFEATURE_TYPE_Text, 2.0, true, true, "5-6"},
        {"a linear feature has no sizes", QXFEATURE_TYPE_Linear, 2.0, true, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto s = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        s->iType = c.type;
        s->required.dTextHeight = c.value;
        s->checks.iTextHeight = c.checked;
        if (c.alreadyRange)
        {
            s->checks.iTextHeightRange = 1;
            std::strcpy(s->cTextHeightRangeA, "5-6");
        }
        // Having nothing to widen is still a success: the unchecked and the linear case return 0
        // as well.
        EXPECT_EQ(0, viewRep_addFeatureScaleRange(s.get(), 10));
        EXPECT_STREQ(c.range, s->cTextHeightRangeA);
        // The range check goes with the text: 1 where a range is expected, including the existing
        // "5-6", and 0 where the text stays empty.
        EXPECT_EQ(c.range[0] ? 1 : 0, s->checks.iTextHeightRange);
    }
    // cells widen their three scales
    auto cell = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    cell->iType = QXFEATURE_TYPE_Cell;
    cell->required.scale = {1, 2, 4};
    // Y is left unchecked on purpose. With 50 percent X goes from 1 to 0.5-1.5 and Z from 4 to
    // 2-6, while Y = 2 must stay without a range.
    cell->checks.iCellXScale = cell->checks.iCellZScale = 1;
    viewRep_addFeatureScaleRange(cell.get(), 50);
    EXPECT_STREQ("0.500000-1.500000", cell->cCellXScaleRangeA);
    EXPECT_STREQ("", cell->cCellYScaleRangeA);
    EXPECT_STREQ("2.000000-6.000000", cell->cCellZScaleRangeA);
    EXPECT_EQ(QX_ERROR, viewRep_addFeatureScaleRange(nullptr, 10));
}

} // namespace
} // namespace viewrepactionstest

namespace viewrepactionstest {
namespace {

// The conform engine's find reads the selected row through the same reader.
TEST_F(RowReading, FindBySelectionShowsTheRowsElement)
{
    struct Case
    {
        const char* what;
        Row         titles, cells;
        // A pointer to the fixture member holding the element's file position. The loop resolves
        // it with this->*, so the table needs no position numbers.
        UInt32 ViewRep::* expected;   // the fixture's element found
        bool        fromReport;       // the row named the element itself
    };
    const Case cases[] = {
        {"a position names the element", {L"FilePos", L"MSLevel", L"Line_Weight"}, {L"", L"KERB", L"4"},
         &RowReading::heavy2, true},
        {"symbology alone: the first match", {L"MSLevel", L"Line_Weight"}, {L"KERB", L"4"}, &RowReading::heavy,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A copy, because the case is const and the FilePos cell, the first one, is filled in with
        // the element's position.
        Row cells = c.cells;
        if (c.fromReport)
            cells[0] = std::to_wstring(this->*c.expected);
        fill(c.titles, {cells});
        select({0});
        // Both are outputs: fromRow tells whether the row itself named the element, row which list
        // row was used.
        bool fromRow = false;
        int  row = -1;
        ASSERT_EQ(0, conformFind_bySelection(0, 0, nullptr, nullptr, false, false, false, false, false, false, false,
                                             false, true, false, &fromRow, false, &row, nullptr, 0, 0, false, true));
        // The element found shows in the run's position. The first case expects heavy2 although
        // symbology alone leads to heavy, so a find that ignored FilePos would fail here.
        EXPECT_EQ(this->*c.expected, position().unmatchedFilePos);
        EXPECT_EQ(c.fromReport, fromRow);
        EXPECT_EQ(0, row);
    }
}

// A row whose drawing cannot be opened ends the find with the failure, instead of
// showing the active file's element at the row's position.
TEST_F(RowReading, FindByARowWhoseDrawingCannotBeOpenedFails)
{
    qmtest::TempFolder temp;
    const std::filesystem::path broken = temp.path() / "broken.dgn";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // find tries to open the file as a drawing.
    std::ofstream(broken) << "not a drawing";
    // heavy2 is a valid position in the active file. A find that fell back to that file would
    // succeed and move the position, which the comparison with before is there to catch.
    fill({L"FilePos", L"Design_File", L"MSLevel", L"Line_Weight"},
         {{std::to_wstring(heavy2), broken.wstring(), L"KERB", L"4"}});
    select({0});
    const UInt32 before = position().unmatchedFilePos;
    bool fromRow = false;
    int  row = -1;
    EXPECT_NE(0, conformFind_bySelection(0, 0, nullptr, nullptr, false, false, false, false, false, false, false, false,
                                         true, false, &fromRow, false, &row, nullptr, 0, 0, false, true));
    EXPECT_EQ(before, position().unmatchedFilePos);
}

} // namespace
} // namespace viewrepactionstest
