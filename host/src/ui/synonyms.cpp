/* Synonym synchronisation: nothing is shown, so each request is recorded. */
#include <vector>
#include "host/testingLineStyle.h"
#include "mdlDialog.h"

namespace {
std::vector<Int32>& synched()
{
    static std::vector<Int32> ids;
    return ids;
}
} // namespace

StatusInt mdlDialog_synonymsSynch(Int32 synonymId)
{
    synched().push_back(synonymId);
    return SUCCESS;
}

namespace hostTesting {
const std::vector<Int32>& synonymsSynched() { return synched(); }
void clearSynonymsSynched() { synched().clear(); }
} // namespace hostTesting
