/* Modifying several elements at once: a graphic group under the graphic-group lock. */
#pragma once
#include "mdlElmdscr.h"

#define LOCK_GraphicGroup 509

/* The element at filePos, or with the graphic-group lock on (LOCK_GraphicGroup) every
   element of its graphic group (0: none), each as mdlModify_elementSingle treats it, in
   file order; the positions are gathered before the first call. SUCCESS; ERROR when
   nothing is at the position; MDLERR_BADARG without a callback. */
StatusInt mdlModify_elementMulti(DgnModelRefP model, UInt32 filePos, int type, int modifyFlags, ModifyFunc func,
                                 void* params, int offsetForComplex);
