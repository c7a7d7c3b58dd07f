/* Writing a feature onto texts, text nodes, tags, notes and hatches. */
#pragma once
#include "DgnPlatform.h"
#include "mdlText.h"
#include "qxText.h"
#include "comSymbWrite.h"

int comSymb_writeText(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr, bool* descriptorMade,
                      QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model, QXLIB_SYMBOLOGYWRITE* request,
                      bool widthSwitch, bool heightSwitch, bool colourSwitch, bool* colourWritten, int elementType,
                      QXLIB_SYMBOLOGYCHECKS* differences);
int comSymbWrite_writeNote(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr,
                           bool* descriptorMade, QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model,
                           QXLIB_SYMBOLOGYWRITE* request, bool dimensionTextSwitch, bool widthSwitch, bool heightSwitch,
                           bool colourSwitch, bool* colourWritten, int elementType);
int comSymb_writeHatch(MSElementDescr** newDescr, MSElementDescr* elementDescr, bool* descriptorMade, int elementType,
                       QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model, QXLIB_SYMBOLOGYWRITE* request);

/* Lays out every line of a text node again and builds the new node into *newDescr: the
   lines take params (with lineSpacing) or, when null, the node's own; with the feature's
   iAngle or iFlipText checked, the rotation; counter (may be null) rises once a line.
   0, the host's status, or 32768 when the node cannot be copied. */
int comSymbWrite_rebuildTextNode(MSElementDescr* nodeDescr, MSElementDescr** newDescr, TextParamWide* params,
                                 const RotMatrix* rotation, TextSizeParam* size, double lineSpacing,
                                 double lineSpacingFactor, QXLIB_ELEMENTSYMBOLOGY* element,
                                 QXLIB_SYMBOLOGYDIALOG* feature, Int32* counter);
/* The point of the text's box that the justification names (the box of the text made
   again at lineOrigin, or its own origin, with size, or its own). With nodePoint and box
   (the node's four corners, low left first, counter-clockwise), the first line (position
   0) and the last (position -1) also move nodePoint to the same point of the node's box,
   shifted by the indentation's first-line indent. 0; 32768 for a missing text or point. */
int comSymbWrite_getJustificationPoint(MSElement* text, TextSizeParam* size, DPoint3d* lineOrigin, int justification,
                                       DPoint3d* point, int linePosition, DPoint3d* nodePoint, DPoint3d* box,
                                       const QXLIB_MS_TEXT_INDENTATION_LINKAGE* indentation);
/* point = from moved down by lines line spacings, turned by rotation (null: none); lines
   0 or less copies from. False for a missing point or from. */
bool comSymbWrite_offsetByLines(DPoint3d* point, const DPoint3d* from, int lines, const RotMatrix* rotation,
                                int lineSpacingType, double lineSpacing, double lineSpacingFactor, TextSizeParam* size);
/* 0 when both have the same font and the same flag word under 0xBFF7807F; else 32768 */
int comSymbWrite_compareTextParams(TextParamWide* a, TextParamWide* b);
