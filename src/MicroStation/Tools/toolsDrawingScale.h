/* Drawing scales: which models are border sheets and their scales, the multi-scale text and
   reference display names. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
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

/* The decimals drawing scales are written with: the longest decimal part (characters after
   the '.' up to a blank or comma, at most 15) of column 1 of the scale combo's rows under
   _QUILLMARSH_DRAWINGSCALE_USE_DEFAULT, else of the allowed values; at least 5. */
int toolsDrawingScale_getPrecision();
/* Member callback (QXSTRINGASLIST_MemberFunc) of the precision; args: int* longest, raised
   to the member's decimals. Always 0. */
int toolsDrawingScale_getLongestDecimal(const TChar* list, const TChar* member, int index, va_list args);
/* Row callback (QXLISTMODEL_RowFunc) of the precision over column 1; args as above. */
int toolsDrawingScale_longestDecimalInRow(ListModel* model, ListRow* row, void* unused, va_list args);

/* Rewrites the 8-bit multi-scale text (at most 255 characters): without multi, the scale
   alone; else the accepted values of the text (above 0 and, unless any value is allowed
   (bDrawingScaleDefaultOverride), in the scale combo's list under
   _QUILLMARSH_DRAWINGSCALE_USE_DEFAULT, else in the allowed list when there is one; at most 32) and the
   scale, ascending, without repeats, joined by ", ". useScale is not consulted. */
void toolsDrawingScale_formatMultiscales(char* text, double scale, bool useScale, bool multi,
                                         const TChar* allowedValues);

/* "Attach Ref: '<file>'" and, with a model name, ", Model: '<model>'" (out holds 512
   characters). 0, or QX_ERROR without out or file. */
int toolsDrawingScale_getRefDisplayName(WChar* out, const WChar* file, const WChar* model);
/* characters of the file and model names read back, without the terminator */
#define TOOLSDRAWINGSCALE_REFNAME_CHARS 255
/* The reverse: file (and, after "Model:", model, when given) from a text that starts with
   "Attach Ref:" in any letter case; file is emptied first and stays empty for any other
   text. 0, or QX_ERROR without text or file. */
int toolsDrawingScale_setByRefDisplayName(const WChar* text, WChar* file, WChar* model);

#define TOOLSDRAWINGSCALE_DIALOGID 39
/* items of the drawing-scale dialog */
enum : Int32
{
    TOOLSDS_ITEM_SaveScale = 34073,
    TOOLSDS_ITEM_SaveMulti = 34074,
    TOOLSDS_ITEM_DeleteScale = 34075,
    TOOLSDS_ITEM_DeleteMulti = 34076,
    TOOLSDS_ITEM_MultiToggle = 35269,
    TOOLSDS_ITEM_UseScale = 35371,
    TOOLSDS_ITEM_MultiText = 36305,
    TOOLSDS_ITEM_ScaleCombo = 38054,
    TOOLSDS_ITEM_Shrink = 39921,
    TOOLSDS_ITEM_Expand = 39922,
    TOOLSDS_ITEM_FromDgn = 40127,
    TOOLSDS_ITEM_FromAnnS = 40128,
    TOOLSDS_ITEM_FromRef = 40129,
    TOOLSDS_ITEM_FromCell = 40130,
    TOOLSDS_ITEM_MultiFromDgn = 40131,
    TOOLSDS_ITEM_MultiFromRef = 40132,
    TOOLSDS_ITEM_MultiFromCell = 40133,
    TOOLSDS_ITEM_MultiGroup = 40330,
};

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
   editor dialogs, else a Drafting dialog (draftDialog_get); null when none. */
MSDialog* toolsDrawingScale_getDialog(void);
/* The list model of the active-scale combo box (38054) of dialog 39, else of dialog 30;
   null when neither shows one. */
ListModel* toolsDrawingScale_getScaleListModel(void);
/* Brings the drawing-scale items of the dialog in line with the settings; QX_ERROR
   without a dialog. */
int toolsDrawingScale_updateDialog(MSDialog* db);

/* The drawing scale of the model: from its stored record, else the border sheets among its
   references, else border cells, else the annotation scale (DrawingScaleSource 0, 2, 3, 1). Refills the ScaleFrom*
   and MultiScalesFrom* fields, writes the scale to *scale (may be null; above 0 on entry it
   is the fallback, else 1.0) and publishes it. multi (8-bit, 256 bytes; may be null) gets
   the multi-scale text formatted with the scale. QX_ERROR when no source gave a scale: then
   the default scale is set (toolsDrawingScale_init) and, with prompt, UseScale and a
   border-sheet list, a missing border sheet is reported unless none is allowed. A null
   model has no source. */
int toolsDrawingScale_get(double* scale, char* multi, const TChar* borderSheets, bool prompt, DgnModelRefP model);

/* Sets ActiveScale from the first source above 0, else from the configured default and
   allowed scales, else 1.0; publishes it. Always 0. */
int toolsDrawingScale_init(void);

/* In a graphical run with a login, _QUILLMARSH_PROMPT_DRAWINGSCALES and UseScale on and no
   scale from the design file, border sheets or cells: warns of a missing border sheet when
   one is configured (and none is not allowed) and queues the drawing-scale settings
   command. 0 when queued, else QX_ERROR. */
int toolsDrawingScale_checkForScalePrompt(void);

#define TOOLSDRAWINGSCALE_CMD_SETTINGS        0x0319030000000000ULL
#define TOOLSDRAWINGSCALE_CMD_SAVESCALE       0x03111C0100000000ULL
#define TOOLSDRAWINGSCALE_CMD_DELETESCALE     0x03111C0200000000ULL
#define TOOLSDRAWINGSCALE_CMD_SAVEMULTISCALE  0x03111C0300000000ULL
#define TOOLSDRAWINGSCALE_CMD_DELETEMULTISCALE 0x03111C0400000000ULL
/* the source radio buttons' commands, from the design file (0x03111C05...) to the
   multi-scales from border cells (0x03111C0B...) */
#define TOOLSDRAWINGSCALE_CMD_FROMDGN         0x03111C0500000000ULL

/* Removes the active model's drawing-scale record; ScaleFromDgn becomes 0 and an open
   drawing-scale dialog is updated. Always 0. */
int toolsDrawingScale_deleteScale(void);
/* Stores the text as the active model's multi-scale record: MultiScale on, MultiScaleSource
   0, MultiScalesFromDgn (and MultiScales) the text. QX_ERROR for an empty text. */
int toolsDrawingScale_saveMultiScale(const WChar* text);
/* Removes the multi-scale record and empties MultiScalesFromDgn. Always 0. */
int toolsDrawingscale_deleteMultiscale(void);
/* The model's stored multi-scale text into text (8-bit, 256 bytes; emptied first): 1 when
   it is not empty, else 0. */
int toolsDrawingScale_getMultiScaleFromDgn(char* text, DgnModelRefP model);
/* The model's annotation scale (1 without one; the lock forced on for the read under
   _QUILLMARSH_DRAWINGSCALE_ANNO_LOCK) into *scale (may be null): 0, or QX_ERROR when it is 0
   (no model). */
int toolsDrawingScale_getAnnotationScale(double* scale, DgnModelRefP model);

/* The host's custom scales that MS_CUSTOMSCALEDEF names, for the active model's unit
   system: a two-column list (name, value); "_[SYSTEM]_" takes the name of the host's scale
   of that factor. Null when the variable is undefined or the file cannot be read. */
ListModel* toolsDrawingScale_readFromUnitsFile(void);
/* When the scale combo box goes and UseScale is on: offers to save an active scale or
   multi-scale text that differs from the border sheets' one; OK queues the save command,
   anything else takes the border sheets' value. Always 0. */
int toolsDrawingScale_promptToSaveChanges(void);

/* The key-ins of the drawing scale. */
void cmd_quillmarsh_settings_drawingscale(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_savescale(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_deletescale(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_savemultiscale(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_deletemultiscale(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_fromdgn(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_fromanns(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_fromref(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_fromcell(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_multifromdgn(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_multifromref(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_multifromcell(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_expanddown(const MSWChar* unparsed);
void cmd_quillmarsh_tools_drawingscale_shrinkup(const MSWChar* unparsed);
