/* Locating elements for modify commands, and highlighting them. */
#pragma once
#include "DgnPlatform.h"

/* highlights the element until mdlLocate_clearHilited; MDLERR_BADARG for a null ref */
StatusInt mdlLocate_hiliteElement(ElementRefP ref, DgnModelRefP model);
/* clears every highlight */
void      mdlLocate_clearHilited(bool redraw);

/* Why the host asks a pre-locate filter. */
#define LOCATE_ACTION_Identify   1   /* a data point of the modify command */
#define LOCATE_ACTION_AutoLocate 2   /* the cursor passes over the element */
#define LOCATE_ACTION_Snap       3
/* A pre-locate filter's answer. */
#define LOCATE_ELEMENT_REJECT 0
#define LOCATE_ELEMENT_ACCEPT 1
/* kinds of mdlLocate_setFunction */
#define LOCATE_PRELOCATE 1

typedef int (*LocateFunc_PreLocate)(int action, MSElement* element, DgnModelRefP model, UInt32 filePos,
                                    DPoint3d* point, int view);

/* Starts locating afresh: every type may be located, locked elements too, no filter. */
void      mdlLocate_init(void);
/* Only these element types may be located; MDLERR_BADARG for a null array with a count. */
StatusInt mdlLocate_setElemSearchMask(int numTypes, const int* types);
void      mdlLocate_noElemNoLocked(void);      /* locked elements cannot be located */
void      mdlLocate_noElemAllowLocked(void);
/* Installs a function of the kind (null removes it); MDLERR_BADARG for another kind. */
StatusInt mdlLocate_setFunction(int kind, void* function);
/* Forgets the located element; the command goes on locating. */
void      mdlLocate_restart(bool newSearch);
/* The element the last accepted data point located: SUCCESS, or MDLERR_NOTFOUND when none
   is (either output may be null). */
StatusInt mdlLocate_getCurrElement(UInt32* filePos, DgnModelRefP* model);
