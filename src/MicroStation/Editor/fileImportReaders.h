/* The format readers behind the import commands, and the imports that run their own flow.
   A reader reads one file into the loaded tables with the settings record and returns 0 or
   QX_ERROR; the readers live under File/ beside their formats. */
#pragma once
#include "qxTypes.h"

struct DICTIONARY_SETTINGS;

/* ---- readers of the shared flow ---- */
int fBarMenu_readMdfFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);
int fControl_readControlFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);
int fDesign_readDesignFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);
int fGDMAscii_readGDMAsciiFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);
int fGeopak_readTextFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);
int fSiteMenu_readTextFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);
int fileJCheck_readRGLFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);
int fSideBar_readSbmFile(DICTIONARY_SETTINGS* settings, const MSWChar* path);

/* Stores path as the settings' last imported file and loads the dictionary file into the
   forest at the editor's selected feature (none: the end of the first table). Success
   re-initialises the tables and conform checking; a failure refreshes the editor's list box
   only. The loader's status; QX_ERROR for a null record or path, or without a forest. */
int fDict_readFeatureDictionary(DICTIONARY_SETTINGS* settings, const MSWChar* path);
/* a legacy binary dictionary (.dct) */
int fDCT_readOldDictionary(DICTIONARY_SETTINGS* settings, const MSWChar* path);

/* ---- imports with flows of their own ---- */
int fDesign_importCellLibraries(const MSWChar* argument);
int fMainMenu_importMainMenu();
int fODBC_importTable();
int fDgnLib_importLevels(const MSWChar* argument);
int fElementTemplate_importDgnLib();   /* non-zero after an import, 0 when nothing was */
void fGDM_browseHeaderFile();
