/* Feature tables as delimited or fixed-width text: the CSV/ASCII import (the format guess,
   the reader that every column-oriented importer shares, and the import and import-run
   commands around the preview dialog) and the export. The column field types, codecs and
   the cell reader are in fileCSVFields.h.

   8-bit texts are Windows-1252. Statuses: QX_SUCCESS, or QX_ERROR. */
#pragma once
#include <cstdarg>
#include "qxFeature.h"
#include "fileCSVFields.h"
#include "mdlColor.h"

struct DICTIONARY_SETTINGS;
struct DICTIONARY_SETTINGS_EXPORTDIALOG;
struct MSDialog;
struct QXTextFile;

/* the CSV import preview */
#define FILECSV_DIALOGID_Preview 111

/* ---- the export ---- */

#define FILECSV_CMD_Export 0x030F090200000000ULL

/* The export command (0x030f090200000000): with a login and the feature-edit right (a
   read-only editor exports nothing), the save chooser, the column list (110, OK) and the
   export options (114), then fileCSV_exportFile over every loaded table with the import
   settings' separator and columns, '"' as qualifier and a header line. A Parent ID, List
   Hierarchy or GDM Cascade # column switches group rows on. */
void fileCSV_exportCommand(const MSWChar* unparsed);

/* Writes the loaded features from root (with allTables, of every loaded table) to path,
   one row a feature in walk order, after a header line when asked. separator and
   qualifier are 8-bit texts; an empty separator with widths is fixed width: every cell,
   header names too, padded or cut to its column's width - 1, as the import reads it.
   fieldTypes and widths (may be null) hold columns entries. A cell the import would not
   read back as it stands is quoted. With a separator and no Feature Flags column, a
   feature written with no value cell (which would read back as a group) adds that column
   after the others, in the header and on every row. The file is written beside
   path and renamed over it once whole; one that cannot be written asks to retry (box
   -112; a non-graphical run gives up at once). QX_SUCCESS; QX_ERROR for a null argument,
   a file given up, or a row that failed (path then as it was). */
int fileCSV_exportFile(const char* path, QXLIB_SYMBOLOGYFEATURE* root, bool allTables, const char* separator,
                       const char* qualifier, const int* fieldTypes, const int* widths, int columns, bool header,
                       const DICTIONARY_SETTINGS_EXPORTDIALOG* options);
/* The same with a wide path, for a folder whose name Windows-1252 cannot hold (the 8-bit
   form's path is Windows-1252). QX_ERROR also for a path of MAXFILELENGTH or more. */
int fileCSV_exportFileW(const wchar_t* path, QXLIB_SYMBOLOGYFEATURE* root, bool allTables, const char* separator,
                        const char* qualifier, const int* fieldTypes, const int* widths, int columns, bool header,
                        const DICTIONARY_SETTINGS_EXPORTDIALOG* options);

/* One feature's row (or none: a group without iGroups, a hidden feature without its
   switch) on file, open for writing. colourTable is the product's colour-table copy
   (mainSettings_colourTablePosition) for the RGB column; null leaves that column empty.
   QX_SUCCESS, also for no row; QX_ERROR for a null argument or a failed write. */
int fileCSV_writeFeatureRow(const QXLIB_SYMBOLOGYFEATURE* feature, QXTextFile* file, const char* separator,
                            const char* qualifier, const int* fieldTypes, const int* widths, int columns,
                            const DICTIONARY_SETTINGS_EXPORTDIALOG* options, const RgbColorDef* colourTable);

/* The export walk's callback: its one further argument is the export's run record; a
   failed row stops the walk (non-zero). */
int fileCSV_exportFeatureCallback(QXLIB_SYMBOLOGYFEATURE* feature, va_list args);

/* The GDM cascade number into out (FILECSV_CASCADE_MAX bytes): the ids of the table root,
   each group below it and the feature, root first, each group's followed by "."
   ("0.3.7"; the group 3 itself "0.3."); cut at 255 characters. QX_ERROR for a null
   argument (out then empty when given). */
int fileCSV_buildCascadeNumber(char* out, const QXLIB_SYMBOLOGYFEATURE* feature);

/* The CSV import command: needs a login and the feature-edit right (a read-only editor
   imports and marks nothing). The argument when it names an existing file, else the file
   chooser ("Import Ascii File"; a cancel refreshes the Conform dialog and the tables and
   gives the chooser's status). The path becomes the last imported file; a file that cannot
   be opened for reading (held open elsewhere) gets box -119 and QX_ERROR. Then the presets
   of its extension (TXT: tab and '"'; PRN: fixed width, tab skipped, no qualifier; others:
   comma and '"') and fileCSV_importCSV with the guess; its status. */
int fileCSV_importCommand(const MSWChar* argument);
/* Imports the previewed file (the argument, else the last imported file) with the import
   settings at the editor's selection; on success the tables are re-initialised and the
   table of the selected feature (else the first table) is marked modified. The preview
   dialog is closed in every case. The reader's status; QX_ERROR without the open preview,
   a login or the feature-edit right. */
int fileCSV_importRun(const MSWChar* argument);

/* Opens (or takes the open) preview dialog for path; with guess the format guess runs over
   the settings' separator, qualifier and field types and stores what it found; then the
   preview is filled. QX_ERROR in every case (the import comes later); at once for a null
   argument or when the dialog cannot be opened. */
int fileCSV_importCSV(DICTIONARY_SETTINGS* settings, const MSWChar* path, bool guess);

/* Guesses the separator and qualifier (characters, updated in place; each buffer holds at
   least 2 bytes) from the first 201 lines of path, read as 8-bit text, and, from the line
   that names the most attributes, the field types of up to 40 columns (fieldTypes updated
   in place; a header cell naming nothing keeps its type). QX_SUCCESS when such a header
   line was found; QX_ERROR otherwise (the separator and qualifier guesses stay) and,
   silently, when the file cannot be opened or an argument is null. skipChars, comment and
   widths are not consulted. */
int fileCSV_guessFormat(const MSWChar* path, char* separator, char* qualifier, const char* skipChars,
                        const char* comment, int* fieldTypes, const int* widths);

/* Reads the text file into features and groups, one line each after skipLines, and pastes
   them into forest at the editor's selected feature (the rules of the imports); a null
   forest receives nothing. Columns (at most 40; fieldTypes and widths hold that many):
   separatorText, qualifierText and commentText are settings texts ("{Comma}", "{none}",
   ...); an empty separator with widths reads fixed widths (width - 1 characters a
   column); skipChars are dropped from cells. Lines are read whole: UTF-8 or UTF-16 by the
   file's byte-order mark, else UTF-8 for the encoding "UTF-8" exactly (a line that is not
   UTF-8 read as 8-bit text) and 8-bit text for any other, converted to Windows-1252. With
   a character separator a quoted cell may run over line breaks (kept as "\n"), the
   comment symbol ends a line only outside quoted cells, blanks around a cell are trimmed
   but never the separator itself, and a quoted cell is taken as written. A row whose
   quote does not close, that holds a NUL character, a colour number above 255 or a
   cell longer than the feature's field holds (named by its column) is refused: the reading goes on with the next line, every refused row is logged and box
   -97 names how many there were and the first five by line number. A Feature Flags cell
   decides whether its row is a group. With Feature ID and Parent ID columns a parent
   must name a feature read earlier, else the root takes the feature, and a repeated id
   is replaced by a fresh one (logged). initialFlags start every line's flags.
   QX_SUCCESS when anything was imported, also with rows refused; QX_ERROR for a null or
   empty path, a file that cannot be opened (box -97), or one of which nothing was
   imported. */
int fileCSV_importReadCSVFile(QXLIB_SYMBOLOGYFEATURE* forest, const MSWChar* path, int columns,
                              const char* separatorText, const char* qualifierText, const char* skipCharsText,
                              const char* commentText, int skipLines, const int* fieldTypes, const int* widths,
                              UInt32 initialFlags, int rangesWildcardLevel, const char* encoding);

