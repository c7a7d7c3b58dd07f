/* What the dimension modules share about the dimension record. */
#pragma once
#include "dgn/dgnInternal.h"

namespace dgn {

/* the record's linkage area; false when the element is no readable dimension */
bool     dimensionArea(const MSElement* el, UInt32* linkStart, UInt32* linkEnd);
/* the next linkage of that id from *at on, its offset; 0 when none is left */
UInt32   nextLinkage(const UInt8* rec, UInt32* at, UInt32 end, UInt16 id, UInt32 minBytes);
/* the file of the model (null: the active one) */
DgnFileP fileOf(DgnModelRefP model);
/* the table id of the dimension's named style (0 none) */
UInt32   styleLink(const MSElement* el);

} // namespace dgn
