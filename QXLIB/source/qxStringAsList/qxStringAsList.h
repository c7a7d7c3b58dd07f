/* Lists kept in one text: membership, counting, picking, comparing, subtracting, merging,
   wildcard matching and walking members. The list is never changed; positions returned
   as pointers point into the caller's list where that member's reading began. */
#pragma once
#include <cstdarg>
#include "qxTypes.h"

bool qxStringAsList_isMemberExt(const TChar* list, const TChar* item, const TChar* separators, const TChar* blanks,
                                const TChar* quotes, bool ignoreCase);
bool qxStringAsList_isMember(const TChar* list, const TChar* item, const TChar* separators, const TChar* blanks,
                             bool ignoreCase);
bool qxStringAsList_isMemberAExt(const char* list, const char* item, const char* separators, const char* blanks,
                                 const char* quotes, bool ignoreCase);
bool qxStringAsList_isMemberA(const char* list, const char* item, const char* separators, const char* blanks,
                              bool ignoreCase);
int  qxStringAsList_getCount(const TChar* list, const TChar* separators, const TChar* quotes, bool countEmpty);
int  qxStringAsList_countMembers(const TChar* list, const TChar* separators, const TChar* quotes, const TChar* skip,
                                 const TChar* trim);
int  qxStringAsList_getLongestToken(const TChar* list, const TChar* separators, const TChar* quotes);

const TChar* qxStringAsList_getEntryP(const TChar* list, const TChar* separators, const TChar* quotes, int index);
const char*  qxStringAsList_getEntryAP(const char* list, const char* separators, const char* quotes, int index);
int qxStringAsList_getEntryToken(TChar* dest, const TChar* list, const TChar* separators, const TChar* quotes, int index);
int qxStringAsList_getEntryTokenA(char* dest, const char* list, const char* separators, const char* quotes, int index);
int qxStringAsList_getEntry(TChar** handle, const TChar* list, const TChar* separators, const TChar* quotes, int index);
int qxStringAsList_findMemberOrder(const TChar* list, const TChar* item, const TChar* separators, const TChar* blanks,
                                   const TChar* quotes, bool ignoreCase);
/* The start of the member that holds place in list; null when place lies outside it. */
const TChar* qxStringAsList_findEntryFromPtr(const TChar* list, const TChar* place, const TChar* separators);

bool qxStringAsList_isSubset(const TChar* list, const TChar* subList, const TChar* separators, const TChar* blanks,
                             bool ignoreCase, bool anyOrder);
bool qxStringAsList_match(const TChar* a, const TChar* b, const TChar* separators, const TChar* blanks,
                          bool ignoreCase, bool anyOrder);
bool qxStringAsList_matchA(const char* a, const char* b, const char* separators, const char* blanks,
                           bool ignoreCase, bool anyOrder);
int  qxStringAsList_subtractLists(TChar** handle, const TChar* list, const TChar* other, const TChar* separators,
                                  const TChar* quotes, const TChar* blanks, bool ignoreCase, bool anyOrder);
int  qxStringAsList_appendListsWithWildcards(TChar** handle, const TChar* list, const TChar* separators,
                                             const TChar* quotes, const TChar* blanks, bool capitalise, bool onlyNew,
                                             bool caseFlag, int level);

int qxStringAsList_matchWithWildcards(bool* matched, const TChar** position, const TChar* patternList, const TChar* text,
                                      int level, const TChar* skip, const TChar* trim, const TChar* drop,
                                      const TChar* separators, const TChar* quotes, bool caseSensitive);
int qxStringAsList_matchWithWildcardsA(bool* matched, const char** position, const char* patternList, const char* text,
                                       int level, const char* skip, const char* trim, const char* drop,
                                       const char* separators, const char* quotes, bool caseSensitive);
int qxStringAsList_findMatchWithWildcards(bool* matched, const TChar** position, const TChar* list, const TChar* pattern,
                                          int level, const TChar* skip, const TChar* trim, const TChar* drop,
                                          const TChar* separators, const TChar* quotes, bool caseSensitive);
int qxStringAsList_removeWildcardMatches(TChar** handle, const TChar* list, const TChar* pattern, const TChar* separators,
                                         const TChar* quotes, const TChar* blanks, bool ignoreCase, int level);

/* Called with the whole list, the member, the number of members passed so far and the
   caller's further arguments; a non-zero result stops the walk. */
typedef int (*QXSTRINGASLIST_MemberFunc)(const TChar* list, const TChar* member, int index, va_list args);
int qxStringAsList_processMembers(QXSTRINGASLIST_MemberFunc callback, const TChar* list, const TChar* separators, ...);
int qxStringAsList_processMembersExt(QXSTRINGASLIST_MemberFunc callback, const TChar* list, const TChar* separators,
                                     const TChar* quotes, int largestCount, ...);

/* Numeric range lists: integer members are whole numbers or two joined by "-"; decimal
   members decimal numbers or two joined by the first "-". */
/* only digits, commas, minus signs and blanks, with a digit; the flag for "," or "-" */
bool qxStringAsList_isNumericRange(const TChar* text, bool* hasSeparators);
bool qxStringAsList_isNumericRangeA(const char* text, bool* hasSeparators);
/* every member a number or an ascending range; low and high (both or neither) the
   smallest start and largest end */
bool qxStringAsList_isValidNumericRange(const TChar* list, int* low, int* high);
/* how many numbers the members cover, up to the first empty or invalid member; INT_MAX
   for INT_MAX or more */
int  qxStringAsList_countAllMembersOfIntRangeList(const TChar* list, const TChar* separators, const TChar* quotes,
                                                  const TChar* skip, const TChar* trim);
/* where the reading of the first member within the tolerance of the value began; -1 for none */
int  qxStringAsList_findDouble(double value, const TChar* list, const TChar* separators, double tolerance);
/* at most largestCount members as integers; the flag must be set */
int  qxStringAsList_readToIntegerArray(int* array, int* count, int largestCount, const TChar* list, const TChar* skip,
                                       const TChar* trim, const TChar* drop, const TChar* separators,
                                       const TChar* terminators, bool flag);
/* a whole-number text against numbers and ranges (low and high receive the range that holds
   it), any text against the wildcard members */
bool qxStringAsList_matchStringInAlphaNumericRange(const TChar* list, const TChar* text, int level, const TChar* skip,
                                                   const TChar* trim, const TChar* drop, const TChar* separators,
                                                   const TChar* quotes, int* low, int* high, bool* isRange,
                                                   bool caseSensitive);
int  qxStringAsList_dynamicAddDoubleRange(TChar** handle, double low, double high, int decimals, bool units);
/* every range times the factor in canonical form; whole ranges dropped from the end to fit
   the array's size, the result the number of characters dropped; -1 for bad arguments */
int  qxStringAsList_fixedScaleDoubleRange(TChar* list, int size, double factor, bool units);
int  qxStringAsList_fixedScaleDoubleRangeA(char* list, int size, double factor, bool units);
