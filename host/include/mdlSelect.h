/* The selection set: whole elements of a model, by position or by element ref. */
#pragma once
#include "DgnPlatform.h"

/* By position in a model (null: the active model). A component stands for its outermost
   element. SUCCESS; MDLERR_BADARG without a model; MDLERR_BADFILEPOS for a position
   holding no element or a deleted one; removing an element not selected gives
   MDLERR_NOTFOUND. Adding a selected element again changes nothing. display is the
   host's redraw request; the stand-in draws nothing. */
StatusInt mdlSelect_addElement(UInt32 filePos, DgnModelRefP model, bool display);
StatusInt mdlSelect_removeElement(UInt32 filePos, DgnModelRefP model, bool display);
bool      mdlSelect_isElementSelected(UInt32 filePos, DgnModelRefP model);
/* empties the selection set */
void      mdlSelect_freeAll();
/* adds every undeleted top-level graphic element of the active model; the number selected
   after (0 without an active model) */
int       mdlSelect_allElements();
/* The positions and models of the selected elements, in the order added, as two new blocks
   of the host's heap (free each with dlmSystem_mdlFree) and their count. MDLERR_BADARG for a
   null output, MDLERR_NOTFOUND for an empty set (the outputs null and 0). */
StatusInt mdlSelect_returnPositions(UInt32** positions, DgnModelRefP** models, int* count);

/* The display set: the elements a view shows alone while its display-set flag
   (VIEWFLAG_DISPLAYSET in the first word of its flags) is on. */
#define VIEWFLAG_DISPLAYSET 0x200000
/* adds the selected elements; the number of elements in the display set after */
int       mdlDisplaySet_addSelectionSet();
/* empties the display set */
void      mdlDisplaySet_clear();
int       mdlDisplaySet_getCount();

/* The same set by element ref. */
class SelectionSetManager
{
public:
    static SelectionSetManager& GetManager();
    /* MDLERR_BADARG for a null or deleted ref, else as mdlSelect_addElement */
    StatusInt AddElement(ElementRefP ref, DgnModelRefP model);
    StatusInt RemoveElement(ElementRefP ref, DgnModelRefP model);
    /* the set holds at least one element */
    bool      IsActive() const;
    bool      IsSelected(ElementRefP ref) const;
};
