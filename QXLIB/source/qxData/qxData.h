/* Element data: a growing byte blob with a read cursor (the codec), and blobs kept in the
   active model as type-66 chunk elements on level 20, or in a plain file.

   Blobs come from the host's heap and are freed with dlmSystem_mdlFree. Values are stored
   little-endian; doubles in the design-file form; 8-bit text in Windows-1252 (one byte a
   character, '?' for a character outside it); wide text as 16-bit units.

   The decoders are not told the blob's size: callers read what they wrote, in the same
   order. A text decoded into a caller's buffer must fit it (no size is passed). Blobs
   handed out by qxData_ConstructRawDataFromFile and qxData_loadRawDataFromFile end in
   QXDATA_ZERO_TAIL zero bytes beyond their size, so a decoder running off a damaged blob
   reads zeros and a text decode ends inside the block. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

#define QXDATA_SIGNATURE  0x4EFF      /* chunk elements: type 66, level 20 */
#define QXDATA_LEVEL      20
#define QXDATA_CHUNK_MAX  65535
#define QXDATA_RECORD_MAX 65535
#define QXDATA_ZERO_TAIL  16

/* Appending: (buffer address, count address, value). Missing arguments change nothing;
   an append without memory frees the blob and sets the buffer to null. */
void qxData_insertByte(UInt8** data, UInt64* size, int value);
void qxData_insertUnsignedShort(UInt8** data, UInt64* size, const UInt16* value);
void qxData_insertInt(UInt8** data, UInt64* size, const Int32* value);
void qxData_insertLongInt(UInt8** data, UInt64* size, const UInt32* value);
void qxData_insertDouble(UInt8** data, UInt64* size, const double* value);
void qxData_insertString(UInt8** data, UInt64* size, const TChar* text);
void qxData_insertWideCharString(UInt8** data, UInt64* size, const MSWChar* text);
/* 0, or QX_ERROR for a missing argument, a zero length or no memory */
int  qxData_insertByteArray(UInt8** data, UInt64* size, const void* bytes, UInt64 length);

/* Reading at the cursor, which each decode advances past what it read. */
void qxData_decodeUnsignedShort(UInt16* value, const UInt8* data, UInt64* cursor);
void qxData_decodeInt(Int32* value, const UInt8* data, UInt64* cursor);
void qxData_decodeLongInt(UInt32* value, const UInt8* data, UInt64* cursor);
void qxData_decodeDouble(double* value, const UInt8* data, UInt64* cursor);
void qxData_decodeString(TChar* text, const UInt8* data, UInt64* cursor);
void qxData_decodeWideCharString(MSWChar* text, const UInt8* data, UInt64* cursor);
/* 0, or QX_ERROR (cursor unchanged) for a missing argument or a zero length */
int  qxData_decodeByteArray(void* bytes, UInt64* cursor, const UInt8* data, UInt64 length);

/* count doubles to and from design-file form, 8 bytes each */
void qxData_convertDoublesToRawFormat(UInt8* raw, const double* values, int count);
void qxData_convertRawFormatToDoubles(const UInt8* raw, double* values, int count);

/* Stores the blob as record recordId (0 to 65535) of the active model, reusing the
   record's chunk elements, adding and deleting (undoably) as needed. A length of 0, an id
   outside 0 to 65535 or a blob longer than 65536 chunks stores nothing. 0, or QX_ERROR
   when nothing was stored or a chunk write was refused (the chunks after it are left). */
int    qxData_StoreDataInDesignFile(int recordId, const UInt8* data, UInt64 length);
/* The record's data, chunks joined in chunk-index order, appended at *size (set it to 0
   first); null when the model (null: the active one) holds no chunk of it. */
UInt8* qxData_ConstructRawDataFromFile(UInt64* size, int recordId, DgnModelRefP model);
int    qxData_doesDataExist(int recordId, DgnModelRefP model);
void   qxData_detachAllData(int recordId);
/* removes every linkage with that id; the host's result, 0 for a missing element */
int    qxData_stripAttributesBySignature(MSElement* el, UInt16 signature);

/* Blob files: record id (signed 32-bit), length (unsigned 32-bit), the bytes. Without a
   path the user picks the file (title, filter list and option go to the file dialog).
   0, or QX_ERROR. */
int qxData_saveRawDataToFile(const UInt8* data, UInt64 length, int recordId, const TChar* title,
                             const TChar* filter, const TChar* path, int option);
int qxData_loadRawDataFromFile(UInt8** data, UInt64* size, int* recordId, const TChar* title,
                               const TChar* filter, const TChar* path, int option);

/* Single-byte stored text in fixed fields of records (Windows-1252, never the process
   locale). A field of fieldBytes bytes holds at most fieldBytes - 1 characters, zero
   terminated; the rest of the field is zeroed; a character outside the code page is '?'.
   Returns the characters stored. A missing field or text stores nothing (text: empty). */
size_t qxData_textToCp1252Field(char* field, size_t fieldBytes, const TChar* text);
/* The text of such a field (up to its terminator or its end) as T text into out, at most
   outChars units with the terminator, never cutting inside a character. Returns the
   units written without the terminator. */
size_t qxData_textFromCp1252Field(TChar* out, size_t outChars, const char* field, size_t fieldBytes);
/* The same two with wide text, whatever the build's T (names, paths). */
size_t qxData_wideToCp1252Field(char* field, size_t fieldBytes, const WChar* text);
size_t qxData_wideFromCp1252Field(WChar* out, size_t outChars, const char* field, size_t fieldBytes);
/* As qxData_wideToCp1252Field into a field that is already all zero: the text and its
   terminator are written, the rest of the field is left as it is (its pages untouched). */
size_t qxData_wideToZeroCp1252Field(char* field, size_t fieldBytes, const WChar* text);
