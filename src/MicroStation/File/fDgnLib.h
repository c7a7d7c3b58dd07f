/* Levels of DGN libraries imported as features: one group per library, named after the
   file, holding a feature for each level that no loaded feature matches yet. The command
   body fDgnLib_importLevels is declared with the other imports in fileImportReaders.h. */
#pragma once
#include "fileImportReaders.h"

struct DICTIONARY_SETTINGS;
struct DICTIONARY_SETTINGS_IMPORT_DGNLIB;

/* The user data of fDgnLib_readLevels. */
struct FDGNLIB_READLEVELS_ARGS
{
    DICTIONARY_SETTINGS*              settings;   /* the forest and the drawing scale */
    int                               parentId;   /* where each library's group goes */
    DICTIONARY_SETTINGS_IMPORT_DGNLIB* options;   /* feature type, naming and ByLevel switches */
};

/* Reads the levels of one library (member index of the list, not used) into a new group
   under the parent id: each level's feature is selected (flag 0x80) and skipped when a
   loaded feature already matches it. 0; the open's status when the library cannot be
   opened; QX_ERROR for missing arguments or without loaded tables. */
int fDgnLib_readLevels(const MSWChar* path, int index, void* userData);
