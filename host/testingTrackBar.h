/* Test hooks of the track bar: what it showed, and the user pressing Cancel.
   Only tests and the runner call these; product code never does. */
#pragma once
#include <string>
#include <vector>

namespace hostTesting {

struct TrackBarRecord
{
    enum Kind { Started, Update, CancelPrompt, Stopped } kind;
    unsigned     mask = 0;   /* updates: the mask given */
    int          percent = 0;
    std::wstring text;       /* started: the title; update: the status text; prompt: the prompt */
};
const std::vector<TrackBarRecord>& trackBarRecords();
void clearTrackBarRecords();
/* The user presses Cancel before step number `step` (from 0) of the next bar; the prompt
   is then answered from the message-box answers (OK confirms). -1: never (the start). */
void cancelTrackBarBeforeStep(int step);

} // namespace hostTesting
