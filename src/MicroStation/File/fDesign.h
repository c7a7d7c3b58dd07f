/* Features from drawings: one feature for every element symbology of a CAD file that no
   loaded feature covers, and Cell features from cell libraries (one a cell, or one a library
   that lets the user choose any of its cells). Statuses: 0 success, QX_ERROR failure. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"

struct DICTIONARY_SETTINGS;

/* how the features of a cell library are named */
#define FDESIGN_NAMING_Default         0   /* the default naming convention, auto-named */
#define FDESIGN_NAMING_CellName        1   /* the cell's name; one feature a library: the library's */
#define FDESIGN_NAMING_CellDescription 2   /* "name: description", the name alone without one */

/* Reads the CAD file into the first table's forest under the editor's selected feature
   (none: the first table): a feature for each supported element whose symbology no feature
   matches (at the drawing scale settings), scaled by ActiveScale while UseScale is on. The
   new features match later elements at once, so each symbology gives one feature. 0 (also
   for a null record or path); QX_ERROR after "ERROR: '...' is not a valid MicroStation
   design file." for a file that does not open. */
int fDesign_readDesignFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);

/* The cell library import command. An argument that names a findable file is read one
   feature a cell with default names; otherwise the user chooses libraries and options.
   The status of the last library read one feature a cell; QX_ERROR otherwise, and without a
   login or the feature-edit right. */
int fDesign_importCellLibraries(const MSWChar* argument);

/* Reads one cell library under the feature parentId and selects (and scrolls to the top)
   the list-box row afterwards. A V8 library gives a feature a cell model
   (fDesign_readCellModels); an old-format library a default-named feature a cell-library
   header. QX_ERROR for an empty path, after "This file is not a valid ... cell library"
   for a file that does not open, and for a library without cells. */
int fDesign_readCellLibrary(DICTIONARY_SETTINGS* settings, const MSWChar* path, int parentId, int row,
                            bool matchOnLibrary, int naming, bool matchOnDefinition);

/* A Cell feature for each cell model of the library's file under parentId of the forest,
   named by naming (FDESIGN_NAMING_*). 0 when the library had a cell model; QX_ERROR when
   it had none or its file or model list could not be opened. */
int fDesign_readCellModels(DgnModelRefP library, QXLIB_SYMBOLOGYFEATURE* forest, int parentId, bool matchOnLibrary,
                           const MSWChar* libraryPath, int naming, bool matchOnDefinition);
