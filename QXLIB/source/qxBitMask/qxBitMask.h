/* The host's level bit masks: their text form and the change between level codes (bit
   code) and level ids (bit id - 1). */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* The mask as "a-b,c" (each number the bit plus base) into buffer (size with the
   terminator); the host's status; QX_ERROR for a missing buffer, a size of 0 or a text
   longer than size - 1 characters (buffer empty). */
int qxBitMask_getAsString(WChar* buffer, int size, BitMaskCP mask, UInt32 base);
/* Replace *mask by the mask of the same levels' ids (codes); a code (id) without a level
   is dropped. 0, or QX_ERROR with the caller's mask kept. */
int qxBitMask_levelCodesToLevelIds(BitMaskP* mask, DgnModelRefP model);
int qxBitMask_levelIdsToLevelCodes(BitMaskP* mask, DgnModelRefP model);
