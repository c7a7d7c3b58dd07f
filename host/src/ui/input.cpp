/* Messages and data points of the input queue: recorded, not acted on. */
#include <vector>
#include "host/testing.h"
#include "host/testingInput.h"
#include "host/testingLineStyle.h"
#include "mdlInput.h"
#include "mdlView.h"

namespace {
// Sent messages and data points are appended to two process-wide lists, which the hostTesting
// accessors expose by reference, so a later send or clear shows through a reference already held.
std::vector<hostTesting::InputMessageRecord>& sent()
{
    static std::vector<hostTesting::InputMessageRecord> messages;
    return messages;
}

std::vector<hostTesting::DataPointRecord>& points()
{
    static std::vector<hostTesting::DataPointRecord> sentPoints;
    return sentPoints;
}
} // namespace

StatusInt mdlInput_sendMessage(const InputQueueMessage* message, int position)
{
    if (!message)
        return MDLERR_BADARG;
    // The bytes are copied, so the caller may reuse its message at once.
    sent().push_back({std::vector<UInt8>(message->bytes, message->bytes + INPUTQ_MESSAGE_SIZE), position});
    return SUCCESS;
}

StatusInt mdlInput_sendDataPoint(const DPoint3d* point, int view, int screen, int position)
{
    if (!point || view < 0 || view >= MAX_VIEWS)
        return MDLERR_BADARG;
    // The key-in count places the point among the key-ins: a count of 2 means two were on record
    // when it was sent.
    points().push_back({*point, view, screen, position, hostTesting::keyins().size()});
    return SUCCESS;
}

namespace hostTesting {
const std::vector<InputMessageRecord>& inputMessages() { return sent(); }
void clearInputMessages() { sent().clear(); }
const std::vector<DataPointRecord>& dataPoints() { return points(); }
void clearDataPoints() { points().clear(); }
} // namespace hostTesting
