/* Test hooks of the stand-in's VBA project calls. */
#pragma once
#include <string>
#include <vector>

namespace hostTesting {

/* One mdlVBA_loadProject (load true) or mdlVBA_unloadProject call, in order. */
struct VbaProjectRecord
{
    bool         load;
    std::wstring project;
};
const std::vector<VbaProjectRecord>& vbaProjectCalls();
void clearVbaProjectCalls();

} // namespace hostTesting
