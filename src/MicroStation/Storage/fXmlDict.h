/* XML dictionaries: a feature table as an XML document (the dictionary file's header, the
   table tree as nested FolderNode and FeatureNode elements holding the row columns, and a
   CRC-32 of the document), written from the loaded tables and imported into the forest. */
#pragma once
#include <string>
#include <vector>
#include "mdlXMLDom.h"
#include "qxFeatureTable.h"

struct QXLIB_LINKEDLISTNODE;
struct QXLIB_SYMBOLOGYFEATURE;
struct FTMIO_IMPORT;

/* Deepest feature an import accepts below its table root; the editor and every walk of the
   forest descend recursively, so a deeper file is refused whole. */
#define FXMLDICT_MAX_DEPTH 100

/* The export command: one loaded table to a chosen file, several into a chosen folder;
   "No feature tables are currently loaded" without any. Nothing happens unless a user is
   logged in, may edit features and the editor is open. Always true. */
bool fXmlDict_exportTables();
/* Each table of the list to folder/shortName.xml (folder null: _QUILLMARSH_DICT_DIR); a
   record without a root takes the loaded table of its short name, and a table with none is
   reported and passed over. A table written is marked not modified. Nothing happens unless
   a user is logged in and may edit features. Always true. */
bool fXmlDict_saveTableList(QXLIB_LINKEDLISTNODE* list, const wchar_t* folder);
/* Writes the table to a new file beside path, adds the checksum and writes it again, then
   puts it in place of path; a save that fails leaves the old file as it was. Flagged
   features are left out (their children are written). A failed write asks to retry; false
   when it was given up, without memory, or for a missing record or path. */
bool fXmlDict_saveTable(const FEATURE_TABLE_INFO* info, const wchar_t* path);
/* The import command: a chosen file's features pasted into the forest after the feature
   selected in the editor (at the start without one), the forest's first table marked
   modified. A missing or wrong checksum is told and the import goes on; a file that is no
   XML dictionary, or nests features deeper than FXMLDICT_MAX_DEPTH, is told and nothing
   imported. Nodes left out (a folder lacking an attribute, a row the codec refuses) are
   named after the import of the rest. Messages are Windows message boxes, or lines of the
   message log in a non-graphical run. False when nothing was imported. */
bool fXmlDict_importDictionary();

/* The element's text value; false when it has none. */
bool xmlToolsGetNodeValueSafe(XmlNodeRef node, std::wstring& value);
/* The node's tree as the DOM serialises it on one line; false when it cannot. */
bool fXmlDict_getNodeXmlText(XmlNodeRef node, std::wstring& text);

/* ---- the document's parts ---- */

/* Appends "Header" with its nine elements for the table to the schema element. */
void fXmlDict_writeHeader(XmlNodeRef schema, XmlDomRef dom, const FEATURE_TABLE_INFO* info);
/* Appends the feature's element to parent: "FeatureTable" for a table root, "FolderNode"
   for a group, "FeatureNode" for any other feature, its content written by
   fXmlDict_writeFeature and its children inside it. A flagged feature is left out (as the
   dictionary file leaves it out); its children take its place. False without memory. */
bool fXmlDict_writeNode(XmlNodeRef parent, XmlDomRef dom, const QXLIB_SYMBOLOGYFEATURE* feature);
/* A node's content: a group's six attributes, a separator's three elements, any other
   feature's row columns and XMLExtraInfo; nothing for a type the row writer refuses. */
void fXmlDict_writeFeature(XmlNodeRef element, XmlDomRef dom, const QXLIB_SYMBOLOGYFEATURE* feature);

/* The header's Type version numbers after "Version " (release, major, minor; zeros when
   absent), NumberOfFeatures (-1 when absent) and CompanyName (at most companyChars - 1
   characters); every output may be null. True when Type names a version. */
bool fXmlDict_readHeader(XmlNodeRef header, int version[3], int* featureCount, wchar_t* companyName,
                         int companyChars);
/* Reads the "FeatureTable" element's children in document order into the import, folder
   nodes with their children, without recursion. *last: the feature attached last, null for
   none; refused: a line naming each node left out. QX_SUCCESS, or QX_ERROR when a feature
   would lie deeper than FXMLDICT_MAX_DEPTH below the import's root (the reading stops). */
int fXmlDict_readNode(XmlNodeRef table, FTMIO_IMPORT* rows, QXLIB_SYMBOLOGYFEATURE** last,
                      std::vector<std::wstring>* refused);
/* A folder node's six attributes as a row into the import; null when one is missing (the
   folder is left out) or the row is refused. */
QXLIB_SYMBOLOGYFEATURE* fXmlDict_readFolderNode(XmlNodeRef element, FTMIO_IMPORT* rows);
/* A feature node's child elements as the columns of a row into the import (an empty
   element is an empty column; XMLExtraInfo is not read); null for a refused row. */
QXLIB_SYMBOLOGYFEATURE* fXmlDict_readFeatureNode(XmlNodeRef element, FTMIO_IMPORT* rows);
