/* Test hooks of the text share of the stand-in host. Only tests call these. */
#pragma once
#include <vector>
#include "DgnPlatform.h"
#include "mdlText.h"

namespace hostTesting {

/* A whole bit-mask linkage (LINKAGEID_BitMask, mdlLinkage.h) of that mask id holding the
   bits, ready for mdlElement_appendAttributes; empty beyond the 4000 bits one linkage holds. */
std::vector<UInt8> bitMaskLinkage(UInt16 maskId, const std::vector<bool>& bits);

/* The bytes of a text-style table entry holding the whole parameter block and the
   character width and height (storage units), ready for mdlDgnFileObj_addTableEntry with
   DGNTABLE_TextStyle. */
std::vector<UInt8> textStyleEntry(const TextParamWide& params, double width, double height);

} // namespace hostTesting
