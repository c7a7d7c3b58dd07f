/* Growing strings: texts on the host's heap reached through the address of the
   caller's pointer (a null pointer is the empty string), and null-terminated arrays of
   them. Release with qxStringDynamic_free (or the host's free). An append does not
   measure a string the library grew lately while it still ends where it was left; a
   caller that shortens such a string in place by more than 16 characters from its end
   cuts it with qxStringDynamic_addN(handle, "", n) instead. */
#pragma once
#include <cstdarg>
#include <cstddef>
#include "qxTypes.h"

int qxStringDynamic_add(TChar** handle, const TChar* text);
int qxStringDynamic_addA(char** handle, const char* text);
int qxStringDynamic_addW(WChar** handle, const WChar* text);
/* Appends literally and cuts the whole to n characters; the new length or -1. */
int qxStringDynamic_addN(TChar** handle, const TChar* text, int n);
int qxStringDynamic_addAN(char** handle, const char* text, int n);
int qxStringDynamic_addV(TChar** handle, const TChar* format, ...);
int qxStringDynamic_addVList(TChar** handle, const TChar* format, va_list args);
int qxStringDynamic_addAV(char** handle, const char* format, ...);
/* n: the caller's estimate of the length; the text is cut to n + 255 characters. */
int qxStringDynamic_addVSized(TChar** handle, const TChar* format, size_t n, ...);
int qxStringDynamic_addVListSized(TChar** handle, const TChar* format, size_t n, va_list args);
int qxStringDynamic_free(TChar** handle);
int qxStringDynamic_freeA(char** handle);
int qxStringDynamic_freeW(WChar** handle);

/* List items: the separator (null: ",") unless the string is empty or ends with a line
   feed, then the item, its first letter upper-cased when asked. */
int qxStringDynamic_appendSentence(TChar** handle, const TChar* separator, const TChar* quotes, bool capitalise, const TChar* text);
int qxStringDynamic_listAppendExtVAList(TChar** handle, const TChar* separator, const TChar* quotes, bool capitalise, const TChar* format, va_list args);
int qxStringDynamic_listAppendExtV(TChar** handle, const TChar* separator, const TChar* quotes, bool capitalise, const TChar* format, ...);
int qxStringDynamic_listAppendV(TChar** handle, const TChar* format, ...);
int qxStringDynamic_listAppendAExtV(char** handle, const char* separator, const char* quotes, bool capitalise, const char* format, va_list args);
int qxStringDynamic_listAppendA(char** handle, const char* format, ...);
int qxStringDynamic_listJoinWithSeparator(TChar** handle, const TChar* first, const TChar* second, const TChar* separator);
TChar* qxStringDynamic_copyWithoutQuotes(const TChar* text, const TChar* quotes);

int    qxStringDynamic_arrayAdd(TChar*** handle, const TChar* text);
size_t qxStringDynamic_arrayGetSize(TChar** array);
int    qxStringDynamic_arrayFree(TChar*** handle);
