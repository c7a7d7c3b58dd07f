/* Messages of the input queue: recorded, not acted on. */
#include <vector>
#include "host/testingLineStyle.h"
#include "mdlInput.h"

namespace {
std::vector<hostTesting::InputMessageRecord>& sent()
{
    static std::vector<hostTesting::InputMessageRecord> messages;
    return messages;
}
} // namespace

StatusInt mdlInput_sendMessage(const InputQueueMessage* message, int position)
{
    if (!message)
        return MDLERR_BADARG;
    sent().push_back({std::vector<UInt8>(message->bytes, message->bytes + INPUTQ_MESSAGE_SIZE), position});
    return SUCCESS;
}

namespace hostTesting {
const std::vector<InputMessageRecord>& inputMessages() { return sent(); }
void clearInputMessages() { sent().clear(); }
} // namespace hostTesting
