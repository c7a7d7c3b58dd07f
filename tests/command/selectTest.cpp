// Selecting an element by id or file position in the active model or its references.
#include "commandFixture.h"
#include "host/testingScan.h"
#include "mdlElement.h"
#include "mdlModelRef.h"

namespace {

using commandtest::Command;

// Builds two small design files on disk, attaches one to the other as a reference, and runs the
// select and zoom commands on arguments given as text. The fixture keeps the positions and the id
// that the adds produced, and the test's table turns them into arguments. After a command runs,
// the host's selection is read back as pairs of model and file position and compared with the
// model expected to hold the element. The reference must be saved before the active file attaches
// it by name.
MSElement lineEl(double x0, double y0, double x1, double y1)
{
    MSElement el;
    DPoint3d  pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
    mdlLine_create(&el, nullptr, pts);
    return el;
}

class Select : public Command
{
protected:
    DgnModelRefP model = nullptr, ref = nullptr;
    UInt32       activePos = 0, refPos = 0;
    UInt64       refId = 0;

    void SetUp() override
    {
        Command::SetUp();
        hostTesting::clearSelection();
        // the reference holds two lines, the active model one: the second position is the
        // reference's alone
        DgnFileP refFile = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&refFile, (dir / "ref.dgn").wstring().c_str(), false));
        DgnModelRefP refRoot = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&refRoot, refFile, 0));
        MSElement el = lineEl(0, 0, 10, 0);
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, refRoot));
        // The same buffer is refilled for the second line, and its id is read from it after the
        // add.
        el = lineEl(0, 0, 30, 40);
        refPos = mdlElement_addByModelRef(&el, refRoot);
        refId = mdlElement_getID(&el);
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(refFile));
        mdlDgnFileObj_free(&refFile);

        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "active.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        el = lineEl(0, 0, 5, 5);
        activePos = mdlElement_add(&el);
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, model, L"ref.dgn", nullptr, L"Ref", nullptr, 1.0, 0));
        // The case for a position only in the reference depends on this: if both positions were
        // equal, the active model would hold it too.
        ASSERT_LT(activePos, refPos);
    }
    void TearDown() override
    {
        hostTesting::clearSelection();
        mdlSystem_closeDesignFile();
        Command::TearDown();
    }
};

TEST_F(Select, ByPositionOrIdInTheFirstModelHoldingIt)
{
    // The out-of-range arguments are built to collide if cut to 32 bits. With activePos = p, both
    // 2^32 + p and 2^33 + p leave p in the low half, and -(2^32 - p) also wraps to p, so a
    // truncating parse would select the active line instead of nothing.
    struct Case
    {
        const char*  what;
        void (*command)(const MSWChar*);
        std::wstring argument;
        // When selected is false the loop stops before it reads inRef.
        bool         inRef, selected;
    } cases[] = {
        {"a position in both: the active model", command_selectElementByPosition, std::to_wstring(activePos), false, true},
        {"a position only in the reference", command_selectElementByPosition, std::to_wstring(refPos), true, true},
        {"zoom to the reference's element", command_zoomElementByPosition, std::to_wstring(refPos), true, true},
        {"the reference's id", command_selectElementById, std::to_wstring(refId), true, true},
        {"a position in no model", command_selectElementByPosition, L"999999", false, false},
        // beyond 32 bits the low half would name the active model's element
        {"a position past 32 bits", command_selectElementByPosition,
         std::to_wstring((UInt64(1) << 32) + activePos), false, false},
        {"zoom to a position past 32 bits", command_zoomElementByPosition,
         std::to_wstring((UInt64(1) << 33) + activePos), false, false},
        {"a negative position", command_selectElementByPosition,
         L"-" + std::to_wstring((UInt64(1) << 32) - activePos), false, false},
        {"empty", command_selectElementByPosition, L"", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this, a selection left by the previous row could be taken for this row's result.
        hostTesting::clearSelection();
        c.command(c.argument.c_str());
        auto selected = hostTesting::selection();
        if (!c.selected)
        {
            EXPECT_TRUE(selected.empty());
            continue;
        }
        // Fatal, because the next two lines index the first entry.
        ASSERT_EQ(1u, selected.size());
        EXPECT_EQ(c.inRef ? ref : model, selected[0].first);
        EXPECT_EQ(c.inRef ? refPos : activePos, selected[0].second);
    }
}

} // namespace
