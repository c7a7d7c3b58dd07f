/* Column-oriented rules files read through the CSV reader with layouts of their own: GDM
   ASCII rules with an optional header file naming the columns (options in dialog 113),
   J/Check rules (.rgl) with a fixed 12-column map, and steel section tables (.tbl, .stf)
   as fixed-width text. The layouts are written into gSettings.dialog.importDialog, where
   later CSV imports find them. The readers fGDMAscii_readGDMAsciiFile and
   fileJCheck_readRGLFile are declared with the other readers in fileImportReaders.h.
   Statuses: QX_SUCCESS, or QX_ERROR. */
#pragma once
#include "mdlResource.h"
#include "qxTypes.h"

struct DICTIONARY_SETTINGS_IMPORTDIALOG;

#define FGDM_DIALOGID_Options 113
/* the toggle, header text and browse button are served by the CSV item hook 0xa042, which
   enables the other two with the toggle */
#define FGDM_ITEM_UseHeader   35690   /* toggle: iHaveSisterFile */
#define FGDM_ITEM_HeaderFile  36313   /* text: the header file, cSisterFileA */
#define FGDM_ITEM_Browse      34080   /* push button: command 0x030f080e03000000 */
#define FGDM_ITEM_Columns     36791   /* text: dNumColumns */
#define FGDM_CMD_BrowseHeader 0x030F080E03000000ULL

/* Reads a GDM header file: "separator=" (any case) gives the separator (the rest of the
   line, into separator of at least 256 bytes; emptied first), every other line names the
   next column by its prefix (cascade_code, description, type, from_color, from_weight,
   from_level, from_style, from_font, from_cellname, from_textheight, from_textwidth,
   text_just, any case); lines naming nothing take no column. At most IMPORT_COLUMNS_MAX
   columns go into fieldTypes. The number of columns; 0 when the file cannot be opened or
   an argument is null. */
int fGDMAscii_readHeaderFile(const MSWChar* headerPath, Int32* fieldTypes, char* separator);

/* When dialog 113 is open: the header-file chooser; a chosen file becomes the header file
   setting (255 characters) and the dialog is synchronised. */
void fGDM_browseHeaderFile();

/* The J/Check layout: the 12-column map and '*' as skip characters. */
void fileJCheck_setLayout(DICTIONARY_SETTINGS_IMPORTDIALOG* settings);

/* The steel layout for an upper-cased extension without its dot ("TBL", "STF", any
   other): fixed width, no qualifier, a tab skipped, column 0 a cell name and the rest not
   imported, the widths; TBL and STF also set the comment symbols and lines skipped. */
void fSteel_setLayout(DICTIONARY_SETTINGS_IMPORTDIALOG* settings, const MSWChar* extension);

extern const MdlResourceEntry fGDM_resources[];
extern const int              fGDM_resourceCount;
