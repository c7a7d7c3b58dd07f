/* The per-user settings file "Quillmarsh.xml": its place and the text forms of the values
   that have no host type of their own. */
#pragma once
#include "mdlTypes.h"

/* Wide characters of the settings file's full path, with the terminator. */
#define SETTINGSXML_PATH_SIZE 256

/* Fills path (SETTINGSXML_PATH_SIZE wide characters) with the settings file's full path:
   the folder is QUILLMARSH_SETTINGS_DIR, else "$(QUILLMARSH_CLIENT_DIR)/Settings Files"
   with "/<platform>/<workspace>/" (or "/<platform>/" without a workspace name) when
   QUILLMARSH_CURRENT_PLATFORM is defined; the folder is created when missing. 0, or
   QX_ERROR (path emptied) when QUILLMARSH_CLIENT_DIR is undefined, the folder cannot be
   made or the path does not fit. */
int settingsXml_buildPath(MSWChar* path);

/* "x,y,z" with six decimals each, and "a,b". The text lives in a buffer of each function
   that its next call overwrites. */
const MSWChar* settingsXml_formatPoint(const DPoint3d* point);
const MSWChar* settingsXml_formatIntPair(const Int32 pair[2]);
/* The text split at commas, each part read as a decimal number; missing parts and a null
   text give 0. */
void settingsXml_parsePoint(DPoint3d* point, const MSWChar* text);
void settingsXml_parseIntPair(Int32 pair[2], const MSWChar* text);
