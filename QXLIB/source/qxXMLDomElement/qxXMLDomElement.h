/* Elements of the host's XML documents: child elements with typed text values, typed
   attributes, a child by name and an element's value. Element and attribute names are
   8-bit texts (converted to wide characters for the host) unless a wide name is asked;
   values are wide texts. Element handles returned are the caller's to free
   (mdlXMLDomNode_free). */
#pragma once
#include "mdlXMLDom.h"
#include "qxTypes.h"

/* A new child element holding the value, appended to the parent; null when an argument
   is missing or the host refuses. */
XmlNodeRef qxXMLDomElement_addElementMSWCharP(const char* name, const MSWChar* value, XmlNodeRef parent, XmlDomRef dom);
XmlNodeRef qxXMLDomElement_addElementQXTCharP(const char* name, const TChar* text, XmlNodeRef parent, XmlDomRef dom);
XmlNodeRef qxXMLDomElement_addElementCharP(const char* name, const char* text, XmlNodeRef parent, XmlDomRef dom);
XmlNodeRef qxXMLDomElement_addElementDouble(const char* name, double value, XmlNodeRef parent, XmlDomRef dom);
XmlNodeRef qxXMLDomElement_addElementInt32(const char* name, int value, XmlNodeRef parent, XmlDomRef dom);
XmlNodeRef qxXMLDomElement_addElementInt64(const char* name, Int64 value, XmlNodeRef parent, XmlDomRef dom);

/* The first child element of that name gets the value; without one a child is added. */
int qxXMLDomElement_replaceElementMSWCharP(const char* name, const MSWChar* value, XmlNodeRef parent, XmlDomRef dom);
int qxXMLDomElement_replaceElementQXTCharP(const char* name, const TChar* text, XmlNodeRef parent, XmlDomRef dom);
int qxXMLDomElement_replaceElementInt32(const char* name, int value, XmlNodeRef parent, XmlDomRef dom);

/* The host's status; a boolean (XMLDATATYPE_BOOLEAN, one byte) is stored as 0 or 1. */
int qxXMLDomElement_addAttribute(XmlNodeRef element, int type, const char* name, const void* value);
/* Texts (types 1 and 2): *size in is the buffer's size in characters with the
   terminator, out the characters read, terminated there. Other types as the host reads
   them (*size the value's room in bytes). */
int qxXMLDomElement_getAttrib(void* buffer, int* size, XmlNodeRef element, const char* name, int type);
int qxXMLDomElement_getAttribExt(void* buffer, int size, XmlNodeRef element, const char* name, int type);
/* A wide-text attribute; 32768 unless *size is above 0. */
int qxXMLDomElement_getAttribQXTString(TChar* buffer, int* size, XmlNodeRef element, const char* name);
int qxXMLDomElement_getAttribCharString(char* buffer, int* size, XmlNodeRef element, const MSWChar* name);

/* The first child element whose name equals name exactly (case too); 32768 when none. */
int qxXMLDomElement_getChildByName(XmlNodeRef* child, const MSWChar* name, XmlNodeRef element);
/* The element's text on the host's heap (the caller frees it); left null when empty. */
int qxXMLDomElement_getValueMSWCharP(MSWChar** value, XmlNodeRef element);
