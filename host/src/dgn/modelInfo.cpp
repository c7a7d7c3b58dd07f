/* Model flags, global origin and the session's locks. */
#include <map>
#include <string>
#include <vector>
#include "dgn/dgnInternal.h"
#include "host/testingDgnFile.h"
#include "mdlModelRef.h"
#include "mdlParams.h"

using namespace dgn;

// Answers questions about a model through modelOfRef and keeps three pieces of session state: the
// lock table, the active graphic group and the list of DGN libraries. Each lives in a
// function-local static reached by reference, so it is created on first use and shared by its
// readers and writers. The hostTesting functions write the same model fields and library list that
// the public functions read.
#define MODELFLAG_ANNOTATIONSCALE 38

int mdlModelRef_getModelFlag(DgnModelRefP ref, int flag)
{
    DgnModel* m = modelOfRef(ref);
    if (!m || flag != MODELFLAG_ANNOTATIONSCALE)
        return 0;
    return m->annotationFlag ? 1 : 0;
}

StatusInt mdlModelRef_getGlobalOrigin(DgnModelRefP ref, DPoint3d* out)
{
    DgnModel* m = modelOfRef(ref);
    if (!m || !out)
        return MDLERR_BADARG;
    *out = m->globalOrigin;
    return SUCCESS;
}

static std::map<int, bool>& locks()
{
    static std::map<int, bool> values;
    return values;
}

// Uses find rather than operator[], so asking about a lock that was never set answers false
// without adding an entry.
bool mdlParams_getLock(int lock)
{
    auto it = locks().find(lock);
    return it != locks().end() && it->second;
}

void mdlParams_setLock(int lock, bool on)
{
    locks()[lock] = on;
}

namespace hostTesting {

bool setAnnotationScale(DgnModelRefP ref, bool flag, double scale)
{
    DgnModel* m = modelOfRef(ref);
    if (!m)
        return false;
    m->annotationFlag = flag;
    m->annotationScale = scale;
    return true;
}

} // namespace hostTesting

UInt32& dgn::activeGraphicGroup()
{
    static UInt32 group = 0;
    return group;
}

UInt32 mdlParams_getActiveGraphicGroup() { return dgn::activeGraphicGroup(); }
void   mdlParams_advanceGraphicGroup() { ++dgn::activeGraphicGroup(); }

static std::vector<std::wstring>& dgnLibraries()
{
    static std::vector<std::wstring> files;
    return files;
}

// Stops at the first nonzero callback result and returns it unchanged; an empty list gives
// SUCCESS. The callback must not replace the library list, because the loop walks the live vector.
int mdlDgnLib_traverse(int, DgnLibFunc func, void* userData)
{
    if (!func)
        return MDLERR_BADARG;
    for (const std::wstring& file : dgnLibraries())
        if (int st = func(file.c_str(), userData))
            return st;
    return SUCCESS;
}

namespace hostTesting {

void setDgnLibraries(const std::vector<std::wstring>& files)
{
    dgnLibraries() = files;
}

} // namespace hostTesting
