/* The placeholder texts of a watermark cell: the date, the product version and the
   dictionary versions written into the cell's text components. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct WATERMARK_INFO;
/* Replaces each text component (type 17) whose whole text equals a configured placeholder
   (any case): the date placeholder by now in the date format, the product-version one by
   "8.01.69", the dictionary one by the user-defined text or else the record's dictionary
   versions. The indexes of the replaced components go to positions (may be null, room for
   every component) and their number to count (may be null). 0 when a text was replaced;
   QX_ERROR otherwise (nothing changed). A date format that gives no text shows an error. */
int    watermarkWrite_replaceTextElmDSP(MSElementDescr** cell, const WATERMARK_INFO* info, int* positions, int* count);
/* Replaces the component with a text of the new characters (a node of one text a line
   for a text with line feeds), keeping its origin, rotation, size and parameters. */
int    watermarkWrite_replaceTextElement(MSElementDescr** cell, MSElementDescr* component, const TChar* text);
/* Reads the cell at filePos of the active model, replaces its placeholders and rewrites it:
   its new position (filePos when nothing was replaced, 0 when the rewrite failed). */
UInt32 watermarkWrite_replaceTextAndRewrite(const WATERMARK_INFO* info, UInt32 filePos);
