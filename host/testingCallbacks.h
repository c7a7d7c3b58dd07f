/* Test hooks of the event callbacks: which registrations the applications made, in order,
   and the events the stand-in does not raise on its own yet (workspace change, colour map,
   fence, compress, input monitor). */
#pragma once
#include <string>
#include <vector>
#include "mdlCallbacks.h"

namespace hostTesting {

struct CallbackRegistration
{
    std::string name;     /* "SystemCallback::SetNewDesignFileFunction", ... */
    int         filter;   /* the monitor filter; 0 for the others */
    bool        set;      /* false when a null function removed it */
};
const std::vector<CallbackRegistration>& callbackRegistrations();
void clearCallbackRegistrations();

void fireWorkspaceChanged();
void fireColorMapChanged();
void fireFenceChanged();
/* the applications' compress callbacks; 1 when any returned non-zero */
int  fireDesignFileCompressed(const MSWChar* fileName, int compressType);
void fireInputElement(const Inputq_element& element);

} // namespace hostTesting
