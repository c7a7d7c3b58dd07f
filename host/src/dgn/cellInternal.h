/* Cells' share of the stand-in, between its sources. */
#pragma once
#include "dgn/dgnInternal.h"

namespace dgn {

/* the cell model of that name (ignoring case), or null */
DgnModel* findCellModel(DgnFile* file, const MSWChar* name);
DgnFile*  activeCellLibrary();

} // namespace dgn
