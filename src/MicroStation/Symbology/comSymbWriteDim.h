/* Writing a feature onto a dimension: the dimension is rebuilt with a working dimension
   style that carries the feature's settings. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDimStyle.h"
#include "comSymbWrite.h"

/* 20 with *descriptorMade set when the rebuild succeeds; else 0 (also for missing arguments). */
int comSymb_writeDimension(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr,
                           bool* descriptorMade, QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model,
                           QXLIB_SYMBOLOGYWRITE* request, bool dimensionTextDiffers);
/* 0 with the rebuilt dimension in *newDescr; 32768 otherwise. descriptorMade and
   dimensionTextDiffers are not used. */
int comSymb_writeDimByDimStyle(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr,
                               bool* descriptorMade, QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model,
                               QXLIB_SYMBOLOGYWRITE* request, bool dimensionTextDiffers);
/* 0 or 32768; message (512 characters) the reason of a failure. */
int comSymbWrite_setDimStyleProps(DimensionStyle* working, DimensionStyle* namedCurrent, DimensionStyle* elementStyle,
                                  QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model, DimStylePropMask* mask,
                                  wchar_t* message, QXLIB_SYMBOLOGYWRITE* request);
/* Forgets the remembered dimension scale and its "Apply this scale" toggle (1.0 and on), as
   when the add-in is loaded afresh. */
void comSymbWrite_resetDimScale();
