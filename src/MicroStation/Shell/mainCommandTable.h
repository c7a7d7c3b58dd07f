/* The add-in's key-in words: the command table "QUILLMARSH" as a resource. It holds numbers
   and words only; each handler is registered under its number by its own module. */
#pragma once
#include "mdlResource.h"

extern const MdlResourceEntry mainCommandTable_resources[];
extern const int              mainCommandTable_resourceCount;
