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
