// Preview elements of features, built in a drawing of 1000 units of resolution per master
// unit, and the key-in text shown in the options dialog.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include "featureEdit.h"
#include "featurePreview.h"
#include "mdlDialog.h"
#include "mdlDim.h"
#include "mdlDimStyle.h"
#include "mdlElmdscr.h"
#include "mdlSolid.h"
#include "mdlText.h"
#include "qxFeature.h"
#include "tests/cell/cellFixture.h"
#include "tests/common/unitsFixture.h"

namespace previewtest {

using celltest::CellFiles;

// Owns the descriptor chain a preview call returns and frees all of it when the block ends, even
// if an assertion leaves the test early. type() reads through d, so a test has to assert that d is
// not null first.
struct Preview
{
    MSElementDescr* d = nullptr;
    ~Preview() { mdlElmdscr_freeAll(&d); }
    int type() const { return mdlElement_getType(&d->el); }
};

// the vertices as "x,y x,y ..."
std::string verticesOf(const MSElementDescr* d)
{
    // The longest outline read here is the closed shape, whose five vertices repeat the first
    // point at the end, so eight slots are enough.
    DPoint3d pts[8];
    int      n = 0;
    if (mdlLinear_extract(pts, &n, &d->el, nullptr) != SUCCESS)
        return "unreadable";
    std::string out;
    // The int conversion cuts off fractions and z is left out, so this text compares whole units
    // in the plane only.
    for (int i = 0; i < n; ++i)
        out += (i ? " " : "") + std::to_string(int(pts[i].x)) + "," + std::to_string(int(pts[i].y));
    return out;
}

std::wstring textOf(const MSElementDescr* d)
{
    // The limit of 511 leaves the last of the 512 characters for the terminator.
    wchar_t text[512] = L"";
    mdlText_extractStringsFromDscr(text, 511, d);
    return text;
}

class FeaturePreview : public CellFiles
{
protected:
    // The base set-up has to run first, and the drawing must be open before its units are set.
    // With 1000 units of resolution per master unit, one master unit reads as 1000 in the expected
    // coordinates below.
    void SetUp() override
    {
        CellFiles::SetUp();
        writeLibrary(cells / "doors.cel", {{L"DOOR1", true}, {L"WINDOW", true}});
        openDrawing();
        unitstest::setUnits(1000);
        // Starting from a fresh value leaves each test to switch on just the checks it needs; the
        // name Kerb shows up again in the fallback texts.
        feature = QXLIB_SYMBOLOGYDIALOG{};
        std::strcpy(feature.cNameA, "Kerb");
        gSettings.config.iWildcardType = 3;   // the start-up default the patterns here rely on
    }
    // Writes the type into the shared feature and leaves its other members alone, so whatever a
    // test set earlier also applies to later calls. The caller owns the returned chain, which is
    // why most results go straight into a Preview.
    MSElementDescr* build(int type, const wchar_t* library = nullptr, const wchar_t* text = nullptr)
    {
        feature.iType = type;
        return feature_getPreviewElmDSP(&feature, library, text);
    }

    QXLIB_SYMBOLOGYDIALOG feature;
};

TEST_F(FeaturePreview, LinearAndShapesAreFixedOutlinesInUnitsOfResolution)
{
    // Both types must give the same line, one master unit along and half a unit up, which is
    // 1000,500 in units of resolution.
    for (int type : {QXFEATURE_TYPE_Linear, QXFEATURE_TYPE_AnyElement})
    {
        Preview p{build(type)};
        ASSERT_NE(nullptr, p.d);
        ASSERT_EQ(LINE_ELM, p.type());
        EXPECT_EQ("0,0 1000,500", verticesOf(p.d));
    }
    for (int filled : {0, 1})
    {
        feature.required.iFilled = filled;
        // The colour is paired with the fill switch: 6 when filled, and the no-fill value
        // otherwise, so that the unfilled round does not ask for a colour.
        feature.required.iFillColour = filled ? 6 : QXSYMB_FILL_NONE;
        for (int type : {QXFEATURE_TYPE_Shape, QXFEATURE_TYPE_Hatch})
        {
            Preview p{build(type)};
            ASSERT_NE(nullptr, p.d);
            ASSERT_EQ(SHAPE_ELM, p.type());
            EXPECT_EQ("0,0 1000,0 1000,500 0,500 0,0", verticesOf(p.d));
            EXPECT_EQ(filled != 0, mdlElement_isFilled(&p.d->el));
            UInt32 colour = 0;
            // A fill colour is only read back in the filled round, as the unfilled shape has none
            // to compare.
            if (filled)
            {
                EXPECT_EQ(SUCCESS, mdlElement_getFillColor(&colour, &p.d->el));
                EXPECT_EQ(6u, colour);
            }
        }
    }
}

TEST_F(FeaturePreview, AMissingCellShowsUpperCasedTextOnTwoOrThreeLines)
{
    feature.checks.iCellName = 1;
    struct Case
    {
        const char*    name;
        const wchar_t* want;
    };
    // The library holds just DOOR1 and WINDOW, so both names miss. DoorX, with five characters,
    // still fits beside the word CELL, while Doorway moves to a line of its own.
    const Case cases[] = {
        {"DoorX", L"CELL 'DOORX'\nNOT FOUND"},
        {"Doorway", L"CELL\n'DOORWAY'\nNOT FOUND"},   // seven characters: three lines
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::strcpy(feature.required.cCellNameA, c.name);
        feature.required.iColour = 3;
        Preview p{build(QXFEATURE_TYPE_Cell, L"doors.cel")};
        ASSERT_NE(nullptr, p.d);
        EXPECT_EQ(TEXT_NODE_ELM, p.type());
        EXPECT_EQ(c.want, textOf(p.d));
        // The values start at 9 and the feature asks for colour 3, so reading 0 shows both that
        // the call wrote them and that the message ignores the feature's own symbology.
        UInt32 colour = 9, weight = 9;
        Int32  style = 9;
        mdlElement_getSymbology(&colour, &weight, &style, &p.d->el);
        EXPECT_EQ(0u, colour);
        EXPECT_EQ(0u, weight);
        EXPECT_EQ(0, style);
    }
}

TEST_F(FeaturePreview, ACellFoundByItsPatternInTheGivenLibraryOrTheFeaturesOwn)
{
    feature.checks.iCellName = 1;
    feature.checks.iElmTypes[CELL_HEADER_ELM] = 1;   // a normal cell, not a shared one
    // The pattern fits DOOR1 but not WINDOW, and the name read back is that of the cell found, not
    // the pattern.
    std::strcpy(feature.required.cCellNameA, "DOOR*");
    {
        Preview p{build(QXFEATURE_TYPE_Cell, L"doors.cel")};
        ASSERT_NE(nullptr, p.d);
        ASSERT_EQ(CELL_HEADER_ELM, p.type());
        MSWChar name[64] = L"";
        mdlCell_extractName(name, 64, &p.d->el);
        EXPECT_STREQ(L"DOOR1", name);
    }
    // the feature's own library wins over the given one
    writeLibrary(cells / "empty.cel", {{L"OTHER", true}});
    // The given library now holds only OTHER, so a cell header instead of a not-found text can
    // come only from doors.cel, the library named in the feature.
    feature.checks.iCellLibrary = 1;
    std::strcpy(feature.required.cCellLibraryA, "doors.cel");
    {
        Preview p{build(QXFEATURE_TYPE_Cell, L"empty.cel")};
        ASSERT_NE(nullptr, p.d);
        EXPECT_EQ(CELL_HEADER_ELM, p.type());
    }
}

TEST_F(FeaturePreview, DimensionsAndNotesScaleWithTheDimensionTextHeight)
{
    // One row of sizes: d is the length by which the whole preview scales. With the height check
    // off the 9.0 is ignored and d is 3500; with it on, 2.0 master units times 1000 give 2000.
    struct Case
    {
        int    checkHeight;
        double height;   // master units
        double d;        // UORs
    };
    for (const Case& c : {Case{0, 9.0, 3500.0}, Case{1, 2.0, 2000.0}})
    {
        SCOPED_TRACE(c.d);
        feature.checks.iDimTextHeight = c.checkHeight;
        feature.required.dDimTextHeight = c.height;
        {
            Preview p{build(QXFEATURE_TYPE_Dimension)};
            ASSERT_NE(nullptr, p.d);
            ASSERT_EQ(DIMENSION_ELM, p.type());
            // The kind is read from the second element of the pair; the first one is not checked.
            int kind[2] = {0, 0};
            ASSERT_EQ(SUCCESS, mdlDim_getParam(kind, &p.d->el, nullptr, DIMPARAM_KIND));
            EXPECT_EQ(1, kind[1]);
            double height = 0;
            ASSERT_EQ(SUCCESS, mdlDim_getHeight(&height, &p.d->el));
            // The text height is 2.5 times d: 8750 units for the first case and 5000 for the
            // second.
            EXPECT_DOUBLE_EQ(2.5 * c.d, height);
            EXPECT_EQ(1, mdlDim_getNumberOfSegments(&p.d->el));
            // A plain dimension stands alone in its chain, unlike the note below, which is
            // followed by a text node.
            EXPECT_EQ(nullptr, p.d->h.next);
        }
        {
            Preview p{build(QXFEATURE_TYPE_Note)};
            ASSERT_NE(nullptr, p.d);
            ASSERT_EQ(DIMENSION_ELM, p.type());
            int kind[2] = {0, 0};
            ASSERT_EQ(SUCCESS, mdlDim_getParam(kind, &p.d->el, nullptr, DIMPARAM_KIND));
            EXPECT_EQ(53, kind[1]);
            double height = 0;
            ASSERT_EQ(SUCCESS, mdlDim_getHeight(&height, &p.d->el));
            EXPECT_DOUBLE_EQ(2.5 * c.d, height);
            // the text node follows the dimension, at its second point
            const MSElementDescr* node = p.d->h.next;
            ASSERT_NE(nullptr, node);
            ASSERT_EQ(TEXT_NODE_ELM, mdlElement_getType(&node->el));
            DPoint3d origin{};
            ASSERT_EQ(SUCCESS, mdlTextNode_extractWide(&origin, nullptr, nullptr, nullptr, &node->el, nullptr));
            // For d of 3500 the node sits at 17500,7000, and for 2000 at 10000,4000.
            EXPECT_DOUBLE_EQ(5 * c.d, origin.x);
            EXPECT_DOUBLE_EQ(2 * c.d, origin.y);
            EXPECT_EQ(L"Feature Name: 'Kerb'", textOf(node));
        }
    }
}

TEST_F(FeaturePreview, TheTextShownFallsBackFromTheGivenTextToTheNameAndDescription)
{
    struct Case
    {
        const wchar_t* given;
        const char*    required;
        const char*    name;
        const char*    description;
        const wchar_t* want;
    };
    // The rows go down the order of choice: the given text, the required text, the name by itself,
    // then a composed label. A null and an empty given text are both passed over, and the
    // description adds a second line only when it is not empty.
    const Case cases[] = {
        {L"Given", "Required text", "Long name", "", L"Given"},
        {nullptr, "Required text", "Long name", "", L"Required text"},
        {L"", "Short", "Long name", "", L"Long name"},   // six characters or fewer are not enough
        {nullptr, "Short", "Kerb", "", L"Feature Name: 'Kerb'"},
        {nullptr, "", "Kerbs", "Edge of road", L"Feature Name: 'Kerbs'\nDescription: Edge of road"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "/" + c.required);
        std::strcpy(feature.required.cTextA, c.required);
        std::strcpy(feature.cNameA, c.name);
        std::strcpy(feature.cDescrA, c.description);
        Preview p{build(QXFEATURE_TYPE_Text, nullptr, c.given)};
        ASSERT_NE(nullptr, p.d);
        ASSERT_EQ(TEXT_NODE_ELM, p.type());
        EXPECT_EQ(c.want, textOf(p.d));
        // The origin starts at 1,1,1 so that the zeros checked below must have been written by the
        // call.
        DPoint3d origin{1, 1, 1};
        ASSERT_EQ(SUCCESS, mdlTextNode_extractWide(&origin, nullptr, nullptr, nullptr, &p.d->el, nullptr));
        EXPECT_EQ(0, origin.x);
        EXPECT_EQ(0, origin.y);
        EXPECT_EQ(nullptr, p.d->h.next);
    }
}

TEST_F(FeaturePreview, A3DObjectIsAConeAndOtherTypesHaveNone)
{
    {
        Preview p{build(QXFEATURE_TYPE_3DObject)};
        ASSERT_NE(nullptr, p.d);
        ASSERT_EQ(CONE_ELM, p.type());
        DPoint3d base{}, top{};
        double   baseRadius = 0, topRadius = 0;
        ASSERT_EQ(SUCCESS, mdlCone_extract(&base, &top, &baseRadius, &topRadius, &p.d->el));
        // The cone widens upwards, from a radius of one master unit at the base to two at the top,
        // and is half a unit high.
        EXPECT_DOUBLE_EQ(2000, topRadius);
        EXPECT_DOUBLE_EQ(1000, baseRadius);
        EXPECT_DOUBLE_EQ(500, top.z - base.z);
    }
    // The results are expected to be null, so there is nothing to hand to a Preview for freeing;
    // 42 stands for a number outside the named types used here.
    for (int type : {QXFEATURE_TYPE_Command, QXFEATURE_TYPE_Separator, 42})
        EXPECT_EQ(nullptr, build(type)) << type;
    EXPECT_EQ(nullptr, feature_getPreviewElmDSP(nullptr, nullptr, nullptr));
}

TEST_F(FeaturePreview, TheHostRefusesUnknownKindsFlatConesAndFlatModels)
{
    const DPoint3d points[2] = {{0, 0, 0}, {10, 0, 0}};
    MSElementDescr* d = nullptr;
    // Kinds 1 and 53, which the dimension and the note use, are valid; the numbers tried here must
    // all be refused, and so must kind 1 when it is given no points.
    for (int kind : {0, 20, 49, 54})
        EXPECT_EQ(MDLERR_BADARG, mdlDim_createByKind(&d, nullptr, kind, points, 2, 1.0)) << kind;
    EXPECT_EQ(MDLERR_BADARG, mdlDim_createByKind(&d, nullptr, 1, points, 0, 1.0));
    SolidBody* body = nullptr;
    // A cone with both radii zero and one without height are each refused, and body stays null, so
    // there is nothing to free.
    EXPECT_EQ(MDLERR_BADARG, mdlSolid_makeCone(&body, 0, 0, 1, nullptr));
    EXPECT_EQ(MDLERR_BADARG, mdlSolid_makeCone(&body, 1, 1, 0, nullptr));
    EXPECT_EQ(nullptr, body);

    // a 2-D drawing has no cones: no preview for a 3D Object
    const std::wstring path = (dir / "flat.dgn").wstring();
    DgnFileP f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.c_str(), false));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    // The new file is saved and its object released before the same path is opened as the active
    // drawing.
    mdlDgnFileObj_free(&f);
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
    EXPECT_EQ(nullptr, build(QXFEATURE_TYPE_3DObject));
}

// the preview goes through the element writer for the feature's symbology
TEST_F(FeaturePreview, TheOutlineTakesTheFeaturesSymbology)
{
    feature.checks.iColour = 1;
    feature.required.iColour = 3;
    feature.checks.iWeight = 1;
    feature.required.iWeight = 2;
    // The colour and weight checks are joined by the one for line elements, the type the Linear
    // outline has.
    feature.checks.iElmTypes[LINE_ELM] = 1;
    Preview p{build(QXFEATURE_TYPE_Linear)};
    ASSERT_NE(nullptr, p.d);
    UInt32 colour = 0, weight = 0;
    mdlElement_getSymbology(&colour, &weight, nullptr, &p.d->el);
    EXPECT_EQ(3u, colour);
    EXPECT_EQ(2u, weight);
}

// ---- the options dialog's key-in text ----
const DialogItemRsc kOptionsItems[] = {
    {RTYPE_MLText, 40401, {0, 0, 200, 56}, L"", nullptr, 0, 0, 0, nullptr, 0},
};
// The last value counts the entries of the item array and has to grow with it.
const DialogBoxRsc          kOptions = {2001, L"Options", 0, 0, {0, 0, 220, 80}, kOptionsItems, 1};
const MdlResourceEntry      kEntries[] = {{RTYPE_DialogBox, 2001, &kOptions, sizeof kOptions}};
const MdlResourceTable      kResources = {kEntries, 1};

TEST(FeatureMLText, TheKeyinGoesIntoItem40401WithTheCursorAtItsEnd)
{
    // The resource table must be attached before dialog 2001 can be opened from it; at the end the
    // dialog is closed before the application is unloaded.
    MdlDescP app = hostTesting::attachApplication(L"MLTEXT", &kResources);
    MSDialog* db = mdlDialog_open(0, 2001);
    ASSERT_NE(nullptr, db);
    const char* keyin = "active color 3;\nactive weight 2;\n";
    EXPECT_EQ(0, feature_setMLText(db, keyin));
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, 40401, 0);
    ASSERT_NE(nullptr, item);
    MSWChar text[256] = L"";
    ASSERT_EQ(SUCCESS, mdlDialog_itemGetValue(nullptr, nullptr, text, db, item->itemIndex, 255));
    EXPECT_STREQ(L"active color 3;\nactive weight 2;\n", text);
    // The key-in has 16 characters in its first line and 17 in its second, newlines included, so
    // the cursor is expected at 33.
    EXPECT_EQ(int(std::strlen(keyin)), mdlDialog_mlTextGetCursorPosition(db, item->itemIndex));
    // A second call replaces the text: the cursor ends at 2, where appending would have put it at
    // 35.
    EXPECT_EQ(0, feature_setMLText(db, "x;"));
    EXPECT_EQ(2, mdlDialog_mlTextGetCursorPosition(db, item->itemIndex));
    EXPECT_EQ(32768, feature_setMLText(nullptr, keyin));
    mdlDialog_closeCommandQueue(db);
    hostTesting::unloadApplication(app, 0);
}

}
