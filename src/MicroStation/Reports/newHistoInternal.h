/* The element list the history graph draws, shared by its gathering and its drawing. */
#pragma once
#include <vector>
#include "mdl.h"

/* one gathered element: its last modification (seconds since 1970) and file position */
struct HISTO_ELEMENT
{
    UInt32 modified;
    UInt32 filePos;
};
static_assert(sizeof(HISTO_ELEMENT) == 8, "the list is a flat array of 8-byte entries");

#define HISTO_MAX_WATERMARKS 8

/* a watermark cell met while gathering: its index in the list then, and its position */
struct HISTO_WATERMARK
{
    Int32  index;
    UInt32 filePos;
};

/* year, month, day of week, day, hour, minute, second, milliseconds */
struct HISTO_FILETIME
{
    Int16 year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

struct HISTO_STATE
{
    std::vector<HISTO_ELEMENT> entries;
    bool                       gathered = false;
    HISTO_WATERMARK            watermarks[HISTO_MAX_WATERMARKS];
    int                        watermarkCount = 0;
    HISTO_FILETIME             created{};
    bool                       allowDraw = false;
};

HISTO_STATE& newHisto_state();
/* Gathers the list and sorts it: 0, or QX_ERROR when the user abandoned the sort (the list
   is then released). */
int    newHisto_gatherAndSort();
/* Local midnight at the start of 1 January 2000: elements before it were not written since. */
UInt32 newHisto_cutOffTime();
