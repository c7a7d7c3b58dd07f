/* Fence modes and the fence clip. */
#include "toolsFence.h"
#include "mdlTcb.h"

int tools_getActiveFenceMode()
{
    // The clip lock overrides the other two, whatever they hold.
    if (tcb->fenceFlags & TCB_FENCE_CLIP)
        return TOOLSFENCE_MODE_INSIDE;
    // The modes are bits: overlap 1 and void 2 together give 3.
    int mode = TOOLSFENCE_MODE_INSIDE;
    if (tcb->flags & TCB_FLAGS_FENCE_OVERLAP)
        mode |= TOOLSFENCE_MODE_OVERLAP;
    if (tcb->fenceFlags & TCB_FENCE_OUTSIDE)
        mode |= TOOLSFENCE_MODE_VOID;
    return mode;
}

int tools_setActiveFenceMode(int mode)
{
    // A mode such as 7 becomes 3, so both locks are set.
    if (mode != TOOLSFENCE_MODE_INSIDE && mode != TOOLSFENCE_MODE_OVERLAP && mode != TOOLSFENCE_MODE_VOID)
        mode = TOOLSFENCE_MODE_VOID_OVERLAP;
    if (mode & TOOLSFENCE_MODE_OVERLAP)
        tcb->flags |= TCB_FLAGS_FENCE_OVERLAP;
    else
        tcb->flags &= ~UInt32(TCB_FLAGS_FENCE_OVERLAP);
    // The void lock sits in another flag word than overlap.
    if (mode & TOOLSFENCE_MODE_VOID)
        tcb->fenceFlags |= TCB_FENCE_OUTSIDE;
    else
        tcb->fenceFlags &= ~UInt32(TCB_FENCE_OUTSIDE);
    return 0;
}

ClipVectorPtr tools_getFenceClip()
{
    if (!mdlFence_isDefined())
        return nullptr;
    ClipVectorPtr clip;
    if (mdlClip_getFence(&clip) != SUCCESS)
        return nullptr;
    return clip;
}

ClipVectorPtr toolsFence_getClipByMode(int mode)
{
    // The mode comes first because the clip takes its outside switch from the void lock; it stays
    // set afterwards.
    tools_setActiveFenceMode(mode);
    return tools_getFenceClip();
}
