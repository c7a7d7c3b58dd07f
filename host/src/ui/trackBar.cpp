/* Headless track bar: the steps run one after another inside the start; a Cancel the
   test asks for comes before a step and asks the cancel prompt first. */
#include "host/testingTrackBar.h"
#include "mdlDialog.h"
#include "mdlTrackBar.h"
#include "ui/ui.h"

namespace {

// Runs a stepped operation to its end inside the start call: the loop calls the step until it
// returns true, a cancel is confirmed, or code called from the loop stops the bar. One static
// state holds the running flag, the cancel position and a log of records that outlives the run
// until it is cleared. Updates and stops are refused unless the flag is set, so the start sets it
// before it applies the first parameters.
struct TrackBarState
{
    bool                                     running = false;
    int                                      cancelBefore = -1;
    std::vector<hostTesting::TrackBarRecord> records;
};

TrackBarState& trackBar()
{
    static TrackBarState state;
    return state;
}

} // namespace

StatusInt mdlDialog_trackBarStartProcessing(TrackBarStepFunc step, TrackBarEndFunc end, TrackBarCancelFunc cancel,
                                            const MSWChar* cancelPrompt, TrackBarControlParms* parms,
                                            const MSWChar* title)
{
    TrackBarState& t = trackBar();
    if (!step)
        return MDLERR_BADARG;
    if (t.running)
        return ERROR;
    t.running = true;
    t.records.push_back({hostTesting::TrackBarRecord::Started, 0, 0, title ? title : L""});
    if (parms)
        mdlDialog_trackBarUpdateControlParms(parms);
    // Taken and reset before the first step, so a request serves one run. With 2, steps 0 and 1
    // run and the prompt comes next; -1 matches no index.
    const int cancelBefore = t.cancelBefore;
    t.cancelBefore = -1;
    for (int index = 0; t.running; ++index)
    {
        if (index == cancelBefore)
        {
            const std::wstring prompt = cancelPrompt ? cancelPrompt : L"";
            t.records.push_back({hostTesting::TrackBarRecord::CancelPrompt, 0, 0, prompt});
            // Another answer than OK falls through to the step, and the index moves on, so the
            // prompt is not repeated.
            if (mdlDialog_openMessageBox(MSGBOX_OKCANCEL_100, prompt.c_str(), MSGBOX_ICON_QUESTION) == ACTIONBUTTON_OK)
            {
                if (cancel)
                    cancel();
                break;
            }
        }
        if (step())
        {
            if (end)
                end();
            break;
        }
    }
    // A step or callback may have stopped the bar already; the test avoids a second Stopped
    // record.
    if (t.running)
        mdlDialog_trackBarStopProcessing();
    return SUCCESS;
}

StatusInt mdlDialog_trackBarUpdateControlParms(const TrackBarControlParms* parms)
{
    TrackBarState& t = trackBar();
    if (!t.running || !parms)
        return MDLERR_NOTFOUND;
    hostTesting::TrackBarRecord rec{hostTesting::TrackBarRecord::Update, parms->updateMask, 0, L""};
    // Clamped to 0..100: 130 is kept as 100, -5 as 0.
    if (parms->updateMask & TRACKBAR_UPDATE_PERCENT)
        rec.percent = parms->percentComplete < 0 ? 0 : parms->percentComplete > 100 ? 100 : parms->percentComplete;
    if ((parms->updateMask & TRACKBAR_UPDATE_STATUS) && parms->statusText)
        rec.text = parms->statusText;
    t.records.push_back(rec);
    return SUCCESS;
}

StatusInt mdlDialog_trackBarStopProcessing(void)
{
    TrackBarState& t = trackBar();
    if (!t.running)
        return MDLERR_NOTFOUND;
    t.running = false;
    t.records.push_back({hostTesting::TrackBarRecord::Stopped, 0, 0, L""});
    return SUCCESS;
}

namespace hostTesting {

const std::vector<TrackBarRecord>& trackBarRecords() { return trackBar().records; }
void clearTrackBarRecords() { trackBar().records.clear(); }
void cancelTrackBarBeforeStep(int step) { trackBar().cancelBefore = step; }

} // namespace hostTesting
