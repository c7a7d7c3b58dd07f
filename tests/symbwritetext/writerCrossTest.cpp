// Texts and text nodes through the main writer, as callers drive it.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include "comSymbRead.h"
#include "comSymbWrite.h"
#include "host/testing.h"
#include "host/test_dgn_fixture.h"
#include "writeTextResources.h"
#include "mdlDim.h"
#include "mdlElmdscr.h"
#include "mdlStringList.h"
#include "mdlModelRef.h"
#include "qxDgnFile.h"

namespace writecross {

// Carries one write request into the modify callback through its void* parameter and brings the
// writer's status back out. The status stays -1 if the modify never calls the writer, and writeAt
// then returns that -1.
struct Call
{
    QXLIB_SYMBOLOGYWRITE* request;
    int                   status = -1;
};

// Passes the element, its descriptor and the slot for a new descriptor straight on to the writer.
// The status goes two ways: to the modify call as the callback's result, and into Call for the
// test to see.
int writer(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr, MSElementDescr** newDscr)
{
    auto* call = static_cast<Call*>(params);
    call->status = qxSymb_writeToElement(el, call->request, model, dscr, newDscr);
    return call->status;
}

class WriterCross : public dgntest::DgnFixture
{
protected:
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> read = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    // The scale between a feature's text height and the file: text is created at a height of uors,
    // and a required height of 3.0 is expected back as 3.0 * uors.
    double uors = 0;

    void SetUp() override
    {
        DgnFixture::SetUp();
        writetextrsc::attach();
        uors = qxDgnFile_getUnitsByModel(model3d);
        // A zeroed feature checks nothing, so each test switches on just the element type and the
        // properties it is about.
        std::memset(feature.get(), 0, sizeof *feature);
        feature->iType = QXFEATURE_TYPE_Text;
        std::strcpy(feature->cNameA, "F");
    }
    void TearDown() override
    {
        hostTesting::clearMessageBoxes();
        DgnFixture::TearDown();
    }

    // Reads the symbology of the element at pos, then lets the modify call run the writer on that
    // same position. Pass a counter only where the changed count matters.
    int writeAt(UInt32 pos, Int32* counter = nullptr)
    {
        MSElementDescr* d = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
        // The buffer is shared by calls within a test, so values of an earlier element must not
        // show through.
        std::memset(read.get(), 0, sizeof *read);
        qxSymb_readFromElement(d, &d->el, pos, model3d, read.get());
        // This descriptor served only to read the symbology; the modify call hands the writer one
        // of its own.
        mdlElmdscr_freeAll(&d);
        QXLIB_SYMBOLOGYWRITE request{};
        request.pFeature = feature.get();
        request.pElementSymbology = read.get();
        request.iFilePos = pos;
        request.iWriteMode = 2;
        request.piChangedCount = counter;
        Call call{&request};
        // MODIFY_REQUEST_HEADERS makes the modify pass headers of complex elements too, which the
        // text node test needs.
        mdlModify_elementSingle(model3d, pos, 0, MODIFY_REQUEST_HEADERS, writer, &call, 0);
        return call.status;
    }
};

TEST_F(WriterCross, ATextTakesItsCaseAndColourInTheFile)
{
    MSElement el;
    TextSizeParam size{uors, uors, 0, {}};
    TextParamWide params{};
    DPoint3d at{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"kerb", &at, nullptr, &size, &params, nullptr, model3d));
    UInt32 pos = mdlElement_add(&el);
    ASSERT_NE(0u, pos);
    // Read back so that the ID is the one held in the file; the ID then finds the text again after
    // the rewrite, wherever it stands.
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));
    const ElementId id = mdlElement_getID(&el);
    // iElmTypes is indexed by the DGN element type: 17 is a text, 7 in the next test a text node.
    feature->checks.iElmTypes[17] = 1;
    feature->checks.iTextCase = 1;
    feature->iTextCase = QXFEATURE_TEXTCASE_Upper;
    feature->checks.iColour = 1;
    feature->required.iColour = 4;
    EXPECT_EQ(QXSYMB_WRITE_REPLACE, writeAt(pos));
    MSElement after;
    UInt32 now = 0;
    ASSERT_EQ(SUCCESS, mdlAssoc_getElement(&after, &now, id, model3d));
    WString text;
    mdlText_extractString(&text, &after);
    EXPECT_STREQ(L"KERB", text.c_str());
    UInt32 colour = 0;
    mdlElement_getSymbology(&colour, nullptr, nullptr, &after);
    EXPECT_EQ(4u, colour);
}

TEST_F(WriterCross, ATextNodeIsReplacedByItsRebuiltNode)
{
    MSElementDescr* node = nullptr;
    TextSizeParam size{uors, uors, 0, {}};
    TextParamWide params{};
    DPoint3d at{0, 0, 0};
    StringListP lines = mdlStringList_create(0, 1);
    // Each pass appends an empty member and then fills the last one: "one" goes to index 0, "two"
    // to index 1.
    for (const wchar_t* t : {L"one", L"two"})
        mdlStringList_insertMember(nullptr, lines, -1, 1), mdlStringList_setMember(lines, mdlStringList_size(lines) - 1, t, nullptr);
    ASSERT_EQ(SUCCESS, mdlTextNode_createWithStrings(&node, nullptr, lines, &at, nullptr, &size, &params, nullptr, model3d));
    mdlStringList_destroy(lines);
    UInt32 pos = mdlElmdscr_add(node);
    mdlElmdscr_freeAll(&node);
    ASSERT_NE(0u, pos);
    MSElement header;
    ASSERT_EQ(SUCCESS, mdlElement_read(&header, model3d, pos));
    const ElementId id = mdlElement_getID(&header);
    feature->checks.iElmTypes[7] = 1;
    feature->checks.iTextHeight = 1;
    feature->required.dTextHeight = 3.0;
    Int32 counter = 0;
    EXPECT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, writeAt(pos, &counter));
    EXPECT_EQ(2, counter);
    UInt32 now = 0;   // a rewrite that grew may move the node
    ASSERT_EQ(SUCCESS, mdlAssoc_getElement(&header, &now, id, model3d));
    MSElementDescr* written = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&written, now, model3d, 0, nullptr));
    int count = 0;
    for (MSElementDescr* c = written->h.firstElem; c; c = c->h.next, ++count)
    {
        // Starts at zero, so a line whose size could not be extracted fails the height check.
        TextSizeParam lineSize{};
        mdlText_extract(nullptr, nullptr, nullptr, nullptr, &lineSize, nullptr, nullptr, &c->el);
        EXPECT_NEAR(3.0 * uors, lineSize.height, 1e-6);
    }
    // Without this count a node that lost its lines would pass, as the loop above would check
    // nothing.
    EXPECT_EQ(2, count);
    mdlElmdscr_freeAll(&written);
}

} // namespace writecross
