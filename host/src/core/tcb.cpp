/*
 * Holds the one global control block, reached through the tcb pointer, and keeps the batch
 * processing state as two bits of its flags.
 */
#include "mdlTcb.h"

namespace {
/* the design plane of 32-bit coordinates, in a three-dimensional design */
Tcb gTcb = {{{-2147483648.0, -2147483648.0, -2147483648.0}, {2147483647.0, 2147483647.0, 2147483647.0}}, 3, 0};
}

Tcb* tcb = &gTcb;

#include "mdlSystem.h"

static const UInt32 kBatchFlags = TCB_FLAGS_NOPROMPT | TCB_FLAGS_NOMESSAGE;

StatusInt mdlSystem_setBatchProcessingState(int state, const MSWChar*)
{
    if (state == BATCHPROCESSING_Processing)
        tcb->flags |= kBatchFlags;
    else if (state == BATCHPROCESSING_None)
        tcb->flags &= ~kBatchFlags;
    else
        return MDLERR_BADARG;
    return SUCCESS;
}

int mdlSystem_getBatchProcessingState()
{
    // Both bits must be set to count as processing; one alone reads as none.
    return (tcb->flags & kBatchFlags) == kBatchFlags ? BATCHPROCESSING_Processing : BATCHPROCESSING_None;
}
