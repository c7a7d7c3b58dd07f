/* Placed and transient watermarks. */
#pragma once
#include "mdlView.h"

/* The host transient set that shows transient watermarks, or null. */
extern TransDescrP watermark_transient;

/* Frees the transient watermark element and clears *transient. */
void watermark_destroyTransientElmDescr(TransDescrP* transient);
