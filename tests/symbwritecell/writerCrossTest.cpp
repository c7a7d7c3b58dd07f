// Cell features through the writer as callers drive it: the host's modify functions with
// qxSymb_writeToElement, and the dropped data-field texts that only a successful write places.
#include "cellWriteFixture.h"
#include "mdlElmdscr.h"

namespace writercross {

using cellwrite::CellWrite;

// Runs the writer as the host's callback on an element in the file, then judges the result by
// reading the file again and by the events the host recorded.
class ThroughWriter : public CellWrite
{
protected:
    int modify()
    {
        // The host calls qxSymb_writeToElement for the element at iFilePos and hands it the
        // request. What the writer did comes back in the request's flags, so the tests look there
        // as well as at the status.
        return mdlModify_elementSingle(model, request.iFilePos, 0, MODIFY_REQUEST_HEADERS, qxSymb_writeToElement,
                                       &request, 0);
    }

    /* the names of the cells in the file, and its texts outside cells */
    void contents(std::vector<std::wstring>* cellNames, size_t* looseTexts)
    {
        // Both results start afresh, so a test can call this again with the same variables after a
        // second write.
        cellNames->clear();
        *looseTexts = 0;
        // Positions where no element can be read are passed over. Nothing from 500 on is seen, so
        // the drawing of a test has to stay small.
        for (UInt32 pos = 1; pos < 500; ++pos)
        {
            MSElement el;
            if (mdlElement_read(&el, model, pos) != SUCCESS)
                continue;
            // Without this a replaced cell that remains in the file as deleted would still be
            // listed by name.
            if (el.bytes[3] & 0x80)   /* deleted */
                continue;
            if (mdlElement_getType(&el) == CELL_HEADER_ELM)
            {
                WChar name[QXCELL_NAME_SIZE] = L"";
                qxCell_extractName(name, &el);
                cellNames->push_back(name);
            }
            else if (mdlElement_getType(&el) == TEXT_ELM && !(el.bytes[3] & 0x40))
                ++*looseTexts;
        }
    }

    // Looks through the events recorded since the last clearing, so a test with two writes must
    // clear them in between.
    bool commandQueued()
    {
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == 0x010B000000000000ULL)
                return true;
        return false;
    }
};

TEST_F(ThroughWriter, FeatureCellReplacesTheElement)
{
    placeOld(L"WINDOW", {100, 50, 0});
    cellFeature("DOOR", "Doors");
    // Cleared first, so that the 1 below can only come from this write.
    request.bWritten = 0;
    request.iWriteMode = 2;
    EXPECT_EQ(SUCCESS, modify());
    EXPECT_EQ(1, request.bWritten);
    std::vector<std::wstring> names;
    size_t loose = 0;
    contents(&names, &loose);
    // The whole list is compared: the new cell must be there and the old one gone.
    EXPECT_EQ((std::vector<std::wstring>{L"DOOR"}), names);
}

TEST_F(ThroughWriter, CancelledChooseCellLeavesTheElement)
{
    placeOld(L"WINDOW", {0, 0, 0});
    cellFeature(nullptr);
    feature.checks.iCellName = 1;   /* checked, but without a name of its own */
    request.bInteractive = 1;
    request.iWriteMode = 2;
    gSettings.dialog.conform.display.iPromptCellSettings = 1;
    // The dialog is modal and opens inside modify, so its answer has to be queued beforehand.
    step(DIALOGID_ChooseCell, [](MSDialog*) { hostTesting::closeDialog(DIALOGID_ChooseCell, ACTIONBUTTON_CANCEL); });
    modify();
    EXPECT_EQ(1, request.bCancelled);
    EXPECT_EQ(0, request.bWritten);
    std::vector<std::wstring> names;
    size_t loose = 0;
    contents(&names, &loose);
    EXPECT_EQ((std::vector<std::wstring>{L"WINDOW"}), names);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ThroughWriter, DroppedFieldsArePlacedOnlyWhenTheWriteSucceeds)
{
    // One text with two fields, counted from 1: three characters from 5 are "042", three from 12
    // are "100".
    writeLibrary(cells / "old.cel", {{L"FILLED", nullptr, {{L"No. 042 of 100", {{5, 3, 0}, {12, 3, 0}}}}}});
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, (cells / "old.cel").wstring().c_str(), nullptr, false, false));
    placeOld(L"FILLED", {0, 0, 0});
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, (cells / "lib.cel").wstring().c_str(), nullptr, false, false));
    cellFeature("PLAIN");
    request.bInteractive = 1;
    request.iWriteMode = 2;
    // Accepts the radio box as it opens. It is queued anew for each write.
    auto dropChosen = [] {
        step(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) { press(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK); });
    };

    /* a model-name template that the drawing does not meet fails the write */
    feature.checks.iModelName = 1;
    std::strcpy(feature.required.cModelNameA, "NOPE*");
    dropChosen();
    modify();
    EXPECT_EQ(0, request.bWritten);
    std::vector<std::wstring> names;
    size_t loose = 0;
    contents(&names, &loose);
    EXPECT_EQ((std::vector<std::wstring>{L"FILLED"}), names);
    EXPECT_EQ(0u, loose) << "no copies beside the old cell";
    EXPECT_FALSE(commandQueued());
    // The texts waiting in the request are let go after the failed write, so they cannot turn up
    // with the next one.
    EXPECT_EQ(nullptr, request.pPendingDataFieldTexts);

    feature.checks.iModelName = 0;
    request.bWritten = 0;
    // Clears the record, so a queued command found below belongs to the second write.
    hostTesting::clearEvents();
    dropChosen();
    EXPECT_EQ(SUCCESS, modify());
    EXPECT_EQ(1, request.bWritten);
    contents(&names, &loose);
    EXPECT_EQ((std::vector<std::wstring>{L"PLAIN"}), names);
    // Both fields lie in the same text, hence one loose text and not two.
    EXPECT_EQ(1u, loose) << "the one text with values, now on its own";
    EXPECT_TRUE(commandQueued());
}

} // namespace writercross
