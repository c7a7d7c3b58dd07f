/* Writing feature tables as delimited or fixed-width text; the column field types, codecs
   and the cell reader shared with the importers are in fileCSVFields.h. */
#pragma once
#include "qxFeature.h"
#include "fileCSVFields.h"

struct DICTIONARY_SETTINGS_EXPORTDIALOG;
struct DICTIONARY_SETTINGS;

/* Writes the features below root (with allTables, of every loaded table) to path, one row
   a feature, with the given columns. Not available in this version: logs so and gives
   QX_ERROR; nothing is written. */
int fileCSV_exportFile(const char* path, QXLIB_SYMBOLOGYFEATURE* root, bool allTables, const char* separator,
                       const char* qualifier, const int* fieldTypes, const int* widths, int columns, bool header,
                       const DICTIONARY_SETTINGS_EXPORTDIALOG* options);

/* The CSV import command: the file by argument or chooser, the presets and the preview.
   Not available in this version: logs so and gives QX_ERROR. */
int fileCSV_importCommand(const MSWChar* argument);
/* Imports the file of the open CSV preview. Not available in this version: logs so and
   gives QX_ERROR. */
int fileCSV_importRun(const MSWChar* argument);

/* Opens the CSV import preview (dialog 111) on the file; with guess the separator and
   qualifier are guessed first and stored in the settings. Always QX_ERROR: the import
   runs later from the dialog. */
int fileCSV_importCSV(DICTIONARY_SETTINGS* settings, const MSWChar* path, bool guess);
