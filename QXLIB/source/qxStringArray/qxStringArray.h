/* String arrays: host-heap arrays of growing strings whose count the caller keeps. Unlike
   the arrays of qxStringDynamic_arrayAdd they have no closing null entry; an entry may be
   null. Release them with qxStringArray_free. */
#pragma once
#include <cstdarg>
#include "qxTypes.h"

/* Appends a copy of the text and raises the count; QX_ERROR for a null argument or when
   memory runs out (the array pointer is null when growing it failed). */
int     qxStringArray_addString(const TChar* text, TChar*** array, int* count);
/* The entry at the 0-based index; null outside 0 .. count - 1 or for a null array. */
TChar*  qxStringArray_findByIndex(TChar* const* array, int index, int count);
/* True at the first entry equal to the text (ignoring case unless caseSensitive); index
   (may be null) receives its position. */
bool    qxStringArray_findString(int* index, const TChar* text, const TChar* const* array, int count,
                                 bool caseSensitive);
/* Appends every entry to the growing string, each followed by the separator when one is
   given (the last one too). Always 0. */
int     qxStringArray_format(TChar** handle, const TChar* const* array, int count, const TChar* separator);
/* qxStringArray_format; 0, or QX_ERROR for a null handle or array, a count <= 0 or an
   append that fails. */
int     qxStringArray_toStringAsList(TChar** handle, const TChar* const* array, int count, const TChar* separator);
/* The non-empty members of a delimited list (members up to 1023 characters, read as CSV
   fields with the first quote character), each in double quotes when quoteMembers is set;
   count receives their number. Null when there is none or on a null argument. */
TChar** qxStringArray_fromStringAsList(const TChar* list, int* count, const TChar* skip, const TChar* trim,
                                       const TChar* separators, const TChar* quotes, bool quoteMembers);
/* Frees every entry and the array and sets *array null. QX_ERROR for a null handle;
   otherwise the status of the last entry freed (QX_ERROR when none was). */
int     qxStringArray_free(TChar*** array, int count);

/* A filter predicate: the entry, its index and the filter's further arguments; 0 drops
   the entry. */
typedef int (*QXSTRINGARRAY_FilterFunc)(const TChar* entry, int index, va_list args);
/* Frees and removes the entries the predicate drops, keeping the others in order, and
   lowers the count. Always 0. */
int     qxStringArray_filter(TChar** array, int* count, QXSTRINGARRAY_FilterFunc predicate, ...);

/* Matches the text against each pattern in order (qxStringMatch_withWildcards) and stops
   at the first that matches or reports an error; index (may be null) receives its
   position. The status of the last matching; QX_ERROR for a null matched flag, text or
   array or a count <= 0. */
int     qxStringArray_matchWithWildcards(bool* matched, int* index, const TChar* text, const TChar* const* patterns,
                                         int count, int level, bool caseSensitive);
/* A predicate for qxStringArray_filter; its further arguments are a pattern array
   (TChar**), its count (int), a wildcard level (int) and a case-sensitive flag (bool).
   1 when the entry matches one of the patterns. */
int     qxStringArray_matchWithWildcardsHook(const TChar* text, int index, va_list args);
