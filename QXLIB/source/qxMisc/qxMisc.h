/* Small services of the utility library: heap blocks that shrink until they fit, byte
   buffers and hex text, 16-bit values in a byte table, the host's design plane, prompts,
   abort requests, the host product's name and versions, and the numeric locale.
   Status: 0, or 32768 (QX_ERROR). */
#pragma once
#include <cstddef>
#include "DgnPlatform.h"
#include "qxTypes.h"
#include "qxMiscRun.h"

/* A zero-filled block of the size or, when that cannot be had, of the size halved until
   it can; *sizeOut receives the size obtained. Null for a size of 0 or when nothing fits. */
void* qxMisc_callocBuffer(size_t size, size_t* sizeOut);
/* The same by reallocating the caller's block (kept when nothing fits). */
void* qxMisc_reallocBuffer(void* block, size_t size, size_t* sizeOut);
/* Frees *block and sets it to null. */
int   qxMisc_freeBuffer(void** block);
/* True for a null block, a size of 0 or all bytes 0. */
bool  qxMisc_isDataNull(const void* block, size_t size);
/* True when the pattern's bytes occur in the buffer; false for null or empty input or a
   pattern longer than the buffer. */
bool  qxMisc_findInBuffer(const void* buffer, const void* pattern, size_t bufferSize, size_t patternSize);
/* count bytes as text: printable bytes copied, the others the replacement; terminated. */
int   qxMisc_formatMemAsPrint(WChar* out, const void* bytes, WChar replacement, size_t count);
int   qxMisc_formatMemAsPrintA(char* out, const void* bytes, char replacement, size_t count);
/* Two lower-case hex digits a byte; out holds 2 * count + 1 characters. */
int   qxMisc_writeHexString(TChar* out, const void* bytes, size_t count);
/* Pairs of hex digits (either case) to bytes; an odd last digit is a byte of its own. 0;
   32768 for a null argument or a character that is no hex digit (nothing read, count 0). */
int   qxMisc_readHexString(unsigned char* out, const TChar* hex, size_t* count);
/* The little-endian 16-bit value at row * 16 + column * 2, stored when it lies inside length. */
void  qxMisc_getShortFromByteArrayByOffset(short* value, const void* bytes, size_t length, int column, int row);
/* Writes the value's low 16 bits little-endian there; the caller keeps it inside the table. */
void  qxMisc_setByteArrayByOffset(void* bytes, size_t length, int value, int column, int row);

/* The host's design plane; z is 0 in a two-dimensional design. Either corner may be null. */
void  qxMisc_getDesignPlane(DPoint3d* low, DPoint3d* high);
/* Shows or hides the host's prompts. */
void  qxMisc_displayMSPrompts(bool show);
/* The host product's display name followed by " v10" or " CONNECT"; one static buffer. */
const TChar* qxMisc_getMSFormatString(bool versionWording);
StatusInt qxMisc_getMdlAppVersionNumber(MdlDescP app, VersionNumber* version);
/* The host's version, replaced by the four _USTN_PRODUCT_VERSION_* variables when all are set. */
void  qxMisc_getVersionNumbers(VersionNumber* version);
/* True when the user asked to abort and (asked with a Yes/No box) confirms; otherwise
   the abort request is armed again. */
bool  qxMisc_handleUserAbort(const TChar* question, bool ask);
/* savedName holds 32 characters. */
void  qxMisc_setNumericLocale(const char* localeName, char* savedName);
void  qxMisc_restoreNumericLocale(const char* savedName);
int   qxMisc_waitForEOQ();
int   qxMisc_waitForResume(const TChar* text, int flag);
