/*
 * Loads and saves single integers and texts as resources, opening the preference file for each
 * call and closing it before returning. A save first tries to load the resource under its id: a
 * found one is resized if too small, overwritten in memory and written back, a missing one is
 * added. A loaded block is freed before the file is closed, on failure paths too.
 */
#include <cstring>
#include <string>
#include "mdlDialog.h"
#include "mdlResource.h"
#include "qxUserPref.h"

#define QX_USERPREF_INT_SIZE 4

static bool openUserPref(RscFileHandle* handle, int mode)
{
    return mdlDialog_userPrefFileOpen(handle, mode) == SUCCESS;
}

static UInt32 loadedSize(void* resource)
{
    // Stays 0 if the query stores nothing, so such a block counts as too small.
    UInt32 size = 0;
    mdlResource_query(&size, resource, RSC_QRY_SIZE);
    return size;
}

int qxUserPref_LoadIntUserPrefResource(int* out, int id)
{
    RscFileHandle h = 0;
    if (!out || !openUserPref(&h, RSC_READONLY))
        return QX_ERROR;
    int st = QX_ERROR;
    if (void* rsc = mdlResource_load(h, RTYPE_Integer, id))
    {
        if (loadedSize(rsc) >= QX_USERPREF_INT_SIZE)
        {
            Int32 value = 0;
            memcpy(&value, rsc, QX_USERPREF_INT_SIZE);
            *out = value;
            st = QX_SUCCESS;
        }
        mdlResource_free(rsc);
    }
    mdlResource_closeFile(h);
    return st;
}

int qxUserPref_LoadStringUserPrefResource(char* buffer, size_t size, int id)
{
    RscFileHandle h = 0;
    if (!buffer || size == 0 || !openUserPref(&h, RSC_READONLY))
        return QX_ERROR;
    int st = QX_ERROR;
    if (void* rsc = mdlResource_load(h, RTYPE_CharArray, id))
    {
        size_t n = loadedSize(rsc);
        // With size 10 and 4 stored bytes, 4 are copied and a 0 follows them. A block of size
        // bytes or more is cut, and its last copied byte gives way to the terminator.
        memcpy(buffer, rsc, n < size ? n : size);
        if (n < size)
            buffer[n] = 0;
        buffer[size - 1] = 0;
        mdlResource_free(rsc);
        st = QX_SUCCESS;
    }
    mdlResource_closeFile(h);
    return st;
}

int qxUserPref_SaveIntUserPrefResource(int value, int id)
{
    RscFileHandle h = 0;
    if (!openUserPref(&h, RSC_READWRITE))
        return QX_ERROR;
    Int32 stored = value;
    int st;
    if (void* rsc = mdlResource_load(h, RTYPE_Integer, id))
    {
        if (loadedSize(rsc) < QX_USERPREF_INT_SIZE)
        {
            void* grown = mdlResource_resize(rsc, QX_USERPREF_INT_SIZE);
            if (grown)
                rsc = grown;
        }
        // The size is asked again because the resize may have returned null, leaving the old,
        // short block in place.
        if (loadedSize(rsc) >= QX_USERPREF_INT_SIZE)
        {
            memcpy(rsc, &stored, QX_USERPREF_INT_SIZE);
            st = mdlResource_write(rsc);
        }
        else
            st = QX_ERROR;
        mdlResource_free(rsc);
    }
    else
        st = mdlResource_add(h, RTYPE_Integer, id, &stored, QX_USERPREF_INT_SIZE);
    mdlResource_closeFile(h);
    return st;
}

int qxUserPref_SaveStringUserPrefResource(const char* text, size_t size, int id)
{
    RscFileHandle h = 0;
    if (!text || size == 0 || !openUserPref(&h, RSC_READWRITE))
        return QX_ERROR;
    // With size 4, "abcdef" is cut to "abc", leaving the fourth byte for the terminator.
    size_t len = strnlen(text, size - 1);   /* what is written, the terminator after it */
    int st;
    if (void* rsc = mdlResource_load(h, RTYPE_CharArray, id))
    {
        /* a longer text replaces the stored block by one of its own size */
        if (loadedSize(rsc) < len + 1)
            if (void* grown = mdlResource_resize(rsc, UInt32(len + 1)))
                rsc = grown;
        size_t room = loadedSize(rsc);
        if (room >= len + 1)
        {
            memcpy(rsc, text, len);
            // Ends the text and clears the rest of the block, so no tail of a longer earlier text
            // stays stored.
            memset(static_cast<char*>(rsc) + len, 0, room - len);
            st = mdlResource_write(rsc);
        }
        else
            st = QX_ERROR;
        mdlResource_free(rsc);
    }
    else
    {
        // The new resource takes the full size, zero-filled, so later texts within that size fit
        // without a resize.
        std::string block(size, '\0');
        memcpy(block.data(), text, len);
        st = mdlResource_add(h, RTYPE_CharArray, id, block.data(), UInt32(size));
    }
    mdlResource_closeFile(h);
    return st;
}
