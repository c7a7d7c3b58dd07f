/* The key-in input queue. Key-ins are recorded in order; interpreting them belongs to
   the command tables. */
#include <vector>
#include "host/testing.h"
#include "mdlInput.h"

namespace {
std::vector<hostTesting::KeyinRecord>& recorded()
{
    static std::vector<hostTesting::KeyinRecord> keyins;
    return keyins;
}
} // namespace

StatusInt mdlInput_sendKeyin(const MSWChar* keyin, int literal, int position, const MSWChar* taskId)
{
    // Refused before anything is recorded, so the queue holds no entry for a failed call.
    if (!keyin)
        return MDLERR_BADARG;
    recorded().push_back({hostTesting::KeyinRecord::Queued, keyin, literal, position, taskId ? taskId : L""});
    return SUCCESS;
}

StatusInt mdlInput_sendSynchronizedKeyin(const MSWChar* keyin, int literal, int position, const MSWChar* taskId)
{
    if (!keyin)
        return MDLERR_BADARG;
    // Goes into the same list as the queued key-ins, so the order between the kinds is kept; a
    // null task id is recorded as empty text.
    recorded().push_back({hostTesting::KeyinRecord::Synchronized, keyin, literal, position, taskId ? taskId : L""});
    return SUCCESS;
}

StatusInt mdlInput_sendResume(int position)
{
    recorded().push_back({hostTesting::KeyinRecord::Resume, L"", 0, position, L""});
    return SUCCESS;
}

namespace hostTesting {
// The live list, not a copy: a later key-in or clearKeyins changes what the caller sees and can
// invalidate its iterators.
const std::vector<KeyinRecord>& keyins() { return recorded(); }
void clearKeyins() { recorded().clear(); }
} // namespace hostTesting
