/* Item libraries of civil-design tools read into feature groups: the text export of the
   GEOPAK D&C Manager (numbered items with key = value settings) and SiteMenu (.lst) files
   (one '|'-separated line per menu entry). The files are 8-bit Windows-1252 text; lines
   are read up to 511 characters. The readers fGeopak_readTextFile and
   fSiteMenu_readTextFile are declared with the other readers in fileImportReaders.h.
   Statuses: QX_SUCCESS, or QX_ERROR. */
#pragma once
#include "qxFeature.h"
#include "qxTypes.h"

/* Reads a D&C Manager text file under a temporary root holding first the hidden
   "GEOPAK Label" cell feature, then the file's groups and items at their depths, and
   pastes it into forest at the editor's selection (a null forest receives nothing). Asks
   first how to treat features whose type the key-in does not tell (Linear preselected)
   and whether to match on attributes. An aborted import keeps what was read. QX_ERROR for
   an empty path, a cancelled question or a file that cannot be opened (box -97). */
int fGeopak_parseTextFile(QXLIB_SYMBOLOGYFEATURE* forest, const MSWChar* path);

/* Completes an entry's attribute data when both attribute checks are on: a Linear entry's
   data gets the little-endian word 0x10000 in front (length + 2 bytes kept, the length
   rounded up to a multiple of 28 within the record's 256 bytes); other types keep their
   data as it is. */
void fGeopak_finishAttributeLinkage(QXLIB_SYMBOLOGYDIALOG* settings);

/* Reads a SiteMenu file into one group named after the file (a title line starts a new
   group inside it) and pastes that group into forest at the editor's selection. QX_ERROR
   for a null or empty path or a file that cannot be opened (box -97). */
int fSiteMenu_parseTextFile(QXLIB_SYMBOLOGYFEATURE* forest, const MSWChar* path);
