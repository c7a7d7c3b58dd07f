/* The host's string lists: lists made from paths, delimited lists and string arrays,
   duplicates removed, file patterns expanded, list-box text files written and read, the
   fonts of the design, and guarded access to members and info fields. Members are the
   host's wide text; a row of n members occupies the indexes r*n .. r*n + n - 1. */
#pragma once
#include <cstdarg>
#include "mdlStringList.h"
#include "qxStringMatchWildcards.h"
#include "qxTextFile.h"
#include "qxTypes.h"

/* The host's member access: the pointers point into the list. */
int  qxStringList_getMember(MSWChar** text, InfoField** infoFields, StringListP list, long index);
/* The host's member setting (infoFields may be null); MDLERR_INVALIDSTRINGLIST for a null
   list. */
int  qxStringList_setMember(StringListP list, long index, const TChar* text, const InfoField* infoFields);
int  qxStringList_setMemberW(StringListP list, long index, const WChar* text, const InfoField* infoFields);
/* One 64-bit info field: the host's status; QX_ERROR for a null list or value pointer. */
int  qxStringList_getInfoField(Int64* value, StringListP list, long index, long field);
/* The host's status; QX_ERROR for a null list or a negative field index. */
int  qxStringList_setInfoField(StringListP list, long index, long field, Int64 value);

/* The host's searches; found receives a member index. */
int  qxStringList_search(long* found, StringListP list, const MSWChar* key, const InfoField* keyInfo, long start,
                         StringListCompareFunc compare);
int  qxStringList_searchByColumn(long* found, StringListP list, const MSWChar* key, const InfoField* keyInfo,
                                 long start, StringListCompareFunc compare, long membersPerRow, long column);
/* Comparisons for the searches: both texts given and equal ignoring case; both given and
   text b matching text a as a pattern at the global wildcard level, ignoring case. */
bool qxStringList_cmpNoCaseHook(const MSWChar* textA, const InfoField* infoA, const MSWChar* textB,
                                const InfoField* infoB);
bool qxStringList_cmpWithRegexNoCaseHook(const MSWChar* textA, const InfoField* infoA, const MSWChar* textB,
                                         const InfoField* infoB);
QXSTRING_WILDCARD_Level qxStringList_getGlobalWildcardLevel(void);
void qxStringList_setGlobalWildcardLevel(QXSTRING_WILDCARD_Level level);

/* New lists; null when the list cannot be made (or, from an array, a member not set). */
StringListP qxStringList_createCopy(StringListP list);
StringListP qxStringList_createFromStringsArray(const TChar* const* array, int count, int infoFields);
/* One member per list member, empty members included; null for a null or empty text. */
StringListP qxStringList_createFromStringAsList(const TChar* list, const TChar* separators, const TChar* quotes,
                                                int infoFields);
/* The files the ";"-separated path list names into *list (their names alone with
   namesOnly); when none, a list holding the default member (when one is given). */
int  qxStringList_createFromPath(StringListP* list, const TChar* paths, const TChar* defaultMember, bool namesOnly);

/* Deletes the rows whose member in the column repeats an earlier row's. */
int  qxStringList_deleteDuplicates(StringListP list, bool caseSensitive, int column, int membersPerRow, int firstRow);
/* Replaces each row by one row per file its pattern (the member in the column) finds in
   the search path; a row whose search fails is deleted, one that finds nothing is deleted
   with dropUnmatched. 0, or QX_ERROR for bad arguments or a failing host list call. */
int  qxStringList_expandFiles(StringListP list, const TChar* searchPath, int membersPerRow, int column, int flags,
                              bool dropUnmatched);

/* List-box text files: columns members a line, each line ended by "\r\n". */
int  qxStringList_exportToTextFile(QXTextFile* file, StringListP list, int columns, const TChar* separator,
                                   const int* widths);
/* Members holding a character of the separator or of special are written between two
   copies of quote. */
int  qxStringList_exportToTextFileExt(QXTextFile* file, StringListP list, int columns, const TChar* separator,
                                      const int* widths, const TChar* special, const TChar* quote);
/* Reads up to columns fields a line, skipping empty lines and lines that begin with a
   comment character; with rows, one row of columns members a line, else one member a
   field. widths (may be null) bound each column's field to width - 1 characters. */
int  qxStringList_importFromTextFile(QXTextFile* file, StringListP list, int columns, const TChar* separators,
                                     const TChar* comments, const int* widths, const TChar* quotes, bool rows);

/* Appends a row for every font of the active design: its name, then (columns > 1) an
   empty member. */
int  qxStringList_getFonts(StringListP list, int columns);
/* Appends a row for every cell of the library (model id above 0): its name, then (columns
   > 1) its description; rows sorted by name. The flags go to qxDgnFile_processCells
   (report a bad library, cells only). */
int  qxStringList_getCells(StringListP list, const TChar* library, int columns, bool reportError, bool cellsOnly);

/* Calls the callback for every member; a non-zero result stops the walk and is returned. */
typedef int (*QXSTRINGLIST_MemberFunc)(const MSWChar* text, InfoField* infoFields, long index, void* userData);
int  qxStringList_processMembers(StringListP list, QXSTRINGLIST_MemberFunc callback, void* userData);
typedef int (*QXSTRINGLIST_MemberVFunc)(const MSWChar* text, InfoField* infoFields, long index, va_list args);
int  qxStringList_processMembersV(QXSTRINGLIST_MemberVFunc callback, StringListP list, ...);
