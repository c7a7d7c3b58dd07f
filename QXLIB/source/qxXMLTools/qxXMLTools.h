/* XML rows and key/value lists: the row elements of a native XML report as MS_sqlda
   rows, the type mapping between the host's XML attribute types and database column
   types, and a flat list of key/value pairs kept in a small XML file. */
#pragma once
#include "mdlSql.h"
#include "mdlXMLDom.h"
#include "qxTypes.h"

/* Pairs of wide texts; every array and text is on the host's heap and the list's own. */
typedef struct QXLIB_XMLKeyValues
{
    UInt64    count;
    UInt32*   types;    /* XMLDATATYPE_WIDESTRING for every pair */
    MSWChar** keys;
    MSWChar** values;
} QXLIB_XMLKeyValues;

/* The row's seven per-column arrays, numColumns entries of 8 bytes, zero-filled; 32768
   when numColumns is not above 0 or an array cannot be had. */
int qxXMLTools_allocateSQLDataT(MS_sqlda* row);
/* Fills row from the child elements of *currentRow whose names are template columns
   (exact), then frees *currentRow and moves it to the next node of rows (null at the end).
   0 when a column was filled, else 1. */
int qxXMLTools_fillSQLDataFromNode(MS_sqlda* row, const MS_sqlda* templateRow, XmlNodeRef* currentRow,
                                   XmlNodeListRef rows, XmlDomRef dom);
/* Frees every name and value and the seven arrays, and clears the row. */
int qxXMLTools_freeSQLDataT(MS_sqlda* row);
int qxXMLTools_getDBTypeFromXmlType(int xmlType);
int qxXMLTools_getXmlTypeFromDBType(int dbType);

void qxXMLTools_initKeyValues(QXLIB_XMLKeyValues* list);
/* Appends the pair (copies of key and text); 32768 for a missing list or key or when the
   list cannot grow. */
int  qxXMLTools_addKeyValueWcsString(QXLIB_XMLKeyValues* list, const char* key, const WChar* text);
int  qxXMLTools_addKeyValueMbsString(QXLIB_XMLKeyValues* list, const char* key, const char* text);
int  qxXMLTools_addKeyValueQXTCharString(QXLIB_XMLKeyValues* list, const char* key, const TChar* text);
int  qxXMLTools_addKeyValueInt32(QXLIB_XMLKeyValues* list, const char* key, Int32 value);
int  qxXMLTools_addKeyValueInt64(QXLIB_XMLKeyValues* list, const char* key, Int64 value);
int  qxXMLTools_addKeyValueDouble(QXLIB_XMLKeyValues* list, const char* key, double value);
/* <Report><Rows key="value" .../></Report>, UTF-8, written beside the file and renamed
   over it; the host's save status. 32768 and nothing written when a key is no XML name
   without ':' (or longer than 256 characters) or a key comes twice, since the file would
   not read back. */
int  qxXMLTools_exportKeyValueList(const QXLIB_XMLKeyValues* list, const TChar* path);
/* Appends the pairs of a file: the attributes of a childless "Rows" element (as the
   export writes them), else each childless child element of the root (its name and text).
   The load's status. */
int  qxXMLTools_importKeyValueList(QXLIB_XMLKeyValues* list, const TChar* path);
/* Frees every key, value and array; the list is left empty. */
int  qxXMLTools_destroyKeyValues(QXLIB_XMLKeyValues* list);
