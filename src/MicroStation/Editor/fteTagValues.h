/* Tag lookups of the feature table editor that the matchers and writers share: where a
   required tag sits among an element's tags, and the names of tag value types. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* Position of the pair (setName, tagName) in a comma list of set and tag names taken in
   pairs (names up to 32 characters, double quotes allowed); -1 when absent or for a null
   argument. */
int fteDialog_findTagPairIndex(const wchar_t* setName, const wchar_t* tagName, const wchar_t* pairs);

/* The tag's position among the element's tags, or -1 (also for a null argument): by pair
   position when elementTags is a pair list, else the running count of the tags of the
   element's sets in each set's definition order in the model. */
int fteDialog_getAllowedTagIndex(const wchar_t* setName, const wchar_t* tagName, const wchar_t* elementTagSets,
                                 const wchar_t* elementTags, DgnModelRefP model);

/* The display name of a tag value type (0 text, 1 integer, 2 number). */
int fteDialog_getTagValueFieldTypeName(wchar_t* out, int type);
