// Selecting the elements modified inside or outside the scan period.
#include <cstring>
#include "conformCommands.h"
#include "findFixture.h"
#include "mdlDialog.h"
#include "mdlSelect.h"
#include "qxDgnFile.h"

namespace conformfindtest {

// Selects elements by their modification time, with a scan period that takes in everything after a
// day in 2020. The tests write times straight into the element records, run the inside or outside
// command and compare the outer elements then selected. One test also drives the host's clock, so
// TearDown removes the event observer and brings back the real clock.
class PeriodSelect : public FindRun
{
public:
    static constexpr double kInside = 1.7e12, kBefore = 1.0e12;   // 2023 and 2001, in ms

    void SetUp() override
    {
        FindRun::SetUp();
        if (HasFatalFailure())
            return;
        DICTIONARY_SETTINGS_PERIOD& p = gSettings.dialog.conform.period;
        // Clears the whole period, so only the first date set below can limit the selection.
        p = DICTIONARY_SETTINGS_PERIOD{};
        p.bAllow = p.bActiveDate1 = true;
        p.iMode1 = 0;
        p.iSegment1 = 1;   // after the day
        p.date1 = {0, 0, 0, 10, 3, 2020};
        hostTesting::clearSelection();
    }
    void TearDown() override
    {
        hostTesting::setEventObserver(nullptr);
        hostTesting::useRealClock();
        FindRun::TearDown();
    }

    // every record, components too, modified at that time
    void stampAll(double time)
    {
        unsigned first = 0, last = 0;
        qxDgnFile_getGraphicElmPos(model, &first, &last);
        // The range includes its last position; positions that have no record are skipped.
        for (UInt32 at = first; at <= last; ++at)
            if (UInt8* record = hostTesting::recordBytes(model, at))
                std::memcpy(record + 24, &time, sizeof time);
    }
    // The position must hold a record, as there is no null test here.
    void stamp(UInt32 at, double time) { std::memcpy(hostTesting::recordBytes(model, at) + 24, &time, sizeof time); }

    std::vector<UInt32> outerElements() const
    {
        return {kerbLine, centreLine, heavy, door, label, shape, heavy2, kerb2};
    }
    // Keeps the order of outerElements(), so the tests can compare whole vectors.
    std::vector<UInt32> selectedElements() const
    {
        std::vector<UInt32> out;
        for (UInt32 at : outerElements())
            if (selected(at))
                out.push_back(at);
        return out;
    }
};

TEST_F(PeriodSelect, InsideAndOutsideSelectTheElementsEitherSideOfThePeriod)
{
    // Comes first, since it would overwrite the single stamps that follow.
    stampAll(kBefore);
    stamp(kerbLine, kInside);
    stamp(heavy2, kInside);
    // The door's header keeps its 2001 time; only this part is stamped 2023.
    stamp(door + 2, kInside);   // a cell counts as modified when a part is

    cmd_quillmarsh_tools_selectinsideperiod(L"");
    EXPECT_EQ((std::vector<UInt32>{kerbLine, door, heavy2}), selectedElements());

    hostTesting::clearSelection();
    cmd_quillmarsh_tools_selectoutsideperiod(L"");
    // The other five of the eight outer elements: together the two commands cover each one once.
    EXPECT_EQ((std::vector<UInt32>{centreLine, heavy, label, shape, kerb2}), selectedElements());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(PeriodSelect, WithoutAnActivePeriodNothingIsSelected)
{
    // Every element would qualify, so an empty result comes from the inactive date alone.
    stampAll(kInside);
    gSettings.dialog.conform.period.bActiveDate1 = false;
    cmd_quillmarsh_tools_selectinsideperiod(L"");
    EXPECT_TRUE(selectedElements().empty());
}

TEST_F(PeriodSelect, AfterTwentyTwoSecondsTheUserIsAskedOnceWhetherToGoOn)
{
    stampAll(kInside);
    MSDialog* status = mdlDialog_open(0, DIALOGID_StatusBar);   // the completion bar's home
    ASSERT_NE(nullptr, status);
    // the walk's first step of progress takes 23 seconds
    hostTesting::setTicks(0);
    hostTesting::setEventObserver([](const hostTesting::HostEvent& e) {
        // There are 60 ticks to a second, so 23 * 60 = 1380 ticks is just past the 22 second
        // limit. The clock is set and not advanced, so it stays there for the rest of the walk.
        if (e.kind == hostTesting::HostEvent::CompletionBar && e.value > 0)
            hostTesting::setTicks(23 * 60);
    });
    struct Case
    {
        int    answer;
        size_t selectedCount;
    };
    // OK goes on to all eight outer elements; Cancel keeps the one selected before the question.
    for (const Case& c : {Case{ACTIONBUTTON_OK, 8}, Case{ACTIONBUTTON_CANCEL, 1}})
    {
        SCOPED_TRACE(c.answer);
        // Each case must start at zero again, as the observer left the clock at 23 seconds.
        hostTesting::setTicks(0);
        hostTesting::clearSelection();
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        cmd_quillmarsh_tools_selectinsideperiod(L"");
        // One box only, though the clock stays past the limit after the answer.
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        const std::wstring& text = hostTesting::messageBoxes()[0].text;
        EXPECT_TRUE(beginsWith(text, L"22 seconds have elapsed and the selection process is ")) << text;
        EXPECT_TRUE(endsWith(text, L"% complete.\n\nDo you wish to continue?")) << text;
        EXPECT_EQ(c.selectedCount, selectedElements().size());
    }
    mdlDialog_closeCommandQueue(status);
}

} // namespace conformfindtest
