/*
 * Turns level bit masks into text and translates them between level codes and level ids. Both
 * translations check their arguments and ask the host for the model's highest id and code, then
 * hand remap a small lookup that turns one old bit into one new bit. remap builds a separate mask
 * and replaces the caller's only at the end, so an error return leaves the old mask in place.
 */
#include "mdlLevel.h"
#include "qxBitMask.h"
#include "qxString.h"
#include "qxTChar.h"

int qxBitMask_getAsString(WChar* buffer, int size, BitMaskCP mask, UInt32 base)
{
    if (!buffer || size <= 0)
        return QX_ERROR;
    WString text;
    StatusInt st = mdlBitMask_getAsString(mask, &text, base);
    /* whole or none: a list cut inside a number names other bits */
    if (qxTChar_copyWholeW(buffer, size_t(size), text.c_str()) != QX_SUCCESS)
    {
        buffer[0] = 0;
        // The host's own error is preferred; QX_ERROR stands for a text that did not fit although
        // the host succeeded.
        return st != SUCCESS ? st : QX_ERROR;
    }
    return st;
}

/* Rebuilds *mask bit by bit: bits 0 to last of the old mask go through map (a level
   lookup that gives the new bit), into a new mask sized to newBits. */
template <class Map>
static int remap(BitMaskP* mask, UInt32 last, UInt32 newBits, Map map)
{
    BitMaskP result = nullptr;
    if (mdlBitMask_create(&result, false) != SUCCESS)
        return QX_ERROR;
    if (mdlBitMask_ensureCapacity(result, newBits) != SUCCESS)
    {
        mdlBitMask_free(&result);
        return QX_ERROR;
    }
    for (UInt32 bit = 0; bit <= last; ++bit)
    {
        UInt32 to;
        // The lookup runs for set bits only, and to is read only after it returned true.
        if (mdlBitMask_testBit(*mask, bit) && map(bit, &to))
            mdlBitMask_setBit(result, to, true);
        // With last at 0xFFFFFFFF the loop condition could not fail, and ++bit would wrap to 0 and
        // start over.
        if (bit == 0xFFFFFFFFu)
            break;
    }
    // From here on nothing can fail, so the old mask may go; pointers the caller copied from *mask
    // earlier are no longer valid.
    mdlBitMask_free(mask);
    *mask = result;
    return QX_SUCCESS;
}

int qxBitMask_levelCodesToLevelIds(BitMaskP* mask, DgnModelRefP model)
{
    LevelId highestId;
    UInt32 highestCode;
    if (!mask || !*mask || mdlLevel_getHighestLevelId(&highestId, model) != SUCCESS ||
        mdlLevel_getHighestLevelCode(&highestCode, model) != SUCCESS)
        return QX_ERROR;
    // Ids start at 1 and bits at 0: if code 5 belongs to the level with id 9, bit 5 becomes bit 8.
    return remap(mask, highestCode, highestId, [model](UInt32 code, UInt32* bit) {
        LevelId id;
        if (mdlLevel_getIdFromCode(&id, model, code) != SUCCESS || id == LEVEL_NULL_ID)
            return false;
        *bit = id - 1;
        return true;
    });
}

int qxBitMask_levelIdsToLevelCodes(BitMaskP* mask, DgnModelRefP model)
{
    LevelId highestId;
    UInt32 highestCode;
    if (!mask || !*mask || mdlLevel_getHighestLevelId(&highestId, model) != SUCCESS ||
        mdlLevel_getHighestLevelCode(&highestCode, model) != SUCCESS || highestId == 0)
        return QX_ERROR;
    // The way back: bit 8 is id 9, whose code 5 becomes the new bit. The check for a highest id of
    // 0 above keeps highestId - 1 from wrapping to the largest UInt32.
    return remap(mask, highestId - 1, highestCode, [model](UInt32 bit, UInt32* code) {
        return mdlLevel_getCode(code, model, bit + 1) == SUCCESS && *code != LEVEL_NULL_CODE;
    });
}
