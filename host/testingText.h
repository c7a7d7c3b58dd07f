/* Test hooks of the text share of the stand-in host. Only tests call these. */
#pragma once
#include <vector>
#include "DgnPlatform.h"

namespace hostTesting {

/* A whole bit-mask linkage (LINKAGEID_BitMask, mdlLinkage.h) of that mask id holding the
   bits, ready for mdlElement_appendAttributes. */
std::vector<UInt8> bitMaskLinkage(UInt16 maskId, const std::vector<bool>& bits);

} // namespace hostTesting
