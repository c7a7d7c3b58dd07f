/* Selecting elements from the tools: the elements that match a feature, and those modified
   inside or outside the conform scan period. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "qxFeature.h"

/* The record tools_selectMatchingElement takes behind its fixed arguments (a pointer). */
struct ToolsSelectMatchingS
{
    bool   select;          /* add to the selection set, else remove */
    Int32* complexCount;    /* counts the complex components met; may be null */
};

/* Feature callback of scan_processMatchingFeatures (ScanFeatureFunc); args: a
   ToolsSelectMatchingS*. Adds the element to (or removes it from) the selection set
   without redraw, counting complex components. Always 0, so the scan goes on. */
int tools_selectMatchingElement(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                                DgnModelRefP model, int unused, va_list args);
