/* What the 32-bit builds do through the host's C interface (8-bit strings, iteration by
   callback) where the other builds use the host's objects. Compiled in those builds only;
   the utility functions they stand in for (level lookups, text- and dimension-style
   lists, the projection name) keep their declarations in the utility library. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlListModel.h"
#include "mdlV8i.h"
#include "qxTypes.h"

#if QM_HOST_V8I

/* The style's name as 8-bit text of at most 511 characters into name (512 bytes): 0, the
   host's status unchanged (name untouched), or QX_ERROR for a missing argument. */
int qxDimStyle_getName(char* name, const DimensionStyle* style);

/* The model of the level library that serves the model, else the model itself. */
DgnModelRefP qxLevel_getLevelTableModelRef(DgnModelRefP model);

/* What qxListModel_getTextStyles hands its callback. */
struct QXLISTMODEL_TextStylesContext
{
    ListModel* model;
    MSDialog*  dialog;   /* may be null: no icons then */
};
/* One text style of the host's walk: a row with the name (at most 63 8-bit characters)
   unless some column already holds it, its first cell with icon -6306 of the dialog's
   application. 0, or QX_ERROR without a style, a name or a context. */
int qxListModel_getTextStylesFunc(const MdlTextStyle* style, UInt32 styleId, const MSWChar* name, void* context);
/* Rewrites the wide string values of the column's cells from firstRow up to endRow (not
   included; -1: to the last row) as the same text in UTF-8 (at most 511 bytes). 0, or
   QX_ERROR without a list model. */
int qxListModel_wideCharToMono(ListModel* model, int column, int firstRow, int endRow);

/* Appends one shape per range or polygon of the host clip list to a new descriptor in out
   (null first): ranges as five points, polygons through their points, all at z 0. The
   status of the last append, or QX_ERROR when no shape was made or an argument is missing. */
int qxClip_toElement(MSElementDescr** out, const ClipListEntry* clips);

/* The display name (at most 255 characters) of the model's geographic coordinate system
   into name (256 bytes); flag asks for the primary one. 0, or QX_ERROR without an output,
   a coordinate system or a name. */
int msapiDgnFile_getProjectionName(char* name, DgnModelRefP model, bool flag);

#endif
