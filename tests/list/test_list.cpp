// The linked list and tree: indexes in pre-order, insertion, deletion, moves, walks and
// the exchange sort.
#include <cstdarg>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdlDialog.h"
#include "qxList.h"

namespace {

// Every test works on the one list held in head. Index 0 is the head, which carries no member, and
// the members count from 1 in pre-order, so adding or removing a child shifts the index of all
// nodes after it.
struct List : ::testing::Test
{
    QXLIB_LINKEDLISTNODE* head = nullptr;
    void SetUp() override { hostTesting::clearMessageBoxes(); }
    // A test may already have destroyed the list, so this also runs with a null head.
    void TearDown() override { qxList_destroy(&head); }

    // a list of ints with the given values as members 1..n
    void make(std::vector<int> values)
    {
        // Overwrites head without freeing it, so a test that already has a list must destroy it
        // first. The 7 becomes the user value of the nodes. An ASSERT that fails in here leaves
        // only this helper, not the calling test.
        head = qxList_create(sizeof(int), 0, 7, 0);
        ASSERT_NE(nullptr, head);
        for (int v : values)
            ASSERT_EQ(QX_SUCCESS, qxList_insertAfterMemberIndex(head, -1, 1, &v));
    }
    // the members in index order from the head; -1 for a null member
    std::vector<int> members(QXLIB_LINKEDLISTNODE* from = nullptr)
    {
        from = from ? from : head;
        std::vector<int> out;
        // The size does not count the starting node. When from is a node inside the tree, the
        // indexes are relative to it.
        for (int i = 1, n = qxList_getSize(from); i <= n; ++i)
        {
            int* m = static_cast<int*>(qxList_getMemberByIndex(from, i));
            out.push_back(m ? *m : -1);
        }
        return out;
    }
    // a child chain of the given values under node
    static void addChildren(QXLIB_LINKEDLISTNODE* node, std::vector<int> values)
    {
        // The children are built as an ordinary list whose head is then thrown away. At least one
        // value is needed, as an empty chain would make first null below. The node should have no
        // children yet, because its firstChild is overwritten.
        QXLIB_LINKEDLISTNODE* chain = qxList_create(sizeof(int), 0, 0, 0);
        for (int v : values)
            qxList_insertAfterMemberIndex(chain, -1, 1, &v);
        QXLIB_LINKEDLISTNODE* first = chain->next;
        first->previous = nullptr;
        // Unlinks the temporary head from the children before it is freed, so that it no longer
        // refers to nodes which live on in the tree.
        chain->next = nullptr;
        qxList_freeNode(chain);
        // Each sibling carries the parent pointer, not just the first one.
        for (QXLIB_LINKEDLISTNODE* c = first; c; c = c->next)
            c->parent = node;
        node->firstChild = first;
    }
};

// the pair is exchanged when the first member is the greater; heads are never exchanged
int firstGreater(bool* exchange, QXLIB_LINKEDLISTNODE* a, QXLIB_LINKEDLISTNODE* b, void* key)
{
    // When either member is null, *exchange is left as the caller set it. Otherwise key must point
    // to an int: non-zero compares the tens only. The comparison is strict, so equal keys are not
    // exchanged and keep their order: 32 and 31 both give 3.
    if (a->member && b->member)
    {
        const int* x = static_cast<const int*>(a->member);
        const int* y = static_cast<const int*>(b->member);
        *exchange = *static_cast<int*>(key) ? (x[0] / 10 > y[0] / 10) : (x[0] > y[0]);
    }
    return 0;
}

} // namespace

TEST_F(List, CreateAndIndexes)
{
    // A count of 3 makes three nodes without members, which members() shows as -1.
    head = qxList_create(sizeof(int), 0x10, 42, 3);
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(3, qxList_getSize(head));
    EXPECT_EQ(std::vector<int>({-1, -1, -1}), members());
    EXPECT_EQ(head, qxList_getNodeByIndex(head, 0));
    EXPECT_EQ(nullptr, qxList_getMemberByIndex(head, 0));
    EXPECT_EQ(nullptr, qxList_getNodeByIndex(head, 4));
    // Here -1 is simply a missing index; only the insert call takes it to mean the end of the
    // list.
    EXPECT_EQ(nullptr, qxList_getNodeByIndex(head, -1));
    QXLIB_LINKEDLISTNODE* first = qxList_getNodeByIndex(head, 1);
    // 0x18 is the 0x10 passed in plus 0x08, the bit that marks the head.
    EXPECT_EQ(0x18u, head->flags);
    EXPECT_EQ(0x10u, first->flags);   // the head bit is not copied
    EXPECT_EQ(42, first->userValue);
    EXPECT_EQ(sizeof(int), first->memberSize);
}

TEST_F(List, InsertSetAndDelete)
{
    make({1, 2, 3});
    int nine = 9;
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas below can't capture anything; the record to
        // insert reaches them as the second argument. Note that the delete call takes the count
        // before the index: (h, 2, 1) removes two members from index 1 on and leaves {3}.
        int (*op)(QXLIB_LINKEDLISTNODE*, int*);
        int status;
        std::vector<int> after;
    } cases[] = {
        {"insert after -1 appends", [](QXLIB_LINKEDLISTNODE* h, int* v) { return qxList_insertAfterMemberIndex(h, -1, 1, v); }, 0, {1, 2, 3, 9}},
        {"insert after 0 prepends two", [](QXLIB_LINKEDLISTNODE* h, int* v) { return qxList_insertAfterMemberIndex(h, 0, 2, v); }, 0, {9, 9, 1, 2, 3}},
        {"insert count 0", [](QXLIB_LINKEDLISTNODE* h, int* v) { return qxList_insertAfterMemberIndex(h, 1, 0, v); }, QX_ERROR, {1, 2, 3}},
        {"insert without record", [](QXLIB_LINKEDLISTNODE* h, int*) { return qxList_insertAfterMemberIndex(h, 1, 1, nullptr); }, 0, {1, -1, 2, 3}},
        {"delete 2 at 1", [](QXLIB_LINKEDLISTNODE* h, int*) { return qxList_deleteMemberByIndex(h, 2, 1); }, 0, {3}},
        {"delete 5 at 2 stops at the end", [](QXLIB_LINKEDLISTNODE* h, int*) { return qxList_deleteMemberByIndex(h, 5, 2); }, 0, {1}},
        {"delete at a missing index", [](QXLIB_LINKEDLISTNODE* h, int*) { return qxList_deleteMemberByIndex(h, 1, 4); }, QX_ERROR, {1, 2, 3}},
        {"delete the head index", [](QXLIB_LINKEDLISTNODE* h, int*) { return qxList_deleteMemberByIndex(h, 1, 0); }, QX_ERROR, {1, 2, 3}},
        {"set copies the record", [](QXLIB_LINKEDLISTNODE* h, int* v) { return qxList_setMemberByIndex(h, 2, v); }, 0, {1, 9, 3}},
        {"set null frees the member", [](QXLIB_LINKEDLISTNODE* h, int*) { return qxList_setMemberByIndex(h, 3, nullptr); }, 0, {1, 2, -1}},
        {"set a missing index", [](QXLIB_LINKEDLISTNODE* h, int* v) { return qxList_setMemberByIndex(h, 4, v); }, QX_ERROR, {1, 2, 3}},
        {"delete all keeps the head", [](QXLIB_LINKEDLISTNODE* h, int*) { return qxList_deleteAllMembers(h); }, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every row needs a fresh list, since the expected result assumes 1, 2, 3 as the starting
        // point.
        qxList_destroy(&head);
        make({1, 2, 3});
        EXPECT_EQ(c.status, c.op(head, &nine));
        EXPECT_EQ(c.after, members());
    }
}

TEST_F(List, MovesAndSwaps)
{
    // The index after refers to the order before the move. Moving 4 after 1 gives {1, 4, 2, 3}.
    // Unlike an insertion, where index 0 prepends, a move after the head changes nothing and still
    // reports success.
    struct Case
    {
        const char* what;
        int from, after, status;
        std::vector<int> result;
    } cases[] = {
        {"first after last", 1, 4, 0, {2, 3, 4, 1}},
        {"last after first", 4, 1, 0, {1, 4, 2, 3}},
        {"after the head does nothing", 3, 0, 0, {1, 2, 3, 4}},
        {"the head does not move", 0, 2, 0, {1, 2, 3, 4}},
        {"after itself", 2, 2, 0, {1, 2, 3, 4}},
        {"a missing index", 5, 1, QX_ERROR, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qxList_destroy(&head);
        make({1, 2, 3, 4});
        EXPECT_EQ(c.status, qxList_moveMemberByIndex(head, c.from, c.after));
        EXPECT_EQ(c.result, members());
        EXPECT_EQ(nullptr, qxList_getNodeByIndex(head, 4)->next);   // the chain is whole
    }
    // Runs on the list from the last row, whose move was refused, so it still holds 1 to 4 in
    // order. The head can't be swapped: index 0 is an error here, while moving it is merely
    // ignored.
    EXPECT_EQ(QX_SUCCESS, qxList_swapMembersByIndex(head, 1, 4));
    EXPECT_EQ(std::vector<int>({4, 2, 3, 1}), members());
    EXPECT_EQ(QX_ERROR, qxList_swapMembersByIndex(head, 0, 2));
    EXPECT_EQ(QX_ERROR, qxList_swapMembersByIndex(head, 1, 9));
}

// a node moved after one of its own descendants would hang below itself: refused
TEST_F(List, MovesWithinATree)
{
    // The indexes follow pre-order: 1 is at 1, 2 at 2, 21 at 3, 211 at 4, 22 at 5 and 3 at 6. So
    // moving 3 after 6 takes 21 along with its child 211 and puts both behind the 3.
    struct Case
    {
        const char* what;
        int from, after, status;
        std::vector<int> result;
    } cases[] = {   // 1, 2 (21 (211), 22), 3
        {"a parent after its last child", 2, 5, QX_ERROR, {1, 2, 21, 211, 22, 3}},
        {"a parent after its first child", 2, 3, QX_ERROR, {1, 2, 21, 211, 22, 3}},
        {"a grandparent after a grandchild", 2, 4, QX_ERROR, {1, 2, 21, 211, 22, 3}},
        {"a child with its own child after a node outside", 3, 6, 0, {1, 2, 22, 3, 21, 211}},
        {"a parent after its sibling", 2, 6, 0, {1, 3, 2, 21, 211, 22}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qxList_destroy(&head);
        make({1, 2, 3});
        addChildren(qxList_getNodeByIndex(head, 2), {21, 22});
        // Index 3 is the node 21 only because the line above has just added it; before that it was
        // the node 3.
        addChildren(qxList_getNodeByIndex(head, 3), {211});
        ASSERT_EQ(c.status, qxList_moveMemberByIndex(head, c.from, c.after));
        // For the refused rows this checks that the tree was left untouched.
        EXPECT_EQ(c.result, members());
    }
}

TEST_F(List, TreeOrderAndParentDeletion)
{
    make({1, 2, 3});
    QXLIB_LINKEDLISTNODE* two = qxList_getNodeByIndex(head, 2);
    addChildren(two, {21, 22});
    EXPECT_EQ(5, qxList_getSize(head));
    EXPECT_EQ(std::vector<int>({1, 2, 21, 22, 3}), members());   // children before the next sibling
    // The count runs on past the node's own children to its later siblings, and leaves out the
    // node itself.
    EXPECT_EQ(3, qxList_getSize(two));                            // from the parent: 2 children and the 3
    EXPECT_EQ(two->firstChild->next, qxList_getLastSiblingNode(two->firstChild));
    EXPECT_EQ(two->firstChild, qxList_getLastChildNode(two));

    // a parent is refused with the error box
    EXPECT_EQ(QX_ERROR, qxList_deleteMemberByIndex(head, 1, 2));
    // An ASSERT, because the next line reads the first record and must not do so when there is
    // none.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
    EXPECT_EQ(-97, box.id);
    EXPECT_EQ(4, box.icon);
    EXPECT_EQ(L"QXLIB ERROR:\nCan't delete parent nodes", box.text);
    EXPECT_EQ(std::vector<int>({1, 2, 21, 22, 3}), members());

    // deleting the first child hands the parent to the next one
    EXPECT_EQ(QX_SUCCESS, qxList_deleteMemberByIndex(head, 1, 3));
    ASSERT_NE(nullptr, two->firstChild);
    EXPECT_EQ(22, *static_cast<int*>(two->firstChild->member));
    EXPECT_EQ(two, two->firstChild->parent);
    // The new first child must lose its link to the deleted sibling, or previous would point to
    // freed memory.
    EXPECT_EQ(nullptr, two->firstChild->previous);
    // The same index again: with 21 gone, 22 has moved up to index 3. Removing it must also clear
    // firstChild, otherwise the parent would keep a pointer to a freed node.
    EXPECT_EQ(QX_SUCCESS, qxList_deleteMemberByIndex(head, 1, 3));
    EXPECT_EQ(nullptr, two->firstChild);
    EXPECT_EQ(std::vector<int>({1, 2, 3}), members());
}

TEST_F(List, SortIsAscendingAndStable)
{
    struct Case
    {
        std::vector<int> in;
        bool byTens;   // compare tens only: equal keys must keep their order
        std::vector<int> out;
    } cases[] = {
        {{5, 3, 9, 1, 7}, false, {1, 3, 5, 7, 9}},
        {{32, 11, 31, 12, 33, 10}, true, {11, 12, 10, 32, 31, 33}},
        {{1}, false, {1}},
        {{}, false, {}},
    };
    for (const Case& c : cases)
    {
        qxList_destroy(&head);
        make(c.in);
        // The callback reads the key through an int pointer, so the bool is first copied into an
        // int.
        int key = c.byTens;
        EXPECT_EQ(QX_SUCCESS, qxList_sort(head, firstGreater, &key));
        EXPECT_EQ(c.out, members());
    }

    // child chains sort too in mode 4, only the given chain otherwise
    for (int mode : {4, 0})
    {
        qxList_destroy(&head);
        make({3, 1, 2});
        // The children hang under the node that holds 3 at this point. Sorting puts the 1 into
        // that same node, so they are expected after the 1 afterwards, as 8, 9 in mode 4 and still
        // as 9, 8 in mode 0.
        addChildren(qxList_getNodeByIndex(head, 1), {9, 8});
        int key = 0;
        EXPECT_EQ(QX_SUCCESS, qxList_sortExt(head, firstGreater, &key, mode));
        // the children stay with their node while the members move
        std::vector<int> expect = mode == 4 ? std::vector<int>{1, 8, 9, 2, 3} : std::vector<int>{1, 9, 8, 2, 3};
        EXPECT_EQ(expect, members()) << "mode " << mode;
    }

    // a callback's non-zero status ends the sort with it
    qxList_destroy(&head);
    // Two members, so that there is a pair to compare and the callback is called.
    make({2, 1});
    auto stop = [](bool*, QXLIB_LINKEDLISTNODE*, QXLIB_LINKEDLISTNODE*, void*) { return 5; };
    EXPECT_EQ(5, qxList_sort(head, stop, nullptr));
}

TEST_F(List, WalksAndSearches)
{
    make({4, 8, 15, 16});
    int want = 15;
    auto equals = [](void* m, void* ud) { return m && *static_cast<int*>(m) == *static_cast<int*>(ud) ? 1 : 0; };
    QXLIB_LINKEDLISTNODE* found = qxList_search(head, equals, &want);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(found, qxList_getNodeByIndex(head, 3));
    EXPECT_EQ(found->member, qxList_searchForData(head, equals, &want));
    EXPECT_EQ(found, qxList_getNodeByUserDataP(head, found->member));
    EXPECT_EQ(found->member, qxList_getMemberByUserDataP(head, found->member));
    // Holds the same value as the member but lives at another address. The lookup compares
    // pointers, not contents, so it must find nothing.
    int other = 15;
    EXPECT_EQ(nullptr, qxList_getMemberByUserDataP(head, &other));
    want = 23;
    EXPECT_EQ(nullptr, qxList_search(head, equals, &want));
    EXPECT_EQ(nullptr, qxList_search(head, nullptr, &want));

    // every member sees the variable arguments from their start
    auto sumAbove = [](void* m, va_list args) {
        // The arguments have to be read in the order and with the types used in the call below: an
        // int, then an int pointer. With a floor of 5 the 4 is left out and the sum is 39.
        int floor = va_arg(args, int);
        int* sum = va_arg(args, int*);
        if (m && *static_cast<int*>(m) > floor)
            *sum += *static_cast<int*>(m);
        return 0;
    };
    int sum = 0;
    EXPECT_EQ(nullptr, qxList_processMembersV(sumAbove, head, 5, &sum));
    EXPECT_EQ(8 + 15 + 16, sum);
}

TEST_F(List, ReleaseFunctionSeesEveryMember)
{
    make({1, 2, 3});
    addChildren(qxList_getNodeByIndex(head, 3), {4});
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer. It outlives the test, hence the clear before use.
    static std::vector<int> released;
    released.clear();
    // Only records the value and frees nothing. It dereferences without a check, so it relies on
    // not being called for the head, which has no member.
    auto release = [](void* m) { released.push_back(*static_cast<int*>(m)); };
    EXPECT_EQ(QX_SUCCESS, qxList_deleteMemberByIndexExt(head, 1, 1, release));
    EXPECT_EQ(std::vector<int>({1}), released);
    qxList_destroyExt(&head, release);
    EXPECT_EQ(nullptr, head);
    // The leading 1 comes from the deletion above, since the vector was not cleared in between.
    // The destruction itself adds 2, 4, 3.
    EXPECT_EQ(std::vector<int>({1, 2, 4, 3}), released);   // a child chain goes before its node
}

TEST_F(List, AppendThroughAKeptLastNode)
{
    make({1, 2});
    // A null start makes the first append look for the end of the list. Each append then stores
    // the new node here, ready for the next one.
    QXLIB_LINKEDLISTNODE* last = nullptr;
    int v = 3;
    ASSERT_EQ(QX_SUCCESS, qxList_appendMember(head, &last, &v));   // found from the head
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(nullptr, last->next);
    EXPECT_EQ(7, last->userValue);   // like its neighbours
    // The same variable serves every append, so the final check of 3, 4, 5, 6 also shows that
    // records are copied. Had the list kept the pointer, all of them would read 6.
    v = 4;
    ASSERT_EQ(QX_SUCCESS, qxList_appendMember(head, &last, &v));
    // a node linked after the kept one by other means is passed over, not overwritten
    v = 5;
    ASSERT_EQ(QX_SUCCESS, qxList_insertAfterMemberIndex(head, -1, 1, &v));
    v = 6;
    // The kept node is still the one holding 4, because the insertion above knows nothing of it.
    // The append must step on to the 5 first; linking straight after the 4 would lose that node.
    ASSERT_EQ(QX_SUCCESS, qxList_appendMember(head, &last, &v));
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5, 6}), members());
    EXPECT_EQ(qxList_getNodeByIndex(head, 6), last);
    EXPECT_EQ(QX_ERROR, qxList_appendMember(head, nullptr, &v));
    EXPECT_EQ(QX_ERROR, qxList_appendMember(nullptr, &last, &v));
}
