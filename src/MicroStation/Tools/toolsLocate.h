/* Locating elements for the product's modify tools: which element types may be located and
   the pre-locate filter that keeps orphan cells and unselectable elements out. */
#pragma once
#include "DgnPlatform.h"

/* Locked elements may not be located; only the count types of the array may (the host's
   search mask); installs toolsLocate_preLocateFilter with the two switches. */
void toolsLocate_setSearchType(const int* types, int count, bool allowOrphanCells, bool skipSelectable);

/* The standard pre-locate filter (host LocateFunc_PreLocate): accepts what the host asks for
   another purpose than locating and what cannot be read; rejects orphan cells unless they
   are allowed and, unless that test is skipped, elements that cannot be selected. */
int toolsLocate_preLocateFilter(int action, MSElement* element, DgnModelRefP model, UInt32 filePos,
                                DPoint3d* point, int view);

struct QXLIB_SYMBOLOGYDIALOG;
/* Locate an element and read its tags, or its user-data attribute, into the settings.
   Not available in this version: log so and give QX_ERROR. */
int toolsLocate_readTags(QXLIB_SYMBOLOGYDIALOG* settings);
int toolsLocate_readUserDataAttribute(QXLIB_SYMBOLOGYDIALOG* settings);
