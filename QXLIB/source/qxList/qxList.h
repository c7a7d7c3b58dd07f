/* The utility library's list of fixed-size members, which is also a tree: every node may
   carry a chain of children. Index 0 is the node passed in; members count from 1 in
   depth-first pre-order (a node, then its child chain, then its next sibling). Member
   blocks and nodes come from the host's heap. Status: 0, or 32768 (QX_ERROR). */
#pragma once
#include <cstdarg>
#include <cstddef>
#include "qxTypes.h"

#define QXLIST_FLAG_HEAD 8   /* the head node made by qxList_create */

struct QXLIB_LINKEDLISTNODE
{
    QXLIB_LINKEDLISTNODE* previous;
    QXLIB_LINKEDLISTNODE* next;
    QXLIB_LINKEDLISTNODE* parent;
    QXLIB_LINKEDLISTNODE* firstChild;
    UInt64                memberSize;
    UInt32                flags;
    Int32                 userValue;
    void*                 member;
};

/* Walk callbacks return non-zero to stop at that node. */
typedef int  (*QXLIST_ProcessFunc)(void* member, void* userData);
typedef int  (*QXLIST_ProcessVFunc)(void* member, va_list args);
typedef void (*QXLIST_ReleaseFunc)(void* member);
/* Sets *exchange when the pair must be swapped; non-zero stops the sort with that status. */
typedef int  (*QXLIST_CompareFunc)(bool* exchange, QXLIB_LINKEDLISTNODE* first,
                                   QXLIB_LINKEDLISTNODE* second, void* userData);

QXLIB_LINKEDLISTNODE* qxList_create(size_t memberSize, UInt32 flags, Int32 userValue, int initialCount);
int  qxList_getSize(QXLIB_LINKEDLISTNODE* node);
QXLIB_LINKEDLISTNODE* qxList_getNodeByIndex(QXLIB_LINKEDLISTNODE* node, int index);
void* qxList_getMemberByIndex(QXLIB_LINKEDLISTNODE* node, int index);
/* Frees the member; with a record, copies member-size bytes of it into a new block. */
int  qxList_setMemberByIndex(QXLIB_LINKEDLISTNODE* node, int index, const void* record);
/* Inserts count siblings after the node at the index, or after the last node of the
   top-level chain when there is none (-1 appends); each gets a copy of the record. */
int  qxList_insertAfterMemberIndex(QXLIB_LINKEDLISTNODE* node, int index, int count, const void* record);
/* Appends a copy of the record to the top-level chain of node after *last, the chain's last
   node as the caller kept it (null: looked for from node; nodes linked after it since are
   passed over), and sets *last to the new node. A caller appending in a loop keeps *last and
   pays the same per member whatever the length: -1 above walks the chain each time. The
   list's nodes do not remember their end, since nodes are also linked by hand. */
int  qxList_appendMember(QXLIB_LINKEDLISTNODE* node, QXLIB_LINKEDLISTNODE** last, const void* record);
/* Inserts one sibling as qxList_insertAfterMemberIndex does, with a member block the caller
   fills whole (its bytes are not set); the block, null when memory ran out. */
void* qxList_insertUnfilledAfterMemberIndex(QXLIB_LINKEDLISTNODE* node, int index);
int  qxList_deleteMemberByIndex(QXLIB_LINKEDLISTNODE* node, int count, int index);
int  qxList_deleteMemberByIndexExt(QXLIB_LINKEDLISTNODE* node, int count, int index, QXLIST_ReleaseFunc release);
int  qxList_deleteAllMembers(QXLIB_LINKEDLISTNODE* head);
/* Unlinks and frees a node without children; a parent is refused with an error box. */
int  qxList_deleteNode(QXLIB_LINKEDLISTNODE* node, QXLIST_ReleaseFunc release);
/* Frees a node and its member without unlinking it. */
int  qxList_freeNode(QXLIB_LINKEDLISTNODE* node);
int  qxList_freeNodeExt(QXLIB_LINKEDLISTNODE* node, QXLIST_ReleaseFunc release);
/* Frees the node, its next siblings and all their child chains; *list becomes null. */
void qxList_destroy(QXLIB_LINKEDLISTNODE** list);
void qxList_destroyExt(QXLIB_LINKEDLISTNODE** list, QXLIST_ReleaseFunc release);
QXLIB_LINKEDLISTNODE* qxList_getLastSiblingNode(QXLIB_LINKEDLISTNODE* node);
QXLIB_LINKEDLISTNODE* qxList_getLastChildNode(QXLIB_LINKEDLISTNODE* node);
QXLIB_LINKEDLISTNODE* qxList_processMembers(QXLIB_LINKEDLISTNODE* node, QXLIST_ProcessFunc callback, void* userData);
QXLIB_LINKEDLISTNODE* qxList_processMembersV(QXLIST_ProcessVFunc callback, QXLIB_LINKEDLISTNODE* node, ...);
QXLIB_LINKEDLISTNODE* qxList_processMembersVAList(QXLIST_ProcessVFunc callback, QXLIB_LINKEDLISTNODE* node, va_list args);
QXLIB_LINKEDLISTNODE* qxList_search(QXLIB_LINKEDLISTNODE* node, QXLIST_ProcessFunc callback, void* userData);
void* qxList_searchForData(QXLIB_LINKEDLISTNODE* node, QXLIST_ProcessFunc callback, void* userData);
QXLIB_LINKEDLISTNODE* qxList_getNodeByUserDataP(QXLIB_LINKEDLISTNODE* node, const void* member);
void* qxList_getMemberByUserDataP(QXLIB_LINKEDLISTNODE* node, const void* member);
int  qxList_swapMembersByNode(QXLIB_LINKEDLISTNODE* first, QXLIB_LINKEDLISTNODE* second);
int  qxList_swapMembersByIndex(QXLIB_LINKEDLISTNODE* node, int first, int second);
/* Both indexes are taken before the move; 0 and nothing moved when either is a head;
   32768 and nothing moved when either is missing or the anchor lies below the moving node. */
int  qxList_moveMemberByIndex(QXLIB_LINKEDLISTNODE* node, int from, int after);
/* An exchange sort of member blocks; mode 4 sorts child chains too (qxList_sort). */
int  qxList_sort(QXLIB_LINKEDLISTNODE* node, QXLIST_CompareFunc compare, void* userData);
int  qxList_sortExt(QXLIB_LINKEDLISTNODE* node, QXLIST_CompareFunc compare, void* userData, int mode);
