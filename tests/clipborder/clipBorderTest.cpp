// Scan borders: finding the border shapes of named features in the model and its border
// sheets, the clip made of each, and the tests of an array against a clip.
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "clipBorder.h"
#include "conformOptions.h"
#include "common/descrChain.h"
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "host/testingFence.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdl.h"
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"

namespace {

using foresttest::Forest;
using Chain = qmtest::DescrChain;

// Returns the file position of the new shape, or 0 if the add failed. Apart from the level, the
// properties are passed as null and stay as they were created.
UInt32 addSquare(DgnModelRefP model, LevelId level, double x0, double y0, double x1, double y1)
{
    MSElement el;
    DPoint3d pts[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    mdlShape_create(&el, nullptr, pts, 5, 0);
    mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return mdlElement_addByModelRef(&el, model);
}

// The new clip is held by the returned smart pointer and lives as long as some ClipVectorPtr
// refers to it.
ClipVectorPtr box(double x0, double y0, double x1, double y1)
{
    return new ClipVector({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}, false);
}

/* The active 2-D drawing plan.dgn with the border (0,0)-(100,100) and a line on level
   "Border", and the border sheet sheet.dgn attached to it with the border (200,0)-(300,100).
   Features: Std.Plot finds shapes on "Border", Std.Frame shapes on "Frame" (there are none). */
class ScanBorders : public ::testing::Test
{
protected:
    qmtest::TempFolder    temp;
    std::filesystem::path dir = temp.path();
    DgnModelRefP          plan = nullptr;
    DgnModelRefP          sheet = nullptr;
    UInt32                planBorderPos = 0;
    Forest                forest;
    QXLIB_SYMBOLOGYFEATURE* plot = nullptr;
    QXLIB_SYMBOLOGYFEATURE* frame = nullptr;
    // Taken when the fixture is constructed, before SetUp changes the global settings, so TearDown
    // can put back exactly what was there.
    QXLIB_SYMBOLOGYFEATURE* savedForest = gSettings.featureForest;
    DICTIONARY_SETTINGS_CONFIG savedConfig = gSettings.config;
    QXP_Clip_Array_Struct array{};
    WChar                 message[CLIPBORDER_MESSAGE_SIZE] = L"";

    // The feature asks for two things together: element type shape and a level of the given name.
    // The plan also has a line on "Border", and the type check is what keeps it out of the
    // results.
    static QXLIB_SYMBOLOGYFEATURE* shapesOnLevel(QXLIB_SYMBOLOGYFEATURE* table, const char* name, const char* level)
    {
        QXLIB_SYMBOLOGYFEATURE* f = Forest::add(table, name, 0, QXFEATURE_TYPE_Shape);
        f->dialog.checks.iElmTypes[SHAPE_ELM] = 1;
        f->dialog.checks.iLevel = 1;
        std::strcpy(f->dialog.required.cLevelNameA, level);
        return f;
    }

    void SetUp() override
    {
        /* the plan is active first: new records take the active model's dimension */
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (dir / "plan.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(f, 0));
        plan = mdlModelRef_getActive();
        LevelId level = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(plan, L"Border", 20, &level));
        planBorderPos = addSquare(plan, level, 0, 0, 100, 100);
        ASSERT_NE(0u, planBorderPos);

        // The sheet is built, saved and closed before it is attached, because the attachment opens
        // it by name from disk. It gets its own "Border" level, since level ids belong to a file
        // and the plan's id cannot be reused for it.
        DgnFileP sheetFile = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&sheetFile, (dir / "sheet.dgn").wstring().c_str(), false));
        DgnModelRefP root = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&root, sheetFile, 0));
        LevelId sheetLevel = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(root, L"Border", 20, &sheetLevel));
        ASSERT_NE(0u, addSquare(root, sheetLevel, 200, 0, 300, 100));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(sheetFile));
        mdlDgnFileObj_free(&sheetFile);

        MSElement line;
        DPoint3d pts[2] = {{0, 0, 0}, {50, 50, 0}};
        mdlLine_create(&line, nullptr, pts);
        mdlElement_setProperties(&line, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_addByModelRef(&line, plan);
        // Attached at scale 1.0, so the sheet's square keeps its coordinates (200,0)-(300,100) in
        // the plan and does not touch the plan's own border.
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&sheet, plan, L"sheet.dgn", nullptr, L"Sheet", nullptr, 1.0, 0));

        QXLIB_SYMBOLOGYFEATURE* table = forest.table("Std");
        frame = shapesOnLevel(table, "Frame", "Frame");
        plot = shapesOnLevel(table, "Plot", "Border");
        forest.renumber();
        // The global list points into the fixture's forest, so TearDown has to put the old pointer
        // back before the forest is destroyed.
        gSettings.featureForest = forest.head;
        // A factor of 1 leaves the borders at their drawn size, and the other tests can rely on
        // exact edges.
        gSettings.config.dBorderSheetsErrorScale = 1;
        hostTesting::resetFence();
    }

    void TearDown() override
    {
        clipBorder_freeClipArray(&array);
        gSettings.featureForest = savedForest;
        gSettings.config = savedConfig;
        mdlSystem_closeDesignFile();
    }
};

TEST_F(ScanBorders, FirstFeatureWithBordersFillsTheArray)
{
    // Names are tried from left to right and the first feature that has borders wins.
    // "Std.Frame;Std.Plot" passes over Frame, which has none, and finds two for Plot: one in the
    // plan and one in the sheet. Blanks and quotes around a name are dropped. "Scan border feature
    // not found" appears when no listed name exists; one existing feature without shapes is enough
    // for "No scan border found".
    struct Case
    {
        const TChar*   names;
        int            status, count;
        const wchar_t* text;
    } cases[] = {
        {TEXT("Std.Frame;Std.Plot"), QX_SUCCESS, 2, L"Found 2 scan borders for 'Std.Plot'"},
        {TEXT("Std.Missing; \"Std.Plot\" "), QX_SUCCESS, 2, L"Found 2 scan borders for 'Std.Plot'"},
        {TEXT("Std.Plot;Std.Frame"), QX_SUCCESS, 2, L"Found 2 scan borders for 'Std.Plot'"},
        {TEXT("Std.Frame"), QX_ERROR, 0, L"No scan border found"},
        {TEXT("Std.Missing"), QX_ERROR, 0, L"Scan border feature not found"},
        {TEXT("Std.Frame;Std.Missing"), QX_ERROR, 0, L"No scan border found"},
        /* an empty item ends the list */
        {TEXT(";Std.Plot"), QX_ERROR, 0, L"Scan border feature not found"},
        {TEXT(""), QX_ERROR, 0, L"Scan border feature not found"},
        {nullptr, QX_ERROR, 0, L"Scan border feature not found"},
    };
    for (const Case& c : cases)
    {
        /* what an earlier search left is emptied first */
        qxClip_addEntry(&array);
        // Old text in the buffer shows that the search writes a message in every case, failures
        // included.
        std::wcscpy(message, L"stale");
        EXPECT_EQ(c.status, clipBorder_findAll(&array, c.names, nullptr, false, message)) << c.text;
        EXPECT_EQ(c.count, array.count) << c.text;
        EXPECT_STREQ(c.text, message);
        for (int i = 0; i < array.count; ++i)
            EXPECT_EQ(plot, array.entries[i].feature);
        clipBorder_freeClipArray(&array);
    }
    // The message buffer is optional. The entries found here stay in the array and are freed by
    // TearDown.
    EXPECT_EQ(QX_SUCCESS, clipBorder_findAll(&array, TEXT("Std.Plot"), nullptr, false, nullptr));
}

TEST_F(ScanBorders, OnlyInBorderSheetsLeavesTheModelsShapesOut)
{
    // The list takes file name patterns. "other*.dgn" matches no attached file, so asking for
    // sheets only leaves nothing, while a null list switches the restriction off and both borders
    // count.
    struct Case
    {
        const TChar* sheets;
        bool         only;
        int          count;
    } cases[] = {
        {TEXT("sheet.dgn"), true, 1},
        {TEXT("sheet.dgn"), false, 2},
        {TEXT("other*.dgn"), true, 0},
        /* without a list every model counts */
        {nullptr, true, 2},
    };
    for (const Case& c : cases)
    {
        // The status is not checked, because the row with no match ends in an error by design and
        // the count is what matters here.
        clipBorder_findAll(&array, TEXT("Std.Plot"), c.sheets, c.only, message);
        EXPECT_EQ(c.count, array.count) << c.only;
        if (c.count == 1)
        {
            EXPECT_STREQ(L"Found scan border 'Std.Plot'", message);
            EXPECT_EQ(sheet, array.entries[0].modelRef);
        }
        clipBorder_freeClipArray(&array);
    }
}

TEST_F(ScanBorders, EntryKeepsTheBorderAndItsArea)
{
    // Switched off beforehand so that the check after the search means something: findAll has to
    // leave the fence hook enabled, whatever state it found.
    mainUtility_setFenceHookEnabled(false);
    ASSERT_EQ(QX_SUCCESS, clipBorder_findAll(&array, TEXT("Std.Plot"), nullptr, false, message));
    EXPECT_TRUE(mainUtility_checkFenceHookEnabled());
    const QXP_Clip_Array_Entry* mine = nullptr;
    // The entry is looked up by its model, so the test does not depend on the order in which the
    // models are searched.
    for (int i = 0; i < array.count; ++i)
        if (array.entries[i].modelRef == plan)
            mine = &array.entries[i];
    ASSERT_NE(nullptr, mine);
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, plan, planBorderPos));
    EXPECT_EQ(mdlElement_getID(&el), mine->elementId);
    EXPECT_EQ(planBorderPos, mine->filePos);
    ASSERT_TRUE(mine->clip.IsValid());
    EXPECT_TRUE(mine->clip->PointInside({50, 50, 0}));
    // The point (250,50) lies in the sheet's border. It must be outside this clip, since each
    // entry holds the area of its own border and not the union.
    EXPECT_FALSE(mine->clip->PointInside({250, 50, 0}));
}

TEST_F(ScanBorders, ErrorScaleEnlargesAboutTheCentroid)
{
    UInt32 pos = addSquare(plan, LEVEL_DEFAULT_LEVEL_ID, 0, 0, 1000, 1000);
    Chain square;
    ASSERT_NE(0u, mdlElmdscr_read(&square.d, pos, plan, 0, nullptr));
    // The square is scaled about (500,500). With 1.001 the half side of 500 becomes 500.5, so the
    // edges move to -0.5 and 1000.5: 1000.4 falls inside and 1000.6 does not. Factors of 1, 0 and
    // below 0 leave the square as drawn.
    struct Case
    {
        double scale;
        bool   enlarged;
    } cases[] = {{1.001, true}, {1, false}, {0, false}, {-1.001, false}};
    for (const Case& c : cases)
    {
        gSettings.config.dBorderSheetsErrorScale = c.scale;
        ASSERT_EQ(0, clipBorder_addBorder(&array, square.d, plan, plot));
        // The reference points into the array's block, so it is taken after the add and used up
        // before the next one, which may move the block.
        const ClipVectorPtr& clip = array.entries[array.count - 1].clip;
        ASSERT_TRUE(clip.IsValid());
        EXPECT_EQ(c.enlarged, clip->PointInside({1000.4, 500, 0})) << c.scale;
        EXPECT_EQ(c.enlarged, clip->PointInside({500, -0.4, 0})) << c.scale;
        EXPECT_FALSE(clip->PointInside({1000.6, 500, 0})) << c.scale;
    }
    /* the element itself is not changed */
    MSElement stored;
    mdlElement_read(&stored, plan, pos);
    EXPECT_EQ(0, std::memcmp(&stored, &square.d->el, mdlElement_size(&stored)));
}

TEST_F(ScanBorders, BorderInACellIsKeyedByTheCell)
{
    MSElement hdr, shape;
    DPoint3d origin{0, 0, 0};
    DPoint3d pts[5] = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}, {0, 0, 0}};
    mdlCell_create(&hdr, L"FRAME", &origin, false);
    mdlShape_create(&shape, nullptr, pts, 5, 0);
    MSElementDescr* cell = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
    mdlElmdscr_appendElement(cell, &shape);
    mdlElmdscr_validate(cell, nullptr);
    UInt32 cellPos = mdlElmdscr_addByModelRef(cell, plan);
    // The built cell is freed once it is written. The test goes on with a copy read from the file,
    // whose component carries the id it was stored with.
    mdlElmdscr_freeAll(&cell);
    ASSERT_NE(0u, cellPos);

    Chain read;
    ASSERT_NE(0u, mdlElmdscr_read(&read.d, cellPos, plan, 0, nullptr));
    const MSElementDescr* component = read.d->h.firstElem;
    ASSERT_NE(nullptr, component);
    ASSERT_EQ(0, clipBorder_addBorder(&array, component, plan, plot));
    EXPECT_EQ(mdlElement_getID(&component->el), array.entries[0].elementId);
    // The id is the component's but the position is the cell's. A component is read through its
    // cell, so the later search starts at the cell and finds the shape inside it by id.
    EXPECT_EQ(cellPos, array.entries[0].filePos);
    /* read back through the cell for the tests against a clip */
    ClipVectorPtr around = box(-1, -1, 41, 41);
    EXPECT_TRUE(clipBorder_areElementsInsideClip(&array, &around, nullptr));
}

TEST_F(ScanBorders, ThreeDimensionalBorderIsUsedInItsPlanForm)
{
    DgnFileP f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (dir / "solid.dgn").wstring().c_str(), true));
    // Made active before the square is added, since new records take the dimension of the active
    // model. The check of ELMPROP_3D below confirms it.
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(f, 0));
    DgnModelRefP model = mdlModelRef_getActive();
    Chain square;
    ASSERT_NE(0u, mdlElmdscr_read(&square.d, addSquare(model, LEVEL_DEFAULT_LEVEL_ID, 0, 0, 10, 10), model, 0, nullptr));
    ASSERT_TRUE(square.d->el.hdr.dhdr.props & ELMPROP_3D);
    ASSERT_EQ(0, clipBorder_addBorder(&array, square.d, model, plot));
    ASSERT_TRUE(array.entries[0].clip.IsValid());
    EXPECT_TRUE(array.entries[0].clip->PointInside({5, 5, 0}));
    // Two pointers to the same clip are needed, because each of the tests against a clip releases
    // the pointer it is given.
    ClipVectorPtr around = box(-1, -1, 11, 11), again = around;
    EXPECT_TRUE(clipBorder_isPlotBoundaryInsideClip(&array, &around, model));
    EXPECT_TRUE(clipBorder_areElementsInsideClip(&array, &again, nullptr));
}

TEST_F(ScanBorders, ArrayAgainstAClip)
{
    ASSERT_EQ(QX_SUCCESS, clipBorder_findAll(&array, TEXT("Std.Plot"), nullptr, false, message));
    // The borders are (0,0)-(100,100) and (200,0)-(300,100). A clip from x -10 to 310 holds both,
    // and one starting at x 150 holds just the sheet's. The clip (50,50)-(250,150) cuts through
    // both and contains neither.
    struct Case
    {
        ClipVectorPtr clip;
        bool          allInside, anyInside;
    } cases[] = {
        {box(-10, -10, 310, 110), true, true},
        {box(150, -10, 310, 110), false, true},
        /* crossing every border: overlap is not inside */
        {box(50, 50, 250, 150), false, false},
    };
    for (Case& c : cases)
    {
        // Separate copies, since both functions take over the clip and leave the pointer null, as
        // the last two checks of the loop confirm. A caller that needs the clip afterwards must
        // keep a holder of its own.
        ClipVectorPtr first = c.clip, second = c.clip;
        EXPECT_EQ(c.allInside, clipBorder_areElementsInsideClip(&array, &first, nullptr));
        EXPECT_EQ(c.anyInside, clipBorder_isPlotBoundaryInsideClip(&array, &second, plan)) << c.allInside;
        EXPECT_TRUE(first.IsNull());
        EXPECT_TRUE(second.IsNull());
    }
    ClipVectorPtr none;
    EXPECT_FALSE(clipBorder_areElementsInsideClip(&array, &none, nullptr));
    EXPECT_FALSE(clipBorder_isPlotBoundaryInsideClip(&array, &none, plan));

    /* borders that cannot be read are passed over; with none read the array is not inside */
    for (int i = 0; i < array.count; ++i)
        array.entries[i].elementId = 999999;
    ClipVectorPtr all = box(-10, -10, 310, 110);
    EXPECT_FALSE(clipBorder_areElementsInsideClip(&array, &all, nullptr));
}

TEST_F(ScanBorders, RunDescriptionNamesTheBorders)
{
    const struct
    {
        const TChar*   sheets;
        bool           onlyInSheets, ignoreOutside, disallowOutside;
        const wchar_t* area;
    } cases[] = {
        {nullptr, false, true, false, L" inside 2 active scan borders at "},
        {TEXT("sheet.dgn"), true, false, true, L" inside the active scan border at "},
        {nullptr, false, false, false, L" in the active model at "},   // borders not restricting
    };
    TChar names[] = TEXT("Std.Plot");
    // The settings only point at these local strings and do not own them. TearDown puts the saved
    // configuration back as a whole, so the pointers do not outlive the test in use.
    gSettings.config.cBorderSheetsPlotShapeP = names;
    for (const auto& c : cases)
    {
        gSettings.config.cBorderSheetsP = const_cast<TChar*>(c.sheets);
        // With the sheet list and this flag set, just the sheet's border counts, and the text
        // names a single border instead of two. When outside elements are neither ignored nor
        // disallowed, the borders restrict nothing and the text speaks of the active model.
        gSettings.config.bBorderSheetsPlotShapeExists = c.onlyInSheets;
        gSettings.config.bBorderSheetsIgnoreOutside = c.ignoreOutside;
        gSettings.config.bBorderSheetsDisallowOutside = c.disallowOutside;
        WChar text[CONFORMOPTIONS_DESCRIBE_SIZE];
        ASSERT_EQ(0, conformDialog_describeRun(text));
        EXPECT_NE(std::wstring::npos, std::wstring(text).find(c.area)) << text;
    }
}

} // namespace
