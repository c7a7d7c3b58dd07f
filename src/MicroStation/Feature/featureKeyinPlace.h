/* Place commands of a feature's key-in text: the statement each placement selector stands
   for, the cell statements, the default placement of a host element type and the
   post-place / on-reset chaining statements, and the recognisers that read them back.
   Builders write wide text into the caller's buffer. Recognisers compare whole statements
   without regard to case (unless "begins with"); status 0 when recognised and the out
   fields written, 0x8000 otherwise with the out fields untouched. */
#pragma once
#include <cstddef>
#include "DgnPlatform.h"
#include "mdlTypes.h"

/* ---- Builders ---- */

/* Default placement statement of a host element type; 0x8000 for a null out or an unknown
   type (out then holds "place smartline"). */
int featureKeyin_getPlaceKeyinFromElementType(wchar_t* out, int hostElementType);
/* Placement statement of a cell kind (placement 1 absolute, 2 relative). Always 0; nothing
   written for a null out or a kind outside 0 to 5. */
int featureKeyin_getPlaceCellKeyin(wchar_t* out, int cellKind, int placement, bool rotated, bool interactive);
/* Statement making the cell active. 0x8000 for a null out or name. */
int featureKeyin_getActiveCellKeyin(wchar_t* out, int cellKind, int placement, const wchar_t* cellName);
/* Cell scale statements (each ";\n"-ended); every value is the component times factor with
   the given decimals. out is emptied first; nothing for a null out or scale. 0. */
int featureKeyin_getActiveCellScaleKeyin(wchar_t* out, int cellKind, const DPoint3d* scale, int decimals, bool x,
                                         bool y, bool z, double factor);
/* Choose-cell statement; 0x8000 (nothing written) for mode 0, a mode outside 1 to 4 or a
   null out. */
int featureKeyin_getChooseCellKeyin(wchar_t* out, int chooseCellMode, bool openFile, const wchar_t* file);

/* The selector's statement followed by ";\n"; out emptied first; 0x8000 and nothing for a
   value outside the table (linear: the column follows the shapes-as-linear switch). */
int featureKeyin_getLinearPlaceKeyinFromDialog(wchar_t* out, int selector);
int featureKeyin_getShapePlaceKeyinFromDialog(wchar_t* out, int selector);
int featureKeyin_getHatchPlaceKeyinFromDialog(wchar_t* out, int selector);
int featureKeyin_get3DPlaceKeyinFromDialog(wchar_t* out, int selector);
/* The selector's statement(s), each ended by ";\n"; 0x8000 and nothing outside the table. */
int featureKeyin_getTextPlaceKeyinFromDialog(wchar_t* out, int selector);
int featureKeyin_getNotePlaceKeyinFromDialog(wchar_t* out, int selector);
/* The statement without separator; 0 (nothing written) also outside the table. */
int featureKeyin_getDimPlaceKeyinFromDialog(wchar_t* out, int selector);

/* Chaining statement ended by ";\n", at most size characters (terminator included).
   Modes: 0 choose element (also written into command), 1 a key-in command, 2 another
   feature (command holds its full name), 3 restart. command is 8-bit (Windows-1252).
   0x8000 for a mode outside 0 to 3. */
int featureKeyin_getPostPlaceKeyinFromDialog(wchar_t* out, size_t size, int mode, char* command, bool orReset);
int featureKeyin_getOnResetKeyinFromDialog(wchar_t* out, size_t size, int mode, char* command);

/* ---- Recognisers (null out pointers are skipped) ---- */

int featureKeyin_getLinearPlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement);
int featureKeyin_getShapePlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement);
int featureKeyin_get3DPlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement);
int featureKeyin_getTextPlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement);
int featureKeyin_getNotePlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement);
int featureKeyin_getDimPlaceDialogFromKeyin(UInt8* selector, const wchar_t* statement);
/* Also the hatch kind: 0 hatch, 1 cross-hatch, 2 area pattern, 3 linear pattern. */
int featureKeyin_getHatchPlaceDialogFromKeyin(UInt8* hatchKind, UInt8* selector, const wchar_t* statement);
/* Mode, command (up to the first ";", blanks trimmed, at most size bytes with the
   terminator, Windows-1252) and, for post-place, the or-reset switch (only ever set to 1).
   mode and command are required (0x8000 without them). */
int featureKeyin_getPostPlaceDialogFromKeyin(const wchar_t* statement, int* mode, char* command, size_t size,
                                             int* orReset);
int featureKeyin_getOnResetDialogFromKeyin(const wchar_t* statement, int* mode, char* command, size_t size);
