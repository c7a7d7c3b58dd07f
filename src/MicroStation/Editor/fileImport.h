/* The feature table editor's File commands: closing the tables, opening a path in the
   explorer and the import commands, with the flow the file imports share and the place
   where imported features land. */
#pragma once
#include "qxTypes.h"

/* ---- key-in handlers, each registered under its command number ---- */
void cmd_quillmarsh_file_close(const MSWChar* unparsed);
void cmd_quillmarsh_file_explore(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_design(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_celllibraries(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_csv(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_csvrun(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_dictionary(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_barmenu(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_mainmenu(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_odbc(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_settingsmanager(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_sidebar(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_dgnlib(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_elementtemplates(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_control(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_gdmheader(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_gdmascii(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_geopak(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_jcheck(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_sitemenu(const MSWChar* unparsed);
void cmd_quillmarsh_file_import_steel(const MSWChar* unparsed);

/* ---- command bodies of the file imports ----
   Each takes the rest of the key-in (null or empty: none). Nothing happens without a login
   and the feature-edit right (QX_ERROR, silently). An argument that the format's search
   folder or variable locates is imported without a dialog; otherwise the file chooser asks,
   and a cancel refreshes the Conform dialog and the tables or list boxes and returns the
   chooser's status. The chosen path becomes gSettings.lastImportFile and the format's reader
   runs; when it succeeds the table of the editor's selected feature (else the first table)
   is marked modified. Conform checking is then rebuilt, the list boxes refreshed, and the
   reader's status returned (0, or QX_ERROR). */
/* Keeps path whole as settings->lastImportFile. QX_ERROR, reported and the field
   unchanged, for a null argument or a path the field cannot hold. */
int fileImport_rememberFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);

int fBarMenu_importMdfFile(const MSWChar* argument);      /* a failing reader ends it at once */
int fControl_importControlFile(const MSWChar* argument);  /* its reader marks the table itself */
int fDesign_importDesignFile(const MSWChar* argument);
/* a ".dct" file (any case) goes to the legacy reader, every other to the dictionary reader */
int fDict_importDictionary(const MSWChar* argument);
int fGDMAscii_importGDMAsciiFile(const MSWChar* argument);
int fGeopak_importTextFile(const MSWChar* argument);
int fSiteMenu_importTextFile(const MSWChar* argument);
int fileJCheck_importRGLFile(const MSWChar* argument);
int fSideBar_importSbmFile(const MSWChar* argument);
/* The login and edit-right guard and the chooser as above (searched in STEEL_TBL when
   defined, else MS_DATA); the chosen file becomes the last imported file, conform checking
   is rebuilt, the steel layout for the file's extension is written into the import
   settings, and a question offers the CSV preview (Yes: the preview opens, QX_ERROR).
   Otherwise the file is read as 6 fixed-width columns, the first a cell name, the new
   features selected and hidden in drafting and conform, the multi-set dialog offered for
   their level and hiding, and the selection cleared. The table is marked modified on
   success; the list boxes are not refreshed. */
int fSteel_importSteelFile(const MSWChar* argument);
/* The steel command's chooser step: 0 with the path (MAXFILELENGTH characters) to import,
   else the chooser's status after its cancel refresh. variable: where an argument is
   searched and the chooser starts. */
int fileImport_chooseSteelFile(MSWChar* path, const MSWChar* argument, const MSWChar* variable);

/* Settings-manager files cannot be imported any more: says so in box -119 and returns
   QX_ERROR. */
int fSettingsManager_reportDeprecated();

/* Where imported features land: the id of the feature selected in the editor's list box,
   0 (the first table's root) when nothing is selected or the editor is closed. Pasting a
   chain there with mode 12 puts it after a selected feature, or at the end of a selected
   group or of the first table. */
int fileImport_getTargetId();
