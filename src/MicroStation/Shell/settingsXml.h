/* The per-user settings file "Quillmarsh.xml": its place and the text forms of the values
   that have no host type of their own. */
#pragma once
#include "mdlCExpr.h"
#include "mdlTypes.h"
#include "mdlXMLDom.h"
#include "settingsXmlAttributes.h"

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

/* Typed attributes of the settings file, by the host DOM's type codes. An 8-bit text
   (type 1) is a Windows-1252 field: the file holds its characters, and reading cuts them
   to size bytes with the terminator. A wide text (type 2) takes size characters with the
   terminator. Other types take their natural size when size is 0 (int32 and uint32 4,
   double and time64 8, bool 1). True when the element held the attribute as a value of
   its type; otherwise the buffer is unchanged. */
bool      settingsXml_getAttribute(XmlNodeRef element, int type, const char* name, void* buffer, int size);
/* The same with "_<index>" appended to the name when the index is not negative. */
bool      settingsXml_getIndexedAttribute(XmlNodeRef element, int type, const char* name, int index, void* buffer,
                                          int size);
/* Writes value (of the type's form in memory, as above) as the attribute, the name with
   "_<index>" appended when the index is not negative. 0, or QX_ERROR. */
int       settingsXml_addIndexedAttribute(XmlNodeRef element, int type, const char* name, int index, const void* value);

/* What the table walk needs beyond the record: the published record's name, and the
   login values the settings file treats apart. */
struct SettingsXmlContext
{
    const char* variable;            /* the published record, "gSettings" */
    bool        writeLoginSecrets;   /* the user keeps the password: write its hash and asterisks */
    UInt32      passwordHash;        /* the hash to write */
    bool        readUserAutoLogin;   /* the user may set automatic login: read it */
};
/* Where an attribute's field is (slot and inner index where the element or the attribute
   counts them, else 0), checked against the attribute's type. 0, CEXPR_ERR_UNKNOWN when the
   access does not resolve, CEXPR_ERR_TYPE when the field's type does not fit. */
int       settingsXml_locateField(CExprResult* field, const char* variable, const SettingsXmlElement& element,
                                  const SettingsXmlAttribute& attribute, int slot, int inner);
/* Appends the table's elements and attributes below root in file order. False when a
   field does not resolve (a table fault) or the DOM refuses an element. */
bool      settingsXml_writeElements(XmlDomRef dom, XmlNodeRef root, const SettingsXmlElement* elements, int count,
                                    const SettingsXmlContext& context);
/* Reads every attribute the file holds into its field; *lastRead tells whether the last
   attribute the table reads was present. False on a table fault. */
bool      settingsXml_readElements(XmlNodeRef root, const SettingsXmlElement* elements, int count,
                                   const SettingsXmlContext& context, bool* lastRead);

/* Writes gSettings (published as "gSettings") to the file at path, then appends the
   checksum element. 0, or QX_ERROR when the record is not published or a save failed (the
   file may then be incomplete). */
int       settingsXml_write(const MSWChar* path);
/* Reads the file at path into gSettings. False when the record is not published, the file
   does not parse, its checksum does not match (nothing read), or Admin's "iLastTabPage"
   was missing. A missing checksum is reported and every value read. */
bool      settingsXml_read(const MSWChar* path);

/* Start-up (with the step counter) and workspace changes (null): the file's values over
   the record's. 0; QX_ERROR when there is no path, the file is missing (logged with a
   counter; without one a missing file gives 0) or the reader failed. */
int       main_loadSettingsFile(Int32* step);
/* The record to the file; the file is replaced only once it is complete. 0; QX_ERROR when
   there is no path, saving is blocked, or the file could not be written or replaced (the
   old file then stays as it was). */
int       main_saveSettingsFile();
