/* The host's string lists: text members, each with a fixed number of 64-bit info fields. */
#pragma once
#include "mdlTypes.h"

typedef Int64 InfoField;
struct StringList;
typedef StringList* StringListP;

/* Comparison for searches: the key and its info fields, then the member and its fields. */
typedef bool (*StringListCompareFunc)(const MSWChar* textA, const InfoField* infoA,
                                      const MSWChar* textB, const InfoField* infoB);

StringListP mdlStringList_create(long numMembers, long numInfoFields);
void        mdlStringList_destroy(StringListP list);
StringListP mdlStringList_copy(StringListP list);
long        mdlStringList_size(StringListP list);
long        mdlStringList_numInfoFields(StringListP list);

/* Pointers into the list; valid until the list changes. */
StatusInt   mdlStringList_getMember(MSWChar** text, InfoField** infoFields, StringListP list, long index);
/* infoFields may be null: the member's fields stay as they are. */
StatusInt   mdlStringList_setMember(StringListP list, long index, const MSWChar* text, const InfoField* infoFields);
/* Inserts count empty members before index; -1 appends. newIndex receives the first new index. */
StatusInt   mdlStringList_insertMember(long* newIndex, StringListP list, long index, long count);
StatusInt   mdlStringList_deleteMember(StringListP list, long index, long count);

/* Searches members from startIndex on; a null compare tests exact equality of the texts. */
StatusInt   mdlStringList_search(long* foundIndex, StringListP list, const MSWChar* key,
                                 const InfoField* keyInfo, long startIndex, StringListCompareFunc compare);
/* The same over one column of rows of membersPerRow members; foundIndex is a member index. */
StatusInt   mdlStringList_searchByColumn(long* foundIndex, StringListP list, const MSWChar* key,
                                         const InfoField* keyInfo, long startIndex, StringListCompareFunc compare,
                                         long membersPerRow, long column);
/* Sorts whole rows by the text of one column, ignoring case; equal keys keep their order. */
StatusInt   mdlStringList_sortByColumn(StringListP list, long membersPerRow, long column);

StatusInt   mdlStringList_getInfoFieldInt64(Int64* value, StringListP list, long index, long field);
StatusInt   mdlStringList_setInfoFieldInt64(StringListP list, long index, long field, Int64 value);
