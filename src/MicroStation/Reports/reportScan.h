/* The report's element scan of one model and its in-memory report lists. */
#pragma once
#include "DgnPlatform.h"
#include "mdlFence.h"
#include "qxTypes.h"

/* Walks the model's elements with the conform engine and records every stop in the report
   lists that are on (individual errors, error summary, feature summary), then writes them
   as rows of the report (its internal name; reportName is the name shown). fileErrors,
   numErrors and numPassed are the design file's counters (any may be null). fenceClip and
   refClip (may be null) restrict the scan; clipByBorder keeps it to the plot shapes; abort
   (may be null) is set when the user aborts. designFile is the row's text written to
   every row, levels its level string; listPosition and listCount show the progress.
   0, or QX_ERROR after an abort. */
int report_scanModel(DgnModelRefP model, const TChar* report, const TChar* reportName, int* fileErrors,
                     UInt32* numErrors, UInt32* numPassed, ClipVectorPtr fenceClip, ClipVectorPtr refClip,
                     bool clipByBorder, bool* abort, const WChar* designFile, const WChar* levels, int listPosition,
                     int listCount);
