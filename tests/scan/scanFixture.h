// An active drawing with four levels (codes 1 to 4, "ROOF" not displayed), a line on each,
// an invisible line, a cell of two lines, a line with a user linkage, and an attached
// reference "ref.dgn" holding one line.
#pragma once
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/testing.h"
#include "host/testingDgn.h"
#include "host/testingScan.h"
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlScan.h"
#include "mdlSystem.h"
#include "qxScan.h"
#include "common/tempFolder.h"

namespace scantest {

namespace fs = std::filesystem;

// Builds the drawing anew for each test and records the positions the host hands out, so tests
// compare against these members instead of fixed numbers.
class ScanDrawing : public ::testing::Test
{
protected:
    // Has to stay ahead of dir, whose initialiser calls it: members are initialised in the order
    // of their declaration.
    qmtest::TempFolder temp;
    fs::path     dir = temp.path();
    DgnFileP     file = nullptr;
    DgnModelRefP model = nullptr;
    DgnModelRefP ref = nullptr;
    LevelId      doors = 0, walls = 0, text = 0, roof = 0;
    /* one line per level in the order doors, walls, text, roof */
    std::vector<UInt32> onLevel;
    UInt32 invisible = 0, cell = 0, component = 0, linked = 0, refLine = 0;

    static constexpr UInt16 kLinkageId = 0x5A5A;

    void SetUp() override
    {
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearSelection();

        // The reference is built, saved and released first, because the attachment at the end
        // finds it by its file name.
        DgnFileP refFile = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&refFile, (dir / "ref.dgn").wstring().c_str(), true));
        DgnModelRefP refRoot = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&refRoot, refFile, 0));
        addLine(LEVEL_DEFAULT_LEVEL_ID, refRoot);
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(refFile));
        mdlDgnFileObj_free(&refFile);

        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "drawing.dgn").wstring().c_str(), true));
        // The drawing has to be active before the next line, which takes the model for the levels
        // and elements from the active one.
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"DOORS", 1, &doors));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"WALLS", 2, &walls));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"TEXT", 3, &text));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"ROOF", 4, &roof));
        ASSERT_EQ(SUCCESS, mdlLevel_setDisplay(model, roof, false));
        // The order of this list fixes the indexes tests use: onLevel[0] is on DOORS and
        // onLevel[3] on the hidden ROOF.
        for (LevelId id : {doors, walls, text, roof})
            onLevel.push_back(addLine(id));

        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
        mdlLine_create(&el, nullptr, pts);
        mdlElement_setProperties(&el, &doors, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Set on the element before it is added, so the line is stored as invisible from the
        // start.
        el.hdr.dhdr.props |= ELMPROP_INVISIBLE;
        invisible = mdlElement_add(&el);

        MSElementDescr* d = nullptr;
        DPoint3d origin{0, 0, 0};
        mdlCell_create(&el, L"C", &origin, false);
        mdlElement_setProperties(&el, &walls, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElmdscr_new(&d, nullptr, &el);
        mdlLine_create(&el, nullptr, pts);
        mdlElement_setProperties(&el, &walls, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElmdscr_appendElement(d, &el);
        // The same line is appended twice, which gives the cell two components at the positions
        // after its header.
        mdlElmdscr_appendElement(d, &el);
        cell = mdlElmdscr_add(d);
        // Components are numbered on from the header: a cell at 6 would have its lines at 7 and 8.
        component = cell + 1;
        mdlElmdscr_freeAll(&d);

        mdlLine_create(&el, nullptr, pts);
        mdlElement_setProperties(&el, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        UInt8 link[8] = {};
        auto* h = reinterpret_cast<LinkageHeader*>(link);
        h->wtf = LINKAGE_USER_BIT;
        h->primaryID = kLinkageId;
        // The length is counted in 16-bit words, so 4 matches the 8 bytes of the array; the two
        // have to change together.
        mdlLinkage_setWords(h, 4);
        mdlElement_appendAttributes(&el, sizeof link, link);
        linked = mdlElement_add(&el);

        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, model, L"ref.dgn", L"Default", L"Ref1", nullptr, 1.0, 0));
        // The line is the only element added to ref.dgn and is addressed by position 1 through the
        // attachment.
        refLine = 1;
    }

    void TearDown() override
    {
        // The selection and the abort request belong to the host, not to this object, so they are
        // reset here or the next test would start with them.
        hostTesting::clearSelection();
        hostTesting::raiseAbort(false);
        mdlSystem_closeDesignFile();
    }

    // Without a target the null is passed on, which SetUp relies on to add lines to the active
    // drawing. The checks are EXPECT because gtest's fatal assertions need a function returning
    // void.
    UInt32 addLine(LevelId level, DgnModelRefP target = nullptr)
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {1000, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        UInt32 pos = mdlElement_addByModelRef(&el, target);
        EXPECT_NE(0u, pos);
        return pos;
    }

    /* every position the criteria deliver, one step at a time */
    static std::vector<UInt32> positions(ScanCriteria* criteria)
    {
        std::vector<UInt32> out;
        for (;;)
        {
            // The buffer holds a single position, so each step can deliver one at most. Both the
            // buffer and the count are set again for every call because the call writes to them.
            unsigned buffer = 0, at = 0;
            int count = 1;
            int st = qxScan_scanByScanItem(criteria, &buffer, sizeof buffer, &count, &at);
            if (count > 0 && st == BUFF_FULL)
                out.push_back(buffer);
            // BUFF_FULL means the step stopped because the buffer was used up and there may be
            // more. Any other status ends the loop, and a position that came with it is not kept.
            if (st != BUFF_FULL)
                return out;
        }
    }
};

} // namespace scantest
