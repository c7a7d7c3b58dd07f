/* The host's eight views: open state, rotation and view flags. */
#pragma once
#include "DgnPlatform.h"

#define MAX_VIEWS 8

/* The view's display switches as the host keeps them: three words of bits. */
struct ViewFlags { UInt32 words[3]; };

/* SUCCESS and the flags for an open view 0..7; MDLERR_BADARG (flags untouched) for a closed
   view, a number out of range or a null output. */
StatusInt mdlView_getFlags(ViewFlags* flags, int view);

/* The view's rotation (world to view, rows are the view's x, y and z axes); forward false
   gives its inverse (the transpose). SUCCESS for an open view 0..7, else MDLERR_BADARG and
   out untouched. */
StatusInt mdlRMatrix_fromView(RotMatrix* out, int view, bool forward);
