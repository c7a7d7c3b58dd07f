/* Checks on loaded resources. */
#pragma once
#include "mdlResource.h"
#include "qxTypes.h"

/* both given and the host reports exactly that size for the loaded resource */
bool qxResource_isCorrectSize(void* resource, UInt32 expectedSize);
