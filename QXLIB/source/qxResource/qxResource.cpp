/*
 * Accepts a loaded resource only if its size is the expected one.
 */
#include "qxResource.h"

bool qxResource_isCorrectSize(void* resource, UInt32 expectedSize)
{
    UInt32 size = 0;
    return resource && expectedSize && mdlResource_query(&size, resource, RSC_QRY_SIZE) == SUCCESS &&
           size == expectedSize;
}
