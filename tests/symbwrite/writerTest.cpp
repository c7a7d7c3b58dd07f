// The element-symbology writer driven through the host's modify calls: statuses, what is
// written onto the element, and the boxes shown.
#include <cstring>
#include <functional>
#include "writerFixture.h"
#include "host/testingCell.h"
#include "mdlCell.h"
#include "qxCell.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"

namespace writertest {

using namespace symbwritetest;

// Adds nothing to the fixture; it gives the tests below their suite name.
class Writer : public WriterFixture
{
};

/* a linear feature checking colour 3, weight 2, style 0 on the default level */
void linearFeature(QXLIB_SYMBOLOGYDIALOG& f)
{
    // Sets fields without clearing the others, so it expects a zeroed feature. Callers then change
    // single fields to get their variant.
    f.iType = QXFEATURE_TYPE_Linear;
    // Curves are ticked along with lines because the closed-curve tests start from this feature
    // too and change just its type.
    f.checks.iElmTypes[LINE_ELM] = f.checks.iElmTypes[BSPLINE_CURVE_ELM] = 1;
    f.checks.iColour = f.checks.iWeight = f.checks.iStyle = f.checks.iLevel = 1;
    f.required.iColour = 3;
    f.required.iWeight = 2;
    std::strcpy(f.required.cLineStyleA, "0");
    std::strcpy(f.required.cLevelNameA, "Default");
}

// Each row adds a new line with the look "before", writes it and compares status and look. The
// numbers in a look are colour, weight, style, level, class and graphic group; class and group
// default to 0 where a row leaves them out.
TEST_F(Writer, TableOfFeaturesElementsAndModes)
{
    const LevelId other = createLevel(L"Other");
    struct Case
    {
        const char*                                  name;
        std::function<void(QXLIB_SYMBOLOGYDIALOG&)> setUp;
        UInt32                                       writeMode;
        Look                                         before;
        int                                          status;
        Look                                         after;
    };
    const LevelId def = LEVEL_DEFAULT_LEVEL_ID;
    // The range widens what counts as a match, not what is written: colour 4 is accepted by "1-5",
    // yet the element ends with the required colour 3.
    auto colourInRange = [](QXLIB_SYMBOLOGYDIALOG& f) {
        linearFeature(f);
        f.checks.iColourRange = 1;
        std::strcpy(f.cColourRangeA, "1-5");
    };
    // With these ranges a line of colour 5, weight 3 and style 1 is wrong in its colour alone.
    // Mode 1 therefore gives 3, 3, 1, while mode 2 also replaces the accepted weight and style and
    // gives 3, 2, 0.
    auto weightAndStyleInRanges = [](QXLIB_SYMBOLOGYDIALOG& f) {
        linearFeature(f);
        f.checks.iWeightRange = f.checks.iStyleRange = 1;
        std::strcpy(f.cWeightRangeA, "1-3");
        std::strcpy(f.cStyleRangeA, "0-2");
    };
    const Case cases[] = {
        // colour 4 lies in the feature's range, so the element matches: still every checked
        // attribute is written, in either mode
        {"matches through a range, mode 1",
         colourInRange,
         1, {4, 2, 0, def}, 1, {3, 2, 0, def}},
        {"matches through a range, mode 2",
         colourInRange,
         2, {4, 2, 0, def}, 1, {3, 2, 0, def}},
        // only the colour differs (weight and style lie in ranges, the level is the same)
        {"differs in colour, mode 2 writes everything",
         weightAndStyleInRanges,
         2, {5, 3, 1, def}, 1, {3, 2, 0, def}},
        {"differs in colour, mode 1 writes the colour only",
         weightAndStyleInRanges,
         1, {5, 3, 1, def}, 1, {3, 3, 1, def}},
        {"command", [](auto& f) { linearFeature(f); f.iType = QXFEATURE_TYPE_Command; }, 2, {5, 3, 1, other}, 0,
         {5, 3, 1, other}},
        {"separator", [](auto& f) { linearFeature(f); f.iType = QXFEATURE_TYPE_Separator; }, 2, {5, 3, 1, other}, 0,
         {5, 3, 1, other}},
        {"colour 255 is an index", [](auto& f) { linearFeature(f); f.required.iColour = 255; }, 2, {5, 3, 1, def}, 1,
         {255, 2, 0, def}},
        {"ByLevel markers",
         [](auto& f) {
             linearFeature(f);
             // The marker has to reach the element as it is, not be taken for a true colour
             // although it is no palette index. The weight stays an ordinary number, so the row
             // expects 2 between the two markers.
             f.required.iColour = COLOR_BYLEVEL;
             std::strcpy(f.required.cLineStyleA, "ByLevel");
         },
         2, {5, 3, 1, def}, 1, {COLOR_BYLEVEL, 2, STYLE_BYLEVEL, def}},
        {"ByCell markers",
         [](auto& f) {
             linearFeature(f);
             f.required.iColour = COLOR_BYCELL;
             std::strcpy(f.required.cLineStyleA, "ByCell");
         },
         2, {5, 3, 1, def}, 1, {COLOR_BYCELL, 2, STYLE_BYCELL, def}},
        {"unchecked attributes stay",
         [](auto& f) {
             linearFeature(f);
             // With just the colour still checked, the line keeps weight 3, style 1 and its place
             // on the other level, although the feature requires different values for them.
             f.checks.iWeight = f.checks.iStyle = f.checks.iLevel = 0;
         },
         2, {5, 3, 1, other}, 1, {3, 3, 1, other}},
        {"3D object writes the common attributes",
         [](auto& f) { linearFeature(f); f.iType = QXFEATURE_TYPE_3DObject; }, 2, {5, 3, 1, other}, 1,
         {3, 2, 0, def}},
        {"any element on a line", [](auto& f) { linearFeature(f); f.iType = QXFEATURE_TYPE_AnyElement; }, 1,
         {5, 2, 0, def}, 1, {3, 2, 0, def}},
        {"class and graphic group",
         [](auto& f) {
             linearFeature(f);
             // The line already has the required colour, weight, style and level, so a change in
             // the result can come from class and group alone: 0 becomes 1 and 0 becomes 17.
             f.checks.iClass = f.checks.iGraphicGroup = 1;
             f.required.iClass = 1;
             f.required.iGraphicGroup = 17;
         },
         2, {3, 2, 0, def}, 1, {3, 2, 0, def, 1, 17}},
    };
    for (const Case& c : cases)
    {
        // Cleared in place, so that nothing from the row before remains and the fixture's
        // references into the feature stay valid.
        std::memset(feature.get(), 0, sizeof *feature);
        c.setUp(*feature);
        // A new request drops the flags of the previous write, but also the two pointers and the
        // mode, which have to be set again before writeAt.
        request = QXLIB_SYMBOLOGYWRITE{};
        request.pFeature = feature.get();
        request.pElementSymbology = symbology.get();
        request.iWriteMode = c.writeMode;
        UInt32 pos = addLook(c.before);
        ElementId id = idAt(pos);
        EXPECT_EQ(c.status, writeAt(pos)) << c.name;
        EXPECT_EQ(c.after, lookOf(id)) << c.name;
        // The flag is 1 in the command and separator rows as well, where the status is 0 and the
        // line is unchanged. It does not show that an attribute was altered; the status and the
        // look do.
        EXPECT_EQ(1, request.bWritten) << c.name;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Writer, TrueColourBecomesTheFilesElementColourForItsRgb)
{
    linearFeature(*feature);
    required.iColour = 0x00A0B0C0;   // no index: a true colour
    // These differ on purpose from the bytes in iColour, which would be 160, 176 and 192. The test
    // therefore passes only if the colour is taken from rgbColour.
    required.rgbColour[0] = 10, required.rgbColour[1] = 20, required.rgbColour[2] = 30;
    UInt32 pos = addLook({5, 2, 0});
    ElementId id = idAt(pos);
    EXPECT_EQ(1, writeAt(pos));
    RgbColorDef rgb{10, 20, 30};
    // Asks the same model for the same RGB, so the expected number is the one the file gives that
    // colour rather than a fixed value.
    Int32 expected = mdlColor_elementColorFromRGB(&rgb, model3d);
    // Palette indexes end at 255, so a larger number shows that the colour did not fall back to an
    // index.
    ASSERT_GT(expected, 255);
    EXPECT_EQ(UInt32(expected), lookOf(id).colour);
}

TEST_F(Writer, CustomLineStyleOfTheFileIsSetWithTheRequiredScale)
{
    // The entry ties the name DASHY to number 12 in this file. The feature holds just the name, so
    // reading 12 back shows that the writer looked it up in the file's table.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 12, L"DASHY", nullptr, 0));
    linearFeature(*feature);
    std::strcpy(required.cLineStyleA, "DASHY");
    checks.iLineStyleScale = 1;
    required.dLineStyleScale = 2.5;
    UInt32 pos = addLook({5, 2, 0});
    ElementId id = idAt(pos);
    EXPECT_EQ(1, writeAt(pos));
    MSElement el;
    ASSERT_TRUE(readById(&el, id));
    Int32 style = 0;
    mdlElement_getSymbology(nullptr, nullptr, &style, &el);
    EXPECT_EQ(12, style);
    LineStyleParams params;
    mdlLineStyle_extractParams(&params, &el);
    // The scale counts only when its bit is set in modifiers, so the bit is tested apart from the
    // value, with the other bits masked out.
    EXPECT_EQ(UInt32(LINESTYLE_PARAM_SCALE), params.modifiers & LINESTYLE_PARAM_SCALE);
    EXPECT_EQ(2.5, params.scale);
    EXPECT_EQ(3u, lookOf(id).colour);
}

TEST_F(Writer, CustomLineStyleTheFileLacksFailsWithOneBox)
{
    linearFeature(*feature);
    std::strcpy(required.cLineStyleA, "DASHX");
    checks.iLineStyleScale = 1;
    required.dLineStyleScale = 4.0;
    // The failure is the same with and without a user: status 12 and an untouched line. What
    // differs is the box and the bMessageShown flag that records it.
    for (bool interactive : {true, false})
    {
        hostTesting::clearMessageBoxes();
        request.bInteractive = interactive;
        // Both passes share one request, so the flag is cleared here; otherwise the second pass
        // would still see the 1 left by the first.
        request.bMessageShown = 0;
        UInt32 pos = addLook({5, 2, 1});
        ElementId id = idAt(pos);
        EXPECT_EQ(12, writeAt(pos));
        EXPECT_EQ(0, request.bWritten);
        EXPECT_EQ(interactive ? 1 : 0, request.bMessageShown);
        EXPECT_EQ((Look{5, 2, 1, LEVEL_DEFAULT_LEVEL_ID}), lookOf(id));
        // the feature copy carries the element's old parameters with the required scale
        EXPECT_EQ(4.0, required.lineStyleParams.scale);
        auto shown = boxes();
        ASSERT_EQ(interactive ? 1u : 0u, shown.size());
        if (interactive)
        {
            EXPECT_EQ(-97, shown[0].id);
            EXPECT_EQ(MSGBOX_ICON_INFORMATION, shown[0].icon);
            EXPECT_EQ(L"WARNING: Could not set custom linestyle: 'DASHX'.\nPlease check that the appropriate linestyle "
                      L"resources are attached in this workspace.",
                      shown[0].text);
        }
    }
}

// Four writes share one request and go through the ways a missing level is handled: silent,
// refused at the prompt, refused in the Yes/No box, and created unasked. The order matters,
// because the last one creates NEWLEVEL and the level would no longer be missing for a later step.
TEST_F(Writer, MissingLevel)
{
    linearFeature(*feature);
    std::strcpy(required.cLevelNameA, "NEWLEVEL");

    // silent: everything else written, the level left
    request.bSilent = 1;
    UInt32 pos = addLook({5, 3, 1});
    ElementId id = idAt(pos);
    EXPECT_EQ(1, writeAt(pos));
    EXPECT_EQ((Look{3, 2, 0, LEVEL_DEFAULT_LEVEL_ID}), lookOf(id));
    // The silent write must not create the level as a side effect; the following steps need it to
    // be missing still.
    EXPECT_NE(SUCCESS, mdlLevel_isValidByName(model3d, L"NEWLEVEL"));

    // refused at the prompt: nothing written; the toggle's answer stays in the request
    request.bSilent = 0;
    request.bInteractive = 1;
    int prompts = 0;
    // Ticks the toggle and then presses Cancel. It is queued before the write because the prompt
    // opens inside writeAt.
    answerPrompt(true, false, &prompts);
    pos = addLook({5, 3, 1});
    id = idAt(pos);
    EXPECT_EQ(12, writeAt(pos));
    EXPECT_EQ(1, prompts);
    EXPECT_EQ(0, request.bWritten);
    EXPECT_EQ((Look{5, 3, 1, LEVEL_DEFAULT_LEVEL_ID}), lookOf(id));
    // The cancelled prompt leaves this at 0 although its toggle was ticked, so the next step sets
    // it to 1 by hand.
    EXPECT_EQ(0, request.cLevelPromptState[0]);
    EXPECT_TRUE(boxes().empty());

    // once "Do not show me again." was ticked the question comes as a Yes/No box
    request.cLevelPromptState[0] = 1;
    request.bWritten = 0;
    // Queued ahead of the write, which asks for it while it runs. An answered box is still
    // recorded, so it can be counted afterwards.
    hostTesting::pushAnswer(ACTIONBUTTON_NO);
    EXPECT_EQ(12, writeAt(addLook({5, 3, 1})));
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(-121, boxes()[0].id);

    // not interactive: created without asking, and the element goes onto it
    hostTesting::clearMessageBoxes();
    request.bInteractive = 0;
    request.bWritten = 0;
    pos = addLook({5, 3, 1});
    id = idAt(pos);
    EXPECT_EQ(1, writeAt(pos));
    LevelId created = 0;
    // The id is given out when the level is created, so it is looked up by name before it can be
    // compared with the line's level.
    ASSERT_EQ(SUCCESS, mdlLevel_getIdFromName(&created, model3d, LEVEL_NULL_ID, L"NEWLEVEL"));
    EXPECT_EQ((Look{3, 2, 0, created}), lookOf(id));
    EXPECT_TRUE(boxes().empty());
}

// Calls the writer directly instead of through writeAt, so that the test can choose the element id
// and watch the slot for the new descriptor. The results are read from the el buffer, not from the
// file.
TEST_F(Writer, OnlyThisElementLeavesAnyOtherAlone)
{
    linearFeature(*feature);
    UInt32 pos = addLook({5, 3, 1});
    readSymbology(pos);
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));
    MSElementDescr* d = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
    request.bOnlyThisElement = 1;
    // One more than the element's own id, so the request is meant for a different element and the
    // writer has to return 0.
    request.iElementId = mdlElement_getID(&el) + 1;
    // A non-null address that no descriptor can have. If the slot still holds it after the call,
    // the writer did not touch the slot; starting from null could not show that.
    MSElementDescr* marker = reinterpret_cast<MSElementDescr*>(&request);   // never dereferenced
    MSElementDescr* slot = marker;
    EXPECT_EQ(0, qxSymb_writeToElement(&el, &request, model3d, d, &slot));
    EXPECT_EQ(marker, slot);
    EXPECT_EQ(0, request.bWritten);
    UInt32 colour = 0;
    mdlElement_getSymbology(&colour, nullptr, nullptr, &el);
    EXPECT_EQ(5u, colour);

    // the same id is written
    request.iElementId = mdlElement_getID(&el);
    EXPECT_EQ(1, qxSymb_writeToElement(&el, &request, model3d, d, &slot));
    // A write in place returns 1 and sets the slot to null, so there is no new descriptor for the
    // caller to use or free.
    EXPECT_EQ(nullptr, slot);
    mdlElement_getSymbology(&colour, nullptr, nullptr, &el);
    EXPECT_EQ(3u, colour);
    mdlElmdscr_freeAll(&d);
}

// Leaves out one argument at a time, keeping the others valid, and expects 0 for each. The missing
// feature comes last because it changes the request that the earlier calls need whole.
TEST_F(Writer, MissingArgumentsChangeNothing)
{
    linearFeature(*feature);
    UInt32 pos = addLook({5, 3, 1});
    MSElementDescr* d = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
    MSElementDescr* slot = nullptr;
    EXPECT_EQ(0, qxSymb_writeToElement(&d->el, nullptr, model3d, d, &slot));
    EXPECT_EQ(0, qxSymb_writeToElement(nullptr, &request, model3d, d, &slot));
    EXPECT_EQ(0, qxSymb_writeToElement(&d->el, &request, model3d, nullptr, &slot));
    EXPECT_EQ(0, qxSymb_writeToElement(&d->el, &request, model3d, d, nullptr));
    request.pFeature = nullptr;
    EXPECT_EQ(0, qxSymb_writeToElement(&d->el, &request, model3d, d, &slot));
    EXPECT_EQ(0, request.bWritten);
    mdlElmdscr_freeAll(&d);
}

// The templates are separated by semicolons, and one match is enough. The drawing fails
// "other*.dgn", which gives 12 and a box; in the second list "nothing.dgn" fails too, but
// "drawing*" matches and the line is written.
TEST_F(Writer, ModelNameTemplate)
{
    linearFeature(*feature);
    checks.iModelName = 1;
    request.bInteractive = 1;
    struct Case { const char* templates; int status; size_t boxes; } cases[] = {
        {"other*.dgn", 12, 1},
        {"nothing.dgn;drawing*", 1, 0},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        std::strcpy(required.cModelNameA, c.templates);
        request.bMessageShown = 0;
        UInt32 pos = addLook({5, 3, 1});
        ElementId id = idAt(pos);
        EXPECT_EQ(c.status, writeAt(pos)) << c.templates;
        // Colour 3 shows that the line was written, colour 5 that the refusal came before a change
        // was made.
        EXPECT_EQ(c.status == 1 ? 3u : 5u, lookOf(id).colour) << c.templates;
        auto shown = boxes();
        ASSERT_EQ(c.boxes, shown.size()) << c.templates;
        if (c.boxes)
        {
            EXPECT_EQ(-119, shown[0].id);
            EXPECT_EQ(MSGBOX_ICON_WARNING, shown[0].icon);
            EXPECT_EQ(L"WARNING: This feature can only be written to a design/model matching the template string:\n"
                      L"'other*.dgn'.\n\nYou need to either manually move the feature to this design/model, rename the "
                      L"current design/model to match this name, or choose a different feature to change it to.",
                      shown[0].text);
            EXPECT_EQ(1, request.bMessageShown);
        }
    }
}

// The limit itself is still allowed: 10 KB of 10 passes and 11 is refused, as are 4 components
// where 3 are allowed.
TEST_F(Writer, MaximumSize)
{
    linearFeature(*feature);
    checks.iMaxSize = 1;
    request.bInteractive = 1;
    struct Case { bool byMemory; double allowed, found; int status; const wchar_t* text; } cases[] = {
        {true, 10, 11, 12,
         L"WARNING: this element is beyond the maximum allowed size.\n\nSize allowed: 10 KB\nSize found: 11 KB.\n\n"
         L"You will need to edit this element manually to resize it."},
        {false, 3, 4, 12,
         L"WARNING: this element is beyond the maximum allowed size.\n\nNumber of components allowed: 3\nNumber of "
         L"components found: 4.\n\nYou will need to edit this element manually to resize it."},
        {true, 10, 10, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        checks.biMaxSizeByMemory = c.byMemory;
        // Both limits get the same number, and below both measured sizes do too, so the wording of
        // the box is what tells whether memory or components were compared.
        required.dMemorySizeKB = required.dComponentCount = c.allowed;
        UInt32 pos = addLook({5, 3, 1});
        ElementId id = idAt(pos);
        // The record is read first and its sizes are then replaced by the row's. writeAt gets
        // false so that it does not read the real sizes over them.
        readSymbology(pos);
        symbology->dMemorySizeKB = symbology->dComponentCount = c.found;
        EXPECT_EQ(c.status, writeAt(pos, false));
        EXPECT_EQ(c.status == 1 ? 3u : 5u, lookOf(id).colour);
        auto shown = boxes();
        ASSERT_EQ(c.text ? 1u : 0u, shown.size());
        if (c.text)
        {
            EXPECT_EQ(-119, shown[0].id);
            EXPECT_EQ(MSGBOX_ICON_INFORMATION, shown[0].icon);
            EXPECT_EQ(c.text, shown[0].text);
        }
    }
}

/* a closed B-spline curve of the given colour in the 3-D model */
UInt32 addClosedCurve(DgnModelRefP model, UInt32 colour)
{
    // Builds a bare curve record and sets the closed bit directly in its bytes, at offset 108,
    // since the tests need no more of the curve than its type, its closed state and its colour.
    MSElement spline;
    EXPECT_EQ(SUCCESS, mdlElement_createRecord(&spline, BSPLINE_CURVE_ELM, true, true));
    UInt32 flags = 0x100;   // closed
    std::memcpy(spline.bytes + 108, &flags, 4);
    mdlElement_setSymbology(&spline, &colour, nullptr, nullptr);
    return mdlElement_addByModelRef(&spline, model);
}

TEST_F(Writer, ClosedCurveUnderAShapeFeatureIsReplacedByACopy)
{
    linearFeature(*feature);
    // Changing the type keeps the ticked element types, so a curve is still accepted; it is now
    // the shape type that makes the writer go the way of the copy.
    feature->iType = QXFEATURE_TYPE_Shape;
    checks.iWeight = checks.iStyle = checks.iLevel = 0;
    UInt32 pos = addClosedCurve(model3d, 5);
    ElementId id = idAt(pos);
    // 16 tells of a replacement, where a write in place gives 1. The curve is found again under
    // its old id, so the copy takes over the identity of the element.
    EXPECT_EQ(16, writeAt(pos));
    MSElement el;
    ASSERT_TRUE(readById(&el, id));
    EXPECT_EQ(BSPLINE_CURVE_ELM, mdlElement_getType(&el));
    EXPECT_EQ(3u, lookOf(id).colour);
}

// A request can carry a chain of texts waiting to be placed. The test runs the three outcomes 16,
// 12 and 1 and expects the texts in the file after the first alone, while the chain is taken off
// the request in each case.
TEST_F(Writer, DroppedDataFieldTextsArePlacedOnlyWhenTheWriteSucceeds)
{
    auto pendingTexts = [&](int count) {
        MSElementDescr* chain = nullptr;
        for (int i = 0; i < count; ++i)
        {
            MSElement text;
            DPoint3d pts[2] = {{double(i), 0, 0}, {double(i) + 1, 0, 0}};
            mdlLine_create(&text, nullptr, pts);   // any element stands for a text here
            // The bit marks a component of a cell. Placing the text has to clear it, which the
            // census checks further down.
            text.bytes[3] |= 0x40;                 // a cell's component
            MSElementDescr* d = nullptr;
            EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &text));
            if (!chain)
                chain = d;
            else
                mdlElmdscr_addToChain(chain, d);
        }
        return chain;
    };
    /* live elements, and how many of them are marked as components */
    auto census = [&](int* components = nullptr) {
        int n = 0;
        if (components)
            *components = 0;
        MSElement el;
        // Walks the file position by position and skips those that cannot be read. The end is
        // asked for again on each pass.
        for (UInt32 p = 1; p < mdlElement_getFilePos(FILEPOS_EOF, &model3d); ++p)
            if (mdlElement_read(&el, model3d, p) == SUCCESS)
            {
                ++n;
                if (components && (el.bytes[3] & 0x40))
                    ++*components;
            }
        return n;
    };
    auto elementCount = [&] { return census(); };
    linearFeature(*feature);
    feature->iType = QXFEATURE_TYPE_Shape;
    checks.iStyle = 0;

    // success (16): both texts placed as stand-alone elements, the command queued
    UInt32 pos = addClosedCurve(model3d, 5);
    // Counted after the curve was added. The replaced curve still counts as one element, so the
    // two texts alone account for the rise by 2.
    int before = elementCount();
    request.pPendingDataFieldTexts = pendingTexts(2);
    EXPECT_EQ(16, writeAt(pos));
    // The writer has taken the chain off the request, so the test keeps no pointer to it and frees
    // nothing.
    EXPECT_EQ(nullptr, request.pPendingDataFieldTexts);
    EXPECT_EQ(before + 2, elementCount());
    int components = -1;
    census(&components);
    EXPECT_EQ(0, components);
    EXPECT_EQ(1, commandsQueued(0x010B000000000000ULL));

    // a failed write (12) and a write in place (1): none placed, nothing queued
    hostTesting::clearEvents();
    std::strcpy(required.cLineStyleA, "DASHX");
    checks.iStyle = 1;
    for (int expected : {12, 1})
    {
        // The first pass fails on the style name the file lacks. The second drops the style check
        // and uses a plain line under a linear feature, so the same request now succeeds in place
        // with 1.
        if (expected == 1)
            checks.iStyle = 0, feature->iType = QXFEATURE_TYPE_Linear;
        UInt32 at = expected == 12 ? addClosedCurve(model3d, 5) : addLook({5, 2, 0});
        before = elementCount();
        request.pPendingDataFieldTexts = pendingTexts(2);
        EXPECT_EQ(expected, writeAt(at));
        EXPECT_EQ(nullptr, request.pPendingDataFieldTexts);
        EXPECT_EQ(before, elementCount());
        EXPECT_EQ(0, commandsQueued(0x010B000000000000ULL));
    }
}

TEST_F(Writer, WriteLinearCopiesOnlyBsplineCurves)
{
    UInt32 pos = addClosedCurve(model3d, 5);
    UInt32 linePos = addLook({5, 2, 0});
    MSElementDescr* curve = nullptr;
    MSElementDescr* line = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&curve, pos, model3d, 0, nullptr));
    ASSERT_NE(0u, mdlElmdscr_read(&line, linePos, model3d, 0, nullptr));
    // The line now belongs to the curve's chain, so freeing the curve at the end frees it as well
    // and it must not be freed separately.
    mdlElmdscr_addToChain(curve, line);   // the curve is followed by the line

    MSElementDescr* copy = nullptr;
    bool made = false;
    EXPECT_EQ(16, comSymb_writeLinear(&copy, curve, &made, BSPLINE_CURVE_ELM));
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(made);
    // A descriptor copy would normally follow the chain. Here it has to hold the curve alone,
    // while the source chain comes back complete.
    EXPECT_EQ(nullptr, copy->h.next);           // the copy leaves the following element out
    EXPECT_EQ(line, curve->h.next);             // and the link is put back
    EXPECT_EQ(0, std::memcmp(&copy->el, &curve->el, mdlElement_size(&curve->el)));
    mdlElmdscr_freeAll(&copy);

    // The type passed in decides, not the element: the same curve gives 1 and no copy when it is
    // announced as a line, a shape or 0.
    for (int type : {int(LINE_ELM), int(SHAPE_ELM), 0})
    {
        made = false;
        EXPECT_EQ(1, comSymb_writeLinear(&copy, curve, &made, type));
        EXPECT_FALSE(made);
        EXPECT_EQ(nullptr, copy);
    }
    // A missing pointer gives the same 1 as a type that is not copied, so the caller cannot tell
    // the two apart by the status.
    EXPECT_EQ(1, comSymb_writeLinear(nullptr, curve, &made, BSPLINE_CURVE_ELM));
    EXPECT_EQ(1, comSymb_writeLinear(&copy, nullptr, &made, BSPLINE_CURVE_ELM));
    EXPECT_EQ(1, comSymb_writeLinear(&copy, curve, nullptr, BSPLINE_CURVE_ELM));
    mdlElmdscr_freeAll(&curve);
}

} // namespace writertest

namespace writertest {

// An Any Element feature on a cell is written by the cell writer (the kind the element's
// symbology gives), and the common colour then goes onto the new cell.
TEST_F(Writer, AnyElementOnACellGoesThroughTheCellWriter)
{
    // the library the cell is rebuilt from
    const std::wstring library = (dir / "lib.cel").wstring();
    {
        // The library is built, saved and released inside this block, so that the attach below
        // opens a finished file.
        DgnFileP lib = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, library.c_str(), true));
        ModelId id = 0;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, lib, L"BOX", MODELTYPE_Normal, true, true));
        DgnModelRefP ref = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, lib, id));
        MSElement line;
        DPoint3d ends[2] = {{0, 0, 0}, {10, 0, 0}};
        ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, ends));
        ASSERT_NE(0u, mdlElement_addByModelRef(&line, ref));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
        mdlDgnFileObj_free(&lib);
    }
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, library.c_str(), nullptr, false, false));
    // The destructor closes the libraries on leaving the test, also when a later ASSERT returns
    // early, so they do not stay attached for the next test.
    struct Detach { ~Detach() { hostTesting::closeCellLibraries(); } } detach;

    MSElement header, part;
    DPoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&part, nullptr, pts));
    // The old part starts with colour 5 and the library's line is given none, so the 3 read at the
    // end must come from the feature.
    UInt32 five = 5;
    mdlElement_setSymbology(&part, &five, nullptr, nullptr);
    ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"BOX", nullptr, false));
    MSElementDescr* cell = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
    mdlElmdscr_appendElement(cell, &part);
    // Set by hand because the descriptor was put together from a header and a part, not read from
    // a file.
    cell->h.isHeader = 1;
    UInt32 pos = mdlElmdscr_addByModelRef(cell, model3d);
    mdlElmdscr_freeAll(&cell);
    ASSERT_NE(0u, pos);

    feature->iType = QXFEATURE_TYPE_AnyElement;
    checks.iElmTypes[CELL_HEADER_ELM] = 1;
    // The colour is the one attribute checked, so the common step after the cell writer has
    // nothing else to set.
    checks.iColour = 1;
    required.iColour = 3;
    request.iWriteMode = 1;
    const ElementId id = idAt(pos);
    // 20 is the status of the cell path here, distinct from 1 for a write in place and 16 for a
    // copied curve.
    EXPECT_EQ(20, writeAt(pos));
    EXPECT_EQ(1, request.bWritten);
    // The cell was rebuilt, so pos may no longer be its place; the id leads to the current one.
    ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model3d), id);
    ASSERT_NE(nullptr, ref);
    MSElementDescr* now = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&now, elementRef_getFilePos(ref), model3d, 0, nullptr));
    EXPECT_EQ(CELL_HEADER_ELM, mdlElement_getType(&now->el));
    ASSERT_NE(nullptr, now->h.firstElem);
    UInt32 colour = 0;
    // Reads the colour of the first part, not of the header, because the new colour has to reach
    // the cell's contents.
    mdlElement_getSymbology(&colour, nullptr, nullptr, &now->h.firstElem->el);
    EXPECT_EQ(3u, colour);
    mdlElmdscr_freeAll(&now);
}

} // namespace writertest
