/* Host capabilities, the work mode, and the texts of level errors. */
#include <cwchar>
#include <set>
#include "host/testingLevel.h"
#include "mdlElement.h"
#include "mdlLevel.h"
#include "mdlSystem.h"

namespace {
// Holds the disabled capabilities, so an empty set means that all are enabled and an unknown
// number counts as enabled.
std::set<int> switchedOff;
StatusInt     nextCreateFailure = 0;
int           workMode = WORKMODE_NATIVE;
} // namespace

namespace dgn {
// Reading the pending status also clears it: after failNextLevelCreate(status) the first call
// returns that status and the next one returns 0.
StatusInt takeLevelCreateFailure()
{
    StatusInt st = nextCreateFailure;
    nextCreateFailure = 0;
    return st;
}
} // namespace dgn

bool mdlSystem_capabilityIsEnabled(int capability) { return !switchedOff.count(capability); }
int  mdlSystem_getWorkMode() { return workMode; }

StatusInt mdlLevel_getErrorMessage(MSWChar* out, int size, StatusInt error)
{
    // A size of 1 is valid and yields an empty string.
    if (!out || size < 1)
        return MDLERR_BADARG;
    const MSWChar* text;
    switch (error)
    {
    case SUCCESS: text = L"No error."; break;
    case MDLERR_BADARG: text = L"The level name or model is not valid."; break;
    case MDLERR_FILEEXISTS: text = L"A level with this name or code already exists."; break;
    case MDLERR_CAPABILITYRESTRICTION: text = L"Creating levels is not allowed in this workspace."; break;
    case MDLERR_READONLY: text = L"The design file is read-only."; break;
    // An unlisted code still gets a text and SUCCESS, so the return value tells only whether out
    // could be written.
    default: text = L"Unknown level error."; break;
    }
    std::wcsncpy(out, text, size_t(size) - 1);
    // wcsncpy adds no terminator when the text fills the space. With size 5, "No error." becomes
    // "No e" and this line ends it.
    out[size - 1] = 0;
    return SUCCESS;
}

namespace hostTesting {
void setCapability(int capability, bool enabled)
{
    if (enabled)
        switchedOff.erase(capability);
    else
        switchedOff.insert(capability);
}
// Only the capabilities are reset; the work mode and a pending create failure stay as they were.
void resetCapabilities() { switchedOff.clear(); }
void setWorkMode(int mode) { workMode = mode; }
void failNextLevelCreate(StatusInt status) { nextCreateFailure = status; }
} // namespace hostTesting
