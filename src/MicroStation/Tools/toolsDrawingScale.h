/* Drawing scales: which models are border sheets and their scales, the multi-scale text and
   reference display names. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "qxTypes.h"

/* Whether the model's plain display name ("file" or "file, model") is named by the
   border-sheet list, a ";" list of file or "file,model" patterns at wildcard level 3.
   False for a null model or list. */
bool toolsDrawingScale_isBorderRefByModel(DgnModelRefP model, const TChar* borderSheets);

/* Scales of the border sheets among the model's references (any depth): each accepted
   reference's scale (1 for the active model) overwrites *scale and is appended to multi
   (8-bit, 256 bytes; may be null) with the model's decimals plus 2, joined by ", "; multi is
   emptied again for one sheet or none. The number of border sheets; 0 without a model or
   list. */
int toolsDrawingScale_readBorderRef(double* scale, char* multi, const TChar* borderSheets, DgnModelRefP model);

/* The decimals drawing scales are written with: the longest decimal part of the allowed
   values, at least 5. */
int toolsDrawingScale_getPrecision();

/* Rewrites the 8-bit multi-scale text (at most 255 characters): without multi, the scale
   alone; else the accepted values of the text (above 0 and, unless any value is allowed
   (bDrawingScaleDefaultOverride), in the allowed list when there is one; at most 32) and the
   scale, ascending, without repeats, joined by ", ". useScale is not consulted. */
void toolsDrawingScale_formatMultiscales(char* text, double scale, bool useScale, bool multi,
                                         const TChar* allowedValues);

/* "Attach Ref: '<file>'" and, with a model name, ", Model: '<model>'" (out holds 512
   characters). 0, or QX_ERROR without out or file. */
int toolsDrawingScale_getRefDisplayName(WChar* out, const WChar* file, const WChar* model);

#define TOOLSDRAWINGSCALE_DIALOGID 39

/* Defines QUILLMARSH_DRAWING_SCALE as "%.5lf" of the scale; 0. */
int toolsDrawingScale_publishDrawingScale(double scale);
/* Makes the scale active (cActiveScale, cCurrentScale, ActiveScale carry its rounded text),
   publishes it, sends _QUILLMARSH_DRAWINGSCALE_COMMAND when send is set and renews the
   Conform dialog's scale list. 0, or QX_ERROR for a scale not above 0. */
int toolsDrawingScale_setScale(double scale, bool send);
/* Stores the scale in the active model's drawing-scale record and makes it the active
   scale from the design file. QX_ERROR for a scale not above 0 (the dialog is updated). */
int toolsDrawingScale_save(double scale);
/* The drawing-scale dialog when open, else the first open of the Conform, Report and
   editor dialogs; null when none. */
MSDialog* toolsDrawingScale_getDialog(void);
/* Brings the drawing-scale items of the dialog in line with the settings; QX_ERROR
   without a dialog. */
int toolsDrawingScale_updateDialog(MSDialog* db);

/* The drawing scale of the model: from its stored record, else the border sheets among its
   references, else the annotation scale (DrawingScaleSource 0, 2, 1). Refills the ScaleFrom*
   and MultiScalesFrom* fields, writes the scale to *scale (may be null; above 0 on entry it
   is the fallback, else 1.0) and publishes it. multi (8-bit, 256 bytes; may be null) gets
   the multi-scale text formatted with the scale. QX_ERROR when no source gave a scale: then
   the default scale is set (toolsDrawingScale_init) and, with prompt, UseScale and a
   border-sheet list, a missing border sheet is reported unless none is allowed. */
int toolsDrawingScale_get(double* scale, char* multi, const TChar* borderSheets, bool prompt, DgnModelRefP model);

/* Sets ActiveScale from the first source above 0, else from the configured default and
   allowed scales, else 1.0; publishes it. Always 0. */
int toolsDrawingScale_init(void);

/* In a graphical run with a login, _QUILLMARSH_PROMPT_DRAWINGSCALES and UseScale on and no
   scale from the design file, border sheets or cells: warns of a missing border sheet when
   one is configured (and none is not allowed) and queues the drawing-scale settings
   command. 0 when queued, else QX_ERROR. */
int toolsDrawingScale_checkForScalePrompt(void);

#define TOOLSDRAWINGSCALE_CMD_SETTINGS 0x0319030000000000ULL
