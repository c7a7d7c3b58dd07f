/* Test hook: a record placed without the host's checks. */
#include <cstring>
#include "dgn/dgnInternal.h"
#include "host/testingRawRecord.h"
#include "mdlElement.h"

using namespace dgn;

StatusInt hostTesting::replaceRecordUnchecked(DgnModelRefP model, UInt32 filePos, const MSElement* el)
{
    DgnModel* m = modelOf(model);
    ElementRefBase* s = m && el ? m->slotAt(filePos) : nullptr;
    if (!s || UInt64(s->words) * 2 != recordBytes(el->bytes))
        return MDLERR_BADARG;
    UInt8* rec = m->record(*s);
    std::memcpy(rec + 32, el->bytes + 32, size_t(s->words) * 2 - 32);
    std::memcpy(rec, el->bytes, 16);   /* type, flags, size, attribute offset, level */
    return SUCCESS;
}
