/* XML dictionaries: a feature table as an XML document (the dictionary file's header, the
   table tree as nested FolderNode and FeatureNode elements holding the row columns, and a
   CRC-32 of the document), written from the loaded tables and imported into the forest. */
#pragma once
#include <string>
#include "mdlXMLDom.h"
#include "qxFeatureTable.h"

struct QXLIB_LINKEDLISTNODE;

/* The export command: one loaded table to a chosen file, several into a chosen folder;
   "No feature tables are currently loaded" without any. Nothing happens unless a user is
   logged in, may edit features and the editor is open. Always true. */
bool fXmlDict_exportTables();
/* Each table of the list to folder/shortName.xml (folder null: _QUILLMARSH_DICT_DIR); a
   record without a root takes the loaded table of its short name, and a table with none is
   reported and passed over. A table written is marked not modified. Nothing happens unless
   a user is logged in and may edit features. Always true. */
bool fXmlDict_saveTableList(QXLIB_LINKEDLISTNODE* list, const wchar_t* folder);
/* Writes the table to path, then adds the checksum and writes it again. Flagged features
   are left out (their children are written). A failed write asks to retry; false when it
   was given up, or for a missing record or path. */
bool fXmlDict_saveTable(const FEATURE_TABLE_INFO* info, const wchar_t* path);
/* The import command: a chosen file's features pasted into the forest after the feature
   selected in the editor (at the start without one), the forest's first table marked
   modified. A missing or wrong checksum is told and the import goes on; a file that is no
   XML dictionary is told and nothing imported. Messages are Windows message boxes, or
   lines of the message log in a non-graphical run. False when nothing was imported. */
bool fXmlDict_importDictionary();

/* The element's text value; false when it has none. */
bool xmlToolsGetNodeValueSafe(XmlNodeRef node, std::wstring& value);
/* The node's tree as the DOM serialises it on one line; false when it cannot. */
bool fXmlDict_getNodeXmlText(XmlNodeRef node, std::wstring& text);
