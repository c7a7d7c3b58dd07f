// A Hatch feature written onto drawing elements through the main writer, as the host calls it.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include "comSymbRead.h"
#include "comSymbWrite.h"
#include "host/testing.h"
#include "host/testingPattern.h"
#include "host/testingScan.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlElmdscr.h"
#include "mdlPattern.h"
#include "mdlTcb.h"
#include "mdlView.h"
#include "../common/unitsFixture.h"

namespace hatchwriter {

constexpr double PI = 3.14159265358979323846;
constexpr double UORS = 1000.0;

// Takes the request into the callback through its untyped params and brings the result back out.
// The status stays -1 if the host never calls writer, so a skipped element cannot pass for status
// 1 or 20.
struct Call
{
    QXLIB_SYMBOLOGYWRITE* request;
    int                   status = -1;
};

// Has the signature that mdlModify_elementSingle calls. The status is stored in the Call as well
// as returned, because writeAt reads it from there and drops the modify call's own result.
int writer(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr, MSElementDescr** newDscr)
{
    auto* call = static_cast<Call*>(params);
    call->status = qxSymb_writeToElement(el, call->request, model, dscr, newDscr);
    return call->status;
}

class HatchThroughWriter : public dgntest::DgnFixture
{
protected:
    // Copied from gSettings when the fixture object is built, so before SetUp changes the globals;
    // TearDown puts the copy back.
    std::unique_ptr<DICTIONARY_SETTINGS>    saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> symbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    QXLIB_SYMBOLOGYWRITE                    request{};
    RotMatrix                               view{};

    void SetUp() override
    {
        DgnFixture::SetUp();
        unitstest::setUnits(UORS);
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.config.bDraftByRanges = 0;
        gSettings.dialog.conform.scanType.iAllowRanges = 0;
        std::memset(feature.get(), 0, sizeof *feature);
        feature->iType = QXFEATURE_TYPE_Hatch;
        std::strcpy(feature->cNameA, "Cross hatch");
        feature->checks.biHatchSpacing = 1;
        feature->checks.iColour = 1;
        feature->required.iColour = 6;
        feature->required.biHatchType = QXSYMB_HATCH_CROSSHATCH;
        feature->required.dHatchSpacing = 4;
        feature->required.dHatchSpacing2 = 2;
        // The request only borrows these two pointers; feature and symbology own the objects for
        // the life of the fixture.
        request.pFeature = feature.get();
        request.pElementSymbology = symbology.get();
        request.iWriteMode = 2;
        hostTesting::resetViews();
        // A quarter turn about x rather than the identity, so that a pattern turned to this view
        // can be told from one left alone.
        mdlRMatrix_rotate(&view, nullptr, PI / 2, 0, 0);
        ASSERT_TRUE(hostTesting::setView(5, true, &view, nullptr));
        // Must name the view opened just above, since the pattern is turned to the current view.
        tcb->lstvw = 5;
    }

    void TearDown() override
    {
        tcb->lstvw = 0;
        hostTesting::resetViews();
        gSettings = *saved;
        DgnFixture::TearDown();
    }

    /* el with a cross-hatch 3 and 1 master units apart, colour 2, added to the 3-D model */
    UInt32 addHatched(MSElement el)
    {
        PatternParams p{};
        // Both spacing bits and no angle bits. The spacings 3 and 1 differ from the required 4 and
        // 2, so a write shows in both values.
        p.modifiers = 0x1 | 0x4;
        p.space1 = 3 * UORS;
        p.space2 = 1 * UORS;
        EXPECT_EQ(SUCCESS, hostTesting::addPattern(&el, p));
        UInt32 colour = 2;
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, model3d);
    }

    /* the writer over the element at pos, its symbology read first; the element's id */
    ElementId writeAt(UInt32 pos, int* status)
    {
        MSElementDescr* d = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
        // Clears what the preceding case read into the shared symbology.
        std::memset(symbology.get(), 0, sizeof *symbology);
        qxSymb_readFromElement(d, &d->el, pos, model3d, symbology.get());
        // Taken while the descriptor still exists. The test finds the element by this id
        // afterwards, so its checks do not depend on the element staying at pos.
        ElementId id = mdlElement_getID(&d->el);
        mdlElmdscr_freeAll(&d);
        Call call{&request};
        mdlModify_elementSingle(model3d, pos, 0, MODIFY_REQUEST_HEADERS, writer, &call, 0);
        *status = call.status;
        return id;
    }

    bool readById(MSElement* el, ElementId id)
    {
        // An unknown id gives a null reference, and the && below then stops before its file
        // position is asked for.
        ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model3d), id);
        return ref && mdlElement_read(el, model3d, elementRef_getFilePos(ref)) == SUCCESS;
    }
};

TEST_F(HatchThroughWriter, ClosedElementsTakeThePatternAndTheCommonAttributes)
{
    struct Case
    {
        const char* what;
        MSElement   el;
        int         status;
        double      space1, space2;   /* master units after the write */
        bool        turned;           /* the pattern follows the current view */
    };
    MSElement shape, closedCurve, openCurve;
    DPoint3d pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlShape_create(&shape, nullptr, pts, 5, 0));
    for (MSElement* curve : {&closedCurve, &openCurve})
    {
        ASSERT_EQ(SUCCESS, mdlElement_createRecord(curve, BSPLINE_CURVE_ELM, true, true));
        // The bit 0x100 in the four bytes at offset 108 is what makes the curve closed; the two
        // curves are otherwise built alike.
        UInt32 flags = curve == &closedCurve ? 0x100 : 0;
        std::memcpy(curve->bytes + 108, &flags, 4);
    }
    // Status 20 goes with a replaced pattern and 1 with a kept one. The open curve's colour still
    // changes from 2 to 6, so here 1 does not mean that nothing was written.
    const Case cases[] = {
        {"shape", shape, 20, 4, 2, true},
        {"closed B-spline", closedCurve, 20, 4, 2, true},
        {"open B-spline: edited in place, pattern kept", openCurve, 1, 3, 1, false},
    };
    for (const Case& c : cases)
    {
        int status = -1;
        ElementId id = writeAt(addHatched(c.el), &status);
        EXPECT_EQ(c.status, status) << c.what;
        MSElement el;
        ASSERT_TRUE(readById(&el, id)) << c.what;
        UInt32 colour = 0;
        mdlElement_getSymbology(&colour, nullptr, nullptr, &el);
        EXPECT_EQ(6u, colour) << c.what;
        PatternParams p{};
        ASSERT_EQ(SUCCESS, mdlPattern_extractAssociative(&p, &el, model3d, 0)) << c.what;
        EXPECT_DOUBLE_EQ(c.space1 * UORS, p.space1) << c.what;
        EXPECT_DOUBLE_EQ(c.space2 * UORS, p.space2) << c.what;
        // Compared byte for byte, so the view's matrix must come back from the element without
        // rounding.
        EXPECT_EQ(c.turned, std::memcmp(&view, &p.rotMatrix, sizeof view) == 0) << c.what;
        EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_extractAssociative(nullptr, &el, model3d, 1)) << c.what;
    }
}

} // namespace hatchwriter
