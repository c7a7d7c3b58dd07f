/* Lookups by name in a design file's named tables and in the session's DGN libraries. */
#pragma once
#include <string>
#include "dgn/dgnInternal.h"

namespace dgn {

/* the entry of that name (ignoring case), null when none */
const TableEntry* findNamedEntry(DgnFile* file, int table, const MSWChar* name);
const TableEntry* findNumberedEntry(DgnFile* file, int table, UInt32 id);
/* a copy of the entry of that name in the first DGN library that holds one */
bool findNamedEntryInLibraries(TableEntry* out, int table, const MSWChar* name);

} // namespace dgn
