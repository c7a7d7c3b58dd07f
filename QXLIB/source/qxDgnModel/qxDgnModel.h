/* Models: the active one, and elements by file position or id. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

DgnModelP   qxDgnModel_getActive();
DgnModelP   qxDgnModel_getFromModelRef(DgnModelRefP model);
/* the flag goes to the host: exact match (1) or not (0); null when there is none */
ElementRefP qxDgnModel_findElemByFilePos(DgnModelP model, UInt32 filePos, bool exactMatch);
ElementRefP qxDgnModel_findElemByID(DgnModelP model, UInt64 id);
