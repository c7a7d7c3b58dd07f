/*
 * Keeps records in a doubly linked chain of nodes, each of which can carry a child chain of its
 * own. A flagged head opens the list, and a new node takes its record size, flags and user value
 * from the node it is inserted after. Counting, index lookups, callbacks and searches share one
 * pre-order walk, so an index counts nested nodes too, and index 0 is the node the walk starts
 * from. Nodes own their member blocks: records are copied in and freed with the node. Insertions,
 * deletions and moves shift the indices behind them.
 */
#include <cstring>
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"

typedef QXLIB_LINKEDLISTNODE Node;

namespace {

/* Pre-order from the node: the node, its child chain, then its next sibling. Stops at
   the first node for which visit returns true and returns it. */
template <class Visit>
Node* walk(Node* node, Visit& visit)
{
    // Siblings are handled by the loop and children by recursion, so the stack grows with nesting
    // depth, not with list length. For a head, A with children a1 and a2, then B, the order is
    // head, A, a1, a2, B. The next link is read after the visit, so visit must not free or unlink
    // its node.
    for (Node* n = node; n; n = n->next)
    {
        if (visit(n))
            return n;
        if (n->firstChild)
            if (Node* hit = walk(n->firstChild, visit))
                return hit;
    }
    return nullptr;
}

bool isHead(const Node* n) { return (n->flags & QXLIST_FLAG_HEAD) != 0; }

/* A node like the model; with withMember a member block, a copy of record when given
   (members can be large: the block is written once) */
Node* newNodeLike(const Node* model, bool withMember, const void* record)
{
    Node* n = static_cast<Node*>(dlmSystem_mdlCalloc(1, sizeof(Node)));
    if (!n)
        return nullptr;
    n->memberSize = model->memberSize;
    // The model may be the head itself; a copy that kept the flag would be refused by the swap and
    // move functions.
    n->flags = model->flags & ~static_cast<UInt32>(QXLIST_FLAG_HEAD);
    n->userValue = model->userValue;
    if (withMember)
    {
        // An allocation of zero bytes may return null, which would look like a failure here, so at
        // least one byte is requested.
        const size_t size = static_cast<size_t>(model->memberSize);
        n->member = dlmSystem_mdlMalloc(size ? size : 1);
        if (!n->member)
        {
            dlmSystem_mdlFree(n);
            return nullptr;
        }
        if (record)
            std::memcpy(n->member, record, size);
    }
    return n;
}

/* n linked in after the node after */
void linkAfter(Node* after, Node* n)
{
    // The parent of n is not set: parentOf finds it by going back to the first node of the chain.
    n->previous = after;
    n->next = after->next;
    if (after->next)
        after->next->previous = n;
    after->next = n;
}

/* Takes the node out of its chain, handing its place as first child to its next sibling. */
void unlink(Node* node)
{
    // A recorded parent alone does not prove that the node comes first, since
    // qxList_moveMemberByIndex copies the parent of its anchor; hence the test of firstChild.
    if (node->parent && node->parent->firstChild == node)
    {
        node->parent->firstChild = node->next;
        if (node->next)
            node->next->parent = node->parent;
    }
    if (node->previous)
        node->previous->next = node->next;
    if (node->next)
        node->next->previous = node->previous;
    node->previous = node->next = nullptr;
}

} // namespace

QXLIB_LINKEDLISTNODE* qxList_create(size_t memberSize, UInt32 flags, Int32 userValue, int initialCount)
{
    Node* head = static_cast<Node*>(dlmSystem_mdlCalloc(1, sizeof(Node)));
    if (!head)
        return nullptr;
    head->memberSize = memberSize;
    head->flags = flags | QXLIST_FLAG_HEAD;
    head->userValue = userValue;
    // Index 0 is the head, so the nodes follow it directly. With no record given their members
    // stay null until qxList_setMemberByIndex fills them.
    if (initialCount > 0)
        qxList_insertAfterMemberIndex(head, 0, initialCount, nullptr);
    return head;
}

int qxList_getSize(QXLIB_LINKEDLISTNODE* node)
{
    int count = 0;
    auto visit = [&](Node*) { ++count; return false; };
    walk(node, visit);
    // The starting node is counted by the walk and taken off again: a head with two members, one
    // of them with a child, gives 4 visits and the size 3. A null node gives 0.
    return count > 0 ? count - 1 : 0;
}

QXLIB_LINKEDLISTNODE* qxList_getNodeByIndex(QXLIB_LINKEDLISTNODE* node, int index)
{
    if (index < 0)
        return nullptr;
    int i = 0;
    auto visit = [&](Node*) { return i++ == index; };
    return walk(node, visit);
}

void* qxList_getMemberByIndex(QXLIB_LINKEDLISTNODE* node, int index)
{
    Node* n = qxList_getNodeByIndex(node, index);
    return n ? n->member : nullptr;
}

int qxList_setMemberByIndex(QXLIB_LINKEDLISTNODE* node, int index, const void* record)
{
    Node* n = qxList_getNodeByIndex(node, index);
    if (!n)
        return QX_ERROR;
    // The old block goes before the new one is copied, so record must not point into the node's
    // present member. A null record just empties the node.
    dlmSystem_mdlFree(n->member);
    n->member = nullptr;
    if (!record)
        return QX_SUCCESS;
    n->member = dlmSystem_mdlCalloc(1, static_cast<size_t>(n->memberSize));
    if (!n->member)
        return QX_ERROR;
    std::memcpy(n->member, record, static_cast<size_t>(n->memberSize));
    return QX_SUCCESS;
}

int qxList_insertAfterMemberIndex(QXLIB_LINKEDLISTNODE* node, int index, int count, const void* record)
{
    if (!node || count <= 0)
        return QX_ERROR;
    Node* anchor = qxList_getNodeByIndex(node, index);
    // An index past the end means appending to the chain of the node passed in. Otherwise the new
    // nodes become siblings of the one found, at whatever depth it lies.
    if (!anchor)
        anchor = qxList_getLastSiblingNode(node);
    Node* after = anchor;
    for (int i = 0; i < count; ++i)
    {
        Node* n = newNodeLike(anchor, record != nullptr, record);
        if (!n)
            return QX_ERROR;   /* the nodes inserted so far stay, the chain stays linked */
        linkAfter(after, n);
        after = n;
    }
    return QX_SUCCESS;
}

int qxList_appendMember(QXLIB_LINKEDLISTNODE* node, QXLIB_LINKEDLISTNODE** last, const void* record)
{
    if (!node || !last)
        return QX_ERROR;
    // The caller's last pointer spares a walk over the whole chain on each append. It must be null
    // before the first call and afterwards point to a node still in the list.
    Node* anchor = *last ? qxList_getLastSiblingNode(*last) : qxList_getLastSiblingNode(node);
    Node* n = newNodeLike(anchor, record != nullptr, record);
    if (!n)
        return QX_ERROR;
    linkAfter(anchor, n);
    *last = n;
    return QX_SUCCESS;
}

void* qxList_insertUnfilledAfterMemberIndex(QXLIB_LINKEDLISTNODE* node, int index)
{
    if (!node)
        return nullptr;
    Node* anchor = qxList_getNodeByIndex(node, index);
    if (!anchor)
        anchor = qxList_getLastSiblingNode(node);
    Node* n = newNodeLike(anchor, true, nullptr);
    if (!n)
        return nullptr;
    linkAfter(anchor, n);
    // The block is uninitialised and stays owned by the list; the caller fills it in place.
    return n->member;
}

int qxList_deleteMemberByIndex(QXLIB_LINKEDLISTNODE* node, int count, int index)
{
    // Index 0 is the starting node itself, normally the head, and is refused here.
    if (count <= 0 || index <= 0)
        return QX_ERROR;
    return qxList_deleteMemberByIndexExt(node, count, index, nullptr);
}

int qxList_deleteMemberByIndexExt(QXLIB_LINKEDLISTNODE* node, int count, int index, QXLIST_ReleaseFunc release)
{
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        // The same index is looked up each time because later nodes move up: in a flat list, index
        // 2 with count 3 removes what were nodes 2, 3 and 4. Running out of nodes after at least
        // one deletion is still a success.
        Node* n = qxList_getNodeByIndex(node, index);
        if (!n)
            break;
        found = true;
        int status = qxList_deleteNode(n, release);
        if (status != QX_SUCCESS)
            return status;
    }
    return found ? QX_SUCCESS : QX_ERROR;
}

int qxList_deleteAllMembers(QXLIB_LINKEDLISTNODE* head)
{
    if (!head || !head->next)
        return QX_SUCCESS;
    head->next->previous = nullptr;
    // Passing the address of head->next makes the destroy call reset that link to null, so the
    // head stays usable as an empty list. No release function is run for the members.
    qxList_destroy(&head->next);
    return QX_SUCCESS;
}

int qxList_deleteNode(QXLIB_LINKEDLISTNODE* node, QXLIST_ReleaseFunc release)
{
    if (!node)
        return QX_ERROR;
    // Unlinking a parent would cut off its child chain, so the children have to be deleted first;
    // on refusal the list is unchanged.
    if (node->firstChild)
    {
        qxDialog_openMessageBox(MSGBOX_OK_97, L"QXLIB ERROR:\nCan't delete parent nodes", MSGBOX_ICON_CRITICAL);
        return QX_ERROR;
    }
    unlink(node);
    return qxList_freeNodeExt(node, release);
}

int qxList_freeNode(QXLIB_LINKEDLISTNODE* node)
{
    return qxList_freeNodeExt(node, nullptr);
}

int qxList_freeNodeExt(QXLIB_LINKEDLISTNODE* node, QXLIST_ReleaseFunc release)
{
    if (!node)
        return QX_ERROR;
    // The release function is for what the record itself refers to. It must not free the block,
    // which is freed right after, and it is not called for a null member.
    if (release && node->member)
        release(node->member);
    dlmSystem_mdlFree(node->member);
    dlmSystem_mdlFree(node);
    return QX_SUCCESS;
}

void qxList_destroy(QXLIB_LINKEDLISTNODE** list)
{
    qxList_destroyExt(list, nullptr);
}

void qxList_destroyExt(QXLIB_LINKEDLISTNODE** list, QXLIST_ReleaseFunc release)
{
    if (!list)
        return;
    for (Node* n = *list; n;)
    {
        // The next link is saved before the node is freed, and the children go before their
        // parent. Only nodes from *list onwards are destroyed, not earlier siblings.
        Node* next = n->next;
        qxList_destroyExt(&n->firstChild, release);
        qxList_freeNodeExt(n, release);
        n = next;
    }
    *list = nullptr;
}

QXLIB_LINKEDLISTNODE* qxList_getLastSiblingNode(QXLIB_LINKEDLISTNODE* node)
{
    while (node && node->next)
        node = node->next;
    return node;
}

QXLIB_LINKEDLISTNODE* qxList_getLastChildNode(QXLIB_LINKEDLISTNODE* node)
{
    // Follows firstChild downwards, so the result is the deepest node on that path, not the last
    // of the node's children. A node without children is returned itself.
    while (node && node->firstChild)
        node = node->firstChild;
    return node;
}

QXLIB_LINKEDLISTNODE* qxList_processMembers(QXLIB_LINKEDLISTNODE* node, QXLIST_ProcessFunc callback, void* userData)
{
    if (!callback)
        return nullptr;
    // The starting node is visited as well: from a head, the callback first gets the head's
    // member, which is null unless one was set, and must cope with that.
    auto visit = [&](Node* n) { return callback(n->member, userData) != 0; };
    return walk(node, visit);
}

QXLIB_LINKEDLISTNODE* qxList_processMembersV(QXLIST_ProcessVFunc callback, QXLIB_LINKEDLISTNODE* node, ...)
{
    va_list args;
    va_start(args, node);
    Node* hit = qxList_processMembersVAList(callback, node, args);
    va_end(args);
    return hit;
}

QXLIB_LINKEDLISTNODE* qxList_processMembersVAList(QXLIST_ProcessVFunc callback, QXLIB_LINKEDLISTNODE* node, va_list args)
{
    if (!callback)
        return nullptr;
    auto visit = [&](Node* n) {
        va_list each;   /* every member sees the arguments from the start */
        va_copy(each, args);
        int stop = callback(n->member, each);
        va_end(each);
        return stop != 0;
    };
    return walk(node, visit);
}

QXLIB_LINKEDLISTNODE* qxList_search(QXLIB_LINKEDLISTNODE* node, QXLIST_ProcessFunc callback, void* userData)
{
    if (!node || !callback)
        return nullptr;
    return qxList_processMembers(node, callback, userData);
}

void* qxList_searchForData(QXLIB_LINKEDLISTNODE* node, QXLIST_ProcessFunc callback, void* userData)
{
    Node* n = qxList_search(node, callback, userData);
    // Null can mean no match, or a match on a node whose member is null; qxList_search tells the
    // two apart.
    return n ? n->member : nullptr;
}

QXLIB_LINKEDLISTNODE* qxList_getNodeByUserDataP(QXLIB_LINKEDLISTNODE* node, const void* member)
{
    // Heads and unfilled nodes have null members, so a null argument would match one of them. The
    // comparison is by address, not by content.
    if (!member)
        return nullptr;
    auto visit = [&](Node* n) { return n->member == member; };
    return walk(node, visit);
}

void* qxList_getMemberByUserDataP(QXLIB_LINKEDLISTNODE* node, const void* member)
{
    Node* n = qxList_getNodeByUserDataP(node, member);
    return n ? n->member : nullptr;
}

int qxList_swapMembersByNode(QXLIB_LINKEDLISTNODE* first, QXLIB_LINKEDLISTNODE* second)
{
    if (!first || !second || isHead(first) || isHead(second))
        return QX_ERROR;
    // Only the member pointers change places. Links, children, flags and user values stay, so a
    // node pointer held by a caller now leads to the other record.
    void* m = first->member;
    first->member = second->member;
    second->member = m;
    return QX_SUCCESS;
}

int qxList_swapMembersByIndex(QXLIB_LINKEDLISTNODE* node, int first, int second)
{
    return qxList_swapMembersByNode(qxList_getNodeByIndex(node, first), qxList_getNodeByIndex(node, second));
}

/* The parent of a node: only the first of a child chain is sure to record it. */
static Node* parentOf(const Node* node)
{
    for (const Node* n = node; n; n = n->previous)
        if (n->parent)
            return n->parent;
    return nullptr;
}

int qxList_moveMemberByIndex(QXLIB_LINKEDLISTNODE* node, int from, int after)
{
    // Both positions are resolved before anything is unlinked, so they refer to the old order: in
    // a flat list A, B, C, moving 1 after 3 gives B, C, A.
    Node* moving = qxList_getNodeByIndex(node, from);
    Node* anchor = qxList_getNodeByIndex(node, after);
    if (!moving || !anchor)
        return QX_ERROR;
    // Requests that involve the head, or that are already fulfilled, leave the list as it is and
    // report success.
    if (isHead(moving) || isHead(anchor) || moving == anchor || anchor->next == moving)
        return QX_SUCCESS;
    /* linked after its own descendant the node would hang below itself, cut off */
    for (const Node* a = parentOf(anchor); a; a = parentOf(a))
        if (a == moving)
            return QX_ERROR;
    unlink(moving);
    moving->parent = anchor->parent;
    moving->previous = anchor;
    moving->next = anchor->next;
    if (anchor->next)
        anchor->next->previous = moving;
    anchor->next = moving;
    return QX_SUCCESS;
}

int qxList_sort(QXLIB_LINKEDLISTNODE* node, QXLIST_CompareFunc compare, void* userData)
{
    return qxList_sortExt(node, compare, userData, 4);
}

// Steps forward while neighbours are in order and one node back after each exchange. Without a
// head, 3 1 2 becomes 1 3 2, then 1 2 3, and a last pass forward confirms it. The compare function
// gets nodes, not members, and must ask for an exchange only when the order is strictly wrong, as
// exchanging equals can go back and forth without end.
int qxList_sortExt(QXLIB_LINKEDLISTNODE* node, QXLIST_CompareFunc compare, void* userData, int mode)
{
    if (!node || !compare)
        return QX_ERROR;
    for (Node* n = node; n;)
    {
        // Mode 4 sorts child chains as well; other modes stay on this chain. Children remain with
        // their node when its member is exchanged.
        if (mode == 4 && n->firstChild)
        {
            int status = qxList_sort(n->firstChild, compare, userData);
            if (status != QX_SUCCESS)
                return status;
        }
        if (!n->next)
            break;
        bool exchange = false;
        // A start at the head passes the head to compare as well; asking to exchange it ends the
        // sort with QX_ERROR. Any failing status leaves the list partly sorted but intact.
        int status = compare(&exchange, n, n->next, userData);
        if (status != 0)
            return status;
        if (!exchange)
        {
            n = n->next;
            continue;
        }
        status = qxList_swapMembersByNode(n, n->next);
        if (status != QX_SUCCESS)
            return status;
        // The member moved forward may also belong before the previous node, so that pair is
        // compared again; at the start of the chain there is none, and the sort moves on.
        n = n->previous ? n->previous : n->next;
    }
    return QX_SUCCESS;
}
