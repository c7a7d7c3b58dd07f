// A two-dimensional active drawing: the square (0,0)-(100,100), a line inside it, one
// outside, one crossing its edge, a cell of two lines inside, an invisible cell inside and
// a last line inside.
#pragma once
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "host/testingScan.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"

namespace conformscantest {

// Builds the line in memory only, at height 0. Nothing reaches the drawing until the caller adds
// it.
inline MSElement lineElm(double x0, double y0, double x1, double y1)
{
    MSElement el;
    DPoint3d pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
    mdlLine_create(&el, nullptr, pts);
    return el;
}

// Four corners take five points: the last repeats the first to close the outline.
inline MSElement boxShape(double x0, double y0, double x1, double y1)
{
    MSElement el;
    DPoint3d pts[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    mdlShape_create(&el, nullptr, pts, 5, 0);
    return el;
}

// The elements are added in a fixed order with last behind both cells, so a scan that reports it
// has got past the invisible cell. Global settings are saved before they are changed and put back
// in TearDown.
class Drawing : public ::testing::Test
{
protected:
    qmtest::TempFolder    temp;
    std::filesystem::path dir = temp.path();
    DgnFileP              file = nullptr;
    DgnModelRefP          model = nullptr;
    // Positions of the elements in the model, as returned when they were added; 0 stands for not
    // added.
    UInt32 square = 0, inLine = 0, outLine = 0, crossLine = 0, cell = 0, hidden = 0, last = 0;
    DICTIONARY_SETTINGS_CONFIG savedConfig{};
    bool                  savedGraphics = false;

    void SetUp() override
    {
        savedConfig = gSettings.config;
        savedGraphics = gSettings.graphicsMode;
        gSettings.graphicsMode = false;
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearSelection();
        hostTesting::clearAnswers();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "plan.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        MSElement el = boxShape(0, 0, 100, 100);
        square = mdlElement_add(&el);
        el = lineElm(10, 10, 20, 20);
        inLine = mdlElement_add(&el);
        el = lineElm(200, 200, 210, 210);
        outLine = mdlElement_add(&el);
        el = lineElm(50, 50, 150, 50);
        crossLine = mdlElement_add(&el);
        cell = addCell(L"DOOR", false);
        hidden = addCell(L"HIDDEN", true);
        el = lineElm(60, 60, 70, 70);
        last = mdlElement_add(&el);
    }

    void TearDown() override
    {
        hostTesting::clearSelection();
        hostTesting::clearAnswers();
        // Lowers an abort that a test may have raised, which would otherwise still be pending in
        // the next test.
        hostTesting::raiseAbort(false);
        gSettings.config = savedConfig;
        gSettings.graphicsMode = savedGraphics;
        mdlSystem_closeDesignFile();
    }

    // Adds a cell of two crossing lines between (30, 30) and (40, 40) and returns the position of
    // its header. A zero position is reported with EXPECT because the ASSERT macros cannot be used
    // in a function that returns a value.
    UInt32 addCell(const wchar_t* name, bool invisible)
    {
        MSElement el;
        DPoint3d origin{30, 30, 0};
        mdlCell_create(&el, name, &origin, false);
        // Only the header is marked invisible; the two lines inside carry no such mark.
        if (invisible)
            el.hdr.dhdr.props |= ELMPROP_INVISIBLE;
        MSElementDescr* d = nullptr;
        mdlElmdscr_new(&d, nullptr, &el);
        el = lineElm(30, 30, 40, 40);
        mdlElmdscr_appendElement(d, &el);
        el = lineElm(30, 40, 40, 30);
        mdlElmdscr_appendElement(d, &el);
        UInt32 pos = mdlElmdscr_add(d);
        mdlElmdscr_freeAll(&d);
        EXPECT_NE(0u, pos);
        return pos;
    }

    // The read returns 0 on failure, the reverse of the calls that return SUCCESS. An id of 0
    // therefore means that nothing could be read at that position.
    static UInt64 idAt(DgnModelRefP in, UInt32 pos)
    {
        MSElementDescr* d = nullptr;
        if (!mdlElmdscr_read(&d, pos, in, 0, nullptr))
            return 0;
        UInt64 id = mdlElement_getID(&d->el);
        mdlElmdscr_freeAll(&d);
        return id;
    }

    // Returns copies in the order in which they were logged, so the result stays usable after the
    // log is cleared.
    static std::vector<hostTesting::HostEvent> eventsOf(hostTesting::HostEvent::Kind kind)
    {
        std::vector<hostTesting::HostEvent> found;
        for (const auto& e : hostTesting::events())
            if (e.kind == kind)
                found.push_back(e);
        return found;
    }
};

} // namespace conformscantest
