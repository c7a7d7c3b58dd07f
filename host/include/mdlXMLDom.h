/* The host's XML document interface. A document (CXmlDom) owns its nodes; element and
   list handles (CXmlNode, CXmlNodeList) are the caller's and freed with their _free
   functions (freeing a handle never removes its node). Child lists hold elements only:
   an element's text is its value. Names and values are wide text; files are UTF-8. */
#pragma once
#include "mdlTypes.h"

struct CXmlDom;
struct CXmlNode;
struct CXmlNodeList;
typedef CXmlDom*      XmlDomRef;
typedef CXmlNode*     XmlNodeRef;
typedef CXmlNodeList* XmlNodeListRef;

/* Attribute value types: the value's form in memory; in the file each is text. */
#define XMLDATATYPE_STRING      1   /* 8-bit text (the host's code page) */
#define XMLDATATYPE_WIDESTRING  2   /* MSWChar text */
#define XMLDATATYPE_INT32       3   /* "%d" */
#define XMLDATATYPE_UINT32      4   /* "%u" */
#define XMLDATATYPE_DOUBLE      5   /* "%.17g" */
#define XMLDATATYPE_BOOLEAN     6   /* one byte; "true" / "false" (a non-zero byte is true) */
#define XMLDATATYPE_FLOAT       7   /* "%.9g" */
#define XMLDATATYPE_TIME64      8   /* Int64, "%lld" */
#define XMLDATATYPE_INT64       9   /* "%lld" */

#define MDLERR_XMLPARSEERROR    (-750)   /* the file is not well-formed XML */

/* mdlXMLDom_save: options */
#define XMLDOM_SAVE_FILE        0   /* to the file named by the path */

/* Documents. */
StatusInt mdlXMLDom_create(XmlDomRef* dom);
void      mdlXMLDom_free(XmlDomRef dom);
/* Replaces the document by the file's. MDLERR_NOSUCHFILE, MDLERR_XMLPARSEERROR. */
StatusInt mdlXMLDom_load(XmlDomRef dom, const MSWChar* path);
/* Writes the root element's tree to the file: the XML declaration naming the encoding
   (unless omitDeclaration), an "xml-stylesheet" instruction when a style sheet is given,
   the tree indented by indentText (null: two blanks) when indent is set, else on one line,
   and a byte-order mark first when writeBom is set. Encoding null or "UTF-8" (any case);
   others MDLERR_BADARG. MDLERR_ACCESSVIOLATION when the file cannot be written. */
StatusInt mdlXMLDom_save(XmlDomRef dom, int options, const MSWChar* path, const MSWChar* styleSheet,
                         const MSWChar* indentText, const MSWChar* encoding, bool omitDeclaration,
                         bool indent, bool writeBom);
/* A new element of the document, in no tree until appended. */
StatusInt mdlXMLDom_createElement(XmlNodeRef* element, XmlDomRef dom, const MSWChar* name);
/* The element (created by this document) becomes the root, replacing any other. */
StatusInt mdlXMLDom_setRootElement(XmlDomRef dom, XmlNodeRef element);
/* MDLERR_NOTFOUND for an empty document. */
StatusInt mdlXMLDom_getRootElement(XmlNodeRef* root, XmlDomRef dom);

/* Nodes. Text out: a null buffer asks for the length; otherwise *numChars in is the
   room in characters and out the characters delivered (the text is cut to the room;
   terminated when there is room for it). */
void      mdlXMLDomNode_free(XmlNodeRef node);
StatusInt mdlXMLDomNode_getName(MSWChar* name, int* numChars, XmlNodeRef node);
StatusInt mdlXMLDomNode_getValue(MSWChar* value, int* numChars, XmlNodeRef node);
StatusInt mdlXMLDomNode_setValue(XmlNodeRef node, const MSWChar* value);
bool      mdlXMLDomNode_hasChildNodes(XmlNodeRef node);
/* A list of the child elements, in order, with its cursor before the first. */
StatusInt mdlXMLDomNode_getChildNodes(XmlNodeListRef* list, XmlNodeRef node);
StatusInt mdlXMLDomElement_appendChild(XmlNodeRef parent, XmlNodeRef child);
/* Removes the child element (and its tree) from parent; the child's handle then names no
   node and is still freed by its owner. MDLERR_NOTFOUND when child is not parent's. */
StatusInt mdlXMLDomNode_removeChild(XmlNodeRef parent, XmlNodeRef child);
/* The node's tree as XML text on one line, without the declaration (the form a save
   without indenting writes); text out as above. */
StatusInt mdlXMLDomNode_getXmlText(MSWChar* text, int* numChars, XmlNodeRef node);

/* Node lists. */
void      mdlXMLDomNodeList_free(XmlNodeListRef list);
int       mdlXMLDomNodeList_getNumNodes(XmlNodeListRef list);
/* The node after the cursor (a new handle); MDLERR_NOTFOUND at the end. */
StatusInt mdlXMLDomNodeList_getNextNode(XmlNodeRef* node, XmlNodeListRef list);

/* Attributes by value type. Adding replaces a same-named attribute. Reading: *size in is
   the room (characters for text types, bytes for the others: a number needs its full
   size, else MDLERR_BADARG); out the characters or bytes delivered. Texts are not
   terminated; a text is cut to the room. MDLERR_NOTFOUND when the element has no such
   attribute, MDLERR_BADARG when its text is no value of the type. */
StatusInt mdlXMLDomElement_addAttribute(XmlNodeRef element, const MSWChar* name, int type, const void* value);
StatusInt mdlXMLDomElement_getAttribute(void* buffer, int* size, XmlNodeRef element, const MSWChar* name, int type);
/* The same with the room passed by value. */
StatusInt mdlXMLDomElement_getAttributeExt(void* buffer, int size, XmlNodeRef element, const MSWChar* name, int type);
int       mdlXMLDomElement_getNumAttributes(XmlNodeRef element);
/* The name of the attribute at index (from 0), as node texts are read. */
StatusInt mdlXMLDomElement_getAttributeName(MSWChar* name, int* numChars, XmlNodeRef element, int index);
