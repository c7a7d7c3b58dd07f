/* Bit-mask linkages: a bit mask kept on an element under a mask id. */
#pragma once
#include "DgnPlatform.h"

/* The linkage (little-endian, as the record): linkage header, u16 mask id, u16 reserved,
   u32 number of bits, then the bits in u16 words (bit i in word i / 16, bit i % 16),
   padded to the linkage's length. Mask id 6 keeps the white space a text dropped. */
#define LINKAGEID_BitMask 0x5A10

/* The index-th (from 0) bit-mask linkage of the element with that mask id, as a new mask of
   its number of bits (freed with mdlBitMask_free). MDLERR_BADARG for a missing argument,
   MDLERR_NOTFOUND when the element has no such linkage, MDLERR_BADELEMENT for one whose
   bits run past its length. */
StatusInt mdlLinkage_extractBitMask(BitMaskP* mask, const MSElement* el, UInt16 maskId, int index);

/* Removes every bit-mask linkage of that mask id from the element; the number removed
   (0 for a missing element). */
int mdlLinkage_deleteBitMask(MSElement* el, UInt16 maskId);
